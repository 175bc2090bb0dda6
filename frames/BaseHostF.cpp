#include "frames/BaseHostF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/BarManager.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ConnectionWait.h"

#include <QAction>

TfmBaseHost::TfmBaseHost(QWidget *owner) : TfmBaseHostDepend(owner) {}

TfmBaseHost::~TfmBaseHost() {
  // The base's host pointer must not outlive the object it points at.
  TfmBaseHostDepend::SetHost(nullptr);
}

void TfmBaseHost::BuildSelectServerCaption() {
  FSelectServerCaption = QStringLiteral("(%1)").arg(
      GetMessageString(QStringLiteral("sSelectTheServer"), QStringLiteral("Select the server")));
}

QList<QPair<QString, int>> TfmBaseHost::FixedHostItems() const {
  QList<QPair<QString, int>> items = TfmBaseHostDepend::FixedHostItems();
  if (HasSelectServerItem())
    items.prepend({FSelectServerCaption, -1});
  return items;
}

std::unique_ptr<THost> TfmBaseHost::CreateHostObject() {
  return std::make_unique<TServObjHost>();
}

void TfmBaseHost::FormCreate() {
  BuildSelectServerCaption();
  TfmBaseHostDepend::FormCreate();
  FOwnHost = CreateHostObject();
  SetHost(FOwnHost.get());
  // A window shown while it was still being made has had its show before
  // the host boxes were filled: the first item is chosen here then.
  if (isVisible() && cbServers()->currentIndex() < 0 && cbServers()->count() > 0)
    cbServers()->setCurrentIndex(0);
}

void TfmBaseHost::FormShow() {
  TfmBaseHostDepend::FormShow();
  if (cbServers()->currentIndex() < 0 && cbServers()->count() > 0)
    cbServers()->setCurrentIndex(0);
}

void TfmBaseHost::FormDestroy() {
  TfmBaseHostDepend::FormDestroy();
  if (FOwnHost && FOwnHost->Active()) {
    try {
      FOwnHost->Disconnect();
    } catch (const std::exception &) {
    }
  }
}

void TfmBaseHost::LocalizerLanguageChanged() {
  TfmBaseHostDepend::LocalizerLanguageChanged();
  const QString old = FSelectServerCaption;
  BuildSelectServerCaption();
  if (HasSelectServerItem() && cbServers()->count() > 0 && cbServers()->itemText(0) == old)
    cbServers()->setItemText(0, FSelectServerCaption);
}

bool TfmBaseHost::IsHostActive() const {
  return Host() && Host()->Active();
}

bool TfmBaseHost::IsRefreshEnabled() const {
  return cbServers()->currentIndex() > 0;
}

QString TfmBaseHost::GetSelectedHostCaption() const {
  return cbServers()->currentText();
}

void TfmBaseHost::ObjectActionsUpdate() {
  TfmBaseHostDepend::ObjectActionsUpdate();
  aRefresh()->setEnabled(IsRefreshEnabled());
}

bool TfmBaseHost::PrepareHost(const QString &hostCaption) {
  TManagerDatabase *db = FindDatabaseByHostDisplayName(hostCaption);
  if (!db)
    throw Exception(GetMessageStringFmt(QStringLiteral("sCantFindRegisteredHost"),
                                        QStringLiteral("Can't find the host '%s' in the tree."),
                                        {hostCaption}));
  THost *host = Host();
  host->TMetaNamedItem::SetName(db->Host());
  host->SetPort(db->Port());
  host->SetLogin(db->Login());
  host->SetPassword(db->Password());
  host->SetDBName(db->Name());
  host->SetDBConnectionType(db->DBConnectionType());
  // A connected registration's login is known; otherwise ask as it asks.
  host->SetLoginPrompt(!db->Active() && db->LoginPrompt());
  return true;
}

void TfmBaseHost::AfterHostChange() {
  if (IsHostActive())
    Host()->SetLoginPrompt(false);
}

void TfmBaseHost::ChangeHostFromCombo() {
  THost *host = Host();
  struct TEnd {
    TfmBaseHost *W;
    ~TEnd() {
      if (!W->FLockingDatabase)
        W->TfmBaseHostDepend::SetManagerDatabase(nullptr);
      W->AfterHostChange();
      W->FormatCaption();
    }
  } end{this};
  if (!host)
    return;
  if (host->Active())
    host->Disconnect();
  if (HasSelectServerItem() && cbServers()->currentIndex() < 1)
    return;
  bool prepared = false;
  try {
    prepared = PrepareHost(GetSelectedHostCaption());
  } catch (const std::exception &) {
    // The switch ends without a host; the user hears why.
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
  }
  if (prepared && !host->Active()) {
    try {
      // The wait for the server is spent off the window's thread, under the
      // waiting panel with Cancel; a cancelled connect leaves no host.
      ConnectWithWaitingPanel(this, host,
                              GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                  QStringLiteral("Connecting to %s..."),
                                                  {GetHostDisplayName(host)}));
    } catch (const EDatabaseError &error) {
      if (TBaseServer *server = GetServerKind())
        server->ShowDatabaseError(error, host, QString());
      host->Disconnect();
    } catch (const EAbort &) {
      host->Disconnect();
    } catch (const std::exception &) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
      host->Disconnect();
    }
  }
  if (!host->Active())
    SelectHostCaption(cbServers()->count() ? cbServers()->itemText(0) : QString());
}

void TfmBaseHost::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  TfmBaseHostDepend::SetManagerDatabase(database);
  auto *source = qobject_cast<TServObjDatabase *>(database);
  if (!source || !Host())
    return;
  source->PrepareHostInfo(Host());
  int index = IndexOfImageComboItem(cbServers(), GetDatabaseHostDisplayName(database));
  if (index < 0)
    index = 0;
  FLockingDatabase = true;
  struct TUnlock {
    bool &F;
    ~TUnlock() { F = false; }
  } unlock{FLockingDatabase};
  if (cbServers()->currentIndex() == index)
    ChangeHostFromCombo();
  else
    cbServers()->setCurrentIndex(index);
}

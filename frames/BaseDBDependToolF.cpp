#include "frames/BaseDBDependToolF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/FormPlacement.h"
#include "frames/DBDependRules.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"

#include <QGuiApplication>
#include <QScreen>

TfmBaseDBDependTool::TfmBaseDBDependTool(QWidget *owner) : TfmBaseDBDepend(owner) {
  bmBar1()->SetCaption(QStringLiteral("Tools"));
}

void TfmBaseDBDependTool::FormCreate() {
  if (!IsModal()) {
    TfmBaseDBDepend::FormCreate();
    return;
  }
  setWindowFlags((windowFlags() | Qt::Dialog) & ~Qt::WindowMinimizeButtonHint);
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  RefreshIcon();
  FormStorage()->SetActive(false);
  ApplyActiveScheme(this);
  if (BarManager() && BarManager()->BarCount() > 0)
    BarManager()->Bars(0)->SetVisible(false);
  NavBar()->hide();
  NavBarSplitter()->hide();
}

void TfmBaseDBDependTool::FormActivate() {
  if (!IsModal())
    TfmBaseDBDepend::FormActivate();
}

void TfmBaseDBDependTool::FormShow() {
  if (!IsModal())
    TfmBaseDBDepend::FormShow();
}

void TfmBaseDBDependTool::AfterLoadSettings() {
  if (!IsModal())
    TfmBaseDBDepend::AfterLoadSettings();
}

void TfmBaseDBDependTool::DoLoadSettings() {
  if (!IsModal())
    TfmBaseDBDepend::DoLoadSettings();
}

void TfmBaseDBDependTool::DoSaveSettings() {
  if (!IsModal())
    TfmBaseDBDepend::DoSaveSettings();
}

void TfmBaseDBDependTool::RefreshOptions() {
  if (!IsModal())
    TfmBaseDBDepend::RefreshOptions();
}

QString TfmBaseDBDependTool::GetDesktopKey() const {
  if (IsModal())
    return QString();
  const char *tail = nullptr;
  switch (ObjectType()) {
  case 10:
    tail = "SQLEditor";
    break;
  case 12:
    tail = "DBTools\\SQLBuilder";
    break;
  case 20:
    tail = "DBTools\\VisualDD";
    break;
  default:
    return TfmBaseDBDepend::GetDesktopKey();
  }
  TManagerDatabase *db = ManagerDatabase();
  TBaseServer *server = GetServerKind();
  if (!db || !server)
    return QString();
  return server->GetDBFormsKey() + QLatin1Char('\\') +
         TDBDependRules::SettingsSection(db->Alias(), QLatin1String(tail));
}

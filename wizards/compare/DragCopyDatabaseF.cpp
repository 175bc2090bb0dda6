/*
 * Turns a drag-and-drop copy into a copy wizard that is already filled in. ShowDragCopyWizard
 * creates the form, SetDragParameters checks the request and asks for confirmation, and Fill walks
 * the pages through the Next action, as a user would, until the finish page. The form is shown
 * only when every step has succeeded. FRefreshTarget and FObjectType are kept after the filling,
 * because closeEvent uses them to refresh the target's branch.
 */
#include "wizards/compare/DragCopyDatabaseF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/MySelectObjectsFm.h"
#include "platform/ui/PageControl.h"
#include "registration/ConnectFm.h"
#include "shell/VantixBaseF.h"
#include "wizards/compare/CompareWizardPages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

QString MsgFmt(const char *ident, const char *text, const QString &arg) {
  return GetMessageStringFmt(QLatin1String(ident), QString::fromUtf8(text), {arg});
}

// The object type of a whole database's branch.
constexpr int kDatabaseNode = 41;

} // namespace

bool TfmDragCopyDB::CanGoNext() const {
  // while the drop fills the pages their choices are made by it
  if (FFilling && (pcWizard()->ActivePage() == tsStructureObjects() ||
                   pcWizard()->ActivePage() == tsDataObjects()))
    return true;
  return TfmCopyDB::CanGoNext();
}

// Returns false when there is nothing to copy, the user declines or a page cannot be filled, and
// raises when the host is not a THost. Fill relies on that check when it casts the host again.
bool TfmDragCopyDB::SetDragParameters(const TDragCopyRequest &request) {
  if (!request.Source)
    return false;
  bool withData = false;
  if (request.DatabaseToHost) {
    if (!qobject_cast<THost *>(request.Host))
      throw Exception(Msg("sHostNotFound", "Host not found"));
    const QString question = GetMessageStringFmt(
        QStringLiteral("sCopyDBToHost"), QStringLiteral("Do you want to copy '%s' to '%s'?"),
        {FormatDatabaseAliasAndName(request.Source), request.HostCaption});
    if (MessageDlgEx(question, mtConfirmation, mbYesNo, 0) != mrYes)
      return false;
    withData = true;
  } else if (!request.Target) {
    return false;
  } else if (!ConfirmObjects(request, withData)) {
    return false;
  }
  StartWaitCursor(true);
  bool filled = false;
  // The wait cursor is counted down on both ways out, so an exception from a page does not leave
  // it on.
  try {
    filled = Fill(request, withData);
  } catch (...) {
    FFilling = false;
    StopWaitCursor();
    throw;
  }
  StopWaitCursor();
  if (filled)
    FRefreshTarget = request.DatabaseToHost ? NewRegistration() : request.Target;
  return filled;
}

// withData is changed only for tables, through the check box of the question; for other kinds it
// keeps the caller's false, and Fill then copies structure alone.
bool TfmDragCopyDB::ConfirmObjects(const TDragCopyRequest &request, bool &withData) {
  const QString question = MsgFmt("sCopyObjectsConf", "Do you want to copy objects to %s?",
                                  FormatDatabaseAliasAndName(request.Target));
  if (request.Image == kTables.Image) {
    // tables can bring their rows along
    if (MessageDlgCheck(question, mtConfirmation, mbYesNo, QString(),
                        Msg("sWithData", "Copy tables with data"), withData) != mrYes)
      return false;
  } else if (MessageDlgEx(question, mtConfirmation, mbYesNo, 0) != mrYes) {
    return false;
  }
  return true;
}

void TfmDragCopyDB::closeEvent(QCloseEvent *event) {
  // The inherited handler may refuse the close, so the refresh waits for its verdict. It does not
  // depend on whether a copy was run. FObjectType is still zero after a whole database was dropped
  // on a host, and then the database's own branch is refreshed.
  TfmCopyDB::closeEvent(event);
  if (!event->isAccepted())
    return;
  // the copied objects show in the target's branch
  if (FRefreshTarget && FRefreshTarget->Active() && DragCopyRefreshObjects())
    DragCopyRefreshObjects()(FRefreshTarget,
                             FObjectType ? ImageIndexToObjectType(FObjectType) : kDatabaseNode);
}

// Returns a reference to the one shared function, so a caller can replace it, and an empty one
// turns the refresh off. The default does nothing while there is no explorer.
TDragCopyRefresh &DragCopyRefreshObjects() {
  static TDragCopyRefresh refresh = [](TManagerDatabase *target, int objectType) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshObjects(objectType, target, false, true, true, true);
  };
  return refresh;
}

bool TfmDragCopyDB::Fill(const TDragCopyRequest &request, bool withData) {
  FFilling = true;
  // Clears the flag on every return and on an exception, so that CanGoNext goes back to the
  // inherited rules as soon as the filling ends.
  struct TDone {
    bool &Flag;
    ~TDone() { Flag = false; }
  } done{FFilling};
  // One step forward, true only if the page really changed. The buttons are updated first so that
  // the action reflects the choices just made. A page that refuses to be left gives false, which
  // also keeps the loops up to tsFinish from spinning on it.
  auto next = [this]() -> bool {
    TTabSheet *page = pcWizard()->ActivePage();
    UpdateButtons();
    if (!aNext()->isEnabled())
      return false;
    aNext()->trigger();
    QApplication::processEvents();
    return pcWizard()->ActivePage() != page;
  };
  // first page: the source
  const int source = cbSourceDB()->findData(QVariant::fromValue<QObject *>(request.Source));
  if (source < 0)
    return false;
  cbSourceDB()->setCurrentIndex(source);
  if (request.DatabaseToHost)
    rbUnregistered()->setChecked(true);
  if (!next())
    return false;
  if (request.DatabaseToHost) {
    // a new database of the source's name on the server dropped on
    frmConnect()->LoadFromHost(qobject_cast<THost *>(request.Host));
    edCreateDB()->setText(request.Source->Name());
    rbNewDatabase()->setChecked(true);
  } else {
    // the registered database dropped on
    rbRegistered()->setChecked(true);
    // The host is matched by its displayed name, the database by its pointer, so databases with
    // equal names are not mixed up. The host is made current before the database list is searched.
    const int host = cbRegHosts()->findText(GetDatabaseHostDisplayName(request.Target));
    if (host < 0)
      return false;
    cbRegHosts()->setCurrentIndex(host);
    const int target = cbRegDBs()->findData(QVariant::fromValue<QObject *>(request.Target));
    if (target < 0)
      return false;
    cbRegDBs()->setCurrentIndex(target);
  }
  if (!next())
    return false;
  // what is copied
  (withData ? raBoth() : raStructure())->setChecked(true);
  QApplication::processEvents();
  if (!next())
    return false;
  if (request.DatabaseToHost) {
    // the whole database, every table with its rows
    chCopyAll()->setChecked(true);
    if (!next())
      return false;
    rbAllData()->setChecked(true);
    while (pcWizard()->ActivePage() != tsFinish())
      if (!next())
        return false;
    return true;
  }
  // the objects: a folder means every object of its kind
  FObjectType = request.Image;
  chCopyAll()->setChecked(false);
  // The kind is looked up by its image index, the same number the frame gets below; a kind the
  // list does not offer ends the filling. Without such a combo box the step is skipped.
  if (auto *kinds = tsStructureObjects()->findChild<QComboBox *>(QStringLiteral("cbObjects"))) {
    const int at = kinds->findData(request.Image);
    if (at < 0)
      return false;
    kinds->setCurrentIndex(at);
  }
  frmCopyObjects()->SetObjectsType(request.Image);
  if (request.Folder)
    frmCopyObjects()->SetAllObjects(request.Image);
  else
    frmCopyObjects()->SetObjects(request.Image, request.Names);
  if (!next())
    return false;
  // Reached with withData only for tables, so the data page gets the same selection as the
  // structure page: all tables for a folder, otherwise the dragged names.
  if (withData) {
    rbSelData()->setChecked(true);
    frmCopyData()->SetObjectsType(kTables.Image);
    if (request.Folder)
      frmCopyData()->SetAllObjects(kTables.Image);
    else
      frmCopyData()->SetObjects(kTables.Image, request.Names);
    if (!next())
      return false;
  }
  // the options page as it is
  while (pcWizard()->ActivePage() != tsFinish())
    if (!next())
      return false;
  return true;
}

TfmDragCopyDB *ShowDragCopyWizard(const TDragCopyRequest &request) {
  auto *wizard = CreateForm<TfmDragCopyDB>(nullptr);
  bool filled = false;
  try {
    filled = wizard->SetDragParameters(request);
  } catch (const Exception &e) {
    // The form has not been shown yet, so it is freed here on both failing paths. Only an
    // exception brings a message; a declined question or a page that could not be filled returns
    // null silently.
    wizard->Free();
    ShowErrorMessage(e.Message());
    return nullptr;
  }
  if (!filled) {
    wizard->Free();
    return nullptr;
  }
  wizard->show();
  wizard->raise();
  return wizard;
}

/*
 * Builds the two-page editor window of a host-level object and decides when its DDL commands are
 * on show. The constructor lays out the name row and the pages; the DDL frame arrives later
 * through SetDDLFrame, so the two commands that use it test for null. Page changes run through the
 * virtual PagesChange, which FormCreate also calls once, while DoLoadSettings sets the DDL group
 * itself. The DDL text leaves the window as a file or as a new query in an SQL editor of the same
 * host.
 */
#include "objecteditors/serverobjects/BaseHostObjectF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmBaseHostObject::TfmBaseHostObject(QWidget *owner) : TfmBaseHostDependObject(owner) {
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  FPages = new TPageControl(WorkArea());
  FPages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(FPages);
  FtsObject = FPages->AddPage(QStringLiteral("&Object"), QStringLiteral("tsObject"));
  FtsDDL = FPages->AddPage(QStringLiteral("DD&L"), QStringLiteral("tsDDL"));

  auto *objectLayout = new QVBoxLayout(FtsObject);
  FpaObject = new QWidget(FtsObject);
  FpaObject->setObjectName(QStringLiteral("paObject"));
  objectLayout->addWidget(FpaObject);
  FObjectLayout = new QVBoxLayout(FpaObject);
  FObjectLayout->setContentsMargins(8, 8, 8, 8);
  auto *nameRow = new QGridLayout;
  FNameGrid = nameRow;
  FlaName = new QLabel(QStringLiteral("&Name"), FpaObject);
  FlaName->setObjectName(QStringLiteral("laName"));
  FlaNSDlm = new QLabel(QStringLiteral("."), FpaObject);
  FlaNSDlm->setObjectName(QStringLiteral("laNSDlm"));
  FlaNSDlm->hide();
  FedName = new QLineEdit(FpaObject);
  FedName->setObjectName(QStringLiteral("edName"));
  FlaName->setBuddy(FedName);
  auto *nameBox = new QHBoxLayout;
  nameBox->addWidget(FlaNSDlm);
  nameBox->addWidget(FedName, 1);
  nameRow->addWidget(FlaName, 0, 0);
  nameRow->addLayout(nameBox, 0, 1);
  nameRow->setColumnStretch(1, 1);
  FObjectLayout->addLayout(nameRow);

  auto *ddlLayout = new QVBoxLayout(FtsDDL);
  ddlLayout->setContentsMargins(0, 0, 0, 0);

  FaSaveDDLtoFile = ObjectActions()->AddAction(QStringLiteral("aSaveDDLtoFile"),
                                               QStringLiteral("Save DDL to File..."));
  FaOpenDDLinSQLEditor = ObjectActions()->AddAction(QStringLiteral("aOpenDDLinSQLEditor"),
                                                    QStringLiteral("Open DDL in SQL Editor"));
  connect(FaSaveDDLtoFile, &QAction::triggered, this, [this] {
    if (!FDDLFm)
      return;
    QString name = DDLFileName();
    FDDLFm->EditFrame()->SaveToFile(name, true, QString());
  });
  connect(FaOpenDDLinSQLEditor, &QAction::triggered, this, [this] { OpenDDLInSQLEditor(); });
  FngDDL = NavBar()->AddGroup(QStringLiteral("DDL"), QStringLiteral("ngDDL"));
  for (QAction *action : {FaSaveDDLtoFile, FaOpenDDLinSQLEditor}) {
    // The item is named after its action without the leading letter: "aSaveDDLtoFile" gives
    // "nbiSaveDDLtoFile".
    TNavBarItem *item =
        NavBar()->CreateItem(action->text(), QStringLiteral("nbi") + action->objectName().mid(1));
    item->SetAction(action);
    FngDDL->CreateLink(item);
  }
  FngDDL->SetVisible(false);
  // Installed last because PagesChange uses FngDDL, which holds no valid pointer until the group
  // above exists.
  FPages->OnChange = [this] { PagesChange(); };
}

TfmBaseHostObject::~TfmBaseHostObject() = default;

void TfmBaseHostObject::FormCreate() {
  TfmBaseHostDependObject::FormCreate();
  // Called here and not in the constructor, where a virtual call could not reach the override of a
  // subclass. It sets the DDL group for the page the window starts on.
  PagesChange();
}

// Call it once, with a frame that is not null: the frame becomes a Qt child of the DDL page, which
// then owns it, and goes into the layout the constructor made. A second call would add another
// frame next to the first.
void TfmBaseHostObject::SetDDLFrame(TBaseDDLFrame *frame) {
  FDDLFm = frame;
  FDDLFm->setParent(FtsDDL);
  FtsDDL->layout()->addWidget(FDDLFm);
}

void TfmBaseHostObject::NewObject(const QString &objectNameTemplate, THost *host) {
  TfmBaseHostDependObject::NewObject(objectNameTemplate, host);
  // The template is taken as the name exactly as passed, so a caller that needs a unique name must
  // generate it beforehand, as NewHostObjectEditor does.
  SetObjectName(objectNameTemplate);
  FedName->setText(objectNameTemplate);
  if (isVisible() && FPages->ActivePage() == FtsObject && FedName->isEnabled() &&
      FedName->isVisible())
    FedName->setFocus();
}

void TfmBaseHostObject::DoLoadSettings() {
  TfmBaseHostDependObject::DoLoadSettings();
  // The stored page comes back without the change handler.
  FngDDL->SetVisible(FPages->ActivePage() == FtsDDL);
}

void TfmBaseHostObject::PagesChange() {
  FngDDL->SetVisible(FPages->ActivePage() == FtsDDL);
}

// With the default message text, "APP.SRV1" becomes "APP_SRV1_DDL". The copy is needed because
// replace changes the string it is called on.
QString TfmBaseHostObject::DDLFileName() const {
  return QString(ObjectName()).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('_') +
         GetMessageString(QStringLiteral("sDDL"), QStringLiteral("DDL"));
}

bool TfmBaseHostObject::OpenDDLInSQLEditor() {
  THost *host = Host();
  if (!host || !FDDLFm)
    return false;
  TfmBaseSQLEditor *editor = nullptr;
  // Looks for an SQL editor already connected to this host: name without regard to case, port and
  // connection type must all agree. The first match is taken, and allWidgets promises no order, so
  // with several such editors the choice is open.
  for (QWidget *widget : QApplication::allWidgets()) {
    auto *candidate = qobject_cast<TfmBaseSQLEditor *>(widget);
    TManagerDatabase *db = candidate ? candidate->ManagerDatabase() : nullptr;
    if (db && db->Host().compare(host->Name(), Qt::CaseInsensitive) == 0 &&
        db->Port() == host->Port() && db->DBConnectionType() == host->DBConnectionType()) {
      editor = candidate;
      break;
    }
  }
  // Tested even when an editor was found above, so an open editor without an active database of
  // the host does not receive the query.
  TManagerDatabase *db = FindDatabaseOfHost(host, false);
  if (!db || !db->Active()) {
    ShowInfoMessage(GetMessageString(QStringLiteral("sNoActiveDBOfHost"),
                                     QStringLiteral("No active database of this host available.")));
    return false;
  }
  if (!editor)
    editor = qobject_cast<TfmBaseSQLEditor *>(OpenToolWindow(3, false, db, false, false));
  if (!editor)
    return false;
  editor->NewQuery(FDDLFm->Text());
  ShowInFront(editor);
  return true;
}

/*
 * Builds the wizard pages for backing up tables and turns what they hold into the options of a
 * backup service run by a thread. The first page gives the database and folder; leaving it assigns
 * the work database and asks the server whether it knows the command. Arriving on the tables page
 * connects that database and fills the chooser, where names waiting from a template are selected
 * once. The thread reads the page fields when it fills its options. The folder edit and the server
 * check are free functions, which the restore wizard uses as well.
 */
#include "admin/fuTableBackup.h"

#include "admin/ServiceProgressFm.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/krBrowseFolder.h"
#include "admin/services/DBAMySQLServices.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/MySelectObjectsFm.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object kind given to the chooser when it is filled, when template names are selected and
// when the selection is read; the three must agree.
constexpr int TablesKind = 2;
}

// Makes the edit and its button as children of the parent and returns the edit. The layout handed
// in has to be a box layout, as the row is added to no other kind, and the dialog must live as
// long as the edit, because the click handler keeps its pointer.
QLineEdit *AddBrowseFolderEdit(QWidget *parent, const QString &name, TBrowseFolderDialog *dialog,
                               QLayout *into) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  auto *browse = new QPushButton(QStringLiteral("..."), parent);
  // The first two letters of the edit's name are dropped: edPath gives bBrowsePath.
  browse->setObjectName(QStringLiteral("bBrowse") + name.mid(2));
  browse->setFixedWidth(32);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit, 1);
  row->addWidget(browse);
  if (auto *box = qobject_cast<QBoxLayout *>(into))
    box->addLayout(row);
  // The edit is the context of the connection, so the handler ends with it. A dialog that is
  // cancelled leaves the typed folder as it was.
  QObject::connect(browse, &QPushButton::clicked, edit, [edit, dialog] {
    dialog->SetDirectory(edit->text());
    if (dialog->Execute())
      edit->setText(dialog->Directory());
  });
  return edit;
}

// Works on the wizard's work database, which must be assigned before the call. A database that is
// no TMyDatabase, or a connection that was not made, gives false with no message from here.
bool CheckBackupRestoreSupported(TfmMyServiceWizard *wizard,
                                 const TMySqlSupportedFeaturesPtr &features,
                                 const QString &serviceName) {
  auto *db = qobject_cast<TMyDatabase *>(wizard->ManagerDatabase());
  if (!db)
    return false;
  // Noted before connecting: a connection that was open already belongs to someone else and must
  // stay open after the check.
  const bool wasActive = db->Active();
  bool supported = false;
  QString serverString;
  try {
    if (!wizard->ConnectWorkDatabase())
      return false;
    // Capabilities set by hand win over the server's, yet the connection is still made, since the
    // server's version text is read from it for the refusal.
    const TMySqlSupportedFeaturesPtr asked = features ? features : db->SupportedFeatures();
    serverString = db->ServerString();
    supported = asked && asked->IsBackupRestoreSupported();
  } catch (...) {
    // The connection is given back before the error box, which would otherwise hold it open until
    // the user answers.
    if (!wasActive)
      wizard->DisconnectIfOpenedByWizard();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
  if (!wasActive)
    wizard->DisconnectIfOpenedByWizard();
  // Shown after the disconnect for the same reason; both values it depends on were copied to
  // locals while connected.
  if (!supported)
    ShowServiceNotSupported(serviceName, serverString);
  return supported;
}

// A server string of abc ends the sentence with " (abc)."; an empty one adds nothing.
void ShowServiceNotSupported(const QString &serviceName, const QString &serverString) {
  QString text = GetMessageStringFmt(
      QStringLiteral("sServiceNotSupported"),
      QStringLiteral("Service '%s' is not supported on this server version"), {serviceName});
  if (!serverString.isEmpty())
    text += QStringLiteral(" (%1).").arg(serverString);
  ShowErrorMessage(text);
}

// --- TfmTableBackup ------------------------------------------------------------

TfmTableBackup::TfmTableBackup(QWidget *owner) : TfmMyServiceWizard(owner) {
  setObjectName(QStringLiteral("fmTableBackup"));
  AssignHelpContext(10210);
  tsBegin()->SetHelpContext(10211);
  wipWizard()->SetCaption(QStringLiteral("Backup Tables"));
  // In the order of the pages: begin, tables, finish. The index is the page's place, so a page put
  // in between needs its comment at the same place.
  const QStringList comments = {
      "Specify the source database name and directory where backup table files will be copied "
      "to",
      "Select tables for backup", "Click the \"Run\" button to start backup process"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
  laWelcome()->setText(QStringLiteral("Welcome to the Backup Tables Wizard!\nThis wizard allows "
                                      "you to backup tables from your local MySQL database to a "
                                      "local directory."));
  laWill()->setText(QStringLiteral(
      "This wizard will copy *.frm and *.myd files from the database directory to another one, "
      "specified as backup directory. IMPORTANT: Because of the MySQL server limitation, this "
      "function will work *only* with *local* databases."));
  laWill()->setWordWrap(true);

  // Made before the fields, since AddBrowseFolderEdit hands its pointer to the button's handler.
  FdlgBrowse = new TBrowseFolderDialog(this);
  FdlgBrowse->setObjectName(QStringLiteral("dlgBrowse"));
  FdlgBrowse->SetTitle(QStringLiteral("Choose backup directory"));
  FdlgBrowse->SetViewFlags(bvBrowseForComputer);
  FdlgBrowse->SetRootFolder(bfMyComputer);
  FdlgBrowse->SetParentWindow(this);

  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *fields = new QWidget(tsBegin());
  auto *form = new QVBoxLayout(fields);
  form->setContentsMargins(0, 8, 0, 0);
  auto *laDatabases = new QLabel(QStringLiteral("&Database"), fields);
  laDatabases->setObjectName(QStringLiteral("laDatabases"));
  FcbDatabases = new TAdvancedImageComboBox(fields);
  FcbDatabases->setObjectName(QStringLiteral("cbDatabases"));
  FcbDatabases->SetImageList(SharedMenuImages());
  laDatabases->setBuddy(FcbDatabases);
  auto *laPath = new QLabel(QStringLiteral("&Backup directory"), fields);
  laPath->setObjectName(QStringLiteral("laPath"));
  form->addWidget(laDatabases);
  form->addWidget(FcbDatabases);
  form->addSpacing(6);
  form->addWidget(laPath);
  FedPath = AddBrowseFolderEdit(fields, QStringLiteral("edPath"), FdlgBrowse, form);
  laPath->setBuddy(FedPath);
  begin->insertWidget(2, fields);
  TStringList databases;
  FillDatabaseList(&databases, false, 0, false);
  // Each entry carries its database object as item data, which SetExploreDB compares with the
  // database it is given. Entries whose object is no TManagerDatabase are left out; image 0 marks
  // an open database and 1 a closed one.
  for (int i = 0; i < databases.Count(); ++i)
    if (auto *db = qobject_cast<TManagerDatabase *>(databases.Objects(i)))
      AddImageComboItem(FcbDatabases, databases.Strings(i), db->Active() ? 0 : 1,
                        QVariant::fromValue<QObject *>(db));
  // Connected after the list is filled, so that filling it does not ask for the buttons' state
  // while the tables page is still unbuilt.
  connect(FcbDatabases, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
  connect(FedPath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });

  FtsTables = AddPage(QStringLiteral("Tables"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(10212);
  auto *tables = new QVBoxLayout(FtsTables);
  tables->setContentsMargins(8, 8, 8, 8);
  FchBackupAll = new QCheckBox(QStringLiteral("Backup &all"), FtsTables);
  FchBackupAll->setObjectName(QStringLiteral("chBackupAll"));
  FfrmSelectTables = CreateFrame<TMySelectObjectsFrame>(FtsTables);
  FfrmSelectTables->setObjectName(QStringLiteral("frmSelectTables"));
  FfrmSelectTables->dlObjects()->SetLeftCaption(QStringLiteral("Available tables"));
  FfrmSelectTables->dlObjects()->SetRightCaption(QStringLiteral("Selected tables"));
  FfrmSelectTables->OnObjectsListChanged = [this](TBaseSelectObjectsFrame *) { UpdateButtons(); };
  tables->addWidget(FchBackupAll);
  tables->addWidget(FfrmSelectTables, 1);
  // Ticking the box disables the chooser but leaves its selection, which counts again once the box
  // is cleared. CanGoNext, SaveTemplate and the thread therefore look at the box before the
  // selection.
  connect(FchBackupAll, &QCheckBox::toggled, this, [this](bool all) {
    SetControlsEnabled(FfrmSelectTables, !all);
    UpdateButtons();
  });

  // The first page is set before page changes are followed, so this step does not run PageChanged.
  pcWizard()->SetActivePage(tsBegin());
  FollowPageChanges([this] { PageChanged(); });
  // Cuts what the base form tied to this action. Otherwise a click would run that as well as
  // NextPage, and could leave the first page without the server check.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] { NextPage(); });
  FormatCaption();
}

TfmTableBackup::~TfmTableBackup() {
  // The chooser lets go of the work database before the wizard frees it,
  // and tells a wizard that is gone nothing more.
  FfrmSelectTables->OnObjectsListChanged = nullptr;
  FfrmSelectTables->SetDatabase(nullptr);
}

// Capabilities set by hand come first, then those of the work database. The result is null while
// there is no such database, so a caller has to test it.
TMySqlSupportedFeaturesPtr TfmTableBackup::SupportedFeatures() const {
  if (FFeatures)
    return FFeatures;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db ? db->SupportedFeatures() : nullptr;
}

QStringList TfmTableBackup::SelectedTables() const {
  QStringList names;
  FfrmSelectTables->GetObjects(TablesKind, &names, false);
  return names;
}

// A database with the alias Sales gives "Backup Tables Wizard - [Database: Sales]". Without a work
// database, or with one that has no name, the plain caption is used.
void TfmTableBackup::GetWizardCaption(QString &caption) const {
  TManagerDatabase *db = ManagerDatabase();
  caption = db && !db->Name().isEmpty()
                ? GetMessageString(QStringLiteral("sServBackupWizardFmt"),
                                   QStringLiteral("Backup Tables Wizard - [Database: %s]"))
                      .replace(QStringLiteral("%s"), db->Alias())
                : GetMessageString(QStringLiteral("sServBackupWizard"),
                                   QStringLiteral("Backup Tables Wizard"));
}

// Blocks everything while the service runs. The folder is trimmed, so blanks alone do not count as
// a path, and a page that is none of the three answers false.
bool TfmTableBackup::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FcbDatabases->currentText().isEmpty() && !FedPath->text().trimmed().isEmpty();
  if (page == FtsTables)
    return FchBackupAll->isChecked() || !SelectedTables().isEmpty();
  return page == tsFinish();
}

void TfmTableBackup::SetExploreDB(TManagerDatabase *database) {
  TfmMyServiceWizard::SetExploreDB(database);
  // Entries are matched by object, not by name. The test for null matters because item data
  // without an object reads as null too and would match. A database missing from the list leaves
  // the earlier choice.
  for (int i = 0; i < FcbDatabases->count(); ++i)
    if (database && FcbDatabases->itemData(i).value<QObject *>() == database)
      FcbDatabases->setCurrentIndex(i);
  UpdateButtons();
}

void TfmTableBackup::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmMyServiceWizard::SetManagerDatabaseValue(database);
  // Takes the work database from the base again instead of the argument, since the base may hold a
  // copy of the one passed.
  FfrmSelectTables->SetDatabase(ManagerDatabase());
}

// Leaves the first page only after the work database is assigned and the server has agreed. The
// other pages go straight to GoNext.
void TfmTableBackup::NextPage() {
  if (pcWizard()->ActivePage() == tsBegin()) {
    if (FcbDatabases->count() == 0)
      return;
    // An editless list with no choice falls back to its first entry.
    if (FcbDatabases->currentIndex() < 0)
      FcbDatabases->setCurrentIndex(0);
    TManagerDatabase *chosen = GetSelectedComboDatabase(FcbDatabases);
    if (!chosen)
      return;
    // Must precede the check, which connects and questions the work database and not the list's
    // entry.
    SetManagerDatabaseValue(chosen);
    if (!CheckBackupRestoreSupported(this, FFeatures, QStringLiteral("Backup Tables")))
      return;
  }
  GoNext();
}

// Runs on each page change and fills the chooser on arrival at the tables page, because the names
// can be read only with a connection.
void TfmTableBackup::PageChanged() {
  if (pcWizard()->ActivePage() == FtsTables && ManagerDatabase()) {
    try {
      if (ConnectWorkDatabase()) {
        FfrmSelectTables->SetDatabase(ManagerDatabase());
        FfrmSelectTables->SetObjectsType(TablesKind);
        // Template names can be selected only once the chooser knows the database and the kind.
        // They are cleared after use, so going back and forth does not undo what the user picked
        // since.
        if (!FTemplateTableNames.isEmpty()) {
          FfrmSelectTables->SetObjects(TablesKind, FTemplateTableNames);
          FTemplateTableNames.clear();
        }
      }
    } catch (...) {
      // A failed connection is reported here and the wizard goes on; the buttons are still brought
      // up to date below.
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
    }
  }
  UpdateButtons();
}

void TfmTableBackup::GetTemplateListKey(QString &key) const {
  // The restore wizard has a key of its own, so the two lists of templates stay apart.
  key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Backup Tables\\Templates");
}

void TfmTableBackup::LoadTemplate(const QString &fileName) {
  TfmMyServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("General");
  const QString database = ini.ReadString(general, QStringLiteral("Database"), QString());
  // Finding the name also selects it. An unknown one throws before the folder, the box and the
  // waiting names are touched.
  if (!FindInImageCombobox(FcbDatabases, database))
    throw Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownDatabaseInTemplate"),
        QStringLiteral("Unknown database name '%s' in the template file."), {database}));
  // The present value is the default here and for the box, so a key absent from the file changes
  // nothing.
  FedPath->setText(ini.ReadString(general, QStringLiteral("BackupDir"), FedPath->text()));
  FchBackupAll->setChecked(
      ini.ReadBool(general, QStringLiteral("BackupAll"), FchBackupAll->isChecked()));
  // Emptied even when all tables are to be backed up, so names of a template loaded earlier cannot
  // turn up later. The new names wait for PageChanged.
  FTemplateTableNames.clear();
  bool damaged = false;
  if (!FchBackupAll->isChecked()) {
    const TCountedValues tables = ReadTemplateTables(ini);
    FTemplateTableNames = tables.Values;
    damaged = tables.Damaged;
  }
  UpdateButtons();
  // Reported last, when whatever could be read is already in place.
  if (damaged)
    ShowDamagedTemplate(fileName, {QStringLiteral("Tables")});
}

void TfmTableBackup::SaveTemplate(const QString &fileName) {
  TfmMyServiceWizard::SaveTemplate(fileName);
  // Opened after the base has saved, so that its entries are read in and written back with the
  // ones below. Changes are held in memory until UpdateFile.
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  const QString general = QStringLiteral("General");
  ini.WriteString(general, QStringLiteral("Database"), FcbDatabases->currentText());
  ini.WriteString(general, QStringLiteral("BackupDir"), FedPath->text());
  ini.WriteBool(general, QStringLiteral("BackupAll"), FchBackupAll->isChecked());
  // With the box ticked there is no selection worth keeping: the names are read from the server at
  // the run.
  if (!FchBackupAll->isChecked())
    WriteTemplateTables(ini, SelectedTables());
  ini.UpdateFile();
}

TServiceThread *TfmTableBackup::CreateServiceThread() {
  return new TTableBackupThread(this);
}

// --- TTableBackupThread ------------------------------------------------------

TTableBackupThread::TTableBackupThread(TfmTableBackup *wizard)
    : TMyServiceThread(wizard, wizard->ProgressFrame()), FBackupWizard(wizard) {}

std::unique_ptr<TCoreService> TTableBackupThread::CreateService() {
  return std::make_unique<TMyBackupService>();
}

// Carries the wizard's choices to the service: folder, tables and any capabilities set by hand. A
// service of another type gets the base options alone.
void TTableBackupThread::FillOptions() {
  TMyServiceThread::FillOptions();
  auto *service = dynamic_cast<TMyBackupService *>(Service());
  if (!service)
    return;
  if (FBackupWizard->FFeatures)
    service->SetSupportedFeatures(FBackupWizard->FFeatures);
  service->SetPath(FBackupWizard->edPath()->text().trimmed());
  if (FBackupWizard->chBackupAll()->isChecked()) {
    auto *db = qobject_cast<TMyDatabase *>(FBackupWizard->ManagerDatabase());
    // Decides, on success and on failure alike, whether the connection made for reading the names
    // is closed again.
    const bool wasActive = db && db->Active();
    StartWaitCursor(true);
    try {
      if (db && FBackupWizard->ConnectWorkDatabase()) {
        // Names are read afresh at the run, so tables created since the wizard opened are included
        // and dropped ones are not.
        db->Tables()->RefreshNames();
        QStringList names;
        for (int i = 0; i < db->Tables()->Count(); ++i)
          names << db->Tables()->GetItems(i)->Name();
        service->SetTableList(names);
      }
    } catch (...) {
      // The wait cursor and the connection are put back before the error travels on to the caller.
      StopWaitCursor();
      if (!wasActive)
        FBackupWizard->DisconnectIfOpenedByWizard();
      throw;
    }
    StopWaitCursor();
    if (!wasActive)
      FBackupWizard->DisconnectIfOpenedByWizard();
  } else {
    service->SetTableList(FBackupWizard->SelectedTables());
  }
}

TfmTableBackup *ShowBackupTablesWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmTableBackup>(nullptr);
  // Given before the form is shown, so it appears with the database already chosen. The window is
  // not modal, and the call returns while it is open.
  wizard->SetExploreDB(database);
  wizard->show();
  wizard->raise();
  return wizard;
}

/*
 * Builds the wizard's three own pages and turns their state into options for a restore service.
 * Pages are filled lazily: PageChanged lists the target databases, scans the dump folder and
 * passes the chosen databases on to the table chooser when the page concerned is shown.
 * LoadTemplate therefore parks the template's choices in members and flags that PageChanged later
 * applies. UpdateButtons and CanGoNext read the controls directly, so handlers that change a
 * choice end in UpdateButtons. At run time the thread's FillOptions calls back into FillService,
 * which gathers the files through GetRestoreFiles.
 */
#include "admin/RestoreDatabaseDumpWizardF.h"

#include "admin/services/DataWizardRules.h"
#include "platform/rtl/IniFiles.h"

#include "metadata/MySQLMeta.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The pages are built before FinishPages runs, so the base class sees the File, Databases and
// Tables pages in the order in which BuildPages added them.
TfmRestoreDatabaseDumpWizard::TfmRestoreDatabaseDumpWizard(QWidget *owner)
    : TfmMyHostServiceWizard(owner) {
  setObjectName(QStringLiteral("fmRestoreDatabaseDumpWizard"));
  BuildPages();
  FinishPages();
}

// Creates the controls, wires them and sets the starting state. The order matters: handlers are
// connected after the controls they read exist, and the File page runs its first update while the
// later pages are still null, which UpdateButtons allows for.
void TfmRestoreDatabaseDumpWizard::BuildPages() {
  AssignHelpContext(10910);
  wipWizard()->SetCaption(QStringLiteral("Restore Database"));
  // ClientNames is virtual, but inside this constructor call it resolves to this class's own list.
  // Its first entry is "mariadb", so the sentence ends with "using mariadb.".
  laWelcome()->setText(
      QStringLiteral("Welcome to the Restore Database Wizard!\nThis wizard allows "
                     "you to restore a MySQL database from an SQL script using %1.")
          .arg(ClientNames().first()));
  laWill()->setText(
      QStringLiteral("Select host on which you want to restore objects.\nHTTP and SSH "
                     "connections can't be used!"));
  const QStringList comments = {"Select host to restore database on", "Select file for restoring",
                                "Select databases for restoring", "Select objects for restoring",
                                "Click \"Run\" to restore database"};
  // The index is the page position, counted from the host page: 0 is the host, 1 the file, 2 the
  // databases, 3 the tables and 4 the run page. A page added or moved below needs its text moved
  // here too.
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);

  FtsFile = AddPage(QStringLiteral("File"), QStringLiteral("tsFile"));
  FtsFile->SetHelpContext(10920);
  auto *file = new QVBoxLayout(FtsFile);
  FrbRestoreFromFile = new QRadioButton(QStringLiteral("Restore from file"), FtsFile);
  FrbRestoreFromFile->setObjectName(QStringLiteral("rbRestoreFromFile"));
  FrbRestoreFromFile->setChecked(true);
  FrbRestoreFromFolder = new QRadioButton(QStringLiteral("Restore from folder"), FtsFile);
  FrbRestoreFromFolder->setObjectName(QStringLiteral("rbRestoreFromFolder"));
  // The two rows are created without a parent; the form takes ownership when addRow receives them.
  auto *fileRow = new QHBoxLayout;
  auto *folderRow = new QHBoxLayout;
  FedFilePath = AddPathEdit(FtsFile, QStringLiteral("feFilePath"), fileRow, false, false,
                            QStringLiteral("SQL Files (*.sql);;All Files (*)"));
  FedFolderPath = AddPathEdit(FtsFile, QStringLiteral("deFolderPath"), folderRow, true, false);
  auto note = [this](const char *text) {
    auto *label = new QLabel(QString::fromUtf8(text), FtsFile);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
  };
  FcbDefaultTargetDatabase = new QComboBox(FtsFile);
  FcbDefaultTargetDatabase->setObjectName(QStringLiteral("cbDefaultTargetDatabase"));
  // One form for the page, so that every labelled box starts at one column.
  auto *form = new QFormLayout;
  form->addRow(FrbRestoreFromFile);
  form->addRow(note("( the whole file will be imported )"));
  form->addRow(BuddyLabel(FtsFile, "laFilePath", "File path", FedFilePath), fileRow);
  form->addRow(QStringLiteral("Default target database"), FcbDefaultTargetDatabase);
  form->addRow(note("NOTE: target database is only used if the file doesn't contain schema, "
                    "otherwise it is ignored."));
  form->addRow(FrbRestoreFromFolder);
  form->addRow(note("( you can do a selective restore )"));
  form->addRow(BuddyLabel(FtsFile, "laFolderPath", "Folder path", FedFolderPath), folderRow);
  FcbCharset = new QComboBox(FtsFile);
  FcbCharset->setObjectName(QStringLiteral("cbCharset"));
  FcbCharset->addItems(ClientCharsets());
  form->addRow(QStringLiteral("Charset"), FcbCharset);
  file->addLayout(form);
  file->addStretch(1);
  // Enables the boxes of the chosen mode and disables those of the other. The texts are kept, so
  // switching back and forth loses no path.
  auto modes = [this] {
    const bool single = FrbRestoreFromFile->isChecked();
    FedFilePath->setEnabled(single);
    FcbDefaultTargetDatabase->setEnabled(single);
    FedFolderPath->setEnabled(!single);
    UpdateButtons();
  };
  // One connection serves both buttons. They share a parent, so Qt makes them exclusive: checking
  // the folder button unchecks this one, and that emits toggled here as well.
  connect(FrbRestoreFromFile, &QRadioButton::toggled, this, modes);
  connect(FedFilePath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(FedFolderPath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // The file button was checked before its signal was connected, so the starting state has to be
  // applied by hand.
  modes();

  FtsDatabases = AddPage(QStringLiteral("Databases"), QStringLiteral("tsDatabases"));
  FtsDatabases->SetHelpContext(10930);
  auto *dbs = new QVBoxLayout(FtsDatabases);
  FdlDatabases = new TExtraDualList(FtsDatabases);
  FdlDatabases->setObjectName(QStringLiteral("dlDatabases"));
  FdlDatabases->SetImages(SharedMenuImages());
  FdlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
  FdlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
  dbs->addWidget(FdlDatabases);
  FlaNoDumpFiles = new QLabel(
      QStringLiteral("The folder holds no dump files: a restore takes the files named after a "
                     "database and a table (database_table.sql) that a dump to a folder writes. "
                     "The files of an XML dump are no scripts that the client runs."),
      FtsDatabases);
  FlaNoDumpFiles->setObjectName(QStringLiteral("laNoDumpFiles"));
  FlaNoDumpFiles->setWordWrap(true);
  // Hidden until a scan finds no dump files; PageChanged sets the visibility again after each
  // scan.
  FlaNoDumpFiles->setVisible(false);
  dbs->addWidget(FlaNoDumpFiles);
  // Next on this page depends on the selected list being non-empty, so the four list events share
  // one handler that re-evaluates the buttons. The item passed in isn't needed.
  auto changed = [this](QObject *) { UpdateButtons(); };
  FdlDatabases->OnItemAdded = changed;
  FdlDatabases->OnItemRemoved = changed;
  FdlDatabases->OnAfterAddition = changed;
  FdlDatabases->OnAfterDeletion = changed;

  FtsTables = AddPage(QStringLiteral("Tables"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(10940);
  auto *tables = new QVBoxLayout(FtsTables);
  FcbSelectAllTables = new QCheckBox(QStringLiteral("Select all tables"), FtsTables);
  FcbSelectAllTables->setObjectName(QStringLiteral("cbSelectAllTables"));
  FTables = new TDatabaseObjectsChooser(FtsTables);
  // Looks the database up in FGroups at the time of the call, so a later scan is seen without
  // setting the callback again. The comparison is case-sensitive, and a name without a group gives
  // an empty list. With groups {sales: orders, items}, "sales" returns both tables and "Sales"
  // returns none.
  FTables->ListObjects = [this](const QString &db) {
    for (const auto &group : FGroups)
      if (group.first == db)
        return group.second;
    return QStringList();
  };
  FTables->OnChanged = [this] { UpdateButtons(); };
  FTables->dlObjects()->SetLeftCaption(QStringLiteral("Available tables"));
  FTables->dlObjects()->SetRightCaption(QStringLiteral("Selected tables"));
  tables->addWidget(FcbSelectAllTables);
  tables->addWidget(FTables, 1);
  // Checking the box disables the chooser but leaves its choices alone, so they are there again
  // when it is unchecked.
  connect(FcbSelectAllTables, &QCheckBox::toggled, this, [this](bool all) {
    FTables->setEnabled(!all);
    UpdateButtons();
  });
}

void TfmRestoreDatabaseDumpWizard::GetWizardCaption(QString &caption) const {
  caption = GetMessageString(QStringLiteral("sRestoreDatabaseDumpWizard"),
                             QStringLiteral("Restore Database Wizard"));
}

// Paths and target belong to the previous host. Emptying the folder box lets PageChanged offer the
// default folder of the new host, and resetting FTargetsFilled makes it list that host's databases
// when the File page is next shown.
void TfmRestoreDatabaseDumpWizard::HostChanged() {
  FedFilePath->clear();
  FedFolderPath->clear();
  FcbDefaultTargetDatabase->clear();
  FTargetsFilled = false;
}

// Reads the right-hand list afresh on each call. The order of that list is the order in which
// templates store the databases and GetRestoreFiles hands them on.
QStringList TfmRestoreDatabaseDumpWizard::ChosenDatabases() const {
  QStringList names;
  FdlDatabases->FillRightList(names);
  return names;
}

// Fills the page that has just become active. The steps rely on their order: the target list is
// filled before a template's target is looked up in it, and the folder is scanned before a
// template's databases are moved to the right, because the scan clears the list.
void TfmRestoreDatabaseDumpWizard::PageChanged() {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsFile && !FTargetsFilled) {
    // Set before the query, so a failing host shows its error once and not on each return to the
    // page. HostChanged resets the flag and with it allows another try.
    FTargetsFilled = true;
    try {
      QStringList names = HostDatabases();
      names.sort(Qt::CaseInsensitive);
      FcbDefaultTargetDatabase->clear();
      // The empty first entry stands for no default database. It is current after filling, and
      // FillService then passes an empty name.
      FcbDefaultTargetDatabase->addItem(QString());
      FcbDefaultTargetDatabase->addItems(names);
    } catch (const Exception &e) {
      ShowErrorMessage(e.Message());
    }
  }
  if (page == FtsFile) {
    // The dump wizard's default place: the file dialog starts there, and an
    // empty folder box offers it.
    const QString folder =
        DefaultBackupFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                            QStringLiteral("Tessaly"), cbHost()->currentText());
    FedFilePath->setProperty(PathEditStartFolder, folder);
    if (FedFolderPath->text().isEmpty())
      FedFolderPath->setText(folder);
  }
  // The template's target is dropped once it has been selected, so a later choice by the user
  // isn't overwritten. If the host has no such database, the name stays pending and is looked up
  // again when the page is next shown.
  if (page == FtsFile && !FTemplateDefaultTargetDatabase.isEmpty()) {
    const int index = FcbDefaultTargetDatabase->findText(FTemplateDefaultTargetDatabase);
    if (index >= 0) {
      FcbDefaultTargetDatabase->setCurrentIndex(index);
      FTemplateDefaultTargetDatabase.clear();
    }
  }
  // Scans when the path differs from the one last scanned. Coming back with the same path skips
  // this block and so keeps the databases already selected; another path clears both the groups
  // and the selection.
  if (page == FtsDatabases && FScannedFolder != FedFolderPath->text()) {
    FScannedFolder = FedFolderPath->text();
    FGroups = ScanDumpFolder(FScannedFolder);
    FdlDatabases->BeginUpdate();
    FdlDatabases->Clear();
    for (int i = 0; i < FGroups.size(); ++i)
      FdlDatabases->AddItemToLeft(FGroups[i].first, 0, i);
    FdlDatabases->EndUpdate();
    FlaNoDumpFiles->setVisible(FGroups.isEmpty());
  }
  if (page == FtsDatabases && FUpdateSelectedDatabases) {
    // A loaded template's databases, in its order, in place of the choice.
    FUpdateSelectedDatabases = false;
    FdlDatabases->RemoveSelected(true);
    for (const QString &name : std::as_const(FTemplateDatabases))
      FdlDatabases->MoveToRight(name);
  } else if (page == FtsTables) {
    // The databases are handed over on each visit, so the chooser follows changes made on the page
    // before. Template tables are set after this, and just once, so that later visits keep what
    // the user changed. A chosen database the template doesn't know gets an empty list from
    // value(): with a template for sales, an added crm starts without chosen tables.
    const QStringList chosen = ChosenDatabases();
    FTables->SetDatabases(chosen);
    if (FUpdateSelectedObjects) {
      FUpdateSelectedObjects = false;
      for (const QString &db : chosen)
        FTables->SetChosen(db, FTemplateTables.value(db));
    }
  }
  UpdateButtons();
}

// The base class writes its part first. The ini object opened after that reads the file as it then
// stands, and UpdateFile writes it back together with the values added here; opened earlier, it
// would write back contents without the base class's part.
void TfmRestoreDatabaseDumpWizard::SaveTemplate(const QString &fileName) {
  TfmMyHostServiceWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString options = QStringLiteral("Options");
  ini.WriteBool(options, QStringLiteral("RestoreFromFile"), FrbRestoreFromFile->isChecked());
  ini.WriteString(options, QStringLiteral("FilePath"), IniQuote(FedFilePath->text()));
  ini.WriteString(options, QStringLiteral("FolderPath"), IniQuote(FedFolderPath->text()));
  ini.WriteString(options, QStringLiteral("Charset"), FcbCharset->currentText());
  ini.WriteString(options, QStringLiteral("DefaultTargetDatabase"),
                  IniQuote(FcbDefaultTargetDatabase->currentText()));
  ini.WriteBool(options, QStringLiteral("SelectAllTables"), FcbSelectAllTables->isChecked());
  const QStringList databases = ChosenDatabases();
  WriteNumberedNames(ini, QStringLiteral("Databases"), QStringLiteral("Count"),
                     QStringLiteral("Item%1"), databases);
  // With all tables selected there is no list to keep. Otherwise each database has a section of
  // its own, and sections.at(i) must belong to databases.at(i). LoadTemplate derives the section
  // names with the same function from the stored list, so the two sides have to stay in step.
  if (!FcbSelectAllTables->isChecked()) {
    const QStringList sections = TemplateDatabaseSections(databases);
    for (int i = 0; i < databases.size(); ++i)
      WriteNumberedNames(ini, sections.at(i), QStringLiteral("TablesCount"),
                         QStringLiteral("Table%1"), FTables->Chosen(databases.at(i)));
  }
  ini.UpdateFile();
}

// Simple controls are set at once. Databases and tables are stored for PageChanged instead,
// because the lists they refer to are filled when their pages are shown. The base class loads
// first, and the paths are set after it.
void TfmRestoreDatabaseDumpWizard::LoadTemplate(const QString &fileName) {
  TfmMyHostServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  // A template without the RestoreFromFile key selects folder mode, as the default passed is
  // false. Missing path keys keep the text now in the boxes.
  const QString options = QStringLiteral("Options");
  (ini.ReadBool(options, QStringLiteral("RestoreFromFile"), false) ? FrbRestoreFromFile
                                                                    : FrbRestoreFromFolder)
      ->setChecked(true);
  FedFilePath->setText(ini.ReadString(options, QStringLiteral("FilePath"), FedFilePath->text()));
  FedFolderPath->setText(
      ini.ReadString(options, QStringLiteral("FolderPath"), FedFolderPath->text()));
  // MatchFixedString ignores case, so "UTF8" finds "utf8". A charset that isn't in the list gives
  // -1 and the current one stays selected.
  const int charset = FcbCharset->findText(
      ini.ReadString(options, QStringLiteral("Charset"), QStringLiteral("utf8")),
      Qt::MatchFixedString);
  if (charset >= 0)
    FcbCharset->setCurrentIndex(charset);
  FTemplateDefaultTargetDatabase =
      ini.ReadString(options, QStringLiteral("DefaultTargetDatabase"), QString());
  // If the File page was shown before, the list is already filled and the target can be selected
  // now. Otherwise findText gives -1 and the name waits for PageChanged. An empty name leaves the
  // current target as it is.
  if (!FTemplateDefaultTargetDatabase.isEmpty()) {
    const int index = FcbDefaultTargetDatabase->findText(FTemplateDefaultTargetDatabase);
    if (index >= 0) {
      FcbDefaultTargetDatabase->setCurrentIndex(index);
      FTemplateDefaultTargetDatabase.clear();
    }
  }
  FcbSelectAllTables->setChecked(ini.ReadBool(options, QStringLiteral("SelectAllTables"), false));
  // The template's choices replace the current ones when their pages are shown.
  FTemplateDatabases.clear();
  // Tables of an earlier template must go, or a database missing from the new one would still find
  // its old tables here.
  FTemplateTables.clear();
  QStringList damaged;
  const TCountedValues databases = ReadNumberedNames(
      ini, QStringLiteral("Databases"), QStringLiteral("Count"), QStringLiteral("Item%1"));
  if (databases.Damaged)
    damaged << QStringLiteral("Databases");
  FTemplateDatabases = databases.Values;
  const QStringList sections = TemplateDatabaseSections(FTemplateDatabases);
  // A damaged section is noted by name, but the values that could be read from it are still used.
  for (int i = 0; i < FTemplateDatabases.size(); ++i) {
    const TCountedValues tables = ReadNumberedNames(
        ini, sections.at(i), QStringLiteral("TablesCount"), QStringLiteral("Table%1"));
    if (tables.Damaged)
      damaged << sections.at(i);
    FTemplateTables[FTemplateDatabases.at(i)] = tables.Values;
  }
  FTables->SetDatabases({});
  // PageChanged clears each flag as it applies the choice, so one load replaces the selection
  // once.
  FUpdateSelectedDatabases = true;
  FUpdateSelectedObjects = true;
  UpdateButtons();
  // Reported last, when the readable part of the template is already in place.
  ShowDamagedTemplate(fileName, damaged);
}

// The Databases and Tables pages apply to a folder restore alone, so they are hidden in file mode.
// The tabs are set before the base class updates its buttons.
void TfmRestoreDatabaseDumpWizard::UpdateButtons() {
  // The first call comes from BuildPages while the File page is being set up, before these pages
  // exist.
  if (FtsDatabases) {
    const bool folder = FrbRestoreFromFolder->isChecked();
    FtsDatabases->SetTabVisible(folder);
    FtsTables->SetTabVisible(folder);
  }
  TfmMyHostServiceWizard::UpdateButtons();
}

// The base class can refuse first; after that the active page decides.
bool TfmRestoreDatabaseDumpWizard::CanGoNext() const {
  if (!TfmMyHostServiceWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  // Tests the path of the chosen mode on disk, not just for being filled in. A folder typed into
  // the file box fails isFile, and an empty box fails either test.
  if (page == FtsFile)
    return FrbRestoreFromFile->isChecked() ? QFileInfo(FedFilePath->text()).isFile()
                                           : QFileInfo(FedFolderPath->text()).isDir();
  if (page == FtsDatabases)
    return !ChosenDatabases().isEmpty();
  if (page == FtsTables)
    return FcbSelectAllTables->isChecked() || FTables->AnyChosen();
  return true;
}

// In file mode the result is the one path, as typed. In folder mode it is worked out from FGroups,
// so it depends on the scan done when the Databases page was shown. The choices are passed along
// even when all tables are selected; the flag tells which applies.
QStringList TfmRestoreDatabaseDumpWizard::GetRestoreFiles() const {
  if (FrbRestoreFromFile->isChecked())
    return {FedFilePath->text()};
  QList<QPair<QString, QStringList>> chosen;
  for (const QString &db : ChosenDatabases())
    chosen.append({db, FTables->Chosen(db)});
  return RestoreFolderFiles(FedFolderPath->text(), FGroups, chosen,
                            FcbSelectAllTables->isChecked());
}

// Copies the current state of the controls into the service. The default database is set in both
// modes, with FSingleFile telling them apart.
void TfmRestoreDatabaseDumpWizard::FillService(TMyRestoreDatabaseDumpService &s) {
  s.SetClientPath(ClientPath());
  s.SetConnect(GetHostConnectionInfo());
  s.FSingleFile = FrbRestoreFromFile->isChecked();
  s.FSingleFileDatabase = FcbDefaultTargetDatabase->currentText();
  // Without a host there is no feature set, and a null pointer is passed in its place.
  s.FCharset = ClientCharsetArgument(FcbCharset->currentText(),
                                     Host() ? Host()->SupportedFeatures().get() : nullptr);
  // Emptied first, so filling the same service twice doesn't list files twice.
  s.ClearFileNames();
  for (const QString &file : GetRestoreFiles())
    s.AddFile(file);
}

TServiceThread *TfmRestoreDatabaseDumpWizard::CreateServiceThread() {
  return new TRestoreDatabaseDumpThread(this);
}

// The base class sets its options first, so the wizard's values win where both set the same one.
// The cast gives null for a service of another type, which then keeps just the base options.
void TRestoreDatabaseDumpThread::FillOptions() {
  TMyHostServiceThread::FillOptions();
  if (auto *service = dynamic_cast<TMyRestoreDatabaseDumpService *>(Service()))
    FRestoreWizard->FillService(*service);
}

// The database is set before the window appears. show() returns at once, so the caller gets the
// pointer while the wizard is still open.
TfmRestoreDatabaseDumpWizard *ShowRestoreDatabaseDumpWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmRestoreDatabaseDumpWizard>(nullptr);
  wizard->SetExploreDB(database);
  wizard->show();
  wizard->raise();
  return wizard;
}

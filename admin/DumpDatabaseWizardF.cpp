/*
 * Collects what to dump, where to and how, and hands it to the dump service. The constructor
 * builds the pages once; PageChanged fills the databases and objects pages when they are shown,
 * since their contents depend on the host and on the databases chosen before. A loaded template
 * sets the plain controls at once, but its databases and objects wait in fields until their pages
 * appear. When the service thread fills its options, FillService reads the state of the controls
 * into the service. Check boxes that are greyed out matter there, because most of them then count
 * as off.
 */
#include "admin/DumpDatabaseWizardF.h"

#include "admin/DumpWizardRules.h"
#include "admin/cxHelpHint.h"
#include "shell/AppHelp.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "admin/services/DataWizardRules.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WrapCheckBox.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"
#include "sqllang/SqlTextRoutines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One check box of the options page. Name is the object name with its "cb" prefix; Option() adds
// that prefix when it searches and LoadTemplate cuts it off, so "cbHexBlob" is stored in templates
// as "HexBlob".
struct TOptionBox {
  const char *Name, *Caption;
  bool Default;
  bool Data; // on the data group, else the structure group
};
// The order here is the order of the boxes within each group. Default serves twice: as the first
// state of the box and as the value for a template that lacks the key.
const TOptionBox kOptions[] = {
    {"cbDumpEvents", "Dump events", false, false},
    {"cbDumpTriggers", "Dump triggers", true, false},
    {"cbDumpStoredRoutines", "Dump stored routines (procedures and functions)", false, false},
    {"cbAddDropDatabase", "Add \"DROP DATABASE\" statement", false, false},
    {"cbAddCreateTable", "Add \"CREATE TABLE\" statement", true, false},
    {"cbAddDropTable", "Add \"DROP TABLE\" statement", false, false},
    {"cbCreateOptions",
     "Include all MySQL-specific table options in the \"CREATE TABLE\" statements", true, false},
    {"cbAddLocks", "Add locks around INSERT statements", true, true},
    {"cbDisableKeys", "Disable keys before dump data", true, true},
    {"cbHexBlob", "Dump binary strings (BINARY, VARBINARY, BLOB) in hex", true, true},
    {"cbInsertIgnore", "Use \"INSERT IGNORE\" statement", false, true},
    {"cbExtendedInsert", "Use multiple-row INSERT", true, true},
};

} // namespace

TfmDumpDatabaseWizard::TfmDumpDatabaseWizard(QWidget *owner) : TfmMyHostServiceWizard(owner) {
  setObjectName(QStringLiteral("fmDumpDatabaseWizard"));
  BuildPages();
  FinishPages();
}

void TfmDumpDatabaseWizard::BuildPages() {
  AssignHelpContext(10810);
  wipWizard()->SetCaption(QStringLiteral("Dump Database"));
  laWelcome()->setText(
      QStringLiteral("Welcome to the Dump Database Wizard!\nThis wizard allows you "
                     "to backup a MySQL database into an SQL script using %1.")
          .arg(ClientNames().first()));
  laWill()->setText(QStringLiteral("Select host on which you want to backup objects.\nHTTP and SSH "
                                   "connections can't be used!"));
  const QStringList comments = {
      "Select host to dump",    "Select databases to dump",
      "Select objects to dump", "Specify the output format and output file name",
      "Set dump options",       "Click \"Run\" to dump"};
  // The texts go by page index, 0 to 5. The four pages added below correspond to 1 to 4 in the
  // order of their AddPage calls, so inserting or moving a page means doing the same in the list.
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);

  FtsDatabases = AddPage(QStringLiteral("Databases"), QStringLiteral("tsDatabases"));
  FtsDatabases->SetHelpContext(10820);
  auto *dbs = new QVBoxLayout(FtsDatabases);
  FcbSelectAllDatabases = new QCheckBox(QStringLiteral("Select all databases"), FtsDatabases);
  FcbSelectAllDatabases->setObjectName(QStringLiteral("cbSelectAllDatabases"));
  FdlDatabases = new TExtraDualList(FtsDatabases);
  FdlDatabases->setObjectName(QStringLiteral("dlDatabases"));
  FdlDatabases->SetImages(SharedMenuImages());
  FdlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
  FdlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
  auto *allRow = new QHBoxLayout;
  allRow->addWidget(FcbSelectAllDatabases);
  FhhSelectAllDatabases = new TcxHelpHint(FtsDatabases);
  FhhSelectAllDatabases->setObjectName(QStringLiteral("hhSelectAllDatabases"));
  TcxHelpHintProperties &hint = FhhSelectAllDatabases->HintProperties();
  hint.Header = QStringLiteral("Select all databases");
  hint.HelpText = QStringLiteral("If this option is checked then all tables and views of all "
                                 "databases on the selected host will be dumped");
  hint.OptionControl = FcbSelectAllDatabases;
  FhhSelectAllDatabases->SetHelpContext(10820);
  FhhSelectAllDatabases->OnShowHelpContext = [](QObject *, int topic) { ShowHelpTopic(topic); };
  allRow->addWidget(FhhSelectAllDatabases);
  allRow->addStretch(1);
  dbs->addLayout(allRow);
  dbs->addWidget(FdlDatabases, 1);
  // Ticking the box only greys the list and keeps the choice in it, so unticking brings the
  // earlier choice back. UpdateButtons is needed because the objects page comes and goes with this
  // box.
  connect(FcbSelectAllDatabases, &QCheckBox::toggled, this, [this](bool all) {
    FdlDatabases->setEnabled(!all);
    UpdateButtons();
  });
  // Single moves and bulk moves report through different callbacks. All four are set, as CanGoNext
  // depends on whether the right-hand list is empty.
  auto changed = [this](QObject *) { UpdateButtons(); };
  FdlDatabases->OnItemAdded = changed;
  FdlDatabases->OnItemRemoved = changed;
  FdlDatabases->OnAfterAddition = changed;
  FdlDatabases->OnAfterDeletion = changed;

  FtsTables = AddPage(QStringLiteral("Objects"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(10830);
  auto *objects = new QVBoxLayout(FtsTables);
  FcbSelectAllTablesViews = new QCheckBox(QStringLiteral("Select all tables and views"), FtsTables);
  FcbSelectAllTablesViews->setObjectName(QStringLiteral("cbSelectAllTablesViews"));
  auto *kinds = new QTabWidget(FtsTables);
  kinds->setObjectName(QStringLiteral("cbObjectType"));
  FTables = new TDatabaseObjectsChooser(kinds);
  FViews = new TDatabaseObjectsChooser(kinds);
  // The choosers know nothing of the host: they call back with a database name, and ObjectsOf runs
  // the same query for both, keeping either the tables or the views.
  FTables->ListObjects = [this](const QString &db) { return ObjectsOf(db, false); };
  FViews->ListObjects = [this](const QString &db) { return ObjectsOf(db, true); };
  FTables->OnChanged = [this] { UpdateButtons(); };
  FViews->OnChanged = [this] { UpdateButtons(); };
  // The lists say what they hold, as the databases page's do.
  FTables->dlObjects()->SetLeftCaption(QStringLiteral("Available tables"));
  FTables->dlObjects()->SetRightCaption(QStringLiteral("Selected tables"));
  FViews->dlObjects()->SetLeftCaption(QStringLiteral("Available views"));
  FViews->dlObjects()->SetRightCaption(QStringLiteral("Selected views"));
  kinds->addTab(FTables, QStringLiteral("Tables"));
  kinds->addTab(FViews, QStringLiteral("Views"));
  objects->addWidget(FcbSelectAllTablesViews);
  objects->addWidget(kinds, 1);
  connect(FcbSelectAllTablesViews, &QCheckBox::toggled, this, [this, kinds](bool all) {
    kinds->setEnabled(!all);
    UpdateButtons();
  });

  FtsFile = AddPage(QStringLiteral("File"), QStringLiteral("tsFile"));
  FtsFile->SetHelpContext(10840);
  auto *file = new QVBoxLayout(FtsFile);
  FrbDumpToFile = new QRadioButton(QStringLiteral("Dump to file"), FtsFile);
  FrbDumpToFile->setObjectName(QStringLiteral("rbDumpToFile"));
  FrbDumpToFile->setChecked(true);
  FrbDumpToFolder = new QRadioButton(QStringLiteral("Dump to folder"), FtsFile);
  FrbDumpToFolder->setObjectName(QStringLiteral("rbDumpToFolder"));
  auto *fileRow = new QHBoxLayout;
  auto *folderRow = new QHBoxLayout;
  FedFilePath = AddPathEdit(FtsFile, QStringLiteral("feFilePath"), fileRow, false, true,
                            QStringLiteral("SQL files (*.sql);;XML files (*.xml);;All files (*)"));
  FedFolderPath = AddPathEdit(FtsFile, QStringLiteral("deFolderPath"), folderRow, true, false);
  auto note = [this](const char *text) {
    auto *label = new QLabel(QString::fromUtf8(text), FtsFile);
    label->setEnabled(false);
    return label;
  };
  // One form for the page, so that every labelled box starts at one column.
  auto *form = new QFormLayout;
  form->addRow(FrbDumpToFile);
  form->addRow(note("( all selected database objects will be exported into a single file )"));
  form->addRow(BuddyLabel(FtsFile, "laFilePath", "File path", FedFilePath), fileRow);
  form->addRow(FrbDumpToFolder);
  form->addRow(note("( each table will be exported into a separate file )"));
  form->addRow(BuddyLabel(FtsFile, "laFolderPath", "Folder path", FedFolderPath), folderRow);
  FcbCharset = new QComboBox(FtsFile);
  FcbCharset->setObjectName(QStringLiteral("cbCharset"));
  FcbCharset->addItems(ClientCharsets());
  form->addRow(QStringLiteral("Charset"), FcbCharset);
  FcbXMLFormat = new QCheckBox(QStringLiteral("XML format"), FtsFile);
  FcbXMLFormat->setObjectName(QStringLiteral("cbXMLFormat"));
  form->addRow(FcbXMLFormat);
  file->addLayout(form);
  file->addStretch(1);
  // Keeps the controls that depend on the target in step with the radio buttons. "DROP DATABASE"
  // is offered for a single file only, and FillService ignores the box while it is greyed.
  // Option() returns null until the options page has been built, hence the check.
  auto paths = [this] {
    FedFilePath->setEnabled(FrbDumpToFile->isChecked());
    FedFolderPath->setEnabled(FrbDumpToFolder->isChecked());
    if (QCheckBox *drop = Option(QStringLiteral("AddDropDatabase")))
      drop->setEnabled(FrbDumpToFile->isChecked());
    UpdateButtons();
  };
  // The two radio buttons share a parent and exclude each other, so a change of either one toggles
  // this one, and a single connection is enough.
  connect(FrbDumpToFile, &QRadioButton::toggled, this, paths);
  connect(FedFilePath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(FedFolderPath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // Swaps the extension when the format changes; an empty path is left for PageChanged to fill.
  connect(FcbXMLFormat, &QCheckBox::toggled, this, [this](bool xml) {
    QString path = FedFilePath->text();
    if (path.isEmpty())
      return;
    const QString wanted = xml ? QStringLiteral(".xml") : QStringLiteral(".sql");
    const QFileInfo info(path);
    // The suffix comes without its dot, so one more character is cut: "Dump.sql" loses 3 + 1
    // characters, becomes "Dump" and then "Dump.xml". A name without a suffix loses nothing and
    // just gains the extension.
    path = path.left(path.size() - (info.suffix().isEmpty() ? 0 : info.suffix().size() + 1));
    FedFilePath->setText(FreeFileName(path + wanted));
  });

  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(10850);
  auto *options = new QVBoxLayout(FtsOptions);
  auto *components = new QFormLayout;
  FrgComponents = new QComboBox(FtsOptions);
  FrgComponents->setObjectName(QStringLiteral("rgComponents"));
  FrgComponents->addItems(
      {"Dump both structure and data", "Dump structure only", "Dump data only"});
  auto *componentsLabel =
      new QLabel(QStringLiteral("You can select to dump database structure, object data, or both."),
                 FtsOptions);
  componentsLabel->setBuddy(FrgComponents);
  components->addRow(componentsLabel);
  components->addRow(FrgComponents);
  options->addLayout(components);
  auto *structure = new QGroupBox(QStringLiteral("Structure"), FtsOptions);
  structure->setObjectName(QStringLiteral("gbMetadata"));
  auto *data = new QGroupBox(QStringLiteral("Data"), FtsOptions);
  data->setObjectName(QStringLiteral("gbData"));
  auto *structureLayout = new QVBoxLayout(structure);
  auto *dataLayout = new QVBoxLayout(data);
  structureLayout->setSpacing(2);
  dataLayout->setSpacing(2);
  for (const TOptionBox &o : kOptions) {
    // Long captions wrap rather than being cut at the page's opening width.
    auto *box = new TWrapCheckBox(QString::fromUtf8(o.Caption), o.Data ? data : structure);
    box->setObjectName(QLatin1String(o.Name));
    box->setChecked(o.Default);
    (o.Data ? dataLayout : structureLayout)->addWidget(box);
    FOptions << box;
  }
  options->addWidget(structure);
  options->addWidget(data);
  options->addStretch(1);
  // Index 1 is structure only and index 2 is data only. Disabling a group box disables the check
  // boxes inside it as well, and through isEnabled() that reaches FillService, while the ticks
  // themselves are kept.
  auto components2 = [this, structure, data] {
    structure->setEnabled(FrgComponents->currentIndex() != 2);
    data->setEnabled(FrgComponents->currentIndex() != 1);
  };
  connect(FrgComponents, &QComboBox::currentIndexChanged, this, components2);
  // These connections have to follow the loop above, because Option() finds the boxes in FOptions.
  // Without "CREATE TABLE" the two dependent boxes are greyed and count as off.
  connect(Option(QStringLiteral("AddCreateTable")), &QCheckBox::toggled, this, [this](bool on) {
    Option(QStringLiteral("AddDropTable"))->setEnabled(on);
    Option(QStringLiteral("CreateOptions"))->setEnabled(on);
  });
}

// Searches by object name, ignoring case, and returns null for an unknown name. Several callers
// use the result without a check, so the names they pass must exist in kOptions.
QCheckBox *TfmDumpDatabaseWizard::Option(const QString &name) const {
  for (QCheckBox *box : FOptions)
    if (box->objectName().compare(QStringLiteral("cb") + name, Qt::CaseInsensitive) == 0)
      return box;
  return nullptr;
}

void TfmDumpDatabaseWizard::GetWizardCaption(QString &caption) const {
  caption = GetMessageString(QStringLiteral("sDumpDatabaseWizard"),
                             QStringLiteral("Dump Database Wizard"));
}

// With the box ticked, the answer is the list that PageChanged read from the host for the
// databases page, not the contents of the right-hand list.
QStringList TfmDumpDatabaseWizard::SelectedDatabases() const {
  if (FcbSelectAllDatabases->isChecked())
    return FHostDatabases;
  QStringList names;
  FdlDatabases->FillRightList(names);
  return names;
}

// Lists the tables or the views of one database. The result is empty when there is no active host
// or the query fails, so callers cannot tell a failure from an empty database.
QStringList TfmDumpDatabaseWizard::ObjectsOf(const QString &database, bool views) {
  QStringList names;
  if (!Host() || !Host()->Active())
    return names;
  try {
    // The second column holds the type. Only "VIEW" counts as a view; with views false a "BASE
    // TABLE" row gives false == false and is kept, and so is any other type, such as a sequence.
    for (const QStringList &row :
         Host()
             ->ReadRows(
                 QStringLiteral("SHOW FULL TABLES FROM %1").arg(QuoteMySqlIdentifier(database)))
             .Rows)
      if (row.size() > 1 &&
          (row.at(1).compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0) == views)
        names << row.at(0);
  } catch (const Exception &) {
    // A database the account cannot read offers nothing.
  }
  return names;
}

// Runs a query for pairs of schema and table name, limited to the given databases. The filter is
// appended as " AND ...", so the query must already end in a WHERE condition, and an OR in it
// needs parentheses. An empty list adds no filter and therefore reads every database.
QList<QPair<QString, QString>>
TfmDumpDatabaseWizard::SchemaTableRows(QString sql, const QStringList &databases) {
  QList<QPair<QString, QString>> tables;
  if (!Host() || !Host()->Active())
    return tables;
  if (!databases.isEmpty()) {
    QStringList names;
    for (const QString &database : databases)
      names << EscapeMySqlString(database, true);
    sql += QStringLiteral(" AND TABLE_SCHEMA IN (%1)").arg(names.join(QLatin1Char(',')));
  }
  try {
    for (const QStringList &row : Host()->ReadRows(sql).Rows)
      if (row.size() > 1)
        tables.append({row.at(0), row.at(1)});
  } catch (const Exception &) {
    // A server without sequences (or without information_schema) has none.
  }
  return tables;
}

// The last condition drops defaults that begin with a quote, so a text default that merely
// contains "nextval(" is not taken for a sequence. DISTINCT keeps a table with several such
// columns from appearing more than once.
QList<QPair<QString, QString>>
TfmDumpDatabaseWizard::SequenceDefaultTables(const QStringList &databases) {
  // A default is shown as its expression (nextval(`db`.`seq`), lastval for
  // PREVIOUS VALUE FOR) and a text default in quotes.
  return SchemaTableRows(
      QStringLiteral(
          "SELECT DISTINCT TABLE_SCHEMA, TABLE_NAME FROM information_schema.COLUMNS WHERE "
          "(COLUMN_DEFAULT LIKE '%nextval(%' OR COLUMN_DEFAULT LIKE '%lastval(%') AND "
          "COLUMN_DEFAULT NOT LIKE '''%'"),
      databases);
}

QList<QPair<QString, QString>> TfmDumpDatabaseWizard::Sequences(const QStringList &databases) {
  return SchemaTableRows(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM "
                                        "information_schema.TABLES WHERE TABLE_TYPE = 'SEQUENCE'"),
                         databases);
}

// The default paths contain the host's name and PageChanged fills only empty ones, so they are
// cleared here to be built anew for the new host.
void TfmDumpDatabaseWizard::HostChanged() {
  FDatabasesFilled = false;
  FedFilePath->clear();
  FedFolderPath->clear();
}

void TfmDumpDatabaseWizard::PageChanged() {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsDatabases && !FDatabasesFilled) {
    // Set before the host is asked, so a failure is reported once and not at each return to the
    // page. HostChanged resets it.
    FDatabasesFilled = true;
    FdlDatabases->BeginUpdate();
    FdlDatabases->Clear();
    try {
      const QStringList names = HostDatabases();
      FHostDatabases = names;
      for (int i = 0; i < names.size(); ++i)
        FdlDatabases->AddItemToLeft(names[i], 0, i);
    } catch (const Exception &e) {
      ShowErrorMessage(e.Message());
    }
    // Reached after a failure too, since the exception is caught above; the list's updates are
    // always released again.
    FdlDatabases->EndUpdate();
    const QString folder =
        DefaultBackupFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                            QStringLiteral("Tessaly"), cbHost()->currentText());
    const QString stamp = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Only an empty path gets a default, so one typed by the user or loaded from a template stays.
    // The name is "Dump" with the day appended, in a folder made for the host, with the extension
    // of the chosen format.
    if (FedFilePath->text().isEmpty())
      FedFilePath->setText(FreeFileName(
          folder + QStringLiteral("/Dump") + stamp +
          (FcbXMLFormat->isChecked() ? QStringLiteral(".xml") : QStringLiteral(".sql"))));
    if (FedFolderPath->text().isEmpty())
      FedFolderPath->setText(FreeFolderName(folder + QStringLiteral("/Dump") + stamp) +
                             QLatin1Char('/'));
  }
  // This has to come after the filling above, which clears the list and offers the host's
  // databases on the left, from where the template's names are moved.
  if (page == FtsDatabases && FUpdateSelectedDatabases) {
    // A loaded template's databases, in its order, in place of the choice.
    FUpdateSelectedDatabases = false;
    FdlDatabases->RemoveSelected(true);
    for (const QString &name : std::as_const(FTemplateDatabases))
      FdlDatabases->MoveToRight(name);
  } else if (page == FtsTables) {
    // The choosers are given the databases on each visit, as the choice on the earlier page may
    // have changed. This must precede SetChosen, which works per database.
    const QStringList chosen = SelectedDatabases();
    FTables->SetDatabases(chosen);
    FViews->SetDatabases(chosen);
    // The flag makes the template's objects apply once; later visits keep what the user changed. A
    // database that the template does not mention gets an empty list from value() and so starts
    // with nothing chosen.
    if (FUpdateSelectedObjects) {
      FUpdateSelectedObjects = false;
      for (const QString &db : chosen) {
        FTables->SetChosen(db, FTemplateTables.value(db));
        FViews->SetChosen(db, FTemplateViews.value(db));
      }
    }
  }
  UpdateButtons();
}

namespace {

// The keys of the option boxes in the templates, in their order there.
const char *const kTemplateOptions[] = {
    "DumpEvents",     "DumpStoredRoutines", "DumpTriggers", "AddDropDatabase",
    "AddCreateTable", "AddDropTable",       "CreateOptions", "AddLocks",
    "DisableKeys",    "HexBlob",            "InsertIgnore", "ExtendedInsert"};

} // namespace

void TfmDumpDatabaseWizard::SaveTemplate(const QString &fileName) {
  // The base class writes its part to the file first; the ini object then opens the same file and
  // adds the sections of this wizard.
  TfmMyHostServiceWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString options = QStringLiteral("Options");
  ini.WriteBool(options, QStringLiteral("SelectAllDatabases"), FcbSelectAllDatabases->isChecked());
  ini.WriteBool(options, QStringLiteral("SelectAllTablesViews"),
                FcbSelectAllTablesViews->isChecked());
  ini.WriteBool(options, QStringLiteral("DumpToFile"), FrbDumpToFile->isChecked());
  ini.WriteString(options, QStringLiteral("FilePath"), IniQuote(FedFilePath->text()));
  ini.WriteString(options, QStringLiteral("FolderPath"), IniQuote(FedFolderPath->text()));
  ini.WriteString(options, QStringLiteral("Charset"), FcbCharset->currentText());
  ini.WriteBool(options, QStringLiteral("XMLFormat"), FcbXMLFormat->isChecked());
  ini.WriteInteger(options, QStringLiteral("Components"), FrgComponents->currentIndex());
  // Each key in kTemplateOptions must name an existing box, because the result of Option() is used
  // unchecked.
  for (const char *key : kTemplateOptions)
    ini.WriteBool(options, QLatin1String(key), Option(QLatin1String(key))->isChecked());
  // Names are stored only as far as they carry a choice: no databases when all are taken, and no
  // tables or views when all of those are taken.
  if (!FcbSelectAllDatabases->isChecked()) {
    const QStringList databases = SelectedDatabases();
    WriteNumberedNames(ini, QStringLiteral("Databases"), QStringLiteral("Count"),
                  QStringLiteral("Item%1"), databases);
    if (!FcbSelectAllTablesViews->isChecked()) {
      // The sections run parallel to the databases: sections.at(i) holds the objects of
      // databases.at(i). LoadTemplate derives them from the stored names with the same function,
      // so both sides agree.
      const QStringList sections = TemplateDatabaseSections(databases);
      for (int i = 0; i < databases.size(); ++i) {
        WriteNumberedNames(ini, sections.at(i), QStringLiteral("TablesCount"),
                           QStringLiteral("Table%1"), FTables->Chosen(databases.at(i)));
        WriteNumberedNames(ini, sections.at(i), QStringLiteral("ViewsCount"),
                           QStringLiteral("View%1"), FViews->Chosen(databases.at(i)));
      }
    }
  }
  ini.UpdateFile();
}

void TfmDumpDatabaseWizard::LoadTemplate(const QString &fileName) {
  TfmMyHostServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString options = QStringLiteral("Options");
  FcbSelectAllDatabases->setChecked(
      ini.ReadBool(options, QStringLiteral("SelectAllDatabases"), false));
  FcbSelectAllTablesViews->setChecked(
      ini.ReadBool(options, QStringLiteral("SelectAllTablesViews"), false));
  (ini.ReadBool(options, QStringLiteral("DumpToFile"), true) ? FrbDumpToFile : FrbDumpToFolder)
      ->setChecked(true);
  // The format goes before the path. Toggling this box rewrites the extension of the current path,
  // which the template's own path then replaces; the other way round, the loaded path would be
  // altered.
  FcbXMLFormat->setChecked(ini.ReadBool(options, QStringLiteral("XMLFormat"), false));
  FedFilePath->setText(ini.ReadString(options, QStringLiteral("FilePath"), FedFilePath->text()));
  FedFolderPath->setText(
      ini.ReadString(options, QStringLiteral("FolderPath"), FedFolderPath->text()));
  const int charset = FcbCharset->findText(
      ini.ReadString(options, QStringLiteral("Charset"), QStringLiteral("utf8")),
      Qt::MatchFixedString);
  // A charset that the list does not offer leaves the current choice as it is. The search ignores
  // case.
  if (charset >= 0)
    FcbCharset->setCurrentIndex(charset);
  // A number outside the list, such as 7 or -1, falls back to 0, structure and data.
  const int components = ini.ReadInteger(options, QStringLiteral("Components"), 0);
  FrgComponents->setCurrentIndex(components >= 0 && components < FrgComponents->count() ? components
                                                                                       : 0);
  // Goes through kOptions rather than the key list used for saving, because the default for a
  // missing key is found here.
  for (const TOptionBox &o : kOptions) {
    const QString key = QLatin1String(o.Name).mid(2);
    Option(key)->setChecked(ini.ReadBool(options, key, o.Default));
  }
  // The template's choices replace the current ones when their pages are shown.
  QStringList damaged;
  // Damaged lists do not stop the loading. Their sections are gathered and shown in one message at
  // the end, after whatever could be read has been taken over.
  const TCountedValues databases = ReadNumberedNames(ini, QStringLiteral("Databases"),
                                                     QStringLiteral("Count"), QStringLiteral("Item%1"));
  if (databases.Damaged)
    damaged << QStringLiteral("Databases");
  FTemplateDatabases = databases.Values;
  FTemplateTables.clear();
  FTemplateViews.clear();
  const QStringList sections = TemplateDatabaseSections(FTemplateDatabases);
  for (int i = 0; i < FTemplateDatabases.size(); ++i) {
    const QString &db = FTemplateDatabases.at(i), &section = sections.at(i);
    const TCountedValues tables =
        ReadNumberedNames(ini, section, QStringLiteral("TablesCount"), QStringLiteral("Table%1"));
    const TCountedValues views =
        ReadNumberedNames(ini, section, QStringLiteral("ViewsCount"), QStringLiteral("View%1"));
    // Tables and views share a section, so it is noted once even when both lists are damaged.
    if ((tables.Damaged || views.Damaged) && !damaged.contains(section))
      damaged << section;
    FTemplateTables[db] = tables.Values;
    FTemplateViews[db] = views.Values;
  }
  // Dropping the databases from the choosers removes the objects chosen so far, so they do not mix
  // with those of the template.
  FTables->SetDatabases({});
  FViews->SetDatabases({});
  // From here PageChanged does the rest: the first flag is used up on the databases page, the
  // second on the objects page.
  FUpdateSelectedDatabases = true;
  FUpdateSelectedObjects = true;
  UpdateButtons();
  ShowDamagedTemplate(fileName, damaged);
}

// Hides the objects page when all databases are dumped, as there is nothing left to choose. The
// callbacks can run while the pages are still being built, hence the check; once FtsTables exists,
// the check box on the earlier page does too.
void TfmDumpDatabaseWizard::UpdateButtons() {
  if (FtsTables)
    FtsTables->SetTabVisible(!FcbSelectAllDatabases->isChecked());
  TfmMyHostServiceWizard::UpdateButtons();
}

// The conditions of the base class come first. On the objects page one chosen table or view in any
// database is enough, and on the file page only the path of the selected target counts. Pages not
// named here add no condition.
bool TfmDumpDatabaseWizard::CanGoNext() const {
  if (!TfmMyHostServiceWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsDatabases)
    return FcbSelectAllDatabases->isChecked() || !FdlDatabases->RightText().isEmpty();
  if (page == FtsTables)
    return FcbSelectAllTablesViews->isChecked() || FTables->AnyChosen() || FViews->AnyChosen();
  if (page == FtsFile)
    return FrbDumpToFile->isChecked() ? !FedFilePath->text().trimmed().isEmpty()
                                      : !FedFolderPath->text().trimmed().isEmpty();
  return true;
}

// Translates the controls into the service's settings and then into lists of names. The order
// matters: the flags set first decide which queries run and which names are added further down.
void TfmDumpDatabaseWizard::FillService(TMyDumpDatabaseService &s) {
  s.SetClientPath(ClientPath());
  s.SetConnect(GetHostConnectionInfo());
  if (Host() && Host()->SupportedFeatures()) {
    s.SetServerType(Host()->SupportedFeatures()->ServerType());
    s.SetServerVerAsInt(Host()->SupportedFeatures()->ServerVersion());
  }
  s.FDumpSchema = FrgComponents->currentIndex() != 2;
  s.FDumpData = FrgComponents->currentIndex() != 1;
  // Only a single file can take all databases in one go. With a folder as the target this stays
  // false, and the databases are added one by one below.
  s.FDumpAllDatabases = FcbSelectAllDatabases->isChecked() && FrbDumpToFile->isChecked();
  s.FDumpAllTablesViews =
      FcbSelectAllTablesViews->isChecked() || FcbSelectAllDatabases->isChecked();
  s.FSingleFile = FrbDumpToFile->isChecked();
  s.FFilePath = FedFilePath->text().trimmed();
  s.FFolderPath = FedFolderPath->text().trimmed();
  s.FXmlFormat = FcbXMLFormat->isChecked();
  s.FCharset = ClientCharsetArgument(FcbCharset->currentText(),
                                     Host() ? Host()->SupportedFeatures().get() : nullptr);
  // An option counts only while its box is enabled. With "Dump data only" the structure group is
  // greyed, so a ticked "DumpTriggers" still gives false.
  auto on = [this](const char *name) {
    QCheckBox *box = Option(QLatin1String(name));
    return box && box->isChecked() && box->isEnabled();
  };
  s.FDumpEvents = on("DumpEvents");
  s.FDumpTriggers = on("DumpTriggers");
  s.FDumpStored = on("DumpStoredRoutines");
  s.FAddDropDB = on("AddDropDatabase");
  // Read without regard to greying, unlike its neighbours: with "Dump data only" a ticked box
  // still gives true here, while FDumpSchema is false.
  s.FAddCreateTable = Option(QStringLiteral("AddCreateTable"))->isChecked();
  s.FAddDropTable = on("AddDropTable");
  s.FCreateOptions = on("CreateOptions");
  s.FAddLocks = on("AddLocks");
  s.FDisableKeys = on("DisableKeys");
  s.FHexBlob = on("HexBlob");
  s.FInsertIgnore = on("InsertIgnore");
  s.FExtendedInsert = on("ExtendedInsert");
  // The names are added one at a time below, so the service has to start without any.
  s.ClearObjectNames();
  QStringList databases = SelectedDatabases();
  if (FcbSelectAllDatabases->isChecked())
    // All databases to a folder are those the client takes for all
    // databases into one file: not the server's view of its own state
    // (performance_schema) nor the sys schema built on it, whose tables no
    // restore makes again.
    databases.removeIf([](const QString &db) {
      return db.compare(QLatin1String("performance_schema"), Qt::CaseInsensitive) == 0 ||
             db.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0;
    });
  // These tables matter only where INSERT statements are wrapped in locks, so the query is skipped
  // without data or without locks. The empty list stands for all databases, as SchemaTableRows
  // then sets no filter.
  if (s.FDumpData && s.FAddLocks)
    for (const auto &[database, table] :
         SequenceDefaultTables(s.FDumpAllDatabases ? QStringList() : databases))
      s.AddSequenceDefaultTable(database, table);
  // Sequences are passed on whatever the components are, as ObjectsOf counts them among the tables
  // and the service needs to tell them apart.
  for (const auto &[database, sequence] :
       Sequences(s.FDumpAllDatabases ? QStringList() : databases))
    s.AddSequence(database, sequence);
  if (s.FDumpData)
    for (const auto &[database, table] : SchemaTableRows(
             QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE "
                            "TABLE_TYPE = 'SYSTEM VERSIONED'"),
             s.FDumpAllDatabases ? QStringList() : databases))
      s.AddVersionedTable(database, table);
  // The dump of all databases into one file needs no names of databases or objects; the special
  // tables above were still worth collecting.
  if (s.FDumpAllDatabases)
    return;
  for (const QString &db : std::as_const(databases)) {
    QString ddl;
    // The statement that creates the database is fetched for a folder, or for a single file with
    // chosen objects. A single file with all tables and views goes without it, and ddl stays
    // empty.
    const bool needsDDL = !s.FSingleFile || !s.FDumpAllTablesViews;
    if (needsDDL && Host()) {
      try {
        const TMyRows rows = Host()->ReadRows(
            QStringLiteral("SHOW CREATE DATABASE IF NOT EXISTS %1;").arg(QuoteMySqlIdentifier(db)));
        // The statement is in the second column and comes without a semicolon. If the query fails
        // or returns nothing, the database is still added, with an empty ddl.
        if (rows.Count() > 0 && rows.Rows.at(0).size() > 1)
          ddl = rows.Rows.at(0).at(1).trimmed() + QLatin1Char(';');
      } catch (const Exception &) {
      }
    }
    QStringList tables, views;
    // With all objects in a single file both lists stay empty and the database name alone is
    // passed on. A folder gets one file per table, so the names have to be read from the host.
    if (s.FDumpAllTablesViews) {
      if (!s.FSingleFile) {
        tables = ObjectsOf(db, false);
        views = ObjectsOf(db, true);
      }
    } else {
      tables = FTables->Chosen(db);
      views = FViews->Chosen(db);
      // A selected database in which nothing was chosen is left out altogether. This holds only
      // for chosen objects; when all are taken, an empty database is still added.
      if (tables.isEmpty() && views.isEmpty())
        continue;
    }
    s.AddDatabaseName(db, ddl);
    for (const QString &t : tables)
      s.AddTableName(db, t);
    for (const QString &v : views)
      s.AddViewName(db, v);
  }
}

TServiceThread *TfmDumpDatabaseWizard::CreateServiceThread() {
  return new TDumpDatabaseThread(this);
}

void TDumpDatabaseThread::FillOptions() {
  TMyHostServiceThread::FillOptions();
  // The general options of the base class are set first. A service of another type gives null in
  // the cast and is left with those.
  if (auto *service = dynamic_cast<TMyDumpDatabaseService *>(Service()))
    FDumpWizard->FillService(*service);
}

// Opens the wizard without waiting for it: show() returns at once, so the wizard outlives this
// call and the caller gets a pointer to a window still in use. The database is set before the
// window appears.
TfmDumpDatabaseWizard *ShowDumpDatabaseWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmDumpDatabaseWizard>(nullptr);
  wizard->SetExploreDB(database);
  wizard->show();
  wizard->raise();
  return wizard;
}

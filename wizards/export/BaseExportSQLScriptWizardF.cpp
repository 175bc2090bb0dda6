/*
 * Runs a wizard that exports the rows of a table or query as an SQL script, optionally headed by a
 * CREATE TABLE statement. PrepareWizard opens the source structure and fills the pages;
 * aNextExecute then does the work due on leaving a page before it moves on. The controls hold most
 * of the choices, while FScriptFileName, kept current by DestinationChanged, holds the file the
 * run writes. At the start, Job copies all this into a plain record for the worker thread, which
 * passes it to RunSQLScriptExport. ProcessFinished opens the script in the editor when that was
 * asked for and the run ended without errors.
 */
#include "wizards/export/BaseExportSQLScriptWizardF.h"

#include "wizards/compare/CompareWizardPages.h"

#include "appcore/BaseServer.h"
#include "dataview/BlobFileFm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/ScriptDestinationFm.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "sqllang/ExtractMetaData.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/ProgressFm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

} // namespace

// --- TfmBaseExportSQLScriptWizard ------------------------------------------------

TfmBaseExportSQLScriptWizard::TfmBaseExportSQLScriptWizard(QWidget *owner)
    : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmExportSQLScriptWizard"));
  BuildPages();
  pcWizard()->SetActivePage(tsBegin());
  // Next checks the page it leaves before the framework moves on.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  // The handler calls GoNext itself, which is why the former connection had to go first. Leaving a
  // page can throw, for example while the table definition is built, and an exception must not
  // escape from a slot into Qt's event loop, so it ends here as a message and the page stays.
  connect(aNext(), &QAction::triggered, this, [this] {
    try {
      aNextExecute();
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
    }
  });
  const QString filter = QStringLiteral("Export SQL Script Templates (*.smt);;All Files (*)");
  dlgLoadTemplate()->setNameFilter(filter);
  dlgSaveTemplate()->setNameFilter(filter);
  dlgSaveTemplate()->setDefaultSuffix(QStringLiteral("smt"));
  FormatCaption();
}

TfmBaseExportSQLScriptWizard::~TfmBaseExportSQLScriptWizard() = default;

// Creates the pages in the order in which they are shown. Handlers connected here can fire while
// later pages do not exist yet, so the first calls that change the destination or the BLOB choice
// stand at the end, after the last control is made.
void TfmBaseExportSQLScriptWizard::BuildPages() {
  AssignHelpContext(8300);
  wipWizard()->SetCaption(Msg("sExportAsSqlCaption", "Export as SQL Script Wizard"));
  laWelcome()->setText(QStringLiteral("Welcome to the Export as SQL Script Wizard!\nThis wizard "
                                      "writes the data of a table or query as a script of INSERT "
                                      "statements."));
  laWill()->hide();

  // the first page: the dialect and the CREATE TABLE choice
  tsBegin()->SetHelpContext(8310);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  FgbDestination = new QGroupBox(QStringLiteral(" Destination server "), tsBegin());
  FgbDestination->setObjectName(QStringLiteral("rgDestination"));
  FrgDestination = new QButtonGroup(this);
  auto *grid = new QGridLayout(FgbDestination);
  const QStringList captions = ScriptDestinationCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    auto *item = new QRadioButton(captions[i], FgbDestination);
    item->setObjectName(QStringLiteral("rgDestination_%1").arg(i));
    FrgDestination->addButton(item, i);
    // Fills the grid column by column with three rows: button 4 lands in row 1, column 1. The
    // button id is the caption's index, and that number is what Destination() returns and the
    // templates store.
    grid->addWidget(item, i % 3, i / 3);
  }
  // Switching from one button to another emits this signal twice, once for the button going off
  // and once for the one going on; only the second may trigger the new suggestion.
  connect(FrgDestination, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on)
      rgDestinationPropertiesChange();
  });
  FchCreateTable = new QCheckBox(QStringLiteral("Add CREATE &TABLE statement"), tsBegin());
  FchCreateTable->setObjectName(QStringLiteral("chCreateTable"));
  connect(FchCreateTable, &QCheckBox::toggled, this, [this] { UpdateTableDefPage(); });
  // Inserting at count() - 1 puts both widgets ahead of the layout's last item and keeps their
  // order, since the count has grown by one before the second call.
  if (begin) {
    begin->insertWidget(begin->count() - 1, FgbDestination);
    begin->insertWidget(begin->count() - 1, FchCreateTable);
  }

  // the destination: file or script editor, character set, table and schema
  FtsDestination = AddPage(QStringLiteral("Destination"), QStringLiteral("tsDestination"));
  FtsDestination->SetHelpContext(8320);
  auto *dest = new QVBoxLayout(FtsDestination);
  FfrmDestination = new TScriptDestinationFrame(FtsDestination);
  FfrmDestination->setObjectName(QStringLiteral("frmDestination"));
  FfrmDestination->OnChangeDestination = [this](QObject *) { DestinationChanged(); };
  dest->addWidget(FfrmDestination);
  auto *names = new QFormLayout;
  FedTableName = new QLineEdit(FtsDestination);
  FedTableName->setObjectName(QStringLiteral("edTableName"));
  names->addRow(QStringLiteral("&Table name in script"), FedTableName);
  FlaSchemaName = new QLabel(QStringLiteral("&Schema name in script"), FtsDestination);
  FedSchemaName = new QLineEdit(FtsDestination);
  FedSchemaName->setObjectName(QStringLiteral("edSchemaName"));
  FlaSchemaName->setBuddy(FedSchemaName);
  names->addRow(FlaSchemaName, FedSchemaName);
  dest->addLayout(names);
  dest->addStretch(1);

  // BLOB fields: the shared option frame
  FtsBlob = AddPage(QStringLiteral("BLOB Fields"), QStringLiteral("tsBlob"));
  FtsBlob->SetHelpContext(8330);
  auto *blob = new QVBoxLayout(FtsBlob);
  FfrmBlob = new TBlobFileWithArrayFrame(FtsBlob);
  FfrmBlob->setObjectName(QStringLiteral("frmBlob"));
  blob->addWidget(FfrmBlob);
  blob->addStretch(1);

  // fields
  FtsFields = AddPage(QStringLiteral("Fields"), QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(8340);
  auto *fields = new QVBoxLayout(FtsFields);
  FdlFields = new TExtraDualList(FtsFields);
  FdlFields->setObjectName(QStringLiteral("dlFields"));
  FdlFields->SetLeftCaption(QStringLiteral("Available fields"));
  FdlFields->SetRightCaption(QStringLiteral("Selected fields"));
  FdlFields->OnItemAdded = [this](QObject *) { UpdateButtons(); };
  FdlFields->OnItemRemoved = FdlFields->OnItemAdded;
  fields->addWidget(FdlFields, 1);

  // options
  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(8360);
  auto *options = new QVBoxLayout(FtsOptions);
  FOptionsLayout = options;
  // The lambda holds the local layout pointer by reference, so it can be used only inside
  // BuildPages. The object names it sets are plain ASCII, as QLatin1String requires, while
  // captions are read as UTF-8.
  auto box = [&](const char *name, const char *caption, bool checked) {
    auto *b = new QCheckBox(QString::fromUtf8(caption), FtsOptions);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    options->addWidget(b);
    return b;
  };
  FchMultiInsert = box("chMultiInsert", "Use &multi insert statements", false);
  FchReplaceNonPrint = box("chReplaceNonPrint", "&Replace non-printing characters with blanks", false);
  FchQuoteIdentifiers = box("chQuoteIdentifiers", "&Quote identifiers", true);
  FchCommitAfterBlock = box("chCommitAfterBlock", "Insert \"&COMMIT\" statement after each block", false);
  auto *blockRow = new QFormLayout;
  FseBlock = new QSpinBox(FtsOptions);
  FseBlock->setObjectName(QStringLiteral("seBlock"));
  // The lower bound of 1 means the run never gets a block size of zero from this box; setValue in
  // ApplyTemplate is clamped to the same range.
  FseBlock->setRange(1, 1000000);
  FseBlock->setValue(500);
  blockRow->addRow(QStringLiteral("Records in a &block"), FseBlock);
  options->addLayout(blockRow);

  // the table definition
  FtsTableDef = AddPage(QStringLiteral("Table Definition"), QStringLiteral("tsTableDef"));
  FtsTableDef->SetHelpContext(8350);
  auto *def = new QVBoxLayout(FtsTableDef);
  FsmmTableDef = new TSQLUniMemo(FtsTableDef);
  FsmmTableDef->setObjectName(QStringLiteral("smmTableDef"));
  def->addWidget(FsmmTableDef, 1);
  // Hidden to match the unchecked CREATE TABLE box; UpdateTableDefPage shows the tab once the box
  // is checked.
  FtsTableDef->SetTabVisible(false);

  // the finish page
  tsFinish()->SetHelpContext(8370);
  FchLoadScript = new QCheckBox(QStringLiteral("&Load script to Script Editor"), tsFinish());
  FchLoadScript->setObjectName(QStringLiteral("chLoadScript"));
  FchLoadScript->setChecked(true);
  FProgressFrame = new TProgressFrame(tsFinish());
  FProgressFrame->SetStatus(QStringLiteral("Click \"Run\" to export the data."));
  PlaceFinishPage(this, FProgressFrame, {FchLoadScript});

  // The position in this list is the page index given to SetPageInfoItem, so a page added or moved
  // above needs its text at the same position here.
  const QStringList comments = {"Select the destination server",
                                "Select the destination of the script",
                                "Select how BLOB fields are extracted",
                                "Select the fields to export",
                                "Select the options of the script",
                                "Check the definition of the table",
                                "Click the 'Run' button to start the export"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);

  // the state after creation: a file, the default destination applied
  FSavedBlobAsStringsStr = FfrmBlob->StringsCaption();
  FfrmDestination->SetInitialDir(QDir::currentPath());
  FfrmDestination->SetLoadToScript(false);
  rbBlobStrings()->setChecked(true);
}

QWidget *TfmBaseExportSQLScriptWizard::OptionsPage() const {
  return FtsOptions;
}

QLayout *TfmBaseExportSQLScriptWizard::OptionsLayout() const {
  return FOptionsLayout;
}

int TfmBaseExportSQLScriptWizard::Destination() const {
  const int id = FrgDestination->checkedId();
  // checkedId() is -1 while no button is checked; callers then get 3, so they never have to deal
  // with a negative dialect number.
  return id < 0 ? 3 : id;
}

void TfmBaseExportSQLScriptWizard::SetDestination(int value) {
  // A number without a button, as a template might hold, leaves the present choice alone.
  if (QAbstractButton *b = FrgDestination->button(value))
    b->setChecked(true);
}

QRadioButton *TfmBaseExportSQLScriptWizard::rbBlobNone() const {
  return FfrmBlob->rbBlobNone();
}

QRadioButton *TfmBaseExportSQLScriptWizard::rbBlobStrings() const {
  return FfrmBlob->rbBlobStrings();
}

QRadioButton *TfmBaseExportSQLScriptWizard::rbBlobFile() const {
  return FfrmBlob->rbBlobFile();
}

TcxFilenameEdit *TfmBaseExportSQLScriptWizard::edBlobFile() const {
  return FfrmBlob->edBlobFileName();
}

QCheckBox *TfmBaseExportSQLScriptWizard::chCompress() const {
  return FfrmBlob->chCompressBlob();
}

QComboBox *TfmBaseExportSQLScriptWizard::cbCompressLevel() const {
  return FfrmBlob->cbCompression();
}

TBlobChoice TfmBaseExportSQLScriptWizard::BlobChoice() const {
  // The file case is asked first, so bcStrings means that BLOBs are extracted but not into a file.
  if (FfrmBlob->BlobIntoFile())
    return bcFile;
  return FfrmBlob->ExtractBlob() ? bcStrings : bcNone;
}

void TfmBaseExportSQLScriptWizard::SetBlobChoice(TBlobChoice value) {
  (value == bcFile ? rbBlobFile() : value == bcStrings ? rbBlobStrings() : rbBlobNone())
      ->setChecked(true);
}

// Hiding the tab is what takes the definition out of the user's way; the memo's text stays, and
// Job ignores it while the box is unchecked.
void TfmBaseExportSQLScriptWizard::UpdateTableDefPage() {
  FtsTableDef->SetTabVisible(FchCreateTable->isChecked());
  UpdateButtons();
}

QStringList TfmBaseExportSQLScriptWizard::SelectedFields() const {
  QStringList list;
  FdlFields->FillRightList(list);
  return list;
}

void TfmBaseExportSQLScriptWizard::rgDestinationPropertiesChange() {
  // The dialect suggests a BLOB choice only until the first click on Next, where aNextExecute
  // clears the flag. After that, a user who returns to the first page and picks another dialect
  // keeps the BLOB choice already made.
  if (FOnlyStep1BeenViewed)
    SetBlobChoice(SuggestedBlobChoice(Destination(), BlobChoice()));
}

void TfmBaseExportSQLScriptWizard::DestinationChanged() {
  // a script for the editor goes to a private temporary file
  if (FfrmDestination->LoadToScript()) {
    // A temporary name already in use is kept, so repeated change events do not produce a new file
    // name each time. Coming back from a file destination finds FScriptIsTemporary false and makes
    // a fresh name, so the user's own file is not taken for the temporary one.
    if (!FScriptIsTemporary || FScriptFileName.isEmpty()) {
      FScriptFileName = GetTempFileNameExt(QStringLiteral("export"), QStringLiteral(".sql"));
      FScriptIsTemporary = true;
    }
  } else {
    FScriptFileName = FfrmDestination->FileName();
    FScriptIsTemporary = false;
  }
  // With the editor as destination the script is opened in any case, so the box has nothing to
  // decide. Job and ProcessFinished read the file name set above, not the frame.
  FchLoadScript->setEnabled(!FfrmDestination->LoadToScript());
}

// Splits at the last dot, as GetScriptSchemaName does, so the two results fit together:
// "sales.public.orders" gives the table "orders" and the schema "sales.public". For a dialect
// without schema names the full name stays whole here and the schema is empty.
QString TfmBaseExportSQLScriptWizard::GetScriptTableName(const QString &fullName) const {
  if (!SchemaNameUsed(Destination()))
    return fullName;
  const qsizetype dot = fullName.lastIndexOf(u'.');
  return dot < 0 ? fullName : fullName.mid(dot + 1);
}

QString TfmBaseExportSQLScriptWizard::GetScriptSchemaName(const QString &fullName) const {
  if (!SchemaNameUsed(Destination()))
    return QString();
  const qsizetype dot = fullName.lastIndexOf(u'.');
  return dot < 0 ? QString() : fullName.left(dot);
}

// Takes ownership of rows that have been fetched already. With such rows OpenSourceStructure runs
// no query, and their count becomes the record count of the job. A null pointer switches back to
// the query but leaves the last count as it was.
void TfmBaseExportSQLScriptWizard::SetPreparedRows(std::unique_ptr<TDataSet> rows) {
  FDataset = std::move(rows);
  FRowsPrepared = FDataset != nullptr;
  if (FRowsPrepared)
    FRecordCount = FDataset->RecordCount();
}

// Opens a data set whose fields describe the source; the field list and the table definition are
// both built from it. Throws when there is no database, no connection or no form of the query that
// opens, which ends PrepareWizard before it touches the field list.
void TfmBaseExportSQLScriptWizard::OpenSourceStructure() {
  if (FRowsPrepared)
    return;
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    throw Exception(Msg("sDatabaseNotSpecified", "Database to extract is not specified"));
  if (!db->Active() && !db->Connect())
    throw Exception(GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                        QStringLiteral("Cannot connect to the database %s."),
                                        {db->Alias()}));
  const QString structure = GetDataSQL(true);
  try {
    FDataset.reset(CreateSourceDataSet(structure));
    FDataset->Open();
  } catch (...) {
    // the server refused the structure-only form: once more in full
    const QString data = GetDataSQL(false);
    // When both forms are the same text, a second try would only repeat the failure, so the first
    // exception goes on to the caller. If the full query fails as well, its own exception is the
    // one reported.
    if (data == structure)
      throw;
    FDataset.reset(CreateSourceDataSet(data));
    FDataset->Open();
  }
}

// The steps depend on each other: the proposed file name is made from the two name boxes, so these
// are filled first, and the field list needs the data set that OpenSourceStructure opens. The
// folder last exported to comes before the database's ExportDir, and the current directory serves
// when both are empty.
void TfmBaseExportSQLScriptWizard::PrepareWizard() {
  TManagerDatabase *db = ManagerDatabase();
  // 1. the folder of the proposals
  QString folder = db ? db->property("ExportLastDir").toString() : QString();
  if (folder.isEmpty() && db)
    folder = db->property("ExportDir").toString();
  if (folder.isEmpty())
    folder = QDir::currentPath();
  FfrmDestination->SetInitialDir(folder);
  // 2. the names in the script
  if (!FFullTableName.isEmpty()) {
    FedTableName->setText(GetScriptTableName(FFullTableName));
    FedSchemaName->setText(GetScriptSchemaName(FFullTableName));
  } else {
    FedTableName->setText(Msg("sQueryResult", "Query_Result"));
    FedSchemaName->clear();
  }
  // 3. the file
  FfrmDestination->SetFileName(
      ProposedScriptFileName(folder, FedSchemaName->text(), FedTableName->text()));
  // 4., 5. the structure of the source
  OpenSourceStructure();
  // 6. its fields
  FdlFields->BeginUpdate();
  FdlFields->Clear();
  for (int i = 0; i < FDataset->FieldCount(); ++i) {
    TField *f = FDataset->Fields()->Fields(i);
    // Only visible fields are offered, and they start on the selected side. The index i is the
    // position in the data set, so it can have gaps: with field 1 hidden, the entries carry 0 and
    // 2.
    if (f->Visible())
      FdlFields->AddItemToRight(f->FieldName(), 4, i);
  }
  FdlFields->EndUpdate();
  // Called outright so that FScriptFileName agrees with the file name just proposed.
  DestinationChanged();
  UpdateButtons();
}

// Returns the number of the chosen button, which LeaveDestinationPage reads as 101 for overwrite
// and 102 for a unique name; other values keep the page open. OnAskOverwrite, when set, replaces
// the dialog and has to answer with the same numbers. timestamp goes in as the initial state of
// the check box and comes back as the user left it.
int TfmBaseExportSQLScriptWizard::AskOverwrite(const QString &file, bool &timestamp) {
  if (OnAskOverwrite)
    return OnAskOverwrite(file, timestamp);
  const QString text = GetMessageStringFmt(QStringLiteral("sFileExists"),
                                           QStringLiteral("The file '%s' already exists."), {file});
  const QStringList buttons = {Msg("sOverWrite", "Overwrite"), Msg("sMakeUnique", "Make Unique"),
                               Msg("sCancel", "Cancel")};
  return MessageDlgCustomButtonsCheck(text, mtWarning, buttons, timestamp,
                                      Msg("sAddTimeStamp", "Add timestamp to filename"));
}

// Returns false to keep the wizard on the page. The file checks apply only to a file destination;
// the BLOB settings further down are brought in line with the dialect for the editor too.
bool TfmBaseExportSQLScriptWizard::LeaveDestinationPage() {
  if (!FfrmDestination->LoadToScript()) {
    const QString file = FfrmDestination->FileName().trimmed();
    if (file.isEmpty()) {
      FfrmDestination->setFocus();
      ShowErrorMessage(Msg("sFileNameNotSet", "The file name is not set."));
      return false;
    }
    if (QFileInfo::exists(file)) {
      bool timestamp = true;
      const int answer = AskOverwrite(file, timestamp);
      // The new name is put into the box, but the page stays open so that the user sees it. The
      // next click on Next runs the checks again with that name.
      if (answer == 102) {
        FfrmDestination->SetFileName(MakeUniqueFileName(file, timestamp));
        DestinationChanged();
        return false;
      }
      if (answer != 101)
        return false;
    }
    // Kept as a property of the database object, where the next PrepareWizard looks first for its
    // folder.
    if (TManagerDatabase *db = ManagerDatabase())
      db->setProperty("ExportLastDir", QFileInfo(file).absolutePath());
    DestinationChanged();
  }
  const int d = Destination();
  FfrmBlob->SetStringsCaption(
      BlobAsStringsCaption(d, GetDefaultDestination(), FSavedBlobAsStringsStr));
  const bool fileOffered = BlobFileOffered(d);
  // A file choice made under another dialect is withdrawn before the option is disabled; otherwise
  // BlobIntoFile() could stay true for a dialect that does not offer it.
  if (!fileOffered && FfrmBlob->BlobIntoFile())
    FfrmBlob->SetBlobIntoFile(false);
  FfrmBlob->SetBlobFileSupported(fileOffered);
  // Follows the script's name, so FScriptFileName must be current by now: "orders.sql" gives
  // "orders.sql.blo".
  FfrmBlob->SetBlobFileName(FScriptFileName + QStringLiteral(".blo"));
  return true;
}

void TfmBaseExportSQLScriptWizard::LeaveFieldsPage() {
  // From here on LoadTemplate has to repeat this method, because the options and the definition
  // have been derived from the fields and the dialect.
  FFieldsPageLeft = true;
  const TDataScriptType type = ScriptTypeOfDestination(Destination());
  const bool multi = MultiInsertSupported(type);
  // Unchecking as well as disabling keeps an earlier tick from coming back when a dialect that
  // supports multi inserts is chosen later.
  FchMultiInsert->setEnabled(multi);
  if (!multi)
    FchMultiInsert->setChecked(false);
  if (FchCreateTable->isChecked())
    BuildTableDefinition();
}

// A key for the options that shape the definition: quoting on with a DefinitionVersion() of 0
// gives "1:0". aNextExecute compares it with the key of the last build and builds again only when
// they differ.
QString TfmBaseExportSQLScriptWizard::DefinitionOptions() const {
  return QStringLiteral("%1:%2")
      .arg(int(FchQuoteIdentifiers->isChecked()))
      .arg(DefinitionVersion());
}

// Needs the open FDataset, since the column types come from its fields. The new statement replaces
// the whole text of the memo, whatever it held, which is why leaving the options page calls this
// only after a real change.
void TfmBaseExportSQLScriptWizard::BuildTableDefinition() {
  const TDataScriptType type = ScriptTypeOfDestination(Destination());
  FDefinitionOptions = DefinitionOptions();
  std::unique_ptr<TAbstractMetaData> extractor = CreateExtractor(type);
  extractor->SetQuoteIdentifiers(FchQuoteIdentifiers->isChecked());
  PrepareDefinitionExtractor(extractor.get());
  const QString newName =
      NewScriptTableName(Destination(), FedSchemaName->text(), FedTableName->text());
  QString text;
  extractor->GetCreateStatement(FDataset.get(), SelectedFields(), text, FFullTableName, newName);
  FsmmTableDef->SetText(text);
}

// Does the work due for the page being left, then moves on. GoNext stands last so that a refused
// destination or an exception leaves the wizard where it is.
void TfmBaseExportSQLScriptWizard::aNextExecute() {
  FOnlyStep1BeenViewed = false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin()) {
    // The schema boxes are on the next page, so they are shown or hidden before it appears. Their
    // text is kept while hidden.
    const bool schema = SchemaNameUsed(Destination());
    FlaSchemaName->setVisible(schema);
    FedSchemaName->setVisible(schema);
  } else if (page == FtsDestination) {
    if (!LeaveDestinationPage())
      return;
  } else if (page == FtsFields) {
    LeaveFieldsPage();
  } else if (page == FtsOptions && FchCreateTable->isChecked() &&
             DefinitionOptions() != FDefinitionOptions) {
    // the quoting and the version chosen here shape the definition shown next
    BuildTableDefinition();
  }
  GoNext();
}

bool TfmBaseExportSQLScriptWizard::CanGoNext() const {
  // An export needs at least one field, so Next is blocked while the selected side is empty. The
  // list's add and remove handlers call UpdateButtons for this reason.
  if (pcWizard()->ActivePage() == FtsFields && FdlFields->RightListView()->Count() == 0)
    return false;
  if (pcWizard()->ActivePage() == tsFinish())
    return false;
  return TfmThreadedWizard::CanGoNext();
}

void TfmBaseExportSQLScriptWizard::GetWizardCaption(QString &caption) const {
  TManagerDatabase *db = ManagerDatabase();
  caption = db ? GetMessageStringFmt(QStringLiteral("sExportAsSqlCaptionFmt"),
                                     QStringLiteral("Export as SQL Script Wizard - [%s]"),
                                     {db->Alias()})
               : Msg("sExportAsSqlCaption", "Export as SQL Script Wizard");
}

void TfmBaseExportSQLScriptWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmThreadedWizard::SetManagerDatabaseValue(database);
  FfrmDestination->SetManagerDatabase(database);
  // GetWizardCaption reads the alias from ManagerDatabase(), so the caption is formatted only
  // after the base class has been given the new database.
  FormatCaption();
}

TSQLScriptTemplate TfmBaseExportSQLScriptWizard::TemplateFromControls() const {
  TSQLScriptTemplate t;
  t.Server = Destination();
  t.CreateTable = FchCreateTable->isChecked();
  t.SaveToFile = !FfrmDestination->LoadToScript();
  t.FileName = FfrmDestination->FileName();
  t.Charset = FfrmDestination->cbFileCharset()->currentIndex();
  t.TableName = FedTableName->text();
  t.Schema = FedSchemaName->text();
  t.DontExtractBlob = !FfrmBlob->ExtractBlob();
  t.BlobAsString = rbBlobStrings()->isChecked();
  t.BlobIntoFile = FfrmBlob->BlobIntoFile();
  t.BlobFile = FfrmBlob->BlobFileName();
  t.Compress = FfrmBlob->CompressBlob();
  t.CompressLevel = FfrmBlob->CompressionLevel();
  t.ArrayIntoFile = FfrmBlob->ExtractArrayTypes();
  t.Fields = SelectedFields();
  t.ReplaceNonPrint = FchReplaceNonPrint->isChecked();
  t.QuoteIdentifiers = FchQuoteIdentifiers->isChecked();
  t.Block = FseBlock->value();
  t.CommitAfterBlock = FchCommitAfterBlock->isChecked();
  t.LoadIntoEditor = FchLoadScript->isChecked();
  t.CloseAfterComplete = cbCloseWizard()->isChecked();
  return t;
}

void TfmBaseExportSQLScriptWizard::ApplyTemplate(const TSQLScriptTemplate &t) {
  // Comes before SetBlobChoice because checking a dialect button can run
  // rgDestinationPropertiesChange, whose suggestion would otherwise replace the template's BLOB
  // choice.
  SetDestination(t.Server);
  FchCreateTable->setChecked(t.CreateTable);
  FfrmDestination->SetLoadToScript(!t.SaveToFile);
  if (t.SaveToFile)
    FfrmDestination->SetFileName(t.FileName);
  // An index outside the present list, including a negative one, leaves the character set as it
  // is.
  if (t.Charset >= 0 && t.Charset < FfrmDestination->cbFileCharset()->count())
    FfrmDestination->cbFileCharset()->setCurrentIndex(t.Charset);
  FedTableName->setText(t.TableName);
  FedSchemaName->setText(t.Schema);
  // When a template sets several flags, the file wins over strings, and strings win over leaving
  // BLOBs out.
  SetBlobChoice(t.BlobIntoFile ? bcFile : t.BlobAsString ? bcStrings : bcNone);
  if (t.BlobIntoFile) {
    FfrmBlob->SetBlobFileName(t.BlobFile);
    FfrmBlob->SetCompressBlob(t.Compress);
    if (t.Compress)
      FfrmBlob->SetCompressionLevel(qBound(0, t.CompressLevel, 3));
  }
  FfrmBlob->SetExtractArrayTypes(t.ArrayIntoFile);
  FdlFields->BeginUpdate();
  FdlFields->RemoveSelected(true);
  // Before PrepareWizard has filled the list there is nothing to move. Otherwise the fields go
  // over one by one in the template's order, between BeginUpdate and EndUpdate.
  if (FdlFields->LeftListView()->Count() > 0)
    for (const QString &f : t.Fields)
      FdlFields->MoveToRight(f);
  FdlFields->EndUpdate();
  FchReplaceNonPrint->setChecked(t.ReplaceNonPrint);
  FchQuoteIdentifiers->setChecked(t.QuoteIdentifiers);
  FseBlock->setValue(t.Block);
  FchCommitAfterBlock->setChecked(t.CommitAfterBlock);
  FchLoadScript->setChecked(t.LoadIntoEditor);
  cbCloseWizard()->setChecked(t.CloseAfterComplete);
  // Brings FScriptFileName and the state of the load box in line with the destination set above.
  DestinationChanged();
  UpdateButtons();
}

void TfmBaseExportSQLScriptWizard::LoadTemplate(const QString &fileName) {
  const TSQLScriptTemplate t = ReadSQLScriptTemplate(fileName);
  ApplyTemplate(t);
  // past the fields page the run goes by the template's dialect, fields and
  // CREATE TABLE choice too: the options and the definition follow them as
  // on leaving that page
  if (FFieldsPageLeft)
    LeaveFieldsPage();
  // The notice comes after the values have been applied, so the user sees it with the readable
  // settings already in place.
  ShowDamagedTemplate(fileName, t.DamagedSections);
}

void TfmBaseExportSQLScriptWizard::SaveTemplate(const QString &fileName) {
  WriteSQLScriptTemplate(fileName, TemplateFromControls());
}

void TfmBaseExportSQLScriptWizard::StartProcess() {
  // a new run into the editor never writes over the last run's file
  if (FfrmDestination->LoadToScript() && QFileInfo::exists(FScriptFileName))
    FScriptFileName = GetTempFileNameExt(QStringLiteral("export"), QStringLiteral(".sql"));
  // The name has to be settled before this call, since Job() copies FScriptFileName into the
  // record that the thread works from.
  TfmThreadedWizard::StartProcess();
}

// Gathers the run's settings from the controls into one value, so the thread can work without
// reading widgets.
TSQLScriptExportJob TfmBaseExportSQLScriptWizard::Job() const {
  TSQLScriptExportJob job;
  job.FileName = FScriptFileName;
  job.ScriptType = ScriptTypeOfDestination(Destination());
  job.MultiInsert = FchMultiInsert->isEnabled() && FchMultiInsert->isChecked();
  if (FchCreateTable->isChecked()) {
    // Brings mixed line ends to CR LF: both "a\nb" and "a\r\nb" become "a\r\nb\r\n". Without
    // dropping the old CR first, the second form would end up with two of them.
    QStringList lines = FsmmTableDef->Text().split(u'\n');
    for (QString &l : lines)
      if (l.endsWith(u'\r'))
        l.chop(1);
    job.TableScript = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  }
  job.FullTableName = FFullTableName;
  job.ScriptTableName =
      NewScriptTableName(Destination(), FedSchemaName->text(), FedTableName->text());
  job.DataSQL = GetDataSQL(false);
  // the table definition keeps every selected field; the rows only those
  // that take a value
  for (const QString &field : SelectedFields())
    if (IsFieldExported(field))
      job.Fields << field;
  job.OutputCharset = FfrmDestination->CharsetType();
  job.RecordCount = FRecordCount;
  job.BlockSize = FseBlock->value();
  job.CommitBlock = FchCommitAfterBlock->isChecked();
  job.ReplaceNonPrint = FchReplaceNonPrint->isChecked();
  job.QuoteIdentifiers = FchQuoteIdentifiers->isChecked();
  job.ExtractBlob = FfrmBlob->ExtractBlob();
  job.BlobIntoFile = FfrmBlob->BlobIntoFile();
  job.Compress = FfrmBlob->CompressBlob();
  job.CompressLevel = FfrmBlob->CompressionLevel();
  job.BlobFileName = FfrmBlob->BlobFileName().trimmed();
  // Set only for rows that the export queries itself; prepared rows were fetched before the run,
  // so the flag stays false for them. The test looks at job.Fields and therefore has to follow the
  // loop that fills it.
  job.RowsInUtc = !FRowsPrepared && FDataset && HoldsTimestamps(FDataset.get(), job.Fields);
  return job;
}

TBaseExportSQLScriptThread *TfmBaseExportSQLScriptWizard::NewExportThread() {
  return new TBaseExportSQLScriptThread(this, FProgressFrame);
}

TWizardThread *TfmBaseExportSQLScriptWizard::CreateWizardThread() {
  TBaseExportSQLScriptThread *thread = NewExportThread();
  // The options are copied while the thread object is being set up, so Execute finds them complete
  // in FJob.
  thread->ReadWizardOptions(this);
  thread->SetManagerDatabase(ManagerDatabase());
  return thread;
}

void TfmBaseExportSQLScriptWizard::ProcessFinished() {
  // This decision, the character set and the temporary flag are fixed before the base class
  // finishes, so nothing it does to the controls can change them. A stopped run, a run with errors
  // or a missing file opens nothing.
  const bool open = !ThreadStopped() && !FScriptFileName.isEmpty() &&
                    (FfrmDestination->LoadToScript() ||
                     (FchLoadScript->isChecked() && FchLoadScript->isEnabled())) &&
                    QFileInfo::exists(FScriptFileName) && !FinishedWithErrors();
  const TCharsetType charset = FfrmDestination->CharsetType();
  const bool temporary = FfrmDestination->LoadToScript();
  TfmThreadedWizard::ProcessFinished();
  if (open)
    OpenSQLScript(FScriptFileName, charset == ctUndefined ? ctUtf8 : charset, temporary,
                  ManagerDatabase(), false, true, temporary);
}

void TfmBaseExportSQLScriptWizard::FormDestroy() {
  // The data set is released before the base class takes the form down.
  FDataset.reset();
  TfmThreadedWizard::FormDestroy();
}

// --- TBaseExportSQLScriptThread --------------------------------------------------

TBaseExportSQLScriptThread::TBaseExportSQLScriptThread(TfmBaseExportSQLScriptWizard *wizard,
                                                       QObject *progress)
    : TWizardThread(wizard, progress), FOwner(wizard) {}

void TBaseExportSQLScriptThread::ReadWizardOptions(TfmBaseExportSQLScriptWizard *wizard) {
  FJob = wizard->Job();
  FPrepared = wizard->PreparedRows();
}

void TBaseExportSQLScriptThread::Execute() {
  TSQLScriptRunHooks hooks;
  // Progress is dropped when there is no window to receive it; the export itself goes on.
  hooks.Send = [this](int code, qint64 value, const QString &text) {
    if (ProgressHWND())
      SendProgressMessage(ProgressHWND(), code, value, text);
  };
  // The pause comes before the test, so a stop requested while the thread is paused is seen as
  // soon as it wakes.
  hooks.Stopped = [this] {
    PauseIfNeed();
    return Terminated();
  };
  // The cast gives null when the database is not a TMyDatabase.
  FResult =
      RunSQLScriptExport(FJob, qobject_cast<TMyDatabase *>(ManagerDatabase()), FPrepared, hooks);
  // Result 9 sets the mark that ProcessFinished checks, which keeps the script from being opened
  // after such a run.
  if (FResult == 9)
    FOwner->SetFinishedWithErrors(true);
}

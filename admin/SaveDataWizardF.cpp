/*
 * Collects the parameters of a SELECT ... INTO OUTFILE run, for either a table or a ready query.
 * One string, FSelectSQL, carries the table name or the query text, and FForTable tells which; it
 * also decides whether the Columns page is visible. Columns are loaded when that page is shown,
 * and template columns wait in FTemplateFields until then. When the service runs, TSaveDataThread
 * calls FillService to copy the controls into it. File names are kept between sessions in a recent
 * list that FormCreate reads and FormDestroy writes.
 */
#include "admin/SaveDataWizardF.h"

#include "admin/services/DataWizardRules.h"
#include "admin/ServiceProgressFm.h"
#include "appcore/BaseServer.h"
#include "dataview/FieldsAddFm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text) {
  auto *edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaximumWidth(160);
  return edit;
}

} // namespace

// The pages come first, as the later steps use them. Page changes are followed after the first
// page has been activated, and the caption is formatted last because it contains the alias of the
// database set just before.
TfmSaveDataWizard::TfmSaveDataWizard(TManagerDatabase *database, const QString &selectSQL,
                                     bool forTable, QWidget *owner)
    : TfmMyServiceWizard(owner), FForTable(forTable), FSelectSQL(selectSQL) {
  setObjectName(QStringLiteral("fmSaveDataWizard"));
  BuildPages();
  pcWizard()->SetActivePage(tsBegin());
  FollowPageChanges([this] { PageChanged(); });
  SetManagerDatabaseValue(database);
  FtsFields->SetTabVisible(FForTable);
  setMinimumHeight(411);
  FormatCaption();
}

void TfmSaveDataWizard::BuildPages() {
  tsBegin()->SetHelpContext(8410);
  wipWizard()->SetCaption(QStringLiteral("Save Data"));
  const QStringList comments = {"Select data file name ", "Select columns to save",
                                "Select processing  parameters ",
                                "Click \"Run\" to start data saving"};
  // The index is the page position: 0 is the file name, 1 the columns, 2 the options and 3 the run
  // page. The numbers also count the Columns page when it is hidden for a query.
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
  laWelcome()->setText(QStringLiteral("Welcome to the Save Data Wizard!\nThis wizard allows you "
                                      "to save data to a file on the server host."));
  laWill()->setText(QStringLiteral(
      "The wizard uses the server's SELECT ... INTO OUTFILE command, which writes a table "
      "quickly into a file on the server machine, and complements the Load Data Wizard. It "
      "guides you through all parameters of that command."));
  laWill()->setWordWrap(true);
  ProgressFrame()->laStatus()->setText(GetMessageString(
      QStringLiteral("sSaveFinish"), QStringLiteral("Click \"Run\" to start data saving")));
  tsFinish()->SetHelpContext(8440);

  // Relies on the base class having given the first page a vertical box layout; the file block is
  // inserted there as its third item, at index 2.
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *file = new QWidget(tsBegin());
  auto *fileLayout = new QVBoxLayout(file);
  fileLayout->setContentsMargins(0, 8, 0, 0);
  auto *note = new QLabel(QStringLiteral(
      "Note: any file created by INTO OUTFILE is writable by all users on the server host, "
      "because the server cannot create a file owned by another user than the one it runs "
      "as."), file);
  note->setObjectName(QStringLiteral("laOutfileNote"));
  note->setWordWrap(true);
  note->setEnabled(false);
  auto *name = new QLabel(QStringLiteral("Data file name"), file);
  name->setObjectName(QStringLiteral("laFileName"));
  FcbFileName = new QComboBox(file);
  FcbFileName->setObjectName(QStringLiteral("cbFileName"));
  FcbFileName->setEditable(true);
  // Typed names don't become list entries by pressing Enter; the list is filled from the recent
  // files in FormCreate.
  FcbFileName->setInsertPolicy(QComboBox::NoInsert);
  name->setBuddy(FcbFileName);
  fileLayout->addWidget(note);
  fileLayout->addSpacing(8);
  fileLayout->addWidget(name);
  fileLayout->addWidget(FcbFileName);
  begin->insertWidget(2, file);
  connect(FcbFileName, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });

  FtsFields = AddPage(QStringLiteral("Columns"), QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(8420);
  auto *fields = new QVBoxLayout(FtsFields);
  fields->setContentsMargins(8, 8, 8, 8);
  FfrmFields = CreateFrame<TfrmFieldsAdd>(FtsFields);
  FfrmFields->setObjectName(QStringLiteral("frmFields"));
  // The order of the selected columns matters, since ChosenColumns passes them to the service in
  // list order.
  FfrmFields->dlFieldsList()->SetReorderEnabled(true);
  fields->addWidget(FfrmFields, 1);

  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(8430);
  auto *options = new QVBoxLayout(FtsOptions);
  options->setContentsMargins(12, 12, 12, 12);
  auto *form = new QFormLayout;
  // The defaults are the service's own.
  const TMySaveDataService defaults;
  FedFieldsTerm = Edit(FtsOptions, "edFieldsTerm", defaults.TerminatedBy);
  FedFieldsEnc = Edit(FtsOptions, "edFieldsEnc", defaults.EnclosedBy);
  FchOptionally = new QCheckBox(QStringLiteral("Optionally"), FtsOptions);
  FchOptionally->setObjectName(QStringLiteral("chOptionally"));
  FchOptionally->setChecked(defaults.OptionallyEnclosed);
  FedFieldsEsc = Edit(FtsOptions, "edFieldsEsc", defaults.EscapedBy);
  FedLinesTerm = Edit(FtsOptions, "edLinesTerm", defaults.LinesTerminatedBy);
  FedLinesStartingBy = Edit(FtsOptions, "edLinesStartingBy", defaults.LinesStartingBy);
  auto *enclosed = new QHBoxLayout;
  enclosed->addWidget(FedFieldsEnc);
  enclosed->addWidget(FchOptionally);
  enclosed->addStretch(1);
  form->addRow(QStringLiteral("Fields terminated by"), FedFieldsTerm);
  // The box stands in a row with its check box: its label leads to it.
  auto *enclosedLabel = new QLabel(QStringLiteral("Fields enclosed by"), FtsOptions);
  enclosedLabel->setBuddy(FedFieldsEnc);
  form->addRow(enclosedLabel, enclosed);
  form->addRow(QStringLiteral("Fields escaped by"), FedFieldsEsc);
  form->addRow(QStringLiteral("Lines terminated by"), FedLinesTerm);
  form->addRow(QStringLiteral("Lines starting by"), FedLinesStartingBy);
  options->addLayout(form);
  options->addStretch(1);
}

// The recent list depends on the kind of server. The fixed key is used when no kind is known.
// Reading and saving both go through here, so they meet at the same list.
QString TfmSaveDataWizard::RecentFilesKey() {
  TBaseServer *kind = GetServerKind();
  return RecentDataFilesKey(kind ? kind->GetMRUKey() : QStringLiteral("\\Software\\Vantix\\Tessaly\\MRU"));
}

// Clearing also empties the edit text, so the box starts with the first recent file, or blank when
// there is none.
void TfmSaveDataWizard::FormCreate() {
  TfmMyServiceWizard::FormCreate();
  TStringList recent;
  LoadMruList(&recent, RecentFilesKey());
  FcbFileName->clear();
  for (int i = 0; i < recent.Count(); ++i)
    FcbFileName->addItem(recent.Strings(i));
  if (FcbFileName->count() > 0)
    FcbFileName->setCurrentIndex(0);
}

// Remembers the name in the box when the form goes, whether or not a run took place. Blank names
// are left out. The list is loaded again first, so entries saved meanwhile by another window are
// kept.
void TfmSaveDataWizard::FormDestroy() {
  const QString name = FcbFileName->currentText().trimmed();
  if (!name.isEmpty()) {
    TStringList recent;
    LoadMruList(&recent, RecentFilesKey());
    SaveMruList(&recent, name, RecentFilesKey(), QString(), MaxRecentDataFiles);
  }
  TfmMyServiceWizard::FormDestroy();
}

// For a query the result is empty, as the Columns page isn't used.
QStringList TfmSaveDataWizard::ChosenColumns() const {
  QStringList names;
  if (FForTable)
    FfrmFields->dlFieldsList()->FillRightList(names);
  return names;
}

// Does nothing for a query or without a connection; pending template columns then stay stored for
// the next try.
void TfmSaveDataWizard::LoadColumns() {
  if (!FForTable || !ConnectWorkDatabase())
    return;
  if (auto *my = qobject_cast<TMyDatabase *>(ManagerDatabase()))
    if (!my->Tables()->RefreshedNames())
      my->Tables()->RefreshNames();
  FfrmFields->SetManagerDatabase(ManagerDatabase());
  // The table is set just when it differs, so that returning to the page doesn't reset the columns
  // already chosen.
  if (FfrmFields->TableName() != FSelectSQL)
    FfrmFields->SetTableName(FSelectSQL);
  // Applied after the table is set, because the names are moved from its list of columns. They are
  // cleared afterwards, so a later visit doesn't select again what the user has removed.
  if (!FTemplateFields.isEmpty()) {
    for (const QString &name : std::as_const(FTemplateFields))
      FfrmFields->dlFieldsList()->MoveToRight(name);
    FTemplateFields.clear();
  }
}

// A failure to load the columns is shown as a message and the wizard stays usable; the buttons are
// updated in either case.
void TfmSaveDataWizard::PageChanged() {
  if (pcWizard()->ActivePage() == FtsFields) {
    try {
      LoadColumns();
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
    }
  }
  UpdateButtons();
}

// Nothing moves while the process runs. On the first page a name is needed, and trimming makes a
// name of blanks count as empty. The other pages have usable defaults and let the user pass.
bool TfmSaveDataWizard::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  if (pcWizard()->ActivePage() == tsBegin())
    return !FcbFileName->currentText().trimmed().isEmpty();
  return true;
}

void TfmSaveDataWizard::GetWizardCaption(QString &caption) const {
  caption = GetMessageString(QStringLiteral("sSaveDataWizard"), QStringLiteral("Save Data Wizard"));
  if (TManagerDatabase *db = ManagerDatabase())
    caption += QStringLiteral(" - [") + db->Alias() + QLatin1Char(']');
}

void TfmSaveDataWizard::FillService(TMySaveDataService &service) const {
  service.FileName = FcbFileName->currentText().trimmed();
  service.TerminatedBy = FedFieldsTerm->text();
  service.EnclosedBy = FedFieldsEnc->text();
  service.OptionallyEnclosed = FchOptionally->isChecked();
  service.EscapedBy = FedFieldsEsc->text();
  service.LinesStartingBy = FedLinesStartingBy->text();
  service.LinesTerminatedBy = FedLinesTerm->text();
  service.FieldList = ChosenColumns();
  // Exactly one of TableName and SQL is filled and the other is cleared, so a service that was
  // filled before can't keep the wrong source. For a table "orders", TableName is "orders" and SQL
  // is empty.
  if (FForTable) {
    service.TableName = FSelectSQL;
    service.SQL.clear();
  } else {
    service.SQL = FSelectSQL;
    service.TableName.clear();
  }
}

void TfmSaveDataWizard::CheckTemplateFile(const QString &fileName) {
  CheckDataTemplateFile(fileName, GetServiceProduct());
}

void TfmSaveDataWizard::GetTemplateListKey(QString &key) const {
  key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Save Data\\Templates");
}

// The values are matched by position, and four of the five are strings: swapping two would still
// compile but put, say, the escape character in place of the enclosing one.
TDataFileFormat TfmSaveDataWizard::FileFormat() const {
  return {FedFieldsTerm->text(), FedFieldsEnc->text(), FchOptionally->isChecked(),
          FedFieldsEsc->text(), FedLinesTerm->text()};
}

// Counterpart of FileFormat. The text that starts a line isn't part of the format, so the template
// methods read and write it separately.
void TfmSaveDataWizard::SetFileFormat(const TDataFileFormat &format) {
  FedFieldsTerm->setText(format.FieldsTerminatedBy);
  FedFieldsEnc->setText(format.FieldsEnclosedBy);
  FchOptionally->setChecked(format.Optionally);
  FedFieldsEsc->setText(format.FieldsEscapedBy);
  FedLinesTerm->setText(format.LinesTerminatedBy);
}

// The present values are passed as defaults, so a missing LinesStartingBy key leaves its box
// unchanged. The columns are stored, not selected, until the Columns page can show them.
void TfmSaveDataWizard::LoadTemplate(const QString &fileName) {
  TfmMyServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  FcbFileName->setEditText(ReadTemplateDataFile(ini, fileName, FcbFileName->currentText()));
  const TCountedValues fields = ReadTemplateFields(ini);
  FTemplateFields = fields.Values;
  const QString options = QStringLiteral("Options");
  SetFileFormat(ReadTemplateFileFormat(ini, FileFormat()));
  FedLinesStartingBy->setText(
      ini.ReadString(options, QStringLiteral("LinesStartingBy"), FedLinesStartingBy->text()));
  // That page is already open, so no page change will come to apply the stored columns.
  if (pcWizard()->ActivePage() == FtsFields)
    LoadColumns();
  UpdateButtons();
  if (fields.Damaged)
    ShowDamagedTemplate(fileName, {QStringLiteral("Fields")});
}

// Opens the file after the base class has written it, so that UpdateFile keeps that part. The
// columns are those selected in the list at this moment.
void TfmSaveDataWizard::SaveTemplate(const QString &fileName) {
  TfmMyServiceWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  WriteTemplateDataFile(ini, FcbFileName->currentText());
  WriteTemplateFields(ini, ChosenColumns());
  const QString options = QStringLiteral("Options");
  WriteTemplateFileFormat(ini, FileFormat());
  ini.WriteString(options, QStringLiteral("LinesStartingBy"), IniQuote(FedLinesStartingBy->text()));
  ini.UpdateFile();
}

TServiceThread *TfmSaveDataWizard::CreateServiceThread() {
  return new TSaveDataThread(this);
}

// --- TSaveDataThread ---------------------------------------------------------

TSaveDataThread::TSaveDataThread(TfmSaveDataWizard *wizard)
    : TMyServiceThread(wizard, wizard->ProgressFrame()), FSaveWizard(wizard) {}

// The wizard's values are set after those of the base class and so take precedence.
void TSaveDataThread::FillOptions() {
  TMyServiceThread::FillOptions();
  if (auto *service = dynamic_cast<TMySaveDataService *>(Service()))
    FSaveWizard->FillService(*service);
}

// With forTable true, selectSQL must be a plain table name; otherwise it is the query itself. The
// window isn't modal, and the pointer returned refers to a wizard that is still open.
TfmSaveDataWizard *CreateSaveDataWizard(TManagerDatabase *database, const QString &selectSQL,
                                        bool forTable) {
  auto *wizard = CreateForm<TfmSaveDataWizard>(database, selectSQL, forTable, nullptr);
  wizard->show();
  wizard->raise();
  return wizard;
}

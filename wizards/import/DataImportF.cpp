/*
 * Builds the first page of the import wizard, where the user picks the source's type, file and CSV
 * separators, and ties the wizard to its destination. The controls write their changes straight
 * into the base class's engine and mark the source as needing to be read again. EngineToControls
 * goes the other way, with FApplying set so that the controls' signals do not write back. A change
 * of type passes through SetImportType, whether it comes from a click or from an engine being
 * shown. Start has to run before the window is shown, since it opens the dataset from which the
 * engine learns the destination fields.
 */
#include "wizards/import/DataImportF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "dataview/DataSetImportDestination.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/PageControl.h"
#include "wizards/import/ImportEngine.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// In the order of TImportType: the index becomes the button's id and is cast back to the type, so
// a new type needs its caption at the matching place.
const char *const kTypeItems[ImportTypeCount] = {"MS Excel",
                                                 "MS Word",
                                                 "MS Access",
                                                 "ODF Spreadsheets",
                                                 "ODF Text",
                                                 "TXT",
                                                 "CSV",
                                                 "HTML",
                                                 "XML Generic",
                                                 "XML Datapacket",
                                                 "MS Excel 97-2003",
                                                 "MS Access 97-2003",
                                                 "DBF"};

} // namespace

TfmDataImport::TfmDataImport(QObject *owner) : TfmCustomImport(qobject_cast<QWidget *>(owner)) {
  setObjectName(QStringLiteral("fmDataImport"));
  // The page must exist first, because SetImportType below reaches into its controls.
  BuildBeginPage();
  // A new wizard writes single commands.
  ImportEngine()->SetImportModeType(imtSingleCommands);
  SetImportType(ImportEngine()->ImportType());
}

TfmDataImport::~TfmDataImport() {
  // The base class owns the engine and is destroyed after this class's members, so the engine has
  // to let go of FDestination before that object goes.
  if (ImportEngine())
    ImportEngine()->SetDataSet(nullptr);
}

void TfmDataImport::BuildBeginPage() {
  laWelcome()->setText(
      ImportMessage("sImportWelcome", "Welcome to the Data Import Wizard!") + QLatin1Char('\n') +
      ImportMessage("sImportWelcome2",
                    "This wizard allows you to import data into table from most popular data "
                    "formats, such as MS Excel, MS Access, DBF, XML and more."));
  laWill()->setText(ImportMessage(
      "sImportWill",
      "The wizard will guide you through the process of importing data into the table."));
  auto *begin = qobject_cast<QBoxLayout *>(tsBegin()->layout());
  auto *typeBox = new QGroupBox(ImportMessage("sImportType", " Import Type "), tsBegin());
  typeBox->setObjectName(QStringLiteral("rgImportType"));
  auto *grid = new QGridLayout(typeBox);
  FrgImportType = new QButtonGroup(this);
  for (int i = 0; i < ImportTypeCount; ++i) {
    auto *item = new QRadioButton(QString::fromLatin1(kTypeItems[i]), typeBox);
    item->setObjectName(QStringLiteral("rgImportType_%1").arg(i));
    QString reason;
    // An unavailable type stays visible but greyed, with the reason as its tooltip.
    if (!ImportTypeAvailable(TImportType(i), &reason)) {
      item->setEnabled(false);
      item->setToolTip(reason);
    }
    FrgImportType->addButton(item, i);
    // Fills down the columns, five rows deep: type 7 lands in row 2 of column 1, counted from 0.
    grid->addWidget(item, i % 5, i / 5);
  }
  // While the engine is shown (a template loaded), the type's pages still
  // follow the choice; SetImportType leaves the engine as it is then.
  connect(FrgImportType, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // The signal also comes for the button that loses its check; only the new choice counts.
    if (on)
      SetImportType(TImportType(id));
  });
  FgbCSV = new QGroupBox(ImportMessage("sCSVParams", " CSV format parameters "), tsBegin());
  auto *csv = new QHBoxLayout(FgbCSV);
  FcbDelimiter = new QComboBox(FgbCSV);
  FcbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
  FcbDelimiter->setEditable(true);
  FcbDelimiter->addItems({";", ",", "TAB", "SPACE"});
  FcbQuote = new QComboBox(FgbCSV);
  FcbQuote->setObjectName(QStringLiteral("cbQuote"));
  FcbQuote->setEditable(true);
  FcbQuote->addItems({"\"", "'"});
  // Room for the longest text either box takes: "SPACE", or a character
  // code such as "#124".
  for (QComboBox *box : {FcbDelimiter, FcbQuote}) {
    box->setMinimumContentsLength(5);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  }
  auto *laDelimiter = new QLabel(ImportMessage("sDelimiter", "Delimiter"), FgbCSV);
  laDelimiter->setBuddy(FcbDelimiter);
  auto *laQuote = new QLabel(ImportMessage("sQuote", "Quote"), FgbCSV);
  laQuote->setBuddy(FcbQuote);
  csv->addWidget(laDelimiter);
  csv->addWidget(FcbDelimiter);
  csv->addSpacing(16);
  csv->addWidget(laQuote);
  csv->addWidget(FcbQuote);
  csv->addStretch(1);
  // Typed text arrives through editingFinished and a pick from the list through textActivated, so
  // both ways of setting a value are connected.
  connect(FcbDelimiter->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { DelimiterEdited(); });
  connect(FcbDelimiter, &QComboBox::textActivated, this, [this] { DelimiterEdited(); });
  connect(FcbQuote->lineEdit(), &QLineEdit::editingFinished, this, [this] { QuoteEdited(); });
  connect(FcbQuote, &QComboBox::textActivated, this, [this] { QuoteEdited(); });

  auto *fileLabel = new QLabel(ImportMessage("sSourceFileName", "&Source file name"), tsBegin());
  FedSourceFileName = new QLineEdit(tsBegin());
  FedSourceFileName->setObjectName(QStringLiteral("edSourceFileName"));
  fileLabel->setBuddy(FedSourceFileName);
  auto *browse = new QToolButton(tsBegin());
  browse->setObjectName(QStringLiteral("buBrowse"));
  browse->setText(QStringLiteral("..."));
  auto *fileRow = new QHBoxLayout;
  fileRow->addWidget(FedSourceFileName, 1);
  fileRow->addWidget(browse);
  connect(FedSourceFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
    // EngineToControls sets this text too; without the test, merely showing the engine would mark
    // the source for another reading.
    if (!FApplying) {
      ImportEngine()->SetFileName(text.trimmed());
      SetNeedLoadFile();
    }
    // Needed in both cases, as CanGoNext looks at this box.
    UpdateButtons();
  });
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString filter = ImportEngine()->GetImportTypeFilter();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The engine's filter alternates description and mask. Qt takes the mask from the parentheses,
    // so only the descriptions are kept: "CSV files (*.csv)|*.csv|All files (*.*)|*.*" gives "CSV
    // files (*.csv)" and "All files (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
      filters << parts[i];
    QString folder = FedSourceFileName->text().trimmed();
    if (!folder.isEmpty())
      folder = QFileInfo(folder).absolutePath();
    else
      folder = InitialImportFolder();
    QFileDialog dialog(this, QString(), folder, filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("odImportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Setting the text is enough: the textChanged handler above passes the name to the engine.
    if (RunModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      FedSourceFileName->setText(dialog.selectedFiles().constFirst());
  });
  if (begin) {
    // The new rows follow laWill in this order. If the layout does not hold that label, indexOf
    // gives -1 and they start at the top.
    int at = begin->indexOf(laWill()) + 1;
    begin->insertWidget(at++, typeBox);
    begin->insertWidget(at++, FgbCSV);
    begin->insertWidget(at++, fileLabel);
    begin->insertLayout(at++, fileRow);
  }
}

// Where the open dialog starts for a file not named yet: the folder of the
// database's last import, else the database's import folder, else the
// program's import folder, else its export folder.
QString TfmDataImport::InitialImportFolder() const {
  QStringList folders;
  // A property the database does not have reads as an empty string, which the loop below skips.
  if (TManagerDatabase *db = ManagerDatabase())
    folders << db->property("ImportLastDir").toString() << db->property("ImportDir").toString();
  if (TBaseAppSettings *settings = GetAppSettings())
    folders << settings->ImportDir() << settings->ExportDir();
  for (const QString &folder : folders)
    if (!folder.trimmed().isEmpty())
      return folder.trimmed();
  return QString();
}

void TfmDataImport::DelimiterEdited() {
  if (FApplying)
    return;
  // The separators decide how lines fall into columns, so a preview read with the old one no
  // longer fits. Picking the same entry again also asks for a new reading.
  ImportEngine()->SetDelimiter(
      DelimiterFromText(FcbDelimiter->currentText(), ImportEngine()->Delimiter()));
  SetNeedLoadFile();
}

void TfmDataImport::QuoteEdited() {
  if (FApplying)
    return;
  ImportEngine()->SetQuote(DelimiterFromText(FcbQuote->currentText(), ImportEngine()->Quote()));
  SetNeedLoadFile();
}

// Runs in two depths. The engine's type, the reload mark and the visible pages always follow; the
// resets after the FApplying test happen only on a real change of type, since they would overwrite
// the values of an engine that is just being shown.
void TfmDataImport::SetImportType(TImportType type) {
  TImportEngine *e = ImportEngine();
  e->SetImportType(type);
  SetNeedLoadFile();
  FgbCSV->setEnabled(type == itCSV);
  const std::vector<TImportPage> shown = ImportSourcePages(type);
  // The loop relies on the type-specific pages standing together in TImportPage, from ipMDBSource
  // to ipODTOptions. Pages outside that range keep their visibility.
  for (int p = ipMDBSource; p <= ipODTOptions; ++p)
    Page(TImportPage(p))->SetTabVisible(std::find(shown.begin(), shown.end(), p) != shown.end());
  // The formats of a loaded template stay as it holds them.
  if (FApplying || FIsApplying) {
    UpdateButtons();
    return;
  }
  if (type == itDBF) {
    e->Formats().BooleanTrue = QStringLiteral("T");
    e->Formats().BooleanFalse = QStringLiteral("F");
    // An empty text becomes an empty list in the engine's run, so no word is passed to the reader
    // as a null value.
    e->Formats().NullValues.clear();
  }
  // GetImportTypeExt answers for the engine's current type, so the type has to be set before this.
  if (!e->FileName().trimmed().isEmpty())
    e->SetFileName(ChangeImportFileExt(e->FileName(), e->GetImportTypeExt()));
  // Map lines name sources in the terms of the old type; they go before EngineToControls shows the
  // map.
  e->Map().clear();
  EngineToControls();
  UpdateButtons();
}

void TfmDataImport::EngineToControls() {
  TfmCustomImport::EngineToControls();
  FApplying = true;
  TImportEngine *e = ImportEngine();
  // Checking another button emits idToggled and re-enters SetImportType, which FApplying stops
  // before it clears the map.
  if (QAbstractButton *b = FrgImportType->button(e->ImportType()))
    b->setChecked(true);
  // A tab or a space would be invisible in the box, so these two are shown as words.
  const QString delimiter = e->Delimiter() == '\t'  ? QStringLiteral("TAB")
                            : e->Delimiter() == ' ' ? QStringLiteral("SPACE")
                                                    : CharToBoxText(QLatin1Char(e->Delimiter()));
  FcbDelimiter->setCurrentText(delimiter);
  FcbQuote->setCurrentText(CharToBoxText(QLatin1Char(e->Quote())));
  FedSourceFileName->setText(e->FileName());
  FgbCSV->setEnabled(e->ImportType() == itCSV);
  FApplying = false;
}

bool TfmDataImport::CanGoNext() const {
  // On the first page a name of blanks alone counts as none; on the other pages the base class
  // decides by itself.
  if (pcWizard()->ActivePage() == tsBegin())
    return !FedSourceFileName->text().trimmed().isEmpty() && TfmCustomImport::CanGoNext();
  return TfmCustomImport::CanGoNext();
}

QString TfmDataImport::GetSelectSQL(const QString &TableName) const {
  // The name goes in as it stands, so one that needs quoting must arrive quoted.
  return QStringLiteral("SELECT * FROM ") + TableName;
}

QString TfmDataImport::DataSQL() const {
  // The run reads the table's rows only where the universal mode looks
  // rows up by their keys; otherwise the destination's fields suffice.
  const TImportEngine *e = ImportEngine();
  // An update by keys in the universal mode gets the whole table; InsertAll, or another mode type,
  // gets the statement with the limit clause.
  const bool rows =
      e->ImportModeType() == imtUniversal && e->Options().ImportMode != TInfeedMode::InsertAll;
  return rows ? FSqlText : FSqlText + GetLimitClause();
}

void TfmDataImport::Start(TManagerDatabase *Database, const QString &TableName, bool IsQuery,
                          const QString &SQL) {
  (void)IsQuery;
  SetManagerDatabase(Database);
  FTableName = TableName;
  // An empty TableName means a query destination, and SQL is then used as given.
  FSqlText = TableName.isEmpty() ? SQL : GetSelectSQL(TableName);
  std::unique_ptr<TDataSet> ds(CreateQuery(Database, FSqlText + GetLimitClause()));
  if (!ds)
    throw Exception(ImportMessage("sNoImportDestination", "The destination table is not open."));
  try {
    ds->Open();
  } catch (...) {
    // A query's own text may not bear a clause appended to it, so it is opened once more without
    // the limit. The table statement is built here, and its error goes to the caller.
    if (!TableName.isEmpty())
      throw;
    ds.reset(CreateQuery(Database, FSqlText));
    ds->Open();
  }
  FDataSet = std::move(ds);
  FDestination = std::make_unique<TDataSetImportDestination>(FDataSet.get());
  TImportEngine *e = ImportEngine();
  // The dataset must be in place before LoadFieldList, which does nothing without one.
  e->SetDataSet(FDestination.get());
  e->SetTableName(TableName);
  e->SetDatabase(Database);
  e->LoadFieldList();
  SetImportType(e->ImportType());
  EngineToControls();
  // The first button's parent is the box around the mode types; it is usable for a named table
  // only.
  rgImportModeType()->button(0)->parentWidget()->setEnabled(!TableName.isEmpty());
}

void TfmDataImport::closeEvent(QCloseEvent *event) {
  TfmCustomImport::closeEvent(event);
  // The base class may refuse the close, and a running import keeps everything. Release goes from
  // user to used: the engine points at FDestination, which was built on FDataSet.
  if (event->isAccepted() && !IsProcessRunning()) {
    ImportEngine()->SetDataSet(nullptr);
    FDestination.reset();
    FDataSet.reset();
  }
}

TfmDataImport *ShowDataImportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQL, bool IsQuery) {
  TBaseClassFactory *factory = ClassFactory();
  if (!Database || !factory)
    return nullptr;
  TfmDataImport *wizard = factory->CreateDataImportWizard(nullptr);
  if (!wizard)
    return nullptr;
  try {
    // Opened before it is shown, so a destination that fails leaves no window behind, just the
    // error message.
    wizard->Start(Database, ObjectName, IsQuery, SQL);
  } catch (...) {
    // The deletion waits for the event loop. The message has to be taken inside this handler, as
    // current_exception is empty outside it.
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  wizard->show();
  wizard->raise();
  return wizard;
}

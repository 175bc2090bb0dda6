/*
 * Proposes better column types for a MySQL table and changes the chosen columns on a background
 * thread. The wizard's fields page feeds Analyze, which queries the table and fills FAnalyzeList
 * with pairs of field and recommended type; the proposals page then narrows these to the included
 * ones. Run passes them to a worker thread that has its own database object, so the window's
 * connection is not used across threads. The worker talks back through progress codes delivered by
 * queued signals. FThread is non-null from Run until ThreadFinished, and in that time it blocks
 * both a second run and closing the wizard.
 */
#include "objecteditors/OptimizeFieldTypesF.h"

#include "foundation/core/SafeThread.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/TableWizardRules.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/WindowMessages.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

// --- the worker -----------------------------------------------------------------

TWizardWorker::TWizardWorker(TMyDatabase *source, QObject *parent)
    : QThread(parent), FDatabase(new TMyDatabase) {
  // Only the connection properties are taken from the source; a null source leaves the new object
  // with its defaults.
  if (source)
    FDatabase->AssignProperties(source);
  // The login was given as the wizard connected the source: the copy asks
  // none on its own thread.
  FDatabase->SetLoginPrompt(false);
  // Done last, while the object still belongs to the creating thread, since Qt lets an object be
  // pushed only from its current thread. It also has to have no parent, which is why it is created
  // without one.
  FDatabase->moveToThread(this);
}

// The database is deleted after the wait because run uses it until its very end.
TWizardWorker::~TWizardWorker() {
  TSafeThread::WaitServingCalls(this);
  delete FDatabase;
}

// Sends two reports: wtError carries the text that the wizard logs, and wtFailed marks the failure
// without any text.
void TWizardWorker::Fail(const QString &message) {
  FErrors = true;
  Report(wtError, QStringLiteral("Failed: %1").arg(message));
  Report(wtFailed);
}

// Every exception from connecting or from Work is turned into a report here, because one that
// leaves a thread's run would end the program. An abort by the user takes the same path and so
// also sets FErrors.
void TWizardWorker::run() {
  Report(wtStart);
  try {
    Report(wtText, QStringLiteral("Preparing..."));
    FDatabase->Connect();
    Work(*FDatabase);
  } catch (...) {
    Fail(ExceptionMessage(std::current_exception()));
  }
  // A failed disconnect is ignored, so the hand-over of the database and the wtEnd report below
  // still take place.
  try {
    FDatabase->Disconnect();
  } catch (...) {
  }
  // The copy goes back to the window's thread, which frees it.
  FDatabase->moveToThread(QCoreApplication::instance()->thread());
  Report(wtEnd);
}

TOptimizeFieldTypesThread::TOptimizeFieldTypesThread(
    TMyDatabase *source, const QString &table, const QList<QPair<QString, QString>> &analyzeList,
    QObject *parent)
    : TWizardWorker(source, parent), FAnalyzeList(analyzeList), FTableName(table) {}

// Works on the copy's own metadata, which has to be read first. Fields are committed one at a
// time: if the third of five fails, the first two keep their new types and the last two are not
// touched.
void TOptimizeFieldTypesThread::Work(TMyDatabase &database) {
  database.Tables()->RefreshNames();
  TMyTable *table = database.Tables()->FindByName(FTableName);
  if (!table)
    throw Exception(QStringLiteral("Table not found"));
  table->Refresh();
  for (const auto &[name, type] : FAnalyzeList) {
    // Cancelling is noticed only between fields; a Commit already under way is completed first.
    if (Cancelled())
      throw EAbort(QStringLiteral("Operation aborted"));
    TMyField *field = table->Fields()->FindByName(name);
    if (!field)
      throw Exception(QStringLiteral("Field '%1' not found").arg(name));
    ApplyRecommendedType(*field, type);
    Report(wtText, QStringLiteral("Changing type of a field '%1'...").arg(name));
    table->Commit();
    Report(wtText, QStringLiteral("Done"));
    // One step per finished field, matching the progress bar's range, which is the number of
    // included fields.
    Report(wtStep, QString());
  }
}

// --- the wizard -----------------------------------------------------------------

TfmOptimizeFieldTypes::TfmOptimizeFieldTypes(QWidget *owner) : TfmWizard(owner) {
  setObjectName(QStringLiteral("fmOptimizeFieldTypes"));
  setWindowTitle(QStringLiteral("Optimize Field Types"));
  wipWizard()->SetCaption(QStringLiteral("Optimize Field Types"));
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Optimize field types wizard!\nThis wizard allows you to analyze fields on "
      "possible optimization and perform change type operation if necessary."));
  laWill()->hide();
  tsBegin()->SetHelpContext(5447);

  FtsSelectFields = AddPage(QStringLiteral("Fields"), QStringLiteral("tsSelectFields"));
  FtsSelectFields->SetHelpContext(5448);
  auto *fields = new QVBoxLayout(FtsSelectFields);
  FfrmSelectFields = new QListWidget(FtsSelectFields);
  FfrmSelectFields->setObjectName(QStringLiteral("frmSelectFields"));
  FseMaxDistinct = new QSpinBox(FtsSelectFields);
  FseMaxDistinct->setObjectName(QStringLiteral("seMaxDistinct"));
  FseMaxDistinct->setRange(1, 1000000);
  FseMaxDistinct->setValue(256);
  auto *distinct = new QFormLayout;
  distinct->addRow(QStringLiteral("Max count of distinct values"), FseMaxDistinct);
  fields->addWidget(FfrmSelectFields, 1);
  fields->addLayout(distinct);

  FtsSelectForOptimize =
      AddPage(QStringLiteral("Proposals"), QStringLiteral("tsSelectForOptimize"));
  FtsSelectForOptimize->SetHelpContext(5449);
  auto *stack = new QStackedLayout(FtsSelectForOptimize);
  // StackAll keeps both widgets visible at once, so the notice about an empty table can lie over
  // the lists. It therefore needs its own filled background, starts hidden and is raised when
  // shown.
  stack->setStackingMode(QStackedLayout::StackAll);
  FdlSelectForOptimize = new TExtraDualList(FtsSelectForOptimize);
  FdlSelectForOptimize->setObjectName(QStringLiteral("dlSelectForOptimize"));
  FdlSelectForOptimize->SetLeftCaption(QStringLiteral("Available Fields"));
  FdlSelectForOptimize->SetRightCaption(QStringLiteral("Included Fields"));
  for (TTreeList *list :
       {FdlSelectForOptimize->LeftListView(), FdlSelectForOptimize->RightListView()})
    list->CreateColumn(QStringLiteral("Recommended Type"));
  // Both lists wide enough for both of their captions.
  int nameWidth = 0;
  // Takes the wider of the two name captions for both lists: hints of 90 and 110 pixels give 110
  // on each side, so the lists line up.
  for (TTreeList *list :
       {FdlSelectForOptimize->LeftListView(), FdlSelectForOptimize->RightListView()})
    nameWidth = std::max(nameWidth, list->header()->sectionSizeHint(0));
  for (TTreeList *list :
       {FdlSelectForOptimize->LeftListView(), FdlSelectForOptimize->RightListView()}) {
    list->Columns(0)->SetWidth(nameWidth);
    list->Columns(1)->SetWidth(list->header()->sectionSizeHint(1));
    // Room for both columns, the frame on either side and a vertical scroll bar, so that the bar's
    // appearance does not cover the recommended type.
    list->setMinimumWidth(nameWidth + list->header()->sectionSizeHint(1) + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
  }
  // The lists store only field names; the recommended type is looked up in FAnalyzeList whenever a
  // cell needs its text. An unknown name leaves the text as it was.
  FdlSelectForOptimize->OnGetAdditionalColumnsText = [this](QObject *, const QString &name, int,
                                                            bool, QString &text) {
    for (const auto &[field, type] : FAnalyzeList)
      if (field == name)
        text = type;
  };
  FpaTableEmpty =
      new QLabel(QStringLiteral("The operation cannot be performed as the table is empty."),
                 FtsSelectForOptimize);
  FpaTableEmpty->setObjectName(QStringLiteral("paTableEmpty"));
  FpaTableEmpty->setAlignment(Qt::AlignCenter);
  FpaTableEmpty->setAutoFillBackground(true);
  FpaTableEmpty->hide();
  stack->addWidget(FdlSelectForOptimize);
  stack->addWidget(FpaTableEmpty);

  tsFinish()->SetHelpContext(54410);
  FpbProgress = new QProgressBar(tsFinish());
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FmmLog = new QPlainTextEdit(tsFinish());
  FmmLog->setObjectName(QStringLiteral("mmLog"));
  FmmLog->setReadOnly(true);
  // Relies on the finish page having a QVBoxLayout from the base wizard; the cast does not check
  // it. The bar and the log go above whatever that layout already holds.
  auto *finish = static_cast<QVBoxLayout *>(tsFinish()->layout());
  finish->insertWidget(0, FpbProgress);
  finish->insertWidget(1, FmmLog, 1);
  laReady()->setText(QStringLiteral("Click 'Run' to start type changing"));

  // The numbers follow the page order: 0 welcome, 1 fields, 2 proposals, 3 finish. A page added in
  // between shifts them.
  SetPageInfoItem(0, QString());
  SetPageInfoItem(1, QStringLiteral("Select fields to analyze"));
  SetPageInfoItem(2, QStringLiteral("Select fields for change type operation"));
  SetPageInfoItem(3, QStringLiteral("Click 'Run' to start type changing"));
  // The wizard's usual size leaves the two lists too narrow for their
  // recommended types.
  resize(size().expandedTo(minimumSizeHint()));

  // Drops the connections from this action to the wizard before adding NextPage. Otherwise one
  // click could also run an inherited handler and move on without the analysis.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, &TfmOptimizeFieldTypes::NextPage);
  // Ticking a box also raises itemChanged, so Next is disabled as soon as no field is ticked. The
  // two list callbacks below do the same for the proposals page.
  connect(FfrmSelectFields, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
  FdlSelectForOptimize->OnItemAdded = [this](QObject *) { UpdateButtons(); };
  FdlSelectForOptimize->OnItemRemoved = [this](QObject *) { UpdateButtons(); };
}

// Cancel comes before the wait, so the worker can stop at its next field instead of going through
// them all. The thread object is a child of the wizard and is freed with it.
TfmOptimizeFieldTypes::~TfmOptimizeFieldTypes() {
  if (FThread) {
    FThread->Cancel();
    TSafeThread::WaitServingCalls(FThread);
  }
}

// Needs the database to be set first; without it, or with an unknown table, the field list stays
// empty. Every field starts ticked.
void TfmOptimizeFieldTypes::SetTableName(const QString &name) {
  FTableName = name;
  FfrmSelectFields->clear();
  if (!FDatabase)
    return;
  FDatabase->Tables()->RefreshNamesIfNeed();
  TMyTable *table = FDatabase->Tables()->FindByName(name);
  if (!table)
    return;
  table->RefreshIfNeed();
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    auto *item = new QListWidgetItem(table->Fields()->GetItems(i)->Name(), FfrmSelectFields);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  setWindowTitle(QStringLiteral("Optimize Field Types - [%1]").arg(name));
}

QStringList TfmOptimizeFieldTypes::SelectedFields() const {
  QStringList names;
  for (int i = 0; i < FfrmSelectFields->count(); ++i)
    if (FfrmSelectFields->item(i)->checkState() == Qt::Checked)
      names << FfrmSelectFields->item(i)->text();
  return names;
}

QStringList TfmOptimizeFieldTypes::IncludedFields() const {
  QStringList names;
  FdlSelectForOptimize->FillRightList(names);
  return names;
}

// Returns false only when the query or the reading of its rows fails. A result without proposals
// still counts as success: the next page opens and shows the notice in place of the lists.
bool TfmOptimizeFieldTypes::Analyze() {
  FAnalyzeList.clear();
  const QStringList selected = SelectedFields();
  try {
    StartWaitCursor(true);
    const TMyRows rows =
        FDatabase->ReadRows(BuildAnalyseSql(selected, FTableName, FseMaxDistinct->value()));
    StopWaitCursor();
    // Gets the same list of names the query was built from, so rows and fields are matched against
    // one selection.
    FAnalyzeList = ParseAnalyseRows(rows, selected);
  } catch (...) {
    StopWaitCursor();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
  FdlSelectForOptimize->Clear();
  FdlSelectForOptimize->BeginUpdate();
  // All proposals start on the included side; the user takes out those that should not be changed.
  for (int i = 0; i < FAnalyzeList.size(); ++i)
    FdlSelectForOptimize->AddItemToRight(FAnalyzeList[i].first, -1, i);
  FdlSelectForOptimize->EndUpdate();
  FpaTableEmpty->setVisible(FAnalyzeList.isEmpty());
  if (FAnalyzeList.isEmpty())
    FpaTableEmpty->raise();
  return true;
}

// Asks for at least one ticked field on the fields page and one included field on the proposals
// page. Other pages set no condition.
bool TfmOptimizeFieldTypes::CanGoNext() const {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsSelectFields)
    return !SelectedFields().isEmpty();
  if (page == FtsSelectForOptimize)
    return !IncludedFields().isEmpty();
  return true;
}

// The base class sets the buttons first and this narrows the result, so the order matters. On the
// last page it is the Run button that depends on state: it is off while a worker exists.
void TfmOptimizeFieldTypes::UpdateButtons() {
  TfmWizard::UpdateButtons();
  if (pcWizard()->ActivePage() != tsFinish())
    aNext()->setEnabled(CanGoNext());
  else
    aReady()->setEnabled(!FThread);
}

// The analysis runs before the page changes, so the proposals are ready when their page appears,
// and an error keeps the user on the fields page. Going back and pressing Next again repeats the
// query and resets the included fields.
void TfmOptimizeFieldTypes::NextPage() {
  if (pcWizard()->ActivePage() == FtsSelectFields && !Analyze())
    return;
  if (!CanGoNext())
    return;
  GoNext();
  UpdateButtons();
}

void TfmOptimizeFieldTypes::Run() {
  if (FThread || !FDatabase)
    return;
  QList<QPair<QString, QString>> included;
  // Pairs each included name with its type, in the order of the included list: names b, a with
  // proposals (a, INT), (b, CHAR) give (b, CHAR), (a, INT).
  for (const QString &name : IncludedFields())
    for (const auto &entry : FAnalyzeList)
      if (entry.first == name)
        included << entry;
  FpbProgress->setRange(0, int(included.size()));
  FpbProgress->setValue(0);
  FmmLog->clear();
  FThread = new TOptimizeFieldTypesThread(FDatabase, FTableName, included, this);
  // Queued, so the slots run in the wizard's thread, where widgets may be touched. Both
  // connections are made before start, so no early report is lost.
  connect(FThread, &TWizardWorker::Progress, this, &TfmOptimizeFieldTypes::ThreadProgress,
          Qt::QueuedConnection);
  connect(FThread, &QThread::finished, this, &TfmOptimizeFieldTypes::ThreadFinished,
          Qt::QueuedConnection);
  aBack()->setEnabled(false);
  aReady()->setEnabled(false);
  FThread->start();
}

// Runs in the window's thread. Start, end and wtFailed reports fall through without effect, as the
// end of the work is handled by ThreadFinished.
void TfmOptimizeFieldTypes::ThreadProgress(int code, const QString &text) {
  if (code == wtText || code == wtError)
    FmmLog->appendPlainText(text);
  else if (code == wtStep)
    FpbProgress->setValue(FpbProgress->value() + 1);
}

void TfmOptimizeFieldTypes::ThreadFinished() {
  // The outcome must be read before the thread is deleted on the next line. Clearing FThread then
  // lets UpdateButtons enable Run again and lets done close the wizard.
  const bool clean = FThread && !FThread->FinishedWithErrors();
  delete FThread;
  FThread = nullptr;
  // The table editor reloads the changed columns.
  if (clean && FTableHandle)
    SendWindowMessage(FTableHandle, 0x46C, 45572, 0);
  // The worker changed the table through its own database object, so the window's metadata still
  // holds the old types until this refresh. After an error or an abort it is not refreshed here.
  if (clean && FDatabase)
    if (TMyTable *table = FDatabase->Tables()->FindByName(FTableName))
      table->Refresh();
  UpdateButtons();
  buCancel()->setText(QStringLiteral("Close"));
}

// While FThread is set the call returns without closing, whatever the result asked for. Accept and
// reject both come through here, so Cancel and Escape are held back as well.
void TfmOptimizeFieldTypes::done(int result) {
  // A running change is not left behind.
  if (FThread)
    return;
  TfmWizard::done(result);
}

// The database is set before the table name because SetTableName reads the fields from it. The
// wizard is not modal, so this returns at once, and it deletes itself on closing; a caller must
// not keep the returned pointer beyond that.
TfmOptimizeFieldTypes *ShowOptimizeFieldTypesWizard(const QString &table, TMyDatabase *database,
                                                    QWidget *tableEditor) {
  auto *wizard = CreateForm<TfmOptimizeFieldTypes>();
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->SetDatabase(database);
  wizard->SetTableName(table);
  wizard->SetTableHandle(tableEditor);
  wizard->setModal(false);
  wizard->show();
  return wizard;
}

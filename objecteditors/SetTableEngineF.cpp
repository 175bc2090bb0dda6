/*
 * Walks the user through changing the storage engine of chosen tables and runs the change on a
 * worker thread. Leaving the Database page connects, fills the table list and the engine list, and
 * puts in what a loaded template asked for. Run hands the choices to the thread, whose reports
 * come back as queued signals and go into the log. A set FThread is the sign that a conversion is
 * under way: Run, done and StillClose hold back while it lasts, and ThreadFinished clears it.
 * Database() looks the choice up afresh, since it can be unregistered meanwhile.
 */
#include "objecteditors/SetTableEngineF.h"

#include "appcore/BaseServer.h"
#include "foundation/core/SafeThread.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/TableWizardRules.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WizardWithTemplateF.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// --- the table list ---------------------------------------------------------------

TMySelectObjectsWithEngineFrame::TMySelectObjectsWithEngineFrame(QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("frmSelectObjects"));
  FdlObjects = new TExtraDualList(this);
  FdlObjects->setObjectName(QStringLiteral("dlObjects"));
  FdlObjects->SetLeftCaption(QStringLiteral("Available"));
  FdlObjects->SetRightCaption(QStringLiteral("Selected tables"));
  // Both sides get the same columns and widths, so a table keeps its engine in view when it moves
  // across.
  for (TTreeList *list : {FdlObjects->LeftListView(), FdlObjects->RightListView()}) {
    list->CreateColumn(QStringLiteral("Engine"));
    list->Columns(0)->SetWidth(200);
    list->header()->setSectionsMovable(false);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Wide enough to show the engine beside the 200 pixels of the name.
    list->setMinimumWidth(list->Columns(0)->Width() + list->header()->defaultSectionSize() +
                          2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
  }
  FdlObjects->SetSortEnabled(true);
  // The lists hold names and ask here for the engine text, so it comes from the metadata at that
  // moment. Without a database, or for a name no longer found, the column stays blank.
  FdlObjects->OnGetAdditionalColumnsText = [this](QObject *, const QString &name, int, bool,
                                                  QString &text) {
    TMyTable *table = FDatabase ? FDatabase->Tables()->FindByName(name) : nullptr;
    text = table ? table->EngineName() : QString();
  };
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FdlObjects);
}

// FDatabase is set before the list is filled because the Engine column's callback reads it. Both
// sides are emptied first, so a null database leaves an empty list and an earlier selection is
// lost.
void TMySelectObjectsWithEngineFrame::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  FdlObjects->Clear();
  if (!database)
    return;
  // NextPage has already connected under its waiting panel; this plain connect serves a caller
  // that has not.
  if (!database->Active())
    database->Connect();
  // Tables created since the names were read are listed too.
  database->Tables()->RefreshNames();
  // Has to come before the loop, whose filter goes by each table's engine.
  database->Tables()->RefreshBaseProperties();
  FdlObjects->BeginUpdate();
  int order = 0;
  // The order number grows with the listed tables, not with i: for an InnoDB, a MERGE and another
  // InnoDB table the two listed ones get 0 and 1, without a gap.
  for (int i = 0; i < database->Tables()->Count(); ++i) {
    TMyTable *table = database->Tables()->GetItems(i);
    if (!IsMergeOrFederatedEngine(table->EngineName()))
      FdlObjects->AddItemToLeft(table->Name(), 2, order++);
  }
  FdlObjects->EndUpdate();
}

QStringList TMySelectObjectsWithEngineFrame::SelectedTables() const {
  QStringList names;
  FdlObjects->FillRightList(names);
  return names;
}

// Call it after SetDatabase, which empties the right side and offers the names on the left.
void TMySelectObjectsWithEngineFrame::SelectTables(const QStringList &names) {
  for (const QString &name : names)
    FdlObjects->MoveToRight(name);
}

// --- the thread ---------------------------------------------------------------------

TSetTableEngineThread::TSetTableEngineThread(TMyDatabase *source, const QStringList &tables,
                                             TMyTableType engine, QObject *parent)
    : TWizardWorker(source, parent), FTables(tables), FEngine(engine) {}

// Runs in the worker thread on the database object it is handed, so it touches no widget and
// speaks through Report and Fail. Cancelling is looked at between tables: an ALTER already sent is
// not broken off here, and tables converted before the cancel keep their new engine.
void TSetTableEngineThread::Work(TMyDatabase &database) {
  const QString engine = TMyStorageEngine::GetTableTypeAsString(FEngine);
  for (const QString &table : FTables) {
    // Thrown outside the try below, whose catch would otherwise take the abort for one failed
    // table and go on with the next.
    if (Cancelled())
      throw EAbort(QStringLiteral("Operation aborted"));
    Report(wtText, QStringLiteral("Changing engine of the table '%1' to %2...").arg(table, engine));
    try {
      database.ExecQuery(EngineAlterSql(table, FEngine));
      Report(wtText, QStringLiteral("Done"));
    } catch (...) {
      // One table that cannot be converted does not stop the others.
      Fail(ExceptionMessage(std::current_exception()));
    }
    // Counted for a failed table too, so three tables with one failure still make three steps.
    Report(wtStep);
  }
}

// --- the wizard -------------------------------------------------------------------

TfmSetTableEngine::TfmSetTableEngine(QWidget *owner) : TfmWizard(owner) {
  setObjectName(QStringLiteral("fmSetTableEngine"));
  // A window of its own with a minimize button, as the other service wizards.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  if (SharedMenuImages()->HasImage(GetIconIndex()))
    setWindowIcon(SharedMenuImages()->Icon(GetIconIndex()));
  AssignHelpContext(10280);
  wipWizard()->SetCaption(QStringLiteral("Change Table Engine"));
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Change Table Engine!\nThis wizard allows you to change tables engine in "
      "the specified database."));
  laWill()->setText(
      QStringLiteral("The wizard allows changing table engines in several tables simultaneously."));
  tsBegin()->SetHelpContext(10281);

  // The pages' order matters further down: the Database page is item 1, the Tables page item 2 and
  // the finish page item 3 in the SetPageInfoItem calls.
  FtsDatabase = AddPage(QStringLiteral("Database"), QStringLiteral("tsDatabase"));
  auto *dbForm = new QFormLayout(FtsDatabase);
  FcbDatabase = new QComboBox(FtsDatabase);
  FcbDatabase->setObjectName(QStringLiteral("cbDatabase"));
  dbForm->addRow(QStringLiteral("&Database"), FcbDatabase);

  FtsTables = AddPage(QStringLiteral("Tables"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(10282);
  auto *tables = new QVBoxLayout(FtsTables);
  auto *engineRow = new QFormLayout;
  FcbTableEngine = new QComboBox(FtsTables);
  FcbTableEngine->setObjectName(QStringLiteral("cbTableEngine"));
  engineRow->addRow(QStringLiteral("&Change engine to"), FcbTableEngine);
  FSelectFrame = new TMySelectObjectsWithEngineFrame(FtsTables);
  auto *templates = new QHBoxLayout;
  auto *buLoad = new QPushButton(QStringLiteral("&Load Template..."), FtsTables);
  buLoad->setObjectName(QStringLiteral("buLoadTemplate"));
  auto *buSave = new QPushButton(QStringLiteral("&Save Template..."), FtsTables);
  buSave->setObjectName(QStringLiteral("buSaveTemplate"));
  templates->addStretch();
  templates->addWidget(buLoad);
  templates->addWidget(buSave);
  tables->addLayout(engineRow);
  tables->addWidget(FSelectFrame, 1);
  tables->addLayout(templates);

  FmmLog = new QPlainTextEdit(tsFinish());
  FmmLog->setObjectName(QStringLiteral("mmLog"));
  FmmLog->setReadOnly(true);
  // Relies on the finish page being laid out by a QVBoxLayout. The log goes in at index 0, which
  // pushes the item that stood there to index 1, the one whose stretch is taken away below.
  auto *finish = static_cast<QVBoxLayout *>(tsFinish()->layout());
  finish->insertWidget(0, FmmLog, 1);
  // The log takes the page down to the closing line; the page's own spacer
  // would keep half of it empty.
  finish->setStretch(1, 0);
  laReady()->setText(QStringLiteral("Click the \"Run\" button to start engine changing process."));

  SetPageInfoItem(1, QStringLiteral("Specify the host and database to change engine"));
  SetPageInfoItem(2, QStringLiteral("Select options and tables to change engine"));
  SetPageInfoItem(3, QStringLiteral("Click the \"Run\" button to start engine changing process."));
  // The wizard's usual size leaves the two table lists too narrow for their
  // engine column.
  resize(size().expandedTo(minimumSizeHint()));

  // Other kinds of database are left out. The pointer is stored as a QObject pointer because
  // SetDatabase searches for that same variant type with findData.
  for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
    if (qobject_cast<TMyDatabase *>(db))
      FcbDatabase->addItem(db->Alias(), QVariant::fromValue<QObject *>(db));
  // Connected after the box is filled, so the filling does not rewrite the caption for each entry;
  // the call at the constructor's end sets it once.
  connect(FcbDatabase, &QComboBox::currentIndexChanged, this, [this] { FormatCaption(); });
  // Takes off the connections from Next to this window made so far. One left in place would run
  // beside NextPage, which moves on by itself through GoNext.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, &TfmSetTableEngine::NextPage);
  // Next on the Tables page depends on the right list not being empty, so every move between the
  // sides has to recheck the buttons.
  FSelectFrame->dlObjects()->OnItemAdded = [this](QObject *) { UpdateButtons(); };
  FSelectFrame->dlObjects()->OnItemRemoved = [this](QObject *) { UpdateButtons(); };
  connect(buLoad, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("Templates (*.ini)"));
    dialog.setObjectName(QStringLiteral("dlgLoadTemplate"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    const QString file = dialog.selectedFiles().first();
    QString error;
    QStringList damaged;
    // Damaged sections do not make the load fail: the template is taken and the user is told which
    // sections were affected.
    if (!LoadTemplate(file, &error, &damaged))
      ShowErrorMessage(error);
    else if (!damaged.isEmpty())
      ShowErrorMessage(TfmWizardWithTemplate::DamagedTemplateText(file, damaged));
  });
  connect(buSave, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                      QStringLiteral("Templates (*.ini)"));
    // An empty name means that the file dialog was cancelled.
    if (!file.isEmpty())
      SaveTemplate(file);
  });
  FormatCaption();
}

// The thread is a child of this window, and Qt aborts the program when a running QThread is
// destroyed. So it is told to stop and waited for before the base destructors delete the children.
TfmSetTableEngine::~TfmSetTableEngine() {
  if (FThread) {
    FThread->Cancel();
    TSafeThread::WaitServingCalls(FThread);
  }
}

TManagerDatabase *TfmSetTableEngine::GetManagerDatabase() const {
  return Database();
}

// Null is ruled out first because Database() can be null as well, and two nulls would otherwise
// count as the same database.
bool TfmSetTableEngine::IsSameDatabase(TManagerDatabase *database) const {
  return database && database == Database();
}

void TfmSetTableEngine::StillClose() {
  // A running conversion keeps the window until it ends.
  if (!FThread)
    PostClose();
}

void TfmSetTableEngine::changeEvent(QEvent *event) {
  TfmWizard::changeEvent(event);
  HideWhenMinimized(this, event);
}

// The stored pointer may be stale, so it is looked up among the registrations before qobject_cast
// reads the object behind it.
TMyDatabase *TfmSetTableEngine::Database() const {
  // The box keeps the registrations it was filled with; one unregistered
  // since is freed and no choice.
  return qobject_cast<TMyDatabase *>(
      FindRegisteredDatabase(FcbDatabase->currentData().value<QObject *>()));
}

// A database that is not in the box leaves the present choice alone. The caption is set here as
// well because the box sends no signal when the index stays the same.
void TfmSetTableEngine::SetDatabase(TManagerDatabase *database) {
  const int index = FcbDatabase->findData(QVariant::fromValue<QObject *>(database));
  if (index >= 0)
    FcbDatabase->setCurrentIndex(index);
  FormatCaption();
}

// Gives host and port as one text, such as localhost:3306. SaveTemplate writes it and LoadTemplate
// compares against it, so another format would make stored templates name an unknown host.
QString TfmSetTableEngine::HostText(TMyDatabase *database) const {
  return database ? database->Host() + QLatin1Char(':') + database->Port() : QString();
}

void TfmSetTableEngine::FormatCaption() {
  TMyDatabase *db = Database();
  setWindowTitle(
      db && !db->Name().isEmpty()
          ? QStringLiteral("Change Table Engine Wizard - [Database: %1]").arg(db->Alias())
          : QStringLiteral("Change Table Engine Wizard"));
  // Comes after the title is set, because the window bar button takes its caption from
  // windowTitle(). The hook may be empty.
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

void TfmSetTableEngine::FillEngines() {
  FcbTableEngine->clear();
  TMyDatabase *db = Database();
  if (!db)
    return;
  for (TMyTableType type : OfferedEngines(*db))
    FcbTableEngine->addItem(TMyStorageEngine::GetTableTypeAsString(type), int(type));
  // The template's engine goes first, then InnoDB. If the server offers neither, findData gives -1
  // and the max turns that into 0, the first entry. FLoadedEngine is reset so that a template
  // decides one filling of the list and no later one.
  const int wanted = FLoadedEngine >= 0 ? FLoadedEngine : int(TMyTableType::myttInnoDB);
  FLoadedEngine = -1;
  FcbTableEngine->setCurrentIndex(std::max(0, FcbTableEngine->findData(wanted)));
}

// Only the step off the Database page does work; from the others it just moves on. A failure or a
// cancelled connect returns before GoNext, so the user stays on the page. Coming back and pressing
// Next again rebuilds both lists.
void TfmSetTableEngine::NextPage() {
  if (pcWizard()->ActivePage() == FtsDatabase) {
    TMyDatabase *db = Database();
    try {
      // The wait for the server is spent off the window's thread, under the
      // waiting panel with Cancel over the wizard; a cancelled wait keeps
      // the page.
      if (db && !db->Active() &&
          !ConnectWithWaitingPanel(
              this, db,
              GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                  QStringLiteral("Connecting to %s on %s..."),
                                  {db->Name(), GetDatabaseHostDisplayName(db)})))
        return;
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
      return;
    }
    try {
      StartWaitCursor(true);
      FSelectFrame->SetDatabase(db);
      // The wait cursor is taken off on both ways out, and in the catch before the message box
      // opens.
      StopWaitCursor();
    } catch (...) {
      StopWaitCursor();
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
      return;
    }
    FillEngines();
    // Follows SetDatabase, which would have cleared the selection. The names are then dropped, so
    // the next pass does not select them again.
    FSelectFrame->SelectTables(FLoadedTables);
    FLoadedTables.clear();
  }
  GoNext();
  UpdateButtons();
}

// The base sets its own states first and the page's conditions then override them. An engine index
// below 0 means an empty engine list, with which Run would do nothing.
void TfmSetTableEngine::UpdateButtons() {
  TfmWizard::UpdateButtons();
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == FtsDatabase)
    aNext()->setEnabled(Database() != nullptr);
  else if (page == FtsTables)
    aNext()->setEnabled(!FSelectFrame->SelectedTables().isEmpty() &&
                        FcbTableEngine->currentIndex() >= 0);
  else if (page == tsFinish())
    aReady()->setEnabled(!FThread);
  else
    aNext()->setEnabled(true);
}

void TfmSetTableEngine::Run() {
  TMyDatabase *db = Database();
  if (FThread || !db || FcbTableEngine->currentIndex() < 0)
    return;
  FmmLog->clear();
  // The thread gets its own copy of the names and the engine, so later changes on the pages do not
  // reach a running conversion.
  FThread = new TSetTableEngineThread(db, FSelectFrame->SelectedTables(),
                                      TMyTableType(FcbTableEngine->currentData().toInt()), this);
  // Queued because the reports come from the worker thread, while the log may be touched only in
  // the window's thread. Step reports carry nothing for the log and are passed over.
  connect(
      FThread, &TWizardWorker::Progress, this,
      [this](int code, const QString &text) {
        if (code == wtText || code == wtError)
          FmmLog->appendPlainText(text);
      },
      Qt::QueuedConnection);
  connect(FThread, &QThread::finished, this, &TfmSetTableEngine::ThreadFinished,
          Qt::QueuedConnection);
  aBack()->setEnabled(false);
  aReady()->setEnabled(false);
  FThread->start();
}

// FThread has to be null before UpdateButtons, which enables Run by it; done lets the window close
// again from here on. The base properties are read again so that the lists show the new engines.
void TfmSetTableEngine::ThreadFinished() {
  delete FThread;
  FThread = nullptr;
  if (TMyDatabase *db = Database())
    db->Tables()->RefreshBaseProperties();
  UpdateButtons();
  buCancel()->setText(QStringLiteral("Close"));
}

// QDialog sends both accept and reject through here, so a running conversion keeps the dialog open
// whichever way it is dismissed.
void TfmSetTableEngine::done(int result) {
  if (FThread)
    return;
  TfmWizard::done(result);
}

// Looks for a registration with the template's host and database before changing anything, so a
// refused template leaves the wizard as it was. The host is compared without regard to case, the
// database name exactly. If several registrations match, the last one is chosen.
bool TfmSetTableEngine::LoadTemplate(const QString &fileName, QString *error,
                                     QStringList *damaged) {
  TMemIniFile ini(fileName);
  const TEngineTemplate entries = LoadEngineTemplate(ini);
  int found = -1;
  bool hostKnown = false;
  for (int i = 0; i < FcbDatabase->count(); ++i) {
    auto *db = qobject_cast<TMyDatabase *>(
        FindRegisteredDatabase(FcbDatabase->itemData(i).value<QObject *>()));
    if (!db || HostText(db).compare(entries.Host, Qt::CaseInsensitive) != 0)
      continue;
    // Kept apart from found to pick the message: a host that matches while no database name does
    // is reported as an unknown database, not an unknown host.
    hostKnown = true;
    if (db->Name() == entries.Database)
      found = i;
  }
  if (!hostKnown || found < 0) {
    if (error)
      *error =
          !hostKnown
              ? QStringLiteral("Unknown host name '%1' in the template file.").arg(entries.Host)
              : QStringLiteral("Unknown database name '%1' in the template file.")
                    .arg(entries.Database);
    return false;
  }
  FcbDatabase->setCurrentIndex(found);
  // Engine and tables are only put aside here, since the lists belong to the database; NextPage
  // applies them once it has filled those lists.
  FLoadedEngine = entries.Engine;
  FLoadedTables = entries.Tables;
  if (damaged)
    *damaged = entries.DamagedSections;
  return true;
}

void TfmSetTableEngine::SaveTemplate(const QString &fileName) {
  TMemIniFile ini(fileName);
  TEngineTemplate entries;
  TMyDatabase *db = Database();
  entries.Host = HostText(db);
  entries.Database = db ? db->Name() : QString();
  entries.Tables = FSelectFrame->SelectedTables();
  entries.Engine = FcbTableEngine->currentData().toInt();
  SaveEngineTemplate(ini, entries);
  // The entries are collected in memory until this call writes them to the file.
  ini.UpdateFile();
}

// The window deletes itself when closed, so the caller must not delete it, nor use the returned
// pointer after that.
TfmSetTableEngine *ShowSetTableEngineWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmSetTableEngine>();
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->SetDatabase(database);
  wizard->setModal(false);
  wizard->show();
  return wizard;
}

/*
 * Searches the objects of a database for a text on a worker thread and lists what it finds in a
 * tree. The thread walks the collections the server kind names and sends progress and batches of
 * found names; ThreadMessage files the names under their kinds, and ThreadEnded opens the results.
 * The matching lines do not travel with the names: ShowResult loads a definition when its node is
 * shown and searches it again with the window's own matcher. A toolbar drop-down holds a copy of
 * the tree, and focus passes between the two under a guard flag. OpenMetadataSearch reuses an open
 * search window where there is one.
 */
#include "frames/BaseMetaSearchF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/SearchEngine.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "frames/FindTextF.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/ThreadProgress.h"
#include "frames/TreeCountCell.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/krTitlePanel.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A match node's place in the definition.
class TMatchData : public TTreeNodeObject {
public:
  TMatchData(int pos, int len) : Pos(pos), Len(len) {}
  // The zero-based offset in the whole definition and the length, as FindMatchLines gives them.
  // The node owns this object, and ShowResult reads it for the marks and the caret.
  int Pos, Len;
};

bool IsLineBreak(QChar c) {
  return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

// --- matching lines -----------------------------------------------------------

QList<TMetaSearchMatch> FindMatchLines(IStringMatcher &matcher, const QString &text,
                                       const QString &pattern, TStringSearchOptions options) {
  // The matcher counts from 1, the result from 0. In "a\r\n  bc" a search for "b" reports 6, so
  // pos is 5; the line runs from 3 up to 7 and is trimmed to "bc", while pos still counts from the
  // start of the text. A line with two matches is listed twice, and a match running over a line
  // break shows just the line it starts in.
  QList<TMetaSearchMatch> matches;
  if (text.isEmpty() || pattern.isEmpty())
    return matches;
  // Searching down is asked for whatever direction the user chose, so that the lines are listed
  // from top to bottom.
  matcher.Init(text, pattern, options | soDown);
  while (matcher.FindNext()) {
    const int pos = matcher.MatchPos() - 1;
    int start = pos;
    while (start > 0 && !IsLineBreak(text[start - 1]))
      --start;
    int end = pos;
    while (end < text.size() && !IsLineBreak(text[end]))
      ++end;
    matches.append({pos, matcher.MatchLen(), text.mid(start, end - start).trimmed()});
  }
  return matches;
}

namespace {

// A text is found as it stands and also as a definition writes it: a name
// with every backquote doubled (between backquotes), a comment or another
// string with every quote doubled or escaped and every backslash escaped
// (between quotes). The searches go side by side, the matches come in the
// search's order, and the longer form is taken where two start at once.
// Case, whole words and the direction are those of every other search.
class TWrittenFormsMatcher : public IStringMatcher {
public:
  // The text itself comes first, then each written form that differs from those before it. "it's"
  // gives three forms: it's, it''s and it\'s. "a\b" gives two: a\b and a\\b. A text without
  // backquotes, quotes and backslashes gives one, which CreateSearchMatcher uses to choose the
  // plain matcher.
  static QStringList Forms(const QString &pattern) {
    QStringList forms{pattern};
    auto add = [&forms](const QString &form) {
      if (!forms.contains(form))
        forms << form;
    };
    add(QString(pattern).replace(QLatin1Char('`'), QStringLiteral("``")));
    const QString escaped = QString(pattern).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    add(QString(escaped).replace(QLatin1Char('\''), QStringLiteral("''")));
    add(QString(escaped).replace(QLatin1Char('\''), QStringLiteral("\\'")));
    // Adds something new just for a text with both a quote and a backslash: the quotes doubled,
    // the backslashes left single.
    add(QString(pattern).replace(QLatin1Char('\''), QStringLiteral("''")));
    return forms;
  }
  // A merge of the forms' searches: each matcher with Found set already stands on a match not yet
  // returned, and the nearest one in the search direction is picked. A form whose search has run
  // out is passed over, and when none is left the position and length go back to 0.
  bool FindNext() override {
    const bool down = FOptions & soDown;
    int best = -1;
    for (int i = 0; i < int(FForms.size()); ++i) {
      if (!FForms[i].Found)
        continue;
      if (best < 0) {
        best = i;
        continue;
      }
      const TTunedBoyerMooreMatcher &a = FForms[i].Matcher, &b = FForms[best].Matcher;
      if (a.MatchPos() == b.MatchPos()
              ? a.MatchLen() > b.MatchLen()
              : (down ? a.MatchPos() < b.MatchPos() : a.MatchPos() > b.MatchPos()))
        best = i;
    }
    if (best < 0) {
      FPos = FLen = 0;
      return false;
    }
    // A match at 10 of length 4 covers 10 to 13: another form's match at 12 is skipped, one at 14
    // is kept for the next call. The form just taken overlaps itself, so the loop below is also
    // what moves it on; without it the same match would come back again and again.
    FPos = FForms[best].Matcher.MatchPos();
    FLen = FForms[best].Matcher.MatchLen();
    // A match of another form inside the one taken is the same text.
    for (TForm &form : FForms)
      while (form.Found && form.Matcher.MatchPos() < FPos + FLen &&
             form.Matcher.MatchPos() + form.Matcher.MatchLen() > FPos)
        form.Found = form.Matcher.FindNext();
    return true;
  }
  // Forms depend on the pattern, so they are rebuilt on each call; the inner matchers need their
  // text before Start looks for the first matches.
  void Init(const QString &text, const QString &pattern, TStringSearchOptions options) override {
    FOptions = options;
    const QStringList forms = Forms(pattern);
    FForms.resize(forms.size());
    for (int i = 0; i < int(forms.size()); ++i)
      FForms[i].Matcher.Init(text, forms[i], options);
    Start();
  }
  int MatchPos() const override { return FPos; }
  int MatchLen() const override { return FLen; }
  // The matches held ahead belong to the old range, so each form has to search anew.
  void SetRange(int first, int last) override {
    for (TForm &form : FForms)
      form.Matcher.SetRange(first, last);
    Start();
  }

private:
  // One way of writing the pattern. While Found is true its matcher stands on the next match to be
  // offered.
  struct TForm {
    TTunedBoyerMooreMatcher Matcher;
    bool Found = false;
  };
  // Looks one match ahead in each form without reporting it: the position stays 0 until FindNext
  // picks one.
  void Start() {
    FPos = FLen = 0;
    for (TForm &form : FForms)
      form.Found = form.Matcher.FindNext();
  }

  std::vector<TForm> FForms;
  TStringSearchOptions FOptions = soDown;
  int FPos = 0, FLen = 0;
};

} // namespace

// A regular expression is taken as it is, without the written forms, since doubling its
// backslashes would change its meaning. The matcher of several forms is made just for a text that
// has more than one.
std::unique_ptr<IStringMatcher> CreateSearchMatcher(const TSearchInfo &info) {
  if (info.Has(soRegExpr))
    return std::make_unique<TRegExMatcher>();
  if (TWrittenFormsMatcher::Forms(info.TextToSearch).size() > 1)
    return std::make_unique<TWrittenFormsMatcher>();
  return std::make_unique<TTunedBoyerMooreMatcher>();
}

// --- the thread ---------------------------------------------------------------

TSearchMetadataThread::TSearchMetadataThread(TfmBaseMetaSearch *owner)
    : TDatabaseCopyThread(owner, owner ? owner->ManagerDatabase() : nullptr) {
  // The thread works on its own copy of the settings and its own matcher, so a search started
  // later from the window cannot change them under a running one.
  if (owner)
    FInfo = owner->SearchInfo();
  FMatcher = CreateSearchMatcher(FInfo);
}

TSearchMetadataThread::~TSearchMetadataThread() = default;

// An item that is not a TMetaObject has no definition and gives an empty text.
QString TSearchMetadataThread::GetSearchText(TMetaNamedItem *object) {
  auto *meta = qobject_cast<TMetaObject *>(object);
  return meta ? meta->Definition() : QString();
}

// A null item is refused here, which is why SearchItems can pass on what the collection returned
// without a test. With no server kind every other item counts as visible.
bool TSearchMetadataThread::IsSearchable(TMetaNamedItem *object) {
  TBaseServer *server = GetServerKind();
  return object && (!server || server->IsObjVisible(object));
}

// The codes of wmSearchProgress used here: 1 opens a stretch of work with its item count, 2
// follows for an item handled, and 7 ends the run, with value 1 and a text when it failed.
void TSearchMetadataThread::ProgressStart(int count) {
  Post(wmSearchProgress, 1, count);
  SendStatus(GetMessageString(QStringLiteral("sPreparing"), QStringLiteral("Preparing...")));
}

// Answering true restarts the clock, so ask just where a status is then sent. The first call is
// due at once because the clock has not been started.
bool TSearchMetadataThread::StatusDue() {
  if (FStatusClock.isValid() && FStatusClock.elapsed() < kStatusInterval)
    return false;
  FStatusClock.start();
  return true;
}

// A batch holds names of a single type, the one in FFoundType, joined by zero characters as
// ThreadMessage splits them. An empty batch is not sent.
void TSearchMetadataThread::FlushFound() {
  if (FFound.isEmpty())
    return;
  Send(wmSearchFound, 1, FFoundType, FFound.join(QChar(0)));
  FFound.clear();
  FFoundClock.start();
}

// The window waits for no status of every object and takes the found ones
// in batches: a search of thousands of objects is not held up by as many
// round trips to it.
void TSearchMetadataThread::SearchItems(TRefreshableMetaCollection *collection) {
  TBaseServer *server = GetServerKind();
  const int count = collection->Count();
  // Opens the progress anew with the number of items to search, as a refresh before it may have
  // counted its own steps.
  ProgressStart(count);
  const bool down = FInfo.Has(soDown);
  const bool items = qobject_cast<TMetaNamedItemCollection *>(collection) != nullptr;
  FFound.clear();
  FFoundClock.start();
  for (int n = 0; n < count && !Terminated(); ++n) {
    // Searching up visits the items from the last to the first: with 3 items the order is 2, 1, 0.
    const int i = down ? n : count - 1 - n;
    TMetaNamedItem *item = items ? collection->GetItems(i) : GetCollectionItem(collection, i);
    if (!IsSearchable(item))
      continue;
    const int image = server ? server->GetObjectImgIndex(item, false) : -1;
    if (StatusDue())
      SendStatus(GetMessageStringFmt(
          QStringLiteral("sSearching"), QStringLiteral("Searching in %s - %s"),
          {server ? server->GetObjectNames(image) : QString(), item->Name()}));
    Post(wmSearchProgress, 2, -1);
    // Objects with these two images are matched by their name, all others by the text
    // GetSearchText returns.
    const QString text = image == 31 || image == 32 ? item->Name() : GetSearchText(item);
    // One matcher serves all items and is set to each text in turn. The first match is enough
    // here; the window works out the lines when the object is shown.
    FMatcher->Init(text, FInfo.TextToSearch, FInfo.StringSearchOptions);
    if (FMatcher->FindNext()) {
      const std::unique_ptr<TExplorerObject> object = TExplorerObject::MakeByObj(item);
      const int type = ImageIndexToObjectType(image);
      // Names of another type must leave before FFoundType changes: with type 2 pending and a find
      // of type 3, the batch goes out as 2 and the new one starts as 3.
      if (type != FFoundType)
        FlushFound();
      FFoundType = type;
      FFound << object->GetDisplayName();
      // The age of a batch is checked when something is found, so a last batch may still be
      // waiting when the loop ends; the flush after the loop sends it, also after a stop.
      if (FFoundClock.elapsed() >= kStatusInterval)
        FlushFound();
    }
  }
  FlushFound();
}

void TSearchMetadataThread::Execute() {
  if (!Database() || !WaitForOwner())
    return;
  TManagerDatabase *db = Database();
  TBaseServer *server = GetServerKind();
  try {
    ConnectCopy();
    SendStatus(GetMessageStringFmt(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                                   {db->Alias()}));
    // Without a server kind there is nothing to walk, so inside the loop and its callbacks server
    // is not null and is used without a test.
    const int kinds = server ? server->GetSearchTypeCount(db) : 0;
    for (int k = 0; k < kinds && !Terminated(); ++k) {
      const int image = server->GetSearchTypes(db, k);
      TRefreshableMetaCollection *collection =
          server->GetItemsByQDOType(ImageIndexToObjectType(image), db);
      if (!collection)
        continue;
      // Both callbacks capture this thread, so they must not stay on the collection once it has
      // been handled; unhook takes them off on the normal way out and on an exception.
      collection->OnBeforeRefresh = [this](TRefreshableMetaCollection *, int count) {
        ProgressStart(count);
      };
      collection->OnRefreshing = [this, server](QObject *, TMetaNamedItem *object, int, bool &stop,
                                                const QVariant &) {
        // A long refresh can be broken off just through this flag, which is renewed for each
        // object reported.
        stop = Terminated();
        if (StatusDue())
          SendStatus(GetMessageStringFmt(
              QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
              {object ? server->GetObjectNames(server->GetObjectImgIndex(object, false))
                      : QString()}));
        Post(wmSearchProgress, 2, -1);
      };
      auto unhook = [collection] {
        collection->OnBeforeRefresh = nullptr;
        collection->OnRefreshing = nullptr;
      };
      try {
        // A collection that is already loaded is searched as it stands, without another refresh.
        if (!collection->Refreshed()) {
          BeforeCollectionRefresh(collection);
          collection->RefreshIfNeed();
        }
        SearchCollection(collection);
      } catch (...) {
        unhook();
        // Passed on to the handler around the loop, so a failure in one collection ends the whole
        // search and is reported once.
        throw;
      }
      unhook();
    }
    // A stopped run sends no closing message of its own; the window learns of the stop from its
    // own flag in ThreadEnded.
    if (!Terminated())
      Send(wmSearchProgress, 7, 0, QString());
  } catch (...) {
    if (!Terminated())
      Send(wmSearchProgress, 7, 1, ThreadErrorText(std::current_exception()));
  }
  CloseSession();
}

// --- the window ---------------------------------------------------------------

TfmBaseMetaSearch::TfmBaseMetaSearch(QWidget *owner)
    : TfmBaseDBDependTool(owner), FtlResults(new TTreeList), FbccResults(nullptr),
      FpaScriptHeader(new QLabel), FsbStatus(new TStatusBar), FpbProgress(new QProgressBar),
      FTimer(new QTimer(this)), FMatcher(std::make_unique<TTunedBoyerMooreMatcher>()) {
  setObjectName(QStringLiteral("fmBaseMetaSearch"));
  AssignHelpContext(919010);
  // Nothing here is compiled.
  aCompile()->setVisible(false);
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FpaScriptHeader->setObjectName(QStringLiteral("paScriptHeader"));
  UseTitleStripColors(FpaScriptHeader);
  FpaScriptHeader->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(FpaScriptHeader);
  FfrmDDL = CreateFrame<TBaseDDLFrame>(WorkArea());
  FfrmDDL->setObjectName(QStringLiteral("frmDDL"));
  layout->addWidget(FfrmDDL, 1);
  FsbStatus->setObjectName(QStringLiteral("sbStatus"));
  FsbStatus->SetPanelCount(2);
  FsbStatus->SetPanelWidth(0, -1);
  FsbStatus->SetPanelWidth(1, 80);
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FpbProgress->setTextVisible(false);
  FsbStatus->SetPanelControl(1, FpbProgress);
  FsbStatus->SetPanelVisible(1, false);
  layout->addWidget(FsbStatus);

  FtlResults->setObjectName(QStringLiteral("tlResults"));
  FtlResults->CreateColumn()->setObjectName(QStringLiteral("tlResultsData"));
  FtlResults->SetShowHeader(false);
  FtlResults->SetImages(SharedMenuImages());
  FtlResults->setExpandsOnDoubleClick(false);
  FtlResults->setMinimumHeight(100);
  FtlResults->installEventFilter(this);
  FtlResults->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *node) {
    ResultFocused(node);
  };
  FtlResults->OnNodeDblClick = [this](TTreeListNode *node) { ResultDblClick(node); };
  // Tree levels here and in the methods below: 0 is the database, 1 a kind of object, 2 a found
  // object, 3 a matching line. Just the first two are drawn specially, with a kind in bold and
  // with its count once it has results; for deeper nodes done is left alone.
  FtlResults->OnCustomDrawCell = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                        TTreeListNode *node, int, bool &done) {
    if (node->Level() > 1)
      return;
    QStyleOptionViewItem cell(option);
    cell.font.setBold(node->Level() == 0 || node->Count() > 0);
    if (node->Level() == 1 && node->Count() > 0)
      DrawCountedCell(FtlResults, painter, cell, node);
    else
      FtlResults->DefaultDrawCell(painter, cell, FtlResults->Model()->IndexOf(node));
    done = true;
  };
  // The results box: the same tree, reachable while the navigation bar is
  // closed. Drawn as the results tree is.
  // Made by the manager, which then knows it by name: a stored or reset
  // layout finds it there.
  FbccResults = BarManager()->CreateTreeCombo(QStringLiteral("bccResults"));
  FbccResults->SetCaption(QStringLiteral("Results"));
  FbccResults->SetWidth(200);
  TTreeList *dropDown = FbccResults->Tree();
  dropDown->setObjectName(QStringLiteral("tlcResultsTree"));
  dropDown->SetImages(SharedMenuImages());
  dropDown->OnCustomDrawCell = [dropDown](QPainter *painter, const QStyleOptionViewItem &option,
                                          TTreeListNode *node, int, bool &done) {
    if (node->Level() > 1)
      return;
    QStyleOptionViewItem cell(option);
    cell.font.setBold(node->Level() == 0 || node->Count() > 0);
    if (node->Level() == 1 && node->Count() > 0)
      DrawCountedCell(dropDown, painter, cell, node);
    else
      dropDown->DefaultDrawCell(painter, cell, dropDown->Model()->IndexOf(node));
    done = true;
  };
  FbccResults->OnChange = [this](TBarControlItem *) { DropDownChosen(); };
  FngExplorer = NavBar()->AddGroup(QStringLiteral("Explorer"), QStringLiteral("ngExplorer"));
  FngExplorer->SetControl(FtlResults);
  FngExplorer->SetVisible(false);

  FaSearch = ObjectActions()->AddAction(QStringLiteral("aSearch"), QStringLiteral("Search..."),
                                        QKeySequence(), QStringLiteral("Search"));
  FaNextMatch = ObjectActions()->AddAction(
      QStringLiteral("aNextMatch"), QStringLiteral("Next Search Match"),
      QKeySequence(Qt::CTRL | Qt::Key_F3), QStringLiteral("Next Search Match"));
  connect(FaSearch, &QAction::triggered, this, &TfmBaseMetaSearch::aSearchExecute);
  connect(FaNextMatch, &QAction::triggered, this, &TfmBaseMetaSearch::aNextMatchExecute);
  TBarManager *manager = BarManager();
  // Named, as a stored or reset layout finds its buttons by name.
  for (QAction *action : {FaSearch, FaNextMatch}) {
    TBarButton *button = manager->CreateActionButton(action);
    // The leading "a" of the action's name gives way to "bb": aSearch becomes bbSearch.
    button->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
    bmBar1()->ItemLinks()->Add(button);
  }
  bmBar1()->ItemLinks()->Add(FbccResults, true);
  auto addItem = [&](QAction *action, const QString &caption, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(caption, name);
    item->SetAction(action);
    // Given again after the action, whose own text differs: "Search..." there, "Search" here.
    item->SetCaption(caption);
    ngGeneral()->CreateLink(item);
  };
  addItem(FaSearch, QStringLiteral("Search"), QStringLiteral("nbiSearch"));
  addItem(FaNextMatch, QStringLiteral("Next search match"), QStringLiteral("nbiNextMatch"));

  // Restarted by each focus change, so walking through the results with the arrow keys loads a
  // definition just for the node where the user rests for half a second. A database or kind node
  // leaves the shown text as it is.
  FTimer->setInterval(500);
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, [this] {
    TTreeListNode *node = FtlResults->FocusedNode();
    if (node && node->Level() >= 2)
      ShowResult(node);
  });
  FfrmDDL->EditFrame()->setObjectName(QStringLiteral("frmEdit"));
  SetBusy(false);
}

// The results tree can still lose focus or repaint while the window is taken apart, so its
// callbacks and the event filter are removed first. The thread is detached from its owner before
// it is stopped and waited for, and freed after that.
TfmBaseMetaSearch::~TfmBaseMetaSearch() {
  FtlResults->OnFocusedNodeChanged = nullptr;
  FtlResults->OnCustomDrawCell = nullptr;
  FtlResults->removeEventFilter(this);
  if (FThread) {
    FThread->DetachOwner();
    StopThread(true);
  }
  FThread.reset();
}

QString TfmBaseMetaSearch::ObjectName() const {
  return GetMessageString(QStringLiteral("sSearchMetadata"), QStringLiteral("Search in Metadata"));
}

QString TfmBaseMetaSearch::WindowBarButtonCaption() const {
  return ObjectName();
}

QString TfmBaseMetaSearch::StatusText() const {
  return FsbStatus->PanelText(0);
}

// No other database may be chosen while a search is running.
bool TfmBaseMetaSearch::CanChangeDatabase() const {
  return FThreadTerminated;
}

void TfmBaseMetaSearch::FormatCaption() {
  // For the text abc on the alias db at 40 per cent the default caption reads "Search In Metadata
  // - [abc] - [db] - 40%".
  QString text = QStringLiteral("[%1]").arg(FSearchInfo.TextToSearch);
  if (ManagerDatabase())
    text += QStringLiteral(" - [%1]").arg(ManagerDatabase()->Alias());
  text = GetMessageStringFmt(QStringLiteral("sMetaSearchCaption"),
                             QStringLiteral("Search In Metadata - %s"), {text});
  // Both places are filled in one call on purpose: a "%2" within the searched text would be
  // replaced if the arguments were given one after the other.
  if (!FThreadTerminated && ShowProgress())
    text = QStringLiteral("%1 - %2%").arg(text, FExecPercent);
  setWindowTitle(text);
  TfmBaseDBDependTool::FormatCaption();
}

// The comparison has to come before the assignment. Its result waits in FSameInfo for
// SetManagerDatabase, which decides whether to search, so this method goes first.
void TfmBaseMetaSearch::SetSearchInfo(const TSearchInfo &info) {
  FSameInfo = info == FSearchInfo;
  FSearchInfo = info;
  FMatcher = CreateSearchMatcher(info);
}

void TfmBaseMetaSearch::SetManagerDatabase(TManagerDatabase *database) {
  // The results are kept when neither the database nor the settings have changed. An interrupted
  // search is the exception: asking for it again runs it again.
  if (database && database == ManagerDatabase() && FSameInfo && !FThreadStopped)
    return;
  TfmBaseDBDependTool::SetManagerDatabase(database);
  FfrmDDL->SetDatabase(database);
  FindSearchInfo().Database = database;
  FSearchInfo.Database = database;
  // The settings are now those being searched, so setting the same database once more does not
  // start over.
  FSameInfo = true;
  FormatCaption();
  if (database)
    StartSearch();
}

// FShownNode, FDatabaseNode and FKindNodes point into the results tree, so they have to be dropped
// whenever its nodes are; one kept by mistake would be used by the next AddResult or ShowResult.
void TfmBaseMetaSearch::ClearResults() {
  // The object shown goes with its results: its title and its text.
  FShownNode = nullptr;
  FpaScriptHeader->clear();
  FfrmDDL->SetText(QString());
  FtlResults->Clear();
  FbccResults->Tree()->Clear();
  FbccResults->SetText(QString());
  FDatabaseNode = nullptr;
  FKindNodes.clear();
  FSomethingFound = false;
}

void TfmBaseMetaSearch::StartSearch() {
  ClearResults();
  ShowResultsBox(false);
  StopThread(true);
  FThread.reset();
  FThreadTerminated = false;
  FSearchError.clear();
  FThread.reset(CreateThread());
  // With no thread the window must count as idle again, since StopThread, CanChangeDatabase and
  // DropDownChosen all go by this flag.
  if (!FThread) {
    FThreadTerminated = true;
    return;
  }
  FThread->PrepareRun();
  // Stopping the previous run may have set this flag; left set, the new run would be reported as
  // interrupted.
  FThreadStopped = false;
  SetBusy(true);
  FormatCaption();
  FThread->StartRun();
}

// A search that has already ended is not marked as stopped, because ThreadEnded and
// SetManagerDatabase read FThreadStopped as an interruption. With wait set, the call is meant to
// return after the run is over.
void TfmBaseMetaSearch::StopThread(bool wait) {
  if (!FThread || FThreadTerminated)
    return;
  FThreadStopped = true;
  FThread->StopRun(wait);
}

void TfmBaseMetaSearch::ThreadMessage(int message, int code, qint64 value, const QString &text) {
  if (message == wmSearchFound) {
    // code 1: the names of several found objects of one kind, between zero
    // characters (no name holds one).
    const QStringList names = code == 1 ? text.split(QChar(0)) : QStringList{text};
    if (names.isEmpty())
      return;
    FSomethingFound = true;
    TBaseServer *server = GetServerKind();
    const QString kind =
        server ? server->GetObjectName(GetObjectTypeImageIndex(int(value))) : QString();
    // A batch shows one notice, for its last name, however many names it adds to the tree.
    FfrmDDL->Start(GetMessageStringFmt(QStringLiteral("sObjectFound"),
                                       QStringLiteral("%s %s found"), {kind, names.last()}));
    for (const QString &name : names)
      AddResult(name, int(value));
    return;
  }
  if (code == 1)
    FfrmDDL->Start(
        GetMessageString(QStringLiteral("sPleaseWait"), QStringLiteral("Please wait...")));
  // Kept until ThreadEnded, which shows it in place of the "not found" text. Just the first line
  // of the message is used.
  if (code == 7 && value > 0)
    FSearchError = GetMessageStringFmt(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"),
                                       {FirstLine(text)});
  // The caption is rebuilt when the percentage text changes, not for each item reported.
  ShowToolWindowProgress(FpbProgress, FsbStatus, code, value, text, ShowProgress(),
                         [this](const QString &percent) {
                           if (percent == FExecPercent)
                             return;
                           FExecPercent = percent;
                           FormatCaption();
                         });
}

void TfmBaseMetaSearch::ThreadEnded(TSafeThread *) {
  // Set before FormatCaption, which leaves out the percentage once the run has ended, and before
  // SetBusy and the focus changes below.
  FThreadTerminated = true;
  FpbProgress->setValue(FpbProgress->maximum());
  FsbStatus->SetPanelVisible(1, false);
  const QString interrupted =
      GetMessageString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!"));
  if (FThreadStopped)
    FsbStatus->SetPanelText(0, interrupted);
  FsbStatus->repaint();
  FExecPercent = QStringLiteral("0");
  FormatCaption();
  SetBusy(false);
  FfrmDDL->Stop();
  // A stopped search that had found something goes on below and shows its partial results; a
  // stopped one without results ends with the notice.
  if (FThreadStopped) {
    QApplication::beep();
    FfrmDDL->Info(interrupted);
    if (!FSomethingFound)
      return;
  } else if (!FSomethingFound) {
    QApplication::beep();
    // A search that failed found nothing because it could not look.
    FfrmDDL->Info(
        !FSearchError.isEmpty()
            ? FSearchError
            : GetMessageStringFmt(QStringLiteral("sMetadataNotFound"),
                                  QStringLiteral("String '%s' was not found in metadata."),
                                  {FSearchInfo.TextToSearch}));
    return;
  }
  ShowResultsBox(true);
  // The results take the keys only while this window is the one in front:
  // focusing them in a window behind would bring it over the window the
  // user went to meanwhile.
  QMdiSubWindow *sub = SubWindow();
  const bool inFront =
      sub ? sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub : isActiveWindow();
  if (inFront && FtlResults->isVisible() && FtlResults->isEnabled())
    FtlResults->setFocus();
  // Focuses the first object of the first kind that has any, since kinds without results are in
  // the tree too.
  if (FDatabaseNode)
    for (int i = 0; i < FDatabaseNode->Count(); ++i)
      if (FDatabaseNode->Items(i)->Count() > 0) {
        FtlResults->SetFocusedNode(FDatabaseNode->Items(i)->Items(0));
        break;
      }
  FTimer->start();
}

// The results group stays hidden during a search and after one without finds. The constructor
// calls this with false to set the idle state.
void TfmBaseMetaSearch::SetBusy(bool busy) {
  FngExplorer->SetVisible(!busy && FSomethingFound);
  if (!busy && FSomethingFound)
    FngExplorer->SetExpanded(true);
  FaSearch->setEnabled(!busy);
  FaNextMatch->setEnabled(!busy && FSomethingFound);
  icbDatabases()->setEnabled(!busy);
  UpdateNavBarGroupVisible(ngGeneral());
}

TTreeListNode *TfmBaseMetaSearch::AddResultNode(TTreeListNode *kindNode, const QString &caption) {
  TTreeListNode *node = kindNode->AddChild();
  node->SetText(caption);
  return node;
}

void TfmBaseMetaSearch::AddResult(const QString &name, int objectType) {
  TBaseServer *server = GetServerKind();
  // The first find builds the frame of the tree: the database and one node for each kind searched,
  // with or without results.
  if (!FDatabaseNode) {
    FDatabaseNode = FtlResults->Add();
    FDatabaseNode->SetText(ManagerDatabase() ? ManagerDatabase()->Alias() : QString());
    FDatabaseNode->SetImageIndex(0);
    FDatabaseNode->SetSelectedIndex(0);
    const int kinds = server ? server->GetSearchTypeCount(ManagerDatabase()) : 0;
    for (int k = 0; k < kinds; ++k) {
      const int image = server->GetSearchTypes(ManagerDatabase(), k);
      TTreeListNode *kind = FDatabaseNode->AddChild();
      kind->SetText(server->GetObjectNames(image));
      kind->SetImageIndex(ItemIconToFolderIcon(image));
      kind->SetSelectedIndex(kind->ImageIndex());
      kind->SetData(ImageIndexToObjectType(image));
      // Where two images lead to the same object type, the first node receives the results of
      // both.
      if (!FKindNodes.contains(ImageIndexToObjectType(image)))
        FKindNodes.insert(ImageIndexToObjectType(image), kind);
    }
    FDatabaseNode->SetExpanded(true);
    // The walk reaches a parent before its children, which MirrorNode relies on to find the copied
    // parent. No results exist yet, so just the database and kind nodes are copied.
    for (TTreeListNode *node = FDatabaseNode; node; node = node->GetNext())
      MirrorNode(node);
    if (TTreeListNode *copy = CorrespondingNode(FbccResults->Tree(), FDatabaseNode))
      copy->SetExpanded(true);
  }
  // The kind's node, found without walking the results found so far.
  if (TTreeListNode *node = FKindNodes.value(objectType)) {
    TTreeListNode *result = AddResultNode(node, name);
    const int image = GetObjectTypeImageIndex(objectType);
    result->SetImageIndex(image);
    result->SetSelectedIndex(image);
    MirrorNode(result);
  }
}

// Takes the text from the DDL frame, so the object's definition must already stand there; the
// positions stored are valid for that text. An object that has its lines is left alone, which
// keeps a second visit from listing them twice.
void TfmBaseMetaSearch::AddMatchLines(TTreeListNode *objectNode) {
  if (objectNode->Count() > 0)
    return;
  for (const TMetaSearchMatch &match : FindMatchLines(
           *FMatcher, FfrmDDL->Text(), FSearchInfo.TextToSearch, FSearchInfo.StringSearchOptions)) {
    TTreeListNode *line = objectNode->AddChild();
    line->SetText(match.Line);
    line->SetImageIndex(9);
    line->SetSelectedIndex(9);
    line->SetObject(std::make_unique<TMatchData>(match.Pos, match.Len));
    MirrorNode(line);
  }
}

// The definition is loaded when the object differs from the one shown; moving between matches of
// one object just renews the marks and the caret.
void TfmBaseMetaSearch::ShowResult(TTreeListNode *node) {
  if (!node || node->Level() < 2)
    return;
  TTreeListNode *object = node->Level() == 3 ? node->Parent() : node;
  if (object != FShownNode) {
    TBaseServer *server = GetServerKind();
    const int image = object->ImageIndex();
    FpaScriptHeader->setText(
        QStringLiteral(" %1 [%2]")
            .arg(server ? server->GetObjectName(image) : QString(), object->Text()));
    // The node keeps no pointer to the object, so it is looked up again by its image and caption
    // in the window's database.
    const std::unique_ptr<TExplorerObject> eo =
        ExplorerObjectOfTitle(ManagerDatabase(), image, object->Text());
    TMetaNamedItem *item = server ? server->FindObject(eo.get(), ManagerDatabase()) : nullptr;
    auto *meta = qobject_cast<TMetaObject *>(item);
    FfrmDDL->Stop();
    try {
      if (meta)
        meta->RefreshIfNeed();
      FfrmDDL->SetText(meta ? meta->Definition() : QString());
    } catch (const Exception &e) {
      FfrmDDL->SetText(QString());
      FfrmDDL->Info(e.Message());
    }
    FShownNode = object;
    AddMatchLines(object);
  }
  // Every match of the object is marked; a chosen match takes the caret.
  TSQLUniMemo *memo = FfrmDDL->EditFrame()->smmEdit();
  // The marks of the previous object go first, as those below are added one by one.
  memo->SetSearchMark(-1, 0);
  for (int i = 0; i < object->Count(); ++i)
    if (auto *match = dynamic_cast<TMatchData *>(object->Items(i)->Object()))
      memo->AddSearchMark(match->Pos, match->Len);
  // An object node carries no match data, so choosing it leaves the caret where it is.
  if (auto *match = dynamic_cast<TMatchData *>(node->Object()))
    memo->SetCaretPos(match->Pos);
}

// Works in both directions: the path from the root down to the node is followed in the other tree,
// step by step, by caption and image. Among siblings alike in both, the first is taken. A step
// without a counterpart gives null.
TTreeListNode *TfmBaseMetaSearch::CorrespondingNode(TTreeList *other, TTreeListNode *node) const {
  if (!node)
    return nullptr;
  QList<TTreeListNode *> path;
  for (TTreeListNode *n = node; n; n = n->Parent())
    path.prepend(n);
  TTreeListNode *found = nullptr;
  for (TTreeListNode *step : std::as_const(path)) {
    const int count = found ? found->Count() : other->Count();
    TTreeListNode *next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      TTreeListNode *candidate = found ? found->Items(i) : other->Items(i);
      if (candidate->Text() == step->Text() && candidate->ImageIndex() == step->ImageIndex())
        next = candidate;
    }
    if (!next)
      return nullptr;
    found = next;
  }
  return found;
}

// The parent's copy must exist already, otherwise the node is not copied. Match data is not
// carried over: a line chosen in the drop-down is led back to its node in the results tree, which
// has it.
void TfmBaseMetaSearch::MirrorNode(TTreeListNode *node) {
  TTreeList *dropDown = FbccResults->Tree();
  TTreeListNode *parent = node->Parent() ? CorrespondingNode(dropDown, node->Parent()) : nullptr;
  if (node->Parent() && !parent)
    return;
  TTreeListNode *copy = parent ? parent->AddChild() : dropDown->Add();
  copy->SetText(node->Text());
  copy->SetImageIndex(node->ImageIndex());
  copy->SetSelectedIndex(node->SelectedIndex());
  copy->SetData(node->Data());
}

void TfmBaseMetaSearch::ShowResultsBox(bool visible) {
  FbccResults->SetVisible(visible && ShellSettings()->BarType() != krbtNav);
}

// The bar type may have changed with the options, so the visibility of the box is worked out
// again, and just for a finished search with finds.
void TfmBaseMetaSearch::RefreshOptions() {
  TfmBaseDBDependTool::RefreshOptions();
  ShowResultsBox(FSomethingFound && FThreadTerminated);
}

// A node chosen in the drop-down focuses its place in the results tree,
// which shows it as a click there would.
void TfmBaseMetaSearch::DropDownChosen() {
  if (FSyncingResults || !FThreadTerminated)
    return;
  TTreeListNode *node = CorrespondingNode(FtlResults, FbccResults->Tree()->FocusedNode());
  if (!node)
    return;
  // Keeps ResultFocused from writing the focus back into the drop-down, which is where this change
  // came from.
  FSyncingResults = true;
  if (FtlResults->FocusedNode() != node)
    FtlResults->SetFocusedNode(node); // reports the focus change itself
  else
    ResultFocused(node);
  FSyncingResults = false;
}

void TfmBaseMetaSearch::ResultFocused(TTreeListNode *node) {
  if (!FSyncingResults) {
    FSyncingResults = true;
    TTreeListNode *copy = CorrespondingNode(FbccResults->Tree(), node);
    FbccResults->Tree()->SetFocusedNode(copy);
    FbccResults->SetText(copy ? copy->Text() : QString());
    FSyncingResults = false;
  }
  // A match in the object already shown needs no loading, so the caret moves at once. Anything
  // else waits for the timer.
  if (node && node->Level() == 3 && node->Parent() == FShownNode) {
    FfrmDDL->Stop();
    ShowResult(node);
    return;
  }
  FTimer->start();
}

void TfmBaseMetaSearch::ResultDblClick(TTreeListNode *node) {
  if (!node || node->Level() < 2)
    return;
  TTreeListNode *object = node->Level() == 3 ? node->Parent() : node;
  const TFrameExplorerLinks &links = FrameExplorerLinks();
  // The object of the kind it was found as: a caption is a name for its
  // kind only ("t1 on orders" for a trigger; a function may share its name
  // with a procedure, a trigger with a table).
  if (links.OpenObject) {
    const std::unique_ptr<TExplorerObject> eo =
        ExplorerObjectOfTitle(ManagerDatabase(), object->ImageIndex(), object->Text());
    links.OpenObject(eo.get(), true);
  } else if (links.ShowObjectByName) {
    links.ShowObjectByName(object->Text(), ManagerDatabase());
  }
}

void TfmBaseMetaSearch::aNextMatchExecute() {
  TTreeListNode *focused = FtlResults->FocusedNode();
  auto deep = [](TTreeListNode *n) { return n && n->Level() >= 2; };
  TTreeListNode *next = focused               ? focused->GetNext()
                        : FtlResults->Count() ? FtlResults->Items(0)
                                              : nullptr;
  // Goes on from the focused node in tree order, passing over the database and the kinds.
  while (next && !deep(next))
    next = next->GetNext();
  // Past the last result the search wraps round to the first. Without a focused node the walk
  // above has already started at the top.
  if (!next && focused)
    for (next = FtlResults->Count() ? FtlResults->Items(0) : nullptr; next && !deep(next);)
      next = next->GetNext();
  if (!next)
    return;
  // An object that lists its matches stands for its first one.
  if (next->Level() == 2 && next->Count() > 0)
    next = next->Items(0);
  ShowResult(next);
  // An object not shown before had no lines until ShowResult added them, so it is tested a second
  // time and its first match taken.
  if (next->Level() == 2 && next->Count() > 0) {
    next = next->Items(0);
    ShowResult(next);
  }
  // A node inside a closed object would be focused out of sight.
  next->Parent()->SetExpanded(true);
  FtlResults->SetFocusedNode(next);
  FtlResults->ClearSelectionOfNodes();
  FtlResults->SelectNode(next, true);
}

void TfmBaseMetaSearch::aSearchExecute() {
  TSearchInfo &shared = FindSearchInfo();
  shared.SearchInMetaData = true;
  shared.Database = ManagerDatabase();
  ShowFindObjectDialog(this, true, false, [] { OpenMetadataSearch(); });
  shared.SearchInMetaData = false;
}

bool TfmBaseMetaSearch::eventFilter(QObject *watched, QEvent *event) {
  // Coming back to the tree also brings its focused result back into the frame and the drop-down.
  if (watched == FtlResults && event->type() == QEvent::FocusIn)
    ResultFocused(FtlResults->FocusedNode());
  return TfmBaseDBDependTool::eventFilter(watched, event);
}

void TfmBaseMetaSearch::closeEvent(QCloseEvent *event) {
  StopThread(true);
  TfmBaseDBDependTool::closeEvent(event);
}

// --- the routines -------------------------------------------------------------

void OpenMetadataSearch() {
  // The first open search window is used again, so a new search replaces its results.
  TfmBaseMetaSearch *window = nullptr;
  if (TWindowsManager *manager = WindowsManager())
    for (int i = 0; i < manager->Count() && !window; ++i)
      window = qobject_cast<TfmBaseMetaSearch *>(manager->GetWindow(i));
  if (!window) {
    window = NewFactoryWindow(&TBaseClassFactory::CreateMetaSearchForm);
    if (!window)
      return; // no search window in this program
  }
  const TSearchInfo &shared = FindSearchInfo();
  // The settings have to arrive before the database: SetManagerDatabase compares both and starts
  // the search. A null database starts none.
  window->SetSearchInfo(shared);
  ShowInFront(window);
  window->SetManagerDatabase(qobject_cast<TManagerDatabase *>(shared.Database));
}

bool SearchInMetadata(const QString &text) {
  TSearchInfo &shared = FindSearchInfo();
  shared.SearchInMetaData = true;
  // Clears the flag on each way out, including an exception from the dialog or the search.
  struct TReset {
    TSearchInfo &Info;
    ~TReset() { Info.SearchInMetaData = false; }
  } reset{shared};
  if (!text.isEmpty()) {
    shared.TextToSearch = text;
    OpenMetadataSearch();
    return true;
  }
  return ShowFindObjectDialog(QApplication::activeWindow(), true, false,
                              [] { OpenMetadataSearch(); });
}

bool SearchObjectInMetadata(TExplorerObject *object) {
  if (!object || !object->Database())
    return false;
  TSearchInfo &shared = FindSearchInfo();
  shared.SearchInMetaData = true;
  shared.TextToSearch = object->Name();
  shared.Database = object->Database();
  // A name is searched as it stands, never as a regular expression; the
  // option stays the user's for the next search of a text.
  const bool regExpr = shared.Has(soRegExpr);
  shared.Set(soRegExpr, false);
  OpenMetadataSearch();
  // Can be restored at once, though the search may still be running: the window and its thread
  // have taken their own copies of the settings.
  shared.Set(soRegExpr, regExpr);
  shared.SearchInMetaData = false;
  return true;
}

/*
 * Builds a window that debugs a stored routine in a read-only editor, with pages below it for
 * variables, results, watches, the last statement, breakpoints and messages. The debugging itself
 * lives in a session object handed in through SetSession; the window sends commands to it and is
 * called back with positions, routine texts, errors and changes. Commands that execute code go
 * through RunLoop, which refuses a second loop and carries out a close that was asked for
 * meanwhile. Each change reported by the session rebuilds the pages and re-evaluates which
 * commands are enabled. Until a session is set, FSession is null, so the handlers test it first.
 */
#include "sqlwindows/BaseZDebugFuncF.h"

#include "appcore/BaseServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/WinManager.h"
#include "sqlwindows/InputParamsF.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Images of the rows (menu images); a breakpoint row shows the gutter's.
constexpr int imgParameter = 4;
constexpr int imgLocalVariable = 19;
constexpr int imgEnabledBreakpoint = 221;
constexpr int imgError = 217;
constexpr int imgInformation = 608;

// The rows take their pictures from the shared menu images, so callers pass image numbers through
// MenuImageIndex. An empty column list is allowed and leaves a list without columns, as for
// tlResults.
TTreeList *MakeList(QWidget *parent, const QString &name, const QStringList &columns) {
  auto *list = new TTreeList(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->SetImages(SharedMenuImages());
  for (const QString &caption : columns)
    list->CreateColumn(caption);
  return list;
}

// The dot and the back quote count as word characters so that a qualified or quoted name stays in
// one piece. A space still ends the word, even between back quotes.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.' || c == u'`';
}

// The word (with its qualifiers, as in "NEW.price" or "NEW.`desc`") around
// a position, without its quotes.
QString WordAt(const QString &text, int pos) {
  // A position equal to the text's length is valid, since a caret can stand after the last
  // character. For the text "x := NEW.`desc`;" and position 11, start walks back to 5 and end
  // forward to 15, which gives "NEW.`desc`" and, without the quotes, "NEW.desc". A position just
  // behind a word still finds that word; one with no word character on either side gives an empty
  // string.
  if (pos < 0 || pos > text.size())
    return QString();
  int start = pos, end = pos;
  while (start > 0 && IsWordChar(text[start - 1]))
    --start;
  while (end < text.size() && IsWordChar(text[end]))
    ++end;
  return text.mid(start, end - start).remove(u'`');
}

} // namespace

// The order of construction matters. The breakpoint list needs the editor's memo, the splitter
// needs the page control that BuildPages makes, and BuildActions attaches commands to the watch
// list, so it must come after BuildPages. The splitter handlers are set last, because FspMessages
// too is created in BuildPages.
TfmBaseZDebugFunc::TfmBaseZDebugFunc(QWidget *owner)
    : TfmBaseDBDepend(owner), FfrEdit(CreateFrame<TEditFrame>()), FStatus(new TStatusBar) {
  setObjectName(QStringLiteral("fmBaseZDebugFunc"));
  SetCloseWithoutQuestions(true);
  aCompile()->setVisible(false);
  aPrint()->setVisible(false);
  setWindowTitle(QStringLiteral("Function Debugger"));

  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Over the editor while a called routine is shown: the way to it.
  FlbCallStack = new QLabel(WorkArea());
  FlbCallStack->setObjectName(QStringLiteral("lbCallStack"));
  FlbCallStack->setContentsMargins(4, 2, 4, 2);
  FlbCallStack->setVisible(false);
  layout->addWidget(FlbCallStack);
  FfrEdit->setObjectName(QStringLiteral("frEdit"));
  FfrEdit->SetReadOnly(true);
  FfrEdit->SetDebugMode(true);
  FfrEdit->SetStatus(FStatus);
  layout->addWidget(FfrEdit, 1);
  FBreakpoints = std::make_unique<TBreakpoints>(Memo());
  FspPages = new TSplitter(WorkArea());
  FspPages->setObjectName(QStringLiteral("spPages"));
  layout->addWidget(FspPages);
  BuildPages();
  layout->addWidget(FpcPages);
  FspPages->SetControl(FpcPages, TSplitter::saBottom);
  FspPages->SetPositionAfterOpen(FPagesHeightBeforeClose);
  FspPages->SetControlSize(FPagesHeightBeforeClose);
  FStatus->setObjectName(QStringLiteral("Status"));
  layout->addWidget(FStatus);

  TSQLUniMemo *memo = Memo();
  memo->OnSetBreakpointStyle = [this](QObject *, TBreakpoint *b) {
    if (FSession)
      FSession->BreakpointStyleChanged(b);
  };
  // Clicks in the other margins are ignored; only the band that belongs to the breakpoint list
  // toggles a mark.
  connect(memo, &QsciScintilla::marginClicked, this, [this](int margin, int line) {
    if (margin == FBreakpoints->Band())
      Memo()->ToggleBreakpoint(line);
  });
  connect(memo, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateActions(); });
  memo->viewport()->installEventFilter(this);

  BuildActions();
  // Splitter moves and closes are remembered for the next window.
  for (TSplitter *splitter : {FspPages, FspMessages}) {
    // Tag 1 stands for the splitter above the pages and tag 2 for the one inside the Messages
    // page. SplitterKey, SaveSplitter and LoadSplitter use the same numbers, so they must be
    // changed together.
    const int tag = splitter == FspPages ? 1 : 2;
    splitter->OnMoved = [this, splitter, tag] {
      if (!FSplitterMoves)
        return;
      (tag == 1 ? FPagesHeightBeforeClose : FMessagesHeightBeforeClose) = splitter->ControlSize();
    };
    splitter->OnAfterClose = [this, tag] {
      if (!FSplitterMoves)
        return;
      (tag == 1 ? FPagesVisible : FMessagesVisible) = false;
      // Closing is written to the registry at once. Moving and opening only update the fields,
      // which DoSaveSettings writes later.
      SaveSplitter(tag);
    };
    splitter->OnAfterOpen = [this, splitter, tag] {
      if (!FSplitterMoves)
        return;
      (tag == 1 ? FPagesVisible : FMessagesVisible) = true;
      splitter->SetControlSize(tag == 1 ? FPagesHeightBeforeClose : FMessagesHeightBeforeClose);
    };
  }
  ngDatabase()->SetVisible(false);
}

TfmBaseZDebugFunc::~TfmBaseZDebugFunc() {
  // The marks go before the editor that shows them.
  FBreakpoints.reset();
}

TSQLUniMemo *TfmBaseZDebugFunc::Memo() const {
  return FfrEdit->smmEdit();
}

void TfmBaseZDebugFunc::BuildPages() {
  FpcPages = new TPageControl(WorkArea());
  FpcPages->setObjectName(QStringLiteral("pcPages"));
  FtsVariables =
      FpcPages->AddPage(QStringLiteral("&Parameters and Variables"), QStringLiteral("tsVariables"));
  FtlVariables = MakeList(FtsVariables, QStringLiteral("tlVariables"),
                          {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Kind"),
                           QStringLiteral("Type")});
  // A changed value shows its name in bold.
  FtlVariables->OnCustomDrawCell = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                          TTreeListNode *node, int column, bool &done) {
    // The node's data is the Changed flag that RefreshVariablesList stores. For other columns and
    // unchanged rows done is left as it was, so the list goes on to draw the cell itself.
    if (column != 0 || !node->Data().toBool())
      return;
    QStyleOptionViewItem bold(option);
    bold.font.setBold(true);
    FtlVariables->DefaultDrawCell(painter, bold, FtlVariables->Model()->IndexOf(node, column));
    done = true;
  };
  FtsResults = FpcPages->AddPage(QStringLiteral("&Results"), QStringLiteral("tsResults"));
  FtlResults = MakeList(FtsResults, QStringLiteral("tlResults"), {});
  FtsWatch = FpcPages->AddPage(QStringLiteral("&Watch"), QStringLiteral("tsWatch"));
  FtlWatch = MakeList(FtsWatch, QStringLiteral("tlWatch"),
                      {QStringLiteral("Watch Name"), QStringLiteral("Watch Value")});
  FtlWatch->setContextMenuPolicy(Qt::ActionsContextMenu);
  // FaEditWatch does not exist yet at this point; BuildActions creates it later. The handler reads
  // the member when the double click comes, so this order works.
  FtlWatch->OnNodeDblClick = [this](TTreeListNode *) { FaEditWatch->trigger(); };
  FtsLastStatement =
      FpcPages->AddPage(QStringLiteral("Last &Statement"), QStringLiteral("tsLastStatement"));
  FsmmLastStatement = new TSQLUniMemo(FtsLastStatement);
  FsmmLastStatement->setObjectName(QStringLiteral("smmLastStatement"));
  FsmmLastStatement->setReadOnly(true);
  FtsBreakpoints =
      FpcPages->AddPage(QStringLiteral("&Breakpoints"), QStringLiteral("tsBreakpoints"));
  FtlBreakpoints =
      MakeList(FtsBreakpoints, QStringLiteral("tlBreakpoints"),
               {QStringLiteral("Line"), QStringLiteral("Statement"), QStringLiteral("Passes")});
  FtsMessages = FpcPages->AddPage(QStringLiteral("&Messages"), QStringLiteral("tsMessages"));
  FtlMessages = MakeList(FtsMessages, QStringLiteral("tlMessages"),
                         {QStringLiteral("#"), QStringLiteral("Type"), QStringLiteral("Text")});
  // The Text column shows the message squeezed onto one line, while the node's data keeps it whole
  // with its line breaks. The box below the list shows that full text, or nothing when no row has
  // the focus.
  FtlMessages->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *focused) {
    FmmMessage->setPlainText(focused ? focused->Data().toString() : QString());
  };
  FspMessages = new TSplitter(FtsMessages);
  FspMessages->setObjectName(QStringLiteral("spMessages"));
  FmmMessage = new QPlainTextEdit(FtsMessages);
  FmmMessage->setObjectName(QStringLiteral("mmMessage"));
  FmmMessage->setReadOnly(true);
  for (TTabSheet *page :
       {FtsVariables, FtsResults, FtsWatch, FtsLastStatement, FtsBreakpoints, FtsMessages}) {
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
  }
  FtsVariables->layout()->addWidget(FtlVariables);
  FtsResults->layout()->addWidget(FtlResults);
  FtsWatch->layout()->addWidget(FtlWatch);
  FtsLastStatement->layout()->addWidget(FsmmLastStatement);
  FtsBreakpoints->layout()->addWidget(FtlBreakpoints);
  static_cast<QVBoxLayout *>(FtsMessages->layout())->addWidget(FtlMessages, 1);
  FtsMessages->layout()->addWidget(FspMessages);
  FtsMessages->layout()->addWidget(FmmMessage);
  FspMessages->SetControl(FmmMessage, TSplitter::saBottom);
  FspMessages->SetPositionAfterOpen(FMessagesHeightBeforeClose);
  FspMessages->SetControlSize(FMessagesHeightBeforeClose);
  // The texts get the room; numbers and kinds keep narrow columns.
  const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  // Widths are multiples of the letter M in the window's font, so they grow with the font. Each
  // array must have no more entries than its list has columns, since the loop below indexes the
  // columns by position. The results list has no columns here and is left out.
  const struct {
    TTreeList *list;
    QList<int> widths;
  } widths[] = {{FtlVariables, {14 * em, 22 * em, 8 * em, 14 * em}},
                {FtlWatch, {22 * em, 30 * em}},
                {FtlBreakpoints, {5 * em, 40 * em, 6 * em}},
                {FtlMessages, {5 * em, 8 * em, 50 * em}}};
  for (const auto &w : widths)
    for (int i = 0; i < w.widths.size(); ++i)
      w.list->Columns(i)->SetWidth(w.widths[i]);
  for (TTreeList *list : {FtlVariables, FtlWatch}) {
    // Only a drag of the header counts as the user's width: the last
    // column also follows the list's own width.
    connect(list->header(), &QHeaderView::sectionResized, this, [this, list](int section) {
      // Section 1 is the value column in both lists. FDraggingHeader is set by eventFilter between
      // press and release on a header, and a list entered in FUserSizedValues is no longer resized
      // by FitValueColumn.
      if (section == 1 && FDraggingHeader == list->header())
        FUserSizedValues.insert(list);
    });
    list->viewport()->installEventFilter(this);
    // Mouse events on a header arrive at its viewport, not at the header widget, so the filter has
    // to sit there for eventFilter to notice a drag.
    list->header()->viewport()->installEventFilter(this);
  }
  FpcPages->SetActivePageIndex(0);
}

void TfmBaseZDebugFunc::BuildActions() {
  TActionList *actions = ObjectActions();
  // Adding the action to the window as well as to the list is what makes its shortcut work: Qt
  // listens for a shortcut only through a widget that holds the action. The watch list's commands
  // below skip this helper because their keys must not reach the whole window.
  auto add = [&](const char *name, const char *caption, QKeySequence key = {}) {
    QAction *a = actions->AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), key,
                                    QString::fromLatin1(caption));
    addAction(a);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
  };
  FaCommit = add("aCommit", "Commit Retaining");
  FaPause = add("aPause", "Pause", QKeySequence(Qt::CTRL | Qt::Key_P));
  FaStepOver = add("aStepOver", "Step Over", QKeySequence(Qt::Key_F8));
  // Into the procedure that the current CALL runs; elsewhere a step.
  FaTraceInto = add("aTraceInto", "Trace Into", QKeySequence(Qt::Key_F7));
  FaRun = add("aRun", "Run", QKeySequence(Qt::Key_F9));
  FaRunToCursor = add("aRunToCursor", "Run to Cursor");
  FaParameters = add("aParameters", "Parameters");
  FaParameters->setVisible(false);
  FaToggleBreakpoint =
      add("aToggleBreakpoint", "Toggle Breakpoint", QKeySequence(Qt::CTRL | Qt::Key_F8));
  FaReset = add("aReset", "Reset", QKeySequence(Qt::CTRL | Qt::Key_F2));
  // Ctrl+F4 is the window's own Close: one key on two live commands would
  // run neither.
  FaCloseDebugger = add("aCloseDebugger", "aCloseDebugger");
  FaAddWatchFromEdit =
      add("aAddWatchFromEdit", "Add Watch at Cursor", QKeySequence(Qt::CTRL | Qt::Key_F7));
  FaAddWatch = actions->AddAction(QStringLiteral("aAddWatch"), QStringLiteral("New Watch"),
                                  QKeySequence(Qt::Key_Insert), QStringLiteral("New Watch"));
  FaEditWatch = actions->AddAction(QStringLiteral("aEditWatch"), QStringLiteral("Edit Watch"), {},
                                   QStringLiteral("Edit Watch"));
  FaDeleteWatch = actions->AddAction(QStringLiteral("aDeleteWatch"), QStringLiteral("Delete Watch"),
                                     QKeySequence(Qt::Key_Delete), QStringLiteral("Delete Watch"));
  FaDeleteAllWatches =
      actions->AddAction(QStringLiteral("aDeleteAllWatches"), QStringLiteral("Delete All Watches"),
                         {}, QStringLiteral("Delete All Watches"));
  // The watch list's keys work only in the list.
  for (QAction *a : {FaAddWatch, FaEditWatch, FaDeleteWatch, FaDeleteAllWatches}) {
    a->setShortcutContext(Qt::WidgetShortcut);
    // This also fills the list's context menu, because its policy is Qt::ActionsContextMenu and
    // the menu is made of the widget's own actions, in this order.
    FtlWatch->addAction(a);
  }
  // The editor's own toggle command takes this command's key (the program's
  // shortcut table gives both F5), but leaves the key to this command, which
  // runs the same toggle: one key on two live commands would run neither.
  if (QAction *own = FfrEdit->Action(QStringLiteral("sqlBreakpointToggle"))) {
    own->setShortcutContext(Qt::WidgetShortcut);
    // The copy is repeated whenever the window's command changes, so a key reassigned later
    // reaches the editor's command too. Passing that command as the context object ends the
    // connection when it is destroyed.
    const auto follow = [this, own] { own->setShortcuts(FaToggleBreakpoint->shortcuts()); };
    follow();
    connect(FaToggleBreakpoint, &QAction::changed, own, follow);
  }

  // The inner function uses FSession without a test because RunLoop returns before calling it when
  // there is no session. The same holds for the other commands started this way.
  connect(FaStepOver, &QAction::triggered, this,
          [this] { RunLoop([this] { FSession->StepOver(); }); });
  connect(FaTraceInto, &QAction::triggered, this,
          [this] { RunLoop([this] { FSession->StepInto(); }); });
  connect(FaRun, &QAction::triggered, this, [this] { RunLoop([this] { FSession->Run(); }); });
  connect(FaRunToCursor, &QAction::triggered, this, [this] {
    // The line is read before the loop starts, so the target stays the same wherever the caret
    // goes while the code runs.
    const int line = Memo()->SelLine();
    RunLoop([this, line] { FSession->RunToCursor(line); });
  });
  // Pause goes straight to the session: RunLoop returns at once while a loop is running, so a
  // pause sent through it would be lost.
  connect(FaPause, &QAction::triggered, this, [this] {
    if (FSession)
      FSession->Pause();
  });
  connect(FaReset, &QAction::triggered, this, [this] { Reset(); });
  connect(FaToggleBreakpoint, &QAction::triggered, this,
          [this] { Memo()->ToggleBreakpoint(Memo()->SelLine()); });
  connect(FaCloseDebugger, &QAction::triggered, this, [this] { CloseForm(); });
  connect(FaCommit, &QAction::triggered, this, [this] {
    if (FSession)
      FSession->CommitRetaining();
  });
  connect(FaAddWatchFromEdit, &QAction::triggered, this, [this] {
    AddWatch(WatchTextAtCursor());
    FpcPages->SetActivePage(FtsWatch);
  });
  connect(FaAddWatch, &QAction::triggered, this, [this] { AddWatch(QString()); });
  connect(FaEditWatch, &QAction::triggered, this, [this] { EditWatch(); });
  connect(FaDeleteWatch, &QAction::triggered, this, [this] { DeleteWatch(); });
  connect(FaDeleteAllWatches, &QAction::triggered, this, [this] {
    if (FSession)
      FSession->DeleteAllWatches();
  });

  TBarManager *manager = BarManager();
  TNavBarGroup *debug = NavBar()->AddGroup(QStringLiteral("Debug"), QStringLiteral("ngDebug"));
  for (QAction *a : {FaCommit, FaPause, FaStepOver, FaTraceInto, FaRun, FaRunToCursor, FaParameters,
                     FaToggleBreakpoint, FaReset}) {
    // Named, so that the stored toolbar layout finds the button again.
    TBarButton *button = manager->CreateActionButton(a);
    // The leading "a" of the action's name is cut off and a prefix put in its place: aStepOver
    // gives the button bbStepOver and the navigation item nbiStepOver. Renaming an action
    // therefore renames its button, and a stored layout would no longer find it.
    button->setObjectName(QStringLiteral("bb") + a->objectName().mid(1));
    bmBar1()->ItemLinks()->Add(button);
    if (a == FaPause)
      continue; // the navigation bar has no Pause
    TNavBarItem *item =
        NavBar()->CreateItem(a->text(), QStringLiteral("nbi") + a->objectName().mid(1));
    item->SetAction(a);
    debug->CreateLink(item);
  }

  // The editor's menu offers the watch beside the breakpoint commands.
  auto menuPopup = FfrEdit->OnMenuPopup;
  // The handler that was there before is kept and called first, so the editor's own menu
  // preparation still takes place.
  FfrEdit->OnMenuPopup = [this, menuPopup](QObject *sender) {
    if (menuPopup)
      menuPopup(sender);
    QMenu *menu = FfrEdit->PopupMenu();
    QMenu *sub = menu ? menu->findChild<QMenu *>(QStringLiteral("DebugSubMenu")) : nullptr;
    // The menu can pop up many times, and without this test each time would add another separator
    // and another entry.
    if (sub && !sub->actions().contains(FaAddWatchFromEdit)) {
      sub->addSeparator();
      sub->addAction(FaAddWatchFromEdit);
    }
  };
}

// The session must not be null, as it is used at once. It gets this window's breakpoint list, so
// marks set in the editor and marks seen by the session are the same objects. The callbacks hold
// this window's pointer, so they may be called only while the window lives.
void TfmBaseZDebugFunc::SetSession(TZDebugSession *Session) {
  FSession = Session;
  FSession->SetBreakpoints(FBreakpoints.get());
  FSession->OnShowPosition = [this](int pos) { ShowPosition(pos); };
  FSession->OnRoutineShown = [this](const QString &text, TBreakpoints *marks) {
    // A new text drops the marks of the editor's list beyond its last line:
    // the list shown so far belongs to the other routine and keeps all of
    // its marks for when that routine is shown again.
    Memo()->BindBreakpoints(nullptr);
    FfrEdit->SetText(text);
    FfrEdit->SetModified(false);
    // The marks are bound only after the new text is in place, since they refer to its lines.
    Memo()->BindBreakpoints(marks);
    Memo()->SetFirstVisibleLine(0);
    ShowCallStack();
  };
  FSession->OnParseError = [this](const QString &text, int pos, int len) {
    MessageDlgEx(text, mtError, mbOKButton, 0);
    // The faulty part is selected after the message: position 40 with length 6 selects from 40 to
    // 46.
    Memo()->SetSel(pos, pos + len);
  };
  FSession->OnError = [](const QString &text) { ShowErrorBox(text); };
  FSession->OnChanged = [this] {
    RefreshPages();
    UpdateActions();
  };
  FSession->OnQueryParams = [](TParams &params) { return ShowQueryParamsDialog(params); };
  UpdateActions();
}

void TfmBaseZDebugFunc::ShowCallStack() {
  const QStringList stack = FSession ? FSession->CallStack() : QStringList();
  FlbCallStack->setText(QStringLiteral("Call stack: ") + stack.join(QStringLiteral(" > ")));
  // A stack of one entry is just the routine being debugged, so the label appears from the first
  // nested call on, for example as "Call stack: a > b".
  FlbCallStack->setVisible(stack.size() > 1);
}

void TfmBaseZDebugFunc::ShowPosition(int Pos) {
  TSQLUniMemo *memo = Memo();
  // A negative position puts the marker at the start of the last line: with 12 lines that is line
  // index 11. The qMax keeps the index at 0 when the line count is 0.
  if (Pos < 0)
    memo->SetDebugPos(qMax(0, memo->LineCount() - 1), 0);
  else
    memo->SetDebugPos(Pos);
}

// Every command that executes code passes through here, so the Looping test is what keeps a second
// command from starting inside the first. The guarded pointer is needed because the window may be
// destroyed before Loop returns; after that no member may be touched.
void TfmBaseZDebugFunc::RunLoop(const std::function<void()> &Loop) {
  if (!FSession || FSession->Looping())
    return;
  QPointer<TfmBaseZDebugFunc> self(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Loop();
  // The cursor belongs to the application, not to the window, so it is restored before the test of
  // self. Returning first would leave the wait cursor on for the rest of the program.
  QApplication::restoreOverrideCursor();
  if (!self)
    return;
  UpdateActions();
  // A close asked for during the loop is done now, after it.
  if (FCloseAfterRun) {
    // The flag is cleared before close(), so that a close which is refused does not come back
    // after the next command.
    FCloseAfterRun = false;
    close();
  }
}

bool TfmBaseZDebugFunc::ConfirmFuncName(const QString &Value) {
  // The tests run from left to right and the question comes last: it is asked only when a session
  // already has a routine and the trimmed new name differs from it. Choosing the same routine
  // again passes without a question.
  return !FSession || FSession->FuncName().isEmpty() || Value.trimmed() == FSession->FuncName() ||
         ConfirmYesNo(QStringLiteral("Debug session in progress!\r\nAre you sure to cancel "
                                     "current session?"));
}

bool TfmBaseZDebugFunc::SetFuncName(const QString &Value) {
  if (!FSession || !ConfirmFuncName(Value))
    return false;
  FSession->SetFuncName(Value);
  FuncNameTaken();
  return true;
}

void TfmBaseZDebugFunc::FuncNameTaken() {
  FfrEdit->SetText(FSession->FuncText());
  FfrEdit->SetModified(false);
  const QString name = FSession->FuncName();
  // When the name is not empty and a database is set, the override of SetObjectName calls Reset,
  // so this line also restarts the session for the new routine. The text is put into the editor
  // before that.
  SetObjectName(name.isEmpty() ? QStringLiteral("Function Debug")
                               : QStringLiteral("Function Debug - ") + name);
  Memo()->SetFirstVisibleLine(0);
}

bool TfmBaseZDebugFunc::Reset() {
  if (!FSession || !ManagerDatabase() || FSession->FuncName().isEmpty())
    return false;
  TSQLUniMemo *memo = Memo();
  if (memo->LineCount() > 1)
    memo->SetCaretXY(memo->SelCol(), 1);
  // The old debug line is dropped before the session resets, so that a position the session
  // reports during the reset is not wiped out afterwards.
  memo->SetCurrentDebugLine(-1);
  const bool ok = FSession->Reset();
  if (ok && isVisible())
    memo->setFocus();
  UpdateActions();
  return ok;
}

void TfmBaseZDebugFunc::SetManagerDatabase(TManagerDatabase *database) {
  // The base class goes first because Reset checks ManagerDatabase(). With a routine loaded,
  // changing the database restarts the session; with a null database Reset returns false before it
  // reaches the session.
  TfmBaseDBDepend::SetManagerDatabase(database);
  FfrEdit->SetDatabase(database);
  if (FSession && !FSession->FuncName().isEmpty())
    Reset();
}

void TfmBaseZDebugFunc::SetObjectName(const QString &name) {
  TfmBaseDBDepend::SetObjectName(name);
  if (FSession && !FSession->FuncName().isEmpty() && ManagerDatabase())
    Reset();
}

void TfmBaseZDebugFunc::FormatCaption() {
  // The base class composes the window title first; the toolbar then takes the finished text as
  // its caption.
  TfmBaseDBDepend::FormatCaption();
  if (bmBar1())
    bmBar1()->SetCaption(windowTitle());
}

QString TfmBaseZDebugFunc::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\Debugger")
                : TfmBaseDBDepend::GetBarsKey();
}

// ---------------------------------------------------------------------------
// Splitters

QString TfmBaseZDebugFunc::SplitterKey(int Tag) const {
  // The key is made of the server's forms key, the database alias and a part for the splitter, so
  // each database remembers its own layout. An empty result means there is no server or database
  // yet, and both loading and saving then do nothing.
  TBaseServer *server = GetServerKind();
  if (!server || !ManagerDatabase())
    return QString();
  return server->GetDBFormsKey() + QStringLiteral("\\") + ManagerDatabase()->Alias() +
         QStringLiteral("\\DebugFunction\\") +
         (Tag == 1 ? QStringLiteral("PagesHeight") : QStringLiteral("MessagesHeight"));
}

void TfmBaseZDebugFunc::SaveSplitter(int Tag) {
  const QString key = SplitterKey(Tag);
  if (key.isEmpty())
    return;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(key, true))
      return;
    reg.WriteInteger(QStringLiteral("Height"),
                     Tag == 1 ? FPagesHeightBeforeClose : FMessagesHeightBeforeClose);
    reg.WriteBool(QStringLiteral("Visible"), Tag == 1 ? FPagesVisible : FMessagesVisible);
  } catch (const Exception &) {
    // Settings that cannot be written are not worth an error here.
  }
}

void TfmBaseZDebugFunc::LoadSplitter(int Tag) {
  const QString key = SplitterKey(Tag);
  if (key.isEmpty())
    return;
  TSplitter *splitter = Tag == 1 ? FspPages : FspMessages;
  // These are references, so a value that is read goes straight into the member that the splitter
  // handlers and SaveSplitter use. A missing value, or a height of zero or less, leaves the member
  // as it was.
  int &height = Tag == 1 ? FPagesHeightBeforeClose : FMessagesHeightBeforeClose;
  bool &visible = Tag == 1 ? FPagesVisible : FMessagesVisible;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(key))
      return;
    if (reg.ValueExists(QStringLiteral("Height"))) {
      const int value = reg.ReadInteger(QStringLiteral("Height"));
      if (value > 0)
        height = value;
    }
    if (reg.ValueExists(QStringLiteral("Visible")))
      visible = reg.ReadBool(QStringLiteral("Visible"));
  } catch (const Exception &) {
    return; // a bad value changes nothing
  }
  // The calls below can set off the splitter's own handlers. With the flag off these return at
  // once, so applying stored settings neither overwrites the remembered height nor writes to the
  // registry.
  FSplitterMoves = false;
  splitter->SetPositionAfterOpen(height);
  if (visible) {
    splitter->OpenSplitter();
    // The size has to be set here because the OnAfterOpen handler, which does it when the user
    // opens the splitter, is switched off by the flag.
    splitter->SetControlSize(height);
  } else {
    splitter->CloseSplitter();
  }
  FSplitterMoves = true;
}

void TfmBaseZDebugFunc::DoLoadSettings() {
  TfmBaseDBDepend::DoLoadSettings();
  LoadSplitter(1);
  LoadSplitter(2);
}

void TfmBaseZDebugFunc::DoSaveSettings() {
  TfmBaseDBDepend::DoSaveSettings();
  SaveSplitter(1);
  SaveSplitter(2);
}

// ---------------------------------------------------------------------------
// Showing, actions, closing

void TfmBaseZDebugFunc::QuietMarkers() {
  // A statement's marker is a quiet grey square until it is switched on
  // (the placeholder colour of the editor draws in full black).
  const QColor grey = palette().color(QPalette::Mid);
  // The editor has one marker per breakpoint style, numbered from gmBreakpoint by the style's
  // value. Giving foreground and background the same colour turns the marker for bpsAvailable into
  // a plain square.
  Memo()->setMarkerBackgroundColor(grey, TSQLUniMemo::gmBreakpoint + int(bpsAvailable));
  Memo()->setMarkerForegroundColor(grey, TSQLUniMemo::gmBreakpoint + int(bpsAvailable));
}

void TfmBaseZDebugFunc::FormShow() {
  TfmBaseDBDepend::FormShow();
  QuietMarkers();
  SetIsEditMode(true);
  SetIsObjectChanged(false);
  if (bmBar1())
    bmBar1()->SetVisible(true);
  Memo()->setFocus();
}

void TfmBaseZDebugFunc::ObjectActionsUpdate() {
  TfmBaseDBDepend::ObjectActionsUpdate();
  UpdateActions();
}

// Called after each command, on session changes and on caret moves; the last is needed because Run
// to Cursor depends on the caret's line. Without a session the tests stop at the first operand and
// the commands handled here are disabled. Commit and Reset are also disabled during a loop, as
// they do not go through RunLoop.
void TfmBaseZDebugFunc::UpdateActions() {
  const bool session = FSession != nullptr;
  FaStepOver->setEnabled(session && FSession->StepOverEnabled());
  FaTraceInto->setEnabled(session && FSession->StepIntoEnabled());
  FaRun->setEnabled(session && FSession->RunEnabled());
  FaRunToCursor->setEnabled(session && FSession->RunToCursorEnabled(Memo()->SelLine()));
  FaPause->setEnabled(session && FSession->PauseEnabled());
  FaCommit->setEnabled(session && !FSession->Looping() && FSession->CommitEnabled());
  FaReset->setEnabled(session && !FSession->Looping());
  const bool watches = session && FSession->WatchActionsEnabled();
  const bool focused = FtlWatch->FocusedNode() != nullptr;
  FaAddWatchFromEdit->setEnabled(watches);
  FaAddWatch->setEnabled(watches);
  FaEditWatch->setEnabled(watches && focused);
  FaDeleteWatch->setEnabled(watches && focused);
  FaDeleteAllWatches->setEnabled(watches && FtlWatch->Count() > 0);
}

// Closing during a loop takes two passes. The first stops the loop, sets the flag and refuses the
// event; RunLoop then calls close() again once the loop has returned, and this second pass ends
// the session.
void TfmBaseZDebugFunc::closeEvent(QCloseEvent *event) {
  if (FSession && FSession->Looping()) {
    // The loop ends after its step; the window closes after it.
    FSession->StopLoop();
    FCloseAfterRun = true;
    event->ignore();
    return;
  }
  if (FSession) {
    // An error from ending the session is shown, but it does not keep the window open.
    const QString error = FSession->CloseSession();
    if (!error.isEmpty())
      ShowErrorBox(error);
  }
  TfmBaseDBDepend::closeEvent(event);
}

QString TfmBaseZDebugFunc::HintAt(const QPoint &Pos) const {
  if (!FSession)
    return QString();
  TSQLUniMemo *memo = Memo();
  // Scintilla answers with a byte offset, or -1 when no character is close to the point. The
  // offset has to be converted before it is used on the QString, because a character outside ASCII
  // can take several bytes.
  const long byte =
      memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, Pos.x(), Pos.y());
  return byte < 0 ? QString()
                  : FSession->GetVariableHint(WordAt(memo->Text(), memo->ByteToPos(int(byte))));
}

bool TfmBaseZDebugFunc::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ToolTip && watched == Memo()->viewport()) {
    auto *help = static_cast<QHelpEvent *>(event);
    const QString hint = HintAt(help->pos());
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, Memo()->viewport());
    // The event is consumed even when there is no hint, so that no other tooltip appears over the
    // editor.
    return true;
  }
  // This only notes which header is being dragged. The event is not consumed, so the header still
  // does the resizing.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
    for (TTreeList *list : {FtlVariables, FtlWatch})
      if (watched == list->header()->viewport())
        FDraggingHeader = event->type() == QEvent::MouseButtonPress ? list->header() : nullptr;
  if (event->type() == QEvent::ToolTip)
    for (TTreeList *list : {FtlVariables, FtlWatch})
      if (watched == list->viewport()) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString whole = CutValueAt(list, help->pos());
        if (whole.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(help->globalPos(), whole, list->viewport());
        return true;
      }
  return TfmBaseDBDepend::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Pages

void TfmBaseZDebugFunc::RefreshPages() {
  // This is the one test for the refresh methods below, which use FSession without checking it.
  if (!FSession)
    return;
  RefreshVariablesList();
  RefreshWatchList();
  RefreshBreakpointList();
  RefreshMessageList();
  FsmmLastStatement->SetText(FSession->LastStatement());
}

void TfmBaseZDebugFunc::RefreshVariablesList() {
  const TTreeListNode *focused = FtlVariables->FocusedNode();
  // The name is copied before Clear removes the node it comes from. The focus is found again by
  // name because the rows are rebuilt and variables may come and go between steps; if a name
  // occurs twice, the last row with it gets the focus.
  const QString focusedName = focused ? focused->Texts(0) : QString();
  FtlVariables->BeginUpdate();
  FtlVariables->Clear();
  TTreeListNode *refocus = nullptr;
  for (const TDebugVariable &v : FSession->Variables()) {
    TTreeListNode *node = FtlVariables->Add();
    node->SetTexts(0, v.Name);
    node->SetTexts(1, v.Value);
    node->SetTexts(2, v.Kind);
    node->SetTexts(3, v.Type);
    node->SetData(v.Changed);
    node->SetImageIndex(MenuImageIndex(v.IsParam ? imgParameter : imgLocalVariable));
    if (!focusedName.isEmpty() && v.Name == focusedName)
      refocus = node;
  }
  FtlVariables->EndUpdate();
  if (refocus)
    FtlVariables->SetFocusedNode(refocus);
  FitValueColumn(FtlVariables);
}

void TfmBaseZDebugFunc::RefreshWatchList() {
  const TTreeListNode *focused = FtlWatch->FocusedNode();
  const int focusedIndex = focused ? focused->Index() : -1;
  FtlWatch->BeginUpdate();
  FtlWatch->Clear();
  for (const TDebugWatch &w : FSession->Watches()) {
    TTreeListNode *node = FtlWatch->Add();
    node->SetTexts(0, w.Name);
    node->SetTexts(1, w.Value);
  }
  FtlWatch->EndUpdate();
  // The focus returns to the same row number, held within the list. After deleting the last of
  // three watches, index 2 becomes 1; with no earlier focus, -1 becomes 0.
  if (FtlWatch->Count() > 0)
    FtlWatch->SetFocusedNode(FtlWatch->Items(qBound(0, focusedIndex, FtlWatch->Count() - 1)));
  FitValueColumn(FtlWatch);
}

// A value cut at the column's edge reads as another value, so the column
// takes the longest one; past half the window the hint shows the rest.
void TfmBaseZDebugFunc::FitValueColumn(TTreeList *List) {
  if (FUserSizedValues.contains(List))
    return;
  const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  // These are the starting widths from BuildPages, so the column does not shrink below them here.
  const int least = (List == FtlWatch ? 30 : 22) * em;
  int needed = 0;
  QStyleOptionViewItem option;
  option.initFrom(List);
  for (int i = 0; i < List->Count(); ++i)
    needed = qMax(
        needed,
        List->itemDelegate()->sizeHint(option, List->Model()->IndexOf(List->Items(i), 1)).width());
  // With an em of 10 and a window 800 wide, the variables list has a least width of 220. A value
  // needing 500 is held to 400, and one needing 100 still gets 220. In a window 400 wide the half
  // is 200, and the least width wins.
  const int width = qMax(least, qMin(needed, this->width() / 2));
  if (List->Columns(1)->Width() == width)
    return;
  List->Columns(1)->SetWidth(width);
}

QString TfmBaseZDebugFunc::CutValueAt(TTreeList *List, const QPoint &Pos) const {
  const QModelIndex index = List->indexAt(Pos);
  if (!index.isValid() || index.column() != 1)
    return QString();
  const QString text = index.data().toString();
  QStyleOptionViewItem option;
  option.initFrom(List);
  // The delegate's size hint is the width the whole text would need, the same measure
  // FitValueColumn uses. The text is returned only when the cell is narrower; an empty result
  // means no hint.
  const int needed = List->itemDelegate()->sizeHint(option, index).width();
  return needed > List->visualRect(index).width() ? text : QString();
}

void TfmBaseZDebugFunc::RefreshBreakpointList() {
  FtlBreakpoints->BeginUpdate();
  FtlBreakpoints->Clear();
  for (const TBreakpoint *b : FSession->BreakpointRows()) {
    TTreeListNode *node = FtlBreakpoints->Add();
    node->SetImageIndex(MenuImageIndex(imgEnabledBreakpoint));
    node->SetTexts(0, QString::number(b->Line() + 1));
    node->SetTexts(1, b->Name().simplified());
    node->SetTexts(2, QString::number(b->Passes));
  }
  FtlBreakpoints->EndUpdate();
}

void TfmBaseZDebugFunc::RefreshMessageList() {
  const QList<TDebugMessage> &messages = FSession->Messages();
  // The number of rows tells whether there is anything new. A step that adds no message leaves the
  // list alone, and with it the message the user has focused.
  if (messages.size() == FtlMessages->Count())
    return;
  FtlMessages->BeginUpdate();
  FtlMessages->Clear();
  TTreeListNode *last = nullptr;
  for (const TDebugMessage &m : messages) {
    last = FtlMessages->Add();
    last->SetImageIndex(MenuImageIndex(m.Type == u"Error" ? imgError : imgInformation));
    last->SetTexts(0, QString::number(m.Number));
    last->SetTexts(1, m.Type);
    last->SetTexts(2, m.Text.simplified());
    last->SetData(m.Text);
  }
  FtlMessages->EndUpdate();
  // Focusing the newest message also fills the text box through OnFocusedNodeChanged. With no
  // messages there is no row to focus, so the box is emptied directly.
  if (last)
    FtlMessages->SetFocusedNode(last);
  else
    FmmMessage->clear();
}

// ---------------------------------------------------------------------------
// Watches

QString TfmBaseZDebugFunc::WatchTextAtCursor() const {
  TSQLUniMemo *memo = Memo();
  // A selection is taken exactly as it stands, so a whole expression can be watched; otherwise the
  // name around the caret is used, without back quotes.
  if (memo->SelLength() > 0)
    return memo->SelText();
  return WordAt(memo->Text(), memo->CaretPos());
}

void TfmBaseZDebugFunc::AddWatch(const QString &Text) {
  QString value = Text;
  // The variable is both the suggestion shown in the prompt and the place for the answer. Without
  // a session the prompt does not appear, and a cancelled one adds nothing.
  if (FSession && InputQueryStr(QStringLiteral("Add Watch"), QStringLiteral("Add Watch"), value))
    FSession->AddWatch(value);
}

void TfmBaseZDebugFunc::EditWatch() {
  const TTreeListNode *node = FtlWatch->FocusedNode();
  if (!FSession || !node)
    return;
  QString value = node->Texts(0);
  // The row number identifies the watch to the session, here and in DeleteWatch. This holds
  // because RefreshWatchList adds the rows in the order of the session's list, so that list must
  // not be sorted or filtered on screen.
  if (InputQueryStr(QStringLiteral("Edit Watch"), QStringLiteral("Edit Watch"), value))
    FSession->EditWatch(node->Index(), value);
}

void TfmBaseZDebugFunc::DeleteWatch() {
  const TTreeListNode *node = FtlWatch->FocusedNode();
  if (FSession && node &&
      ConfirmYesNo(QStringLiteral("Are you sure you wish to delete selected watch?")))
    FSession->DeleteWatch(node->Index());
}

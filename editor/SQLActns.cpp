/*
 * Turns editor commands, word wrap and printing into Qt actions that find their own target.
 * Constructing an action enters it in a shared set; focus and selection changes then schedule one
 * pass that calls Update on the whole set, while a trigger goes to Execute. Both look for a
 * directly assigned editor, printer or link first and otherwise offer the focused widget to
 * HandlesTarget, followed by UpdateTarget or ExecuteTarget. Command actions run through
 * LinkComponent, which the focus route sets just for the length of the call. The end of the file
 * builds an editor frame's full set of actions from a table.
 */
#include "editor/SQLActns.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Every live editor action, for the updates after focus and editor changes.
QSet<TsqlBaseAction *> &LiveActions() {
  static QSet<TsqlBaseAction *> actions;
  return actions;
}

// A null widget counts as not in a pop-up, so losing the focus altogether is handled like a normal
// focus change.
bool InPopup(const QWidget *W) {
  return W && W->window()->windowType() == Qt::Popup;
}

// Runs UpdateActions once after the current event, whatever asked for it.
class TActionUpdater : public QObject {
public:
  // Created on first use and owned by qApp, so the application object must exist before the first
  // action is constructed.
  static TActionUpdater &Instance() {
    static TActionUpdater *updater = new TActionUpdater(qApp);
    return *updater;
  }
  // Requests that arrive while a run is pending are merged: five selection changes within one
  // event still give a single pass over the actions.
  void Schedule() {
    if (!FScheduled) {
      FScheduled = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a request made while the actions update schedules
        // another run instead of being lost.
        FScheduled = false;
        TsqlBaseAction::UpdateActions();
      });
    }
  }
  // The widget that had the focus before a pop-up (a menu walked with the
  // keys) took it: the actions still serve that one.
  QWidget *FocusBehindPopup() const { return FLastFocus; }

private:
  explicit TActionUpdater(QObject *Parent) : QObject(Parent) {
    // The focus may have been set before the first action existed, and focusChanged would not
    // report it again, so the starting value is read here.
    if (!InPopup(QApplication::focusWidget()))
      FLastFocus = QApplication::focusWidget();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
      // Returning early keeps both the remembered widget and its selection connection while a menu
      // is open.
      if (InPopup(now))
        return;
      // This is null when no widget of the application has the focus; the QPointer also turns null
      // when the widget is destroyed.
      FLastFocus = now;
      // Only the editor that has the focus is watched. Without the disconnect each return to an
      // editor would add one more connection to it.
      disconnect(FMemoConnection);
      if (auto *memo = qobject_cast<TSQLUniMemo *>(now))
        FMemoConnection =
            connect(memo, &QsciScintilla::selectionChanged, this, [this] { Schedule(); });
      Schedule();
    });
  }
  bool FScheduled = false;
  QMetaObject::Connection FMemoConnection;
  QPointer<QWidget> FLastFocus;
};

// Removes the mnemonic marks for use in a tool tip: "Cu&t" becomes "Cut". A doubled ampersand goes
// completely as well.
QString StripAmpersands(QString Text) {
  Text.remove(QLatin1Char('&'));
  return Text;
}

} // namespace

// Keystrokes past the fourth are dropped, because a QKeySequence holds four at most. One key
// without a Qt equivalent voids the whole sequence, since a shortened one would be a different
// shortcut. Unused places stay 0, which Qt reads as no key, so empty input gives an empty
// sequence.
QKeySequence ShortKeysToKeySequence(const TShortKeys &Keys) {
  int keys[4] = {0, 0, 0, 0};
  int n = 0;
  for (const TShortKey &k : Keys) {
    if (n == 4)
      break;
    const int qtKey = VirtualKeyToQtKey(k.Key);
    if (qtKey == 0)
      return QKeySequence();
    // Qt packs key and modifiers into one integer, the modifiers in the high bits, so the two can
    // be joined with an or.
    keys[n++] = qtKey | int(ModifiersOfShiftBits(k.Shift));
  }
  return QKeySequence(keys[0], keys[1], keys[2], keys[3]);
}

// ---------------------------------------------------------------------------
// TsqlBaseAction

TsqlBaseAction::TsqlBaseAction(QObject *Parent) : QAction(Parent) {
  // The set holds plain pointers; the destructor takes this one out again, so the update pass
  // never meets a destroyed action.
  LiveActions().insert(this);
  TActionUpdater::Instance();
  // Execute is virtual and is called through the lambda, so a trigger reaches the override of the
  // derived class.
  connect(this, &QAction::triggered, this, [this] { Execute(); });
}

TsqlBaseAction::~TsqlBaseAction() {
  LiveActions().remove(this);
}

void TsqlBaseAction::SetHint(const QString &Value) {
  FHint = Value;
  // "Short|Long": the tool tip and the status text.
  const qsizetype bar = Value.indexOf(QLatin1Char('|'));
  // "Cut|Cut selection to clipboard" gives the tool tip "Cut" and the status text "Cut selection
  // to clipboard". Without a bar both get the whole text.
  setToolTip(bar < 0 ? Value : Value.left(bar));
  setStatusTip(bar < 0 ? Value : Value.mid(bar + 1));
}

// The set is walked directly, so an Update, or a handler it calls, must not create or destroy an
// editor action.
void TsqlBaseAction::UpdateActions() {
  for (TsqlBaseAction *action : LiveActions())
    action->Update();
}

QObject *TsqlBaseAction::FocusTarget() {
  QWidget *focus = QApplication::focusWidget();
  if (InPopup(focus))
    return TActionUpdater::Instance().FocusBehindPopup();
  return focus;
}

void TsqlBaseAction::ExecuteOK() {
  if (OnExecuteOK)
    OnExecuteOK(this);
}

// The focus route: overrides come here when they have no target of their own. With the base
// HandlesTarget, which refuses everything, the action ends up disabled.
void TsqlBaseAction::Update() {
  QObject *target = FocusTarget();
  if (target && HandlesTarget(target))
    UpdateTarget(target);
  else
    setEnabled(false); // nobody handles it
}

// The target is searched again at the moment of the trigger and not remembered from the last
// Update, as the focus may have moved in between.
void TsqlBaseAction::Execute() {
  QObject *target = FocusTarget();
  if (target && HandlesTarget(target))
    ExecuteTarget(target);
}

bool TsqlBaseAction::HandlesTarget(QObject *) const {
  return false;
}

void TsqlBaseAction::ExecuteTarget(QObject *) {}

void TsqlBaseAction::UpdateTarget(QObject *) {}

// ---------------------------------------------------------------------------
// Command actions

TsqlCustomCommandAction::TsqlCustomCommandAction(QObject *Parent, int Command)
    : TsqlBaseMemoAction(Parent), FCommand(Command) {}

// The first binding keeps the head of the list even when it converts to nothing, while empty
// further ones are left out. If only an empty first one remains, the list is cleared and the
// action loses its shortcuts.
void TsqlCustomCommandAction::CopyShortcuts(const TShortKeys &First,
                                            const QList<TShortKeys> &Further) {
  QList<QKeySequence> sequences;
  const QKeySequence first = ShortKeysToKeySequence(First);
  sequences << first;
  for (const TShortKeys &keys : Further) {
    const QKeySequence s = ShortKeysToKeySequence(keys);
    if (!s.isEmpty())
      sequences << s;
  }
  if (first.isEmpty() && sequences.size() == 1)
    sequences.clear();
  setShortcuts(sequences);
}

// A command can have several entries in the table: the first gives caption, hint and main
// shortcut, later ones only more shortcuts. If the table does not know the number, nothing
// changes, the tag included.
void TsqlCustomCommandAction::RefreshProps() {
  const TsqlCommands &commands = sqlCommands();
  const int first = commands.FindCommand(FCommand);
  if (first < 0)
    return;
  const TsqlCommand *command = commands.Get(first);
  // The text decides for the hint too: an action that already has a caption keeps its hint, even
  // an empty one.
  if (text().isEmpty()) {
    setText(command->Caption);
    SetHint(StripAmpersands(command->Caption) + QLatin1Char('|') + command->Description);
  }
  QList<TShortKeys> further;
  // Each search resumes one past the last hit, so the entry at first is not taken twice and the
  // loop ends at the first negative index.
  for (int i = commands.FindCommand(FCommand, first + 1); i >= 0;
       i = commands.FindCommand(FCommand, i + 1))
    further << commands.Get(i)->KeyMap.Keys;
  CopyShortcuts(command->KeyMap.Keys, further);
  SetTag(FCommand);
}

// More than a test: with key mapping sync on, a positive answer also replaces the action's
// shortcuts. That happens on updates too, so the shortcuts follow whichever editor accepted the
// command last.
bool TsqlCustomCommandAction::Accepts(TSQLUniMemo *Memo) {
  // These three commands need no entry in the command table, but the editor must still report them
  // as possible.
  const bool known = FCommand == 560 || FCommand == 561 || FCommand == 564 ||
                     sqlCommands().FindCommand(FCommand) >= 0;
  if (!Memo || !known || !Memo->IsCommandEnabled(FCommand))
    return false;
  if (FKeyMappingSync)
    SyncShortcuts(Memo);
  return true;
}

void TsqlCustomCommandAction::SyncShortcuts(const TSQLUniMemo *Memo) {
  if (!Memo || FCommand == 0)
    return;
  // The first binding gives the shortcut, the others the further ones.
  QList<TShortKeys> bindings;
  // A current scheme replaces the table completely. If it has no binding for the command, the
  // table is not asked and the shortcuts are cleared.
  if (const TKeyMapping *mapping = Memo->KeyMapping(); mapping && mapping->CurrentScheme()) {
    const TKeyMappingScheme *scheme = mapping->CurrentScheme();
    for (int i = scheme->FindMapByCommand(FCommand); i >= 0;
         i = scheme->FindMapByCommand(FCommand, i + 1))
      bindings << scheme->GetMap(i)->Keys;
  } else {
    const TsqlCommands &commands = sqlCommands();
    for (int i = commands.FindCommand(FCommand); i >= 0; i = commands.FindCommand(FCommand, i + 1))
      bindings << commands.Get(i)->KeyMap.Keys;
  }
  // takeFirst also removes the binding from the list, so what is left is exactly the further ones.
  const TShortKeys firstKeys = bindings.isEmpty() ? TShortKeys() : bindings.takeFirst();
  CopyShortcuts(firstKeys, bindings);
}

// The editor is taken from LinkComponent, so callers must set the link first. OnExecuteOK is
// called whatever the link is, and its handler can still read the link to learn which editor was
// used.
void TsqlCustomCommandAction::Run() {
  if (auto *memo = qobject_cast<TSQLUniMemo *>(LinkComponent()))
    memo->ExecCommand(FCommand);
  ExecuteOK();
}

// Command 0 means none is set. A bound editor goes through Accepts, with its table check and
// shortcut sync; a linked one is asked only whether the command is possible; the focus search
// comes last.
void TsqlCustomCommandAction::Update() {
  if (FCommand == 0) {
    setEnabled(false);
  } else if (SyntMemo()) {
    setEnabled(Accepts(SyntMemo()));
  } else if (auto *memo = qobject_cast<TSQLUniMemo *>(LinkComponent())) {
    setEnabled(memo->IsCommandEnabled(FCommand));
  } else {
    TsqlBaseMemoAction::Update();
  }
}

// A link set from outside runs at once, without Accepts, and comes before the bound editor.
void TsqlCustomCommandAction::Execute() {
  if (!SyntMemo() && !LinkComponent()) {
    TsqlBaseMemoAction::Execute();
  } else if (LinkComponent()) {
    Run();
  } else if (Accepts(SyntMemo())) {
    // The bound editor is linked only for the run. A link left behind would send the next call
    // down the branch above, past the Accepts check.
    SetLinkComponent(SyntMemo());
    Run();
    SetLinkComponent(nullptr);
  }
}

// An action with a bound editor or a link refuses the focused one, so it cannot act on a different
// editor than its own.
bool TsqlCustomCommandAction::HandlesTarget(QObject *Target) const {
  auto *memo = qobject_cast<TSQLUniMemo *>(Target);
  return !SyntMemo() && !LinkComponent() && memo && memo->hasFocus();
}

// Asks Accepts again, because the state may have changed since the action was last enabled. The
// link is lent for the run and then cleared; while it stood, HandlesTarget would refuse every
// target.
void TsqlCustomCommandAction::ExecuteTarget(QObject *Target) {
  auto *memo = qobject_cast<TSQLUniMemo *>(Target);
  if (!Accepts(memo))
    return;
  SetLinkComponent(memo);
  Run();
  SetLinkComponent(nullptr);
}

void TsqlCustomCommandAction::UpdateTarget(QObject *Target) {
  setEnabled(Accepts(qobject_cast<TSQLUniMemo *>(Target)));
}

void TsqlCommandAction::SetCommand(int Value) {
  if (sqlCommands().FindCommand(Value) < 0)
    return;
  // Emptying the text lets RefreshProps fill in the new command's caption and hint. Setting the
  // same number again keeps a caption given by hand.
  if (Value != Command())
    setText(QString());
  SetCommandValue(Value);
  RefreshProps();
}

// ---------------------------------------------------------------------------
// Word wrap

TsqlToggleWordWrap::TsqlToggleWordWrap(QObject *Parent) : TsqlBaseMemoAction(Parent) {
  setCheckable(true);
}

namespace {
// The bound editor comes before the link; null sends the caller to the focus route.
TSQLUniMemo *WrapTarget(TsqlToggleWordWrap *Action) {
  if (Action->SyntMemo())
    return Action->SyntMemo();
  return qobject_cast<TSQLUniMemo *>(Action->LinkComponent());
}
} // namespace

void TsqlToggleWordWrap::Update() {
  if (TSQLUniMemo *memo = WrapTarget(this)) {
    setEnabled(true);
    setChecked(memo->wrapMode() != QsciScintilla::WrapNone);
  } else {
    TsqlBaseMemoAction::Update();
  }
}

void TsqlToggleWordWrap::Execute() {
  if (TSQLUniMemo *memo = WrapTarget(this)) {
    memo->ExecCommand(531);
    // Qt has already flipped the check mark of a checkable action when it was triggered, so the
    // mark is set again from the wrap mode the editor really has.
    setChecked(memo->wrapMode() != QsciScintilla::WrapNone);
    ExecuteOK();
  } else {
    TsqlBaseMemoAction::Execute();
  }
}

bool TsqlToggleWordWrap::HandlesTarget(QObject *Target) const {
  return !SyntMemo() && !LinkComponent() && qobject_cast<TSQLUniMemo *>(Target);
}

// The link must be set before Execute is called again: with it WrapTarget finds the editor,
// without it Execute would take the focus route and come straight back here.
void TsqlToggleWordWrap::ExecuteTarget(QObject *Target) {
  SetLinkComponent(Target);
  Execute();
  SetLinkComponent(nullptr);
}

void TsqlToggleWordWrap::UpdateTarget(QObject *Target) {
  auto *memo = qobject_cast<TSQLUniMemo *>(Target);
  setEnabled(memo);
  setChecked(memo && memo->wrapMode() != QsciScintilla::WrapNone);
}

// ---------------------------------------------------------------------------
// Printing

namespace {

// Counts the pages while the printer lays the text out.
class TPageCountingPrinter : public QsciPrinter {
public:
  using QsciPrinter::QsciPrinter;
  // QScintilla may call this more than once for a page, for sizing and for drawing, so the highest
  // number is kept instead of counting calls. Nothing is painted here.
  void formatPage(QPainter &, bool, QRect &, int PageNumber) override {
    Pages = std::max(Pages, PageNumber);
  }
  int Pages = 0;
};

} // namespace

TSyntPrinter::TSyntPrinter(TSQLUniMemo *Memo, QObject *Parent)
    : QObject(Parent), FMemo(Memo), FPrinter(std::make_unique<QsciPrinter>()) {}

TSyntPrinter::~TSyntPrinter() = default;

// The count is reset first, so without an editor PageCount also gives 0 and not an older result.
int TSyntPrinter::Repaginate() {
  FPageCount = 0;
  if (!FMemo)
    return 0;
  FMemo->UpdateHighlighting();
  // The same layout on a PDF page of the printer's size, drawn nowhere.
  QTemporaryDir dir;
  // Declared after the temporary directory and therefore destroyed before it, so the printer is
  // gone when the directory and its file are removed.
  TPageCountingPrinter counter(QPrinter::ScreenResolution);
  counter.setOutputFormat(QPrinter::PdfFormat);
  counter.setOutputFileName(dir.filePath(QStringLiteral("pages.pdf")));
  // Page layout, magnification and wrap mode decide where pages break. Any further setting of
  // FPrinter that affects the layout has to be copied here as well, or the count will differ from
  // the printed pages.
  counter.setPageLayout(FPrinter->pageLayout());
  counter.setMagnification(FPrinter->magnification());
  counter.setWrapMode(FPrinter->wrapMode());
  counter.printRange(FMemo, -1, -1);
  FPageCount = counter.Pages;
  return FPageCount;
}

bool TSyntPrinter::Print(int From, int To) {
  if (!FMemo)
    return false;
  FMemo->UpdateHighlighting();
  // The limit is set as a page range on the printer, while printRange below still gets the whole
  // text (-1 to -1 are lines). Print(2, 4) lays out from the first line and puts out pages 2 to 4.
  if (From > 0)
    FPrinter->setFromTo(From, To);
  return FPrinter->printRange(FMemo, -1, -1);
}

// The handler receives the linked printer by reference and may replace it or set it to null. It
// runs on every Update as well as on Execute, so it should be cheap and show no window.
TSyntPrinter *TsqlBasePrintAction::GetPrinter() {
  TSyntPrinter *printer = SyntPrinter();
  if (OnGetPrinter)
    OnGetPrinter(this, printer);
  return printer;
}

// With a printer at hand, its editor alone decides; the focused editor counts only when GetPrinter
// gives none.
void TsqlBasePrintAction::Update() {
  if (TSyntPrinter *printer = GetPrinter())
    setEnabled(printer->SyntMemo() != nullptr);
  else
    TsqlBaseAction::Update();
}

void TsqlBasePrintAction::Execute() {
  if (TSyntPrinter *printer = GetPrinter())
    RunPrinter(printer);
  else
    TsqlBaseAction::Execute();
}

bool TsqlBasePrintAction::HandlesTarget(QObject *Target) const {
  return FAllowCreate && !SyntPrinter() && qobject_cast<TSQLUniMemo *>(Target);
}

// This printer lives on the stack for one run, so RunPrinter must be done with it when it returns
// and must not keep the pointer.
void TsqlBasePrintAction::ExecuteTarget(QObject *Target) {
  TSyntPrinter printer(qobject_cast<TSQLUniMemo *>(Target));
  RunPrinter(&printer);
}

// OnExecuteOK is called before the dialog and again after printing, so a cancelled dialog gives
// one call and a finished print two.
void TsqlPrintAction::RunPrinter(TSyntPrinter *Printer) {
  ExecuteOK();
  QPrinter &qprinter = Printer->Printer();
  std::unique_ptr<QPrintDialog> temporary;
  QPrintDialog *dialog = FPrintDialog;
  // The temporary dialog works directly on the printer's own settings and is deleted when this
  // method ends; a dialog set from outside is left alone.
  if (!dialog) {
    temporary = std::make_unique<QPrintDialog>(&qprinter, Printer->SyntMemo());
    temporary->setOption(QAbstractPrintDialog::PrintPageRange);
    temporary->setOption(QAbstractPrintDialog::PrintToFile);
    dialog = temporary.get();
  }
  const int pages = Printer->Repaginate();
  // The pages must be counted before the dialog opens, as the count is its upper limit. An empty
  // count still gives the valid range 1 to 1.
  dialog->setMinMax(1, std::max(pages, 1));
  const QString printerName = qprinter.printerName();
  const bool accepted = OnExecDialog ? OnExecDialog(dialog) : dialog->exec() == QDialog::Accepted;
  if (!accepted)
    return;
  // Another printer can have another page layout, so PageCount is worked out again before
  // printing.
  if (qprinter.printerName() != printerName)
    Printer->Repaginate();
  // Any choice other than a page range passes 0 and 0, which makes Print set no range.
  const bool range = dialog->printRange() == QAbstractPrintDialog::PageRange;
  const int from = range ? dialog->fromPage() : 0;
  const int to = range ? dialog->toPage() : 0;
  // A printer that cannot make copies itself gets the pages again.
  const int copies = qprinter.supportsMultipleCopies() ? 1 : std::max(qprinter.copyCount(), 1);
  // Each pass prints the complete range, so the copies come out in sets: pages 2 to 4 with three
  // copies give 2 3 4, 2 3 4, 2 3 4.
  for (int i = 0; i < copies; ++i)
    Printer->Print(from, to);
  ExecuteOK();
}

void TsqlPrintPreviewAction::RunPrinter(TSyntPrinter *Printer) {
  ExecuteOK();
  QPrintPreviewDialog preview(&Printer->Printer(), Printer->SyntMemo());
  // The signal's printer can be ignored because the dialog was built on the same one that Print
  // uses. The dialog asks for the pages again whenever its settings change, so the lambda may run
  // many times.
  connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
          [Printer](QPrinter *) { Printer->Print(); });
  preview.exec();
}

// ---------------------------------------------------------------------------
// The actions of an editor frame

namespace {

// A frame's command action: the command as the frame's table gives it.
class TFrameCommandAction : public TsqlCommandAction {
public:
  // Sets the number without the table check of SetCommand, so the action keeps its command even
  // when the table does not know it. RefreshProps then adds no shortcuts.
  TFrameCommandAction(QObject *Parent, int Command) : TsqlCommandAction(Parent) {
    SetCommandValue(Command);
  }
};

// Name becomes the object name, and Bound tells whether the action is tied to the frame's editor
// or works on the one with the focus.
struct TFrameAction {
  const char *Name;
  int Command;
  const char *Category;
  const char *Caption;
  const char *Hint;
  bool Bound;
};

// The order of the rows is the order of the returned list. Only the code template, completion and
// parameters rows are unbound.
constexpr TFrameAction FrameActions[] = {
    {"sqlIncrementalSearch", 550, "SQL Search & Replace", "Incremental Search",
     "Incremental Search|Incremental Search", true},
    {"sqlGotoLine", 564, "SQL Miscellaneous", "Go to Line Number", "Go to Line Number", true},
    {"sqlToggleCase", 367, "SQL Editor", "Selection Toggle Case",
     "Selection Toggle Case|Toggle case to current selection or current char", true},
    {"sqlLowerCase", 366, "SQL Editor", "Selection Lower Case",
     "Selection Lower Case|Lower case to current selection or current char", true},
    {"sqlCut", 302, "SQL Editor", "Cu&t", "Cut|Cut selection to clipboard", true},
    {"sqlCopy", 301, "SQL Editor", "&Copy", "Copy|Copy selection to clipboard", true},
    {"sqlPaste", 303, "SQL Editor", "&Paste", "Paste|Paste clipboard to current position", true},
    {"sqlSelectAll", 306, "SQL Editor", "Select &All",
     "Select All|Select entire contents of editor, cursor to end", true},
    {"sqlUndo", 304, "SQL Editor", "&Undo", "Undo|Perform undo if available", true},
    {"sqlRedo", 305, "SQL Editor", "&Redo", "Redo|Perform redo if available", true},
    {"sqlCommentLines", 560, "SQL Miscellaneous", "Comment Lines", "Comment Lines", true},
    {"sqlUnCommentLines", 561, "SQL Miscellaneous", "Uncomment Lines", "Uncomment Lines", true},
    {"sqlLoadFromFile", 1001, "SQL Editor", "Load...", "Load|Load text from file", true},
    {"sqlSaveToFile", 1002, "SQL Editor", "Save...", "Save|Save text to file", true},
    {"sqlExternalPrint", 1004, "SQL Print & Export", "Print...", "Print|Print text", true},
    {"sqlExternalPreview", 1005, "SQL Print & Export", "Preview...", "Preview|Preview print", true},
    {"sqlExternalProperties", 1006, "SQL Configuration", "Properties",
     "Properties|Editor properties", true},
    {"sqlOriginalHelp", 1007, "SQL Configuration", "Original Help", "Original Help|Original help",
     true},
    {"sqlCodeTemplate", 1003, "SQL Miscellaneous", "Code Template",
     "Code Template|Insert code template (or show templates list)", false},
    {"sqlCodeCompletion", 1009, "SQL Miscellaneous", "Code Completion",
     "Code Completion|Show code completion", false},
    {"sqlCodeParameters", 1010, "SQL Miscellaneous", "Code Parameters",
     "Code Parameters|Show code parameters", false},
    {"sqlNextBookmark", 423, "SQL Bookmark", "Goto Next Bookmark", "Goto next bookmark", true},
    {"sqlPreviousBookmark", 424, "SQL Bookmark", "Goto Previous Bookmark", "Goto previous bookmark",
     true},
    {"sqlFormatSQL", 1008, "SQL Miscellaneous", "Format", "Format|Format SQL", true},
    {"sqlUpperCase", 365, "SQL Editor", "Selection Upper Case",
     "Selection Upper Case|Upper case to current selection or current char", true},
    {"sqlSearch", 1012, "SQL Search & Replace", "&Find...", "Find|Finds the specified text", true},
    {"sqlSearchNext", 1013, "SQL Search & Replace", "Search Next", "Search Next", true},
    {"sqlReplace", 1014, "SQL Search & Replace", "&Replace ...",
     "Replace|Replaces specific text with different text", true},
    {"sqlSaveAsFavorite", 1018, "SQL Miscellaneous", "Save as Favorite Query", "", true},
    {"sqlDropMarker", 430, "SQL Bookmark", "Drop Marker", "Push Marker on Stack", true},
    {"sqlCollectMarker", 431, "SQL Bookmark", "Collect Marker", "Pop Marker from Stack", true},
    {"sqlSwapMarker", 432, "SQL Bookmark", "Swap Marker", "Swap Marker", true},
    {"sqlSkipAll", 1016, "SQL Auto Correction", "Skip All Misprints", "Skip All Misprints", true},
    {"sqlCorrectAll", 1017, "SQL Auto Correction", "Correct All Possible Misprints",
     "Correct All Possible Misprints", true},
    {"sqlAddToDictionary", 1022, "SQL Auto Correction", "Add to Dictionary", "Add To Dictionary",
     true},
    {"sqlCorrectWith", 1023, "SQL Auto Correction", "Correct with...", "Correct With", true},
    {"sqlSkip", 1015, "SQL Auto Correction", "Skip Misprint", "Skip Misprint", true},
    {"sqlSelCharacter", 703, "SQL Miscellaneous", "Select Character", "", true},
    {"sqlIndent", 350, "SQL Editor", "&Indent", "Indent|Indent selection", true},
    {"sqlUnindent", 351, "SQL Editor", "&Unindent", "Unindent|Unindent selection", true},
    {"sqlToggleComment", 1011, "SQL Miscellaneous", "Toggle Comment",
     "Toggle Comment|Comment/Uncomment selected lines", true},
    {"sqlBreakpointToggle", 1019, "SQL Debug", "Toggle Breakpoint", "Toggle Breakpoint", true},
    {"sqlBreakpointStyleToggle", 1020, "SQL Debug", "Breakpoint Enabled", "Breakpoint Enabled",
     true},
    {"sqlBreakpointProperties", 1021, "SQL Debug", "Breakpoint Properties...",
     "Breakpoint Properties", true},
};

} // namespace

// The actions belong to Owner, which deletes them; Memo is only referred to. With a null Memo the
// bound ones search by focus like the rest.
QList<TsqlBaseAction *> CreateSQLEditorActions(QObject *Owner, TSQLUniMemo *Memo) {
  QList<TsqlBaseAction *> actions;
  auto add = [&](TsqlCustomCommandAction *action, const QString &name, const QString &category,
                 const QString &caption, const QString &hint, bool bound) {
    action->setObjectName(name);
    action->SetCategory(category);
    // Caption and hint are set before RefreshProps, which then leaves them alone and adds only
    // shortcuts and tag. The bookmark actions pass an empty caption on purpose and so get theirs
    // from the command table.
    action->setText(caption);
    if (!hint.isEmpty())
      action->SetHint(hint);
    if (bound)
      action->SetSyntMemo(Memo);
    action->RefreshProps();
    actions << action;
  };
  for (const TFrameAction &a : FrameActions) {
    auto *action = new TFrameCommandAction(Owner, a.Command);
    add(action, QLatin1String(a.Name), QLatin1String(a.Category), QString::fromUtf8(a.Caption),
        QString::fromUtf8(a.Hint), a.Bound);
  }
  // All ten go-to actions come before the ten toggles. Commands run from 401 to 410 and from 411
  // to 420: toggle 1 with n 3 gives command 414, named "sqlBookmarkToggleAction3".
  for (int toggle = 0; toggle < 2; ++toggle)
    for (int n = 0; n < 10; ++n) {
      auto *action = new TsqlCommandAction(Owner);
      // If the table does not know the number, the command stays 0 and Update keeps the action
      // disabled.
      action->SetCommand((toggle ? 411 : 401) + n);
      add(action,
          QStringLiteral("%1%2")
              .arg(toggle ? QStringLiteral("sqlBookmarkToggleAction")
                          : QStringLiteral("sqlBookmarkGotoAction"))
              .arg(n),
          QStringLiteral("SQL Bookmark"), QString(), QString(), true);
    }
  return actions;
}

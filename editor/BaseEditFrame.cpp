/*
 * Wraps the SQL memo in a frame with actions, menus, a status bar, searching, completion and
 * misprint correction. Commands reach the frame through the memo's callbacks: CheckCommand says
 * whether one is enabled, ExecuteCommand sees it before the editor acts, and ExtraCommand carries
 * out those the frame handles itself. Text changes arrive in TextModified, which tells the
 * listeners and then starts timers, so slower work such as the misprint check runs after a pause.
 * Several frames may share one status bar; only the one registered as its owner writes to it, and
 * focus moves the ownership. The constructor builds the parts, and InitFrame must follow to apply
 * settings and build the menu.
 */
#include "editor/BaseEditFrame.h"
#include "editor/EditorCommandHooks.h"

#include "appcore/GlobalDm.h"
#include "editor/BaseReplaceTextF.h"
#include "editor/SQLActns.h"
#include "editor/SQLUniMemo.h"
#include "editor/SearchMemo.h"
#include "editor/VantixDialogs.h"
#include "editorcore/EditorOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QListWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using SB = QsciScintillaBase;

namespace {

// The first key sequence of a command: the editor's key mapping (its
// current scheme), else the command table.
QKeySequence CommandShortcut(const TSQLUniMemo *Memo, int Command) {
  // A current scheme decides alone: a command it does not map gets an empty sequence, and the
  // command table is not asked. The table serves only when there is no memo, no mapping or no
  // current scheme.
  if (Memo && Memo->KeyMapping() && Memo->KeyMapping()->CurrentScheme()) {
    const TKeyMappingScheme *scheme = Memo->KeyMapping()->CurrentScheme();
    const int i = scheme->FindMapByCommand(Command);
    return i < 0 ? QKeySequence() : ShortKeysToKeySequence(scheme->GetMap(i)->Keys);
  }
  const int i = sqlCommands().FindCommand(Command);
  return i < 0 ? QKeySequence() : ShortKeysToKeySequence(sqlCommands().Get(i)->KeyMap.Keys);
}

// The foreground colour of a scheme's style, or the fallback when it has none.
QColor SchemeColor(const TCustomEditorFontStyle *Style, const QColor &Fallback) {
  TColor c = 0;
  // The lowest byte of a TColor is red, the next green, the third blue: 0xFF8000 gives red 0,
  // green 128, blue 255. A negative value is no plain RGB colour and takes the fallback, as does a
  // text that cannot be converted.
  if (Style->UseForegroundColor() && TryEditorColorTextToColor(Style->ForegroundColor(), c) &&
      c >= 0)
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return Fallback;
}

// The background colour of a scheme's style; invalid when the style has none.
QColor SchemeBackground(const TCustomEditorFontStyle *Style) {
  TColor c = 0;
  // Unlike SchemeColor there is no fallback: callers get an invalid QColor and so can tell "no
  // background" from black.
  if (Style->UseBackgroundColor() && TryEditorColorTextToColor(Style->BackgroundColor(), c) &&
      c >= 0)
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return QColor();
}

// A red dot: the record button.
QIcon RecordIcon() {
  // The pixmap has the size of the macro bar's icons, 12 by 12, and the circle leaves one pixel
  // free on each side so that its smoothed edge is not cut off.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xd0, 0x20, 0x20));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(1, 1, 10, 10);
  return QIcon(pixmap);
}

// Puts the key after the hint in the platform's own notation, such as "Record Macro (Ctrl+R)";
// without a key the hint stays as it is. Both texts go into one arg call, so a "%1" inside the
// hint is not replaced again.
QString WithShortcut(const QString &Hint, const QKeySequence &Keys) {
  if (Keys.isEmpty())
    return Hint;
  return QStringLiteral("%1 (%2)").arg(Hint, Keys.toString(QKeySequence::NativeText));
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

TBaseEditFrame::TBaseEditFrame(QWidget *Parent)
    : TLocalizedFrame(Parent), FsmmEdit(new TSQLUniMemo(this)),
      FfrmWaiting(new TWaitingFrame(this)), FtbMacroState(new QToolBar(this)),
      FCompletionTimer(new QTimer(this)), FMisprintTimer(new QTimer(this)),
      FParamTimer(new QTimer(this)), FIncSearch(FsmmEdit) {
  setObjectName(QStringLiteral("BaseEditFrame"));
  FsmmEdit->setObjectName(QStringLiteral("smmEdit"));
  FfrmWaiting->setObjectName(QStringLiteral("frmWaiting"));
  FtbMacroState->setObjectName(QStringLiteral("tbMacroState"));
  FtbMacroState->setIconSize(QSize(12, 12));
  FtbMacroState->setToolButtonStyle(Qt::ToolButtonIconOnly);
  FtbMacroState->hide();

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FsmmEdit);
  // The waiting frame is in no layout: resizeEvent stretches it over the whole frame, so it can
  // cover the editor during a load.
  FfrmWaiting->Stop();

  // The editor's design-time look: tabs every 4 columns, a fixed-pitch font
  // 13 pixels high (10 points; the editor takes point sizes), the gutter
  // bands of breakpoints, numbers, line states and folding.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  FsmmEdit->setFont(font);
  FsmmEdit->setTabWidth(4);
  FsmmEdit->setMarginWidth(0, 0);
  FsmmEdit->setMarginWidth(1, 26);
  FsmmEdit->setMarginWidth(2, 3);
  FsmmEdit->setMarginWidth(3, 14);
  FsmmEdit->setMarginSensitivity(0, true);
  FsmmEdit->setMarginSensitivity(1, true);
  // The filter lets eventFilter see the editor's keys, focus changes and hiding before the editor
  // itself does.
  FsmmEdit->installEventFilter(this);
  // The program's key mapping: its current scheme binds the editor's keys.
  if (TdmGlobal *dm = dmGlobal())
    FsmmEdit->SetKeyMapping(dm->KeyMapping());

  // CreateActions fills FEditorActions, the list SyncCommandShortcuts walks, so it has to come
  // first.
  CreateActions();
  SyncCommandShortcuts();

  // All three timers fire once per start, and starting a running one begins its wait again. A
  // burst of typing therefore leads to a single run after the last key.
  FCompletionTimer->setSingleShot(true);
  connect(FCompletionTimer, &QTimer::timeout, this, [this] { ShowCompletion(); });
  FMisprintTimer->setSingleShot(true);
  FMisprintTimer->setInterval(300);
  connect(FMisprintTimer, &QTimer::timeout, this, [this] {
    CheckMisprints();
    HighlightAliasesAndVariables();
  });
  FParamTimer->setSingleShot(true);
  connect(FParamTimer, &QTimer::timeout, this, [this] { ShowParamHint(); });

  // The search and the commands the editor hands to the frame.
  FFinder = std::make_unique<TSearchMemo>(FsmmEdit);
  // Both callbacks answer whether the user went on with the search; false means the dialog was
  // cancelled.
  FFinder->OnShowSearchForm = [this](QObject *) { return ShowFindDialog(); };
  FFinder->OnShowReplaceForm = [this](QObject *Sender, const QString &Text, bool Flag) {
    return ShowReplaceDialog(Sender, Text, Flag);
  };
  // The command is passed by reference because ExecuteCommand may put another in its place, as it
  // does when it turns 373 into 371 or 372.
  FsmmEdit->OnExecuteCommand = [this](int &Command, void *Data) {
    return ExecuteCommand(Command, Data);
  };
  FsmmEdit->OnExtraCommand = [this](int Command, void *Data) {
    return ExtraCommand(Command, Data);
  };
  FsmmEdit->OnCheckCommand = [this](int Command, void *Data) {
    return CheckCommand(Command, Data);
  };
  FsmmEdit->OnGetLineNumber = [this](QObject *, int &Line, int Count) {
    if (Count < 1)
      return false;
    QString value = QString::number(Line + 1);
    QString caption = Action(QStringLiteral("sqlGotoLine"))->text();
    while (caption.endsWith(u' '))
      caption.chop(1);
    const QString prompt =
        GetMessageString(QStringLiteral("sEnterLineNumber"), QStringLiteral("Enter line number"));
    // A handler in OnInputQuery takes the place of the built-in input dialog.
    const bool answered =
        OnInputQuery ? OnInputQuery(caption, prompt, value) : InputQueryStr(caption, prompt, value);
    int target = 0;
    if (!answered || !GotoLineTarget(value, Count, target))
      return false;
    Line = target - 1;
    return true;
  };
  FsmmEdit->OnCaretChanged = [this](QObject *Sender, QPoint) { CaretMoved(Sender); };
  connect(FsmmEdit, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char *text, int length, int, int, int, int, int,
                 int) { TextModified(position, type, text, length); });
  // The list reports how it was closed; a choice made by a fill-up character is passed on as such,
  // so that it can be told from Enter, Tab or a double click.
  connect(FsmmEdit,
          qOverload<const char *, int, int, int>(&QsciScintillaBase::SCN_USERLISTSELECTION), this,
          [this](const char *selection, int id, int, int method) {
            CompletionChosen(id, QString::fromUtf8(selection), method == SB::SC_AC_FILLUP);
          });
  // A cancelled list leaves no start position behind: FComplPos 0 stands for no list, and the info
  // shown beside the list goes with it.
  connect(FsmmEdit, &QsciScintillaBase::SCN_AUTOCCANCELLED, this, [this] {
    FComplPos = 0;
    HideCompletionInfo();
  });
  connect(FsmmEdit, &QsciScintillaBase::SCN_MARGINCLICK, this,
          [this](int position, int, int margin) {
            // The editor itself answers clicks on the line numbers (its
            // gutter bag is there).
            if (margin == 2 || margin == 3)
              FsmmEdit->SetCaretPos(FsmmEdit->ByteToPos(position));
          });
  // Scrolling vertically starts the misprint timer again, so the check and the alias highlighting
  // run once the view has rested for 300 ms.
  connect(FsmmEdit, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if (updated & SB::SC_UPDATE_V_SCROLL)
      FMisprintTimer->start();
  });
  FfrmWaiting->OnCancel = [this](TWaitingFrame *) { StopLoading(); };
  FIncSearch.OnTextChanged = [this] {
    SetStatusText(FMessageStatusPanelIndex, QStringLiteral("Search: ") + FIncSearch.Text());
  };
  FIncSearch.OnEnded = [this] { SetStatusText(FMessageStatusPanelIndex, QString()); };
  // Called although debugging is off at the start, because it also sets the breakpoint band's
  // width and the marks shown in the number band.
  SetDebugMode(false);
  FsmmEdit->setUtf8(true);
}

// Gives back what the frame lent to others before its members go. The status bar may outlive the
// frame, so neither the macro bar nor the owner pointer may stay in it.
TBaseEditFrame::~TBaseEditFrame() {
  // The window holding the frame may be going too, and its status bar
  // before or after the frame: the lent macro bar is taken out of a living
  // status bar and deleted, never put back under this frame (a widget put
  // under a window in destruction breaks that window's focus chain).
  if (FStatus) {
    // Another frame may have put its own macro bar into panel 0 since, so the panel is emptied
    // only when it still holds this one. The owner is checked the same way.
    if (FStatus->PanelControl(0) == FtbMacroState)
      FStatus->SetPanelControl(0, nullptr);
    if (FStatus->Owner() == this)
      FStatus->SetOwner(nullptr);
  }
  // A macro bar that is still a child of the frame is deleted by Qt along with the other children;
  // only one with another parent has to be deleted here.
  if (FtbMacroState && FtbMacroState->parentWidget() != this)
    delete FtbMacroState;
  FreeLoader();
  DeleteTempFile();
  // The editor's list goes with the editor, after this frame: it tells this
  // frame nothing any more.
  for (QListWidget *list : FsmmEdit->findChildren<QListWidget *>())
    disconnect(list, nullptr, this, nullptr);
}

// The second step of creation, to be run after the constructor. SetReadOnly comes before
// BuildEditorMenu, which reads FReadOnly for the Quick Code submenu, and EnableShortCuts(false)
// follows the settings because these sync the shortcuts again.
void TBaseEditFrame::InitFrame() {
  if (!CanFormatAndPrint())
    for (const char *name : {"sqlExternalPreview", "sqlExternalPrint", "sqlFormatSQL"})
      if (QAction *a = Action(QLatin1String(name)))
        a->setVisible(false);
  // This does not bring back the format action hidden above, since SetReadOnly touches it only
  // when CanFormatAndPrint holds.
  SetReadOnly(false);
  DisableHighlitingIfNeed();
  ApplySettings();
  AfterFrameCreate();
  EnableShortCuts(false);
  BuildEditorMenu();
}

// RefreshProps takes the texts anew but also restores shortcuts, which is how
// EnableShortCuts(true) uses it. They are therefore switched off again afterwards.
void TBaseEditFrame::AfterLocalize() {
  for (TsqlBaseAction *a : FEditorActions)
    if (auto *command = qobject_cast<TsqlCustomCommandAction *>(a))
      command->RefreshProps();
  EnableShortCuts(false);
}

// Creates the editor's actions, the two macro actions and the three buttons of the macro bar. The
// buttons do no work of their own: they trigger the macro actions, so that menu, key and button
// take the same path.
void TBaseEditFrame::CreateActions() {
  FEditorActions = CreateSQLEditorActions(this, FsmmEdit);
  for (TsqlBaseAction *a : FEditorActions)
    FrameActions()->Add(a);
  // The pop-up actions work on whatever editor has the focus.
  for (const char *name : {"sqlCodeTemplate", "sqlCodeCompletion", "sqlCodeParameters"})
    if (auto *a = qobject_cast<TsqlBaseMemoAction *>(Action(QLatin1String(name))))
      a->SetSyntMemo(nullptr);
  FaMacroRecord =
      FrameActions()->AddAction(QStringLiteral("aMacroRecord"), QStringLiteral("Record Macro"),
                                QKeySequence(), QStringLiteral("Record Macro"));
  FaMacroExecute =
      FrameActions()->AddAction(QStringLiteral("aMacroExecute"), QStringLiteral("Playback Macro"),
                                QKeySequence(), QStringLiteral("Playback Macro"));
  connect(FaMacroRecord, &QAction::triggered, this, [this] {
    // Command 570 both starts and ends a recording, which is why the stop button below triggers
    // this same action.
    FsmmEdit->ExecCommand(570);
    UpdateMacroState();
  });
  connect(FaMacroExecute, &QAction::triggered, this, [this] {
    // Playback starts only from the waiting state, so a macro can neither play inside itself nor
    // be played into one being recorded.
    if (MacroState() != msWaiting)
      return;
    // The flag makes MacroState answer msPlaying and keeps TextModified from opening completion
    // lists for text the macro types.
    FMacroPlaying = true;
    FsmmEdit->ExecCommand(573);
    FMacroPlaying = false;
    UpdateMacroState();
  });
  FtbExecute = FtbMacroState->addAction(style()->standardIcon(QStyle::SP_MediaPlay),
                                        QStringLiteral("Playback Macro"));
  FtbExecute->setObjectName(QStringLiteral("tbExecute"));
  FtbRecord = FtbMacroState->addAction(RecordIcon(), QStringLiteral("Record Macro"));
  FtbRecord->setObjectName(QStringLiteral("tbRecord"));
  FtbRecord->setCheckable(true);
  FtbStop = FtbMacroState->addAction(style()->standardIcon(QStyle::SP_MediaStop),
                                     QStringLiteral("Stop Macro Recording"));
  FtbStop->setObjectName(QStringLiteral("tbStop"));
  connect(FtbExecute, &QAction::triggered, FaMacroExecute, &QAction::trigger);
  // The button is checkable, so a click flips its mark by itself. Clicked during a recording it
  // would lose the mark while the recording goes on; UpdateMacroState sets it back to the true
  // state.
  connect(FtbRecord, &QAction::triggered, this, [this] {
    if (MacroState() == msWaiting)
      FaMacroRecord->trigger();
    UpdateMacroState();
  });
  connect(FtbStop, &QAction::triggered, this, [this] {
    // Without this test a stop while nothing is recorded would start a recording, as 570 works as
    // a toggle.
    if (MacroState() == msRecording)
      FaMacroRecord->trigger();
  });
  UpdateMacroState();
}

// Run on creation and again from ApplySettings, so that the command actions follow a change in the
// key mapping. Actions that are not command actions are passed over.
void TBaseEditFrame::SyncCommandShortcuts() {
  for (TsqlBaseAction *a : FEditorActions)
    if (auto *command = qobject_cast<TsqlCustomCommandAction *>(a)) {
      command->SetKeyMappingSync(true);
      command->SyncShortcuts(FsmmEdit);
    }
}

QAction *TBaseEditFrame::Action(const QString &Name) const {
  return FrameActions()->ActionByName(Name);
}

// ---------------------------------------------------------------------------
// Settings

void TBaseEditFrame::SetEditorProperties(TEditorProperties *Value) {
  // A null value is ignored and the former settings stay in force.
  if (!Value)
    return;
  FEditorProperties = Value;
  ApplySettings();
}

void TBaseEditFrame::SetDatabase(TManagerDatabase *Value) {
  // Only a different database that is not null applies the settings again; setting null just
  // clears the pointer.
  const bool changed = Value && Value != FDatabase;
  FDatabase = Value;
  if (changed)
    ApplySettings();
}

void TBaseEditFrame::ApplySettings() {
  // Takes over every setting the frame keeps a copy of. Without settings nothing is changed, so it
  // may be called early; it may also be repeated at any time.
  TEditorProperties *settings = EditorProperties();
  if (!settings)
    return;
  SyncCommandShortcuts();
  // The mode stays the same; the call is repeated for its side effect of taking the margin's text
  // colour from the scheme that is active now.
  SetDebugMode(DebugMode());
  const TEditorAutoCorrection *correction = settings->AutoCorrection();
  FMisprints.Build(correction);
  // Highlighting and correcting are separate flags: scmdHighlight sets only FMisprintsOn, scmdAuto
  // sets both, and scmdNone neither. A frame that cannot format and print never corrects by
  // itself, even with scmdAuto.
  FMisprintsOn = correction->Mode() != scmdNone;
  FAutoCorrect = correction->Mode() == scmdAuto && CanFormatAndPrint();
  const TEditorCodeCompletion *completion = settings->CodeCompletion();
  FParametersCompletion = completion->ParametersCompletion();
  FCompletion.CodeCompletion = completion->CodeCompletion();
  FCompletion.Sensitivity = completion->Sensitivity();
  FCompletion.KeyboardTemplates = completion->UseKeyboardTemplate();
  FCompletion.AcceptBySpace = completion->AcceptBySpace();
  // A delay of 0 becomes 1 ms; other values are taken as they are.
  FCompletionDelay = completion->Delay() == 0 ? 1 : completion->Delay();
  FFinder->SetSelectSearchResult(settings->General()->SelectSearchResult());
  FsmmEdit->setOverwriteMode(settings->General()->ReplaceMode());
  if (TEditorScheme *scheme = settings->GetActiveScheme()) {
    // The highlighters' styles of the active scheme.
    const auto indicator = [this](int Number, const TEditorFontStyle *Style, int Kind) {
      // Scintilla wants the colour with red in the lowest byte, so plain red is sent as 255 and
      // plain blue as 255 << 16. A style without a usable foreground shows in red.
      const QColor c = SchemeColor(Style, Qt::red);
      FsmmEdit->SendScintilla(SB::SCI_INDICSETSTYLE, Number, Kind);
      FsmmEdit->SendScintilla(SB::SCI_INDICSETFORE, Number,
                              long(c.red() | c.green() << 8 | c.blue() << 16));
    };
    // Indicator 5 underlines wrong words with a squiggle, while 6 and 7 change the colour of the
    // text itself for aliases and variables.
    indicator(5, scheme->SQL()->WrongSymbol(), SB::INDIC_SQUIGGLE);
    indicator(6, scheme->SQL()->TableAlias(), SB::INDIC_TEXTFORE);
    indicator(7, scheme->SQL()->Variable(), SB::INDIC_TEXTFORE);
    // The debugger's line marks in the scheme's background colours.
    const TEditorColorsDebugger *debugger = scheme->Debugger();
    FsmmEdit->SetDebugLineColors({SchemeBackground(debugger->ExecutionPoint()),
                                  SchemeBackground(debugger->Breakpoint()),
                                  SchemeBackground(debugger->DisabledBreakpoint()),
                                  SchemeBackground(debugger->ErrorLine())});
  }
  // Has to follow the settings above, as the panels show the overwrite mode and the correction
  // mode just taken over.
  UpdateStatusBarText();
  // An open completion list takes the new scheme at once.
  if (CompletionActive())
    StyleCompletionList();
  // The misprint list and the colours may have changed, so text already in the editor is checked
  // again.
  FMisprintTimer->start();
}

// ---------------------------------------------------------------------------
// Properties

void TBaseEditFrame::SetCurrCharset(TCharsetType Value) {
  FCurrCharset = Value;
  UpdateCharsetPanel();
}

bool TBaseEditFrame::DebugMode() const {
  return FsmmEdit->DebugMode();
}

// Besides the mode this sets which marks the gutter shows and where. Off, the breakpoint band has
// width 0 and the number band takes over markers 0 to 9 (the bits of 0x3FF) and the execution
// point; on, the number band keeps only NumberBandMarks and the breakpoint band is 16 pixels wide.
void TBaseEditFrame::SetDebugMode(bool Value) {
  FsmmEdit->SetDebugMode(Value);
  FsmmEdit->SetBreakpointsBand(0);
  FsmmEdit->setMarginWidth(0, Value ? 16 : 0);
  // Without the breakpoint band the bookmarks and the execution point's arrow
  // show in the numbers' band (a mark in no band would fill its whole line).
  FsmmEdit->setMarginMarkerMask(
      1, (Value ? 0 : 0x3FF | 1 << TSQLUniMemo::gmExecutionPoint) | TSQLUniMemo::NumberBandMarks);
  FsmmEdit->UpdateNumberBand();
  // The scheme's text colour is used for the margins only in debug mode; a style without a
  // foreground falls back to the palette's text colour.
  if (Value && EditorProperties())
    if (TEditorScheme *scheme = EditorProperties()->GetActiveScheme())
      FsmmEdit->setMarginsForegroundColor(
          SchemeColor(scheme->General()->DefaultText(), palette().color(QPalette::Text)));
}

// Keeps the editor, the actions, the Quick Code submenu and the charset panel in step, so the
// state should be changed here and not on the editor directly.
void TBaseEditFrame::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FsmmEdit->setReadOnly(Value);
  // Without this test, leaving the read-only state would show the format action in a frame where
  // InitFrame has hidden it.
  if (CanFormatAndPrint())
    if (QAction *format = Action(QStringLiteral("sqlFormatSQL"))) {
      format->setEnabled(!Value);
      format->setVisible(!Value);
    }
  // The band of line states marks the user's changes, of which a read-only text has none to show,
  // so it shrinks from 3 pixels to 0.
  FsmmEdit->setMarginWidth(2, Value ? 0 : 3);
  for (const char *name : {"sqlCut", "sqlPaste", "sqlLoadFromFile", "sqlReplace"})
    if (QAction *a = Action(QLatin1String(name)))
      a->setVisible(!Value);
  // The submenu does not exist before BuildEditorMenu has run; that method then applies the
  // read-only state itself.
  if (FQuickCodeSubMenu)
    FQuickCodeSubMenu->menuAction()->setVisible(!Value);
  UpdateCharsetPanel();
}

void TBaseEditFrame::SetShowModified(bool Value) {
  FShowModified = Value;
  UpdateModifiedPanel();
}

void TBaseEditFrame::SetModified(bool Value) {
  FModified = Value;
  UpdateModifiedPanel();
}

void TBaseEditFrame::SetVariables(const QStringList &Value) {
  FVariable = Value;
  FMisprintTimer->start();
}

// removeDuplicates compares with case, so "t1" and "T1" both stay, and the sort that ignores case
// brings them together. The timer start refreshes the highlighting after the pause.
void TBaseEditFrame::SetTableAliases(const QStringList &Value) {
  FTableAliases = Value;
  FTableAliases.removeDuplicates();
  FTableAliases.sort(Qt::CaseInsensitive);
  FMisprintTimer->start();
}

QPoint TBaseEditFrame::CaretXY() const {
  return QPoint(FsmmEdit->CaretX(), FsmmEdit->CaretY());
}

QString TBaseEditFrame::CaretXYAsString() const {
  return Format(QStringLiteral("%5d:%5d"), {FsmmEdit->CaretX() + 1, FsmmEdit->CaretY() + 1});
}

// Playing is tested first, as the editor itself only tells whether it is recording.
TMacroState TBaseEditFrame::MacroState() const {
  if (FMacroPlaying)
    return msPlaying;
  return FsmmEdit->MacroRecording() ? msRecording : msWaiting;
}

// Must be called after each change of the macro state, as the buttons do not follow the editor by
// themselves. Playing needs a recorded macro and no recording under way; stopping needs a
// recording.
void TBaseEditFrame::UpdateMacroState() {
  const bool recording = MacroState() == msRecording;
  const bool hasMacro = FsmmEdit->HasMacro();
  FtbExecute->setEnabled(FaMacroRecord->isEnabled() && hasMacro && !recording);
  FaMacroExecute->setEnabled(hasMacro && !recording);
  FtbRecord->setChecked(recording);
  FtbStop->setEnabled(recording);
  // Recording and stopping are the same command, so both tooltips show the same key.
  const QKeySequence record = CommandShortcut(FsmmEdit, 570);
  FtbExecute->setToolTip(WithShortcut(FaMacroExecute->text(), CommandShortcut(FsmmEdit, 573)));
  FtbRecord->setToolTip(WithShortcut(FaMacroRecord->text(), record));
  FtbStop->setToolTip(WithShortcut(GetMessageString(QStringLiteral("sStopMacroRecording"),
                                                    QStringLiteral("Stop Macro Recording")),
                                   record));
}

// ---------------------------------------------------------------------------
// Status bar

void TBaseEditFrame::SetStatus(TStatusBar *StatusBar) {
  // Null detaches the frame: from then on SetStatusText drops its texts. Otherwise the bar is
  // brought to at least eight panels, because the frame addresses panels 0 to 7 by number.
  FStatus = StatusBar;
  if (!StatusBar)
    return;
  // A bar of fewer panels gets the ones it lacks; the panels a window laid
  // out for its own texts keep their widths.
  if (const int had = StatusBar->PanelCount(); had < 8) {
    StatusBar->SetPanelCount(8);
    // The widths go by panel number. A bar that came with 5 panels keeps panels 0 to 4 as they are
    // and gets 170, -1 and 160 for panels 5, 6 and 7.
    const int widths[] = {80, 100, 70, 80, 110, 170, -1, 160};
    for (int i = had; i < 8; ++i)
      StatusBar->SetPanelWidth(i, widths[i]);
    // The progress panel shows only while a load reports its progress.
    if (!FProgress)
      StatusBar->SetPanelVisible(7, false);
  }
  // Comes after the panels are created, since it puts controls into panels 0 and 7.
  RebindStatus();
}

// Takes the shared bar over for this frame, from SetStatus and whenever the editor gets the focus
// while another frame owns the bar. It writes everything anew, because the panels still show the
// former owner's texts.
void TBaseEditFrame::RebindStatus() {
  if (!FStatus)
    return;
  // The owner is set first: SetStatusText writes only for the owner, so the texts at the end would
  // otherwise be lost.
  FStatus->SetOwner(this);
  FStatus->SetPanelControl(0, FtbMacroState);
  // The macro indicator's buttons are shown whole, whatever width the
  // window gave the panel that holds them.
  if (QWidget *panel = FStatus->Panel(0); panel && FtbMacroState) {
    // With a size hint of 75 pixels the panel needs 85; one with a smaller minimum width is
    // widened, a larger one is left alone. A panel without an upper width limit is not touched
    // either, as it is not of fixed width.
    const int need = FtbMacroState->sizeHint().width() + 10;
    if (panel->minimumWidth() < need && panel->maximumWidth() < QWIDGETSIZE_MAX)
      FStatus->SetPanelWidth(0, need);
  }
  // The progress bar is lent to the panel again, and is seen at once if this frame is in the
  // middle of a load.
  if (FProgress) {
    FStatus->SetPanelControl(7, FProgress);
    FStatus->SetPanelVisible(7, FFileLoading);
  }
  // The overwrite mode lives in the settings, where ExecuteCommand stores it. It may have been
  // switched in another editor while this one had no focus, so it is read again here.
  if (EditorProperties())
    FsmmEdit->setOverwriteMode(EditorProperties()->General()->ReplaceMode());
  UpdateStatusBarText();
}

// The panel stays hidden until a load needs it. A progress bar also makes the waiting frame
// stoppable, and null takes that away again.
void TBaseEditFrame::SetProgress(QProgressBar *Value) {
  FProgress = Value;
  if (FStatus && Value) {
    FStatus->SetPanelControl(7, Value);
    FStatus->SetPanelVisible(7, false);
  }
  FfrmWaiting->SetStoppable(Value != nullptr);
}

// Texts for a bar owned by another frame are dropped, not kept. Nothing is lost for panels 1 to 5,
// since RebindStatus writes them from the current state when the frame takes the bar back.
void TBaseEditFrame::SetStatusText(int PanelIdx, const QString &Text, const QColor &TextColor) {
  if (FStatus && FStatus->Owner() == this)
    FStatus->SetPanelText(PanelIdx, Text, TextColor);
}

void TBaseEditFrame::UpdateModifiedPanel() {
  // Needs both flags: a changed text shows nothing while FShowModified is off, and switching that
  // on later shows the change made before.
  SetStatusText(2, FShowModified && FModified
                       ? GetMessageString(QStringLiteral("sModified"), QStringLiteral("Modified"))
                       : QString());
}

// An undefined charset is shown as Unicode, like ctUnicode itself; a read-only text leaves the
// panel empty.
void TBaseEditFrame::UpdateCharsetPanel() {
  if (FReadOnly) {
    SetStatusText(5, QString());
    return;
  }
  SetStatusText(5, FCurrCharset == ctUndefined || FCurrCharset == ctUnicode
                       ? QStringLiteral("Unicode (UCS-2)")
                       : GetEncodingDisplayName(FCurrCharset));
}

// Writes panels 1 to 5 from the current state. The error display is switched off first, and that
// happens even when the frame has no bar or does not own it.
void TBaseEditFrame::UpdateStatusBarText() {
  FsmmEdit->SetShowErrors(false);
  if (!FStatus || FStatus->Owner() != this)
    return;
  SetStatusText(1, CaretXYAsString());
  UpdateModifiedPanel();
  SetStatusText(3, FsmmEdit->overwriteMode()
                       ? GetMessageString(QStringLiteral("sOverwrite"), QStringLiteral("Overwrite"))
                       : GetMessageString(QStringLiteral("sInsert"), QStringLiteral("Insert")));
  // Stays empty when correction is off or there are no settings, which clears a text left by
  // another frame.
  QString mode;
  if (EditorProperties()) {
    switch (EditorProperties()->AutoCorrection()->Mode()) {
    case scmdHighlight:
      mode = GetMessageString(QStringLiteral("sHighlighting"), QStringLiteral("Highlighting"));
      break;
    case scmdAuto:
      mode = GetMessageString(QStringLiteral("sAutoCorrection"), QStringLiteral("Auto Correction"));
      break;
    default:
      break;
    }
  }
  SetStatusText(4, mode);
  UpdateCharsetPanel();
}

void TBaseEditFrame::CaretMoved(QObject *Sender) {
  FsmmEdit->SetShowErrors(false);
  SetStatusText(1, CaretXYAsString());
  // A completion or correction that moves the caret itself is not reported to the incremental
  // search.
  if (!FChangeFromCompletion)
    FIncSearch.CaretMoved();
  if (OnCaretXYChange)
    OnCaretXYChange(Sender, CaretXY());
}

void TBaseEditFrame::SetLargeDelay() {
  // The SQL monitor's editors: text comes in large pieces, analysed at once.
  FsmmEdit->SetThreadedAnalysis(false);
}

// ---------------------------------------------------------------------------
// Text

void TBaseEditFrame::Clear() {
  SetText(QString());
}

// While the count is above 0, TextModified neither calls OnChanging or OnChange nor marks the text
// as modified nor starts the misprint check. Calls may be nested, each needing its EndUpdate;
// changes made meanwhile are not reported afterwards.
void TBaseEditFrame::BeginUpdate() {
  ++FUpdateCount;
}

// A call too many is ignored: the count stops at 0 and cannot turn negative, which would let a
// later BeginUpdate fail to hold back the events.
void TBaseEditFrame::EndUpdate() {
  if (FUpdateCount > 0)
    --FUpdateCount;
}

void TBaseEditFrame::SetText(const QString &Value) {
  FsmmEdit->SetText(Value);
}

QString TBaseEditFrame::GetText() const {
  return FsmmEdit->Text();
}

QString TBaseEditFrame::CurrentWord() const {
  // The editor's own answer goes first; when it is empty, WordAt looks for a word touching the
  // caret by the frame's rule for word characters.
  const QString word = FsmmEdit->CurrentWord();
  return word.isEmpty() ? WordAt(FsmmEdit->CaretPos()) : word;
}

void TBaseEditFrame::ExecEditorCommand(int command) {
  FsmmEdit->ExecCommand(command);
}

// The editor itself implements the interface, so the pointer is good for as long as the editor
// lives and must not be deleted by the caller.
ISqlSyntaxAnalysis *TBaseEditFrame::SyntaxAnalysis() const {
  return FsmmEdit;
}

namespace {

// Whether Pos lies in a comment or in quotes (a string or a quoted name):
// the analysis tells for the text it has seen, the line up to Pos for a
// quote or comment begun on it since.
bool InCommentOrQuotes(const TSQLUniMemo *Memo, int Pos) {
  // The analysis covers quotes and comments begun on earlier lines; the scan below starts at the
  // beginning of the line and knows nothing of those.
  if (Memo->IsComment(Pos) || Memo->IsString(Pos))
    return true;
  const int line = Memo->LineOfPos(Pos);
  const QString text = Memo->LineText(line).left(std::max(0, Pos - Memo->PosOfLine(line)));
  // Null means outside quotes, otherwise it holds the character that closes them. In "SELECT
  // 'it''s" the first quote opens, the second closes, the third opens again, so the end of the
  // text counts as quoted.
  QChar quote;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      // A backslash hides the next character, so the quote in 'it\'s does not close the string.
      // This does not hold inside backticks or when NoBackslashEscapes is set.
      if (c == quote)
        quote = QChar(); // a doubled quote closes and opens again
      else if (c == u'\\' && quote != u'`' && !Memo->NoBackslashEscapes())
        ++i;
      continue;
    }
    // Two dashes begin a comment only with a blank after them, so "5--1" stays code. That blank
    // must itself lie before Pos, since the text is cut there.
    if (c == u'\'' || c == u'"' || c == u'`') {
      quote = c;
    } else if (c == u'#' ||
               (c == u'-' && i + 2 < text.size() && text[i + 1] == u'-' && text[i + 2].isSpace())) {
      return true;
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0)
        return true;
      i = end + 1;
    }
  }
  return !quote.isNull();
}

} // namespace

bool TBaseEditFrame::InCommentOrQuotesAt(int Pos) const {
  return InCommentOrQuotes(FsmmEdit, Pos);
}

// Finds the word around Pos, or touching it on either side, within its line. In "SELECT tab FROM"
// position 9 walks back to 7 and on to 10 and gives "tab" with Start 7. Between two blanks the
// word is empty and Start is Pos itself; a position outside the line is moved to its nearest end.
QString TBaseEditFrame::WordAt(int Pos, int *Start) const {
  const int line = FsmmEdit->LineOfPos(Pos);
  const int lineStart = FsmmEdit->PosOfLine(line);
  const QString text = FsmmEdit->LineText(line);
  int from = std::clamp(Pos - lineStart, 0, int(text.size())), to = from;
  while (from > 0 && IsEditWordChar(text[from - 1]))
    --from;
  while (to < text.size() && IsEditWordChar(text[to]))
    ++to;
  if (Start)
    *Start = lineStart + from;
  return text.mid(from, to - from);
}

// Handles the editor's change notifications in stages: events for the listeners, the modified
// mark, the misprint timer, and last the completion. Each early return leaves out the later stages
// only, so their order decides what a suppressed change still does.
void TBaseEditFrame::TextModified(int Position, int ModificationType, const char *Text,
                                  int Length) {
  const bool inserted = ModificationType & SB::SC_MOD_INSERTTEXT;
  const bool deleted = ModificationType & SB::SC_MOD_DELETETEXT;
  // These come before the text changes, so OnChanging can still see the old text; nothing else may
  // be done yet.
  if (ModificationType & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE)) {
    if (FUpdateCount == 0 && OnChanging)
      OnChanging(this);
    return;
  }
  // Changes of styles, markers or folding arrive through the same notification and are no change
  // of the text.
  if (!inserted && !deleted)
    return;
  if (FUpdateCount > 0)
    return;
  if (OnChange)
    OnChange(this);
  // Text put into a read-only frame by the program is not the user's change and leaves the
  // modified mark alone.
  if (!FReadOnly) {
    SetModified(true);
  }
  FMisprintTimer->start();
  // Text from a completion, a macro or a replacement is no typing: it is checked for misprints but
  // opens no list and expands no template.
  if (FChangeFromCompletion || FMacroPlaying || FReplacing)
    return;
  // The completion trigger.
  TTextChange change;
  // Scintilla counts in UTF-8 bytes, the frame in characters; the two differ after the first
  // character outside ASCII.
  change.Pos = FsmmEdit->ByteToPos(Position);
  const QString text = QString::fromUtf8(Text, Length);
  if (inserted)
    change.Inserted = text;
  else
    change.Removed = int(text.size());
  // For a deletion nothing is inserted, so the end is the position itself and After is the
  // character that moved up to it.
  const int end = change.Pos + int(change.Inserted.size());
  const int length = FsmmEdit->TextLength();
  auto charAt = [this](int Pos) {
    const QString s = FsmmEdit->TextRange(Pos, 1);
    return s.isEmpty() ? QChar() : s[0];
  };
  // Typing "b" between "a" and "c" gives Pos 1, Before "a" and After "c". At the start or end of
  // the text the missing neighbour is not set.
  if (change.Pos > 0 && change.Pos <= length)
    change.Before = charAt(change.Pos - 1);
  if (end < length)
    change.After = charAt(end);
  const bool active = CompletionActive();
  // The template list gone without a choice (Esc, a click elsewhere): a
  // blank after a name expands it again.
  if (!active)
    FKeyboardTemplatesOff = false;
  // A copy, so that the templates are held back for this change only and the user's setting in
  // FCompletion stays as it is.
  TCompletionSettings settings = FCompletion;
  settings.KeyboardTemplates = settings.KeyboardTemplates && !FKeyboardTemplatesOff;
  const TCompletionAction action = CompletionOnChange(change, settings, active, FComplPos);
  // A typed point opens the list whatever action was worked out above, unless code completion is
  // off or a list is already open.
  if (inserted && text == u"." && FCompletion.CodeCompletion && !active) {
    StartCompletionTimer(); // the list's start string
    return;
  }
  switch (action) {
  case caOpen:
    StartCompletionTimer();
    break;
  case caClose:
  case caExpandTemplate:
    FCompletionTimer->stop();
    if (active)
      FsmmEdit->SendScintilla(SB::SCI_AUTOCCANCEL);
    FComplPos = 0;
    // Scintilla does not allow the text to be changed from within its change notification, so the
    // expansion waits for the event loop. By then the caret is past the blank, hence the position
    // before it is tested.
    if (action == caExpandTemplate)
      QTimer::singleShot(0, this, [this] {
        // A blank typed in a comment or in quotes expands nothing there.
        if (!InCommentOrQuotes(FsmmEdit, FsmmEdit->CaretPos() - 1))
          ExpandTemplateAtCaret(true);
      });
    // A character that cannot belong to a word has just ended one, so the word before it is ready
    // for correction. Put off like the template expansion, as it changes the text too.
    if (FAutoCorrect && inserted && change.Pos > 0 && !IsEditWordChar(text[0]))
      QTimer::singleShot(0, this, [this, pos = change.Pos] {
        // After "teh " the blank was inserted at 3, so pos is 3 and the word found runs from 0 to
        // 3. If later changes have moved things so that no word ends exactly at pos, the test
        // below gives up.
        int start = 0;
        const QString word = WordAt(pos, &start);
        // Comments and quoted texts are the user's own words.
        if (start + word.size() != pos || FSkip.contains(word, Qt::CaseInsensitive) ||
            InCommentOrQuotes(FsmmEdit, start))
          return;
        const QString fixed = FMisprints.Correction(word);
        if (fixed.isEmpty())
          return;
        // Without the flag the replacement would come back to TextModified as typing and could set
        // off another completion or correction.
        FChangeFromCompletion = true;
        // Replacing through the target leaves the selection alone, so the user can keep typing
        // behind the corrected word.
        FsmmEdit->SendScintilla(SB::SCI_SETTARGETRANGE, FsmmEdit->PosToByte(start),
                                long(FsmmEdit->PosToByte(pos)));
        const QByteArray utf8 = fixed.toUtf8();
        FsmmEdit->SendScintilla(SB::SCI_REPLACETARGET, utf8.size(), utf8.constData());
        FChangeFromCompletion = false;
      });
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// Commands

bool TBaseEditFrame::CheckCommand(int Command, void *) {
  // IsCommandAllowed can refuse a command outright, before focus, text or the read-only state are
  // considered.
  if (!IsCommandAllowed(Command))
    return false;
  // The editor counts as focused also when it is the actions' focus target, so commands can stay
  // enabled while another widget holds the focus.
  const bool focused = FsmmEdit->hasFocus() || TsqlBaseAction::FocusTarget() == FsmmEdit;
  const bool editable = !FReadOnly;
  // Stops at the first line that is not blank, so the cost is that of the whole text only when all
  // lines are blank.
  auto anyLine = [this] {
    for (int i = 0; i < FsmmEdit->LineCount(); ++i)
      if (!FsmmEdit->LineText(i).trimmed().isEmpty())
        return true;
    return false;
  };
  switch (Command) {
  case 301:
  case 302:
    return FsmmEdit->hasSelectedText() && focused;
  case 303:
    return editable && !QApplication::clipboard()->text().isEmpty() && focused;
  case 304:
    return FsmmEdit->isUndoAvailable();
  case 305:
    return FsmmEdit->isRedoAvailable();
  case 352:
    return true;
  case 703:
  case 1003:
  case 1009:
  case 1010:
    return editable && focused;
  case 1001:
  case 1014:
    return editable;
  case 1004:
  case 1005:
    return anyLine();
  case 1008:
    return editable && focused && CanFormatAndPrint() && anyLine();
  case 1011:
    return editable && FsmmEdit->TextLength() > 0;
  case 1013:
    // Searching for the next match needs a search made before, as that is where its text comes
    // from.
    return FFinder->SearchMade();
  case 1015:
  case 1016:
  case 1017:
  case 1022:
  case 1023:
    return editable && focused && CanFormatAndPrint();
  default:
    if (Command >= 411 && Command <= 420)
      return focused;
    // Commands without a rule of their own are enabled, so a new one that needs an editable text
    // or the focus has to be added above.
    return true;
  }
}

// Runs before the editor carries out the command. True means the frame has dealt with it; false
// lets the editor go on, with the command possibly changed. Anything that depends on the command's
// result therefore has to be put off.
bool TBaseEditFrame::ExecuteCommand(int &Command, void *Data) {
  switch (Command) {
  case 301:
  case 302:
  case 303:
  case 304:
  case 305:
  case 331:
  case 332:
  case 360:
  case 361:
  case 362:
  case 365:
  case 366:
  case 367:
    FAutoCompFlag = false;
    break;
  default:
    FAutoCompFlag = true;
    break;
  }
  // With text selected, 352 is carried out as 350; without a selection it goes on to the editor
  // unchanged.
  if (Command == 352 && FsmmEdit->hasSelectedText()) {
    FsmmEdit->ExecCommand(350);
    return true;
  }
  if (Command >= 371 && Command <= 373) {
    // 372 switches overwriting on, 371 off, and 373 toggles: while overwriting it becomes 371,
    // otherwise 372. The mode is stored in the settings first, so other editors take it over when
    // they rebind the status bar.
    const bool overwrite = Command == 372 || (Command == 373 && !FsmmEdit->overwriteMode());
    if (EditorProperties())
      EditorProperties()->General()->SetReplaceMode(overwrite);
    Command = overwrite ? 372 : 371;
  }
  switch (Command) {
  case 550:
    FIncSearch.Begin();
    return true;
  case 703:
    ShowCharacterMap();
    return true;
  case 570:
  case 573:
    // The recording or playback has not changed yet at this point, so the buttons are updated once
    // the editor is done.
    QTimer::singleShot(0, this, [this] { UpdateMacroState(); });
    break;
  default:
    break;
  }
  // The status texts are put off for the same reason: read now, they would show the state before
  // the command.
  if ((Command >= 301 && Command <= 305) || Command == 331 || Command == 332 ||
      (Command >= 360 && Command <= 362) || (Command >= 365 && Command <= 367) ||
      (Command >= 371 && Command <= 373))
    QTimer::singleShot(0, this, [this] { UpdateStatusBarText(); });
  return false;
}

// Carries out the commands the editor leaves to the frame; true means handled. A handler in
// OnExtraCommand is asked first and can replace a command by setting done, and numbers unknown
// here go to OtherExtraCommand.
bool TBaseEditFrame::ExtraCommand(int Command, void *Data) {
  if (OnExtraCommand) {
    bool done = false;
    OnExtraCommand(Command, Data, done);
    if (done)
      return true;
  }
  switch (Command) {
  case 1001: {
    QString name;
    LoadFromFile(name, true, QString(), ctUndefined);
    return true;
  }
  case 1002: {
    QString name;
    SaveToFile(name, true, QString());
    return true;
  }
  // The lists put in what is chosen: a read-only text opens neither (their
  // keys reach the editor whatever the commands' state says).
  case 1003:
    if (FReadOnly)
      return true;
    // No template list inside a comment: the command is answered as not handled.
    if (FsmmEdit->IsComment(FsmmEdit->CaretPos()))
      return false;
    ShowTemplatePopup();
    return true;
  case 1009:
    if (FReadOnly) {
      FForcedAutoComplete = -1; // a Quick Code key's kind is not kept for later
      return true;
    }
    ShowCompletion();
    return true;
  case 1010:
    // The parameter hint appears after the completion delay; asking again before that starts the
    // wait anew.
    FParamTimer->start(FCompletionDelay);
    return true;
  case 1011:
    ToggleComment();
    return true;
  case 1012:
    FFinder->Search();
    return true;
  case 1013:
    FFinder->FindNext();
    return true;
  case 1014: {
    // Replacements are no typing: they neither open nor feed the completion.
    const QScopedValueRollback<bool> replacing(FReplacing, true);
    FFinder->Replace();
    return true;
  }
  case 1015:
    SkipMisprint();
    return true;
  case 1016:
    SkipAllMisprints();
    return true;
  case 1017:
    CorrectAllMisprints();
    return true;
  case 1018:
    SaveAsFavorite();
    return true;
  case 1021:
    EditBreakpointProperties();
    return true;
  case 1022:
    AddMisprintToDictionary();
    return true;
  case 1023:
    CorrectMisprintWith();
    return true;
  case 1004:
  case 1005:
    // Printing, the settings window and the help are set from outside through hooks; while a hook
    // is empty its command counts as not handled.
    if (!EditFramePrintHook())
      return false;
    EditFramePrintHook()(this, Command == 1005);
    return true;
  case 1006:
    if (!EditorPropertiesHook())
      return false;
    EditorPropertiesHook()(this);
    return true;
  case 1007: {
    if (!OriginalHelpHook())
      return false;
    // The selected word, else the word at the caret.
    QString word = FsmmEdit->selectedText().trimmed();
    // A selection over several lines is no word to look up. The word then comes from the editor's
    // CurrentWord, and if that is empty too, from the word at the cursor position; the hook may
    // still get an empty text.
    if (word.isEmpty() || word.contains(QLatin1Char('\n')))
      word = FsmmEdit->CurrentWord();
    if (word.isEmpty()) {
      int line = 0, index = 0;
      FsmmEdit->getCursorPosition(&line, &index);
      word = FsmmEdit->wordAtLineIndex(line, index);
    }
    OriginalHelpHook()(this, word);
    return true;
  }
  default:
    return OtherExtraCommand(Command, Data);
  }
}

// One function object for the whole program, created on the first call, so it can be assigned from
// other start-up code in any order. It is empty until then, and callers must test it before
// calling.
std::function<void(TBaseEditFrame *frame)> &EditorPropertiesHook() {
  static std::function<void(TBaseEditFrame *)> hook;
  return hook;
}

std::function<void(TBaseEditFrame *frame, const QString &word)> &OriginalHelpHook() {
  static std::function<void(TBaseEditFrame *, const QString &)> hook;
  return hook;
}

// Works like the hooks above; the second argument is true for command 1005, the preview, and false
// for printing.
std::function<void(TBaseEditFrame *Frame, bool Preview)> &EditFramePrintHook() {
  static std::function<void(TBaseEditFrame *, bool)> hook;
  return hook;
}

// Goes by object names, so renaming one of these actions silently takes it out of EnableShortCuts.
bool TBaseEditFrame::IsShortCutAction(QAction *Action) const {
  static const QStringList names = {
      QStringLiteral("sqlSearch"),       QStringLiteral("sqlReplace"),
      QStringLiteral("sqlSearchNext"),   QStringLiteral("sqlIncrementalSearch"),
      QStringLiteral("sqlGotoLine"),     QStringLiteral("sqlCodeTemplate"),
      QStringLiteral("sqlUpperCase"),    QStringLiteral("sqlLowerCase"),
      QStringLiteral("sqlToggleCase"),   QStringLiteral("sqlSaveToFile"),
      QStringLiteral("sqlLoadFromFile"), QStringLiteral("sqlFormatSQL")};
  return Action && names.contains(Action->objectName());
}

// Off, the listed actions lose their keys; on, the command actions among them get theirs back
// through RefreshProps. Actions outside the list keep their shortcuts either way.
void TBaseEditFrame::EnableShortCuts(bool Enabled) {
  TLocalizedFrame::EnableShortCuts(Enabled);
  for (QAction *a : FrameActions()->Actions()) {
    if (!IsShortCutAction(a))
      continue;
    if (!Enabled)
      a->setShortcuts({});
    else if (auto *command = qobject_cast<TsqlCustomCommandAction *>(a))
      command->RefreshProps();
  }
}

void TBaseEditFrame::GotoLine() {
  FsmmEdit->ExecCommand(564);
}

// Toggles the selection, or the whole line when nothing is selected. An empty text is left alone.
void TBaseEditFrame::ToggleComment() {
  if (FsmmEdit->TextLength() == 0)
    return;
  // Works on a copy, so that what PrepareComment changes holds for this call only and FComment
  // keeps its value.
  TEditComment comment = FComment;
  PrepareComment(comment);
  int start, end;
  if (FsmmEdit->hasSelectedText()) {
    start = FsmmEdit->SelStart();
    end = FsmmEdit->SelEnd();
  } else {
    const int line = FsmmEdit->SelLine();
    start = FsmmEdit->PosOfLine(line);
    end = start + int(FsmmEdit->LineText(line).size());
  }
  const QString text = FsmmEdit->TextRange(start, end - start);
  const QString toggled = ToggleCommentText(text, comment);
  // An unchanged text is not written back, which would add an undo step and mark the text as
  // modified for nothing.
  if (toggled == text)
    return;
  FsmmEdit->SetSel(start, end);
  FsmmEdit->InsertText(toggled);
  // The new text is selected in its new length, so calling again works on exactly the same piece:
  // 10 characters that grew to 13 leave 13 selected.
  FsmmEdit->SetSel(start, start + int(toggled.size()));
}

// ---------------------------------------------------------------------------
// Menus

void TBaseEditFrame::BuildEditorMenu() {
  // The menu is built once; later changes go through SetReadOnly and EditorMenuPopup.
  if (FPopupMenu)
    return;
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("pmEdit"));
  auto add = [this](QMenu *menu, const char *name, bool group = false) {
    // A name without an action is passed over, and a separator is put in only between items, never
    // at the top of a menu.
    if (QAction *a = Action(QLatin1String(name))) {
      if (group && !menu->isEmpty())
        menu->addSeparator();
      menu->addAction(a);
    }
  };
  FMarkersSubMenu = FPopupMenu->addMenu(QStringLiteral("Markers"));
  FMarkersSubMenu->setObjectName(QStringLiteral("MarkersSubMenu"));
  for (const char *name : {"sqlDropMarker", "sqlCollectMarker", "sqlSwapMarker"})
    add(FMarkersSubMenu, name);
  FToggleBookmarkSubMenu = FPopupMenu->addMenu(QStringLiteral("Toggle Bookmarks"));
  FToggleBookmarkSubMenu->setObjectName(QStringLiteral("ToggleBookmarkSubMenu"));
  for (int n = 0; n < 10; ++n) {
    // The ten toggle actions are used without a test, so CreateActions must have made them before
    // the menu is built.
    QAction *a = Action(QStringLiteral("sqlBookmarkToggleAction%1").arg(n));
    a->setCheckable(true);
    FToggleBookmarkSubMenu->addAction(a);
  }
  FGotoBookmarkSubMenu = FPopupMenu->addMenu(QStringLiteral("Go to Bookmarks"));
  FGotoBookmarkSubMenu->setObjectName(QStringLiteral("GotoBookmarkSubMenu"));
  add(FPopupMenu, "sqlGotoLine");
  add(FPopupMenu, "sqlUndo", true);
  add(FPopupMenu, "sqlRedo");
  add(FPopupMenu, "sqlCut", true);
  add(FPopupMenu, "sqlCopy");
  add(FPopupMenu, "sqlPaste");
  add(FPopupMenu, "sqlSelectAll");
  add(FPopupMenu, "sqlSearch", true);
  add(FPopupMenu, "sqlReplace");
  add(FPopupMenu, "sqlSearchNext");
  add(FPopupMenu, "sqlIncrementalSearch");
  add(FPopupMenu, "sqlLoadFromFile", true);
  add(FPopupMenu, "sqlSaveToFile");
  FPopupMenu->addSeparator();
  FQuickCodeSubMenu = FPopupMenu->addMenu(QStringLiteral("Quick Code"));
  FQuickCodeSubMenu->setObjectName(QStringLiteral("QuickCodeSubMenu"));
  if (CanFormatAndPrint())
    add(FQuickCodeSubMenu, "sqlFormatSQL");
  add(FQuickCodeSubMenu, "sqlSelCharacter");
  add(FQuickCodeSubMenu, "sqlToggleComment");
  add(FQuickCodeSubMenu, "sqlLowerCase", true);
  add(FQuickCodeSubMenu, "sqlUpperCase");
  add(FQuickCodeSubMenu, "sqlToggleCase");
  add(FQuickCodeSubMenu, "sqlIndent", true);
  add(FQuickCodeSubMenu, "sqlUnindent");
  // SetReadOnly could not reach the submenu before it existed, so the state it left is applied
  // here.
  FQuickCodeSubMenu->menuAction()->setVisible(!FReadOnly);
  FsmmEdit->SetPopupMenu(FPopupMenu);
  FsmmEdit->OnGutterBagClick = [this](int Line, const QPoint &GlobalPos) {
    ShowGutterBagMenu(Line, GlobalPos);
  };
  // Suggestions, bookmarks and keys depend on the caret and the text, so they are filled in each
  // time the menu opens and the keys are cleared when it closes.
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { EditorMenuPopup(); });
  connect(FPopupMenu, &QMenu::aboutToHide, this, [this] { EditorMenuCloseUp(); });
}

// Built on first use and kept; the bookmark submenus are left empty here and filled by
// ShowGutterBagMenu.
QMenu *TBaseEditFrame::GutterBagPopupMenu() {
  if (FGutterBagPopupMenu)
    return FGutterBagPopupMenu;
  FGutterBagPopupMenu = new QMenu(this);
  FGutterBagPopupMenu->setObjectName(QStringLiteral("pmGutterBag"));
  auto *toggle = FGutterBagPopupMenu->addMenu(QStringLiteral("Toggle Bookmarks"));
  toggle->setObjectName(QStringLiteral("GutterBagToggleBookmarks"));
  auto *go = FGutterBagPopupMenu->addMenu(QStringLiteral("Go to Bookmarks"));
  go->setObjectName(QStringLiteral("GutterBagGotoBookmarks"));
  // An empty name asks for a separator, which is added only when a following action exists. A
  // group without actions therefore leaves no two separators in a row. It starts as true to set
  // the first group off from the bookmark submenus.
  bool group = true;
  for (const char *name :
       {"sqlCut", "sqlCopy", "sqlPaste", "", "sqlLowerCase", "sqlUpperCase", "sqlToggleCase", "",
        "sqlIndent", "sqlUnindent", "", "sqlToggleComment"}) {
    if (!*name) {
      group = true;
      continue;
    }
    if (QAction *a = Action(QLatin1String(name))) {
      if (group)
        FGutterBagPopupMenu->addSeparator();
      FGutterBagPopupMenu->addAction(a);
      group = false;
    }
  }
  return FGutterBagPopupMenu;
}

void TBaseEditFrame::ShowGutterBagMenu(int Line, const QPoint &GlobalPos) {
  QMenu *menu = GutterBagPopupMenu();
  TsqlBaseAction::UpdateActions();
  // The bag's bookmarks: those on the lines of its selection.
  int lineFrom = Line, indexFrom = 0, lineTo = Line, indexTo = 0;
  if (FsmmEdit->hasSelectedText())
    FsmmEdit->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  auto *toggle = menu->findChild<QMenu *>(QStringLiteral("GutterBagToggleBookmarks"));
  auto *go = menu->findChild<QMenu *>(QStringLiteral("GutterBagGotoBookmarks"));
  // clear() deletes only actions the menu owns itself; shared ones are just taken out, and can be
  // added again below.
  toggle->clear();
  go->clear();
  for (int n = 0; n < 10; ++n) {
    const int pos = FsmmEdit->BookmarkPos(n);
    if (pos < 0)
      continue;
    const int line = FsmmEdit->LineOfPos(pos);
    if (line < lineFrom || line > lineTo)
      continue;
    QAction *t = Action(QStringLiteral("sqlBookmarkToggleAction%1").arg(n));
    t->setCheckable(true);
    t->setChecked(true);
    toggle->addAction(t);
    go->addAction(Action(QStringLiteral("sqlBookmarkGotoAction%1").arg(n)));
  }
  // With no bookmark in the range both submenus vanish instead of opening empty.
  toggle->menuAction()->setVisible(!toggle->isEmpty());
  go->menuAction()->setVisible(!go->isEmpty());
  // A bag stands for a selection: its commands show their keys.
  for (QAction *a : menu->actions())
    if (auto *command = qobject_cast<TsqlCustomCommandAction *>(a)) {
      const QKeySequence keys = CommandShortcut(FsmmEdit, command->Command());
      if (a->shortcut().isEmpty() && !keys.isEmpty())
        a->setShortcut(keys);
    }
  menu->popup(GlobalPos);
}

void TBaseEditFrame::EditorMenuPopup() {
  // An open list (or one about to come up after the typing) would stay
  // open behind the menu.
  CloseCompletion();
  TsqlBaseAction::UpdateActions();
  // The suggestions of the last opening belong to a word that may be gone. They are deleted only
  // once control is back in the event loop, so an item still in use is not destroyed under its
  // caller.
  for (QAction *a : FSuggestionItems) {
    FPopupMenu->removeAction(a);
    a->deleteLater();
  }
  FSuggestionItems.clear();
  // Suggestions for a misprint at the caret, at the top.
  int start = 0;
  const QString word = WordAt(FsmmEdit->CaretPos(), &start);
  FCorrection.clear();
  // Words the user chose to skip get no suggestions, whatever their case.
  if (!word.isEmpty() && !FSkip.contains(word, Qt::CaseInsensitive))
    FCorrection = FMisprints.Suggestions(word);
  // Read after the old suggestions are gone, so it is the first lasting item. Each suggestion goes
  // in right before it, which keeps their order: A, B, the separator, then the menu as built.
  QAction *first = FPopupMenu->actions().value(0);
  for (const QString &suggestion : FCorrection) {
    auto *item = new QAction(suggestion, FPopupMenu);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    // The word and its start are captured as they were when the menu opened, as the replacement
    // must hit that word and not the caret's place at the time of the click.
    connect(item, &QAction::triggered, this, [this, start, word, suggestion] {
      // A correction, not typing: one undo step and no completion list.
      FsmmEdit->beginUndoAction();
      FChangeFromCompletion = true;
      FsmmEdit->SetSel(start, start + int(word.size()));
      FsmmEdit->InsertText(suggestion);
      FChangeFromCompletion = false;
      FsmmEdit->endUndoAction();
    });
    FPopupMenu->insertAction(first, item);
    FSuggestionItems << item;
  }
  if (!FSuggestionItems.isEmpty()) {
    QAction *separator = FPopupMenu->insertSeparator(first);
    FSuggestionItems << separator;
  }
  // The keys of the listed actions as their secondary shortcut texts.
  for (TsqlBaseAction *a : FEditorActions)
    if (auto *command = qobject_cast<TsqlCustomCommandAction *>(a)) {
      const QKeySequence keys = CommandShortcut(FsmmEdit, command->Command());
      if (a->shortcut().isEmpty() && !keys.isEmpty())
        a->setShortcut(keys);
    }
  for (int n = 0; n < 10; ++n)
    Action(QStringLiteral("sqlBookmarkToggleAction%1").arg(n))->setChecked(FsmmEdit->IsBookmark(n));
  FGotoBookmarkSubMenu->clear();
  FGotoBookmarkSubMenu->addAction(Action(QStringLiteral("sqlNextBookmark")));
  FGotoBookmarkSubMenu->addAction(Action(QStringLiteral("sqlPreviousBookmark")));
  // The submenu always holds the next and previous actions, so it cannot be judged by being empty;
  // this flag hides it when there are no bookmarks.
  bool any = false;
  for (int n = 0; n < 10; ++n)
    if (FsmmEdit->IsBookmark(n)) {
      if (!any)
        FGotoBookmarkSubMenu->addSeparator();
      any = true;
      FGotoBookmarkSubMenu->addAction(Action(QStringLiteral("sqlBookmarkGotoAction%1").arg(n)));
    }
  FGotoBookmarkSubMenu->menuAction()->setVisible(any);
  // Called last, so that the handler finds the menu complete and can still change it.
  if (OnMenuPopup)
    OnMenuPopup(this);
}

// Takes back the keys EditorMenuPopup gave to the actions of IsShortCutAction just to show them in
// the menu.
void TBaseEditFrame::EditorMenuCloseUp() {
  EnableShortCuts(false);
}

// ---------------------------------------------------------------------------
// Find and replace windows

bool TBaseEditFrame::ShowFindDialog() {
  // The window is created once and used again, so it keeps its state between searches;
  // PrepareSearchDialog runs before each showing.
  if (!FFindDialog) {
    FFindDialog = CreateForm<TfmBaseFindText>(this);
  }
  PrepareSearchDialog(FFindDialog);
  const int result = FFindDialog->exec();
  // Finding all matches closes the window with a code of its own, which counts as going on just
  // like OK.
  return result == mrOk || result == SearchResultAll;
}

bool TBaseEditFrame::ShowReplaceDialog(QObject *, const QString &, bool Flag) {
  // A reference, so the scope and origin set here outlast the call. The scope is changed only when
  // Flag asks for the selection; the origin is set from the settings each time, and is the entire
  // scope without settings.
  TSearchInfo &info = ReplaceSearchInfo();
  if (Flag)
    info.Scope = ssSelectedText;
  const bool atCursor = EditorProperties() &&
                        (EditorProperties()->General()->AdditionalOptions() & kreoFindTextAtCursor);
  info.Origin = atCursor ? soFromCursor : soEntireScope;
  if (!FReplaceDialog)
    FReplaceDialog = CreateForm<TfmBaseReplaceText>(this);
  PrepareSearchDialog(FReplaceDialog);
  return FReplaceDialog->exec() != mrCancel;
}

// ---------------------------------------------------------------------------
// Events

bool TBaseEditFrame::event(QEvent *Event) {
  // The loader reports by events sent to the frame; they are handed to LoaderMessage and go no
  // further.
  if (TWindowMessageEvent::Is(Event, wmEditFrameLoader)) {
    const auto *message = static_cast<TWindowMessageEvent *>(Event);
    LoaderMessage(int(message->WParam()), message->LParam(), message->Data().toString());
    Event->accept();
    return true;
  }
  return TLocalizedFrame::event(Event);
}

bool TBaseEditFrame::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FsmmEdit) {
    switch (Event->type()) {
    case QEvent::KeyPress:
      // A key the incremental search takes is kept from the editor, so it extends the search text
      // and is not typed into the document.
      if (FIncSearch.Key(static_cast<QKeyEvent *>(Event)))
        return true;
      break;
    case QEvent::FocusIn:
      // The shared status bar serves the editor with the focus.
      if (FStatus && FStatus->Owner() != this)
        RebindStatus();
      break;
    case QEvent::MouseButtonPress:
      // A click places the caret anew, so the incremental search ends; the click itself still
      // reaches the editor.
      FIncSearch.End();
      break;
    case QEvent::FocusOut:
      // A list the typing asked for does not come up once the focus went
      // elsewhere (a dialog the window opened meanwhile): it would stand
      // over that dialog.
      FCompletionTimer->stop();
      break;
    case QEvent::Hide:
      // The list is a window of its own: it would stay over whatever page or
      // window replaces the editor (a query run switching to its results).
      FCompletionTimer->stop();
      if (CompletionActive())
        FsmmEdit->SendScintilla(SB::SCI_AUTOCCANCEL);
      break;
    default:
      break;
    }
  }
  return TLocalizedFrame::eventFilter(Watched, Event);
}

void TBaseEditFrame::resizeEvent(QResizeEvent *Event) {
  TLocalizedFrame::resizeEvent(Event);
  // Keeps the waiting frame over the whole frame, as no layout does it.
  FfrmWaiting->setGeometry(rect());
}

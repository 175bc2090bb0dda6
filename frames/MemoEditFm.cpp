/*
 * Builds a plain-text editor with its actions, context menu and status panels, and wires the
 * editor's callbacks back into the frame. Commands reach MemoExecuteCommand, MemoCheckCommand and
 * MemoExtraCommand, which change the editing mode, drive the finder and incremental search, or
 * handle files and printing. Text changes arrive through a handler that can be detached or locked,
 * so that text set by code is not reported as an edit. The modified flag, the caret position and
 * the insert mode are written to whichever status bar is in use, the frame's own or a lent one.
 * Actions must exist before the menu and the word-wrap state are set up.
 */
#include "frames/MemoEditFm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "editor/SQLActns.h"
#include "editor/SQLUniMemo.h"
#include "editor/SearchMemo.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/SearchTypes.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/FindTextF.h"
#include "platform/report/PrintFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

constexpr int cmPrint = 630;
constexpr int cmIncrementalSearch = 550;

// Null while there are no application settings, so callers test the result before using it.
TEditorProperties *EditorSettings() {
  return GetAppSettings() ? GetAppSettings()->Editor2() : nullptr;
}

QString Msg(const char *Id, const char *Text) {
  return GetMessageString(QLatin1String(Id), QLatin1String(Text));
}

} // namespace

TMemoEditFrame::TMemoEditFrame(QWidget *Parent)
    : TLocalizedFrame(Parent), FMemo(new TSQLUniMemo(this)), FStatusBar(new TStatusBar(this)),
      FIncSearch(FMemo) {
  setObjectName(QStringLiteral("MemoEditFrame"));
  FMemo->setObjectName(QStringLiteral("Memo"));
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FMemo, 1);
  layout->addWidget(FStatusBar);
  FStatusBar->SetPanelCount(5);
  const int widths[] = {52, 100, 80, 80, -1};
  for (int i = 0; i < 5; ++i)
    FStatusBar->SetPanelWidth(i, widths[i]);

  // Plain text: no analysis, no gutter, the right edge at 80.
  for (int margin = 0; margin < 4; ++margin)
    FMemo->setMarginWidth(margin, 0);
  FMemo->SetRightEdge(80);
  FMemo->setEdgeMode(QsciScintilla::EdgeLine);
  FMemo->SetMaxUndo(1000);
  FMemo->setTabWidth(4);
  // Text() decodes the editor's raw bytes as UTF-8 and SetText feeds it UTF-8 bytes, so both
  // depend on this mode.
  FMemo->setUtf8(true);
  FMemo->installEventFilter(this);

  FFinder = std::make_unique<TSearchMemo>(FMemo);
  // The option is read when the form opens, not captured here, so a changed setting applies to the
  // next search.
  FFinder->OnShowSearchForm = [this](QObject *) {
    const TEditorProperties *settings = EditorSettings();
    return ShowFindDialog(
        this, settings && (settings->General()->AdditionalOptions() & kreoFindTextAtCursor));
  };
  FFinder->OnShowReplaceForm = [this](QObject *, const QString &Text, bool InSelection) {
    const TEditorProperties *settings = EditorSettings();
    return ShowReplaceDialog(this, Text, InSelection,
                             settings &&
                                 (settings->General()->AdditionalOptions() & kreoFindTextAtCursor));
  };
  FMemo->OnExecuteCommand = [this](int &Command, void *Data) {
    return MemoExecuteCommand(Command, Data);
  };
  FMemo->OnCheckCommand = [this](int Command, void *Data) {
    return MemoCheckCommand(Command, Data);
  };
  FMemo->OnExtraCommand = [this](int Command, void *Data) {
    return MemoExtraCommand(Command, Data);
  };
  // Panel 1 is shared by the caret position and the incremental search text. While a search is
  // active the position is not written, or each caret move would wipe the text being searched for.
  FMemo->OnCaretChanged = [this](QObject *, QPoint) {
    FIncSearch.CaretMoved();
    if (!FIncSearch.Active())
      UpdateCaretPos();
  };
  FIncSearch.OnTextChanged = [this] { ShowSearchText(); };
  FIncSearch.OnEnded = [this] { ShowSearchEnd(); };
  AttachChangeHandler(true);

  // The order matters: the menu looks its items up by name in the actions made here, and
  // SetWordWrap below checks the "sqlWordWrap" action through an unguarded pointer.
  CreateActions();
  BuildPopupMenu();
  SetStatus(nullptr);
  UpdateCaretPos();
  ShowInsertMode();
  if (GetAppSettings())
    SetWordWrap(GetAppSettings()->Environment()->DataView()->BlobMemoWordWrap());
  SetText(QString());
  SetModified(false);
}

// The wrap mode is one setting shared by the frames, so the last frame destroyed decides what the
// next one starts with. The editor is a child widget and is still alive in this body, which
// WordWrap and the owner test rely on.
TMemoEditFrame::~TMemoEditFrame() {
  if (GetAppSettings())
    GetAppSettings()->Environment()->DataView()->SetBlobMemoWordWrap(WordWrap());
  // A lent status bar forgets the editor that served it.
  if (FStatus && FStatus != FStatusBar && FStatus->Owner() == FMemo)
    FStatus->SetOwner(nullptr);
}

QAction *TMemoEditFrame::Action(const QString &Name) const {
  return FrameActions()->ActionByName(Name);
}

// ---------------------------------------------------------------------------
// Actions and the context menu

void TMemoEditFrame::CreateActions() {
  struct TItem {
    const char *Name;
    TsqlBaseMemoAction *Action;
    const char *Caption;
  };
  // A null caption leaves the text the action already has. The load and save actions are
  // registered here but have no entry in the context menu.
  const TItem items[] = {
      {"sqlUndo", new TsqlUndo(this), nullptr},
      {"sqlRedo", new TsqlRedo(this), nullptr},
      {"sqlCut", new TsqlCut(this), nullptr},
      {"sqlCopy", new TsqlCopy(this), nullptr},
      {"sqlPaste", new TsqlPaste(this), nullptr},
      {"sqlSelectAll", new TsqlSelectAll(this), nullptr},
      {"sqlDropMarker", new TsqlMarkerDrop(this), "Drop Marker"},
      {"sqlCollectMarker", new TsqlMarkerCollect(this), "Collect Marker"},
      {"sqlSwapMarker", new TsqlMarkerSwap(this), "Swap Marker"},
      {"sqlSearch", new TsqlCommandSearch(this), "Find..."},
      {"sqlReplace", new TsqlCommandReplace(this), "Replace..."},
      {"sqlSearchNext", new TsqlCommandSearchNext(this), "Search Again"},
      {"sqlIncrementalSearch", new TsqlIncrementalSearch(this), "Incremental Search"},
      {"sqlLoadFromFile", new TsqlLoadFromFile(this), nullptr},
      {"sqlSaveToFile", new TsqlSaveToFile(this), nullptr},
      {"sqlWordWrap", new TsqlToggleWordWrap(this), "Word Wrap"},
  };
  for (const TItem &item : items) {
    item.Action->setObjectName(QLatin1String(item.Name));
    item.Action->SetSyntMemo(FMemo);
    if (item.Caption)
      item.Action->setText(QLatin1String(item.Caption));
    if (auto *command = qobject_cast<TsqlCustomCommandAction *>(item.Action))
      command->RefreshProps();
    FrameActions()->Add(item.Action);
  }
  // Printing is no command of the key table: a plain action on command 630.
  QAction *print = FrameActions()->AddAction(QStringLiteral("sqlPrint"), QStringLiteral("&Print"),
                                             QKeySequence());
  connect(print, &QAction::triggered, this, [this] { FMemo->ExecCommand(cmPrint); });
  // RefreshProps may have given the actions shortcuts. Clearing them now puts the actions in the
  // closed-menu state before the menu has ever been opened.
  MenuCloseUp();
}

void TMemoEditFrame::BuildPopupMenu() {
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("MemoEditFramePopupMenu"));
  // Each row is one block of the menu and nulls only pad it to four. A separator goes in before a
  // row once the menu has items, so the six rows give five separators and none at the top.
  const char *groups[][4] = {
      {"sqlUndo", "sqlRedo", nullptr, nullptr},
      {"sqlCut", "sqlCopy", "sqlPaste", "sqlSelectAll"},
      {"sqlDropMarker", "sqlCollectMarker", "sqlSwapMarker", nullptr},
      {"sqlSearch", "sqlReplace", "sqlSearchNext", "sqlIncrementalSearch"},
      {"sqlPrint", nullptr, nullptr, nullptr},
      {"sqlWordWrap", nullptr, nullptr, nullptr},
  };
  for (const auto &group : groups) {
    if (!FPopupMenu->isEmpty())
      FPopupMenu->addSeparator();
    for (const char *name : group)
      if (name)
        FPopupMenu->addAction(Action(QLatin1String(name)));
  }
  if (GetAppSettings()) {
    const TAppFonts *fonts = GetAppSettings()->Fonts();
    if (!fonts->SysFontName().isEmpty())
      FPopupMenu->setFont(QFont(fonts->SysFontName(), fonts->SysFontSize()));
  }
  FMemo->SetPopupMenu(FPopupMenu);
  // These two signals keep the shortcuts limited to the time the menu is open: MenuPopup refreshes
  // states and assigns keys, MenuCloseUp removes them again.
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { MenuPopup(); });
  connect(FPopupMenu, &QMenu::aboutToHide, this, [this] { MenuCloseUp(); });
}

void TMemoEditFrame::MenuPopup() {
  ActionsUpdate();
  // The keys of the key mapping shown beside the items while the menu is
  // open; the command table when the editor has no mapping.
  const TKeyMappingScheme *scheme =
      FMemo->KeyMapping() ? FMemo->KeyMapping()->CurrentScheme() : nullptr;
  for (QAction *a : FrameActions()->Actions()) {
    auto *command = qobject_cast<TsqlCustomCommandAction *>(a);
    if (!command)
      continue;
    if (!scheme) {
      command->RefreshProps();
      continue;
    }
    // A command can be mapped more than once, so the search resumes at i + 1 until it returns a
    // negative index. With maps at 3 and 9, both key sequences are collected. A command without a
    // map gets an empty list and shows no key.
    QList<QKeySequence> keys;
    for (int i = scheme->FindMapByCommand(command->Command()); i >= 0;
         i = scheme->FindMapByCommand(command->Command(), i + 1))
      keys << ShortKeysToKeySequence(scheme->GetMap(i)->Keys);
    command->setShortcuts(keys);
  }
}

void TMemoEditFrame::MenuCloseUp() {
  // Closed, the menu's keys never collide with the owner window's.
  for (QAction *a : FrameActions()->Actions())
    a->setShortcuts({});
}

bool TMemoEditFrame::IsShortCutSwitchable(QAction *Action) const {
  static const QStringList names = {QStringLiteral("sqlSearch"), QStringLiteral("sqlReplace"),
                                    QStringLiteral("sqlSearchNext")};
  return Action && names.contains(Action->objectName());
}

void TMemoEditFrame::ActionsUpdate() {
  TsqlBaseAction::UpdateActions();
  const bool editable = !ReadOnly();
  // Commands that would change the text are hidden, not just disabled, while the editor is
  // read-only.
  for (const char *name : {"sqlCut", "sqlPaste", "sqlLoadFromFile", "sqlReplace"})
    Action(QLatin1String(name))->setVisible(editable);
  Action(QStringLiteral("sqlSearchNext"))->setEnabled(FFinder->SearchMade());
  // Asks the same check the editor uses for command 630, so the item is off for a text of blank
  // lines only and also when the server kind disallows the command.
  Action(QStringLiteral("sqlPrint"))->setEnabled(MemoCheckCommand(cmPrint, nullptr));
}

// ---------------------------------------------------------------------------
// Status panels

void TMemoEditFrame::WritePanel(int Index, const QString &Text) {
  // FStatus is a QPointer and turns null when a lent bar is destroyed, in which case the frame's
  // own bar takes over. This cannot recurse, because SetStatus returns before writing any panel
  // when it selects the own bar.
  if (!FStatus)
    SetStatus(nullptr);
  // A lent bar may have fewer panels than the frame's five; text for a panel it lacks is dropped.
  if (Index < FStatus->PanelCount()) {
    FStatus->SetPanelText(Index, Text);
    FStatus->update();
  }
}

// The own bar is shown only while it is the one in use. Taking a lent bar also makes this editor
// its owner, loads the overwrite mode from the shared settings and rewrites panels, since another
// editor may have left its own state there.
void TMemoEditFrame::SetStatus(TStatusBar *Value) {
  FStatus = Value ? Value : FStatusBar;
  FStatusBar->setVisible(FStatus == FStatusBar);
  if (FStatus == FStatusBar)
    return;
  FStatus->SetOwner(FMemo);
  if (const TEditorProperties *settings = EditorSettings())
    FMemo->setOverwriteMode(settings->General()->ReplaceMode());
  RefreshStatus();
}

void TMemoEditFrame::RefreshStatus() {
  UpdateCaretPos();
  ShowInsertMode();
  // The frame writes nothing of its own from panel 4 on, so whatever the bar's previous user left
  // there is cleared.
  for (int i = 4; i < FStatus->PanelCount(); ++i)
    WritePanel(i, QString());
}

// Shows column before line, both counted from 1: CaretX 4 and CaretY 11 give "    5:   12". It
// also copies the editor's modified flag into the frame, so the "Modified" panel follows the
// editor at caret moves as well as at text changes.
void TMemoEditFrame::UpdateCaretPos() {
  WritePanel(1, Format(QStringLiteral("%5d:%5d"), {FMemo->CaretX() + 1, FMemo->CaretY() + 1}));
  SetModified(FMemo->Modified());
}

void TMemoEditFrame::ShowInsertMode() {
  WritePanel(3, FMemo->overwriteMode() ? Msg("sOverWriteMode2", "Overwrite")
                                       : Msg("sInsertMode2", "Insert"));
}

void TMemoEditFrame::SetModified(bool Value) {
  if (Value == FModified)
    return;
  FModified = Value;
  // Only clearing is passed down to the editor; setting the flag leaves the editor's own flag
  // alone.
  if (!Value)
    FMemo->SetModified(false);
  WritePanel(2, Value && FShowModified ? Msg("sModified", "Modified") : QString());
}

void TMemoEditFrame::SetShowModified(bool Value) {
  FShowModified = Value;
  // Written without going through SetModified, which returns early when the flag itself has not
  // changed.
  WritePanel(2, FModified && FShowModified ? Msg("sModified", "Modified") : QString());
}

bool TMemoEditFrame::ReadOnly() const {
  return FMemo->isReadOnly();
}

void TMemoEditFrame::SetReadOnly(bool Value) {
  FMemo->setReadOnly(Value);
  WritePanel(3, Value ? Msg("sReadOnly", "Read Only") : QString());
}

// ---------------------------------------------------------------------------
// Text

QString TMemoEditFrame::Text() const {
  // The editor keeps NUL characters; its plain text stops at the first.
  const auto length = FMemo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // The pointer leads into the editor's own buffer and holds only until the text changes, so it is
  // decoded at once. For the three bytes of "a", NUL, "b", qstrnlen gives 1, which is below 3, and
  // all three bytes are decoded; without a NUL the two lengths match and the editor's Text() is
  // used.
  const auto *bytes =
      reinterpret_cast<const char *>(FMemo->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  if (bytes && length > 0 && qstrnlen(bytes, size_t(length)) < size_t(length))
    return QString::fromUtf8(bytes, qsizetype(length));
  return FMemo->Text();
}

void TMemoEditFrame::SetText(const QString &Value) {
  // Keeps MemoTextChanged from marking the frame modified and calling OnChange while the text is
  // being replaced. It is separate from the BeginUpdate count, so SetText also works inside an
  // update block.
  FLockChanges = true;
  if (Value.contains(QChar(0))) {
    // A value with NUL characters (a BLOB's text) is shown whole, past
    // the first of them, and as loaded: no line marked as edited, nothing
    // to undo.
    const QByteArray bytes = Value.toUtf8();
    FMemo->BeginTextFeed();
    FMemo->FeedText(bytes.constData(), bytes.size());
    FMemo->EndTextFeed(Value);
  } else {
    FMemo->SetText(Value);
  }
  // Lines typed break as the text's own do: a value of CR LF lines stays
  // one, not a mix of CR LF and LF.
  FMemo->setEolMode(Value.contains(QLatin1String("\r\n")) ? QsciScintilla::EolWindows
                                                          : QsciScintilla::EolUnix);
  FLockChanges = false;
  // The editor's flag has to be cleared first: UpdateCaretPos copies it into the frame, and a flag
  // still set there would show the new text as modified.
  FMemo->SetModified(false);
  UpdateCaretPos();
}

void TMemoEditFrame::Clear() {
  SetText(QString());
  SetModified(false);
}

bool TMemoEditFrame::WordWrap() const {
  return FMemo->wrapMode() != QsciScintilla::WrapNone;
}

void TMemoEditFrame::SetWordWrap(bool Value) {
  FMemo->setWrapMode(Value ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  // QAction::setChecked emits toggled but not triggered, so updating the check mark does not run
  // the command again.
  Action(QStringLiteral("sqlWordWrap"))->setChecked(Value);
}

void TMemoEditFrame::AttachChangeHandler(bool Attach) {
  if (Attach)
    FMemo->OnChange = [this](QObject *) { MemoTextChanged(); };
  else
    FMemo->OnChange = nullptr;
}

// Blocks nest, and only the outermost one detaches and reattaches the handler. After two
// BeginUpdate calls the first EndUpdate leaves the count at 1 and the handler off. Changes made
// meanwhile are not reported to OnChange afterwards.
void TMemoEditFrame::BeginUpdate() {
  if (FUpdateCount++ == 0)
    AttachChangeHandler(false);
}

void TMemoEditFrame::EndUpdate() {
  // A surplus EndUpdate is ignored; a negative count would keep the next BeginUpdate from
  // detaching the handler.
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount == 0)
    AttachChangeHandler(true);
}

void TMemoEditFrame::MemoTextChanged() {
  if (FLockChanges)
    return;
  SetModified(true);
  if (OnChange)
    OnChange(this);
}

bool TMemoEditFrame::LoadFromFile(const QString &FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QByteArray bytes = file.readAll();
  // The three-byte UTF-8 mark is dropped so that it does not become a character of the text.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  // Goes to the editor directly, without FLockChanges, so unlike the frame's SetText a load can be
  // reported as a change by the user.
  FMemo->SetText(FUnicode ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
  return true;
}

bool TMemoEditFrame::SaveToFile(const QString &FileName) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves the old file as it was.
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(FUnicode ? Text().toUtf8() : Text().toLatin1());
  return CommitSaveFile(file);
}

void TMemoEditFrame::ChooseAndLoad() {
  const QString name = OnChooseFile ? OnChooseFile(false) : QFileDialog::getOpenFileName(this);
  // An empty name means the choice was cancelled and passes without a message; only a real failure
  // is reported.
  if (!name.isEmpty() && !LoadFromFile(name))
    ShowErrorMessage(Format(Msg("sCannotOpenFile", "Cannot open file \"%s\""), {name}));
}

void TMemoEditFrame::ChooseAndSave() {
  const QString name = OnChooseFile ? OnChooseFile(true) : QFileDialog::getSaveFileName(this);
  if (!name.isEmpty() && !SaveToFile(name))
    ShowErrorMessage(Format(Msg("sCannotWriteFile", "Cannot write file \"%s\""), {name}));
}

// ---------------------------------------------------------------------------
// Commands

bool TMemoEditFrame::IsCopyEnabled() const {
  return FMemo->hasSelectedText();
}

bool TMemoEditFrame::IsCutEnabled() const {
  return !ReadOnly() && FMemo->hasSelectedText();
}

bool TMemoEditFrame::IsPasteEnabled() const {
  return !ReadOnly();
}

bool TMemoEditFrame::IsOpenFileEnabled() const {
  return !ReadOnly();
}

bool TMemoEditFrame::IsSaveFileEnabled() const {
  return FMemo->TextLength() > 0;
}

bool TMemoEditFrame::IsSelAllEnabled() const {
  return FMemo->TextLength() > 0;
}

bool TMemoEditFrame::IsUndoEnabled() const {
  return !ReadOnly() && FMemo->isUndoAvailable();
}

bool TMemoEditFrame::IsPrintEnabled() const {
  return FMemo->TextLength() > 0;
}

bool TMemoEditFrame::MemoExecuteCommand(int &Command, void *Data) {
  switch (Command) {
  case cmPrint:
    // Printing is handed on so that OnExtraCommand can take it over before the frame's own Print
    // runs.
    return MemoExtraCommand(Command, Data);
  case cmIncrementalSearch:
    FIncSearch.Begin();
    return true;
  case 371:
  case 372:
  case 373:
    // 372 turns overwriting on, 373 flips it and 371 turns it off. The result is stored in the
    // shared settings, where SetStatus picks it up for an editor that takes a lent bar.
    FMemo->setOverwriteMode(Command == 372 || (Command == 373 && !FMemo->overwriteMode()));
    if (TEditorProperties *settings = EditorSettings())
      settings->General()->SetReplaceMode(FMemo->overwriteMode());
    ShowInsertMode();
    return true;
  default:
    // Returning false leaves the command to the editor, which has not run it yet. The queued call
    // refreshes the mode panel after control is back in the event loop, and Qt drops it if the
    // frame is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { ShowInsertMode(); }, Qt::QueuedConnection);
    return false;
  }
}

bool TMemoEditFrame::MemoCheckCommand(int Command, void *) {
  // The server kind can veto any command before the frame's own conditions are looked at; without
  // a server kind nothing is vetoed.
  if (TBaseServer *kind = GetServerKind(); kind && !kind->IsEnableKeyCommand(Command))
    return false;
  const bool focused = FMemo->hasFocus();
  const bool editable = !ReadOnly();
  switch (Command) {
  case 301:
  case 302:
    return FMemo->hasSelectedText() && focused;
  case 303: {
    bool text = true; // a clipboard that cannot be read leaves paste on
    if (const QClipboard *clipboard = QApplication::clipboard())
      text = !clipboard->text().isEmpty();
    return editable && text && focused;
  }
  case 304:
    return FMemo->isUndoAvailable();
  case 305:
    return FMemo->isRedoAvailable();
  case cmPrint:
    // One line with something other than white space is enough, and the loop stops at the first.
    for (int i = 0; i < FMemo->LineCount(); ++i)
      if (!FMemo->LineText(i).trimmed().isEmpty())
        return true;
    return false;
  case 1013:
    return FFinder->SearchMade();
  case 1014:
    return editable;
  default:
    return true;
  }
}

bool TMemoEditFrame::MemoExtraCommand(int Command, void *Data) {
  // The outside handler is asked first, and setting handled stops the frame's own action. Left
  // false, the command goes on to the switch, where a number not listed there is reported as not
  // handled.
  if (OnExtraCommand) {
    bool handled = false;
    OnExtraCommand(this, Command, Data, handled);
    if (handled)
      return true;
  }
  switch (Command) {
  case cmPrint:
    Print();
    return true;
  case 1001:
    ChooseAndLoad();
    return true;
  case 1002:
    ChooseAndSave();
    return true;
  case 1012:
    FFinder->Search();
    return true;
  case 1013:
    FFinder->FindNext();
    return true;
  case 1014:
    FFinder->Replace();
    return true;
  default:
    return false;
  }
}

void TMemoEditFrame::Print() {
  QPrinter printer;
  const bool letter = GetAppSettings() && GetAppSettings()->Reports()->PaperSize() == 1;
  printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
  QPrintDialog dialog(&printer, this);
  // The dialog offers "Selection" only when something is selected.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, FMemo->hasSelectedText());
  const bool accepted =
      OnExecPrintDialog ? OnExecPrintDialog(&dialog) : dialog.exec() == QDialog::Accepted;
  if (!accepted)
    return;
  // Into a file the text goes beside it first, under the name of the part
  // the file's printer stands for, and takes the file's place only when
  // whole: a full disk is told, and the old file stays.
  TPrintFile file(printer);
  TSyntPrinter syntPrinter(FMemo);
  // The text is printed through a second printer object, so the dialog's choices have to be copied
  // over. The file name comes from the TPrintFile instead of the dialog's printer, because output
  // must land in the temporary file that Commit moves into place.
  QsciPrinter &target = syntPrinter.Printer();
  target.setPageSize(printer.pageLayout().pageSize());
  target.setOutputFormat(printer.outputFormat());
  target.setOutputFileName(file.Printer().outputFileName());
  target.setPrinterName(printer.printerName());
  target.setWrapMode(WordWrap() ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  if (dialog.printRange() == QAbstractPrintDialog::Selection && FMemo->hasSelectedText())
    syntPrinter.Print(FMemo->LineOfPos(FMemo->SelStart()) + 1,
                      FMemo->LineOfPos(FMemo->SelEnd()) + 1);
  else
    syntPrinter.Print();
  if (!file.Commit())
    ShowErrorMessage(file.NotWrittenMessage());
}

// ---------------------------------------------------------------------------
// Incremental search

void TMemoEditFrame::ShowSearchText() {
  WritePanel(1, Msg("sSearch", "Search") + QStringLiteral(": ") + FIncSearch.Text());
}

void TMemoEditFrame::ShowSearchEnd() {
  WritePanel(1, Format(Msg("sColRowInfo", "Line: %3d   Col: %3d"),
                       {FMemo->CaretY() + 1, FMemo->CaretX() + 1}));
}

// ---------------------------------------------------------------------------
// Events

bool TMemoEditFrame::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FMemo) {
    switch (Event->type()) {
    case QEvent::KeyPress:
      // Incremental search sees each key before the editor does. Returning true consumes it, so a
      // key typed into the search is not also inserted into the text.
      if (FIncSearch.Key(static_cast<QKeyEvent *>(Event)))
        return true;
      break;
    case QEvent::FocusIn:
      // A shared status bar serves the editor that has the focus.
      if (FStatus && FStatus != FStatusBar && FStatus->Owner() != FMemo)
        SetStatus(FStatus);
      break;
    case QEvent::MouseButtonPress:
      FIncSearch.End();
      break;
    default:
      break;
    }
  }
  return TLocalizedFrame::eventFilter(Watched, Event);
}

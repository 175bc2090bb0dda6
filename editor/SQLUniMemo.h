#pragma once

#include "appcore/SqlSyntaxAnalysis.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SQLUniSyn.h"
#include "editorcore/SyntaxMemoTypes.h"
#include "sqllang/SQLFormat.h"
#include "sqllang/ServerTypes.h"

#include "editor/Qsci.h"

#include <QList>
#include <QMenu>
#include <QPair>
#include <QPoint>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TStatement;
class TSQLUniMemo;
class TSQLUniSynLexer;
class QsciMacro;

enum TBreakpointStyle { bpsUnknown, bpsAvailable, bpsEnabled, bpsDisabled };

class TBreakpoints;

// A breakpoint mark of the SQL editor: bound to a line and, for the routine
// debugger, to a parsed statement.
class TBreakpoint : public TCollectionItem {
  Q_OBJECT
public:
  explicit TBreakpoint(TCollection *Collection = nullptr);

  // Gutter data
  int Line() const { return FLine; }
  void SetLine(int Value);
  int ImageIndex = -1;
  QString Hint() const { return FHint; }
  int Band() const;
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }

  bool Break = true;
  QString Condition() const { return FCondition; }
  void SetCondition(const QString &Value);
  QString EvalExpression;
  int ObjType = 0;
  int Pass = 0;
  int Passes = 0;
  TStatement *Statement = nullptr; // not owned
  TBreakpointStyle Style() const { return FStyle; }
  void SetStyle(TBreakpointStyle Value);
  QObject *CommonStatement = nullptr; // identity for lookup, not owned

  void Reset();
  void Assign(TPersistent *Source) override;
  TBreakpoints *Breakpoints() const;

private:
  int FLine = 0;
  QString FHint;
  QString FName;
  QString FCondition;
  TBreakpointStyle FStyle = bpsUnknown;
};

class TBreakpoints : public TCollection {
  Q_OBJECT
public:
  explicit TBreakpoints(TSQLUniMemo *Owner = nullptr);
  ~TBreakpoints() override;

  TSQLUniMemo *Memo() const { return FOwner; }
  QObject *GetOwner() const override;
  int Band() const { return FBand; }
  void SetBand(int Value);
  TBreakpoint *Add(int Line, TBreakpointStyle Style);
  TBreakpoint *GetItem(int I) const { return static_cast<TBreakpoint *>(Items(I)); }
  TBreakpoint *GetByLine(int Line) const;
  TBreakpoint *FindByCommonStatement(QObject *Sttm) const;

protected:
  void Update(TCollectionItem *Item) override;

private:
  friend class TSQLUniMemo;
  QPointer<TSQLUniMemo> FOwner;
  int FBand = 0;
};

// Keyboard layouts in which some Ctrl+Alt shortcuts type characters: under
// them those keys are never editor commands.
struct TKeyMapExceptLayouts {
  int LayoutId;
  QList<TShortCut> Keys;
};
const std::vector<TKeyMapExceptLayouts> &KeyMapExceptLayouts();
// The keyboard layout identifier of a locale (1050 Croatian, 1045 Polish);
// 0 for the others.
int KeyboardLayoutIdOf(const QLocale &Locale);

// The normalised form of an object name written in SQL: quotes removed and
// unquoted parts in the letter case the server kind folds them to. A text
// that is no well-formed (qualified) name comes back as it is.
QString NormalizeIdentifier(const QString &Str, TServerType ServerType, int Dialect,
                            TServerPlatform Platform);

using TLinkEvent = std::function<void(QObject *Sender, const QString &LinkName, int Index)>;
using TCommandEvent = std::function<bool(int CommandID, void *Data)>;
using TGetLineNumberEvent = std::function<bool(QObject *Sender, int &CurLine, int LinesCount)>;
using TBeforeLinkEvent = std::function<bool(TSQLUniMemo *Memo, int Value)>;
using TBreakpointStyleEvent = std::function<void(QObject *Sender, TBreakpoint *Breakpoint)>;
using TBreakpointEvent =
    std::function<void(QObject *Sender, TBreakpoint *Breakpoint, bool &Accept)>;
using TCaretChangedEvent = std::function<void(QObject *Sender, QPoint Value)>;

// The SQL text editor control. On top of QScintilla it draws the analysis of
// the shared SQL analyzer (styles, folding, object links), marks error and
// debug lines and breakpoints, runs the editor commands of the key mapping
// (two-keystroke shortcuts included) and routes the program's commands
// (1001 to 2000) to its owner.
//
// Positions are characters as the program counts them (UTF-16 code units,
// like QString); QScintilla counts UTF-8 bytes. PosToByte and ByteToPos are
// the one conversion, used by everything that takes or gives a position.
class TSQLUniMemo : public QsciScintilla, public ISqlSyntaxAnalysis {
  Q_OBJECT
public:
  explicit TSQLUniMemo(QWidget *Parent = nullptr);
  ~TSQLUniMemo() override;

  // The analyzer whose definition draws the text (the shared one normally).
  TSQLUniSyn *SyntObj() const { return FSyntObj; }
  void SetSyntObj(TSQLUniSyn *Value);
  TSQLClientSyntAnalyzer *SyntClient() const { return FClient.get(); }
  TSQLUniSynLexer *SyntLexer() const { return FLexer; }
  // Analysis on a thread of its own (default) or at once (tests, printing).
  void SetThreadedAnalysis(bool Value);
  // For a view that is printed or copied as shown: every text it is given
  // is analysed and coloured in full at once, not only around the visible
  // lines and not later in the background.
  void SetColourInFull(bool Value);
  bool ColourInFull() const { return FColourInFull; }
  // Brings styles, links and folding up to date with the text now.
  void UpdateHighlighting();
  // Whether a backslash in a string is a character of its own, as for a
  // session whose sql_mode has NO_BACKSLASH_ESCAPES, or an escape (the
  // default): the colouring, the trimming of trailing blanks and what the
  // control takes for a quoted text read strings so.
  bool NoBackslashEscapes() const { return FNoBackslashEscapes; }
  void SetNoBackslashEscapes(bool Value);

  // Text
  QString Text() const { return text(); }
  // Replaces the whole text (marks follow the rule for a replaced text).
  void SetText(const QString &Value);
  void SetTextWithPosKeep(const QString &AText);
  // A text put in as UTF-8 bytes, in one piece or more, without undo
  // records (the file loader's, encoded in its thread); EndTextFeed reports
  // the whole text, Value, as SetText does.
  void BeginTextFeed();
  void FeedText(const char *Utf8, qsizetype Length);
  void EndTextFeed(const QString &Value);
  // A text loaded off the GUI thread into a document of its own (the
  // editor control's loader): made here, filled by AddData in another
  // thread, then shown at once by ShowLoadedDocument, which replaces the
  // editor's document (the editor keeps its text until then). Only for an
  // editor whose documents are not swapped (SwapDocument).
  class TDocumentLoader {
  public:
    ~TDocumentLoader();
    TDocumentLoader(const TDocumentLoader &) = delete;
    TDocumentLoader &operator=(const TDocumentLoader &) = delete;
    // From any one thread at a time; false when the document is full.
    bool AddData(const char *Utf8, qsizetype Length);

  private:
    friend class TSQLUniMemo;
    TDocumentLoader() = default;
    class ILoader *FLoader = nullptr;
    void *FDocument = nullptr;
  };
  std::unique_ptr<TDocumentLoader> CreateDocumentLoader(qsizetype Bytes);
  void ShowLoadedDocument(std::unique_ptr<TDocumentLoader> Loader, const QString &Value);
  // Line breaks typed or pasted from now on are of the kind most lines of
  // Text end with (CR LF, LF or CR); a text without any gets LF.
  void FollowLineBreaksOf(const QString &Text);
  // The editor's font, also with a highlighter: its styles are this font
  // with their own attributes (the editor settings' font and size reach
  // every style).
  void setFont(const QFont &Font);
  // The gutter's font for the line numbers (the editor settings' number
  // font); without one they take the text's font, a little smaller.
  void SetLineNumberFont(const QFont &Font);
  // The colours of the text and of the page where no style of the
  // highlighter gives its own, and the gutter's background and line
  // numbers: the editor settings' scheme for a code editor, the theme's for
  // the others. They hold with a highlighter as without one (the control's
  // own setters are ignored while a lexer is set); until they are set the
  // palette's colours serve.
  void setColor(const QColor &Color) override;
  void setPaper(const QColor &Color) override;
  void setMarginsBackgroundColor(const QColor &Color) override;
  void setMarginsForegroundColor(const QColor &Color) override;
  QColor TextColor() const;
  QColor PaperColor() const;
  int TextLength() const;
  int LineCount() const { return lines(); }
  QString LineText(int Line) const;

  // Positions (characters) and lines
  int PosToByte(int Pos) const;
  int ByteToPos(int Byte) const;
  int LineOfPos(int Pos) const;
  int PosOfLine(int Line) const;
  int CaretPos() const override;
  void SetCaretPos(int Pos);
  void SetCaretStrPos(int Pos) { SetCaretPos(Pos); }
  int SelStart() const;
  int SelLength() const;
  int SelEnd() const { return SelStart() + SelLength(); }
  void SetSelStart(int Value);
  void SetSelLength(int Value);
  void SetSelEnd(int Value) { SetSelLength(Value - SelStart()); }
  void SetSel(int Start, int End);
  QString SelText() const { return selectedText(); }
  // Asked of the editor itself: the widget's own hasSelectedText() hears of a
  // changed selection only later, and still says "selected" right after the
  // selection was typed over.
  bool HasSelection() const { return SelLength() > 0; }
  int SelLine() const;
  int SelCol() const;
  void SetSelLine(int Value);
  void SetSelCol(int Value);
  int CaretX() const { return SelCol(); }
  int CaretY() const { return SelLine(); }
  void SetCaretXY(int X, int Y);
  int FirstVisibleLine() const { return firstVisibleLine(); }
  void SetFirstVisibleLine(int Value) { setFirstVisibleLine(Value); }
  int VisibleLineCount() const;
  void InsertText(const QString &Text);
  // The search mark on one piece only (none for a negative position).
  void SetSearchMark(int Pos, int Length);
  // One more search mark, keeping the others.
  void AddSearchMark(int Pos, int Length);
  // The marked pieces (position, length) in text order.
  QList<QPair<int, int>> SearchMarks() const;

  // Published properties
  int ErrorLine() const { return FErrorLine; }
  void SetErrorLine(int Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  // Whether the caret shows while the text is read-only.
  bool ShowCaretReadOnly() const { return FShowCaretReadOnly; }
  void SetShowCaretReadOnly(bool Value);
  // A double click selects its whole line rather than its word.
  bool DoubleClickLine() const { return FDoubleClickLine; }
  void SetDoubleClickLine(bool Value) { FDoubleClickLine = Value; }
  void setReadOnly(bool ReadOnly) override;
  int MaxUndo() const { return FMaxUndo; }
  void SetMaxUndo(int Value);
  // Whether links are drawn all the time; without, a link shows only while
  // Ctrl is held over it, and Ctrl+click or Ctrl+Enter still opens it.
  bool ShowHyperlinks() const { return FShowHyperlinks; }
  void SetShowHyperlinks(bool Value);
  // What Tab does without a selection: a tab character or blanks (by the
  // indentation settings), the focus to the next control (dialog
  // behaviour), or blanks up to the next word of the line above (smart tab).
  SyntaxMemoTypes::TTabMode TabMode() const { return FTabMode; }
  void SetTabMode(SyntaxMemoTypes::TTabMode Value) { FTabMode = Value; }
  // With folding switched off every block is shown, the fold band shows no
  // buttons and the collapse commands do nothing; Toggle Folding flips it.
  bool FoldingDisabled() const { return FFoldingDisabled; }
  void SetFoldingDisabled(bool Value);
  // A log that is never folded (the SQL monitor's): folding stays off and
  // the fold band closed, whatever the editor settings or Toggle Folding say.
  bool FoldingAllowed() const { return FFoldingAllowed; }
  void SetFoldingAllowed(bool Value);
  // The editing options of the editor settings that the control acts on
  // itself: trailing blanks trimmed from an edited line the caret leaves
  // (unless soKeepTrailingBlanks), one undo step per run of typing or per
  // keystroke (soGroupUndo), word wrap at the right margin's column
  // (soBreakOnRightMargin).
  SyntaxMemoTypes::TSyntaxMemoOptions MemoOptions() const { return FMemoOptions; }
  void SetMemoOptions(SyntaxMemoTypes::TSyntaxMemoOptions Value);
  // Trims the line changed last also under the caret (a text about to be
  // saved); nothing while trailing blanks are kept.
  void TrimEditedLine();
  // The text was saved: without soUndoAfterSave undo stops here.
  void TextSaved();
  // The bracket pair drawn matched (byte positions), -1 and -1 for none.
  QPair<long, long> MatchedBraces() const { return FMatchedBraces; }
  // Full Collapse hides the blocks from this depth of nesting on (0: all);
  // the blocks around them stay open.
  int CollapseLevel() const { return FCollapseLevel; }
  void SetCollapseLevel(int Value) { FCollapseLevel = std::max(Value, 0); }
  // Which lines the line-number band numbers: all (default), the first,
  // every tenth and the caret's with marks between, the first and every
  // fifth, or the caret's only.
  SyntaxMemoTypes::TLineNumberingStyle LineNumberingStyle() const { return FNumberingStyle; }
  void SetLineNumberingStyle(SyntaxMemoTypes::TLineNumberingStyle Value);
  // The text the line-number band shows at a line (empty for none).
  QString LineNumberText(int Line) const;
  int RightEdge() const { return int(edgeColumn()); }
  void SetRightEdge(int Value);
  QColor RightEdgeColor() const { return edgeColor(); }
  void SetRightEdgeColor(const QColor &Value) { setEdgeColor(Value); }
  int BreakpointsBand() const { return FBreakpointsBand; }
  void SetBreakpointsBand(int Value) { FBreakpointsBand = Value; }
  bool DebugMode() const { return FDebugMode; }
  void SetDebugMode(bool Value);
  QMenu *PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }
  TServerType ServerType() const;
  void SetServerType(TServerType Value);
  TServerPlatform ServerPlatform() const { return FServerPlatform; }
  void SetServerPlatform(TServerPlatform Value) { FServerPlatform = Value; }
  int SQLDialect() const;
  void SetSQLDialect(int Value);
  TBreakpoints *Breakpoints() const { return FBreakpoints; }
  // Draws and toggles the marks of another list from now on (the debugger
  // shows a routine it stepped into); none draws no marks.
  void BindBreakpoints(TBreakpoints *List);
  int CurrentDebugLine() const { return FCurrentDebugLine; }
  void SetCurrentDebugLine(int Value);
  TKeyMapping *KeyMapping() const { return FKeyMapping; }
  void SetKeyMapping(TKeyMapping *Value) { FKeyMapping = Value; }
  bool ShowErrors() const { return FShowErrors; }
  void SetShowErrors(bool Value);
  TSQLFormat *Formatter() const { return FFormatter.get(); }
  bool Modified() const { return isModified(); }
  void SetModified(bool Value) { setModified(Value); }

  TLinkEvent OnLink;
  TCommandEvent OnExtraCommand;
  TCommandEvent OnCheckCommand;
  TGetLineNumberEvent OnGetLineNumber;
  std::function<void(QObject *Formatter)> OnReadFormatterParams;
  std::function<void(QObject *Sender)> OnBigScript;
  TBeforeLinkEvent OnBeforeLink;
  TBreakpointStyleEvent OnSetBreakpointStyle;
  TBreakpointEvent OnSetBreakpoint;
  TBreakpointEvent OnDeleteBreakpoint;
  TCaretChangedEvent OnCaretChanged;
  // Asked first for every command the editor runs (keys, actions, its own
  // calls); answering true means the owner handled it. The owner may also
  // change the command before the editor runs it.
  std::function<bool(int &Command, void *Data)> OnExecuteCommand;
  // The change handler of the owner, run after the error mark is cleared.
  std::function<void(QObject *Sender)> OnChange;

  // Breakpoints and marks
  TBreakpoint *AddBreakpoint(int Line, TBreakpointStyle Style);
  void ClearBreakpoints();
  TBreakpoint *GetBreakpoint(int Line) const;
  void ToggleBreakpoint(int Line);
  void ToggleBreakpointStyle(int Line);
  void ClearErrors();
  void SetErrorPos(int LineIndex, int ErrorCol);
  void SetDebugPos(int Line, int Col);
  void SetDebugPos(int APos);
  void EnsureCursorPosVisible();
  // The caret goes to the place, which comes into view from the first
  // column on where it fits; in an editor not on screen yet, once it is.
  void ShowCaretAt(int Line, int Index);

  // Bookmarks (0 to 9)
  bool IsBookmark(int Index) const;
  void SetBookmark(int Index, int Pos);
  void RemoveBookmark(int Index);
  int BookmarkPos(int Index) const; // -1 when not set
  void GotoBookmark(int Index);
  // The positions of bookmarks 0 to 9 (-1 when not set), and back.
  QList<int> BookmarkPositions() const;
  void SetBookmarkPositions(const QList<int> &Positions);
  // The positions of the dropped markers, the last dropped last.
  QList<int> MarkerPositions() const;
  void SetMarkerPositions(const QList<int> &Positions);

  // Gutter pictures instead of the drawn symbols: bookmarks 0 to 9 are
  // marks 0 to 9, breakpoints gmBreakpoint plus their style, the execution
  // point gmExecutionPoint. A null picture keeps the symbol.
  enum : int { gmBreakpoint = 10, gmExecutionPoint = 15, gmGutterBag = 20 };
  // The line-number band's marks: the gutter bag.
  static constexpr int NumberBandMarks = 1 << gmGutterBag;
  void SetGutterImage(int Mark, const QPixmap &Image);
  // The line-number band sizes itself (the settings' automatic gutter
  // width): room at its left for its marks (the gutter bag, and the
  // bookmarks outside debug mode) and room for the number of the last line,
  // in the band's font at the current zoom, growing and shrinking with them.
  // Otherwise it keeps the width it is given. A hidden band stays hidden.
  bool AutoLineNumberWidth() const { return FAutoLineNumberWidth; }
  void SetAutoLineNumberWidth(bool Value);
  // Shows the line-number band at the width it sizes itself to.
  void FitLineNumberBand();
  // After a change of the bands' widths or marks: the band's own size (when
  // it sizes itself) and its marks' pictures, drawn at its left beside the
  // numbers.
  void UpdateNumberBand();
  // The background colours of the debugger's line marks, from the colour
  // scheme; an invalid colour leaves the highlighter's (or the built-in) one.
  struct TDebugLineColors {
    QColor ExecutionPoint;
    QColor Breakpoint;
    QColor DisabledBreakpoint;
    QColor ErrorLine;
  };
  void SetDebugLineColors(const TDebugLineColors &Colors);
  // The colour a line mark is drawn in now.
  enum TDebugLineMark { dlmExecutionPoint, dlmBreakpoint, dlmDisabledBreakpoint, dlmErrorLine };
  QColor DebugLineColor(TDebugLineMark Mark) const { return FDrawnLineColors[Mark]; }
  // A selection's gutter bag: a mark in the line-number band at the
  // selection's first line, shown when the handler accepts it; a click on
  // it reports the line and the screen point. Other clicks in that band
  // move the caret to the clicked line.
  std::function<bool(int Line)> OnSetGutterBag;
  std::function<void(int Line, const QPoint &GlobalPos)> OnGutterBagClick;
  int GutterBagLine() const { return FGutterBagLine; }
  // What a click in the line-number band at a line does.
  void NumberBandClicked(int Line);
  // The hint over a bookmark's mark in the gutter; none when empty.
  std::function<QString(int Bookmark)> OnBookmarkHint;
  // The hint at a point of the viewport; empty off a bookmark.
  QString GutterHintAt(const QPoint &Pos) const;
  // Where the last context menu was asked for (viewport coordinates), and
  // whether that was on the leading gutter band (bookmarks, breakpoints).
  QPoint ContextMenuPos() const { return FContextMenuPos; }
  bool ContextMenuOnLeadingBand() const;

  // Shows another document (a new empty one when Next is nullptr) and
  // answers the one shown before, which keeps its text and undo history
  // while it is held. Bookmarks and markers do not go along.
  QsciDocument SwapDocument(const QsciDocument *Next);

  // Tokens and links
  QString CurrentWord(int X = -1, int Y = -1) const;
  QString CurrentTableWord(int X = -1, int Y = -1) const;
  QString ExtractQuotes(const QString &Str) const;
  bool IsIdentifier(int APos) const;
  bool IsComment(int APos) const;
  bool IsString(int APos) const;
  bool IsCurrentLink(const QString &Link) const;
  QString CurrentLink() const { return FCurrentLink; }
  int HighlightedToken() const { return FHltToken; }
  // The text of a piece of the editor's text (characters).
  QString TextRange(int Start, int Length) const;
  // The text of a token of an analysis.
  QString TokenTextOf(const TSQLAnalysis &R, int Index) const;
  // The token at a caret place (the caret when X or Y is negative), or the
  // one just before it; -1 when none.
  int WordTokenAt(const TSQLAnalysis &R, int X, int Y) const;
  // The link name of a token of the current analysis; empty when none.
  QString TokenLinkName(int Index) const;
  // A link range lies at the position.
  bool HasLinkAt(int APos) const;
  // Comment prefix and suffix of the comment commands ("--", or "/*", "*/").
  void SetCommentStyle(const QString &Start, const QString &Finish);

  // Pixel points and caret places
  void CursorToPos(int X, int Y, int &Row, int &Col) const;
  void PosToCursor(int &X, int &Y) const;
  void ComputeCaret(int X, int Y);

  // Commands
  bool IsCommandEnabled(int Command, void *Data = nullptr) const;
  // Runs an editor command; false when it is unknown or not possible now.
  bool ExecCommand(int Command, void *Data = nullptr);
  // The key mapping's lookup of one keystroke (a shortcut code): the command
  // run, -1 while a two-key sequence is begun, 0 for none.
  int ExecKeyMappingCommand(TShortCut Key);
  bool HasPendingFirstKey() const { return FFirstKey != 0; }
  // The command of a key or two-key sequence in the current scheme (-1: the
  // begun sequence goes on, 0: none).
  int CommandForPressedKeys(quint32 Pressed) const;
  // True for a key the editor takes before the window's shortcuts: one that
  // begins a two-key sequence, or any key after such a begun sequence.
  bool ClaimsSequenceKey(const QKeyEvent *E) const;
  // The recorder of commands 570 (record) and 573 (play). A command run
  // while recording is kept as that command, so that playing it back does
  // what the command does there (a line break indents, Search Next finds the
  // next match); what no command does (typing) is kept as the editor's own
  // messages.
  bool HasMacro() const { return !FMacroSteps.empty(); }
  bool MacroRecording() const { return FRecording; }
  // Where the layout of the keyboard comes from (tests set their own).
  static void SetKeyboardLayoutSource(const std::function<int()> &Source);

  // The identifier-token hook: marks or clears the link of one token of
  // the current analysis (-2: a comment cleaned the links at the caret).
  void IdentifierTokenHook(int Index);

  // The analysis as the server kind reads it (aliases, spelling).
  int TokenCount() const override;
  QString TokenTypeName(int Index) const override;
  QString TokenText(int Index) const override;
  int TokenStartPos(int Index) const override;
  int TokenEndPos(int Index) const override;
  int PriorTokenAt(int Pos) const override;
  int OldTokenAtPos(int Pos) const override;
  int OldTokenType(int Index) const override;
  int RangeCount() const override;
  const TSqlSyntaxRange &Range(int Index) const override;
  int MaxRangeIndexAtPosByRule(int Pos, const QString &RuleName) const override;

protected:
  bool event(QEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  void mousePressEvent(QMouseEvent *E) override;
  void mouseMoveEvent(QMouseEvent *E) override;
  void mouseDoubleClickEvent(QMouseEvent *E) override;
  bool viewportEvent(QEvent *E) override;
  void contextMenuEvent(QContextMenuEvent *E) override;
  void resizeEvent(QResizeEvent *E) override;
  void showEvent(QShowEvent *E) override;
  void focusInEvent(QFocusEvent *E) override;
  void focusOutEvent(QFocusEvent *E) override;
  void changeEvent(QEvent *E) override;

private:
  friend class TSQLUniSynLexer;
  friend class TBreakpoints;
  void ShowDebugPos();
  bool FDebugPosPending = false; // a debug position to show once on screen
  void TextModified(int Position, int ModificationType, const char *Text, int Length,
                    int LinesAdded, int Line);
  void AdjustMarks(int Pos, int LineChange);
  // The analysis, marks and listeners after the whole text changed at once.
  void WholeTextReplaced(const QString &Value);
  void ApplyAnalysis();
  void RequestAnalysis();
  void UpdateTextWindow();
  void ApplyFormats();
  // The colours of the styles, the page, the gutter and the marks only.
  void ApplyColors();
  void SetStyleColors();
  void ColourFoldMarks();
  void SetHighlightedToken(int Index);
  void RestyleToken(int Index);
  void UpdateMarkers();
  void UpdateBraceMatch();
  void FormatSQL();
  void NextBookmark(bool Forward);
  bool ExecEditorCommand(int Command, void *Data);
  void CommentLines(bool Comment);
  void ChangeCase(int Command);
  void SortLines(bool Ascending);
  void FoldCommand(int Command);
  void CaretMoved();
  void FeedCtrlMove(const QPoint &Point);
  int TokenAtPoint(const QPoint &Point) const;
  long Sci(unsigned int Message, unsigned long W = 0, long L = 0) const;

  QPointer<TSQLUniSyn> FSyntObj;
  std::unique_ptr<TSQLClientSyntAnalyzer> FClient;
  TSQLUniSynLexer *FLexer = nullptr;
  std::optional<QFont> FLineNumberFont;
  QColor FTextColor, FPaperColor, FGutterColor, FLineNumberColor;
  bool FThreadedAnalysis = true;
  bool FNoBackslashEscapes = false;
  bool FColourInFull = false;
  bool FInFullAnalysis = false;
  bool FAnalysisPending = false;

  QString FCurrentLink;
  int FHltToken = -1;
  std::unique_ptr<TSQLFormat> FFormatter;
  bool FShowErrors = false;
  bool FDebugMode = false;
  int FErrorLine = -1;
  int FGutterBagLine = -1;
  // The bag is drawn right of the bookmarks' place while its line holds a
  // bookmark that the line-number band shows.
  bool FGutterBagBeside = false;
  void UpdateGutterBag();
  int NumberBandBookmarkWidth() const;
  bool NumberBandShowsBookmark(int Line) const;
  int DrawnBagWidth() const;
  bool FAutoLineNumberWidth = true;
  // The gutter pictures as given, and the band width each was last drawn
  // for (0: as given, for the leading band).
  std::array<QPixmap, 32> FGutterImages;
  std::array<int, 32> FGutterImageWidths{};
  // The bookmarks' own pictures, drawn for the line height and the palette
  // of the moment (FDrawnBookmarksKey), where the owner gives none.
  std::array<QPixmap, 10> FDrawnBookmarks;
  QString FDrawnBookmarksKey;
  QSize DrawnBookmarkSize() const;
  void DrawBookmarkPictures();
  QPixmap GutterPicture(int Mark) const;
  int NumberBandMarkRoom() const;
  int NumberBandWidth() const;
  void DefineGutterImages();
  TDebugLineColors FDebugLineColors;
  QColor FDrawnLineColors[4];
  int FCurrentDebugLine = -1;
  bool FHideSelection = false;
  bool FShowCaretReadOnly = true;
  bool FDoubleClickLine = false;
  long FShownCaretStyle = 1; // CARETSTYLE_LINE
  void UpdateCaretStyle();
  int FMaxUndo = 0;
  bool FFoldingDisabled = false;
  bool FFoldingAllowed = true;
  // A control the editor settings never reach keeps the editor's own ways.
  SyntaxMemoTypes::TSyntaxMemoOptions FMemoOptions =
      SyntaxMemoTypes::soKeepTrailingBlanks | SyntaxMemoTypes::soGroupUndo |
      SyntaxMemoTypes::soOverwriteBlocks | SyntaxMemoTypes::soDragText |
      SyntaxMemoTypes::soEnableBlockSel | SyntaxMemoTypes::soUndoAfterSave;
  QPair<long, long> FMatchedBraces{-1, -1};
  void ShowBraces(long First, long Second);
  void UpdateCaretLine();
  int FEditedLine = -1; // the line changed last, trimmed when the caret leaves it
  void LeaveLine(int Line);
  int FCollapseLevel = 0;
  SyntaxMemoTypes::TLineNumberingStyle FNumberingStyle = SyntaxMemoTypes::lsDefault;
  void UpdateLineNumberTexts();
  long FPlainRightMargin = -1; // the text's right margin in pixels without wrap at the edge
  void UpdateWrapMargin();
  bool FShowHyperlinks = true;
  SyntaxMemoTypes::TTabMode FTabMode = SyntaxMemoTypes::tmTabChar;
  bool SmartTab();
  int FBreakpointsBand = -1;
  QPointer<QMenu> FPopupMenu;
  TServerPlatform FServerPlatform = spWindows;
  TBreakpoints *FBreakpoints = nullptr;
  QPointer<TKeyMapping> FKeyMapping;
  struct TIndentation {
    long TabWidth, Indent, UseTabs, TabIndents, BackspaceUnindents;
  };
  TIndentation Indentation() const;
  void SetIndentation(const TIndentation &Value);
  TShortCut FFirstKey = 0;
  bool FReplacingText = false;
  bool FApplyingFormats = false;
  bool FFeedReadOnly = false;
  QString FCommentStart = QStringLiteral("--");
  QString FCommentFinish;
  struct TBookmark {
    int Handle = -1;
    int Column = 0;
  };
  std::array<TBookmark, 10> FBookmarks;
  std::vector<int> FMarkerStack;      // positions of dropped markers
  std::vector<int> FBorderIndicators; // by style: its indicator, -1 none
  QsciMacro *FMacro = nullptr;        // the messages since the last command
  struct TMacroStep {
    int Command = 0;  // an editor command, or 0 for messages
    QString Messages; // the recorder's saved messages
  };
  std::vector<TMacroStep> FMacroSteps;
  bool FRecording = false;
  int FCommandDepth = 0; // commands run from commands are not recorded
  void EndMacroMessages();
  void PlayMacro();
  bool RunCommand(int Command, void *Data);
  QPoint FLastCaret{-1, -1};
  QPoint FContextMenuPos{-1, -1};
  // The ranges of the analysis of that version, named for the server kind.
  // The last conversion between a position and a byte, which the next one
  // on the same line goes on from: a search walking a line of megabytes
  // (a dump's INSERT) then costs no pass from the line's start per window.
  // Any change of the text, or of the document, drops it.
  struct TPosByte {
    const void *Document = nullptr;
    int Line = -1, Pos = 0, Byte = 0;
  };
  mutable TPosByte FPosByte;
  void KeepPosByte(int Line, int Pos, int Byte) const;
  const TPosByte *PosByteOnLine(int Line) const;
  mutable std::vector<TSqlSyntaxRange> FNamedRanges;
  mutable quint64 FNamedRangesVersion = ~quint64(0);
};

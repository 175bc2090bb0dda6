/*
 * Implements an SQL editing control on top of QsciScintilla, with positions in UTF-16 units,
 * gutter marks, highlighting and folding from an analysis client, and numbered commands run by
 * keys. An edit reaches TextModified, which tells the client, shifts the marks and requests an
 * analysis; ApplyAnalysis later writes styles, indicators and fold levels back for the analysed
 * window. A key becomes a command number and goes through ExecCommand, RunCommand and
 * ExecEditorCommand. Code that replaces the whole text sets FReplacingText meanwhile and ends in
 * WholeTextReplaced, which reports the change once.
 */
#include "editor/SQLUniMemo.h"
#include "editor/SQLRtfCopy.h"

#include "editor/SQLUniSynLexer.h"
#include "metadata/BaseMeta.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QScopeGuard>
#include <QCursor>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <limits>

using SB = QsciScintillaBase;

namespace {

// Markers: bookmarks 0 to 9, then the program's line marks.
constexpr int kBreakpointMarker[] = {10, 11, 12, 13}; // by TBreakpointStyle
constexpr int kErrorLineMarker = 14;
constexpr int kDebugArrowMarker = 15;
constexpr int kDebugLineMarker = 16;
constexpr int kBreakpointLineMarker = 17;
constexpr int kLineStateMarker = 18;
constexpr int kDisabledBreakpointLineMarker = 19;
constexpr int kGutterBagMarker = TSQLUniMemo::gmGutterBag;
// 0x3FFF is bits 0 to 13: the ten bookmarks and the four breakpoint marks from 10 on. Bit 15 adds
// the debug arrow; bit 14, the error line, belongs to the line tints below instead.
constexpr int kLeadingMarkers = 0x3FFF | (1 << kDebugArrowMarker); // bookmarks, breakpoints
// The marks that tint whole lines. The editor draws a translucent line mark
// only when some gutter band lists it, and a band draws no symbol for it.
constexpr int kLineTintMarkers = (1 << kErrorLineMarker) | (1 << kDebugLineMarker) |
                                 (1 << kBreakpointLineMarker) |
                                 (1 << kDisabledBreakpointLineMarker);

// Indicators of the link ranges and of the search mark.
constexpr int kLinkColorIndicator = 8;
constexpr int kLinkLineIndicator = 9;
constexpr int kSearchIndicator = 10;
// Styles whose lines QScintilla cannot draw get an indicator each from here.
constexpr int kFirstBorderIndicator = 11;
// The numbers 11 to 31 leave room for 21 bordered styles. ApplyColors stops handing them out after
// this one, so a bordered style beyond that gets no indicator.
constexpr int kLastBorderIndicator = 31;

// The indicator that draws a style's border lines; -1 when its font does.
int BorderIndicatorStyle(const TSyntaxFormat &F) {
  // A box needs all four sides solid. Otherwise the bottom side alone decides, so a style with
  // nothing but a single solid bottom line falls to the default and yields -1.
  if (F.BorderTypeLeft() == blSolid && F.BorderTypeTop() == blSolid &&
      F.BorderTypeRight() == blSolid && F.BorderTypeBottom() == blSolid)
    return SB::INDIC_BOX;
  switch (F.BorderTypeBottom()) {
  case blWavyLine:
    return SB::INDIC_SQUIGGLE;
  case blDot:
    return SB::INDIC_DOTS;
  case blDash:
    return SB::INDIC_DASH;
  case blSolid2:
  case blDouble:
    return SB::INDIC_COMPOSITIONTHICK;
  default:
    return -1;
  }
}

// Margins ("bands"): the leading band, line numbers, line state, folding.
constexpr int kLeadingMargin = 0;
constexpr int kNumberMargin = 1;
constexpr int kLineStateMargin = 2;
constexpr int kFoldMargin = 3;

// The source sits in a function-local static and is returned by reference, so
// SetKeyboardLayoutSource replaces it for every editor of the program at once. It may be set to an
// empty function: ExecKeyMappingCommand tests it before the call and takes layout 0 then.
std::function<int()> &LayoutSource() {
  static std::function<int()> source = [] {
    return KeyboardLayoutIdOf(QGuiApplication::inputMethod()->locale());
  };
  return source;
}

// Whether the place (a byte offset of the UTF-8 text) lies inside a quoted
// text or name, read from the start as the server reads it: backslash
// escapes in strings where the session has them, comments skipped. The text
// ends with a zero byte.
bool InQuoteAt(const char *Text, long At, bool BackslashEscapes) {
  char quote = 0;
  for (long i = 0; i < At; ++i) {
    const char c = Text[i];
    if (quote) {
      // A backslash skips the byte after it, so in 'a\'b' the middle quote does not close the
      // string. A doubled quote needs no case of its own: the first one closes, the second opens
      // again at once, and the state after the pair is the same as before it.
      if (c == '\\' && quote != '`' && BackslashEscapes)
        ++i;
      else if (c == quote)
        quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '#' || (c == '-' && Text[i + 1] == '-' &&
                            (Text[i + 2] == ' ' || Text[i + 2] == '\t' || Text[i + 2] == '\n' ||
                             Text[i + 2] == '\r'))) {
      // Quotes inside a comment must not open a string, so the scan runs to the line's end. Two
      // dashes count as a comment only with a blank, tab or line break behind them; in 5--3 they
      // are passed as plain text.
      while (i < At && Text[i] != '\n')
        ++i;
    } else if (c == '/' && Text[i + 1] == '*') {
      i += 2;
      while (i < At && !(Text[i] == '*' && Text[i + 1] == '/'))
        ++i;
      ++i;
    }
  }
  return quote != 0;
}

// UTF-16 code units of a UTF-8 byte sequence.
int Utf16Length(const char *Text, int Length) {
  int units = 0;
  for (int i = 0; i < Length; ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    // Continuation bytes (10xxxxxx) are not counted. A lead byte from 0xF0 up opens a four-byte
    // character, which takes two units in UTF-16: characters of 1, 3 and 4 bytes give 1 + 1 + 2 =
    // 4 units for 8 bytes.
    if ((c & 0xC0) != 0x80)
      units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// UTF-8 bytes of a piece of UTF-16 text.
int Utf8Length(QStringView Text) {
  // The count has to agree with the bytes the control holds, since ApplyAnalysis makes one style
  // byte for each text byte from it; a difference would shift the styles of everything behind it.
  // An é counts 2, a euro sign 3, a full surrogate pair 4.
  int bytes = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    if (c < 0x80)
      bytes += 1;
    else if (c < 0x800)
      bytes += 2;
    else if (QChar::isHighSurrogate(c) && i + 1 < Text.size() &&
             QChar::isLowSurrogate(Text[i + 1].unicode())) {
      bytes += 4;
      ++i;
    } else if (QChar::isSurrogate(c))
      bytes += 1; // a lone half of a pair: the control holds "?" for it
    else
      bytes += 3;
  }
  return bytes;
}

// The pack's editing commands that QScintilla runs as one message.
struct TSciCommand {
  int Command;
  unsigned int Message;
};
// These commands run as one message without data. ExecEditorCommand looks here before it enters
// its switch, so a number added to the table no longer reaches a case of the same number there.
// Two commands may share a message, as 1 and 20 do.
constexpr TSciCommand SciCommands[] = {
    {1, SB::SCI_CHARLEFT},
    {2, SB::SCI_CHARRIGHT},
    {3, SB::SCI_LINEUP},
    {4, SB::SCI_LINEDOWN},
    {5, SB::SCI_WORDLEFT},
    {6, SB::SCI_WORDRIGHT},
    {7, SB::SCI_HOME},
    {8, SB::SCI_LINEEND},
    {9, SB::SCI_PAGEUP},
    {10, SB::SCI_PAGEDOWN},
    {13, SB::SCI_STUTTEREDPAGEUP},
    {14, SB::SCI_STUTTEREDPAGEDOWN},
    {15, SB::SCI_DOCUMENTSTART},
    {16, SB::SCI_DOCUMENTEND},
    {18, SB::SCI_VCHOME},
    {20, SB::SCI_CHARLEFT},
    {101, SB::SCI_CHARLEFTEXTEND},
    {102, SB::SCI_CHARRIGHTEXTEND},
    {103, SB::SCI_LINEUPEXTEND},
    {104, SB::SCI_LINEDOWNEXTEND},
    {105, SB::SCI_WORDLEFTEXTEND},
    {106, SB::SCI_WORDRIGHTEXTEND},
    {107, SB::SCI_HOMEEXTEND},
    {108, SB::SCI_LINEENDEXTEND},
    {109, SB::SCI_PAGEUPEXTEND},
    {110, SB::SCI_PAGEDOWNEXTEND},
    {113, SB::SCI_STUTTEREDPAGEUPEXTEND},
    {114, SB::SCI_STUTTEREDPAGEDOWNEXTEND},
    {115, SB::SCI_DOCUMENTSTARTEXTEND},
    {116, SB::SCI_DOCUMENTENDEXTEND},
    {118, SB::SCI_VCHOMEEXTEND},
    {120, SB::SCI_CHARLEFTEXTEND},
    {201, SB::SCI_CHARLEFTRECTEXTEND},
    {202, SB::SCI_CHARRIGHTRECTEXTEND},
    {203, SB::SCI_LINEUPRECTEXTEND},
    {204, SB::SCI_LINEDOWNRECTEXTEND},
    {207, SB::SCI_HOMERECTEXTEND},
    {208, SB::SCI_LINEENDRECTEXTEND},
    {209, SB::SCI_PAGEUPRECTEXTEND},
    {210, SB::SCI_PAGEDOWNRECTEXTEND},
    {218, SB::SCI_VCHOMERECTEXTEND},
    {220, SB::SCI_CHARLEFTRECTEXTEND},
    {301, SB::SCI_COPY},
    {302, SB::SCI_CUT},
    {303, SB::SCI_PASTE},
    {304, SB::SCI_UNDO},
    {305, SB::SCI_REDO},
    {306, SB::SCI_SELECTALL},
    {311, SB::SCI_LINESCROLLUP},
    {312, SB::SCI_LINESCROLLDOWN},
    {331, SB::SCI_DELETEBACK},
    {332, SB::SCI_CLEAR},
    {333, SB::SCI_DELWORDRIGHT},
    {334, SB::SCI_DELWORDLEFT},
    {335, SB::SCI_DELLINELEFT},
    {336, SB::SCI_DELLINERIGHT},
    {337, SB::SCI_LINEDELETE},
    {338, SB::SCI_CLEARALL},
    {339, SB::SCI_NEWLINE},
    {352, SB::SCI_TAB},
    {373, SB::SCI_EDITTOGGLEOVERTYPE},
};

// The result 0 means that the command is not in the table; ExecEditorCommand then goes on to its
// switch.
unsigned int SciMessageOf(int Command) {
  for (const TSciCommand &c : SciCommands)
    if (c.Command == Command)
      return c.Message;
  return 0;
}

// Commands that change the text.
bool IsEditingCommand(int Command) {
  switch (Command) {
  case 302:
  case 303:
  case 304:
  case 305:
  case 307:
  case 331:
  case 332:
  case 333:
  case 334:
  case 335:
  case 336:
  case 337:
  case 338:
  case 339:
  case 340:
  case 341:
  case 342:
  case 350:
  case 351:
  case 352:
  case 353:
  case 362:
  case 363:
  case 365:
  case 366:
  case 367:
  case 368:
  case 560:
  case 561:
  case 562:
  case 563:
  case 1008:
    return true;
  default:
    return false;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Layout exceptions

const std::vector<TKeyMapExceptLayouts> &KeyMapExceptLayouts() {
  using namespace VirtualKeys;
  // Built once, at the first call. The keys of an entry become Ctrl+Alt shortcuts, and on the
  // keyboard layout of that id ExecKeyMappingCommand declines them, so that keyPressEvent can let
  // them type their character.
  static const std::vector<TKeyMapExceptLayouts> layouts = [] {
    auto ctrlAlt = [](std::initializer_list<quint16> keys) {
      QList<TShortCut> result;
      for (quint16 k : keys)
        result << TShortCut(scCtrl | scAlt | k);
      return result;
    };
    return std::vector<TKeyMapExceptLayouts>{
        {1050, ctrlAlt({'E', 'W',      VK_OEM_4, 'Q', VK_OEM_6, 'F',          'G',           'K',
                        'L', VK_OEM_7, 'V',      'B', 'N',      VK_OEM_COMMA, VK_OEM_PERIOD, '1',
                        '2', '4',      '6',      '7', '9',      VK_OEM_5})},
        {1045, ctrlAlt({'E', 'U', 'O', 'A', 'C', 'S', 'L', 'Z', 'X', 'N'})},
    };
  }();
  return layouts;
}

// Gives the ids that KeyMapExceptLayouts uses. 0 matches no entry there, so under any other
// language no key is held back from the key mapping.
int KeyboardLayoutIdOf(const QLocale &Locale) {
  switch (Locale.language()) {
  case QLocale::Croatian:
    return 1050;
  case QLocale::Polish:
    return 1045;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------------------
// Identifier normalisation

QString NormalizeIdentifier(const QString &Str, TServerType ServerType, int Dialect,
                            TServerPlatform Platform) {
  // The name is split at its dots; a quoted part loses its quotes and keeps its case, an unquoted
  // one is folded as the server folds it. Input that does not parse comes back unchanged. For
  // Oracle, emp."My Col" becomes EMP.My Col.
  QChar open, close;
  if (ServerType == sqlOracle || ServerType == sqlPostgreSQL || ServerType == sqlDB2 ||
      (IsInterbaseServerType(ServerType) && Dialect > 1)) {
    open = close = u'"';
  } else if (IsMySqlServerType(ServerType)) {
    open = close = u'`';
  } else if (IsMsSqlServerType(ServerType)) {
    // The first character picks the quotes for the whole name. After a leading double quote,
    // brackets count as ordinary characters.
    if (Str.startsWith(u'"')) {
      open = close = u'"';
    } else {
      open = u'[';
      close = u']';
    }
  } else {
    return Str;
  }
  if (Str.size() <= 2 || Str.startsWith(u'.') || Str.endsWith(u'.'))
    return Str;

  // Unquoted names are compared in the case the server gives them: Emp becomes EMP for Oracle and
  // emp for PostgreSQL, and stays Emp for MySQL when the platform is spLinux. Quoted parts do not
  // come through here.
  auto fold = [&](const QString &part) {
    if (IsInterbaseServerType(ServerType) || ServerType == sqlOracle || ServerType == sqlDB2)
      return part.toUpper();
    if (ServerType == sqlPostgreSQL)
      return part.toLower();
    if (IsMySqlServerType(ServerType))
      return Platform == spLinux ? part : part.toLower();
    return part;
  };
  QString result, part;
  bool quoted = false;    // inside a quoted part
  bool wasQuoted = false; // the current part was quoted
  const qsizetype n = Str.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Str[i];
    if (!quoted) {
      if (c == open && part.isEmpty() && !wasQuoted) {
        quoted = wasQuoted = true;
      } else if (c == open || c == close) {
        return Str; // a quote in the middle of a part, or a stray closing one
      } else if (c == u'.') {
        result += (wasQuoted ? part : fold(part)) + u'.';
        part.clear();
        wasQuoted = false;
      } else {
        if (wasQuoted)
          return Str; // text after a closing quote
        part += c;
      }
      continue;
    }
    if (c != close) {
      part += c;
      continue;
    }
    // Inside a quoted part a doubled closing quote stands for one of them: `a``b` gives a`b. The
    // pair is consumed before the tests for the name's end and for a following dot, which would
    // otherwise see a lone quote and reject the name.
    if (i + 1 < n && Str[i + 1] == close) {
      part += c; // a doubled closing quote
      ++i;
    } else if (i + 1 == n) {
      quoted = false; // the end
    } else if (Str[i + 1] == u'.' && i + 2 < n) {
      quoted = false;
      result += part + u'.';
      part.clear();
      wasQuoted = false;
      ++i;
    } else {
      return Str;
    }
  }
  if (quoted)
    return Str; // unterminated
  return result + (wasQuoted ? part : fold(part));
}

// ---------------------------------------------------------------------------
// Breakpoints

TBreakpoint::TBreakpoint(TCollection *Collection) : TCollectionItem(Collection) {
  Reset();
}

// Clears the settings of the stop itself and leaves line, style, name and hint alone. SetStyle
// calls it when a breakpoint falls back to bpsUnknown or bpsAvailable, so switching one off drops
// its condition, while disabling it keeps the condition.
void TBreakpoint::Reset() {
  Break = true;
  FCondition.clear();
  EvalExpression.clear();
  Passes = 0;
  Pass = 0;
}

// Unlike SetStyle this reports no change to the list, so the gutter is not redrawn. AdjustMarks
// relies on that: it moves the lines of the whole list and calls UpdateMarkers once at the end.
void TBreakpoint::SetLine(int Value) {
  FLine = Value;
}

void TBreakpoint::SetCondition(const QString &Value) {
  // The hint is overwritten only when the condition really changes, so a hint set otherwise
  // survives the same condition being set again.
  if (Value != FCondition)
    FHint = Value;
  FCondition = Value;
}

void TBreakpoint::SetStyle(TBreakpointStyle Value) {
  // Setting the style a breakpoint already has does nothing at all: neither Reset runs nor is a
  // change reported.
  if (Value == FStyle)
    return;
  FStyle = Value;
  if (Value == bpsUnknown || Value == bpsAvailable)
    Reset();
  Changed(false);
}

TBreakpoints *TBreakpoint::Breakpoints() const {
  return qobject_cast<TBreakpoints *>(Collection());
}

// A breakpoint outside a TBreakpoints list answers 0, the leading band, which is also what
// UpdateMarkers takes when the editor has no list.
int TBreakpoint::Band() const {
  const TBreakpoints *list = Breakpoints();
  return list ? list->Band() : 0;
}

void TBreakpoint::Assign(TPersistent *Source) {
  auto *src = qobject_cast<TBreakpoint *>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FLine = src->FLine;
  ImageIndex = src->ImageIndex;
  FHint = src->FHint;
  FName = src->FName;
  FCondition = src->FCondition;
  EvalExpression = src->EvalExpression;
  Break = src->Break;
  Passes = src->Passes;
  Statement = src->Statement;
  ObjType = src->ObjType;
  // The style comes last and through its setter: a source of style bpsUnknown or bpsAvailable may
  // thus clear the condition and pass settings copied above, and the change is reported with the
  // other fields already in place. The running count Pass is not copied.
  SetStyle(src->FStyle);
}

TBreakpoints::TBreakpoints(TSQLUniMemo *Owner)
    : TCollection(CollectionItemClassOf<TBreakpoint>()), FOwner(Owner) {
  if (Owner)
    Owner->FBreakpoints = this;
}

// The comparison keeps a list that has since been replaced from clearing the pointer to its
// successor. The editor's destructor clears FOwner in the same way, so either of the two may go
// first.
TBreakpoints::~TBreakpoints() {
  if (FOwner && FOwner->FBreakpoints == this)
    FOwner->FBreakpoints = nullptr;
}

QObject *TBreakpoints::GetOwner() const {
  return FOwner;
}

void TBreakpoints::SetBand(int Value) {
  FBand = Value;
  if (FOwner)
    FOwner->UpdateMarkers();
}

// The collection makes the item first; line and style are filled in afterwards, so a redraw set
// off by the adding meets an unfinished item. Without an owner editor the given line is dropped
// and 0 is stored.
TBreakpoint *TBreakpoints::Add(int Line, TBreakpointStyle Style) {
  auto *b = static_cast<TBreakpoint *>(TCollection::Add());
  b->SetLine(FOwner ? Line : 0);
  b->SetStyle(Style);
  return b;
}

// Searches in list order and returns the first match, null when the line has none. AddBreakpoint
// asks here first and so keeps to one entry a line.
TBreakpoint *TBreakpoints::GetByLine(int Line) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Line() == Line)
      return GetItem(i);
  return nullptr;
}

TBreakpoint *TBreakpoints::FindByCommonStatement(QObject *Sttm) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->CommonStatement == Sttm)
      return GetItem(i);
  return nullptr;
}

void TBreakpoints::Update(TCollectionItem *Item) {
  TCollection::Update(Item);
  if (FOwner)
    FOwner->UpdateMarkers();
}

// ---------------------------------------------------------------------------
// TSQLUniMemo: set-up

TSQLUniMemo::TSQLUniMemo(QWidget *Parent) : QsciScintilla(Parent) {
  setUtf8(true);
  // This index lets Scintilla convert between lines and UTF-16 positions; TextLength, PosToByte,
  // ByteToPos and PosOfLine rest on it. It belongs to the document, so a document that is put in
  // later needs an index of its own, see SwapDocument and CreateDocumentLoader.
  Sci(SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
  // Every key goes through the key mapping; unbound keys type their text.
  standardCommands()->clearKeys();
  standardCommands()->clearAlternateKeys();
  Sci(SB::SCI_CLEARALLCMDKEYS);
  FLexer = new TSQLUniSynLexer(this);
  FMacro = new QsciMacro(this);
  // The server type's default until the owner sets another.
  FFormatter.reset(TSQLFormat::CreateFormatter(sqlMySQL, nullptr));

  setMargins(kFoldMargin + 1); // the four gutter bands of a code editor
  setMarginType(kLeadingMargin, SymbolMargin);
  setMarginWidth(kLeadingMargin, 16);
  setMarginMarkerMask(kLeadingMargin, kLeadingMarkers);
  setMarginType(kNumberMargin, NumberMargin);
  setMarginMarkerMask(kNumberMargin, NumberBandMarks);
  setMarginSensitivity(kNumberMargin, true);
  setMarginLineNumbers(kNumberMargin, true);
  setMarginType(kLineStateMargin, SymbolMargin);
  setMarginWidth(kLineStateMargin, 3);
  setMarginMarkerMask(kLineStateMargin, (1 << kLineStateMarker) | kLineTintMarkers);
  setFolding(BoxedTreeFoldStyle, kFoldMargin);
  for (int n = 0; n < 10; ++n)
    markerDefine(char('0' + n), n);
  markerDefine(Circle, kBreakpointMarker[bpsUnknown]);
  markerDefine(SmallRectangle, kBreakpointMarker[bpsAvailable]);
  markerDefine(Circle, kBreakpointMarker[bpsEnabled]);
  markerDefine(Circle, kBreakpointMarker[bpsDisabled]);
  markerDefine(Background, kErrorLineMarker);
  markerDefine(RightArrow, kDebugArrowMarker);
  markerDefine(Background, kDebugLineMarker);
  markerDefine(Background, kBreakpointLineMarker);
  markerDefine(Background, kDisabledBreakpointLineMarker);
  markerDefine(FullRectangle, kLineStateMarker);
  markerDefine(RightTriangle, kGutterBagMarker);
  connect(this, &QsciScintilla::marginClicked, this, [this](int margin, int line) {
    if (margin == kNumberMargin)
      NumberBandClicked(line);
  });
  connect(this, &QsciScintilla::selectionChanged, this, [this] {
    // With this option a selection is taken back to the caret as soon as it is reported. The
    // return skips the gutter bag, which has no line to stand on without a selection.
    if (FMemoOptions.testFlag(SyntaxMemoTypes::soDisableSelection) && HasSelection()) {
      Sci(SB::SCI_SETEMPTYSELECTION, Sci(SB::SCI_GETCURRENTPOS));
      return;
    }
    UpdateGutterBag();
  });
  Sci(SB::SCI_INDICSETSTYLE, kLinkColorIndicator, SB::INDIC_TEXTFORE);
  Sci(SB::SCI_INDICSETSTYLE, kLinkLineIndicator, SB::INDIC_PLAIN);
  Sci(SB::SCI_INDICSETSTYLE, kSearchIndicator, SB::INDIC_ROUNDBOX);
  Sci(SB::SCI_INDICSETALPHA, kSearchIndicator, 100);
  setCaretLineVisible(true);
  // The horizontal scroll range follows the longest line shown.
  Sci(SB::SCI_SETSCROLLWIDTH, 1);
  Sci(SB::SCI_SETSCROLLWIDTHTRACKING, 1);
  setAutoIndent(true);
  setBraceMatching(NoBraceMatch); // brackets match by the analysis' ranges

  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char *text, int length, int linesAdded, int line,
                 int, int, int, int) {
            // Before the change, so that nothing told of it afterwards
            // (QScintilla's own handler runs first) converts with the old.
            if (type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE | SB::SC_MOD_INSERTTEXT |
                        SB::SC_MOD_DELETETEXT))
              FPosByte = TPosByte();
            TextModified(position, type, text, length, linesAdded, line);
          });
  // The analysis covers a window of lines around the screen, so a vertical scroll can bring in
  // lines without styles. The line-number texts are set for the lines on screen only and have to
  // follow as well.
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if (updated & SB::SC_UPDATE_V_SCROLL)
      RequestAnalysis();
    UpdateLineNumberTexts();
  });
  connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { CaretMoved(); });
  // The numbers' band follows the zoom (Ctrl with the mouse wheel) and the
  // number of lines.
  connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] { UpdateNumberBand(); });
  connect(this, &QsciScintilla::linesChanged, this, [this] { UpdateNumberBand(); });
  ApplyFormats();
}

TSQLUniMemo::~TSQLUniMemo() {
  // The list is not deleted here. It loses its pointer to this editor, so that neither its later
  // updates nor its destructor reach into an object that is gone.
  if (FBreakpoints && FBreakpoints->FOwner == this)
    FBreakpoints->FOwner = nullptr;
  FClient.reset(); // stops the analysis thread before the text goes
}

// SendScintilla is not const. The cast lets const methods such as PosToByte put questions to the
// control; the compiler will not object to a message that changes the text, so const methods must
// keep to queries.
long TSQLUniMemo::Sci(unsigned int Message, unsigned long W, long L) const {
  return const_cast<TSQLUniMemo *>(this)->SendScintilla(Message, W, L);
}

// The old object's signals are cut and the old client destroyed before the new one is stored. The
// new client gets its thread setting, escape rule and text source before SetText and the first
// request, since both may make use of them. Null detaches the lexer and leaves a plain text
// editor.
void TSQLUniMemo::SetSyntObj(TSQLUniSyn *Value) {
  if (FSyntObj == Value)
    return;
  if (FSyntObj)
    disconnect(FSyntObj, nullptr, this, nullptr);
  FClient.reset();
  FSyntObj = Value;
  if (!Value) {
    setLexer(nullptr);
    ApplyFormats();
    return;
  }
  FClient = Value->AddClient(this);
  FClient->SetThreaded(FThreadedAnalysis);
  FClient->SetNoBackslashEscapes(FNoBackslashEscapes);
  // Start and Length count UTF-16 units; TextRange converts them to the control's bytes.
  FClient->TextSource = [this](int Start, int Length) { return TextRange(Start, Length); };
  // The queued connection runs ApplyAnalysis from the event loop of the editor's thread, not
  // inside the client's own call, whichever thread emits the signal.
  connect(
      FClient.get(), &TSQLClientSyntAnalyzer::Analyzed, this, [this] { ApplyAnalysis(); },
      Qt::QueuedConnection);
  connect(Value, &TSyntAnalyzer::DefinitionChanged, this, [this] {
    ApplyFormats();
    RequestAnalysis();
  });
  connect(Value, &TSyntAnalyzer::FormatsUpdated, this, [this] {
    ApplyFormats();
    RequestAnalysis();
  });
  setLexer(FLexer);
  ApplyFormats();
  FClient->SetText(text());
  RequestAnalysis();
}

// The value is kept without a client too: SetSyntObj passes it to the next one, and TrimEditedLine
// reads it to tell quoted text. The rule decides where strings end, so a change asks for a new
// analysis.
void TSQLUniMemo::SetNoBackslashEscapes(bool Value) {
  if (Value == FNoBackslashEscapes)
    return;
  FNoBackslashEscapes = Value;
  if (!FClient)
    return;
  FClient->SetNoBackslashEscapes(Value);
  RequestAnalysis();
}

void TSQLUniMemo::SetThreadedAnalysis(bool Value) {
  FThreadedAnalysis = Value;
  if (FClient)
    FClient->SetThreaded(Value);
}

void TSQLUniMemo::SetLineNumberFont(const QFont &Font) {
  FLineNumberFont = Font;
  setMarginsFont(Font);
  UpdateNumberBand();
}

// An invalid colour means that none has been set. The palette is then asked at each call, so the
// text follows a change of theme; PaperColor works the same way.
QColor TSQLUniMemo::TextColor() const {
  return FTextColor.isValid() ? FTextColor : palette().color(QPalette::Text);
}

QColor TSQLUniMemo::PaperColor() const {
  return FPaperColor.isValid() ? FPaperColor : palette().color(QPalette::Base);
}

// The colour is stored and not handed straight to the base control: ApplyColors spreads it over
// the lexer's styles and, without a syntax object, passes it to QsciScintilla.
void TSQLUniMemo::setColor(const QColor &Color) {
  FTextColor = Color;
  if (FLexer)
    ApplyColors();
}

void TSQLUniMemo::setPaper(const QColor &Color) {
  FPaperColor = Color;
  if (FLexer)
    ApplyColors();
}

void TSQLUniMemo::setMarginsBackgroundColor(const QColor &Color) {
  FGutterColor = Color;
  QsciScintilla::setMarginsBackgroundColor(Color);
}

void TSQLUniMemo::setMarginsForegroundColor(const QColor &Color) {
  FLineNumberColor = Color;
  QsciScintilla::setMarginsForegroundColor(Color);
  ColourFoldMarks();
}

void TSQLUniMemo::SetStyleColors() {
  FLexer->SetPageColors(TextColor(), PaperColor());
  if (!FSyntObj)
    return;
  // Styles from 32 on are left out here and in ApplyFormats and ApplyAnalysis. Scintilla reserves
  // 32 to 39 for predefined styles, STYLE_DEFAULT and STYLE_LINENUMBER among them, so a
  // highlighter's style there would repaint the page or the line numbers.
  for (int s = 0; s < FLexer->FormatCount() && s < 32; ++s) {
    FLexer->setColor(FLexer->defaultColor(s), s);
    FLexer->setPaper(FLexer->defaultPaper(s), s);
  }
  FLexer->setDefaultColor(FLexer->defaultColor(FLexer->DefaultStyle()));
  FLexer->setDefaultPaper(FLexer->defaultPaper(FLexer->DefaultStyle()));
}

// Rebuilds what depends on formats, palette and font, in this order: the lexer's styles, the
// lexer's attachment, the gutter's font and width, the colours, the marks. The colours come after
// setLexer because attaching a lexer resets part of them.
void TSQLUniMemo::ApplyFormats() {
  FLexer->SetFormats(FSyntObj ? FSyntObj->Formats() : nullptr, palette());
  SetStyleColors();
  if (FSyntObj) {
    // The lexer's styles, then the program's own uses of the formats.
    for (int s = 0; s < FLexer->FormatCount() && s < 32; ++s)
      FLexer->setFont(FLexer->defaultFont(s), s);
    FLexer->setDefaultFont(FLexer->defaultFont(FLexer->DefaultStyle()));
    // Attaching the lexer clears the fold levels, which the analysis sets
    // only where it changes: the blocks and the collapsed ones are kept.
    const int lines = int(Sci(SB::SCI_GETLINECOUNT));
    std::vector<std::pair<int, bool>> folds(size_t(std::max(lines, 0)));
    for (int l = 0; l < lines; ++l)
      folds[size_t(l)] = {int(Sci(SB::SCI_GETFOLDLEVEL, l)), bool(Sci(SB::SCI_GETFOLDEXPANDED, l))};
    setLexer(FLexer);
    // The levels go back in a loop of their own before any line is folded: SCI_FOLDLINE finds the
    // lines to hide by their levels, and those below a header would not be there yet in a single
    // pass.
    for (int l = 0; l < lines; ++l)
      if (int(Sci(SB::SCI_GETFOLDLEVEL, l)) != folds[size_t(l)].first)
        Sci(SB::SCI_SETFOLDLEVEL, l, folds[size_t(l)].first);
    for (int l = 0; l < lines; ++l)
      if ((folds[size_t(l)].first & SB::SC_FOLDLEVELHEADERFLAG) && !folds[size_t(l)].second)
        Sci(SB::SCI_FOLDLINE, l, SB::SC_FOLDACTION_CONTRACT);
  }
  // Without a font of its own the gutter takes the default style's, not bold and at 0.85 of the
  // size: an editor font of 10 points gives numbers of 8.5.
  QFont numbers = FLexer->defaultFont(FLexer->DefaultStyle());
  numbers.setBold(false);
  numbers.setPointSizeF(numbers.pointSizeF() * 0.85);
  setMarginsFont(FLineNumberFont ? *FLineNumberFont : numbers);
  // Sized to the new font; a gutter switched off stays off.
  UpdateNumberBand();
  ApplyColors();
  UpdateMarkers();
}

void TSQLUniMemo::ApplyColors() {
  SetStyleColors();
  const QColor text = TextColor(), paper = PaperColor();
  // Looks a format up by its name. A missing or disabled one gives the fallback, so a highlighter
  // that does not define a name leaves that colour to the palette.
  auto formatColor = [&](const QString &name, bool background, const QColor &fallback) {
    const TSyntaxFormat *f = FLexer->Format(FLexer->StyleIndex(name));
    if (!f || !f->Enabled())
      return fallback;
    return FLexer->ResolvedColor(background ? f->BgColor() : f->Font()->Color(), fallback,
                                 background);
  };
  const QPalette p = palette();
  setSelectionBackgroundColor(
      formatColor(QStringLiteral("Selected text"), true, p.color(QPalette::Highlight)));
  setSelectionForegroundColor(
      formatColor(QStringLiteral("Selected text"), false, p.color(QPalette::HighlightedText)));
  // Without a current-line colour of its own the band takes the palette's,
  // unless the page is of the other kind (a dark scheme under a light theme):
  // then a tint of the page keeps the text readable on the band.
  QColor band = p.color(QPalette::AlternateBase);
  // Light and dark are split at a lightness of 128. With a page of 30 and a palette band of 245
  // the kinds differ, and the band becomes the page's colour lightened by 130 percent; with both
  // on the same side the palette's band stays.
  if (const bool darkPaper = paper.lightness() < 128; (band.lightness() < 128) != darkPaper)
    band = darkPaper ? paper.lighter(130) : paper.darker(106);
  setCaretLineBackgroundColor(formatColor(QStringLiteral("Current line"), true, band));
  setCaretForegroundColor(text);
  // Attaching the lexer cleared the gutter's style.
  QsciScintilla::setMarginsBackgroundColor(FGutterColor.isValid() ? FGutterColor
                                                                  : p.color(QPalette::Window));
  QsciScintilla::setMarginsForegroundColor(
      FLineNumberColor.isValid() ? FLineNumberColor : p.color(QPalette::PlaceholderText));
  setFoldMarginColors(paper, paper);
  ColourFoldMarks();
  if (!FSyntObj) {
    QsciScintilla::setColor(text);
    QsciScintilla::setPaper(paper);
  }
  const QColor red(Qt::red);
  // Line marks tint the line, so that its text stays readable.
  auto tint = [](QColor c) {
    c.setAlpha(80);
    return c;
  };
  // The scheme's colour first, then the highlighter's style, then our own.
  auto lineColor = [&](const QColor &scheme, const char *style, const QColor &fallback) {
    return tint(scheme.isValid() ? scheme : formatColor(QLatin1String(style), true, fallback));
  };
  FDrawnLineColors[dlmErrorLine] =
      lineColor(FDebugLineColors.ErrorLine, "Exception", QColor(0x80, 0, 0));
  FDrawnLineColors[dlmExecutionPoint] =
      lineColor(FDebugLineColors.ExecutionPoint, "Debug line", p.color(QPalette::Link));
  FDrawnLineColors[dlmBreakpoint] = lineColor(FDebugLineColors.Breakpoint, "Breakpoint", red);
  FDrawnLineColors[dlmDisabledBreakpoint] =
      lineColor(FDebugLineColors.DisabledBreakpoint, "Disabled breakpoint",
                p.color(QPalette::PlaceholderText));
  setMarkerBackgroundColor(FDrawnLineColors[dlmErrorLine], kErrorLineMarker);
  setMarkerBackgroundColor(FDrawnLineColors[dlmExecutionPoint], kDebugLineMarker);
  setMarkerBackgroundColor(FDrawnLineColors[dlmBreakpoint], kBreakpointLineMarker);
  setMarkerBackgroundColor(FDrawnLineColors[dlmDisabledBreakpoint], kDisabledBreakpointLineMarker);
  setMarkerBackgroundColor(red, kBreakpointMarker[bpsEnabled]);
  setMarkerForegroundColor(red.darker(), kBreakpointMarker[bpsEnabled]);
  setMarkerBackgroundColor(p.color(QPalette::Window), kBreakpointMarker[bpsDisabled]);
  setMarkerForegroundColor(p.color(QPalette::PlaceholderText), kBreakpointMarker[bpsDisabled]);
  setMarkerBackgroundColor(p.color(QPalette::PlaceholderText), kBreakpointMarker[bpsAvailable]);
  setMarkerBackgroundColor(p.color(QPalette::Window), kBreakpointMarker[bpsUnknown]);
  setMarkerBackgroundColor(p.color(QPalette::Link), kDebugArrowMarker);
  setMarkerBackgroundColor(QColor(0xE8, 0xB0, 0x30), kLineStateMarker);
  setMarkerForegroundColor(QColor(0xE8, 0xB0, 0x30), kLineStateMarker);
  for (int n = 0; n < 10; ++n) {
    setMarkerForegroundColor(p.color(QPalette::HighlightedText), n);
    setMarkerBackgroundColor(p.color(QPalette::Highlight), n);
  }
  const QColor link = formatColor(QStringLiteral("Identifier link"), false, QColor(0, 0x80, 0x80));
  // Scintilla wants 0x00BBGGRR, with red in the low byte: the fallback colour (0, 0x80, 0x80) is
  // sent as 0x808000.
  Sci(SB::SCI_INDICSETFORE, kLinkColorIndicator,
      long(link.red() | link.green() << 8 | link.blue() << 16));
  Sci(SB::SCI_INDICSETFORE, kLinkLineIndicator,
      long(link.red() | link.green() << 8 | link.blue() << 16));
  const QColor mark =
      formatColor(QStringLiteral("Search mark"), true, p.color(QPalette::Highlight));
  Sci(SB::SCI_INDICSETFORE, kSearchIndicator,
      long(mark.red() | mark.green() << 8 | mark.blue() << 16));
  const TSyntaxFormat *paren =
      FLexer->Format(FLexer->StyleIndex(QStringLiteral("Parenthesis matching")));
  if (paren) {
    setMatchedBraceBackgroundColor(
        FLexer->ResolvedColor(paren->BgColor(), p.color(QPalette::AlternateBase)));
    setMatchedBraceForegroundColor(FLexer->defaultColor(FLexer->DefaultStyle()));
  }
  // Maps a style to its border indicator, -1 for none. The numbers are given out anew in the order
  // of the styles, so they can differ from those before; ApplyAnalysis therefore clears the whole
  // range of border indicators in its window and not just those now in use.
  FBorderIndicators.assign(size_t(FLexer->FormatCount()), -1);
  int indicator = kFirstBorderIndicator;
  for (int style = 0; style < FLexer->FormatCount() && indicator <= kLastBorderIndicator; ++style) {
    const TSyntaxFormat *f = FLexer->Format(style);
    const int kind = f && f->Enabled() ? BorderIndicatorStyle(*f) : -1;
    if (kind < 0)
      continue;
    const QColor c = FLexer->ResolvedColor(f->BorderColorBottom(), FLexer->defaultColor(style));
    Sci(SB::SCI_INDICSETSTYLE, indicator, kind);
    Sci(SB::SCI_INDICSETFORE, indicator, long(c.red() | c.green() << 8 | c.blue() << 16));
    FBorderIndicators[size_t(style)] = indicator++;
  }
  DefineGutterImages();
}

void TSQLUniMemo::changeEvent(QEvent *E) {
  QsciScintilla::changeEvent(E);
  // The setters that ApplyFormats calls can raise palette and font changes on this widget, which
  // arrive here again. The flag keeps them from starting another round.
  if (FApplyingFormats)
    return;
  if (E->type() == QEvent::PaletteChange || (E->type() == QEvent::FontChange && FSyntObj)) {
    FApplyingFormats = true;
    ApplyFormats();
    FApplyingFormats = false;
  }
}

void TSQLUniMemo::setFont(const QFont &Font) {
  // The control's own setter does nothing while a lexer is set; the
  // widget's font is the base of the lexer's styles (see defaultFont).
  QWidget::setFont(Font);
  QsciScintilla::setFont(Font);
}

// ---------------------------------------------------------------------------
// Text and positions

void TSQLUniMemo::SetText(const QString &Value) {
  // While the flag is set, TextModified ignores the notices of the old text going and the new one
  // coming. WholeTextReplaced tells the client and the owner of both as one change.
  FReplacingText = true;
  setText(Value);
  // The new text is shown from its first column, with the caret at its
  // start: a view scrolled sideways along a long line of the old text
  // would show the lines of a new, shorter one as empty.
  Sci(SB::SCI_SETXOFFSET, 0);
  FReplacingText = false;
  WholeTextReplaced(Value);
}

// Opens a load in three steps: this call, then FeedText for each piece, then EndTextFeed.
// Scintilla does not change a read-only document, so that state is saved and lifted for the time
// of the load. With undo collection off the pieces leave no undo steps.
void TSQLUniMemo::BeginTextFeed() {
  FReplacingText = true;
  FFeedReadOnly = isReadOnly();
  Sci(SB::SCI_SETREADONLY, 0);
  Sci(SB::SCI_SETUNDOCOLLECTION, 0);
  Sci(SB::SCI_CLEARALL);
}

// Length counts bytes, and the text needs no terminating zero.
void TSQLUniMemo::FeedText(const char *Utf8, qsizetype Length) {
  SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(Length), Utf8);
}

// Value has to be the same text as the pieces fed: the client receives it from here and not from
// the control, and positions are exchanged between the two afterwards. Emptying the undo buffer
// drops the steps of the text before, which no longer fit the content.
void TSQLUniMemo::EndTextFeed(const QString &Value) {
  Sci(SB::SCI_SETUNDOCOLLECTION, 1);
  Sci(SB::SCI_EMPTYUNDOBUFFER);
  Sci(SB::SCI_SETREADONLY, FFeedReadOnly);
  FReplacingText = false;
  WholeTextReplaced(Value);
}

// The editor control's loader interface (its ILoader): the document it
// fills can take its text in another thread while no editor shows it.
class ILoader {
public:
  // The object behind this interface is made by Scintilla and called through its virtual table.
  // The order and the signatures of the three methods must therefore stay as they are; another
  // order would call the wrong function.
  virtual int Release() = 0;
  virtual int AddData(const char *Data, std::ptrdiff_t Length) = 0;
  virtual void *ConvertToDocument() = 0;
};

TSQLUniMemo::TDocumentLoader::~TDocumentLoader() {
  if (FLoader)
    FLoader->Release(); // a document never shown goes with it
}

// Answers false without a loader and when Scintilla reports a failure, such as a lack of memory,
// so that the feeding side can stop.
bool TSQLUniMemo::TDocumentLoader::AddData(const char *Utf8, qsizetype Length) {
  return FLoader && FLoader->AddData(Utf8, std::ptrdiff_t(Length)) == SB::SC_STATUS_OK;
}

// Makes an empty document that can be filled away from the editor. A widget serves as helper here,
// so the call belongs in the GUI thread, and only the AddData calls may go on in another one.
// Bytes lets Scintilla reserve room ahead, with a negative count taken as 0. Null comes back when
// no loader could be made.
std::unique_ptr<TSQLUniMemo::TDocumentLoader> TSQLUniMemo::CreateDocumentLoader(qsizetype Bytes) {
  auto *loader = reinterpret_cast<ILoader *>(
      SendScintilla(SB::SCI_CREATELOADER, static_cast<unsigned long>(std::max<qsizetype>(Bytes, 0)),
                    0L));
  if (!loader)
    return nullptr;
  std::unique_ptr<TDocumentLoader> result(new TDocumentLoader);
  result->FLoader = loader;
  result->FDocument = loader->ConvertToDocument(); // the same document, still empty
  // Code page and UTF-16 index belong to the document: set while it is
  // empty, through a view of its own, so that the text arrives indexed.
  static QsciScintillaBase *view = [] {
    auto *v = new QsciScintillaBase;
    v->setAttribute(Qt::WA_DontShowOnScreen);
    return v;
  }();
  // A view holds a reference to the document it shows. Setting the pointer back to null at the end
  // gives that reference up and leaves the loader's own, so the helper view does not keep a
  // dropped document alive.
  view->SendScintilla(SB::SCI_SETDOCPOINTER, 0UL, result->FDocument);
  view->SendScintilla(SB::SCI_SETCODEPAGE, static_cast<unsigned long>(SB::SC_CP_UTF8));
  view->SendScintilla(SB::SCI_ALLOCATELINECHARACTERINDEX,
                      static_cast<unsigned long>(SB::SC_LINECHARACTERINDEX_UTF16));
  view->SendScintilla(SB::SCI_SETDOCPOINTER, 0UL, static_cast<void *>(nullptr));
  return result;
}

// Tab width and indentation belong to a Scintilla document, not to its
// view: a document the editor takes in (a query's, a loaded file's) gets the
// editor's settings.
TSQLUniMemo::TIndentation TSQLUniMemo::Indentation() const {
  return {Sci(SB::SCI_GETTABWIDTH), Sci(SB::SCI_GETINDENT), Sci(SB::SCI_GETUSETABS),
          Sci(SB::SCI_GETTABINDENTS), Sci(SB::SCI_GETBACKSPACEUNINDENTS)};
}

void TSQLUniMemo::SetIndentation(const TIndentation &Value) {
  Sci(SB::SCI_SETTABWIDTH, static_cast<unsigned long>(Value.TabWidth));
  Sci(SB::SCI_SETINDENT, static_cast<unsigned long>(Value.Indent));
  Sci(SB::SCI_SETUSETABS, static_cast<unsigned long>(Value.UseTabs));
  Sci(SB::SCI_SETTABINDENTS, static_cast<unsigned long>(Value.TabIndents));
  Sci(SB::SCI_SETBACKSPACEUNINDENTS, static_cast<unsigned long>(Value.BackspaceUnindents));
}

// Puts a document filled through a loader into the view. Line-end mode, indentation and read-only
// state are read from the old document first and written into the new one, because they go with
// the document and not with the view. Value must be the loaded text, as the client is told of it
// from here.
void TSQLUniMemo::ShowLoadedDocument(std::unique_ptr<TDocumentLoader> Loader,
                                     const QString &Value) {
  if (!Loader)
    return;
  const long eol = Sci(SB::SCI_GETEOLMODE);
  const TIndentation indentation = Indentation();
  const bool readOnly = isReadOnly();
  FReplacingText = true;
  // The remembered place belongs to the old document. Its pointer is compared later on, but a new
  // document may come to lie at the same address, so the place is dropped outright.
  FPosByte = TPosByte();
  SendScintilla(SB::SCI_SETDOCPOINTER, 0UL, Loader->FDocument);
  SetIndentation(indentation);
  Loader->FLoader->Release(); // the editor holds the document now
  // Cleared so that the destructor of TDocumentLoader does not release the same reference a second
  // time.
  Loader->FLoader = nullptr;
  Sci(SB::SCI_SETEOLMODE, static_cast<unsigned long>(eol));
  Sci(SB::SCI_SETUNDOCOLLECTION, 1);
  Sci(SB::SCI_EMPTYUNDOBUFFER);
  Sci(SB::SCI_SETSAVEPOINT);
  Sci(SB::SCI_SETREADONLY, readOnly);
  // The view keeps its scroll position over a change of document: the new
  // text is shown from its start, as SetText shows it, not scrolled down or
  // sideways to where the old one was read.
  Sci(SB::SCI_SETFIRSTVISIBLELINE, 0);
  Sci(SB::SCI_SETXOFFSET, 0);
  FReplacingText = false;
  // The handles name markers of the old document and mean nothing in the new one.
  for (int n = 0; n < 10; ++n)
    FBookmarks[size_t(n)].Handle = -1;
  FMarkerStack.clear();
  WholeTextReplaced(Value);
}

void TSQLUniMemo::FollowLineBreaksOf(const QString &Text) {
  qsizetype crlf = 0, lf = 0, cr = 0;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Text[i];
    if (c == u'\n') {
      ++lf;
    } else if (c == u'\r') {
      if (i + 1 < n && Text[i + 1] == u'\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    }
  }
  // The commonest kind wins, with a pair counted once as CRLF and not as its two halves. Three
  // CRLF and one LF give CRLF; two of each give LF, and so does a text without line breaks.
  const int mode = crlf > lf && crlf >= cr ? SB::SC_EOL_CRLF
                   : cr > lf               ? SB::SC_EOL_CR
                                           : SB::SC_EOL_LF;
  Sci(SB::SCI_SETEOLMODE, static_cast<unsigned long>(mode));
}

void TSQLUniMemo::WholeTextReplaced(const QString &Value) {
  // The client gets the new text first, since redoing the marks already works with it. The
  // analysis is requested last, after OnChange, so that it also covers what the owner changes in
  // its handler.
  if (FClient)
    FClient->SetText(Value);
  AdjustMarks(-1, 0);
  SetHighlightedToken(-1);
  ClearErrors();
  if (OnChange)
    OnChange(this);
  RequestAnalysis();
}

void TSQLUniMemo::SetTextWithPosKeep(const QString &AText) {
  const int top = FirstVisibleLine();
  const int start = SelStart(), end = SelEnd();
  // Replacing the text puts the caret and the view at the start, so both are set again afterwards.
  // The old places are cut to the new length: a selection from 90 to 95 becomes 90 to 92 in a text
  // of 92. The top line comes last because setting the selection may scroll.
  SetText(AText);
  SetSel(std::min(start, TextLength()), std::min(end, TextLength()));
  SetFirstVisibleLine(top);
}

int TSQLUniMemo::TextLength() const {
  // The character index holds the position after the last line too.
  return int(Sci(SB::SCI_INDEXPOSITIONFROMLINE, Sci(SB::SCI_GETLINECOUNT),
                 SB::SC_LINECHARACTERINDEX_UTF16));
}

QString TSQLUniMemo::LineText(int Line) const {
  QString s = text(Line);
  while (s.endsWith(u'\n') || s.endsWith(u'\r'))
    s.chop(1);
  return s;
}

void TSQLUniMemo::KeepPosByte(int Line, int Pos, int Byte) const {
  // Keeps the last pair of position and byte, with its line and document. Calls for neighbouring
  // places in a long line can then count from there and not from the line's start. The handler of
  // SCN_MODIFIED drops the pair at each insertion or deletion, as it would no longer match.
  FPosByte = {reinterpret_cast<const void *>(Sci(SB::SCI_GETDOCPOINTER)), Line, Pos, Byte};
}

const TSQLUniMemo::TPosByte *TSQLUniMemo::PosByteOnLine(int Line) const {
  if (FPosByte.Line != Line ||
      FPosByte.Document != reinterpret_cast<const void *>(Sci(SB::SCI_GETDOCPOINTER)))
    return nullptr;
  return &FPosByte;
}

// A position between the two halves of a character beyond the basic plane
// has no byte of its own: it stands for the character's first byte. One at
// or past the end stands for the end.
int TSQLUniMemo::PosToByte(int Pos) const {
  if (Pos <= 0)
    return 0;
  const int line = int(Sci(SB::SCI_LINEFROMINDEXPOSITION, Pos, SB::SC_LINECHARACTERINDEX_UTF16));
  const int lineStart =
      int(Sci(SB::SCI_INDEXPOSITIONFROMLINE, line, SB::SC_LINECHARACTERINDEX_UTF16));
  const int lineByte = int(Sci(SB::SCI_POSITIONFROMLINE, line));
  int fromPos = lineStart, fromByte = lineByte;
  // The remembered place serves as starting point when it lies nearer than the line's start, on
  // either side. In a line that starts at 0, position 5010 with a pair kept at 5000 is found by
  // counting 10 units, not 5010.
  if (const TPosByte *kept = PosByteOnLine(line);
      kept && std::abs(Pos - kept->Pos) < Pos - lineStart) {
    fromPos = kept->Pos;
    fromByte = kept->Byte;
  }
  const int units = Pos - fromPos;
  const int byte =
      units == 0 ? fromByte : int(Sci(SB::SCI_POSITIONRELATIVECODEUNITS, fromByte, units));
  // A result of 0 is real only if the counting began at byte 0 and had no units to go. In the
  // other cases it means that Scintilla could not reach the place, and it must not be remembered.
  if (byte > 0 || (fromByte == 0 && units == 0)) {
    KeepPosByte(line, Pos, byte);
    return byte;
  }
  // Scintilla answers 0 for a place it cannot reach.
  const int length = int(Sci(SB::SCI_GETLENGTH));
  if (Pos >= TextLength())
    return length;
  // Short of the end, an unreachable place lies between the two halves of a surrogate pair, so one
  // unit less is the start of that character. With one plain letter and then such a character,
  // position 2 goes back to position 1 and gives byte 1.
  return int(Sci(SB::SCI_POSITIONRELATIVECODEUNITS, lineByte, Pos - lineStart - 1));
}

int TSQLUniMemo::ByteToPos(int Byte) const {
  if (Byte <= 0)
    return 0;
  const int line = int(Sci(SB::SCI_LINEFROMPOSITION, Byte));
  const int lineStart =
      int(Sci(SB::SCI_INDEXPOSITIONFROMLINE, line, SB::SC_LINECHARACTERINDEX_UTF16));
  const int lineByte = int(Sci(SB::SCI_POSITIONFROMLINE, line));
  int pos;
  const TPosByte *kept = PosByteOnLine(line);
  // SCI_COUNTCODEUNITS is asked from the lower to the higher byte. For a place before the
  // remembered one the count is therefore taken the other way round and subtracted.
  if (kept && std::abs(Byte - kept->Byte) < Byte - lineByte)
    pos = Byte >= kept->Byte ? kept->Pos + int(Sci(SB::SCI_COUNTCODEUNITS, kept->Byte, Byte))
                             : kept->Pos - int(Sci(SB::SCI_COUNTCODEUNITS, Byte, kept->Byte));
  else
    pos = lineStart + int(Sci(SB::SCI_COUNTCODEUNITS, lineByte, Byte));
  KeepPosByte(line, pos, Byte);
  return pos;
}

int TSQLUniMemo::LineOfPos(int Pos) const {
  return int(Sci(SB::SCI_LINEFROMINDEXPOSITION, std::max(Pos, 0), SB::SC_LINECHARACTERINDEX_UTF16));
}

int TSQLUniMemo::PosOfLine(int Line) const {
  // A line past the last one answers with the text's length, so the start of the following line
  // can serve as an end even on the last line.
  if (Line >= lines())
    return TextLength();
  return int(
      Sci(SB::SCI_INDEXPOSITIONFROMLINE, std::max(Line, 0), SB::SC_LINECHARACTERINDEX_UTF16));
}

int TSQLUniMemo::CaretPos() const {
  return ByteToPos(int(Sci(SB::SCI_GETCURRENTPOS)));
}

// A caret put somewhere (a line gone to, a match found, a bookmark) is
// where Up and Down go on from: Scintilla keeps the column of the last
// move the user made sideways unless told.
void TSQLUniMemo::SetCaretPos(int Pos) {
  Sci(SB::SCI_GOTOPOS, PosToByte(std::clamp(Pos, 0, TextLength())));
  Sci(SB::SCI_CHOOSECARETX);
}

int TSQLUniMemo::SelStart() const {
  return ByteToPos(int(Sci(SB::SCI_GETSELECTIONSTART)));
}

int TSQLUniMemo::SelLength() const {
  return ByteToPos(int(Sci(SB::SCI_GETSELECTIONEND))) - SelStart();
}

void TSQLUniMemo::SetSelStart(int Value) {
  const int byte = PosToByte(std::clamp(Value, 0, TextLength()));
  Sci(SB::SCI_SETSEL, byte, byte);
  Sci(SB::SCI_CHOOSECARETX);
}

void TSQLUniMemo::SetSelLength(int Value) {
  SetSel(SelStart(), SelStart() + std::max(Value, 0));
}

void TSQLUniMemo::SetSel(int Start, int End) {
  // Start becomes the anchor and End the caret, so an End before Start leaves the caret at the
  // front of the selection. Places outside the text are moved to its nearest end.
  const int length = TextLength();
  Sci(SB::SCI_SETSEL, PosToByte(std::clamp(Start, 0, length)),
      PosToByte(std::clamp(End, 0, length)));
  Sci(SB::SCI_CHOOSECARETX);
}

int TSQLUniMemo::SelLine() const {
  return LineOfPos(CaretPos());
}

int TSQLUniMemo::SelCol() const {
  const int caret = CaretPos();
  return caret - PosOfLine(LineOfPos(caret));
}

void TSQLUniMemo::SetCaretXY(int X, int Y) {
  // Line and column are both brought into range. The column is limited by the text without its
  // line break, so 50 on a line of 12 characters gives 12 and does not run on into the next line.
  const int line = std::clamp(Y, 0, std::max(lines() - 1, 0));
  const int start = PosOfLine(line);
  SetCaretPos(start + std::clamp(X, 0, int(LineText(line).size())));
}

void TSQLUniMemo::SetSelLine(int Value) {
  SetCaretXY(SelCol(), Value);
}

void TSQLUniMemo::SetSelCol(int Value) {
  SetCaretXY(Value, SelLine());
}

int TSQLUniMemo::VisibleLineCount() const {
  return int(Sci(SB::SCI_LINESONSCREEN));
}

void TSQLUniMemo::InsertText(const QString &Text) {
  replaceSelectedText(Text);
}

void TSQLUniMemo::SetSearchMark(int Pos, int Length) {
  // The marks set before are cleared over the whole text, so this leaves one mark; AddSearchMark
  // puts further ones beside it. A negative position or an empty length just clears.
  Sci(SB::SCI_SETINDICATORCURRENT, kSearchIndicator);
  Sci(SB::SCI_INDICATORCLEARRANGE, 0, Sci(SB::SCI_GETLENGTH));
  AddSearchMark(Pos, Length);
}

void TSQLUniMemo::AddSearchMark(int Pos, int Length) {
  if (Pos < 0 || Length <= 0)
    return;
  Sci(SB::SCI_SETINDICATORCURRENT, kSearchIndicator);
  const int from = PosToByte(Pos);
  Sci(SB::SCI_INDICATORFILLRANGE, from, PosToByte(Pos + Length) - from);
}

QList<QPair<int, int>> TSQLUniMemo::SearchMarks() const {
  QList<QPair<int, int>> marks;
  const int length = int(Sci(SB::SCI_GETLENGTH));
  for (int at = 0; at < length;) {
    // SCI_INDICATOREND gives the end of the stretch around the place, marked or not, so the loop
    // hops from edge to edge. Two marks that touch come back as one. The test for an end that does
    // not advance stops the loop where no further edge follows.
    const int end = int(Sci(SB::SCI_INDICATOREND, kSearchIndicator, at));
    if (Sci(SB::SCI_INDICATORVALUEAT, kSearchIndicator, at)) {
      const int pos = ByteToPos(at);
      marks.append({pos, ByteToPos(end) - pos});
    }
    if (end <= at)
      break;
    at = end;
  }
  return marks;
}

// ---------------------------------------------------------------------------
// Properties

void TSQLUniMemo::SetDebugLineColors(const TDebugLineColors &Colors) {
  FDebugLineColors = Colors;
  ApplyFormats();
}

// A line also switches the showing of errors on, and a negative one switches it off. A value given
// to SetShowErrors therefore holds only until the next call of this method.
void TSQLUniMemo::SetErrorLine(int Value) {
  FErrorLine = Value;
  FShowErrors = Value >= 0;
  UpdateMarkers();
}

// The selection is hidden only while the editor is without the focus; focusInEvent and
// focusOutEvent switch it over later on.
void TSQLUniMemo::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Sci(SB::SCI_HIDESELECTION, (Value && !hasFocus()) ? 1 : 0);
}

void TSQLUniMemo::SetShowCaretReadOnly(bool Value) {
  FShowCaretReadOnly = Value;
  UpdateCaretStyle();
}

void TSQLUniMemo::setReadOnly(bool ReadOnly) {
  QsciScintilla::setReadOnly(ReadOnly);
  UpdateCaretStyle();
}

void TSQLUniMemo::UpdateCaretStyle() {
  // Only the insert caret's shape bits change (Scintilla's CARETSTYLE_INS_MASK):
  // the overwrite caret and the block flag stay as they are.
  constexpr long insertMask = 0xF;
  const long style = long(Sci(SB::SCI_GETCARETSTYLE));
  const bool hidden = isReadOnly() && !FShowCaretReadOnly;
  const long shape = style & ~insertMask;
  if (hidden && (style & insertMask) != SB::CARETSTYLE_INVISIBLE) {
    // The shape is remembered only on the way from shown to hidden. A second call while the caret
    // is hidden would otherwise store the invisible shape, and the caret could not be brought
    // back.
    FShownCaretStyle = style & insertMask;
    Sci(SB::SCI_SETCARETSTYLE, shape | SB::CARETSTYLE_INVISIBLE);
  } else if (!hidden && (style & insertMask) == SB::CARETSTYLE_INVISIBLE) {
    Sci(SB::SCI_SETCARETSTYLE, shape | FShownCaretStyle);
  }
}

void TSQLUniMemo::mouseDoubleClickEvent(QMouseEvent *E) {
  QsciScintilla::mouseDoubleClickEvent(E);
  if (E->button() != Qt::LeftButton)
    return;
  if (!FDoubleClickLine && FMemoOptions.testFlag(SyntaxMemoTypes::soGreedySelect) &&
      HasSelection()) {
    // A greedy word selection takes the blanks after the word too.
    const long anchor = long(Sci(SB::SCI_GETSELECTIONSTART));
    long end = long(Sci(SB::SCI_GETSELECTIONEND));
    const long lineEnd = long(Sci(SB::SCI_GETLINEENDPOSITION, Sci(SB::SCI_LINEFROMPOSITION, end)));
    // Takes in blanks and tabs up to the next word but not past the line: with a word at 0 to 4
    // and three blanks after it, the selection grows to 7.
    while (end < lineEnd &&
           (Sci(SB::SCI_GETCHARAT, end) == ' ' || Sci(SB::SCI_GETCHARAT, end) == '\t'))
      ++end;
    Sci(SB::SCI_SETSEL, anchor, end);
  }
  if (!FDoubleClickLine)
    return;
  // The base class has handled the click by now, so the caret's line is the one clicked. The
  // selection runs to the end of its text and leaves the line break out.
  const int line = int(Sci(SB::SCI_LINEFROMPOSITION, Sci(SB::SCI_GETCURRENTPOS)));
  const long start = long(Sci(SB::SCI_POSITIONFROMLINE, line));
  const long end = long(Sci(SB::SCI_GETLINEENDPOSITION, line));
  Sci(SB::SCI_SETSEL, start, end);
}

void TSQLUniMemo::SetMaxUndo(int Value) {
  // QScintilla keeps every step; the limit is kept for the settings.
  FMaxUndo = Value;
}

// A column of 0 or less switches the edge off. The wrap margin is measured from this column, so it
// is worked out again.
void TSQLUniMemo::SetRightEdge(int Value) {
  setEdgeColumn(Value);
  setEdgeMode(Value > 0 ? EdgeLine : EdgeNone);
  UpdateWrapMargin();
}

void TSQLUniMemo::SetDebugMode(bool Value) {
  FDebugMode = Value;
  UpdateMarkers();
}

TServerType TSQLUniMemo::ServerType() const {
  return FSyntObj ? FSyntObj->ServerType() : sqlUnknown;
}

void TSQLUniMemo::SetServerType(TServerType Value) {
  // The formatter is replaced even while no syntax object is set, and the owner is asked for its
  // parameters again because the new object has not got them yet. It may be null, in which case
  // IsCommandEnabled and RunCommand turn command 1008 down.
  FFormatter.reset(TSQLFormat::CreateFormatter(Value, nullptr));
  if (FFormatter && OnReadFormatterParams)
    OnReadFormatterParams(FFormatter.get());
  if (FSyntObj)
    FSyntObj->PostServerType(Value);
}

int TSQLUniMemo::SQLDialect() const {
  return FSyntObj ? FSyntObj->SQLDialect() : 0;
}

void TSQLUniMemo::SetSQLDialect(int Value) {
  if (FSyntObj)
    FSyntObj->SetSQLDialect(Value);
}

void TSQLUniMemo::SetCurrentDebugLine(int Value) {
  FCurrentDebugLine = Value;
  UpdateMarkers();
}

void TSQLUniMemo::SetShowErrors(bool Value) {
  FShowErrors = Value;
  UpdateMarkers();
}

// ---------------------------------------------------------------------------
// Marks

void TSQLUniMemo::UpdateMarkers() {
  // Rebuilds the program's marks from the state: these are deleted throughout the text and set
  // again from the error line, the debug line and the breakpoint list. Bookmarks, line-state marks
  // and the gutter bag are kept up elsewhere and not touched. A number outside the text gets no
  // mark but stays stored.
  for (int m : kBreakpointMarker)
    markerDeleteAll(m);
  for (int m : {kErrorLineMarker, kDebugArrowMarker, kDebugLineMarker, kBreakpointLineMarker,
                kDisabledBreakpointLineMarker})
    markerDeleteAll(m);
  const int count = lines();
  if (FShowErrors && FErrorLine >= 0 && FErrorLine < count)
    markerAdd(FErrorLine, kErrorLineMarker);
  if (FCurrentDebugLine >= 0 && FCurrentDebugLine < count) {
    markerAdd(FCurrentDebugLine, kDebugArrowMarker);
    markerAdd(FCurrentDebugLine, kDebugLineMarker);
  }
  if (FDebugMode && FBreakpoints) {
    for (int i = 0; i < FBreakpoints->Count(); ++i) {
      // A breakpoint still in its base constructor (the collection reports
      // it as added from there) is not one yet: its line and style are unset.
      const auto *b = qobject_cast<const TBreakpoint *>(FBreakpoints->Items(i));
      if (!b || b->Line() < 0 || b->Line() >= count)
        continue;
      markerAdd(b->Line(), kBreakpointMarker[b->Style()]);
      // On the line of execution the debug tint stands alone. The breakpoint's symbol has been
      // added already and still shows.
      if (b->Line() == FCurrentDebugLine)
        continue;
      if (b->Style() == bpsEnabled)
        markerAdd(b->Line(), kBreakpointLineMarker);
      else if (b->Style() == bpsDisabled)
        markerAdd(b->Line(), kDisabledBreakpointLineMarker);
    }
  }
  // Breakpoints go into the band their list names.
  const int band = FBreakpoints ? FBreakpoints->Band() : 0;
  // 0xF << 10 is bits 10 to 13, the four breakpoint marks. They are taken out of the bands before
  // the fold band and given to the one the list names, so that a breakpoint is drawn in one band
  // only. A band number outside these leaves the symbols undrawn.
  const int breakpointMask = 0xF << 10;
  for (int m = 0; m <= kFoldMargin; ++m) {
    if (m == kFoldMargin)
      continue;
    int mask = marginMarkerMask(m) & ~breakpointMask;
    if (m == band)
      mask |= breakpointMask;
    setMarginMarkerMask(m, mask);
  }
}

// A Pos of 0 or more tells of an edit there that added or removed LineChange lines; a negative one
// says that the whole text was replaced. An edit within one line moves no mark, which is why the
// markers are rebuilt only in the other cases.
void TSQLUniMemo::AdjustMarks(int Pos, int LineChange) {
  if (Pos >= 0) {
    if (LineChange != 0) {
      const int c = LineOfPos(Pos);
      auto map = [&](int l) { return l < c ? l : (c + LineChange < 0 ? -1 : l + LineChange); };
      if (FErrorLine >= 0)
        FErrorLine = map(FErrorLine);
      if (FCurrentDebugLine >= 0)
        FCurrentDebugLine = map(FCurrentDebugLine);
      if (FDebugMode && FBreakpoints)
        for (int i = 0; i < FBreakpoints->Count(); ++i)
          FBreakpoints->GetItem(i)->SetLine(map(FBreakpoints->GetItem(i)->Line()));
    }
  } else if (FDebugMode && FBreakpoints) {
    // The whole text was replaced: statement marks follow their statement;
    // the others keep their line while it exists.
    const int count = lines();
    // Goes backwards because Delete moves the later items down, and a forward loop would pass over
    // the one after each deleted item.
    for (int i = FBreakpoints->Count() - 1; i >= 0; --i) {
      TBreakpoint *b = FBreakpoints->GetItem(i);
      if (b->Statement)
        b->SetLine(LineOfPos(b->Statement->TextPos()));
      else if (b->Line() >= count)
        FBreakpoints->Delete(i);
    }
  }
  SetHighlightedToken(-1);
  if (Pos < 0 || LineChange != 0)
    UpdateMarkers();
}

// A line holds one breakpoint: an existing one is returned as it is, without taking on the given
// style. Outside debug mode or without a list the answer is null.
TBreakpoint *TSQLUniMemo::AddBreakpoint(int Line, TBreakpointStyle Style) {
  if (!FDebugMode || !FBreakpoints)
    return nullptr;
  if (TBreakpoint *b = FBreakpoints->GetByLine(Line))
    return b;
  TBreakpoint *b = FBreakpoints->Add(Line, Style);
  UpdateMarkers();
  return b;
}

// Shows a list that belongs to someone else; the editor does not delete it. Null takes the
// breakpoints off the gutter.
void TSQLUniMemo::BindBreakpoints(TBreakpoints *List) {
  FBreakpoints = List;
  if (List)
    List->FOwner = this;
  UpdateMarkers();
}

void TSQLUniMemo::ClearBreakpoints() {
  if (!FDebugMode || !FBreakpoints)
    return;
  FBreakpoints->Clear();
  UpdateMarkers();
}

TBreakpoint *TSQLUniMemo::GetBreakpoint(int Line) const {
  if (!FDebugMode || !FBreakpoints)
    return nullptr;
  return FBreakpoints->GetByLine(Line);
}

// Works only on a line that has an entry, which for a line merely open to a breakpoint is one of
// style bpsAvailable. The owner can refuse through accept; without a handler it stays true. Going
// back to bpsAvailable also runs TBreakpoint::Reset, so the condition and the pass settings are
// lost.
void TSQLUniMemo::ToggleBreakpoint(int Line) {
  TBreakpoint *b = GetBreakpoint(Line);
  if (!b)
    return;
  bool accept = true;
  if (b->Style() == bpsAvailable) {
    if (OnSetBreakpoint)
      OnSetBreakpoint(this, b, accept);
  } else if (OnDeleteBreakpoint) {
    OnDeleteBreakpoint(this, b, accept);
  }
  if (!accept)
    return;
  b->SetStyle(b->Style() == bpsAvailable ? bpsEnabled : bpsAvailable);
  UpdateMarkers();
  if (OnSetBreakpointStyle)
    OnSetBreakpointStyle(this, b);
}

// Switches between enabled and disabled and passes over the other two styles. The condition
// survives, because SetStyle resets nothing for these two.
void TSQLUniMemo::ToggleBreakpointStyle(int Line) {
  TBreakpoint *b = GetBreakpoint(Line);
  if (!b || (b->Style() != bpsEnabled && b->Style() != bpsDisabled))
    return;
  b->SetStyle(b->Style() == bpsEnabled ? bpsDisabled : bpsEnabled);
  UpdateMarkers();
  if (OnSetBreakpointStyle)
    OnSetBreakpointStyle(this, b);
}

void TSQLUniMemo::ClearErrors() {
  if (FErrorLine < 0)
    return;
  SetErrorLine(-1);
}

void TSQLUniMemo::SetErrorPos(int LineIndex, int ErrorCol) {
  if (LineIndex >= 0) {
    SetCaretXY(ErrorCol, LineIndex);
    // The move is told at once rather than when the control next updates,
    // which took the mark set below away again: the mark lives until the
    // caret moves on.
    CaretMoved();
  }
  SetErrorLine(LineIndex);
  if (LineIndex >= 0)
    EnsureCursorPosVisible();
}

void TSQLUniMemo::SetDebugPos(int Line, int Col) {
  // A negative line or column leaves the caret where it is; a negative line also takes the debug
  // marks away.
  if (Line >= 0 && Col >= 0)
    SetCaretXY(Col, Line);
  SetCurrentDebugLine(Line);
  ShowDebugPos();
}

void TSQLUniMemo::SetDebugPos(int APos) {
  SetCaretPos(APos);
  SetCurrentDebugLine(SelLine());
  ShowDebugPos();
}

// The position comes into view from the first column on where it fits. An
// editor not shown yet has no width to measure with (the view would scroll
// sideways to a caret beyond it and stay so): it shows the position once
// it is on screen.
void TSQLUniMemo::ShowDebugPos() {
  // While the flag is set, showEvent and resizeEvent call this method again, so the position is
  // brought into view as soon as the editor is visible.
  FDebugPosPending = !isVisible();
  if (FDebugPosPending)
    return;
  Sci(SB::SCI_SETXOFFSET, 0);
  EnsureCursorPosVisible();
}

void TSQLUniMemo::ShowCaretAt(int Line, int Index) {
  setCursorPosition(Line, Index);
  ShowDebugPos();
}

// A place found or gone to inside a collapsed statement opens it: it is
// shown, and what is typed there is seen.
void TSQLUniMemo::EnsureCursorPosVisible() {
  // Both ends of the selection are opened, as anchor and caret may lie in different collapsed
  // blocks.
  Sci(SB::SCI_ENSUREVISIBLE, Sci(SB::SCI_LINEFROMPOSITION, Sci(SB::SCI_GETANCHOR)));
  Sci(SB::SCI_ENSUREVISIBLE, Sci(SB::SCI_LINEFROMPOSITION, Sci(SB::SCI_GETCURRENTPOS)));
  ensureCursorVisible();
}

// ---------------------------------------------------------------------------
// Bookmarks

bool TSQLUniMemo::IsBookmark(int Index) const {
  return BookmarkPos(Index) >= 0;
}

int TSQLUniMemo::BookmarkPos(int Index) const {
  // The line comes from the marker's handle, because Scintilla moves markers along with their
  // lines; only the column is stored. It is cut to the present line, so a bookmark at column 20 of
  // a line shortened to 8 answers column 8. The answer is -1 for a number outside 0 to 9, an unset
  // bookmark and a handle the document does not know.
  if (Index < 0 || Index > 9 || FBookmarks[size_t(Index)].Handle < 0)
    return -1;
  const int line = int(Sci(SB::SCI_MARKERLINEFROMHANDLE, FBookmarks[size_t(Index)].Handle));
  if (line < 0)
    return -1;
  return PosOfLine(line) + std::min(FBookmarks[size_t(Index)].Column, int(LineText(line).size()));
}

void TSQLUniMemo::SetBookmark(int Index, int Pos) {
  if (Index < 0 || Index > 9)
    return;
  // The old mark goes first, so a number stands on one line at a time and setting it again moves
  // it.
  RemoveBookmark(Index);
  const int line = LineOfPos(Pos);
  FBookmarks[size_t(Index)].Handle = markerAdd(line, Index);
  FBookmarks[size_t(Index)].Column = Pos - PosOfLine(line);
  UpdateGutterBag();
}

void TSQLUniMemo::RemoveBookmark(int Index) {
  if (Index < 0 || Index > 9 || FBookmarks[size_t(Index)].Handle < 0)
    return;
  markerDeleteHandle(FBookmarks[size_t(Index)].Handle);
  FBookmarks[size_t(Index)].Handle = -1;
  UpdateGutterBag();
}

QList<int> TSQLUniMemo::BookmarkPositions() const {
  QList<int> positions;
  for (int n = 0; n < 10; ++n)
    positions << BookmarkPos(n);
  return positions;
}

void TSQLUniMemo::SetBookmarkPositions(const QList<int> &Positions) {
  for (int n = 0; n < 10; ++n) {
    // The index in the list is the bookmark's number. A list that is too short yields -1 for the
    // rest, so those bookmarks are removed and not left over from before.
    const int pos = Positions.value(n, -1);
    if (pos >= 0 && pos <= TextLength())
      SetBookmark(n, pos);
    else
      RemoveBookmark(n);
  }
}

QList<int> TSQLUniMemo::MarkerPositions() const {
  return QList<int>(FMarkerStack.begin(), FMarkerStack.end());
}

void TSQLUniMemo::SetMarkerPositions(const QList<int> &Positions) {
  FMarkerStack.clear();
  for (int pos : Positions)
    if (pos >= 0 && pos <= TextLength())
      FMarkerStack.push_back(pos);
}

// Shows another document, or a new empty one for null, and returns the one shown until now, so
// that the caller can swap it back. Bookmarks and the marker stack are emptied here: a caller who
// wants them again has to read BookmarkPositions and MarkerPositions before the call.
QsciDocument TSQLUniMemo::SwapDocument(const QsciDocument *Next) {
  FPosByte = TPosByte();
  const QsciDocument previous = document();
  const TIndentation indentation = Indentation();
  FReplacingText = true;
  setDocument(Next ? *Next : QsciDocument());
  FReplacingText = false;
  SetIndentation(indentation);
  if (!Next) {
    // Code page and character index belong to the document.
    setUtf8(true);
    Sci(SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF16);
  }
  // The marks of the other document stay with it, unseen.
  for (int n = 0; n < 10; ++n) {
    markerDeleteAll(n);
    FBookmarks[size_t(n)].Handle = -1;
  }
  FMarkerStack.clear();
  WholeTextReplaced(text());
  return previous;
}

void TSQLUniMemo::GotoBookmark(int Index) {
  const int pos = BookmarkPos(Index);
  if (pos < 0)
    return;
  SetCaretPos(pos);
  EnsureCursorPosVisible();
}

void TSQLUniMemo::NextBookmark(bool Forward) {
  // The choice goes by number and not by distance. With bookmark 2 at 500, bookmark 5 at 100 and
  // the caret at 50, forward goes to 2 although 5 is nearer. With none on the wanted side it falls
  // back to number 0 or 9.
  const int caret = CaretPos();
  int chosen = -1;
  bool any = false;
  for (int n = 0; n < 10; ++n) {
    const int pos = BookmarkPos(n);
    if (pos < 0)
      continue;
    any = true;
    if (Forward && pos > caret && chosen < 0)
      chosen = n; // the lowest number after the caret
    if (!Forward && pos < caret)
      chosen = n; // the highest number before it
  }
  if (!any)
    return;
  GotoBookmark(chosen >= 0 ? chosen : (Forward ? 0 : 9));
}

// ---------------------------------------------------------------------------
// Analysis results

void TSQLUniMemo::SetColourInFull(bool Value) {
  // Full colouring runs within the call that asks for it, so the thread is switched off. Setting
  // the value back to false does not switch it on again.
  FColourInFull = Value;
  if (Value)
    SetThreadedAnalysis(false);
}

void TSQLUniMemo::RequestAnalysis() {
  if (!FClient)
    return;
  if (FColourInFull) {
    // ApplyAnalysis calls RequestAnalysis when the result's version is not the text's. The flag
    // stops that from starting a second analysis inside the first, and the guard clears it on
    // leaving.
    if (FInFullAnalysis)
      return;
    FInFullAnalysis = true;
    const auto done = qScopeGuard([this] { FInFullAnalysis = false; });
    UpdateTextWindow();
    FClient->RequestAnalysis();
    FClient->Analyze();
    ApplyAnalysis();
    return;
  }
  if (FAnalysisPending)
    return;
  // Typing, scrolling and resizing can ask several times in one turn of the event loop; the flag
  // joins these into one request. The timer fires after the pending calls have returned, by which
  // time the client may have been taken away, hence the second test.
  FAnalysisPending = true;
  QTimer::singleShot(0, this, [this] {
    FAnalysisPending = false;
    if (!FClient)
      return;
    UpdateTextWindow();
    FClient->RequestAnalysis();
  });
}

void TSQLUniMemo::UpdateTextWindow() {
  TTextWindow window;
  if (isVisible() && !FColourInFull) {
    // The first line on screen is a display line. With folded or wrapped text above, its number
    // differs from the document's, in which the window is counted. A hidden editor and full
    // colouring set no window here.
    const int top = int(Sci(SB::SCI_DOCLINEFROMVISIBLE, firstVisibleLine()));
    int from = 0, to = 0;
    TextWindowLines(top, VisibleLineCount(), from, to);
    window.HasWindow = true;
    window.Start = PosOfLine(from);
    window.End = PosOfLine(to);
  }
  FClient->SetTextWindow(window);
}

void TSQLUniMemo::UpdateHighlighting() {
  if (!FClient)
    return;
  // Calls Analyze and applies the result at once, where RequestAnalysis leaves both to the event
  // loop.
  UpdateTextWindow();
  FClient->Analyze();
  ApplyAnalysis();
}

void TSQLUniMemo::ApplyAnalysis() {
  if (!FClient)
    return;
  // Writes the newest result into the control in passes: style bytes, border lines, link marks,
  // fold levels, and at last the highlighted token and the brackets. A result of another version
  // is not applied, since its positions belong to a text that has changed.
  const auto r = FClient->Current();
  if (r->Version != FClient->Version()) {
    RequestAnalysis(); // the text changed meanwhile
    return;
  }
  if (r->WindowFirst < 0 || r->WindowLast < r->WindowFirst || r->Tokens.IsEmpty())
    return;
  const TTokenList &tokens = r->Tokens;
  const int defaultStyle = FLexer->DefaultStyle();
  const int firstPos = tokens.At(r->WindowFirst).StartPos;
  const int lastPos = tokens.At(r->WindowLast).EndPos;
  const int startByte = PosToByte(firstPos);
  QByteArray styles;
  // The window's text comes with the result.
  const QString window = r->TextOf(firstPos, lastPos - firstPos);
  auto piece = [&](int from, int length) {
    return QStringView(window).mid(from - firstPos, length);
  };
  styles.reserve(Utf8Length(piece(firstPos, lastPos - firstPos)));
  // Gaps between tokens are filled with the default style, so that there is one style byte for
  // each text byte. With one-letter tokens at 0 and at 3 the bytes are the first style, two of the
  // default and the second style.
  int at = firstPos;
  tokens.ForEach(r->WindowFirst, r->WindowLast, [&](int, const TSyntToken &t) {
    if (t.StartPos > at)
      styles.append(Utf8Length(piece(at, t.StartPos - at)), char(defaultStyle));
    const int style = t.Style >= 0 && t.Style < 32 ? t.Style : defaultStyle;
    styles.append(Utf8Length(piece(t.StartPos, t.Length())), char(style));
    at = t.EndPos;
  });
  Sci(SB::SCI_STARTSTYLING, startByte, 0);
  SendScintilla(SB::SCI_SETSTYLINGEX, styles.size(), styles.constData());
  const int endByte = startByte + int(styles.size());

  // Lines of styles that the font cannot draw.
  for (int i = kFirstBorderIndicator; i <= kLastBorderIndicator; ++i) {
    Sci(SB::SCI_SETINDICATORCURRENT, i);
    Sci(SB::SCI_INDICATORCLEARRANGE, startByte, endByte - startByte);
  }
  if (std::any_of(FBorderIndicators.begin(), FBorderIndicators.end(),
                  [](int i) { return i >= 0; })) {
    // A second walk over the tokens adds up byte lengths, which spares a conversion by PosToByte
    // for each token. It has to count the gaps as the first walk did.
    int byte = startByte, pos = firstPos;
    tokens.ForEach(r->WindowFirst, r->WindowLast, [&](int, const TSyntToken &t) {
      byte += Utf8Length(piece(pos, t.StartPos - pos));
      const int length = Utf8Length(piece(t.StartPos, t.Length()));
      if (t.Style >= 0 && t.Style < int(FBorderIndicators.size()) &&
          FBorderIndicators[size_t(t.Style)] >= 0) {
        Sci(SB::SCI_SETINDICATORCURRENT, FBorderIndicators[size_t(t.Style)]);
        Sci(SB::SCI_INDICATORFILLRANGE, byte, length);
      }
      byte += length;
      pos = t.EndPos;
    });
  }

  // Links: the window's ranges are marked anew.
  for (int indicator : {kLinkColorIndicator, kLinkLineIndicator}) {
    Sci(SB::SCI_SETINDICATORCURRENT, indicator);
    Sci(SB::SCI_INDICATORCLEARRANGE, startByte, endByte - startByte);
  }
  for (int index : r->Identifiers)
    if (index > 0) // the first token of the text is never one
      IdentifierTokenHook(index);

  // Folding by the collapsible ranges.
  const int firstLine = int(Sci(SB::SCI_LINEFROMPOSITION, startByte));
  const int lastLine = int(Sci(SB::SCI_LINEFROMPOSITION, endByte));
  std::vector<int> depth(size_t(lastLine - firstLine + 2), 0);
  std::vector<bool> header(size_t(lastLine - firstLine + 1), false);
  const auto &rules = r->Definition->BlockRules;
  const bool collapseEmpty = FMemoOptions.testFlag(SyntaxMemoTypes::soCallapseEmptyLines);
  for (const TSyntRange &range : r->Ranges) {
    if (rules[size_t(range.Rule)].NotCollapsed)
      continue;
    const int from =
        int(Sci(SB::SCI_LINEFROMPOSITION, PosToByte(tokens.At(range.StartIdx).StartPos)));
    int to = int(Sci(SB::SCI_LINEFROMPOSITION, PosToByte(tokens.At(range.EndIdx).StartPos)));
    // A block on a single line has nothing to hide. One that begins before the window or ends
    // after it would index outside the two vectors, so it is passed over as well.
    if (to <= from || from < firstLine || to > lastLine)
      continue;
    // The empty lines after a block may go with it when it is collapsed.
    while (collapseEmpty && to < lastLine &&
           Sci(SB::SCI_GETLINEINDENTPOSITION, to + 1) == Sci(SB::SCI_GETLINEENDPOSITION, to + 1))
      ++to;
    header[size_t(from - firstLine)] = true;
    ++depth[size_t(from - firstLine + 1)];
    --depth[size_t(to - firstLine + 1)];
  }
  int level = 0;
  for (int line = firstLine; line <= lastLine; ++line) {
    level += depth[size_t(line - firstLine)];
    int value = SB::SC_FOLDLEVELBASE + std::max(level, 0);
    if (header[size_t(line - firstLine)])
      value |= SB::SC_FOLDLEVELHEADERFLAG;
    if (int(Sci(SB::SCI_GETFOLDLEVEL, line)) != value)
      Sci(SB::SCI_SETFOLDLEVEL, line, value);
  }
  // The styles just written covered the highlighted link too, so its token is given the highlight
  // again.
  if (FHltToken >= 0)
    RestyleToken(FHltToken);
  UpdateBraceMatch();
}

QString TSQLUniMemo::TokenLinkName(int Index) const {
  if (!FClient)
    return QString();
  const auto r = FClient->Current();
  if (Index < 0 || Index >= r->Tokens.Count())
    return QString();
  auto textOf = [&](int i) { return TokenTextOf(*r, i); };
  // Puts one qualifier in front when a dot precedes the token: on the last word of db.tbl the name
  // is db.tbl, with both parts normalised. An index of at least 2 is needed for a dot and a word
  // before it.
  QString name = ExtractQuotes(textOf(Index));
  if (Index > 1 && textOf(Index - 1) == u".")
    name = ExtractQuotes(textOf(Index - 2)) + u'.' + name;
  return name;
}

void TSQLUniMemo::IdentifierTokenHook(int Index) {
  if (!FClient || !FSyntObj)
    return;
  const auto r = FClient->Current();
  if (Index == -2) {
    // A comment at the caret: the link marks inside it go.
    const int token = r->Tokens.IndexAtPos(CaretPos());
    if (token >= 0) {
      const TSyntToken t = r->Tokens.At(token);
      const int from = PosToByte(t.StartPos);
      for (int indicator : {kLinkColorIndicator, kLinkLineIndicator}) {
        Sci(SB::SCI_SETINDICATORCURRENT, indicator);
        Sci(SB::SCI_INDICATORCLEARRANGE, from, PosToByte(t.EndPos) - from);
      }
    }
    return;
  }
  if (Index < 0 || Index >= r->Tokens.Count())
    return;
  // Tokens are in UTF-16 positions while the indicators are set in bytes, so both ends are
  // converted once here. The name is the qualified one, the form in which links are looked up.
  const TSyntToken t = r->Tokens.At(Index);
  const int from = PosToByte(t.StartPos), to = PosToByte(t.EndPos);
  const QString name = TokenLinkName(Index);
  const TServerType type = ServerType();
  const bool caseSensitive = !(IsMySqlServerType(type) || type == sqlMSSQL_CI);
  auto clear = [&](int a, int b) {
    for (int indicator : {kLinkColorIndicator, kLinkLineIndicator}) {
      Sci(SB::SCI_SETINDICATORCURRENT, indicator);
      Sci(SB::SCI_INDICATORCLEARRANGE, a, b - a);
    }
  };
  if (name.isEmpty() || !FSyntObj->IsLink(name, caseSensitive)) {
    const bool startIn = Sci(SB::SCI_INDICATORVALUEAT, kLinkColorIndicator, from) != 0;
    const bool endIn =
        Sci(SB::SCI_INDICATORVALUEAT, kLinkColorIndicator, std::max(to - 1, from)) != 0;
    if (startIn != endIn) {
      const int at = startIn ? from : to - 1;
      clear(int(Sci(SB::SCI_INDICATORSTART, kLinkColorIndicator, at)),
            int(Sci(SB::SCI_INDICATOREND, kLinkColorIndicator, at)));
    }
    return;
  }
  if (OnBeforeLink && !OnBeforeLink(this, Index))
    return;
  // A mark that already covers the token's start may have other bounds, for instance from before
  // an edit. It is removed over its whole length, so that no rest of it stays beside the new one.
  if (Sci(SB::SCI_INDICATORVALUEAT, kLinkColorIndicator, from) != 0)
    clear(int(Sci(SB::SCI_INDICATORSTART, kLinkColorIndicator, from)),
          int(Sci(SB::SCI_INDICATOREND, kLinkColorIndicator, from)));
  for (int indicator : {kLinkColorIndicator, kLinkLineIndicator}) {
    Sci(SB::SCI_SETINDICATORCURRENT, indicator);
    Sci(SB::SCI_INDICATORFILLRANGE, from, to - from);
  }
}

bool TSQLUniMemo::HasLinkAt(int APos) const {
  // Reads the drawn mark and not the list of links, so it answers for text whose analysis has been
  // applied. It works with hidden hyperlinks as well, because SetShowHyperlinks changes the
  // drawing and leaves the marks.
  return Sci(SB::SCI_INDICATORVALUEAT, kLinkColorIndicator, PosToByte(APos)) != 0;
}

void TSQLUniMemo::RestyleToken(int Index) {
  if (!FClient)
    return;
  const auto r = FClient->Current();
  // After an edit the token's positions no longer fit the text, so nothing is styled; the next
  // ApplyAnalysis gives the highlight again.
  if (Index < 0 || Index >= r->Tokens.Count() || r->Version != FClient->Version())
    return;
  const TSyntToken t = r->Tokens.At(Index);
  int style = t.Style >= 0 && t.Style < 32 ? t.Style : FLexer->DefaultStyle();
  if (Index == FHltToken) {
    const int highlighted = FLexer->StyleIndex(QStringLiteral("Highlighted link"));
    if (highlighted >= 0)
      style = highlighted;
  }
  const int from = PosToByte(t.StartPos);
  const int endStyled = int(Sci(SB::SCI_GETENDSTYLED));
  Sci(SB::SCI_STARTSTYLING, from, 0);
  Sci(SB::SCI_SETSTYLING, PosToByte(t.EndPos) - from, style);
  // Styling one token says nothing about the text after it.
  if (endStyled < PosToByte(t.EndPos))
    Sci(SB::SCI_STARTSTYLING, endStyled, 0);
}

void TSQLUniMemo::SetHighlightedToken(int Index) {
  if (!FClient || !FSyntObj) {
    FCurrentLink.clear();
    FHltToken = -1;
    return;
  }
  // A negative index takes the highlight away. An index whose name is no link is turned into -1
  // below, so a filled FCurrentLink means that the highlighted token is a link; the mouse and key
  // handlers rely on this.
  if (Index < 0) {
    FCurrentLink.clear();
  } else {
    FCurrentLink = TokenLinkName(Index);
    const TServerType type = ServerType();
    const bool caseSensitive = !(IsMySqlServerType(type) || type == sqlMSSQL_CI);
    if (FCurrentLink.isEmpty() || !FSyntObj->IsLink(FCurrentLink, caseSensitive)) {
      FCurrentLink.clear();
      Index = -1;
    }
  }
  if (Index == FHltToken)
    return;
  const int previous = FHltToken;
  // The new index is stored before either call, because RestyleToken chooses the style by
  // comparing with it: the previous token then falls back to its own style and the new one gets
  // the highlight. An index of -1 is passed over there.
  FHltToken = Index;
  RestyleToken(previous);
  RestyleToken(Index);
}

// ---------------------------------------------------------------------------
// Tokens

QString TSQLUniMemo::TextRange(int Start, int Length) const {
  return text(PosToByte(Start), PosToByte(Start + Length));
}

QString TSQLUniMemo::TokenTextOf(const TSQLAnalysis &R, int Index) const {
  const TSyntToken t = R.Tokens.At(Index);
  const QString held = R.TextOf(t.StartPos, t.Length());
  // A long text's tokens outside the window: the editor's text, while it is
  // still the analysed one.
  if (held.isNull() && t.Length() > 0 && FClient && R.Version == FClient->Version())
    return TextRange(t.StartPos, t.Length());
  return held;
}

int TSQLUniMemo::WordTokenAt(const TSQLAnalysis &R, int X, int Y) const {
  // X is a column in UTF-16 units and Y a line, both from 0; if either is negative, the caret's
  // place is meant.
  const int pos = X < 0 || Y < 0 ? CaretPos() : PosOfLine(Y) + X;
  const int i = R.Tokens.IndexAtPos(pos);
  // The caret just after a word still names it.
  return i < 0 && pos > 0 ? R.Tokens.IndexAtPos(pos - 1) : i;
}

QString TSQLUniMemo::CurrentWord(int X, int Y) const {
  if (!FClient)
    return QString();
  const auto r = FClient->Current();
  const int i = WordTokenAt(*r, X, Y);
  return i < 0 ? QString() : TokenTextOf(*r, i);
}

QString TSQLUniMemo::CurrentTableWord(int X, int Y) const {
  if (!FClient)
    return QString();
  const auto r = FClient->Current();
  const int i = WordTokenAt(*r, X, Y);
  if (i < 0)
    return QString();
  auto textOf = [&](int k) { return TokenTextOf(*r, k); };
  // Joins the word before the dot as it is typed, quotes and case included. TokenLinkName does the
  // same with normalised parts.
  if (i > 1 && textOf(i - 1) == u".")
    return textOf(i - 2) + u'.' + textOf(i);
  return textOf(i);
}

QString TSQLUniMemo::ExtractQuotes(const QString &Str) const {
  if (!FSyntObj)
    return Str;
  return NormalizeIdentifier(Str, ServerType(), SQLDialect(), FServerPlatform);
}

namespace {
bool TokenTypeAt(const TSQLClientSyntAnalyzer *Client, int Pos, int Type) {
  if (!Client)
    return false;
  // Asks the last finished analysis, which can lag behind the text while a new one is pending. A
  // place outside the tokens matches no type.
  const auto r = Client->Current();
  const int i = r->Tokens.IndexAtPos(Pos);
  return i >= 0 && r->Tokens.At(i).TokenType == Type;
}
} // namespace

bool TSQLUniMemo::IsIdentifier(int APos) const {
  return TokenTypeAt(FClient.get(), APos, 2);
}

bool TSQLUniMemo::IsComment(int APos) const {
  return TokenTypeAt(FClient.get(), APos, 1);
}

bool TSQLUniMemo::IsString(int APos) const {
  return TokenTypeAt(FClient.get(), APos, 4);
}

bool TSQLUniMemo::IsCurrentLink(const QString &Link) const {
  return Link.compare(FCurrentLink, Qt::CaseInsensitive) == 0;
}

void TSQLUniMemo::SetCommentStyle(const QString &Start, const QString &Finish) {
  // The finish may be empty: CommentLines then sets and removes the start mark alone.
  FCommentStart = Start;
  FCommentFinish = Finish;
}

// ---------------------------------------------------------------------------
// Points

void TSQLUniMemo::CursorToPos(int X, int Y, int &Row, int &Col) const {
  const int byte = int(Sci(SB::SCI_POSITIONFROMPOINT, X, Y));
  const int pos = ByteToPos(byte);
  Row = LineOfPos(pos);
  Col = pos - PosOfLine(Row);
}

void TSQLUniMemo::PosToCursor(int &X, int &Y) const {
  const int byte = int(Sci(SB::SCI_GETCURRENTPOS));
  X = int(Sci(SB::SCI_POINTXFROMPOSITION, 0, byte));
  Y = int(Sci(SB::SCI_POINTYFROMPOSITION, 0, byte));
}

void TSQLUniMemo::ComputeCaret(int X, int Y) {
  Sci(SB::SCI_GOTOPOS, Sci(SB::SCI_POSITIONFROMPOINT, X, Y));
  Sci(SB::SCI_CHOOSECARETX);
}

int TSQLUniMemo::TokenAtPoint(const QPoint &Point) const {
  if (!FClient)
    return -1;
  // This message answers -1 for a point that is not close to any character, so the empty space
  // right of a line names no token. SCI_POSITIONFROMPOINT would give the nearest character there.
  const long byte = Sci(SB::SCI_POSITIONFROMPOINTCLOSE, Point.x(), Point.y());
  if (byte < 0)
    return -1;
  return FClient->Current()->Tokens.IndexAtPos(ByteToPos(int(byte)));
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TSQLUniMemo::FeedCtrlMove(const QPoint &Point) {
  // Emptied first, so that it is filled after the call only if the point lies on a link. The
  // Ctrl+Enter branch of keyPressEvent sends the caret's own point through here and tests it.
  FCurrentLink.clear();
  const long byte = Sci(SB::SCI_POSITIONFROMPOINTCLOSE, Point.x(), Point.y());
  if (byte >= 0 && Sci(SB::SCI_INDICATORVALUEAT, kLinkColorIndicator, byte) != 0) {
    SetHighlightedToken(TokenAtPoint(Point));
    viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    SetHighlightedToken(-1);
    viewport()->setCursor(Qt::IBeamCursor);
  }
}

void TSQLUniMemo::mouseMoveEvent(QMouseEvent *E) {
  if (E->buttons() & Qt::LeftButton) {
    QsciScintilla::mouseMoveEvent(E);
    return;
  }
  if (FSyntObj && (E->modifiers() & Qt::ControlModifier)) {
    FeedCtrlMove(E->position().toPoint());
    return;
  }
  SetHighlightedToken(-1);
  // Typing with soHideCursorOnType has set the blank cursor; the first move of the mouse brings
  // the usual one back.
  if (viewport()->cursor().shape() == Qt::BlankCursor)
    viewport()->unsetCursor();
  QsciScintilla::mouseMoveEvent(E);
}

void TSQLUniMemo::mousePressEvent(QMouseEvent *E) {
  if (FSyntObj && (E->modifiers() & Qt::ControlModifier) && E->button() == Qt::LeftButton) {
    // The caret stays where it was.
    SetHighlightedToken(TokenAtPoint(E->position().toPoint()));
    // A Ctrl+click ends here whether it hits a link or not, so it does not reach the base class.
    // The link name is filled only for a token that is a link.
    if (!FCurrentLink.isEmpty() && OnLink)
      OnLink(this, FCurrentLink, FHltToken);
    return;
  }
  // Read before the base class moves the caret. LeaveLine compares it with the line afterwards to
  // decide about trimming.
  const int line = SelLine();
  if (E->button() == Qt::LeftButton && HasSelection() &&
      !FMemoOptions.testFlag(SyntaxMemoTypes::soDragText)) {
    // Without drag and drop a press in the selection is a plain click.
    Sci(SB::SCI_SETEMPTYSELECTION, Sci(SB::SCI_GETCURRENTPOS));
  }
  if ((E->modifiers() & Qt::AltModifier) &&
      !FMemoOptions.testFlag(SyntaxMemoTypes::soEnableBlockSel)) {
    // Alt with the mouse makes no column selection.
    QMouseEvent plain(E->type(), E->position(), E->scenePosition(), E->globalPosition(),
                      E->button(), E->buttons(), E->modifiers() & ~Qt::AltModifier);
    QsciScintilla::mousePressEvent(&plain);
  } else {
    QsciScintilla::mousePressEvent(E);
  }
  LeaveLine(line);
}

bool TSQLUniMemo::viewportEvent(QEvent *E) {
  if (E->type() == QEvent::Enter)
    SetHighlightedToken(-1);
  if (E->type() == QEvent::ToolTip) {
    const auto *help = static_cast<QHelpEvent *>(E);
    const QString hint = GutterHintAt(help->pos());
    if (!hint.isEmpty()) {
      QToolTip::showText(help->globalPos(), hint, viewport());
      return true;
    }
  }
  return QsciScintilla::viewportEvent(E);
}

QString TSQLUniMemo::GutterHintAt(const QPoint &Pos) const {
  if (!OnBookmarkHint || Pos.x() < 0 || Pos.y() < 0)
    return QString();
  // The bookmarks show in the leading band, or, where it leaves them out,
  // at the left of the line-number band.
  const int leading = marginWidth(kLeadingMargin);
  // 0x3FF is the bits of the bookmarks 0 to 9. A band of width 0 shows nothing, and a bookmark
  // listed in both bands counts for the leading one, which is why the number band leaves out what
  // is in here.
  const unsigned inLeading = leading > 0 ? unsigned(marginMarkerMask(kLeadingMargin)) & 0x3FF : 0;
  unsigned shown = 0;
  if (Pos.x() < leading)
    shown = inLeading;
  else if (Pos.x() < leading + std::min(marginWidth(kNumberMargin), NumberBandBookmarkWidth() + 2))
    shown = unsigned(marginMarkerMask(kNumberMargin)) & 0x3FF & ~inLeading;
  if (shown == 0)
    return QString();
  // Folded and wrapped lines: the line shown at that height.
  const long visible = Sci(SB::SCI_GETFIRSTVISIBLELINE) + Pos.y() / std::max(1, textHeight(0));
  // The last line can take several rows when it wraps, so the end of the text is its first row
  // plus its row count. The test comes before the conversion, since a point below the text must
  // not be answered with the last line's bookmark.
  const long last = lines() - 1;
  if (visible >= Sci(SB::SCI_VISIBLEFROMDOCLINE, last) + Sci(SB::SCI_WRAPCOUNT, last))
    return QString(); // below the last line
  const int line = int(Sci(SB::SCI_DOCLINEFROMVISIBLE, visible));
  const unsigned marks = markersAtLine(line) & shown;
  for (int n = 0; n < 10; ++n)
    if (marks & (1u << n))
      return OnBookmarkHint(n);
  return QString();
}

void TSQLUniMemo::SetGutterImage(int Mark, const QPixmap &Image) {
  if (Image.isNull() || Mark < 0 || (Mark > gmExecutionPoint && Mark != gmGutterBag) ||
      Mark == kErrorLineMarker)
    return;
  FGutterImages[size_t(Mark)] = Image;
  // -1 stands for a picture not yet defined, so that DefineGutterImages builds the mark anew
  // although the band has kept its width.
  FGutterImageWidths[size_t(Mark)] = -1;
  DefineGutterImages();
}

QSize TSQLUniMemo::DrawnBookmarkSize() const {
  const int height = std::max(textHeight(0) - 2, 8);
  QFont font = FLineNumberFont ? *FLineNumberFont : QsciScintilla::font();
  font.setBold(true);
  font.setPixelSize(std::max(height - 4, 6));
  return {QFontMetrics(font).horizontalAdvance(QLatin1Char('8')) + 5, height};
}

void TSQLUniMemo::DrawBookmarkPictures() {
  // A bookmark without a picture of its owner shows its number on a small
  // plate, at the size of a line (the control's own character marks lose
  // their character in a band wider than about two of them).
  const QSize size = DrawnBookmarkSize();
  const QColor plate = palette().color(QPalette::Highlight);
  const QColor digit = palette().color(QPalette::HighlightedText);
  // The key holds what the plates are drawn from, their size and two colours. DefineGutterImages
  // comes here each time, and with an equal key the ten pictures are kept.
  const QString key = QStringLiteral("%1 %2 %3 %4")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(plate.rgba())
                          .arg(digit.rgba());
  if (key == FDrawnBookmarksKey)
    return;
  FDrawnBookmarksKey = key;
  QFont font = FLineNumberFont ? *FLineNumberFont : QsciScintilla::font();
  font.setBold(true);
  font.setPixelSize(std::max(size.height() - 4, 6));
  for (int n = 0; n < 10; ++n) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 2, 2);
    painter.setFont(font);
    painter.setPen(digit);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString::number(n));
    painter.end();
    FDrawnBookmarks[size_t(n)] = picture;
    if (FGutterImages[size_t(n)].isNull())
      FGutterImageWidths[size_t(n)] = -1;
  }
  // The bag beside a bookmark moves with the bookmarks' width.
  if (FGutterBagBeside)
    FGutterImageWidths[size_t(kGutterBagMarker)] = std::numeric_limits<int>::min();
}

QPixmap TSQLUniMemo::GutterPicture(int Mark) const {
  // The owner's picture wins, then the drawn number for the marks 0 to 9. Another mark without a
  // picture gives a null one, which DefineGutterImages treats as nothing to define, apart from the
  // bag.
  const QPixmap &given = FGutterImages[size_t(Mark)];
  if (!given.isNull() || Mark >= int(FDrawnBookmarks.size()))
    return given;
  return FDrawnBookmarks[size_t(Mark)];
}

void TSQLUniMemo::DefineGutterImages() {
  // The control draws a picture in the middle of its band: in the
  // line-number band it stands at the band's left, in a picture as wide as
  // the band that is clear over the numbers.
  DrawBookmarkPictures();
  const int numbers = marginWidth(kNumberMargin);
  const bool leadingShown = marginWidth(kLeadingMargin) > 0;
  // The bag beside a bookmark stands right of the bookmarks' place (the
  // width cached for it is then told apart by its sign).
  const int besideBookmark = FGutterBagBeside ? NumberBandBookmarkWidth() + 1 : 0;
  // The cached width tells how a mark was last defined: 0 for the bare picture or symbol, positive
  // for a picture on a canvas as wide as the number band, negative for the bag placed beside a
  // bookmark. An equal value means that the mark can stay as it is.
  for (int mark = 0; mark < int(FGutterImages.size()); ++mark) {
    QPixmap image = GutterPicture(mark);
    const bool beside = mark == kGutterBagMarker && besideBookmark > 0 && numbers > 0;
    if (image.isNull() && mark == kGutterBagMarker) {
      if (!beside) {
        if (FGutterImageWidths[size_t(mark)] != 0)
          markerDefine(RightTriangle, mark);
        FGutterImageWidths[size_t(mark)] = 0;
        continue;
      }
      // The control's own triangle, drawn as it draws it, to be moved.
      const int dim = std::max(textHeight(0) - 3, 1);
      image = QPixmap(DrawnBagWidth(), textHeight(0));
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::black);
      painter.setBrush(Qt::white);
      const double top = (textHeight(0) - dim) / 2.0;
      const QPointF corners[] = {{0.5, top + 0.5},
                                 {0.5, top + dim - 0.5},
                                 {double(DrawnBagWidth()) - 1.5, top + dim / 2.0}};
      painter.drawPolygon(corners, 3);
    }
    if (image.isNull())
      continue;
    const int bit = 1 << mark;
    const bool leading = leadingShown && (marginMarkerMask(kLeadingMargin) & bit);
    // The wide canvas is needed only for a mark drawn in the number band, that is, one listed
    // there, with the band shown and the mark not already in a visible leading band.
    int width = !leading && (marginMarkerMask(kNumberMargin) & bit) && numbers > 0 ? numbers : 0;
    const int left = beside ? besideBookmark + 1 : 1;
    if (beside)
      width = -width;
    if (FGutterImageWidths[size_t(mark)] == width)
      continue;
    FGutterImageWidths[size_t(mark)] = width;
    if (width == 0) {
      markerDefine(image, mark);
      continue;
    }
    const QSize size = image.deviceIndependentSize().toSize();
    // In a band of 60 a picture of 16 is put at 1 on a canvas of 60. The control centres the
    // canvas, which fills the band, and the picture stands at the left. The maximum keeps a
    // picture whole that is wider than the band.
    QImage band(std::max(std::abs(width), left + size.width()), size.height(),
                QImage::Format_ARGB32);
    band.fill(Qt::transparent);
    QPainter painter(&band);
    painter.drawPixmap(QRect(QPoint(left, 0), size), image);
    painter.end();
    markerDefine(band, mark);
  }
}

int TSQLUniMemo::DrawnBagWidth() const {
  const int dim = std::max(textHeight(0) - 3, 1);
  return dim - dim / 4 + 2;
}

int TSQLUniMemo::NumberBandBookmarkWidth() const {
  // With all ten bookmarks in a visible leading band the number band needs no room for them.
  // Otherwise the widest picture among those it lists counts, the drawn plate standing in where
  // the owner gave none.
  if (marginWidth(kLeadingMargin) > 0 && (marginMarkerMask(kLeadingMargin) & 0x3FF) == 0x3FF)
    return 0;
  const int mask = marginMarkerMask(kNumberMargin);
  int width = 0;
  for (int n = 0; n < 10; ++n) {
    if (!(mask & (1 << n)))
      continue;
    const QPixmap &given = FGutterImages[size_t(n)];
    width = std::max(width, given.isNull() ? DrawnBookmarkSize().width()
                                           : int(given.deviceIndependentSize().width()));
  }
  return width;
}

bool TSQLUniMemo::NumberBandShowsBookmark(int Line) const {
  // A line of -1, which UpdateGutterBag passes when there is no bag, answers false, and so does a
  // band that does not show the bag.
  if (Line < 0 || marginWidth(kNumberMargin) <= 0 ||
      !(marginMarkerMask(kNumberMargin) & (1 << kGutterBagMarker)))
    return false;
  const bool leadingShown = marginWidth(kLeadingMargin) > 0;
  const unsigned marks = markersAtLine(Line);
  for (int n = 0; n < 10; ++n) {
    const int bit = 1 << n;
    if ((marks & bit) && (marginMarkerMask(kNumberMargin) & bit) &&
        !(leadingShown && (marginMarkerMask(kLeadingMargin) & bit)))
      return true;
  }
  return false;
}

int TSQLUniMemo::NumberBandMarkRoom() const {
  // The drawn symbols stand at the band's left, about as wide as three
  // quarters of a line's height; the pictures as wide as they are.
  const int dim = std::max(textHeight(0) - 3, 1);
  int room = dim - dim / 4 + 2;
  const int mask = marginMarkerMask(kNumberMargin);
  for (int mark = 0; mark < int(FGutterImages.size()); ++mark) {
    if (!(mask & (1 << mark)))
      continue;
    if (!FGutterImages[size_t(mark)].isNull())
      room = std::max(room, int(FGutterImages[size_t(mark)].deviceIndependentSize().width()) + 1);
    else if (mark < int(FDrawnBookmarks.size()))
      room = std::max(room, DrawnBookmarkSize().width() + 1);
  }
  // A selection may start on a bookmarked line: the bag then stands beside.
  const int bookmarks = NumberBandBookmarkWidth();
  // With bookmarks 13 wide and a bag of 15 the pair needs 13 + 2 + 15 + 1 = 31 pixels. The room is
  // reserved before a selection starts, so the band does not change its width when the bag
  // appears.
  if (bookmarks > 0 && (mask & (1 << kGutterBagMarker))) {
    const QPixmap &bag = FGutterImages[size_t(kGutterBagMarker)];
    const int bagWidth = bag.isNull() ? DrawnBagWidth() : int(bag.deviceIndependentSize().width());
    room = std::max(room, bookmarks + 2 + bagWidth + 1);
  }
  return room + 2;
}

int TSQLUniMemo::NumberBandWidth() const {
  // At least three digits are reserved, and one more for each step past 999: 12345 lines go 12345,
  // 1234, 123 and give five. The widest digit is measured in the line-number style, because digits
  // need not be equally wide in every font.
  int digits = 3;
  for (int n = std::max(lines(), 1); n >= 1000; n /= 10)
    ++digits;
  long digit = 0;
  for (char c = '0'; c <= '9'; ++c) {
    const char text[2] = {c, 0};
    digit = std::max(digit, long(const_cast<TSQLUniMemo *>(this)->SendScintilla(
                                SB::SCI_TEXTWIDTH, uintptr_t(SB::STYLE_LINENUMBER), text)));
  }
  // The numbers end three pixels before the band's right edge.
  return NumberBandMarkRoom() + int(digit) * digits + 4;
}

void TSQLUniMemo::SetAutoLineNumberWidth(bool Value) {
  FAutoLineNumberWidth = Value;
  UpdateNumberBand();
}

void TSQLUniMemo::FitLineNumberBand() {
  // Sets the width even for a band that is switched off or with automatic width turned off;
  // UpdateNumberBand respects both.
  setMarginWidth(kNumberMargin, NumberBandWidth());
  DefineGutterImages();
}

void TSQLUniMemo::UpdateNumberBand() {
  const MarginType type = marginType(kNumberMargin);
  const int band = marginWidth(kNumberMargin);
  if (FAutoLineNumberWidth && band > 0 &&
      (type == NumberMargin || type == TextMarginRightJustified)) {
    const int width = NumberBandWidth();
    if (width != band)
      setMarginWidth(kNumberMargin, width);
  }
  // Comes after the width, as the canvas of the pictures is made as wide as the band.
  DefineGutterImages();
  // The bands' marks may have moved between them.
  UpdateGutterBag();
}

void TSQLUniMemo::UpdateGutterBag() {
  int line = -1;
  // The bag goes to the first line of the selection, provided the owner agrees to that line.
  // Without a selection or a handler the line stays -1 and the bag is removed.
  if (hasSelectedText() && OnSetGutterBag) {
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (OnSetGutterBag(lineFrom))
      line = lineFrom;
  }
  const bool beside = NumberBandShowsBookmark(line);
  if (beside != FGutterBagBeside) {
    FGutterBagBeside = beside;
    // The lowest int is no width that DefineGutterImages works out, so the bag is sure to be
    // defined again. This happens before the marker moves, so that it appears at its right place
    // in the band.
    FGutterImageWidths[size_t(kGutterBagMarker)] = std::numeric_limits<int>::min();
    DefineGutterImages();
  }
  if (line == FGutterBagLine)
    return;
  markerDeleteAll(kGutterBagMarker);
  FGutterBagLine = line;
  if (line >= 0)
    markerAdd(line, kGutterBagMarker);
}

void TSQLUniMemo::NumberBandClicked(int Line) {
  // The bag moves with the text: ask the editor where it is now.
  const bool onBag = FGutterBagLine >= 0 && (markersAtLine(Line) & (1 << kGutterBagMarker));
  if (onBag && OnGutterBagClick) {
    OnGutterBagClick(Line, QCursor::pos());
    return;
  }
  setCursorPosition(Line, 0);
}

bool TSQLUniMemo::ContextMenuOnLeadingBand() const {
  return FContextMenuPos.x() >= 0 && FContextMenuPos.x() < marginWidth(kLeadingMargin);
}

void TSQLUniMemo::contextMenuEvent(QContextMenuEvent *E) {
  // Keyboard requests come at the caret, not over the gutter.
  FContextMenuPos = E->reason() == QContextMenuEvent::Mouse ? E->pos() : QPoint(-1, -1);
  if (FPopupMenu) {
    FPopupMenu->popup(E->globalPos());
    E->accept();
    return;
  }
  QsciScintilla::contextMenuEvent(E);
}

void TSQLUniMemo::resizeEvent(QResizeEvent *E) {
  QsciScintilla::resizeEvent(E);
  // A new width moves the wrap margin, gives a waiting debug position something to measure with,
  // and can show more lines, which the analysis then has to cover.
  UpdateWrapMargin();
  if (FDebugPosPending)
    ShowDebugPos();
  RequestAnalysis();
}

void TSQLUniMemo::showEvent(QShowEvent *E) {
  QsciScintilla::showEvent(E);
  if (FDebugPosPending)
    ShowDebugPos();
}

void TSQLUniMemo::focusInEvent(QFocusEvent *E) {
  QsciScintilla::focusInEvent(E);
  UpdateCaretLine();
  UpdateBraceMatch();
  if (FHideSelection)
    Sci(SB::SCI_HIDESELECTION, 0);
}

void TSQLUniMemo::focusOutEvent(QFocusEvent *E) {
  QsciScintilla::focusOutEvent(E);
  FFirstKey = 0; // a begun two-key sequence ends with the focus
  UpdateCaretLine();
  UpdateBraceMatch();
  if (FHideSelection)
    Sci(SB::SCI_HIDESELECTION, 1);
}

void TSQLUniMemo::SetKeyboardLayoutSource(const std::function<int()> &Source) {
  LayoutSource() = Source;
}

int TSQLUniMemo::CommandForPressedKeys(quint32 Pressed) const {
  // The callers tell three kinds of answer apart: a positive command, 0 for a key without one, and
  // a negative number for a key that may begin a two-key sequence.
  return FKeyMapping && FKeyMapping->CurrentScheme()
             ? FKeyMapping->CurrentScheme()->CommandForKey(Pressed)
             : sqlCommands().CommandForKey(Pressed);
}

int TSQLUniMemo::ExecKeyMappingCommand(TShortCut Key) {
  // A result other than 0 means that the key is used up, either by a command or, with the negative
  // number, by waiting for the second key. With 0 keyPressEvent goes on and may type it.
  const quint32 pressed = FFirstKey ? PressedKeys(FFirstKey, Key) : PressedKeys(Key);
  const int command = CommandForPressedKeys(pressed);
  if (command < 0) {
    if (FFirstKey == 0) {
      FFirstKey = Key;
      return command;
    }
    FFirstKey = 0;
    return 0;
  }
  if (command == 0)
    return 0;
  FFirstKey = 0;
  // On the listed layouts these keys produce a character, so they are not run as commands: with
  // Polish, Ctrl+Alt+E gives 0 here and goes on to typing.
  const int layout = LayoutSource() ? LayoutSource()() : 0;
  for (const TKeyMapExceptLayouts &l : KeyMapExceptLayouts())
    if (l.LayoutId == layout && l.Keys.contains(Key))
      return 0;
  ExecCommand(command);
  return command;
}

// While the completion list is open, a command key (a function key, or a key
// with Ctrl or Alt) closes it and goes to its command: the list keeps only the
// keys that choose in it or type.
//
// The first key of a two-key sequence of the key mapping, and whatever key
// follows one, belong to the editor too: the window's actions may carry
// shortcuts that begin with the same key (the bookmark actions' Ctrl+Q, 0 and
// Ctrl+K, 0), and the window's shortcut map would otherwise take the first
// key as the start of its own sequence and swallow the second.
namespace {

// Esc alone: what closes an open completion or template list.
bool IsListEscape(const QKeyEvent *E) {
  return E->key() == Qt::Key_Escape && !(E->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

bool TSQLUniMemo::event(QEvent *E) {
  // Qt sends this event before it looks for a shortcut. Accepting it makes the key arrive in
  // keyPressEvent and keeps the window's actions from taking it.
  if (E->type() != QEvent::ShortcutOverride)
    return QsciScintilla::event(E);
  const auto *key = static_cast<QKeyEvent *>(E);
  bool closedList = false;
  if (Sci(SB::SCI_AUTOCACTIVE)) {
    const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
    // A modifier pressed alone is no chord, or else pressing Ctrl would already close the list.
    // The group switch is excluded because such keys type characters.
    const bool chord = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                       !(key->modifiers() & Qt::GroupSwitchModifier) &&
                       !IsModifierQtKey(key->key());
    if (function || chord) {
      Sci(SB::SCI_AUTOCCANCEL);
      closedList = true;
    } else if (IsListEscape(key)) {
      E->accept(); // the list's, not a shortcut's (keyPressEvent closes it)
      return true;
    }
  }
  if (ClaimsSequenceKey(key)) {
    E->accept();
    return true;
  }
  // After the list was closed the event goes past QsciScintilla's own handling to the scroll area
  // below it.
  return closedList ? QAbstractScrollArea::event(E) : QsciScintilla::event(E);
}

namespace {

// AltGr (and the modifier keys themselves) type, never run a command.
bool TypesOnly(const QKeyEvent *E) {
  const bool altGr = (E->modifiers() & Qt::GroupSwitchModifier) ||
                     (QGuiApplication::platformName() == u"xcb" && (E->nativeModifiers() & 0x80));
  return IsModifierQtKey(E->key()) || altGr;
}

// Whether a shortcut of the given context, on widget W, is live while Focus
// has the focus (the rules of the widgets' shortcut contexts).
bool ContextReaches(Qt::ShortcutContext Context, const QWidget *W, const QWidget *Focus) {
  // A hidden or disabled widget holds no live shortcut, whatever the context; this comes before
  // the rules of the single contexts.
  if (!W->isVisible() || !W->isEnabled())
    return false;
  switch (Context) {
  case Qt::ApplicationShortcut:
    return true;
  case Qt::WidgetShortcut:
    return W == Focus;
  case Qt::WidgetWithChildrenShortcut:
    return W == Focus || W->isAncestorOf(Focus);
  case Qt::WindowShortcut:
    break;
  }
  return W->window() == Focus->window();
}

// An action in a menu is live where the menu's own item is: in a menu bar
// or a menu that is live itself; a menu that only pops up holds none.
bool ActionReaches(const QAction *A, Qt::ShortcutContext Context, const QWidget *Focus,
                   int Depth) {
  for (QObject *o : A->associatedObjects()) {
    if (const auto *menu = qobject_cast<QMenu *>(o)) {
      // A menu is followed through its own action, up to the bar or menu that holds it. The depth
      // limit ends the search in very deep nests and in menus that contain each other.
      if (Depth < 8 && ActionReaches(menu->menuAction(), Context, Focus, Depth + 1))
        return true;
    } else if (const auto *w = qobject_cast<QWidget *>(o)) {
      if (ContextReaches(Context, w, Focus))
        return true;
    }
  }
  return false;
}

// Whether an enabled action or shortcut of the program takes this single key
// while Focus has the focus: then the window's own shortcut wins over a
// two-key sequence of the editor that begins with it.
bool WindowShortcutTakes(const QKeySequence &Key, const QWidget *Focus) {
  // Looks through every widget of the program with its actions and shortcuts, which is costly;
  // ClaimsSequenceKey therefore asks here last, after the cheap tests.
  for (QWidget *w : QApplication::allWidgets()) {
    for (const QAction *a : w->actions())
      if (a->isEnabled() && a->shortcuts().contains(Key) &&
          ActionReaches(a, a->shortcutContext(), Focus, 0))
        return true;
    for (const QShortcut *s : w->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
      if (s->isEnabled() && s->keys().contains(Key) && ContextReaches(s->context(), w, Focus))
        return true;
  }
  return false;
}

} // namespace

bool TSQLUniMemo::ClaimsSequenceKey(const QKeyEvent *E) const {
  if (TypesOnly(E))
    return false;
  // Once a first key is waiting, the next one is claimed whatever it is, so that the window cannot
  // swallow the second half. Without a waiting key only one that begins a sequence is claimed, and
  // only if no live shortcut of the window takes it by itself.
  if (FFirstKey)
    return true;
  const quint16 vk = QtKeyToVirtualKey(E->key(), E->modifiers());
  if (vk == 0 || CommandForPressedKeys(PressedKeys(ShortCut(vk, E->modifiers()))) >= 0)
    return false;
  return !WindowShortcutTakes(QKeySequence(E->keyCombination()), this);
}

void TSQLUniMemo::keyPressEvent(QKeyEvent *E) {
  const int line = SelLine();
  // Runs at whichever return is taken, after the caret has moved, so that the line left behind is
  // trimmed on each path through this method.
  const auto leave = qScopeGuard([this, line] { LeaveLine(line); });
  const QString typed = E->text();
  if (!isReadOnly() && !typed.isEmpty() && typed.front().isPrint() &&
      !(E->modifiers() & Qt::ControlModifier)) {
    // Without overwrite blocks a typed character goes in at the caret and
    // the selected text stays.
    if (!FMemoOptions.testFlag(SyntaxMemoTypes::soOverwriteBlocks) && HasSelection())
      Sci(SB::SCI_SETEMPTYSELECTION, Sci(SB::SCI_GETCURRENTPOS));
    if (FMemoOptions.testFlag(SyntaxMemoTypes::soHideCursorOnType))
      viewport()->setCursor(Qt::BlankCursor);
  }
  // Without group undo every keystroke is a step of its own: a boundary
  // keeps the editor from joining it to the typing before.
  if (!FMemoOptions.testFlag(SyntaxMemoTypes::soGroupUndo) && !isReadOnly()) {
    Sci(SB::SCI_BEGINUNDOACTION);
    Sci(SB::SCI_ENDUNDOACTION);
  }
  const int qtKey = E->key();
  if (TypesOnly(E)) {
    QsciScintilla::keyPressEvent(E);
    return;
  }
  // Esc closes an open list; its command (collecting a marker) waits for
  // the next Esc.
  if (IsListEscape(E) && Sci(SB::SCI_AUTOCACTIVE)) {
    Sci(SB::SCI_AUTOCCANCEL);
    E->accept();
    return;
  }
  const quint16 vk = QtKeyToVirtualKey(qtKey, E->modifiers());
  int result = 0;
  if (vk != 0)
    result = ExecKeyMappingCommand(ShortCut(vk, E->modifiers()));
  // Ctrl without Alt never types; Ctrl+Alt may (a layout's third level).
  const bool ctrlOnly =
      (E->modifiers() & Qt::ControlModifier) && !(E->modifiers() & Qt::AltModifier);
  // The negative result of a first key counts as well: it is eaten here and types nothing while
  // the second one is awaited.
  if (result != 0) {
    E->accept();
  } else if (!ctrlOnly && (!isReadOnly() || E->text().isEmpty())) {
    // Typing is the editor's command to insert a character (or a string), so
    // the owner hears of it as of every other command.
    if (!isReadOnly() && !typed.isEmpty() && typed.front().isPrint() && OnExecuteCommand) {
      // 341 carries one QChar and 342 a QString, the types that ExecEditorCommand casts back to. A
      // character beyond the basic plane has two units and goes as a string. The pointers lead to
      // locals and are good only during the call.
      int command = typed.size() == 1 ? 341 : 342;
      QChar character = typed.front();
      QString string = typed;
      if (OnExecuteCommand(command, command == 341 ? static_cast<void *>(&character)
                                                   : static_cast<void *>(&string))) {
        E->accept();
        return;
      }
    }
    QsciScintilla::keyPressEvent(E);
  }
  // Ctrl+Enter opens the link at the caret.
  if ((qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) &&
      (E->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && FSyntObj) {
    // Takes the same way as the mouse, with the caret's point in place of the pointer. One pixel
    // down puts the point inside the line and not on its upper edge.
    int x = 0, y = 0;
    PosToCursor(x, y);
    FeedCtrlMove(QPoint(x, y + 1));
    if (!FCurrentLink.isEmpty() && OnLink)
      OnLink(this, FCurrentLink, FClient->TokenAtPos(CaretPos()));
  }
}

// ---------------------------------------------------------------------------
// Text changes

void TSQLUniMemo::TextModified(int Position, int ModificationType, const char *Text, int Length,
                               int LinesAdded, int Line) {
  // SCN_MODIFIED also reports styling, markers and the steps before a change; only a finished
  // insertion or deletion matters here. The client is told first, then marker stack, breakpoints
  // and line-state marks follow, and the owner hears of it before the analysis is requested.
  const bool inserted = ModificationType & SB::SC_MOD_INSERTTEXT;
  const bool deleted = ModificationType & SB::SC_MOD_DELETETEXT;
  if (!inserted && !deleted)
    return;
  if (FReplacingText)
    return; // SetText reports the whole text at once
  // Undo and redo leave no line to be trimmed. Removing blanks would be a new edit, and a new edit
  // drops the steps that can still be redone.
  FEditedLine = (ModificationType & (SB::SC_PERFORMED_UNDO | SB::SC_PERFORMED_REDO))
                    ? -1
                    : int(Sci(SB::SCI_LINEFROMPOSITION, Position));
  const int pos = ByteToPos(Position);
  // A deleted text is no longer in the document, so its units are counted in the notice's own
  // bytes.
  const int units = Utf16Length(Text, Length);
  if (FClient) {
    if (inserted)
      FClient->TextChanged(pos, 0, QString::fromUtf8(Text, Length));
    else
      FClient->TextChanged(pos, units, QString());
  }
  const int delta = inserted ? units : -units;
  // With four units deleted at 10, a marker at 20 moves to 16 and one at 12, inside the deleted
  // text, goes to 10. One at the place itself stays, also when text is inserted there.
  for (int &p : FMarkerStack)
    if (p > pos)
      p = std::max(p + delta, pos);
  if (OnBigScript)
    OnBigScript(this);
  AdjustMarks(pos, LinesAdded);
  const int line = int(Sci(SB::SCI_LINEFROMPOSITION, Position));
  // An insertion with two line breaks marks three lines, a deletion just the line where it
  // happened. The test keeps a second marker from being stacked on a line that has one.
  for (int l = line; l <= line + std::max(LinesAdded, 0); ++l)
    if (!(markersAtLine(l) & (1 << kLineStateMarker)))
      markerAdd(l, kLineStateMarker);
  ClearErrors();
  if (OnChange)
    OnChange(this);
  RequestAnalysis();
}

void TSQLUniMemo::CaretMoved() {
  // SetErrorPos calls this ahead of the control's signal. The comparison makes the signal that
  // follows for the same place do nothing, so the owner is told once.
  const QPoint caret(SelCol(), SelLine());
  if (caret == FLastCaret)
    return;
  const bool lineChanged = caret.y() != FLastCaret.y();
  FLastCaret = caret;
  if (lineChanged)
    UpdateLineNumberTexts();
  // What the caret reaches or types is shown: its folded block opens.
  if (!Sci(SB::SCI_GETLINEVISIBLE, caret.y()))
    Sci(SB::SCI_ENSUREVISIBLE, caret.y());
  UpdateBraceMatch();
  if (OnCaretChanged)
    OnCaretChanged(this, caret);
}

void TSQLUniMemo::ShowBraces(long First, long Second) {
  // The matched brackets are a dynamic mark: without the focus they may go.
  if (FMemoOptions.testFlag(SyntaxMemoTypes::soHideDynamic) && !hasFocus())
    First = Second = -1;
  FMatchedBraces = {First, Second};
  Sci(SB::SCI_BRACEHIGHLIGHT, First, Second);
}

void TSQLUniMemo::UpdateBraceMatch() {
  if (!FClient) {
    ShowBraces(-1, -1);
    return;
  }
  const auto r = FClient->Current();
  const int caret = CaretPos();
  if (r->Version != FClient->Version() || !r->Definition) {
    ShowBraces(-1, -1);
    return;
  }
  const int paren = r->Definition->BlockRuleIndex(QStringLiteral("("));
  for (const TSyntRange &range : r->Ranges) {
    if (range.Rule != paren)
      continue;
    const TSyntToken a = r->Tokens.At(range.StartIdx), b = r->Tokens.At(range.EndIdx);
    const bool atOpen = caret == a.StartPos || caret == a.EndPos;
    const bool atClose = caret == b.StartPos || caret == b.EndPos;
    // The caret may stand on either side of either bracket: in (a) the places 0, 1, 2 and 3 all
    // match. The last token is checked because a range of this rule need not end with a closing
    // bracket.
    if ((atOpen || atClose) && TokenTextOf(*r, range.EndIdx) == u")") {
      ShowBraces(PosToByte(a.StartPos), PosToByte(b.StartPos));
      return;
    }
  }
  ShowBraces(-1, -1);
}

// ---------------------------------------------------------------------------
// Commands

bool TSQLUniMemo::IsCommandEnabled(int Command, void *Data) const {
  bool enabled = Command != 0;
  if (enabled && isReadOnly() && IsEditingCommand(Command))
    enabled = false;
  switch (Command) {
  case 301:
    enabled = hasSelectedText();
    break;
  case 302:
  case 307:
    enabled = enabled && hasSelectedText();
    break;
  case 303:
    enabled = enabled && Sci(SB::SCI_CANPASTE);
    break;
  case 304:
    enabled = enabled && isUndoAvailable();
    break;
  case 305:
    enabled = enabled && isRedoAvailable();
    break;
  case 1008:
    enabled = enabled && FFormatter != nullptr;
    break;
  case 1019:
  case 1020:
    enabled = FDebugMode && FBreakpoints;
    break;
  default:
    break;
  }
  // The owner's check can switch a command off but not on: what is disabled above stays disabled
  // and the owner is not asked.
  if (OnCheckCommand)
    return enabled && OnCheckCommand(Command, Data);
  return enabled;
}

void TSQLUniMemo::EndMacroMessages() {
  // Closes the stretch of recorded control messages and stores it as a step with command 0; an
  // empty stretch adds nothing. Typing and commands thus stand in the list in the order they
  // happened.
  FMacro->endRecording();
  const QString messages = FMacro->save();
  if (!messages.isEmpty())
    FMacroSteps.push_back({0, messages});
  FMacro->clear();
}

void TSQLUniMemo::PlayMacro() {
  // Plays from a copy, because a step runs whole commands, owner's handlers included, and the list
  // must not change under the loop.
  const std::vector<TMacroStep> steps = FMacroSteps;
  // One playback is one step of Undo.
  Sci(SB::SCI_BEGINUNDOACTION);
  const auto end = qScopeGuard([this] { Sci(SB::SCI_ENDUNDOACTION); });
  for (const TMacroStep &step : steps) {
    if (step.Command != 0) {
      ExecCommand(step.Command);
    } else if (FMacro->load(step.Messages)) {
      FMacro->play();
    }
  }
  FMacro->clear();
}

bool TSQLUniMemo::ExecCommand(int Command, void *Data) {
  // The depth limits recording to the outermost command; one run from within another would be
  // played twice. Commands with Data are left out because the pointer is not valid later, and 570
  // and 573 because they start, stop and play the macro themselves.
  const bool record = FRecording && FCommandDepth == 0 && !Data && Command != 570 && Command != 573;
  ++FCommandDepth;
  const auto depth = qScopeGuard([this] { --FCommandDepth; });
  if (record) {
    // The command is kept as itself; what it does is not recorded again.
    EndMacroMessages();
    FMacroSteps.push_back({Command, QString()});
    const auto resume = qScopeGuard([this] {
      if (FRecording)
        FMacro->startRecording();
    });
    const bool done = RunCommand(Command, Data);
    // The step was stored before the run and is taken back when the command reports that it did
    // nothing. The comparison makes sure that the last step is still this command's.
    if (!done && !FMacroSteps.empty() && FMacroSteps.back().Command == Command)
      FMacroSteps.pop_back();
    return done;
  }
  return RunCommand(Command, Data);
}

bool TSQLUniMemo::RunCommand(int Command, void *Data) {
  // The owner comes first and can take over any command. The numbers 1001 to 2000 follow, for
  // which 1008 makes its own read-only test; the rest pass the general read-only test and go to
  // the editor.
  if (OnExecuteCommand && OnExecuteCommand(Command, Data))
    return true;
  if (Command >= 1001 && Command <= 2000) {
    switch (Command) {
    case 1008:
      if (!FFormatter || isReadOnly())
        return false;
      FormatSQL();
      return true;
    case 1019:
      ToggleBreakpoint(SelLine());
      return true;
    case 1020:
      ToggleBreakpointStyle(SelLine());
      return true;
    default:
      return OnExtraCommand ? OnExtraCommand(Command, Data) : false;
    }
  }
  if (isReadOnly() && IsEditingCommand(Command))
    return false;
  return ExecEditorCommand(Command, Data);
}

bool TSQLUniMemo::SmartTab() {
  // The next word start after the caret's column in the nearest line above
  // that reaches past it.
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  const int column = int(Sci(SB::SCI_GETCOLUMN, Sci(SB::SCI_GETCURRENTPOS)));
  for (int above = line - 1; above >= 0; --above) {
    const QString text = LineText(above);
    if (text.trimmed().isEmpty())
      continue;
    // Characters of the line above by column (tabs expanded).
    const int tab = std::max(tabWidth(), 1);
    QString expanded;
    for (const QChar c : text) {
      if (c == u'\t')
        expanded += QString(tab - int(expanded.size()) % tab, u' ');
      else if (c != u'\r' && c != u'\n')
        expanded += c;
    }
    if (expanded.size() <= column)
      continue;
    // Goes over the rest of the word at this column and the blanks behind it. Under a line "id
    // name" with the caret at column 1 the target is 5, and four blanks are inserted. If nothing
    // follows on that line the method gives up, and the command turns into an ordinary tab.
    int target = column;
    while (target < expanded.size() && !expanded[target].isSpace())
      ++target;
    while (target < expanded.size() && expanded[target].isSpace())
      ++target;
    if (target >= expanded.size() || target <= column)
      return false;
    insert(QString(target - column, u' '));
    setCursorPosition(line, index + (target - column));
    return true;
  }
  return false;
}

bool TSQLUniMemo::ExecEditorCommand(int Command, void *Data) {
  // Without column selection its commands (the 200s and the mode) do nothing.
  if (!FMemoOptions.testFlag(SyntaxMemoTypes::soEnableBlockSel) &&
      ((Command >= 200 && Command < 300) || Command == 375))
    return false;
  // Copy and Cut put the highlighting on the clipboard too, as rich text.
  if ((Command == 301 || (Command == 302 && !isReadOnly())) &&
      FMemoOptions.testFlag(SyntaxMemoTypes::soCopyAsRTF) && hasSelectedText()) {
    // The special cases stand before the table because 301, 302 and 352 are in it as well; what
    // they do not take runs as the plain message. Cutting removes the text only after the copy has
    // succeeded.
    if (!CopySelectionAsRtf(this))
      return false;
    if (Command == 302)
      removeSelectedText();
    return true;
  }
  if (Command == 352 && !hasSelectedText()) {
    if (FTabMode == SyntaxMemoTypes::tmDialog) {
      QWidget::focusNextPrevChild(true);
      return true;
    }
    if (FTabMode == SyntaxMemoTypes::tmSmartTab && SmartTab())
      return true;
  }
  if (const unsigned int message = SciMessageOf(Command)) {
    Sci(message);
    return true;
  }
  const int caret = CaretPos();
  switch (Command) {
  case 11: // page left and right: a screen's width of the line
  case 12:
  case 111:
  case 112:
  case 211:
  case 212: {
    // The last two digits give the direction, the hundreds the kind of move: 12, 112 and 212 go
    // right. The first moves the caret, the second moves it and leaves the anchor, which extends
    // the selection, and the third moves the corner of a column selection.
    const bool right = Command % 100 == 12;
    const int line = SelLine();
    const int lineStart = PosOfLine(line);
    QString text = LineText(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
      text.chop(1);
    const int width = viewport()->width();
    const int charWidth =
        std::max(1, int(SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_DEFAULT, "x")));
    // The step is the view's width in characters of the default style: 800 pixels with an x of 8
    // make 100 columns.
    const int step = std::max(1, width / charWidth);
    const int column = std::clamp(caret - lineStart, 0, int(text.size()));
    const int target =
        PosToByte(lineStart + std::clamp(column + (right ? step : -step), 0, int(text.size())));
    if (Command == 11 || Command == 12)
      Sci(SB::SCI_GOTOPOS, target);
    else if (Command == 111 || Command == 112)
      Sci(SB::SCI_SETCURRENTPOS, target);
    else
      Sci(SB::SCI_SETRECTANGULARSELECTIONCARET, target);
    Sci(SB::SCI_CHOOSECARETX);
    const int x = int(Sci(SB::SCI_GETXOFFSET));
    Sci(SB::SCI_SETXOFFSET, std::max(0, right ? x + width : x - width));
    Sci(SB::SCI_SCROLLCARET);
    return true;
  }
  case 17: // a given place
  case 117:
  case 217:
    if (!Data)
      return false;
    if (Command == 17) {
      SetCaretPos(*static_cast<int *>(Data));
    } else {
      Sci(Command == 117 ? SB::SCI_SETCURRENTPOS : SB::SCI_SETRECTANGULARSELECTIONCARET,
          PosToByte(*static_cast<int *>(Data)));
      if (Command == 117)
        Sci(SB::SCI_SCROLLCARET);
    }
    return true;
  case 19: // the last character of the line that is no blank
  case 119:
  case 219: {
    const int line = SelLine();
    const QString text = LineText(line);
    int col = int(text.size());
    while (col > 0 && text[col - 1].isSpace())
      --col;
    const int target = PosToByte(PosOfLine(line) + col);
    if (Command == 19)
      Sci(SB::SCI_GOTOPOS, target);
    else if (Command == 119)
      Sci(SB::SCI_SETCURRENTPOS, target);
    else
      Sci(SB::SCI_SETRECTANGULARSELECTIONCARET, target);
    Sci(SB::SCI_CHOOSECARETX);
    return true;
  }
  case 205: // word steps of a column selection
  case 206:
  case 213:
  case 214:
  case 215:
  case 216: {
    static const std::pair<int, unsigned int> moves[] = {
        {205, SB::SCI_WORDLEFT},        {206, SB::SCI_WORDRIGHT},
        {213, SB::SCI_STUTTEREDPAGEUP}, {214, SB::SCI_STUTTEREDPAGEDOWN},
        {215, SB::SCI_DOCUMENTSTART},   {216, SB::SCI_DOCUMENTEND}};
    // These moves have no single message for a column selection, so the plain move runs and the
    // rectangle is set from the old start to the place reached. The start must be read first,
    // because the move gives up the selection.
    const long anchor = Sci(SB::SCI_GETRECTANGULARSELECTIONANCHOR);
    const bool rect = Sci(SB::SCI_SELECTIONISRECTANGLE);
    const long start = rect ? anchor : Sci(SB::SCI_GETCURRENTPOS);
    for (const auto &[c, m] : moves)
      if (c == Command)
        Sci(m);
    const long target = Sci(SB::SCI_GETCURRENTPOS);
    Sci(SB::SCI_SETRECTANGULARSELECTIONANCHOR, start);
    Sci(SB::SCI_SETRECTANGULARSELECTIONCARET, target);
    return true;
  }
  case 307:
    if (hasSelectedText())
      removeSelectedText();
    return true;
  case 308:
    return CopySelectionAsRtf(this);
  case 313:
  case 314:
    Sci(SB::SCI_LINESCROLL, Command == 313 ? -1 : 1, 0);
    return true;
  case 315:
  case 316:
    Sci(SB::SCI_LINESCROLL, 0, Command == 315 ? -VisibleLineCount() : VisibleLineCount());
    return true;
  case 317:
  case 318: {
    const int width = viewport()->width();
    const int x = int(Sci(SB::SCI_GETXOFFSET));
    Sci(SB::SCI_SETXOFFSET, std::max(0, Command == 317 ? x - width : x + width));
    return true;
  }
  case 319:
    setFirstVisibleLine(0);
    return true;
  case 320:
    setFirstVisibleLine(std::max(lines() - VisibleLineCount(), 0));
    return true;
  case 321:
    Sci(SB::SCI_SETXOFFSET, 0);
    return true;
  case 322:
    Sci(SB::SCI_SETXOFFSET, std::max(0, int(Sci(SB::SCI_GETSCROLLWIDTH)) - viewport()->width()));
    return true;
  case 340: // a line break, caret stays
    insert(QStringLiteral("\n"));
    return true;
  case 341:
  case 342:
    if (!Data)
      return false;
    replaceSelectedText(Command == 341 ? QString(*static_cast<QChar *>(Data))
                                       : *static_cast<QString *>(Data));
    return true;
  case 350: // indent or unindent the selected lines (or the caret's) by the indent width
  case 351:
  case 353:
    if (Command == 353) {
      replaceSelectedText(QStringLiteral("\t"));
    } else {
      int lineFrom, indexFrom, lineTo, indexTo;
      getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
      // Without a selection getSelection sets the lines to -1, and the caret's line is meant.
      if (lineFrom < 0)
        lineFrom = lineTo = SelLine();
      else if (indexTo == 0 && lineTo > lineFrom)
        --lineTo; // a selection ending at a line start leaves that line alone
      beginUndoAction();
      for (int l = lineFrom; l <= lineTo; ++l)
        Command == 350 ? indent(l) : unindent(l);
      endUndoAction();
    }
    return true;
  case 362:
  case 363:
  case 365:
  case 366:
  case 367:
  case 368:
    ChangeCase(Command);
    return true;
  case 371:
  case 372:
    setOverwriteMode(Command == 372);
    return true;
  case 374:
  case 375:
  case 376:
    Sci(SB::SCI_SETSELECTIONMODE, Command == 374   ? SB::SC_SEL_STREAM
                                  : Command == 375 ? SB::SC_SEL_RECTANGLE
                                                   : SB::SC_SEL_LINES);
    return true;
  case 401:
  case 402:
  case 403:
  case 404:
  case 405:
  case 406:
  case 407:
  case 408:
  case 409:
  case 410:
    GotoBookmark(Command - 401);
    return true;
  case 411:
  case 412:
  case 413:
  case 414:
  case 415:
  case 416:
  case 417:
  case 418:
  case 419:
  case 420: {
    const int n = Command - 411;
    // On the line where the bookmark already stands the command removes it; on another line, or
    // while it is unset, it puts it at the caret.
    const int pos = BookmarkPos(n);
    if (pos >= 0 && LineOfPos(pos) == SelLine())
      RemoveBookmark(n);
    else
      SetBookmark(n, caret);
    return true;
  }
  case 423:
  case 424:
    NextBookmark(Command == 423);
    return true;
  case 430:
    FMarkerStack.push_back(caret);
    return true;
  case 431:
    if (FMarkerStack.empty())
      return false;
    SetCaretPos(FMarkerStack.back());
    FMarkerStack.pop_back();
    return true;
  case 432:
    if (FMarkerStack.empty())
      return false;
    // Caret and topmost marker change places. The caret's old position was read before the switch
    // and is stored after the move.
    SetCaretPos(FMarkerStack.back());
    FMarkerStack.back() = caret;
    return true;
  case 433:
    moveToMatchingBrace();
    return true;
  case 520:
  case 521:
  case 522:
  case 523:
  case 524:
  case 525:
  case 526:
  case 527:
  case 528:
  case 532:
    FoldCommand(Command);
    return true;
  case 530: {
    const bool show = !eolVisibility();
    setEolVisibility(show);
    setWhitespaceVisibility(show ? WsVisible : WsInvisible);
    return true;
  }
  case 531:
    setWrapMode(wrapMode() == WrapNone ? WrapWord : WrapNone);
    UpdateWrapMargin();
    return true;
  case 560:
  case 561:
    CommentLines(Command == 560);
    return true;
  case 562:
  case 563:
    SortLines(Command == 562);
    return true;
  case 564: {
    int line = SelLine();
    if (!OnGetLineNumber || !OnGetLineNumber(this, line, lines()))
      return false;
    SetCaretXY(0, line);
    EnsureCursorPosVisible();
    return true;
  }
  case 570:
    // The command both starts and stops. Stopping stores the last stretch of messages, starting
    // throws the macro recorded before away.
    if (FRecording) {
      EndMacroMessages();
    } else {
      FMacroSteps.clear();
      FMacro->startRecording();
    }
    FRecording = !FRecording;
    return true;
  case 573:
    if (FRecording)
      return false;
    PlayMacro();
    return true;
  default:
    return false; // 550 incremental search and 703 character map are the frame's
  }
}

void TSQLUniMemo::SetShowHyperlinks(bool Value) {
  FShowHyperlinks = Value;
  // The marks stay where they are (they tell where the links are); only
  // their drawing goes.
  Sci(SB::SCI_INDICSETSTYLE, kLinkColorIndicator, Value ? SB::INDIC_TEXTFORE : SB::INDIC_HIDDEN);
  Sci(SB::SCI_INDICSETSTYLE, kLinkLineIndicator, Value ? SB::INDIC_PLAIN : SB::INDIC_HIDDEN);
}

void TSQLUniMemo::SetMemoOptions(SyntaxMemoTypes::TSyntaxMemoOptions Value) {
  // The exclusive or leaves the options that changed. Only the one for empty lines alters the fold
  // levels, so the last result is applied again just for it, without a new analysis.
  const bool refold = (Value ^ FMemoOptions).testFlag(SyntaxMemoTypes::soCallapseEmptyLines);
  FMemoOptions = Value;
  if (refold)
    ApplyAnalysis();
  UpdateWrapMargin();
  UpdateCaretLine();
  UpdateBraceMatch();
  if (Value.testFlag(SyntaxMemoTypes::soDisableSelection) && HasSelection())
    Sci(SB::SCI_SETEMPTYSELECTION, Sci(SB::SCI_GETCURRENTPOS));
}

void TSQLUniMemo::UpdateCaretLine() {
  setCaretLineVisible(!FMemoOptions.testFlag(SyntaxMemoTypes::soDrawCurLineFocus) || hasFocus());
}

void TSQLUniMemo::TextSaved() {
  if (!FMemoOptions.testFlag(SyntaxMemoTypes::soUndoAfterSave))
    Sci(SB::SCI_EMPTYUNDOBUFFER);
}

void TSQLUniMemo::LeaveLine(int Line) {
  // Line is where the caret was before the key or the press. Trimming waits until the caret has
  // left the edited line, so that blanks do not vanish while someone is typing there.
  if (Line == FEditedLine && Line != SelLine())
    TrimEditedLine();
}

void TSQLUniMemo::TrimEditedLine() {
  const int Line = FEditedLine;
  if (Line < 0 || Line >= lines() || isReadOnly() ||
      FMemoOptions.testFlag(SyntaxMemoTypes::soKeepTrailingBlanks))
    return;
  FEditedLine = -1;
  const long start = long(Sci(SB::SCI_POSITIONFROMLINE, Line));
  const long end = long(Sci(SB::SCI_GETLINEENDPOSITION, Line));
  long from = end;
  // Going back byte by byte is enough: blank and tab are single bytes in UTF-8 and do not occur
  // inside a longer character.
  while (from > start) {
    const char c = char(Sci(SB::SCI_GETCHARAT, from - 1));
    if (c != ' ' && c != '\t')
      break;
    --from;
  }
  if (from == end)
    return;
  // Blanks inside a quoted text that runs on are part of it.
  const auto *text = reinterpret_cast<const char *>(Sci(SB::SCI_GETCHARACTERPOINTER));
  // The pointer leads to the control's zero-terminated text, as InQuoteAt needs it, and holds only
  // until the next change, so the deletion comes after the test. In a string that runs on to the
  // next line the blanks are part of its value.
  if (!text || InQuoteAt(text, from, !FNoBackslashEscapes))
    return;
  Sci(SB::SCI_DELETERANGE, from, end - from);
}

void TSQLUniMemo::UpdateWrapMargin() {
  // A negative value means that the control's own margin has not been read yet. It is read once,
  // before the first change, so that a margin set by this method is not taken for the original.
  if (FPlainRightMargin < 0)
    FPlainRightMargin = long(Sci(SB::SCI_GETMARGINRIGHT));
  long right = FPlainRightMargin;
  if (FMemoOptions.testFlag(SyntaxMemoTypes::soBreakOnRightMargin) && wrapMode() != WrapNone &&
      edgeColumn() > 0) {
    // The text area ends at the right margin's column: lines wrap there.
    long textStart = long(Sci(SB::SCI_GETMARGINLEFT));
    for (int band = 0; band < margins(); ++band)
      textStart += marginWidth(band);
    const long blank = SendScintilla(SB::SCI_TEXTWIDTH, uintptr_t(SB::STYLE_DEFAULT), " ");
    // With a view 1000 wide, text starting at 60, the edge at column 80 and blanks of 8, the
    // margin is 1000 - 60 - 640 = 300. The maximum keeps the original margin in a view narrower
    // than the edge.
    right = std::max(FPlainRightMargin, viewport()->width() - textStart - edgeColumn() * blank);
  }
  if (long(Sci(SB::SCI_GETMARGINRIGHT)) != right)
    Sci(SB::SCI_SETMARGINRIGHT, 0, right);
}

void TSQLUniMemo::SetLineNumberingStyle(SyntaxMemoTypes::TLineNumberingStyle Value) {
  FNumberingStyle = Value;
  const bool own = Value == lsBDS || Value == lsEach5 || Value == lsOnlyCurent;
  const MarginType type = own ? TextMarginRightJustified : NumberMargin;
  if (marginType(kNumberMargin) != type) {
    // The width is put back after the change of type, so that a band switched off stays so;
    // UpdateNumberBand fits it to the new type later.
    const int width = marginWidth(kNumberMargin);
    setMarginType(kNumberMargin, type);
    setMarginWidth(kNumberMargin, width);
  }
  UpdateLineNumberTexts();
  UpdateNumberBand();
}

QString TSQLUniMemo::LineNumberText(int Line) const {
  const int number = Line + 1;
  const bool current = Line == SelLine();
  switch (FNumberingStyle) {
  case lsBDS:
    if (number == 1 || number % 10 == 0 || current)
      return QString::number(number);
    return number % 5 == 0 ? QStringLiteral("-") : QStringLiteral("\u00B7");
  case lsEach5:
    return number == 1 || number % 5 == 0 ? QString::number(number) : QString();
  case lsOnlyCurent:
    return current ? QString::number(number) : QString();
  default:
    return QString::number(number);
  }
}

void TSQLUniMemo::UpdateLineNumberTexts() {
  if (marginType(kNumberMargin) != TextMarginRightJustified)
    return;
  // The lines on screen only: a long script is not walked at every step.
  const int first = int(Sci(SB::SCI_GETFIRSTVISIBLELINE));
  const int shown = int(Sci(SB::SCI_LINESONSCREEN)) + 1;
  int last = -1;
  for (int v = first; v <= first + shown; ++v) {
    const int line = int(Sci(SB::SCI_DOCLINEFROMVISIBLE, v));
    // A wrapped line takes several display rows that lead to the same line; it is handled once.
    if (line >= lines() || line == last)
      continue;
    last = line;
    const QByteArray text = LineNumberText(line).toUtf8();
    const long size = long(Sci(SB::SCI_MARGINGETTEXT, line, 0));
    QByteArray now(int(size), '\0');
    if (size > 0)
      SendScintilla(SB::SCI_MARGINGETTEXT, uintptr_t(line), now.data());
    // This runs at each SCN_UPDATEUI, so only texts that differ are set.
    if (now == text)
      continue;
    SendScintilla(SB::SCI_MARGINSETTEXT, uintptr_t(line), text.constData());
    Sci(SB::SCI_MARGINSETSTYLE, line, SB::STYLE_LINENUMBER);
  }
}

void TSQLUniMemo::SetFoldingDisabled(bool Value) {
  // Folding cannot be switched on again while SetFoldingAllowed has ruled it out.
  if (Value == FFoldingDisabled || (!Value && !FFoldingAllowed))
    return;
  FFoldingDisabled = Value;
  if (Value) {
    // Nothing stays hidden behind a fold button that is no longer there.
    Sci(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND);
    setFolding(NoFoldStyle, kFoldMargin);
  } else {
    setFolding(BoxedTreeFoldStyle, kFoldMargin);
    // setFolding defines the fold markers afresh, so their colours have to be set again.
    ColourFoldMarks();
  }
}

void TSQLUniMemo::SetFoldingAllowed(bool Value) {
  FFoldingAllowed = Value;
  if (Value)
    return;
  SetFoldingDisabled(true);
  setMarginWidth(kFoldMargin, 0);
}

void TSQLUniMemo::ColourFoldMarks() {
  // The fold buttons and their lines in the page's colour and the line
  // numbers' (the control draws them white and black; its marker setters
  // reach only the markers it handed out).
  const QColor lines =
      FLineNumberColor.isValid() ? FLineNumberColor : palette().color(QPalette::PlaceholderText);
  for (unsigned long mark = SB::SC_MARKNUM_FOLDEREND; mark <= SB::SC_MARKNUM_FOLDEROPEN; ++mark) {
    SendScintilla(SB::SCI_MARKERSETFORE, mark, PaperColor());
    SendScintilla(SB::SCI_MARKERSETBACK, mark, lines);
  }
}

void TSQLUniMemo::FoldCommand(int Command) {
  if (Command == 532) {
    SetFoldingDisabled(!FFoldingDisabled);
    return;
  }
  if (FFoldingDisabled)
    return;
  const int line = SelLine();
  // Gives the header of the block a line belongs to: the line itself if it is one, otherwise its
  // fold parent. Outside any block that is -1, which the cases below test before folding.
  auto header = [&](int l) {
    return (Sci(SB::SCI_GETFOLDLEVEL, l) & SB::SC_FOLDLEVELHEADERFLAG)
               ? l
               : int(Sci(SB::SCI_GETFOLDPARENT, l));
  };
  int lineFrom = line, indexFrom, lineTo = line, indexTo;
  if (hasSelectedText())
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  switch (Command) {
  case 520:
  case 526:
    if (header(line) >= 0)
      Sci(SB::SCI_TOGGLEFOLD, header(line));
    break;
  case 521:
  case 525:
    if (header(line) >= 0)
      Sci(SB::SCI_FOLDLINE, header(line), SB::SC_FOLDACTION_CONTRACT);
    break;
  case 522:
    if (header(line) >= 0)
      Sci(SB::SCI_FOLDLINE, header(line), SB::SC_FOLDACTION_EXPAND);
    break;
  case 523:
    if (FCollapseLevel == 0) {
      Sci(SB::SCI_FOLDALL, SB::SC_FOLDACTION_CONTRACT);
      break;
    }
    // The blocks of the outer levels stay open, the others are collapsed.
    for (int l = 0, count = lines(); l < count; ++l) {
      const int level = int(Sci(SB::SCI_GETFOLDLEVEL, l));
      if (!(level & SB::SC_FOLDLEVELHEADERFLAG))
        continue;
      // With a collapse level of 1 the outermost headers, at the base level, are opened, and those
      // one level deeper or more are collapsed.
      const bool inner =
          (level & SB::SC_FOLDLEVELNUMBERMASK) - SB::SC_FOLDLEVELBASE >= FCollapseLevel;
      Sci(SB::SCI_FOLDLINE, l, inner ? SB::SC_FOLDACTION_CONTRACT : SB::SC_FOLDACTION_EXPAND);
    }
    break;
  case 524:
    Sci(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND);
    break;
  case 527:
  case 528:
    for (int l = lineFrom; l <= lineTo; ++l)
      if (Sci(SB::SCI_GETFOLDLEVEL, l) & SB::SC_FOLDLEVELHEADERFLAG)
        Sci(SB::SCI_FOLDLINE, l,
            Command == 527 ? SB::SC_FOLDACTION_CONTRACT : SB::SC_FOLDACTION_EXPAND);
    break;
  default:
    break;
  }
  // A caret that a collapse hid goes to the line that now stands for it.
  if (!Sci(SB::SCI_GETLINEVISIBLE, line)) {
    int shown = line;
    while (shown > 0 && !Sci(SB::SCI_GETLINEVISIBLE, shown))
      --shown;
    setCursorPosition(shown, 0);
  }
}

namespace {

// The text in the case a case command asks for, character by character: a
// character beyond the basic plane (its two UTF-16 halves) is changed as
// one, and every character keeps its length.
QString CaseChanged(const QString &Text, int Command, bool Title) {
  QString changed;
  changed.reserve(Text.size());
  bool startOfWord = true;
  for (qsizetype i = 0; i < Text.size();) {
    char32_t c = Text[i].unicode();
    qsizetype length = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(Text[i], Text[i + 1]);
      length = 2;
    }
    char32_t to = c;
    if (Title)
      to = startOfWord ? QChar::toUpper(c) : QChar::toLower(c);
    else if (Command == 365)
      to = QChar::toUpper(c);
    else if (Command == 366)
      to = QChar::toLower(c);
    else
      to = QChar::isUpper(c) ? QChar::toLower(c) : QChar::toUpper(c);
    // A change of case that would need another number of UTF-16 units is not made. ChangeCase puts
    // the selection back at its old positions and depends on equal lengths.
    if (QChar::requiresSurrogates(to) != (length == 2))
      to = c;
    changed += QStringView(QChar::fromUcs4(to));
    // Anything but a letter, a digit or a combining mark ends a word: new_table o'neil becomes
    // New_Table O'Neil. Leaving out the marks keeps the letter after an accented one small.
    startOfWord = !QChar::isLetterOrNumber(c) && QChar::category(c) != QChar::Mark_NonSpacing;
    i += length;
  }
  return changed;
}

} // namespace

void TSQLUniMemo::ChangeCase(int Command) {
  const bool word = Command == 362 || Command == 363;
  const bool title = Command == 363 || Command == 368;
  if (word && !hasSelectedText()) {
    // The word at the caret, or the one before it.
    const int byte = int(Sci(SB::SCI_GETCURRENTPOS));
    int start = int(Sci(SB::SCI_WORDSTARTPOSITION, byte, 1));
    int end = int(Sci(SB::SCI_WORDENDPOSITION, byte, 1));
    if (start == end) {
      // The caret touches no word, so the inner call goes back over the blanks or signs before it,
      // and the outer one from there to the start of the word.
      start = int(Sci(SB::SCI_WORDSTARTPOSITION, Sci(SB::SCI_WORDSTARTPOSITION, byte, 0), 1));
      end = int(Sci(SB::SCI_WORDENDPOSITION, start, 1));
    }
    Sci(SB::SCI_SETSEL, start, end);
  }
  // If there is still no selection, the character after the caret is taken.
  if (!hasSelectedText())
    Sci(SB::SCI_CHARRIGHTEXTEND);
  // Each range of the selection (a line of a column selection) is changed
  // in place; the characters keep their lengths, so the selection stays
  // where it was.
  struct TRange {
    // Places are kept as UTF-16 positions and not as bytes, since a change of case can alter the
    // byte length: a dotless i takes two bytes and its capital one. The two Space fields hold how
    // far an end lies past its line's text, as happens in column selections.
    int Anchor, Caret;
    long AnchorSpace, CaretSpace;
  };
  const auto range = [this](int Anchor, int Caret, int AnchorSpace, int CaretSpace) {
    return TRange{ByteToPos(int(Sci(Anchor))), ByteToPos(int(Sci(Caret))), Sci(AnchorSpace),
                  Sci(CaretSpace)};
  };
  const bool rectangular = Sci(SB::SCI_SELECTIONISRECTANGLE) != 0;
  const TRange rectangle =
      range(SB::SCI_GETRECTANGULARSELECTIONANCHOR, SB::SCI_GETRECTANGULARSELECTIONCARET,
            SB::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE,
            SB::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
  const int mainSelection = int(Sci(SB::SCI_GETMAINSELECTION));
  QList<TRange> ranges;
  for (int i = 0, n = int(Sci(SB::SCI_GETSELECTIONS)); i < n; ++i)
    ranges.append({ByteToPos(int(Sci(SB::SCI_GETSELECTIONNANCHOR, i))),
                   ByteToPos(int(Sci(SB::SCI_GETSELECTIONNCARET, i))),
                   Sci(SB::SCI_GETSELECTIONNANCHORVIRTUALSPACE, i),
                   Sci(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, i)});
  QList<TRange> backward = ranges;
  std::sort(backward.begin(), backward.end(), [](const TRange &A, const TRange &B) {
    return std::min(A.Anchor, A.Caret) > std::min(B.Anchor, B.Caret);
  });
  beginUndoAction();
  for (const TRange &r : backward) {
    const int start = std::min(r.Anchor, r.Caret), end = std::max(r.Anchor, r.Caret);
    const QString text = TextRange(start, end - start);
    const QString changed = CaseChanged(text, Command, title);
    if (changed == text)
      continue;
    const QByteArray utf8 = changed.toUtf8();
    SendScintilla(SB::SCI_SETTARGETRANGE, PosToByte(start), long(PosToByte(end)));
    SendScintilla(SB::SCI_REPLACETARGET, utf8.size(), utf8.constData());
  }
  endUndoAction();
  if (rectangular) {
    Sci(SB::SCI_SETRECTANGULARSELECTIONANCHOR, PosToByte(rectangle.Anchor));
    Sci(SB::SCI_SETRECTANGULARSELECTIONCARET, PosToByte(rectangle.Caret));
    Sci(SB::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, rectangle.AnchorSpace);
    Sci(SB::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, rectangle.CaretSpace);
    return;
  }
  for (int i = 0; i < ranges.size(); ++i) {
    const TRange &r = ranges[i];
    // The first message replaces the whole selection, the later ones add to it; both take the
    // caret before the anchor. An added range becomes the main one, so the old main selection is
    // named only after the loop.
    Sci(i == 0 ? SB::SCI_SETSELECTION : SB::SCI_ADDSELECTION, PosToByte(r.Caret),
        PosToByte(r.Anchor));
    Sci(SB::SCI_SETSELECTIONNANCHORVIRTUALSPACE, i, r.AnchorSpace);
    Sci(SB::SCI_SETSELECTIONNCARETVIRTUALSPACE, i, r.CaretSpace);
  }
  Sci(SB::SCI_SETMAINSELECTION, mainSelection);
}

void TSQLUniMemo::CommentLines(bool Comment) {
  int lineFrom, indexFrom, lineTo, indexTo;
  getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  if (lineFrom < 0) {
    lineFrom = lineTo = SelLine();
  } else if (indexTo == 0 && lineTo > lineFrom) {
    --lineTo; // a selection ending at a line start leaves that line alone
  }
  beginUndoAction();
  for (int l = lineFrom; l <= lineTo; ++l) {
    const QString line = LineText(l);
    const int start = PosOfLine(l);
    if (Comment) {
      // The closing mark goes in first, at the line's end; the start of the line is then still
      // where it was computed.
      SetSel(start + int(line.size()), start + int(line.size()));
      if (!FCommentFinish.isEmpty())
        replaceSelectedText(FCommentFinish);
      SetSel(start, start);
      replaceSelectedText(FCommentStart);
      continue;
    }
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(FCommentStart) ||
        (!FCommentFinish.isEmpty() && !trimmed.endsWith(FCommentFinish)))
      continue;
    // Again from the back: removing the closing mark leaves the offsets of the opening one in the
    // line valid. Lines that do not carry both marks have been passed over.
    if (!FCommentFinish.isEmpty()) {
      const int finish = int(line.lastIndexOf(FCommentFinish));
      SetSel(start + finish, start + finish + int(FCommentFinish.size()));
      replaceSelectedText(QString());
    }
    const int at = int(line.indexOf(FCommentStart));
    SetSel(start + at, start + at + int(FCommentStart.size()));
    replaceSelectedText(QString());
  }
  endUndoAction();
}

void TSQLUniMemo::SortLines(bool Ascending) {
  int lineFrom, indexFrom, lineTo, indexTo;
  getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  if (lineFrom < 0 || lineFrom == lineTo)
    return;
  // A selection that ends at the start of a line does not include that line.
  if (indexTo == 0)
    --lineTo;
  QStringList linesText;
  for (int l = lineFrom; l <= lineTo; ++l)
    linesText << LineText(l);
  // The comparison ignores case, and std::sort does not keep the order of equal elements, so lines
  // that differ only in case may change places.
  std::sort(linesText.begin(), linesText.end(), [Ascending](const QString &a, const QString &b) {
    return Ascending ? a.compare(b, Qt::CaseInsensitive) < 0
                     : a.compare(b, Qt::CaseInsensitive) > 0;
  });
  const int start = PosOfLine(lineFrom);
  // The end leaves out the last line's break, and join puts breaks only between the lines, so
  // their number stays the same.
  const int end = PosOfLine(lineTo) + int(LineText(lineTo).size());
  SetSel(start, end);
  // The lines keep the text's kind of line break.
  const long eol = Sci(SB::SCI_GETEOLMODE);
  replaceSelectedText(linesText.join(eol == SB::SC_EOL_CRLF ? QStringLiteral("\r\n")
                                     : eol == SB::SC_EOL_CR ? QStringLiteral("\r")
                                                            : QStringLiteral("\n")));
}

void TSQLUniMemo::FormatSQL() {
  // Replacing the text does not keep the bookmarks on their lines, so their positions are read
  // before and set again at the end, cut to the new length. The method needs a formatter, which
  // RunCommand checks.
  std::array<int, 10> bookmarks{};
  for (int n = 0; n < 10; ++n)
    bookmarks[size_t(n)] = BookmarkPos(n);
  if (OnReadFormatterParams)
    OnReadFormatterParams(FFormatter.get());
  beginUndoAction();
  if (hasSelectedText()) {
    const int start = SelStart();
    // The column the selection starts at on screen: the formatter's lines
    // after the first line up under it, tabs before it as wide as the
    // formatter counts them.
    const int line = LineOfPos(start);
    const QString before = LineText(line).left(start - PosOfLine(line));
    const int tab = FFormatter->TabSpaces();
    // A tab goes to the next multiple of the tab width: with a width of 4, two letters and a tab
    // give the columns 1, 2 and 4.
    int column = 0;
    for (const QChar c : before)
      column = c == QLatin1Char('\t') ? (column / tab + 1) * tab : column + 1;
    FFormatter->SetText(selectedText());
    const QString formatted = FFormatter->GetFormattedText(column);
    replaceSelectedText(formatted);
    // Selects the result, so that the formatted piece stays selected and the command can be
    // repeated on it.
    SetSel(start, start + int(formatted.size()));
  } else {
    FFormatter->SetText(text());
    const QString formatted = FFormatter->GetFormattedText(0);
    selectAll();
    replaceSelectedText(formatted);
  }
  endUndoAction();
  for (int n = 0; n < 10; ++n)
    if (bookmarks[size_t(n)] >= 0)
      SetBookmark(n, std::min(bookmarks[size_t(n)], TextLength()));
}

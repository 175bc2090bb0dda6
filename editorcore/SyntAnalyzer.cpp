/*
 * Reads a lexer definition from object text, splits a text into tokens by it and finds the blocks
 * they form. FromText runs Read and then Resolve, which turns names into indexes and word lists
 * into bit masks; scanning needs those results. NextToken then yields one token per call through
 * the expressions or the built-in SQL scanner, and AnalyzeBlocks runs the block rules over the
 * finished token list, taking the client's DELIMITER lines into account. TSyntAnalyzer holds the
 * current definition behind a mutex and mirrors its styles in editable records.
 */
#include "editorcore/SyntAnalyzer.h"

#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <map>

namespace {

[[noreturn]] void Fail(const QString &What) {
  throw ELexerError(What);
}

QString LineText(const TObjectTextValue &Value) {
  return QStringLiteral("Line %1: ").arg(Value.Line);
}

QString StringOf(const TObjectTextValue &Value) {
  if (Value.Kind != TObjectTextValue::vkString && Value.Kind != TObjectTextValue::vkIdent)
    Fail(LineText(Value) + QStringLiteral("a text expected"));
  return Value.Text;
}

bool BoolOf(const TObjectTextValue &Value) {
  if (Value.Kind != TObjectTextValue::vkIdent ||
      (Value.Text.compare(u"True", Qt::CaseInsensitive) != 0 &&
       Value.Text.compare(u"False", Qt::CaseInsensitive) != 0))
    Fail(LineText(Value) + QStringLiteral("True or False expected"));
  return Value.IsTrue();
}

template <class Enum, size_t N>
Enum EnumOf(const TObjectTextValue &Value, const std::pair<const char *, Enum> (&Names)[N]) {
  for (const auto &[name, value] : Names)
    if (Value.Text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return value;
  Fail(LineText(Value) + QStringLiteral("unknown value \"%1\"").arg(Value.Text));
}

// Colour names of the definitions: the basic colours, the system colours
// by their names, or "#RRGGBB".
TColor ColorOf(const TObjectTextValue &Value) {
  using namespace Graphics;
  static const std::map<QString, TColor> names = {
      {QStringLiteral("clblack"), clBlack},
      {QStringLiteral("clmaroon"), clMaroon},
      {QStringLiteral("clgreen"), clGreen},
      {QStringLiteral("clolive"), clOlive},
      {QStringLiteral("clnavy"), clNavy},
      {QStringLiteral("clpurple"), clPurple},
      {QStringLiteral("clteal"), clTeal},
      {QStringLiteral("clgray"), clGray},
      {QStringLiteral("clsilver"), clSilver},
      {QStringLiteral("clred"), clRed},
      {QStringLiteral("cllime"), clLime},
      {QStringLiteral("clyellow"), clYellow},
      {QStringLiteral("clblue"), clBlue},
      {QStringLiteral("clfuchsia"), clFuchsia},
      {QStringLiteral("claqua"), clAqua},
      {QStringLiteral("clwhite"), clWhite},
      {QStringLiteral("clmoneygreen"), clMoneyGreen},
      {QStringLiteral("clnone"), clNone},
      {QStringLiteral("clwindow"), clWindow},
      {QStringLiteral("clwindowtext"), clWindowText},
      {QStringLiteral("clhighlight"), clHighlight},
      {QStringLiteral("clhighlighttext"), clHighlightText},
      {QStringLiteral("clgraytext"), clGrayText},
      {QStringLiteral("clinfotext"), clInfoText},
      {QStringLiteral("clinfobk"), clInfoBk},
      {QStringLiteral("clhotlight"), clHotLight},
  };
  // A text of exactly seven characters with # in front is read as hexadecimal: in "#FF8000" red is
  // 0xFF, green 0x80 and blue 0. If the digits do not parse, the text falls through to the name
  // lookup, where a quoted value is refused.
  if (Value.Kind == TObjectTextValue::vkString && Value.Text.size() == 7 &&
      Value.Text.startsWith(u'#')) {
    bool ok = false;
    const uint rgb = Value.Text.mid(1).toUInt(&ok, 16);
    if (ok)
      return RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
  }
  const auto it = names.find(Value.Text.toLower());
  if (Value.Kind != TObjectTextValue::vkIdent || it == names.end())
    Fail(LineText(Value) + QStringLiteral("unknown colour \"%1\"").arg(Value.Text));
  return it->second;
}

const TObjectTextValue &CollectionOf(const TObjectTextValue &Value) {
  if (Value.Kind != TObjectTextValue::vkCollection)
    Fail(LineText(Value) + QStringLiteral("a collection expected"));
  return Value;
}

[[noreturn]] void UnknownProperty(const QString &Name, const TObjectTextValue &Value) {
  Fail(LineText(Value) + QStringLiteral("unknown property \"%1\"").arg(Name));
}

TSyntStyle ReadStyle(const TObjectTextNode &Node) {
  TSyntStyle style;
  static const std::pair<const char *, TFormatType> formatTypes[] = {
      {"ftCustomFont", ftCustomFont},
      {"ftFontAttr", ftFontAttr},
      {"ftColor", ftColor},
      {"ftBackGround", ftBackGround}};
  static const std::pair<const char *, TFontStyle> fontStyles[] = {{"fsBold", fsBold},
                                                                   {"fsItalic", fsItalic},
                                                                   {"fsUnderline", fsUnderline},
                                                                   {"fsStrikeOut", fsStrikeOut}};
  for (const auto &[name, value] : Node.Properties) {
    const QString key = name.toLower();
    if (key == u"displayname") {
      style.DisplayName = StringOf(value);
    } else if (key == u"enabled") {
      style.Enabled = BoolOf(value);
    } else if (key == u"formattype") {
      style.FormatType = EnumOf(value, formatTypes);
    } else if (key == u"font.name") {
      style.FontName = StringOf(value);
    } else if (key == u"font.height") {
      style.FontHeight = value.ToInt();
    } else if (key == u"font.color") {
      style.FontColor = ColorOf(value);
    } else if (key == u"font.style") {
      for (const QString &member : value.Items) {
        TObjectTextValue m;
        m.Text = member;
        m.Line = value.Line;
        style.FontStyle |= EnumOf(m, fontStyles);
      }
    } else if (key == u"bgcolor") {
      style.BgColor = ColorOf(value);
    } else {
      UnknownProperty(name, value);
    }
  }
  return style;
}

// The token types are kept twice, as a list and as a bit mask for the block analysis. Types 2 and
// 5 give TypeMask 0x24; a type has to lie in 0 to 31 to have a bit in it. A mask of 0 accepts any
// type.
TBlockCondition ReadCondition(const TObjectTextNode &Node) {
  TBlockCondition condition;
  static const std::pair<const char *, TConditionType> types[] = {
      {"tcEqual", tcEqual}, {"tcNotEqual", tcNotEqual}, {"tcSkip", tcSkip}};
  for (const auto &[name, value] : Node.Properties) {
    const QString key = name.toLower();
    if (key == u"condtype") {
      condition.CondType = EnumOf(value, types);
    } else if (key == u"tokentypes") {
      for (const QString &member : value.Items) {
        bool ok = false;
        const int type = member.toInt(&ok);
        if (!ok || type < 0 || type > 31)
          Fail(LineText(value) + QStringLiteral("token type %1 out of range").arg(member));
        condition.TokenTypes << type;
        condition.TypeMask |= 1u << type;
      }
    } else if (key == u"taglist") {
      condition.TagList = value.Items;
    } else {
      UnknownProperty(name, value);
    }
  }
  return condition;
}

TBlockRule ReadBlockRule(const TObjectTextNode &Node) {
  TBlockRule rule;
  static const std::pair<const char *, TBlockType> blockTypes[] = {
      {"btTagDetect", btTagDetect}, {"btRangeStart", btRangeStart}, {"btRangeEnd", btRangeEnd}};
  for (const auto &[name, value] : Node.Properties) {
    const QString key = name.toLower();
    if (key == u"displayname")
      rule.DisplayName = StringOf(value);
    else if (key == u"enabled")
      rule.Enabled = BoolOf(value);
    else if (key == u"blocktype")
      rule.BlockType = EnumOf(value, blockTypes);
    else if (key == u"conditionlist")
      for (const auto &item : CollectionOf(value).Nodes)
        rule.ConditionList.push_back(ReadCondition(*item));
    else if (key == u"tokentype")
      rule.TokenType = value.ToInt();
    else if (key == u"stylename")
      rule.StyleName = StringOf(value);
    else if (key == u"blockname")
      rule.BlockName = StringOf(value);
    else if (key == u"strictparent")
      rule.StrictParent = BoolOf(value);
    else if (key == u"notparent")
      rule.NotParent = BoolOf(value);
    else if (key == u"blockend")
      rule.BlockEnd = StringOf(value);
    else if (key == u"endoftextclose")
      rule.EndOfTextClose = BoolOf(value);
    else if (key == u"notcollapsed")
      rule.NotCollapsed = BoolOf(value);
    else if (key == u"dynselectmin")
      rule.DynSelectMin = BoolOf(value);
    else if (key == u"dynhighlight")
      rule.DynHighlight = StringOf(value);
    else if (key == u"highlightpos")
      rule.HighlightPos = StringOf(value);
    else
      UnknownProperty(name, value);
  }
  // The upper limit keeps a detected type inside the 32-bit type masks. A negative type is let
  // through, because the analysis takes it as "leave the token's type alone".
  if (rule.TokenType > 31)
    Fail(QStringLiteral("Block rule \"%1\": token type out of range").arg(rule.DisplayName));
  return rule;
}

// Wider than IsPcreSpace: it takes Unicode blanks such as the no-break space as well. It skips the
// gaps between tokens, while IsPcreSpace decides whether "--" opens a comment.
inline bool IsBlank(QChar c) {
  return c.isSpace();
}

// The blanks of the expressions' \s.
inline bool IsPcreSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

inline bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

inline bool IsHexDigit(QChar c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Beyond ASCII, the server takes letters, marks and digits of every script
// into an unquoted name (Grüße, таблица, 表), the first character too; a
// character outside the basic plane it does not.
inline bool IsWideNameChar(QChar c) {
  return c.unicode() >= 0x80 && (c.isLetterOrNumber() || c.isMark());
}

inline bool IsNameStart(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || IsWideNameChar(c);
}

// A dollar sign may continue a name but not begin one, which is why "END$$" can be one token and
// AnalyzeBlocks has to part the word from the delimiter.
inline bool IsNameChar(QChar c) {
  return IsNameStart(c) || IsDigit(c) || c == u'$';
}

// A character no rule matched: one token (both halves of a surrogate pair).
int UnknownLength(const QString &Text, int Pos) {
  return Text[Pos].isHighSurrogate() && Pos + 1 < Text.size() && Text[Pos + 1].isLowSurrogate() ? 2
                                                                                                : 1;
}

} // namespace

// ---------------------------------------------------------------------------
// TLexerDefinition

std::shared_ptr<const TLexerDefinition> TLexerDefinition::Empty() {
  // One shared instance without rules. Scanning with it yields unknown tokens of one character
  // (two for a surrogate pair) and no end-of-text token.
  static const auto empty = std::make_shared<const TLexerDefinition>();
  return empty;
}

std::shared_ptr<const TLexerDefinition> TLexerDefinition::FromText(const QString &Text) {
  auto definition = std::make_shared<TLexerDefinition>();
  try {
    definition->Read(*ReadObjectText(Text));
  } catch (const EObjectTextError &e) {
    Fail(e.Message());
  }
  definition->Resolve();
  return definition;
}

void TLexerDefinition::Read(const TObjectTextNode &Root) {
  for (const auto &[name, value] : Root.Properties) {
    const QString key = name.toLower();
    if (key == u"lexername")
      LexerName = StringOf(value);
    else if (key == u"extentions")
      Extentions = StringOf(value);
    else if (key == u"gramma")
      Gramma = StringOf(value);
    else if (key == u"markedblockstyle")
      MarkedBlockStyle = StringOf(value);
    else if (key == u"searchmatchstyle")
      SearchMatchStyle = StringOf(value);
    else if (key == u"currentlinestyle")
      CurrentLineStyle = StringOf(value);
    else if (key == u"defaultstylename")
      DefaultStyleName = StringOf(value);
    else if (key == u"restartfromlinestart")
      RestartFromLineStart = BoolOf(value);
    else if (key == u"parseendofline")
      ParseEndOfLine = BoolOf(value);
    else if (key == u"tokenscanner")
      TokenScanner = StringOf(value);
    else if (key == u"oninitlexer" || key == u"onadjustrange")
      ; // handlers of the owner, bound in code
    else if (key == u"tokentypenames")
      TokenTypeNames = value.Items;
    else if (key == u"formats")
      for (const auto &item : CollectionOf(value).Nodes)
        Formats.push_back(ReadStyle(*item));
    else if (key == u"tokenrules")
      for (const auto &item : CollectionOf(value).Nodes) {
        TTokenRule rule;
        for (const auto &[n, v] : item->Properties) {
          const QString k = n.toLower();
          if (k == u"displayname")
            rule.DisplayName = StringOf(v);
          else if (k == u"stylename")
            rule.StyleName = StringOf(v);
          else if (k == u"tokentype")
            rule.TokenType = v.ToInt();
          else if (k == u"expression")
            rule.Expression = StringOf(v);
          else
            UnknownProperty(n, v);
        }
        TokenRules.push_back(std::move(rule));
      }
    else if (key == u"blockrules")
      for (const auto &item : CollectionOf(value).Nodes)
        BlockRules.push_back(ReadBlockRule(*item));
    else
      UnknownProperty(name, value);
  }
}

// The comparison is exact, letter case included, and the first entry wins among equal names. The
// same holds for the two lookups below; -1 stands for not found.
int TLexerDefinition::StyleIndex(const QString &Name) const {
  for (size_t i = 0; i < Formats.size(); ++i)
    if (Formats[i].DisplayName == Name)
      return int(i);
  return -1;
}

int TLexerDefinition::TokenRuleIndex(const QString &Name) const {
  for (size_t i = 0; i < TokenRules.size(); ++i)
    if (TokenRules[i].DisplayName == Name)
      return int(i);
  return -1;
}

int TLexerDefinition::BlockRuleIndex(const QString &Name) const {
  for (size_t i = 0; i < BlockRules.size(); ++i)
    if (BlockRules[i].DisplayName == Name)
      return int(i);
  return -1;
}

// Turns the names read before into indexes and compiles what scanning needs. It has to run after
// Read, when the lists no longer grow. An empty name gives -1, which means no style or no block; a
// name that leads nowhere stops the load.
void TLexerDefinition::Resolve() {
  auto styleOf = [this](const QString &name, const QString &owner) {
    if (name.isEmpty())
      return -1;
    const int index = StyleIndex(name);
    if (index < 0)
      Fail(QStringLiteral("%1: no style \"%2\"").arg(owner, name));
    return index;
  };
  for (TTokenRule &rule : TokenRules) {
    const QString owner = QStringLiteral("Token rule \"%1\"").arg(rule.DisplayName);
    rule.Style = styleOf(rule.StyleName, owner);
    rule.RegExp = QRegularExpression(rule.Expression, QRegularExpression::CaseInsensitiveOption);
    if (!rule.RegExp.isValid())
      Fail(QStringLiteral("%1: %2").arg(owner, rule.RegExp.errorString()));
    if (rule.TokenType < 0 || rule.TokenType > 31)
      Fail(QStringLiteral("%1: token type out of range").arg(owner));
  }
  // Equal tag lists share a bit.
  std::map<QStringList, int> lists;
  for (TBlockRule &rule : BlockRules) {
    const QString owner = QStringLiteral("Block rule \"%1\"").arg(rule.DisplayName);
    rule.Style = styleOf(rule.StyleName, owner);
    auto ruleOf = [&](const QString &name) {
      if (name.isEmpty())
        return -1;
      const int index = BlockRuleIndex(name);
      if (index < 0)
        Fail(QStringLiteral("%1: no block rule \"%2\"").arg(owner, name));
      return index;
    };
    rule.Block = ruleOf(rule.BlockName);
    rule.BlockEndRule = ruleOf(rule.BlockEnd);
    // The analysis reads ConditionList[0] of each enabled rule without asking, so a rule without
    // conditions has to be switched off here.
    if (rule.Enabled && rule.ConditionList.empty())
      rule.Enabled = false;
    for (TBlockCondition &condition : rule.ConditionList) {
      if (condition.TagList.isEmpty())
        continue;
      // Upper case and sorting make lists equal that differ only in case or order: "end, Begin"
      // and "BEGIN, END" share one key and so one bit.
      QStringList upper;
      for (const QString &tag : condition.TagList)
        upper << tag.toUpper();
      upper.sort();
      // The size is taken before the insertion, so the first list gets bit 0 and the 64th bit 63;
      // one more would not fit into the 64-bit word mask.
      auto [it, added] = lists.emplace(upper, int(lists.size()));
      if (added && it->second >= 64)
        Fail(QStringLiteral("%1: more than 64 different tag lists").arg(owner));
      condition.TagBit = it->second;
      if (added)
        for (const QString &word : upper) {
          // A word collects the bits of all lists it is in: in lists 0 and 3 it has the mask 9.
          // The longest word lets WordMask turn down longer tokens without a lookup.
          FWordMasks[word] |= quint64(1) << it->second;
          FLongestWord = std::max(FLongestWord, int(word.size()));
        }
    }
  }

  FStringRule = TokenRuleIndex(QStringLiteral("String"));
  FDQStringRule = TokenRuleIndex(QStringLiteral("DQString"));
  FNameRule = TokenRuleIndex(QStringLiteral("Any name"));
  FEndOfStatementRule = TokenRuleIndex(QStringLiteral("End of statement"));
  FEndOfStatementType =
      FEndOfStatementRule >= 0 ? TokenRules[size_t(FEndOfStatementRule)].TokenType : -1;
  // The end-of-text rule is the first whose expression matches an empty text. It stays -1 if there
  // is none, and scanning then just stops at the end.
  FEndOfTextRule = -1;
  for (size_t i = 0; i < TokenRules.size(); ++i)
    if (TokenRules[i].RegExp.match(QString()).hasMatch()) {
      FEndOfTextRule = int(i);
      break;
    }

  if (!TokenScanner.isEmpty()) {
    if (TokenScanner.compare(u"SQL", Qt::CaseInsensitive) != 0)
      Fail(QStringLiteral("No token scanner \"%1\"").arg(TokenScanner));
    auto rule = [this](const char *name) {
      const int index = TokenRuleIndex(QLatin1String(name));
      if (index < 0)
        Fail(QStringLiteral("The SQL token scanner needs the token rule \"%1\"")
                 .arg(QLatin1String(name)));
      return index;
    };
    FScanner.String = rule("String");
    FScanner.DQString = rule("DQString");
    FScanner.QuotedName = rule("Any quoted name");
    FScanner.Name = rule("Any name");
    FScanner.Float = rule("Float");
    FScanner.Hex = rule("Hexadecimal");
    FScanner.Integer = rule("Integer");
    FScanner.Comment = rule("Comment");
    FScanner.LineComment = rule("Singleline comment");
    FScanner.Symbol = rule("Symbol");
    FScanner.EndOfStatement = rule("End of statement");
    FScanner.Valid = true;
  }
}

// Looks the word up in upper case without allocating: the letters go to a buffer on the stack, and
// the QString is a mere view of it that must not outlive this call. A word in no list gives 0, so
// no tag bit is set for it.
quint64 TLexerDefinition::WordMask(QStringView Word) const {
  if (Word.isEmpty() || Word.size() > FLongestWord)
    return 0;
  QChar buffer[128];
  const qsizetype n = std::min<qsizetype>(Word.size(), 128);
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Word[i];
    buffer[i] = c.unicode() < 0x80 ? QChar(c >= u'a' && c <= u'z' ? c.unicode() - 32 : c.unicode())
                                   : c.toUpper();
  }
  return FWordMasks.value(QString::fromRawData(buffer, n), 0);
}

// Skips blanks, then has one of the two scanners fill in the rule and the bounds, and adds type
// and style from the rule. Pos moves behind the token. At the end of the text an end-of-text rule
// yields a token of length 0 and Pos stays there, so the next call yields it again and the caller
// has to stop on it; without such a rule the result is false.
bool TLexerDefinition::NextToken(const QString &Text, int &Pos, TSyntToken &Token, bool UseScanner,
                                 bool NoBackslashEscapes) const {
  const int length = int(Text.size());
  while (Pos < length && IsBlank(Text[Pos]))
    ++Pos;
  const bool found = UseScanner && FScanner.Valid
                         ? ScanBuiltIn(Text, Pos, Token, NoBackslashEscapes)
                         : ScanExpressions(Text, Pos, Token, NoBackslashEscapes);
  if (!found)
    return false;
  Token.TokenType = RuleTokenType(Token.Rule);
  Token.Style = Token.Rule >= 0 ? TokenRules[size_t(Token.Rule)].Style : -1;
  Token.StatementStart = false;
  Pos = Token.EndPos;
  return true;
}

namespace {

// The end of a string that opens at Pos with its quote: at the quote that
// closes it, or at the end of the text. A doubled quote stands for one; a
// backslash takes the character after it in, unless backslashes are no
// escapes.
int QuotedEnd(const QString &Text, int Pos, bool BackslashEscapes) {
  const int length = int(Text.size());
  const QChar *s = Text.constData();
  const QChar q = s[Pos];
  int i = Pos + 1;
  // For the text 'a\' b' the result is 7 with escapes, since the second quote is taken in, and 4
  // without them. In 'it''s' the doubled quote is stepped over and the result is 7.
  while (i < length) {
    const QChar ch = s[i];
    if (ch == u'\\' && BackslashEscapes) {
      if (i + 1 >= length)
        break; // a lone backslash at the end is no part of the string
      i += 2;
    } else if (ch == q) {
      if (i + 1 < length && s[i + 1] == q) {
        i += 2;
      } else {
        ++i;
        break;
      }
    } else {
      ++i;
    }
  }
  return i;
}

} // namespace

// The first rule in the definition's order that matches at Pos wins, not the longest match, so the
// order of TokenRules decides between rules that can start alike. At the end of the text only the
// end-of-text rule is tried.
bool TLexerDefinition::ScanExpressions(const QString &Text, int &Pos, TSyntToken &Token,
                                       bool NoBackslashEscapes) const {
  const int length = int(Text.size());
  for (size_t i = 0; i < TokenRules.size(); ++i) {
    if (Pos >= length && int(i) != FEndOfTextRule)
      continue;
    // Without the check of the whole subject on every call, which would make
    // a scan quadratic in the text's length.
    const QRegularExpressionMatch m =
        TokenRules[i].RegExp.match(Text, Pos, QRegularExpression::NormalMatch,
                                   QRegularExpression::AnchorAtOffsetMatchOption |
                                       QRegularExpression::DontCheckSubjectStringMatchOption);
    // A zero-length match is the end of the text only.
    if (m.hasMatch() && (m.capturedLength() > 0 || Pos >= length)) {
      Token.StartPos = Pos;
      Token.EndPos = Pos + int(m.capturedLength());
      Token.Rule = int(i);
      // The expressions read a backslash as an escape.
      if (NoBackslashEscapes && (Token.Rule == FStringRule || Token.Rule == FDQStringRule) &&
          (Text[Pos] == u'\'' || Text[Pos] == u'"'))
        Token.EndPos = QuotedEnd(Text, Pos, false);
      return true;
    }
  }
  if (Pos >= length)
    return false;
  Token.StartPos = Pos;
  Token.EndPos = Pos + UnknownLength(Text, Pos);
  Token.Rule = -1;
  return true;
}

// The SQL scanner: the tokens of the definition's twelve SQL rules, tried in
// their order, without running the expressions.
bool TLexerDefinition::ScanBuiltIn(const QString &Text, int &Pos, TSyntToken &Token,
                                   bool NoBackslashEscapes) const {
  const int length = int(Text.size());
  const QChar *s = Text.constData();
  Token.StartPos = Pos;
  auto done = [&](int rule, int end) {
    Token.Rule = rule;
    Token.EndPos = end;
    return true;
  };
  if (Pos >= length)
    return FEndOfTextRule >= 0 && done(FEndOfTextRule, length);
  const QChar c = s[Pos];
  auto quoted = [&](int rule) { return done(rule, QuotedEnd(Text, Pos, !NoBackslashEscapes)); };
  auto digitsFrom = [&](int i) {
    while (i < length && IsDigit(s[i]))
      ++i;
    return i;
  };
  // e, an optional sign and digits: the end, or -1.
  auto exponentAt = [&](int i) {
    if (i >= length || (s[i] != u'e' && s[i] != u'E'))
      return -1;
    ++i;
    if (i < length && (s[i] == u'+' || s[i] == u'-'))
      ++i;
    if (i >= length || !IsDigit(s[i]))
      return -1;
    return digitsFrom(i);
  };
  auto lineEnd = [&](int i) {
    while (i < length && s[i] != u'\r' && s[i] != u'\n')
      ++i;
    return i;
  };

  switch (c.unicode()) {
  case '\'':
    return quoted(FScanner.String);
  case '"':
    return quoted(FScanner.DQString);
  // For `a``b without a closing backquote the pair at offset 2 is remembered, so the token is `a`
  // with three characters; the rest, `b, has no pair either, and its backquote becomes an unknown
  // token through the break.
  case '`': {
    // Doubled backquotes stand for one; without a closing backquote the
    // expression backs up to the last doubled pair, whose first one closes.
    int lastPair = -1;
    for (int i = Pos + 1;;) {
      const int k = int(Text.indexOf(u'`', i));
      if (k < 0)
        break;
      if (k + 1 < length && s[k + 1] == u'`') {
        lastPair = k;
        i = k + 2;
        continue;
      }
      return done(FScanner.QuotedName, k + 1);
    }
    if (lastPair >= 0)
      return done(FScanner.QuotedName, lastPair + 1);
    break;
  }
  case ';':
    return done(FScanner.EndOfStatement, Pos + 1);
  case '#':
    return done(FScanner.LineComment, lineEnd(Pos + 1));
  case '-':
    // Two dashes open a comment only with a blank behind them: 5--2 holds two minus symbols. The
    // search for the line end begins at that blank, because it may be the line break itself.
    if (Pos + 2 < length && s[Pos + 1] == u'-' && IsPcreSpace(s[Pos + 2]))
      return done(FScanner.LineComment, lineEnd(Pos + 2));
    return done(FScanner.Symbol, Pos + 1);
  case '/':
    if (Pos + 1 < length && s[Pos + 1] == u'*') {
      const int close = int(Text.indexOf(QLatin1String("*/"), Pos + 2));
      if (close >= 0)
        return done(FScanner.Comment, close + 2);
      // \Z: the end of the text, or before a line feed that ends it.
      const int end = Text.endsWith(u'\n') ? length - 1 : length;
      return done(FScanner.Comment, std::max(end, Pos + 2));
    }
    return done(FScanner.Symbol, Pos + 1);
  case '.':
  case ',':
  case ':':
  case '(':
  case ')':
  case '@':
  case '=':
  case '<':
  case '>':
  case '+':
  case '*':
    return done(FScanner.Symbol, Pos + 1);
  default:
    break;
  }
  if (IsNameStart(c)) {
    int i = Pos + 1;
    while (i < length && IsNameChar(s[i]))
      ++i;
    return done(FScanner.Name, i);
  }
  if (IsDigit(c)) {
    const int j = digitsFrom(Pos);
    // A point belongs to a number only with digits on both sides: 1.5e+3 is one float, 1.5e gives
    // the float 1.5 and then the name e, and 1. gives an integer and a symbol.
    if (j + 1 < length && s[j] == u'.' && IsDigit(s[j + 1])) {
      const int k = digitsFrom(j + 1);
      const int e = exponentAt(k);
      return done(FScanner.Float, e >= 0 ? e : k);
    }
    // Without a point, an exponent needs at least two digits in front of it: 12e5 is one float,
    // while 1e5 gives the integer 1 and the name e5.
    if (j - Pos >= 2) {
      const int e = exponentAt(j);
      if (e >= 0)
        return done(FScanner.Float, e);
    }
    if (c == u'0' && Pos + 2 < length && (s[Pos + 1] == u'x' || s[Pos + 1] == u'X') &&
        IsHexDigit(s[Pos + 2])) {
      int i = Pos + 2;
      while (i < length && IsHexDigit(s[i]))
        ++i;
      return done(FScanner.Hex, i);
    }
    return done(FScanner.Integer, j);
  }
  return done(-1, Pos + UnknownLength(Text, Pos));
}

// Tells whether the client's delimiter ends at this token's end. It compares the text before
// EndPos, not just the token, so a delimiter that the scanner splits is found at its last piece:
// with "//" the second "/" matches. Comments (type 1), strings, backquoted names and empty tokens
// are ruled out, and so is an empty delimiter, which stands for the plain semicolon.
bool TLexerDefinition::EndsWithDelimiter(const QString &Text, const TSyntToken &T,
                                         const QString &Delimiter) const {
  const int type = RuleTokenType(T.Rule);
  if (Delimiter.isEmpty() || type == 1 || T.Rule == FStringRule || T.Rule == FDQStringRule ||
      T.Length() == 0 || Text[T.StartPos] == u'`')
    return false;
  const int from = T.EndPos - int(Delimiter.size());
  return from >= 0 &&
         QStringView(Text).mid(from, Delimiter.size()).compare(Delimiter, Qt::CaseInsensitive) == 0;
}

// Recognises a DELIMITER line at token I. On success Next is the new delimiter, empty for ";", and
// LastOnLine the last token on the line that is no comment; on false both are without meaning.
// Delimiter is the one in force before the line, needed to tell whether the previous statement has
// ended.
bool TLexerDefinition::IsDelimiterCommand(const QString &Text, const TTokenList &Tokens, int I,
                                          const QString &Delimiter, QString &Next,
                                          int &LastOnLine) const {
  const TSyntToken t = Tokens.At(I);
  if (FNameRule < 0 || t.Rule != FNameRule || t.Length() != 9 ||
      QStringView(Text)
              .mid(t.StartPos, 9)
              .compare(QLatin1String("DELIMITER"), Qt::CaseInsensitive) != 0)
    return false;
  // The word begins a statement: what comes before it (comments aside)
  // ended one.
  for (int j = I - 1; j >= 0; --j) {
    const TSyntToken before = Tokens.At(j);
    if (RuleTokenType(before.Rule) == 1)
      continue;
    if (before.Rule != FEndOfStatementRule && !EndsWithDelimiter(Text, before, Delimiter))
      return false;
    break;
  }
  // The delimiter is the first word after it on its line.
  qsizetype lineEnd = Text.indexOf(u'\n', t.EndPos);
  if (lineEnd < 0)
    lineEnd = Text.size();
  if (t.EndPos >= lineEnd || !Text[t.EndPos].isSpace())
    return false;
  const QString rest = Text.mid(t.EndPos, lineEnd - t.EndPos).trimmed();
  qsizetype end = 0;
  while (end < rest.size() && !rest[end].isSpace())
    ++end;
  if (end == 0)
    return false;
  Next = rest.left(end) == u";" ? QString() : rest.left(end);
  LastOnLine = -1;
  for (int k = I + 1; k < Tokens.Count(); ++k) {
    const TSyntToken after = Tokens.At(k);
    if (after.StartPos >= lineEnd || after.Length() == 0)
      break;
    if (RuleTokenType(after.Rule) != 1)
      LastOnLine = k;
  }
  return LastOnLine > I;
}

// Forgets what a change at Pos can touch. Commands are kept in text order, so popping from the
// back is enough. One whose line ends exactly at Pos goes too, since text added there may lengthen
// its delimiter. With Scanned at 200 and a change at 50, the search resumes at 41 or earlier.
void TLexerDefinition::TDelimiterCommands::ChangedAt(int Pos) {
  while (!Commands.empty() && Commands.back().LineEnd >= Pos) {
    Scanned = std::min(Scanned, Commands.back().WordStart);
    Commands.pop_back();
  }
  // A word that now reaches over the change is looked for again.
  Scanned = std::min(Scanned, std::max(Pos - 9, 0));
}

QString TLexerDefinition::DelimiterBefore(const QString &Text, const TTokenList &Tokens, int I,
                                          TDelimiterCommands &Known) const {
  if (I <= 0 || FEndOfStatementType < 0)
    return QString();
  const int at = Tokens.At(I).StartPos;
  // Only the places that spell the word can hold a command.
  if (Known.Scanned < at) {
    for (qsizetype p = Known.Scanned;; p += 9) {
      p = QStringView(Text).left(at).indexOf(QLatin1String("DELIMITER"), p, Qt::CaseInsensitive);
      if (p < 0)
        break;
      // The place counts only if a token starts right there: a word inside a string or a comment
      // lies within a longer token and is passed over.
      const int k = Tokens.IndexAtPos(int(p));
      const QString current = Known.Commands.empty() ? QString() : Known.Commands.back().Delimiter;
      QString next;
      int last = -1;
      if (k >= 0 && Tokens.At(k).StartPos == int(p) &&
          IsDelimiterCommand(Text, Tokens, k, current, next, last)) {
        qsizetype lineEnd = Text.indexOf(u'\n', p);
        Known.Commands.push_back({int(p), int(lineEnd < 0 ? Text.size() : lineEnd), next});
      }
    }
    Known.Scanned = at;
  }
  for (auto c = Known.Commands.crbegin(); c != Known.Commands.crend(); ++c)
    if (c->WordStart < at)
      return c->Delimiter;
  return QString();
}

// Works in passes over the tokens First to Last: collect them without comments, run the block
// rules from left to right with a stack of open blocks, store the final types and styles, then
// return the ranges. Inside, K values count in w, where comments leave no gap; Index leads back to
// the token list. Identifiers, if given, receives the type 2 tokens inside a range, and Known lets
// DelimiterBefore reuse earlier searches.
std::vector<TSyntRange> TLexerDefinition::AnalyzeBlocks(const QString &Text, TTokenList &Tokens,
                                                        int First, int Last,
                                                        std::vector<int> *Identifiers,
                                                        TDelimiterCommands *Known) const {
  // How a token ends a statement under the client's delimiter: not, as the
  // end-of-statement token (the delimiter alone, or the last token of a
  // DELIMITER line), or after being the word in front of the delimiter.
  enum TDelimiterEnd : quint8 { deNone, deEnd, deWordAndEnd };
  struct TWork {
    int Index;
    int Type;
    int Style;
    quint64 Mask;
    TDelimiterEnd Ends = deNone;
  };
  std::vector<TWork> w;
  w.reserve(size_t(std::max(Last - First + 1, 0)));
  // Comments take no part: they keep their rule's type and style.
  std::vector<std::pair<int, int>> comments; // index, style
  TDelimiterCommands fresh;
  QString delimiter = DelimiterBefore(Text, Tokens, First, Known ? *Known : fresh);
  int commandLast = -1; // the last token of the DELIMITER line being read
  QString nextDelimiter;
  Tokens.ForEach(First, Last, [&](int i, const TSyntToken &t) {
    // Type and style come from the rule, not from the stored token, so a second analysis does not
    // build on what the first one wrote.
    const int type = RuleTokenType(t.Rule);
    const int style = t.Rule >= 0 ? TokenRules[size_t(t.Rule)].Style : -1;
    if (type == 1) {
      comments.emplace_back(i, style);
      return;
    }
    TWork work{i, type, style, WordMask(QStringView(Text).mid(t.StartPos, t.Length()))};
    if (FEndOfStatementType >= 0) {
      // Inside a DELIMITER line tokens are not tested for the delimiter. For "DELIMITER $$" with
      // each $ a token, the first $ passes, the second ends the statement, and only then does the
      // new delimiter take effect.
      if (commandLast >= 0) {
        if (i == commandLast) {
          work.Ends = deEnd;
          delimiter = nextDelimiter;
          commandLast = -1;
        }
      } else if (t.Rule == FNameRule && t.Length() == 9 &&
                 IsDelimiterCommand(Text, Tokens, i, delimiter, nextDelimiter, commandLast)) {
      } else if (type != FEndOfStatementType && EndsWithDelimiter(Text, t, delimiter)) {
        // "END$$" leaves 5 - 2 = 3 characters, the word END, whose mask replaces that of the whole
        // token. A count of 0 is the delimiter alone; a negative one, such as 1 - 2 for the second
        // "/" of "//", is its last piece. Both are a plain end.
        const int word = t.Length() - int(delimiter.size());
        work.Ends = word > 0 ? deWordAndEnd : deEnd;
        if (word > 0)
          work.Mask = WordMask(QStringView(Text).mid(t.StartPos, word));
      }
      if (work.Ends == deEnd) {
        work.Type = FEndOfStatementType;
        work.Mask = 0;
      }
    }
    w.push_back(work);
  });

  // An empty type mask or a TagBit below 0 asks nothing. tcNotEqual negates both tests together:
  // with type 2 and the list AS it fails only for a type 2 token AS.
  auto condOk = [](const TBlockCondition &c, const TWork &x) {
    const bool m = (c.TypeMask == 0 || ((c.TypeMask >> x.Type) & 1)) &&
                   (c.TagBit < 0 || ((x.Mask >> c.TagBit) & 1));
    return c.CondType == tcNotEqual ? !m : m;
  };
  auto skipOk = [](const TBlockCondition &c, const TWork &x) {
    return (c.TypeMask == 0 || ((c.TypeMask >> x.Type) & 1)) &&
           (c.TagBit < 0 || ((x.Mask >> c.TagBit) & 1));
  };
  // The first condition is tested on token k and the others on the tokens before it, going left.
  // For CREATE TEMPORARY TABLE with the conditions TABLE, skip TEMPORARY, CREATE, it starts at
  // TABLE, skips one token and matches at CREATE. There is no going back once tokens are skipped.
  auto matches = [&](const TBlockRule &r, int k) {
    const auto &conds = r.ConditionList;
    if (!condOk(conds[0], w[size_t(k)]))
      return false;
    int j = k - 1;
    for (size_t ci = 1; ci < conds.size(); ++ci) {
      const TBlockCondition &c = conds[ci];
      if (c.CondType == tcSkip) {
        const TBlockCondition *next = ci + 1 < conds.size() ? &conds[ci + 1] : nullptr;
        // A skip takes as many tokens as fit, none included, but stops at the first that meets the
        // next condition, so that condition still finds its token.
        while (j >= 0 && !(next && condOk(*next, w[size_t(j)])) && skipOk(c, w[size_t(j)]))
          --j;
        continue;
      }
      // In front of the first token there is nothing to equal, so tcNotEqual holds and decides the
      // match for good; the conditions after it are not looked at.
      if (j < 0)
        return c.CondType == tcNotEqual;
      if (!condOk(c, w[size_t(j)]))
        return false;
      --j;
    }
    return true;
  };

  struct TOpen {
    int Rule;
    int K;
  };
  std::vector<TOpen> open;
  struct TFound {
    int Rule, StartK, EndK;
  };
  std::vector<TFound> found;
  // Checks where a rule may apply: in its Block at any depth, or with StrictParent only if that
  // block is the innermost open one. NotParent turns the answer round, so such a rule also applies
  // with nothing open.
  auto whereOk = [&](const TBlockRule &r) {
    if (r.Block < 0)
      return true;
    bool in = false;
    if (r.StrictParent)
      in = !open.empty() && open.back().Rule == r.Block;
    else
      in = std::any_of(open.begin(), open.end(), [&](const TOpen &o) { return o.Rule == r.Block; });
    return r.NotParent ? !in : in;
  };

  // Runs the rules in order on one token without stopping at a match. A later rule sees what
  // earlier ones did to the stack and to the token's type, so the order of BlockRules is part of
  // their meaning.
  const auto applyRules = [&](int k) {
    for (size_t ri = 0; ri < BlockRules.size(); ++ri) {
      const TBlockRule &r = BlockRules[ri];
      if (!r.Enabled)
        continue;
      const TBlockCondition &c0 = r.ConditionList[0];
      if (c0.CondType == tcEqual && c0.TypeMask && !((c0.TypeMask >> w[size_t(k)].Type) & 1))
        continue;
      if (!whereOk(r) || !matches(r, k))
        continue;
      switch (r.BlockType) {
      case btTagDetect:
        if (r.TokenType >= 0)
          w[size_t(k)].Type = r.TokenType;
        if (r.Style >= 0)
          w[size_t(k)].Style = r.Style;
        break;
      case btRangeStart:
        open.push_back(TOpen{int(ri), k});
        break;
      case btRangeEnd: {
        // The innermost open block this rule closes; blocks opened inside it
        // end with it.
        for (int d = int(open.size()) - 1; d >= 0; --d) {
          // With A, B and C open and a rule that ends B, C and B are recorded with the same end
          // and A stays open. Without an open block naming this rule as its end, nothing happens.
          if (BlockRules[size_t(open[size_t(d)].Rule)].BlockEndRule != int(ri))
            continue;
          for (int e = int(open.size()) - 1; e >= d; --e)
            found.push_back(TFound{open[size_t(e)].Rule, open[size_t(e)].K, k});
          open.resize(size_t(d));
          break;
        }
        break;
      }
      }
    }
  };
  for (int k = 0; k < int(w.size()); ++k) {
    applyRules(k);
    if (w[size_t(k)].Ends == deWordAndEnd) {
      // The word has had its turn; now the delimiter behind it ends the
      // statement. The token keeps what the word made of it.
      const TWork word = w[size_t(k)];
      w[size_t(k)].Type = FEndOfStatementType;
      w[size_t(k)].Mask = 0;
      applyRules(k);
      w[size_t(k)].Type = word.Type;
      w[size_t(k)].Style = word.Style;
      w[size_t(k)].Mask = word.Mask;
    }
  }
  if (!w.empty())
    for (const TOpen &o : open)
      if (BlockRules[size_t(o.Rule)].EndOfTextClose)
        found.push_back(TFound{o.Rule, o.K, int(w.size()) - 1});

  for (const TWork &x : w)
    Tokens.SetTypeAndStyle(x.Index, x.Type, x.Style);
  for (const auto &[index, style] : comments)
    Tokens.SetTypeAndStyle(index, 1, style);

  // Outer ranges come before inner ones: by start, and for the same start the longer first, so
  // 3-9, 3-5 and 1-20 become 1-20, 3-9, 3-5.
  std::sort(found.begin(), found.end(), [](const TFound &a, const TFound &b) {
    return a.StartK != b.StartK ? a.StartK < b.StartK : a.EndK > b.EndK;
  });
  std::vector<TSyntRange> ranges;
  ranges.reserve(found.size());
  for (const TFound &f : found)
    ranges.push_back(TSyntRange{f.Rule, w[size_t(f.StartK)].Index, w[size_t(f.EndK)].Index});

  if (Identifiers) {
    // Counts the ranges over each token in one sweep instead of visiting the inside of each range.
    // A range from 2 to 4 adds 1 at 2 and takes it away at 5; the extra element is for ranges that
    // end at the last token.
    std::vector<int> depth(w.size() + 1, 0);
    for (const TFound &f : found) {
      ++depth[size_t(f.StartK)];
      --depth[size_t(f.EndK) + 1];
    }
    int inside = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      inside += depth[k];
      if (inside > 0 && w[k].Type == 2)
        Identifiers->push_back(w[k].Index);
    }
  }
  return ranges;
}

// ---------------------------------------------------------------------------
// TSyntAnalyzer

TSyntAnalyzer::TSyntAnalyzer(QObject *AOwner)
    : TComponent(AOwner), FDefinition(TLexerDefinition::Empty()),
      FFormats(new TStylesCollection(this)), FTokenTypeNames(new TStringList(this)) {}

TSyntAnalyzer::~TSyntAnalyzer() = default;

// Returns a copy of the pointer made under the lock. Whoever holds it keeps that definition alive,
// even if SetDefinition puts another in place meanwhile.
std::shared_ptr<const TLexerDefinition> TSyntAnalyzer::Definition() const {
  QMutexLocker lock(&FLock);
  return FDefinition;
}

// Value must not be null. The order matters: the new definition first, then the style records and
// type names made from it, then DefinitionLoaded and last the signal, so listeners of
// DefinitionChanged find everything in step.
void TSyntAnalyzer::SetDefinition(std::shared_ptr<const TLexerDefinition> Value) {
  {
    // The lock covers the swap alone: Definition() below takes it again, and slots of the signal
    // may ask for the definition too.
    QMutexLocker lock(&FLock);
    FDefinition = std::move(Value);
  }
  const auto definition = Definition();
  // The definition's styles as style records (a scheme may change them).
  FFormats->BeginUpdate();
  FFormats->Clear();
  for (const TSyntStyle &style : definition->Formats) {
    TSyntaxFormat *format = FFormats->Add();
    format->SetDisplayNameText(style.DisplayName);
    format->SetEnabled(style.Enabled);
    format->SetFormatType(style.FormatType);
    if (!style.FontName.isEmpty())
      format->Font()->SetName(style.FontName);
    if (style.FontHeight != 0)
      format->Font()->SetHeight(style.FontHeight);
    format->Font()->SetColor(style.FontColor);
    format->Font()->SetStyle(style.FontStyle);
    format->SetFormatFlags(TFormatFlags(int(style.FontStyle)));
    format->SetBgColor(style.BgColor);
  }
  FFormats->EndUpdate();
  FTokenTypeNames->SetStrings(definition->TokenTypeNames);
  DefinitionLoaded();
  Q_EMIT DefinitionChanged();
}

// The text is read completely before the current definition is touched. If it fails, the analyzer
// is emptied, which also notifies listeners, and the same exception goes on to the caller; an
// older definition does not stay in use.
void TSyntAnalyzer::LoadFromText(const QString &Text) {
  std::shared_ptr<const TLexerDefinition> definition;
  try {
    definition = TLexerDefinition::FromText(Text);
  } catch (const ELexerError &) {
    Clear();
    throw;
  }
  SetDefinition(std::move(definition));
}

// ":/" is the prefix of Qt's compiled-in resources, and the text is taken as UTF-8. A missing
// resource ends like a faulty text, with an empty analyzer and an ELexerError.
void TSyntAnalyzer::LoadFromResourceName(const QString &Name) {
  QFile file(QStringLiteral(":/") + Name);
  if (!file.open(QIODevice::ReadOnly)) {
    Clear();
    throw ELexerError(QStringLiteral("The lexer definition \"%1\" is missing from the program's "
                                     "resources")
                          .arg(Name));
  }
  LoadFromText(QString::fromUtf8(file.readAll()));
}

void TSyntAnalyzer::Clear() {
  SetDefinition(TLexerDefinition::Empty());
}

// Asks the style records, not the definition, because a scheme may have changed them since
// loading.
int TSyntAnalyzer::StyleIndex(const QString &Name) const {
  const TSyntaxFormat *format = FFormats->StyleByName(Name);
  return format ? format->Index() : -1;
}

void TSyntAnalyzer::FormatsChanged() {
  Q_EMIT FormatsUpdated();
}

const TBlockRule *TSyntAnalyzer::BlockRuleByName(const QString &Name) const {
  const auto definition = Definition();
  const int index = definition->BlockRuleIndex(Name);
  // Definitions are kept alive by the analyzer while it holds them.
  return index >= 0 ? &definition->BlockRules[size_t(index)] : nullptr;
}

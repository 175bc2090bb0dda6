#pragma once

#include "editorcore/ObjectText.h"
#include "editorcore/SyntTokens.h"
#include "editorcore/SyntaxFormat.h"
#include "platform/rtl/Classes.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The rule engine behind the SQL highlighter. A lexer definition (the
// program's "LEXER" resource) names styles, token rules and block rules:
//
// - token rules cut the text into tokens: at each place the first rule whose
//   expression matches there wins; blanks between tokens belong to none, and
//   a character no rule matches becomes a token of type 0 of its own;
// - block rules then walk the tokens in order. A tag rule re-types (and may
//   restyle) the token its conditions match; a range start opens a block
//   that its range end closes. Conditions are matched from the current token
//   backwards, comments passed over; a rule may be bound to the block it
//   applies in (anywhere, or only as the innermost block, or negated).
//
// The engine reads the definition's expressions; a definition may instead
// name a built-in scanner that gives exactly the expressions' tokens faster.

class ELexerError : public Exception {
public:
  using Exception::Exception;
};

// A style as the definition gives it (the analyzer turns it into a style
// record of its format list). Colours are TColor values.
struct TSyntStyle {
  QString DisplayName;
  bool Enabled = true;
  TFormatType FormatType = ftCustomFont;
  QString FontName;
  int FontHeight = 0; // pixels, negative as font heights are; 0: none given
  TColor FontColor = Graphics::clNone;
  TFontStyles FontStyle;
  TColor BgColor = Graphics::clNone;
};

struct TTokenRule {
  QString DisplayName;
  QString StyleName;
  int Style = -1;
  int TokenType = 0;
  QString Expression;
  QRegularExpression RegExp;
};

enum TConditionType { tcEqual, tcNotEqual, tcSkip };
enum TBlockType { btTagDetect, btRangeStart, btRangeEnd };

struct TBlockCondition {
  TConditionType CondType = tcEqual;
  QList<int> TokenTypes; // none: any type
  QStringList TagList;   // none: any text
  quint32 TypeMask = 0;  // of TokenTypes (0: any)
  int TagBit = -1;       // the list's bit in the words' masks (-1: any text)
};

struct TBlockRule {
  QString DisplayName;
  bool Enabled = true;
  TBlockType BlockType = btTagDetect;
  std::vector<TBlockCondition> ConditionList;
  int TokenType = -1; // tag rules: the new type
  QString StyleName;
  int Style = -1;
  QString BlockName; // the block the rule applies in
  int Block = -1;
  bool StrictParent = false; // only as the innermost block
  bool NotParent = false;    // negated
  QString BlockEnd;          // range starts: the rule that closes them
  int BlockEndRule = -1;
  bool EndOfTextClose = false;
  bool NotCollapsed = false;
  bool DynSelectMin = false;
  QString DynHighlight;
  QString HighlightPos;
};

// One lexer definition, read once and not changed afterwards, so that
// analyses on several threads can share it.
class TLexerDefinition {
public:
  // Raises ELexerError (with the line) for a text it cannot read or a rule
  // that names a style, block or expression that does not exist or work.
  static std::shared_ptr<const TLexerDefinition> FromText(const QString &Text);
  static std::shared_ptr<const TLexerDefinition> Empty();

  QString LexerName, Extentions, Gramma, MarkedBlockStyle, SearchMatchStyle, CurrentLineStyle,
      DefaultStyleName, TokenScanner;
  bool RestartFromLineStart = false;
  bool ParseEndOfLine = false;
  std::vector<TSyntStyle> Formats;
  std::vector<TTokenRule> TokenRules;
  std::vector<TBlockRule> BlockRules;
  QStringList TokenTypeNames;

  int StyleIndex(const QString &Name) const;
  int TokenRuleIndex(const QString &Name) const;
  int BlockRuleIndex(const QString &Name) const;
  bool UsesScanner() const { return FScanner.Valid; }
  // The token type a rule gives (0 for no rule).
  int RuleTokenType(int Rule) const { return Rule >= 0 ? TokenRules[size_t(Rule)].TokenType : 0; }

  // The next token at or after Pos (blanks skipped), Pos moved past it;
  // false at the end of the text when no end-of-text token follows. The
  // end-of-text token has length 0 and is the last one. NoBackslashEscapes
  // reads strings as a session whose sql_mode has NO_BACKSLASH_ESCAPES does:
  // a backslash in a string is a character of its own, and only a doubled
  // quote stands for the quote.
  bool NextToken(const QString &Text, int &Pos, TSyntToken &Token, bool UseScanner = true,
                 bool NoBackslashEscapes = false) const;
  // Scans from From (a place between tokens), handing each token to Emit
  // until Emit answers false or the end-of-text token was handed over.
  template <class EmitFn>
  void ScanTokens(const QString &Text, int From, EmitFn &&Emit, bool UseScanner = true,
                  bool NoBackslashEscapes = false) const {
    TSyntToken token;
    for (int pos = From; NextToken(Text, pos, token, UseScanner, NoBackslashEscapes);)
      if (!Emit(token) || token.Length() == 0)
        return;
  }

  // Runs the block rules over tokens First..Last of Tokens (whose text is
  // Text), writing their final types and styles. The ranges come ordered by
  // their start, an outer range before those inside it; blocks still open
  // after Last close there when their rule says EndOfTextClose, the others
  // are dropped. Identifiers (optional) receives every type-2 token that
  // lies in a range.
  //
  // The client's DELIMITER command is read as the client reads it: a
  // statement that begins with the word DELIMITER ends at its line's end,
  // and from there on a token that ends with the delimiter it names ends a
  // statement as the end-of-statement token does (END$$ being END and the
  // end of its statement), until the next such command.
  //
  // Known (optional) keeps the DELIMITER commands found before First from
  // one analysis of a text to the next, so that they are not looked for
  // again in all of it; tell it of each change (ChangedAt).
  struct TDelimiterCommands {
    struct TCommand {
      int WordStart = 0; // where the word DELIMITER stands
      int LineEnd = 0;   // the end of its line
      QString Delimiter; // the delimiter it sets; empty for ";"
    };
    std::vector<TCommand> Commands; // in the order of the text
    int Scanned = 0;                // the commands before here are known
    // The text changed at Pos: what may have changed with it is forgotten.
    void ChangedAt(int Pos);
  };
  std::vector<TSyntRange> AnalyzeBlocks(const QString &Text, TTokenList &Tokens, int First,
                                        int Last, std::vector<int> *Identifiers = nullptr,
                                        TDelimiterCommands *Known = nullptr) const;

  // The bits of the tag lists that hold the word (letter case ignored).
  quint64 WordMask(QStringView Word) const;

private:
  void Read(const TObjectTextNode &Root);
  void Resolve();
  // Whether token I is a DELIMITER command while Delimiter (empty: the
  // end-of-statement token) is in force; then Next is the delimiter it
  // sets (empty for ";") and LastOnLine its last token that is not a
  // comment.
  bool IsDelimiterCommand(const QString &Text, const TTokenList &Tokens, int I,
                          const QString &Delimiter, QString &Next, int &LastOnLine) const;
  // Whether token T ends with Delimiter (outside comments, strings and
  // quoted names).
  bool EndsWithDelimiter(const QString &Text, const TSyntToken &T, const QString &Delimiter) const;
  // The delimiter in force at token I, from the commands before it.
  QString DelimiterBefore(const QString &Text, const TTokenList &Tokens, int I,
                          TDelimiterCommands &Known) const;
  bool ScanBuiltIn(const QString &Text, int &Pos, TSyntToken &Token, bool NoBackslashEscapes) const;
  bool ScanExpressions(const QString &Text, int &Pos, TSyntToken &Token,
                       bool NoBackslashEscapes) const;

  QHash<QString, quint64> FWordMasks; // upper-case word -> tag lists holding it
  int FLongestWord = 0;
  int FEndOfTextRule = -1;
  // The token rules of names and of the end of a statement (its token type
  // too), for the DELIMITER command; -1 when the definition has none.
  int FNameRule = -1, FEndOfStatementRule = -1, FEndOfStatementType = -1;
  // The string rules ("String", "DQString"): without backslash escapes a
  // string they match ends at its first single quote of its kind.
  int FStringRule = -1, FDQStringRule = -1;
  struct TScannerRules {
    bool Valid = false;
    int String = -1, DQString = -1, QuotedName = -1, Name = -1, Float = -1, Hex = -1, Integer = -1,
        Comment = -1, LineComment = -1, Symbol = -1, EndOfStatement = -1;
  } FScanner;
};

// The analyzer component: holds the current definition (exchanged as a
// whole when another one is loaded), the styles as the editors draw them
// (a colour scheme may change them) and the token type names.
class TSyntAnalyzer : public TComponent {
  Q_OBJECT
public:
  explicit TSyntAnalyzer(QObject *AOwner = nullptr);
  ~TSyntAnalyzer() override;

  // Replaces the definition by the one in Text. A text that fails to load
  // raises ELexerError and leaves the analyzer empty: no rules, so every
  // character is a token of type 0 and nothing is highlighted.
  void LoadFromText(const QString &Text);
  // The program resource of that name (":/" + Name).
  void LoadFromResourceName(const QString &Name);
  void Clear();

  std::shared_ptr<const TLexerDefinition> Definition() const;
  bool IsEmpty() const { return Definition()->TokenRules.empty(); }

  // The styles as the editors draw them: the definition's, until a colour
  // scheme is assigned to them. Style number = index in the list.
  TStylesCollection *Formats() const { return FFormats; }
  int StyleIndex(const QString &Name) const;
  // The formats changed (a scheme was applied): editors redraw.
  void FormatsChanged();
  const TBlockRule *BlockRuleByName(const QString &Name) const;
  TStringList *TokenTypeNames() const { return FTokenTypeNames; }

Q_SIGNALS:
  void DefinitionChanged();
  void FormatsUpdated();

protected:
  // After a definition was loaded or cleared.
  virtual void DefinitionLoaded() {}

private:
  void SetDefinition(std::shared_ptr<const TLexerDefinition> Value);

  mutable QMutex FLock;
  std::shared_ptr<const TLexerDefinition> FDefinition;
  TStylesCollection *FFormats;
  TStringList *FTokenTypeNames;
};

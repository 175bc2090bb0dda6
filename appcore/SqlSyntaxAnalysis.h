#pragma once

// The SQL editor's syntax analysis as the server kind reads it: the tokens
// of the text (type name, text, position) and the block ranges the lexer's
// rules found (rule name, first and last token). The editor's analyzer
// implements it; tests give a fixture of tokens and ranges.

#include <QString>

struct TSqlSyntaxRange {
  QString RuleName;
  int StartToken = -1; // -1: no valid start
  int EndToken = -1;   // -1: open to the end of the text
};

class ISqlSyntaxAnalysis {
public:
  virtual ~ISqlSyntaxAnalysis();
  // The caret's position in the text (0-based, in characters).
  virtual int CaretPos() const = 0;

  virtual int TokenCount() const = 0;
  virtual QString TokenTypeName(int index) const = 0;
  virtual QString TokenText(int index) const = 0;
  virtual int TokenStartPos(int index) const = 0;
  virtual int TokenEndPos(int index) const = 0;
  // The last token that starts before the position, or -1.
  virtual int PriorTokenAt(int pos) const = 0;
  // The token at the position in the previous analysis, or -1; its type
  // number through OldTokenType.
  virtual int OldTokenAtPos(int pos) const = 0;
  virtual int OldTokenType(int index) const = 0;

  virtual int RangeCount() const = 0;
  virtual const TSqlSyntaxRange &Range(int index) const = 0;
  // The widest range of the rule that holds the position, or -1.
  virtual int MaxRangeIndexAtPosByRule(int pos, const QString &ruleName) const = 0;
};

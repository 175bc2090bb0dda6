#pragma once

#include "sqllang/ServerTypes.h"

#include <QFlags>
#include <QObject>
#include <QString>

// The option enumerations of the SQL formatter. They live in a namespace
// with meta-data so that the formatter option group can store them by name.
namespace SQLFormatTypes {
Q_NAMESPACE

// Letter case of a kind of word.
enum TCaseWord { cwDefault, cwUpper, cwLower, cwUpperLower };
Q_ENUM_NS(TCaseWord)

// Clauses kept on one line. The order is also that of TCRLFFirstElementOption.
enum TInLineOption {
  ilSelect = 0x0001,
  ilWhere = 0x0002,
  ilGroupBy = 0x0004,
  ilOrderBy = 0x0008,
  ilInsert = 0x0010,
  ilValues = 0x0020,
  ilUpdate = 0x0040,
  ilFrom = 0x0080,
  ilHaving = 0x0100,
  ilSet = 0x0200,
  ilDelete = 0x0400,
  ilExecute = 0x0800,
  ilOther = 0x1000,
  ilInto = 0x2000
};
Q_DECLARE_FLAGS(TInLineOptions, TInLineOption)
Q_FLAG_NS(TInLineOptions)

// Where OR and AND go when a condition spans lines: a line of their own,
// the start of the next line, or the end of the line.
enum TOrAndOption { opOrAndFull, opOrAndLeft, opOrAndRight };
Q_ENUM_NS(TOrAndOption)

// Clauses whose first element starts a new line.
enum TCRLFFirstElementOption {
  crSelect = 0x0001,
  crWhere = 0x0002,
  crGroupBy = 0x0004,
  crOrderBy = 0x0008,
  crInsert = 0x0010,
  crValues = 0x0020,
  crUpdate = 0x0040,
  crFrom = 0x0080,
  crHaving = 0x0100,
  crSet = 0x0200,
  crDelete = 0x0400,
  crExecute = 0x0800,
  crOther = 0x1000,
  crInto = 0x2000
};
Q_DECLARE_FLAGS(TCRLFFirstElementOptions, TCRLFFirstElementOption)
Q_FLAG_NS(TCRLFFirstElementOptions)

enum TOption {
  opFormatSubQuery = 0x01, // sub-queries get clause lines of their own
  opSpaceBeforeBracket =
      0x02,                  // a blank before "(" after keywords and names (never after a function)
  opFormatQuery = 0x04,      // queries get a line per clause; else one line
  opFormatBeginEnd = 0x08,   // routine bodies get a line per statement and indented blocks
  opSpaceIntoBracket = 0x10, // "( a, b )"
  opFormatSelection = 0x20   // only the selected text is formatted
};
Q_DECLARE_FLAGS(TOptions, TOption)
Q_FLAG_NS(TOptions)

} // namespace SQLFormatTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(SQLFormatTypes::TInLineOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(SQLFormatTypes::TCRLFFirstElementOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(SQLFormatTypes::TOptions)

using namespace SQLFormatTypes;

// Lays SQL text out for reading: reserved words and names in the chosen
// letter case, a line per clause, list elements and sub-queries indented,
// routine blocks indented. Comments and string literals are copied as they
// are, and the text keeps its meaning: only blanks and line breaks between
// tokens and the letter case of unquoted words change. Statements the
// formatter has no rules for keep their own layout. Created by the factory
// CreateFormatter for a server kind.
class TSQLFormat : public QObject {
  Q_OBJECT

public:
  explicit TSQLFormat(QObject *owner = nullptr);

  // A formatter for that server kind, owned by owner; none for kinds this
  // program has no formatter for.
  static TSQLFormat *CreateFormatter(TServerType serverType, QObject *owner);

  TCaseWord CaseReservedWord() const { return FCaseReservedWord; }
  void SetCaseReservedWord(TCaseWord value) { FCaseReservedWord = value; }
  TCaseWord CaseIdentifier() const { return FCaseIdentifier; }
  void SetCaseIdentifier(TCaseWord value) { FCaseIdentifier = value; }
  TInLineOptions OptionInLine() const { return FOptionInLine; }
  void SetOptionInLine(TInLineOptions value) { FOptionInLine = value; }
  TOrAndOption OptionOrAnd() const { return FOptionOrAnd; }
  void SetOptionOrAnd(TOrAndOption value) { FOptionOrAnd = value; }
  TCRLFFirstElementOptions OptionCRLFFirstElement() const { return FOptionCRLFFirstElement; }
  void SetOptionCRLFFirstElement(TCRLFFirstElementOptions value) {
    FOptionCRLFFirstElement = value;
  }
  TOptions Option() const { return FOption; }
  void SetOption(TOptions value) { FOption = value; }
  int ListIndent() const { return FListIndent; }
  void SetListIndent(int value) { FListIndent = qBound(0, value, 32); }
  // The column a line may reach: a condition kept on one line that would
  // pass it breaks at its AND and OR, and the next element of a list kept on
  // one line starts a new line. 0: lines are not wrapped.
  int RightBorder() const { return FRightBorder; }
  void SetRightBorder(int value) { FRightBorder = qMax(0, value); }
  // How many columns a tab takes, in measuring a line and in indenting.
  int TabSpaces() const { return FTabSpaces; }
  void SetTabSpaces(int value) { FTabSpaces = qBound(1, value, 32); }
  // Indents are written with a tab for every whole tab width, the rest with
  // blanks; else with blanks only.
  bool UseTabs() const { return FUseTabs; }
  void SetUseTabs(bool value) { FUseTabs = value; }

  void SetText(const QString &text) { FText = text; }
  const QString &Text() const { return FText; }

  // The formatted text. startColumn is the column at which the text will
  // stand: every line after the first is indented by it.
  QString GetFormattedText(int startColumn = 0) const;

  // The whole text with the selection formatted when opFormatSelection is
  // set (the selection then starts at its own column), else all of it.
  QString FormatSelection(const QString &text, int selStart, int selLength) const;

  // Whether the last formatting gave back a text as it stood because its
  // layout would have changed the tokens: a fault of the layout rules, never
  // of the text.
  bool LayoutRefused() const { return FLayoutRefused; }

private:
  TCaseWord FCaseReservedWord = cwDefault;
  TCaseWord FCaseIdentifier = cwDefault;
  TInLineOptions FOptionInLine;
  TOrAndOption FOptionOrAnd = opOrAndRight;
  TCRLFFirstElementOptions FOptionCRLFFirstElement;
  TOptions FOption = TOptions(opFormatSubQuery) | opFormatQuery;
  int FListIndent = 2;
  int FRightBorder = 0;
  int FTabSpaces = 4;
  bool FUseTabs = false;
  QString FText;
  mutable bool FLayoutRefused = false;
};

#pragma once

// The editor of a simple CASE column of the SELECT list: the operand
// ("Name"), the column's alias and a grid of WHEN/THEN pairs. On OK the
// field definition takes the operand and alias, and its branches are read
// back from the text the dialog composes, so that they are what the parser
// makes of them.

#include <QDialog>
#include <QTreeWidget>

#include <utility>

class QLineEdit;
class TQBComboBox;
class TQBFieldDef;
class TQBFullQueryBuilder;
class TQBSelectParser;

// Two columns "When" and "Then", always with an empty row at the end.
class TQBCaseGrid : public QTreeWidget {
  Q_OBJECT
public:
  explicit TQBCaseGrid(QWidget *AOwner);
  // Writes the texts into the last row and appends a new empty one.
  void AddRow(const QString &aWhen, const QString &aThen);
  // The rows, the trailing empty one included.
  int GetCount() const { return topLevelItemCount(); }
  // Column 0 "When", 1 "Then"; rows counted from 1.
  QString GetTexts(int aCol, int aRow) const;
  // Sets a cell as the user's edit does.
  void EditCell(int aRow, int aCol, const QString &Text);
  void DeleteRow(int aRow);

private:
  void Edited(QTreeWidgetItem *Item);
  void AppendEmpty();
  bool FFilling = false;
};

class TQBCaseEditor : public QDialog {
  Q_OBJECT
public:
  explicit TQBCaseEditor(QWidget *AOwner);
  TQBComboBox *NameBox() const { return FName; }
  QLineEdit *AliasEdit() const { return FAlias; }
  TQBCaseGrid *Grid() const { return FGrid; }
  // The CASE text of the dialog's contents (empty when OK would change
  // nothing: no operand or no filled row).
  // Without WithAlias the text ends at END (the alias is the column's name
  // as typed, no SQL to read).
  QString ComposedText(bool WithAlias = true) const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TQBComboBox *FName;
  QLineEdit *FAlias;
  TQBCaseGrid *FGrid;
};

// "CASE " + operand + " " + " WHEN w THEN t" ... ["  ELSE t"] + " END"
// [+ " AS " + alias]; Rows are the grid's rows with the trailing one.
QString ComposeCaseText(const QString &Operand, const QList<std::pair<QString, QString>> &Rows,
                        const QString &Alias);

// Edits the CASE column FieldDef, or makes a new one when it is none.
// Nothing happens without a parser or table definitions. True when the
// column was changed or added.
bool ShowCaseEditor(TQBSelectParser *Parser, const QStringList &Fields, TQBFieldDef *FieldDef,
                    QWidget *Owner = nullptr);
// Gives the field the operand, alias and branches of the CASE text (the
// temporary parser comes from the builder above Parser when there is one).
// False, with the parser's message in Error, when the text does not read.
bool ApplyCaseText(TQBSelectParser *Parser, TQBFieldDef *FieldDef, const QString &Operand,
                   const QString &Alias, const QString &Text, QString *Error = nullptr);

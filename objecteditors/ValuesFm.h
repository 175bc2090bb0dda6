#pragma once

// The editing part of the value list editor: an ordered list of values held
// as one comma-separated text (the members of an ENUM or SET type, the
// values of a LIST partition), one per row, added, replaced, removed and
// moved, and joined again.

#include "shell/LocFm.h"

#include <QStringList>

class QAction;
class QLabel;
class QPushButton;
class TTreeList;
class TTreeListNode;

enum TValuesType { vtInteger, vtFloat, vtDate, vtTime, vtDateTime, vtString, vtEnum };

// The pieces of a value text, split at the commas outside single-quoted
// literals (so 'x,y' stays one piece); pieces keep their quotes.
QStringList SplitValueList(const QString &text);
// A piece without its enclosing single quotes and with doubled quotes made
// single; a piece that does not start with a quote unchanged.
QString UnquoteValue(const QString &piece);
// The value in single quotes with inner quotes doubled.
QString QuoteValue(const QString &value);
// The rows of a value text: its pieces, unquoted when quoted is set.
QStringList ValuesToRows(const QString &text, bool quoted);
// The value text of rows: joined by "," without blanks, each quoted when
// quoted is set.
QString RowsToValues(const QStringList &rows, bool quoted);

class TValuesFrame : public TLocalizedFrame {
  Q_OBJECT
  Q_PROPERTY(QString LabelCaption READ LabelCaption WRITE SetLabelCaption)
  Q_PROPERTY(QString ColumnCaption READ ColumnCaption WRITE SetColumnCaption)
  Q_PROPERTY(QString Values READ Values WRITE SetValues)
  Q_PROPERTY(QString EnumValues READ EnumValues WRITE SetEnumValues)
  Q_PROPERTY(bool Quoted READ Quoted WRITE SetQuoted)
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
public:
  explicit TValuesFrame(QWidget *parent = nullptr);

  TTreeList *tlValues() const { return FtlValues; }
  QLabel *laValue() const { return FlaValue; }
  QWidget *ValueCtrl() const { return FValueCtrl; }
  QAction *aUp() const { return FaUp; }
  QAction *aDown() const { return FaDown; }
  QAction *aAdd() const { return FaAdd; }
  QAction *aReplace() const { return FaReplace; }
  QAction *aRemove() const { return FaRemove; }

  QString LabelCaption() const;
  void SetLabelCaption(const QString &value);
  QString ColumnCaption() const;
  void SetColumnCaption(const QString &value);
  TValuesType ValuesType() const { return FValuesType; }
  void SetValuesType(TValuesType value);
  // The joined rows.
  QString Values() const;
  // The text the list is filled from (FillListView).
  void SetValues(const QString &value) { FValues = value; }
  QString EnumValues() const;
  void SetEnumValues(const QString &value);
  bool Quoted() const { return FQuoted; }
  void SetQuoted(bool value) { FQuoted = value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value) { FImageIndex = value; }

  // The text of the input control, and setting it.
  QString CurrentValue() const;
  void SetCurrentValue(const QString &value);
  QStringList Rows() const;

  void FillListView();
  void SetActiveCntrl();
  void UpdateActions();

  void aAddExecute();
  void aReplaceExecute();
  void aRemoveExecute();
  void aUpExecute();
  void aDownExecute();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void PlaceValueCtrl();
  void MoveRow(int from, int to);

  bool fAdding = false;
  TValuesType FValuesType = vtString;
  bool FQuoted = false;
  QWidget *FValueCtrl = nullptr;
  QString FValues;
  int FImageIndex = -1;
  QLabel *FlaValue;
  QWidget *FpaValue;
  TTreeList *FtlValues;
  QAction *FaUp, *FaDown, *FaAdd, *FaReplace, *FaRemove;
  QPushButton *FbuUp, *FbuDown, *FbuAdd, *FbuReplace, *FbuRemove;
};

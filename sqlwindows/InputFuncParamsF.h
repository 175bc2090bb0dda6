#pragma once

#include "shell/DialogF.h"
#include "sqlwindows/ParamHistory.h"

#include <QAbstractSpinBox>
#include <QList>

class QCheckBox;
class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TMetaDatabase;
class TMyParameter;
class TMyParameters;
class TParam;
class TParams;

// The editor a routine parameter gets, by its MySQL type.
enum TParamEditorKind { pekInteger, pekFloat, pekDate, pekDateTime, pekTime, pekText };
struct TParamEditorTraits {
  TParamEditorKind Kind = pekText;
  qint64 Min = 0, Max = 0; // integer editors; both 0: no bounds
  int MaxLength = 0;       // text editors; 0: no limit
  bool DoubleWidth = false;
};
TParamEditorTraits ParamEditorTraits(const TMyParameter &Param);

// An integer spin box over 64 bits (the unsigned INT range does not fit in
// a QSpinBox). Without a range it takes every number of 64 bits, signed or
// not, as a BIT does: -9223372036854775808 to 18446744073709551615.
class TIntSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
public:
  explicit TIntSpinEdit(QWidget *Parent = nullptr);
  qint64 Value() const;
  void SetValue(qint64 Value);
  // The number as a qlonglong, or a qulonglong above the qlonglong range.
  QVariant NumberValue() const;
  // Shows the number of the text; false (and nothing changed) when the text
  // is no number within the range.
  bool SetNumberText(const QString &Text);
  void SetRange(qint64 Min, qint64 Max);
  // True when the text is a number within the range (an empty text is not).
  bool HasValue() const;

  QValidator::State validate(QString &Input, int &Pos) const override;
  void fixup(QString &Input) const override;
  void stepBy(int Steps) override;

Q_SIGNALS:
  void ValueEdited();

protected:
  StepEnabled stepEnabled() const override;

private:
  using TWide = __int128;
  // The number of a text, and whether it is one of 64 bits.
  static bool Parse(const QString &Text, TWide &Value);
  static QString Text(TWide Value);
  TWide WideValue() const;

  TWide FMin;
  TWide FMax;
};

// A number spin box that keeps the digits typed: what a DECIMAL(65,30) or a
// DOUBLE parameter is given goes to the routine as its text, which the
// routine converts by the parameter's type (a double and six shown decimals
// would round them). The arrows add or take one exactly. A text that is no
// number goes back to the last number when editing ends.
class TNumberSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
public:
  explicit TNumberSpinEdit(QWidget *Parent = nullptr);
  // The number's text (the last one when the text is none).
  QString Value() const;
  void SetValue(const QString &Text);
  static bool IsNumber(const QString &Text);

  QValidator::State validate(QString &Input, int &Pos) const override;
  void fixup(QString &Input) const override;
  void stepBy(int Steps) override;

Q_SIGNALS:
  void ValueEdited();

protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
  QString FLast = QStringLiteral("0");
};

// "Enter parameter values": one typed editor and a Null box per input
// parameter of a routine (or column a trigger reads), and the sets entered
// earlier for it from the parameter history.
class TfmInputProcParams : public TfmDialog {
  Q_OBJECT
public:
  // History: where the sets are shown from and recorded (none: no history).
  TfmInputProcParams(const TMyParameters &Params, TParams &ParamValues, TMetaDatabase *DB,
                     TMyParamObjType ObjType, const QString &ObjName, TMyParamHistory *History,
                     QWidget *Owner = nullptr);

  const QList<QWidget *> &EditControls() const { return FEditControls; }
  const QList<QCheckBox *> &NullControls() const { return FNullControls; }
  QTreeWidget *tlHistory() const { return FtlHistory; }
  QLabel *laNoHistory() const { return FlaNoHistory; }
  QWidget *paParams() const { return FpaParams; }

  void FillHistory();
  // Takes the values of a history row into the editors.
  void TakeHistoryRow(QTreeWidgetItem *Row);
  void DeleteCurrentItem();
  void DeleteAllItems();
  // Writes the rows into the value list (closing with OK does it).
  void WriteValues();

  // The editor's text as the value list gets it (tests and the history).
  static QString EditorText(QWidget *Editor);

  void done(int Result) override;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void BuildRows();
  void FitRows();
  QWidget *CreateEditor(const TMyParameter &Param, const TParam *Value, int Index);
  void EditorChanged(int Row);
  void NullToggled(int Row, bool Checked);
  void SetEditorText(QWidget *Editor, const QString &Text);

  const TMyParameters &FParams;
  TParams &FParamValues;
  TMyParamObjType FObjType;
  QString FObjName;
  TMetaDatabase *FDB;
  TMyParamHistory *FHistory;
  QList<QWidget *> FEditControls;
  QList<QCheckBox *> FNullControls;
  bool FLocked = false;
  bool FFitted = false;

  QScrollArea *FsbParams;
  QWidget *FpaParams;
  QTreeWidget *FtlHistory;
  QLabel *FlaNoHistory;
};

// Asks for the input parameters of a routine; true when the user pressed OK
// (the values are then in ParamValues and recorded in the history). A
// routine without parameters asks nothing and counts as confirmed. The
// sets come from and go to the process-wide history.
bool ShowRoutineParamsDialog(const TMyParameters &Params, TParams &ParamValues, TMetaDatabase *DB,
                             TMyParamObjType ObjType, const QString &ObjName);

#pragma once

// One labelled input row per input parameter of a query or routine: an
// editor by the parameter's data type and a Null box, built at run time;
// the typed values are read back into the parameters. Subclasses tell the
// parameters through the virtual operations.

#include "platform/db/DB.h"
#include "shell/LocFm.h"

#include <QList>
#include <QVariant>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QScrollArea;

class TBaseInputParamsFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TBaseInputParamsFrame(QWidget *Parent = nullptr);

  QWidget *paClient() const { return FpaClient; }
  QScrollArea *ScrollBox() const { return FScrollBox; }
  QWidget *paControls() const { return FpaControls; }

  // Builds the rows anew.
  void CreateParamsControls();
  // Writes the editors' values into the parameters.
  void FillParams();
  // The label column: the widest parameter name + 10 pixels.
  int GetLabelColumnWidth() const { return FOffsetX; }
  void HandleMouseWheel(int Delta);

  // The rows built, in order: label, editor and Null box of each.
  const QList<QLabel *> &Labels() const { return FLabels; }
  const QList<QWidget *> &Editors() const { return FEditors; }
  const QList<QCheckBox *> &NullBoxes() const { return FNullBoxes; }

  // Shows the type text after the name, on a second line.
  bool ShowParamsType = false;
  // Fired with the control whose value or Null box changed.
  std::function<void(QObject *Sender)> OnChange;

protected:
  virtual int GetParamCount() = 0;
  virtual QString GetParamName(int Index) = 0;
  virtual TFieldType GetParamDataType(int Index) = 0;
  virtual QVariant GetParamValue(int Index) = 0;
  virtual void SetParamValue(int Index, const QVariant &Value) = 0;
  virtual bool GetIsInputParam(int Index) { return true; }
  virtual QString GetParamTypeAsString(int Index) { return QString(); }

  QCheckBox *AddNullCheckBox(int Index, QWidget *Editor, int Row);
  QLabel *AddParamLabel(int Index, const QString &Text, int Row);
  void CheckBoxChange(QCheckBox *Box);
  void EditControlChange(QWidget *Editor);

  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  QWidget *CreateEditor(int Index, const QVariant &Value);
  QVariant EditorValue(QWidget *Editor, const QVariant &Current) const;
  void ClearRows();

  QWidget *FpaClient;
  QScrollArea *FScrollBox;
  QWidget *FpaControls;
  QGridLayout *FGrid;
  int FOffsetX = 0;
  QList<QLabel *> FLabels;
  QList<QWidget *> FEditors;
  QList<QCheckBox *> FNullBoxes;
  bool FLockNull = false;
};

// A parameter of the list is an empty value when it is null, invalid or an
// empty text.
bool IsEmptyParamValue(const QVariant &Value);

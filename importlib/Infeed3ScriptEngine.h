#pragma once

#include "importlib/InfeedDataSet.h"

#include <QObject>
#include <QString>
#include <QVariant>

struct TScriptErrorMsg {
  int Line = 0;
  int Column = 0;
  int ErrorCode = 0;
  QString ErrorDescription;
  QString SourceText;
};

// The contract of an engine that runs per-field value scripts. The library
// ships no language; an owner that wants value scripts supplies a
// descendant.
class TInfeed3ScriptEngine : public QObject {
public:
  explicit TInfeed3ScriptEngine(QObject *Owner = nullptr) : QObject(Owner) {}

  const QString &Script() const { return FScript; }
  void SetScript(const QString &Value) { FScript = Value; }
  const QVariant &InputValue() const { return FInputValue; }
  void SetInputValue(const QVariant &Value) { FInputValue = Value; }
  const QString &InputValueFlag() const { return FInputValueFlag; }
  void SetInputValueFlag(const QString &Value) { FInputValueFlag = Value; }
  TInfeedFieldType InputType() const { return FInputType; }
  void SetInputType(TInfeedFieldType Value) { FInputType = Value; }

  // The thousand separator of the run the input comes from; numeric inputs
  // lose it before they go into the script.
  QChar ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(QChar Value) { FThousandSeparator = Value; }

  const QVariant &ResultValue() const { return FResultValue; }
  const TScriptErrorMsg &LastError() const { return FLastError; }

  // Runs the script with the input flag replaced by the input value's text;
  // false when the script raised. LastError is read in both cases.
  bool Execute();

  // The text that stands for the input value in the script.
  virtual QString InputValueText();

protected:
  virtual void RunScript(const QString &Text, QVariant &Result) = 0;
  virtual TScriptErrorMsg ReadLastError() = 0;
  virtual QString QuoteScriptString(const QString &Text) = 0;

private:
  QString FScript;
  QVariant FInputValue;
  QString FInputValueFlag;
  TInfeedFieldType FInputType = TInfeedFieldType::ftUnknown;
  QChar FThousandSeparator = QLatin1Char(',');
  QVariant FResultValue;
  TScriptErrorMsg FLastError;
};

/*
 * Puts the input value into a script as text, formed by its field type, and runs it, turning
 * exceptions into a false result.
 */
#include "importlib/Infeed3ScriptEngine.h"

#include <exception>

bool TInfeed3ScriptEngine::Execute() {
  QString text = FScript;
  if (!FInputValueFlag.isEmpty())
    text.replace(FInputValueFlag, InputValueText());
  bool ok = false;
  try {
    QVariant result;
    RunScript(text, result);
    // Assigned after RunScript returns, so a script that raises leaves the former result in place.
    FResultValue = result;
    ok = true;
  } catch (...) {
    ok = false;
  }
  FLastError = ReadLastError();
  return ok;
}

QString TInfeed3ScriptEngine::InputValueText() {
  // An invalid or null input puts nothing in the flag's place.
  if (!FInputValue.isValid() || FInputValue.isNull())
    return QString();
  switch (FInputValue.typeId()) {
  case QMetaType::Short:
  case QMetaType::Float:
  case QMetaType::Bool:
    return QuoteScriptString(FInputValue.toString());
  default:
    break;
  }
  QString text = FInputValue.toString();
  const QString group = FThousandSeparator.isNull() ? QString() : QString(FThousandSeparator);
  using F = TInfeedFieldType;
  switch (FInputType) {
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftLargeint:
    if (!group.isEmpty())
      text.remove(group);
    return text;
  case F::ftFloat:
  case F::ftCurrency:
  case F::ftBCD:
  case F::ftFMTBcd: {
    // With a point as thousand separator, 1.234,5 becomes 1234,5 here and 1234.5 once the first
    // comma is turned into a point.
    if (!group.isEmpty() && group != QStringLiteral(","))
      text.remove(group);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
      text[comma] = QLatin1Char('.');
    return text;
  }
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp:
    return text;
  default:
    return QuoteScriptString(text);
  }
}

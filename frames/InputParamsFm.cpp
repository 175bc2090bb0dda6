#include "frames/InputParamsFm.h"

int TInputParamsFrame::GetParamCount() {
  return FInputVarList ? FInputVarList->Count() : 0;
}

QString TInputParamsFrame::GetParamName(int Index) {
  return FInputVarList->Items(Index)->Name();
}

TFieldType TInputParamsFrame::GetParamDataType(int Index) {
  return FInputVarList->Items(Index)->DataType();
}

QVariant TInputParamsFrame::GetParamValue(int Index) {
  return FInputVarList->Items(Index)->Value();
}

void TInputParamsFrame::SetParamValue(int Index, const QVariant &Value) {
  if (Value.isValid())
    FInputVarList->Items(Index)->SetValue(Value);
  else
    FInputVarList->Items(Index)->Clear();
}

bool TInputParamsFrame::GetIsInputParam(int Index) {
  const TParamType type = FInputVarList->Items(Index)->ParamType();
  return type != ptOutput && type != ptResult;
}

/*
 * Answers the base frame's questions about parameters, by index, straight from a list it does not
 * own. Without a list the count is 0, and the other methods must not be called, since they use the
 * pointer unchecked.
 */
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
  TParam *param = FInputVarList->Items(Index);
  if (Value.isValid()) {
    param->SetValue(Value);
  } else {
    // An invalid QVariant stands for NULL here.
    param->Clear();
    param->SetBound(true); // NULL is a value given
  }
}

bool TInputParamsFrame::GetIsInputParam(int Index) {
  const TParamType type = FInputVarList->Items(Index)->ParamType();
  return type != ptOutput && type != ptResult;
}

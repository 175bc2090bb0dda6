#pragma once

// The input-parameters frame over a list of dataset parameters.

#include "frames/BaseInputParamsFm.h"

class TInputParamsFrame : public TBaseInputParamsFrame {
  Q_OBJECT
public:
  explicit TInputParamsFrame(QWidget *Parent = nullptr) : TBaseInputParamsFrame(Parent) {}

  TParams *InputVarList() const { return FInputVarList; }
  void SetInputVarList(TParams *Value) { FInputVarList = Value; }

protected:
  int GetParamCount() override;
  QString GetParamName(int Index) override;
  TFieldType GetParamDataType(int Index) override;
  QVariant GetParamValue(int Index) override;
  void SetParamValue(int Index, const QVariant &Value) override;
  // Output and result parameters get no row.
  bool GetIsInputParam(int Index) override;

private:
  TParams *FInputVarList = nullptr; // not owned
};

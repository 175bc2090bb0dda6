#pragma once

// A parameter of a stored procedure: the argument dialog with its direction
// (IN, OUT, INOUT) below the name.

#include "objecteditors/EditFuncParamF.h"

class TfmEditProcParam : public TfmEditFuncParam {
  Q_OBJECT
public:
  explicit TfmEditProcParam(QWidget *owner = nullptr);

  QComboBox *cbParamType() const { return FcbParamType; }

  void SetParam(TMyBaseParameter *param) override;
  void SaveParam() override;
  void SetHelpContext() override;

private:
  QComboBox *FcbParamType;
};

#pragma once

// An argument of a stored function: the RETURNS dialog with the name above
// the type; OK only with a name and a type.

#include "objecteditors/EditReturnParamF.h"

class TfmEditFuncParam : public TfmEditReturnParam {
  Q_OBJECT
public:
  explicit TfmEditFuncParam(QWidget *owner = nullptr);

  QLineEdit *edName() const { return FedName; }
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool value);

  void SetParam(TMyBaseParameter *param) override;
  void SaveParam() override;
  void ActionListUpdate() override;
  void FormatCaption() override;
  void SetHelpContext() override;

protected:
  bool IsNewParam() const override { return !FEditMode; }

private:
  QLineEdit *FedName;
  bool FEditMode = false;
};

/*
 * Extends the argument dialog with a direction box whose items carry their TMyParamType as data,
 * so loading and saving go by that value and not by the shown text.
 */
#include "objecteditors/EditProcParamF.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TfmEditProcParam::TfmEditProcParam(QWidget *owner) : TfmEditFuncParam(owner) {
  setObjectName(QStringLiteral("fmEditProcParam"));
  FcbParamType = new QComboBox(this);
  FcbParamType->setObjectName(QStringLiteral("cbParamType"));
  for (TMyParamType type : {myptIn, myptOut, myptInOut})
    FcbParamType->addItem(TMyParameter::GetParamTypeAsString(type), int(type));
  FcbParamType->setCurrentIndex(0);
  // Row 0 is the name, inserted by the base constructor, so row 1 falls between it and the data
  // type; the tab order below follows the same sequence.
  ParamsForm()->insertRow(1, QStringLiteral("Parameter type"), FcbParamType);
  setTabOrder(edName(), FcbParamType);
  setTabOrder(FcbParamType, cbDataType());
}

void TfmEditProcParam::SetHelpContext() {
  AssignHelpContext(5513);
}

void TfmEditProcParam::SetParam(TMyBaseParameter *param) {
  TfmEditFuncParam::SetParam(param);
  if (auto *p = dynamic_cast<TMyParameter *>(param))
    FcbParamType->setCurrentIndex(FcbParamType->findData(int(p->ParamType)));
}

void TfmEditProcParam::SaveParam() {
  TfmEditFuncParam::SaveParam();
  if (auto *p = dynamic_cast<TMyParameter *>(Param()))
    p->ParamType = TMyParamType(FcbParamType->currentData().toInt());
}

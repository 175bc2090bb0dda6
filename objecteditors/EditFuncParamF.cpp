/*
 * Adds a name to the return type dialog so that it edits a function argument. SetParam, SaveParam
 * and ActionListUpdate run the base version first and then deal with the name. Set the edit mode
 * before SetParam, which reads it through IsNewParam to treat a type missing from the list.
 */
#include "objecteditors/EditFuncParamF.h"

#include "shell/OkCancelFr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfmEditFuncParam::TfmEditFuncParam(QWidget *owner) : TfmEditReturnParam(owner) {
  setObjectName(QStringLiteral("fmEditFuncParam"));
  FedName = new QLineEdit(this);
  FedName->setObjectName(QStringLiteral("edName"));
  ParamsForm()->insertRow(0, QStringLiteral("Name"), FedName);
  setTabOrder(FedName, cbDataType());
  connect(FedName, &QLineEdit::textChanged, this, [this] { ActionListUpdate(); });
  FedName->setFocus();
  ActionListUpdate();
}

void TfmEditFuncParam::SetHelpContext() {
  AssignHelpContext(5523);
}

void TfmEditFuncParam::SetEditMode(bool value) {
  FEditMode = value;
  FormatCaption();
}

void TfmEditFuncParam::FormatCaption() {
  TfmEditReturnParam::FormatCaption();
  if (!Param())
    return;
  auto *param = dynamic_cast<TMyParameter *>(Param());
  setWindowTitle(FEditMode && param ? QStringLiteral("Edit parameter '%1'").arg(param->Name)
                                    : QStringLiteral("Add new parameter"));
}

void TfmEditFuncParam::SetParam(TMyBaseParameter *param) {
  TfmEditReturnParam::SetParam(param);
  // A parameter that is no TMyParameter has no name to show, and the box keeps its text.
  if (auto *p = dynamic_cast<TMyParameter *>(param))
    FedName->setText(p->Name);
  FormatCaption();
}

void TfmEditFuncParam::SaveParam() {
  TfmEditReturnParam::SaveParam();
  if (auto *p = dynamic_cast<TMyParameter *>(Param()))
    p->Name = FedName->text();
}

void TfmEditFuncParam::ActionListUpdate() {
  TfmEditReturnParam::ActionListUpdate();
  // Overrides the state the base has just set from the type alone, so it must follow that call; a
  // name of blanks counts as empty.
  OkCancelFrame()->buOK()->setEnabled(HasType() && !FedName->text().trimmed().isEmpty());
}

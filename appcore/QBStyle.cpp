#include "appcore/QBStyle.h"

void TQBObjectStyle::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TQBObjectStyle *>(Source)) {
    FFlat = other->FFlat;
    FFlatButtons = other->FFlatButtons;
    FBorderKind = other->FBorderKind;
    return;
  }
  TPersistent::Assign(Source);
}

TQBStyle::TQBStyle(QObject *parent) : TPersistent(parent), FObjectStyle(new TQBObjectStyle(this)) {}

void TQBStyle::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TQBStyle *>(Source)) {
    FButtonStyle = other->FButtonStyle;
    FObjectStyle->Assign(other->FObjectStyle);
    FTableStyle = other->FTableStyle;
    return;
  }
  TPersistent::Assign(Source);
}

void TQBScriptFormat::Assign(TPersistent *Source) {
  if (qobject_cast<TQBScriptFormat *>(Source))
    return;
  TPersistent::Assign(Source);
}

/*
 * Puts an OK and a Help button side by side in a frame of fixed size; OK passes mrOk to the dialog
 * that owns the frame, Help asks for that owner's help.
 */
#include "shell/CloseBtnF.h"

#include "foundation/forms/krDialogs.h"
#include "shell/OkCancelFr.h"

#include <QPushButton>

#include <algorithm>

TCloseBtnFrame::TCloseBtnFrame(QWidget *parent)
    : QWidget(parent), FbuOK(new QPushButton(QStringLiteral("&OK"), this)),
      FbuHelp(new QPushButton(QStringLiteral("&Help"), this)) {
  setObjectName(QStringLiteral("frmCloseBtn"));
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  FbuOK->setDefault(true);
  // Both buttons share the larger width, so a long caption widens both. At 75 wide, Help starts at
  // x = 82 and the frame is 157 wide.
  const int width = std::max({75, FbuOK->sizeHint().width(), FbuHelp->sizeHint().width()});
  const int height = std::max(25, FbuOK->sizeHint().height());
  FbuOK->setGeometry(0, 0, width, height);
  FbuHelp->setGeometry(width + 7, 0, width, height);
  setFixedSize(2 * width + 7, height);
  connect(FbuOK, &QPushButton::clicked, this, [this] { CloseOwnerDialog(this, mrOk); });
  connect(FbuHelp, &QPushButton::clicked, this, &TCloseBtnFrame::buHelpClick);
}

void TCloseBtnFrame::buHelpClick() {
  ShowOwnerHelp(this);
}

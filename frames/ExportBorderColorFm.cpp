/*
 * Lets the user switch a border on and pick its colour, which a small framed sample shows.
 * Toggling the box or choosing a colour ends in OnChange, while a call of SetBorderColor from code
 * changes the sample without it. UpdateControls ties the colour controls to the check box and to
 * the frame's own enabled state.
 */
#include "frames/ExportBorderColorFm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

TExportBorderColorFrame::TExportBorderColorFrame(QWidget *Parent)
    : TLocalizedFrame(Parent), FshBorderColor(new QFrame(this)),
      FchUseBorder(new QCheckBox(QStringLiteral("Use Border"), this)),
      FbuBorderColor(new QToolButton(this)) {
  setObjectName(QStringLiteral("ExportBorderColorFrame"));
  FshBorderColor->setObjectName(QStringLiteral("shBorderColor"));
  FshBorderColor->setFixedSize(24, 16);
  FshBorderColor->setFrameShape(QFrame::Box);
  FshBorderColor->setAutoFillBackground(true);
  FchUseBorder->setObjectName(QStringLiteral("chUseBorder"));
  FchUseBorder->setChecked(true);
  FbuBorderColor->setObjectName(QStringLiteral("buBorderColor"));
  FbuBorderColor->setText(QStringLiteral("..."));
  FbuBorderColor->setToolTip(QStringLiteral("Border Color"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FchUseBorder);
  layout->addWidget(FshBorderColor);
  layout->addWidget(FbuBorderColor);
  layout->addStretch();
  connect(FchUseBorder, &QCheckBox::toggled, this, [this] {
    UpdateControls();
    if (OnChange)
      OnChange(this);
  });
  connect(FbuBorderColor, &QToolButton::clicked, this, [this] {
    // A copy is made opaque for the chooser, so a cancelled choice leaves FColor with its own
    // alpha.
    QColor current = FColor;
    current.setAlpha(255);
    const QColor chosen =
        OnChooseColor ? OnChooseColor(current) : QColorDialog::getColor(current, this);
    if (!chosen.isValid())
      return;
    SetBorderColor(chosen);
    if (OnChange)
      OnChange(this);
  });
  SetBorderColor(FColor);
}

void TExportBorderColorFrame::SetBorderColor(const QColor &Value) {
  FColor = Value;
  QPalette p = FshBorderColor->palette();
  // The sample fills its background from the Window role, so a new palette is enough to recolour
  // it.
  p.setColor(QPalette::Window, Value);
  FshBorderColor->setPalette(p);
  FshBorderColor->update();
  FbuBorderColor->update();
}

void TExportBorderColorFrame::SetEnabled(bool Value) {
  // The frame's state changes first because UpdateControls reads isEnabled(). Enabled with the box
  // unchecked, the colour button still stays disabled.
  setEnabled(Value);
  FchUseBorder->setEnabled(Value);
  UpdateControls();
}

void TExportBorderColorFrame::UpdateControls() {
  const bool on = isEnabled() && FchUseBorder->isChecked();
  FbuBorderColor->setEnabled(on);
  FshBorderColor->setEnabled(on);
}

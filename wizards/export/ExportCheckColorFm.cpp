/*
 * Lets the user switch a colour on with a check box and pick it with a button. Clicks and
 * SetChecked both end in UpdateColorControls, which enables swatch and button from the state of
 * the frame and the box, while OnChange is called for user clicks only. FColor holds the colour,
 * and SetColor paints the swatch from it.
 */
#include "wizards/export/ExportCheckColorFm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TExportCheckColorFrame::TExportCheckColorFrame(const QString &caption, const QString &colorHint,
                                               QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  FchCheck = new QCheckBox(caption, this);
  FchCheck->setObjectName(QStringLiteral("chCheck"));
  FshColor = new QLabel(this);
  FshColor->setObjectName(QStringLiteral("shColor"));
  FbuColor = new QToolButton(this);
  FbuColor->setObjectName(QStringLiteral("buColor"));
  FbuColor->setText(QStringLiteral("..."));
  FbuColor->setToolTip(colorHint);
  row->addWidget(FchCheck);
  row->addWidget(FshColor);
  row->addWidget(FbuColor);
  row->addStretch(1);
  SetColor(FColor);
  UpdateColorControls();
  connect(FchCheck, &QCheckBox::clicked, this, [this] {
    UpdateColorControls();
    if (OnChange)
      OnChange();
  });
  connect(FbuColor, &QToolButton::clicked, this, [this] {
    QColor chosen = FColor;
    // The picker starts from an opaque colour, as the swatch's style sheet carries no alpha.
    chosen.setAlpha(255);
    bool ok;
    if (PickColor) {
      ok = PickColor(chosen);
    } else {
      chosen = QColorDialog::getColor(chosen, this);
      ok = chosen.isValid();
    }
    if (!ok)
      return;
    SetColor(chosen);
    if (OnChange)
      OnChange();
  });
}

bool TExportCheckColorFrame::Checked() const {
  return FchCheck->isChecked();
}

void TExportCheckColorFrame::SetChecked(bool on) {
  // setChecked does not emit clicked, so the controls are refreshed here and OnChange stays
  // silent.
  FchCheck->setChecked(on);
  UpdateColorControls();
}

void TExportCheckColorFrame::SetColor(const QColor &color) {
  FColor = color;
  FshColor->setFixedSize(16, 16);
  FshColor->setStyleSheet(
      QStringLiteral("background-color: %1; border: 1px solid black;").arg(color.name()));
}

void TExportCheckColorFrame::UpdateColorControls() {
  const bool on = isEnabled() && FchCheck->isChecked();
  FbuColor->setEnabled(on);
  FshColor->setEnabled(on);
}

void TExportCheckColorFrame::changeEvent(QEvent *event) {
  // Catches the frame being enabled or disabled, also through its parent.
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    UpdateColorControls();
}

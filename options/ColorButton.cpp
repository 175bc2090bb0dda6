/*
 * Holds one colour and draws the button from it. A picked colour goes through SetColor like one
 * set by code, but OnChange runs only after a pick, so loading a value notifies nobody.
 */
#include "options/ColorButton.h"

#include "foundation/forms/krDialogs.h"

#include <QColorDialog>
#include <QPixmap>

TColorButton::TColorButton(const QString &name, bool showValue, QWidget *parent)
    : QToolButton(parent), FShowValue(showValue) {
  setObjectName(name);
  if (FShowValue) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMinimumWidth(110);
  } else {
    setFixedSize(64, 22);
  }
  connect(this, &QToolButton::clicked, this, [this] {
    QColorDialog dialog(FColor, this);
    if (RunModalDialog(&dialog) != QDialog::Accepted)
      return;
    const QColor chosen = dialog.selectedColor();
    // Accepting the colour already held changes nothing and skips OnChange.
    if (chosen.isValid() && chosen != FColor) {
      SetColor(chosen);
      if (OnChange)
        OnChange();
    }
  });
}

void TColorButton::SetColor(const QColor &color) {
  FColor = color;
  const QString value = color.isValid() ? color.name().toUpper() : QStringLiteral("Default");
  if (FShowValue) {
    QPixmap swatch(16, 12);
    // A new pixmap starts with undefined pixels, so it is filled even without a colour.
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    setIcon(QIcon(swatch));
    setText(value);
  } else {
    setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
    setToolTip(value);
  }
}

/*
 * Pairs a check box with a button that displays a colour and opens a picker for it. The colour is
 * kept while the box is unticked or the frame disabled; only its display is cleared. Ticking the
 * box and picking a colour both report through OnChange, while SetCustomColor stays silent.
 * RefreshSwatch depends on the button's enabled state, so it has to run after that state is set.
 */
#include "options/EditorCustomColorFm.h"

#include "foundation/forms/krDialogs.h"
#include "options/OptionBindings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>

TEditorCustomColorFrame::TEditorCustomColorFrame(const QString &caption, QWidget *parent)
    : QWidget(parent), FchUseCustomColor(new QCheckBox(caption)), FteCustomColor(new QPushButton) {
  FchUseCustomColor->setObjectName(QStringLiteral("chUseCustomColor"));
  FchUseCustomColor->setChecked(true);
  FteCustomColor->setObjectName(QStringLiteral("teCustomColor"));
  FteCustomColor->setFlat(true);
  FteCustomColor->setAutoFillBackground(true);
  FteCustomColor->setMinimumWidth(90);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FchUseCustomColor, 1);
  layout->addWidget(FteCustomColor);
  // The signal also fires when code changes the tick, so SetUseCustomColor can reach OnChange. An
  // owner that loads values must ignore the callback meanwhile.
  connect(FchUseCustomColor, &QCheckBox::toggled, this, [this] {
    FteCustomColor->setEnabled(FchUseCustomColor->isChecked());
    RefreshSwatch();
    if (OnChange)
      OnChange();
  });
  connect(FteCustomColor, &QPushButton::clicked, this, [this] { PickColor(); });
  RefreshSwatch();
}

void TEditorCustomColorFrame::SetCustomColor(const QColor &color) {
  FCustomColor = color;
  RefreshSwatch();
}

bool TEditorCustomColorFrame::UseCustomColor() const {
  return FchUseCustomColor->isChecked();
}

// No signal comes when the tick already has this value, so the swatch is brought up to date here
// as well.
void TEditorCustomColorFrame::SetUseCustomColor(bool use) {
  FchUseCustomColor->setChecked(use);
  FteCustomColor->setEnabled(use && isEnabled());
  RefreshSwatch();
}

// The frame goes first because a child of a disabled widget counts as disabled, and RefreshSwatch
// would then draw it blank.
void TEditorCustomColorFrame::SetFrameEnabled(bool enabled) {
  setEnabled(enabled);
  FchUseCustomColor->setEnabled(enabled);
  FteCustomColor->setEnabled(enabled && FchUseCustomColor->isChecked());
  RefreshSwatch();
}

// Compares the packed number, in which blue is the highest byte. For #102030 it is 0x302010, below
// 0x444444, so the text is white; #808080 falls below 0x888888 and gets light grey.
QColor TEditorCustomColorFrame::GetContrastColor(const QColor &color) {
  const uint bgr = uint(color.blue()) << 16 | uint(color.green()) << 8 | uint(color.red());
  if (bgr < 0x444444)
    return Qt::white;
  if (bgr < 0x888888)
    return QColor(0xCC, 0xCC, 0xCC);
  if (bgr < 0xCCCCCC)
    return QColor(0x44, 0x44, 0x44);
  return Qt::black;
}

void TEditorCustomColorFrame::RefreshSwatch() {
  if (FteCustomColor->isEnabled() && FCustomColor.isValid()) {
    // A push button paints a style sheet's background only with a border of
    // the sheet's own.
    FteCustomColor->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                       "padding: 2px 6px; }")
            .arg(FCustomColor.name(), GetContrastColor(FCustomColor).name(),
                 FCustomColor.darker(150).name()));
    FteCustomColor->setText(RgbColorText(FCustomColor));
  } else {
    // A disabled button or an invalid colour, such as the one before the first SetCustomColor,
    // shows neither colour nor text.
    FteCustomColor->setStyleSheet(QString());
    FteCustomColor->setText(QString());
  }
}

// Cancelling leaves the colour alone. OnChange is called here because SetCustomColor does not do
// so.
void TEditorCustomColorFrame::PickColor() {
  QColorDialog dialog(FCustomColor, this);
  if (RunModalDialog(&dialog) != QDialog::Accepted)
    return;
  const QColor picked = dialog.selectedColor();
  if (!picked.isValid())
    return;
  SetCustomColor(picked);
  if (OnChange)
    OnChange();
}

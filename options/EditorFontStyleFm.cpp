/*
 * Shows one style object in a set of controls and writes user changes back to it by property name.
 * SetStyle loads the controls under a lock; afterwards a change in a control goes through
 * ControlChange, which saves the style and then calls OnChange. The style's type decides which
 * parts are enabled, read and written. The style is held by pointer and edited in place, so there
 * is no separate step to apply the changes.
 */
#include "options/EditorFontStyleFm.h"

#include "editorcore/EditorFontStyles.h"
#include "options/EditorCustomColorFm.h"
#include "options/OptionBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TEditorFontStyleFrame::TEditorFontStyleFrame(QWidget *parent)
    : TLocalizedFrame(parent), FchBold(new QCheckBox(QStringLiteral("Bold"))),
      FchItalic(new QCheckBox(QStringLiteral("Italic"))),
      FfrmForegroundColor(new TEditorCustomColorFrame(QStringLiteral("Foreground"))),
      FfrmBackgroundColor(new TEditorCustomColorFrame(QStringLiteral("Background"))),
      FfrmEffectsColor(new TEditorCustomColorFrame(QStringLiteral("Effects"))),
      FcbEffects(new QComboBox) {
  setObjectName(QStringLiteral("frmFontStyle"));
  FchBold->setObjectName(QStringLiteral("chBold"));
  FchItalic->setObjectName(QStringLiteral("chItalic"));
  FfrmForegroundColor->setObjectName(QStringLiteral("frmForegroundColor"));
  FfrmBackgroundColor->setObjectName(QStringLiteral("frmBackgroundColor"));
  FfrmEffectsColor->setObjectName(QStringLiteral("frmEffectsColor"));
  FcbEffects->setObjectName(QStringLiteral("cbEffects"));
  // The position in this list is the number stored in the style's Effects property, so "Bordered"
  // is 3. Reordering the items would change the meaning of stored values.
  FcbEffects->addItems({QStringLiteral("Underline"), QStringLiteral("Bold Underline"),
                        QStringLiteral("Underwaved"), QStringLiteral("Bordered"),
                        QStringLiteral("Dotted Line")});
  auto *fontRow = new QHBoxLayout;
  fontRow->addWidget(FchBold);
  fontRow->addWidget(FchItalic);
  fontRow->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(fontRow);
  layout->addWidget(FfrmForegroundColor);
  layout->addWidget(FfrmBackgroundColor);
  layout->addWidget(FfrmEffectsColor);
  layout->addWidget(FcbEffects);
  layout->addStretch(1);
  for (QCheckBox *box : {FchBold, FchItalic})
    connect(box, &QCheckBox::toggled, this, [this] { ControlChange(); });
  connect(FcbEffects, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  FfrmForegroundColor->OnChange = [this] { ControlChange(); };
  FfrmBackgroundColor->OnChange = [this] { ControlChange(); };
  // The list of effects is usable only while the effects box is ticked, so it is switched before
  // the change is saved. This also happens during loading, when ControlChange itself does nothing.
  FfrmEffectsColor->OnChange = [this] {
    FcbEffects->setEnabled(FfrmEffectsColor->UseCustomColor() && FfrmEffectsColor->isEnabled());
    ControlChange();
  };
  // No style is set yet, so the controls start disabled.
  SetFrameEnabled(false);
}

// Bold, italic and effects exist only for this type; it also includes both colours, which is why
// the two checks below fall back on it.
bool TEditorFontStyleFrame::HasEverything() const {
  return FStyle && FStyle->StyleType() == efstAny;
}

bool TEditorFontStyleFrame::HasForeground() const {
  return FStyle && (FStyle->StyleType() == efstFgColor || FStyle->StyleType() == efstFgBgColor ||
                    HasEverything());
}

bool TEditorFontStyleFrame::HasBackground() const {
  return FStyle && (FStyle->StyleType() == efstBgColor || FStyle->StyleType() == efstFgBgColor ||
                    HasEverything());
}

// Null is accepted: the controls then keep their last contents and nothing is saved.
void TEditorFontStyleFrame::SetStyle(TCustomEditorFontStyle *style) {
  FStyle = style;
  LoadStyle();
}

// Enables or disables all controls without regard to the style's type. To narrow them to the parts
// the style has, SetStyle must be called afterwards.
void TEditorFontStyleFrame::SetFrameEnabled(bool enabled) {
  setEnabled(enabled);
  for (QCheckBox *box : {FchBold, FchItalic})
    box->setEnabled(enabled);
  for (TEditorCustomColorFrame *frame :
       {FfrmForegroundColor, FfrmBackgroundColor, FfrmEffectsColor})
    frame->SetFrameEnabled(enabled);
  FcbEffects->setEnabled(enabled && FfrmEffectsColor->UseCustomColor());
}

void TEditorFontStyleFrame::LoadStyle() {
  // Setting the controls fires their change signals. Unlocked, the first one would save the style
  // while other controls still held the previous style's values. The guard releases the lock on
  // each way out, the early return included.
  FIsPropertiesChangeLocked = true;
  const auto unlock = qScopeGuard([this] { FIsPropertiesChangeLocked = false; });
  if (!FStyle)
    return;
  const bool any = HasEverything();
  FchBold->setEnabled(any);
  FchItalic->setEnabled(any);
  // The test of the type comes first, so the property is not read from a style without it; the box
  // is simply unticked.
  FchBold->setChecked(any && TOptionBindings::Read(FStyle, "IsBold").toBool());
  FchItalic->setChecked(any && TOptionBindings::Read(FStyle, "IsItalic").toBool());
  auto loadColor = [this](TEditorCustomColorFrame *frame, bool has, const char *use,
                          const char *color) {
    // The frame is enabled before the tick is set, since SetUseCustomColor enables the swatch only
    // in an enabled frame. The call is repeated at the end to settle the swatch by the final tick.
    frame->SetFrameEnabled(has);
    if (has) {
      frame->SetUseCustomColor(TOptionBindings::Read(FStyle, use).toBool());
      frame->SetCustomColor(RgbColorFromText(TOptionBindings::Read(FStyle, color).toString()));
    } else {
      // Unticking is for display only: the lock prevents a save now, and SaveStyle later skips
      // parts the style lacks.
      frame->SetUseCustomColor(false);
    }
    frame->SetFrameEnabled(has);
  };
  loadColor(FfrmForegroundColor, HasForeground(), "UseForegroundColor", "ForegroundColor");
  loadColor(FfrmBackgroundColor, HasBackground(), "UseBackgroundColor", "BackgroundColor");
  loadColor(FfrmEffectsColor, any, "UseEffects", "EffectsColor");
  if (any)
    FcbEffects->setCurrentIndex(TOptionBindings::Read(FStyle, "Effects").toInt());
  FcbEffects->setEnabled(any && FfrmEffectsColor->UseCustomColor());
}

// Writes all the parts the type has, not just the changed one. A style with foreground and
// background gets four properties written: a switch and a colour for each. An unticked colour is
// written too, so ticking it again brings it back.
void TEditorFontStyleFrame::SaveStyle() {
  if (!FStyle)
    return;
  if (HasEverything()) {
    TOptionBindings::Write(FStyle, "IsBold", FchBold->isChecked());
    TOptionBindings::Write(FStyle, "IsItalic", FchItalic->isChecked());
    TOptionBindings::Write(FStyle, "UseEffects", FfrmEffectsColor->UseCustomColor());
    TOptionBindings::Write(FStyle, "EffectsColor", RgbColorText(FfrmEffectsColor->CustomColor()));
    // The list gives -1 when nothing is selected; only the five positions 0 to 4 are stored,
    // otherwise the old effect stays.
    if (FcbEffects->currentIndex() >= 0 && FcbEffects->currentIndex() <= 4)
      TOptionBindings::Write(FStyle, "Effects", FcbEffects->currentIndex());
  }
  if (HasForeground()) {
    TOptionBindings::Write(FStyle, "UseForegroundColor", FfrmForegroundColor->UseCustomColor());
    TOptionBindings::Write(FStyle, "ForegroundColor",
                           RgbColorText(FfrmForegroundColor->CustomColor()));
  }
  if (HasBackground()) {
    TOptionBindings::Write(FStyle, "UseBackgroundColor", FfrmBackgroundColor->UseCustomColor());
    TOptionBindings::Write(FStyle, "BackgroundColor",
                           RgbColorText(FfrmBackgroundColor->CustomColor()));
  }
}

// Saving comes before the callback, so a listener such as the colour scheme page redraws its
// sample from the new values.
void TEditorFontStyleFrame::ControlChange() {
  if (FIsPropertiesChangeLocked)
    return;
  SaveStyle();
  if (OnChange)
    OnChange();
}

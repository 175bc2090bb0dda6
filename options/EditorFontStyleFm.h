#pragma once

#include "shell/LocFm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class TCustomEditorFontStyle;
class TEditorCustomColorFrame;

// Edits one style of a colour scheme: bold, italic, foreground, background
// and effects, as far as the style's kind has them. Every change goes into
// the style at once.
class TEditorFontStyleFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TEditorFontStyleFrame(QWidget *parent = nullptr);

  void SetStyle(TCustomEditorFontStyle *style);
  TCustomEditorFontStyle *Style() const { return FStyle; }
  void SetFrameEnabled(bool enabled);
  std::function<void()> OnChange;

  QCheckBox *chBold() const { return FchBold; }
  QCheckBox *chItalic() const { return FchItalic; }
  TEditorCustomColorFrame *frmForegroundColor() const { return FfrmForegroundColor; }
  TEditorCustomColorFrame *frmBackgroundColor() const { return FfrmBackgroundColor; }
  TEditorCustomColorFrame *frmEffectsColor() const { return FfrmEffectsColor; }
  QComboBox *cbEffects() const { return FcbEffects; }

private:
  void LoadStyle();
  void SaveStyle();
  void ControlChange();
  // Which parts the style's kind has.
  bool HasForeground() const;
  bool HasBackground() const;
  bool HasEverything() const;

  TCustomEditorFontStyle *FStyle = nullptr;
  bool FIsPropertiesChangeLocked = false;
  QCheckBox *FchBold;
  QCheckBox *FchItalic;
  TEditorCustomColorFrame *FfrmForegroundColor;
  TEditorCustomColorFrame *FfrmBackgroundColor;
  TEditorCustomColorFrame *FfrmEffectsColor;
  QComboBox *FcbEffects;
};

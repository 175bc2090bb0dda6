#pragma once

// The border colour of an export style: whether cells get a border, and
// its colour shown on a sample and chosen in the colour dialog.

#include "platform/rtl/Classes.h"
#include "shell/LocFm.h"

#include <QColor>

#include <functional>

class QCheckBox;
class QFrame;
class QToolButton;

class TExportBorderColorFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TExportBorderColorFrame(QWidget *Parent = nullptr);

  QFrame *shBorderColor() const { return FshBorderColor; }
  QCheckBox *chUseBorder() const { return FchUseBorder; }
  QToolButton *buBorderColor() const { return FbuBorderColor; }

  QColor BorderColor() const { return FColor; }
  void SetBorderColor(const QColor &Value);
  // Disabled, all is; enabled, the colour only while a border is used.
  void SetEnabled(bool Value);

  TNotifyEvent OnChange;
  // Chooses the colour (tests answer it); the colour dialog when empty. An
  // invalid colour is a cancelled choice.
  std::function<QColor(const QColor &Current)> OnChooseColor;

private:
  void UpdateControls();

  QFrame *FshBorderColor;
  QCheckBox *FchUseBorder;
  QToolButton *FbuBorderColor;
  QColor FColor = Qt::black;
};

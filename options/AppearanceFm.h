#pragma once

#include "shell/LocFm.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TAppearanceOptions;
class TBaseWindows;

// The Appearance page of the environment options: the theme and the window
// options. Unlike the other pages it writes every change straight into the
// two option objects it was given (the dialog's working copy).
class TAppearanceFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TAppearanceFrame(QWidget *parent = nullptr);

  // Binds the frame to the objects and shows their values; nothing is
  // written back and no theme change is reported while it fills.
  void SetOptions(TAppearanceOptions *options, TBaseWindows *winOptions);
  // Raised after the user picked another theme.
  std::function<void(QObject *sender)> OnThemeChange;

  void ControlChange();
  void cbThemePropertiesChange();
  void rbNavBarClick();

  QComboBox *cbTheme() const { return FcbTheme; }
  QGroupBox *rgEnvStyle() const { return FrgEnvStyle; }
  QRadioButton *EnvStyleItem(int index) const;
  QGroupBox *rgZoom() const { return FrgZoom; }
  QRadioButton *ZoomItem(int index) const;
  QCheckBox *chWinRestrict() const { return FchWinRestrict; }
  QSpinBox *edOpenNumber() const { return FedOpenNumber; }
  QRadioButton *rbNavBar() const { return FrbNavBar; }
  QRadioButton *rbToolBar() const { return FrbToolBar; }
  QRadioButton *rbBothBars() const { return FrbBothBars; }
  QCheckBox *chFloatingBars() const { return FchFloatingBars; }
  QLabel *imWindow() const { return FimWindow; }
  // The image of the bar style list that the picture shows.
  int BarPictureIndex() const;

private:
  void UpdateEnabled();
  void DrawBarPicture();

  TAppearanceOptions *FOptions = nullptr;
  TBaseWindows *FWinOptions = nullptr;
  bool FIsPropertiesChangeLocked = false;
  QComboBox *FcbTheme;
  QGroupBox *FrgEnvStyle;
  QButtonGroup *FEnvStyle;
  QGroupBox *FrgZoom;
  QButtonGroup *FZoom;
  QCheckBox *FchWinRestrict;
  QSpinBox *FedOpenNumber;
  QRadioButton *FrbNavBar;
  QRadioButton *FrbToolBar;
  QRadioButton *FrbBothBars;
  QCheckBox *FchFloatingBars;
  QLabel *FimWindow;
};

#pragma once

#include "appcore/OptionGroups.h"
#include "shell/DialogF.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TOkCancelFrame;

// The first-run preferences: the interface language, the window style (one
// main frame with the child windows inside, or floating windows) and the
// bar style of child windows.
class TfmEnvPrefs : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmEnvPrefs(QWidget *owner = nullptr);

  void SetHelpContext() override { AssignHelpContext(2100); }

  QLabel *laCapt() const { return FlaCapt; }
  QGroupBox *rgEnvStyle() const { return FrgEnvStyle; }
  QRadioButton *rbMDI() const { return FrbMDI; }
  QRadioButton *rbFloating() const { return FrbFloating; }
  QRadioButton *rbNavBar() const { return FrbNavBar; }
  QRadioButton *rbToolBar() const { return FrbToolBar; }
  QRadioButton *rbBothBars() const { return FrbBothBars; }
  QLabel *imWindow() const { return FimWindow; }
  QListWidget *lbLangs() const { return FlbLangs; }
  TOkCancelFrame *frmButtons() const { return FfrmButtons; }

  // The image of the bar-style pictures the preview shows: 1 Toolbar,
  // 2 Both, 0 Navigation bar (their order differs from the setting's).
  int PreviewImageIndex() const;
  void DrawBarPreview();
  // The answers as the settings store them.
  int SelectedLanguage() const;
  bool SelectedMDIStyle() const;
  TEnvBarType SelectedBarType() const;
  void StoreAnswers() const;

protected:
  void FormCreate() override;
  bool FormKeyDown(QKeyEvent *event) override;

private:
  void FillLanguages();

  QWidget *FpaWelcome;
  QLabel *FlaCapt;
  QLabel *FlaHint;
  QGroupBox *FrgEnvStyle;
  QRadioButton *FrbMDI;
  QRadioButton *FrbFloating;
  QGroupBox *FgbBars;
  QRadioButton *FrbNavBar;
  QRadioButton *FrbToolBar;
  QRadioButton *FrbBothBars;
  QLabel *FimWindow;
  QLabel *FtpLangs;
  QListWidget *FlbLangs;
  TOkCancelFrame *FfrmButtons;
};

// Shows the dialog; on OK stores the three answers and answers true, else
// stores nothing.
bool ShowFirstRunPreferences();

// The picture of a bar style (0 navigation bar, 1 toolbar, 2 both).
QPixmap BarStyleImage(int index);

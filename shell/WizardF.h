#pragma once

#include "shell/DialogF.h"

class QLabel;
class QPushButton;
class TActionButton;
class TPageControl;
class TTabSheet;
class TWizardInfoPanel;

// The base of every wizard: one page at a time from a page control with
// hidden tabs, a picture at the left, a header with the wizard's caption and
// the current page's comment, and Back / Next / Run / Cancel / Help. Pages
// whose tab is hidden are stepped over both ways.
class TfmWizard : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmWizard(QWidget *owner = nullptr);

  TPageControl *pcWizard() const { return FpcWizard; }
  TTabSheet *tsBegin() const { return FtsBegin; }
  TTabSheet *tsFinish() const { return FtsFinish; }
  TWizardInfoPanel *wipWizard() const { return FwipWizard; }
  QWidget *paWizardImage() const { return FpaWizardImage; }
  QLabel *laWelcome() const { return FlaWelcome; }
  QLabel *laWill() const { return FlaWill; }
  QLabel *laReady() const { return FlaReady; }
  TActionButton *buBack() const { return FbuBack; }
  TActionButton *buNext() const { return FbuNext; }
  TActionButton *buFinish() const { return FbuFinish; }
  QPushButton *buCancel() const { return FbuCancel; }
  QPushButton *buHelp() const { return FbuHelp; }
  QAction *aBack() const { return FaBack; }
  QAction *aNext() const { return FaNext; }
  QAction *aReady() const { return FaReady; }
  // A page between the welcome page and the finish page.
  TTabSheet *AddPage(const QString &caption, const QString &name = QString());

  virtual int GetNextPageIndex() const;
  virtual int GetPriorPageIndex() const;
  virtual bool FinishOnNextButton() const { return true; }
  virtual bool CanGoBack() const;
  virtual void UpdateButtons();
  virtual void InitWizard() {}
  // Qt scales the window as a whole, so the picture panel keeps its width
  // by itself; wizards that size things by pixels adjust here.
  virtual void ScaleWizardImage() {}

  void UpdateHelpContext();
  void GoNext();
  void GoBack();
  void SetPageInfoItem(int index, const QString &text);
  void RefreshStyle() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  bool FormKeyDown(QKeyEvent *event) override;
  void BaseActionsUpdate() override;
  void pcWizardChange();
  void aNextExecute() { GoNext(); }
  void aBackExecute() { GoBack(); }
  // The wizard's own run (empty here).
  virtual void aReadyExecute() {}
  void buHelpClick();

private:
  void OrderTabStops();
  void FocusFirstInput();
  TPageControl *FpcWizard;
  TTabSheet *FtsBegin;
  TTabSheet *FtsFinish;
  TWizardInfoPanel *FwipWizard;
  QWidget *FpaWizardImage;
  QLabel *FimWizard;
  QLabel *FlaWelcome;
  QLabel *FlaWill;
  QLabel *FlaReady;
  TActionButton *FbuBack;
  TActionButton *FbuNext;
  TActionButton *FbuFinish;
  QPushButton *FbuCancel;
  QPushButton *FbuHelp;
  QAction *FaBack;
  QAction *FaNext;
  QAction *FaReady;
};

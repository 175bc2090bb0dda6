#pragma once

#include "shell/LocFm.h"

class QPushButton;

// The OK / Cancel / Help button row of dialogs.
class TOkCancelFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TOkCancelFrame(QWidget *parent = nullptr);

  QPushButton *buOK() const { return FbuOK; }
  QPushButton *buCancel() const { return FbuCancel; }
  QPushButton *buHelp() const { return FbuHelp; }
  // Hides Help; OK moves to Cancel's place and Cancel to Help's, so the row
  // stays right-aligned.
  void HideHelp();
  void buHelpClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QPushButton *FbuOK;
  QPushButton *FbuCancel;
  QPushButton *FbuHelp;
};

// Closes the dialog a button belongs to with a modal result.
void CloseOwnerDialog(QWidget *button, int modalResult);
// Opens the help topic of the window a button belongs to (when it has one).
void ShowOwnerHelp(QWidget *button);

#pragma once

#include <QWidget>

class QPushButton;

// The OK / Help button row of dialogs that only show something.
class TCloseBtnFrame : public QWidget {
  Q_OBJECT
public:
  explicit TCloseBtnFrame(QWidget *parent = nullptr);
  QPushButton *buOK() const { return FbuOK; }
  QPushButton *buHelp() const { return FbuHelp; }
  void buHelpClick();

private:
  QPushButton *FbuOK;
  QPushButton *FbuHelp;
};

#pragma once

#include "shell/BaseChildWithNavBarF.h"

class QLineEdit;

// What the window needs of the option search frame (built with the options
// dialogs and made through the hook CreateFindOptionFrame).
class IFindOptionFrame {
public:
  virtual ~IFindOptionFrame() = default;
  // Opens the options dialog at the selected option.
  virtual void Search() = 0;
  virtual bool CanShowOption() const = 0;
  virtual QLineEdit *SearchEdit() const = 0;
};

// The Find Option window: searches the program's options by text and opens
// the options dialog at the one chosen. At most one exists.
class TfmFindOption : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmFindOption(QWidget *owner = nullptr);
  ~TfmFindOption() override;

  int ObjectType() const override { return 147; }
  void SetHelpContext() override;
  TBar *ToolBar() const override { return FToolBar; }
  QAction *aFind() const { return FaFind; }
  TNavBarItem *nbiFind() const { return FnbiFind; }
  QWidget *FindOptionFrame() const { return FFrame; }
  IFindOptionFrame *Frame() const;

  // The open window, or nullptr.
  static TfmFindOption *Instance();

protected:
  void ObjectActionsUpdate() override;

private:
  TBar *FToolBar;
  QAction *FaFind;
  TNavBarItem *FnbiFind;
  QWidget *FpaFindOption;
  QPointer<QWidget> FFrame;
};

// Brings the Find Option window to the front, or opens it.
TfmFindOption *ShowFindOptionWindow();

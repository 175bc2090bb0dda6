#pragma once

#include "shell/ConstructionScope.h"

#include <QHash>
#include <QKeySequence>
#include <QWidget>

class QAction;
class TActionList;

// The base of frames (panels placed inside windows): the frame's own
// actions, whose shortcuts can be switched off and on, and the global
// shortcuts. Built in two steps like windows: CreateFrame<T>() constructs
// and then runs AfterConstruction (which a frame made without it runs when
// it is first shown).
class TBaseFrame : public QWidget {
  Q_OBJECT
public:
  explicit TBaseFrame(QWidget *parent = nullptr);
  ~TBaseFrame() override;

  void AfterConstruction();
  bool Constructed() const { return FConstructed; }
  TActionList *FrameActions() const { return FFrameActions; }

  // Whether EnableShortCuts may touch the action's shortcut.
  virtual bool IsShortCutSwitchable(QAction *action) const;
  virtual void EnableShortCuts(bool enabled);
  // Global shortcuts for the frame's action lists and its nested frames.
  virtual void LoadShortCuts();

protected:
  virtual void DoAfterConstruction();
  void RememberShortCuts();
  void showEvent(QShowEvent *event) override;

private:
  TActionList *FFrameActions;
  // The design-time shortcut of each switchable action, by action name.
  QHash<QString, QKeySequence> FShortCutList;
  bool FConstructed = false;
  bool FFromCreateFrame = false;
};

template <class T, class... Args> T *CreateFrame(Args &&...args) {
  T *frame;
  {
    TConstructionScope<TBaseFrame> constructing;
    frame = new T(std::forward<Args>(args)...);
  }
  frame->AfterConstruction();
  return frame;
}

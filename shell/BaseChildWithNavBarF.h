#pragma once

#include "shell/BaseChildF.h"

class TNavBar;
class TNavBarGroup;
class TNavBarItem;
class TSplitter;

// A child window with the navigation bar at its left, a splitter that
// closes it away and opens it at its width, and the bar's width and
// visibility kept per window type.
class TfmBaseChildWithNavBar : public TfmBaseChild {
  Q_OBJECT
public:
  explicit TfmBaseChildWithNavBar(QWidget *owner = nullptr);

  TNavBar *NavBar() const { return FNavBar; }
  TSplitter *NavBarSplitter() const { return FSplitter; }
  TNavBarGroup *ngDatabase() const { return FngDatabase; }
  TNavBarItem *nbiDefaultSize2() const { return FnbiDefaultSize2; }
  TNavBarItem *nbiShowOptions() const { return FnbiShowOptions; }
  QAction *aShowOptions() const { return FaShowOptions; }
  // The content right of the navigation bar.
  QWidget *WorkArea() const { return FWorkArea; }
  // Puts the window's status bar along its bottom edge, under the
  // navigation bar and the work area, so that its panels have the window's
  // whole width.
  void SetStatusBar(QWidget *bar);

  bool NavBarVisible() const;
  int NavBarWidth() const;

  virtual QString GetNavBarKey() const;
  virtual void ArrangeNavBarGroups();
  virtual bool ShowNavBar() const;
  virtual void UpdateVCActions() {}

  QString GetBarsKey() const override;
  void RefreshOptions() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void SaveNavBarSize();
  // Widens the bar so that its links show their whole captions: at once,
  // and again after the stored settings are read when they hold the bar's
  // former default width (which every window stored on closing).
  void FitNavBarToLinks();

  // Removes the group's links from the last to the first (and their items when asked).
  void ClearNavBarGroup(TNavBarGroup *group, bool freeItems);
  // Shows each action link only while its action is visible and enabled; the
  // group shows when any link does. Returns the number of links shown.
  int UpdateNavBarGroupLinks(TNavBarGroup *group, bool refreshCaptions);
  void RefreshNavBarGroupCaptions(TNavBarGroup *group);
  // The height that lets the group fill what the other groups leave.
  int NavBarStretchGroupHeight(TNavBarGroup *group, int minHeight = 0) const;

protected:
  void FormCreate() override;
  void FormShow() override;
  void ObjectActionsUpdate() override;
  void aShowOptionsExecute();

private:
  TNavBar *FNavBar;
  TSplitter *FSplitter;
  QWidget *FWorkArea;
  TNavBarGroup *FngDatabase;
  TNavBarItem *FnbiDefaultSize2;
  TNavBarItem *FnbiShowOptions;
  QAction *FaShowOptions;
  int FNavBarWidthBeforeClose = kDesignNavBarWidth;
  bool FFitNavBarToLinks = false;
  static constexpr int kDesignNavBarWidth = 200;
};

#pragma once

#include "platform/ui/ImageList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QScrollArea;
class QAbstractButton;
class QVBoxLayout;
class TNavBar;
class TNavBarGroup;
class TNavBarGroupWidget;

// An entry of the navigation bar. Bound to an action it shows the action's
// caption, hint, image, enabled state and visibility, and a click runs it.
class TNavBarItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
  explicit TNavBarItem(TNavBar *bar);

  TNavBar *NavBar() const { return FBar; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  QString Hint() const { return FHint; }
  void SetHint(const QString &hint);
  int SmallImageIndex() const { return FSmallImageIndex; }
  void SetSmallImageIndex(int index);
  int LargeImageIndex() const { return FLargeImageIndex; }
  void SetLargeImageIndex(int index);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  QAction *Action() const { return FAction; }
  void SetAction(QAction *action);

  void Click();
  std::function<void(TNavBarItem *item)> OnClick;

Q_SIGNALS:
  void Changed();

private:
  void ActionChanged();

  TNavBar *FBar;
  QString FCaption;
  QString FHint;
  int FSmallImageIndex = -1;
  int FLargeImageIndex = -1;
  bool FEnabled = true;
  bool FVisible = true;
  QPointer<QAction> FAction;
  // The action's caption and hint when the item last took them.
  std::optional<QString> FActionText, FActionHint;
};

// An item placed in a group.
class TNavBarItemLink {
public:
  TNavBarItemLink(TNavBarGroup *group, TNavBarItem *item) : FGroup(group), FItem(item) {}
  TNavBarGroup *Group() const { return FGroup; }
  TNavBarItem *Item() const { return FItem; }
  int Index() const;

private:
  TNavBarGroup *FGroup;
  TNavBarItem *FItem;
};

// A group of the navigation bar: a caption with a small image over either
// links to items or one control of its own.
class TNavBarGroup : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  explicit TNavBarGroup(TNavBar *bar);
  ~TNavBarGroup() override;

  TNavBar *NavBar() const { return FBar; }
  int Index() const;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  int SmallImageIndex() const { return FSmallImageIndex; }
  void SetSmallImageIndex(int index);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool expanded);

  int LinkCount() const { return static_cast<int>(FLinks.size()); }
  TNavBarItemLink *Links(int index) const { return FLinks.value(index); }
  TNavBarItemLink *CreateLink(TNavBarItem *item);
  void RemoveLink(int index);
  void ClearLinks();
  int IndexOfLink(const TNavBarItemLink *link) const;

  // A group that shows one control instead of links.
  bool UseControl() const { return FControl != nullptr; }
  QWidget *Control() const { return FControl; }
  void SetControl(QWidget *control);
  // The height of the group's content (a control's height; 0 for links: as needed).
  int ClientHeight() const { return FClientHeight; }
  void SetClientHeight(int height);
  // A control group that takes the height the other groups leave, at least
  // its ClientHeight.
  bool FillsRest() const { return FFillsRest; }
  void SetFillsRest(bool value);

  TNavBarGroupWidget *View() const { return FView; }

private:
  friend class TNavBar;
  void Changed();
  // A list or tree that fills the group stands under the group's caption:
  // the caption is the name a screen reader reads for it. Unless it has a
  // name of its own (one other than the caption before).
  void NameControlView(const QString &oldCaption);

  TNavBar *FBar;
  QString FCaption;
  int FSmallImageIndex = -1;
  bool FVisible = true;
  bool FExpanded = true;
  QList<TNavBarItemLink *> FLinks;
  QPointer<QWidget> FControl;
  int FClientHeight = 0;
  bool FFillsRest = false;
  TNavBarGroupWidget *FView = nullptr;
};

// The navigation bar at the side of a window: groups of action links or
// controls, stacked (each group opens and closes by its caption), or as a
// navigation pane with one active group filling the bar and the others as
// buttons below it.
class TNavBar : public QWidget {
  Q_OBJECT
public:
  enum TViewStyle { vsExplorerBar, vsNavigationPane };

  explicit TNavBar(QWidget *parent = nullptr);
  ~TNavBar() override;

  TNavBarGroup *AddGroup(const QString &caption, const QString &name = QString());
  void RemoveGroup(TNavBarGroup *group);
  // Puts the group at the index (clipped to the groups there are).
  void MoveGroup(TNavBarGroup *group, int index);
  int GroupCount() const { return static_cast<int>(FGroups.size()); }
  TNavBarGroup *Groups(int index) const { return FGroups.value(index); }
  int IndexOfGroup(const TNavBarGroup *group) const;

  TNavBarItem *CreateItem(const QString &caption, const QString &name = QString());
  void RemoveItem(TNavBarItem *item);
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TNavBarItem *Items(int index) const { return FItems.value(index); }

  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle style);
  TNavBarGroup *ActiveGroup() const { return FActiveGroup; }
  void SetActiveGroup(TNavBarGroup *group);

  TImageList *SmallImages() const { return FSmallImages; }
  void SetSmallImages(TImageList *images);
  TImageList *LargeImages() const { return FLargeImages; }
  void SetLargeImages(TImageList *images);

  // Geometry the owners use to let one group fill the remaining height.
  int GroupCaptionHeight() const;
  int GroupSpacing() const { return 4; }
  int TopMargin() const { return 4; }
  // The group's height in the bar: caption plus open content.
  int GroupHeight(const TNavBarGroup *group) const;

  std::function<void(TNavBarItemLink *link)> OnLinkClick;
  // SetActiveGroup made another group the active one.
  std::function<void()> OnActiveGroupChanged;
  // Asked for the content height of a control group (height starts as ClientHeight).
  std::function<void(TNavBarGroup *group, int &height)> OnCalcGroupClientHeight;

  // Re-arranges the groups (after a change of groups, links or sizes).
  void Rebuild();
  // The width at which every link of the groups shows its whole caption,
  // room for the vertical scroll bar included (links hidden for now count too).
  int WidthToShowLinks() const;
  QAbstractButton *LinkButton(const TNavBarItemLink *link) const;

private:
  friend class TNavBarGroup;
  friend class TNavBarItem;
  friend class TNavBarGroupWidget;
  void ItemChanged(TNavBarItem *item);
  void LinkClicked(TNavBarItemLink *link);
  void UpdatePaneButtons();

  QList<TNavBarGroup *> FGroups;
  QList<TNavBarItem *> FItems;
  TViewStyle FViewStyle = vsExplorerBar;
  QPointer<TNavBarGroup> FActiveGroup;
  QPointer<TImageList> FSmallImages;
  QPointer<TImageList> FLargeImages;
  QScrollArea *FScroll;
  QWidget *FContainer;
  QVBoxLayout *FGroupsLayout;
  QWidget *FPaneButtons;
  bool FDestroying = false;
};

// The widget of one group: caption button and content.
class TNavBarGroupWidget : public QWidget {
  Q_OBJECT
public:
  TNavBarGroupWidget(TNavBarGroup *group, QWidget *parent);

  TNavBarGroup *Group() const { return FGroup; }
  QAbstractButton *CaptionButton() const { return FCaption; }
  QWidget *Content() const { return FContent; }
  QAbstractButton *LinkButton(const TNavBarItemLink *link) const;
  void Refresh(bool showCaption, bool showContent, int contentHeight);

private:
  void RebuildLinks();

  TNavBarGroup *FGroup;
  QAbstractButton *FCaption;
  QWidget *FContent;
  QVBoxLayout *FContentLayout;
  QList<QAbstractButton *> FLinkButtons;
  QPointer<QWidget> FPlacedControl;
};

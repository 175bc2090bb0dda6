#pragma once

#include "platform/ui/ImageList.h"

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class TBar;
class TBarDockControl;
class TBarItem;
class TBarItemLinks;
class TBarManager;
class TBarPopupMenu;
class TBarSubItem;
class TTreeList;

// Where a bar sits: floating (dsNone) or in one of the four dock controls.
enum TBarDockingStyle { dsNone = 0, dsLeft = 1, dsTop = 2, dsRight = 3, dsBottom = 4 };
// A set of docking styles, one bit per style (1 << style).
using TBarDockingStyles = int;
constexpr TBarDockingStyles DockingStyleBit(TBarDockingStyle style) {
  return 1 << style;
}

// One place of an item in a bar, sub-menu or popup menu.
class TBarItemLink {
public:
  TBarItemLink(TBarItemLinks *owner, TBarItem *item) : FOwner(owner), FItem(item) {}

  TBarItemLinks *Owner() const { return FOwner; }
  TBarItem *Item() const { return FItem; }
  int Index() const;
  bool BeginGroup() const { return FBeginGroup; }
  void SetBeginGroup(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // User overrides kept with the layout.
  QString UserCaption() const { return FUserCaption; }
  void SetUserCaption(const QString &caption) { FUserCaption = caption; }
  int UserWidth() const { return FUserWidth; }
  void SetUserWidth(int width) { FUserWidth = width; }
  quint8 UserDefine() const { return FUserDefine; }
  void SetUserDefine(quint8 flags) { FUserDefine = flags; }
  int UserPaintStyle() const { return FUserPaintStyle; }
  void SetUserPaintStyle(int style) { FUserPaintStyle = style; }

private:
  friend class TBarItemLinks;
  TBarItemLinks *FOwner;
  TBarItem *FItem;
  bool FBeginGroup = false;
  bool FVisible = true;
  QString FUserCaption;
  int FUserWidth = 100;
  quint8 FUserDefine = 0;
  int FUserPaintStyle = 0;
};

// The ordered links of a bar, a sub-menu or a popup menu. Changes rebuild
// the owner's widgets (once, when an update lock ends).
class TBarItemLinks {
public:
  explicit TBarItemLinks(TBarManager *manager, std::function<void()> changed);
  ~TBarItemLinks();
  TBarItemLinks(const TBarItemLinks &) = delete;
  TBarItemLinks &operator=(const TBarItemLinks &) = delete;

  TBarManager *BarManager() const { return FManager; }
  int Count() const { return static_cast<int>(FLinks.size()); }
  TBarItemLink *Items(int index) const { return FLinks.value(index); }
  TBarItemLink *operator[](int index) const { return Items(index); }
  TBarItemLink *Add(TBarItem *item, bool beginGroup = false);
  TBarItemLink *Insert(int index, TBarItem *item, bool beginGroup = false);
  void Delete(int index);
  // Takes the link out without freeing it (the caller inserts it elsewhere).
  TBarItemLink *Extract(int index);
  void InsertLink(int index, TBarItemLink *link);
  void Clear();
  int IndexOf(const TBarItemLink *link) const;
  // The index of the first link to the item, -1 when the list has none.
  int IndexOfItem(const TBarItem *item) const;
  bool HasItem(const TBarItem *item) const { return IndexOfItem(item) >= 0; }
  void BeginUpdate();
  void EndUpdate();
  void Changed();

private:
  friend class TBarItemLink;
  TBarManager *FManager;
  std::function<void()> FChanged;
  QList<TBarItemLink *> FLinks;
  int FUpdateCount = 0;
  bool FChangedWhileLocked = false;
};

// An item of the bar manager: a command placed by links in bars and menus.
// Bound to a QAction it shows that action everywhere it is linked.
class TBarItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
  enum TKind { bikButton, bikSubItem, bikCombo, bikEdit, bikStatic, bikTreeCombo };

  TBarItem(TBarManager *manager, TKind kind);
  ~TBarItem() override;

  TBarManager *BarManager() const { return FManager; }
  TKind Kind() const { return FKind; }
  QString Name() const { return objectName(); }
  // The bound action's caption and hint, or the item's own.
  QString Caption() const;
  void SetCaption(const QString &caption);
  QString Hint() const;
  void SetHint(const QString &hint);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int Category() const { return FCategory; }
  void SetCategory(int category) { FCategory = category; }
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  QKeySequence ShortCut() const;
  void SetShortCut(const QKeySequence &shortcut);

  QAction *Action() const { return FAction; }
  void SetAction(QAction *action);
  // What stands for the item in toolbars and menus: the bound action, or
  // the item's own.
  virtual QAction *LinkAction() const;

  void Click();
  std::function<void(TBarItem *item)> OnClick;

  // Gives the action the item's picture from the manager's images.
  void RefreshIcon();

Q_SIGNALS:
  void Changed();

protected:
  QAction *FOwnAction;

private:
  TBarManager *FManager;
  TKind FKind;
  int FImageIndex = -1;
  int FCategory = 0;
  QPointer<QAction> FAction;
  QList<QKeySequence> FOwnKeys; // given over to the bound action
};

// A button: plain, or checked (down/up) in a group where one is down.
class TBarButton : public TBarItem {
  Q_OBJECT
public:
  enum TButtonStyle { bsDefault, bsChecked, bsDropDown };
  enum TPaintStyle { psStandard, psCaption, psCaptionGlyph };

  explicit TBarButton(TBarManager *manager);

  TButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TButtonStyle style);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value);
  bool Down() const;
  void SetDown(bool down);
  TPaintStyle PaintStyle() const { return FPaintStyle; }
  void SetPaintStyle(TPaintStyle style);
  TBarPopupMenu *DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TBarPopupMenu *menu);

private:
  TButtonStyle FButtonStyle = bsDefault;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  TPaintStyle FPaintStyle = psStandard;
  QPointer<TBarPopupMenu> FDropDownMenu;
};

// A sub-menu: its own links, shown as a menu.
class TBarSubItem : public TBarItem {
  Q_OBJECT
public:
  explicit TBarSubItem(TBarManager *manager);
  ~TBarSubItem() override;

  TBarItemLinks *ItemLinks() const { return FItemLinks.get(); }
  QMenu *Menu() const { return FMenu; }
  void RebuildMenu();

private:
  std::unique_ptr<TBarItemLinks> FItemLinks;
  QMenu *FMenu;
};

// Items shown as a control in toolbars (combo box, edit, label, tree combo).
// The control is created once per place; the item keeps the value.
class TBarControlItem : public TBarItem {
  Q_OBJECT
public:
  TBarControlItem(TBarManager *manager, TKind kind);

  int Width() const { return FWidth; }
  void SetWidth(int width);
  QString Text() const { return FText; }
  void SetText(const QString &text);
  QAction *LinkAction() const override;
  // The controls standing for the item now.
  QList<QWidget *> Controls() const;

  std::function<void(TBarControlItem *item)> OnChange;

protected:
  virtual QWidget *CreateControl(QWidget *parent) = 0;
  virtual void UpdateControl(QWidget *control) = 0;
  void UpdateControls();
  void TextEdited(const QString &text);
  // A control in a toolbar stands without a label: it takes the item's
  // caption (else its hint) as the name a screen reader reads.
  void NameControl(QWidget *control) const;

private:
  friend class TBarWidgetAction;
  class TBarWidgetAction *FWidgetAction;
  int FWidth = 100;
  QString FText;
};

class TBarCombo : public TBarControlItem {
  Q_OBJECT
public:
  explicit TBarCombo(TBarManager *manager);
  QStringList Items() const { return FItems; }
  void SetItems(const QStringList &items);
  int ItemIndex() const { return FItems.indexOf(Text()); }
  void SetItemIndex(int index);
  bool Editable() const { return FEditable; }
  void SetEditable(bool value);

protected:
  QWidget *CreateControl(QWidget *parent) override;
  void UpdateControl(QWidget *control) override;

private:
  QStringList FItems;
  bool FEditable = false;
};

class TBarEdit : public TBarControlItem {
  Q_OBJECT
public:
  explicit TBarEdit(TBarManager *manager);

protected:
  QWidget *CreateControl(QWidget *parent) override;
  void UpdateControl(QWidget *control) override;
};

class TBarStatic : public TBarControlItem {
  Q_OBJECT
public:
  explicit TBarStatic(TBarManager *manager);

protected:
  QWidget *CreateControl(QWidget *parent) override;
  void UpdateControl(QWidget *control) override;
};

// A combo whose drop-down shows a tree; choosing a node sets the text.
class TBarTreeCombo : public TBarControlItem {
  Q_OBJECT
public:
  explicit TBarTreeCombo(TBarManager *manager);
  ~TBarTreeCombo() override;
  TTreeList *Tree() const { return FTree; }
  void ShowPopup(QWidget *anchor);
  // The drop-down's width; 0: as wide as the control, at least 200 pixels.
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int width) { FDropDownWidth = width; }
  // Runs before the drop-down opens below the control (to refill the tree).
  std::function<void(QWidget *anchor)> OnDropDown;

protected:
  QWidget *CreateControl(QWidget *parent) override;
  void UpdateControl(QWidget *control) override;

private:
  QWidget *FPopup;
  TTreeList *FTree;
  int FDropDownWidth = 0;
};

// A toolbar, the menu bar or the window bar of the manager.
class TBar : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  explicit TBar(TBarManager *manager);
  ~TBar() override;

  TBarManager *BarManager() const { return FManager; }
  int Index() const;
  QString Name() const { return objectName(); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  // The name the bar had in the design; the layout store matches bars by it.
  QString OldName() const { return FOldName.isEmpty() ? Name() : FOldName; }
  void SetOldName(const QString &name) { FOldName = name; }
  TBarItemLinks *ItemLinks() const { return FItemLinks.get(); }

  TBarDockingStyle DockingStyle() const { return FDockingStyle; }
  int Row() const { return FRow; }
  int DockedLeft() const { return FDockedLeft; }
  void SetDockedLeft(int left) { FDockedLeft = left; }
  int DockedTop() const { return FDockedTop; }
  void SetDockedTop(int top) { FDockedTop = top; }
  bool OneOnRow() const { return FOneOnRow; }
  void SetOneOnRow(bool value);
  QRect FloatRect() const { return FFloatRect; }
  void SetFloatRect(const QRect &rect) { FFloatRect = rect; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // Whether the user may hide the bar.
  bool AllowClose() const { return FAllowClose; }
  void SetAllowClose(bool value) { FAllowClose = value; }
  bool AllowCustomizing() const { return FAllowCustomizing; }
  void SetAllowCustomizing(bool value) { FAllowCustomizing = value; }
  // The docking styles the bar may not take (dsNone: it may not float).
  TBarDockingStyles NotDocking() const { return FNotDocking; }
  void SetNotDocking(TBarDockingStyles styles) { FNotDocking = styles; }
  bool CanFloat() const { return !(FNotDocking & DockingStyleBit(dsNone)); }
  void SetCanFloat(bool value);
  bool IsMainMenu() const { return FIsMainMenu; }
  void SetIsMainMenu(bool value);

  // The widget standing for the bar (a toolbar, or a menu bar for the main menu).
  QWidget *Control() const { return FControl; }
  QToolBar *ToolBar() const;
  void Rebuild();

private:
  friend class TBarManager;
  friend class TBarDockControl;
  void CreateControl();

  TBarManager *FManager;
  QString FCaption;
  QString FOldName;
  std::unique_ptr<TBarItemLinks> FItemLinks;
  TBarDockingStyle FDockingStyle = dsTop;
  int FRow = 0;
  int FDockedLeft = 0;
  int FDockedTop = 0;
  bool FOneOnRow = false;
  QRect FFloatRect;
  bool FVisible = true;
  bool FAllowClose = true;
  bool FAllowCustomizing = true;
  TBarDockingStyles FNotDocking = 0;
  bool FIsMainMenu = false;
  QPointer<QWidget> FControl;
  QPointer<QWidget> FFloatWindow;
};

// The area at one edge of a window that holds docked bars in rows.
class TBarDockControl : public QWidget {
  Q_OBJECT
public:
  TBarDockControl(TBarManager *manager, TBarDockingStyle style, QWidget *parent);
  TBarDockingStyle DockingStyle() const { return FStyle; }
  bool Horizontal() const { return FStyle == dsTop || FStyle == dsBottom; }
  // The bars docked here, row by row.
  QList<TBar *> Bars() const;
  void Arrange();
  // The row a point (in this control) falls in; RowCount() below the last.
  int RowAt(const QPoint &pos) const;
  int RowCount() const;

private:
  TBarManager *FManager;
  TBarDockingStyle FStyle;
};

// A popup menu made of links.
class TBarPopupMenu : public QObject {
  Q_OBJECT
public:
  explicit TBarPopupMenu(TBarManager *manager);
  ~TBarPopupMenu() override;
  TBarManager *BarManager() const { return FManager; }
  TBarItemLinks *ItemLinks() const { return FItemLinks.get(); }
  QMenu *Menu() const { return FMenu; }
  void RebuildMenu();
  void Popup(const QPoint &globalPos);
  std::function<void(TBarPopupMenu *menu)> OnPopup;

private:
  TBarManager *FManager;
  std::unique_ptr<TBarItemLinks> FItemLinks;
  QMenu *FMenu;
};

// The bar layout read from a stream or an earlier stored format, before it
// is applied: every value optional, so that only what was stored changes.
struct TBarLayoutLinkData {
  QString ItemName;
  bool BeginGroup = false;
  bool Visible = true;
  QString UserCaption;
  int UserWidth = 100;
  quint8 UserDefine = 0;
  int UserPaintStyle = 0;
};

struct TBarLayoutBarData {
  QString Name;    // matched by name when set
  QString Caption; // else matched by caption
  std::optional<QString> NewCaption;
  std::optional<int> DockingStyle;
  std::optional<QString> DockControlName;
  std::optional<int> Row;
  std::optional<int> DockedLeft;
  std::optional<int> DockedTop;
  std::optional<bool> OneOnRow;
  std::optional<bool> Visible;
  std::optional<QRect> FloatRect;
  bool HasLinks = false;
  QList<TBarLayoutLinkData> Links;
};

struct TBarLayoutData {
  std::optional<bool> LargeIcons;
  std::optional<bool> ShowHint;
  std::optional<bool> ShowShortCutInHint;
  std::optional<int> MenuAnimations;
  std::optional<bool> MenusShowRecentItemsFirst;
  std::optional<bool> ShowFullMenusAfterDelay;
  QList<TBarLayoutBarData> Bars;
  QList<QPair<QString, QList<TBarLayoutLinkData>>> SubItems;
  bool MatchBarsByCaption = false;
};

// The bar manager of a window: its items (bound to actions), categories,
// toolbars, menu bar and popup menus, the four dock controls, the rights of
// each bar to dock and float, a customizing mode in which the user drags
// links between bars (dropping one outside every bar removes it), and the
// layout of bars and links as a byte stream of our own format.
class TBarManager : public QObject {
  Q_OBJECT
public:
  explicit TBarManager(QWidget *form);
  ~TBarManager() override;

  QWidget *Form() const { return FForm; }

  // Items.
  TBarButton *CreateButton(const QString &name, const QString &caption = QString(),
                           int category = 0);
  TBarButton *CreateActionButton(QAction *action, int category = 0);
  TBarSubItem *CreateSubItem(const QString &name, const QString &caption = QString(),
                             int category = 0);
  TBarCombo *CreateCombo(const QString &name, int category = 0);
  TBarEdit *CreateEdit(const QString &name, int category = 0);
  TBarStatic *CreateStatic(const QString &name, const QString &caption = QString(),
                           int category = 0);
  TBarTreeCombo *CreateTreeCombo(const QString &name, int category = 0);
  // An item of a class of the caller's own, made on this manager, taken into
  // its items under the name, so that a stored layout finds it again.
  TBarItem *AddCustomItem(TBarItem *item, const QString &name, int category = 0);
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TBarItem *Items(int index) const { return FItems.value(index); }
  TBarItem *ItemByName(const QString &name) const;
  // Removes every link to the item, then frees it.
  void DeleteItem(TBarItem *item);

  // Categories.
  QStringList Categories() const { return FCategories; }
  int AddCategory(const QString &name);
  int IndexOfCategory(const QString &name) const;

  // Bars.
  TBar *AddBar(const QString &name, const QString &caption, TBarDockingStyle style = dsTop,
               int row = -1);
  int BarCount() const { return static_cast<int>(FBars.size()); }
  TBar *Bars(int index) const { return FBars.value(index); }
  TBar *BarByName(const QString &name) const;
  TBar *BarByOldName(const QString &name) const;
  TBar *BarByCaption(const QString &caption) const;
  void DeleteBar(TBar *bar);
  int IndexOfBar(const TBar *bar) const;

  TBarPopupMenu *CreatePopupMenu(const QString &name = QString());
  QList<TBarPopupMenu *> PopupMenus() const { return FPopupMenus; }

  // The dock controls (created with the manager, placed by InstallDockControls).
  TBarDockControl *DockControl(TBarDockingStyle style) const;
  // Lays the form out as the four dock controls around the client widget.
  void InstallDockControls(QWidget *client);

  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images);

  // Docking rights and moves.
  bool CanDock(TBar *bar, TBarDockingStyle style);
  bool DockBar(TBar *bar, TBarDockingStyle style, int row = -1, int left = -1);
  bool FloatBar(TBar *bar, const QPoint &globalPos);
  // Asked before a bar docks at a style (dsNone: floats); allow may be cleared.
  std::function<void(TBar *bar, TBarDockingStyle style, bool &allow)> OnDocking;

  // Customizing: links are dragged between bars.
  bool IsCustomizing() const { return FCustomizing; }
  void SetCustomizing(bool value);
  void MoveLink(TBarItemLinks *from, int fromIndex, TBarItemLinks *to, int toIndex);
  // Where a link dropped at a point of a bar's control goes.
  int LinkInsertIndexAt(TBar *bar, const QPoint &pos) const;
  // The link shown at a point of a bar's control, -1 for none.
  int LinkIndexAt(TBar *bar, const QPoint &pos) const;
  TBar *BarAtGlobalPos(const QPoint &globalPos) const;

  // Update lock: changes rebuild the widgets once at the end.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

  // Manager values kept with the layout.
  bool LargeIcons() const { return FLargeIcons; }
  void SetLargeIcons(bool value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; }
  bool ShowShortCutInHint() const { return FShowShortCutInHint; }
  void SetShowShortCutInHint(bool value) { FShowShortCutInHint = value; }
  int MenuAnimations() const { return FMenuAnimations; }
  void SetMenuAnimations(int value) { FMenuAnimations = value; }
  bool MenusShowRecentItemsFirst() const { return FMenusShowRecentItemsFirst; }
  void SetMenusShowRecentItemsFirst(bool value) { FMenusShowRecentItemsFirst = value; }
  bool ShowFullMenusAfterDelay() const { return FShowFullMenusAfterDelay; }
  void SetShowFullMenusAfterDelay(bool value) { FShowFullMenusAfterDelay = value; }
  // Menus here never hide rarely used entries, so there is no usage data;
  // kept so that callers of the layout store read as designed.
  bool SupportsRecentItems() const { return false; }

  // The registry key the layout is stored under.
  QString RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const QString &path) { FRegistryPath = path; }

  // The layout of every bar and sub-menu as a byte stream of our own format.
  QByteArray SaveToStream() const;
  // False (and nothing changed) for a damaged or foreign stream.
  bool LoadFromStream(const QByteArray &data);
  // The stream as the binary value "Layout" of a key below HKEY_CURRENT_USER.
  void SaveToRegistry(const QString &key) const;
  bool LoadFromRegistry(const QString &key);
  // Earlier formats: INI text whose section names start with the form's and
  // the manager's name, and the registry layout of earlier versions.
  bool LoadFromIniText(const QString &text);
  bool LoadFromOldRegistry(const QString &key);
  void ApplyLayout(const TBarLayoutData &data);
  // Clears the links of every bar and sub-menu.
  void ClearAllLinks();

  // Rebuild requests of bars and menus (deferred while updating).
  void RequestRebuild(TBar *bar);
  void RequestRebuild(QObject *menuOwner, const std::function<void()> &rebuild);
  // Everything once the events of the moment are handled: an action shown or
  // hidden from its own handler must not lose its button under it.
  void RequestLaterRebuild();
  void RearrangeDocks();
  QActionGroup *ButtonGroup(int groupIndex, bool allowAllUp);

  static QString DockControlName(TBarDockingStyle style);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  friend class TBar;
  template <class T> T *AddItem(T *item, const QString &name, int category);
  void FlushRebuilds();
  void ApplyLinks(TBarItemLinks *links, const QList<TBarLayoutLinkData> &data);
  void ShowBarsMenu(const QPoint &globalPos);
  void PlaceFloating(TBar *bar);
  // The rect itself when it shows on a screen; else moved onto the form's screen.
  QRect OnSomeScreen(const QRect &rect) const;

  QPointer<QWidget> FForm;
  QList<TBarItem *> FItems;
  QStringList FCategories;
  QList<TBar *> FBars;
  QList<TBarPopupMenu *> FPopupMenus;
  TBarDockControl *FDocks[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  QPointer<TImageList> FImages;
  QList<QActionGroup *> FButtonGroups;
  bool FCustomizing = false;
  int FUpdateCount = 0;
  QList<QPointer<TBar>> FPendingBars;
  QList<QPair<QPointer<QObject>, std::function<void()>>> FPendingMenus;
  bool FDocksPending = false;
  bool FLargeIcons = false;
  bool FShowHint = true;
  bool FShowShortCutInHint = true;
  int FMenuAnimations = 0;
  bool FMenusShowRecentItemsFirst = false;
  bool FShowFullMenusAfterDelay = false;
  QString FRegistryPath;
  // A drag in progress (customizing: a link; else: a bar by its empty area).
  struct TDrag {
    QPointer<TBar> Bar;
    int LinkIndex = -1;
    QPoint Start;
    bool Moved = false;
  } FDrag;
  bool FDestroying = false;
  bool FLaterRebuild = false;
};

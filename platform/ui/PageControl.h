#pragma once

#include "platform/ui/ImageList.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;
class TPageControl;

// One page of a page control. Its tab may be hidden while the page stays in
// the control (wizards and tree dialogs step over such pages).
class TTabSheet : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  explicit TTabSheet(const QString &caption = QString(), QWidget *parent = nullptr);

  TPageControl *PageControl() const { return FPageControl; }
  int PageIndex() const;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool visible);
  int Tag() const;
  void SetTag(int tag);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int context) { FHelpContext = context; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  friend class TPageControl;
  // A page that holds one list or text box (beside buttons, bars and
  // labels) stands for it by its tab: the box takes the page's caption as
  // the name a screen reader reads, unless it has a name of its own.
  void NameSoleBox();
  QPointer<QWidget> FNamedBox;
  TPageControl *FPageControl = nullptr;
  QString FCaption;
  int FImageIndex = -1;
  bool FTabVisible = true;
  int FHelpContext = 0;
};

// Pages of which one shows at a time, with a tab row that can be hidden as a
// whole or per page.
class TPageControl : public QWidget {
  Q_OBJECT
public:
  explicit TPageControl(QWidget *parent = nullptr);

  TTabSheet *AddPage(const QString &caption, const QString &name = QString());
  void InsertPage(int index, TTabSheet *page);
  // Takes the page out of the control (the caller owns it then).
  void RemovePage(TTabSheet *page);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet *Pages(int index) const { return FPages.value(index); }
  int IndexOfPage(const TTabSheet *page) const;

  TTabSheet *ActivePage() const { return FActivePage; }
  // Runs OnChanging (which may refuse), then shows the page and runs OnChange.
  bool SetActivePage(TTabSheet *page);
  int ActivePageIndex() const { return IndexOfPage(FActivePage); }
  bool SetActivePageIndex(int index) { return SetActivePage(Pages(index)); }

  bool ShowTabs() const { return FShowTabs; }
  void SetShowTabs(bool value);
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images);
  QTabBar *TabBar() const { return FTabBar; }
  // A page taller than the room it gets scrolls instead of being squeezed
  // (a window made short, as tiling many windows does); with room enough
  // nothing changes.
  bool ScrollShortPages() const { return FScrollShortPages; }
  void SetScrollShortPages(bool value);

  std::function<void(TTabSheet *newPage, bool &allow)> OnChanging;
  std::function<void()> OnChange;

  // Called by the pages.
  void PageChanged(TTabSheet *page);

private:
  void RebuildTabs();
  void TabClicked(int tabIndex);
  // What the stack holds for the page: the page or its scroll area.
  QWidget *Holder(TTabSheet *page) const;
  void Hold(int index, TTabSheet *page);
  void Release(TTabSheet *page);

  QList<TTabSheet *> FPages;
  QPointer<TTabSheet> FActivePage;
  QTabBar *FTabBar;
  QStackedWidget *FStack;
  QPointer<TImageList> FImages;
  bool FShowTabs = true;
  bool FRebuilding = false;
  bool FScrollShortPages = false;
};

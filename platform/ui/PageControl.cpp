#include "platform/ui/PageControl.h"

#include "platform/ui/ComponentTag.h"
#include "platform/ui/ImageList.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

TTabSheet::TTabSheet(const QString &caption, QWidget *parent)
    : QWidget(parent), FCaption(caption) {}

int TTabSheet::PageIndex() const {
  return FPageControl ? FPageControl->IndexOfPage(this) : -1;
}

void TTabSheet::SetCaption(const QString &caption) {
  if (FCaption == caption)
    return;
  FCaption = caption;
  if (FPageControl)
    FPageControl->PageChanged(this);
}

void TTabSheet::SetImageIndex(int index) {
  if (FImageIndex == index)
    return;
  FImageIndex = index;
  if (FPageControl)
    FPageControl->PageChanged(this);
}

void TTabSheet::SetTabVisible(bool visible) {
  if (FTabVisible == visible)
    return;
  FTabVisible = visible;
  if (FPageControl)
    FPageControl->PageChanged(this);
}

int TTabSheet::Tag() const {
  return GetTag(this);
}

void TTabSheet::SetTag(int tag) {
  ::SetTag(this, tag);
}

TPageControl::TPageControl(QWidget *parent)
    : QWidget(parent), FTabBar(new QTabBar(this)), FStack(new QStackedWidget(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FTabBar);
  layout->addWidget(FStack, 1);
  FTabBar->setDrawBase(true);
  FTabBar->setExpanding(false);
  connect(FTabBar, &QTabBar::currentChanged, this, &TPageControl::TabClicked);
}

TTabSheet *TPageControl::AddPage(const QString &caption, const QString &name) {
  auto *page = new TTabSheet(caption);
  if (!name.isEmpty())
    page->setObjectName(name);
  InsertPage(PageCount(), page);
  return page;
}

void TPageControl::InsertPage(int index, TTabSheet *page) {
  if (!page || FPages.contains(page))
    return;
  index = std::clamp(index, 0, PageCount());
  page->FPageControl = this;
  FPages.insert(index, page);
  FStack->insertWidget(index, page);
  if (!FActivePage) {
    FActivePage = page;
    FStack->setCurrentWidget(page);
  }
  RebuildTabs();
}

void TPageControl::RemovePage(TTabSheet *page) {
  const int index = IndexOfPage(page);
  if (index < 0)
    return;
  FPages.removeAt(index);
  FStack->removeWidget(page);
  page->FPageControl = nullptr;
  page->setParent(nullptr);
  if (FActivePage == page) {
    FActivePage = FPages.value(std::min(index, PageCount() - 1));
    if (FActivePage)
      FStack->setCurrentWidget(FActivePage);
  }
  RebuildTabs();
}

int TPageControl::IndexOfPage(const TTabSheet *page) const {
  return static_cast<int>(FPages.indexOf(const_cast<TTabSheet *>(page)));
}

bool TPageControl::SetActivePage(TTabSheet *page) {
  if (page == FActivePage)
    return true;
  if (page && IndexOfPage(page) < 0)
    return false;
  bool allow = true;
  if (OnChanging)
    OnChanging(page, allow);
  if (!allow) {
    RebuildTabs();
    return false;
  }
  FActivePage = page;
  if (page)
    FStack->setCurrentWidget(page);
  RebuildTabs();
  if (OnChange)
    OnChange();
  return true;
}

void TPageControl::SetShowTabs(bool value) {
  FShowTabs = value;
  FTabBar->setVisible(value);
}

void TPageControl::SetImages(TImageList *images) {
  FImages = images;
  RebuildTabs();
}

void TPageControl::PageChanged(TTabSheet *) {
  RebuildTabs();
}

void TPageControl::RebuildTabs() {
  FRebuilding = true;
  while (FTabBar->count())
    FTabBar->removeTab(0);
  for (TTabSheet *page : FPages) {
    if (!page->TabVisible())
      continue;
    const int tab = FTabBar->addTab(page->Caption());
    FTabBar->setTabData(tab, QVariant::fromValue(static_cast<QObject *>(page)));
    if (FImages && page->ImageIndex() >= 0)
      FTabBar->setTabIcon(tab, FImages->Icon(page->ImageIndex()));
    if (page == FActivePage)
      FTabBar->setCurrentIndex(tab);
  }
  FTabBar->setVisible(FShowTabs && FTabBar->count() > 0);
  FRebuilding = false;
}

void TPageControl::TabClicked(int tabIndex) {
  if (FRebuilding || tabIndex < 0)
    return;
  auto *page = qobject_cast<TTabSheet *>(FTabBar->tabData(tabIndex).value<QObject *>());
  SetActivePage(page);
}

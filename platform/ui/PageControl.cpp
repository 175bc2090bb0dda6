/*
 * Keeps an ordered list of pages, a stack that shows one of them and a row of tabs in step. The
 * page list sets the order: the stack holds each page, or the scroll area around it, at the same
 * index, while the tab row leaves out pages whose tab is hidden. A change of tab arrives in
 * TabClicked, passes through SetActivePage and its two callbacks, and refills the row in
 * RebuildTabs. Pages report a new caption, image or visibility through PageChanged, which refills
 * it too.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/ComponentTag.h"
#include "platform/ui/ImageList.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scroll area of a page that scrolls when short. It asks for the room
// the page asks for, so that a window sizes itself as before.
class TPageScroller : public QScrollArea {
public:
  explicit TPageScroller(TTabSheet *page) {
    setObjectName(page->objectName() + QStringLiteral("Scroller"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The page fills the viewport but stops shrinking at its minimum size, and from there the
    // scroll bars take over.
    setWidgetResizable(true);
    setWidget(page);
  }
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
  }
};

} // namespace

TTabSheet::TTabSheet(const QString &caption, QWidget *parent)
    : QWidget(parent), FCaption(caption) {}

void TTabSheet::showEvent(QShowEvent *event) {
  NameSoleBox();
  QWidget::showEvent(event);
}

// Runs at each show, so a caption changed meanwhile reaches the box when the page next appears.
void TTabSheet::NameSoleBox() {
  QList<QWidget *> boxes;
  for (QWidget *w : findChildren<QWidget *>()) {
    // Pop-ups of the page's boxes and boxes the page keeps hidden do not count.
    if (w->window() != window() || !w->isVisibleTo(this))
      continue;
    // A header view is an item view too and sits inside tables and trees, so counting it would
    // make one table look like two boxes.
    if ((qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QHeaderView *>(w)) ||
        qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
      boxes << w;
  }
  if (boxes.size() != 1)
    return;
  QWidget *box = boxes.first();
  // FNamedBox marks a box named here earlier, whose name may be replaced; a name from elsewhere
  // stays.
  if (!box->accessibleName().isEmpty() && box != FNamedBox)
    return;
  QString name = FCaption;
  // Drops the shortcut mark but keeps one of a doubled pair: "&Files" gives "Files", "A && B"
  // gives "A & B".
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  box->setAccessibleName(name);
  FNamedBox = box;
}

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
  // Named before insertion because a scroller derives its own name from the page's: "Log" gives
  // "LogScroller".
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
  Hold(index, page);
  // The first page becomes active without OnChanging or OnChange.
  if (!FActivePage) {
    FActivePage = page;
    FStack->setCurrentWidget(Holder(page));
  }
  RebuildTabs();
}

void TPageControl::RemovePage(TTabSheet *page) {
  const int index = IndexOfPage(page);
  if (index < 0)
    return;
  FPages.removeAt(index);
  // Release finds the holder through the page's parent, so it must run before that parent is
  // cleared.
  Release(page);
  page->FPageControl = nullptr;
  page->setParent(nullptr);
  if (FActivePage == page) {
    // The next page slides into the freed index. Removing index 2 of three pages picks index 1; an
    // emptied list gives index -1 and so null.
    FActivePage = FPages.value(std::min(index, PageCount() - 1));
    if (FActivePage)
      FStack->setCurrentWidget(Holder(FActivePage));
  }
  RebuildTabs();
}

int TPageControl::IndexOfPage(const TTabSheet *page) const {
  return static_cast<int>(FPages.indexOf(const_cast<TTabSheet *>(page)));
}

// Null is accepted and leaves no active page, while the stack goes on showing the last one.
bool TPageControl::SetActivePage(TTabSheet *page) {
  if (page == FActivePage)
    return true;
  if (page && IndexOfPage(page) < 0)
    return false;
  bool allow = true;
  if (OnChanging)
    OnChanging(page, allow);
  if (!allow) {
    // After a click the tab bar already marks the refused tab; refilling the row marks the active
    // page again.
    RebuildTabs();
    return false;
  }
  FActivePage = page;
  if (page)
    FStack->setCurrentWidget(Holder(page));
  RebuildTabs();
  if (OnChange)
    OnChange();
  return true;
}

// A scrolled page is a child of the viewport, itself a child of the scroller, hence the two steps
// up.
QWidget *TPageControl::Holder(TTabSheet *page) const {
  QWidget *viewport = page->parentWidget();
  auto *scroller = viewport ? dynamic_cast<TPageScroller *>(viewport->parentWidget()) : nullptr;
  return scroller && scroller->widget() == page ? static_cast<QWidget *>(scroller) : page;
}

void TPageControl::Hold(int index, TTabSheet *page) {
  if (FScrollShortPages)
    FStack->insertWidget(index, new TPageScroller(page));
  else
    FStack->insertWidget(index, page);
}

void TPageControl::Release(TTabSheet *page) {
  QWidget *holder = Holder(page);
  FStack->removeWidget(holder);
  if (holder != page) {
    // The scroller would delete the page along with itself if it still held it.
    static_cast<TPageScroller *>(holder)->takeWidget();
    delete holder;
  }
}

void TPageControl::SetScrollShortPages(bool value) {
  if (FScrollShortPages == value)
    return;
  FScrollShortPages = value;
  for (int i = 0; i < PageCount(); ++i) {
    // Release goes by the page's actual parent, not by the flag, so the flag may change first.
    // Refilling the same index keeps the stack in page order.
    Release(FPages.at(i));
    FPages.at(i)->setParent(nullptr);
    Hold(i, FPages.at(i));
  }
  if (FActivePage)
    FStack->setCurrentWidget(Holder(FActivePage));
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
  // Removing and adding tabs makes the bar emit currentChanged; the flag keeps TabClicked from
  // taking that for a choice of page.
  FRebuilding = true;
  while (FTabBar->count())
    FTabBar->removeTab(0);
  for (TTabSheet *page : FPages) {
    if (!page->TabVisible())
      continue;
    const int tab = FTabBar->addTab(page->Caption());
    // Tab and page indexes differ once a tab is hidden: with the second of three hidden, tab 1 is
    // page 2. The tab therefore carries its page.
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

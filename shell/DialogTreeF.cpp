/*
 * Runs a dialog whose pages show no tabs and are reached through a tree of categories. Each tree
 * node stores the index of its page, and a change of focus in the tree switches the page, the
 * caption and the icon, so code that wants a page focuses its node. Before a switch the page
 * control calls back, and there the search frame is made and the default button chosen. Because
 * nodes hold indexes, the tree must be built again after pages are added, moved or removed.
 */
#include "shell/DialogTreeF.h"

#include "foundation/forms/krDialogs.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/TreeList.h"
#include "foundation/localization/QFormLocalizer.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

TfmDialogTree::TfmDialogTree(QWidget *owner)
    : TfmDialog(owner), FtlCategories(new TTreeList), FpcPages(new TPageControl),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>()), FimCaption(new QLabel), FlaCaption(new QLabel) {
  setObjectName(QStringLiteral("fmDialogTree"));
  FtlCategories->setObjectName(QStringLiteral("tlCategories"));
  FtlCategories->SetShowHeader(false);
  FtlCategories->SetImages(SharedMenuImages());
  FtlCategories->setRootIsDecorated(true);
  FpcPages->setObjectName(QStringLiteral("pcPages"));
  FpcPages->SetShowTabs(false);
  FpcPages->SetImages(SharedMenuImages());
  FtsFindOption = FpcPages->AddPage(QStringLiteral("Find Option"), QStringLiteral("tsFindOption"));
  // In a constructor a virtual call reaches this class's own version, so the image of a subclass
  // takes effect only when FormCreate sets it again.
  FtsFindOption->SetImageIndex(FindOptionImageIndex());
  FtsFindOption->SetTabVisible(false);
  // The last digit 0 changes no level, so the search node lands at the level that the tags before
  // it have left.
  FtsFindOption->SetTag(99990); // after every page of the tree
  FtsFindOption->setLayout(new QVBoxLayout);

  auto *paTree = new QWidget;
  paTree->setObjectName(QStringLiteral("paTree"));
  // FitTreeToItems reads this width back once and keeps it as the lower bound.
  paTree->setFixedWidth(170);
  auto *treeLayout = new QVBoxLayout(paTree);
  treeLayout->setContentsMargins(6, 6, 0, 0);
  treeLayout->addWidget(FtlCategories);

  auto *paLabel = new QFrame;
  paLabel->setObjectName(QStringLiteral("paLabel"));
  paLabel->setFrameShape(QFrame::StyledPanel);
  paLabel->setAutoFillBackground(true);
  paLabel->setBackgroundRole(QPalette::Base);
  auto *labelLayout = new QHBoxLayout(paLabel);
  labelLayout->setContentsMargins(4, 2, 4, 2);
  FimCaption->setObjectName(QStringLiteral("imCaption"));
  FimCaption->setFixedSize(20, 20);
  FlaCaption->setObjectName(QStringLiteral("laCaption"));
  QFont bold = FlaCaption->font();
  bold.setBold(true);
  FlaCaption->setFont(bold);
  labelLayout->addWidget(FimCaption);
  labelLayout->addWidget(FlaCaption, 1);

  auto *paPages = new QWidget;
  paPages->setObjectName(QStringLiteral("paPages"));
  auto *pagesLayout = new QVBoxLayout(paPages);
  pagesLayout->setContentsMargins(6, 6, 6, 0);
  pagesLayout->addWidget(paLabel);
  pagesLayout->addWidget(FpcPages, 1);

  auto *paButtons = new QWidget;
  // OrderTabStops finds the panel by this name and does nothing when it is missing.
  paButtons->setObjectName(QStringLiteral("paButtons"));
  auto *buttonsLayout = new QVBoxLayout(paButtons);
  buttonsLayout->setContentsMargins(6, 4, 6, 6);
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  buttonsLayout->addWidget(line);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(FfrmOkCancel);
  buttonsLayout->addLayout(row);

  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(paTree);
  body->addWidget(paPages, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(body, 1);
  layout->addWidget(paButtons);

  FtlCategories->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) {
    tlCategoriesFocusedNodeChanged();
  };
  FpcPages->OnChanging = [this](TTabSheet *page, bool &allow) { pcPagesPageChanging(page, allow); };
  resize(620, 440);
}

// The child widgets are destroyed later, by the QWidget destructor, when this part of the object
// is already gone. Clearing the callbacks keeps a late focus or page change from calling into it.
TfmDialogTree::~TfmDialogTree() {
  FtlCategories->OnFocusedNodeChanged = nullptr;
  FpcPages->OnChanging = nullptr;
}

// Changes only the page control; the page gets its node at the next BuildCategoryTree, at the
// place its tag gives it.
TTabSheet *TfmDialogTree::AddPage(const QString &caption, int tag, int imageIndex,
                                  const QString &name) {
  auto *page = new TTabSheet(caption);
  if (!name.isEmpty())
    page->setObjectName(name);
  page->SetTag(tag);
  page->SetImageIndex(imageIndex);
  // The option search page stays the last one.
  FpcPages->InsertPage(FpcPages->IndexOfPage(FtsFindOption), page);
  return page;
}

void TfmDialogTree::FormCreate() {
  TfmDialog::FormCreate();
  // Must come before the tree is built, which leaves out pages whose tab is not visible.
  FtsFindOption->SetTabVisible(EnableFindOption());
  if (EnableFindOption()) {
    // A page put in through Pages() may stand behind the search page. Moving the search page to
    // the end shifts indexes, so it too has to happen before the nodes store them.
    FpcPages->RemovePage(FtsFindOption);
    FpcPages->InsertPage(FpcPages->PageCount(), FtsFindOption);
    FtsFindOption->SetImageIndex(FindOptionImageIndex());
  }
  BuildCategoryTree();
  // Overrides the focus that the build gave to the active page: the dialog starts at its first
  // category.
  if (TTreeListNode *top = FtlCategories->Items(0)) {
    FtlCategories->SetFocusedNode(top);
    top->SetSelected(true);
  }
  OrderTabStops();
}

void TfmDialogTree::FormShow() {
  TfmDialog::FormShow();
  PrepareSplash();
  // Widgets created since FormCreate join the end of Qt's focus chain, behind the buttons, so the
  // buttons are moved to the end once more.
  OrderTabStops();
}

// The buttons are made before the pages, so Tab would reach them right after
// the tree: it goes from the tree into the page shown and then along the
// buttons from left to right, as the dialog reads.
void TfmDialogTree::OrderTabStops() {
  auto *paButtons = findChild<QWidget *>(QStringLiteral("paButtons"));
  if (!paButtons)
    return;
  // the last control before the window, past the buttons (Qt orders only
  // controls that take the focus)
  QWidget *last = previousInFocusChain();
  // The focus chain is a ring, so going back from the window starts at its end. Coming round to
  // the window means that nothing outside the buttons takes the focus, and the order is left
  // alone.
  while (last != this && (paButtons->isAncestorOf(last) || last->focusPolicy() == Qt::NoFocus))
    last = last->previousInFocusChain();
  if (last != this)
    ChainTabOrder(last, TabStopsInLayoutOrder(paButtons));
}

// The tree is as wide as its widest category, so that none is cut; never
// narrower than the width the dialog gave it.
void TfmDialogTree::FitTreeToItems() {
  QWidget *paTree = FtlCategories->parentWidget();
  if (!paTree)
    return;
  // Taken on the first call only, so that a later fit can shrink again: with 170 at the start, a
  // need of 230 and then of 190 gives 190, not 230.
  if (FTreeWidth < 0)
    FTreeWidth = paTree->minimumWidth();
  // The size hint depends on the final font and on the rows as laid out now, so both are brought
  // up to date before measuring.
  FtlCategories->ensurePolished();
  FtlCategories->doItemsLayout();
  const QMargins margins = paTree->layout() ? paTree->layout()->contentsMargins() : QMargins();
  // QTreeView makes this method protected, hence the call through the base class. Room for the
  // scroll bar is added whether it shows or not: a hint of 150, a frame of 1 on both sides, a bar
  // of 16, margins of 6 and 0 and the spare 4 need 178, which beats 170.
  const int needed = static_cast<QAbstractItemView *>(FtlCategories)->sizeHintForColumn(0) +
                     2 * FtlCategories->frameWidth() +
                     FtlCategories->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                         FtlCategories->verticalScrollBar()) +
                     margins.left() + margins.right() + 4;
  paTree->setFixedWidth(std::max(FTreeWidth, needed));
}

void TfmDialogTree::FormDestroy() {
  // The QPointer turns null if the frame was already destroyed with its page, so this cannot
  // delete it twice.
  delete FFindOptionFrame;
  TfmDialog::FormDestroy();
}

void TfmDialogTree::LocalizerLanguageChanged() {
  TfmDialog::LocalizerLanguageChanged();
  // Node texts are copies of the page captions and have to be made anew. Before the dialog is
  // constructed there is nothing to renew, as FormCreate builds the tree.
  if (Constructed())
    BuildCategoryTree();
}

QString TfmDialogTree::GetPageCaption(int index) const {
  const TTabSheet *page = FpcPages->Pages(index);
  if (!page)
    return QString();
  QString caption = page->Caption();
  QString result;
  // Drops the shortcut marks: a single & vanishes and a double one becomes one, so "&Fonts &&
  // Colors" reads "Fonts & Colors". A lone & at the end is dropped too.
  for (int i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
        result += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    result += caption.at(i);
  }
  return result;
}

int TfmDialogTree::GetNodePageIndex(TTreeListNode *node) const {
  return node ? node->Data().toInt() : -1;
}

void TfmDialogTree::BuildCategoryTree() {
  FtlCategories->BeginUpdate();
  int rememberedPage = -1;
  // Clear destroys the nodes, so the scroll position is remembered as a page index and not as a
  // node.
  if (TTreeListNode *topVisible = FtlCategories->TopVisibleNode()) {
    const int index = GetNodePageIndex(topVisible);
    if (index >= 0 && index < FpcPages->PageCount())
      rememberedPage = index;
  }
  FtlCategories->Clear();
  TTreeListNode *parent = nullptr, *active = nullptr, *topNode = nullptr;
  if (FpcPages->PageCount() > 0) {
    // Pages by ascending tag; pages of equal tags in page order.
    QList<bool> placed(FpcPages->PageCount(), false);
    int lastTag = -1;
    // Each round picks the lowest tag not yet placed. The strict comparison with chosenTag lets
    // the first of equal tags win, and the placed list keeps it from being picked again. Tags
    // below -1 or equal to INT_MAX never get a node.
    for (;;) {
      int chosen = -1, chosenTag = INT_MAX;
      for (int i = 0; i < FpcPages->PageCount(); ++i) {
        TTabSheet *page = FpcPages->Pages(i);
        if (!placed.at(i) && page->TabVisible() && page->Tag() >= lastTag &&
            page->Tag() < chosenTag) {
          chosen = i;
          chosenTag = page->Tag();
        }
      }
      if (chosen < 0)
        break;
      placed[chosen] = true;
      TTabSheet *page = FpcPages->Pages(chosen);
      TTreeListNode *node = parent ? parent->AddChild() : FtlCategories->Add();
      node->SetText(GetPageCaption(chosen));
      node->SetImageIndex(page->ImageIndex());
      node->SetSelectedIndex(page->ImageIndex());
      node->SetData(chosen);
      if (page == FpcPages->ActivePage())
        active = node;
      if (chosen == rememberedPage)
        topNode = node;
      lastTag = chosenTag;
      // The digit acts on the pages after this one, as its own node is already added. With tags
      // 10, 21, 30, 42 and 50, page 21 becomes the parent, 30 and 42 go under it, and the 2 of 42
      // steps back up, so 50 stands beside 21.
      const int digit = chosenTag % 10;
      if (digit == 1) {
        parent = node;
      } else if (digit >= 2) {
        for (int up = digit == 2 ? 1 : digit - 1; up > 0 && parent; --up)
          parent = parent->Parent();
      }
    }
  }
  FtlCategories->FullExpand();
  FtlCategories->EndUpdate();
  // Follows the full expansion, so that the nested rows, which are indented further, count in the
  // width.
  FitTreeToItems();
  if (topNode)
    FtlCategories->SetTopVisibleNode(topNode);
  // No node is active when the active page is hidden; the first node then takes the focus.
  TTreeListNode *focus = active ? active : FtlCategories->Items(0);
  if (focus) {
    FtlCategories->SetFocusedNode(focus);
    focus->SetSelected(true);
  }
}

void TfmDialogTree::SelectPageNode(int pageIndex) {
  TTreeListNode *found = nullptr;
  if (pageIndex >= 0 && pageIndex < FpcPages->PageCount())
    for (TTreeListNode *n = FtlCategories->Items(0); n && !found; n = n->GetNext())
      if (GetNodePageIndex(n) == pageIndex)
        found = n;
  // A hidden page has no node and ends here as well. With an empty tree nothing is selected.
  if (!found)
    found = FtlCategories->Items(0);
  if (found) {
    FtlCategories->SetFocusedNode(found);
    found->SetSelected(true);
  }
}

bool TfmDialogTree::Execute() {
  // The other overloads have already called this before they come here, so it has to bear being
  // repeated.
  AfterConstruction();
  return exec() == mrOk;
}

bool TfmDialogTree::Execute(int pageIndex) {
  AfterConstruction();
  // Has to precede Execute, which returns only once the dialog is closed.
  SelectPageNode(pageIndex);
  return Execute();
}

bool TfmDialogTree::ExecuteEx(const TFoundOption &option) {
  AfterConstruction();
  SelectPageNode(option.PageIndex);
  // Only stores the control to point at; FormShow starts the pointing once the dialog is shown.
  FindCustomControl(option);
  return Execute();
}

namespace {
// A component of the window itself: not one inside a frame, which holds its own.
QWidget *FindOwnComponent(QWidget *root, const QString &name) {
  // Unnamed widgets have an empty object name, so an empty search would match the first of them.
  if (name.isEmpty())
    return nullptr;
  for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->objectName() == name)
      return child;
    // Tested after the name, so a frame can itself be found while its inside is skipped.
    if (qobject_cast<TBaseFrame *>(child) || GetDefaultPropertyAccessor()->IsFrame(child))
      continue;
    if (QWidget *found = FindOwnComponent(child, name))
      return found;
  }
  return nullptr;
}
} // namespace

void TfmDialogTree::FindCustomControl(const TFoundOption &option) {
  if (option.PageIndex <= FpcPages->PageCount())
    SelectPageNode(option.PageIndex);
  if (!option.NestedPageName.isEmpty() && option.FrameName.isEmpty())
    if (auto *pages = qobject_cast<TPageControl *>(FindOwnComponent(this, option.NestedPageName));
        pages && option.NestedPageIndex >= 0)
      pages->SetActivePageIndex(option.NestedPageIndex);
  QWidget *control = FindOwnComponent(this, option.ControlName);
  if (!control && !option.FrameName.isEmpty()) {
    if (QWidget *frame = FindOwnComponent(this, option.FrameName)) {
      control = frame->findChild<QWidget *>(option.ControlName);
      if (!option.NestedPageName.isEmpty())
        if (auto *pages = frame->findChild<TPageControl *>(option.NestedPageName);
            pages && option.NestedPageIndex >= 0)
          pages->SetActivePageIndex(option.NestedPageIndex);
    }
  }
  // A null control is stored too and replaces the target of an earlier search.
  SetFocusedControl(control);
  SetFocusedGroupIndex(option.GroupIndex);
}

void TfmDialogTree::SelectPage(TTabSheet *page) {
  SelectPageNode(FpcPages->IndexOfPage(page));
  // Focusing a node that already has the focus may report no change, so the page is brought up to
  // date directly.
  tlCategoriesFocusedNodeChanged();
}

void TfmDialogTree::tlCategoriesFocusedNodeChanged() {
  TTreeListNode *node = FtlCategories->FocusedNode();
  if (!node)
    return;
  int index = GetNodePageIndex(node);
  // A node without a valid page shows the first page.
  if (index < 0 || index >= FpcPages->PageCount())
    index = 0;
  TTabSheet *page = FpcPages->Pages(index);
  FpcPages->SetActivePage(page);
  FlaCaption->setText(QLatin1Char(' ') + GetPageCaption(index));
  if (page && page->HelpContext() != 0)
    AssignHelpContext(page->HelpContext());
  FimCaption->setPixmap(SharedMenuImages()->Pixmap(node->ImageIndex()));
}

void TfmDialogTree::pcPagesPageChanging(TTabSheet *newPage, bool &) {
  QPushButton *ok = FfrmOkCancel->buOK();
  if (newPage == FtsFindOption) {
    // The frame is made afresh at each switch to the search page. Without a registered hook the
    // page stays empty.
    delete FFindOptionFrame;
    if (ShellHooks().CreateFindOptionFrame) {
      FFindOptionFrame = ShellHooks().CreateFindOptionFrame(this, FtsFindOption, false);
      if (FFindOptionFrame)
        FtsFindOption->layout()->addWidget(FFindOptionFrame);
    }
    // Enter searches on this page instead of closing the dialog.
    ok->setDefault(false);
    // Clearing the default alone is not enough: in a QDialog, Enter can also press an auto-default
    // button, so Cancel and Help lose that property as well.
    ok->setAutoDefault(false);
    FfrmOkCancel->buCancel()->setAutoDefault(false);
    FfrmOkCancel->buHelp()->setAutoDefault(false);
  } else {
    ok->setAutoDefault(true);
    ok->setDefault(true);
  }
}

/*
 * Keeps items in two list widgets and moves the item objects themselves between them, so icon and
 * data travel along. Each item carries a number from one running counter, by which the left list
 * is kept sorted, while the right list shows the order of arrival. Buttons, double clicks and
 * calls by caption all end in the same move routine, which refreshes the buttons and reports the
 * change. Reports pass through an update counter that can hold them back and merge them into one.
 */
#include "platform/ui/ExtraDualList.h"

#include "platform/ui/ImageList.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Item data roles of this widget: the running number that fixes an item's place at the left, and
// the caller's own value.
constexpr int OrderRole = Qt::UserRole + 1;
constexpr int DataRole = Qt::UserRole + 2;
} // namespace

TExtraDualList::TExtraDualList(QWidget *parent)
    : QWidget(parent), FLeftLabel(new QLabel(this)), FRightLabel(new QLabel(this)),
      FLeft(new QListWidget(this)), FRight(new QListWidget(this)) {
  FLeft->setObjectName(QStringLiteral("lbLeft"));
  FRight->setObjectName(QStringLiteral("lbRight"));
  FLeftLabel->setObjectName(QStringLiteral("laLeft"));
  FRightLabel->setObjectName(QStringLiteral("laRight"));
  FLeftLabel->setBuddy(FLeft);
  FRightLabel->setBuddy(FRight);
  for (QListWidget *list : {FLeft, FRight})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const char *names[] = {"buAddAll", "buAddSelected", "buRemoveSelected", "buRemoveAll"};
  auto *buttons = new QVBoxLayout;
  buttons->addStretch(1);
  for (const char *name : names) {
    auto *button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog, Enter must not press one of these buttons merely because it has the focus.
    button->setAutoDefault(false);
    FButtons.append(button);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  SetLeftCaption(QStringLiteral("Available"));
  SetRightCaption(QStringLiteral("Selected"));
  SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                     QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FLeftLabel, 0, 0);
  layout->addWidget(FRightLabel, 0, 2);
  layout->addWidget(FLeft, 1, 0);
  layout->addLayout(buttons, 1, 1);
  layout->addWidget(FRight, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(2, 1);
  connect(FButtons.at(0), &QPushButton::clicked, this, &TExtraDualList::AddAll);
  connect(FButtons.at(1), &QPushButton::clicked, this, &TExtraDualList::AddSelected);
  connect(FButtons.at(2), &QPushButton::clicked, this, &TExtraDualList::RemoveSelected);
  connect(FButtons.at(3), &QPushButton::clicked, this, &TExtraDualList::RemoveAll);
  connect(FLeft, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    MoveToRight(item->text());
  });
  connect(FRight, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    MoveToLeft(item->text());
  });
  for (QListWidget *list : {FLeft, FRight})
    connect(list, &QListWidget::itemSelectionChanged, this, &TExtraDualList::UpdateButtons);
  UpdateButtons();
}

QString TExtraDualList::LeftCaption() const {
  return FLeftLabel->text();
}
void TExtraDualList::SetLeftCaption(const QString &caption) {
  FLeftLabel->setText(caption);
}
QString TExtraDualList::RightCaption() const {
  return FRightLabel->text();
}
void TExtraDualList::SetRightCaption(const QString &caption) {
  FRightLabel->setText(caption);
}

QStringList TExtraDualList::ButtonCaptions() const {
  QStringList captions;
  for (QPushButton *b : FButtons)
    captions.append(b->text());
  return captions;
}

// Captions go by position; a shorter list leaves the remaining buttons as they are, and surplus
// entries are ignored.
void TExtraDualList::SetButtonCaptions(const QStringList &captions) {
  for (int i = 0; i < FButtons.size() && i < captions.size(); ++i)
    FButtons.at(i)->setText(captions.at(i));
}

// Gives null for an index out of range.
QPushButton *TExtraDualList::Buttons(int index) const {
  return FButtons.value(index);
}

void TExtraDualList::Clear() {
  // Read before the lists are emptied: OnChange is due only if the right list held something.
  const bool hadRight = FRight->count() > 0;
  FLeft->clear();
  FRight->clear();
  // Numbering may restart because no item with an older number is left in either list.
  FNextOrder = 0;
  UpdateButtons();
  if (hadRight)
    Changed();
}

// The item belongs to no list yet; the caller must add it to one, which then owns it. Both lists
// draw on the same counter, so an item that starts at the right also has a place at the left. A
// negative image index means no icon.
QListWidgetItem *TExtraDualList::MakeItem(const QString &caption, int imageIndex,
                                          const QVariant &data) {
  auto *item = new QListWidgetItem(caption);
  item->setData(OrderRole, FNextOrder++);
  item->setData(DataRole, data);
  if (imageIndex >= 0)
    item->setIcon(SharedMenuImages()->Icon(imageIndex));
  return item;
}

// The new item has the highest number so far, so appending keeps the left list sorted. The right
// list is untouched, hence no change report.
void TExtraDualList::AddItemToLeft(const QString &caption, int imageIndex, const QVariant &data) {
  FLeft->addItem(MakeItem(caption, imageIndex, data));
  UpdateButtons();
}

void TExtraDualList::AddItemToRight(const QString &caption, int imageIndex, const QVariant &data) {
  FRight->addItem(MakeItem(caption, imageIndex, data));
  UpdateButtons();
  Changed();
}

void TExtraDualList::BeginUpdate() {
  ++FUpdateCount;
}

// Calls nest, and only the outermost one reports: after two BeginUpdate calls and an added right
// item, the first EndUpdate takes the count from 2 to 1 silently, the second reaches 0 and fires
// once. A surplus call does nothing.
void TExtraDualList::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    Changed();
  }
}

QStringList TExtraDualList::LeftItems() const {
  QStringList items;
  for (int i = 0; i < FLeft->count(); ++i)
    items.append(FLeft->item(i)->text());
  return items;
}

QStringList TExtraDualList::RightItems() const {
  QStringList items;
  for (int i = 0; i < FRight->count(); ++i)
    items.append(FRight->item(i)->text());
  return items;
}

// A row out of range gives an invalid QVariant.
QVariant TExtraDualList::RightData(int index) const {
  QListWidgetItem *item = FRight->item(index);
  return item ? item->data(DataRole) : QVariant();
}

// Stops at the first row whose number is not lower, which relies on the list being sorted already.
// With 0, 1 and 3 in the list, an item numbered 2 passes two rows and goes in at row 2, before 3.
void TExtraDualList::InsertInOrder(QListWidget *list, QListWidgetItem *item) {
  const int order = item->data(OrderRole).toInt();
  int row = 0;
  while (row < list->count() && list->item(row)->data(OrderRole).toInt() < order)
    ++row;
  list->insertItem(row, item);
}

void TExtraDualList::Move(QListWidget *from, QListWidget *to, bool selectedOnly) {
  // The items are gathered first, because taking one out shifts the rows after it and would upset
  // a loop over the indexes.
  QList<QListWidgetItem *> moving;
  for (int i = 0; i < from->count(); ++i)
    if (!selectedOnly || from->item(i)->isSelected())
      moving.append(from->item(i));
  // Nothing to move means no OnChange either.
  if (moving.isEmpty())
    return;
  for (QListWidgetItem *item : moving) {
    // takeItem hands the item over without deleting it; the insertion below gives it to the other
    // list.
    from->takeItem(from->row(item));
    item->setSelected(false);
    // The chosen list keeps the order of choosing; the available one its own.
    if (to == FLeft)
      InsertInOrder(to, item);
    else
      to->addItem(item);
  }
  UpdateButtons();
  Changed();
}

void TExtraDualList::AddAll() {
  Move(FLeft, FRight, false);
}
void TExtraDualList::AddSelected() {
  Move(FLeft, FRight, true);
}
void TExtraDualList::RemoveSelected() {
  Move(FRight, FLeft, true);
}
void TExtraDualList::RemoveAll() {
  Move(FRight, FLeft, false);
}

bool TExtraDualList::MoveToRight(const QString &caption) {
  const QList<QListWidgetItem *> found = FLeft->findItems(caption, Qt::MatchExactly);
  if (found.isEmpty())
    return false;
  // The move takes whatever is selected, so the user's own selection is dropped first or it would
  // go along. Of several items with this caption the first one moves.
  FLeft->clearSelection();
  found.first()->setSelected(true);
  AddSelected();
  return true;
}

bool TExtraDualList::MoveToLeft(const QString &caption) {
  const QList<QListWidgetItem *> found = FRight->findItems(caption, Qt::MatchExactly);
  if (found.isEmpty())
    return false;
  FRight->clearSelection();
  found.first()->setSelected(true);
  RemoveSelected();
  return true;
}

// While an update is open the change is only noted; EndUpdate reports it.
void TExtraDualList::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (OnChange)
    OnChange(this);
}

// Selection signals alone do not cover items being added, so the methods that change the lists
// call this as well.
void TExtraDualList::UpdateButtons() {
  FButtons.at(0)->setEnabled(FLeft->count() > 0);
  FButtons.at(1)->setEnabled(!FLeft->selectedItems().isEmpty());
  FButtons.at(2)->setEnabled(!FRight->selectedItems().isEmpty());
  FButtons.at(3)->setEnabled(FRight->count() > 0);
}

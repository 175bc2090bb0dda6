/*
 * Keeps a mapping of destination fields to source fields in TTripleListState, which knows nothing
 * of widgets, and shows it in TfrTripleList. A button triggers its action, Run calls the matching
 * state method, and ShowState rebuilds the three trees from the state. In the other direction a
 * focus change in a tree writes the row index back, and that index decides what Add and Remove
 * work on. FShowing blocks this way back while the trees are rebuilt. Destination fields move
 * between their list and the map; source fields stay in place and can be used more than once.
 */
#include "shell/TripleListFm.h"

#include "platform/db/DB.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// --- TTripleListState ------------------------------------------------------

QList<TTripleRow> &TTripleListState::Rows(TList list) {
  return list == tlDestination ? FDestination : list == tlSource ? FSource : FMap;
}

// An index outside the list becomes -1, so call this after the rows have changed, not before.
// Asking for row 0 of an empty list gives -1, which is what CanAdd and CanRemove test.
void TTripleListState::SetFocused(TList list, int index) {
  const int count = static_cast<int>(Rows(list).size());
  FFocused[list] = index >= 0 && index < count ? index : -1;
}

// Expects the row to be gone already and takes the index it had. With three rows and the last one
// removed, index 2 becomes min(2, 1) = 1.
void TTripleListState::RefocusAfterRemoval(TList list, int index) {
  const int count = static_cast<int>(Rows(list).size());
  FFocused[list] = count == 0 ? -1 : std::min(index, count - 1);
}

// The position in names becomes each row's HomePosition, which Remove and Clear later use to order
// the fields that come back.
void TTripleListState::FillDestination(const QStringList &names, int imageIndex) {
  Clear();
  FDestination.clear();
  for (int i = 0; i < names.size(); ++i)
    FDestination.append({names.at(i), QString(), imageIndex, imageIndex, i});
  SetFocused(tlDestination, 0);
}

void TTripleListState::FillSource(const QStringList &names, int imageIndex) {
  // Pairs made with the old source fields are dissolved first, which returns their destination
  // fields to the list.
  Clear();
  FSource.clear();
  for (const QString &name : names)
    FSource.append({name, QString(), imageIndex, imageIndex, -1});
  SetFocused(tlSource, 0);
}

void TTripleListState::ClearAll() {
  FDestination.clear();
  FSource.clear();
  FMap.clear();
  FFocused[0] = FFocused[1] = FFocused[2] = -1;
  FFocusedList = tlDestination;
}

void TTripleListState::Add() {
  if (!CanAdd())
    return;
  const int destIndex = Focused(tlDestination);
  const TTripleRow dest = FDestination.takeAt(destIndex);
  // The reference stays valid because FSource is not changed here. The destination row had to be
  // copied, since takeAt removes it from its list.
  const TTripleRow &source = FSource.at(Focused(tlSource));
  FMap.append({dest.Name, source.Name, dest.ImageIndex, dest.SelectedIndex, dest.HomePosition});
  SetFocused(tlMap, static_cast<int>(FMap.size()) - 1);
  RefocusAfterRemoval(tlDestination, destIndex);
  // The source focus moves down one row, so repeated Add calls pair the fields in order. On the
  // last row it stays put.
  if (Focused(tlSource) + 1 < FSource.size())
    SetFocused(tlSource, Focused(tlSource) + 1);
  FFocusedList = FDestination.isEmpty() ? tlMap : tlDestination;
}

// Works by focusing both rows and running Add, so the focus moves as it does for the command. A
// destination field that is already mapped has left its list and gives false. On false neither the
// lists nor the focus change.
bool TTripleListState::Pair(const QString &destination, const QString &source) {
  const auto find = [](const QList<TTripleRow> &rows, const QString &name) {
    for (int i = 0; i < rows.size(); ++i)
      if (rows.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  };
  const int d = find(FDestination, destination);
  const int s = find(FSource, source);
  if (d < 0 || s < 0)
    return false;
  SetFocused(tlDestination, d);
  SetFocused(tlSource, s);
  Add();
  return true;
}

void TTripleListState::Remove() {
  if (!CanRemove())
    return;
  const int mapIndex = Focused(tlMap);
  const TTripleRow pair = FMap.takeAt(mapIndex);
  // Back before the first field whose home lies after its own.
  int at = static_cast<int>(FDestination.size());
  // Looks for the smallest home that is larger than the pair's own. With homes 0, 3 and 4 in the
  // list and a pair of home 2, best ends at 3 and the row goes in at index 1. If no home is
  // larger, it goes to the end.
  int best = -1;
  for (int i = 0; i < FDestination.size(); ++i) {
    const int home = FDestination.at(i).HomePosition;
    if (home > pair.HomePosition && (best < 0 || home < best)) {
      best = home;
      at = i;
    }
  }
  FDestination.insert(
      at, {pair.Name, QString(), pair.ImageIndex, pair.SelectedIndex, pair.HomePosition});
  SetFocused(tlDestination, at);
  RefocusAfterRemoval(tlMap, mapIndex);
  FFocusedList = FMap.isEmpty() ? tlDestination : tlMap;
}

void TTripleListState::Clear() {
  if (!FMap.isEmpty()) {
    // FMap is in the order the pairs were made. Sorting by home gives the returning fields their
    // filled order among themselves.
    std::stable_sort(FMap.begin(), FMap.end(), [](const TTripleRow &a, const TTripleRow &b) {
      return a.HomePosition < b.HomePosition;
    });
    for (const TTripleRow &pair : FMap)
      FDestination.append(
          {pair.Name, QString(), pair.ImageIndex, pair.SelectedIndex, pair.HomePosition});
    FMap.clear();
  }
  SetFocused(tlMap, -1);
  SetFocused(tlDestination, 0);
  SetFocused(tlSource, 0);
  FFocusedList = tlDestination;
}

// Pairs by position, not by name. Clear comes first so that mapped fields take part again. Five
// destination and three source fields give three pairs and leave two destination fields.
void TTripleListState::AutoFill() {
  Clear();
  const int n = static_cast<int>(std::min(FDestination.size(), FSource.size()));
  for (int i = 0; i < n; ++i) {
    const TTripleRow &dest = FDestination.at(i);
    const TTripleRow &source = FSource.at(i);
    FMap.append(
        {dest.Name, source.Name, source.ImageIndex, source.SelectedIndex, dest.HomePosition});
  }
  // The paired rows are erased in one go after the loop, because the loop reads both lists by the
  // same index.
  FDestination.erase(FDestination.begin(), FDestination.begin() + n);
  SetFocused(tlDestination, 0);
  SetFocused(tlMap, 0);
  FFocusedList = tlMap;
}

// --- TfrTripleList ------------------------------------------------------------

namespace {

// The tree is made without a parent; the frame becomes its parent when the layout takes it in.
TTreeList *MakeList(const QString &name, const QStringList &captions) {
  auto *list = new TTreeList;
  list->setObjectName(name);
  for (const QString &caption : captions)
    list->CreateColumn(caption);
  list->SetImages(SharedMenuImages());
  list->SetEditing(false);
  list->setRootIsDecorated(false);
  return list;
}

} // namespace

TfrTripleList::TfrTripleList(QWidget *parent)
    : TLocalizedFrame(parent), FtlDestination(MakeList(QStringLiteral("tlDestination"),
                                                       {QStringLiteral("Destination Fields")})),
      FtlSource(MakeList(QStringLiteral("tlSource"), {QStringLiteral("Source Fields")})),
      FtlMap(MakeList(QStringLiteral("tlMap"), {QStringLiteral("Destination Fields"), QString(),
                                                QStringLiteral("Source Fields")})),
      FbuAdd(new QPushButton), FbuAutoFill(new QPushButton), FbuRemove(new QPushButton),
      FbuClear(new QPushButton) {
  setObjectName(QStringLiteral("frTripleList"));
  FtlMap->Columns(1)->SetWidth(24);
  auto *actions = new TActionList(this, QStringLiteral("alTripleList"));
  FaAdd = actions->AddAction(QStringLiteral("aAdd"), QStringLiteral("&Add"));
  FaAutoFill = actions->AddAction(QStringLiteral("aAutoFill"), QStringLiteral("Auto &Fill"));
  FaRemove = actions->AddAction(QStringLiteral("aRemove"), QStringLiteral("&Remove"));
  FaClear = actions->AddAction(QStringLiteral("aClear"), QStringLiteral("&Clear"));
  const QList<QPair<QPushButton *, QAction *>> buttons = {
      {FbuAdd, FaAdd}, {FbuAutoFill, FaAutoFill}, {FbuRemove, FaRemove}, {FbuClear, FaClear}};
  const QStringList names = {QStringLiteral("buAdd"), QStringLiteral("buAutoFill"),
                             QStringLiteral("buRemove"), QStringLiteral("buClear")};
  auto *buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  for (int i = 0; i < buttons.size(); ++i) {
    QPushButton *button = buttons.at(i).first;
    QAction *action = buttons.at(i).second;
    button->setObjectName(names.at(i));
    button->setText(action->text());
    button->setMinimumWidth(75);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The button copies the enabled state and text of its action, so UpdateActions and a changed
    // action text need to touch only the action.
    connect(action, &QAction::changed, button, [button, action] {
      button->setEnabled(action->isEnabled());
      button->setText(action->text());
    });
    buttonRow->addWidget(button);
  }
  buttonRow->addStretch(1);
  connect(FaAdd, &QAction::triggered, this, [this] { Run(&TTripleListState::Add); });
  connect(FaAutoFill, &QAction::triggered, this, [this] { Run(&TTripleListState::AutoFill); });
  connect(FaRemove, &QAction::triggered, this, [this] { Run(&TTripleListState::Remove); });
  connect(FaClear, &QAction::triggered, this, [this] { Run(&TTripleListState::Clear); });

  for (auto list :
       {TTripleListState::tlDestination, TTripleListState::tlSource, TTripleListState::tlMap}) {
    TTreeList *tree = ListOf(list);
    // Covers focus changes by the user. Those caused by ShowState are ignored, as they would
    // overwrite the focus it is about to restore.
    tree->OnFocusedNodeChanged = [this, list](TTreeListNode *, TTreeListNode *focused) {
      if (FShowing)
        return;
      FState.SetFocused(list, focused ? focused->Index() : -1);
      UpdateActions();
    };
  }

  // The two lists share the width left of the buttons' column; the map
  // spans the width below the buttons.
  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FtlDestination, 0, 0);
  layout->addWidget(FtlSource, 0, 1);
  layout->addLayout(buttonRow, 1, 0, 1, 2);
  layout->addWidget(FtlMap, 2, 0, 1, 2);
  layout->setRowStretch(0, 1);
  layout->setRowStretch(2, 1);
  UpdateActions();
}

TTreeList *TfrTripleList::ListOf(TTripleListState::TList list) const {
  return list == TTripleListState::tlDestination ? FtlDestination
         : list == TTripleListState::tlSource    ? FtlSource
                                                 : FtlMap;
}

void TfrTripleList::resizeEvent(QResizeEvent *event) {
  TLocalizedFrame::resizeEvent(event);
  // The two names share the map's width around the "=" column.
  const int half = std::max(40, (FtlMap->viewport()->width() - 24) / 2);
  // A viewport 424 wide gives (424 - 24) / 2 = 200, where 24 is the width the constructor gave the
  // middle column. The 40 keeps the column usable in a very narrow frame.
  FtlMap->Columns(0)->SetWidth(half);
}

// A null or closed dataset leaves the lists as they are, rather than emptying them.
void TfrTripleList::FillDestination(TDataSet *dataSet, int imageIndex) {
  if (!dataSet || !dataSet->Active())
    return;
  QStringList names;
  for (int i = 0; i < dataSet->FieldCount(); ++i)
    names.append(dataSet->Fields()->Fields(i)->FieldName());
  FillDestination(names, imageIndex);
}

void TfrTripleList::FillDestination(const QStringList &names, int imageIndex) {
  FState.FillDestination(names, imageIndex);
  ShowState();
}

void TfrTripleList::FillSource(const QStringList &names, int imageIndex) {
  FState.FillSource(names, imageIndex);
  ShowState();
}

// Names that find no match are passed over without notice. OnChanged is not called, here or in the
// fill methods; it belongs to the commands in Run.
void TfrTripleList::Pair(const QString &destination, const QString &source) {
  FState.Pair(destination, source);
  ShowState();
}

void TfrTripleList::ClearAll() {
  FState.ClearAll();
  ShowState();
}

// Stops painting of the trees. Calls are not counted, so the first EndUpdate turns painting on
// again even after two BeginUpdate calls.
void TfrTripleList::BeginUpdate() {
  for (TTreeList *tree : {FtlDestination, FtlSource, FtlMap})
    tree->setUpdatesEnabled(false);
}

void TfrTripleList::EndUpdate() {
  for (TTreeList *tree : {FtlDestination, FtlSource, FtlMap})
    tree->setUpdatesEnabled(true);
}

void TfrTripleList::SetInitFocus() {
  if (FtlDestination->isVisible() && FtlDestination->isEnabled())
    FtlDestination->setFocus();
}

// The trees are redrawn before OnChanged, so the handler sees lists that match the state. The list
// to focus is read after it, and a hidden tree is left alone.
void TfrTripleList::Run(void (TTripleListState::*command)()) {
  (FState.*command)();
  ShowState();
  if (OnChanged)
    OnChanged();
  TTreeList *focus = ListOf(FState.FocusedList());
  if (focus->isVisible())
    focus->setFocus();
}

// Auto Fill is not switched here and stays enabled, even with empty lists.
void TfrTripleList::UpdateActions() {
  FaAdd->setEnabled(FState.CanAdd());
  FaRemove->setEnabled(FState.CanRemove());
  FaClear->setEnabled(FState.CanClear());
}

void TfrTripleList::ShowState() {
  FShowing = true;
  for (auto list :
       {TTripleListState::tlDestination, TTripleListState::tlSource, TTripleListState::tlMap}) {
    TTreeList *tree = ListOf(list);
    const QList<TTripleRow> &rows = list == TTripleListState::tlDestination ? FState.Destination()
                                    : list == TTripleListState::tlSource    ? FState.Source()
                                                                            : FState.Map();
    tree->BeginUpdate();
    tree->Clear();
    for (const TTripleRow &row : rows) {
      TTreeListNode *node = tree->Add();
      node->SetTexts(0, row.Name);
      if (list == TTripleListState::tlMap) {
        node->SetTexts(1, QStringLiteral("="));
        node->SetTexts(2, row.Source);
      }
      node->SetImageIndex(row.ImageIndex);
      node->SetSelectedIndex(row.SelectedIndex);
    }
    tree->EndUpdate();
    const int focused = FState.Focused(list);
    if (focused >= 0) {
      // Nodes were added in row order, so the state's index is also the node's index.
      TTreeListNode *node = tree->Items(focused);
      tree->SetFocusedNode(node);
      tree->SelectNode(node, true);
    }
  }
  FShowing = false;
  // The focus handler was silent during the rebuild, so the actions are brought up to date here.
  UpdateActions();
}

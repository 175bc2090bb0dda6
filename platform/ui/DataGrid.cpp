#include "platform/ui/DataGrid.h"

#include "platform/db/DB.h"
#include "platform/db/DataSetTableModel.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <climits>

// ---------------------------------------------------------------------------
// Table view

TDataGridTableView::TDataGridTableView(QWidget *parent)
    : QTableView(parent), FDataSource(new TDataSource(this)), FModel(new TDataSetTableModel(this)) {
  FModel->SetDataSource(FDataSource);
  setModel(FModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TDataGridTableView::~TDataGridTableView() {
  // The model's link goes first, so that no notice of the source reaches
  // a model half destroyed.
  setModel(nullptr);
  delete FModel;
  FModel = nullptr;
  FDataSource->SetDataSet(nullptr);
}

TDataSet *TDataGridTableView::DataSet() const {
  return FDataSource->DataSet();
}

void TDataGridTableView::SetDataSet(TDataSet *dataSet) {
  FDataSource->SetDataSet(dataSet);
  RebuildItems();
}

void TDataGridTableView::SetGridMode(bool value) {
  if (FGridMode == value)
    return;
  FGridMode = value;
  if (!FGridMode)
    LoadAllRecords();
}

int TDataGridTableView::RecordCount() const {
  return FModel->rowCount();
}

void TDataGridTableView::LoadAllRecords() {
  const int step = FModel->FetchStep();
  FModel->SetFetchStep(INT_MAX);
  while (FModel->canFetchMore(QModelIndex()))
    FModel->fetchMore(QModelIndex());
  FModel->SetFetchStep(step);
}

int TDataGridTableView::FocusedRecordIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TDataGridTableView::SetFocusedRecordIndex(int row) {
  if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
    return;
  setCurrentIndex(FModel->index(row, qMax(0, currentIndex().column())));
}

void TDataGridTableView::RebuildItems() {
  FModel->Reload();
  if (!FGridMode)
    LoadAllRecords();
  resizeColumnsToContents();
  // A long text never makes a column wider than a third of the view.
  const int limit = qMax(120, viewport()->width() / 3);
  for (int c = 0; c < FModel->columnCount(); ++c)
    if (columnWidth(c) > limit)
      setColumnWidth(c, limit);
}

// ---------------------------------------------------------------------------
// Level

TDataGridLevel::TDataGridLevel(TDataGrid *grid, TDataGridTableView *view)
    : QObject(grid), FGrid(grid), FView(view) {}

TDataGridLevel::~TDataGridLevel() {
  delete FView.data();
}

void TDataGridLevel::SetCaption(const QString &caption) {
  if (FCaption == caption)
    return;
  FCaption = caption;
  FGrid->LevelCaptionChanged(this);
}

int TDataGridLevel::Index() const {
  return FGrid->IndexOfLevel(this);
}

// ---------------------------------------------------------------------------
// Grid

TDataGrid::TDataGrid(QWidget *parent)
    : QWidget(parent), FTabs(new QTabBar(this)), FStack(new QStackedWidget(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FTabs->setDocumentMode(true);
  FTabs->setExpanding(false);
  FTabs->setDrawBase(true);
  FTabs->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(FTabs);
  layout->addWidget(FStack, 1);
  FTabs->hide();
  connect(FTabs, &QTabBar::currentChanged, this, &TDataGrid::TabChanged);
}

TDataGrid::~TDataGrid() {
  OnActiveTabChanged = nullptr;
  OnFocusedViewChanged = nullptr;
  ClearLevels();
}

TDataGridLevel *TDataGrid::AddLevel(const QString &caption, TDataSet *dataSet) {
  auto *view = new TDataGridTableView(FStack);
  auto *level = new TDataGridLevel(this, view);
  FLevels.append(level);
  FStack->addWidget(view);
  level->SetCaption(caption);
  UpdateTabs();
  if (dataSet)
    view->SetDataSet(dataSet);
  if (FLevels.size() == 1)
    TabChanged(0);
  return level;
}

void TDataGrid::DeleteLevel(TDataGridLevel *level) {
  const int index = FLevels.indexOf(level);
  if (index < 0)
    return;
  TDataGridTableView *view = level->View();
  if (view == FFocusedView)
    FFocusedView = nullptr;
  FLevels.removeAt(index);
  if (view)
    FStack->removeWidget(view);
  delete level;
  UpdateTabs();
  TabChanged(FTabs->currentIndex());
}

void TDataGrid::ClearLevels() {
  while (!FLevels.isEmpty())
    DeleteLevel(FLevels.last());
}

TDataGridLevel *TDataGrid::LevelOfView(const TDataGridTableView *view) const {
  for (TDataGridLevel *level : FLevels)
    if (level->View() == view)
      return level;
  return nullptr;
}

TDataGridLevel *TDataGrid::LevelOfDataSet(const TDataSet *dataSet) const {
  for (TDataGridLevel *level : FLevels)
    if (level->View() && level->View()->DataSet() == dataSet)
      return level;
  return nullptr;
}

TDataGridLevel *TDataGrid::ActiveLevel() const {
  return FLevels.value(FTabs->currentIndex(), FLevels.value(0));
}

void TDataGrid::SetActiveLevel(TDataGridLevel *level) {
  const int index = FLevels.indexOf(level);
  if (index >= 0)
    FTabs->setCurrentIndex(index);
}

TDataGridTableView *TDataGrid::FocusedView() const {
  return FFocusedView;
}

bool TDataGrid::TabsVisible() const {
  return !FTabs->isHidden();
}

void TDataGrid::BeginUpdate() {
  if (FUpdateCount++ == 0)
    setUpdatesEnabled(false);
}

void TDataGrid::EndUpdate() {
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount == 0)
    setUpdatesEnabled(true);
}

void TDataGrid::LevelCaptionChanged(TDataGridLevel *level) {
  const int index = FLevels.indexOf(level);
  if (index >= 0 && index < FTabs->count())
    FTabs->setTabText(index, level->Caption());
}

void TDataGrid::UpdateTabs() {
  FChangingTabs = true;
  while (FTabs->count() > FLevels.size())
    FTabs->removeTab(FTabs->count() - 1);
  for (int i = 0; i < FLevels.size(); ++i) {
    if (i >= FTabs->count())
      FTabs->addTab(FLevels[i]->Caption());
    else
      FTabs->setTabText(i, FLevels[i]->Caption());
  }
  FChangingTabs = false;
  FTabs->setVisible(FLevels.size() >= 2);
}

void TDataGrid::TabChanged(int index) {
  if (FChangingTabs)
    return;
  TDataGridLevel *level = FLevels.value(index);
  TDataGridTableView *previous = FFocusedView;
  FFocusedView = level ? level->View() : nullptr;
  if (level && level->View())
    FStack->setCurrentWidget(level->View());
  if (level && OnActiveTabChanged)
    OnActiveTabChanged(level);
  if (previous != FFocusedView && OnFocusedViewChanged)
    OnFocusedViewChanged(previous, FFocusedView);
}

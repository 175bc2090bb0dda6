#pragma once

#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridFilter.h"
#include "platform/ui/DataGridModels.h"

#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHelpEvent;
class QSplitter;
class QStackedWidget;
class QTabBar;
class TDataSet;
class TDataSource;
class TDataSetTableModel;
class TDataGrid;
class TDataGridLevel;
class TDataGridFooter;
class TDataGridNewItemRow;
class TDataGridGroupByBox;
class TDataGridNavigator;
class TDataGridFilterBox;
class TField;

enum TDataGridViewKind { vkTable, vkCard };

// A value of a column with the text its cell shows.
struct TDataGridItemValue {
  QVariant Value;
  QString Text;
};
enum TDataGridDetailTabs { dtabNone, dtabLeft, dtabTop };
// By the indexes of the grid options.
enum TDataGridLines { dglBoth, dglNone, dglVertical, dglHorizontal };

// The look and behaviour of a view that its owner sets from its options.
struct TDataGridViewOptions {
  bool Indicator = true;
  bool ColumnAutoWidth = false;
  TDataGridLines GridLines = dglBoth;
  bool MultiSelect = false;
  // Off: a click selects the whole record.
  bool CellSelect = false;
  // A click on a cell opens its editor (else a double click does).
  bool ImmediateEditor = false;
  // The focused cell shows its editor.
  bool AlwaysShowEditor = false;
  // A cell that cuts its text shows the whole of it in a hint where the
  // mouse rests.
  bool CellHints = false;
  bool GoToNextCellOnEnter = false;
  bool FocusFirstCellOnNewRecord = false;
  bool TabMovesToNextCell = true;
  // Tab past the last cell (Shift+Tab before the first) goes on in the
  // next (previous) record; off, it leaves the grid for the next (previous)
  // control and the record stays as it is.
  bool FocusCellOnCycle = true;
  bool CellAutoHeight = false;
  int CellTextMaxLineCount = 0;
  int CardWidth = 280;
  // Cards in columns filled top to bottom, scrolled sideways; or in rows
  // filled left to right, scrolled down.
  enum TCardLayout { clHorizontal, clVertical };
  int CardLayout = clHorizontal;
  // A row under the header that adds a record when clicked, with its text
  // (shown only while the view may add records).
  bool NewItemRow = false;
  QString NewItemRowText;
  // Typing finds the next record whose value in the focused column begins
  // with the typed text (the cell editor then opens by F2, Enter or a
  // double click); off, typing opens the editor.
  bool AutoSearch = false;
  // The buttons of BLOB, list and date editors in the cells without their
  // editor: never, in the focused record, in every record.
  enum TEditButtons { ebNever, ebFocusedRecord, ebAlways };
  int EditButtons = ebNever;
  // A box above the header that groups by a column whose header is dragged
  // onto it, and shows the grouped columns (a click on one ungroups it).
  bool GroupByBox = false;
  QString GroupByBoxText;
  // The view's own record navigator under its rows.
  bool Navigator = false;
  bool operator==(const TDataGridViewOptions &other) const = default;
};

// A view of the records of one level: a table (a row per record) or cards
// (a card per record with a line per field). It reads each cell from the
// dataset's records when it is painted, through a data source of its own.
// In grid mode rows are read from the server as the view scrolls to them;
// otherwise the view reads every row when it is bound. Loaded rows are
// filtered, sorted and grouped in memory, unless the server does it (the
// hooks below).
class TDataGridTableView : public QTableView {
  Q_OBJECT
public:
  explicit TDataGridTableView(QWidget *parent = nullptr, TDataGridViewKind kind = vkTable);
  ~TDataGridTableView() override;

  TDataGridViewKind Kind() const { return FKind; }
  bool IsCardView() const { return FKind == vkCard; }
  TDataGridLevel *Level() const { return FLevel; }

  TDataSource *DataSource() const { return FDataSource; }
  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *dataSet);
  // Shows another data source's dataset (the frame's own or a detail
  // level's); nullptr returns to the view's own source.
  void SetExternalDataSource(TDataSource *source);
  TDataSetTableModel *DataModel() const { return FModel; }
  TDataGridProxyModel *ProxyModel() const { return FProxy; }
  TDataGridGroupModel *GroupModel() const { return FGroupModel; }

  bool GridMode() const { return FGridMode; }
  // Leaving grid mode reads the rows still missing.
  void SetGridMode(bool value);
  // Rows the dataset model holds now.
  int RecordCount() const;
  // Rows that pass the filter (and the master row's keys).
  int FilteredRecordCount() const;
  // Reads every row the dataset still has to read and shows them.
  void LoadAllRecords();
  // Off grid mode the rows still missing are read at once when the items
  // are rebuilt or reloaded; with LoadInSteps only as many as
  // LoadRecordsFor reads in its first step, and the owner reads the rest
  // step by step (calling LoadRecordsFor again) while the view stays live.
  bool LoadInSteps() const { return FLoadInSteps; }
  void SetLoadInSteps(bool value) { FLoadInSteps = value; }
  // Reads rows the dataset still has to read, in blocks, until about the
  // given time went by; shows them (the scroll bar grows). True while rows
  // are left to read. A filter or an order in memory is applied again
  // whenever the rows grew by half, and to every row after the last one,
  // when the summaries are computed again too.
  bool LoadRecordsFor(int milliseconds);
  // Whether the dataset has rows left to read.
  bool CanLoadMoreRecords() const;
  // The dataset row of the focused record, -1 for none (or a group row).
  int FocusedRecordIndex() const;
  void SetFocusedRecordIndex(int row);
  // Dataset rows of the selected records, in view order.
  QList<int> SelectedRecordIndexes() const;
  // Selects these rows of the dataset's model, whole, and no others.
  void SelectRecords(const QList<int> &rows);
  // Moves the dataset to a row of the view's dataset model (the row of a
  // record being inserted is the dataset's record already).
  void MoveDataSetToRow(int row);
  // The records as the view shows them, through its filter, in its order
  // and groups (those of collapsed groups too): whether the focused one is
  // the first and the last of them (rows still to read come after the last
  // one read); a group row focused stands before its group's first record.
  // With none focused, both only when the view holds no record.
  void FocusedRecordPlace(bool &first, bool &last) const;
  // Focuses the record that many of those after (a negative distance:
  // before) the focused one, the last (first) one when fewer are; INT_MAX
  // and INT_MIN go to the last and the first. With none focused a step
  // forward starts before the first record, a step back after the last.
  // A step forward beyond the rows read reads the rest; a record in a
  // collapsed group opens its group.
  void MoveFocusedRecordBy(int distance);
  // The focused row, the rows shown or their order changed.
  std::function<void(TDataGridTableView *view)> OnRecordPlaceChanged;

  // --- adding records
  // A new record at the focused one (appended after the last with Append),
  // with the focus on its row; false when the view may not add records.
  // Its cells are typed as any other; Enter or leaving the row posts it,
  // Escape drops it, and a refused post keeps it as typed (OnEditError).
  bool InsertRecord(bool append = false);
  // Posts the record being inserted or edited; a refusal goes to
  // OnEditError and the record stays as typed.
  bool PostRecord();
  // Leaves the record being edited or inserted as leaving its row does:
  // posts what was typed, drops a new record nothing was typed into (false
  // when the dataset refused the post; the error is reported).
  bool EndRecordEdit();
  // Ends the open cell editor: what it holds goes into its record, which
  // stays in edit (posted when its row is left or posted).
  void EndCellEdit();
  // Whether the open cell editor holds a value not yet taken into its
  // record (what ending it or a post writes).
  bool EditorHoldsChange() const;
  // The user changed what the open cell editor holds, or it closed: the
  // view's navigator follows, then OnEditorChanged runs (once for a burst
  // of changes, after them).
  void NotifyEditorChanged();
  std::function<void(TDataGridTableView *view)> OnEditorChanged;
  // Drops what the open cell editor holds and cancels the record's edit or
  // insertion.
  void CancelRecord();
  bool IsInsertRowFocused() const;
  // The new-item row, when shown.
  QWidget *NewItemRowWidget() const;
  // The editor button a cell shows (view index), an empty rect for none.
  QRect EditButtonRect(const QModelIndex &index) const;
  // Rebuilds rows and columns from the dataset (after its fields changed);
  // OnItemsRebuilt runs before the columns are sized to their contents.
  void RebuildItems();
  // Reads the rows again after many were added or changed with the
  // controls off (a paste); the columns stay as they are, widths and item
  // settings too. Rebuilds the items when the columns changed after all.
  void ReloadRecords();
  std::function<void(TDataGridTableView *view)> OnItemsRebuilt;

  QString Name() const { return objectName(); }

  // Cards side by side across the scrolling direction (per column when
  // horizontal, per row when vertical); 0 for a table view.
  int CardsPerLine() const;

  // A card view places each row on its card; a table view is the table's.
  QRect visualRect(const QModelIndex &index) const override;
  QModelIndex indexAt(const QPoint &point) const override;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

  // --- items: the columns of a table view, the rows of a card
  int ItemCount() const;
  TField *ItemField(int item) const;
  int ItemOfField(const QString &fieldName) const;
  QString ItemCaption(int item) const;
  bool IsItemVisible(int item) const;
  void SetItemVisible(int item, bool visible);
  // Items in the order shown.
  QList<int> ItemOrder() const;
  void SetItemOrder(const QList<int> &order);
  int FocusedItem() const;
  void SetFocusedItem(int item);
  // Its header is drawn in bold.
  int HeaderFocusedItem() const { return FHeaderFocusedItem; }
  QVariant FocusedValue(int item) const;
  // The item's editor and its settings; its name (view name + "_Column" +
  // index by the owner).
  const TDataGridItemProperties &ItemProperties(int item) const;
  void SetItemProperties(int item, const TDataGridItemProperties &properties);
  QString ItemName(int item) const { return FItemNames.value(item); }
  void SetItemName(int item, const QString &name);
  // The owner's cell painting: called for every cell before it is drawn.
  std::function<void(TDataGridCellDraw &draw)> OnCustomDrawCell;
  // The owner's editors (ekSqlDate, ekSqlTimeInterval and any other kind it
  // wants to make itself); a result without a widget takes the view's own.
  std::function<TDataGridCustomEditor(QWidget *parent, int item)> OnCreateEditor;
  // The button of a BLOB editor.
  std::function<void(TDataGridTableView *view, int item)> OnEditButtonClick;
  // An edited value the record refused (the record's edit was cancelled).
  std::function<void(TDataGridTableView *view, const QString &message)> OnEditError;
  // A key pressed in the view: true when the owner consumed it.
  std::function<bool(TDataGridTableView *view, QKeyEvent *event)> OnKeyDown;
  // A double click on a data cell (after the view focused it).
  std::function<void(TDataGridTableView *view)> OnDataCellDblClick;
  // The view's context menu at a global position.
  std::function<void(TDataGridTableView *view, const QPoint &globalPos)> OnContextMenu;
  // The owner's say in the text of an item's value where it leaves the view
  // other than drawn: the text of a cell that assistive technology reads and
  // the rows an export copies out of the view (a window that shows the
  // server's own texts hides their secrets there too, as OnCustomDrawCell
  // does where the cells are drawn). Only an owner whose texts differ from
  // the values sets it. Not called for NULL.
  TDataGridGroupModel::TTextHook ItemTextHook;
  // The text a cell shows (view index), after the owner's hook.
  QString CellText(const QModelIndex &index) const;
  // The text a cell of the item shows for a value of a dataset row, also
  // of a row the view does not hold now (a detail's rows under other master
  // rows), after the owner's hook.
  QString ValueText(int item, int record, const QVariant &value) const;
  TDataGridDelegate *Delegate() const { return FDelegate; }

  const TDataGridViewOptions &ViewOptions() const { return FViewOptions; }
  void SetViewOptions(const TDataGridViewOptions &options);
  // Fits the widths of the visible columns to their captions (in bold) and
  // to the texts of the first MaxRecords records; each width then lies
  // between the bounds the owner gives per item (0: none).
  void BestFit(int MaxRecords, const std::function<int(int item)> &MaxWidth,
               const std::function<int(int item)> &MinWidth);

  // --- master and detail keys (";"-separated field names)
  QString MasterKeyFieldNames() const { return FMasterKeyFieldNames; }
  void SetMasterKeyFieldNames(const QString &value) { FMasterKeyFieldNames = value; }
  QString DetailKeyFieldNames() const { return FDetailKeyFieldNames; }
  void SetDetailKeyFieldNames(const QString &value) { FDetailKeyFieldNames = value; }
  QString KeyFieldNames() const { return FKeyFieldNames; }
  void SetKeyFieldNames(const QString &value) { FKeyFieldNames = value; }
  // Shows only the rows whose detail keys equal the master row's values
  // (in memory: when the detail's rows are not fetched per master row).
  void ApplyMasterKeys(TDataGridTableView *master);

  // --- editing rights
  bool AllowInsert() const { return FAllowInsert; }
  bool AllowDelete() const { return FAllowDelete; }
  bool AllowEdit() const { return FAllowEdit; }
  bool AllowAppend() const { return FAllowAppend; }
  void SetEditingRights(bool insert, bool del, bool edit, bool append);

  // --- filter
  const TDataGridFilter &Filter() const { return FFilter; }
  // Replaces the criteria; the server hook (when installed) sees them
  // first, else the rows are filtered here (in grid mode all of them are
  // read for it).
  void SetFilter(const TDataGridFilter &filter);
  void ClearFilter() { SetFilter(TDataGridFilter()); }
  // The filter's state without going through the hook again (a refused
  // filter is made inactive).
  void SetFilterActiveSilently(bool active);
  using TServerFilterHook = std::function<void(TDataGridTableView *view)>;
  void SetServerFilterHook(TServerFilterHook hook);
  bool HasServerFilterHook() const { return static_cast<bool>(FServerFilterHook); }
  TDataGridFilter::TValueFormatter ValueFormatter;
  QString FilterText() const { return FFilter.FilterText(ValueFormatter); }
  // The filter as a text of the view's captions ("name = Alpha AND
  // (note LIKE a% OR note IS NULL)"), for the filter box.
  QString FilterCaption() const;
  // The box under the rows of a table view that shows the filter while it
  // has conditions: its text, a check box that turns it off and on, and a
  // button that removes it (null while hidden). OnFilterBoxChanged follows
  // a change made there.
  QWidget *FilterBoxWidget() const;
  std::function<void(TDataGridTableView *view)> OnFilterBoxChanged;
  // The box's Customize button (shown while set): the owner's editor of
  // the whole filter.
  std::function<void(TDataGridTableView *view)> OnFilterCustomize;
  bool AllowFiltering() const { return FAllowFiltering; }
  void SetAllowFiltering(bool value) {
    FAllowFiltering = value;
    horizontalHeader()->viewport()->update();
  }
  // The filter button of a column header, or of a row's caption in a card,
  // opens the owner's drop-down; an item bound to a field (not shown as a
  // BLOB) has one while the view may filter and the owner takes its clicks.
  // The header shows it on the column under the mouse and on every
  // filtered column; a card on the row under the mouse and on every
  // filtered row.
  std::function<void(TDataGridTableView *view, int item)> OnFilterButtonClick;
  bool ItemFilterable(int item) const;
  // The filter is on and has conditions on the item's field.
  bool IsItemFiltered(int item) const;
  // The button's place in the header, empty for none (and in a card view).
  QRect FilterButtonRect(int item) const;
  // A card's line of the item, and the filter button in its caption
  // (viewport coordinates; empty for none).
  QRect CardLineRect(int row, int item) const;
  QRect CardFilterButtonRect(int row, int item) const;
  void ClickFilterButton(int item);
  // Where the item's drop-down opens (global coordinates), as wide as its
  // column or its card's line: under the header, or under the line of the
  // card whose button was clicked (else of the focused card).
  QRect FilterDropDownRect(int item) const;
  // The tooltip of the filter buttons, with the key of a cell that opens
  // the drop-down too.
  static QString FilterButtonHint();
  // The values of the loaded rows in the item (no NULLs), each once, in the
  // column's order, with the texts their cells show.
  QList<TDataGridItemValue> ItemValues(int item) const;

  // --- sorting (items by position) and grouping
  QList<TDataGridSortColumn> Sorting() const;
  void SetSorting(const QList<TDataGridSortColumn> &sorting, bool notify = false);
  void ClearSorting(bool notify = true) { SetSorting({}, notify); }
  // On: the server orders the rows (they keep the order they came in).
  void SetServerSorting(bool value);
  bool ServerSorting() const { return FServerSorting; }
  bool AllowSorting() const { return FAllowSorting; }
  void SetAllowSorting(bool value) { FAllowSorting = value; }
  // A header click: sorts by that item; with Ctrl the item is added to or
  // turned within the sorting.
  void ClickSortItem(int item, bool add);
  QList<int> GroupItems() const { return FGroupItems; }
  // Groups by one more item, or no longer by this one (both tell the owner).
  void GroupByItem(int item);
  void UngroupItem(int item);
  // The group-by box, when shown.
  QWidget *GroupByBoxWidget() const;
  // The view's own navigator on the view's records (shown with the
  // Navigator option; its owner may take over its clicks).
  TDataGridNavigator *Navigator() const { return FNavigator; }
  void SetGroupItems(const QList<int> &items, bool notify = false);
  void ExpandAll(bool expanded);
  std::function<void(TDataGridTableView *view)> OnSortingChanged;
  std::function<void(TDataGridTableView *view)> OnGroupingChanged;
  std::function<void(TDataGridTableView *view)> OnFocusedRecordChanged;
  std::function<void(TDataGridTableView *view)> OnFocusedItemChanged;

  // --- summaries of the three places
  TDataGridSummary Summary(int item, TDataGridSummaryPlace place) const;
  void SetSummary(int item, TDataGridSummaryPlace place, const TDataGridSummary &summary);
  bool HasSummaries(TDataGridSummaryPlace place) const;
  // The footer row of the view (the footer summaries); hidden by default.
  bool FooterVisible() const { return FFooterVisible; }
  void SetFooterVisible(bool visible);
  // The text the footer shows under an item.
  QString FooterText(int item) const;
  // How the summaries take values of a type the grid does not know.
  TDataGridSummaryHooks SummaryHooks;
  // Group footers (rows after each group) are shown only when on.
  void SetGroupFootersVisible(bool visible);
  bool GroupFootersVisible() const { return FGroupFootersVisible; }
  void UpdateSummaries();
  // The column widths, set for texts in the font From, follow the view's
  // font: each grows or shrinks as the texts of its caption and first rows.
  void FollowFont(const QFont &From);

protected:
  void focusInEvent(QFocusEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  // The hint of a cell that cuts its text (the cell hints option).
  bool ShowCutCellHint(QHelpEvent *help);
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent *event) override;
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
  // Tab (forward) or Shift+Tab from the focused cell leaves the grid: the
  // cell is the last (first) one shown in its record and focus does not
  // cycle into the next record.
  bool TabLeavesGrid(bool forward) const;
  void keyboardSearch(const QString &search) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent *event) override;
  void PaintGroupRows(const QRect &area);
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
  friend class TDataGrid;
  friend class TDataGridLevel;
  friend class TDataGridFilterBox;
  // The time the first step of LoadInSteps reads rows for.
  static constexpr int kFirstLoadStepMs = 5;
  // Off grid mode: every missing row, or the first step of them.
  void LoadMissingRecords();
  // Columns as wide as the values of the rows in sight and of about this
  // many more (not of every row: a first screen of a large table is sized
  // without a pause).
  static constexpr int kMeasuredRows = 100;
  void FitColumnsToContents();
  void ApplyKind();
  void ApplyItemVisibility();
  void ApplyProxySorting();
  void ShowSortIndicator();
  void ApplyFilterToModels();
  void UpdateFilterBox();
  // A change made in the filter box: the filter on or off, or removed.
  void FilterBoxChanged(bool active, bool remove);
  void CurrentChanged(const QModelIndex &current, const QModelIndex &previous);
  // Leaving the row of a record being inserted for another row.
  void LeaveEditedRow(const QModelIndex &current);
  void FocusInsertRow();
  void ReportEditError();
  // Posts what was typed into the record in edit or being inserted (drops
  // a new record nothing was typed into); the refusal is kept, not shown.
  bool LeaveRecordEdit();
  QModelIndex SourceIndexOf(const QModelIndex &viewIndex) const;
  QModelIndex ViewIndexOfRecord(int row, int column) const;
  // Where a step through the records starts, among the rows through the
  // view's filter and order, those of collapsed groups too: on the record
  // of that row, or before it (a group row or group footer focused, before
  // the first record after it). False: no place (nothing focused).
  bool RecordPlace(int &row, bool &onRecord) const;
  void LayoutFooter();
  int CardHeight() const;
  QSize CardSize() const;
  int CardColumn() const;
  // The card of a row in viewport coordinates.
  QRect CardRect(int row) const;
  void UpdateCardScrollBars();
  void ApplySelectionMode();

  TDataGridViewKind FKind;
  QList<TDataGridItemProperties> FItemProperties;
  QStringList FItemNames;
  TDataGridViewOptions FViewOptions;
  int FHeaderFocusedItem = -1;
  TDataGridLevel *FLevel = nullptr;
  TDataSource *FDataSource;
  TDataSetTableModel *FModel;
  TDataGridProxyModel *FProxy;
  // Rows the proxy last put in order while rows are read in steps.
  int FRowsArranged = 0;
  TDataGridGroupModel *FGroupModel;
  TDataGridFooter *FFooter;
  TDataGridNewItemRow *FNewItemRow;
  TDataGridGroupByBox *FGroupByBox;
  TDataGridNavigator *FNavigator;
  TDataGridFilterBox *FFilterBox;
  TDataGridDelegate *FDelegate;
  bool FGridMode = true;
  bool FLoadInSteps = false;
  QList<bool> FItemHidden;
  QString FMasterKeyFieldNames;
  QString FDetailKeyFieldNames;
  QString FKeyFieldNames;
  bool FAllowInsert = true;
  bool FAllowDelete = true;
  bool FAllowEdit = true;
  bool FAllowAppend = true;
  TDataGridFilter FFilter;
  TServerFilterHook FServerFilterHook;
  bool FAllowFiltering = true;
  QList<TDataGridSortColumn> FSorting;
  bool FServerSorting = false;
  bool FAllowSorting = true;
  QList<int> FGroupItems;
  // By item: the summaries of the footer, group footer and group row.
  QHash<int, TDataGridSummary> FSummaries[3];
  bool FFooterVisible = false;
  bool FGroupFootersVisible = false;
  int FResetDepth = 0;
  int FSavedRecord = -1;
  int FSavedItem = -1;
  bool FRestoringCurrent = false;
  bool FEditorChangePending = false; // NotifyEditorChanged waits for the events
  // A press kept from the view (the open editor stays): its moves and its
  // release are kept too.
  bool FPressKept = false;
  bool FInGeometries = false;
  // The font the columns were last sized for.
  QFont FShownFont;
  // The records a fit measures (the first ones read first), and the width
  // an item's caption and texts in those records take in a font.
  QList<int> MeasuredRows(int MaxRecords);
  int ContentWidth(int Item, const QList<int> &Rows, const QFont &Font) const;
  // The card and row under the mouse, and the card whose filter button was
  // last clicked (-1: none).
  int FHoverCard = -1;
  int FHoverCardItem = -1;
  int FFilterButtonCard = -1;
  void UpdateCardHover(const QPoint &at);
  // The card's filter button at a point: its row and item, false for none.
  bool CardFilterButtonAt(const QPoint &at, int &row, int &item) const;
  // The click that brought the focus is not acted on: the focus went back
  // to a view whose record the dataset refused to post.
  bool FSwallowClick = false;
};

// One level of the grid: a caption (its tab), the view that shows it and
// the detail levels below it, whose rows belong to the focused record of
// this level's view. A level's site holds its view and, below it, the
// detail pane with a tab per detail level.
class TDataGridLevel : public QObject {
  Q_OBJECT
public:
  TDataGridLevel(TDataGrid *grid, TDataGridLevel *parentLevel, TDataGridTableView *view);
  ~TDataGridLevel() override;

  TDataGrid *Grid() const { return FGrid; }
  TDataGridLevel *ParentLevel() const { return FParent; }
  bool IsTopLevel() const { return FParent == nullptr; }
  TDataGridTableView *View() const { return FView; }
  // Replaces the view (kind switch); the old one is freed.
  void SetView(TDataGridTableView *view);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  // Index among its siblings.
  int Index() const;
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TDataGridLevel *Children(int index) const { return FChildren.value(index); }
  TDataGridDetailTabs DetailTabs() const { return FDetailTabs; }
  void SetDetailTabs(TDataGridDetailTabs value);
  TDataGridLevel *ActiveChild() const;
  void SetActiveChild(TDataGridLevel *child);
  QWidget *Site() const { return FSite; }
  QTabBar *DetailTabBar() const { return FTabs; }

private:
  friend class TDataGrid;
  void UpdateDetailTabs();
  void DetailTabChanged(int index);

  TDataGrid *FGrid;
  TDataGridLevel *FParent;
  QPointer<TDataGridTableView> FView;
  QString FCaption;
  QList<TDataGridLevel *> FChildren;
  TDataGridDetailTabs FDetailTabs = dtabTop;
  QWidget *FSite;
  QSplitter *FSplitter;
  QWidget *FDetailPane;
  QBoxLayout *FDetailLayout;
  QTabBar *FTabs;
  QStackedWidget *FDetailStack;
  bool FChangingTabs = false;
};

// The data grid: its top levels side by side as tabs (a tab per result set
// of a statement), each with its view and detail levels. The top tab row
// is shown once there are two top levels or more, unless hidden.
class TDataGrid : public QWidget {
  Q_OBJECT
public:
  explicit TDataGrid(QWidget *parent = nullptr);
  ~TDataGrid() override;

  // A new level with a view showing the dataset (none for nullptr), below
  // the parent level (a top level for nullptr).
  TDataGridLevel *AddLevel(const QString &caption, TDataSet *dataSet = nullptr,
                           TDataGridLevel *parentLevel = nullptr, TDataGridViewKind kind = vkTable);
  // Frees the level with its detail levels.
  void DeleteLevel(TDataGridLevel *level);
  void ClearLevels();
  // The top levels.
  int LevelCount() const { return static_cast<int>(FLevels.size()); }
  TDataGridLevel *Levels(int index) const { return FLevels.value(index); }
  int IndexOfLevel(const TDataGridLevel *level) const {
    return static_cast<int>(FLevels.indexOf(const_cast<TDataGridLevel *>(level)));
  }
  // Every level, depth first.
  QList<TDataGridLevel *> AllLevels() const;
  TDataGridLevel *LevelOfView(const TDataGridTableView *view) const;
  TDataGridLevel *LevelOfDataSet(const TDataSet *dataSet) const;

  TDataGridLevel *ActiveLevel() const;
  void SetActiveLevel(TDataGridLevel *level);
  // The view that has (or last had) the focus; the active top view before.
  TDataGridTableView *FocusedView() const;
  void SetFocusedView(TDataGridTableView *view);

  QTabBar *TabBar() const { return FTabs; }
  bool TabsVisible() const;
  // Top tabs: shown on top from two top levels on, unless hidden.
  void SetTopTabsHidden(bool hidden);

  // Nested updates: the grid repaints once when the outermost one ends.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  std::function<void(TDataGridLevel *level)> OnActiveTabChanged;
  std::function<void(TDataGridTableView *previous, TDataGridTableView *focused)>
      OnFocusedViewChanged;
  // A new view (of any level): the owner binds its hooks.
  std::function<void(TDataGridTableView *view)> OnViewCreated;

  // Called by the levels and views.
  void LevelCaptionChanged(TDataGridLevel *level);
  void ViewFocused(TDataGridTableView *view);
  // Leaving a view for another leaves its record: every other view's record
  // in edit or being inserted is posted (or dropped when nothing was typed
  // into a new one). The view whose post was refused, or nullptr.
  TDataGridTableView *LeaveOtherViewsEdits(TDataGridTableView *view);
  void MasterRecordChanged(TDataGridTableView *master);

private:
  void TabChanged(int index);
  void UpdateTabs();
  void Detach(TDataGridLevel *level);

  QTabBar *FTabs;
  QStackedWidget *FStack;
  QList<TDataGridLevel *> FLevels;
  QPointer<TDataGridTableView> FFocusedView;
  int FUpdateCount = 0;
  bool FChangingTabs = false;
  bool FTopTabsHidden = false;
};

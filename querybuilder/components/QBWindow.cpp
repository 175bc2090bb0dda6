/*
 * Keeps one query in three forms at once: the parser's definitions, the diagram of boxes and links
 * in the work area, and the tabs with their grids. Edits of the diagram and the grids arrive
 * through callbacks set in the constructor and in CreateTabs; the Handle methods write them into
 * the parser's definitions and report them through Changed. SetSQL goes the other way: it parses a
 * text and makes boxes, check marks and links from the result. Columns that belong to no box are
 * kept in the definition with an empty alias. The parser comes from SetParser, and until then most
 * methods return at once. The rest saves the text as a file and draws the diagram on images, PDF
 * pages and other painters.
 */
#include "querybuilder/components/QBWindow.h"

#include "platform/rtl/SaveFiles.h"
#include "querybuilder/components/LinkPropF.h"
#include "querybuilder/components/QBData.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBOrderPanel.h"
#include "querybuilder/components/QBProc.h"
#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBWherePanel.h"
#include "querybuilder/components/QBTable.h"

#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Graphics;

// --- TQBTableList, TQBLinkList ---------------------------------------------------------

int TQBTableList::Count() const {
  return FOwner ? int(FOwner->Tables().size()) : 0;
}

TQBTable *TQBTableList::Table(int Index) const {
  // Any index outside the list gives null, so the searches below and outside callers need no range
  // check of their own.
  return FOwner && Index >= 0 && Index < Count() ? FOwner->Tables()[Index] : nullptr;
}

TQBTable *TQBTableList::AddTable(const QString &AName, const QString &AAlias, TDataSet *ADataSet) {
  return FOwner->AddPanel(AName, AAlias, ADataSet);
}

TQBTable *TQBTableList::AddTableAt(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                                   QPoint ATopLeft) {
  return FOwner->AddPanelAt(AName, AAlias, ADataSet, ATopLeft);
}

TQBStoredProc *TQBTableList::AddProc(const QString &AName, const QString &AAlias,
                                     TDataSet *ADataSet, TParams *AParams) {
  return FOwner->AddProc(AName, AAlias, ADataSet, AParams);
}

void TQBTableList::DeleteTable(TQBTable *Table) {
  FOwner->CloseTable(Table);
}

TQBSelectParser *TQBTableList::Parser() const {
  return FOwner ? FOwner->Parser() : nullptr;
}

bool TQBTableList::Same(const QString &A, const QString &B) const {
  // With a parser, names are compared by its rule for table names. Without one the comparison is
  // exact, including case, so FindByName and FindByAlias can give another result before a parser
  // is set.
  if (TQBSelectParser *p = Parser())
    return p->TableDefs()->SameTableName(A, B);
  return A == B;
}

TQBTable *TQBTableList::FindByName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Table(i) && Same(Table(i)->TableName(), Name))
      return Table(i);
  return nullptr;
}

TQBTable *TQBTableList::FindByAlias(const QString &Alias) const {
  for (int i = 0; i < Count(); ++i)
    if (Table(i) && Same(Table(i)->Alias(), Alias))
      return Table(i);
  return nullptr;
}

int TQBLinkList::Count() const {
  return FOwner ? int(FOwner->Links().size()) : 0;
}

TQBLink *TQBLinkList::Link(int Index) const {
  return FOwner && Index >= 0 && Index < Count() ? FOwner->Links()[Index] : nullptr;
}

TQBLink *TQBLinkList::AddLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                              TQBListItem *Item2) {
  return FOwner->AddLink(Table1, Table2, Item1, Item2);
}

TQBLink *TQBLinkList::FindLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                               TQBListItem *Item2) const {
  return FOwner->FindLink(Table1, Table2, Item1, Item2);
}

void TQBLinkList::DeleteLink(TQBLink *Item) {
  // A null link is ignored, so the result of a failed search can be passed on unchecked.
  if (Item)
    Item->Remove();
}

TQBLink *TQBLinkList::FindLinkByID(const QString &ID) const {
  // The work area answers with an index. The -1 used here when there is no work area turns into
  // null in Link's range check.
  return Link(FOwner ? FOwner->FindLinkByID(ID) : -1);
}

// --- TCustomQueryBuilder -----------------------------------------------------------------

TCustomQueryBuilder::TCustomQueryBuilder(QWidget *AOwner) : QWidget(AOwner) {
  setObjectName(QStringLiteral("QueryBuilder"));
  FPalette = std::make_unique<TQBPalette>(static_cast<IQBStyleOwner *>(this), nullptr);
  FStyle = std::make_unique<TQBStyle>(static_cast<IQBStyleOwner *>(this), nullptr);
  FWorkArea = new TQBWorkArea(this);
  FWorkArea->resize(300, 300);
  // The two lists hold no boxes or links themselves; each call is passed on to the work area's own
  // lists. They keep only its pointer and must not be asked once the work area is deleted.
  FTables = std::make_unique<TQBTableList>(FWorkArea);
  FLinks = std::make_unique<TQBLinkList>(FWorkArea);
  FPropPages = new TQBPageControl(this);
  FPropPages->setObjectName(QStringLiteral("PageCtrl"));
  FSplitter = new QSplitter(Qt::Vertical, this);
  FSplitter->setObjectName(QStringLiteral("Splitter"));
  FSplitter->addWidget(FWorkArea);
  FSplitter->addWidget(FPropPages);
  // Extra height goes to the diagram (stretch 1) while the tabs keep theirs (stretch 0).
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setStretchFactor(1, 0);
  FSplitter->setSizes({300, 200});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSplitter);
  // The tabs and panels have to exist before SetSelectMode at the end of the constructor, which
  // shows and hides tabs by their index.
  CreateTabs();

  // The work area reports its objects by their base type; the cast lets only boxes through to the
  // handler.
  FWorkArea->OnAddTable = [this](QObject *, TQBFloatObject *item) {
    if (auto *box = dynamic_cast<TQBTable *>(item))
      HandleAddTable(box);
  };
  FWorkArea->OnRemoveTable = [this](QObject *, TQBFloatObject *item) {
    if (auto *box = dynamic_cast<TQBTable *>(item))
      HandleRemoveTable(box);
  };
  FWorkArea->OnChangeAlias = [this](TQBTable *box, const QString &old) {
    HandleChangeAlias(box, old);
  };
  FWorkArea->OnCheckingItem = [this](QObject *, TQBListItem *item) {
    HandleCheckingItem(item->Table(), item);
  };
  FWorkArea->OnAddLink = [this](QObject *, TQBFloatObject *) { Changed(); };
  FWorkArea->OnRemoveLink = [this](QObject *, TQBFloatObject *) { Changed(); };
  FWorkArea->OnEditLink = [this](TQBLink *link) {
    const bool changed = TfmLinkProp::Execute(link, Parser(), this);
    if (changed)
      Changed();
    return changed;
  };
  // The work area learns through handled whether the host edits parameters at all. The test also
  // guards the call, because an empty std::function throws when it is called.
  FWorkArea->OnEditParameter = [this](TQBStoredProc *proc, TQBListItem *item, bool &handled) {
    handled = bool(OnEnterProcParameter);
    return handled && OnEnterProcParameter(proc, item);
  };
  // The host's callback is looked up at each event, not copied here, so it may be assigned or
  // replaced after construction. Without one, accept keeps the value it came with.
  FWorkArea->OnDragOver = [this](QObject *source, QPoint p, bool &accept) {
    if (OnDragOver)
      OnDragOver(source, p, accept);
  };
  FWorkArea->OnDragDrop = [this](QObject *source, QPoint p, bool &accept) {
    if (OnDragDrop)
      OnDragDrop(source, p, accept);
  };
  FPalette->OnChangePalette = [this] { FWorkArea->ColorsChanged(); };
  FWorkArea->OnFieldDropOutside = [this](QPoint global) { return DropFieldAt(global); };
  SetSelectMode();
}

TCustomQueryBuilder::~TCustomQueryBuilder() {
  // The layout is kept as the storage says, before anything goes.
  if (FStorage->UsesRegistry())
    SaveToRegistry(FStorage->RegistryRoot(), FStorage->RegistryPath(), FStorage->IncludeSQL());
  else if (FStorage->UsesIniFile())
    SaveToIni(FStorage->IniFileName(), FStorage->IncludeSQL());
  if (FParser)
    FParser->SetSetIsQueryFalse(true);
  // The work area goes first: its links delete their join definitions from
  // the model, which must still exist then.
  delete FWorkArea;
  // InvalidateWorkArea tests this pointer, so a repaint asked for during the rest of the
  // destruction does nothing.
  FWorkArea = nullptr;
}

void TCustomQueryBuilder::CreateTabs() {
  // The order of these entries is the order of the qbt constants. The constants index FSheets here
  // and serve as tab numbers in setTabVisible and currentIndex later on, so a tab moved in one
  // place has to be moved in the other too.
  const struct {
    const char *Name, *Caption;
  } tabs[] = {{"tsCriteria", "Criteria"},
              {"tsSelection", "Selection"},
              {"tsGrouping", "Grouping criteria"},
              {"tsSorting", "Sorting"},
              {"tsData", "Data"}};
  for (int i = 0; i < 5; ++i) {
    auto *sheet = new QWidget(FPropPages);
    sheet->setObjectName(QLatin1String(tabs[i].Name));
    FSheets[i] = sheet;
    FPropPages->addTab(sheet, QLatin1String(tabs[i].Caption));
  }
  // The panels start without a parser; SetParser hands it to each of them later.
  FWherePanel = new TQBWherePanel(FSheets[qbtCriterions], nullptr);
  FHavingPanel = new TQBHavingPanel(FSheets[qbtGroupCriterions], nullptr);
  for (auto [panel, sheet] : {std::pair{FWherePanel, FSheets[qbtCriterions]},
                              std::pair{FHavingPanel, FSheets[qbtGroupCriterions]}}) {
    panel->OnChange = [this] { Changed(); };
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(panel);
  }
  FSelectPanel = new TQBSelectPanel(FSheets[qbtSelection], nullptr);
  // The full builder's list of aggregates goes before the parser's own; with neither of them the
  // grid is offered none.
  FSelectPanel->OnGetAggregates = [this] {
    return FFullBuilder ? FFullBuilder->Aggregates()
                        : (FParser ? FParser->Aggregates() : QStringList());
  };
  FSelectPanel->OnChange = [this] { Changed(); };
  TQBSelectGrid *grid = FSelectPanel->SelectGrid();
  grid->OnSelectField = [this](const QString &field, const QString &aggregate,
                               const QString &alias, const QString &, bool changeState,
                               bool insertQuery, bool groupBy) {
    if (insertQuery)
      HandleInsertQuery();
    else
      HandleSelectField(field, aggregate, alias, changeState, groupBy);
  };
  grid->OnUnselectField = [this](const QString &field, const QString &, const QString &alias,
                                 const QString &, bool changeState, bool, bool) {
    HandleUnselectField(field, alias, changeState);
  };
  grid->OnDeleteField = [this](const QString &field, const QString &, const QString &alias,
                               const QString &, bool changeState, bool, bool) {
    HandleDeleteField(field, alias, changeState);
  };
  grid->OnAggregateChanged = [this] {
    if (!FParser)
      return;
    // A list made from the columns is made again: the plain ones are
    // grouped while an aggregate is there, none without. A grouping typed
    // or given stays: "SUM(a) ... GROUP BY b" made MAX(a) is still by b.
    if (FParser->GroupByItems()->Count() > 0 && !FParser->GroupByItems()->Made())
      return;
    FParser->GroupByItems()->Clear();
    FParser->GroupByItems()->Script();
  };
  grid->OnChangeFieldAlias = [this](const QString &field, const QString &old, QString &alias) {
    ChangeFieldAlias(field, old, alias);
  };
  auto *selection = new QVBoxLayout(FSheets[qbtSelection]);
  selection->setContentsMargins(0, 0, 0, 0);
  selection->addWidget(FSelectPanel);
  FOrderPanel = new TQBOrderPanel(FSheets[qbtSorting], nullptr);
  FOrderPanel->OnGetFields = [this](QStringList &fields) { GetSortFields(fields); };
  auto *sorting = new QVBoxLayout(FSheets[qbtSorting]);
  sorting->setContentsMargins(0, 0, 0, 0);
  sorting->addWidget(FOrderPanel);
  FDataPanel = new TQBDataPanel(FSheets[qbtData], nullptr);
  TQBDataGrid *data = FDataPanel->DataGrid();
  // A data row has no aggregate and no output name. Both are passed on empty, which makes the
  // select and unselect handlers search the column by its name and the delete handler compare the
  // output name with the column's name.
  data->OnSelectField = [this](const QString &field, const QString &, const QString &,
                               const QString &, bool changeState, bool, bool) {
    HandleSelectField(field, QString(), QString(), changeState, false);
  };
  data->OnUnselectField = [this](const QString &field, const QString &, const QString &,
                                 const QString &, bool changeState, bool, bool) {
    HandleUnselectField(field, QString(), changeState);
  };
  data->OnDeleteField = [this](const QString &field, const QString &, const QString &,
                               const QString &, bool changeState, bool, bool) {
    HandleDeleteField(field, QString(), changeState);
  };
  data->OnChangeFieldData = [this](const QString &field, const QString &value) {
    HandleChangeFieldData(field, value);
  };
  FDataPanel->OnChange = [this] { Changed(); };
  auto *dataLayout = new QVBoxLayout(FSheets[qbtData]);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(FDataPanel);
  // A tab is refreshed when it comes to the front. This is why RefreshActiveTab may leave the tabs
  // behind it out of date.
  connect(FPropPages, &QTabWidget::currentChanged, this, [this] { RefreshActiveTab(); });
}

// Takes ownership of the parser; the panels get only its bare pointer. The work area is cleared
// first, while the old parser still exists, because links delete their join definitions from it as
// they go. The move destroys the old parser, so each panel has to get the new pointer, or null,
// before anything refreshes it; SetSelectMode therefore stands last.
void TCustomQueryBuilder::SetParser(std::unique_ptr<TQBSelectParser> AParser) {
  FWorkArea->ClearContents();
  FParser = std::move(AParser);
  if (FParser)
    FParser->SetParent(this);
  FOrderPanel->SetParser(FParser.get());
  FSelectPanel->SetParser(FParser.get());
  FWherePanel->SetParser(FParser.get());
  FHavingPanel->SetParser(FParser.get());
  FDataPanel->SetParser(FParser.get());
  SetSelectMode();
}

// A builder that stands alone counts as the first, and so does any builder while the full builder
// has no pages yet.
bool TCustomQueryBuilder::IsFirstQueryBuilder() const {
  if (!FFullBuilder)
    return true;
  const QList<TQBQueryPage *> pages = FFullBuilder->QueryPages();
  return pages.isEmpty() || pages.first() == this;
}

// The alias is stored in any case, but an empty one renames nothing. In a full query builder the
// page is renamed through RenamePage; under another kind of owner just the name is kept here.
void TCustomQueryBuilder::SetAlias(const QString &Value) {
  FAlias = Value;
  if (Value.isEmpty() || !FFullBuilder)
    return;
  if (auto *full = dynamic_cast<TFullQueryBuilder *>(FFullBuilder))
    full->RenamePage(this, Value);
  else
    FName = Value;
}

// An empty result means that no derived table has this alias. SetSQL relies on that and then asks
// for the fields by the plain table name.
QString TCustomQueryBuilder::SubQueryAliasSQLText(const QString &AAlias) const {
  auto *full = dynamic_cast<TFullQueryBuilder *>(FFullBuilder);
  return full ? full->SubQueryAliasSQLText(AAlias) : QString();
}

bool TCustomQueryBuilder::CheckLinkFieldsType() const {
  return FWorkArea->CheckLinkFieldsType();
}

void TCustomQueryBuilder::SetCheckLinkFieldsType(bool V) {
  FWorkArea->SetCheckLinkFieldsType(V);
}

QList<int> TCustomQueryBuilder::VisibleTabIndexes() const {
  QList<int> shown;
  for (int i = 0; i < FPropPages->count(); ++i)
    if (FPropPages->isTabVisible(i))
      shown << i;
  return shown;
}

// Works in two parts. The tabs are switched only when the set differs from the stored one, and
// only those that the current kind of query uses: an insert touches just the data tab, a delete
// just the criteria. What follows the block runs on each call, and the mode methods call this with
// the unchanged set for that part alone.
void TCustomQueryBuilder::SetVisibleTabs(TQBVisibleTabs Value) {
  if (Value != FVisibleTabs) {
    // Read before the tabs are switched, because QTabWidget moves to another tab by itself when
    // the current one is hidden.
    const int active = FPropPages->currentIndex();
    FVisibleTabs = Value;
    const TQBTypeQuery kind = FParser ? FParser->TypeQuery() : tqSelect;
    auto show = [&](int tab, bool on) { FPropPages->setTabVisible(tab, on); };
    const bool criteria = Value & VisibleTab(qbtCriterions);
    const bool data = Value & VisibleTab(qbtData);
    switch (kind) {
    case tqSelect:
      show(qbtSorting, Value & VisibleTab(qbtSorting));
      show(qbtGroupCriterions, Value & VisibleTab(qbtGroupCriterions));
      show(qbtSelection, Value & VisibleTab(qbtSelection));
      show(qbtCriterions, criteria);
      break;
    case tqInsert:
      show(qbtData, data);
      break;
    case tqUpdate:
      show(qbtData, data);
      show(qbtCriterions, criteria);
      break;
    case tqDelete:
      show(qbtCriterions, criteria);
      break;
    }
    const QList<int> shown = VisibleTabIndexes();
    // When the active tab is gone, the nearest shown one to its right is taken, otherwise the
    // nearest to its left. With tabs 0, 2 and 4 shown and 3 lost, the first loop finds 4. With
    // only 0 and 2 shown, the second loop passes 0 and ends on 2.
    if (active >= 0 && !shown.contains(active)) {
      int next = -1;
      for (int i : shown)
        if (i > active && next < 0)
          next = i;
      if (next < 0)
        for (int i : shown)
          if (i < active)
            next = i;
      if (next >= 0)
        FPropPages->setCurrentIndex(next);
    }
  }
  // With no tab left the whole tab control is hidden and the diagram gets its room.
  FPropPages->setVisible(!VisibleTabIndexes().isEmpty());
  const QList<int> shown = VisibleTabIndexes();
  // On screen, the first shown tab becomes the current one. isVisible is false as long as a parent
  // is hidden, so before the window is shown the index stays as it is.
  if (FPropPages->isVisible() && !shown.isEmpty())
    FPropPages->setCurrentIndex(shown.first());
}

// Sets the kind of the query and the tabs that belong to it. The four mode methods share this
// pattern: the visibility is set directly from FVisibleTabs, then SetVisibleTabs gets the same
// set, which skips its switching block and settles the tab control and the current tab.
void TCustomQueryBuilder::SetSelectMode() {
  if (FParser)
    FParser->SetTypeQuery(tqSelect);
  FPropPages->setTabVisible(qbtCriterions, FVisibleTabs & VisibleTab(qbtCriterions));
  FPropPages->setTabVisible(qbtSelection, FVisibleTabs & VisibleTab(qbtSelection));
  FPropPages->setTabVisible(qbtGroupCriterions, FVisibleTabs & VisibleTab(qbtGroupCriterions));
  FPropPages->setTabVisible(qbtSorting, FVisibleTabs & VisibleTab(qbtSorting));
  FPropPages->setTabVisible(qbtData, false);
  SetVisibleTabs(FVisibleTabs);
  // Needed besides the tab change, since currentChanged is not sent when the index stays the same.
  RefreshActiveTab();
}

void TCustomQueryBuilder::SetInsertMode() {
  if (FParser)
    FParser->SetTypeQuery(tqInsert);
  // The data grid serves inserts and updates alike; it has to know which before the refresh below
  // fills it.
  FDataPanel->SetDataType(dtInsert);
  // The loop counts on the tab order: Criteria, Selection, Grouping criteria and Sorting lie side
  // by side, with Data after them.
  for (int i = qbtCriterions; i <= qbtSorting; ++i)
    FPropPages->setTabVisible(i, false);
  FPropPages->setTabVisible(qbtData, FVisibleTabs & VisibleTab(qbtData));
  SetVisibleTabs(FVisibleTabs);
  RefreshActiveTab();
}

void TCustomQueryBuilder::SetUpdateMode() {
  if (FParser)
    FParser->SetTypeQuery(tqUpdate);
  FDataPanel->SetDataType(dtUpdate);
  // An update needs both its conditions and its values, so the first and the last tab stay and the
  // three between them go.
  FPropPages->setTabVisible(qbtCriterions, FVisibleTabs & VisibleTab(qbtCriterions));
  for (int i = qbtSelection; i <= qbtSorting; ++i)
    FPropPages->setTabVisible(i, false);
  FPropPages->setTabVisible(qbtData, FVisibleTabs & VisibleTab(qbtData));
  SetVisibleTabs(FVisibleTabs);
  RefreshActiveTab();
}

void TCustomQueryBuilder::SetDeleteMode() {
  if (FParser)
    FParser->SetTypeQuery(tqDelete);
  FPropPages->setTabVisible(qbtCriterions, FVisibleTabs & VisibleTab(qbtCriterions));
  // A delete has conditions only: all tabs after the first are hidden, the data tab included.
  for (int i = qbtSelection; i <= qbtData; ++i)
    FPropPages->setTabVisible(i, false);
  SetVisibleTabs(FVisibleTabs);
  RefreshActiveTab();
}

// Rebuilds the parser's list of columns, which the grids copy when they are refreshed. An entry is
// the box's alias, a dot and the column, as "c.city", without quotes; SplitFieldValue has to
// recognise this form again. Boxes of sub-queries are left out, and so are input and input/output
// parameters.
void TCustomQueryBuilder::RefreshFieldLists() {
  if (!FParser)
    return;
  TStringList *fields = FParser->Fields();
  fields->Clear();
  for (TQBTable *box : FWorkArea->Tables()) {
    if (box->IsSubQueryBox())
      continue;
    for (TQBListItem *item : box->Fields())
      if (item->ScopeType() != ptInput && item->ScopeType() != ptInputOutput)
        fields->Add(box->Alias() + QLatin1Char('.') + item->Caption());
  }
}

// Refreshes only the tab in front. It returns without doing anything while there is no parser or
// no current tab. The list of columns is rebuilt before the tab is chosen, because the grids
// receive a copy of it in SetFields.
void TCustomQueryBuilder::RefreshActiveTab() {
  if (!FParser || FPropPages->currentIndex() < 0)
    return;
  if (FParser->TypeQuery() == tqSelect)
    if (auto *full = dynamic_cast<TFullQueryBuilder *>(FFullBuilder))
      if (full->RefreshSubQueryFields())
        FWorkArea->Repaint();
  RefreshFieldLists();
  const int tab = FPropPages->currentIndex();
  // The criteria are refreshed for each kind of query, as updates and deletes have conditions too.
  // The selection and sorting tabs further down are reached by a select only.
  if (tab == qbtCriterions || tab == qbtGroupCriterions) {
    TQBCriterionPanel *panel = tab == qbtCriterions ? FWherePanel : FHavingPanel;
    panel->RefreshRows();
  }
  if (tab == qbtData && (FParser->TypeQuery() == tqInsert || FParser->TypeQuery() == tqUpdate)) {
    FDataPanel->DataGrid()->SetFields(FParser->Fields()->ToStringList());
    FDataPanel->RefreshFields();
  }
  if (FParser->TypeQuery() != tqSelect)
    return;
  if (FPropPages->currentIndex() == qbtSorting)
    FOrderPanel->RefreshFields();
  if (FPropPages->currentIndex() == qbtSelection) {
    FSelectPanel->SelectGrid()->SetFields(FParser->Fields()->ToStringList());
    FSelectPanel->RefreshFields();
  }
}

void TCustomQueryBuilder::SetAllFieldsSorted(bool V) {
  if (V == FAllFieldsSorted)
    return;
  FAllFieldsSorted = V;
  FOrderPanel->RefreshFields();
}

// Collects what the sorting tab offers, without repeats and in the order of the table definitions.
// A column with an output name of its own appears under that name, another one as alias and name:
// "c.city AS town" gives "town", a plain "c.city" gives "c.city".
void TCustomQueryBuilder::GetSortFields(QStringList &List) {
  List.clear();
  if (!FParser)
    return;
  auto add = [&List](const QString &s) {
    if (!List.contains(s))
      List << s;
  };
  // "*" cannot be sorted by, and neither can a nameless column or an input parameter.
  auto sortable = [](TQBFieldDef *f) {
    const QString name = f->Name().trimmed();
    return !name.isEmpty() && name != QLatin1String("*") && !f->Alias().isEmpty() &&
           (f->Scope() == ptOutput || f->Scope() == ptInputOutput);
  };
  TQBTableDefs *defs = FParser->TableDefs();
  for (int t = 0; t < defs->Count(); ++t) {
    TQBTableDef *def = defs->Items(t);
    TQBTable *box = FTables->FindByAlias(def->Alias());
    // A definition without a box, such as the one for calculated columns, can offer output names
    // only, and just where the parser allows sorting by computed fields.
    if (!box && FParser->IsOrderByComputedField()) {
      for (int f = 0; f < def->FieldDefs()->Count(); ++f)
        if (sortable(def->FieldDefs()->Items(f)))
          add(def->FieldDefs()->Items(f)->Alias());
    } else if (box && !box->Destroying()) {
      for (int f = 0; f < def->FieldDefs()->Count(); ++f) {
        TQBFieldDef *field = def->FieldDefs()->Items(f);
        if (!sortable(field))
          continue;
        if (!field->StoredAlias().isEmpty() && field->StoredAlias() != field->Name())
          add(field->StoredAlias());
        else
          add(def->Alias() + QLatin1Char('.') + field->Name());
      }
      // With this option the box's unticked columns are offered too. The ticked ones have come in
      // through their definitions above.
      if (FAllFieldsSorted)
        for (TQBListItem *item : box->Fields())
          if (!item->Checked() &&
              (item->ScopeType() == ptOutput || item->ScopeType() == ptInputOutput))
            add(box->Alias() + QLatin1Char('.') + item->Caption());
    }
  }
}

// Empties the model, the diagram and the panels, and goes back to the first shown tab. The refresh
// is called explicitly because choosing the tab that is already in front sends no signal. The host
// is notified even when there was nothing to clear.
void TCustomQueryBuilder::Clear() {
  if (FParser)
    FParser->Clear();
  FWorkArea->ClearContents();
  FOrderPanel->Clear();
  FSelectPanel->Clear();
  FWherePanel->Clear();
  FHavingPanel->Clear();
  FDataPanel->Clear();
  const QList<int> shown = VisibleTabIndexes();
  if (!shown.isEmpty())
    FPropPages->setCurrentIndex(shown.first());
  RefreshActiveTab();
  FWorkArea->Repaint();
  Changed();
}

// Holds back the change notices until EndUpdate. This is a flag and not a counter: in nested pairs
// the inner EndUpdate already lets the notices through again. EndUpdate does not call Changed, so
// whoever needs a notice after the bracket has to send it.
void TCustomQueryBuilder::BeginUpdate() {
  FIsUpdating = true;
  FWorkArea->BeginUpdate();
}

void TCustomQueryBuilder::EndUpdate() {
  FIsUpdating = false;
  FWorkArea->EndUpdate();
}

// A table is accepted unless the host's callback sets accept to false; without a callback nothing
// is refused. Links are asked about in the same way below.
bool TCustomQueryBuilder::DoAddRemoveTable(TQBTable *Table, TQBAction Action) {
  bool accept = true;
  if (OnAddRemoveTable)
    OnAddRemoveTable(this, Table, Action, accept);
  return accept;
}

bool TCustomQueryBuilder::DoAddRemoveLink(TQBLink *Link, TQBAction Action) {
  bool accept = true;
  if (OnAddRemoveLink)
    OnAddRemoveLink(this, Link, Action, accept);
  return accept;
}

void TCustomQueryBuilder::InvalidateCriteriaPanels() {
  ++FCriteriaRepaints;
  // The viewport is updated and not the panel, because a scroll area draws its content there.
  for (TQBCriterionPanel *panel : {FWherePanel, FHavingPanel})
    if (panel)
      panel->viewport()->update();
}

void TCustomQueryBuilder::InvalidateWorkArea() {
  ++FWorkAreaRepaints;
  if (FWorkArea)
    FWorkArea->Repaint();
}

void TCustomQueryBuilder::Changed() {
  if (!FIsUpdating && OnChange)
    OnChange();
}

// --- the model kept in step -----------------------------------------------------------

TQBTableDef *TCustomQueryBuilder::TableDefOf(TQBTable *Box) const {
  if (!FParser || !Box)
    return nullptr;
  // A box with an alias of its own is searched by that alias only, and null is the answer if the
  // model lacks it. For a box without one, the definition known under the table name is preferred.
  // The plain name comes last, since the same table may stand in the query twice and its name
  // cannot tell the two apart.
  if (!Box->StoredAlias().trimmed().isEmpty())
    return FParser->TableDefs()->FindByAlias(Box->StoredAlias());
  if (TQBTableDef *def = FParser->TableDefs()->FindByAlias(Box->TableName()))
    return def;
  return FParser->TableDefs()->FindByName(Box->TableName());
}

// Gives a new box its definition. While SetSQL runs, the definitions are there before the boxes,
// so the one found is updated and no second one is made; only a box added by hand gets a new one.
void TCustomQueryBuilder::HandleAddTable(TQBTable *Box) {
  if (!FParser)
    return;
  FNeedRefreshQueryFields = true;
  TQBTableDef *def = TableDefOf(Box);
  if (!def) {
    def = FParser->TableDefs()->Add();
    def->SetAlias(Box->StoredAlias().trimmed().isEmpty() ? QString() : Box->StoredAlias());
  }
  def->SetName(Box->TableName());
  if (dynamic_cast<TQBStoredProc *>(Box)) {
    def->SetTableDefType(qttStoredProc);
    // The input parameters of a procedure are replaced by those of the box, while its output
    // columns stay. The loop runs backwards because each deletion moves the later entries down.
    for (int i = def->FieldDefs()->Count() - 1; i >= 0; --i) {
      const TParamType scope = def->FieldDefs()->Items(i)->Scope();
      if (scope == ptInput || scope == ptInputOutput)
        def->FieldDefs()->Delete(i);
    }
    for (TQBListItem *item : Box->Fields())
      if (item->ScopeType() == ptInput || item->ScopeType() == ptInputOutput) {
        TQBFieldDef *field = def->FieldDefs()->Add();
        field->SetName(item->Caption());
        field->SetDataType(item->DataType());
        field->SetScope(item->ScopeType());
        // An invalid QVariant stands for a parameter without a value; SetSQL tests for it when it
        // decides what to tick.
        field->SetValue(item->IsNull() ? QVariant() : item->VarValue());
      }
  } else {
    def->SetTableDefType(qttTable);
  }
  RefreshActiveTab();
  Changed();
}

// Removes the box's joins and its definition from the model. The joins go by alias, the definition
// by its position.
void TCustomQueryBuilder::HandleRemoveTable(TQBTable *Box) {
  if (!FParser)
    return;
  if (TQBTableDef *def = TableDefOf(Box)) {
    FParser->JoinDefs()->DeleteByTable(Box->Alias());
    FParser->TableDefs()->Delete(def->Index());
  }
  // The nameless definition goes with any removed box: all calculated columns are dropped, even
  // those that name only other boxes.
  if (TQBTableDef *expr = FParser->TableDefs()->FindByName(QString()))
    FParser->TableDefs()->Delete(expr->Index());
  RefreshActiveTab();
  // RefreshActiveTab leaves before it reaches the list when no tab is current; this call rebuilds
  // it in that case as well.
  RefreshFieldLists();
  Changed();
}

// Carries a new alias into the model. A box without an alias reports its table name as the old
// one, so if no definition has that alias and the two are equal, the table name is searched
// instead.
void TCustomQueryBuilder::HandleChangeAlias(TQBTable *Box, const QString &OldAlias) {
  if (!FParser)
    return;
  TQBTableDef *def = FParser->TableDefs()->FindByAlias(OldAlias);
  if (!def && OldAlias == Box->TableName())
    def = FParser->TableDefs()->FindByName(Box->TableName());
  if (def) {
    def->SetAlias(Box->StoredAlias());
    // The conditions and the grouping name the box's columns by its new
    // name too: under the old one the server knows them no more.
    FParser->RenameQualifier(OldAlias.isEmpty() ? Box->TableName() : OldAlias, Box->Alias());
  }
  RefreshActiveTab();
  Changed();
}

// Brings the selected columns in line with a tick that has already been set or removed. It acts
// only where the two differ: a ticked item whose column exists, or an unticked one without a
// column, changes nothing but the refresh. That keeps ticks set from a parsed text from doubling
// its columns.
void TCustomQueryBuilder::HandleCheckingItem(TQBTable *Box, TQBListItem *Item) {
  TQBTableDef *def = TableDefOf(Box);
  if (!def)
    return;
  FNeedRefreshQueryFields = true;
  TQBFieldDef *field = def->FieldDefs()->FindByName(Item->Caption());
  if (!Item->Checked() && field) {
    // Has to come before the deletion, since the grouping entries are found through the field's
    // name, script and alias. The name is copied below for the same reason: it is needed after the
    // field is gone.
    RemoveFromGroupBy(field, QString());
    const QString name = field->Name();
    def->FieldDefs()->Delete(field->Index());
    // The numbered alias that unique aliases gave is not needed any more
    // when only one column of that name is left.
    TQBFieldDef *only = nullptr;
    int count = 0;
    for (int t = 0; t < FParser->TableDefs()->Count(); ++t) {
      TQBFieldDefs *defs = FParser->TableDefs()->Items(t)->FieldDefs();
      for (int f = 0; f < defs->Count(); ++f)
        if (defs->Items(f)->Name() == name) {
          ++count;
          only = defs->Items(f);
        }
    }
    if (count == 1) {
      const QString alias = only->StoredAlias();
      // Only the name followed by digits counts as numbered. If "city" is removed and one column
      // of that name is left with the alias "city1", that alias is cleared; "city_main" would
      // stay.
      if (alias.size() > name.size() && alias.startsWith(name)) {
        bool digits = true;
        for (QChar c : alias.mid(name.size()))
          digits = digits && c.isDigit();
        if (digits)
          only->SetAlias(QString());
      }
    }
  } else if (Item->Checked() && !field) {
    field = def->FieldDefs()->Add();
    field->SetName(Item->Caption());
    field->SetKind(fkIdentifier);
    field->SetDataType(Item->DataType());
    field->SetValue(Item->IsNull() ? QVariant() : Item->VarValue());
    field->SetData(Item->Data());
    // The new column is already in the count, so this puts it last: as the third column it gets
    // index 2.
    field->SetAbsIndex(FParser->TableDefs()->FieldCount() - 1);
    if (FGenerateUniqueFieldAliases)
      field->SetAlias(field->GenerateAlias(Item->Caption(), false));
  }
  RefreshActiveTab();
  Changed();
}

// Takes the text of a grid row apart into box and column; it needs a parser with its scanner.
// "c.city", with a box c that has this column, gives that box and the field text "city". A text
// with an operator character, or one for which no box is found, is an expression and keeps its
// whole text, so a bare "city" counts as one. Box may be set for an expression too, which is why
// callers test both.
TCustomQueryBuilder::TFieldValue TCustomQueryBuilder::SplitFieldValue(const QString &Value) const {
  TFieldValue v;
  const QChar open = FParser->Scanner()->IdentQuote();
  const QChar close = FParser->Scanner()->GetQuotePair(open);
  v.TablePart = ExtractTablePart(Value, open, close);
  v.FieldPart = ExtractFieldPart(Value, open, close);
  v.Box = v.TablePart.isEmpty() ? nullptr : FTables->FindByAlias(v.TablePart);
  if (!v.Box || !v.Box->GetFieldItem(v.FieldPart)) {
    // A box's alias, a dot and one of its columns as the lists offer them,
    // unquoted ("order lines.qty`x"): that column, whatever its name holds.
    for (TQBTable *box : FWorkArea->Tables()) {
      const QString prefix = box->Alias() + QLatin1Char('.');
      // The size test keeps "c." without a column from matching. The return comes before the test
      // for operator characters, so a column whose name contains one is still taken as a column.
      if (Value.size() > prefix.size() && Value.startsWith(prefix) &&
          box->GetFieldItem(Value.mid(prefix.size()))) {
        v.TablePart = box->Alias();
        v.FieldPart = v.FieldText = Value.mid(prefix.size());
        v.Box = box;
        return v;
      }
    }
  }
  // A box found with a column it does not have is not an expression; HandleSelectField sorts that
  // case out itself.
  v.Expression = HasOperatorChar(Value) || !v.Box;
  v.FieldText = v.Expression ? Value : v.FieldPart;
  return v;
}

// Removes a column that is about to go from the grouping, in two passes. The first searches the
// exact spellings: name, script, alias and the text of the row, and deletes at most one entry for
// each. The second compares whole column references and is meant for plain columns only.
void TCustomQueryBuilder::RemoveFromGroupBy(TQBFieldDef *Field, const QString &Value) {
  TQBGroupByItems *group = FParser->GroupByItems();
  for (const QString &s : {Field->Name(), Field->Script(), Field->Alias(), Value}) {
    const int i = s.isEmpty() ? -1 : group->IndexOf(s);
    if (i >= 0)
      group->Delete(i);
  }
  if (Field->Kind() != fkIdentifier || !FParser->Scanner())
    return;
  // An entry of a typed statement names the column in its own spelling
  // (c.city, `c`.city): it goes as well.
  const QChar open = FParser->Scanner()->IdentQuote();
  const QChar close = FParser->Scanner()->GetQuotePair(open);
  // Brings a reference to the form qualifier, dot, name, without quotes and in lower case, so
  // "C.City" becomes "c.city". Expressions and empty names give an empty text, which the loop
  // below never treats as a match, because own must not be empty.
  const auto column = [&](const QString &text) {
    if (HasOperatorChar(text))
      return QString();
    const QString qualifier = Dequote(ExtractTablePart(text, open, close).trimmed(), open, close);
    const QString name = Dequote(ExtractFieldPart(text, open, close).trimmed(), open, close);
    return name.isEmpty() ? QString() : (qualifier + QLatin1Char('.') + name).toLower();
  };
  // The qualified call takes the script of the base class; the field's own Script has been tried
  // in the first pass.
  const QString own = column(Field->TQBFunctionDef::Script());
  for (int i = group->Count() - 1; !own.isEmpty() && i >= 0; --i)
    if (column(group->Get(i)) == own)
      group->Delete(i);
}

// Adds a calculated column whose content is the query of a new page. It works only inside a full
// query builder and returns null otherwise. If the page cannot be made, or comes without a parser,
// the column added for it is taken out again, so that no empty one stays in the selection.
TQBFieldDef *TCustomQueryBuilder::HandleInsertQuery() {
  auto *full = dynamic_cast<TFullQueryBuilder *>(FFullBuilder);
  if (!FParser || !full || FInsertingQB)
    return nullptr;
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *def = defs->FindByAlias(QString());
  if (!def)
    def = defs->Add();
  TQBFieldDef *field = def->FieldDefs()->Add();
  field->SetAbsIndex(defs->FieldCount() - 1);
  TCustomQueryBuilder *page = nullptr;
  // Adding the page can lead back into this builder. While the flag is set, this method and
  // HandleSelectField return at once. It is cleared on the exception path too, or no column could
  // be selected afterwards.
  FInsertingQB = true;
  try {
    page = full->AddQueryBuilder(false);
  } catch (...) {
    FInsertingQB = false;
    delete field;
    throw;
  }
  FInsertingQB = false;
  if (!page || !page->Parser()) {
    delete field;
    return nullptr;
  }
  field->SetIsQuery(true);
  field->SetDataParser(page->Parser());
  field->SetKind(fkExpression);
  // The alias has to be there first, because the name is made from it: an alias FIELD_1 gives the
  // name _FIELD_1.
  if (field->StoredAlias().isEmpty())
    field->SetAlias(field->GenerateAlias(QStringLiteral("FIELD_"), true));
  field->SetName(QLatin1Char('_') + field->Alias());
  SetNeedRefreshQueryFields(true);
  Changed();
  return field;
}

// Replaces a box by a new one with another alias and data set, and carries its joins over. Null is
// returned if an argument is missing, if the box is not in this work area, if the host keeps it,
// or if the new one cannot be made; in the last case the old box is already gone.
TQBTable *TCustomQueryBuilder::RefreshTable(TQBTable *ATable, const QString &ANewAlias,
                                           TDataSet *ADataSet) {
  if (!ATable || !FParser || !ADataSet || !FWorkArea->Tables().contains(ATable))
    return nullptr;
  // Plain copies are needed: closing the box deletes its join definitions from the model, so
  // pointers to them would not survive.
  struct TSavedJoin {
    QString Left, LeftField, Right, RightField, Operator;
    TQBJoinKind Kind;
  };
  const QString old = ATable->Alias();
  auto same = [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
  };
  QList<TQBJoinDef *> dropped;
  QList<TSavedJoin> saved;
  TQBJoinDefs *joins = FParser->JoinDefs();
  for (int i = 0; i < joins->Count(); ++i) {
    TQBJoinDef *j = joins->Items(i);
    TQBTable *left = FTables->FindByAlias(j->TableLeft());
    TQBTable *right = FTables->FindByAlias(j->TableRight());
    if (!left || !right || !left->GetFieldItem(j->FieldLeftName()) ||
        !right->GetFieldItem(j->FieldRightName()))
      continue;
    if (!same(j->TableLeft(), old) && !same(j->TableRight(), old))
      continue;
    // Sides that name the old box get the new alias at once, the other side keeps its own. A join
    // of the box with itself has both sides changed.
    saved.append({same(j->TableLeft(), old) ? ANewAlias : j->TableLeft(), j->FieldLeftName(),
                  same(j->TableRight(), old) ? ANewAlias : j->TableRight(), j->FieldRightName(),
                  j->Operator(), j->Kind()});
  }
  FWorkArea->CloseTable(ATable);
  // Delivers the events waiting for the work area now, so that a closing that was only posted is
  // finished before the next line tests whether the box is still there.
  QCoreApplication::sendPostedEvents(FWorkArea, 0);
  if (FWorkArea->Tables().contains(ATable))
    return nullptr; // the host kept it
  TQBTable *box = FTables->AddTable(ANewAlias, ANewAlias, ADataSet);
  if (!box)
    return nullptr;
  // All columns of the new box are ticked, whatever was ticked in the old one.
  for (TQBListItem *item : box->Fields())
    item->SetChecked(true);
  for (const TSavedJoin &j : saved) {
    TQBTable *left = FTables->FindByAlias(j.Left);
    TQBTable *right = FTables->FindByAlias(j.Right);
    TQBListItem *leftItem = left ? left->GetFieldItem(j.LeftField) : nullptr;
    TQBListItem *rightItem = right ? right->GetFieldItem(j.RightField) : nullptr;
    // A join is dropped without a message if the new data set no longer has its column.
    if (!leftItem || !rightItem)
      continue;
    TQBLink *link = FLinks->AddLink(left, right, leftItem, rightItem);
    if (!link)
      continue;
    link->SetCondition(j.Operator);
    link->Join()->SetKind(j.Kind);
    // Kind and operator are set on the link and again on the model's definition, if one is found.
    // Find takes the two field names between the two aliases.
    if (TQBJoinDef *def = joins->Find(left->Alias(), j.LeftField, j.RightField, right->Alias())) {
      def->SetKind(j.Kind);
      def->SetOperator(j.Operator);
    }
  }
  FWorkArea->Repaint();
  Changed();
  return box;
}

// Finds the target of a field dropped outside the diagram. It climbs from the widget under the
// pointer through its parents, since that widget is usually a viewport or a cell inside the panel
// or grid. The climb ends at this builder, and false then means that nothing here took the field.
bool TCustomQueryBuilder::DropFieldAt(QPoint GlobalPos) {
  auto rowAt = [GlobalPos](QTreeWidget *tree) {
    // Over the empty space below the rows there is no item, and the grid is given -1 as the row.
    QTreeWidgetItem *item = tree->itemAt(tree->viewport()->mapFromGlobal(GlobalPos));
    return item ? tree->indexOfTopLevelItem(item) : -1;
  };
  for (QWidget *w = QApplication::widgetAt(GlobalPos); w; w = w->parentWidget()) {
    if (w == FWherePanel || w == FHavingPanel) {
      auto *panel = static_cast<TQBCriterionPanel *>(w);
      return panel->DropFieldAt(panel->viewport()->mapFromGlobal(GlobalPos));
    }
    if (w == FSelectPanel->SelectGrid()) {
      TQBSelectGrid *grid = FSelectPanel->SelectGrid();
      return grid->DropFieldFromWorkArea(rowAt(grid->Tree()));
    }
    if (w == FDataPanel->DataGrid()) {
      TQBDataGrid *grid = FDataPanel->DataGrid();
      return grid->DropFieldFromWorkArea(rowAt(grid->Tree()));
    }
    if (w == this)
      break;
  }
  return false;
}

// Stores a value typed in the data tab, both in the box's item and in the model's column. If the
// box has no definition, the one for calculated columns is searched.
void TCustomQueryBuilder::HandleChangeFieldData(const QString &FieldName,
                                                 const QString &FieldData) {
  if (!FParser || FieldName.trimmed().isEmpty())
    return;
  const TFieldValue v = SplitFieldValue(FieldName);
  TQBListItem *item = nullptr;
  if (TQBTable *box = FWorkArea->GetTable(v.TablePart))
    if ((item = box->GetFieldItem(v.FieldPart)))
      item->SetData(FieldData);
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *def = v.TablePart.isEmpty() ? nullptr : defs->FindByAlias(v.TablePart);
  if (!def)
    def = defs->FindByAlias(QString());
  TQBFieldDef *field = def ? def->FieldDefs()->FindByName(v.FieldPart) : nullptr;
  if (field) {
    field->SetData(FieldData);
    // A value typed here is the value of the box's column, also for a
    // column that came from the text, which carried no type: a text
    // column's value is written as a literal.
    if (item)
      field->SetDataType(item->DataType());
  } else {
    // If the column was not found there, the value goes to each column of that name in all
    // definitions.
    for (int t = 0; t < defs->Count(); ++t)
      for (int f = 0; f < defs->Items(t)->FieldDefs()->Count(); ++f)
        if (TQBFieldDef *other = defs->Items(t)->FieldDefs()->Items(f);
            defs->SameIdentifier(other->Name(), v.FieldPart))
          other->SetData(FieldData);
  }
  Changed();
}

// Selects a column or expression for a grid row, or updates the one it already has. A row with an
// output name is found by that name, a row without one by its text. Nothing happens while a
// sub-query page is being added or when the text is blank.
void TCustomQueryBuilder::HandleSelectField(const QString &FieldValue,
                                            const QString &AggregateValue,
                                            const QString &AliasValue, bool ChangeState,
                                            bool GroupBy) {
  if (!FParser || FInsertingQB || FieldValue.trimmed().isEmpty())
    return;
  const TFieldValue v = SplitFieldValue(FieldValue);
  TQBListItem *item = v.Box && !v.Expression ? v.Box->GetFieldItem(v.FieldPart) : nullptr;
  if (v.Box && !v.Expression && !item)
    return; // the box has no such column: nothing to select
  // Only a plain column ticks its item in the box; an aggregate over it does not.
  if (item && ChangeState && AggregateValue.isEmpty())
    item->UpdateCheck(true);
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *def = v.Expression ? defs->FindByAlias(QString()) : TableDefOf(v.Box);
  if (!def) {
    def = defs->Add();
    if (v.Box && !v.Expression) {
      def->SetName(v.Box->TableName());
      def->SetAlias(v.Box->StoredAlias().trimmed().isEmpty() ? QString() : v.Box->StoredAlias());
    }
  }
  TQBFieldDef *field = !AliasValue.isEmpty() ? def->FieldDefs()->FindByAlias(AliasValue)
                                             : def->FieldDefs()->FindByName(v.FieldText);
  QString alias = AliasValue;
  if (field && AliasValue.isEmpty() && AggregateValue.isEmpty()) {
    // A new row over a column that is already selected: a second column of
    // its own, under a name of its own.
    QStringList taken;
    for (int t = 0; t < defs->Count(); ++t)
      for (int f = 0; f < defs->Items(t)->FieldDefs()->Count(); ++f)
        taken << defs->Items(t)->FieldDefs()->Items(f)->Alias();
    int n = 1;
    // If "city" is selected already, the new column is called "city1", or "city2" when "city1" is
    // taken in any table. Clearing field then makes the code below add a column instead of
    // changing the old one.
    while (taken.contains(v.FieldText + QString::number(n), Qt::CaseInsensitive))
      ++n;
    alias = v.FieldText + QString::number(n);
    field = nullptr;
  }
  if (!field) {
    field = def->FieldDefs()->Add();
    const int last = defs->FieldCount() - 1;
    // A changed row is first unselected and then selected again, and takes back the place that
    // HandleUnselectField kept. With three columns, after the one at index 1 was replaced, last is
    // 2 and the new column gets 1. Without a kept place, or when it was the last, the column goes
    // to the end.
    field->SetAbsIndex(FUnselectedIndex >= 0 && FUnselectedIndex < last ? FUnselectedIndex : last);
  }
  // Used up after one selection, so that the next new column does not land in an old place.
  FUnselectedIndex = -1;
  // An output name that only repeats the column's own name is none (an
  // aggregate keeps it: its output would be named after the function).
  if (!v.Expression)
    field->SetAlias(alias == v.FieldText && AggregateValue.isEmpty() ? QString() : alias);
  else if (alias != v.FieldText)
    field->SetAlias(alias);
  if (GroupBy) {
    // The grouping entry is built through the scanner, which handles the quoting, and is added
    // only if the same text is not there yet.
    const QString text =
        v.Expression ? v.FieldText
                     : FParser->Scanner()->ProcessName(v.TablePart) + QLatin1Char('.') +
                           FParser->Scanner()->QuoteName(v.FieldPart);
    if (FParser->GroupByItems()->IndexOf(text) < 0)
      FParser->GroupByItems()->Add(text);
  }
  // Clearing the arguments lets a row change from an aggregate to a plain column. With an
  // aggregate, the field is named after the function and the column becomes its argument: SUM over
  // price is a field "SUM" with the argument "price".
  field->Arguments()->Clear();
  if (!AggregateValue.isEmpty()) {
    field->SetName(AggregateValue);
    field->SetKind(fkFunction);
    TQBFunctionDef *arg = field->Arguments()->Add();
    arg->SetName(v.FieldText);
    arg->SetKind(v.Expression ? fkExpression : fkIdentifier);
  } else {
    field->SetName(v.FieldText);
    field->SetKind(v.Expression ? fkExpression : fkIdentifier);
    field->SetDataType(item ? item->DataType() : ftUnknown);
    field->SetValue(item && !item->IsNull() ? item->VarValue() : QVariant());
  }
  FNeedRefreshQueryFields = true;
  RefreshFieldLists();
  Changed();
}

// Takes a column out of the selection and remembers its place for a selection that may follow. The
// definition of its box is searched first. If it has no such column, all matching columns in all
// definitions are removed, and no place is kept.
void TCustomQueryBuilder::HandleUnselectField(const QString &FieldValue, const QString &AliasValue,
                                              bool ChangeState) {
  if (!FParser || FieldValue.trimmed().isEmpty())
    return;
  const TFieldValue v = SplitFieldValue(FieldValue);
  if (v.Box && !v.Expression && ChangeState)
    if (TQBListItem *item = v.Box->GetFieldItem(v.FieldPart))
      item->UpdateCheck(false);
  FNeedRefreshQueryFields = true;
  auto find = [&](TQBTableDef *def) {
    return !AliasValue.isEmpty() ? def->FieldDefs()->FindByAlias(AliasValue)
                                 : def->FieldDefs()->FindByName(v.FieldText);
  };
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *own = v.Expression ? defs->FindByAlias(QString()) : TableDefOf(v.Box);
  if (TQBFieldDef *field = own ? find(own) : nullptr) {
    // The grouping entries and the index are read from the field, so both lines have to stand
    // before the deletion.
    RemoveFromGroupBy(field, FieldValue);
    FUnselectedIndex = field->AbsIndex();
    own->FieldDefs()->Delete(field->Index());
  } else {
    for (int t = 0; t < defs->Count(); ++t)
      while (TQBFieldDef *f = find(defs->Items(t))) {
        RemoveFromGroupBy(f, FieldValue);
        defs->Items(t)->FieldDefs()->Delete(f->Index());
      }
  }
  Changed();
}

// Removes a column for good: unlike HandleUnselectField it keeps no place for a successor. The
// column is compared by its output name, and the search through all the other definitions is made
// only when the row gave one.
void TCustomQueryBuilder::HandleDeleteField(const QString &FieldValue, const QString &AliasValue,
                                            bool ChangeState) {
  if (!FParser)
    return;
  const TFieldValue v = SplitFieldValue(FieldValue);
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *own = v.Expression ? defs->FindByAlias(QString()) : TableDefOf(v.Box);
  TQBFieldDef *field = nullptr;
  // A row without an output name (the data grid) names its column alone.
  const QString alias = AliasValue.isEmpty() ? v.FieldText : AliasValue;
  if (own)
    for (int f = 0; f < own->FieldDefs()->Count() && !field; ++f)
      if (own->FieldDefs()->Items(f)->Alias() == alias)
        field = own->FieldDefs()->Items(f);
  if (field) {
    RemoveFromGroupBy(field, FieldValue);
    own->FieldDefs()->Delete(field->Index());
  } else {
    for (int t = 0; t < defs->Count(); ++t) {
      TQBFieldDefs *fields = defs->Items(t)->FieldDefs();
      for (int f = fields->Count() - 1; f >= 0; --f)
        if (!AliasValue.isEmpty() && fields->Items(f)->Alias() == AliasValue) {
          RemoveFromGroupBy(fields->Items(f), FieldValue);
          fields->Delete(f);
        }
    }
  }
  // The definition of calculated columns goes with its last column.
  if (TQBTableDef *expr = defs->FindByAlias(QString());
      expr && expr->Name().isEmpty() && expr->FieldDefs()->Count() == 0)
    defs->Delete(expr->Index());
  if (v.Box && !v.Expression && ChangeState)
    if (TQBListItem *item = v.Box->GetFieldItem(v.FieldPart))
      item->UpdateCheck(false);
  FNeedRefreshQueryFields = true;
  Changed();
}

// Renames an output column and lets the sorting follow. If the box's definition has no column of
// the old name, each match in the other definitions is renamed.
void TCustomQueryBuilder::ChangeFieldAlias(const QString &FieldName, const QString &OldAlias,
                                           QString &NewAlias) {
  if (!FParser || FieldName.isEmpty())
    return;
  const TFieldValue v = SplitFieldValue(FieldName);
  TQBTableDefs *defs = FParser->TableDefs();
  TQBTableDef *own = v.Expression ? defs->FindByAlias(QString()) : TableDefOf(v.Box);
  bool found = false;
  auto rename = [&](TQBTableDef *def) {
    for (int f = 0; f < def->FieldDefs()->Count(); ++f) {
      TQBFieldDef *field = def->FieldDefs()->Items(f);
      if (field->Alias() == OldAlias) {
        // An output name equal to the column's own name is stored as none, as HandleSelectField
        // does for plain columns.
        field->SetAlias(NewAlias == field->Name() ? QString() : NewAlias);
        found = true;
      }
    }
  };
  if (own)
    rename(own);
  if (!found)
    for (int t = 0; t < defs->Count(); ++t)
      rename(defs->Items(t));
  TQBOrderByItems *order = FParser->OrderByItems();
  // The sorting may name the column by its old output name or by the text of its row; both are
  // tried in this order.
  int i = order->IndexOf(OldAlias);
  if (i < 0)
    i = order->IndexOf(FieldName);
  if (i >= 0) {
    // The direction is read before the entry is replaced and written back afterwards, so a
    // descending column stays descending.
    const TQBOrderKind kind = order->Orders(i);
    order->Put(i, NewAlias);
    order->SetOrders(i, kind);
  }
  FNeedRefreshQueryFields = true;
  Changed();
}

void TCustomQueryBuilder::HandleAddLink(TQBLink *) {
  Changed();
}

// --- SQL text ------------------------------------------------------------------------------

QString TCustomQueryBuilder::SQL() {
  return FParser ? FParser->Expression() : QString();
}

namespace {

// Decides whether two columns may be linked: equal types fit, and so do two numeric or two text
// types. ftInteger with ftFloat fits, ftInteger with ftString does not, and a type in neither
// group fits only itself.
bool LinkTypesFit(TFieldType A, TFieldType B) {
  if (A == B)
    return true;
  auto number = [](TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency ||
           t == ftAutoInc || t == ftBlob || t == ftLargeint || t == ftFMTBcd;
  };
  auto text = [](TFieldType t) {
    return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar ||
           t == ftWideString || t == ftWideMemo;
  };
  return (number(A) && number(B)) || (text(A) && text(B));
}

// Closes the update bracket in its destructor, because SetSQL has several returns and can also
// leave by an exception.
struct TUpdateBracket {
  TCustomQueryBuilder *B;
  explicit TUpdateBracket(TCustomQueryBuilder *b) : B(b) { B->BeginUpdate(); }
  ~TUpdateBracket() { B->EndUpdate(); }
};

} // namespace

// Rebuilds the whole diagram from a text: parse, one box for each named table, ticks for the
// selected columns, links for the joins, then the mode that suits the query. A text that cannot be
// parsed leaves the diagram empty. Change notices are held back throughout, and none is sent at
// the end.
void TCustomQueryBuilder::SetSQL(const QString &Text) {
  if (!FParser)
    return;
  TUpdateBracket bracket(this);
  // Has to come before the parsing: removing boxes and links also deletes their definitions from
  // the model, which would otherwise hit those of the new text.
  FWorkArea->ClearContents();
  FParser->SetExpression(Text);
  if (!FParser->Success())
    return;
  TParams params;
  // The parser's list is read while boxes are added: the handlers find
  // the definitions already there.
  const int tableCount = FParser->TableDefs()->Count();
  QList<TQBTableDef *> defs;
  for (int i = 0; i < tableCount; ++i)
    defs << FParser->TableDefs()->Items(i);
  for (TQBTableDef *def : defs) {
    if (def->IsEmptyName())
      continue;
    params.Clear();
    // The host is asked only where the parser has not recognised a procedure by itself.
    if (!FParser->IsProcEmptyInputParamsBracket() && OnCheckProcedureName &&
        def->TableDefType() != qttStoredProc) {
      bool isProc = false;
      OnCheckProcedureName(this, def->Name(), isProc);
      if (isProc)
        def->SetTableDefType(qttStoredProc);
    }
    if (def->TableDefType() == qttStoredProc)
      for (int f = 0; f < def->FieldDefs()->Count(); ++f) {
        TQBFieldDef *field = def->FieldDefs()->Items(f);
        if (field->Scope() == ptInput || field->Scope() == ptInputOutput) {
          // The values written in the text are gathered in their order; names and types may be
          // corrected below.
          TParam *p = params.CreateParam(field->DataType(), field->Name(), ptInput);
          p->SetValue(field->Value());
        }
      }
    TDataSet *dataset = nullptr;
    TParams *returned = nullptr;
    if (OnGetTableFields) {
      // A derived table is described by its query's text; a table with an
      // alias of its own is a real one, even where its name is also the
      // alias of a derived table.
      const bool ownAlias =
          !def->Alias().isEmpty() && !def->SameTableName(def->Alias(), def->Name());
      const QString subQuery = ownAlias ? QString() : SubQueryAliasSQLText(def->Name());
      OnGetTableFields(subQuery.isEmpty() ? def->Name() : subQuery, dataset, returned);
    }
    if (!dataset) {
      // Reported by name; the other tables still get their boxes.
      if (OnBuilderError)
        OnBuilderError(
            Format(QStringLiteral("The fields of the table %s could not be read."), {def->Name()}));
      // The definition stays in the model although it gets no box.
      continue;
    }
    def->FindFieldsWOPrefix(dataset);
    // The host's parameters are matched to the text's values by position, counting only inputs.
    // The second value of the text takes the name and type of the second declared input and keeps
    // its value. Inputs for which the text has no value are added with the host's.
    if (returned) {
      int k = 0;
      for (int r = 0; r < returned->Count(); ++r) {
        TParam *rp = returned->Items(r);
        if (rp->ParamType() != ptInput && rp->ParamType() != ptInputOutput)
          continue;
        if (k < params.Count()) {
          params.Items(k)->SetName(rp->Name());
          params.Items(k)->SetDataType(rp->DataType());
        } else {
          TParam *p = params.CreateParam(rp->DataType(), rp->Name(), rp->ParamType());
          p->SetValue(rp->Value());
        }
        ++k;
      }
      // Surplus values are cut off by copying the first k: with three values and two declared
      // inputs k is 2, and the third value goes. The loop ends after one pass, as the count is
      // then k.
      while (params.Count() > k) {
        TParams copy;
        for (int i = 0; i < k; ++i) {
          TParam *p = copy.CreateParam(params.Items(i)->DataType(), params.Items(i)->Name(),
                                       params.Items(i)->ParamType());
          p->SetValue(params.Items(i)->Value());
        }
        params.Assign(&copy);
      }
    } else {
      params.Clear();
    }
    TQBTable *box = def->TableDefType() == qttStoredProc
                        ? FTables->AddProc(def->Name(), def->Alias(), dataset, &params)
                        : FTables->AddTable(def->Name(), def->Alias(), dataset);
    if (!box)
      continue;
    if (box->TableName() != def->Alias() && !def->Alias().isEmpty())
      box->SetAlias(def->Alias());
    auto check = [](TQBListItem *item, TQBFieldDef *field) {
      item->SetLocked(true);
      // An input parameter is ticked only if the text gave it a value; all other columns are
      // ticked in any case.
      if (field->Scope() != ptInput || field->Value().isValid())
        item->SetChecked(true);
      item->SetLocked(false);
    };
    // A column written without a table sits in the nameless definition. The first box that has a
    // column of this name ticks it and removes it there, so with two candidates the order of the
    // tables decides. "*" and string literals are never looked up.
    if (TQBTableDef *expr = FParser->TableDefs()->FindByName(QString())) {
      for (int f = expr->FieldDefs()->Count() - 1; f >= 0; --f) {
        TQBFieldDef *field = expr->FieldDefs()->Items(f);
        if (field->Name() == QLatin1String("*") || field->Kind() == fkString)
          continue;
        if (TQBListItem *item = box->GetFieldItem(field->Name())) {
          check(item, field);
          expr->FieldDefs()->Delete(f);
        }
      }
    }
    for (int f = def->FieldDefs()->Count() - 1; f >= 0; --f) {
      TQBFieldDef *field = def->FieldDefs()->Items(f);
      if (field->Name() == QLatin1String("*"))
        continue;
      TQBListItem *item = box->GetFieldItem(field->Name());
      // A plain column that the box does not have ends the whole run with a parser error. The
      // boxes made so far stay, but links and mode are not set. Functions and expressions have no
      // item in the box and are simply passed over.
      if (!item && field->Kind() == fkIdentifier) {
        const QString name = field->Name();
        def->FieldDefs()->Delete(f);
        FParser->RaiseError(4, name, 1, 1);
        return;
      }
      if (item)
        check(item, field);
    }
    FParser->TableDefs()->UpdateFieldAliases();
  }
  for (int j = 0; j < FParser->JoinDefs()->Count(); ++j) {
    TQBJoinDef *def = FParser->JoinDefs()->Items(j);
    TQBTable *left = FTables->FindByAlias(def->TableLeft());
    TQBTable *right = FTables->FindByAlias(def->TableRight());
    // Joins without a box on both sides, or without a column on either, stay in the model but get
    // no link.
    if (!left || !right || def->FieldLeftName().isEmpty() || def->FieldRightName().isEmpty())
      continue;
    TQBListItem *li = left->GetFieldItem(def->FieldLeftName());
    TQBListItem *ri = right->GetFieldItem(def->FieldRightName());
    if (!li || !ri)
      continue;
    // An exception here leaves the boxes in place; the bracket still ends the update.
    if (!LinkTypesFit(li->DataType(), ri->DataType()))
      throw Exception(Format(QStringLiteral("Different data types of the fields \"%s\" and \"%s\""),
                             {li->Caption(), ri->Caption()}));
    if (TQBLink *link = FLinks->AddLink(left, right, li, ri)) {
      link->Join()->SetKind(def->Kind());
      link->SetCondition(def->Operator());
    }
  }
  // Comes last because each mode refreshes the active tab, which reads the boxes and definitions
  // made above.
  switch (FParser->TypeQuery()) {
  case tqSelect:
    SetSelectMode();
    break;
  case tqInsert:
    SetInsertMode();
    break;
  case tqUpdate:
    SetUpdateMode();
    break;
  case tqDelete:
    SetDeleteMode();
    break;
  }
}

// Writes the text as UTF-16 with the low byte first and no mark at the start: "A" becomes the
// bytes 41 00. True is returned only if all bytes were written and flushed; exceptions are turned
// into false.
bool TCustomQueryBuilder::SaveSQL(const QString &FileName) {
  try {
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    const QString text = SQL();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
      bytes.append(char(c.unicode() & 0xFF));
      bytes.append(char(c.unicode() >> 8));
    }
    return f.write(bytes) == bytes.size() && FlushWholeFile(f);
  } catch (...) {
    return false;
  }
}

bool TCustomQueryBuilder::LoadSQL(const QString &FileName) {
  try {
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
      return false;
    const QByteArray bytes = f.readAll();
    QString text;
    text.reserve(bytes.size() / 2);
    // Joins the low and the high byte again as SaveSQL wrote them. The condition leaves out a
    // single byte at the end of a file of odd length. The casts to uchar keep bytes from 80 on
    // from becoming negative.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
      text += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    SetSQL(text);
    return true;
  } catch (...) {
    return false;
  }
}

// --- the diagram elsewhere ------------------------------------------------------------

QSize TCustomQueryBuilder::CalcSize() const {
  int w = FWorkArea->viewport()->width(), h = FWorkArea->viewport()->height();
  int maxW = w, maxH = h;
  for (TQBTable *t : FWorkArea->Tables()) {
    maxW = qMax(maxW, t->Left() + t->Width());
    maxH = qMax(maxH, t->Top() + t->Height());
  }
  // The margin of 10 is added only in a direction where a box reaches beyond the view. With a view
  // of 300 by 200 and a box that ends at 350 by 150, the result is 360 by 200.
  return QSize(maxW > w ? maxW + 10 : w, maxH > h ? maxH + 10 : h);
}

// Draws the diagram shifted by dx and dy onto a painter that is already active. Width and Height
// do not clip the drawing; they only form the area for the result, which tells whether any box or
// link point lies in it. The scroll position is set to zero for the work and put back at the end,
// so code added here must not return early.
bool TCustomQueryBuilder::PaintObjectsToCanvas(QPainter &ACanvas, bool DrawBackground,
                                               bool VisibleArea, int dx, int dy, int Width,
                                               int Height) {
  const QRect clip(dx, dy, Width, Height);
  const int sx = FWorkArea->ScrollX(), sy = FWorkArea->ScrollY();
  FWorkArea->SetScrollPos(0, 0);
  const QSize size = VisibleArea ? FWorkArea->viewport()->size() : CalcSize();
  ACanvas.save();
  ACanvas.translate(-dx, -dy);
  // The fill starts at the origin of the diagram and is larger by the shift. With dx 100 and a
  // width of 300 it covers 0 to 400, which after the shift still reaches 300 on the painter.
  if (DrawBackground)
    ACanvas.fillRect(QRect(0, 0, dx + size.width(), dy + size.height()),
                     FWorkArea->PaletteColor(FPalette->WorkSpace()));
  FWorkArea->PaintTo(ACanvas, false);
  ACanvas.restore();
  bool any = false;
  for (TQBTable *t : FWorkArea->Tables())
    any = any || t->BoundsRect().intersects(clip);
  // The links are looked at only when no box lies in the area, and they count by their points.
  if (!any)
    for (TQBLink *l : FWorkArea->Links())
      for (QPoint p : l->Points())
        any = any || clip.contains(p);
  FWorkArea->SetScrollPos(sx, sy);
  return any;
}

bool TCustomQueryBuilder::SaveToGraphic(QImage &Image, bool VisibleArea) {
  const QSize size = VisibleArea ? FWorkArea->viewport()->size() : CalcSize();
  Image = QImage(size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is filled before anything is drawn.
  Image.fill(Qt::white);
  QPainter p(&Image);
  PaintObjectsToCanvas(p, true, VisibleArea, 0, 0, size.width(), size.height());
  return true;
}

bool TCustomQueryBuilder::SaveToPdf(const QString &FileName, bool VisibleArea) {
  const QSize size = VisibleArea ? FWorkArea->viewport()->size() : CalcSize();
  QPdfWriter writer(FileName);
  writer.setResolution(96);
  writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
  writer.setPageMargins(QMarginsF());
  QPainter p;
  // Fails if the file cannot be opened for writing. The painter is declared after the writer, so
  // it is destroyed first on each way out, and end completes the document while the writer still
  // exists.
  if (!p.begin(&writer))
    return false;
  PaintObjectsToCanvas(p, true, VisibleArea, 0, 0, size.width(), size.height());
  return p.end();
}

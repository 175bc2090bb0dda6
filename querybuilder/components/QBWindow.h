#pragma once

// The single-query builder: the editor of one SELECT (or INSERT, UPDATE,
// DELETE) statement. Its parser's model is the only state; the work area
// shows the tables as boxes and the joins as links, and the five tabs below
// it show the criteria, selection, grouping criteria, sorting and data. Every
// user action arrives here as an event that changes the model.

// The parser's model first: the palette's header brings in names of the
// same spelling for the tool options.
#include "querybuilder/core/QBParser.h"

#include "querybuilder/components/QBFloatPanel.h"

#include "appcore/QBStyle.h"
#include "querybuilder/core/QBStorage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QSplitter;
class TQBOrderPanel;
class TQBSelectPanel;
class TQBCriterionPanel;
class TQBDataPanel;
class TQBFieldDef;
class TQBTable;
class TQBStoredProc;
class TQBLink;

enum TQBAction { qbaAdd, qbaRemove };
enum TQBVisibleTab { qbtCriterions, qbtSelection, qbtGroupCriterions, qbtSorting, qbtData };
using TQBVisibleTabs = int; // one bit per TQBVisibleTab
constexpr TQBVisibleTabs AllVisibleTabs = 31;
constexpr TQBVisibleTabs VisibleTab(TQBVisibleTab t) {
  return 1 << t;
}
enum TQBOption {
  qboRowSelect,
  qboDragFieldName,
  qboHideSelection,
  qboShowFieldTypes,
  qboClearTabsOnTypeChange
};
using TQBOptions = int;

// The host returns a dataset whose fields are the table's columns (and, for
// a stored procedure, its parameters); the builder does not own it.
using TGetTableFieldsEvent =
    std::function<void(const QString &NameOfTable, TDataSet *&ADataSet, TParams *&AParams)>;
using TAddRemoveTableEvent =
    std::function<void(QObject *Sender, TQBTable *Table, TQBAction Action, bool &Accept)>;
using TAddRemoveLinkEvent =
    std::function<void(QObject *Sender, TQBLink *Link, TQBAction Action, bool &Accept)>;
using TCheckProcedureNameEvent =
    std::function<void(QObject *Sender, const QString &AName, bool &IsProcedure)>;

class TCustomQueryBuilder;

// The boxes of the work area.
class TQBTableList {
public:
  explicit TQBTableList(TQBWorkArea *AOwner) : FOwner(AOwner) {}
  int Count() const;
  TQBTable *Table(int Index) const;
  TQBTable *AddTable(const QString &AName, const QString &AAlias, TDataSet *ADataSet);
  TQBTable *AddTableAt(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                       QPoint ATopLeft);
  TQBStoredProc *AddProc(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                         TParams *AParams);
  // Posts the close of the box: the builder may still refuse it.
  void DeleteTable(TQBTable *Table);
  TQBTable *FindByName(const QString &Name) const;
  TQBTable *FindByAlias(const QString &Alias) const;
  TQBSelectParser *Parser() const;

private:
  bool Same(const QString &A, const QString &B) const;
  TQBWorkArea *FOwner;
};

class TQBLinkList {
public:
  explicit TQBLinkList(TQBWorkArea *AOwner) : FOwner(AOwner) {}
  int Count() const;
  TQBLink *Link(int Index) const;
  TQBLink *AddLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1, TQBListItem *Item2);
  TQBLink *FindLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                    TQBListItem *Item2) const;
  void DeleteLink(TQBLink *Item);
  TQBLink *FindLinkByID(const QString &ID) const;

private:
  TQBWorkArea *FOwner;
};

class TCustomQueryBuilder : public QWidget, public TQBQueryPage, public IQBStyleOwner {
  Q_OBJECT
public:
  explicit TCustomQueryBuilder(QWidget *AOwner = nullptr);
  ~TCustomQueryBuilder() override;

  // The model; the creator sets it (a dialect's parser).
  TQBSelectParser *Parser() const override { return FParser.get(); }
  void SetParser(std::unique_ptr<TQBSelectParser> AParser);

  // TQBQueryPage
  QString PageName() const override { return FName; }
  bool IsFirstQueryBuilder() const override;
  QString QueryAlias() const override { return FAlias; }
  void SetAlias(const QString &Value) override;
  void SetSQL(const QString &Text) override;
  TQBFullQueryBuilder *GetOwnFullQueryBuilder() const override { return FFullBuilder; }
  void SetOwnFullQueryBuilder(TQBFullQueryBuilder *V) { FFullBuilder = V; }

  const QString &Name() const { return FName; }
  void SetName(const QString &V) { FName = V; }
  // A UNION branch of the full builder, joined with UNION ALL when
  // UnionAll is set; a page of a sub-query in a FROM list.
  bool IsUnion() const { return FUnion; }
  void SetUnion(bool V) { FUnion = V; }
  bool UnionAll() const { return FUnionAll; }
  void SetUnionAll(bool V) { FUnionAll = V; }
  bool FromSubQuery() const { return FFromSubQuery; }
  void SetFromSubQuery(bool V) { FFromSubQuery = V; }
  // The text of the sub-query page of that alias with its own sub-queries;
  // empty without a full builder.
  QString SubQueryAliasSQLText(const QString &AAlias) const;
  virtual QString SQL();

  TQBWorkArea *WorkArea() const { return FWorkArea; }
  TQBTableList *Tables() const { return FTables.get(); }
  TQBLinkList *Links() const { return FLinks.get(); }
  TQBPageControl *PropPages() const { return FPropPages; }
  QWidget *TabSheet(TQBVisibleTab Tab) const { return FSheets[Tab]; }
  TQBPalette *Palette() const { return FPalette.get(); }
  TQBStyle *Style() const { return FStyle.get(); }
  TQBOptions Options() const { return FOptions; }
  void SetOptions(TQBOptions V) { FOptions = V; }
  bool HasOption(TQBOption O) const { return FOptions & (1 << O); }
  TQBVisibleTabs VisibleTabs() const { return FVisibleTabs; }
  void SetVisibleTabs(TQBVisibleTabs Value);
  bool CheckLinkFieldsType() const;
  void SetCheckLinkFieldsType(bool V);
  bool GenerateUniqueFieldAliases() const { return FGenerateUniqueFieldAliases; }
  void SetGenerateUniqueFieldAliases(bool V) { FGenerateUniqueFieldAliases = V; }
  bool NeedRefreshQueryFields() const { return FNeedRefreshQueryFields; }
  void SetNeedRefreshQueryFields(bool V) { FNeedRefreshQueryFields = V; }
  bool IsUpdating() const { return FIsUpdating; }
  // Every visible tab, in order (for the query kinds).
  QList<int> VisibleTabIndexes() const;

  // The query kinds.
  void SetSelectMode();
  void SetInsertMode();
  void SetUpdateMode();
  void SetDeleteMode();
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  // Refreshes the tab that is showing from the model.
  void RefreshActiveTab();
  void RefreshFieldLists();

  bool DoAddRemoveTable(TQBTable *Table, TQBAction Action);
  bool DoAddRemoveLink(TQBLink *Link, TQBAction Action);

  // The diagram elsewhere.
  QSize CalcSize() const;
  bool PaintObjectsToCanvas(QPainter &ACanvas, bool DrawBackground, bool VisibleArea, int dx,
                            int dy, int Width, int Height);
  // Raster images through QImage; a file name ending in ".pdf" writes a PDF.
  bool SaveToGraphic(QImage &Image, bool VisibleArea);
  bool SaveToPdf(const QString &FileName, bool VisibleArea);

  bool LoadSQL(const QString &FileName);
  bool SaveSQL(const QString &FileName);

  // The layout (SQL, box places, link points) in a file or a registry key;
  // false when anything failed (nothing is raised).
  bool SaveToIni(const QString &FileName, bool IncludeSQL);
  bool LoadFromIni(const QString &FileName, bool IncludeSQL);
  bool SaveToRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL);
  bool LoadFromRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL);
  // Where the builder keeps its layout by itself: Loaded reads it (the
  // host calls it once the builder is set up), the destructor writes it.
  TQBStorage *Storage() const { return FStorage.get(); }
  void SetStorage(TQBStorage *Value) { FStorage->Assign(Value); }
  void Loaded();

  // IQBStyleOwner
  bool CanRepaintParts() const override { return !FLoading; }
  void InvalidateWorkArea() override;
  void InvalidateCriteriaPanels() override;
  // How many times the criteria panels were asked to repaint.
  int CriteriaRepaints() const { return FCriteriaRepaints; }
  void SetLoading(bool V) { FLoading = V; }
  // How many times the work area was asked to repaint by the palette.
  int WorkAreaRepaints() const { return FWorkAreaRepaints; }

  TGetTableFieldsEvent OnGetTableFields;
  TAddRemoveTableEvent OnAddRemoveTable;
  TAddRemoveLinkEvent OnAddRemoveLink;
  TCheckProcedureNameEvent OnCheckProcedureName;
  // The user enters the value of a procedure's input parameter (true when
  // it changed); without it the builder's input box asks.
  std::function<bool(TQBTable *SProcedure, TQBListItem *Item)> OnEnterProcParameter;
  // Errors of the model that are not parse errors (a table the host could
  // not describe); with the parser's errors through OnParserError.
  std::function<void(const QString &Message)> OnBuilderError;
  // The model changed (a box, a field, a link, an alias).
  std::function<void()> OnChange;
  // Objects dragged or dropped from another control.
  TQBDragEvent OnDragOver, OnDragDrop;

  // The names the sorting panel offers: the output fields, then (with
  // AllFieldsSorted) every unchecked column of the boxes.
  virtual void GetSortFields(QStringList &List);
  bool AllFieldsSorted() const { return FAllFieldsSorted; }
  void SetAllFieldsSorted(bool V);
  TQBOrderPanel *OrderPanel() const { return FOrderPanel; }
  TQBSelectPanel *SelectPanel() const { return FSelectPanel; }
  TQBCriterionPanel *WherePanel() const { return FWherePanel; }
  TQBCriterionPanel *HavingPanel() const { return FHavingPanel; }
  TQBDataPanel *DataPanel() const { return FDataPanel; }

  // Selection-grid handlers: a row now names a column, drops the column it
  // named, or is deleted; its output name changed (ORDER BY follows).
  void HandleSelectField(const QString &FieldValue, const QString &AggregateValue,
                         const QString &AliasValue, bool ChangeState, bool GroupBy);
  // Builds a box again over a dataset whose columns changed (a box that
  // shows a sub-query): its joins whose fields still exist come back as
  // links. The new box, or none when the host kept the old one.
  TQBTable *RefreshTable(TQBTable *ATable, const QString &ANewAlias, TDataSet *ADataSet);
  // A field of the selected box let go at a screen point: the criteria
  // panel, selection grid or data grid there takes it.
  bool DropFieldAt(QPoint GlobalPos);
  // The value a data-grid row gives its column (INSERT and UPDATE).
  void HandleChangeFieldData(const QString &FieldName, const QString &FieldData);
  // A sub-query column: a new page of the full builder whose parser the
  // column's definition reads (none without a full builder).
  TQBFieldDef *HandleInsertQuery();
  void HandleUnselectField(const QString &FieldValue, const QString &AliasValue,
                           bool ChangeState);
  void HandleDeleteField(const QString &FieldValue, const QString &AliasValue, bool ChangeState);
  virtual void ChangeFieldAlias(const QString &FieldName, const QString &OldAlias,
                                QString &NewAlias);

  // Work-area handlers (the model kept in step).
  void HandleAddTable(TQBTable *Box);
  void HandleRemoveTable(TQBTable *Box);
  void HandleChangeAlias(TQBTable *Box, const QString &OldAlias);
  void HandleCheckingItem(TQBTable *Box, TQBListItem *Item);
  void HandleAddLink(TQBLink *Link);
  // The table definition of a box: by alias, else by table name.
  TQBTableDef *TableDefOf(TQBTable *Box) const;

private:
  void CreateTabs();
  // The value of a grid row split into the box it names (none for an
  // expression), its table and field parts.
  struct TFieldValue {
    QString TablePart, FieldPart, FieldText;
    TQBTable *Box = nullptr;
    bool Expression = false;
  };
  TFieldValue SplitFieldValue(const QString &Value) const;
  void RemoveFromGroupBy(TQBFieldDef *Field, const QString &Value);
  void Changed();

  QString FName = QStringLiteral("Query 1");
  QString FAlias;
  bool FUnion = false, FUnionAll = false, FFromSubQuery = false;
  bool FNeedRefreshQueryFields = false;
  TQBWorkArea *FWorkArea = nullptr;
  std::unique_ptr<TQBTableList> FTables;
  std::unique_ptr<TQBLinkList> FLinks;
  TQBPageControl *FPropPages = nullptr;
  QSplitter *FSplitter = nullptr;
  QWidget *FSheets[5] = {};
  std::unique_ptr<TQBSelectParser> FParser;
  std::unique_ptr<TQBPalette> FPalette;
  std::unique_ptr<TQBStyle> FStyle;
  std::unique_ptr<TQBStorage> FStorage = std::make_unique<TQBStorage>();
  TQBOptions FOptions = 1 << qboRowSelect;
  TQBVisibleTabs FVisibleTabs = AllVisibleTabs;
  bool FIsUpdating = false;
  bool FGenerateUniqueFieldAliases = false;
  bool FLoading = false;
  bool FAllFieldsSorted = true;
  TQBOrderPanel *FOrderPanel = nullptr;
  TQBSelectPanel *FSelectPanel = nullptr;
  TQBCriterionPanel *FWherePanel = nullptr, *FHavingPanel = nullptr;
  TQBDataPanel *FDataPanel = nullptr;
  // The place of the column a grid row dropped last: the row's new column
  // takes it.
  int FUnselectedIndex = -1;
  int FWorkAreaRepaints = 0;
  int FCriteriaRepaints = 0;
  bool FInsertingQB = false;
  TQBFullQueryBuilder *FFullBuilder = nullptr;
};

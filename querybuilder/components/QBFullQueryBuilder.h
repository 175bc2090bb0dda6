#pragma once

// The query builder that windows embed: one whole statement as a tree of
// query pages. The main query is "Query 1", every UNION branch a further
// top-level page ("Query 2 [union all]", ...), and sub-queries stand below
// the page that uses them. Each page is a single-query builder of its own;
// the full builder holds the settings once, hands them to every page,
// splits a statement at its unions and joins the pages' texts into one
// statement again.

#include "querybuilder/components/QBWindow.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TQBComboBox;
class TQBPageControl;
class TQBPopupMenu;
class TQBTable;

class TFullQueryBuilder : public QWidget, public TQBFullQueryBuilder, public IQBStyleOwner {
  Q_OBJECT
public:
  explicit TFullQueryBuilder(QWidget *AOwner = nullptr);
  ~TFullQueryBuilder() override;

  // Makes the main page "Query 1" and applies a text that was given before.
  // Called when the builder is first shown or first needs its pages; a
  // descendant's parser (CreateParser) then takes part.
  void CreateWnd();
  bool HasWindow() const { return FWindowCreated; }

  // --- pages
  int QueryBuilderCount() const { return int(FPages.size()); }
  TCustomQueryBuilder *QueryBuilder(int Index) const;
  TCustomQueryBuilder *FindQueryBuilder(const QString &Name) const;
  // Whether two sub-query aliases are one to the server: where it keeps the
  // letter case of table names, "V" and "v" are two.
  bool SameQueryAlias(const QString &A, const QString &B) const;
  TCustomQueryBuilder *MainQueryBuilder() const;
  // A parser of the builder's dialect on no page, for reading a text aside.
  std::unique_ptr<TQBSelectParser> CreateTemporaryParser() { return CreateParser(nullptr); }
  // The builder of the selected tree node; none without a selection.
  TCustomQueryBuilder *ActiveQueryBuilder() const;
  // A union branch (at the end of the top level) or a sub-query page
  // below the selected node.
  virtual TCustomQueryBuilder *AddQueryBuilder(bool AddUnion);
  void DeleteQueryBuilder(const QString &AName);
  // Empties the statement: one empty page "Query 1".
  void Clear();
  // Toggles UNION ALL on a union branch: its mark, name and caption follow.
  void SetUnionAll(TCustomQueryBuilder *Page, bool Value);
  // The tree's texts depth first ("Query 1", "Query 1.1", "Query 2 [union]").
  QStringList PageNames() const;
  QTreeWidget *QueryTree() const { return FQueryTree; }
  TQBPageControl *QueryPages_() const { return FQueryPages; }
  TQBComboBox *QueryType() const { return FQueryType; }
  // The tree's context menu as it is for the selected node.
  TQBPopupMenu *TreeMenu();
  // Renames the tree node and tab of a page (its Alias setter).
  void RenamePage(TCustomQueryBuilder *Page, const QString &NewName);

  // --- the statement
  virtual QString SQL();
  virtual void SetSQL(const QString &Value);
  // The text of a sub-query page (by alias) with its nested sub-queries.
  QString SubQueryAliasSQLText(const QString &AAlias);
  // Every page read its text.
  bool Success() const;
  TQBSelectParser *MainParser() const;
  TQBTypeQuery TypeQuery() const;
  // The statement kinds the kind box offers now.
  QStringList AllowedModes() const;
  void UpdateAllowedModes();
  // Applies the kind the box shows (closing its drop-down).
  void ApplyQueryType();
  bool CanAddFromSubQuery(QTreeWidgetItem *Node) const;

  // The parts of the composed text (see the source for the rules).
  static QString Head(const QString &T, bool Comma);
  static QString Tail(const QString &T);
  static QString AddComma(const QString &T);
  static bool NotAliased(const QString &Alias, const QString &T);
  virtual void EmbedFromSubQueries(const QString &SQL, bool &HasOtherTables, QString &Result,
                                   bool &Embedded, TCustomQueryBuilder *Builder);

  // --- the layout in a file or a registry key (false on any failure)
  bool SaveToIni(const QString &FileName, bool IncludeSQL);
  bool LoadFromIni(const QString &FileName, bool IncludeSQL);
  bool SaveToRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL);
  bool LoadFromRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL);
  bool LoadSQL(const QString &FileName);
  bool SaveSQL(const QString &FileName);
  TQBStorage *Storage() const { return FStorage.get(); }
  void SetStorage(TQBStorage *Value) { FStorage->Assign(Value); }
  // Reads the layout as the storage says (the host calls it once the
  // builder is set up); the destructor writes it.
  void Loaded();

  // --- sub-query tables
  bool RefreshSubQueryFields();
  void CheckSubQueryTable(const QString &Alias, TDataSet *ADataSet, bool IsAdd,
                          bool NeedRefreshFields);

  // --- settings handed to every page
  bool OnlySelect() const override { return FOnlySelect; }
  void SetOnlySelect(bool V);
  bool UnionAllByDefault() const { return FUnionAllByDefault; }
  void SetUnionAllByDefault(bool V) { FUnionAllByDefault = V; }
  bool AllowFromSubqueries() const { return FAllowFromSubqueries; }
  void SetAllowFromSubqueries(bool V) { FAllowFromSubqueries = V; }
  bool AllFieldsSorted() const { return FAllFieldsSorted; }
  void SetAllFieldsSorted(bool V);
  TQBOptions Options() const { return FOptions; }
  void SetOptions(TQBOptions V);
  TQBVisibleTabs VisibleTabs() const { return FVisibleTabs; }
  void SetVisibleTabs(TQBVisibleTabs V);
  TQBPalette *Palette() const { return FPalette.get(); }
  TQBStyle *Style() const { return FStyle.get(); }
  ::TQBScriptFormat *ScriptFormat() const { return FScriptFormat.get(); }
  // The font of the boxes on every page.
  void SetBoxFont(const QFont &Font);
  // The old look: a single page without tree and tab headers.
  void ApplyOldLook();
  void ApplyOldStyleLook(bool OldStyleLook) override;
  bool UseIcons() const { return FUseIcons; }
  void SetUseIcons(bool V);

  TGetTableFieldsEvent OnGetTableFields;
  TAddRemoveTableEvent OnAddRemoveTable;
  TAddRemoveLinkEvent OnAddRemoveLink;
  TCheckProcedureNameEvent OnCheckProcedureName;
  std::function<bool(TQBTable *SProcedure, TQBListItem *Item)> OnEnterProcParameter;
  TQBParserErrorEvent OnParserError;
  std::function<void(const QString &Message)> OnBuilderError;
  std::function<void()> OnChange;
  std::function<void()> OnAddQuery;
  TQBDragEvent OnDragOver, OnDragDrop;

  // Tables and links of the selected page (the first page without a
  // selection).
  TQBTableList *Tables() const;
  TQBLinkList *Links() const;
  void BeginUpdate();
  void EndUpdate();

  // TQBFullQueryBuilder
  TQBQueryPage *AddQueryBuilder(int AKind) override;
  // A FROM sub-query page: with AsSibling beside the page ParentName, else
  // below the selected node; with ANeedAlias the user is asked for its
  // alias, and an empty or used alias gives no page.
  TQBQueryPage *AddSubQueryBuilder(bool AsSibling, bool ANeedAlias, const QString &AQueryAlias,
                                   const QString &ParentName) override;
  QStringList Aggregates() const override;
  void SetActiveQueryBuilder(const QString &Name) override;
  QList<TQBQueryPage *> QueryPages() const override;
  int PageCount() const override { return int(FPages.size()); }

protected:
  virtual TCustomQueryBuilder *CreateQueryBuilder(QWidget *AOwner);
  virtual std::unique_ptr<TQBSelectParser> CreateParser(TQBQueryPage *AParent);
  void showEvent(QShowEvent *Event) override;

private:
  QTreeWidgetItem *NodeOf(const TCustomQueryBuilder *Page) const;
  QTreeWidgetItem *FindNode(const QString &Text) const;
  TCustomQueryBuilder *BuilderOf(const QTreeWidgetItem *Node) const;
  // The box on the outer page of the derived table a node's page holds;
  // none for other pages.
  TQBTable *DerivedTableBox(QTreeWidgetItem *Node) const;
  int ImageOf(const QTreeWidgetItem *Node) const;
  TCustomQueryBuilder *NewPage(const QString &Name, int Image);
  void SetupPage(TCustomQueryBuilder *Page);
  void FreePage(TCustomQueryBuilder *Page);
  void SelectNode(QTreeWidgetItem *Node);
  void NodeSelected();
  void Renumber(QTreeWidgetItem *Node);
  void SetPageName(TCustomQueryBuilder *Page, const QString &Name);
  // Widens the query tree to its widest name (up to half the builder), so
  // that no name is cut; a wider tree stays as it is.
  void FitQueryTree();
  QString SubQueryName(QTreeWidgetItem *Parent) const;
  QString Merge(QString Acc, QTreeWidgetItem *N, bool Child, QTreeWidgetItem *M);
  QString MergeSubQueries(const QString &T, QTreeWidgetItem *N);
  // A page whose text its parent's parser writes itself (a derived table
  // read from text).
  bool WrittenByParser(const TCustomQueryBuilder *Page) const;
  QString Keyword(const QString &S) const;
  void ShowTreeMenu(const QPoint &Pos);

  std::vector<TCustomQueryBuilder *> FPages;
  QWidget *FTopPanel = nullptr;
  QWidget *FQueryTreePanel = nullptr;
  QTreeWidget *FQueryTree = nullptr;
  QSplitter *FSplitter = nullptr;
  TQBPageControl *FQueryPages = nullptr;
  TQBComboBox *FQueryType = nullptr;
  TQBPopupMenu *FpmTree = nullptr;
  std::unique_ptr<TQBPalette> FPalette;
  std::unique_ptr<TQBStyle> FStyle;
  std::unique_ptr<::TQBScriptFormat> FScriptFormat;
  std::unique_ptr<TQBStorage> FStorage = std::make_unique<TQBStorage>();
  std::unique_ptr<QFont> FBoxFont;
  TQBOptions FOptions = (1 << qboRowSelect) | (1 << qboClearTabsOnTypeChange);
  TQBVisibleTabs FVisibleTabs = AllVisibleTabs;
  bool FAllFieldsSorted = true;
  bool FOnlySelect = false;
  bool FUnionAllByDefault = true;
  bool FAllowFromSubqueries = false;
  bool FUseIcons = true;
  bool FWindowCreated = false;
  bool FSelecting = false;
  int FUpdating = 0;
  // A text given before the pages exist; kept per builder.
  QString FPendingSQL;
  bool FHasPendingSQL = false;
};

/*
 * Holds one statement as several single-query builders: the main query, its UNION branches and its
 * sub-queries, each on a tab page with a tree node of its own. A page has the same index in FPages
 * as in the tab control, and its tree node holds a bare pointer to it, so the three must change
 * together. SetSQL lets the main page parse the text and makes a further page at each UNION; SQL
 * walks the tree, splices sub-query texts into their parents and joins the branches again. The
 * first page is made when the widget is shown, and FSelecting keeps tab changes made by code from
 * moving the tree selection.
 */
#include "querybuilder/components/QBFullQueryBuilder.h"

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWherePanel.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ImageList.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The line break of the assembled text. AddComma cuts exactly two characters when it finds this at
// the end, so the length matters there.
const QString CRLF = QStringLiteral("\r\n");
// The node's page as a plain number. The node does not own the page and cannot tell when it is
// gone, so whoever frees a page must also remove its node.
constexpr int BuilderRole = Qt::UserRole;
// The picture number of a node. It is more than looks: Merge gives back an empty text for a node
// whose number is not 0.
constexpr int ImageRole = Qt::UserRole + 1;
// The picture a tab sheet carries, as its node's.
const char *const SheetImageProperty = "qbImage";

// The pictures of the tree and the tabs: 0 a query, 1 a sub-query.
QIcon QueryImage(int Image) {
  // Loaded at the first call and then kept, so the pixmaps are not read before the application
  // runs.
  static const QIcon images[] = {
      QIcon(LoadResourcePixmap(QStringLiteral("QUERY"), QSize(16, 16))),
      QIcon(LoadResourcePixmap(QStringLiteral("SUBQUERY"), QSize(16, 16)))};
  // A number other than 1 falls back to the query picture, so the index cannot leave the array.
  return images[Image == 1 ? 1 : 0];
}

// Kind must be 0 to 3, as it indexes both arrays unchecked, and their order must match the values
// of TQBTypeQuery, which callers cast to int. ApplyQueryType finds the kind again by comparing
// captions, so the four localized texts have to differ from each other.
QString KindCaption(int Kind) {
  static const char *const ids[] = {"sSelect", "sInsert", "sUpdate", "sDelete"};
  static const char *const texts[] = {"Select", "Insert", "Update", "Delete"};
  return GetMessageString(QLatin1String(ids[Kind]), QLatin1String(texts[Kind]));
}

// The text before the union mark: "Query 2 [union all]" gives "Query 2".
QString WithoutUnionMark(const QString &Text) {
  // Searching for the opening part alone covers both "[union]" and "[union all]"; the trim then
  // takes the blank before the bracket.
  const int mark = int(Text.indexOf(QLatin1String("[union")));
  return (mark < 0 ? Text : Text.left(mark)).trimmed();
}

// The number after "Query " in a top-level node's text.
int QueryNumber(const QString &Text) {
  // "Query 2 [union all]" becomes "Query 2", the last blank is at 5, and the text from 6 on gives
  // 2. Without a blank the whole text is converted, and a text that is no number gives 0.
  const QString plain = WithoutUnionMark(Text);
  return plain.mid(plain.lastIndexOf(QLatin1Char(' ')) + 1).toInt();
}

int FindCI(const QString &In, const QString &What, int From = 0) {
  return int(In.indexOf(What, From, Qt::CaseInsensitive));
}

// Changes one occurrence at most and gives In back unchanged when What is absent. The test for an
// empty What is needed because indexOf finds an empty string at 0, which would put With in front
// of the text.
QString ReplaceFirst(const QString &In, const QString &What, const QString &With,
                     Qt::CaseSensitivity Cs = Qt::CaseSensitive) {
  const int at = int(In.indexOf(What, 0, Cs));
  if (at < 0 || What.isEmpty())
    return In;
  return In.left(at) + With + In.mid(at + What.size());
}

// Every reference of Model to the parser Gone is dropped: its page goes.
void ForgetFunction(TQBFunctionDef *F, TQBSelectParser *Gone);

// Clears the list's own reference, then goes through its items. It and ForgetFunction call each
// other, so arguments nested to any depth are reached; a null list ends the descent.
void ForgetFunctions(TQBFunctionDefs *Fs, TQBSelectParser *Gone) {
  if (!Fs)
    return;
  if (Fs->DataParser() == Gone) {
    Fs->SetDataParser(nullptr);
    Fs->SetIsQuery(false);
  }
  for (int i = 0; i < Fs->Count(); ++i)
    ForgetFunction(Fs->Items(i), Gone);
}

// The function itself stays in the model and only loses its sub-query; its arguments are searched
// whether or not it matched.
void ForgetFunction(TQBFunctionDef *F, TQBSelectParser *Gone) {
  if (!F)
    return;
  if (F->DataParser() == Gone) {
    F->SetDataParser(nullptr);
    F->SetIsQuery(false);
  }
  ForgetFunctions(F->Arguments(), Gone);
}

// A condition can hold a sub-query on its left side, in its right side list or in a nested group
// of conditions, so all three are searched.
void ForgetCriteria(TQBCriterions *Cs, TQBSelectParser *Gone) {
  if (!Cs)
    return;
  for (int i = 0; i < Cs->Count(); ++i) {
    auto *c = static_cast<TQBCriterion *>(Cs->TCollection::Items(i));
    ForgetFunction(c->LeftSide(), Gone);
    ForgetFunctions(c->RightSide(), Gone);
    ForgetCriteria(c->SubItems(), Gone);
  }
}

// Gone is only compared, never dereferenced. A model is not searched for itself, since it is about
// to go with its page.
void ForgetParser(TQBSelectParser *Model, TQBSelectParser *Gone) {
  if (!Model || !Gone || Model == Gone)
    return;
  TQBTableDefs *tables = Model->TableDefs();
  for (int t = tables->Count() - 1; t >= 0; --t) {
    TQBTableDef *table = tables->Items(t);
    if (table->DataParser() == Gone)
      table->SetDataParser(nullptr);
    // Counts down because Delete moves the later fields one place forward. A field that is nothing
    // but the lost sub-query is removed, while another field stays and only has references inside
    // its arguments cleared.
    for (int f = table->FieldDefs()->Count() - 1; f >= 0; --f) {
      TQBFieldDef *field = table->FieldDefs()->Items(f);
      if (field->IsQuery() && field->DataParser() == Gone)
        table->FieldDefs()->Delete(f);
      else
        ForgetFunction(field, Gone);
    }
  }
  // The list of inserted values can itself come from a sub-query, so it is reset in the same way
  // as a function list.
  if (Model->ValuesItems()->DataParser() == Gone) {
    Model->ValuesItems()->SetDataParser(nullptr);
    Model->ValuesItems()->SetIsQuery(false);
  }
  ForgetCriteria(Model->WhereItems(), Gone);
  ForgetCriteria(Model->HavingItems(), Gone);
}

} // namespace

// --- creation -----------------------------------------------------------------------------

TFullQueryBuilder::TFullQueryBuilder(QWidget *AOwner) : QWidget(AOwner) {
  // Builds the widgets and their connections but no page. FPages stays empty until CreateWnd runs,
  // which is why so many methods here test for an empty list or a null main page.
  setObjectName(QStringLiteral("FullQueryBuilder"));
  resize(500, 300);
  FPalette = std::make_unique<TQBPalette>(static_cast<IQBStyleOwner *>(this), nullptr);
  FStyle = std::make_unique<TQBStyle>(static_cast<IQBStyleOwner *>(this), nullptr);
  FScriptFormat = std::make_unique<::TQBScriptFormat>();
  // The palette, style and script format of this builder are the masters: a change is copied into
  // each existing page, and SetupPage gives the same values to pages made later.
  FPalette->OnChangePalette = [this] {
    for (TCustomQueryBuilder *p : FPages)
      p->Palette()->Assign(FPalette.get());
  };
  FStyle->OnChangeStyle = [this] {
    for (TCustomQueryBuilder *p : FPages)
      p->Style()->Assign(FStyle.get());
  };
  FScriptFormat->OnChangeScriptFormat = [this] {
    for (TCustomQueryBuilder *p : FPages)
      if (p->Parser())
        p->Parser()->ScriptFormat()->Assign(FScriptFormat.get());
  };

  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->setObjectName(QStringLiteral("Splitter"));
  FQueryTreePanel = new QWidget(FSplitter);
  FQueryTreePanel->setObjectName(QStringLiteral("QueryTreePanel"));
  auto *treeLayout = new QVBoxLayout(FQueryTreePanel);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->setSpacing(2);
  FQueryType = new TQBComboBox(FQueryTreePanel);
  FQueryType->setObjectName(QStringLiteral("QueryType"));
  FQueryType->setAccessibleName(QStringLiteral("Query type"));
  FQueryType->OnCloseUp = [this] { ApplyQueryType(); };
  // The activated signal comes from a choice of the user and not from setCurrentIndex, so the code
  // can move the box to another kind without this connection applying it.
  connect(FQueryType, &QComboBox::activated, this, [this] { ApplyQueryType(); });
  treeLayout->addWidget(FQueryType);
  FQueryTree = new QTreeWidget(FQueryTreePanel);
  FQueryTree->setObjectName(QStringLiteral("QueryTree"));
  FQueryTree->setAccessibleName(QStringLiteral("Query tree"));
  FQueryTree->setHeaderHidden(true);
  FQueryTree->setColumnCount(1);
  FQueryTree->setContextMenuPolicy(Qt::CustomContextMenu);
  treeLayout->addWidget(FQueryTree);
  connect(FQueryTree, &QTreeWidget::currentItemChanged, this, [this] { NodeSelected(); });
  connect(FQueryTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { ShowTreeMenu(p); });
  FQueryPages = new TQBPageControl(FSplitter);
  FQueryPages->setObjectName(QStringLiteral("QueryPageCtrl"));
  // The handler stands back while FSelecting is set, because tabs also change when pages are
  // added, removed or selected by code. The index is checked as well, since the tab control can
  // report -1 or a tab that is not yet in FPages.
  connect(FQueryPages, &QTabWidget::currentChanged, this, [this](int index) {
    if (FSelecting || index < 0 || index >= int(FPages.size()))
      return;
    SelectNode(NodeOf(FPages[index]));
  });
  FSplitter->addWidget(FQueryTreePanel);
  FSplitter->addWidget(FQueryPages);
  // Pane 0 is the tree and pane 1 the pages; FitQueryTree relies on that order. The stretch
  // factors give extra width to the pages when the window grows.
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({150, 350});
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSplitter);
  FpmTree = new TQBPopupMenu(this);
  FpmTree->setObjectName(QStringLiteral("pmTree"));
}

TFullQueryBuilder::~TFullQueryBuilder() {
  // The query-type box closes its list while the widgets go: by then this
  // builder is no more.
  FQueryType->OnCloseUp = nullptr;
  // The layout is kept as the storage says, before anything goes.
  if (FStorage->UsesRegistry())
    SaveToRegistry(FStorage->RegistryRoot(), FStorage->RegistryPath(), FStorage->IncludeSQL());
  else if (FStorage->UsesIniFile())
    SaveToIni(FStorage->IniFileName(), FStorage->IncludeSQL());
  // Parsers of later pages refer to earlier ones and back: every reference
  // goes before a page does.
  FSelecting = true;
  // FreePage takes the page out of FPages, which is what ends this loop. Going from the back
  // leaves the main page for last.
  while (!FPages.empty())
    FreePage(FPages.back());
}

void TFullQueryBuilder::showEvent(QShowEvent *Event) {
  // Comes before the base handler so that the first page exists when the widget appears. Later
  // shows pass through here too and find the work done.
  CreateWnd();
  QWidget::showEvent(Event);
}

void TFullQueryBuilder::CreateWnd() {
  if (FWindowCreated)
    return;
  // Set before the pending text is applied: SetSQL looks at this flag and would otherwise only
  // store the text again instead of parsing it.
  FWindowCreated = true;
  FQueryTree->clear();
  AddQueryBuilder(true);
  if (FHasPendingSQL) {
    // The text is moved into a local and the pending state cleared first, so SQL no longer reports
    // the stored text once pages exist.
    const QString text = FPendingSQL;
    FPendingSQL.clear();
    FHasPendingSQL = false;
    SetSQL(text);
  }
  FQueryType->setCurrentIndex(0);
  ApplyOldLook();
}

std::unique_ptr<TQBSelectParser> TFullQueryBuilder::CreateParser(TQBQueryPage *AParent) {
  return MakeQBParser<TQBSelectParser>(AParent);
}

TCustomQueryBuilder *TFullQueryBuilder::CreateQueryBuilder(QWidget *AOwner) {
  return new TCustomQueryBuilder(AOwner);
}

// --- pages --------------------------------------------------------------------------------

TCustomQueryBuilder *TFullQueryBuilder::QueryBuilder(int Index) const {
  return Index >= 0 && Index < int(FPages.size()) ? FPages[Index] : nullptr;
}

// The main page is the first in FPages. Clear keeps it and DeleteQueryBuilder refuses it, so once
// made it lives until the destructor.
TCustomQueryBuilder *TFullQueryBuilder::MainQueryBuilder() const {
  return FPages.empty() ? nullptr : FPages.front();
}

// Follows the main parser's rule for equal table names, so that aliases fold case just as tables
// do. With no parser yet, letter case is ignored.
bool TFullQueryBuilder::SameQueryAlias(const QString &A, const QString &B) const {
  if (TQBSelectParser *parser = MainParser())
    return parser->TableDefs()->SameTableName(A, B);
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Two passes, so that an exact spelling on a later page wins over an equivalent one on an earlier
// page. With pages "s" and "S" on a server that folds case, a search for "S" gives the second.
TCustomQueryBuilder *TFullQueryBuilder::FindQueryBuilder(const QString &Name) const {
  for (TCustomQueryBuilder *p : FPages)
    if (p->Name() == Name)
      return p;
  for (TCustomQueryBuilder *p : FPages)
    if (SameQueryAlias(p->Name(), Name))
      return p;
  return nullptr;
}

// Null when the tree has no current node; callers have to allow for that.
TCustomQueryBuilder *TFullQueryBuilder::ActiveQueryBuilder() const {
  return BuilderOf(FQueryTree->currentItem());
}

TQBSelectParser *TFullQueryBuilder::MainParser() const {
  return MainQueryBuilder() ? MainQueryBuilder()->Parser() : nullptr;
}

TQBTypeQuery TFullQueryBuilder::TypeQuery() const {
  return MainParser() ? MainParser()->TypeQuery() : tqSelect;
}

// One failed page makes the whole statement fail. A page without a parser does not count against
// it, and with no pages the answer is true.
bool TFullQueryBuilder::Success() const {
  for (TCustomQueryBuilder *p : FPages)
    if (p->Parser() && !p->Parser()->Success())
      return false;
  return true;
}

QList<TQBQueryPage *> TFullQueryBuilder::QueryPages() const {
  QList<TQBQueryPage *> pages;
  for (TCustomQueryBuilder *p : FPages)
    pages << p;
  return pages;
}

QStringList TFullQueryBuilder::Aggregates() const {
  return MainParser() ? MainParser()->Aggregates() : QStringList();
}

// Falls back to the main page when no node is current, so the result is null only if there is no
// page at all.
TQBTableList *TFullQueryBuilder::Tables() const {
  TCustomQueryBuilder *b = ActiveQueryBuilder();
  if (!b)
    b = MainQueryBuilder();
  return b ? b->Tables() : nullptr;
}

// Has no fallback to the main page, unlike Tables: without a current node the result is null.
TQBLinkList *TFullQueryBuilder::Links() const {
  TCustomQueryBuilder *b = ActiveQueryBuilder();
  return b ? b->Links() : nullptr;
}

// Calls may be nested. While the count is above zero, a change on a page does not recompute the
// allowed statement kinds, though it is still passed on to OnChange.
void TFullQueryBuilder::BeginUpdate() {
  ++FUpdating;
  for (TCustomQueryBuilder *p : FPages)
    p->BeginUpdate();
}

// The count stops at zero, so a surplus call cannot make it negative and leave later updates
// unbalanced.
void TFullQueryBuilder::EndUpdate() {
  if (FUpdating > 0)
    --FUpdating;
  for (TCustomQueryBuilder *p : FPages)
    p->EndUpdate();
}

// Searches level by level with a queue, comparing stored pointers only. The null test matters: a
// node without a stored page reads as null and would otherwise match a null Page.
QTreeWidgetItem *TFullQueryBuilder::NodeOf(const TCustomQueryBuilder *Page) const {
  if (!Page)
    return nullptr;
  QList<QTreeWidgetItem *> todo;
  for (int i = 0; i < FQueryTree->topLevelItemCount(); ++i)
    todo << FQueryTree->topLevelItem(i);
  while (!todo.isEmpty()) {
    QTreeWidgetItem *n = todo.takeFirst();
    if (BuilderOf(n) == Page)
      return n;
    for (int i = 0; i < n->childCount(); ++i)
      todo << n->child(i);
  }
  return nullptr;
}

// Compares the whole node text, so a union page has to be asked for with its mark, as in "Query 2
// [union]". Gives null when nothing fits.
QTreeWidgetItem *TFullQueryBuilder::FindNode(const QString &Text) const {
  // A sub-query's node carries its alias: the very spelling first, then
  // one the server takes for the same alias.
  for (QTreeWidgetItemIterator it(FQueryTree); *it; ++it)
    if ((*it)->text(0) == Text)
      return *it;
  for (QTreeWidgetItemIterator it(FQueryTree); *it; ++it)
    if (SameQueryAlias((*it)->text(0), Text))
      return *it;
  return nullptr;
}

// The pointer is rebuilt from the stored number; a node without one gives 0 and so null. A pointer
// to a freed page is not detected here, which is why NodeSelected looks it up in FPages before
// using it.
TCustomQueryBuilder *TFullQueryBuilder::BuilderOf(const QTreeWidgetItem *Node) const {
  return Node ? reinterpret_cast<TCustomQueryBuilder *>(Node->data(0, BuilderRole).value<quintptr>())
              : nullptr;
}

int TFullQueryBuilder::ImageOf(const QTreeWidgetItem *Node) const {
  return Node ? Node->data(0, ImageRole).toInt() : 0;
}

// Names come in tree order, parents before their children, which need not be the order of FPages.
QStringList TFullQueryBuilder::PageNames() const {
  QStringList names;
  QTreeWidgetItemIterator it(FQueryTree);
  for (; *it; ++it)
    names << (*it)->text(0);
  return names;
}

// Gives a new page the settings kept here and forwards its events. The parser must already be on
// the page, or the script format and the error handler are not set; NewPage keeps that order.
void TFullQueryBuilder::SetupPage(TCustomQueryBuilder *Page) {
  Page->SetAllFieldsSorted(FAllFieldsSorted);
  Page->Palette()->Assign(FPalette.get());
  Page->Style()->Assign(FStyle.get());
  Page->SetOptions(FOptions);
  Page->SetVisibleTabs(FVisibleTabs);
  if (FBoxFont)
    Page->WorkArea()->SetBoxFont(*FBoxFont);
  if (TQBSelectParser *parser = Page->Parser()) {
    parser->ScriptFormat()->Assign(FScriptFormat.get());
    parser->OnError = [this](QObject *Sender, const QString &Msg, const QString &Token, int Line,
                             int Pos) {
      if (OnParserError)
        OnParserError(Sender, Msg, Token, Line, Pos);
    };
  }
  // The events always reach the handlers the full builder has now.
  Page->OnGetTableFields = [this](const QString &Name, TDataSet *&ADataSet, TParams *&AParams) {
    if (OnGetTableFields)
      OnGetTableFields(Name, ADataSet, AParams);
  };
  Page->OnAddRemoveTable = [this](QObject *Sender, TQBTable *Table, TQBAction Action,
                                  bool &Accept) {
    if (OnAddRemoveTable)
      OnAddRemoveTable(Sender, Table, Action, Accept);
  };
  Page->OnAddRemoveLink = [this](QObject *Sender, TQBLink *Link, TQBAction Action, bool &Accept) {
    if (OnAddRemoveLink)
      OnAddRemoveLink(Sender, Link, Action, Accept);
  };
  Page->OnCheckProcedureName = [this](QObject *Sender, const QString &Name, bool &IsProc) {
    if (OnCheckProcedureName)
      OnCheckProcedureName(Sender, Name, IsProc);
  };
  // Set only if a handler exists when the page is made, so that a page without one sees an empty
  // function and not a handler that does nothing. The lambda tests again because the handler may
  // have been taken away since.
  if (OnEnterProcParameter)
    Page->OnEnterProcParameter = [this](TQBTable *Proc, TQBListItem *Item) {
      return OnEnterProcParameter && OnEnterProcParameter(Proc, Item);
    };
  Page->OnBuilderError = [this](const QString &Msg) {
    if (OnBuilderError)
      OnBuilderError(Msg);
  };
  // During BeginUpdate the list of kinds is left alone, but the outside handler hears of each
  // change.
  Page->OnChange = [this] {
    if (FUpdating == 0)
      UpdateAllowedModes();
    if (OnChange)
      OnChange();
  };
  Page->OnDragOver = [this](QObject *Source, QPoint P, bool &Accept) {
    if (OnDragOver)
      OnDragOver(Source, P, Accept);
  };
  Page->OnDragDrop = [this](QObject *Source, QPoint P, bool &Accept) {
    if (OnDragDrop)
      OnDragDrop(Source, P, Accept);
  };
}

// Makes the sheet, the builder in it and its parser, then appends the page to the tabs and to
// FPages. It makes no tree node; the caller has to add one that carries the page pointer, or the
// page can be neither selected nor merged.
TCustomQueryBuilder *TFullQueryBuilder::NewPage(const QString &Name, int Image) {
  auto *sheet = new QWidget;
  auto *sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  TCustomQueryBuilder *page = nullptr;
  try {
    page = CreateQueryBuilder(sheet);
    page->SetOwnFullQueryBuilder(this);
    page->SetName(Name);
    page->SetParser(CreateParser(page));
    sheetLayout->addWidget(page);
    SetupPage(page);
  } catch (...) {
    // The page was created inside the sheet, so deleting the sheet takes it along, and since
    // neither tabs nor FPages know it yet nothing else has to be undone.
    delete sheet;
    throw;
  }
  // Adding the first tab makes it current and raises currentChanged while the page is not yet in
  // FPages; the flag keeps that signal from being acted on.
  FSelecting = true;
  FQueryPages->addTab(sheet, Name);
  FSelecting = false;
  FQueryPages->setTabToolTip(FQueryPages->count() - 1, QString());
  // Kept on the sheet so that SetUseIcons can bring the picture back after it was switched off,
  // when the tab itself no longer tells which one it had.
  sheet->setProperty(SheetImageProperty, Image);
  FQueryPages->setTabIcon(FQueryPages->count() - 1, FUseIcons ? QueryImage(Image) : QIcon());
  // Appended last, as the tab was, so both lists keep the same index for this page.
  FPages.push_back(page);
  return page;
}

// Removes a page and its tab but not its tree node, which the caller must delete or clear. A page
// that is not in FPages is ignored.
void TFullQueryBuilder::FreePage(TCustomQueryBuilder *Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end())
    return;
  const int index = int(it - FPages.begin());
  // The other models let go of this parser while it still exists. Skipping this would leave table,
  // field or condition entries pointing at freed memory.
  for (TCustomQueryBuilder *other : FPages)
    if (other != Page)
      ForgetParser(other->Parser(), Page->Parser());
  FPages.erase(it);
  // The old value is put back rather than false, because Clear, DeleteQueryBuilder and the
  // destructor call this with the flag already set and need it to stay so.
  const bool selecting = FSelecting;
  FSelecting = true;
  // The page leaves FPages first, and its index, taken before, still fits the tabs. removeTab does
  // not delete the widget, so the sheet is deleted here together with the builder in it.
  QWidget *sheet = FQueryPages->widget(index);
  FQueryPages->removeTab(index);
  delete sheet;
  FSelecting = selecting;
}

// Keeps the name alike in the node, the tab and the page. A part that does not exist yet is
// skipped: AddQueryBuilder calls this before the node is made and sets the node text itself.
void TFullQueryBuilder::SetPageName(TCustomQueryBuilder *Page, const QString &Name) {
  if (QTreeWidgetItem *node = NodeOf(Page))
    node->setText(0, Name);
  const auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it != FPages.end())
    FQueryPages->setTabText(int(it - FPages.begin()), Name);
  Page->SetName(Name);
  FitQueryTree();
}

// Widens the tree pane until the longest node text fits, but never narrows it, so a width chosen
// by the user is not taken back. It has to be called after node texts change.
void TFullQueryBuilder::FitQueryTree() {
  if (!FQueryTree || !FSplitter || FSplitter->count() < 2)
    return;
  QStyle *style = FQueryTree->style();
  const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, FQueryTree);
  QStyleOptionViewItem option;
  option.initFrom(FQueryTree);
  option.font = FQueryTree->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.decorationSize =
      FQueryTree->iconSize().isValid() ? FQueryTree->iconSize() : QSize(icon, icon);
  option.features = QStyleOptionViewItem::HasDisplay;
  int widest = 0;
  for (QTreeWidgetItemIterator it(FQueryTree); *it; ++it) {
    // The indent counts one step for each ancestor, and one more when the top level shows its own
    // expand marks.
    int depth = FQueryTree->rootIsDecorated() ? 1 : 0;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      ++depth;
    option.text = (*it)->text(0);
    option.icon = (*it)->icon(0);
    option.features.setFlag(QStyleOptionViewItem::HasDecoration, !option.icon.isNull());
    const int width =
        FQueryTree->indentation() * depth +
        style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), FQueryTree).width();
    widest = qMax(widest, width);
  }
  // Adds the frame on both sides, a few pixels to spare and, where it is showing, the vertical
  // scroll bar, none of which the item sizes include.
  int needed = widest + 2 * FQueryTree->frameWidth() + 4;
  if (FQueryTree->verticalScrollBar()->isVisible())
    needed += FQueryTree->verticalScrollBar()->sizeHint().width();
  QList<int> sizes = FSplitter->sizes();
  const int total = sizes[0] + sizes[1];
  if (needed <= sizes[0] || total <= 0)
    return;
  // The tree gets at most half of the total unless it was already wider. With panes of 150 and 350
  // and 300 needed, the limit is max(150, 250), so the result is 250 and 250; with 200 needed it
  // is 200 and 300.
  sizes[0] = qMin(needed, qMax(sizes[0], total / 2));
  sizes[1] = total - sizes[0];
  FSplitter->setSizes(sizes);
}

void TFullQueryBuilder::RenamePage(TCustomQueryBuilder *Page, const QString &NewName) {
  // Every node that carries the page's name is renamed, as the page.
  QTreeWidgetItemIterator it(FQueryTree);
  // Runs before SetPageName because it compares the node texts with the page's old name, which
  // that call replaces.
  for (; *it; ++it)
    if ((*it)->text(0).compare(Page->Name(), Qt::CaseInsensitive) == 0 && BuilderOf(*it) == Page)
      (*it)->setText(0, NewName);
  SetPageName(Page, NewName);
}

void TFullQueryBuilder::SelectNode(QTreeWidgetItem *Node) {
  if (!Node)
    return;
  FQueryTree->setCurrentItem(Node);
  // setCurrentItem gives no signal when the node is already current, so this direct call makes
  // sure that the page is shown and refreshed then too. After a real change it simply runs a
  // second time.
  NodeSelected();
}

void TFullQueryBuilder::NodeSelected() {
  TCustomQueryBuilder *b = BuilderOf(FQueryTree->currentItem());
  if (!b)
    return;
  // The pointer from the node is looked up before it is used. While pages are being freed the tree
  // can still report a node whose page is gone, and then this returns without touching it.
  const auto it = std::find(FPages.begin(), FPages.end(), b);
  if (it == FPages.end())
    return;
  const int index = int(it - FPages.begin());
  // The flag stops the tab handler from calling SelectNode in return. The tab is left alone if it
  // is already the right one, but its active part is refreshed in both cases.
  if (FQueryPages->currentIndex() != index) {
    FSelecting = true;
    FQueryPages->setCurrentIndex(index);
    FSelecting = false;
  }
  b->RefreshActiveTab();
}

// A name that no node carries leaves the selection as it is.
void TFullQueryBuilder::SetActiveQueryBuilder(const QString &Name) {
  if (FPages.empty())
    return;
  if (QTreeWidgetItem *node = FindNode(Name))
    SelectNode(node);
}

// Gives the next free number below a parent. Children "Query 2.1", "Query 2.3" and "s" under
// "Query 2 [union]" lead to "Query 2.4": the union mark is cut from the base, the alias is passed
// over and the gap at 2 is not filled.
QString TFullQueryBuilder::SubQueryName(QTreeWidgetItem *Parent) const {
  const QString base = WithoutUnionMark(Parent->text(0));
  // The next number after the children numbered so far; children named
  // by an alias take none.
  int next = 1;
  for (int i = 0; i < Parent->childCount(); ++i) {
    const QString text = Parent->child(i)->text(0);
    if (!text.startsWith(base + QLatin1Char('.')))
      continue;
    bool ok = false;
    const int n = text.mid(base.size() + 1).toInt(&ok);
    if (ok && n >= next)
      next = n + 1;
  }
  return base + QLatin1Char('.') + QString::number(next);
}

// 1 asks for a union branch; a different value asks for a sub-query of the current node.
TQBQueryPage *TFullQueryBuilder::AddQueryBuilder(int AKind) {
  return AddQueryBuilder(AKind == 1);
}

// Makes one of three things: the first page when the tree is empty, whatever AddUnion says; a new
// top-level branch for a union; or a child of the current node, with the first node standing in
// when none is current.
TCustomQueryBuilder *TFullQueryBuilder::AddQueryBuilder(bool AddUnion) {
  const bool first = FQueryTree->topLevelItemCount() == 0;
  QTreeWidgetItem *selected = FQueryTree->currentItem();
  if (!first && !AddUnion && !selected)
    selected = FQueryTree->topLevelItem(0);
  QString name;
  if (first)
    name = QStringLiteral("Query 1");
  else if (AddUnion)
    name = QStringLiteral("Query ") +
           QString::number(
               QueryNumber(FQueryTree->topLevelItem(FQueryTree->topLevelItemCount() - 1)->text(0)) +
               1);
  else
    name = SubQueryName(selected);
  // A sub-query made here gets picture 1, so Merge does not put it into a FROM clause;
  // AddSubQueryBuilder uses 0 for pages that belong there.
  const int image = first || AddUnion ? 0 : 1;
  TCustomQueryBuilder *page = NewPage(name, image);
  // The first branch has no UNION in front of it, so it is never marked as one, even when it is
  // made with AddUnion true.
  page->SetUnion(AddUnion && !first);
  page->SetUnionAll(FUnionAllByDefault);
  if (!first && AddUnion)
    name += QStringLiteral(" [union") + (FUnionAllByDefault ? QStringLiteral(" all") : QString()) +
            QStringLiteral("]");
  // The node does not exist yet, so this reaches only the tab and the page; the full name with its
  // mark goes into the node just below.
  SetPageName(page, name);
  auto *node = new QTreeWidgetItem;
  node->setText(0, name);
  node->setData(0, BuilderRole, QVariant::fromValue(reinterpret_cast<quintptr>(page)));
  node->setData(0, ImageRole, image);
  if (FUseIcons)
    node->setIcon(0, QueryImage(image));
  if (first || AddUnion)
    FQueryTree->addTopLevelItem(node);
  else
    selected->addChild(node);
  if (selected)
    selected->setExpanded(true);
  SelectNode(node);
  FitQueryTree();
  UpdateAllowedModes();
  // In the old look the tree and the tabs are hidden for a single page, so reaching the second
  // page is the moment to show them.
  if (FStyle->OldStyleLook() && FPages.size() == 2)
    ApplyOldLook();
  if (OnAddQuery)
    OnAddQuery();
  return page;
}

TQBQueryPage *TFullQueryBuilder::AddSubQueryBuilder(bool AsSibling, bool ANeedAlias,
                                                    const QString &AQueryAlias,
                                                    const QString &ParentName) {
  QString alias = AQueryAlias;
  if (ANeedAlias) {
    const QString prompt = GetMessageString(QStringLiteral("sInputQueryAlias"),
                                            QStringLiteral("Input query alias"));
    // Cancelling, an empty alias or an alias that a node already carries gives null and changes
    // nothing. The alias has to be unique because nodes, pages and boxes are found by it.
    if (!QBInputQuery(prompt, prompt, alias) || alias.trimmed().isEmpty() || FindNode(alias))
      return nullptr;
    alias = alias.trimmed();
  }
  // With no page to hang a sub-query on, the first page is made and returned instead, and the
  // alias is not used.
  if (FQueryTree->topLevelItemCount() == 0)
    return AddQueryBuilder(true);
  QTreeWidgetItem *parent = FQueryTree->currentItem();
  // As a sibling the new page goes under the parent of the node named ParentName. If that node is
  // missing or at the top level, the current node stays the parent.
  if (AsSibling) {
    QTreeWidgetItem *sibling = ParentName.isEmpty() ? nullptr : FindNode(ParentName);
    if (sibling && sibling->parent())
      parent = sibling->parent();
  }
  if (!parent)
    parent = FQueryTree->topLevelItem(0);
  const QString name = alias.isEmpty() ? SubQueryName(parent) : alias;
  TCustomQueryBuilder *page = NewPage(name, 0);
  page->SetUnion(false);
  page->SetUnionAll(false);
  // Marks the page as a derived table: Renumber then leaves its name alone, and TreeMenu stops
  // offering a union.
  page->SetFromSubQuery(true);
  auto *node = new QTreeWidgetItem;
  node->setText(0, name);
  node->setData(0, BuilderRole, QVariant::fromValue(reinterpret_cast<quintptr>(page)));
  node->setData(0, ImageRole, 0);
  if (FUseIcons)
    node->setIcon(0, QueryImage(0));
  parent->addChild(node);
  parent->setExpanded(true);
  // Without a given alias it stays empty for now; Merge sets it to the page name when the
  // statement is written.
  if (!alias.isEmpty())
    page->SetAlias(alias);
  SelectNode(node);
  FitQueryTree();
  UpdateAllowedModes();
  if (FStyle->OldStyleLook() && FPages.size() == 2)
    ApplyOldLook();
  if (OnAddQuery)
    OnAddQuery();
  // Comes after UpdateAllowedModes and holds until fewer than two pages are left, when that method
  // or DeleteQueryBuilder enables the box again.
  FQueryType->setEnabled(false);
  return page;
}

void TFullQueryBuilder::DeleteQueryBuilder(const QString &AName) {
  // The first query cannot be deleted. It is refused here by name and again below by page, in case
  // it carries another name.
  if (AName.compare(QStringLiteral("Query 1"), Qt::CaseInsensitive) == 0)
    return;
  QTreeWidgetItem *node = FindNode(AName);
  if (!node || !BuilderOf(node) || BuilderOf(node) == MainQueryBuilder())
    return;
  // The pages below the node go first, children before their parent.
  std::function<void(QTreeWidgetItem *)> freeBelow = [&](QTreeWidgetItem *n) {
    for (int i = n->childCount() - 1; i >= 0; --i)
      freeBelow(n->child(i));
    FreePage(BuilderOf(n));
  };
  QTreeWidgetItem *parent = node->parent();
  const int index = parent ? parent->indexOfChild(node) : FQueryTree->indexOfTopLevelItem(node);
  // The pages are freed before their nodes, so for a moment the nodes hold dead pointers. The flag
  // keeps the tab changes of this phase from moving the selection in the tree.
  FSelecting = true;
  freeBelow(node);
  // The selection leaves the doomed node before it is deleted, so the tree need not choose a
  // successor itself. Deleting the node takes its child nodes along; their pages have already
  // gone.
  FQueryTree->setCurrentItem(FQueryTree->topLevelItem(0));
  delete node;
  FSelecting = false;
  // After the removal the index points at the next sibling, and from there on the nodes close the
  // gap: with Query 2 deleted, "Query 3 [union]" is now at index 1 and becomes "Query 2 [union]".
  const int count = parent ? parent->childCount() : FQueryTree->topLevelItemCount();
  for (int i = index; i < count; ++i)
    Renumber(parent ? parent->child(i) : FQueryTree->topLevelItem(i));
  SelectNode(FQueryTree->topLevelItem(0));
  UpdateAllowedModes();
  if (FStyle->OldStyleLook() && FPages.size() == 1)
    ApplyOldLook();
  if (!FQueryType->isEnabled() && FPages.size() < 2)
    FQueryType->setEnabled(true);
  if (OnChange)
    OnChange();
}

// Names a node after its place and then does the same for its children, which build on the new
// name. A derived table keeps its own name, but its children are still visited.
void TFullQueryBuilder::Renumber(QTreeWidgetItem *Node) {
  TCustomQueryBuilder *page = BuilderOf(Node);
  if (page && !page->FromSubQuery()) {
    QTreeWidgetItem *parent = Node->parent();
    QString name;
    if (!parent) {
      const QString old = Node->text(0);
      // The mark is taken with the blank before it, so "Query 3 [union all]" at index 1 turns into
      // "Query 2 [union all]".
      const int mark = int(old.indexOf(QLatin1String(" [")));
      name = QStringLiteral("Query ") +
             QString::number(FQueryTree->indexOfTopLevelItem(Node) + 1) +
             (mark < 0 ? QString() : old.mid(mark));
    } else {
      QString base = parent->text(0);
      // Only a top-level parent has its text cut at " [", since union marks are given to that
      // level; the text of a deeper parent is used whole.
      if (!parent->parent()) {
        const int mark = int(base.indexOf(QLatin1String(" [")));
        if (mark >= 0)
          base = base.left(mark);
      }
      name = base + QLatin1Char('.') + QString::number(parent->indexOfChild(Node) + 1);
    }
    SetPageName(page, name);
  }
  for (int i = 0; i < Node->childCount(); ++i)
    Renumber(Node->child(i));
}

// Goes back to one empty SELECT page. The main page object is kept, so pointers to it stay valid,
// while all other pages and all nodes are destroyed.
void TFullQueryBuilder::Clear() {
  if (FPages.empty())
    return;
  TCustomQueryBuilder *main = FPages.front();
  main->Clear();
  FSelecting = true;
  while (FPages.size() > 1)
    FreePage(FPages.back());
  // This also deletes the main page's node, so a new one that points to the kept page is made
  // next. Its text is set by SetPageName further down, once it is in the tree and can be found.
  FQueryTree->clear();
  auto *node = new QTreeWidgetItem;
  node->setData(0, BuilderRole, QVariant::fromValue(reinterpret_cast<quintptr>(main)));
  node->setData(0, ImageRole, 0);
  if (FUseIcons)
    node->setIcon(0, QueryImage(0));
  FQueryTree->addTopLevelItem(node);
  FSelecting = false;
  SetPageName(main, QStringLiteral("Query 1"));
  // Merge may have stored the page name as an alias; it is removed so that the next statement
  // starts without one.
  main->SetAlias(QString());
  SelectNode(node);
  FQueryType->setEnabled(true);
  UpdateAllowedModes();
  FQueryType->setCurrentIndex(0);
  main->SetSelectMode();
  SubQueryParentName.clear();
}

// Changes the flag and the mark in the name together: "Query 2 [union]" becomes "Query 2 [union
// all]". The menu reads its check mark from that text, so the two must not drift apart. A page
// that is no union branch is left alone.
void TFullQueryBuilder::SetUnionAll(TCustomQueryBuilder *Page, bool Value) {
  if (!Page || !Page->IsUnion())
    return;
  Page->SetUnionAll(Value);
  SetPageName(Page, WithoutUnionMark(Page->Name()) +
                        (Value ? QStringLiteral(" [union all]") : QStringLiteral(" [union]")));
  if (OnChange)
    OnChange();
}

// --- the kind of statement -------------------------------------------------------------------

QStringList TFullQueryBuilder::AllowedModes() const {
  // Select is always present and always at index 0; ApplyQueryType and Clear fall back to that
  // position.
  QStringList items{KindCaption(0)};
  if (FPages.empty() || FOnlySelect)
    return items;
  int tables = 0;
  if (TQBSelectParser *p = MainParser())
    for (int i = 0; i < p->TableDefs()->Count(); ++i)
      if (!p->TableDefs()->Items(i)->IsEmptyName())
        ++tables;
  // The other kinds are offered for a simple statement: one top-level query, at most one page
  // besides the main one and at most one named table. A second table on the main page leaves
  // Select alone on the list.
  if (FQueryTree->topLevelItemCount() < 2 && FPages.size() <= 2 && tables <= 1)
    items << KindCaption(1) << KindCaption(2) << KindCaption(3);
  // A statement read from its text keeps its kind, also with more queries
  // inside it ("INSERT ... SELECT ... FROM (SELECT ...) s", "DELETE ... WHERE
  // a IN (SELECT ...) OR b IN (SELECT ...)"): taken off the list, the kind
  // became SELECT and the builder wrote another statement.
  if (TQBSelectParser *p = MainParser())
    if (p->TypeQuery() != tqSelect && !items.contains(KindCaption(int(p->TypeQuery()))))
      items << KindCaption(int(p->TypeQuery()));
  return items;
}

void TFullQueryBuilder::UpdateAllowedModes() {
  if (FPages.empty())
    return;
  const QStringList items = AllowedModes();
  QStringList now;
  for (int i = 0; i < FQueryType->count(); ++i)
    now << FQueryType->itemText(i);
  // The box is refilled only if its texts differ from the allowed ones. The choice is kept by
  // text, because positions shift as kinds come and go, and signals are blocked so that the refill
  // does not look like a choice.
  if (now != items) {
    const QString current = FQueryType->currentText();
    const QSignalBlocker block(FQueryType);
    FQueryType->clear();
    FQueryType->addItems(items);
    FQueryType->setCurrentIndex(int(items.indexOf(current)));
  }
  // An index of -1 here means that the chosen kind is no longer allowed, or that nothing was
  // chosen. If Select is all that is left, it is chosen and also applied, so the parser does not
  // keep a kind that the box no longer shows.
  if (FQueryType->currentIndex() < 0 && items.size() == 1) {
    FQueryType->setCurrentIndex(0);
    ApplyQueryType();
  }
  if (!FQueryType->isEnabled() && FPages.size() < 2)
    FQueryType->setEnabled(true);
}

void TFullQueryBuilder::ApplyQueryType() {
  TCustomQueryBuilder *main = MainQueryBuilder();
  if (!main || !main->Parser())
    return;
  // The kind is found by its caption, not by the index. A list of Select and Delete has Delete at
  // index 1, though its kind is 3.
  int kind = -1;
  for (int k = 0; k < 4; ++k)
    if (FQueryType->currentText() == KindCaption(k))
      kind = k;
  // An unknown or empty text counts as Select, and the box is moved to match.
  if (kind < 0) {
    FQueryType->setCurrentIndex(0);
    kind = 0;
  }
  // With this option a change of kind drops the conditions, both in the parser and in the panel
  // that shows them. It has to happen before the mode is switched, while the parser still tells
  // the old kind.
  if ((FOptions & (1 << qboClearTabsOnTypeChange)) && kind != int(main->Parser()->TypeQuery())) {
    main->Parser()->WhereItems()->Clear();
    main->WherePanel()->Clear();
    main->WherePanel()->update();
  }
  switch (kind) {
  case 1:
    main->SetInsertMode();
    break;
  case 2:
    main->SetUpdateMode();
    break;
  case 3:
    main->SetDeleteMode();
    break;
  default:
    main->SetSelectMode();
  }
  if (OnChange)
    OnChange();
}

void TFullQueryBuilder::SetOnlySelect(bool V) {
  FOnlySelect = V;
  UpdateAllowedModes();
}

// --- the text of the statement ---------------------------------------------------------------

void TFullQueryBuilder::SetSQL(const QString &Value) {
  // Without a page there is nothing to parse with. The last text given is kept, SQL returns it
  // meanwhile, and CreateWnd passes it back here.
  if (!FWindowCreated) {
    FPendingSQL = Value;
    FHasPendingSQL = true;
    return;
  }
  Clear();
  TCustomQueryBuilder *main = MainQueryBuilder();
  TQBSelectParser *parser = main->Parser();
  // Its destructor brings the type box in line with the kind that was parsed. As a local object it
  // does so on each way out, also when a parser raises an error halfway; a kind that is not on the
  // list gives -1, which qMax turns into Select.
  struct TKindBox {
    TFullQueryBuilder *B;
    ~TKindBox() {
      if (TQBSelectParser *p = B->MainParser())
        B->FQueryType->setCurrentIndex(
            qMax(0, int(B->AllowedModes().indexOf(KindCaption(int(p->TypeQuery()))))));
      B->UpdateAllowedModes();
    }
  } kindBox{this};
  parser->ChangeSuccess(true, true);
  TQBSQLScanner *scanner = parser->Scanner();
  // The main text starts the statement, so its positions begin at zero; the branches below get
  // offsets instead, since their scanners see only part of the text.
  scanner->SetPrevPosition(0);
  scanner->SetPrevLineNo(0);
  scanner->SetPrevLinePos(0);
  SubQueryParentName.clear();
  main->SetSQL(Value);
  SetActiveQueryBuilder(main->Name());
  // Each UNION branch is a page of its own, read from its SELECT on with the
  // positions of the whole statement.
  TCustomQueryBuilder *last = main;
  // A parser left in this state has stopped at a UNION. The new page gets all the remaining text
  // and stops in turn at the next one, so the loop handles one mark per round until a branch reads
  // to the end.
  while (last->Parser()->State() == ssUnion) {
    TQBSQLScanner *from = last->Parser()->Scanner();
    // Token positions count from 1, hence the minus 1 in the cut. If the first branch ends with
    // start 21 and offset 0, the next text begins at character 21 and its offset is 21 + 0 - 1 =
    // 20; a start of 11 there then leads to 30.
    const int start = from->TokenStart();
    const int lineNo = from->TokenLineNo();
    const int linePos = from->TokenColumn();
    const int offset = from->PrevPosition();
    const bool unionAll = last->Parser()->UnionAll();
    const QString text = from->Expression().mid(start - 1);
    TCustomQueryBuilder *page = AddQueryBuilder(true);
    try {
      TQBSQLScanner *to = page->Parser()->Scanner();
      to->SetPrevPosition(start + offset - 1);
      to->SetPrevLineNo(lineNo - 1);
      to->SetPrevLinePos(linePos - 1);
      SubQueryParentName.clear();
      page->SetSQL(text);
      main->Parser()->ChangeSuccess(false, page->Parser()->Success());
    } catch (...) {
      // The node is deleted first, as it would otherwise be left holding a pointer to a freed
      // page. Branches read before the error stay, and the error goes on to the caller.
      delete NodeOf(page);
      FreePage(page);
      throw;
    }
    // AddQueryBuilder marked the page by the default setting; the statement's own word replaces
    // it. The parser in front of the mark is the one that read ALL, but the flag is kept on the
    // page after it.
    SetUnionAll(page, unionAll);
    last = page;
  }
  SelectNode(FQueryTree->topLevelItem(0));
}

// Writes a keyword in the main parser's style, or unchanged if there is no parser.
QString TFullQueryBuilder::Keyword(const QString &S) const {
  return MainParser() ? MainParser()->ProcessKeyword(S) : S;
}

QString TFullQueryBuilder::SQL() {
  // Before the widget is first shown this gives the stored text, exactly as SetSQL received it.
  if (FPages.empty())
    return FHasPendingSQL ? FPendingSQL : QString();
  QString T = MainQueryBuilder()->SQL();
  // A lone page, or a statement that is not a SELECT, is just the text of the main page; the other
  // pages are not merged in here.
  if (T.isEmpty() || PageNames().size() < 2 || TypeQuery() != tqSelect)
    return T;
  struct TPart {
    TCustomQueryBuilder *Builder;
    QString Text;
  };
  QList<TPart> parts;
  for (int i = 0; i < FQueryTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = FQueryTree->topLevelItem(i);
    TCustomQueryBuilder *b = BuilderOf(node);
    if (!b)
      continue;
    // A branch with no text is left out, so that no UNION is written with nothing on one side. If
    // all are empty, T stays what the main page gave.
    const QString text = b->SQL();
    if (!text.isEmpty())
      parts.append({b, MergeSubQueries(text, node)});
  }
  bool firstNode = true;
  for (int i = 0; i < parts.size(); ++i) {
    TCustomQueryBuilder *b = parts[i].Builder;
    QString merged = parts[i].Text;
    // Brackets come into question only when at least two branches have text; the parser decides,
    // and is told whether its branch is the last one.
    if (parts.size() > 1 && b->Parser()->NeedsUnionBrackets(i == parts.size() - 1))
      merged = QLatin1Char('(') + merged.trimmed() + QLatin1Char(')') + CRLF;
    // The first branch with text gets no UNION before it, even if its page is a union branch
    // because the main page was empty.
    if (firstNode) {
      T = merged;
      firstNode = false;
      continue;
    }
    T += CRLF + Keyword(QStringLiteral("UNION"));
    if (b->UnionAll())
      T += QLatin1Char(' ') + Keyword(QStringLiteral("ALL"));
    T += CRLF + CRLF + merged;
  }
  return T;
}

// Gives the text before the point where a further FROM entry can go. The words are tried in the
// order listed, not by position: with INNER JOIN followed by WHERE the cut is at WHERE and the
// join stays in the head. "SELECT * FROM a\r\nWHERE x" gives "SELECT * FROM a,\r\n" with Comma and
// "SELECT * FROM a\r\n" without.
QString TFullQueryBuilder::Head(const QString &T, bool Comma) {
  QString head = T;
  for (const char *word : {"WHERE", "GROUP BY", "ORDER BY", "INNER ", "LEFT ", "RIGHT ", "OUTER "}) {
    const int at = FindCI(T, QLatin1String(word));
    if (at >= 0) {
      head = T.left(at);
      break;
    }
  }
  if (Comma)
    return AddComma(head);
  return head.trimmed() + CRLF;
}

// Gives what Head cut off, on a new line with two blanks before it, or an empty text if nothing
// was cut. Head must be asked without a comma here, since a comma would not be found in T.
QString TFullQueryBuilder::Tail(const QString &T) {
  const QString head = Head(T, false);
  if (head.trimmed() == T.trimmed())
    return QString();
  const QString rest = ReplaceFirst(T, head, CRLF).trimmed();
  // The head was trimmed: its text before the cut is found without the
  // trailing blanks.
  QString tail = rest;
  // Head ends in CRLF, which T need not have at that place. For "SELECT * FROM a WHERE x" the
  // replacement finds nothing and leaves T whole; the trimmed head is then found at 0 and "WHERE
  // x" follows it.
  if (rest == T.trimmed()) {
    const QString plain = head.trimmed();
    const int at = int(T.indexOf(plain));
    tail = at < 0 ? rest : T.mid(at + plain.size()).trimmed();
  }
  return CRLF + QStringLiteral("  ") + tail;
}

QString TFullQueryBuilder::AddComma(const QString &T) {
  if (T.isEmpty())
    return QString();
  // The comma belongs before the line break: "a\r\n" becomes "a,\r\n", and "a" gives the same. An
  // empty text stays empty, so no lone comma is written.
  if (T.endsWith(CRLF))
    return T.left(T.size() - 2) + QLatin1Char(',') + CRLF;
  return T + QLatin1Char(',') + CRLF;
}

// Tells whether the text still has to be wrapped. A closing bracket, a blank and the alias,
// followed by a comma, a line break or a blank, means that it was done already: "(SELECT 1)
// s,\r\n" gives false for "s". Letter case is ignored.
bool TFullQueryBuilder::NotAliased(const QString &Alias, const QString &T) {
  const QString up = T.toUpper();
  const QString a = Alias.toUpper();
  return !up.contains(QStringLiteral(") ") + a + QLatin1Char(',')) &&
         !up.contains(QStringLiteral(") ") + a + CRLF) &&
         !up.contains(QStringLiteral(") ") + a + QLatin1Char(' '));
}

void TFullQueryBuilder::EmbedFromSubQueries(const QString &SQL, bool &HasOtherTables,
                                            QString &Result, bool &Embedded,
                                            TCustomQueryBuilder *Builder) {
  // The unchanged text is the answer for the early return. Otherwise names of sub-query pages are
  // taken out of the FROM list, where Merge adds their text, and a joined one is replaced by its
  // text at once.
  Result = SQL;
  if (FPages.empty() || !Builder || !Builder->Parser())
    return;
  const auto isQueryAlias = [this](const QString &Name) {
    for (TCustomQueryBuilder *p : FPages)
      if (!p->QueryAlias().isEmpty() && SameQueryAlias(p->QueryAlias(), Name))
        return true;
    return false;
  };
  TQBSelectParser *parser = Builder->Parser();
  const QString S = parser->TableDefs()->Script();
  const int fromAt = FindCI(S, QStringLiteral("FROM"));
  const QString pre = fromAt < 0 ? S : S.left(fromAt);
  QString from = fromAt < 0 ? QString() : S.mid(fromAt);
  QString joins;
  HasOtherTables = false;
  // Cuts at the word JOIN itself, so INNER or LEFT stays at the end of the FROM part; the two
  // parts are put together in the same order below.
  const int joinAt = FindCI(from, QStringLiteral("JOIN"));
  if (joinAt >= 0) {
    joins = from.mid(joinAt);
    from = from.left(joinAt);
  }
  for (int i = 0; i < parser->TableDefs()->Count(); ++i) {
    TQBTableDef *def = parser->TableDefs()->Items(i);
    if (def->IsEmptyName())
      continue;
    const QString name = def->Name();
    if (!isQueryAlias(name)) {
      HasOtherTables = FindCI(from, name) >= 0;
      continue;
    }
    const QString alias = def->Alias().isEmpty() ? name : def->Alias();
    // A sub-query used under an alias different from its own name is left in the FROM list as it
    // is.
    if (!SameQueryAlias(name, alias))
      continue;
    const QString Q = parser->Scanner()->ProcessName(alias);
    // The longest form is tried first, so that name, comma and line break go together. With the
    // shorter "s," tried first, an empty line would be left behind.
    for (const QString &cut : {Q + QLatin1Char(',') + CRLF, Q + QLatin1Char(','), Q + CRLF}) {
      if (from.contains(cut)) {
        from = ReplaceFirst(from, cut, QString());
        break;
      }
    }
    TCustomQueryBuilder *page = FindQueryBuilder(alias);
    const QString joinQ = QStringLiteral("JOIN ") + Q;
    // "JOIN s ON" becomes "JOIN (SELECT ...) AS s  ON". Embedded then tells Merge that the child
    // is already in the text and must not be added to FROM again.
    if (page && joins.contains(joinQ)) {
      joins = ReplaceFirst(joins, joinQ,
                           QStringLiteral("JOIN (") + page->SQL().trimmed() + QStringLiteral(") ") +
                               Keyword(QStringLiteral("AS")) + QLatin1Char(' ') + Q +
                               QLatin1Char(' '));
      Embedded = true;
    }
  }
  // An empty table script cannot be located in the text, so Result keeps the whole statement in
  // that case.
  if (!S.isEmpty())
    Result = ReplaceFirst(SQL, S,
                          pre + QLatin1Char(' ') + from +
                              (joins.isEmpty() ? QString() : QLatin1Char(' ') + joins));
  // HasOtherTables makes Head add a comma; a text that already ends in one must not get a second.
  if (HasOtherTables && Result.trimmed().endsWith(QLatin1Char(',')))
    HasOtherTables = false;
}

// True if a table entry on another page has this page's parser as its source. That page's own text
// then already contains the sub-query.
bool TFullQueryBuilder::WrittenByParser(const TCustomQueryBuilder *Page) const {
  if (!Page || !Page->Parser())
    return false;
  for (TCustomQueryBuilder *p : FPages) {
    if (p == Page || !p->Parser())
      continue;
    TQBTableDefs *defs = p->Parser()->TableDefs();
    for (int i = 0; i < defs->Count(); ++i)
      if (defs->Items(i)->DataParser() == Page->Parser())
        return true;
  }
  return false;
}

// Adds one page to the text gathered so far. With Child true M is the parent of N, and N's text
// goes into M's FROM clause; otherwise both are siblings and are listed with a comma between them.
// Acc stands for what was merged before, and pages without an alias get their name as one.
QString TFullQueryBuilder::Merge(QString Acc, QTreeWidgetItem *N, bool Child, QTreeWidgetItem *M) {
  if (ImageOf(N) != 0 || ImageOf(M) != 0)
    return QString();
  TCustomQueryBuilder *A = BuilderOf(N), *B = BuilderOf(M);
  // A derived table read from text is written by its parent's parser.
  if (WrittenByParser(A) || (!Child && WrittenByParser(B)))
    return Acc;
  // The blank is needed by NotAliased: gathered text often ends in ") s", and the alias is
  // recognized there only if a blank, a comma or a line break follows it. Without it that part
  // would be wrapped twice.
  if (!Acc.isEmpty())
    Acc += QLatin1Char(' ');
  if (!A || !B)
    return Acc;
  QString TB = B->SQL(), TA = A->SQL();
  if (A->QueryAlias().isEmpty())
    A->SetAlias(A->Name());
  if (B->QueryAlias().isEmpty())
    B->SetAlias(B->Name());
  const bool emptyB = TB.isEmpty();
  bool wrapA = true, wrapB = false, hasOther = true, embedded = false;
  if (!TB.isEmpty()) {
    QString result;
    EmbedFromSubQueries(TB, hasOther, result, embedded, B);
    TB = result;
  }
  // Decides which side the gathered text replaces. For a parent it is the child's side. For
  // siblings without gathered text both are wrapped afresh, from B's own text; otherwise Acc takes
  // M's side if M is empty or has children, and N's side if not. Text that already carries its
  // alias is not wrapped again.
  if (Child) {
    if (!Acc.trimmed().isEmpty()) {
      TA = Acc;
      wrapA = NotAliased(A->QueryAlias(), Acc);
    }
  } else if (Acc.trimmed().isEmpty()) {
    TB = B->SQL();
    wrapB = !emptyB;
  } else if (emptyB || M->childCount() > 0) {
    TB = Acc;
    wrapB = NotAliased(B->QueryAlias(), Acc);
  } else {
    TA = Acc;
    wrapA = NotAliased(A->QueryAlias(), TA);
    wrapB = true;
  }
  // A page without text of its own still needs a frame to hold the child, which GetExpressionEx
  // supplies. In the parent case the first "*" gives way to the child's query fields, by alias
  // where there is one and by script if not: "a" and "b" give "a,b".
  if (TB.isEmpty()) {
    TB = B->Parser()->GetExpressionEx();
    if (Child) {
      QStringList columns;
      TQBTableDefs *defs = A->Parser()->TableDefs();
      for (int t = 0; t < defs->Count(); ++t)
        for (int f = 0; f < defs->Items(t)->FieldDefs()->Count(); ++f) {
          TQBFieldDef *field = defs->Items(t)->FieldDefs()->Items(f);
          if (field->IsQuery())
            columns << (field->StoredAlias().isEmpty() ? field->Script() : field->StoredAlias());
        }
      if (!columns.isEmpty())
        TB = ReplaceFirst(TB, QStringLiteral("*"), columns.join(QLatin1Char(',')));
    }
  }
  const auto processName = [](TCustomQueryBuilder *X) {
    return X->Parser()->Scanner()->ProcessName(X->QueryAlias());
  };
  if (wrapA && !A->QueryAlias().isEmpty() && !TA.isEmpty())
    TA = QLatin1Char('(') + TA.trimmed() + QStringLiteral(") ") + processName(A);
  if (wrapB && !B->QueryAlias().isEmpty() && !TB.isEmpty())
    TB = QLatin1Char('(') + TB.trimmed() + QStringLiteral(") ") + processName(B);
  // With nothing to add, no comma may be left waiting. It is removed only if it is the one comma
  // in the text and stands at its end, as in "SELECT * FROM t,".
  if (TA.isEmpty()) {
    hasOther = false;
    const QString t = TB.trimmed();
    if (!t.isEmpty() && t.indexOf(QLatin1Char(',')) == t.size() - 1)
      TB = t.left(t.size() - 1);
  }
  // With TB "SELECT * FROM t\r\nWHERE x" and TA "(SELECT 1) s" the result is "SELECT * FROM
  // t,\r\n(SELECT 1) s\r\n  WHERE x". An empty parent has no table before the child and so gets no
  // comma, and an embedded child is in TB already.
  if (Child) {
    if (emptyB)
      return Head(TB, false) + TA + Tail(TB);
    if (embedded)
      return TB;
    return Head(TB, hasOther) + TA + Tail(TB);
  }
  // For siblings M's text comes first, as in "(...) b,\r\n(...) a". This list becomes Acc and is
  // put into the parent's FROM in a later call.
  return AddComma(TB) + TA;
}

// Folds the pages below N into one text, from the bottom up. A node without children, or a walk
// that gathers nothing, gives T back.
QString TFullQueryBuilder::MergeSubQueries(const QString &T, QTreeWidgetItem *N) {
  if (FPages.empty() || !N || N->childCount() == 0)
    return T;
  QTreeWidgetItem *C = N->child(0);
  // Finds the starting leaf: down to the first child where there is one, else on to the next
  // sibling, until neither exists. With children a and b under N, and b1 under b, the walk is a,
  // b, b1.
  for (;;) {
    if (C->childCount() > 0) {
      C = C->child(0);
      continue;
    }
    QTreeWidgetItem *parent = C->parent();
    const int i = parent ? parent->indexOfChild(C) : FQueryTree->indexOfTopLevelItem(C);
    const int count = parent ? parent->childCount() : FQueryTree->topLevelItemCount();
    if (i + 1 < count) {
      C = parent ? parent->child(i + 1) : FQueryTree->topLevelItem(i + 1);
      continue;
    }
    break;
  }
  QString acc;
  while (C && C->parent()) {
    QTreeWidgetItem *parent = C->parent();
    const int at = parent->indexOfChild(C);
    // First the siblings after C, then those before it, are gathered into one list; after that the
    // list goes into the parent. The order matters, as the parent's FROM clause is filled once per
    // level.
    for (int x = at + 1; x < parent->childCount(); ++x)
      acc = Merge(acc, parent->child(x), false, C);
    for (int x = at - 1; x >= 0; --x)
      acc = Merge(acc, C, false, parent->child(x));
    if (C != N)
      acc = Merge(acc, C, true, parent);
    // Up one level, to the first node there; N's own level ends the walk.
    if (parent == N || !parent->parent())
      break;
    // Goes on with the first node of the parent's level. The check above stops at N, so the walk
    // does not reach N's own siblings.
    C = parent->parent()->child(0);
  }
  return acc.trimmed().isEmpty() ? T : acc;
}

QString TFullQueryBuilder::SubQueryAliasSQLText(const QString &AAlias) {
  if (AAlias.isEmpty())
    return QString();
  TCustomQueryBuilder *page = nullptr;
  for (TCustomQueryBuilder *p : FPages)
    if (p->QueryAlias() == AAlias) {
      page = p;
      break;
    }
  // Runs only if no alias matched exactly; the loop condition ends it at once when page is already
  // set.
  for (auto it = FPages.begin(); !page && it != FPages.end(); ++it)
    if (SameQueryAlias((*it)->QueryAlias(), AAlias))
      page = *it;
  if (!page)
    return QString();
  QString T = page->SQL();
  QTreeWidgetItem *node = NodeOf(page);
  // A page that is not in the tree has no children to merge, so its own text is the answer.
  if (!node)
    return T;
  QTreeWidgetItem *parent = node->parent();
  const int from = parent ? parent->indexOfChild(node) : FQueryTree->indexOfTopLevelItem(node);
  const int count = parent ? parent->childCount() : FQueryTree->topLevelItemCount();
  for (int i = from; i < count; ++i) {
    QTreeWidgetItem *n = parent ? parent->child(i) : FQueryTree->topLevelItem(i);
    if (n->childCount() > 0)
      T = MergeSubQueries(T, n);
  }
  return T;
}

// --- sub-query tables ----------------------------------------------------------------------

bool TFullQueryBuilder::RefreshSubQueryFields() {
  bool refreshed = false;
  if (FPages.size() < 2)
    return false;
  for (int i = int(FPages.size()) - 1; i >= 0; --i) {
    TCustomQueryBuilder *p = FPages[i];
    if (p->QueryAlias().isEmpty() || !p->NeedRefreshQueryFields() || !p->Parser() ||
        !p->Parser()->IsSubQueryAlias(p->QueryAlias()))
      continue;
    // The mark is cleared before the text is fetched, so a page that yields no text or has no
    // handler is not tried again at each call, but only once it is marked anew.
    p->SetNeedRefreshQueryFields(false);
    const QString text = SubQueryAliasSQLText(p->QueryAlias());
    if (text.isEmpty() || !OnGetTableFields)
      continue;
    TDataSet *ds = nullptr;
    TParams *params = nullptr;
    // The handler is given the sub-query's whole SELECT in place of a table name, and answers with
    // a data set whose fields are the columns of the sub-query. No data set means that the box
    // stays as it is.
    OnGetTableFields(text, ds, params);
    if (ds) {
      CheckSubQueryTable(p->QueryAlias(), ds, true, true);
      refreshed = true;
    }
  }
  return refreshed;
}

void TFullQueryBuilder::CheckSubQueryTable(const QString &Alias, TDataSet *ADataSet, bool IsAdd,
                                           bool NeedRefreshFields) {
  QTreeWidgetItem *node = FindNode(Alias);
  // A top-level query has no outer page to hold a box, and a parent with picture 1 takes no
  // derived tables.
  if (!node || !node->parent() || ImageOf(node->parent()) != 0)
    return;
  TCustomQueryBuilder *parent = BuilderOf(node->parent());
  if (!parent)
    return;
  // On removal the page is deleted only if the outer page has a table of that name; otherwise
  // nothing happens.
  if (!IsAdd) {
    if (parent->Tables()->FindByName(Alias))
      DeleteQueryBuilder(Alias);
    return;
  }
  // Adding needs a data set to take columns from, and an outer page that already has at least one
  // box.
  if (parent->Tables()->Count() == 0 || !ADataSet)
    return;
  TQBTable *box = parent->Tables()->FindByAlias(parent->Parser()->ProcessFunction(Alias));
  if (!box) {
    parent->Tables()->AddTable(Alias, Alias, ADataSet);
  } else if (NeedRefreshFields) {
    // The box takes the sub-query's columns in place: its ticks, its links
    // and its place in the statement stay.
    box->ReloadFields(ADataSet);
    parent->WorkArea()->Repaint();
  }
}

// --- settings --------------------------------------------------------------------------------

void TFullQueryBuilder::SetAllFieldsSorted(bool V) {
  // This setter and those after it both store the value and pass it on: the stored one is what
  // SetupPage gives to pages made later.
  FAllFieldsSorted = V;
  for (TCustomQueryBuilder *p : FPages)
    p->SetAllFieldsSorted(V);
}

void TFullQueryBuilder::SetOptions(TQBOptions V) {
  FOptions = V;
  for (TCustomQueryBuilder *p : FPages)
    p->SetOptions(V);
}

void TFullQueryBuilder::SetVisibleTabs(TQBVisibleTabs V) {
  // The same tabs again leave each page on the tab it shows.
  if (V == FVisibleTabs)
    return;
  FVisibleTabs = V;
  for (TCustomQueryBuilder *p : FPages)
    p->SetVisibleTabs(V);
}

void TFullQueryBuilder::SetBoxFont(const QFont &Font) {
  // A copy is kept. Until this is called the pointer is null, and SetupPage then leaves new pages
  // with their own font.
  FBoxFont = std::make_unique<QFont>(Font);
  for (TCustomQueryBuilder *p : FPages)
    p->WorkArea()->SetBoxFont(Font);
}

void TFullQueryBuilder::SetUseIcons(bool V) {
  FUseIcons = V;
  // A size of zero takes away the space for the pictures as well. Nodes and tabs each carry their
  // picture number, so switching the icons on again restores the right ones.
  FQueryTree->setIconSize(V ? QSize(16, 16) : QSize(0, 0));
  for (QTreeWidgetItemIterator it(FQueryTree); *it; ++it)
    (*it)->setIcon(0, V ? QueryImage(ImageOf(*it)) : QIcon());
  for (int i = 0; i < FQueryPages->count(); ++i)
    FQueryPages->setTabIcon(
        i, V ? QueryImage(FQueryPages->widget(i)->property(SheetImageProperty).toInt()) : QIcon());
}

// The argument is not needed, because ApplyOldLook reads the present state from the style.
void TFullQueryBuilder::ApplyOldStyleLook(bool) {
  ApplyOldLook();
}

void TFullQueryBuilder::ApplyOldLook() {
  // In the old look the tree and the tab bar are hidden while there is just one page. With a
  // second page both are shown whatever the look, since there would be no other way to reach it.
  const bool old = FStyle->OldStyleLook();
  FQueryTreePanel->setVisible(!old || FPages.size() > 1);
  if (FPages.size() <= 1)
    FQueryPages->tabBar()->setVisible(!old);
  else
    FQueryPages->tabBar()->setVisible(true);
}

// --- the tree's menu -----------------------------------------------------------------------

TQBTable *TFullQueryBuilder::DerivedTableBox(QTreeWidgetItem *Node) const {
  // A derived table's page is named by its alias, as its box is.
  TCustomQueryBuilder *outer = Node->parent() ? BuilderOf(Node->parent()) : nullptr;
  if (!BuilderOf(Node) || !outer || !outer->Parser())
    return nullptr;
  TQBTable *box = outer->Tables()->FindByAlias(outer->Parser()->ProcessFunction(Node->text(0)));
  // An ordinary table can have the same alias as the page, so only a box that stands for a
  // sub-query is accepted; the menu closes the box it gets from here.
  return box && box->IsSubQueryBox() ? box : nullptr;
}

bool TFullQueryBuilder::CanAddFromSubQuery(QTreeWidgetItem *Node) const {
  // Starts at 1 because the main page is never a union branch. One union anywhere rules out
  // derived tables.
  for (size_t i = 1; i < FPages.size(); ++i)
    if (FPages[i]->IsUnion())
      return false;
  return ActiveQueryBuilder() && FAllowFromSubqueries && Node && Node == FQueryTree->topLevelItem(0);
}

TQBPopupMenu *TFullQueryBuilder::TreeMenu() {
  // The menu is built anew for the current node at each call. Its entries hold that node and its
  // page as bare pointers, so a menu built before the tree changed must not be used afterwards.
  FpmTree->Clear();
  QTreeWidgetItem *node = FQueryTree->currentItem();
  if (!node)
    return FpmTree;
  // Unions and derived tables exclude each other in this menu: one derived page removes the union
  // entries, and CanAddFromSubQuery refuses once a union exists.
  bool noFromSub = true;
  for (TCustomQueryBuilder *p : FPages)
    if (p->FromSubQuery())
      noFromSub = false;
  const bool topSelect = !node->parent() && TypeQuery() == tqSelect;
  const bool notFirst = node != FQueryTree->topLevelItem(0);
  // The kind is tested again at the click, since it may have changed after the menu was built.
  const auto addSub = [this] {
    if (TypeQuery() == tqSelect)
      AddSubQueryBuilder(false, true, QString(), QString());
  };
  if (topSelect) {
    if (noFromSub)
      FpmTree->Add(GetMessageString(QStringLiteral("sAddUnion"), QStringLiteral("Add union")), 0,
                   false, [this] {
                     if (TypeQuery() == tqSelect)
                       AddQueryBuilder(true);
                   });
    if (CanAddFromSubQuery(node))
      FpmTree->Add(GetMessageString(QStringLiteral("sAddSubquery"), QStringLiteral("Add subquery")),
                   0, false, addSub);
  }
  if (notFirst) {
    const QString caption =
        node->parent()
            ? GetMessageString(QStringLiteral("sDeleteSubquery"), QStringLiteral("Delete subquery"))
            : GetMessageString(QStringLiteral("sDeleteUnion"), QStringLiteral("Delete union"));
    FpmTree->Add(caption, 0, false, [this, node] {
      if (!QBConfirmation(
              GetMessageString(QStringLiteral("sSureDeleteQuery"),
                               QStringLiteral("Are you sure you want to delete query?"))))
        return;
      // A derived table goes with its box on the outer page: closing the
      // box takes the page along, and a page without its box would leave
      // the outer query naming a table that is no longer there.
      if (TQBTable *box = DerivedTableBox(node)) {
        // The outer page is made the active one before its box is closed.
        SelectNode(node->parent());
        box->Close();
        return;
      }
      DeleteQueryBuilder(node->text(0));
    });
    if (CanAddFromSubQuery(node))
      FpmTree->Add(GetMessageString(QStringLiteral("sAddSubquery"), QStringLiteral("Add subquery")),
                   0, false, addSub);
  }
  // The switch is for union branches after the first. It reads the flag at the moment of the
  // click, while the check mark comes from the node's text, which SetUnionAll keeps in step.
  if (!node->parent() && notFirst && noFromSub) {
    FpmTree->Add(QStringLiteral("-"), 0, false, nullptr);
    TCustomQueryBuilder *page = BuilderOf(node);
    QAction *item = FpmTree->Add(
        GetMessageString(QStringLiteral("sUnionAll"), QStringLiteral("Union All")), 0, true,
        [this, page] { SetUnionAll(page, !page->UnionAll()); });
    item->setChecked(node->text(0).contains(QLatin1String("[union all]")));
  }
  return FpmTree;
}

void TFullQueryBuilder::ShowTreeMenu(const QPoint &Pos) {
  // The node under the pointer becomes current first, because TreeMenu works on the current node.
  // A click on empty space keeps the node that was current.
  if (QTreeWidgetItem *node = FQueryTree->itemAt(Pos))
    SelectNode(node);
  TreeMenu();
  // An empty menu is not opened. Pos is relative to the viewport, not to the tree widget, so the
  // viewport has to map it.
  if (FpmTree->GetItemCount() > 0)
    FpmTree->popup(FQueryTree->viewport()->mapToGlobal(Pos));
}

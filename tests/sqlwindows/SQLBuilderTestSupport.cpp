/*
 * Operates the query builder inside a TQueryBuilderFrame for tests that name boxes, columns and
 * rows instead of holding its objects. The functions go from the frame to the work area or panel
 * concerned; some send real mouse and key events, others call the component directly. Many that
 * change something process pending events before returning, so the caller can read the result at
 * once. Where a function returns something, a failed lookup shows as false, -1 or an empty value
 * and has to be checked by the caller. Row and column numbers are passed on unchecked.
 */
#include "tests/sqlwindows/SQLBuilderTestSupport.h"

#include "querybuilder/components/QBData.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBOrderPanel.h"
#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBWherePanel.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBWindow.h"
#include "sqlwindows/QueryBuilderFm.h"
#include "querybuilder/components/QBFloatPanel.h"
#include "querybuilder/components/QBProc.h"
#include "platform/db/DB.h"
#include "tests/support/MemoryDataSet.h"

#include <deque>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace qbwin {

namespace {

// An alias wins over a table name, so a box is found by the name it goes by before one that merely
// shows the same table. Null if neither matches. The search covers the frame's QueryBuilder(), not
// the active page that CheckPageColumn uses.
TQBTable *Box(TQueryBuilderFrame *F, const QString &name) {
  TCustomQueryBuilder *b = F->QueryBuilder();
  TQBTable *t = b->Tables()->FindByAlias(name);
  return t ? t : b->Tables()->FindByName(name);
}

} // namespace

// Renames through the caption's in-place editor, as a user does. True means that the editor opened
// and closed again; whether the box now carries the new name is for the caller to check.
bool RenameBox(TQueryBuilderFrame *F, const QString &Name, const QString &NewName) {
  TQBTable *t = Box(F, Name);
  if (!t)
    return false;
  TQBWorkArea *area = F->QueryBuilder()->WorkArea();
  // The caption's rectangle is in work area coordinates and the click needs viewport ones. With
  // the centre at x = 300 and the area scrolled by 100, the click goes to x = 200.
  const QPoint at = t->CaptionTextRect().center() - QPoint(area->ScrollX(), area->ScrollY());
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, at);
  QLineEdit *edit = area->EditName();
  if (!edit->isVisible())
    return false;
  // The old name is selected so that typing replaces it.
  edit->selectAll();
  QTest::keyClicks(edit, NewName);
  QTest::keyClick(edit, Qt::Key_Return);
  QCoreApplication::processEvents();
  // An editor still open after Return counts as a failed rename.
  return !edit->isVisible();
}

// Deletes through the box's context menu. Success is judged by looking the name up again, so a
// second box that answers to the same name makes the result false.
bool DeleteBox(TQueryBuilderFrame *F, const QString &Name) {
  TQBTable *t = Box(F, Name);
  if (!t)
    return false;
  TQBWorkArea *area = F->QueryBuilder()->WorkArea();
  const QPoint at = t->CaptionTextRect().center() - QPoint(area->ScrollX(), area->ScrollY());
  QTest::mouseClick(area->viewport(), Qt::RightButton, {}, at);
  QAction *remove = nullptr;
  // The command is found by its caption, so changing the menu text makes this function return
  // false.
  for (QAction *a : area->pmObject()->actions())
    if (a->text() == QLatin1String("Delete"))
      remove = a;
  if (!remove)
    return false;
  // The menu is closed by hand because the action is triggered directly and not by a click in the
  // menu.
  area->pmObject()->hide();
  remove->trigger();
  QCoreApplication::processEvents();
  return !Box(F, Name);
}

int BoxCount(TQueryBuilderFrame *F) {
  return F->QueryBuilder()->Tables()->Count();
}

QRect BoxBounds(TQueryBuilderFrame *F, const QString &Name) {
  TQBTable *t = Box(F, Name);
  return t ? t->BoundsRect() : QRect();
}

// -1 stands for a missing box, which keeps it apart from a box that shows no rows.
int BoxRows(TQueryBuilderFrame *F, const QString &Name) {
  TQBTable *t = Box(F, Name);
  return t ? t->CountVisibleItem() : -1;
}

void SetBoxLeft(TQueryBuilderFrame *F, const QString &Name, int Left) {
  if (TQBTable *t = Box(F, Name))
    t->SetLeft(Left);
}

// True says that the column was found, not that the check was accepted; ColumnChecked tells that.
bool CheckColumn(TQueryBuilderFrame *F, const QString &Name, const QString &Column, bool On) {
  TQBTable *t = Box(F, Name);
  TQBListItem *item = t ? t->GetFieldItem(Column) : nullptr;
  if (!item)
    return false;
  item->SetChecked(On);
  return true;
}

// A missing box or column also reads as unchecked, so a false here proves little unless the column
// is known to exist.
bool ColumnChecked(TQueryBuilderFrame *F, const QString &Name, const QString &Column) {
  TQBTable *t = Box(F, Name);
  TQBListItem *item = t ? t->GetFieldItem(Column) : nullptr;
  return item && item->Checked();
}

bool Link(TQueryBuilderFrame *F, const QString &Box1, const QString &Column1, const QString &Box2,
          const QString &Column2) {
  TQBTable *a = Box(F, Box1), *b = Box(F, Box2);
  if (!a || !b)
    return false;
  // The boxes are checked above; the column items go to AddLink as they were found, and its result
  // decides the answer.
  return F->QueryBuilder()->Links()->AddLink(a, b, a->GetFieldItem(Column1),
                                             b->GetFieldItem(Column2)) != nullptr;
}

int LinkCount(TQueryBuilderFrame *F) {
  return F->QueryBuilder()->Links()->Count();
}

QString LinkHint(TQueryBuilderFrame *F, int Index) {
  TQBLink *l = F->QueryBuilder()->Links()->Link(Index);
  return l ? l->Hint() : QString();
}

QList<QPoint> LinkPoints(TQueryBuilderFrame *F, int Index) {
  TQBLink *l = F->QueryBuilder()->Links()->Link(Index);
  return l ? l->Points() : QList<QPoint>();
}

// Sets the kind, given as the number of a TQBJoinKind, on the link's own join and on all join
// definitions of the parser. With several links the second part is not limited to the one at
// Index.
void SetLinkKind(TQueryBuilderFrame *F, int Index, int Kind) {
  TQBLink *l = F->QueryBuilder()->Links()->Link(Index);
  if (!l)
    return;
  l->Join()->SetKind(TQBJoinKind(Kind));
  TQBJoinDefs *joins = F->QueryBuilder()->Parser()->JoinDefs();
  for (int i = 0; i < joins->Count(); ++i)
    joins->Items(i)->SetKind(TQBJoinKind(Kind));
}

QStringList PageNames(TQueryBuilderFrame *F) {
  return F->FullQueryBuilder()->PageNames();
}

QString BuilderSQL(TQueryBuilderFrame *F) {
  return F->QueryBuilder()->SQL();
}

void SetBoxFont(TQueryBuilderFrame *F) {
  F->QueryBuilder()->WorkArea()->SetBoxFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void ShowTab(TQueryBuilderFrame *F, int Tab) {
  F->QueryBuilder()->PropPages()->setCurrentIndex(Tab);
}

// One string per grid row, made of columns 1 to 4 with " | " between them; column 0 is left out.
QStringList SelectionRows(TQueryBuilderFrame *F) {
  TQBSelectGrid *g = F->QueryBuilder()->SelectPanel()->SelectGrid();
  QStringList rows;
  for (int r = 0; r < g->RowCount(); ++r)
    rows << QStringList({g->Text(r, 1), g->Text(r, 2), g->Text(r, 3), g->Text(r, 4)})
                .join(QStringLiteral(" | "));
  return rows;
}

void EditSelection(TQueryBuilderFrame *F, int Row, int Column, const QString &Value) {
  F->QueryBuilder()->SelectPanel()->SelectGrid()->EditCell(Row, Column, Value);
  QCoreApplication::processEvents();
}

// Deletes with Ctrl+Del sent to the tree. The old selection is cleared first, so that only the
// given row is both current and selected when the key arrives. The row must exist.
void DeleteSelectionRow(TQueryBuilderFrame *F, int Row) {
  QTreeWidget *tree = F->QueryBuilder()->SelectPanel()->SelectGrid()->Tree();
  tree->clearSelection();
  tree->setCurrentItem(tree->topLevelItem(Row));
  tree->topLevelItem(Row)->setSelected(true);
  QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
  QCoreApplication::processEvents();
}

void EditCriterion(TQueryBuilderFrame *F, int Row, int Column, const QString &Value) {
  F->QueryBuilder()->WherePanel()->EditCell(Row, Column, Value);
  QCoreApplication::processEvents();
}

QWidget *CriteriaView(TQueryBuilderFrame *F) {
  return F->QueryBuilder()->WherePanel()->viewport();
}

QRect CriteriaGroupWord(TQueryBuilderFrame *F) {
  TQBCriterionPanel *panel = F->QueryBuilder()->WherePanel();
  // value(0) gives null for an empty list, so a panel without rows ends in an empty rectangle.
  TQBCriterionRow *row = panel->VisibleRows().value(0);
  return row ? panel->ElementRect(row->Control(TQBCriterionRow::ceAggregate1)) : QRect();
}

QRect CriteriaGroupRest(TQueryBuilderFrame *F) {
  const QRect word = CriteriaGroupWord(F);
  if (word.isEmpty())
    return word;
  // The strip to the right of the word, up to the view's edge. right() is the last pixel inside a
  // QRect: a word at x = 20 and 30 wide ends at 49, so in a view 400 wide the rest starts at 50
  // and is 350 wide.
  return QRect(word.right() + 1, word.top(), CriteriaView(F)->width() - word.right() - 1,
               word.height());
}

// The criteria as they read on screen, without the group rows. Counting starts after the number
// element, and elements of zero width are skipped because they take no room in the row.
QStringList CriteriaTexts(TQueryBuilderFrame *F) {
  QStringList texts;
  for (TQBCriterionRow *row : F->QueryBuilder()->WherePanel()->VisibleRows()) {
    if (row->IsGroup())
      continue;
    QStringList words;
    for (int i = TQBCriterionRow::ceNumber + 1; i < row->ControlCount(); ++i)
      if (row->Control(i)->Width() > 0)
        words << row->Control(i)->Text().trimmed();
    texts << words.join(QLatin1Char(' '));
  }
  return texts;
}

QString DataCell(TQueryBuilderFrame *F, int Row, int Column) {
  return F->QueryBuilder()->DataPanel()->DataGrid()->Text(Row, Column);
}

void EditData(TQueryBuilderFrame *F, int Row, int Column, const QString &Value) {
  F->QueryBuilder()->DataPanel()->DataGrid()->EditCell(Row, Column, Value);
  QCoreApplication::processEvents();
}

void EditGroupCriterion(TQueryBuilderFrame *F, int Row, int Column, const QString &Value) {
  F->QueryBuilder()->HavingPanel()->EditCell(Row, Column, Value);
  QCoreApplication::processEvents();
}

// Adds a field to the sort order through the panel's buttons. An empty string means success;
// otherwise the result lists the fields on offer, ready for a test's failure message.
QString SortBy(TQueryBuilderFrame *F, const QString &Field, bool Descending) {
  TQBOrderPanel *panel = F->QueryBuilder()->OrderPanel();
  // Refreshed first, so that the search sees the fields of the builder's present state.
  panel->RefreshFields();
  QTreeWidget *list = panel->UnOrderList();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == Field) {
      list->setCurrentItem(list->topLevelItem(i));
      panel->AddButton()->click();
      QCoreApplication::processEvents();
      if (Descending) {
        QTreeWidget *order = panel->OrderList();
        // The field just added is taken to be the last of the sorted list, and the order button
        // acts on the current item.
        order->setCurrentItem(order->topLevelItem(order->topLevelItemCount() - 1));
        panel->OrderButton()->click();
        QCoreApplication::processEvents();
      }
      return QString();
    }
  QStringList offered;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    offered << list->topLevelItem(i)->text(0);
  return QStringLiteral("offered: ") + offered.join(QStringLiteral(", "));
}

QStringList Unsorted(TQueryBuilderFrame *F) {
  QTreeWidget *list = F->QueryBuilder()->OrderPanel()->UnOrderList();
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows << list->topLevelItem(i)->text(0);
  return rows;
}

// Field name and second column of each sorted row, joined by a blank, in list order.
QStringList Sorted(TQueryBuilderFrame *F) {
  QTreeWidget *list = F->QueryBuilder()->OrderPanel()->OrderList();
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(1);
  return rows;
}

void SelectionUp(TQueryBuilderFrame *F, int Row) {
  TQBSelectPanel *panel = F->QueryBuilder()->SelectPanel();
  // The button moves the current item, so the row is made current before the click.
  panel->SelectGrid()->Tree()->setCurrentItem(panel->SelectGrid()->Tree()->topLevelItem(Row));
  QTest::mouseClick(panel->FieldUp(), Qt::LeftButton);
  QCoreApplication::processEvents();
}

void SortedUp(TQueryBuilderFrame *F, int Row) {
  TQBOrderPanel *panel = F->QueryBuilder()->OrderPanel();
  panel->OrderList()->setCurrentItem(panel->OrderList()->topLevelItem(Row));
  QTest::mouseClick(panel->UpButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
}

// Adds a procedure box with one integer result column and an integer input for each name given.
bool AddProcBox(TQueryBuilderFrame *F, const QString &Name, const QStringList &Inputs) {
  struct TProcData {
    tessaly::test::MemoryDataSet Columns;
    TParams Params;
  };
  // AddProc gets pointers to the columns and parameters, so they are kept until the program ends.
  // Each set has its own allocation, and its address stays the same as the deque grows.
  static std::deque<std::unique_ptr<TProcData>> kept;
  kept.push_back(std::make_unique<TProcData>());
  TProcData &data = *kept.back();
  data.Columns.AddColumn(QStringLiteral("result"), ftInteger, 0);
  for (const QString &input : Inputs)
    data.Params.CreateParam(ftInteger, input, ptInput);
  return F->QueryBuilder()->Tables()->AddProc(Name, QString(), &data.Columns, &data.Params) !=
         nullptr;
}

// Calls the work area's parameter handler for an input of a procedure box. False also when the box
// is missing or no procedure, when no handler is set, or when the item is not found.
bool RequestParameter(TQueryBuilderFrame *F, const QString &BoxName, const QString &Item) {
  auto *proc = dynamic_cast<TQBStoredProc *>(Box(F, BoxName));
  TQBWorkArea *area = F->QueryBuilder()->WorkArea();
  if (!proc || !area->OnEditParameter)
    return false;
  for (TQBListItem *item : proc->Fields())
    if (item->Caption() == Item) {
      bool handled = false;
      // The handler's return value and its "handled" flag are separate: the first decides whether
      // the value is entered in the box, the second is what the caller gets.
      if (area->OnEditParameter(proc, item, handled))
        area->DoEnterParameter(proc, item);
      return handled;
    }
  return false;
}

// The query page of that name shown, as a click on its node of the query
// tree shows it.
void ShowPage(TQueryBuilderFrame *F, const QString &Name) {
  F->FullQueryBuilder()->SetActiveQueryBuilder(Name);
  QCoreApplication::processEvents();
}

// Runs a command from the context menu of a query tree node. The node is matched by its exact text
// at any depth, and the first match is taken.
bool TreeCommand(TQueryBuilderFrame *F, const QString &Node, const QString &Caption) {
  TFullQueryBuilder *full = F->FullQueryBuilder();
  QTreeWidget *tree = full->QueryTree();
  const QList<QTreeWidgetItem *> found =
      tree->findItems(Node, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty())
    return false;
  // Scrolled into view first, since visualItemRect gives an empty rectangle for an item that is
  // not visible.
  tree->scrollToItem(found.first());
  const QPoint at = tree->visualItemRect(found.first()).center();
  // The menu is requested by emitting the signal. This relies on the handler returning while the
  // menu is still open; one that waited for a choice would block here.
  Q_EMIT tree->customContextMenuRequested(at);
  QCoreApplication::processEvents();
  auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  if (!shown)
    return false;
  QAction *command = nullptr;
  for (QAction *a : shown->actions())
    if (a->text() == Caption)
      command = a;
  // Closed before the check below, so that no menu stays open when the caption is not found.
  shown->hide();
  if (!command)
    return false;
  command->trigger();
  QCoreApplication::processEvents();
  return true;
}

// Like CheckColumn, but on the active page and by alias only, with no second search by table name.
// The parameter Box hides the function of that name here.
bool CheckPageColumn(TQueryBuilderFrame *F, const QString &Box, const QString &Column, bool On) {
  TCustomQueryBuilder *page = F->ActiveBuilderPage();
  TQBTable *t = page ? page->Tables()->FindByAlias(Box) : nullptr;
  TQBListItem *item = t ? t->GetFieldItem(Column) : nullptr;
  if (!item)
    return false;
  item->SetChecked(On);
  QCoreApplication::processEvents();
  return true;
}

} // namespace qbwin

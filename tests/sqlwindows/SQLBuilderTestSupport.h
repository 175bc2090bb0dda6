#pragma once

// What the window tests ask of the builder inside a query builder frame, in
// a file of its own: the query builder core and the metadata model declare
// words of the same spelling and cannot share one file.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QString>
#include <QStringList>

class TQueryBuilderFrame;

namespace qbwin {

int BoxCount(TQueryBuilderFrame *F);
// The box of that alias (or table name); empty when there is none.
QRect BoxBounds(TQueryBuilderFrame *F, const QString &Box);
void SetBoxLeft(TQueryBuilderFrame *F, const QString &Box, int Left);
// A double click on the box's title, the new name typed over the old and
// Return, as the user renames a box; false when no editor took the name.
bool RenameBox(TQueryBuilderFrame *F, const QString &Box, const QString &NewName);
// Delete in the popup of the box's title; false when the box stays.
bool DeleteBox(TQueryBuilderFrame *F, const QString &Box);
// The rows of columns a box shows whole (-1 without the box).
int BoxRows(TQueryBuilderFrame *F, const QString &Box);
bool CheckColumn(TQueryBuilderFrame *F, const QString &Box, const QString &Column, bool On);
bool ColumnChecked(TQueryBuilderFrame *F, const QString &Box, const QString &Column);
bool Link(TQueryBuilderFrame *F, const QString &Box1, const QString &Column1, const QString &Box2,
          const QString &Column2);
int LinkCount(TQueryBuilderFrame *F);
QString LinkHint(TQueryBuilderFrame *F, int Index);
// The points of a link: its anchors at the rows, their stubs and its bends.
QList<QPoint> LinkPoints(TQueryBuilderFrame *F, int Index);
// The kind of the link and of every join of its two tables (0 inner, 1 left
// outer, 2 right outer).
void SetLinkKind(TQueryBuilderFrame *F, int Index, int Kind);
QString BuilderSQL(TQueryBuilderFrame *F);
// The full builder's query pages, depth first.
QStringList PageNames(TQueryBuilderFrame *F);
void SetBoxFont(TQueryBuilderFrame *F);
// The builder's tabs: 0 criteria, 1 selection, 2 grouping, 3 sorting.
void ShowTab(TQueryBuilderFrame *F, int Tab);
// The selection grid's rows ("source | name | aggregate | grouping") and an
// edit of one of its cells as the user makes it (column 1 source, 2 name,
// 3 aggregate, 4 grouping).
QStringList SelectionRows(TQueryBuilderFrame *F);
void EditSelection(TQueryBuilderFrame *F, int Row, int Column, const QString &Value);
// An edit of the data tab's grid of an INSERT or UPDATE (column 0 field,
// 1 value).
void EditData(TQueryBuilderFrame *F, int Row, int Column, const QString &Value);
// The text of that cell of the data tab's grid.
QString DataCell(TQueryBuilderFrame *F, int Row, int Column);
// Ctrl+Del on that row of the selection grid.
void DeleteSelectionRow(TQueryBuilderFrame *F, int Row);
// A click on the selection tab's Up with that row of its grid current.
void SelectionUp(TQueryBuilderFrame *F, int Row);
// An edit of the criteria grid (column 0 field, 1 operator, 2 value).
void EditCriterion(TQueryBuilderFrame *F, int Row, int Column, const QString &Value);
// The criteria panel's drawing area, and where its first row writes the
// group's word ("All") and the words after it, in that area.
QWidget *CriteriaView(TQueryBuilderFrame *F);
QRect CriteriaGroupWord(TQueryBuilderFrame *F);
QRect CriteriaGroupRest(TQueryBuilderFrame *F);
// The words each condition row of the criteria panel shows after its
// number, joined by blanks ("a < 3").
QStringList CriteriaTexts(TQueryBuilderFrame *F);
// The same on the grouping criteria (HAVING) grid.
void EditGroupCriterion(TQueryBuilderFrame *F, int Row, int Column, const QString &Value);
// The sorting tab's Add for the output field of that text, then the
// direction switch when descending; when the field is not offered, the
// fields offered, else empty.
QString SortBy(TQueryBuilderFrame *F, const QString &Field, bool Descending);
// The sorting tab's two lists as they show: the fields offered, and the
// sorted ones with their direction ("name Descending").
QStringList Unsorted(TQueryBuilderFrame *F);
QStringList Sorted(TQueryBuilderFrame *F);
// A click on the sorting tab's Up with that row of the sorted list focused.
void SortedUp(TQueryBuilderFrame *F, int Row);

// A procedure box with integer input parameters (its columns and
// parameters live as long as the test program).
bool AddProcBox(TQueryBuilderFrame *F, const QString &Name, const QStringList &Inputs);
// The click on an input item of a box that asks for its value, as the box
// makes it; true when the builder took the request.
bool RequestParameter(TQueryBuilderFrame *F, const QString &Box, const QString &Item);

// The query page of that name shown (a click on its node of the tree).
void ShowPage(TQueryBuilderFrame *F, const QString &Name);
// The command of that caption in the popup of the query tree's node of that
// text, right-clicked as the user does; false when the node or the command
// is not there. A question it asks goes to the dialog hook.
bool TreeCommand(TQueryBuilderFrame *F, const QString &Node, const QString &Caption);
// CheckColumn on a box of the page shown.
bool CheckPageColumn(TQueryBuilderFrame *F, const QString &Box, const QString &Column, bool On);

} // namespace qbwin

#pragma once

// The cell of a category node in the result trees: its caption in bold and
// the number of its children after it, "(3)", in the count colour (the
// text colour while the cell is selected or focused in a focused tree).

class QPainter;
class QString;
class QStyleOptionViewItem;
class TTreeList;
class TTreeListNode;

void DrawCountedCell(TTreeList *tree, QPainter *painter, const QStyleOptionViewItem &option,
                     TTreeListNode *node);
// The same cell with any note after the caption ("[int]"), the caption
// bold only when asked.
void DrawNotedCell(TTreeList *tree, QPainter *painter, const QStyleOptionViewItem &option,
                   TTreeListNode *node, bool bold, const QString &note);

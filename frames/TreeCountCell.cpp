#include "frames/TreeCountCell.h"

#include "platform/ui/TreeList.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

void DrawCountedCell(TTreeList *tree, QPainter *painter, const QStyleOptionViewItem &option,
                     TTreeListNode *node) {
  DrawNotedCell(tree, painter, option, node, true, QStringLiteral("(%1)").arg(node->Count()));
}

void DrawNotedCell(TTreeList *tree, QPainter *painter, const QStyleOptionViewItem &option,
                   TTreeListNode *node, bool bold, const QString &note) {
  QStyleOptionViewItem empty(option);
  empty.text.clear();
  tree->style()->drawControl(QStyle::CE_ItemViewItem, &empty, painter, tree);
  const QRect text = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
  QFont captionFont = option.font;
  captionFont.setBold(bold);
  QFont regular = option.font;
  regular.setBold(false);
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = tree->hasFocus() && node->Focused();
  painter->save();
  painter->setFont(captionFont);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QString caption = node->Text();
  painter->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
  const int after =
      text.left() + 2 + QFontMetrics(captionFont).horizontalAdvance(caption + QLatin1Char(' '));
  painter->setFont(regular);
  painter->setPen(selected || focused ? option.palette.color(QPalette::HighlightedText)
                                      : option.palette.color(QPalette::Link));
  painter->drawText(QRect(after, text.top(), std::max(0, text.right() - after), text.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, note);
  painter->restore();
}

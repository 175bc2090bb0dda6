#pragma once

// How the check box of a list's or tree's entry stands out, as a person sees
// it in a picture of the view: the box's edge against its face and against
// the row's ground around it. A control's edge wants at least 3:1 to each.

#include "tests/support/ColourContrast.h"

#include <QAbstractItemView>
#include <QHash>
#include <QImage>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace tessaly::test {

struct TCheckBoxLook {
  QRect Box;
  QColor Edge, Face, Row;
  double EdgeOnFace() const { return ContrastRatio(Edge, Face); }
  double EdgeOnRow() const { return ContrastRatio(Edge, Row); }
};

namespace checkboxlook {

inline QColor Commonest(const QImage &image, const QList<QPoint> &points) {
  QHash<QRgb, int> counts;
  for (const QPoint &p : points)
    if (image.rect().contains(p))
      ++counts[image.pixel(p) | 0xFF000000u];
  QRgb best = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  return QColor(best);
}

} // namespace checkboxlook

// The box of the entry's check mark where the view's style puts it.
inline QRect CheckBoxRect(const QAbstractItemView *view, const QModelIndex &index) {
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  option.features = QStyleOptionViewItem::HasCheckIndicator;
  if (index.data().isValid()) {
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
  }
  option.widget = view;
  return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

// The entry's box in a picture of the view's viewport: the edge is the
// commonest colour of the box's outer ring, the face that of its inside, the
// row's ground that of a strip just left of the box.
inline TCheckBoxLook CheckBoxLook(const QImage &viewport, const QAbstractItemView *view,
                                  const QModelIndex &index) {
  TCheckBoxLook look;
  const QRect box = CheckBoxRect(view, index);
  look.Box = box;
  QList<QPoint> ring, inside, row;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const bool onRing =
          x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
      const bool corner =
          (x == box.left() || x == box.right()) && (y == box.top() || y == box.bottom());
      if (onRing && !corner)
        ring << QPoint(x, y);
      else if (!onRing && x > box.left() + 1 && x < box.right() - 1 && y > box.top() + 2 &&
               y < box.bottom() - 1)
        inside << QPoint(x, y);
    }
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left() - 3; x < box.left() - 1; ++x)
      row << QPoint(x, y);
  look.Edge = checkboxlook::Commonest(viewport, ring);
  look.Face = checkboxlook::Commonest(viewport, inside);
  look.Row = checkboxlook::Commonest(viewport, row);
  return look;
}

} // namespace tessaly::test

#pragma once

// Where a dialog's OK / Cancel / Help row stands: whether its last button
// ends at the dialog's right edge (a margin of at most 12 pixels), whether the buttons are side by
// side in that order (the hidden ones left out) and whether the row is below every other part of
// the dialog.

#include "shell/OkCancelFr.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace tessaly::test {

inline QString ButtonRowPlace(QDialog *dialog, TOkCancelFrame *row) {
  // A dialog not shown yet (one handed to a test in place of its modal run)
  // lays itself out first.
  if (dialog->layout())
    dialog->layout()->activate();
  const auto place = [dialog](QWidget *w) {
    return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
  };
  QList<QRect> buttons;
  for (QPushButton *b : {row->buOK(), row->buCancel(), row->buHelp()})
    if (!b->isHidden())
      buttons << place(b);
  bool order = !buttons.isEmpty();
  for (int i = 1; i < buttons.size(); ++i)
    order = order && buttons[i - 1].right() < buttons[i].left();
  bool below = true;
  for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (child != row && child->isVisible() && !row->isAncestorOf(child) &&
        !child->isAncestorOf(row))
      below = below && place(child).bottom() < buttons.value(0).top();
  const int gap = buttons.isEmpty() ? -1 : dialog->width() - 1 - buttons.last().right();
  return QStringLiteral("%1, %2, %3")
      .arg(gap >= 0 && gap <= 12 ? QStringLiteral("at the right")
                                 : QStringLiteral("%1 pixels from the right").arg(gap),
           order ? QStringLiteral("in order") : QStringLiteral("out of order"),
           below ? QStringLiteral("below the rest") : QStringLiteral("not below the rest"));
}

} // namespace tessaly::test

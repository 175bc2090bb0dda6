#pragma once

// Walking a window with the Tab key as a user does: the controls the focus
// reaches in turn, the steps that go back up or left against the order a
// reader follows (top to bottom, left to right), and the controls that Tab
// never reaches.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tessaly::test {

// The control that holds the focus widget: an editable box's line edit
// and a spin box's editor stand for their box.
inline QWidget *TabControlOf(QWidget *focus) {
  QWidget *w = focus;
  while (w && w->parentWidget() &&
         (w->parentWidget()->focusProxy() == w ||
          qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
          qobject_cast<QComboBox *>(w->parentWidget())))
    w = w->parentWidget();
  return w;
}

// Presses Tab from `start` until the focus comes back to it, or stays
// where it is (an SQL editor keeps Tab for itself), at most `limit`
// presses: the controls reached, `start` first.
inline QList<QWidget *> TabChain(QWidget *start, int limit = 300) {
  QList<QWidget *> walk;
  start->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QWidget *first = TabControlOf(QApplication::focusWidget());
  if (!first)
    return walk;
  walk << first;
  for (int i = 0; i < limit; ++i) {
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_Tab);
    QApplication::processEvents();
    QWidget *now = TabControlOf(QApplication::focusWidget());
    if (!now || now == first || now == walk.last())
      break;
    walk << now;
  }
  return walk;
}

inline QString TabName(QWidget *w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName();
}

// The steps of a walk inside `area` that go up without going to a column
// on the right, or left along the same row: "from > to".
inline QStringList TabStepsBack(QWidget *area, const QList<QWidget *> &walk, int slack = 8) {
  QStringList back;
  QWidget *last = nullptr;
  for (QWidget *w : walk) {
    if (!area->isAncestorOf(w))
      continue;
    if (last) {
      const QPoint a = last->mapTo(area, QPoint()), b = w->mapTo(area, QPoint());
      const bool up = b.y() < a.y() - slack && b.x() <= a.x() + slack;
      const bool left = qAbs(b.y() - a.y()) <= slack && b.x() < a.x() - slack;
      if (up || left)
        back << TabName(last) + QStringLiteral(" > ") + TabName(w);
    }
    last = w;
  }
  return back;
}

// Shown and enabled controls of `area` that take Tab but are not in the
// walk. A radio button left unchecked beside a checked one is reached with
// the arrow keys, as in every dialog.
inline QStringList TabUnreached(QWidget *area, const QList<QWidget *> &walk) {
  QStringList missed;
  for (QWidget *w : area->findChildren<QWidget *>()) {
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
        w->focusProxy() || TabControlOf(w) != w || walk.contains(w))
      continue;
    if (auto *radio = qobject_cast<QRadioButton *>(w); radio && !radio->isChecked())
      continue;
    missed << TabName(w);
  }
  return missed;
}

// What is wrong with Tab in `area`, walked from `start`: the steps back
// and the controls never reached.
inline QStringList TabFaults(QWidget *area, QWidget *start) {
  const QList<QWidget *> walk = TabChain(start);
  QStringList faults;
  for (const QString &step : TabStepsBack(area, walk))
    faults << QStringLiteral("back ") + step;
  for (const QString &missed : TabUnreached(area, walk))
    faults << QStringLiteral("never reached ") + missed;
  return faults;
}

// The control of `area` that takes Tab nearest its left edge (the first
// of a row of buttons).
inline QWidget *LeftmostTabStop(QWidget *area) {
  QWidget *found = nullptr;
  for (QWidget *w : area->findChildren<QWidget *>())
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
        (!found || w->mapTo(area, QPoint()).x() < found->mapTo(area, QPoint()).x()))
      found = w;
  return found;
}

// Whether a walk that starts in `row` (a row of buttons) takes all of the
// row's stops before anything else.
inline bool TabTakesRowFirst(QWidget *row, const QList<QWidget *> &walk) {
  qsizetype lead = 0;
  while (lead < walk.size() && row->isAncestorOf(walk[lead]))
    ++lead;
  for (qsizetype i = lead; i < walk.size(); ++i)
    if (row->isAncestorOf(walk[i]))
      return false;
  return lead > 0;
}

inline QStringList TabNames(const QList<QWidget *> &walk) {
  QStringList names;
  for (QWidget *w : walk)
    names << TabName(w);
  return names;
}

} // namespace tessaly::test

#pragma once

#include <QList>

class QWidget;

// The Tab order of a window's controls as their layouts place them: a
// dialog's controls are often made in another order than they read (a base
// window's buttons before the pages of the window built on it).

// The controls inside `container` that take Tab, in the order of its
// layouts, nested layouts and frames included; a control placed without a
// layout counts in the order it was made. A control that takes Tab is one
// stop: its own parts (a box's line edit) are not listed.
QList<QWidget *> TabStopsInLayoutOrder(QWidget *container);

// Puts the controls in the Tab order one after the other, the first right
// after `after` (none: the first stays where it is). Returns the last one
// ordered, or `after` when there was none.
QWidget *ChainTabOrder(QWidget *after, const QList<QWidget *> &controls);

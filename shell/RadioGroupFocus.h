#pragma once

class QRadioButton;
class QWidget;

// Tab into a group of radio buttons lands on the group's checked button.
// Left to itself the toolkit lands on the button of the group that had the
// focus last, or on its first one, so a choice loaded from settings or set
// by the window sat unfocused while Space on the button Tab reached changed
// it.

// The checked button of the exclusive group a radio button belongs to (its
// button group, or the auto-exclusive buttons beside it under one parent),
// when that button can take the focus; nullptr when none is.
QRadioButton *CheckedButtonOfGroup(QRadioButton *Radio);

// Whether Tab should pass the widget by: it is an unchecked radio button of
// a group whose checked button takes the focus instead.
bool IsUncheckedOfAGroup(QWidget *W);

// Installs the process-wide watch that moves a Tab or Backtab focus from an
// unchecked button of a group to its checked one. Called once; later calls
// do nothing.
void InstallRadioGroupTabFocus();

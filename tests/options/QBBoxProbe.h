#pragma once

// What the first box of a query builder page looks like on screen, for tests
// that cannot include the builder's own headers beside the option dialogs'
// (their type names overlap).

#include <QImage>
#include <QPalette>
#include <QRect>

class TCustomQueryBuilder;

struct TQBBoxProbe {
  // The work area as shown, and the colours of the program's look there.
  QImage Shot;
  QPalette System;
  // The box, its caption height and its close button, in Shot's pixels.
  QRect Bounds;
  int CaptionHeight = 0;
  QRect Close;
  // The palette's caption colour for the box's selection state.
  QColor CaptionColour;
};

// False when the page has no box.
bool ProbeFirstBox(TCustomQueryBuilder *Page, TQBBoxProbe &Probe);

// The numbering button of the criteria's first row, as shown.
struct TQBConditionButtonProbe {
  QImage Shot;
  QPalette System;
  // In Shot's pixels.
  QRect Button;
};

// False when the page has no criteria panel with a row.
bool ProbeConditionButton(TCustomQueryBuilder *Page, TQBConditionButtonProbe &Probe);

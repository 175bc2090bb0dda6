/*
 * Grabs a builder page's viewport as an image and gives the first box's or numbering button's
 * place in that image's pixels, so that tests can check single pixels.
 */
#include "tests/options/QBBoxProbe.h"

#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWherePanel.h"
#include "querybuilder/components/QBWindow.h"

#include <QScrollBar>

bool ProbeFirstBox(TCustomQueryBuilder *Page, TQBBoxProbe &Probe) {
  if (!Page || Page->Tables()->Count() == 0)
    return false;
  TQBTable *box = Page->Tables()->Table(0);
  TQBWorkArea *area = Page->WorkArea();
  // Box rectangles ignore scrolling but the grab doesn't: with ScrollX 15, a box at x 40 appears
  // at 25.
  const QPoint shift(area->ScrollX(), area->ScrollY());
  Probe.Shot = area->viewport()->grab().toImage();
  Probe.System = area->palette();
  Probe.Bounds = box->BoundsRect().translated(-shift);
  Probe.CaptionHeight = box->CaptionHeight();
  Probe.Close = box->ButtonRect(2).translated(-shift);
  TQBPalette *pal = Page->Palette();
  Probe.CaptionColour =
      area->PaletteColor(box->Selection() ? pal->ActiveCaption() : pal->InactiveCaption());
  return true;
}

bool ProbeConditionButton(TCustomQueryBuilder *Page, TQBConditionButtonProbe &Probe) {
  // A null page or panel ends as a null row, so one check leaves Probe untouched.
  TQBCriterionPanel *panel = Page ? Page->WherePanel() : nullptr;
  TQBCriterionRow *row = panel ? panel->FirstRow() : nullptr;
  if (!row)
    return false;
  Probe.Shot = panel->viewport()->grab().toImage();
  Probe.System = panel->palette();
  TQBControl *number = row->Control(TQBCriterionRow::ceNumber);
  // Inset two pixels above and below: unscrolled, a RowHeight of 20 gives y 2 to 17.
  Probe.Button =
      QRect(number->Left() - panel->horizontalScrollBar()->value(),
            2 - panel->verticalScrollBar()->value(), number->Width(), panel->RowHeight() - 4);
  return true;
}

#include "tests/options/QBBoxProbe.h"

#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

bool ProbeFirstBox(TCustomQueryBuilder *Page, TQBBoxProbe &Probe) {
  if (!Page || Page->Tables()->Count() == 0)
    return false;
  TQBTable *box = Page->Tables()->Table(0);
  TQBWorkArea *area = Page->WorkArea();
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

#include "app/DiagramPrintSetup.h"

#include "designer/window/vDBDPrint.h"
#include "reports/BasePrintOptionsF.h"
#include "sqlwindows/vDBDPrintPreview.h"

namespace {

// The designer's print options and the report library's have the same
// values under the same names, the alignments in the same flags.
template <class From, class To> void CopyPrintOptions(const From &from, To &to) {
  to.LeftMargin = from.LeftMargin;
  to.RightMargin = from.RightMargin;
  to.TopMargin = from.TopMargin;
  to.BottomMargin = from.BottomMargin;
  to.PageArrange = from.PageArrange;
  to.PrintZoom = from.PrintZoom;
  to.PagesHorz = from.PagesHorz;
  to.PagesVert = from.PagesVert;
  to.PrintAllPages = from.PrintAllPages;
  to.PageFrom = from.PageFrom;
  to.PageTo = from.PageTo;
  to.PrintSelected = from.PrintSelected;
  to.ShowBounds = from.ShowBounds;
  to.SkipEmptyPages = from.SkipEmptyPages;
  to.TopColText = from.TopColText;
  to.TopColAlign = from.TopColAlign;
  to.BotColText = from.BotColText;
  to.BotColAlign = from.BotColAlign;
}

bool EditDiagramPrintOptions(TvDBDPrintOptions &options, bool forPrint, bool printerOnly) {
  BasePrintOptionsF::TPrintOptions edited;
  CopyPrintOptions(options, edited);
  if (!BasePrintOptionsF::EditPrintOptions(&edited, forPrint, !printerOnly, printerOnly))
    return false;
  CopyPrintOptions(edited, options);
  return true;
}

} // namespace

void BindDiagramPrintSetup() {
  DiagramPrintHooks().PrintSetup = EditDiagramPrintOptions;
  DiagramPrintHooks().Printer = [] { return BasePrintOptionsF::ProgramPrinter(); };
}

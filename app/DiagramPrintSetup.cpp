/*
 * Carries print options between the two diagram windows and the report library's setup dialog.
 * Each edit function fills the dialog's record from the caller's options, runs the dialog and
 * copies back only when it is accepted, so a cancel leaves the caller's values untouched.
 * BindDiagramPrintSetup stores these functions in the hooks through which the windows reach them.
 */
#include "app/DiagramPrintSetup.h"

#include "designer/window/vDBDPrint.h"
#include "reports/BasePrintOptionsF.h"
#include "sqlwindows/BaseQBPrintPreviewF.h"
#include "sqlwindows/vDBDPrintPreview.h"

namespace {

// The designer's print options and the report library's have the same
// values under the same names, the alignments in the same flags.
template <class From, class To> void CopyPrintOptions(const From &from, To &to) {
  // Used in both directions, so a field missing from this list is neither shown in the dialog nor
  // returned. PrintFile is left out because the designer passes it as a separate argument.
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

bool EditDiagramPrintOptions(TvDBDPrintOptions &options, bool forPrint, bool printerOnly,
                             QString &printFile) {
  BasePrintOptionsF::TPrintOptions edited;
  CopyPrintOptions(options, edited);
  edited.PrintFile = printFile;
  // The third argument is the inverse of the fourth: with printerOnly true the call ends in false,
  // true.
  if (!BasePrintOptionsF::EditPrintOptions(&edited, forPrint, !printerOnly, printerOnly))
    return false;
  CopyPrintOptions(edited, options);
  printFile = edited.PrintFile;
  return true;
}

// The query builder keeps the alignment of its header and footer lines in
// Qt's flags, the dialog in the text-drawing ones.
int TextFlagsOf(int Alignment) {
  using namespace BasePrintOptionsF;
  // Right is tested before centre, and anything else counts as left: Qt::AlignHCenter |
  // Qt::AlignVCenter gives 1, Qt::AlignJustify or 0 gives 0.
  const int index = (Alignment & Qt::AlignRight) ? 2 : (Alignment & Qt::AlignHCenter) ? 1 : 0;
  return FlagsOfAlignIndex(index);
}

int AlignmentOf(int Flags) {
  // The mask drops vertical bits, so the builder's options get back a purely horizontal alignment.
  return int(BasePrintOptionsF::QtAlignmentOfFlags(Flags) & Qt::AlignHorizontal_Mask);
}

bool EditQueryBuilderPrintOptions(TQBPrintOptions &options, QWidget *) {
  BasePrintOptionsF::TPrintOptions edited;
  // The layout fields, such as PrintZoom and PagesHorz, keep the record's own initial values and
  // are not copied back.
  edited.LeftMargin = options.LeftMargin;
  edited.RightMargin = options.RightMargin;
  edited.TopMargin = options.TopMargin;
  edited.BottomMargin = options.BottomMargin;
  edited.ShowBounds = options.ShowBounds;
  edited.SkipEmptyPages = options.SkipEmptyPages;
  edited.PrintAllPages = options.PrintAllPages;
  edited.PageFrom = options.PageFrom;
  edited.PageTo = options.PageTo;
  edited.TopColText = options.TopColText;
  edited.TopColAlign = TextFlagsOf(options.TopColAlign);
  edited.BotColText = options.BotColText;
  edited.BotColAlign = TextFlagsOf(options.BotColAlign);
  edited.PrintFile = options.PrintFile;
  // The builder prints its diagram as it is: no layout or selection.
  if (!BasePrintOptionsF::EditPrintOptions(&edited, false, false, false))
    return false;
  options.LeftMargin = edited.LeftMargin;
  options.RightMargin = edited.RightMargin;
  options.TopMargin = edited.TopMargin;
  options.BottomMargin = edited.BottomMargin;
  options.ShowBounds = edited.ShowBounds;
  options.SkipEmptyPages = edited.SkipEmptyPages;
  options.PrintAllPages = edited.PrintAllPages;
  options.PageFrom = edited.PageFrom;
  options.PageTo = edited.PageTo;
  options.TopColText = edited.TopColText;
  options.TopColAlign = AlignmentOf(edited.TopColAlign);
  options.BotColText = edited.BotColText;
  options.BotColAlign = AlignmentOf(edited.BotColAlign);
  options.PrintFile = edited.PrintFile;
  return true;
}

} // namespace

void BindDiagramPrintSetup() {
  DiagramPrintHooks().PrintSetup = EditDiagramPrintOptions;
  // The printer is asked for at each call, not once at binding.
  DiagramPrintHooks().Printer = [] { return BasePrintOptionsF::ProgramPrinter(); };
  QBPrintHooks().PrintSetup = EditQueryBuilderPrintOptions;
  QBPrintHooks().Printer = [] { return BasePrintOptionsF::ProgramPrinter(); };
}

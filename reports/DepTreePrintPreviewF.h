#pragma once

// The dependency tree on paper: the picture cut into pages of the
// printer's printable size less the margins, each page with its header and
// footer text, empty pages passed over when the options ask so.

#include "reports/BasePrintPreviewF.h"

#include <QRect>

class TDepTreeView;
class TfmBaseDepTree;

// The header and footer macros replaced in any letter case: "#PAGE",
// "#PCOUNT", "#DATE" and "#TIME" (the short local formats).
QString ReplacePrintMacros(const QString &Text, int Page, int PageCount);

class TfmBaseDepTreePrintPreview : public TfmBasePrintPreview {
  Q_OBJECT
public:
  explicit TfmBaseDepTreePrintPreview(QWidget *owner = nullptr);

  void SetView(const TDepTreeView *View) { FView = View; }
  void SetPrintOptions(BasePrintOptionsF::TPrintOptions *Options) { FOptions = Options; }
  // What a print is called; into a file of another print it names the file.
  void SetDocumentName(const QString &Name) { FDocumentName = Name; }
  QString DocumentName() const { return FDocumentName; }

  // Measures the printer and the picture, then shows the first page.
  void PreparePreview() override;
  int GetPageCount() override { return FAcross * FDown; }
  QSize GetPageSize() override { return FPageSize; }
  int GetNextPage(int Page) override;
  int GetPrevPage(int Page) override;
  void ShowPage(int Page) override { RenderPage(Page); }
  void PrintPage(int Page) override;
  BasePrintOptionsF::TPrintOptions *GetPrintOptions() override { return FOptions; }

  // Renders page n (from 1, row by row) into the picture; true when a box
  // of the tree shows on it.
  bool RenderPage(int Page);
  int PagesAcross() const { return FAcross; }
  int PagesDown() const { return FDown; }
  // The part of a page the picture is printed in (screen pixels).
  QRect PrintablePart() const { return FPart; }

private:
  bool SkipEmpty() const;

  const TDepTreeView *FView = nullptr;
  BasePrintOptionsF::TPrintOptions *FOptions = nullptr;
  QString FDocumentName = QStringLiteral("Dependency Tree");
  QSize FPageSize = QSize(1, 1);
  QRect FPart = QRect(0, 0, 1, 1);
  QRect FPrinterRect;
  int FAcross = 1;
  int FDown = 1;
};

// The window's print options (made on first use, owned by the window).
BasePrintOptionsF::TPrintOptions *DepTreePrintOptions(TfmBaseDepTree *Window);
// Print: the preview of the window's picture, shown modally.
void ShowDepTreePrintPreview(TfmBaseDepTree *Window);
// Print Setup: the window's print options in the options dialog.
void EditDepTreePrintOptions(TfmBaseDepTree *Window);

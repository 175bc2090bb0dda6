#pragma once

#include "shell/BaseF.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace BasePrintOptionsF {

// The text-drawing flags the header and footer alignments are kept in.
constexpr int DT_CENTER = 1;
constexpr int DT_RIGHT = 2;
constexpr int DT_BOTTOM = 8;
constexpr int DT_WORDBREAK = 16;

// Left 0, centre 1, right 2 of stored flags (centre is read first, so the
// right bit wins when both are set).
int AlignIndexOfFlags(int Flags);
// The flags the dialog writes for an alignment index.
int FlagsOfAlignIndex(int Index);
// The Qt alignment of stored flags, for drawing the header and footer.
Qt::Alignment QtAlignmentOfFlags(int Flags);

// One printing layout of the self-drawn print previews (the query
// builder's diagram, the dependency tree, the visual designer). The owner
// keeps it; nothing stores it.
class TPrintOptions : public QObject {
  Q_OBJECT
public:
  explicit TPrintOptions(QObject *parent = nullptr) : QObject(parent) {}
  void Assign(const TPrintOptions &Source);

  int LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
  bool PageArrange = false;
  int PrintZoom = 100;
  int PagesHorz = 1, PagesVert = 1;
  bool PrintAllPages = true;
  int PageFrom = 0, PageTo = 0;
  bool PrintSelected = false;
  bool ShowBounds = true;
  bool SkipEmptyPages = false;
  QString TopColText;
  int TopColAlign = DT_CENTER | DT_BOTTOM;
  QString BotColText = QStringLiteral("Page #PAGE of #PCOUNT");
  int BotColAlign = DT_CENTER | DT_BOTTOM;
  // The file the owner's prints go into on the program's printer: the one
  // chosen with "Choose printer" in this setup, or the one the owner's last
  // print went into. Empty before either. Not a layout value: Assign leaves
  // it.
  QString PrintFile;
};

// The printer the previews print on (the program's one printer object).
QPrinter *ProgramPrinter();

// "Print setup": the printer, the print layout, the page range and options,
// margins, page header and footer.
class TfmBasePrintOptions : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmBasePrintOptions(QWidget *owner = nullptr);

  // The button and group choices of EditPrintOptions.
  void Setup(bool ForPrint, bool ShowLayout, bool OptionsOnly);
  void FillFrom(const TPrintOptions &Options);
  void WriteTo(TPrintOptions &Options) const;
  void FillPrinterLabels();

  QTabWidget *pcMain() const { return FpcMain; }
  QWidget *tsPrinter() const { return FtsPrinter; }
  QWidget *tsPageOptions() const { return FtsPageOptions; }
  QGroupBox *gbLayout() const { return FgbLayout; }
  QGroupBox *gbOptions() const { return FgbOptions; }
  QCheckBox *chSelOnly() const { return FchSelOnly; }
  QPushButton *buOK() const { return FbuOK; }
  QRadioButton *raZoom() const { return FraZoom; }
  QRadioButton *raArrange() const { return FraArrange; }
  QRadioButton *raAll() const { return FraAll; }
  QRadioButton *raPages() const { return FraPages; }
  QSpinBox *edZoom() const { return FedZoom; }
  QSpinBox *edPagesHorz() const { return FedPagesHorz; }
  QSpinBox *edPagesVert() const { return FedPagesVert; }
  QSpinBox *edPageFrom() const { return FedPageFrom; }
  QSpinBox *edPageTo() const { return FedPageTo; }
  QRadioButton *HeaderAlign(int Index) const { return FraHeader[Index]; }
  QRadioButton *FooterAlign(int Index) const { return FraFooter[Index]; }
  QPlainTextEdit *mmPageHeader() const { return FmmPageHeader; }
  QPlainTextEdit *mmPageFooter() const { return FmmPageFooter; }
  QLabel *laPrinterName() const { return FlaPrinterName; }
  // Whether "Choose printer" was confirmed while the dialog was open.
  bool PrinterChosen() const { return FPrinterChosen; }

protected:
  void FormCreate() override;

private:
  void buChooseClick();
  void raZoomClick();
  void raAllClick();
  void AlignClick(QPlainTextEdit *Memo, QRadioButton *const *Buttons);

  QTabWidget *FpcMain;
  QWidget *FtsPrinter, *FtsPageOptions;
  QGroupBox *FgbPrinter, *FgbLayout, *FgbOptions;
  QPushButton *FbuChoose, *FbuOK, *FbuCancel;
  QLabel *FlaPrinterName, *FlaDriver, *FlaPort, *FlaPercent, *FlaPagesHorz, *FlaPagesVert, *FlaTo;
  QRadioButton *FraZoom, *FraArrange, *FraAll, *FraPages;
  QSpinBox *FedZoom, *FedPagesHorz, *FedPagesVert, *FedPageFrom, *FedPageTo;
  QCheckBox *FchSelOnly, *FchSkipEmptyPages, *FchShowBounds;
  QSpinBox *FedMargins[4];
  QPlainTextEdit *FmmPageHeader, *FmmPageFooter;
  QRadioButton *FraHeader[3], *FraFooter[3];
  bool FPrinterChosen = false;
};

// Shows the dialog for Options; true when it closes with OK, and only then
// are the values written back (with the file of a printer chosen in it,
// PrintFile).
bool EditPrintOptions(TPrintOptions *Options, bool ForPrint, bool ShowLayout, bool OptionsOnly);

} // namespace BasePrintOptionsF

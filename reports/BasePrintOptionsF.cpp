/*
 * Edits a set of print options in a modal dialog and converts text alignment between draw flags, a
 * button index and Qt alignment. EditPrintOptions drives it: it creates the form, trims it with
 * Setup, loads the options with FillFrom, runs it, and on OK copies the controls back with
 * WriteTo. The options stay untouched until then, because the controls hold the edited values. The
 * printer is different: the dialog works directly on the one ProgramPrinter returns.
 */
#include "reports/BasePrintOptionsF.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace BasePrintOptionsF {

// Gives 0 for left, 1 for center, 2 for right, the order in which the alignment buttons and the Qt
// tables here are indexed. Left is the answer when neither flag is set. The right test comes last,
// so flags holding both DT_CENTER and DT_RIGHT give 2.
int AlignIndexOfFlags(int Flags) {
  int index = 0;
  if (Flags & DT_CENTER)
    index = 1;
  if (Flags & DT_RIGHT)
    index = 2;
  return index;
}

// The way back from AlignIndexOfFlags for indexes 0 to 2; an index other than 0 or 1 counts as
// right. Word break and bottom are added whatever the index, so index 1 gives DT_CENTER |
// DT_WORDBREAK | DT_BOTTOM, and the earlier vertical flags of a value do not survive a trip
// through the index.
int FlagsOfAlignIndex(int Index) {
  const int align = Index == 0 ? 0 : Index == 1 ? DT_CENTER : DT_RIGHT;
  return align | DT_WORDBREAK | DT_BOTTOM;
}

// The vertical part has two outcomes: bottom when DT_BOTTOM is set, otherwise top. The table
// lookup stays in bounds because AlignIndexOfFlags returns only 0, 1 or 2.
Qt::Alignment QtAlignmentOfFlags(int Flags) {
  static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  Qt::Alignment a = horizontal[AlignIndexOfFlags(Flags)];
  a |= (Flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  return a;
}

// Copies field by field, so a field added to the options needs its own line here. PrintFile is not
// copied: the target keeps the value it has.
void TPrintOptions::Assign(const TPrintOptions &S) {
  LeftMargin = S.LeftMargin;
  RightMargin = S.RightMargin;
  TopMargin = S.TopMargin;
  BottomMargin = S.BottomMargin;
  PageArrange = S.PageArrange;
  PrintZoom = S.PrintZoom;
  PagesHorz = S.PagesHorz;
  PagesVert = S.PagesVert;
  PrintAllPages = S.PrintAllPages;
  PageFrom = S.PageFrom;
  PageTo = S.PageTo;
  PrintSelected = S.PrintSelected;
  ShowBounds = S.ShowBounds;
  SkipEmptyPages = S.SkipEmptyPages;
  TopColText = S.TopColText;
  TopColAlign = S.TopColAlign;
  BotColText = S.BotColText;
  BotColAlign = S.BotColAlign;
}

// The code here asks for the printer anew at each use and relies on getting the same one, so that
// a choice made in buChooseClick shows up in FillPrinterLabels and in EditPrintOptions. None of
// these callers deletes it.
QPrinter *ProgramPrinter() {
  return ReportPrinter();
}

namespace {

// The range also limits values set by code: QSpinBox moves a value outside it to the nearest end.
// With a range of 1 to 1000, a stored 0 is shown as 1, and 1 is what WriteTo then stores on OK.
QSpinBox *Spin(QWidget *parent, const char *name, int min, int max) {
  auto *spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(min, max);
  return spin;
}

QLabel *Label(const QString &text, QWidget *parent) {
  return new QLabel(text, parent);
}

} // namespace

TfmBasePrintOptions::TfmBasePrintOptions(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmBasePrintOptions"));
  setWindowTitle(QStringLiteral("Print setup"));
  auto *root = new QVBoxLayout(this);
  FpcMain = new QTabWidget(this);
  FpcMain->setObjectName(QStringLiteral("pcMain"));
  root->addWidget(FpcMain);

  // Page "Printer".
  FtsPrinter = new QWidget(FpcMain);
  FtsPrinter->setObjectName(QStringLiteral("tsPrinter"));
  auto *printerPage = new QVBoxLayout(FtsPrinter);
  FgbPrinter = new QGroupBox(QStringLiteral("Printer"), FtsPrinter);
  FgbPrinter->setObjectName(QStringLiteral("gbPrinter"));
  auto *printerGrid = new QGridLayout(FgbPrinter);
  FlaPrinterName = Label(QStringLiteral("Name:"), FgbPrinter);
  FlaPrinterName->setObjectName(QStringLiteral("laPrinterName"));
  FlaDriver = Label(QStringLiteral("Driver:"), FgbPrinter);
  FlaDriver->setObjectName(QStringLiteral("laDriver"));
  FlaPort = Label(QStringLiteral("Port:"), FgbPrinter);
  FlaPort->setObjectName(QStringLiteral("laPort"));
  FbuChoose = new QPushButton(QStringLiteral("Choose printer"), FgbPrinter);
  FbuChoose->setObjectName(QStringLiteral("buChoose"));
  printerGrid->addWidget(FlaPrinterName, 0, 0);
  printerGrid->addWidget(FbuChoose, 0, 1, Qt::AlignRight);
  printerGrid->addWidget(FlaDriver, 1, 0, 1, 2);
  printerGrid->addWidget(FlaPort, 2, 0, 1, 2);
  printerGrid->setColumnStretch(0, 1);
  printerPage->addWidget(FgbPrinter);

  FgbLayout = new QGroupBox(QStringLiteral("Print layout"), FtsPrinter);
  FgbLayout->setObjectName(QStringLiteral("gbLayout"));
  auto *layoutGrid = new QGridLayout(FgbLayout);
  // Radio buttons with the same parent exclude one another in Qt, so the parent makes the group:
  // this one pairs with raArrange inside the layout box, while raAll and raPages form their own
  // pair in the options box.
  FraZoom = new QRadioButton(QStringLiteral("Use scale factor"), FgbLayout);
  FraZoom->setObjectName(QStringLiteral("raZoom"));
  FraArrange = new QRadioButton(QStringLiteral("Arrange diagram at "), FgbLayout);
  FraArrange->setObjectName(QStringLiteral("raArrange"));
  FedZoom = Spin(FgbLayout, "edZoom", 1, 1000);
  FedPagesHorz = Spin(FgbLayout, "edPagesHorz", 1, 1000);
  FedPagesVert = Spin(FgbLayout, "edPagesVert", 1, 1000);
  FlaPercent = Label(QStringLiteral("%"), FgbLayout);
  FlaPagesHorz = Label(QStringLiteral(" pages horizontally and "), FgbLayout);
  FlaPagesVert = Label(QStringLiteral(" pages vertically"), FgbLayout);
  auto *zoomRow = new QHBoxLayout;
  zoomRow->addWidget(FraZoom);
  zoomRow->addWidget(FedZoom);
  zoomRow->addWidget(FlaPercent);
  zoomRow->addStretch();
  auto *arrangeRow = new QHBoxLayout;
  arrangeRow->addWidget(FraArrange);
  arrangeRow->addWidget(FedPagesHorz);
  arrangeRow->addWidget(FlaPagesHorz);
  arrangeRow->addWidget(FedPagesVert);
  arrangeRow->addWidget(FlaPagesVert);
  arrangeRow->addStretch();
  layoutGrid->addLayout(zoomRow, 0, 0);
  layoutGrid->addLayout(arrangeRow, 1, 0);
  printerPage->addWidget(FgbLayout);

  FgbOptions = new QGroupBox(QStringLiteral("Print options"), FtsPrinter);
  FgbOptions->setObjectName(QStringLiteral("gbOptions"));
  auto *optionsBox = new QVBoxLayout(FgbOptions);
  FchSelOnly = new QCheckBox(QStringLiteral("Print only selected objects"), FgbOptions);
  FchSelOnly->setObjectName(QStringLiteral("chSelOnly"));
  FraAll = new QRadioButton(QStringLiteral("All pages"), FgbOptions);
  FraAll->setObjectName(QStringLiteral("raAll"));
  FraPages = new QRadioButton(QStringLiteral("Pages from"), FgbOptions);
  FraPages->setObjectName(QStringLiteral("raPages"));
  FedPageFrom = Spin(FgbOptions, "edPageFrom", 1, 1000);
  FedPageTo = Spin(FgbOptions, "edPageTo", 1, 1000);
  FlaTo = Label(QStringLiteral("to"), FgbOptions);
  FchSkipEmptyPages = new QCheckBox(QStringLiteral("Skip empty pages"), FgbOptions);
  FchSkipEmptyPages->setObjectName(QStringLiteral("chSkipEmptyPages"));
  FchShowBounds = new QCheckBox(QStringLiteral("Print page borders"), FgbOptions);
  FchShowBounds->setObjectName(QStringLiteral("chShowBounds"));
  optionsBox->addWidget(FchSelOnly);
  optionsBox->addWidget(FraAll);
  auto *rangeRow = new QHBoxLayout;
  rangeRow->addWidget(FraPages);
  rangeRow->addWidget(FedPageFrom);
  rangeRow->addWidget(FlaTo);
  rangeRow->addWidget(FedPageTo);
  rangeRow->addStretch();
  optionsBox->addLayout(rangeRow);
  optionsBox->addWidget(FchSkipEmptyPages);
  optionsBox->addWidget(FchShowBounds);
  printerPage->addWidget(FgbOptions);
  printerPage->addStretch();
  FpcMain->addTab(FtsPrinter, QStringLiteral("Printer"));

  // Page "Page options".
  FtsPageOptions = new QWidget(FpcMain);
  FtsPageOptions->setObjectName(QStringLiteral("tsPageOptions"));
  auto *pageBox = new QVBoxLayout(FtsPageOptions);
  auto *margins = new QGridLayout;
  // The order top, bottom, left, right fixes the meaning of the FedMargins indexes. The captions
  // below, FillFrom and WriteTo must keep to the same order.
  const char *marginNames[] = {"edTopMargin", "edBottomMargin", "edLeftMargin", "edRightMargin"};
  const QString marginCaptions[] = {
      QStringLiteral("Top margin (mm)"), QStringLiteral("Bottom margin (mm)"),
      QStringLiteral("Left margin (mm)"), QStringLiteral("Right margin (mm)")};
  for (int i = 0; i < 4; ++i) {
    FedMargins[i] = Spin(FtsPageOptions, marginNames[i], 0, 1000);
    auto *label = Label(marginCaptions[i], FtsPageOptions);
    label->setBuddy(FedMargins[i]);
    // Two margins per row, each taking a label column and a field column. For i = 3 the row is 3 /
    // 2 = 1, the label column (3 % 2) * 2 = 2 and the field column 3, so the right margin stands
    // beside the left one.
    margins->addWidget(label, i / 2, (i % 2) * 2);
    margins->addWidget(FedMargins[i], i / 2, (i % 2) * 2 + 1);
  }
  pageBox->addLayout(margins);
  // Builds one text box with its three alignment buttons and stores them through its parameters
  // into the form's fields: memo is a reference to the pointer field, buttons the field's array of
  // three. The buttons get the new group box as parent, which keeps the header's choice
  // independent of the footer's.
  auto column = [&](const QString &caption, const char *memoName, QPlainTextEdit *&memo,
                    QRadioButton **buttons) {
    auto *group = new QGroupBox(caption, FtsPageOptions);
    auto *box = new QHBoxLayout(group);
    memo = new QPlainTextEdit(group);
    memo->setObjectName(QLatin1String(memoName));
    memo->setFixedHeight(60);
    box->addWidget(memo, 1);
    auto *radios = new QVBoxLayout;
    const QString captions[] = {QStringLiteral("Left align"), QStringLiteral("Center align"),
                                QStringLiteral("Right align")};
    for (int i = 0; i < 3; ++i) {
      buttons[i] = new QRadioButton(captions[i], group);
      radios->addWidget(buttons[i]);
      // The slot outlives this call, so it takes a copy of the pointer rather than the memo
      // parameter.
      QPlainTextEdit *target = memo;
      connect(buttons[i], &QRadioButton::toggled, this, [this, target, buttons](bool on) {
        // A change of choice makes two buttons emit toggled, one going off and one going on; only
        // the latter applies the alignment, so it is done once.
        if (on)
          AlignClick(target, buttons);
      });
    }
    // Must come after the loop: checking a button runs AlignClick at once, and that reads all
    // three entries of the array.
    buttons[0]->setChecked(true);
    box->addLayout(radios);
    pageBox->addWidget(group);
  };
  column(QStringLiteral(" Page header "), "mmPageHeader", FmmPageHeader, FraHeader);
  column(QStringLiteral(" Page footer "), "mmPageFooter", FmmPageFooter, FraFooter);
  pageBox->addStretch();
  FpcMain->addTab(FtsPageOptions, QStringLiteral("Page options"));

  auto *buttons = new QDialogButtonBox(this);
  FbuOK = buttons->addButton(GetMessageString(QStringLiteral("sOK"), QStringLiteral("OK")),
                             QDialogButtonBox::AcceptRole);
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuOK->setDefault(true);
  FbuCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  root->addWidget(buttons);
  // EditPrintOptions takes 1 as OK. Cancel ends with 2, which is not zero either, so a caller has
  // to compare with 1 and not merely test the result for being nonzero.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
  connect(FbuChoose, &QPushButton::clicked, this, &TfmBasePrintOptions::buChooseClick);
  // One button of each pair is enough to listen to: choosing its partner switches it off, which
  // emits toggled as well.
  connect(FraZoom, &QRadioButton::toggled, this, &TfmBasePrintOptions::raZoomClick);
  connect(FraAll, &QRadioButton::toggled, this, &TfmBasePrintOptions::raAllClick);
  FraZoom->setChecked(true);
  FraAll->setChecked(true);
  raZoomClick();
  raAllClick();
}

// Reads the printer for the labels here, not in the constructor, and brings the printer page to
// the front.
void TfmBasePrintOptions::FormCreate() {
  TBaseForm::FormCreate();
  FpcMain->setCurrentWidget(FtsPrinter);
  FillPrinterLabels();
}

void TfmBasePrintOptions::FillPrinterLabels() {
  QPrinter *printer = ProgramPrinter();
  // A PDF target returns early, since there is no printer device for QPrinterInfo to describe.
  if (printer->outputFormat() == QPrinter::PdfFormat) {
    // No printer device: the PDF file is the port.
    FlaPrinterName->setText(QStringLiteral("Name: Print to File (PDF)"));
    FlaDriver->setText(QStringLiteral("Driver: PDF"));
    FlaPort->setText(QStringLiteral("Port: ") + printer->outputFileName());
    return;
  }
  // The name set on the printer itself comes first, and the one from QPrinterInfo serves when that
  // is empty. The port label shows the location that QPrinterInfo reports.
  const QPrinterInfo info(*printer);
  const QString name =
      printer->printerName().isEmpty() ? info.printerName() : printer->printerName();
  FlaPrinterName->setText(QStringLiteral("Name: ") + name);
  FlaDriver->setText(QStringLiteral("Driver: ") + info.makeAndModel());
  FlaPort->setText(QStringLiteral("Port: ") + info.location());
}

// The print dialog changes the program's printer itself, so an accepted choice stays in force even
// if this form is then cancelled. FPrinterChosen tells EditPrintOptions that PrintFile has to
// follow the choice.
void TfmBasePrintOptions::buChooseClick() {
  QPrintDialog dialog(ProgramPrinter(), this);
  if (dialog.exec() == QDialog::Accepted) {
    FPrinterChosen = true;
    FillPrinterLabels();
  }
}

// Enables the fields of the chosen layout mode and disables those of the other. It reads the
// button's state instead of taking it as an argument, so it serves both as a slot and as a direct
// call.
void TfmBasePrintOptions::raZoomClick() {
  const bool zoom = FraZoom->isChecked();
  FedZoom->setEnabled(zoom);
  FlaPercent->setEnabled(zoom);
  // The casts give the list a single element type; spin boxes and labels mixed would not let the
  // compiler deduce one.
  for (QWidget *w : {static_cast<QWidget *>(FedPagesHorz), static_cast<QWidget *>(FedPagesVert),
                     static_cast<QWidget *>(FlaPagesHorz), static_cast<QWidget *>(FlaPagesVert)})
    w->setEnabled(!zoom);
}

void TfmBasePrintOptions::raAllClick() {
  const bool range = FraPages->isChecked();
  FedPageFrom->setEnabled(range);
  FedPageTo->setEnabled(range);
  FlaTo->setEnabled(range);
}

// Buttons must point to three existing buttons in the order left, center, right. If none is
// checked, the index stays 0 and the text is aligned left.
void TfmBasePrintOptions::AlignClick(QPlainTextEdit *Memo, QRadioButton *const *Buttons) {
  static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  int index = 0;
  for (int i = 0; i < 3; ++i)
    if (Buttons[i]->isChecked())
      index = i;
  // Only the look changes: every paragraph gets the alignment, the text
  // stays as it is.
  QTextCursor cursor(Memo->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(aligns[index]);
  // Merging sets only the alignment held in format and leaves the other paragraph properties
  // alone; setting the format would replace them all.
  cursor.mergeBlockFormat(format);
}

// Meant to run once on a new form: it hides the options box and removes the tab but has no path
// that brings them back. OptionsOnly overrides ShowLayout and leaves just the printer box on the
// first page.
void TfmBasePrintOptions::Setup(bool ForPrint, bool ShowLayout, bool OptionsOnly) {
  FbuOK->setText(ForPrint ? GetMessageString(QStringLiteral("sPrint"), QStringLiteral("Print..."))
                          : GetMessageString(QStringLiteral("sOK"), QStringLiteral("OK")));
  const bool layout = ShowLayout && !OptionsOnly;
  FgbLayout->setVisible(layout);
  FchSelOnly->setVisible(layout);
  if (OptionsOnly) {
    FgbOptions->hide();
    const int index = FpcMain->indexOf(FtsPageOptions);
    // removeTab takes the page out of the tabs without deleting it, so FillFrom and WriteTo can
    // still use its fields. Values of hidden controls thus travel through the dialog like the
    // visible ones.
    if (index >= 0)
      FpcMain->removeTab(index);
  }
  // Comes last so that the size is worked out from what is still shown.
  adjustSize();
}

void TfmBasePrintOptions::FillFrom(const TPrintOptions &O) {
  FchShowBounds->setChecked(O.ShowBounds);
  // Both buttons of the pair are set because Qt ignores unchecking the checked button of an
  // exclusive group. With PageArrange true and raZoom checked, this line changes nothing, and
  // checking raArrange on the next one makes the switch. The raAll and raPages pair below works
  // the same way.
  FraZoom->setChecked(!O.PageArrange);
  FraArrange->setChecked(O.PageArrange);
  FedZoom->setValue(O.PrintZoom);
  FedPagesHorz->setValue(O.PagesHorz);
  FedPagesVert->setValue(O.PagesVert);
  FchSelOnly->setChecked(O.PrintSelected);
  FraAll->setChecked(O.PrintAllPages);
  FraPages->setChecked(!O.PrintAllPages);
  FedPageFrom->setValue(O.PageFrom);
  FedPageTo->setValue(O.PageTo);
  FedMargins[0]->setValue(O.TopMargin);
  FedMargins[1]->setValue(O.BottomMargin);
  FedMargins[2]->setValue(O.LeftMargin);
  FedMargins[3]->setValue(O.RightMargin);
  // The texts go in before the alignment buttons are checked, because AlignClick formats the
  // paragraphs present at that moment and setPlainText replaces them.
  FmmPageHeader->setPlainText(O.TopColText);
  FmmPageFooter->setPlainText(O.BotColText);
  FraHeader[AlignIndexOfFlags(O.TopColAlign)]->setChecked(true);
  FraFooter[AlignIndexOfFlags(O.BotColAlign)]->setChecked(true);
  FchSkipEmptyPages->setChecked(O.SkipEmptyPages);
  // toggled is emitted only when a state changes, so the enabled states are set directly here as
  // well and do not depend on what was checked before.
  raZoomClick();
  raAllClick();
}

// Writes the fields whether or not they are visible or enabled: with all pages chosen, the page
// range is still stored. PrintFile is left to EditPrintOptions.
void TfmBasePrintOptions::WriteTo(TPrintOptions &O) const {
  O.ShowBounds = FchShowBounds->isChecked();
  O.PageArrange = FraArrange->isChecked();
  O.PrintZoom = FedZoom->value();
  O.PagesHorz = FedPagesHorz->value();
  O.PagesVert = FedPagesVert->value();
  O.PrintSelected = FchSelOnly->isChecked();
  O.PrintAllPages = FraAll->isChecked();
  O.PageFrom = FedPageFrom->value();
  O.PageTo = FedPageTo->value();
  O.TopMargin = FedMargins[0]->value();
  O.BottomMargin = FedMargins[1]->value();
  O.LeftMargin = FedMargins[2]->value();
  O.RightMargin = FedMargins[3]->value();
  O.TopColText = FmmPageHeader->toPlainText();
  O.BotColText = FmmPageFooter->toPlainText();
  // Answers 2 when neither of the first two buttons is checked, so the third needs no test. A
  // checked center button gives 1, which FlagsOfAlignIndex turns into the center flags.
  auto index = [](QRadioButton *const *buttons) {
    return buttons[0]->isChecked() ? 0 : buttons[1]->isChecked() ? 1 : 2;
  };
  O.TopColAlign = FlagsOfAlignIndex(index(FraHeader));
  O.BotColAlign = FlagsOfAlignIndex(index(FraFooter));
  O.SkipEmptyPages = FchSkipEmptyPages->isChecked();
}

// Returns true only if the user confirmed; otherwise Options keeps its contents. Options must not
// be null, as it is read before the dialog opens.
bool EditPrintOptions(TPrintOptions *Options, bool ForPrint, bool ShowLayout, bool OptionsOnly) {
  auto *dialog = CreateForm<TfmBasePrintOptions>();
  dialog->Setup(ForPrint, ShowLayout, OptionsOnly);
  dialog->FillFrom(*Options);
  const bool ok = dialog->exec() == 1;
  if (ok) {
    dialog->WriteTo(*Options);
    // The printer chosen here is the one the owner prints on; into a file,
    // that file is the owner's own.
    if (dialog->PrinterChosen()) {
      const QPrinter *printer = ProgramPrinter();
      // An empty name stands for a real printer, and replaces a file name left from an earlier
      // choice. If no printer was chosen in this run, PrintFile keeps its value.
      Options->PrintFile =
          printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    }
  }
  // The controls hold the results, so the form is released only after WriteTo and PrinterChosen
  // have been read.
  dialog->Free();
  return ok;
}

} // namespace BasePrintOptionsF

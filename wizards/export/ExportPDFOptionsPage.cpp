/*
 * Lets the user edit the four fonts, the page and the grid of the PDF export, writing straight
 * into the options of the engine's PDF exporter. One set of font controls serves all four fonts:
 * the list row sets FFontIndex, CurrentFont finds the font and ShowPDFFont loads the controls from
 * it. The page boxes store a choice and then reload the page group. Two flags quiet the handlers:
 * Filling() for the grid fields, and FShowing for the font and page controls, which are also
 * reloaded outside a fill.
 */
#include "wizards/export/ExportPDFOptionsPage.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "foundation/localization/MessageStrings.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportOptionsPageRules.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Outfeed4Common;

namespace {

// The unnamed namespace keeps this template local, so it does not clash with the one of the same
// name in ExportOptionsPages.cpp.
template <class T> T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

} // namespace

TExportPDFPage::TExportPDFPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsPDF"));
  auto *page = new QHBoxLayout(this);

  // Fonts.
  auto *fonts = new QVBoxLayout;
  FtlPDFFonts = Named(new QListView(this), "tlPDFFonts");
  // The row number picks the font, so the order of these entries must match the array in
  // CurrentFont: header, caption, data, footer.
  FFontEntries = new QStringListModel(
      {GetMessageString(QStringLiteral("sYrtD_PDF_HeaderFont"), QStringLiteral("Header Font")),
       GetMessageString(QStringLiteral("sYrtD_PDF_CaptionFont"), QStringLiteral("Caption Font")),
       GetMessageString(QStringLiteral("sYrtD_PDF_DataFont"), QStringLiteral("Data Font")),
       GetMessageString(QStringLiteral("sYrtD_PDF_FooterFont"), QStringLiteral("Footer Font"))},
      this);
  FtlPDFFonts->setModel(FFontEntries);
  // The entries of a QStringListModel are editable by default; without this line a double click
  // would let the user rename a font entry.
  FtlPDFFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlPDFFonts->setMaximumHeight(72);
  fonts->addWidget(FtlPDFFonts);
  auto *fontGrid = new QGridLayout;
  int fontRow = 0;
  // The font and encoding names are long: their captions stand above them,
  // so that the lists get the column's whole width.
  auto addFontRow = [&](const QString &caption, QWidget *field, bool above) {
    auto *label = new QLabel(caption, this);
    label->setBuddy(field);
    if (above) {
      // Takes two grid rows, one for the caption and one for the field, each across all three
      // columns.
      fontGrid->addWidget(label, fontRow++, 0, 1, 3);
      fontGrid->addWidget(field, fontRow++, 0, 1, 3);
    } else {
      fontGrid->addWidget(label, fontRow, 0);
      // The row counter moves on only here, so caption and field share a row, and column 2 stays
      // free for the colour button.
      fontGrid->addWidget(field, fontRow++, 1);
    }
  };
  FcbPDFFontName = Named(new QComboBox(this), "cbPDFFontName");
  // The index is cast to TPDFFontName, so the order must follow that type. The texts matter too:
  // PDFFontSampleLook searches them for words such as "Bold", "Oblique" and "Courier" to style the
  // sample.
  FcbPDFFontName->addItems({QStringLiteral("Helvetica"), QStringLiteral("Helvetica Bold"),
                            QStringLiteral("Helvetica Oblique"),
                            QStringLiteral("Helvetica Bold Oblique"), QStringLiteral("Courier"),
                            QStringLiteral("Courier Bold"), QStringLiteral("Courier Oblique"),
                            QStringLiteral("Courier Bold Oblique"), QStringLiteral("Times Roman"),
                            QStringLiteral("Times Bold"), QStringLiteral("Times Italic"),
                            QStringLiteral("Times Bold Italic"), QStringLiteral("Symbol"),
                            QStringLiteral("Zapf Dingbats")});
  addFontRow(ExportMessage("sBaseFontName", "Base font name"), FcbPDFFontName, true);
  FcbPDFFontEncoding = Named(new QComboBox(this), "cbPDFFontEncoding");
  // Cast by index to TPDFFontEncoding, so this order is bound to that type as well.
  FcbPDFFontEncoding->addItems(
      {QStringLiteral("StandardEncoding"), QStringLiteral("WinAnsiEncoding"),
       QStringLiteral("MacRomanEncoding"), QStringLiteral("PDFDocEncoding")});
  addFontRow(ExportMessage("sFontEncoding", "Font encoding"), FcbPDFFontEncoding, true);
  FedPDFFontSize = Named(new QSpinBox(this), "edPDFFontSize");
  FedPDFFontSize->setRange(1, 2147483647);
  FbuPDFFontColor =
      Named(new QPushButton(ExportMessage("sFontColor", "Font color..."), this), "buPDFFontColor");
  addFontRow(ExportMessage("sFontSize", "Font size"), FedPDFFontSize, false);
  // addFontRow has already stepped past the size row, hence the minus 1: the two lists fill rows 0
  // to 3, the size is in row 4 and fontRow now stands at 5.
  fontGrid->addWidget(FbuPDFFontColor, fontRow - 1, 2);
  fontGrid->setColumnStretch(1, 1);
  fonts->addLayout(fontGrid);
  FpaPDFFontColor = Named(new QLabel(ExportMessage("sSample", "Sample"), this), "paPDFFontColor");
  FpaPDFFontColor->setFrameShape(QFrame::StyledPanel);
  FpaPDFFontColor->setAlignment(Qt::AlignCenter);
  FpaPDFFontColor->setMinimumHeight(28);
  fonts->addWidget(FpaPDFFontColor, 1);

  // Page and grid.
  auto *right = new QVBoxLayout;
  auto *pageBox =
      Named(new QGroupBox(ExportMessage("sPageOptions", " Page options "), this), "gbPDFOptions");
  auto *pageGrid = new QGridLayout(pageBox);
  FcbPDFPageFormat = Named(new QComboBox(pageBox), "cbPDFPageFormat");
  // The order must follow TOutfeedPageFormat. "User" is the entry that has to correspond to
  // pfUser, which StoreSize sets.
  FcbPDFPageFormat->addItems({QStringLiteral("Letter"), QStringLiteral("Legal"),
                              QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                              QStringLiteral("B5(JIS)"), QStringLiteral("US Std Fanfold"),
                              QStringLiteral("Fanfold"), QStringLiteral("User")});
  FcbPDFPageUnits = Named(new QComboBox(pageBox), "cbPDFPageUnits");
  // The order must follow TOutfeedUnits; the same number goes to PDFUnitDecimals, which gives two
  // decimals for inches and none for the others.
  FcbPDFPageUnits->addItems(
      {QStringLiteral("Inches"), QStringLiteral("Millimeters"), QStringLiteral("Dots")});
  FcbPDFPageOrientation = Named(new QComboBox(pageBox), "cbPDFPageOrientation");
  FcbPDFPageOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  // One validator, owned by the page, serves all six size fields. It takes numbers from 0 up with
  // at most two decimals, and standard notation rules out exponents such as 1e3.
  auto *validator = new QDoubleValidator(0, 2147483647, 2, this);
  validator->setNotation(QDoubleValidator::StandardNotation);
  auto sizeEdit = [&](QWidget *parent, const char *name) {
    auto *edit = Named(new QLineEdit(parent), name);
    edit->setValidator(validator);
    // Room for the longest size of a page format, in any of the units.
    QStyleOptionFrame frame;
    // The style needs the field's own state and font to work out its frame, so the option is
    // initialised from the widget before the size is asked for.
    frame.initFrom(edit);
    const QMargins margins = edit->textMargins();
    const QSize text(edit->fontMetrics().horizontalAdvance(QStringLiteral("00,000")) + 4 +
                         margins.left() + margins.right(),
                     edit->fontMetrics().height());
    // sizeFromContents adds the style's frame and padding to the text size, so the minimum fits
    // "00,000" in whatever font and style are in use.
    edit->setMinimumWidth(
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, edit).width());
    // The maximum must not fall below the minimum: a minimum of 60 gives 80, while a large font
    // with a minimum of 95 gives 95.
    edit->setMaximumWidth(std::max(80, edit->minimumWidth()));
    return edit;
  };
  FedPDFPageWidth = sizeEdit(pageBox, "edPDFPageWidth");
  FedPDFPageHeight = sizeEdit(pageBox, "edPDFPageHeight");
  pageGrid->addWidget(new QLabel(ExportMessage("sPageSize", "Page size"), pageBox), 0, 0);
  pageGrid->addWidget(FcbPDFPageFormat, 0, 1, 1, 3);
  pageGrid->addWidget(new QLabel(ExportMessage("sUnits", "Units"), pageBox), 1, 0);
  pageGrid->addWidget(FcbPDFPageUnits, 1, 1, 1, 3);
  pageGrid->addWidget(new QLabel(ExportMessage("sOrientation", "Orientation"), pageBox), 2, 0);
  pageGrid->addWidget(FcbPDFPageOrientation, 2, 1, 1, 3);
  // One size a row, so that each field has room for its number.
  pageGrid->addWidget(new QLabel(ExportMessage("sWidth", "Width"), pageBox), 3, 0);
  pageGrid->addWidget(FedPDFPageWidth, 3, 1);
  pageGrid->addWidget(new QLabel(ExportMessage("sHeight", "Height"), pageBox), 4, 0);
  pageGrid->addWidget(FedPDFPageHeight, 4, 1);
  auto *margins =
      Named(new QGroupBox(ExportMessage("sMargins", " Margins "), pageBox), "gbPDFMargins");
  auto *m = new QGridLayout(margins);
  FedPDFPageMarginLeft = sizeEdit(margins, "edPDFPageMarginLeft");
  FedPDFPageMarginRight = sizeEdit(margins, "edPDFPageMarginRight");
  FedPDFPageMarginTop = sizeEdit(margins, "edPDFPageMarginTop");
  FedPDFPageMarginBottom = sizeEdit(margins, "edPDFPageMarginBottom");
  m->addWidget(new QLabel(ExportMessage("sLeft", "Left"), margins), 0, 0);
  m->addWidget(FedPDFPageMarginLeft, 0, 1);
  m->addWidget(new QLabel(ExportMessage("sRight", "Right"), margins), 1, 0);
  m->addWidget(FedPDFPageMarginRight, 1, 1);
  m->addWidget(new QLabel(ExportMessage("sTop", "Top"), margins), 2, 0);
  m->addWidget(FedPDFPageMarginTop, 2, 1);
  m->addWidget(new QLabel(ExportMessage("sBottom", "Bottom"), margins), 3, 0);
  m->addWidget(FedPDFPageMarginBottom, 3, 1);
  m->setColumnStretch(2, 1);
  pageGrid->addWidget(margins, 5, 0, 1, 4);
  right->addWidget(pageBox);

  auto *grid =
      Named(new QGroupBox(ExportMessage("sGridOptions", " Grid options "), this), "gbPDFGrid");
  auto *g = new QFormLayout(grid);
  FedPDFColSpacing = Named(new QDoubleSpinBox(grid), "edPDFColSpacing");
  FedPDFRowSpacing = Named(new QDoubleSpinBox(grid), "edPDFRowSpacing");
  // QDoubleSpinBox stops at 99.99 by default, so the range is widened for both spacings.
  for (QDoubleSpinBox *spin : {FedPDFColSpacing, FedPDFRowSpacing})
    spin->setRange(0, 2147483647);
  FedPDFGridLineWidth = Named(new QSpinBox(grid), "edPDFGridLineWidth");
  FedPDFGridLineWidth->setRange(0, 2147483647);
  g->addRow(ExportMessage("sColSpacing", "Col spacing"), FedPDFColSpacing);
  g->addRow(ExportMessage("sRowSpacing", "Row spacing"), FedPDFRowSpacing);
  g->addRow(ExportMessage("sLineWidth", "Line width"), FedPDFGridLineWidth);
  fonts->addWidget(grid);
  page->addLayout(fonts, 6);
  right->addStretch(1);
  page->addLayout(right, 5);

  // The selection model exists only once the model is set, so this has to come after setModel;
  // setting another model later would replace it and leave this connection behind.
  connect(FtlPDFFonts->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            // SetFontIndex stores the new index before it moves the list, so the signal caused by
            // its own move finds equal numbers here and ends.
            if (current.isValid() && current.row() != FFontIndex)
              SetFontIndex(current.row());
          });
  connect(FcbPDFFontName, &QComboBox::currentIndexChanged, this, [this](int index) {
    // FShowing and not Filling(): picking another list row reloads these controls outside a fill.
    // Without the test, the reload would write values into the newly chosen font while its own are
    // still being shown.
    if (!FShowing && index >= 0)
      CurrentFont()->BaseFont = TPDFFontName(index);
    // Outside the test, because the sample takes its family and style from the text of this box
    // and has to follow it in either case.
    UpdatePDFFontSample();
  });
  connect(FcbPDFFontEncoding, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FShowing && index >= 0)
      CurrentFont()->FontEncoding = TPDFFontEncoding(index);
  });
  connect(FedPDFFontSize, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing)
      CurrentFont()->FontSize = v;
    UpdatePDFFontSample();
  });
  connect(FbuPDFFontColor, &QPushButton::clicked, this, [this] { ChooseFontColor(); });
  connect(FcbPDFPageFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || index < 0)
      return;
    Engine()->PDFExport()->Options().PageOptions.SetFormat(TOutfeedPageFormat(index));
    // The whole group is read back, since a change of format can also change the width and height
    // to be shown.
    ShowPDFPageOptions();
  });
  connect(FcbPDFPageUnits, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || index < 0)
      return;
    Engine()->PDFExport()->Options().PageOptions.SetUnits(TOutfeedUnits(index));
    // The sizes are written anew, as their number of decimals depends on the unit.
    ShowPDFPageOptions();
  });
  connect(FcbPDFPageOrientation, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || index < 0)
      return;
    Engine()->PDFExport()->Options().PageOptions.SetOrientation(TOutfeedPageOrientation(index));
    ShowPDFPageOptions();
  });
  // editingFinished waits for Enter or the loss of focus, so a half-typed number is neither stored
  // nor reformatted under the cursor. With a validator set, it comes only for text the validator
  // accepts.
  for (QLineEdit *edit : {FedPDFPageWidth, FedPDFPageHeight, FedPDFPageMarginLeft,
                          FedPDFPageMarginRight, FedPDFPageMarginTop, FedPDFPageMarginBottom})
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { StoreSize(edit); });
  connect(FedPDFColSpacing, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!Filling())
      Engine()->PDFExport()->Options().ColSpacing = v;
  });
  connect(FedPDFRowSpacing, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!Filling())
      Engine()->PDFExport()->Options().RowSpacing = v;
  });
  connect(FedPDFGridLineWidth, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->PDFExport()->Options().GridLineWidth = v;
  });
}

// Points into the live options, so a write through the result changes the export settings at once.
// The index is held within 0 to 3, so an FFontIndex of -1 yields the header font instead of
// reading outside the array.
TPDFFont *TExportPDFPage::CurrentFont() const {
  TPDFOptions &o = Engine()->PDFExport()->Options();
  TPDFFont *fonts[4] = {&o.HeaderFont, &o.CaptionFont, &o.DataFont, &o.FooterFont};
  return fonts[qBound(0, FFontIndex, 3)];
}

void TExportPDFPage::SetFontIndex(int index) {
  FFontIndex = qBound(0, index, 3);
  const QModelIndex item = FFontEntries->index(FFontIndex);
  // Moves the list only when the call did not come from it. FFontIndex must already be set at this
  // point, or the list's signal would call this method again.
  if (FtlPDFFonts->currentIndex() != item)
    FtlPDFFonts->setCurrentIndex(item);
  ShowPDFFont();
}

void TExportPDFPage::ShowPDFFont() {
  TPDFFont *font = CurrentFont();
  // The three setters below run their handlers at once, and these write into CurrentFont unless
  // the flag is up.
  FShowing = true;
  FcbPDFFontName->setCurrentIndex(int(font->BaseFont));
  FcbPDFFontEncoding->setCurrentIndex(int(font->FontEncoding));
  FedPDFFontSize->setValue(font->FontSize);
  FShowing = false;
  // Called directly as well, since the handlers run only for values that differ, and the font's
  // colour has no control that would report a change.
  UpdatePDFFontSample();
}

void TExportPDFPage::UpdatePDFFontSample() {
  const TPDFFont *font = CurrentFont();
  // Family and style come from the displayed name, size and colour from the stored font; so a
  // handler has to store a new size before it calls this method.
  const TPDFFontSampleLook look = PDFFontSampleLook(FcbPDFFontName->currentText());
  QFont f(look.Family);
  f.setBold(look.Bold);
  f.setItalic(look.Italic);
  // Limits the preview alone: a stored size of 200 is drawn at 72 points and stays 200 in the
  // options.
  f.setPointSize(qBound(1, font->FontSize, 72));
  FpaPDFFontColor->setFont(f);
  QPalette p = FpaPDFFontColor->palette();
  // A QLabel draws its text in the WindowText colour of its palette; working on a copy of the
  // present palette leaves its other colours as they are.
  p.setColor(QPalette::WindowText, ToQColor(font->FontColor));
  FpaPDFFontColor->setPalette(p);
}

void TExportPDFPage::ChooseFontColor() {
  // A local copy goes to the dialog, so a cancelled choice leaves the stored colour untouched.
  QColor color = ToQColor(CurrentFont()->FontColor);
  if (!ChooseColor(color))
    return;
  CurrentFont()->FontColor = FromQColor(color);
  UpdatePDFFontSample();
}

void TExportPDFPage::ShowPDFPageOptions() {
  const TOutfeedPDFPageOptions &p = Engine()->PDFExport()->Options().PageOptions;
  // Guards the three boxes, whose handlers would otherwise store the value and call this method
  // again. The line edits do not need it, as setText emits no editingFinished.
  FShowing = true;
  FcbPDFPageFormat->setCurrentIndex(int(p.Format()));
  FcbPDFPageUnits->setCurrentIndex(int(p.Units()));
  FcbPDFPageOrientation->setCurrentIndex(int(p.Orientation()));
  const int units = int(p.Units());
  const std::pair<QLineEdit *, double> values[] = {
      {FedPDFPageWidth, p.Width()},           {FedPDFPageHeight, p.Height()},
      {FedPDFPageMarginLeft, p.MarginLeft()}, {FedPDFPageMarginRight, p.MarginRight()},
      {FedPDFPageMarginTop, p.MarginTop()},   {FedPDFPageMarginBottom, p.MarginBottom()}};
  // The decimals follow the unit: a width of 8.5 shows as 8.50 in inches, with the decimal sign of
  // the locale, and 210 stays 210 in millimetres.
  for (const auto &[edit, value] : values)
    edit->setText(PDFNumberText(value, units));
  FShowing = false;
}

void TExportPDFPage::StoreSize(QLineEdit *edit) {
  if (FShowing)
    return;
  bool ok = false;
  // Reads with the same default locale that PDFNumberText writes with, so a decimal comma or a
  // thousands separator put there by the page is understood again.
  const double value = QLocale().toDouble(edit->text(), &ok);
  if (!ok)
    return; // the field keeps the text, the stored value stays
  TOutfeedPDFPageOptions &p = Engine()->PDFExport()->Options().PageOptions;
  if (edit == FedPDFPageWidth || edit == FedPDFPageHeight) {
    if (edit == FedPDFPageWidth)
      p.SetWidth(value);
    else
      p.SetHeight(value);
    // A width or height taken from a field makes the page a user-defined one; the reload that
    // follows moves the format box to "User" and writes the sizes in their usual form.
    p.SetFormat(pfUser);
    ShowPDFPageOptions();
  } else if (edit == FedPDFPageMarginLeft) {
    p.SetMarginLeft(value);
    ShowPDFPageOptions();
  } else if (edit == FedPDFPageMarginRight) {
    p.SetMarginRight(value);
  } else if (edit == FedPDFPageMarginTop) {
    p.SetMarginTop(value);
  } else {
    p.SetMarginBottom(value);
  }
}

void TExportPDFPage::DoFillFromEngine() {
  TPDFOptions &o = Engine()->PDFExport()->Options();
  // The three grid fields have handlers that test Filling(), so they may be set here directly,
  // without FShowing.
  FedPDFColSpacing->setValue(o.ColSpacing);
  FedPDFRowSpacing->setValue(o.RowSpacing);
  FedPDFGridLineWidth->setValue(o.GridLineWidth);
  ShowPDFPageOptions();
  FFontIndex = -1;
  // Each fill returns to the header font. SetFontIndex loads the font controls even if the list
  // already stands on row 0, so values changed in the engine since the last fill do appear.
  SetFontIndex(0);
}

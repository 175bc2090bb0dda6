/*
 * Two option pages, one for OpenDocument spreadsheets and one for text documents, built on a
 * shared page that owns the style lists and the font editor. Each translates between the engine's
 * live option objects and the neutral TOfficeStyleValues: to show a style the shared page calls
 * ReadStyle and ShowExtra, to store one ReadStyle, StoreExtra and WriteStyle. Nothing is buffered
 * here, so an edit goes straight into the export options. Both constructors put their own controls
 * into FBaseExtra and FEditorExtra first and call Build afterwards.
 */
#include "wizards/export/ExportODFStylePages.h"

#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4ODT.h"
#include "foundation/localization/MessageStrings.h"
#include "wizards/export/ExportCheckColorFm.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportOptionsPageRules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so a new object can be named and assigned in one
// expression.
template <class T> T *Named(T *widget, const QString &name) {
  widget->setObjectName(name);
  return widget;
}

// The frame's alignment buttons are left, centre, right, justify; the
// OpenDocument styles count left, right, centre, justify.
constexpr TODFTextAlignment kFrameAlign[4] = {taODFLeft, taODFCenter, taODFRight, taODFJustify};

// Searches kFrameAlign for the button number of a stored alignment: taODFRight is found at 2,
// although the styles count it second.
int FrameAlignIndex(TODFTextAlignment a) {
  for (int i = 0; i < 4; ++i)
    if (kFrameAlign[i] == a)
      return i;
  // A value outside the table shows as left.
  return 0;
}

// Copies only what both formats share; each page's ReadStyle adds its vertical alignment, border
// or highlight.
void ReadParagraph(const TODSParagraphStyle &s, TOfficeStyleValues &v) {
  v.Font = s.Font;
  v.Align = FrameAlignIndex(s.Alignment);
  v.UseBackground = s.AllowBackground;
  v.BackgroundColor = s.BackgroundColor;
}

// Mirror of ReadParagraph. The button number is clamped before it indexes the table, so 5 would
// store taODFJustify and -1 taODFLeft.
void WriteParagraph(TODSParagraphStyle &s, const TOfficeStyleValues &v) {
  s.Font = v.Font;
  s.Alignment = kFrameAlign[qBound(0, v.Align, 3)];
  s.AllowBackground = v.UseBackground;
  s.BackgroundColor = v.BackgroundColor;
}

// A labelled field under the base style list.
QLineEdit *NameField(QWidget *parent, const char *name, const QString &caption) {
  // The form becomes the layout of the given parent, which must not have a layout yet.
  auto *form = new QFormLayout(parent);
  form->setContentsMargins(0, 0, 0, 0);
  auto *edit = Named(new QLineEdit(parent), QLatin1String(name));
  auto *label = new QLabel(caption, parent);
  label->setBuddy(edit);
  form->addRow(label, edit);
  return edit;
}

// A border width text: digits, else the fallback.
int BorderWidthFromText(const QString &text, int fallback) {
  bool ok = false;
  // A number too large for an int leaves ok false as well, so it gives the fallback just as an
  // empty text does.
  const int width = text.trimmed().toInt(&ok);
  return ok ? width : fallback;
}

// Returns a reference into the engine's options, so a write through it takes effect there. Base
// indexes run from 0, header, to 3, footer, and are clamped; a strip index goes to the list as it
// is and must be below StripCount. Fetch the reference again after adding or removing a strip,
// because the list may have moved its elements.
TODSCellParagraphStyle &ODSStyle(TExportEngine *engine, bool strip, int index) {
  TOutfeedODSOptions &o = engine->ODSExport()->ODSOptions();
  if (strip)
    return o.StripStylesList.at(size_t(index));
  TODSCellParagraphStyle *base[4] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle,
                                     &o.FooterStyle};
  return *base[qBound(0, index, 3)];
}

// The ODT styles: the header and footer are paragraph styles without a
// vertical alignment, the rest cell styles.
TODTParagraphStyle &ODTStyle(TExportEngine *engine, bool strip, int index) {
  TOutfeedODTOptions &o = engine->ODTExport()->ODTOptions();
  if (strip)
    return o.StripStylesList.at(size_t(index));
  // The array holds pointers to the common paragraph base, which lets the caption and data cell
  // styles stand beside the header and footer.
  TODTParagraphStyle *base[4] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
  return *base[qBound(0, index, 3)];
}

// Gives the same object as ODTStyle but with its vertical alignment, or null for the header (0)
// and the footer (3). Callers test the pointer rather than the index.
TODTCellParagraphStyle *ODTCellStyle(TExportEngine *engine, bool strip, int index) {
  TOutfeedODTOptions &o = engine->ODTExport()->ODTOptions();
  if (strip)
    return &o.StripStylesList.at(size_t(index));
  return index == 1 ? &o.CaptionRowStyle : index == 2 ? &o.DataStyle : nullptr;
}

} // namespace

// --- the ODS page ---------------------------------------------------------------

TExportODSPage::TExportODSPage(TExportEngine *engine, QWidget *parent)
    : TExportOfficeStylePage(engine, parent, "ODS", "ODS") {
  // The base constructor has already made FBaseExtra and FEditorExtra; Build later moves them into
  // the page.
  FedSheetName = NameField(FBaseExtra, "edODSSheetName", ExportMessage("sSheetName", "Sheet Name"));

  auto *extra = new QHBoxLayout(FEditorExtra);
  extra->setContentsMargins(0, 0, 0, 0);
  FfrmBorderColor = Named(new TExportCheckColorFrame(ExportMessage("sBorder", "Border"),
                                                     ExportMessage("sBorderColor", "Border Color"),
                                                     FEditorExtra),
                          QStringLiteral("frmODSBorderColor"));
  FlaBorderWidth = Named(new QLabel(ExportMessage("sBorderWidth", "Border Width"), FEditorExtra),
                         QStringLiteral("laODSBorderWidth"));
  FedBorderWidth = Named(new QLineEdit(QStringLiteral("1"), FEditorExtra),
                         QStringLiteral("edODSBorderWidth"));
  // Only digits can be typed.
  FedBorderWidth->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FedBorderWidth));
  // Room for about six digits in the current font.
  FedBorderWidth->setMaximumWidth(FedBorderWidth->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
  FlaBorderWidth->setBuddy(FedBorderWidth);
  extra->addWidget(FfrmBorderColor);
  extra->addWidget(FlaBorderWidth);
  extra->addWidget(FedBorderWidth);
  // Build gathers the Tab stops of the controls made above, so it has to come after them.
  Build();

  FfrmBorderColor->PickColor = [this](QColor &c) { return ChooseColor(c); };
  FfrmBorderColor->OnChange = [this] { StoreStyle(); };
  // textEdited fires for typing only, so the setText in ShowExtra does not come back here as a
  // change.
  connect(FedBorderWidth, &QLineEdit::textEdited, this, [this] { StoreStyle(); });
  // textChanged fires for setText too, hence the Filling test: without it, filling the page would
  // write the name back to the engine.
  connect(FedSheetName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->ODSExport()->SetSheetName(text);
  });
}

int TExportODSPage::StripCount() const {
  return int(Engine()->ODSExport()->ODSOptions().StripStylesList.size());
}
// The new strip has to go to the end, since AddStripStyle then selects the last row.
void TExportODSPage::AddStrip() {
  Engine()->ODSExport()->ODSOptions().StripStylesList.emplace_back();
}
// The index must be in range; DeleteStripStyle checks it before calling.
void TExportODSPage::RemoveStrip(int index) {
  TODSStylesList &list = Engine()->ODSExport()->ODSOptions().StripStylesList;
  list.erase(list.begin() + index);
}
void TExportODSPage::SwapStrips(int a, int b) {
  TODSStylesList &list = Engine()->ODSExport()->ODSOptions().StripStylesList;
  std::swap(list.at(size_t(a)), list.at(size_t(b)));
}
// The border counts as used only when its style is bsODFSolid. Highlight and wrap fields have no
// counterpart here and keep their defaults.
TOfficeStyleValues TExportODSPage::ReadStyle(bool strip, int index) const {
  const TODSCellParagraphStyle &s = ODSStyle(Engine(), strip, index);
  TOfficeStyleValues v;
  ReadParagraph(s, v);
  v.AlignVert = int(s.VerticalAligment);
  v.UseBorder = s.Border.BorderStyle == bsODFSolid;
  v.BorderColor = s.Border.BorderColor;
  v.BorderWidth = s.Border.BorderWidth();
  return v;
}
void TExportODSPage::WriteStyle(bool strip, int index, const TOfficeStyleValues &v) {
  TODSCellParagraphStyle &s = ODSStyle(Engine(), strip, index);
  WriteParagraph(s, v);
  // The cast needs one of the frame's three vertical buttons, 0 to 2.
  s.VerticalAligment = TODFTextVerticalAligment(qBound(0, v.AlignVert, 2));
  // The strip styles draw the data style's border: only the base styles
  // show and keep one.
  if (!strip && FBorderShown) {
    // Unticking changes the style alone to bsODFNone; colour and width are still written from the
    // controls, so ticking again finds them.
    s.Border.BorderStyle = v.UseBorder ? bsODFSolid : bsODFNone;
    s.Border.BorderColor = v.BorderColor;
    s.Border.SetBorderWidth(v.BorderWidth);
  }
}
void TExportODSPage::ResetStyle(bool strip, int index) {
  // The strip branch calls SetDefault on the list element itself, not through the
  // TODSCellParagraphStyle reference, so an element type that has its own SetDefault gets that
  // one.
  if (strip)
    Engine()->ODSExport()->ODSOptions().StripStylesList.at(size_t(index)).SetDefault();
  else
    ODSStyle(Engine(), false, index).SetDefault();
}
// The number doubles as the id of the radio button: 0 None, 1 Col, 2 Row.
int TExportODSPage::StripType() const {
  return int(Engine()->ODSExport()->ODSOptions().StripStyle);
}
void TExportODSPage::SetStripType(int type) {
  Engine()->ODSExport()->ODSOptions().StripStyle = TODFStripStyleType(type);
}
// Caption and pattern alternate between the bars; the shared page passes the text through
// DialogFilterOf before a Qt dialog gets it.
QString TExportODSPage::StyleFileFilter() const {
  return QStringLiteral(
      "OpenDocument Spreadsheet style file (*.sst)|*.sst|All files (*.*)|*.*");
}
void TExportODSPage::SaveStripFile(const QString &fileName) const {
  const TODSStylesList &list = Engine()->ODSExport()->ODSOptions().StripStylesList;
  // The section prefix must stay equal to the one in LoadStripFile, or saved styles are not found
  // again.
  SaveStripStyleFile(fileName, QStringLiteral("ODS_STYLE_"), int(list.size()),
                     [&](TQIniFile &ini, const QString &section, int i) {
                       list.at(size_t(i)).SaveToIniFile(ini, section);
                     });
}
bool TExportODSPage::LoadStripFile(const QString &fileName) {
  TODSStylesList &list = Engine()->ODSExport()->ODSOptions().StripStylesList;
  // Clearing is handed over as a callback and not done up front: when this returns false,
  // LoadStyles tells the user that the current styles are kept.
  return LoadStripStyleFile(
      fileName, QStringLiteral("ODS_STYLE_"), [&] { list.clear(); },
      [&](TQIniFile &ini, const QString &section) {
        list.emplace_back().LoadFromIniFile(ini, section);
      });
}
void TExportODSPage::FillExtraControls() {
  FedSheetName->setText(Engine()->ODSExport()->SheetName());
}
// Does nothing on the strip tab, where the border controls are hidden.
void TExportODSPage::ShowExtra(const TOfficeStyleValues &v) {
  if (!FBorderShown)
    return;
  FfrmBorderColor->SetChecked(v.UseBorder);
  FfrmBorderColor->SetColor(ToQColor(v.BorderColor));
  FedBorderWidth->setText(QString::number(v.BorderWidth));
}
void TExportODSPage::StoreExtra(TOfficeStyleValues &v) const {
  // With the controls hidden, v keeps the border that ReadStyle put there, not what was last shown
  // for a base style.
  if (!FBorderShown)
    return;
  v.UseBorder = FfrmBorderColor->Checked();
  v.BorderColor = FromQColor(FfrmBorderColor->Color());
  // An empty width stands for the widest border.
  v.BorderWidth = BorderWidthFromText(FedBorderWidth->text(), 10);
}
// The tab handler in Build calls this before it selects a style, so ShowExtra, StoreExtra and
// WriteStyle already see the right FBorderShown.
void TExportODSPage::StylesTabChanged(int tab) {
  FBorderShown = tab == 0;
  for (QWidget *w : std::initializer_list<QWidget *>{FfrmBorderColor, FlaBorderWidth, FedBorderWidth})
    w->setVisible(FBorderShown);
}
TStyleSample TExportODSPage::Sample(bool strip, int index, QSize box, QSize text) const {
  return ODSStyleSample(ODSStyle(Engine(), strip, index), box, text);
}

// --- the ODT page ---------------------------------------------------------------

TExportODTPage::TExportODTPage(TExportEngine *engine, QWidget *parent)
    : TExportOfficeStylePage(engine, parent, "ODT", "ODT") {
  FedTableName = NameField(FBaseExtra, "edODTTableName", ExportMessage("sTableName", "Table Name"));

  auto *extra = new QHBoxLayout(FEditorExtra);
  extra->setContentsMargins(0, 0, 0, 0);
  FfrmHighlightColor =
      Named(new TExportCheckColorFrame(ExportMessage("sHighlighting", "Highlight"),
                                       ExportMessage("sHighlightColor", "Highlight Color"),
                                       FEditorExtra),
            QStringLiteral("frmODTHighlightColor"));
  extra->addWidget(FfrmHighlightColor);
  // Build makes the tab widget, so the Border tab can only be added after it. It becomes tab 2,
  // and the shared page edits no style on tabs above 1.
  Build();

  // The grid of the whole table.
  auto *border = Named(new QWidget(StylesTabs()), QStringLiteral("tsODTBorder"));
  auto *borderLayout = new QVBoxLayout(border);
  FfrmBorderColor = Named(new TExportCheckColorFrame(ExportMessage("sBorder", "Border"),
                                                     ExportMessage("sBorderColor", "Border Color"),
                                                     border),
                          QStringLiteral("frmODTBorderColor"));
  borderLayout->addWidget(FfrmBorderColor);
  auto *width = new QHBoxLayout;
  FlaBorderWidth = Named(new QLabel(ExportMessage("sBorderWidth", "Border Width"), border),
                         QStringLiteral("laODTBorderWidth"));
  FedBorderWidth =
      Named(new QLineEdit(QStringLiteral("1"), border), QStringLiteral("edODTBorderWidth"));
  FedBorderWidth->setMaximumWidth(FedBorderWidth->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
  FlaBorderWidth->setBuddy(FedBorderWidth);
  width->addWidget(FlaBorderWidth);
  width->addWidget(FedBorderWidth);
  width->addStretch(1);
  borderLayout->addLayout(width);
  borderLayout->addStretch(1);
  StylesTabs()->addTab(border, ExportMessage("sBorderTab", "Border"));

  FfrmHighlightColor->PickColor = [this](QColor &c) { return ChooseColor(c); };
  FfrmHighlightColor->OnChange = [this] { StoreStyle(); };
  FfrmBorderColor->PickColor = [this](QColor &c) { return ChooseColor(c); };
  // The grid belongs to the whole table and not to a style, so its controls bypass StoreStyle.
  FfrmBorderColor->OnChange = [this] { StoreTableBorder(); };
  connect(FedBorderWidth, &QLineEdit::textEdited, this, [this] { StoreTableBorder(); });
  connect(FedTableName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->ODTExport()->SetTableName(text);
  });
}

// Writes all three border values together. While the page fills, some controls still hold old
// values, and storing then would overwrite the engine with them.
void TExportODTPage::StoreTableBorder() {
  if (Filling())
    return;
  TODFBorder &b = Engine()->ODTExport()->ODTOptions().Border;
  b.BorderStyle = FfrmBorderColor->Checked() ? bsODFSolid : bsODFNone;
  b.BorderColor = FromQColor(FfrmBorderColor->Color());
  // An empty width means 1 here, whereas the ODS page takes 10.
  b.SetBorderWidth(BorderWidthFromText(FedBorderWidth->text(), 1));
  UpdateTableBorderControls();
}

// The width can be edited only while the border is ticked; the text stays in the box either way.
void TExportODTPage::UpdateTableBorderControls() {
  const bool on = FfrmBorderColor->Checked();
  FlaBorderWidth->setEnabled(on);
  FedBorderWidth->setEnabled(on);
}

int TExportODTPage::StripCount() const {
  return int(Engine()->ODTExport()->ODTOptions().StripStylesList.size());
}
void TExportODTPage::AddStrip() {
  Engine()->ODTExport()->ODTOptions().StripStylesList.emplace_back();
}
// Relies on the range check in DeleteStripStyle.
void TExportODTPage::RemoveStrip(int index) {
  TODTStylesList &list = Engine()->ODTExport()->ODTOptions().StripStylesList;
  list.erase(list.begin() + index);
}
void TExportODTPage::SwapStrips(int a, int b) {
  TODTStylesList &list = Engine()->ODTExport()->ODTOptions().StripStylesList;
  std::swap(list.at(size_t(a)), list.at(size_t(b)));
}
// For the header and footer AlignVert keeps the default of TOfficeStyleValues, as they have no
// cell style to read it from.
TOfficeStyleValues TExportODTPage::ReadStyle(bool strip, int index) const {
  const TODTParagraphStyle &s = ODTStyle(Engine(), strip, index);
  TOfficeStyleValues v;
  ReadParagraph(s, v);
  if (const TODTCellParagraphStyle *cell = ODTCellStyle(Engine(), strip, index))
    v.AlignVert = int(cell->VerticalAligment);
  v.UseHighlight = s.AllowHighlight;
  v.HighlightRGB = s.HighlightColor;
  return v;
}
// The paragraph part goes through ODTStyle, the vertical alignment through ODTCellStyle; for
// caption, data and strips both reach the same object.
void TExportODTPage::WriteStyle(bool strip, int index, const TOfficeStyleValues &v) {
  TODTParagraphStyle &s = ODTStyle(Engine(), strip, index);
  WriteParagraph(s, v);
  s.AllowHighlight = v.UseHighlight;
  s.HighlightColor = v.HighlightRGB;
  // The header and footer lines have no vertical alignment.
  if (TODTCellParagraphStyle *cell = ODTCellStyle(Engine(), strip, index))
    cell->VerticalAligment = TODFTextVerticalAligment(qBound(0, v.AlignVert, 2));
}
void TExportODTPage::ResetStyle(bool strip, int index) {
  // The cell pointer comes first so that the cell style's SetDefault is called where there is one,
  // not just the paragraph's.
  if (TODTCellParagraphStyle *cell = ODTCellStyle(Engine(), strip, index))
    cell->SetDefault();
  else
    ODTStyle(Engine(), strip, index).SetDefault();
}
int TExportODTPage::StripType() const {
  return int(Engine()->ODTExport()->ODTOptions().StripStyle);
}
// The id comes from the strip type buttons, 0 to 2, and is cast unchecked.
void TExportODTPage::SetStripType(int type) {
  Engine()->ODTExport()->ODTOptions().StripStyle = TODFStripStyleType(type);
}
QString TExportODTPage::StyleFileFilter() const {
  return QStringLiteral(
      "OpenDocument Format text style file (*.tst)|*.tst|All files (*.*)|*.*");
}
void TExportODTPage::SaveStripFile(const QString &fileName) const {
  const TODTStylesList &list = Engine()->ODTExport()->ODTOptions().StripStylesList;
  SaveStripStyleFile(fileName, QStringLiteral("ODT_STYLE_"), int(list.size()),
                     [&](TQIniFile &ini, const QString &section, int i) {
                       list.at(size_t(i)).SaveToIniFile(ini, section);
                     });
}
bool TExportODTPage::LoadStripFile(const QString &fileName) {
  TODTStylesList &list = Engine()->ODTExport()->ODTOptions().StripStylesList;
  // As on the ODS page, the list is cleared only when LoadStripStyleFile runs the callback.
  return LoadStripStyleFile(
      fileName, QStringLiteral("ODT_STYLE_"), [&] { list.clear(); },
      [&](TQIniFile &ini, const QString &section) {
        list.emplace_back().LoadFromIniFile(ini, section);
      });
}
// Runs during filling, when StoreTableBorder returns early; the width controls are therefore
// enabled or disabled here explicitly.
void TExportODTPage::FillExtraControls() {
  FedTableName->setText(Engine()->ODTExport()->TableName());
  const TODFBorder &b = Engine()->ODTExport()->ODTOptions().Border;
  FfrmBorderColor->SetChecked(b.BorderStyle == bsODFSolid);
  FfrmBorderColor->SetColor(ToQColor(b.BorderColor));
  FedBorderWidth->setText(QString::number(b.BorderWidth()));
  UpdateTableBorderControls();
}
void TExportODTPage::ShowExtra(const TOfficeStyleValues &v) {
  FfrmHighlightColor->SetChecked(v.UseHighlight);
  FfrmHighlightColor->SetColor(ToQColor(v.HighlightRGB));
}
// Unlike the ODS border, the highlight is available for base and strip styles alike, so no tab
// test is needed.
void TExportODTPage::StoreExtra(TOfficeStyleValues &v) const {
  v.UseHighlight = FfrmHighlightColor->Checked();
  v.HighlightRGB = FromQColor(FfrmHighlightColor->Color());
}
TStyleSample TExportODTPage::Sample(bool strip, int index, QSize box, QSize text) const {
  if (const TODTCellParagraphStyle *cell = ODTCellStyle(Engine(), strip, index))
    return ODTStyleSample(*cell, box, text);
  // Header and footer lines: the paragraph on a cell of default placement.
  TODTCellParagraphStyle line;
  // Assigns the paragraph part alone; the vertical alignment of line stays as its constructor set
  // it.
  static_cast<TODTParagraphStyle &>(line) = ODTStyle(Engine(), strip, index);
  return ODTStyleSample(line, box, text);
}

/*
 * Connects the office style page to the RTF exporter's options: four base styles, a list of strip
 * styles, the page orientation and a highlight colour. Styles are not kept in the page; they are
 * read from and written to the engine's options, converted to and from the common style values
 * that the controls use. The page itself holds only the captions of strip styles loaded from a
 * file, matched to the list by position. Removing or swapping strip styles therefore drops those
 * captions, and loading a file rebuilds both together.
 */
#include "wizards/export/ExportRTFStylePage.h"

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "wizards/export/ExportCheckColorFm.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportOptionsPageRules.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Marks the style sections of a style file. Saving and loading both rely on it, and what follows
// it in a section name becomes part of the caption.
const QString kSectionPrefix = QStringLiteral("RTF_STYLE_");

// The frame's alignment buttons are left, centre, right, justify.
constexpr TrtfTextAlignment kFrameAlign[4] = {talLeft, talCenter, talRight, talFill};

// The reverse of kFrameAlign: talRight gives 2. An alignment not in the table shows as left, index
// 0.
int FrameAlignIndex(TrtfTextAlignment a) {
  for (int i = 0; i < 4; ++i)
    if (kFrameAlign[i] == a)
      return i;
  return 0;
}

// Gives a reference into the engine's options, so changes take effect there at once. Do not keep a
// strip reference across adding, removing or loading styles, as the vector may move or destroy its
// elements. A strip index out of range throws from at(), while a base index is clamped: 7 gives
// the footer.
TrtfStyle &RTFStyle(TExportEngine *engine, bool strip, int index) {
  TRTFOptions &o = engine->RTFExport()->Options();
  if (strip)
    return o.StripStyles.at(size_t(index));
  TrtfStyle *base[4] = {&o.HeaderStyle, &o.CaptionStyle, &o.DataStyle, &o.FooterStyle};
  return *base[qBound(0, index, 3)];
}

} // namespace

TExportRTFPage::TExportRTFPage(TExportEngine *engine, QWidget *parent)
    : TExportOfficeStylePage(engine, parent, "RTF", "RTF") {
  auto *orientation =
      new QGroupBox(ExportMessage("sPageOrientation", " Page orientation "), FBaseExtra);
  orientation->setObjectName(QStringLiteral("rgRTFPageOrientation"));
  auto *o = new QHBoxLayout(orientation);
  FrgPageOrientation = new QButtonGroup(this);
  const char *names[2] = {"Portrait", "Landscape"};
  for (int i = 0; i < 2; ++i) {
    auto *r = new QRadioButton(QLatin1String(names[i]), orientation);
    // The button id is cast to TOutfeedPageOrientation on a click and looked up from that value
    // when the page is filled, so the order of the names must follow the enumeration.
    FrgPageOrientation->addButton(r, i);
    o->addWidget(r);
  }
  o->addStretch(1);
  auto *baseExtra = new QVBoxLayout(FBaseExtra);
  baseExtra->setContentsMargins(0, 0, 0, 0);
  baseExtra->addWidget(orientation);

  auto *extra = new QHBoxLayout(FEditorExtra);
  extra->setContentsMargins(0, 0, 0, 0);
  FfrmHighlightColor =
      new TExportCheckColorFrame(ExportMessage("sHighlighting", "Highlight"),
                                 ExportMessage("sHighlightColor", "Highlight Color"), FEditorExtra);
  FfrmHighlightColor->setObjectName(QStringLiteral("frmRTFHighlightColor"));
  extra->addWidget(FfrmHighlightColor);
  Build();
  FontStyleFrame()->HideAlignVertButtons();

  FfrmHighlightColor->PickColor = [this](QColor &c) { return ChooseColor(c); };
  FfrmHighlightColor->OnChange = [this] { StoreStyle(); };
  // idClicked comes from clicks and not from setChecked, so showing the stored orientation does
  // not write it back.
  connect(FrgPageOrientation, &QButtonGroup::idClicked, this, [this](int id) {
    if (!Filling())
      Engine()->RTFExport()->Options().PageOrientation = TOutfeedPageOrientation(id);
  });
}

QString TExportRTFPage::BaseStyleMessageId(const QString &node) const {
  return QStringLiteral("sYrtD_RTF_") + node;
}

int TExportRTFPage::StripCount() const {
  return int(Engine()->RTFExport()->Options().StripStyles.size());
}
// Loaded captions can stay, because the new style goes to the end: after loading 3 styles, index 3
// lies past the captions and StripCaption falls back to the numbered one.
void TExportRTFPage::AddStrip() {
  Engine()->RTFExport()->Options().StripStyles.emplace_back();
}
// The index must name an existing style, since erase does not check it. The captions go by
// position, so those after the removed style would shift to the wrong one; all are dropped.
void TExportRTFPage::RemoveStrip(int index) {
  std::vector<TrtfStyle> &list = Engine()->RTFExport()->Options().StripStyles;
  list.erase(list.begin() + index);
  FLoadedCaptions.clear();
}
void TExportRTFPage::SwapStrips(int a, int b) {
  std::vector<TrtfStyle> &list = Engine()->RTFExport()->Options().StripStyles;
  std::swap(list.at(size_t(a)), list.at(size_t(b)));
  FLoadedCaptions.clear();
}
QString TExportRTFPage::StripCaption(int index) const {
  return index < FLoadedCaptions.size() ? FLoadedCaptions.at(index) : StripStyleCaption(index);
}

TOfficeStyleValues TExportRTFPage::ReadStyle(bool strip, int index) const {
  const TrtfStyle &s = RTFStyle(Engine(), strip, index);
  TOfficeStyleValues v;
  v.Font.Name = s.FontName;
  v.Font.Size = s.FontSize;
  v.Font.Color = s.FontColor;
  v.Font.Style = s.FontStyle;
  v.Align = FrameAlignIndex(s.Alignment);
  v.UseBackground = s.AllowBackground;
  v.BackgroundColor = s.BackgroundColor;
  v.UseHighlight = s.AllowHighlight;
  v.HighlightRGB = s.HighlightColor;
  return v;
}
// The counterpart of ReadStyle. It assigns field by field, so anything else the exporter's style
// may hold keeps its value.
void TExportRTFPage::WriteStyle(bool strip, int index, const TOfficeStyleValues &v) {
  TrtfStyle &s = RTFStyle(Engine(), strip, index);
  s.FontName = v.Font.Name;
  s.FontSize = v.Font.Size;
  s.FontColor = v.Font.Color;
  s.FontStyle = v.Font.Style;
  // The clamp keeps the table access in range: an alignment of -1 is stored as left, 5 as justify.
  s.Alignment = kFrameAlign[qBound(0, v.Align, 3)];
  s.AllowBackground = v.UseBackground;
  s.BackgroundColor = v.BackgroundColor;
  s.AllowHighlight = v.UseHighlight;
  s.HighlightColor = v.HighlightRGB;
}
void TExportRTFPage::ResetStyle(bool strip, int index) {
  // The look a new exporter gives the style (the captions bold and centred).
  if (strip) {
    RTFStyle(Engine(), true, index) = TrtfStyle();
    return;
  }
  // The base looks differ by role, so they are taken from freshly built options. The array must
  // keep the order used in RTFStyle, or a reset would give one role the look of another.
  const TRTFOptions defaults;
  const TrtfStyle *base[4] = {&defaults.HeaderStyle, &defaults.CaptionStyle, &defaults.DataStyle,
                              &defaults.FooterStyle};
  RTFStyle(Engine(), false, index) = *base[qBound(0, index, 3)];
}
bool TExportRTFPage::ConfirmResetAll() {
  return Confirm(ExportMessage("sResetAllMsg",
                               "This will reset all formats in the selected list. Continue?"));
}
int TExportRTFPage::StripType() const {
  return int(Engine()->RTFExport()->Options().StripType);
}
void TExportRTFPage::SetStripType(int type) {
  Engine()->RTFExport()->Options().StripType = TrtfStripType(type);
}
QString TExportRTFPage::StyleFileFilter() const {
  return QStringLiteral("RTF style file (*.rst)|*.rst|All files (*.*)|*.*");
}

// Old style sections are erased first because loading takes every section with the prefix, so
// leftovers of a longer list would come back as extra styles. Sections with other names stay in
// the file.
void TExportRTFPage::SaveStripFile(const QString &fileName) const {
  const std::vector<TrtfStyle> &list = Engine()->RTFExport()->Options().StripStyles;
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(fileName, 1);
  // An older file of that name keeps no styles of its own.
  for (const QString &name : ini->ReadSections())
    if (name.startsWith(kSectionPrefix, Qt::CaseInsensitive))
      ini->EraseSection(name);
  SaveRtfStylesToIniFile(list, *ini, kSectionPrefix);
  ini->UpdateFile();
}

// Replaces the whole strip list, in the order in which the file gives its sections. The names are
// collected before anything is cleared, so that a false answer leaves both styles and captions
// untouched.
bool TExportRTFPage::LoadStripFile(const QString &fileName) {
  TQIniFile ini(fileName);
  QStringList sections;
  for (const QString &name : ini.ReadSections())
    if (name.startsWith(kSectionPrefix, Qt::CaseInsensitive))
      sections << name;
  // A file of another kind leaves the styles as they are.
  if (sections.isEmpty())
    return false;
  std::vector<TrtfStyle> &list = Engine()->RTFExport()->Options().StripStyles;
  list.clear();
  FLoadedCaptions.clear();
  for (const QString &name : sections) {
    list.emplace_back().LoadFromIniFile(ini, name);
    // Cut by length, since the prefix is matched in any case: "rtf_style_2" becomes "STYLE_2". One
    // caption is added per style, which keeps the two lists equally long.
    FLoadedCaptions << QStringLiteral("STYLE_") + name.mid(kSectionPrefix.size());
  }
  return true;
}

void TExportRTFPage::FillExtraControls() {
  // A template's orientation is shown as well.
  if (QAbstractButton *b =
          FrgPageOrientation->button(int(Engine()->RTFExport()->Options().PageOrientation)))
    b->setChecked(true);
  // A different count means the strip list was changed elsewhere, so the captions no longer belong
  // to it.
  if (StripCount() != FLoadedCaptions.size())
    FLoadedCaptions.clear();
}
void TExportRTFPage::ShowExtra(const TOfficeStyleValues &v) {
  FfrmHighlightColor->SetChecked(v.UseHighlight);
  FfrmHighlightColor->SetColor(ToQColor(v.HighlightRGB));
}
void TExportRTFPage::StoreExtra(TOfficeStyleValues &v) const {
  v.UseHighlight = FfrmHighlightColor->Checked();
  v.HighlightRGB = FromQColor(FfrmHighlightColor->Color());
}

TStyleSample TExportRTFPage::Sample(bool strip, int index, QSize box, QSize text) const {
  const TrtfStyle &s = RTFStyle(Engine(), strip, index);
  TStyleSample sample;
  // Without a background of its own the sample is drawn on white, and the highlight test below
  // compares against that white too.
  sample.Fill = s.AllowBackground ? s.BackgroundColor : Graphics::clWhite;
  sample.Font.Name = s.FontName;
  sample.Font.Size = s.FontSize;
  sample.Font.Color = s.FontColor;
  sample.Font.Style = s.FontStyle;
  // Left and justified text both start 5 pixels in. With a box 200 wide and a text 80 wide, right
  // gives 200 - 80 - 5 = 115 and centre gives 120 / 2 = 60.
  const int x = s.Alignment == talRight    ? box.width() - text.width() - 5
                : s.Alignment == talCenter ? (box.width() - text.width()) / 2
                                           : 5;
  sample.TextAt = QPoint(x, (box.height() - text.height()) / 2);
  // A highlight of the same colour as the fill could not be seen, so none is set for the sample.
  if (s.AllowHighlight && s.HighlightColor != sample.Fill) {
    sample.Highlight = true;
    sample.HighlightColor = s.HighlightColor;
    sample.HighlightRect = QRect(sample.TextAt, text);
  }
  return sample;
}

// The spreadsheet exporter's colours, cell formats and their resolution into
// the workbook's FONT, FORMAT and XF tables.

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <array>

namespace Outfeed4Xls {

namespace {

// One palette colour: TxlsColor values index the table of these directly, so the order of its rows
// must follow that enum.
struct TColorEntry {
  quint32 Rgb; // #RRGGBB
  // Workbook palette index, where the changeable entries start at 8; XlsDefaultPalette subtracts
  // that 8 to get its slot.
  int Palette;
};

// The 40 named colours: their RGB and the default palette entry showing them.
constexpr std::array<TColorEntry, kXlsColorCount> kColors{{
    {0x000000, 8},  {0x993300, 60}, {0x333300, 59}, {0x003300, 58}, {0x003366, 56}, {0x000080, 18},
    {0x333399, 62}, {0x333333, 63}, {0x800000, 16}, {0xFF6600, 53}, {0x808000, 19}, {0x008000, 17},
    {0x008080, 21}, {0x0000FF, 12}, {0x666699, 54}, {0x808080, 23}, {0xFF0000, 10}, {0xFF9900, 52},
    {0x99CC00, 50}, {0x339966, 57}, {0x33CCCC, 49}, {0x3366FF, 48}, {0x800080, 20}, {0x969696, 55},
    {0xFF00FF, 14}, {0xFFCC00, 51}, {0xFFFF00, 13}, {0x00FF00, 11}, {0x00FFFF, 15}, {0x00CCFF, 40},
    {0x993366, 61}, {0xC0C0C0, 22}, {0xFF99CC, 45}, {0xFFCC99, 47}, {0xFFFF99, 43}, {0xCCFFCC, 42},
    {0xCCFFFF, 41}, {0x99CCFF, 44}, {0xCC99FF, 46}, {0xFFFFFF, 9},
}};

// Palette entries 24 to 39, which no named colour uses.
constexpr std::array<quint32, 16> kUnnamedPalette{
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF};

// Swaps the red and blue bytes, because TColor keeps red in the lowest byte: 0xFF6600 becomes
// 0x0066FF. The green byte stays in place.
TColor RgbToColor(quint32 rgb) {
  return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// The platform's names of the standard colours, as option files write them.
struct TNamedColor {
  const char *Name;
  TColor Value;
};
// The order matters: StandardColorToXlsColor looks at the first 16 rows only, so the four extra
// names must stay at the end.
constexpr TNamedColor kColorNames[] = {
    {"clBlack", Graphics::clBlack},
    {"clMaroon", Graphics::clMaroon},
    {"clGreen", Graphics::clGreen},
    {"clOlive", Graphics::clOlive},
    {"clNavy", Graphics::clNavy},
    {"clPurple", Graphics::clPurple},
    {"clTeal", Graphics::clTeal},
    {"clGray", Graphics::clGray},
    {"clSilver", Graphics::clSilver},
    {"clRed", Graphics::clRed},
    {"clLime", Graphics::clLime},
    {"clYellow", Graphics::clYellow},
    {"clBlue", Graphics::clBlue},
    {"clFuchsia", Graphics::clFuchsia},
    {"clAqua", Graphics::clAqua},
    {"clWhite", Graphics::clWhite},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
};

} // namespace

// Gives the index that FONT and XF records store in place of a colour. The at() call throws
// std::out_of_range for a value beyond the 40 colours instead of reading past the table.
int XlsColorPaletteIndex(TxlsColor color) {
  return kColors.at(color).Palette;
}

TColor XlsColorToColor(TxlsColor color) {
  return RgbToColor(kColors.at(color).Rgb);
}

// Looks for an exact match, not the nearest colour. Black is also the answer when nothing matches,
// so a caller can't tell a real black from a failed search.
TxlsColor ColorToXlsColor(TColor color) {
  for (int i = 0; i < kXlsColorCount; ++i)
    if (XlsColorToColor(TxlsColor(i)) == color)
      return TxlsColor(i);
  return clrBlack;
}

// Stricter than ColorToXlsColor: the colour must be one of the 16 standard ones first. RGB
// 0x993300 is in the palette, yet gives black here because it has no standard name.
TxlsColor StandardColorToXlsColor(TColor color) {
  for (int i = 0; i < 16; ++i)
    if (kColorNames[i].Value == color)
      return ColorToXlsColor(color);
  return clrBlack;
}

// Builds the palette on the first call and hands out the same vector afterwards, so the reference
// stays valid. The named colours fill entries 8 to 23 and 40 to 63, and the unnamed ones fill the
// gap between them, which leaves no slot at its initial 0.
const std::vector<TColor> &XlsDefaultPalette() {
  static const std::vector<TColor> palette = [] {
    std::vector<TColor> p(kPaletteSize, 0);
    // Entry 60, for instance, lands in slot 52.
    for (const TColorEntry &e : kColors)
      p[e.Palette - 8] = RgbToColor(e.Rgb);
    for (int i = 0; i < 16; ++i)
      p[24 - 8 + i] = RgbToColor(kUnnamedPalette[i]);
    return p;
  }();
  return palette;
}

// Prefers a standard name and otherwise writes the TColor value in hex, with blue before green
// before red. RGB 0x993300 has no name and comes out as "$00003399", which TextToXlsColor turns
// back into the same colour.
QString XlsColorToText(TxlsColor color) {
  const TColor value = XlsColorToColor(color);
  for (const TNamedColor &n : kColorNames)
    if (n.Value == value)
      return QString::fromLatin1(n.Name);
  return QStringLiteral("$%1").arg(quint32(value), 8, 16, QChar(u'0')).toUpper();
}

// Accepts a colour name in any case, a "$" hex number or a plain decimal one, so "clRed",
// "$000000FF" and "255" all mean red. A readable colour outside the palette becomes black, as
// clMoneyGreen does; text that is neither name nor number, empty text included, throws
// EConvertError.
TxlsColor TextToXlsColor(const QString &text) {
  const QString t = text.trimmed();
  for (const TNamedColor &n : kColorNames)
    if (t.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0)
      return ColorToXlsColor(n.Value);
  bool ok = false;
  const qlonglong value = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(text));
  return ColorToXlsColor(TColor(value));
}

// The font and alignment keys that cell and note formats share.
static void SaveFontKeys(TQIniFile *ini, const QString &s, const TxlsFont &f,
                         const TxlsAlignment &a) {
  // These key names and LoadFontKeys must change together, or saved settings would silently fall
  // back to the defaults on loading.
  ini->WriteString(s, QStringLiteral("FontName"), f.Name());
  ini->WriteInteger(s, QStringLiteral("FontSize"), f.Size());
  ini->WriteString(s, QStringLiteral("FontColor"), XlsColorToText(f.Color()));
  ini->WriteBool(s, QStringLiteral("FontBold"), f.Style() & XlsStyleBit(xfsBold));
  ini->WriteBool(s, QStringLiteral("FontItalic"), f.Style() & XlsStyleBit(xfsItalic));
  ini->WriteBool(s, QStringLiteral("FontStrikeOut"), f.Style() & XlsStyleBit(xfsStrikeOut));
  ini->WriteInteger(s, QStringLiteral("FontUnderline"), f.Underline());
  ini->WriteInteger(s, QStringLiteral("HorAlignment"), a.Horizontal);
  ini->WriteInteger(s, QStringLiteral("VertAlignment"), a.Vertical);
}

// Reads them back; `defaults` gives the name, size, boldness and alignment
// a missing key takes.
static void LoadFontKeys(TQIniFile *ini, const QString &s, TxlsFont &f, TxlsAlignment &a,
                         const QString &name, int size, bool bold, const TxlsAlignment &defaults) {
  f.SetName(ini->ReadString(s, QStringLiteral("FontName"), name));
  f.SetSize(ini->ReadInteger(s, QStringLiteral("FontSize"), size));
  f.SetColor(
      TextToXlsColor(ini->ReadString(s, QStringLiteral("FontColor"), QStringLiteral("clBlack"))));
  // The style is gathered in a local set and stored in one go, so styles the font had before
  // loading don't linger.
  TxlsFontStyles style = 0;
  if (ini->ReadBool(s, QStringLiteral("FontBold"), bold))
    style |= XlsStyleBit(xfsBold);
  if (ini->ReadBool(s, QStringLiteral("FontItalic"), false))
    style |= XlsStyleBit(xfsItalic);
  if (ini->ReadBool(s, QStringLiteral("FontStrikeOut"), false))
    style |= XlsStyleBit(xfsStrikeOut);
  f.SetStyle(style);
  // Numbers from the file are clamped before the cast, so a bad value becomes the nearest end of
  // the enum: -3 gives 0. WriteFontRecord later uses the underline as an array index, which makes
  // this range essential.
  f.SetUnderline(TxlsFontUnderline(std::clamp(
      ini->ReadInteger(s, QStringLiteral("FontUnderline"), 0), 0, int(fulDoubleAccounting))));
  a.Horizontal = TxlsHorizontalAlignment(std::clamp(
      ini->ReadInteger(s, QStringLiteral("HorAlignment"), defaults.Horizontal), 0, int(halFill)));
  a.Vertical = TxlsVerticalAlignment(std::clamp(
      ini->ReadInteger(s, QStringLiteral("VertAlignment"), defaults.Vertical), 0, int(valJustify)));
}

// ---------------------------------------------------------------- fonts

TxlsFont::TxlsFont(QObject *parent) : TPersistent(parent) {}

// TxlsFormat::IsPlain tests for these same values, so a change here has to be made there too.
void TxlsFont::SetDefault() {
  FSize = 10;
  FStyle = 0;
  FColor = clrBlack;
  FScript = fscNone;
  FUnderline = fulNone;
  FCharset = 1;
  FName = QStringLiteral("arial");
  FFontIndex = 0;
}

// Copies from another TxlsFont or from a platform TFont. FFontIndex is not copied, since that
// number belongs to the font registered in the tables and GetXFIndex gives a new font its own.
void TxlsFont::Assign(TPersistent *source) {
  if (auto *f = qobject_cast<TxlsFont *>(source)) {
    FSize = f->FSize;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FScript = f->FScript;
    FUnderline = f->FUnderline;
    FCharset = f->FCharset;
    FName = f->FName;
    return;
  }
  if (auto *f = qobject_cast<TFont *>(source)) {
    FSize = f->Size();
    // TFont keeps underline among its styles while this class holds it in a separate field, so the
    // set is rebuilt bit by bit instead of copied.
    FStyle = 0;
    if (f->Style() & Graphics::fsBold)
      FStyle |= XlsStyleBit(xfsBold);
    if (f->Style() & Graphics::fsItalic)
      FStyle |= XlsStyleBit(xfsItalic);
    if (f->Style() & Graphics::fsStrikeOut)
      FStyle |= XlsStyleBit(xfsStrikeOut);
    FUnderline = (f->Style() & Graphics::fsUnderline) ? fulSingle : fulNone;
    // Only the 16 standard colours carry over; a font in any other colour becomes black.
    FColor = StandardColorToXlsColor(f->Color());
    FScript = fscNone;
    FCharset = f->Charset();
    FName = f->Name();
    return;
  }
  TPersistent::Assign(source);
}

// The reverse of Assign for a TFont, with some loss: every kind of underline becomes the plain
// one, and the script isn't passed on. A double underline sent through a TFont and back therefore
// returns as fulSingle.
void TxlsFont::AssignTo(TPersistent *dest) {
  if (auto *f = qobject_cast<TFont *>(dest)) {
    f->SetSize(FSize);
    Graphics::TFontStyles style;
    if (FStyle & XlsStyleBit(xfsBold))
      style |= Graphics::fsBold;
    if (FStyle & XlsStyleBit(xfsItalic))
      style |= Graphics::fsItalic;
    if (FStyle & XlsStyleBit(xfsStrikeOut))
      style |= Graphics::fsStrikeOut;
    if (FUnderline != fulNone)
      style |= Graphics::fsUnderline;
    f->SetStyle(style);
    f->SetColor(XlsColorToColor(FColor));
    f->SetCharset(FCharset);
    f->SetName(FName);
    return;
  }
  TPersistent::AssignTo(dest);
}

// Compares by content and leaves FFontIndex out. GetXFIndex depends on that, because it compares a
// font that has no number yet with the registered ones.
bool TxlsFont::IsEqual(const TxlsFont *font) const {
  return font && FSize == font->FSize && FStyle == font->FStyle && FColor == font->FColor &&
         FScript == font->FScript && FUnderline == font->FUnderline && FCharset == font->FCharset &&
         FName == font->FName;
}

void TxlsFont::WriteFontRecord(TbiffFont &r) const {
  // The record holds the height in twentieths of a point, so size 10 is written as 200.
  r.SetHeight(quint16(FSize * 20));
  quint16 option = 0;
  if (FStyle & XlsStyleBit(xfsItalic))
    option |= 0x0002;
  if (FStyle & XlsStyleBit(xfsStrikeOut))
    option |= 0x0008;
  r.SetOption(option);
  r.SetPaletteIndex(quint16(XlsColorPaletteIndex(FColor)));
  // Bold is stored as a weight, not as an option bit: 700 for bold and 400 for normal.
  r.SetBoldness((FStyle & XlsStyleBit(xfsBold)) ? 700 : 400);
  r.SetScript(quint16(FScript));
  // The file's codes have a gap, with the accounting underlines at 0x21 and 0x22, so the enum
  // value picks its code from this table. Table and enum must keep the same order.
  static constexpr quint8 kUnderline[] = {0, 1, 2, 0x21, 0x22};
  r.SetUnderline(kUnderline[FUnderline]);
  r.SetCharset(quint8(FCharset));
  r.SetNameLen(quint8(FName.size()));
  // Marks the name as stored in 16-bit characters.
  r.SetNameOpt(1);
  r.SetName(FName);
}

// The record is sized for the name before it is filled, up to the 255 characters that its one-byte
// length can express. The caller owns the result.
std::unique_ptr<TbiffFont> TxlsFont::MakeFontRecord() const {
  auto record = std::make_unique<TbiffFont>(int(std::min<qsizetype>(FName.size(), 255)));
  WriteFontRecord(*record);
  return record;
}

// ---------------------------------------------------------------- XF

bool TxlsBorders::AnyLine() const {
  for (const TxlsBorder *b : {&Left, &Right, &Top, &Bottom, &DiagDown, &DiagUp})
    if (b->Style != bstNone)
      return true;
  return false;
}

// Fills every field, so the record needs no clearing beforehand. WriteXFRecord starts from these
// values and overrides what its format sets.
void WriteDefaultCellXF(TbiffXF &r) {
  r.SetFontIndex(1);
  r.SetFormatIndex(0);
  r.SetData1(0x0001); // locked, parent XF 0
  r.SetData2(0x0020); // vertical alignment bottom
  r.SetData3(0);
  r.SetData4(0);
  r.SetData5(0);
  r.SetData6(0);
  // Two seven-bit colour indexes side by side, here the system colours 64 and 65 rather than
  // palette entries.
  r.SetData7(64 | (65 << 7));
}

// Fonts and number formats are compared by content, not by pointer, because GetXFIndex passes a
// candidate that still points at temporaries. FormatIndex is left out, as the candidate has no
// number yet.
bool TxlsXFormat::IsEqual(const TxlsXFormat *o) const {
  if (!o)
    return false;
  if (bool(TextFormat) != bool(o->TextFormat) ||
      (TextFormat && TextFormat->FormatString != o->TextFormat->FormatString))
    return false;
  if (bool(Font) != bool(o->Font) || (Font && !Font->IsEqual(o->Font)))
    return false;
  return Borders == o->Borders && Fill == o->Fill && Alignment == o->Alignment && Wrap == o->Wrap &&
         Indent == o->Indent && Rotation == o->Rotation;
}

// Packs the format into the bit fields of an XF record. The font and text format must already have
// their numbers from GetXFIndex; where either pointer is null, the default font 1 or number format
// 0 stays. The data3 and data6 values are collected in locals because several steps add bits to
// them, and they are stored at the end.
void TxlsXFormat::WriteXFRecord(TbiffXF &r) const {
  WriteDefaultCellXF(r);
  quint16 data3 = r.Data3() | 0x4000; // fill used
  // The background index takes the low seven bits and the foreground the next seven. White for
  // both gives 9 | (9 << 7) = 0x0489.
  r.SetData7(quint16((r.Data7() & 0xC000) | XlsColorPaletteIndex(Fill.Background) |
                     (XlsColorPaletteIndex(Fill.Foreground) << 7)));
  // The pattern sits in the top six bits, above the border colours and the diagonal line that are
  // merged in below.
  quint32 data6 = quint32(Fill.Pattern) << 26;
  if (Font) {
    data3 |= 0x0800;
    r.SetFontIndex(Font->FontIndex());
  }
  if (TextFormat)
    r.SetFormatIndex(TextFormat->FormatIndex);
  if (Borders.AnyLine()) {
    data3 |= 0x2000;
    quint16 data4 = 0;
    // Each side takes four bits in this order, left lowest and bottom highest. Style 1 on the left
    // and 2 at the bottom give 0x2001, so reordering the array would move lines to other sides.
    const TxlsBorder *sides[] = {&Borders.Left, &Borders.Right, &Borders.Top, &Borders.Bottom};
    for (int i = 0; i < 4; ++i)
      if (sides[i]->Style != bstNone)
        data4 |= quint16(sides[i]->Style) << (4 * i);
    r.SetData4(data4);
    // Two seven-bit colours fill bits 0 to 13, which leaves bits 14 and 15 for the two diagonal
    // direction flags.
    quint16 data5 = quint16(XlsColorPaletteIndex(Borders.Left.Color) |
                            (XlsColorPaletteIndex(Borders.Right.Color) << 7));
    data6 |= quint32(XlsColorPaletteIndex(Borders.Top.Color)) |
             (quint32(XlsColorPaletteIndex(Borders.Bottom.Color)) << 7);
    const bool down = Borders.DiagDown.Style != bstNone;
    const bool up = Borders.DiagUp.Style != bstNone;
    if (down)
      data5 |= 0x4000;
    if (up)
      data5 |= 0x8000;
    if (down || up) {
      // One diagonal style and colour serve both directions.
      const TxlsBorder &diag = down ? Borders.DiagDown : Borders.DiagUp;
      data6 |= (quint32(XlsColorPaletteIndex(diag.Color)) << 14) | (quint32(diag.Style) << 21);
    }
    r.SetData5(data5);
  }
  r.SetData6(data6);
  data3 |= 0x1000; // alignment used
  // Horizontal alignment is in the lowest bits, then the wrap flag 0x08, then vertical alignment
  // from bit 4, with rotation in the high byte.
  r.SetData2(quint16(Alignment.Horizontal | (Wrap ? 0x08 : 0) | (Alignment.Vertical << 4) |
                     (quint16(Rotation) << 8)));
  // Indent is written for left alignment only and has four bits, so 0 to 15 is the range that
  // fits.
  if (Alignment.Horizontal == halLeft)
    data3 |= Indent & 0x0F;
  r.SetData3(data3);
}

// ---------------------------------------------------------------- formats

TxlsFormat::TxlsFormat(TCollection *collection)
    : TxlsCustomItem(collection), FFont(new TxlsFont(this)) {}

// FFont is created as a child of this item, so Qt's parent ownership frees it.
TxlsFormat::~TxlsFormat() = default;

// Copies the content into the item's own font and never takes over the pointer; null leaves the
// font as it is. The cast is needed because Assign takes a non-const source, which it only reads.
void TxlsFormat::SetFont(const TxlsFont *font) {
  if (font)
    FFont->Assign(const_cast<TxlsFont *>(font));
}

void TxlsFormat::Assign(TPersistent *source) {
  if (auto *f = qobject_cast<TxlsFormat *>(source)) {
    FFont->Assign(f->FFont);
    FBorders = f->FBorders;
    FFill = f->FFill;
    FAlignment = f->FAlignment;
    FWrap = f->FWrap;
    FRotation = f->FRotation;
    FIndent = f->FIndent;
    FAsHyperlink = f->FAsHyperlink;
    return;
  }
  TxlsCustomItem::Assign(source);
}

bool TxlsFormat::IsEqual(const TxlsFormat *f) const {
  return f && FFont->IsEqual(f->FFont) && FBorders == f->FBorders && FFill == f->FFill &&
         FAlignment == f->FAlignment && FWrap == f->FWrap && FIndent == f->FIndent &&
         FRotation == f->FRotation;
}

void TxlsFormat::SetDefault() {
  FFont->SetDefault();
  FBorders = TxlsBorders();
  FFill = TxlsFill();
  FAlignment = TxlsAlignment();
  FWrap = false;
  FIndent = 0;
}

// Tells whether the format looks like an untouched default. GetXFIndex uses the answer to leave a
// font out of the XF, so the values must match those of SetDefault. The font name is compared with
// case, so "Arial" does not count as plain.
bool TxlsFormat::IsPlain() const {
  const TxlsFont &f = *FFont;
  return f.Size() == 10 && f.Style() == 0 && f.Color() == clrBlack && f.Script() == fscNone &&
         f.Underline() == fulNone && f.Charset() == 1 && f.Name() == QStringLiteral("arial") &&
         !FBorders.AnyLine() && FFill.Background == clrWhite && FFill.Pattern == ptNone &&
         FFill.Foreground == clrWhite && FAlignment.Horizontal == halGeneral &&
         FAlignment.Vertical == valBottom && !FWrap;
}

// Turns a registered XF back into an editable format. A null Font means the XF names no font of
// its own, and FFont then keeps its present content; GetDataXFIndex therefore passes a newly made
// format.
void TxlsFormat::AssignXFormat(const TxlsXFormat &xf) {
  if (xf.Font)
    FFont->Assign(xf.Font);
  FBorders = xf.Borders;
  FFill = xf.Fill;
  FAlignment = xf.Alignment;
  FWrap = xf.Wrap;
  FRotation = xf.Rotation;
  FIndent = xf.Indent;
}

void TxlsFormat::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  SaveFontKeys(ini, s, *FFont, FAlignment);
  const std::pair<const char *, const TxlsBorder *> sides[] = {{"BorderTop", &FBorders.Top},
                                                               {"BorderBottom", &FBorders.Bottom},
                                                               {"BorderLeft", &FBorders.Left},
                                                               {"BorderRight", &FBorders.Right}};
  // Each side gives two keys, such as BorderTop for the style and BorderTopColor for the colour.
  for (const auto &[key, side] : sides) {
    ini->WriteInteger(s, QLatin1String(key), side->Style);
    ini->WriteString(s, QLatin1String(key) + QStringLiteral("Color"), XlsColorToText(side->Color));
  }
  ini->WriteInteger(s, QStringLiteral("FillPattern"), FFill.Pattern);
  ini->WriteString(s, QStringLiteral("FillBackground"), XlsColorToText(FFill.Background));
  ini->WriteString(s, QStringLiteral("FillForeground"), XlsColorToText(FFill.Foreground));
  ini->WriteBool(s, QStringLiteral("AsHyperlink"), FAsHyperlink);
}

void TxlsFormat::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  LoadFontKeys(ini, s, *FFont, FAlignment, QStringLiteral("arial"), 10, false, TxlsAlignment());
  const std::pair<const char *, TxlsBorder *> sides[] = {{"BorderTop", &FBorders.Top},
                                                         {"BorderBottom", &FBorders.Bottom},
                                                         {"BorderLeft", &FBorders.Left},
                                                         {"BorderRight", &FBorders.Right}};
  // The sides point into FBorders, so this loop writes straight to the fields. Styles are clamped
  // to the enum, and a missing key gives no line in black.
  for (const auto &[key, side] : sides) {
    side->Style = TxlsBorderStyle(
        std::clamp(ini->ReadInteger(s, QLatin1String(key), 0), 0, int(bstSlantedDashDot)));
    side->Color = TextToXlsColor(ini->ReadString(s, QLatin1String(key) + QStringLiteral("Color"),
                                                 QStringLiteral("clBlack")));
  }
  FFill.Pattern = TxlsPattern(
      std::clamp(ini->ReadInteger(s, QStringLiteral("FillPattern"), 0), 0, int(ptThinThinSpots)));
  FFill.Background = TextToXlsColor(
      ini->ReadString(s, QStringLiteral("FillBackground"), QStringLiteral("clWhite")));
  FFill.Foreground = TextToXlsColor(
      ini->ReadString(s, QStringLiteral("FillForeground"), QStringLiteral("clBlack")));
  FAsHyperlink = ini->ReadBool(s, QStringLiteral("AsHyperlink"), false);
}

// Copies the field's own settings, then lets the base class copy the formatting. A plain
// TxlsFormat as source skips the first part, so name, aggregate and width stay.
void TxlsFieldFormat::Assign(TPersistent *source) {
  if (auto *f = qobject_cast<TxlsFieldFormat *>(source)) {
    SetFieldName(f->FieldName());
    FAggregate = f->FAggregate;
    FWidth = f->FWidth;
  }
  TxlsFormat::Assign(source);
}

void TxlsFieldFormat::SetDefault() {
  TxlsFormat::SetDefault();
  FAggregate = aggNone;
  FWidth = 0;
  SetFieldName(QString());
}

void TxlsFieldFormat::SaveToIniFile(TQIniFile *ini, const QString &section) const {
  TxlsFormat::SaveToIniFile(ini, section);
  ini->WriteInteger(section, QStringLiteral("Aggregate"), FAggregate);
}

void TxlsFieldFormat::LoadFromIniFile(TQIniFile *ini, const QString &section) {
  TxlsFormat::LoadFromIniFile(ini, section);
  FAggregate = TxlsAggregate(
      std::clamp(ini->ReadInteger(section, QStringLiteral("Aggregate"), 0), 0, int(aggCount)));
}

// Compares the owning collection with the exporter's StripStyles by identity, so items there read
// "StripStyle_0", "StripStyle_1" and so on, while those in other collections get the inherited
// name.
QString TxlsFormat::GetDisplayName() const {
  if (TCollection *owned = Collection())
    if (const auto *exporter = qobject_cast<const TOutfeed4XLS *>(owned->GetOwner()))
      if (owned == exporter->StripStyles)
        return QStringLiteral("StripStyle_") + QString::number(Index());
  return TxlsCustomItem::GetDisplayName();
}

QString TxlsFieldFormat::GetDisplayName() const {
  return FieldName().isEmpty() ? TxlsFormat::GetDisplayName() : FieldName();
}

TxlsFormats::TxlsFormats(QObject *owner)
    : TOwnedCollection(owner, CollectionItemClassOf<TxlsFormat>()) {}

// Order counts: the same formats in a different sequence are not equal.
bool TxlsFormats::IsEqual(const TxlsFormats *other) const {
  if (!other || other->Count() != Count())
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!Item(i)->IsEqual(other->Item(i)))
      return false;
  return true;
}

void TxlsFormats::SaveToIniFile(TQIniFile *ini, const QString &prefix) const {
  for (int i = 0; i < Count(); ++i)
    Item(i)->SaveToIniFile(ini, prefix + QString::number(i));
}

// Replaces the whole list with one item per section whose name starts with the prefix, ignoring
// case. Items follow the order ReadSections returns, and the number after the prefix is not read.
// The prefix must therefore not begin the name of an unrelated section.
void TxlsFormats::LoadFromIniFile(TQIniFile *ini, const QString &prefix) {
  BeginUpdate();
  Clear();
  for (const QString &section : ini->ReadSections())
    if (section.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
      Add()->LoadFromIniFile(ini, section);
  EndUpdate();
}

TxlsFieldFormats::TxlsFieldFormats(QObject *owner)
    : TOwnedCollection(owner, CollectionItemClassOf<TxlsFieldFormat>()) {}

// Ignores case and returns the first match, or -1. With duplicate names the later items can't be
// found this way.
int TxlsFieldFormats::IndexByName(const QString &fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Starts afresh: the earlier items and their formatting are dropped, then one item per name is
// added in the given order.
void TxlsFieldFormats::AssignNames(const QStringList &names) {
  BeginUpdate();
  Clear();
  for (const QString &name : names)
    Add()->SetFieldName(name);
  EndUpdate();
}

TxlsNoteFormat::TxlsNoteFormat(TCollection *collection)
    : TxlsCustomItem(collection), FFont(new TxlsFont(this)) {
  SetDefault();
}

// LoadFromIniFile repeats these values as the defaults for missing keys, so both places need the
// same change.
void TxlsNoteFormat::SetDefault() {
  Alignment = {halLeft, valTop};
  BackgroundColor = 0xE1FFFF;
  ForegroundColor = 0xE1FFFF;
  FillType = nftSolid;
  FFont->SetSize(8);
  FFont->SetStyle(XlsStyleBit(xfsBold));
  FFont->SetName(QStringLiteral("Tahoma"));
  Transparency = 0;
  Orientation = xrtNoRotation;
  Gradient = ngrHorizontal;
}

void TxlsNoteFormat::Assign(TPersistent *source) {
  if (auto *n = qobject_cast<TxlsNoteFormat *>(source)) {
    Alignment = n->Alignment;
    BackgroundColor = n->BackgroundColor;
    ForegroundColor = n->ForegroundColor;
    FillType = n->FillType;
    FFont->Assign(n->FFont);
    Transparency = n->Transparency;
    Orientation = n->Orientation;
    Gradient = n->Gradient;
    return;
  }
  TxlsCustomItem::Assign(source);
}

void TxlsNoteFormat::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  SaveFontKeys(ini, s, *FFont, Alignment);
  // Note colours are saved as plain numbers, not through XlsColorToText, so they aren't limited to
  // the 40 palette colours.
  ini->WriteInteger(s, QStringLiteral("BackgroundColor"), BackgroundColor);
  ini->WriteInteger(s, QStringLiteral("ForegroundColor"), ForegroundColor);
  ini->WriteInteger(s, QStringLiteral("FillType"), FillType);
  ini->WriteInteger(s, QStringLiteral("Transparency"), Transparency);
  ini->WriteInteger(s, QStringLiteral("Orientation"), Orientation);
  ini->WriteInteger(s, QStringLiteral("Gradient"), Gradient);
}

void TxlsNoteFormat::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  LoadFontKeys(ini, s, *FFont, Alignment, QStringLiteral("Tahoma"), 8, true, {halLeft, valTop});
  BackgroundColor = ini->ReadInteger(s, QStringLiteral("BackgroundColor"), 0xE1FFFF);
  ForegroundColor = ini->ReadInteger(s, QStringLiteral("ForegroundColor"), 0xE1FFFF);
  FillType = TxlsNoteFillType(std::clamp(ini->ReadInteger(s, QStringLiteral("FillType"), 0), 0, 1));
  // A percentage, so 150 in the file is taken as 100.
  Transparency = std::clamp(ini->ReadInteger(s, QStringLiteral("Transparency"), 0), 0, 100);
  Orientation = TxlsOrientation(
      std::clamp(ini->ReadInteger(s, QStringLiteral("Orientation"), 0), 0, int(xlrClockWise)));
  Gradient = TxlsNoteGradient(
      std::clamp(ini->ReadInteger(s, QStringLiteral("Gradient"), 0), 0, int(ngrFromCenter)));
}

// ---------------------------------------------------------------- resolution

const TxlsXFormat *TxlsFormatTables::FormatByFormatIndex(int index) const {
  for (const auto &xf : FXFormats)
    if (xf->FormatIndex == index)
      return xf.get();
  return nullptr;
}

// Returns the XF number for a text format and cell format, adding table entries only for what is
// new. A candidate XF is built around temporary objects and compared with the known ones. On a
// match the temporaries are dropped and no number is used up; otherwise its font and text format
// are swapped for registered ones before it is stored.
quint16 TxlsFormatTables::GetXFIndex(const QString &formatText, const TxlsFormat *format,
                                     const TxlsFormat &dataFormat) {
  const QString general = QStringLiteral("General");
  // XF 15 is the workbook's default cell format, so unformatted General cells need no entry.
  if (formatText == general && !format)
    return 15;
  const QString text = formatText.isEmpty() ? general : formatText;
  std::unique_ptr<TxlsTextFormat> textFormat;
  if (text != general) {
    textFormat = std::make_unique<TxlsTextFormat>();
    textFormat->FormatString = text;
  }
  auto xf = std::make_unique<TxlsXFormat>();
  xf->TextFormat = textFormat.get();
  std::unique_ptr<TxlsFont> font;
  if (format) {
    // The font is left out only when it equals the data font and the data format is plain, because
    // then the default font 1 already shows it.
    if (!format->Font()->IsEqual(dataFormat.Font()) || !dataFormat.IsPlain()) {
      font = std::make_unique<TxlsFont>();
      font->Assign(format->Font());
      xf->Font = font.get();
    }
    xf->Borders = format->Borders();
    xf->Fill = format->Fill();
    xf->Alignment = format->Alignment();
    xf->Wrap = format->Wrap();
    xf->Rotation = quint8(format->Rotation());
    xf->Indent = quint8(format->Indent());
  }
  for (const auto &known : FXFormats)
    if (known->IsEqual(xf.get()))
      return known->FormatIndex;

  // The candidate must not keep pointing at a temporary that dies on return, so Font is redirected
  // to an equal registered font, or this one moves into FFonts. Moving the unique_ptr leaves the
  // font at its address, which keeps the raw pointer valid.
  if (font) {
    xf->Font = nullptr;
    for (const auto &known : FFonts)
      if (known->IsEqual(font.get())) {
        xf->Font = known.get();
        break;
      }
    if (!xf->Font) {
      font->SetFontIndex(++FLastFont);
      xf->Font = font.get();
      FFonts.push_back(std::move(font));
    }
  }
  // Same sharing for number formats: two XFs that differ only in colour but both use "0.00" refer
  // to one FORMAT entry.
  if (textFormat) {
    xf->TextFormat = nullptr;
    for (const auto &known : FTextFormats)
      if (known->FormatString == textFormat->FormatString) {
        xf->TextFormat = known.get();
        break;
      }
    if (!xf->TextFormat) {
      textFormat->FormatIndex = ++FLastFormat;
      xf->TextFormat = textFormat.get();
      FTextFormats.push_back(std::move(textFormat));
    }
  }
  // The number is given last, once font and text format are settled, and equals the value
  // returned.
  xf->FormatIndex = ++FLastXF;
  FXFormats.push_back(std::move(xf));
  return FLastXF;
}

// 15 stands for "no format registered for this field", which GetDataXFIndex takes as the signal to
// try the strip styles.
quint16 TxlsFormatTables::FieldXFIndex(int sheet, const QString &fieldName) const {
  for (const TFieldXF &e : FFieldXFs)
    if (e.SheetIndex == sheet && e.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      return e.XFormat ? e.XFormat->FormatIndex : 15;
  return 15;
}

// The number is a plain column for column strips, or column + strip * 1000 for row strips, as
// RegisterStripStyles stores it. The first match wins, and 15 means none.
quint16 TxlsFormatTables::ColRowXFIndex(int sheet, int number) const {
  for (const TColRowXF &e : FColRowXFs)
    if (e.SheetIndex == sheet && e.Number == number)
      return e.XFormat ? e.XFormat->FormatIndex : 15;
  return 15;
}

// Resolves one data cell: a format registered for its field comes first, then a strip style, then
// the sheet's data format. The handler may then change a working copy, and GetXFIndex turns the
// outcome into an XF number. Field and strip formats must be registered beforehand to be found.
quint16 TxlsFormatTables::GetDataXFIndex(const TxlsSheetFormats &sheet, int column, int row,
                                         int recordCounter) {
  const int styles = sheet.StripStyles ? sheet.StripStyles->Count() : 0;
  // Row strips repeat over the records: with 3 styles, record 5 uses strip 2. Other strip types
  // use 0, so a column has a single cache entry.
  const int strip = sheet.StripType == xstRow && styles > 0 ? recordCounter % styles : 0;
  // Sheet 1, column 2, strip 3 gives 0x10000020003. The column has 24 bits and the strip 16. The
  // key holds no format settings, so those must not change once cells are being resolved.
  const quint64 key = (quint64(quint32(sheet.SheetIndex)) << 40) |
                      (quint64(quint32(column)) << 16) | quint64(quint16(strip));
  // A handler may answer differently for each row, so its results are neither read from the cache
  // nor stored there.
  if (!sheet.OnGetDataParams) {
    const auto cached = FDataCache.constFind(key);
    if (cached != FDataCache.constEnd())
      return cached.value();
  }
  const QString name = sheet.ColumnNames.value(column);
  quint16 xf = FieldXFIndex(sheet.SheetIndex, name);
  if (xf == 15 && !FColRowXFs.empty()) {
    if (sheet.StripType == xstCol)
      xf = ColRowXFIndex(sheet.SheetIndex, column);
    else if (sheet.StripType == xstRow)
      xf = ColRowXFIndex(sheet.SheetIndex, column + strip * 1000);
  }
  // A copy for the handler to change, so neither the sheet's data format nor a registered XF is
  // altered.
  TxlsFormat working;
  QString formatText;
  const TxlsXFormat *registered = xf == 15 ? nullptr : FormatByFormatIndex(xf);
  if (!registered) {
    working.Assign(const_cast<TxlsFormat *>(sheet.DataFormat));
    formatText = sheet.DataFormat->IsPlain() ? QStringLiteral("General") : QString();
  } else {
    working.AssignXFormat(*registered);
    formatText = registered->TextFormat ? registered->TextFormat->FormatString : QString();
  }
  if (sheet.OnGetDataParams)
    sheet.OnGetDataParams(sheet.Sender, sheet.SheetIndex, sheet.StartDataCol + column, row,
                          &working, formatText);
  // Only an empty text is replaced by the column's own; one from a registered format or the
  // handler stays.
  if (formatText.isEmpty())
    formatText = sheet.ColumnFormatTexts.value(column);
  const quint16 result = GetXFIndex(formatText, &working, *sheet.DataFormat);
  if (!sheet.OnGetDataParams)
    FDataCache.insert(key, result);
  return result;
}

// Does nothing when the column's field has no format of its own. Otherwise it resolves that format
// with the column's text and links it to the sheet and field name.
void TxlsFormatTables::RegisterFieldFormat(const TxlsSheetFormats &sheet, int column) {
  if (!sheet.FieldFormats)
    return;
  const QString name = sheet.ColumnNames.value(column);
  const int index = sheet.FieldFormats->IndexByName(name);
  if (index < 0)
    return;
  const quint16 xf = GetXFIndex(sheet.ColumnFormatTexts.value(column),
                                sheet.FieldFormats->Item(index), *sheet.DataFormat);
  // The first registration for a field on a sheet stays, so a repeated call adds nothing.
  for (const TFieldXF &e : FFieldXFs)
    if (e.SheetIndex == sheet.SheetIndex && e.XFormat &&
        e.FieldName.compare(name, Qt::CaseInsensitive) == 0)
      return;
  FFieldXFs.push_back({sheet.SheetIndex, name, FormatByFormatIndex(xf)});
  // Cached cells were resolved without this format and would go on hiding it.
  FDataCache.clear();
}

// Resolves the styles ahead of the data, using each column's own text format. ColumnNames must be
// filled first, because its size sets how many columns are covered.
void TxlsFormatTables::RegisterStripStyles(const TxlsSheetFormats &sheet) {
  const int styles = sheet.StripStyles ? sheet.StripStyles->Count() : 0;
  if (styles == 0 || sheet.StripType == xstNone)
    return;
  const int columns = int(sheet.ColumnNames.size());
  auto add = [&](int column, int number, const TxlsFormat *style) {
    const quint16 xf = GetXFIndex(sheet.ColumnFormatTexts.value(column), style, *sheet.DataFormat);
    FColRowXFs.push_back({sheet.SheetIndex, number, FormatByFormatIndex(xf)});
  };
  if (sheet.StripType == xstCol) {
    // Styles repeat across the columns: with 3 styles, columns 0 to 4 get styles 0, 1, 2, 0, 1.
    for (int i = 0; i < columns; ++i)
      add(i, i, sheet.StripStyles->Item(i % styles));
  } else {
    // Each style needs an entry per column, since the text formats can differ. Two styles over
    // three columns give the numbers 0, 1, 2, 1000, 1001 and 1002, the scheme GetDataXFIndex looks
    // up.
    for (int s = 0; s < styles; ++s)
      for (int i = 0; i < columns; ++i)
        add(i, i + s * 1000, sheet.StripStyles->Item(s));
  }
  FDataCache.clear();
}

// Called for its effect on the tables, so the returned numbers are dropped. "General" adds
// nothing, and a text met again later reuses its entry.
void TxlsFormatTables::RegisterStandardFormats(const QStringList &formatTexts,
                                               const TxlsFormat &dataFormat) {
  for (const QString &text : formatTexts)
    GetXFIndex(text, nullptr, dataFormat);
}

} // namespace Outfeed4Xls

namespace Outfeed4Common {

// Changes one flag on a copy of the set and writes it back through SetStyle, leaving the other
// styles as they were.
void SetFontStyleFlag(TFont *font, Graphics::TFontStyle style, bool on) {
  Graphics::TFontStyles styles = font->Style();
  styles.setFlag(style, on);
  font->SetStyle(styles);
}

void SetXlsFontStyle(Outfeed4Xls::TxlsFont *font, Outfeed4Xls::TxlsFontStyle style, bool on) {
  const Outfeed4Xls::TxlsFontStyles bit = Outfeed4Xls::XlsStyleBit(style);
  font->SetStyle(on ? font->Style() | bit : font->Style() & ~bit);
}

// The reset has to come first, as it clears the font styles and would wipe out the bold bit.
void ResetToBoldFormat(Outfeed4Xls::TxlsFormat *format) {
  format->SetDefault();
  SetXlsFontStyle(format->Font(), Outfeed4Xls::xfsBold, true);
}

} // namespace Outfeed4Common

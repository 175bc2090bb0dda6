/*
 * Lays exported rows out as a table and writes them as a PDF 1.3 file. TPDFFont measures and
 * encodes text, TPDFDocument appends numbered objects to a stream and notes where each begins, and
 * TOutfeed4PDF decides what goes where. BeginExport() fixes the column widths and opens the first
 * page. WriteDataRow() then prepares a row, splits it if it is taller than a page, and either
 * draws it or holds it for FlushBands() when the columns do not fit side by side. FPosition, the
 * current height on the page, falls from the top margin as things are drawn, and FTableTop and
 * FEdges tell CloseTable() where the vertical lines go. EndExport() closes the table, adds the
 * footer and has EndDoc() write the fonts, page tree and cross-reference table.
 */
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4PDFGlyphs.h"

#include "foundation/storage/Charsets.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace Outfeed4Common;

namespace Outfeed4PDFWidths {
extern const int kHelveticaWidths[256];
extern const int kTimesRomanWidths[256];
extern const int kZapfDingbatsWidths[256];
} // namespace Outfeed4PDFWidths


namespace {

// Guards gMeasure, which all fonts share. CalcFontWidth() copies the function under the lock and
// calls it after releasing it, so a measure that itself calls SetSystemFontMeasure() does not
// deadlock.
std::mutex gMeasureMutex;
TPDFFont::TSystemFontMeasure gMeasure;

// The width table of a standard font's family.
const int *FamilyWidths(TPDFFontName name) {
  static const std::array<int, 256> courier = [] {
    std::array<int, 256> a{};
    a.fill(600);
    return a;
  }();
  // The range tests depend on the order of TPDFFontName, where the four Helvetica faces come first
  // and the four Courier faces next. A new face inserted between them would pick up the wrong
  // table.
  if (name <= poHelveticaBoldOblique)
    return Outfeed4PDFWidths::kHelveticaWidths;
  if (name <= poCourierBoldOblique)
    return courier.data();
  if (name == poZapfDingbats)
    return Outfeed4PDFWidths::kZapfDingbatsWidths;
  return Outfeed4PDFWidths::kTimesRomanWidths;
}

QByteArray AnsiBytes(const QString &text) {
  return WideToCodePage(text, SystemAnsiCodePage());
}

// The character each byte stands for in a single-byte code page; 0 where
// the code page has none.
const std::array<char16_t, 256> &CodePageChars(int codePage) {
  // Entries are not changed or removed once inserted, and a QMap insert leaves the other nodes
  // where they are. The returned reference therefore stays valid after the lock is released, which
  // PDFEncodingText() needs when it holds two tables at once.
  static std::mutex mutex;
  static QMap<int, std::array<char16_t, 256>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(codePage);
  if (it != cache.end())
    return *it;
  // Starts as all zeros. A code page that no single-byte charset maps to is cached in that state,
  // so callers must treat 0 as "no character".
  std::array<char16_t, 256> chars{};
  for (int charset = 0; charset < CharsetTypeCount; ++charset) {
    const auto type = static_cast<TCharsetType>(charset);
    if (GetEncodingCodePage(charset) != codePage || IsMultiByteEncoding(type))
      continue;
    for (int b = 0; b < 256; ++b) {
      const QByteArray byte(1, char(b));
      const QString c = EncodingToUnicode(byte, type);
      // a byte without a character comes back as "?" or does not go back
      if (c.size() == 1 && c[0] != QChar::ReplacementCharacter &&
          UnicodeToEncoding(c, type, false) == byte && (c[0] != u'?' || b == '?'))
        chars[size_t(b)] = c[0].unicode();
    }
    break;
  }
  return *cache.insert(codePage, chars);
}

QString GlyphName(char16_t c) {
  using namespace Outfeed4PDFGlyphs;
  const TGlyphName *end = kGlyphNames + kGlyphNameCount;
  // A binary search, so kGlyphNames must be sorted by Code. A character without an entry gets a
  // name made from its number: U+0451 becomes "uni0451". Only the hex digits are put in upper
  // case, not the prefix.
  const TGlyphName *it = std::lower_bound(
      kGlyphNames, end, c, [](const TGlyphName &g, char16_t code) { return g.Code < code; });
  if (it != end && it->Code == c)
    return QString::fromLatin1(it->Name);
  return QStringLiteral("uni") +
         QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString Real(double v, int decimals) {
  // Fixed notation with a point as the decimal sign whatever the locale, since PDF numbers allow
  // neither a comma nor an exponent.
  return QString::number(v, 'f', decimals);
}

QString ColorParts(TColor color) {
  // Red is in the lowest byte and blue in the third, so 0x0000FF gives "1.00 0.00 0.00".
  return Real((color & 0xFF) / 255.0, 2) + u' ' + Real(((color >> 8) & 0xFF) / 255.0, 2) + u' ' +
         Real(((color >> 16) & 0xFF) / 255.0, 2);
}

QString BoxText(const TPDFBox &b) {
  return QStringLiteral("[%1 %2 %3 %4]").arg(b.Left).arg(b.Bottom).arg(b.Right).arg(b.Top);
}

} // namespace

QString PDFFontNameText(TPDFFontName name) {
  // Indexed directly by the enum value, so the names must keep the order of TPDFFontName.
  static const char *const names[] = {
      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
      "Symbol",      "ZapfDingbats"};
  return QString::fromLatin1(names[name]);
}

QString PDFFontEncodingText(TPDFFontEncoding encoding) {
  static const char *const names[] = {"StandardEncoding", "WinAnsiEncoding", "MacRomanEncoding",
                                      "PDFDocEncoding"};
  return QString::fromLatin1(names[encoding]);
}

// Zero means that the charset has no code page of its own here; TPDFFont::CodePage() then takes
// the system's.
int PDFCharsetCodePage(int charset) {
  switch (charset) {
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 163:
    return 1258;
  case 177:
    return 1255;
  case 178:
    return 1256;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 222:
    return 874;
  case 238:
    return 1250;
  default:
    return 0;
  }
}

// Returns what follows /Encoding in a font object: either just the name of a base encoding or a
// dictionary that also lists the glyphs that differ. The dictionary is needed because the base
// encoding alone does not name the glyphs of these code pages.
QString PDFEncodingText(TPDFFontEncoding encoding, int codePage) {
  const QString name = PDFFontEncodingText(encoding);
  static const int withLists[] = {1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874};
  if (std::find(std::begin(withLists), std::end(withLists), codePage) == std::end(withLists))
    return QStringLiteral(" /") + name;
  // Against WinAnsiEncoding only the codes whose character differs are
  // listed; the other base encodings get every code from 128 on.
  const std::array<char16_t, 256> &chars = CodePageChars(codePage);
  const std::array<char16_t, 256> &ansi = CodePageChars(1252);
  const bool againstAnsi = encoding == poWinAnsiEncoding;
  // One element longer than the 256 codes, so that looking at b + 1 for code 255 reads a false
  // instead of running past the end.
  std::array<bool, 257> differs{};
  for (int b = 128; b < 256; ++b) {
    const char16_t c = chars[size_t(b)];
    // WinAnsiEncoding of PDF 1.3 has no glyph at 128, where the code pages
    // hold the euro sign
    differs[size_t(b)] = c != 0 && (!againstAnsi || b == 128 || c != ansi[size_t(b)]);
  }
  QString list;
  int next = -1;
  for (int b = 128; b < 256; ++b) {
    const char16_t c = chars[size_t(b)];
    // one equal code between two that differ stays in the run
    const bool bridge = c != 0 && b > 128 && differs[size_t(b - 1)] && differs[size_t(b + 1)];
    if (!differs[size_t(b)] && !bridge)
      continue;
    // A number starts a run, and the names after it take the following codes. If 200 and 202
    // differ and 201 does not, the list reads "200 /a/b/c" with one number instead of two. With
    // next at -1 the first entry is sure to get its number.
    if (b != next)
      list += (list.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(b) + u' ';
    list += u'/' + GlyphName(c);
    next = b + 1;
  }
  return QStringLiteral("<</Type/Encoding /BaseEncoding /") + name +
         QStringLiteral("/Differences [") + list + QStringLiteral("]>>");
}

// ---------------------------------------------------------------------------
// TPDFFont

void TPDFFont::SetSystemFontMeasure(TSystemFontMeasure measure) {
  std::lock_guard<std::mutex> lock(gMeasureMutex);
  gMeasure = std::move(measure);
}

TPDFFont::TPDFFont() {
  CalcFontWidth();
}

// Fills the per-code widths of a user font in whole points. Without a measure function Helvetica
// stands in: a table width of 556 at size 10 gives 556 * 10 / 1000 = 5. The result depends on the
// font's size and charset, so it must be run again after they change, as BeginExport() does.
void TPDFFont::CalcFontWidth() {
  TSystemFontMeasure measure;
  {
    std::lock_guard<std::mutex> lock(gMeasureMutex);
    measure = gMeasure;
  }
  // Each code is measured as the character it stands for in the font's
  // code page, which is what a reader shows for it.
  const std::array<char16_t, 256> &chars = CodePageChars(CodePage());
  const int *helvetica = FamilyWidths(poHelvetica);
  for (int c = 0; c < 256; ++c) {
    // Codes below 128, and codes for which the page has no character, are measured under their own
    // number.
    const char16_t ch = c < 128 || chars[size_t(c)] == 0 ? char16_t(c) : chars[size_t(c)];
    FWidths[size_t(c)] = measure ? measure(UserFont, ch) : helvetica[c] * UserFont.Size / 1000;
  }
}

int TPDFFont::CodePage() const {
  const int own = PDFCharsetCodePage(UseUserFont ? UserFont.Charset : Charset);
  return own ? own : SystemAnsiCodePage();
}

// Both TextWidth() and StringOut() go through here, so the bytes that are measured are converted
// in the same way as the bytes that are drawn.
QByteArray TPDFFont::Encode(const QString &text) const {
  QByteArray bytes = WideToCodePage(text, CodePage());
  // Written as they are they show as nothing and the words on either side
  // run together.
  for (char &b : bytes)
    if (b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r')
      b = ' ';
  return bytes;
}

int TPDFFont::TextWidth(const QString &text) const {
  const QByteArray bytes = Encode(text);
  int width = 0;
  // User widths are already in points for the font's size, so they are simply added up.
  if (UseUserFont) {
    for (char b : bytes)
      width += FWidths[static_cast<unsigned char>(b)];
    return width;
  }
  // The widths in thousandths are summed before the size applies: cut to
  // whole points one by one, a line of 100 characters measured up to 100
  // points short, and a wrapped text ran past its cell and off the page.
  const int *table = FamilyWidths(BaseFont);
  qint64 thousandths = 0;
  for (char b : bytes)
    if (b != 0)
      thousandths += table[static_cast<unsigned char>(b)];
  // 100 characters of width 556 at size 10 make 55600 * 10 / 1000 = 556 points. Cutting each one
  // to 5 first would give 500.
  return int(FontSize * double(thousandths) / 1000.0);
}

// Estimates the width of n characters from the mean over all 256 codes, not from real text. With a
// mean of 500 at size 10, 20 characters come to 100 points. Columns and spacings are sized with it
// before any value is known, so a given value can still be wider.
int TPDFFont::AverageWidth(double n) const {
  const int *table = UseUserFont ? FWidths.data() : FamilyWidths(BaseFont);
  double sum = 0;
  for (int c = 0; c < 256; ++c)
    sum += table[c];
  if (UseUserFont)
    return int(n * sum / 256);
  return int(FontSize * n * sum / 256 / 1000);
}

// ---------------------------------------------------------------------------
// TPDFDocument

TPDFDocument::TPDFDocument(TStream *Stream) : FStream(Stream) {}

// The document only appends: its bytes gather in a buffer that goes to the
// stream in large blocks (a write per operator made a system call each).
void TPDFDocument::Write(const QString &text) {
  FBuffer += AnsiBytes(text);
  if (FBuffer.size() >= (1 << 20))
    Flush();
}

void TPDFDocument::WriteBytes(const QByteArray &bytes) {
  FBuffer += bytes;
  if (FBuffer.size() >= (1 << 20))
    Flush();
}

// Adds the flushed bytes to FFlushed as the buffer empties, which leaves Position() unchanged by a
// flush. Bytes below the 1 MiB limit wait in memory, so a document is complete in the stream only
// after EndDoc() has made the last call.
void TPDFDocument::Flush() {
  if (FBuffer.isEmpty())
    return;
  FStream->Seek(0, soEnd);
  FStream->WriteBuffer(FBuffer);
  FFlushed += FBuffer.size();
  FBuffer.clear();
}

qint64 TPDFDocument::Position() const {
  return FFlushed + FBuffer.size();
}

// Call this immediately before writing the object's "n 0 obj" line, because it records the current
// position as the object's offset. Object n has its offset at index n - 1, the order in which
// EndDoc() prints the table.
int TPDFDocument::NextObject() {
  ++FObjNumber;
  FOffsets.push_back(Position());
  return FObjNumber;
}

void TPDFDocument::BeginDoc() {
  FPages.clear();
  FOffsets.clear();
  FFonts.clear();
  // -1 means that no page content is open.
  FContentStart = -1;
  FObjNumber = 0;
  FLineWidth = FLineSpacing = 1.0;
  FLineColor = FFillColor = 0;
  FMissedCharacters = 0;
  FBuffer.clear();
  // Flush() appends at the end of the stream, so counting starts from the size it already has and
  // the offsets are measured from the start of the stream. This must come before the first
  // Write().
  FFlushed = FStream->Size();
  Write(QStringLiteral("%PDF-1.3\r"));
}

// The length of the content is unknown at this point, so the header refers to object n + 1 for it,
// and EndPage() writes that object. No other object may be started in between. FPages keeps
// references to the contents; the page objects themselves follow in EndDoc().
void TPDFDocument::NewPage() {
  EndPage();
  const int n = NextObject();
  FPages << QStringLiteral("%1 0 R").arg(n);
  Write(QStringLiteral("%1 0 obj\r<< /Length %2 0 R >>\rstream\r").arg(n).arg(n + 1));
  FContentStart = Position();
}

// Does nothing when no page is open, which lets NewPage() call it before the first page too. The
// length is taken before "endstream" is added, as that word is not part of the content.
void TPDFDocument::EndPage() {
  if (FContentStart < 0)
    return;
  const qint64 length = Position() - FContentStart;
  FContentStart = -1;
  Write(QStringLiteral("endstream\rendobj\r"));
  const int n = NextObject();
  Write(QStringLiteral("%1 0 obj\r%2 \rendobj\r").arg(n).arg(length));
}

void TPDFDocument::AddFont(TPDFFont *NewFont) {
  // The font's name becomes its key in the shared resources, where two equal keys would clash.
  // Only the pointer is kept, so the font has to live until EndDoc() reads it.
  for (const TPDFFont *f : FFonts)
    if (f->FontName == NewFont->FontName)
      throw EOutfeedError(QStringLiteral("Font %1 already exists").arg(NewFont->FontName));
  FFonts.push_back(NewFont);
}

// Str goes between the parentheses as it stands, so backslashes and parentheses must already be
// escaped, as NormalString() does. Text is painted in the fill colour, which it shares with
// FillRect().
void TPDFDocument::StringOut(int X, int Y, TColor Color, const QString &Str) {
  if (Color != FFillColor)
    ChangeFillColor(Color);
  // The string's bytes are those of the font's code page, which its
  // encoding names glyph by glyph.
  Write(QStringLiteral("BT\r/%1 %2 Tf\r%3 %4 Td (")
            .arg(FFont.FontName)
            .arg(FFont.Size())
            .arg(X)
            .arg(Y));
  // Question marks that Str already had are subtracted: "a?" followed by one character that cannot
  // be encoded gives two "?" bytes, less one, so one is counted as missed.
  const QByteArray bytes = FFont.Encode(Str);
  // What the code page has no byte for became a "?".
  FMissedCharacters += int(std::max<qsizetype>(0, bytes.count('?') - Str.count(u'?')));
  WriteBytes(bytes);
  Write(QStringLiteral(") Tj\rET\r"));
}

void TPDFDocument::TextOut(int X, int Y, const QStringList &Text) {
  for (qsizetype i = 0; i < Text.size(); ++i)
    StringOut(X, Y - int(i * FLineSpacing * FFont.Size()), FFillColor, Text[i]);
}

void TPDFDocument::Line(double X1, double Y1, double X2, double Y2, TColor Color) {
  if (Color != FLineColor)
    ChangeLineColor(Color);
  // The line width is written with each line, so a new page needs no setting up for it, unlike the
  // colours.
  Write(QStringLiteral("%1 %2 m \r%3 %4 l \r%5 w \rS\r")
            .arg(Real(X1, 1), Real(Y1, 1), Real(X2, 1), Real(Y2, 1), Real(FLineWidth, 1)));
}

void TPDFDocument::FillRect(double X, double Y, double Width, double Height, TColor Color) {
  if (Color != FFillColor)
    ChangeFillColor(Color);
  Write(QStringLiteral("%1 %2 %3 %4 re f\r")
            .arg(Real(X, 1), Real(Y, 1), Real(Width, 1), Real(Height, 1)));
}

// Writes the operator even if the colour is unchanged. A page's content starts in the default
// black while FLineColor still holds the old page's value, so after NewPage() this must be called
// directly; Line() would see no difference and skip it. The same goes for ChangeFillColor().
TColor TPDFDocument::ChangeLineColor(TColor Color) {
  Write(ColorParts(Color) + QStringLiteral(" RG\r"));
  const TColor old = FLineColor;
  FLineColor = Color;
  return old;
}

TColor TPDFDocument::ChangeFillColor(TColor Color) {
  Write(ColorParts(Color) + QStringLiteral(" rg\r"));
  const TColor old = FFillColor;
  FFillColor = Color;
  return old;
}

QString TPDFDocument::FontObject(const TPDFFont &font) const {
  const QString encoding = PDFEncodingText(font.FontEncoding, font.CodePage());
  // A standard font gets no width list, because a PDF 1.3 reader has the metrics of the 14
  // standard fonts itself.
  if (!font.UseUserFont)
    return QStringLiteral("<< /Type /Font\r/Subtype /Type1\r/Name /%1\r/BaseFont /%2\r"
                          "/Encoding %3\r/FirstChar 0\r/LastChar 255\r>>")
        .arg(font.FontName, PDFFontNameText(font.BaseFont), encoding);
  QString base = font.UserFont.Name;
  base.remove(u' ');
  if (font.UserFont.Bold && font.UserFont.Italic)
    base += QStringLiteral(",BoldItalic");
  else if (font.UserFont.Bold)
    base += QStringLiteral(",Bold");
  else if (font.UserFont.Italic)
    base += QStringLiteral(",Italic");
  QString widths;
  // Turns points back into thousandths of the font size: a width of 6 at size 12 becomes 500.
  // Taking at least 1 as the size avoids a division by zero.
  for (int c = 0; c < 256; ++c)
    widths += QString::number(font.GetWidth(c) * 1000 / qMax(1, font.UserFont.Size)) + u' ';
  // The font program is not embedded, so a reader has to find the font by the name and style
  // suffix built above. Passing all strings in a single arg() call keeps a "%1" inside a font name
  // from being taken for a placeholder.
  return QStringLiteral("<< /Type /Font\r/Subtype /Type1\r/Name /%1\r/BaseFont /%2\r"
                        "/Encoding %3\r/FirstChar 0\r/LastChar 255\r/Widths [%4]\r"
                        "/FontDescriptor <</Type /FontDescriptor /Flags 32 /FontBBox [0 0 0 0]>>"
                        "\r>>")
      .arg(font.FontName, base, encoding, widths);
}

// Fonts are written only here, so text may use a font name before AddFont() registers it. The
// objects are written in an order that lets each one know the numbers it refers to: resources
// after fonts, pages after the tree, and the catalog last.
void TPDFDocument::EndDoc() {
  EndPage();
  const int outlines = NextObject();
  Write(QStringLiteral("%1 0 obj\r<< /Type /Outlines\r/Count 0\r>>\rendobj\r").arg(outlines));
  QString fontRefs;
  for (const TPDFFont *font : FFonts) {
    const int n = NextObject();
    Write(QStringLiteral("%1 0 obj\r").arg(n) + FontObject(*font) + QStringLiteral("\rendobj\r"));
    fontRefs += QStringLiteral("/%1 %2 0 R ").arg(font->FontName).arg(n);
  }
  const int resources = NextObject();
  Write(QStringLiteral("%1 0 obj\r<< /Font <<%2 >> /ProcSet [ /PDF /Text ] >>\rendobj\r")
            .arg(resources)
            .arg(fontRefs));
  const int tree = NextObject();
  QString kids;
  // The page objects are not written yet, so their numbers are predicted: they follow the tree
  // directly, and with the tree at 12 the first page is 13. Any object started between the tree
  // and the pages would break these references.
  for (qsizetype i = 0; i < FPages.size(); ++i)
    kids += QStringLiteral("%1 0 R ").arg(tree + 1 + i);
  Write(QStringLiteral("%1 0 obj\r<< /Type /Pages\r/Count %2\r/Kids [%3]\r>>\rendobj\r")
            .arg(tree)
            .arg(FPages.size())
            .arg(kids));
  for (const QString &contents : std::as_const(FPages)) {
    const int page = NextObject();
    Write(QStringLiteral("%1 0 obj\r<< /Type /Page\r/Parent %2 0 R\r/Resources %3 0 R\r"
                         "/MediaBox %4\r/TrimBox %5\r/Contents %6\r>>\rendobj\r")
              .arg(page)
              .arg(tree)
              .arg(resources)
              .arg(BoxText(MediaBox), BoxText(TrimBox), contents));
  }
  const int catalog = NextObject();
  Write(QStringLiteral("%1 0 obj\r<< /Type /Catalog \r/Pages %2 0 R \r/Outlines %3 0 R \r>>\r"
                       "endobj\r")
            .arg(catalog)
            .arg(tree)
            .arg(outlines));
  // Taken before the table is written, since startxref has to give the position where the table
  // begins.
  const qint64 xref = Position();
  QString table = QStringLiteral("xref\r0 %1\r0000000000 65535 f \r").arg(FObjNumber + 1);
  // A cross-reference entry must be exactly 20 bytes long: ten digits, " 00000 n " and the line
  // end. Readers find an entry by multiplying, so the space before the line end cannot be dropped.
  for (qint64 offset : FOffsets)
    table += QStringLiteral("%1 00000 n \r").arg(offset, 10, 10, QLatin1Char('0'));
  Write(table);
  Write(QStringLiteral("trailer\r<< /Size %1\r/Root %2 0 R\r>>\rstartxref\r%3\r%%EOF")
            .arg(FObjNumber + 1)
            .arg(catalog)
            .arg(xref));
  Flush();
}

// ---------------------------------------------------------------------------
// Page options

TOutfeedPDFPageOptions::TOutfeedPDFPageOptions() {
  SetFormat(pfA4);
}

// pfUser has no size of its own and leaves the current one in place. The other formats replace
// both width and height.
void TOutfeedPDFPageOptions::SetFormat(TOutfeedPageFormat value) {
  FFormat = value;
  if (value == pfUser)
    return;
  FWidth = InchToDot(PageFormatWidth(value));
  FHeight = InchToDot(PageFormatHeight(value));
}

// Sizes and margins are stored in dots and converted on each call, so what is read back depends on
// the units set at that moment.
double TOutfeedPDFPageOptions::Width() const {
  return DotsToUnits(FUnits, FWidth);
}
// Setting a width or height by hand turns the format into pfUser, as the page no longer has to
// match a named one.
void TOutfeedPDFPageOptions::SetWidth(double value) {
  FWidth = UnitsToDots(FUnits, value);
  FFormat = pfUser;
}
double TOutfeedPDFPageOptions::Height() const {
  return DotsToUnits(FUnits, FHeight);
}
void TOutfeedPDFPageOptions::SetHeight(double value) {
  FHeight = UnitsToDots(FUnits, value);
  FFormat = pfUser;
}
double TOutfeedPDFPageOptions::MarginLeft() const {
  return DotsToUnits(FUnits, FLeft);
}
void TOutfeedPDFPageOptions::SetMarginLeft(double value) {
  FLeft = UnitsToDots(FUnits, value);
}
double TOutfeedPDFPageOptions::MarginRight() const {
  return DotsToUnits(FUnits, FRight);
}
void TOutfeedPDFPageOptions::SetMarginRight(double value) {
  FRight = UnitsToDots(FUnits, value);
}
double TOutfeedPDFPageOptions::MarginTop() const {
  return DotsToUnits(FUnits, FTop);
}
void TOutfeedPDFPageOptions::SetMarginTop(double value) {
  FTop = UnitsToDots(FUnits, value);
}
double TOutfeedPDFPageOptions::MarginBottom() const {
  return DotsToUnits(FUnits, FBottom);
}
void TOutfeedPDFPageOptions::SetMarginBottom(double value) {
  FBottom = UnitsToDots(FUnits, value);
}

// Swaps the sides and turns the margins with the sheet. Margins of left 10, right 20, top 30 and
// bottom 40 become left 40, right 30, top 10 and bottom 20 in landscape, and turning back restores
// them. The early return matters because a second swap would undo the first.
void TOutfeedPDFPageOptions::SetOrientation(TOutfeedPageOrientation value) {
  if (value == FOrientation)
    return;
  std::swap(FWidth, FHeight);
  const int left = FLeft, right = FRight, top = FTop, bottom = FBottom;
  if (value == poLandscape) {
    FLeft = bottom;
    FRight = top;
    FTop = left;
    FBottom = right;
  } else {
    FLeft = top;
    FRight = bottom;
    FTop = right;
    FBottom = left;
  }
  FOrientation = value;
}

TPDFBox TOutfeedPDFPageOptions::MediaBox() const {
  return {0, 0, FWidth - 1, FHeight - 1};
}

TPDFBox TOutfeedPDFPageOptions::TrimBox() const {
  // PDF measures upwards from the bottom left corner, so Top is the larger value: a height of 842
  // with a top margin of 40 gives 801.
  return {FLeft, FBottom, FWidth - FRight - 1, FHeight - FTop - 1};
}

TPDFOptions::TPDFOptions() {
  // These names are written into the page contents and the resources, and AddFont() refuses
  // duplicates, so the four must differ.
  HeaderFont.FontName = QStringLiteral("HeaderFont");
  CaptionFont.FontName = QStringLiteral("CaptionFont");
  DataFont.FontName = QStringLiteral("DataFont");
  FooterFont.FontName = QStringLiteral("FooterFont");
}

// ---------------------------------------------------------------------------
// TOutfeed4PDF

TOutfeed4PDF::TOutfeed4PDF(QObject *AOwner) : TOutfeed4FormatText(AOwner) {}

std::unique_ptr<TOutfeedWriter> TOutfeed4PDF::CreateWriter(TStream *stream) {
  return std::make_unique<TQPDFWriter>(this, stream);
}

TPDFDocument &TOutfeed4PDF::Document() const {
  // The cast holds because CreateWriter() makes this writer type. It needs a writer to exist, so
  // call it only while an export is running.
  return static_cast<TQPDFWriter *>(GetWriter())->PDFDocument;
}

// Parentheses delimit a PDF string and a backslash starts an escape, so "a(b)" becomes "a\(b\)".
QString TOutfeed4PDF::NormalString(const QString &S) {
  QString out;
  out.reserve(S.size() + 4);
  for (QChar c : S) {
    if (c == u'\\' || c == u'(' || c == u')')
      out += u'\\';
    out += c;
  }
  return out;
}

int TOutfeed4PDF::LineHeight(const TPDFFont &font) const {
  // At size 10 and a spacing of 2, LineHeight() is 30, HalfStep() 20 and Gap() 10. A row's first
  // baseline lies a half step below its top and its bottom a gap below the last baseline, so a row
  // of one line is as tall as LineHeight(), apart from rounding.
  return int(font.Size() * (FOptions.RowSpacing + 1));
}
int TOutfeed4PDF::HalfStep(const TPDFFont &font) const {
  return int(font.Size() * (FOptions.RowSpacing / 2 + 1));
}
int TOutfeed4PDF::Gap(const TPDFFont &font) const {
  return int(font.Size() * FOptions.RowSpacing / 2);
}

void TOutfeed4PDF::GridLine(int y) {
  Document().Line(FEdges.front(), y, FEdges.back(), y, FOptions.GridLineColor);
}

void TOutfeed4PDF::CloseTable() {
  // The vertical lines reach half a line width past the top and bottom grid lines so that the
  // corners are filled. FTableTop, FPosition and FEdges must still be those of the table being
  // closed.
  const double half = FOptions.GridLineWidth / 2.0;
  for (int x : FEdges)
    Document().Line(x, FTableTop + half, x, FPosition - half, FOptions.GridLineColor);
}

// Header or footer lines, each a half step lower, onto a new page when they
// reach the bottom margin.
void TOutfeed4PDF::WriteLines(const QStringList &lines, const TPDFFont &font) {
  TPDFDocument &doc = Document();
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  doc.SetTextFont(font);
  for (const QString &line : lines) {
    FPosition -= HalfStep(font);
    if (FPosition < trim.Bottom) {
      doc.NewPage();
      doc.ChangeFillColor(font.Color());
      doc.ChangeLineColor(FOptions.GridLineColor);
      FPosition = trim.Top - HalfStep(font);
    }
    doc.StringOut(trim.Left, FPosition, font.Color(), NormalString(line));
  }
}

// Each column as wide as its data (and its caption) needs. A table wider
// than the page is never cut: a column wider than the page is narrowed to it
// and its values wrap, and the columns go in bands that each fit the page.
void TOutfeed4PDF::LayOutColumns() {
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  const int room = std::max(1, trim.Right - trim.Left);
  const int count = Columns()->Count();
  FWidths.assign(size_t(count), 0);
  FWrapped.assign(size_t(count), false);
  for (int i = 0; i < count; ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    int width = FOptions.DataFont.AverageWidth(column->Width() + FOptions.ColSpacing);
    if (AllowCaptions())
      width = std::max(width, FOptions.CaptionFont.AverageWidth(column->Caption().size() +
                                                                2 * FOptions.ColSpacing));
    if (width > room) {
      width = room;
      FWrapped[size_t(i)] = true;
    }
    FWidths[size_t(i)] = width;
  }
  FBands.clear();
  int first = 0, used = 0;
  for (int i = 0; i < count; ++i) {
    // With a room of 500, widths of 200, 250 and 100 give the bands 0-1 and 2-2, since 450 + 100
    // no longer fits. Testing i > first gives a band at least one column, so no empty band arises.
    if (i > first && used + FWidths[size_t(i)] > room) {
      FBands.emplace_back(first, i - 1);
      first = i;
      used = 0;
    }
    used += FWidths[size_t(i)];
  }
  if (count > 0)
    FBands.emplace_back(first, count - 1);
  // The edges of the first band; the others get theirs when drawn.
  FEdges = {trim.Left};
  const int last = FBands.empty() ? -1 : FBands.front().second;
  for (int i = 0; i <= last; ++i)
    FEdges.push_back(FEdges.back() + FWidths[size_t(i)]);
}

void TOutfeed4PDF::BeginExport() {
  TOutfeed4FormatText::BeginExport();
  // The font settings may have changed since construction, and LayOutColumns() relies on these
  // widths, so they are computed first.
  for (TPDFFont *font :
       {&FOptions.HeaderFont, &FOptions.FooterFont, &FOptions.CaptionFont, &FOptions.DataFont})
    font->CalcFontWidth();
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  FPosition = FTableTop = trim.Top;
  FCaptions = false;
  FFirstGroup = true;
  FPending.clear();
  FPendingHeight = 0;
  FMissedCharacters = 0;
  LayOutColumns();
  TPDFDocument &doc = Document();
  doc.MediaBox = FOptions.PageOptions.MediaBox();
  doc.TrimBox = trim;
  doc.BeginDoc();
  doc.NewPage();
  // BeginDoc() resets the line width and spacing to 1, so these have to be set after it. The same
  // holds for AddFont(), as BeginDoc() also clears the font list.
  doc.SetLineWidth(FOptions.GridLineWidth);
  doc.SetLineSpacing(FOptions.RowSpacing);
  doc.ChangeLineColor(FOptions.GridLineColor);
  if (!Header().isEmpty()) {
    WriteLines(Header(), FOptions.HeaderFont);
    FPosition -= Gap(FOptions.HeaderFont);
  }
  // The table starts below the header lines, so this page has less room for rows than the
  // following ones.
  FTableTop = FPosition;
  for (TPDFFont *font :
       {&FOptions.DataFont, &FOptions.CaptionFont, &FOptions.HeaderFont, &FOptions.FooterFont})
    doc.AddFont(font);
}

void TOutfeed4PDF::DrawCaptions(int first, int last) {
  TPDFDocument &doc = Document();
  const TPDFFont &font = FOptions.CaptionFont;
  doc.SetTextFont(font);
  GridLine(FPosition);
  FPosition -= HalfStep(font);
  const int indent = font.AverageWidth(FOptions.ColSpacing / 2);
  // FEdges holds only the edges of the band being drawn, hence the index i - first.
  for (int i = first; i <= last; ++i)
    doc.StringOut(FEdges[size_t(i - first)] + indent, FPosition, font.Color(), GetColCaption(i));
  FPosition -= Gap(font);
  GridLine(FPosition);
}

void TOutfeed4PDF::WriteCaptionRow() {
  FCaptions = true;
  // A table in bands writes its captions on each band's page.
  if (FBands.size() > 1)
    return;
  DrawCaptions(0, Columns()->Count() - 1);
}

int TOutfeed4PDF::LineCount(const QString &text, int col) const {
  const bool wrapped = FWrapped[size_t(col)];
  // A column narrowed to the page wraps by width whatever break mode is set, as its values would
  // run off the page otherwise.
  switch (wrapped ? bscWidth : FBreakString) {
  case bscNone:
    return 1;
  case bscData:
    // A break at the very end of the text adds no line: "a\nb\n" counts as 2.
    return 1 + int(text.left(qMax<qsizetype>(0, text.size() - 1)).count(u'\n'));
  case bscWidth: {
    const TPDFFont &font = FOptions.DataFont;
    const int room = FWidths[size_t(col)] - font.AverageWidth(FOptions.ColSpacing);
    if (room <= 0)
      return 1; // no room to divide: one line that overruns its cell
    // A text 250 points wide in a room of 100 takes 3 lines. An empty text still takes one.
    return qMax(1, int(std::ceil(double(font.TextWidth(text)) / room)));
  }
  }
  return 1;
}

QStringList TOutfeed4PDF::Pieces(const QString &text, int lines, bool byWidth) const {
  if (lines < 2)
    return {text};
  QStringList pieces;
  if (byWidth) {
    // Pieces of equal length; the characters left over go one each to the
    // last pieces (all of them to the last one could run it far past its
    // cell, and off the page, in a text of many lines).
    const qsizetype each = text.size() / lines;
    // 11 characters on 3 lines have a base length of 3 and 2 left over, so the pieces are 3, 4 and
    // 4 long.
    const qsizetype longer = text.size() % lines;
    qsizetype from = 0;
    for (int i = 0; i < lines; ++i) {
      const qsizetype length = each + (i >= lines - longer ? 1 : 0);
      pieces << text.mid(from, length);
      from += length;
    }
    return pieces;
  }
  qsizetype from = 0;
  // Stops one short of the number of lines so that the rest of the text always lands in the last
  // piece. Breaks stay at the end of their pieces, with CR and LF kept together; DrawRow() takes
  // them off.
  while (from < text.size() && pieces.size() < lines - 1) {
    qsizetype end = text.indexOf(u'\r', from);
    if (end < 0)
      end = text.indexOf(u'\n', from);
    if (end < 0)
      break;
    if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
      ++end;
    pieces << text.mid(from, end + 1 - from);
    from = end + 1;
  }
  pieces << text.mid(from);
  return pieces;
}

// The values unescaped: a row is cut into pieces first, and each piece
// escaped on its own, so that no cut falls inside an escape.
TOutfeed4PDF::TPDFRowCells TOutfeed4PDF::PrepareRow() {
  TPDFRowCells row;
  const TPDFFont &font = FOptions.DataFont;
  for (int i = 0; i < ExportRow()->Count(); ++i) {
    const TOutfeedCol *col = ExportRow()->Items(i);
    TOutfeedColumn *column = Columns()->Items(col->ColumnIndex());
    row.Values << TOutfeed4FormatText::GetColData(col->Value(), column);
    // The tallest cell sets the number of lines for the whole row.
    if (FBreakString != bscNone || FWrapped[size_t(i)])
      row.Lines = qMax(row.Lines, LineCount(row.Values.back(), i));
  }
  for (int i = 0; i < row.Values.size(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(ExportRow()->Items(i)->ColumnIndex());
    // A fresh copy for each cell, so what a handler changes does not reach DataFont or the next
    // cell.
    TPDFFont cellFont = font;
    TOutfeedColAlign align = column->ColAlign();
    TColor background = 0xFFFFFF;
    if (OnGetPDFCellParams) {
      OnGetPDFCellParams(this, RecordCounter(), i, row.Values[i], align, cellFont, background);
    } else {
      unsigned bg = background;
      GetCellParams(RecordCounter(), i, row.Values[i], align, bg);
      background = TColor(bg);
    }
    row.Fonts.push_back(cellFont);
    row.Aligns.push_back(align);
    row.Backgrounds.push_back(background);
  }
  return row;
}

void TOutfeed4PDF::DrawRow(const TPDFRowCells &row, int first, int last) {
  TPDFDocument &doc = Document();
  const TPDFFont &font = FOptions.DataFont;
  doc.SetTextFont(font);
  // Moves to the first baseline. All cells start on it, and the lowest line among them then
  // decides where the row ends.
  FPosition -= HalfStep(font);
  const int baseline = FPosition;
  int lowest = baseline;
  const int indent = font.AverageWidth(FOptions.ColSpacing / 2);
  const int lines = row.Lines;
  for (int i = first; i <= last && i < row.Values.size(); ++i) {
    const TPDFFont &cellFont = row.Fonts[size_t(i)];
    const TOutfeedColAlign align = row.Aligns[size_t(i)];
    const TColor background = row.Backgrounds[size_t(i)];
    const int left = FEdges[size_t(i - first)], right = FEdges[size_t(i - first) + 1];
    // White counts as no background and draws nothing. The fill must come before the text, which
    // it would otherwise cover.
    if (background != 0xFFFFFF) {
      // Despite its name this is the lower edge of a row of one line, since a PDF rectangle grows
      // upwards from its lower left corner. At size 10, spacing 2 and a baseline of 700 it is 690,
      // and the height of 30 (less half a grid line) reaches up to the row's top at 720. Each
      // further line lowers the start and adds to the height by one half step.
      const double top = baseline - font.Size() * FOptions.RowSpacing / 2;
      const double height = font.Size() * (FOptions.RowSpacing + 1) + (lines - 1) * HalfStep(font) -
                            FOptions.GridLineWidth / 2.0;
      doc.FillRect(left, top - (lines - 1) * HalfStep(font), right - left, height, background);
    }
    int y = baseline;
    const QStringList pieces = ValuePieces(row, i);
    for (qsizetype p = 0; p < pieces.size(); ++p) {
      if (p > 0)
        y -= HalfStep(font);
      QString piece = pieces[p];
      // Encode() would turn a trailing break into a space, which would widen the piece and shift
      // centred or right-aligned text.
      while (piece.endsWith(u'\n') || piece.endsWith(u'\r'))
        piece.chop(1);
      const int width = cellFont.TextWidth(piece);
      int x = left + indent;
      if (align == ecaCenter)
        x += int(std::ceil(
            (right - left - width - cellFont.AverageWidth(FOptions.ColSpacing * 1.5)) / 2.0));
      else if (align == ecaRight)
        x = right - cellFont.AverageWidth(FOptions.ColSpacing) - width;
      doc.StringOut(x, y, cellFont.Color(), NormalString(piece));
    }
    lowest = qMin(lowest, y);
  }
  FPosition = lowest - Gap(font);
  GridLine(FPosition);
}

int TOutfeed4PDF::RowHeight(const TPDFRowCells &row) const {
  const TPDFFont &font = FOptions.DataFont;
  // Has to match how far DrawRow() lowers FPosition, because WriteRowPart() uses it to judge when
  // a page of held rows is full.
  return HalfStep(font) * row.Lines + Gap(font);
}

QStringList TOutfeed4PDF::ValuePieces(const TPDFRowCells &row, int i) const {
  // A part made by SplitRow() brings its own pieces; cutting its joined text again could put the
  // breaks elsewhere.
  if (size_t(i) < row.Pieces.size())
    return row.Pieces[size_t(i)];
  const bool wrapped = FWrapped[size_t(i)];
  const int lines = FBreakString == bscNone && !wrapped ? 1 : LineCount(row.Values[i], i);
  return Pieces(row.Values[i], lines, wrapped || FBreakString == bscWidth);
}

std::vector<TOutfeed4PDF::TPDFRowCells> TOutfeed4PDF::SplitRow(const TPDFRowCells &row,
                                                               int lines) const {
  // A limit of 0 or less would keep the loop below from ever advancing.
  lines = std::max(1, lines);
  if (row.Lines <= lines)
    return {row};
  std::vector<QStringList> pieces;
  for (int i = 0; i < row.Values.size(); ++i)
    pieces.push_back(ValuePieces(row, i));
  std::vector<TPDFRowCells> parts;
  // A row of 7 lines with a limit of 3 gives parts of 3, 3 and 1. A cell that runs out of pieces
  // gets one empty piece, so it stays blank while its neighbours go on.
  for (int from = 0; from < row.Lines; from += lines) {
    TPDFRowCells part = row;
    part.Lines = 1;
    part.Pieces.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
      const QStringList mine = pieces[i].mid(from, lines);
      part.Values[qsizetype(i)] = mine.join(QString());
      part.Lines = std::max(part.Lines, int(mine.size()));
      part.Pieces.push_back(mine.isEmpty() ? QStringList{QString()} : mine);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

void TOutfeed4PDF::WriteDataRow() {
  const TPDFFont &font = FOptions.DataFont;
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  TPDFRowCells row = PrepareRow();
  // A row taller than a page goes on in parts, a page each: the lines below
  // a page's bottom would be lost.
  const int captions = FBands.size() > 1 && FCaptions
                           ? HalfStep(FOptions.CaptionFont) + Gap(FOptions.CaptionFont)
                           : 0;
  // (The table's top is below the header on the first page, and a page's
  // top on the others.)
  const int room = std::min(FTableTop, trim.Top) - trim.Bottom;
  // Both page checks in WriteRowPart() must accept a full part, so the smaller result counts: the
  // first follows RowHeight(), the second the LineHeight() test. With a room of 600, size 10,
  // spacing 2 and no captions they give 590 / 20 = 29 and 600 / 30 = 20, so a part has up to 20
  // lines.
  const int fit = std::min((room - captions - Gap(font)) / std::max(1, HalfStep(font)),
                           room / std::max(1, LineHeight(font)));
  for (TPDFRowCells &part : SplitRow(row, fit))
    WriteRowPart(std::move(part));
}

void TOutfeed4PDF::WriteRowPart(TPDFRowCells row) {
  TPDFDocument &doc = Document();
  const TPDFFont &font = FOptions.DataFont;
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  if (FBands.size() > 1) {
    // A page of rows is written once per band: the rows wait until the page
    // is full (captions on every band page).
    const int captions =
        FCaptions ? HalfStep(FOptions.CaptionFont) + Gap(FOptions.CaptionFont) : 0;
    const int room = (FFirstGroup ? FTableTop : trim.Top) - trim.Bottom - captions;
    const int height = RowHeight(row);
    // An empty group takes the row whatever its height, so a flush never happens without rows
    // here.
    if (!FPending.empty() && FPendingHeight + height > room)
      FlushBands();
    FPendingHeight += height;
    FPending.push_back(std::move(row));
    return;
  }
  const int lineHeight = LineHeight(font);
  if (FPosition - lineHeight < trim.Bottom ||
      ((FBreakString != bscNone || row.Lines > 1) &&
       FPosition - row.Lines * lineHeight < trim.Bottom)) {
    // The old page's vertical lines must be drawn before FPosition and FTableTop are reset and
    // before NewPage() ends that page's content.
    CloseTable();
    FPosition = FTableTop = trim.Top;
    doc.NewPage();
    doc.ChangeFillColor(font.Color());
    doc.ChangeLineColor(FOptions.GridLineColor);
    // Rows draw only their bottom line, so a table continued on a new page needs its top line from
    // here.
    GridLine(FPosition);
  }
  DrawRow(row, 0, Columns()->Count() - 1);
}

// The pending rows, once per band of columns, each band on a page of its
// own (the first one on the page the header is on).
void TOutfeed4PDF::FlushBands() {
  TPDFDocument &doc = Document();
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  for (size_t b = 0; b < FBands.size(); ++b) {
    const auto [first, last] = FBands[b];
    // Only band 0 of the first group continues on the page that is already open. After that each
    // band starts a page, so 3 bands and 2 groups of rows make 6 pages.
    if (!(FFirstGroup && b == 0)) {
      doc.NewPage();
      doc.ChangeFillColor(FOptions.DataFont.Color());
      doc.ChangeLineColor(FOptions.GridLineColor);
      FPosition = FTableTop = trim.Top;
    }
    // The edges start again from the left margin for each band, since DrawRow() and DrawCaptions()
    // index them from the band's first column.
    FEdges = {trim.Left};
    for (int i = first; i <= last; ++i)
      FEdges.push_back(FEdges.back() + FWidths[size_t(i)]);
    if (FCaptions)
      DrawCaptions(first, last);
    else
      GridLine(FPosition);
    for (const TPDFRowCells &row : FPending)
      DrawRow(row, first, last);
    CloseTable();
  }
  FPending.clear();
  FPendingHeight = 0;
  FFirstGroup = false;
}

void TOutfeed4PDF::EndExport() {
  const TPDFBox trim = FOptions.PageOptions.TrimBox();
  if (FBands.size() > 1) {
    // The last page of rows, or the captions alone of a table without rows.
    if (!FPending.empty() || FFirstGroup)
      FlushBands();
  } else if (FPosition != trim.Top) {
    CloseTable();
  }
  if (!Footer().isEmpty())
    WriteLines(Footer(), FOptions.FooterFont);
  Document().EndDoc();
  // Read before the base class ends the export, because Document() goes through the writer.
  FMissedCharacters = Document().MissedCharacters();
  TOutfeed4FormatText::EndExport();
}

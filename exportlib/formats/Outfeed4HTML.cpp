/*
 * Turns export rows into HTML with one data table per page, written to the given stream or split
 * over numbered page files. BeginExport resets the run and builds the style sheet, WriteDataRow
 * opens a page when one is due and adds the row, AfterExportRows closes the last page, and
 * EndExport adds the index and navigation. FWrittenRows drives both the page breaks and the row
 * striping. FPages collects file names and byte positions during the run; the navigation needs
 * that list complete, so it is inserted last.
 */
#include "exportlib/formats/Outfeed4HTML.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "platform/rtl/Streams.h"

#include <QFile>
#include <QFileInfo>

using namespace Outfeed4Common;

namespace {

// One built-in colour scheme, copied into the page and table options by SetHTMLTemplate. EvenBg
// ends up in TableBgColor and OddBg in OddRowBgColor.
struct RHTMLTemplate {
  // Colours as written, #RRGGBB.
  unsigned Background, Link, VLink, ALink, Text, HeaderBg, HeaderText, EvenBg, RowText, OddBg;
};

// Same order as the template names, but without the custom entry, so a template's colours are at
// its value minus one. A new template needs its row here and its name in HTMLTemplateName at
// matching places.
const RHTMLTemplate kTemplates[] = {
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000,
     0xF3F3F3},
    {0x333399, 0x69EF7D, 0xFF00FF, 0x00FF00, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0x007AEC, 0xFFFFFF,
     0x006BCE},
    {0x339966, 0x0066CC, 0x923FC1, 0x0000FF, 0xFFFFFF, 0xCC0033, 0xFFFFFF, 0xFFFFFF, 0x000000,
     0xFAF100},
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x000000,
     0xEEEEEE},
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x000000, 0xCEC6B5, 0x000000, 0xDEE7DE, 0x000000,
     0xFFFBF0},
    {0x317676, 0xFFE760, 0xCCCC39, 0xFFFF00, 0xFFFFFF, 0x3A9393, 0xFFFFFF, 0x276262, 0xFFE760,
     0x367800},
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x5F605F, 0xCFC890, 0x000000, 0xFFFFFF, 0x5F605F,
     0xFFFFCF},
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x000000, 0x068FE6, 0xFFFFFF, 0xFFFFFF, 0x000000,
     0xFFFCD9},
    {0xFFFFFF, 0xFF0000, 0x800080, 0x0000FF, 0x004080, 0x336699, 0xFFFFFF, 0xFFFFFF, 0x000000,
     0xFFFFCF},
};

// #RRGGBB to a colour value (red in the low byte).
TColor FromRGB(unsigned rgb) {
  // Swaps the outer bytes and leaves green where it is: 0x336699 becomes 0x996633.
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

QString Hex(TColor color) {
  return u'#' + ColorToHexRGB(static_cast<unsigned>(color));
}

// Link targets and texts inside an attribute or a cell.
QString EscapeAttribute(const QString &S) {
  // The ampersand has to go first. Replaced later, it would also hit the entities just made, and a
  // quote would end up as &amp;quot; instead of &quot;.
  QString out = S;
  out.replace(u'&', QStringLiteral("&amp;"));
  out.replace(u'"', QStringLiteral("&quot;"));
  out.replace(u'<', QStringLiteral("&lt;"));
  out.replace(u'>', QStringLiteral("&gt;"));
  return out;
}

// Pads to two digits but does not cut longer numbers: 7 gives 07, 123 stays 123.
QString TwoDigits(int n) {
  return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString HTMLTemplateName(THTMLTemplate value) {
  // Indexed by the enum value, so the order must match THTMLTemplate. A value past htSimple gives
  // an empty string instead of reading beyond the array.
  static const char *const names[] = {"Custom",   "Black&White", "Classic", "ColorFul", "Gray",
                                      "MS_Money", "Murky",       "Olive",   "Plain",    "Simple"};
  return value <= htSimple ? QString::fromLatin1(names[value]) : QString();
}

// The font is a child of the options object and is destroyed with it.
THTMLOptions::THTMLOptions(QObject *parent) : QObject(parent), TextFont(new TFont(this)) {
  TextFont->SetName(QStringLiteral("Arial"));
  TextFont->SetSize(12);
}

void THTMLOptions::Assign(const THTMLOptions &source) {
  BackgroundColor = source.BackgroundColor;
  BackgroundFileName = source.BackgroundFileName;
  VLinkColor = source.VLinkColor;
  LinkColor = source.LinkColor;
  ALinkColor = source.ALinkColor;
  // Copies the font's contents, not the pointer: each options object keeps the font it owns.
  TextFont->Assign(source.TextFont);
  AdvancedAttributes = source.AdvancedAttributes;
  DefaultFontName = source.DefaultFontName;
  DefaultFontSize = source.DefaultFontSize;
}

void TTableOptions::Assign(const TTableOptions &source) {
  CellPadding = source.CellPadding;
  CellSpacing = source.CellSpacing;
  Border = source.Border;
  AdvancedAttributes = source.AdvancedAttributes;
  OddRowBgColor = source.OddRowBgColor;
  HeadersRowFontColor = source.HeadersRowFontColor;
  TableFontColor = source.TableFontColor;
  TableBgColor = source.TableBgColor;
  HeadersRowBgColor = source.HeadersRowBgColor;
  BorderColor = source.BorderColor;
  BackgroundFileName = source.BackgroundFileName;
}

void TOutfeedHTMLNavigation::Assign(const TOutfeedHTMLNavigation &source) {
  IndexLinkTemplate = source.IndexLinkTemplate;
  OnBottom = source.OnBottom;
  OnTop = source.OnTop;
  IndexLinkTitle = source.IndexLinkTitle;
  FirstLinkTitle = source.FirstLinkTitle;
  PriorLinkTitle = source.PriorLinkTitle;
  NextLinkTitle = source.NextLinkTitle;
  LastLinkTitle = source.LastLinkTitle;
}

namespace {
QString HtmlAlign(TOutfeedColAlign value) {
  switch (value) {
  case ecaLeft:
    return QStringLiteral("Left");
  case ecaCenter:
    return QStringLiteral("Center");
  case ecaRight:
    return QStringLiteral("Right");
  }
  // Reached for a value outside the three cases; the caller then gets an empty name.
  return QString();
}
} // namespace

QString TQHTMLWriter::AlignToStr(TOutfeedColAlign value) {
  return HtmlAlign(value);
}

TOutfeed4HTML::TOutfeed4HTML(QObject *AOwner)
    : TOutfeed4FormatText(AOwner), FNavigation(new TOutfeedHTMLNavigation(this)),
      FHTMLOptions(new THTMLOptions(this)), FTableOptions(new TTableOptions(this)) {
  // Header and footer lines are written as they stand, so they may hold markup such as this line
  // break.
  SetHeader({QStringLiteral("<br>")});
  SetFooter({QStringLiteral("<br>")});
  // FHTMLTemplate starts as htCustom, so this call gets past the equality test and really loads
  // the colours.
  SetHTMLTemplate(htClassic);
}

TOutfeed4HTML::~TOutfeed4HTML() = default;

void TOutfeed4HTML::SetHTMLTemplate(THTMLTemplate value) {
  // Choosing the current template again does nothing, so colours changed by hand since then are
  // kept.
  if (value == FHTMLTemplate)
    return;
  FHTMLTemplate = value;
  // The custom choice is recorded but leaves the present colours alone. The upper bound also keeps
  // the index below inside kTemplates.
  if (value == htCustom || value > htSimple)
    return;
  const RHTMLTemplate &t = kTemplates[value - 1];
  FHTMLOptions->BackgroundColor = FromRGB(t.Background);
  FHTMLOptions->LinkColor = FromRGB(t.Link);
  FHTMLOptions->VLinkColor = FromRGB(t.VLink);
  FHTMLOptions->ALinkColor = FromRGB(t.ALink);
  // The templates set the font's colour and name but not its size, and they leave the table's
  // BorderColor untouched.
  FHTMLOptions->TextFont->SetColor(FromRGB(t.Text));
  FHTMLOptions->TextFont->SetName(QStringLiteral("Arial"));
  FTableOptions->HeadersRowBgColor = FromRGB(t.HeaderBg);
  FTableOptions->HeadersRowFontColor = FromRGB(t.HeaderText);
  FTableOptions->TableBgColor = FromRGB(t.EvenBg);
  FTableOptions->TableFontColor = FromRGB(t.RowText);
  FTableOptions->OddRowBgColor = FromRGB(t.OddBg);
}

namespace {
const char *const kHtmlSection = "HTML options";
const char *const kTableSection = "Table options";
} // namespace

void TOutfeed4HTML::SaveTemplateToFile(const QString &FileName) const {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(FileName, 1);
  const QString h = QLatin1String(kHtmlSection), t = QLatin1String(kTableSection);
  // Colours are stored as the plain integer of the colour value, with red in the low byte: #FF0000
  // is saved as 255. LoadTemplateFromFile reads the same section and key names, so a key renamed
  // here must be renamed there too.
  ini->WriteInteger(h, QStringLiteral("Background-color"), int(FHTMLOptions->BackgroundColor));
  ini->WriteInteger(h, QStringLiteral("Font-color"), int(FHTMLOptions->TextFont->Color()));
  ini->WriteString(h, QStringLiteral("Font-family"), FHTMLOptions->TextFont->Name());
  ini->WriteInteger(h, QStringLiteral("Font-size"), FHTMLOptions->TextFont->Size());
  ini->WriteInteger(h, QStringLiteral("LinkColor"), int(FHTMLOptions->LinkColor));
  ini->WriteInteger(h, QStringLiteral("VLinkColor"), int(FHTMLOptions->VLinkColor));
  ini->WriteInteger(h, QStringLiteral("ALinkColor"), int(FHTMLOptions->ALinkColor));
  ini->WriteInteger(t, QStringLiteral("Header-bgcolor"), int(FTableOptions->HeadersRowBgColor));
  ini->WriteInteger(t, QStringLiteral("Header-color"), int(FTableOptions->HeadersRowFontColor));
  ini->WriteInteger(t, QStringLiteral("Table-color"), int(FTableOptions->TableFontColor));
  ini->WriteInteger(t, QStringLiteral("Even_row-bgcolor"), int(FTableOptions->TableBgColor));
  ini->WriteInteger(t, QStringLiteral("Odd_row-bgcolor"), int(FTableOptions->OddRowBgColor));
  ini->WriteInteger(t, QStringLiteral("Border-color"), int(FTableOptions->BorderColor));
  ini->UpdateFile();
}

void TOutfeed4HTML::LoadTemplateFromFile(const QString &FileName) {
  TQIniFile ini(FileName);
  const QString h = QLatin1String(kHtmlSection), t = QLatin1String(kTableSection);
  // Tested before the first assignment, so a foreign file cannot leave the options half changed.
  // One of the two sections is enough.
  if (!ini.SectionExists(h) && !ini.SectionExists(t))
    throw EOutfeedError(QStringLiteral("%1 is no HTML template file.").arg(FileName));
  // Handing in the current colour as the default means a missing key changes nothing.
  auto color = [&](const QString &section, const char *key, TColor current) {
    return TColor(ini.ReadInteger(section, QLatin1String(key), int(current)));
  };
  THTMLOptions *o = FHTMLOptions;
  o->BackgroundColor = color(h, "Background-color", o->BackgroundColor);
  o->TextFont->SetColor(color(h, "Font-color", o->TextFont->Color()));
  o->TextFont->SetName(ini.ReadString(h, QStringLiteral("Font-family"), o->TextFont->Name()));
  o->TextFont->SetSize(ini.ReadInteger(h, QStringLiteral("Font-size"), o->TextFont->Size()));
  o->LinkColor = color(h, "LinkColor", o->LinkColor);
  o->VLinkColor = color(h, "VLinkColor", o->VLinkColor);
  o->ALinkColor = color(h, "ALinkColor", o->ALinkColor);
  TTableOptions *to = FTableOptions;
  to->HeadersRowBgColor = color(t, "Header-bgcolor", to->HeadersRowBgColor);
  to->HeadersRowFontColor = color(t, "Header-color", to->HeadersRowFontColor);
  to->TableFontColor = color(t, "Table-color", to->TableFontColor);
  to->TableBgColor = color(t, "Even_row-bgcolor", to->TableBgColor);
  to->OddRowBgColor = color(t, "Odd_row-bgcolor", to->OddRowBgColor);
  to->BorderColor = color(t, "Border-color", to->BorderColor);
}

std::unique_ptr<TOutfeedWriter> TOutfeed4HTML::CreateWriter(TStream *stream) {
  // Kept without ownership. StartPage points the writer at page files, and AfterExportRows needs
  // this stream to switch back for the index.
  FMainStream = stream;
  return std::make_unique<TQHTMLWriter>(this, stream);
}

void TOutfeed4HTML::Execute() {
  // Only a run into a file splits its pages and writes a style-sheet file.
  FFileOutput = true;
  try {
    TOutfeed4FormatText::Execute();
  } catch (...) {
    // The flag must not outlive the run: a later export into a plain stream would otherwise split
    // pages and write a style sheet file. The page stream is released here because AfterExportRows
    // may not have been reached.
    FFileOutput = false;
    FPageStream.reset();
    throw;
  }
  FFileOutput = false;
}

// Escapes a text for the page and turns line ends into breaks: a<b, CR, LF, c becomes a&lt;b<br>c.
QString TOutfeed4HTML::NormalString(const QString &S) {
  QString out;
  out.reserve(S.size() + 16);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    const char16_t u = c.unicode();
    // HTML folds runs of ordinary spaces into one; the non-breaking space keeps them all. This
    // comes before the FInterpretTags test and so applies in both modes.
    if (u == ' ') {
      out += QStringLiteral("&#160;");
      continue;
    }
    // With the option off, everything but the space passes unchanged, so markup in the data
    // reaches the page as markup.
    if (!FInterpretTags) {
      out += c;
      continue;
    }
    switch (u) {
    case '&':
      out += QStringLiteral("&amp;");
      break;
    case '>':
      out += QStringLiteral("&gt;");
      break;
    case '<':
      out += QStringLiteral("&lt;");
      break;
    case '"':
      out += QStringLiteral("&quot;");
      break;
    case '\r':
      // CR LF counts as one line end: the LF is skipped here so that it does not add a second
      // break. A CR or LF alone also gives one.
      if (i + 1 < S.size() && S[i + 1] == u'\n')
        ++i;
      out += QStringLiteral("<br>");
      break;
    case '\n':
      out += QStringLiteral("<br>");
      break;
    default:
      // Controls have no place in an HTML text.
      if (u >= 0x20 || u == '\t')
        out += c;
    }
  }
  return out;
}

// Names the encoding for the META line. It must agree with the bytes the writer produces, or a
// browser decodes the page wrongly.
QString TOutfeed4HTML::Charset() const {
  switch (CharsetType()) {
  case ectUTF8:
    return QStringLiteral("UTF-8");
  case ectUTF16:
    return QStringLiteral("UTF-16");
  case ectUTF32:
    return QStringLiteral("UTF-32");
  case ectLocalOEM:
    return QStringLiteral("IBM%1").arg(SystemOemCodePage());
  case ectLocalMAC:
    return SystemMacCodePage() == 10000 ? QStringLiteral("macintosh")
                                        : QStringLiteral("x-mac-%1").arg(SystemMacCodePage());
  // The ANSI case leaves the switch and takes the windows name below, for instance windows-1252
  // for code page 1252.
  case ectLocalANSI:
    break;
  }
  return QStringLiteral("windows-%1").arg(SystemAnsiCodePage());
}

// Fills FCSS with the rules for the page, links, captions and rows. It runs once per run, so
// option changes made after BeginExport do not reach the sheet.
void TOutfeed4HTML::BuildCSS() {
  const TFont *font = FHTMLOptions->TextFont;
  // Shared by the BODY, caption and row rules. The two Default flags are inverted switches: true
  // leaves the line out and the browser's own font setting applies.
  auto fontLines = [&](int indent) {
    const QString pad(indent, u' ');
    if (!FHTMLOptions->DefaultFontName)
      FCSS += pad + QStringLiteral("font-family: ") + font->Name() + u';';
    if (!FHTMLOptions->DefaultFontSize)
      FCSS += pad + QStringLiteral("font-size: %1pt;").arg(font->Size());
  };
  // Cell background colours would cover the table's picture, so the rules below omit them when
  // that file exists. With a missing file the colours stay.
  const bool tableBackground = !FTableOptions->BackgroundFileName.isEmpty() &&
                               QFileInfo::exists(FTableOptions->BackgroundFileName);
  FCSS.clear();
  FCSS += QStringLiteral("  BODY { background: ") + Hex(FHTMLOptions->BackgroundColor) +
          QStringLiteral("; color: ") + Hex(font->Color()) + u';';
  fontLines(9);
  // Has to follow the background line above: that shorthand resets the image, so in the reverse
  // order the picture would be lost.
  if (!FHTMLOptions->BackgroundFileName.isEmpty())
    FCSS += QStringLiteral("background-image: url(") + FHTMLOptions->BackgroundFileName + u')';
  FCSS += QStringLiteral("  }");
  FCSS +=
      QStringLiteral("  A:link { color: ") + Hex(FHTMLOptions->LinkColor) + QStringLiteral(" }");
  FCSS += QStringLiteral("  A:visited { color: ") + Hex(FHTMLOptions->VLinkColor) +
          QStringLiteral(" }");
  // The three link rules weigh the same in CSS and the later one wins, so active stands last to
  // show on a visited link too.
  FCSS +=
      QStringLiteral("  A:active { color: ") + Hex(FHTMLOptions->ALinkColor) + QStringLiteral(" }");
  const QString indent(12, u' ');
  if (AllowCaptions()) {
    FCSS += QStringLiteral("  .ThRows { ");
    if (!tableBackground)
      FCSS += indent + QStringLiteral("background-color: ") +
              Hex(FTableOptions->HeadersRowBgColor) + u';';
    FCSS += indent + QStringLiteral("color: ") + Hex(FTableOptions->HeadersRowFontColor) + u';';
    FCSS += indent + QStringLiteral("font-weight: bold; text-align: center;");
    fontLines(12);
    FCSS += QStringLiteral("  }");
  }
  // Builds a row class; the two calls below differ in selector and background but share text
  // colour and font.
  auto rowClass = [&](const QString &start, TColor background) {
    FCSS += start;
    if (!tableBackground)
      FCSS += indent + QStringLiteral("background-color: ") + Hex(background) + u';';
    FCSS += indent + QStringLiteral("color: ") + Hex(FTableOptions->TableFontColor) + u';';
    fontLines(12);
    FCSS += QStringLiteral("  }");
  };
  rowClass(QStringLiteral("  .TrRows {"), FTableOptions->TableBgColor);
  rowClass(QStringLiteral("  .TrOdd  {"), FTableOptions->OddRowBgColor);
  if (FUseBorderColor)
    FCSS += QStringLiteral("  .TrBC { background-color: ") + Hex(FTableOptions->BorderColor) +
            QStringLiteral(" }");
}

void TOutfeed4HTML::BeginExport() {
  // The base class starts first; the state of the previous run is then cleared so that the first
  // row opens a fresh page.
  TOutfeed4FormatText::BeginExport();
  FPages.clear();
  FPageFiles.clear();
  FPageOpen = false;
  FWrittenRows = 0;
  // White means no border colour. This is decided before BuildCSS, which reads it for the TrBC
  // rule, and then held for the run so that StartPage and ClosePage agree about the outer table.
  FUseBorderColor = FTableOptions->BorderColor != Graphics::clWhite;
  BuildCSS();
}

// The style sheet in the head: its lines, or the link to its file.
void TOutfeed4HTML::WriteStyle(bool forIndex) {
  TOutfeedWriter *w = GetWriter();
  if (FUsingCSS == usInternal) {
    w->WriteLn(QStringLiteral("<Style type=\"text/css\">"));
    for (const QString &line : FCSS)
      w->WriteLn(line);
    w->WriteLn(QStringLiteral("</STYLE>"));
    return;
  }
  // An external sheet needs a file beside the page. A run into a plain stream has none, so neither
  // link nor sheet is written.
  if (!FFileOutput)
    return;
  // Without a given name the sheet is named after the page being written: dir/report.html gives
  // dir/report.css. The name is stored, so the following pages and the index link to the same
  // file.
  if (FCSSFileName.isEmpty() && !forIndex) {
    const QString page = FPages.empty() ? FileName() : FPages.back().file;
    const QFileInfo info(page);
    FCSSFileName = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".css");
  }
  // The link holds the bare file name, which a browser looks up in the page's own folder.
  w->WriteLn(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
                 .arg(EscapeAttribute(QFileInfo(FCSSFileName).fileName())));
  // The index only links to the sheet. For a page, an existing file is kept unless overwriting is
  // on; then each page of a split run writes the same lines again.
  if (forIndex || (QFileInfo::exists(FCSSFileName) && !FOverwriteCSSFile))
    return;
  TFileStream css(FCSSFileName, fmCreate);
  css.WriteBuffer(WideToCodePage(FCSS.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                 SystemAnsiCodePage()));
}

void TOutfeed4HTML::WriteHead() {
  TOutfeedWriter *w = GetWriter();
  if (CharsetType() == ectUTF16 || CharsetType() == ectUTF32)
    w->WriteSignature(); // without it no reader finds the meta line
  w->WriteLn(QStringLiteral("<HTML>"));
  w->WriteLn(QStringLiteral("<HEAD>"));
  w->WriteLn(QStringLiteral("<META http-equiv=\"content-type\" content=\"text/html; charset=%1\">")
                 .arg(Charset()));
  w->WriteLn(QStringLiteral(" <Title>") + NormalString(Title()) + QStringLiteral("</Title>"));
  WriteStyle(false);
  w->WriteLn(QStringLiteral("</HEAD>"));
  w->WriteLn(QStringLiteral("<BODY>"));
  // The top navigation belongs right after the BODY line and before the header lines. The flush
  // comes first because text still buffered in the writer would be missing from the position. When
  // splitting, StartPage must already have added the page to FPages.
  if (Splitting()) {
    w->Flush();
    FPages.back().top = w->Stream()->Position();
  }
  for (const QString &line : Header())
    w->WriteLn(line);
}

// Ends the previous page if needed, switches to the next file when splitting, and writes
// everything up to the first data row.
void TOutfeed4HTML::StartPage() {
  TOutfeedWriter *w = GetWriter();
  if (Splitting()) {
    if (FPageOpen)
      ClosePage();
    // The new page is not in FPages yet, hence the plus one: with two pages recorded, this one
    // gets number 3.
    const QString file = AddNumberToFileName(FileName(), static_cast<int>(FPages.size()) + 1, 2);
    // Takes the writer off the old page stream before the next assignment destroys it.
    w->SetStream(FMainStream);
    FPageStream = std::make_unique<TFileStream>(file, fmCreate);
    w->SetStream(FPageStream.get());
    // Recorded before WriteHead, which stores the top position in the last entry and may name the
    // style sheet after it.
    FPages.push_back({file});
    FPageFiles += file;
  }
  WriteHead();
  // The border colour comes from a one-cell table around the data table; its background shows
  // through the gaps between the inner cells.
  if (FUseBorderColor) {
    w->WriteLn(QStringLiteral("<Table cellspacing=0 cellpadding=0 class=\"TrBC\">"));
    w->WriteLn(QStringLiteral("<tr><td>"));
  }
  const QString &bg = FTableOptions->BackgroundFileName;
  if (!bg.isEmpty() && QFileInfo::exists(bg))
    w->WriteLn(QStringLiteral("<Table Border=\"%1\" Cellpadding=\"%2\" Cellspacing=\"%3\" "
                              "Background=\"%4\">")
                   .arg(FTableOptions->Border)
                   .arg(FTableOptions->CellPadding)
                   .arg(FTableOptions->CellSpacing)
                   .arg(EscapeAttribute(bg)));
  else
    w->WriteLn(QStringLiteral("<Table Border=\"%1\" Cellpadding=\"%2\" Cellspacing=\"%3\">")
                   .arg(FTableOptions->Border)
                   .arg(FTableOptions->CellPadding)
                   .arg(FTableOptions->CellSpacing));
  if (FBoolAsCheckBox)
    w->WriteLn(QStringLiteral("<Form>"));
  if (AllowCaptions()) {
    w->WriteLn(QStringLiteral("  <tr>"));
    for (int i = 0; i < Columns()->Count(); ++i)
      w->WriteLn(QStringLiteral("    <td class=\"ThRows\">") + GetColCaption(i) +
                 QStringLiteral("</td>"));
    w->WriteLn(QStringLiteral("  </tr>"));
  }
  FPageOpen = true;
}

// The table end, the footer and the end of the page.
void TOutfeed4HTML::ClosePage() {
  TOutfeedWriter *w = GetWriter();
  // Closes in the reverse order of StartPage, under the same conditions. A change to one method
  // needs its counterpart in the other.
  if (FBoolAsCheckBox)
    w->WriteLn(QStringLiteral("</Form>"));
  w->WriteLn(QStringLiteral("</Table>"));
  if (FUseBorderColor)
    w->WriteLn(QStringLiteral("</td></tr></Table>"));
  for (const QString &line : Footer())
    w->WriteLn(line);
  if (Splitting()) {
    // As in WriteHead, the flush makes the position exact. It lies after the footer lines and
    // before the closing BODY tag, where the bottom navigation goes.
    w->Flush();
    FPages.back().bottom = w->Stream()->Position();
  }
  w->WriteLn(QStringLiteral("</BODY>"));
  w->WriteLn(QStringLiteral("</HTML>"));
  FPageOpen = false;
}

void TOutfeed4HTML::WriteDataRow() {
  // A page begins with the first row written to it: a row that a handler
  // rejected does not leave the next one without its head.
  if (FWrittenRows == 0 || (Splitting() && FWrittenRows % FMaxRecords == 0))
    StartPage();
  // The row's place within its page, so striping restarts on each page: with FMaxRecords 3, the
  // fourth row has position 0 again. Row 0 counts as the first, odd row.
  const int position = Splitting() ? FWrittenRows % FMaxRecords : FWrittenRows;
  const bool odd = position % 2 == 0;
  TOutfeedWriter *w = GetWriter();
  w->WriteLn(QStringLiteral("  <tr>"));
  TOutfeedRow *row = ExportRow();
  // The opening tag is left unfinished on purpose: GetColData returns the remaining attributes,
  // the closing bracket and then the text.
  const QString cell =
      odd ? QStringLiteral("    <td class=\"TrOdd\"") : QStringLiteral("    <td class=\"TrRows\"");
  for (int i = 0; i < row->Count(); ++i) {
    // Set before the value is fetched, because GetColData passes it on to GetCellParams.
    FCellColumn = row->Items(i)->ColumnIndex();
    w->WriteLn(cell + GetExportedValue(row->Items(i)) + QStringLiteral("</td>"));
  }
  w->WriteLn(QStringLiteral("  </tr>"));
  // Counted after the cells are written: GetColData still needs the number of the current row to
  // find its background.
  ++FWrittenRows;
}

// Returns more than the text: the rest of the cell's opening tag comes first, as in "
// align=Right>12".
QString TOutfeed4HTML::GetColData(const QString &value, TOutfeedColumn *column) {
  QString text = TOutfeed4FormatText::GetColData(value, column);
  // The text is compared with the escaped forms of the true and false words, ignoring case. A text
  // that matches neither, such as one for a missing value, is shown as it is.
  if (column && column->ColType() == ectBoolean && FBoolAsCheckBox) {
    const TOutfeedFormats *formats = Formats();
    if (text.compare(NormalString(formats->BooleanFalse()), Qt::CaseInsensitive) == 0)
      text = QStringLiteral("<Input type=\"checkbox\"/>");
    else if (text.compare(NormalString(formats->BooleanTrue()), Qt::CaseInsensitive) == 0)
      text = QStringLiteral("<Input type=\"checkbox\" checked=\"\"/>");
  }
  // Must match the position formula in WriteDataRow. Otherwise the colour handed to GetCellParams
  // would not be the one the row's class shows.
  const int position = Splitting() ? FWrittenRows % FMaxRecords : FWrittenRows;
  const TColor rowBackground =
      position % 2 == 0 ? FTableOptions->OddRowBgColor : FTableOptions->TableBgColor;
  TOutfeedColAlign align = column ? column->ColAlign() : ecaLeft;
  unsigned background = static_cast<unsigned>(rowBackground);
  // Alignment and background go in with their defaults and are read back afterwards. Only a
  // changed background becomes an inline style; other cells keep the colour of their class.
  GetCellParams(RecordCounter(), FCellColumn, text, align, background);
  QString attributes = QStringLiteral(" align=") + HtmlAlign(align);
  if (background != static_cast<unsigned>(rowBackground))
    attributes +=
        QStringLiteral(" style=\"background-color: %1\"").arg(Hex(static_cast<TColor>(background)));
  return attributes + u'>' + text;
}

void TOutfeed4HTML::AfterExportRows() {
  // An empty source, or one whose every row was rejected, still gives a
  // whole page: head, an empty table and the end.
  if (!FPageOpen && FPages.empty())
    StartPage();
  if (FPageOpen)
    ClosePage();
  // The writer leaves the page stream before that stream is destroyed. From here on it writes to
  // the main stream, where the index goes.
  GetWriter()->SetStream(FMainStream);
  FPageStream.reset();
  TOutfeed4FormatText::AfterExportRows();
}

// Builds the link row for one page, numbered from 1. Line ends are spelled out because the result
// is inserted as bytes and does not pass through the writer.
QByteArray TOutfeed4HTML::NavigationBlock(int page, bool bottom) const {
  const int count = static_cast<int>(FPages.size());
  auto target = [&](int n) { return EscapeAttribute(QFileInfo(FPages[n - 1].file).fileName()); };
  // Escapes the title but not the target, so callers must hand in an address that is already
  // escaped.
  auto link = [&](const QString &href, const QString &title) {
    return QStringLiteral("    <td><a href=\"") + href + QStringLiteral("\">") +
           EscapeAttribute(title) + QStringLiteral("</a></td>\r\n");
  };
  QString s;
  if (bottom)
    s += QStringLiteral("<br>\r\n");
  s += QStringLiteral("<Table Border=\"0\" Cellpadding=\"4\" Cellspacing=\"1\">\r\n  <tr>\r\n");
  // The index is written to the main output file, so its link uses the unnumbered name.
  if (FGenerateIndex)
    s += link(EscapeAttribute(QFileInfo(FileName()).fileName()), FNavigation->IndexLinkTitle);
  s += link(target(1), FNavigation->FirstLinkTitle);
  // Prior and Next wrap around: of three pages, page 1 has page 3 as its prior one, and page 3 has
  // page 1 as its next.
  s += link(target(page > 1 ? page - 1 : count), FNavigation->PriorLinkTitle);
  // The page being shown appears as a bold number instead of a link to itself.
  for (int n = 1; n <= count; ++n)
    s += n == page ? QStringLiteral("    <td><b>") + TwoDigits(n) + QStringLiteral("</b></td>\r\n")
                   : link(target(n), TwoDigits(n));
  s += link(target(page < count ? page + 1 : 1), FNavigation->NextLinkTitle);
  s += link(target(count), FNavigation->LastLinkTitle);
  s += QStringLiteral("  </tr>\r\n</Table>\r\n");
  if (!bottom)
    s += QStringLiteral("<br>\r\n");
  // In the page's own encoding (without a byte-order mark).
  return EncodeText(s, CharsetType());
}

// Reopens the finished page files and inserts the links at the recorded byte positions. This
// cannot happen while the pages are written, since each block lists all of them. Each file is held
// in memory whole.
void TOutfeed4HTML::InsertNavigation() {
  for (int n = 1; n <= static_cast<int>(FPages.size()); ++n) {
    const PageLinks &page = FPages[n - 1];
    QFile file(page.file);
    if (!file.open(QIODevice::ReadOnly))
      throw EOutfeedError(QStringLiteral("Cannot open file \"%1\".").arg(page.file));
    QByteArray bytes = file.readAll();
    // Closed before the same file is created anew below.
    file.close();
    // The later position first: the earlier one stays where it was.
    if (FNavigation->OnBottom && page.bottom >= 0)
      bytes.insert(page.bottom, NavigationBlock(n, true));
    // With top at 200 and bottom at 900, inserting here first would have pushed the bottom place
    // further back by the length of this block. A position of -1 means none was recorded.
    if (FNavigation->OnTop && page.top >= 0)
      bytes.insert(page.top, NavigationBlock(n, false));
    TFileStream out(page.file, fmCreate);
    out.WriteBuffer(bytes);
  }
}

// Writes a list with a link per page to the main stream. AfterExportRows must have moved the
// writer back there, and FPages must be complete.
void TOutfeed4HTML::WriteIndex() {
  TOutfeedWriter *w = GetWriter();
  if (CharsetType() == ectUTF16 || CharsetType() == ectUTF32)
    w->WriteSignature();
  w->WriteLn(QStringLiteral("<HTML>"));
  w->WriteLn(QStringLiteral("<HEAD>"));
  w->WriteLn(QStringLiteral("<META http-equiv=\"content-type\" content=\"text/html; charset=%1\">")
                 .arg(Charset()));
  WriteStyle(true);
  w->WriteLn(QStringLiteral("</HEAD>"));
  w->WriteLn(QStringLiteral("<BODY>"));
  w->WriteLn(QStringLiteral("<UL>"));
  for (int n = 1; n <= static_cast<int>(FPages.size()); ++n) {
    const QString name = QFileInfo(FPages[n - 1].file).fileName();
    // A template of "Page " gives "Page 03" for the third page; an empty one shows the file name
    // instead.
    const QString text = FNavigation->IndexLinkTemplate.isEmpty()
                             ? name
                             : FNavigation->IndexLinkTemplate + TwoDigits(n);
    w->WriteLn(QStringLiteral("<LI>"));
    w->WriteLn(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(EscapeAttribute(name), EscapeAttribute(text)));
  }
  w->WriteLn(QStringLiteral("</UL>"));
  w->WriteLn(QStringLiteral("</BODY>"));
  w->WriteLn(QStringLiteral("</HTML>"));
}

void TOutfeed4HTML::EndExport() {
  if (Splitting()) {
    if (FGenerateIndex)
      WriteIndex();
    // Links between pages make sense from two pages on, while the index above is written even for
    // a single page.
    if ((FNavigation->OnTop || FNavigation->OnBottom) && FPages.size() > 1)
      InsertNavigation();
  }
  TOutfeed4FormatText::EndExport();
}

QString TOutfeed4HTML::GetShownFileName() {
  const QString shown = TOutfeed4FormatText::GetShownFileName();
  // Without an index, a split run puts its rows in the numbered files, so the first of them is
  // shown. If that file does not exist, as after a run that was not split, the plain name is used.
  if (FMaxRecords > 0 && !FGenerateIndex) {
    const QString first = AddNumberToFileName(shown, 1, 2);
    if (QFileInfo::exists(first))
      return first;
  }
  return shown;
}

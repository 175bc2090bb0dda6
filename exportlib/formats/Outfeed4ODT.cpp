/*
 * Writes exported records as one table of a text document, always keeping one row back in
 * FBufferRow. Each call for a new record first writes out the row before it, and AfterExportRows()
 * writes the row that is left. BeginExport() opens the table part, and EndExport() closes it and
 * has WriteStyleParts() define the styles while the package is finished. Cells refer to styles
 * purely by name, so the names built in WriteBufferedRow() must match those defined in
 * WriteStyleParts() and WriteEdgeCellStyles(). FRowCounter links the two sides: it selects the
 * kind of row, the row strip and the edge styles.
 */
#include "exportlib/formats/Outfeed4ODT.h"

#include "exportlib/formats/Outfeed4ODS.h"

namespace {

const QString kStyleName = QStringLiteral("style:name");
const QString kFamily = QStringLiteral("style:family");

} // namespace

TOutfeed4ODT::TOutfeed4ODT(QObject *AOwner)
    : TOutfeed4PackageText(AOwner), FODTFile(std::make_unique<TBaseODFFile>()),
      FTableName(LoadExportString(34656)) {}

TOutfeed4ODT::~TOutfeed4ODT() = default;

// The name goes into the table:name attribute in BeginExport(). The constructor loads a default,
// so the check matters once SetTableName() has put an empty name in its place.
void TOutfeed4ODT::CheckSettings() {
  if (FTableName.isEmpty())
    throw Exception(QStringLiteral("Table name is not defined"));
}

// A width of 1 passes on 1 * 0.0352 / 2 = 0.0176 cm, and a width of 2 passes on 0.0352 cm.
QString TOutfeed4ODT::WidthToCm(int Width) {
  return ODFLengthCm(Width * 0.0352 / 2);
}

// Empties the texts but keeps the length of the list, which is the column count set in
// BeginExport() and decides how many cells WriteBufferedRow() writes.
void TOutfeed4ODT::ClearBufferRow() {
  for (QString &text : FBufferRow)
    text.clear();
}

int TOutfeed4ODT::StripNumber(int k) const {
  return ODFStripNumber(k, int(FODTOptions.StripStylesList.size()));
}

// Resets what an earlier run left behind, then leaves the table.xml writer open on purpose: the
// rows go straight into it until EndExport().
void TOutfeed4ODT::BeginExport() {
  TOutfeed4PackageText::BeginExport();
  TBaseODFFile &f = *FODTFile;
  f.Renew();
  FRowCounter = 0;
  FBufferRow = QStringList();
  for (int i = 0; i < Columns()->Count(); ++i)
    FBufferRow << QString();
  f.SetTypeConvert(odfText);
  f.MakeAll();
  f.OpenStream(QStringLiteral("table.xml"));
  f.OpenWriter();
  f.CheckStatus();
  for (const QString &line : Header())
    f.WriteSpecificNode(18, EscapeODFText(line), {QStringLiteral("text:style-name")},
                        {QStringLiteral("Header")});
  f.WriteSpecificNode(15, QString(), {QStringLiteral("table:name")},
                      {EscapeODFAttribute(FTableName)});
  // The column nodes have to come before the first row. They name DefaultColumnStyle, which
  // WriteStyleParts() defines only at the end of the export.
  for (int i = 0; i < Columns()->Count(); ++i)
    f.WriteSpecificNode(19, QString(), {QStringLiteral("table:style-name")},
                        {QStringLiteral("DefaultColumnStyle")});
}

void TOutfeed4ODT::WriteCaptionRow() {
  for (int i = 0; i < FBufferRow.size(); ++i)
    FBufferRow[i] = EscapeODFText(GetColCaption(i));
}

// Writes the held row, then puts the current record in its place. On the first record the counter
// is 0, so the buffer holds the captions and goes out as kind 0. On the second it is 1, and the
// first record goes out as kind 1. Because the counter rises last, it equals the 1-based number of
// a record when that record is written.
void TOutfeed4ODT::WriteDataRow() {
  WriteBufferedRow(FRowCounter > 0 ? 1 : 0);
  // A record with fewer values than there are columns would otherwise show the previous row's
  // texts in its remaining cells.
  ClearBufferRow();
  for (int i = 0; i < ExportRow()->Count() && i < FBufferRow.size(); ++i)
    FBufferRow[i] = EscapeODFText(GetExportedValue(ExportRow()->Items(i)));
  ++FRowCounter;
}

// Without this call the last row would stay in the buffer. If there were no records, the buffer
// still holds the captions, which are then the last row as well (kind 2).
void TOutfeed4ODT::AfterExportRows() {
  WriteBufferedRow(FRowCounter > 0 ? 3 : 2);
}

void TOutfeed4ODT::WriteBufferedRow(int Kind) {
  // When captions are off, the buffer that precedes the first record is dropped here and the table
  // starts with that record.
  const bool captionRow = Kind == 0 || Kind == 2;
  if (captionRow && !AllowCaptions())
    return;
  TBaseODFFile &f = *FODTFile;
  const bool solid = Solid();
  const bool last = Kind == 2 || Kind == 3;
  const int lastColumn = int(FBufferRow.size()) - 1;
  const bool strips = FODTOptions.StripStyle != sstNone;
  if (captionRow)
    f.WriteSpecificNode(30);
  f.WriteSpecificNode(16);
  for (int i = 0; i <= lastColumn; ++i) {
    QString cell, paragraph;
    if (captionRow) {
      cell = QStringLiteral("CaptionCellRow");
      paragraph = QStringLiteral("CaptionRow");
    } else if (!strips) {
      cell = QStringLiteral("DataCellStyle");
      paragraph = QStringLiteral("DataStyle");
    } else {
      // Column strips number the cells from 1. Row strips use the record's number, so a whole row
      // shares one strip.
      const int s = StripNumber(FODTOptions.StripStyle == sstColumn ? i + 1 : FRowCounter);
      cell = QStringLiteral("StripCellStyle%1").arg(s);
      paragraph = QStringLiteral("StripStyle%1").arg(s);
    }
    // Ender marks the last column and Layer the last row. Ender goes in front first, so the corner
    // cell of a table without strips becomes LayerEnderDataCellStyle. WriteEdgeCellStyles() spells
    // the names in the same order.
    if (solid) {
      if (i == lastColumn)
        cell.prepend(QStringLiteral("Ender"));
      if (last)
        cell.prepend(QStringLiteral("Layer"));
    }
    f.WriteSpecificNode(17, QString(),
                        {QStringLiteral("table:style-name"), QStringLiteral("office:value-type")},
                        {cell, QStringLiteral("string")});
    f.WriteSpecificNode(18, FBufferRow[i], {QStringLiteral("text:style-name")}, {paragraph});
    f.WriteSpecificNode(1017);
  }
  f.WriteSpecificNode(1016);
  if (captionRow)
    f.WriteSpecificNode(1030);
}

void TOutfeed4ODT::EndExport() {
  TBaseODFFile &f = *FODTFile;
  // The destructor removes the temporary folder on each way out of the method, an exception during
  // packing included.
  struct Drop {
    TBaseODFFile &file;
    ~Drop() { file.DeleteTempFolder(); }
  } drop{f};
  if (f.Writer()) {
    // From here the counter includes the caption row. It must rise before FinishPackage(), because
    // WriteStyleParts() reads it: a table of captions alone then counts 1 and gets its edge
    // styles, while one without captions or records stays at 0.
    if (AllowCaptions())
      ++FRowCounter;
    f.WriteSpecificNode(1015);
    for (const QString &line : Footer())
      f.WriteSpecificNode(18, EscapeODFText(line), {QStringLiteral("text:style-name")},
                          {QStringLiteral("Footer")});
    f.FinishPackage(FileName(), [this] { WriteStyleParts(); });
  }
  TOutfeed4PackageText::EndExport();
}

// The style name itself switches borders on: "Layer" in it adds the bottom line and "Ender" the
// right one. Renaming a style therefore changes how its cells are drawn.
void TOutfeed4ODT::WriteCellStyle(const QString &name, const TODTCellParagraphStyle &look) {
  TBaseODFFile &f = *FODTFile;
  const TODFBorder &b = FODTOptions.Border;
  const QString line =
      Solid() ? WidthToCm(b.BorderWidth()) + QStringLiteral(" solid ") + ColorToODF(b.BorderColor)
              : QStringLiteral("none");
  const QString none = QStringLiteral("none");
  f.WriteSpecificNode(21, QString(), {kStyleName, kFamily}, {name, QStringLiteral("table-cell")});
  // Names and values pair up by position, so an entry added to one list needs its partner at the
  // same place in the other.
  QStringList names{QStringLiteral("fo:padding"),       QStringLiteral("fo:border-top"),
                    QStringLiteral("fo:border-left"),   QStringLiteral("style:vertical-align"),
                    QStringLiteral("fo:border-bottom"), QStringLiteral("fo:border-right")};
  QStringList values{QStringLiteral("0.035cm"),
                     line,
                     line,
                     ODFVerticalAlign(look.VerticalAligment),
                     name.contains(QLatin1String("Layer")) ? line : none,
                     name.contains(QLatin1String("Ender")) ? line : none};
  if (look.AllowBackground) {
    names << QStringLiteral("fo:background-color");
    values << ColorToODF(look.BackgroundColor);
  }
  f.WriteSpecificNode(25, QString(), names, values);
  f.WriteSpecificNode(1021);
}

void TOutfeed4ODT::WriteParagraphStyle(const QString &name, const TODTParagraphStyle &source) {
  TBaseODFFile &f = *FODTFile;
  f.WriteSpecificNode(21, QString(),
                      {kFamily, QStringLiteral("style:parent-style-name"), kStyleName},
                      {QStringLiteral("paragraph"), QStringLiteral("Standard"), name});
  QStringList textNames, textValues;
  ODFTextProperties(source.Font, textNames, textValues);
  if (source.AllowHighlight) {
    textNames << QStringLiteral("fo:background-color");
    textValues << ColorToODF(source.HighlightColor);
  }
  f.WriteSpecificNode(26, QString(), textNames, textValues);
  QStringList paragraphNames{QStringLiteral("fo:text-align")};
  QStringList paragraphValues{ODFTextAlign(source.Alignment)};
  if (source.AllowBackground) {
    paragraphNames << QStringLiteral("fo:background-color");
    paragraphValues << ColorToODF(source.BackgroundColor);
  }
  f.WriteSpecificNode(29, QString(), paragraphNames, paragraphValues);
  f.WriteSpecificNode(1021);
}

void TOutfeed4ODT::WriteEdgeCellStyles() {
  const TOutfeedODTOptions &o = FODTOptions;
  // Takes off the caption row that EndExport() added, which leaves the number of records.
  const int d = AllowCaptions() ? FRowCounter - 1 : FRowCounter;
  const int columns = int(FBufferRow.size());
  const int c = int(o.StripStylesList.size());
  // Strip numbers start at 1. A number outside the list falls back to the data style instead of
  // reading past the end.
  const auto strip = [&](int j) -> const TODTCellParagraphStyle & {
    return j >= 1 && j <= c ? o.StripStylesList[size_t(j - 1)] : o.DataStyle;
  };
  const auto enderCaption = [&] {
    if (AllowCaptions())
      WriteCellStyle(QStringLiteral("EnderCaptionCellRow"), o.CaptionRowStyle);
  };
  if (d == 0) {
    if (AllowCaptions()) {
      WriteCellStyle(QStringLiteral("LayerCaptionCellRow"), o.CaptionRowStyle);
      WriteCellStyle(QStringLiteral("LayerEnderCaptionCellRow"), o.CaptionRowStyle);
    }
    return;
  }
  if (o.StripStyle == sstNone) {
    enderCaption();
    WriteCellStyle(QStringLiteral("LayerDataCellStyle"), o.DataStyle);
    WriteCellStyle(QStringLiteral("LayerEnderDataCellStyle"), o.DataStyle);
    WriteCellStyle(QStringLiteral("EnderDataCellStyle"), o.DataStyle);
    return;
  }
  if (o.StripStyle == sstRow) {
    const int s = ODFStripNumber(d, c);
    // The last row uses the Layer forms, so with fewer records than strips only the strips before
    // it need a plain Ender form. Once there are at least c records, each strip gets one. Testing
    // c first keeps the divisions away from an empty list.
    const int upTo = c == 0 || d / c == 0 ? s - 1 : c;
    for (int j = 1; j <= upTo; ++j)
      WriteCellStyle(QStringLiteral("EnderStripCellStyle%1").arg(j), strip(j));
    if (s == 0) {
      WriteCellStyle(QStringLiteral("LayerDataCellStyle"), o.DataStyle);
      WriteCellStyle(QStringLiteral("LayerEnderDataCellStyle"), o.DataStyle);
    } else {
      WriteCellStyle(QStringLiteral("LayerStripCellStyle%1").arg(s), strip(s));
      WriteCellStyle(QStringLiteral("LayerEnderStripCellStyle%1").arg(s), strip(s));
    }
    enderCaption();
    return;
  }
  const int s = ODFStripNumber(columns, c);
  // Here a column keeps its strip all the way down. The bottom row needs a Layer form per strip in
  // use, while the last column has the single strip s.
  const int upTo = c == 0 || columns / c == 0 ? s : c;
  for (int j = 1; j <= upTo; ++j)
    WriteCellStyle(QStringLiteral("LayerStripCellStyle%1").arg(j), strip(j));
  WriteCellStyle(QStringLiteral("EnderStripCellStyle%1").arg(s), strip(s));
  WriteCellStyle(QStringLiteral("LayerEnderStripCellStyle%1").arg(s), strip(s));
  enderCaption();
}

void TOutfeed4ODT::WriteStyleParts() {
  TBaseODFFile &f = *FODTFile;
  TOutfeedODTOptions &o = FODTOptions;
  // The loop over the paragraph styles pairs sources[i] with names[i], so this order must stay
  // that of the fixed style names.
  const TODTParagraphStyle *sources[] = {&o.HeaderStyle, &o.FooterStyle, &o.CaptionRowStyle,
                                         &o.DataStyle};
  const QStringList &names = ODFFixedStyleNames();
  ODFWriteStyleFonts(f, o.FontList, sources, o.StripStylesList);

  // The column and cell styles are automatic styles of the content: a text
  // document's reader takes the look of a table cell from those alone (the
  // paragraph styles stay common styles).
  f.OpenStream(QStringLiteral("auto.xml"));
  f.OpenWriter();
  f.WriteSpecificNode(11);
  f.WriteSpecificNode(21, QString(), {kStyleName, kFamily},
                      {QStringLiteral("DefaultColumnStyle"), QStringLiteral("table-column")});
  f.WriteSpecificNode(
      23, QString(),
      {QStringLiteral("style:column-width"), QStringLiteral("style:rel-column-width")},
      {QStringLiteral("8.5cm"), QStringLiteral("32767*")});
  f.WriteSpecificNode(1021);
  WriteCellStyle(QStringLiteral("CaptionCellRow"), o.CaptionRowStyle);
  WriteCellStyle(QStringLiteral("DataCellStyle"), o.DataStyle);
  for (size_t k = 0; k < o.StripStylesList.size(); ++k)
    WriteCellStyle(QStringLiteral("StripCellStyle%1").arg(k + 1), o.StripStylesList[k]);
  if (Solid() && FRowCounter > 0)
    WriteEdgeCellStyles();
  f.WriteSpecificNode(1011);
  f.WriteSpecificNode(12);
  f.WriteSpecificNode(14);
  f.CloseWriter();
  f.CloseStream();

  f.OpenStream(QStringLiteral("autoStyles.xml"));
  f.OpenWriter();
  f.WriteSpecificNode(27);
  for (int i = 0; i < 4; ++i)
    WriteParagraphStyle(names[i], *sources[i]);
  for (size_t k = 0; k < o.StripStylesList.size(); ++k)
    WriteParagraphStyle(QStringLiteral("StripStyle%1").arg(k + 1), o.StripStylesList[k]);
  f.WriteSpecificNode(1027);
  f.WriteSpecificNode(211);
  f.WriteSpecificNode(1028);
  f.CloseWriter();
  f.CloseStream();
}

/*
 * Writes an export run as an OpenDocument spreadsheet, built from XML fragments in a temporary
 * folder. BeginExport prepares the date formats of the columns and opens table.xml, which takes
 * the header, captions, data rows and footer in turn. WriteDataRow notes in FDateCellStyles which
 * dated cell styles it uses. EndExport closes the table and passes WriteStyleParts to the package,
 * and the style fragments have to follow the rows because that list is complete only then. Cells
 * refer to styles by name, so the names built in the row methods and in WriteStyleParts must
 * agree.
 */
#include "exportlib/formats/Outfeed4ODS.h"

#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/package/QXMLWriter.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kStyleName = QStringLiteral("style:name");
const QString kFamily = QStringLiteral("style:family");

// A cell text as paragraphs, one per line, as spreadsheet readers expect.
void WriteCellParagraphs(TBaseODFFile &f, const QString &text) {
  // The two-character break stands first, so that a Windows line end splits once and does not
  // leave an empty paragraph in between. Empty text still gives one empty paragraph, because split
  // returns a single empty string for it.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  for (const QString &line : text.split(lineBreak))
    f.WriteSpecificNode(18, EscapeODFText(line));
}

} // namespace

QString ODFTextAlign(TODFTextAlignment alignment) {
  switch (alignment) {
  case taODFRight:
    return QStringLiteral("end");
  case taODFCenter:
    return QStringLiteral("center");
  case taODFJustify:
    return QStringLiteral("justify");
  default:
    return QStringLiteral("start");
  }
}

QString ODFVerticalAlign(TODFTextVerticalAligment alignment) {
  switch (alignment) {
  case taODFTop:
    return QStringLiteral("top");
  case taODFMiddle:
    return QStringLiteral("middle");
  default:
    return QStringLiteral("bottom");
  }
}

// Appends to both lists in step and does not clear them: each entry of values belongs to the entry
// of names at the same position, so a new attribute needs a push to both. A font that is only bold
// gives four pairs: name, size, colour and weight.
void ODFTextProperties(const TOfficeFont &font, QStringList &names, QStringList &values) {
  names << QStringLiteral("style:font-name") << QStringLiteral("fo:font-size")
        << QStringLiteral("fo:color");
  values << EscapeODFAttribute(font.Name) << QString::number(font.Size) + QStringLiteral("pt")
         << ColorToODF(font.Color);
  if (font.Italic()) {
    names << QStringLiteral("fo:font-style");
    values << QStringLiteral("italic");
  }
  if (font.Bold()) {
    names << QStringLiteral("fo:font-weight");
    values << QStringLiteral("bold");
  }
  if (font.Underline()) {
    names << QStringLiteral("style:text-underline-style")
          << QStringLiteral("style:text-underline-width")
          << QStringLiteral("style:text-underline-color");
    values << QStringLiteral("solid") << QStringLiteral("auto") << QStringLiteral("font-color");
  }
  if (font.StrikeOut()) {
    names << QStringLiteral("style:text-line-through-style");
    values << QStringLiteral("solid");
  }
}

// WriteStyleParts pairs these names by position with its sources array, and the row methods repeat
// them as literals, so a renamed or moved entry has to change in all those places.
const QStringList &ODFFixedStyleNames() {
  static const QStringList names{QStringLiteral("Header"), QStringLiteral("Footer"),
                                 QStringLiteral("CaptionRow"), QStringLiteral("DataStyle")};
  return names;
}

void ODFWriteFontFragments(TBaseODFFile &file, QStringList &fontList,
                           const QStringList &fontNames) {
  for (const char *fragment : {"facefont.xml", "facefontstyles.xml"}) {
    file.OpenStream(QString::fromLatin1(fragment));
    file.OpenWriter();
    // Emptied for each fragment, since otherwise the second one would find the fonts already
    // listed and declare none.
    fontList.clear();
    for (const QString &fontName : fontNames) {
      // Compares the raw names with regard to case; the escaped form goes only into the file.
      // Arial, Arial, Verdana gives two declarations in each fragment.
      if (fontList.contains(fontName))
        continue;
      const QString name = EscapeODFAttribute(fontName);
      file.WriteSpecificNode(20, QString(),
                             {QStringLiteral("style:name"), QStringLiteral("svg:font-family"),
                              QStringLiteral("style:font-pitch")},
                             {name, name, QStringLiteral("variable")});
      fontList << fontName;
    }
    file.WriteSpecificNode(1010);
    file.CloseWriter();
    file.CloseStream();
  }
}

TOutfeed4ODS::TOutfeed4ODS(QObject *AOwner)
    : TOutfeed4PackageText(AOwner), FODSFile(std::make_unique<TBaseODFFile>()),
      FTableName(LoadExportString(34610)) {}

TOutfeed4ODS::~TOutfeed4ODS() = default;

void TOutfeed4ODS::CheckSettings() {
  if (FTableName.isEmpty())
    throw Exception(QStringLiteral("Sheet name is not defined"));
}

QString TOutfeed4ODS::WidthToCm(int Width) {
  return ODFLengthCm(Width * 0.0352);
}

// Puts all the lines into one cell of one row: "A" and "B" give a string value of both joined by a
// newline, and two paragraphs. The row counts once in FSheetRows however many lines it has, and it
// leaves FRowCounter alone, so a header does not shift the strip pattern.
void TOutfeed4ODS::WriteLineRow(const QStringList &lines, const QString &style) {
  TBaseODFFile &f = *FODSFile;
  ++FSheetRows;
  f.WriteSpecificNode(16, QString(), {QStringLiteral("table:style-name")},
                      {QStringLiteral("DefaultRowStyle")});
  // The exact text beside the paragraphs, as a data cell has it.
  f.WriteSpecificNode(17, QString(),
                      {QStringLiteral("table:style-name"), QStringLiteral("office:value-type"),
                       QStringLiteral("office:string-value")},
                      {style, QStringLiteral("string"),
                       EscapeODFAttribute(lines.join(QLatin1Char('\n')))});
  for (const QString &line : lines)
    WriteCellParagraphs(f, line);
  f.WriteSpecificNode(1017);
  f.WriteSpecificNode(1016);
}

void TOutfeed4ODS::BeginExport() {
  TOutfeed4PackageText::BeginExport();
  TBaseODFFile &f = *FODSFile;
  f.Renew();
  // Counters and style lists belong to one run. Without the reset, a second export by the same
  // object would continue the strip count and carry over the date styles of the first.
  FRowCounter = 0;
  FSheetRows = 0;
  FDateStyles.clear();
  FDateCellStyles.clear();
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    // Adds an entry for each column, even an empty one, because WriteDataRow looks it up by column
    // index. The style names count from 1, so the column at index 0 has N1.
    FDateStyles << ODFDateStyle(QStringLiteral("N%1").arg(i + 1), column->ColType(),
                                column->Format(), column->FractionDigits(), RunSettings());
  }
  f.SetTypeConvert(odfSpreadsheet);
  f.MakeAll();
  f.OpenStream(QStringLiteral("table.xml"));
  f.OpenWriter();
  f.CheckStatus();
  f.WriteSpecificNode(15, QString(),
                      {QStringLiteral("table:name"), QStringLiteral("table:style-name")},
                      {EscapeODFAttribute(FTableName), QStringLiteral("DefaultTableStyle")});
  for (int i = 0; i < Columns()->Count(); ++i)
    f.WriteSpecificNode(19, QString(), {QStringLiteral("table:style-name")},
                        {QStringLiteral("DefaultColumnStyle")});
  if (!Header().isEmpty())
    WriteLineRow(Header(), QStringLiteral("Header"));
}

// Captions are typed as strings whatever they look like, so a reader does not take a caption such
// as 2024 for a number.
void TOutfeed4ODS::WriteCaptionRow() {
  TBaseODFFile &f = *FODSFile;
  ++FSheetRows;
  f.WriteSpecificNode(16, QString(), {QStringLiteral("table:style-name")},
                      {QStringLiteral("DefaultRowStyle")});
  for (int i = 0; i < Columns()->Count(); ++i) {
    const QString caption = GetColCaption(i);
    f.WriteSpecificNode(17, QString(),
                        {QStringLiteral("table:style-name"), QStringLiteral("office:value-type"),
                         QStringLiteral("office:string-value")},
                        {QStringLiteral("CaptionRow"), QStringLiteral("string"),
                         EscapeODFAttribute(caption)});
    WriteCellParagraphs(f, caption);
    f.WriteSpecificNode(1017);
  }
  f.WriteSpecificNode(1016);
}

void TOutfeed4ODS::WriteDataRow() {
  TBaseODFFile &f = *FODSFile;
  // Raised before use, so the first record has number 1. Only data rows count here, while
  // FSheetRows takes in the header, caption and footer rows too.
  ++FRowCounter;
  ++FSheetRows;
  f.WriteSpecificNode(16, QString(), {QStringLiteral("table:style-name")},
                      {QStringLiteral("DefaultRowStyle")});
  const int strips = int(FODSOptions.StripStylesList.size());
  for (int i = 0; i < ExportRow()->Count(); ++i) {
    TOutfeedCol *col = ExportRow()->Items(i);
    // The cell's place in the row, i, can differ from the index of its column. Types and date
    // formats go by the column index, column strips by the place.
    const TOutfeedColumn *column = Columns()->Items(col->ColumnIndex());
    const QString shown = GetExportedValue(col);
    QString valueType;
    QStringList names, values;
    // A time that keeps fractions of a second beyond the data's
    // milliseconds gives them to the cell's value.
    int digits = 0;
    qint64 nanoseconds = -1;
    if (column->ColType() == ectTime || column->ColType() == ectDateTime) {
      // Only a data set has a field to ask. For another source, a missing field or a null one,
      // digits stays 0 and nanoseconds stays -1, and so the value rests on the cell's own data.
      const TOutfeedSourceRef source = SourceRef();
      if (const IOutfeedField *field = source.Kind == esDataSet && source.DataSet
                                           ? source.DataSet->Field(column->Number())
                                           : nullptr;
          field && !field->IsNull()) {
        digits = field->FractionDigits();
        if (digits > 0)
          nanoseconds = field->FractionNanoseconds();
      }
    }
    ODFCellValue(column->ColType(), col->Data(), shown, valueType, names, values, digits,
                 nanoseconds);
    QString style = QStringLiteral("DataStyle");
    // Both ways of counting start at 1, as the StripStyle names do: across the row with i + 1, or
    // down the records with FRowCounter.
    if (FODSOptions.StripStyle != sstNone)
      style = QStringLiteral("StripStyle%1")
                  .arg(ODFStripNumber(FODSOptions.StripStyle == sstColumn ? i + 1 : FRowCounter,
                                      strips));
    // A date or time shows in its column's format: the cell style of its
    // kind with the column's number style.
    if (!FDateStyles.value(col->ColumnIndex()).isEmpty() && valueType != u"string") {
      // StripStyle2 in the column at index 2 gives the pair {StripStyle2, 3} and the cell style
      // StripStyle2_N3. The search keeps each pair once, so that WriteStyleParts does not define a
      // style name twice. A cell whose value came out as a string keeps the plain style, having no
      // date value to format.
      const std::pair<QString, int> dated{style, col->ColumnIndex() + 1};
      if (std::find(FDateCellStyles.begin(), FDateCellStyles.end(), dated) == FDateCellStyles.end())
        FDateCellStyles.push_back(dated);
      style += QStringLiteral("_N%1").arg(dated.second);
    }
    // The name list and the value list are joined in the same order; a part added to one alone
    // would shift the pairs after it.
    f.WriteSpecificNode(17, QString(),
                        QStringList{QStringLiteral("office:value-type")} + names +
                            QStringList{QStringLiteral("table:style-name")},
                        QStringList{valueType} + values + QStringList{style});
    WriteCellParagraphs(f, shown);
    f.WriteSpecificNode(1017);
  }
  f.WriteSpecificNode(1016);
}

void TOutfeed4ODS::EndExport() {
  TBaseODFFile &f = *FODSFile;
  // The folder, a copy of the data, goes whatever happens.
  struct Drop {
    TBaseODFFile &file;
    // Runs when EndExport is left, by return or by exception, and so after the package has been
    // finished and the base class has ended the run.
    ~Drop() { file.DeleteTempFolder(); }
  } drop{f};
  if (f.Writer()) {
    if (!Footer().isEmpty())
      WriteLineRow(Footer(), QStringLiteral("Footer"));
    f.WriteSpecificNode(1015);
    f.FinishPackage(FileName(), [this] { WriteStyleParts(); });
  }
  TOutfeed4PackageText::EndExport();
}

void TOutfeed4ODS::WriteStyleParts() {
  TBaseODFFile &f = *FODSFile;
  TOutfeedODSOptions &o = FODSOptions;
  const TODSCellParagraphStyle *sources[] = {&o.HeaderStyle, &o.FooterStyle, &o.CaptionRowStyle,
                                             &o.DataStyle};
  const QStringList &names = ODFFixedStyleNames();
  // Declares the fonts that cellStyle refers to by name. FontList is working storage that each
  // fragment fills afresh, though it sits among the options.
  ODFWriteStyleFonts(f, o.FontList, sources, o.StripStylesList);

  const auto fixedStyle = [&f](const QString &name, const QString &family,
                               const QStringList &extraNames, const QStringList &extraValues,
                               int propertiesNode, const QStringList &propNames,
                               const QStringList &propValues) {
    f.WriteSpecificNode(21, QString(), QStringList{kStyleName, kFamily} + extraNames,
                        QStringList{name, family} + extraValues);
    f.WriteSpecificNode(propertiesNode, QString(), propNames, propValues);
    f.WriteSpecificNode(1021);
  };
  // Shared by the fixed and the strip styles. The border is a parameter of its own because a fixed
  // style brings its own, while a strip style works its border out from that of the data style.
  const auto cellStyle = [&f](const TODSCellParagraphStyle &s, const QString &name,
                              const TODFBorder &border) {
    f.WriteSpecificNode(21, QString(),
                        {kStyleName, kFamily, QStringLiteral("style:parent-style-name")},
                        {name, QStringLiteral("table-cell"), QStringLiteral("Default")});
    QStringList textNames, textValues;
    ODFTextProperties(s.Font, textNames, textValues);
    f.WriteSpecificNode(26, QString(), textNames, textValues);
    f.WriteSpecificNode(29, QString(), {QStringLiteral("fo:text-align")},
                        {ODFTextAlign(s.Alignment)});
    QStringList cellNames{QStringLiteral("style:text-align-source"),
                          QStringLiteral("style:repeat-content"), QStringLiteral("fo:border"),
                          QStringLiteral("style:vertical-align")};
    QStringList cellValues{QStringLiteral("fix"), QStringLiteral("false"),
                           border.BorderStyle == bsODFSolid
                               ? WidthToCm(border.BorderWidth()) + QStringLiteral(" solid ") +
                                     ColorToODF(border.BorderColor)
                               : QStringLiteral("none"),
                           ODFVerticalAlign(s.VerticalAligment)};
    // Without this attribute the style sets no background, and the cell takes the one its parent
    // style gives.
    if (s.AllowBackground) {
      cellNames << QStringLiteral("fo:background-color");
      cellValues << ColorToODF(s.BackgroundColor);
    }
    f.WriteSpecificNode(25, QString(), cellNames, cellValues);
    f.WriteSpecificNode(1021);
  };
  // Numbers the styles from 1 to match the names WriteDataRow builds. It is called once for
  // auto.xml and once for autoStyles.xml, so both fragments define the same strip styles.
  const auto stripStyles = [&] {
    for (size_t k = 0; k < o.StripStylesList.size(); ++k)
      cellStyle(o.StripStylesList[k], QStringLiteral("StripStyle%1").arg(k + 1),
                o.StripStylesList[k].StripBorder(o.DataStyle.Border));
  };

  f.OpenStream(QStringLiteral("auto.xml"));
  f.OpenWriter();
  f.WriteSpecificNode(11);
  fixedStyle(QStringLiteral("DefaultTableStyle"), QStringLiteral("table"),
             {QStringLiteral("style:master-page-name")}, {QStringLiteral("Default")}, 22,
             {QStringLiteral("table:display"), QStringLiteral("style:writing-mode")},
             {QStringLiteral("true"), QStringLiteral("lr-tb")});
  fixedStyle(QStringLiteral("DefaultRowStyle"), QStringLiteral("table-row"), {}, {}, 24,
             {QStringLiteral("style:row-height"), QStringLiteral("fo:break-before"),
              QStringLiteral("style:use-optimal-row-height")},
             {QStringLiteral("0.453cm"), QStringLiteral("auto"), QStringLiteral("true")});
  fixedStyle(QStringLiteral("DefaultColumnStyle"), QStringLiteral("table-column"), {}, {}, 23,
             {QStringLiteral("fo:break-before"), QStringLiteral("style:column-width")},
             {QStringLiteral("auto"), QStringLiteral("2.267cm")});
  stripStyles();
  // Goes out for each column that has a date format, even if no cell used it. The dated cell
  // styles that follow refer to these by their N names.
  for (const QString &dateStyle : FDateStyles)
    if (!dateStyle.isEmpty())
      f.Writer()->Write(dateStyle);
  // Each of these adds only a number format and inherits font, border and colours from its base.
  // The pair {DataStyle, 2} gives DataStyle_N2 with the parent DataStyle and the number style N2.
  for (const auto &[base, column] : FDateCellStyles) {
    f.WriteSpecificNode(21, QString(),
                        {kStyleName, kFamily, QStringLiteral("style:parent-style-name"),
                         QStringLiteral("style:data-style-name")},
                        {QStringLiteral("%1_N%2").arg(base).arg(column),
                         QStringLiteral("table-cell"), base, QStringLiteral("N%1").arg(column)});
    f.WriteSpecificNode(1021);
  }
  f.WriteSpecificNode(1011);
  f.WriteSpecificNode(12);
  f.WriteSpecificNode(13);
  // The fragments share the one writer of FODSFile, so this one is closed before the next is
  // opened.
  f.CloseWriter();
  f.CloseStream();

  f.OpenStream(QStringLiteral("autoStyles.xml"));
  f.OpenWriter();
  f.WriteSpecificNode(27);
  f.WriteSpecificNode(
      21, QString(), {kStyleName, kFamily, QStringLiteral("style:parent-style-name")},
      {QStringLiteral("DefaultCell"), QStringLiteral("table-cell"), QStringLiteral("Default")});
  f.WriteSpecificNode(26, QString(),
                      {QStringLiteral("style:font-name"), QStringLiteral("fo:font-size"),
                       QStringLiteral("fo:color")},
                      {QStringLiteral("Arial"), QStringLiteral("10pt"), QStringLiteral("#000000")});
  f.WriteSpecificNode(29, QString(), {QStringLiteral("fo:text-align")}, {QStringLiteral("start")});
  f.WriteSpecificNode(
      25, QString(),
      {QStringLiteral("fo:background-color"), QStringLiteral("style:text-align-source"),
       QStringLiteral("style:repeat-content"), QStringLiteral("style:vertical-align")},
      {QStringLiteral("#FFFFFF"), QStringLiteral("fix"), QStringLiteral("false"),
       QStringLiteral("bottom")});
  f.WriteSpecificNode(1021);
  // Walks sources and names side by side; the limit has to equal the length of both.
  for (int i = 0; i < 4; ++i)
    cellStyle(*sources[i], names[i], sources[i]->Border);
  stripStyles();
  f.WriteSpecificNode(1027);
  f.WriteSpecificNode(211);
  f.WriteSpecificNode(311);
  f.WriteSpecificNode(1028);
  f.CloseWriter();
  f.CloseStream();
}

#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/formats/Outfeed4BaseODFClass.h"
#include "exportlib/package/Outfeed4PackageText.h"

#include <QStringList>

#include <memory>

struct TOutfeedODSOptions {
  TODSCellParagraphStyle HeaderStyle;
  TODSCellParagraphStyle FooterStyle;
  TODSCellParagraphStyle CaptionRowStyle;
  TODSCellParagraphStyle DataStyle;
  TODFStripStyleType StripStyle = sstNone;
  TODSStylesList StripStylesList;
  // The font names already declared in the fragment being written.
  QStringList FontList;
};

// Writes the rows as one table of an OpenDocument spreadsheet: a header
// row, the caption row, typed data cells (numbers, dates and times as
// values a reader takes as such) and a footer row, with cell styles.
class TOutfeed4ODS : public TOutfeed4PackageText {
  Q_OBJECT
  Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
public:
  explicit TOutfeed4ODS(QObject *AOwner = nullptr);
  ~TOutfeed4ODS() override;

  void BeginExport() override;
  void WriteCaptionRow() override;
  void WriteDataRow() override;
  void EndExport() override;

  TBaseODFFile *ODSFile() const { return FODSFile.get(); }
  const QString &SheetName() const { return FTableName; }
  void SetSheetName(const QString &value) { FTableName = value; }
  TOutfeedODSOptions &ODSOptions() { return FODSOptions; }
  void SetODSOptions(const TOutfeedODSOptions &value) { FODSOptions = value; }

  // The border width text: Width × 0.0352 cm, five characters at most.
  static QString WidthToCm(int Width);

  // The rows the sheet of the last export holds: header, captions, records
  // and footer. The format sets no limit, but the spreadsheet programs show
  // only the first ShownSheetRows of a sheet.
  int SheetRows() const { return FSheetRows; }
  static constexpr int ShownSheetRows = 1048576;

protected:
  void CheckSettings() override;
  void DropPackage() override { FODSFile->DeleteTempFolder(); }

private:
  void WriteStyleParts();
  void WriteLineRow(const QStringList &lines, const QString &style);

  std::unique_ptr<TBaseODFFile> FODSFile;
  QString FTableName;
  TOutfeedODSOptions FODSOptions;
  int FRowCounter = 0;
  int FSheetRows = 0;
  // Per column, the number style that shows its dates and times in the
  // column's format (empty for none), and the cell styles of the run that
  // carry one: a cell style and a column (1-based) each.
  QStringList FDateStyles;
  std::vector<std::pair<QString, int>> FDateCellStyles;
};

// The text properties of a paragraph or cell style (font, size, colour,
// italic, bold, underline, strike-out) as attribute names and values.
void ODFTextProperties(const TOfficeFont &font, QStringList &names, QStringList &values);
// Writes "facefont.xml" and "facefontstyles.xml": each declares every font
// of the styles once, in the order of first use (fontList is emptied for
// each and ends with the names declared).
void ODFWriteFontFragments(TBaseODFFile &file, QStringList &fontList, const QStringList &fontNames);
// The names of the four fixed paragraph styles, in the order header,
// footer, caption row, data.
const QStringList &ODFFixedStyleNames();
// ODFWriteFontFragments for the fonts of the four fixed styles and then
// those of the strip styles.
template <class TFixed, class TStrips>
void ODFWriteStyleFonts(TBaseODFFile &file, QStringList &fontList, const TFixed &fixed,
                        const TStrips &strips) {
  QStringList fonts;
  for (const auto *s : fixed)
    fonts << s->Font.Name;
  for (const auto &s : strips)
    fonts << s.Font.Name;
  ODFWriteFontFragments(file, fontList, fonts);
}
// "start", "end", "center" or "justify".
QString ODFTextAlign(TODFTextAlignment alignment);
QString ODFVerticalAlign(TODFTextVerticalAligment alignment);

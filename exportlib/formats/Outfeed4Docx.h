#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4MSOfficeCommon.h"
#include "exportlib/package/OfficeFont.h"
#include "exportlib/package/Outfeed4PackageText.h"

#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TQIniFile;
class TPackageFolder;
namespace QXMLWriter {
class TQXMLWriter;
}

struct TDocxBorder {
  TDocxBorderStyle Style = dbsSingle;
  TColor Color = Graphics::clBlack;
  void Default() { *this = TDocxBorder(); }
};

// The look of one kind of table cell of the document.
class TDocxCellStyle {
public:
  TDocxCellStyle() { Default(); }

  // Calibri 11, black.
  static const TOfficeFont &DefaultFont();

  void Default();
  // The highlight is not looked at.
  bool IsDefault() const;
  // True resets all but the highlight.
  void SetIsDefault(bool value);
  void SaveToIni(TQIniFile &ini, const QString &section) const;
  void LoadFromIni(TQIniFile &ini, const QString &section);

  TOfficeFont Font;
  bool UseBackground = false;
  TColor BackgroundColor = Graphics::clWhite;
  bool UseHighlight = false;
  TMSHighlightColor HighlightColor = hcNone;
  TMSCellAlignment Alignment = caLeft;
};

struct TDocxStripStyle {
  TDocxCellStyle Options;
};
using TDocxStripStyleList = std::vector<TDocxStripStyle>;

struct TOutfeed4DocxOptions {
  TDocxCellStyle HeaderStyle;
  TDocxCellStyle FooterStyle;
  TDocxCellStyle CaptionRowStyle;
  TDocxCellStyle DataStyle;
  TMSStripStyleType StripStyleType = ssNone;
  TDocxStripStyleList StripStylesList;
  TDocxBorder Border;
  bool UseBorder = false;
  TOutfeedPageOrientation PageOrientation = poPortrait;
};

// A picture taken from a binary field for its cell.
struct TDocxPictureCell {
  QByteArray Bytes;
  Outfeed4Common::TImagePictureType Kind = Outfeed4Common::iptUnknown;
  int Height = 0;
  int Width = 0;
  bool BlobField = false;
};
Q_DECLARE_METATYPE(TDocxPictureCell)

// The style preview of the wizard's DOCX style page (`text`: the size of
// the sample text in the style's font).
TStyleSample DocxStyleSample(const TDocxCellStyle &style, QSize box, QSize text);

// Writes the parts of one document into a private package folder and zips
// them into the target; alive for one run.
class TDocxFileMaker {
public:
  TDocxFileMaker(const QString &exportFileName, int columnsCount);
  ~TDocxFileMaker();

  int ColumnsCount() const { return FColumnsCount; }
  bool IsColumnsSectionReady() const { return FIsColumnsSectionReady; }
  // Setting it writes the table grid, once.
  void SetIsColumnsSectionReady(bool value);
  const QString &ExportFileName() const { return FExportFileName; }

  void CreateDirsStructure();
  void PrepareCommonData();
  void PrepareExport();
  void WriteLineRow(const QString &line, const TDocxCellStyle &style);
  void WriteCaptionCells(const QStringList &captions, const TDocxBorder *border,
                         const TDocxCellStyle &style);
  void BeginRow();
  void EndRow();
  // The value of one export cell: a picture, a binary value or a text.
  void WriteValueCell(const QString &text, const QVariant &data, const TDocxCellStyle &style,
                      const TDocxBorder *border);
  void WriteTextCell(const QString &text, const TDocxCellStyle &style, const TDocxBorder *border);
  void WritePictureCell(const QString &name, const QString &relId, const TDocxBorder *border,
                        const TDocxCellStyle &style, qint64 cx, qint64 cy, int number);
  void SavePicture(const QString &name, const QString &relId, const TDocxPictureCell &picture);
  void WriteBinaryCell(const QByteArray &bytes, const TDocxCellStyle &style,
                       const TDocxBorder *border);
  void FinishExport(TOutfeedPageOrientation orientation);
  void FinishCommonData();
  void CompressFile();

  // EMU per pixel; the export library has no screen, so 96 dots per inch.
  static constexpr int kEmuPerPixel = 914400 / 96;

private:
  void BeginCell(const TDocxCellStyle &style, const TDocxBorder *border);
  void WriteCellBorders(const TDocxBorder &border);
  void WriteShading(const TDocxCellStyle &style);
  void WriteJustification(const TDocxCellStyle &style);
  void WriteRunProperties(const TDocxCellStyle &style);

  int FBlobCounter = 0;
  std::unique_ptr<TPackageFolder> FFolder;
  std::unique_ptr<TStream> FExportStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FExportWriter;
  QString FExportFileName;
  int FColumnsCount;
  std::unique_ptr<TStream> FRelsStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FRelsWriter;
  bool FIsColumnsSectionReady = false;
  std::unique_ptr<TStream> FContentStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FContentWriter;
  std::set<Outfeed4Common::TImagePictureType> FImageTypes;
};

// Writes the rows as one table of an Office Open XML text document on A4:
// header and footer lines as one-cell rows, the caption row and a row per
// record, with cell styles, borders, strips and the pictures of BLOB
// columns embedded in their cells.
class TOutfeed4Docx : public TOutfeed4PackageText {
  Q_OBJECT
public:
  explicit TOutfeed4Docx(QObject *AOwner = nullptr);
  ~TOutfeed4Docx() override;

  void BeginExport() override;
  void EndExport() override;
  void WriteCaptionRow() override;
  void WriteDataRow() override;
  void FillColumnValue(int index) override;

  TOutfeed4DocxOptions &DocxOptions() { return FDocxOptions; }
  void SetDocxOptions(const TOutfeed4DocxOptions &value) { FDocxOptions = value; }

protected:
  void DropPackage() override { FDocxFile.reset(); }

private:
  const TDocxBorder *CellBorder() const {
    return FDocxOptions.UseBorder ? &FDocxOptions.Border : nullptr;
  }

  TOutfeed4DocxOptions FDocxOptions;
  int FCounter = 0;
  int FRowCounter = 0;
  std::unique_ptr<TDocxFileMaker> FDocxFile;
};

#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/formats/Outfeed4BaseODFClass.h"
#include "exportlib/package/Outfeed4PackageText.h"

#include <QStringList>

#include <memory>

struct TOutfeedODTOptions {
  TOutfeedODTOptions() { Border.BorderStyle = bsODFSolid; }
  TODTParagraphStyle HeaderStyle;
  TODTParagraphStyle FooterStyle;
  TODTCellParagraphStyle CaptionRowStyle;
  TODTCellParagraphStyle DataStyle;
  TODFStripStyleType StripStyle = sstNone;
  TODTStylesList StripStylesList;
  // The font names already declared in the fragment being written.
  QStringList FontList;
  // The grid every cell draws (solid, 1, black for a new exporter).
  TODFBorder Border;
};

// Writes the rows as one table of an OpenDocument text document: header
// lines above, the caption row as a repeated header, a row per record and
// footer lines below. Every cell draws its top and left border; the cells
// of the last row and column get variants that also draw the bottom and
// right one, so each row is held back until the next one shows whether it
// is the last.
class TOutfeed4ODT : public TOutfeed4PackageText {
  Q_OBJECT
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
  explicit TOutfeed4ODT(QObject *AOwner = nullptr);
  ~TOutfeed4ODT() override;

  void BeginExport() override;
  void WriteCaptionRow() override;
  void WriteDataRow() override;
  void AfterExportRows() override;
  void EndExport() override;

  TBaseODFFile *ODTFile() const { return FODTFile.get(); }
  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &value) { FTableName = value; }
  TOutfeedODTOptions &ODTOptions() { return FODTOptions; }
  void SetODTOptions(const TOutfeedODTOptions &value) { FODTOptions = value; }

  // Width × 0.0352 / 2 cm: two neighbouring cells each draw half the line.
  static QString WidthToCm(int Width);

protected:
  void CheckSettings() override;
  void DropPackage() override { FODTFile->DeleteTempFolder(); }

private:
  bool Solid() const { return FODTOptions.Border.BorderStyle == bsODFSolid; }
  void ClearBufferRow();
  // Kind 0: the caption row before data rows, 2: the caption row alone,
  // 1: a data row before more rows, 3: the last data row.
  void WriteBufferedRow(int Kind);
  void WriteStyleParts();
  void WriteCellStyle(const QString &name, const TODTCellParagraphStyle &look);
  void WriteParagraphStyle(const QString &name, const TODTParagraphStyle &source);
  void WriteEdgeCellStyles();
  int StripNumber(int k) const;

  std::unique_ptr<TBaseODFFile> FODTFile;
  QString FTableName;
  TOutfeedODTOptions FODTOptions;
  int FRowCounter = 0;
  QStringList FBufferRow;
};

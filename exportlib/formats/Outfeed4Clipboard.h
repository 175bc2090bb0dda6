#pragma once

#include "exportlib/core/Outfeed4.h"

enum TQClipboardExportType : uint8_t { etSeparated, etFixed };

// Puts the rows on the clipboard as plain text: separated values or
// fixed-width columns. A separated value that holds the separator, a quote or
// a line break is quoted ("a;b" with inner quotes doubled), so the line keeps
// one field per column when it is pasted.
class TOutfeed4Clipboard : public TOutfeed4Memory {
  Q_OBJECT
  Q_CLASSINFO("OnFetchedRecord", "published")
  Q_PROPERTY(TQClipboardExportType ExportType READ ExportType WRITE SetExportType)
  Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator)
  Q_PROPERTY(QStringList Header READ Header WRITE SetHeader)
  Q_PROPERTY(QStringList Footer READ Footer WRITE SetFooter)
  Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
  Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
  Q_PROPERTY(TOutfeedFormats *Formats READ Formats WRITE SetFormats)
  Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
public:
  explicit TOutfeed4Clipboard(QObject *AOwner = nullptr);

  TQClipboardExportType ExportType() const { return FExportType; }
  void SetExportType(TQClipboardExportType value);
  QChar Separator() const { return FSeparator; }
  void SetSeparator(QChar value) { FSeparator = value; }

  void BeginExport() override;
  void EndExport() override;
  QString GetCaptionRow() override;
  void WriteCaptionRow() override;
  QString GetDataRow() override;
  void WriteDataRow() override;
  QString GetColCaption(int index) override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;

private:
  QString Field(const QString &text) const;

  QChar FSeparator;
  TQClipboardExportType FExportType = etSeparated;
};

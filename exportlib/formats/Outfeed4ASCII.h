#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4ColumnText.h"
#include "exportlib/core/Outfeed4RowPipe.h"

#include <memory>
#include <vector>

enum TOutfeedASCIIType : uint8_t { etTXT, etCSV, etDIF, etSYLK };
enum TExportState : uint8_t { stFetching, stWritting };

// Writes the rows as fixed-width text, comma-separated values, the Data
// Interchange Format or the Symbolic Link format. Every text is written so
// that a reader of the format gets it back as it was: CSV quotes fields that
// hold the separator, the quote or a line break; DIF doubles quotes; SYLK
// doubles semicolons and writes line breaks as its escape sequence.
class TOutfeed4ASCII : public TOutfeed4FormatText {
  Q_OBJECT
  Q_CLASSINFO("OnFetchedRecord", "published")
  Q_PROPERTY(TOutfeedASCIIType ExportType READ ExportType WRITE SetExportType)
  Q_PROPERTY(QChar CSVComma READ CSVComma WRITE SetCSVComma)
  Q_PROPERTY(QChar CSVQuote READ CSVQuote WRITE SetCSVQuote)
  Q_PROPERTY(bool CSVQuoteStrings READ CSVQuoteStrings WRITE SetCSVQuoteStrings)
  Q_PROPERTY(bool CSVQuoteCaptions READ CSVQuoteCaptions WRITE SetCSVQuoteCaptions)
  Q_PROPERTY(int TXTSpacing READ TXTSpacing WRITE SetTXTSpacing)
  Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
  Q_PROPERTY(
      bool TrimCaptionsToDataLength READ TrimCaptionsToDataLength WRITE SetTrimCaptionsToDataLength)
  Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)
  Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
public:
  explicit TOutfeed4ASCII(QObject *AOwner = nullptr);

  TOutfeedASCIIType ExportType() const { return FExportType; }
  void SetExportType(TOutfeedASCIIType value);
  QChar CSVComma() const { return FCSVComma; }
  void SetCSVComma(QChar value) { FCSVComma = value; }
  QChar CSVQuote() const { return FCSVQuote; }
  void SetCSVQuote(QChar value) { FCSVQuote = value; }
  bool CSVQuoteStrings() const { return FCSVQuoteStrings; }
  void SetCSVQuoteStrings(bool value) { FCSVQuoteStrings = value; }
  bool CSVQuoteCaptions() const { return FCSVQuoteCaptions; }
  void SetCSVQuoteCaptions(bool value) { FCSVQuoteCaptions = value; }
  int TXTSpacing() const { return FTXTSpacing; }
  void SetTXTSpacing(int value) { FTXTSpacing = value; }
  bool TrimCaptionsToDataLength() const { return FTrimCaptionsToDataLength; }
  void SetTrimCaptionsToDataLength(bool value) { FTrimCaptionsToDataLength = value; }
  bool DIFFetching() const { return FDIFFetching; }
  void SetDIFFetching(bool value) { FDIFFetching = value; }
  TExportState ExportState() const { return FExportState; }
  // The last run wrote its values straight from the fields (see
  // PrepareColumnTexts), not through the export row.
  bool WroteTypedRows() const { return FWroteTypedRows; }
  // Those rows were made in UTF-8 straight into the writer's buffer (a run
  // in UTF-8 whose separator and quote are ASCII characters), on a thread
  // of their own while the next rows were read (see TOutfeedRowPipe).
  bool WroteUtf8Rows() const { return FWroteUtf8Rows; }
  // The encoding of the written bytes. DIF is read in the system's OEM code
  // page, whatever the setting: a text that page cannot hold stops the run
  // with its column and record rather than turning into "?". SYLK is a
  // byte format without a mark of its encoding, and no reader takes it in
  // UTF-16 or UTF-32: for those two sets it is written in UTF-8, which
  // carries the same characters. The setting itself stays as it is for the
  // other formats.
  TOutfeedCharsetType WrittenCharsetType() const;

  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  QString GetColCaption(int index) override;
  QString GetCaptionRow() override;
  void WriteCaptionRow() override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;
  void FillExportRow() override;
  QString GetDataRow() override;
  void WriteDataRow() override;
  void AfterExportRows() override;
  void EndExport() override;
  void Abort() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

  // The texts of each format, as they are written.
  QString CSVField(const QString &text, bool quoteWanted) const;
  void AppendCSVField(QString &out, const QString &text, bool quoteWanted) const;
  static QString DIFString(const QString &text);
  static QString SYLKString(const QString &text);

private:
  bool CountDIFRows(); // false when a stop ended the run
  // The CSV text of the export row appended to Row, line end included.
  void AppendCSVRow(QString &Row);
  // The same row in UTF-8 after what Row holds (see FUtf8Rows).
  void AppendUtf8CSVRow(QByteArray &Row);
  // A CSV run of a dataset with no event that reads or changes the row's
  // values writes each value straight from its field into the row.
  void PrepareColumnTexts();
  void AppendTypedCSVRow(QString &Row);
  // The same row in UTF-8 after what Row holds, from the values held (one
  // per column from Values on, their bytes from Bytes on, moved past them).
  void AppendHeldUtf8CSVRow(QByteArray &Row, const TOutfeedHeldValue *Values,
                            const char *&Bytes) const;
  // The rows held, written on the pipe's thread.
  void WriteHeldRows(const TOutfeedHeldRows &Rows);
  // The texts the export row holds after the text event, held as the bytes
  // of a row to be quoted on the pipe's thread.
  void HoldEventTexts(TOutfeedHeldRows &Rows) const;
  // The rows held so far written and the pipe gone; its error raised or,
  // on the way out of a failed run, dropped.
  void FinishPipe(bool RaiseError);
  // Quotes the field that Row holds from Start on, as AppendCSVField does.
  void QuoteUtf8CSVField(QByteArray &Row, qsizetype Start, bool QuoteWanted) const;
  // The same for a field quoted in any case, its text (appended by
  // AppendText) between the quotes.
  template <class AppendText>
  void AppendQuotedUtf8CSVField(QByteArray &Row, const AppendText &Append, char Quote) const;
  QString FitToWidth(const QString &text, int width, TOutfeedColAlign align) const;

  TOutfeedASCIIType FExportType = etTXT;
  QChar FCSVComma;
  QChar FCSVQuote = u'"';
  bool FCSVQuoteCaptions = true;
  bool FCSVQuoteStrings = true;
  int FTXTSpacing = 1;
  TExportState FExportState = stFetching;
  int FTotalRowCount = 0;
  bool FTrimCaptionsToDataLength = true;
  bool FDIFFetching = true;
  bool FStoppedWhileCounting = false;
  int FColumnIndex = 0; // column of the caption or value being built
  QString FRowText;     // a CSV row being written, its room kept from row to row
  QString FValueText;   // a value being written, likewise
  bool FWroteTypedRows = false;
  bool FWroteUtf8Rows = false;
  // CSV rows are made in UTF-8 straight into the writer's buffer: a run in
  // UTF-8 whose separator and quote are ASCII characters.
  bool FUtf8Rows = false;
  bool FUtf8Special[256] = {}; // the bytes that make a field quoted
  std::vector<std::unique_ptr<TOutfeedColumnText>> FColumnTexts; // empty: the general way
  // UTF-8 rows: the column texts that read the values on the run's thread
  // (FColumnTexts write them on the pipe's), and the pipe.
  std::vector<std::unique_ptr<TOutfeedColumnText>> FReadTexts;
  std::unique_ptr<TOutfeedRowPipe> FPipe;
  // A run with a text event: the column texts that make the texts it sees
  // (FColumnTexts quote them on the pipe's thread in UTF-8 rows), and the
  // room of a value's text (FNoData stays empty: the row's values carry no
  // variant on this way).
  std::vector<std::unique_ptr<TOutfeedColumnText>> FEventTexts;
  QString FEventText;
  QVariant FNoData;
};

// The writer of the text formats, in the exporter's WrittenCharsetType; DIF
// and SYLK carry no byte-order mark (their readers take none).
class TQASCIIWriter : public TOutfeedWriter {
public:
  using TOutfeedWriter::TOutfeedWriter;
  void WriteText(const QString &S) override;
};

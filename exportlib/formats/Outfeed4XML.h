#pragma once

#include "exportlib/core/Outfeed4.h"

#include <optional>

enum TOutfeedXMLType : uint8_t { xtDatapacket2, xtAccess };

// The declaration and document kind of an XML export.
class TXMLOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool StandAlone READ StandAlone WRITE SetStandAlone)
  Q_PROPERTY(QString Encoding READ Encoding WRITE SetEncoding)
  Q_PROPERTY(QString Version READ Version WRITE SetVersion)
  Q_PROPERTY(TOutfeedXMLType DocumentType READ DocumentType WRITE SetDocumentType)
  Q_PROPERTY(bool ExportXSDSchema READ ExportXSDSchema WRITE SetExportXSDSchema)
  Q_PROPERTY(
      bool XMLMSAccessConvertImages READ XMLMSAccessConvertImages WRITE SetXMLMSAccessConvertImages)
public:
  explicit TXMLOptions(QObject *parent = nullptr) : QObject(parent) {}
  void Assign(const TXMLOptions &source);

  bool StandAlone() const { return FStandAlone; }
  void SetStandAlone(bool value) { FStandAlone = value; }
  const QString &Encoding() const { return FEncoding; }
  void SetEncoding(const QString &value) { FEncoding = value; }
  const QString &Version() const { return FVersion; }
  void SetVersion(const QString &value) { FVersion = value; }
  TOutfeedXMLType DocumentType() const { return FDocumentType; }
  void SetDocumentType(TOutfeedXMLType value) { FDocumentType = value; }
  bool ExportXSDSchema() const { return FExportXSDSchema; }
  void SetExportXSDSchema(bool value) { FExportXSDSchema = value; }
  bool XMLMSAccessConvertImages() const { return FXMLMSAccessConvertImages; }
  void SetXMLMSAccessConvertImages(bool value) { FXMLMSAccessConvertImages = value; }
  bool NeedBlobBase64() const { return FNeedBlobBase64; }
  void SetNeedBlobBase64(bool value) { FNeedBlobBase64 = value; }

private:
  bool FStandAlone = true;
  QString FEncoding;
  QString FVersion = QStringLiteral("1.0");
  TOutfeedXMLType FDocumentType = xtDatapacket2;
  bool FExportXSDSchema = false;
  bool FXMLMSAccessConvertImages = false;
  bool FNeedBlobBase64 = true;
};

// Writes the rows as a data packet (field metadata, one ROW element per
// record with the values as attributes) or as an office-database XML document
// (a dataroot with one element per record and per value), optionally with an
// XML Schema file beside it. Every value is escaped for attributes and
// content alike: markup characters and line breaks become references and the
// characters XML 1.0 cannot hold are dropped, so any text parses. Column and
// table names are corrected into XML names.
class TOutfeed4XML : public TOutfeed4Text {
  Q_OBJECT
  Q_PROPERTY(TXMLOptions *Options READ Options WRITE SetOptions)
  Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
  Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
public:
  explicit TOutfeed4XML(QObject *AOwner = nullptr);

  TXMLOptions *Options() const { return FOptions; }
  void SetOptions(TXMLOptions *value) {
    if (value)
      FOptions->Assign(*value);
  }
  // The XML names of the columns of the current run, in column order.
  const QStringList &CorrectedNames() const { return FCorrectedNames; }
  // The element name of the records of an office-database document: the
  // output file's base name, corrected like a column name.
  QString TableName() const;

  // A date, time or date-time value (a QDate, QTime, QDateTime, the
  // platform's day number or a TIME's text beyond a day) as the schema's
  // date-time type writes it, "2006-01-02T15:04:05", a time alone on
  // 1899-12-30, with `digits` digits of a second (nanoseconds: the fraction,
  // or -1 for the value's milliseconds). Nothing for a date no calendar
  // holds (the zero date).
  static std::optional<QString> AccessDateString(const QVariant &value, int digits = 0,
                                                 qint64 nanoseconds = -1);
  // The dates of the last run of an office-database document that no
  // calendar holds (the zero date), left out of their records.
  int DatesLeftOut() const { return FDatesLeftOut; }

  // Escapes S; blanks stay blanks in text and memo columns.
  QString NormalStringByType(TOutfeedColumn *column, const QString &S);

  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  void BeforeExportRows() override;
  QString GetColCaption(int index) override;
  void WriteCaptionRow() override;
  QString GetDataRow() override;
  void WriteDataRow() override;
  void AfterExportRows() override;
  QString NormalString(const QString &S) override;
  QString GetExportedValue(TOutfeedCol *col) override;
  QByteArray GetSpecialChars() override { return QByteArray("\"&<>"); }

  // The name corrections of a run: invalid characters dropped, a run of them
  // one "_", names made unique. Public for the tests and for the importers
  // that read these documents back.
  static QStringList CorrectNames(const QStringList &names);

private:
  void WriteSchema();
  // The text of a value of an office-database document in the form of its
  // column's schema type; false for a value that has no element (NULL).
  bool AccessValue(TOutfeedCol *col, QString &text);
  int FDatesLeftOut = 0;
  QString FTableName;
  TXMLOptions *FOptions;
  QStringList FCorrectedNames;
};

class TQXMLWriter : public TOutfeedWriter {
public:
  using TOutfeedWriter::TOutfeedWriter;
  void StartTag(const QString &tag, const QString &options = QString());
  void EndTag(const QString &tag);
  void StartEndTag(const QString &tag, const QString &options);
  void StartTagLn(const QString &tag, const QString &options = QString());
  void EndTagLn(const QString &tag);
  void StartEndTagLn(const QString &tag, const QString &options);
};

#pragma once

// The server-independent base of the extractors that write data as SQL
// scripts: a dataset's rows become INSERT statements for one of several SQL
// dialects, in blocks with comments and COMMIT statements, BLOB values
// inline as hexadecimal literals or in a separate BLOB file. A server's
// extractor answers the virtual operations (its native INSERT and CREATE
// TABLE forms, the next block of a large table).

#include "foundation/storage/Charsets.h"
#include "foundation/core/CompressedFileStream.h"
#include "platform/db/DB.h"
#include "sqllang/SqlTextRoutines.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The dialect a data script is written for.
enum TDataScriptType { dstDB2, dstIB, dstMS, dstMy, dstOra, dstPg };

// A failure while writing data: a value that has no literal in the script,
// a field that is not in the dataset.
class EExtractDataError : public Exception {
public:
  using Exception::Exception;
};

// A failure of the BLOB file: "BLOB file error." followed by the cause.
class EBlobFileError : public Exception {
public:
  using Exception::Exception;
};

// One file that receives the BLOB values of a script, gzip-compressed when
// asked. The values are stored one after the other as raw bytes; a value is
// named in the script by the marker ":b" + the offset of its first byte in
// the (uncompressed) content as 16 hexadecimal digits + "_" + its length as
// 8 hexadecimal digits.
class TBaseCompressedBlobFile {
public:
  // Creates (or replaces) the file. Raises EBlobFileError.
  TBaseCompressedBlobFile(const QString &FileName, TCompressionLevel CompressionLevel,
                          bool Compress);
  ~TBaseCompressedBlobFile();
  TBaseCompressedBlobFile(const TBaseCompressedBlobFile &) = delete;
  TBaseCompressedBlobFile &operator=(const TBaseCompressedBlobFile &) = delete;

  // Writes the field's value and answers the marker that stands for it.
  void Execute(const TField *BlobField, QString &Marker);
  void Execute(const QByteArray &Value, QString &Marker);
  // Finishes the file; the destructor does it too, without raising.
  void Close();

  const QString &FileName() const { return FFileName; }
  bool Compressed() const { return FCompress; }
  // Bytes of BLOB data written so far.
  qint64 Position() const { return FPosition; }

  static QString MakeMarker(qint64 Offset, qint64 Length);
  // Reads a marker back; false when the text is none.
  static bool ParseMarker(const QString &Marker, qint64 &Offset, qint64 &Length);

private:
  [[noreturn]] void Fail(const QString &Cause) const;

  QString FFileName;
  bool FCompress;
  void *FGz = nullptr;                // gzFile when compressed
  std::unique_ptr<TFileStream> FFile; // when not compressed
  qint64 FPosition = 0;
};

class TAbstractMetaData;

using TDataExtractionStartEvent =
    std::function<void(TAbstractMetaData *Sender, const QString &TableName)>;
using TDataExtractionEvent = std::function<void(TAbstractMetaData *Sender, const QString &TableName,
                                                bool &Abort, int RecNo)>;
using TDataExtractionRowCountEvent =
    std::function<void(TAbstractMetaData *Sender, const QString &TableName, int RowCount)>;

class TAbstractMetaData {
public:
  TAbstractMetaData();
  virtual ~TAbstractMetaData();
  TAbstractMetaData(const TAbstractMetaData &) = delete;
  TAbstractMetaData &operator=(const TAbstractMetaData &) = delete;

  // Writes the dataset's rows into the stream as INSERT statements. Sql, when
  // not empty, is set as the dataset's statement before it is opened (a
  // dataset that has no statement ignores it). FieldNames selects and orders
  // the columns (empty: every visible field). SourceTableName, when given,
  // lets a server's extractor read the rows block by block; ScriptTableName
  // is the table the INSERT statements name.
  void ExtractDataSet(TStream *Stream, TDataSet *DataSet, const QString &Sql,
                      const QStringList &FieldNames, const QString &SourceTableName,
                      const QString &ScriptTableName);

  // CREATE TABLE for the dataset's fields (or the listed ones).
  void GetCreateStatement(TDataSet *DataSet, const QStringList &FieldNames, QString &Result,
                          const QString &SourceTable, const QString &NewTable);
  // One INSERT of a value list ("(...)", or several for a multi-row INSERT).
  void GetInsertStatement(const QString &Table, const QString &Fields, QString &Result,
                          const QString &Values);
  QString GetCommitStatement() const;
  QString GetStartTranStatementIfNeed() const;
  bool IsMultiInsertValuesSupported() const;
  // The name quoted for the script type.
  virtual QString QuoteObjectName(const QString &Name) const;
  // A table name for the script type: for the other dialects a
  // "schema.table" name is quoted part by part; a MySQL name is one name.
  QString QuoteTableName(const QString &Name) const;
  // Writes the text in OutputCharset (undefined and Unicode as UTF-16 LE).
  void WriteBufToStream(const QString &Text, TStream *Stream) const;
  // The literal of the field's current value for the script type.
  QString FieldValueText(const TField *Field);
  // The statement terminator: ";", or a line break and "GO" for dstMS.
  QString StatementTerminator() const;

  TDataScriptType ScriptType() const { return FScriptType; }
  void SetScriptType(TDataScriptType Value) { FScriptType = Value; }
  int RecordBlockSize() const { return FRecordBlockSize; }
  void SetRecordBlockSize(int Value) { FRecordBlockSize = Value; }
  bool CommitBlock() const { return FCommitBlock; }
  void SetCommitBlock(bool Value) { FCommitBlock = Value; }
  bool ReplaceNonPrintToSpace() const { return FReplaceNonPrintToSpace; }
  void SetReplaceNonPrintToSpace(bool Value) { FReplaceNonPrintToSpace = Value; }
  bool QuoteIdentifiers() const { return FQuoteIdentifiers; }
  void SetQuoteIdentifiers(bool Value) { FQuoteIdentifiers = Value; }
  bool WindowsDatetime() const { return FWindowsDatetime; }
  void SetWindowsDatetime(bool Value) { FWindowsDatetime = Value; }
  bool ExtractBLOBData() const { return FExtractBLOBData; }
  void SetExtractBLOBData(bool Value) { FExtractBLOBData = Value; }
  bool InsertComments() const { return FInsertComments; }
  void SetInsertComments(bool Value) { FInsertComments = Value; }
  bool BlobIntoFile() const { return FBlobIntoFile; }
  void SetBlobIntoFile(bool Value) { FBlobIntoFile = Value; }
  bool CompressBlobFile() const { return FCompressBlobFile; }
  void SetCompressBlobFile(bool Value) { FCompressBlobFile = Value; }
  TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
  void SetCompressionLevel(TCompressionLevel Value) { FCompressionLevel = Value; }
  bool UseMultiInsert() const { return FUseMultiInsert; }
  void SetUseMultiInsert(bool Value) { FUseMultiInsert = Value; }
  TCharsetType OutputCharset() const { return FOutputCharset; }
  void SetOutputCharset(TCharsetType Value) { FOutputCharset = Value; }
  bool Privileges() const { return FPrivileges; }
  void SetPrivileges(bool Value) { FPrivileges = Value; }
  bool UseExistStream() const { return FUseExistStream; }
  void SetUseExistStream(bool Value) { FUseExistStream = Value; }
  bool Aborted() const { return FAborted; }
  void SetAborted(bool Value) { FAborted = Value; }
  TDataScriptType ServerType() const { return GetServerType(); }
  void SetServerType(TDataScriptType Value) { FServerType = Value; }
  int ServerVersion() const { return GetNativeServerVersion(); }
  void SetServerVersion(int Value) { FServerVersion = Value; }
  // Largest BLOB value written inline (bytes; 0: no limit). A larger value
  // fails the extraction unless BLOB data goes to the BLOB file.
  qint64 MaxBlobSize() const { return FMaxBlobSize; }
  void SetMaxBlobSize(qint64 Value) { FMaxBlobSize = Value; }
  // How string literals are escaped for MySQL (the target session's
  // sql_mode NO_BACKSLASH_ESCAPES).
  TMySqlEscapeMode EscapeMode() const { return FEscapeMode; }
  void SetEscapeMode(TMySqlEscapeMode Value) { FEscapeMode = Value; }
  // The BLOB file: opened (compressed as set) when the name changes; an
  // empty name closes it.
  const QString &BlobFileName() const { return FBlobFileName; }
  void SetBlobFileName(const QString &Value);
  TBaseCompressedBlobFile *BlobFile() const { return FBlobFile.get(); }

  TDataExtractionStartEvent OnExtractDataStart;
  TDataExtractionEvent OnExtractData;
  TDataExtractionStartEvent OnExtractDataFinish;
  TDataExtractionRowCountEvent OnExtractDataRowCount;

protected:
  virtual QString GetNativeInsertStatement(const QString &Table, const QString &Fields,
                                           const QString &Values);
  virtual QString GetNativeCreateStatement(TDataSet *DataSet, const QStringList &FieldNames,
                                           const QString &SourceTable, const QString &NewTable);
  virtual int GetNativeServerVersion() const { return FServerVersion; }
  // Reads the rows from Offset on into the dataset (Offset rows were read
  // before); false when there are none.
  virtual bool OpenNextBlock(TDataSet *DataSet, const QString &Table, int Offset,
                             const QStringList &FieldNames) = 0;
  // Whether the rows of the table are read block by block.
  virtual bool LimitedQuery(const QString &Table) const {
    (void)Table;
    return false;
  }
  virtual TDataScriptType GetServerType() const { return FServerType; }
  // Whether the field carries the table's auto-increment value.
  virtual bool IsAutoIncField(const TField *Field) const;
  // The column type of a field in the script's dialect.
  virtual QString GetFieldTypeText(const TField *Field) const;
  // A comment line in the dialect ("/* text */" or "-- text").
  QString CommentText(const QString &Text) const;

  TDataScriptType FScriptType = dstMy;
  int FRecordBlockSize = 500;
  bool FCommitBlock = false;
  bool FReplaceNonPrintToSpace = false;
  bool FQuoteIdentifiers = true;
  bool FWindowsDatetime = false;
  bool FExtractBLOBData = true;
  bool FInsertComments = true;
  bool FBlobIntoFile = false;
  bool FCompressBlobFile = false;
  TCompressionLevel FCompressionLevel = clDefault;
  bool FUseMultiInsert = false;
  TCharsetType FOutputCharset = ctUndefined;
  bool FPrivileges = false;
  bool FUseExistStream = false;
  bool FAborted = false;
  TDataScriptType FServerType = dstMy;
  int FServerVersion = 0;
  qint64 FMaxBlobSize = 0;
  TMySqlEscapeMode FEscapeMode = emBackslashEscapes;
  QString FBlobFileName;
  std::unique_ptr<TBaseCompressedBlobFile> FBlobFile;
  bool FBlobFileAnnounced = false;
  bool FBlobWritten = false;

private:
  QString BlobLiteral(const TField *Field, const QByteArray &Bytes);
  QString StringLiteral(QString Text, bool FromStringField) const;
  QString DateTimeLiteral(const TField *Field, const QVariant &Stored) const;
};

#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

// A failure of the table reader; Code is one of the reader's error codes
// (100 ... 111, see TDBFRead::ErrorText).
class EDBFError : public Exception {
public:
  EDBFError(int Code, const QString &Msg) : Exception(Msg), FCode(Code) {}
  int Code() const { return FCode; }

private:
  int FCode;
};

enum TMemoType { mtNone, mtDBT, mtFPT };

// One field of the table as its descriptor gives it.
class TDescriptor {
public:
  // From a 32-byte descriptor record; FieldDisp is set by the reader.
  explicit TDescriptor(const char *DRec);

  // The name up to its first zero byte (at most 10 characters), trimmed
  // and in upper case.
  QString GetName() const;
  char GetType() const { return FieldType; }

  QByteArray FieldName;
  char FieldType = 0; // upper case
  qint32 FieldDisp = 0;
  quint8 FieldLen = 0;
  quint8 FieldDec = 0;
  quint8 FlagTagMDX = 0;
};

// A sequential reader of dBASE and FoxPro tables (.dbf) with their memo
// files (.dbt, .fpt). Fields are read in ascending order, every one of
// them, once per record; reading field 0 starts the next record. Values
// come as raw bytes; decoding them is the importer's business.
class TDBFRead {
public:
  // Opens the table: DBName with its extension replaced by ".DBF" (the
  // file found in any letter case), its header, its descriptors and the
  // memo file beside it. Raises EDBFError.
  explicit TDBFRead(const QString &DBName);
  virtual ~TDBFRead();
  TDBFRead(const TDBFRead &) = delete;
  TDBFRead &operator=(const TDBFRead &) = delete;

  // Raises EDBFError with the text of the code.
  [[noreturn]] virtual void ErrorHandle(int Error);
  static QString ErrorText(int Error);

  // The value of field FieldNum of the current record. A memo field gives
  // its memo text; a memo that cannot be read raises EDBFError with the
  // reason (the record is still read to its end, so the reader stays in
  // step when the caller goes on).
  QByteArray GetData(int FieldNum);

  quint8 Version() const { return FDBType; }
  int RecordCount() const { return FRecCount; }
  int FieldCount() const { return FFlagInit == 123 ? int(FList.size()) : -1; }
  int RecNo() const { return FRecNo; }
  bool Deleted() const { return FDeleted; }
  bool Eof() const { return RecordCount() < FRecNo; }
  const QString &FileName() const { return FDBFName; }
  TMemoType MemoType() const { return FMemoType; }
  void SetMemoType(TMemoType Value) { FMemoType = Value; }
  // The bytes of one record, the deletion flag included.
  int RecordSize() const { return FRecordSize; }

  QString GetFieldName(int Index) const;
  char GetFieldType(int Index) const;
  int GetFieldLength(int Index) const;
  int GetFieldDec(int Index) const;
  int GetFieldDisp(int Index) const;
  // By the name trimmed and in upper case; -1 when none.
  int GetNumField(const QString &Name) const;
  char GetType(const QString &Name) const;
  int GetLength(const QString &Name) const;
  int GetDecName(const QString &Name) const;
  int GetDisp(const QString &Name) const;

  // The table name that a name given by the user opens (see the
  // constructor), and the stem its memo files share.
  static QString TableFileName(const QString &DBName);
  static QString MemoBaseName(const QString &DBName);

private:
  void OpenMemo(const QString &DBName);
  QByteArray ReadMemo(qint64 Block);
  QByteArray ReadDbtMemo(qint64 Block);
  QByteArray ReadFptMemo(qint64 Block);
  bool BinaryMemoPointers() const;

  quint8 FFlagInit = 0;
  QString FDBFName;
  QFile FTable;
  std::unique_ptr<QFile> FMemoFile;
  quint8 FDBType = 0;
  int FRecCount = 0;
  int FHeaderSize = 0;
  int FRecordSize = 0;
  quint32 FMemoBlockSize = 512;
  std::vector<std::unique_ptr<TDescriptor>> FList;
  QByteArray FRecord;
  int FRecNo = 1;
  bool FDeleted = false;
  TMemoType FMemoType = mtNone;
};

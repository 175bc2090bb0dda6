#include "importlib/files/Infeed3DBFFile.h"

#include "importlib/files/Infeed3FileSupport.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int HeaderBytes = 32;
constexpr int DescriptorBytes = 32;
constexpr int DbtBlock = 512;

quint32 BinToInt(const QByteArray &Bytes) {
  quint32 value = 0;
  for (int i = 0; i < Bytes.size() && i < 4; ++i)
    value |= quint32(quint8(Bytes[i])) << (8 * i);
  return value;
}

// A memo block number written as decimal text (blanks around it); 0 for
// anything else.
qint64 DecimalBlock(const QByteArray &Bytes) {
  bool ok = false;
  const qint64 n = Bytes.trimmed().toLongLong(&ok);
  return ok && n > 0 ? n : 0;
}

QString MemoError(qint64 Block, const char *Why) {
  return QStringLiteral("Memo block %1 %2").arg(Block).arg(QLatin1String(Why));
}

} // namespace

// ---------------------------------------------------------------- TDescriptor

TDescriptor::TDescriptor(const char *DRec) {
  FieldName = QByteArray(DRec, 10);
  FieldType = char(QChar::toUpper(uint(quint8(DRec[11]))));
  FieldLen = quint8(DRec[16]);
  FieldDec = quint8(DRec[17]);
  FlagTagMDX = quint8(DRec[31]);
}

QString TDescriptor::GetName() const {
  const int end = FieldName.indexOf('\0');
  const QByteArray name = end < 0 ? FieldName : FieldName.left(end);
  return QString::fromLatin1(name).trimmed().toUpper();
}

// ------------------------------------------------------------------ TDBFRead

QString TDBFRead::TableFileName(const QString &DBName) {
  const QFileInfo info(DBName);
  const QString suffix = info.suffix();
  if (suffix.compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0)
    return DBName;
  if (suffix.isEmpty() && !info.fileName().endsWith(QLatin1Char('.')))
    return DBName + QStringLiteral(".DBF");
  return DBName.left(DBName.size() - suffix.size()) + QStringLiteral("DBF");
}

QString TDBFRead::MemoBaseName(const QString &DBName) {
  const QFileInfo info(DBName);
  const QString name = info.fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? name : name.left(dot);
  return DBName.left(DBName.size() - name.size()) + stem;
}

TDBFRead::TDBFRead(const QString &DBName) {
  FDBFName = TableFileName(DBName);
  const QString found = FindFileAnyCase(FDBFName);
  if (!found.isEmpty())
    FDBFName = found;
  FTable.setFileName(FDBFName);
  if (!FTable.open(QIODevice::ReadOnly))
    ErrorHandle(104);

  char header[HeaderBytes];
  const qint64 got = FTable.read(header, HeaderBytes);
  if (got == 0)
    ErrorHandle(100);
  if (got < 0)
    ErrorHandle(106);
  if (got != HeaderBytes)
    ErrorHandle(109);
  FDBType = quint8(header[0]);
  FRecCount = int(std::min<quint32>(qFromLittleEndian<quint32>(header + 4), INT_MAX - 1));
  FHeaderSize = qFromLittleEndian<quint16>(header + 8);
  const int declaredRecordSize = qFromLittleEndian<quint16>(header + 10);

  // The descriptors end at the 0x0D byte: FoxPro tables keep more bytes
  // after it within the header, which are no fields.
  int offset = 1;
  const int most = FHeaderSize / DescriptorBytes - 1;
  for (int i = 0; i < most; ++i) {
    char rec[DescriptorBytes];
    const qint64 n = FTable.read(rec, 1);
    if (n < 0)
      ErrorHandle(106);
    if (n == 0 || rec[0] == '\x0D')
      break;
    if (FTable.read(rec + 1, DescriptorBytes - 1) != DescriptorBytes - 1)
      ErrorHandle(109);
    auto d = std::make_unique<TDescriptor>(rec);
    d->FieldDisp = offset;
    offset += d->FieldLen;
    FList.push_back(std::move(d));
  }
  // No fields but records: nothing could be read, and nothing would
  // advance through them.
  if (FList.empty() && FRecCount > 0)
    ErrorHandle(109);
  // Records are stepped by their declared size, which may hold bytes after
  // the last field; a size too small for the fields is a broken header.
  FRecordSize = declaredRecordSize == 0 ? offset : declaredRecordSize;
  if (FRecordSize < offset || FHeaderSize < HeaderBytes)
    ErrorHandle(109);

  FFlagInit = 123;
  FRecNo = 1;
  if (!FTable.seek(FHeaderSize))
    ErrorHandle(105);
  FMemoType = mtNone;
  OpenMemo(DBName);
}

TDBFRead::~TDBFRead() {
  FList.clear();
  FTable.close();
  FFlagInit = 0;
  FMemoFile.reset();
}

QString TDBFRead::ErrorText(int Error) {
  switch (Error) {
  case 100:
    return QStringLiteral("File is empty!");
  case 101:
    return QStringLiteral("File name not assigned!");
  case 102:
    return QStringLiteral("File not found!");
  case 103:
    return QStringLiteral("File create error!");
  case 104:
    return QStringLiteral("File open error");
  case 105:
    return QStringLiteral("File seek error!");
  case 106:
    return QStringLiteral("File read error!");
  case 107:
    return QStringLiteral("File write error!");
  case 108:
    return QStringLiteral("Out of memory!");
  case 109:
    return QStringLiteral("Table file is invalid!");
  case 110:
    return QStringLiteral("Error creating field descriptor list!");
  case 111:
    return QStringLiteral("Out of range!");
  default:
    return QStringLiteral("Unknown error!");
  }
}

void TDBFRead::ErrorHandle(int Error) {
  throw EDBFError(Error, ErrorText(Error));
}

void TDBFRead::OpenMemo(const QString &DBName) {
  const QString stem = MemoBaseName(DBName);
  // dBASE III and IV tables with memos keep them in .dbt files; FoxPro
  // (and every other version) in .fpt.
  const bool dbt = FDBType == 0x83 || FDBType == 0x8B;
  const QString path =
      FindFileAnyCase(stem + (dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt")));
  if (path.isEmpty())
    return;
  auto memo = std::make_unique<QFile>(path);
  if (!memo->open(QIODevice::ReadOnly))
    return;
  char header[DbtBlock];
  std::memset(header, 0, sizeof header);
  memo->read(header, DbtBlock);
  if (dbt) {
    // dBASE IV writes its block size into the header; dBASE III blocks are
    // always 512 bytes.
    const quint16 size = qFromLittleEndian<quint16>(header + 20);
    FMemoBlockSize = FDBType == 0x8B && size >= 64 ? size : DbtBlock;
    FMemoType = mtDBT;
  } else {
    FMemoBlockSize = qFromBigEndian<quint16>(header + 6);
    FMemoType = mtFPT;
  }
  FMemoFile = std::move(memo);
}

bool TDBFRead::BinaryMemoPointers() const {
  // Visual FoxPro tables (with or without auto-increment and blob fields).
  return FDBType == 0x30 || FDBType == 0x31 || FDBType == 0x32;
}

QByteArray TDBFRead::GetData(int FieldNum) {
  if (FFlagInit != 123)
    ErrorHandle(111);
  if (FieldNum < 0 || FieldNum >= int(FList.size()))
    ErrorHandle(111);
  if (FieldNum == 0) {
    FRecord.resize(FRecordSize);
    const qint64 got = FTable.read(FRecord.data(), FRecordSize);
    ++FRecNo;
    if (got != FRecordSize) {
      // A table shorter than its record count: nothing after it can be read.
      FRecNo = FRecCount + 1;
      ErrorHandle(got < 0 ? 106 : 109);
    }
    FDeleted = FRecord[0] == '*';
  }
  const TDescriptor &d = *FList[size_t(FieldNum)];
  const QByteArray bytes = FRecord.mid(d.FieldDisp, d.FieldLen);
  if (d.FieldType == 'M') {
    const qint64 block = BinaryMemoPointers() ? BinToInt(bytes) : DecimalBlock(bytes);
    return block > 0 ? ReadMemo(block) : QByteArray();
  }
  if (d.FieldType == 'I' && BinaryMemoPointers() && bytes.size() == 4)
    return QByteArray::number(qint32(BinToInt(bytes)));
  return bytes;
}

QByteArray TDBFRead::ReadMemo(qint64 Block) {
  if (!FMemoFile)
    return QByteArray();
  return FMemoType == mtDBT ? ReadDbtMemo(Block) : ReadFptMemo(Block);
}

QByteArray TDBFRead::ReadDbtMemo(qint64 Block) {
  const qint64 pos = Block * FMemoBlockSize;
  if (pos >= FMemoFile->size() || !FMemoFile->seek(pos))
    throw EDBFError(106, MemoError(Block, "is past the end of the memo file"));
  QByteArray text;
  char buf[DbtBlock];
  qint64 n = FMemoFile->read(buf, 8);
  // dBASE IV blocks start with FF FF 08 00 and the length of the memo with
  // these eight bytes.
  if (n == 8 && std::memcmp(buf, "\xFF\xFF\x08\x00", 4) == 0) {
    const qint64 length = qint64(qFromLittleEndian<quint32>(buf + 4)) - 8;
    if (length < 0 || length > FMemoFile->size() - pos - 8)
      throw EDBFError(106, MemoError(Block, "is longer than the memo file"));
    text = FMemoFile->read(length);
  } else {
    FMemoFile->seek(pos);
    for (;;) {
      n = FMemoFile->read(buf, DbtBlock);
      if (n < 0)
        throw EDBFError(106, MemoError(Block, "could not be read"));
      const char *end = static_cast<const char *>(std::memchr(buf, 0x1A, size_t(n)));
      const qint64 p = end ? end - buf + 1 : 0;
      text.append(buf, p > 0 ? p - 1 : n);
      if (n < DbtBlock)
        break;
      if (p >= 1 && p <= DbtBlock - 2 && (buf[p] == '\x1A' || buf[p] == '\0'))
        break;
    }
  }
  // Soft line breaks of the old editors.
  text.replace('\x8D', '\x0D');
  return text;
}

QByteArray TDBFRead::ReadFptMemo(qint64 Block) {
  const qint64 pos = Block * FMemoBlockSize;
  if (FMemoBlockSize == 0 || pos + 8 > FMemoFile->size() || !FMemoFile->seek(pos))
    throw EDBFError(106, MemoError(Block, "is past the end of the memo file"));
  char head[8];
  if (FMemoFile->read(head, 8) != 8)
    throw EDBFError(106, MemoError(Block, "could not be read"));
  const quint32 type = qFromBigEndian<quint32>(head);
  const qint64 length = qFromBigEndian<quint32>(head + 4);
  if (type == 0)
    return QByteArrayLiteral("(Picture)");
  // The length comes from the file: never more than the file holds.
  if (length > FMemoFile->size() - pos - 8)
    throw EDBFError(106, MemoError(Block, "is longer than the memo file"));
  return FMemoFile->read(length);
}

QString TDBFRead::GetFieldName(int Index) const {
  if (Index < 0 || Index >= int(FList.size()))
    return QString();
  return FList[size_t(Index)]->GetName();
}

char TDBFRead::GetFieldType(int Index) const {
  if (FFlagInit != 123 || Index < 0 || Index >= int(FList.size()))
    return 0;
  return FList[size_t(Index)]->GetType();
}

int TDBFRead::GetFieldLength(int Index) const {
  if (FFlagInit != 123 || Index < 0 || Index >= int(FList.size()))
    return 0;
  return FList[size_t(Index)]->FieldLen;
}

int TDBFRead::GetFieldDec(int Index) const {
  if (FFlagInit != 123)
    return -1;
  if (Index < 0 || Index >= int(FList.size()))
    throw EDBFError(111, ErrorText(111));
  return FList[size_t(Index)]->FieldDec;
}

int TDBFRead::GetFieldDisp(int Index) const {
  if (FFlagInit != 123)
    return -1;
  if (Index < 0 || Index >= int(FList.size()))
    throw EDBFError(111, ErrorText(111));
  return FList[size_t(Index)]->FieldDisp;
}

int TDBFRead::GetNumField(const QString &Name) const {
  const QString key = Name.trimmed().toUpper();
  if (FFlagInit != 123 || key.isEmpty())
    return -1;
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->GetName() == key)
      return int(i);
  return -1;
}

char TDBFRead::GetType(const QString &Name) const {
  const int i = GetNumField(Name);
  return i < 0 ? 0 : FList[size_t(i)]->GetType();
}

int TDBFRead::GetLength(const QString &Name) const {
  const int i = GetNumField(Name);
  return i < 0 ? 0 : FList[size_t(i)]->FieldLen;
}

int TDBFRead::GetDecName(const QString &Name) const {
  const int i = GetNumField(Name);
  return i < 0 ? 0 : FList[size_t(i)]->FieldDec;
}

int TDBFRead::GetDisp(const QString &Name) const {
  const int i = GetNumField(Name);
  return i < 0 ? 0 : FList[size_t(i)]->FieldDisp;
}

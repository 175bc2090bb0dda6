/*
 * Writes the rows of a dataset as an SQL script, and table definitions to go with them, in the
 * dialect FScriptType selects. ExtractDataSet drives the work: it resolves the fields, has each
 * stored value turned into a literal, gathers rows into blocks and writes every block in the
 * script's character set. BLOB values can go to a separate file instead, leaving a marker with
 * offset and length in the script. That file must be named through SetBlobFileName before the
 * first such value is met, or the extraction fails.
 */
#include "sqllang/ExtractMetaData.h"

#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "platform/rtl/Variants.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool IsBlobFieldType(TFieldType t) {
  // Text types such as ftMemo are not in this group, so their values are written as quoted strings
  // and not as hexadecimal.
  switch (t) {
  case ftBlob:
  case ftGraphic:
  case ftTypedBinary:
  case ftOraBlob:
  case ftParadoxOle:
  case ftDBaseOle:
    return true;
  default:
    return false;
  }
}

// Binary values that are written as hexadecimal literals.
bool IsBinaryFieldType(TFieldType t) {
  return IsBlobFieldType(t) || t == ftBytes || t == ftVarBytes;
}

bool IsDateTimeFieldType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp ||
         t == ftTimeStampOffset;
}

// svtAuto here means that the type is not numeric; FieldValueText tests for it before it writes a
// number.
TSqlValueType NumericValueType(TFieldType t) {
  switch (t) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftLongWord:
  case ftShortint:
  case ftByte:
    return svtInteger;
  case ftFloat:
  case ftCurrency:
  case ftExtended:
  case ftSingle:
    return svtFloat;
  case ftBCD:
  case ftFMTBcd:
    return svtDecimal;
  case ftBoolean:
    return svtBoolean;
  default:
    return svtAuto;
  }
}

// "[name]" and "\"name\"" in a field list name the field itself.
QString UnwrapFieldName(const QString &name) {
  const QString n = name.trimmed();
  if (n.size() >= 2 && n.startsWith(u'[') && n.endsWith(u']'))
    return n.mid(1, n.size() - 2);
  // Doubled quotes inside the name are folded: "a""b" names the field a"b. The bracket form above
  // takes its content as it stands.
  if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"'))
    return n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return n;
}

bool IsPlainIdentifier(const QString &name) {
  // ASCII only, and no digit in front: item_2 passes, while 2items or a name with a blank has to
  // be quoted.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  return re.match(name).hasMatch();
}

QString BlobFileErrorText() {
  return TranslateResString(QStringLiteral("idsBlobFileError"), QStringLiteral("BLOB file error."));
}

} // namespace

// ---------------------------------------------------------------------------
// TBaseCompressedBlobFile

TBaseCompressedBlobFile::TBaseCompressedBlobFile(const QString &FileName,
                                                 TCompressionLevel CompressionLevel, bool Compress)
    : FFileName(FileName), FCompress(Compress) {
  if (FileName.isEmpty())
    Fail(QStringLiteral("The file name is empty."));
  if (FCompress) {
    const QByteArray name = QFile::encodeName(FileName);
    // A negative level is zlib's way to ask for its default and cannot be put into the mode text,
    // so 6 is used, giving "wb6".
    const QByteArray mode = "wb" + QByteArray::number(ZlibCompressionLevel(CompressionLevel) < 0
                                                          ? 6
                                                          : ZlibCompressionLevel(CompressionLevel));
    FGz = gzopen(name.constData(), mode.constData());
    if (!FGz)
      Fail(QStringLiteral("Cannot create the file \"%1\".").arg(FileName));
  } else {
    try {
      FFile = std::make_unique<TFileStream>(FileName, fmCreate);
    } catch (const Exception &e) {
      Fail(e.Message());
    }
  }
}

TBaseCompressedBlobFile::~TBaseCompressedBlobFile() {
  // An exception must not leave a destructor, so a failed finish goes unnoticed here. Call Close
  // directly to learn of it.
  try {
    Close();
  } catch (...) {
  }
}

void TBaseCompressedBlobFile::Fail(const QString &Cause) const {
  // This throws in every case, which is why callers go on without a return after it.
  throw EBlobFileError(BlobFileErrorText() + u' ' + Cause);
}

void TBaseCompressedBlobFile::Close() {
  if (FGz) {
    gzFile gz = static_cast<gzFile>(FGz);
    // Cleared before gzclose, because Fail may throw below and the destructor then calls Close
    // again; the handle must not be closed twice.
    FGz = nullptr;
    if (gzclose(gz) != Z_OK)
      Fail(QStringLiteral("Cannot finish the file \"%1\".").arg(FFileName));
  }
  FFile.reset();
}

QString TBaseCompressedBlobFile::MakeMarker(qint64 Offset, qint64 Length) {
  // Offset 255 and length 16 give ":b00000000000000FF_00000010". toUpper applies to the digits
  // alone, so the prefix keeps its small b, which ParseMarker expects. The widths are minimums, so
  // a length beyond eight digits simply grows.
  return QStringLiteral(":b") + QStringLiteral("%1_%2")
                                    .arg(Offset, 16, 16, QLatin1Char('0'))
                                    .arg(Length, 8, 16, QLatin1Char('0'))
                                    .toUpper();
}

bool TBaseCompressedBlobFile::ParseMarker(const QString &Marker, qint64 &Offset, qint64 &Length) {
  static const QRegularExpression re(QStringLiteral("^:b([0-9A-Fa-f]{16})_([0-9A-Fa-f]{8,})$"));
  const QRegularExpressionMatch m = re.match(Marker);
  if (!m.hasMatch())
    return false;
  bool ok1 = false, ok2 = false;
  // The pattern admits hexadecimal digits only, yet a number may still exceed the signed 64-bit
  // range; then ok turns false and the marker is refused. The output arguments may have been
  // changed by then.
  Offset = m.captured(1).toLongLong(&ok1, 16);
  Length = m.captured(2).toLongLong(&ok2, 16);
  return ok1 && ok2;
}

void TBaseCompressedBlobFile::Execute(const TField *BlobField, QString &Marker) {
  if (!BlobField)
    Fail(QStringLiteral("No field."));
  Execute(BlobField->AsBytes(), Marker);
}

void TBaseCompressedBlobFile::Execute(const QByteArray &Value, QString &Marker) {
  if (!FGz && !FFile)
    Fail(QStringLiteral("The file \"%1\" is closed.").arg(FFileName));
  // Offsets count the bytes before compression, also in a compressed file. Values of 10 and 5
  // bytes get offsets 0 and 10.
  const qint64 offset = FPosition;
  if (FGz) {
    const char *p = Value.constData();
    qint64 left = Value.size();
    while (left > 0) {
      // gzwrite returns an int, so each piece is held to 1 GiB and its count still fits. A value
      // of 2.5 GiB takes three calls.
      const unsigned n = unsigned(qMin<qint64>(left, 1 << 30));
      if (gzwrite(static_cast<gzFile>(FGz), p, n) != int(n)) {
        int code = 0;
        const char *why = gzerror(static_cast<gzFile>(FGz), &code);
        Fail(QString::fromLocal8Bit(why ? why : "write failed"));
      }
      p += n;
      left -= n;
    }
  } else {
    try {
      FFile->WriteBuffer(Value.constData(), Value.size());
    } catch (const Exception &e) {
      Fail(e.Message());
    }
  }
  // Moved on only after the whole value is written. When a write fails, neither the position nor
  // the caller's marker is touched.
  FPosition += Value.size();
  Marker = MakeMarker(offset, Value.size());
}

// ---------------------------------------------------------------------------
// TAbstractMetaData

TAbstractMetaData::TAbstractMetaData() = default;

TAbstractMetaData::~TAbstractMetaData() = default;

void TAbstractMetaData::SetBlobFileName(const QString &Value) {
  // File names are compared exactly: on this system data.blo and Data.blo
  // are two files.
  if (Value == FBlobFileName && (FBlobFile || Value.isEmpty()))
    return;
  // The old file is moved out first, so FBlobFile is already null if Close throws, and it is
  // finished before the new one is created.
  if (FBlobFile) {
    std::unique_ptr<TBaseCompressedBlobFile> old = std::move(FBlobFile);
    old->Close();
  }
  FBlobFileName = Value;
  // A new file needs its own SET BLOBFILE statement in the script.
  FBlobFileAnnounced = false;
  // Compression and its level are read at this moment, so set them before the name. If the file
  // cannot be created FBlobFile stays null, and setting the same name again makes another try.
  if (!Value.isEmpty())
    FBlobFile =
        std::make_unique<TBaseCompressedBlobFile>(Value, FCompressionLevel, FCompressBlobFile);
}

QString TAbstractMetaData::StatementTerminator() const {
  // GO is recognised only on a line of its own, so the line break belongs to the terminator.
  return FScriptType == dstMS ? CRLF + QStringLiteral("GO") : QStringLiteral(";");
}

QString TAbstractMetaData::GetCommitStatement() const {
  const QString word = (FScriptType == dstIB || FScriptType == dstOra)
                           ? QStringLiteral("COMMIT WORK")
                           : QStringLiteral("COMMIT");
  return word + StatementTerminator();
}

QString TAbstractMetaData::GetStartTranStatementIfNeed() const {
  QString word;
  if (FScriptType == dstMS)
    word = QStringLiteral("BEGIN TRANSACTION");
  else if (FScriptType == dstPg)
    word = QStringLiteral("BEGIN");
  // An empty result means the dialect needs no opening statement; closeBlock then writes no line
  // for it.
  return word.isEmpty() ? word : word + StatementTerminator();
}

bool TAbstractMetaData::IsMultiInsertValuesSupported() const {
  // The last comparison depends on the order of the TDataScriptType values: a dialect placed after
  // dstPg counts as unsupported until this line is changed.
  return FScriptType != dstIB && FScriptType != dstOra && FScriptType <= dstPg;
}

QString TAbstractMetaData::QuoteObjectName(const QString &Name) const {
  if (Name.isEmpty())
    return Name;
  // MySQL names go to its own quoting helpers. With FQuoteIdentifiers off, the second one adds
  // quotes only where they are needed.
  if (FScriptType == dstMy)
    return FQuoteIdentifiers ? QuoteNameForServerVersion(Name, ServerVersion())
                             : QuoteMySqlIdentifierIfNeeded(Name, false);
  if (!FQuoteIdentifiers && IsPlainIdentifier(Name))
    return Name;
  // The closing character is doubled within the name: a]b becomes [a]]b]. The quote form below
  // works the same way.
  if (FScriptType == dstMS)
    return u'[' + QString(Name).replace(u']', QStringLiteral("]]")) + u']';
  return u'"' + QString(Name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString TAbstractMetaData::QuoteTableName(const QString &Name) const {
  // For MySQL a dot is taken as part of the name. Elsewhere each part is quoted by itself, so that
  // dbo.my table becomes dbo.[my table] for SQL Server when plain names stay unquoted.
  if (FScriptType == dstMy || !Name.contains(u'.'))
    return QuoteObjectName(Name);
  QStringList parts = Name.split(u'.');
  for (QString &p : parts)
    p = QuoteObjectName(p);
  return parts.join(u'.');
}

QString TAbstractMetaData::CommentText(const QString &Text) const {
  // one line, and the text (a table name, say) must not end the comment early
  QString line = QString(Text).replace(u'\r', u' ').replace(u'\n', u' ');
  if (FScriptType == dstDB2)
    return QStringLiteral("-- ") + line;
  return QStringLiteral("/* ") + line.replace(QStringLiteral("*/"), QStringLiteral("* /")) +
         QStringLiteral(" */");
}

void TAbstractMetaData::WriteBufToStream(const QString &Text, TStream *Stream) const {
  if (!Stream || Text.isEmpty())
    return;
  if (FOutputCharset == ctUndefined || FOutputCharset == ctUnicode || FOutputCharset == ctUtf16) {
    QByteArray bytes(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    // utf16() gives the units in the machine's byte order, while the script is little-endian: "A"
    // has to be written as 41 00. A big-endian machine therefore swaps each pair.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
      for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    Stream->WriteBuffer(bytes.constData(), bytes.size());
    return;
  }
  QByteArray bytes;
  if (FOutputCharset == ctUtf8) {
    // UTF-8 can hold every Unicode character, so this way needs no error for characters that do
    // not fit.
    bytes = Text.toUtf8();
  } else {
    // A character the script's character set cannot hold would become "?"
    // in the data: the extraction fails instead.
    try {
      bytes = UnicodeToEncoding(Text, FOutputCharset, true);
    } catch (const ECharsetEncodingError &e) {
      throw EExtractDataError(
          QStringLiteral("The script's character set %1 cannot hold the data (%2); choose a "
                         "Unicode character set for the script.")
              .arg(GetEncodingDisplayName(FOutputCharset), e.Message()));
    }
  }
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

bool TAbstractMetaData::IsAutoIncField(const TField *Field) const {
  if (!Field)
    return false;
  if (Field->DataType() == ftAutoInc)
    return true;
  // A BIGINT or unsigned auto-increment column has no field type of its
  // own: the query's column description tells.
  if (auto *query = dynamic_cast<const TZDataset *>(Field->DataSet()))
    if (const TFieldDesc *desc = query->FieldDescOf(Field))
      return desc->AutoType == atAutoInc;
  return false;
}

QString TAbstractMetaData::StringLiteral(QString Text, bool FromStringField) const {
  // Tabs and line breaks are below 32 too, so they also become blanks. Text the program formatted
  // itself, such as a date, passes false and is left alone.
  if (FReplaceNonPrintToSpace && FromStringField)
    for (QChar &c : Text)
      if (c.unicode() < 32)
        c = u' ';
  if (FScriptType == dstMy)
    return EscapeMySqlString(Text, true, FEscapeMode);
  // Other dialects have the quote doubled: it's becomes 'it''s'. Backslashes are not touched.
  return u'\'' + Text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString TAbstractMetaData::BlobLiteral(const TField *Field, const QByteArray &Bytes) {
  // Only the BLOB types go to the file. ftBytes and ftVarBytes values stay literals in the script
  // even with FBlobIntoFile set.
  if (FBlobIntoFile && IsBlobFieldType(Field->DataType())) {
    if (!FBlobFile)
      throw EBlobFileError(BlobFileErrorText() + QStringLiteral(" The BLOB file is not set."));
    QString marker;
    FBlobFile->Execute(Bytes, marker);
    // Tells ExtractDataSet that a marker was produced, so that it can name the file in the script
    // before that marker appears.
    FBlobWritten = true;
    return marker;
  }
  // The limit counts the value's own bytes; its hexadecimal text is twice as long. A limit of 0
  // means none.
  if (FMaxBlobSize > 0 && Bytes.size() > FMaxBlobSize)
    throw EExtractDataError(
        QStringLiteral("The value of the field %1 holds %2 bytes, more than the %3 bytes a value "
                       "may have in the script; write BLOB data into a BLOB file instead.")
            .arg(Field->FieldName())
            .arg(Bytes.size())
            .arg(FMaxBlobSize));
  // A hexadecimal literal without digits, such as a bare 0x, is not valid in MySQL, so an empty
  // value becomes an empty string.
  if (Bytes.isEmpty())
    return QStringLiteral("''");
  const QString hex = QString::fromLatin1(Bytes.toHex().toUpper());
  // The bytes 0A FF become 0x0AFF, HEXTORAW('0AFF'), decode('0AFF', 'hex') or X'0AFF', depending
  // on the dialect.
  switch (FScriptType) {
  case dstMy:
  case dstMS:
    return QStringLiteral("0x") + hex;
  case dstOra:
    return QStringLiteral("HEXTORAW('") + hex + QStringLiteral("')");
  case dstPg:
    return QStringLiteral("decode('") + hex + QStringLiteral("', 'hex')");
  default:
    return QStringLiteral("X'") + hex + u'\'';
  }
}

QString TAbstractMetaData::DateTimeLiteral(const TField *Field, const QVariant &Stored) const {
  const TFieldType t = Field->DataType();
  // A first guess from the field type; the field's class, tested next, overrides it.
  TSqlValueType type = t == ftDate ? svtDate : t == ftTime ? svtTime : svtDateTime;
  // the SQL date-time fields are variant fields: their class tells the kind
  if (dynamic_cast<const TSqlDateField *>(Field))
    type = svtDate;
  else if (dynamic_cast<const TSqlTimeField *>(Field) ||
           dynamic_cast<const TSqlTimeIntervalField *>(Field) || VarIsSqlTimeInterval(Stored))
    type = svtTime;
  else if (dynamic_cast<const TSqlDateTimeField *>(Field))
    type = svtDateTime;
  // Starts with all parts zero, so whatever a source does not supply, such as the date of a pure
  // time, stays zero.
  TSqlDateTime value{};
  bool haveValue = false;
  if (VarIsSqlDateTime(Stored)) {
    value = VarToSqlDateTime(Stored);
    haveValue = true;
  } else if (VarIsSqlTimeInterval(Stored)) {
    value = VarToSqlTimeInterval(Stored);
    haveValue = true;
  } else if (Stored.typeId() == QMetaType::QString) {
    // The server's own text: read it as the SQL value, so that zero dates,
    // times beyond 24 hours and fractions survive.
    const QString text = Stored.toString().trimmed();
    const auto tryRead = [&](TSqlDateTime (*read)(const QString &)) {
      try {
        value = read(text);
        return true;
      } catch (const Exception &) {
        return false;
      }
    };
    // A time is read as a time only. A date may also come as a date with a time, and the other way
    // round, so the second reader is tried when the first one fails.
    if (type == svtTime)
      haveValue = tryRead(SqlTextToSqlTime);
    else if (type == svtDate)
      haveValue = tryRead(SqlTextToSqlDate) || tryRead(SqlTextToSqlDateTime);
    else
      haveValue = tryRead(SqlTextToSqlDateTime) || tryRead(SqlTextToSqlDate);
    // Text that no reader accepts is written quoted as it came, so it is not lost.
    if (!haveValue)
      return StringLiteral(text, false);
  }
  if (!haveValue) {
    // Reached when the value is neither an SQL date-time nor text. The Windows format needs
    // separate parts, so the field's Qt value is taken apart; otherwise the general literal writer
    // further down does the work.
    if (FWindowsDatetime) {
      const QVariant v = Field->ValueOf(Stored);
      if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate ||
          v.typeId() == QMetaType::QTime) {
        const QDate d = v.typeId() == QMetaType::QTime ? QDate() : v.toDate();
        const QTime tm = v.typeId() == QMetaType::QDate   ? QTime(0, 0)
                         : v.typeId() == QMetaType::QTime ? v.toTime()
                                                          : v.toDateTime().time();
        if (d.isValid() && type != svtTime) {
          value.Year = int16_t(d.year());
          value.Month = uint8_t(d.month());
          value.Day = uint8_t(d.day());
        }
        if (tm.isValid()) {
          value.Hour = int16_t(tm.hour());
          value.Minute = int8_t(tm.minute());
          value.Second = int8_t(tm.second());
          // From milliseconds to nanoseconds: 250 becomes 250000000.
          value.Fractions = tm.msec() * 1000000;
        }
        haveValue = true;
      }
    }
    if (!haveValue) {
      TSqlLiteralOptions options;
      options.EscapeMode = FEscapeMode;
      return FieldValueToSqlLiteral(Stored, type, options);
    }
  }
  // At most six digits, that is microseconds, are asked for.
  const int digits = qMin(6, SqlFractionDigits(value.Fractions));
  QString text;
  if (FWindowsDatetime) {
    const TFormatSettings &fs = GetSqlDateTimeFormatSettings();
    if (type == svtDate)
      text = SqlDateToStr(value, fs);
    else if (type == svtTime)
      text = SqlTimeToStr(value, digits, fs);
    else
      text = SqlDateTimeToStr(value, digits, fs);
  } else if (type == svtDate) {
    text = SqlDateToSqlText(value);
  } else if (type == svtTime) {
    text = SqlTimeToSqlText(value, digits);
  } else {
    text = SqlDateTimeToSqlText(value, digits);
  }
  return StringLiteral(text, false);
}

QString TAbstractMetaData::FieldValueText(const TField *Field) {
  if (!Field)
    return QStringLiteral("NULL");
  QVariant stored;
  TDataSet *ds = Field->DataSet();
  // No dataset, no data and a null value all end as NULL, so the code below can rely on a stored
  // value.
  if (!ds || !ds->GetFieldData(Field, stored) || !stored.isValid() || VarIsNull(stored))
    return QStringLiteral("NULL");
  const TFieldType t = Field->DataType();
  if (IsBinaryFieldType(t)) {
    // With BLOB extraction switched off the column stays in the statement and holds NULL, which
    // keeps the values in step with the field list.
    if (IsBlobFieldType(t) && !FExtractBLOBData)
      return QStringLiteral("NULL");
    const QByteArray bytes = stored.typeId() == QMetaType::QByteArray
                                 ? stored.toByteArray()
                                 : Field->ValueOf(stored).toByteArray();
    return BlobLiteral(Field, bytes);
  }
  // The stored value is tested as well as the field, because the SQL date-time kinds arrive in
  // variant fields whose type alone may not show it.
  if (IsDateTimeFieldType(t) || dynamic_cast<const TSqlDateTimeField *>(Field) ||
      VarIsSqlDateTime(stored) || VarIsSqlTimeInterval(stored))
    return DateTimeLiteral(Field, stored);
  const TSqlValueType numeric = NumericValueType(t);
  // A 64-bit field may keep its value in another form than the one it
  // gives (a BIT column's bits as the signed number): the field's value.
  if (t == ftLargeint &&
      (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int))
    stored = Field->ValueOf(stored);
  if (numeric != svtAuto) {
    TSqlLiteralOptions options;
    options.EscapeMode = FEscapeMode;
    // PostgreSQL does not take the integers 0 and 1 for a boolean column, so the words are
    // written.
    if (numeric == svtBoolean && FScriptType == dstPg) {
      const QString b = FieldValueToSqlLiteral(stored, svtBoolean, options);
      return b == u"0" ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    }
    try {
      return FieldValueToSqlLiteral(stored, numeric, options);
    } catch (const ESqlLiteralError &e) {
      // Wrapped again so that the message names the field the value came from.
      throw EExtractDataError(QStringLiteral("The value of the field %1 cannot be written: %2")
                                  .arg(Field->FieldName(), e.Message()));
    }
  }
  // Character data and everything else: a quoted string literal.
  QString text;
  if (stored.typeId() == QMetaType::QByteArray)
    text = Field->ValueOf(stored).toString();
  else if (stored.typeId() == QMetaType::QString)
    text = stored.toString();
  else
    text = Field->TextOfStored(stored);
  return StringLiteral(text, true);
}

QString TAbstractMetaData::GetNativeInsertStatement(const QString &Table, const QString &Fields,
                                                    const QString &Values) {
  // This program's own server is MySQL: its native form is the MySQL one.
  if (GetServerType() != dstMy)
    return QString();
  return QStringLiteral("INSERT INTO %1 (%2) VALUES").arg(Table, Fields) + CRLF + Values +
         QStringLiteral(";");
}

QString TAbstractMetaData::GetNativeCreateStatement(TDataSet *, const QStringList &,
                                                    const QString &, const QString &) {
  return QString();
}

void TAbstractMetaData::GetInsertStatement(const QString &Table, const QString &Fields,
                                           QString &Result, const QString &Values) {
  // The native form is tried only when the script is meant for the same kind of server as the
  // source.
  if (GetServerType() == FScriptType) {
    Result = GetNativeInsertStatement(Table, Fields, Values);
    if (!Result.isEmpty())
      return;
  }
  // Values come with their parentheses already, which lets one string carry several rows.
  Result = QStringLiteral("INSERT INTO ") + Table + CRLF + QStringLiteral("  (") + Fields + u')' +
           CRLF + QStringLiteral("VALUES ") + Values + StatementTerminator();
}

QString TAbstractMetaData::GetFieldTypeText(const TField *Field) const {
  const TFieldType t = Field->DataType();
  // Fields that report no size get 255, so that no VARCHAR(0) is written.
  const int size = Field->Size() > 0 ? Field->Size() : 255;
  const TDataScriptType d = FScriptType;
  // A MySQL result's column as the server describes it: the bits of a BIT
  // column, which a signed BIGINT cannot hold with the top one set, and the
  // digits of a second's fraction, which a plain DATETIME or TIME rounds away.
  if (d == dstMy)
    if (auto *query = dynamic_cast<const TZDataset *>(Field->DataSet()))
      if (const TFieldDesc *desc = query->FieldDescOf(Field)) {
        constexpr int kMySqlTypeBit = 16;
        if (t == ftLargeint && query->OriginalTypeOf(desc) == kMySqlTypeBit && desc->Length >= 1 &&
            desc->Length <= 64)
          return QStringLiteral("BIT(%1)").arg(desc->Length);
        if ((t == ftTime || t == ftDateTime || t == ftTimeStamp) && desc->Decimals >= 1 &&
            desc->Decimals <= 6)
          return (t == ftTime ? QStringLiteral("TIME(%1)") : QStringLiteral("DATETIME(%1)"))
              .arg(desc->Decimals);
      }
  switch (t) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftGuid:
    if (d == dstOra)
      return QStringLiteral("VARCHAR2(%1)").arg(size);
    if (d == dstMS && (t == ftWideString || t == ftFixedWideChar))
      return QStringLiteral("NVARCHAR(%1)").arg(size);
    return QStringLiteral("VARCHAR(%1)").arg(size);
  case ftSmallint:
  case ftShortint:
  case ftByte:
    return QStringLiteral("SMALLINT");
  case ftInteger:
  case ftWord:
  case ftAutoInc:
    return d == dstOra  ? QStringLiteral("NUMBER(10)")
           : d == dstMy ? QStringLiteral("INT")
                        : QStringLiteral("INTEGER");
  case ftLargeint:
  case ftLongWord:
    // The largest signed 64-bit number, 9223372036854775807, has 19 digits. ftLongWord shares the
    // case because an unsigned 32-bit value can exceed INTEGER.
    return d == dstOra ? QStringLiteral("NUMBER(19)") : QStringLiteral("BIGINT");
  case ftBoolean:
    return d == dstPg   ? QStringLiteral("BOOLEAN")
           : d == dstMS ? QStringLiteral("BIT")
           : d == dstMy ? QStringLiteral("TINYINT(1)")
                        : QStringLiteral("SMALLINT");
  case ftFloat:
  case ftExtended:
  case ftSingle:
    return d == dstMy                  ? QStringLiteral("DOUBLE")
           : d == dstMS || d == dstOra ? QStringLiteral("FLOAT")
                                       : QStringLiteral("DOUBLE PRECISION");
  case ftCurrency:
    return d == dstMS ? QStringLiteral("MONEY") : QStringLiteral("NUMERIC(19,4)");
  case ftBCD:
  case ftFMTBcd: {
    // Used when the field class gives no precision. Size serves as the number of decimals below,
    // and a negative one is raised to 0.
    int precision = 18;
    if (auto *f = dynamic_cast<const TFMTBCDField *>(Field); f && f->Precision() > 0)
      precision = f->Precision();
    else if (auto *b = dynamic_cast<const TBCDField *>(Field); b && b->Precision() > 0)
      precision = b->Precision();
    return QStringLiteral("DECIMAL(%1,%2)").arg(precision).arg(qMax(0, Field->Size()));
  }
  case ftDate:
    return QStringLiteral("DATE");
  case ftTime:
    // Oracle has no TIME type; its DATE also holds the time of day.
    return d == dstOra ? QStringLiteral("DATE") : QStringLiteral("TIME");
  case ftDateTime:
  case ftTimeStamp:
  case ftOraTimeStamp:
  case ftTimeStampOffset:
    return d == dstMy || d == dstMS ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
  case ftBytes:
  case ftVarBytes:
    // RAW is capped at 2000 bytes here: a field of 4000 gives RAW(2000).
    return d == dstPg    ? QStringLiteral("BYTEA")
           : d == dstOra ? QStringLiteral("RAW(%1)").arg(qMin(size, 2000))
           : d == dstIB  ? QStringLiteral("BLOB")
                         : QStringLiteral("VARBINARY(%1)").arg(size);
  case ftMemo:
  case ftWideMemo:
  case ftFmtMemo:
  case ftOraClob:
    return d == dstMy   ? QStringLiteral("LONGTEXT")
           : d == dstMS ? QStringLiteral("NVARCHAR(MAX)")
           : d == dstPg ? QStringLiteral("TEXT")
           : d == dstIB ? QStringLiteral("BLOB SUB_TYPE TEXT")
                        : QStringLiteral("CLOB");
  default:
    if (IsBlobFieldType(t))
      return d == dstMy   ? QStringLiteral("LONGBLOB")
             : d == dstMS ? QStringLiteral("VARBINARY(MAX)")
             : d == dstPg ? QStringLiteral("BYTEA")
                          : QStringLiteral("BLOB");
    return d == dstOra ? QStringLiteral("VARCHAR2(%1)").arg(size)
                       : QStringLiteral("VARCHAR(%1)").arg(size);
  }
}

namespace {

// The fields an extraction writes and the names the script gives them.
void ResolveFields(TDataSet *DataSet, const QStringList &FieldNames, QList<TField *> &Fields,
                   QStringList &Names) {
  Fields.clear();
  Names.clear();
  // A list as long as the dataset's field count is taken to mean all fields: its names and order
  // are not looked at, and invisible fields are left out. A shorter list is followed exactly, so
  // it can also name an invisible field.
  if (FieldNames.isEmpty() || FieldNames.size() == DataSet->FieldCount()) {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
      TField *f = DataSet->Fields()->Fields(i);
      if (!f->Visible())
        continue;
      Fields << f;
      Names << f->FieldName();
    }
    return;
  }
  for (const QString &raw : FieldNames) {
    const QString name = UnwrapFieldName(raw);
    TField *f = DataSet->FindField(name);
    if (!f)
      throw EExtractDataError(QStringLiteral("Field '%1' not found").arg(name));
    Fields << f;
    Names << name;
  }
}

} // namespace

void TAbstractMetaData::GetCreateStatement(TDataSet *DataSet, const QStringList &FieldNames,
                                           QString &Result, const QString &SourceTable,
                                           const QString &NewTable) {
  Result.clear();
  // As with INSERT, a server of the script's own kind may supply its native statement, and the
  // column list is built only if that comes back empty.
  if (GetServerType() == FScriptType) {
    Result = GetNativeCreateStatement(DataSet, FieldNames, SourceTable, NewTable);
    if (!Result.isEmpty())
      return;
  }
  if (!DataSet)
    return;
  if (!DataSet->Active())
    DataSet->Open();
  QList<TField *> fields;
  QStringList names;
  ResolveFields(DataSet, FieldNames, fields, names);
  QStringList columns;
  for (int i = 0; i < fields.size(); ++i)
    columns << QStringLiteral("   ") + QuoteObjectName(names[i]) + u' ' +
                   GetFieldTypeText(fields[i]);
  Result = QStringLiteral("CREATE TABLE ") + QuoteTableName(NewTable) + QStringLiteral(" (") +
           CRLF + columns.join(u',' + CRLF) + CRLF + u')' + StatementTerminator();
}

void TAbstractMetaData::ExtractDataSet(TStream *Stream, TDataSet *DataSet, const QString &Sql,
                                       const QStringList &FieldNames,
                                       const QString &SourceTableName,
                                       const QString &ScriptTableName) {
  if (!Stream || !DataSet)
    return;
  FAborted = false;
  // The byte order mark belongs at the very start, so several tables can be extracted one after
  // another into the same stream.
  if (Stream->Size() == 0)
    WriteEncodingBOM(Stream, FOutputCharset);
  if (!Sql.isEmpty())
    if (auto *query = dynamic_cast<TZDataset *>(DataSet)) {
      // Closing first makes the dataset count as inactive below, so it is opened with the new
      // statement and no position is remembered.
      query->Close();
      query->SetSql(Sql);
    }
  const bool wasActive = DataSet->Active();
  if (!wasActive)
    DataSet->Open();
  const QString tableName = ScriptTableName.isEmpty() ? SourceTableName : ScriptTableName;
  // A limited query delivers the source table page by page, and OpenNextBlock fetches the next
  // page when one runs out.
  const bool limited = !SourceTableName.isEmpty() && LimitedQuery(SourceTableName);
  TBookmark position;
  // Kept only for a dataset that was already open and is not paged, since reopening for each page
  // would leave nothing to return to.
  if (wasActive && !limited)
    position = DataSet->GetBookmark();

  QList<TField *> fields;
  QStringList names;
  ResolveFields(DataSet, FieldNames, fields, names);
  QStringList quotedNames;
  for (const QString &n : names)
    quotedNames << QuoteObjectName(n);
  const QString fieldText = quotedNames.join(QStringLiteral(", "));
  const QString table = QuoteTableName(tableName);
  const bool multi = FUseMultiInsert && IsMultiInsertValuesSupported();
  // A block size of 0 or less works as 1, which also suppresses the range comment.
  const int blockSize = qMax(1, FRecordBlockSize);

  // One block: its rows (with the zero auto-increment column of each, if
  // any), written when it closes so that its comment knows the row range.
  struct Row {
    QString Values;
    QString ZeroAutoInc;
  };
  QList<Row> block;
  int blockFirst = 0;
  int rowNo = 0;
  bool anyWritten = false;

  const auto updateZero = [&](const QString &column) {
    // MySQL normally replaces a 0 inserted into an auto-increment column by the next number. This
    // statement finds that row by the number just given and puts the 0 back.
    return QStringLiteral("UPDATE %1 SET %2=0 WHERE %2=LAST_INSERT_ID();").arg(table, column);
  };
  const auto closeBlock = [&]() {
    if (block.isEmpty())
      return;
    QString out;
    // The range comes from the first row's number and the block's size: 100 rows from row 101 on
    // read "Records 101 - 200".
    if (FInsertComments && blockSize > 1)
      out += CommentText(QStringLiteral("Data for the '%1' table  (Records %2 - %3)")
                             .arg(tableName)
                             .arg(blockFirst)
                             .arg(blockFirst + block.size() - 1)) +
             CRLF + CRLF;
    if (FCommitBlock) {
      const QString start = GetStartTranStatementIfNeed();
      if (!start.isEmpty())
        out += start + CRLF;
    }
    QString statement;
    if (multi) {
      QStringList rows;
      for (const Row &r : block)
        rows << QStringLiteral("  ") + r.Values;
      GetInsertStatement(table, fieldText, statement, rows.join(u',' + CRLF));
      out += statement + CRLF;
      // Only the last row can carry a zero column, because the loop closes the block right after
      // adding such a row.
      if (!block.last().ZeroAutoInc.isEmpty())
        out += updateZero(block.last().ZeroAutoInc) + CRLF;
    } else {
      // Here each row has its own INSERT, so its UPDATE can follow at once and the block need not
      // be split.
      for (const Row &r : block) {
        GetInsertStatement(table, fieldText, statement,
                           FScriptType == GetServerType() && FScriptType == dstMy
                               ? QStringLiteral("  ") + r.Values
                               : r.Values);
        out += statement + CRLF;
        if (!r.ZeroAutoInc.isEmpty())
          out += updateZero(r.ZeroAutoInc) + CRLF;
      }
    }
    if (FCommitBlock)
      out += GetCommitStatement() + CRLF;
    out += CRLF;
    WriteBufToStream(out, Stream);
    anyWritten = true;
    block.clear();
  };

  DataSet->DisableControls();
  bool started = false;
  try {
    if (OnExtractDataStart)
      OnExtractDataStart(this, tableName);
    // Set after the start event came through, so the handler below sends a finish event only for a
    // start that succeeded.
    started = true;
    int rowsInPage = 0;
    // a dataset just opened stands on its first row already; a forward-only
    // one would skip that row on a First()
    if (!DataSet->Bof())
      DataSet->First();
    for (;;) {
      if (DataSet->Eof()) {
        // The extraction is over when the data is not paged or the page brought no row. A page
        // with rows may be followed by another, and rowNo, the rows handled so far, tells
        // OpenNextBlock where to go on.
        if (!limited || rowsInPage == 0)
          break;
        if (!OpenNextBlock(DataSet, SourceTableName, rowNo, FieldNames))
          break;
        // The field pointers are fetched again, since reopening the dataset may have replaced
        // them.
        ResolveFields(DataSet, FieldNames, fields, names);
        rowsInPage = 0;
        DataSet->First();
        if (DataSet->Eof())
          break;
      }
      ++rowNo;
      ++rowsInPage;
      bool abort = false;
      if (OnExtractData)
        OnExtractData(this, tableName, abort, rowNo);
      if (abort) {
        // The block still being gathered is dropped, while blocks already written stay in the
        // stream.
        FAborted = true;
        break;
      }
      QStringList values;
      QString zeroColumn;
      for (int i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        FBlobWritten = false;
        QString v = FieldValueText(f);
        // Written straight to the stream while the current block is still in memory, so SET
        // BLOBFILE comes before the first marker. It appears once for each file.
        if (FBlobWritten && !FBlobFileAnnounced) {
          FBlobFileAnnounced = true;
          const QString name = FScriptType == dstMy
                                   ? EscapeMySqlString(FBlobFileName, false, FEscapeMode)
                                   : QString(FBlobFileName).replace(u'\'', QStringLiteral("''"));
          WriteBufToStream(
              CommentText(QStringLiteral("Opening the file containing data for BLOB fields")) +
                  CRLF + CRLF + QStringLiteral("SET BLOBFILE '%1'").arg(name) +
                  StatementTerminator() + CRLF + CRLF,
              Stream);
        }
        // the literal, not the field's number: an unsigned BIGINT beyond the
        // signed range reads as 0 through AsLargeInt
        if (FScriptType == dstMy && v == u"0" && IsAutoIncField(f))
          zeroColumn = QuoteObjectName(names[i]);
        values << v;
      }
      Row row{u'(' +
                  values.join(FScriptType == dstMy ? QStringLiteral(",") : QStringLiteral(", ")) +
                  u')',
              zeroColumn};
      // A row whose auto-increment column holds 0 ends its INSERT, so that
      // LAST_INSERT_ID() in the UPDATE after it names that row alone.
      if (!zeroColumn.isEmpty() && multi)
        closeBlock();
      // A full block is written when the next row arrives, or after the loop for the last one.
      // With a size of 100 and 250 rows the blocks are 1 - 100, 101 - 200 and 201 - 250.
      if (block.size() >= blockSize)
        closeBlock();
      if (block.isEmpty())
        blockFirst = rowNo;
      block << row;
      if (!zeroColumn.isEmpty() && multi)
        closeBlock();
      DataSet->Next();
    }
    if (!FAborted)
      closeBlock();
    // Without a commit for each block, these two dialects get one at the end, provided something
    // was written and the user did not abort.
    if (!FAborted && !FCommitBlock && anyWritten && (FScriptType == dstIB || FScriptType == dstOra))
      WriteBufToStream(GetCommitStatement() + CRLF + CRLF, Stream);
  } catch (...) {
    // The controls were disabled before the try block, so they must be enabled here as well, or
    // the bound views would stay frozen after an error.
    DataSet->EnableControls();
    if (started && OnExtractDataFinish)
      OnExtractDataFinish(this, tableName);
    throw;
  }
  // Puts the user back on the row that was current before, while the controls are still disabled,
  // so the walk through the data does not show.
  if (!position.isEmpty() && DataSet->BookmarkValid(position))
    DataSet->GotoBookmark(position);
  DataSet->EnableControls();
  if (OnExtractDataFinish)
    OnExtractDataFinish(this, tableName);
}

#include "exportlib/formats/Outfeed4SQL.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Outfeed4Common;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSection = QStringLiteral("SQL");

bool IsBinaryValueType(TOutfeedFieldType type) {
  using F = TOutfeedFieldType;
  switch (type) {
  case F::ftBytes:
  case F::ftVarBytes:
  case F::ftBlob:
  case F::ftGraphic:
  case F::ftFmtMemo:
  case F::ftParadoxOle:
  case F::ftDBaseOle:
  case F::ftTypedBinary:
  case F::ftArray:
  case F::ftOraBlob:
  case F::ftOraClob:
    return true;
  default:
    return false;
  }
}

// Wraps a name part in quotes, doubling the closing quote inside it.
QString Wrap(const QString &part, QChar open, QChar close) {
  QString inner = part;
  inner.replace(close, QString(2, close));
  return open + inner + close;
}

// Quoting by parts: each part between "." in quotes unless it already is.
QString QuoteParts(const QString &name, QChar open, QChar close) {
  if (name.isEmpty() || name.startsWith(open))
    return name;
  QStringList parts;
  for (const QString &part : name.split(u'.', Qt::SkipEmptyParts))
    parts << (part.size() > 1 && part.startsWith(open) && part.endsWith(close)
                  ? part
                  : Wrap(part, open, close));
  return parts.join(u'.');
}

// As the client library escapes a string for a literal in quotes.
QString MySqlEscaped(const QString &text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    switch (c.unicode()) {
    case 0:
      out += QStringLiteral("\\0");
      break;
    case '\n':
      out += QStringLiteral("\\n");
      break;
    case '\r':
      out += QStringLiteral("\\r");
      break;
    case '\\':
      out += QStringLiteral("\\\\");
      break;
    case '\'':
      out += QStringLiteral("\\'");
      break;
    case '"':
      out += QStringLiteral("\\\"");
      break;
    case 26:
      out += QStringLiteral("\\Z");
      break;
    default:
      out += c;
    }
  }
  return out;
}

// The exact digits of a value that needs no format: integers and exact
// decimals as they are, floating values in the shortest form that reads
// back as the same number. Empty when the value is of another kind.
QString ExactNumber(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::ULongLong:
    return QString::number(v.toULongLong());
  case QMetaType::LongLong:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return QString::number(v.toLongLong());
  case QMetaType::Double:
  case QMetaType::Float: {
    const double d = v.toDouble();
    if (!std::isfinite(d))
      return QString();
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QString s = v.toString().trimmed();
    // an exact decimal: digits with at most a sign and a point
    static const QRegularExpression decimal(QStringLiteral("^[-+]?\\d+(\\.\\d*)?$"));
    return decimal.match(s).hasMatch() ? s : QString();
  }
  default:
    return QString();
  }
}

} // namespace

TOutfeed4SQL::TOutfeed4SQL(QObject *AOwner) : TOutfeed4FormatTextSQL(AOwner) {
  // The formats a script needs: "null", no grouping, a point, and dates
  // year first, which every dialect reads whatever the locale.
  TOutfeedFormats *f = Formats();
  f->SetNULLString(QStringLiteral("null"));
  f->SetDecimalSeparator(u'.');
  f->SetIntegerFormat(QStringLiteral("0"));
  f->SetFloatFormat(f->IntegerFormat() + QStringLiteral(".########"));
  f->SetCurrencyFormat(f->FloatFormat());
  f->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  f->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  f->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

void TOutfeed4SQL::SetNullValue(const QString &value) {
  if (Formats()->NULLString() != value)
    Formats()->SetNULLString(value);
}

void TOutfeed4SQL::SetCustomScriptTypeValue(int value) {
  if (value >= qstAnsi && value <= qstPg)
    FCustomScriptType = TOutfeedScriptType(value);
}

QString TOutfeed4SQL::GetTerminator() const {
  return FCustomScriptType == qstMS ? kCrLf + QStringLiteral("GO") : QStringLiteral(";");
}

QString TOutfeed4SQL::GetCommitStatement() const {
  QString text;
  switch (FCustomScriptType) {
  case qstAnsi:
    text = FCommitStatement;
    break;
  case qstIB:
  case qstOra:
    text = QStringLiteral("COMMIT WORK");
    break;
  default:
    text = QStringLiteral("COMMIT");
  }
  const QString term = GetTerminator();
  if (!text.isEmpty() && (term.size() != 1 || text.back() != term.front()))
    text += term;
  return text;
}

QString TOutfeed4SQL::GetBeginTransaction() {
  QString text;
  if (FCustomScriptType == qstMS)
    text = QStringLiteral("BEGIN TRANSACTION") + GetTerminator();
  else if (FCustomScriptType == qstPg)
    text = QStringLiteral("BEGIN") + GetTerminator();
  FOpenTran = true;
  return text;
}

QString TOutfeed4SQL::QuoteName(const QString &Name) const {
  switch (FCustomScriptType) {
  case qstIB:
    if (FIBDialect != 3)
      return Name;
    return QuoteParts(Name, u'"', u'"');
  case qstAnsi:
  case qstDB2:
  case qstOra:
    return QuoteParts(Name, u'"', u'"');
  case qstMS:
    return QuoteParts(Name, u'[', u']');
  case qstMy:
    if (Name.size() > 1 && Name.startsWith(u'`') && Name.endsWith(u'`'))
      return Name;
    return Wrap(Name, u'`', u'`');
  case qstPg: {
    const qsizetype point = Name.indexOf(u'.');
    const qsizetype paren = Name.indexOf(u'(');
    const bool hasSchema = point >= 0 && (paren < 0 || paren > point) && point + 1 < Name.size();
    const QString object = hasSchema ? Name.mid(point + 1) : Name;
    const QString quotedObject = object.startsWith(u'"') ? object : Wrap(object, u'"', u'"');
    if (!hasSchema)
      return quotedObject;
    const QString schema = Name.left(point);
    if (schema.startsWith(u'"'))
      return schema + u'.' + quotedObject;
    return Wrap(schema, u'"', u'"') + u'.' + quotedObject;
  }
  }
  return Name;
}

TOutfeedFieldType TOutfeed4SQL::FieldTypeOf(const TOutfeedColumn *column) const {
  using F = TOutfeedFieldType;
  if (ExportSource() == esDataSet || ExportSource() == esDBGrid)
    return column->FieldType();
  switch (column->ColType()) {
  case ectInteger:
    return F::ftInteger;
  case ectBigint:
    return F::ftLargeint;
  case ectFloat:
    return F::ftFloat;
  case ectCurrency:
    return F::ftCurrency;
  case ectDate:
    return F::ftDate;
  case ectTime:
    return F::ftTime;
  case ectDateTime:
    return F::ftDateTime;
  case ectString:
    return column->IsBlob() ? F::ftBlob : column->IsMemo() ? F::ftMemo : F::ftString;
  case ectBoolean:
    return F::ftBoolean;
  case ectNumeric:
    return F::ftBCD;
  default:
    return F::ftUnknown;
  }
}

QString TOutfeed4SQL::GetColumnSQLType(const TOutfeedColumn *Column) const {
  using F = TOutfeedFieldType;
  const F type = FieldTypeOf(Column);
  const int n = Column->Length();
  auto varchar = [n](int limit, const QString &otherwise) {
    return n > 0 && n <= limit ? QStringLiteral("VARCHAR(%1)").arg(n) : otherwise;
  };
  const bool blobRange = type >= F::ftBlob && type <= F::ftTypedBinary;
  switch (FCustomScriptType) {
  case qstAnsi:
    switch (type) {
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
    case F::ftLargeint:
      return QStringLiteral("INTEGER");
    case F::ftBoolean:
      return QStringLiteral("BOOLEAN");
    case F::ftFloat:
      return QStringLiteral("FLOAT");
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd:
      return QStringLiteral("DOUBLE PRECISION");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
      return QStringLiteral("TIME");
    case F::ftDateTime:
    case F::ftTimeStamp:
      return QStringLiteral("TIMESTAMP");
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftArray:
    case F::ftOraBlob:
    case F::ftOraClob:
    case F::ftVariant:
      return QStringLiteral("TEXT");
    default:
      return blobRange ? QStringLiteral("TEXT") : varchar(254, QStringLiteral("TEXT"));
    }
  case qstDB2:
    switch (type) {
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
      return QStringLiteral("INTEGER");
    case F::ftBoolean:
      return QStringLiteral("BOOLEAN");
    case F::ftFloat:
      return QStringLiteral("FLOAT");
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd:
      return QStringLiteral("NUMERIC(24,4)");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
      return QStringLiteral("TIME");
    case F::ftDateTime:
    case F::ftTimeStamp:
      return QStringLiteral("TIMESTAMP");
    case F::ftMemo:
    case F::ftVariant:
      return QStringLiteral("CLOB");
    case F::ftLargeint:
      return QStringLiteral("BIGINT");
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftBlob:
    case F::ftWideString:
    case F::ftArray:
    case F::ftOraBlob:
    case F::ftOraClob:
      return QStringLiteral("BLOB");
    default:
      return type >= F::ftGraphic && type <= F::ftTypedBinary
                 ? QStringLiteral("BLOB")
                 : varchar(254, QStringLiteral("BLOB"));
    }
  case qstIB:
    switch (type) {
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
    case F::ftLargeint:
      return QStringLiteral("INTEGER");
    case F::ftBoolean:
      return QStringLiteral("BOOLEAN");
    case F::ftFloat:
      return QStringLiteral("DOUBLE PRECISION");
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd:
      return QStringLiteral("NUMERIC (15,2)");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
      return QStringLiteral("TIME");
    case F::ftDateTime:
      return QStringLiteral("TIMESTAMP");
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftOraBlob:
    case F::ftOraClob:
    case F::ftVariant:
      return QStringLiteral("BLOB");
    default:
      return type >= F::ftBlob && type <= F::ftDBaseOle ? QStringLiteral("BLOB")
                                                        : varchar(254, QStringLiteral("BLOB"));
    }
  case qstMS:
    switch (type) {
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
      return QStringLiteral("INT");
    case F::ftBoolean:
      return QStringLiteral("CHAR(1)");
    case F::ftFloat:
      return QStringLiteral("FLOAT");
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd:
      return QStringLiteral("NUMERIC(15,2)");
    case F::ftDate:
    case F::ftTime:
    case F::ftDateTime:
      return QStringLiteral("DATETIME");
    case F::ftBytes:
      return QStringLiteral("BINARY(%1)").arg(n);
    case F::ftVarBytes:
      return QStringLiteral("VARBINARY(%1)").arg(n);
    case F::ftBlob:
    case F::ftGraphic:
    case F::ftOraBlob:
      return QStringLiteral("IMAGE");
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftOraClob:
      return QStringLiteral("TEXT");
    case F::ftWideString:
      return n > 8000 ? QStringLiteral("NTEXT") : QStringLiteral("NVARCHAR(%1)").arg(n);
    case F::ftLargeint:
      return QStringLiteral("BIGINT");
    case F::ftVariant:
      return QStringLiteral("SQL_VARIANT");
    case F::ftGuid:
      return QStringLiteral("NCHAR(%1)").arg(n);
    case F::ftTimeStamp:
      return QStringLiteral("TIMESTAMP");
    default:
      return varchar(254, QStringLiteral("TEXT"));
    }
  case qstMy:
    switch (type) {
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
      return QStringLiteral("INTEGER");
    case F::ftBoolean:
      return QStringLiteral("BOOLEAN");
    case F::ftFloat:
      return QStringLiteral("DOUBLE");
    case F::ftCurrency:
      return QStringLiteral("FLOAT(15,2)");
    case F::ftBCD:
    case F::ftFMTBcd:
      // An exact decimal keeps its digits where its size is known.
      if (Column->NumPrecision() > 0)
        return QStringLiteral("DECIMAL(%1,%2)").arg(Column->NumPrecision()).arg(Column->NumSize());
      return QStringLiteral("FLOAT(15,2)");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
      return QStringLiteral("TIME");
    case F::ftDateTime:
    case F::ftTimeStamp:
      return QStringLiteral("DATETIME");
    case F::ftOraBlob:
    case F::ftOraClob:
    case F::ftVariant:
      return QStringLiteral("LONGBLOB");
    case F::ftLargeint:
      return QStringLiteral("BIGINT");
    default:
      if (type >= F::ftBlob && type <= F::ftDBaseOle)
        return QStringLiteral("LONGBLOB");
      return n > 0 && n < 2048 ? QStringLiteral("VARCHAR(%1)").arg(n) : QStringLiteral("TEXT");
    }
  case qstOra:
    switch (type) {
    case F::ftSmallint:
    case F::ftInteger:
    case F::ftWord:
    case F::ftFloat:
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftAutoInc:
    case F::ftLargeint:
    case F::ftFMTBcd:
      return QStringLiteral("NUMBER");
    case F::ftBoolean:
      return QStringLiteral("CHAR(1)");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
    case F::ftDateTime:
    case F::ftTimeStamp:
      return QStringLiteral("TIMESTAMP");
    case F::ftMemo:
    case F::ftVariant:
      return QStringLiteral("CLOB");
    case F::ftWideString:
      return n > 0 && n <= 2000 ? QStringLiteral("NVARCHAR2(%1)").arg(n) : QStringLiteral("BLOB");
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftBlob:
    case F::ftArray:
    case F::ftOraBlob:
    case F::ftOraClob:
      return QStringLiteral("BLOB");
    default:
      return type >= F::ftGraphic && type <= F::ftTypedBinary
                 ? QStringLiteral("BLOB")
                 : varchar(254, QStringLiteral("BLOB"));
    }
  case qstPg:
    switch (type) {
    case F::ftUnknown:
    case F::ftString:
    case F::ftFixedChar:
      return varchar(254, QStringLiteral("TEXT"));
    case F::ftSmallint:
      return QStringLiteral("SMALLINT");
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
    case F::ftReference:
      return QStringLiteral("INTEGER");
    case F::ftBoolean:
      return QStringLiteral("BOOLEAN");
    case F::ftFloat:
      return QStringLiteral("DOUBLE PRECISION");
    case F::ftCurrency:
    case F::ftBCD:
    case F::ftFMTBcd:
      return QStringLiteral("NUMERIC(20,4)");
    case F::ftDate:
      return QStringLiteral("DATE");
    case F::ftTime:
      return QStringLiteral("TIME");
    case F::ftDateTime:
    case F::ftTimeStamp:
      return QStringLiteral("TIMESTAMP");
    case F::ftMemo:
    case F::ftGraphic:
    case F::ftFmtMemo:
    case F::ftWideString:
    case F::ftADT:
    case F::ftOraClob:
    case F::ftVariant:
    case F::ftInterface:
    case F::ftIDispatch:
    case F::ftGuid:
      return QStringLiteral("TEXT");
    case F::ftLargeint:
      return QStringLiteral("BIGINT");
    default:
      return type >= F::ftFixedWideChar ? varchar(254, QStringLiteral("TEXT"))
                                        : QStringLiteral("BYTEA");
    }
  }
  return QString();
}

QString TOutfeed4SQL::StringLiteral(const QString &text) const {
  if (FCustomScriptType == qstMy)
    return u'\'' + MySqlEscaped(text) + u'\'';
  QString doubled = text;
  doubled.replace(u'\'', QStringLiteral("''"));
  return u'\'' + doubled + u'\'';
}

QString TOutfeed4SQL::BinaryLiteral(const QString &bytes, const TOutfeedColumn *column) const {
  const TOutfeedFieldType type = FieldTypeOf(column);
  QString literal;
  switch (FCustomScriptType) {
  case qstAnsi:
    literal = FBinaryAsHex ? StringLiteral(BytesToHexLiteral(bytes, QStringLiteral("0x"), QString(),
                                                             std::numeric_limits<qint64>::max()))
                           : StringLiteral(bytes);
    break;
  case qstDB2:
    literal = BlobToDB2Literal(bytes);
    break;
  case qstIB:
    // The escaping doubles quotes, which fits a literal in quotes.
    literal = EscapeSQLText(bytes);
    if (!literal.startsWith(u'\''))
      literal = u'\'' + literal + u'\'';
    break;
  case qstMS:
    literal = type == TOutfeedFieldType::ftWideMemo ? StringLiteral(bytes) : BlobToHex0x(bytes);
    break;
  case qstMy:
    literal = BlobToMySQLHex(bytes);
    break;
  case qstOra:
    literal = BlobToOracleLiteral(bytes, type);
    break;
  case qstPg:
    literal = BlobToPostgresLiteral(bytes);
    break;
  }
  // A placeholder in place of the data would load something else than was
  // exported: the run stops instead.
  if (literal.startsWith(QStringLiteral("'-- ")))
    throw EOutfeedError(
        QStringLiteral("The value of column '%1' is too long for a binary literal of this SQL "
                       "dialect.")
            .arg(column->Name()));
  return literal;
}

QString TOutfeed4SQL::NumberText(const QString &formatted, TOutfeedColumn *column) const {
  if (FCurrentCol && (column->Format().isEmpty() || column->IsDefaultFormat()) &&
      !Formats()->KeepOriginalFormat()) {
    const QString exact = ExactNumber(FCurrentCol->Data());
    if (!exact.isEmpty())
      return exact;
  }
  QString text = formatted;
  const QChar thousand = Formats()->ThousandSeparator();
  if (!thousand.isNull())
    text.remove(thousand);
  const QChar decimal = Formats()->DecimalSeparator();
  if (decimal != u'.')
    text.replace(decimal, u'.');
  return text;
}

QString TOutfeed4SQL::GetExportedValue(TOutfeedCol *col) {
  TOutfeedColumn *column = col->ColumnIndex() >= 0 && col->ColumnIndex() < Columns()->Count()
                               ? Columns()->Items(col->ColumnIndex())
                               : nullptr;
  if (!column)
    return TOutfeed4FormatTextSQL::GetExportedValue(col);
  FCurrentCol = col;
  struct Clear {
    const TOutfeedCol *&current;
    ~Clear() { current = nullptr; }
  } clear{FCurrentCol};
  QString text = col->Value();
  const bool fromDataSet = ExportSource() == esDataSet || ExportSource() == esDBGrid;
  if (FBinaryAsHex && fromDataSet && IsBinaryFieldType(FieldTypeOf(column)) &&
      !Columns()->GetColumnIsNull(col->ColumnIndex()) &&
      col->Data().metaType().id() == QMetaType::QByteArray)
    text = QString::fromLatin1(col->Data().toByteArray()); // one character per byte
  return GetColData(NormalString(text), column);
}

QString TOutfeed4SQL::GetColData(const QString &value, TOutfeedColumn *column) {
  if (!column)
    return value + u',';
  const int index = FCurrentCol ? FCurrentCol->ColumnIndex() : -1;
  if (index >= 0 && Columns()->GetColumnIsNull(index))
    return (FCustomScriptType == qstAnsi ? Formats()->NULLString() : QStringLiteral("null")) + u',';
  const QString text = TOutfeed4FormatTextSQL::GetColData(value, column);
  QString literal;
  switch (column->ColType()) {
  case ectDate:
  case ectTime:
  case ectDateTime:
    if (FCustomScriptType == qstOra) {
      const QVariant data = FCurrentCol ? FCurrentCol->Data() : QVariant();
      const QString stamp =
          data.isValid() && data.metaType().id() != QMetaType::QString
              ? OutfeedFormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"),
                                      OutfeedVariantToDateTime(data), RunSettings())
              : text;
      literal = QStringLiteral("TO_DATE(") + StringLiteral(stamp) + u',' +
                StringLiteral(QStringLiteral("dd.mm.yyyy hh24:mi:ss")) + u')';
    } else {
      literal = StringLiteral(text);
    }
    break;
  case ectString:
  case ectUnknown: {
    const TOutfeedFieldType type = FieldTypeOf(column);
    const bool binary = column->IsBlob() || IsBinaryValueType(type) ||
                        (type == TOutfeedFieldType::ftWideString && column->Length() > 2000);
    literal = binary && !column->IsMemo() ? BinaryLiteral(text, column) : StringLiteral(text);
    break;
  }
  case ectBoolean: {
    const QString trimmed = text.trimmed();
    const bool truth = trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                       trimmed.compare(Formats()->BooleanTrue(), Qt::CaseInsensitive) == 0;
    literal = truth ? Formats()->BooleanTrue() : Formats()->BooleanFalse();
    break;
  }
  default:
    literal = NumberText(text, column);
  }
  return literal + u',';
}

QString TOutfeed4SQL::RowValues() {
  QString values = TOutfeed4FormatTextSQL::GetDataRow();
  if (values.endsWith(u','))
    values.chop(1);
  return values;
}

QString TOutfeed4SQL::GetSingleInsert() {
  const QString end = FCustomScriptType == qstAnsi ? QString(FStatementTerm) : GetTerminator();
  return QStringLiteral("INSERT INTO ") + QuoteName(FTableName) + kCrLf + QStringLiteral("  (") +
         FColumnString + u')' + kCrLf + QStringLiteral("VALUES(") + RowValues() + u')' + end +
         kCrLf;
}

QString TOutfeed4SQL::GetMultipleInsertRow() {
  QString row;
  if (FIsContinueScript) {
    if (FCustomScriptType == qstIB)
      row += QStringLiteral(" UNION ALL");
    else if (FCustomScriptType != qstOra)
      row += u',';
    row += kCrLf;
  }
  const QString values = RowValues();
  if (FCustomScriptType == qstOra)
    row += QStringLiteral("  INTO ") + QuoteName(FTableName) + QStringLiteral(" (") +
           FColumnString + QStringLiteral(") VALUES (") + values + u')';
  else if (FCustomScriptType == qstIB)
    row += QStringLiteral("  SELECT ") + values + QStringLiteral(" FROM RDB$DATABASE");
  else
    row += QStringLiteral("  (") + values + u')';
  FIsContinueScript = true;
  return row;
}

QString TOutfeed4SQL::GetDataRow() {
  return FMultipleInsert ? GetMultipleInsertRow() : GetSingleInsert();
}

void TOutfeed4SQL::WriteMultipleInsertHead() {
  TOutfeedWriter *w = GetWriter();
  if (FCustomScriptType == qstOra) {
    w->Write(QStringLiteral("INSERT ALL") + kCrLf);
    return;
  }
  w->Write(QStringLiteral("INSERT INTO ") + QuoteName(FTableName) + kCrLf + QStringLiteral("  (") +
           FColumnString + u')' + kCrLf);
  if (FCustomScriptType != qstIB)
    w->Write(QStringLiteral("VALUES") + kCrLf);
}

void TOutfeed4SQL::WriteMultipleInsertTail() {
  TOutfeedWriter *w = GetWriter();
  if (FCustomScriptType == qstAnsi)
    w->Write(QString(FStatementTerm) + kCrLf);
  else if (FCustomScriptType == qstOra)
    w->Write(kCrLf + QStringLiteral("SELECT * FROM DUAL") + GetTerminator() + kCrLf);
  else
    w->Write(GetTerminator() + kCrLf);
}

void TOutfeed4SQL::WriteCreateTable() {
  QString ddl;
  if (!FTableName.isEmpty()) {
    ddl = QStringLiteral("CREATE TABLE ") + QuoteName(FTableName) + u'(' + kCrLf;
    QStringList lines;
    for (int i = 0; i < Columns()->Count(); ++i) {
      const TOutfeedColumn *column = Columns()->Items(i);
      lines << QStringLiteral("  ") + QuoteName(column->Name()) + QStringLiteral("  ") +
                   GetColumnSQLType(column);
    }
    ddl += lines.join(u',' + kCrLf) + QStringLiteral(");") + kCrLf;
    if (FCustomScriptType == qstIB)
      ddl += GetCommitStatement() + kCrLf;
  }
  if (OnGetTableDefinition)
    OnGetTableDefinition(this, ddl);
  if (!ddl.isEmpty()) {
    GetWriter()->WriteLn(ddl);
    GetWriter()->EmptyLine();
  }
}

void TOutfeed4SQL::WriteIdentityInsert(const char *state) {
  if (!FIdentityInsert || FTableName.isEmpty() || FCustomScriptType != qstMS)
    return;
  GetWriter()->WriteLn(QStringLiteral("SET IDENTITY_INSERT ") + QuoteName(FTableName) + u' ' +
                       QLatin1String(state) + GetTerminator());
  GetWriter()->EmptyLine();
}

void TOutfeed4SQL::BeginExport() {
  TOutfeed4FormatTextSQL::BeginExport();
  TOutfeedWriter *w = GetWriter();
  w->WriteSignature();
  for (const QString &line : Header())
    w->WriteLn(line);
  if ((FCustomScriptType == qstMS || FCustomScriptType == qstPg) && FCommitAfterScript) {
    w->WriteLn(GetBeginTransaction());
    w->EmptyLine();
  }
  if (FCreateTable)
    WriteCreateTable();
  WriteIdentityInsert("ON");
  QStringList names;
  for (int i = 0; i < Columns()->Count(); ++i)
    names << QuoteName(Columns()->Items(i)->Name());
  FColumnString = names.join(u',');
  if (FMultipleInsert)
    WriteMultipleInsertHead();
  FIsContinueScript = false;
}

void TOutfeed4SQL::WriteDataRow() {
  TOutfeedWriter *w = GetWriter();
  w->Write(GetDataRow());
  if (FMultipleInsert)
    return;
  w->EmptyLine();
  if (FCommitRecCount > 0 && RecordCounter() % FCommitRecCount == 0) {
    const QString commit = GetCommitStatement();
    if (!commit.isEmpty()) {
      w->WriteLn(commit);
      w->EmptyLine();
      FOpenTran = false;
      if ((FCustomScriptType == qstMS || FCustomScriptType == qstPg) && FCommitAfterScript) {
        w->WriteLn(GetBeginTransaction());
        w->EmptyLine();
      }
    }
  }
}

void TOutfeed4SQL::EndExport() {
  TOutfeedWriter *w = GetWriter();
  if (FMultipleInsert)
    WriteMultipleInsertTail();
  WriteIdentityInsert("OFF");
  if (FCommitAfterScript) {
    const QString commit = GetCommitStatement();
    if (!commit.isEmpty())
      w->WriteLn(commit);
    FOpenTran = false;
  }
  for (const QString &line : Footer())
    w->WriteLn(line);
  TOutfeed4FormatTextSQL::EndExport();
}

void TOutfeed4SQL::SaveProperties(TQIniFile *ini) {
  TOutfeed4FormatTextSQL::SaveProperties(ini);
  ini->WriteBool(kSection, QStringLiteral("CommitAfterScript"), FCommitAfterScript);
  ini->WriteBool(kSection, QStringLiteral("CreateTable"), FCreateTable);
  ini->WriteBool(kSection, QStringLiteral("IdentityInsert"), FIdentityInsert);
  ini->WriteString(kSection, QStringLiteral("StatementTerm"), QString(FStatementTerm));
  ini->WriteInteger(kSection, QStringLiteral("CommitRecCount"), FCommitRecCount);
  ini->WriteString(kSection, QStringLiteral("CommitStatement"), FCommitStatement);
  ini->WriteString(kSection, QStringLiteral("TableName"), FTableName);
  ini->WriteInteger(kSection, QStringLiteral("CustomScriptType"), FCustomScriptType);
  ini->WriteInteger(kSection, QStringLiteral("IBDialect"), FIBDialect);
  ini->WriteBool(kSection, QStringLiteral("MultipleInsert"), FMultipleInsert);
}

void TOutfeed4SQL::LoadProperties(TQIniFile *ini) {
  TOutfeed4FormatTextSQL::LoadProperties(ini);
  FCommitAfterScript =
      ini->ReadBool(kSection, QStringLiteral("CommitAfterScript"), FCommitAfterScript);
  FCreateTable = ini->ReadBool(kSection, QStringLiteral("CreateTable"), FCreateTable);
  FIdentityInsert = ini->ReadBool(kSection, QStringLiteral("IdentityInsert"), FIdentityInsert);
  const QString term =
      ini->ReadString(kSection, QStringLiteral("StatementTerm"), QString(FStatementTerm));
  if (!term.isEmpty())
    FStatementTerm = term.front();
  FCommitRecCount = ini->ReadInteger(kSection, QStringLiteral("CommitRecCount"), FCommitRecCount);
  FCommitStatement = ini->ReadString(kSection, QStringLiteral("CommitStatement"), FCommitStatement);
  FTableName = ini->ReadString(kSection, QStringLiteral("TableName"), FTableName);
  SetCustomScriptTypeValue(
      ini->ReadInteger(kSection, QStringLiteral("CustomScriptType"), FCustomScriptType));
  FIBDialect = ini->ReadInteger(kSection, QStringLiteral("IBDialect"), FIBDialect);
  FMultipleInsert = ini->ReadBool(kSection, QStringLiteral("MultipleInsert"), FMultipleInsert);
}

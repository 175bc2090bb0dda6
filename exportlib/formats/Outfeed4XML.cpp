#include "exportlib/formats/Outfeed4XML.h"

#include "exportlib/core/Outfeed4Common.h"
#include "platform/rtl/Streams.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

using namespace Outfeed4Common;

namespace {

const QString kOfficeDataNs = QStringLiteral("xmlns:od=\"urn:schemas-microsoft-com:officedata\"");
const QString kSchemaNs = QStringLiteral("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");

bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '-' || u == '.';
}

// Drops the characters an XML name cannot hold; a run of them becomes one "_"
// unless an "_" already stands beside it. The colon is dropped too: in a
// name it is a namespace prefix that no declaration binds. A name may not
// start with a digit, "-" or ".", so such a name gets an "_" in front.
QString CorrectName(const QString &name, bool &modified) {
  QString out;
  out.reserve(name.size() + 1);
  bool inRun = false;
  for (QChar c : name) {
    if (IsNameChar(c)) {
      if (inRun && !out.isEmpty() && !out.endsWith(u'_') && c != u'_')
        out += u'_';
      else if (inRun && out.isEmpty() && c != u'_')
        out += u'_';
      inRun = false;
      out += c;
    } else {
      inRun = true;
      modified = true;
    }
  }
  if (inRun && !out.isEmpty() && !out.endsWith(u'_'))
    out += u'_';
  if (out.isEmpty()) {
    modified = true;
    return QStringLiteral("_");
  }
  const char16_t first = out[0].unicode();
  if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
    modified = true;
    out.prepend(u'_');
  }
  return out;
}

bool IsTextFieldType(TOutfeedFieldType type) {
  using F = TOutfeedFieldType;
  return type == F::ftString || type == F::ftMemo || type == F::ftFmtMemo ||
         type == F::ftWideString || type == F::ftWideMemo;
}

// Escapes a text for XML content and attributes alike. Line breaks and tabs
// are character references (a parser turns raw ones in an attribute into
// blanks), and the characters XML 1.0 forbids (most controls, unpaired
// surrogates, U+FFFE and U+FFFF) are dropped.
QString EscapeXml(const QString &S, bool blanksAsNbsp) {
  QString out;
  out.reserve(S.size() + 8);
  const qsizetype n = S.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = S[i];
    const char16_t u = c.unicode();
    switch (u) {
    case '&':
      out += QStringLiteral("&amp;");
      continue;
    case '>':
      out += QStringLiteral("&gt;");
      continue;
    case '<':
      out += QStringLiteral("&lt;");
      continue;
    case '"':
      out += QStringLiteral("&quot;");
      continue;
    case ' ':
      if (blanksAsNbsp)
        out += QStringLiteral("&#160;");
      else
        out += c;
      continue;
    case '\r':
      out += QStringLiteral("&#13;");
      continue;
    case '\n':
      out += QStringLiteral("&#10;");
      continue;
    case '\t':
      out += QStringLiteral("&#9;");
      continue;
    default:
      break;
    }
    if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
      continue;
    if (c.isHighSurrogate()) {
      if (i + 1 < n && S[i + 1].isLowSurrogate()) {
        out += c;
        out += S[++i];
      }
      continue;
    }
    if (c.isLowSurrogate())
      continue;
    out += c;
  }
  return out;
}

// The most digits of a decimal that schema processors are sure to take: the
// standard lets each set its own limit (18 at the least), and libxml2's is
// 24.
constexpr int kSchemaDecimalDigits = 24;

// A column of exact decimals (a DECIMAL, a BIGINT UNSIGNED) whose values
// the schema's decimal type holds with every digit. Wider ones, and those
// whose digits are not known, stay doubles, still written with all their
// digits.
bool IsSchemaDecimal(const TOutfeedColumn *column) {
  return column->ColType() == ectNumeric && column->NumPrecision() > 0 &&
         column->NumPrecision() <= kSchemaDecimalDigits;
}

// The schema's description of a column. Every element may be left out: a
// NULL value has none (a yes/no column's too, which the exporter cannot
// know to be NOT NULL). A BIGINT needs the 64-bit type.
QString SchemaTypeAttributes(const TOutfeedColumn *column) {
  if (IsSchemaDecimal(column))
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"currency\" od:sqlSType=\"money\" type=\"xsd:decimal\"");
  switch (column->ColType()) {
  case ectInteger:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"longinteger\" od:sqlSType=\"int\" type=\"xsd:int\"");
  case ectBigint:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"longinteger\" od:sqlSType=\"int\" type=\"xsd:long\"");
  case ectDate:
  case ectTime:
  case ectDateTime:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"datetime\" od:sqlSType=\"datetime\" type=\"xsd:dateTime\"");
  case ectString:
    return QStringLiteral("minOccurs=\"0\" od:jetType=\"text\" od:sqlSType=\"nvarchar\"");
  case ectBoolean:
    return QStringLiteral("minOccurs=\"0\" od:jetType=\"yesno\" od:sqlSType=\"bit\" "
                          "od:nonNullable=\"yes\" type=\"xsd:boolean\"");
  case ectFloat:
  case ectCurrency:
  case ectNumeric:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"currency\" od:sqlSType=\"money\" type=\"xsd:double\"");
  default:
    return QStringLiteral("minOccurs=\"0\" od:jetType=\"oleobject\" od:sqlSType=\"varbinary\"");
  }
}

// The lexical forms of the schema's types, whatever the run's separators and
// formats: a reader of an office-database document takes the values by the
// types the schema gives them.

QString XsdInteger(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::ULongLong:
  case QMetaType::ULong:
    return QString::number(v.toULongLong());
  case QMetaType::Double:
  case QMetaType::Float:
    return QString::number(v.toDouble(), 'f', 0);
  case QMetaType::QString:
  case QMetaType::QByteArray:
    return v.toString().trimmed();
  default:
    return QString::number(v.toLongLong());
  }
}

// The shortest text that reads back to the same double.
QString XsdDouble(double v) {
  if (std::isnan(v))
    return QStringLiteral("NaN");
  if (std::isinf(v))
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The same digits without an exponent, which the decimal type has not.
QString XsdDecimalOfDouble(double v) {
  if (!std::isfinite(v))
    return XsdDouble(v);
  const QString e = QString::number(v, 'e', QLocale::FloatingPointShortest);
  const qsizetype at = e.indexOf(u'e');
  QString mantissa = e.left(at);
  const int exponent = e.mid(at + 1).toInt();
  const bool negative = mantissa.startsWith(u'-');
  if (negative)
    mantissa.remove(0, 1);
  const QString digits = mantissa.remove(u'.');
  const qsizetype point = 1 + exponent; // digits before the point
  QString out;
  if (point <= 0)
    out = QStringLiteral("0.") + QString(-point, u'0') + digits;
  else if (point >= digits.size())
    out = digits + QString(point - digits.size(), u'0');
  else
    out = digits.left(point) + u'.' + digits.mid(point);
  return negative && v != 0 ? u'-' + out : out;
}

// A DECIMAL's own text, which the server gives with every digit.
bool IsPlainDecimal(const QString &S) {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return decimal.match(S).hasMatch();
}

QString XsdDecimal(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::Double:
  case QMetaType::Float:
    return XsdDecimalOfDouble(v.toDouble());
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QString text = v.toString().trimmed();
    if (IsPlainDecimal(text))
      return text;
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? XsdDecimalOfDouble(d) : text;
  }
  default:
    return XsdInteger(v);
  }
}

QString XsdFloat(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QString text = v.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    return IsPlainDecimal(text) || !ok ? text : XsdDouble(d);
  }
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Int:
  case QMetaType::UInt:
    return XsdInteger(v);
  default:
    return XsdDouble(v.toDouble());
  }
}

// A yes/no value; one given as a text is read by the formats' texts and the
// usual words, and a text that is none of them stays as it is.
QString XsdBoolean(const QVariant &v, const TOutfeedFormats *formats) {
  if (v.metaType().id() != QMetaType::QString)
    return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  const QString text = v.toString().trimmed();
  auto is = [&](const QString &word) {
    return !word.isEmpty() && text.compare(word, Qt::CaseInsensitive) == 0;
  };
  if (is(formats->BooleanTrue()) || is(QStringLiteral("true")) || is(QStringLiteral("1")) ||
      is(QStringLiteral("y")) || is(QStringLiteral("yes")) || is(QStringLiteral("t")))
    return QStringLiteral("true");
  if (is(formats->BooleanFalse()) || is(QStringLiteral("false")) || is(QStringLiteral("0")) ||
      is(QStringLiteral("n")) || is(QStringLiteral("no")) || is(QStringLiteral("f")))
    return QStringLiteral("false");
  return text;
}

// ".fff" with the column's digits of a fraction of a second.
QString FractionText(qint64 nanoseconds, int digits) {
  if (digits <= 0)
    return QString();
  return u'.' + QString::number(nanoseconds).rightJustified(9, u'0').left(std::min(digits, 9));
}

const QDate &OfficeZeroDay() {
  // Day 0 of the office database's dates: a time of day alone stands on it.
  static const QDate day(1899, 12, 30);
  return day;
}

QString IsoDateTime(const QDate &date, qint64 nanosecondsOfDay, int digits) {
  const qint64 seconds = nanosecondsOfDay / 1000000000;
  const QTime time = QTime(0, 0).addSecs(int(seconds));
  return date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
         time.toString(QStringLiteral("HH:mm:ss")) +
         FractionText(nanosecondsOfDay % 1000000000, digits);
}

// A TIME as the server writes it ("838:59:59", "-01:30:00.5"): the time
// that far from midnight of day 0, as the office database keeps a time.
std::optional<QString> IsoOfTimeText(const QString &S, int digits) {
  static const QRegularExpression time(
      QStringLiteral("^\\s*(-?)(\\d+):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,9}))?\\s*$"));
  const QRegularExpressionMatch m = time.match(S);
  if (!m.hasMatch())
    return std::nullopt;
  const QString fraction = m.captured(5);
  qint64 total = (m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60 +
                  m.captured(4).toLongLong()) *
                     1000000000 +
                 fraction.leftJustified(9, u'0').toLongLong();
  if (!m.captured(1).isEmpty())
    total = -total;
  constexpr qint64 day = qint64(86400) * 1000000000;
  qint64 days = total / day;
  qint64 rest = total % day;
  if (rest < 0) {
    rest += day;
    --days;
  }
  return IsoDateTime(OfficeZeroDay().addDays(days), rest, digits > 0 ? digits : fraction.size());
}

} // namespace

// The value in the form of the schema's date-time type: "2006-01-02T15:04:05",
// with the column's fraction digits; a time alone on day 0 (1899-12-30). A
// value no calendar holds (the zero date) has none.
std::optional<QString> TOutfeed4XML::AccessDateString(const QVariant &value, int digits,
                                                      qint64 nanoseconds) {
  auto nanos = [&](const QTime &t) {
    const qint64 whole = qint64(QTime(0, 0).secsTo(t)) * 1000000000;
    return whole + (nanoseconds >= 0 ? nanoseconds : qint64(t.msec()) * 1000000);
  };
  switch (value.metaType().id()) {
  case QMetaType::QDate: {
    const QDate d = value.toDate();
    if (!d.isValid())
      return std::nullopt;
    return IsoDateTime(d, 0, 0);
  }
  case QMetaType::QTime: {
    const QTime t = value.toTime();
    if (!t.isValid())
      return std::nullopt;
    return IsoDateTime(OfficeZeroDay(), nanos(t), digits);
  }
  case QMetaType::QDateTime: {
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
      return std::nullopt;
    return IsoDateTime(dt.date(), nanos(dt.time()), digits);
  }
  case QMetaType::Double:
  case QMetaType::Float: {
    // The platform's day number: whole days from day 0, the fraction the
    // time of that day (also for days before it).
    const double v = value.toDouble();
    if (!std::isfinite(v) || std::abs(v) > 3e6)
      return std::nullopt;
    const double whole = std::trunc(v);
    qint64 ms = std::llround(std::abs(v - whole) * 86400000.0);
    qint64 days = qint64(whole);
    if (ms >= 86400000) {
      ms -= 86400000;
      ++days;
    }
    return IsoDateTime(OfficeZeroDay().addDays(days), ms * 1000000, digits);
  }
  case QMetaType::QString:
    return IsoOfTimeText(value.toString(), digits);
  default:
    return std::nullopt;
  }
}

namespace {

// The schema's tags: a blank before ">" whether there are attributes or not.
QString SchemaOpen(const QString &tag, const QString &attributes = QString()) {
  return u'<' + tag + u' ' + attributes + u'>';
}
QString SchemaClose(const QString &tag) {
  return QStringLiteral("</") + tag + QStringLiteral(" >");
}

} // namespace

void TXMLOptions::Assign(const TXMLOptions &source) {
  FStandAlone = source.FStandAlone;
  FEncoding = source.FEncoding;
  FVersion = source.FVersion;
  FDocumentType = source.FDocumentType;
  FExportXSDSchema = source.FExportXSDSchema;
  FXMLMSAccessConvertImages = source.FXMLMSAccessConvertImages;
}

void TQXMLWriter::StartTag(const QString &tag, const QString &options) {
  Write(options.isEmpty() ? u'<' + tag + u'>' : u'<' + tag + u' ' + options + u'>');
}

void TQXMLWriter::EndTag(const QString &tag) {
  Write(QStringLiteral("</") + tag + u'>');
}

void TQXMLWriter::StartEndTag(const QString &tag, const QString &options) {
  Write(u'<' + tag + u' ' + options + QStringLiteral("/>"));
}

void TQXMLWriter::StartTagLn(const QString &tag, const QString &options) {
  StartTag(tag, options);
  EmptyLine();
}

void TQXMLWriter::EndTagLn(const QString &tag) {
  EndTag(tag);
  EmptyLine();
}

void TQXMLWriter::StartEndTagLn(const QString &tag, const QString &options) {
  StartEndTag(tag, options);
  EmptyLine();
}

TOutfeed4XML::TOutfeed4XML(QObject *AOwner)
    : TOutfeed4Text(AOwner), FOptions(new TXMLOptions(this)) {}

std::unique_ptr<TOutfeedWriter> TOutfeed4XML::CreateWriter(TStream *stream) {
  return std::make_unique<TQXMLWriter>(this, stream);
}

QStringList TOutfeed4XML::CorrectNames(const QStringList &names) {
  QStringList out;
  std::vector<bool> modified(names.size(), false);
  out.reserve(names.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    bool m = false;
    out += CorrectName(names[i], m);
    modified[i] = m;
  }
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (!modified[i])
      continue;
    const QString base = out[i];
    const bool placeholder = base == QStringLiteral("_");
    QString candidate = placeholder ? QStringLiteral("FIELD_1") : base;
    auto taken = [&](const QString &name) {
      for (qsizetype j = 0; j < out.size(); ++j)
        if (j != i && out[j] == name)
          return true;
      return false;
    };
    for (int counter = 1; taken(candidate); ++counter)
      candidate = placeholder ? QStringLiteral("FIELD_%1").arg(counter + 1)
                              : base + QString::number(counter);
    out[i] = candidate;
  }
  return out;
}

QString TOutfeed4XML::TableName() const {
  return FTableName;
}

QString TOutfeed4XML::NormalString(const QString &S) {
  return EscapeXml(S, true);
}

QString TOutfeed4XML::NormalStringByType(TOutfeedColumn *column, const QString &S) {
  return EscapeXml(S, !(column && IsTextFieldType(column->FieldType())));
}

QString TOutfeed4XML::GetExportedValue(TOutfeedCol *col) {
  const int index = col->ColumnIndex();
  TOutfeedColumn *column =
      index >= 0 && index < Columns()->Count() ? Columns()->Items(index) : nullptr;
  // Binary values come as Base64 from the base text: nothing in them to keep.
  if (column && IsTextFieldType(column->FieldType()))
    return NormalStringByType(column, col->Value());
  return TOutfeed4Text::GetExportedValue(col);
}

bool TOutfeed4XML::AccessValue(TOutfeedCol *col, QString &text) {
  const int index = col->ColumnIndex();
  TOutfeedColumn *column =
      index >= 0 && index < Columns()->Count() ? Columns()->Items(index) : nullptr;
  const TOutfeedSourceRef source = SourceRef();
  const QVariant &data = col->Data();
  const TOutfeedColType type = column ? column->ColType() : ectString;
  if (!data.isValid()) {
    // A NULL of a dataset; a custom source's empty text that is no value of
    // its column's type.
    if (source.Kind == esDataSet ||
        (type != ectString && type != ectUnknown && col->Value().isEmpty()))
      return false;
  }
  if (!column || !data.isValid()) {
    text = GetExportedValue(col);
    return true;
  }
  switch (type) {
  case ectInteger:
  case ectBigint:
    text = EscapeXml(XsdInteger(data), false);
    return true;
  case ectFloat:
  case ectCurrency:
  case ectNumeric:
    text = EscapeXml(IsSchemaDecimal(column) ? XsdDecimal(data) : XsdFloat(data), false);
    return true;
  case ectBoolean:
    text = EscapeXml(XsdBoolean(data, Formats()), false);
    return true;
  case ectDate:
  case ectTime:
  case ectDateTime: {
    const IOutfeedField *field = source.Kind == esDataSet && source.DataSet
                                     ? source.DataSet->Field(column->Number())
                                     : nullptr;
    const int digits = field && type != ectDate ? field->FractionDigits() : 0;
    const qint64 nanoseconds = digits > 0 ? field->FractionNanoseconds() : -1;
    const std::optional<QString> iso = AccessDateString(data, digits, nanoseconds);
    if (!iso) {
      // A date no calendar holds (0000-00-00): the type has no value for it.
      ++FDatesLeftOut;
      return false;
    }
    text = *iso;
    return true;
  }
  case ectString:
    // Texts as they are: the blanks too.
    text = EscapeXml(col->Value(), false);
    return true;
  default:
    text = GetExportedValue(col);
    return true;
  }
}

void TOutfeed4XML::BeginExport() {
  TOutfeed4Text::BeginExport();
  FDatesLeftOut = 0;
  QStringList names;
  for (int i = 0; i < Columns()->Count(); ++i)
    names += Columns()->Items(i)->Name();
  FCorrectedNames = CorrectNames(names);
  FTableName = CorrectNames({QFileInfo(FileName()).completeBaseName()}).constFirst();

  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  const QString encoding = FOptions->Encoding().isEmpty()
                               ? QString()
                               : QStringLiteral("encoding=\"%1\" ").arg(FOptions->Encoding());
  w->WriteLn(QStringLiteral("<?xml version=\"%1\" %2standalone=\"%3\"?>")
                 .arg(FOptions->Version(), encoding,
                      FOptions->StandAlone() ? QStringLiteral("yes") : QStringLiteral("no")));
  if (FOptions->ExportXSDSchema())
    WriteSchema();
  if (FOptions->DocumentType() == xtDatapacket2) {
    w->WriteLn(QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    return;
  }
  QString root = QStringLiteral("<dataroot ") + kOfficeDataNs;
  if (FOptions->ExportXSDSchema())
    root += QStringLiteral(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"%1\"")
                .arg(EscapeXml(QFileInfo(FileName()).completeBaseName() + QStringLiteral(".xsd"),
                               false));
  w->WriteLn(root + u'>');
}

void TOutfeed4XML::WriteSchema() {
  if (FileName().isEmpty())
    return;
  const QFileInfo info(FileName());
  const QString path = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xsd");
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  s += QStringLiteral("<xsd:schema ") + kSchemaNs + u' ' + kOfficeDataNs + u'>';
  s += QStringLiteral("<xsd:element name=\"dataroot\"><xsd:complexType><xsd:sequence>");
  s += QStringLiteral("<xsd:element ref=\"") + FTableName +
       QStringLiteral("\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
  s += QStringLiteral("</xsd:sequence><xsd:attribute name=\"generated\" type=\"xsd:dateTime\"/>"
                      "</xsd:complexType></xsd:element>\r\n");
  const QString element = QStringLiteral("xsd:element");
  const QString annotation = QStringLiteral("xsd:annotation");
  const QString appinfo = QStringLiteral("xsd:appinfo");
  s += SchemaOpen(element, QStringLiteral("name=\"") + FTableName + u'"') + QStringLiteral("\r\n");
  s += SchemaOpen(annotation) + QStringLiteral("\r\n") + SchemaOpen(appinfo) +
       QStringLiteral("\r\n");
  s += SchemaClose(appinfo) + QStringLiteral("\r\n") + SchemaClose(annotation) +
       QStringLiteral("\r\n");
  s += SchemaOpen(QStringLiteral("xsd:complexType")) + QStringLiteral("\r\n") +
       SchemaOpen(QStringLiteral("xsd:sequence")) + QStringLiteral("\r\n");
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    const TOutfeedColType type = column->ColType();
    s += SchemaOpen(element, QStringLiteral("name=\"") + FCorrectedNames[i] +
                                 QStringLiteral("\" ") + SchemaTypeAttributes(column)) +
         QStringLiteral("\r\n");
    s += SchemaOpen(annotation) + QStringLiteral("\r\n") + SchemaOpen(appinfo) +
         QStringLiteral("\r\n");
    s += SchemaClose(appinfo) + QStringLiteral("\r\n") + SchemaClose(annotation) +
         QStringLiteral("\r\n");
    if (type == ectUnknown)
      s += QStringLiteral("<xsd:simpleType><xsd:restriction base=\"xsd:base64Binary\">"
                          "</xsd:restriction></xsd:simpleType>\r\n");
    s += SchemaClose(element) + QStringLiteral("\r\n");
  }
  s += SchemaClose(QStringLiteral("xsd:sequence")) + QStringLiteral("\r\n") +
       SchemaClose(QStringLiteral("xsd:complexType")) + QStringLiteral("\r\n") +
       SchemaClose(element) + QStringLiteral("\r\n") + QStringLiteral("</xsd:schema>\r\n");
  TFileStream file(path, fmCreate);
  file.WriteBuffer(s.toUtf8());
}

void TOutfeed4XML::BeforeExportRows() {
  if (FOptions->DocumentType() == xtDatapacket2)
    static_cast<TQXMLWriter *>(GetWriter())->StartTagLn(QStringLiteral("ROWDATA"));
}

QString TOutfeed4XML::GetColCaption(int index) {
  if (FOptions->DocumentType() != xtDatapacket2)
    return QString();
  TOutfeedColumn *column = Columns()->Items(index);
  QString caption = column->Caption();
  caption.replace(u' ', u'_');
  return QStringLiteral(
             "FieldName=\"%1\" DisplayLabel=\"%2\" FieldType=\"%3\" FieldClass=\"TField\"")
      .arg(FCorrectedNames[index], NormalString(caption), ColTypeName(column->ColType()));
}

void TOutfeed4XML::WriteCaptionRow() {
  if (FOptions->DocumentType() != xtDatapacket2)
    return;
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  w->StartTagLn(QStringLiteral("METADATA"));
  w->StartTagLn(QStringLiteral("FIELDS"));
  for (int i = 0; i < Columns()->Count(); ++i)
    w->StartEndTagLn(QStringLiteral("FIELD"), GetColCaption(i));
  w->EndTagLn(QStringLiteral("FIELDS"));
  w->EndTagLn(QStringLiteral("METADATA"));
}

QString TOutfeed4XML::GetDataRow() {
  QString row;
  TOutfeedRow *r = ExportRow();
  if (FOptions->DocumentType() == xtDatapacket2) {
    for (int i = 0; i < r->Count(); ++i) {
      TOutfeedCol *col = r->Items(i);
      if (i)
        row += u' ';
      row += FCorrectedNames.value(col->ColumnIndex()) + QStringLiteral("=\"") +
             GetExportedValue(col) + u'"';
    }
    return row;
  }
  row = u'<' + FTableName + u'>';
  QString value;
  for (int i = 0; i < r->Count(); ++i) {
    TOutfeedCol *col = r->Items(i);
    if (!AccessValue(col, value))
      continue;
    const QString &name = FCorrectedNames.value(col->ColumnIndex());
    row += u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>';
  }
  row += QStringLiteral("</") + FTableName + u'>';
  return row;
}

void TOutfeed4XML::WriteDataRow() {
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  if (FOptions->DocumentType() == xtDatapacket2)
    w->StartEndTagLn(QStringLiteral("ROW"), GetDataRow());
  else
    w->WriteLn(GetDataRow());
}

void TOutfeed4XML::AfterExportRows() {
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  if (FOptions->DocumentType() == xtDatapacket2) {
    w->EndTagLn(QStringLiteral("ROWDATA"));
    w->EndTagLn(QStringLiteral("DATAPACKET"));
  } else {
    w->EndTagLn(QStringLiteral("dataroot"));
  }
  TOutfeed4Text::AfterExportRows();
}

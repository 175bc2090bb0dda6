/*
 * Turns source values into export text and supplies the string, unit, SQL literal, picture and
 * temporary file helpers around that job. GetColumnValue is the entry for one cell: dataset fields
 * go through DataSetValueText, which formats by field type and falls back to FieldToText, while
 * custom sources hand over text that is parsed by the column type and formatted again. The SQL
 * literal helpers first reduce a stream or a one-character-per-byte string to raw bytes, then
 * write them as hex or octal. Shared state is small: two atomic code page numbers and a default
 * formats object created on first use.
 */
#include "exportlib/core/Outfeed4Common.h"

#include "foundation/storage/Charsets.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUuid>

#include <atomic>
#include <cmath>
#include <cerrno>

namespace Outfeed4Common {

namespace {

// The exact decimal text of an integer value.
QString IntegerText(const QVariant &v) {
  switch (v.metaType().id()) {
  // Unsigned 64-bit values need their own branch, because those above 9223372036854775807 do not
  // fit the signed conversion used for the other integer kinds.
  case QMetaType::ULongLong:
    return QString::number(v.toULongLong());
  case QMetaType::LongLong:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Bool:
    return QString::number(v.toLongLong());
  // Zero decimals in 'f' notation round to a whole number and keep an exponent out of the text:
  // 1e20 gives 100000000000000000000.
  case QMetaType::Double:
  case QMetaType::Float:
    return QString::number(v.toDouble(), 'f', 0);
  default:
    return v.toString().trimmed();
  }
}

// The bytes of a binary value held as text, one character per byte.
QByteArray BytesOfText(const QString &S) {
  // Only the low eight bits of each character survive, so the text must hold codes 0 to 255. A
  // character such as U+0141 would come out as byte 41 hex.
  QByteArray bytes;
  bytes.reserve(S.size());
  for (QChar c : S)
    bytes += static_cast<char>(c.unicode() & 0xFF);
  return bytes;
}

// A column's own format wins over the one named for its type in the export settings; an empty
// column format means it has none.
QString FormatOr(const QString &columnFormat, const QString &named) {
  return columnFormat.isEmpty() ? named : columnFormat;
}

} // namespace

// Differs from IsBinaryFieldType on purpose-bearing edges: memo types count as blobs though they
// hold text, while ftBytes and ftVarBytes do not count here. CreateFieldBlobStream therefore tests
// those two separately.
bool IsBlobFieldType(TOutfeedFieldType type) {
  using F = TOutfeedFieldType;
  switch (type) {
  case F::ftBlob:
  case F::ftMemo:
  case F::ftGraphic:
  case F::ftFmtMemo:
  case F::ftParadoxOle:
  case F::ftDBaseOle:
  case F::ftTypedBinary:
  case F::ftOraBlob:
  case F::ftOraClob:
  case F::ftWideMemo:
    return true;
  default:
    return false;
  }
}

// Selects the types whose byte arrays FieldToText writes as Base64. Memo types are absent, so
// their bytes are read as UTF-8, whereas ftOraClob is included.
bool IsBinaryFieldType(TOutfeedFieldType type) {
  using F = TOutfeedFieldType;
  switch (type) {
  case F::ftBytes:
  case F::ftVarBytes:
  case F::ftBlob:
  case F::ftGraphic:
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

// Gives the text of a value without any column or export format, using only the locale settings.
// The choice follows the kind of the stored variant, except that the field type decides whether a
// byte array is Base64 or UTF-8 text. An invalid or null value gives an empty string, not the NULL
// text of the formats.
QString FieldToText(const IOutfeedField *field, const TOutfeedFormatSettings &settings) {
  const QVariant v = field->Value();
  if (!v.isValid() || v.isNull())
    return QString();
  if (IsBinaryFieldType(field->DataType()) && v.metaType().id() == QMetaType::QByteArray)
    return QString::fromLatin1(v.toByteArray().toBase64());
  switch (v.metaType().id()) {
  case QMetaType::QByteArray:
    return QString::fromUtf8(v.toByteArray());
  case QMetaType::Double:
  case QMetaType::Float:
    return OutfeedFloatText(v.toDouble(), settings);
  case QMetaType::QDate:
    return OutfeedFormatDateTime(QStringLiteral("ddddd"), OutfeedVariantToDateTime(v), settings);
  case QMetaType::QTime:
    return OutfeedFormatDateTime(QStringLiteral("tt"), OutfeedVariantToDateTime(v), settings);
  case QMetaType::QDateTime:
    return OutfeedFormatDateTime(QStringLiteral("c"), OutfeedVariantToDateTime(v), settings);
  // These words are fixed; the BooleanTrue and BooleanFalse texts of the formats apply only in
  // DataSetValueText.
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  default:
    return v.toString();
  }
}

// Formats an integer without passing it through a double. Kinds that fit a signed 64-bit number
// are passed as numbers; the rest, such as unsigned 64-bit values, go as decimal text, so
// 18446744073709551615 keeps its digits instead of turning negative.
QString FormatBigInt(const QVariant &value, const QString &format,
                     const TOutfeedFormatSettings &settings) {
  // The two kinds the fields give are read as they are kept.
  switch (value.metaType().id()) {
  case QMetaType::LongLong:
    return OutfeedFormatInteger(format, value.value<qlonglong>(), settings);
  case QMetaType::Int:
    return OutfeedFormatInteger(format, qint64(value.value<int>()), settings);
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
    return OutfeedFormatInteger(format, value.toLongLong(), settings);
  default:
    return OutfeedFormatInteger(format, IntegerText(value), settings);
  }
}

// Tries the types from narrowest to widest, and the order decides the result: "7" would also parse
// as a float but is an integer, and "3000000000" overflows 32 bits and becomes ectBigint. The
// boolean texts come first, so a trueText of "1" makes "1" a boolean. Whatever nothing accepts is
// a string.
TOutfeedColType GuessColType(const QString &text, const QString &trueText, const QString &falseText,
                             const TOutfeedFormatSettings &settings) {
  // Must precede the boolean test, since an empty text would otherwise equal an empty trueText or
  // falseText.
  if (text.isEmpty())
    return ectString;
  if (WideCompareNoCase(text, trueText) == 0 || WideCompareNoCase(text, falseText) == 0)
    return ectBoolean;
  int i32 = 0;
  if (TryStrToInt(text, i32))
    return ectInteger;
  qint64 i64 = 0;
  if (TryStrToInt64(text, i64))
    return ectBigint;
  if (OutfeedTextToFloat(text, settings))
    return ectFloat;
  // One parser serves all three date kinds, and the part that is zero tells them apart. A date
  // written with the time 00:00:00 is therefore classed as ectDate.
  if (const std::optional<TDateTime> dt = OutfeedTextToDateTime(text, settings)) {
    if (TimeOf(*dt) == 0)
      return ectDate;
    if (DateOf(*dt) == 0)
      return ectTime;
    return ectDateTime;
  }
  return ectString;
}

// Formats a dataset value that the caller has already found not to be null. The field type picks
// the branch, and within it the kind of the variant may pick the route, because a field can
// deliver the same type as number, text or bytes.
QString DataSetValueText(const IOutfeedField *field, const QVariant &data,
                         const QString &colFormat, const TOutfeedFormats *f,
                         const TOutfeedFormatSettings &settings) {
  // This route leaves data aside: FieldToText asks the field for its value again and ignores every
  // format setting.
  if (f->KeepOriginalFormat())
    return FieldToText(field, settings);
  // A column without a format of its own may go exactly (see ExactIntegers).
  const bool exactInteger =
      f->ExactIntegers() && (colFormat.isEmpty() || colFormat == f->IntegerFormat());
  // A column format equal to the general one counts as no format of its own, so exact output still
  // applies. Any other column format switches exact output off for that column.
  const bool exactFloat =
      f->ExactFloats() && (colFormat.isEmpty() || colFormat == f->FloatFormat());
  QString text;
  using F = TOutfeedFieldType;
  const TOutfeedFieldType type = field->DataType();
  // The text check has to come before the switch, whose date branches convert data to a date and
  // time and would lose such a value.
  const bool dateType =
      type == F::ftDate || type == F::ftTime || type == F::ftDateTime || type == F::ftTimeStamp;
  if (dateType && data.metaType().id() == QMetaType::QString) {
    // A value no date holds (the zero date, a month 0) goes as its text.
    return data.toString();
  }
  switch (type) {
  case F::ftString:
  case F::ftMemo:
  case F::ftFmtMemo:
  case F::ftFixedChar:
  case F::ftWideString:
  case F::ftFixedWideChar:
  case F::ftWideMemo:
    text = data.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(data.toByteArray())
                                                         : data.toString();
    break;
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftShortint:
  case F::ftByte:
  case F::ftAutoInc:
  case F::ftLargeint:
  case F::ftLongWord:
    // Every integer goes digit for digit: a double would round 64-bit values.
    text = FormatBigInt(
        data, exactInteger ? QStringLiteral("0") : FormatOr(colFormat, f->IntegerFormat()),
        settings);
    break;
  case F::ftBoolean:
    text = data.toBool() ? f->BooleanTrue() : f->BooleanFalse();
    break;
  case F::ftFloat:
  case F::ftExtended:
  case F::ftSingle:
    if (exactFloat)
      text = OutfeedExactFloatText(data.toDouble(), settings);
    else
      text = OutfeedFormatFloat(FormatOr(colFormat, f->FloatFormat()), data.toDouble(), settings);
    break;
  // Currency takes its format even when ExactFloats is on; the exact route is for the plain float
  // types and for decimals not marked as currency.
  case F::ftCurrency:
    text =
        OutfeedFormatFloat(FormatOr(colFormat, f->CurrencyFormat()), data.toDouble(), settings);
    break;
  case F::ftBCD:
  case F::ftFMTBcd: {
    const QString fmt =
        FormatOr(colFormat, field->Currency() ? f->CurrencyFormat() : f->FloatFormat());
    // An exact decimal (a text) keeps all its digits.
    const int type = data.metaType().id();
    if (exactFloat && !field->Currency()) {
      if (type == QMetaType::QString || type == QMetaType::QByteArray)
        text = OutfeedExactDecimalText(data.toString(), settings);
      else if (type == QMetaType::LongLong || type == QMetaType::ULongLong)
        text = IntegerText(data);
      else
        text = OutfeedExactFloatText(data.toDouble(), settings);
    } else if (type == QMetaType::QString || type == QMetaType::QByteArray)
      text = OutfeedFormatDecimal(fmt, data.toString(), settings);
    else if (type == QMetaType::LongLong || type == QMetaType::ULongLong)
      text = OutfeedFormatDecimal(fmt, IntegerText(data), settings);
    else
      text = OutfeedFormatFloat(fmt, data.toDouble(), settings);
    break;
  }
  case F::ftDate:
    if (data.metaType().id() == QMetaType::QDate)
      text = OutfeedFormatDate(FormatOr(colFormat, f->DateFormat()), data.value<QDate>(), settings);
    else
      text = OutfeedFormatDateTime(FormatOr(colFormat, f->DateFormat()),
                                   OutfeedVariantToDateTime(data), settings);
    break;
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp: {
    const QString &fmt =
        FormatOr(colFormat, type == F::ftTime ? f->TimeFormat() : f->DateTimeFormat());
    // A column that keeps fractions of a second exports them.
    if (const int digits = field->FractionDigits(); digits > 0)
      text = OutfeedFormatDateTimeFraction(fmt, OutfeedVariantToDateTime(data),
                                           field->FractionNanoseconds(), digits, settings);
    else
      text = OutfeedFormatDateTime(fmt, OutfeedVariantToDateTime(data), settings);
    break;
  }
  // Types without a branch, such as ftBlob, come here; their byte arrays leave as Base64.
  default:
    text = FieldToText(field, settings);
  }
  return text;
}

// Fills text with the export form of one cell and data with its typed value. Both are reset first,
// so an early return for a missing source, an absent field or a column number out of range leaves
// an empty text and an invalid variant. The index selects the column definition; the Number of
// that definition selects the field or custom column in the source.
void GetColumnValue(const TOutfeedSourceRef &source, const TOutfeedFormats *formats,
                    const TOutfeedColumns *columns, int index, int skipRecCount, int recordCounter,
                    const TOutfeedFormatSettings &settings, QString &text, QVariant &data) {
  text.clear();
  data = QVariant();
  const TOutfeedColumn *column = columns->Items(index);
  // Created once on the first call and kept for the life of the process. All calls without formats
  // share it, so it must stay unchanged.
  static const TOutfeedFormats *const defaults = new TOutfeedFormats;
  const TOutfeedFormats *f = formats ? formats : defaults;
  const QString &colFormat = column->Format();

  if (source.Kind == esDataSet) {
    if (!source.DataSet)
      return;
    const IOutfeedField *field = source.DataSet->Field(column->Number());
    if (!field)
      return;
    // A null value ends here with the NULL text, before any format or the KeepOriginalFormat
    // switch is looked at.
    if (!field->NonNullValue(data)) {
      text = f->NULLString();
      return;
    }
    text = DataSetValueText(field, data, colFormat, f, settings);
    return;
  }

  if (source.Kind == esCustom) {
    if (!source.CustomSource || column->Number() < 0 ||
        column->Number() >= source.CustomSource->ColCount())
      return;
    text = source.CustomSource->Columns()->Items(column->Number())->AsString();
  } else {
    return;
  }

  // From here on only custom sources remain. KeepOriginalFormat leaves the text as delivered, yet
  // data is still parsed, so callers get a typed value in both modes.
  const bool keep = f->KeepOriginalFormat();
  const QString raw = text;
  const bool exactInteger =
      f->ExactIntegers() && (colFormat.isEmpty() || colFormat == f->IntegerFormat());
  const bool exactFloat =
      f->ExactFloats() && (colFormat.isEmpty() || colFormat == f->FloatFormat());
  switch (column->ColType()) {
  case ectInteger: {
    int v = 0;
    // Text that is no integer becomes 0 in data and, unless the original is kept, in the exported
    // text too. The float and date branches act differently and keep the raw text with empty data.
    if (!TryStrToInt(raw, v))
      v = 0;
    data = v;
    if (!keep)
      text = OutfeedFormatInteger(exactInteger ? QStringLiteral("0")
                                               : FormatOr(colFormat, f->IntegerFormat()),
                                  QString::number(v), settings);
    break;
  }
  case ectBigint: {
    qint64 v = 0;
    if (!TryStrToInt64(raw, v))
      v = 0;
    data = v;
    if (!keep)
      text = FormatBigInt(
          v, exactInteger ? QStringLiteral("0") : FormatOr(colFormat, f->IntegerFormat()),
          settings);
    break;
  }
  case ectFloat:
  case ectNumeric:
  case ectCurrency: {
    const std::optional<double> v = OutfeedTextToFloat(raw, settings);
    if (!v)
      break; // the raw text is exported, the data stays empty
    data = *v;
    if (!keep && exactFloat && column->ColType() != ectCurrency)
      text = OutfeedExactFloatText(*v, settings);
    else if (!keep)
      text = OutfeedFormatFloat(FormatOr(colFormat, column->ColType() == ectCurrency
                                                        ? f->CurrencyFormat()
                                                        : f->FloatFormat()),
                                *v, settings);
    break;
  }
  case ectDate:
  case ectTime:
  case ectDateTime: {
    const std::optional<TDateTime> v = OutfeedTextToDateTime(raw, settings);
    if (!v)
      break;
    data = *v;
    if (!keep) {
      const QString &named = column->ColType() == ectDate   ? f->DateFormat()
                             : column->ColType() == ectTime ? f->TimeFormat()
                                                            : f->DateTimeFormat();
      text = OutfeedFormatDateTime(FormatOr(colFormat, named), *v, settings);
    }
    break;
  }
  case ectString:
    data = raw;
    break;
  // Column types without a branch, ectBoolean among them, export the raw text and leave data
  // invalid.
  default:
    break;
  }
}

// ---------------------------------------------------------------------------

namespace {
// Starting values that hold until SetSystemCodePages replaces them.
std::atomic<int> gOemCodePage{437};
std::atomic<int> gMacCodePage{10000};
} // namespace

int SystemAnsiCodePage() {
  return GetSystemAnsiCodePage();
}
int SystemOemCodePage() {
  return gOemCodePage;
}
int SystemMacCodePage() {
  return gMacCodePage;
}
// Each number is atomic by itself and can be read from other threads without a lock, but the pair
// is not swapped as a unit: a reader may briefly see the new OEM page with the old Mac page.
void SetSystemCodePages(int oem, int mac) {
  gOemCodePage = oem;
  gMacCodePage = mac;
}

// Encodes text for a numbered code page, trying the system ANSI page, then page 10000, then the
// known charsets in enumeration order, where the first match wins. A number that matches none
// throws EOutfeedError. Empty text returns before the lookup, so it never throws, even for an
// unknown page.
QByteArray WideToCodePage(const QString &S, int codePage, bool strict) {
  if (S.isEmpty())
    return QByteArray();
  if (codePage == SystemAnsiCodePage())
    return SystemAnsiCodec().Encode(S, strict);
  if (codePage == 10000)
    return UnicodeToEncoding(S, ctMacroman, strict);
  for (int charset = 0; charset < CharsetTypeCount; ++charset) {
    const TCharsetType type = static_cast<TCharsetType>(charset);
    // The wide Unicode forms and Base64 are passed over even if their code page number would
    // match.
    if (type == ctUtf16 || type == ctUtf32 || type == ctUnicode || type == ctBase64)
      continue;
    if (GetEncodingCodePage(charset) == codePage)
      return UnicodeToEncoding(S, type, strict);
  }
  throw EOutfeedError(QStringLiteral("The code page %1 is not supported").arg(codePage));
}

// ---------------------------------------------------------------------------

int WideCompare(const QString &S1, const QString &S2) {
  return QString::localeAwareCompare(S1, S2);
}
// Case is removed by upper-casing both sides, then the order follows the current locale.
// GuessColType relies on 0 meaning equal.
int WideCompareNoCase(const QString &S1, const QString &S2) {
  return QString::localeAwareCompare(S1.toUpper(), S2.toUpper());
}
QString WideUpper(const QString &S) {
  return S.toUpper();
}
// Positions count from 1 and 0 means not found, which is why the -1 of indexOf needs no special
// case: adding 1 turns it into 0. A start outside the text also gives 0.
int WidePosFrom(const QString &Sub, const QString &S, int Start) {
  if (Sub.isEmpty() || S.isEmpty() || Start < 1 || Start > S.size())
    return 0;
  return static_cast<int>(S.indexOf(Sub, Start - 1, Qt::CaseSensitive)) + 1;
}
int WidePos(const QString &Sub, const QString &S) {
  return WidePosFrom(Sub, S, 1);
}
// Index counts from 1 and is clamped: 0 or less inserts at the front, anything past the end
// appends.
void WideInsertAt(const QString &Source, QString &S, int Index) {
  S.insert(qBound(0, Index - 1, static_cast<int>(S.size())), Source);
}
// Index counts from 1; one outside the text leaves it unchanged, and a Count reaching past the end
// removes just what is there.
void WideDeleteAt(QString &S, int Index, int Count) {
  if (Index >= 1 && Index <= S.size() && Count > 0)
    S.remove(Index - 1, Count);
}
QString WideQuote(const QString &S, QChar Quote) {
  QString out;
  AppendWideQuoted(out, S, Quote);
  return out;
}

// Written in one pass into room made at once: a CSV export quotes most values.
void AppendWideQuoted(QString &Out, QStringView S, QChar Quote) {
  // The room covers the worst case, in which every character is a quote and is doubled, plus the
  // two outer quotes. For a"b that is 8 characters, of which 6 are written before truncate cuts
  // the rest. S must not be a view into Out, because resize may move the buffer.
  const qsizetype start = Out.size();
  Out.resize(start + 2 * S.size() + 2);
  QChar *out = Out.data() + start;
  *out++ = Quote;
  for (const QChar c : S) {
    *out++ = c;
    if (c == Quote)
      *out++ = Quote;
  }
  *out++ = Quote;
  Out.truncate(out - Out.constData());
}

QString ReplaceWideText(const QString &S, const QString &Old, const QString &New, int Flags) {
  // An empty search text matches at every position without advancing, so the loop below would not
  // end with rfReplaceAll.
  if (Old.isEmpty())
    return S;
  const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString result;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = S.indexOf(Old, from, cs);
    if (at < 0)
      break;
    result += S.mid(from, at - from) + New;
    // The search goes on behind the match in the source, so inserted text is not searched again
    // and replacing "a" by "aa" comes to an end.
    from = at + Old.size();
    if (!(Flags & rfReplaceAll))
      break;
  }
  return result + S.mid(from);
}

// Escapes the five XML special characters, which makes the result usable in element text and in
// quoted attributes. With DropControls the control characters that XML 1.0 forbids are left out,
// while tab, line feed and carriage return stay.
QString EscapeXmlText(const QString &S, bool DropControls) {
  QString out;
  out.reserve(S.size());
  for (QChar c : S) {
    switch (c.unicode()) {
    case '"':
      out += QStringLiteral("&quot;");
      break;
    case '&':
      out += QStringLiteral("&amp;");
      break;
    case '\'':
      out += QStringLiteral("&#39;");
      break;
    case '<':
      out += QStringLiteral("&lt;");
      break;
    case '>':
      out += QStringLiteral("&gt;");
      break;
    default: {
      const ushort u = c.unicode();
      if (DropControls && (u <= 8 || u == 11 || u == 12 || (u >= 14 && u <= 31)))
        break;
      out += c;
    }
    }
  }
  return out;
}

// The byte order is turned round for the output: 0xC08040 gives "4080C0". Bits above the lower 24
// are ignored, and each part is padded to two digits.
QString ColorToHexRGB(unsigned color) {
  // colour values hold red in the low byte
  const unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return QStringLiteral("%1%2%3")
      .arg(r, 2, 16, QLatin1Char('0'))
      .arg(g, 2, 16, QLatin1Char('0'))
      .arg(b, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Just the last separator is replaced, so "12,5" becomes "12.5" under a comma locale. Grouping
// marks are not removed.
QString NormalizeDecimalPoint(const QString &S, const TOutfeedFormatSettings &settings) {
  if (settings.DecimalSeparator == u'.')
    return S;
  QString r = S;
  const qsizetype at = r.lastIndexOf(settings.DecimalSeparator);
  if (at >= 0)
    r[at] = u'.';
  return r;
}

bool StrEquals(const QString &S1, const QString &S2) {
  return S1 == S2;
}
// The set holds single bytes, so characters from 256 up are ruled out first; without that test the
// cast would cut them down to an unrelated byte.
bool IsCharInSet(QChar C, const QByteArray &Set) {
  return C.unicode() < 256 && Set.contains(static_cast<char>(C.unicode()));
}
// Changes a to z alone and independently of the locale, leaving bytes above 127 as they are, so
// multi-byte sequences in UTF-8 stay intact.
QByteArray UpperCaseAnsiLetters(const QByteArray &S) {
  QByteArray r = S;
  for (char &c : r)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return r;
}
// Reads back what CharCodeToText writes: a single character stands for itself, "#9" for code 9.
// The length test comes first, so a lone "#" is code 35 and not a broken number. Empty or
// unreadable text gives 0.
int TextToCharCode(const QString &S) {
  if (S.isEmpty())
    return 0;
  if (S.size() == 1)
    return S[0].unicode();
  if (S[0] == u'#') {
    bool ok = false;
    const int v = S.mid(1).toInt(&ok);
    return ok ? v : 0;
  }
  return 0;
}
QString CharCodeToText(int Code) {
  if (Code >= 33 && Code <= 127)
    return QString(QChar(Code));
  return QStringLiteral("#%1").arg(Code);
}
QChar GetListSeparator() {
  return TOutfeedFormatSettings::ListSeparator();
}

// Puts the number before the extension: "out/data.csv" with 7 and 3 digits gives
// "out/data007.csv". Digits is a minimum width, so longer numbers are not cut.
QString AddNumberToFileName(const QString &FileName, int Number, int Digits) {
  const qsizetype slash = FileName.lastIndexOf(u'/');
  const qsizetype dot = FileName.lastIndexOf(u'.');
  QString base = FileName, ext;
  // A dot counts as the start of an extension only behind the last slash; in "dir.v1/data" the
  // number goes to the very end.
  if (dot > slash) {
    base = FileName.left(dot);
    ext = FileName.mid(dot);
  }
  QString number = QString::number(Number);
  if (Digits > 0 && number.size() < Digits)
    number = number.rightJustified(Digits, u'0');
  return base + number + ext;
}

// ---------------------------------------------------------------------------

int InchToDot(double X) {
  // There are 72 dots to the inch, and fractions are cut off, not rounded: 8.27 inches are 595.44
  // and give 595.
  return static_cast<int>(std::trunc(X * 72));
}
int MMToDot(double X) {
  return static_cast<int>(std::trunc(X / 25.4 * 72));
}
double DotToInch(double D) {
  return D / 72;
}
double DotToMM(double D) {
  return D / 72 * 25.4;
}
// A negative Digits rounds to tens or hundreds. Halves go to the even neighbour, so 2.5 rounded to
// 0 digits is 2.
double RoundTo(int Digits, double X) {
  const double f = std::pow(10.0, Digits);
  return std::nearbyint(X * f) / f; // the default rounding mode rounds half to even
}
int UnitsToDots(TOutfeedUnits Unit, double X) {
  switch (Unit) {
  case unInch:
    return InchToDot(X);
  case unMillimeter:
    return MMToDot(X);
  default:
    return static_cast<int>(std::trunc(X));
  }
}
// Inches are rounded to two decimals and millimeters to whole numbers, so a round trip through
// UnitsToDots may lose a dot: 100 dots give 35 mm, and 35 mm give 99 dots.
double DotsToUnits(TOutfeedUnits Unit, double D) {
  switch (Unit) {
  case unInch:
    return RoundTo(2, DotToInch(D));
  case unMillimeter:
    return RoundTo(0, DotToMM(D));
  default:
    return D;
  }
}
double PageFormatWidth(TOutfeedPageFormat Format) {
  // The enumeration value is the index, without a range check. This table and the one in
  // PageFormatHeight must keep the order of TOutfeedPageFormat, entry for entry: index 3 pairs
  // 8.27 with 11.69.
  static const double w[] = {8.5, 8.5, 11.69, 8.27, 5.83, 7.17, 14.88, 8.5, 8.27};
  return w[Format];
}
double PageFormatHeight(TOutfeedPageFormat Format) {
  static const double h[] = {11, 14, 16.54, 11.69, 8.27, 10.12, 11, 12, 11.69};
  return h[Format];
}

// ---------------------------------------------------------------------------

namespace {
// Stands in for a whole literal when data exceeds a limit. It carries its own quotes, so it
// remains a valid SQL string, and callers return it without prefix or suffix.
const QString kTooLong = QStringLiteral("'-- BLOB string is too long --'");

QByteArray AllBytes(TStream *Stream) {
  if (!Stream)
    return QByteArray();
  // Reading starts at the beginning wherever the stream stood, and the caller's position is not
  // restored.
  Stream->SetPosition(0);
  return Stream->ReadAll();
}

QString HexOf(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}
} // namespace

QString ByteToHex(quint8 B) {
  return QStringLiteral("%1").arg(B, 2, 16, QLatin1Char('0')).toUpper();
}
QString StreamToHex(TStream *Stream) {
  return QStringLiteral("0x") + HexOf(AllBytes(Stream));
}
QString StreamToHexLiteral(TStream *Stream, const QString &Prefix, const QString &Suffix,
                           qint64 MaxLen) {
  const QByteArray bytes = AllBytes(Stream);
  // MaxLen counts bytes, not hex digits, and is itself excluded: with a MaxLen of 4, at most 3
  // bytes pass and give 6 digits.
  if (bytes.size() >= MaxLen)
    return kTooLong;
  return Prefix + HexOf(bytes) + Suffix;
}
QString BytesToHexLiteral(const QString &S, const QString &Prefix, const QString &Suffix,
                          qint64 MaxLen) {
  if (S.size() >= MaxLen)
    return kTooLong;
  return Prefix + HexOf(BytesOfText(S)) + Suffix;
}
// Control characters, the quote, the backslash and bytes from 127 up become two backslashes and
// three octal digits, so a quote (39) is written as \\047 and the result is printable ASCII. Empty
// input gives a pair of quotes even when Quote is false.
QString OctalEscape(const QByteArray &Bytes, bool Quote) {
  if (Bytes.isEmpty())
    return QStringLiteral("''");
  QString out;
  for (char ch : Bytes) {
    const quint8 b = static_cast<quint8>(ch);
    if (b <= 31 || b == 39 || b == 92 || b >= 127)
      out += QStringLiteral("\\\\%1").arg(b, 3, 8, QLatin1Char('0'));
    else
      out += QChar(b);
  }
  return Quote ? u'\'' + out + u'\'' : out;
}
QString StreamToOctalText(TStream *Stream) {
  return OctalEscape(AllBytes(Stream), false);
}
QString BlobToDB2Literal(const QString &S) {
  const QByteArray bytes = BytesOfText(S);
  // The largest value accepted has 16335 bytes, which makes 32670 hex digits.
  if (bytes.size() >= 16336)
    return kTooLong;
  return QStringLiteral("BLOB(X'") + HexOf(bytes) + QStringLiteral("')");
}
// Doubles single quotes and writes the other special characters as backslash escapes, a form for
// dialects such as MySQL that read the backslash as an escape. The result has no enclosing quotes.
// The length limit applies to the text before escaping, so the output may be longer.
QString EscapeSQLText(const QString &S) {
  if (S.size() >= 65537)
    return kTooLong;
  QString out;
  out.reserve(S.size() + 8);
  for (QChar c : S) {
    switch (c.unicode()) {
    case '\'':
      out += QStringLiteral("''");
      break;
    case '"':
      out += QStringLiteral("\\\"");
      break;
    case '\\':
      out += QStringLiteral("\\\\");
      break;
    case 26:
      out += QStringLiteral("\\Z");
      break;
    case 10:
      out += QStringLiteral("\\n");
      break;
    case 13:
      out += QStringLiteral("\\r");
      break;
    case 0:
      out += QStringLiteral("\\0");
      break;
    default:
      out += c;
    }
  }
  return out;
}
QString BlobToHex0x(const QString &S) {
  return QStringLiteral("0x") + HexOf(BytesOfText(S));
}
QString BlobToMySQLHex(const QString &S) {
  // An empty value is written as an empty string, because 0x without digits is no hex literal;
  // BlobToHex0x makes no such exception.
  if (S.isEmpty())
    return QStringLiteral("''");
  return QStringLiteral("0x") + HexOf(BytesOfText(S));
}
// A CLOB stays text, with its quotes doubled, and may have exactly 4000 characters. Other types
// are written as hex and must stay below 4000 bytes.
QString BlobToOracleLiteral(const QString &S, TOutfeedFieldType FieldType) {
  if (S.size() > 4000)
    return QStringLiteral("'-- !!! LOB value is too long !!! --'");
  if (FieldType == TOutfeedFieldType::ftOraClob) {
    QString t = S;
    t.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("TO_CLOB('%1')").arg(t);
  }
  const QByteArray bytes = BytesOfText(S);
  if (bytes.size() >= 4000)
    return kTooLong;
  return QStringLiteral("HEXTORAW('") + HexOf(bytes) + QStringLiteral("')");
}
QString BlobToPostgresLiteral(const QString &S) {
  if (S.isEmpty())
    return QStringLiteral("''");
  const QString r = OctalEscape(BytesOfText(S), false);
  if (r.startsWith(u'\'') || r.endsWith(u'\''))
    return r;
  return u'\'' + r + u'\'';
}
bool WordInArray(quint16 W, std::initializer_list<quint16> Array) {
  for (quint16 a : Array)
    if (a == W)
      return true;
  return false;
}

// ---------------------------------------------------------------------------

QString PictureKindToExt(TImagePictureType kind) {
  // The names follow the order of TImagePictureType up to iptUnknown; a kind added there needs its
  // entry at the same place here.
  static const char *const names[] = {"bmp", "gif", "png",  "wmf", "emf",
                                      "ico", "pcx", "jpeg", "tiff"};
  return kind < iptUnknown ? QString::fromLatin1(names[kind]) : QString();
}

// Recognizes a picture by its leading bytes, not by a name. Formats with short signatures also
// need a minimum length or further header bytes, to keep other data from matching by chance.
TImagePictureType DetectPictureKind(const QByteArray &b) {
  // Reads past the end give 0, so short input needs no length check before each comparison.
  auto at = [&b](int i) { return i < b.size() ? static_cast<quint8>(b[i]) : 0u; };
  if (b.startsWith("BM") && b.size() >= 14)
    return iptBmp;
  if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
    return iptGif;
  if (b.startsWith("\x89PNG\r\n\x1a\n"))
    return iptPng;
  if (b.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)) ||
      (b.size() >= 18 && (at(0) == 1 || at(0) == 2) && at(1) == 0 && at(2) == 9 && at(3) == 0))
    return iptWmf;
  if (b.size() >= 44 && at(0) == 1 && at(1) == 0 && at(2) == 0 && at(3) == 0 &&
      b.mid(40, 4) == QByteArray(" EMF"))
    return iptEmf;
  // The explicit length is needed because the signature contains zero bytes, at which a plain C
  // string would end.
  if (b.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
    return iptIcon;
  if (at(0) == 0x0A && at(1) <= 5 && at(2) == 1 && b.size() >= 128)
    return iptPcx;
  if (b.startsWith("\xFF\xD8\xFF"))
    return iptJpeg;
  if (b.startsWith("II*") || b.startsWith(QByteArray("MM\x00*", 4)))
    return iptTiff;
  return iptUnknown;
}

// ---------------------------------------------------------------------------

QString StreamToBase64(TStream *Stream) {
  return QString::fromLatin1(AllBytes(Stream).toBase64());
}

// A null pointer means the field is not of a blob or byte type, while a null value gives an empty
// stream, so callers can tell the two apart. The caller owns the stream.
std::unique_ptr<TStream> CreateFieldBlobStream(const IOutfeedField *Field) {
  if (!Field ||
      (!IsBlobFieldType(Field->DataType()) && Field->DataType() != TOutfeedFieldType::ftBytes &&
       Field->DataType() != TOutfeedFieldType::ftVarBytes))
    return nullptr;
  const QVariant v = Field->Value();
  return std::make_unique<TBytesStream>(v.isNull() ? QByteArray() : v.toByteArray());
}

// Only builds a unique path; creating the folder is left to the caller.
QString GetTempPackageFolder() {
  return QDir::tempPath() + u'/' + QUuid::createUuid().toString(QUuid::WithBraces);
}

// Creates an empty file with a unique name and returns its path, or an empty string on failure.
// The file stays on disk, so the caller has to delete it.
QString GetTempFileNameExt(const QString &Prefix, const QString &Ext) {
  QTemporaryFile file(QDir::tempPath() + u'/' + Prefix + QStringLiteral("XXXXXX"));
  // Otherwise the destructor would delete the file on return.
  file.setAutoRemove(false);
  if (!file.open())
    return QString();
  const QString name = file.fileName();
  file.close();
  QString ext = Ext;
  if (!ext.isEmpty() && !ext.startsWith(u'.'))
    ext.prepend(u'.');
  const QString target = name + ext;
  // The extension is added by renaming, which fails if the target already exists; the file just
  // created is then removed so that nothing is left behind.
  if (!ext.isEmpty() && !QFile::rename(name, target)) {
    QFile::remove(name);
    return QString();
  }
  return target;
}

} // namespace Outfeed4Common

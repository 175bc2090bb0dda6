/*
 * Holds the conversions an import leans on: character sets and byte-order marks, character codes,
 * hexadecimal and Base64 text, 1-based string helpers, field categories, and dates in both
 * directions. The functions keep no state of their own; defaults come from the global
 * FormatSettings and the system locale. Date reading is layered: TryParseImportDateTime tries the
 * platform parser, the short date format with and without a time, ISO text, the system locale and
 * a plain number, and stops at the first that succeeds. The matching writers add milliseconds
 * where a value has them.
 */
#include "importlib/Infeed3Utils.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>

const char *const ShortMonthNamesEn[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const LongMonthNamesEn[12] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};

namespace {

// Indexed by the ordinal of TZfdCharsetType, as is ZfdEncodings below, so both tables must follow
// the enum's order and be extended together. An entry of -1 marks a character set without a code
// page here.
const int CharsetCodePages[ZfdCharsetTypeCount] = {
    0,     1252, -1,    20127, 850,   852,   866,  1250, 1251,  1256,  1257,  -1,    -1,   28597,
    28598, -1,   -1,    20866, 21866, 870,   1026, -1,   10029, 10000, 20107, 65001, 1200, 12000,
    28593, -1,   -1,    -1,    28595, 28596, 1026, 1254, 1255,  1258,  437,   500,   737,  855,
    856,   857,  860,   862,   863,   864,   865,  869,  874,   875,   871,   950,   949,  949,
    936,   932,  28599, 28594, -1,    1252,  1253, 775,  858,   943,   874,   936};

// Searches the whole text, not just its start, ignoring case, and returns the first English month
// in calendar order with the length of its name, so the caller can remove that many characters.
// The result is 1 to 12, or 0 when no name occurs.
int MonthOfName(const QString &Value, const char *const *Names, int &Length) {
  for (int i = 0; i < 12; ++i) {
    const QString name = QString::fromLatin1(Names[i]);
    if (Value.contains(name, Qt::CaseInsensitive)) {
      Length = static_cast<int>(name.size());
      return i + 1;
    }
  }
  return 0;
}

// A whole number of a piece; when that gives 0, the piece's digits alone.
int PieceNumber(const QString &Piece, bool &HasDigit) {
  // HasDigit separates a true zero from no number at all: 00 gives 0 with it set, ab gives 0 with
  // it clear. A piece that caught a separator still counts, as 5/ fails as a whole number but its
  // digits give 5.
  const QString digits = DigitsOnly(Piece);
  HasDigit = !digits.isEmpty();
  bool ok = false;
  const int value = Piece.toInt(&ok);
  if (ok && value != 0)
    return value;
  return digits.toInt();
}

} // namespace

namespace {

// The character sets of text sources by name, for the core's codecs.
const TCharsetType ZfdEncodings[ZfdCharsetTypeCount] = {
    ctUndefined, ctLatin1,    ctArmscii8, ctAscii,   ctCp850,   ctCp852,  ctCp866,   ctCp1250,
    ctCp1251,    ctCp1256,    ctCp1257,   ctDec8,    ctGeostd8, ctGreek,  ctHebrew,  ctHp8,
    ctKeybcs2,   ctKoi8r,     ctKoi8u,    ctLatin2,  ctLatin5,  ctLatin7, ctMacce,   ctMacroman,
    ctSwe7,      ctUtf8,      ctUtf16,    ctUtf32,   ctLatin3,  ctLatin4, ctLatin6,  ctLatin8,
    ctIso8859_5, ctIso8859_6, ctCp1026,   ctCp1254,  ctCp1255,  ctCp1258, ctCp437,   ctCp500,
    ctCp737,     ctCp855,     ctCp856,    ctCp857,   ctCp860,   ctCp862,  ctCp863,   ctCp864,
    ctCp865,     ctCp869,     ctCp874,    ctCp875,   ctIceland, ctBig5,   ctKSC5601, ctEUC,
    ctGB2312,    ctSJIS_0208, ctLatin9,   ctLatin13, ctLatin15, ctCp1252, ctCp1253,  ctCp775,
    ctCp858,     ctCp943,     ctTIS620,   ctGBK};

} // namespace

int CharsetCodePage(TZfdCharsetType Charset) {
  if (Charset == TZfdCharsetType::ctWinDefined)
    return GetSystemAnsiCodePage();
  const int index = static_cast<int>(Charset);
  if (index < 0 || index >= ZfdCharsetTypeCount)
    return -1;
  return CharsetCodePages[index];
}

TCharsetType ZfdCharsetToEncoding(TZfdCharsetType Charset) {
  const int index = static_cast<int>(Charset);
  if (index < 0 || index >= ZfdCharsetTypeCount)
    return ctUndefined;
  return ZfdEncodings[index];
}

TZfdCharsetType UnicodeMarkOfText(const QByteArray &Head, bool *BigEndian) {
  bool be = false;
  TZfdCharsetType form = TZfdCharsetType::ctWinDefined;
  // UTF-32 has to be tested before UTF-16, because its little-endian mark FF FE 00 00 begins with
  // the UTF-16 mark FF FE. The explicit length of 4 is needed since the marks contain zero bytes.
  if (Head.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) ||
      Head.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
    form = TZfdCharsetType::ctUtf32;
    be = Head.startsWith('\0');
  } else if (Head.startsWith("\xEF\xBB\xBF")) {
    form = TZfdCharsetType::ctUtf8;
  } else if (Head.startsWith("\xFF\xFE") || Head.startsWith("\xFE\xFF")) {
    form = TZfdCharsetType::ctUtf16;
    be = Head.startsWith('\xFE');
  }
  if (BigEndian)
    *BigEndian = be;
  return form;
}

TZfdCharsetType UnicodeFormOfText(const QByteArray &Head, bool *BigEndian) {
  const TZfdCharsetType marked = UnicodeMarkOfText(Head, BigEndian);
  if (marked != TZfdCharsetType::ctWinDefined)
    return marked;
  // Zeros counted by their place in the pairs; UTF-32 without a mark has
  // them in both places and is not taken for UTF-16, nor is a text with a
  // stray zero byte or two.
  qsizetype zeros[2] = {0, 0};
  const qsizetype pairs = Head.size() / 2;
  for (qsizetype i = 0; i + 1 < Head.size(); i += 2) {
    zeros[0] += Head[i] == '\0';
    zeros[1] += Head[i + 1] == '\0';
  }
  // Western characters have a zero high byte, which comes first in big-endian text. The flag is
  // written even when the answer turns out to be ctWinDefined.
  if (BigEndian)
    *BigEndian = zeros[0] > zeros[1];
  // UTF-16 is assumed when one place of the pairs has at least two zeros and one per 64 pairs, and
  // the other place at most an eighth as many. A head of 1024 bytes has 512 pairs, so it needs 8
  // zeros in one place and then allows 1 in the other.
  const qsizetype more = std::max(zeros[0], zeros[1]), fewer = std::min(zeros[0], zeros[1]);
  return more >= 2 && more * 64 >= pairs && fewer * 8 <= more ? TZfdCharsetType::ctUtf16
                                                              : TZfdCharsetType::ctWinDefined;
}

TCharsetType SystemOemEncoding() {
  return ctCp437;
}

TInfeedFormatSettings TInfeedFormatSettings::SystemDefault() {
  TInfeedFormatSettings s;
  s.DecimalSeparator = FormatSettings.DecimalSeparator;
  s.ThousandSeparator = FormatSettings.ThousandSeparator;
  s.DateSeparator = FormatSettings.DateSeparator;
  s.TimeSeparator = FormatSettings.TimeSeparator;
  s.ShortDateFormat = FormatSettings.ShortDateFormat;
  s.LongDateFormat = FormatSettings.LongDateFormat;
  s.ShortTimeFormat = FormatSettings.ShortTimeFormat;
  s.LongTimeFormat = FormatSettings.LongTimeFormat;
  return s;
}

TFormatSettings TInfeedFormatSettings::PlatformSettings() const {
  // Starts from the global settings so that the members not assigned below, such as the list
  // separator, keep the platform's values.
  TFormatSettings n = FormatSettings;
  n.DecimalSeparator = DecimalSeparator;
  n.ThousandSeparator = ThousandSeparator;
  n.DateSeparator = DateSeparator;
  n.TimeSeparator = TimeSeparator;
  n.ShortDateFormat = ShortDateFormat;
  n.LongDateFormat = LongDateFormat;
  n.ShortTimeFormat = ShortTimeFormat;
  n.LongTimeFormat = LongTimeFormat;
  return n;
}

QDateTime ImportDateTimeToQDateTime(TDateTime DateTime) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(DateTime, y, mo, d, h, mi, s, ms);
  // Marked UTC so that the clock time stays as it was: as local time, an hour skipped by a
  // daylight saving change would not be valid.
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TDateTime QDateTimeToImportDateTime(const QDateTime &DateTime) {
  const QDate date = DateTime.date();
  const QTime time = DateTime.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second(), time.msec());
}

QChar ListSeparatorChar() {
  const QChar separator = FormatSettings.ListSeparator;
  return separator.isNull() ? QChar(QLatin1Char(',')) : separator;
}

QString CharCodeToText(int Code) {
  // Codes from 33 to 127 appear as the character itself, others as a number: 59 gives a semicolon,
  // while 9 gives #9 and a blank gives #32. TextToCharCodeDef reads both forms back.
  if (Code >= '!' && Code <= 127)
    return QString(QChar(Code));
  return QLatin1Char('#') + QString::number(Code);
}

QString CharCodeToText(char Code) {
  // The step through uchar keeps bytes above 127 positive: E9 hexadecimal becomes #233, not #-23.
  return CharCodeToText(static_cast<int>(static_cast<uchar>(Code)));
}

int TextToCharCodeDef(const QString &Text, int Default) {
  if (Text.isEmpty())
    return Default;
  // This test precedes the one for #, so a lone # is the character with code 35 and not an
  // unfinished number. #9 gives 9, #x gives 0, and a longer text without # gives Default.
  if (Text.size() == 1)
    return Text[0].unicode();
  if (Text[0] == QLatin1Char('#')) {
    bool ok = false;
    const int code = Text.mid(1).toInt(&ok);
    return ok ? code : 0;
  }
  return Default;
}

char TextToAnsiCharDef(const QString &Text, char Default) {
  if (Text.isEmpty())
    return Default;
  if (Text.size() == 1)
    return static_cast<char>(Text[0].unicode() & 0xFF);
  if (Text[0] == QLatin1Char('#')) {
    bool ok = false;
    const int code = Text.mid(1).toInt(&ok);
    // Codes are cut to their low eight bits, so #300 gives 44.
    return ok ? static_cast<char>(code & 0xFF) : '\0';
  }
  return Default;
}

QString RemoveThousandSeparators(const QString &Text, const TInfeedFormatSettings &Settings) {
  if (Settings.ThousandSeparator.isNull())
    return Text;
  QString s = Text;
  s.remove(Settings.ThousandSeparator);
  return s;
}

QString DigitsOnly(const QString &Text) {
  QString s;
  for (const QChar c : Text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      s += c;
  return s;
}

QString StripNumericSpaces(const QString &Text) {
  return RemoveSpaces(Text);
}

QString RemoveSpaces(const QString &Text) {
  QString s = Text;
  s.remove(QLatin1Char(' '));
  return s;
}

int ColLettersToNumber(const QString &Letters) {
  const qsizetype n = Letters.size();
  if (n == 0 || n > 3)
    return 0;
  // A is code 65, and the constants take the offset of 64 per letter out at once: 26 * 64 + 64 =
  // 1728 and 676 * 64 + 26 * 64 + 64 = 44992. AB gives 26 * 65 + 66 - 1728 = 28. The letters are
  // expected in upper case and are not checked.
  const int a = Letters[0].unicode();
  if (n == 1)
    return a - 64;
  const int b = Letters[1].unicode();
  if (n == 2)
    return 26 * a + b - 1728;
  const int c = Letters[2].unicode();
  return 676 * a + 26 * b + c - 44992;
}

void ExpandTabs(QString &Text) {
  QString out;
  out.reserve(Text.size());
  for (const QChar c : Text) {
    if (c == QLatin1Char('\t')) {
      // Fills up to the next multiple of 8 in the output built so far: after 2 characters a tab
      // becomes 6 blanks, after 8 it becomes 8.
      const qsizetype p = out.size() + 1;
      out += QString(8 - ((p - 1) % 8), QLatin1Char(' '));
    } else
      out += c;
  }
  Text = out;
}

QString StrToHexText(const QString &Text) {
  QString out;
  out.reserve(Text.size() * 2);
  // Two digits per character, from its low eight bits: A and a tab give 4109. Higher bits are
  // lost, which ReadReplacementText allows for when it compares.
  for (const QChar c : Text)
    out += QString::number(c.unicode() & 0xFF, 16).rightJustified(2, QLatin1Char('0'));
  return out;
}

bool HexTextToStr(const QString &Hex, QString &Text) {
  Text.clear();
  if (Hex.size() % 2 != 0)
    return false;
  QString out;
  for (qsizetype i = 0; i < Hex.size(); i += 2) {
    bool ok = false;
    const QString pair = Hex.mid(i, 2);
    // Checked digit by digit because toInt would take a pair such as +5. Characters beyond ASCII
    // are replaced by x, which is no hexadecimal digit and stays within the range isxdigit
    // accepts. On failure Text is left empty.
    for (const QChar c : pair)
      if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'x'))
        return false;
    const int code = pair.toInt(&ok, 16);
    if (!ok)
      return false;
    out += QChar(code);
  }
  Text = out;
  return true;
}

QString Base64DecodeText(const QString &Text) {
  return AnsiToText(QByteArray::fromBase64(TextToAnsi(Text)));
}

QString Base64EncodeText(const QString &Text) {
  return AnsiToText(TextToAnsi(Text).toBase64());
}

QString FileToBase64Text(const QString &FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLatin1(file.readAll().toBase64());
}

void ClearAnsiText(QByteArray &S) {
  S.clear();
}

QString WideFormatText(const QString &Format, const QVariantList &Args) {
  // Sorts each argument into whole number, floating point or text, since a directive such as %d
  // must meet an argument of its kind. A mismatch raises EConvertError, and the fallback below
  // joins the format and the arguments with blanks.
  TVarRecList args;
  for (const QVariant &arg : Args) {
    switch (arg.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      args.append(TVarRec(static_cast<long long>(arg.toLongLong())));
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      args.append(TVarRec(arg.toDouble()));
      break;
    default:
      args.append(TVarRec(arg.toString()));
      break;
    }
  }
  try {
    return ::Format(Format, args);
  } catch (const EConvertError &) {
    // A translated text whose directives do not fit its arguments: show
    // the text and the arguments rather than nothing.
    QStringList parts{Format};
    for (const QVariant &arg : Args)
      parts.append(arg.toString());
    return parts.join(QLatin1Char(' '));
  }
}

int WideCompareStr(const QString &S1, const QString &S2) {
  return QString::compare(S1, S2);
}
int WideCompareText(const QString &S1, const QString &S2) {
  return QString::compare(S1, S2, Qt::CaseInsensitive);
}
bool WideSameText(const QString &S1, const QString &S2) {
  return WideCompareText(S1, S2) == 0;
}
QString WideUpperCase(const QString &S) {
  return S.toUpper();
}
QString WideLowerCase(const QString &S) {
  return S.toLower();
}

int WidePos(const QString &SubText, const QString &Text) {
  if (SubText.isEmpty() || Text.isEmpty())
    return 0;
  // indexOf gives -1 for no match, so adding 1 yields both the 1-based position and 0 for not
  // found.
  return static_cast<int>(Text.indexOf(SubText)) + 1;
}

void WideInsert(const QString &Source, QString &Text, int Index) {
  // An Index below 1 inserts at the front and one past the end appends, in contrast to WideDelete,
  // which ignores a start outside the text.
  Text.insert(std::clamp<qsizetype>(Index - 1, 0, Text.size()), Source);
}

void WideDelete(QString &Text, int Index, int Count) {
  if (Index < 1 || Index > Text.size() || Count <= 0)
    return;
  Text.remove(Index - 1, Count);
}

QString WideReplaceText(const QString &Text, const QString &Old, const QString &New, int Flags) {
  if (Text.isEmpty() || Old.isEmpty())
    return Text;
  const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (Flags & rfReplaceAll) {
    QString s = Text;
    return s.replace(Old, New, cs);
  }
  const qsizetype at = Text.indexOf(Old, 0, cs);
  if (at < 0)
    return Text;
  QString s = Text;
  return s.replace(at, Old.size(), New);
}

QString WideQuotedStr(const QString &Text, QChar Quote) {
  QString s = Text;
  s.replace(Quote, QString(2, Quote));
  return Quote + s + Quote;
}

QString AddQuotes(const QString &Value, const QString &Left, const QString &Right) {
  return Left + Value + Right;
}

QString RemoveQuotes(const QString &Value, const QString &Left, const QString &Right) {
  QString s = Value;
  if (!Left.isEmpty() && s.startsWith(Left))
    s.remove(0, Left.size());
  if (!Right.isEmpty() && s.endsWith(Right))
    s.chop(Right.size());
  return s;
}

QString UpperFirst(const QString &Text) {
  if (Text.isEmpty())
    return Text;
  return Text.left(1).toUpper() + Text.mid(1).toLower();
}

QString UpperFirstWord(const QString &Text) {
  QString s = Text;
  // A word starts at the first character or after a blank. The other letters stay as they are,
  // where UpperFirst lowers them.
  for (qsizetype i = 0; i < s.size(); ++i)
    if (i == 0 || s[i - 1] == QLatin1Char(' '))
      s[i] = s[i].toUpper();
  return s;
}

QString Dequote(const QString &Text, QChar Quote) {
  // The size test keeps a single quote character from serving as both ends. Doubled quotes inside
  // the text are not merged.
  if (Text.size() > 1 && Text.front() == Quote && Text.back() == Quote)
    return Text.mid(1, Text.size() - 2);
  return Text;
}

TInfeedFieldCategory FieldTypeCategory(TInfeedFieldType FieldType) {
  using F = TInfeedFieldType;
  // ftBlob, ftOraBlob and ftOraClob count as text here but as binary in IsBinaryFieldType, so one
  // answer cannot be derived from the other.
  switch (FieldType) {
  case F::ftString:
  case F::ftBlob:
  case F::ftMemo:
  case F::ftWideString:
  case F::ftOraBlob:
  case F::ftOraClob:
  case F::ftGuid:
  case F::ftWideMemo:
    return fcString;
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftAutoInc:
  case F::ftLargeint:
    return fcInteger;
  case F::ftBoolean:
    return fcBoolean;
  case F::ftFloat:
  case F::ftBCD:
  case F::ftFMTBcd:
    return fcFloat;
  case F::ftCurrency:
    return fcCurrency;
  case F::ftDate:
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp:
    return fcDateTime;
  case F::ftBytes:
  case F::ftVarBytes:
    return fcBytes;
  default:
    return fcUnknown;
  }
}

bool IsBinaryFieldType(TInfeedFieldType FieldType) {
  using F = TInfeedFieldType;
  switch (FieldType) {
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

bool TryParseDateTimeByFormat(const QString &Value, const QString &Mask, TDateTime &Result) {
  // Works from the front of value and mask together: each round looks at the first mask character,
  // takes the matching piece of the value and removes both. With dd.mm.yyyy, 29.02.2024 loses 29,
  // the point, 02, the point and 2024. The mask decides when to stop, so text left in the value
  // does not make the call fail. Result stays 0 on failure.
  Result = 0;
  if (Value.isEmpty() || Mask.size() < 5)
    return false;
  QString v = Value;
  QString m = Mask.toUpper();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;

  // Takes a piece of Length characters at position P (1-based) of the
  // value; consuming removes the piece's length from the front of the value
  // and the tag's from the front of the mask.
  auto consume = [&](qsizetype pieceLength, qsizetype tagLength) {
    if (v.size() < pieceLength || m.size() < tagLength)
      return false;
    v.remove(0, pieceLength);
    m.remove(0, tagLength);
    return true;
  };
  auto pos = [&](const QString &tag) { return static_cast<int>(m.indexOf(tag)) + 1; };
  auto len = [&] { return static_cast<int>(v.size()); };
  // A numeric part by a two-letter or one-letter tag.
  auto numberPart = [&](QChar letter, int &target, bool zeroAllowed) {
    const QString two(2, letter);
    const QString one(1, letter);
    int p = pos(two);
    qsizetype pieceLength = 0, tagLength = 0;
    if (p >= 1 && p < len()) {
      pieceLength = 2;
      tagLength = 2;
    } else {
      p = pos(one);
      if (p >= 1 && p <= len()) {
        // A one-letter tag stands for one or two digits ("d" of "29 Feb").
        pieceLength = p < len() && v.at(p - 1).isDigit() && v.at(p).isDigit() ? 2 : 1;
        tagLength = 1;
      } else
        return false;
    }
    const QString piece = v.mid(p - 1, pieceLength);
    bool hasDigit = false;
    target = PieceNumber(piece, hasDigit);
    // Hours, minutes and seconds may be zero if a digit is there; a zero day or month is refused.
    if (zeroAllowed ? !hasDigit : target == 0)
      return false;
    return consume(piece.size(), tagLength);
  };

  while (!m.isEmpty()) {
    const QChar c = m[0];
    bool ok = true;
    if (c == QLatin1Char('Y')) {
      // Longer tags are looked for first, because a search for YY would also find the start of
      // YYYY.
      int p = pos(QStringLiteral("YYYY"));
      bool hasDigit = false;
      if (p >= 1 && p < len()) {
        const QString piece = v.mid(p - 1, 4);
        year = PieceNumber(piece, hasDigit);
        ok = year != 0 && consume(piece.size(), 4);
      } else if ((p = pos(QStringLiteral("YY"))) >= 1 && p < len()) {
        const QString piece = v.mid(p - 1, 2);
        year = PieceNumber(piece, hasDigit);
        // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
        year += year < 70 ? 2000 : 1900;
        ok = consume(piece.size(), 2);
      } else if ((p = pos(QStringLiteral("Y"))) >= 1 && p <= len()) {
        const QString piece = v.mid(p - 1, 1);
        year = PieceNumber(piece, hasDigit) + 2000;
        ok = hasDigit && consume(piece.size(), 1);
      } else
        ok = false;
    } else if (c == QLatin1Char('M')) {
      int p = pos(QStringLiteral("MMMM"));
      int nameLength = 0;
      if (p >= 1 && p < len()) {
        month = MonthOfName(v, LongMonthNamesEn, nameLength);
        if (month == 0)
          return false;
        ok = consume(nameLength, 4);
      } else if ((p = pos(QStringLiteral("MMM"))) >= 1 && p < len()) {
        month = MonthOfName(v, ShortMonthNamesEn, nameLength);
        if (month == 0)
          return false;
        ok = consume(nameLength, 3);
      } else
        ok = numberPart(QLatin1Char('M'), month, false);
    } else if (c == QLatin1Char('D')) {
      ok = numberPart(QLatin1Char('D'), day, false);
    } else if (c == QLatin1Char('H')) {
      ok = numberPart(QLatin1Char('H'), hour, true);
    } else if (c == QLatin1Char('N')) {
      ok = numberPart(QLatin1Char('N'), minute, true);
    } else if (c == QLatin1Char('S')) {
      ok = numberPart(QLatin1Char('S'), second, true);
    } else if (c == QLatin1Char('Z')) {
      const QString tag =
          m.contains(QStringLiteral("ZZZ")) ? QStringLiteral("ZZZ") : QStringLiteral("Z");
      const int p = pos(tag);
      if (p < 1 || p >= len())
        return false;
      const QString piece = v.mid(p - 1, 3);
      bool hasDigit = false;
      msec = PieceNumber(piece, hasDigit);
      ok = hasDigit && consume(piece.size(), tag.size());
    } else if (c == QLatin1Char('A')) {
      QString tag;
      for (const QString &t : {QStringLiteral("AP"), QStringLiteral("A/P"), QStringLiteral("AMPM"),
                               QStringLiteral("AM/PM")})
        if (m.contains(t)) {
          tag = t;
          break;
        }
      if (tag.isEmpty())
        return false;
      const int p = pos(tag);
      const QString piece = v.mid(p - 1, p < len() ? 2 : 1);
      // Adjusts the hour read so far, so the mask must have the hour ahead of this tag: 1 PM gives
      // 13, 12 PM stays 12 and 12 AM gives 0.
      if (!piece.isEmpty() && piece[0].toUpper() == QLatin1Char('P')) {
        if (hour < 12)
          hour += 12;
      } else if (hour == 12)
        hour = 0;
      ok = consume(piece.size(), tag.size());
    } else {
      // Other mask characters must match the value exactly. The mask is in upper case by now and
      // the value is not, so a letter such as T matches a capital T alone.
      ok = !v.isEmpty() && v[0] == c;
      if (ok) {
        v.remove(0, 1);
        m.remove(0, 1);
      }
    }
    if (!ok)
      return false;
  }

  TDateTime date = 0, time = 0;
  // A mask of times alone leaves all three at 0 and the date at day zero; TryEncodeDate would
  // refuse such a date.
  if (year != 0 || month != 0 || day != 0) {
    if (!TryEncodeDate(year, month, day, date))
      return false;
  }
  if (!TryEncodeTime(hour, minute, second, msec, time))
    return false;
  // Before day zero the whole part is negative while the time is still a positive amount, so it is
  // subtracted: 06:00 on day -1 is -1.25.
  Result = date < 0 ? date - time : date + time;
  return true;
}

TDateTime ParseDateTimeByFormat(const QString &Value, const QString &Mask) {
  TDateTime result = 0;
  // A failure and midnight of day zero both give 0; callers that must tell them apart use the Try
  // form.
  return TryParseDateTimeByFormat(Value, Mask, result) ? result : 0;
}

bool TryParseIsoDateTime(const QString &Text, TDateTime &DateTime) {
  static const QRegularExpression dateTime(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
      "(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
  static const QRegularExpression timeOnly(
      QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?$"));
  const QString s = Text.trimmed();
  QRegularExpressionMatch m = dateTime.match(s);
  // Both patterns place hour, minute, second and fraction in consecutive groups, starting at 4
  // after a date and at 1 without one, so the same code reads either. Groups that did not match
  // are empty and count as 0. A zone suffix is accepted but does not shift the time.
  int field = 4;
  TDateTime date = 0;
  if (m.hasMatch()) {
    if (!TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date))
      return false;
  } else {
    m = timeOnly.match(s);
    if (!m.hasMatch())
      return false;
    field = 1;
  }
  TDateTime time = 0;
  // The fraction to milliseconds, the finer digits dropped.
  const int msec = m.captured(field + 3).isEmpty()
                       ? 0
                       : (m.captured(field + 3) + QStringLiteral("00")).left(3).toInt();
  if (!TryEncodeTime(m.captured(field).toInt(), m.captured(field + 1).toInt(),
                     m.captured(field + 2).toInt(), msec, time))
    return false;
  DateTime = date + time;
  return true;
}

namespace {

// A date in the short date format followed by a time of the day, as the
// exports write them ("29 Feb 2024 13:45:59"): the format alone reads the
// date and would leave the time behind.
// The answer is 1 for a date and time read, -1 for a date of the format
// followed by a time that is none, 0 for a text of another form.
int TryParseDateByFormatAndTime(const QString &Text, const TFormatSettings &Settings,
                                TDateTime &DateTime) {
  static const QRegularExpression time(QStringLiteral(
      "^(.*\\S)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?$"));
  const QRegularExpressionMatch m = time.match(Text.trimmed());
  if (!m.hasMatch())
    return 0;
  TDateTime date = 0;
  if (!TryParseDateTimeByFormat(m.captured(1), Settings.ShortDateFormat, date))
    return 0;
  // Padding before the cut keeps the place value: 5 becomes 500 and 123456 becomes 123.
  const int msec =
      m.captured(5).isEmpty() ? 0 : (m.captured(5) + QStringLiteral("00")).left(3).toInt();
  TDateTime dayTime = 0;
  // A time such as 25:00 fails here and gives -1, which keeps the caller from reading the date by
  // itself.
  if (!TryEncodeTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), msec,
                     dayTime))
    return -1;
  DateTime = date < 0 ? date - dayTime : date + dayTime;
  return 1;
}

} // namespace

QString FourDigitYearFormat(const QString &Format) {
  QString out;
  out.reserve(Format.size() + 4);
  QChar quote;
  for (qsizetype i = 0; i < Format.size();) {
    const QChar c = Format[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      out += c;
      ++i;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      out += c;
      ++i;
    } else if (c == u'y' || c == u'Y') {
      qsizetype n = 0;
      while (i + n < Format.size() && Format[i + n] == c)
        ++n;
      // Runs of one or two year letters become four, longer runs keep their length: d/m/yy gives
      // d/m/yyyy. Text in quotes was copied above, so a y inside it is not taken for a year.
      out += QString(n < 3 ? 4 : n, c);
      i += n;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

namespace {

TFormatSettings FourDigitYearSettings(const TFormatSettings &Settings) {
  TFormatSettings s = Settings;
  s.ShortDateFormat = FourDigitYearFormat(Settings.ShortDateFormat);
  return s;
}

// The long time format with the milliseconds of a value that has any
// after its seconds (outside quoted text): a spreadsheet's day number holds
// them, and the text read back keeps them.
QString TimeFormatWithMilliseconds(TDateTime Value, const QString &Format) {
  int hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(Value, hour, min, sec, msec);
  if (msec == 0)
    return Format;
  qsizetype secondsEnd = -1;
  for (qsizetype i = 0; i < Format.size(); ++i) {
    const QChar c = Format[i];
    if (c == u'"' || c == u'\'') {
      const qsizetype close = Format.indexOf(c, i + 1);
      if (close < 0)
        break;
      i = close;
    } else if (c.toLower() == u'z') {
      return Format;
    } else if (c.toLower() == u's') {
      secondsEnd = i + 1;
    }
  }
  if (secondsEnd < 0)
    return Format;
  // The point is quoted so that it is literal: hh:nn:ss AM/PM becomes hh:nn:ss"."zzz AM/PM, with
  // the marker still at the end.
  return Format.left(secondsEnd) + QStringLiteral("\".\"zzz") + Format.mid(secondsEnd);
}

} // namespace

TDateTime SpreadsheetSerialToDateTime(double Serial) {
  // Moves a serial whose fraction counts forward to the form where it counts away from zero: -0.75
  // has floor -1 and fraction 0.25, giving -1.25. Values from 0 up are the same in both.
  const double day = std::floor(Serial);
  return day < 0 ? day - (Serial - day) : Serial;
}

QString ImportDateText(TDateTime Value, const TFormatSettings &Settings) {
  // Four-digit years keep the century: 1924 written as 24 would be read back as 2024.
  return DateToStr(Value, FourDigitYearSettings(Settings));
}

QString ImportDateTimeText(TDateTime Value, const TFormatSettings &Settings) {
  TFormatSettings s = FourDigitYearSettings(Settings);
  s.LongTimeFormat = TimeFormatWithMilliseconds(Value, s.LongTimeFormat);
  return DateTimeToStr(Value, s);
}

QString ImportTimeText(TDateTime Value, const TFormatSettings &Settings) {
  TFormatSettings s = Settings;
  s.LongTimeFormat = TimeFormatWithMilliseconds(Value, s.LongTimeFormat);
  return TimeToStr(Value, s);
}

QString ImportElapsedTimeText(double Days) {
  // Rounds to whole milliseconds before splitting, so the parts agree, and the sign comes off
  // first because / and % would carry it into the parts. Hours are not wrapped at 24: 1.5 days is
  // 129600000 ms and gives 36:00:00, and -0.25 gives -6:00:00.
  qint64 ms = std::llround(Days * 86400000.0);
  const bool negative = ms < 0;
  if (negative)
    ms = -ms;
  QString text = QStringLiteral("%1%2:%3:%4")
                     .arg(negative ? QStringLiteral("-") : QString())
                     .arg(ms / 3600000)
                     .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                     .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
  if (ms % 1000 != 0)
    text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
  return text;
}

bool TryParseImportDateTime(const QString &Text, TDateTime &DateTime,
                            const TFormatSettings &Settings) {
  DateTime = 0;
  QString s = Text;
  // Text in some locales has no-break spaces, which would not match a plain blank in a format.
  s.replace(QChar(0x00A0), QLatin1Char(' '));
  TDateTime value = 0;
  if (TryStrToDateTime(s, value, Settings)) {
    DateTime = value;
    return true;
  }
  const int withTime = TryParseDateByFormatAndTime(s, Settings, value);
  if (withTime > 0) {
    DateTime = value;
    return true;
  }
  // (a time that is none is not dropped to read the date alone)
  // (the day zero of date-time numbers, 30 December 1899, is a day as well)
  if (withTime == 0 && TryParseDateTimeByFormat(s, Settings.ShortDateFormat, value)) {
    DateTime = value;
    return true;
  }
  // Files of other programs write ISO dates and times whatever the date
  // format setting is.
  if (TryParseIsoDateTime(s, value)) {
    DateTime = value;
    return true;
  }
  // Takes separators and time formats from the system locale but keeps the caller's order of day,
  // month and year.
  TFormatSettings system = TFormatSettings::FromLocale(QLocale::system());
  system.ShortDateFormat = Settings.ShortDateFormat;
  if (TryStrToDateTime(s, value, system)) {
    DateTime = value;
    return true;
  }
  // Comes last, for texts that are a bare day number: with a point as decimal separator, 45351.5
  // is noon of 29 February 2024.
  if (TryStrToFloat(s, value, Settings)) {
    DateTime = value;
    return true;
  }
  return false;
}

bool TryParseImportDateTime(const QString &Text, TDateTime &DateTime,
                            const TInfeedFormatSettings &Settings) {
  return TryParseImportDateTime(Text, DateTime, Settings.PlatformSettings());
}

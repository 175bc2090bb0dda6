#include "importlib/office/Infeed3Xlsx.h"

#include "importlib/Infeed3Utils.h"
#include "importlib/office/Infeed3DocumentXml.h"
#include "platform/office/Zip.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>

using namespace DocumentXml;

namespace {

const QString SXlsxOptions = QStringLiteral("XLSX_OPTIONS");
const QString SWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString SWorkbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
constexpr int kDays1904 = 1462;
// Cell visits that filling the merged areas of one sheet may take.
constexpr qint64 kMaxMergeWork = qint64(1) << 24;

bool ParseNumber(const QByteArray &Text, double &Value) {
  bool ok = false;
  Value = Text.trimmed().toDouble(&ok);
  return ok && std::isfinite(Value);
}

// A number of one to nine digits and nothing else (an index, a style, a
// row): false for any other text, which is then read the general way.
bool PlainDigits(QByteArrayView Text, int &Value) {
  if (Text.isEmpty() || Text.size() > 9)
    return false;
  int v = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + (c - '0');
  }
  Value = v;
  return true;
}

// QByteArray::toInt of the text, without a copy for plain digits.
int ToInt(QByteArrayView Text, bool *Ok) {
  int value = 0;
  if (PlainDigits(Text, value)) {
    *Ok = true;
    return value;
  }
  return Text.toByteArray().toInt(Ok);
}

std::string_view ViewOf(const QByteArray &Bytes) {
  return std::string_view(Bytes.constData(), size_t(Bytes.size()));
}

void SetBytes(QByteArray &To, QByteArrayView From) {
  To.resize(From.size());
  if (!From.isEmpty())
    std::memcpy(To.data(), From.data(), size_t(From.size()));
}

// FloatToStr of a number written as plain decimal digits ([-]d[.d], with
// digits on both sides of a point) of at most 15 significant digits, which
// a double holds exactly to that many digits, made from the digits as they
// are written: null for any other text (an exponent, blanks, a sign of its
// own, more digits, a value that FloatToStr writes with an exponent), which
// is then converted the general way. A whole number that a double holds
// exactly (up to 2^53) keeps all its digits: the sixteenth digit of an
// account number is no rounding error.
QString PlainNumberText(QByteArrayView Text, QChar DecimalSeparator) {
  const qsizetype n = Text.size();
  if (n == 0 || n > 40)
    return QString();
  const bool negative = Text[0] == '-';
  // The significant digits, and the value as 0.digits * 10^exponent.
  char digits[40];
  int count = 0, exponent = 0, before = 0, after = 0;
  bool point = false;
  for (qsizetype i = negative ? 1 : 0; i < n; ++i) {
    const char c = Text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9')
      return QString();
    ++(point ? after : before);
    if (count == 0 && c == '0') {
      if (point)
        --exponent;
      continue;
    }
    digits[count++] = c;
    if (!point)
      ++exponent;
  }
  if (before == 0 || (point && after == 0))
    return QString();
  while (count > 0 && digits[count - 1] == '0')
    --count;
  if (count == 0)
    return QStringLiteral("0");
  auto wholeAndExact = [&] {
    if (exponent < count || exponent > 16)
      return false;
    quint64 value = 0;
    for (int k = 0; k < exponent; ++k)
      value = value * 10 + quint64(k < count ? digits[k] - '0' : 0);
    return value <= (quint64(1) << 53);
  };
  if ((count > 15 || exponent > 15 || exponent < -3) && !wholeAndExact())
    return QString();
  QString out;
  out.reserve(count + 8);
  if (negative)
    out += u'-';
  if (exponent <= 0) {
    out += u'0';
    out += DecimalSeparator;
    for (int k = 0; k < -exponent; ++k)
      out += u'0';
    for (int k = 0; k < count; ++k)
      out += QLatin1Char(digits[k]);
  } else {
    int k = 0;
    for (; k < exponent; ++k)
      out += k < count ? QLatin1Char(digits[k]) : QLatin1Char('0');
    if (count > exponent) {
      out += DecimalSeparator;
      for (; k < count; ++k)
        out += QLatin1Char(digits[k]);
    }
  }
  return out;
}

// Half to even at n decimals.
double RoundTo(double Value, int Decimals) {
  const double scale = std::pow(10.0, Decimals);
  return std::nearbyint(Value * scale) / scale;
}

enum TNumberKind { nkNone, nkPercent, nkDate, nkTime, nkDateTime, nkElapsedTime };

// The parts of a number format that show no date or time field taken out:
// texts in quotes, characters after a backslash, the AM/PM and A/P
// designators (whose "M/" is no month) and bracketed sections other than
// the elapsed [h], [m] and [s] counters (colours, conditions, locales).
QString DateTimeFieldsOf(const QString &Format) {
  QString out;
  for (qsizetype i = 0; i < Format.size(); ++i) {
    const QChar c = Format[i];
    if (c == QLatin1Char('"')) {
      const qsizetype end = Format.indexOf(QLatin1Char('"'), i + 1);
      i = end < 0 ? Format.size() : end;
    } else if (c == QLatin1Char('\\')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      const qsizetype end = Format.indexOf(QLatin1Char(']'), i + 1);
      const QString inside = Format.mid(i + 1, end < 0 ? -1 : end - i - 1);
      static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
      if (elapsed.match(inside).hasMatch())
        out += QLatin1Char('[') + inside + QLatin1Char(']');
      i = end < 0 ? Format.size() : end;
    } else if (Format.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
      i += 4;
    } else if (Format.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

TNumberKind ClassifyDateTimeFormat(const QString &Text) {
  const QString Format = DateTimeFieldsOf(Text);
  const bool date = Format.contains(QLatin1String("/m")) || Format.contains(QLatin1String("m/")) ||
                    Format.contains(QLatin1String("/M")) || Format.contains(QLatin1String("M/")) ||
                    Format.contains(QLatin1String("yy"));
  const bool time = Format.contains(QLatin1String(":m")) || Format.contains(QLatin1String("m:")) ||
                    Format.contains(QLatin1String(":n")) || Format.contains(QLatin1String("n:"));
  if (date && time)
    return nkDateTime;
  if (date)
    return nkDate;
  return time ? nkTime : nkNone;
}

// A time format that counts hours past a day ("[h]:mm:ss", built in as
// 46) shows a span of time rather than a time of day.
bool IsElapsedHoursFormat(const TXlsxStyle &Style) {
  if (Style.FormatString.isEmpty())
    return Style.NumFmtId == 46;
  return Style.FormatString.contains(QLatin1String("[h"), Qt::CaseInsensitive);
}

TNumberKind KindOf(const TXlsxStyle &Style) {
  const int id = Style.NumFmtId;
  if (id == 9 || id == 10)
    return nkPercent;
  TNumberKind kind = nkNone;
  if ((id >= 14 && id <= 17) || (id >= 164 && id <= 187))
    kind = Style.FormatString.isEmpty() ? nkDate : ClassifyDateTimeFormat(Style.FormatString);
  else if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
    kind = nkTime;
  else if (id == 22)
    kind = nkDateTime;
  return kind == nkTime && IsElapsedHoursFormat(Style) ? nkElapsedTime : kind;
}

QString FormatPercentValue(const QByteArray &Text, double Value, const TFormatSettings &Settings) {
  double percent;
  const qsizetype e = Text.indexOf("E-");
  if (e >= 0) {
    double mantissa = 0;
    ParseNumber(Text.left(e), mantissa);
    bool ok = false;
    const int exponent = Text.mid(e + 2).toInt(&ok);
    percent = RoundTo(mantissa, 2) * std::pow(10.0, 2 - (ok ? exponent : 0));
  } else
    percent = RoundTo(Value, 4) * 100;
  QString result = QString::number(percent, 'f', 2);
  result.replace(u'.', Settings.DecimalSeparator);
  return result + u'%';
}

// A cell reference's column and row (B7: 2, 7); 0 for a part missing.
void SplitCellRef(QByteArrayView Ref, int &Col, int &Row) {
  Col = 0;
  Row = 0;
  qsizetype i = 0;
  while (i < Ref.size() && Ref[i] >= 'A' && Ref[i] <= 'Z' && Col <= XlsxMaxColumn) {
    Col = Col * 26 + (Ref[i] - 'A' + 1);
    ++i;
  }
  if (i == 0 || i > 3 || i == Ref.size())
    Col = 0;
  qint64 row = 0;
  qsizetype digits = 0;
  for (; i < Ref.size() && Ref[i] >= '0' && Ref[i] <= '9' && row <= XlsxMaxRow; ++i, ++digits)
    row = row * 10 + (Ref[i] - '0');
  if (digits == 0 || i != Ref.size())
    Col = 0, row = 0;
  Row = static_cast<int>(std::min<qint64>(row, XlsxMaxRow + 1));
}

[[noreturn]] void OutOfRange(const QString &Part, const QString &Ref) {
  throw EDocumentFileError(
      QStringLiteral("The cell %1 of %2 is outside the worksheet's range").arg(Ref, Part));
}

} // namespace

QString DecodeXlsxEscapes(const QString &Text) {
  if (!Text.contains(QLatin1String("_x")))
    return Text;
  QString result;
  result.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'_' && i + 6 < Text.size() && Text[i + 1] == u'x' && Text[i + 6] == u'_') {
      int code = 0;
      bool ok = true;
      for (int k = 2; k < 6 && ok; ++k) {
        const QChar c = Text[i + k];
        if (c >= u'0' && c <= u'9')
          code = code * 16 + (c.unicode() - '0');
        else if (c >= u'A' && c <= u'F')
          code = code * 16 + (c.unicode() - 'A' + 10);
        else
          ok = false;
      }
      if (ok && code >= 1 && code <= 31) {
        result += QChar(code);
        i += 6;
        continue;
      }
    }
    result += Text[i];
  }
  return result;
}

// ----------------------------------------------------------------- styles

void TXlsxStyleList::SetFormatStringByNumFmtId(int NumFmtId, const QString &FormatCode) {
  for (TXlsxStyle &style : FItems)
    if (style.NumFmtId == NumFmtId)
      style.FormatString = FormatCode;
}

void TXlsxMerge::SetRange(const QString &Value) {
  if (Value == FRange)
    return;
  FRange = Value;
  const qsizetype colon = Value.indexOf(u':');
  FFirstCellName = colon >= 0 ? Value.left(colon) : Value;
  const QString last = colon >= 0 ? Value.mid(colon + 1) : Value;
  SplitCellRef(FFirstCellName.toLatin1(), FBeginCol, FBeginRow);
  SplitCellRef(last.toLatin1(), FEndCol, FEndRow);
}

// ----------------------------------------------------------------- sheets

void TXlsxWorkSheet::SetSheetID(int Value) {
  if (Value < 0)
    throw EDocumentFileError(QStringLiteral("Sheet ID must be >= 0!"));
  FSheetID = Value;
}

TXlsxWorkSheet *TXlsxWorkSheetList::Add() {
  FItems.push_back(std::make_unique<TXlsxWorkSheet>());
  return FItems.back().get();
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetFirstSheet() const {
  if (FItems.empty())
    throw EDocumentFileError(QStringLiteral("Sheets Count must be > 0!"));
  return FItems.front().get();
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetSheetByName(const QString &Name) const {
  if (Name.isEmpty())
    return GetFirstSheet();
  for (const auto &sheet : FItems)
    if (SameNameAZ(sheet->Name(), Name))
      return sheet.get();
  return nullptr;
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetSheetByID(int ID) const {
  for (const auto &sheet : FItems)
    if (sheet->SheetID() == ID)
      return sheet.get();
  return nullptr;
}

// --------------------------------------------------------------- workbook

TXlsxWorkbook::TXlsxWorkbook() : FSettings(FormatSettings) {}

void TXlsxWorkbook::Load(TZipReader &Package) {
  LoadBook(Package);
  LoadCells(Package);
}

void TXlsxWorkbook::LoadCells(TZipReader &Package) {
  for (int i = 0; i < FWorkSheets.Count(); ++i) {
    TXlsxWorkSheet &sheet = *FWorkSheets.Items(i);
    LoadSheet(Package, sheet.FPart, sheet);
  }
}

void TXlsxWorkbook::LoadHead(TZipReader &Package, int Rows, int Cols) {
  LoadBook(Package);
  for (int i = 0; i < FWorkSheets.Count(); ++i) {
    TXlsxWorkSheet &sheet = *FWorkSheets.Items(i);
    // In order, the counts are known and the first row past the head ends
    // the read; otherwise every cell is passed for the counts.
    const bool ordered = ScanSheetOrder(Package, sheet);
    TXlsxCellReader cells(*this, Package, sheet.FPart);
    TVantixWideStringGrid &grid = sheet.FDataCells;
    for (TXlsxCellReader::TEvent e; (e = cells.Next()) != TXlsxCellReader::ceEnd;) {
      if (e == TXlsxCellReader::ceRowEnd)
        continue;
      const int col = cells.Col(), row = cells.Row();
      if (ordered && row > Rows)
        break;
      if (!ordered) {
        sheet.FColCount = std::max(sheet.FColCount, col);
        sheet.FRowCount = std::max(sheet.FRowCount, row);
      }
      // When two cells name one place, the first keeps it.
      if (row <= Rows && col <= Cols && !cells.Text().isEmpty() &&
          grid.CellIsEmpty(col - 1, row - 1))
        grid.SetCells(col - 1, row - 1, cells.Text());
    }
    grid.SetColCount(std::min(sheet.FColCount, Cols));
    grid.SetRowCount(std::min(sheet.FRowCount, Rows));
  }
}

void TXlsxWorkbook::LoadBook(TZipReader &Package) {
  FWorkSheets.Clear();
  FStyles.Clear();
  FStyleKinds.clear();
  FSharedStrings.clear();
  FDate1904 = false;
  // The workbook's relationships name its parts; a package without them
  // is read from the conventional names.
  struct TRelation {
    QString Id, Type, Target;
  };
  std::vector<TRelation> relations;
  if (Package.Contains(SWorkbookRels)) {
    const TXmlDocumentPart rels(TBaseDocumentFile::ReadPart(Package, SWorkbookRels), SWorkbookRels);
    for (xmlNode *r = Child(rels.Root(), "Relationship"); r; r = Next(r, "Relationship")) {
      bool hasId = false, hasTarget = false;
      TRelation rel{Attr(r, "Id", &hasId), Attr(r, "Type"), Attr(r, "Target", &hasTarget)};
      if (hasId && hasTarget && Attr(r, "TargetMode") != QLatin1String("External"))
        relations.push_back(rel);
    }
  }
  auto partOfType = [&](const char *Suffix, const QString &Default) {
    for (const TRelation &rel : relations)
      if (rel.Type.endsWith(QLatin1String(Suffix)))
        return TBaseDocumentFile::ResolveTarget(SWorkbookPart, rel.Target);
    return Default;
  };
  const QString shared = partOfType("/sharedStrings", QStringLiteral("xl/sharedStrings.xml"));
  if (Package.Contains(shared))
    LoadSharedStrings(Package, shared);
  const QString styles = partOfType("/styles", QStringLiteral("xl/styles.xml"));
  if (Package.Contains(styles))
    LoadStyles(Package, styles);
  if (Package.Contains(SWorkbookPart))
    LoadSheetList(Package, SWorkbookPart);
  for (int i = 0; i < FWorkSheets.Count(); ++i) {
    TXlsxWorkSheet &sheet = *FWorkSheets.Items(i);
    const TRelation *rel = nullptr;
    for (const TRelation &candidate : relations)
      if (candidate.Id == sheet.FRelationId) {
        rel = &candidate;
        break;
      }
    if (!rel)
      throw EDocumentFileError(
          QStringLiteral("The sheet %1 has no part in the package").arg(sheet.Name()));
    QString part = TBaseDocumentFile::ResolveTarget(SWorkbookPart, rel->Target);
    // A target written from the root without its "/" (xl/worksheets/...).
    if (!Package.Contains(part) && part.startsWith(QLatin1String("xl/xl/")))
      part.remove(0, 3);
    sheet.FPart = part;
  }
}

void TXlsxWorkbook::LoadSharedStrings(TZipReader &Package, const QString &Part) {
  TXmlForwardReader reader(
      [&Package, Part] { return TBaseDocumentFile::StreamPart(Package, Part); }, Part);
  QString text;
  bool inItem = false, inText = false;
  int phonetic = 0;
  // Where the parser reads on, the texts since the last element come again.
  qsizetype mark = 0;
  bool afterText = false;
  reader.SetOnRestart([&] { text.truncate(mark); });
  for (;;) {
    if (!afterText)
      mark = text.size();
    if (!reader.Read())
      break;
    afterText = reader.IsText();
    if (reader.IsStart()) {
      if (reader.Is("si")) {
        text.clear();
        inItem = true;
        if (reader.IsEmptyElement()) {
          FSharedStrings.push_back(QString());
          inItem = false;
        }
      } else if (reader.Is("rPh") && !reader.IsEmptyElement())
        ++phonetic;
      else if (reader.Is("t") && inItem && !reader.IsEmptyElement())
        inText = true;
    } else if (reader.IsEnd()) {
      if (reader.Is("t"))
        inText = false;
      else if (reader.Is("rPh"))
        phonetic = std::max(0, phonetic - 1);
      else if (reader.Is("si") && inItem) {
        FSharedStrings.push_back(DecodeXlsxEscapes(text));
        inItem = false;
      }
    } else if (inText && phonetic == 0 && reader.IsText())
      text += reader.Value();
  }
}

void TXlsxWorkbook::LoadStyles(TZipReader &Package, const QString &Part) {
  const TXmlDocumentPart doc(TBaseDocumentFile::ReadPart(Package, Part), Part);
  if (xmlNode *xfs = Child(doc.Root(), "cellXfs"))
    for (xmlNode *xf = FirstElement(xfs); xf; xf = NextElement(xf))
      FStyles.Add(Attr(xf, "numFmtId").toInt());
  if (xmlNode *formats = Child(doc.Root(), "numFmts"))
    for (xmlNode *f = FirstElement(formats); f; f = NextElement(f))
      FStyles.SetFormatStringByNumFmtId(Attr(f, "numFmtId").toInt(), Attr(f, "formatCode"));
  for (int i = 0; i < FStyles.Count(); ++i)
    FStyleKinds.push_back(KindOf(FStyles.Items(i)));
}

void TXlsxWorkbook::LoadSheetList(TZipReader &Package, const QString &Part) {
  const TXmlDocumentPart doc(TBaseDocumentFile::ReadPart(Package, Part), Part);
  if (xmlNode *pr = Child(doc.Root(), "workbookPr")) {
    const QString value = Attr(pr, "date1904");
    FDate1904 = value == QLatin1String("1") || value == QLatin1String("true");
  }
  for (xmlNode *s = Child(Child(doc.Root(), "sheets"), "sheet"); s; s = Next(s, "sheet")) {
    bool hasName = false, hasState = false;
    const QString name = Attr(s, "name", &hasName);
    if (!hasName)
      continue;
    const QString state = Attr(s, "state", &hasState);
    bool hidden = false;
    if (hasState && state != QLatin1String("visible")) {
      if (state != QLatin1String("hidden") || !FLoadHiddenSheets)
        continue;
      hidden = true;
    }
    TXlsxWorkSheet *sheet = FWorkSheets.Add();
    sheet->SetName(name);
    sheet->SetIsHidden(hidden);
    sheet->FRelationId = Attr(s, "r", "id");
    bool ok = false;
    const int id = sheet->FRelationId.mid(3).toInt(&ok);
    sheet->SetSheetID(ok ? id : -1);
  }
}

QString TXlsxWorkbook::GetSharedString(int Index) const {
  if (Index < 0 || Index >= SharedStringCount())
    return QString();
  return FSharedStrings[Index];
}

QString TXlsxWorkbook::NumberFormatText(int Style, const QByteArray &Value) const {
  if (Style < 0 || Style >= int(FStyleKinds.size()))
    return QString();
  const auto kind = static_cast<TNumberKind>(FStyleKinds[Style]);
  double v = 0;
  if (kind == nkNone || !ParseNumber(Value, v))
    return QString();
  if (kind == nkPercent)
    return FormatPercentValue(Value, v, FSettings);
  // The time of day of a span of a day or more would drop its days.
  if (kind == nkElapsedTime && (v >= 1 || v < 0))
    return ImportElapsedTimeText(v);
  if (FDate1904)
    v += kDays1904;
  // The nearest millisecond: a stored time of day is rarely exact.
  v = std::round(v * 86400000.0) / 86400000.0;
  const TDateTime d = SpreadsheetSerialToDateTime(v);
  switch (kind) {
  case nkDate:
    return ImportDateText(d, FSettings);
  case nkTime:
  case nkElapsedTime:
    return ImportTimeText(d, FSettings);
  default:
    return ImportDateTimeText(d, FSettings);
  }
}

QString TXlsxWorkbook::CellText(const QByteArray &Type, int Style, const QByteArray &Value,
                                const QString &Inline) const {
  const bool hasValue = !Value.isNull();
  if (SameBytes(ViewOf(Type), "s") && hasValue) {
    int plain = 0;
    if (PlainDigits(Value, plain))
      return GetSharedString(plain);
    double index = -1;
    return ParseNumber(Value, index) && index < 2147483647.0
               ? GetSharedString(static_cast<int>(std::lround(index)))
               : QString();
  }
  if (SameBytes(ViewOf(Type), "str") && hasValue)
    return QString::fromUtf8(Value);
  if (SameBytes(ViewOf(Type), "inlineStr")) {
    if (!Inline.isEmpty())
      return Inline;
  } else if (SameBytes(ViewOf(Type), "b") && hasValue) {
    return Value.trimmed().toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
  } else if (Style >= 0) {
    const QString text = NumberFormatText(Style, Value);
    if (!text.isNull())
      return text;
  }
  if (!hasValue)
    return QString();
  QString plain = PlainNumberText(Value, FSettings.DecimalSeparator);
  if (!plain.isNull())
    return plain;
  double v = 0;
  if (ParseNumber(Value, v))
    return FloatToStr(v, FSettings);
  return QString::fromUtf8(Value);
}

// ------------------------------------------------------------ cell reader

struct TXlsxCellReader::TState {
  TState(TZipReader &Package, const QString &Part)
      : Reader([&Package, Part] { return TBaseDocumentFile::StreamPart(Package, Part); }, Part) {}
  TXmlForwardReader Reader;
  QByteArray Scratch;
  // The lengths of the cell's texts at the last element, and whether the
  // last node was a text.
  qsizetype ValueMark = 0, InlineMark = 0;
  bool AfterText = false;
};

TXlsxCellReader::TXlsxCellReader(const TXlsxWorkbook &Book, TZipReader &Package,
                                 const QString &Part)
    : FBook(Book), FPart(Part), FState(std::make_unique<TState>(Package, Part)) {
  // Where the parser reads on, the texts since the last element come again.
  FState->Reader.SetOnRestart([this] {
    FValue.truncate(FState->ValueMark);
    FInlineText.truncate(FState->InlineMark);
  });
  // The buffers are kept from cell to cell.
  FValue.reserve(64);
}

TXlsxCellReader::~TXlsxCellReader() = default;

void TXlsxCellReader::FinishCell() {
  FInCell = false;
  int col = 0, row = 0;
  if (!FRef.isEmpty()) {
    SplitCellRef(FRef, col, row);
    if (col == 0 || row == 0 || row > XlsxMaxRow)
      OutOfRange(FPart, QString::fromLatin1(FRef));
  } else {
    // Without a reference a cell follows the one before it.
    col = FLastCol + 1;
    row = std::max(FRowNumber, 1);
    if (col > XlsxMaxColumn || row > XlsxMaxRow)
      OutOfRange(FPart, QStringLiteral("R%1C%2").arg(row).arg(col));
  }
  FLastCol = col;
  FRowNumber = row;
  FCol = col;
  FRow = row;
  FText = FBook.CellText(FType, FStyle, FHasValue ? FValue : QByteArray(),
                         FInInline ? DecodeXlsxEscapes(FInlineText) : QString());
}

TXlsxCellReader::TEvent TXlsxCellReader::Next() {
  TState &state = *FState;
  TXmlForwardReader &reader = state.Reader;
  for (;;) {
    if (!state.AfterText) {
      state.ValueMark = FValue.size();
      state.InlineMark = FInlineText.size();
    }
    if (!reader.Read())
      return ceEnd;
    state.AfterText = reader.IsText();
    if (state.AfterText) {
      if (FInValue) {
        const QByteArrayView text = reader.ValueView(state.Scratch);
        FValue.append(text.data(), text.size());
      } else if (FInText && FPhonetic == 0) {
        FInlineText += reader.Value();
      }
      continue;
    }
    const std::string_view name = reader.LocalName();
    if (name.empty())
      continue;
    if (reader.IsStart()) {
      if (SameBytes(name, "c")) {
        if (FSkipRows)
          continue;
        FInCell = true;
        SetBytes(FRef, reader.AttrView("r", state.Scratch));
        SetBytes(FType, reader.AttrView("t", state.Scratch));
        bool ok = false;
        const int style = ToInt(reader.AttrView("s", state.Scratch), &ok);
        FStyle = ok ? style : -1;
        FInlineText.clear();
        FHasValue = FInInline = false;
        FPhonetic = 0;
        if (reader.IsEmptyElement()) {
          FinishCell();
          return ceCell;
        }
      } else if (FInCell && SameBytes(name, "v")) {
        FHasValue = true;
        // a value not null, also when empty
        if (FValue.isNull())
          FValue = QByteArray("");
        FValue.resize(0);
        FInValue = !reader.IsEmptyElement();
      } else if (SameBytes(name, "row")) {
        if (FBook.ImportRecCount() > 0 && FRowsRead >= FBook.ImportRecCount())
          FSkipRows = true;
        ++FRowsRead;
        bool ok = false;
        const int r = ToInt(reader.AttrView("r", state.Scratch), &ok);
        FRowNumber = ok && r > 0 ? r : FRowNumber + 1;
        FLastCol = 0;
      } else if (FInCell && SameBytes(name, "is")) {
        FInInline = true;
      } else if (FInInline && SameBytes(name, "rPh") && !reader.IsEmptyElement()) {
        ++FPhonetic;
      } else if (FInInline && SameBytes(name, "t")) {
        FInText = !reader.IsEmptyElement();
      } else if (SameBytes(name, "mergeCell")) {
        TXlsxMerge merge;
        merge.SetRange(reader.Attr("ref"));
        if (merge.BeginCol() > 0 && merge.BeginRow() > 0 && merge.EndCol() >= merge.BeginCol() &&
            merge.EndRow() >= merge.BeginRow())
          FMerges.push_back(merge);
      }
    } else if (reader.IsEnd()) {
      if (SameBytes(name, "v"))
        FInValue = false;
      else if (SameBytes(name, "c")) {
        if (FInCell) {
          FinishCell();
          return ceCell;
        }
      } else if (SameBytes(name, "t"))
        FInText = false;
      else if (SameBytes(name, "rPh"))
        FPhonetic = std::max(0, FPhonetic - 1);
      else if (SameBytes(name, "row") && FRowNumber > 0) {
        FRow = FRowNumber;
        return ceRowEnd;
      }
    }
  }
}

namespace {

// Reads a tag's attributes from At (past the element's name) to the tag's
// end, the reference r of a cell's: false where the tag is not closed
// within End, or for a cell that is not plain (a prefixed attribute, an
// entity in the reference).
bool ScanCellTag(const char *&At, const char *End, bool Cell, QByteArray &Ref, bool &HasRef) {
  HasRef = false;
  const char *p = At;
  while (p < End) {
    while (p < End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
      ++p;
    if (p >= End)
      return false;
    if (*p == '>' || *p == '/') {
      const char *close = static_cast<const char *>(memchr(p, '>', size_t(End - p)));
      if (!close)
        return false;
      At = close + 1;
      return true;
    }
    const char *name = p;
    while (p < End && *p != '=' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' &&
           *p != '>' && *p != '/')
      ++p;
    const std::string_view attr(name, size_t(p - name));
    if (Cell && memchr(name, ':', attr.size()))
      return false;
    while (p < End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
      ++p;
    if (p >= End || *p != '=')
      return false;
    ++p;
    while (p < End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
      ++p;
    if (p >= End || (*p != '"' && *p != '\''))
      return false;
    const char quote = *p++;
    const char *value = p;
    const char *close = static_cast<const char *>(memchr(p, quote, size_t(End - p)));
    if (!close)
      return false;
    p = close + 1;
    if (SameBytes(attr, "r")) {
      Ref = QByteArray(value, close - value);
      if (Ref.contains('&'))
        return false;
      HasRef = true;
    }
  }
  return false;
}

} // namespace

bool TXlsxWorkbook::ScanSheetOrder(TZipReader &Package, TXlsxWorkSheet &Sheet) const {
  const auto source = TBaseDocumentFile::StreamPart(Package, Sheet.FPart);
  // The part's bytes from the last tag not yet read whole.
  QByteArray buffer;
  constexpr qint64 kBlock = 1 << 16;
  int lastRow = 0, maxCol = 0;
  bool ended = false, start = true;
  while (!ended) {
    const qsizetype kept = buffer.size();
    buffer.resize(kept + kBlock);
    const qint64 got = source(buffer.data() + kept, kBlock);
    buffer.resize(kept + std::max<qint64>(got, 0));
    ended = got <= 0;
    const char *p = buffer.constData();
    const char *end = p + buffer.size();
    const char *done = p;
    while (p < end) {
      const char *open = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
      if (!open) {
        done = end;
        break;
      }
      done = open;
      p = open + 1;
      if (p >= end)
        break;
      if (*p == '!')
        return false; // a comment, a section of text or a declaration
      if (*p == '?') {
        // the XML declaration, at the start of the part only
        if (!start)
          return false;
        const char *close = static_cast<const char *>(memchr(p, '>', size_t(end - p)));
        if (!close)
          break;
        p = close + 1;
        done = p;
        start = false;
        continue;
      }
      start = false;
      if (*p == '/') {
        const char *close = static_cast<const char *>(memchr(p, '>', size_t(end - p)));
        if (!close)
          break;
        p = close + 1;
        done = p;
        continue;
      }
      const char *name = p;
      while (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '>' &&
             *p != '/')
        ++p;
      if (p >= end)
        break;
      const std::string_view element(name, size_t(p - name));
      const size_t colon = element.rfind(':');
      // the reader takes elements by their local names
      if (colon != std::string_view::npos && SameBytes(element.substr(colon + 1), "c"))
        return false;
      const bool cell = SameBytes(element, "c");
      QByteArray ref;
      bool hasRef = false;
      const char *at = p;
      if (!ScanCellTag(at, end, cell, ref, hasRef)) {
        // a tag that goes on in the next block, or one that is not plain
        if (memchr(p, '>', size_t(end - p)))
          return false;
        break;
      }
      p = at;
      done = p;
      if (!cell)
        continue;
      int col = 0, row = 0;
      if (!hasRef)
        return false;
      SplitCellRef(ref, col, row);
      if (col == 0 || row == 0 || row > XlsxMaxRow || row < lastRow)
        return false;
      lastRow = row;
      maxCol = std::max(maxCol, col);
    }
    buffer.remove(0, done - buffer.constData());
    if (buffer.size() > (1 << 20))
      return false; // no tag is that long
  }
  Sheet.FRowCount = lastRow;
  Sheet.FColCount = maxCol;
  return true;
}

void TXlsxWorkbook::LoadSheet(TZipReader &Package, const QString &Part, TXlsxWorkSheet &Sheet) {
  TXlsxCellReader cells(*this, Package, Part);
  TVantixWideStringGrid &grid = Sheet.FDataCells;
  // The cells present as c elements, when merged areas are to be filled.
  std::vector<quint64> present;
  for (TXlsxCellReader::TEvent e; (e = cells.Next()) != TXlsxCellReader::ceEnd;) {
    if (e == TXlsxCellReader::ceRowEnd) {
      grid.Squeeze(cells.Row() - 1);
      continue;
    }
    const int col = cells.Col(), row = cells.Row();
    Sheet.FColCount = std::max(Sheet.FColCount, col);
    Sheet.FRowCount = std::max(Sheet.FRowCount, row);
    // When two cells name one place, the first keeps it.
    if (!cells.Text().isEmpty() && grid.CellIsEmpty(col - 1, row - 1))
      grid.SetCells(col - 1, row - 1, cells.Text());
    if (FNeedFillMerge)
      present.push_back((quint64(row) << 16) | quint64(col));
  }
  Sheet.FMergeCells = std::move(cells.Merges());
  std::sort(present.begin(), present.end());
  // Each area visits the present cells of its rows, row by row where the
  // area is narrow; a sheet of areas that would cost more than a bounded
  // amount of work is refused.
  qint64 budget = kMaxMergeWork;
  auto fill = [&](const TXlsxMerge &Merge, std::vector<quint64>::const_iterator From,
                  std::vector<quint64>::const_iterator To) {
    for (auto it = From; it != To; ++it) {
      const int row = int(*it >> 16), col = int(*it & 0xFFFF);
      if (col >= Merge.BeginCol() && col <= Merge.EndCol() &&
          (row != Merge.BeginRow() || col != Merge.BeginCol()))
        grid.SetCells(col - 1, row - 1, Merge.Value);
    }
  };
  const auto key = [](qint64 Row, qint64 Col) { return quint64(Row) << 16 | quint64(Col); };
  for (TXlsxMerge &merge : Sheet.FMergeCells) {
    merge.Value = grid.Cells(merge.BeginCol() - 1, merge.BeginRow() - 1);
    if (!FNeedFillMerge)
      continue;
    const auto from = std::lower_bound(present.cbegin(), present.cend(), key(merge.BeginRow(), 0));
    const auto to = std::lower_bound(from, present.cend(), key(merge.EndRow() + 1, 0));
    const qint64 rows = merge.EndRow() - merge.BeginRow() + 1;
    const bool byRow = to - from > rows * 32;
    budget -= byRow ? rows * 32 : to - from;
    if (budget < 0)
      throw EDocumentFileError(
          QStringLiteral("The merged areas of %1 are too many to fill").arg(Part));
    if (!byRow)
      fill(merge, from, to);
    else
      for (qint64 r = merge.BeginRow(); r <= merge.EndRow(); ++r) {
        const auto a = std::lower_bound(from, to, key(r, merge.BeginCol()));
        fill(merge, a, std::upper_bound(a, to, key(r, merge.EndCol())));
      }
  }
  grid.SetColCount(Sheet.FColCount);
  grid.SetRowCount(Sheet.FRowCount);
}

void TXlsxFile::LoadFromPackage(TZipReader &Package) {
  FWorkbook.Load(Package);
}

// --------------------------------------------------------------- importer

TInfeed3Xlsx::TInfeed3Xlsx(QObject *Owner) : TInfeed3DocumentImport(Owner) {}

TInfeed3Xlsx::~TInfeed3Xlsx() = default;

void TInfeed3Xlsx::PrepareMapParsers() {
  FMapParserRows.Clear();
  // The source alone: the name may hold "=" of its own.
  for (const QString &line : Map())
    FMapParserRows.Add(QLatin1Char('=') + MapValue(line), SkipFirstRows(), FSkipFirstCols);
}

// The rows of the streamed sheet that the records still need, read in
// order as they ask for them: a record's cells are read up to the highest
// row it asks for, and the rows below the lowest it asked for are let go
// after it (every map line walks downwards, so no later record goes back).
class TInfeed3Xlsx::TSheetStream {
public:
  TSheetStream(const TXlsxWorkbook &Book, TZipReader &Package, const QString &Part)
      : FCells(Book, Package, Part) {}
  QString Cell(int Row, int Col) {
    while (!FEnded && FLastRow <= Row) {
      const TXlsxCellReader::TEvent e = FCells.Next();
      if (e == TXlsxCellReader::ceEnd) {
        FEnded = true;
        break;
      }
      if (e != TXlsxCellReader::ceCell)
        continue;
      FLastRow = FCells.Row();
      if (FCells.Text().isEmpty())
        continue;
      if (FRows.empty() || FRows.back().Row != FLastRow)
        FRows.push_back({FLastRow, {}});
      auto &cells = FRows.back().Cells;
      const int col = FCells.Col();
      const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                       [](const auto &c, int n) { return c.first < n; });
      // When two cells name one place, the first keeps it.
      if (at == cells.end() || at->first != col)
        cells.insert(at, {col, FCells.Text()});
    }
    const auto row = std::lower_bound(FRows.begin(), FRows.end(), Row,
                                      [](const TRow &r, int n) { return r.Row < n; });
    if (row == FRows.end() || row->Row != Row)
      return QString();
    const auto cell = std::lower_bound(row->Cells.begin(), row->Cells.end(), Col,
                                       [](const auto &c, int n) { return c.first < n; });
    return cell != row->Cells.end() && cell->first == Col ? cell->second : QString();
  }
  void Release(int Row) {
    while (!FRows.empty() && FRows.front().Row < Row)
      FRows.pop_front();
  }

private:
  struct TRow {
    int Row = 0;
    std::vector<std::pair<int, QString>> Cells;
  };
  TXlsxCellReader FCells;
  std::deque<TRow> FRows;
  int FLastRow = 0;
  bool FEnded = false;
};

TXlsxWorkSheet *TInfeed3Xlsx::SheetOf(const QString &SheetName, int SheetIndex) const {
  const TXlsxWorkSheetList &sheets = FXlsxFile->Workbook().WorkSheets();
  const QString name = SheetName.isEmpty() ? FSheetName : SheetName;
  if (SheetIndex <= 0)
    return sheets.GetSheetByName(name);
  if (TXlsxWorkSheet *sheet = sheets.GetSheetByID(SheetIndex))
    return sheet;
  return sheets.GetSheetByName(name);
}

TXlsxWorkSheet *TInfeed3Xlsx::StreamableSheet() const {
  TXlsxWorkSheet *streamed = nullptr;
  for (int i = 0; i < FMapParserRows.Count(); ++i) {
    const TXlsxRangeItems &ranges = FMapParserRows.Items(i)->Ranges();
    int below = 0; // the lowest row the line's next range may start at
    for (int r = 0; r < ranges.Count(); ++r) {
      const TXlsxRangeItem &range = *ranges.Items(r);
      const TXlsxRangeDirection direction = range.Direction();
      if (direction != xdCell && direction != xdColDown && direction != xdRowRight)
        return nullptr;
      if (range.FirstRow < below)
        return nullptr;
      below = range.LastRow + (direction == xdColDown ? 1 : 0);
      TXlsxWorkSheet *sheet = SheetOf(range.SheetName, range.SheetIndex);
      if (!sheet)
        continue;
      if (streamed && sheet != streamed)
        return nullptr;
      streamed = sheet;
    }
  }
  // The count of records comes from the run's own sheet.
  const TXlsxWorkSheet *own = FXlsxFile->Workbook().WorkSheets().GetSheetByName(FSheetName);
  return own && own != streamed ? nullptr : streamed;
}

void TInfeed3Xlsx::BeforeImportRun() {
  FEndImportFlag = false;
  PrepareMapParsers();
  FStream.reset();
  FPackage.reset();
  FStreamSheet = nullptr;
  FXlsxFile = std::make_unique<TXlsxFile>();
  TXlsxWorkbook &book = FXlsxFile->Workbook();
  book.SetImportRecCount(0);
  book.SetLoadHiddenSheets(FLoadHiddenSheet);
  book.SetNeedFillMerge(FNeedFillMerge);
  // Cell texts are written in the run's formats, which read them back.
  book.SetSettings(Formats().Settings().PlatformSettings());
  FXlsxFile->SetFileName(FileName());
  // Without merged areas to fill, a sheet whose rows come in order is read
  // as the records ask for its rows, so that the run holds only those;
  // otherwise every sheet is read whole first.
  std::unique_ptr<TZipReader> package = FNeedFillMerge ? nullptr : FXlsxFile->OpenPackage();
  if (package) {
    book.LoadBook(*package);
    TXlsxWorkSheet *sheet = StreamableSheet();
    if (sheet && book.ScanSheetOrder(*package, *sheet)) {
      FStream = std::make_unique<TSheetStream>(book, *package, sheet->Part());
      FStreamSheet = sheet;
      FPackage = std::move(package);
    } else {
      book.LoadCells(*package);
    }
  } else {
    FXlsxFile->Load();
  }
  if (TXlsxWorkSheet *sheet = book.WorkSheets().GetSheetByName(FSheetName))
    FTotalRecCount = std::max(0, sheet->RowCount() - SkipFirstRows());
  TInfeed3DocumentImport::BeforeImportRun();
}

void TInfeed3Xlsx::AfterImportRun() {
  FStream.reset();
  FStreamSheet = nullptr;
  FPackage.reset();
  FXlsxFile.reset();
  TInfeed3::AfterImportRun();
}

void TInfeed3Xlsx::LoadCurrentRecord() {
  FEndImportFlag = true;
  // The lowest row of the streamed sheet this record asks for.
  int lowest = INT_MAX;
  LoadMappedRecord([&](int MapIndex) {
    QString text;
    int cellRow = 0, cellCol = 0, sheetIndex = 0;
    QString sheetName;
    const TXlsxWorkSheet *sheet = nullptr;
    if (FMapParserRows.Items(MapIndex)->GetNextRange(cellRow, cellCol, sheetName, sheetIndex)) {
      sheet = SheetOf(sheetName, sheetIndex);
      if (sheet && sheet->RowCount() >= cellRow && sheet->ColCount() >= cellCol) {
        if (sheet == FStreamSheet) {
          text = FStream->Cell(cellRow, cellCol);
          lowest = std::min(lowest, cellRow);
        } else {
          text = sheet->DataCells().Cells(cellCol - 1, cellRow - 1);
        }
      }
    }
    // The run goes on while a field has a cell within its sheet's rows.
    if (!text.isEmpty() || (sheet && sheet->RowCount() >= cellRow))
      FEndImportFlag = false;
    return text;
  });
  if (FStream && lowest != INT_MAX)
    FStream->Release(lowest);
  // The record past the data reaches StoreCurrentRecord, which drops it,
  // rather than being counted as an empty row.
  if (FEndImportFlag)
    FRowIsEmpty = false;
}

TInfeedRowResult TInfeed3Xlsx::StoreCurrentRecord() {
  if (FEndImportFlag)
    return rrImported;
  return StoreRowByCommonPattern();
}

void TInfeed3Xlsx::HandleUserDefinedRow() {
  if (!FEndImportFlag)
    TInfeed3::HandleUserDefinedRow();
}

void TInfeed3Xlsx::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SXlsxOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  FSheetName = Ini.ReadString(SXlsxOptions, QStringLiteral("SheetName"), FSheetName);
  FLoadHiddenSheet =
      Ini.ReadBool(SXlsxOptions, QStringLiteral("LoadHiddenSheet"), FLoadHiddenSheet);
  FNeedFillMerge = Ini.ReadBool(SXlsxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}

void TInfeed3Xlsx::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SXlsxOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteString(SXlsxOptions, QStringLiteral("SheetName"), FSheetName);
  Ini.WriteBool(SXlsxOptions, QStringLiteral("LoadHiddenSheet"), FLoadHiddenSheet);
  Ini.WriteBool(SXlsxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}

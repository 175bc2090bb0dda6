#include "exportlib/core/Outfeed4ColumnText.h"

#include "exportlib/core/Outfeed4Common.h"

#include "platform/rtl/DateUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace {

// The view kinds each column kind writes as its variant would be written:
// NULL for every kind, the others as the kind's own value.
constexpr quint8 KindBits(std::initializer_list<TFieldValueView::TKind> kinds) {
  quint8 bits = 1u << TFieldValueView::fvNull;
  for (const TFieldValueView::TKind kind : kinds)
    bits |= quint8(1u << kind);
  return bits;
}

const QString &FormatOr(const QString &columnFormat, const QString &named) {
  return columnFormat.isEmpty() ? named : columnFormat;
}

} // namespace

TOutfeedColumnText::TOutfeedColumnText(const IOutfeedField *field, const TOutfeedColumn *column,
                                       const TOutfeedFormats *formats,
                                       const TOutfeedFormatSettings &settings)
    : FField(field), FColumn(column), FFormats(formats), FSettings(settings) {
  if (FFormats->KeepOriginalFormat())
    return;
  const QString &colFormat = column->Format();
  using F = TOutfeedFieldType;
  switch (field->DataType()) {
  case F::ftString:
  case F::ftMemo:
  case F::ftFmtMemo:
  case F::ftFixedChar:
  case F::ftWideString:
  case F::ftFixedWideChar:
  case F::ftWideMemo:
    FKind = ckText;
    break;
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftShortint:
  case F::ftByte:
  case F::ftAutoInc:
  case F::ftLargeint:
  case F::ftLongWord:
    FKind = ckInteger;
    // An exact integer is its digits: the mask "0".
    FNumber = std::make_unique<TOutfeedNumberFormat>(
        FFormats->ExactIntegers() &&
                (colFormat.isEmpty() || colFormat == FFormats->IntegerFormat())
            ? QStringLiteral("0")
            : FormatOr(colFormat, FFormats->IntegerFormat()));
    break;
  case F::ftBoolean:
    FKind = ckBoolean;
    break;
  case F::ftFloat:
  case F::ftExtended:
  case F::ftSingle:
    // An exact value goes as its shortest digits.
    if (FFormats->ExactFloats() && (colFormat.isEmpty() || colFormat == FFormats->FloatFormat())) {
      FKind = ckExactFloat;
      break;
    }
    FKind = ckFloat;
    FNumber = std::make_unique<TOutfeedNumberFormat>(FormatOr(colFormat, FFormats->FloatFormat()));
    break;
  case F::ftBCD:
  case F::ftFMTBcd:
    // An exact decimal without a format of its own goes as its digits.
    if (FFormats->ExactFloats() && !field->Currency() &&
        (colFormat.isEmpty() || colFormat == FFormats->FloatFormat()))
      FKind = ckExactDecimal;
    break;
  case F::ftCurrency:
    FKind = ckFloat;
    FNumber =
        std::make_unique<TOutfeedNumberFormat>(FormatOr(colFormat, FFormats->CurrencyFormat()));
    break;
  case F::ftDate:
    FKind = ckDate;
    FDate = std::make_unique<TOutfeedDateFormat>(FormatOr(colFormat, FFormats->DateFormat()),
                                                 settings);
    break;
  case F::ftTime:
    // A column that keeps fractions of a second goes the general way (the
    // view holds its time to the millisecond).
    if (field->FractionDigits() > 0)
      break;
    FKind = ckDate;
    FDate = std::make_unique<TOutfeedDateFormat>(FormatOr(colFormat, FFormats->TimeFormat()),
                                                 settings);
    break;
  case F::ftDateTime:
  case F::ftTimeStamp:
    if (field->FractionDigits() > 0)
      break;
    FKind = ckDate;
    FDate = std::make_unique<TOutfeedDateFormat>(FormatOr(colFormat, FFormats->DateTimeFormat()),
                                                 settings);
    break;
  default:
    break;
  }
  using V = TFieldValueView;
  switch (FKind) {
  case ckText:
    FTakes = KindBits({V::fvUtf8, V::fvText});
    break;
  case ckInteger:
    FTakes = KindBits({V::fvInteger});
    break;
  case ckFloat:
  case ckExactFloat:
    FTakes = KindBits({V::fvInteger, V::fvFloat});
    break;
  case ckExactDecimal:
    FTakes = KindBits({V::fvUtf8});
    break;
  case ckDate:
    FTakes = KindBits({V::fvDate, V::fvTime, V::fvDateTime});
    break;
  default:
    FTakes = KindBits({});
  }
}

TOutfeedColumnText::~TOutfeedColumnText() = default;

namespace {

// UTF-8 bytes appended as text; plain ASCII without a text of its own.
void PutUtf8(QString &out, QByteArrayView bytes) {
  for (const char c : bytes)
    if (uchar(c) >= 0x80) {
      out += QString::fromUtf8(bytes.data(), bytes.size());
      return;
    }
  out += QLatin1StringView(bytes.data(), bytes.size());
}
void PutUtf8(QByteArray &out, QByteArrayView bytes) {
  OutfeedAppendUtf8Bytes(out, bytes);
}

void PutText(QString &out, const QString &text) {
  out += text;
}
void PutText(QByteArray &out, const QString &text) {
  OutfeedAppendUtf8(out, text);
}

void PutExactFloat(QString &out, double value, const TOutfeedFormatSettings &fs) {
  out += OutfeedExactFloatText(value, fs);
}
void PutExactFloat(QByteArray &out, double value, const TOutfeedFormatSettings &fs) {
  OutfeedAppendExactFloat(out, value, fs);
}

void PutChar(QString &out, QChar c) {
  out += c;
}
void PutChar(QByteArray &out, QChar c) {
  if (c.unicode() < 0x80)
    OutfeedAppendByte(out, char(c.unicode()));
  else
    OutfeedAppendUtf8(out, QStringView(&c, 1));
}

} // namespace

void TOutfeedColumnText::Append(QString &out) const {
  AppendTo(out);
}

void TOutfeedColumnText::AppendUtf8(QByteArray &out) const {
  AppendTo(out);
}

template <class Out> void TOutfeedColumnText::AppendTo(Out &out) const {
  TFieldValueView view;
  if (FKind != ckGeneral && FField->ReadValue(view) && AppendView(out, view))
    return;
  AppendValue(out);
}

void TOutfeedColumnText::Hold(TOutfeedHeldValue &value, QByteArray &bytes) const {
  using V = TFieldValueView;
  value.Number = 0;
  value.Part = 0;
  value.Written = false;
  TFieldValueView view;
  const qsizetype start = bytes.size();
  if (FKind != ckGeneral && FField->ReadValue(view) && TakesView(view)) {
    value.Kind = view.Kind;
    switch (view.Kind) {
    case V::fvNull:
      return;
    case V::fvInteger:
      value.Number = view.Integer;
      return;
    case V::fvFloat:
      std::memcpy(&value.Number, &view.Float, sizeof view.Float);
      return;
    case V::fvUtf8:
      if (view.Utf8.size() <= std::numeric_limits<qint32>::max()) {
        OutfeedAppendBytes(bytes, view.Utf8.data(), view.Utf8.size());
        value.Part = qint32(view.Utf8.size());
        return;
      }
      break;
    case V::fvDate:
    case V::fvTime:
    case V::fvDateTime:
      // a day and a time that the numbers give back as they are
      if ((view.Kind == V::fvTime || view.Date.isValid()) &&
          (view.Kind == V::fvDate || view.Time.isValid())) {
        value.Number = view.Kind == V::fvTime ? 0 : view.Date.toJulianDay();
        value.Part = view.Kind == V::fvDate ? 0 : view.Time.msecsSinceStartOfDay();
        return;
      }
      break;
    case V::fvText:
      break;
    }
    // the record's text goes with the record: its text is made now
    AppendView(bytes, view);
  } else {
    AppendValue(bytes);
  }
  value.Written = true;
  const qsizetype size = bytes.size() - start;
  if (size > std::numeric_limits<qint32>::max()) {
    bytes.truncate(start);
    throw EOutfeedError(QStringLiteral("A value of %1 bytes is too large to export.").arg(size));
  }
  value.Part = qint32(size);
}

void TOutfeedColumnText::AppendHeld(QByteArray &out, const TOutfeedHeldValue &value,
                                    const char *&bytes) const {
  using V = TFieldValueView;
  if (value.Written) {
    OutfeedAppendBytes(out, bytes, value.Part);
    bytes += value.Part;
    return;
  }
  TFieldValueView view;
  view.Kind = value.Kind;
  switch (value.Kind) {
  case V::fvNull:
  case V::fvText:
    break;
  case V::fvInteger:
    view.Integer = value.Number;
    break;
  case V::fvFloat:
    std::memcpy(&view.Float, &value.Number, sizeof view.Float);
    break;
  case V::fvUtf8:
    view.Utf8 = QByteArrayView(bytes, value.Part);
    bytes += value.Part;
    break;
  case V::fvDate:
  case V::fvTime:
  case V::fvDateTime:
    if (value.Kind != V::fvTime)
      view.Date = QDate::fromJulianDay(value.Number);
    if (value.Kind != V::fvDate)
      view.Time = QTime::fromMSecsSinceStartOfDay(value.Part);
    break;
  }
  AppendView(out, view); // Hold kept only views it takes
}

template <class Out> void TOutfeedColumnText::AppendValue(Out &out) const {
  if (FField->IsNull()) {
    PutText(out, FFormats->NULLString());
    return;
  }
  const QVariant data = FField->Value();
  const int type = data.metaType().id();
  switch (FKind) {
  case ckText:
    if (type == QMetaType::QString)
      PutText(out, *static_cast<const QString *>(data.constData()));
    else if (type == QMetaType::QByteArray) {
      const QByteArray &bytes = *static_cast<const QByteArray *>(data.constData());
      if constexpr (std::is_same_v<Out, QString>)
        out += QString::fromUtf8(bytes);
      else
        PutUtf8(out, bytes);
    } else
      PutText(out, data.toString());
    return;
  case ckInteger:
    // The types an integer mask takes as a 64-bit number; the others (an
    // unsigned 64-bit value, a text of digits) go digit for digit below.
    switch (type) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
      FNumber->AppendInteger(out, data.toLongLong(), FSettings);
      return;
    default:
      break;
    }
    break;
  case ckFloat:
    FNumber->AppendFloat(out, data.toDouble(), FSettings);
    return;
  case ckBoolean:
    PutText(out, data.toBool() ? FFormats->BooleanTrue() : FFormats->BooleanFalse());
    return;
  case ckDate:
    AppendDate(out, data);
    return;
  case ckExactDecimal:
  case ckExactFloat:
  case ckGeneral:
    break;
  }
  PutText(out,
          Outfeed4Common::DataSetValueText(FField, data, FColumn->Format(), FFormats, FSettings));
}

// What AppendTo above writes for the variant that the view stands for.
template <class Out>
bool TOutfeedColumnText::AppendView(Out &out, const TFieldValueView &view) const {
  using V = TFieldValueView;
  if (!TakesView(view))
    return false;
  if (view.Kind == V::fvNull) {
    PutText(out, FFormats->NULLString());
    return true;
  }
  switch (FKind) {
  case ckText:
    if (view.Kind == V::fvUtf8)
      PutUtf8(out, view.Utf8);
    else if (view.Kind == V::fvText)
      PutText(out, *view.Text);
    else
      return false;
    return true;
  case ckInteger:
    if (view.Kind != V::fvInteger)
      return false;
    FNumber->AppendInteger(out, view.Integer, FSettings);
    return true;
  case ckFloat:
    if (view.Kind == V::fvInteger)
      FNumber->AppendFloat(out, double(view.Integer), FSettings);
    else if (view.Kind == V::fvFloat)
      FNumber->AppendFloat(out, view.Float, FSettings);
    else
      return false;
    return true;
  case ckExactFloat:
    if (view.Kind == V::fvInteger)
      PutExactFloat(out, double(view.Integer), FSettings);
    else if (view.Kind == V::fvFloat)
      PutExactFloat(out, view.Float, FSettings);
    else
      return false;
    return true;
  case ckExactDecimal: {
    // The digits as they are, with the run's separator for the point (as
    // OutfeedExactDecimalText writes a decimal's text).
    if (view.Kind != V::fvUtf8)
      return false;
    const qsizetype point = view.Utf8.indexOf('.');
    if (point < 0) {
      PutUtf8(out, view.Utf8);
      return true;
    }
    PutUtf8(out, view.Utf8.first(point));
    PutChar(out, FSettings.DecimalSeparator);
    PutUtf8(out, view.Utf8.sliced(point + 1));
    return true;
  }
  case ckDate:
    switch (view.Kind) {
    case V::fvDate:
      AppendDate(out, QMetaType::QDate, view.Date, QTime());
      return true;
    case V::fvTime:
      AppendDate(out, QMetaType::QTime, QDate(), view.Time);
      return true;
    case V::fvDateTime:
      AppendDate(out, QMetaType::QDateTime, view.Date, view.Time);
      return true;
    default:
      return false;
    }
  default:
    return false;
  }
}

void TOutfeedColumnText::AppendDate(QByteArray &out, const QVariant &data) const {
  if (data.metaType().id() == QMetaType::QDate) {
    AppendDate(out, QMetaType::QDate, *static_cast<const QDate *>(data.constData()), QTime());
    return;
  }
  if (data.metaType().id() == QMetaType::QDateTime) {
    const QDateTime dt = *static_cast<const QDateTime *>(data.constData());
    AppendDate(out, QMetaType::QDateTime, dt.date(), dt.time());
    return;
  }
  FScratch.resize(0);
  AppendDate(FScratch, data);
  OutfeedAppendUtf8(out, FScratch);
}

void TOutfeedColumnText::AppendDate(QByteArray &out, int type, const QDate &date,
                                    const QTime &time) const {
  if (type == QMetaType::QDateTime && AppendDateTimeParts(out, date, time))
    return;
  if (type != QMetaType::QDate || !date.isValid()) {
    FScratch.resize(0);
    MakeDate(FScratch, type, date, time);
    OutfeedAppendUtf8(out, FScratch);
    return;
  }
  // A date's text is made of the day alone (the format and settings are the
  // run's): made once per day, then copied.
  AppendDayText(FDayTexts, date.toJulianDay(), out, [&] {
    FScratch.resize(0);
    MakeDate(FScratch, type, date, time);
    OutfeedAppendUtf8(out, FScratch);
    return true;
  });
}

template <class C, class Out, class Make>
bool TOutfeedColumnText::AppendDayText(TDayTexts<C> &texts, qint64 day, Out &out,
                                       const Make &make) {
  constexpr int kDays = 4096;
  if (!texts)
    texts = std::make_unique<TDayText<C>[]>(kDays);
  TDayText<C> &entry = texts[size_t(quint64(day) % kDays)];
  if (entry.Day == day) {
    if constexpr (std::is_same_v<C, char>)
      OutfeedAppendBytes(out, entry.Text, entry.Size);
    else
      out.append(QStringView(entry.Text, entry.Size));
    return true;
  }
  const qsizetype start = out.size();
  if (!make())
    return false;
  entry.Keep(day, out, start);
  return true;
}

// A date-time of whole seconds from the day the date-time numbers count
// from on, by a format that begins with the date: the date's part is made
// once per day, then copied. False (nothing appended) leaves the value to
// the general way of AppendDate.
bool TOutfeedColumnText::AppendDateTimeParts(QByteArray &out, const QDate &date,
                                             const QTime &time) const {
  if (!FDate->SplitsAtTime() || !date.isValid() || !time.isValid() || time.msec() != 0)
    return false;
  TDateTimeFormatFields fields;
  date.getDate(&fields.Year, &fields.Month, &fields.Day);
  // Before the day 0 of the numbers a date-time's number has the time
  // taken off its day: those keep the general way.
  constexpr qint64 kDayZero = 2415019; // 30 Dec 1899
  const qint64 day = date.toJulianDay();
  if (fields.Year < 1 || fields.Year > 9999 || day < kDayZero)
    return false;
  const auto dayOfWeek = [&fields] {
    TDateTime number = 0;
    return TryEncodeDate(fields.Year, fields.Month, fields.Day, number) ? DayOfWeek(number) : 0;
  };
  const qsizetype start = out.size();
  if (!AppendDayText(FDatePartTexts, day, out, [&] {
        FScratch.resize(0);
        if (!FDate->AppendDatePart(FScratch, fields, dayOfWeek))
          return false;
        OutfeedAppendUtf8(out, FScratch);
        return true;
      }))
    return false;
  fields.Hour = time.hour();
  fields.Minute = time.minute();
  fields.Second = time.second();
  FScratch.resize(0);
  if (!FDate->AppendTimePart(FScratch, fields, dayOfWeek)) {
    out.truncate(start);
    return false;
  }
  OutfeedAppendUtf8(out, FScratch);
  return true;
}

void TOutfeedColumnText::AppendDate(QString &out, const QVariant &data) const {
  switch (data.metaType().id()) {
  case QMetaType::QString:
    // A value no date holds (the zero date, a month 0) goes as its text.
    out += *static_cast<const QString *>(data.constData());
    return;
  case QMetaType::QDate:
    AppendDate(out, QMetaType::QDate, *static_cast<const QDate *>(data.constData()), QTime());
    return;
  case QMetaType::QTime:
    AppendDate(out, QMetaType::QTime, QDate(), *static_cast<const QTime *>(data.constData()));
    return;
  case QMetaType::QDateTime: {
    const QDateTime dt = *static_cast<const QDateTime *>(data.constData());
    AppendDate(out, QMetaType::QDateTime, dt.date(), dt.time());
    return;
  }
  default:
    FDate->Append(out, OutfeedVariantToDateTime(data));
  }
}

// A date, time or date-time gives its fields as they are; the number is
// made as the general way makes it (for the day of the week and the general
// writer). Fractions of a second and values the number cannot hold take the
// general way from the number.
void TOutfeedColumnText::AppendDate(QString &out, int type, const QDate &d, const QTime &t) const {
  if (type != QMetaType::QDate || !d.isValid()) {
    MakeDate(out, type, d, t);
    return;
  }
  // made once per day, then copied, as the UTF-8 texts are
  AppendDayText(FWideDayTexts, d.toJulianDay(), out, [&] {
    MakeDate(out, type, d, t);
    return true;
  });
}

void TOutfeedColumnText::MakeDate(QString &out, int type, const QDate &d, const QTime &t) const {
  TDateTimeFormatFields fields;
  // The date's fields are taken once (each of them is worked out of the day number).
  const bool dateOk = type != QMetaType::QTime && d.isValid();
  if (dateOk)
    d.getDate(&fields.Year, &fields.Month, &fields.Day);
  TDateTime day = 0;
  if (dateOk && !TryEncodeDate(fields.Year, fields.Month, fields.Day, day))
    day = 0;
  const bool inRange = dateOk && fields.Year >= 1 && fields.Year <= 9999;
  switch (type) {
  case QMetaType::QDate:
    if (!inRange) {
      FDate->Append(out, day);
      return;
    }
    FDate->Append(out, fields, day);
    return;
  case QMetaType::QTime: {
    const TDateTime value = OutfeedTimeToDateTime(t);
    if (!t.isValid() || t.msec() != 0) {
      FDate->Append(out, value);
      return;
    }
    fields.Year = 1899;
    fields.Month = 12;
    fields.Day = 30;
    fields.Hour = t.hour();
    fields.Minute = t.minute();
    fields.Second = t.second();
    FDate->Append(out, fields, value);
    return;
  }
  default: {
    const TDateTime time = OutfeedTimeToDateTime(t);
    // as OutfeedDateAndTimeToDateTime makes it
    const TDateTime value = day + (day < 0 ? -time : time);
    if (!inRange || !t.isValid() || t.msec() != 0) {
      FDate->Append(out, value);
      return;
    }
    fields.Hour = t.hour();
    fields.Minute = t.minute();
    fields.Second = t.second();
    FDate->Append(out, fields, value);
  }
  }
}

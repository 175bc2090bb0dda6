#include "exportlib/core/Outfeed4ColumnText.h"

#include "exportlib/core/Outfeed4Common.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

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
    FNumber = std::make_unique<TOutfeedNumberFormat>(FormatOr(colFormat, FFormats->IntegerFormat()));
    break;
  case F::ftBoolean:
    FKind = ckBoolean;
    break;
  case F::ftFloat:
  case F::ftExtended:
  case F::ftSingle:
    FKind = ckFloat;
    FNumber = std::make_unique<TOutfeedNumberFormat>(FormatOr(colFormat, FFormats->FloatFormat()));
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
    FKind = ckDate;
    FDate = std::make_unique<TOutfeedDateFormat>(FormatOr(colFormat, FFormats->TimeFormat()),
                                                 settings);
    break;
  case F::ftDateTime:
  case F::ftTimeStamp:
    FKind = ckDate;
    FDate = std::make_unique<TOutfeedDateFormat>(FormatOr(colFormat, FFormats->DateTimeFormat()),
                                                 settings);
    break;
  default:
    break;
  }
}

TOutfeedColumnText::~TOutfeedColumnText() = default;

void TOutfeedColumnText::Append(QString &out) const {
  if (FField->IsNull()) {
    out += FFormats->NULLString();
    return;
  }
  const QVariant data = FField->Value();
  const int type = data.metaType().id();
  switch (FKind) {
  case ckText:
    if (type == QMetaType::QString)
      out += *static_cast<const QString *>(data.constData());
    else if (type == QMetaType::QByteArray)
      out += QString::fromUtf8(*static_cast<const QByteArray *>(data.constData()));
    else
      out += data.toString();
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
    out += data.toBool() ? FFormats->BooleanTrue() : FFormats->BooleanFalse();
    return;
  case ckDate:
    AppendDate(out, data);
    return;
  case ckGeneral:
    break;
  }
  out += Outfeed4Common::DataSetValueText(FField, data, FColumn->Format(), FFormats, FSettings);
}

// A Qt date, time or date-time gives its fields as they are; the number is
// made as the general way makes it (for the day of the week and the general
// writer). Fractions of a second and values the number cannot hold take the
// general way from the number.
void TOutfeedColumnText::AppendDate(QString &out, const QVariant &data) const {
  const TDateTime value = OutfeedVariantToDateTime(data);
  TDateTimeFormatFields fields;
  switch (data.metaType().id()) {
  case QMetaType::QString:
    // A value no date holds (the zero date, a month 0) goes as its text.
    out += *static_cast<const QString *>(data.constData());
    return;
  case QMetaType::QDate: {
    const QDate d = *static_cast<const QDate *>(data.constData());
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
      break;
    d.getDate(&fields.Year, &fields.Month, &fields.Day);
    FDate->Append(out, fields, value);
    return;
  }
  case QMetaType::QTime: {
    const QTime t = *static_cast<const QTime *>(data.constData());
    if (!t.isValid() || t.msec() != 0)
      break;
    fields.Year = 1899;
    fields.Month = 12;
    fields.Day = 30;
    fields.Hour = t.hour();
    fields.Minute = t.minute();
    fields.Second = t.second();
    FDate->Append(out, fields, value);
    return;
  }
  case QMetaType::QDateTime: {
    const QDateTime dt = *static_cast<const QDateTime *>(data.constData());
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999 || !t.isValid() || t.msec() != 0)
      break;
    d.getDate(&fields.Year, &fields.Month, &fields.Day);
    fields.Hour = t.hour();
    fields.Minute = t.minute();
    fields.Second = t.second();
    FDate->Append(out, fields, value);
    return;
  }
  default:
    break;
  }
  FDate->Append(out, value);
}

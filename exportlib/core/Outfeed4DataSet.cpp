#include "exportlib/core/Outfeed4DataSet.h"

#include <QDateTime>

namespace {

// VarIsClear's test (no value, or the variant's null), made here: an export
// reads every value of a table through it.
bool IsClear(const QVariant &v) {
  // One look at the type: no type has the number 0, the null variant's has
  // its own.
  const int type = v.metaType().id();
  return type == QMetaType::UnknownType || type == QMetaType::Nullptr;
}

// The variant of a date, time or date-time the dataset's own reading gave
// (as Value() gives it); false for a view of no such value.
bool DateTimeOfView(const TFieldValueView &view, QVariant &value) {
  switch (view.Kind) {
  case TFieldValueView::fvDate:
    value = view.Date;
    return true;
  case TFieldValueView::fvTime:
    value = view.Time;
    return true;
  case TFieldValueView::fvDateTime:
    value = QDateTime(view.Date, view.Time, Qt::UTC);
    return true;
  default:
    return false;
  }
}

} // namespace

TOutfeedDBField::TOutfeedDBField(TField *field) : FField(field) {
  if ((FReader = dynamic_cast<IFieldValueReader *>(field->DataSet())))
    FRoute = FReader->FieldValueRoute(field);
}

bool TOutfeedDBField::ReadValue(TFieldValueView &value) const {
  return FRoute >= 0 && FReader->ReadFieldValue(FField, FRoute, value);
}

int TOutfeedDBField::FractionNanoseconds() const {
  // The field's text carries the fraction with the column's digits.
  const QString text = FField->AsString();
  const qsizetype dot = text.lastIndexOf(u'.');
  if (dot < 0 || dot < text.lastIndexOf(u':'))
    return 0;
  int nanoseconds = 0;
  int digits = 0;
  for (qsizetype i = dot + 1; i < text.size() && text[i].isDigit() && digits < 9; ++i, ++digits)
    nanoseconds = nanoseconds * 10 + text[i].digitValue();
  for (; digits < 9; ++digits)
    nanoseconds *= 10;
  return nanoseconds;
}

int TOutfeedDBField::Precision() const {
  if (const auto *bcd = dynamic_cast<const TBCDField *>(FField))
    return bcd->Precision();
  if (const auto *fmt = dynamic_cast<const TFMTBCDField *>(FField))
    return fmt->Precision();
  return 0;
}

QVariant TOutfeedDBField::Value() const {
  switch (FField->DataType()) {
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp: {
    // The dataset's own reading gives the fields of the value: no local
    // date-time (and no look-up of the zone) is made for each of them.
    // The exporters read only the date and the time of a value.
    TFieldValueView view;
    if (ReadValue(view)) {
      if (view.Kind == TFieldValueView::fvNull)
        return QVariant();
      if (QVariant v; DateTimeOfView(view, v))
        return v;
    }
    QVariant v = FField->AsVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
      return v;
    default:
      return IsClear(v) ? QVariant() : QVariant(FField->AsString());
    }
  }
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
    return FField->IsNull() ? QVariant() : QVariant(FField->AsBytes());
  default: {
    // The field's variant itself is given (not a copy of it).
    QVariant v = FField->AsVariant();
    if (IsClear(v))
      return QVariant();
    return v;
  }
  }
}

bool TOutfeedDBField::NonNullValue(QVariant &value) const {
  // A field of the dataset's own reading (a route) gives a null variant for
  // NULL and its value otherwise: a value is all it takes. Any other field,
  // and a value that reads as none, are asked whether they are NULL.
  if (FRoute >= 0) {
    switch (FField->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      // The reading of a date or time tells NULL by the record's flag, as
      // the dataset's NULL test does; a text it does not read as a value of
      // the kind (a zero date) is asked about as before.
      TFieldValueView view;
      if (ReadValue(view)) {
        if (view.Kind == TFieldValueView::fvNull)
          return false;
        if (DateTimeOfView(view, value))
          return true;
      }
      break;
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
      break;
    default: {
      QVariant v = FField->AsVariant();
      if (!IsClear(v)) {
        value = std::move(v);
        return true;
      }
    }
    }
  }
  return IOutfeedField::NonNullValue(value);
}

IOutfeedField *TOutfeedDBDataSet::Field(int index) const {
  if (index < 0 || index >= FDataSet->FieldCount())
    return nullptr;
  TField *field = FDataSet->Fields()->Fields(index);
  if (index >= int(FFields.size()) || FFields[index]->Field() != field) {
    // The dataset was opened again: its field objects are new.
    FFields.clear();
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
      FFields.push_back(std::make_unique<TOutfeedDBField>(FDataSet->Fields()->Fields(i)));
  }
  return FFields[index].get();
}

IOutfeedField *TOutfeedDBDataSet::FindField(const QString &name) const {
  const TField *field = FDataSet->FindField(name);
  return field ? Field(field->Index()) : nullptr;
}

#pragma once

// A field's value at the dataset's active record as the dataset keeps it,
// for a reader that writes the values of many records as text (an export):
// numbers, texts, dates and times without a variant or a copy of the text
// on the way. A dataset that keeps its records in its own form answers for
// the kinds of field it knows; any other value goes the general way
// (TField::AsVariant).

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

class TField;

struct TFieldValueView {
  // Each kind stands for the variant AsVariant gives: NULL; an integer
  // (Int, LongLong, Short, UShort); a Double; a text (QString), as UTF-8
  // bytes or as a text; a valid QDate; a valid QTime; a QDateTime made of
  // Date and Time.
  enum TKind : uint8_t { fvNull, fvInteger, fvFloat, fvUtf8, fvText, fvDate, fvTime, fvDateTime };

  TKind Kind = fvNull;
  qint64 Integer = 0;
  double Float = 0;
  QByteArrayView Utf8;            // fvUtf8: valid until the record changes
  const QString *Text = nullptr;  // fvText: the same
  QDate Date;
  QTime Time;
};

class IFieldValueReader {
public:
  virtual ~IFieldValueReader();
  // How the values of Field (one of the dataset's own fields) are read,
  // decided once for the many values of a column: a route for
  // ReadFieldValue, or -1 when the field's own value always decides.
  virtual int FieldValueRoute(const TField *Field) = 0;
  // The value of Field at the active record by its route; false when the
  // field's own value must decide this one.
  virtual bool ReadFieldValue(const TField *Field, int Route, TFieldValueView &Value) = 0;
};

#pragma once

// What the SQL date-time and the SQL time-interval Variant types share: both
// hold the 12-byte SQL date-time record and differ only in how they read and
// write text and platform date-times, so casts to other types, arithmetic,
// comparison and the streamed form are one set of templates over the value
// class (TSqlDateTimeData or TSqlTimeIntervalData).

#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QMetaType>
#include <QVariant>

namespace SqlVariantData {

template <class Data> const Data &DataOf(const QVariant &v) {
  return *static_cast<const Data *>(v.constData());
}

template <class Data> QVariant CastTo(const QVariant &source, QMetaType target) {
  const Data &data = DataOf<Data>(source);
  if (target.id() == QMetaType::QString)
    return data.AsString();
  if (target.id() == QMetaType::QByteArray)
    return data.AsString().toUtf8();
  QVariant d(data.AsDateTime());
  if (target.id() == QMetaType::Double)
    return d;
  if (!d.convert(target))
    VarCastError();
  return d;
}

// Only addition and subtraction are defined.
template <class Data> void BinaryOp(QVariant &left, const QVariant &right, TVarOp op) {
  if (op != opAdd && op != opSubtract)
    VarInvalidOp();
  Data result = DataOf<Data>(left);
  if (op == opAdd)
    result.DoAdd(DataOf<Data>(right));
  else
    result.DoSubtract(DataOf<Data>(right));
  left = QVariant::fromValue(result);
}

// The streamed form: the bytes 10 and 12, then the 12-byte record.
template <class Data> void StreamIn(QVariant &dest, TStream &stream) {
  dest = QVariant::fromValue(Data());
  unsigned char header[2];
  stream.ReadBuffer(header, 2);
  if (header[0] != 10 || header[1] != 12)
    throw EReadError(QStringLiteral("Stream read error"));
  unsigned char bytes[12];
  stream.ReadBuffer(bytes, 12);
  dest = QVariant::fromValue(Data(SqlDateTimeFromBytes(bytes)));
}

template <class Data> void StreamOut(const QVariant &source, TStream &stream) {
  unsigned char bytes[14] = {10, 12};
  SqlDateTimeToBytes(DataOf<Data>(source).Value(), bytes + 2);
  stream.WriteBuffer(bytes, 14);
}

} // namespace SqlVariantData

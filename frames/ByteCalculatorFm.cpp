#include "frames/ByteCalculatorFm.h"

#include <limits>

QString ByteValueText(int Value) {
  return Value == -1 ? QStringLiteral("DEFAULT") : QString::number(Value);
}

int ByteValueOf(const QString &Text) {
  bool ok = false;
  const qint64 value = Text.trimmed().toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return -1;
  return int(value);
}

bool SplitBytes(const QString &Text, TByteParts &Parts) {
  qint64 value = 0;
  const QString text = Text.trimmed();
  if (!text.isEmpty() && text.compare(u"DEFAULT", Qt::CaseInsensitive) != 0) {
    bool ok = false;
    value = text.toLongLong(&ok);
    if (!ok || value < 0)
      return false;
  }
  Parts.Gigabytes = int(value >> 30);
  Parts.Megabytes = int((value & ((qint64(1) << 30) - 1)) >> 20);
  Parts.Kilobytes = int((value & ((qint64(1) << 20) - 1)) >> 10);
  Parts.Bytes = int(value & 1023);
  return true;
}

qint64 TotalBytes(const TByteParts &Parts) {
  return qint64(Parts.Bytes) + (qint64(Parts.Kilobytes) << 10) + (qint64(Parts.Megabytes) << 20) +
         (qint64(Parts.Gigabytes) << 30);
}

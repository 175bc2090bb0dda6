#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <ostream>

// Readable test failure output for the Qt types the import tests compare.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDateTime &d, std::ostream *os) {
  *os << d.toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QVariant &v, std::ostream *os) {
  if (v.isNull())
    *os << "NULL";
  else
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

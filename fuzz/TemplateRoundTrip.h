#pragma once

// The round trip of a wizard engine's template file: a file is refused with
// its error or read into an engine; an engine read from a file is saved,
// read again and saved again to the same bytes, so that a template once
// opened saves and reopens unchanged.

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

namespace fuzz {

inline QByteArray FileBytes(const QString &Name) {
  QFile f(Name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class Engine> void TemplateRoundTrip(const char *Name, const uint8_t *Data, size_t Size) {
  InitApplication();
  const QString input =
      InputFile(Name, QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
  if (input.isEmpty())
    return;
  const QString first = input + QStringLiteral(".first");
  const QString second = input + QStringLiteral(".second");
  Engine engine;
  try {
    engine.LoadTemplateFile(input);
  } catch (const Exception &) {
    return;
  }
  QFile::remove(first);
  QFile::remove(second);
  Check(engine.SaveTemplateFile(first), "a loaded template that cannot be saved");
  Engine again;
  try {
    again.LoadTemplateFile(first);
  } catch (const Exception &e) {
    Fail("a saved template that cannot be read back", e.Message());
  }
  Check(again.SaveTemplateFile(second), "a template read back that cannot be saved");
  const QByteArray a = FileBytes(first), b = FileBytes(second);
  Check(a == b, "a template that changes when saved again",
        QString::fromUtf8(a) + QStringLiteral("\n----\n") + QString::fromUtf8(b));
}

} // namespace fuzz

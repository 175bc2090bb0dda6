// INI files as the user (or a broken disk) may leave them: the in-memory INI
// file reads every section and value of any bytes, and comma and delimited
// texts split into items, in every encoding, without hanging.

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const QByteArray bytes = in.Rest();
  static const QString file = QDir::temp().filePath(
      QStringLiteral("tessaly-fuzz-%1.ini").arg(QCoreApplication::applicationPid()));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(bytes);
  }
  TMemIniFile ini(file);
  TStringList sections, keys, values;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    ini.ReadSection(sections.Strings(i), &keys);
    ini.ReadSectionValues(sections.Strings(i), &values);
    for (int k = 0; k < keys.Count(); ++k) {
      const QString value = ini.ReadString(sections.Strings(i), keys.Strings(k), QString());
      ini.ReadInteger(sections.Strings(i), keys.Strings(k), 0);
      ini.ReadFloat(sections.Strings(i), keys.Strings(k), 0);
      TStringList list;
      if (options & 1)
        list.SetCommaText(value);
      else
        list.SetDelimitedText(value);
    }
  }
  TStringList list;
  list.SetStrictDelimiter(options & 2);
  list.SetDelimiter(options & 4 ? QChar(u';') : QChar(u','));
  list.SetQuoteChar(options & 8 ? QChar(u'\'') : QChar(u'"'));
  list.SetDelimitedText(QString::fromUtf8(bytes));
  list.SetText(QString::fromUtf8(bytes));
  list.CommaText();
  return 0;
}

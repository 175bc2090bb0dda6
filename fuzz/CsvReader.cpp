// The CSV file reader over any bytes, in several character sets and every
// option set: it reads records or stops with its parse or decoding error,
// and ends.

#include "importlib/Infeed3CSVClasses.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

// The first three bytes pick the settings and the remaining ones become the file, so one input
// always replays the same case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const uint8_t separator = in.Byte();
  const uint8_t capacity = in.Byte();
  const QByteArray bytes = in.Rest();
  static const QString file = QDir::temp().filePath(
      QStringLiteral("tessaly-fuzz-%1.csv").arg(QCoreApplication::applicationPid()));
  {
    // The block closes the file, and so flushes it, before the reader opens it.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(bytes);
  }
  // Gives 1 to 256, never 0. The same byte's top two bits choose the character set: 200 gives 201
  // and ctGBK.
  TCSVFileReader reader(1 + capacity);
  reader.SetFile(file);
  const TCharsetType sets[] = {ctUtf8, ctUnicode, ctLatin1, ctGBK};
  reader.SetEncoding(sets[(capacity >> 6) & 3]);
  reader.SetHeaderPresent(options & 1);
  reader.SetColumnCountAutoDetect(!(options & 2));
  // A fixed count of 1 to 8 comes from the separator byte's top three bits, its low three picking
  // the separator.
  if (options & 2)
    reader.SetColumnCount(1 + (separator >> 5));
  reader.SetUseColumnQuoting(!(options & 4));
  reader.SetIgnoreEmptyLines(options & 8);
  reader.SetASCIIonly(options & 16);
  reader.SetIgnoreSpecialCharacters(options & 32);
  const char separators[] = {',', ';', '\t', '|', ' ', '"', '\'', 'a'};
  reader.SetColumnSeparatorCharCode(separators[separator & 7]);
  reader.SetQuoteCharCode(options & 64 ? '\'' : '"');
  try {
    reader.Open();
    for (int guard = 0; !reader.Eof(); ++guard) {
      // Each record may account for one byte, with a little slack; a reader that stops advancing
      // fails here instead of hanging.
      fuzz::Check(guard <= bytes.size() + 1, "the reader ends");
      for (int i = 0; i < reader.ColumnCount(); ++i)
        reader.Columns(i);
      reader.CurrentLine();
      reader.Next();
    }
  } catch (const Exception &) {
  }
  return 0;
}

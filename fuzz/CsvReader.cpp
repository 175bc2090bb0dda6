// The CSV reader over any text, in every option set: it reads records or
// stops with its parse error, and ends.

#include "importlib/Infeed3CSVClasses.h"

#include "fuzz/FuzzSupport.h"

#include <algorithm>

namespace {

class TStringCSVReader : public TCSVReader {
public:
  TStringCSVReader(const QString &Text, int Capacity) : TCSVReader(Capacity), FText(Text) {}

protected:
  std::unique_ptr<TCSVTextStream> CreateTextStream() override {
    struct Stream : TCSVTextStream {
      QString Text;
      qint64 Pos = 0;
      qint64 Read(char16_t *Dest, qint64 Max) override {
        const qint64 n = std::min<qint64>(Max, Text.size() - Pos);
        std::copy_n(reinterpret_cast<const char16_t *>(Text.constData()) + Pos, n, Dest);
        Pos += n;
        return n;
      }
    };
    auto s = std::make_unique<Stream>();
    s->Text = FText;
    return s;
  }

private:
  QString FText;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const uint8_t separator = in.Byte();
  const uint8_t capacity = in.Byte();
  const QString text = in.Text();
  TStringCSVReader reader(text, 1 + capacity);
  reader.SetHeaderPresent(options & 1);
  reader.SetColumnCountAutoDetect(!(options & 2));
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
      fuzz::Check(guard <= text.size() + 1, "the reader ends");
      for (int i = 0; i < reader.ColumnCount(); ++i)
        reader.Columns(i);
      reader.CurrentLine();
      reader.Next();
    }
  } catch (const Exception &) {
  }
  return 0;
}

// The query builder's parser over any statement text, with the MySQL
// dialect or the generic one and with or without "only SELECT" (the first
// option byte picks). An error is placed inside the text, and a statement
// the pages read is written as a text that is read again.
//
// With TESSALY_FUZZ_STRICT set (as CI runs it), the written text must also
// read back whole and be written the same again: the builder writes a
// statement with its meaning or refuses it.

#include "querybuilder/core/QBMySQLParser.h"
#include "querybuilder/core/QBPageList.h"

#include "fuzz/FuzzSupport.h"

namespace {

struct TRun {
  TQBPageList Pages;
  bool Errors = false;
  QString Text;

  TRun(bool MySQL, bool OnlySelect, const QString &Sql)
      : Pages([MySQL](TQBQueryPage *Page) -> std::unique_ptr<TQBSelectParser> {
          if (MySQL)
            return MakeQBParser<TQBMySelectParser>(Page);
          return MakeQBParser<TQBSelectParser>(Page);
        }),
        Text(Sql) {
    Pages.OnError = [this](QObject *, const QString &, const QString &, int LineNo, int LinePos) {
      Errors = true;
      const int lines = int(Text.count(QLatin1Char('\n'))) + 1;
      fuzz::Check(LineNo >= 1 && LineNo <= lines && LinePos >= 1,
                  "an error placed outside the text",
                  QStringLiteral("%1:%2 %3").arg(LineNo).arg(LinePos).arg(Text));
    };
    Pages.SetOnlySelect(OnlySelect);
    Pages.SetSQL(Sql);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const QString text = in.Text();
  const bool mysql = options & 1, onlySelect = options & 2;
  try {
    TRun first(mysql, onlySelect, text);
    if (first.Errors || !first.Pages.Success())
      return 0;
    // What the pages write is read again (its errors placed inside it too).
    const QString written = first.Pages.SQL();
    if (written.trimmed().isEmpty())
      return 0;
    TRun second(mysql, onlySelect, written);
    static const bool strict = qEnvironmentVariableIsSet("TESSALY_FUZZ_STRICT");
    if (!strict)
      return 0;
    fuzz::Check(!second.Errors && second.Pages.Success(), "a written statement is refused",
                QStringLiteral("%1\n---\n%2").arg(text, written));
    const QString again = second.Pages.SQL();
    fuzz::Check(again == written, "a written statement is written differently",
                QStringLiteral("%1\n---\n%2\n---\n%3").arg(text, written, again));
  } catch (const Exception &) {
  }
  return 0;
}

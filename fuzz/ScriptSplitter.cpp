// The statement splitters: the scanners of every dialect cutting a script
// (the MySQL one also with the text arriving in pieces, as the batch
// executor reads a stream) and the model's batch splitter. Every statement
// lies inside the text and the splitting ends.

#include "dataaccess/components/ZSqlScanner.h"
#include "metadata/MySqlMetaSession.h"

#include "fuzz/FuzzSupport.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const uint8_t chunk = in.Byte();
  const QString text = in.Text();
  const TDatabaseType kinds[] = {dtMySql, dtPostgreSql, dtMsSql, dtInterbase};
  std::unique_ptr<TZSqlScanner> scanner(CreateScannerByType(kinds[options & 3]));
  scanner->SetShowEol(options & 4);
  scanner->SetKeepSQLFormatting(options & 8);
  scanner->SetSkipInitialEmptyLines(options & 16);
  scanner->SetShowComment(options & 32);
  scanner->SetShowString(!(options & 64));
  if (auto *pg = dynamic_cast<TZPgSqlScanner *>(scanner.get()))
    pg->SetAllowDollarQuotedStr(options & 128);
  // With a chunk size the text comes in pieces through OnAppend.
  qsizetype given = chunk ? qMin<qsizetype>(chunk, text.size()) : text.size();
  if (chunk)
    scanner->OnAppend = [&](QString &buffer, int) {
      const qsizetype n = qMin<qsizetype>(chunk, text.size() - given);
      buffer += QStringView(text).mid(given, n);
      given += n;
      return int(buffer.size());
    };
  scanner->SetBuffer(text.left(given));
  for (int guard = 0;; ++guard) {
    fuzz::Check(guard <= text.size() + 2, "the scanner ends");
    int pos = 0;
    qint64 len = 0, line = 0;
    scanner->ExtractStatement(pos, len, line);
    if (len == 0)
      break;
    fuzz::Check(pos >= 1 && pos - 1 + len <= scanner->Buffer().size() + 1,
                "a statement lies inside the text");
  }
  SplitMyBatch(text);
  return 0;
}

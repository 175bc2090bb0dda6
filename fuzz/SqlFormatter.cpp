// The SQL formatter in several option sets: it never changes the tokens of
// the text (only blanks, line breaks and the letter case of words), so a
// formatted statement means what the original meant. With
// TESSALY_FUZZ_STRICT set, its layout must keep them too: the formatter
// gives back the text as it stood when its layout would change them, which
// hides the fault from the user but is one all the same.

#include "sqllang/SQLFormat.h"
#include "sqllang/uTokenizer.h"

#include "fuzz/FuzzSupport.h"

namespace {

QStringList significantTokens(const QString &sql) {
  TMySQLTokenizer tokenizer(TTokenizerOptions(toDelimiterCommands) | toVersionCommentAsComment);
  QStringList result;
  for (tokenizer.SetText(sql); !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &t = tokenizer.Token();
    result << (t.IsWord() ? t.Text.toUpper() : QString(t.Text));
  }
  return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t a = in.Byte(), b = in.Byte(), c = in.Byte(), d = in.Byte(), t = in.Byte();
  const QString text = in.Text();
  TSQLFormat formatter;
  formatter.SetCaseReservedWord(TCaseWord(a & 3));
  formatter.SetCaseIdentifier(TCaseWord((a >> 2) & 3));
  formatter.SetOptionOrAnd(TOrAndOption(((a >> 4) & 3) % 3));
  formatter.SetOption(TOptions(b & 0x3f));
  formatter.SetOptionInLine(TInLineOptions(c & 1 ? 0x3fff : (c & 2 ? 0x0101 : 0)));
  formatter.SetOptionCRLFFirstElement(TCRLFFirstElementOptions(c & 4 ? 0x3fff : 0));
  formatter.SetListIndent(c >> 4);
  formatter.SetRightBorder(d % 100); // 0: no border
  formatter.SetTabSpaces((t & 7) + 1);
  formatter.SetUseTabs(t & 8);
  formatter.SetText(text);
  const QString out = formatter.GetFormattedText(a >> 6);
  const QStringList before = significantTokens(text), after = significantTokens(out);
  if (before != after) {
    qsizetype i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
      ++i;
    fuzz::Fail(
        "formatting keeps the tokens",
        QStringLiteral("token %1: [%2] became [%3]\n").arg(i).arg(before.value(i), after.value(i)) +
            text + QStringLiteral("\n->\n") + out);
  }
  static const bool strict = qEnvironmentVariableIsSet("TESSALY_FUZZ_STRICT");
  if (strict && formatter.LayoutRefused())
    fuzz::Fail("the layout keeps the tokens", text);
  formatter.FormatSelection(text, b, c);
  if (strict && formatter.LayoutRefused())
    fuzz::Fail("the layout of a selection keeps the tokens",
               QStringLiteral("from %1, %2 characters\n").arg(b).arg(c) + text);
  return 0;
}

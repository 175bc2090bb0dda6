// The tokenizers: the MySQL tokenizer in every option set, the generic and
// the MS SQL ones, and the script parser's lexer. Tokens follow one another
// inside the text, each token's text is its span, and the reading ends.

#include "sqllang/MyLexer.h"
#include "sqllang/SimpleSqlParser.h"
#include "sqllang/uTokenizer.h"

#include "fuzz/FuzzSupport.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const uint8_t kind = in.Byte();
  const QString text = in.Text();
  const TServerType types[] = {sqlMySQL, sqlUnknown, sqlMSSQL7, sqlMySQL5};
  std::unique_ptr<TTokenizer> tokenizer(
      TTokenizer::CreateExt(types[kind & 3], TTokenizerOptions(options & 0x1f)));
  if (kind & 4)
    tokenizer->AddDelimChars(QStringLiteral("$#@"));
  if (kind & 8)
    tokenizer->SetExecutableCommentVersion(50000);
  int end = 0;
  tokenizer->SetText(text);
  for (int guard = 0; !tokenizer->Token().IsEnd(); ++guard) {
    const TToken &t = tokenizer->Token();
    fuzz::Check(guard <= text.size(), "the tokenizer ends");
    fuzz::Check(t.Pos - 1 >= end && t.Length > 0 && t.Pos - 1 + t.Length <= text.size(),
                "tokens follow one another inside the text");
    fuzz::Check(t.Text == QStringView(text).mid(t.Pos - 1, t.Length), "a token is its span");
    end = t.Pos - 1 + t.Length;
    tokenizer->NextToken();
  }

  TMyLexer lexer;
  lexer.SetNoBackslashEscapes(options & 0x20);
  lexer.SetAnsiQuotes(options & 0x40);
  if (options & 0x80)
    lexer.SetVersion(50500);
  lexer.Start(text);
  for (int guard = 0; lexer.Get() != LEX_EOF; ++guard) {
    fuzz::Check(guard <= text.size(), "the lexer ends");
    fuzz::Check(lexer.TokStart() >= 1 && lexer.TokEnd() <= text.size() + 1,
                "a lexer token lies inside the text");
  }

  TSimpleSqlParser parser;
  parser.SetText(text);
  for (int guard = 0; parser.NextRec(); ++guard)
    fuzz::Check(guard <= text.size(), "the big-token reader ends");
  TSimpleSqlParser::TableNameAfterFrom(text);
  return 0;
}

// The routine parser of the debugger: any text gives a statement graph or
// an error with a place inside the text; every statement's source lies
// inside the text.

#include "sqllang/uMyParser.h"

#include "fuzz/FuzzSupport.h"

namespace {

void walk(const uMyParser::TMyStatement *s, const QString &text, int depth) {
  for (; s; s = s->Next) {
    fuzz::Check(depth < 10000, "the graph is a tree");
    fuzz::Check(s->SourceStart >= 0 && s->SourceLength >= 0 &&
                    s->SourceStart + s->SourceLength <= text.size(),
                "a statement's source lies inside the text");
    walk(s->Stmt1, text, depth + 1);
    walk(s->Stmt2, text, depth + 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QString text = fuzz::TInput(Data, Size).Text();
  const auto ctx = uMyParser::ParseMyRoutine(text);
  if (ctx->Error().isEmpty())
    walk(ctx->Statements(), text, 0);
  return 0;
}

/*
 * Cuts a view's text in two at the first SELECT the tokenizer reports.
 */
#include "objecteditors/ViewRules.h"

#include "sqllang/uTokenizer.h"

TViewTextParts SplitViewText(const QString &text) {
  TMySQLTokenizer tokenizer(toSkipComments);
  tokenizer.SetText(text);
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &token = tokenizer.Token();
    // Pos counts from 1: a SELECT opening the text has Pos 1 and leaves an empty prefix.
    if (token.IsReserved() &&
        QString(token.Text).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0)
      return {text.left(token.Pos - 1), text.mid(token.Pos - 1)};
  }
  return {text, QString()};
}

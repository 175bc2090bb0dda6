#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// The style-sheet editor's highlighting: comments, selectors, at-rules,
// property names and their values, each in a look of its own. A rule's
// braces and a comment may span lines.
class TCSSHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  enum TPart { cpComment, cpSelector, cpAtRule, cpProperty, cpValue };

  explicit TCSSHighlighter(QTextDocument *document);

  const QTextCharFormat &Format(TPart part) const { return FFormats[part]; }
  // The part the character at the position of the line stands for, as the
  // last highlighting left it; -1 for punctuation and blanks.
  static int PartAt(const QTextBlock &block, int position);

protected:
  void highlightBlock(const QString &text) override;

private:
  QTextCharFormat FFormats[5];
};

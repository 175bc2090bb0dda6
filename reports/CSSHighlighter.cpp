/*
 * Colours style-sheet text one line at a time with a small state machine. The constructor tags
 * each format with its part number; highlightBlock walks the line, applies those formats and
 * passes its bit flags on as the block state, so an open comment, rule or group carries into the
 * next line. PartAt reads the tag back from the finished layout, so it reflects the last
 * highlighting and parses nothing itself.
 */
#include "reports/CSSHighlighter.h"

#include <QTextBlock>
#include <QTextLayout>

namespace {

// Block states: inside a rule's braces, inside a comment, inside the
// braces of an at-rule that holds rules (@media), after an at-rule's text.
constexpr int kInRule = 1;
constexpr int kInComment = 2;
constexpr int kInGroup = 4;
constexpr int kAfterAtRule = 8;
const int kPartProperty = QTextFormat::UserProperty + 1;

} // namespace

TCSSHighlighter::TCSSHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {
  const QColor colours[5] = {QColor(0x80, 0x80, 0x80), QColor(0x00, 0x00, 0x99),
                             QColor(0x80, 0x00, 0x80), QColor(0x99, 0x33, 0x00),
                             QColor(0x00, 0x66, 0x00)};
  for (int i = 0; i < 5; ++i) {
    FFormats[i].setForeground(colours[i]);
    FFormats[i].setProperty(kPartProperty, i);
  }
  FFormats[cpComment].setFontItalic(true);
  FFormats[cpSelector].setFontWeight(QFont::Bold);
}

void TCSSHighlighter::highlightBlock(const QString &text) {
  // Qt reports -1 when there is no earlier state; with all its bits set, it would read as being
  // inside everything at once.
  int state = qMax(previousBlockState(), 0);
  const int n = int(text.size());
  int i = 0;
  bool inValue = false;
  while (i < n) {
    if (state & kInComment) {
      const int end = int(text.indexOf(QStringLiteral("*/"), i));
      const int stop = end < 0 ? n : end + 2;
      setFormat(i, stop - i, FFormats[cpComment]);
      i = stop;
      if (end >= 0)
        state &= ~kInComment;
      continue;
    }
    const QChar c = text.at(i);
    if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
      state |= kInComment;
      setFormat(i, 2, FFormats[cpComment]);
      i += 2;
      continue;
    }
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (!(state & kInRule)) {
      if (c == QLatin1Char('{')) {
        // "@media print { a {" goes from 8 to 4 at the first brace and to 5 at the second; the
        // closing braces then take it back to 4 and 0. Inside a group a brace opens a rule even
        // after an at-rule.
        state |= (state & kAfterAtRule) && !(state & kInGroup) ? kInGroup : kInRule;
        state &= ~kAfterAtRule;
        inValue = false;
        ++i;
        continue;
      }
      if (c == QLatin1Char('}')) {
        state &= ~kInGroup;
        ++i;
        continue;
      }
      if (c == QLatin1Char(';')) {
        state &= ~kAfterAtRule; // "@import ...;" holds no block
        ++i;
        continue;
      }
      // A selector or an at-rule runs up to a brace, a comment or the end.
      const bool at = c == QLatin1Char('@');
      if (at)
        state |= kAfterAtRule;
      int j = i;
      while (j < n && text.at(j) != QLatin1Char('{') && (!at || text.at(j) != QLatin1Char(';')) &&
             !(text.at(j) == QLatin1Char('/') && j + 1 < n && text.at(j + 1) == QLatin1Char('*')))
        ++j;
      int end = j;
      while (end > i && text.at(end - 1).isSpace())
        --end;
      setFormat(i, end - i, FFormats[at ? cpAtRule : cpSelector]);
      i = j;
      continue;
    }
    if (c == QLatin1Char('}')) {
      state &= ~kInRule;
      inValue = false;
      ++i;
      continue;
    }
    // Only the first colon separates, so the one in "url(http:" stays part of the value.
    if (c == QLatin1Char(':') && !inValue) {
      inValue = true;
      ++i;
      continue;
    }
    if (c == QLatin1Char(';')) {
      inValue = false;
      ++i;
      continue;
    }
    // A property name or a value runs to the next separator.
    int j = i;
    while (j < n) {
      const QChar d = text.at(j);
      if (d == QLatin1Char(';') || d == QLatin1Char('}') || (!inValue && d == QLatin1Char(':')) ||
          (d == QLatin1Char('/') && j + 1 < n && text.at(j + 1) == QLatin1Char('*')))
        break;
      ++j;
    }
    int end = j;
    while (end > i && text.at(end - 1).isSpace())
      --end;
    setFormat(i, end - i, FFormats[inValue ? cpValue : cpProperty]);
    // The checks above have consumed every separator, so j is past i here and the loop advances.
    i = j;
  }
  setCurrentBlockState(state);
}

int TCSSHighlighter::PartAt(const QTextBlock &block, int position) {
  if (!block.layout())
    return -1;
  // Range starts count from the start of the block, as position must.
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    if (position >= range.start && position < range.start + range.length &&
        range.format.hasProperty(kPartProperty))
      return range.format.intProperty(kPartProperty);
  return -1;
}

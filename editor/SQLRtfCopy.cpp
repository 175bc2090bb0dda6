/*
 * Turns a stretch of the editor's text into a QTextDocument whose fragments carry the colours,
 * weight and slant of the Scintilla styles, and puts it on the clipboard. CopySelectionAsRtf has
 * HighlightedSelection fill a local document, takes the plain text from it and, when a writer is
 * installed in the static that SQLRtfWriter holds, adds the rich form under two MIME types.
 */
#include "editor/SQLRtfCopy.h"

#include "editor/SQLUniMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using SB = QsciScintillaBase;

// Scintilla keeps colours as 0x00BBGGRR.
QColor SciColor(long value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

std::function<QByteArray(const QTextDocument &document)> &SQLRtfWriter() {
  static std::function<QByteArray(const QTextDocument &)> writer;
  return writer;
}

void HighlightedSelection(TSQLUniMemo *memo, QTextDocument &document) {
  long from = memo->SendScintilla(SB::SCI_GETSELECTIONSTART);
  long to = memo->SendScintilla(SB::SCI_GETSELECTIONEND);
  if (from == to) {
    from = 0;
    to = memo->SendScintilla(SB::SCI_GETLENGTH);
  }
  // The styles of the range are those the highlighter gave it.
  memo->SendScintilla(SB::SCI_COLOURISE, static_cast<unsigned long>(from), to);
  document.clear();
  document.setDefaultFont(memo->font());
  QTextCursor cursor(&document);
  const QByteArray bytes = memo->bytes(int(from), int(to));
  const long defaultFore = memo->SendScintilla(SB::SCI_STYLEGETFORE, SB::STYLE_DEFAULT);
  qsizetype runStart = 0;
  // One pass takes the longest run of bytes of one style: styles 5 5 0 4 give the runs 0 to 2, 2
  // to 3 and 3 to 4, hence three fragments.
  while (runStart < bytes.size() - 1) { // bytes() ends with a terminating zero
    const int style =
        int(memo->SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(from + runStart)));
    qsizetype runEnd = runStart + 1;
    while (runEnd < bytes.size() - 1 &&
           int(memo->SendScintilla(SB::SCI_GETSTYLEAT,
                                   static_cast<unsigned long>(from + runEnd))) == style)
      ++runEnd;
    QTextCharFormat format;
    const long fore = memo->SendScintilla(SB::SCI_STYLEGETFORE, style);
    format.setForeground(SciColor(fore == -1 ? defaultFore : fore));
    if (memo->SendScintilla(SB::SCI_STYLEGETBOLD, style))
      format.setFontWeight(QFont::Bold);
    if (memo->SendScintilla(SB::SCI_STYLEGETITALIC, style))
      format.setFontItalic(true);
    QString text = QString::fromUtf8(bytes.mid(runStart, runEnd - runStart));
    // The pair goes first; otherwise the next step would turn its carriage return into a second
    // line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(text, format);
    runStart = runEnd;
  }
}

bool CopySelectionAsRtf(TSQLUniMemo *memo) {
  QTextDocument document;
  HighlightedSelection(memo, document);
  const QString plain = document.toPlainText();
  if (plain.isEmpty())
    return false;
  auto *data = new QMimeData;
  data->setText(plain);
  if (const auto &writer = SQLRtfWriter()) {
    const QByteArray rtf = writer(document);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
  }
  // The clipboard takes ownership of the data, so nothing deletes it here. An empty text has
  // returned earlier and leaves the clipboard as it was.
  QApplication::clipboard()->setMimeData(data);
  return true;
}

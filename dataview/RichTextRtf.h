#pragma once
// Rich text in RTF for the rich-text view, since Qt reads and writes none.
// It covers what the view's actions produce: fonts, sizes, bold, italic,
// underline, alignment, bullets and indents. Other RTF (pictures, tables,
// colours) is read for its text. Indents are kept in points.
#include <QByteArray>
#include <QString>

class QTextDocument;

// The document's text and formats as RTF.
QByteArray DocumentToRtf(const QTextDocument &document);
// Replaces the document's content. A value that does not begin with
// "{\rtf" is taken as plain text. False with a message when the RTF is
// damaged; what could be read is kept.
bool RtfToDocument(const QByteArray &rtf, QTextDocument &document, QString &error);
bool IsRtf(const QByteArray &data);

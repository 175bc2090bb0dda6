#pragma once

// Copy As RTF of the SQL editor: the selected text with the colours, weights
// and slants of its highlighting as rich text, and as plain text beside it,
// on the clipboard. The RTF writer belongs to the rich-text value editor; the
// program installs it at start (without it the command copies plain text).

#include <QByteArray>

#include <functional>

class QTextDocument;
class TSQLUniMemo;

std::function<QByteArray(const QTextDocument &document)> &SQLRtfWriter();

// The selection (the whole text when nothing is selected) as a document
// whose fragments carry the highlighting of their styles.
void HighlightedSelection(TSQLUniMemo *memo, QTextDocument &document);
// Puts the selection on the clipboard; false when there is nothing to copy.
bool CopySelectionAsRtf(TSQLUniMemo *memo);

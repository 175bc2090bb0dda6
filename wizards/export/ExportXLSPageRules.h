#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Outfeed4Xls {
class TxlsFormats;
}

// The decisions of the spreadsheet (97-2003) options page and its
// extensions tab that need no widget.

// The caption of a strip style node: "STYLE_" and the text after it.
inline QString XLSStyleCaption(const QString &suffix) {
  return QStringLiteral("STYLE_") + suffix;
}

// A side's toggle was clicked: the line style its combo takes. A toggle
// put down on a side without a line gives a thin line; any other click
// takes the line away.
inline int XLSBorderStyleAfterToggle(bool down, int style) {
  return down && style == 0 ? 1 : 0;
}
// A background colour (palette index) chosen while the pattern is none
// fills the cell solidly unless it is white.
int XLSPatternAfterBackground(int background, int pattern);
// The pattern set to none turns the background white.
int XLSBackgroundAfterPattern(int pattern, int background);

// Strip style files (.xst): one section per style, "XLS_STYLE_" and the
// 0-based position. Saving replaces every section of the file and raises
// when the file cannot be written.
void SaveXLSStyleFile(const QString &fileName, const Outfeed4Xls::TxlsFormats *styles);
// Loads the sections whose names start with "XLS_STYLE_" (any letter case)
// in file order into Styles, replacing what it held, and answers the
// suffix of each section (the text after the prefix). A file without such
// a section changes nothing and answers false.
bool LoadXLSStyleFile(const QString &fileName, Outfeed4Xls::TxlsFormats *styles,
                      QStringList &suffixes);

// The smallest number from 1 up whose caption (by Pattern) none of the
// captions is, letter case counting.
int NextFreeItemNumber(const QStringList &captions, const std::function<QString(int)> &pattern);

// What the hyperlink target's open button may hand to the desktop: web and
// mail addresses (http, https, mailto) and files that exist and are not
// executable (a shared template must not start a program). Fills Url and
// answers true when the target may be opened.
bool XLSHyperlinkTargetToOpen(const QString &target, QUrl &url);

// A number field's text: the integer it holds, 0 when it holds none.
int XLSNumberFromText(const QString &text);

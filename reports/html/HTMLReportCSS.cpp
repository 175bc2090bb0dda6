/*
 * Turns a row of colours into the lines of a style sheet and keeps one process-wide copy of the
 * sheet in use. The template functions build a fresh list from a constant table and touch no
 * shared state, so they take no lock. The current sheet is a single list that the getter copies
 * and the setter replaces, both under the same mutex. It starts as template 0, built when the
 * getter or setter first reaches it.
 */
#include "reports/html/HTMLReportCSS.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The rows of Templates are filled by position, so a field added or moved here has to be added or
// moved in each row too. A null Data or DataText makes BuildCSS leave that property out.
struct TCSSColours {
  const char *Page;     // page and banner backgrounds
  const char *Text;     // text colour
  const char *Header;   // header cells
  const char *Data;     // data cells, or nullptr
  const char *DataText; // text of data cells, or nullptr
  const char *Rule;     // footer rule
  const char *Link, *Visited, *Hover;
};

// The position of a row is its template number and must match the order in
// HTMLReportCSSTemplateNames. Row 0 also serves as the default sheet and as the fallback for an
// index out of range.
constexpr TCSSColours Templates[] = {
    {"#ffffff", "#000000", "#E0E0E0", nullptr, nullptr, "#999999", "#0000ff", "#0000ff", "#3366ff"},
    {"#333399", "#ffffff", "#e72727", "#4d4de0", nullptr, "#999999", "yellow", "pink", "gold"},
    {"#339966", "#ffffff", "#CC0033", "#FAF100", "#000000", "#ffffff", "#0000ff", "#0000ff",
     "#3366ff"},
    {"#fcfcec", "#000000", "#CFC890", "#FFFFCF", nullptr, "#999999", "#0000ff", "#0000ff",
     "#3366ff"},
};

QStringList BuildCSS(const TCSSColours &c) {
  const QString page = QLatin1String(c.Page), text = QLatin1String(c.Text);
  // The closing brace is added last because the two colours are optional. Row 0 adds neither, row
  // 1 adds only background #4d4de0, and row 2 adds background #FAF100 and colour #000000.
  QString dataCell = QStringLiteral("table.dtArg td { border-left: 1px solid #999999; "
                                    "border-bottom: 1px solid #999999; vertical-align: top;");
  if (c.Data)
    dataCell += QStringLiteral(" background: %1;").arg(QLatin1String(c.Data));
  if (c.DataText)
    dataCell += QStringLiteral(" color: %1;").arg(QLatin1String(c.DataText));
  dataCell += QStringLiteral(" }");
  // Each list entry is one complete rule. arg() fills every occurrence of a marker, so the single
  // Rule colour sets both colour properties of the footer line.
  return {
      QStringLiteral("body { margin: 0px; padding: 0px; background: %1; color: %2; "
                     "font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 70%; "
                     "width: 100%; }")
          .arg(page, text),
      QStringLiteral("div#nsbanner { background-color: %1; border-bottom: 1px solid #999999; "
                     "padding-bottom: 5px; width: 100%; }")
          .arg(page),
      QStringLiteral("div#bannerrow1 { background-color: %1; }").arg(page),
      QStringLiteral("div#titlerow { background-color: %1; width: 100%; "
                     "padding: 0px 10px 0px 22px; }")
          .arg(page),
      QStringLiteral(".dtH1, .dtH2, .dtH3, .dtH4 { font-weight: bold; margin-left: -16px; }"),
      QStringLiteral(".dtH1 { font-size: 10pt; }"),
      QStringLiteral("table { margin-top: .6em; margin-bottom: .3em; font-size: 100%; }"),
      QStringLiteral("table.bannerparthead, table.bannertitle { width: 100%; height: 21px; "
                     "border-collapse: collapse; border-width: 0px; background-color: %1; }")
          .arg(page),
      QStringLiteral("table.bannerparthead td, table.bannertitle td { font-style: italic; "
                     "font-weight: normal; vertical-align: top; padding: 2px 0px 0px 8px; "
                     "color: %1; }")
          .arg(text),
      QStringLiteral("td.product { font-weight: bold; }"),
      QStringLiteral("td.button1 { width: 54px; }"),
      QStringLiteral("div.tablediv { width: 100%; }"),
      QStringLiteral(".dtArg { margin-left: 25px; border-right: 1px solid #999999; "
                     "border-top: 1px solid #999999; }"),
      QStringLiteral("table.dtArg th { border-left: 1px solid #999999; "
                     "border-bottom: 1px solid #999999; background: %1; text-align: left; "
                     "vertical-align: top; }")
          .arg(QLatin1String(c.Header)),
      dataCell,
      QStringLiteral(".dtTABLE { margin-left: 25px; }"),
      QStringLiteral(".dtTABLE th, .dtTABLE td { vertical-align: top; }"),
      QStringLiteral(".RedHeader { color: #cc0000; font-weight: bold; }"),
      QStringLiteral(".Syntax, .Syntax1, .Syntax2 { font-family: Courier New, monospace; }"),
      QStringLiteral(".Bullet { margin-left: 25px; }"),
      QStringLiteral(".Tbl, .SyntaxTbl, .Tbl2, .Tbl3, .NavTbl { margin-left: 25px; }"),
      QStringLiteral(".BannerBase, .BannerBase1 { font-size: 8pt; }"),
      QStringLiteral(".Base { font-size: 8pt; margin: 4pt 4pt 3pt 25px; }"),
      QStringLiteral(".Base1 { font-size: 8pt; margin: 4pt 4pt 3pt 10px; }"),
      QStringLiteral(".Base2 { font-size: 8pt; margin: 2pt 2pt 3pt 5px; }"),
      QStringLiteral(".Header1 { font-size: 8pt; font-weight: bold; margin: 4pt 4pt 3pt 5pt; }"),
      QStringLiteral(".Example { font-family: Courier New, monospace; margin-left: 25px; }"),
      QStringLiteral(".IBMain { font-size: 8pt; }"),
      QStringLiteral(".UnderlinedHeader, .UnderlinedHeader1 { text-decoration: underline; "
                     "font-weight: bold; }"),
      QStringLiteral("div.footer { font-style: italic; }"),
      QStringLiteral("div.footer hr { color: %1; background-color: %1; height: 1px; "
                     "border: 0px; }")
          .arg(QLatin1String(c.Rule)),
      QStringLiteral("a:link { color: %1; }").arg(QLatin1String(c.Link)),
      QStringLiteral("a:visited { color: %1; }").arg(QLatin1String(c.Visited)),
      QStringLiteral("a:hover { color: %1; }").arg(QLatin1String(c.Hover)),
  };
}

// A function-local static is created on first use, and C++ makes that creation thread-safe, so the
// lock is ready whichever thread asks first.
QMutex &CSSLock() {
  static QMutex lock;
  return lock;
}

// Hands out a reference to the shared list itself, so the caller must hold CSSLock for as long as
// it uses the reference.
QStringList &CurrentCSS() {
  static QStringList lines = BuildCSS(Templates[0]);
  return lines;
}

} // namespace

QStringList HTMLReportCSSTemplateNames() {
  return {QStringLiteral("Black&White"), QStringLiteral("Classic"), QStringLiteral("ColorFull"),
          QStringLiteral("Olive")};
}

QStringList HTMLReportCSSTemplate(int index) {
  // With four rows, 0 to 3 pass, while -1 or 4 becomes 0.
  if (index < 0 || index >= int(std::size(Templates)))
    index = 0;
  return BuildCSS(Templates[index]);
}

QStringList HTMLReportCSS() {
  // The return value is copied before the locker is destroyed, so the caller gets a list that a
  // later SetHTMLReportCSS does not change.
  QMutexLocker locker(&CSSLock());
  return CurrentCSS();
}

void SetHTMLReportCSS(const QStringList &lines) {
  QMutexLocker locker(&CSSLock());
  CurrentCSS() = lines;
}

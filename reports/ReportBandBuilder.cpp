/*
 * Builds a report from bands the user picks, the queries behind them and the page settings. Two
 * lists hold the bands on offer and those in the report; moving an entry between them creates or
 * deletes the band on the page. A band's integer code ties the parts together: it is the entry's
 * code, the band's kind and tag, and the tag of its query. Queries are made from the top down,
 * since a band can be edited just when the one above has its query. Layout leaves tag texts on the
 * memos that the style step reads later.
 */
#include "reports/ReportBandBuilder.h"

#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Pixels per millimetre of the column layout.
constexpr double PixelsPerMm = 3.77953;
// The display factor of the margin and gap fields.
constexpr double FieldFactor = 5.0 / 18.0;

// Writes four significant digits, so 297 stays "297" and 10.2777 becomes "10.28".
QString NumberText(double value) {
  return FloatToStrF(value, ffGeneral, 4, 0);
}

bool IsMemoOf(TReportComponent *c) {
  return qobject_cast<TReportMemoView *>(c) != nullptr;
}

// Counting the underscore and the dollar sign as letters keeps a column such as order_id one word,
// so it is not taken for ORDER.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The query's text ordered by the grouping field first. The query's own
// ORDER BY clause (the last one outside brackets, quotes and comments, on
// whatever line it starts) gives way to "ORDER BY field" on a line of its
// own, its keys kept after the field so that the rows of a group keep the
// order the query asked for; a LIMIT clause at its end stays after it.
QString OrderedByField(const QString &sql, const QString &field) {
  QString text = sql;
  // Trailing blanks and semicolons go first because clauses are appended at the end; after a
  // semicolon they would fall outside the statement.
  while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
    text.chop(1);
  // Positions in the text, with -1 for not found: the start of ORDER BY, the start of its keys,
  // and the start of LIMIT.
  qsizetype orderAt = -1, keysAt = -1, limitAt = -1;
  int depth = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // Skips a quoted part so that words and brackets inside it do not count. A backslash hides the
    // next character except in backticks, and a doubled quote, as in 'it''s', does not end the
    // text. The index stops on the closing quote and the outer loop steps past it.
    if (c == u'\'' || c == u'"' || c == u'`') {
      for (++i; i < n; ++i) {
        if (text[i] == u'\\' && c != u'`') {
          ++i;
        } else if (text[i] == c) {
          if (i + 1 < n && text[i + 1] == c)
            ++i;
          else
            break;
        }
      }
    } else if (c == u'#' || (c == u'-' && i + 2 < n && text[i + 1] == u'-' &&
                            text[i + 2].isSpace())) {
      // MySQL takes two hyphens for a comment only before whitespace, so a--1 is still read as an
      // expression. The skip runs up to the line feed.
      while (i < n && text[i] != u'\n')
        ++i;
    } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
      const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
      // A comment that does not close takes the rest of the text; otherwise the index lands on its
      // final slash.
      i = close < 0 ? n : close + 1;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (IsWordChar(c) && (i == 0 || !IsWordChar(text[i - 1]))) {
      // A word is read whole and compared whole, and the index then jumps to its last character,
      // so its inner letters are not examined again.
      qsizetype end = i;
      while (end < n && IsWordChar(text[end]))
        ++end;
      const QStringView word = QStringView(text).mid(i, end - i);
      // Depth 0 leaves out the ORDER BY of a subquery or of a window's OVER clause, which stand in
      // brackets.
      if (depth == 0 && word.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
        qsizetype next = end;
        while (next < n && text[next].isSpace())
          ++next;
        qsizetype byEnd = next;
        while (byEnd < n && IsWordChar(text[byEnd]))
          ++byEnd;
        if (QStringView(text).mid(next, byEnd - next).compare(QLatin1String("BY"),
                                                              Qt::CaseInsensitive) == 0) {
          orderAt = i;
          keysAt = byEnd;
          // A LIMIT seen before this ORDER BY is not the one that ends the statement, so it is
          // forgotten; one that follows sets the position again.
          limitAt = -1;
        }
      } else if (depth == 0 &&
                 word.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0) {
        limitAt = i;
      }
      i = end - 1;
    }
  }
  // The field's clause goes where the old ORDER BY began, else before the LIMIT, else at the end.
  // For field b, "SELECT a, b FROM t ORDER BY a LIMIT 5" is cut before ORDER, keeps the key a, and
  // ends as ORDER BY b, a with LIMIT 5 on its own line, the field being quoted.
  const qsizetype cut = orderAt >= 0 ? orderAt : limitAt >= 0 ? limitAt : n;
  QString head = text.left(cut);
  while (!head.isEmpty() && head.back().isSpace())
    head.chop(1);
  const QString quoted = QuoteMySqlIdentifier(field);
  QString result = head + QStringLiteral("\nORDER BY ") + quoted;
  QString keys = orderAt >= 0 ? QStringView(text)
                                    .mid(keysAt, (limitAt >= 0 ? limitAt : n) - keysAt)
                                    .trimmed()
                                    .toString()
                              : QString();
  // grouped before by the same field: it leads the keys already
  if (keys.startsWith(quoted)) {
    // Keeps the clause from growing when the same grouping is applied again: with the quoted field
    // followed by ", a" just a is left as a key, and with the field alone no key is left.
    const QString rest = keys.mid(quoted.size()).trimmed();
    if (rest.isEmpty())
      keys.clear();
    else if (rest.startsWith(u','))
      keys = rest.mid(1).trimmed();
  }
  if (!keys.isEmpty())
    result += QStringLiteral(", ") + keys;
  // a line comment ending the keys must not swallow the limit
  if (limitAt >= 0)
    result += (keys.isEmpty() ? QLatin1Char(' ') : QLatin1Char('\n')) + text.mid(limitAt);
  return result;
}

} // namespace

// Each row gives caption, order, code and whether the band is offered from the start. Order is the
// place on the page and in the report's list, code is the band kind. The list is static, so
// pointers into it from FindReportBandEntry stay valid.
const QList<TReportBandEntry> &ReportBandCatalogue() {
  static const QList<TReportBandEntry> catalogue = {
      {QStringLiteral("Report title"), 0, bkReportTitle, true},
      {QStringLiteral("Report summary"), 14, bkReportSummary, true},
      {QStringLiteral("Page header"), 1, bkPageHeader, true},
      {QStringLiteral("Page footer"), 13, bkPageFooter, true},
      {QStringLiteral("Master header"), 3, bkHeader, false},
      {QStringLiteral("Master data"), 4, bkMasterData, true},
      {QStringLiteral("Master footer"), 5, bkFooter, false},
      {QStringLiteral("Detail data"), 7, bkDetailData, false},
      {QStringLiteral("Subdetail data"), 10, bkSubdetailData, false},
      {QStringLiteral("Group header"), 2, bkGroupHeader, false},
      {QStringLiteral("Group footer"), 12, bkGroupFooter, false},
  };
  return catalogue;
}

const TReportBandEntry *FindReportBandEntry(int code) {
  for (const TReportBandEntry &e : ReportBandCatalogue())
    if (e.Code == code)
      return &e;
  return nullptr;
}

// Worked out afresh from the bands now in the report, so taking a band out also withdraws what it
// had opened. The first set holds the bands that need no other band.
QSet<int> AvailableReportBandCodes(const QSet<int> &inReport) {
  QSet<int> codes = {0, 1, 2, 3, 5};
  if (inReport.contains(bkMasterData))
    codes += {4, 5, 6, 8, 13};
  if (inReport.contains(bkDetailData))
    codes += {7, 8, 9, 11};
  if (inReport.contains(bkSubdetailData))
    codes += {10, 11, 12};
  if (inReport.contains(bkGroupHeader))
    codes += {14};
  return codes;
}

// The lists already include dependents of dependents: the one for detail data contains the one for
// subdetail data, and master data contains both. MoveBandsToAvailable therefore needs no second
// pass.
QList<int> DependentReportBands(int code) {
  switch (code) {
  case bkMasterData:
    return {4, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  case bkDetailData:
    return {7, 9, 10, 11, 12};
  case bkSubdetailData:
    return {10, 12};
  case bkGroupHeader:
    return {14};
  default:
    return {};
  }
}

// Options carry the index into this list, while the page stores the code; the two differ, as code
// 9 sits at index 7. Reordering rows changes the meaning of an index held elsewhere. Code 256 goes
// with a width and height of its own.
const QList<TReportPaperSize> &ReportPaperSizes() {
  static const QList<TReportPaperSize> sizes = {
      {QStringLiteral("Letter 8 1/2 x 11 in"), 1},
      {QStringLiteral("Tabloid 11 x 17 in"), 3},
      {QStringLiteral("Ledger 17 x 11 in"), 4},
      {QStringLiteral("Legal 8 1/2 x 14 in"), 5},
      {QStringLiteral("Statement 5 1/2 x 8 1/2 in"), 6},
      {QStringLiteral("Executive 7 1/4 x 10 1/2 in"), 7},
      {QStringLiteral("A3 297 x 420 mm"), 8},
      {QStringLiteral("A4 210 x 297 mm"), 9},
      {QStringLiteral("A5 148 x 210 mm"), 11},
      {QStringLiteral("B4 (JIS) 250 x 354"), 12},
      {QStringLiteral("B5 (JIS) 182 x 257 mm"), 13},
      {QStringLiteral("Folio 8 1/2 x 13 in"), 14},
      {QStringLiteral("Quarto 215 x 275 mm"), 15},
      {QStringLiteral("10 x 14 in"), 16},
      {QStringLiteral("11 x 17 in"), 17},
      {QStringLiteral("Note 8 1/2 x 11 in"), 18},
      {QStringLiteral("SuperASuperAA4 227 x 356 mm"), 57},
      {QStringLiteral("SuperBSuperBA3 305 x 487 mm"), 58},
      {QStringLiteral("Letter Plus 8.5 x 12.69 in"), 59},
      {QStringLiteral("A4 Plus 210 x 330 mm"), 60},
      {QStringLiteral("A3 Extra 322 x 445 mm"), 63},
      {QStringLiteral("A5 Extra 174 x 235 mm"), 64},
      {QStringLiteral("B5 (ISO) Extra 201 x 276 mm"), 65},
      {QStringLiteral("A2 420 x 594 mm"), 66},
      {QStringLiteral("A6 105 x 148 mm"), 70},
      {QStringLiteral("Custom"), 256},
  };
  return sizes;
}

// Gives -1 for a paper the list lacks, which ApplyPageOptions reads as keeping the page's present
// paper.
int ReportPaperIndex(int code) {
  const QList<TReportPaperSize> &sizes = ReportPaperSizes();
  for (int i = 0; i < sizes.size(); ++i)
    if (sizes[i].Code == code)
      return i;
  return -1;
}

// Builds a field reference and doubles quotes inside the name: query Q and field a"b give
// [Q."a""b"]. GroupConditionHolds undoes the doubling.
QString ReportFieldMemoText(const QString &queryName, const QString &fieldName) {
  QString field = fieldName;
  field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('[') + queryName + QLatin1Char('.') + QLatin1Char('"') + field +
         QLatin1Char('"') + QLatin1Char(']');
}

// ---------------------------------------------------------------------------

TReportBandBuilder::TReportBandBuilder(TReport *report) : FReport(report) {
  // A null report is accepted: the lists are filled all the same, and the methods that look for
  // pages, bands or queries then find nothing.
  FillAvailableBands();
}

TReportBandBuilder::~TReportBandBuilder() = default;

void TReportBandBuilder::Message(const QString &text) const {
  if (OnMessage)
    OnMessage(text);
}

bool TReportBandBuilder::HasReportBand(int code) const {
  return IndexOfReportBand(code) >= 0;
}

int TReportBandBuilder::IndexOfAvailable(int code) const {
  for (int i = 0; i < FAvailable.size(); ++i)
    if (FAvailable[i].Code == code)
      return i;
  return -1;
}

int TReportBandBuilder::IndexOfReportBand(int code) const {
  for (int i = 0; i < FReportBands.size(); ++i)
    if (FReportBands[i].Code == code)
      return i;
  return -1;
}

// Resets the two lists without touching the report, so a caller that wants them to agree empties
// the report as well. The sort by code sets the order that MoveBandsToAvailable inserts into.
void TReportBandBuilder::FillAvailableBands() {
  FAvailable.clear();
  FReportBands.clear();
  for (const TReportBandEntry &e : ReportBandCatalogue())
    FAvailable.append({e.Caption, e.Order, e.Code, e.AvailableFromStart});
  std::stable_sort(
      FAvailable.begin(), FAvailable.end(),
      [](const TAvailableBand &a, const TAvailableBand &b) { return a.Code < b.Code; });
}

// Moves the chosen bands that are available, or all available ones, and returns the code to select
// next in the list on offer, or -1. Running backwards keeps the indexes still to come valid after
// each removal.
int TReportBandBuilder::MoveBandsToReport(const QList<int> &selected, bool all) {
  int topmost = -1;
  for (int i = FAvailable.size() - 1; i >= 0; --i) {
    const TAvailableBand entry = FAvailable[i];
    if (!entry.Available || (!all && !selected.contains(entry.Code)))
      continue;
    int at = FReportBands.size();
    // The new entry goes before the first one with a higher order: master data, order 4, lands
    // between master header, 3, and master footer, 5.
    for (int j = 0; j < FReportBands.size(); ++j)
      if (FReportBands[j].Order > entry.Order) {
        at = j;
        break;
      }
    // Captions carry underscores in the report's list; moving a band back turns them into blanks
    // again.
    QString caption = entry.Caption;
    caption.replace(QLatin1Char(' '), QLatin1Char('_'));
    FReportBands.insert(at, {caption, entry.Order, entry.Code, qsNone});
    UpdateReportBand(entry.Code, true);
    FAvailable.removeAt(i);
    topmost = i;
  }
  int select = -1;
  // The last entry taken out has the lowest index, and its successor has slid into that place.
  // Taking entries 2 and 4 out of six selects the one that was at 3. If nothing follows, the last
  // remaining entry is chosen.
  if (topmost >= 0 && topmost < FAvailable.size())
    select = FAvailable[topmost].Code;
  else if (!all && !FAvailable.isEmpty())
    select = FAvailable.last().Code;
  UpdateBandAvailability();
  return select;
}

// Returns false just when the user declines, and nothing has been changed then. An empty choice
// counts as success.
bool TReportBandBuilder::MoveBandsToAvailable(const QList<int> &selected, bool all) {
  QSet<int> moving;
  for (const TReportBandNode &n : FReportBands)
    if (all || selected.contains(n.Code)) {
      moving.insert(n.Code);
      // Dependents join the set when they are in the report, so one question and one loop cover
      // them all.
      for (int d : DependentReportBands(n.Code))
        if (HasReportBand(d))
          moving.insert(d);
    }
  if (moving.isEmpty())
    return true;
  // The question comes up just when a query would be lost along with bands that depend on it;
  // bands without a query go silently.
  const bool ask =
      (moving.contains(bkMasterData) && HasQuery(bkMasterData) &&
       (HasReportBand(bkDetailData) || HasReportBand(bkGroupHeader))) ||
      (moving.contains(bkDetailData) && HasQuery(bkDetailData) && HasReportBand(bkSubdetailData));
  if (ask && !Confirm(GetMessageString(
                 QStringLiteral("sBandsWillBeRemoved"),
                 QStringLiteral("The band you selected to remove has dependent bands.\n\nIf you "
                                "remove one, all of dependent bands will be removed\nand their "
                                "datasets will be cleared. Continue anyway?"))))
    return false;
  for (int i = FReportBands.size() - 1; i >= 0; --i) {
    const TReportBandNode node = FReportBands[i];
    if (!moving.contains(node.Code))
      continue;
    int at = FAvailable.size();
    for (int j = 0; j < FAvailable.size(); ++j)
      if (FAvailable[j].Code > node.Code) {
        at = j;
        break;
      }
    QString caption = node.Caption;
    caption.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Entered as available for the moment; UpdateBandAvailability at the end decides, so a master
    // header turns unavailable once master data has gone.
    FAvailable.insert(at, {caption, node.Order, node.Code, true});
    UpdateReportBand(node.Code, false);
    FReportBands.removeAt(i);
  }
  UpdateBandAvailability();
  return true;
}

void TReportBandBuilder::UpdateBandAvailability() {
  QSet<int> inReport;
  for (const TReportBandNode &n : FReportBands)
    inReport.insert(n.Code);
  const QSet<int> codes = AvailableReportBandCodes(inReport);
  for (TAvailableBand &a : FAvailable)
    a.Available = codes.contains(a.Code);
}

// The first page that is a TReportPage counts as the one being built; pages of other types are
// passed over.
TReportPage *TReportBandBuilder::CurPage() const {
  if (!FReport)
    return nullptr;
  for (TReportBasePage *page : FReport->Pages())
    if (auto *p = qobject_cast<TReportPage *>(page))
      return p;
  return nullptr;
}

// Tag and kind must both equal the code, so a band whose tag was not set this way is not found
// even if its kind fits.
TReportBand *TReportBandBuilder::FindBand(int code) const {
  if (TReportPage *page = CurPage())
    for (TReportBand *band : page->Bands())
      if (band->Tag() == code && int(band->Kind()) == code)
        return band;
  return nullptr;
}

TReportDataComponent *TReportBandBuilder::FindQuery(int code) const {
  if (TReportDataPage *data = FReport ? FReport->DataPage() : nullptr)
    for (TReportDataComponent *c : data->Components())
      if (c->Tag() == code && c->HasSQL())
        return c;
  return nullptr;
}

// The tag -1, set by EditBand, marks the database component and sets it apart from queries, which
// are tagged with a band code.
TReportCustomDatabase *TReportBandBuilder::FindDatabaseComponent() const {
  if (TReportDataPage *data = FReport ? FReport->DataPage() : nullptr)
    for (TReportDataComponent *c : data->Components())
      if (c->Tag() == -1)
        if (auto *db = qobject_cast<TReportCustomDatabase *>(c))
          return db;
  return nullptr;
}

// Goes by the state kept in the list, not by whether a query component exists; EditBand sets that
// state once a query text is accepted.
bool TReportBandBuilder::HasQuery(int code) const {
  const int i = IndexOfReportBand(code);
  return i >= 0 && FReportBands[i].State == qsQuery;
}

void TReportBandBuilder::SetState(int code, TQueryState state) {
  const int i = IndexOfReportBand(code);
  if (i >= 0)
    FReportBands[i].State = state;
}

// Brings the page in line with one list change. Adding a band that is already there leaves it as
// it is, and without a report nothing happens.
void TReportBandBuilder::UpdateReportBand(int code, bool add) {
  if (!FReport)
    return;
  if (add) {
    TReportPage *page = CurPage();
    if (!page)
      page = FReport->AddPage();
    FReport->DataPage(true);
    const TReportBandEntry *entry = FindReportBandEntry(code);
    if (FindBand(code) || !entry)
      return;
    auto *band = new TReportBand(TReportBandKind(code), page);
    // The order also spaces the bands on the page: master data, order 4, gets its top at (4 + 1) *
    // 40 = 200 with a height of 20.
    band->SetBounds(0, (entry->Order + 1) * 40, 0, 20);
    band->SetTag(code);
    band->CreateUniqueName();
    band->SetStretched(true);
    // A master header added after the master query was written gets its captions at once, since
    // EditBand lays out just the header present at that time.
    if (code == bkHeader)
      if (TReportDataComponent *master = FindQuery(bkMasterData)) {
        const QStringList fields = QueryFieldNames(master);
        if (!fields.isEmpty() && page) {
          const double left = page->LeftMargin();
          // The printable width in pixels, shared out evenly. Paper of 210 with margins of 10
          // gives 190 * 3.77953, rounded to 718, and four fields get 179 each. Truncating the
          // share keeps the row from growing wider than the page.
          const double printable = std::round(
              (std::round(page->PaperWidth() - left) - page->RightMargin()) * PixelsPerMm);
          LayOutFields(nullptr, band, master->Name(), fields, std::round(left),
                       std::trunc(printable / fields.size()));
        }
      }
    FModified = true;
    return;
  }
  if (TReportPage *page = CurPage())
    for (TReportBand *band : page->Bands())
      if (band->Tag() == code)
        delete band;
  // Master data takes the whole data page with it, and so the queries of the other bands and the
  // database component. Another band loses just its own query.
  if (code == bkMasterData) {
    delete FReport->DataPage();
  } else if (TReportDataComponent *query = FindQuery(code)) {
    // The report lets go of the data set before the query is deleted, so that its list does not
    // keep an entry for a deleted object.
    if (query->DataSet())
      FReport->RemoveDataSet(query->DataSet());
    delete query;
  }
  FModified = true;
}

// Puts a memo of height 20 into the band, at a left position in pixels; a negative width asks for
// the default. The tag text starts with the band's code, which ApplyReportStyle looks for.
TReportMemoView *TReportBandBuilder::AddBandMemo(const QString &text, double left,
                                                 TReportBand *band, double width) {
  auto *memo = new TReportMemoView(band);
  memo->CreateUniqueName();
  // the engine has no automatic width: an automatic memo starts at 96
  memo->SetBounds(left, 0, width < 0 ? 96 : width, 20);
  memo->SetTagStr(QString::number(band->Tag()));
  memo->SetText(text);
  memo->SetStretched(true);
  // Words wrap just when the memo is wider than twice the font size: at 10 points, wider than 20.
  memo->SetWordWrap(2 * memo->Font().pointSizeF() < memo->Width());
  FModified = true;
  return memo;
}

// Deletes the memos and leaves other objects of the band. Null is accepted because callers pass a
// header that may not be in the report.
void TReportBandBuilder::ClearBandMemos(TReportBand *band) {
  if (!band)
    return;
  for (TReportComponent *c : band->Objects())
    if (IsMemoOf(c))
      delete c;
}

// Places the fields side by side, in the data band, in its header, or in both; either may be null.
// With start 10 and width 179, three fields begin at 10, 189 and 368.
void TReportBandBuilder::LayOutFields(TReportBand *band, TReportBand *header,
                                      const QString &queryName, const QStringList &fields,
                                      double start, double width) {
  double left = start;
  for (int i = 0; i < fields.size(); ++i) {
    // The first position is tested before the last, so a single field is tagged First.
    // ApplyReportStyle chooses its vertical lines by these endings.
    const QString suffix = i == 0                   ? QStringLiteral("First")
                           : i == fields.size() - 1 ? QStringLiteral("Last")
                                                    : QStringLiteral("Middle");
    if (band) {
      TReportMemoView *memo =
          AddBandMemo(ReportFieldMemoText(queryName, fields[i]), left, band, width);
      memo->SetTagStr(memo->TagStr() + suffix);
    }
    if (header) {
      TReportMemoView *caption = AddBandMemo(fields[i], left, header, width);
      // a caption is the field's name as it stands, brackets and all
      caption->SetAllowExpressions(false);
      caption->SetTagStr(caption->TagStr() + suffix);
    }
    left += width;
  }
}

// A detail band or group header needs the master's query first, and a subdetail band needs the
// detail's. Bands without a query or a condition are not editable.
bool TReportBandBuilder::CanEditBand(int code) const {
  if (!HasReportBand(code))
    return false;
  switch (code) {
  case bkMasterData:
    return true;
  case bkDetailData:
    return HasQuery(bkMasterData);
  case bkSubdetailData:
    return HasQuery(bkDetailData);
  case bkGroupHeader:
    return HasQuery(bkMasterData);
  default:
    return false;
  }
}

// Creates the data page, database and query as needed, then lets the user edit the query text. A
// filled text lays the band out again, a blank one clears the query and its dependents. False
// means the band cannot be edited, a component was not created, or the user cancelled.
bool TReportBandBuilder::EditBand(int code) {
  if (!FReport || !CanEditBand(code))
    return false;
  TReportDataPage *data = FReport->DataPage();
  if (!data) {
    data = FReport->DataPage(true);
    data->SetBounds(0, 0, 200, 170);
  }
  if (!FindDatabaseComponent()) {
    TReportCustomDatabase *db = CreateDatabaseComponent(data);
    if (!db)
      return false;
    db->SetLeft(0);
    db->SetTop(0);
    db->SetTag(-1);
    // the script connects the database before the report runs
    QStringList lines = FReport->ScriptText().split(QLatin1Char('\n'));
    // Splitting an empty script gives one empty line, which would stay behind as a blank line.
    if (FReport->ScriptText().isEmpty())
      lines.clear();
    const QString line = QLatin1Char(' ') + db->Name() + QStringLiteral(".Connected:=True;");
    int at = -1;
    for (int i = lines.size() - 1; i >= 1; --i)
      if (lines[i].contains(QLatin1String("END"), Qt::CaseInsensitive)) {
        at = i;
        break;
      }
    lines.insert(at < 0 ? 0 : at, line);
    FReport->SetScriptText(lines.join(QLatin1Char('\n')));
    FModified = true;
  }
  TReportBand *band = FindBand(code);
  if (!band)
    return false;
  if (code == bkGroupHeader)
    return EditGroupHeader(band);
  // The header belonging to a data band has the code just below it. It may be missing; the
  // clearing and layout methods accept null.
  TReportBand *header = FindBand(code - 1);
  TReportDataComponent *query = FindQuery(code);
  if (!query) {
    query = CreateQueryComponent(data);
    if (!query)
      return false;
    query->SetTag(code);
  }
  // Spaces the query components 28 apart on the data page by their position in its list.
  query->SetLeft(data->Components().indexOf(query) * 28);

  QString text = query->SQL();
  if (!EditQueryText(text))
    return false;
  if (!text.trimmed().isEmpty()) {
    // Letter case matters: "Kinds" and "kinds" are two tables to the
    // server, 'Tea' and 'tea' two values to a binary comparison.
    if (text != query->SQL())
      query->SetSQL(text);
    // a fresh set of memos, also for the same text
    ClearBandMemos(band);
    ClearBandMemos(header);
    UpdateQueryFields(query);
    const QStringList fields = QueryFieldNames(query);
    band->SetDataSetName(query->Name());
    // This state is what unlocks the dependent band in CanEditBand.
    SetState(code, qsQuery);
    FModified = true;
    // The query stays in place and the edit counts as done; leaving here also avoids a division by
    // zero fields in the width below.
    if (fields.isEmpty()) {
      Message(GetMessageString(QStringLiteral("sQueryHasNoFields"),
                               QStringLiteral("The query returns no fields: there is nothing to "
                                              "lay out in the band.")));
      return true;
    }
    TReportPage *page = CurPage();
    const double left = page->LeftMargin();
    const double printable =
        std::round((std::round(page->PaperWidth() - left) - page->RightMargin()) * PixelsPerMm);
    LayOutFields(band, header, query->Name(), fields, std::round(left),
                 std::trunc(printable / fields.size()));
    return true;
  }
  // The query is cleared, and the queries that hang on it.
  if (((code == bkMasterData && HasQuery(bkMasterData) && HasQuery(bkDetailData)) ||
       (code == bkDetailData && HasQuery(bkDetailData) && HasQuery(bkSubdetailData))) &&
      !Confirm(GetMessageString(
          QStringLiteral("sDatasetsWillBeCleared"),
          QStringLiteral("The dataset you selected to clear has dependent datasets. If you clear "
                         "one,\nall of dependent datasets will be cleared. Continue anyway?"))))
    return false;
  QList<int> cleared;
  if (code == bkMasterData)
    cleared = {bkMasterData, bkDetailData, bkGroupHeader};
  else if (code == bkDetailData)
    cleared = {bkDetailData, bkSubdetailData};
  else
    cleared = {bkSubdetailData};
  // Walks the listed bands and clears those in the set, leaving the bands themselves on the page
  // without query, data set name and memos.
  for (int i = FReportBands.size() - 1; i >= 0; --i) {
    const int c = FReportBands[i].Code;
    if (!cleared.contains(c))
      continue;
    TReportBand *b = FindBand(c);
    if (c == bkGroupHeader) {
      ClearBandMemos(b);
    } else {
      if (TReportDataComponent *q = FindQuery(c)) {
        if (q->DataSet())
          FReport->RemoveDataSet(q->DataSet());
        delete q;
      }
      if (b)
        b->SetDataSetName(QString());
      ClearBandMemos(b);
      ClearBandMemos(FindBand(c - 1));
    }
    // With this state HasQuery answers false, so bands that rely on this one cannot be edited
    // until it has a query again.
    FReportBands[i].State = qsCleared;
  }
  FModified = true;
  return true;
}

// Accepts a condition with at least one bracketed reference where each is either one of the four
// built-in names or a field that an existing query returns. Plain text without a reference fails.
bool TReportBandBuilder::GroupConditionHolds(const QString &condition) {
  // The quoted part may hold a closing bracket and doubled quotes, so [Q."a]b"] is matched as one
  // reference.
  static const QRegularExpression reference(
      QStringLiteral("\\[([^\\]\"]*(\"[^\"]*(\"\"[^\"]*)*\")?)\\]"));
  static const QRegularExpression fieldRef(QStringLiteral("^\\s*([^.\"]+)\\.\"(.*)\"\\s*$"));
  static const QStringList own = {QStringLiteral("Page#"), QStringLiteral("Line#"),
                                  QStringLiteral("Date"), QStringLiteral("Time")};
  int count = 0;
  QString rest = condition;
  for (QRegularExpressionMatchIterator it = reference.globalMatch(condition); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Removes the matched references from a copy; the copy is used at the end to find brackets
    // that belong to none. In "[Page#] [x" the leftover "[x" makes the condition fail.
    rest.replace(m.captured(0), QString());
    const QString expr = m.captured(1).trimmed();
    ++count;
    if (own.contains(expr, Qt::CaseInsensitive))
      continue;
    const QRegularExpressionMatch f = fieldRef.match(expr);
    if (!f.hasMatch())
      return false;
    auto *query =
        qobject_cast<TReportDataComponent *>(FReport->FindObject(f.captured(1).trimmed()));
    if (!query || !query->HasSQL())
      return false;
    // Turns doubled quotes back into single ones, the reverse of ReportFieldMemoText, before the
    // name is compared without regard to case.
    const QString field = f.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (!QueryFieldNames(query).contains(field, Qt::CaseInsensitive))
      return false;
  }
  // a bracket left over is a reference that does not close
  return count > 0 && !rest.contains(u'[') && !rest.contains(u']');
}

// Asks for the condition, checks it, orders the master query by the field and shows the condition
// in a memo. A rejected condition gets a message and leaves the old one on the band.
bool TReportBandBuilder::EditGroupHeader(TReportBand *band) {
  TReportDataComponent *master = FindQuery(bkMasterData);
  if (!master)
    return false;
  const QString before = band->Condition();
  QString condition = before;
  if (!EditGroupCondition(master->Name(), QueryFieldNames(master), condition))
    return false;
  condition = condition.trimmed();
  if (!condition.isEmpty() && !GroupConditionHolds(condition)) {
    Message(GetMessageString(QStringLiteral("sBadCondition"),
                             QStringLiteral("Erroneous group condition!")));
    band->SetCondition(before);
    return false;
  }
  // Groups need the master's rows in the order of the grouping field.
  const int q1 = condition.indexOf(u'"');
  const int q2 = q1 < 0 ? -1 : condition.indexOf(u'"', q1 + 1);
  // Takes the text between the first pair of quotes: [Q."kind"] gives kind. With no quotes both
  // positions are -1, and with nothing between them the test fails too, so the query is left
  // alone.
  if (q2 > q1 + 1) {
    const QString field = condition.mid(q1 + 1, q2 - q1 - 1);
    master->SetSQL(OrderedByField(master->SQL(), field));
  }
  if (condition == before)
    return false;
  band->SetCondition(condition);
  ClearBandMemos(band);
  // An empty condition removes the grouping: the memo is already gone and the state no longer
  // counts as having a query.
  if (condition.isEmpty()) {
    SetState(bkGroupHeader, qsCleared);
  } else {
    TReportPage *page = CurPage();
    AddBandMemo(condition, std::round(page ? page->LeftMargin() : 0), band, -1);
    SetState(bkGroupHeader, qsQuery);
  }
  FModified = true;
  return true;
}

// Restyles the memos of the deepest data band and its header, found by the code in their tag
// texts. The style is remembered even when there is no page or data band to apply it to.
void TReportBandBuilder::ApplyReportStyle(int style) {
  FStyle = style;
  TReportPage *page = CurPage();
  if (!page)
    return;
  int lowest = -1;
  for (int code : {int(bkSubdetailData), int(bkDetailData), int(bkMasterData)})
    if (FindBand(code)) {
      lowest = code;
      break;
    }
  if (lowest < 0)
    return;
  const QString own = QString::number(lowest);
  const QString header = QString::number(lowest - 1);
  bool silver = true;
  for (TReportMemoView *memo : page->findChildren<TReportMemoView *>()) {
    const QString tag = memo->TagStr();
    if (!tag.contains(own) && !tag.contains(header))
      continue;
    // These start as no frame, no fill and no highlight, and all of them are written to the memo
    // below, so a style without a case of its own clears what an earlier one drew.
    int frame = 0;
    QColor fill;
    QColor highlight;
    QString condition;
    switch (style) {
    case rsVertical:
      frame = tag.contains(QLatin1String("First")) || tag.contains(QLatin1String("Middle"))
                  ? TReportView::ftRight
                  : TReportView::ftLeft | TReportView::ftRight;
      break;
    case rsHorizontal:
      frame = TReportView::ftTop;
      break;
    case rsGrid:
      frame =
          TReportView::ftLeft | TReportView::ftRight | TReportView::ftTop | TReportView::ftBottom;
      break;
    case rsVerticalStrip:
      // The fill alternates from memo to memo in the order findChildren returns them, header and
      // data band counted together.
      if (silver)
        fill = QColor(0xC0, 0xC0, 0xC0);
      silver = !silver;
      break;
    case rsHorizontalStrip:
      highlight = QColor(0xC0, 0xC0, 0xC0);
      condition = QStringLiteral("<Line#> MOD 2 = 0");
      break;
    default:
      break;
    }
    memo->SetFrameTyp(frame);
    memo->SetColor(fill);
    // the strip of an earlier style does not stay behind
    memo->SetHighlightColor(highlight);
    memo->SetHighlightCondition(condition);
  }
  FModified = true;
}

// Reads the page into display texts. With freshPage the report is emptied first and the band lists
// are reset with it; a page is added if none exists.
TReportPageOptions TReportBandBuilder::InitPageOptions(bool freshPage) {
  TReportPageOptions o;
  if (!FReport)
    return o;
  if (freshPage) {
    FReport->Clear();
    FillAvailableBands();
  }
  TReportPage *page = CurPage();
  if (!page)
    page = FReport->AddPage();
  o.PaperIndex = ReportPaperIndex(page->PaperSize());
  // Width and height are filled in for custom paper alone; for a listed size the index says
  // enough.
  if (page->PaperSize() == 256) {
    o.PaperWidth = NumberText(page->PaperWidth());
    o.PaperHeight = NumberText(page->PaperHeight());
  }
  o.Landscape = page->Landscape();
  o.PrintOnPreviousPage = page->PrintOnPreviousPage();
  o.Stretch = true;
  // The factor 5/18 turns a stored margin of 36 into "10"; ApplyPageOptions divides by it and
  // rounds, which gives 36 again.
  o.LeftMargin = NumberText(page->LeftMargin() * FieldFactor);
  o.TopMargin = NumberText(page->TopMargin() * FieldFactor);
  o.RightMargin = NumberText(page->RightMargin() * FieldFactor);
  o.BottomMargin = NumberText(page->BottomMargin() * FieldFactor);
  bool dataBand = false;
  for (TReportBand *band : page->Bands())
    if (band->IsDataBand()) {
      dataBand = true;
      break;
    }
  // Without a data band gap and count read "0", and a count of 0 makes ApplyPageOptions skip the
  // column layout.
  o.ColumnGap = dataBand ? NumberText(page->ColumnGap() * FieldFactor) : QStringLiteral("0");
  o.ColumnCount = dataBand ? QString::number(page->Columns()) : QStringLiteral("0");
  o.TwoPass = FReport->TwoPass();
  o.PageNumbering = false;
  FStyle = rsSimple;
  return o;
}

bool TReportBandBuilder::ApplyPageOptions(const TReportPageOptions &o) {
  TReportPage *page = CurPage();
  if (!page)
    return false;
  // Everything is read before anything changes: a count that is not a
  // number stops here and leaves the page as it was.
  const int columns = StrToInt(o.ColumnCount.trimmed());
  double margins[4] = {0, 0, 0, 0};
  double gap = 0;
  // Parsed apart from the margins because the chain of && stops at the first bad field and might
  // not reach the gap.
  const bool gapNumber = TryStrToFloat(o.ColumnGap.trimmed(), gap);
  const bool numbers = TryStrToFloat(o.LeftMargin.trimmed(), margins[0]) &&
                       TryStrToFloat(o.TopMargin.trimmed(), margins[1]) &&
                       TryStrToFloat(o.RightMargin.trimmed(), margins[2]) &&
                       TryStrToFloat(o.BottomMargin.trimmed(), margins[3]) && gapNumber;

  page->SetPrintOnPreviousPage(o.PrintOnPreviousPage);
  page->SetLandscape(o.Landscape);
  int code = o.PaperIndex >= 0 && o.PaperIndex < ReportPaperSizes().size()
                 ? ReportPaperSizes()[o.PaperIndex].Code
                 : page->PaperSize(); // no entry chosen: the page keeps its paper
  double width = 0, height = 0;
  // Custom paper needs both a width and a height above zero; otherwise the page falls back to code
  // 9, A4 in the list.
  if (code == 256 && !(TryStrToFloat(o.PaperWidth.trimmed(), width) &&
                       TryStrToFloat(o.PaperHeight.trimmed(), height) && width > 0 && height > 0))
    code = 9;
  if (numbers)
    page->SetMargins(std::round(margins[0] / FieldFactor), std::round(margins[1] / FieldFactor),
                     std::round(margins[2] / FieldFactor), std::round(margins[3] / FieldFactor));
  else
    page->SetMargins(0, 0, 0, 0);
  if (gapNumber)
    page->SetColumnGap(std::round(gap / FieldFactor));
  page->SetColumns(columns);
  page->SetPaperSize(code);
  // Width and height are written after the paper code, so nothing the code's setter does can
  // replace them.
  if (code == 256) {
    page->SetPaperWidth(width);
    page->SetPaperHeight(height);
  }
  if (columns > 0) {
    for (int c : {int(bkHeader), int(bkMasterData), int(bkDetailData)}) {
      TReportBand *band = FindBand(c);
      // The master header has no query of its own and follows the master's.
      TReportDataComponent *query = FindQuery(c == bkHeader ? int(bkMasterData) : c);
      if (!band || !query || QueryFieldNames(query).isEmpty())
        continue;
      // A row's memos share the column the band prints in (the band
      // starts at the margin): each memo a column wide put the second field
      // where the next column prints, and the last ones past the sheet.
      QList<TReportComponent *> memos;
      for (TReportComponent *o : band->Objects())
        if (IsMemoOf(o))
          memos << o;
      if (memos.isEmpty())
        continue;
      const double printable = page->PaperWidth() - page->LeftMargin() - page->RightMargin();
      // The gaps lie between the columns, one fewer than there are columns. With 190 printable, a
      // gap of 5 and two columns, each is 92.5 wide, about 349.6 pixels, and four memos get 87.4
      // each.
      const double column = (printable - page->ColumnGap() * (columns - 1)) / columns;
      const double width = column * PixelsPerMm / memos.size();
      double left = 0;
      for (TReportComponent *o : memos) {
        o->SetLeft(left);
        o->SetWidth(width);
        left += width;
      }
    }
  }
  FReport->SetTwoPass(o.TwoPass);
  // The page total in the text is known only after a first pass over the report, so numbering goes
  // with two passes.
  if (o.TwoPass && o.PageNumbering)
    AddPageNumbers();
  FModified = true;
  return true;
}

// Brings in the page footer if the report lacks one, through the same move the user would make, so
// list and page stay in step.
void TReportBandBuilder::AddPageNumbers() {
  if (!HasReportBand(bkPageFooter))
    MoveBandsToReport({bkPageFooter}, false);
  TReportBand *footer = FindBand(bkPageFooter);
  TReportPage *page = CurPage();
  if (!footer || !page)
    return;
  const QString text = QStringLiteral("page [page#] from [totalpages]");
  // Looks for the same text first, so that applying the options again does not add a second
  // number.
  for (TReportComponent *c : footer->Objects())
    if (auto *memo = qobject_cast<TReportMemoView *>(c); memo && memo->Text() == text)
      return;
  // The band's right edge: the engine has no right-aligned objects, so the
  // memo ends at the printable width with its text to the right.
  const double printable =
      (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * PixelsPerMm;
  const double width = 200;
  // The memo is 200 wide and ends at the right edge: 718.1 printable pixels put it at 518.1. On a
  // narrow page it starts no further left than 100.
  TReportMemoView *memo = AddBandMemo(text, std::max(100.0, printable - width), footer, width);
  memo->SetHAlign(Qt::AlignRight);
}

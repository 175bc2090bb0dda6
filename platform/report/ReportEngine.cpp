// Laying a report out into prepared pages.

#include "platform/report/Report.h"
#include "platform/rtl/DateUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// Texts holding "[TotalPages]" get this mark; it is replaced once the page
// count is known, so one pass is enough.
const QChar TotalPagesMark(0xE000);

// The device texts are measured on: 96 pixels per inch whatever the screen.
QImage &MeasureDevice() {
  static QImage image = [] {
    QImage i(1, 1, QImage::Format_ARGB32);
    i.setDotsPerMeterX(qRound(96 / 0.0254));
    i.setDotsPerMeterY(qRound(96 / 0.0254));
    return i;
  }();
  return image;
}

TDateTime ToDateTime(const QDateTime &dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

constexpr double TextGapX = 2;
constexpr double TextGapY = 1;

// A word-wrapped memo whose text holds a word wider than the memo (a long
// name) breaks its lines anywhere, so that no part of the word is cut off.
bool WrapsAnywhere(const TReportMemoView *m, const QString &Text) {
  if (!m->WordWrap())
    return false;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QFontMetricsF fm(m->Font(), &MeasureDevice());
  const double width = std::max(1.0, m->Width() - 2 * TextGapX);
  for (const QString &word : Text.split(blanks, Qt::SkipEmptyParts))
    if (fm.horizontalAdvance(word) > width)
      return true;
  return false;
}

int TextFlags(const TReportMemoView *m, const QString &Text) {
  const int wrap = !m->WordWrap()           ? 0
                   : WrapsAnywhere(m, Text) ? int(Qt::TextWrapAnywhere)
                                            : int(Qt::TextWordWrap);
  return int(m->HAlign() | m->VAlign()) | wrap;
}

// A memo's text broken into lines the way the painter's text drawing breaks
// it, so that a memo taller than the space left can go on on the next page.
struct TMemoLines {
  QList<int> Starts; // where each line starts in the text
  int Length = 0;    // of the text
  double Pitch = 0;  // the lines of one font are equally high
};

TMemoLines BreakMemo(const TReportMemoView *m, const QString &Text) {
  TMemoLines lines;
  lines.Length = Text.size();
  QString text = Text;
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, m->Font(), &MeasureDevice());
  QTextOption option;
  option.setWrapMode(!m->WordWrap()           ? QTextOption::ManualWrap
                     : WrapsAnywhere(m, Text) ? QTextOption::WrapAnywhere
                                              : QTextOption::WordWrap);
  layout.setTextOption(option);
  const double width = std::max(1.0, m->Width() - 2 * TextGapX);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.Starts << line.textStart();
  }
  layout.endLayout();
  if (lines.Starts.isEmpty())
    return lines;
  // the pitch from the height the memo is stretched to, so that the
  // pieces add up to the memo
  const QFontMetricsF fm(m->Font(), &MeasureDevice());
  lines.Pitch = fm.boundingRect(QRectF(0, 0, width, 1e7), TextFlags(m, Text), Text).height() /
                lines.Starts.size();
  return lines;
}

// A total of a memo: "SUM(<Query."field">)", "COUNT()" and the like, with the
// data band it counts as an optional last argument.
struct TTotalCall {
  enum TKind { tkSum, tkCount, tkAvg, tkMin, tkMax };
  TKind Kind = tkSum;
  QString Value; // the reference whose values are added up
  QString Band;  // the data band named, or empty for the page's master band
};

// The arguments of a call, split at the commas outside quotes and "<...>".
QStringList CallArguments(const QString &Text) {
  QStringList args;
  QString current;
  bool quoted = false;
  int angle = 0;
  for (const QChar c : Text) {
    if (c == u'"')
      quoted = !quoted;
    else if (!quoted && c == u'<')
      ++angle;
    else if (!quoted && c == u'>' && angle > 0)
      --angle;
    if (c == u',' && !quoted && angle == 0) {
      args << current.trimmed();
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.trimmed().isEmpty() || !args.isEmpty())
    args << current.trimmed();
  return args;
}

// False when the reference is no total; a total written wrongly raises.
bool ParseTotal(const QString &Expression, TTotalCall &Call) {
  static const QRegularExpression call(
      QStringLiteral("^\\s*(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*)\\)\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = call.match(Expression);
  if (!m.hasMatch())
    return false;
  const QString name = m.captured(1).toUpper();
  const QStringList args = CallArguments(m.captured(2));
  auto refuse = [&](const QString &form) {
    throw EReportError(
        QStringLiteral("The total \"%1\" is not written as %2").arg(Expression.trimmed(), form));
  };
  if (name == QLatin1String("COUNT")) {
    Call.Kind = TTotalCall::tkCount;
    if (args.size() > 1)
      refuse(QStringLiteral("COUNT() or COUNT(band)"));
    Call.Band = args.value(0);
    return true;
  }
  Call.Kind = name == QLatin1String("SUM")   ? TTotalCall::tkSum
              : name == QLatin1String("AVG") ? TTotalCall::tkAvg
              : name == QLatin1String("MIN") ? TTotalCall::tkMin
                                             : TTotalCall::tkMax;
  const QString form = name + QStringLiteral("(<Query.\"field\">) or ") + name +
                       QStringLiteral("(<Query.\"field\">, band)");
  if (args.isEmpty() || args.size() > 2 || args[0].isEmpty())
    refuse(form);
  QString value = args[0];
  if (value.startsWith(u'<') && value.endsWith(u'>'))
    value = value.mid(1, value.size() - 2).trimmed();
  if (value.isEmpty())
    refuse(form);
  Call.Value = value;
  Call.Band = args.value(1);
  return true;
}

// The bracket that closes the reference opened at Open, outside quotes; -1
// when the text does not close it.
int ClosingBracket(const QString &Text, int Open) {
  bool quoted = false;
  for (int j = Open + 1; j < Text.size(); ++j) {
    if (Text[j] == QLatin1Char('"'))
      quoted = !quoted;
    else if (Text[j] == QLatin1Char(']') && !quoted)
      return j;
  }
  return -1;
}

// The references ("[...]") of a text, as the evaluation finds them.
QStringList References(const QString &Text) {
  QStringList found;
  int i = 0;
  while (i < Text.size()) {
    const int open = Text.indexOf(QLatin1Char('['), i);
    if (open < 0)
      break;
    const int close = ClosingBracket(Text, open);
    if (close < 0)
      break;
    found << Text.mid(open + 1, close - open - 1).trimmed();
    i = close + 1;
  }
  return found;
}

// A decimal number as the data give it ("-12.50"), added up without
// rounding while the digits fit.
struct TDecimal {
  __int128 Units = 0; // the number times 10^Scale
  int Scale = 0;

  static bool Parse(const QString &Text, TDecimal &Value) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d+)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(Text);
    if (!m.hasMatch())
      return false;
    const QString digits = m.captured(2) + m.captured(3);
    if (digits.size() > 30)
      return false;
    __int128 units = 0;
    for (const QChar c : digits)
      units = units * 10 + (c.unicode() - u'0');
    Value.Units = m.captured(1) == QLatin1String("-") ? -units : units;
    Value.Scale = int(m.captured(3).size());
    return true;
  }
  // False when the sum would not fit.
  bool Add(TDecimal Other) {
    static const __int128 limit = [] {
      __int128 l = 1;
      for (int i = 0; i < 36; ++i)
        l *= 10;
      return l;
    }();
    auto rescale = [](TDecimal &d, int scale) {
      for (; d.Scale < scale; ++d.Scale) {
        if (d.Units > limit / 10 || d.Units < -limit / 10)
          return false;
        d.Units *= 10;
      }
      return true;
    };
    TDecimal sum = *this;
    const int scale = std::max(sum.Scale, Other.Scale);
    if (!rescale(sum, scale) || !rescale(Other, scale))
      return false;
    sum.Units += Other.Units;
    if (sum.Units > limit || sum.Units < -limit)
      return false;
    *this = sum;
    return true;
  }
  QString ToString() const {
    __int128 units = Units < 0 ? -Units : Units;
    QString digits;
    do {
      digits.prepend(QChar(u'0' + int(units % 10)));
      units /= 10;
    } while (units > 0);
    while (digits.size() <= Scale)
      digits.prepend(u'0');
    if (Scale > 0)
      digits.insert(digits.size() - Scale, u'.');
    return Units < 0 ? u'-' + digits : digits;
  }
};

// Orders two values of a field: numbers as numbers, dates as dates, else
// as texts.
bool Less(const QVariant &A, const QVariant &B) {
  bool aNumber = false, bNumber = false;
  const double a = A.toString().toDouble(&aNumber);
  const double b = B.toString().toDouble(&bNumber);
  if (aNumber && bNumber)
    return a < b;
  const QPartialOrdering order = QVariant::compare(A, B);
  if (order == QPartialOrdering::Less || order == QPartialOrdering::Greater)
    return order == QPartialOrdering::Less;
  return A.toString() < B.toString();
}

} // namespace

// The one-pass layout of a report: pages from the report pages, bands in
// their order, data bands walking their data sets.
class TReportEngine {
public:
  explicit TReportEngine(TReport &Report) : R(Report) { R.FEngine = this; }
  ~TReportEngine() { R.FEngine = nullptr; }
  void Run();
  // The total a memo's reference stands for, as far as the rows printed
  // so far make it.
  QVariant TotalValue(const TReportMemoView *Memo, const QString &Expression) const;

private:
  struct TTotal {
    TReportBand *Owner = nullptr; // the band whose memo shows the total
    TReportBand *Data = nullptr;  // the data band whose rows it sums up
    TTotalCall Call;
    qint64 Rows = 0;   // rows printed
    qint64 Values = 0; // values that were not null
    TDecimal Exact;
    bool IsExact = true;
    double Sum = 0;
    QVariant Min, Max;
  };
  void FindTotals();
  void AddRowToTotals(TReportBand *Band);
  void ResetTotals(TReportBand *Band);
  struct TPlaced {
    TReportView *View;
    QString Text;
    QColor Fill;
    std::shared_ptr<QTextDocument> Document;
    double Height;
    // A memo cut by a page: its lines, the first one not printed yet, and
    // how far it has moved down, as a line that did not fit whole went on
    // on the next page.
    mutable std::shared_ptr<TMemoLines> Lines = nullptr;
    mutable int NextLine = 0;
    mutable double Shift = 0;
    // A memo showing a picture instead of a text.
    QImage Picture = QImage();
  };

  void StartPage();
  void EndPage();
  void PrintBand(TReportBand *Band);
  // Goes on in the next column, or on a new page.
  void Advance(TReportBand *Band);
  bool InColumns(TReportBand *Band) const { return FPage->Columns() > 1 && Band->IsDataBand(); }
  double BandLeft(TReportBand *Band) const;
  double ColumnWidth() const;
  double ColumnLeft(int Column) const;
  // The master header of a page in columns whose views fit one column: it
  // heads every column, as the rows print in each.
  bool HeadsColumns(TReportBand *Band) const;
  void PrintDataBand(TReportBand *Band, TReportBandKind DetailKind);
  QList<TPlaced> Layout(TReportBand *Band, double &BandHeight);
  void Emit(const QList<TPlaced> &Items, double From, double To, double Y, double Left);
  double CutAt(const QList<TPlaced> &Items, double Cut);
  // How far the memos cut so far have grown the band.
  static double Growth(const QList<TPlaced> &Items);
  static bool EmitMemoPiece(const TPlaced &p, double From, double To, TPreparedObject &o);
  bool HighlightHolds(const TReportMemoView *Memo) const;
  TReportDataSet *DataSetOf(TReportBand *Band);
  // At every band and record: the host hears where the run is (and may
  // serve its event loop); a stop asked for meanwhile ends the run.
  void CheckTerminated() const;
  // Opens a data set before the first page, through the host's wait when
  // the opening waits for a server.
  bool PrepareDataSet(TReportDataSet *DataSet, QString &Error);

  TReport &R;
  QList<TTotal> FTotals;
  QHash<QPair<const TReportMemoView *, QString>, int> FTotalOf;
  TReportPage *FPage = nullptr;
  double FY = 0;
  double FBottom = 0;
  // Where the bands of a page start, below its page header.
  double FPageTop = 0;
  bool FFresh = true;
  // Data bands of a page with columns fill one column after the other.
  int FColumn = 0;
  double FColumnTop = -1;
  double FColumnBottom = 0;
};

void TReportEngine::CheckTerminated() const {
  if (R.OnWorking && !R.FTerminated)
    R.OnWorking(R.FPageNo, R.FLineNo);
  if (R.FTerminated)
    throw EReportError(QStringLiteral("Preparing the report was stopped"));
}

bool TReportEngine::PrepareDataSet(TReportDataSet *DataSet, QString &Error) {
  if (!R.OnWaitForData || !DataSet->PrepareWaits())
    return DataSet->Prepare(Error);
  CheckTerminated();
  bool ok = false;
  R.WaitForServer([&] { ok = DataSet->Prepare(Error); }, [DataSet] { DataSet->StopPrepare(); });
  return ok;
}

void TReportEngine::FindTotals() {
  for (TReportBasePage *base : R.Pages()) {
    auto *page = qobject_cast<TReportPage *>(base);
    if (!page)
      continue;
    const QList<TReportBand *> bands = page->Bands();
    TReportBand *master = nullptr;
    for (TReportBand *band : bands)
      if (band->Kind() == bkMasterData && (!master || band->Top() < master->Top()))
        master = band;
    for (TReportBand *band : bands) {
      if (band->IsDataBand())
        continue;
      for (TReportView *view : band->Views()) {
        auto *memo = qobject_cast<TReportMemoView *>(view);
        if (!memo || !memo->AllowExpressions())
          continue;
        for (const QString &expression : References(memo->Text())) {
          TTotal total;
          if (!ParseTotal(expression, total.Call))
            continue;
          total.Owner = band;
          total.Data = master;
          if (!total.Call.Band.isEmpty()) {
            total.Data = nullptr;
            for (TReportBand *b : bands)
              if (b->IsDataBand() && b->Name().compare(total.Call.Band, Qt::CaseInsensitive) == 0)
                total.Data = b;
          }
          if (!total.Data)
            throw EReportError(
                total.Call.Band.isEmpty()
                    ? QStringLiteral("The total \"%1\" of %2 has no master data band to sum up")
                          .arg(expression, memo->Name())
                    : QStringLiteral("The total \"%1\" of %2 names the band \"%3\", which is "
                                     "no data band of its page")
                          .arg(expression, memo->Name(), total.Call.Band));
          FTotalOf.insert({memo, expression}, int(FTotals.size()));
          FTotals << total;
        }
      }
    }
  }
}

void TReportEngine::AddRowToTotals(TReportBand *Band) {
  for (TTotal &t : FTotals) {
    if (t.Data != Band)
      continue;
    ++t.Rows;
    if (t.Call.Kind == TTotalCall::tkCount)
      continue;
    const QVariant value = R.ReferenceValue(t.Call.Value);
    if (value.isNull() || !value.isValid())
      continue;
    if (t.Call.Kind == TTotalCall::tkMin || t.Call.Kind == TTotalCall::tkMax) {
      if (t.Values == 0 || Less(value, t.Min))
        t.Min = value;
      if (t.Values == 0 || Less(t.Max, value))
        t.Max = value;
      ++t.Values;
      continue;
    }
    bool number = false;
    const double d = value.toString().toDouble(&number);
    if (!number)
      throw EReportError(QStringLiteral("The total \"%1\" cannot add \"%2\", which is not a number")
                             .arg(t.Call.Value, value.toString()));
    t.Sum += d;
    TDecimal exact;
    if (t.IsExact && !(TDecimal::Parse(value.toString(), exact) && t.Exact.Add(exact)))
      t.IsExact = false;
    ++t.Values;
  }
}

void TReportEngine::ResetTotals(TReportBand *Band) {
  for (TTotal &t : FTotals)
    if (t.Owner == Band) {
      TTotal fresh;
      fresh.Owner = t.Owner;
      fresh.Data = t.Data;
      fresh.Call = t.Call;
      t = fresh;
    }
}

QVariant TReportEngine::TotalValue(const TReportMemoView *Memo, const QString &Expression) const {
  const auto at = FTotalOf.constFind({Memo, Expression});
  if (at == FTotalOf.constEnd())
    return {};
  const TTotal &t = FTotals[*at];
  switch (t.Call.Kind) {
  case TTotalCall::tkCount:
    return t.Rows;
  case TTotalCall::tkSum:
    if (t.IsExact)
      return t.Exact.ToString();
    return t.Sum;
  case TTotalCall::tkAvg:
    return t.Values ? QVariant(t.Sum / double(t.Values)) : QVariant();
  case TTotalCall::tkMin:
    return t.Min;
  case TTotalCall::tkMax:
    return t.Max;
  }
  return {};
}

TReportDataSet *TReportEngine::DataSetOf(TReportBand *Band) {
  if (Band->DataSetName().isEmpty())
    return nullptr;
  TReportDataSet *ds = R.FindDataSet(Band->DataSetName());
  if (!ds)
    throw EReportError(
        QStringLiteral("The band %1 names the data set \"%2\", which the report does not have")
            .arg(Band->Name(), Band->DataSetName()));
  return ds;
}

void TReportEngine::Run() {
  // The one script line a template may hold: connect the databases first.
  if (R.ConnectOnStart())
    for (TReportComponent *c : R.AllObjects())
      if (auto *database = qobject_cast<TReportCustomDatabase *>(c))
        database->SetConnected(true);
  for (TReportBasePage *base : R.Pages())
    if (auto *data = qobject_cast<TReportDataPage *>(base))
      for (TReportDataComponent *c : data->Components()) {
        QString error;
        if (!c->PrepareData(error))
          throw EReportError(error);
      }
  for (TReportBasePage *base : R.Pages())
    if (auto *page = qobject_cast<TReportPage *>(base))
      for (TReportBand *band : page->Bands())
        if (TReportDataSet *ds = DataSetOf(band)) {
          QString error;
          ds->UpdateParams();
          if (!PrepareDataSet(ds, error))
            throw EReportError(error);
        }
  FindTotals();
  if (R.OnBeginDoc)
    R.OnBeginDoc();

  const int firstPage = R.FPrepared.size();
  bool started = false;
  for (TReportBasePage *base : R.Pages()) {
    auto *page = qobject_cast<TReportPage *>(base);
    if (!page)
      continue;
    const bool continuing = started && page->PrintOnPreviousPage();
    if (started && !continuing)
      EndPage();
    FPage = page;
    if (!continuing)
      StartPage();
    started = true;
    QList<TReportBand *> bands = page->Bands();
    std::stable_sort(bands.begin(), bands.end(),
                     [](TReportBand *a, TReportBand *b) { return a->Top() < b->Top(); });
    PrintBand(page->FindBand(bkReportTitle));
    for (TReportBand *band : bands)
      if (band->Kind() == bkMasterData)
        PrintDataBand(band, bkDetailData);
    PrintBand(page->FindBand(bkReportSummary));
  }
  if (started)
    EndPage();

  const QString total = QString::number(R.FPrepared.size());
  for (int i = firstPage; i < R.FPrepared.size(); ++i)
    for (TPreparedObject &o : R.FPrepared[i].Objects)
      o.Text.replace(TotalPagesMark, total);
}

void TReportEngine::StartPage() {
  CheckTerminated();
  TPreparedPage prepared;
  prepared.PaperSize = FPage->PaperSize();
  prepared.Landscape = FPage->Landscape();
  prepared.WidthMm = FPage->PaperWidth();
  prepared.HeightMm = FPage->PaperHeight();
  R.FPrepared.append(prepared);
  R.FPageNo = R.FPrepared.size();
  if (R.OnProgress)
    R.OnProgress(R.FPageNo);
  FY = FPage->TopMargin() * ReportPixelsPerMm;
  FBottom = (FPage->PaperHeight() - FPage->BottomMargin()) * ReportPixelsPerMm;
  if (TReportBand *footer = FPage->FindBand(bkPageFooter)) {
    double height = 0;
    Layout(footer, height);
    FBottom -= height;
  }
  // Views on the page itself, at their place on every page.
  if (!FPage->Views().isEmpty()) {
    QList<TPlaced> items;
    for (TReportView *v : FPage->Views()) {
      if (R.OnBeforePrint)
        R.OnBeforePrint(v);
      TPlaced p{v, QString(), v->Color(), nullptr, v->Height()};
      if (auto *m = qobject_cast<TReportMemoView *>(v))
        p.Text = R.EvaluateText(m, m->Text());
      else if (auto *rich = qobject_cast<TReportRichView *>(v))
        p.Document.reset(rich->Document()->clone());
      items << p;
    }
    const double pageHeight = FPage->PaperHeight() * ReportPixelsPerMm;
    Emit(items, 0, pageHeight, FPage->TopMargin() * ReportPixelsPerMm,
         FPage->LeftMargin() * ReportPixelsPerMm);
  }
  if (TReportBand *header = FPage->FindBand(bkPageHeader)) {
    double height = 0;
    const QList<TPlaced> items = Layout(header, height);
    Emit(items, 0, height, FY, FPage->LeftMargin() * ReportPixelsPerMm);
    FY += height;
  }
  FPageTop = FY;
  FFresh = true;
  FColumn = 0;
  FColumnTop = -1;
  FColumnBottom = 0;
}

void TReportEngine::EndPage() {
  if (TReportBand *footer = FPage->FindBand(bkPageFooter)) {
    double height = 0;
    const QList<TPlaced> items = Layout(footer, height);
    Emit(items, 0, height, FBottom, FPage->LeftMargin() * ReportPixelsPerMm);
    ResetTotals(footer);
  }
}

bool TReportEngine::HighlightHolds(const TReportMemoView *Memo) const {
  static const QRegularExpression line(
      QStringLiteral("^\\s*<Line#>\\s+MOD\\s+(\\d+)\\s*=\\s*(\\d+)\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = line.match(Memo->HighlightCondition());
  if (!m.hasMatch())
    return false;
  const int divisor = m.captured(1).toInt();
  return divisor > 0 && R.FLineNo % divisor == m.captured(2).toInt();
}

QList<TReportEngine::TPlaced> TReportEngine::Layout(TReportBand *Band, double &BandHeight) {
  if (R.OnBeforePrint)
    R.OnBeforePrint(Band);
  QList<TPlaced> items;
  BandHeight = Band->Height();
  for (TReportView *v : Band->Views()) {
    if (R.OnBeforePrint)
      R.OnBeforePrint(v);
    TPlaced p{v, QString(), v->Color(), nullptr, v->Height()};
    if (auto *m = qobject_cast<TReportMemoView *>(v)) {
      p.Picture = R.EvaluatePicture(m);
      if (p.Picture.isNull())
        p.Text = R.EvaluateText(m, m->Text());
      if (m->HighlightColor().isValid() && HighlightHolds(m))
        p.Fill = m->HighlightColor();
      if (v->Stretched() && !p.Picture.isNull()) {
        // as wide as the memo at most, never larger than the picture, and
        // never taller than the page's printable height
        const double width = std::max(1.0, v->Width() - 2 * TextGapX);
        const double scale = std::min(1.0, width / p.Picture.width());
        const double room =
            (FPage->PaperHeight() - FPage->TopMargin() - FPage->BottomMargin()) * ReportPixelsPerMm;
        p.Height = std::max(v->Height(), std::min(room, p.Picture.height() * scale + 2 * TextGapY));
      } else if (v->Stretched()) {
        const QFontMetricsF fm(m->Font(), &MeasureDevice());
        const QRectF box =
            fm.boundingRect(QRectF(0, 0, std::max(1.0, v->Width() - 2 * TextGapX), 1e7),
                            TextFlags(m, p.Text), p.Text);
        p.Height = std::max(v->Height(), box.height() + 2 * TextGapY);
      }
    } else if (auto *rich = qobject_cast<TReportRichView *>(v)) {
      p.Document.reset(rich->Document()->clone());
      p.Document->documentLayout()->setPaintDevice(&MeasureDevice());
      p.Document->setTextWidth(v->Width());
      if (v->Stretched())
        p.Height = std::max(v->Height(), p.Document->size().height());
    }
    if (Band->Stretched())
      BandHeight = std::max(BandHeight, v->Top() + p.Height);
    items << p;
  }
  return items;
}

double TReportEngine::CutAt(const QList<TPlaced> &Items, double Cut) {
  // A rich view is cut between lines: the band piece ends at the top of
  // the first line that would not fit.
  double cut = Cut;
  for (const TPlaced &p : Items) {
    if (!p.Document)
      continue;
    const double top = p.View->Top();
    if (Cut <= top || Cut >= top + p.Height)
      continue;
    const double y = Cut - top;
    QAbstractTextDocumentLayout *layout = p.Document->documentLayout();
    for (QTextBlock b = p.Document->begin(); b.isValid(); b = b.next()) {
      const QRectF blockRect = layout->blockBoundingRect(b);
      const QTextLayout *lines = b.layout();
      bool cutHere = false;
      for (int i = 0; i < lines->lineCount(); ++i) {
        const QRectF r = lines->lineAt(i).rect().translated(blockRect.topLeft());
        if (r.bottom() > y) {
          cut = std::min(cut, top + r.top());
          cutHere = true;
          break;
        }
      }
      if (cutHere)
        break;
    }
  }
  return cut;
}

void TReportEngine::Emit(const QList<TPlaced> &Items, double From, double To, double Y,
                         double Left) {
  TPreparedPage &page = R.FPrepared.last();
  for (const TPlaced &p : Items) {
    TReportView *v = p.View;
    const double top = v->Top();
    const double bottom = top + p.Height + p.Shift;
    if (bottom <= From || top >= To)
      continue;
    TPreparedObject o;
    o.Name = v->Name();
    o.Fill = p.Fill;
    o.FrameTyp = v->FrameTyp();
    o.FrameWidth = v->FrameWidth();
    o.FrameColor = v->FrameColor();
    if (p.Document) {
      // A rich view prints the part of its text inside the piece.
      o.Kind = TPreparedObject::pkRich;
      o.Document = p.Document;
      const double start = std::max(top, From);
      const double end = std::min(bottom, To);
      o.DocumentOffset = start - top;
      o.Rect = QRectF(Left + v->Left(), Y + start - From, v->Width(), end - start);
      // The frame closes only where the view really begins and ends.
      if (top < From)
        o.FrameTyp &= ~TReportView::ftTop;
      if (bottom > To)
        o.FrameTyp &= ~TReportView::ftBottom;
    } else if (EmitMemoPiece(p, From, To, o)) {
      o.Rect.translate(Left + v->Left(), Y - From);
    } else {
      // Other views print whole in the piece where they begin.
      if (top < From)
        continue;
      auto *m = qobject_cast<TReportMemoView *>(v);
      o.Rect = QRectF(Left + v->Left(), Y + top - From, v->Width(), std::min(p.Height, To - top));
      if (m) {
        o.Text = p.Text;
        o.Font = m->Font();
        o.FontColor = m->FontColor();
        o.Align = m->HAlign() | m->VAlign();
        o.WordWrap = m->WordWrap();
        o.WrapAnywhere = WrapsAnywhere(m, p.Text);
        if (!p.Picture.isNull()) {
          o.Kind = TPreparedObject::pkPicture;
          o.Picture = p.Picture;
        }
      }
    }
    page.Objects.append(o);
  }
}

double TReportEngine::Growth(const QList<TPlaced> &Items) {
  double growth = 0;
  for (const TPlaced &p : Items)
    growth = std::max(growth, p.Shift);
  return growth;
}

bool TReportEngine::EmitMemoPiece(const TPlaced &p, double From, double To, TPreparedObject &o) {
  auto *m = qobject_cast<TReportMemoView *>(p.View);
  const double top = p.View->Top();
  const double bottom = top + p.Height + p.Shift;
  if (!m || p.Document || p.Text.isEmpty() || (top >= From && bottom <= To && !p.Lines))
    return false;
  if (!p.Lines)
    p.Lines = std::make_shared<TMemoLines>(BreakMemo(m, p.Text));
  const TMemoLines &lines = *p.Lines;
  const int first = p.NextLine;
  const double start = std::max(top, From);
  int count = int(lines.Starts.size()) - first;
  double height = bottom - start;
  if (bottom > To) {
    // The lines whose text box fits above the cut; the box's lower gap may
    // reach just beyond it.
    count = lines.Pitch > 0 ? std::clamp(int((To - start + 1e-6) / lines.Pitch), 0, count) : 0;
    p.Shift += To - start - count * lines.Pitch;
    p.NextLine = first + count;
    height = To - start + 2 * TextGapY;
    o.FrameTyp &= ~TReportView::ftBottom;
  }
  if (top < From)
    o.FrameTyp &= ~TReportView::ftTop;
  o.Rect = QRectF(0, start, m->Width(), height);
  if (count > 0) {
    const int from = lines.Starts[first];
    const int to = first + count < lines.Starts.size() ? lines.Starts[first + count] : lines.Length;
    o.Text = p.Text.mid(from, to - from);
    // a break that ended the piece's last line is not a line of its own
    if (o.Text.endsWith(QLatin1Char('\n')))
      o.Text.chop(1);
  }
  o.Font = m->Font();
  o.FontColor = m->FontColor();
  o.Align = m->HAlign() | (top < From || bottom > To ? Qt::AlignTop : m->VAlign());
  o.WordWrap = m->WordWrap();
  o.WrapAnywhere = WrapsAnywhere(m, p.Text);
  return true;
}

void TReportEngine::Advance(TReportBand *Band) {
  if (InColumns(Band) && FColumn + 1 < FPage->Columns()) {
    FColumnBottom = std::max(FColumnBottom, FY);
    ++FColumn;
    FY = FColumnTop;
    FFresh = true;
    return;
  }
  EndPage();
  StartPage();
  if (InColumns(Band)) {
    FColumnTop = FY;
    FColumnBottom = FY;
  }
}

double TReportEngine::BandLeft(TReportBand *Band) const {
  return InColumns(Band) ? ColumnLeft(FColumn) : FPage->LeftMargin() * ReportPixelsPerMm;
}

double TReportEngine::ColumnWidth() const {
  const double gap = FPage->ColumnGap() * ReportPixelsPerMm;
  const double printable =
      (FPage->PaperWidth() - FPage->LeftMargin() - FPage->RightMargin()) * ReportPixelsPerMm;
  return (printable - gap * (FPage->Columns() - 1)) / FPage->Columns();
}

double TReportEngine::ColumnLeft(int Column) const {
  const double gap = FPage->ColumnGap() * ReportPixelsPerMm;
  return FPage->LeftMargin() * ReportPixelsPerMm + Column * (ColumnWidth() + gap);
}

bool TReportEngine::HeadsColumns(TReportBand *Band) const {
  if (Band->Kind() != bkHeader || FPage->Columns() <= 1 || !FPage->FindBand(bkMasterData))
    return false;
  // a header wider than one column spans the columns as it stands
  const QList<TReportView *> views = Band->Views();
  return !views.isEmpty() && std::all_of(views.begin(), views.end(), [this](TReportView *v) {
    return v->Left() + v->Width() <= ColumnWidth() + 0.5;
  });
}

void TReportEngine::PrintBand(TReportBand *Band) {
  if (!Band)
    return;
  CheckTerminated();
  double height = 0;
  const QList<TPlaced> items = Layout(Band, height);
  if (Band->StartNewPage() && !FFresh) {
    EndPage();
    StartPage();
  }
  if (InColumns(Band)) {
    if (FColumnTop < 0) {
      FColumnTop = FY;
      FColumn = 0;
      FColumnBottom = FY;
    }
  } else if (FColumnTop >= 0) {
    // The bands after the columns go on below the longest column.
    FY = std::max(FY, FColumnBottom);
    FColumnTop = -1;
    FColumn = 0;
  }
  double done = 0;
  const double laidOut = height;
  for (;;) {
    // A memo that went on on the next page moves its last lines down by
    // the room it left at the page's end: the band grows by as much, so
    // that none of them run past it (a band that does not stretch too).
    height = laidOut + Growth(items);
    const double avail = FBottom - FY;
    const double left = BandLeft(Band);
    if (height - done <= avail) {
      Emit(items, done, height, FY, left);
      if (done == 0 && HeadsColumns(Band))
        for (int column = 1; column < FPage->Columns(); ++column)
          Emit(items, 0, height, FY, ColumnLeft(column));
      FY += height - done;
      FColumnBottom = std::max(FColumnBottom, FY);
      break;
    }
    // A band that may not split starts on a new page. One taller than a
    // whole page splits as a splitting band does, so that nothing of it is
    // lost; it starts here, as a new page would not hold it either and
    // this one would be left with nothing of it.
    if (!Band->AllowSplit() && !FFresh && done == 0 && height <= FBottom - FPageTop) {
      Advance(Band);
      continue;
    }
    double cut = CutAt(items, done + avail);
    if (cut <= done) {
      if (!FFresh) {
        Advance(Band);
        continue;
      }
      cut = done + avail; // not even one line fits an empty page
    }
    Emit(items, done, cut, FY, left);
    done = cut;
    FY = FBottom;
    Advance(Band);
  }
  FFresh = false;
  // a band's totals start again once it has shown them
  ResetTotals(Band);
}

void TReportEngine::PrintDataBand(TReportBand *Band, TReportBandKind DetailKind) {
  TReportDataSet *ds = DataSetOf(Band);
  // a detail query follows its master's current record
  if (ds)
    ds->UpdateParams();
  auto walk = [&](auto &&body) {
    if (ds) {
      ds->DoFirst();
      while (!ds->DoEof()) {
        CheckTerminated();
        R.FLineNo = ds->RecNo();
        body();
        ds->DoNext();
      }
    } else {
      for (int i = 1; i <= Band->RowCount(); ++i) {
        CheckTerminated();
        R.FLineNo = i;
        body();
      }
    }
  };
  // A data set at its end at once prints neither the band nor its
  // header and footer.
  bool any = false;
  if (ds) {
    ds->DoFirst();
    any = !ds->DoEof();
  } else {
    any = Band->RowCount() > 0;
  }
  if (!any)
    return;

  const bool master = Band->Kind() == bkMasterData;
  TReportBand *groupHeader = master ? FPage->FindBand(bkGroupHeader) : nullptr;
  TReportBand *groupFooter = master ? FPage->FindBand(bkGroupFooter) : nullptr;
  // Every band of the next level prints under each record, in the order
  // of their places on the page.
  QList<TReportBand *> details;
  if (Band->Kind() != bkSubdetailData)
    for (TReportBand *b : FPage->Bands())
      if (b->Kind() == DetailKind)
        details << b;
  std::stable_sort(details.begin(), details.end(),
                   [](TReportBand *a, TReportBand *b) { return a->Top() < b->Top(); });
  if (master)
    PrintBand(FPage->FindBand(bkHeader));
  QString group;
  bool inGroup = false;
  walk([&] {
    if (groupHeader) {
      const QString value = R.EvaluateText(nullptr, groupHeader->Condition());
      if (!inGroup || value != group) {
        if (inGroup)
          PrintBand(groupFooter);
        PrintBand(groupHeader);
        group = value;
        inGroup = true;
      }
    }
    PrintBand(Band);
    AddRowToTotals(Band);
    for (TReportBand *detail : details) {
      const int line = R.FLineNo;
      PrintDataBand(detail, bkSubdetailData);
      R.FLineNo = line;
    }
  });
  if (inGroup)
    PrintBand(groupFooter);
  if (master)
    PrintBand(FPage->FindBand(bkFooter));
}

// ---------------------------------------------------------------------------

bool TReport::PrepareReport(bool ClearLastReport) {
  if (FPreparing)
    return false;
  FPreparing = true;
  FTerminated = false;
  FError.clear();
  const QList<TPreparedPage> kept = FPrepared;
  if (ClearLastReport)
    FPrepared.clear();
  bool ok = true;
  try {
    TReportEngine engine(*this);
    engine.Run();
  } catch (const Exception &e) {
    FError = e.Message();
    ok = false;
    // A failed run keeps the pages prepared before it; a stopped one the
    // pages it made so far.
    if (!FTerminated)
      FPrepared = kept;
  }
  FPageNo = 0;
  FLineNo = 0;
  FPreparing = false;
  return ok;
}

void TReport::Terminate() {
  FTerminated = true;
  if (!FStopWait)
    return;
  const std::function<void()> stop = std::move(FStopWait);
  FStopWait = nullptr;
  try {
    stop();
  } catch (...) {
    // nothing was stopped: the run ends when the data set has opened
  }
}

void TReport::WaitForServer(const std::function<void()> &Work, const std::function<void()> &Stop) {
  if (!FPreparing || !OnWaitForData) {
    Work();
    return;
  }
  if (FTerminated)
    throw EReportError(QStringLiteral("Preparing the report was stopped"));
  FStopWait = Stop;
  struct TEndWait {
    TReport &R;
    ~TEndWait() { R.FStopWait = nullptr; }
  } endWait{*this};
  OnWaitForData(Work);
  // a statement stopped by the user fails with the server's word for it
  if (FTerminated)
    throw EReportError(QStringLiteral("Preparing the report was stopped"));
}

QString TReport::EvaluateText(TReportMemoView *Memo, const QString &Text) {
  if (Memo && !Memo->AllowExpressions())
    return Text;
  TReportMemoView *const outer = FEvaluating;
  FEvaluating = Memo;
  struct TRestore {
    TReportMemoView *&Slot, *Value;
    ~TRestore() { Slot = Value; }
  } restore{FEvaluating, outer};
  QString out;
  int i = 0;
  while (i < Text.size()) {
    const int open = Text.indexOf(QLatin1Char('['), i);
    if (open < 0) {
      out += Text.mid(i);
      break;
    }
    const int close = ClosingBracket(Text, open);
    if (close < 0) {
      out += Text.mid(i);
      break;
    }
    out += Text.mid(i, open - i);
    const QVariant value = ReferenceValue(Text.mid(open + 1, close - open - 1).trimmed());
    QString text;
    const QString format = Memo ? Memo->FormatStr() : QString();
    if (value.metaType().id() == QMetaType::QDateTime ||
        value.metaType().id() == QMetaType::QDate) {
      const QDateTime dt = value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay()
                                                                     : value.toDateTime();
      text = Memo && Memo->FormatKind() == TReportMemoView::fkDateTime && !format.isEmpty()
                 ? FormatDateTime(format, ToDateTime(dt))
                 : (value.metaType().id() == QMetaType::QDate ? DateToStr(ToDateTime(dt))
                                                              : DateTimeToStr(ToDateTime(dt)));
    } else if (value.metaType().id() == QMetaType::QTime) {
      const QTime t = value.toTime();
      text = TimeToStr(EncodeDateTime(1899, 12, 30, t.hour(), t.minute(), t.second(), t.msec()));
    } else if (Memo && Memo->FormatKind() == TReportMemoView::fkNumeric && !format.isEmpty() &&
               value.canConvert<double>()) {
      text = Format(format, {value.toDouble()});
    } else if (value.metaType().id() == QMetaType::QByteArray) {
      text = BinaryValueText(value.toByteArray());
    } else {
      text = value.toString();
    }
    out += text;
    i = close + 1;
  }
  return out;
}

QString TReport::BinaryValueText(const QByteArray &Value) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(Value);
  if (utf8.hasError())
    return QStringLiteral("(BLOB)");
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
      return QStringLiteral("(BLOB)");
  return text;
}

QImage TReport::EvaluatePicture(TReportMemoView *Memo) {
  static const QRegularExpression fieldRef(QStringLiteral("^\\[\\s*([^.\"]+)\\.\"(.*)\"\\s*\\]$"));
  if (!Memo || !Memo->AllowExpressions())
    return {};
  // a field of a data set, and nothing else in the memo
  const QString text = Memo->Text().trimmed();
  if (!text.startsWith(QLatin1Char('[')) || ClosingBracket(text, 0) != text.size() - 1)
    return {};
  const QRegularExpressionMatch m = fieldRef.match(text);
  TReportDataSet *ds = m.hasMatch() ? FindDataSet(m.captured(1).trimmed()) : nullptr;
  if (!ds)
    return {};
  const QVariant value =
      ds->Value(m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
  if (value.metaType().id() != QMetaType::QByteArray)
    return {};
  QImage picture;
  if (!picture.loadFromData(value.toByteArray()) || picture.width() <= 0 || picture.height() <= 0)
    return {};
  return picture;
}

QVariant TReport::ReferenceValue(const QString &expr) {
  static const QRegularExpression fieldRef(QStringLiteral("^\\s*([^.\"]+)\\.\"(.*)\"\\s*$"));
  QVariant value;
  if (expr.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
    value = FPageNo;
  else if (expr.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
    value = QString(TotalPagesMark);
  else if (expr.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
    value = FLineNo;
  else if (expr.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
    value = QDate::currentDate();
  else if (expr.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
    value = QTime::currentTime();
  else if (TTotalCall call; FEngine && FEvaluating && ParseTotal(expr, call))
    value = FEngine->TotalValue(FEvaluating, expr);
  else if (const QRegularExpressionMatch m = fieldRef.match(expr); m.hasMatch()) {
    // a double quote inside a field name is written twice
    if (TReportDataSet *ds = FindDataSet(m.captured(1).trimmed()))
      value = ds->Value(m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
  } else if (const int v = IndexOfVariable(expr); v >= 0 && !FVariables[v].Value.isNull()) {
    value = FVariables[v].Value;
  } else if (OnGetValue) {
    OnGetValue(expr, value);
  }
  return value;
}

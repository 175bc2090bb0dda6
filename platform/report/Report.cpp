/*
 * Holds a report as a tree of components and converts it to and from XML templates. Each component
 * describes itself through Properties(), a list of named text getters and setters with defaults:
 * saving writes the ones that differ from their default, loading passes the attributes to the
 * setters in file order. The tree is the QObject parent-child tree, so finding pages, bands, views
 * or names means searching children, and deleting a page deletes what is on it. Loading first
 * builds the new tree under a temporary holder, while a shared depth counter tells data components
 * that a load is running.
 */
#include "platform/report/Report.h"

#include "platform/rtl/SaveFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString BoolText(bool v) {
  return v ? QStringLiteral("true") : QStringLiteral("false");
}
// Text other than "true" in any case or "1" counts as false; nothing is refused.
bool TextBool(const QString &s) {
  return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
}
// Twelve significant digits: 0.1 stays 0.1, a third becomes 0.333333333333. Values are compared
// with their defaults in this form, so a difference beyond the twelfth digit counts as no
// difference.
QString NumberText(double v) {
  return QString::number(v, 'g', 12);
}
// An invalid color becomes the empty text, and TextColor() turns that back into an invalid color.
// Opaque colors are written as #rrggbb, others as #aarrggbb: red with alpha 128 gives #80ff0000.
QString ColorText(const QColor &c) {
  return c.isValid() ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString();
}
QColor TextColor(const QString &s) {
  return s.isEmpty() ? QColor() : QColor::fromString(s);
}

// Wraps typed accessors as text ones, as the builders below do for other types. The default passes
// through the same conversion as the value, which lets WriteProps() compare the two as strings.
// Text that is not a number sets 0, because toInt() returns 0 on failure.
TReportProperty IntProp(const QString &name, std::function<int()> get, std::function<void(int)> set,
                        int def) {
  return {name, [get] { return QString::number(get()); },
          [set](const QString &s) { set(s.toInt()); }, QString::number(def)};
}
TReportProperty RealProp(const QString &name, std::function<double()> get,
                         std::function<void(double)> set, double def) {
  return {name, [get] { return NumberText(get()); }, [set](const QString &s) { set(s.toDouble()); },
          NumberText(def)};
}
TReportProperty BoolProp(const QString &name, std::function<bool()> get,
                         std::function<void(bool)> set, bool def) {
  return {name, [get] { return BoolText(get()); }, [set](const QString &s) { set(TextBool(s)); },
          BoolText(def)};
}
TReportProperty TextProp(const QString &name, std::function<QString()> get,
                         std::function<void(QString)> set, const QString &def = QString()) {
  return {name, get, [set](const QString &s) { set(s); }, def};
}
TReportProperty ColorProp(const QString &name, std::function<QColor()> get,
                          std::function<void(QColor)> set, const QColor &def) {
  return {name, [get] { return ColorText(get()); }, [set](const QString &s) { set(TextColor(s)); },
          ColorText(def)};
}

// The same for a plain field.
TReportProperty IntRef(const QString &name, int &field, int def) {
  // The lambdas refer to the field itself, so a property list must not be used after its component
  // is gone.
  return IntProp(
      name, [&field] { return field; }, [&field](int v) { field = v; }, def);
}
TReportProperty RealRef(const QString &name, double &field, double def) {
  return RealProp(
      name, [&field] { return field; }, [&field](double v) { field = v; }, def);
}
TReportProperty BoolRef(const QString &name, bool &field, bool def) {
  return BoolProp(
      name, [&field] { return field; }, [&field](bool v) { field = v; }, def);
}
TReportProperty TextRef(const QString &name, QString &field) {
  return TextProp(
      name, [&field] { return field; }, [&field](const QString &v) { field = v; });
}
TReportProperty ColorRef(const QString &name, QColor &field, const QColor &def) {
  return ColorProp(
      name, [&field] { return field; }, [&field](QColor v) { field = v; }, def);
}

// The first entry of an alignment table is its default: AlignProp() hands it out as the property's
// default and falls back to it for a value the table lacks. Reordering the entries would change
// what existing templates mean.
const QList<QPair<Qt::Alignment, QString>> &HAlignNames() {
  static const QList<QPair<Qt::Alignment, QString>> names = {
      {Qt::AlignLeft, QStringLiteral("Left")},
      {Qt::AlignHCenter, QStringLiteral("Center")},
      {Qt::AlignRight, QStringLiteral("Right")},
      {Qt::AlignJustify, QStringLiteral("Justify")}};
  return names;
}
const QList<QPair<Qt::Alignment, QString>> &VAlignNames() {
  static const QList<QPair<Qt::Alignment, QString>> names = {
      {Qt::AlignTop, QStringLiteral("Top")},
      {Qt::AlignVCenter, QStringLiteral("Center")},
      {Qt::AlignBottom, QStringLiteral("Bottom")}};
  return names;
}
// Compares whole alignment values, so a combination such as AlignLeft | AlignTop matches no entry
// and reads as the first name. Setting ignores case and throws on an unknown name, which ends the
// load.
TReportProperty AlignProp(const QString &name, const QList<QPair<Qt::Alignment, QString>> &names,
                          std::function<Qt::Alignment()> get,
                          std::function<void(Qt::Alignment)> set) {
  return {name,
          [get, names] {
            for (const auto &n : names)
              if (n.first == get())
                return n.second;
            return names.first().second;
          },
          [set, names](const QString &s) {
            for (const auto &n : names)
              if (n.second.compare(s, Qt::CaseInsensitive) == 0)
                return set(n.first);
            throw EReportError(QStringLiteral("Unknown alignment \"%1\"").arg(s));
          },
          names.first().second};
}

// The size is in pixels, the unit Font.Size uses. Memos start with this font and leave it out when
// saved, so a change here also changes templates that do not name a font.
QFont DefaultMemoFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  return font;
}

// A static inside the function is built at the first call, so components can register from static
// initializers of other source files whatever the order in which those run.
QHash<QString, TReportComponentFactory> &DataComponentFactories() {
  static QHash<QString, TReportComponentFactory> factories;
  return factories;
}

const QList<QPair<TReportBandKind, QString>> &BandKindNames() {
  static const QList<QPair<TReportBandKind, QString>> names = {
      {bkReportTitle, QStringLiteral("ReportTitle")},
      {bkReportSummary, QStringLiteral("ReportSummary")},
      {bkPageHeader, QStringLiteral("PageHeader")},
      {bkPageFooter, QStringLiteral("PageFooter")},
      {bkHeader, QStringLiteral("Header")},
      {bkMasterData, QStringLiteral("MasterData")},
      {bkFooter, QStringLiteral("Footer")},
      {bkDetailData, QStringLiteral("DetailData")},
      {bkSubdetailData, QStringLiteral("SubdetailData")},
      {bkGroupHeader, QStringLiteral("GroupHeader")},
      {bkGroupFooter, QStringLiteral("GroupFooter")}};
  return names;
}

struct TPaperCode {
  int Code;
  QPageSize::PageSizeId Id;
};
// Several codes may share a size: 3 and 17 are both Tabloid. The search goes by code, so that does
// no harm in this direction, but a size would not lead back to one code.
const TPaperCode PaperCodes[] = {{1, QPageSize::Letter},      {3, QPageSize::Tabloid},
                                 {4, QPageSize::Ledger},      {5, QPageSize::Legal},
                                 {6, QPageSize::Statement},   {7, QPageSize::Executive},
                                 {8, QPageSize::A3},          {9, QPageSize::A4},
                                 {11, QPageSize::A5},         {12, QPageSize::JisB4},
                                 {13, QPageSize::JisB5},      {14, QPageSize::Folio},
                                 {15, QPageSize::Quarto},     {16, QPageSize::Imperial10x14},
                                 {17, QPageSize::Tabloid},    {18, QPageSize::Note},
                                 {57, QPageSize::SuperA},     {58, QPageSize::SuperB},
                                 {59, QPageSize::LetterPlus}, {60, QPageSize::A4Plus},
                                 {63, QPageSize::A3Extra},    {64, QPageSize::A5Extra},
                                 {65, QPageSize::B5Extra},    {66, QPageSize::A2},
                                 {70, QPageSize::A6}};

} // namespace

QPageSize PaperCodePageSize(int PaperCode) {
  for (const TPaperCode &p : PaperCodes)
    if (p.Code == PaperCode)
      return QPageSize(p.Id);
  // An invalid size, which callers test with isValid() and take to mean that the page's own width
  // and height count.
  return QPageSize();
}

QString ReportBandKindName(TReportBandKind Kind) {
  for (const auto &n : BandKindNames())
    if (n.first == Kind)
      return n.second;
  return QString();
}

// Kind is written only on a match. The band's Kind property passes its own field here and relies
// on that: an unknown name throws with the old kind still in place.
bool ReportBandKindByName(const QString &Name, TReportBandKind &Kind) {
  for (const auto &n : BandKindNames())
    if (n.second.compare(Name, Qt::CaseInsensitive) == 0) {
      Kind = n.first;
      return true;
    }
  return false;
}

// Registering a type name again replaces its factory. Names are matched with regard to case, as
// they are the element names in templates.
void RegisterReportDataComponent(const QString &TypeName, TReportComponentFactory Factory) {
  DataComponentFactories().insert(TypeName, std::move(Factory));
}

QStringList RegisteredReportDataComponents() {
  // The hash gives its keys in no fixed order; sorting makes the list repeatable.
  QStringList names = DataComponentFactories().keys();
  names.sort();
  return names;
}

// Null for a type nobody registered; ReadChildren() turns that into an error with the line number.
// Otherwise the factory gets the parent that is to own the component.
TReportDataComponent *CreateReportDataComponent(const QString &TypeName, QObject *parent) {
  auto it = DataComponentFactories().constFind(TypeName);
  return it == DataComponentFactories().constEnd() ? nullptr : it.value()(parent);
}

// ---------------------------------------------------------------------------

TReportComponent::TReportComponent(QObject *parent) : QObject(parent) {}

// Derived classes extend this list. Its order is the order of the attributes in a saved template
// and so, on loading, the order in which the setters run. The setters act on the live component
// through this.
TReportProperties TReportComponent::Properties() {
  return {
      TextProp(
          QStringLiteral("Name"), [this] { return Name(); },
          [this](const QString &v) { SetName(v); }),
      IntProp(
          QStringLiteral("Tag"), [this] { return FTag; }, [this](int v) { FTag = v; }, 0),
      RealProp(
          QStringLiteral("Left"), [this] { return FLeft; }, [this](double v) { FLeft = v; }, 0),
      RealProp(
          QStringLiteral("Top"), [this] { return FTop; }, [this](double v) { FTop = v; }, 0),
      RealProp(
          QStringLiteral("Width"), [this] { return FWidth; }, [this](double v) { FWidth = v; }, 0),
      RealProp(
          QStringLiteral("Height"), [this] { return FHeight; }, [this](double v) { FHeight = v; },
          0)};
}

void TReportComponent::SetBounds(double ALeft, double ATop, double AWidth, double AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

QList<TReportComponent *> TReportComponent::Objects() const {
  // Direct children only, in child order. WriteComponent() saves them in this order and recurses
  // for the deeper ones.
  return findChildren<TReportComponent *>(QString(), Qt::FindDirectChildrenOnly);
}

// Walks up the parents. The result is null while a template loads, because the new pages then hang
// under a plain QObject, so setters must not count on a report.
TReport *TReportComponent::Report() const {
  for (QObject *o = parent(); o; o = o->parent())
    if (auto *r = qobject_cast<TReport *>(o))
      return r;
  return nullptr;
}

// Counts up from 1 until a number is free: with MasterData1 and MasterData2 in the report, a new
// master band becomes MasterData3. Bands are named after their kind instead of their type. Outside
// a report there is nothing to collide with and the number is 1.
void TReportComponent::CreateUniqueName() {
  QString base = TypeName();
  if (auto *band = qobject_cast<TReportBand *>(this))
    base = ReportBandKindName(band->Kind());
  TReport *report = Report();
  for (int n = 1;; ++n) {
    const QString name = base + QString::number(n);
    TReportComponent *found = report ? report->FindObject(name) : nullptr;
    // The component's own name does not block it: one already called MasterData1 keeps that name
    // when asked again.
    if (!found || found == this) {
      SetName(name);
      return;
    }
  }
}

TReportProperties TReportView::Properties() {
  TReportProperties list = TReportComponent::Properties();
  // An unset Color has the empty text as its default, so the attribute appears only once a valid
  // color was set.
  list << IntRef(QStringLiteral("Frame"), FFrameTyp, 0)
       << RealRef(QStringLiteral("FrameWidth"), FFrameWidth, 1)
       << ColorRef(QStringLiteral("FrameColor"), FFrameColor, Qt::black)
       << ColorRef(QStringLiteral("Color"), FColor, QColor())
       << BoolRef(QStringLiteral("Stretched"), FStretched, false)
       << TextRef(QStringLiteral("TagStr"), FTagStr);
  return list;
}

TReportMemoView::TReportMemoView(QObject *parent) : TReportView(parent), FFont(DefaultMemoFont()) {}

TReportProperties TReportMemoView::Properties() {
  // The same function fills FFont in the constructor, so a memo read without font attributes
  // really has the defaults they were left out for.
  const QFont def = DefaultMemoFont();
  TReportProperties list = TReportView::Properties();
  // Two setters keep numbers from a template in range: Font.Size is at least 1, as QFont takes
  // only positive pixel sizes, and DisplayFormat.Kind is held to 0 to 2 before it is cast to the
  // enum.
  list << TextRef(QStringLiteral("Text"), FText)
       << TextProp(
              QStringLiteral("Font.Name"), [this] { return FFont.family(); },
              [this](const QString &v) { FFont.setFamily(v); }, def.family())
       << IntProp(
              QStringLiteral("Font.Size"), [this] { return FFont.pixelSize(); },
              [this](int v) { FFont.setPixelSize(std::max(1, v)); }, def.pixelSize())
       << IntProp(
              QStringLiteral("Font.Style"),
              [this] {
                // One bit for each style: bold 1, italic 2, underline 4, strikeout 8. Bold and
                // underlined text is 5.
                return (FFont.bold() ? 1 : 0) | (FFont.italic() ? 2 : 0) |
                       (FFont.underline() ? 4 : 0) | (FFont.strikeOut() ? 8 : 0);
              },
              [this](int v) {
                // All four flags are set from v, so a style whose bit is missing is switched off.
                FFont.setBold(v & 1);
                FFont.setItalic(v & 2);
                FFont.setUnderline(v & 4);
                FFont.setStrikeOut(v & 8);
              },
              0)
       << ColorRef(QStringLiteral("Font.Color"), FFontColor, Qt::black)
       << AlignProp(
              QStringLiteral("HAlign"), HAlignNames(), [this] { return FHAlign; },
              [this](Qt::Alignment v) { FHAlign = v; })
       << AlignProp(
              QStringLiteral("VAlign"), VAlignNames(), [this] { return FVAlign; },
              [this](Qt::Alignment v) { FVAlign = v; })
       << BoolRef(QStringLiteral("WordWrap"), FWordWrap, true)
       << BoolRef(QStringLiteral("AllowExpressions"), FAllowExpressions, true)
       << IntProp(
              QStringLiteral("DisplayFormat.Kind"), [this] { return int(FFormatKind); },
              [this](int v) { FFormatKind = TFormatKind(std::clamp(v, 0, 2)); }, 0)
       << TextRef(QStringLiteral("DisplayFormat.FormatStr"), FFormatStr)
       << ColorRef(QStringLiteral("Highlight.Color"), FHighlightColor, QColor())
       << TextRef(QStringLiteral("Highlight.Condition"), FHighlightCondition)
       << IntRef(QStringLiteral("Font.Charset"), FCharSet, 1);
  return list;
}

TReportRichView::TReportRichView(QObject *parent)
    : TReportView(parent), FDocument(std::make_shared<QTextDocument>()) {
  FDocument->setDocumentMargin(2);
}

TReportRichView::~TReportRichView() = default;

// toHtml() returns a page skeleton even for an empty document. The empty text equals the
// property's default, so an empty view writes no RichText attribute.
QString TReportRichView::RichText() const {
  return FDocument->isEmpty() ? QString() : FDocument->toHtml();
}

// Replaces the whole content, as SetPlainText() does; nothing is appended.
void TReportRichView::SetRichText(const QString &Html) {
  FDocument->setHtml(Html);
}

void TReportRichView::SetPlainText(const QString &Text) {
  FDocument->setPlainText(Text);
}

TReportProperties TReportRichView::Properties() {
  TReportProperties list = TReportView::Properties();
  list << TextProp(
      QStringLiteral("RichText"), [this] { return RichText(); },
      [this](const QString &v) { SetRichText(v); });
  return list;
}

TReportBand::TReportBand(TReportBandKind Kind, QObject *parent)
    : TReportComponent(parent), FKind(Kind) {}

bool TReportBand::IsDataBand() const {
  return FKind == bkMasterData || FKind == bkDetailData || FKind == bkSubdetailData;
}

TReportProperties TReportBand::Properties() {
  TReportProperties list;
  // Kind leads the list, so it is the first attribute in the file. CreateChild() makes a band a
  // MasterData band, and this setter then gives it the real kind before the other properties
  // arrive.
  list << TextProp(
      QStringLiteral("Kind"), [this] { return ReportBandKindName(FKind); },
      [this](const QString &v) {
        if (!ReportBandKindByName(v, FKind))
          throw EReportError(QStringLiteral("Unknown band kind \"%1\"").arg(v));
      },
      QString()); // the band's identity: always written
  list << TReportComponent::Properties();
  list << BoolRef(QStringLiteral("Stretched"), FStretched, false)
       << BoolRef(QStringLiteral("AllowSplit"), FAllowSplit, false)
       << TextRef(QStringLiteral("DataSet"), FDataSetName)
       << IntProp(
              QStringLiteral("RowCount"), [this] { return FRowCount; },
              [this](int v) { FRowCount = std::max(0, v); }, 0)
       << TextRef(QStringLiteral("Condition"), FCondition)
       << BoolRef(QStringLiteral("StartNewPage"), FStartNewPage, false);
  return list;
}

QList<TReportView *> TReportBand::Views() const {
  return findChildren<TReportView *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<TReportDataComponent *> TReportDataPage::Components() const {
  return findChildren<TReportDataComponent *>(QString(), Qt::FindDirectChildrenOnly);
}

TReportPage::TReportPage(QObject *parent) : TReportBasePage(parent) {}

// Takes width and height from the code, turned for landscape: code 9 is A4, so 210 by 297 mm
// upright and 297 by 210 in landscape. A code outside the table is stored too but leaves the
// measures alone, which is how a page keeps a size of its own.
void TReportPage::SetPaperSize(int Value) {
  FPaperSize = Value;
  const QPageSize size = PaperCodePageSize(Value);
  if (!size.isValid())
    return;
  const QSizeF mm = size.size(QPageSize::Millimeter);
  FPaperWidth = FLandscape ? mm.height() : mm.width();
  FPaperHeight = FLandscape ? mm.width() : mm.height();
}

// The measures are swapped only when the orientation really changes; otherwise setting landscape
// twice would turn the page upright again.
void TReportPage::SetLandscape(bool Value) {
  if (Value != FLandscape)
    std::swap(FPaperWidth, FPaperHeight);
  FLandscape = Value;
}

// The index order left, top, right, bottom must match the attribute names in Properties().
void TReportPage::SetMargins(double ALeft, double ATop, double ARight, double ABottom) {
  FMargins[0] = ALeft;
  FMargins[1] = ATop;
  FMargins[2] = ARight;
  FMargins[3] = ABottom;
}

// Builds its list from the start instead of extending the component's: a page has no Left, Top,
// Width or Height, and ReadProps() refuses a template that gives it one. Landscape is written
// straight to its field, since SetLandscape() would swap the measures. Width and height come after
// the paper code, so stored measures overwrite those the code produced.
TReportProperties TReportPage::Properties() {
  TReportProperties list;
  list << TextProp(
              QStringLiteral("Name"), [this] { return Name(); },
              [this](const QString &v) { SetName(v); })
       << IntProp(
              QStringLiteral("Tag"), [this] { return Tag(); }, [this](int v) { SetTag(v); }, 0)
       // Orientation before the paper: reading the paper code sets the size
       // for the orientation already read.
       << BoolRef(QStringLiteral("Landscape"), FLandscape, false)
       << IntProp(
              QStringLiteral("PaperSize"), [this] { return FPaperSize; },
              [this](int v) { SetPaperSize(v); }, 9)
       << RealRef(QStringLiteral("PaperWidth"), FPaperWidth, 210)
       << RealRef(QStringLiteral("PaperHeight"), FPaperHeight, 297);
  // In index order of FMargins. The lambdas below copy i, so each keeps its own margin after the
  // loop has moved on.
  const char *margins[] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
  for (int i = 0; i < 4; ++i)
    list << RealProp(
        QLatin1String(margins[i]), [this, i] { return FMargins[i]; },
        [this, i](double v) { FMargins[i] = v; }, 10);
  list << IntProp(
              QStringLiteral("Columns"), [this] { return FColumns; },
              [this](int v) { FColumns = std::max(0, v); }, 0)
       << RealRef(QStringLiteral("ColumnGap"), FColumnGap, 0)
       << BoolRef(QStringLiteral("PrintOnPreviousPage"), FPrintOnPreviousPage, false);
  return list;
}

QList<TReportBand *> TReportPage::Bands() const {
  return findChildren<TReportBand *>(QString(), Qt::FindDirectChildrenOnly);
}

// The first band of that kind in child order, or null; further bands of the same kind are reached
// through Bands().
TReportBand *TReportPage::FindBand(TReportBandKind Kind) const {
  for (TReportBand *band : Bands())
    if (band->Kind() == Kind)
      return band;
  return nullptr;
}

QList<TReportView *> TReportPage::Views() const {
  return findChildren<TReportView *>(QString(), Qt::FindDirectChildrenOnly);
}

// Gives the upright sheet and leaves the orientation to the caller. A known paper code wins over
// the stored measures; for other codes a landscape page is turned back, so 300 by 200 mm becomes a
// sheet of 200 by 300.
QPageSize TReportPage::PageSize() const {
  const QPageSize known = PaperCodePageSize(FPaperSize);
  if (known.isValid())
    return known;
  const double w = FLandscape ? FPaperHeight : FPaperWidth;
  const double h = FLandscape ? FPaperWidth : FPaperHeight;
  return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
}

// The same rule as TReportPage::PageSize(), applied to the measures the prepared page carries
// itself.
QPageSize TPreparedPage::PageSize() const {
  const QPageSize known = PaperCodePageSize(PaperSize);
  if (known.isValid())
    return known;
  const double w = Landscape ? HeightMm : WidthMm;
  const double h = Landscape ? WidthMm : HeightMm;
  return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
}

// ---------------------------------------------------------------------------

TReport::TReport(QObject *parent) : QObject(parent) {}

TReport::~TReport() = default;

// Report pages and data pages together, in child order, which is also the order in which they are
// saved. Callers that want one sort have to cast.
QList<TReportBasePage *> TReport::Pages() const {
  return findChildren<TReportBasePage *>(QString(), Qt::FindDirectChildrenOnly);
}

// The report owns the page as its child. The parent has to be set before the name is made, because
// CreateUniqueName() finds the names in use through it.
TReportPage *TReport::AddPage() {
  auto *page = new TReportPage(this);
  page->CreateUniqueName();
  return page;
}

// Returns the first data page and adds one only when Create is set; a later call then finds that
// one. Without Create the result can be null.
TReportDataPage *TReport::DataPage(bool Create) {
  for (TReportBasePage *page : Pages())
    if (auto *data = qobject_cast<TReportDataPage *>(page))
      return data;
  if (!Create)
    return nullptr;
  auto *data = new TReportDataPage(this);
  data->SetName(QStringLiteral("Data"));
  return data;
}

// Without the direct-children option the search covers the whole tree: pages, bands, views and
// data components.
QList<TReportComponent *> TReport::AllObjects() const {
  return findChildren<TReportComponent *>();
}

// Ignores case. Names are not forced to be unique by SetName() calls here, so of two equal names
// the first in the tree is returned.
TReportComponent *TReport::FindObject(const QString &Name) const {
  for (TReportComponent *c : AllObjects())
    if (c->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

// A deleted page takes its children along and leaves the report's child list. The data sets from
// AddDataSet() and the file name stay, since neither comes out of the template.
void TReport::Clear() {
  qDeleteAll(Pages());
  FVariables.clear();
  FReportName.clear();
  FDescription.clear();
  FScriptText.clear();
  FTwoPass = false;
}

// Ignores case; -1 when there is no such variable. The index holds only until the list changes.
int TReport::IndexOfVariable(const QString &Name) const {
  for (int i = 0; i < FVariables.size(); ++i)
    if (FVariables[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// A null variant comes back for an unknown name as well as for a variable without a value;
// IndexOfVariable() tells the two apart.
QVariant TReport::Variable(const QString &Name) const {
  const int i = IndexOfVariable(Name);
  return i < 0 ? QVariant() : FVariables[i].Value;
}

// A new variable goes to the end of the list. An existing one keeps its place and the spelling of
// its name; only the value changes.
void TReport::SetVariable(const QString &Name, const QVariant &Value) {
  const int i = IndexOfVariable(Name);
  if (i < 0)
    FVariables.append({Name, Value});
  else
    FVariables[i].Value = Value;
}

// A category is an entry in the variable list whose name starts with a blank and which has no
// value: "Totals" is stored as " Totals". Adding it again changes nothing.
void TReport::AddVariableCategory(const QString &Name) {
  const QString category = Name.startsWith(QLatin1Char(' ')) ? Name : QLatin1Char(' ') + Name;
  if (IndexOfVariable(category) < 0)
    FVariables.append({category, QVariant()});
}

// Null and repeated data sets are ignored, so one RemoveDataSet() is enough to undo several calls.
void TReport::AddDataSet(TReportDataSet *DataSet) {
  if (DataSet && !FDataSets.contains(DataSet))
    FDataSets.append(DataSet);
}

void TReport::RemoveDataSet(TReportDataSet *DataSet) {
  FDataSets.removeAll(DataSet);
}

// Registered data sets come first, then those of the components on data pages. FindDataSet() takes
// the first match, so a registered one wins over a query with the same user name.
QList<TReportDataSet *> TReport::DataSets() const {
  QList<TReportDataSet *> list;
  for (const auto &ds : FDataSets)
    if (ds)
      list << ds.data();
  // Asking a query for its data set also renews the name and source of its link, so a renamed
  // query is listed under its present name.
  for (TReportBasePage *page : Pages())
    if (auto *data = qobject_cast<TReportDataPage *>(page))
      for (TReportDataComponent *c : data->Components())
        if (TReportDataSet *ds = c->DataSet())
          list << ds;
  return list;
}

TReportDataSet *TReport::FindDataSet(const QString &UserName) const {
  for (TReportDataSet *ds : DataSets())
    if (ds->UserName().compare(UserName, Qt::CaseInsensitive) == 0)
      return ds;
  return nullptr;
}

// Only searches the script's text and does not run it. White space is removed first, so "Connected
// := True" is found whatever its spacing and case.
bool TReport::ConnectOnStart() const {
  QString script = FScriptText;
  script.remove(QRegularExpression(QStringLiteral("\\s")));
  return script.contains(QLatin1String("Connected:=True"), Qt::CaseInsensitive);
}

namespace {
// A depth instead of a flag, so that a load inside another does not end the outer one's loading
// state. It is shared by all reports: while one loads, Loading() is true for the components of
// each of them.
int LoadingDepth = 0;
} // namespace

bool TReportDataComponent::Loading() {
  return LoadingDepth > 0;
}

TReportProperties TReportCustomDatabase::Properties() {
  TReportProperties list = TReportComponent::Properties();
  list << TextProp(
              QStringLiteral("DatabaseName"), [this] { return DatabaseName(); },
              [this](const QString &v) { SetDatabaseName(v); })
       << BoolRef(QStringLiteral("LoginPrompt"), FLoginPrompt, false)
       << TextProp(
              QStringLiteral("Params"), [this] { return FParams.join(QLatin1Char('\n')); },
              [this](const QString &v) {
                // Splitting an empty text would give a list with one empty line, so it is turned
                // into an empty list explicitly.
                FParams = v.isEmpty() ? QStringList() : v.split(QLatin1Char('\n'));
              })
       << BoolProp(
              QStringLiteral("Connected"), [this] { return Connected(); },
              [this](bool v) {
                // Reading a template with Connected="true" must not open a database. Outside a
                // load the setter passes the value on at once.
                if (!Loading())
                  SetConnected(v);
              },
              false);
  return list;
}

// The link reaches UpdateParams() through this callback, which captures this; the link must
// therefore not outlive its query.
TReportCustomQuery::TReportCustomQuery(QObject *parent) : TReportDataComponent(parent) {
  FLink.OnUpdateParams = [this] { UpdateParams(); };
}

namespace {

// Parameters in templates: one line each, "name;type;expression" (the
// expression may hold any character but a line break).
QString ParamsText(const QList<TReportQueryParam> &Params) {
  // Line breaks in an expression become blanks, as they would end the entry. Name and type are
  // written as they are, so they must hold neither a semicolon nor a line break.
  QStringList lines;
  for (const TReportQueryParam &p : Params)
    lines << p.Name + u';' + p.DataType + u';' + QString(p.Expression).replace(u'\n', u' ');
  return lines.join(u'\n');
}

// "Id;integer;[Orders.Id]" gives name, type and expression, while "Id" alone gives a name with the
// other two empty. Only the first two semicolons separate, so an expression "a;b" survives. Name
// and type are trimmed, the expression is not, and an entry without a name is dropped.
QList<TReportQueryParam> TextParams(const QString &Text) {
  QList<TReportQueryParam> out;
  for (const QString &line : Text.split(u'\n', Qt::SkipEmptyParts)) {
    const int a = line.indexOf(u';');
    const int b = a < 0 ? -1 : line.indexOf(u';', a + 1);
    TReportQueryParam p;
    p.Name = (a < 0 ? line : line.left(a)).trimmed();
    if (a >= 0)
      p.DataType = (b < 0 ? line.mid(a + 1) : line.mid(a + 1, b - a - 1)).trimmed();
    if (b >= 0)
      p.Expression = line.mid(b + 1);
    if (!p.Name.isEmpty())
      out << p;
  }
  return out;
}

} // namespace

TReportProperties TReportCustomQuery::Properties() {
  TReportProperties list = TReportComponent::Properties();
  list << TextProp(
              QStringLiteral("SQL"), [this] { return SQL(); },
              [this](const QString &v) { SetSQL(v); })
       << TextProp(
              QStringLiteral("Master"), [this] { return FMaster; },
              [this](const QString &v) { SetMaster(v); })
       << TextProp(
              QStringLiteral("Params"), [this] { return ParamsText(FParams); },
              [this](const QString &v) { FParams = TextParams(v); });
  return list;
}

// The link is refreshed at each call, because the query's name and its data set may have changed
// since the last one. The caller gets a pointer to a member and must not delete it.
TReportDataSet *TReportCustomQuery::DataSet() {
  FLink.SetUserName(Name());
  FLink.SetDataSet(QueryDataSet());
  return &FLink;
}

// Searches the queries on the same page first, by exact name, and then the whole report without
// regard to case. A query naming itself as master is passed over, which would otherwise make it
// wait on itself.
TReportCustomQuery *TReportCustomQuery::MasterQuery() const {
  if (FMaster.isEmpty())
    return nullptr;
  // while a template loads the query is not in its report yet: its data
  // page holds the other queries
  if (QObject *page = parent())
    for (auto *q : page->findChildren<TReportCustomQuery *>(QString(), Qt::FindDirectChildrenOnly))
      if (q->Name() == FMaster && q != this)
        return q;
  // If the name belongs to something other than a query, the cast gives null; null differs from
  // this, so it is returned and means no master.
  if (TReport *report = Report())
    if (auto *q = qobject_cast<TReportCustomQuery *>(report->FindObject(FMaster)); q != this)
      return q;
  return nullptr;
}

// Finds the value first and converts it to DataType second. An expression that is one bracketed
// name is looked up in the report: "[Orders.Id]" asks for Orders.Id. "[A]+[B]" has a second
// opening bracket and is taken as plain text, like anything else, with its outer blanks kept. A
// reference outside a report and an empty expression both give null.
QVariant TReportCustomQuery::ParamValue(const TReportQueryParam &Param) const {
  const QString expr = Param.Expression.trimmed();
  QVariant value;
  TReport *report = Report();
  if (expr.size() >= 2 && expr.front() == u'[' && expr.back() == u']' && expr.indexOf(u'[', 1) < 0)
    value = report ? report->ReferenceValue(expr.mid(1, expr.size() - 2).trimmed()) : QVariant();
  else if (!Param.Expression.isEmpty())
    value = Param.Expression;
  // Without a type the value goes out as found, so a looked-up one keeps its own variant type.
  if (value.isNull() || Param.DataType.isEmpty())
    return value;
  const QString type = Param.DataType.toLower();
  if (type == u"integer" || type == u"largeint") {
    bool ok = false;
    // The number is parsed from text, so "12.5" is no integer and gives null instead of being cut
    // to 12.
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
  }
  if (type == u"float") {
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
  }
  if (type == u"boolean")
    return QVariant(TextBool(value.toString()) || value.toString() == u"1");
  // Text is read in ISO form, year-month-day. A value that is not text is left to QVariant's own
  // conversion, which spares it the detour through a string; datetime below works the same way.
  if (type == u"date")
    return value.metaType().id() == QMetaType::QString
               ? QVariant(QDate::fromString(value.toString().trimmed(), Qt::ISODate))
               : QVariant(value.toDate());
  if (type == u"datetime")
    return value.metaType().id() == QMetaType::QString
               ? QVariant(QDateTime::fromString(value.toString().trimmed(), Qt::ISODate))
               : QVariant(value.toDateTime());
  // Type names not handled above all end as text.
  return value.toString();
}

// ---------------------------------------------------------------------------
// Templates

namespace {

const QString RootElement = QStringLiteral("TessalyReport");

// Must run right after writeStartElement(), since attributes cannot follow a child element. What
// equals its default is left out, and on reading the component keeps what its constructor gave it,
// so defaults and constructors have to agree.
void WriteProps(QXmlStreamWriter &w, TReportComponent *c) {
  for (const TReportProperty &p : c->Properties()) {
    if (!p.Stored)
      continue;
    const QString value = p.Get();
    if (value != p.Default)
      w.writeAttribute(p.Name, value);
  }
}

// Writes depth first: the element, its attributes, then its children nested inside. ReadChildren()
// needs the type name to create the same class again.
void WriteComponent(QXmlStreamWriter &w, TReportComponent *c) {
  w.writeStartElement(c->TypeName());
  WriteProps(w, c);
  for (TReportComponent *child : c->Objects())
    WriteComponent(w, child);
  w.writeEndElement();
}

// Runs the setters in the order of the attributes in the file; properties without an attribute are
// not touched. Names must match in case. An unknown one is an error, so a misspelled or foreign
// attribute is reported instead of being lost at the next save.
void ReadProps(QXmlStreamReader &r, TReportComponent *c) {
  const TReportProperties props = c->Properties();
  for (const QXmlStreamAttribute &a : r.attributes()) {
    const QString name = a.name().toString();
    auto it = std::find_if(props.begin(), props.end(),
                           [&](const TReportProperty &p) { return p.Name == name; });
    if (it == props.end())
      throw EReportError(QStringLiteral("Line %1: the object %2 has no property \"%3\"")
                             .arg(r.lineNumber())
                             .arg(c->TypeName(), name));
    it->Set(a.value().toString());
  }
}

// The fixed object types of report pages. Null for any other type, which the caller reports
// together with the line.
TReportComponent *CreateChild(const QString &type, QObject *parent) {
  if (type == QLatin1String("Band"))
    return new TReportBand(bkMasterData, parent);
  if (type == QLatin1String("Memo"))
    return new TReportMemoView(parent);
  if (type == QLatin1String("Rich"))
    return new TReportRichView(parent);
  return nullptr;
}

// readNextStartElement() returns false at the end tag of the current element, so each level of the
// recursion reads its own children and leaves the reader ready for the next sibling.
void ReadChildren(QXmlStreamReader &r, TReportComponent *parent, bool dataPage) {
  while (r.readNextStartElement()) {
    const QString type = r.name().toString();
    TReportComponent *child = nullptr;
    // A data page takes registered component types only; elsewhere the fixed types apply, and a
    // band inside a band is refused by leaving child null. The level below a data component is
    // read with the fixed types again.
    if (dataPage)
      child = CreateReportDataComponent(type, parent);
    else if (!(qobject_cast<TReportBand *>(parent) && type == QLatin1String("Band"))) {
      child = CreateChild(type, parent);
    }
    if (!child)
      throw EReportError(
          QStringLiteral("Line %1: unknown object type \"%2\"").arg(r.lineNumber()).arg(type));
    // The reader has an element's attributes only until it moves on, so they are read before the
    // children.
    ReadProps(r, child);
    ReadChildren(r, child, false);
  }
}

} // namespace

// Header fields, variables and script are left out when empty; LoadFromXml() starts from the same
// empty values, so leaving them out loses nothing.
QByteArray TReport::SaveToXml() const {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement(RootElement);
  w.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
  if (!FReportName.isEmpty())
    w.writeAttribute(QStringLiteral("Name"), FReportName);
  if (!FDescription.isEmpty())
    w.writeAttribute(QStringLiteral("Description"), FDescription);
  if (FTwoPass)
    w.writeAttribute(QStringLiteral("TwoPass"), BoolText(true));
  if (!FVariables.isEmpty()) {
    w.writeStartElement(QStringLiteral("Variables"));
    for (const TReportVariable &v : FVariables) {
      w.writeStartElement(QStringLiteral("Variable"));
      w.writeAttribute(QStringLiteral("Name"), v.Name);
      // A missing Value attribute stands for a null value, as categories have, and differs from an
      // empty one; LoadFromXml() checks with hasAttribute(). Types are not kept: the number 5
      // comes back as the text "5".
      if (!v.Value.isNull())
        w.writeAttribute(QStringLiteral("Value"), v.Value.toString());
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  if (!FScriptText.isEmpty())
    w.writeTextElement(QStringLiteral("Script"), FScriptText);
  for (TReportBasePage *page : Pages())
    WriteComponent(w, page);
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

void TReport::LoadFromXml(const QByteArray &Xml) {
  // Everything is read into a holder first, so that a broken template
  // leaves the report as it was.
  QObject holder;
  QList<TReportVariable> variables;
  QString name, description, script;
  bool twoPass = false;
  QXmlStreamReader r(Xml);
  ++LoadingDepth;
  // Takes the count back on each way out, exceptions included; otherwise a failed load would leave
  // Loading() true for good.
  struct TLoaded {
    ~TLoaded() { --LoadingDepth; }
  } loaded;
  try {
    if (!r.readNextStartElement() || r.name() != RootElement)
      throw EReportError(
          r.hasError()
              ? QStringLiteral("The file is not a report template: %1").arg(r.errorString())
              : QStringLiteral("The file is not a report template"));
    const QXmlStreamAttributes root = r.attributes();
    name = root.value(QStringLiteral("Name")).toString();
    description = root.value(QStringLiteral("Description")).toString();
    twoPass = TextBool(root.value(QStringLiteral("TwoPass")).toString());
    while (r.readNextStartElement()) {
      // Refers to the reader's own text, so it is compared and used before the reader moves on.
      const auto element = r.name();
      if (element == QLatin1String("Variables")) {
        while (r.readNextStartElement()) {
          if (r.name() != QLatin1String("Variable"))
            throw EReportError(QStringLiteral("Line %1: unknown element \"%2\"")
                                   .arg(r.lineNumber())
                                   .arg(r.name().toString()));
          const QXmlStreamAttributes a = r.attributes();
          variables.append({a.value(QStringLiteral("Name")).toString(),
                            a.hasAttribute(QStringLiteral("Value"))
                                ? QVariant(a.value(QStringLiteral("Value")).toString())
                                : QVariant()});
          // Goes past the end of the element, so that the next call finds the following Variable
          // and not something nested in this one.
          r.skipCurrentElement();
        }
      } else if (element == QLatin1String("Script")) {
        script = r.readElementText();
      } else if (element == QLatin1String("Page") || element == QLatin1String("DataPage")) {
        // Kept in a variable because it is needed again after the reader has moved: ReadChildren()
        // chooses the permitted types by it.
        const bool data = element == QLatin1String("DataPage");
        TReportComponent *page = data
                                     ? static_cast<TReportComponent *>(new TReportDataPage(&holder))
                                     : new TReportPage(&holder);
        ReadProps(r, page);
        ReadChildren(r, page, data);
      } else {
        throw EReportError(QStringLiteral("Line %1: unknown element \"%2\"")
                               .arg(r.lineNumber())
                               .arg(element.toString()));
      }
    }
    // The loop also ends when the XML is malformed, since readNextStartElement() returns false for
    // that as well. Only hasError() tells a template read to its end from one that broke off.
    if (r.hasError())
      throw EReportError(QStringLiteral("The report template is damaged (line %1): %2")
                             .arg(r.lineNumber())
                             .arg(r.errorString()));
  } catch (const EReportError &e) {
    // If the reader itself failed, its error replaces the one caught, so the message gives the
    // line and the damage in the XML instead of a consequence of it.
    if (r.hasError())
      throw EReportError(QStringLiteral("The report template is damaged (line %1): %2")
                             .arg(r.lineNumber())
                             .arg(r.errorString()));
    throw;
  }
  // The old content goes only here, after the last statement that can throw an EReportError.
  Clear();
  for (QObject *page : holder.children())
    page->setParent(this);
  FVariables = variables;
  FReportName = name;
  FDescription = description;
  FScriptText = script;
  FTwoPass = twoPass;
}

void TReport::SaveToFile(const QString &FileName) const {
  QSaveFile file(FileName);
  // The steps are chained with ||, so the first that fails skips the rest. QSaveFile writes to a
  // temporary file, and without a commit the old template stays in place.
  if (!file.open(QIODevice::WriteOnly) || !WriteWholeBytes(file, SaveToXml()) ||
      !CommitSaveFile(file))
    throw EReportError(
        QStringLiteral("Cannot write the report file %1: %2").arg(FileName, file.errorString()));
}

void TReport::LoadFromFile(const QString &FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EReportError(
        QStringLiteral("Cannot read the report file %1: %2").arg(FileName, file.errorString()));
  // A read that fails ends the bytes early, as the end of the file would:
  // what was read so far (often nothing) is no broken template.
  const QByteArray xml = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EReportError(
        QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, file.errorString()));
  try {
    LoadFromXml(xml);
  } catch (const EReportError &e) {
    // LoadFromXml() sees only bytes, so the file name is put in front of its message here.
    throw EReportError(FileName + QStringLiteral(": ") + e.Message());
  }
  // Set only after a successful load; when loading throws, the report keeps the file name it had.
  FFileName = FileName;
}

/*
 * Saves a diagram as XML and loads it back, with the plain TvDBDFileModel as the middle form
 * between text and live model. On saving, DiagramOfModel copies the model's pages and visible
 * objects into that form and WriteDiagramXml turns it into text. On loading, LoadFromStream picks
 * the XML or the older binary reader by the first byte, and ApplyDiagram rebuilds the model from
 * the result. The order matters there: the text is parsed whole, then the database is asked, and
 * only then is the model cleared. A relation's line is turned round on the way out and back on the
 * way in, so the two directions must be changed together. While XML is being read, a thread-local
 * flag tells the text conversion whether control characters were replaced.
 */
#include "designer/persist/vDBDPersist.h"

#include "designer/engine/vDBDUpdateBracket.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------
// Values

QString RatioToText(double value) {
  // TextToRatio refuses NaN and infinity, so writing one would make a file that cannot be read
  // again; the middle of the side is written instead.
  if (!std::isfinite(value))
    value = 0.5;
  // Fixed notation with "." and without an exponent, trailing zeros
  // dropped, with the digits that read back as the same number (a line's
  // end point is computed from it and must land where it was).
  QString text;
  // Takes the fewest digits, from 15 up, that read back exactly: 0.5 passes at once as
  // 0.500000000000000, while one third fails with 15 threes and passes with 16.
  for (int digits = 15; digits <= 40; ++digits) {
    text = QString::number(value, 'f', digits);
    if (text.toDouble() == value)
      break;
  }
  // Only zeros behind a decimal point may go, or 10 would become 1. 1.000000000000000 is cut to
  // "1." and then to "1".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0')))
      text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
      text.chop(1);
  }
  // Negative zero compares equal to zero in the loop above and would otherwise keep its sign in
  // the file.
  if (text == QLatin1String("-0"))
    text = QStringLiteral("0");
  return text;
}

// Takes a decimal comma as well as a point, so "0,25" reads as 0.25, while "1,234.5" ends up with
// two points and is refused. On false, value keeps what it held; empty text gives false too.
bool TextToRatio(const QString &text, double &value) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

namespace {

// Indexed by TvDBDObjectType when DiagramOfModel writes the styles, so the entries must stand in
// the order of that enumeration. A changed spelling would also cut off the styles of files already
// saved, since loading finds them by name.
const char *const kStyleNames[vdbdObjectTypeCount] = {
    "Page",  "Relation",   "Table",      "View",          "Function",     "Procedure",
    "Selected", "Field",   "PrimaryKey", "ForeignKey",    "AutoIncrement", "NotNullField",
    "UniqueField", "Comment"};

// Joining here and splitting in ListOfCommaText both go through TStringList, so that one set of
// rules for separators applies in both directions.
QString CommaTextOf(const QStringList &names) {
  TStringList list;
  for (const QString &n : names)
    list.Add(n);
  return list.CommaText();
}

QStringList ListOfCommaText(const QString &text) {
  TStringList list;
  list.SetCommaText(text);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names << list[i];
  return names;
}

// These two words are what TXmlElement::Bool looks for first when the file is read back.
QString BoolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// ---------------------------------------------------------------------------
// Writing

class TXmlOut {
public:
  // FBuffer has to be declared before FWriter: members are set up in the order of declaration, and
  // the writer needs the finished buffer. The writer does not own the buffer, which is why both
  // are freed on their own.
  TXmlOut() : FBuffer(xmlBufferCreate()), FWriter(xmlNewTextWriterMemory(FBuffer, 0)) {
    if (!FWriter)
      throw EvDBDFileError(QStringLiteral("The diagram text cannot be made."));
    // No encoding is named, and XML without one counts as UTF-8, the form in which Attr hands over
    // its values.
    Check(xmlTextWriterStartDocument(FWriter, "1.0", nullptr, nullptr));
  }
  // The writer goes first because freeing it still flushes into the buffer. After Finish it is
  // null and only the buffer is left to free.
  ~TXmlOut() {
    if (FWriter)
      xmlFreeTextWriter(FWriter);
    xmlBufferFree(FBuffer);
  }
  // Each Start needs its End, and the attributes must come between Start and the first child: once
  // a child has been written, libxml2 refuses an attribute on the parent and Check raises the
  // error.
  void Start(const char *name) { Check(xmlTextWriterStartElement(FWriter, BAD_CAST name)); }
  void End() { Check(xmlTextWriterEndElement(FWriter)); }
  void Attr(const char *name, const QString &value) {
    // The writer turns line breaks, tabs and markup characters into
    // character references, so that every text reads back as it was.
    Check(xmlTextWriterWriteAttribute(FWriter, BAD_CAST name,
                                      BAD_CAST value.toUtf8().constData()));
  }
  void Attr(const char *name, int value) { Attr(name, QString::number(value)); }
  void Attr(const char *name, bool value) { Attr(name, BoolText(value)); }
  // Without this overload a string literal would be written as "true", because a pointer converts
  // to bool more readily than to QString.
  void Attr(const char *name, const char *value) { Attr(name, QString::fromLatin1(value)); }
  // Can be called once, as the last step. Freeing the writer flushes what it still holds, so this
  // must come before the buffer is read; the null afterwards keeps the destructor from freeing it
  // twice. The bytes are copied out, so the result outlives the buffer.
  QByteArray Finish() {
    Check(xmlTextWriterEndDocument(FWriter));
    xmlFreeTextWriter(FWriter);
    FWriter = nullptr;
    return QByteArray(reinterpret_cast<const char *>(FBuffer->content), int(FBuffer->use));
  }

private:
  // The writer functions of libxml2 return a byte count, or a negative number on failure, so zero
  // is no error.
  static void Check(int rc) {
    if (rc < 0)
      throw EvDBDFileError(QStringLiteral("The diagram text cannot be written."));
  }
  xmlBufferPtr FBuffer;
  xmlTextWriterPtr FWriter;
};

// Adds to the element that is open at the moment. All six attributes are written each time,
// because TXmlElement::Visual drops the whole set when one of them is missing or empty.
void WriteVisual(TXmlOut &out, const TVisualInfo &v) {
  out.Attr("FontColor", v.FontColor);
  out.Attr("FontSize", v.FontSize);
  out.Attr("FontStyle", v.FontStyle);
  out.Attr("FontName", v.FontName);
  out.Attr("PenColor", v.PenColor);
  out.Attr("BrushColor", v.BrushColor);
}

// Indexed by TvDBDFileBoxKind, both here and in ReadPage, which runs over it from fbTable to
// fbComment. The order must match that enumeration, or boxes would come back as another kind.
const char *const kBoxElements[] = {"Table", "View", "StoredProc", "StoredFunc", "Comment"};

void WriteTable(TXmlOut &out, const TvDBDFileTable &t) {
  // Writes a box as attributes followed by "Attribute" children. The children carry no mark of
  // what they are: the first is the caption, the second the frame and the rest are columns, and
  // ReadTable counts on this order.
  out.Start(kBoxElements[t.Kind]);
  switch (t.Kind) {
  case fbTable:
    out.Attr("Name", t.Name);
    out.Attr("GUID", t.GUID);
    out.Attr("PointLX", t.X);
    out.Attr("PointLY", t.Y);
    out.Attr("WidthL", t.Width);
    out.Attr("HeightL", t.Height);
    out.Attr("HideSubItems", t.HideSubItems);
    break;
  case fbComment:
    out.Attr("GUID", t.GUID);
    out.Attr("PointLX", t.X);
    out.Attr("PointLY", t.Y);
    out.Attr("WidthL", t.Width);
    out.Attr("HeightL", t.Height);
    out.Attr("Comments", t.Comments);
    break;
  default:
    out.Attr("GUID", t.GUID);
    out.Attr("Name", t.Name);
    out.Attr("PointLX", t.X);
    out.Attr("PointLY", t.Y);
    out.Attr("WidthL", t.Width);
    out.Attr("HeightL", t.Height);
    out.Attr("BodySQL", t.BodySQL);
    // Procedures and views share this branch but have no return type; ReadTable gives them an
    // empty text for it.
    if (t.Kind == fbStoredFunc)
      out.Attr("ReturnDataType", t.ReturnDataType);
    break;
  }
  WriteVisual(out, t.Visual);
  // The caption's and the frame's styles, then one element per item.
  for (const TVisualInfo *v : {&t.Caption, &t.Frame}) {
    // Written even when there is nothing special in them. If one were left out, ReadTable would
    // take the first column for a style and lose it.
    out.Start("Attribute");
    WriteVisual(out, *v);
    out.End();
  }
  if (t.Kind != fbComment)
    for (const TvDBDFileColumn &c : t.Columns) {
      out.Start("Attribute");
      out.Attr("GUID", c.GUID);
      out.Attr("Name", c.Name);
      out.Attr("DataType", c.DataType);
      // Key and null flags are written for tables, the two parameter numbers for procedures and
      // functions, and neither for views. ReadTable fills the gaps with false and 0.
      if (t.Kind == fbTable) {
        out.Attr("NotNull", c.NotNull);
        out.Attr("PrimaryKey", c.PrimaryKey);
        out.Attr("Unique", c.Unique);
      } else if (t.Kind != fbView) {
        out.Attr("AttrType", c.AttrType);
        out.Attr("ParamType", c.ParamType);
      }
      WriteVisual(out, c.Visual);
      out.End();
    }
  out.End();
}

// The caller has to write "PointsCount" before this, with the size of the same list, since
// ReadPoints refuses a count larger than the number of points it finds.
void WritePoints(TXmlOut &out, const QList<QPoint> &points) {
  for (const QPoint &p : points) {
    out.Start("Point");
    out.Attr("PointLX", p.x());
    out.Attr("PointLY", p.y());
    out.End();
  }
}

void WriteVirtualRelation(TXmlOut &out, const TvDBDFileVirtualRelation &r) {
  out.Start("VirtualRelation");
  out.Attr("GUID", r.GUID);
  out.Attr("RelName", r.RelName);
  out.Attr("PointLX", r.X);
  out.Attr("PointLY", r.Y);
  out.Attr("PKTable", r.PKTable);
  out.Attr("RefTableName", r.RefTableName);
  // A list of names goes into one attribute here, while a real relation writes its column pairs as
  // child elements.
  out.Attr("RefFieldNames", CommaTextOf(r.RefFieldNames));
  out.Attr("RefDatabaseName", r.RefDatabaseName);
  out.Attr("FieldNames", CommaTextOf(r.FieldNames));
  out.Attr("BeginSide", r.BeginSide);
  out.Attr("BeginRatio", RatioToText(r.BeginRatio));
  out.Attr("EndSide", r.EndSide);
  out.Attr("EndRatio", RatioToText(r.EndRatio));
  out.Attr("PointsCount", int(r.Points.size()));
  WritePoints(out, r.Points);
  out.End();
}

// The attribute names do not match the roles in the model: DiagramOfModel puts the child table,
// which holds the foreign key, into PKTable and the parent into FKTable. Existing files depend on
// this, so a swap here would need one in the loading code as well.
void WriteRelation(TXmlOut &out, const TvDBDFileRelation &r) {
  out.Start("Relation");
  out.Attr("GUID", r.GUID);
  out.Attr("Name", r.Name);
  out.Attr("DisplayName", r.DisplayName);
  out.Attr("PointLX", r.X);
  out.Attr("PointLY", r.Y);
  out.Attr("PKTable", r.PKTable);
  out.Attr("FKTable", r.FKTable);
  out.Attr("BeginSide", r.BeginSide);
  out.Attr("BeginRatio", RatioToText(r.BeginRatio));
  out.Attr("EndSide", r.EndSide);
  out.Attr("EndRatio", RatioToText(r.EndRatio));
  out.Attr("RelationType", r.RelationType);
  out.Attr("PartParent", r.PartParent);
  out.Attr("PartChild", r.PartChild);
  out.Attr("ChildCardinalityType", r.ChildCardinalityType);
  out.Attr("ChildCardinality", r.ChildCardinality);
  out.Attr("PointsCount", int(r.Points.size()));
  // The first of each pair is the key's own column in the child table, although it is written as
  // "ParentAttribute"; the second is the column it refers to.
  for (const auto &[parent, child] : r.Links) {
    out.Start("RelationLink");
    out.Attr("ParentAttribute", parent);
    out.Attr("ChildAttribute", child);
    out.End();
  }
  WritePoints(out, r.Points);
  out.End();
}

void WritePage(TXmlOut &out, const TvDBDFilePage &page) {
  out.Start("ModelPage");
  out.Attr("GUID", page.GUID);
  out.Attr("Name", page.Name);
  out.Start("Options");
  out.Attr("Notation", page.Notation);
  out.Attr("ShowEntIcons", page.ShowEntIcons);
  out.Attr("ShowAttrIcons", page.ShowAttrIcons);
  out.Attr("BringFocusedToFront", page.BringFocusedToFront);
  out.Attr("DrawPKFirst", page.DrawPKFirst);
  out.Attr("ShowOnlyNames", page.ShowOnlyNames);
  out.Attr("DrawFKNames", page.DrawFKNames);
  out.Attr("ShowAttrInfo", page.ShowAttrInfo);
  if (page.HasPrintOptions) {
    const TvDBDPrintOptions &p = page.Print;
    // ReadPage takes a filled "PrnLeftMargin" as the sign that print settings are present, so this
    // one may not be left out while the others are written.
    out.Attr("PrnLeftMargin", p.LeftMargin);
    out.Attr("PrnRightMargin", p.RightMargin);
    out.Attr("PrnTopMargin", p.TopMargin);
    out.Attr("PrnBottomMargin", p.BottomMargin);
    out.Attr("PrnPrintZoom", p.PrintZoom);
    out.Attr("PrnPagesHorz", p.PagesHorz);
    out.Attr("PrnPagesVert", p.PagesVert);
    out.Attr("PrnTopColAlign", p.TopColAlign);
    out.Attr("PrnBotColAlign", p.BotColAlign);
    out.Attr("PrnPageFrom", p.PageFrom);
    out.Attr("PrnPageTo", p.PageTo);
    out.Attr("PrnTopColText", p.TopColText);
    out.Attr("PrnBotColText", p.BotColText);
    out.Attr("PrnPrintSelected", p.PrintSelected);
    out.Attr("PrnPrintAllPages", p.PrintAllPages);
    out.Attr("PrnPageArrange", p.PageArrange);
    out.Attr("PrnShowBounds", p.ShowBounds);
    out.Attr("PrnSkipEmptyPages", p.SkipEmptyPages);
  }
  for (const TvDBDFileStyle &s : page.Styles) {
    out.Start("Style");
    out.Attr("Object", s.Object);
    out.Start("Colors");
    out.Attr("Color", s.Color);
    out.Attr("TextColor", s.TextColor);
    out.End();
    out.Start("Font");
    out.Attr("Name", s.FontName);
    out.Attr("Size", s.FontSize);
    out.End();
    out.End();
  }
  out.Start("Grid");
  out.Attr("DrawGrid", page.DrawGrid);
  out.Attr("SnapToGrid", page.SnapToGrid);
  out.Attr("GridXSize", page.GridXSize);
  out.Attr("GridYSize", page.GridYSize);
  out.End();
  out.Start("Area");
  out.Attr("MinX", page.Area.Left);
  out.Attr("MinY", page.Area.Top);
  out.Attr("MaxX", page.Area.Right);
  out.Attr("MaxY", page.Area.Bottom);
  out.End();
  out.End(); // Options
  // An empty list writes no element at all, and ReadPage reads the missing element as an empty
  // list.
  if (!page.ViewPorts.isEmpty()) {
    out.Start("ViewPorts");
    for (const TvDBDFileViewPort &v : page.ViewPorts) {
      out.Start("ViewPort");
      out.Attr("Zoom", v.Zoom);
      out.Attr("XOrg", v.XOrg);
      out.Attr("YOrg", v.YOrg);
      out.Attr("Name", v.Name);
      out.End();
    }
    out.End();
  }
  // The order of the elements is the order of the objects on the page. Each entry names a list and
  // an index in it, so an object that stands in a list but not in Order does not reach the file.
  if (!page.Order.isEmpty()) {
    out.Start("PageMetadata");
    for (const TvDBDFileObject &o : page.Order) {
      if (o.Kind == TvDBDFileObject::Box)
        WriteTable(out, page.Tables[o.Index]);
      else if (o.Kind == TvDBDFileObject::Relation)
        WriteRelation(out, page.Relations[o.Index]);
      else
        WriteVirtualRelation(out, page.VirtualRelations[o.Index]);
    }
    out.End();
  }
  out.End();
}

// ---------------------------------------------------------------------------
// Reading

// Control characters other than tab, line feed and carriage return are not
// allowed in XML, yet the writer puts those of a text (a comment pasted with
// a vertical tab, a name that holds one) into the file as they are. While
// such a file is parsed each stands in as the noncharacter U+FDD0 plus its
// code, which no diagram text holds otherwise, and the texts read take the
// control characters back.
constexpr char16_t kControlStandIn = 0xFDD0;
// Set by ReadDiagramXml for the length of one reading and looked at by XmlText. Being
// thread-local, it does not affect a reading that runs in another thread at the same time.
thread_local bool tControlStandIns = false;

// Looks at single bytes of UTF-8. The bytes of a multi-byte character are all 0x80 or above, so
// none of them is mistaken for a control character. A zero byte does not count as one.
bool IsStrayControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0 && u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

// The text with its stray control characters standing in; the text itself
// when it has none, or when it holds one of the stand-ins already (it is
// then refused as it is).
QByteArray WithControlStandIns(const QByteArray &text, bool &replaced) {
  replaced = false;
  // The usual case: nothing is copied and the longer search below is spared.
  if (std::none_of(text.begin(), text.end(), IsStrayControl))
    return text;
  for (int c = 1; c < 0x20; ++c)
    if (text.contains(QString(QChar(char16_t(kControlStandIn + c))).toUtf8()))
      return text;
  QByteArray result;
  result.reserve(text.size() + 64);
  for (char c : text) {
    if (IsStrayControl(c))
      result += QString(QChar(char16_t(kControlStandIn + static_cast<unsigned char>(c)))).toUtf8();
    else
      result += c;
  }
  replaced = true;
  return result;
}

QString XmlText(const xmlChar *text) {
  QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
  // Without the flag a character in this range is the file's own and stays. U+FDD0 itself is left
  // out of the range because it would stand for a zero byte, which is never replaced.
  if (tControlStandIns)
    for (QChar &ch : result)
      if (ch.unicode() > kControlStandIn && ch.unicode() < kControlStandIn + 0x20)
        ch = QChar(char16_t(ch.unicode() - kControlStandIn));
  return result;
}

// One element and the typed reading of its attributes: a required value
// that is missing, empty or does not convert raises EvDBDFileError naming
// the element, the attribute and the line.
class TXmlElement {
public:
  // Only points into the parsed document and owns nothing, so copies are cheap, but none may be
  // used after the document is freed. ReadDiagramXml keeps the document until the whole file model
  // is filled.
  explicit TXmlElement(xmlNodePtr node) : FNode(node) {}

  QString Name() const { return XmlText(FNode->name); }
  // Needed beside Text, which gives an empty string both for a missing attribute and for an empty
  // one.
  bool Has(const char *attr) const { return xmlHasProp(FNode, BAD_CAST attr) != nullptr; }
  QString Text(const char *attr) const {
    xmlChar *value = xmlGetProp(FNode, BAD_CAST attr);
    if (!value)
      return QString();
    // xmlGetProp hands out a copy that belongs to the caller, so it is converted first and then
    // given back with xmlFree.
    const QString text = XmlText(value);
    xmlFree(value);
    return text;
  }
  // The absent value applies to a missing attribute, and to an empty one
  // unless strictEmpty.
  int Int(const char *attr, std::optional<int> absent = std::nullopt,
          bool strictEmpty = false) const {
    const QString text = Text(attr);
    // With strictEmpty an empty attribute passes this test and fails below as "is not an integer".
    // So BeginSide="" on a virtual relation is refused, while a missing BeginSide gives 0.
    if (!Has(attr) || (text.isEmpty() && !strictEmpty)) {
      if (absent)
        return *absent;
      Fail(attr, QStringLiteral("is missing"));
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
      Fail(attr, QStringLiteral("is not an integer: \"%1\"").arg(text));
    return value;
  }
  // Blank text counts as missing here, whether the attribute is absent, empty or made of spaces.
  // Without an absent value that raises the error.
  bool Bool(const char *attr, std::optional<bool> absent = std::nullopt) const {
    const QString text = Text(attr).trimmed();
    if (text.isEmpty()) {
      if (absent)
        return *absent;
      Fail(attr, QStringLiteral("is missing"));
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return false;
    // Numbers are taken as well: "0" is false and any other number, such as "-1" or "1", is true.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
      Fail(attr, QStringLiteral("is not a Boolean: \"%1\"").arg(text));
    return number != 0;
  }
  double Ratio(const char *attr, std::optional<double> absent = std::nullopt) const {
    const QString text = Text(attr);
    // The absent value stands in for a missing attribute only. An empty one goes on to TextToRatio
    // and raises "is missing", even where a default was given, which is stricter than Int.
    if (!Has(attr) && absent)
      return *absent;
    double value = 0;
    if (!TextToRatio(text, value))
      Fail(attr, text.isEmpty() ? QStringLiteral("is missing")
                                : QStringLiteral("is not a number: \"%1\"").arg(text));
    return value;
  }
  // All or nothing: if one of the six attributes is missing or empty, the others are dropped too
  // and the default TVisualInfo comes back. When all are there, a colour or size that is no
  // integer still raises the error.
  TVisualInfo Visual() const {
    TVisualInfo v;
    v.Valid = true;
    for (const char *attr :
         {"FontColor", "FontSize", "FontStyle", "FontName", "PenColor", "BrushColor"})
      if (Text(attr).isEmpty())
        v.Valid = false;
    if (!v.Valid)
      return TVisualInfo();
    v.FontColor = Int("FontColor");
    v.FontSize = Int("FontSize");
    v.FontStyle = Text("FontStyle");
    v.FontName = Text("FontName");
    v.PenColor = Int("PenColor");
    v.BrushColor = Int("BrushColor");
    return v;
  }
  QList<TXmlElement> Children(const char *name = nullptr) const {
    QList<TXmlElement> list;
    // Looks at direct children only and keeps their order. White space between elements forms text
    // nodes of its own, which are passed over, so an indented file reads the same as one on a
    // single line.
    for (xmlNodePtr c = FNode->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE &&
          (!name || xmlStrcmp(c->name, BAD_CAST name) == 0))
        list << TXmlElement(c);
    return list;
  }
  // The first child of that name; an empty element when there is none.
  std::optional<TXmlElement> Child(const char *name) const {
    const QList<TXmlElement> list = Children(name);
    return list.isEmpty() ? std::nullopt : std::optional<TXmlElement>(list.first());
  }
  // Never returns, which is what lets the callers go on below it as if the value were there.
  [[noreturn]] void Fail(const char *attr, const QString &what) const {
    // The three texts go into a single arg call so that they are put in together. With one call
    // after another, a "%3" inside a value from the file would be taken for a place to fill.
    throw EvDBDFileError(QStringLiteral("Line %1: the attribute \"%2\" of the element \"%3\" %4.")
                             .arg(xmlGetLineNo(FNode))
                             .arg(QLatin1String(attr), Name(), what));
  }

private:
  xmlNodePtr FNode;
};

// Reads what WriteTable writes, finding caption, frame and columns by their position among the
// "Attribute" children.
TvDBDFileTable ReadTable(const TXmlElement &e, TvDBDFileBoxKind kind) {
  TvDBDFileTable t;
  t.Kind = kind;
  t.GUID = e.Text("GUID");
  t.X = e.Int("PointLX");
  t.Y = e.Int("PointLY");
  // Tables and comments must state their size. Views, procedures and functions may leave it out
  // and then get 0.
  if (kind == fbTable || kind == fbComment) {
    t.Width = e.Int("WidthL");
    t.Height = e.Int("HeightL");
  } else {
    t.Width = e.Int("WidthL", 0);
    t.Height = e.Int("HeightL", 0);
  }
  if (kind == fbComment)
    t.Comments = e.Text("Comments");
  else
    t.Name = e.Text("Name");
  // For other kinds the attribute is not even looked at, so a bad value there raises no error.
  t.HideSubItems = kind == fbTable && e.Bool("HideSubItems", false);
  t.BodySQL = e.Text("BodySQL");
  t.ReturnDataType = e.Text("ReturnDataType");
  t.Visual = e.Visual();
  const QList<TXmlElement> attributes = e.Children("Attribute");
  // A file with fewer than two of these children is accepted; what is missing keeps the default
  // style.
  if (attributes.size() > 0)
    t.Caption = attributes[0].Visual();
  if (attributes.size() > 1)
    t.Frame = attributes[1].Visual();
  if (kind == fbComment)
    return t;
  // Columns start at the third child, behind caption and frame: five children make three columns.
  for (qsizetype i = 2; i < attributes.size(); ++i) {
    const TXmlElement &a = attributes[i];
    TvDBDFileColumn c;
    c.GUID = a.Text("GUID");
    c.Name = a.Text("Name");
    c.DataType = a.Text("DataType");
    c.NotNull = a.Bool("NotNull", false);
    c.PrimaryKey = a.Bool("PrimaryKey", false);
    c.Unique = a.Bool("Unique", false);
    // Tables and views keep the default values of the column for these two numbers.
    if (kind == fbStoredProc || kind == fbStoredFunc) {
      c.AttrType = a.Int("AttrType", 0);
      c.ParamType = a.Int("ParamType", 0);
    }
    c.Visual = a.Visual();
    t.Columns << c;
  }
  return t;
}

// The count in the attribute decides. With a count of 2 and three "Point" elements the first two
// are read and the third is ignored.
QList<QPoint> ReadPoints(const TXmlElement &e) {
  const int count = e.Int("PointsCount");
  const QList<TXmlElement> points = e.Children("Point");
  // Checked before the loop, which reaches into the list by index up to count.
  if (count < 0 || points.size() < count)
    e.Fail("PointsCount", QStringLiteral("names %1 points, the element holds %2")
                              .arg(count)
                              .arg(points.size()));
  QList<QPoint> list;
  for (int i = 0; i < count; ++i)
    list << QPoint(points[i].Int("PointLX"), points[i].Int("PointLY"));
  return list;
}

TvDBDFileVirtualRelation ReadVirtualRelation(const TXmlElement &e) {
  TvDBDFileVirtualRelation r;
  r.GUID = e.Text("GUID");
  r.RelName = e.Text("RelName");
  r.X = e.Int("PointLX");
  r.Y = e.Int("PointLY");
  r.PKTable = e.Text("PKTable");
  r.RefTableName = e.Text("RefTableName");
  r.RefFieldNames = ListOfCommaText(e.Text("RefFieldNames"));
  r.RefDatabaseName = e.Text("RefDatabaseName");
  r.FieldNames = ListOfCommaText(e.Text("FieldNames"));
  // Sides and ratios may be missing on a virtual relation, giving side 0 and the middle of it, but
  // an empty value is refused. ReadRelation demands all four.
  r.BeginSide = e.Int("BeginSide", 0, true);
  r.BeginRatio = e.Ratio("BeginRatio", 0.5);
  r.EndSide = e.Int("EndSide", 0, true);
  r.EndRatio = e.Ratio("EndRatio", 0.5);
  r.Points = ReadPoints(e);
  return r;
}

TvDBDFileRelation ReadRelation(const TXmlElement &e) {
  TvDBDFileRelation r;
  r.GUID = e.Text("GUID");
  r.Name = e.Text("Name");
  // Has is asked so that an empty display name is kept as empty, and only a file without the
  // attribute falls back to the name.
  r.DisplayName = e.Has("DisplayName") ? e.Text("DisplayName") : r.Name;
  r.X = e.Int("PointLX");
  r.Y = e.Int("PointLY");
  r.PKTable = e.Text("PKTable");
  r.FKTable = e.Text("FKTable");
  r.BeginSide = e.Int("BeginSide");
  r.BeginRatio = e.Ratio("BeginRatio");
  r.EndSide = e.Int("EndSide");
  r.EndRatio = e.Ratio("EndRatio");
  r.RelationType = e.Int("RelationType");
  r.PartParent = e.Int("PartParent");
  r.PartChild = e.Int("PartChild");
  // May be missing, in which case it is 0; the numbers around it are required.
  r.ChildCardinalityType = e.Int("ChildCardinalityType", 0);
  r.ChildCardinality = e.Int("ChildCardinality");
  for (const TXmlElement &link : e.Children("RelationLink"))
    r.Links << qMakePair(link.Text("ParentAttribute"), link.Text("ChildAttribute"));
  r.Points = ReadPoints(e);
  return r;
}

TvDBDFilePage ReadPage(const TXmlElement &e) {
  TvDBDFilePage page;
  page.GUID = e.Text("GUID");
  page.Name = e.Text("Name");
  if (std::optional<TXmlElement> o = e.Child("Options")) {
    // This value and the four after it must be in the file. The three that follow them have
    // defaults, so a file without those still loads.
    page.Notation = o->Int("Notation");
    page.ShowEntIcons = o->Bool("ShowEntIcons");
    page.ShowAttrIcons = o->Bool("ShowAttrIcons");
    page.BringFocusedToFront = o->Bool("BringFocusedToFront");
    page.DrawPKFirst = o->Bool("DrawPKFirst");
    page.ShowOnlyNames = o->Bool("ShowOnlyNames", false);
    page.DrawFKNames = o->Bool("DrawFKNames", false);
    page.ShowAttrInfo = o->Bool("ShowAttrInfo", true);
    // The print settings, when the file has them; each one missing keeps
    // the new page's value.
    if (!o->Text("PrnLeftMargin").isEmpty()) {
      page.HasPrintOptions = true;
      TvDBDPrintOptions &p = page.Print;
      // Must be a number by now, since it was found to be filled. Each line below passes the value
      // already in p as the one to use when its attribute is missing.
      p.LeftMargin = o->Int("PrnLeftMargin");
      p.RightMargin = o->Int("PrnRightMargin", p.RightMargin);
      p.TopMargin = o->Int("PrnTopMargin", p.TopMargin);
      p.BottomMargin = o->Int("PrnBottomMargin", p.BottomMargin);
      p.PrintZoom = o->Int("PrnPrintZoom", p.PrintZoom);
      p.PagesHorz = o->Int("PrnPagesHorz", p.PagesHorz);
      p.PagesVert = o->Int("PrnPagesVert", p.PagesVert);
      p.TopColAlign = o->Int("PrnTopColAlign", p.TopColAlign);
      p.BotColAlign = o->Int("PrnBotColAlign", p.BotColAlign);
      p.PageFrom = o->Int("PrnPageFrom", p.PageFrom);
      p.PageTo = o->Int("PrnPageTo", p.PageTo);
      // Asks whether the attribute is there, not whether it has text: an empty heading in the file
      // is a setting of its own and must replace the default one.
      if (o->Has("PrnTopColText"))
        p.TopColText = o->Text("PrnTopColText");
      if (o->Has("PrnBotColText"))
        p.BotColText = o->Text("PrnBotColText");
      p.PrintSelected = o->Bool("PrnPrintSelected", p.PrintSelected);
      p.PrintAllPages = o->Bool("PrnPrintAllPages", p.PrintAllPages);
      p.PageArrange = o->Bool("PrnPageArrange", p.PageArrange);
      p.ShowBounds = o->Bool("PrnShowBounds", p.ShowBounds);
      p.SkipEmptyPages = o->Bool("PrnSkipEmptyPages", p.SkipEmptyPages);
    }
    for (const TXmlElement &s : o->Children("Style")) {
      TvDBDFileStyle style;
      // Kept as text and not checked here. ApplyDiagram sorts out which names it knows, since
      // files of the earlier scheme use other ones.
      style.Object = s.Text("Object");
      if (std::optional<TXmlElement> c = s.Child("Colors")) {
        style.Color = c->Int("Color");
        style.TextColor = c->Int("TextColor");
      }
      if (std::optional<TXmlElement> f = s.Child("Font")) {
        style.FontName = f->Text("Name");
        style.FontSize = f->Int("Size");
      }
      page.Styles << style;
    }
    if (std::optional<TXmlElement> g = o->Child("Grid")) {
      page.DrawGrid = g->Bool("DrawGrid");
      page.SnapToGrid = g->Bool("SnapToGrid");
      page.GridXSize = g->Int("GridXSize");
      page.GridYSize = g->Int("GridYSize");
      // A grid step of 0 is replaced by 10, for each direction on its own, so a grid of 0 by 25
      // becomes 10 by 25.
      if (page.GridXSize == 0)
        page.GridXSize = 10;
      if (page.GridYSize == 0)
        page.GridYSize = 10;
    }
    if (std::optional<TXmlElement> a = o->Child("Area"))
      page.Area = TRect(a->Int("MinX"), a->Int("MinY"), a->Int("MaxX"), a->Int("MaxY"));
  } else {
    // "Options" as a whole is required, and the message names its first required attribute.
    e.Fail("Notation", QStringLiteral("is missing (no \"Options\")"));
  }
  if (std::optional<TXmlElement> v = e.Child("ViewPorts"))
    for (const TXmlElement &port : v->Children("ViewPort"))
      page.ViewPorts << TvDBDFileViewPort{port.Int("Zoom"), port.Int("XOrg"), port.Int("YOrg"),
                                          port.Text("Name")};
  if (std::optional<TXmlElement> m = e.Child("PageMetadata"))
    for (const TXmlElement &object : m->Children()) {
      const QString kind = object.Name();
      bool box = false;
      for (int k = fbTable; k <= fbComment; ++k)
        if (kind == QLatin1String(kBoxElements[k])) {
          // The index is taken before the table is added, so it is the place the table is about to
          // get: with two tables already read, the third is noted as 2.
          page.Order << TvDBDFileObject{TvDBDFileObject::Box, int(page.Tables.size())};
          page.Tables << ReadTable(object, TvDBDFileBoxKind(k));
          box = true;
        }
      if (box)
        continue;
      // An element of any other name is passed over without an error.
      if (kind == QLatin1String("Relation")) {
        TvDBDFileRelation r = ReadRelation(object);
        if (r.Points.isEmpty())
          continue; // a relation without points is skipped
        // Order gets its entry only after the test for points, so a skipped relation leaves
        // neither an entry nor a gap in the indexes.
        page.Order << TvDBDFileObject{TvDBDFileObject::Relation, int(page.Relations.size())};
        page.Relations << r;
      } else if (kind == QLatin1String("VirtualRelation")) {
        TvDBDFileVirtualRelation r = ReadVirtualRelation(object);
        if (r.Points.isEmpty())
          continue;
        page.Order << TvDBDFileObject{TvDBDFileObject::VirtualRelation,
                                      int(page.VirtualRelations.size())};
        page.VirtualRelations << r;
      }
    }
  return page;
}

// Lets a unique_ptr own the document, so that it is freed as well when a reader further down
// throws.
struct TXmlDocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

} // namespace

QByteArray WriteDiagramXml(const TvDBDFileModel &file) {
  TXmlOut out;
  out.Start("VDBDModel");
  // A negative page number means none and is left out. On reading, a missing one becomes page 0,
  // or -1 when the file has no pages.
  if (file.ActivePage >= 0)
    out.Attr("ActivePage", file.ActivePage);
  out.Attr("Version", 1);
  for (const TvDBDFilePage &page : file.Pages)
    WritePage(out, page);
  out.End();
  return out.Finish();
}

// Goes from cheap tests to dear ones: size, document type, well-formed XML, root element, and then
// the pages. Every failure raises EvDBDFileError, and the caller gets either a complete file model
// or nothing.
TvDBDFileModel ReadDiagramXml(const QByteArray &text) {
  if (text.size() > MaxDiagramFileSize)
    throw EvDBDFileError(QStringLiteral("The diagram file is larger than %1 MB.")
                             .arg(MaxDiagramFileSize / (1024 * 1024)));
  // Outside input: no network, no entity substitution, no document types.
  // Without a document type no entity can be declared, so the parser's own
  // size limits (10 MB on one line, and a diagram is written on one) give
  // way to the file size limit above: a diagram of 1,000 tables is larger.
  if (text.contains("<!DOCTYPE"))
    throw EvDBDFileError(QStringLiteral("A diagram file has no document type declaration."));
  bool standIns = false;
  const QByteArray parsed = WithControlStandIns(text, standIns);
  // Switches the flag on for the rest of the function and off again however it is left, by an
  // exception too. It goes back to off and not to an earlier value, so one reading must not run
  // inside another on the same thread.
  struct TStandIns {
    explicit TStandIns(bool on) { tControlStandIns = on; }
    ~TStandIns() { tControlStandIns = false; }
  } restore(standIns);
  // The last error is kept by libxml2 across calls; without this a message from an earlier parse
  // could be reported for this file.
  xmlResetLastError();
  std::unique_ptr<xmlDoc, TXmlDocFree> doc(
      xmlReadMemory(parsed.constData(), int(parsed.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
  if (!doc) {
    // The parser is told to print nothing, so its message and line are fetched here for the text
    // shown to the user.
    const xmlError *error = xmlGetLastError();
    throw EvDBDFileError(
        error ? QStringLiteral("The diagram file is not well-formed XML (line %1): %2")
                    .arg(error->line)
                    .arg(QString::fromUtf8(error->message).trimmed())
              : QStringLiteral("The diagram file is not well-formed XML."));
  }
  // In another encoding, such as UTF-16, the byte search above does not find the declaration, so
  // the parsed document is asked too. A diagram comment that quotes the words passes both tests,
  // because the writer escapes the opening angle bracket.
  if (doc->intSubset || doc->extSubset)
    throw EvDBDFileError(QStringLiteral("A diagram file has no document type declaration."));
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  if (!root || xmlStrcmp(root->name, BAD_CAST "VDBDModel") != 0)
    throw EvDBDFileError(QStringLiteral("The file is not a diagram: its root element is \"%1\".")
                             .arg(root ? XmlText(root->name) : QString()));
  const TXmlElement model(root);
  TvDBDFileModel file;
  file.ActivePage = model.Int("ActivePage", 0, true);
  // Read for the check alone: text that is no integer raises the error, while any number is
  // accepted and has no further effect.
  model.Int("Version", 1, true);
  for (const TXmlElement &page : model.Children("ModelPage"))
    file.Pages << ReadPage(page);
  // A page number outside the list falls back to the first page: 3 in a file of two pages becomes
  // 0. Without pages it is -1.
  if (file.ActivePage < 0 || file.ActivePage >= file.Pages.size())
    file.ActivePage = file.Pages.isEmpty() ? -1 : 0;
  return file;
}

// ---------------------------------------------------------------------------
// The model

namespace {

// The three flags of a style text: bold, italic, underline.
QString StyleText(TFontStyles style) {
  // Gives three characters in a fixed order, a star for a set flag and a blank for an unset one:
  // bold with underline is "* *". The text is never empty, which matters because
  // TXmlElement::Visual takes an empty one as missing.
  QString text;
  for (TFontStyle f : {fsBold, fsItalic, fsUnderline})
    text += style.testFlag(f) ? QLatin1Char('*') : QLatin1Char(' ');
  return text;
}

// The reverse of StyleText. Only a star sets a flag; any other character, or a text that ends
// early, leaves it unset.
TFontStyles StyleOfText(const QString &text) {
  TFontStyles style;
  const TFontStyle flags[] = {fsBold, fsItalic, fsUnderline};
  for (int i = 0; i < 3; ++i)
    if (i < text.size() && text[i] == QLatin1Char('*'))
      style |= flags[i];
  return style;
}

// An object's deviations from its element style.
TVisualInfo GetVisualInfo(const TvDBDFloatObject *obj) {
  // Fields that agree with the element style keep the defaults of TVisualInfo, so only what
  // differs is filled in. Without an object or an attribute to compare with, all of them stay at
  // their defaults.
  TVisualInfo v;
  const TvDBDObjectAttr *attr = obj ? obj->GetAttribute() : nullptr;
  if (!attr)
    return v;
  const TFont *f = attr->Font();
  if (obj->FontColor() != f->Color())
    v.FontColor = obj->FontColor();
  if (obj->FontSize() != f->Size())
    v.FontSize = obj->FontSize();
  if (obj->FontStyle() != f->Style())
    v.FontStyle = StyleText(obj->FontStyle());
  if (obj->FontName() != f->Name())
    v.FontName = obj->FontName();
  if (obj->PenColor() != attr->PenColor())
    v.PenColor = obj->PenColor();
  if (obj->BrushColor() != attr->BackgroundColor())
    v.BrushColor = obj->BrushColor();
  return v;
}

void ApplyVisualInfo(TvDBDFloatObject *obj, const TVisualInfo &v) {
  if (!v.Valid)
    return;
  TvDBDUpdateBracket<TvDBDFloatObject> bracket(obj);
  // Each field has its own sign for "same as the element style": clNone for colours, 0 or less for
  // the size, "---" for the font style and a blank font name. Those fields are not touched on the
  // object.
  if (v.FontColor != Graphics::clNone)
    obj->SetFontColor(v.FontColor);
  if (v.FontSize > 0)
    obj->SetFontSize(v.FontSize);
  if (v.FontStyle != QLatin1String("---"))
    obj->SetFontStyle(StyleOfText(v.FontStyle));
  if (!v.FontName.trimmed().isEmpty())
    obj->SetFontName(v.FontName);
  if (v.PenColor != Graphics::clNone)
    obj->SetPenColor(v.PenColor);
  if (v.BrushColor != Graphics::clNone)
    obj->SetBrushColor(v.BrushColor);
}

// Comments have no case of their own and would come out as tables. DiagramOfModel calls this for
// table-like boxes only and sets fbComment itself.
TvDBDFileBoxKind BoxKindOf(TvDBDObjectType type) {
  switch (type) {
  case vdbdView:
    return fbView;
  case vdbdProcedure:
    return fbStoredProc;
  case vdbdFunction:
    return fbStoredFunc;
  default:
    return fbTable;
  }
}

// The reverse of BoxKindOf, with comments added. ApplyDiagram uses the result to look an object up
// in the database, so kind and name together decide what is fetched.
TvDBDObjectType ObjectTypeOf(TvDBDFileBoxKind kind) {
  switch (kind) {
  case fbView:
    return vdbdView;
  case fbStoredProc:
    return vdbdProcedure;
  case fbStoredFunc:
    return vdbdFunction;
  case fbComment:
    return vdbdComment;
  default:
    return vdbdTable;
  }
}

// The width and height a table's resize rectangle adds to its box.
constexpr int TableResizeFrameL = 4;

} // namespace

// Takes a snapshot and leaves the model unchanged. Names, columns and keys come from the metadata
// held by the boxes, without asking the database.
TvDBDFileModel DiagramOfModel(const TvDBDModel &model) {
  TvDBDFileModel file;
  // Without a current page this is -1, which WriteDiagramXml leaves out of the file.
  file.ActivePage = model.CurrentPage() ? model.IndexOf(model.CurrentPage()) : -1;
  for (int p = 0; p < model.PagesCount(); ++p) {
    TvDBDCustomModelPage *page = model.GetPages(p);
    TvDBDFilePage fp;
    fp.GUID = page->ObjGUID();
    fp.Name = page->Name();
    const TvDBDCustomModelOptions *options = page->Options();
    // Notation and icon settings exist only on this kind of options. For any other kind the file
    // page keeps its defaults, and these are still written.
    if (const auto *m = qobject_cast<const TvDBDModelOptions *>(options)) {
      fp.Notation = int(m->Notation());
      fp.ShowEntIcons = m->ShowEntIcons();
      fp.ShowAttrIcons = m->ShowAttrIcons();
      fp.DrawPKFirst = m->DrawPKFirst();
      fp.ShowOnlyNames = m->ShowOnlyNames();
      fp.DrawFKNames = m->DrawFKNames();
      fp.ShowAttrInfo = m->ShowAttrInfo();
    }
    fp.BringFocusedToFront = options->BringFocusedToFront();
    if (const auto *modelPage = qobject_cast<const TvDBDModelPage *>(page)) {
      fp.HasPrintOptions = true;
      fp.Print = modelPage->PrintOptions();
    }
    // Writes one style per object type, whether it was changed or not, with the names taken from
    // kStyleNames by the same index.
    for (int i = 0; i < vdbdObjectTypeCount; ++i) {
      const TvDBDObjectAttr *attr = options->Attributes(TvDBDObjectType(i));
      fp.Styles << TvDBDFileStyle{QString::fromLatin1(kStyleNames[i]), attr->BackgroundColor(),
                                  attr->Font()->Color(), attr->Font()->Name(),
                                  attr->Font()->Size()};
    }
    fp.DrawGrid = options->DrawGrid();
    fp.SnapToGrid = options->SnapToGrid();
    fp.GridXSize = options->GridXSize();
    fp.GridYSize = options->GridYSize();
    fp.Area = options->MaxAreaRect();
    for (int v = 0; v < page->ViewPortsCount(); ++v) {
      TvDBDPageViewPort *port = page->ViewPorts(v);
      // View ports without a name are not saved.
      if (!port->Name().isEmpty())
        fp.ViewPorts << TvDBDFileViewPort{port->Zoom(), port->XOrgD(), port->YOrgD(), port->Name()};
    }
    // Objects in page order; hidden ones are not written.
    for (int i = 0; i < page->ObjectsCount(); ++i) {
      TvDBDFloatObject *obj = page->GetObject(i);
      if (!obj->Visible())
        continue;
      if (auto *t = qobject_cast<TvDBDBaseTable *>(obj)) {
        TvDBDFileTable ft;
        ft.Kind = BoxKindOf(t->GetAttributeType());
        ft.Name = t->Name();
        ft.GUID = t->ObjGUID();
        ft.X = t->BasePointL().x();
        ft.Y = t->BasePointL().y();
        ft.Width = t->WidthL();
        ft.Height = t->HeightL();
        ft.HideSubItems = t->HideSubitems();
        const TvDBDEntityMetadata &e = t->Metadata();
        ft.BodySQL = e.BodySQL;
        ft.ReturnDataType = e.ReturnDataType;
        ft.Visual = GetVisualInfo(t);
        for (const TvDBDAttributeMetadata &a : e.Attributes) {
          TvDBDFileColumn c;
          // Column GUIDs are kept by column name, which is also how ApplyDiagram finds the column
          // again.
          c.GUID = t->ColumnGUID(a.Name);
          c.Name = a.Name;
          c.DataType = a.DataType;
          // The metadata says whether nulls are allowed and the file says the opposite, so the
          // value is turned round.
          c.NotNull = !a.Nullable;
          c.PrimaryKey = e.IsInPrimaryKey(a.Name);
          c.Unique = e.IsAlternativeKey(a.Name);
          c.AttrType = int(a.AttrType);
          c.ParamType = int(a.ParamType);
          ft.Columns << c;
        }
        fp.Order << TvDBDFileObject{TvDBDFileObject::Box, int(fp.Tables.size())};
        fp.Tables << ft;
      } else if (auto *c = qobject_cast<TvDBDComment *>(obj)) {
        TvDBDFileTable ft;
        ft.Kind = fbComment;
        ft.GUID = c->ObjGUID();
        ft.X = c->BasePointL().x();
        ft.Y = c->BasePointL().y();
        // A comment is saved with its resize border included, because ApplyDiagram passes this
        // size to SetResizedRect as it is. Tables are saved without theirs and get
        // TableResizeFrameL added on loading. Adding or dropping the border on one side only would
        // make boxes change size with each save and load.
        ft.Width = c->WidthL() + TvDBDComment::ResizeBorderL;
        ft.Height = c->HeightL() + TvDBDComment::ResizeBorderL;
        ft.Comments = c->CommentText();
        ft.Visual = GetVisualInfo(c);
        fp.Order << TvDBDFileObject{TvDBDFileObject::Box, int(fp.Tables.size())};
        fp.Tables << ft;
      } else if (auto *r = qobject_cast<TvDBDRelation *>(obj)) {
        // A line that lacks one of its ends has no table name to save, so it is left out.
        if (!r->ParentTable() || !r->ChildTable())
          continue;
        TvDBDFileRelation fr;
        fr.GUID = r->ObjGUID();
        fr.Name = r->Name();
        fr.DisplayName = r->DisplayName();
        fr.X = r->BasePointL().x();
        fr.Y = r->BasePointL().y();
        // The line runs from the parent here; the file's from the child.
        fr.PKTable = r->ChildTable()->Name();
        fr.FKTable = r->ParentTable()->Name();
        // Begin and end are exchanged for sides and ratios, just as the points below are written
        // last to first. All of these must be turned together, or RestoreFileRoute would put a
        // ratio on the wrong box.
        fr.BeginSide = r->EndSide();
        fr.BeginRatio = r->EndRatio();
        fr.EndSide = r->BeginSide();
        fr.EndRatio = r->BeginRatio();
        fr.RelationType = int(r->RelationType());
        fr.PartParent = int(r->PartParent());
        fr.PartChild = int(r->PartChild());
        fr.ChildCardinalityType = int(r->ChildCardinalityType());
        fr.ChildCardinality = r->ChildCardinality();
        // If the key names fewer referenced columns than its own, value gives an empty name for
        // the missing partner.
        for (qsizetype i = 0; i < r->Key().Columns.size(); ++i)
          fr.Links << qMakePair(r->Key().Columns[i], r->Key().RefColumns.value(i));
        for (int i = r->PointsCount() - 1; i >= 0; --i)
          fr.Points << r->GetPointL(i);
        fp.Order << TvDBDFileObject{TvDBDFileObject::Relation, int(fp.Relations.size())};
        fp.Relations << fr;
      } else if (auto *v = qobject_cast<TvDBDVirtualRelation *>(obj)) {
        // Virtual relations are turned round in the same way as real ones: the child box is named
        // first and the points run from it.
        if (!v->ParentBox() || !v->ChildBox())
          continue;
        TvDBDFileVirtualRelation fv;
        fv.GUID = v->ObjGUID();
        fv.RelName = v->Name();
        fv.X = v->BasePointL().x();
        fv.Y = v->BasePointL().y();
        fv.PKTable = v->ChildBox()->Name();
        fv.RefTableName = v->ParentBox()->Name();
        // These are the parent's columns, matching RefTableName, while FieldNames holds the
        // child's.
        fv.RefFieldNames = v->ParentColumns();
        fv.RefDatabaseName = v->RefDatabaseName();
        fv.FieldNames = v->ChildColumns();
        fv.BeginSide = v->EndSide();
        fv.BeginRatio = v->EndRatio();
        fv.EndSide = v->BeginSide();
        fv.EndRatio = v->BeginRatio();
        for (int i = v->PointsCount() - 1; i >= 0; --i)
          fv.Points << v->GetPointL(i);
        fp.Order << TvDBDFileObject{TvDBDFileObject::VirtualRelation,
                                    int(fp.VirtualRelations.size())};
        fp.VirtualRelations << fv;
      }
    }
    file.Pages << fp;
  }
  return file;
}

namespace {

// A relation of the file whose two tables are on the page with the columns
// it links, but which no foreign key of the database joins any more: the
// key went since the diagram was saved. A relation whose table or column
// went is left out without a word (the table's loss is reported).
bool RelationLostFromDatabase(TvDBDModel &model, TvDBDCustomModelPage *page,
                              const TvDBDFileRelation &fr) {
  // Relations from the binary form come without points, so their loss is never reported.
  if (fr.Points.isEmpty())
    return false;
  TvDBDBaseTable *begin = model.BoxByName(page, vdbdTable, fr.PKTable);
  TvDBDBaseTable *end = model.BoxByName(page, vdbdTable, fr.FKTable);
  if (!begin || !end)
    return false;
  // The first name of a pair belongs to the table in PKTable and the second to the one in FKTable.
  // If either column has gone, the answer is false.
  for (const QPair<QString, QString> &link : fr.Links)
    if (!begin->Metadata().AttributeByName(link.first) ||
        !end->Metadata().AttributeByName(link.second))
      return false;
  // Either way round: a file may name the tables in the other order.
  for (TvDBDRelation *r : model.Relations(page))
    if (r->Name() == fr.Name && r->ChildTable() && r->ParentTable() &&
        ((r->ChildTable() == end && r->ParentTable() == begin) ||
         (r->ChildTable() == begin && r->ParentTable() == end)))
      return false;
  return true;
}

// A line of the file put back on its relation, which runs from the parent:
// the file's runs from the child (fromChild), or, written by an earlier
// version, from the parent. When the file does not tell (nullopt), the ends
// of the points on the sides of the boxes do.
void RestoreFileRoute(TvDBDConnector *line, const QList<QPoint> &points, int beginSide,
                      double beginRatio, int endSide, double endRatio,
                      std::optional<bool> fromChild) {
  // Three cases: true turns the points round and stops there, false takes them as they stand, and
  // nullopt tries them turned round and, if RestoreRoute does not accept that, as they stand.
  if (fromChild.value_or(true)) {
    // A file line of points A, B, C becomes C, B, A, and the end side and ratio are passed first
    // to match.
    const QList<QPoint> reversed(points.crbegin(), points.crend());
    if (line->RestoreRoute(TPointArray(reversed.begin(), reversed.end()), endSide, endRatio,
                           beginSide, beginRatio) ||
        fromChild)
      return;
  }
  line->RestoreRoute(TPointArray(points.begin(), points.end()), beginSide, beginRatio, endSide,
                     endRatio);
}

// Whether a relation of the file names the table that holds the key first,
// as the file does now; earlier versions named the referenced table first.
bool FileRelationFromChild(const TvDBDRelation &r, const TvDBDFileRelation &fr) {
  // With two different tables it is enough to see whether the child is the one named first.
  if (r.ChildTable()->Name() != r.ParentTable()->Name())
    return r.ChildTable()->Name() == fr.PKTable;
  // A table's key to itself: the column pairs tell, the key's own column first.
  return fr.Links.isEmpty() || r.Key().Columns.isEmpty() ||
         fr.Links.first().first.compare(r.Key().Columns.first(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Works in two parts. First every box of the file is looked up in the database, where a failure
// may still end the loading; then the model is cleared and each page is built: options, boxes,
// relations and last the object order. Objects the database no longer has are reported through
// OnError and skipped, and the rest of the diagram still loads.
void ApplyDiagram(TvDBDModel &model, const TvDBDFileModel &file,
                  const TvDBDLoadProgress &progress) {
  // The database's objects, each asked for once.
  using TKey = QPair<int, QString>;
  // An empty optional records that the database does not have the object, so a miss is not asked
  // for again either.
  QHash<TKey, std::optional<TvDBDEntityMetadata>> entities;
  // Kept for the whole file, so a table missing from three pages is reported once.
  QSet<QString> reported, reportedRelations;
  auto entityOf = [&](TvDBDObjectType kind, const QString &name) -> const TvDBDEntityMetadata * {
    const TKey key(int(kind), name);
    auto it = entities.find(key);
    if (it == entities.end()) {
      TvDBDEntityMetadata e;
      const bool found = model.FetchEntity(kind, name, e);
      // The boxes are later looked up by name, so an entity fetched without one gets the name it
      // was asked for.
      if (found && e.Name.isEmpty())
        e.Name = name;
      it = entities.insert(key, found ? std::optional<TvDBDEntityMetadata>(e) : std::nullopt);
    }
    // Points into the hash, so it holds only until the next insertion. In the building part below
    // everything has already been fetched, nothing is inserted any more and the pointers stay
    // good.
    return it->has_value() ? &**it : nullptr;
  };

  // Everything the database is asked happens before the model changes: a
  // lost connection leaves the diagram as it was.
  // The fetches are what takes time: the progress follows them.
  qsizetype total = 0, done = 0;
  for (const TvDBDFilePage &fp : file.Pages)
    total += fp.Tables.size();
  int shown = -1;
  auto step = [&] {
    // Comments count as steps too, although nothing is fetched for them, since total includes
    // them. Three boxes give 33, 66 and 100.
    const int percent = total > 0 ? int(++done * 100 / total) : 100;
    if (progress && percent != shown)
      progress(shown = percent);
  };
  for (const TvDBDFilePage &fp : file.Pages)
    for (const TvDBDFileTable &ft : fp.Tables) {
      if (ft.Kind != fbComment)
        entityOf(ObjectTypeOf(ft.Kind), ft.Name);
      step();
    }
  // Reached when the file has no boxes and step was never called; the progress still has to end at
  // 100.
  if (progress && shown != 100)
    progress(100);

  TvDBDUpdateBracket<TvDBDCustomModel> bracket(&model);
  // The setting found here is put back at the end, so a caller that had undo blocked finds it
  // blocked afterwards.
  const bool undoBlocked = model.UndoBlocked();
  model.SetUndoBlocked(true);
  model.Clear();
  for (const TvDBDFilePage &fp : file.Pages) {
    TvDBDCustomModelPage *page = model.Add();
    // The binary form has no GUIDs; an empty one must not replace what the new page has.
    if (!fp.GUID.isEmpty())
      page->SetObjGUID(fp.GUID);
    page->SetName(fp.Name);
    TvDBDCustomModelOptions *options = page->Options();
    if (auto *m = qobject_cast<TvDBDModelOptions *>(options)) {
      // Any number other than that of mnIE gives mnIDEF1x, so an unknown notation in a file does
      // no harm to the loading.
      m->SetNotation(fp.Notation == int(mnIE) ? mnIE : mnIDEF1x);
      m->SetShowEntIcons(fp.ShowEntIcons);
      m->SetShowAttrIcons(fp.ShowAttrIcons);
      m->SetDrawPKFirst(fp.DrawPKFirst);
      m->SetShowOnlyNames(fp.ShowOnlyNames);
      m->SetDrawFKNames(fp.DrawFKNames);
      m->SetShowAttrInfo(fp.ShowAttrInfo);
    }
    options->SetBringFocusedToFront(fp.BringFocusedToFront);
    // The model keeps the print settings of the last page read.
    if (auto *modelPage = qobject_cast<TvDBDModelPage *>(page)) {
      if (fp.HasPrintOptions)
        modelPage->PrintOptions() = fp.Print;
      model.PrintOptions() = modelPage->PrintOptions();
    }
    // A style's colours and font into an element style; the earlier
    // scheme's "EntitySelected" gives the selection its background only,
    // its "Attr" the columns their font only.
    auto apply = [&](const TvDBDFileStyle &s, TvDBDObjectType type, bool colours, bool fonts) {
      TvDBDObjectAttr *attr = options->Attributes(type);
      if (colours)
        attr->SetBackgroundColor(s.Color);
      TFont font;
      // Starts from a copy of the present font, so whatever the style does not give stays as it
      // was. The attribute then takes the changed font in a single call.
      font.Assign(const_cast<TFont *>(attr->Font()));
      if (colours)
        font.SetColor(s.TextColor);
      // A blank name or a size of 0 or less means that the file gave none, as with a style that
      // has no "Font" element.
      if (fonts && !s.FontName.trimmed().isEmpty())
        font.SetName(s.FontName);
      if (fonts && s.FontSize > 0)
        font.SetSize(s.FontSize);
      attr->SetFont(&font);
    };
    const auto styleNamed = [&](const char *name) -> const TvDBDFileStyle * {
      for (const TvDBDFileStyle &s : fp.Styles)
        if (s.Object.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
          return &s;
      return nullptr;
    };
    // The name "EntitySelected" is the only sign by which the earlier scheme is known. The answer
    // is used again at the end of the page, where the looks of single objects are reset.
    const bool earlierScheme = styleNamed("EntitySelected") != nullptr;
    if (earlierScheme) {
      if (const TvDBDFileStyle *s = styleNamed("Page"))
        apply(*s, vdbdPage, true, true);
      // The earlier scheme had one style for all boxes, which is spread here over the four types.
      if (const TvDBDFileStyle *s = styleNamed("Entity"))
        for (TvDBDObjectType t : {vdbdTable, vdbdView, vdbdFunction, vdbdProcedure})
          apply(*s, t, true, true);
      if (const TvDBDFileStyle *s = styleNamed("EntitySelected"))
        options->Attributes(vdbdSelected)->SetBackgroundColor(s->Color);
      if (const TvDBDFileStyle *s = styleNamed("Attr"))
        for (TvDBDObjectType t : {vdbdField, vdbdAutoIncrement, vdbdNotNullField, vdbdUniqueField,
                                  vdbdPrimaryKey, vdbdForeignKey})
          apply(*s, t, false, true);
    } else {
      for (const TvDBDFileStyle &s : fp.Styles) {
        TvDBDObjectType type;
        // A style whose name is not known is skipped and its type keeps the look of a new page.
        if (StrToVDBDObjectType(s.Object, type))
          apply(s, type, true, true);
      }
    }
    options->SetDrawGrid(fp.DrawGrid);
    options->SetSnapToGrid(fp.SnapToGrid);
    options->SetGridXSize(fp.GridXSize);
    options->SetGridYSize(fp.GridYSize);
    options->SetMaxAreaRect(fp.Area);
    for (const TvDBDFileViewPort &v : fp.ViewPorts)
      page->AddViewPort(
          std::make_unique<TvDBDPageViewPort>(page, v.Name, v.Zoom, v.XOrg, v.YOrg));
    // Boxes first, at their places; then the relations whose keys the
    // database still has.
    QHash<int, TvDBDFloatObject *> boxes; // by index into fp.Tables
    for (const TvDBDFileObject &o : fp.Order) {
      if (o.Kind != TvDBDFileObject::Box)
        continue;
      const TvDBDFileTable &ft = fp.Tables[o.Index];
      if (ft.Kind == fbComment) {
        TvDBDComment *c = model.AddComment(page, QPoint(ft.X, ft.Y), ft.Comments);
        if (!ft.GUID.isEmpty())
          c->SetObjGUID(ft.GUID);
        // The saved size already contains the resize border, so nothing is added, unlike for
        // tables.
        c->SetResizedRect(TRect(ft.X, ft.Y, ft.X + ft.Width, ft.Y + ft.Height));
        ApplyVisualInfo(c, ft.Visual);
        boxes.insert(o.Index, c);
        continue;
      }
      const TvDBDEntityMetadata *e = entityOf(ObjectTypeOf(ft.Kind), ft.Name);
      if (!e) {
        // The message is given once per name, but the box is skipped each time.
        if (!reported.contains(ft.Name)) {
          reported.insert(ft.Name);
          if (model.OnError)
            model.OnError(&model, -1, ft.Name);
        }
        continue;
      }
      // At the saved place, on the grid or not (a layout may leave a box
      // between grid lines).
      TvDBDBaseTable *t =
          model.AddBox(page, ObjectTypeOf(ft.Kind), *e, QPoint(ft.X, ft.Y), false);
      if (!t)
        continue;
      if (!ft.GUID.isEmpty())
        t->SetObjGUID(ft.GUID);
      // Columns that have gone since the saving are passed over.
      for (const TvDBDFileColumn &c : ft.Columns)
        if (e->AttributeByName(c.Name))
          t->SetColumnGUID(c.Name, c.GUID);
      ApplyVisualInfo(t, ft.Visual);
      if (ft.Kind == fbTable && !ft.HideSubItems) {
        // A table at 10, 20 with a saved size of 100 by 60 gets the rectangle 10, 20 to 114, 84,
        // since the resize frame adds 4 each way. A table with its columns hidden does not get its
        // saved size back here.
        t->SetResizedRect(TRect(ft.X, ft.Y, ft.X + ft.Width + TableResizeFrameL,
                                ft.Y + ft.Height + TableResizeFrameL));
        // A box that had room for every column it was saved with grows for
        // the columns the table gained since; one the user made shorter
        // stays as it was.
        int kept = 0;
        // Counts the saved columns that the database still has; these are the rows the box had to
        // show when it was saved.
        for (const TvDBDFileColumn &c : ft.Columns)
          kept += e->AttributeByName(c.Name) ? 1 : 0;
        // Say five columns were saved, one was dropped and two were added, so kept is 4 and there
        // are six now. A box that shows five rows had room for all and grows; one that shows three
        // had been made shorter and stays.
        if (!ft.Columns.isEmpty() && !t->AllRowsShown() && t->ShownRowCount() >= kept)
          t->ShowAllRows();
      }
      t->SetHideSubitems(ft.HideSubItems);
      boxes.insert(o.Index, t);
    }
    // Has to come after all boxes of the page, since a line needs both of its ends. The pass below
    // looks through the relations of the page that exist from here on.
    model.LinkRelations(page);
    // Virtual relations join boxes of the page by name, tables first.
    auto boxNamed = [&](const QString &name) -> TvDBDBaseTable * {
      // A table and a view may bear the same name; the table wins.
      if (TvDBDBaseTable *b = model.BoxByName(page, vdbdTable, name))
        return b;
      return model.BoxByName(page, vdbdView, name);
    };
    // The relations take their identities and bends back, and the objects
    // the file's order.
    QList<TvDBDFloatObject *> order;
    // Holds what has its place already, so that a second entry of the same name in the file takes
    // another relation and not the same one again.
    QSet<TvDBDFloatObject *> placed;
    for (const TvDBDFileObject &o : fp.Order) {
      if (o.Kind == TvDBDFileObject::Box) {
        if (TvDBDFloatObject *b = boxes.value(o.Index)) {
          order << b;
          placed.insert(b);
        }
        continue;
      }
      if (o.Kind == TvDBDFileObject::VirtualRelation) {
        const TvDBDFileVirtualRelation &fv = fp.VirtualRelations[o.Index];
        TvDBDBaseTable *child = boxNamed(fv.PKTable), *parent = boxNamed(fv.RefTableName);
        // A virtual relation with a missing end is dropped without a message; a box missing from
        // the database was reported in the first pass.
        if (!child || !parent)
          continue;
        // The parent is passed before the child, but the child's columns before the parent's, so
        // the four arguments are easy to mix up.
        TvDBDVirtualRelation *v = model.AddVirtualRelation(page, fv.RelName, parent, child,
                                                           fv.FieldNames, fv.RefFieldNames);
        v->SetRefDatabaseName(fv.RefDatabaseName);
        if (!fv.GUID.isEmpty())
          v->SetObjGUID(fv.GUID);
        // Beside a key's line when the saved route no longer fits the boxes.
        TvDBDModel::KeepLineInSight(v);
        RestoreFileRoute(v, fv.Points, fv.BeginSide, fv.BeginRatio, fv.EndSide, fv.EndRatio,
                         std::nullopt);
        order << v;
        placed.insert(v);
        continue;
      }
      const TvDBDFileRelation &fr = fp.Relations[o.Index];
      bool restored = false;
      // Name and child table must fit. The child may be either of the two tables the file names,
      // because earlier files have them the other way round and relations of the binary form fill
      // in FKTable only.
      for (TvDBDRelation *r : model.Relations(page))
        if (r->Name() == fr.Name && r->ChildTable() && r->ParentTable() &&
            (r->ChildTable()->Name() == fr.PKTable || r->ChildTable()->Name() == fr.FKTable) &&
            !placed.contains(r)) {
          if (!fr.GUID.isEmpty())
            r->SetObjGUID(fr.GUID);
          // A display name that is empty or equal to the name is no setting of the user and is not
          // passed on.
          if (!fr.DisplayName.isEmpty() && fr.DisplayName != fr.Name)
            r->SetDisplayName(fr.DisplayName);
          RestoreFileRoute(r, fr.Points, fr.BeginSide, fr.BeginRatio, fr.EndSide, fr.EndRatio,
                           FileRelationFromChild(*r, fr));
          order << r;
          placed.insert(r);
          restored = true;
          break;
        }
      // Relations that could not be matched are mostly passed over in silence; only one whose
      // tables and columns are all still there is reported, once per name.
      if (!restored && RelationLostFromDatabase(model, page, fr) &&
          !reportedRelations.contains(fr.Name)) {
        reportedRelations.insert(fr.Name);
        if (model.OnError)
          model.OnError(&model, -1, fr.Name);
      }
    }
    // Holds the objects that were found again, in the order of the file. A relation whose key is
    // new in the database is not in this list.
    page->SetObjectOrder(order);
    // The per-object looks of an earlier-scheme file are dropped: every
    // object takes its element style.
    if (auto *modelPage = qobject_cast<TvDBDModelPage *>(page); modelPage && earlierScheme)
      modelPage->ResetObjectStyle(false);
  }
  // The list may be shorter than the file says or the number may be -1; the first page is then
  // shown, if there is one.
  if (file.ActivePage >= 0 && file.ActivePage < model.PagesCount())
    model.SetCurrentPage(model.GetPages(file.ActivePage));
  else if (model.PagesCount() > 0)
    model.SetCurrentPage(model.GetPages(0));
  model.SetUndoBlocked(undoBlocked);
  // What could be undone before belongs to the diagram that was cleared above, so the list starts
  // afresh.
  model.ClearUndoList(0);
}

void SaveToStreamNewFormat(const TvDBDModel &model, QIODevice &device) {
  const QByteArray text = WriteDiagramXml(DiagramOfModel(model));
  // The whole text is made before the first byte is written, so a failure in making it leaves the
  // device untouched. A write that takes only part of the text counts as failed.
  if (device.write(text) != text.size())
    throw EvDBDFileError(QStringLiteral("The diagram cannot be written: %1").arg(device.errorString()));
}

namespace {

// Little-endian reading of the older binary form; a record cut off inside
// refuses the whole file.
class TBinaryIn {
public:
  // Keeps a reference and not a copy, so the array must live as long as the reader does.
  explicit TBinaryIn(const QByteArray &data) : FData(data) {}
  bool AtEnd() const { return FPos >= FData.size(); }
  qsizetype Left() const { return FData.size() - FPos; }
  // Puts together up to four bytes, lowest first: the bytes 0x34 0x12 give 0x1234. Each byte goes
  // through quint8, since a negative char would otherwise fill the upper bits with ones.
  quint32 Unsigned(int bytes) {
    Need(bytes);
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= quint32(quint8(FData[FPos + i])) << (8 * i);
    FPos += bytes;
    return value;
  }
  qint32 Int32() { return qint32(Unsigned(4)); }
  // Takes 64 bits so that a count from the file times the record size cannot overflow before Need
  // compares it with what is left.
  void Skip(qint64 bytes) {
    Need(bytes);
    FPos += bytes;
  }
  // A 32-bit length and that many 8-bit characters; none for 0 or less.
  QString Name() {
    const qint32 length = Int32();
    if (length <= 0)
      return QString();
    // Checked before the string is made, so a wrong length in the file does not lead to reading
    // past the data.
    Need(length);
    const QString name = QString::fromLatin1(FData.constData() + FPos, length);
    FPos += length;
    return name;
  }

private:
  void Need(qint64 bytes) const {
    // Compares with the bytes left instead of adding to the position, and so also refuses a
    // negative number.
    if (bytes < 0 || bytes > Left())
      throw EvDBDFileError(QStringLiteral(
          "The diagram file of the older binary form is cut off inside a record at byte %1.")
                               .arg(FPos));
  }
  const QByteArray &FData;
  qsizetype FPos = 0;
};

} // namespace

// Reads a row of records, each a 16-bit tag with a payload whose length depends on the tag, and
// gathers them on a single page. Sizes, columns and GUIDs are not taken from this form, so those
// fields stay at their defaults.
TvDBDFileModel ReadDiagramBinary(const QByteArray &data) {
  TvDBDFileModel file;
  file.ActivePage = 0;
  // The form keeps no page names: its one page is named as a new page is.
  TvDBDFilePage page;
  page.Name = QStringLiteral("New page");
  TBinaryIn in(data);
  // A stream that ends between two records ends as at tag 0, but one that
  // holds neither its end nor a single object is no diagram at all (any
  // file whose first byte is 2 would read as an empty page).
  bool ended = false;
  // A tag needs two bytes, so a single byte left at the end is ignored.
  while (in.Left() >= 2) {
    const quint32 tag = in.Unsigned(2);
    if (tag == 0) {
      ended = true;
      break;
    }
    switch (tag) {
    case 1:
      in.Skip(2);
      break;
    // The payload is skipped. Tag 2 is the one that a file starts with when LoadFromStream sends
    // it here, its low byte being the first in the file.
    case 2:
    case 3:
      in.Skip(4);
      break;
    case 16:
    case 48:
    case 64: {
      TvDBDFileTable t;
      t.Kind = tag == 16 ? fbTable : tag == 48 ? fbStoredProc : fbView;
      t.Name = in.Name();
      // Read as unsigned, so a position lies between 0 and 65535.
      t.X = int(in.Unsigned(2));
      t.Y = int(in.Unsigned(2));
      // These bytes are not used, but they must be passed over to reach the next tag.
      in.Skip(18);
      page.Order << TvDBDFileObject{TvDBDFileObject::Box, int(page.Tables.size())};
      page.Tables << t;
      break;
    }
    case 32: {
      // PKTable stays empty and no points are kept. ApplyDiagram therefore finds the relation by
      // its name and FKTable, and the sides are read without any bends to go with them.
      TvDBDFileRelation r;
      r.Name = r.DisplayName = in.Name();
      r.FKTable = in.Name();
      r.BeginSide = int(in.Unsigned(2));
      r.EndSide = int(in.Unsigned(2));
      const qint32 count = in.Int32();
      // Each point takes eight bytes. A count of 0 or less has none to pass over.
      if (count > 0)
        in.Skip(qint64(count) * 8);
      page.Order << TvDBDFileObject{TvDBDFileObject::Relation, int(page.Relations.size())};
      page.Relations << r;
      break;
    }
    default:
      break; // no payload: the next two bytes are the next tag
    }
  }
  if (!ended && page.Order.isEmpty())
    throw EvDBDFileError(QStringLiteral(
        "The file is not a diagram: it holds no object and no end of the older binary form."));
  file.Pages << page;
  return file;
}

void LoadFromStream(TvDBDModel &model, QIODevice &device, const TvDBDLoadProgress &progress) {
  // Asks for one byte more than is allowed: if it arrives, the file is too large, and the rest
  // need not be read to know it.
  const QByteArray text = device.read(MaxDiagramFileSize + 1);
  if (text.size() > MaxDiagramFileSize)
    throw EvDBDFileError(QStringLiteral("The diagram file is larger than %1 MB.")
                             .arg(MaxDiagramFileSize / (1024 * 1024)));
  // Read and checked whole before the model changes.
  const TvDBDFileModel file =
      !text.isEmpty() && text.at(0) == '\x02' ? ReadDiagramBinary(text) : ReadDiagramXml(text);
  // The first step that touches the model. A file that cannot be read has thrown before this and
  // leaves the open diagram alone.
  ApplyDiagram(model, file, progress);
}

QString GetDiagramText(const TvDBDModel &model) {
  return QString::fromUtf8(WriteDiagramXml(DiagramOfModel(model)));
}

// Gives the diagram's text without what depends on how it is being looked at, so two states that
// differ only in the current page, the view ports or the page area give the same text.
QString GetDiagramContentText(const TvDBDModel &model) {
  TvDBDFileModel file = DiagramOfModel(model);
  file.ActivePage = -1;
  for (TvDBDFilePage &page : file.Pages) {
    page.ViewPorts.clear();
    // The area is always written, so it cannot be left out as the view ports are; the value of a
    // new page makes it the same everywhere.
    page.Area = TvDBDFilePage().Area;
  }
  return QString::fromUtf8(WriteDiagramXml(file));
}

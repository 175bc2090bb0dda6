/*
 * Parses an XML file with libxml2 and turns the nodes an XPath expression selects into a matrix of
 * texts, which the import component reads cell by cell. Loading only keeps the parsed tree; Fill
 * evaluates the expression on it and builds the matrix, and SetXPath triggers that once a tree is
 * loaded. The order is therefore load, data location, expression, as BeforeImportRun does it.
 * TXMLDocFile owns the tree through FDoc, while the matrix holds copies of the texts and does not
 * depend on it.
 */
#include "importlib/files/Infeed3XMLDoc.h"

#include "importlib/files/Infeed3FileSupport.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

QString Utf8(const xmlChar *Text) {
  return QString::fromUtf8(reinterpret_cast<const char *>(Text));
}

// The DOM's name of a node: the qualified name of an element or attribute,
// "#text", "#comment", "#cdata-section", "#document" for the others.
QString NodeName(const xmlNode *Node) {
  switch (Node->type) {
  case XML_ELEMENT_NODE:
  case XML_ATTRIBUTE_NODE:
    if (Node->ns && Node->ns->prefix)
      return Utf8(Node->ns->prefix) + u':' + Utf8(Node->name);
    return Utf8(Node->name);
  case XML_TEXT_NODE:
    return QStringLiteral("#text");
  case XML_CDATA_SECTION_NODE:
    return QStringLiteral("#cdata-section");
  case XML_COMMENT_NODE:
    return QStringLiteral("#comment");
  case XML_DOCUMENT_NODE:
    return QStringLiteral("#document");
  case XML_PI_NODE:
    return Utf8(Node->name);
  default:
    return Node->name ? Utf8(Node->name) : QString();
  }
}

// The text of a node and all its descendants, trimmed.
QString NodeText(const xmlNode *Node) {
  xmlChar *content = xmlNodeGetContent(Node);
  const QString text = Utf8(content).trimmed();
  xmlFree(content);
  return text;
}

// Every prefix the document declares, on any element, bound for the
// expression to the namespace of its first declaration: an XPath written
// with the document's own prefixes selects what they name there.
void RegisterDocumentNamespaces(xmlXPathContextPtr Context, const xmlNode *Node) {
  // An element is visited before its children, so an outer declaration wins over an inner one of
  // the same prefix. A default namespace has no prefix and is not bound: XPath 1.0 takes an
  // unprefixed name as one in no namespace.
  for (const xmlNode *n = Node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE)
      continue;
    for (const xmlNs *ns = n->nsDef; ns; ns = ns->next)
      if (ns->prefix && ns->href && !xmlXPathNsLookup(Context, ns->prefix))
        xmlXPathRegisterNs(Context, ns->prefix, ns->href);
    RegisterDocumentNamespaces(Context, n->children);
  }
}

// Keeps libxml2's XPath errors off the standard error output; the last one
// stays in the context for the message.
void QuietXPathError(void *, xmlErrorPtr) {}

} // namespace

// ---------------------------------------------------------------- TXMLDocFile

TXMLDocFile::TXMLDocFile() {
  Fill();
}

TXMLDocFile::~TXMLDocFile() {
  Release();
}

void TXMLDocFile::Release() {
  if (FDoc)
    xmlFreeDoc(static_cast<xmlDocPtr>(FDoc));
  FDoc = nullptr;
  FLoaded = false;
}

void TXMLDocFile::SetFileName(const QString &Value) {
  if (Value != FFileName)
    FFileName = Value;
}

void TXMLDocFile::SetXPath(const QString &Value) {
  if (Value != FXPath)
    FXPath = Value;
  // Refills even for an unchanged expression, which is how a new DataLocation reaches the matrix.
  if (FLoaded)
    Fill();
}

void TXMLDocFile::Load() {
  Release();
  CheckSourceFile(FFileName);
  QFile file(FindFileAnyCase(FFileName));
  if (!file.open(QIODevice::ReadOnly))
    throw EInfeedError(QStringLiteral("File %1 could not be read").arg(FFileName));
  LoadFromBytes(file.readAll());
}

void TXMLDocFile::LoadFromBytes(const QByteArray &Bytes) {
  Release();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt)
    throw EInfeedError(QStringLiteral("Out of memory"));
  // No network, no DTD, entities left as references: nothing outside the
  // file is read.
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, Bytes.constData(), int(Bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                                        XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
  if (!doc) {
    // The error belongs to the parser context, so its text and line are copied before the context
    // is freed.
    const xmlError *error = xmlCtxtGetLastError(ctxt);
    const QString message = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                                    : QStringLiteral("the document is empty");
    const int line = error ? error->line : 0;
    xmlFreeParserCtxt(ctxt);
    throw EInfeedError(
        QStringLiteral("The XML document cannot be read: %1 (line %2)").arg(message).arg(line));
  }
  xmlFreeParserCtxt(ctxt);
  FDoc = doc;
  FLoaded = true;
}

QString TXMLDocFile::Cells(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= ColCount() || ARow < 0)
    return QString();
  const std::vector<QString> &col = FCells[size_t(ACol)];
  return ARow < int(col.size()) ? col[size_t(ARow)] : QString();
}

void TXMLDocFile::Put(int Col, int Row, const QString &Text) {
  // A column is only as long as its last written row: a name first met in row 3 gets cells 0 to 3,
  // with 1 and 2 empty, and Cells answers an empty text for later rows.
  std::vector<QString> &col = FCells[size_t(Col)];
  if (int(col.size()) <= Row)
    col.resize(size_t(Row) + 1);
  col[size_t(Row)] = Text;
}

int TXMLDocFile::ColumnOf(const QString &Name, QHash<QString, int> &Columns) {
  const auto it = Columns.constFind(Name);
  if (it != Columns.constEnd())
    return it.value();
  // Columns 0 and 1 are fixed, so the first new name gets column 2, which a map line addresses as
  // 3. The name table starts without the fixed headings; an attribute called Text gets a column of
  // its own.
  FCells.emplace_back();
  const int column = int(FCells.size()) - 1;
  Put(column, 0, Name);
  Columns.insert(Name, column);
  return column;
}

void TXMLDocFile::Fill() {
  FCells.assign(2, std::vector<QString>(1));
  FRowCount = 1;
  if (!FLoaded || FXPath.isEmpty())
    return;
  auto doc = static_cast<xmlDocPtr>(FDoc);
  Put(0, 0, QStringLiteral("Node name"));
  Put(1, 0, QStringLiteral("Text"));
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  if (!context)
    return;
  context->error = QuietXPathError;
  RegisterDocumentNamespaces(context, xmlDocGetRootElement(doc));
  const QByteArray path = FXPath.toUtf8();
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.constData(), context);
  if (!result) {
    // An expression that cannot be evaluated selects nothing, and says so:
    // the run would otherwise import the heading row alone as a success.
    const QString why = context->lastError.message
                            ? QString::fromUtf8(context->lastError.message).trimmed()
                            : QStringLiteral("invalid expression");
    xmlXPathFreeContext(context);
    throw EInfeedError(
        QStringLiteral("The XPath expression %1 cannot be evaluated: %2").arg(FXPath, why));
  }
  QHash<QString, int> names;
  int row = 1;
  // An expression that yields a number, text or boolean, such as count(//a), gives no rows beyond
  // the heading.
  if (result && result->type == XPATH_NODESET && result->nodesetval) {
    const xmlNodeSet *set = result->nodesetval;
    for (int i = 0; i < set->nodeNr; ++i) {
      const xmlNode *node = set->nodeTab[i];
      // Skipped nodes do not advance the row, so the matrix has no gaps; //text() alone yields no
      // rows.
      if (node->type == XML_TEXT_NODE || node->type == XML_COMMENT_NODE)
        continue;
      Put(0, row, NodeName(node));
      const QString text = NodeText(node);
      if (!text.isEmpty())
        Put(1, row, text);
      if (FDataLocation == tlAttributes) {
        // Only an element has properties; for a selected attribute the row holds just its name and
        // text.
        if (node->type == XML_ELEMENT_NODE)
          for (const xmlAttr *a = node->properties; a; a = a->next) {
            // xmlAttr begins with the same fields as xmlNode up to ns, which is what NodeName
            // relies on after the cast.
            const QString name = NodeName(reinterpret_cast<const xmlNode *>(a));
            if (!name.isEmpty())
              Put(ColumnOf(name, names), row, NodeText(reinterpret_cast<const xmlNode *>(a)));
          }
      } else {
        // Children of one name share a column and the last one wins: two children named a with the
        // texts 1 and 2 leave 2.
        for (const xmlNode *c = node->children; c; c = c->next) {
          const QString name = NodeName(c);
          if (!name.isEmpty())
            Put(ColumnOf(name, names), row, NodeText(c));
        }
      }
      ++row;
    }
  }
  if (result)
    xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  FRowCount = row;
}

// ------------------------------------------------------------- TInfeed3XMLDoc

TInfeed3XMLDoc::TInfeed3XMLDoc(QObject *Owner) : TInfeed3CellRows(Owner) {}

TInfeed3XMLDoc::~TInfeed3XMLDoc() = default;

void TInfeed3XMLDoc::BeforeImportRun() {
  FXMLFile = std::make_unique<TXMLDocFile>();
  FXMLFile->SetFileName(FileName());
  FXMLFile->Load();
  // The location goes first because SetXPath fills the matrix at once. The row count is read after
  // that and includes the heading, so 3 selected elements give 4.
  FXMLFile->SetDataLocation(FDataLocation);
  FXMLFile->SetXPath(FXPath);
  FTotalRecCount = RecordsAfterSkip(FXMLFile->RowCount());
  TInfeed3CellRows::BeforeImportRun();
}

void TInfeed3XMLDoc::AfterImportRun() {
  FXMLFile.reset();
  TInfeed3CellRows::AfterImportRun();
}

QString TInfeed3XMLDoc::CellText(int Row, int Column) const {
  // Import columns count from 1 and matrix columns from 0; column 0 becomes -1, which Cells
  // answers with an empty text.
  return FXMLFile ? FXMLFile->Cells(Column - 1, Row) : QString();
}

#include "importlib/office/Infeed3DocumentXml.h"

#include "importlib/office/Infeed3BaseDocumentFile.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace DocumentXml {

namespace {

// No network, no document type, no entity expansion: a part is data only.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

QString FromXml(const xmlChar *Text) {
  return Text ? QString::fromUtf8(reinterpret_cast<const char *>(Text)) : QString();
}

bool SameName(const xmlChar *Name, const char *LocalName) {
  return Name && std::strcmp(reinterpret_cast<const char *>(Name), LocalName) == 0;
}

[[noreturn]] void Malformed(const QString &PartName, const xmlError *Error) {
  QString detail = Error && Error->message ? QString::fromUtf8(Error->message).trimmed()
                                           : QStringLiteral("unreadable");
  if (Error && Error->line > 0)
    detail += QStringLiteral(" (line %1)").arg(Error->line);
  throw EDocumentFileError(
      QStringLiteral("The part %1 is not well-formed XML: %2").arg(PartName, detail));
}

} // namespace

bool Is(const xmlNode *Node, const char *LocalName) {
  return Node && Node->type == XML_ELEMENT_NODE && SameName(Node->name, LocalName);
}

xmlNode *FirstElement(const xmlNode *Node) {
  if (!Node)
    return nullptr;
  for (xmlNode *c = Node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE)
      return c;
  return nullptr;
}

xmlNode *NextElement(const xmlNode *Node) {
  for (xmlNode *c = Node ? Node->next : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE)
      return c;
  return nullptr;
}

xmlNode *Child(const xmlNode *Node, const char *LocalName) {
  for (xmlNode *c = FirstElement(Node); c; c = NextElement(c))
    if (Is(c, LocalName))
      return c;
  return nullptr;
}

xmlNode *Next(const xmlNode *Node, const char *LocalName) {
  for (xmlNode *c = NextElement(Node); c; c = NextElement(c))
    if (Is(c, LocalName))
      return c;
  return nullptr;
}

QString Attr(const xmlNode *Node, const char *LocalName, bool *Found) {
  return Attr(Node, nullptr, LocalName, Found);
}

QString Attr(const xmlNode *Node, const char *Prefix, const char *LocalName, bool *Found) {
  if (Found)
    *Found = false;
  if (!Node || Node->type != XML_ELEMENT_NODE)
    return QString();
  for (xmlAttr *a = Node->properties; a; a = a->next) {
    if (!SameName(a->name, LocalName))
      continue;
    if (Prefix && !(a->ns && SameName(a->ns->prefix, Prefix)))
      continue;
    if (Found)
      *Found = true;
    xmlChar *value = xmlNodeListGetString(Node->doc, a->children, 1);
    const QString result = FromXml(value);
    xmlFree(value);
    return result;
  }
  return QString();
}

QString Text(const xmlNode *Node) {
  if (!Node)
    return QString();
  xmlChar *value = xmlNodeGetContent(Node);
  const QString result = FromXml(value);
  xmlFree(value);
  return result;
}

TXmlDocumentPart::TXmlDocumentPart(const QByteArray &Bytes, const QString &PartName) {
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt)
    throw EDocumentFileError(QStringLiteral("Out of memory reading %1").arg(PartName));
  FDoc = xmlCtxtReadMemory(ctxt, Bytes.constData(), int(Bytes.size()), nullptr, nullptr,
                           kParseOptions);
  if (!FDoc || !xmlDocGetRootElement(FDoc)) {
    const xmlError *error = xmlCtxtGetLastError(ctxt);
    const QString name = PartName;
    if (FDoc)
      xmlFreeDoc(FDoc);
    FDoc = nullptr;
    try {
      Malformed(name, error);
    } catch (...) {
      xmlFreeParserCtxt(ctxt);
      throw;
    }
  }
  xmlFreeParserCtxt(ctxt);
}

TXmlDocumentPart::~TXmlDocumentPart() {
  if (FDoc)
    xmlFreeDoc(FDoc);
}

xmlNode *TXmlDocumentPart::Root() const {
  return xmlDocGetRootElement(FDoc);
}

TXmlPartReader::TXmlPartReader(QByteArray Bytes, const QString &PartName)
    : FBytes(std::move(Bytes)), FPartName(PartName) {
  FReader =
      xmlReaderForMemory(FBytes.constData(), int(FBytes.size()), nullptr, nullptr, kParseOptions);
  if (!FReader)
    throw EDocumentFileError(QStringLiteral("The part %1 cannot be read").arg(PartName));
}

TXmlPartReader::TXmlPartReader(TSource Source, const QString &PartName)
    : FPartName(PartName), FSource(std::move(Source)) {
  FReader =
      xmlReaderForIO(&TXmlPartReader::ReadSource, nullptr, this, nullptr, nullptr, kParseOptions);
  if (!FReader) {
    if (FSourceError)
      std::rethrow_exception(FSourceError);
    throw EDocumentFileError(QStringLiteral("The part %1 cannot be read").arg(PartName));
  }
}

// The parser's input callback: no exception may cross the parser, so the
// source's is kept and raised again by Read.
int TXmlPartReader::ReadSource(void *Context, char *Buffer, int Length) {
  auto *self = static_cast<TXmlPartReader *>(Context);
  if (self->FSourceError)
    return -1;
  try {
    return int(self->FSource(Buffer, Length));
  } catch (...) {
    self->FSourceError = std::current_exception();
    return -1;
  }
}

TXmlPartReader::~TXmlPartReader() {
  xmlFreeTextReader(FReader);
}

void TXmlPartReader::Fail() const {
  Malformed(FPartName, xmlGetLastError());
}

bool TXmlPartReader::Read() {
  const int result = xmlTextReaderRead(FReader);
  if (FSourceError)
    std::rethrow_exception(FSourceError);
  if (result < 0)
    Fail();
  return result == 1;
}

bool TXmlPartReader::IsText() const {
  const int type = NodeType();
  return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
         type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

bool TXmlPartReader::Is(const char *LocalName) const {
  return SameName(xmlTextReaderConstLocalName(FReader), LocalName);
}

QByteArray TXmlPartReader::AttrBytes(const char *LocalName) const {
  QByteArray result;
  if (xmlTextReaderMoveToFirstAttribute(FReader) != 1)
    return result;
  do {
    if (SameName(xmlTextReaderConstLocalName(FReader), LocalName)) {
      result = QByteArray(reinterpret_cast<const char *>(xmlTextReaderConstValue(FReader)));
      break;
    }
  } while (xmlTextReaderMoveToNextAttribute(FReader) == 1);
  xmlTextReaderMoveToElement(FReader);
  return result;
}

bool TXmlPartReader::HasAttr(const char *LocalName) const {
  bool found = false;
  if (xmlTextReaderMoveToFirstAttribute(FReader) != 1)
    return false;
  do
    found = SameName(xmlTextReaderConstLocalName(FReader), LocalName);
  while (!found && xmlTextReaderMoveToNextAttribute(FReader) == 1);
  xmlTextReaderMoveToElement(FReader);
  return found;
}

QString TXmlPartReader::Attr(const char *LocalName) const {
  return QString::fromUtf8(AttrBytes(LocalName));
}

QString TXmlPartReader::Value() const {
  return FromXml(xmlTextReaderConstValue(FReader));
}

QByteArray TXmlPartReader::ValueBytes() const {
  return QByteArray(reinterpret_cast<const char *>(xmlTextReaderConstValue(FReader)));
}

} // namespace DocumentXml

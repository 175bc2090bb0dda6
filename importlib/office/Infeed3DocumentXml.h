#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

// The XML layer of the office readers over libxml2: a whole part as a tree
// for the small parts (styles, workbook, relationships, documents) and a
// forward-only reader for the large ones (worksheets, shared strings). Both
// parse without network access, document types or entity expansion; a part
// that is not well-formed raises EDocumentFileError with the part's name.
// Elements and attributes are matched by their local names, so a prefix or
// a default namespace makes no difference.
namespace DocumentXml {

// True when the node is an element of that local name.
bool Is(const xmlNode *Node, const char *LocalName);
// The first child element of that local name; null when none.
xmlNode *Child(const xmlNode *Node, const char *LocalName);
// The next sibling element of that local name after Node; null when none.
xmlNode *Next(const xmlNode *Node, const char *LocalName);
// The first element child, and the element after Node.
xmlNode *FirstElement(const xmlNode *Node);
xmlNode *NextElement(const xmlNode *Node);
// An attribute by local name and, when Prefix is given, the prefix it is
// written with ("r" of "r:id"); Found tells an empty value from none.
QString Attr(const xmlNode *Node, const char *LocalName, bool *Found = nullptr);
QString Attr(const xmlNode *Node, const char *Prefix, const char *LocalName, bool *Found = nullptr);
// The text of every descendant text node, joined.
QString Text(const xmlNode *Node);

class TXmlDocumentPart {
public:
  TXmlDocumentPart(const QByteArray &Bytes, const QString &PartName);
  ~TXmlDocumentPart();
  TXmlDocumentPart(const TXmlDocumentPart &) = delete;
  TXmlDocumentPart &operator=(const TXmlDocumentPart &) = delete;

  xmlNode *Root() const;

private:
  xmlDocPtr FDoc = nullptr;
};

// Walks a part node by node. The bytes are copied in and kept for the
// reader's life.
class TXmlPartReader {
public:
  TXmlPartReader(QByteArray Bytes, const QString &PartName);
  // Reads the part as `Source` gives it, a block at a time (up to the count
  // asked, 0 at its end): the part is never whole in memory. An error the
  // source raises comes out of Read as it was raised.
  using TSource = std::function<qint64(char *Buffer, qint64 Count)>;
  TXmlPartReader(TSource Source, const QString &PartName);
  ~TXmlPartReader();
  TXmlPartReader(const TXmlPartReader &) = delete;
  TXmlPartReader &operator=(const TXmlPartReader &) = delete;

  // The next node; false at the end. Raises on a parse error.
  bool Read();
  int NodeType() const { return xmlTextReaderNodeType(FReader); }
  bool IsStart() const { return NodeType() == XML_READER_TYPE_ELEMENT; }
  bool IsEnd() const { return NodeType() == XML_READER_TYPE_END_ELEMENT; }
  // Text, CDATA and white space (significant or not).
  bool IsText() const;
  bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(FReader) == 1; }
  int Depth() const { return xmlTextReaderDepth(FReader); }
  // The current node's local name is Name.
  bool Is(const char *LocalName) const;
  QString Attr(const char *LocalName) const;
  // The attribute's bytes as written (entities resolved); empty when none.
  QByteArray AttrBytes(const char *LocalName) const;
  bool HasAttr(const char *LocalName) const;
  QString Value() const;
  // The node's text as UTF-8, as the part holds it.
  QByteArray ValueBytes() const;

private:
  [[noreturn]] void Fail() const;
  static int ReadSource(void *Context, char *Buffer, int Length);
  QByteArray FBytes;
  QString FPartName;
  TSource FSource;
  std::exception_ptr FSourceError;
  xmlTextReaderPtr FReader = nullptr;
};

} // namespace DocumentXml

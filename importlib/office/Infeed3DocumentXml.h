#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Two names alike; names are short, so compared byte by byte without a
// call.
inline bool SameBytes(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i] != B[i])
      return false;
  return true;
}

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
  // The local name of an element or its end; empty for any other node.
  std::string_view LocalName() const;
  QString Attr(const char *LocalName) const;
  // The attribute's bytes as written (entities resolved); empty when none.
  QByteArray AttrBytes(const char *LocalName) const;
  bool HasAttr(const char *LocalName) const;
  // The attribute of that qualified name ("r:embed"); empty when none.
  QByteArray QualifiedAttrBytes(const char *Name) const;
  QString Value() const;
  // The node has a text that is not empty.
  bool HasValue() const;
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

// Reads a part forward at the level of its bytes, node by node as
// TXmlPartReader gives them (elements, their ends, texts; comments and
// processing instructions are passed), without building the parser's
// nodes. It reads only what it can read exactly as the parser does: plain
// UTF-8 XML 1.0 whose names are ASCII and whose prefixes are declared. It
// raises EXmlNotSure, with nothing else to go on, where it cannot be sure
// to (a document type, an encoding other than UTF-8, a reference to an
// entity other than the five predefined ones and characters, a name that
// is not ASCII or has more than one colon, an undeclared or reserved
// prefix, a node deeper than 200 elements or a text, name or tag longer
// than a megabyte) and where the part is not well-formed (bytes that are no
// UTF-8, characters XML does not allow, unbalanced or mismatched tags, a
// duplicate attribute, "--" in a comment, "]]>" in a text, text outside the
// root element, a part cut short): the parser then reads it, and gives its
// error where there is one.
struct EXmlNotSure {};

class TXmlByteReader {
public:
  using TSource = std::function<qint64(char *Buffer, qint64 Count)>;
  explicit TXmlByteReader(TSource Source);

  bool Read();
  bool IsStart() const { return FType == ntStart; }
  bool IsEnd() const { return FType == ntEnd; }
  bool IsText() const { return FType == ntText || FType == ntCData; }
  bool IsEmptyElement() const { return FEmpty; }
  int Depth() const { return FDepth; }
  // The names are taken as views, so that a literal's length is known
  // where it is written.
  bool Is(std::string_view LocalName) const {
    return (FType == ntStart || FType == ntEnd) && SameBytes(View(FLocal), LocalName);
  }
  QString Attr(std::string_view LocalName) const { return QString::fromUtf8(AttrBytes(LocalName)); }
  QByteArray AttrBytes(std::string_view LocalName) const;
  bool HasAttr(std::string_view LocalName) const;
  QByteArray QualifiedAttrBytes(std::string_view Name) const;
  QString Value() const;
  bool HasValue() const { return FText.Size > 0; }
  // The current node's local name; valid until the next Read.
  std::string_view LocalName() const { return View(FLocal); }
  // The attribute's bytes as AttrBytes gives them, where they need no
  // decoding without a copy, else decoded into Scratch; valid until the
  // next Read. Found tells an empty value from none.
  QByteArrayView AttrView(std::string_view LocalName, QByteArray &Scratch,
                          bool *Found = nullptr) const;
  // The text's bytes as UTF-8 (Value as it would be before its conversion),
  // likewise.
  QByteArrayView ValueView(QByteArray &Scratch) const;

private:
  enum TNodeType { ntNone, ntStart, ntEnd, ntText, ntCData };
  struct TSpan {
    size_t At = 0, Size = 0;
  };
  struct TAttribute {
    TSpan Name, Local, Value;
    bool Declaration = false; // xmlns or xmlns:p
  };
  struct TScope {
    std::string Prefix, Uri;
    int Depth = 0;
  };
  [[noreturn]] static void NotSure() { throw EXmlNotSure(); }
  bool Fill();
  size_t Find(size_t From, char C);
  // The byte at Index, read on where it is not yet in; 0 past the end.
  char At(size_t Index) { return Index < FBuf.size() ? FBuf[Index] : AtEnd(Index); }
  char AtEnd(size_t Index);
  void ReadStart();
  void ReadEnd();
  void ReadText();
  void ReadMarkup();
  void ReadDeclaration();
  size_t ReadName(size_t From);
  void CheckText(size_t From, size_t To, bool InAttribute) const;
  // The namespace of a prefix; null when it is not declared.
  const std::string *Bound(const char *Prefix, size_t Size) const;
  std::string_view View(const TSpan &Span) const { return {FBuf.data() + Span.At, Span.Size}; }
  static QByteArray Decode(std::string_view Raw, bool Attribute);

  TSource FSource;
  std::string FBuf;
  size_t FPos = 0;
  bool FEof = false, FStarted = false, FRootSeen = false;
  TNodeType FType = ntNone;
  bool FEmpty = false;
  int FDepth = 0;
  TSpan FName, FLocal, FText;
  std::vector<TAttribute> FAttrs;
  // The names of the open elements, one after the other, and where each
  // begins.
  std::string FOpenNames;
  std::vector<size_t> FOpen;
  std::vector<const std::string *> FUris;
  // The prefixes looked up and their namespaces, by their first letter and
  // length; forgotten whenever a scope begins or ends.
  struct TBound {
    std::string Prefix;
    const std::string *Uri = nullptr;
  };
  mutable std::array<TBound, 16> FBound;
  void ForgetBound() {
    for (TBound &b : FBound)
      b.Uri = nullptr;
  }
  std::vector<TScope> FScopes;
};

// Reads a part forward with TXmlByteReader, and where that is not sure
// (EXmlNotSure) with the parser, which reads the part again from its start,
// passes over the elements already given (up to there both give the same
// nodes) and goes on from there. The texts given after the last element
// (a start or an end) come once more then: OnRestart is called first, for a
// reader that gathers texts to drop what it took from them since that
// element. Errors are the parser's; an error of the source comes out of
// Read as it was raised.
class TXmlForwardReader {
public:
  using TSource = TXmlPartReader::TSource;
  // Open gives the part's bytes from their start, once for each reader.
  TXmlForwardReader(std::function<TSource()> Open, const QString &PartName);
  ~TXmlForwardReader();
  TXmlForwardReader(const TXmlForwardReader &) = delete;
  TXmlForwardReader &operator=(const TXmlForwardReader &) = delete;
  void SetOnRestart(std::function<void()> Value) { FOnRestart = std::move(Value); }

  bool Read();
  bool IsStart() const { return FParser ? FParser->IsStart() : FBytes->IsStart(); }
  bool IsEnd() const { return FParser ? FParser->IsEnd() : FBytes->IsEnd(); }
  bool IsText() const { return FParser ? FParser->IsText() : FBytes->IsText(); }
  bool IsEmptyElement() const {
    return FParser ? FParser->IsEmptyElement() : FBytes->IsEmptyElement();
  }
  int Depth() const { return FParser ? FParser->Depth() : FBytes->Depth(); }
  bool Is(const char *LocalName) const {
    return FParser ? FParser->Is(LocalName) : FBytes->Is(LocalName);
  }
  // The local name of an element or its end; empty for a text.
  std::string_view LocalName() const;
  QString Attr(const char *LocalName) const {
    return FParser ? FParser->Attr(LocalName) : FBytes->Attr(LocalName);
  }
  QByteArray AttrBytes(const char *LocalName) const {
    return FParser ? FParser->AttrBytes(LocalName) : FBytes->AttrBytes(LocalName);
  }
  bool HasAttr(const char *LocalName) const {
    return FParser ? FParser->HasAttr(LocalName) : FBytes->HasAttr(LocalName);
  }
  // As TXmlByteReader gives them; valid until the next Read.
  QByteArrayView AttrView(const char *LocalName, QByteArray &Scratch) const;
  QByteArrayView ValueView(QByteArray &Scratch) const;
  QString Value() const { return FParser ? FParser->Value() : FBytes->Value(); }
  bool HasValue() const { return FParser ? FParser->HasValue() : FBytes->HasValue(); }
  // The part is read at the level of its bytes (the parser has not been
  // needed so far).
  bool ReadsBytes() const { return !FParser; }

private:
  void Restart();
  std::function<TSource()> FOpen;
  QString FPartName;
  std::unique_ptr<TXmlByteReader> FBytes;
  std::unique_ptr<TXmlPartReader> FParser;
  // The elements and ends the byte reader gave.
  qint64 FElements = 0;
  std::function<void()> FOnRestart;
};

} // namespace DocumentXml

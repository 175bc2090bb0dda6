/*
 * Reads XML parts in three ways: as a whole libxml2 tree with helpers to walk it, node by node
 * through libxml2's text reader, and node by node straight from the bytes. The byte reader takes
 * only plain UTF-8 XML and gives up with EXmlNotSure on what it does not handle itself. The
 * forward reader starts with the byte reader and, on that exception, opens the part again with the
 * libxml2 reader and skips the tags already delivered, so broken XML is reported by libxml2. In
 * both node readers, names, attributes and texts belong to the node the last Read came to.
 */
#include "importlib/office/Infeed3DocumentXml.h"

#include "importlib/office/Infeed3BaseDocumentFile.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace DocumentXml {

namespace {

// No network, no document type, no entity expansion: a part is data only.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Null gives a null string. The text is copied and not freed here, so a caller that got an
// allocated string from libxml2 still has to free it.
QString FromXml(const xmlChar *Text) {
  return Text ? QString::fromUtf8(reinterpret_cast<const char *>(Text)) : QString();
}

// Compares the bytes, case included. A null name matches nothing, so callers can pass what libxml2
// returns without a check.
bool SameName(const xmlChar *Name, const char *LocalName) {
  return Name && std::strcmp(reinterpret_cast<const char *>(Name), LocalName) == 0;
}

// Does not return. The message is copied into the exception, so the caller may free the parser
// that owns the error once this has thrown. The trim takes off the line feed that libxml2 puts at
// the end of its messages.
[[noreturn]] void Malformed(const QString &PartName, const xmlError *Error) {
  QString detail = Error && Error->message ? QString::fromUtf8(Error->message).trimmed()
                                           : QStringLiteral("unreadable");
  if (Error && Error->line > 0)
    detail += QStringLiteral(" (line %1)").arg(Error->line);
  throw EDocumentFileError(
      QStringLiteral("The part %1 is not well-formed XML: %2").arg(PartName, detail));
}

} // namespace

// Only the local name counts: elements of two namespaces with the same local name both match. Null
// gives false.
bool Is(const xmlNode *Node, const char *LocalName) {
  return Node && Node->type == XML_ELEMENT_NODE && SameName(Node->name, LocalName);
}

// Texts, comments and processing instructions between the elements are passed over. Null in gives
// null out here and in the helpers below, so lookups can be chained and tested once at the end.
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

// Looks at direct children only, not deeper, and takes the first of that name.
xmlNode *Child(const xmlNode *Node, const char *LocalName) {
  for (xmlNode *c = FirstElement(Node); c; c = NextElement(c))
    if (Is(c, LocalName))
      return c;
  return nullptr;
}

// Goes on after Node among its siblings, so Child followed by repeated Next visits the children of
// one name in document order, whatever lies between them.
xmlNode *Next(const xmlNode *Node, const char *LocalName) {
  for (xmlNode *c = NextElement(Node); c; c = NextElement(c))
    if (Is(c, LocalName))
      return c;
  return nullptr;
}

// Without a prefix the first attribute with this local name is taken, whichever namespace it is
// in.
QString Attr(const xmlNode *Node, const char *LocalName, bool *Found) {
  return Attr(Node, nullptr, LocalName, Found);
}

// Found tells a missing attribute from an empty one, as both give an empty string. The prefix is
// compared as the document writes it, not by the namespace it stands for.
QString Attr(const xmlNode *Node, const char *Prefix, const char *LocalName, bool *Found) {
  if (Found)
    *Found = false;
  if (!Node || Node->type != XML_ELEMENT_NODE)
    return QString();
  for (xmlAttr *a = Node->properties; a; a = a->next) {
    if (!SameName(a->name, LocalName))
      continue;
    // An attribute without a namespace does not match when a prefix is asked for.
    if (Prefix && !(a->ns && SameName(a->ns->prefix, Prefix)))
      continue;
    if (Found)
      *Found = true;
    // The value may be split over several text and entity nodes, and this call joins them into a
    // newly allocated string, which has to go back through xmlFree. An empty attribute may give
    // null, which becomes an empty string while Found stays true.
    xmlChar *value = xmlNodeListGetString(Node->doc, a->children, 1);
    const QString result = FromXml(value);
    xmlFree(value);
    return result;
  }
  return QString();
}

// Joins the text of the node and of all that lies below it, so text of nested elements is
// included.
QString Text(const xmlNode *Node) {
  if (!Node)
    return QString();
  xmlChar *value = xmlNodeGetContent(Node);
  const QString result = FromXml(value);
  xmlFree(value);
  return result;
}

// Parses the whole part into a tree. If the constructor throws, the destructor does not run, so
// the failure path has to free the document and the context itself.
TXmlDocumentPart::TXmlDocumentPart(const QByteArray &Bytes, const QString &PartName) {
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt)
    throw EDocumentFileError(QStringLiteral("Out of memory reading %1").arg(PartName));
  FDoc = xmlCtxtReadMemory(ctxt, Bytes.constData(), int(Bytes.size()), nullptr, nullptr,
                           kParseOptions);
  // A document without a root element counts as a failure too, so Root gives an element for any
  // object that was constructed.
  if (!FDoc || !xmlDocGetRootElement(FDoc)) {
    const xmlError *error = xmlCtxtGetLastError(ctxt);
    const QString name = PartName;
    if (FDoc)
      xmlFreeDoc(FDoc);
    FDoc = nullptr;
    // The error is owned by the context, so the context can be freed only after Malformed has made
    // its message from it.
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

// The node belongs to this object's document and dies with it.
xmlNode *TXmlDocumentPart::Root() const {
  return xmlDocGetRootElement(FDoc);
}

// The bytes are kept in the object because the reader goes on reading them after the constructor
// has returned.
TXmlPartReader::TXmlPartReader(QByteArray Bytes, const QString &PartName)
    : FBytes(std::move(Bytes)), FPartName(PartName) {
  FReader =
      xmlReaderForMemory(FBytes.constData(), int(FBytes.size()), nullptr, nullptr, kParseOptions);
  if (!FReader)
    throw EDocumentFileError(QStringLiteral("The part %1 cannot be read").arg(PartName));
}

// The reader gets this object's address as the callback's context, so the object has to stay where
// it is while the reader lives. FSource is set before the reader is made, as libxml2 may ask for
// input at once; an error of the source at that point is raised in place of the general one.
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
  // After a failure the source is not called again, and the first exception is the one kept.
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

// Takes the last libxml2 error of the calling thread, not one tied to this reader, so it has to
// follow the failed call directly.
void TXmlPartReader::Fail() const {
  Malformed(FPartName, xmlGetLastError());
}

// libxml2 returns 1 for a node, 0 at the end and a negative number for an error. The source's
// exception is looked at first: the parser knows only that its input failed and would otherwise
// report the part as malformed.
bool TXmlPartReader::Read() {
  const int result = xmlTextReaderRead(FReader);
  if (FSourceError)
    std::rethrow_exception(FSourceError);
  if (result < 0)
    Fail();
  return result == 1;
}

// White space between elements counts as text as well, so callers see the line breaks and indents
// of a formatted part.
bool TXmlPartReader::IsText() const {
  const int type = NodeType();
  return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
         type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

// The view points into the reader's memory, so it must not be used after the reader is gone.
std::string_view TXmlPartReader::LocalName() const {
  if (!IsStart() && !IsEnd())
    return std::string_view();
  const xmlChar *name = xmlTextReaderConstLocalName(FReader);
  return name ? std::string_view(reinterpret_cast<const char *>(name)) : std::string_view();
}

// The kind of node is not checked: a start tag and an end tag of the same name both match.
bool TXmlPartReader::Is(const char *LocalName) const {
  return SameName(xmlTextReaderConstLocalName(FReader), LocalName);
}

// Looking at attributes moves the reader's position onto them. It has to be moved back to the
// element before returning, or the node type and name asked for next would be those of the
// attribute. A missing attribute and an empty one both give an empty array; HasAttr tells them
// apart.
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

// Takes the name as written, prefix included, such as r:id. The returned string is allocated by
// libxml2 and freed here.
QByteArray TXmlPartReader::QualifiedAttrBytes(const char *Name) const {
  xmlChar *value = xmlTextReaderGetAttribute(FReader, reinterpret_cast<const xmlChar *>(Name));
  const QByteArray result(value ? reinterpret_cast<const char *>(value) : "");
  xmlFree(value);
  return result;
}

QString TXmlPartReader::Attr(const char *LocalName) const {
  return QString::fromUtf8(AttrBytes(LocalName));
}

QString TXmlPartReader::Value() const {
  return FromXml(xmlTextReaderConstValue(FReader));
}

// Tests the first byte without copying the text; a null and an empty value both give false.
bool TXmlPartReader::HasValue() const {
  const xmlChar *value = xmlTextReaderConstValue(FReader);
  return value && *value;
}

QByteArray TXmlPartReader::ValueBytes() const {
  return QByteArray(reinterpret_cast<const char *>(xmlTextReaderConstValue(FReader)));
}

} // namespace DocumentXml

// ------------------------------------------------------------ byte reader

namespace DocumentXml {

namespace {

// The source is asked for 65536 bytes at a time.
constexpr size_t kByteBlock = size_t(1) << 16;
// Longer texts, names and tags than these are left to the parser, which has
// limits of its own.
constexpr size_t kMaxToken = size_t(1) << 20;
constexpr size_t kMaxName = 1000;
// A start tag met with 200 elements already open is left to the parser.
constexpr size_t kMaxDepth = 200;
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}
// Covers ASCII only. Names with other letters are valid XML, but ReadName gives up on them and
// leaves them to the parser.
constexpr bool IsNameStart(unsigned char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == ':';
}
constexpr bool IsNameChar(unsigned char C) {
  return IsNameStart(C) || (C >= '0' && C <= '9') || C == '-' || C == '.';
}
// One table lookup a byte in place of the range tests, for the inner loop of ReadName.
const struct TNameChars {
  bool Is[256] = {};
  constexpr TNameChars() {
    for (int c = 0; c < 256; ++c)
      Is[c] = IsNameChar(static_cast<unsigned char>(c));
  }
  bool operator[](unsigned char C) const { return Is[C]; }
} kNameChars;
// The characters of XML 1.0: control characters other than tab, line feed and carriage return are
// left out, and so are surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(quint32 U) {
  return U == 9 || U == 10 || U == 13 || (U >= 0x20 && U <= 0xD7FF) ||
         (U >= 0xE000 && U <= 0xFFFD) || (U >= 0x10000 && U <= 0x10FFFF);
}

// The character a reference names (the text between & and ;), 0 when it is
// not one of the predefined entities or a character XML allows.
quint32 Reference(std::string_view Name) {
  if (Name == "lt")
    return '<';
  if (Name == "gt")
    return '>';
  if (Name == "amp")
    return '&';
  if (Name == "quot")
    return '"';
  if (Name == "apos")
    return '\'';
  if (Name.size() < 2 || Name[0] != '#')
    return 0;
  // Only a small x marks a hexadecimal number; with a capital X the letter is then read as a digit
  // and refused.
  const bool hex = Name[1] == 'x';
  const std::string_view digits = Name.substr(hex ? 2 : 1);
  // Eight digits cannot overflow 32 bits: the largest values are FFFFFFFF in hexadecimal and
  // 99999999 in decimal. As an example, #x41 gives 4 * 16 + 1 = 65, the letter A.
  if (digits.empty() || digits.size() > 8)
    return 0;
  quint32 value = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0)
      return 0;
    value = value * (hex ? 16 : 10) + quint32(d);
  }
  return IsXmlChar(value) ? value : 0;
}

// Writes one to four bytes by the size of the character. U+20AC takes the third branch and gives
// E2 82 AC.
void AppendUtf8(QByteArray &Out, quint32 U) {
  if (U < 0x80) {
    Out += char(U);
  } else if (U < 0x800) {
    Out += char(0xC0 | (U >> 6));
    Out += char(0x80 | (U & 0x3F));
  } else if (U < 0x10000) {
    Out += char(0xE0 | (U >> 12));
    Out += char(0x80 | ((U >> 6) & 0x3F));
    Out += char(0x80 | (U & 0x3F));
  } else {
    Out += char(0xF0 | (U >> 18));
    Out += char(0x80 | ((U >> 12) & 0x3F));
    Out += char(0x80 | ((U >> 6) & 0x3F));
    Out += char(0x80 | (U & 0x3F));
  }
}

// ckRaw is for comments, processing instructions and CDATA sections, where "&" and "<" stand for
// themselves and only the characters are checked.
enum TCheck { ckText, ckAttribute, ckRaw };

// The bytes are UTF-8 of characters XML allows; texts and attribute values
// hold only well-formed references, a value no "<", a text no "]]>".
void CheckBytes(const char *From, const char *To, TCheck Kind) {
  const auto *p = reinterpret_cast<const unsigned char *>(From);
  const auto *end = reinterpret_cast<const unsigned char *>(To);
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        throw EXmlNotSure();
      if (Kind != ckRaw) {
        if (c == '&') {
          // Twelve bytes hold the longest reference accepted: the ampersand, "#x", eight digits
          // and the semicolon, 1 + 2 + 8 + 1. Decode relies on this check and looks up the
          // semicolon without testing for it.
          const auto *semi = static_cast<const unsigned char *>(
              std::memchr(p, ';', size_t(std::min<qptrdiff>(end - p, 12))));
          if (!semi || !Reference(std::string_view(reinterpret_cast<const char *>(p) + 1,
                                                   size_t(semi - p - 1))))
            throw EXmlNotSure();
          p = semi + 1;
          continue;
        }
        if (c == '<' && Kind == ckAttribute)
          throw EXmlNotSure();
        if (c == ']' && Kind == ckText && end - p >= 3 && p[1] == ']' && p[2] == '>')
          throw EXmlNotSure();
      }
      ++p;
      continue;
    }
    int more = 0;
    quint32 u = 0;
    // C0 and C1 could only start overlong two-byte forms and are refused as lead bytes, which is
    // why the overlong test below looks at three and four bytes only.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      u = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      u = c & 0x07;
    } else {
      throw EXmlNotSure();
    }
    // The sequence needs more + 1 bytes, so one cut off by the end of the range is refused before
    // its bytes are read.
    if (end - p <= more)
      throw EXmlNotSure();
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        throw EXmlNotSure();
      u = (u << 6) | (p[i] & 0x3F);
    }
    // overlong forms, surrogates and what lies beyond Unicode
    if ((more == 2 && u < 0x800) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)) || !IsXmlChar(u))
      throw EXmlNotSure();
    p += more + 1;
  }
}

// The first colon of a name; npos when none.
size_t Colon(std::string_view Name) {
  for (size_t i = 0; i < Name.size(); ++i)
    if (Name[i] == ':')
      return i;
  return std::string_view::npos;
}

// The raw bytes hold a reference or a line end (or, in a value, white
// space other than blanks) that reading them changes.
bool Changes(std::string_view Raw, bool Attribute) {
  // When this is false the callers can hand out the buffer's own bytes and spare the copy that
  // Decode makes.
  for (const char c : Raw)
    if (c == '&' || c == '\r' || (Attribute && (c == '\n' || c == '\t')))
      return true;
  return false;
}

} // namespace

TXmlByteReader::TXmlByteReader(TSource Source) : FSource(std::move(Source)) {}

// Appends a block to the buffer and returns false once the source has ended. The buffer may move,
// so pointers and views taken before a call are void after it; that is why nodes are kept as
// offsets and lengths.
bool TXmlByteReader::Fill() {
  if (FEof)
    return false;
  const size_t kept = FBuf.size();
  FBuf.resize(kept + kByteBlock);
  const qint64 got = FSource(FBuf.data() + kept, qint64(kByteBlock));
  // The buffer is cut back to what really came. Zero or a negative count ends the input for good,
  // as FEof stops further calls of the source.
  FBuf.resize(kept + size_t(std::max<qint64>(got, 0)));
  if (got <= 0)
    FEof = true;
  return got > 0;
}

// Returns an index into the buffer, or npos when the input ends first. Reads on as needed, but
// gives up once the search is more than 1 MiB past the start of the node, so a missing delimiter
// cannot pull the whole part into memory.
size_t TXmlByteReader::Find(size_t From, char C) {
  for (;;) {
    if (From < FBuf.size()) {
      if (const void *hit = std::memchr(FBuf.data() + From, C, FBuf.size() - From))
        return size_t(static_cast<const char *>(hit) - FBuf.data());
      // Bytes already searched are not searched again after the next block.
      From = FBuf.size();
    }
    if (From - FPos > kMaxToken)
      NotSure();
    if (!Fill())
      return std::string::npos;
  }
}

// A zero byte stands for the end of the input. It equals none of the characters the callers test
// for, so a tag cut short falls into their refusals.
char TXmlByteReader::AtEnd(size_t Index) {
  while (Index >= FBuf.size()) {
    if (Index - FPos > kMaxToken)
      NotSure();
    if (!Fill())
      return '\0';
  }
  return FBuf[Index];
}

// Returns the index just past the name. The name may run over the end of a block.
size_t TXmlByteReader::ReadName(size_t From) {
  if (!IsNameStart(static_cast<unsigned char>(At(From))))
    NotSure();
  size_t p = From + 1;
  for (;;) {
    // Fetched anew each round, because At may have read a block and moved the buffer.
    const char *data = FBuf.data();
    const size_t size = FBuf.size();
    while (p < size && kNameChars[static_cast<unsigned char>(data[p])])
      ++p;
    if (p < size || !IsNameChar(static_cast<unsigned char>(At(p))))
      break;
  }
  // A byte of 0x80 or more right after the name may be a letter that belongs to it. In a name such
  // as "Größe" the scan stops after "Gr", and giving up here keeps it from passing as the whole
  // name.
  if (p - From > kMaxName || static_cast<unsigned char>(At(p)) >= 0x80)
    NotSure();
  return p;
}

// Gives the namespace a prefix is bound to, or null when it is not declared. The prefix must not
// be empty, as its first byte picks the cache slot. The slots point at strings inside FScopes, so
// ForgetBound has to follow each change of FScopes.
const std::string *TXmlByteReader::Bound(const char *Prefix, size_t Size) const {
  static const std::string xml(kXmlUri);
  const std::string_view prefix(Prefix, Size);
  if (prefix == "xml")
    return &xml;
  TBound &bound = FBound[(static_cast<unsigned char>(Prefix[0]) ^ Size) % FBound.size()];
  if (bound.Uri && SameBytes(bound.Prefix, prefix))
    return bound.Uri;
  // Searched from the innermost scope outwards, so a prefix declared again hides the outer
  // declaration.
  for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it)
    if (it->Prefix == prefix) {
      bound.Prefix = prefix;
      bound.Uri = &it->Uri;
      return &it->Uri;
    }
  return nullptr;
}

// Raw must have passed CheckBytes, which makes sure that references are complete. A carriage
// return with a line feed becomes one line feed in a text and one blank in a value.
QByteArray TXmlByteReader::Decode(std::string_view Raw, bool Attribute) {
  QByteArray out;
  out.reserve(qsizetype(Raw.size()));
  for (size_t i = 0; i < Raw.size(); ++i) {
    char c = Raw[i];
    if (c == '&') {
      const size_t semi = Raw.find(';', i);
      // The character of a reference is appended as it is: a line feed written as &#10; stays a
      // line feed in a value, while one written directly becomes a blank.
      AppendUtf8(out, Reference(Raw.substr(i + 1, semi - i - 1)));
      i = semi;
      continue;
    }
    // line ends are read as one line feed, and white space in a value as a
    // blank
    if (c == '\r') {
      if (i + 1 < Raw.size() && Raw[i + 1] == '\n')
        ++i;
      c = '\n';
    }
    if (Attribute && (c == '\n' || c == '\t'))
      c = ' ';
    out += c;
  }
  return out;
}

// Runs once, at the start of the buffer. Steps over a UTF-8 byte order mark and an XML
// declaration; without a declaration the position stays where the first node begins.
void TXmlByteReader::ReadDeclaration() {
  if (At(0) == '\xEF') {
    if (At(1) != '\xBB' || At(2) != '\xBF')
      NotSure();
    FPos = 3;
  }
  // The white space after "xml" is part of the test, so that an instruction such as xml-stylesheet
  // is not taken for the declaration.
  if (!(At(FPos) == '<' && At(FPos + 1) == '?' && At(FPos + 2) == 'x' && At(FPos + 3) == 'm' &&
        At(FPos + 4) == 'l' && IsSpace(At(FPos + 5))))
    return;
  size_t end = FPos + 5;
  do
    end = Find(end + 1, '>');
  while (end != std::string::npos && FBuf[end - 1] != '?');
  if (end == std::string::npos)
    NotSure();
  // version, then encoding and standalone, each at most once, in order
  std::string_view rest(FBuf.data() + FPos + 5, end - 1 - (FPos + 5));
  const char *names[] = {"version", "encoding", "standalone"};
  int next = 0;
  bool version = false;
  for (;;) {
    size_t k = 0;
    while (k < rest.size() && IsSpace(rest[k]))
      ++k;
    rest.remove_prefix(k);
    if (rest.empty())
      break;
    const size_t eq = rest.find('=');
    if (eq == std::string_view::npos)
      NotSure();
    std::string_view name = rest.substr(0, eq);
    while (!name.empty() && IsSpace(name.back()))
      name.remove_suffix(1);
    rest.remove_prefix(eq + 1);
    while (!rest.empty() && IsSpace(rest.front()))
      rest.remove_prefix(1);
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
      NotSure();
    const size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos)
      NotSure();
    const std::string_view value = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    // The search only moves forward through the names, so a name that is repeated, unknown or out
    // of order runs to 3 and is refused.
    while (next < 3 && name != names[next])
      ++next;
    if (next == 3)
      NotSure();
    if (next == 0) {
      if (value != "1.0")
        NotSure();
      version = true;
    } else if (next == 1) {
      // Any encoding but UTF-8 is left to the parser, since this reader works on the bytes as
      // UTF-8. No encoding given counts as UTF-8.
      if (value.size() != 5 ||
          QByteArrayView(value.data(), 5).compare("utf-8", Qt::CaseInsensitive))
        NotSure();
    } else if (value != "yes" && value != "no") {
      NotSure();
    }
    ++next;
    if (!rest.empty() && !IsSpace(rest.front()))
      NotSure();
  }
  if (!version)
    NotSure();
  FPos = end + 1;
}

// Takes the bytes up to the next tag. Input that ends inside an element still yields its last
// text; the Read after it then finds the element open and gives up.
void TXmlByteReader::ReadText() {
  size_t end = Find(FPos, '<');
  if (end == std::string::npos)
    end = FBuf.size();
  if (FOpen.empty()) {
    // outside the root element only white space
    for (size_t i = FPos; i < end; ++i)
      if (!IsSpace(FBuf[i]))
        NotSure();
    // White space outside the root is not delivered: ntNone makes Read go on to the next node.
    FType = ntNone;
  } else {
    CheckBytes(FBuf.data() + FPos, FBuf.data() + end, ckText);
    FText = {FPos, end - FPos};
    FType = ntText;
    FDepth = int(FOpen.size());
  }
  FPos = end;
}

// Comments and processing instructions are checked and passed over, leaving the type at ntNone;
// only a CDATA section is delivered as a node.
void TXmlByteReader::ReadMarkup() {
  FType = ntNone;
  if (At(FPos + 1) == '?') {
    const size_t nameEnd = ReadName(FPos + 2);
    const std::string_view target(FBuf.data() + FPos + 2, nameEnd - FPos - 2);
    // The name "xml" in any case is reserved. A declaration in its proper place has been consumed
    // by ReadDeclaration, so one met here is misplaced.
    if (QByteArrayView(target.data(), qsizetype(target.size()))
            .compare("xml", Qt::CaseInsensitive) == 0)
      NotSure();
    size_t end = nameEnd;
    if (!(At(end) == '?' && At(end + 1) == '>')) {
      if (!IsSpace(At(end)))
        NotSure();
      do
        end = Find(end + 1, '>');
      while (end != std::string::npos && FBuf[end - 1] != '?');
      if (end == std::string::npos || end - 1 < nameEnd)
        NotSure();
      CheckBytes(FBuf.data() + nameEnd, FBuf.data() + end - 1, ckRaw);
    } else {
      end += 1;
    }
    FPos = end + 1;
    return;
  }
  if (At(FPos + 2) == '-' && At(FPos + 3) == '-') {
    const size_t from = FPos + 4;
    for (size_t i = from;;) {
      i = Find(i, '-');
      if (i == std::string::npos)
        NotSure();
      // Two hyphens may stand in a comment only as its end, so a comment closed with three hyphens
      // is refused as well.
      if (At(i + 1) == '-') {
        if (At(i + 2) != '>')
          NotSure();
        CheckBytes(FBuf.data() + from, FBuf.data() + i, ckRaw);
        FPos = i + 3;
        return;
      }
      ++i;
    }
  }
  static constexpr std::string_view cdata = "<![CDATA[";
  for (size_t k = 2; k < cdata.size(); ++k)
    if (At(FPos + k) != cdata[k])
      NotSure(); // a document type, or markup that is not XML
  // A CDATA section may not stand outside the root element.
  if (FOpen.empty())
    NotSure();
  const size_t from = FPos + cdata.size();
  size_t end = from;
  for (;;) {
    end = Find(end, '>');
    if (end == std::string::npos)
      NotSure();
    if (end >= from + 2 && FBuf[end - 1] == ']' && FBuf[end - 2] == ']')
      break;
    // A ">" inside the section does not end it; the search goes on until two closing brackets
    // stand before one.
    ++end;
  }
  CheckBytes(FBuf.data() + from, FBuf.data() + end - 2, ckRaw);
  // the parser keeps a section's line ends as they are written, or not,
  // depending on where its blocks end
  if (std::memchr(FBuf.data() + from, '\r', end - 2 - from))
    NotSure();
  // The two brackets are left out. For a section with the text "ab" at index 0, from is 9 and end
  // is 13, so the length is 13 - 2 - 9 = 2.
  FText = {from, end - 2 - from};
  FType = ntCData;
  FDepth = int(FOpen.size());
  FPos = end + 1;
}

// Works in passes: the tag is first collected as offsets, since reading on may move the buffer;
// then the namespace declarations are entered; then the prefixes are looked up. A declaration may
// stand after the attribute that uses it, so looking up in the first pass would miss it.
void TXmlByteReader::ReadStart() {
  // A second root element, or one nested too deep, is left to the parser.
  if ((FRootSeen && FOpen.empty()) || FOpen.size() >= kMaxDepth)
    NotSure();
  size_t p = FPos + 1;
  const size_t nameEnd = ReadName(p);
  FName = {p, nameEnd - p};
  FAttrs.clear();
  p = nameEnd;
  for (;;) {
    char c = At(p);
    bool space = false;
    while (IsSpace(c)) {
      space = true;
      c = At(++p);
    }
    if (c == '>') {
      FEmpty = false;
      ++p;
      break;
    }
    if (c == '/') {
      if (At(p + 1) != '>')
        NotSure();
      FEmpty = true;
      p += 2;
      break;
    }
    // Attributes have to be parted by white space, also after a closing quote.
    if (!space)
      NotSure();
    TAttribute a;
    const size_t attrEnd = ReadName(p);
    a.Name = {p, attrEnd - p};
    p = attrEnd;
    c = At(p);
    while (IsSpace(c))
      c = At(++p);
    if (c != '=')
      NotSure();
    c = At(++p);
    while (IsSpace(c))
      c = At(++p);
    if (c != '"' && c != '\'')
      NotSure();
    const size_t valueEnd = Find(p + 1, c);
    if (valueEnd == std::string::npos)
      NotSure();
    CheckBytes(FBuf.data() + p + 1, FBuf.data() + valueEnd, ckAttribute);
    a.Value = {p + 1, valueEnd - p - 1};
    p = valueEnd + 1;
    FAttrs.push_back(a);
  }
  // The prefix and local part of a name; a name with an empty part or two
  // colons is not read here.
  auto split = [this](const TSpan &Name, TSpan &Local) {
    const std::string_view name = View(Name);
    const size_t colon = Colon(name);
    if (colon == std::string_view::npos) {
      Local = Name;
      // Zero means no prefix; otherwise the index of the colon is returned, which is the length of
      // the prefix.
      return size_t(0);
    }
    if (colon == 0 || colon + 1 == name.size() ||
        Colon(name.substr(colon + 1)) != std::string_view::npos)
      NotSure();
    Local = {Name.At + colon + 1, name.size() - colon - 1};
    return colon;
  };
  const size_t depth = FOpen.size();
  for (TAttribute &a : FAttrs) {
    const size_t prefix = split(a.Name, a.Local);
    const std::string_view name = View(a.Name);
    // the parser gives a declared namespace's references back escaped
    const bool declaration = name == "xmlns" || (prefix == 5 && name.substr(0, 5) == "xmlns");
    if (declaration && View(a.Value).find('&') != std::string_view::npos)
      NotSure();
    if (name == "xmlns") {
      // A default namespace is marked but not entered in FScopes, as names without a prefix are
      // not looked up.
      a.Declaration = true;
    } else if (prefix == 5 && name.substr(0, 5) == "xmlns") {
      a.Declaration = true;
      const std::string_view declared = View(a.Local);
      const QByteArray uri = Decode(View(a.Value), true);
      if (declared == "xml" || declared == "xmlns" || uri.isEmpty())
        NotSure();
      // The depth is the number of elements open around this one, so the declaration ends with
      // this element.
      FScopes.push_back({std::string(declared), uri.toStdString(), int(depth)});
      ForgetBound();
    }
  }
  const size_t elementPrefix = split(FName, FLocal);
  if (elementPrefix && !Bound(FBuf.data() + FName.At, elementPrefix))
    NotSure();
  FUris.assign(FAttrs.size(), nullptr);
  for (size_t i = 0; i < FAttrs.size(); ++i) {
    const TAttribute &a = FAttrs[i];
    // This length includes the colon, hence the minus one below: r:id has 4 - 2 = 2, a prefix of
    // one byte.
    const size_t prefix = a.Declaration ? 0 : a.Name.Size - a.Local.Size;
    if (prefix && !(FUris[i] = Bound(FBuf.data() + a.Name.At, prefix - 1)))
      NotSure();
    // An attribute may not occur twice, neither under the same written name nor as the same local
    // name under two prefixes bound to one namespace.
    for (size_t j = 0; j < i; ++j) {
      const TAttribute &b = FAttrs[j];
      if (SameBytes(View(a.Name), View(b.Name)) ||
          (FUris[i] && FUris[j] && *FUris[i] == *FUris[j] &&
           SameBytes(View(a.Local), View(b.Local))))
        NotSure();
    }
  }
  // The root has depth 0. The start and end tags of an element have the same depth, and a text
  // directly inside it has one more.
  FDepth = int(depth);
  if (FEmpty) {
    // An empty element gets no end node, so its declarations are dropped here instead of in
    // ReadEnd.
    while (!FScopes.empty() && FScopes.back().Depth >= int(depth)) {
      FScopes.pop_back();
      ForgetBound();
    }
  } else {
    // The open names lie end to end in one string, and FOpen holds where each begins. With
    // sheetData and then row open, the offsets are 0 and 9, and the innermost name runs from the
    // last offset to the end.
    FOpen.push_back(FOpenNames.size());
    FOpenNames.append(View(FName));
  }
  FRootSeen = true;
  FType = ntStart;
  FPos = p;
}

void TXmlByteReader::ReadEnd() {
  const size_t nameEnd = ReadName(FPos + 2);
  FName = {FPos + 2, nameEnd - FPos - 2};
  // The end tag has to repeat the innermost open name as written, prefix included.
  if (FOpen.empty() || !SameBytes(View(FName), std::string_view(FOpenNames).substr(FOpen.back())))
    NotSure();
  size_t p = nameEnd;
  while (IsSpace(At(p)))
    ++p;
  if (At(p) != '>')
    NotSure();
  const size_t colon = Colon(View(FName));
  FLocal =
      colon == std::string_view::npos ? FName : TSpan{FName.At + colon + 1, FName.Size - colon - 1};
  FOpenNames.resize(FOpen.back());
  FOpen.pop_back();
  FDepth = int(FOpen.size());
  // FDepth is now the depth the closed element had, so its own declarations go and those of the
  // elements around it stay.
  while (!FScopes.empty() && FScopes.back().Depth >= FDepth) {
    FScopes.pop_back();
    ForgetBound();
  }
  FAttrs.clear();
  FEmpty = false;
  FType = ntEnd;
  FPos = p + 1;
}

bool TXmlByteReader::Read() {
  // The bytes of the nodes read are let go now and then.
  if (FPos > kMaxToken) {
    // Done only past 1 MiB, as erasing after each node would move the rest of the buffer every
    // time. The offsets of the previous node are void from here on, so its views must not be used
    // after the next Read.
    FBuf.erase(0, FPos);
    FPos = 0;
  }
  if (!FStarted) {
    FStarted = true;
    ReadDeclaration();
  }
  for (;;) {
    // At reads a block when needed, so a position still past the buffer afterwards means the real
    // end of the input. The size is compared because a zero byte in the part looks the same as the
    // end.
    const char c = At(FPos);
    if (FPos >= FBuf.size()) {
      if (!FOpen.empty() || !FRootSeen)
        NotSure(); // cut short, or no element at all
      FType = ntNone;
      return false;
    }
    if (c != '<') {
      ReadText();
      if (FType == ntText)
        return true;
      continue;
    }
    const char next = At(FPos + 1);
    if (next == '/') {
      ReadEnd();
      return true;
    }
    if (next == '!' || next == '?') {
      ReadMarkup();
      if (FType == ntCData)
        return true;
      continue;
    }
    ReadStart();
    return true;
  }
}

QByteArray TXmlByteReader::AttrBytes(std::string_view LocalName) const {
  // namespace declarations first, as the parser lists them
  for (const bool declarations : {true, false})
    for (const TAttribute &a : FAttrs)
      if (a.Declaration == declarations && SameBytes(View(a.Local), LocalName))
        return Decode(View(a.Value), true);
  return QByteArray();
}

// Compares the name as written, prefix included; namespace declarations are left out.
QByteArray TXmlByteReader::QualifiedAttrBytes(std::string_view Name) const {
  for (const TAttribute &a : FAttrs)
    if (!a.Declaration && SameBytes(View(a.Name), Name))
      return Decode(View(a.Value), true);
  return QByteArray();
}

// Counts namespace declarations too, under the prefix they declare.
bool TXmlByteReader::HasAttr(std::string_view LocalName) const {
  for (const TAttribute &a : FAttrs)
    if (SameBytes(View(a.Local), LocalName))
      return true;
  return false;
}

QString TXmlByteReader::Value() const {
  const std::string_view raw = View(FText);
  // a section of text is read as it is written (it holds no line end)
  if (FType == ntCData || !Changes(raw, false))
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
  return QString::fromUtf8(Decode(raw, false));
}

// The view points into the reader's buffer when the value needs no decoding, and into Scratch
// otherwise. It holds until the next Read or the next change of Scratch, whichever comes first.
QByteArrayView TXmlByteReader::AttrView(std::string_view LocalName, QByteArray &Scratch,
                                        bool *Found) const {
  // a namespace declaration first, as AttrBytes takes it
  const std::string_view name = LocalName;
  const TAttribute *found = nullptr;
  for (const TAttribute &a : FAttrs)
    if (SameBytes(View(a.Local), name) && (!found || (a.Declaration && !found->Declaration))) {
      found = &a;
      if (a.Declaration)
        break;
    }
  if (Found)
    *Found = found != nullptr;
  if (!found)
    return QByteArrayView();
  const std::string_view raw = View(found->Value);
  if (!Changes(raw, true))
    return QByteArrayView(raw.data(), qsizetype(raw.size()));
  Scratch = Decode(raw, true);
  return Scratch;
}

QByteArrayView TXmlByteReader::ValueView(QByteArray &Scratch) const {
  const std::string_view raw = View(FText);
  if (FType == ntCData || !Changes(raw, false))
    return QByteArrayView(raw.data(), qsizetype(raw.size()));
  Scratch = Decode(raw, false);
  return Scratch;
}

// ------------------------------------------------------------ forward reader

TXmlForwardReader::TXmlForwardReader(std::function<TSource()> Open, const QString &PartName)
    : FOpen(std::move(Open)), FPartName(PartName),
      FBytes(std::make_unique<TXmlByteReader>(FOpen())) {}

TXmlForwardReader::~TXmlForwardReader() = default;

// Once the parser has taken over it stays in use to the end. Only EXmlNotSure leads to the switch;
// errors of the source go to the caller. After Restart the parser's next node is the answer to
// this same call.
bool TXmlForwardReader::Read() {
  if (!FParser) {
    try {
      if (!FBytes->Read())
        return false;
      // Only tags are counted, as the two readers may cut the text between them differently. An
      // empty element counts once, since neither reader gives an end node for it.
      if (FBytes->IsStart() || FBytes->IsEnd())
        ++FElements;
      return true;
    } catch (const EXmlNotSure &) {
      Restart();
    }
  }
  return FParser->Read();
}

// Opens the part a second time, so FOpen has to give a source that begins at the start again. The
// parser is left on the last tag delivered, so a text delivered after that tag comes again: after
// a start tag, an empty element and a text, FElements is 2 and the text is read twice. FOnRestart
// runs before that.
void TXmlForwardReader::Restart() {
  FBytes.reset();
  FParser = std::make_unique<TXmlPartReader>(FOpen(), FPartName);
  for (qint64 passed = 0; passed < FElements;) {
    // The part ended with fewer tags than the first pass had counted.
    if (!FParser->Read())
      throw EDocumentFileError(
          QStringLiteral("The part %1 changed while it was read").arg(FPartName));
    if (FParser->IsStart() || FParser->IsEnd())
      ++passed;
  }
  if (FOnRestart)
    FOnRestart();
}

std::string_view TXmlForwardReader::LocalName() const {
  if (!FParser)
    return FBytes->IsStart() || FBytes->IsEnd() ? FBytes->LocalName() : std::string_view();
  return FParser->LocalName();
}

// The parser's value is copied into Scratch, while the byte reader fills Scratch only when it has
// to decode. Callers must therefore use the returned view and not Scratch itself.
QByteArrayView TXmlForwardReader::AttrView(const char *LocalName, QByteArray &Scratch) const {
  if (!FParser)
    return FBytes->AttrView(LocalName, Scratch);
  Scratch = FParser->AttrBytes(LocalName);
  return Scratch;
}

// Scratch has to outlive the view, as with AttrView.
QByteArrayView TXmlForwardReader::ValueView(QByteArray &Scratch) const {
  if (!FParser)
    return FBytes->ValueView(Scratch);
  Scratch = FParser->ValueBytes();
  return Scratch;
}

} // namespace DocumentXml

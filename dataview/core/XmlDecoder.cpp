/*
 * Reads an XML value into an editable node tree with a tolerant scanner of its own and writes the
 * tree back as text, while libxml2 judges the value. LoadFromStream decodes and checks the bytes
 * but builds no tree; ParseXml must follow it. ParseXml runs ReadToken until the end of the text,
 * then writes the tree out and has libxml2 compare it with the source, which decides whether the
 * tree holds the value whole. The original bytes are kept beside the decoded text, so a value can
 * be given back unchanged. Single nodes also travel as a semicolon-separated text for copy and
 * paste.
 */
#include "dataview/core/XmlDecoder.h"

#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <functional>
#include <memory>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace {

// The four characters XML counts as white space; a non-breaking space is not among them.
bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\n');
}

// Doubling the inner quotes keeps their number even, which PasteCopyBuffer needs to tell a
// separator from a semicolon inside a field: a"b becomes "a""b".
QString Quoted(const QString &s) {
  QString q = s;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// Undoes Quoted. The outer pair must go first, or the quotes at the edges could be taken for a
// doubled one.
QString Unquoted(const QString &field) {
  QString s = field;
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
    s = s.mid(1, s.size() - 2);
  s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return s;
}

// Must run before the context is freed, since the error belongs to it. libxml2 ends its messages
// with a line break, hence the trimming.
QString ParseError(xmlParserCtxtPtr ctxt) {
  const xmlError *e = xmlCtxtGetLastError(ctxt);
  if (!e || !e->message)
    return QStringLiteral("The XML value is not well-formed");
  return QStringLiteral("Line %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed());
}

// The two NO flags for errors and warnings only stop libxml2 from printing; the error stays on the
// context, where ParseError finds it.
const int LibxmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2 without network, document types or entity substitution: the check
// never reaches out of the value.
QString CheckWithLibxml(const QByteArray &bytes, const char *encoding) {
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt)
    return QStringLiteral("Out of memory");
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), "value.xml",
                                    encoding, LibxmlOptions);
  QString error;
  if (!doc || !ctxt->wellFormed)
    error = ParseError(ctxt);
  if (doc)
    xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return error;
}

// libxml2 stops reading at a NUL and would pass what stands before it.
QString NulError(const QString &text) {
  const int at = int(text.indexOf(QChar(0)));
  if (at < 0)
    return QString();
  const int line = int(QStringView(text).left(at).count(QLatin1Char('\n'))) + 1;
  return QStringLiteral("Line %1: the value holds a NUL character, which XML does not allow")
      .arg(line);
}

struct TDocDeleter {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocDeleter>;

// Gives null for text that is not well-formed, as the options do not ask for recovery. The caller
// has to test for it.
TDocPtr ReadDoc(const QByteArray &bytes, const char *encoding) {
  xmlDocPtr doc =
      xmlReadMemory(bytes.constData(), int(bytes.size()), "value.xml", encoding, LibxmlOptions);
  return TDocPtr(doc);
}

// Only the prefix. A default namespace and no namespace both give an empty name; the difference
// shows when SameNodes compares the declared addresses.
QByteArray NsName(const xmlNs *ns) {
  return ns && ns->prefix ? QByteArray(reinterpret_cast<const char *>(ns->prefix)) : QByteArray();
}

QByteArray Text(const xmlChar *s) {
  return s ? QByteArray(reinterpret_cast<const char *>(s)) : QByteArray();
}

// A CDATA section of blanks has another node type, so it is still compared.
bool IsBlankText(const xmlNode *n) {
  return n->type == XML_TEXT_NODE && Text(n->content).trimmed().isEmpty();
}

// The nodes that carry the value; whitespace between elements, the document
// type and the declaration are written back as read or left out by design.
const xmlNode *NextCarrier(const xmlNode *n) {
  while (n && (IsBlankText(n) || n->type == XML_DTD_NODE))
    n = n->next;
  return n;
}

// Walks two sibling lists in step and descends into elements. Order counts for attributes and
// namespace declarations as well: a="1" b="2" does not match b="2" a="1". A list that ends before
// the other makes the result false.
bool SameNodes(const xmlNode *a, const xmlNode *b) {
  for (a = NextCarrier(a), b = NextCarrier(b); a || b;
       a = NextCarrier(a->next), b = NextCarrier(b->next)) {
    if (!a || !b || a->type != b->type || Text(a->name) != Text(b->name))
      return false;
    if (a->type == XML_ELEMENT_NODE) {
      if (NsName(a->ns) != NsName(b->ns))
        return false;
      const xmlAttr *x = a->properties, *y = b->properties;
      for (; x && y; x = x->next, y = y->next) {
        // xmlNodeGetContent returns an allocated copy, so both are freed before the result can
        // leave the function.
        xmlChar *vx = xmlNodeGetContent(reinterpret_cast<const xmlNode *>(x));
        xmlChar *vy = xmlNodeGetContent(reinterpret_cast<const xmlNode *>(y));
        const bool same = Text(x->name) == Text(y->name) && NsName(x->ns) == NsName(y->ns) &&
                          Text(vx) == Text(vy);
        xmlFree(vx);
        xmlFree(vy);
        if (!same)
          return false;
      }
      if (x || y)
        return false;
      // libxml2 keeps namespace declarations apart from the ordinary attributes, so the loop above
      // does not see them.
      const xmlNs *p = a->nsDef, *q = b->nsDef;
      for (; p && q; p = p->next, q = q->next)
        if (NsName(p) != NsName(q) || Text(p->href) != Text(q->href))
          return false;
      if (p || q || !SameNodes(a->children, b->children))
        return false;
    } else if (Text(a->content) != Text(b->content)) {
      return false;
    }
  }
  return true;
}

} // namespace

// Low byte first on any platform and without a byte order mark: U+20AC gives AC 20.
QByteArray Utf16LeBytes(const QString &text) {
  QByteArray b;
  b.reserve(text.size() * 2);
  for (QChar c : text) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

// An odd last byte is dropped by the halving. The casts to uchar keep bytes from 80 up from being
// sign-extended into the other half of the character.
QString FromUtf16LeBytes(const QByteArray &bytes) {
  QString s(bytes.size() / 2, Qt::Uninitialized);
  for (int i = 0; i < s.size(); ++i)
    s[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
  return s;
}

int TXmlNode::IndexOf(const TXmlNode *child) const {
  for (size_t i = 0; i < FChildren.size(); ++i)
    if (FChildren[i].get() == child)
      return int(i);
  return -1;
}

// The parent owns the new node and the caller gets a plain pointer to it. An index below 0 or past
// the last child appends.
TXmlNode *TXmlNode::AddChild(int index) {
  auto node = std::make_unique<TXmlNode>();
  node->FParent = this;
  TXmlNode *raw = node.get();
  if (index < 0 || index >= int(FChildren.size()))
    FChildren.push_back(std::move(node));
  else
    FChildren.insert(FChildren.begin() + index, std::move(node));
  return raw;
}

// Destroys the child with its whole subtree, so pointers into it are dead afterwards. A node that
// is no direct child is ignored.
void TXmlNode::RemoveChild(TXmlNode *child) {
  const int i = IndexOf(child);
  if (i >= 0)
    FChildren.erase(FChildren.begin() + i);
}

// The root is level 0 and the top nodes of the value are level 1.
int TXmlNode::Level() const {
  int level = 0;
  for (const TXmlNode *p = FParent; p; p = p->FParent)
    ++level;
  return level;
}

// The root is only a holder: saving starts from its children, so this name is not written.
TXmlDecoder::TXmlDecoder() {
  FRoot.Name = QStringLiteral("Root");
}

void TXmlDecoder::SetSource(const QString &source) {
  FSource = source;
  FPosition = 0;
  FOriginal = source.toUtf8();
  FOriginalUtf16 = false;
  FCheckForm = cfText;
}

// The tree is not touched here. With rnrRequire the raw bytes are checked; otherwise the decoded
// text is, since it may have to be enclosed first.
void TXmlDecoder::LoadFromStream(const QByteArray &bytes, bool utf16,
                                 TRootNodeRequirement requirement) {
  FXmlError.clear();
  if (utf16) {
    SetSource(FromUtf16LeBytes(bytes));
    FXmlError = CheckText(FSource, requirement, &FCheckForm);
  } else if (requirement != rnrRequire) {
    SetSource(QString::fromUtf8(bytes));
    FXmlError = CheckText(FSource, requirement, &FCheckForm);
  } else {
    // The check reads the bytes itself, so that a declared encoding counts.
    SetSource(QString::fromUtf8(bytes));
    FXmlError = NulError(FSource);
    if (FXmlError.isEmpty())
      FXmlError = CheckBytes(bytes);
    FCheckForm = cfBytes;
  }
  // Must come after SetSource, which stores a re-encoded copy. Bytes that do not decode cleanly
  // would be changed by that round trip.
  FOriginal = bytes;
  FOriginalUtf16 = utf16;
}

// Returns the error, or an empty string when the value passes. The form tells which wording was
// checked last, and TreeHoldsSource must wrap its texts the same way. With rnrNotRequire,
// "<a/><b/>" fails as it stands because it has two top elements, then passes as
// "<root><a/><b/></root>". An empty value passes.
QString TXmlDecoder::CheckText(const QString &text, TRootNodeRequirement requirement,
                               TCheckForm *form) {
  TCheckForm used = cfText;
  auto result = [&](const QString &error) {
    if (form)
      *form = used;
    return error;
  };
  if (text.isEmpty())
    return result(QString());
  if (const QString nul = NulError(text); !nul.isEmpty())
    return result(nul);
  // The encoding is named because the text has been decoded and encoded anew: it overrides an
  // encoding declared inside the value, which no longer fits these bytes.
  auto check = [](const QString &s) { return CheckWithLibxml(Utf16LeBytes(s), "UTF-16LE"); };
  // The enclosing tags add no line break, so line numbers in errors still fit the value.
  const QString enclosed = QStringLiteral("<root>") + text + QStringLiteral("</root>");
  if (requirement == rnrNoRoot) {
    used = cfEnclosedText;
    return result(check(enclosed));
  }
  QString error = check(text);
  if (!error.isEmpty() && requirement == rnrNotRequire) {
    used = cfEnclosedText;
    error = check(enclosed);
  }
  return result(error);
}

// A null encoding lets libxml2 find it from a byte order mark or the declaration. Any NUL byte is
// reported as an error first.
QString TXmlDecoder::CheckBytes(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return QString();
  if (bytes.contains('\0'))
    return NulError(QString::fromUtf8(bytes));
  return CheckWithLibxml(bytes, nullptr);
}

// In the encoding that was loaded the bytes come back exactly; in the other one they are converted
// from the decoded text.
QByteArray TXmlDecoder::OriginalBytes(bool utf16) const {
  if (utf16 == FOriginalUtf16)
    return FOriginal;
  return utf16 ? Utf16LeBytes(FSource) : FSource.toUtf8();
}

// Catches what the scanner cannot keep. In "<a>&#65;</a>" the node value stays "&#65;" and is
// written as "&amp;#65;", so libxml2 reads "A" on one side and "&#65;" on the other, and the
// result is false. A value with a check error is never held whole.
bool TXmlDecoder::TreeHoldsSource() const {
  if (FSource.isEmpty())
    return FRoot.ChildCount() == 0;
  if (!FXmlError.isEmpty())
    return false;
  QString tree;
  for (int i = 0; i < FRoot.ChildCount(); ++i)
    tree += NodeToXml(*FRoot.Child(i));
  TDocPtr read, written;
  // Both sides are read in the form that passed the check; an unenclosed fragment, for one, would
  // not parse at all.
  switch (FCheckForm) {
  case cfBytes:
    read = ReadDoc(FOriginal, nullptr);
    written = ReadDoc(tree.toUtf8(), nullptr);
    break;
  case cfText:
  case cfEnclosedText: {
    const bool enclose = FCheckForm == cfEnclosedText;
    auto form = [enclose](const QString &s) {
      return Utf16LeBytes(enclose ? QStringLiteral("<root>") + s + QStringLiteral("</root>") : s);
    };
    read = ReadDoc(form(FSource), "UTF-16LE");
    written = ReadDoc(form(tree), "UTF-16LE");
    break;
  }
  }
  return read && written && SameNodes(read->children, written->children);
}

// Handles the constructs whose end is not simply the next ">". Returns -1 with the position
// unmoved when none applies, and ReadToken then reads an ordinary tag from the same place.
int TXmlDecoder::ReadMarkup(QString &name, QString &text) {
  struct TMarkup {
    QLatin1String Begin, End, Name;
  };
  static const TMarkup markups[] = {
      {QLatin1String("<!--"), QLatin1String("-->"), QLatin1String("!--")},
      {QLatin1String("<![CDATA["), QLatin1String("]]>"), QLatin1String("![CDATA[")},
  };
  // Unclosed markup is cut off: taking the rest in would swallow the end
  // tags after it.
  auto take = [&](QString markupName, int stop) {
    if (stop < 0) {
      FPosition = int(FSource.size());
      return int(xnkCutOff);
    }
    name = markupName;
    // The text keeps its delimiters: "<!--x-->" gives the name "!--" and the text "<!--x-->".
    // NodeToText can therefore write it back without escaping.
    text = FSource.mid(FPosition, stop - FPosition);
    FPosition = stop;
    return int(xnkMarkup);
  };
  for (const TMarkup &m : markups) {
    if (QStringView(FSource).mid(FPosition).startsWith(m.Begin)) {
      // The search starts behind the opening, so that "<!-->" does not serve as its own end.
      const int end = int(FSource.indexOf(m.End, FPosition + m.Begin.size()));
      return take(m.Name, end < 0 ? -1 : end + int(m.End.size()));
    }
  }
  if (QStringView(FSource).mid(FPosition).startsWith(QLatin1String("<!DOCTYPE"),
                                                     Qt::CaseInsensitive)) {
    // The internal subset in brackets may hold ">" of its own, and quoted
    // literals, comments and processing instructions may hold brackets.
    int depth = 0, i = FPosition + 9;
    // Returns the last character of the terminator, because the loop steps one further. Without a
    // terminator it returns the size, which ends the loop and makes the document type cut off.
    auto skipTo = [&](QLatin1String end, int from) {
      const int at = int(FSource.indexOf(end, from));
      return at < 0 ? int(FSource.size()) : at + int(end.size()) - 1;
    };
    for (; i < FSource.size(); ++i) {
      const QChar c = FSource.at(i);
      const QStringView rest = QStringView(FSource).mid(i);
      if (c == QLatin1Char('"'))
        i = skipTo(QLatin1String("\""), i + 1);
      else if (c == QLatin1Char('\''))
        i = skipTo(QLatin1String("'"), i + 1);
      else if (depth > 0 && rest.startsWith(QLatin1String("<!--")))
        i = skipTo(QLatin1String("-->"), i + 4);
      else if (depth > 0 && rest.startsWith(QLatin1String("<?")))
        i = skipTo(QLatin1String("?>"), i + 2);
      else if (c == QLatin1Char('['))
        ++depth;
      else if (c == QLatin1Char(']'))
        --depth;
      else if (c == QLatin1Char('>') && depth <= 0)
        break;
    }
    return take(QStringLiteral("!DOCTYPE"), i < FSource.size() ? i + 1 : -1);
  }
  if (QStringView(FSource).mid(FPosition).startsWith(QLatin1String("<?"))) {
    // A processing instruction or declaration ends at "?>" only: its data
    // may hold ">" and quotes of any count. Without "?>" the tag is read as
    // any other, up to its ">".
    const int end = int(FSource.indexOf(QLatin1String("?>"), FPosition + 2));
    if (end < 0)
      return -1;
    // From <?xml version="1.0"?> come the name "xml" and the text version="1.0". The question
    // marks are left out and NodeToText adds them again.
    const QString inner = FSource.mid(FPosition + 2, end - FPosition - 2);
    int blank = 0;
    while (blank < inner.size() && !IsBlank(inner.at(blank)))
      ++blank;
    name = inner.left(blank);
    text = inner.mid(blank);
    // The blanks after the target are no part of the data; its own trailing
    // blanks are, except in the declaration.
    int lead = 0;
    while (lead < text.size() && IsBlank(text.at(lead)))
      ++lead;
    text = text.mid(lead);
    if (name.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
      text = text.trimmed();
    FPosition = end + 2;
    return xnkDeclaration;
  }
  return -1;
}

// Reads one token from FPosition on and moves past it. A tag gives its bare name and its
// attributes as one string: <a x="1>2" /> gives "a", x="1>2" and xnkEmptyTag. A text gives an
// empty name and its content.
int TXmlDecoder::ReadToken(QString &name, QString &text) {
  name.clear();
  text.clear();
  // Line breaks before a tag are layout; inside a text they belong to it.
  int next = FPosition;
  while (next < FSource.size() && IsBlank(FSource.at(next)))
    ++next;
  if (next >= FSource.size() || FSource.at(next) == QLatin1Char('<'))
    while (FPosition < FSource.size() &&
           (FSource.at(FPosition) == QLatin1Char('\r') ||
            (FSource.at(FPosition) == QLatin1Char('\n') && FPosition + 1 < FSource.size())))
      ++FPosition;
  if (IsEof())
    return xnkCutOff;
  const bool tag = FSource.at(FPosition) == QLatin1Char('<');
  if (tag) {
    const int markup = ReadMarkup(name, text);
    if (markup >= 0)
      return markup;
  }
  // For a tag other than an end tag, xnkCutOff stands for "not decided yet" until its ">" is
  // found.
  int kind =
      QStringView(FSource).mid(FPosition).startsWith(QLatin1String("</")) ? xnkEndTag : xnkCutOff;
  const QChar endChar = tag ? QLatin1Char('>') : QLatin1Char('<');
  QString collected;
  bool named = false;
  while (FPosition < FSource.size()) {
    const QChar c = FSource.at(FPosition);
    if (c == endChar)
      break;
    // A quote without a partner gives -1 and is collected as a plain character, so the tag can
    // still end at the next ">".
    const int closing = tag && (c == QLatin1Char('"') || c == QLatin1Char('\''))
                            ? int(FSource.indexOf(c, FPosition + 1))
                            : -1;
    if (closing > 0) {
      // A quoted attribute value may hold ">" of its own.
      collected.append(QStringView(FSource).mid(FPosition, closing + 1 - FPosition));
      FPosition = closing + 1;
    } else {
      collected.append(c);
      ++FPosition;
    }
    // Looks one character ahead: when a blank follows, what was collected so far is the name, and
    // the rest is attributes.
    if (tag && !named && FPosition < FSource.size() && IsBlank(FSource.at(FPosition))) {
      name = collected;
      named = true;
      collected.clear();
    }
  }
  // The value ended inside a tag. An opening tag comes back as xnkCutOff, for which BuildTree adds
  // no node.
  if (FPosition >= FSource.size() && tag)
    return kind;
  if (tag) {
    const QChar before = FSource.at(FPosition - 1);
    text = collected + QLatin1Char('>');
    // Without a blank the whole tag is the name, so the closing slash of "<a/>" has to be cut from
    // it.
    if (!named) {
      if (collected.endsWith(QLatin1Char('/')) || collected.endsWith(QLatin1Char('?')))
        collected.chop(1);
      name = collected;
      text.clear();
    }
    if (before == QLatin1Char('/'))
      kind = xnkEmptyTag;
    else if (before == QLatin1Char('?'))
      kind = xnkDeclaration;
    else if (kind == xnkCutOff)
      kind = xnkStartTag;
    ++FPosition;
    text = text.trimmed();
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('>')) ||
                               text.endsWith(QLatin1Char('?'))))
      text.chop(1);
    text = text.trimmed();
  } else {
    // A text runs up to the next tag or to the end of the value.
    text = ReplaceEntities(collected);
    kind = xnkText;
  }
  // Removes the "<" or "</" that was collected along with the name.
  int lead = 0;
  while (lead < name.size() &&
         (name.at(lead) == QLatin1Char('/') || name.at(lead) == QLatin1Char('<') ||
          name.at(lead) == QLatin1Char('?')))
    ++lead;
  name = name.mid(lead);
  return kind;
}

// A single pass, so a replacement is not read again: "&amp;lt;" becomes "&lt;" and not "<".
// Numeric references and entities the value declares itself stay as they are.
QString TXmlDecoder::ReplaceEntities(const QString &text) {
  static const QPair<QLatin1String, QChar> entities[] = {
      {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
      {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&apos;"), QLatin1Char('\'')},
      {QLatin1String("&quot;"), QLatin1Char('"')},
  };
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size();) {
    bool replaced = false;
    if (text.at(i) == QLatin1Char('&')) {
      for (const auto &e : entities) {
        if (QStringView(text).mid(i).startsWith(e.first)) {
          out.append(e.second);
          i += e.first.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced)
      out.append(text.at(i++));
  }
  return out;
}

// The comparison needs the finished tree and also the error and form left by LoadFromStream, so
// loading comes first.
void TXmlDecoder::ParseXml() {
  BuildTree();
  FReadWhole = TreeHoldsSource();
}

void TXmlDecoder::BuildTree() {
  FPosition = 0;
  FRoot.Clear();
  FRoot.Value.clear();
  TXmlNode *current = &FRoot;
  if (FSource.isEmpty())
    return;
  while (FPosition < FSource.size() && IsBlank(FSource.at(FPosition)))
    ++FPosition;
  QString name, text;
  while (!IsEof()) {
    const int kind = ReadToken(name, text);
    switch (kind) {
    case xnkDeclaration:
    case xnkStartTag:
    case xnkEmptyTag:
    case xnkMarkup: {
      TXmlNode *node = current->AddChild();
      node->Name = name;
      node->Kind = kind;
      node->Unique = kind == xnkDeclaration;
      if (kind == xnkMarkup)
        node->Value = text;
      else
        node->Attributes = text;
      // Only a start tag opens a level; the nodes after an empty tag, a declaration or markup are
      // its siblings.
      if (kind == xnkStartTag)
        current = node;
      break;
    }
    case xnkText:
      // Text of blanks only is layout and is dropped. The first text of an element becomes its own
      // value; once the element has children, a text gets a nameless node to keep its place. In
      // "<a>x<b/>y</a>" the "x" is the value of a, and "y" is a node after b. Text at the top
      // level gets a node too.
      if (!text.trimmed().isEmpty()) {
        TXmlNode *node = current;
        if (current == &FRoot || current->ChildCount() > 0)
          node = current->AddChild();
        node->Value = text;
        node->Kind = xnkText;
      }
      break;
    case xnkEndTag:
      // An end tag closes the current element whatever its name, as mismatches are left to
      // libxml2. At the root it has nothing to close.
      if (current->Parent())
        current = current->Parent();
      break;
    // xnkCutOff comes with nothing left to read, so the loop ends after it.
    default:
      break;
    }
  }
}

// "&" must be replaced first, or the "&" of the references made below would be escaped again.
QString TXmlDecoder::EscapeValue(const QString &value) {
  QString s = value;
  s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
  s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
  s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
  s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  return s;
}

// Writes one node without its children. The end tag is added here only for an element with a value
// and no children; with children NodeToXml adds it after them. An element with neither becomes "<a
// />".
QString TXmlDecoder::NodeToText(const TXmlNode &node) {
  if (node.Kind == xnkMarkup)
    return node.Value;
  const QString value = EscapeValue(node.Value);
  // An element whose value came from a text also has the kind xnkText, so only the missing name
  // tells a loose text from it.
  if (node.Name.isEmpty() && node.Kind == xnkText)
    return value;
  QString s = QStringLiteral("<");
  if (node.Kind == xnkDeclaration)
    s += QLatin1Char('?');
  s += node.Name;
  if (!node.Attributes.isEmpty())
    s += QLatin1Char(' ') + node.Attributes;
  if (node.Kind == xnkDeclaration)
    return s + QStringLiteral("?>");
  if (node.ChildCount() == 0 && node.Value.isEmpty())
    s += QStringLiteral(" /");
  s += QLatin1Char('>') + value;
  if (!node.Name.isEmpty() && node.ChildCount() == 0 && !node.Value.isEmpty() && !node.Unique)
    s += QStringLiteral("</") + node.Name + QLatin1Char('>');
  return s;
}

// For "<a>x<b/>y</a>" NodeToText gives "<a>x", the children add "<b />" and "y", and the end tag
// closes the element.
QString TXmlDecoder::NodeToXml(const TXmlNode &node) {
  QString s = NodeToText(node);
  for (int i = 0; i < node.ChildCount(); ++i)
    s += NodeToXml(*node.Child(i));
  if (!node.Name.isEmpty() && node.ChildCount() > 0 && node.Kind != xnkDeclaration &&
      node.Kind != xnkMarkup)
    s += QStringLiteral("</") + node.Name + QLatin1Char('>');
  return s;
}

// The nodes are joined without line breaks, so layout between the tags of the source is not
// restored.
QByteArray TXmlDecoder::SaveToStream(bool utf16) const {
  QString s;
  for (int i = 0; i < FRoot.ChildCount(); ++i)
    s += NodeToXml(*FRoot.Child(i));
  return utf16 ? Utf16LeBytes(s) : s.toUtf8();
}

// A failed open, write or flush ends in the same exception, with the file's own error text.
void TXmlDecoder::SaveToFile(const QString &fileName, bool utf16) const {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(SaveToStream(utf16)) < 0 || !FlushWholeFile(file))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

// Each node gives five fields, each followed by a semicolon: level, kind, name, attributes and
// value. Levels count from the copied node, so it has 0 and its children 1 wherever it stood;
// parents come before their children, which pasting relies on.
QString TXmlDecoder::CopyBufferOf(const TXmlNode &node) {
  QString s;
  const int base = node.Level();
  std::function<void(const TXmlNode &)> add = [&](const TXmlNode &n) {
    s += QString::number(n.Level() - base) + QLatin1Char(';') + QString::number(n.Kind) +
         QLatin1Char(';') + Quoted(n.Name) + QLatin1Char(';') + Quoted(n.Attributes) +
         QLatin1Char(';') + Quoted(n.Value) + QLatin1Char(';');
    for (int i = 0; i < n.ChildCount(); ++i)
      add(*n.Child(i));
  };
  add(node);
  return s;
}

// Adds the copied nodes as the first child of the target, in the shape given by their levels.
void TXmlDecoder::PasteCopyBuffer(TXmlNode &target, const QString &buffer) {
  QStringList fields;
  QString field;
  bool quoted = false;
  for (QChar c : buffer) {
    // A doubled quote flips the state twice and so leaves it as it was. The quotes stay in the
    // field for Unquoted to remove.
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    if (c == QLatin1Char(';') && !quoted) {
      fields.append(field);
      field.clear();
    } else {
      field.append(c);
    }
  }
  // An empty buffer is refused through this as well: its absent first field reads as an empty
  // string, which is no integer.
  auto number = [](const QString &s) {
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return n;
  };
  if (fields.isEmpty() || fields.size() % 5 != 0)
    number(fields.value(0));
  struct TRecord {
    int Level, Kind;
    QString Name, Attributes, Value;
  };
  // All records are converted before the first node is added, so a number that fails to convert
  // leaves the tree untouched.
  QList<TRecord> records;
  for (int i = 0; i + 4 < fields.size(); i += 5)
    records.append({number(fields[i]), number(fields[i + 1]), Unquoted(fields[i + 2]),
                    Unquoted(fields[i + 3]), Unquoted(fields[i + 4])});
  TXmlNode *last = nullptr;
  int lastLevel = 0;
  for (const TRecord &r : records) {
    TXmlNode *node;
    if (!last) {
      node = target.AddChild(0);
    } else if (r.Level > lastLevel) {
      // A deeper record goes one level below the last node, however large the step in the numbers
      // is.
      node = last->AddChild();
    } else {
      TXmlNode *sibling = last;
      // Climbs from the last node to the level of the record and inserts right behind that
      // ancestor. With levels 0, 1, 2, 1 the fourth record climbs once and follows the second. The
      // climb stops below the target, so no level in the buffer can place a node outside it.
      for (int l = lastLevel; l > r.Level && sibling->Parent() != &target; --l)
        sibling = sibling->Parent();
      node = sibling->Parent()->AddChild(sibling->Parent()->IndexOf(sibling) + 1);
    }
    node->Name = r.Name;
    node->Attributes = r.Attributes;
    node->Value = r.Value;
    node->Kind = r.Kind;
    // Not part of the buffer; derived from the kind by the same rule as in BuildTree.
    node->Unique = r.Kind == xnkDeclaration;
    last = node;
    lastLevel = r.Level;
  }
}

// Cuts at blanks outside quotes and removes the quotes: a = "1 2" b='x' gives the pairs a, 1 2 and
// b, x. References in the values are not decoded.
QList<QPair<QString, QString>> TXmlDecoder::SplitAttributes(const QString &attributes) {
  QList<QPair<QString, QString>> result;
  QString piece;
  QChar quote;
  auto flush = [&] {
    if (piece.isEmpty())
      return;
    // A piece without "=" gets an empty name and is kept whole as the value. Only the first "="
    // divides, so a value may hold more of them.
    const int eq = piece.indexOf(QLatin1Char('='));
    QString name = eq < 0 ? QString() : piece.left(eq).trimmed();
    QString value = eq < 0 ? piece : piece.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
      value = value.mid(1, value.size() - 2);
    result.append({name, value});
    piece.clear();
  };
  for (int i = 0; i < attributes.size(); ++i) {
    const QChar c = attributes.at(i);
    if (quote.isNull() && IsBlank(c)) {
      // Blanks around "=" belong to the pair.
      int next = i;
      while (next < attributes.size() && IsBlank(attributes.at(next)))
        ++next;
      if (piece.endsWith(QLatin1Char('=')) ||
          (next < attributes.size() && attributes.at(next) == QLatin1Char('='))) {
        // Goes to the last blank of the run, as the loop itself steps to the next character.
        i = next - 1;
        continue;
      }
      flush();
      continue;
    }
    // A null character means "outside quotes". Inside a value the other kind of quote is plain
    // text, since only the opening kind ends it.
    if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
      quote = c;
    else if (c == quote)
      quote = QChar();
    piece.append(c);
  }
  flush();
  return result;
}

// Values go between double quotes whichever kind SplitAttributes took off, and references in them
// pass through as written. An empty list gives an empty string, and NodeToText then adds no blank
// after the name.
QString TXmlDecoder::JoinAttributes(const QList<QPair<QString, QString>> &attributes) {
  QStringList parts;
  for (const auto &a : attributes)
    parts.append(a.first + QStringLiteral("=\"") + a.second + QLatin1Char('"'));
  return parts.join(QLatin1Char(' '));
}

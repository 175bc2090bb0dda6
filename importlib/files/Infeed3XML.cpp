/*
 * Reads import records from two kinds of XML: data packets, whose rows carry their values as
 * attributes, and exports of the office database, whose values are elements of their own. Both end
 * in the same tree of tags (DATAPACKET with METADATA/FIELDS and ROWDATA), so the field and row
 * accessors need not know the form. A TXMLFile holds the decoded text, the read position and that
 * tree; TInfeed3XML creates one for a run and drops it afterwards. The reader either loads the
 * whole tree first or, with FWriteOnFly, pulls one tag at a time. HasMoreRecords then has to run
 * before each LoadCurrentRecord, because it fetches the tag that the latter reads.
 */
#include "importlib/files/Infeed3XML.h"

#include "importlib/files/Infeed3FileSupport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"

#include <QFile>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Section name shared by ReadReaderSettings and WriteReaderSettings; both must use the same
// section and keys, or saved settings are not found again.
const QString SXmlOptions = QStringLiteral("XML_OPTIONS");
// ReadAccess compares the start of the root tag with exactly this text, so the namespace must be
// the first attribute and one blank must stand before it.
const QString SOfficeRoot =
    QStringLiteral("dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\"");

bool IsSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// ASCII letters, colon, underscore and the Latin-1 letters; 215 and 247 are left out because they
// are the multiplication and division signs. Characters above 255 are refused.
bool IsNameStart(QChar c) {
  const char16_t u = c.unicode();
  return u == ':' || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 'a' && u <= 'z') ||
         (u >= 192 && u <= 214) || (u >= 216 && u <= 246) || (u >= 248 && u <= 255);
}

bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  return IsNameStart(c) || u == '-' || u == '.' || (u >= '0' && u <= '9') || u == 183;
}

QString Unexpected(QChar c, qsizetype Position) {
  return QStringLiteral("Unexpected symbol %1 at position %2").arg(c).arg(Position);
}

// The text of a file by its byte order mark, else by the encoding its
// declaration names; UTF-8 when it names none or one iconv does not know.
QString DecodeXmlBytes(const QByteArray &Bytes) {
  // Byte order marks are tested first, since they outrank the declaration, and are cut off so that
  // they do not become the first character of the text.
  if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(Bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                      : QStringDecoder::Utf16BE);
    return utf16.decode(Bytes.mid(2));
  }
  if (Bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(Bytes.mid(3));
  static const QRegularExpression declared(
      QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
  // Latin-1 maps each byte to one character, so the search works before the real encoding is
  // known. Only the first 512 bytes are searched, and the declaration must come first apart from
  // blanks.
  const QRegularExpressionMatch m = declared.match(QString::fromLatin1(Bytes.left(512)));
  if (m.hasMatch()) {
    const QByteArray name = m.captured(1).toLatin1();
    if (name.compare("utf-8", Qt::CaseInsensitive) != 0 && TIconvDecoder::Known(name.constData()))
      return TIconvDecoder(name.constData()).Decode(Bytes);
  }
  return QString::fromUtf8(Bytes);
}

// Used for the data file and for the schema beside it, so both get the same encoding detection. A
// file that cannot be opened raises EInfeedError.
QString ReadXmlFile(const QString &FileName) {
  CheckSourceFile(FileName);
  QFile file(FindFileAnyCase(FileName));
  if (!file.open(QIODevice::ReadOnly))
    throw EInfeedError(QStringLiteral("File %1 could not be read").arg(FileName));
  return DecodeXmlBytes(file.readAll());
}

} // namespace

// -------------------------------------------------------------------- TXMLTag

TXMLTag::TXMLTag(TXMLTag *Parent) : FParent(Parent) {}

TXMLTag::~TXMLTag() = default;

// The list is created on first use, so a leaf such as a ROW with attributes only carries no list.
// Reading code should go through the const overload, which creates nothing.
TXMLTagList &TXMLTag::Children() {
  if (!FChildren)
    FChildren = std::make_unique<TXMLTagList>(this);
  return *FChildren;
}

// A tag without children yields one shared empty list, so callers can ask for Count() without
// testing for null.
const TXMLTagList &TXMLTag::Children() const {
  static const TXMLTagList none;
  return FChildren ? *FChildren : none;
}

// A missing attribute and one set to an empty value both give a null string, as SetAttribute
// stores no empty values. AttrNames() tells the two apart. Names are compared case-sensitively.
QString TXMLTag::Attribute(const QString &Name) const {
  for (const auto &[name, value] : FAttributes)
    if (name == Name)
      return value;
  return QString();
}

bool TXMLTag::HasAttribute(const QString &Name) const {
  for (const auto &a : FAttributes)
    if (a.first == Name)
      return true;
  return false;
}

// The name is remembered even when the value is empty, while the pair is stored only for a
// non-empty value. Setting A to "1" and then to "" removes the pair but leaves A in FAttrNames.
// ReadAccess relies on this to carry empty fields over to its rows.
void TXMLTag::SetAttribute(const QString &Name, const QString &Value) {
  if (!FAttrNames.contains(Name))
    FAttrNames.append(Name);
  for (auto it = FAttributes.begin(); it != FAttributes.end(); ++it)
    if (it->first == Name) {
      if (Value.isEmpty())
        FAttributes.erase(it);
      else
        it->second = Value;
      // Leaving at once matters after the erase above, which makes the iterator invalid.
      return;
    }
  if (!Value.isEmpty())
    FAttributes.emplace_back(Name, Value);
}

void TXMLTag::Clear() {
  FName.clear();
  FAttributes.clear();
  FAttrNames.clear();
  FChildren.reset();
}

// The list owns the tag and the caller gets a plain pointer. Each tag is allocated on its own, so
// the pointer stays valid while the list grows; ParseTag and ReadAccess hold such pointers during
// further adds.
TXMLTag *TXMLTagList::Add() {
  FItems.push_back(std::make_unique<TXMLTag>(FParent));
  return FItems.back().get();
}

// ------------------------------------------------------------------- TXMLFile

TXMLFile::TXMLFile() = default;

TXMLFile::~TXMLFile() = default;

// Drops the header and the tree but leaves the text and the read position as they are.
void TXMLFile::Clear() {
  FHeader.Clear();
  FTags.Clear();
  FLoaded = false;
}

void TXMLFile::Open() {
  OpenText(ReadXmlFile(FFileName));
}

// Replaces the text and restarts reading at its beginning. The header, the tree and FLoaded are
// not touched; callers clear those themselves.
void TXMLFile::OpenText(QString Text) {
  // Line ends as XML reads them; the breaks themselves stay part of values.
  // In place and in one pass: the text may be large.
  FData = std::move(Text);
  QChar *data = FData.data();
  qsizetype out = 0;
  // Drops the \r of each \r\n pair, so "a\r\nb" becomes "a\nb", while a lone \r stays. The write
  // index never passes the read index, so no character is overwritten before it is read.
  for (qsizetype i = 0, n = FData.size(); i < n; ++i)
    if (!(data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n'))
      data[out++] = data[i];
  FData.truncate(out);
  FPosition = 0;
  FEof = false;
}

// With Silent the call returns after setting FParsingFailed, so callers must leave or test the
// flag afterwards. Some structural errors, such as a wrong end tag, are thrown directly and reach
// the caller even in silent mode.
void TXMLFile::Fail(bool Silent, const QString &Message) {
  if (!Silent)
    throw Exception(Message);
  FParsingFailed = true;
}

// Resolves the five named entities and numeric references in a single pass. Decoded text is not
// looked at again, so "&amp;lt;" gives "&lt;" and not "<". Whatever is not recognised stays as
// written.
QString TXMLFile::DecodeValue(const QString &Value) {
  if (!Value.contains(u'&'))
    return Value;
  QString out;
  out.reserve(Value.size());
  for (qsizetype i = 0; i < Value.size(); ++i) {
    const QChar c = Value[i];
    const qsizetype end = c == u'&' ? Value.indexOf(u';', i + 1) : -1;
    // An ampersand without a semicolon at most 12 characters further on is plain text; this keeps
    // "A & B" intact and does not join it to a distant semicolon.
    if (end < 0 || end - i > 12) {
      out += c;
      continue;
    }
    const QString name = Value.mid(i + 1, end - i - 1).toLower();
    QString decoded;
    if (name == QLatin1String("quot"))
      decoded = QStringLiteral("\"");
    else if (name == QLatin1String("amp"))
      decoded = QStringLiteral("&");
    else if (name == QLatin1String("lt"))
      decoded = QStringLiteral("<");
    else if (name == QLatin1String("gt"))
      decoded = QStringLiteral(">");
    else if (name == QLatin1String("apos"))
      decoded = QStringLiteral("'");
    else if (name.startsWith(u'#')) {
      bool ok = false;
      // The name is in lower case by now, so "&#X41;" works like "&#x41;": the digits 41 are read
      // as hexadecimal 65, which gives "A". The decimal form is "&#65;".
      const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16)
                                                             : name.mid(1).toUInt(&ok, 10);
      // Zero, surrogate halves and values above the Unicode range are left undecoded, because none
      // of them is a character of its own.
      if (ok && code == 160)
        decoded = QStringLiteral(" "); // the exporters' blank
      else if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        const char32_t ch = code;
        decoded = QString::fromUcs4(&ch, 1);
      }
    }
    // Null means that nothing matched. Only the ampersand is written then, and the characters
    // after it follow in the next rounds.
    if (decoded.isNull()) {
      out += c;
      continue;
    }
    out += decoded;
    // Continues behind the semicolon, as the loop itself adds one.
    i = end;
  }
  return out;
}

// Gets the declaration without its angle brackets and fills FHeader. "version" must come first;
// after it only "encoding" and "standalone" are accepted, each once. Text that is no declaration
// at all raises even when Silent.
void TXMLFile::ParseDeclaration(const QString &Text, bool Silent) {
  if (!Text.startsWith(QLatin1String("?xml")) || !Text.endsWith(u'?') || Text.size() < 5)
    throw Exception(QStringLiteral("XML header failed"));
  // Cuts "?xml" in front and the closing "?": from the 19 characters of ?xml version="1.0"? the 14
  // of the attribute part remain, with their leading blank. Reported positions count within this
  // part, not within the file.
  const QString s = Text.mid(4, Text.size() - 5);
  enum { BeforeName, InName, BeforeEquals, BeforeValue, InValue } state = BeforeName;
  QString name, value;
  QChar quote;
  int count = 0;
  // Runs when a name ends, before its value is read. count tells whether it is the first
  // attribute, and grows even when the name was refused; the loop then stops on FParsingFailed.
  auto endName = [&]() {
    if (count == 0 && name != QLatin1String("version"))
      Fail(Silent, QStringLiteral("Version attribute expected but %1 found").arg(name));
    else if (count > 0 && name != QLatin1String("standalone") && name != QLatin1String("encoding"))
      Fail(Silent, QStringLiteral("Unexpected attriute name %1").arg(name));
    else if (FHeader.HasAttribute(name))
      Fail(Silent, QStringLiteral("Attribute %1 duplicates").arg(name));
    ++count;
  };
  for (qsizetype i = 0; i < s.size() && !FParsingFailed; ++i) {
    const QChar c = s[i];
    switch (state) {
    case BeforeName:
      if (IsSpace(c))
        break;
      if (!IsNameStart(c)) {
        Fail(Silent, Unexpected(c, i + 1));
        break;
      }
      name = c;
      state = InName;
      break;
    case InName:
      if (IsNameChar(c))
        name += c;
      else if (IsSpace(c) || c == u'=') {
        endName();
        state = c == u'=' ? BeforeValue : BeforeEquals;
      } else
        Fail(Silent, Unexpected(c, i + 1));
      break;
    case BeforeEquals:
      if (c == u'=')
        state = BeforeValue;
      else if (!IsSpace(c))
        Fail(Silent, Unexpected(c, i + 1));
      break;
    case BeforeValue:
      if (c == u'"' || c == u'\'') {
        quote = c;
        value.clear();
        state = InValue;
      } else if (!IsSpace(c))
        Fail(Silent, Unexpected(c, i + 1));
      break;
    case InValue:
      if (c == quote) {
        FHeader.SetAttribute(name, value);
        state = BeforeName;
      } else
        value += c;
      break;
    }
  }
}

// Takes a="1" b="2" apart by looking for =" and then for the next quote: first a and 1, then the
// rest b="2". Values stay undecoded here; LoadCurrentRecord resolves their entities when it needs
// them.
void TXMLFile::ParseTagAttributes(QString Text, TXMLTag *Target) {
  for (qsizetype eq = Text.indexOf(QLatin1String("=\"")); eq >= 0;
       eq = Text.indexOf(QLatin1String("=\""))) {
    QString name = Text.left(eq).trimmed();
    // The set hands back the copy it already holds, so the rows of a large file share one string
    // for each attribute name.
    name = *FNames.insert(name);
    Text = Text.mid(eq + 2);
    const qsizetype close = Text.indexOf(u'"');
    // A value without a closing quote takes the rest of the text, which ends the loop.
    const QString value = close < 0 ? Text : Text.left(close);
    Text = close < 0 ? QString() : Text.mid(close + 1);
    if (Target)
      Target->SetAttribute(name, value);
  }
}

// Handles the text between < and >. Current is the innermost open element: a start tag is added
// below it and becomes Current unless it closes itself, and an end tag moves back to the parent. A
// false result tells Scan to stop, either after an error or because the fields are complete.
bool TXMLFile::ParseTag(const QString &Text, bool Silent, TScanMode Mode, bool FieldsOnly,
                        TXMLTag *&Current, TXMLTag *&Result, std::unique_ptr<TXMLTag> *Single) {
  qsizetype i = 0;
  for (; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (IsSpace(c))
      break;
    // "<a/>" ends its name at the slash.
    if (c == u'/' && i > 0 && i == Text.size() - 1)
      break;
    if (i == 0 ? !(c == u'/' || IsNameStart(c)) : !IsNameChar(c)) {
      Fail(Silent, Unexpected(c, i + 1));
      return false;
    }
  }
  const QString name = Text.left(i);
  if (!name.startsWith(u'/')) {
    TXMLTag *tag;
    // In single-tag mode the tag belongs to the caller and stays outside the tree, so memory does
    // not grow with the number of rows.
    if (Mode == smSingleTag) {
      *Single = std::make_unique<TXMLTag>();
      tag = Single->get();
    } else
      tag = Current ? Current->Children().Add() : FTags.Add();
    tag->SetName(name);
    const bool empty = Text.endsWith(u'/');
    if (!empty && Mode == smTree)
      Current = tag;
    ParseTagAttributes(Text.mid(i, Text.size() - i - (empty ? 1 : 0)), tag);
    Result = tag;
    return true;
  }
  // An end tag leaves *Single as it was, so GetNextTag returns null for it although more tags may
  // follow.
  if (Mode == smSingleTag)
    return true;
  // End tags must match the innermost open element exactly, case included. This is thrown even in
  // silent mode.
  if (!Current || name.mid(1) != Current->Name())
    throw Exception(QStringLiteral("%1 - corresponding tag not found").arg(name));
  Current = Current->Parent();
  // Fields only: the rows are not needed.
  return !(FieldsOnly && name.toUpper() == QLatin1String("/FIELDS"));
}

// Walks the text by character from FPosition. Position 0 expects the declaration first; any other
// position goes on between tags, which lets GetNextTag resume where the last call stopped. The
// result is the last start tag that was read.
TXMLTag *TXMLFile::Scan(bool FieldsOnly, bool Silent, TScanMode Mode) {
  FParsingFailed = false;
  enum {
    ExpectDeclaration,
    InDeclaration,
    BetweenTags,
    InTag
  } state = FPosition == 0 ? ExpectDeclaration : BetweenTags;
  if (FPosition == 0) {
    // A byte order mark or blanks before the declaration.
    const qsizetype start = FData.indexOf(QLatin1String("<?"));
    // Jumps to the declaration, so that characters in front of it are not reported as unexpected.
    if (start > 0)
      FPosition = start;
  }
  QString buffer;
  TXMLTag *current = nullptr;
  TXMLTag *result = nullptr;
  for (; FPosition < FData.size(); ++FPosition) {
    const QChar c = FData[FPosition];
    switch (state) {
    case ExpectDeclaration:
      if (c == u'<') {
        buffer.clear();
        state = InDeclaration;
      } else if (!IsSpace(c))
        Fail(Silent, Unexpected(c, FPosition + 1));
      break;
    case InDeclaration:
      if (c == u'>') {
        ParseDeclaration(buffer, Silent);
        state = BetweenTags;
      } else
        buffer += c;
      break;
    case BetweenTags:
      if (c == u'<') {
        buffer.clear();
        state = InTag;
      } else if (!IsSpace(c))
        // Data packets hold no text between their elements.
        Fail(Silent, Unexpected(c, FPosition + 1));
      break;
    case InTag:
      if (c != u'>') {
        buffer += c;
        break;
      }
      if (!ParseTag(buffer, Silent, Mode, FieldsOnly, current, result, &FPending))
        return result;
      state = BetweenTags;
      if (Mode == smSingleTag) {
        // The return skips the loop's own increment. Without this step the next call would start
        // on the ">" and fail on it as an unexpected symbol.
        ++FPosition;
        return result;
      }
      break;
    }
    if (FParsingFailed)
      return result;
  }
  // Reached only when the text runs out; a stop at the end of the fields or after an error leaves
  // FEof unset.
  FEof = true;
  // A tag begun or an element opened and never closed: the file was cut
  // short, and the rows read are not all it was meant to hold.
  if (Mode == smTree && (state == InTag || current)) {
    // Names the element for the message. A start tag that was cut off comes before the element
    // around it: a text ending in <ROWDATA><ROW A="1 reports ROW, one ending in </ROWD reports
    // ROWDATA.
    QString open = current ? current->Name() : QString();
    if (state == InTag && !buffer.startsWith(u'/')) {
      qsizetype end = 0;
      while (end < buffer.size() && !IsSpace(buffer[end]) && buffer[end] != u'/')
        ++end;
      open = buffer.left(end);
    }
    throw Exception(
        QStringLiteral("The file ends inside the element %1: it is incomplete.").arg(open));
  }
  return result;
}

// Null does not mean the end of the file, because end tags give null too; callers loop until
// Eof(). The returned tag belongs to the caller.
std::unique_ptr<TXMLTag> TXMLFile::GetNextTag() {
  FPending.reset();
  if (FEof)
    return nullptr;
  // Silent: a file of another form simply ends the rows.
  Scan(false, true, smSingleTag);
  if (FParsingFailed) {
    // Without this a loop waiting for Eof() would go on calling after the failure.
    FEof = true;
    return nullptr;
  }
  return std::move(FPending);
}

// Reads the file in the form that FFileType names, without trying the other one; syntax errors in
// a data packet are raised. ForceLoad is the variant that finds out the form.
void TXMLFile::Load(bool FieldsOnly) {
  Open();
  try {
    if (FFileType == TZfdXMLDocType::xtAccess)
      ReadAccess(FieldsOnly);
    else
      Scan(FieldsOnly, false, smTree);
    FLoaded = true;
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

// Tries the data packet form first and the office form second, on the same text, so the file may
// be closed only after both. Afterwards FFileType holds the form that fitted, or xtUndefined with
// an empty tree, whatever was set before. An exception from the first attempt goes on to the
// caller; one from the second counts as not loaded.
bool TXMLFile::ForceLoad(bool AFieldsOnly) {
  Open();
  try {
    FFileType = TZfdXMLDocType::xtDataPacket2;
    FTags.Clear();
    // ParseDeclaration refuses a repeated attribute, so an encoding kept from an earlier read
    // would make this one fail.
    FHeader.Clear();
    Scan(AFieldsOnly, true, smTree);
    FLoaded = !FParsingFailed;
    if (!FLoaded) {
      FFileType = TZfdXMLDocType::xtAccess;
      try {
        ReadAccess(AFieldsOnly);
        FLoaded = !FParsingFailed;
      } catch (const Exception &) {
        FLoaded = false;
      }
    }
    if (!FLoaded) {
      FFileType = TZfdXMLDocType::xtUndefined;
      FTags.Clear();
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return FLoaded;
}

// Finds the columns by text search instead of building a tree. An element with name="Id" and
// od:sqlstype="INT" becomes a FIELD with FieldName "Id" and FieldType "int": the name is cut from
// the original text to keep its case, the type from the lower-case copy.
void TXMLFile::ReadSchema(const QString &SchemaPath, TXMLTag *FieldsTag) {
  const QString text = ReadXmlFile(SchemaPath);
  static const QString marker = QStringLiteral("xsd:element name=\"");
  static const QString typeMarker = QStringLiteral("od:sqlstype=\"");
  for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', open + 1)) {
    const qsizetype close = text.indexOf(u'>', open);
    if (close < 0)
      break;
    const QString tag = text.mid(open + 1, close - open - 1);
    const qsizetype at = tag.indexOf(marker);
    if (at < 0)
      continue;
    const qsizetype nameEnd = tag.indexOf(u'"', at + marker.size());
    if (nameEnd < 0)
      continue;
    const QString name = tag.mid(at + marker.size(), nameEnd - at - marker.size());
    // Only elements with a column type are fields (not the table element).
    const QString rest = tag.mid(at).toLower();
    const qsizetype t = rest.indexOf(typeMarker);
    if (t < 0)
      continue;
    const qsizetype typeEnd = rest.indexOf(u'"', t + typeMarker.size());
    TXMLTag *field = FieldsTag->Children().Add();
    field->SetName(QStringLiteral("FIELD"));
    field->SetAttribute(QStringLiteral("FieldName"), name);
    field->SetAttribute(QStringLiteral("DisplayLabel"), name);
    field->SetAttribute(QStringLiteral("FieldType"),
                        rest.mid(t + typeMarker.size(), typeEnd - t - typeMarker.size()));
    field->SetAttribute(QStringLiteral("FieldClass"), QStringLiteral("\"TField\""));
  }
}

// Rebuilds an office export as a data packet tree. The file counts as this form only when its root
// tag starts with SOfficeRoot; other failures set FParsingFailed too, except a missing schema,
// which raises.
void TXMLFile::ReadAccess(bool FieldsOnly) {
  FParsingFailed = false;
  FTags.Clear();
  TXMLTag *packet = FTags.Add();
  packet->SetName(QStringLiteral("DATAPACKET"));
  TXMLTag *metadata = packet->Children().Add();
  metadata->SetName(QStringLiteral("METADATA"));
  TXMLTag *fieldsTag = metadata->Children().Add();
  fieldsTag->SetName(QStringLiteral("FIELDS"));
  TXMLTag *rowdata = packet->Children().Add();
  rowdata->SetName(QStringLiteral("ROWDATA"));

  // The schema beside the file: only a plain name, in the file's folder.
  static const QString location = QStringLiteral("xsi:noNamespaceSchemaLocation=\"");
  const qsizetype at = FData.indexOf(location);
  bool schema = false;
  if (at >= 0) {
    const qsizetype start = at + location.size();
    const qsizetype end = FData.indexOf(u'"', start);
    // An empty or overlong location is passed over, and the fields then come from the records
    // themselves.
    if (end > start && end - start <= 100) {
      QString name = FData.mid(start, end - start);
      // Keeps what follows the last slash of either kind: "..\\x\\orders.xsd" becomes
      // "orders.xsd". Without a slash both searches give -1, and the whole name stays.
      name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
      const QString path = QFileInfo(FFileName).absoluteDir().filePath(name);
      if (name.isEmpty() || name == QLatin1String("..") || FindFileAnyCase(path).isEmpty())
        throw Exception(QStringLiteral("Schema file %1 not found!").arg(path));
      ReadSchema(path, fieldsTag);
      schema = true;
    }
  }
  // Field names known so far. With a schema the list is final and other elements are dropped;
  // without one each new element name is added as a varchar field.
  QStringList known;
  for (int i = 0; i < fieldsTag->Children().Count(); ++i)
    known << fieldsTag->Children().Items(i)->Attribute(QStringLiteral("FieldName"));

  // Elements from the root on: depth 1 the root, 2 a record, 3 a value.
  qsizetype pos = 0;
  int depth = 0;
  std::unique_ptr<TXMLTag> row;
  bool rootSeen = false;
  while (pos < FData.size() && !FParsingFailed) {
    const qsizetype open = FData.indexOf(u'<', pos);
    if (open < 0)
      break;
    if (!rootSeen) {
      for (qsizetype i = pos; i < open; ++i)
        if (!IsSpace(FData[i])) {
          FParsingFailed = true;
          return;
        }
    }
    // Comments are skipped before the search for ">", since they may hold that character
    // themselves.
    if (FData.mid(open, 4) == QLatin1String("<!--")) {
      const qsizetype end = FData.indexOf(QLatin1String("-->"), open + 4);
      pos = end < 0 ? FData.size() : end + 3;
      continue;
    }
    const qsizetype close = FData.indexOf(u'>', open);
    if (close < 0)
      break;
    const QString tag = FData.mid(open + 1, close - open - 1);
    pos = close + 1;
    if (tag.startsWith(u'?') || tag.startsWith(u'!'))
      continue;
    if (!rootSeen) {
      if (!tag.startsWith(SOfficeRoot)) {
        FParsingFailed = true;
        return;
      }
      rootSeen = true;
      depth = 1;
      continue;
    }
    const bool closing = tag.startsWith(u'/');
    const bool empty = tag.endsWith(u'/');
    qsizetype nameEnd = closing ? 1 : 0;
    while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != u'/')
      ++nameEnd;
    const QString name = tag.mid(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
    if (closing) {
      // A record ends at its own end tag, whatever fields it left out.
      if (depth == 2 && row) {
        // With FieldsOnly the records are still walked through, because without a schema a later
        // record can bring a new field.
        if (!FieldsOnly) {
          TXMLTag *target = rowdata->Children().Add();
          target->SetName(QStringLiteral("ROW"));
          // Goes over the names and not the stored pairs, so that fields with an empty value keep
          // their name in the row.
          for (const QString &n : row->AttrNames())
            target->SetAttribute(n, row->Attribute(n));
        }
        row.reset();
      }
      depth = std::max(0, depth - 1);
      continue;
    }
    if (depth == 1) {
      // A record element that closes itself has no values and gives no row.
      if (!empty) {
        depth = 2;
        row = std::make_unique<TXMLTag>();
      }
      continue;
    }
    if (depth == 2 && row) {
      QString value;
      if (!empty) {
        const qsizetype end = FData.indexOf(QLatin1String("</") + name, pos);
        if (end < 0) {
          FParsingFailed = true;
          break;
        }
        value = FData.mid(pos, end - pos);
        const qsizetype endClose = FData.indexOf(u'>', end);
        // Moves behind the end tag of the value. The depth therefore stays 2 between values, and
        // the next end tag seen at this depth is that of the record.
        pos = endClose < 0 ? FData.size() : endClose + 1;
      }
      QString field;
      // Ignores case but stores under the known spelling: with "OrderId" in the schema an element
      // "orderid" fills "OrderId". Mapped sources are looked up case-sensitively later, so the
      // spelling matters.
      for (const QString &k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
          field = k;
      if (field.isEmpty() && !schema) {
        TXMLTag *def = fieldsTag->Children().Add();
        def->SetName(QStringLiteral("FIELD"));
        def->SetAttribute(QStringLiteral("FieldName"), name);
        def->SetAttribute(QStringLiteral("DisplayLabel"), name);
        def->SetAttribute(QStringLiteral("FieldType"), QStringLiteral("varchar"));
        def->SetAttribute(QStringLiteral("FieldClass"), QStringLiteral("\"TField\""));
        known << name;
        field = name;
      }
      if (!field.isEmpty())
        row->SetAttribute(field, value);
      continue;
    }
    if (!empty)
      ++depth;
  }
  // Success needs at least one field when only fields are wanted, otherwise at least one row; an
  // export without records thus counts as not loaded.
  if (!rootSeen ||
      (FieldsOnly ? fieldsTag->Children().Count() == 0 : rowdata->Children().Count() == 0))
    FParsingFailed = true;
}

// Finds FIELDS one level deeper, below METADATA, and any other name directly below DATAPACKET.
// When there are several matches the last one wins; null when there is none.
const TXMLTag *TXMLFile::PacketChild(const QString &Name) const {
  const TXMLTag *found = nullptr;
  for (int i = 0; i < FTags.Count(); ++i) {
    const TXMLTag *packet = FTags.Items(i);
    if (packet->Name().compare(QLatin1String("DATAPACKET"), Qt::CaseInsensitive) != 0)
      continue;
    for (int j = 0; j < packet->Children().Count(); ++j) {
      const TXMLTag *child = packet->Children().Items(j);
      if (Name == QLatin1String("FIELDS")) {
        if (child->Name() != QLatin1String("METADATA"))
          continue;
        for (int k = 0; k < child->Children().Count(); ++k)
          if (child->Children().Items(k)->Name() == QLatin1String("FIELDS"))
            found = child->Children().Items(k);
      } else if (child->Name() == Name)
        found = child;
    }
  }
  return found;
}

// Null until a load has succeeded, so a half-read tree is not shown. The same holds for Rows(),
// and both counts are 0 then.
const TXMLTagList *TXMLFile::Fields() const {
  const TXMLTag *tag = FLoaded ? PacketChild(QStringLiteral("FIELDS")) : nullptr;
  return tag ? &tag->Children() : nullptr;
}

int TXMLFile::FieldCount() const {
  const TXMLTagList *list = Fields();
  return list ? list->Count() : 0;
}

const TXMLTagList *TXMLFile::Rows() const {
  const TXMLTag *tag = FLoaded ? PacketChild(QStringLiteral("ROWDATA")) : nullptr;
  return tag ? &tag->Children() : nullptr;
}

int TXMLFile::RowCount() const {
  const TXMLTagList *list = Rows();
  return list ? list->Count() : 0;
}

// ---------------------------------------------------------------- TInfeed3XML

TInfeed3XML::TInfeed3XML(QObject *Owner) : TInfeed3(Owner) {}

TInfeed3XML::~TInfeed3XML() = default;

// When the whole file is loaded, ForceLoad replaces the document type set here by the one it
// finds, and a file of neither form leaves no rows. On the fly the number of records is not known
// beforehand, so the total is 0.
void TInfeed3XML::BeforeImportRun() {
  FXML = std::make_unique<TXMLFile>();
  FXML->SetFileName(FileName());
  FXML->SetFileType(FDocumentType);
  if (FWriteOnFly)
    FXML->Open();
  else
    FXML->ForceLoad(false);
  FTotalRecCount = FWriteOnFly ? 0 : FXML->RowCount();
  TInfeed3::BeforeImportRun();
}

// ForceLoad has already closed the file, so only reading on the fly still has one to close. FXML
// is null afterwards.
void TInfeed3XML::AfterImportRun() {
  FXMLTag.reset();
  if (FXML && FWriteOnFly)
    FXML->Close();
  FXML.reset();
  TInfeed3::AfterImportRun();
}

// Copies the mapping once for the run, so that it is not worked out again for each record. The
// source is trimmed because attribute names must match exactly.
void TInfeed3XML::BeginRead() {
  FCounter = 0;
  FSources.clear();
  for (const TMappedLine &line : MappedLines(*this))
    FSources.push_back({line.RowIndex, line.MapName, line.Source.trimmed()});
}

// On the fly each call moves on to the next ROW and drops the one before, so it must be called
// once for each record. Other tags, such as those of the metadata, are passed over. With a loaded
// tree it only compares the counter and changes nothing.
bool TInfeed3XML::HasMoreRecords() {
  if (!FWriteOnFly)
    return FCounter < FXML->RowCount();
  FXMLTag.reset();
  while (!FXML->Eof()) {
    FXMLTag = FXML->GetNextTag();
    if (FXMLTag && FXMLTag->Name().toUpper() == QLatin1String("ROW"))
      return true;
    FXMLTag.reset();
  }
  return false;
}

QString TInfeed3XML::DecodeBinary(const QString &Text) const {
  // One character a byte, as every binary value of a row carries them: a
  // code page would turn 0x80 to 0x9F into other characters, which do not
  // give the bytes back.
  QString data = QString::fromLatin1(QByteArray::fromBase64(Text.toLatin1()));
  // The office database wraps a bitmap in 82 bytes of its own.
  if (FXML && FXML->FileType() == TZfdXMLDocType::xtAccess &&
      data.mid(82, 2) == QLatin1String("BM"))
    data.remove(0, 82);
  return data;
}

namespace {

// The office database keeps a time as a date-time on 30 December 1899,
// the day zero of date-time numbers, and a span of more than a day, or
// one below zero, that far from its midnight ("1900-02-02T22:59:59" for
// 838:59:59, "1899-12-29T23:00:00" for -01:00:00). Such a value off day
// zero is the span in the server's own form; any other text stays.
QString SpanOfOfficeTime(const QString &Text) {
  // Only a complete date and time with up to six digits of fraction is looked at; other text is
  // returned unchanged.
  static const QRegularExpression iso(QStringLiteral(
      "^(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):([0-5]\\d):([0-5]\\d)(?:\\.(\\d{1,6}))?$"));
  const QRegularExpressionMatch m = iso.match(Text.trimmed());
  if (!m.hasMatch())
    return Text;
  const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // An impossible date counts as day zero, so its text stays as it is.
  const qint64 days = day.isValid() ? QDate(1899, 12, 30).daysTo(day) : 0;
  if (days == 0 || m.captured(4).toInt() > 23)
    return Text;
  const QString fraction = m.captured(7);
  constexpr qint64 second = 1000000;
  // Microseconds from the midnight of day zero: 1900-02-02T22:59:59 is 34 days, or 816 hours, plus
  // 22:59:59, which makes 838:59:59. 1899-12-29T23:00:00 is -86400 + 82800 = -3600 seconds. A
  // fraction "5" is filled up to 500000.
  qint64 total = (days * 86400 + m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 +
                  m.captured(6).toInt()) *
                     second +
                 fraction.leftJustified(6, u'0').toLongLong();
  // The sign is taken off before the division, so that the parts come out right for negative
  // spans: 1899-12-29T23:00:00.25 is -3599.75 seconds and gives -00:59:59.75.
  const bool negative = total < 0;
  if (negative)
    total = -total;
  // 839 hours are already too many; 838:59:59.999999 is the largest value turned into a span.
  if (total >= (qint64(839) * 3600) * second)
    return Text; // beyond any TIME: a date-time of its own
  const qint64 seconds = total / second;
  QString span = (negative ? QStringLiteral("-") : QString()) +
                 QStringLiteral("%1:%2:%3")
                     .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                     .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  // Writes as many digits of the fraction as the text had: a remainder of 750000 with two digits
  // gives ".75".
  if (!fraction.isEmpty())
    span += u'.' + QString::number(total % second).rightJustified(6, u'0').left(fraction.size());
  return span;
}

} // namespace

// Fills the import row from the current tag. Entities are resolved first, because the Base64 and
// time conversions need the real text; trimming comes after them, and the test for emptiness sees
// the final value. Without a tag the row is left cleared.
void TInfeed3XML::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  const TXMLTag *tag = nullptr;
  if (FWriteOnFly)
    tag = FXMLTag.get();
  else if (FCounter < FXML->RowCount())
    tag = FXML->Rows()->Items(FCounter);
  if (!tag)
    return;
  // Holds until one mapped column has a value; a record with only empty values stays marked as
  // empty.
  FRowIsEmpty = true;
  for (const TMappedSource &source : FSources) {
    QString text = TXMLFile::DecodeValue(tag->Attribute(source.Attribute));
    const bool binary = IsBinaryColumn(row.Get(source.RowIndex)->ColumnIndex());
    // Binary values travel as Base64; the base decodes them itself when
    // told to.
    if (binary && !DecodeBase64Blobs() && !text.isEmpty())
      text = DecodeBinary(text);
    else if (FXML->FileType() == TZfdXMLDocType::xtAccess &&
             ColumnFieldType(row.Get(source.RowIndex)->ColumnIndex()) == ftTime)
      text = SpanOfOfficeTime(text);
    if (AutoTrimValue())
      text = text.trimmed();
    if (!text.isEmpty())
      FRowIsEmpty = false;
    row.SetValue(source.MapName, text, binary);
  }
  // Runs after all values are set and over each column of the row, not just the mapped ones.
  for (int i = 0; i < row.Count(); ++i)
    ApplyFieldFormat(row.Get(i));
}

// The import's own date settings have priority; the office form is tried only when they cannot
// read the text of an office file.
void TInfeed3XML::TextToDateTimeValue(const QString &Text, QVariant &Value) {
  TDateTime parsed = 0;
  const bool access = FXML ? FXML->FileType() == TZfdXMLDocType::xtAccess
                           : FDocumentType == TZfdXMLDocType::xtAccess;
  if (!access || Text.isEmpty() || TryParseImportDateTime(Text, parsed, RunSettings())) {
    TInfeed3::TextToDateTimeValue(Text, Value);
    return;
  }
  // The office database writes 2024-02-29T10:20:30 (fractions too).
  const QStringList parts = Text.split(QRegularExpression(QStringLiteral("[-T:]")));
  // A part that is missing or no number counts as 0, so "2024-02-29" alone gives midnight of that
  // day.
  auto part = [&](int i) {
    bool ok = false;
    const int n = parts.value(i).toInt(&ok);
    return ok ? n : 0;
  };
  TDateTime dt = 0;
  // Text that makes no valid date goes to the base class, as in the other cases.
  if (!TryEncodeDateTime(part(0), part(1), part(2), part(3), part(4), part(5), 0, dt)) {
    TInfeed3::TextToDateTimeValue(Text, Value);
    return;
  }
  Value = ImportDateTimeToQDateTime(dt);
}

// The current values serve as defaults, so a key missing from the file leaves its setting
// unchanged.
void TInfeed3XML::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SXmlOptions, QStringLiteral("SkipLines"), SkipFirstRows()));
  FWriteOnFly = Ini.ReadBool(SXmlOptions, QStringLiteral("WriteOnFly"), FWriteOnFly);
}

void TInfeed3XML::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SXmlOptions, QStringLiteral("SkipLines"), SkipFirstRows());
  Ini.WriteBool(SXmlOptions, QStringLiteral("WriteOnFly"), FWriteOnFly);
}

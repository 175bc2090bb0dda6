#include "exportlib/formats/Outfeed4XML.h"

#include "exportlib/core/Outfeed4Common.h"
#include "platform/rtl/Streams.h"

#include <QFileInfo>

using namespace Outfeed4Common;

namespace {

const QString kOfficeDataNs = QStringLiteral("xmlns:od=\"urn:schemas-microsoft-com:officedata\"");
const QString kSchemaNs = QStringLiteral("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");

bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '-' || u == '.';
}

// Drops the characters an XML name cannot hold; a run of them becomes one "_"
// unless an "_" already stands beside it. The colon is dropped too: in a
// name it is a namespace prefix that no declaration binds. A name may not
// start with a digit, "-" or ".", so such a name gets an "_" in front.
QString CorrectName(const QString &name, bool &modified) {
  QString out;
  out.reserve(name.size() + 1);
  bool inRun = false;
  for (QChar c : name) {
    if (IsNameChar(c)) {
      if (inRun && !out.isEmpty() && !out.endsWith(u'_') && c != u'_')
        out += u'_';
      else if (inRun && out.isEmpty() && c != u'_')
        out += u'_';
      inRun = false;
      out += c;
    } else {
      inRun = true;
      modified = true;
    }
  }
  if (inRun && !out.isEmpty() && !out.endsWith(u'_'))
    out += u'_';
  if (out.isEmpty()) {
    modified = true;
    return QStringLiteral("_");
  }
  const char16_t first = out[0].unicode();
  if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
    modified = true;
    out.prepend(u'_');
  }
  return out;
}

bool IsTextFieldType(TOutfeedFieldType type) {
  using F = TOutfeedFieldType;
  return type == F::ftString || type == F::ftMemo || type == F::ftFmtMemo ||
         type == F::ftWideString || type == F::ftWideMemo;
}

// Escapes a text for XML content and attributes alike. Line breaks and tabs
// are character references (a parser turns raw ones in an attribute into
// blanks), and the characters XML 1.0 forbids (most controls, unpaired
// surrogates, U+FFFE and U+FFFF) are dropped.
QString EscapeXml(const QString &S, bool blanksAsNbsp) {
  QString out;
  out.reserve(S.size() + 8);
  const qsizetype n = S.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = S[i];
    const char16_t u = c.unicode();
    switch (u) {
    case '&':
      out += QStringLiteral("&amp;");
      continue;
    case '>':
      out += QStringLiteral("&gt;");
      continue;
    case '<':
      out += QStringLiteral("&lt;");
      continue;
    case '"':
      out += QStringLiteral("&quot;");
      continue;
    case ' ':
      if (blanksAsNbsp)
        out += QStringLiteral("&#160;");
      else
        out += c;
      continue;
    case '\r':
      out += QStringLiteral("&#13;");
      continue;
    case '\n':
      out += QStringLiteral("&#10;");
      continue;
    case '\t':
      out += QStringLiteral("&#9;");
      continue;
    default:
      break;
    }
    if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
      continue;
    if (c.isHighSurrogate()) {
      if (i + 1 < n && S[i + 1].isLowSurrogate()) {
        out += c;
        out += S[++i];
      }
      continue;
    }
    if (c.isLowSurrogate())
      continue;
    out += c;
  }
  return out;
}

QString SchemaTypeAttributes(TOutfeedColType type) {
  switch (type) {
  case ectInteger:
  case ectBigint:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"longinteger\" od:sqlSType=\"int\" type=\"xsd:int\"");
  case ectDate:
  case ectTime:
  case ectDateTime:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"datetime\" od:sqlSType=\"datetime\" type=\"xsd:dateTime\"");
  case ectString:
    return QStringLiteral("minOccurs=\"0\" od:jetType=\"text\" od:sqlSType=\"nvarchar\"");
  case ectBoolean:
    return QStringLiteral("minOccurs=\"1\" od:jetType=\"yesno\" od:sqlSType=\"bit\" "
                          "od:nonNullable=\"yes\" type=\"xsd:boolean\"");
  case ectFloat:
  case ectCurrency:
  case ectNumeric:
    return QStringLiteral(
        "minOccurs=\"0\" od:jetType=\"currency\" od:sqlSType=\"money\" type=\"xsd:double\"");
  default:
    return QStringLiteral("minOccurs=\"0\" od:jetType=\"oleobject\" od:sqlSType=\"varbinary\"");
  }
}

// The schema's tags: a blank before ">" whether there are attributes or not.
QString SchemaOpen(const QString &tag, const QString &attributes = QString()) {
  return u'<' + tag + u' ' + attributes + u'>';
}
QString SchemaClose(const QString &tag) {
  return QStringLiteral("</") + tag + QStringLiteral(" >");
}

} // namespace

void TXMLOptions::Assign(const TXMLOptions &source) {
  FStandAlone = source.FStandAlone;
  FEncoding = source.FEncoding;
  FVersion = source.FVersion;
  FDocumentType = source.FDocumentType;
  FExportXSDSchema = source.FExportXSDSchema;
  FXMLMSAccessConvertImages = source.FXMLMSAccessConvertImages;
}

void TQXMLWriter::StartTag(const QString &tag, const QString &options) {
  Write(options.isEmpty() ? u'<' + tag + u'>' : u'<' + tag + u' ' + options + u'>');
}

void TQXMLWriter::EndTag(const QString &tag) {
  Write(QStringLiteral("</") + tag + u'>');
}

void TQXMLWriter::StartEndTag(const QString &tag, const QString &options) {
  Write(u'<' + tag + u' ' + options + QStringLiteral("/>"));
}

void TQXMLWriter::StartTagLn(const QString &tag, const QString &options) {
  StartTag(tag, options);
  EmptyLine();
}

void TQXMLWriter::EndTagLn(const QString &tag) {
  EndTag(tag);
  EmptyLine();
}

void TQXMLWriter::StartEndTagLn(const QString &tag, const QString &options) {
  StartEndTag(tag, options);
  EmptyLine();
}

TOutfeed4XML::TOutfeed4XML(QObject *AOwner)
    : TOutfeed4Text(AOwner), FOptions(new TXMLOptions(this)) {}

std::unique_ptr<TOutfeedWriter> TOutfeed4XML::CreateWriter(TStream *stream) {
  return std::make_unique<TQXMLWriter>(this, stream);
}

QStringList TOutfeed4XML::CorrectNames(const QStringList &names) {
  QStringList out;
  std::vector<bool> modified(names.size(), false);
  out.reserve(names.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    bool m = false;
    out += CorrectName(names[i], m);
    modified[i] = m;
  }
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (!modified[i])
      continue;
    const QString base = out[i];
    const bool placeholder = base == QStringLiteral("_");
    QString candidate = placeholder ? QStringLiteral("FIELD_1") : base;
    auto taken = [&](const QString &name) {
      for (qsizetype j = 0; j < out.size(); ++j)
        if (j != i && out[j] == name)
          return true;
      return false;
    };
    for (int counter = 1; taken(candidate); ++counter)
      candidate = placeholder ? QStringLiteral("FIELD_%1").arg(counter + 1)
                              : base + QString::number(counter);
    out[i] = candidate;
  }
  return out;
}

QString TOutfeed4XML::TableName() const {
  return FTableName;
}

QString TOutfeed4XML::NormalString(const QString &S) {
  return EscapeXml(S, true);
}

QString TOutfeed4XML::NormalStringByType(TOutfeedColumn *column, const QString &S) {
  return EscapeXml(S, !(column && IsTextFieldType(column->FieldType())));
}

QString TOutfeed4XML::GetExportedValue(TOutfeedCol *col) {
  const int index = col->ColumnIndex();
  TOutfeedColumn *column =
      index >= 0 && index < Columns()->Count() ? Columns()->Items(index) : nullptr;
  // Binary values come as Base64 from the base text: nothing in them to keep.
  if (column && IsTextFieldType(column->FieldType()))
    return NormalStringByType(column, col->Value());
  return TOutfeed4Text::GetExportedValue(col);
}

void TOutfeed4XML::BeginExport() {
  TOutfeed4Text::BeginExport();
  QStringList names;
  for (int i = 0; i < Columns()->Count(); ++i)
    names += Columns()->Items(i)->Name();
  FCorrectedNames = CorrectNames(names);
  FTableName = CorrectNames({QFileInfo(FileName()).completeBaseName()}).constFirst();

  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  const QString encoding = FOptions->Encoding().isEmpty()
                               ? QString()
                               : QStringLiteral("encoding=\"%1\" ").arg(FOptions->Encoding());
  w->WriteLn(QStringLiteral("<?xml version=\"%1\" %2standalone=\"%3\"?>")
                 .arg(FOptions->Version(), encoding,
                      FOptions->StandAlone() ? QStringLiteral("yes") : QStringLiteral("no")));
  if (FOptions->ExportXSDSchema())
    WriteSchema();
  if (FOptions->DocumentType() == xtDatapacket2) {
    w->WriteLn(QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    return;
  }
  QString root = QStringLiteral("<dataroot ") + kOfficeDataNs;
  if (FOptions->ExportXSDSchema())
    root += QStringLiteral(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"%1\"")
                .arg(EscapeXml(QFileInfo(FileName()).completeBaseName() + QStringLiteral(".xsd"),
                               false));
  w->WriteLn(root + u'>');
}

void TOutfeed4XML::WriteSchema() {
  if (FileName().isEmpty())
    return;
  const QFileInfo info(FileName());
  const QString path = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xsd");
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  s += QStringLiteral("<xsd:schema ") + kSchemaNs + u' ' + kOfficeDataNs + u'>';
  s += QStringLiteral("<xsd:element name=\"dataroot\"><xsd:complexType><xsd:sequence>");
  s += QStringLiteral("<xsd:element ref=\"") + FTableName +
       QStringLiteral("\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
  s += QStringLiteral("</xsd:sequence><xsd:attribute name=\"generated\" type=\"xsd:dateTime\"/>"
                      "</xsd:complexType></xsd:element>\r\n");
  const QString element = QStringLiteral("xsd:element");
  const QString annotation = QStringLiteral("xsd:annotation");
  const QString appinfo = QStringLiteral("xsd:appinfo");
  s += SchemaOpen(element, QStringLiteral("name=\"") + FTableName + u'"') + QStringLiteral("\r\n");
  s += SchemaOpen(annotation) + QStringLiteral("\r\n") + SchemaOpen(appinfo) +
       QStringLiteral("\r\n");
  s += SchemaClose(appinfo) + QStringLiteral("\r\n") + SchemaClose(annotation) +
       QStringLiteral("\r\n");
  s += SchemaOpen(QStringLiteral("xsd:complexType")) + QStringLiteral("\r\n") +
       SchemaOpen(QStringLiteral("xsd:sequence")) + QStringLiteral("\r\n");
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColType type = Columns()->Items(i)->ColType();
    s += SchemaOpen(element, QStringLiteral("name=\"") + FCorrectedNames[i] +
                                 QStringLiteral("\" ") + SchemaTypeAttributes(type)) +
         QStringLiteral("\r\n");
    s += SchemaOpen(annotation) + QStringLiteral("\r\n") + SchemaOpen(appinfo) +
         QStringLiteral("\r\n");
    s += SchemaClose(appinfo) + QStringLiteral("\r\n") + SchemaClose(annotation) +
         QStringLiteral("\r\n");
    if (type == ectUnknown)
      s += QStringLiteral("<xsd:simpleType><xsd:restriction base=\"xsd:base64Binary\">"
                          "</xsd:restriction></xsd:simpleType>\r\n");
    s += SchemaClose(element) + QStringLiteral("\r\n");
  }
  s += SchemaClose(QStringLiteral("xsd:sequence")) + QStringLiteral("\r\n") +
       SchemaClose(QStringLiteral("xsd:complexType")) + QStringLiteral("\r\n") +
       SchemaClose(element) + QStringLiteral("\r\n") + QStringLiteral("</xsd:schema>\r\n");
  TFileStream file(path, fmCreate);
  file.WriteBuffer(s.toUtf8());
}

void TOutfeed4XML::BeforeExportRows() {
  if (FOptions->DocumentType() == xtDatapacket2)
    static_cast<TQXMLWriter *>(GetWriter())->StartTagLn(QStringLiteral("ROWDATA"));
}

QString TOutfeed4XML::GetColCaption(int index) {
  if (FOptions->DocumentType() != xtDatapacket2)
    return QString();
  TOutfeedColumn *column = Columns()->Items(index);
  QString caption = column->Caption();
  caption.replace(u' ', u'_');
  return QStringLiteral(
             "FieldName=\"%1\" DisplayLabel=\"%2\" FieldType=\"%3\" FieldClass=\"TField\"")
      .arg(FCorrectedNames[index], NormalString(caption), ColTypeName(column->ColType()));
}

void TOutfeed4XML::WriteCaptionRow() {
  if (FOptions->DocumentType() != xtDatapacket2)
    return;
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  w->StartTagLn(QStringLiteral("METADATA"));
  w->StartTagLn(QStringLiteral("FIELDS"));
  for (int i = 0; i < Columns()->Count(); ++i)
    w->StartEndTagLn(QStringLiteral("FIELD"), GetColCaption(i));
  w->EndTagLn(QStringLiteral("FIELDS"));
  w->EndTagLn(QStringLiteral("METADATA"));
}

QString TOutfeed4XML::GetDataRow() {
  QString row;
  TOutfeedRow *r = ExportRow();
  if (FOptions->DocumentType() == xtDatapacket2) {
    for (int i = 0; i < r->Count(); ++i) {
      TOutfeedCol *col = r->Items(i);
      if (i)
        row += u' ';
      row += FCorrectedNames.value(col->ColumnIndex()) + QStringLiteral("=\"") +
             GetExportedValue(col) + u'"';
    }
    return row;
  }
  row = u'<' + FTableName + u'>';
  for (int i = 0; i < r->Count(); ++i) {
    TOutfeedCol *col = r->Items(i);
    const QString &name = FCorrectedNames.value(col->ColumnIndex());
    row += u'<' + name + u'>' + GetExportedValue(col) + QStringLiteral("</") + name + u'>';
  }
  row += QStringLiteral("</") + FTableName + u'>';
  return row;
}

void TOutfeed4XML::WriteDataRow() {
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  if (FOptions->DocumentType() == xtDatapacket2)
    w->StartEndTagLn(QStringLiteral("ROW"), GetDataRow());
  else
    w->WriteLn(GetDataRow());
}

void TOutfeed4XML::AfterExportRows() {
  auto *w = static_cast<TQXMLWriter *>(GetWriter());
  if (FOptions->DocumentType() == xtDatapacket2) {
    w->EndTagLn(QStringLiteral("ROWDATA"));
    w->EndTagLn(QStringLiteral("DATAPACKET"));
  } else {
    w->EndTagLn(QStringLiteral("dataroot"));
  }
  TOutfeed4Text::AfterExportRows();
}

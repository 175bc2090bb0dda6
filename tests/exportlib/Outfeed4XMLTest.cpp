/*
 * Exports small data sets as XML and reads the results back with libxml2, and for documents with a
 * schema also with the xmllint program, so the checks do not rest on the exporter's own view. A
 * data packet keeps a record's values in attributes, an office-database document in child
 * elements. ParseRecords() turns both into the same lists of name and text pairs, which the tests
 * compare with the values they put in. Headers, line breaks and escapes are lost in parsing, so
 * these are compared as raw text. The schema tests need xmllint on the search path.
 */
#include "exportlib/formats/Outfeed4XML.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Every character class an XML writer can get wrong: markup, quotes, line
// breaks and tabs (which a parser turns into blanks when they stand raw in an
// attribute), controls and unpaired surrogates that XML 1.0 cannot hold, text
// beyond the BMP, and blanks.
const QString kHostile = QStringLiteral("a<b & \"c\" 'd' >e\r\nf\tg") + QChar(0) + QChar(1) +
                         QChar(0x1A) + QStringLiteral(" Ωμέγα 😀 ") + QChar(0xD800) + u'x' +
                         QChar(0xFFFE) + QStringLiteral("]]> &amp;");
// What a reader gives back: the characters XML 1.0 forbids are gone.
const QString kHostileRead = QStringLiteral("a<b & \"c\" 'd' >e\r\nf\tg Ωμέγα 😀 x]]> &amp;");

// The document parsed by libxml2: the elements under the root's path with
// their attributes, or each child element's text.
struct ParsedXml {
  // Stays false when parsing fails, so a document that could not be read differs from one without
  // records.
  bool ok = false;
  QString error;
  // One entry per record, holding pairs in document order. A list and not a map, so that a wrong
  // order or a repeated name shows up in a comparison.
  std::vector<std::vector<std::pair<QString, QString>>> rows;
};

// libxml2 keeps its strings in UTF-8 whatever the encoding of the document, so this also serves
// UTF-16 exports. A null pointer, possible for an attribute without content, becomes an empty
// string.
QString XmlStr(const xmlChar *s) {
  return QString::fromUtf8(reinterpret_cast<const char *>(s));
}

// Reads the records: the ROW elements' attributes of a data packet, or the
// children of each record element of an office-database document.
ParsedXml ParseRecords(const QByteArray &bytes, bool packet) {
  ParsedXml out;
  // The size is passed along because a UTF-16 document is full of zero bytes. The options bar
  // network access and keep parser messages off the console, so a null result is the only sign of
  // failure.
  xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "export.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    out.error = QStringLiteral("not well-formed");
    return out;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = root->children; n; n = n->next) {
    // Line breaks between elements appear in the tree as text nodes of their own and must not be
    // taken for records.
    if (n->type != XML_ELEMENT_NODE)
      continue;
    if (packet) {
      if (XmlStr(n->name) != QStringLiteral("ROWDATA"))
        continue;
      for (xmlNodePtr r = n->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE)
          continue;
        std::vector<std::pair<QString, QString>> row;
        for (xmlAttrPtr a = r->properties; a; a = a->next) {
          // The call returns a new string with entities resolved. It belongs to the caller and is
          // released with xmlFree() once it has been copied.
          xmlChar *v = xmlNodeListGetString(doc, a->children, 1);
          row.emplace_back(XmlStr(a->name), XmlStr(v));
          xmlFree(v);
        }
        out.rows.push_back(row);
      }
    } else {
      std::vector<std::pair<QString, QString>> row;
      // The element name goes in first as an extra pair, so the values of such a record start at
      // index 1. An XML name cannot contain @, so the key cannot clash with a column.
      row.emplace_back(QStringLiteral("@record"), XmlStr(n->name));
      for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
          continue;
        xmlChar *v = xmlNodeGetContent(c);
        row.emplace_back(XmlStr(c->name), XmlStr(v));
        xmlFree(v);
      }
      out.rows.push_back(row);
    }
  }
  // All names and texts have been copied into QString objects by now, so nothing in the result
  // points into the tree.
  xmlFreeDoc(doc);
  out.ok = true;
  return out;
}

// Merges both output channels, since xmllint writes its verdict to the error channel. The exit
// code is -1 if the program does not start, crashes or takes longer than 60 seconds, so 0 means
// that it ran and accepted its input.
QString RunXmllint(const QStringList &args, int &exitCode) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("xmllint"), args);
  if (!p.waitForFinished(60000)) {
    exitCode = -1;
    return QStringLiteral("xmllint did not finish");
  }
  exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

class XmlExport : public ::testing::Test {
protected:
  void SetUp() override {
    // The blank makes this no valid XML name, so each test of the fixture also goes through the
    // correction to Order_Date.
    ds.AddField(QStringLiteral("Order Date"), TOutfeedFieldType::ftString, 20);
    ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
    exporter.SetDataSet(&ds);
  }
  // Uses a new stream each time, so a test can change options and export again; the records and
  // settings stay as they are.
  QByteArray Export() {
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    return stream.Bytes();
  }
  MemoryDataSet ds;
  TOutfeed4XML exporter;
};

TEST(XmlNames, CorrectsEveryColumnNameIntoAnXmlName) {
  // A name that is already valid keeps its text even against an earlier column: "a b" would become
  // a_b, which the second column holds, so it turns into a_b1. A name with nothing usable gets
  // FIELD_ and the first free number, which is 2 when another column is called FIELD_1.
  const struct {
    QStringList in, out;
  } cases[] = {
      {{"Order Date", "#id", "%"}, {"Order_Date", "_id", "FIELD_1"}},
      {{"a b", "a_b"}, {"a_b1", "a_b"}},
      {{"%", "FIELD_1", "$"}, {"FIELD_2", "FIELD_1", "FIELD_3"}},
      {{"x  y", "_x", "y#", "y_#", "a-b.c"}, {"x_y", "_x", "y_1", "y_", "a-b.c"}},
      // Names no XML element may carry: a leading digit and an unbound prefix.
      {{"1st", "ns:id", "", "Größe"}, {"_1st", "ns_id", "FIELD_1", "Gr_e"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TOutfeed4XML::CorrectNames(c.in), c.out) << c.in.join(u'|').toStdString();
}

TEST_F(XmlExport, WritesADataPacketWithMetadataAndEscapedValues) {
  // A data packet carries the formatted text, so 1000 appears as "1,000" with its thousands
  // separator.
  ds.AppendRow({QStringLiteral("a<b & c"), 1000});
  EXPECT_EQ(QString::fromUtf8(Export()),
            QStringLiteral(
                "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                "<DATAPACKET Version=\"2.0\">\r\n"
                "<METADATA>\r\n<FIELDS>\r\n"
                "<FIELD FieldName=\"Order_Date\" DisplayLabel=\"Order_Date\" FieldType=\"String\" "
                "FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Amount\" DisplayLabel=\"Amount\" FieldType=\"Integer\" "
                "FieldClass=\"TField\"/>\r\n"
                "</FIELDS>\r\n</METADATA>\r\n"
                "<ROWDATA>\r\n"
                "<ROW Order_Date=\"a&lt;b &amp; c\" Amount=\"1,000\"/>\r\n"
                "</ROWDATA>\r\n"
                "</DATAPACKET>\r\n"));

  // Without captions there is no METADATA; blanks outside text and memo
  // columns are non-breaking.
  exporter.SetAllowCaptions(false);
  exporter.Options()->SetEncoding(QStringLiteral("UTF-8"));
  exporter.Options()->SetStandAlone(false);
  const QString text = QString::fromUtf8(Export());
  EXPECT_TRUE(text.startsWith(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<DATAPACKET Version=\"2.0\">"
      "\r\n<ROWDATA>\r\n")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("METADATA")));
  EXPECT_EQ(exporter.NormalString(QStringLiteral("1 000")), QStringLiteral("1&#160;000"));
  // Column 0 is a string column, so the same text that was changed above keeps its ordinary blank.
  EXPECT_EQ(exporter.NormalStringByType(exporter.Columns()->Items(0), QStringLiteral("1 000")),
            QStringLiteral("1 000"));
}

TEST_F(XmlExport, AnyTextComesBackThroughAParserInEveryEncodingAndKind) {
  ds.AppendRow({kHostile, -5});
  ds.AppendRow({QVariant(), 7});
  struct {
    TOutfeedCharsetType charset;
    TOutfeedXMLType kind;
  } runs[] = {{ectUTF8, xtDatapacket2}, {ectUTF16, xtDatapacket2}, {ectUTF8, xtAccess}};
  for (const auto &run : runs) {
    // Adds one number per combination to failure messages: the charset in the tens, the document
    // kind in the ones.
    SCOPED_TRACE(int(run.charset) * 10 + int(run.kind));
    exporter.SetCharsetType(run.charset);
    exporter.Options()->SetDocumentType(run.kind);
    const QByteArray bytes = Export();
    const ParsedXml doc = ParseRecords(bytes, run.kind == xtDatapacket2);
    ASSERT_TRUE(doc.ok) << doc.error.toStdString() << bytes.toStdString();
    ASSERT_EQ(doc.rows.size(), 2u);
    // Steps over the @record pair that ParseRecords() puts in front of an office-database record.
    const std::size_t first = run.kind == xtAccess ? 1 : 0;
    ASSERT_EQ(doc.rows[0].size(), first + 2);
    EXPECT_EQ(doc.rows[0][first].first, QStringLiteral("Order_Date"));
    EXPECT_EQ(doc.rows[0][first].second, kHostileRead);
    EXPECT_EQ(doc.rows[0][first + 1].second, QStringLiteral("-5"));
    // A NULL: an empty attribute of a data packet, no element of an
    // office-database record.
    if (run.kind == xtAccess) {
      // The two pairs are @record and Amount: the NULL column is missing altogether and not
      // present with an empty text.
      ASSERT_EQ(doc.rows[1].size(), 2u);
      EXPECT_EQ(doc.rows[1][1].first, QStringLiteral("Amount"));
    } else {
      EXPECT_EQ(doc.rows[1][first].second, QString());
    }
  }
}

TEST(XmlAccess, NamesTheRecordsAfterTheFileAndTheSchemaValidatesTheDocument) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Customer Name"), TOutfeedFieldType::ftWideString, 40);
  ds.AddField(QStringLiteral("Qty"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({QStringLiteral("O'Neil & <Sons>\r\nLtd"), 3});
  ds.AppendRow({QStringLiteral("Ωμέγα"), -12});
  QTemporaryDir dir;
  TOutfeed4XML exporter;
  exporter.SetDataSet(&ds);
  // A file name that is no XML name: the record element is corrected.
  const QString file = dir.filePath(QStringLiteral("2024 orders.xml"));
  exporter.SetFileName(file);
  exporter.Options()->SetDocumentType(xtAccess);
  exporter.Options()->SetExportXSDSchema(true);
  exporter.Execute();
  // The base name of the file becomes the record element. It starts with a digit and contains a
  // blank, so "2024 orders" is corrected to _2024_orders, while the schema file and the reference
  // to it keep the uncorrected name.
  EXPECT_EQ(exporter.TableName(), QStringLiteral("_2024_orders"));

  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  EXPECT_TRUE(bytes.contains("xsi:noNamespaceSchemaLocation=\"2024 orders.xsd\">\r\n"
                             "<_2024_orders><Customer_Name>"));
  const ParsedXml doc = ParseRecords(bytes, false);
  ASSERT_TRUE(doc.ok) << bytes.toStdString();
  ASSERT_EQ(doc.rows.size(), 2u);
  EXPECT_EQ(doc.rows[0][0].second, QStringLiteral("_2024_orders"));
  // A parser turns a raw CR LF into a single line feed. The carriage return comes back only
  // because it was written as a character reference.
  EXPECT_EQ(doc.rows[0][1].second, QStringLiteral("O'Neil & <Sons>\r\nLtd"));
  EXPECT_EQ(doc.rows[1][1].second, QStringLiteral("Ωμέγα"));
  EXPECT_EQ(doc.rows[1][2].second, QStringLiteral("-12"));

  const QString schema = dir.filePath(QStringLiteral("2024 orders.xsd"));
  int code = 0;
  // The schema is first checked on its own, so a malformed schema is reported apart from a
  // document that does not fit it.
  QString out = RunXmllint({QStringLiteral("--noout"), schema}, code);
  EXPECT_EQ(code, 0) << out.toStdString();
  out = RunXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file}, code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("validates"))) << out.toStdString();
}

// What no MySQL column of the export wizard brings (a yes/no field, a zero
// date, a double that is no number, a decimal given as a double or of
// unknown digits) still leaves in the form of its schema type, so that the
// document validates; a date no calendar holds has no element, and the run
// counts it.
TEST(XmlAccess, EveryValueTakesTheFormOfItsSchemaType) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Flag"), TOutfeedFieldType::ftBoolean);
  ds.AddField(QStringLiteral("Clock"), TOutfeedFieldType::ftTime);
  ds.AddField(QStringLiteral("Day"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("Stamp"), TOutfeedFieldType::ftDateTime);
  ds.AddField(QStringLiteral("Ratio"), TOutfeedFieldType::ftFloat);
  // The precision is all that sets this column apart from Wide, which has the same field type. It
  // decides between a decimal and a double in the schema.
  ds.AddField(QStringLiteral("Exact"), TOutfeedFieldType::ftFMTBcd)->FPrecision = 22;
  ds.AddField(QStringLiteral("Wide"), TOutfeedFieldType::ftFMTBcd);
  const double inf = std::numeric_limits<double>::infinity();
  // The first record holds two impossible dates, one all zeros and one with month 0, next to a NaN
  // and a double small enough to be printed with an exponent.
  ds.AppendRow({true, QTime(23, 59, 59), QStringLiteral("0000-00-00"),
                QStringLiteral("2006-00-15 10:00:00"), std::nan(""), 1.5e-7,
                QStringLiteral("123.4500")});
  ds.AppendRow({false, QTime(0, 0), QDate(2006, 1, 2),
                QDateTime(QDate(2006, 1, 2), QTime(15, 4, 5, 678)), -inf, 1e20,
                QStringLiteral("-1")});
  ds.AppendRow(
      {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
  // Gives a value for the first column alone; the other six count as NULL and leave no element.
  ds.AppendRow({QStringLiteral("N")});
  using Row = std::vector<std::pair<QString, QString>>;
  // Lists only the elements that must exist. The time of day gets the date 1899-12-30, the 678
  // milliseconds of the stamp are dropped, and 1.5e-7 is written out as 0.00000015 because
  // xsd:decimal allows no exponent.
  const std::vector<Row> expected = {
      {{"@record", "kinds"},
       {"Flag", "true"},
       {"Clock", "1899-12-30T23:59:59"},
       {"Ratio", "NaN"},
       {"Exact", "0.00000015"},
       {"Wide", "123.4500"}},
      {{"@record", "kinds"},
       {"Flag", "false"},
       {"Clock", "1899-12-30T00:00:00"},
       {"Day", "2006-01-02T00:00:00"},
       {"Stamp", "2006-01-02T15:04:05"},
       {"Ratio", "-INF"},
       {"Exact", "100000000000000000000"},
       {"Wide", "-1"}},
      {{"@record", "kinds"}},
      {{"@record", "kinds"}, {"Flag", "false"}},
  };
  QTemporaryDir dir;
  TOutfeed4XML exporter;
  exporter.SetDataSet(&ds);
  const QString file = dir.filePath(QStringLiteral("kinds.xml"));
  exporter.SetFileName(file);
  exporter.Options()->SetDocumentType(xtAccess);
  exporter.Options()->SetExportXSDSchema(true);
  // The comma must not reach the values: the schema types accept only a point, as in 123.4500.
  exporter.Formats()->SetDecimalSeparator(u',');
  exporter.Execute();
  // Counts Day and Stamp of the first record. The NULL dates in the later records are absent as
  // well but are not counted.
  EXPECT_EQ(exporter.DatesLeftOut(), 2);

  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  const ParsedXml doc = ParseRecords(bytes, false);
  ASSERT_TRUE(doc.ok) << bytes.toStdString();
  ASSERT_EQ(doc.rows.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(doc.rows[r], expected[r]) << "record " << r + 1 << "\n" << bytes.toStdString();

  const QString schema = dir.filePath(QStringLiteral("kinds.xsd"));
  QFile xsd(schema);
  ASSERT_TRUE(xsd.open(QIODevice::ReadOnly));
  const QByteArray schemaText = xsd.readAll();
  // A yes/no element may be left out; the decimal of known digits is one,
  // the other stays a double.
  for (const char *declared :
       {"name=\"Flag\" minOccurs=\"0\" od:jetType=\"yesno\" od:sqlSType=\"bit\" "
        "od:nonNullable=\"yes\" type=\"xsd:boolean\"",
        "name=\"Exact\" minOccurs=\"0\" od:jetType=\"currency\" od:sqlSType=\"money\" "
        "type=\"xsd:decimal\"",
        "name=\"Wide\" minOccurs=\"0\" od:jetType=\"currency\" od:sqlSType=\"money\" "
        "type=\"xsd:double\""})
    EXPECT_TRUE(schemaText.contains(declared)) << declared;
  int code = 0;
  // Validation ties the two halves together: the values compared above must also fit the types the
  // schema declares.
  const QString out =
      RunXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file}, code);
  EXPECT_EQ(code, 0) << out.toStdString() << bytes.toStdString();
}

} // namespace

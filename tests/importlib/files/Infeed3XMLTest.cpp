/*
 * Checks the XML importer and the file reader beneath it on the two forms they know: data packets,
 * whose rows are attributes of ROW elements, and office-database exports, whose records are
 * elements with a child per field. ForceLoad finds out the form by itself and returns false where
 * neither fits, while Load raises the scanner's message. Most tests write a file, look at the
 * fields and rows the reader found, and compare the rows that a full import puts into a memory
 * table.
 */
#include "importlib/files/Infeed3XML.h"

#include "platform/rtl/IniFiles.h"
#include "tests/importlib/ImportFixture.h"

namespace {

// The byte order mark and the spaces before the declaration belong to the test: the reader has to
// get past both. Each row has its own edge: row 1 must become "a&lt;b" and not "a<b", row 2 holds
// a line break written as a reference, row 3 is empty, and row 4 mixes hexadecimal, named and
// decimal references with an unknown one, which is kept as written.
const QByteArray Packet = "\xEF\xBB\xBF  <?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                          "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>\r\n"
                          "<FIELD FieldName=\"n\" DisplayLabel=\"n\" FieldType=\"Integer\"/>\r\n"
                          "<FIELD FieldName=\"t\" DisplayLabel=\"t\" FieldType=\"String\"/>\r\n"
                          "</FIELDS>\r\n</METADATA>\r\n<ROWDATA>\r\n"
                          "<ROW n=\"1\" t=\"a&amp;lt;b\"/>\r\n"
                          "<ROW n=\"2\" t=\"two&#10;lines&#160;x\"/>\r\n"
                          "<ROW n=\"3\" t=\"\"/>\r\n"
                          "<ROW n=\"4\" t=\"&#x263A;&quot;&#233;&unknown;\"/>\r\n"
                          "<ROW n=\"5\" t=\"five\"/>\r\n"
                          "</ROWDATA>\r\n</DATAPACKET>\r\n";

class Infeed3XML : public ImportFixture {
protected:
  // Every row's "n|t".
  QStringList Import(const QString &file, int skip = 0, bool onFly = false,
                     const QStringList &map = {"n=n", "t=t"}) {
    TMemoryDataSet table({{"n", F::ftWideString}, {"t", F::ftWideString}});
    TInfeed3XML importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.SetSkipFirstRows(skip);
    importer.SetWriteOnFly(onFly);
    importer.Execute();
    QStringList rows;
    for (size_t r = 0; r < table.Rows.size(); ++r)
      rows << table.Value(int(r), "n").toString() + u'|' + table.Value(int(r), "t").toString();
    return rows;
  }

  // Uses a reader of its own, so nothing left by an earlier failed Load can affect the result. An
  // empty string means that no error was raised.
  QString ForceLoadError(const QByteArray &text) {
    TXMLFile xml;
    xml.SetFileName(Write("f.xml", text));
    return ErrorOf([&] { xml.ForceLoad(false); });
  }
};

TEST_F(Infeed3XML, DataPacketsInBatchAndRowByRow) {
  const QString file = Write("p.xml", Packet);
  const QStringList all = {"1|a&lt;b", "2|two\nlines x", "3|", "4|☺\"é&unknown;", "5|five"};
  EXPECT_EQ(Import(file), all) << "every entity is decoded once";
  EXPECT_EQ(Import(file, 0, true), all);
  // There is no header row in this form, so the skip count applies to the data rows themselves.
  EXPECT_EQ(Import(file, 2), all.mid(2)) << "2 of 5 skipped: rows 3 to 5";
  EXPECT_EQ(Import(file, 2, true), all.mid(2));

  TXMLFile xml;
  xml.SetFileName(file);
  EXPECT_TRUE(xml.ForceLoad(false));
  EXPECT_EQ(xml.FileType(), TZfdXMLDocType::xtDataPacket2);
  EXPECT_EQ(xml.FieldCount(), 2);
  EXPECT_EQ(xml.Fields()->Items(1)->Attribute("FieldType"), QStringLiteral("String"));
  EXPECT_EQ(xml.RowCount(), 5);
  // The missing attribute still imports as an empty string, as the "3|" above shows.
  EXPECT_FALSE(xml.Rows()->Items(2)->HasAttribute("t")) << "an empty value stores nothing";
  EXPECT_EQ(xml.Header().Attribute("standalone"), QStringLiteral("yes"));
}

TEST_F(Infeed3XML, ScannerMessages) {
  // Loading raises each; the detection of the form only those no form
  // can pass.
  const struct {
    QByteArray text;
    const char *message;
    bool always;
  } cases[] = {
      {"<?xml encoding=\"UTF-8\"?><DATAPACKET/>", "Version attribute expected but encoding found",
       false},
      {"<?xml version=\"1.0\" other=\"x\"?><DATAPACKET/>", "Unexpected attriute name other", false},
      {"<?xml version=\"1.0\" encoding=\"a\" encoding=\"b\"?><DATAPACKET/>",
       "Attribute encoding duplicates", false},
      {"<?xml version=\"1.0\"><DATAPACKET/>", "XML header failed", true},
      {"<?xml version=\"1.0\"?><DATAPACKET><ROWDATA></DATAPACKET>",
       "/DATAPACKET - corresponding tag not found", true},
  };
  for (const auto &c : cases) {
    TXMLFile xml;
    xml.SetFileName(Write("f.xml", c.text));
    EXPECT_EQ(ErrorOf([&] { xml.Load(false); }), QString::fromUtf8(c.message));
    EXPECT_EQ(ForceLoadError(c.text), c.always ? QString::fromUtf8(c.message) : QString())
        << c.text.toStdString();
  }

  TXMLFile xml;
  // The position counts characters from 1, line ends included: 21 for the declaration, 1, 12 for
  // the DATAPACKET tag, 1, 2 spaces and 5 for the ROW tag make 42, so x is the 43rd.
  xml.SetFileName(
      Write("t.xml", "<?xml version=\"1.0\"?>\n<DATAPACKET>\n  <ROW>x</ROW></DATAPACKET>"));
  EXPECT_EQ(ErrorOf([&] { xml.Load(false); }),
            QStringLiteral("Unexpected symbol x at position 43"));
  // Text content: no data packet, and no office-database root either.
  EXPECT_FALSE(xml.ForceLoad(false));
  EXPECT_EQ(xml.FileType(), TZfdXMLDocType::xtUndefined);
  // A file of neither form gives no rows and raises no error.
  EXPECT_TRUE(Import(xml.FileName()).isEmpty());

  TXMLFile none;
  EXPECT_EQ(ErrorOf([&] { none.Open(); }), QStringLiteral("File name is not defined"));
}

TEST_F(Infeed3XML, DeclaredEncodingIsHonoured) {
  // The four bytes of t are no valid UTF-8, so the word comes out right only if the declared code
  // page is used.
  const QString file = Write("cp.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                       "<DATAPACKET><ROWDATA><ROW n=\"1\" t=\"\xC2\xEE\xE4\xE0\"/>"
                                       "</ROWDATA></DATAPACKET>");
  EXPECT_EQ(Import(file), QStringList({"1|Вода"}));
}

// A template: %1 stands where the root element can take one more attribute, the schema location.
// The tests replace it in a copy. The second record has no t, and only the third has extra.
const QByteArray Office = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\"%1>\n"
                          "<orders><n>1</n><t>first &amp; one</t></orders>\n"
                          "<orders><n>2</n></orders>\n"
                          "<orders><n>3</n><t>line\nbreak</t><extra>x</extra></orders>\n"
                          "</dataroot>\n";

TEST_F(Infeed3XML, OfficeDatabaseFormWithAndWithoutSchema) {
  const QString plain = Write("o.xml", QByteArray(Office).replace("%1", ""));
  TXMLFile xml;
  xml.SetFileName(plain);
  ASSERT_TRUE(xml.ForceLoad(false));
  EXPECT_EQ(xml.FileType(), TZfdXMLDocType::xtAccess);
  // Without a schema the fields are gathered from the records in order of appearance. The third is
  // found only because reading goes on past the first record, which has just n and t.
  ASSERT_EQ(xml.FieldCount(), 3);
  EXPECT_EQ(xml.Fields()->Items(2)->Attribute("FieldName"), QStringLiteral("extra"));
  EXPECT_EQ(xml.Fields()->Items(0)->Attribute("FieldType"), QStringLiteral("varchar"));
  // A record whose last field is left out ends at its own end tag.
  EXPECT_EQ(Import(plain), QStringList({"1|first & one", "2|", "3|line\nbreak"}));

  Write("o.xsd", "<?xml version=\"1.0\"?><xsd:schema>"
                 "<xsd:element name=\"orders\"><xsd:complexType><xsd:sequence>"
                 "<xsd:element name=\"n\" minOccurs=\"0\" od:jetType=\"longinteger\" "
                 "od:sqlSType=\"int\" type=\"xsd:int\"/>"
                 "<xsd:element name=\"t\" minOccurs=\"0\" od:sqlSType=\"nvarchar\"/>"
                 "</xsd:sequence></xsd:complexType></xsd:element></xsd:schema>");
  const QString withSchema =
      Write("s.xml", QByteArray(Office).replace("%1", " xsi:noNamespaceSchemaLocation=\"o.xsd\""));
  TXMLFile typed;
  typed.SetFileName(withSchema);
  ASSERT_TRUE(typed.ForceLoad(false));
  // The schema now decides the fields: extra is not in it and drops out, though the third record
  // still holds one, and the type of n is "int" in place of the general "varchar".
  ASSERT_EQ(typed.FieldCount(), 2);
  EXPECT_EQ(typed.Fields()->Items(0)->Attribute("FieldType"), QStringLiteral("int"));
  EXPECT_EQ(Import(withSchema), QStringList({"1|first & one", "2|", "3|line\nbreak"}));

  // The schema is only ever looked for beside the file.
  const QString outside = Write(
      "x.xml", QByteArray(Office).replace("%1", " xsi:noNamespaceSchemaLocation=\"../etc/o.xsd\""));
  EXPECT_EQ(Import(outside), QStringList({"1|first & one", "2|", "3|line\nbreak"}));
  const QString missing = Write(
      "m.xml", QByteArray(Office).replace("%1", " xsi:noNamespaceSchemaLocation=\"gone.xsd\""));
  TXMLFile absent;
  absent.SetFileName(missing);
  // The form is set by hand because Load, unlike ForceLoad, does not look for it. The expected
  // message shows the schema name resolved against the directory of the XML file.
  absent.SetFileType(TZfdXMLDocType::xtAccess);
  EXPECT_EQ(ErrorOf([&] { absent.Load(false); }),
            QStringLiteral("Schema file %1 not found!").arg(FDir.filePath("gone.xsd")));
  EXPECT_TRUE(Import(plain, 0, true).isEmpty()) << "row by row reads data packets only";
}

TEST_F(Infeed3XML, OfficeDatesAndBinaryValues) {
  const QString file = Write(
      "d.xml", "<?xml version=\"1.0\"?><dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\">"
               "<t><d>2024-02-29T10:20:30.5</d><b>" +
                   QByteArray("\x00\x81\xFF"
                              "abc",
                              6)
                       .toBase64() +
                   "</b></t></dataroot>");
  TMemoryDataSet table({{"d", F::ftDateTime}, {"b", F::ftBlob}});
  TInfeed3XML importer;
  importer.SetDataSet(&table);
  importer.SetFileName(file);
  importer.SetMap({"d=d", "b=b"});
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Value(0, "d").toDateTime().toString("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("2024-02-29 10:20:30"));
  // The literal is split before "abc" because a, b and c are hexadecimal digits and would
  // otherwise extend the \xFF escape. The length 6 is given since the first byte is zero, which
  // would end a plain C string at once.
  EXPECT_EQ(table.Value(0, "b").toByteArray(), QByteArray("\x00\x81\xFF"
                                                          "abc",
                                                          6));
}

TEST_F(Infeed3XML, SettingsLiveInTheirSection) {
  const QString ini = FDir.filePath("conf.ini");
  {
    TInfeed3XML importer;
    importer.SetSkipFirstRows(2);
    importer.SetWriteOnFly(true);
    importer.SaveConfiguration(ini);
  }
  // The first importer is gone by now, so the 2 and the true can only have come from the ini file.
  TInfeed3XML loaded;
  loaded.LoadConfiguration(ini);
  EXPECT_EQ(loaded.SkipFirstRows(), 2);
  EXPECT_TRUE(loaded.WriteOnFly());
}

} // namespace

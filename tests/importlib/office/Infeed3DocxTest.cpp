/*
 * Checks how Word tables are read and imported, on small packages that the tests write themselves.
 * The builders nest strings of XML from a run up to a table, Docx wraps them into a main part with
 * its relationships, and the fixture's Package turns the parts into a file whose path goes to
 * TDocxFile or TInfeed3Docx. The first tests compare with literal texts; the later ones take a
 * whole load as the yardstick for the import and for LoadHead. Options such as the fill flag or
 * the size cap are set before the load they govern.
 */
#include "importlib/office/Infeed3Docx.h"

#include "tests/importlib/office/OfficeFixture.h"

namespace {

// Compared byte for byte, so a picture that is re-encoded or cut on its way fails the tests that
// use it.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

QByteArray P(const QByteArray &Runs) {
  return "<w:p>" + Runs + "</w:p>";
}
// Text goes in as it is, so a caller must pass it already escaped. The space attribute keeps
// blanks at its ends significant.
QByteArray R(const QByteArray &Text) {
  return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
}
// Props is the inner XML of the cell's properties, such as a gridSpan or a vMerge. When it is
// empty the tcPr element is left out altogether.
QByteArray Tc(const QByteArray &Content, const QByteArray &Props = {}) {
  return "<w:tc>" + (Props.isEmpty() ? QByteArray() : "<w:tcPr>" + Props + "</w:tcPr>") + Content +
         "</w:tc>";
}
QByteArray Tr(const QByteArray &Cells) {
  return "<w:tr>" + Cells + "</w:tr>";
}
QByteArray Tbl(const QByteArray &Rows) {
  return "<w:tbl><w:tblGrid/>" + Rows + "</w:tbl>";
}
// Id is the relationship id that the blip embeds; a test decides with Rel whether, and where, that
// id leads.
QByteArray Picture(const QByteArray &Id) {
  return "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"*\"/><a:graphic><a:graphicData>"
         "<pic:pic><pic:blipFill><a:blip r:embed=\"" +
         Id +
         "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Declares the namespace prefixes that the builders use. The relationship part is added when Rels
// has text, so a document without pictures has no such part.
OfficeFixture::TParts Docx(const QByteArray &Body, const QByteArray &Rels = {}) {
  OfficeFixture::TParts parts = {
      {QStringLiteral("word/document.xml"),
       "<?xml version=\"1.0\"?><w:document "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
           Body + "</w:body></w:document>"}};
  if (!Rels.isEmpty())
    parts.push_back({QStringLiteral("word/_rels/document.xml.rels"),
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">" +
                         Rels + "</Relationships>"});
  return parts;
}

OfficeFixture::TParts With(OfficeFixture::TParts Parts, const QString &Name,
                           const QByteArray &Bytes) {
  Parts.push_back({Name, Bytes});
  return Parts;
}

// External as Mode marks a target that is not a part of the package. Without a Mode the attribute
// is absent, which by the packaging standard means an internal target.
QByteArray Rel(const QByteArray &Id, const QByteArray &Target, const QByteArray &Mode = {}) {
  return "<Relationship Id=\"" + Id + "\" Type=\"http://x/image\" Target=\"" + Target + "\"" +
         (Mode.isEmpty() ? QByteArray() : " TargetMode=\"" + Mode + "\"") + "/>";
}

class Infeed3Docx : public OfficeFixture {
protected:
  // The fill flag goes in before Load, whose tables the test then inspects. The count in the name
  // keeps two loads in one test from sharing a file.
  std::unique_ptr<TDocxFile> Open(const TParts &Parts, bool Fill) {
    auto file = std::make_unique<TDocxFile>();
    file->SetNeedFillMerge(Fill);
    file->SetFileName(Package(QStringLiteral("doc%1.docx").arg(++FCount), Parts));
    file->Load();
    return file;
  }
  static QStringList Texts(const TDocxRow &Row) {
    QStringList texts;
    for (const TDocxCol &col : Row.Cols)
      texts.append(col.Text);
    return texts;
  }
  int FCount = 0;
};

} // namespace

TEST_F(Infeed3Docx, CellsGiveTheirTextsPerGridColumn) {
  const QByteArray inner = Tbl(Tr(Tc(P(R("inner")))));
  // Row 1 is A over three columns and then B, which makes four grid columns as in row 0. Row 2
  // goes on with the merge in its first cell, and the nested table's text must not run into "own".
  // The paragraph after the last table belongs to none of them.
  const QByteArray body =
      Tbl(Tr(Tc(P(R("First")) + P(R("Second"))) + Tc(P(R("Hel") + R("lo"))) +
             Tc(P("<w:r><w:tab/></w:r>" + R("X"))) +
             Tc(P("<w:hyperlink r:id=\"rId9\">" + R("link") + "</w:hyperlink>"))) +
          Tr(Tc(P(R("A")), "<w:gridSpan w:val=\"3\"/>") + Tc(P(R("B")))) +
          Tr(Tc(P({}), "<w:gridSpan w:val=\"3\"/><w:vMerge/>") + Tc(P(R("own")) + inner))) +
      Tbl(Tr(Tc(P(Picture("rId5"))))) + P(R("after"));
  for (bool fill : {false, true}) {
    auto file = Open(With(Docx(body, Rel("rId5", "media/image1.png")),
                          QStringLiteral("word/media/image1.png"), kPng),
                     fill);
    const std::vector<TDocxTable> &tables = file->Tables();
    ASSERT_EQ(tables.size(), 3u);
    const std::vector<TDocxRow> &rows = tables[0].Rows;
    EXPECT_EQ(Texts(rows[0]), (QStringList{"First\rSecond", "Hello", "\tX", "link"}));
    // A spanned cell takes one entry per grid column, so B stays at index 3 whether the two extra
    // entries repeat A or stay empty.
    EXPECT_EQ(Texts(rows[1]),
              (fill ? QStringList{"A", "A", "A", "B"} : QStringList{"A", "", "", "B"}));
    // The continued cell has no text in the file. With fill it takes A from the row above over its
    // three columns, though the cell above carries no vMerge restart.
    EXPECT_EQ(Texts(rows[2]),
              (fill ? QStringList{"A", "A", "A", "own"} : QStringList{"", "", "", "own"}))
        << "a cell going on with a vertical merge";
    EXPECT_EQ(tables[1].Rows[0].Cols[0].Text, QStringLiteral("inner"))
        << "a nested table is table 2";
    // A picture cell carries the image as base64 in Text and sets DisplayAsIcon, which tells it
    // from ordinary text.
    const TDocxCol &picture = tables[2].Rows[0].Cols[0];
    EXPECT_TRUE(picture.DisplayAsIcon);
    EXPECT_EQ(QByteArray::fromBase64(picture.Text.toLatin1()), kPng);
  }
}

TEST_F(Infeed3Docx, PicturesComeFromInsideThePackageOnly) {
  // The document's one picture asks for rId5 in each call, so the relationship passed in decides
  // the message.
  auto error = [&](const QByteArray &Rels) {
    TDocxFile file;
    file.SetFileName(
        Package(QStringLiteral("bad.docx"), Docx(Tbl(Tr(Tc(P(Picture("rId5"))))), Rels)));
    return ErrorOf([&] { file.Load(); });
  };
  // The target is resolved from the main part's folder, word, so three steps up leave the
  // package's root.
  EXPECT_EQ(error(Rel("rId5", "../../../etc/passwd")),
            QStringLiteral("The target \"../../../etc/passwd\" is outside the package"));
  EXPECT_EQ(error(Rel("rId5", "file:///etc/passwd", "External")),
            QStringLiteral("The picture rId5 links to \"file:///etc/passwd\" outside the package"));
  EXPECT_EQ(error(Rel("rId6", "media/x.png")),
            QStringLiteral("The picture rId5 has no relationship"));
  // The relationship is found here but the part it leads to is absent. The message shows the
  // target already joined to the main part's folder.
  EXPECT_EQ(error(Rel("rId5", "media/none.png")),
            QStringLiteral("The package has no part word/media/none.png"));
  // 300 cells of 16384 columns make 4,915,200 grid columns, over the limit of 4,194,304 that 256
  // such cells would just reach. The XML stays small, so the limit has to count the columns a span
  // asks for and not the cells in the file.
  QByteArray wide;
  for (int i = 0; i < 300; ++i)
    wide += Tc(P(R("w")), "<w:gridSpan w:val=\"16384\"/>");
  TDocxFile file;
  file.SetFileName(Package(QStringLiteral("wide.docx"), Docx(Tbl(Tr(wide)))));
  EXPECT_EQ(ErrorOf([&] { file.Load(); }),
            QStringLiteral("The document holds more cells than can be read (4194304)"));
}

TEST_F(Infeed3Docx, RecordsAreTheRowsOfTheChosenTable) {
  QByteArray rows;
  for (int r = 1; r <= 5; ++r)
    rows += Tr(Tc(P(R("row" + QByteArray::number(r)))) + Tc(P(Picture("rId5"))));
  // A target with a leading slash is taken from the package's root, unlike the relative targets in
  // the other tests; both forms lead to the same part.
  const QString path = Package(
      QStringLiteral("rows.docx"),
      With(Docx(Tbl(Tr(Tc(P(R("other"))))) + Tbl(rows), Rel("rId5", "/word/media/image1.png")),
           QStringLiteral("word/media/image1.png"), kPng));
  TMemoryDataSet table({{"name", F::ftWideString}, {"picture", F::ftBlob}});
  TInfeed3Docx importer;
  importer.SetDataSet(&table);
  importer.SetFileName(path);
  // The map gives each field a column number counted from 1, as the table number is.
  importer.SetMap({"name=1", "picture=2"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetTableNumber(2);
  importer.SetSkipFirstRows(1);
  importer.Execute();
  // Five rows less the one skipped: record 0 is row2 and record 3 is row5.
  EXPECT_EQ(importer.TotalRecCount(), 4);
  ASSERT_EQ(table.Rows.size(), 4u);
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("row2")));
  EXPECT_EQ(table.Value(3, "picture").toByteArray(), kPng) << "the picture's exact bytes";

  // A table number past the end stops the run with an error instead of giving no records.
  importer.SetTableNumber(3);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Table 3 is not in the document, which has 2 tables"));
  // Table 1 exists, so the column that is not a number is the one bad setting left.
  importer.SetTableNumber(1);
  importer.SetSkipFirstRows(0);
  importer.SetMap({"name=first"});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("'first' is not a valid integer value"));

  importer.SetNeedFillMerge(true);
  const QString config = FDir.filePath(QStringLiteral("docx.ini"));
  importer.SaveConfiguration(config);
  TInfeed3Docx back;
  back.LoadConfiguration(config);
  EXPECT_EQ(back.TableNumber(), 1);
  EXPECT_EQ(back.SkipFirstRows(), 0);
  EXPECT_TRUE(back.NeedFillMerge());
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("[DOCX_OPTIONS]")));
}

// The import reads its table's rows as they come: each table of a document
// (one nested in a cell, merged and spanned cells, pictures, runs inside
// hyperlinks and content controls, paragraphs and rows that are not the
// cell's or the table's own) imports as the whole read gives it, also where
// the document has a name the byte reader leaves to the parser.
TEST_F(Infeed3Docx, EachTableImportsAsTheWholeReadGivesIt) {
  const QByteArray inner = Tbl(Tr(Tc(P(R("inner1")))) + Tr(Tc(P(R("inner2")))));
  // Row 0 comes to four grid columns: a and b share one cell, c takes two, and d comes from a
  // content control inside its paragraph. Four rows are the table's own.
  const QByteArray first =
      Tbl(Tr(Tc(P(R("a")) + P(R("b"))) + Tc(P(R("c")), "<w:gridSpan w:val=\"2\"/>") +
             Tc(P("<w:sdt><w:sdtContent>" + R("d") + "</w:sdtContent></w:sdt>"))) +
          Tr(Tc(P(R("e")), "<w:vMerge w:val=\"restart\"/>") + Tc(P(R("f")) + inner) +
             Tc("<w:sdt><w:sdtContent>" + P(R("not own")) + "</w:sdtContent></w:sdt>")) +
          Tr(Tc(P({}), "<w:vMerge/>") + Tc(P(Picture("rId5")))) + "<w:sdt><w:sdtContent>" +
          Tr(Tc(P(R("not a row")))) + "</w:sdtContent></w:sdt>" +
          Tr(Tc(P("<w:hyperlink>" + R("g") + "</w:hyperlink>")) + Tc(P(R("h")))));
  // The middle row has no cells at all; whatever the whole read makes of it, the import has to
  // match.
  const QByteArray last = Tbl(Tr(Tc(P(R("x")))) + Tr({}) + Tr(Tc(P(R("y")))));
  const QByteArray odd = "<w:\xc3\xa9/>";
  for (const QByteArray &extra : {QByteArray(), odd}) {
    const TParts parts = With(
        Docx(first + P(R("between")) + extra + Tbl({}) + last, Rel("rId5", "media/image1.png")),
        QStringLiteral("word/media/image1.png"), kPng);
    const QString path = Package(QStringLiteral("tables%1.docx").arg(++FCount), parts);
    for (const bool fill : {false, true}) {
      auto whole = Open(parts, fill);
      const std::vector<TDocxTable> &tables = whole->Tables();
      // In the order of their start tags: first, the table nested in it, the empty one and last.
      ASSERT_EQ(tables.size(), 4u);
      for (int t = 1; t <= 4; ++t)
        for (const int skip : {0, 1}) {
          SCOPED_TRACE(QStringLiteral("table %1, fill %2, skip %3, %4")
                           .arg(t)
                           .arg(fill)
                           .arg(skip)
                           .arg(extra.isEmpty() ? "bytes" : "parser")
                           .toStdString());
          // Five fields against at most four grid columns, so the last one shows what a column
          // that the row lacks gives.
          TMemoryDataSet table({{"c1", F::ftWideString},
                                {"c2", F::ftWideString},
                                {"c3", F::ftWideString},
                                {"c4", F::ftWideString},
                                {"c5", F::ftWideString}});
          TInfeed3Docx importer;
          importer.SetDataSet(&table);
          importer.SetFileName(path);
          importer.SetMap({"c1=1", "c2=2", "c3=3", "c4=4", "c5=5"});
          importer.SetAddType(TInfeedAddType::Append);
          importer.SetTableNumber(t);
          importer.SetNeedFillMerge(fill);
          importer.SetSkipFirstRows(skip);
          importer.Execute();
          QStringList imported, expected;
          for (size_t r = 0; r < table.Rows.size(); ++r) {
            QStringList values;
            for (const char *field : {"c1", "c2", "c3", "c4", "c5"})
              values << table.Value(int(r), field).toString();
            imported << values.join(u'|');
          }
          const std::vector<TDocxRow> &rows = tables[size_t(t - 1)].Rows;
          for (size_t r = size_t(skip); r < rows.size(); ++r) {
            // Brings the row to five values like a record: cut at five, then padded with empty
            // strings.
            QStringList values = Texts(rows[r]).mid(0, 5);
            while (values.size() < 5)
              values << QString();
            expected << values.join(u'|');
          }
          EXPECT_EQ(imported, expected);
          // The max covers the empty table with one row skipped, which counts 0 records and not
          // -1.
          EXPECT_EQ(importer.TotalRecCount(), std::max(0, int(rows.size()) - skip));
        }
      EXPECT_EQ(Texts(tables[0].Rows[0]), (QStringList{"a\rb", "c", fill ? "c" : "", "d"}));
      EXPECT_EQ(tables[0].Rows.size(), 4u) << "rows inside a content control are not its own";
      EXPECT_EQ(Texts(tables[1].Rows[1]), QStringList{"inner2"});
      EXPECT_TRUE(tables[2].Rows.empty());
    }
  }
}

// The import wizard's preview reads only the first rows of each table, a
// block of the main part at a time: the same rows as the whole load, and a
// document whose main part unpacks to more than the package cap (which the
// whole load refuses) is read.
TEST_F(Infeed3Docx, TheFirstRowsReadAloneAreTheWholeLoadsRows) {
  // At more than 140 bytes of markup a row the big table takes over 280,000 bytes, so the small
  // table starts far behind the cap of 65,536 and has to be found all the same.
  QByteArray big, small;
  for (int r = 1; r <= 2000; ++r)
    big += Tr(Tc(P(R("row" + QByteArray::number(r)))) +
              Tc(P(R("value " + QByteArray::number(r * 3)))));
  for (int r = 1; r <= 2; ++r)
    small += Tr(Tc(P(R("s" + QByteArray::number(r)))));
  const TParts parts = Docx(Tbl(big) + Tbl(small));
  const QString path = Package(QStringLiteral("head.docx"), parts);
  const auto whole = Open(parts, false);
  ASSERT_EQ(whole->Tables().size(), 2u);
  const qint64 cap = 64 << 10;
  for (const int rows : {1, 3, 50}) {
    SCOPED_TRACE(rows);
    TDocxFile head;
    head.SetFileName(path);
    head.SetMaxPackageSize(cap);
    head.LoadHead(rows);
    ASSERT_EQ(head.Tables().size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
      const std::vector<TDocxRow> &all = whole->Tables()[t].Rows;
      const std::vector<TDocxRow> &some = head.Tables()[t].Rows;
      // The small table has two rows, so for heads of 3 and 50 its own length sets the count.
      ASSERT_EQ(some.size(), std::min(all.size(), size_t(rows)));
      for (size_t r = 0; r < some.size(); ++r)
        EXPECT_EQ(Texts(some[r]), Texts(all[r]));
    }
  }
  TDocxFile capped;
  capped.SetFileName(path);
  capped.SetMaxPackageSize(cap);
  EXPECT_EQ(ErrorOf([&] { capped.Load(); }),
            QStringLiteral("The archive unpacks to more than %1 bytes.").arg(cap));
}

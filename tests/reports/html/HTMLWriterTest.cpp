/*
 * Checks the HTML report's building blocks against exact text: the page writer, file names for
 * objects, the set of object kinds, highlighted DDL and the style sheets. Tests of written mark-up
 * pass a small function to Written, which runs it on a fresh file, closes the writer and returns
 * what the file holds, so line ends count in every comparison. The remaining tests mostly call the
 * conversions directly on strings. A change to the mark-up therefore has to be made here too,
 * character for character.
 */
#include "reports/html/HTMLReport.h"
#include "reports/html/HTMLReportCSS.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// What a writer wrote, after it was closed.
QString Written(const std::function<void(THTMLWriter &)> &write) {
  // The folder is deleted when this function returns, so the text has to be read before that.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page.html"));
  {
    // The inner block ends the writer's life before the file is opened for reading; otherwise text
    // still held in a buffer could be absent.
    THTMLWriter writer(file);
    write(writer);
  }
  QFile f(file);
  // Opened without the text flag, so \r\n stays as written and the expected strings can spell it
  // out.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

// A forbidden character becomes a blank, except at the start of the name or right after a blank,
// where it vanishes. So a//b gives one blank, and the last characters of the mark-up case shrink
// to the single blank after b. Blanks of the name itself are kept, which is why a/ b ends up with
// two. Dots may stay, since without a slash they lead nowhere.
TEST(HTMLWriter, PageFileNamesLoseEveryCharacterThatLeadsOutOfTheFolder) {
  const struct {
    const char *Name;
    QString In, Out;
  } cases[] = {
      {"slash and colon", QStringLiteral("a/b:c"), QStringLiteral("a b c")},
      {"leading slash", QStringLiteral("/abc"), QStringLiteral("abc")},
      {"two slashes", QStringLiteral("a//b"), QStringLiteral("a b")},
      {"blank slash", QStringLiteral("a /b"), QStringLiteral("a b")},
      {"slash blank", QStringLiteral("a/ b"), QStringLiteral("a  b")},
      {"apostrophe", QStringLiteral("it's"), QStringLiteral("it s")},
      {"parent folder", QStringLiteral("x/../y"), QStringLiteral("x .. y")},
      {"backslash", QStringLiteral("..\\..\\etc"), QStringLiteral(".. .. etc")},
      {"mark-up", QStringLiteral("<b>|?*[]\"\r\n"), QStringLiteral("b ")},
      {"above 255", QStringLiteral("Ω€✓"), QStringLiteral("Ω€✓")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(MakeValidPageFileName(c.In)), S(c.Out)) << c.Name;
}

TEST(HTMLWriter, TextConversions) {
  // Blanks become &nbsp; here, so titles and cells do not wrap; EscapeHTML below leaves blanks
  // alone.
  EXPECT_EQ(S(THTMLWriter::NormalString(QStringLiteral("a<b c>d"))), "a&LT;b&nbsp;c&GT;d");
  // An ampersand and quotes of a title are text, not mark-up.
  EXPECT_EQ(S(THTMLWriter::NormalString(QStringLiteral("R&D \"x\""))),
            "R&amp;D&nbsp;&quot;x&quot;");
  // Unlike NormalString this writes lower-case entities and also escapes the apostrophe.
  EXPECT_EQ(S(EscapeHTML(QStringLiteral("<script>x</script> & 'y'"))),
            "&lt;script&gt;x&lt;/script&gt; &amp; &#39;y&#39;");
  EXPECT_EQ(S(THTMLWriter::InvertSlashes(QStringLiteral("a\\b\\c"))), "a/b/c");
  // An unmasked # would end the file name and start a fragment within the page.
  EXPECT_EQ(S(THTMLWriter::MaskHash(QStringLiteral("a#b"))), "a%23b");
  // Backslashes turn into slashes before the rest is percent-encoded; a slash is left alone as a
  // separator. The percent sign must be encoded itself, or a name with 50% would be read as the
  // start of an escape.
  EXPECT_EQ(S(THTMLWriter::LinkTarget(QStringLiteral("a\\b#1 50%.html"))), "a/b%231%2050%25.html");
}

// Every case writes one element into an otherwise empty file, and the whole file is compared. Some
// elements end with a line break and some do not, and the table pins down which. Link addresses
// are encoded by the writer, while the text given to HREF goes out as it is.
TEST(HTMLWriter, ElementsAndCells) {
  const struct {
    const char *Name;
    std::function<void(THTMLWriter &)> Write;
    const char *Out;
  } cases[] = {
      {"link", [](THTMLWriter &w) { w.HREF(QStringLiteral("a\\b#c.html"), QStringLiteral("T<")); },
       "<A HREF=\"a/b%23c.html\">T<</A>"},
      {"entry without objects",
       [](THTMLWriter &w) { w.WriteTitlePageEntry(0, QStringLiteral("F"), QStringLiteral("T")); },
       "<P CLASS=\"Base\">T\r\n&nbsp;(0)</P>"},
      {"entry with objects",
       [](THTMLWriter &w) {
         // The first text is the folder name, which becomes the link, and the second is the
         // caption. With a count of 0, as in the case before, the entry has no link at all.
         w.WriteTitlePageEntry(3, QStringLiteral("Database objects"), QStringLiteral("T"));
       },
       "<P CLASS=\"Base\"><A HREF=\"Database%20objects/Index.html\">T</A>\r\n&nbsp;(3)</P>"},
      {"charset of blanks", [](THTMLWriter &w) { w.SetCharset(QStringLiteral("  ")); },
       "<META content=\"text/html\" http-equiv=Content-Type>\r\n"},
      {"charset", [](THTMLWriter &w) { w.SetCharset(QStringLiteral("utf-8")); },
       "<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>\r\n"},
      {"table without width", [](THTMLWriter &w) { w.BeginTable(); },
       "<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\">\r\n"},
      {"table", [](THTMLWriter &w) { w.BeginTable(QStringLiteral("90%")); },
       "<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\" WIDTH=90%>\r\n"},
      {"header without width",
       [](THTMLWriter &w) { w.TableHeader(QString(), QStringLiteral("H")); },
       "<TH><P CLASS=\"Base2\"><B>H</B></P>\r\n"},
      {"header", [](THTMLWriter &w) { w.TableHeader(QStringLiteral("1%"), QStringLiteral("H")); },
       "<TH WIDTH=\"1%\"><P CLASS=\"Base2\"><B>H</B></P>\r\n"},
      {"empty cell", [](THTMLWriter &w) { w.WriteStringInTable(QString()); },
       "<TD><P CLASS=\"Base2\">&nbsp;</P></TD>\r\n"},
      {"NUL cell", [](THTMLWriter &w) { w.WriteStringInTable(QString(QChar(0))); },
       "<TD><P CLASS=\"Base2\">&nbsp;</P></TD>\r\n"},
      {"aligned cell",
       [](THTMLWriter &w) { w.WriteStringInTable(QStringLiteral("v"), QStringLiteral("right")); },
       "<TD ALIGN=\"right\"><P CLASS=\"Base2\">v</P></TD>\r\n"},
      {"yes", [](THTMLWriter &w) { w.WriteBooleanInTable(true, QStringLiteral("../../")); },
       "<TD ALIGN=\"middle\"><P CLASS=\"Base2\"><IMG SRC=\"../../Images/Yes.bmp\" "
       "BORDER=\"0\"></P></TD>\r\n"},
      {"no", [](THTMLWriter &w) { w.WriteBooleanInTable(false, QStringLiteral("../../")); },
       "<TD ALIGN=\"middle\"><P CLASS=\"Base2\">&nbsp;</P></TD>\r\n"},
      {"link in folder",
       [](THTMLWriter &w) {
         // The folder is passed apart from the file name, so its slash survives. The file name is
         // cleaned first, t/1.html to t 1.html, and then encoded to t%201.html.
         w.WriteHREFInTable(QStringLiteral("../Triggers"), QStringLiteral("t/1.html"),
                            QStringLiteral("t 1"));
       },
       "<TD><P CLASS=\"Base2\"><A HREF=\"../Triggers/t%201.html\">t&nbsp;1</A></TD>"},
      {"link cleaned",
       [](THTMLWriter &w) {
         // Without a folder the whole text counts as a file name, so its slashes are cleaned away
         // too. A link into another folder needs the form with three arguments.
         w.WriteHREFInTable(QStringLiteral("../Triggers/t.html"), QStringLiteral("t"));
       },
       "<TD><P CLASS=\"Base2\"><A HREF=\"..%20Triggers%20t.html\">t</A></TD>"},
      {"header1", [](THTMLWriter &w) { w.WriteHeader1(QStringLiteral("Fields")); },
       "<P CLASS=\"Header1\">Fields</P>\r\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(Written(c.Write)), c.Out) << c.Name;
}

// Both banners carry the links to the previous page, the index and the next page in this order,
// with pictures taken from the given folder.
TEST(HTMLWriter, BannersLineForLine) {
  const QString top = Written([](THTMLWriter &w) {
    // The picture folder is passed with backslashes and must come out as ../Images/ in the
    // addresses.
    w.TopBanner(QStringLiteral("Head"), QStringLiteral("Title"), QStringLiteral("p.html"),
                QStringLiteral("i.html"), QStringLiteral("n.html"), QStringLiteral("..\\Images\\"));
  });
  EXPECT_EQ(S(top),
            "<DIV ID=\"nsbanner\">\r\n"
            "  <DIV ID=\"bannerrow1\">\r\n"
            "    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>\r\n"
            "      <TR ID=\"hdr\" VALIGN=\"middle\">\r\n"
            "        <TD CLASS=\"runninghead\"><pre>Head</pre></TD>\r\n"
            "                <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>\r\n"
            "          <A HREF=\"p.html\"><IMG ALT=\"Previous topic\" SRC=\"../Images/GoPrev.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "          <A HREF=\"i.html\"><IMG ALT=\"Chapter index\" SRC=\"../Images/GoIndex.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "          <A HREF=\"n.html\"><IMG ALT=\"Next topic\" SRC=\"../Images/GoNext.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "        </TD>\r\n"
            "      </TR>\r\n"
            "    </TABLE>\r\n"
            "  </DIV>\r\n"
            "  <DIV ID=\"TitleRow\">\r\n"
            "    <P CLASS=\"dtH1\">Title</P>\r\n"
            "  </DIV>\r\n"
            "</DIV>\r\n"
            "<P CLASS=\"Base\">&nbsp;</P>\r\n");
  const QString bottom = Written([](THTMLWriter &w) {
    // The arguments are ordered differently from TopBanner: links first, then the picture folder,
    // and the text last.
    w.BottomBanner(QStringLiteral("p.html"), QStringLiteral("i.html"), QStringLiteral("n.html"),
                   QStringLiteral("Images/"), QStringLiteral("Foot"));
  });
  // The closing paragraph has no line break after it, unlike the one of the top banner.
  EXPECT_EQ(S(bottom),
            "<DIV CLASS=\"footer\"><BR><HR></DIV>\r\n"
            "    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>\r\n"
            "    <TR VALIGN=\"middle\">\r\n"
            "    <TD CLASS=\"runninghead\"><pre>Foot</pre></TD>\r\n"
            "      <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>\r\n"
            "        <A HREF=\"p.html\"><IMG ALT=\"Previous topic\" SRC=\"Images/GoPrev.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "        <A HREF=\"i.html\"><IMG ALT=\"Chapter index\" SRC=\"Images/GoIndex.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "        <A HREF=\"n.html\"><IMG ALT=\"Next topic\" SRC=\"Images/GoNext.bmp\" "
            "BORDER=\"0\"></A>\r\n"
            "      </TD>\r\n"
            "    </TR>\r\n"
            "  </TABLE>\r\n"
            "<P CLASS=\"Base\">&nbsp;</P>");
}

TEST(HTMLWriter, AFileThatCannotBeMadeIsAnError) {
  QTemporaryDir dir;
  // The writer does not create the folder; whoever writes a report has to make it before opening a
  // page in it.
  EXPECT_THROW(THTMLWriter(dir.filePath(QStringLiteral("missing/page.html"))), EFCreateError);
}

// Different names can clean to the same file name, and two objects in one file would overwrite
// each other. The store therefore numbers later arrivals and remembers which name got which file.
TEST(HTMLReportObjectFiles, NamesThatCleanAlikeGetACounterPerKind) {
  THTMLReportObjectFiles files;
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("a:b"))), "a b.html");
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("a/b"))), "a b (2).html");
  // This name needs no cleaning, but it came third and still gets a number; the first to arrive
  // keeps the plain form.
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("a b"))), "a b (3).html");
  // Names are compared without regard to case, since A B and a b would be one file on some file
  // systems. The name keeps its own capitals.
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("A B"))), "A B (4).html");
  // Adding a known object again returns the file it already has and uses up no number.
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("a:b"))), "a b.html");
  // Each kind counts for itself, so a view starts again without a number.
  EXPECT_EQ(S(files.Add(moView, QStringLiteral("a/b"))), "a b.html");
  ASSERT_NE(files.FindByName(moTable, QStringLiteral("a/b")), nullptr);
  EXPECT_EQ(S(files.FindByName(moTable, QStringLiteral("a/b"))->ObjFile), "a b (2).html");
  // Looking up a name under a kind that never got it gives null, so callers must check before
  // using the result.
  EXPECT_EQ(files.FindByName(moTrigger, QStringLiteral("a/b")), nullptr);
  // A name that is cleaned down to nothing still needs a file, which is then called _.html.
  EXPECT_EQ(S(files.Add(moTable, QStringLiteral("/"))), "_.html");
}

TEST(HTMLReportObjectTypes, NamesAreMatchedWhole) {
  // Adding or removing a kind changes this number on purpose, as a reminder that the list of names
  // has to keep step.
  EXPECT_EQ(HTMLReportObjectTypeCount, 110);
  EXPECT_EQ(S(HTMLReportObjectTypeName(moTable)), "moTable");
  EXPECT_EQ(S(HTMLReportObjectTypeName(moPolicy)), "moPolicy");
  EXPECT_EQ(S(HTMLReportObjectTypeName(moFederatedServer)), "moFederatedServer");
  // The text does not follow the order in which the kinds were given.
  EXPECT_EQ(S(THTMLReportObjectTypes({moView, moTable}).ToText()), "moTable,moView");
  // moTable is the beginning of moTableSpace. A plain search for the name within the text would
  // report both kinds.
  const THTMLReportObjectTypes spaces =
      THTMLReportObjectTypes::FromText(QStringLiteral("moTableSpace"));
  EXPECT_TRUE(spaces.Contains(moTableSpace));
  EXPECT_FALSE(spaces.Contains(moTable));
  EXPECT_TRUE(THTMLReportObjectTypes::FromText(QString()).IsEmpty());
}

// Turns a complete highlighted document into a piece that can stand inside a report page: the
// style block is kept, the frame around it goes, and the body tag becomes a span with the same
// attributes.
TEST(HTMLReportHighlight, FontsBlankedAndBodyBecomesASpan) {
  // The second font rule has no semicolon before its line ends, so blanking must not depend on
  // finding one. The word body within the SQL is there to be mistaken for the tag.
  const QStringList doc = {
      QStringLiteral("<html><head><STYLE>"),
      QStringLiteral(".a { color: red; font: bold 10pt Courier; }"),
      QStringLiteral(".b { font: 9pt x"),
      QStringLiteral("</STYLE></head>"),
      QStringLiteral("<body class=\"s\">SELECT body FROM t</body></html>"),
  };
  const QString out = THTMLReport::HighlightDDL(doc).join(QLatin1Char('\n'));
  EXPECT_FALSE(out.contains(QLatin1String("font:"))) << S(out);
  EXPECT_TRUE(out.contains(QLatin1String(".a { color: red;"))) << S(out);
  EXPECT_TRUE(out.startsWith(QLatin1String("<STYLE>"))) << S(out);
  // The tag is turned into a span and keeps its class, while the column called body is untouched.
  EXPECT_TRUE(out.contains(QLatin1String("<span class=\"s\">SELECT body FROM t</span>"))) << S(out);
  EXPECT_FALSE(out.contains(QLatin1String("<body"))) << S(out);
  EXPECT_FALSE(out.contains(QLatin1String("</html>"))) << S(out);

  // The highlighter's own document: DDL text stays text, "body" included.
  const QString ddl = THTMLReport::HighlightDDL(THTMLReport::SQLToHTMLDocument(
                                                    QStringLiteral("CREATE TABLE t (body INT) "
                                                                   "COMMENT '</body><script>'")))
                          .join(QLatin1Char('\n'));
  EXPECT_FALSE(ddl.contains(QLatin1String("font:"))) << S(ddl);
  EXPECT_FALSE(ddl.contains(QLatin1String("<script>"))) << S(ddl);
  // The comment in the DDL holds a closing body tag and a script tag; both must arrive as visible
  // text, and the first must not cut the document short.
  EXPECT_TRUE(ddl.contains(QLatin1String("&lt;/body&gt;&lt;script&gt;"))) << S(ddl);
  EXPECT_TRUE(ddl.contains(QLatin1String(">body</span>"))) << S(ddl);
  EXPECT_TRUE(ddl.contains(QLatin1String("<span class=\"sqlkw\">CREATE</span>"))) << S(ddl);
  // The piece is embedded in a larger page, where a span left open would colour whatever follows
  // it.
  EXPECT_EQ(ddl.count(QLatin1String("</span>")), ddl.count(QLatin1String("<span")));
}

// The index passed to HTMLReportCSSTemplate is the position in this list of names, so 0 is
// Black&White, 1 is Classic and 3 is Olive.
TEST(HTMLReportCSS, TemplatesDifferOnlyInColours) {
  EXPECT_EQ(HTMLReportCSSTemplateNames(),
            QStringList({"Black&White", "Classic", "ColorFull", "Olive"}));
  // The first template is also the style sheet given when none is chosen.
  EXPECT_EQ(HTMLReportCSSTemplate(0), HTMLReportCSS());
  const QString classic = HTMLReportCSSTemplate(1).join(QLatin1Char('\n'));
  EXPECT_TRUE(classic.contains(QLatin1String("background: #333399"))) << S(classic);
  EXPECT_TRUE(classic.contains(QLatin1String("a:link { color: yellow; }"))) << S(classic);
  // Equal line counts show that a template changes colours within the lines and adds or drops no
  // rule.
  EXPECT_EQ(HTMLReportCSSTemplate(1).size(), HTMLReportCSSTemplate(3).size());
  // The limit matches the four names listed above and has to grow with them.
  for (int i = 0; i < 4; ++i) {
    const QString css = HTMLReportCSSTemplate(i).join(QLatin1Char('\n'));
    // The writer puts these classes and IDs into its pages, so a template without one of them
    // would leave that part unstyled.
    for (const char *selector : {".Base {", ".Base2 {", ".Header1 {", "table.dtArg th",
                                 "div.footer hr", "div#nsbanner", ".dtH1"})
      EXPECT_TRUE(css.contains(QLatin1String(selector))) << i << selector;
  }
}

} // namespace

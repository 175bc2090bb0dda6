/*
 * Generates HTML reports from a live fixture database into a temporary folder and checks what
 * lands on disk: page names, links, escaping, sections, password masking, aborts and errors. The
 * database is loaded once per suite, while each test gets its own model and its own empty target
 * folder. A test asks the fixture for a configured report, may add hooks, a host or pictures, and
 * then calls Generate, which writes below Root. The results are read back as raw text, as parsed
 * pages or through a headless browser, depending on whether exact mark-up, links or visible text
 * matter. Objects that a test adds to the shared server are dropped by a local guard.
 */
#include "reports/html/MySQLHTMLReport.h"

#include "tests/support/ServerObjectsLock.h"
#include "tests/reports/html/HTMLReportSupport.h"
#include "tests/support/HeadlessBrowser.h"

#include <QTemporaryDir>

#include <unistd.h>

namespace {

using namespace htmlreport_test;
using mysqlmeta_test::ConnectedModel;
using mysqlmeta_test::LoadFixture;

// The fixture database, loaded once for the suite (the tests only read it).
class MySQLHTMLReport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tessaly::test::MySqlServer server;
    QString whyNot;
    // Without a server both pointers stay null. SetUp then fails each test with a message, so
    // nothing goes on to use a null pointer.
    if (!tessaly::test::FindSandboxServer(server, whyNot))
      return;
    Server = new tessaly::test::MySqlServer(server);
    Db = new tessaly::test::ScratchDatabase(server);
    LoadFixture(*Db, QStringLiteral("HTMLReportFixture.sql"));
  }
  // Deleting a null pointer does nothing, so this also works when no server was found. The
  // pointers are cleared so that a later suite set-up starts from null.
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    // Must come first: the assert leaves SetUp before Server and Db are dereferenced, and
    // GoogleTest does not run the test body after a fatal failure here.
    ASSERT_NE(Server, nullptr) << "the sandbox MariaDB is needed";
    Model = ConnectedModel(*Server, Db->Name());
    ASSERT_TRUE(Model->Active());
    ASSERT_TRUE(Dir.isValid());
    // The report gets a subfolder that does not exist yet. Generate has to create it, and a test
    // can put something else in its place first.
    Root = Dir.path() + QStringLiteral("/report");
  }
  // Builds a report that has not run yet, so the caller can still set hooks, host and pictures
  // before Generate. It holds a plain pointer to Model, so a test that replaces Model must do so
  // before calling this. The header carries mark-up on purpose, to show that it is passed through
  // while database text is escaped. The image bytes are no real picture; the tests that use them
  // check that the file exists.
  std::unique_ptr<TmyHTMLReport> Report(const THTMLReportObjectTypes &kinds) {
    auto report = std::make_unique<TmyHTMLReport>(Model.get());
    report->SetPath(Root);
    report->SetReportedObjects(kinds);
    report->SetHeaderPayload(QStringLiteral("Head of <b>report</b>"));
    report->SetFooterPayload(QStringLiteral("Foot"));
    report->SetYesImage(QByteArray("BMyes"));
    return report;
  }
  QString Page(const QString &relative) const { return Root + QLatin1Char('/') + relative; }

  static inline tessaly::test::MySqlServer *Server = nullptr;
  static inline tessaly::test::ScratchDatabase *Db = nullptr;
  std::unique_ptr<TMyDatabase> Model;
  // QTemporaryDir deletes its folder when the fixture object goes, so no pages carry over from one
  // test to the next.
  QTemporaryDir Dir;
  QString Root;
};

// Asks for more kinds than the fixture has objects for. Kinds without objects are not announced
// through OnGetObjectType, which is why the first test expects six entries from these ten kinds.
const THTMLReportObjectTypes AllKinds = {
    moTable,          moTrigger,         moView,         moProcedure, moStoredFunction, moFunction,
    moScheduledEvent, moFederatedServer, moLogFileGroup, moTableSpace};

TEST_F(MySQLHTMLReport, EveryLinkOfTheWholeReportResolves) {
  auto report = Report(AllKinds);
  QStringList kinds;
  // Starts at -1 so that a hook that is not called cannot be taken for a report of no objects.
  int total = -1;
  report->OnGetObjectType = [&kinds](THTMLReport *, int count, const QString &name) {
    kinds << QStringLiteral("%1 %2").arg(name).arg(count);
  };
  report->OnGetTotalObjects = [&total](THTMLReport *, int count) { total = count; };
  report->Generate();
  EXPECT_FALSE(report->Aborted());
  // 11 tables, 1 trigger, 1 view, 2 procedures, 1 function, 1 event.
  EXPECT_EQ(total, 17);
  EXPECT_EQ(kinds, QStringList({"Tables 11", "Triggers 1", "Views 1", "Procedures 2", "Functions 1",
                                "Scheduled Event 1"}));
  const QStringList pages = PagesBelow(Root);
  // Three fixed pages (the title and two group pages), six list pages, one per kind with objects,
  // and 17 object pages: 26 in all.
  EXPECT_EQ(pages.size(), 3 + 6 + 17) << S(pages.join(QLatin1Char('\n')));
  // Comparing the joined list with an empty string makes a failure print the broken links
  // themselves.
  EXPECT_EQ(S(BrokenLinks(Root).join(QLatin1Char('\n'))), "");
  for (const char *file : {"HTMLReport.css", "Images/GoPrev.bmp", "Images/GoIndex.bmp",
                           "Images/GoNext.bmp", "Images/Yes.bmp", "Images/PK.bmp", "Images/FK.bmp"})
    EXPECT_TRUE(QFileInfo::exists(Page(QLatin1String(file)))) << file;
  // No page lies outside its kind folder, whatever the table's name.
  for (const QString &page : pages)
    EXPECT_TRUE(
        QFileInfo(page).canonicalFilePath().startsWith(QFileInfo(Root).canonicalFilePath()));
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("Database objects/Tables/.. up.html"))));
  // The percent sign and the hash stay in the file name. In a link they would start an escape or a
  // fragment, so links to this page have to encode them; the broken-link check above covers that.
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("Database objects/Tables/50%#off.html"))));
  // "a:b", "a/b" and "a b" clean to the same name: three pages all the same.
  QStringList ab;
  // Matches by prefix, because the test does not fix how the three names are told apart, just that
  // no page overwrites another.
  for (const QString &page : pages)
    if (QFileInfo(page).fileName().startsWith(QLatin1String("a b")))
      ab << QFileInfo(page).fileName();
  EXPECT_EQ(ab.size(), 3) << S(ab.join(QLatin1Char(',')));
  // The title page counts the chosen kinds of each group only when asked.
  const QString title = ReadText(Page(QStringLiteral("Index.html")));
  EXPECT_TRUE(title.contains(QLatin1String("Database objects\r\n&nbsp;(0)"))) << S(title);
  // The blank in the folder name is written as %20 in links, though the folder on disk has a plain
  // blank.
  EXPECT_TRUE(title.contains(QLatin1String("HREF=\"Database%20objects/Tables/Index.html\"")))
      << S(title);
}

TEST_F(MySQLHTMLReport, DatabaseTextIsTextNotMarkUp) {
  Report(AllKinds)->Generate();
  const QString name = QStringLiteral("x<script>alert(1)</script>&y");
  // The name holds characters such as the slash, which would split the path, so the expected file
  // is found with the cleaning function instead of a spelled-out name.
  const QString file = Page(QStringLiteral("Database objects/Tables/") +
                            MakeValidPageFileName(name) + QStringLiteral(".html"));
  ASSERT_TRUE(QFileInfo::exists(file)) << S(file);
  const TPage page = ReadPage(file);
  ASSERT_TRUE(page.Parsed);
  // Two halves of one rule: the parsed page has no script element, and the same characters are
  // still there as text. The first check alone would also pass if the text were simply dropped.
  EXPECT_FALSE(page.Elements.contains(QStringLiteral("script")));
  EXPECT_TRUE(page.Text.contains(QStringLiteral("<script>x</script> & y"))) << S(page.Text);
  EXPECT_TRUE(page.Text.contains(QStringLiteral("<b>bold</b> & \"quoted\""))) << S(page.Text);
  EXPECT_TRUE(page.Text.contains(name)) << S(page.Text);
  // The user's own header stays mark-up.
  EXPECT_TRUE(ReadText(file).contains(QLatin1String("Head of <b>report</b>")));
  const TPage list = ReadPage(Page(QStringLiteral("Database objects/Tables/Index.html")));
  EXPECT_FALSE(list.Elements.contains(QStringLiteral("script")));
  EXPECT_TRUE(list.Text.contains(QStringLiteral("<script>x</script> & y")));
  for (const QString &page : PagesBelow(Root))
    EXPECT_FALSE(ReadPage(page).Elements.contains(QStringLiteral("script"))) << S(page);
}

// The index and a table page as a browser shows them: names and comments
// with mark-up in them are text on the page, no script of them is there or
// runs, and the index has the look of a page (a picture of some colours).
TEST_F(MySQLHTMLReport, TheIndexAndATablePageRenderInABrowserWithTheirNamesAsText) {
  tessaly::test::HeadlessBrowser browser;
  ASSERT_TRUE(browser.Found()) << S(browser.Error());
  auto report = Report(AllKinds);
  // the pictures the wizard gives the report
  auto image = [](const char *name) {
    // A resource that cannot be opened gives an empty array, which the assert below catches for
    // the first picture before a report is built with it.
    QFile file(QStringLiteral(":/reports/html/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  ASSERT_FALSE(image("GoPrev.bmp").isEmpty());
  // Set before Generate, since that call writes the picture files that the pages refer to.
  report->SetPrevImage(image("GoPrev.bmp"));
  report->SetIndexImage(image("GoIndex.bmp"));
  report->SetNextImage(image("GoNext.bmp"));
  report->Generate();
  // fromLocalFile turns the path into a proper file URL, which matters for the folders with a
  // blank in their name.
  const QString index = browser.DumpDom(QUrl::fromLocalFile(Page("Index.html")).toString());
  ASSERT_FALSE(index.isEmpty()) << S(browser.Error());
  EXPECT_TRUE(index.contains(QLatin1String("Database objects"))) << S(index);
  EXPECT_TRUE(index.contains(QLatin1String("Database%20objects/Tables/Index.html"))) << S(index);
  const QString tables =
      browser.DumpDom(QUrl::fromLocalFile(Page("Database objects/Tables/Index.html")).toString());
  ASSERT_FALSE(tables.isEmpty()) << S(browser.Error());
  // every table of the fixture is listed, the odd names as text
  for (const char *name : {"parent", "child", "lonely", "flat", "a:b", "50%#off", "parted",
                           "x&lt;script&gt;alert(1)&lt;/script&gt;&amp;y"})
    EXPECT_TRUE(tables.contains(QLatin1String(name))) << name << "\n" << S(tables);
  const QString name = QStringLiteral("x<script>alert(1)</script>&y");
  const QString page = Page(QStringLiteral("Database objects/Tables/") +
                            MakeValidPageFileName(name) + QStringLiteral(".html"));
  const QString dom = browser.DumpDom(QUrl::fromLocalFile(page).toString());
  ASSERT_FALSE(dom.isEmpty()) << S(browser.Error());
  // The search text has no closing bracket and ignores case, so a script tag with attributes or in
  // capitals would be found too.
  EXPECT_FALSE(dom.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << S(dom);
  EXPECT_TRUE(dom.contains(QLatin1String("&lt;script&gt;x&lt;/script&gt; &amp; y"))) << S(dom);
  // The browser writes its DOM out as HTML again: angle brackets and ampersands in text come back
  // as entities, but double quotes in text stay as they are.
  EXPECT_TRUE(dom.contains(QLatin1String("&lt;b&gt;bold&lt;/b&gt; &amp; \"quoted\""))) << S(dom);
  // the user's own header is mark-up
  EXPECT_TRUE(dom.contains(QLatin1String("Head of <b>report</b>"))) << S(dom);
  // The picture goes next to the report folder, not into it, so it does not become part of the
  // report.
  const QImage shot = browser.Screenshot(QUrl::fromLocalFile(Page("Index.html")).toString(),
                                         Dir.filePath(QStringLiteral("index.png")), {900, 600});
  ASSERT_FALSE(shot.isNull()) << S(browser.Error());
  EXPECT_EQ(shot.size(), QSize(900, 600));
  // A blank page would have a single colour, so three is a low bar that still proves something was
  // drawn.
  EXPECT_GE(tessaly::test::DistinctColours(shot), 3);
  tessaly::test::KeepBrowserPicture(shot, QStringLiteral("html-report-index-browser"));
}

TEST_F(MySQLHTMLReport, TablePagesShowTheirSections) {
  // Triggers are chosen along with tables because the parent page links to a trigger page only
  // when that page is written. The routine test below covers the opposite case.
  Report({moTable, moTrigger})->Generate();
  // Returns the raw file, since the checks below compare exact mark-up including the CRLF line
  // ends. The name goes into the path uncleaned, so it works for names that are valid file names
  // as they stand.
  auto page = [this](const char *table) {
    return ReadText(
        Page(QStringLiteral("Database objects/Tables/%1.html").arg(QLatin1String(table))));
  };
  const QString parent = page("parent");
  // A line break inside database text becomes a br tag, so the lines stay apart on the page.
  EXPECT_TRUE(parent.contains(QLatin1String("first line<br>second line"))) << S(parent);
  EXPECT_TRUE(parent.contains(QLatin1String("There are no foreign keys for table parent")));
  EXPECT_TRUE(parent.contains(QLatin1String("<P CLASS=\"Base2\">COMPACT</P>"))) << S(parent);
  // The primary key and auto-increment cells of id, the NULL default of body.
  EXPECT_TRUE(parent.contains(QLatin1String(
      "<TR>\r\n<TD ALIGN=\"middle\"><P CLASS=\"Base2\"><IMG SRC=\"../../Images/Yes.bmp\" "
      "BORDER=\"0\"></P></TD>\r\n<TD><P CLASS=\"Base2\">id</P></TD>")))
      << S(parent);
  EXPECT_TRUE(parent.contains(QLatin1String(
      "<TD><P CLASS=\"Base2\">VARCHAR</P></TD>\r\n<TD><P CLASS=\"Base2\">20</P></TD>\r\n"
      "<TD><P CLASS=\"Base2\">&nbsp;</P></TD>\r\n<TD><P CLASS=\"Base2\">&nbsp;</P></TD>\r\n"
      "<TD><P CLASS=\"Base2\">&nbsp;</P></TD>")))
      << S(parent);
  EXPECT_TRUE(parent.contains(QLatin1String("HREF=\"../Triggers/trg_parent.html\""))) << S(parent);
  EXPECT_TRUE(parent.contains(QLatin1String("<font size= +0>")));
  EXPECT_TRUE(parent.contains(QLatin1String("<span class=\"sqlkw\">CREATE</span>")));

  const QString child = page("child");
  // Either the constraint's name or its column is enough here; the delete or update rule is
  // checked on its own below.
  EXPECT_TRUE(child.contains(QLatin1String("<P CLASS=\"Base2\">fk_parent</P>")) ||
              child.contains(QLatin1String("<P CLASS=\"Base2\">parent_id</P>")))
      << S(child);
  EXPECT_TRUE(child.contains(QLatin1String("<P CLASS=\"Base2\">Cascade</P>"))) << S(child);
  EXPECT_TRUE(child.contains(QLatin1String("There are no triggers for table child")));
  EXPECT_TRUE(child.contains(QLatin1String("&#39;a&#39;,&#39;b&#39;"))) << S(child);

  const QString flat = page("flat");
  // A table can lack the foreign key section altogether, which differs from parent, where a
  // sentence says that there are none.
  EXPECT_FALSE(flat.contains(QLatin1String("Foreign Keys")));
  EXPECT_TRUE(flat.contains(QLatin1String("There are no partitions for table flat")));

  const QString parted = page("parted");
  EXPECT_TRUE(parted.contains(QLatin1String("Partition type: Range"))) << S(parted);
  EXPECT_TRUE(parted.contains(QLatin1String("Subpartition type: Hash"))) << S(parted);
  // indexOf gives -1 for missing text, so the chain of comparisons proves presence as well as
  // order: a missing SP would be -1 and fail against p2020. Subpartitions must follow their own
  // partition and come before the next one.
  const int p2020 = parted.indexOf(QLatin1String(">p2020<"));
  const int sp = parted.indexOf(QLatin1String(">SP<"));
  const int pmax = parted.indexOf(QLatin1String(">pmax<"));
  EXPECT_GT(p2020, 0);
  EXPECT_GT(sp, p2020);
  EXPECT_GT(pmax, sp);
  EXPECT_EQ(parted.count(QLatin1String(">SP<")), 4) << S(parted);
  EXPECT_TRUE(parted.contains(QLatin1String(">old rows<")));

  const QString lonely = page("lonely");
  EXPECT_TRUE(lonely.contains(QLatin1String("There are no indices for table lonely")));
}

TEST_F(MySQLHTMLReport, RoutineTriggerViewAndEventPages) {
  Report({moTable, moView, moProcedure, moStoredFunction, moScheduledEvent})->Generate();
  const QString none = ReadText(Page(QStringLiteral("Database objects/Procedures/p_none.html")));
  EXPECT_TRUE(none.contains(QLatin1String("There are no parameters for procedure p_none")));
  EXPECT_TRUE(none.contains(QLatin1String("no &lt;parameters&gt;"))) << S(none);
  const QString args = ReadText(Page(QStringLiteral("Database objects/Procedures/p_args.html")));
  // The brackets around each word tie the match to a whole cell; without them In and Out would
  // both be found inside In/Out.
  for (const char *cell : {">In<", ">Out<", ">In/Out<", ">DECIMAL(10,2)<"})
    EXPECT_TRUE(args.contains(QLatin1String(cell))) << cell << S(args);
  const QString func = ReadText(Page(QStringLiteral("Database objects/Functions/f_twice.html")));
  EXPECT_TRUE(func.contains(QLatin1String("Returns"))) << S(func);
  const QString list = ReadText(Page(QStringLiteral("Database objects/Functions/Index.html")));
  EXPECT_TRUE(list.contains(QLatin1String(">Deterministic<"))) << S(list);
  const QString view = ReadText(Page(QStringLiteral("Database objects/Views/v_parent.html")));
  EXPECT_TRUE(view.contains(QLatin1String(">body<"))) << S(view);
  // The folder carries the kind's name exactly as OnGetObjectType reports it, here in the
  // singular.
  const QString event =
      ReadText(Page(QStringLiteral("Database objects/Scheduled Event/ev_tick.html")));
  EXPECT_TRUE(event.contains(QLatin1String("daily &amp; &lt;quiet&gt;"))) << S(event);
  // Triggers not reported: the table page names them without a link.
  const QString parent = ReadText(Page(QStringLiteral("Database objects/Tables/parent.html")));
  EXPECT_TRUE(parent.contains(QLatin1String("<P CLASS=\"Base2\">trg_parent</P>"))) << S(parent);
  EXPECT_FALSE(parent.contains(QLatin1String("../Triggers/")));
  // A link to the unwritten trigger page would show up here as broken.
  EXPECT_EQ(S(BrokenLinks(Root).join(QLatin1Char('\n'))), "");
}

TEST_F(MySQLHTMLReport, NeighboursLinkInListOrder) {
  Report({moProcedure})->Generate();
  // p_none and p_args in the order the model lists them.
  TMyProcedures *procs = Model->Procedures();
  // The order comes from the model instead of being assumed, and the count is asserted first
  // because item 1 is read next.
  ASSERT_EQ(procs->Count(), 2);
  const QString first = procs->GetItems(0)->Name(), second = procs->GetItems(1)->Name();
  const TPage one =
      ReadPage(Page(QStringLiteral("Database objects/Procedures/%1.html").arg(first)));
  const TPage two =
      ReadPage(Page(QStringLiteral("Database objects/Procedures/%1.html").arg(second)));
  // Style sheet, then Prev, Index, Next of the top banner.
  EXPECT_EQ(one.Links.mid(0, 4), QStringList({"../../HTMLReport.css", "Index.html",
                                              "../../Index.html", second + ".html"}));
  EXPECT_EQ(two.Links.mid(0, 4), QStringList({"../../HTMLReport.css", first + ".html",
                                              "../../Index.html", "Index.html"}));
  const TPage title = ReadPage(Page(QStringLiteral("Index.html")));
  // The title page is its own Prev and Index. Its Next skips the group pages and goes to the first
  // kind that has objects.
  EXPECT_EQ(title.Links.mid(0, 4), QStringList({"HTMLReport.css", "Index.html", "Index.html",
                                                "Database%20objects/Procedures/Index.html"}));
  const TPage group = ReadPage(Page(QStringLiteral("Server objects/Index.html")));
  // Next leads to the procedures even from the other group's page, because it looks for the first
  // reported kind in the whole report.
  EXPECT_EQ(group.Links.mid(0, 4),
            QStringList({"../HTMLReport.css", "../Index.html", "../Index.html",
                         "../Database%20objects/Procedures/Index.html"}));
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("Database objects/Index.html"))));
  // A kind that was not chosen leaves no folder behind, while the group pages are written
  // regardless.
  EXPECT_FALSE(QFileInfo::exists(Page(QStringLiteral("Database objects/Tables"))));
}

TEST_F(MySQLHTMLReport, NoKindWithObjectsLeavesNextEmpty) {
  // No host is set, and the chosen kind ends up with no objects. That leaves just the title page
  // and the two group pages.
  Report({moFederatedServer})->Generate();
  EXPECT_EQ(PagesBelow(Root).size(), 3);
  for (const char *file :
       {"Index.html", "Database objects/Index.html", "Server objects/Index.html"}) {
    const TPage page = ReadPage(Page(QLatin1String(file)));
    // Stops the test before at(3) would read past the end. Index 3 is Next, after the style sheet,
    // Prev and Index; the link stays in place with an empty target.
    ASSERT_GE(page.Links.size(), 4) << file;
    EXPECT_EQ(S(page.Links.at(3)), "") << file;
  }
  const QString server = ReadText(Page(QStringLiteral("Server objects/Index.html")));
  EXPECT_TRUE(server.contains(QLatin1String("Federated servers\r\n&nbsp;(0)"))) << S(server);
}

// A federated server's page gives its definition without its password: a
// report file is handed round and must not carry the server's secret.
TEST_F(MySQLHTMLReport, AFederatedServersPageHoldsNoPassword) {
  // Declared before the drop guard, so it is destroyed after it and the lock is still held while
  // the server entry is dropped. Such entries belong to the whole server, not to one database,
  // hence also the database name in the entry's name.
  tessaly::test::ServerObjectsLock objectsLock(Server->Port);
  const QString name = Db->Name() + QStringLiteral("_srv");
  // The doubled quote in the password is SQL for a single quote, so the masking meets a value that
  // contains its own delimiter.
  Db->Exec(QStringLiteral("CREATE SERVER `%1` FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                          "'remote.example', USER 'fed', PASSWORD 'Secret''s 42', DATABASE 'd')")
               .arg(name));
  // Drops the entry in its destructor, so it goes even when an assert leaves the test early.
  struct Drop {
    tessaly::test::ScratchDatabase *db;
    QString name;
    ~Drop() { db->Exec(QStringLiteral("DROP SERVER IF EXISTS `%1`").arg(name)); }
  } drop{Db, name};
  // Declared before the report that gets its address, so it is destroyed after the report.
  TMyHost host;
  host.TMetaNamedItem::SetName(Server->Host);
  host.SetPort(QString::number(Server->Port));
  host.SetLogin(Server->User);
  host.SetPassword(Server->Password);
  ASSERT_TRUE(host.Connect());
  auto report = Report({moFederatedServer});
  report->SetHost(&host);
  report->Generate();
  QString page;
  // Searches by prefix, since the server may hold other entries and the page name may carry more
  // than the entry's name.
  for (const QString &file : PagesBelow(Root))
    if (QFileInfo(file).fileName().startsWith(name))
      page = ReadText(file);
  ASSERT_FALSE(page.isEmpty()) << S(PagesBelow(Root).join(QLatin1Char('\n')));
  EXPECT_TRUE(page.contains(QLatin1String("remote.example"))) << S(page);
  // Eight stars stand for a password of eleven characters, so the mask does not give away its
  // length. The quotes around it are escaped like other database text.
  EXPECT_TRUE(page.contains(QLatin1String("&#39;********&#39;"))) << S(page);
  EXPECT_FALSE(page.contains(QLatin1String("Secret"))) << S(page);
}

// A table's page gives its connection string without its password, as a
// federated server's page gives the server's options.
TEST_F(MySQLHTMLReport, ATablesConnectionStringHoldsNoPassword) {
  Db->Exec(QStringLiteral("CREATE TABLE linked (id INT) CONNECTION='mysql://fed:Secret42@"
                          "remote.example:3307/d/t'"));
  // The table sits in the shared fixture database. Left behind, it would make 12 tables of the
  // expected 11 and upset the counts of the first test.
  struct Drop {
    tessaly::test::ScratchDatabase *db;
    ~Drop() { db->Exec(QStringLiteral("DROP TABLE IF EXISTS linked")); }
  } drop{Db};
  Report({moTable})->Generate();
  const QString page = ReadText(Page(QStringLiteral("Database objects/Tables/linked.html")));
  ASSERT_FALSE(page.isEmpty());
  // Just the part between the colon and the at sign is masked; user, host, port and path stay
  // readable.
  EXPECT_TRUE(page.contains(QLatin1String("fed:********@remote.example:3307/d/t"))) << S(page);
  EXPECT_FALSE(page.contains(QLatin1String("Secret"))) << S(page);
}

TEST_F(MySQLHTMLReport, AbortAtTheFirstObjectKeepsWhatWasWritten) {
  auto report = Report({moTable});
  // Asks for the report to be opened, as otherwise the check that an aborted run does not open it
  // would prove nothing.
  report->SetShowReport(true);
  bool opened = false, after = false;
  int asked = 0;
  report->OnOpenReport = [&opened](const QString &) { opened = true; };
  report->AfterGenerate = [&after](THTMLReport *) { after = true; };
  // Sets the abort flag on the first call. The count of one then shows that no further object was
  // asked for.
  report->OnGetObject = [&asked](THTMLReport *, const QString &, bool &abort) {
    ++asked;
    abort = true;
  };
  report->Generate();
  EXPECT_TRUE(report->Aborted());
  EXPECT_TRUE(after);
  EXPECT_FALSE(opened);
  EXPECT_EQ(asked, 1);
  // The style sheet and pictures are written before the first object, so they survive an abort
  // this early.
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("HTMLReport.css"))));
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("Images/Yes.bmp"))));
  EXPECT_EQ(PagesBelow(Root).size(), 4); // title, two group pages, the open list page

  // The counter-check: the same set-up without an abort does call the open hook, here over the
  // files left by the aborted run.
  auto again = Report({moTable});
  again->SetShowReport(true);
  again->OnOpenReport = [&opened](const QString &) { opened = true; };
  again->Generate();
  EXPECT_TRUE(opened);
}

TEST_F(MySQLHTMLReport, AFolderThatCannotBeWrittenEndsTheRunWithTheError) {
  if (geteuid() == 0) {
    // Root writes anywhere: a file in the folder's place does it instead.
    QFile blocker(Root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  } else {
    ASSERT_TRUE(QDir().mkpath(Root));
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    QFile::setPermissions(Root, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  auto report = Report({moTable});
  try {
    report->Generate();
    FAIL() << "no error";
  } catch (const Exception &e) {
    // Root ends in "/report", so a message that names the path passes.
    EXPECT_TRUE(e.Message().contains(QLatin1String("report"))) << S(e.Message());
  }
  // Gives the write permission back so that the temporary folder can be cleaned up.
  QFile::setPermissions(Root,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MySQLHTMLReport, ALostConnectionEndsTheRunWithTheError) {
  // The server ends the session and the model may not reconnect.
  Model = mysqlmeta_test::ModelFor(*Server, Db->Name());
  // Replacing the fixture's model allows the options to be set before this one connects.
  Model->SetPerformanceOptions(0);
  Model->Connect();
  Model->Session().SetPingIdleMs(0);
  // Ends the model's session from outside, by its thread id. An empty result means that the KILL
  // went through, without which the test would show nothing.
  ASSERT_EQ(
      S(tessaly::test::ExecOnSandbox(*Server, QStringLiteral("KILL %1").arg(Model->ThreadId()))),
      "");
  auto report = Report({moTable});
  EXPECT_THROW(report->Generate(), Exception);
  // The style sheet exists, so the error came in the middle of the run and not from a check at its
  // start.
  EXPECT_TRUE(QFileInfo::exists(Page(QStringLiteral("HTMLReport.css"))));

  // A database that is not connected is no empty report either.
  Model->Disconnect();
  try {
    Report({moTable})->Generate();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), "The database is not connected.");
  }
}

} // namespace

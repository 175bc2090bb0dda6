// The generated PHP page served by PHP's built-in server against a sandbox
// database, driven by libcurl with a cookie jar: paging, the record pages,
// posted operations with the session's token, deletes that ask first, keys
// without a primary key, names with backquotes, the logins; every page and
// configuration file passes "php -l". The colours, the ".ctf" files and
// the texts without a server first.

#include "wizards/script/MySQLExportPHPPage.h"

#include "metadata/MySQLMetaDatabase.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/HeadlessBrowser.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tessaly::test;

namespace {

TEST(PHPPageOptions, TemplatesWriteTheirColoursAsRgbHex) {
  struct Case {
    TCSSTemplate Template;
    const char *Background, *Caption, *Odd;
  };
  for (const Case &c : {Case{csstBW, "#ffffff", "#000000", "#f3f3f3"},
                        Case{csstClassic, "#333399", "#ff0000", "#006bce"},
                        Case{csstMurky, "#317676", "#3a9393", "#367800"},
                        Case{csstOlive, "#ffffff", "#cfc890", "#ffffcf"},
                        Case{csstPlain, "#ffffff", "#068fe6", "#fffcd9"}}) {
    SCOPED_TRACE(int(c.Template));
    TCSSOptions css;
    css.SetTemplate(c.Template);
    EXPECT_EQ(CSSColor(css.BackgroundColor), c.Background);
    EXPECT_EQ(CSSColor(css.CaptionsRowBgColor), c.Caption);
    EXPECT_EQ(CSSColor(css.OddRowBgColor), c.Odd);
    EXPECT_EQ(css.TextFontName, "Arial");
  }
  // red sits in the low byte of the stored value
  EXPECT_EQ(CSSColor(ColorValue(0x12, 0x34, 0xAB)), "#1234ab");
  EXPECT_EQ(ColorValue(0xff, 0, 0), 0xffu);
  // the same template again changes nothing, even edited colours
  TCSSOptions css;
  css.LinkColor = 7;
  css.SetTemplate(csstPlain);
  EXPECT_EQ(css.LinkColor, 7u);
  css.SetTemplate(csstCustom);
  EXPECT_EQ(css.LinkColor, 7u);
  EXPECT_EQ(CSSTemplateCaptions().size(), CSSTemplateCount);
}

TEST(PHPPageOptions, ACssTemplateFileChangesOnlyTheColoursItNames) {
  QTemporaryDir dir;
  TCSSOptions css;
  css.SetTemplate(csstOlive);
  css.BorderColor = ColorValue(1, 2, 3);
  const QString all = dir.filePath("all.ctf");
  css.SaveCSSTemplateToFile(all);
  TCSSOptions back;
  back.LoadCSSTemplateFromFile(all);
  EXPECT_EQ(back.CaptionsRowBgColor, css.CaptionsRowBgColor);
  EXPECT_EQ(back.BorderColor, css.BorderColor);
  EXPECT_EQ(back.TextFontColor, css.TextFontColor);

  const QString one = dir.filePath("one.ctf");
  ASSERT_TRUE(WriteTestFile(one, "[CSSOptions]\r\nLinkColor=255\r\n"));
  TCSSOptions plain;
  const TCSSOptions before = plain;
  plain.LoadCSSTemplateFromFile(one);
  EXPECT_EQ(CSSColor(plain.LinkColor), "#ff0000");
  plain.LinkColor = before.LinkColor;
  EXPECT_EQ(plain.BackgroundColor, before.BackgroundColor);
  EXPECT_EQ(plain.CaptionsRowBgColor, before.CaptionsRowBgColor);
  EXPECT_EQ(plain.OddRowBgColor, before.OddRowBgColor);
  EXPECT_EQ(plain.TextFontName, before.TextFontName);
}

TEST(PHPPageOptions, TheLocalizersLinesAreSortedByName) {
  TPHPLocalizer local;
  QStringList names;
  for (const QString &line : local.Lines())
    names << line.section('=', 0, 0);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(names.size(), 15);
  EXPECT_EQ(local.IndexPage(), "Index Page");
  EXPECT_EQ(local.Logout(), "[ Logout ]");
  local.SetValue("Index page", "Start");
  EXPECT_EQ(local.IndexPage(), "Start");
  EXPECT_EQ(local.Lines().size(), 15);
}

// --- through PHP's built-in server ----------------------------------------------

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

size_t Collect(char *data, size_t size, size_t count, void *target) {
  static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
  return size * count;
}

// One browser: its cookies kept between requests.
class Browser {
public:
  explicit Browser(const QString &base) : FBase(base.toUtf8()) {
    FCurl = curl_easy_init();
    curl_easy_setopt(FCurl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(FCurl, CURLOPT_HEADERFUNCTION, Collect);
  }
  ~Browser() { curl_easy_cleanup(FCurl); }
  QString Get(const QString &path) { return Request(path, nullptr); }
  QString Post(const QString &path, const QList<QPair<QString, QString>> &fields) {
    QByteArray body;
    for (const auto &[name, value] : fields) {
      if (!body.isEmpty())
        body += '&';
      body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return Request(path, &body);
  }
  // A form of multipart data, as a browser sends one with file inputs: a
  // file of an empty name is an input where no file was chosen.
  struct TFile {
    QString Name, FileName;
    QByteArray Bytes;
  };
  QString PostForm(const QString &path, const QList<QPair<QString, QString>> &fields,
                   const QList<TFile> &files) {
    curl_mime *mime = curl_mime_init(FCurl);
    for (const auto &[name, value] : fields) {
      curl_mimepart *part = curl_mime_addpart(mime);
      curl_mime_name(part, name.toUtf8().constData());
      const QByteArray v = value.toUtf8();
      curl_mime_data(part, v.constData(), size_t(v.size()));
    }
    for (const TFile &f : files) {
      curl_mimepart *part = curl_mime_addpart(mime);
      curl_mime_name(part, f.Name.toUtf8().constData());
      curl_mime_data(part, f.Bytes.constData(), size_t(f.Bytes.size()));
      curl_mime_filename(part, f.FileName.toUtf8().constData());
      curl_mime_type(part, "application/octet-stream");
    }
    curl_easy_setopt(FCurl, CURLOPT_MIMEPOST, mime);
    const QString page = Request(path, nullptr, true);
    curl_easy_setopt(FCurl, CURLOPT_MIMEPOST, nullptr);
    curl_mime_free(mime);
    return page;
  }
  QByteArray Headers;
  long Status = 0;

private:
  QString Request(const QString &path, const QByteArray *post, bool mime = false) {
    QByteArray body;
    Headers.clear();
    const QByteArray url = FBase + path.toUtf8();
    curl_easy_setopt(FCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(FCurl, CURLOPT_HEADERDATA, &Headers);
    if (mime) {
      // the form set by PostForm
    } else if (post) {
      curl_easy_setopt(FCurl, CURLOPT_POST, 1L);
      curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, post->constData());
      curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE, long(post->size()));
    } else {
      curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(FCurl);
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &Status);
    if (rc != CURLE_OK)
      return QStringLiteral("curl: ") + QString::fromUtf8(curl_easy_strerror(rc));
    return QString::fromUtf8(body);
  }
  QByteArray FBase;
  CURL *FCurl;
};

// The value of the hidden field of that name in a page.
QString Hidden(const QString &page, const QString &name) {
  const QRegularExpression re("<input type=\"hidden\" name=\"" + QRegularExpression::escape(name) +
                              "\" value=\"([^\"]*)\">");
  const QRegularExpressionMatch m = re.match(page);
  return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
}

QString Unescape(QString html) {
  html.replace("&quot;", "\"").replace("&#039;", "'").replace("&lt;", "<").replace("&gt;", ">");
  return html.replace("&amp;", "&");
}

class PHPPageTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql :
         {"CREATE TABLE cats (id INT PRIMARY KEY, title VARCHAR(20))",
          "INSERT INTO cats VALUES (1, 'tools'), (2, 'toys')",
          "CREATE TABLE items (id INT PRIMARY KEY AUTO_INCREMENT, cat_id INT, name VARCHAR(60), "
          "price INT, FOREIGN KEY (cat_id) REFERENCES cats (id))",
          "INSERT INTO items (cat_id, name, price) SELECT 1 + seq % 2, CONCAT('item', seq), seq "
          "FROM seq_1_to_450",
          "CREATE TABLE nokey (a INT, b VARCHAR(10))",
          "INSERT INTO nokey VALUES (1, 'x'), (1, 'x'), (NULL, 'n')",
          "CREATE TABLE `we``ird` (id INT PRIMARY KEY, `a``b` VARCHAR(20))",
          "CREATE TABLE notes (id INT PRIMARY KEY, body TEXT, doc MEDIUMTEXT)",
          "INSERT INTO notes VALUES (1, 'one\\ntwo\\r\\nthree', 'a\\nb')",
          "INSERT INTO notes VALUES (2, '\\nafter a break', '\\r\\nafter a CR LF')",
          "INSERT INTO `we``ird` VALUES (1, 'one')"})
      ASSERT_EQ(Scratch->Exec(sql), QString()) << sql;
    Db = Connected("php", Scratch->Name());
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("www")));
    Port = FreePort();
    Server.setProgram("php");
    Server.setArguments({"-d", "display_errors=1", "-S", QStringLiteral("127.0.0.1:%1").arg(Port),
                         "-t", Dir.filePath("www")});
    Server.setProcessChannelMode(QProcess::MergedChannels);
    Server.start();
    ASSERT_TRUE(Server.waitForStarted());
    Browser probe(Base());
    for (int i = 0; i < 100 && probe.Get("/").startsWith("curl:"); ++i)
      QThread::msleep(50);
  }
  void TearDown() override {
    Server.kill();
    Server.waitForFinished();
    Scratch.reset();
    DBDependTest::TearDown();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }
  // Writes the page and checks it and its configuration with php -l.
  void Generate(TExportPHPPage &page, const QString &file, const QString &sql) {
    page.SetDatabase(Db);
    page.SetFileName(Dir.filePath("www/" + file));
    page.SetSQL(sql);
    page.Options.Security.MySqlLogin = Sandbox.User;
    page.Options.Security.MySqlPass = Sandbox.Password;
    ASSERT_NO_THROW(page.Execute());
    for (const QString &f : {page.FileName(), page.ConfigFileName()}) {
      QProcess lint;
      lint.start("php", {"-l", f});
      ASSERT_TRUE(lint.waitForFinished(30000));
      EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().constData();
    }
  }
  QString Scalar(const QString &sql) {
    return ClientQuery(Sandbox, Scratch->Name(), sql).trimmed();
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
  QProcess Server;
  int Port = 0;
};

TEST_F(PHPPageTest, PagesListTheRowsInRangesOfPageLinks) {
  TExportPHPPage page;
  Generate(page, "items.php", "SELECT * FROM items ORDER BY id;");
  EXPECT_EQ(page.TableName(), "items");
  EXPECT_EQ(page.KeyFields(), QStringList{"id"});
  Browser b(Base());
  const QString first = b.Get("/items.php");
  EXPECT_EQ(first.count("<tr><td class=\"TrRows\""), 100) << first.left(3000).toStdString();
  EXPECT_EQ(first.count("<tr><td class=\"TrOdd\""), 100);
  EXPECT_FALSE(first.contains("Prev</a>"));
  EXPECT_TRUE(first.contains("<a href=\"items.php?page=2\">Next&nbsp;&gt;&gt;</a>"));
  EXPECT_TRUE(first.contains("<img src=\"vantix_php_images/phpview.jpg\""));
  EXPECT_TRUE(QFile::exists(Dir.filePath("www/vantix_php_images/phpdrop.jpg")));
  const QString third = b.Get("/items.php?page=3");
  EXPECT_EQ(third.count("<tr><td class=\"Tr"), 50);
  EXPECT_FALSE(third.contains("Next&nbsp;&gt;&gt;"));
  EXPECT_TRUE(third.contains("item450"));

  TExportPHPPage ranged;
  ranged.Options.RecordsPerPage = 18; // 450 rows: 25 pages
  Generate(ranged, "ranged.php", "SELECT * FROM items");
  const QString twelve = b.Get("/ranged.php?page=12");
  EXPECT_TRUE(twelve.contains("<a href=\"ranged.php?page=1\">1...10</a>")) << twelve.left(2000).toStdString();
  EXPECT_TRUE(twelve.contains("<td><b>12</b></td>"));
  for (int p = 11; p <= 20; ++p)
    if (p != 12) {
      EXPECT_TRUE(twelve.contains(QStringLiteral("<a href=\"ranged.php?page=%1\">%1</a>").arg(p))) << p;
    }
  EXPECT_TRUE(twelve.contains("<a href=\"ranged.php?page=21\">21...25</a>"));
  EXPECT_FALSE(twelve.contains(">22</a>"));
  // the configuration file says nothing when asked for itself
  const QString config = b.Get("/items.config.php");
  EXPECT_TRUE(config.isEmpty()) << config.toStdString();
  EXPECT_EQ(b.Status, 404);
}

// The pages and records of a statement that reads part of its table are
// counted from what the statement reads.
// The page's file name is free to hold the end of PHP's code: the comment
// of the configuration that names it keeps it, so the logins stay code and
// neither the configuration nor the page shows them.
TEST_F(PHPPageTest, AFileNameThatEndsTheCodeStaysInsideTheConfigurationsComment) {
  TExportPHPPage page;
  Generate(page, "a?>b.php", "SELECT * FROM items ORDER BY id;");
  Browser b(Base());
  const QString list = b.Get("/a%3F%3Eb.php");
  EXPECT_TRUE(list.contains("item1")) << list.left(2000).toStdString();
  EXPECT_FALSE(list.contains(Sandbox.Password));
  EXPECT_FALSE(list.contains("page_db_")) << list.left(2000).toStdString();
  const QString config = b.Get("/a%3F%3Eb.config.php");
  EXPECT_TRUE(config.isEmpty()) << config.toStdString();
  EXPECT_EQ(b.Status, 404);
}

TEST_F(PHPPageTest, AStatementThatReadsPartOfItsTableCountsItsOwnRows) {
  TExportPHPPage page;
  Generate(page, "part.php", "SELECT * FROM items WHERE id <= 250 ORDER BY id");
  EXPECT_EQ(page.TableName(), "items");
  Browser b(Base());
  const QString first = b.Get("/part.php");
  EXPECT_TRUE(first.contains("<a href=\"part.php?page=2\">Next&nbsp;&gt;&gt;</a>"));
  EXPECT_TRUE(first.contains("<td><a href=\"part.php?page=2\">2</a></td>"));
  EXPECT_FALSE(first.contains("part.php?page=3")) << first.left(3000).toStdString();
  const QString second = b.Get("/part.php?page=2");
  EXPECT_EQ(second.count("<tr><td class=\"Tr"), 50);
  EXPECT_FALSE(second.contains("Next&nbsp;&gt;&gt;"));
  // the last record has no next one
  const QString last = b.Get("/part.php?a=view&recid=249");
  EXPECT_TRUE(last.contains("item250")) << last.toStdString();
  EXPECT_TRUE(last.contains("Prior Record"));
  EXPECT_FALSE(last.contains("Next Record"));
}

// Every row of the statement is on one page and at one record position, in
// the statement's own order: a query's ORDER BY was dropped by the derived
// table around it (item1 came first for "ORDER BY i.id DESC"), rows that
// tie in the order came on two pages or none, and a comment at the end of
// the statement took the page's LIMIT with it (every row on the first page).
TEST_F(PHPPageTest, EveryRowIsOnOnePageInTheStatementsOrder) {
  const struct {
    const char *File;
    const char *Sql;
    bool Descending; // by id; else every id once, in any order
  } cases[] = {
      {"desc.php",
       "SELECT i.id, i.name, c.title FROM items i JOIN cats c ON c.id = i.cat_id "
       "ORDER BY i.id DESC",
       true},
      {"ties.php", "SELECT * FROM items ORDER BY cat_id", false},
      {"comment.php", "SELECT * FROM items -- every item", false},
      {"nokeyjoin.php", "SELECT i.name, c.title FROM items i JOIN cats c ON c.id = i.cat_id",
       false},
  };
  Browser b(Base());
  const QRegularExpression item(QStringLiteral(">item(\\d+)</td>"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql);
    TExportPHPPage page;
    page.Options.RecordsPerPage = 40;
    ASSERT_NO_FATAL_FAILURE(Generate(page, c.File, c.Sql));
    QList<int> ids;
    for (int p = 1; p <= 12; ++p) {
      const QString list = b.Get(QStringLiteral("/%1?page=%2").arg(c.File).arg(p));
      ASSERT_EQ(b.Status, 200) << list.left(2000).toStdString();
      int onPage = 0;
      for (const QRegularExpressionMatch &m : item.globalMatch(list)) {
        ids << m.captured(1).toInt();
        ++onPage;
      }
      EXPECT_EQ(onPage, p < 12 ? 40 : 10) << p;
    }
    ASSERT_EQ(ids.size(), 450);
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 450; ++i)
      ASSERT_EQ(sorted[i], i + 1) << "each row once";
    if (c.Descending) {
      EXPECT_EQ(ids.first(), 450);
      EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
      // the record position follows the list
      EXPECT_TRUE(b.Get(QStringLiteral("/%1?a=view&recid=0").arg(c.File)).contains(">item450<"));
    }
  }
}

// A statement of one table with a LIMIT of its own lists its rows in its
// order, and its records are edited.
TEST_F(PHPPageTest, AStatementWithALimitOfItsOwnListsItsRows) {
  TExportPHPPage page;
  Generate(page, "last.php", "SELECT * FROM items ORDER BY id DESC LIMIT 5");
  EXPECT_EQ(page.TableName(), "items");
  Browser b(Base());
  const QString list = b.Get("/last.php");
  EXPECT_EQ(b.Status, 200) << list.toStdString();
  EXPECT_EQ(list.count("<tr><td class=\"Tr"), 5);
  const qsizetype first = list.indexOf("item450"), last = list.indexOf("item446");
  EXPECT_TRUE(first >= 0 && last > first) << list.toStdString();
  EXPECT_FALSE(list.contains("item445"));
  const QString edit = b.Get("/last.php?a=edit&recid=4");
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(Hidden(edit, "xid"), "446");
  EXPECT_FALSE(edit.contains("Next Record"));
}

TEST_F(PHPPageTest, EditsPostWithTheSessionsTokenAndValuesSurviveTheForm) {
  TExportPHPPage page;
  Generate(page, "items.php", "SELECT * FROM items");
  Browser b(Base());
  const QString edit = b.Get("/items.php?a=edit&recid=0");
  EXPECT_TRUE(b.Headers.contains("HttpOnly")) << b.Headers.constData();
  EXPECT_TRUE(b.Headers.contains("SameSite=Strict")) << b.Headers.constData();
  const QString token = Hidden(edit, "page_token");
  ASSERT_EQ(token.size(), 32) << edit.toStdString();
  EXPECT_EQ(Hidden(edit, "xid"), "1");
  // the foreign key's list holds the referenced values with the record's chosen
  EXPECT_TRUE(edit.contains("<select name=\"cat_id\"><option value=\"1\">1</option><option "
                            "value=\"2\" selected>2</option></select>"))
      << edit.toStdString();
  EXPECT_TRUE(edit.contains("<textarea cols=\"36\" rows=\"4\" name=\"name\">\nitem1</textarea>"));
  EXPECT_TRUE(edit.contains("<input type=\"text\" name=\"price\" value=\"1\">"));

  const QString tricky = "q'uo\"te \\ </textarea><b>";
  const QList<QPair<QString, QString>> fields = {
      {"sql", "update"}, {"xid", "1"}, {"id", "1"}, {"cat_id", "2"}, {"name", tricky}, {"price", ""}};
  // without the token, or with another one, nothing changes
  b.Post("/items.php", fields);
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 1"), "item1");
  Browser other(Base());
  other.Get("/items.php?a=edit&recid=0");
  other.Post("/items.php", fields + QList<QPair<QString, QString>>{{"page_token", token}});
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 1"), "item1");
  const QString list = b.Post("/items.php", fields + QList<QPair<QString, QString>>{{"page_token", token}});
  EXPECT_TRUE(list.contains("<td class=\"ThRows\">name</td>")) << list.left(2000).toStdString();
  EXPECT_EQ(Scalar("SELECT CONCAT(name, '|', IFNULL(price, 'NULL')) FROM items WHERE id = 1"),
            QString(tricky).replace("\\", "\\\\") + "|NULL"); // the client escapes a backslash
  const QString again = b.Get("/items.php?a=edit&recid=0");
  const QRegularExpression area("name=\"name\">\n(.*)</textarea>");
  const QRegularExpressionMatch m = area.match(again);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(Unescape(m.captured(1)), tricky);
  // an insert through the add page; an empty id takes the next number
  const QString add = b.Get("/items.php?a=add");
  b.Post("/items.php", {{"sql", "insert"}, {"page_token", Hidden(add, "page_token")}, {"id", ""},
                        {"cat_id", "1"}, {"name", "new"}, {"price", "5"}});
  EXPECT_EQ(Scalar("SELECT CONCAT(id > 450, cat_id, name, price) FROM items WHERE name = 'new'"),
            "11new5");
}

// A position outside the statement's result, below its first record as
// past its last, shows an empty record on the view, edit and delete pages,
// and the delete form of such a page changes no row.
TEST_F(PHPPageTest, APositionOutsideTheResultShowsAnEmptyRecord) {
  TExportPHPPage page;
  Generate(page, "notes.php", "SELECT * FROM notes");
  Browser b(Base());
  for (const char *action : {"view", "edit", "del"})
    for (const char *recid : {"-1", "-7", "2", "99"}) {
      SCOPED_TRACE(std::string(action) + " " + recid);
      const QString shown = b.Get(QStringLiteral("/notes.php?a=%1&recid=%2").arg(action, recid));
      ASSERT_TRUE(shown.contains("<td class=\"ThRows\">body</td>")) << shown.toStdString();
      EXPECT_FALSE(shown.contains("three")) << shown.toStdString();
      EXPECT_FALSE(shown.contains("after a")) << shown.toStdString();
      if (QLatin1String(action) == "view")
        continue;
      EXPECT_EQ(Hidden(shown, "xid"), QString());
      if (QLatin1String(action) == "del")
        b.Post("/notes.php", {{"sql", "delete"},
                              {"xid", Hidden(shown, "xid")},
                              {"page_token", Hidden(shown, "page_token")}});
    }
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM notes"), "1,2");
  // the records there are still shown
  const QString last = b.Get("/notes.php?a=view&recid=1");
  EXPECT_TRUE(last.contains("after a break")) << last.toStdString();
}

// The list, record and edit pages as a browser shows them, with the rows of
// the table (a title with accents and a "<script>"-like value among them,
// shown as text); an edit posted to the page reaches the server.
TEST_F(PHPPageTest, ListViewAndEditPagesRenderInABrowserAndAnEditReachesTheServer) {
  ASSERT_EQ(Scratch->Exec("UPDATE items SET name = 'Caf\u00e9 cr\u00e8me \u00fc' WHERE id = 1; "
                          "UPDATE items SET name = '<script>document.body.id=\\'ran\\'</"
                          "script>' WHERE id = 2"),
            QString());
  TExportPHPPage page;
  Generate(page, "items.php", "SELECT * FROM items ORDER BY id");
  tessaly::test::HeadlessBrowser browser;
  ASSERT_TRUE(browser.Found()) << browser.Error().toStdString();
  const QString list = browser.DumpDom(Base() + "/items.php");
  ASSERT_FALSE(list.isEmpty()) << browser.Error().toStdString();
  EXPECT_TRUE(list.contains(QStringLiteral("Caf\u00e9 cr\u00e8me \u00fc")))
      << list.left(3000).toStdString();
  EXPECT_TRUE(list.contains("&lt;script&gt;document.body.id='ran'&lt;/script&gt;"))
      << list.left(3000).toStdString();
  EXPECT_FALSE(list.contains("id=\"ran\"")) << list.left(3000).toStdString();
  for (const char *row : {"item3", "item50", "item200"})
    EXPECT_TRUE(list.contains(QLatin1String(row))) << row;
  EXPECT_FALSE(list.contains("item201")); // the first page holds 200 rows
  EXPECT_EQ(list.count("class=\"TrRows\""), list.count("class=\"TrOdd\""))
      << list.left(2000).toStdString();
  EXPECT_GE(list.count("class=\"TrRows\""), 100);
  const QString view = browser.DumpDom(Base() + "/items.php?a=view&recid=0");
  ASSERT_FALSE(view.isEmpty()) << browser.Error().toStdString();
  EXPECT_TRUE(view.contains(QStringLiteral("Caf\u00e9 cr\u00e8me \u00fc")))
      << view.left(3000).toStdString();
  EXPECT_FALSE(view.contains("item2<")) << view.left(3000).toStdString();
  const QString edit = browser.DumpDom(Base() + "/items.php?a=edit&recid=0");
  ASSERT_FALSE(edit.isEmpty()) << browser.Error().toStdString();
  EXPECT_TRUE(edit.contains("<form")) << edit.left(3000).toStdString();
  EXPECT_TRUE(edit.contains(QStringLiteral("name=\"name\">Caf\u00e9 cr\u00e8me \u00fc</textarea>")))
      << edit.left(3000).toStdString();
  EXPECT_TRUE(edit.contains("<option value=\"2\" selected=\"\">2</option>"))
      << edit.left(3000).toStdString();
  const QImage shot =
      browser.Screenshot(Base() + "/items.php", Dir.filePath("list.png"), {1000, 700});
  ASSERT_FALSE(shot.isNull()) << browser.Error().toStdString();
  EXPECT_GE(tessaly::test::DistinctColours(shot), 4);
  tessaly::test::KeepBrowserPicture(shot, QStringLiteral("php-list-browser"));

  // the edit form posted with its session's token reaches the server
  Browser b(Base());
  const QString form = b.Get("/items.php?a=edit&recid=0");
  const QString token = Hidden(form, "page_token");
  ASSERT_EQ(token.size(), 32) << form.toStdString();
  b.Post("/items.php", {{"sql", "update"},
                        {"xid", "1"},
                        {"id", "1"},
                        {"cat_id", "1"},
                        {"name", QStringLiteral("\u00e9dit\u00e9")},
                        {"price", "77"},
                        {"page_token", token}});
  EXPECT_EQ(Scalar("SELECT CONCAT(name, '|', price, '|', cat_id) FROM items WHERE id = 1"),
            QStringLiteral("\u00e9dit\u00e9|77|1"));
  const QString after = browser.DumpDom(Base() + "/items.php?a=view&recid=0");
  EXPECT_TRUE(after.contains(QStringLiteral("\u00e9dit\u00e9"))) << after.left(2000).toStdString();
}

TEST_F(PHPPageTest, DeletesAskFirstAndKeysWithoutAPrimaryKeyHitOneRow) {
  TExportPHPPage page;
  Generate(page, "items.php", "SELECT * FROM items");
  Browser b(Base());
  const QString ask = b.Get("/items.php?a=del&recid=1");
  EXPECT_TRUE(ask.contains("<form name=\"delete_form\"")) << ask.toStdString();
  EXPECT_FALSE(ask.contains("submit()"));
  EXPECT_TRUE(ask.contains("Do you really want to delete row?"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "450");
  b.Post("/items.php", {{"sql", "delete"}, {"xid", Hidden(ask, "xid")},
                        {"page_token", Hidden(ask, "page_token")}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "449");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2"), "0");

  // every field forms the key; one of two equal rows changes; an empty key is NULL
  TExportPHPPage nokey;
  Generate(nokey, "nokey.php", "SELECT * FROM nokey");
  EXPECT_EQ(nokey.KeyFields(), QStringList({"a", "b"}));
  const QString edit = b.Get("/nokey.php?a=edit&recid=0");
  const QString token = Hidden(edit, "page_token");
  b.Post("/nokey.php", {{"sql", "update"}, {"xa", "1"}, {"xb", "x"}, {"a", "1"}, {"b", "y"},
                        {"page_token", token}});
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(b ORDER BY b) FROM nokey WHERE a = 1"), "x,y");
  b.Post("/nokey.php", {{"sql", "delete"}, {"xa", ""}, {"xb", "n"}, {"page_token", token}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM nokey WHERE a IS NULL"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM nokey"), "2");
}

// A change the server refuses ends the request with an error page that
// says the server's reason, as text, and nothing of PHP's own report.
TEST_F(PHPPageTest, AChangeTheServerRefusesShowsTheServersReason) {
  TExportPHPPage items, cats;
  items.Footer = cats.Footer = QStringList{"<p>Footer text</p>"};
  Generate(items, "items.php", "SELECT * FROM items");
  Generate(cats, "cats.php", "SELECT * FROM cats");
  Browser b(Base());
  const QString token = Hidden(b.Get("/items.php?a=add"), "page_token");
  const struct {
    const char *Page;
    QList<QPair<QString, QString>> Fields;
    const char *Reason;
  } cases[] = {
      {"/items.php",
       {{"sql", "insert"}, {"id", "1"}, {"cat_id", "1"}, {"name", "again"}, {"price", "1"}},
       "ERROR 1062 (23000): Duplicate entry &#039;1&#039; for key &#039;PRIMARY&#039;"},
      {"/items.php",
       {{"sql", "update"},
        {"xid", "2"},
        {"id", "2"},
        {"cat_id", "1"},
        {"name", QString(61, 'n')},
        {"price", "1"}},
       "ERROR 1406 (22001): Data too long for column &#039;name&#039; at row 1"},
      {"/cats.php",
       {{"sql", "delete"}, {"xid", "1"}},
       "ERROR 1451 (23000): Cannot delete or update a parent row: a foreign key constraint "
       "fails"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Reason);
    const QString page =
        b.Post(c.Page, c.Fields + QList<QPair<QString, QString>>{{"page_token", token}});
    EXPECT_EQ(b.Status, 500);
    EXPECT_TRUE(page.contains(QLatin1String("<p><b>") + c.Reason)) << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String(c.Page).mid(1) + "\">Index Page</a>"));
    EXPECT_TRUE(page.contains("Footer text")) << page.toStdString();
    for (const char *php : {"Uncaught", "Stack trace", "PDOException", "Fatal error"})
      EXPECT_FALSE(page.contains(QLatin1String(php))) << php;
    EXPECT_FALSE(page.contains(Sandbox.User + QLatin1Char('@'))) << page.toStdString();
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*), SUM(name = 'again'), MAX(LENGTH(name)) FROM items"),
            "450\t0\t7");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cats"), "2");
  // the page goes on working
  EXPECT_EQ(b.Get("/items.php?page=3").count("<tr><td class=\"Tr"), 50);
  EXPECT_EQ(b.Status, 200);
}

// A statement of one table with computed fields: the list shows them, and
// adding, editing and deleting write the table's own columns alone.
TEST_F(PHPPageTest, ComputedFieldsAreShownButOnlyTheTablesColumnsAreWritten) {
  TExportPHPPage page;
  Generate(page, "items.php",
           "SELECT id, name, price * 2 AS twice, 'it''s' AS q FROM items WHERE id < 5");
  EXPECT_EQ(page.TableName(), "items");
  Browser b(Base());
  const QString list = b.Get("/items.php");
  EXPECT_TRUE(list.contains("<td class=\"TrOdd\">4</td><td class=\"TrOdd\">it&#039;s</td>"))
      << list.left(3000).toStdString();
  const QString edit = b.Get("/items.php?a=edit&recid=1");
  EXPECT_EQ(Hidden(edit, "xid"), "2");
  // a computed value is shown in the form, without an input
  EXPECT_TRUE(edit.contains("<td class=\"ThRows\">twice</td><td class=\"TrRows\">4</td>"))
      << edit.toStdString();
  EXPECT_FALSE(edit.contains("name=\"twice\""));
  EXPECT_TRUE(edit.contains("<input type=\"text\" name=\"id\" value=\"2\">"));
  const QString token = Hidden(edit, "page_token");
  const struct {
    QList<QPair<QString, QString>> Fields;
    const char *Query, *Held;
  } cases[] = {
      {{{"sql", "update"},
        {"xid", "2"},
        {"id", "2"},
        {"name", "edited"},
        {"twice", "1"},
        {"q", "x"}},
       "SELECT CONCAT(name, '|', price) FROM items WHERE id = 2",
       "edited|2"},
      {{{"sql", "insert"}, {"id", "900"}, {"name", "added"}, {"twice", "8"}, {"q", "x"}},
       "SELECT CONCAT(name, '|', IFNULL(price, 'NULL')) FROM items WHERE id = 900",
       "added|NULL"},
      {{{"sql", "delete"}, {"xid", "3"}}, "SELECT COUNT(*) FROM items WHERE id IN (3, 900)", "1"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Query);
    const QString page =
        b.Post("/items.php", c.Fields + QList<QPair<QString, QString>>{{"page_token", token}});
    EXPECT_EQ(b.Status, 200) << page.toStdString();
    EXPECT_EQ(Scalar(c.Query), QLatin1String(c.Held));
  }
}

TEST_F(PHPPageTest, AQueryOfTwoTablesOnlyViewsAndBackquotedNamesWork) {
  TExportPHPPage page;
  Generate(page, "join.php",
           "SELECT i.id, i.name, c.title FROM items i JOIN cats c ON c.id = i.cat_id");
  EXPECT_TRUE(page.IsQuery());
  Browser b(Base());
  const QString list = b.Get("/join.php");
  EXPECT_TRUE(list.contains("phpview.jpg"));
  EXPECT_FALSE(list.contains("phpedit.jpg"));
  EXPECT_FALSE(list.contains("phpdrop.jpg"));
  EXPECT_FALSE(list.contains("a=add"));
  const QString edit = b.Get("/join.php?a=edit&recid=0");
  EXPECT_TRUE(edit.contains("<td class=\"ThRows\">title</td>"));
  EXPECT_FALSE(edit.contains("name=\"sql\""));
  const QString token = Hidden(b.Get("/join.php?a=view&recid=0"), "page_token");
  b.Post("/join.php", {{"sql", "delete"}, {"xid", "1"}, {"page_token", token}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "450");

  TExportPHPPage weird;
  Generate(weird, "weird.php", "SELECT * FROM `we``ird`");
  EXPECT_EQ(weird.TableName(), "we`ird");
  const QString shown = b.Get("/weird.php");
  EXPECT_TRUE(shown.contains("<td class=\"ThRows\">a`b</td>")) << shown.left(2000).toStdString();
  EXPECT_TRUE(shown.contains(">one</td>"));
  const QString add = b.Get("/weird.php?a=add");
  const QString t = Hidden(add, "page_token");
  b.Post("/weird.php", {{"sql", "insert"}, {"id", "2"}, {"a`b", "two"}, {"page_token", t}});
  b.Post("/weird.php", {{"sql", "update"}, {"xid", "1"}, {"id", "1"}, {"a`b", "uno"}, {"page_token", t}});
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(`a``b` ORDER BY id) FROM `we``ird`"), "uno,two");
  b.Post("/weird.php", {{"sql", "delete"}, {"xid", "2"}, {"page_token", t}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM `we``ird`"), "1");
}

TEST_F(PHPPageTest, LoginsGuardThePageAndRenewTheSession) {
  TExportPHPPage open;
  open.Header = {"<h1>Shop</h1>"};
  Generate(open, "open.php", "SELECT * FROM cats");
  QFile f(open.FileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.contains("<body>\r\n<h1>Shop</h1>\r\n<?php\r\n$conn = connect();"));
  EXPECT_FALSE(text.contains(Sandbox.Password.toUtf8()));

  TExportPHPPage guarded;
  guarded.Header = {"<h1>Shop</h1>"};
  guarded.Options.Security.SecurityType = stPhpAuth;
  guarded.Options.Security.PhpLogin = "keeper";
  guarded.Options.Security.PhpPass = "s3cret'\\";
  Generate(guarded, "guarded.php", "SELECT * FROM cats");
  QFile g(guarded.FileName());
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_TRUE(g.readAll().contains("<body>\r\n<?php if (!login()) exit; ?>\r\n<div style=\"float: "
                                   "right\"><a href=\"guarded.php?a=logout\">[ Logout ]</a></div>"));
  Browser b(Base());
  QString page = b.Get("/guarded.php");
  EXPECT_TRUE(page.contains("<table class=\"bd\"")) << page.toStdString();
  EXPECT_FALSE(page.contains("tools"));
  page = b.Post("/guarded.php", {{"login", "keeper"}, {"password", "wrong"}});
  EXPECT_TRUE(page.contains("Sorry, the login/password combination you&#039;ve entered is invalid"));
  const QByteArray before = b.Headers;
  page = b.Post("/guarded.php", {{"login", "keeper"}, {"password", "s3cret'\\"}, {"action", "Login"}});
  EXPECT_TRUE(page.contains("tools")) << page.toStdString();
  EXPECT_TRUE(b.Headers.contains("Set-Cookie: PHPSESSID=")) << b.Headers.constData();
  EXPECT_TRUE(b.Get("/guarded.php").contains("toys"));
  EXPECT_FALSE(b.Get("/guarded.php?a=logout").contains("toys"));
  EXPECT_FALSE(b.Get("/guarded.php").contains("toys"));
  (void)before;

  TExportPHPPage server;
  server.Options.Security.SecurityType = stMySqlAuth;
  Generate(server, "server.php", "SELECT * FROM cats");
  Browser c(Base());
  EXPECT_FALSE(c.Post("/server.php", {{"login", Sandbox.User}, {"password", "nope"}}).contains("tools"));
  EXPECT_TRUE(c.Post("/server.php", {{"login", Sandbox.User}, {"password", Sandbox.Password}})
                  .contains("tools"));
  QFile conf(server.ConfigFileName());
  ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(conf.readAll().contains("$page_db_login = '';"));
}

} // namespace

// Text columns of every size are edited in a text area, which keeps the line
// breaks of their values when the form is posted; a one-line input loses
// them.
TEST_F(PHPPageTest, MultiLineTextsAreEditedInTextAreasAndKeepTheirLineBreaks) {
  TExportPHPPage page;
  Generate(page, "notes.php", "SELECT * FROM notes");
  tessaly::test::HeadlessBrowser browser;
  ASSERT_TRUE(browser.Found()) << browser.Error().toStdString();
  const QString edit = browser.DumpDom(Base() + "/notes.php?a=edit&recid=0");
  ASSERT_FALSE(edit.isEmpty()) << browser.Error().toStdString();
  for (const char *area : {"<textarea cols=\"36\" rows=\"4\" name=\"body\">one\ntwo\r\nthree</textarea>",
                           "<textarea cols=\"36\" rows=\"4\" name=\"doc\">a\nb</textarea>"})
    EXPECT_TRUE(edit.contains(QLatin1String(area)) ||
                edit.contains(QString::fromLatin1(area).replace("\r\n", "\n")))
        << area << "\n" << edit.toStdString();
  EXPECT_TRUE(edit.contains("<input type=\"text\" name=\"id\" value=\"1\">"))
      << edit.toStdString();
  // a value that starts with a line break keeps it in its text area
  const QString second = browser.DumpDom(Base() + "/notes.php?a=edit&recid=1");
  for (const char *area : {"name=\"body\">\nafter a break</textarea>",
                           "name=\"doc\">\r\nafter a CR LF</textarea>"})
    EXPECT_TRUE(second.contains(QLatin1String(area)) ||
                second.contains(QString::fromLatin1(area).replace("\r\n", "\n")))
        << area << "\n" << second.toStdString();

  // the text areas' contents posted back arrive unchanged
  Browser b(Base());
  const QString form = b.Get("/notes.php?a=edit&recid=0");
  b.Post("/notes.php", {{"sql", "update"},
                        {"xid", "1"},
                        {"id", "1"},
                        {"body", "one\ntwo\r\nthree"},
                        {"doc", "x\ny"},
                        {"page_token", Hidden(form, "page_token")}});
  EXPECT_EQ(Scalar("SELECT CONCAT(HEX(body), '|', HEX(doc)) FROM notes WHERE id = 1"),
            QString::fromLatin1(QByteArray("one\ntwo\r\nthree").toHex().toUpper() + "|" +
                                QByteArray("x\ny").toHex().toUpper()));
}

// Bytes are uploaded as files: a form posted without a file chosen for them
// leaves them as they are; a file sent replaces them byte for byte. A key of
// bytes travels in hex and finds its row.
TEST_F(PHPPageTest, BytesAreUploadedAsFilesAndKeptWhenNoneIsChosen) {
  for (const char *sql :
       {"CREATE TABLE files (id INT PRIMARY KEY, name VARCHAR(20), data BLOB, bin VARBINARY(8))",
        "INSERT INTO files VALUES (1, 'one', 0x00FF800D0A2041200A, 0x0A00FF20)",
        "CREATE TABLE binkey (k BINARY(4) PRIMARY KEY, note VARCHAR(10))",
        "INSERT INTO binkey VALUES (0x00FF0A20, 'a'), (0x41424344, 'b')"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql;
  TExportPHPPage page;
  Generate(page, "files.php", "SELECT * FROM files");
  Browser b(Base());
  const QString edit = b.Get("/files.php?a=edit&recid=0");
  for (const char *input : {"<input type=\"file\" name=\"data\">", "<input type=\"file\" name=\"bin\">"})
    EXPECT_TRUE(edit.contains(QLatin1String(input))) << input << "\n" << edit.toStdString();
  EXPECT_FALSE(edit.contains("name=\"data\" value=")) << edit.toStdString();
  const QString token = Hidden(edit, "page_token");
  ASSERT_EQ(token.size(), 32) << edit.toStdString();
  const QString before = Scalar("SELECT CONCAT(HEX(data), '|', HEX(bin)) FROM files WHERE id = 1");
  EXPECT_EQ(before, "00FF800D0A2041200A|0A00FF20");

  struct Case {
    const char *what;
    QList<Browser::TFile> files;
    const char *stored; // name, data and bin in hex
  } cases[] = {
      {"no file chosen", {{"data", "", {}}, {"bin", "", {}}}, "two|00FF800D0A2041200A|0A00FF20"},
      {"a file for one", {{"data", "picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)}, {"bin", "", {}}},
       "two|89504E470D0A1A0A00FF|0A00FF20"},
      {"an empty file", {{"data", "", {}}, {"bin", "empty.bin", {}}}, "two|89504E470D0A1A0A00FF|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    b.PostForm("/files.php",
               {{"sql", "update"}, {"xid", "1"}, {"id", "1"}, {"name", "two"}, {"page_token", token}},
               c.files);
    EXPECT_EQ(Scalar("SELECT CONCAT(name, '|', HEX(data), '|', IFNULL(HEX(bin), 'NULL')) FROM files "
                     "WHERE id = 1"),
              c.stored);
  }
  // an added row takes the file sent and NULL where none was chosen
  const QString add = b.Get("/files.php?a=add");
  b.PostForm("/files.php",
             {{"sql", "insert"}, {"id", "2"}, {"name", "new"}, {"page_token", Hidden(add, "page_token")}},
             {{"data", "a.bin", QByteArray("\0\n\r ", 4)}, {"bin", "", {}}});
  EXPECT_EQ(Scalar("SELECT CONCAT(name, '|', HEX(data), '|', IFNULL(HEX(bin), 'NULL')) FROM files "
                   "WHERE id = 2"),
            "new|000A0D20|NULL");

  TExportPHPPage keyed;
  Generate(keyed, "binkey.php", "SELECT * FROM binkey ORDER BY k");
  const QString form = b.Get("/binkey.php?a=edit&recid=0");
  EXPECT_EQ(Hidden(form, "xk"), "00ff0a20") << form.toStdString();
  b.PostForm("/binkey.php",
             {{"sql", "update"}, {"xk", Hidden(form, "xk")}, {"note", "edited"},
              {"page_token", Hidden(form, "page_token")}},
             {{"k", "", {}}});
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(HEX(k), '=', note) ORDER BY k) FROM binkey"),
            "00FF0A20=edited,41424344=b");
  const QString ask = b.Get("/binkey.php?a=del&recid=1");
  b.Post("/binkey.php", {{"sql", "delete"}, {"xk", Hidden(ask, "xk")}, {"page_token", Hidden(ask, "page_token")}});
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(HEX(k)) FROM binkey"), "00FF0A20");
}

// The fields a browser sends for the first form of a page: its inputs and
// text areas by the names the page gave them, the submit button left out.
QList<QPair<QString, QString>> FormFields(const QString &page) {
  QList<QPair<QString, QString>> fields;
  const QRegularExpression re(
      "<input type=\"(?:hidden|text)\" name=\"([^\"]*)\" value=\"([^\"]*)\">|"
      "<textarea[^>]* name=\"([^\"]*)\">\\n([^<]*)</textarea>");
  for (const QRegularExpressionMatch &m : re.globalMatch(page)) {
    if (m.capturedLength(1) > 0)
      fields << qMakePair(Unescape(m.captured(1)), Unescape(m.captured(2)));
    else
      fields << qMakePair(Unescape(m.captured(3)), Unescape(m.captured(4)));
  }
  return fields;
}

// Names PHP changes in what a form posts (blanks and dots) or that the page
// posts itself (the operation, a key's own field) still reach their column.
TEST_F(PHPPageTest, FormsPostEveryColumnWhateverItsName) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE odd (id INT PRIMARY KEY, `first name` VARCHAR(20), "
                          "`a.b` VARCHAR(20), `sql` VARCHAR(20), xid INT, `c[1]` INT)"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO odd VALUES (1, 'Ann', 'dot', 'query', 7, 8)"), QString());
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `odd keys` (`k 1` INT, `k.2` VARCHAR(10))"), QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO `odd keys` VALUES (1, 'a'), (2, 'b')"), QString());
  TExportPHPPage odd, keys;
  Generate(odd, "odd.php", "SELECT * FROM odd");
  Generate(keys, "keys.php", "SELECT * FROM `odd keys`");
  Browser b(Base());
  // edit: one value changed, the others posted as the form shows them
  QList<QPair<QString, QString>> fields = FormFields(b.Get("/odd.php?a=edit&recid=0"));
  ASSERT_EQ(fields.size(), 9) << b.Get("/odd.php?a=edit&recid=0").toStdString();
  for (auto &f : fields)
    if (f.second == "Ann")
      f.second = "Bea";
  b.Post("/odd.php", fields);
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(Scalar("SELECT CONCAT_WS('|', id, `first name`, `a.b`, `sql`, xid, `c[1]`) FROM odd"),
            "1|Bea|dot|query|7|8");
  // add: a new row with every value
  fields = FormFields(b.Get("/odd.php?a=add"));
  const QStringList values{"2", "Cy", "dots", "words", "9", "10"};
  int i = 0;
  for (auto &f : fields)
    if (f.first != "sql" && f.first != "page_token" && i < values.size())
      f.second = values.at(i++);
  b.Post("/odd.php", fields);
  EXPECT_EQ(Scalar("SELECT CONCAT_WS('|', id, `first name`, `a.b`, `sql`, xid, `c[1]`) FROM odd "
                   "WHERE id = 2"),
            "2|Cy|dots|words|9|10");
  // a table without a key: the edited row alone changes, then is deleted
  fields = FormFields(b.Get("/keys.php?a=edit&recid=1"));
  // the key's hidden fields come first, the text area last
  ASSERT_EQ(fields.size(), 6);
  ASSERT_EQ(fields.last().second, "b");
  fields.last().second = "bb";
  b.Post("/keys.php", fields);
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(`k 1`, `k.2` ORDER BY `k 1`) FROM `odd keys`"), "1a,2bb");
  b.Post("/keys.php", FormFields(b.Get("/keys.php?a=del&recid=0")));
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(`k 1`, `k.2` ORDER BY `k 1`) FROM `odd keys`"), "2bb");
}

// A quote in a table's or a column's name is no string to the page's
// statements: edits, inserts and deletes reach the row.
TEST_F(PHPPageTest, QuotesInNamesLeaveTheStatementsWhole) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `it's` (id INT PRIMARY KEY, `o'k` VARCHAR(20), "
                          "`say \"hi\"` VARCHAR(20), n INT)"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO `it's` VALUES (1, 'a', 'b', 2), (2, 'c', 'd', 4)"),
            QString());
  TExportPHPPage page;
  Generate(page, "quotes.php", "SELECT * FROM `it's`");
  Browser b(Base());
  QList<QPair<QString, QString>> fields = FormFields(b.Get("/quotes.php?a=edit&recid=0"));
  ASSERT_EQ(fields.size(), 7);
  for (auto &f : fields)
    if (f.second == "a")
      f.second = "it's ? :n";
  b.Post("/quotes.php", fields);
  EXPECT_EQ(b.Status, 200);
  fields = FormFields(b.Get("/quotes.php?a=add"));
  ASSERT_EQ(fields.size(), 6);
  const QStringList values{"3", "e'", "f?", "6"};
  for (int i = 0; i < values.size(); ++i)
    fields[i + 2].second = values.at(i);
  b.Post("/quotes.php", fields);
  EXPECT_EQ(b.Status, 200);
  b.Post("/quotes.php", FormFields(b.Get("/quotes.php?a=del&recid=1")));
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', id, `o'k`, `say \"hi\"`, n) "
                   "ORDER BY id SEPARATOR ',') FROM `it's`"),
            "1|it's ? :n|b|2,3|e'|f?|6");
}

// The name of the first drop-down list of a page.
QString SelectName(const QString &page) {
  const QRegularExpressionMatch m = QRegularExpression("<select name=\"([^\"]*)\">").match(page);
  return m.hasMatch() ? Unescape(m.captured(1)) : QStringLiteral("<none>");
}

// A colon before a letter, a digit or an underscore, or a question mark, in
// a table's or a column's name: the list, the record, the referenced values
// and every posted operation read and write the columns named.
TEST_F(PHPPageTest, ColonsAndQuestionMarksInNamesAreNoPlaceholders) {
  for (const char *sql :
       {"CREATE TABLE `ref:t` (`:id` INT PRIMARY KEY)", "INSERT INTO `ref:t` VALUES (1), (2)",
        "CREATE TABLE `p:q` (`:k` INT PRIMARY KEY, `:n` VARCHAR(20), `a?b` VARCHAR(20), "
        "`r:f` INT, `n:1?` VARCHAR(20), FOREIGN KEY (`r:f`) REFERENCES `ref:t` (`:id`))",
        "INSERT INTO `p:q` VALUES (1, 'one', 'uno', 1, 'i'), (2, 'two', 'dos', 2, 'ii')"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql;
  const QString rows = "SELECT GROUP_CONCAT(CONCAT_WS('|', `:k`, `:n`, `a?b`, `r:f`, `n:1?`) "
                       "ORDER BY `:k` SEPARATOR ',') FROM `p:q`";
  TExportPHPPage page, joined;
  Generate(page, "colon.php", "SELECT * FROM `p:q`");
  EXPECT_EQ(page.TableName(), "p:q");
  Generate(joined, "joined.php",
           "SELECT p.`:n`, r.`:id` FROM `p:q` p JOIN `ref:t` r ON r.`:id` = p.`r:f`");
  Browser b(Base());
  const QString list = b.Get("/colon.php");
  EXPECT_EQ(b.Status, 200) << list.toStdString();
  EXPECT_TRUE(list.contains(">uno<") && list.contains(">ii<")) << list.toStdString();
  const QString query = b.Get("/joined.php");
  EXPECT_EQ(b.Status, 200) << query.toStdString();
  EXPECT_TRUE(query.contains(">two<")) << query.toStdString();
  const QString view = b.Get("/colon.php?a=view&recid=1");
  EXPECT_TRUE(view.contains(">dos<")) << view.toStdString();
  // edit: a value and the referenced key changed
  const QString edit = b.Get("/colon.php?a=edit&recid=0");
  EXPECT_TRUE(edit.contains("<option value=\"2\">2</option>")) << edit.toStdString();
  QList<QPair<QString, QString>> fields = FormFields(edit);
  ASSERT_EQ(fields.size(), 7) << edit.toStdString();
  for (auto &f : fields)
    if (f.second == "one")
      f.second = "it's :n ? one";
  fields << qMakePair(SelectName(edit), QStringLiteral("2"));
  b.Post("/colon.php", fields);
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(Scalar(rows), "1|it's :n ? one|uno|2|i,2|two|dos|2|ii");
  // add, then delete the second record
  const QString add = b.Get("/colon.php?a=add");
  fields = FormFields(add);
  ASSERT_EQ(fields.size(), 6) << add.toStdString();
  const QStringList values{"3", "three", "tres", "iii"};
  for (int i = 0; i < values.size(); ++i)
    fields[i + 2].second = values.at(i);
  fields << qMakePair(SelectName(add), QStringLiteral("1"));
  b.Post("/colon.php", fields);
  EXPECT_EQ(b.Status, 200);
  b.Post("/colon.php", FormFields(b.Get("/colon.php?a=del&recid=1")));
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(Scalar(rows), "1|it's :n ? one|uno|2|i,3|three|tres|1|iii");
}

namespace {

// An edit posted from the edit form, of one field of a record, keeps the
// other fields as they were: bits written back as their number (not the
// bytes of its digits), floating-point values with every digit they hold,
// and the columns the server computes (generated columns, the start and end
// of a row version) left to the server, also on the add page.
TEST_F(PHPPageTest, AnEditOfOneFieldKeepsTheOthersAsTheyWere) {
  for (const char *sql :
       {"CREATE TABLE odd (id INT PRIMARY KEY, note VARCHAR(20), b1 BIT(1), b10 BIT(10), "
        "b64 BIT(64), d DOUBLE, d2 DOUBLE, f FLOAT, dec65 DECIMAL(65,30), zd DATE, "
        "twice INT AS (id * 2) VIRTUAL, kept VARCHAR(30) AS (CONCAT('n:', note)) STORED, "
        "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
        "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME (rs, re)) "
        "WITH SYSTEM VERSIONING",
        "SET sql_mode = ''",
        "INSERT INTO odd (id, note, b1, b10, b64, d, d2, f, dec65, zd) VALUES "
        "(1, 'one', 1, 513, 0xFFFFFFFFFFFFFFFF, 0.1e0 + 0.2e0, 1.7976931348623157e308, 0.1, "
        "'-99999999999999999999999999999999999.999999999999999999999999999999', '0000-00-00'), "
        "(2, 'two', 0, 0, 0x8000000000000000, 1.0000000000000002, 5e-324, -1.17549e-38, "
        "'0.000000000000000000000000000001', '2024-02-29')"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql;
  const QString values = "SELECT id, HEX(b1), HEX(b10), HEX(b64), d, d2, f, dec65, zd, twice, "
                         "kept FROM odd ORDER BY id";
  const QString before = ClientQuery(Sandbox, Scratch->Name(), values);
  TExportPHPPage page;
  Generate(page, "odd.php", "SELECT * FROM odd ORDER BY id");
  Browser b(Base());
  // the list shows each double as the server has it
  const QString list = b.Get("/odd.php");
  for (const char *shown : {">0.30000000000000004<", ">1.7976931348623157E+308<",
                            ">1.0000000000000002<", ">18446744073709551615<", ">513<"})
    EXPECT_TRUE(list.contains(QLatin1String(shown))) << shown << "\n" << list.toStdString();
  for (int recid = 0; recid < 2; ++recid) {
    QList<QPair<QString, QString>> fields =
        FormFields(b.Get(QStringLiteral("/odd.php?a=edit&recid=%1").arg(recid)));
    for (auto &[name, value] : fields)
      if (name == "note")
        value += "!";
    const QString shown = b.Post("/odd.php", fields);
    EXPECT_FALSE(shown.contains("ERROR")) << shown.toStdString();
  }
  QString expected = before;
  expected.replace("\tone\t", "\tone!\t").replace("n:one", "n:one!");
  expected.replace("\ttwo\t", "\ttwo!\t").replace("n:two", "n:two!");
  EXPECT_EQ(ClientQuery(Sandbox, Scratch->Name(), values).toStdString(), expected.toStdString());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM odd FOR SYSTEM_TIME ALL"), "4");
  // a new record: the computed columns take no value of the form
  const QString add = b.Get("/odd.php?a=add");
  const QString shown = b.Post("/odd.php", {{"sql", "insert"},
                                            {"page_token", Hidden(add, "page_token")},
                                            {"id", "3"},
                                            {"note", "new"},
                                            {"b10", "1023"},
                                            {"d", "0.30000000000000004"},
                                            {"twice", "1"},
                                            {"kept", "x"},
                                            {"rs", "2000-01-01"}});
  EXPECT_FALSE(shown.contains("ERROR")) << shown.toStdString();
  EXPECT_EQ(Scalar("SELECT CONCAT_WS('|', HEX(b10), d = 0.1e0 + 0.2e0, twice, kept) FROM odd "
                   "WHERE id = 3"),
            "3FF|1|6|n:new");
}

} // namespace

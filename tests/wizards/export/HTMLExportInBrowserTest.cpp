// An HTML export of a table of the sandbox as a browser shows it: the rows
// in their order, Unicode text as it is, and values that look like mark-up
// or scripts shown as text; none of them runs.

#include "wizards/export/ExportEngine.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "metadata/MySQLMetaDatabase.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/HeadlessBrowser.h"

#include <QTemporaryDir>
#include <QUrl>

namespace {

// The test fills a scratch database, opens a query over its table and lets the export engine write
// the rows to an HTML file in a temporary folder. A headless browser then loads that file twice,
// once for the DOM it built and once for a picture. The DOM text carries the checks on values and
// order, and the picture shows that something was painted.
class HTMLExportInBrowserTest : public DBDependTest {};

TEST_F(HTMLExportInBrowserTest, ATableWithUnicodeAndScriptLikeValuesShowsThemAsText) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  // Rows 3 and 4 would set the body's id to "ran" if their mark-up were live. Row 5 is plain and
  // comes last, so it also shows that the closing tags in row 4 did not end the table early.
  ASSERT_EQ(scratch.Exec(QStringLiteral(
                "CREATE TABLE actor (actor_id SMALLINT PRIMARY KEY, first_name VARCHAR(45), "
                "last_name VARCHAR(45)) CHARACTER SET utf8mb4; INSERT INTO actor VALUES "
                "(1, 'PENELOPE', 'GUINESS'), (2, 'Zo\u00eb', '\u00c5ngstr\u00f6m \u6f22\u5b57 "
                "\U0001F600'), (3, '<script>document.body.id=\\'ran\\'</script>', 'a & b'), "
                "(4, '<img src=x onerror=\"document.body.id=\\'ran\\'\">', '</td></tr><b>x'), "
                "(5, 'Ed', 'CHASE')")),
            QString());
  TMyDatabase *db = Connected(QStringLiteral("sakila"), scratch.Name());
  ASSERT_NE(db, nullptr);
  // The engine is given this query's address, so the query is declared first and outlives it.
  TZMySqlQuery query;
  query.SetDatabase(db->Connection());
  query.SetTransaction(db->Transaction());
  query.SetSql(QStringLiteral("SELECT * FROM actor ORDER BY actor_id"));
  query.Open();
  QTemporaryDir dir;
  TExportEngine engine;
  engine.SetExportType(aeHTML);
  engine.SetDataSet(&query);
  engine.SetFileName(dir.filePath(QStringLiteral("actor.html")));
  engine.DoExport();
  query.Close();

  tessaly::test::HeadlessBrowser browser;
  ASSERT_TRUE(browser.Found()) << browser.Error().toStdString();
  const QString url = QUrl::fromLocalFile(engine.FileName()).toString();
  const QString dom = browser.DumpDom(url);
  // An empty dump would pass every "does not contain" check below, so the test has to stop here.
  ASSERT_FALSE(dom.isEmpty()) << browser.Error().toStdString();
  // no value became an element or ran
  EXPECT_FALSE(dom.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << dom.toStdString();
  EXPECT_FALSE(dom.contains(QLatin1String("<img"), Qt::CaseInsensitive)) << dom.toStdString();
  // A script that ran would show up as a double-quoted attribute. The exported texts hold id='ran'
  // in single quotes and cannot match.
  EXPECT_FALSE(dom.contains(QLatin1String("id=\"ran\""))) << dom.toStdString();
  EXPECT_FALSE(dom.contains(QLatin1String("<b>x"))) << dom.toStdString();
  // the values as text (blanks are non-breaking on the page)
  QString text = dom;
  text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QChar(0xA0), u' ');
  // These are the serialised forms: &, < and > appear as entities, while quotes in text stay bare.
  // A value escaped twice would read &amp;lt; and fail.
  for (const QString &value :
       {QStringLiteral("PENELOPE"), QStringLiteral("Zo\u00eb"),
        QStringLiteral("\u00c5ngstr\u00f6m \u6f22\u5b57 \U0001F600"),
        QStringLiteral("&lt;script&gt;document.body.id='ran'&lt;/script&gt;"),
        QStringLiteral("a &amp; b"), QStringLiteral("&lt;/td&gt;&lt;/tr&gt;&lt;b&gt;x"),
        QStringLiteral("&lt;img src=x onerror=\"document.body.id='ran'\"&gt;")})
    EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
  // in the table's order, one row each
  EXPECT_LT(text.indexOf(QStringLiteral("PENELOPE")), text.indexOf(QStringLiteral("Zo\u00eb")));
  // A missing CHASE gives index -1, which fails this comparison too.
  EXPECT_LT(text.indexOf(QStringLiteral("Zo\u00eb")), text.indexOf(QStringLiteral("CHASE")));
  EXPECT_EQ(text.count(QStringLiteral("CHASE")), 1);
  const QImage shot =
      browser.Screenshot(url, dir.filePath(QStringLiteral("actor.png")), QSize(800, 400));
  ASSERT_FALSE(shot.isNull()) << browser.Error().toStdString();
  // A blank page would have a single colour.
  EXPECT_GE(tessaly::test::DistinctColours(shot), 4);
  tessaly::test::KeepBrowserPicture(shot, QStringLiteral("html-export-browser"));
}

} // namespace

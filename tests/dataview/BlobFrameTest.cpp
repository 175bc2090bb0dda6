/*
 * Exercises a frame that shows and edits one BLOB column of a dataset's current row, from the
 * value rules it relies on to the bytes that reach a MySQL server. A value travels from the
 * dataset through a TDataSource into the frame's stream, and from there to whichever page is
 * active: hex, text, rich, image, html or xml. Edits go the other way, from page to stream, to the
 * field by SaveChanges and to the server by the query's Post. Display tests use an in-memory
 * dataset, while tests that must prove the stored bytes use a scratch database and read the result
 * back with SQL.
 */
#include "dataview/BlobFm.h"

#include "appcore/CoreFunx.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataview/HexEditorF.h"
#include "dataview/XmlEditorF.h"
#include "editor/SQLUniMemo.h"
#include "frames/MemoEditFm.h"
#include "platform/db/DB.h"
#include "platform/ui/HexEditGrid.h"
#include "platform/ui/StatusBar.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/MemoryDataSet.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBrowser>

using tessaly::test::MemoryDataSet;
using tessaly::test::ScratchDatabase;

namespace {

// A BLOB frame over a live query of the sandbox server: the grid's data
// source, the frame's dialogs answered by the test.
struct BlobFixture {
  // Declared first so that it is built before the query and frame and destroyed after them: the
  // query holds plain pointers to the session's Database and Transact.
  MySqlTestSession session;
  TZMySqlQuery query;
  TDataSource source;
  TBlobFrame frame;
  QStringList messages;
  BlobFixture(const tessaly::test::MySqlServer &server, const QString &db) : session(server, db) {
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    // The tests edit fields and call Post on this query, so its result has to be an updatable one.
    query.SetRequestLive(true);
    source.SetDataSet(&query);
    // Messages are collected here rather than shown, so a test can assert that a save was refused
    // without a dialog waiting for an answer.
    frame.ShowMessage = [this](const QString &m) { messages << m; };
  }
  void Exec(const QString &sql) { session.Transact->ExecSql(sql); }
  // Reads the value from the server with a statement of its own, so an assertion sees what was
  // stored and not what the query still holds in its row.
  QString Scalar(const QString &sql) { return session.Transact->ExecFunc(sql, false); }
  void Open(const QString &sql) {
    query.SetSql(sql);
    query.Open();
  }
};

} // namespace

TEST(BlobRules, SizeHtmlExtensionAndUtf16) {
  // Sizes round up to whole kilobytes: 1025 bytes is one past 1 K and reads 2 K, 1024 stays at 1
  // K, and zero is not raised to 1.
  EXPECT_EQ(BlobRules::SizeText(1025), QStringLiteral("Size: 2 K"));
  EXPECT_EQ(BlobRules::SizeText(1024), QStringLiteral("Size: 1 K"));
  EXPECT_EQ(BlobRules::SizeText(0), QStringLiteral("Size: 0 K"));
  // The extension comes from the content. An XML declaration counts after leading white space and
  // in any letter case, and "mime version" gives .mht. A control byte such as 0x01 means no HTML
  // at all, yet a tab or a NUL does not. The NUL case passes its length, 14, because the literal
  // would otherwise end at the NUL.
  struct Case {
    QByteArray value;
    QString ext;
  } cases[] = {
      {"", ".htm"},
      {"  <?xml version=\"1.0\"?><a/>", ".xml"},
      {"\r\n\t<?XML version", ".xml"},
      {"mime version: 1.0", ".mht"},
      {"<html>\x01</html>", ""},
      {QByteArray("<p>\x00 a\ttab</p>", 14), ".htm"},
      {"<html><body>x</body></html>", ".htm"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(BlobRules::HtmlExtension(c.value), c.ext) << c.value.toStdString();
  // One character each of one, two and three UTF-8 bytes. In UTF-16 each takes two bytes, low byte
  // first, so U+4E2D becomes 2D 4E and the whole text 6 bytes.
  const QString text = QStringLiteral("a\u00e9\u4e2d");
  EXPECT_EQ(Utf16LeBytes(text), QByteArray("a\x00\xe9\x00\x2d\x4e", 6));
  EXPECT_EQ(FromUtf16LeBytes(Utf16LeBytes(text)), text);
  int coding;
  // The return value is the length of the mark, the number of bytes to skip before the text, and
  // the coding comes back through the second argument: 3 and 1 for UTF-8, 2 and 2 for
  // little-endian UTF-16.
  EXPECT_EQ(BlobRules::ByteOrderMark("\xEF\xBB\xBFx", coding), 3);
  EXPECT_EQ(coding, 1);
  EXPECT_EQ(BlobRules::ByteOrderMark("\xFF\xFEx", coding), 2);
  EXPECT_EQ(coding, 2);
  // A backslash separates registry keys, so the one inside the database name must be escaped; left
  // as it is, it would split the name into two nested keys.
  EXPECT_EQ(BlobRules::CharsetKey(QStringLiteral("K\\Forms\\DBForms"), QStringLiteral("my\\db"),
                                  QStringLiteral("t")),
            QStringLiteral("K\\Forms\\DBForms\\") + EscapeRegKeyName(QStringLiteral("my\\db")) +
                QStringLiteral("\\Tables\\t"));
}

// The dataset has a row but only an integer column, which the frame does not list. Opening must
// then leave no field selected and no data in the stream or the hex editor, and the image page
// reports an empty value.
TEST(BlobFrame, WithoutListedColumnsEveryViewStaysEmpty) {
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("id"), ftInteger);
  ds.AddRow({1});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.OpenBlob(&source, QString(), false);
  EXPECT_TRUE(frame.FieldNames().isEmpty());
  EXPECT_TRUE(frame.FieldName().isEmpty());
  EXPECT_TRUE(frame.Stream().isEmpty());
  EXPECT_FALSE(frame.frmHexEditor()->HasData());
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(0), QStringLiteral("(empty)"));
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(1), QStringLiteral("Size: 0 K"));
}

TEST(BlobFrame, ReopeningWithoutANameKeepsTheColumnAndWideTextIsUtf16) {
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("a"), ftBlob);
  ds.AddColumn(QStringLiteral("w"), ftWideMemo);
  // The length is given because the value starts with a NUL, and the two bytes are not valid
  // UTF-8, so a detour through text would show.
  ds.AddRow({QByteArray("\x00\xFF", 2), QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c")});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.OpenBlob(&source, QString(), true);
  EXPECT_EQ(frame.FieldNames(), (QStringList{"a", "w"}));
  EXPECT_EQ(frame.FieldName(), QStringLiteral("a"));
  EXPECT_EQ(frame.Stream(), QByteArray("\x00\xFF", 2));
  frame.SelectField(QStringLiteral("w"));
  // An empty name means "keep the current column" once one is selected; only the first open falls
  // back to the first listed column, "a".
  frame.OpenBlob(&source, QString(), true);
  EXPECT_EQ(frame.FieldName(), QStringLiteral("w"));
  EXPECT_TRUE(frame.IsUnicodeField());
  frame.SetActivePage(TBlobFrame::pgText);
  EXPECT_EQ(frame.frmBlobMemo()->Text(), QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c"));
  // A wide text column reaches the frame as UTF-16, so the character set is fixed at index 2 and
  // the choice is disabled. Going back to the plain BLOB enables it again.
  EXPECT_EQ(frame.CharsetIndex(), 2);
  EXPECT_FALSE(frame.CharsetEnabled());
  frame.SelectField(QStringLiteral("a"));
  EXPECT_TRUE(frame.CharsetEnabled());
  // Looking at a value never changes it.
  EXPECT_FALSE(frame.Modified());
}

TEST(BlobFrame, ImagePageShowsTypeAndSizeOrUnknown) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("p"), ftBlob);
  ds.AddRow({png});
  ds.AddRow({QByteArray("not a picture")});
  // Only the leading signature belongs to a metafile, the rest is filler. The type shown must
  // therefore come from the first bytes and not from decoding a picture.
  ds.AddRow({QByteArray("\xD7\xCD\xC6\x9A\x00\x00rest of a placeable metafile", 32)});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.SetActivePage(TBlobFrame::pgImage);
  frame.OpenBlob(&source, QString(), true);
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(0), QStringLiteral("Type: PngImage"));
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(1), BlobRules::SizeText(png.size()));
  ds.Next();
  // After moving to another row the test calls LoadData, which makes the frame read the value of
  // the row that is now current.
  frame.LoadData();
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(0), QStringLiteral("Type: Unknown"));
  ds.Next();
  frame.LoadData();
  EXPECT_EQ(frame.ImageStatusBar()->PanelText(0), QStringLiteral("Type: Metafile"));
}

TEST(BlobFrame, HtmlPageLoadsNothingAndKeepsItsFilePrivate) {
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("h"), ftBlob);
  // The value names a local image and carries a script, so the test can tell whether showing it
  // fetches anything from outside the value.
  ds.AddRow({QByteArray("<html><body><p>Hello</p><img src=\"file:///etc/hostname\">"
                        "<script>document.write('x')</script></body></html>")});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.SetActivePage(TBlobFrame::pgHtml);
  frame.OpenBlob(&source, QString(), true);
  EXPECT_TRUE(frame.BlobBrowser()->toPlainText().contains(QStringLiteral("Hello")));
  // The image is asked for in two ways, from the document and from the browser's own loadResource.
  // Both must come back null, as either one could otherwise read the local file.
  EXPECT_TRUE(
      frame.BlobBrowser()
          ->document()
          ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
          .isNull());
  EXPECT_TRUE(
      frame.BlobBrowser()
          ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
          .isNull());
  const QString file = frame.BrowserURL();
  ASSERT_FALSE(file.isEmpty());
  EXPECT_TRUE(file.endsWith(QStringLiteral(".htm")));
  // The check is on the directory holding the page's file. Masking with the three flags and
  // comparing with no permissions fails if even one of them is set.
  EXPECT_EQ(QFileInfo(QFileInfo(file).path()).permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  frame.SetActivePage(TBlobFrame::pgHex);
  EXPECT_FALSE(QFile::exists(file)); // leaving the page removes it
}

TEST(BlobFrame, TextEditsReachHexAtOnceAndTheColumnOnlyBySaveChanges) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  BlobFixture f(server, db.Name());
  f.Exec("CREATE TABLE b (id INT PRIMARY KEY, bl BLOB, tx LONGTEXT CHARACTER SET utf8mb4, "
         "vb VARBINARY(16))");
  f.Exec("INSERT INTO b VALUES (1, 'abc', 'x', 0x0102)");
  f.Open("SELECT * FROM b");
  f.frame.OpenBlob(&f.source, QStringLiteral("bl"), false);
  f.frame.SetActivePage(TBlobFrame::pgText);
  TSQLUniMemo *memo = f.frame.frmBlobMemo()->Memo();
  memo->append(QStringLiteral("X")); // the first change writes the column
  EXPECT_TRUE(f.frame.Modified());
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("bl"))->AsBytes(), QByteArray("abcX"));
  // Only the first change goes straight to the field, which puts the row in edit. Later ones stay
  // in the frame, so the field still holds abcX while the memo holds abcXY.
  memo->append(QStringLiteral("Y"));
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("bl"))->AsBytes(), QByteArray("abcX"));
  // Switching pages carries the memo's text into the stream that the hex page shows, and still
  // leaves the field alone until SaveChanges.
  f.frame.SetActivePage(TBlobFrame::pgHex);
  EXPECT_EQ(f.frame.frmHexEditor()->Bytes(), QByteArray("abcXY"));
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("bl"))->AsBytes(), QByteArray("abcX"));
  f.frame.SaveChanges();
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("bl"))->AsBytes(), QByteArray("abcXY"));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT bl FROM b"), QStringLiteral("abcXY"));
}

TEST(BlobFrame, TheTextPageShowsAndKeepsAValuePastItsFirstNul) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  BlobFixture f(server, db.Name());
  f.Exec("CREATE TABLE b (id INT PRIMARY KEY, bl BLOB)");
  // The bytes are "ab", a NUL, "cd", a line feed and "e". Appending X must add just 58 at the end:
  // text cut at the NUL would lose the tail, and a converted line end would turn 0A into 0D 0A.
  f.Exec("INSERT INTO b VALUES (1, 0x61620063640A65)");
  f.Open("SELECT * FROM b");
  f.frame.OpenBlob(&f.source, QStringLiteral("bl"), false);
  f.frame.SetActivePage(TBlobFrame::pgText);
  EXPECT_EQ(f.frame.frmBlobMemo()->Text(), QString::fromLatin1("ab\0cd\ne", 7));
  f.frame.frmBlobMemo()->Memo()->append(QStringLiteral("X"));
  f.frame.SaveChanges();
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT HEX(bl) FROM b"), QStringLiteral("61620063640A6558"));
}

TEST(BlobFrame, HexEditsReachTheServerExactlyAndAnEmptiedBlobIsEmpty) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  BlobFixture f(server, db.Name());
  f.Exec("CREATE TABLE b (id INT PRIMARY KEY, bl BLOB)");
  f.Exec("INSERT INTO b VALUES (1, 0x00FF00FF)");
  f.Open("SELECT * FROM b");
  f.frame.OpenBlob(&f.source, QStringLiteral("bl"), false);
  ASSERT_EQ(f.frame.Stream(), QByteArray("\x00\xFF\x00\xFF", 4));
  THexEditData &hex = f.frame.frmHexEditor()->HexEditor()->Data();
  // Two typed digits make one byte. Overwriting at offset 1 turns 00 FF 00 FF into 00 01 00 FF,
  // and inserting at offset 4, the end, adds FE, giving 000100FFFE.
  hex.MoveTo(1);
  hex.TypeHex(QLatin1Char('0'));
  hex.TypeHex(QLatin1Char('1'));
  hex.SetInsertMode(true);
  hex.MoveTo(4);
  hex.TypeHex(QLatin1Char('f'));
  hex.TypeHex(QLatin1Char('e'));
  f.frame.SaveChanges();
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT HEX(bl) FROM b"), QStringLiteral("000100FFFE"));
  f.query.Refresh();
  f.frame.LoadData();
  hex.Select(0, hex.DataSize());
  hex.DeleteSelection();
  f.frame.SaveChanges();
  f.query.Post();
  // An emptied value must be stored as zero bytes and not as NULL. With NULL the LENGTH, and so
  // the whole CONCAT, would be NULL instead of 0:0.
  EXPECT_EQ(f.Scalar("SELECT CONCAT(bl IS NULL, ':', LENGTH(bl)) FROM b"), QStringLiteral("0:0"));
}

// Through the HTTP tunnel, whose replies name no character set, a BLOB
// column is still bytes: the frame shows them and a hex edit reaches the
// server exactly (the value was read and written as text).
TEST(BlobFrame, ABlobThroughTheHttpTunnelIsEditedAsItsBytes) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ScratchDatabase db(server);
  {
    // The table is made over a direct connection, closed at the end of this block, so that only
    // the frame's reading and writing depend on the tunnel.
    MySqlTestSession direct(server, db.Name());
    direct.Transact->ExecSql("CREATE TABLE b (id INT PRIMARY KEY, bl BLOB, lb LONGBLOB)");
    // Neither value is valid UTF-8, so decoding it as text anywhere on the way would change its
    // bytes.
    direct.Transact->ExecSql("INSERT INTO b VALUES (1, 0x00FF80E9C3, 0x9D8FFE)");
  }
  MySqlTestSession session(server, db.Name(), myctUtf8mb4, false);
  // The proxy has to be set before Connect, which is why the session is connected by hand here.
  session.Database->SetHttpProxyEnable(true);
  session.Database->SetHttpProxy(url);
  session.Transact->Connect();
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetRequestLive(true);
  TDataSource source;
  source.SetDataSet(&query);
  TBlobFrame frame;
  QStringList messages;
  frame.ShowMessage = [&messages](const QString &m) { messages << m; };
  query.SetSql("SELECT * FROM b");
  query.Open();
  for (const char *column : {"bl", "lb"}) {
    SCOPED_TRACE(column);
    frame.OpenBlob(&source, QString::fromLatin1(column), false);
    EXPECT_FALSE(frame.IsUnicodeField());
    THexEditData &hex = frame.frmHexEditor()->HexEditor()->Data();
    hex.SetInsertMode(true);
    hex.MoveTo(hex.DataSize());
    hex.TypeHex(QLatin1Char('a'));
    hex.TypeHex(QLatin1Char('0'));
    frame.SaveChanges();
    query.Post();
    frame.CloseBlob();
  }
  // A fresh direct session reads the result, so a mistake made by the tunnel in both directions
  // cannot cancel itself out.
  MySqlTestSession check(server, db.Name());
  EXPECT_EQ(check.Transact->ExecFunc("SELECT CONCAT(HEX(bl), ':', HEX(lb)) FROM b", false),
            QStringLiteral("00FF80E9C3A0:9D8FFEA0"));
  EXPECT_EQ(messages, QStringList());
}

TEST(BlobFrame, OddLengthWideValueIsRefusedAndTheColumnKept) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  BlobFixture f(server, db.Name());
  f.Exec("CREATE TABLE b (id INT PRIMARY KEY, tx LONGTEXT CHARACTER SET utf8mb4)");
  // The two characters fill four bytes as UTF-16. Adding 41 makes five, which is no whole number
  // of UTF-16 units, so the save is refused with a message and the field keeps its text.
  f.Exec(QString::fromUtf8("INSERT INTO b VALUES (1, 'h\xC3\xA9')"));
  f.Open("SELECT * FROM b");
  f.frame.OpenBlob(&f.source, QStringLiteral("tx"), false);
  ASSERT_TRUE(f.frame.IsUnicodeField());
  THexEditData &hex = f.frame.frmHexEditor()->HexEditor()->Data();
  hex.SetInsertMode(true);
  hex.MoveTo(hex.DataSize());
  hex.TypeHex(QLatin1Char('4'));
  hex.TypeHex(QLatin1Char('1'));
  f.frame.SaveChanges();
  ASSERT_FALSE(f.messages.isEmpty());
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("tx"))->AsString(), QStringLiteral("h\u00e9"));
  // Typing goes on after the 41 that the refused save left in the editor. The added 00 completes
  // the pair 41 00, the letter A, and the six bytes can be saved.
  hex.TypeHex(QLatin1Char('0'));
  hex.TypeHex(QLatin1Char('0'));
  f.frame.SaveChanges();
  EXPECT_EQ(f.query.FieldByName(QStringLiteral("tx"))->AsString(), QStringLiteral("h\u00e9A"));
}

TEST(BlobFrame, AFileLargerThanTheColumnWarnsAndCancelChangesNothing) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  BlobFixture f(server, db.Name());
  f.Exec("CREATE TABLE b (id INT PRIMARY KEY, vb VARBINARY(4))");
  f.Exec("INSERT INTO b VALUES (1, 0x0102)");
  f.Open("SELECT * FROM b");
  f.frame.OpenBlob(&f.source, QStringLiteral("vb"), false);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("big.bin"));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("0123456789");
  file.close();
  QString warning;
  // Answering false stands for Cancel. The stream, the modified flag and the dataset's browse
  // state must all be as before, so the question has to come before anything is touched.
  f.frame.ConfirmOkCancel = [&](const QString &m) {
    warning = m;
    return false;
  };
  f.frame.LoadFromFile(name);
  EXPECT_EQ(warning, QStringLiteral("The file size (10) is more than the field size (4). Data "
                                    "will be truncated on posting the record."));
  EXPECT_EQ(f.frame.Stream(), QByteArray("\x01\x02"));
  EXPECT_FALSE(f.frame.Modified());
  EXPECT_EQ(f.query.State(), dsBrowse);
  f.frame.ConfirmOkCancel = [](const QString &) { return true; };
  f.frame.LoadFromFile(name);
  // Once confirmed, all ten bytes are loaded although the column takes four: the frame itself cuts
  // nothing, and the warning speaks of posting.
  EXPECT_EQ(f.frame.Stream(), QByteArray("0123456789"));
  EXPECT_EQ(f.frame.frmHexEditor()->Bytes(), QByteArray("0123456789"));
  EXPECT_TRUE(f.frame.Modified());
}

// Loads text mixed with an element, which must parse without showing the error list. Moving on to
// the hex page then has to leave the original bytes, not a reformatted document.
TEST(BlobFrame, XmlPageEditsWriteBackAsXml) {
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("x"), ftBlob);
  ds.AddRow({QByteArray("<a>x<b/>y</a>")});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.SetActivePage(TBlobFrame::pgXml);
  frame.OpenBlob(&source, QString(), true);
  ASSERT_EQ(frame.frmXmlEditor()->Decoder().Root().ChildCount(), 1);
  EXPECT_TRUE(frame.frmXmlEditor()->edErrors()->isHidden());
  frame.SetActivePage(TBlobFrame::pgHex);
  EXPECT_EQ(frame.Stream(), QByteArray("<a>x<b/>y</a>")); // unchanged by looking
}

#include "tests/support/WindowShots.h"

TEST(BlobFrame, PagesShowWithoutCutTexts) {
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  MemoryDataSet ds;
  ds.AddColumn(QStringLiteral("data"), ftBlob);
  ds.AddRow({png});
  ds.Open();
  ds.First();
  TDataSource source;
  source.SetDataSet(&ds);
  TBlobFrame frame;
  frame.resize(760, 420);
  frame.show();
  frame.OpenBlob(&source, QString(), false);
  // Indexed by page number to name the screenshots, so the order must follow the frame's pages.
  const char *names[] = {"hex", "text", "rich", "image", "html", "xml"};
  for (int page = 0; page < 6; ++page) {
    frame.SetActivePage(page);
    EXPECT_TRUE(ClippedTexts(&frame).isEmpty()) << ClippedTexts(&frame).join(", ").toStdString();
    Shoot(&frame, QStringLiteral("blob-") + QLatin1String(names[page]));
  }
  // The PNG bytes are neither text nor markup, so a page that wrote back its own reading of them
  // would be caught here.
  EXPECT_EQ(frame.Stream(), png); // looking at every page changed nothing
}

#include "appcore/MyServer.h"
#include "platform/registry/Registry.h"

TEST(BlobFrame, CharsetChoiceIsStoredPerTable) {
  TMyServer server; // the server kind names the per-database forms key
  QWidget form;
  TBarManager manager(&form);
  TBar *bar = manager.AddBar(QStringLiteral("BlobTextBar"), QStringLiteral("Text"));
  {
    // The block ends this frame before the second one is made, so the choice can only survive
    // through the registry.
    TBlobFrame frame;
    frame.SetBarManager(&manager);
    // The first name contains a backslash, so the stored key also depends on the escaping done by
    // CharsetKey.
    frame.SetTable(QStringLiteral("local\\one"), QStringLiteral("db.t"));
    frame.CreateBlobTextBarItems(bar->ItemLinks(), 0);
    EXPECT_EQ(frame.TextBar(), bar);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(frame.CharsetIndex(), 0);
    frame.SetCharsetIndex(1);
    // The bar outlives the frame, so the items the frame put on it are taken off while the frame
    // still exists.
    frame.FreeBlobTextBarItems(bar->ItemLinks());
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(BlobRules::CharsetKey(
      server.GetDBFormsKey(), QStringLiteral("local\\one"), QStringLiteral("db.t"))));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("BlobCharset")), 1);
  TBlobFrame again;
  again.SetBarManager(&manager);
  again.SetTable(QStringLiteral("local\\one"), QStringLiteral("db.t"));
  again.CreateBlobTextBarItems(bar->ItemLinks(), 0);
  // This frame never had its character set chosen; the 1 is what the first frame stored for the
  // same table, where a new table started at 0.
  EXPECT_EQ(again.CharsetIndex(), 1);
  again.FreeBlobTextBarItems(bar->ItemLinks());
}

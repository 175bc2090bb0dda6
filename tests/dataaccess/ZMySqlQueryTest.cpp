#include "dataaccess/dataset/ZMySqlDateTimeField.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/rtl/Variants.h"
#include "QtPrinters.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/dataaccess/SandboxSshForward.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QThread>

#include <charconv>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/prctl.h>

using tessaly::test::ScratchDatabase;

namespace {

// Finished statements seen by the monitor list that begin with a marker.
struct SeenStatements {
  TZMonitor monitor;
  QStringList sql;
  QString marker;
  SeenStatements(TZTransact *transact, const QString &Marker) : marker(Marker) {
    monitor.OnMonitorEvent = [this](const QString &s, const QString &, const QString &,
                                    bool started, double, int, int) {
      if (!started && s.startsWith(marker))
        sql << s;
    };
    monitor.SetTransaction(transact);
  }
};

struct MyFixture {
  MySqlTestSession session;
  TZMySqlQuery query;
  MyFixture(const tessaly::test::MySqlServer &server, const QString &db) : session(server, db) {
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    query.SetRequestLive(true);
  }
  QString Scalar(const QString &sql) { return session.Transact->ExecFunc(sql, false); }
  void Exec(const QString &sql) { session.Transact->ExecSql(sql); }
};

QString Hex(const QByteArray &b) {
  return QString::fromLatin1(b.toHex().toUpper());
}

// A session on the scratch database through the sandbox PHP server's
// tunnel script.
std::unique_ptr<MySqlTestSession> HttpTunnelSession(const tessaly::test::MySqlServer &server,
                                                    const QString &db, const QString &url) {
  auto s = std::make_unique<MySqlTestSession>(server, db, myctUtf8mb4, false);
  s->Database->SetHttpProxyEnable(true);
  s->Database->SetHttpProxy(url);
  s->Transact->Connect();
  return s;
}

// The rows of a statement as the dataset reads them, a field's text or NULL.
QStringList DatasetRows(MySqlTestSession &session, const QString &sql) {
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetSql(sql);
  query.Open();
  QStringList rows;
  for (; !query.Eof(); query.Next()) {
    QStringList values;
    for (int i = 0; i < query.FieldCount(); ++i) {
      TField *field = query.Fields()->Fields(i);
      QString text = field->IsNull() ? QStringLiteral("NULL") : field->AsString();
      if (text.size() > 200)
        text = QStringLiteral("%1 characters, SHA-1 %2")
                   .arg(text.size())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()));
      values << text;
    }
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

} // namespace

// Every column type is edited through its field and posted; the server then
// holds exactly the value given.
TEST(ZMySqlQuery, EditsEveryColumnTypeAndTheServerHoldsExactlyTheNewValue) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE every (id INT AUTO_INCREMENT PRIMARY KEY, ti TINYINT, si SMALLINT, "
         "mi MEDIUMINT, i INT, bi BIGINT, bu BIGINT UNSIGNED, fl FLOAT, dbl DOUBLE, "
         "de DECIMAL(65,30), b64 BIT(64), b10 BIT(10), ch CHAR(10), vc VARCHAR(50), tx TEXT, "
         "bn BINARY(4), vb VARBINARY(16), bl BLOB, en ENUM('a','b'), st SET('x','y'), d DATE, "
         "t TIME, t6 TIME(6), dt DATETIME(6), ts TIMESTAMP(3) NULL, y YEAR) "
         "CHARACTER SET utf8mb4");
  f.Exec("INSERT INTO every (ti) VALUES (1)");
  f.query.SetSql("SELECT * FROM every");
  f.query.Open();
  ASSERT_EQ(f.query.RecordCount(), 1);

  const QString utf = QString::fromUtf8("Grüße 😀 日本語 ok");
  const QByteArray nulBytes("\x00\xff\x00z\x00", 5);
  struct Case {
    const char *column;
    std::function<void(TField *)> set;
    QString serverExpr; // over the column, as text
    QString expected;
  };
  const std::vector<Case> cases = {
      {"ti", [](TField *x) { x->SetAsInteger(-128); }, "ti", "-128"},
      {"si", [](TField *x) { x->SetAsInteger(32767); }, "si", "32767"},
      {"mi", [](TField *x) { x->SetAsInteger(-8388608); }, "mi", "-8388608"},
      {"i", [](TField *x) { x->SetAsInteger(2147483647); }, "i", "2147483647"},
      {"bi", [](TField *x) { x->SetAsLargeInt(-9223372036854775807LL - 1); }, "bi",
       "-9223372036854775808"},
      {"bu", [](TField *x) { x->SetAsString("18446744073709551615"); }, "bu",
       "18446744073709551615"},
      {"fl", [](TField *x) { x->SetAsFloat(1.5); }, "fl", "1.5"},
      {"dbl", [](TField *x) { x->SetAsFloat(0.1); }, "dbl", "0.1"},
      {"de",
       [](TField *x) {
         x->SetAsString("-12345678901234567890123456789012345.123456789012345678901234567891");
       },
       "de", "-12345678901234567890123456789012345.123456789012345678901234567891"},
      {"b64", [](TField *x) { x->SetAsString("18446744073709551615"); }, "CAST(b64 AS UNSIGNED)",
       "18446744073709551615"},
      {"b10", [](TField *x) { x->SetAsInteger(513); }, "b10+0", "513"},
      {"ch", [](TField *x) { x->SetAsString("it's \\ ok"); }, "ch", "it's \\ ok"},
      {"vc", [&](TField *x) { x->SetAsString(utf); }, "HEX(vc)", Hex(utf.toUtf8())},
      {"tx", [](TField *x) { x->SetAsString("line 1\nline 2\r\n\ttab"); }, "HEX(tx)",
       Hex("line 1\nline 2\r\n\ttab")},
      {"bn", [](TField *x) { x->SetAsBytes(QByteArray("a\x00", 2)); }, "HEX(bn)", "61000000"},
      {"vb", [&](TField *x) { x->SetAsBytes(nulBytes); }, "HEX(vb)", Hex(nulBytes)},
      {"bl", [&](TField *x) { x->SetAsBytes(nulBytes + nulBytes); }, "HEX(bl)",
       Hex(nulBytes + nulBytes)},
      {"en", [](TField *x) { x->SetAsString("b"); }, "en", "b"},
      {"st", [](TField *x) { x->SetAsString("x,y"); }, "st", "x,y"},
      {"d", [](TField *x) { x->SetAsString("2024-02-29"); }, "d", "2024-02-29"},
      {"t", [](TField *x) { x->SetAsString("-838:59:59"); }, "t", "-838:59:59"},
      {"t6", [](TField *x) { x->SetAsString("100:00:00.000001"); }, "t6", "100:00:00.000001"},
      {"dt", [](TField *x) { x->SetAsString("2024-05-06 07:08:09.654321"); }, "dt",
       "2024-05-06 07:08:09.654321"},
      {"ts", [](TField *x) { x->SetAsString("2021-03-04 05:06:07.125"); }, "ts",
       "2021-03-04 05:06:07.125"},
      {"y", [](TField *x) { x->SetAsInteger(2155); }, "y", "2155"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.column);
    TField *field = f.query.FieldByName(c.column);
    ASSERT_NE(field, nullptr);
    f.query.Edit();
    c.set(field);
    f.query.Post();
    EXPECT_EQ(f.Scalar(QStringLiteral("SELECT %1 FROM every").arg(c.serverExpr)), c.expected);
  }
  // And what the fields read back after a fresh open.
  f.query.Close();
  f.query.Open();
  EXPECT_EQ(f.query.FieldByName("bu")->AsString(), QStringLiteral("18446744073709551615"));
  EXPECT_EQ(f.query.FieldByName("b64")->AsLargeInt(), -1); // all 64 bits set
  EXPECT_EQ(f.query.FieldByName("b10")->AsInteger(), 513);
  EXPECT_EQ(f.query.FieldByName("vc")->AsString(), utf);
  EXPECT_EQ(f.query.FieldByName("bn")->AsBytes(), QByteArray("a\x00\x00\x00", 4));
  EXPECT_EQ(f.query.FieldByName("vb")->AsBytes(), nulBytes);
  EXPECT_EQ(f.query.FieldByName("de")->AsString(),
            QStringLiteral("-12345678901234567890123456789012345.123456789012345678901234567891"));
  auto *year = dynamic_cast<TZMySqlIntegerField *>(f.query.FieldByName("y"));
  ASSERT_NE(year, nullptr);
  EXPECT_TRUE(year->IsYear());
  EXPECT_FALSE(dynamic_cast<TZMySqlIntegerField *>(f.query.FieldByName("i"))->IsYear());
}

// The tunnel script runs on PHP, whose native driver turns a BIT value into
// the decimal text of the bytes the server sent. BIT columns, expressions
// over them and the rows of a UNION read through the tunnel as they read
// directly, and a BIT value edited through the tunnel reaches the server.
// (An expression's number of more than eight digits comes to the script
// as 0 from that driver and cannot be read through it: the rows below keep
// the expressions' numbers shorter.)
TEST(ZMySqlQuery, BitValuesReadAndPostThroughTheHttpTunnelAsThroughADirectSession) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE bt (id INT PRIMARY KEY, b1 BIT(1), b8 BIT(8), b10 BIT(10), b64 BIT(64))");
  f.Exec("INSERT INTO bt VALUES (1, 0, 0, 0, 0), (2, 1, 1, 1, 1), (3, 1, 5, 5, 5), "
         "(4, 1, 255, 1023, 255), (5, 1, 48, 48, 99999999), (6, NULL, NULL, NULL, NULL), "
         "(7, 1, 128, 512, 9223372036854775808), (8, 0, 8, 8, 18446744073709551615)");
  const char *expressions[] = {"#",
                               "(SELECT # FROM bt i WHERE i.id = o.id)",
                               "COALESCE(#)",
                               "CASE WHEN o.id > 0 THEN # END",
                               "IFNULL(#, #)",
                               "(SELECT MAX(#) FROM bt i WHERE i.id = o.id)"};
  QStringList statements;
  for (const char *column : {"b1", "b8", "b10", "b64"}) {
    for (const char *e : expressions)
      statements << QStringLiteral("SELECT CAST(# AS UNSIGNED) AS n, %1 AS v FROM bt o %2 "
                                   "ORDER BY id")
                        .arg(QLatin1String(e), QLatin1String(column) == QLatin1String("b64") &&
                                                       QLatin1String(e) != QLatin1String("#")
                                                   ? QLatin1String("WHERE id < 7")
                                                   : QLatin1String())
                        .replace(QLatin1String("#"), QLatin1String(column));
    statements << QStringLiteral("SELECT CAST(# AS UNSIGNED) AS n, # AS v FROM bt "
                                 "UNION ALL SELECT CAST(# AS UNSIGNED), # FROM bt")
                      .replace(QLatin1String("#"), QLatin1String(column));
  }
  statements << QStringLiteral("SELECT * FROM bt ORDER BY id");
  std::unique_ptr<MySqlTestSession> tunnel = HttpTunnelSession(server, db.Name(), url);
  for (const QString &sql : statements) {
    SCOPED_TRACE(sql.toStdString());
    const QStringList direct = DatasetRows(f.session, sql);
    ASSERT_EQ(direct.size(), sql.contains(QLatin1String("UNION"))    ? 16
                             : sql.contains(QLatin1String("id < 7")) ? 6
                                                                     : 8);
    EXPECT_EQ(DatasetRows(*tunnel, sql).join('\n').toStdString(), direct.join('\n').toStdString());
    if (sql.contains(QLatin1String(" AS n"))) {
      for (const QString &row : direct)
        EXPECT_EQ(row.section('|', 0, 0), row.section('|', 1, 1));
    }
  }

  // Edited through the tunnel: the server holds the numbers given.
  TZMySqlQuery query;
  query.SetDatabase(tunnel->Database.get());
  query.SetTransaction(tunnel->Transact.get());
  query.SetRequestLive(true);
  query.SetSql(QStringLiteral("SELECT * FROM bt WHERE id = 4"));
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("b8")->AsString(), QStringLiteral("255"));
  query.Edit();
  query.FieldByName("b1")->SetAsString("0");
  query.FieldByName("b8")->SetAsString("254");
  query.FieldByName("b10")->SetAsString("513");
  query.FieldByName("b64")->SetAsString("18446744073709551614");
  query.Post();
  EXPECT_EQ(f.Scalar("SELECT CONCAT_WS(' ', b1 + 0, b8 + 0, b10 + 0, CAST(b64 AS UNSIGNED)) "
                     "FROM bt WHERE id = 4"),
            QStringLiteral("0 254 513 18446744073709551614"));
  query.Close();
  query.Open();
  EXPECT_EQ(query.FieldByName("b64")->AsString(), QStringLiteral("18446744073709551614"));
  EXPECT_EQ(query.FieldByName("b10")->AsString(), QStringLiteral("513"));
}

// Every kind of value reads through the HTTP tunnel and through an SSH
// forward as it reads directly, and an edit posted through either reaches
// the server as it does directly. A server's error comes back with its
// text.
TEST(ZMySqlQuery, EveryKindOfValueReadsAndPostsThroughEitherTunnelAsThroughADirectSession) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TESSALY_REQUIRE_SSHD(ssh);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  SandboxSshForward forward(ssh, server);
  ASSERT_GT(forward.Server().Port, 0);
  const QString columns = QStringLiteral(
      "d DATE, dt DATETIME, t TIME, t6 TIME(6), dt6 DATETIME(6), ts TIMESTAMP(3) NULL, y YEAR, "
      "fl FLOAT, db DOUBLE, de DECIMAL(65,30), bu BIGINT UNSIGNED, bi BIGINT, ch CHAR(10), "
      "vc VARCHAR(20), bn BINARY(4), vb VARBINARY(10), bl BLOB, l1 VARCHAR(10) CHARACTER SET "
      "latin1, u8 VARCHAR(10), js JSON, g GEOMETRY, e ENUM('', 'a', 'b'), st SET('x', 'y'), "
      "b8 BIT(8), tx MEDIUMTEXT");
  const QString fill = QStringLiteral(
      "INSERT INTO k VALUES "
      "(1, '0000-00-00', '0000-00-00 00:00:00', '-838:59:59', '-838:59:59.999999', "
      "'2024-05-06 07:08:09.123456', '0000-00-00 00:00:00.000', 2155, 1.1, 1e308, "
      "-12345678901234567890123456789012345.123456789012345678901234567891, "
      "18446744073709551615, -9223372036854775808, 'ab  ', 'ab  ', 0x00410000, 0x00, "
      "0x0027225C0D0A00, _latin1 0xE4F6FC, _utf8mb4 0x78F09F988079, '{\"a\": [1, \"x\"]}', "
      "ST_GeomFromText('POINT(1 2)'), '', 'x,y', 255, 'short'), "
      "(2, '2024-02-29', '1000-01-01 00:00:00', '838:59:59', '00:00:00.000001', "
      "'9999-12-31 23:59:59.999999', '2038-01-19 03:14:07.999', 1901, -3.4e38, -1e-308, "
      "0.000000000000000000000000000001, 0, 9223372036854775807, '', ' ', 0x00000000, '', '', "
      "'', '', '[]', NULL, 'b', '', 0, REPEAT(_utf8mb4 'line \u00e9\r\n', 100000)), "
      "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  // The server's view of the rows, byte for byte.
  const QString snapshot = QStringLiteral(
      "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(d, 'N'), IFNULL(dt, 'N'), IFNULL(t, 'N'), "
      "IFNULL(t6, 'N'), IFNULL(dt6, 'N'), IFNULL(ts, 'N'), IFNULL(y, 'N'), IFNULL(CAST(fl AS "
      "CHAR), 'N'), "
      "IFNULL(CAST(db AS CHAR), 'N'), IFNULL(de, 'N'), IFNULL(bu, 'N'), IFNULL(bi, 'N'), "
      "IFNULL(HEX(ch), 'N'), IFNULL(HEX(vc), 'N'), IFNULL(HEX(bn), 'N'), IFNULL(HEX(vb), 'N'), "
      "IFNULL(HEX(bl), 'N'), IFNULL(HEX(l1), 'N'), IFNULL(HEX(u8), 'N'), IFNULL(js, 'N'), "
      "IFNULL(ST_AsText(g), 'N'), IFNULL(HEX(e), 'N'), IFNULL(st, 'N'), IFNULL(b8 + 0, 'N'), "
      "IFNULL(MD5(tx), 'N')) ORDER BY id SEPARATOR '\n') FROM k");
  const QString longText = QString::fromUtf8("\xc3\xa9 \\ ' \"\r\n").repeated(150000);
  struct Edit {
    const char *column;
    std::function<void(TField *)> set;
  };
  const std::vector<Edit> edits = {
      {"d", [](TField *x) { x->SetAsString("2024-02-29"); }},
      {"dt", [](TField *x) { x->SetAsString("2024-05-06 07:08:09"); }},
      {"t", [](TField *x) { x->SetAsString("-838:59:59"); }},
      {"t6", [](TField *x) { x->SetAsString("-100:00:00.000001"); }},
      {"dt6", [](TField *x) { x->SetAsString("2024-05-06 07:08:09.654321"); }},
      {"ts", [](TField *x) { x->SetAsString("2021-03-04 05:06:07.125"); }},
      {"y", [](TField *x) { x->SetAsInteger(1901); }},
      {"fl", [](TField *x) { x->SetAsString("-3.40282e38"); }},
      {"db", [](TField *x) { x->SetAsString("1e308"); }},
      {"de",
       [](TField *x) {
         x->SetAsString("-12345678901234567890123456789012345.123456789012345678901234567891");
       }},
      {"bu", [](TField *x) { x->SetAsString("18446744073709551615"); }},
      {"bi", [](TField *x) { x->SetAsString("-9223372036854775808"); }},
      {"ch", [](TField *x) { x->SetAsString("ab  "); }},
      {"vc", [](TField *x) { x->SetAsString("ab  "); }},
      {"bn", [](TField *x) { x->SetAsBytes(QByteArray("\0A\0", 3)); }},
      {"vb", [](TField *x) { x->SetAsBytes(QByteArray(1, '\0')); }},
      {"bl", [](TField *x) { x->SetAsBytes(QByteArray("\0'\"\\\r\n\0", 7)); }},
      {"l1", [](TField *x) { x->SetAsString(QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc")); }},
      {"u8", [](TField *x) { x->SetAsString(QString::fromUtf8("x\xf0\x9f\x98\x80y")); }},
      {"js", [](TField *x) { x->SetAsString("{\"a\": [1, \"x\\\"y\"]}"); }},
      {"e", [](TField *x) { x->SetAsString(""); }},
      {"st", [](TField *x) { x->SetAsString("x,y"); }},
      {"b8", [](TField *x) { x->SetAsString("200"); }},
      {"tx", [&](TField *x) { x->SetAsString(longText); }},
  };
  QMap<QString, QStringList> seen;
  for (const char *route : {"direct", "HTTP tunnel", "SSH tunnel"}) {
    SCOPED_TRACE(route);
    f.Exec("DROP TABLE IF EXISTS k");
    f.Exec(QStringLiteral("CREATE TABLE k (id INT PRIMARY KEY, %1) CHARACTER SET utf8mb4")
               .arg(columns));
    f.Exec("SET SESSION sql_mode = ''");
    f.Exec(fill);
    f.Exec("SET SESSION sql_mode = DEFAULT");
    std::unique_ptr<MySqlTestSession> session =
        route == std::string("HTTP tunnel") ? HttpTunnelSession(server, db.Name(), url)
        : route == std::string("SSH tunnel")
            ? std::make_unique<MySqlTestSession>(forward.Server(), db.Name())
            : std::make_unique<MySqlTestSession>(server, db.Name());
    QStringList &out = seen[QLatin1String(route)];
    out << DatasetRows(*session, QStringLiteral("SELECT * FROM k ORDER BY id"));
    // Expressions: what the result alone says of their kind.
    out << DatasetRows(*session, QStringLiteral("SELECT CAST(de AS DECIMAL(20,3)), de / 7, "
                                                "CAST(dt6 AS DATETIME(3)), CAST(t6 AS TIME(2)), "
                                                "SEC_TO_TIME(1.25), CAST(ts AS DATETIME(1)), "
                                                "CAST(NULL AS DATETIME(4)), CAST(t AS TIME) FROM k "
                                                "ORDER BY id"));
    {
      TZMySqlQuery query;
      query.SetDatabase(session->Database.get());
      query.SetTransaction(session->Transact.get());
      query.SetRequestLive(true);
      query.SetSql(QStringLiteral("SELECT * FROM k WHERE id = 3"));
      query.Open();
      ASSERT_EQ(query.RecordCount(), 1);
      for (const Edit &e : edits) {
        SCOPED_TRACE(e.column);
        query.Edit();
        e.set(query.FieldByName(QLatin1String(e.column)));
        EXPECT_NO_THROW(query.Post());
      }
    }
    out << f.Scalar(snapshot).split(QLatin1Char('\n'));
    out << DatasetRows(*session, QStringLiteral("SELECT * FROM k WHERE id = 3"));
    try {
      session->Transact->ExecSql(QStringLiteral("SELECT * FROM nosuch"));
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      out << (e.Message().contains(QLatin1String("nosuch' doesn't exist"))
                  ? QStringLiteral("the server's error")
                  : e.Message());
    }
  }
  EXPECT_EQ(seen.value("HTTP tunnel").join('\n').toStdString(),
            seen.value("direct").join('\n').toStdString());
  EXPECT_EQ(seen.value("SSH tunnel").join('\n').toStdString(),
            seen.value("direct").join('\n').toStdString());
  // What the direct session read and wrote is what the server holds.
  const QStringList direct = seen.value("direct");
  ASSERT_EQ(direct.size(), 11);
  EXPECT_EQ(direct.at(3).toStdString(),
            "-99999999999999999.999|"
            "-1763668414462081127160493827001763.5890652555731922398430335096987143|"
            "6 May 2024 07:08:09.123|-838:59:59.99|00:00:01.25|"
            "0000-00-00 00:00:00.0|NULL|-838:59:59");
  EXPECT_EQ(direct.at(8).toStdString(),
            "3|2024-02-29|2024-05-06 07:08:09|-838:59:59|-100:00:00.000001|"
            "2024-05-06 07:08:09.654321|2021-03-04 05:06:07.125|1901|-3.40282e38|1e308|"
            "-12345678901234567890123456789012345.123456789012345678901234567891|"
            "18446744073709551615|-9223372036854775808|6162|61622020|00410000|00|0027225C0D0A00|"
            "E4F6FC|78F09F988079|{\"a\": [1, \"x\\\"y\"]}|N||x,y|200|"
            "20a25cb97f458f3d79f5d162931f0afe");
  EXPECT_EQ(direct.at(10).toStdString(), "the server's error");
}

// A keyless row is found again by all its values: a BINARY(4) holding two
// bytes, floats with and without a scale.
TEST(ZMySqlQuery, KeylessRowsAreFoundByPaddedBinaryAndFloatValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE kl (bn BINARY(4), fl FLOAT, f2 FLOAT(7,2), dbl DOUBLE, dt DATETIME(6), "
         "note VARCHAR(10))");
  f.Exec("INSERT INTO kl VALUES ('ab', 1.1, 2.25, 1e-7, '2020-01-02 03:04:05.000006', 'old')");
  f.query.SetSql("SELECT * FROM kl");
  f.query.Open();
  SeenStatements seen(f.session.Transact.get(), "UPDATE");
  f.query.Edit();
  f.query.FieldByName("note")->SetAsString("new");
  f.query.Post(); // raises when the UPDATE finds no row
  EXPECT_EQ(f.Scalar("SELECT note FROM kl"), QStringLiteral("new"));
  ASSERT_FALSE(seen.sql.isEmpty());
  const QString update = seen.sql.first();
  ASSERT_TRUE(update.startsWith("UPDATE")) << update.toStdString();
  EXPECT_TRUE(update.contains("0x61620000")) << update.toStdString();
  EXPECT_TRUE(update.contains("CAST(`fl` AS CHAR)")) << update.toStdString();
  EXPECT_TRUE(update.contains("ROUND(`f2`,2)")) << update.toStdString();
  EXPECT_TRUE(update.contains("`dt` = '2020-01-02 03:04:05.000006'")) << update.toStdString();
}

// Date and time values go through both field families (server text, and
// the SQL date-time record with moGridDateTime) into another table, by
// text and by Variant: the server then holds the same values.
TEST(ZMySqlQuery, DateAndTimeValuesRoundTripUnchanged) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
  const QString columns = "id INT PRIMARY KEY, d DATE, t TIME, t3 TIME(3), dt0 DATETIME, "
                          "dt1 DATETIME(1), dt2 DATETIME(2), dt3 DATETIME(3), dt4 DATETIME(4), "
                          "dt5 DATETIME(5), dt6 DATETIME(6), ts TIMESTAMP(6) NULL, y YEAR";
  f.Exec("CREATE TABLE src (" + columns + ")");
  f.Exec("INSERT INTO src VALUES "
         "(1, '2024-01-05', '13:00:00', '23:59:59.999', '2021-03-04 05:06:07', "
         "'2021-03-04 05:06:07.1', '2021-03-04 05:06:07.12', '2021-03-04 05:06:07.123', "
         "'2021-03-04 05:06:07.1234', '2021-03-04 05:06:07.12345', '2021-03-04 05:06:07.123456', "
         "'2038-01-19 03:14:07.999999', 2024),"
         "(2, '0000-00-00', '00:00:00', '-838:59:59.000', '0000-00-00 00:00:00', "
         "'0000-00-00 00:00:00.0', '1000-01-01 00:00:00.01', '9999-12-31 23:59:59.999', "
         "'0000-00-00 00:00:00.0000', '2024-02-30 00:00:00.00001', '0000-00-00 00:00:00.000000', "
         "'1970-01-01 00:00:01.000001', 0),"
         "(3, '2024-02-30', '838:59:59', '100:00:00.5', '2021-00-00 00:00:00', "
         "'2024-04-31 12:00:00.9', NULL, NULL, NULL, NULL, '2021-13-01 00:00:00.000001', NULL, "
         "NULL)");
  // The server refuses month 13; the row keeps NULL there.
  const QStringList names = {"d",   "t",   "t3",  "dt0", "dt1", "dt2",
                             "dt3", "dt4", "dt5", "dt6", "ts",  "y"};
  auto serverText = [&](const QString &table) {
    QStringList casts;
    for (const QString &n : names)
      casts << QStringLiteral("IFNULL(CAST(%1 AS CHAR),'NULL')").arg(n);
    QStringList rows;
    for (int id = 1; id <= 3; ++id)
      rows << f.Scalar(QStringLiteral("SELECT CONCAT_WS('|',%1) FROM %2 WHERE id=%3")
                           .arg(casts.join(','), table)
                           .arg(id));
    return rows;
  };
  const QStringList expected = serverText("src");
  ASSERT_EQ(expected.size(), 3);
  // The text fields' Variant is a Qt date-time (milliseconds): only the SQL
  // date-time fields carry every value whole by Variant.
  for (bool grid : {false, true}) {
    for (bool byVariant : {false, true}) {
      if (byVariant && !grid)
        continue;
      SCOPED_TRACE(QStringLiteral("grid %1 variant %2").arg(grid).arg(byVariant).toStdString());
      f.Exec("DROP TABLE IF EXISTS dst");
      f.Exec("CREATE TABLE dst (" + columns + ")");
      TZMySqlQuery src, dst;
      for (TZMySqlQuery *q : {&src, &dst}) {
        q->SetDatabase(f.session.Database.get());
        q->SetTransaction(f.session.Transact.get());
        q->SetRequestLive(true);
        if (grid)
          q->SetExtraOptions(q->ExtraOptions() | MyOpt(moGridDateTime));
      }
      src.SetSql("SELECT * FROM src ORDER BY id");
      dst.SetSql("SELECT * FROM dst");
      src.Open();
      dst.Open();
      if (grid)
        EXPECT_NE(dynamic_cast<TSqlDateTimeField *>(src.FieldByName("dt6")), nullptr);
      else
        EXPECT_NE(dynamic_cast<TZMySqlDateTimeField *>(src.FieldByName("dt6")), nullptr);
      for (src.First(); !src.Eof(); src.Next()) {
        dst.Append();
        dst.FieldByName("id")->SetAsInteger(src.FieldByName("id")->AsInteger());
        for (const QString &n : names) {
          TField *from = src.FieldByName(n);
          TField *to = dst.FieldByName(n);
          if (from->IsNull())
            continue;
          SCOPED_TRACE(n.toStdString());
          if (byVariant)
            to->SetAsVariant(from->AsVariant());
          else
            to->SetAsString(from->AsString());
        }
        dst.Post();
      }
      EXPECT_EQ(serverText("dst"), expected);
    }
  }
}

// What the text fields tell about values that are no platform date-time.
TEST(ZMySqlQuery, DateFieldsReportZeroAndInvalidValuesAndShowTheirText) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
  f.Exec("CREATE TABLE z (id INT PRIMARY KEY, d DATE, t TIME, dt DATETIME(6))");
  f.Exec("INSERT INTO z VALUES (1, '0000-00-00', '100:00:00', '0000-00-00 00:00:00'), "
         "(2, '2024-02-30', '00:00:00', '2024-05-06 07:08:09.123456')");
  f.query.SetSql("SELECT * FROM z ORDER BY id");
  f.query.Open();
  auto *d = dynamic_cast<TZMySqlDateField *>(f.query.FieldByName("d"));
  auto *t = dynamic_cast<TZMySqlTimeField *>(f.query.FieldByName("t"));
  auto *dt = dynamic_cast<TZMySqlDateTimeField *>(f.query.FieldByName("dt"));
  ASSERT_TRUE(d && t && dt);
  EXPECT_EQ(dt->AsString(), QStringLiteral("0000-00-00 00:00:00.000000"));
  EXPECT_EQ(dt->DateTimeStatus(), mdfzZeroDate);
  EXPECT_EQ(dt->AsFloat(), -1.0);
  EXPECT_EQ(d->DateTimeStatus(), mdfzZeroDate);
  EXPECT_EQ(d->AsString(), QStringLiteral("0000-00-00"));
  EXPECT_EQ(t->AsString(), QStringLiteral("100:00:00"));
  EXPECT_EQ(t->DateTimeStatus(), mdfzInvalidDate);
  f.query.Next();
  EXPECT_EQ(d->AsString(), QStringLiteral("2024-02-30"));
  EXPECT_EQ(d->DateTimeStatus(), mdfzInvalidDate);
  EXPECT_EQ(t->DateTimeStatus(), mdfzOk);
  EXPECT_EQ(t->AsVariant().toTime(), QTime(0, 0));
  EXPECT_EQ(dt->DateTimeStatus(), mdfzOk);
  EXPECT_EQ(dt->AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
  // The edit text keeps the microseconds, so an edit of the date keeps them.
  const QString edit = dt->AsString();
  EXPECT_TRUE(edit.endsWith(QLatin1String("07:08:09.123456"))) << edit.toStdString();
  f.query.Edit();
  dt->SetAsString(QString(edit).replace(QLatin1String("2024"), QLatin1String("2025")));
  d->SetAsDateTime(QDateTime(QDate(2024, 1, 5), QTime(13, 0)));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT dt FROM z WHERE id = 2"),
            QStringLiteral("2025-05-06 07:08:09.123456"));
  EXPECT_EQ(f.Scalar("SELECT d FROM z WHERE id = 2"), QStringLiteral("2024-01-05"));
  f.query.Edit();
  EXPECT_THROW(d->SetAsVariant(-2), EDatabaseError);
  EXPECT_THROW(d->SetAsString("not a date"), Exception);
  d->SetAsString("0000-00-00");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT d FROM z WHERE id = 2"), QStringLiteral("0000-00-00"));
}

// The edit text of a date, time or date-time is written in the user's
// formats exactly as the general format writer writes it, for plain formats
// (written from a compiled form) and for those with names or a 12-hour clock.
TEST(ZMySqlQuery, DateEditTextsFollowTheUsersFormats) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE ef (d DATE, t TIME(3), dt DATETIME(6), dt0 DATETIME)");
  f.Exec("INSERT INTO ef VALUES ('2024-05-06', '13:14:15.500', '2024-05-06 07:08:09.123456', "
         "'1999-12-31 23:04:05')");
  f.query.SetSql("SELECT * FROM ef");
  f.query.Open();
  const TFormatSettings saved = FormatSettings;
  TSqlDateTime date = EmptySqlDateTime, time = EmptySqlDateTime, stamp = EmptySqlDateTime,
               plain = EmptySqlDateTime;
  date.Year = 2024, date.Month = 5, date.Day = 6;
  time.Hour = 13, time.Minute = 14, time.Second = 15, time.Fractions = 500000000;
  stamp = date;
  stamp.Hour = 7, stamp.Minute = 8, stamp.Second = 9, stamp.Fractions = 123456000;
  plain.Year = 1999, plain.Month = 12, plain.Day = 31, plain.Hour = 23, plain.Minute = 4,
  plain.Second = 5;
  struct Case {
    const char *shortDate, *longTime;
    char dateSeparator, timeSeparator;
    const char *plainText; // empty: only as the general writer writes it
  } cases[] = {
      {"yyyy-mm-dd", "hh:nn:ss", '-', ':', "1999-12-31 23:04:05"},
      {"dd/mm/yy", "h:nn:ss", '.', ':', "31.12.99 23:04:05"},
      {"yyyy/m/d", "hh:mm:ss", '/', '.', "1999/12/31 23.04.05"},
      {"'Day' d \"of\" mm yyyy", "hh:nn:ss", '-', ':', "Day 31 of 12 1999 23:04:05"},
      {"m/d/yyyy", "h:mm:ss AMPM", '/', ':', "12/31/1999 11:04:05 pm"},
      {"d mmm yyyy", "hh:nn:ss a/p", '-', ':', "31 Dec 1999 11:04:05 p"},
      {"dddd dd mmmm", "hh:mm:ss AM/PM", '-', ':', "Friday 31 December 11:04:05 PM"},
      {"ddddd", "tt", '-', ':', ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shortDate);
    ChangeFormatSettings()->ShortDateFormat = QString::fromUtf8(c.shortDate);
    ChangeFormatSettings()->LongTimeFormat = QString::fromUtf8(c.longTime);
    ChangeFormatSettings()->DateSeparator = QLatin1Char(c.dateSeparator);
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(c.timeSeparator);
    ChangeFormatSettings()->TimeAMString = QStringLiteral("am");
    ChangeFormatSettings()->TimePMString = QStringLiteral("pm");
    EXPECT_EQ(f.query.FieldByName("d")->AsString(), SqlDateToStr(date));
    EXPECT_EQ(f.query.FieldByName("t")->AsString(), SqlTimeToStr(time, 3));
    EXPECT_EQ(f.query.FieldByName("dt")->AsString(), SqlDateTimeToStr(stamp, 6));
    EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), SqlDateTimeToStr(plain, 0));
    if (*c.plainText) {
      EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), QString::fromUtf8(c.plainText));
    }
  }
  // A setting changed in place (one name, one letter of a format) is seen
  // by the next value shown, like one given anew.
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("d mmm yyyy");
  ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
  ChangeFormatSettings()->TimeSeparator = u':';
  EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), "31 Dec 1999 23:04:05");
  ChangeFormatSettings()->ShortMonthNames[11] = QStringLiteral("Dez");
  EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), "31 Dez 1999 23:04:05");
  ChangeFormatSettings()->ShortDateFormat.replace(QStringLiteral("mmm"), QStringLiteral("mm"));
  EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), "31 12 1999 23:04:05");
  ChangeFormatSettings()->DateSeparator = u'.';
  ChangeFormatSettings()->ShortDateFormat[1] = u'/';
  ChangeFormatSettings()->ShortDateFormat[4] = u'/';
  EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), "31.12.1999 23:04:05");
  *ChangeFormatSettings() = saved;
}

// Each write of one change of the settings, kept while values are shown
// between its writes, is seen by the next value shown, as the grid writes
// it (appended) and as the field gives it.
TEST(ZMySqlQuery, DateEditTextsFollowEachWriteOfOneKeptSettingsChange) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE kc (dt DATETIME, d DATE)");
  f.Exec("INSERT INTO kc VALUES ('1999-12-31 23:04:05', '2024-05-06')");
  f.query.SetSql("SELECT * FROM kc");
  f.query.Open();
  const TFormatSettings saved = FormatSettings;
  TField *dt = f.query.FieldByName("dt");
  TField *d = f.query.FieldByName("d");
  const auto shown = [](TField *field) {
    QString appended = QStringLiteral(">");
    field->AppendText(appended);
    EXPECT_EQ(appended.mid(1), field->AsString());
    return field->AsString();
  };
  {
    auto change = ChangeFormatSettings();
    change->ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    change->LongTimeFormat = QStringLiteral("hh:nn:ss");
    change->DateSeparator = u'-';
    change->TimeSeparator = u':';
    EXPECT_EQ(shown(dt), "1999-12-31 23:04:05");
    EXPECT_EQ(shown(d), "2024-05-06");
    struct Write {
      std::function<void(TFormatSettings &)> write;
      const char *dateTime, *date;
    } writes[] = {
        {[](TFormatSettings &s) { s.DateSeparator = u'.'; }, "1999.12.31 23:04:05", "2024.05.06"},
        {[](TFormatSettings &s) { s.ShortDateFormat = QStringLiteral("dd/mm/yyyy"); },
         "31.12.1999 23:04:05", "06.05.2024"},
        {[](TFormatSettings &s) {
           s.ShortDateFormat[0] = u'd';
           s.ShortDateFormat.remove(1, 1);
         },
         "31.12.1999 23:04:05", "6.05.2024"},
        {[](TFormatSettings &s) { s.TimeSeparator = u'h'; }, "31.12.1999 23h04h05", "6.05.2024"},
        {[](TFormatSettings &s) { s.ShortDateFormat = QStringLiteral("d mmm yyyy"); },
         "31 Dec 1999 23h04h05", "6 May 2024"},
        {[](TFormatSettings &s) { s.ShortMonthNames[11] = QStringLiteral("Dez"); },
         "31 Dez 1999 23h04h05", "6 May 2024"},
        {[](TFormatSettings &s) { s = TFormatSettings::Invariant(); }, "12/31/1999 23:04:05",
         "05/06/2024"},
    };
    for (const Write &w : writes) {
      SCOPED_TRACE(w.dateTime);
      w.write(*change);
      EXPECT_EQ(shown(dt), QString::fromUtf8(w.dateTime));
      EXPECT_EQ(shown(d), QString::fromUtf8(w.date));
    }
  }
  *ChangeFormatSettings() = saved;
}

// The text of an integer field is the number's decimal text for every
// width and sign, the lowest and highest values included.
TEST(ZMySqlQuery, IntegerTextsOfEveryWidthAndSign) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE it (id INT PRIMARY KEY, i INT, b BIGINT, u INT UNSIGNED, s SMALLINT)");
  struct Row {
    qint64 i, b, u, s;
  } rows[] = {{0, 0, 0, 0},
              {-1, -1, 1, -1},
              {9, 10, 99, 100},
              {-2147483647 - 1, INT64_MIN, 4294967295LL, -32768},
              {2147483647, INT64_MAX, 2147483648LL, 32767},
              {-1000000, -9000000000000000000LL, 1000000000, -10}};
  int id = 0;
  for (const Row &r : rows)
    f.Exec(QStringLiteral("INSERT INTO it VALUES (%1, %2, %3, %4, %5)")
               .arg(++id)
               .arg(r.i)
               .arg(r.b)
               .arg(r.u)
               .arg(r.s)
               .toUtf8()
               .constData());
  f.query.SetSql("SELECT * FROM it ORDER BY id");
  f.query.Open();
  int n = 0;
  for (; !f.query.Eof(); f.query.Next(), ++n) {
    const Row &r = rows[n];
    SCOPED_TRACE(n);
    EXPECT_EQ(f.query.FieldByName("i")->AsString(), QString::number(r.i));
    EXPECT_EQ(f.query.FieldByName("b")->AsString(), QString::number(r.b));
    EXPECT_EQ(f.query.FieldByName("u")->AsString(), QString::number(r.u));
    EXPECT_EQ(f.query.FieldByName("s")->AsString(), QString::number(r.s));
  }
  EXPECT_EQ(n, int(std::size(rows)));
}

// Every row's edit text is the general writer's, whatever digits the
// fields have: formats of padded numbers (written from a template of the
// format's text) and formats with unpadded numbers, names, two-digit
// years and day halves (which are not), over values with one- and
// two-digit fields, the first and last day of the calendar, fractions, and
// rows of one day after one another and between others (a date's text is
// kept while the day stays).
TEST(ZMySqlQuery, DateEditTextsOfEveryRowFollowTheUsersFormats) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE er (id INT PRIMARY KEY, d DATE, t TIME(3), dt DATETIME(6), dt0 DATETIME)");
  const char *stamps[] = {"2024-05-06 07:08:09.123456", "1999-12-31 23:59:59.999999",
                          "0001-01-01 00:00:00.000000", "9999-12-31 12:00:00.000001",
                          "2024-02-29 13:01:02.500000", "2010-10-10 10:10:10.101010",
                          "1970-01-01 00:00:01.000000", "2000-11-09 21:30:00.000000",
                          "2000-11-09 21:30:01.000000", "2000-11-09 09:05:00.250000",
                          "2000-11-10 00:00:00.000000", "2000-11-09 23:59:59.999999"};
  int id = 0;
  for (const char *stamp : stamps) {
    const QString text = QString::fromLatin1(stamp);
    f.Exec(QStringLiteral("INSERT INTO er VALUES (%1, '%2', '%3', '%4', '%5')")
               .arg(++id)
               .arg(text.left(10), text.mid(11, 12), text, text.left(19))
               .toUtf8()
               .constData());
  }
  const TFormatSettings saved = FormatSettings;
  struct Case {
    const char *shortDate, *longTime;
    char dateSeparator, timeSeparator;
  } cases[] = {
      {"yyyy-mm-dd", "hh:nn:ss", '-', ':'}, {"dd/mm/yyyy", "hh:nn:ss", '.', ':'},
      {"mm/dd/yyyy", "hh:nn:ss", '/', '.'}, {"yyyymmdd", "hhnnss", '-', ':'},
      {"dd/mm/yy", "h:nn:ss", '.', ':'},    {"yyyy/m/d", "hh:mm:ss", '/', '.'},
      {"m/d/yyyy", "h:mm:ss AMPM", '/', ':'}, {"d mmm yyyy", "hh:nn:ss", '-', ':'},
      {"dddd dd mmmm yyyy", "hh:nn:ss", '-', ':'}, {"yyyy-mm-dd", "hh:nn:ss am/pm", '-', ':'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shortDate + std::string(" ") + c.longTime);
    ChangeFormatSettings()->ShortDateFormat = QString::fromUtf8(c.shortDate);
    ChangeFormatSettings()->LongTimeFormat = QString::fromUtf8(c.longTime);
    ChangeFormatSettings()->DateSeparator = QLatin1Char(c.dateSeparator);
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(c.timeSeparator);
    f.query.SetSql("SELECT * FROM er ORDER BY id");
    f.query.Open();
    int rows = 0;
    for (; !f.query.Eof(); f.query.Next(), ++rows) {
      const QString stamp = QString::fromLatin1(stamps[rows]);
      SCOPED_TRACE(stamp.toStdString());
      TSqlDateTime dt = EmptySqlDateTime;
      ASSERT_TRUE(TryStrToSqlDateTimeAsIs(stamp, dt, MySqlFormatSettings()));
      TSqlDateTime time = SqlDateTimeTimePart(dt);
      time.Fractions = time.Fractions / 1000000 * 1000000;
      TSqlDateTime whole = dt;
      whole.Fractions = 0;
      TSqlDateTime date = EmptySqlDateTime;
      date.Year = dt.Year, date.Month = dt.Month, date.Day = dt.Day;
      EXPECT_EQ(f.query.FieldByName("d")->AsString(), SqlDateToStr(date));
      EXPECT_EQ(f.query.FieldByName("t")->AsString(), SqlTimeToStr(time, 3));
      EXPECT_EQ(f.query.FieldByName("dt")->AsString(), SqlDateTimeToStr(dt, 6));
      EXPECT_EQ(f.query.FieldByName("dt0")->AsString(), SqlDateTimeToStr(whole, 0));
    }
    EXPECT_EQ(rows, int(std::size(stamps)));
    f.query.Close();
  }
  *ChangeFormatSettings() = saved;
}

// A date-time's text written from the value (a field that does not know
// its column's digits) between two rows of one day, in a format whose
// date text is kept while the day stays: the second row still shows its
// own day, not the other field's.
TEST(ZMySqlQuery, DateTextsOfOneDayAroundAnotherFieldsDay) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE od (id INT PRIMARY KEY, a DATETIME, b DATETIME)");
  const char *stamps[][2] = {{"2000-11-09 21:30:00", "2001-01-01 10:00:00"},
                             {"2000-11-09 22:00:05", "2000-11-09 08:00:00"},
                             {"2000-11-09 23:59:59", "2002-02-02 02:02:02"}};
  int id = 0;
  for (const auto &row : stamps)
    f.Exec(QStringLiteral("INSERT INTO od VALUES (%1, '%2', '%3')")
               .arg(++id)
               .arg(QLatin1String(row[0]), QLatin1String(row[1]))
               .toUtf8()
               .constData());
  const TFormatSettings saved = FormatSettings;
  for (const char *date : {"d mmm yyyy", "yyyy-mm-dd"}) {
    SCOPED_TRACE(date);
    ChangeFormatSettings()->ShortDateFormat = QString::fromLatin1(date);
    ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
    ChangeFormatSettings()->DateSeparator = u'-';
    ChangeFormatSettings()->TimeSeparator = u':';
    f.query.SetSql("SELECT * FROM od ORDER BY id");
    f.query.Open();
    auto *b = dynamic_cast<TZMySqlDateTimeField *>(f.query.FieldByName("b"));
    ASSERT_NE(b, nullptr);
    b->SetDecimals(-1);
    int rows = 0;
    for (; !f.query.Eof(); f.query.Next(), ++rows) {
      for (const int column : {0, 1, 0}) {
        const char *name = column ? "b" : "a";
        TField *field = f.query.FieldByName(QString::fromLatin1(name));
        TSqlDateTime v = EmptySqlDateTime;
        ASSERT_TRUE(TryStrToSqlDateTimeAsIs(QString::fromLatin1(stamps[rows][column]), v,
                                            MySqlFormatSettings()));
        QString appended;
        field->AppendText(appended);
        EXPECT_EQ(appended, SqlDateTimeToStr(v, 0)) << name << " of row " << rows + 1;
        EXPECT_EQ(field->AsString(), SqlDateTimeToStr(v, 0)) << name << " of row " << rows + 1;
      }
    }
    EXPECT_EQ(rows, 3);
    f.query.Close();
  }
  *ChangeFormatSettings() = saved;
}

// IsNull tells NULL from the record without making the value: it agrees
// with the value for every column kind, while browsing, in an edit (before
// and after a value is set) and in a record filter.
TEST(ZMySqlQuery, IsNullAgreesWithTheValueInEveryState) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE nn (id INT PRIMARY KEY, i INT, s VARCHAR(10), e VARCHAR(10), "
         "d DECIMAL(8,2), dt DATETIME, b BLOB) CHARACTER SET utf8mb4");
  f.Exec("INSERT INTO nn VALUES (1, NULL, 'x', '', NULL, '2020-01-02 03:04:05', NULL), "
         "(2, 5, NULL, NULL, 1.50, NULL, 'b'), (3, 0, '', '', 0, '0000-00-00 00:00:00', '')");
  f.query.SetSql("SELECT * FROM nn ORDER BY id");
  f.query.Open();
  auto nulls = [&f] {
    QString text;
    for (int i = 1; i < f.query.FieldCount(); ++i) {
      TField *field = f.query.Fields()->Fields(i);
      EXPECT_EQ(field->IsNull(), VarIsNull(field->AsVariant())) << field->FieldName().toStdString();
      text += field->IsNull() ? u'N' : u'v';
    }
    return text.toStdString();
  };
  const char *const expected[] = {"NvvNvN", "vNNvNv", "vvvvvv"};
  for (const char *row : expected) {
    EXPECT_EQ(nulls(), row);
    f.query.Next();
  }
  f.query.First();
  f.query.Edit();
  EXPECT_EQ(nulls(), "NvvNvN");
  f.query.FieldByName("i")->SetAsInteger(7);
  f.query.FieldByName("s")->Clear();
  EXPECT_EQ(nulls(), "vNvNvN");
  f.query.Cancel();
  std::set<std::string> filtered;
  f.query.OnFilterRecord = [&](TDataSet *, bool &accept) {
    filtered.insert(nulls());
    accept = true;
  };
  f.query.SetFiltered(true);
  for (f.query.First(); !f.query.Eof(); f.query.Next()) {
  }
  EXPECT_EQ(filtered, (std::set<std::string>{expected, expected + 3}));
}

// Fields read their value straight from the record while the dataset
// browses: every kind of value, NULL and the edges of each read as it does
// while the record is being edited (where the values come the general way),
// and an edited row shows its new values once posted, in both fetch modes.
TEST(ZMySqlQuery, FieldsReadTheRecordAsTheGeneralWayDoes) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE rd (id INT PRIMARY KEY, i INT, bi BIGINT, dbl DOUBLE, m DECIMAL(12,2), "
         "de DECIMAL(40,20), vc VARCHAR(40), tx TEXT, d DATE, dt DATETIME(6), t TIME) "
         "CHARACTER SET utf8mb4");
  f.Exec("INSERT INTO rd VALUES "
         "(1, -2147483648, -9223372036854775808, -1.5e-300, -9999999999.99, "
         "'-12345678901234567890.12345678901234567890', 'Grüße 😀', 'a\\nb', '1000-01-01', "
         "'9999-12-31 23:59:59.999999', '-838:59:59'), "
         "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
         "(3, 2147483647, 9223372036854775807, 0.1, 0.00, 0, '', '', '0000-00-00', "
         "'2024-02-29 00:00:00', '00:00:00')");
  auto texts = [&f] {
    QStringList out;
    for (int i = 0; i < f.query.FieldCount(); ++i) {
      const TField *field = f.query.Fields()->Fields(i);
      const QVariant v = field->AsVariant();
      out << QStringLiteral("%1=%2/%3/%4/%5")
                 .arg(field->FieldName(), field->AsString(),
                      VarIsNull(v) ? QStringLiteral("N") : v.toString())
                 .arg(int(field->IsNull()))
                 .arg(field->AsFloat());
    }
    return out;
  };
  // Store mode making records as they are asked for, store mode making all
  // of them at opening (straight from the client library), use mode.
  const struct {
    TZMySqlOptions options;
    bool allAtOpening;
  } modes[] = {{MyOpt(moStoreResult), false},
               {MyOpt(moStoreResult), true},
               {MyOpt(moDontCacheRecords), false}};
  for (const auto &[options, allAtOpening] : modes) {
    SCOPED_TRACE(testing::Message() << options << (allAtOpening ? " all at opening" : ""));
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.SetOptions(allAtOpening ? f.query.Options() | ZOpt(doQueryAllRecords)
                                    : f.query.Options() & ~ZOpt(doQueryAllRecords));
    f.query.SetSql("SELECT * FROM rd ORDER BY id");
    f.query.Open();
    if (allAtOpening) {
      EXPECT_EQ(f.query.FetchedRecordCount(), 3);
      // The session is free for the next statement at once.
      EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM rd"), QStringLiteral("3"));
    }
    std::vector<QStringList> browsed;
    for (; !f.query.Eof(); f.query.Next()) {
      browsed.push_back(texts());
      if (options & MyOpt(moDontCacheRecords))
        continue;
      f.query.Edit();
      EXPECT_EQ(texts(), browsed.back());
      f.query.Cancel();
    }
    ASSERT_EQ(browsed.size(), 3u);
    EXPECT_EQ(browsed[0][1], QStringLiteral("i=-2147483648/-2147483648/0/-2.14748e+09"));
    EXPECT_EQ(browsed[0][2].section(u'/', 0, 1),
              QStringLiteral("bi=-9223372036854775808/-9223372036854775808"));
    EXPECT_EQ(browsed[0][5].section(u'/', 0, 1).toStdString(),
              "de=-12345678901234567890.12345678901234567890/"
              "-12345678901234567890.12345678901234567890");
    // Exact decimals keep the column's scale.
    EXPECT_EQ(browsed[2][4].section(u'/', 0, 1), QStringLiteral("m=0.00/0.00"));
    EXPECT_EQ(browsed[0][6].section(u'/', 0, 2), QString::fromUtf8("vc=Grüße 😀/Grüße 😀/0"));
    for (int i = 1; i < browsed[1].size(); ++i)
      EXPECT_EQ(browsed[1][i].section(u'/', 2, 2), QStringLiteral("1"))
          << browsed[1][i].toStdString();
  }
  // A posted change is what the record shows afterwards.
  f.query.Close();
  f.query.SetOptions(f.query.Options() & ~ZOpt(doQueryAllRecords));
  f.query.SetExtraOptions(MyOpt(moStoreResult));
  f.query.Open();
  f.query.Edit();
  f.query.FieldByName("i")->SetAsInteger(17);
  f.query.FieldByName("vc")->SetAsString(QStringLiteral("neu"));
  f.query.FieldByName("m")->Clear();
  f.query.FieldByName("dbl")->SetAsFloat(2.25);
  f.query.FieldByName("de")->SetAsString(QStringLiteral("1.5"));
  f.query.Post();
  EXPECT_EQ(f.query.FieldByName("i")->AsString(), QStringLiteral("17"));
  EXPECT_EQ(f.query.FieldByName("vc")->AsVariant(), QVariant(QStringLiteral("neu")));
  EXPECT_TRUE(f.query.FieldByName("m")->IsNull());
  EXPECT_TRUE(VarIsNull(f.query.FieldByName("m")->AsVariant()));
  EXPECT_EQ(f.query.FieldByName("dbl")->AsFloat(), 2.25);
  EXPECT_EQ(f.query.FieldByName("de")->AsString(), QStringLiteral("1.5"));
  f.query.Refresh();
  EXPECT_EQ(f.query.FieldByName("i")->AsInteger(), 17);
  EXPECT_EQ(f.Scalar("SELECT CONCAT(i, vc, IFNULL(m, 'N'), dbl) FROM rd WHERE id = 1"),
            QStringLiteral("17neuN2.25"));
}

// An exact decimal reads as the server wrote it, with its scale, from a
// column, an expression and a stored function alike.
TEST(ZMySqlQuery, ExactDecimalsKeepTheirScale) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE ds (m DECIMAL(10,2), z DECIMAL(8,3), w DECIMAL(65,30))");
  f.Exec("INSERT INTO ds VALUES (12.5, -1.1, 1)");
  f.Exec("CREATE FUNCTION price() RETURNS DECIMAL(10,2) RETURN 12.5");
  const struct {
    const char *Sql;
    QStringList Texts;
  } cases[] = {
      {"SELECT m, z, w FROM ds", {"12.50", "-1.100", "1.000000000000000000000000000000"}},
      {"SELECT price(), CAST(0 AS DECIMAL(6,4)), 2.50 * 2", {"12.50", "0.0000", "5.00"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql);
    for (const TZMySqlOptions options : {MyOpt(moStoreResult), MyOpt(moDontCacheRecords)}) {
      f.query.Close();
      f.query.SetExtraOptions(options);
      f.query.SetSql(c.Sql);
      f.query.Open();
      QStringList texts;
      for (int i = 0; i < f.query.FieldCount(); ++i)
        texts << f.query.Fields()->Fields(i)->AsString();
      EXPECT_EQ(texts, c.Texts);
    }
  }
}

// A computed decimal the server sends with more digits than a decimal holds
// (it declares at most 65) reads as the server's text, every digit, directly
// and through either tunnel, also as a column of a view or a derived table
// (which the server names as its table); the table's DECIMAL(65,30) column
// beside it, at its extremes, stays a decimal, read plainly or through them.
TEST(ZMySqlQuery, ComputedDecimalsWiderThanTheirDeclarationKeepEveryDigit) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TESSALY_REQUIRE_SSHD(ssh);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  SandboxSshForward forward(ssh, server);
  ASSERT_GT(forward.Server().Port, 0);
  f.Exec("CREATE TABLE wd (id INT, de DECIMAL(65,30))");
  f.Exec("INSERT INTO wd VALUES "
         "(1, -12345678901234567890123456789012345.123456789012345678901234567891), "
         "(2, 99999999999999999999999999999999999.999999999999999999999999999999), (3, 7), "
         "(4, NULL)");
  const QString select = QStringLiteral("SELECT id, de, de / 7 AS q, de * de AS p FROM wd");
  f.Exec(QStringLiteral("CREATE VIEW wv AS %1").arg(select));
  const QString statements[] = {
      QStringLiteral("SELECT id, de, de / 7, de * de FROM wd ORDER BY id"),
      QStringLiteral("SELECT * FROM wv ORDER BY id"),
      QStringLiteral("SELECT id, de, q, p FROM wv ORDER BY id"),
      QStringLiteral("SELECT * FROM (%1) dt ORDER BY id").arg(select),
  };
  QStringList expected;
  for (int id = 1; id <= 4; ++id)
    expected << f.Scalar(
        QStringLiteral("SELECT CONCAT_WS(' ', id, IFNULL(de, ''), IFNULL(de / 7, ''), "
                       "IFNULL(de * de, '')) FROM wd WHERE id = %1")
            .arg(id));
  // The server's texts are as wide as the test means them.
  ASSERT_EQ(expected[0].section(u' ', 2, 2).size(), 70);
  for (const char *route : {"direct", "HTTP tunnel", "SSH tunnel"}) {
    SCOPED_TRACE(route);
    std::unique_ptr<MySqlTestSession> session =
        route == std::string("HTTP tunnel") ? HttpTunnelSession(server, db.Name(), url)
        : route == std::string("SSH tunnel")
            ? std::make_unique<MySqlTestSession>(forward.Server(), db.Name())
            : std::make_unique<MySqlTestSession>(server, db.Name());
    TZMySqlQuery query;
    query.SetDatabase(session->Database.get());
    query.SetTransaction(session->Transact.get());
    auto rows = [&] {
      QStringList seen;
      for (query.First(); !query.Eof(); query.Next()) {
        QStringList cells;
        for (int i = 0; i < 4; ++i)
          cells << query.Fields()->Fields(i)->AsString();
        seen << cells.join(u' ');
      }
      return seen;
    };
    for (const QString &sql : statements) {
      SCOPED_TRACE(sql.toStdString());
      for (const TZMySqlOptions options : {MyOpt(moStoreResult), TZMySqlOptions()}) {
        SCOPED_TRACE(options == TZMySqlOptions() ? "use" : "store");
        query.Close();
        query.SetExtraOptions(options);
        query.SetSql(sql);
        query.Open();
        EXPECT_EQ(rows().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // The tunnel sends no table names: there a derived table's column
        // is of no table and reads as its text, every digit as well.
        if (route != std::string("HTTP tunnel") || !sql.contains(QLatin1String(") dt"))) {
          EXPECT_EQ(query.Fields()->Fields(1)->DataType(), ftFMTBcd);
        }
        // Sorted by the wide column, the rows keep their values.
        query.SortByField(query.Fields()->Fields(2)->FieldName());
        QStringList sorted = rows(), unsorted = expected;
        std::sort(sorted.begin(), sorted.end());
        std::sort(unsorted.begin(), unsorted.end());
        EXPECT_EQ(sorted, unsorted);
      }
    }
  }
}

// Decimals short and long (a record keeps the short ones as the server's
// text) read, sort, filter and find their row for an update alike: in a
// table without a key the update finds the row by every old value.
TEST(ZMySqlQuery, ShortAndLongDecimalsReadSortFilterAndUpdateAlike) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE dk (id INT, m DECIMAL(12,2), w DECIMAL(65,30))");
  const QString big = QStringLiteral("12345678901234567890123456789012345.5");
  f.Exec("INSERT INTO dk VALUES (1, -0.50, " + big + "), (2, 0, -1), "
         "(3, 999.99, 0.000000000000000000000000000001), "
         "(4, NULL, -99999999999999999999999999999999999.999999999999999999999999999999)");
  const QStringList texts = {
      "1 -0.50 12345678901234567890123456789012345.500000000000000000000000000000",
      "2 0.00 -1.000000000000000000000000000000",
      "3 999.99 0.000000000000000000000000000001",
      "4  -99999999999999999999999999999999999.999999999999999999999999999999"};
  auto rows = [&] {
    QStringList seen;
    for (f.query.First(); !f.query.Eof(); f.query.Next())
      seen << f.query.FieldByName("id")->AsString() + u' ' + f.query.FieldByName("m")->AsString() +
                  u' ' + f.query.FieldByName("w")->AsVariant().toString();
    return seen;
  };
  auto ids = [&] {
    QString seen;
    for (f.query.First(); !f.query.Eof(); f.query.Next())
      seen += f.query.FieldByName("id")->AsString();
    return seen;
  };
  for (const TZMySqlOptions options : {MyOpt(moStoreResult), TZMySqlOptions()}) {
    SCOPED_TRACE(options == TZMySqlOptions() ? "use" : "store");
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.SetSql("SELECT * FROM dk ORDER BY id");
    f.query.Open();
    EXPECT_EQ(rows(), texts);
    f.query.SortByField("m");
    EXPECT_EQ(ids(), "4123");
    f.query.SortDescByField("w");
    EXPECT_EQ(ids(), "1324");
    f.query.SortClear();
    f.query.OnFilterRecord = [](TDataSet *d, bool &accept) {
      accept = !d->FieldByName("m")->IsNull() && d->FieldByName("m")->AsFloat() < 1;
    };
    f.query.SetFiltered(true);
    EXPECT_EQ(ids(), "12");
    f.query.SetFiltered(false);
    f.query.OnFilterRecord = nullptr;
  }
  // Each row updated by its old values, the short and the long decimal.
  for (const char *id : {"1", "3", "4"}) {
    ASSERT_TRUE(f.query.Locate("id", QString::fromLatin1(id), {}));
    f.query.Edit();
    f.query.FieldByName("id")->SetAsInteger(f.query.FieldByName("id")->AsInteger() + 10);
    f.query.Post();
  }
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM dk"), "2,11,13,14");
  f.query.Edit();
  f.query.FieldByName("m")->SetAsString("-7.25");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT m FROM dk WHERE id = 14"), "-7.25");
  EXPECT_EQ(f.query.FieldByName("m")->AsString(), "-7.25");
  f.query.Close();
}

// The time 00:00:00 and the date-time 0 are values, not NULL.
TEST(ZMySqlQuery, ZeroTimeIsAValueNotNull) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE zt (id INT PRIMARY KEY, t TIME, dt DATETIME, t2 TIME)");
  f.Exec("INSERT INTO zt VALUES (1, '12:00:00', '2020-01-01 00:00:00', '01:00:00')");
  f.query.SetExtraOptions(f.query.ExtraOptions() | MyOpt(moGridDateTime));
  f.query.SetSql("SELECT * FROM zt");
  f.query.Open();
  auto *t = dynamic_cast<TSqlTimeIntervalField *>(f.query.FieldByName("t"));
  auto *dt = dynamic_cast<TSqlDateTimeField *>(f.query.FieldByName("dt"));
  ASSERT_TRUE(t && dt);
  f.query.Edit();
  t->SetAsFloat(0);
  dt->SetAsFloat(0);
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT IFNULL(t, 'NULL') FROM zt"), QStringLiteral("00:00:00"));
  EXPECT_EQ(f.Scalar("SELECT IFNULL(dt, 'NULL') FROM zt"), QStringLiteral("1899-12-30 00:00:00"));
  f.query.Close();
  f.query.SetExtraOptions(MyOpt(moStoreResult));
  f.query.Open();
  f.query.Edit();
  f.query.FieldByName("t2")->SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT IFNULL(t2, 'NULL') FROM zt"), QStringLiteral("00:00:00"));
}

// The SQL date-time fields: text by size and display format, Variants of
// their type, and the errors they raise.
TEST(ZMySqlQuery, SqlDateTimeFieldsShowTheirValueAndRefuseBadInput) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE sf (id INT PRIMARY KEY, d DATE, t TIME(3), dt DATETIME(6), n DATETIME)");
  f.Exec("INSERT INTO sf VALUES (1, '2021-03-04', '-100:00:00.250', '2021-03-04 05:06:07.123456', "
         "NULL)");
  f.query.SetExtraOptions(f.query.ExtraOptions() | MyOpt(moGridDateTime));
  f.query.SetSql("SELECT * FROM sf");
  f.query.Open();
  auto *d = dynamic_cast<TSqlDateField *>(f.query.FieldByName("d"));
  auto *t = dynamic_cast<TSqlTimeIntervalField *>(f.query.FieldByName("t"));
  auto *dt = dynamic_cast<TSqlDateTimeField *>(f.query.FieldByName("dt"));
  auto *n = dynamic_cast<TSqlDateTimeField *>(f.query.FieldByName("n"));
  ASSERT_TRUE(d && t && dt && n);
  EXPECT_EQ(dt->Size(), 6);
  EXPECT_EQ(t->Size(), 3);
  EXPECT_EQ(dt->DataType(), ftVariant);
  EXPECT_TRUE(VarIsSqlDateTime(dt->AsVariant()));
  EXPECT_TRUE(VarIsSqlTimeInterval(t->AsVariant()));
  EXPECT_EQ(dt->Value().Fractions, 123456000);
  EXPECT_EQ(t->Value().Hour, -100);
  EXPECT_EQ(t->Value().Fractions, 250000000);
  EXPECT_TRUE(n->IsNull());
  EXPECT_TRUE(n->AsString().isEmpty());
  EXPECT_TRUE(VarIsNull(n->AsVariant()));
  EXPECT_TRUE(IsZeroSqlDateTime(n->Value()));
  d->SetDisplayFormat("yyyy");
  EXPECT_EQ(d->DisplayText(), QStringLiteral("2021"));
  EXPECT_EQ(d->AsString(), SqlDateToStr(d->Value()));
  EXPECT_THROW(dt->SetSize(10), EDatabaseError);
  f.query.Edit();
  EXPECT_THROW(dt->SetAsVariant(QVariant()), EDatabaseError);
  EXPECT_THROW(dt->SetAsString("no date"), EConvertError);
  EXPECT_EQ(dt->Value().Fractions, 123456000); // the old value stays
  // An interval given a date-time keeps only its time.
  t->SetAsVariant(VarSqlDateTimeCreate(SqlTextToSqlDateTime("2020-01-01 10:20:30.5")));
  dt->SetAsString("");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT t FROM sf"), QStringLiteral("10:20:30.500"));
  EXPECT_EQ(f.Scalar("SELECT IFNULL(dt, 'NULL') FROM sf"), QStringLiteral("NULL"));
}

// A grid shows a date, time or date-time cell of the SQL date-time fields
// as the field's text of its value: the user's format for a calendar value
// (also past the ranges of a day), the server's text for the zero date and
// for a day its month has not, the display format where one is set, and
// nothing for NULL.
TEST(ZMySqlQuery, GridCellsOfSqlDateTimeFieldsShowTheirValuesTexts) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  struct Restore {
    TFormatSettings saved = FormatSettings;
    ~Restore() { *ChangeFormatSettings() = saved; }
  } restore;
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  ChangeFormatSettings()->DateSeparator = QLatin1Char('.');
  ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
  ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
  f.Exec("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
  f.Exec("CREATE TABLE gc (id INT PRIMARY KEY, d DATE, t TIME(3), dt DATETIME(6), z DATETIME, "
         "y DATE)");
  f.Exec("INSERT INTO gc VALUES (1, '2021-03-04', '-100:00:00.250', '2021-03-04 05:06:07.123456', "
         "'0000-00-00 00:00:00', '2021-03-04'), (2, '0999-10-02', '25:00:00', "
         "'9999-12-31 23:59:59.999999', '2021-02-30 10:00:00', NULL), (3, NULL, '00:00:00.001', "
         "'0001-01-01 00:00:00', NULL, '1999-12-31')");
  f.query.SetExtraOptions(f.query.ExtraOptions() | MyOpt(moGridDateTime));
  f.query.SetSql("SELECT * FROM gc ORDER BY id");
  TDataSource src;
  src.SetDataSet(&f.query);
  TDataSetTableModel model;
  model.SetDataSource(&src);
  f.query.Open();
  auto *y = dynamic_cast<TSqlDateField *>(f.query.FieldByName("y"));
  ASSERT_TRUE(y);
  y->SetDisplayFormat("yyyy");
  while (model.canFetchMore(QModelIndex()))
    model.fetchMore(QModelIndex());
  ASSERT_EQ(model.rowCount(), 3);
  const QStringList expected[] = {
      {"04.03.2021", "-100:00:00.250", "04.03.2021 05:06:07.123456", "0000-00-00 00:00:00", "2021"},
      {"02.10.0999", "25:00:00.000", "31.12.9999 23:59:59.999999", "2021-02-30 10:00:00", ""},
      {"", "00:00:00.001", "01.01.0001 00:00:00.000000", "", "1999"}};
  for (int row = 0; row < 3; ++row)
    for (int column = 1; column <= 5; ++column)
      EXPECT_EQ(model.data(model.index(row, column)).toString(), expected[row][column - 1])
          << row << " " << column;
}

// The grid's text of an integer, exact decimal or wide string cell is
// written from the record: it is the text of the field's typed value, as
// the general way (the stored variant, ValueOf, TextOf) gives it, for
// every row, NULL, the ends of the ranges and texts beyond ASCII, also
// for the row being edited and after a post.
TEST(ZMySqlQuery, GridCellsWrittenFromTheRecordAreTheTextsOfTheFieldsValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE gt (id INT AUTO_INCREMENT PRIMARY KEY, i INT, bi BIGINT, "
         "bu BIGINT UNSIGNED, de DECIMAL(65,30), m DECIMAL(12,2), s VARCHAR(20), y YEAR) "
         "CHARACTER SET utf8mb4");
  f.Exec("INSERT INTO gt VALUES (1, -2147483648, -9223372036854775808, 18446744073709551615, "
         "'-12345678901234567890123456789012345.123456789012345678901234567891', -0.05, "
         "'gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80', 1901), "
         "(2, 2147483647, 9223372036854775807, 0, 0, 0, '', 2155), "
         "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL), (4, 0, -1, 1, 1e-30, 9999999999.99, "
         "' padded ', 0)");
  for (const unsigned options :
       {MyOpt(moStoreResult), MyOpt(moStoreResult) | MyOpt(moGridDateTime)}) {
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.SetSql("SELECT * FROM gt ORDER BY id");
    TDataSource src;
    src.SetDataSet(&f.query);
    TDataSetTableModel model;
    model.SetDataSource(&src);
    f.query.Open();
    while (model.canFetchMore(QModelIndex()))
      model.fetchMore(QModelIndex());
    ASSERT_EQ(model.rowCount(), 4);
    auto check = [&](const char *when) {
      TRecordBuffer buffer;
      for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
          TField *field = model.ColumnField(column);
          QVariant stored;
          ASSERT_TRUE(f.query.GetRecordAt(row, buffer));
          const QVariant expected = f.query.GetBufferFieldData(buffer, field, stored)
                                        ? QVariant(field->TextOf(field->ValueOf(stored)))
                                        : QVariant();
          const QVariant shown = model.data(model.index(row, column));
          EXPECT_EQ(shown.isValid(), expected.isValid())
              << when << " " << row << " " << field->FieldName().toStdString();
          EXPECT_EQ(shown.toString(), expected.toString())
              << when << " " << row << " " << field->FieldName().toStdString();
        }
    };
    check("read");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("-2147483648"));
    EXPECT_EQ(
        model.data(model.index(0, 4)).toString(),
        QStringLiteral("-12345678901234567890123456789012345.123456789012345678901234567891"));
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QString::fromUtf8("grüße 😀"));
    EXPECT_FALSE(model.data(model.index(2, 1)).isValid());
    ASSERT_TRUE(f.query.Locate("id", 2, 0));
    f.query.Edit();
    f.query.FieldByName("i")->SetAsInteger(-7);
    f.query.FieldByName("s")->SetAsString(QString::fromUtf8("neu ü"));
    check("edit");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("-7"));
    f.query.Post();
    check("post");
    EXPECT_EQ(model.data(model.index(1, 6)).toString(), QString::fromUtf8("neu ü"));
    f.Exec("UPDATE gt SET i = 2147483647, s = '' WHERE id = 2");
  }
}

// The grid's date and time columns keep the server's text in the record as
// it was read, and a value written to them in a variant: each reads back,
// sorts, survives a refresh, a cancelled edit and the cached copy of a
// changed row, next to rows of the other kind.
TEST(ZMySqlQuery, GridDateTimeColumnsKeepTheServersTextAndWrittenValuesAlike) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE gk (id INT PRIMARY KEY, dt DATETIME(6), t TIME, d DATE)");
  f.Exec("INSERT INTO gk VALUES (1, '2021-03-04 05:06:07.123456', '-838:59:59', '2021-03-04'), "
         "(2, '1999-12-31 23:59:59.999999', '10:00:00', NULL), "
         "(3, '2030-01-01 00:00:00', '25:00:00', '0999-10-02')");
  f.query.SetExtraOptions(MyOpt(moStoreResult) | MyOpt(moGridDateTime));
  f.query.SetSql("SELECT * FROM gk ORDER BY id");
  f.query.Open();
  auto *dt = dynamic_cast<TSqlDateTimeField *>(f.query.FieldByName("dt"));
  auto *t = dynamic_cast<TSqlTimeIntervalField *>(f.query.FieldByName("t"));
  ASSERT_TRUE(dt && t);
  auto text = [](const TSqlDateTimeField *field) {
    if (field->IsNull())
      return QStringLiteral("NULL");
    return dynamic_cast<const TSqlTimeIntervalField *>(field)
               ? SqlTimeToSqlText(field->Value(), 6)
               : SqlDateTimeToSqlText(field->Value(), 6);
  };
  auto column = [&](const char *name) {
    QStringList values;
    for (f.query.First(); !f.query.Eof(); f.query.Next())
      values << f.query.FieldByName("id")->AsString() + "=" +
                    text(static_cast<TSqlDateTimeField *>(f.query.FieldByName(name)));
    return values.join(", ");
  };
  EXPECT_EQ(column("dt"), "1=2021-03-04 05:06:07.123456, 2=1999-12-31 23:59:59.999999, "
                          "3=2030-01-01 00:00:00.000000");
  f.query.First();
  EXPECT_EQ(t->Value().Hour, 0 - 838);
  // A value written, next to texts read.
  ASSERT_TRUE(f.query.Locate("id", 2, 0));
  f.query.Edit();
  dt->SetValue(SqlTextToSqlDateTime("2040-05-06 07:08:09.5"));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT dt FROM gk WHERE id = 2"), "2040-05-06 07:08:09.500000");
  f.query.SortDescByField("dt");
  EXPECT_EQ(column("dt"), "2=2040-05-06 07:08:09.500000, 3=2030-01-01 00:00:00.000000, "
                          "1=2021-03-04 05:06:07.123456");
  // A cancelled edit leaves the value as it was.
  ASSERT_TRUE(f.query.Locate("id", 1, 0));
  f.query.Edit();
  dt->SetValue(SqlTextToSqlDateTime("2000-01-01 00:00:00"));
  f.query.Cancel();
  EXPECT_EQ(text(dt), "2021-03-04 05:06:07.123456");
  // Read again from the server, the row alone and then all of them: the
  // written value gives way to the server's text.
  f.Exec("UPDATE gk SET dt = '2041-01-02 03:04:05.000001' WHERE id = 2");
  ASSERT_TRUE(f.query.Locate("id", 2, 0));
  ASSERT_TRUE(f.query.RefreshCurrentRow());
  EXPECT_EQ(text(dt), "2041-01-02 03:04:05.000001");
  f.query.Refresh();
  f.query.SortByField("id");
  EXPECT_EQ(column("dt"), "1=2021-03-04 05:06:07.123456, 2=2041-01-02 03:04:05.000001, "
                          "3=2030-01-01 00:00:00.000000");
  // The copy of a changed row keeps both kinds until the change is undone.
  f.query.Close();
  f.query.SetCachedUpdates(true);
  f.query.Open();
  dt = dynamic_cast<TSqlDateTimeField *>(f.query.FieldByName("dt"));
  ASSERT_TRUE(dt);
  ASSERT_TRUE(f.query.Locate("id", 3, 0));
  f.query.Edit();
  dt->SetValue(SqlTextToSqlDateTime("2050-06-07 08:09:10"));
  f.query.Post();
  EXPECT_EQ(text(dt), "2050-06-07 08:09:10.000000");
  f.query.RevertRecord();
  EXPECT_EQ(text(dt), "2030-01-01 00:00:00.000000");
  EXPECT_EQ(column("t"), "1=-838:59:59.000000, 2=10:00:00.000000, 3=25:00:00.000000");
  // New rows sent together are read back together: the server's text
  // takes the place of the value written.
  f.Exec("CREATE TRIGGER gk_day BEFORE INSERT ON gk FOR EACH ROW "
         "SET NEW.dt = NEW.dt + INTERVAL 1 DAY");
  f.query.SetOptions(f.query.Options() | ZOpt(doRefreshAfterPost));
  f.query.Append();
  f.query.FieldByName("id")->SetAsInteger(4);
  dt->SetValue(SqlTextToSqlDateTime("2060-01-01 10:00:00"));
  f.query.Post();
  f.query.ApplyUpdates();
  f.query.CommitUpdates();
  EXPECT_EQ(f.Scalar("SELECT dt FROM gk WHERE id = 4"), "2060-01-02 10:00:00.000000");
  ASSERT_TRUE(f.query.Locate("id", 4, 0));
  EXPECT_EQ(text(dt), "2060-01-02 10:00:00.000000");
  f.query.Close();
}

// Use mode reads over a session of its own; closing before the end stops
// the server's query from the shared session.
TEST(ZMySqlQuery, UseModeStreamsOnItsOwnSessionAndKillsTheQueryOnEarlyClose) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetExtraOptions(0);
  f.query.SetRequestLive(false);
  f.query.SetSql("SELECT seq, 'streamed' AS marker FROM seq_1_to_50000000");
  SeenStatements seen(f.session.Transact.get(), "KILL");
  const QString killsBefore = f.Scalar("SELECT VARIABLE_VALUE FROM information_schema."
                                       "GLOBAL_STATUS WHERE VARIABLE_NAME = 'COM_KILL'");
  f.query.Open();
  ASSERT_TRUE(f.query.Active());
  EXPECT_FALSE(f.query.MySqlQuery()->StoreResult());
  const unsigned long privateId = f.query.UseTransact()->ThreadID();
  ASSERT_GT(privateId, 0u);
  EXPECT_NE(privateId, f.session.Transact->MySqlHandle()->ThreadID());
  for (int i = 0; i < 100; ++i)
    f.query.Next();
  EXPECT_EQ(f.query.FieldByName("seq")->AsInteger(), 101);
  // The shared session is free while rows stream in.
  EXPECT_EQ(f.Scalar(QStringLiteral("SELECT COMMAND FROM information_schema.PROCESSLIST "
                                    "WHERE ID = %1")
                         .arg(privateId)),
            QStringLiteral("Query"));
  f.query.Close();
  ASSERT_EQ(seen.sql.size(), 1);
  EXPECT_EQ(seen.sql[0], QStringLiteral("KILL QUERY %1").arg(privateId));
  const QString killsAfter = f.Scalar("SELECT VARIABLE_VALUE FROM information_schema."
                                      "GLOBAL_STATUS WHERE VARIABLE_NAME = 'COM_KILL'");
  EXPECT_GT(killsAfter.toLongLong(), killsBefore.toLongLong());
  // The stream ends on the server (the session itself goes away when the
  // server has read its goodbye). KILL QUERY only flags the query, so the
  // server may take a moment to stop it.
  const QString running = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                         "WHERE ID = %1 AND INFO LIKE '%streamed%'")
                              .arg(privateId);
  QString stillRunning = f.Scalar(running);
  for (int i = 0; i < 100 && stillRunning != QStringLiteral("0"); ++i) {
    QThread::msleep(50);
    stillRunning = f.Scalar(running);
  }
  EXPECT_EQ(stillRunning, QStringLiteral("0"));
  // A result read to its end and a stored one need no KILL.
  f.query.SetSql("SELECT seq FROM seq_1_to_10");
  f.query.Open();
  f.query.Last();
  f.query.Close();
  f.query.SetExtraOptions(MyOpt(moStoreResult));
  f.query.Open();
  f.query.Close();
  EXPECT_EQ(seen.sql.size(), 1);
}

// The private session goes by the same road as the shared one: here only
// the server's socket leads to it.
TEST(ZMySqlQuery, UseModeSessionCopiesEveryConnectionSetting) {
  TESSALY_REQUIRE_MYSQL(server);
  TDirMySqlConnect a, b;
  a.SetHostName("db.example");
  a.SetPort("3307");
  a.SetDatabase("shop");
  a.SetLogin("u");
  a.SetPasswd("p");
  a.SetClientCharset(myctLatin1);
  a.SetClientFlag(0x22);
  a.SetUseSSL(true);
  a.SetSSLKey("k.pem");
  a.SetSSLCert("c.pem");
  a.SetSSLCA("ca.pem");
  a.SetNamedPipe("/run/x.sock");
  a.SetReconnect(true);
  a.SetConnectTimeout(7);
  a.SetSecureAuth(false);
  a.SetAllowLocalInfile(true);
  a.SetHttpProxy("https://tunnel.example/t.php");
  a.SetHttpProxyEnable(true);
  a.SetHttpTransactions(true);
  CopyMySqlConnectSettings(a, b);
  EXPECT_EQ(b.HostName(), a.HostName());
  EXPECT_EQ(b.Port(), a.Port());
  EXPECT_EQ(b.Database(), a.Database());
  EXPECT_EQ(b.Login(), a.Login());
  EXPECT_EQ(b.Passwd(), a.Passwd());
  EXPECT_EQ(b.ClientCharset(), a.ClientCharset());
  EXPECT_EQ(b.ClientFlag(), a.ClientFlag());
  EXPECT_EQ(b.UseSSL(), a.UseSSL());
  EXPECT_EQ(b.SSLKey(), a.SSLKey());
  EXPECT_EQ(b.SSLCert(), a.SSLCert());
  EXPECT_EQ(b.SSLCA(), a.SSLCA());
  EXPECT_EQ(b.NamedPipe(), a.NamedPipe());
  EXPECT_EQ(b.Reconnect(), a.Reconnect());
  EXPECT_EQ(b.ConnectTimeout(), a.ConnectTimeout());
  EXPECT_EQ(b.SecureAuth(), a.SecureAuth());
  EXPECT_EQ(b.AllowLocalInfile(), a.AllowLocalInfile());
  EXPECT_EQ(b.HttpProxy(), a.HttpProxy());
  EXPECT_EQ(b.HttpProxyEnable(), a.HttpProxyEnable());
  EXPECT_EQ(b.HttpTransactions(), a.HttpTransactions());

  ASSERT_FALSE(server.Socket.isEmpty());
  ScratchDatabase db(server);
  MySqlTestSession session(server, db.Name(), myctUtf8mb4, false);
  session.Database->SetHost("localhost");
  session.Database->SetPort("1"); // nothing listens there: only the socket leads on
  session.Database->SetNamedPipe(server.Socket);
  session.Transact->Connect();
  ASSERT_TRUE(session.Transact->Connected());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetExtraOptions(0);
  query.SetSql("SELECT seq FROM seq_1_to_5");
  query.Open();
  EXPECT_EQ(query.UseConnect()->NamedPipe(), server.Socket.toUtf8());
  EXPECT_EQ(session.Transact->ExecFunc(QStringLiteral("SELECT HOST FROM information_schema."
                                                      "PROCESSLIST WHERE ID = %1")
                                           .arg(query.UseTransact()->ThreadID()),
                                       false),
            QStringLiteral("localhost"));
  query.Last();
  EXPECT_EQ(query.RecordCount(), 5);
}

// A new row of an AUTO_INCREMENT table shows its key at once, in both modes.
TEST(ZMySqlQuery, InsertShowsTheNewAutoIncrementKeyWithoutRefresh) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE ai (id BIGINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, name VARCHAR(10)) "
         "AUTO_INCREMENT = 4000000000");
  for (bool store : {true, false}) {
    f.query.Close();
    f.query.SetExtraOptions(store ? MyOpt(moStoreResult) : 0);
    f.query.SetSql("SELECT * FROM ai");
    f.query.Open();
    f.query.Append();
    f.query.FieldByName("name")->SetAsString(store ? "stored" : "used");
    EXPECT_TRUE(f.query.FieldByName("id")->IsNull());
    f.query.Post();
    EXPECT_EQ(
        f.query.FieldByName("id")->AsString(),
        f.Scalar(
            QStringLiteral("SELECT id FROM ai WHERE name = '%1'").arg(store ? "stored" : "used")));
    EXPECT_FALSE(f.query.FieldByName("id")->IsNull());
  }
  EXPECT_EQ(f.Scalar("SELECT MIN(id) FROM ai"), QStringLiteral("4000000000"));
}

// Keys and NULL rules come from the server: only PRIMARY is the primary key,
// NOT NULL from the column flags.
TEST(ZMySqlQuery, KeysAndNotNullComeFromTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE k1 (code INT NOT NULL, x INT NOT NULL DEFAULT 0, note INT, "
         "gen INT AS (x + 1) VIRTUAL, UNIQUE KEY PRI_code (code), KEY P (x), KEY PRIMARYX (note))");
  f.Exec("CREATE TABLE k2 (id INT NOT NULL, PRIMARY KEY (id))");
  f.query.SetSql("SELECT * FROM k1");
  f.query.Open();
  std::map<QString, TKeyType> types;
  TSqlIndices *keys = f.query.SqlBuffer()->SqlIndices();
  for (int i = 0; i < keys->Count(); ++i)
    types[keys->GetItem(i)->Name] = keys->GetItem(i)->KeyType;
  EXPECT_EQ(types["PRI_code"], ktUnique);
  EXPECT_EQ(types["P"], ktIndex);
  EXPECT_EQ(types["PRIMARYX"], ktIndex);
  EXPECT_FALSE(f.query.IndexDefs()->Find("PRI_code")->Options() & ixPrimary);
  std::map<QString, bool> nullable;
  TSqlFields *columns = f.query.SqlBuffer()->SqlFields();
  for (int i = 0; i < columns->Count(); ++i)
    nullable[columns->GetItem(i)->Field] = columns->GetItem(i)->IsNull;
  EXPECT_FALSE(nullable["code"]);
  EXPECT_FALSE(nullable["x"]);
  EXPECT_TRUE(nullable["note"]);
  EXPECT_TRUE(f.query.FieldByName("code")->Required());
  EXPECT_FALSE(f.query.FieldByName("x")->Required()); // it has a default
  EXPECT_FALSE(f.query.FieldByName("note")->Required());
  EXPECT_TRUE(f.query.FieldByName("gen")->ReadOnly());
  f.query.Close();
  f.query.SetSql("SELECT * FROM k2");
  f.query.Open();
  ASSERT_EQ(f.query.SqlBuffer()->SqlIndices()->Count(), 1);
  EXPECT_EQ(f.query.SqlBuffer()->SqlIndices()->GetItem(0)->KeyType, ktPrimary);
}

// With AlternativeView an ENUM of truth letters is a Boolean column that
// writes the column's own members.
TEST(ZMySqlQuery, EnumBooleansWriteTheColumnsOwnMembers) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE eb (id INT PRIMARY KEY, tf ENUM('t','f'), ny ENUM('N','Y'), "
         "yn ENUM('y','n'), other ENUM('a','b'))");
  f.Exec("INSERT INTO eb VALUES (1, 'f', 'N', 'n', 'a')");
  f.query.SetAlternativeView(true);
  f.query.SetSql("SELECT * FROM eb");
  f.query.Open();
  for (const char *c : {"tf", "ny", "yn"}) {
    EXPECT_NE(dynamic_cast<TBooleanField *>(f.query.FieldByName(c)), nullptr) << c;
    EXPECT_FALSE(f.query.FieldByName(c)->AsBoolean()) << c;
  }
  EXPECT_EQ(dynamic_cast<TBooleanField *>(f.query.FieldByName("other")), nullptr);
  f.query.Edit();
  for (const char *c : {"tf", "ny", "yn"})
    f.query.FieldByName(c)->SetAsBoolean(true);
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT CONCAT(tf, ny, yn) FROM eb"), QStringLiteral("tYy"));
  f.query.Edit();
  f.query.FieldByName("tf")->SetAsBoolean(false);
  f.query.FieldByName("ny")->SetAsBoolean(false);
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT CONCAT(tf, ny, yn) FROM eb"), QStringLiteral("fNy"));
  EXPECT_TRUE(f.query.FieldByName("yn")->AsBoolean());
}

// Defaults the server computes are left to it; literal ones fill new rows.
TEST(ZMySqlQuery, OnlyLiteralDateDefaultsFillNewRows) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE df (id INT AUTO_INCREMENT PRIMARY KEY, "
         "now_dt DATETIME DEFAULT CURRENT_TIMESTAMP, lit DATETIME DEFAULT '2020-01-01 00:00:00', "
         "zero DATETIME DEFAULT '0000-00-00 00:00:00', d DATE DEFAULT '2020-02-03')");
  f.query.SetSql("SELECT * FROM df");
  f.query.Open();
  f.query.Append();
  EXPECT_TRUE(f.query.FieldByName("now_dt")->IsNull());
  EXPECT_TRUE(f.query.FieldByName("zero")->IsNull());
  EXPECT_EQ(dynamic_cast<TZMySqlDateTimeField *>(f.query.FieldByName("lit"))->RawText(),
            QStringLiteral("2020-01-01 00:00:00"));
  EXPECT_EQ(dynamic_cast<TZMySqlDateTimeField *>(f.query.FieldByName("d"))->RawText(),
            QStringLiteral("2020-02-03"));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM df WHERE now_dt IS NOT NULL AND "
                     "zero = '0000-00-00 00:00:00' AND lit = '2020-01-01' AND d = '2020-02-03'"),
            QStringLiteral("1"));
}

// Further result sets of one call, and the error of a later statement.
TEST(ZMySqlQuery, NextResultHandsOutFurtherResultSetsAndRaisesADelayedError) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 'two' AS b, 2 AS c; END");
  f.Exec("CREATE PROCEDURE bad() BEGIN SELECT 1 AS a; "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'second statement failed'; END");
  f.query.SetRequestLive(false);
  // Records made as asked for, and all at opening (the first result's rows
  // straight from the client library, the others queued behind them).
  for (const bool allAtOpening : {false, true}) {
    SCOPED_TRACE(allAtOpening ? "all at opening" : "as asked for");
    f.query.SetOptions(allAtOpening ? f.query.Options() | ZOpt(doQueryAllRecords)
                                    : f.query.Options() & ~ZOpt(doQueryAllRecords));
    f.query.Close();
    f.query.SetSql("CALL two()");
    f.query.Open();
    EXPECT_EQ(f.query.FieldByName("a")->AsInteger(), 1);
    std::unique_ptr<TZMySqlQuery> next(f.query.NextResult());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Cloned());
    next->Open();
    EXPECT_EQ(next->FieldByName("b")->AsString(), QStringLiteral("two"));
    EXPECT_EQ(next->FieldByName("c")->AsInteger(), 2);
    next->Close();
    EXPECT_EQ(f.query.NextResult(), nullptr);
    f.query.Close();
    f.query.SetSql("CALL bad()");
    try {
      f.query.Open();
      EXPECT_EQ(f.query.FieldByName("a")->AsInteger(), 1);
      std::unique_ptr<TZMySqlQuery> none(f.query.NextResult());
      ADD_FAILURE() << "no error raised";
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message().contains("second statement failed")) << e.Message().toStdString();
    }
    f.query.Close();
    // The session works on.
    EXPECT_EQ(f.Scalar("SELECT 7"), QStringLiteral("7"));
  }
}

// The MySQL words after a colon that are no parameters.
TEST(ZMySqlQuery, ColonWordsOfMySqlCodeAreNoParameters) {
  TZMySqlQuery q;
  q.SetSql("SELECT @a:=1, :real_param FROM t; lbl: BEGIN END; l2: LOOP END LOOP");
  QStringList names;
  for (int i = 0; i < q.ParamCount(); ++i)
    names << q.Params()->Items(i)->Name();
  EXPECT_EQ(names, QStringList{"real_param"});
}

// Without a cache the buffer holds the current row only, in both modes, and
// a record filter still decides which rows are seen.
TEST(ZMySqlQuery, WithoutCacheTheBufferHoldsOnlyTheCurrentRow) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetRequestLive(false);
  for (TZMySqlOptions options :
       {MyOpt(moDontCacheRecords), MyOpt(moStoreResult) | MyOpt(moDontCacheRecords)}) {
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.OnFilterRecord = nullptr;
    f.query.SetSql("SELECT seq, CONCAT('r', seq) AS name FROM seq_1_to_1000");
    f.query.Open();
    long sum = 0;
    int rows = 0, maxBuffered = 0;
    for (; !f.query.Eof(); f.query.Next()) {
      ++rows;
      sum += f.query.FieldByName("seq")->AsInteger();
      EXPECT_EQ(f.query.FieldByName("name")->AsString(),
                QStringLiteral("r%1").arg(f.query.FieldByName("seq")->AsInteger()));
      maxBuffered = std::max(maxBuffered, f.query.SqlBuffer()->Count());
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(sum, 500500);
    EXPECT_EQ(maxBuffered, 1);
    EXPECT_EQ(f.query.RecordCount(), 1000);
    f.query.Close();
    f.query.OnFilterRecord = [](TDataSet *d, bool &accept) {
      accept = d->FieldByName("seq")->AsInteger() % 100 == 0;
    };
    f.query.SetFiltered(true);
    f.query.Open();
    QStringList seen;
    for (; !f.query.Eof(); f.query.Next())
      seen << f.query.FieldByName("seq")->AsString();
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(seen.value(0), QStringLiteral("100"));
    EXPECT_EQ(seen.value(9), QStringLiteral("1000"));
    f.query.Close();
    // Rows the filter passes over after the last one seen leave it shown.
    f.query.OnFilterRecord = [](TDataSet *d, bool &accept) {
      accept = d->FieldByName("seq")->AsInteger() % 100 == 50;
    };
    f.query.Open();
    while (!f.query.Eof())
      f.query.Next();
    EXPECT_EQ(f.query.FieldByName("seq")->AsString(), QStringLiteral("950"));
    EXPECT_EQ(f.query.FieldByName("name")->AsString(), QStringLiteral("r950"));
    f.query.Close();
    f.query.SetFiltered(false);
  }
}

// Rows read while only changed records are shown come hidden, in store and
// in use mode, and show again with the unchanged records.
TEST(ZMySqlQuery, RowsReadWhileOnlyChangedRecordsAreShownComeHidden) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetRequestLive(false);
  f.query.SetOptions(f.query.Options() & ~ZOpt(doQueryAllRecords));
  const TZUpdateRecordTypes changed = (1u << ztModified) | (1u << ztInserted);
  for (const TZMySqlOptions options : {TZMySqlOptions(0), MyOpt(moStoreResult)}) {
    SCOPED_TRACE(options);
    f.query.SetExtraOptions(options);
    f.query.SetSql("SELECT seq FROM seq_1_to_50");
    f.query.Open();
    ASSERT_LT(f.query.SqlBuffer()->FillCount(), 50); // the other rows are read later
    f.query.SetShowRecordTypes(changed);
    f.query.Last();
    EXPECT_EQ(f.query.SqlBuffer()->FillCount(), 50);
    EXPECT_EQ(f.query.RecordCount(), 0);
    EXPECT_TRUE(f.query.IsEmpty());
    f.query.SetShowRecordTypes(changed | (1u << ztUnmodified));
    EXPECT_EQ(f.query.RecordCount(), 50);
    f.query.First();
    EXPECT_EQ(f.query.FieldByName("seq")->AsInteger(), 1);
    f.query.Last();
    EXPECT_EQ(f.query.FieldByName("seq")->AsInteger(), 50);
    f.query.Close();
  }
}

// Without a cache the rows cannot be read again, but going to the first
// row while still on it (as an export does after opening) keeps that row.
TEST(ZMySqlQuery, WithoutCacheFirstOnTheFirstRowKeepsIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetRequestLive(false);
  for (TZMySqlOptions options :
       {MyOpt(moDontCacheRecords), MyOpt(moStoreResult) | MyOpt(moDontCacheRecords)}) {
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(testing::Message() << options << (filtered ? " filtered" : ""));
      f.query.Close();
      f.query.SetExtraOptions(options);
      f.query.OnFilterRecord = [](TDataSet *d, bool &accept) {
        accept = d->FieldByName("seq")->AsInteger() % 2 == 0;
      };
      f.query.SetFiltered(filtered);
      f.query.SetSql("SELECT seq FROM seq_1_to_9");
      f.query.Open();
      f.query.First();
      f.query.First();
      QStringList seen;
      for (; !f.query.Eof(); f.query.Next())
        seen << f.query.FieldByName("seq")->AsString();
      EXPECT_EQ(seen.join(u','),
                filtered ? QStringLiteral("2,4,6,8") : QStringLiteral("1,2,3,4,5,6,7,8,9"));
      f.query.Close();
    }
  }
  f.query.SetFiltered(false);
  f.query.OnFilterRecord = nullptr;
}

// A local sort over date and time columns agrees with the server's ORDER BY,
// also for signed times beyond 24 hours and in both field families.
TEST(ZMySqlQuery, LocalSortOfTimesAndDatesAgreesWithTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE so (id INT PRIMARY KEY, t TIME(3), d DATE)");
  f.Exec("INSERT INTO so VALUES (1, '10:00:00', '2024-01-02'), (2, '-1:00:00', '0000-00-00'), "
         "(3, '100:00:00', '1999-12-31'), (4, '9:59:59.999', '2024-01-01'), "
         "(5, '-100:00:00.5', '2100-06-30'), (6, '-0:00:00.001', NULL)");
  for (const char *column : {"t", "d"}) {
    QStringList expected;
    TZMySqlQuery order;
    order.SetDatabase(f.session.Database.get());
    order.SetTransaction(f.session.Transact.get());
    order.SetSql(QStringLiteral("SELECT id FROM so ORDER BY %1, id").arg(column));
    order.Open();
    for (; !order.Eof(); order.Next())
      expected << order.FieldByName("id")->AsString();
    for (bool grid : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 grid %2").arg(column).arg(grid).toStdString());
      f.query.Close();
      f.query.SetExtraOptions(grid ? MyOpt(moStoreResult) | MyOpt(moGridDateTime)
                                   : MyOpt(moStoreResult));
      f.query.SetSql("SELECT * FROM so");
      f.query.Open();
      f.query.SortByField(column);
      QStringList ids;
      for (f.query.First(); !f.query.Eof(); f.query.Next())
        ids << f.query.FieldByName("id")->AsString();
      EXPECT_EQ(ids, expected);
    }
  }
}

// moDateTimeAsString makes date and time columns wide texts of 10, 17, 26.
TEST(ZMySqlQuery, DateTimeAsStringGivesWideTextFields) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE ds (id INT PRIMARY KEY, d DATE, t TIME, dt DATETIME(6))");
  f.Exec("INSERT INTO ds VALUES (1, '0000-00-00', '-838:59:59', '2021-03-04 05:06:07.123456')");
  f.query.SetExtraOptions(MyOpt(moStoreResult) | MyOpt(moDateTimeAsString));
  f.query.SetSql("SELECT * FROM ds");
  f.query.Open();
  const std::pair<const char *, int> sizes[] = {{"d", 10}, {"t", 17}, {"dt", 26}};
  for (const auto &[name, size] : sizes) {
    TField *field = f.query.FieldByName(name);
    EXPECT_EQ(field->DataType(), ftWideString) << name;
    EXPECT_EQ(field->Size(), size) << name;
  }
  EXPECT_EQ(f.query.FieldByName("dt")->AsString(), QStringLiteral("2021-03-04 05:06:07.123456"));
  EXPECT_EQ(f.query.FieldByName("t")->AsString(), QStringLiteral("-838:59:59"));
  f.query.Edit();
  f.query.FieldByName("dt")->SetAsString("2022-01-01 00:00:00.000001");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT dt FROM ds"), QStringLiteral("2022-01-01 00:00:00.000001"));
}

// A time kept as text with its own display format.
TEST(ZMySqlQuery, TimeStringFieldFormatsAndWritesAtMostItsWidth) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE tsf (id INT PRIMARY KEY, t VARCHAR(40))");
  f.Exec("INSERT INTO tsf VALUES (1, '13:05:09'), (2, '100:00:00')");
  auto *id = new TZIntegerField;
  id->SetFieldName("id");
  auto *t = new TZMySqlTimeStringField;
  t->SetFieldName("t");
  t->SetDisplayFormat("hh:nn");
  f.query.AddField(std::unique_ptr<TField>(id));
  f.query.AddField(std::unique_ptr<TField>(t));
  f.query.SetSql("SELECT id, t FROM tsf ORDER BY id");
  f.query.Open();
  EXPECT_EQ(t->AsString(), QStringLiteral("13:05"));
  f.query.Next();
  EXPECT_EQ(t->AsString(), QStringLiteral("100:00:00")); // no time of day: the text
  f.query.Edit();
  t->SetAsString("7:45");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT t FROM tsf WHERE id = 2"), QStringLiteral("07:45:00"));
  f.query.Edit();
  t->SetAsString("this is no time at all");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT t FROM tsf WHERE id = 2"), QStringLiteral("this is no time a"));
}

// The records of a large stored result take the huge pages of the rows the
// query has passed, which still hold those rows' bytes: every value of
// every row reads as the records made straight from the client library
// give it (numbers, exact decimals, texts with characters outside ASCII,
// BLOBs, BIT, TIME beyond a day, zero dates and NULLs), walking forward
// and again over the records kept, in store and use mode, with huge pages
// and with small pages only.
TEST(ZMySqlQuery, RecordsOnThePagesOfPassedRowsHoldExactlyTheirValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetRequestLive(false);
  f.Exec("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'");
  f.Exec("CREATE TABLE w (id INT PRIMARY KEY, t VARCHAR(40), d DECIMAL(30,10), b BLOB, "
         "bits BIT(12), tm TIME, dt DATETIME, n INT NULL, p VARCHAR(250)) CHARACTER SET utf8mb4");
  // About 30 MB of rows, in several blocks of the query's rows with whole
  // huge pages among them, and half as much in records.
  constexpr int rows = 100000;
  f.Exec(QStringLiteral(
             "INSERT INTO w SELECT seq, IF(seq % 11 = 0, NULL, CONCAT(REPEAT('é', seq % 13), "
             "'row ', seq)), seq / 7, IF(seq % 5 = 0, NULL, REPEAT(CHAR(seq % 256), seq % 9)), "
             "seq % 4096, SEC_TO_TIME(CAST(seq AS SIGNED) * 37 - 1500000), IF(seq % 7 = 0, "
             "'0000-00-00 00:00:00', '2024-01-01' + INTERVAL seq MINUTE), "
             "IF(seq % 3 = 0, NULL, seq * 3), REPEAT('x', 150 + seq % 50) FROM seq_1_to_%1")
             .arg(rows));
  const auto values = [&f] {
    QString out;
    for (int i = 0; i < f.query.FieldCount(); ++i) {
      const TField *field = f.query.Fields()->Fields(i);
      const QVariant v = field->AsVariant();
      out += QStringLiteral("%1=%2/%3:%4;")
                 .arg(field->FieldName(), field->AsString(), QString::fromLatin1(v.typeName()),
                      VarIsNull(v) ? QStringLiteral("N") : v.toString());
    }
    return out;
  };
  const auto open = [&f](TZMySqlOptions options, bool allAtOpening) {
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.SetOptions(allAtOpening ? f.query.Options() | ZOpt(doQueryAllRecords)
                                    : f.query.Options() & ~ZOpt(doQueryAllRecords));
    f.query.SetSql("SELECT * FROM w ORDER BY id");
    f.query.Open();
  };
  for (const bool smallPages : {false, true}) {
    SCOPED_TRACE(smallPages ? "small pages only" : "huge pages");
    if (smallPages)
      prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    // The records made at opening, from the client library's rows.
    open(MyOpt(moStoreResult), true);
    std::vector<QString> expected;
    for (; !f.query.Eof(); f.query.Next())
      expected.push_back(values());
    ASSERT_EQ(int(expected.size()), rows);
    EXPECT_EQ(f.query.SqlBuffer()->TakenPages(), 0);
    for (const TZMySqlOptions options : {MyOpt(moStoreResult), TZMySqlOptions(0)}) {
      SCOPED_TRACE(options);
      open(options, false);
      int row = 0;
      for (; !f.query.Eof(); f.query.Next(), ++row)
        ASSERT_EQ(values(), expected[size_t(row)]) << row;
      EXPECT_EQ(row, rows);
      // Only the stored result's rows were passed into records.
      EXPECT_EQ(f.query.SqlBuffer()->TakenPages() > 0, bool(options & MyOpt(moStoreResult)));
      row = 0;
      for (f.query.First(); !f.query.Eof(); f.query.Next(), ++row)
        ASSERT_EQ(values(), expected[size_t(row)]) << row;
      EXPECT_EQ(row, rows);
    }
    // Spot checks of the values themselves.
    open(MyOpt(moStoreResult), false);
    for (int seq = 1; !f.query.Eof(); f.query.Next(), ++seq) {
      if (seq % 997 != 1 && seq != rows)
        continue;
      ASSERT_EQ(f.query.FieldByName("id")->AsInteger(), seq);
      EXPECT_EQ(f.query.FieldByName("t")->AsString(),
                seq % 11 ? QString(seq % 13, u'é') + QStringLiteral("row %1").arg(seq) : QString())
          << seq;
      EXPECT_EQ(f.query.FieldByName("b")->AsBytes(),
                seq % 5 ? QByteArray(seq % 9, char(seq % 256)) : QByteArray())
          << seq;
      EXPECT_EQ(f.query.FieldByName("n")->IsNull(), seq % 3 == 0) << seq;
      EXPECT_EQ(f.query.FieldByName("p")->AsString(), QString(150 + seq % 50, u'x')) << seq;
    }
    f.query.Close();
    if (smallPages)
      prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  }
}

// Records that take more room per row than the query's rows (numbers,
// exact decimals and dates, which a record keeps wider than their text)
// take the passed huge pages of the rows as long as their block will have
// room for them: a page passed while another still waits for the records
// is held until they reach that one, not given back. The walk takes all
// but the first whole huge page of those the rows had.
TEST(ZMySqlQuery, AStoredWalkHoldsAPassedHugePageUntilTheRecordsHaveRoom) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.query.SetRequestLive(false);
  f.Exec("CREATE TABLE t (id INT PRIMARY KEY, c VARCHAR(40), m DECIMAL(12,2), d DATETIME) "
         "CHARACTER SET utf8mb4");
  constexpr int rows = 300000;
  f.Exec(QStringLiteral("INSERT INTO t SELECT seq, CONCAT('row ', seq, ' of the table'), seq / 7, "
                        "'2024-01-01 00:00:00' + INTERVAL seq SECOND FROM seq_1_to_%1")
             .arg(rows));
  f.query.SetExtraOptions(MyOpt(moStoreResult));
  f.query.SetSql("SELECT * FROM t");
  f.query.Open();
  int row = 0;
  for (; !f.query.Eof(); f.query.Next())
    ++row;
  ASSERT_EQ(row, rows);
  // The rows fill a block of 2 MB, then blocks of 4 MB, at 76 bytes a
  // row; the records, at 95, are past the first two huge pages of their
  // block before the rows have passed one. Each huge page the rows pass
  // from then until the records reach their last four goes to the records
  // (five), one passed while another waits held until they reach that one;
  // given back in steps then, it would be lost to them (three taken).
  EXPECT_GE(f.query.SqlBuffer()->TakenPages(), 5);
}

// Each row fetched as a reader moves to it is announced to a progress
// handler before and after it is read, with the count of records then, in
// store and in use mode; with the handler taken away nothing more is told.
TEST(ZMySqlQuery, EachRowFetchedIsAnnouncedToAProgressHandler) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  for (const bool store : {true, false}) {
    SCOPED_TRACE(store ? "store" : "use");
    f.query.SetExtraOptions(store ? MyOpt(moStoreResult) : 0);
    f.query.SetSql("SELECT seq FROM seq_1_to_4");
    QStringList told;
    f.query.OnProgress = [&](QObject *, TZProgressStage stage, TZProgressProc proc, int position,
                             int, bool &) {
      if (proc == ppFetching)
        told << QString::fromLatin1(stage == psStarting ? "s"
                                    : stage == psEnding ? "e"
                                                        : "r") +
                    QString::number(position);
    };
    f.query.Open();
    while (!f.query.Eof())
      f.query.Next();
    EXPECT_EQ(told.join(u' ').toStdString(), "s0 e1 s1 e2 s2 e3 s3 e4");
    f.query.OnProgress = nullptr;
    f.query.Close();
    f.query.Open();
    while (!f.query.Eof())
      f.query.Next();
    EXPECT_EQ(f.query.RecordCount(), 4);
    f.query.Close();
  }
}

// An expression over a BIT column (a subquery, COALESCE, CASE, IFNULL, MAX)
// is labelled BIT by the server but comes as the text of its number: its
// field and its grid cell show the number the column itself shows, in every
// way of reading the rows. The rows of a UNION of BIT columns come flagged
// binary too, yet as bits.
TEST(ZMySqlQuery, ExpressionsOverBitColumnsShowTheColumnsNumber) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE bt (id INT PRIMARY KEY, b1 BIT(1), b8 BIT(8), b64 BIT(64))");
  f.Exec("INSERT INTO bt VALUES (1, 0, 0, 0), (2, 1, 1, 1), (3, 1, 5, 9223372036854775808), "
         "(4, 1, 255, 18446744073709551615), (5, NULL, NULL, NULL)");
  const char *expressions[] = {"(SELECT # FROM bt i WHERE i.id = o.id)", "COALESCE(#)",
                               "CASE WHEN o.id > 0 THEN # END", "IFNULL(#, #)",
                               "(SELECT MAX(#) FROM bt i WHERE i.id = o.id)"};
  QStringList statements;
  for (const char *column : {"b1", "b8", "b64"}) {
    for (const char *e : expressions)
      statements << QStringLiteral("SELECT # AS p, CAST(# AS UNSIGNED) AS n, %1 AS v "
                                   "FROM bt o ORDER BY id")
                        .arg(QLatin1String(e))
                        .replace(QLatin1String("#"), QLatin1String(column));
    statements << QStringLiteral("SELECT # AS p, CAST(# AS UNSIGNED) AS n, # AS v FROM bt "
                                 "UNION ALL SELECT #, CAST(# AS UNSIGNED), # FROM bt")
                      .replace(QLatin1String("#"), QLatin1String(column));
  }
  const struct {
    TZMySqlOptions options;
    bool allAtOpening;
  } modes[] = {{MyOpt(moStoreResult), false},
               {MyOpt(moStoreResult), true},
               {0, false},
               {MyOpt(moDontCacheRecords), false}};
  for (const auto &[options, allAtOpening] : modes) {
    for (const QString &sql : statements) {
      SCOPED_TRACE(testing::Message()
                   << options << (allAtOpening ? " all at opening " : " ") << sql.toStdString());
      TZMySqlQuery query;
      query.SetDatabase(f.session.Database.get());
      query.SetTransaction(f.session.Transact.get());
      query.SetExtraOptions(options);
      query.SetOptions(allAtOpening ? query.Options() | ZOpt(doQueryAllRecords)
                                    : query.Options() & ~ZOpt(doQueryAllRecords));
      query.SetSql(sql);
      TDataSource src;
      src.SetDataSet(&query);
      TDataSetTableModel model;
      model.SetDataSource(&src);
      query.Open();
      ASSERT_TRUE(query.Active());
      int rows = 0;
      for (; !query.Eof(); query.Next(), ++rows) {
        const QString p = query.FieldByName("p")->AsString();
        const QString n = query.FieldByName("n")->AsString();
        EXPECT_EQ(query.FieldByName("v")->AsString(), p) << "row " << rows;
        EXPECT_EQ(p, n) << "row " << rows;
      }
      EXPECT_GE(rows, 5);
      if (options & MyOpt(moDontCacheRecords))
        continue;
      while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
      ASSERT_EQ(model.rowCount(), rows);
      for (int row = 0; row < rows; ++row)
        EXPECT_EQ(model.data(model.index(row, 2)).toString(),
                  model.data(model.index(row, 0)).toString())
            << "row " << row;
    }
  }
}

// A date, time or date-time field reads the server's own text of a
// calendar value (as exports read it) into that date and time, and nothing
// else: every part at and around its range, the days of February in leap
// and other years, fractions of every width, a wrong character at every
// place, texts cut short or with a character left out.
TEST(ZMySqlQuery, TheServersTextOfAValueIsReadIntoItsDateAndTime) {
  struct Kind {
    TFieldType Type;
    const char *Pattern;
    std::vector<std::string> Right;
  };
  const std::vector<Kind> kinds = {
      {ftDateTime,
       "([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]{1,9})?",
       {"2024-02-29 23:59:59", "1999-12-31 00:00:00.250000"}},
      {ftDate, "([0-9]{4})-([0-9]{2})-([0-9]{2})", {"2024-02-29", "0001-01-01"}},
      {ftTime,
       "()()()([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]{1,9})?",
       {"23:59:59", "19:09:00.250000"}}};
  auto two = [](int v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
  for (const Kind &kind : kinds) {
    SCOPED_TRACE(int(kind.Type));
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(QString::fromLatin1(kind.Pattern)));
    std::vector<std::string> texts;
    for (const std::string &right : kind.Right)
      for (size_t at = 0; at < right.size(); ++at) {
        for (const char wrong : {'/', ':', ';', '.', ' ', 'a', '-', '0', '9', '\0', '\xb0', '\xba',
                                 '\xff', '\x7f', '\x10'}) {
          std::string text = right;
          text[at] = wrong;
          texts.push_back(text);
        }
        texts.push_back(right.substr(0, at));
        texts.push_back(right.substr(0, at) + right.substr(at + 1));
      }
    const std::string date = kind.Type == ftTime ? std::string() : "2024-01-01";
    const std::string gap = kind.Type == ftDateTime ? " " : "";
    if (kind.Type != ftDate)
      for (int hour = 0; hour < 100; hour += 1)
        for (const int minute : {0, 9, 59, 60, 99})
          for (const int second : {0, 59, 60})
            texts.push_back(date + gap + two(hour) + ":" + two(minute) + ":" + two(second));
    if (kind.Type != ftTime)
      for (const char *year : {"0000", "0001", "1900", "2000", "2023", "2024", "9999"})
        for (int month = 0; month <= 13; ++month)
          for (const int day : {0, 1, 28, 29, 30, 31, 32, 99})
            texts.push_back(std::string(year) + "-" + two(month) + "-" + two(day) +
                            (kind.Type == ftDateTime ? " 12:00:00" : ""));
    for (int width = 0; width <= 11; ++width)
      if (kind.Type != ftDate)
        texts.push_back(date + gap + "01:02:03." + std::string("123456789012").substr(0, width));
    TZMySqlDateTimeField field(kind.Type);
    for (const std::string &text : texts) {
      SCOPED_TRACE("'" + text + "'");
      const QRegularExpressionMatch m =
          form.match(QString::fromLatin1(text.data(), qsizetype(text.size())));
      QDate wantDate;
      QTime wantTime;
      bool want = m.hasMatch();
      if (want && kind.Type != ftTime) {
        wantDate = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        want = m.captured(1).toInt() >= 1 && wantDate.isValid();
      }
      if (want && kind.Type != ftDate) {
        const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7).mid(1) + "00").left(3).toInt();
        wantTime = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        want = wantTime.isValid();
      }
      // (Each text in a buffer of its own length.)
      const std::vector<char> bytes(text.begin(), text.end());
      QDate readDate;
      QTime readTime;
      const bool read = field.ValueOfServerText(
          QByteArrayView(bytes.data(), qsizetype(bytes.size())), readDate, readTime);
      ASSERT_EQ(read, want);
      if (read) {
        EXPECT_EQ(readDate, kind.Type == ftTime ? QDate() : wantDate);
        EXPECT_EQ(readTime, kind.Type == ftDate ? QTime() : wantTime);
      }
    }
  }
}

// A DOUBLE or FLOAT value read through its field is the double that the
// server's text of it names (read as from_chars reads it), whether the
// text is a plain number of few digits, has more digits than a double
// holds exactly, or an exponent: in store and use mode, with the records
// made at opening or as the reader moves.
TEST(ZMySqlQuery, FloatingValuesAreTheDoublesTheirTextsName) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE fv (id INT PRIMARY KEY, d DOUBLE, f FLOAT, d3 DOUBLE(20,3))");
  const char *const values[] = {"0",
                                "-0.0",
                                "1",
                                "-1",
                                "0.1",
                                "0.2",
                                "0.3",
                                "0.7",
                                "1.25",
                                "-1.25",
                                "4.35",
                                "1.005",
                                "123.456",
                                "0.000123",
                                "99999999999999.99",
                                "123456789012345",
                                "1234567890123456",
                                "12345678901234567",
                                "9007199254740991",
                                "9007199254740992",
                                "9007199254740993",
                                "18014398509481985",
                                "3.141592653589793",
                                "2.718281828459045",
                                "0.1234567890123456789",
                                "1e15",
                                "1e16",
                                "1e17",
                                "1e21",
                                "1e22",
                                "1e23",
                                "1e300",
                                "-1e-300",
                                "1.5e-7",
                                "2.2250738585072014e-308",
                                "4.9e-324",
                                "1.7976931348623157e308",
                                "0.30000000000000004",
                                "1/3",
                                "2/3",
                                "-7/9",
                                "1e-10",
                                "8.5",
                                "0.5",
                                "1234.5678",
                                "-9876543.21",
                                "16777217",
                                "3.4028235e38",
                                "1.1",
                                "-2.5e-5",
                                "6.02214076e23",
                                "0.000001",
                                "42.42424242424242"};
  QStringList rows;
  int id = 0;
  for (const char *v : values)
    rows << QStringLiteral("(%1, %2, %2, %2)").arg(++id).arg(QLatin1String(v));
  f.Exec("SET SESSION sql_mode = ''");
  f.Exec(QStringLiteral("INSERT INTO fv VALUES %1").arg(rows.join(QLatin1Char(','))));
  const QStringList columns = {"d", "f", "d3"};
  // The server's texts as the client library gives them.
  std::vector<QStringList> texts;
  TDirMySqlQuery *raw = f.session.Query();
  raw->SetSql("SELECT d, f, d3 FROM fv ORDER BY id");
  raw->Open();
  ASSERT_EQ(raw->Status(), qsTuplesOk) << raw->Error().toStdString();
  for (; !raw->Eof(); raw->Next())
    texts.push_back({raw->Field(0), raw->Field(1), raw->Field(2)});
  raw->Close();
  ASSERT_EQ(texts.size(), std::size(values));
  int plain = 0, other = 0;
  for (const auto &[extra, allAtOpening] :
       {std::pair{MyOpt(moStoreResult), false}, std::pair{MyOpt(moStoreResult), true},
        std::pair{TZMySqlOptions(0), false}}) {
    SCOPED_TRACE(allAtOpening ? "all at opening" : extra ? "store" : "use");
    TZMySqlQuery &q = f.query;
    q.Close();
    q.SetExtraOptions(extra);
    q.SetOptions(allAtOpening ? q.Options() | ZOpt(doQueryAllRecords)
                              : q.Options() & ~ZOpt(doQueryAllRecords));
    q.SetSql("SELECT d, f, d3 FROM fv ORDER BY id");
    q.Open();
    for (size_t row = 0; row < texts.size(); ++row, q.Next()) {
      ASSERT_FALSE(q.Eof());
      for (int c = 0; c < 3; ++c) {
        const QByteArray text = texts[row][c].toLatin1();
        double expected = 0;
        const auto [end, ec] = std::from_chars(text.begin(), text.end(), expected);
        ASSERT_TRUE(ec == std::errc() && end == text.end()) << text.toStdString();
        (text.contains('e') || text.size() > 17 ? other : plain) += 1;
        TField *field = q.FieldByName(columns[c]);
        const double got = field->AsFloat();
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << columns[c].toStdString() << " " << text.toStdString() << ": "
            << QString::number(got, 'g', 17).toStdString();
        const QVariant v = field->AsVariant();
        const double variant = v.toDouble();
        EXPECT_EQ(v.typeId(), QMetaType::Double);
        EXPECT_EQ(std::memcmp(&variant, &expected, sizeof variant), 0) << text.toStdString();
      }
    }
    EXPECT_TRUE(q.Eof());
  }
  // Both kinds of text were there to read.
  EXPECT_GT(plain, 60);
  EXPECT_GT(other, 20);
}

// The first and the last record are known on the record itself, before a
// step tries to go beyond it: with a filter, the first and last record it
// passes; with rows left to read, none is the last yet.
TEST(ZMySqlQuery, TellsTheFirstAndLastRecordBeforeAStepBeyondThem) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MyFixture f(server, db.Name());
  f.Exec("CREATE TABLE fl (id INT PRIMARY KEY)");
  f.Exec("INSERT INTO fl VALUES (1), (2), (3), (4), (5)");
  // Where the dataset stands after each step: its id, then F when it is
  // the first record and L when the last.
  auto place = [&] {
    return f.query.FieldByName("id")->AsString().toStdString() +
           (f.query.IsFirstRecord() ? "F" : "") + (f.query.IsLastRecord() ? "L" : "");
  };
  for (const TZMySqlOptions options : {MyOpt(moStoreResult), TZMySqlOptions()}) {
    SCOPED_TRACE(options == TZMySqlOptions() ? "use" : "store");
    f.query.Close();
    f.query.SetExtraOptions(options);
    f.query.OnFilterRecord = nullptr;
    f.query.SetSql("SELECT id FROM fl ORDER BY id");
    f.query.Open();
    std::vector<std::string> steps{place()};
    for (int i = 0; i < 4; ++i) {
      f.query.Next();
      steps.push_back(place());
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"1F", "2", "3", "4", "5L"}));
    f.query.SetRecNo(3);
    EXPECT_EQ(place(), "3");
    f.query.OnFilterRecord = [](TDataSet *d, bool &accept) {
      accept = d->FieldByName("id")->AsInteger() % 2 == 0;
    };
    f.query.SetFiltered(true);
    f.query.First();
    EXPECT_EQ(place(), "2F");
    f.query.Next();
    EXPECT_EQ(place(), "4L");
    f.query.SetFiltered(false);
    f.query.OnFilterRecord = nullptr;
    // The last record deleted: the one before it is the last now.
    f.query.Last();
    f.query.Delete();
    EXPECT_EQ(place(), "4L");
    f.Exec("INSERT INTO fl VALUES (5)");
  }
  // Read as they are needed: the last row read is not the last record
  // while the server has more.
  f.query.Close();
  f.query.SetExtraOptions(TZMySqlOptions());
  f.query.SetOptions(f.query.Options() & ~ZOpt(doQueryAllRecords));
  f.query.SetSql("SELECT id FROM fl ORDER BY id");
  f.query.Open();
  ASSERT_LT(f.query.SqlBuffer()->Count(), 5);
  f.query.SetRecNo(f.query.SqlBuffer()->Count());
  EXPECT_FALSE(f.query.IsLastRecord());
  f.query.Close();
}

/*
 * Scans the dump of a real database with the built-in scanner and with the rule expressions and
 * requires the same tokens from both. Dump runs the dump tool on a scratch database, and its text
 * feeds both the comparison and the edits that follow, where a client must reach the tokens of a
 * fresh scan after each insertion.
 */
#include "tests/editorcore/SharedAnalyzer.h"
#include "editorcore/SQLUniSyn.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace tessaly::test;

namespace {

// A database dumped by the server's own dump tool (the password through the
// environment, never the command line).
QString Dump(const MySqlServer &server, const QString &database, QString &error) {
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysqldump"));
  if (tool.isEmpty()) {
    error = QStringLiteral("no mariadb-dump or mysqldump on PATH");
    return QString();
  }
  QProcess p;
  // setProcessEnvironment replaces what the child would inherit, so the copy starts from the
  // system's environment and only the password is added.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  // Routines and events are dumped only on request, and --hex-blob writes binary columns as hex
  // digits, so the output can be decoded as UTF-8.
  p.start(tool, {QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                 QString::number(server.Port), QStringLiteral("-u"), server.User,
                 QStringLiteral("--routines"), QStringLiteral("--triggers"),
                 QStringLiteral("--events"), QStringLiteral("--hex-blob"), database});
  // The wait is false after 120 seconds and also when the tool could not start; the caller then
  // gets an empty text and whatever the tool wrote to its error output.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    error = QString::fromUtf8(p.readAllStandardError());
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(LexerDump, ScannerAndExpressionsAgreeOverARealDump) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  const QStringList setup = {
      "CREATE TABLE orders (id INT PRIMARY KEY AUTO_INCREMENT, customer VARCHAR(80) "
      "COMMENT 'who, \\'quoted\\'', amount DECIMAL(12,2) DEFAULT 0.00, note TEXT, "
      "data BLOB, created DATETIME(6), `odd``name` INT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
      "INSERT INTO orders (customer, amount, note, data, created, `odd``name`) VALUES "
      "('O''Brien', 12.5, 'line one\\nline two\\ttab \\\\ back', x'00FF10', NOW(6), 1), "
      "('M\u00fcller \U0001F600', -3.25e2, '/* not a comment */ -- nor this', NULL, NULL, 2), "
      "('\"dq\"', 0, '#hash', x'', '2024-01-01 10:00:00.5', 3)",
      "CREATE VIEW big_orders AS SELECT o.id, o.customer FROM orders o WHERE o.amount > 10",
      "CREATE PROCEDURE count_orders(IN minimum DECIMAL(12,2), OUT n INT)\n"
      "BEGIN\n  -- counts them\n  DECLARE c CURSOR FOR SELECT id FROM orders;\n"
      "  IF minimum IS NULL THEN SET minimum = 0; END IF;\n"
      "  SELECT COUNT(*) INTO n FROM orders WHERE amount >= minimum;\nEND",
      "CREATE TRIGGER orders_bi BEFORE INSERT ON orders FOR EACH ROW "
      "SET NEW.note = CONCAT('[', NEW.note, ']')",
      "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
  };
  // Exec returns the error text, empty on success. The order matters: the view and the trigger
  // need the table.
  for (const QString &sql : setup)
    ASSERT_EQ(db.Exec(sql), QString()) << qPrintable(sql);
  QString error;
  const QString dump = Dump(server, db.Name(), error);
  ASSERT_FALSE(dump.isEmpty()) << qPrintable(error);
  ASSERT_TRUE(dump.contains(QStringLiteral("CREATE TABLE `orders`")));

  const auto definition = Analyzer().Definition();
  std::vector<TSyntToken> scanner, expressions;
  definition->ScanTokens(dump, 0, [&](const TSyntToken &t) {
    scanner.push_back(t);
    return true;
  });
  // The last argument, false, selects the rule expressions instead of the scanner.
  definition->ScanTokens(
      dump, 0,
      [&](const TSyntToken &t) {
        expressions.push_back(t);
        return true;
      },
      false);
  // The loop reads both lists with one index, so unequal lengths must end the test here.
  ASSERT_EQ(scanner.size(), expressions.size());
  for (size_t i = 0; i < scanner.size(); ++i)
    ASSERT_TRUE(scanner[i].StartPos == expressions[i].StartPos &&
                scanner[i].EndPos == expressions[i].EndPos &&
                scanner[i].Rule == expressions[i].Rule)
        << "token " << i << ": "
        << qPrintable(dump.mid(expressions[i].StartPos, expressions[i].Length()));
  // No character of a dump is left to the unknown tokens.
  for (const TSyntToken &t : scanner)
    EXPECT_GE(t.Rule, 0) << qPrintable(dump.mid(t.StartPos, 20));

  // Edits anywhere in the dump give the tokens of a fresh scan.
  auto client = Analyzer().AddClient();
  QString text = dump;
  client->SetText(text);
  client->Analyze();
  QRandomGenerator random(3);
  // Most pieces open a string, a comment or a quoted name, so one insertion can change every token
  // behind it.
  const QStringList pieces = {QStringLiteral("'"), QStringLiteral("/*"), QStringLiteral("\n"),
                              QStringLiteral("`"), QStringLiteral("x")};
  for (int n = 0; n < 40; ++n) {
    const int pos = int(random.bounded(int(text.size())));
    const QString inserted = pieces[random.bounded(5)];
    text.insert(pos, inserted);
    // The client has to hear of the same change as the text: position, removed length (none here)
    // and inserted text. The insertions pile up, so a wrong token left by one analysis can show
    // after a later edit.
    client->TextChanged(pos, 0, inserted);
    client->Analyze();
    std::vector<TSyntToken> fresh;
    definition->ScanTokens(text, 0, [&](const TSyntToken &t) {
      fresh.push_back(t);
      return true;
    });
    const auto result = client->Current();
    ASSERT_EQ(result->Tokens.Count(), int(fresh.size())) << "edit " << n;
    for (size_t i = 0; i < fresh.size(); ++i) {
      const TSyntToken t = result->Tokens.At(int(i));
      ASSERT_TRUE(t.StartPos == fresh[i].StartPos && t.EndPos == fresh[i].EndPos)
          << "edit " << n << " token " << i;
    }
  }
}

/*
 * Runs TBaseScript against a live MySQL server, which supplies real errors, stored values and
 * databases to check. TSplitParser cuts the script text into statements, KindOf sorts out the
 * database statements, and ScriptOnServer ties both to a registered database and collects the
 * outcomes through callbacks. Results are then read back over a separate session, so they do not
 * depend on what the script reports about itself. Each test needs a reachable server and its own
 * scratch database.
 */
#include "metadata/BaseSqlParser.h"
#include "metadata/MySQLMeta.h"

#include "sqllang/SqlTextRoutines.h"
#include "tests/metadata/MetaTestSupport.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using tessaly::test::ExecOnSandbox;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// A statement splitter for MySQL text: ";" ends a statement outside
// quotes, backquotes and comments. CREATE/DROP DATABASE statements carry
// the database name as their object name.
class TSplitParser : public TBaseParser {
protected:
  void StartParse(TStream *source, TCharsetType encoding) override {
    TBaseParser::StartParse(source, encoding);
    // The whole source is taken at once. Source positions start at 1, while FPos indexes FText
    // from 0, so ParseNext has to convert when it reports a range.
    FText = SourceText(1, Size());
    FPos = 0;
  }
  bool HasMoreToParse() const override { return FPos < FText.size(); }
  void ParseNext() override {
    const int begin = FPos;
    // A null quote means the scan is outside quoted text; otherwise it holds the character that
    // must close it. A doubled quote needs no case of its own: in 'it''s' the first of the pair
    // closes the text and the second opens it again at once.
    QChar quote;
    while (FPos < FText.size()) {
      const QChar c = FText[FPos];
      if (!quote.isNull()) {
        // This step and the shared one at the loop's end together pass over the backslash and the
        // character it escapes, so \' does not close a string. Inside backquotes a backslash is an
        // ordinary character.
        if (c == u'\\' && quote != u'`')
          ++FPos;
        else if (c == quote)
          quote = QChar();
      } else if (c == u'\'' || c == u'"' || c == u'`') {
        quote = c;
      } else if (c == u'-' && FText.mid(FPos, 3) == QLatin1String("-- ")) {
        // Moves to the line break that ends the comment, or to the end of the text when there is
        // none. The comment stays part of the statement's text; it is merely not searched for
        // quotes or semicolons.
        FPos = int(FText.indexOf(u'\n', FPos));
        if (FPos < 0)
          FPos = int(FText.size());
        // FPos already stands on the next unread character, so the increment at the loop's end
        // must be bypassed.
        continue;
      } else if (c == u'/' && FText.mid(FPos, 2) == QLatin1String("/*")) {
        const int end = int(FText.indexOf(QLatin1String("*/"), FPos + 2));
        FPos = end < 0 ? int(FText.size()) : end + 2;
        continue;
      } else if (c == u';') {
        // The semicolon belongs to the source range of the statement, although it is cut from the
        // Sql text below.
        ++FPos;
        break;
      }
      ++FPos;
    }
    auto st = std::make_shared<TBaseStatement>();
    // Converts to positions from 1 with an exclusive end: in "A;B" the first statement spans
    // indexes 0 to 2 and is reported as 1 to 3.
    st->SetSourceBeginPos(begin + 1);
    st->SetSourceEndPos(FPos + 1);
    // White space after the last semicolon still makes a statement, with an empty text. Callers
    // that count statements must allow for it.
    QString sql = FText.mid(begin, FPos - begin).trimmed();
    if (sql.endsWith(u';'))
      sql.chop(1);
    st->SetSql(sql);
    // Collapsing white space first makes the word positions reliable across line breaks. Taking
    // the last word finds the name both in "DROP DATABASE x" and in "DROP DATABASE IF EXISTS x".
    const QStringList words = sql.simplified().split(u' ');
    if (words.size() >= 3 && words[1].compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
      st->SetObjectName(DequoteName(words.last(), u'`'));
    AddStatement(st);
  }

private:
  QString FText;
  int FPos = 0;
};

class TServerScript : public TBaseScript {
protected:
  std::unique_ptr<TBaseParser> CreateScriptParser() override {
    return std::make_unique<TSplitParser>();
  }
};

TScriptStatementKind KindOf(TBaseStatement *st) {
  // Upper-casing serves the keyword comparison alone; the database name comes from the object name
  // set by the parser, with its case intact.
  const QStringList w = st->Sql().simplified().toUpper().split(u' ');
  if (w.size() < 2 || w[1] != QLatin1String("DATABASE"))
    return sskOther;
  if (w[0] == QLatin1String("CREATE"))
    return sskCreateDatabase;
  if (w[0] == QLatin1String("DROP"))
    return sskDropDatabase;
  if (w[0] == QLatin1String("ALTER"))
    return sskAlterDatabase;
  return sskOther;
}

struct ScriptOnServer {
  // Members are built in this order and destroyed in reverse: db is obtained from repository, and
  // script, which is given pointers to both, goes before repository does.
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TManagerDatabase *db = repository.RegisterDatabase();
  TServerScript script;
  QStringList errors;
  QStringList done;

  ScriptOnServer(const MySqlServer &server, const QString &name) {
    db->SetAlias(name);
    db->SetName(name);
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    db->SetLoginPrompt(false);
    script.SetDatabase(db);
    script.SetRepository(&repository);
    script.OnGetStatementType = KindOf;
    // This callback and the next one capture this, so the object has to stay where it was built
    // for as long as the script can run.
    script.OnError = [this](TBaseStatement *, const TScriptError &e) { errors << e.Message; };
    script.OnAfterExecStatement = [this](TBaseStatement *st, bool ok) {
      done << (ok ? QStringLiteral("ok ") : QStringLiteral("failed ")) + st->Sql().left(20);
    };
  }
  ~ScriptOnServer() {
    // The destructor body runs before the members are destroyed, so the connection is closed while
    // repository still exists.
    if (db->Active())
      db->Disconnect();
  }
  bool Run(const QString &text) { return RunScriptText(script, text); }
};

// The first value of a query, read over a session of the direct layer of
// the test's own.
QString Value(const MySqlServer &server, const ScratchDatabase &db, const QString &sql) {
  MySqlTestSession session(server, db.Name());
  return session.Transact->ExecFunc(sql, false);
}

TEST(BaseScriptServer, RunsAScriptStatementByStatementAndStopsAtTheFirstFailure) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScriptOnServer s(server, scratch.Name());
  EXPECT_FALSE(s.Run(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20));\n"
                                    "-- a comment; with a semicolon\n"
                                    "INSERT INTO t VALUES (1, 'a;b'), (2, 'it''s');\n"
                                    "INSERT INTO t VALUES (1, 'again');\n"
                                    "INSERT INTO t VALUES (3, 'never');\n")));
  ASSERT_EQ(s.errors.size(), 1);
  EXPECT_TRUE(s.errors[0].contains(QStringLiteral("Duplicate entry"))) << s.errors[0].toStdString();
  // The failing statement is reported as well: CREATE and the first INSERT succeed, the repeated
  // key 1 fails, and the INSERT of 3 is not reached.
  EXPECT_EQ(s.done.size(), 3);
  EXPECT_TRUE(s.done.last().startsWith(QStringLiteral("failed")));
  // the server holds the rows before the failure only
  EXPECT_EQ(Value(server, scratch, "SELECT GROUP_CONCAT(id, '=', v ORDER BY id) FROM t"),
            QStringLiteral("1=a;b,2=it's"));
}

TEST(BaseScriptServer, RangeOfAnEditorTextRunsEachStatementCutFromTheSourceByPosition) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScriptOnServer s(server, scratch.Name());
  const QString text = QStringLiteral(
      "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20) CHARACTER SET utf8mb4 COLLATE "
      "utf8mb4_bin);\n"
      "INSERT INTO t VALUES (1, '😀 ok');\n"
      "INSERT INTO t VALUES (2, 'ü€😀😀');\n"
      "INSERT INTO t VALUES (3, 'not run');\n");
  // the statement list as the window's parser thread fills it
  TSplitParser parser;
  parser.ParseSqlStr(text);
  TBaseCompileSequence list;
  for (int i = 0; i < parser.StatementCount(); ++i)
    list.AddStatement(*parser.GetStatement(i));
  // The line break after the last semicolon yields a fifth entry. What matters here is that index
  // 3, the INSERT that must not run, exists before it is used below.
  ASSERT_GE(list.Count(), 4); // and the empty rest after the last ";"
  // the editor text as UTF-16, as the batch thread hands it over
  TMemoryStream source;
  // The byte order mark of little-endian UTF-16. The positions in list were counted in text
  // without it, so the statements come out whole only if the mark takes up no position.
  source.WriteBuffer("\xFF\xFE", 2);
  // size() counts UTF-16 units, two bytes each. An emoji takes two units, so the positions behind
  // one are right only when units are counted, not characters.
  source.WriteBuffer(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  QStringList ran;
  s.script.OnBeforeExecStatement = [&](TBaseStatement *st) {
    // The cut begins right behind the previous semicolon, hence the line break to trim. Unlike
    // Sql(), it keeps its own semicolon.
    ran << s.script.GetStatementSql(*st).trimmed();
  };
  // The run ends before the statement that begins at this position, so the entries 0, 1 and 2 are
  // executed.
  const qint64 stop = list.Items(3)->SourceBeginPos();
  EXPECT_TRUE(s.script.ExecuteRange(&source, ctUnicode, list, stop, 0));
  ASSERT_EQ(ran.size(), 3);
  EXPECT_EQ(ran[2], QStringLiteral("INSERT INTO t VALUES (2, 'ü€😀😀');"));
  // Comparing the stored bytes as hex shows any loss in character set conversion, without relying
  // on how the reading session decodes text.
  EXPECT_EQ(Value(server, scratch, "SELECT GROUP_CONCAT(id, '=', HEX(v) ORDER BY id) FROM t"),
            QStringLiteral("1=") +
                QString::fromLatin1(QStringLiteral("😀 ok").toUtf8().toHex().toUpper()) +
                QStringLiteral(",2=") +
                QString::fromLatin1(QStringLiteral("ü€😀😀").toUtf8().toHex().toUpper()));
}

TEST(BaseScriptServer, SkipErroneousRunsTheRestAndReportsEachFailure) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScriptOnServer s(server, scratch.Name());
  s.script.SetOptions({bsoSkipErroneous});
  // With skipping on, failed statements do not make the run as a whole return false.
  EXPECT_TRUE(s.Run(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY);"
                                   "INSERT INTO t VALUES (1);"
                                   "INSERT INTO nowhere VALUES (1);"
                                   "INSERT INTO t VALUES (1);"
                                   "INSERT INTO t VALUES (2);")));
  // The missing table and the second INSERT of key 1; the INSERT of 2 behind them still runs.
  ASSERT_EQ(s.errors.size(), 2);
  EXPECT_TRUE(s.errors[0].contains(QStringLiteral("nowhere")));
  EXPECT_EQ(Value(server, scratch, "SELECT GROUP_CONCAT(id ORDER BY id) FROM t"),
            QStringLiteral("1,2"));
}

TEST(BaseScriptServer, CreateAndDropDatabaseKeepTheRegistrationsOfThisServerRight) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString made = scratch.Name() + QStringLiteral("_made");
  // A database left by an interrupted run would make the first CREATE below fail.
  ExecOnSandbox(server,
                QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteMySqlIdentifier(made)));
  ScriptOnServer s(server, scratch.Name());
  // a namesake registered for another port of the same host
  TManagerDatabase *other = s.repository.RegisterDatabase();
  other->SetAlias(QStringLiteral("namesake"));
  other->SetName(made);
  other->SetHost(server.Host);
  // Name and host match the database about to be created, so the port is all that tells the two
  // apart.
  other->SetPort(QString::number(server.Port + 1));

  EXPECT_TRUE(s.Run(QStringLiteral("CREATE DATABASE %1;").arg(QuoteMySqlIdentifier(made))));
  TManagerDatabase *registered = s.repository.Databases()->FindDatabase(
      made, server.Host, QString::number(server.Port), MetaTypes::dbctDirect);
  ASSERT_NE(registered, nullptr);
  EXPECT_NE(registered, other);
  EXPECT_EQ(registered->Login(), server.User);
  // The scratch database, the namesake and the newly created one.
  EXPECT_EQ(s.repository.Databases()->Count(), 3);

  // the same CREATE again fails: no second registration stays behind
  EXPECT_FALSE(s.Run(QStringLiteral("CREATE DATABASE %1;").arg(QuoteMySqlIdentifier(made))));
  EXPECT_EQ(s.repository.Databases()->Count(), 3);

  // The registration must be open before the DROP; otherwise the later check that it was closed
  // would prove nothing.
  registered->Connect();
  ASSERT_TRUE(registered->Active());
  QList<TMetaDatabase *> dropped;
  s.script.OnDatabaseDrop = [&](TMetaDatabase *d) { dropped << d; };
  EXPECT_TRUE(s.Run(QStringLiteral("DROP DATABASE %1;").arg(QuoteMySqlIdentifier(made))));
  EXPECT_EQ(dropped, QList<TMetaDatabase *>{registered});
  EXPECT_FALSE(registered->Active());
  EXPECT_EQ(s.repository.Databases()->Count(), 3); // closed, not silently unregistered
  // USE has to fail for a database that no longer exists, which shows as a result that is not
  // empty.
  EXPECT_NE(ExecOnSandbox(server, QStringLiteral("USE %1").arg(QuoteMySqlIdentifier(made))),
            QString()); // gone from the server
}

} // namespace

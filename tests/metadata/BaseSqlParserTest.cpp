/*
 * Checks the parser, statement list, script runner and parser thread of the metadata layer without
 * a database server. TSemicolonParser splits text in small chunks, and TTestScript uses it but
 * records statements instead of sending them, throwing where a test wants a failure. Two tests
 * read a statement list from a second thread while it is being filled. The script tests share a
 * fixture whose database "main" on host "h1" decides which registrations count as being on the
 * same server.
 */
#include "metadata/BaseSqlParser.h"

#include "tests/metadata/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

// A parser of its own for the tests: statements end at ";" (no quoting
// rules), read from the source in small chunks by position.
class TSemicolonParser : public TBaseParser {
protected:
  void StartParse(TStream *source, TCharsetType encoding) override {
    TBaseParser::StartParse(source, encoding);
    FPos = 1;
    FLine = 1;
  }
  // Positions start at 1, so the last character stands at Size() itself and the comparison has to
  // include it.
  bool HasMoreToParse() const override { return FPos <= Size(); }
  void ParseNext() override {
    QString sql;
    const qint64 begin = FPos;
    // Taken before any text is read: a statement's line is the one where its range begins, which
    // may be the line of the previous semicolon.
    const int line = FLine;
    for (;;) {
      // A text without a semicolon in its next 64 characters takes several rounds. An empty chunk
      // means the source is used up, which ends a last statement that has no semicolon.
      const QString chunk = SourceText(FPos, 64);
      if (chunk.isEmpty())
        break;
      const int semi = int(chunk.indexOf(QLatin1Char(';')));
      // What follows the semicolon in the chunk is dropped and read again by the next call,
      // because FPos advances by the length of part alone. With "A;B;" the first call takes "A;"
      // and leaves FPos at 3.
      const QString part = semi < 0 ? chunk : chunk.left(semi + 1);
      sql += part;
      FPos += part.size();
      FLine += int(part.count(QLatin1Char('\n')));
      if (semi >= 0)
        break;
    }
    auto st = std::make_shared<TBaseStatement>();
    st->SetSourceBeginPos(begin);
    st->SetSourceEndPos(FPos);
    st->SetSourceLine(line);
    st->SetSql(sql.trimmed());
    // The tests choose these flags through the first word of a statement, since this parser knows
    // no SQL.
    st->SetUnknown(st->Sql().startsWith(QLatin1String("UNKNOWN")));
    st->SetErroneous(st->Sql().startsWith(QLatin1String("BROKEN")));
    // Field 2 is the third word: "CREATE DATABASE shop;" gives "shop". Shorter statements give an
    // empty name.
    st->SetObjectName(st->Sql().section(QLatin1Char(' '), 2, 2).remove(QLatin1Char(';')));
    AddStatement(st);
  }

private:
  qint64 FPos = 1;
  int FLine = 1;
};

TEST(BaseParser, SplitsWithPositionsAndSources) {
  TSemicolonParser parser;
  parser.ParseSqlStr(QStringLiteral("SELECT 1;\nSELECT 'ü';  \n-- end"));
  ASSERT_EQ(parser.StatementCount(), 3);
  EXPECT_TRUE(parser.Finished());
  auto first = parser.GetStatement(0);
  EXPECT_EQ(first->Sql(), QStringLiteral("SELECT 1;"));
  EXPECT_EQ(first->SourceBeginPos(), 1);
  EXPECT_EQ(first->SourceEndPos(), 10); // exclusive
  EXPECT_EQ(first->SourceLength(), 9);
  EXPECT_EQ(parser.GetStatement(1)->SourceLine(), 1);
  EXPECT_EQ(parser.GetStatement(2)->SourceLine(), 2);
  EXPECT_EQ(parser.GetStatementSource(0), QStringLiteral("SELECT 1;"));
  EXPECT_EQ(parser.GetStatementSource(1), QStringLiteral("\nSELECT 'ü';"));
  EXPECT_EQ(parser.GetStatementSource(2), QStringLiteral("  \n-- end")); // to the end
  EXPECT_EQ(parser.GetStatement(3), nullptr);
  EXPECT_EQ(parser.GetStatement(-1), nullptr);
  // The three ranges are 9, 12 and 9 characters long. The ü counts as one, although it takes two
  // bytes in UTF-8.
  EXPECT_EQ(parser.Size(), 30);
  EXPECT_EQ(first->Parser(), &parser);
  // a new parse forgets the earlier statements
  parser.ParseSqlStr(QStringLiteral("SELECT 2;"));
  EXPECT_EQ(parser.StatementCount(), 1);
}

TEST(BaseParser, StopFromTheParsedEvent) {
  TSemicolonParser parser;
  int seen = 0;
  parser.OnStatementParsed = [&](TBaseParser *, TBaseStatement *, bool &stop) {
    // The stop is raised while the second statement is being reported; that statement stays in the
    // list, and "C;" is not parsed.
    stop = ++seen == 2;
  };
  parser.ParseSqlStr(QStringLiteral("A;B;C;D;"));
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(parser.StatementCount(), 2);
  EXPECT_TRUE(parser.Stopped());
  // A stopped parse does not count as finished, so the two states can be told apart.
  EXPECT_FALSE(parser.Finished());
}

TEST(BaseParser, StatementListCanBeReadWhileParsing) {
  QString text;
  const int n = 20000;
  for (int i = 0; i < n; ++i)
    text += QStringLiteral("SELECT %1;").arg(i);
  TSemicolonParser parser;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      // Statements are added at the end, so index count - 1 stays valid however far the parser has
      // moved on. A null or a wrong text would mean that the count became visible before the
      // statement was complete.
      const int count = parser.StatementCount();
      if (count > 0) {
        auto st = parser.GetStatement(count - 1);
        if (!st || st->Sql() != QStringLiteral("SELECT %1;").arg(count - 1))
          ++bad;
        ++reads;
      }
    }
  });
  parser.ParseSqlStr(text);
  // The reader loops until this is set, and it must be joined before the parser and the counters
  // it refers to go out of scope.
  done = true;
  reader.join();
  EXPECT_EQ(parser.StatementCount(), n);
  EXPECT_EQ(bad.load(), 0);
}

TEST(BaseCompileSequence, KeepsCopiesReadableFromOtherThreads) {
  TBaseCompileSequence sequence;
  TBaseStatement st;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      const int count = sequence.Count();
      // Entry i holds the number i as text, so the reader can check any entry from its index
      // alone.
      if (count > 0 && sequence.Items(count - 1)->Sql() != QString::number(count - 1))
        ++bad;
    }
  });
  for (int i = 0; i < 5000; ++i) {
    // One object is rewritten in each round, so earlier entries keep their text only if the
    // sequence does not refer back to it.
    st.SetSql(QString::number(i));
    sequence.AddStatement(st);
  }
  done = true;
  reader.join();
  st.SetSql(QStringLiteral("changed"));
  EXPECT_EQ(sequence.Items(0)->Sql(), QStringLiteral("0")); // a copy
  EXPECT_EQ(sequence.Count(), 5000);
  EXPECT_EQ(bad.load(), 0);
  sequence.Clear();
  EXPECT_EQ(sequence.Count(), 0);
  EXPECT_EQ(sequence.Items(0), nullptr);
}

// A script of its own: runs on the test database and knows the
// CREATE/DROP DATABASE statements by their first words.
class TTestScript : public TBaseScript {
public:
  QStringList Executed;
  QStringList FailOn;
  int Rollbacks = 0;

protected:
  void RollbackAfterError() override { ++Rollbacks; }
  std::unique_ptr<TBaseParser> CreateScriptParser() override {
    return std::make_unique<TSemicolonParser>();
  }
  void DoExecuteStatement(TBaseStatement &, const QString &sql) override {
    // Each entry is matched as a part of the statement. The throw comes before the recording, so
    // Executed lists just the statements that went through.
    for (const QString &f : FailOn)
      if (sql.contains(f))
        throw Exception(QStringLiteral("Server says no to ") + f);
    Executed << sql.trimmed();
  }
};

struct ScriptFixture : ::testing::Test {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TTestDatabase>()};
  // Initialised from repository, which therefore has to be declared before it.
  TManagerDatabase *db = repository.RegisterDatabase();
  TTestScript script;
  QStringList errors;

  ScriptFixture() {
    db->SetAlias(QStringLiteral("main"));
    db->SetName(QStringLiteral("main"));
    db->SetHost(QStringLiteral("h1"));
    script.SetDatabase(db);
    script.SetRepository(&repository);
    script.OnError = [&](TBaseStatement *, const TScriptError &e) { errors << e.Message; };
    // Tells the script which statements create or drop a database; the name itself comes from the
    // object name that the parser sets.
    script.OnGetStatementType = [](TBaseStatement *st) {
      if (st->Sql().startsWith(QLatin1String("CREATE DATABASE")))
        return sskCreateDatabase;
      if (st->Sql().startsWith(QLatin1String("DROP DATABASE")))
        return sskDropDatabase;
      return sskOther;
    };
  }
  bool Run(const QString &text) { return RunScriptText(script, text); }
};

TEST_F(ScriptFixture, DefaultsAndStopAfterAFailure) {
  EXPECT_EQ(TBaseScriptOptions::Defaults(),
            (TBaseScriptOptions{bsoRollbackOnError, bsoAutostart, bsoAutoConnect}));
  EXPECT_TRUE(Run(QStringLiteral("A 1;B 2;C 3;")));
  EXPECT_EQ(script.Executed.size(), 3);
  // Executed gathers across runs, so it is emptied before the next comparison.
  script.Executed.clear();
  script.FailOn << QStringLiteral("B 2");
  EXPECT_FALSE(Run(QStringLiteral("A 1;B 2;C 3;")));
  EXPECT_EQ(script.Executed, QStringList{QStringLiteral("A 1;")});
  EXPECT_EQ(errors, QStringList{QStringLiteral("Server says no to B 2")});
  EXPECT_EQ(script.Rollbacks, 1);
  // Without options the failure still ends the run, but there is no rollback, so the count stays
  // at 1.
  script.SetOptions({});
  EXPECT_FALSE(Run(QStringLiteral("B 2;")));
  EXPECT_EQ(script.Rollbacks, 1);
}

TEST_F(ScriptFixture, SkipOptionsGoOnAfterFailuresAndUnknownStatements) {
  // This replaces the defaults, bsoRollbackOnError included, which is why no rollback is counted
  // below.
  script.SetOptions({bsoSkipErroneous, bsoSkipUnknown});
  script.FailOn << QStringLiteral("B 2");
  QList<bool> results;
  script.OnAfterExecStatement = [&](TBaseStatement *, bool ok) { results << ok; };
  EXPECT_TRUE(Run(QStringLiteral("A 1;B 2;UNKNOWN x;BROKEN y;C 3;")));
  EXPECT_EQ(script.Executed, (QStringList{QStringLiteral("A 1;"), QStringLiteral("C 3;")}));
  // Three results for five statements: the skipped UNKNOWN and BROKEN ones do not reach this
  // event.
  EXPECT_EQ(results, (QList<bool>{true, false, true}));
  EXPECT_EQ(errors.size(), 2); // the failure and the broken statement
  EXPECT_EQ(script.Rollbacks, 0);
}

TEST_F(ScriptFixture, ExecuteRangeReadsBySourcePositionAndReportsTheEnd) {
  TSemicolonParser parser;
  // Each statement is 4 characters long, so they begin at 1, 5, 9 and 13.
  const QString text = QStringLiteral("A 1;B 2;C 3;D 4;");
  parser.ParseSqlStr(text);
  TMemoryStream s;
  const QByteArray b = text.toUtf8();
  s.Write(b.constData(), b.size());
  int exceeded = -1;
  script.OnStatementsRangeExceeded = [&](int count) { exceeded = count; };
  // A stop position of 0 sets no limit here, and the 1 is the index of the first statement to run,
  // so A is left out. On reaching the end, the run reports the list's count, 4.
  EXPECT_TRUE(script.ExecuteRange(&s, ctUtf8, parser, 0, 1));
  EXPECT_EQ(script.Executed,
            (QStringList{QStringLiteral("B 2;"), QStringLiteral("C 3;"), QStringLiteral("D 4;")}));
  EXPECT_EQ(exceeded, 4);
  script.Executed.clear();
  exceeded = -1;
  EXPECT_TRUE(script.ExecuteRange(&s, ctUtf8, parser, 9, 0)); // C begins at 9
  EXPECT_EQ(script.Executed, (QStringList{QStringLiteral("A 1;"), QStringLiteral("B 2;")}));
  // The stop position ended the run before the list ran out, so the event did not fire.
  EXPECT_EQ(exceeded, -1);
}

TEST_F(ScriptFixture, CreateDatabaseRegistersOnlyWhenItSucceeds) {
  EXPECT_TRUE(Run(QStringLiteral("CREATE DATABASE shop;")));
  TManagerDatabase *shop = repository.Databases()->FindByAlias(QStringLiteral("shop"));
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->Name(), QStringLiteral("shop"));
  // The new registration takes over the host of the script's own database.
  EXPECT_EQ(shop->Host(), QStringLiteral("h1"));
  script.FailOn << QStringLiteral("CREATE DATABASE bad");
  EXPECT_FALSE(Run(QStringLiteral("CREATE DATABASE bad;")));
  EXPECT_EQ(repository.Databases()->FindByAlias(QStringLiteral("bad")), nullptr);
  // "main" and "shop"; the failed CREATE leaves no entry behind.
  EXPECT_EQ(repository.Databases()->Count(), 2);
}

TEST_F(ScriptFixture, DropDatabaseClosesOnlyTheRegistrationOfTheSameServer) {
  // Both registrations carry the name "shop" and differ by host, so a match by name alone would
  // close the wrong one too.
  TManagerDatabase *same = repository.RegisterDatabase();
  same->SetAlias(QStringLiteral("shop here"));
  same->SetName(QStringLiteral("shop"));
  same->SetHost(QStringLiteral("h1"));
  TManagerDatabase *elsewhere = repository.RegisterDatabase();
  elsewhere->SetAlias(QStringLiteral("shop elsewhere"));
  elsewhere->SetName(QStringLiteral("shop"));
  elsewhere->SetHost(QStringLiteral("h2"));
  same->Connect();
  // Both are opened, so that the Active() checks below can show which one was closed.
  elsewhere->Connect();
  QList<TMetaDatabase *> dropped;
  script.OnDatabaseDrop = [&](TMetaDatabase *d) { dropped << d; };
  EXPECT_TRUE(Run(QStringLiteral("DROP DATABASE shop;")));
  EXPECT_EQ(dropped, QList<TMetaDatabase *>{same});
  EXPECT_FALSE(same->Active());
  EXPECT_TRUE(elsewhere->Active());
  EXPECT_EQ(repository.Databases()->Count(), 3); // nothing silently unregistered
}

class TTestParserThread : public TBaseParserThread {
public:
  QString SeenAlias;
  // Starts as true so that the false expected later must have been written by Execute.
  bool SeenPrompt = true;

protected:
  void Execute() override {
    // The values are read on the worker thread after the inherited work, so they describe the
    // thread's copy as that work left it.
    TBaseParserThread::Execute();
    SeenAlias = Database()->Alias();
    SeenPrompt = Database()->LoginPrompt();
  }
};

TEST(BaseParserThread, WorksOnItsOwnCopyOfTheDatabase) {
  TMetaRepository repository(nullptr, CollectionItemClassOf<TTestDatabase>());
  TManagerDatabase *db = repository.RegisterDatabase();
  db->SetAlias(QStringLiteral("main"));
  db->SetLoginPrompt(true);
  // The original is connected, yet the thread's copy is expected to be inactive at the end.
  db->Connect();
  TTestParserThread thread;
  thread.SetRestart(true);
  thread.SetDatabase(db);
  ASSERT_NE(thread.Database(), db);
  EXPECT_NE(thread.Database()->Repository(), &repository);
  EXPECT_EQ(thread.Repository()->Databases()->Count(), 1);
  thread.SetDatabase(db); // the same alias again: no second copy
  EXPECT_EQ(thread.Repository()->Databases()->Count(), 1);
  thread.Start();
  // The Seen members are plain fields written by the thread, so they may be read here only once it
  // has ended.
  thread.WaitFor();
  EXPECT_EQ(thread.SeenAlias, QStringLiteral("main"));
  EXPECT_FALSE(thread.SeenPrompt);
  // The restart request set before the start is used up by the run.
  EXPECT_FALSE(thread.Restart());
  EXPECT_FALSE(thread.Database()->Active());
}

} // namespace

/*
 * Tests the worker threads of the SQL script window (parser, batch run, tree fill and file watch)
 * without opening the window. Owner takes the window's place: threads send it their notices, which
 * a test sees only while it turns the event loop through WaitFor or Pump. Parser, run and fill
 * work on one shared statement list, and ParserUpdated tells run and fill whether more statements
 * may still come. Tests without a parser thread fill the list with ParseInto and only then set
 * Parsed by hand. What a run did is checked both in its notices and on the sandbox server, through
 * queries of a separate client.
 */
#include "sqlwindows/MySQLScriptThreads.h"
#include "sqlwindows/ScriptTreeModel.h"

#include "appcore/MyServer.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/ImageList.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using namespace tessaly::test;

namespace {

// What a notice brought, copied before the event frees its data.
struct Notice {
  // The defaults mark what a notice did not bring: Value and Index stay -1 unless its data sets
  // them. A run that executed no statement reports Index -1 in its end notice too.
  int Code = 0;
  qint64 Value = -1;
  int Index = -1;
  QString Sql;
  // Kept apart from Log, because an empty log and no log at all would otherwise look the same.
  bool HasLog = false;
  TScriptLog Log;
  QString Error;
};

// The window as the threads see it: receives their notices on this thread.
class Owner : public QObject, public IScriptThreadOwner {
public:
  // Atomic because the test's thread writes it while a worker may be asking ParserUpdated. It is
  // set by the parse end notice, or by hand in tests that have no parser thread.
  std::atomic<bool> Parsed{false};
  QList<Notice> Notices;
  TScriptTreeModel Tree;
  // ChooseFileCharset hands out Answer and returns AnswerOk, where false stands for a user who
  // cancels the question. A test that changes them does so before it starts the thread.
  TCharsetType Answer = ctUnicode;
  bool AnswerOk = true;
  int Asked = 0;
  QStringList Dropped;

  QObject *ScriptEventReceiver() override { return this; }
  bool ParserUpdated() const override { return Parsed; }
  TScriptTreeModel *ScriptTree() override { return &Tree; }
  bool ChooseFileCharset(TStream *, TManagerDatabase *, TCharsetType &charset) override {
    ++Asked;
    charset = Answer;
    return AnswerOk;
  }
  void DatabaseDropped(TMetaDatabase *database) override { Dropped << database->Name(); }

  // Turns a thread's event into a Notice on the test's thread. dynamic_cast gives null for absent
  // data and for data of another type, so only the blocks that match fill fields and the rest keep
  // their defaults.
  bool event(QEvent *e) override {
    if (e->type() != TScriptThreadEvent::EventType())
      return QObject::event(e);
    auto *te = static_cast<TScriptThreadEvent *>(e);
    Notice n;
    n.Code = te->Code();
    if (auto *d = dynamic_cast<TThreadCountData *>(te->Data()))
      n.Value = d->Size;
    if (auto *d = dynamic_cast<TParserPositionData *>(te->Data()))
      n.Value = d->Position;
    if (auto *d = dynamic_cast<TBatchPositionData *>(te->Data())) {
      n.Value = d->Position;
      n.Index = d->StmtIndex;
      n.Sql = d->StmtSql;
      n.HasLog = bool(d->Log);
      if (d->Log)
        n.Log = *d->Log;
    }
    if (auto *d = dynamic_cast<TBatchFinishData *>(te->Data())) {
      n.Index = d->StmtIndex;
      n.HasLog = bool(d->Log);
      if (d->Log)
        n.Log = *d->Log;
    }
    if (auto *d = dynamic_cast<TBatchErrorData *>(te->Data())) {
      n.Index = d->StmtIndex;
      n.Sql = d->StmtSql;
      n.Error = d->ErrorMsg;
    }
    if (auto *d = dynamic_cast<TBatchMessageData *>(te->Data()))
      n.Sql = d->Message;
    // The parse counts as ended only once this thread has handled the notice. Nothing here sets
    // Parsed back, so a test that parses again must clear it first.
    if (n.Code == snParseEnd)
      Parsed = true;
    Notices << n;
    return true;
  }

  int Count(int code) const {
    return int(std::count_if(Notices.begin(), Notices.end(),
                             [&](const Notice &n) { return n.Code == code; }));
  }
  // Lets the events come in until a notice of the code has (count times).
  bool WaitFor(int code, int timeoutMs = 20000, int count = 1) {
    QElapsedTimer t;
    t.start();
    // Count covers the notices since the Owner was made, not since this call, so a second parse
    // end is awaited with count 2. The loop also ends at the time limit, which is why callers
    // check the result.
    while (Count(code) < count && t.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Count(code) >= count;
  }
  // Turns the event loop for a fixed time whatever arrives. Tests use it to show that something
  // does not happen, which WaitFor cannot tell them.
  void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QList<Notice> Of(int code) const {
    QList<Notice> r;
    for (const Notice &n : Notices)
      if (n.Code == code)
        r << n;
    return r;
  }
};

// The statements of a text as the parser thread would list them.
void ParseInto(const QString &text, TBaseCompileSequence &list, int first = 0, int count = -1) {
  // The whole text is parsed on each call, even when only a part is listed, so statements added in
  // two calls keep the positions they have in the full text.
  TMyParser parser;
  parser.ParseSqlStr(text);
  // A negative count means up to the last statement, and a count that reaches too far is cut. Of 7
  // statements, first 0 with count 3 lists 0 to 2, and first 3 without a count lists 3 to 6.
  const int end =
      count < 0 ? parser.StatementCount() : qMin(parser.StatementCount(), first + count);
  for (int i = first; i < end; ++i)
    list.AddStatement(*parser.GetStatement(i));
}

// A registered database on the sandbox server, as the window holds it.
struct WindowDatabase {
  // Must be declared before Db, whose initializer registers the database in it.
  TMetaRepository Repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *Db = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  WindowDatabase(const MySqlServer &server, const QString &name) {
    PointAtSandbox(Db, server, name);
  }
  // The body runs before the members are destroyed, so the connection is closed while the
  // repository still exists.
  ~WindowDatabase() {
    if (Db->Active())
      Db->Disconnect();
  }
};

// toInt gives 0 for text that is no number, so a reply without a count reads as no rows. Loops
// that poll this need a time limit of their own.
int RowsOf(const MySqlServer &server, const QString &db, const QString &table) {
  return ClientQuery(server, db, QStringLiteral("SELECT COUNT(*) FROM ") + table).trimmed().toInt();
}

// Gives n + 1 statements: for 6, the CREATE TABLE has index 0 and the last INSERT index 6.
QString Inserts(int n) {
  QString text = QStringLiteral("CREATE TABLE t (a INT);\n");
  for (int i = 1; i <= n; ++i)
    text += QStringLiteral("INSERT INTO t VALUES (%1);\n").arg(i);
  return text;
}

// One run of a batch thread on a database of the sandbox.
struct BatchRun {
  // The thread keeps pointers to owner and list. Declared after them, it is destroyed first and
  // never outlives what it points to.
  Owner owner;
  TMyCompileSequence list;
  TMyBatchThread thread{&owner, &list};
  BatchRun(TManagerDatabase *db, const TScriptRunRequest &request, bool keepLog = false) {
    // Database, log setting and request are in place before the thread starts. Starting is left to
    // the test, which may first set options or list statements.
    EXPECT_TRUE(thread.SetDatabase(db));
    thread.SetKeepLog(keepLog);
    thread.SetRequest(request);
  }
};

// The caret is an offset from 0 into the text, whereas the positions of parsed statements count
// from 1.
TScriptRunRequest EditorRun(const QString &text, TExecutionMode mode, qint64 caret = 0) {
  TScriptRunRequest r;
  r.Mode = mode;
  r.Text = text;
  r.Caret = caret;
  return r;
}

TEST(ScriptParserThread, ListsTheStatementsOfEachPassAndTellsTheirPositions) {
  Owner owner;
  TMyCompileSequence list;
  TMyParserThread thread(&owner, &list);
  thread.SetNotifyProgress(true);
  thread.SetSourceText(QStringLiteral("SELECT 1;\nSELECT 2;\n\nSELECT 3;"));
  thread.start();
  ASSERT_TRUE(owner.WaitFor(snParseEnd));
  ASSERT_EQ(list.Count(), 3);
  // The third statement stands at offset 21 (9 + 1 + 9 + 2 characters before it), which is
  // position 22 counted from 1.
  EXPECT_EQ(list.Items(2)->SourceBeginPos(), 22);
  EXPECT_EQ(owner.Notices.first().Code, snParseBegin);
  ASSERT_EQ(owner.Count(snParseSize), 1);
  EXPECT_EQ(owner.Of(snParseSize)[0].Value, 30);

  // the window's restart: cancel, clear, the new text, restart
  owner.Parsed = false;
  // The list is shared with the thread, so the old pass is called off before the list is emptied
  // and the text replaced. Otherwise statements of both texts could end up in one list.
  thread.CancelWork();
  list.Clear();
  thread.SetSourceText(QStringLiteral("SELECT 4;"));
  thread.RestartWork();
  // The end notice of the first pass is still stored, so this waits for the second.
  ASSERT_TRUE(owner.WaitFor(snParseEnd, 20000, 2));
  ASSERT_EQ(list.Count(), 1);
  // The text has 9 characters; the end position is one past the last of them, counted from 1.
  EXPECT_EQ(list.Items(0)->SourceEndPos(), 10);
}

TEST(ScriptBatchThread, AllDuringTheParseRunsStatementsAsTheyComeAndEndsWithTheParse) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  WindowDatabase w(server, scratch.Name());
  const QString text = Inserts(6);
  BatchRun run(w.Db, EditorRun(text, emAll));
  // Lists statements 0 to 2, the CREATE TABLE and two INSERTs, so two rows are all the run can
  // make for now.
  ParseInto(text, run.list, 0, 3); // the parser is on its way
  run.thread.start();
  QElapsedTimer t;
  t.start();
  while (RowsOf(server, scratch.Name(), QStringLiteral("t")) < 2 && t.elapsed() < 20000)
    run.owner.Pump(50);
  // Gives a run that failed to stop at the end of the list time to show itself, by a third row or
  // an early end notice.
  run.owner.Pump(300);
  EXPECT_EQ(RowsOf(server, scratch.Name(), QStringLiteral("t")), 2);
  EXPECT_EQ(run.owner.Count(snRunEnd), 0); // waits for the parser
  ParseInto(text, run.list, 3);
  // Set only after the rest is listed: with Parsed true and three statements in the list, the run
  // could take those three for the whole script.
  run.owner.Parsed = true;
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
  EXPECT_EQ(RowsOf(server, scratch.Name(), QStringLiteral("t")), 6);
  // The index of the last statement run, counted from 0: seven statements end at 6.
  EXPECT_EQ(run.owner.Of(snRunEnd)[0].Index, 6);
  EXPECT_EQ(run.owner.Count(snRunError), 0);
}

TEST(ScriptBatchThread, UnderCursorRunsTheStatementAtTheCaretOnceItIsParsed) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  WindowDatabase w(server, scratch.Name());
  const QString text = QStringLiteral("INSERT INTO t VALUES (1);  \n  INSERT INTO t VALUES (2);");
  // The first INSERT is 25 characters long, so this is 25, right behind its semicolon. Caret 25
  // still belongs to the first statement, while 26, among the blanks, already belongs to the
  // second.
  const qint64 behindFirst = text.indexOf(u';') + 1;
  struct Case {
    qint64 caret;
    const char *rows;
  } cases[] = {{behindFirst, "1\n"}, {behindFirst + 1, "2\n"}, {0, "1\n"}};
  for (const Case &c : cases) {
    // Emptied for each case, so the rows read below come from this run alone.
    ASSERT_EQ(scratch.Exec(QStringLiteral("DELETE FROM t")), QString());
    BatchRun run(w.Db, EditorRun(text, emUnderCursor, c.caret));
    run.thread.start();
    run.owner.Pump(300); // nothing parsed yet: the run waits
    EXPECT_EQ(run.owner.Count(snRunEnd), 0);
    ParseInto(text, run.list);
    run.owner.Parsed = true;
    ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
    EXPECT_EQ(ClientQuery(server, scratch.Name(), QStringLiteral("SELECT a FROM t")),
              QString::fromLatin1(c.rows))
        << "caret " << c.caret;
  }
}

TEST(ScriptBatchThread, AStartBehindTheLastStatementEndsAtOnce) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  WindowDatabase w(server, scratch.Name());
  const QString text = QStringLiteral("SELECT 1;\n\n");
  // The caret is at 11, behind the statement and both line breaks, so no statement is left to run
  // from there.
  BatchRun run(w.Db, EditorRun(text, emFromCursor, text.size()));
  ParseInto(text, run.list);
  run.owner.Parsed = true;
  run.thread.start();
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd, 5000));
  // No statement ran, so the end notice has no index, and the run did not announce a size either.
  EXPECT_EQ(run.owner.Of(snRunEnd)[0].Index, -1);
  EXPECT_EQ(run.owner.Count(snRunSize), 0);
}

TEST(ScriptBatchThread, PauseStopsAfterTheRunningStatementAndACancelWhilePausedEndsTheRun) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT)")), QString());
  WindowDatabase w(server, scratch.Name());
  QString text;
  // SLEEP returns 0 when it is not interrupted, so each statement inserts i after a tenth of a
  // second. All twenty take at least 2 seconds, which leaves time to pause in the middle.
  for (int i = 1; i <= 20; ++i)
    text += QStringLiteral("INSERT INTO t SELECT SLEEP(0.1) + %1;\n").arg(i);
  BatchRun run(w.Db, EditorRun(text, emAll));
  ParseInto(text, run.list);
  run.owner.Parsed = true;
  run.thread.start();
  QElapsedTimer t;
  t.start();
  while (RowsOf(server, scratch.Name(), QStringLiteral("t")) < 1 && t.elapsed() < 20000)
    run.owner.Pump(20);
  run.thread.PauseWork();
  // The statement in progress ends and the run waits before the next: none
  // runs on the server then, and the count stays put (running on, it grows
  // every 0.1 s). However long the statement takes on a loaded machine.
  auto inserting = [&] {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "DB = DATABASE() AND INFO LIKE 'INSERT INTO t SELECT%'"))
        .trimmed()
        .toInt();
  };
  t.restart();
  while (inserting() != 0 && t.elapsed() < 20000)
    run.owner.Pump(20);
  // Read only after the INSERT has left the process list, so the row of the statement that was
  // running at the pause is included.
  const int paused = RowsOf(server, scratch.Name(), QStringLiteral("t"));
  // Long enough for several more statements of 0.1 s each, had the run gone on.
  run.owner.Pump(600);
  EXPECT_EQ(inserting(), 0);
  EXPECT_EQ(RowsOf(server, scratch.Name(), QStringLiteral("t")), paused);
  // Shows that the pause came before the script was through; with all 20 rows in, a steady count
  // would prove nothing.
  EXPECT_LT(paused, 20);
  EXPECT_EQ(run.owner.Count(snRunEnd), 0);
  // The run is still paused here, so the cancel itself has to wake the waiting thread. The
  // unchanged row count below shows that it ran nothing more on its way out.
  run.thread.CancelWork();
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
  EXPECT_EQ(RowsOf(server, scratch.Name(), QStringLiteral("t")), paused);
}

TEST(ScriptBatchThread, ACancelledSleepStillRunningAfter100msIsKilled) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  WindowDatabase w(server, scratch.Name());
  w.Db->Connect(); // the window's own session kills
  const QString text = QStringLiteral("SELECT SLEEP(60) AS marker_sleep;");
  BatchRun run(w.Db, EditorRun(text, emAll));
  ParseInto(text, run.list);
  run.owner.Parsed = true;
  run.thread.start();
  // The pattern matches statements that begin with the sleep. This query begins with SELECT COUNT,
  // so it does not count itself.
  auto sleeping = [&] {
    return ClientQuery(server, scratch.Name(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(60) AS marker%'"))
        .trimmed()
        .toInt();
  };
  QElapsedTimer t;
  t.start();
  while (sleeping() == 0 && t.elapsed() < 20000)
    run.owner.Pump(50);
  ASSERT_EQ(sleeping(), 1);
  // The run's session is busy with the sleep, so the kill goes through the window's own
  // connection.
  StopBatchThread(run.thread, [&] { KillRunningStatement(run.thread, w.Db); });
  // The limit of 10 seconds is far below the 60 of the sleep, so an end in time cannot come from
  // the sleep running out.
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd, 10000));
  EXPECT_EQ(sleeping(), 0);
}

TEST(ScriptBatchThread, TheLogIsHandedOverOnlyWhenKept) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  WindowDatabase w(server, scratch.Name());
  const QString text = QStringLiteral("SELECT 1;\nSELECT 2;\nSELECT nope;\nSELECT 4;");
  for (bool keep : {false, true}) {
    TScriptRunRequest request = EditorRun(text, emAll);
    BatchRun run(w.Db, request, keep);
    TBaseScriptOptions options = TBaseScriptOptions::Defaults();
    // Lets the run go past the failing third statement, so that SELECT 4 is reached and logged.
    options.Include(bsoSkipErroneous);
    run.thread.SetOptions(options);
    ParseInto(text, run.list);
    run.owner.Parsed = true;
    run.thread.start();
    ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
    ASSERT_GE(run.owner.Count(snRunPosition), 1);
    ASSERT_EQ(run.owner.Count(snRunError), 1);
    EXPECT_EQ(run.owner.Of(snRunError)[0].Index, 2);
    EXPECT_EQ(run.owner.Of(snRunError)[0].Sql, QStringLiteral("SELECT nope;"));
    // The log arrives in pieces, with the position notices and the end notice. How many position
    // notices come is not fixed, so the pieces are joined in order before they are checked.
    TScriptLog all;
    for (const Notice &n : run.owner.Notices)
      if (n.Code == snRunPosition || n.Code == snRunEnd) {
        EXPECT_EQ(n.HasLog, keep);
        all += n.Log;
      }
    if (!keep)
      continue;
    // Four statements give five entries, since the failed one adds its error message. The quoted
    // message is entry 2, ahead of entry 3 of kind 0, and SELECT 4 follows as entry 4.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].Text, QStringLiteral("SELECT 1;"));
    EXPECT_EQ(all[0].Kind, 1);
    EXPECT_TRUE(all[2].Text.startsWith(u'"') && all[2].Text.endsWith(u'"'));
    EXPECT_EQ(all[2].Kind, 2);
    EXPECT_EQ(all[3].Kind, 0);
    EXPECT_EQ(all[4].Text, QStringLiteral("SELECT 4;"));
  }
}

TEST(ScriptBatchThread, AFileRunReportsCharactersAndRunsTheDumpLikeTheClient) {
  TESSALY_REQUIRE_MYSQL(server);
  ScriptDumpFixture dump(server);
  ASSERT_TRUE(dump.Error.isEmpty()) << dump.Error.toStdString();
  ScratchDatabase reference(server), ours(server);
  ASSERT_EQ(dump.LoadWithClient(reference.Name()), QString());
  // the dump as UTF-16 without a byte-order mark, its encoding chosen by the
  // window's question
  QFile in(dump.DumpFile);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(in.readAll());
  const QString utf16 = dump.Dir.filePath(QStringLiteral("dump16.sql"));
  QFile out(utf16);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Writes the string's memory as it stands, two bytes for each UTF-16 unit in the machine's byte
  // order and with no mark in front. This matches ctUnicode, the answer Owner gives by default.
  out.write(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
  out.close();
  WindowDatabase w(server, ours.Name());
  TScriptRunRequest request;
  request.FromFile = true;
  request.FileName = utf16;
  BatchRun run(w.Db, request);
  // Nothing is put in the list and Parsed stays false: a run from a file does not wait for the
  // parser.
  run.thread.start();
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd, 120000));
  EXPECT_EQ(run.owner.Asked, 1);
  ASSERT_EQ(run.owner.Count(snRunSize), 1);
  // The size is told in characters, not bytes, hence half the file's size.
  EXPECT_EQ(run.owner.Of(snRunSize)[0].Value, QFileInfo(utf16).size() / 2);
  for (const Notice &n : run.owner.Of(snRunError))
    ADD_FAILURE() << n.Error.toStdString();
  // Compares the whole state of both databases, so a statement that was lost or changed without an
  // error is noticed too.
  EXPECT_EQ(dump.State(ours.Name()).toStdString(), dump.State(reference.Name()).toStdString());
}

TEST(ScriptBatchThread, ACancelledEncodingQuestionRunsNothing) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  WindowDatabase w(server, scratch.Name());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.sql"));
  ASSERT_TRUE(WriteTestFile(file, "CREATE TABLE made (a INT);"));
  TScriptRunRequest request;
  request.FromFile = true;
  request.FileName = file;
  BatchRun run(w.Db, request);
  run.owner.AnswerOk = false;
  run.thread.start();
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
  // The run still begins and ends properly and sends one message in between, so the window is not
  // left waiting for an end.
  EXPECT_EQ(run.owner.Count(snRunBegin), 1);
  EXPECT_EQ(run.owner.Count(snRunMessage), 1);
  EXPECT_EQ(ClientQuery(server, scratch.Name(), QStringLiteral("SHOW TABLES")), QString());
}

TEST(ScriptBatchThread, ADroppedDatabaseIsHandedToTheWindowAndMatchedByServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString victim = scratch.Name() + QStringLiteral("_v");
  // Created beforehand, so the script's CREATE DATABASE IF NOT EXISTS finds it already there and
  // the DROP removes a database the run did not make.
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("CREATE DATABASE `%1`").arg(victim)), QString());
  WindowDatabase w(server, scratch.Name());
  const QString text =
      QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`;\nDROP DATABASE `%1`;").arg(victim);
  TScriptRunRequest request = EditorRun(text, emAll);
  BatchRun run(w.Db, request);
  ParseInto(text, run.list);
  run.owner.Parsed = true;
  run.thread.start();
  ASSERT_TRUE(run.owner.WaitFor(snRunEnd));
  EXPECT_EQ(run.owner.Dropped, QStringList{victim});

  // the window's registrations: the same name on another port is not it
  TMetaRepository registered(nullptr, CollectionItemClassOf<TMyDatabase>());
  TManagerDatabase *elsewhere = registered.RegisterDatabase();
  elsewhere->AssignProperties(w.Db);
  elsewhere->SetName(victim);
  // Differs from the dropped database in the port alone, so a lookup by name only would wrongly
  // return it.
  elsewhere->SetPort(QString::number(server.Port + 1));
  TMyDatabase dropped(nullptr);
  dropped.AssignProperties(w.Db);
  dropped.SetName(victim);
  EXPECT_EQ(FindDroppedRegistration(&registered, &dropped), nullptr);
  // Registered second, so the lookup has to pass over the entry with the other port to find this
  // one.
  TManagerDatabase *same = registered.RegisterDatabase();
  same->AssignProperties(w.Db);
  same->SetName(victim);
  EXPECT_EQ(FindDroppedRegistration(&registered, &dropped), same);
}

// ---------------------------------------------------------------------------
// The statement tree

struct Tree {
  Owner owner;
  TMyCompileSequence list;
  TMyFillThread fill{&owner, &list};
  TMyServer server; // the plural names of the roots
  // Builds the tree directly on the test's thread; the fill thread is never started. The list is
  // not cleared and the loop begins at 0, so a second call would add the first statements again:
  // call it once for each Tree.
  void Add(const QString &text) {
    ParseInto(text, list);
    fill.ResetRoots();
    for (int i = 0; i < list.Count(); ++i)
      fill.AddStatementNode(owner.Tree, *list.Items(i), i);
  }
  QStandardItem *Root(int row) { return owner.Tree.item(row); }
};

TEST(ScriptTree, GroupsStatementsByObjectKindAndName) {
  Tree t;
  t.Add(QStringLiteral("INSERT INTO zeta VALUES (1);\nINSERT INTO Alpha VALUES (2);\n"
                       "INSERT INTO zeta VALUES (3);\nINSERT INTO alpha VALUES (4);"));
  ASSERT_EQ(t.owner.Tree.rowCount(), 1);
  QStandardItem *root = t.Root(0);
  EXPECT_EQ(root->text(), t.server.GetObjectNames(TScriptTreeModel::Image(root)));
  EXPECT_FALSE(root->text().isEmpty());
  // Four INSERTs give three object nodes: names that differ only in case stay apart, and both
  // INSERTs into zeta share one.
  ASSERT_EQ(root->rowCount(), 3);
  EXPECT_EQ(root->child(0)->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(root->child(1)->text(), QStringLiteral("alpha"));
  EXPECT_EQ(root->child(2)->text(), QStringLiteral("zeta"));
  ASSERT_EQ(root->child(2)->rowCount(), 2);
  EXPECT_EQ(root->child(2)->child(0)->text(), QStringLiteral("Insert into zeta"));
  // The second INSERT into zeta is the third statement of the script, so its index is 2. Object
  // nodes stand for no statement and give -1.
  EXPECT_EQ(TScriptTreeModel::StatementIndex(root->child(2)->child(1)), 2);
  EXPECT_EQ(TScriptTreeModel::Image(root->child(2)->child(1)), 18);
  EXPECT_EQ(TScriptTreeModel::StatementIndex(root->child(2)), -1);
}

TEST(ScriptTree, RootsStandInKindOrderAndPermissionsShareOneNamelessNode) {
  Tree t;
  t.Add(QStringLiteral("GRANT SELECT ON *.* TO u;\nSET @a = 1;\nREVOKE SELECT ON *.* FROM u;\n"
                       "CREATE TABLE t (a INT);\nCREATE DATABASE d;"));
  QStringList roots;
  for (int i = 0; i < t.owner.Tree.rowCount(); ++i)
    roots << t.Root(i)->text();
  // GRANT and SET come first in the script, yet their roots stand last, so the order follows the
  // kind and not the first use.
  ASSERT_EQ(roots.size(), 4) << roots.join(u'|').toStdString();
  EXPECT_EQ(roots[2], QStringLiteral("Permissions"));
  EXPECT_EQ(roots[3], QStringLiteral("Miscellaneous"));
  QStandardItem *permissions = t.Root(2);
  ASSERT_EQ(permissions->rowCount(), 1);
  EXPECT_EQ(permissions->child(0)->text(), QString());
  ASSERT_EQ(permissions->child(0)->rowCount(), 2);
  EXPECT_EQ(permissions->child(0)->child(0)->text(), QStringLiteral("Grant statement"));
  EXPECT_EQ(permissions->child(0)->child(1)->text(), QStringLiteral("Revoke statement"));
  // a statement without an object level stands right below its root
  ASSERT_EQ(t.Root(3)->rowCount(), 1);
  EXPECT_EQ(t.Root(3)->child(0)->text(), QStringLiteral("SET statement"));
  // The index is the place in the script, where SET is the second statement, and not the place
  // under the root.
  EXPECT_EQ(TScriptTreeModel::StatementIndex(t.Root(3)->child(0)), 1);
}

// A statement that names no object (SELECT 42) stands right below its root,
// after the object nodes, which stay one per name whatever comes between.
TEST(ScriptTree, AStatementThatNamesNoObjectAddsNoObjectNode) {
  Tree t;
  t.Add(QStringLiteral("INSERT INTO a VALUES (1);\nINSERT INTO z VALUES (1);\nSELECT 42;\n"
                       "INSERT INTO z VALUES (2);\nINSERT INTO b VALUES (1);\nSELECT 1 + 1;\n"
                       "INSERT INTO zz VALUES (1);\nINSERT INTO z VALUES (3);\nSELECT a FROM b;"));
  ASSERT_EQ(t.owner.Tree.rowCount(), 1);
  QStandardItem *root = t.Root(0);
  // Each child is noted as caption:index, so -1 marks an object node and any other number a
  // statement standing directly below the root.
  QStringList children;
  for (int r = 0; r < root->rowCount(); ++r)
    children << QStringLiteral("%1:%2")
                    .arg(root->child(r)->text().trimmed())
                    .arg(TScriptTreeModel::StatementIndex(root->child(r)));
  EXPECT_EQ(children,
            QStringList({"a:-1", "b:-1", "z:-1", "zz:-1", "Select from:2", "Select from:5"}));
  EXPECT_EQ(TScriptTreeModel::Image(root->child(4)), 18);
  // The node of z gathers statements 1, 3 and 7, although a SELECT without a table and other names
  // come between them. That of b holds statements 4 and 8, an INSERT and a SELECT.
  ASSERT_EQ(root->child(2)->rowCount(), 3);
  ASSERT_EQ(root->child(1)->rowCount(), 2);
  EXPECT_EQ(root->child(1)->child(1)->text(), QStringLiteral("Select from b"));
}

// Every node of the tree of a script of every kind of statement has a
// caption and an icon of the shared images the explorer draws it with.
TEST(ScriptTree, EveryRootObjectAndStatementNodeHasAnIcon) {
  Tree t;
  t.Add(QStringLiteral(
      "CREATE DATABASE d;\nCREATE TABLE t (a INT);\nCREATE VIEW v AS SELECT 1;\n"
      "CREATE PROCEDURE p() SELECT 1;\nCREATE FUNCTION f() RETURNS INT RETURN 1;\n"
      "CREATE INDEX i ON t (a);\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET @x = 1;\n"
      "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SELECT 1;\n"
      "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h');\n"
      "CREATE USER u;\nGRANT SELECT ON *.* TO u;\nSET @a = 1;\nPREPARE st FROM 'SELECT 1';\n"
      "SELECT 1 + 1;\nINSERT INTO t VALUES (1);\nFROB nothing;"));
  QStringList missing;
  // A std::function, because a lambda held in auto cannot call itself by name.
  std::function<void(QStandardItem *, int)> walk = [&](QStandardItem *node, int depth) {
    const int image = TScriptTreeModel::Image(node);
    const QVariant icon = t.owner.Tree.data(node->index(), Qt::DecorationRole);
    // Both halves are needed: the number must exist in the shared images, and the model must
    // really return an icon for the node.
    if (!SharedMenuImages()->HasImage(image) || qvariant_cast<QIcon>(icon).isNull())
      missing << QStringLiteral("%1 '%2' (%3)").arg(depth).arg(node->text()).arg(image);
    for (int r = 0; r < node->rowCount(); ++r)
      walk(node->child(r), depth + 1);
  };
  // Guards against a tree that is nearly empty, in which the walk would find nothing missing.
  ASSERT_GE(t.owner.Tree.rowCount(), 8);
  for (int r = 0; r < t.owner.Tree.rowCount(); ++r) {
    EXPECT_FALSE(t.Root(r)->text().isEmpty()) << r;
    walk(t.Root(r), 0);
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

TEST(ScriptTree, LongCaptionsAreCutAfter64Characters) {
  struct Case {
    int length;
    QString shown;
  };
  // "Insert into " is 12 characters
  const QString n52(52, u'n'), n53(53, u'n');
  // 12 + 52 characters make 64 and are shown whole. 12 + 53 make 65, so the first 64 are kept and
  // three dots are added.
  const Case cases[] = {{64, QStringLiteral("Insert into ") + n52},
                        {65, QStringLiteral("Insert into ") + n52 + QStringLiteral("...")}};
  for (const Case &c : cases) {
    Tree t;
    t.Add(QStringLiteral("INSERT INTO %1 VALUES (1);").arg(c.length == 64 ? n52 : n53));
    ASSERT_EQ(t.Root(0)->rowCount(), 1);
    EXPECT_EQ(t.Root(0)->child(0)->child(0)->text(), c.shown) << c.length;
  }
}

TEST(ScriptTree, TheFillThreadHandsStatementsOverInBatches) {
  Owner owner;
  TMyCompileSequence list;
  TMyServer server;
  QString text;
  // The remainder by 7 spreads the statements over the tables t0 to t6, which gives seven object
  // nodes.
  for (int i = 0; i < 1500; ++i)
    text += QStringLiteral("INSERT INTO t%1 VALUES (1);\n").arg(i % 7);
  ParseInto(text, list, 0, 1000);
  TMyFillThread fill(&owner, &list);
  fill.start();
  owner.Pump(200);
  // The thread has had 200 ms with 1000 statements and Parsed false, so it must wait for more
  // instead of ending.
  EXPECT_EQ(owner.Count(snFillEnd), 0); // the list is not complete yet
  ParseInto(text, list, 1000);
  owner.Parsed = true;
  ASSERT_TRUE(owner.WaitFor(snFillEnd));
  EXPECT_EQ(owner.Count(snFillBegin), 1);
  ASSERT_EQ(owner.Tree.rowCount(), 1);
  int statements = 0;
  for (int i = 0; i < owner.Tree.item(0)->rowCount(); ++i)
    statements += owner.Tree.item(0)->child(i)->rowCount();
  // The exact total shows that no statement was lost or added twice, also where the list grew
  // after the first 1000.
  EXPECT_EQ(statements, 1500);
  EXPECT_EQ(owner.Tree.item(0)->rowCount(), 7);
}

// ---------------------------------------------------------------------------
// The file watch

TEST(ScriptFileWatch, AsksForOutsideWritesOnlyAndNotForATouchOrItsOwnSave) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("s.sql"));
  auto write = [&](const QByteArray &bytes) { ASSERT_TRUE(WriteTestFile(name, bytes)); };
  // Sets the file's time relative to now, so that a changed time does not depend on how fast the
  // writes follow each other.
  auto age = [&](int seconds) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
  };
  write("SELECT 1;");
  TReadChangeThread watch(name);
  int asked = 0;
  watch.OnFileChanged = [&] { ++asked; };

  age(-100); // a touch
  watch.Check();
  EXPECT_EQ(asked, 0);
  write("SELECT 2;"); // the same size, other contents
  // The size is 9 bytes as before, so only the time and the contents can give this write away. The
  // touch above changed the time alone and asked nothing.
  age(-50);
  watch.Check();
  EXPECT_EQ(asked, 1);
  write("SELECT 22;"); // another size
  watch.Check();
  EXPECT_EQ(asked, 2);
  write("SELECT 333;"); // the window's own save
  // Must follow the write: it takes the file as it now is for known, so the next Check finds no
  // difference.
  watch.Remember();
  watch.Check();
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(QFile::rename(name, name + QStringLiteral(".old"))); // renamed away
  // A file that is gone does not count as changed.
  watch.Check();
  EXPECT_EQ(asked, 2);

  // the folder watch itself delivers an outside write
  ASSERT_TRUE(QFile::rename(name + QStringLiteral(".old"), name));
  // The file is back under its name; its present state becomes the known one, so only the next
  // write can raise the count.
  watch.Remember();
  write("SELECT 4444;");
  QElapsedTimer t;
  t.start();
  // Check is not called here: the report has to arrive by itself through the event loop, within 5
  // seconds.
  while (asked < 3 && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(asked, 3);
}

} // namespace

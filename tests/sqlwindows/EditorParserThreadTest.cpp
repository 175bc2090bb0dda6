/*
 * Checks a background parser that splits editor text into statements. Parsed starts a thread and
 * waits for its end, so the caret lookups that follow read a finished parse. The other tests cover
 * a null result for empty text, the thread holding a database object separate from the one it was
 * given, and Stop clearing the caller's pointer while a long text is being worked on.
 */
#include "sqlwindows/SQLEditorParserThread.h"

#include "metadata/MySQLMeta.h"

#include <gtest/gtest.h>

using BaseSQLEditorF::TParserThread;

namespace {

std::unique_ptr<TParserThread> Parsed(const QString &text) {
  auto thread = std::make_unique<TParserThread>(text);
  thread->Start();
  thread->wait();
  return thread;
}

QString StatementAt(TParserThread &thread, const QString &text, qint64 caret) {
  std::shared_ptr<TBaseStatement> s = thread.GetStatementByCharPosition(caret);
  if (!s)
    return QStringLiteral("<none>");
  (void)text;
  // A statement starts with the comments before it.
  return s->Sql().trimmed().section(u'\n', -1);
}

TEST(EditorParserThread, FindsTheStatementUnderTheCaret) {
  const QString text = QStringLiteral("SELECT 1;\n/* between */\nSELECT 2;\n\n");
  auto thread = Parsed(text);
  struct Case {
    const char *where;
    qint64 caret;
    const char *expected;
  };
  const Case cases[] = {
      {"at the start", 0, "SELECT 1;"},
      {"right behind the first", text.indexOf(u';'), "SELECT 1;"},
      {"in the comment between", text.indexOf(QStringLiteral("between")), "SELECT 2;"},
      {"inside the second", text.indexOf(QStringLiteral("2")), "SELECT 2;"},
      {"after the last", text.size(), "SELECT 2;"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    QString found = StatementAt(*thread, text, c.caret);
    // Whether the statement's text ends with its semicolon is left open; the comparison adds a
    // missing one.
    if (!found.endsWith(u';'))
      found += u';';
    EXPECT_EQ(found, QString::fromLatin1(c.expected));
  }
}

TEST(EditorParserThread, AnEmptyTextHasNoStatement) {
  auto thread = Parsed(QString());
  EXPECT_EQ(thread->GetStatementByCharPosition(0), nullptr);
}

TEST(EditorParserThread, WorksOnACopyOfTheDatabase) {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TManagerDatabase *db = repository.RegisterDatabase();
  db->SetAlias(QStringLiteral("parsed"));
  TParserThread thread(QStringLiteral("SELECT 1"));
  thread.SetDatabase(db);
  ASSERT_NE(thread.Database(), nullptr);
  EXPECT_NE(thread.Database(), db);
  EXPECT_EQ(thread.Database()->Alias(), QStringLiteral("parsed"));
}

TEST(EditorParserThread, StopLeavesNoThreadBehind) {
  QString text;
  // The text is long so that parsing is likely still under way when Stop is called.
  for (int i = 0; i < 20000; ++i)
    text += QStringLiteral("INSERT INTO t VALUES (%1, 'some text');\n").arg(i);
  auto thread = std::make_unique<TParserThread>(text);
  thread->Start();
  TParserThread::Stop(thread);
  EXPECT_EQ(thread, nullptr);
}

} // namespace

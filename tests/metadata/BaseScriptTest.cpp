/*
 * Drives TBaseScript::ExecuteRange over hand-built statement lists, with no source stream, parser
 * or server. A recording subclass stands in for execution, so the tests compare which statements
 * reached it and which error flag came at the end. They cover a list that grows during the run, a
 * refused statement and a stop requested from a callback.
 */
#include "metadata/BaseSqlParser.h"

#include "tests/metadata/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ERefused : public Exception {
public:
  using Exception::Exception;
};

// Runs nothing: records what it was given and fails where told.
class TRecordingScript : public TBaseScript {
public:
  QStringList Executed;
  QList<bool> Finished;
  QString FailOn;

protected:
  std::unique_ptr<TBaseParser> CreateScriptParser() override { return nullptr; }
  void DoExecuteStatement(TBaseStatement &, const QString &sql) override {
    // An empty FailOn must be ruled out first: contains() is true for an empty search text, so an
    // unset one would refuse every statement.
    if (!FailOn.isEmpty() && sql.contains(FailOn))
      throw ERefused(QStringLiteral("refused"));
    Executed << sql;
  }
  void DoScriptFinished(bool hasError) override { Finished << hasError; }
};

void Append(TBaseCompileSequence &list, const QString &sql, qint64 begin) {
  TBaseStatement st;
  st.SetSql(sql);
  st.SetSourceBeginPos(begin);
  // The end is exclusive: "A;" beginning at 1 ends at 3, where "B;" begins.
  st.SetSourceEndPos(begin + sql.size());
  list.AddStatement(st);
}

TEST(BaseScript, RunsACompileSequenceThatGrowsWhileItRuns) {
  TRecordingScript script;
  TBaseCompileSequence list;
  Append(list, QStringLiteral("A;"), 1);
  int asked = 0;
  // the parser thread adds two more statements the first time the list runs out
  script.OnStatementsRangeExceeded = [&](int count) {
    ++asked;
    if (count == 1) {
      Append(list, QStringLiteral("B;"), 3);
      Append(list, QStringLiteral("C;"), 5);
    }
  };
  EXPECT_TRUE(script.ExecuteRange(nullptr, ctUtf8, list));
  EXPECT_EQ(script.Executed, (QStringList{"A;", "B;", "C;"}));
  // Asked at count 1, which adds two statements, and again at count 3, which adds none and so lets
  // the run end.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(script.Finished, QList<bool>{false});
}

TEST(BaseScript, ReportsTheErrorClassByItsNameAndFinishesWithTheError) {
  TRecordingScript script;
  script.FailOn = QStringLiteral("B");
  TBaseCompileSequence list;
  Append(list, QStringLiteral("A;"), 1);
  Append(list, QStringLiteral("B;"), 3);
  Append(list, QStringLiteral("C;"), 5);
  TScriptError error;
  script.OnError = [&](TBaseStatement *, const TScriptError &e) { error = e; };
  EXPECT_FALSE(script.ExecuteRange(nullptr, ctUtf8, list));
  EXPECT_EQ(error.ClassName, QStringLiteral("ERefused"));
  EXPECT_EQ(error.Message, QStringLiteral("refused"));
  // "B;" throws before it is recorded, and "C;" is not reached.
  EXPECT_EQ(script.Executed, QStringList{"A;"});
  EXPECT_EQ(script.Finished, QList<bool>{true});
}

TEST(BaseScript, StopEndsTheRunAfterTheCurrentStatement) {
  TRecordingScript script;
  TBaseCompileSequence list;
  for (int i = 0; i < 5; ++i)
    Append(list, QStringLiteral("S%1;").arg(i), 1 + 3 * i);
  script.OnAfterExecStatement = [&](TBaseStatement *st, bool) {
    if (st->Sql() == QLatin1String("S1;"))
      script.Stop();
  };
  script.ExecuteRange(nullptr, ctUtf8, list);
  EXPECT_EQ(script.Executed, (QStringList{"S0;", "S1;"}));
}

} // namespace

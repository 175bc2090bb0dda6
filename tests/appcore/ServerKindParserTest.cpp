// The server kind's statement parser and the statement kinds the script
// executor asks it for; the class factory's statement list.

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "metadata/MySQLParser.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerKindParser, ParsesAndTellsTheDatabaseStatements) {
  TMyServer server;
  std::unique_ptr<TBaseParser> parser = server.CreateSqlParser();
  ASSERT_NE(dynamic_cast<TMyParser *>(parser.get()), nullptr);
  parser->ParseSqlStr(QStringLiteral("CREATE DATABASE shop; DROP SCHEMA old; USE shop;\n"
                                     "ALTER DATABASE shop CHARACTER SET utf8mb4; SELECT 1;"));
  ASSERT_EQ(parser->StatementCount(), 5);
  const TScriptStatementKind expected[] = {sskCreateDatabase, sskDropDatabase, sskConnect, sskOther,
                                           sskOther};
  for (int i = 0; i < 5; ++i) {
    TSqlStmtType kind = sskAlterDatabase;
    server.GetStatementType(parser->GetStatement(i).get(), kind);
    EXPECT_EQ(kind, expected[i]) << i;
  }
  // a fresh statement takes a parsed one's kind
  std::unique_ptr<TBaseStatement> copy = server.CreateSqlStatement();
  copy->Assign(*parser->GetStatement(0));
  TSqlStmtType kind = sskOther;
  server.GetStatementType(copy.get(), kind);
  EXPECT_EQ(kind, sskCreateDatabase);
  EXPECT_EQ(copy->ObjectName(), QStringLiteral("shop"));
}

TEST(ServerKindParser, FactoryMakesTheMySqlStatementList) {
  TMyClassFactory factory;
  std::unique_ptr<TBaseCompileSequence> list(factory.CreateCompileSequence(nullptr));
  ASSERT_NE(dynamic_cast<TMyCompileSequence *>(list.get()), nullptr);
}

} // namespace

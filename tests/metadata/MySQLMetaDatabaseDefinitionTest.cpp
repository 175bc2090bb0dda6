#include "tests/metadata/MySQLMetaObjectsSupport.h"

using namespace mysqlmeta_test;
using tessaly::test::ScratchDatabase;

namespace {

// A database of an awkward name, dropped at the end.
struct OddDatabase {
  const ScratchDatabase &scratch;
  QString name;
  OddDatabase(const ScratchDatabase &s, const QString &n) : scratch(s), name(n) {}
  ~OddDatabase() { scratch.Exec("DROP DATABASE IF EXISTS " + QuoteMySqlIdentifier(name)); }
};

} // namespace

TEST(MySQLMetaDatabaseDefinition, CharacterSetCollationAndCreateTextOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString name = QStringLiteral("d`b #ü ") + scratch.Name().right(10);
  OddDatabase odd(scratch, name);
  ASSERT_EQ(S(scratch.Exec("CREATE DATABASE " + QuoteMySqlIdentifier(name) +
                           " CHARACTER SET latin1 COLLATE latin1_german1_ci")),
            "");
  struct Case {
    const char *alter; // nullptr: as created
    const char *charset, *collation;
  } cases[] = {{nullptr, "latin1", "latin1_german1_ci"},
               // the character set's default collation, which the text may leave out
               {"CHARACTER SET utf8mb4", "utf8mb4", "utf8mb4_general_ci"},
               {"CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", "utf8mb4", "utf8mb4_bin"}};
  for (const Case &c : cases) {
    if (c.alter) {
      ASSERT_EQ(S(scratch.Exec("ALTER DATABASE " + QuoteMySqlIdentifier(name) + " " + c.alter)),
                "");
    }
    for (bool useIS : {false, true}) {
      SCOPED_TRACE(std::string(useIS ? "INFORMATION_SCHEMA " : "SHOW ") + (c.alter ? c.alter : ""));
      auto db = ConnectedModel(server, name, useIS);
      EXPECT_EQ(S(db->DBCharacterSet()), c.charset);
      EXPECT_EQ(S(db->DBCollation()), c.collation);
      const QString text = db->Definition();
      EXPECT_TRUE(text.startsWith("CREATE DATABASE " + QuoteMySqlIdentifier(name))) << S(text);
      EXPECT_TRUE(text.contains(QLatin1String(c.charset))) << S(text);
      QString out;
      db->GetDefinition(out);
      EXPECT_EQ(S(out), S(text));
      EXPECT_FALSE(db->Modified());
    }
  }
}

TEST(MySQLMetaDatabaseDefinition, NewValuesArePendingAndRollBack) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("ALTER DATABASE CHARACTER SET latin1 COLLATE latin1_swedish_ci")), "");
  auto db = ConnectedModel(server, scratch.Name(), false);
  // a value set before the first reading is not replaced by it
  db->SetDBCollation("latin1_bin");
  EXPECT_TRUE(db->Modified());
  EXPECT_EQ(S(db->DBCollation()), "latin1_bin");
  EXPECT_EQ(S(db->DBCharacterSet()), "latin1");
  db->Rollback();
  EXPECT_FALSE(db->Modified());
  EXPECT_EQ(S(db->DBCollation()), "latin1_swedish_ci");
  // the server's change shows after a new reading
  ASSERT_EQ(S(scratch.Exec("ALTER DATABASE COLLATE latin1_general_ci")), "");
  EXPECT_EQ(S(db->DBCollation()), "latin1_swedish_ci");
  db->RefreshDefinition();
  EXPECT_EQ(S(db->DBCollation()), "latin1_general_ci");
  // and after the database's refresh
  ASSERT_EQ(S(scratch.Exec("ALTER DATABASE COLLATE latin1_bin")), "");
  db->Refresh();
  EXPECT_EQ(S(db->DBCollation()), "latin1_bin");
  EXPECT_TRUE(db->Definition().contains("latin1_bin")) << S(db->Definition());
  // A committed change shows in the definition text at once.
  db->SetDBCharacterSet("utf8mb4");
  db->SetDBCollation("utf8mb4_unicode_ci");
  EXPECT_EQ(S(db->DBCollation()), "utf8mb4_unicode_ci");
  ASSERT_TRUE(db->Commit()) << S(db->Script());
  EXPECT_FALSE(db->Modified());
  EXPECT_TRUE(db->Definition().contains("utf8mb4_unicode_ci")) << S(db->Definition());
  EXPECT_EQ(S(db->DBCharacterSet()), "utf8mb4");
  // Without a connection nothing is read and nothing fails.
  TMyDatabase offline;
  offline.SetName(scratch.Name());
  EXPECT_EQ(S(offline.DBCharacterSet()), "");
  EXPECT_EQ(S(offline.Definition()), "");
  EXPECT_THROW(offline.RefreshDefinition(), EMetaError);
}

// The rules of the MySQL comparer against the sandbox: the options as made
// and as stored, broken objects, cut comments, FEDERATED tables, the normal
// form of bodies, the definer rules, the exact order of a script, and the
// accounts and grants that take part only when the caller switches them on.

#include "compare/MyDatabaseComparer.h"

#include "compare/engine/MyCompareResStrs.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/IniFiles.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly::test;

namespace {

struct Side {
  TMetaRepository Repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *Db = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  Side(const MySqlServer &server, const QString &name) {
    PointAtSandbox(Db, server, name);
    Db->Connect();
  }
  ~Side() {
    if (Db->Active())
      Db->Disconnect();
  }
};

using Setup = std::function<void(TnewMyCompareOptions *)>;

// The script of one comparison, one entry per statement group; a check may
// look at the comparer afterwards.
QStringList Compare(const MySqlServer &server, const QString &source, const QString &target,
                    TdbcDirection direction, const Setup &setup = {},
                    const std::function<void(TMyDatabaseComparer &)> &after = {}) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  Side s(server, source), t(server, target);
  TMyDatabaseComparer comparer;
  if (setup)
    setup(comparer.Settings());
  comparer.SetSourceDatabase(s.Db);
  comparer.SetTargetDatabase(t.Db);
  comparer.SetCompareType(direction);
  comparer.Compare();
  if (after)
    after(comparer);
  QStringList lines;
  for (int i = 0; i < comparer.Script()->Count(); ++i)
    if (!comparer.Script()->Strings(i).isEmpty())
      lines << comparer.Script()->Strings(i);
  return lines;
}

QString Joined(const QStringList &script) {
  return script.join(QStringLiteral("\n"));
}

// Runs a script with the client on a database; empty on success.
QString RunScript(const MySqlServer &server, const QString &database, const QStringList &script) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sync.sql"));
  if (!WriteTestFile(file, script.join(QStringLiteral("\r\n")).toUtf8()))
    return QStringLiteral("cannot write the script");
  return RunClient(server, ClientTool("mariadb", "mysql"), {database}, file);
}

void SwitchOnAccounts(TnewMyCompareOptions *options, bool grants) {
  options->GetItem(otUserList)->SetEnabled(true);
  if (grants)
    for (TdbcObjectType kind : {otTableList, otViewList, otProcedureList, otFunctionList})
      options->GetItem(kind)->GetItemByIndex(piGrants)->SetEnabled(true);
}

// Throwaway accounts of one test, dropped at its end.
struct Accounts {
  const MySqlServer &Server;
  QStringList Names;
  explicit Accounts(const MySqlServer &server) : Server(server) {}
  QString Add(const QString &name, const QString &password = QString()) {
    const QString account = QStringLiteral("'%1'@'%'").arg(name);
    ExecOnSandbox(Server, QStringLiteral("DROP USER IF EXISTS ") + account);
    const QString e = ExecOnSandbox(
        Server, QStringLiteral("CREATE USER ") + account +
                    (password.isEmpty() ? QString()
                                        : QStringLiteral(" IDENTIFIED BY '%1'").arg(password)));
    Names << account;
    return e;
  }
  ~Accounts() {
    for (const QString &a : Names)
      ExecOnSandbox(Server, QStringLiteral("DROP USER IF EXISTS ") + a);
  }
};

// An account name of this test alone (tests run side by side).
QString AccountName(const ScratchDatabase &db, const char *suffix) {
  return QStringLiteral("c%1_%2").arg(QString::number(qHash(db.Name()) % 100000),
                                      QString::fromLatin1(suffix));
}

// --- options ---------------------------------------------------------------------------------

TEST(MyComparerOptions, AsMadeTheyCompareNoAccountsAndNoGrants) {
  TnewMyCompareOptions options;
  EXPECT_FALSE(options.IsKindEnabled(otUserList));
  for (TdbcObjectType kind : {otTableList, otViewList, otProcedureList, otFunctionList}) {
    ASSERT_TRUE(options.IsKindEnabled(kind));
    const TdbcCompareOption *grants = options.GetItem(kind)->GetItemByIndex(piGrants);
    ASSERT_NE(grants, nullptr);
    EXPECT_FALSE(grants->Enabled()) << int(kind);
  }
  EXPECT_FALSE(options.CompareBroken());
  EXPECT_FALSE(options.CutDescriptions());
  EXPECT_EQ(options.CutDescriptionsLen(), 50);
  EXPECT_TRUE(options.DisableAutoincrement());
  EXPECT_FALSE(options.DropSurplusAccounts());
}

TEST(MyComparerOptions, TablePropertiesHaveTheirOwnSwitchesAndInitLeavesOutCommentsAndLengths) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  const QList<TdbcPropertyIndex> table{
      piDefinition,    piComment,  piType,         piRowFormat,        piCheckSum,
      piDelayKeyWrite, piPackKeys, piMinRows,      piMaxRows,          piUnionTables,
      piCollation,     piCharset,  piAvgRowLength, piConnectionString, piAutoincrement};
  TnewMyCompareOptions options;
  for (TdbcPropertyIndex p : table) {
    const TdbcCompareOption *o = options.GetItem(otTableList)->GetItemByIndex(p);
    ASSERT_NE(o, nullptr) << int(p);
    EXPECT_TRUE(o->Enabled()) << int(p);
  }
  const TdbcCompareOptionsCollection *columns = options.GetItem(otFieldList);
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->ParentCollection(), otTableList);
  for (TdbcPropertyIndex p : {piComment, piFieldOrder, piCollation}) {
    ASSERT_NE(columns->GetItemByIndex(p), nullptr) << int(p);
    EXPECT_TRUE(columns->GetItemByIndex(p)->Enabled()) << int(p);
  }
  // switching the tables off leaves the columns out too
  options.GetItem(otTableList)->SetEnabled(false);
  EXPECT_FALSE(columns->Enabled());
  options.GetItem(otTableList)->SetEnabled(true);
  options.Init();
  for (TdbcPropertyIndex p : table)
    EXPECT_EQ(options.GetItem(otTableList)->GetItemByIndex(p)->Enabled(),
              p != piComment && p != piAvgRowLength)
        << int(p);
}

TEST(MyComparerOptions, TheFourOptionsGoThroughTheIniFileAndAMissingUserSwitchKeepsAccountsOff) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  TMemIniFile ini{QString()};
  {
    TnewMyCompareOptions options;
    options.SetCompareBroken(true);
    options.SetCutDescriptions(true);
    options.SetCutDescriptionsLen(12);
    options.SetDisableAutoincrement(false);
    options.SetDropSurplusAccounts(true);
    options.SaveToIniFile(&ini, QStringLiteral("Compare"));
  }
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Compare"), QStringLiteral("CompareBroken"), false));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Compare"), QStringLiteral("CutDescriptionsLen"), 0),
            12);
  TnewMyCompareOptions loaded;
  loaded.LoadFromIniFile(&ini, QStringLiteral("Compare"));
  EXPECT_TRUE(loaded.CompareBroken());
  EXPECT_TRUE(loaded.CutDescriptions());
  EXPECT_EQ(loaded.CutDescriptionsLen(), 12);
  EXPECT_FALSE(loaded.DisableAutoincrement());
  EXPECT_TRUE(loaded.DropSurplusAccounts());
  EXPECT_FALSE(loaded.IsKindEnabled(otUserList)); // stored off

  // a file written without the user kind's switch
  TMemIniFile bare{QString()};
  bare.WriteBool(QStringLiteral("Compare"), QStringLiteral("UseDeps"), true);
  TnewMyCompareOptions fromBare;
  fromBare.GetItem(otUserList)->SetEnabled(true);
  fromBare.LoadFromIniFile(&bare, QStringLiteral("Compare"));
  EXPECT_FALSE(fromBare.IsKindEnabled(otUserList));
  EXPECT_TRUE(fromBare.IsKindEnabled(otTableList));
  EXPECT_TRUE(fromBare.DisableAutoincrement());
  EXPECT_EQ(fromBare.CutDescriptionsLen(), 50);

  // a copy keeps the four options and the switches
  TnewMyCompareOptions copy;
  copy.Assign(&loaded);
  EXPECT_EQ(copy.CutDescriptionsLen(), 12);
  EXPECT_TRUE(copy.DropSurplusAccounts());
}

// --- tables ------------------------------------------------------------------------------------

struct TableCase {
  const char *Name;
  const char *Source, *Target; // ";"-separated statements
  Setup Options;
  bool Identical;                       // no statement at all
  std::vector<const char *> Contains;   // texts the script holds
  std::vector<const char *> NotContains;
};

QString ExecAll(const ScratchDatabase &db, const char *statements) {
  for (const QString &sql : QString::fromUtf8(statements).split(QStringLiteral(";\n"))) {
    if (sql.trimmed().isEmpty())
      continue;
    const QString e = db.Exec(sql);
    if (!e.isEmpty())
      return e + QStringLiteral(" in ") + sql;
  }
  return QString();
}

class MyComparerTableCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(MyComparerTableCases, GiveTheirStatementsAndLeaveNoDifference) {
  TESSALY_REQUIRE_MYSQL(server);
  const TableCase &c = GetParam();
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(ExecAll(a, c.Source), QString());
  ASSERT_EQ(ExecAll(b, c.Target), QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target, c.Options);
  const std::string text = Joined(script).toStdString();
  if (c.Identical) {
    EXPECT_TRUE(script.isEmpty()) << text;
    return;
  }
  ASSERT_FALSE(script.isEmpty());
  for (const char *want : c.Contains)
    EXPECT_TRUE(Joined(script).contains(QString::fromUtf8(want))) << want << "\n" << text;
  for (const char *never : c.NotContains)
    EXPECT_FALSE(Joined(script).contains(QString::fromUtf8(never))) << never << "\n" << text;
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << text;
  const QStringList again = Compare(server, a.Name(), b.Name(), dSource2Target, c.Options);
  EXPECT_TRUE(again.isEmpty()) << Joined(again).toStdString();
}

void KeepCounter(TnewMyCompareOptions *o) {
  o->SetDisableAutoincrement(false);
}
void Cut(TnewMyCompareOptions *o) {
  o->SetCutDescriptions(true);
}

void Off(TnewMyCompareOptions *o, TdbcObjectType kind, TdbcPropertyIndex property) {
  o->GetItem(kind)->GetItemByIndex(property)->SetEnabled(false);
}

const QString kLongA = QStringLiteral("x").repeated(50) + QStringLiteral(" first");
const QString kLongB = QStringLiteral("x").repeated(50) + QStringLiteral(" second");

INSTANTIATE_TEST_SUITE_P(
    Tables, MyComparerTableCases,
    ::testing::Values(
        TableCase{"MovedToTheFront",
                  "CREATE TABLE t (c INT, a INT, b INT)",
                  "CREATE TABLE t (a INT, b INT, c INT)",
                  {},
                  false,
                  {"MODIFY COLUMN `c` INTEGER(11) NULL DEFAULT NULL FIRST"},
                  {"`b` int"}},
        TableCase{"OnlyTheCounterDiffers",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT=100",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT=7",
                  {},
                  true,
                  {},
                  {}},
        TableCase{"TheCounterCountsWhenAsked",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT=100",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT=7",
                  KeepCounter,
                  false,
                  {"AUTO_INCREMENT=100"},
                  {}},
        TableCase{"ANewCounterColumnNumbersTheRowsWithItsKey",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v INT)",
                  "CREATE TABLE t (v INT);\nINSERT INTO t VALUES (5), (6), (7)",
                  {},
                  false,
                  {"ADD COLUMN `id` INTEGER(11) NOT NULL AUTO_INCREMENT FIRST", "ADD PRIMARY KEY"},
                  {}},
        TableCase{"ADroppedCounterColumnGoesWithItsKey",
                  "CREATE TABLE t (v INT)",
                  "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v INT);\n"
                  "INSERT INTO t (v) VALUES (5), (6)",
                  {},
                  false,
                  {"DROP PRIMARY KEY", "DROP COLUMN `id`"},
                  {}},
        // each table property has its own switch; a column's comment and
        // collation can be left out of its definition
        TableCase{"ATableCommentLeftOut",
                  "CREATE TABLE t (v INT) COMMENT='a'",
                  "CREATE TABLE t (v INT) COMMENT='b'",
                  [](TnewMyCompareOptions *o) { Off(o, otTableList, piComment); },
                  true,
                  {},
                  {}},
        TableCase{"AfterInitTableCommentsAreLeftOut",
                  "CREATE TABLE t (v INT) COMMENT='a'",
                  "CREATE TABLE t (v INT) COMMENT='b'",
                  [](TnewMyCompareOptions *o) { o->Init(); },
                  true,
                  {},
                  {}},
        TableCase{"TheEngineLeftOutStaysWhileAColumnArrives",
                  "CREATE TABLE t (v INT, w INT) ENGINE=MyISAM ROW_FORMAT=FIXED",
                  "CREATE TABLE t (v INT) ENGINE=InnoDB",
                  [](TnewMyCompareOptions *o) {
                    Off(o, otTableList, piType);
                    Off(o, otTableList, piRowFormat);
                  },
                  false,
                  {"ADD COLUMN `w`"},
                  {"MyISAM", "ROW_FORMAT"}},
        TableCase{"TheRowFormatCountsOnItsOwn",
                  "CREATE TABLE t (v INT) ROW_FORMAT=DYNAMIC",
                  "CREATE TABLE t (v INT) ROW_FORMAT=COMPACT",
                  {},
                  false,
                  {"ROW_FORMAT=DYNAMIC"},
                  {"ADD", "MODIFY"}},
        TableCase{"ColumnCommentsAndCollationsLeftOut",
                  "CREATE TABLE t (v INT COMMENT 'x', s VARCHAR(5) COLLATE utf8mb4_bin)",
                  "CREATE TABLE t (v INT COMMENT 'y', s VARCHAR(5) COLLATE utf8mb4_general_ci)",
                  [](TnewMyCompareOptions *o) {
                    Off(o, otFieldList, piComment);
                    Off(o, otFieldList, piCollation);
                  },
                  true,
                  {},
                  {}},
        TableCase{"AChangedColumnKeepsTheCommentLeftOut",
                  "CREATE TABLE t (v BIGINT COMMENT 'x')",
                  "CREATE TABLE t (v INT COMMENT 'y')",
                  [](TnewMyCompareOptions *o) { Off(o, otFieldList, piComment); },
                  false,
                  {"MODIFY COLUMN `v` BIGINT", "COMMENT 'y'"},
                  {"'x'"}},
        // the column order left out: the columns of both tables stay where
        // they are, a new one takes its place
        TableCase{"TheColumnOrderLeftOut",
                  "CREATE TABLE t (c INT, a INT, b INT)",
                  "CREATE TABLE t (a INT, b INT, c INT)",
                  [](TnewMyCompareOptions *o) { Off(o, otFieldList, piFieldOrder); },
                  true,
                  {},
                  {}},
        TableCase{"AChangedColumnStaysInPlaceWithTheOrderLeftOut",
                  "CREATE TABLE t (c BIGINT, a INT, b INT)",
                  "CREATE TABLE t (a INT, b INT, c INT)",
                  [](TnewMyCompareOptions *o) { Off(o, otFieldList, piFieldOrder); },
                  false,
                  {"MODIFY COLUMN `c` BIGINT(20) NULL DEFAULT NULL;"},
                  {"FIRST", "AFTER", "`a` INT", "`b` INT"}},
        TableCase{"ANewColumnTakesItsPlaceWithTheOrderLeftOut",
                  "CREATE TABLE t (c INT, a INT, n INT, b INT)",
                  "CREATE TABLE t (a INT, b INT, c INT)",
                  [](TnewMyCompareOptions *o) { Off(o, otFieldList, piFieldOrder); },
                  false,
                  {"ADD COLUMN `n` INTEGER(11) NULL DEFAULT NULL AFTER `a`"},
                  {"MODIFY"}},
        TableCase{"ANewColumnArrivesWithItsCommentLeftOut",
                  "CREATE TABLE t (v INT COMMENT 'x', w INT COMMENT 'new')",
                  "CREATE TABLE t (v INT COMMENT 'y')",
                  [](TnewMyCompareOptions *o) { Off(o, otFieldList, piComment); },
                  false,
                  {"ADD COLUMN `w` INTEGER(11) NULL DEFAULT NULL COMMENT 'new'"},
                  {"'x'"}}),
    [](const ::testing::TestParamInfo<TableCase> &info) { return std::string(info.param.Name); });

// --- partitions ---------------------------------------------------------------------------------

// One table "t" as wanted and as it is on the side being changed, with rows
// that fit both; the statements the script holds, in their order.
struct PartitionCase {
  const char *Name;
  const char *Wanted, *Have;
  std::vector<const char *> InOrder;
  const char *Layout; // "PARTITION BY ..." the changed table shows afterwards; "" for none
};

struct PartitionParam {
  PartitionCase Case;
  TdbcDirection Direction;
};

class MyComparerPartitions : public ::testing::TestWithParam<PartitionParam> {};

TEST_P(MyComparerPartitions, AreComparedAndScriptedWithTheRowsKept) {
  TESSALY_REQUIRE_MYSQL(server);
  const PartitionCase &c = GetParam().Case;
  const TdbcDirection direction = GetParam().Direction;
  ScratchDatabase wanted(server), changed(server);
  ASSERT_EQ(ExecAll(wanted, c.Wanted), QString());
  ASSERT_EQ(ExecAll(changed, c.Have), QString());
  ASSERT_EQ(changed.Exec("INSERT INTO t (id, y) VALUES (1, 1995), (2, 2005), (3, 2015)"),
            QString());
  // the script of either direction changes the side that is not wanted
  const bool toTarget = direction == dSource2Target;
  const QString source = toTarget ? wanted.Name() : changed.Name();
  const QString target = toTarget ? changed.Name() : wanted.Name();
  const QStringList script = Compare(server, source, target, direction);
  const QString text = Joined(script);
  qsizetype at = 0;
  for (const char *want : c.InOrder) {
    const qsizetype found = text.indexOf(QString::fromUtf8(want), at);
    EXPECT_GE(found, 0) << want << " after position " << at << "\n" << text.toStdString();
    if (found >= 0)
      at = found;
  }
  ASSERT_EQ(RunScript(server, changed.Name(), script), QString()) << text.toStdString();
  const QString created =
      ClientQuery(server, changed.Name(), QStringLiteral("SHOW CREATE TABLE t"));
  if (*c.Layout)
    EXPECT_TRUE(created.contains(QString::fromUtf8(c.Layout))) << created.toStdString();
  else
    EXPECT_FALSE(created.contains(QStringLiteral("PARTITION"))) << created.toStdString();
  EXPECT_EQ(ClientQuery(server, changed.Name(),
                        QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"))
                .trimmed(),
            QStringLiteral("1,2,3"));
  const QStringList again = Compare(server, source, target, direction);
  EXPECT_TRUE(again.isEmpty()) << Joined(again).toStdString();
}

const PartitionCase kPartitionCases[] = {
    {"PartitionedOnTheWantedSideOnly",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL) PARTITION BY RANGE (y) "
     "(PARTITION p_old VALUES LESS THAN (2000), PARTITION p_new VALUES LESS THAN MAXVALUE)",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL)",
     {"ALTER TABLE `t`\r\nPARTITION BY RANGE", "PARTITION `p_old` VALUES LESS THAN (2000)"},
     "PARTITION BY RANGE"},
    {"PartitioningTakenAway",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL)",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL) PARTITION BY HASH (id) PARTITIONS 3",
     {"ALTER TABLE `t` REMOVE PARTITIONING;"},
     ""},
    {"OnePartitionMore",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL) PARTITION BY RANGE (y) "
     "(PARTITION a VALUES LESS THAN (2000), PARTITION b VALUES LESS THAN (2010), "
     "PARTITION c VALUES LESS THAN MAXVALUE)",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL) PARTITION BY RANGE (y) "
     "(PARTITION a VALUES LESS THAN (2000), PARTITION c VALUES LESS THAN MAXVALUE)",
     {"PARTITION `b` VALUES LESS THAN (2010)"},
     "PARTITION BY RANGE"},
    // the key the wanted table has leaves out y: the partitioning goes first
    {"AKeyWithoutThePartitionColumn",
     "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, y INT NOT NULL, note VARCHAR(10))",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL, PRIMARY KEY (id, y)) "
     "PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000), "
     "PARTITION p1 VALUES LESS THAN MAXVALUE)",
     {"REMOVE PARTITIONING;", "DROP PRIMARY KEY", "ADD COLUMN `note`"},
     ""},
    // and the other way: the key first, the partitioning by it last
    {"APartitioningThatNeedsTheNewKey",
     "CREATE TABLE t (id INT NOT NULL, y INT NOT NULL, PRIMARY KEY (id, y)) "
     "PARTITION BY LIST (y) (PARTITION p90 VALUES IN (1995), "
     "PARTITION p00 VALUES IN (2005, 2015))",
     "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, y INT NOT NULL)",
     {"ADD PRIMARY KEY (`id`, `y`)", "PARTITION BY LIST", "VALUES IN (2005,2015)"},
     "PARTITION BY LIST"},
};

std::vector<PartitionParam> PartitionParams() {
  std::vector<PartitionParam> out;
  for (const PartitionCase &c : kPartitionCases)
    for (TdbcDirection d : {dSource2Target, dTarget2Source})
      out.push_back({c, d});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, MyComparerPartitions, ::testing::ValuesIn(PartitionParams()),
                         [](const ::testing::TestParamInfo<PartitionParam> &info) {
                           return std::string(info.param.Case.Name) +
                                  (info.param.Direction == dSource2Target ? "_ToTarget"
                                                                          : "_ToSource");
                         });

// A table differing in its comment and in an option without a switch of its
// own shows just those two as different: the comment and the definition.
TEST(MyComparerRules, EachTableOptionIsComparedOnItsOwn) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(a.Exec("CREATE TABLE t (v INT) ENGINE=MyISAM KEY_BLOCK_SIZE=8 COMMENT='a'"), QString());
  ASSERT_EQ(b.Exec("CREATE TABLE t (v INT) ENGINE=MyISAM KEY_BLOCK_SIZE=4 COMMENT='b'"), QString());
  QList<TdbcPropertyIndex> differing;
  QString shown;
  const QStringList script = Compare(
      server, a.Name(), b.Name(), dSource2Target, {}, [&](TMyDatabaseComparer &comparer) {
        TdbcCompareCollectionsList *kinds = comparer.DatabaseItem()->SubCollections();
        TdbcCompareItemsCollection *tables = kinds->GetItem(kinds->IndexOf(otTableList));
        ASSERT_EQ(tables->Count(), 1);
        auto *item = qobject_cast<TdbcCompareItem *>(tables->Items(0));
        ASSERT_NE(item, nullptr);
        const TdbcCompareOptionsCollection *options =
            comparer.DatabaseItem()->CompareOptions()->GetItem(otTableList);
        for (int i = 0; i < options->Count(); ++i) {
          const TdbcPropertyIndex p = options->GetItem(i)->PropertyIndex();
          if (!item->PropertyIsEqual(p))
            differing << p;
        }
        shown = item->PropertyValue(piComment, hSource);
      });
  EXPECT_EQ(differing, (QList<TdbcPropertyIndex>{piDefinition, piComment}));
  EXPECT_EQ(shown, QStringLiteral("a"));
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << Joined(script).toStdString();
  const QStringList again = Compare(server, a.Name(), b.Name(), dSource2Target);
  EXPECT_TRUE(again.isEmpty()) << Joined(again).toStdString();
}

TEST(MyComparerRules, CommentsCountUpToTheCutLengthOnlyWhenCutDescriptionsIsOn) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(a.Exec(QStringLiteral("CREATE TABLE t (v INT COMMENT '%1') COMMENT='%1'").arg(kLongA)),
            QString());
  ASSERT_EQ(b.Exec(QStringLiteral("CREATE TABLE t (v INT COMMENT '%1') COMMENT='%1'").arg(kLongB)),
            QString());
  EXPECT_TRUE(Compare(server, a.Name(), b.Name(), dSource2Target, Cut).isEmpty());
  const QStringList whole = Compare(server, a.Name(), b.Name(), dSource2Target);
  EXPECT_TRUE(Joined(whole).contains(kLongA)) << Joined(whole).toStdString();
  // the model's comments are whole again after a cut comparison
  Side s(server, a.Name());
  s.Db->Tables()->Refresh();
  TMyTable *t = qobject_cast<TMyTable *>(s.Db->Tables()->FindByName(QStringLiteral("t")));
  ASSERT_NE(t, nullptr);
  t->RefreshIfNeed();
  EXPECT_EQ(t->Comment(), kLongA);
}

TEST(MyComparerRules, ABrokenTableIsLeftOutUnlessCompareBroken) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(ExecAll(a, "CREATE TABLE part (x INT) ENGINE=MyISAM;\n"
                       "CREATE TABLE m (x INT) ENGINE=MERGE UNION=(part);\n"
                       "DROP TABLE part;\n"
                       "CREATE TABLE fine (x INT)"),
            QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target);
  EXPECT_TRUE(Joined(script).contains("CREATE TABLE `fine`")) << Joined(script).toStdString();
  EXPECT_FALSE(Joined(script).contains("`m`")) << Joined(script).toStdString();
  // compared as loaded: the table that cannot be read ends the comparison
  // with the server's word, never with a script that silently lacks it
  try {
    const QStringList all = Compare(server, a.Name(), b.Name(), dSource2Target,
                                    [](TnewMyCompareOptions *o) { o->SetCompareBroken(true); });
    EXPECT_TRUE(Joined(all).contains("`m`")) << Joined(all).toStdString();
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("underlying table"))) << e.Message().toStdString();
  }
}

TEST(MyComparerRules, AChangedFederatedTableIsDroppedAndCreatedAgain) {
  TESSALY_REQUIRE_MYSQL(server);
  // the engine is a plugin of the server (installed once per server)
  const QString installed = ExecOnSandbox(server, QStringLiteral("INSTALL SONAME 'ha_federatedx'"));
  ASSERT_TRUE(installed.isEmpty() || installed.contains(QStringLiteral("exists")))
      << installed.toStdString();
  ScratchDatabase remote(server), a(server), b(server);
  Accounts accounts(server);
  const QString user = AccountName(remote, "fed");
  ASSERT_EQ(accounts.Add(user, QStringLiteral("fedpw")), QString());
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'")
                                      .arg(remote.Name(), user)),
            QString());
  ASSERT_EQ(remote.Exec("CREATE TABLE base (a INT, b INT)"), QString());
  const QString connection = QStringLiteral("mysql://%1:fedpw@127.0.0.1:%2/%3/base")
                                 .arg(user)
                                 .arg(server.Port)
                                 .arg(remote.Name());
  ASSERT_EQ(a.Exec(QStringLiteral("CREATE TABLE f (a INT, b INT) ENGINE=FEDERATED CONNECTION='%1'")
                       .arg(connection)),
            QString());
  ASSERT_EQ(b.Exec(QStringLiteral("CREATE TABLE f (a INT) ENGINE=FEDERATED CONNECTION='%1'")
                       .arg(connection)),
            QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target);
  ASSERT_EQ(script.size(), 2) << Joined(script).toStdString();
  EXPECT_EQ(script[0], "DROP TABLE IF EXISTS `f`;");
  EXPECT_TRUE(script[1].startsWith("CREATE TABLE `f`")) << script[1].toStdString();
  EXPECT_TRUE(script[1].contains("ENGINE=FEDERATED")) << script[1].toStdString();
  ASSERT_EQ(RunScript(server, b.Name(), script), QString());
  EXPECT_TRUE(Compare(server, a.Name(), b.Name(), dSource2Target).isEmpty());
}

// --- other kinds -----------------------------------------------------------------------------

TEST(MyComparerRules, BodiesCompareInTheirNormalFormWithLiteralsAndCommentsAsWritten) {
  struct Case {
    const char *A, *B;
    bool Equal;
  } cases[] = {
      {"BEGIN\n  SET NEW.b = 1;\nEND", "BEGIN SET NEW.b   =  1;\n\n      END", true},
      {"BEGIN SET NEW.b = 1; END", "BEGIN SET NEW.b = 1; /* why */ END", false},
      {"BEGIN SET NEW.s = 'a  b'; END", "BEGIN SET NEW.s = 'a b'; END", false},
      {"BEGIN SET NEW.s = 'a '; END", "BEGIN SET NEW.s = 'a'; END", false},
      {"BEGIN SET NEW.s = \"x\ty\"; END", "BEGIN  SET NEW.s = \"x\ty\" ; END", true},
      {"begin set new.b = 1; end", "BEGIN SET NEW.b = 1; END", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MyBodyNormalForm(QString::fromUtf8(c.A)) == MyBodyNormalForm(QString::fromUtf8(c.B)),
              c.Equal)
        << c.A << " | " << c.B;
}

TEST(MyComparerRules, TriggersRoutinesAndViewsFollowTheirRules) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  const char *common = "CREATE TABLE t (a INT, b INT, s VARCHAR(10));\n"
                       "CREATE TABLE orders (id INT)";
  ASSERT_EQ(ExecAll(a, common), QString());
  ASSERT_EQ(ExecAll(b, common), QString());
  ASSERT_EQ(a.Exec("CREATE TRIGGER same BEFORE INSERT ON t FOR EACH ROW BEGIN\n  SET NEW.b = 1;\nEND"),
            QString());
  ASSERT_EQ(b.Exec("CREATE TRIGGER same BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.b  =  1;   END"),
            QString());
  ASSERT_EQ(a.Exec("CREATE TRIGGER other BEFORE UPDATE ON t FOR EACH ROW SET NEW.s = 'a  b'"),
            QString());
  ASSERT_EQ(b.Exec("CREATE TRIGGER other BEFORE UPDATE ON t FOR EACH ROW SET NEW.s = 'a b'"),
            QString());
  ASSERT_EQ(a.Exec("CREATE DEFINER='nobody_a'@'%' FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1"),
            QString());
  ASSERT_EQ(b.Exec("CREATE DEFINER='nobody_b'@'%' FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1"),
            QString());
  ASSERT_EQ(a.Exec("CREATE DEFINER='nobody_a'@'%' PROCEDURE p() SELECT 1"), QString());
  ASSERT_EQ(b.Exec("CREATE DEFINER='nobody_b'@'%' PROCEDURE p() SELECT 1"), QString());
  ASSERT_EQ(a.Exec(QStringLiteral("CREATE VIEW v AS SELECT id FROM `%1`.orders").arg(a.Name())),
            QString());
  ASSERT_EQ(b.Exec(QStringLiteral("CREATE VIEW v AS SELECT id FROM `%1`.orders").arg(b.Name())),
            QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target);
  const std::string text = Joined(script).toStdString();
  ASSERT_EQ(script.size(), 4) << text;
  // the changed trigger: dropped at the start, created at the very end; the
  // procedure of another definer made again
  EXPECT_EQ(script[0], "DROP PROCEDURE IF EXISTS `p`;");
  EXPECT_EQ(script[1], "DROP TRIGGER IF EXISTS `other`;");
  EXPECT_TRUE(script[2].startsWith("DELIMITER $$\r\nCREATE PROCEDURE `p`")) << text;
  EXPECT_TRUE(script[3].startsWith("DELIMITER $$\r\nCREATE TRIGGER other")) << text;
  EXPECT_TRUE(script[3].contains("'a  b'")) << text;
  EXPECT_FALSE(Joined(script).contains("DEFINER")) << text;
  EXPECT_FALSE(Joined(script).contains("`same`")) << text;
  EXPECT_FALSE(Joined(script).contains("`v`")) << text;
  EXPECT_FALSE(Joined(script).contains("`f`")) << text;
}

// A view's algorithm and SQL SECURITY count each under its own switch: a
// view differing in them is made again, unless they are left out.
TEST(MyComparerRules, AViewsAlgorithmAndSecurityHaveTheirOwnSwitches) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  for (ScratchDatabase *db : {&a, &b})
    ASSERT_EQ(db->Exec("CREATE TABLE t (id INT)"), QString());
  ASSERT_EQ(a.Exec("CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW v AS SELECT id FROM t"),
            QString());
  ASSERT_EQ(b.Exec("CREATE VIEW v AS SELECT id FROM t"), QString());
  const auto bothOff = [](TnewMyCompareOptions *o) {
    Off(o, otViewList, piAlgorithmType);
    Off(o, otViewList, piSecurity);
  };
  const auto securityOff = [](TnewMyCompareOptions *o) { Off(o, otViewList, piSecurity); };
  EXPECT_TRUE(Compare(server, a.Name(), b.Name(), dSource2Target, bothOff).isEmpty());
  QList<TdbcPropertyIndex> differing;
  const QStringList script = Compare(
      server, a.Name(), b.Name(), dSource2Target, securityOff, [&](TMyDatabaseComparer &comparer) {
        TdbcCompareCollectionsList *kinds = comparer.DatabaseItem()->SubCollections();
        TdbcCompareItemsCollection *views = kinds->GetItem(kinds->IndexOf(otViewList));
        ASSERT_EQ(views->Count(), 1);
        auto *item = qobject_cast<TdbcCompareItem *>(views->Items(0));
        for (TdbcPropertyIndex p : {piDefinition, piAlgorithmType, piSecurity})
          if (!item->PropertyIsEqual(p))
            differing << p;
        EXPECT_EQ(item->PropertyValue(piAlgorithmType, hTarget), QStringLiteral("UNDEFINED"));
      });
  // the definitions are the same but for these two clauses
  EXPECT_EQ(differing, (QList<TdbcPropertyIndex>{piAlgorithmType, piSecurity}));
  ASSERT_EQ(script.size(), 2) << Joined(script).toStdString();
  EXPECT_EQ(script[0], "DROP VIEW IF EXISTS `v`;");
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << Joined(script).toStdString();
  EXPECT_TRUE(ClientQuery(server, b.Name(), "SHOW CREATE VIEW v").contains("ALGORITHM=MERGE"));
  EXPECT_TRUE(Compare(server, a.Name(), b.Name(), dSource2Target).isEmpty());
}

// --- script order --------------------------------------------------------------------------

TEST(MyComparerRules, TheScriptOfOneDirectionFollowsTheMySqlOrder) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  ASSERT_EQ(ExecAll(a, "CREATE TABLE p (id INT PRIMARY KEY);\n"
                       "CREATE TABLE c (id INT PRIMARY KEY, pid INT, n INT, KEY kp (pid), "
                       "CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id) ON DELETE CASCADE);\n"
                       "CREATE TABLE fresh (x INT);\n"
                       "CREATE VIEW v2 AS SELECT id FROM p;\n"
                       "CREATE VIEW v1 AS SELECT id FROM v2;\n"
                       "CREATE TRIGGER tr BEFORE INSERT ON c FOR EACH ROW SET NEW.n = 2;\n"
                       "CREATE PROCEDURE pr() SELECT 2"),
            QString());
  ASSERT_EQ(ExecAll(b, "CREATE TABLE p (id INT PRIMARY KEY);\n"
                       "CREATE TABLE c (id INT PRIMARY KEY, pid INT, KEY kp (pid), "
                       "CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));\n"
                       "CREATE TABLE old (x INT);\n"
                       "CREATE TRIGGER tr BEFORE INSERT ON c FOR EACH ROW SET NEW.pid = 1;\n"
                       "CREATE PROCEDURE pr() SELECT 1"),
            QString());
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target);
  QStringList heads;
  for (const QString &s : script)
    heads << s.section(QStringLiteral("\r\n"), 0, 0).section(QLatin1Char('('), 0, 0).trimmed();
  const QStringList expected{
      // foreign-key and trigger drops, and the drops of changed routines, first
      "ALTER TABLE `c` DROP FOREIGN KEY `fk`;",
      "DROP PROCEDURE IF EXISTS `pr`;",
      "DROP TRIGGER IF EXISTS `tr`;",
      // tables: the surplus one dropped, the new one created, the changed one altered
      "DROP TABLE IF EXISTS `old`;",
      "CREATE TABLE `fresh`",
      "ALTER TABLE `c`",
      // routines, then the views, each after the new view it reads
      "DELIMITER $$",
      "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v2` AS select `p`.`id` AS `id` from `p`;",
      "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v1` AS select `v2`.`id` AS `id` from `v2`;",
      // foreign keys and triggers at the end
      "ALTER TABLE `c` ADD CONSTRAINT `fk` FOREIGN KEY",
      "DELIMITER $$",
  };
  EXPECT_EQ(heads.join("\n").toStdString(), expected.join("\n").toStdString())
      << Joined(script).toStdString();
  EXPECT_TRUE(script.last().contains("CREATE TRIGGER tr ")) << script.last().toStdString();
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << Joined(script).toStdString();
  EXPECT_TRUE(Compare(server, a.Name(), b.Name(), dSource2Target).isEmpty());
}

// --- accounts and grants -------------------------------------------------------------------

TEST(MyComparerAccounts, AChangedValueOfTheGlobalSideMarksItOnlyThat) {
  TMyDBCompUser user;
  user.SetName(QStringLiteral("'it''s'@'%'"));
  EXPECT_EQ(user.UserPart(), QStringLiteral("it's"));
  EXPECT_EQ(user.HostPart(), QStringLiteral("%"));
  user.SetDatabasePrivileges({QStringLiteral("SELECT")});
  user.MarkLoaded();
  user.SetDatabasePrivileges({QStringLiteral("SELECT"), QStringLiteral("INSERT")});
  EXPECT_FALSE(user.GlobalChanged());
  EXPECT_EQ(user.AlterStatements(QStringLiteral("shop")),
            QStringList{"GRANT INSERT ON `shop`.* TO 'it''s'@'%';"});
  user.SetMaxQueries(user.MaxQueries());
  EXPECT_FALSE(user.GlobalChanged());
  user.SetMaxQueries(10);
  EXPECT_TRUE(user.GlobalChanged());
  const QString text = user.AlterStatements(QStringLiteral("shop")).join("\n");
  EXPECT_TRUE(text.contains("MAX_QUERIES_PER_HOUR 10")) << text.toStdString();
  user.RestoreLoaded();
  EXPECT_FALSE(user.GlobalChanged());
  EXPECT_TRUE(user.AlterStatements(QStringLiteral("shop")).isEmpty());
}

TEST(MyComparerAccounts, ANewAccountKeepsItsAuthenticationOrIsLocked) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server);
  Accounts accounts(server);
  const QString name = AccountName(a, "auth");
  ASSERT_EQ(accounts.Add(name, QStringLiteral("Secret-pw1")), QString());
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'")
                                      .arg(a.Name(), name)),
            QString());
  const QString before = ClientQuery(
      server, a.Name(),
      QStringLiteral("SELECT Password FROM mysql.user WHERE User = '%1'").arg(name));
  ASSERT_FALSE(before.trimmed().isEmpty());

  QString create;
  {
    Side s(server, a.Name());
    std::unique_ptr<TServObjHost> host = s.Db->CreateHostObject();
    s.Db->PrepareHostInfo(host.get());
    host->Connect();
    auto *myHost = qobject_cast<TMyHost *>(host.get());
    ASSERT_NE(myHost, nullptr);
    TMyDBCompUsers::RefreshAccounts(myHost);
    const QStringList names = TMyDBCompUsers::AccountsWithPrivilegesOn(myHost, a.Name());
    EXPECT_EQ(names, QStringList{QStringLiteral("'%1'@'%'").arg(name)});
    TMyDBCompUsers users(s.Db);
    users.Load(myHost, a.Name(), names);
    ASSERT_EQ(users.Count(), 1);
    EXPECT_EQ(users.GetItems(0)->DatabasePrivileges(), QStringList{"SELECT"});
    create = users.GetItems(0)->GetCreateSQL(a.Name());
    // without its authentication the account is made locked
    TMyDBCompUser bare;
    bare.Assign(users.GetItems(0));
    bare.SetAuthentication(QString());
    const QString locked = bare.GetCreateSQL(a.Name());
    EXPECT_TRUE(locked.contains("ACCOUNT LOCK")) << locked.toStdString();
    EXPECT_FALSE(locked.contains("IDENTIFIED")) << locked.toStdString();
    host->Disconnect();
  }
  EXPECT_FALSE(create.contains("Secret-pw1")) << create.toStdString();
  EXPECT_FALSE(create.contains("IDENTIFIED BY '")) << create.toStdString();
  // the statements make the same account again
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("DROP USER '%1'@'%'").arg(name)), QString());
  ASSERT_EQ(RunScript(server, a.Name(), {create}), QString()) << create.toStdString();
  EXPECT_EQ(ClientQuery(server, a.Name(),
                        QStringLiteral("SELECT Password FROM mysql.user WHERE User = '%1'").arg(name)),
            before);
  EXPECT_TRUE(ClientQuery(server, a.Name(), QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(name))
                  .contains(QStringLiteral("GRANT SELECT ON `%1`.*").arg(a.Name())));
}

// Where backslashes are no escapes the server writes a line break in an
// account's name as it is. The line that tells of a new account's unknown
// password stays one comment line: the rest of such a name never runs as a
// statement of its own, and the account is made, locked.
TEST(MyComparerAccounts, ALineBreakInTheNameOfALockedAccountEndsNoComment) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server);
  ASSERT_EQ(a.Exec("CREATE TABLE victim (id INT)"), QString());
  Accounts accounts(server);
  const QString user = AccountName(a, "nl") + QStringLiteral("\nDROP TABLE victim; -- ");
  const QString account = QStringLiteral("'%1'@'%'").arg(user);
  accounts.Names << account;
  TMyDBCompUser created;
  created.SetName(account);
  created.SetGlobalPrivileges({QStringLiteral("SELECT")});
  const QString create = created.GetCreateSQL(a.Name());
  ASSERT_EQ(RunScript(server, a.Name(),
                      {QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES';"), create}),
            QString())
      << create.toStdString();
  EXPECT_EQ(ClientQuery(server, a.Name(), "SHOW TABLES"), "victim\n");
  EXPECT_EQ(ClientQuery(server, a.Name(),
                        QStringLiteral("SELECT JSON_VALUE(Priv, '$.account_locked') FROM "
                                       "mysql.global_priv WHERE User LIKE '%1%'")
                            .arg(AccountName(a, "nl"))),
            "1\n");
}

// On a server without backslash escapes an account's REQUIRE issuer and
// subject that hold a backslash and a quote arrive as the server has them.
TEST(MyComparerAccounts, ARequiredSubjectWithABackslashArrivesWhereBackslashesAreNoEscapes) {
  static PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  const MySqlServer &server = own.Server();
  ScratchDatabase a(server);
  Accounts accounts(server);
  const QString name = AccountName(a, "req");
  const QString account = QStringLiteral("'%1'@'%'").arg(name);
  ASSERT_EQ(accounts.Add(name), QString());
  ASSERT_EQ(
      ExecOnSandbox(server, QStringLiteral("ALTER USER %1 REQUIRE SUBJECT '/CN=a\\b' AND "
                                           "ISSUER '/O=it''s\\x'; GRANT SELECT ON `%2`.* TO %1")
                                .arg(account, a.Name())),
      QString());
  const QString required =
      QStringLiteral("SELECT CONCAT(JSON_VALUE(Priv, '$.x509_subject'), '|', "
                     "JSON_VALUE(Priv, '$.x509_issuer')) = '/CN=a\\b|/O=it''s\\x' FROM "
                     "mysql.global_priv WHERE User = '%1'")
          .arg(name);
  ASSERT_EQ(ClientQuery(server, a.Name(), required), "1\n");
  QString create;
  {
    Side s(server, a.Name());
    std::unique_ptr<TServObjHost> host = s.Db->CreateHostObject();
    s.Db->PrepareHostInfo(host.get());
    host->Connect();
    auto *myHost = qobject_cast<TMyHost *>(host.get());
    ASSERT_NE(myHost, nullptr);
    TMyDBCompUsers::RefreshAccounts(myHost);
    TMyDBCompUsers users(s.Db);
    users.Load(myHost, a.Name(), {account});
    ASSERT_EQ(users.Count(), 1);
    create = users.GetItems(0)->GetCreateSQL(a.Name());
    host->Disconnect();
  }
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("DROP USER ") + account), QString());
  ASSERT_EQ(RunScript(server, a.Name(), {create}), QString()) << create.toStdString();
  EXPECT_EQ(ClientQuery(server, a.Name(), required), "1\n") << create.toStdString();
}

TEST(MyComparerAccounts, AccountsAndGrantsTakePartOnlyWhenSwitchedOn) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  Accounts accounts(server);
  const QString dbOnly = AccountName(a, "db"), tableOnly = AccountName(a, "tab"),
                differ = AccountName(a, "dif");
  for (const QString &n : {dbOnly, tableOnly, differ})
    ASSERT_EQ(accounts.Add(n), QString());
  ASSERT_EQ(a.Exec("CREATE TABLE t1 (id INT)"), QString());
  ASSERT_EQ(b.Exec("CREATE TABLE t1 (id INT)"), QString());
  auto grant = [&](const QString &sql) { ASSERT_EQ(ExecOnSandbox(server, sql), QString()) << sql.toStdString(); };
  // only the privileges on the compared databases differ
  grant(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(a.Name(), dbOnly));
  grant(QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO '%2'@'%'").arg(b.Name(), dbOnly));
  // a table grant only in the source
  grant(QStringLiteral("GRANT SELECT ON `%1`.t1 TO '%2'@'%'").arg(a.Name(), tableOnly));
  // differing table grants
  grant(QStringLiteral("GRANT SELECT ON `%1`.t1 TO '%2'@'%'").arg(a.Name(), differ));
  grant(QStringLiteral("GRANT INSERT ON `%1`.t1 TO '%2'@'%'").arg(b.Name(), differ));

  // as made: no account, no grant
  const QStringList none = Compare(server, a.Name(), b.Name(), dSource2Target);
  EXPECT_TRUE(none.isEmpty()) << Joined(none).toStdString();

  const QString db = QStringLiteral("`%1`").arg(b.Name());
  QStringList script;
  QStringList grantDatabases;
  script = Compare(
      server, a.Name(), b.Name(), dSource2Target,
      [](TnewMyCompareOptions *o) { SwitchOnAccounts(o, true); },
      [&](TMyDatabaseComparer &comparer) {
        auto *root = qobject_cast<TMyDatabaseItem *>(comparer.DatabaseItem());
        ASSERT_NE(root, nullptr);
        for (TdbcWhose whose : {hSource, hTarget}) {
          TMyHost *host = root->AccountHost(whose);
          ASSERT_NE(host, nullptr);
          TMyUser *user = host->Users()->FindByName(differ, QStringLiteral("%"));
          ASSERT_NE(user, nullptr);
          for (int i = 0; i < user->Grants().Count(); ++i)
            if (user->Grants().GetItems(i)->ObjectKind() == mydboTable)
              grantDatabases << user->Grants().GetItems(i)->DBName();
        }
      });
  const std::string text = Joined(script).toStdString();
  // every grant object keeps the database it was loaded with (both
  // databases live on one server: each side's host sees both grants)
  grantDatabases.sort();
  EXPECT_EQ(grantDatabases, (QStringList{a.Name(), a.Name(), b.Name(), b.Name()}));
  const QStringList expected{
      QStringLiteral("REVOKE INSERT ON %1.* FROM '%2'@'%';").arg(db, dbOnly),
      QStringLiteral("REVOKE INSERT ON %1.`t1` FROM '%2'@'%';").arg(db, differ),
      QStringLiteral("GRANT SELECT ON %1.`t1` TO '%2'@'%';").arg(db, tableOnly),
      QStringLiteral("GRANT SELECT ON %1.`t1` TO '%2'@'%';").arg(db, differ),
  };
  // nothing but these four, the revocations first; no global statement
  QStringList sorted = script;
  EXPECT_EQ(sorted.size(), 4) << text;
  for (const QString &s : expected)
    EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\n" << text;
  if (script.size() == 4) {
    EXPECT_TRUE(script[0].startsWith("REVOKE") && script[1].startsWith("REVOKE")) << text;
    EXPECT_TRUE(script[2].startsWith("GRANT") && script[3].startsWith("GRANT")) << text;
  }
  EXPECT_FALSE(Joined(script).contains("*.*")) << text;
  EXPECT_FALSE(Joined(script).contains("DROP USER")) << text;
  EXPECT_FALSE(Joined(script).contains("CREATE USER")) << text;
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << text;
  const QStringList again = Compare(server, a.Name(), b.Name(), dSource2Target,
                                    [](TnewMyCompareOptions *o) { SwitchOnAccounts(o, true); });
  EXPECT_TRUE(again.isEmpty()) << Joined(again).toStdString();
}

// Column privileges are part of their table's grant: compared with it,
// revoked at the start and granted at the end, one item per privilege.
TEST(MyComparerAccounts, ColumnPrivilegesAreComparedAndScriptedWithTheirTablesGrant) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  Accounts accounts(server);
  const QString only = AccountName(a, "col"), differ = AccountName(a, "cdf"),
                gone = AccountName(a, "cgo"), same = AccountName(a, "csm");
  for (const QString &n : {only, differ, gone, same})
    ASSERT_EQ(accounts.Add(n), QString());
  for (ScratchDatabase *db : {&a, &b})
    ASSERT_EQ(db->Exec("CREATE TABLE `t``c` (id INT, Secret INT, note TEXT)"), QString());
  auto grant = [&](const QString &privileges, const ScratchDatabase &db, const QString &to) {
    const QString sql =
        QStringLiteral("GRANT %1 ON `%2`.`t``c` TO '%3'@'%'").arg(privileges, db.Name(), to);
    ASSERT_EQ(ExecOnSandbox(server, sql), QString()) << sql.toStdString();
  };
  grant(QStringLiteral("SELECT (id, note), UPDATE (note)"), a, only);
  grant(QStringLiteral("SELECT (id, Secret)"), a, differ);
  grant(QStringLiteral("SELECT (id), INSERT (note)"), b, differ);
  grant(QStringLiteral("SELECT (Secret)"), b, gone);
  grant(QStringLiteral("SELECT, UPDATE (note)"), a, same);
  grant(QStringLiteral("SELECT, UPDATE (note)"), b, same);

  const auto withGrants = [](TnewMyCompareOptions *o) { SwitchOnAccounts(o, true); };
  const QStringList script = Compare(server, a.Name(), b.Name(), dSource2Target, withGrants);
  const std::string text = Joined(script).toStdString();
  const QString object = QStringLiteral("`%1`.`t``c`").arg(b.Name());
  const QStringList expected{
      QStringLiteral("REVOKE INSERT (`note`), SELECT (`id`) ON %1 FROM '%2'@'%';")
          .arg(object, differ),
      QStringLiteral("REVOKE SELECT (`Secret`) ON %1 FROM '%2'@'%';").arg(object, gone),
      QStringLiteral("GRANT SELECT (`id`, `note`), UPDATE (`note`) ON %1 TO '%2'@'%';")
          .arg(object, only),
      QStringLiteral("GRANT SELECT (`Secret`, `id`) ON %1 TO '%2'@'%';").arg(object, differ),
  };
  EXPECT_EQ(script.size(), expected.size()) << text;
  for (const QString &s : expected)
    EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\n" << text;
  for (int i = 0; i < script.size(); ++i)
    EXPECT_TRUE(script[i].startsWith(i < 2 ? "REVOKE" : "GRANT")) << text;
  EXPECT_FALSE(Joined(script).contains(same)) << text;
  ASSERT_EQ(RunScript(server, b.Name(), script), QString()) << text;
  // the server holds on the changed database what it holds on the source
  auto grants = [&](const ScratchDatabase &db) {
    return ClientQuery(
        server, db.Name(),
        QStringLiteral("SELECT GRANTEE, TABLE_NAME, COLUMN_NAME, PRIVILEGE_TYPE FROM "
                       "information_schema.COLUMN_PRIVILEGES WHERE TABLE_SCHEMA = DATABASE() "
                       "UNION ALL SELECT GRANTEE, TABLE_NAME, '', PRIVILEGE_TYPE FROM "
                       "information_schema.TABLE_PRIVILEGES WHERE TABLE_SCHEMA = DATABASE() "
                       "ORDER BY 1, 2, 3, 4"));
  };
  const QString wanted = grants(a);
  EXPECT_TRUE(wanted.contains(QStringLiteral("'%1'@'%'\tt`c\tSecret\tSELECT").arg(differ)))
      << wanted.toStdString();
  EXPECT_EQ(grants(b).toStdString(), wanted.toStdString());
  const QStringList again = Compare(server, a.Name(), b.Name(), dSource2Target, withGrants);
  EXPECT_TRUE(again.isEmpty()) << Joined(again).toStdString();
  // with grants off the column privileges are not looked at
  grant(QStringLiteral("INSERT (id)"), a, differ);
  const QStringList off = Compare(server, a.Name(), b.Name(), dSource2Target);
  EXPECT_TRUE(off.isEmpty()) << Joined(off).toStdString();
}

TEST(MyComparerAccounts, ASurplusAccountOnlyLosesItsPrivilegesOnTheChangedDatabase) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase a(server), b(server);
  Accounts accounts(server);
  const QString name = AccountName(a, "sur");
  ASSERT_EQ(accounts.Add(name), QString());
  ASSERT_EQ(ExecOnSandbox(server, QStringLiteral("GRANT SELECT, UPDATE ON `%1`.* TO '%2'@'%'")
                                      .arg(b.Name(), name)),
            QString());
  const QStringList script =
      Compare(server, a.Name(), b.Name(), dSource2Target,
              [](TnewMyCompareOptions *o) { SwitchOnAccounts(o, false); });
  EXPECT_EQ(script, QStringList{QStringLiteral("REVOKE SELECT, UPDATE ON `%1`.* FROM '%2'@'%';")
                                    .arg(b.Name(), name)});
  // the account and its other privileges stay
  ASSERT_EQ(RunScript(server, b.Name(), script), QString());
  EXPECT_TRUE(ClientQuery(server, b.Name(), QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(name))
                  .contains("GRANT USAGE ON *.*"));
}

} // namespace

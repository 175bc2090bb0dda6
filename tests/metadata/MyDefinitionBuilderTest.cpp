// Texts of the definition builder and of the change scripts, built from
// objects in memory for the capability sets of chosen servers.

#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMeta.h"

#include <gtest/gtest.h>

namespace {

// Comparing std::string values makes a failed check print both statements as readable text.
std::string S(const QString &s) {
  return s.toStdString();
}

// Versions are written as major * 10000 + minor * 100 + patch, so 50051 is 5.0.51 and, further
// down, 101106 is 10.11.6.
TMySqlSupportedFeaturesPtr MySQL50() {
  return CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50051);
}
TMySqlSupportedFeaturesPtr MySQL57() {
  return CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50744);
}
TMySqlSupportedFeaturesPtr MySQL80() {
  return CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 80036);
}
TMySqlSupportedFeaturesPtr MariaDB1011() {
  return CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 101106);
}

// Items as a loader makes them: no pending creation.
template <class T> T *Loaded(TCollection *collection, const QString &name) {
  // The qualified calls go straight to the base versions of Add and SetName and so pass by what
  // the derived classes record. Such an item gives an empty Script() until it is edited, which
  // NothingChangedNoScript checks.
  auto *item = qobject_cast<T *>(collection->TCollection::Add());
  item->TMetaNamedItem::SetName(name);
  return item;
}

// While it lives, values set on the object count as its loaded state and not as edits. The
// destructor ends loading on early exits too. It covers the one object it is given, so fields,
// indexes and keys get scopes of their own.
struct TLoadScope {
  explicit TLoadScope(TMetaObject *o) : object(o) { o->BeginLoading(); }
  ~TLoadScope() { object->EndLoading(); }
  TMetaObject *object;
};

// Gives a column its definition as if read from a server. An empty def means no DEFAULT clause at
// all; an explicit DEFAULT NULL needs TMyField::DefaultNullMarker().
void Column(TMyField *f, const QString &type, TMyFieldFlags flags, const QString &def = QString(),
            const QString &collation = QString(), const QString &comment = QString()) {
  TLoadScope scope(f);
  f->SetTypeFromSysData(type);
  // Combined with the present flags, because the type text sets some itself: "int(11) unsigned"
  // must still print UNSIGNED although no caller passes a flag for it. For the same reason the
  // type has to be set first.
  f->SetFlags(f->Flags() | flags);
  f->SetDefaultValue(def);
  f->SetCollation(collation);
  f->SetComment(comment);
}

// Each part pairs a column with a prefix length, where 0 stands for the whole column: {"name", 10}
// prints as `name`(10). With loaded false the index is a pending addition, as a new table needs;
// otherwise it counts as already on the server.
TMyIndex *Index(TMyTable *t, const QString &name, TMyIndexType kind,
                const QList<QPair<QString, int>> &parts, bool loaded = true) {
  auto *i =
      loaded ? Loaded<TMyIndex>(t->Indices(), name) : qobject_cast<TMyIndex *>(t->Indices()->Add());
  if (!loaded)
    i->SetName(name);
  TLoadScope scope(i);
  i->SetIndexType(kind);
  QList<TMyIndexPart> list;
  for (const auto &[field, sub] : parts)
    list << TMyIndexPart{field, 0, sub};
  i->SetParts(list);
  return i;
}

// The table of the golden texts: every clause kind, with names that need
// quoting.
class TDefinitionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Made with Add, not Loaded, so the table has a pending creation and Script() answers with
    // CREATE TABLE.
    table = db.Tables()->Add();
    // The backquote has to come out doubled, and the # must not be taken for the start of a
    // comment.
    table->SetName(QStringLiteral("or`d#ers"));
    auto *id = table->Fields()->Add();
    id->SetName(QStringLiteral("id"));
    Column(qobject_cast<TMyField *>(id), QStringLiteral("int(11) unsigned"),
           myffNotNull | myffAutoIncrement | myffPriKey);
    auto *name = qobject_cast<TMyField *>(table->Fields()->Add());
    name->SetName(QStringLiteral("name"));
    // The default is passed as two quote characters, since an empty string would mean that the
    // column has none. It prints as DEFAULT ''.
    Column(name, QStringLiteral("varchar(40)"), myffNotNull, QStringLiteral("''"),
           QStringLiteral("utf8mb4_bin"), QStringLiteral("it's \"#1\""));
    auto *price = qobject_cast<TMyField *>(table->Fields()->Add());
    price->SetName(QStringLiteral("price"));
    // The marker prints DEFAULT NULL; zero flags leave the column nullable.
    Column(price, QStringLiteral("decimal(10,2)"), 0, TMyField::DefaultNullMarker());
    auto *created = qobject_cast<TMyField *>(table->Fields()->Add());
    created->SetName(QStringLiteral("created"));
    Column(created, QStringLiteral("datetime(6)"), myffNotNull,
           QStringLiteral("current_timestamp(6)"));
    {
      // Column() has already closed its own scope, so the further properties need a new one to
      // count as loaded.
      TLoadScope scope(created);
      created->SetOnUpdateCurrentTimestamp(true);
    }
    auto *total = qobject_cast<TMyField *>(table->Fields()->Add());
    total->SetName(QStringLiteral("total"));
    Column(total, QStringLiteral("decimal(12,2)"), myffNotNull);
    {
      TLoadScope scope(total);
      total->SetGeneratedType(mgftStored);
      total->SetGeneratedExpression(QStringLiteral("`price` * 2"));
    }
    auto *status = qobject_cast<TMyField *>(table->Fields()->Add());
    status->SetName(QStringLiteral("status"));
    // The quote doubled inside the value list must be kept as it is, while the bare default a
    // receives quotes.
    Column(status, QStringLiteral("enum('a','b''c')"), myffNotNull, QStringLiteral("a"));

    Index(table, QStringLiteral("PRIMARY"), mitUnique, {{QStringLiteral("id"), 0}}, false);
    TMyIndex *u =
        Index(table, QStringLiteral("u#name"), mitUnique, {{QStringLiteral("name"), 10}}, false);
    // Set on an index that is new anyway; its quote is doubled in the output as 'uniq''ue'.
    u->SetComment(QStringLiteral("uniq'ue"));
    TMyIndex *k =
        Index(table, QStringLiteral("k_price"), mitNone, {{QStringLiteral("price"), 0}}, false);
    k->SetIndexUsing(miuBtree);
    k->SetKeyBlockSize(8);

    auto *fk = qobject_cast<TMyForeignKey *>(table->ForeignKeys()->Add());
    fk->SetName(QStringLiteral("fk`c"));
    fk->SetFieldNames({QStringLiteral("name")});
    // A reference into a named database is written in full as `other db`.`cust`; without this name
    // the table would stand alone.
    fk->SetRefDatabaseName(QStringLiteral("other db"));
    fk->SetRefTableName(QStringLiteral("cust"));
    fk->SetRefFieldNames({QStringLiteral("cname")});
    fk->SetDeleteActionText(QStringLiteral("CASCADE"));
    fk->SetUpdateActionText(QStringLiteral("SET NULL"));

    table->SetEngine(QStringLiteral("InnoDB"));
    TMyTableOptions o;
    o.AutoIncrement = 5;
    // No character set is given anywhere: DEFAULT CHARSET=utf8mb4 in the expected text is derived
    // from the collation, as CHARACTER SET is for the name column.
    o.Collation = QStringLiteral("utf8mb4_general_ci");
    o.RowFormatType = myrfDynamic;
    table->SetOptions(o);
    table->SetComment(QStringLiteral("orders # table"));
  }

  TMyDatabase db;
  // Points into db's table list and is not freed by the fixture.
  TMyTable *table = nullptr;
};

// The fixture's CREATE TABLE; servers differ in the created and total
// columns and in the index options they know.
QString ExpectedCreate(const char *created, const char *total, const char *uniqueKey,
                       const char *priceKey) {
  // The comment of the name column shows both escapes: the single quote is doubled, the double
  // quotes get a backslash. The four texts are filled in by one arg() call, so placeholders inside
  // an inserted text would not be expanded again.
  return QStringLiteral("CREATE TABLE `or``d#ers` (\n"
                        "  `id` INTEGER(11) UNSIGNED NOT NULL AUTO_INCREMENT,\n"
                        "  `name` VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL "
                        "DEFAULT '' COMMENT 'it''s \\\"#1\\\"',\n"
                        "  `price` DECIMAL(10,2) NULL DEFAULT NULL,\n"
                        "  `created` %1,\n"
                        "  `total` %2,\n"
                        "  `status` ENUM('a','b''c') NOT NULL DEFAULT 'a',\n"
                        "  PRIMARY KEY (`id`),\n"
                        "  UNIQUE KEY `u#name` %3,\n"
                        "  KEY `k_price` %4,\n"
                        "  CONSTRAINT `fk``c` FOREIGN KEY (`name`) REFERENCES `other db`.`cust` "
                        "(`cname`) ON DELETE CASCADE ON UPDATE SET NULL\n"
                        ") ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 "
                        "COLLATE=utf8mb4_general_ci COMMENT='orders # table' ROW_FORMAT=DYNAMIC;")
      .arg(QString::fromUtf8(created), QString::fromUtf8(total), QString::fromUtf8(uniqueKey),
           QString::fromUtf8(priceKey));
}

// ON UPDATE repeats the column's fractional precision of 6, although the fixture merely switches
// it on.
const char *const kCreatedWithFraction =
    "DATETIME(6) NOT NULL DEFAULT current_timestamp(6) ON UPDATE CURRENT_TIMESTAMP(6)";
const char *const kUniqueWithComment = "(`name`(10)) COMMENT 'uniq''ue'";
const char *const kPriceWithBlockSize = "USING BTREE (`price`) KEY_BLOCK_SIZE=8";

// One table object is rendered for all four servers, so the differences come from the capability
// set alone. On the generated column MariaDB leaves out NOT NULL while MySQL 5.7 and 8.0 write it;
// on 5.0 the column falls back to a plain DECIMAL(12,2).
TEST_F(TDefinitionFixture, CreateTableForEachServer) {
  const struct {
    const char *Label;
    TMySqlSupportedFeaturesPtr Features;
    const char *Created, *Total, *UniqueKey, *PriceKey;
  } cases[] = {
      {"MariaDB 10.11", MariaDB1011(), kCreatedWithFraction,
       "DECIMAL(12,2) GENERATED ALWAYS AS (`price` * 2) STORED", kUniqueWithComment,
       kPriceWithBlockSize},
      {"MySQL 8.0", MySQL80(), kCreatedWithFraction,
       "DECIMAL(12,2) GENERATED ALWAYS AS (`price` * 2) STORED NOT NULL", kUniqueWithComment,
       kPriceWithBlockSize},
      {"MySQL 5.7", MySQL57(), kCreatedWithFraction,
       "DECIMAL(12,2) GENERATED ALWAYS AS (`price` * 2) STORED NOT NULL", kUniqueWithComment,
       kPriceWithBlockSize},
      // no fractional seconds, generated columns, index comments or index
      // block sizes on 5.0
      {"MySQL 5.0", MySQL50(), "DATETIME NOT NULL DEFAULT current_timestamp(6)",
       "DECIMAL(12,2) NOT NULL", "(`name`(10))", "USING BTREE (`price`)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(TMyDefinitionBuilder::GetTableDefinition(*table, *c.Features)),
              S(ExpectedCreate(c.Created, c.Total, c.UniqueKey, c.PriceKey)))
        << c.Label;
}

TEST_F(TDefinitionFixture, NewTableScriptAndDefinitionByKindAreItsCreateTable) {
  const QString expected =
      ExpectedCreate(kCreatedWithFraction, "DECIMAL(12,2) GENERATED ALWAYS AS (`price` * 2) STORED",
                     kUniqueWithComment, kPriceWithBlockSize);
  // Script() takes no capability set, so it has to be stored on the database first. The direct
  // builder call below receives one as an argument and must give the same text.
  db.SetScriptFeatures(MariaDB1011());
  EXPECT_EQ(S(table->Script()), S(expected));
  TMyDefinitionBuilder builder(table);
  QString text;
  EXPECT_TRUE(builder.GetDefinition(*MariaDB1011(), text));
  EXPECT_EQ(S(text), S(expected));
}

TEST_F(TDefinitionFixture, DefinitionPartsAndDatabaseOptions) {
  // Limits the definition to the columns and table options, without index and foreign key clauses.
  table->SetDefinitionType(mtdtTable);
  db.SetDefGlags(TMyDatabase::myfdExcludeAutoIncInFieldDef);
  // Cuts "orders # table" after six characters, which leaves "orders".
  db.SetTrimCommentsLength(6);
  const QString text = TMyDefinitionBuilder::GetTableDefinition(*table, *MariaDB1011());
  // without index clauses the key goes inline; no AUTO_INCREMENT; the
  // comment is cut
  EXPECT_NE(text.indexOf(QStringLiteral("`id` INTEGER(11) UNSIGNED NOT NULL PRIMARY KEY,")), -1)
      << S(text);
  // Searched with the backquote, so the inline PRIMARY KEY does not match while any named key
  // clause would.
  EXPECT_EQ(text.indexOf(QStringLiteral("KEY `")), -1) << S(text);
  EXPECT_EQ(text.indexOf(QStringLiteral("CONSTRAINT")), -1) << S(text);
  EXPECT_NE(text.indexOf(QStringLiteral("COMMENT='orders'")), -1) << S(text);
  // Replaces the earlier flag and does not add to it: AUTO_INCREMENT returns and PRIMARY KEY goes.
  // The comma at the end of the searched text proves that nothing follows.
  db.SetDefGlags(TMyDatabase::myfdExcludePriKeyInFieldDef);
  EXPECT_NE(TMyDefinitionBuilder::GetTableDefinition(*table, *MariaDB1011())
                .indexOf(QStringLiteral("`id` INTEGER(11) UNSIGNED NOT NULL AUTO_INCREMENT,")),
            -1);
  // the name used inside the definition
  table->SetDefinitionAsName(QStringLiteral("copy"));
  EXPECT_TRUE(TMyDefinitionBuilder::GetTableDefinition(*table, *MariaDB1011())
                  .startsWith(QStringLiteral("CREATE TABLE `copy` (")));
}

// --- index statements ----------------------------------------------------------

struct TIndexCase {
  const char *name;
  TMyIndexType kind;
  TMyIndexUsing usingMethod;
  QList<QPair<QString, int>> parts;
  // 0 means that no KEY_BLOCK_SIZE is written.
  int keyBlockSize;
  const char *parser;
  const char *comment;
  const char *mariadb; // statement for MariaDB 10.11
  const char *mysql50; // statement for MySQL 5.0
  const char *inside;  // clause inside CREATE TABLE (MariaDB 10.11)
};

// Runs each index through the three forms the builder can give: a statement for a newer server,
// one for an old server and the clause inside CREATE TABLE.
TEST(MyDefinitionBuilder, IndexStatementsFollowTheirTemplate) {
  // A unique index named PRIMARY becomes the primary key and loses its name in the text. Options
  // that MySQL 5.0 lacks vanish without an error: k`1 keeps just (`a`) there, without block size
  // and comment.
  const TIndexCase cases[] = {
      {"PRIMARY",
       mitUnique,
       miuDefault,
       {{"id", 0}},
       0,
       "",
       "",
       "ALTER TABLE `t` ADD PRIMARY KEY (`id`);",
       "ALTER TABLE `t` ADD PRIMARY KEY (`id`);",
       "PRIMARY KEY (`id`)"},
      {"u",
       mitUnique,
       miuHash,
       {{"a", 0}, {"b", 5}},
       0,
       "",
       "",
       "ALTER TABLE `t` ADD UNIQUE INDEX `u` USING HASH (`a`, `b`(5));",
       "ALTER TABLE `t` ADD UNIQUE INDEX `u` USING HASH (`a`, `b`(5));",
       "UNIQUE KEY `u` USING HASH (`a`, `b`(5))"},
      {"k`1",
       mitNone,
       miuDefault,
       {{"a", 0}},
       4,
       "",
       "c'x",
       "ALTER TABLE `t` ADD INDEX `k``1` (`a`) KEY_BLOCK_SIZE=4 COMMENT 'c''x';",
       "ALTER TABLE `t` ADD INDEX `k``1` (`a`);",
       "KEY `k``1` (`a`) KEY_BLOCK_SIZE=4 COMMENT 'c''x'"},
      // a method is no part of a FULLTEXT index; the parser only is
      {"f",
       mitFullText,
       miuDefault,
       {{"txt", 0}},
       0,
       "ngram",
       "",
       "ALTER TABLE `t` ADD FULLTEXT INDEX `f` (`txt`) WITH PARSER `ngram`;",
       "ALTER TABLE `t` ADD FULLTEXT INDEX `f` (`txt`);",
       "FULLTEXT KEY `f` (`txt`) WITH PARSER `ngram`"},
      {"s",
       mitSpatial,
       miuDefault,
       {{"g", 0}},
       0,
       "ngram",
       "",
       "ALTER TABLE `t` ADD SPATIAL INDEX `s` (`g`);",
       "ALTER TABLE `t` ADD SPATIAL INDEX `s` (`g`);",
       "SPATIAL KEY `s` (`g`)"},
  };
  TMyDatabase db;
  TMyTable *t = Loaded<TMyTable>(db.Tables(), QStringLiteral("t"));
  for (const TIndexCase &c : cases) {
    TMyIndex *index = Index(t, QString::fromUtf8(c.name), c.kind, c.parts);
    // Index() closed its scope on return; this one keeps the settings below from counting as edits
    // of a loaded index.
    TLoadScope scope(index);
    index->SetIndexUsing(c.usingMethod);
    index->SetKeyBlockSize(c.keyBlockSize);
    // Set in every case, though it is written for FULLTEXT alone: the spatial case also names
    // ngram and expects no WITH PARSER.
    index->SetParserName(QString::fromUtf8(c.parser));
    index->SetComment(QString::fromUtf8(c.comment));
    if (c.kind == mitFullText)
      index->SetIndexUsing(miuBtree); // ignored for FULLTEXT
    EXPECT_EQ(S(TMyDefinitionBuilder::GetCreateIndexDefinition(*index, *MariaDB1011())), c.mariadb);
    EXPECT_EQ(S(TMyDefinitionBuilder::GetCreateIndexDefinition(*index, *MySQL50())), c.mysql50);
    // The last argument asks for the bare clause, which says KEY where the statement says INDEX
    // and has neither ALTER TABLE nor a semicolon.
    EXPECT_EQ(S(TMyDefinitionBuilder::GetCreateIndexDefinition(*index, *MariaDB1011(), true)),
              c.inside);
    // The primary key is dropped without a name; other names are quoted like everywhere else, so
    // k`1 appears as `k``1`.
    EXPECT_EQ(S(index->GetDropSQL()),
              index->Primary()
                  ? std::string("ALTER TABLE `t` DROP PRIMARY KEY;")
                  : "ALTER TABLE `t` DROP INDEX " + S(QuoteMySqlIdentifier(index->Name())) + ";");
  }
}

// --- column clauses ----------------------------------------------------------

TEST(MyDefinitionBuilder, ColumnClauseByTypeAndServer) {
  struct TCase {
    const char *type;
    TMyFieldFlags flags;
    const char *def;
    const char *mariadb;
    const char *mysql50;
  };
  // How a default is written depends on the column type: numbers and bit literals stay bare, text
  // is quoted with its quotes doubled (x'y becomes 'x''y'), and time functions stay bare on date
  // and time columns.
  const TCase cases[] = {
      {"int(10) unsigned zerofill", myffNotNull, "0",
       "`c` INTEGER(10) UNSIGNED ZEROFILL NOT NULL DEFAULT 0",
       "`c` INTEGER(10) UNSIGNED ZEROFILL NOT NULL DEFAULT 0"},
      {"double(8,3) unsigned", 0, "", "`c` DOUBLE(8,3) UNSIGNED NULL",
       "`c` DOUBLE(8,3) UNSIGNED NULL"},
      {"float", 0, "1.5", "`c` FLOAT NULL DEFAULT 1.5", "`c` FLOAT NULL DEFAULT 1.5"},
      {"char(3)", myffNotNull, "x'y", "`c` CHAR(3) NOT NULL DEFAULT 'x''y'",
       "`c` CHAR(3) NOT NULL DEFAULT 'x''y'"},
      {"timestamp(3)", myffNotNull, "CURRENT_TIMESTAMP(3)",
       "`c` TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3)",
       "`c` TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3)"},
      {"datetime", 0, "now()", "`c` DATETIME NULL DEFAULT now()", "`c` DATETIME NULL DEFAULT now()"},
      // on a text column a function's name is the text stored
      {"varchar(10)", 0, "now()", "`c` VARCHAR(10) NULL DEFAULT 'now()'",
       "`c` VARCHAR(10) NULL DEFAULT 'now()'"},
      {"bit(4)", 0, "b'101'", "`c` BIT(4) NULL DEFAULT b'101'", "`c` BIT(4) NULL DEFAULT b'101'"},
      {"set('x','y')", 0, "x,y", "`c` SET('x','y') NULL DEFAULT 'x,y'",
       "`c` SET('x','y') NULL DEFAULT 'x,y'"},
      {"text", 0, "", "`c` TEXT NULL", "`c` TEXT NULL"},
      // a type this model does not know is written as the server wrote it
      {"inet6", myffNotNull, "", "`c` inet6 NOT NULL", "`c` inet6 NOT NULL"},
      {"int(11)", myffNotNull | myffUnique, "", "`c` INTEGER(11) NOT NULL UNIQUE",
       "`c` INTEGER(11) NOT NULL UNIQUE"},
  };
  TMyDatabase db;
  TMyTable *t = Loaded<TMyTable>(db.Tables(), QStringLiteral("t"));
  for (const TCase &c : cases) {
    // Added as a new column, so the unique flag in the last case counts as newly set and UNIQUE is
    // written.
    auto *f = qobject_cast<TMyField *>(t->Fields()->Add());
    f->SetName(QStringLiteral("c"));
    Column(f, QString::fromUtf8(c.type), c.flags, QString::fromUtf8(c.def));
    // Despite its name, the call returns the column clause alone, without ALTER TABLE around it.
    EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*f, *MariaDB1011())), c.mariadb)
        << c.type;
    EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*f, *MySQL50())), c.mysql50) << c.type;
    // All cases use the column name c, so the previous column is removed before the next one is
    // added.
    delete f;
  }
}

TEST(MyDefinitionBuilder, UniqueTheColumnAlreadyHadIsNotCreatedAgain) {
  TMyDatabase db;
  TMyTable *t = Loaded<TMyTable>(db.Tables(), QStringLiteral("t"));
  TMyField *f = Loaded<TMyField>(t->Fields(), QStringLiteral("code"));
  // Loaded with the unique flag, so the server already has the index. Writing UNIQUE again in a
  // MODIFY would create a second one.
  Column(f, QStringLiteral("varchar(8)"), myffNotNull | myffUnique);
  EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*f, *MariaDB1011())),
            "`code` VARCHAR(8) NOT NULL");
  f->SetComment(QStringLiteral("edited"));
  // The flags from loading survive an edit, and comparing against them tells an existing unique
  // key from a new one.
  EXPECT_EQ(f->OldFlags(), TMyFieldFlags(myffNotNull | myffUnique));
  EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*f, *MariaDB1011())),
            "`code` VARCHAR(8) NOT NULL COMMENT 'edited'");
  // a unique flag the column gets now is written
  TMyField *g = Loaded<TMyField>(t->Fields(), QStringLiteral("other"));
  Column(g, QStringLiteral("int(11)"), myffNotNull);
  // Set outside a load scope: the old flags lack myffUnique, so this time UNIQUE has to appear.
  g->SetFlags(myffNotNull | myffUnique);
  EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*g, *MariaDB1011())),
            "`other` INTEGER(11) NOT NULL UNIQUE");
  // a size the user does not want written
  g->SetUseDimension(false);
  EXPECT_EQ(S(TMyDefinitionBuilder::GetAlterFieldScript(*g, *MariaDB1011())),
            "`other` INTEGER NOT NULL UNIQUE");
}

// --- change scripts of a loaded table ---------------------------------------

class TAlterFixture : public ::testing::Test {
protected:
  // Builds a table as the server would have reported it: id with the primary key, code with a
  // unique key, cust with a foreign key. Nothing is pending afterwards, so whatever a test finds
  // in a script comes from its own edits.
  void SetUp() override {
    db.SetScriptFeatures(MariaDB1011());
    table = Loaded<TMyTable>(db.Tables(), QStringLiteral("t"));
    // Stays open to the end of SetUp and covers the table's own properties; Column() and Index()
    // open further scopes for the parts.
    TLoadScope scope(table);
    table->SetEngineName(QStringLiteral("InnoDB"));
    Column(Loaded<TMyField>(table->Fields(), QStringLiteral("id")), QStringLiteral("int(11)"),
           myffNotNull | myffPriKey | myffAutoIncrement);
    Column(Loaded<TMyField>(table->Fields(), QStringLiteral("code")), QStringLiteral("varchar(8)"),
           myffNotNull | myffUnique);
    Column(Loaded<TMyField>(table->Fields(), QStringLiteral("cust")), QStringLiteral("int(11)"), 0,
           TMyField::DefaultNullMarker());
    Index(table, QStringLiteral("PRIMARY"), mitUnique, {{QStringLiteral("id"), 0}});
    // The unique flag on code and this single-column index describe the same key, so removing the
    // flag later has an index to drop.
    Index(table, QStringLiteral("code"), mitUnique, {{QStringLiteral("code"), 0}});
    auto *fk = Loaded<TMyForeignKey>(table->ForeignKeys(), QStringLiteral("fk"));
    TLoadScope fkScope(fk);
    fk->SetFieldNames({QStringLiteral("cust")});
    fk->SetRefTableName(QStringLiteral("customers"));
    fk->SetRefFieldNames({QStringLiteral("id")});
    // An empty action reads as RESTRICT, which is how the untouched update action is printed when
    // the key is written again.
    fk->SetDeleteActionText(QString());
    fk->SetUpdateActionText(QString());
  }
  TMyField *Field(const char *name) { return table->Fields()->FindByName(QString::fromUtf8(name)); }

  TMyDatabase db;
  TMyTable *table = nullptr;
};

// The baseline for this fixture: if loading left a pending change behind, the exact texts expected
// below would contain extra statements.
TEST_F(TAlterFixture, NothingChangedNoScript) {
  EXPECT_FALSE(table->Modified());
  EXPECT_EQ(S(table->Script()), "");
}

TEST_F(TAlterFixture, RenameAndReorderColumns) {
  // A rename needs CHANGE COLUMN with the old name, the new name and the full definition. UNIQUE
  // is left out because the column already has its key.
  Field("code")->SetName(QStringLiteral("co`de#"));
  // Turns id, code, cust into cust, id, code. The other two also get new positions, but the single
  // statement for cust already puts them right.
  table->Fields()->Move(2, 0); // cust first
  EXPECT_TRUE(table->Fields()->GetItems(0)->Moved());
  EXPECT_EQ(S(table->Script()),
            "ALTER TABLE `t` MODIFY COLUMN `cust` INTEGER(11) NULL DEFAULT NULL FIRST;\n"
            "ALTER TABLE `t` CHANGE COLUMN `code` `co``de#` VARCHAR(8) NOT NULL;");
  // Moves cust from the front to the second place, giving id, cust, code. The position is now told
  // by the column before it.
  table->Fields()->Move(0, 1); // after id
  EXPECT_NE(table->Script().indexOf(
                QStringLiteral("MODIFY COLUMN `cust` INTEGER(11) NULL DEFAULT NULL AFTER `id`;")),
            -1);
  // Has to undo both kinds of change, the renamed column and the order of the list.
  table->Rollback();
  EXPECT_EQ(S(table->Fields()->GetNamesCommaText(false)), "id, code, cust");
  EXPECT_FALSE(table->Modified());
  EXPECT_EQ(S(table->Script()), "");
}

TEST_F(TAlterFixture, AddColumnsByPosition) {
  // Position 0 has no column before it and gives FIRST.
  TMyField *first = table->Fields()->Insert(0);
  first->SetName(QStringLiteral("a"));
  first->SetTypeFromSysData(QStringLiteral("int(11)"));
  // The list is now a, id, code, cust, so position 2 lies behind id and gives AFTER `id`.
  TMyField *middle = table->Fields()->Insert(2);
  middle->SetName(QStringLiteral("b"));
  middle->SetTypeFromSysData(QStringLiteral("date"));
  // -1 appends, and a column at the end needs no position clause.
  TMyField *last = table->Fields()->Insert(-1);
  last->SetName(QStringLiteral("z"));
  last->SetTypeFromSysData(QStringLiteral("text"));
  // Adding a column is also noted on the table, which is how its script knows to include the new
  // parts.
  EXPECT_TRUE(table->ModifyList().ActionExists(macAddSubItem));
  EXPECT_EQ(S(table->Script()), "ALTER TABLE `t` ADD COLUMN `a` INTEGER(11) NULL FIRST;\n"
                                "ALTER TABLE `t` ADD COLUMN `b` DATE NULL AFTER `id`;\n"
                                "ALTER TABLE `t` ADD COLUMN `z` TEXT NULL;");
  // the column alone gives its own statement
  EXPECT_EQ(S(middle->Script()), "ALTER TABLE `t` ADD COLUMN `b` DATE NULL AFTER `id`;");
}

TEST_F(TAlterFixture, RemovedKeysGoFirst) {
  // unique removed: its single-column index is dropped before the change
  Field("code")->SetFlags(myffNotNull);
  // Only the flag was taken away; the index to drop is found through the column it covers.
  EXPECT_EQ(S(Field("code")->Script()),
            "ALTER TABLE `t` DROP INDEX `code`;\n"
            "ALTER TABLE `t` MODIFY COLUMN `code` VARCHAR(8) NOT NULL;");
  // primary key removed with auto-increment: first the column without it
  Field("id")->SetFlags(myffNotNull);
  // The server accepts AUTO_INCREMENT only on a key column, so the attribute must go before the
  // key is dropped. The closing statement writes the final definition, which equals the first here
  // because nothing else changed.
  EXPECT_EQ(S(Field("id")->Script()), "ALTER TABLE `t` MODIFY COLUMN `id` INTEGER(11) NOT NULL;\n"
                                      "ALTER TABLE `t` DROP PRIMARY KEY;\n"
                                      "ALTER TABLE `t` MODIFY COLUMN `id` INTEGER(11) NOT NULL;");
  // Text added by the user runs after the generated statements.
  Field("id")->AddScript(QStringLiteral("UPDATE `t` SET `id` = 0;"));
  EXPECT_TRUE(Field("id")->Script().endsWith(QStringLiteral("\nUPDATE `t` SET `id` = 0;")));
}

TEST_F(TAlterFixture, ForeignKeyChangeDropsAndAddsIt) {
  TMyForeignKey *fk = table->ForeignKeys()->FindByName(QStringLiteral("fk"));
  // A foreign key cannot be altered in place, so changing one action counts as a hard change and
  // the key is dropped and added again.
  fk->SetDeleteAction(myfaCascade);
  EXPECT_TRUE(fk->ModifyList().ActionExists(macHardModify));
  const char *expected = "# FOREIGN KEY `fk` is dropped and created again\n"
                         "ALTER TABLE `t` DROP FOREIGN KEY `fk`;\n"
                         "ALTER TABLE `t` ADD CONSTRAINT `fk` FOREIGN KEY (`cust`) REFERENCES "
                         "`customers` (`id`) ON DELETE CASCADE ON UPDATE RESTRICT;";
  EXPECT_EQ(S(fk->Script()), expected);
  // The table has no change of its own and passes on just the script of its foreign key.
  EXPECT_EQ(S(table->Script()), expected);
  // SET DEFAULT is not taken
  fk->SetUpdateAction(myfaSetDefault);
  // The unsupported value is ignored without an error and the earlier action stays.
  EXPECT_EQ(fk->UpdateAction(), myfaRestrict);
  EXPECT_EQ(S(fk->Pseudonym()), "(cust) ref to customers(id)");
}

TEST_F(TAlterFixture, UnknownForeignActionIsNeverRewritten) {
  TMyForeignKey *fk = table->ForeignKeys()->FindByName(QStringLiteral("fk"));
  {
    // Loaded as the server's text, so the key holds an action that the model does not know.
    TLoadScope scope(fk);
    fk->SetUpdateActionText(QStringLiteral("SOMETHING NEW"));
  }
  // Any edit of the key forces it to be written again, and that would need the unknown action as
  // well.
  fk->SetRefFieldNames({QStringLiteral("code")});
  EXPECT_THROW(table->Script(), EMetaError);
  // the commit refuses before anything runs, and the edit stays
  EXPECT_THROW(table->Commit(), EMetaError);
  // A refused commit must leave the user's change in place, still marked as pending.
  EXPECT_TRUE(fk->Modified());
  EXPECT_EQ(fk->RefFieldNames(), QStringList{QStringLiteral("code")});
}

TEST_F(TAlterFixture, DroppedPartsAndIndexChanges) {
  // The second argument records the removal as a drop, so the script can write it and Rollback can
  // bring the item back.
  table->ForeignKeys()->Delete(0, true);
  // Position 2 is cust, the column the foreign key uses. The key's drop has to come first in the
  // script, since the server refuses to drop a column that a foreign key still needs.
  table->Fields()->Delete(2, true);
  TMyIndex *code = table->Indices()->FindByName(QStringLiteral("code"));
  // A change of kind together with a new name becomes one statement that drops the index under its
  // old name and adds it under the new one.
  code->SetIndexType(mitNone);
  code->SetName(QStringLiteral("code_k"));
  EXPECT_EQ(S(table->Script()), "ALTER TABLE `t` DROP FOREIGN KEY `fk`;\n"
                                "ALTER TABLE `t` DROP COLUMN `cust`;\n"
                                "ALTER TABLE `t` DROP INDEX `code`, ADD INDEX `code_k` (`code`);");
  table->Rollback();
  // Both dropped parts are back in their lists, and the index is again unique under its first
  // name.
  EXPECT_EQ(table->Fields()->Count(), 3);
  EXPECT_EQ(table->ForeignKeys()->Count(), 1);
  EXPECT_EQ(S(code->Name()), "code");
  EXPECT_EQ(code->IndexType(), mitUnique);
}

TEST_F(TAlterFixture, OptionsRenameAndComment) {
  // The rename runs first, so the following ALTER TABLE must already use `t2`.
  table->SetName(QStringLiteral("t2"));
  table->SetEngine(QStringLiteral("Aria"));
  // The options are read, changed and set back as one value; the script names just those that
  // differ from the loaded ones.
  TMyTableOptions o = table->Options();
  o.RowFormatType = myrfPage;
  o.MaxRows = 100;
  o.CheckSum = true;
  table->SetOptions(o);
  table->SetComment(QStringLiteral("it's"));
  EXPECT_EQ(S(table->Script()), "RENAME TABLE `t` TO `t2`;\n"
                                "ALTER TABLE `t2` ENGINE=Aria CHECKSUM=1 MAX_ROWS=100 "
                                "ROW_FORMAT=PAGE COMMENT = 'it''s';");
  // PAGE is MariaDB's alone
  db.SetScriptFeatures(MySQL80());
  EXPECT_EQ(table->Script().indexOf(QStringLiteral("PAGE")), -1);
}

TEST_F(TAlterFixture, UnknownEngineIsKeptAndNotRewritten) {
  {
    // Set as loaded state, so the unusual engine name is no edit.
    TLoadScope scope(table);
    table->SetEngineName(QStringLiteral("ROCKSDB"));
  }
  EXPECT_EQ(S(table->TypeAsString()), "ROCKSDB");
  table->SetComment(QStringLiteral("x"));
  // Changing the comment must not bring the engine into the statement.
  EXPECT_EQ(S(table->Script()), "ALTER TABLE `t` COMMENT = 'x';");
  table->SetDefinitionType(mtdtTable);
  // A full definition does name the engine, spelled as it was read.
  EXPECT_NE(TMyDefinitionBuilder::GetTableDefinition(*table, *MariaDB1011())
                .indexOf(QStringLiteral(") ENGINE=ROCKSDB COMMENT='x';")),
            -1);
}

TEST_F(TAlterFixture, DropTextKeepsPendingEdits) {
  // A pending edit that must outlast the drop texts asked for below, since building them is a
  // query and not a change.
  Field("code")->SetComment(QStringLiteral("edited"));
  EXPECT_EQ(S(table->GetDropSQL()), "DROP TABLE `t`;");
  db.SetScriptOptions(msoDropIfExists);
  // A name passed in takes the place of the table's own and is quoted the same way.
  EXPECT_EQ(S(table->GetDropSQL(QStringLiteral("x`y"))), "DROP TABLE IF EXISTS `x``y`;");
  // The option concerns whole objects: the drops of a column and of a foreign key have no IF
  // EXISTS even while it is set.
  EXPECT_EQ(S(Field("code")->GetDropSQL()), "ALTER TABLE `t` DROP COLUMN `code`;");
  EXPECT_EQ(S(table->ForeignKeys()->GetItems(0)->GetDropSQL()),
            "ALTER TABLE `t` DROP FOREIGN KEY `fk`;");
  EXPECT_TRUE(Field("code")->Modified());
  EXPECT_EQ(S(Field("code")->Comment()), "edited");
}

TEST_F(TAlterFixture, InsertSelectCopiesTheColumns) {
  // The first form names no database on either side, because neither the target database nor db
  // has a name here.
  EXPECT_EQ(S(GetInsertSelectSQL(*table, QStringLiteral("t copy"), QString(), false)),
            "INSERT INTO `t copy` (`id`, `code`, `cust`) \nSELECT `id`, `code`, `cust` FROM `t`;");
  db.SetName(QStringLiteral("shop"));
  // The last argument leaves out the auto-increment column id on both sides, so the target numbers
  // the rows itself. The source is now qualified with its own database name.
  EXPECT_EQ(
      S(GetInsertSelectSQL(*table, QStringLiteral("t"), QStringLiteral("arch`ive"), true)),
      "INSERT INTO `arch``ive`.`t` (`code`, `cust`) \nSELECT `code`, `cust` FROM `shop`.`t`;");
}

// --- the schema ----------------------------------------------------------------

TEST(MyDatabaseDdl, CreateAlterRenameDrop) {
  TMyDatabase db;
  db.SetName(QStringLiteral("sh`op"));
  db.SetDBCharacterSet(QStringLiteral("utf8mb4"));
  db.SetDBCollation(QStringLiteral("utf8mb4_bin"));
  // Quotes the schema name and writes both settings; an old 4.0 server gets neither, since it has
  // no character set per database.
  EXPECT_EQ(S(db.GetCreateDatabaseSQL(*MariaDB1011())),
            "CREATE DATABASE `sh``op` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;");
  EXPECT_EQ(
      S(db.GetCreateDatabaseSQL(*CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40000))),
      "CREATE DATABASE `sh``op`;");
  db.SetScriptFeatures(MariaDB1011());
  // The script compares with the loaded state, so the character set and collation set above count
  // as edits.
  EXPECT_EQ(S(db.Script()), "ALTER DATABASE `sh``op` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;");
  // MariaDB has no RENAME DATABASE: the script is refused and the edit stays
  db.SetSchemaName(QStringLiteral("store"));
  EXPECT_THROW(db.Script(), EMetaError);
  EXPECT_TRUE(db.Modified());
  // A 5.1.10 server knows RENAME DATABASE, so the edit that was refused before can now be
  // scripted.
  db.SetScriptFeatures(CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 50110));
  // As with tables, the rename comes first and the next statement uses the new name.
  EXPECT_EQ(S(db.Script()), "RENAME DATABASE `sh``op` TO `store`;\n"
                            "ALTER DATABASE `store` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;");
  db.Rollback();
  // The name returns to what SetName gave, while the character set and collation were edits and go
  // back to empty.
  EXPECT_EQ(S(db.SchemaName()), "sh`op");
  EXPECT_EQ(S(db.DBCollation()), "");
  EXPECT_EQ(S(db.GetDropSQL()), "DROP DATABASE `sh``op`;");
  db.SetScriptOptions(msoDropIfExists);
  EXPECT_EQ(S(db.GetDropSQL()), "DROP DATABASE IF EXISTS `sh``op`;");
}

TEST(MyDatabaseDdl, DroppedTablesGoWithTheDatabaseCommit) {
  TMyDatabase db;
  Loaded<TMyTable>(db.Tables(), QStringLiteral("a"));
  Loaded<TMyTable>(db.Tables(), QStringLiteral("b;c"));
  // The table was loaded, so removing it leaves a drop that the database's own script picks up.
  // The semicolon in its name stays inside the quotes.
  db.Tables()->Delete(1, true);
  EXPECT_EQ(S(db.Script()), "DROP TABLE `b;c`;");
}

TEST(MyDefinitionBuilder, TypePredicatesFollowTheServer) {
  // A size on DATETIME means fractional seconds, which 5.0 does not have.
  EXPECT_TRUE(FieldTypeHasSize(myftDateTime, *MariaDB1011()));
  EXPECT_FALSE(FieldTypeHasSize(myftDateTime, *MySQL50()));
  // The limit for VARCHAR grew with the server: 65535 from 5.0 on, 255 on the 4.1 checked next.
  EXPECT_EQ(MaxFieldSize(myftVarChar, *MySQL50()), 65535);
  EXPECT_EQ(
      MaxFieldSize(myftVarChar, *CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40100)),
      255);
  EXPECT_EQ(GetDefaultFieldSize(myftDateTime, *MySQL50()), 1);
  EXPECT_EQ(GetDefaultFieldSize(myftDateTime, *MySQL80()), 6);
  EXPECT_TRUE(CanFieldTypeBeUnsigned(myftDecimal));
  EXPECT_FALSE(CanFieldTypeBeUnsigned(myftVarChar));
  EXPECT_TRUE(IsFieldTypeSupported(myftJson, *MySQL57()));
  EXPECT_FALSE(IsFieldTypeSupported(myftJson, *MySQL50()));
  // The placeholder for unrecognized types must not be offered as a choice on any server; MariaDB
  // 10.11 stands for them here.
  EXPECT_FALSE(IsFieldTypeSupported(myftUnknown, *MariaDB1011()));
  EXPECT_EQ(GetSupportedForeignActions(1, *MariaDB1011()).size(), 4);
  EXPECT_TRUE(
      GetSupportedForeignActions(0, *CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0))
          .isEmpty());
}

} // namespace

namespace {

// --- partitions ----------------------------------------------------------------

TEST(MyDefinitionBuilder, PartitionClauseOfANewTable) {
  // Walks one set of partitions through four kinds by changing the type alone, which shows what
  // text depends on the kind and what on the partitions.
  TMyDatabase db;
  TMyTable *t = db.Tables()->Add();
  t->SetName(QStringLiteral("p"));
  auto *id = qobject_cast<TMyField *>(t->Fields()->Add());
  id->SetName(QStringLiteral("id"));
  id->SetTypeFromSysData(QStringLiteral("int(11)"));
  TMyPartitions *parts = t->Partitions();
  parts->SetPartitionType(mptRange);
  parts->SetPartitionExpression(QStringLiteral("`id`"));
  parts->SetSubPartitionType(mptHash);
  parts->SetSubPartitionExpression(QStringLiteral("`id`"));
  // Must agree with the names given per partition, numbered 0 and 1.
  parts->SetSubPartitionsCount(2);
  TMyPartition *p0 = parts->Add();
  p0->SetName(QStringLiteral("p`0"));
  // Written between the parentheses as it stands, so that an expression or MAXVALUE can be used as
  // well as a number.
  p0->SetValue(QStringLiteral("10"));
  p0->SetComment(QStringLiteral("low 'end'"));
  p0->SetSubPartitions(0, QStringLiteral("s00"));
  p0->SetSubPartitions(1, QStringLiteral("s01"));
  TMyPartition *p1 = parts->Add();
  p1->SetName(QStringLiteral("pmax"));
  p1->SetValue(QStringLiteral("MAXVALUE"));
  p1->SetSubPartitions(0, QStringLiteral("s10"));
  p1->SetSubPartitions(1, QStringLiteral("s11"));
  // RANGE puts the value into VALUES LESS THAN (...), and the subpartitions follow the comment in
  // a block of their own.
  EXPECT_EQ(S(TMyDefinitionBuilder::GetPartitionsDefinition(*t)),
            "PARTITION BY RANGE(`id`)\n"
            "SUBPARTITION BY HASH(`id`)(\n"
            "  PARTITION `p``0` VALUES LESS THAN (10) COMMENT 'low ''end'''\n"
            "  (\n"
            "    SUBPARTITION `s00`,\n"
            "    SUBPARTITION `s01`\n"
            "  ),\n"
            "  PARTITION `pmax` VALUES LESS THAN (MAXVALUE)\n"
            "  (\n"
            "    SUBPARTITION `s10`,\n"
            "    SUBPARTITION `s11`\n"
            "  )\n"
            ")");
  // Inside CREATE TABLE the clause starts on a new line after the column list, and the semicolon
  // moves behind it.
  EXPECT_TRUE(TMyDefinitionBuilder::GetTableDefinition(*t, *MariaDB1011())
                  .endsWith(QStringLiteral(")\nPARTITION BY RANGE(`id`)\nSUBPARTITION BY "
                                           "HASH(`id`)(\n  PARTITION `p``0` VALUES LESS THAN (10) "
                                           "COMMENT 'low ''end'''\n  (\n    SUBPARTITION `s00`,\n "
                                           "   SUBPARTITION `s01`\n  ),\n  PARTITION `pmax` VALUES "
                                           "LESS THAN (MAXVALUE)\n  (\n    SUBPARTITION "
                                           "`s10`,\n    SUBPARTITION `s11`\n  )\n);")));
  // The subpartition names set above no longer show once this kind is switched off.
  parts->SetSubPartitionType(mptNoPartition);
  parts->SetPartitionType(mptList);
  // The same property now holds a list of values, written as VALUES IN (1,2).
  p0->SetValue(QStringLiteral("1,2"));
  p1->SetValue(QStringLiteral("3"));
  EXPECT_EQ(S(TMyDefinitionBuilder::GetPartitionsDefinition(*t)),
            "PARTITION BY LIST(`id`)(\n"
            "  PARTITION `p``0` VALUES IN (1,2) COMMENT 'low ''end''',\n"
            "  PARTITION `pmax` VALUES IN (3)\n"
            ")");
  // Hash kinds have no bounds, so the values still set on both partitions are left out while names
  // and comments stay.
  parts->SetPartitionType(mptLinearHash);
  EXPECT_EQ(S(TMyDefinitionBuilder::GetPartitionsDefinition(*t)),
            "PARTITION BY LINEAR HASH(`id`)(\n"
            "  PARTITION `p``0` COMMENT 'low ''end''',\n"
            "  PARTITION `pmax`\n"
            ")");
  // A table without partitioning gives an empty text, so the clause can be added to any
  // definition.
  parts->SetPartitionType(mptNoPartition);
  EXPECT_EQ(S(TMyDefinitionBuilder::GetPartitionsDefinition(*t)), "");
}

} // namespace

namespace {

TEST(MyDefinitionBuilder, WithoutUseQuotesOnlyPlainNamesStayBare) {
  TMyDatabase db;
  // Asks for names without quotes where that is possible; the test shows where quoting is kept
  // regardless.
  db.SetUseQuotes(false);
  TMyTable *t = Loaded<TMyTable>(db.Tables(), QStringLiteral("orders"));
  TMyIndex *plain = Index(t, QStringLiteral("k1"), mitNone, {{QStringLiteral("id"), 0}});
  EXPECT_EQ(S(TMyDefinitionBuilder::GetCreateIndexDefinition(*plain, *MariaDB1011())),
            "ALTER TABLE orders ADD INDEX k1 (id);");
  // a keyword, a blank, a backquote or a leading digit still needs quotes
  TMyIndex *odd =
      Index(t, QStringLiteral("select"), mitNone,
            {{QStringLiteral("a b"), 0}, {QStringLiteral("x`y"), 0}, {QStringLiteral("1st"), 0}});
  // The table name stays bare while all four odd names are quoted, so the decision falls for each
  // name and not for the whole statement.
  EXPECT_EQ(S(TMyDefinitionBuilder::GetCreateIndexDefinition(*odd, *MariaDB1011())),
            "ALTER TABLE orders ADD INDEX `select` (`a b`, `x``y`, `1st`);");
}

} // namespace

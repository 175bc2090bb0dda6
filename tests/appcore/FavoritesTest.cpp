// The favorites store: its encodings and folder paths, the registry format
// in a registry file of the test, and the table of the MySQL store on the
// sandbox MariaDB.

#include "appcore/MyFavorites.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"
#include "tests/appcore/ServerKindTestSupport.h"
#include "tests/appcore/TestExplorerNodes.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

namespace {

// Gives gtest a std::string, so that a failed comparison prints readable UTF-8 text.
std::string S(const QString &s) {
  return s.toStdString();
}

// Holds two characters beyond Latin-1 and one beyond the 16-bit plane, which takes two UTF-16 code
// units. An encoding that drops the high byte or splits the pair fails the round trips below.
const QString Chinese = QString::fromUtf8("SELECT '\xe4\xb8\xad\xe6\x96\x87', '\xf0\x9f\x98\x80'");

// The stored form is "hex:" followed by four hexadecimal digits for each UTF-16 code unit, low
// byte first. Whatever does not fit that form exactly, the lower-case prefix included, is returned
// as it stands, so plain SQL needs no marker. The prefix alone stands for an empty text.
TEST(FavoritesEncoding, HexTextRoundTripsAndPlainTextStays) {
  struct Case {
    QString Stored, Text;
  } cases[] = {
      {"hex:4100", "A"},        {"select 1", "select 1"}, {"hex:", ""},
      {"hex:41", "hex:41"},     // not whole code units: taken as written
      {"hex:ZZ00", "hex:ZZ00"}, // not hexadecimal
      {"HEX:4100", "HEX:4100"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(S(TBaseFavorites::HexToText(c.Stored)), S(c.Text)) << S(c.Stored);
  // 'A' is 0x0041 and 'b' is 0x0062; with the low byte first they become 4100 and 6200.
  EXPECT_EQ(S(TBaseFavorites::TextToHex("Ab")), "hex:41006200");
  EXPECT_EQ(S(TBaseFavorites::HexToText(TBaseFavorites::TextToHex(Chinese))), S(Chinese));
  // The length 4 is given because the expected bytes contain zeros, at which a plain C string
  // would end. Two characters give exactly four bytes, so no terminator is stored.
  EXPECT_EQ(TBaseFavorites::TextToRegBinary(QString::fromLatin1("A\xe9")),
            QByteArray("A\0\xe9\0", 4));
  EXPECT_EQ(S(TBaseFavorites::RegBinaryToText(TBaseFavorites::TextToRegBinary(Chinese))),
            S(Chinese));
}

// Builds a node with its explorer object attached, as the store works on both. The storage
// argument ends up in ParentObjType: fsRegistry for a registry favorite, a row id for one in the
// table, 0 for one that has no row yet.
IExplorerTreeNode *AddNode(IExplorerTreeNode *parent, const QString &text, int image,
                           TManagerDatabase *db = nullptr, const QString &sql = QString(),
                           int storage = fsRegistry) {
  IExplorerTreeNode *node = parent->AddChild();
  node->SetText(text);
  node->SetImageIndex(image);
  auto eo = TExplorerObject::MakeWithInit(db, image, text);
  eo->SetFavBody(sql);
  // Folders get 0 whatever the caller passed; the root is no fiFolder and keeps the storage value.
  eo->SetParentObjType(image == fiFolder ? 0 : storage);
  // The node has no data yet, so the path has to come from the tree itself. Parent, text and image
  // must therefore be set before this call.
  eo->SetParentName(TBaseFavorites::GetFolderPath(node));
  // The node takes over the object here; eo must not be used afterwards.
  node->SetData(std::move(eo));
  return node;
}

// A path starts with ")#(" for the root, and each folder adds its name and another ")#(". A
// folder's path includes the folder itself, while a favorite has the path of the folder it lies
// in, so q and B share ")#(A)#(B)#(".
TEST(FavoritesTree, FolderPathsAreFoundAndMade) {
  TMyServer kind;
  TTestNode db;
  IExplorerTreeNode *root = AddNode(&db, "Favorite Queries", fiRoot);
  IExplorerTreeNode *a = AddNode(root, "A", fiFolder);
  IExplorerTreeNode *b = AddNode(a, "B", fiFolder);
  IExplorerTreeNode *q = AddNode(b, "q", fiRegistry);
  EXPECT_EQ(S(TBaseFavorites::GetFolderPath(root)), ")#(");
  EXPECT_EQ(S(TBaseFavorites::GetFolderPath(a)), ")#(A)#(");
  EXPECT_EQ(S(TBaseFavorites::GetFolderPath(q)), ")#(A)#(B)#(");
  EXPECT_EQ(TBaseFavorites::SetPahtNoRecreate(root, ")#(A)#(B)#("), b);
  EXPECT_EQ(TBaseFavorites::SetPahtNoRecreate(root, ")#("), root);
  // This lookup makes nothing: the missing folder C gives null. SetPahtEx below is the call that
  // creates folders.
  EXPECT_EQ(TBaseFavorites::SetPahtNoRecreate(root, ")#(A)#(C)#("), nullptr);
  EXPECT_EQ(TBaseFavorites::GetFavoriteNodeEx(root, "q", fiRegistry, ")#(A)#(B)#("), q);
  // An image of -1 accepts the node whatever its icon; a given image has to match, as the next
  // line shows.
  EXPECT_EQ(TBaseFavorites::GetFavoriteNodeEx(root, "q", -1, ")#(A)#(B)#("), q);
  EXPECT_EQ(TBaseFavorites::GetFavoriteNodeEx(root, "q", fiDatabase, ")#(A)#(B)#("), nullptr);

  TMyFavorites store;
  int added = 0;
  store.Link().NodeAdded = [&](IExplorerTreeNode *) { ++added; };
  IExplorerTreeNode *c = store.SetPahtEx(root, ")#(A)#(C)#(D)#(");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(S(TBaseFavorites::GetFolderPath(c)), ")#(A)#(C)#(D)#(");
  // A was there already, so just C and D are made and reported.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(ChildTexts(a), (QStringList{"B", "C"}));
}

// Remembers what the editor windows were told.
class TRecordingObserver : public IFavoriteObserver {
public:
  // Logs the object's ParentName as the old path, so the expected texts hold only if the store
  // calls this before it writes the new path into the object.
  void Move(IExplorerTreeNode *node, const QString &newPath) override {
    Log << "move " + node->Text() + " " + node->Data()->ParentName() + " -> " + newPath;
  }
  // The node already carries the new text and icon here; the old ones come as arguments.
  void Change(IExplorerTreeNode *node, const QString &oldName, int oldIcon) override {
    Log << QStringLiteral("change %1 %2 -> %3 %4")
               .arg(oldName)
               .arg(oldIcon)
               .arg(node->Text())
               .arg(node->ImageIndex());
  }
  void Delete(IExplorerTreeNode *node) override { Log << "delete " + node->Text(); }
  QStringList Log;
};

// The caller renames the node first and then hands the old name to Change. The store has to go
// down through the subfolders too: q2 moves from ")#(A)#(B)#(" to ")#(Z)#(B)#(" although its own
// folder B kept its name.
TEST(FavoritesTree, RenamedFolderMovesItsFavoritesAndTellsTheEditors) {
  TMyServer kind;
  TTestNode db;
  IExplorerTreeNode *root = AddNode(&db, "Favorite Queries", fiRoot);
  IExplorerTreeNode *a = AddNode(root, "A", fiFolder);
  AddNode(a, "q1", fiRegistry);
  IExplorerTreeNode *b = AddNode(a, "B", fiFolder);
  AddNode(b, "q2", fiRegistry);
  TBaseFavorites store;
  TRecordingObserver observer;
  store.SetObserver(&observer);
  a->SetText("Z");
  store.Change(a, "A", false, fiFolder);
  EXPECT_EQ(observer.Log,
            (QStringList{"move q1 )#(A)#( -> )#(Z)#(", "move q2 )#(A)#(B)#( -> )#(Z)#(B)#("}));
  EXPECT_EQ(S(b->Items(0)->Data()->ParentName()), ")#(Z)#(B)#(");
  EXPECT_EQ(S(a->Data()->Name()), "Z");

  observer.Log.clear();
  IExplorerTreeNode *q1 = a->Items(0);
  q1->SetText("q1new");
  store.Change(q1, "q1", false, fiRegistry);
  // Deleting a folder reports the favorites at every depth but not the folders: neither Z nor B
  // appears in the log. q1 is reported under its new name.
  store.Delete(a);
  EXPECT_EQ(observer.Log, (QStringList{"change q1 187 -> q1new 187", "delete q1new", "delete q2"}));
}

// The registry part of the store needs a connected database: the sandbox.
class FavoritesOnServer : public ::testing::Test {
protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown, so DB may be null
  // there.
  void SetUp() override {
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << S(whyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Kind = std::make_unique<TSettingsServer>();
    Repository = std::unique_ptr<TMetaRepository>(Kind->CreateRepository(nullptr));
    Kind->InitMainRepository(Repository.get());
    // The cast gives null if the server kind registered some other database class, which the next
    // line catches.
    DB = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    ASSERT_NE(DB, nullptr);
    // Backslash and '#' are the characters that need escaping in a registry key name; the save
    // test checks the result.
    DB->SetAlias(QStringLiteral("work\\db #1"));
    // Points the connection at the scratch database, so the favorites table is made and dropped
    // there.
    DB->SetName(Scratch->Name());
    DB->SetHost(Server.Host);
    DB->SetPort(QString::number(Server.Port));
    DB->SetLogin(Server.User);
    DB->SetPassword(Server.Password);
    ASSERT_TRUE(DB->Connect());
    Root = AddNode(&DBNode, "Favorite Queries", fiRoot, DB);
    Store.Link().ShowError = [this](const QString &text) { Errors << text; };
    // Gives the store its way from a database to its tree node; any other database, null included,
    // has none.
    Store.Link().DatabaseNode = [this](TManagerDatabase *db) {
      return db == DB ? static_cast<IExplorerTreeNode *>(&DBNode) : nullptr;
    };
  }
  void TearDown() override {
    if (DB && DB->Active())
      DB->Disconnect();
  }

  // The rows of the favorites table, read by the test's own statement.
  QStringList Rows() {
    QStringList rows;
    const TMyRows r = DB->ReadRows("SELECT id, fav_name, fav_source, fav_path FROM brnfavorites "
                                   "ORDER BY id");
    for (const QStringList &row : r.Rows)
      rows << row.join('|');
    return rows;
  }

  // Members are destroyed in reverse order: the store and the nodes go before the repository that
  // holds the database, the repository before its server kind, and the scratch database after
  // them.
  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TSettingsServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  TMyDatabase *DB = nullptr;
  TTestNode DBNode;
  IExplorerTreeNode *Root = nullptr;
  TMyFavorites Store;
  QStringList Errors;
};

// Saves one tree and loads it into a fresh one. The favorite of the table and the one with a blank
// name must not reach the registry, so neither shows up after the load.
TEST_F(FavoritesOnServer, RegistryFavoritesAndFoldersSurviveASaveAndALoad) {
  IExplorerTreeNode *work = AddNode(Root, "Work", fiFolder, DB);
  AddNode(work, "orders", fiRegistry, DB, Chinese);
  AddNode(AddNode(work, "Deep", fiFolder, DB), "inner", fiRegistry, DB, "select 2");
  AddNode(Root, "top", fiRegistry, DB, "select 1");
  AddNode(Root, "in table", fiDatabase, DB, "select 3", 5);
  AddNode(Root, "  ", fiRegistry, DB, "blank name");
  Store.SaveFavoriteToRegistry(Root, DB);

  // One key for the alias, whatever it holds; texts as UTF-16 binaries.
  const QString key = TBaseFavorites::RegistryKey(DB);
  // In the alias "work\db #1" the backslash becomes "#5C" and '#' is doubled, giving "work#5Cdb
  // ##1". Unescaped, the backslash would split the alias into two key levels.
  EXPECT_TRUE(key.endsWith("\\Favorites2\\work#5Cdb ##1")) << S(key);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\Work"));
  // A folder is a key and its favorites are the values, next to the store's own "ID". The
  // subfolder Deep is not among the values.
  EXPECT_EQ(reg.ValueNames(), (QStringList{"ID", "orders"}));
  EXPECT_EQ(reg.GetDataType("orders"), rdBinary);
  EXPECT_EQ(reg.ReadBinaryData("orders"), TBaseFavorites::TextToRegBinary(Chinese));
  reg.CloseKey();

  // A second tree keeps the loaded nodes apart from those that were saved.
  TTestNode fresh;
  IExplorerTreeNode *root = AddNode(&fresh, "Favorite Queries", fiRoot, DB);
  Store.Load(root, DB);
  EXPECT_EQ(ChildTexts(root), (QStringList{"top", "Work"}));
  IExplorerTreeNode *loaded =
      TBaseFavorites::GetFavoriteNodeEx(root, "orders", fiRegistry, ")#(Work)#(");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(S(loaded->Data()->FavBody()), S(Chinese));
  EXPECT_EQ(loaded->Data()->ParentObjType(), fsRegistry);
  EXPECT_EQ(S(loaded->Data()->ParentName()), ")#(Work)#(");
  ASSERT_NE(TBaseFavorites::GetFavoriteNodeEx(root, "inner", fiRegistry, ")#(Work)#(Deep)#("),
            nullptr);
}

TEST_F(FavoritesOnServer, OldStringKeyIsReadWhenTheNewOneIsMissing) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TBaseFavorites::RegistryKey(DB, true), true));
    reg.WriteInteger("ID", 0);
    reg.WriteString("old one", "select 'old'");
  }
  Store.Load(Root, DB);
  // The "ID" value is not taken for a favorite, and the plain string is read without any decoding.
  ASSERT_EQ(ChildTexts(Root), (QStringList{"old one"}));
  EXPECT_EQ(S(Root->Items(0)->Data()->FavBody()), "select 'old'");
}

// A backslash in a folder name would be read as two nested keys. The refusal has to come before
// anything stored is replaced, or "kept" would be lost with the failed save.
TEST_F(FavoritesOnServer, FolderWithABackslashIsRefusedAndTheStoredFavoritesStay) {
  AddNode(Root, "kept", fiRegistry, DB, "select 1");
  Store.SaveFavoriteToRegistry(Root, DB);
  AddNode(Root, "a\\b", fiFolder, DB);
  EXPECT_THROW(Store.SaveFavoriteToRegistry(Root, DB), EFavoritesError);
  TTestNode fresh;
  IExplorerTreeNode *root = AddNode(&fresh, "Favorite Queries", fiRoot, DB);
  Store.Load(root, DB);
  EXPECT_EQ(ChildTexts(root), (QStringList{"kept"}));
}

TEST_F(FavoritesOnServer, FirstDatabaseFavoriteMakesTheTableAndItsRowIsUpdated) {
  EXPECT_FALSE(Store.FavoritesTableExists());
  // Storage 0 means that the favorite has no row yet; saving puts the new row's id in its place.
  IExplorerTreeNode *q = AddNode(AddNode(Root, "F", fiFolder, DB), "q", fiDatabase, DB, Chinese, 0);
  Store.SaveToDatabase(q);
  EXPECT_TRUE(Store.FavoritesTableExists());
  const int id = q->Data()->ParentObjType();
  EXPECT_GT(id, 0);
  EXPECT_EQ(
      Rows(),
      (QStringList{QString("%1|q|%2|)#(F)#(").arg(id).arg(TBaseFavorites::TextToHex(Chinese))}));

  q->SetText("renamed");
  q->Data()->SetFavBody("select 'it''s'");
  // Change finds the row by the id kept in the object, so the same id is expected with the new
  // name and body.
  Store.Change(q, "q", true, fiDatabase);
  EXPECT_EQ(Rows(), (QStringList{QString("%1|renamed|%2|)#(F)#(")
                                     .arg(id)
                                     .arg(TBaseFavorites::TextToHex("select 'it''s'"))}));

  Store.Delete(q);
  EXPECT_EQ(Rows(), QStringList());
  EXPECT_TRUE(Errors.isEmpty()) << S(Errors.join('\n'));
}

// The table is made by the first favorite saved to the database, so changing and deleting a
// registry favorite must leave the database without one.
TEST_F(FavoritesOnServer, RegistryFavoriteNeverTouchesTheTable) {
  IExplorerTreeNode *q = AddNode(Root, "q", fiRegistry, DB, "select 1");
  q->SetText("r");
  Store.Change(q, "q", true, fiRegistry);
  Store.Delete(q);
  EXPECT_FALSE(Store.FavoritesTableExists());
}

TEST_F(FavoritesOnServer, TableRowsLoadIntoTheirFoldersOnce) {
  // Exec returns the error text, so an empty result means success.
  ASSERT_EQ(S(Scratch->Exec(TMyFavorites::CreateTableSql("brnfavorites"))), "");
  ASSERT_EQ(
      S(Scratch->Exec("INSERT INTO brnfavorites VALUES (7, 'plain', 'select 7', ')#(X)#(Y)#('), "
                      "(100, 'hundred', 'hex:41004200', ')#('), (101, 'top', 'select 1', '')")),
      "");
  Store.Load(Root, DB);
  // Folders are made as rows need them: row 7 brings X and Y, while ")#(" and an empty path both
  // lead to the root. The body "hex:41004200" is decoded to "AB".
  EXPECT_EQ(ChildTexts(Root), (QStringList{"X", "hundred", "top"}));
  IExplorerTreeNode *plain =
      TBaseFavorites::GetFavoriteNodeEx(Root, "plain", fiDatabase, ")#(X)#(Y)#(");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(S(plain->Data()->FavBody()), "select 7");
  EXPECT_EQ(plain->Data()->ParentObjType(), 7);
  EXPECT_EQ(S(Root->Items(1)->Data()->FavBody()), "AB");
  EXPECT_EQ(Root->Items(1)->Data()->ParentObjType(), 100);
  // A row whose id equals the "store at once" number is not written again.
  EXPECT_EQ(Rows().size(), 3);
}

TEST_F(FavoritesOnServer, FailingDeleteRaisesAndTellsNoEditor) {
  ASSERT_EQ(S(Scratch->Exec(TMyFavorites::CreateTableSql("brnfavorites"))), "");
  ASSERT_EQ(S(Scratch->Exec("INSERT INTO brnfavorites VALUES (3, 'q', 'select 1', ')#(')")), "");
  Store.Load(Root, DB);
  ASSERT_EQ(Root->Count(), 1);
  // Renames the id column after the load, so the statement that removes the row fails on the
  // server while the tree still holds the favorite.
  ASSERT_EQ(S(Scratch->Exec("ALTER TABLE brnfavorites CHANGE id row_id INT NOT NULL")), "");
  TRecordingObserver observer;
  Store.SetObserver(&observer);
  EXPECT_ANY_THROW(Store.Delete(Root->Items(0)));
  // Editors may be told of a deletion only once the row is gone; otherwise they would drop a
  // favorite that still exists.
  EXPECT_TRUE(observer.Log.isEmpty());
}

// The table is there, yet without a connection it counts as absent. Load must then neither raise
// an error nor remove the node already in the tree.
TEST_F(FavoritesOnServer, DisconnectedDatabaseHasNoTableAndLoadsNothing) {
  ASSERT_EQ(S(Scratch->Exec(TMyFavorites::CreateTableSql("brnfavorites"))), "");
  DB->Disconnect();
  IExplorerTreeNode *q = AddNode(Root, "q", fiDatabase, DB, "select 1", 0);
  Store.Load(Root, DB);
  EXPECT_FALSE(Store.FavoritesTableExists());
  EXPECT_EQ(Root->Count(), 1);
  EXPECT_EQ(Root->Items(0), q);
}

TEST_F(FavoritesOnServer, FavoriteRootIsFoundBelowTheDatabaseNode) {
  // A sibling of the favorites root, so the root cannot be found merely by being the sole child.
  AddNode(&DBNode, "Tables", 1, DB);
  IExplorerTreeNode *q = AddNode(AddNode(Root, "F", fiFolder, DB), "q", fiRegistry, DB);
  EXPECT_EQ(Store.GetFavoriteRootNode(DB), Root);
  EXPECT_EQ(Store.FindFavoriteNode(DB, "q", fiRegistry, ")#(F)#("), q);
  EXPECT_EQ(Store.FindFavoriteNode(nullptr, "q", fiRegistry, ")#(F)#("), nullptr);
}

// The base kind still has a favorites object, but with an empty table name, and that empty name
// must not match every object. For the MySQL kind a name with something in front of the table name
// counts as well.
TEST(FavoritesStore, ServerKindsNameTheirOwnTable) {
  TBaseServer base;
  EXPECT_FALSE(base.IsManagerSysObject("brnfavorites"));
  EXPECT_EQ(S(base.Favorite()->GetTableName()), "");
  TMyServer my;
  EXPECT_NE(dynamic_cast<TMyFavorites *>(my.Favorite()), nullptr);
  EXPECT_TRUE(my.IsManagerSysObject("x_brnfavorites"));
}

} // namespace

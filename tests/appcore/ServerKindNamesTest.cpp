// Identifiers, display names and their parts, node descriptions, kind names
// and action captions of the server kind (no server needed).

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"

#include <gtest/gtest.h>

namespace {

// Compares the texts and numbers that TMyServer and the free functions beside it derive from
// names, kinds and classes with literal values, with no connection open. Each test on the fixture
// gets its own server object, since googletest builds a new fixture per test. Where a call wants a
// database, it gets nullptr or a TMyDatabase made on the spot. Cases with many rows run from a
// local table in a loop that puts the row's input into the failure text. Two numberings meet here:
// image numbers, in which a table is 2, and type codes, in which it is 1.
class ServerKindNames : public ::testing::Test {
protected:
  TMyServer Server;
};

// One part that is not closed, or has text behind its closing quote, leaves the whole text as it
// was. Dots inside quotes survive without them, so "`a.b`.`c``d`" becomes "a.b.c`d" and can no
// longer be split back into its two names.
TEST_F(ServerKindNames, DeleteQuotesCases) {
  const struct {
    const char *Name, *Result;
  } rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"`abc`", "abc"},
      {"`a`.`b`", "a.b"}, // both parts of two quoted names
      {"a.`b`", "a.b"},   // an unquoted name, a dot, a quoted one
      {"`a`x", "`a`x"},   // a quoted part followed by more text stays as given
      {"`abc", "`abc"},   // an opening quote without its closing one
      {"a.`b", "a.`b"},   // the second part not closed
      {"`a``b`", "a`b"},  // a doubled quote stands for one
      {"`a.b`.`c``d`", "a.b.c`d"},
      {"a.b", "a.b"},
      {"`a`.", "a."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(Server.DeleteQuotes(QString::fromUtf8(row.Name)), QString::fromUtf8(row.Result))
        << row.Name;
}

TEST_F(ServerKindNames, QuotesAndStatementTexts) {
  EXPECT_EQ(Server.GetStartQuote(), "`");
  EXPECT_TRUE(Server.IsEndQuote("`"));
  EXPECT_EQ(Server.GetCorrespondingQuote("`"), "`");
  EXPECT_EQ(Server.GetCorrespondingQuote("\""), "");
  // Trailing blanks go before the separator is added, and a separator already there is not added
  // twice. Blank text stays empty and gets no lone semicolon.
  EXPECT_EQ(Server.FormatSQL("select 1   "), "select 1;");
  EXPECT_EQ(Server.FormatSQL("select 1;  "), "select 1;");
  EXPECT_EQ(Server.FormatSQL("   "), "");
  EXPECT_EQ(Server.GetCloseTranCommandText(true), "COMMIT;");
  EXPECT_EQ(Server.GetCloseTranCommandText(false), "ROLLBACK;");
  EXPECT_TRUE(Server.IsTriggerOldNewTable("new"));
  EXPECT_FALSE(Server.IsTriggerOldNewTable("newer"));
}

class LetterSeparatorServer : public TMyServer {
public:
  QString GetStatementSeparator() override { return QStringLiteral("GO"); }
};

TEST(ServerKindSeparator, ASeparatorStartingWithALetterGoesOnItsOwnLine) {
  LetterSeparatorServer server;
  EXPECT_EQ(server.FormatSQL("select 1 "), "select 1\r\nGO");
  // The text already ends in the separator, compared without regard to case, so nothing is added.
  EXPECT_EQ(server.FormatSQL("select 1 go"), "select 1 go");
}

TEST_F(ServerKindNames, FirstNonCommentLineSkipsBlankLinesAndCommentBlocksInARow) {
  const QStringList lines{"", "-- a", "/* b", " c */", "  ", "/* d */", "select 1", "-- last"};
  EXPECT_EQ(Server.GetFirstNonCommentLine(lines, 0), 6);
  EXPECT_EQ(Server.GetFirstNonCommentLine(lines, 6), 6);
  EXPECT_EQ(Server.GetFirstNonCommentLine(lines, 7), 7); // the last line is the answer
  // An unclosed block runs to the end of the list; the answer is then the last index, here 1, and
  // not -1. A returned index therefore does not prove that its line is free of comments.
  EXPECT_EQ(Server.GetFirstNonCommentLine({"/* never closed", "x"}, 0), 1);
}

TEST_F(ServerKindNames, FormatIdentifierQuotesEveryNameThatIsNoPlainIdentifier) {
  TMyDatabase db;
  db.SetUseQuotes(false);
  const struct {
    const char *Name, *Result;
  } rows[] = {
      {"orders", "orders"},   {"my table", "`my table`"}, {"a.b", "`a.b`"},   {"1st", "`1st`"},
      {"select", "`select`"}, {"a`b", "`a``b`"},          {"`x`", "```x```"}, {"", ""},
  };
  // The name is taken as raw text, so quotes it already has count as characters: for "`x`" both
  // are doubled and a new pair goes round them, giving three at each end.
  for (const auto &row : rows)
    EXPECT_EQ(Server.FormatIdentifier(QString::fromUtf8(row.Name), &db),
              QString::fromUtf8(row.Result))
        << row.Name;
  db.SetUseQuotes(true);
  EXPECT_EQ(Server.FormatIdentifier("orders", &db), "`orders`");
  // Without a MySQL database a name is still quoted when it needs it.
  EXPECT_EQ(Server.FormatIdentifier("orders", nullptr), "orders");
  EXPECT_EQ(Server.FormatIdentifier("a;b", nullptr), "`a;b`");
  // A name from the user's own SQL that is quoted whole stays as written.
  EXPECT_EQ(Server.FormatUserIdentifier("`a``b`", &db), "`a``b`");
  // The second quote stands alone and would end the name early, so this is not one whole quoted
  // name. It is handled as raw text: its three quotes are doubled and a new pair is added.
  EXPECT_EQ(Server.FormatUserIdentifier("`a`b`", &db), "```a``b```");
}

TEST_F(ServerKindNames, DisplayNamesOfSubObjectsAndObjects) {
  EXPECT_EQ(Server.GetObjDisplayName(60, 2, "orders_bi", "", "orders", "", ""),
            "orders_bi on orders");
  // The last argument qualifies the parent and the one before it the object itself; arguments
  // follow the name with no blank between.
  EXPECT_EQ(Server.GetObjDisplayName(4, 2, "id", "", "orders", "", "s"), "id on s.orders");
  EXPECT_EQ(Server.GetObjDisplayName(2, -1, "orders", "", "", "", ""), "orders");
  EXPECT_EQ(Server.GetObjDisplayName(26, -1, "p", "(a)", "", "s", ""), "s.p(a)");
}

TEST_F(ServerKindNames, SplittingDisplayNames) {
  QString name, args, parent, ns, parentNs;
  // 99 equals no expected value, so the first check of it proves that the call wrote the result.
  int parentKind = 99;
  Server.SplitDisplayName(nullptr, 4, "id on orders", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(name, "id");
  EXPECT_EQ(parent, "orders");
  EXPECT_EQ(parentKind, 2);
  // A sub-object name without " on " is all name, still under a table.
  Server.SplitDisplayName(nullptr, 5, "idx_only", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(name, "idx_only");
  // The variable still held "orders" from the call before, so an empty value shows that the
  // outputs are cleared.
  EXPECT_EQ(parent, "");
  EXPECT_EQ(parentKind, 2);
  // Without a database the name before " on " splits at its first dot.
  Server.SplitDisplayName(nullptr, 7, "s.fk on t", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(ns, "s");
  EXPECT_EQ(name, "fk");
  // MySQL names of other kinds never split at dots.
  TMyDatabase db;
  Server.SplitDisplayName(&db, 2, "a.b", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(name, "a.b");
  EXPECT_EQ(parentKind, -1);
  Server.SplitFullSubObjName(&db, 4, "orders.id", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(parent, "orders");
  EXPECT_EQ(name, "id");
  // An empty parent is no parent: the split is refused and the dot stays in the name.
  Server.SplitFullSubObjName(&db, 4, ".id", name, args, parent, ns, parentNs, parentKind);
  EXPECT_EQ(parent, "");
  EXPECT_EQ(name, ".id");
  QString n = "proc(a int)", a;
  SplitNameArgs(n, a);
  EXPECT_EQ(n, "proc");
  EXPECT_EQ(a, "(a int)");
  // The cut comes at the blank, before the bracket, and the rest keeps that blank, so both parts
  // joined give the text again.
  n = "f x(1)";
  SplitNameArgs(n, a);
  EXPECT_EQ(n, "f");
  EXPECT_EQ(a, " x(1)");
}

TEST_F(ServerKindNames, InvalidInputTexts) {
  // Turns the exception into its text; if none is thrown, the fallback text makes the comparison
  // fail.
  auto message = [](const QString &caption) {
    try {
      RaiseInvalidInput(caption);
    } catch (const EInvalidInputError &e) {
      return e.Message();
    }
    return QStringLiteral("no error");
  };
  EXPECT_EQ(message("&Name"), "There is an error in entry field 'Name'.");
  // A single ampersand is dropped, a doubled one stands for one real ampersand.
  EXPECT_EQ(message("Fish && &Chips"), "There is an error in entry field 'Fish & Chips'.");
  // Only the placeholder goes; the two quotes around it stay.
  EXPECT_EQ(message(""), "There is an error in entry field ''.");
}

TEST_F(ServerKindNames, SetFullNameAsOneTable) {
  const struct {
    int Kind;
    const char *Value, *Name, *Parent, *NameSpace;
  } rows[] = {
      {4, "a.b", "b", "a", ""}, // a field: parent and name
      {2, "a.b", "b", "", "a"}, // a table: namespace and name
      {4, ".b", ".b", "", ""},  // a lone leading dot does not split
      {4, "a.", "a.", "", ""},  // nor a lone trailing one
      {2, ".b", ".b", "", ""},  {2, "a.", "a.", "", ""}, {4, "s.t.c", "c", "t", "s"},
  };
  for (const auto &row : rows) {
    TExplorerObject eo;
    // The kind must be set before the full name, because it decides what the part left of the dot
    // means.
    eo.SetObjType(row.Kind);
    // Filled first so that the last check shows SetFullName clearing it.
    eo.SetArgs("x");
    eo.SetFullName(QString::fromUtf8(row.Value));
    SCOPED_TRACE(row.Value);
    EXPECT_EQ(eo.Name(), row.Name);
    EXPECT_EQ(eo.ParentName(), row.Parent);
    EXPECT_EQ(eo.NameSpace(), row.NameSpace);
    EXPECT_EQ(eo.Args(), "");
  }
}

TEST_F(ServerKindNames, NodeDescriptions) {
  auto eo = TExplorerObject::MakeWithInit(nullptr, 4, "id", "orders", "", "", "", -1);
  // The factory returns the base type, yet makes a TMyExplorerObject even without a database; the
  // static_casts below rely on that.
  EXPECT_NE(dynamic_cast<TMyExplorerObject *>(eo.get()), nullptr);
  EXPECT_EQ(eo->ParentObjType(), 2); // a parent name without a kind is a table
  EXPECT_EQ(eo->GetFullName(), "orders.id");
  EXPECT_EQ(eo->GetDisplayName(), "id on orders");
  EXPECT_EQ(eo->ParentDisplayName(), "orders");
  EXPECT_EQ(eo->Erroneous(), ekGood);

  // A null object gives an empty description, not a null pointer.
  auto empty = TExplorerObject::MakeByObj(nullptr);
  EXPECT_EQ(empty->ObjType(), 0);
  EXPECT_EQ(empty->Name(), "");
  EXPECT_EQ(empty->ParentName(), "");
  EXPECT_EQ(empty->Erroneous(), ekUnknown);

  // Assign copies the description but keeps the target's state marks.
  auto target = TExplorerObject::MakeWithInit(nullptr, 2, "t");
  target->SetErroneous(ekBad);
  target->SetPrecompilerError({"bad", 3, 4});
  auto source = TExplorerObject::MakeWithInit(nullptr, 28, "v");
  static_cast<TMyExplorerObject *>(source.get())->SetIsBroken(true);
  target->Assign(source.get());
  EXPECT_EQ(target->ObjType(), 28);
  EXPECT_EQ(target->Name(), "v");
  EXPECT_EQ(target->Erroneous(), ekBad);
  EXPECT_EQ(target->PrecompilerError().ErrorText, "bad");
  // Unlike the state marks, the broken flag travels with the description.
  EXPECT_TRUE(static_cast<TMyExplorerObject *>(target.get())->IsBroken());

  auto report = TExplorerObject::MakeWithInit(nullptr, 32, "r");
  EXPECT_EQ(report->SubType(), 32);

  auto host = TExplorerObject::MakeForHost("srv", "3307", dbctSSH);
  EXPECT_EQ(host->ObjType(), 11);
  EXPECT_EQ(host->HostName(), "srv");
  // A host node keeps its port in the arguments field.
  EXPECT_EQ(host->Args(), "3307");
  EXPECT_EQ(host->HostConnectionType(), dbctSSH);
  auto hostObj = TExplorerObject::MakeForHostObject("srv", "3307", dbctDirect);
  hostObj->SetObjType(343);
  hostObj->SetName("fed");
  EXPECT_EQ(hostObj->HostName(), "srv");
  EXPECT_EQ(hostObj->HostPort(), "3307");
  EXPECT_EQ(hostObj->GetExplorerNodeText(), "fed");
  EXPECT_EQ(hostObj->FullHostName(), "srv:3307");
  EXPECT_EQ(TExplorerObject::MakeForHostFolder("srv", "", dbctDirect)->ObjType(), -100);
}

TEST_F(ServerKindNames, KindNamesAndActionCaptionsAsOneTable) {
  // An empty text means that the image has no name in that number: folder image 226 has only a
  // plural, 1000 only a singular. Some folder images, such as 36, answer like the image of the
  // item.
  const struct {
    int Image;
    const char *Singular, *Plural;
  } names[] = {
      {0, "Database", "Databases"},
      {226, "", "Databases"},
      {1000, "Database", ""},
      {2, "Table", "Tables"},
      {36, "Table", "Tables"},
      {3, "UDF", "UDFs"},
      {4, "Field", "Fields"},
      {203, "Field", "Fields"},
      {60, "Trigger", "Triggers"},
      {74, "Trigger", "Triggers"},
      {137, "Scheduled Event", "Scheduled Events"},
      {187, "Favorite Query", "Favorite Queries"},
      {186, "", "Favorite Queries"},
      {377, "Shared Script", "Shared Scripts"},
      {375, "", "Local Scripts"},
      {343, "Federated server", "Federated servers"},
      {19, "", "Unknown"},
      {999, "", ""},
  };
  for (const auto &row : names) {
    SCOPED_TRACE(row.Image);
    EXPECT_EQ(Server.GetObjectName(row.Image), row.Singular);
    EXPECT_EQ(Server.GetObjectNames(row.Image), row.Plural);
  }
  EXPECT_EQ(GetObjectTypeNames(30), "Views");
  // Without a name, the quoted part goes together with the blank before it; image -1 falls back to
  // the word Object.
  const struct {
    int Kind, Image;
    const char *Name, *Caption;
  } captions[] = {
      {0, 2, "t", "New Table..."},
      {1, 2, "t", "Edit Table 't'..."},
      {1, 32, "r", "Open Report 'r'..."},
      {1, 28, "", "Edit View..."},
      {2, -1, "x", "Drop Object 'x'"},
      {3, 26, "p", "Rename Procedure 'p'..."},
      {4, 2, "t", "Table 't' Properties..."},
      {5, 29, "", "Remove Favorite Object..."},
      {6, 2, "t", "Grants for Table 't'"},
      {6, 28, "v", "'v'"},
      {7, 137, "e", "Duplicate Scheduled Event 'e'..."},
  };
  for (const auto &row : captions)
    EXPECT_EQ(Server.GetActionCaption(row.Kind, row.Image, row.Name), row.Caption)
        << row.Kind << " " << row.Image;
}

TEST_F(ServerKindNames, ClassImages) {
  EXPECT_EQ(Server.GetObjectImgIndex(nullptr, false), -1);
  TMyTable table;
  EXPECT_EQ(Server.GetObjectImgIndex(&table, false), 2);
  TMyTriggerItem entry;
  EXPECT_EQ(Server.GetObjectImgIndex(&entry, false), 60);
  TMyDatabase db; // no object kind of its own
  // A miss has two forms: the look-up by object gives -1, the one by class below gives 19 for the
  // same class.
  EXPECT_EQ(Server.GetObjectImgIndex(&db, false), -1);
  EXPECT_EQ(Server.ObjClassToImageIndex(&TMyTable::staticMetaObject), 2);
  EXPECT_EQ(Server.ObjClassToImageIndex(&TMyDatabase::staticMetaObject), 19);
  EXPECT_EQ(Server.ObjClassToImageIndex(&TMyField::staticMetaObject), 19); // exact classes only
  EXPECT_EQ(Server.GetClassImgIndex(&TMetaReport::staticMetaObject), 32);
  EXPECT_EQ(MyKindToObjType(mdotIndex), 5);
  EXPECT_EQ(MyKindToObjType(mdotUnknown), -1);
  // The bit 0x80 is masked off before the kind is mapped.
  EXPECT_EQ(MyKindToObjType(mdotTable | 0x80), 2);
  EXPECT_EQ(Server.DepTypeByQDOType(2), dtDependent);
  EXPECT_EQ(Server.DepTypeByQDOType(85), dtDependOn);
  EXPECT_EQ(Server.DepTypeByQDOType(1), dtBoth);
  EXPECT_EQ(Server.GetHostImgIndex(dbctHTTP), 215);
  TMyFederatedServer federated;
  TMyLogFileGroup group;
  const TServObjAdapter *adapter = Server.GetServerObjectAdapterClass();
  EXPECT_EQ(adapter->GetImageIndex(&federated, true), 343);
  EXPECT_EQ(adapter->GetImageIndex(&group, true), 363);
  EXPECT_EQ(adapter->GetImageIndex(&table, true), 19);
  EXPECT_TRUE(Server.IsManagerSysObject("brnreports"));
  EXPECT_TRUE(Server.IsManagerSysObject("old_BRNFAVORITES"));
  // Case and a text in front are ignored, but the name must end exactly there.
  EXPECT_FALSE(Server.IsManagerSysObject("brnreports2"));
  EXPECT_FALSE(Server.HasSQLHelp(169));
  EXPECT_TRUE(Server.HasSQLHelp(1));
}

TEST(ObjectTypeImages, CodesAndImagesMapBothWays) {
  const struct {
    int Code, Image, Folder;
  } rows[] = {{0, 0, 226},  {1, 2, 36},     {2, 3, 40},      {3, 5, 44},     {4, 4, 43},
              {7, 7, 45},   {8, 26, 38},    {9, 27, 39},     {30, 28, 37},   {39, 60, 74},
              {43, 65, 79}, {85, 137, 138}, {160, 343, 344}, {169, 363, 364}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.Code);
    EXPECT_EQ(GetObjectTypeImageIndex(row.Code), row.Image);
    EXPECT_EQ(GetObjectTypeImageIndex(row.Code, true), row.Folder);
    EXPECT_EQ(ImageIndexToObjectType(row.Image), row.Code);
    // Item and folder images lead to one code, so the way back does not tell which of them it was.
    EXPECT_EQ(ImageIndexToObjectType(row.Folder), row.Code);
  }
  // Code 21 shares image 2 with code 1, and the way back picks 1.
  EXPECT_EQ(GetObjectTypeImageIndex(21), 2);
  EXPECT_EQ(GetObjectTypeImageIndex(12345), 19);
  EXPECT_EQ(ImageIndexToObjectType(303), 1); // a variant image of a table
  EXPECT_EQ(ImageIndexToObjectType(1000), 0);
  EXPECT_EQ(ImageIndexToObjectType(9999), -1);
  EXPECT_TRUE(IsHostImageIndex(185));
  EXPECT_TRUE(IsHostImageIndex(25));
  EXPECT_FALSE(IsHostImageIndex(2));
  EXPECT_TRUE(IsDatabaseImageIndex(330));
}

} // namespace

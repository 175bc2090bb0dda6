// The server kind object: its process-wide reference, the base answers, the
// object kinds a database shows and the kind predicates.

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/OptionGroups.h"
#include "tests/appcore/ServerKindTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerKind, LastCreatedInstanceIsTheProcessWideOneAndDestroyingAnyClearsIt) {
  EXPECT_EQ(GetServerKind(), nullptr);
  auto first = std::make_unique<TMyServer>();
  EXPECT_EQ(GetServerKind(), first.get());
  EXPECT_TRUE(ReportLoginHook());
  {
    TMyServer second;
    EXPECT_EQ(GetServerKind(), &second);
    EXPECT_EQ(MyServerKind(), &second);
  }
  EXPECT_EQ(GetServerKind(), nullptr);
  EXPECT_FALSE(ReportLoginHook());
  first.reset();
  EXPECT_EQ(GetServerKind(), nullptr);
}

TEST(ServerKind, BaseFillsTheCommentSyntaxesAndLeavesServerAnswersAbstract) {
  TBaseServer base;
  ASSERT_EQ(base.Comments()->Count(), 2);
  EXPECT_EQ(base.Comments()->Items(0)->StartStr, "/*");
  EXPECT_EQ(base.Comments()->Items(0)->FinishStr, "*/");
  EXPECT_EQ(base.Comments()->Items(0)->CommentType, ctFull);
  EXPECT_EQ(base.Comments()->Items(1)->StartStr, "--");
  EXPECT_EQ(base.Comments()->Items(1)->FinishStr, "");
  EXPECT_EQ(base.Comments()->Items(1)->CommentType, ctHalf);
  EXPECT_THROW(base.GetObjectTypeCount(nullptr), EAbstractError);
  EXPECT_THROW(base.FormatIdentifier("a", nullptr), EAbstractError);
  EXPECT_THROW(base.IsPersistObject(2), EAbstractError);
  EXPECT_EQ(base.GetLocalHost(), "localhost");
  EXPECT_EQ(base.GetAppShortName(), "Kestrum");
  EXPECT_EQ(base.GetStatementSeparator(), ";");
  EXPECT_EQ(base.GetCommitStatement(), "COMMIT;");
  EXPECT_EQ(base.GetRollbackStatement(), "ROLLBACK;");
}

TEST(ServerKind, OperationsOfLaterPartsRaiseNotAvailable) {
  TMyServer server;
  try {
    server.CreateDBExplorer(nullptr);
    FAIL() << "no error";
  } catch (const EServerKindNotAvailable &e) {
    EXPECT_EQ(e.Operation(), "CreateDBExplorer");
  }
  EXPECT_THROW(server.ShowToolOptions(1), EServerKindNotAvailable);
  EXPECT_THROW(server.CreateTable(nullptr), EServerKindNotAvailable);
}

TEST(ServerKind, AllSevenKindsWithoutADatabaseAndOutOfBoundsIndexRaises) {
  TMyServer server;
  QList<int> kinds;
  for (int i = 0; i < server.GetObjectTypeCount(nullptr); ++i)
    kinds << server.GetObjectTypes(nullptr, i);
  EXPECT_EQ(kinds, (QList<int>{2, 28, 26, 27, 3, 137, 60}));
  try {
    server.GetObjectTypes(nullptr, 7);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "List index is out of bounds");
  }
}

TEST(ServerKind, DatabaseOfAServerWithoutViewsRoutinesEventsTriggersShowsTablesAndUDFs) {
  TMyServer server;
  TMyDatabase db; // never connected: a server of version 0 can do none of them
  EXPECT_EQ(server.GetObjectTypeCount(&db), 2);
  EXPECT_EQ(server.GetObjectTypes(&db, 0), 2);
  EXPECT_EQ(server.GetObjectTypes(&db, 1), 3);
  EXPECT_THROW(server.GetObjectTypes(&db, 2), EListError);
  QList<int> list;
  server.FillDBObjectTypes(&db, list, false, true);
  EXPECT_EQ(list, (QList<int>{2, 3, 32, 187, 29, 375}));
}

TEST(ServerKind, HostObjectKindsOfAHostThatIsNoMySqlHost) {
  TMyServer server;
  EXPECT_EQ(server.GetServerObjectTypes(nullptr), (QList<int>{363, 65, 343}));
  EXPECT_EQ(server.GetServerObjectTypes(nullptr, 2), 343);
  try {
    server.GetServerObjectTypes(nullptr, 3);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "List index is out of bounds: 3");
  }
  TMyHost host; // not a cluster, no federated servers before it connects
  EXPECT_TRUE(server.GetServerObjectTypes(&host).isEmpty());
  EXPECT_EQ(server.GetServerObjectTypeCount(&host), 0);
}

// One row per image: the predicates that answer true for it.
struct KindRow {
  int Image;
  const char *True; // letters: P persist, S pseudo, D db object, U sub-object,
                    // F obj folder, B sub-obj folder, O folder, H host object,
                    // R report, C can duplicate, E export/import, Q props
};

TEST(ServerKind, KindPredicatesAsOneTable) {
  TMyServer server;
  const KindRow rows[] = {
      {0, "Q"},     {2, "PDCEQ"}, {3, "PDC"},   {4, "U"},    {5, "U"},     {7, "U"},    {26, "PDC"},
      {27, "PDC"},  {28, "PDCE"}, {29, "SDFO"}, {30, "SDR"}, {32, "SDR"},  {36, "FO"},  {43, "BO"},
      {60, "PDUC"}, {65, "HC"},   {74, "FO"},   {79, "FO"},  {137, "PDC"}, {187, "SD"}, {343, "HC"},
      {344, "FO"},  {363, "HC"},  {375, "SD"},  {19, ""},    {1000, ""}};
  for (const KindRow &row : rows) {
    const QString t = QLatin1String(row.True);
    SCOPED_TRACE(row.Image);
    EXPECT_EQ(server.IsPersistObject(row.Image), t.contains('P'));
    EXPECT_EQ(server.IsPseudoObject(row.Image), t.contains('S'));
    EXPECT_EQ(server.IsDBObject(row.Image), t.contains('D'));
    EXPECT_EQ(server.IsSubObject(row.Image), t.contains('U'));
    EXPECT_EQ(server.IsObjFolder(row.Image), t.contains('F'));
    EXPECT_EQ(server.IsSubObjFolder(row.Image), t.contains('B'));
    EXPECT_EQ(server.IsFolder(row.Image), t.contains('O'));
    EXPECT_EQ(server.IsHostObject(row.Image), t.contains('H'));
    EXPECT_EQ(TBaseServer::IsReport(row.Image), t.contains('R'));
    EXPECT_EQ(server.CanDuplicateObject(row.Image), t.contains('C'));
    EXPECT_EQ(server.CanExportImportData(row.Image), t.contains('E'));
    EXPECT_EQ(server.HasObjProps(row.Image), t.contains('Q'));
  }
  EXPECT_TRUE(server.IsHostObjFolder(79));
  EXPECT_FALSE(server.IsHostObjFolder(36));
  EXPECT_TRUE(server.HasSubObjects(2, false));
  EXPECT_FALSE(server.HasSubObjects(28, false));
}

} // namespace

namespace {

TEST(ServerKindSettings, AnswersThatFollowTheApplicationSettings) {
  TSettingsServer server;
  EXPECT_EQ(server.GetFieldNameTemplate(""), "[OwnerName]_field[num_for_dup]");
  EXPECT_EQ(server.GetFieldNameTemplate("id"), "id");
  EXPECT_FALSE(server.IsSubobjectsVisible(2));
  EXPECT_FALSE(server.HasSubObjects(2, true));
  server.Settings().DBExplorer()->SetShowTableSubobjs(true);
  EXPECT_TRUE(server.IsSubobjectsVisible(2));
  EXPECT_FALSE(server.IsSubobjectsVisible(28));
  EXPECT_TRUE(server.HasSubObjects(2, true));
  const quint32 details = server.GetSupportedTableDetails();
  for (TEnvTableDetails detail :
       {tdFields, tdIndices, tdForeignKeys, tdStatus, tdComment, tdDDL, tdTriggers})
    EXPECT_TRUE(details & (1u << detail)) << detail;
  EXPECT_FALSE(details & (1u << tdChecks));
  // Without settings the explorer options are off and there is no template.
  TMyServer bare;
  EXPECT_EQ(bare.GetFieldNameTemplate(""), "");
  EXPECT_FALSE(bare.HasSubObjects(2, true));
}

} // namespace

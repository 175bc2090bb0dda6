#include "compare/engine/CompareResStrs.h"
#include "compare/engine/MyCompareResStrs.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace cmpfix;

namespace {

QString PropName(TdbcPropertyIndex p) {
  return EnsurePropertyInfo(p)->Name();
}

TEST(CompareTexts, InstalledClassAnswersItsOwnPropertiesFirst) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  EXPECT_EQ(PropName(piComment), "Comment");
  EXPECT_EQ(EnsurePropertyInfo(piComment)->IdName, "sCommentProp");
  EXPECT_EQ(PropName(piDefiner), "Definer");
  EXPECT_EQ(PropName(piDeleteAcion), PropName(piDeleteAction)); // two codes, one text
  SetCompareInfoProviders(&TBaseCompareConsts::staticMetaObject);
  EXPECT_EQ(PropName(piComment), "Description");
  EXPECT_THROW(EnsurePropertyInfo(piDefiner), EDbComparerError); // a MySQL-only property
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
}

TEST(CompareTexts, UnknownCodesRaiseTheClassErrors) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  try {
    EnsurePropertyInfo(TdbcPropertyIndex(600));
    FAIL();
  } catch (const EDbComparerError &e) {
    EXPECT_EQ(e.Message(), "APropType is not initialized");
  }
  try {
    EnsureObjectInfo(TdbcObjectType(100));
    FAIL();
  } catch (const EDbComparerError &e) {
    EXPECT_EQ(e.Message(), "AObjType is not initialized");
  }
  EXPECT_EQ(GetPropertyInfo(TdbcPropertyIndex(600)), nullptr);
}

TEST(CompareTexts, KindNamesAndSectionNames) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  EXPECT_EQ((TdbcObjectTypeSet{otTableList, otViewList}.GetObjectNames()), "Tables, Views");
  EXPECT_EQ(TdbcObjectTypeSet().GetObjectNames(), "");
  const TdbObjectInfo *viewFields = EnsureObjectInfo(otViewFieldList);
  EXPECT_EQ(viewFields->Name(), "Fields");
  EXPECT_EQ(viewFields->InternalName, "ViewFields");
  EXPECT_EQ(EnsureObjectInfo(otTableList)->InternalName, "Tables");
  EXPECT_EQ(EnsureObjectInfo(otEventList)->IconIndex, 138);
  EXPECT_EQ(EnsureObjectInfo(otTableList)->ItemIconIndex, 2); // the table image of the folder

  TCmpOptions options;
  EXPECT_EQ(options.GetItem(otTableList)->FixedName(), "Tables Compare Options");
  EXPECT_EQ(options.GetItem(otTableList)->Name(), "Tables Compare Options");
}

TEST(CompareTexts, ListsKeepOrderAndTheirDuplicateRules) {
  TdbcObjectTypeSet set;
  set.Add({otViewList, otTableList, otViewList});
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set.GetObjectType(0), otViewList);
  EXPECT_TRUE(set.InSet(otTableList));
  TdbcPropertiesList props;
  props.Add(piName);
  props.Add(piName);
  EXPECT_EQ(props.Count(), 2);
}

TEST(CompareTexts, WithoutAClassDescriptionsAreEmpty) {
  SetCompareInfoProviders(nullptr);
  const TdbObjectInfo *info = EnsureObjectInfo(otTableList);
  EXPECT_TRUE(info->Name().isEmpty());
  EXPECT_EQ(info->IconIndex, -1);
  EXPECT_EQ(info->ItemIconIndex, -1);
  EXPECT_TRUE(EnsurePropertyInfo(piComment)->Name().isEmpty());
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  EXPECT_EQ(EnsureObjectInfo(otTableList)->Name(), "Tables");
}

TEST(CompareTexts, InstallingTheSameClassAgainKeepsTheDescriptions) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  const TdbcPropertyInfo *before = EnsurePropertyInfo(piComment);
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  EXPECT_EQ(EnsurePropertyInfo(piComment), before);
  // another class gives new descriptions; the old one stays readable
  SetCompareInfoProviders(&TBaseCompareConsts::staticMetaObject);
  EXPECT_EQ(before->Name(), "Comment");
  EXPECT_EQ(PropName(piComment), "Description");
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
}

// Two comparisons build their options and read their texts while a third
// thread installs the texts again and again.
TEST(CompareTexts, ComparisonsInThreadsSurviveRepeatedInstallation) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  auto compare = [&] {
    for (int round = 0; round < 200; ++round) {
      TCmpDatabase source(QStringLiteral("s")), target(QStringLiteral("t"));
      source.AddTable(QStringLiteral("a"), QStringLiteral("x"));
      target.AddTable(QStringLiteral("a"), QStringLiteral("y"));
      TCmpOptions options;
      auto root = TdbcDatabaseItem::Make<TCmpDatabaseItem>(&source, &target, &options);
      root->SubCollections()->GetItem(0)->MatchItems();
      root->Compare();
      const QString props = root->SubCollections()->GetItem(0)->GetItem(0)->DiffPropertiesListStr();
      if (props != "Comment" && props != "Description")
        ++bad;
      for (int i = 0; i < options.Count(); ++i)
        for (int j = 0; j < options.Get(i)->Count(); ++j)
          if (options.Get(i)->GetItem(j)->DefaultName().isEmpty())
            ++bad;
    }
  };
  std::thread installer([&] {
    for (int i = 0; !done; ++i)
      SetCompareInfoProviders(i % 2 ? &TBaseCompareConsts::staticMetaObject
                                    : &TMyCompareConsts::staticMetaObject);
  });
  std::thread first(compare), second(compare);
  first.join();
  second.join();
  done = true;
  installer.join();
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  EXPECT_EQ(bad.load(), 0);
}

} // namespace

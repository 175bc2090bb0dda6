/*
 * Checks the auto-correction dictionary: when it is imported into the registry, how it becomes a
 * replace list and how it is copied. The import tests first prepare the registry, because Init
 * decides by the keys it finds whether to write the built-in dictionary. The replace-list test
 * builds its substitutions in memory without Init or Load, so its results depend on the objects
 * alone.
 */
#include "EditorSettingsFixture.h"

namespace {

// The application key exists (the program has settings), the dictionary not.
void CreateAppKey() {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly"), true));
  reg.WriteString(QStringLiteral("Version"), QStringLiteral("1.0.0.0"));
}

} // namespace

TEST_F(EditorSettingsTest, TheBuiltInDictionaryGivesOneSortedLinePerMisprint) {
  CreateAppKey();
  TEditorProperties editor;
  InitEditor(editor); // imports the dictionary and reads its names
  EXPECT_EQ(editor.AutoCorrection()->Count(), 44);
  Load(editor); // the misprints arrive with the full load
  TEditorAutoCorrection *ac = editor.AutoCorrection();
  EXPECT_EQ(ac->Mode(), scmdHighlight);
  EXPECT_TRUE(ac->IgnoreCase());
  EXPECT_TRUE(ac->MaintainCase());
  EXPECT_FALSE(ac->CaseConsistancy());

  TStringList list;
  ac->FillList(&list);
  // Each misprint gets a line of its own, which is how 44 substitutions make 167 lines.
  ASSERT_EQ(list.Count(), 167);
  EXPECT_GE(list.IndexOf(QStringLiteral("laias = alias")), 0);
  EXPECT_GE(list.IndexOf(QStringLiteral("niner = inner")), 0);
  // Comparing each line with the one before it proves the whole order; case is ignored, as in the
  // list's own sorting.
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LE(list[i - 1].compare(list[i], Qt::CaseInsensitive), 0) << i;
  const TMisprints *alias = ac->GetSubstitution(0)->Misprints();
  ASSERT_EQ(alias->Count(), 4);
  EXPECT_EQ(alias->GetItems(3)->Name(), QStringLiteral("alisa"));

  ac->SetSeparator(QStringLiteral("=="));
  // The list still holds the earlier lines and is filled again without a Clear. FillList adds the
  // spaces around the separator itself.
  ac->FillList(&list);
  EXPECT_GE(list.IndexOf(QStringLiteral("sa == as")), 0);
}

TEST_F(EditorSettingsTest, ReplaceListLinesFollowTheMisprintsInUse) {
  TEditorAutoCorrection ac;
  TSubstitution *select = ac.Substitutions()->Add();
  select->SetName(QStringLiteral("select"));
  for (const char *m : {"slect", "selcet"}) {
    TMisprint *misprint = select->Misprints()->Add();
    misprint->SetName(QLatin1String(m));
    // Ignored misprints give no line, and as both of select's are ignored, select is absent from
    // the list altogether.
    misprint->SetIgnore(true);
  }
  // A substitution that has no misprints is listed by its bare name.
  ac.Substitutions()->Add()->SetName(QStringLiteral("Zebra"));
  TSubstitution *from = ac.Substitutions()->Add();
  from->SetName(QStringLiteral("from"));
  from->Misprints()->Add()->SetName(QStringLiteral("form"));

  TStringList list;
  ac.FillList(&list);
  // form comes before Zebra because case is ignored; by character code the capital Z would come
  // first.
  EXPECT_EQ(list.ToStringList(), QStringList({"form = from", "Zebra"}));
  ac.FillList(nullptr); // nothing to fill

  // a list that cannot sort keeps the dictionary's order
  class TPlainStrings : public TStrings {
  public:
    int Count() const override { return int(FLines.size()); }
    QString Get(int Index) const override { return FLines.at(Index); }
    void Insert(int Index, const QString &S) override { FLines.insert(Index, S); }
    void Delete(int Index) override { FLines.removeAt(Index); }
    void Clear() override { FLines.clear(); }
    QStringList FLines;
  } plain;
  ac.FillList(&plain);
  EXPECT_EQ(plain.FLines, QStringList({"Zebra", "form = from"}));

  // Substitutions are looked up without regard to case, misprints with it, as Slect below shows.
  EXPECT_EQ(ac.Substitutions()->IndexOf(QStringLiteral("SELECT")), 0);
  EXPECT_EQ(ac.Substitutions()->IndexOf(QStringLiteral("zebra")), 1);
  EXPECT_EQ(ac.Substitutions()->IndexOf(QStringLiteral("where")), -1);
  EXPECT_EQ(select->Misprints()->IndexOf(QStringLiteral("slect")), 0);
  EXPECT_EQ(select->Misprints()->IndexOf(QStringLiteral("Slect")), -1);
  // Valid indices are 0 to 2 here; on either side of them the answer is null, not an exception.
  EXPECT_EQ(ac.GetSubstitution(3), nullptr);
  EXPECT_EQ(ac.GetSubstitution(-1), nullptr);
  ac.SetSubstitution(7, from); // out of range: nothing

  TEditorAutoCorrection copy;
  copy.Assign(&ac);
  // Renaming the source's misprint after the copy shows that the copy owns separate misprints.
  from->Misprints()->GetItems(0)->SetName(QStringLiteral("frmo"));
  EXPECT_EQ(copy.GetSubstitution(2)->Misprints()->GetItems(0)->Name(), QStringLiteral("form"));
}

TEST_F(EditorSettingsTest, AnExistingDictionaryKeyIsLeftAloneEvenWhenEmpty) {
  CreateAppKey();
  {
    TRegistry reg;
    ASSERT_TRUE(
        reg.OpenKey(QLatin1Char('\\') + Editor2Key() + QStringLiteral("\\AutoCorrection"), true));
  }
  TEditorAutoCorrection ac;
  ac.Init();
  // The key holds nothing, yet its presence is enough to stop the import: no Substitutions key
  // appears under it.
  EXPECT_EQ(ac.Count(), 0);
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(QLatin1Char('\\') + Editor2Key() +
                             QStringLiteral("\\AutoCorrection\\Substitutions")));
}

TEST_F(EditorSettingsTest, WithoutTheApplicationKeyNothingIsImported) {
  TEditorAutoCorrection ac;
  ac.Init();
  // Init must leave no trace either: the application key is still missing afterwards.
  EXPECT_EQ(ac.Count(), 0);
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Vantix\\Tessaly")));
}

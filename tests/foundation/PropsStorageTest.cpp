/*
 * Checks how properties become section, item and value texts and how they are read back, with maps
 * in memory in place of a real store. TPropsStorage reaches its store through callbacks for
 * reading, writing and erasing, so the tests can look at the stored texts and alter them between
 * storing and loading. Section and prefix form the names, and the object set last is the one that
 * is stored or loaded. Later tests cover lists that name properties of several components and the
 * sorted property list behind the lookups.
 */
#include "StorageFixture.h"

#include "foundation/storage/PropsStorage.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// An in-memory section store behind the three callbacks.
struct TMemorySections {
  // Section name, then item name, then text.
  QMap<QString, QMap<QString, QString>> Data;
  QStringList Erased;

  // The callbacks hold a pointer to this object, so it must stay where it is and outlive the
  // storage's use of them. The tests declare it before the storage for that reason.
  void Attach(TPropsStorage &s) {
    s.OnReadString = [this](const QString &sec, const QString &item, const QString &def) {
      // The default is returned for a missing item only; an item stored with an empty text comes
      // back empty.
      const auto it = Data.find(sec);
      if (it == Data.end() || !it->contains(item))
        return def;
      return it->value(item);
    };
    s.OnWriteString = [this](const QString &sec, const QString &item, const QString &value) {
      Data[sec][item] = value;
    };
    s.OnEraseSection = [this](const QString &sec) {
      Erased << sec;
      Data.remove(sec);
    };
  }
};

// Has one property of each sort the list test needs: a plain number, a reference to another
// component, and an object of its own. Font has no setter, so loading can only fill the existing
// object. Buddy is a borrowed pointer that the panel does not delete. Q_OBJECT in a source file is
// why the .moc file is included at the end.
class TPanel : public TComponent {
  Q_OBJECT
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(TComponent *Buddy READ Buddy WRITE SetBuddy)
  Q_PROPERTY(TGridOptions *Font READ Font)
public:
  explicit TPanel(QObject *owner = nullptr) : TComponent(owner), FFont(new TGridOptions(this)) {}
  int Height() const { return FHeight; }
  void SetHeight(int v) { FHeight = v; }
  TComponent *Buddy() const { return FBuddy; }
  void SetBuddy(TComponent *v) { FBuddy = v; }
  TGridOptions *Font() const { return FFont; }

private:
  int FHeight = 10;
  TComponent *FBuddy = nullptr;
  TGridOptions *FFont;
};

} // namespace

TEST(PropsStorage, TextsOfEveryKindRoundTrip) {
  TMemorySections mem;
  TTestSettings s;
  s.FillWithValues();
  // The blanks are there to show that the text loses them on its way through the store.
  s.SetName(QStringLiteral(" a "));
  TPropsStorage st;
  mem.Attach(st);
  st.SetSection(QStringLiteral("Form"));
  st.SetPrefix(QStringLiteral("Opt_"));
  st.SetAObject(&s);
  TStringList names;
  names.SetCommaText(QStringLiteral(
      "Count,Letter,Mode,Enabled,Ratio,Scale,Name,Options,Big,History,Columns,Grid,Unknown"));
  st.StoreProperties(&names);
  const auto &form = mem.Data[QStringLiteral("Form")];
  // The item name is the prefix followed by the property name.
  EXPECT_EQ(form.value(QStringLiteral("Opt_Count")), QStringLiteral("-42"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Letter")), QStringLiteral("Q"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Mode")), QStringLiteral("vmTree"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Enabled")), QStringLiteral("False"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Ratio")), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Scale")), QStringLiteral("0.3")); // 7 digits for single
  EXPECT_EQ(form.value(QStringLiteral("Opt_Name")), QStringLiteral("a"));    // trimmed
  EXPECT_EQ(form.value(QStringLiteral("Opt_Options")), QStringLiteral("[opConfirm,opColor]"));
  EXPECT_EQ(form.value(QStringLiteral("Opt_Big")), QStringLiteral("1234567890123"));
  // A collection is split up: its count stands in the main section, and its items in a section of
  // their own, as Item1_Caption below.
  EXPECT_EQ(form.value(QStringLiteral("Opt_Columns.Count")), QStringLiteral("3"));
  // A nested object gets no section. Its property name is appended to the outer one: Opt_, Grid,
  // RowHeight.
  EXPECT_EQ(form.value(QStringLiteral("Opt_GridRowHeight")), QStringLiteral("25"));
  // A string list has its own section, named after section, prefix and property. It holds a count
  // and items numbered from 0, so Item3 is the last of four.
  const auto &history = mem.Data[QStringLiteral("Form.Opt_History")];
  EXPECT_EQ(history.value(QStringLiteral("Count")), QStringLiteral("4"));
  EXPECT_EQ(history.value(QStringLiteral("Item3")), QStringLiteral("\"q\""));
  EXPECT_EQ(mem.Data[QStringLiteral("Form.Opt_Columns")].value(QStringLiteral("Item1_Caption")),
            QStringLiteral("Name"));

  TTestSettings back;
  st.SetAObject(&back);
  {
    // The format settings are shared by the process. They are copied first and put back straight
    // after loading, ahead of the checks, so that no later code works with a decimal comma.
    TFormatSettings saved = FormatSettings;
    ChangeFormatSettings()->DecimalSeparator =
        QLatin1Char(','); // floats read with "." in any locale
    st.LoadProperties(&names);
    *ChangeFormatSettings() = saved;
  }
  EXPECT_EQ(back.Count(), -42);
  EXPECT_EQ(back.Letter(), 'Q');
  EXPECT_EQ(back.Mode(), TTestSettings::vmTree);
  EXPECT_FALSE(back.Enabled());
  // The value comes back with the 15 digits of its text, so it is compared with those digits.
  EXPECT_DOUBLE_EQ(back.Ratio(), 0.333333333333333);
  EXPECT_FLOAT_EQ(back.Scale(), 0.3f);
  EXPECT_EQ(back.Name(), QStringLiteral("a"));
  EXPECT_EQ(back.Options(), s.Options());
  EXPECT_EQ(back.Big(), 1234567890123);
  EXPECT_EQ(back.History()->ToStringList(), s.History()->ToStringList());
  ASSERT_EQ(back.Columns()->Count(), 3);
  EXPECT_EQ(back.Columns()->Item(2)->Width(), 120);
  EXPECT_EQ(back.Grid()->RowHeight(), 25);
}

TEST(PropsStorage, SetTextsAndUnreadableTextsKeepValues) {
  TMemorySections mem;
  TTestSettings s;
  TPropsStorage st;
  mem.Attach(st);
  st.SetSection(QStringLiteral("F"));
  st.SetAObject(&s);
  s.SetOptions({});
  TPropInfoList list(&s, PropsStorageKinds);
  // Find ignores letter case, while the item is stored under the property's own spelling,
  // "Options".
  st.StoreAnyProperty(list.Find(QStringLiteral("options")));
  EXPECT_EQ(mem.Data[QStringLiteral("F")].value(QStringLiteral("Options")), QStringLiteral("[]"));
  mem.Data[QStringLiteral("F")][QStringLiteral("Options")] =
      QStringLiteral("[opSound, opautosave,zz]");
  mem.Data[QStringLiteral("F")][QStringLiteral("Count")] = QStringLiteral("abc");
  mem.Data[QStringLiteral("F")][QStringLiteral("Ratio")] = QStringLiteral("n/a");
  mem.Data[QStringLiteral("F")][QStringLiteral("Mode")] = QStringLiteral("vmUnknown");
  // A value other than the initial one, so that the check below can tell a kept value from a reset
  // one.
  s.SetRatio(4.5);
  st.LoadAnyProperty(list.Find(QStringLiteral("Options")));
  st.LoadAnyProperty(list.Find(QStringLiteral("Count")));
  st.LoadAnyProperty(list.Find(QStringLiteral("Ratio")));
  st.LoadAnyProperty(list.Find(QStringLiteral("Mode")));
  // Blanks and letter case in the set text do not matter, and the unknown name zz is dropped
  // without spoiling the others.
  EXPECT_EQ(s.Options(),
            TTestSettings::TOptions(TTestSettings::opSound | TTestSettings::opAutoSave));
  EXPECT_EQ(s.Count(), 0);          // not a number gives 0
  EXPECT_DOUBLE_EQ(s.Ratio(), 4.5); // not a number keeps the value
  EXPECT_EQ(s.Mode(), TTestSettings::vmList);
  // an emptied string list is not written as empty: its section is erased
  s.History()->Add(QStringLiteral("x"));
  st.StoreAnyProperty(list.Find(QStringLiteral("History")));
  s.History()->Clear();
  st.StoreAnyProperty(list.Find(QStringLiteral("History")));
  EXPECT_FALSE(mem.Data.contains(QStringLiteral("F.History")));
  s.History()->Add(QStringLiteral("keep"));
  // There is no stored section any more, so loading leaves the list alone instead of emptying it.
  st.LoadAnyProperty(list.Find(QStringLiteral("History")));
  EXPECT_EQ(s.History()->ToStringList(), QStringList({"keep"}));
}

TEST(PropsStorage, CollectionCountDecidesWhetherItemsAreRecreated) {
  TMemorySections mem;
  TTestSettings s;
  s.FillWithValues();
  TPropsStorage st;
  mem.Attach(st);
  st.SetSection(QStringLiteral("F"));
  st.SetAObject(&s);
  TPropInfoList list(&s, PropsStorageKinds);
  st.StoreAnyProperty(list.Find(QStringLiteral("Columns")));
  // The pointer is kept to tell later whether the item is still the same object or a new one with
  // equal values.
  TColumnItem *first = s.Columns()->Item(0);
  first->SetWidth(1);
  st.LoadAnyProperty(list.Find(QStringLiteral("Columns")));
  EXPECT_EQ(s.Columns()->Item(0), first); // equal count: loaded in place
  EXPECT_EQ(first->Width(), 40);
  // Now there are four columns against a stored count of 3, so the items are made anew. The
  // pointer in first must not be used after the next load.
  s.Columns()->AddColumn(QStringLiteral("more"), 5);
  st.LoadAnyProperty(list.Find(QStringLiteral("Columns")));
  ASSERT_EQ(s.Columns()->Count(), 3);
  EXPECT_EQ(s.Columns()->Item(2)->Caption(), QStringLiteral("Note"));
}

TEST(PropsStorage, StoredListsNameComponentsAndDropBrokenEntries) {
  TMemorySections mem;
  TComponent form;
  form.SetName(QStringLiteral("fmMain"));
  auto *panel = new TPanel(&form);
  panel->SetName(QStringLiteral("Panel1"));
  auto *other = new TComponent(&form);
  other->SetName(QStringLiteral("Splitter1"));
  panel->SetBuddy(other);
  panel->SetHeight(120);
  panel->Font()->SetRowHeight(3);
  // An entry is "Component.Property" with the component attached as its object. Three entries are
  // broken on purpose: one lacks the property, one the component name, and one the attached
  // object.
  TStringList stored;
  stored.AddObject(QStringLiteral("Panel1 . Height"), panel);
  stored.AddObject(QStringLiteral("Panel1.Buddy"), panel);
  stored.AddObject(QStringLiteral("Panel1.Font"), panel);
  stored.AddObject(QStringLiteral("Panel1"), panel);
  stored.AddObject(QStringLiteral(".Width"), panel);
  stored.Add(QStringLiteral("Ghost.Height")); // no component attached
  TPropsStorage st;
  mem.Attach(st);
  st.SetSection(QStringLiteral("fmMain"));
  st.StoreObjectsProps(&form, &stored);
  // Storing tidies the caller's list itself: blanks around the dot go, and the three broken
  // entries are removed.
  EXPECT_EQ(stored.ToStringList(), QStringList({"Panel1.Height", "Panel1.Buddy", "Panel1.Font"}));
  const auto &sec = mem.Data[QStringLiteral("fmMain")];
  EXPECT_EQ(sec.value(QStringLiteral("Panel1_Height")), QStringLiteral("120"));
  // A reference is stored as the name of the component it points to, so a component needs a name
  // to be found again.
  EXPECT_EQ(sec.value(QStringLiteral("Panel1_Buddy")), QStringLiteral("Splitter1"));
  EXPECT_EQ(sec.value(QStringLiteral("Panel1_FontRowHeight")), QStringLiteral("3"));
  // The storage lets go of the last component when it is done, so no pointer to it stays behind.
  EXPECT_EQ(st.AObject(), nullptr);

  // Changes all three values, so that the checks after loading can pass only if the stored ones
  // came back.
  panel->SetHeight(1);
  panel->SetBuddy(nullptr);
  panel->Font()->SetRowHeight(0);
  st.LoadObjectsProps(&form, &stored);
  EXPECT_EQ(panel->Height(), 120);
  EXPECT_EQ(panel->Buddy(), other);
  EXPECT_EQ(panel->Font()->RowHeight(), 3);

  // a reference to another window's component names that window
  TComponent otherForm;
  otherForm.SetName(QStringLiteral("fmOther"));
  auto *remote = new TComponent(&otherForm);
  remote->SetName(QStringLiteral("Edit1"));
  // The component belongs to another owner, so its bare name would not be enough to find it from
  // this form.
  panel->SetBuddy(remote);
  st.StoreObjectsProps(&form, &stored);
  EXPECT_EQ(mem.Data[QStringLiteral("fmMain")].value(QStringLiteral("Panel1_Buddy")),
            QStringLiteral("fmOther.Edit1"));
  panel->SetBuddy(nullptr);
  st.LoadObjectsProps(&form, &stored);
  EXPECT_EQ(panel->Buddy(), nullptr); // the other window is not known
  // The hook is asked for a window by name and answers with the object or null. It ignores letter
  // case, so the lookup may pass the name in any spelling.
  SetFindGlobalComponentHook([&](const QString &name) -> QObject * {
    return name.compare(QLatin1String("FMOTHER"), Qt::CaseInsensitive) == 0 ? &otherForm : nullptr;
  });
  st.LoadObjectsProps(&form, &stored);
  // The hook refers to a local variable of this test and is shared by the process, so it must be
  // removed before the test ends.
  SetFindGlobalComponentHook(nullptr);
  EXPECT_EQ(panel->Buddy(), remote);
  panel->SetBuddy(nullptr);
  st.StoreObjectsProps(&form, &stored);
  EXPECT_EQ(mem.Data[QStringLiteral("fmMain")].value(QStringLiteral("Panel1_Buddy")),
            QStringLiteral("(null)"));
  // Buddy points to something before loading. The null afterwards shows that the stored "(null)"
  // clears a reference and is not passed over as an unknown name.
  panel->SetBuddy(other);
  st.LoadObjectsProps(&form, &stored);
  EXPECT_EQ(panel->Buddy(), nullptr);
}

TEST(PropInfoList, SortedFilteredAndIntersected) {
  TTestSettings s;
  TPropInfoList all(&s, TTypeKinds::All());
  ASSERT_GT(all.Count(), 3);
  // Each name must be strictly smaller than the next without regard to case, which also rules out
  // duplicates.
  for (int i = 1; i < all.Count(); ++i)
    EXPECT_LT(all[i - 1]->Name().compare(all[i]->Name(), Qt::CaseInsensitive), 0);
  TPropInfoList ints(&s, {tkInteger});
  // Big is a whole number too but has another kind, so tkInteger finds Count alone.
  ASSERT_EQ(ints.Count(), 1);
  EXPECT_EQ(ints[0]->Name(), QStringLiteral("Count"));
  EXPECT_NE(all.Find(QStringLiteral("RATIO")), nullptr);
  // The name property that QObject itself declares is left out of the list.
  EXPECT_EQ(all.Find(QStringLiteral("objectName")), nullptr);
  all.Intersect(ints);
  EXPECT_EQ(all.Count(), 1);
  // The entry comes from the other list, so lists built for the same object must agree on what
  // counts as the same property.
  EXPECT_TRUE(all.Contains(ints[0]));
  TPropInfoList none(nullptr, TTypeKinds::All());
  EXPECT_EQ(none.Count(), 0);
}

#include "PropsStorageTest.moc"

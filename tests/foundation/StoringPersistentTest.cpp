/*
 * Checks that registry-backed settings objects report storage trouble through return values and an
 * error text instead of exceptions, and that a movable collection keeps its order and update
 * rules. The storage tests mostly save one object and load a second one from the same key path, so
 * a value can only have arrived through the store. Failures are provoked by pointing an object's
 * Storage at a folder. A failing ASSERT returns at once and skips the key deletion that ends such
 * a test.
 */
#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(RegStoringPersistent, LoadAndSaveNeverRaise) {
  const QString key = QStringLiteral("Software\\TestStoring\\Persistent");
  // A key left behind by an aborted run would make the first Load find stored values, and the
  // default width of 100 would no longer show.
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
  TRegSettings s;
  s.SetKeyPath(key);
  EXPECT_TRUE(s.Load()); // no key: success, nothing changed
  EXPECT_TRUE(s.Loaded());
  EXPECT_EQ(s.Width(), 100);
  s.SetWidth(640);
  s.SetCaption(QStringLiteral("Main"));
  EXPECT_TRUE(s.Save());
  TRegSettings back;
  back.SetKeyPath(key);
  EXPECT_TRUE(back.Load());
  EXPECT_EQ(back.Width(), 640);
  EXPECT_EQ(back.Caption(), QStringLiteral("Main"));

  // a store that cannot be opened: false, not an exception
  QTemporaryDir dir;
  TRegSettings broken;
  broken.SetKeyPath(key);
  broken.Storage().SetStoreFileName(dir.path()); // a folder is no database
  EXPECT_FALSE(broken.Load());
  EXPECT_FALSE(broken.Loaded());
  EXPECT_FALSE(broken.Save());
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
}

TEST(RegStoringComponent, FailuresComeBackAsLastError) {
  const QString key = QStringLiteral("Software\\TestStoring\\Component");
  TTestStoringComponent c;
  c.SetKeyPath(key);
  c.SetLevel(5);
  ASSERT_TRUE(c.Save());
  EXPECT_TRUE(c.LastError().isEmpty());
  EXPECT_FALSE(c.Saving());
  TTestStoringComponent back;
  back.SetKeyPath(key);
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.Level(), 5);
  EXPECT_TRUE(back.SeenLoading); // setters can tell a load from a user change
  EXPECT_FALSE(back.Loading());

  QTemporaryDir dir;
  back.Storage().SetStoreFileName(dir.path());
  EXPECT_FALSE(back.Load());
  EXPECT_FALSE(back.LastError().isEmpty());
  EXPECT_FALSE(back.Save());
  const QString error = back.LastError();
  // The message must name the path that could not be opened, so a user can tell which store
  // failed.
  EXPECT_TRUE(error.contains(dir.path())) << error.toStdString();
  back.Storage().SetStoreFileName(QString());
  EXPECT_TRUE(back.Load());
  // A success clears the text left by the failures before it.
  EXPECT_TRUE(back.LastError().isEmpty());
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
}

TEST(RegStoringComponent, AssignCopiesOnlyTheLocation) {
  TTestStoringComponent a, b;
  a.SetKeyPath(QStringLiteral("Software\\A"));
  a.SetRootKey(HKEY_LOCAL_MACHINE);
  a.SetAutoSave(true);
  a.SetLevel(9);
  b.Assign(&a);
  EXPECT_EQ(b.KeyPath(), QStringLiteral("Software\\A"));
  EXPECT_EQ(b.RootKey(), HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(b.AutoSave());
  // b keeps its own default of 1, not the 9 of a: Assign takes over where to store, not what is
  // stored.
  EXPECT_EQ(b.Level(), 1);
  b.Assign(nullptr);
  EXPECT_EQ(b.KeyPath(), QStringLiteral("Software\\A"));
}

TEST(RegStoringComponent, SaveObjectWritesAnotherObjectUnderAnyKey) {
  const QString key = QStringLiteral("Software\\TestStoring\\Objects\\One");
  TTestStoringComponent c;
  c.SetKeyPath(QStringLiteral("Software\\TestStoring\\Repo"));
  TRegSettings item;
  item.SetWidth(77);
  c.SaveObject(&item, key);
  EXPECT_FALSE(c.Saving());
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Width")), 77);
  // The saving component's own Level must not slip in among the values of the other object.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Level")));
  TRegistry().DeleteKey(QStringLiteral("\\Software\\TestStoring"));
}

TEST(MovableCollection, InsertMoveAndEnumerate) {
  TColumns c;
  for (const char *s : {"a", "b", "c"})
    c.AddColumn(QString::fromLatin1(s), 1);
  int updates = 0;
  c.OnUpdate = [&](TCollectionItem *item) {
    EXPECT_EQ(item, nullptr);
    ++updates;
  };
  static_cast<TColumnItem *>(c.Insert(0))->SetCaption(QStringLiteral("first"));
  // Four items exist by now, so index 7 lies beyond the end and the item is appended.
  static_cast<TColumnItem *>(c.Insert(7))->SetCaption(QStringLiteral("last"));
  QStringList captions;
  auto e = c.GetEnumerator();
  // The enumerator starts before the first item, so MoveNext has to come before Current.
  EXPECT_EQ(e->Index(), -1);
  while (e->MoveNext()) {
    if (captions.isEmpty()) {
      EXPECT_EQ(e->Index(), 0);
    }
    captions << static_cast<TColumnItem *>(e->Current())->Caption();
  }
  EXPECT_EQ(captions, QStringList({"first", "a", "b", "c", "last"}));
  updates = 0;
  // Moving an item onto itself and moving from a negative index are both ignored without an
  // update.
  c.Move(2, 2);
  c.Move(-1, 0);
  EXPECT_EQ(updates, 0);
  // One move gives one update: first, a, b, c, last becomes first, last, a, b, c.
  c.Move(4, 1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(c.Item(1)->Caption(), QStringLiteral("last"));
  // Index 5 is one past the last of five items; a bad target raises, unlike the negative source
  // above.
  EXPECT_THROW(c.Move(0, 5), EListError);
}

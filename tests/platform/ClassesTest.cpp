/*
 * Checks the string list, collection, component and persistent classes by calling them and
 * comparing the results with fixed expectations. Each test builds its own objects, so no state
 * passes from one test to another and they can run in any order. The string list tests mostly send
 * items out as text or a file and read them back, so writer and reader are held to the same rules.
 * The collection tests need items of a known class, which TTestItem supplies and Captions reads
 * back in order.
 */
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(StringList, CommaTextQuotesOnlyWhatNeedsIt) {
  TStringList l;
  l.SetStrings({QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d,e"),
                QStringLiteral("say \"hi\""), QString(), QStringLiteral("tab\there")});
  // A blank, comma, quote or tab forces quotes, and a quote inside is doubled. The empty item
  // among others needs none, because the two commas around it already mark it.
  EXPECT_EQ(l.CommaText(), QStringLiteral("a,\"b c\",\"d,e\",\"say \"\"hi\"\"\",,\"tab\there\""));
  TStringList one;
  one.Add(QString());
  // A single empty item has no comma to show it, so it is written as a pair of quotes; otherwise
  // it would look the same as an empty list, whose text is empty.
  EXPECT_EQ(one.CommaText(), QStringLiteral("\"\""));
  TStringList none;
  EXPECT_EQ(none.CommaText(), QString());
}

TEST(StringList, CommaTextReadsTheRulesOfTheReader) {
  // Outside quotes a blank separates items just as a comma does, and blanks around a comma are
  // dropped: "a b" gives two items, "a,,b" three. A trailing comma adds an empty item, and an
  // unclosed quote runs to the end of the text.
  struct {
    const char *text;
    QStringList lines;
  } cases[] = {
      {"a,b", {"a", "b"}},
      {"  a , b ", {"a", "b"}},
      {"a b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"open", {"open"}},
      {"", {}},
  };
  for (const auto &c : cases) {
    TStringList l;
    l.SetCommaText(QString::fromUtf8(c.text));
    EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
  }
  // round trip
  TStringList src, dst;
  // Each item would come back changed if written carelessly: the leading blank would be skipped,
  // the empty item lost and the lone quote taken as an opening one.
  src.SetStrings({QStringLiteral(" lead"), QStringLiteral("ünï"), QString(), QStringLiteral("\"")});
  dst.SetCommaText(src.CommaText());
  EXPECT_EQ(dst.ToStringList(), src.ToStringList());
}

TEST(StringList, CommaTextKeepsANulCharacterInItsItem) {
  // The character is joined in at run time and the cases hold QString, since a plain C string
  // would end at it. The reader must take it neither for the end of the text nor for a blank to
  // skip.
  const QChar nul(0);
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {QStringLiteral("a") + nul + QStringLiteral("b"), {QStringLiteral("a") + nul + "b"}},
      {QString(nul), {QString(nul)}},
      {QStringLiteral("a, ") + nul, {QStringLiteral("a"), QString(nul)}},
      {nul + QStringLiteral(",\"x\""), {QString(nul), QStringLiteral("x")}},
  };
  for (const auto &c : cases) {
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(l.ToStringList(), c.lines);
    TStringList back;
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(back.ToStringList(), c.lines);
  }
}

TEST(StringList, DelimitedTextWithStrictDelimiterKeepsBlanks) {
  TStringList l;
  l.SetDelimiter(QLatin1Char(';'));
  l.SetQuoteChar(QLatin1Char('\''));
  // In strict mode only the delimiter separates, so "a b" stays one item and is written without
  // quotes, while "c;d" still needs them.
  l.SetStrictDelimiter(true);
  l.SetDelimitedText(QStringLiteral("a b;'c;d';;e"));
  EXPECT_EQ(l.ToStringList(), QStringList({"a b", "c;d", "", "e"}));
  EXPECT_EQ(l.DelimitedText(), QStringLiteral("a b;'c;d';;e"));
  // The items stay as they were; only the writing changes, and the blank in "a b" now calls for
  // quotes.
  l.SetStrictDelimiter(false);
  EXPECT_EQ(l.DelimitedText(), QStringLiteral("'a b';'c;d';;e"));
  // CommaText ignores the list's own delimiter and quote
  EXPECT_EQ(l.CommaText(), QStringLiteral("\"a b\",c;d,,e"));
}

TEST(StringList, TextUsesCrLfAndReadsAnyLineBreak) {
  TStringList l;
  // CR LF counts as one break, not two, and the break at the end closes "d" without adding an
  // empty fifth line.
  l.SetText(QStringLiteral("a\r\nb\nc\rd\r\n"));
  EXPECT_EQ(l.ToStringList(), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(l.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  l.SetText(QStringLiteral("x\n\ny"));
  EXPECT_EQ(l.ToStringList(), QStringList({"x", "", "y"}));
}

TEST(StringList, NamesAndValues) {
  TStringList l;
  l.Add(QStringLiteral("Host=localhost"));
  l.Add(QStringLiteral("Port=3306"));
  l.Add(QStringLiteral("novalue"));
  EXPECT_EQ(l.IndexOfName(QStringLiteral("PORT")), 1);
  EXPECT_EQ(l.Values(QStringLiteral("host")), QStringLiteral("localhost"));
  EXPECT_EQ(l.Names(2), QString());
  EXPECT_EQ(l.ValueFromIndex(1), QStringLiteral("3306"));
  // A known name has its line replaced in place, here at index 1; an unknown one, such as User
  // below, is appended.
  l.SetValues(QStringLiteral("Port"), QStringLiteral("3307"));
  EXPECT_EQ(l.Get(1), QStringLiteral("Port=3307"));
  l.SetValues(QStringLiteral("User"), QStringLiteral("root"));
  EXPECT_EQ(l.Get(3), QStringLiteral("User=root"));
  // An empty value removes the whole line instead of leaving "Host=", so four lines become three
  // and the later ones move up.
  l.SetValues(QStringLiteral("Host"), QString());
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.IndexOfName(QStringLiteral("Host")), -1);
}

TEST(StringList, SortedListHonoursDuplicatesAndCase) {
  TStringList l;
  l.SetSorted(true);
  // "apple" equals "Apple" when case is ignored, and duplicates are dropped by default, so three
  // items remain and the first spelling wins.
  for (const char *s : {"pear", "Apple", "banana", "apple"})
    l.Add(QString::fromLatin1(s));
  EXPECT_EQ(l.ToStringList(), QStringList({"Apple", "banana", "pear"}));
  int i = -1;
  EXPECT_TRUE(l.Find(QStringLiteral("BANANA"), i));
  EXPECT_EQ(i, 1);
  // When nothing matches, the index is where the text would go: "cherry" belongs after "banana" at
  // 1, hence 2.
  EXPECT_FALSE(l.Find(QStringLiteral("cherry"), i));
  EXPECT_EQ(i, 2);
  // A position chosen by the caller could break the order that Find relies on, so a sorted list
  // refuses it.
  EXPECT_THROW(l.Insert(0, QStringLiteral("x")), EStringListError);
  l.SetDuplicates(dupError);
  try {
    l.Add(QStringLiteral("PEAR"));
    FAIL();
  } catch (const EStringListError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
  }
  l.SetDuplicates(dupAccept);
  l.Add(QStringLiteral("pear"));
  EXPECT_EQ(l.Count(), 4);
  TStringList cs;
  cs.SetCaseSensitive(true);
  cs.SetSorted(true);
  cs.Add(QStringLiteral("b"));
  cs.Add(QStringLiteral("B"));
  EXPECT_EQ(cs.Count(), 2);
  EXPECT_EQ(cs.IndexOf(QStringLiteral("b")), 1);
}

TEST(StringList, ObjectsChangeEventsAndBounds) {
  TStringList l;
  int changes = 0;
  l.OnChange = [&](QObject *sender) {
    EXPECT_EQ(sender, &l);
    ++changes;
  };
  // These live on the stack, so the list may hold their addresses but must not delete them.
  QObject a, b;
  l.AddObject(QStringLiteral("a"), &a);
  l.AddObject(QStringLiteral("b"), &b);
  EXPECT_EQ(changes, 2);
  // Changes between BeginUpdate and EndUpdate are reported once at the end: the count stays 2
  // through the delete and the insert, then becomes 3.
  l.BeginUpdate();
  l.Delete(0);
  l.Insert(0, QStringLiteral("z"));
  EXPECT_EQ(changes, 2);
  l.EndUpdate();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(l.Objects(0), nullptr);
  EXPECT_EQ(l.IndexOfObject(&b), 1);
  l.Exchange(0, 1);
  EXPECT_EQ(l.Objects(0), &b);
  EXPECT_THROW(l.Get(5), EStringListError);
  try {
    l.Delete(-1);
  } catch (const EStringListError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (-1)"));
  }
  TStringList copy;
  copy.Assign(&l);
  EXPECT_EQ(copy.ToStringList(), l.ToStringList());
  EXPECT_EQ(copy.Objects(0), &b);
}

TEST(StringList, FilesKeepTheirEncoding) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lines.txt"));
  TStringList l;
  l.SetStrings({QStringLiteral("grüße"), QStringLiteral("€")});
  l.SaveToFile(path, TEncoding::Unicode());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The little-endian UTF-16 mark must come first, because LoadFromFile below is given no encoding
  // and has to find it from the file.
  EXPECT_TRUE(f.readAll().startsWith("\xFF\xFE"));
  TStringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.ToStringList(), l.ToStringList());
  // a file without a byte-order mark that is not UTF-8 reads as Latin-1
  QFile raw(dir.filePath(QStringLiteral("latin1.txt")));
  ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
  raw.write("caf\xE9\r\n");
  // Closing flushes the buffered bytes; without it the load could find an empty file.
  raw.close();
  back.LoadFromFile(raw.fileName());
  EXPECT_EQ(back.Get(0), QStringLiteral("café"));
  EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
}

namespace {

class TTestItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  QString Caption;
  // A source of another class goes to the base, which decides what to do with it.
  void Assign(TPersistent *Source) override {
    if (auto *s = dynamic_cast<TTestItem *>(Source)) {
      Caption = s->Caption;
      return;
    }
    TCollectionItem::Assign(Source);
  }
};

// The cast is unchecked, so the collection must have been created with TTestItem as its item
// class.
QStringList Captions(const TCollection &c) {
  QStringList out;
  for (TCollectionItem *item : c)
    out << static_cast<TTestItem *>(item)->Caption;
  return out;
}

} // namespace

TEST(Collection, AddInsertMoveDeleteAndUpdates) {
  TCollection c(CollectionItemClassOf<TTestItem>());
  int updates = 0;
  // Caption is a plain field and reports nothing, so the three updates counted below come from the
  // three Add calls alone.
  c.OnUpdate = [&](TCollectionItem *) { ++updates; };
  for (const char *s : {"a", "b", "c"})
    static_cast<TTestItem *>(c.Add())->Caption = QString::fromLatin1(s);
  EXPECT_EQ(updates, 3);
  auto *x = static_cast<TTestItem *>(c.Insert(1));
  x->Caption = QStringLiteral("x");
  EXPECT_EQ(Captions(c), QStringList({"a", "x", "b", "c"}));
  EXPECT_EQ(x->Index(), 1);
  // The index is the item's place after the move, so 3 is the last valid one for four items and 9
  // is refused.
  x->SetIndex(3);
  EXPECT_EQ(Captions(c), QStringList({"a", "b", "c", "x"}));
  EXPECT_THROW(x->SetIndex(9), EListError);
  updates = 0;
  c.BeginUpdate();
  c.Delete(0);
  // Deleting an item directly also takes it out of its collection. "a" went in the line before, so
  // this one is "b", and "c" and "x" remain.
  delete c.Items(0);
  EXPECT_EQ(updates, 0);
  c.EndUpdate();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Captions(c), QStringList({"c", "x"}));
  EXPECT_EQ(c.FindItemID(x->ID()), x);
  TCollection copy(CollectionItemClassOf<TTestItem>());
  copy.Assign(&c);
  EXPECT_EQ(Captions(copy), Captions(c));
  // The copy has items of its own, so emptying the source leaves them for the enumerator below.
  // From here on x is dangling.
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  // The enumerator starts before the first item, so MoveNext has to succeed before Current is
  // read.
  TCollectionEnumerator e(&copy);
  QStringList seen;
  while (e.MoveNext())
    seen << static_cast<TTestItem *>(e.Current())->Caption;
  EXPECT_EQ(seen, QStringList({"c", "x"}));
}

TEST(Component, OwnerNameFindAndFreeNotification) {
  class TWatcher : public TComponent {
  public:
    using TComponent::TComponent;
    QObject *Removed = nullptr;

  protected:
    void Notification(QObject *c, TOperation op) override {
      if (op == opRemove)
        Removed = c;
    }
  };
  TComponent owner;
  auto *a = new TComponent(&owner);
  a->SetName(QStringLiteral("Panel1"));
  auto *w = new TWatcher(&owner);
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("PANEL1")), a);
  EXPECT_EQ(a->Owner(), &owner);
  w->FreeNotification(a);
  delete a;
  // The pointer is compared as an address only; the object is already gone and must not be
  // dereferenced.
  EXPECT_EQ(w->Removed, a);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("Panel1")), nullptr);
}

TEST(Persistent, AssignWithoutSupportRaises) {
  TStringList l;
  TCollection c(CollectionItemClassOf<TTestItem>());
  try {
    l.Assign(&c);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a TCollection to a TStringList"));
  }
}

// Query layouts of both builders in files and in the registry stand-in:
// the SQL, the places of the boxes and the bend points of the links come
// back; broken files and values give False and raise nothing.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/core/VantixIniFiles.h"

#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The registry stand-in on a file of the test's own. (The settings tests'
// helper cannot be included here: the type-kind words of the query model
// and of the property reader share their spelling.)
class TRegistryFileScope {
public:
  // FDir already exists when the body runs, because members are built before it. The earlier value
  // is read into FOld before the variable is overwritten, so the destructor can put it back.
  TRegistryFileScope() : FOld(qgetenv("TESSALY_REGISTRY")) {
    qputenv("TESSALY_REGISTRY", FDir.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  }
  ~TRegistryFileScope() {
    // Connections are closed first: FDir removes its directory only after this body ends, and a
    // database file that is still open can block that removal on some platforms.
    CloseRegistryConnections();
    qputenv("TESSALY_REGISTRY", FOld);
  }

private:
  // Each scope gets a new directory, so no test sees keys that another one wrote.
  QTemporaryDir FDir;
  QByteArray FOld;
};

struct TLayoutFixture {
  // The columns the host "knows" by table name. A query over any other name gets no dataset.
  std::map<QString, qbtest::Columns> Known;
  // Owns the datasets whose raw pointers the builders receive. Tests declare the fixture before
  // their builders, so the builders are destroyed first and hold no dangling pointer.
  std::vector<std::unique_ptr<tessaly::test::MemoryDataSet>> Sets;

  TLayoutFixture() {
    Known[QStringLiteral("t")] = {{"a", ftInteger}, {"b", ftString}};
    Known[QStringLiteral("u")] = {{"a", ftInteger}, {"c", ftString}};
    Known[QStringLiteral("v")] = {{"a", ftInteger}, {"d", ftInteger}};
    Known[QStringLiteral("w")] = {{"a", ftInteger}, {"e", ftInteger}};
  }
  std::unique_ptr<TMySQLQueryBuilder> Make() {
    auto b = std::make_unique<TMySQLQueryBuilder>();
    b->SetBoxFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The handler captures this, so the fixture must stay where it is and outlive every builder
    // made from it.
    b->OnGetTableFields = [this](const QString &name, TDataSet *&ds, TParams *&) {
      const auto it = Known.find(name);
      if (it == Known.end())
        return;
      // When the vector grows it moves the owning pointers, not the datasets, so pointers handed
      // out earlier stay valid.
      Sets.push_back(qbtest::MakeTable(it->second));
      ds = Sets.back().get();
    };
    b->resize(900, 600);
    // The window is shown and its pending events are handled before a test places boxes, so that
    // late layout work does not mix with the places under test.
    b->show();
    QCoreApplication::processEvents();
    return b;
  }
};

// Gives three pages and four boxes: t and u with one link on the first page, v on the second, w on
// the third. Lists built page by page therefore hold v at index 2.
const QString kThreePages = QStringLiteral(
    "SELECT t.a, u.c FROM t INNER JOIN u ON t.a = u.a UNION ALL SELECT v.a FROM v UNION SELECT "
    "w.a FROM w");

// Places the boxes of every page apart and bends the first link to twelve
// points; returns what a reload must give back.
struct TLayout {
  QList<QRect> Boxes;
  // The bend points of the link (its two anchors at the rows and their
  // stubs are placed again from the boxes).
  QList<QPoint> Points;
};

// Drops two points at each end: twelve points leave the eight at indices 2 to 9. A link of four
// points or fewer has no bends and gives an empty list.
QList<QPoint> BendPoints(TQBLink *Link) {
  const QList<QPoint> &p = Link->Points();
  return p.size() > 4 ? p.mid(2, p.size() - 4) : QList<QPoint>();
}

TLayout Arrange(TFullQueryBuilder *B) {
  TLayout l;
  // Counts on across the pages, so each box gets a place and a width of its own: the first goes to
  // (200, 45) with width 141, the fourth to (710, 120) with width 144. A mix-up between pages
  // would show in the comparison.
  int n = 0;
  for (int p = 0; p < B->QueryBuilderCount(); ++p)
    for (TQBTable *box : B->QueryBuilder(p)->WorkArea()->Tables()) {
      ++n;
      box->SetTopLeft(QPoint(30 + 170 * n, 20 + 25 * n));
      box->SetWidth(140 + n);
    }
  TQBLink *link = B->QueryBuilder(0)->Links()->Link(0);
  // Inserting starts at index 2, behind the first anchor and its stub, and each point follows the
  // one before. The bends run from (250, 300) to (299, 377).
  for (int i = 0; i < 8; ++i)
    link->InsertPoint(2 + i, QPoint(250 + 7 * i, 300 + 11 * i));
  link->SetBoundaryRect();
  // A second pass reads the rectangles back once everything is set, so the expected values are
  // what the boxes really took, not what was asked of them.
  for (int p = 0; p < B->QueryBuilderCount(); ++p)
    for (TQBTable *box : B->QueryBuilder(p)->WorkArea()->Tables())
      l.Boxes << box->BoundsRect();
  l.Points = BendPoints(link);
  return l;
}

// Walks pages and boxes in the same order as Arrange, so the two results can be compared entry by
// entry.
TLayout Current(TFullQueryBuilder *B) {
  TLayout l;
  for (int p = 0; p < B->QueryBuilderCount(); ++p)
    for (TQBTable *box : B->QueryBuilder(p)->WorkArea()->Tables())
      l.Boxes << box->BoundsRect();
  // Without a link the points stay empty, and the comparison with the saved bends fails instead of
  // the test crashing.
  if (TQBLink *link = B->QueryBuilder(0)->Links()->Link(0))
    l.Points = BendPoints(link);
  return l;
}

// Gives an empty text when the file cannot be opened. A check that something is absent would then
// pass by itself, so it needs a check beside it that something is present.
QString FileText(const QString &Name) {
  QFile f(Name);
  // Opened without the text flag, so line ends stay as stored; the checks that look for "\r\n"
  // depend on that.
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  return DecodeTextWithBOM(f.readAll());
}

} // namespace

TEST(QBLayoutStorage, AThreePageQueryComesBackInPlaceFromAFile) {
  TLayoutFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.vqb"));
  auto a = f.Make();
  a->SetSQL(kThreePages);
  ASSERT_EQ(a->QueryBuilderCount(), 3);
  const TLayout saved = Arrange(a.get());
  // Four points of the link's own and the eight inserted ones. This also makes sure that the later
  // comparison is not between two empty lists.
  ASSERT_EQ(a->QueryBuilder(0)->Links()->Link(0)->CountPoints(), 12);
  // The builder's own text is the reference, since it need not be spelled like the text passed to
  // SetSQL.
  const QString sql = a->SQL();
  ASSERT_TRUE(a->SaveToIni(file, true));
  const QString text = FileText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 2 [union all]: v]"))) << text.toStdString();
  // Points are numbered from 0, so 11 is the last of the twelve: the end anchor is written too,
  // although the comparison leaves it out.
  EXPECT_TRUE(text.contains(QStringLiteral("PointX11="))) << text.toStdString();

  // A second builder, so that whatever comes back can only come from the file.
  auto b = f.Make();
  ASSERT_TRUE(b->LoadFromIni(file, true));
  EXPECT_EQ(b->SQL(), sql);
  EXPECT_EQ(b->PageNames(), a->PageNames());
  const TLayout back = Current(b.get());
  EXPECT_EQ(back.Boxes, saved.Boxes);
  EXPECT_EQ(back.Points, saved.Points);

  // Saving without SQL erases the older SQL key.
  ASSERT_TRUE(b->SaveToIni(file, false));
  EXPECT_FALSE(FileText(file).contains(QStringLiteral("SQL="))) << FileText(file).toStdString();
  // Shows that the file was readable and the layout is still in it, which the check for the
  // missing SQL key alone would not prove.
  EXPECT_TRUE(FileText(file).contains(QStringLiteral("[Query 1: t]")));
}

TEST(QBLayoutStorage, AThreePageQueryComesBackInPlaceFromTheRegistry) {
  // Declared first and so destroyed last: the builders are gone before the connections are closed.
  TRegistryFileScope registry;
  TLayoutFixture f;
  const QString key = QStringLiteral("Software\\Vantix\\Tests\\QB");
  auto a = f.Make();
  a->SetSQL(kThreePages);
  const TLayout saved = Arrange(a.get());
  const QString sql = a->SQL();
  ASSERT_TRUE(a->SaveToRegistry(HKEY_CURRENT_USER, key, true));
  {
    TRegistry reg(KEY_READ);
    // The builder takes the key without a leading backslash; the direct reads put one in front to
    // name the path from the root.
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, false));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("SQL")), rdBinary);
    const QByteArray data = reg.ReadBinaryData(QStringLiteral("SQL"));
    // Two bytes for each UTF-16 unit and no closing zero: a query of 100 units is stored as 200
    // bytes.
    EXPECT_EQ(data.size(), sql.size() * 2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()),
                                 data.size() / 2),
              sql);
    reg.CloseKey();
    // Unlike the file's sections, the registry key of a box carries no page name. v is the third
    // box, so its Left is 30 + 170 * 3 = 540.
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key + QStringLiteral("\\Tables\\v"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Left")), saved.Boxes[2].left());
    reg.CloseKey();
    // A link's key joins both ends as table_field, and each point has a subkey with its index.
    // Point11 is the end anchor.
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key + QStringLiteral("\\Links\\t_a-u_a\\Point11"),
                            false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PointX")),
              a->QueryBuilder(0)->Links()->Link(0)->Points()[11].x());
  }
  auto b = f.Make();
  ASSERT_TRUE(b->LoadFromRegistry(HKEY_CURRENT_USER, key, true));
  EXPECT_EQ(b->SQL(), sql);
  const TLayout back = Current(b.get());
  EXPECT_EQ(back.Boxes, saved.Boxes);
  EXPECT_EQ(back.Points, saved.Points);
}

// The key is shared with the window that holds the builder: a new save
// replaces the stored query and boxes but keeps the window's own values.
TEST(QBLayoutStorage, ASaveReplacesTheLayoutAndKeepsTheOtherValuesOfItsKey) {
  TRegistryFileScope registry;
  TLayoutFixture f;
  const QString key = QStringLiteral("Software\\Vantix\\Tests\\QBShared");
  auto a = f.Make();
  a->SetSQL(kThreePages);
  // The first save must leave an SQL value, a box v and a link behind; otherwise the checks for
  // their absence below would prove nothing.
  ASSERT_TRUE(a->SaveToRegistry(HKEY_CURRENT_USER, key, true));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, false));
    reg.WriteBool(QStringLiteral("IsActive"), true);
  }
  // One table and no join, saved without SQL: the query value, the box of v and the whole Links
  // branch have to go.
  a->SetSQL(QStringLiteral("SELECT t.a FROM t"));
  ASSERT_TRUE(a->SaveToRegistry(HKEY_CURRENT_USER, key, false));
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + key, false));
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("IsActive")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("SQL")));
  reg.CloseKey();
  // The box of t is there, so the save wrote the new layout and did not merely clear the old one.
  EXPECT_TRUE(reg.KeyExists(QLatin1Char('\\') + key + QStringLiteral("\\Tables\\t")));
  EXPECT_FALSE(reg.KeyExists(QLatin1Char('\\') + key + QStringLiteral("\\Tables\\v")));
  EXPECT_FALSE(reg.KeyExists(QLatin1Char('\\') + key + QStringLiteral("\\Links")));
}

TEST(QBLayoutStorage, TwoBoxesOfOneTableKeepAPlaceEach) {
  TLayoutFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.vqb"));
  auto a = f.Make();
  a->SetSQL(QStringLiteral("SELECT x.a, y.b FROM t x, t y"));
  QList<TQBTable *> boxes = a->MainQueryBuilder()->WorkArea()->Tables();
  ASSERT_EQ(boxes.size(), 2);
  boxes[0]->SetTopLeft(QPoint(40, 50));
  boxes[1]->SetTopLeft(QPoint(400, 150));
  ASSERT_TRUE(a->SaveToIni(file, true));
  // The table's section (the later box's place) and one per alias.
  const QString text = FileText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 1: t]\r\nLeft=400\r\nTop=150\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 1: x]"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 1: y]"))) << text.toStdString();
  auto b = f.Make();
  ASSERT_TRUE(b->LoadFromIni(file, true));
  boxes = b->MainQueryBuilder()->WorkArea()->Tables();
  ASSERT_EQ(boxes.size(), 2);
  // The alias section wins over the table's: x returns to (40, 50) although the section of t holds
  // (400, 150).
  EXPECT_EQ(boxes[0]->TopLeft(), QPoint(40, 50));
  EXPECT_EQ(boxes[1]->TopLeft(), QPoint(400, 150));

  // A file that names the sections by the table only.
  {
    TVantixIniFile ini(file);
    ini.EraseSection(QStringLiteral("Query 1: x"));
    ini.EraseSection(QStringLiteral("Query 1: y"));
    ini.WriteInteger(QStringLiteral("Query 1: t"), QStringLiteral("Left"), 77);
    ini.WriteInteger(QStringLiteral("Query 1: t"), QStringLiteral("Top"), 88);
  }
  // The same builder still has its boxes at the old places, so (77, 88) can only come from the
  // file. With no alias section left, both boxes fall back to the one of their table.
  ASSERT_TRUE(b->LoadFromIni(file, true));
  for (TQBTable *box : b->MainQueryBuilder()->WorkArea()->Tables())
    EXPECT_EQ(box->TopLeft(), QPoint(77, 88));
}

// A box's section is named by its page and its table, whatever its alias;
// files that named it by the alias are read too.
TEST(QBLayoutStorage, ABoxSectionIsNamedByItsTableAndOlderAliasSectionsAreRead) {
  TLayoutFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.vqb"));
  auto a = f.Make();
  a->SetSQL(QStringLiteral("SELECT c.a FROM t c INNER JOIN u ON c.a = u.a"));
  // Searches by table name because the box's alias is c. It gives null when there is no such box,
  // hence the assertions before each use.
  const auto boxOfT = [](TMySQLQueryBuilder *b) -> TQBTable * {
    for (TQBTable *box : b->MainQueryBuilder()->WorkArea()->Tables())
      if (box->TableName() == QLatin1String("t"))
        return box;
    return nullptr;
  };
  ASSERT_NE(boxOfT(a.get()), nullptr);
  boxOfT(a.get())->SetTopLeft(QPoint(60, 70));
  ASSERT_TRUE(a->SaveToIni(file, true));
  const QString text = FileText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 1: t]\r\nLeft=60\r\nTop=70\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("[Query 1: u]"))) << text.toStdString();
  // Only one box shows t here, so no alias section is needed, unlike with two boxes of one table.
  EXPECT_FALSE(text.contains(QStringLiteral("[Query 1: c]"))) << text.toStdString();
  auto b = f.Make();
  ASSERT_TRUE(b->LoadFromIni(file, true));
  ASSERT_NE(boxOfT(b.get()), nullptr);
  EXPECT_EQ(boxOfT(b.get())->TopLeft(), QPoint(60, 70));
  // The earlier form: the section by the alias.
  {
    TVantixIniFile ini(file);
    // With the table's section gone, only the alias section written next can place the box.
    ini.EraseSection(QStringLiteral("Query 1: t"));
    ini.WriteInteger(QStringLiteral("Query 1: c"), QStringLiteral("Left"), 210);
    ini.WriteInteger(QStringLiteral("Query 1: c"), QStringLiteral("Top"), 220);
  }
  auto c = f.Make();
  ASSERT_TRUE(c->LoadFromIni(file, true));
  ASSERT_NE(boxOfT(c.get()), nullptr);
  EXPECT_EQ(boxOfT(c.get())->TopLeft(), QPoint(210, 220));
}

TEST(QBLayoutStorage, ASingleBuilderFileNamesItsSectionsByAlias) {
  TLayoutFixture f;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("single.vqb"));
  qbtest::TBuilderFixture s;
  // Borrows the column lists of f, which is declared before s and so outlives this handler. The
  // query names only t and u, and both are in the map.
  s.B->OnGetTableFields = [&](const QString &name, TDataSet *&ds, TParams *&) {
    ds = s.Set(f.Known[name]);
  };
  s.B->SetSQL(QStringLiteral("SELECT o.a FROM t o INNER JOIN u ON o.a = u.a"));
  ASSERT_EQ(s.B->Tables()->Count(), 2);
  s.B->Tables()->FindByAlias(QStringLiteral("o"))->SetTopLeft(QPoint(300, 200));
  ASSERT_TRUE(s.B->SaveToIni(file, true));
  EXPECT_TRUE(FileText(file).contains(QStringLiteral("[o]\r\nLeft=300\r\nTop=200\r\n")))
      << FileText(file).toStdString();
  // The full builder reads a single builder's file too.
  auto b = f.Make();
  ASSERT_TRUE(b->LoadFromIni(file, true));
  EXPECT_EQ(b->MainQueryBuilder()->Tables()->FindByAlias(QStringLiteral("o"))->TopLeft(),
            QPoint(300, 200));
  // And the single builder reads it back from the registry as well.
  TRegistryFileScope registry;
  ASSERT_TRUE(s.B->SaveToRegistry(HKEY_CURRENT_USER, QStringLiteral("Software\\QB1"), true));
  // Moved away first, so that (300, 200) afterwards proves the load from the registry and not a
  // box left in place.
  s.B->Tables()->FindByAlias(QStringLiteral("o"))->SetTopLeft(QPoint(10, 10));
  ASSERT_TRUE(s.B->LoadFromRegistry(HKEY_CURRENT_USER, QStringLiteral("Software\\QB1"), true));
  EXPECT_EQ(s.B->Tables()->FindByAlias(QStringLiteral("o"))->TopLeft(), QPoint(300, 200));
}

TEST(QBLayoutStorage, DamagedFilesAndValuesGiveFalse) {
  TRegistryFileScope registry;
  TLayoutFixture f;
  QTemporaryDir dir;
  auto b = f.Make();
  // A file whose SQL cannot be read, a folder, a missing file.
  const QString broken = dir.filePath(QStringLiteral("broken.vqb"));
  {
    TVantixIniFile ini(broken);
    ini.WriteString(QStringLiteral("Diagram properties"), QStringLiteral("SQL"),
                    QStringLiteral("\"\"SELECT FROM WHERE (\"\""));
  }
  // Starts as true, so the check below passes only if the load really returned False.
  bool ok = true;
  EXPECT_NO_THROW(ok = b->LoadFromIni(broken, true));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(b->LoadFromIni(dir.path(), true));
  EXPECT_FALSE(b->LoadFromIni(dir.filePath(QStringLiteral("none.vqb")), true));
  EXPECT_FALSE(b->SaveToIni(dir.path(), true));
  // A registry value "SQL" that is no binary value; a missing key.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\QBBroken"), true));
    // A save stores SQL as binary data; an integer under the same name must be refused without an
    // exception.
    reg.WriteInteger(QStringLiteral("SQL"), 5);
  }
  EXPECT_NO_THROW(ok = b->LoadFromRegistry(HKEY_CURRENT_USER, QStringLiteral("Software\\QBBroken"),
                                           true));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(b->LoadFromRegistry(HKEY_CURRENT_USER, QStringLiteral("Software\\Nothing"), true));
  // The builder still works.
  b->SetSQL(QStringLiteral("SELECT a FROM t"));
  EXPECT_EQ(b->MainQueryBuilder()->Tables()->Count(), 1);
}

TEST(QBLayoutStorage, TheStorageLoadsAndSavesByItself) {
  TLayoutFixture f;
  QTemporaryDir dir;
  TRegistryFileScope registry;
  // Both storages are declared outside the loop and so outlive the builders that are given a
  // pointer to them.
  TQBStorage inFile;
  inFile.SetStorageType(qstIniFile);
  inFile.SetIniFileName(dir.filePath(QStringLiteral("auto.vqb")));
  TQBStorage inRegistry;
  inRegistry.SetStorageType(qstRegistry);
  inRegistry.SetRegistryPath(QStringLiteral("Software\\QBAuto"));
  for (TQBStorage *storage : {&inFile, &inRegistry}) {
    {
      // The test calls no save. The layout has to be stored by the time the end of this block
      // destroys the builder, so the block must close before the next builder loads.
      auto a = f.Make();
      a->SetStorage(storage);
      a->SetSQL(QStringLiteral("SELECT a FROM t"));
      a->MainQueryBuilder()->Tables()->Table(0)->SetTopLeft(QPoint(222, 111));
    }
    auto b = f.Make();
    b->SetStorage(storage);
    // Called after SetStorage, because the load needs to know where to read from.
    b->Loaded();
    ASSERT_EQ(b->MainQueryBuilder()->Tables()->Count(), 1);
    EXPECT_EQ(b->MainQueryBuilder()->Tables()->Table(0)->TopLeft(), QPoint(222, 111));
    // Switches the storage off while the builder still lives, so that its destruction has nowhere
    // to write.
    b->Storage()->SetStorageType(qstNone);
  }
  // Without a path nothing is stored.
  TQBStorage none;
  none.SetStorageType(qstIniFile);
  // A name of blanks only counts as no name.
  none.SetIniFileName(QStringLiteral("  "));
  EXPECT_FALSE(none.UsesIniFile());
}

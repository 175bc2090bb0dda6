// The designer window against the sandbox server: reverse engineering
// turns the database's tables into boxes with their columns and keys and
// its foreign keys into relations, off the GUI thread, with progress,
// Cancel and a stop on close; the command of the main window opens it; the
// window's captions, zoom texts and page names.

#include "sqlwindows/VDBDF.h"
#include "sqlwindows/VDBDRules.h"

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "appcore/CoreFunx.h"
#include "designer/model/vDBDModel.h"
#include "designer/persist/vDBDPersist.h"
#include "designer/window/vDBDDesignWindow.h"
#include "designer/window/vDBDPrint.h"
#include "metadata/MySQLMeta.h"
#include "shell/MainEntryPoints.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tessaly::test;

TEST(VDBDRules, CaptionsNamesZoomTextsAndSteps) {
  EXPECT_EQ(BuildVDBDCaption(false, true, false, QStringLiteral("A"), QStringLiteral("/d/x.myd")),
            QStringLiteral("Visual Database Designer [A] [/d/x.myd]"));
  EXPECT_EQ(BuildVDBDCaption(false, true, false, QStringLiteral("A"), QString()),
            QStringLiteral("Visual Database Designer [A] [Untitled]"));
  EXPECT_EQ(BuildVDBDCaption(true, false, true, QStringLiteral("A"), QStringLiteral("/d/x.myd")),
            QStringLiteral("VDBD [x.myd]"));
  EXPECT_EQ(BuildVDBDCaption(false, true, false, QString(), QStringLiteral("/d/x.myd")),
            QStringLiteral("Visual Database Designer [/d/x.myd]"));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(NextDiagramName(dir.path(), QStringLiteral("myd")), QStringLiteral("Diagram1"));
  for (const char *name : {"Diagram1.myd", "Diagram2.myd", "Diagram4.myd"}) {
    QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(NextDiagramName(dir.path(), QStringLiteral("myd")), QStringLiteral("Diagram3"));

  // A page just added carries "New page" itself.
  EXPECT_EQ(NewPageName({}), QStringLiteral("New page - 1"));
  EXPECT_EQ(NewPageName({QStringLiteral("New page"), QStringLiteral("New page - 1")}),
            QStringLiteral("New page - 2"));
  EXPECT_EQ(NewPageName({QStringLiteral("New page - 1"), QStringLiteral("New page - 3")}),
            QStringLiteral("New page - 2"));

  const struct {
    const char *Text;
    bool Ok;
    int Zoom;
  } zooms[] = {{"150%", true, 150}, {" 150 ", true, 150}, {" 75 %", true, 75},
               {"150%abc", true, 150}, {"abc", false, 0}, {"", false, 0},
               {"0", false, 0},      {"15 0", false, 0}, {"-20", false, 0}};
  for (const auto &z : zooms) {
    int zoom = -1;
    EXPECT_EQ(ParseZoomText(QString::fromLatin1(z.Text), zoom), z.Ok) << z.Text;
    if (z.Ok)
      EXPECT_EQ(zoom, z.Zoom) << z.Text;
  }
  EXPECT_EQ(ZoomText(100), QStringLiteral("100%"));
  EXPECT_EQ(ZoomComboItems(), QStringList({"10%", "25%", "50%", "75%", "100%", "200%", "500%",
                                           "750%", "1000%", "Fit model"}));

  const struct {
    int Total, Step;
  } steps[] = {{0, 1}, {150, 1}, {250, 2}, {2500, 10}, {100000, 10}};
  for (const auto &s : steps)
    EXPECT_EQ(ReverseProgressStep(s.Total), s.Step) << s.Total;
  EXPECT_EQ(ObjectsAddedText(3), QStringLiteral("3 object(s) added"));
  EXPECT_EQ(ObjectNotFoundText(QStringLiteral("t"), QStringLiteral("A")),
            QStringLiteral("Object 't' not found in database 'A'"));
}

TEST(VDBDRules, AlignmentAndSpacing) {
  // Four boxes 100 wide, 40..70 high; the anchor is the second.
  const QList<TVDBDAlignBox> boxes = {{QPoint(0, 10), 100, 40, 100},
                                      {QPoint(300, 50), 100, 60, 90},
                                      {QPoint(310, 0), 100, 70, 100},
                                      {QPoint(900, 30), 100, 50, 100}};
  using P = QList<QPoint>;
  const struct {
    TVDBDAlignCommand Command;
    P Points;
  } cases[] = {
      {acAlignLeft, P{{300, 10}, {300, 50}, {300, 0}, {300, 30}}},
      {acAlignRight, P{{300, 10}, {300, 50}, {300, 0}, {300, 30}}},
      {acAlignTop, P{{0, 50}, {300, 50}, {310, 50}, {900, 50}}},
      {acAlignBottom, P{{0, 70}, {300, 50}, {310, 40}, {900, 60}}},
      {acAlignHorzCenter, P{{295, 10}, {300, 50}, {295, 0}, {295, 30}}},
      {acAlignVertCenter, P{{0, 60}, {300, 50}, {310, 45}, {900, 55}}},
      // Frames 100, 90, 100, 100: 1000 - 390 leaves 610 for three gaps of
      // 203.33; every gap between neighbouring frames is the same.
      {acSpaceEquallyHorz, P{{0, 10}, {303, 50}, {597, 0}, {900, 30}}},
      // Sorted by top: 0 (70 high), 10 (40), 30 (50), 50 (60); the ends
      // stay; 110 - 220 over three gaps overlaps them by 36.67 each.
      {acSpaceEquallyVert, P{{0, 33}, {300, 50}, {310, 0}, {900, 37}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(AlignBoxes(c.Command, boxes, 1), c.Points) << int(c.Command);
  // Gaps between frames after spacing horizontally.
  const P spaced = AlignBoxes(acSpaceEquallyHorz, boxes, 0);
  const int g1 = spaced[1].x() - 100, g2 = spaced[2].x() - (spaced[1].x() + 90),
            g3 = 900 - (spaced[2].x() + 100);
  EXPECT_LE(std::abs(g1 - g2), 1);
  EXPECT_LE(std::abs(g2 - g3), 1);
  // Too few boxes: nothing moves.
  EXPECT_EQ(AlignBoxes(acAlignLeft, boxes.mid(0, 1), 0), P({{0, 10}}));
  EXPECT_EQ(AlignBoxes(acSpaceEquallyHorz, boxes.mid(0, 2), 0), P({{0, 10}, {300, 50}}));
}

namespace {

template <class F> bool WaitFor(F done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct Designer : ::testing::Test {
  std::unique_ptr<TMyServer> kind = std::make_unique<TMyServer>();
  TMyClassFactory factory;
  TBaseClassFactory *previous = ClassFactory();
  MySqlServer server;
  std::unique_ptr<ScratchDatabase> scratch;
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  TfmVDBD *w = nullptr;
  QStringList informed;
  QStringList shownErrors;

  static void SetUpTestSuite() {
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  }
  void SetUp() override {
    SetClassFactory(&factory);
    QString why;
    ASSERT_TRUE(FindSandboxServer(server, why)) << why.toStdString();
    scratch = std::make_unique<ScratchDatabase>(server);
    PointAtSandbox(db, server, scratch->Name());
    for (const char *sql : {
             "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, "
             "email VARCHAR(80), UNIQUE KEY uq_email (email)) ENGINE=InnoDB",
             "CREATE TABLE products (id INT PRIMARY KEY, parent_id INT NULL, title VARCHAR(60), "
             "CONSTRAINT fk_parent FOREIGN KEY (parent_id) REFERENCES products (id)) "
             "ENGINE=InnoDB",
             "CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY, customer_id INT NOT NULL, "
             "placed DATE, KEY ix_placed (placed), CONSTRAINT fk_customer FOREIGN KEY "
             "(customer_id) REFERENCES customers (id)) ENGINE=InnoDB",
             "CREATE TABLE order_items (order_id INT NOT NULL, line INT NOT NULL, product_id INT "
             "NULL, PRIMARY KEY (order_id, line), CONSTRAINT fk_order FOREIGN KEY (order_id) "
             "REFERENCES orders (id), CONSTRAINT fk_product FOREIGN KEY (product_id) REFERENCES "
             "products (id)) ENGINE=InnoDB",
             "CREATE VIEW v_orders AS SELECT id, placed FROM orders",
             // the program's own table in a user's database
             "CREATE TABLE brnfavorites (id INT PRIMARY KEY)",
         })
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
    ASSERT_TRUE(db->Connect());
    w = new TfmVDBD;
    w->AfterConstruction();
    w->resize(1280, 900);
    w->OnInformation = [this](const QString &text) { informed << text; };
    // No box ever waits for an answer: "No" to saving, errors collected.
    w->OnQuestion = [](const QString &) { return 1; };
    w->OnError = [this](const QString &text) { shownErrors << text; };
    w->SetManagerDatabase(db);
  }
  void TearDown() override {
    if (w) {
      w->SetCloseWithoutQuestions(true);
      delete w;
    }
    if (db->Active())
      db->Disconnect();
    SetClassFactory(previous);
  }
  bool ReverseEngineer() {
    if (!w->StartReverseEngineering(true))
      return false;
    return WaitFor([this] { return !w->ReverseEngineering() && !informed.isEmpty(); });
  }
  TvDBDCustomModelPage *Page() const { return w->dm()->CurrentPage(); }
  TvDBDTable *Table(const char *name) const {
    return w->dm()->TableByName(Page(), QString::fromLatin1(name));
  }
  // "child.key -> parent" for every relation of the page, sorted.
  QStringList RelationTexts() const {
    QStringList list;
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      list << QStringLiteral("%1.%2 -> %3%4")
                  .arg(r->ChildTable() ? r->ChildTable()->Name() : QString(), r->Name(),
                       r->ParentTable() ? r->ParentTable()->Name() : QString(),
                       r->Identifying() ? QStringLiteral(" (identifying)") : QString());
    list.sort();
    return list;
  }
};

} // namespace

TEST_F(Designer, ANewWindowShowsOneEmptyPageAtZoom100) {
  EXPECT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->ObjectsCount(), 0);
  EXPECT_EQ(w->Main()->Zoom(), 100);
  EXPECT_EQ(w->cbZoom()->currentText(), QStringLiteral("100%"));
  EXPECT_EQ(w->windowTitle(),
            QStringLiteral("Visual Database Designer [%1] [Untitled]").arg(db->Alias()));
  EXPECT_EQ(w->WindowBarButtonCaption(), QStringLiteral("VDBD [Untitled]"));
  EXPECT_FALSE(w->Action(QStringLiteral("aUndo"))->isEnabled());
  EXPECT_FALSE(w->Action(QStringLiteral("aRedo"))->isEnabled());
  // Settings and bars under the designer's own keys.
  EXPECT_TRUE(w->GetSettingsKey().endsWith(QLatin1Char('\\') + EscapeRegKeyName(db->Alias()) +
                                           QStringLiteral("\\Designer\\VisualDD_50")))
      << w->GetSettingsKey().toStdString();
  EXPECT_TRUE(w->GetBarsKey().endsWith(QStringLiteral("\\VisualDD_50")));
  EXPECT_NE(w->GetBarsKey(), QStringLiteral("\\VisualDD_50"));
  // The object list holds the database's tables, not the view nor the
  // program's own table.
  QStringList objects;
  for (int i = 0; i < w->tlObjects()->topLevelItemCount(); ++i)
    objects << w->tlObjects()->topLevelItem(i)->text(0);
  EXPECT_EQ(objects, QStringList({"customers", "order_items", "orders", "products"}));
}

TEST_F(Designer, ReverseEngineeringDrawsTheTablesKeysAndForeignKeys) {
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_EQ(informed, QStringList{QStringLiteral("4 object(s) added")});
  EXPECT_EQ(w->LastAdded(), 4);
  // The empty first page was filled and named after the database.
  EXPECT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->Name(), db->Alias());
  EXPECT_EQ(w->tcPages()->tabText(0), db->Alias());
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_EQ(Table("brnfavorites"), nullptr);
  EXPECT_EQ(Table("v_orders"), nullptr);

  TvDBDTable *items = Table("order_items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Metadata().PrimaryKey, QStringList({"order_id", "line"}));
  EXPECT_EQ(items->KeyLines(), QStringList({"order_id: int(11) (FK1)", "line: int(11)"}));
  // InnoDB gives each foreign key without an index of its own an index of its name.
  EXPECT_EQ(items->ColumnLines(), QStringList({"product_id: int(11) (FK2)(IE)"}));
  TvDBDTable *customers = Table("customers");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->ColumnLines(),
            QStringList({"name: varchar(40)", "email: varchar(80) (AK)"}));
  EXPECT_FALSE(customers->Metadata().AttributeByName(QStringLiteral("name"))->Nullable);
  TvDBDTable *orders = Table("orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_TRUE(orders->Metadata().AttributeByName(QStringLiteral("id"))->AutoIncrement);
  EXPECT_EQ(orders->ColumnLines(),
            QStringList({"customer_id: int(11) (FK)(IE2)", "placed: date (IE1)"}));

  EXPECT_EQ(RelationTexts(), QStringList({"order_items.fk_order -> orders (identifying)",
                                          "order_items.fk_product -> products",
                                          "orders.fk_customer -> customers",
                                          "products.fk_parent -> products"}));
  // Laid out: no two boxes overlap, and all fit at zoom 100 or were fitted.
  const QList<TvDBDTable *> tables = w->dm()->Tables(Page());
  for (TvDBDTable *a : tables)
    for (TvDBDTable *b : tables)
      if (a != b)
        EXPECT_FALSE(a->ObjRectL().Intersects(b->ObjRectL())) << a->Name().toStdString() << " "
                                                              << b->Name().toStdString();
  EXPECT_LE(w->Main()->Zoom(), 100);

  // A second run on a page with objects goes to a new page.
  informed.clear();
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_EQ(w->dm()->PagesCount(), 2);
  EXPECT_EQ(w->dm()->IndexOf(Page()), 1);
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_EQ(w->dm()->Tables(w->dm()->GetPages(0)).size(), 4);
}

TEST_F(Designer, ReverseEngineeringRunsOffTheGuiThreadAndStopsWhenAsked) {
  // While the worker runs the window is busy and the model in its bracket.
  ASSERT_TRUE(w->StartReverseEngineering(true));
  EXPECT_TRUE(w->ReverseEngineering());
  EXPECT_TRUE(w->btCancel()->isVisibleTo(w));
  EXPECT_TRUE(w->sbProgress()->isVisibleTo(w));
  EXPECT_FALSE(w->Action(QStringLiteral("aReverseEngineer"))->isEnabled());
  EXPECT_FALSE(w->StartReverseEngineering(true));
  w->CancelReverseEngineering();
  ASSERT_TRUE(WaitFor([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  EXPECT_LE(w->LastAdded(), 4);
  EXPECT_FALSE(w->btCancel()->isVisibleTo(w));
  EXPECT_TRUE(w->Action(QStringLiteral("aReverseEngineer"))->isEnabled());
  EXPECT_FALSE(w->dm()->IsUpdating());

  // Closing during a run stops it without a report and without waiting
  // for ever.
  informed.clear();
  ASSERT_TRUE(w->StartReverseEngineering(true));
  w->SetCloseWithoutQuestions(true);
  delete w;
  w = nullptr;
  QCoreApplication::processEvents();
  EXPECT_TRUE(informed.isEmpty());
}

TEST_F(Designer, TablesFromTheObjectListAndMovingThem) {
  QTreeWidget *list = w->tlObjects();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == QLatin1String("orders") ||
                                       list->topLevelItem(i)->text(0) == QLatin1String("customers"));
  w->AddSelectedObjects();
  ASSERT_NE(Table("orders"), nullptr);
  ASSERT_NE(Table("customers"), nullptr);
  EXPECT_EQ(RelationTexts(), QStringList({"orders.fk_customer -> customers"}));
  EXPECT_EQ(Page()->SelectionCount(), 2);
  // Added again: the same boxes, no second relation.
  w->AddSelectedObjects();
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 2);
  EXPECT_EQ(RelationTexts().size(), 1);

  // The arrow keys move the selection one grid step, in one undo group.
  const QPoint before = Table("orders")->BasePointL();
  w->Main()->setFocus();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(w->Main(), &right);
  EXPECT_EQ(Table("orders")->BasePointL(), before + QPoint(10, 0));
  EXPECT_TRUE(w->dm()->UndoEnabled());
  w->dm()->Undo();
  EXPECT_EQ(Table("orders")->BasePointL(), before);
  EXPECT_EQ(Table("customers")->BasePointL().y(), before.y());
}

TEST_F(Designer, PagesZoomTextsAndSpacingCommands) {
  // Pages: the first is "New page"; the next ones count up; deleting the
  // last page leaves a new "New page - 1".
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page"));
  w->Action(QStringLiteral("aNewPage"))->trigger();
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page - 1"));
  w->Action(QStringLiteral("aNewPage"))->trigger();
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page - 2"));
  ASSERT_EQ(w->tcPages()->count(), 3);
  EXPECT_EQ(w->tcPages()->tabText(2), QStringLiteral("New page - 2"));
  EXPECT_EQ(w->tcPages()->currentIndex(), 2);
  while (w->dm()->PagesCount() > 1)
    w->Action(QStringLiteral("aDeletePage"))->trigger();
  w->Action(QStringLiteral("aDeletePage"))->trigger();
  ASSERT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page - 1"));
  EXPECT_EQ(w->tcPages()->tabText(0), QStringLiteral("New page - 1"));

  // The zoom combo: typed texts, a text that is no zoom, and the steps.
  const struct {
    const char *Typed;
    int Zoom;
  } typed[] = {{"150%", 150}, {"abc", 150}, {" 80 ", 80}, {"", 80}, {"200 %", 200}};
  for (const auto &t : typed) {
    w->ApplyZoomText(QString::fromLatin1(t.Typed));
    EXPECT_EQ(w->Main()->Zoom(), t.Zoom) << t.Typed;
    EXPECT_EQ(w->cbZoom()->currentText(), ZoomText(t.Zoom)) << t.Typed;
  }
  w->Action(QStringLiteral("aZoomIn"))->trigger();
  EXPECT_EQ(w->Main()->Zoom(), 220);
  w->Action(QStringLiteral("aZoomOut"))->trigger();
  w->Action(QStringLiteral("aZoomOut"))->trigger();
  EXPECT_EQ(w->Main()->Zoom(), 180);
  EXPECT_EQ(w->cbZoom()->currentText(), QStringLiteral("180%"));

  // Space Equally on left edges 0, 300, 310 and 900: the outer two stay,
  // the gaps between neighbours are equal; one undo step takes it back.
  const QStringList names = {"customers", "orders", "products", "order_items"};
  ASSERT_EQ(w->DropObjects(names, QPoint(0, 0)).size(), 4);
  const int lefts[] = {0, 300, 310, 900};
  for (int i = 0; i < 4; ++i)
    Table(names[i].toLatin1().constData())->SetBasePointL(QPoint(lefts[i], 40 + 30 * i));
  Page()->UnselectAll();
  // One table: aligning does nothing.
  Page()->AddObjToSelection(Table("orders"));
  w->Action(QStringLiteral("aAlignLeft"))->trigger();
  EXPECT_EQ(Table("orders")->BasePointL(), QPoint(300, 70));
  for (const QString &n : names)
    Page()->AddObjToSelection(Table(n.toLatin1().constData()));
  const bool undoBefore = w->dm()->UndoEnabled();
  w->Action(QStringLiteral("aSpaceEquallyHorz"))->trigger();
  QList<int> gaps;
  for (int i = 0; i + 1 < 4; ++i) {
    TvDBDTable *a = Table(names[i].toLatin1().constData());
    TvDBDTable *b = Table(names[i + 1].toLatin1().constData());
    gaps << b->BasePointL().x() - (a->BasePointL().x() + a->WidthL());
  }
  EXPECT_EQ(Table("customers")->BasePointL(), QPoint(0, 40));
  EXPECT_EQ(Table("order_items")->BasePointL(), QPoint(900, 130));
  EXPECT_LE(std::abs(gaps[0] - gaps[1]), 1) << gaps[0] << " " << gaps[1];
  EXPECT_LE(std::abs(gaps[1] - gaps[2]), 1) << gaps[1] << " " << gaps[2];
  EXPECT_EQ(Table("orders")->BasePointL().y(), 70);
  ASSERT_TRUE(w->dm()->UndoEnabled());
  w->Action(QStringLiteral("aUndo"))->trigger();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Table(names[i].toLatin1().constData())->BasePointL().x(), lefts[i]) << i;
  EXPECT_EQ(w->dm()->UndoEnabled(), undoBefore);
  // Align Tops follows the focused table.
  Page()->SetFocusedObject(Table("products"));
  w->Action(QStringLiteral("aAlignTop"))->trigger();
  for (const QString &n : names)
    EXPECT_EQ(Table(n.toLatin1().constData())->BasePointL().y(), 100) << n.toStdString();
}

TEST_F(Designer, TheNavigatorFramesMainFromItsCachedPicture) {
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  w->Main()->SetZoom(200);
  w->Main()->SetOrigin(0, 0);
  TvDBDesignWindow *nav = w->Navigator();
  ASSERT_TRUE(nav->isVisible());
  nav->ZoomAll();
  QCoreApplication::processEvents();
  nav->viewport()->repaint();
  auto redPixels = [nav] {
    const QImage image = nav->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
      }
    return red;
  };
  EXPECT_GT(redPixels(), 40);
  // Main scrolls: the navigator paints its frame again, not the page.
  const int draws = nav->PageDraws(), paints = nav->PaintCounter();
  w->Main()->SetOrigin(120, 80);
  QCoreApplication::processEvents();
  EXPECT_GT(nav->PaintCounter(), paints);
  EXPECT_EQ(nav->PageDraws(), draws);
  // A model change draws it again.
  Table("orders")->SetBasePointL(Table("orders")->BasePointL() + QPoint(40, 0));
  QCoreApplication::processEvents();
  EXPECT_GT(nav->PageDraws(), draws);
  // A click in the navigator centres Main on that spot.
  const QPoint spotL(300, 200);
  const QPoint spotD = nav->Scale()->LP2DP(spotL);
  Page()->UnselectAll();
  QTest::mouseClick(nav->viewport(), Qt::LeftButton, Qt::NoModifier, spotD);
  const QPoint centre = w->Main()->Scale()->LP2DP(nav->Scale()->DP2LP(spotD));
  EXPECT_LE(std::abs(centre.x() - w->Main()->viewport()->width() / 2), 1);
  EXPECT_LE(std::abs(centre.y() - w->Main()->viewport()->height() / 2), 1);
}

TEST_F(Designer, FindInDiagramSelectsTheFirstMatchingTable) {
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_FALSE(w->IncSearchMode());
  w->Action(QStringLiteral("aIncSearch"))->trigger();
  ASSERT_TRUE(w->IncSearchMode());
  QTest::keyClicks(w->edIncSearch(), QStringLiteral("CUST"));
  EXPECT_TRUE(w->SearchFound());
  ASSERT_EQ(Page()->SelectionCount(), 1);
  EXPECT_EQ(Page()->GetSelection(0), Table("customers"));
  w->edIncSearch()->setText(QStringLiteral("order_"));
  ASSERT_EQ(Page()->SelectionCount(), 1);
  EXPECT_EQ(Page()->GetSelection(0), Table("order_items"));
  // Delete while the edit is shown hides nothing.
  EXPECT_EQ(w->HideSelectedObjects(), 0);
  EXPECT_TRUE(Table("order_items")->Visible());
  w->edIncSearch()->setText(QStringLiteral("nothing"));
  EXPECT_FALSE(w->SearchFound());
  EXPECT_EQ(Page()->SelectionCount(), 0);
  EXPECT_EQ(w->edIncSearch()->palette().color(QPalette::Text), QColor(Qt::red));
  QTest::keyClick(w->edIncSearch(), Qt::Key_Escape);
  EXPECT_FALSE(w->IncSearchMode());
  // Ctrl+F again starts with an empty edit.
  w->Action(QStringLiteral("aIncSearch"))->trigger();
  EXPECT_TRUE(w->edIncSearch()->text().isEmpty());
}

TEST_F(Designer, TablesTakenOffTheDiagramComeBackByUndoOrTheObjectList) {
  ASSERT_TRUE(ReverseEngineer());
  QAction *hide = w->Action(QStringLiteral("aHideObjects"));
  EXPECT_FALSE(hide->isEnabled());
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("orders"));
  w->UpdateCommands();
  ASSERT_TRUE(hide->isEnabled());
  hide->trigger();
  EXPECT_FALSE(Table("orders")->Visible());
  EXPECT_FALSE(GetDiagramText(*w->dm()).contains(QStringLiteral("Name=\"orders\"")));
  int shown = 0;
  for (TvDBDRelation *r : w->dm()->Relations(Page()))
    shown += r->Visible();
  EXPECT_EQ(shown, 2); // the self-reference and order_items -> products
  ASSERT_TRUE(w->Action(QStringLiteral("aUndo"))->isEnabled());
  w->Action(QStringLiteral("aUndo"))->trigger();
  EXPECT_TRUE(Table("orders")->Visible());
  shown = 0;
  for (TvDBDRelation *r : w->dm()->Relations(Page()))
    shown += r->Visible();
  EXPECT_EQ(shown, 4);
  w->Action(QStringLiteral("aRedo"))->trigger();
  EXPECT_FALSE(Table("orders")->Visible());
  // From the object list the hidden box is shown again, not added twice.
  QTreeWidget *list = w->tlObjects();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == QLatin1String("orders"));
  w->AddSelectedObjects();
  EXPECT_TRUE(Table("orders")->Visible());
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_EQ(RelationTexts().size(), 4);
}

TEST_F(Designer, DroppedTablesStandLeftToRightOnTheGridAndAreSelected) {
  const QList<TvDBDTable *> dropped =
      w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders"),
                      QStringLiteral("products")},
                     QPoint(103, 57));
  ASSERT_EQ(dropped.size(), 3);
  for (qsizetype i = 0; i < dropped.size(); ++i) {
    EXPECT_TRUE(dropped[i]->Selected());
    EXPECT_EQ(dropped[i]->BasePointL().x() % 10, 0);
    EXPECT_EQ(dropped[i]->BasePointL().y(), 60);
    if (i > 0)
      EXPECT_GE(dropped[i]->ObjRectL().Left - dropped[i - 1]->ObjRectL().Right, 10);
  }
  EXPECT_EQ(dropped[0]->BasePointL().x(), 100);
  // A table the database does not have is listed as an error, not added.
  EXPECT_TRUE(w->DropObjects({QStringLiteral("nothing_here")}, QPoint(0, 400)).isEmpty());
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 1);
  EXPECT_EQ(w->tlErrors()->topLevelItem(0)->text(0),
            QStringLiteral("Object 'nothing_here' not found in database '%1'").arg(db->Alias()));
}

TEST_F(Designer, TheDesignerCommandOpensTheWindow) {
  TMainEntryPoints saved = MainEntryPoints();
  MainEntryPoints() = TMainEntryPoints();
  EXPECT_FALSE(MainEntryPoints().CanOpenToolWindow(6));
  RegisterDesignerWindows();
  ASSERT_TRUE(MainEntryPoints().CanOpenToolWindow(6));
  const qsizetype before = TfmBaseVDBD::OpenDesigners().size();
  w->show();
  // Show: the window open on the database comes to the front.
  MainEntryPoints().OpenToolWindow(6, db, false);
  EXPECT_EQ(TfmBaseVDBD::OpenDesigners().size(), before);
  EXPECT_TRUE(w->isVisible());
  // New: a window of its own, made by the class factory.
  MainEntryPoints().OpenToolWindow(6, db, true);
  const QList<TfmBaseVDBD *> open = TfmBaseVDBD::OpenDesigners();
  ASSERT_EQ(open.size(), before + 1);
  TfmBaseVDBD *shown = open.last();
  EXPECT_NE(qobject_cast<TfmVDBD *>(shown), nullptr);
  EXPECT_EQ(shown->ManagerDatabase(), db);
  EXPECT_TRUE(shown->isVisible());
  shown->SetCloseWithoutQuestions(true);
  delete shown;
  MainEntryPoints() = saved;
}

TEST_F(Designer, TheWindowAsItLooks) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_EQ(w->Main()->Zoom(), 100);
  EXPECT_EQ(w->cbZoom()->currentText(), QStringLiteral("100%"));
  w->dm()->TableByName(Page(), QStringLiteral("orders"))->SetSelected(true);
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-window")));
  EXPECT_EQ(ClippedTexts(w), QStringList());
}

namespace {

// The current folder of a test, restored after it.
struct InFolder {
  explicit InFolder(const QString &path) : Old(QDir::currentPath()) { QDir::setCurrent(path); }
  ~InFolder() { QDir::setCurrent(Old); }
  QString Old;
};

} // namespace

TEST_F(Designer, SaveAsProposesTheNextFreeNameAndMakesMissingFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  InFolder in(dir.path());
  for (const char *name : {"Diagram1.myd", "Diagram2.myd"}) {
    QFile f(QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString proposed;
  w->OnSaveFileName = [&](const QString &p, const QString &) {
    proposed = p;
    return QString();
  };
  EXPECT_FALSE(w->SaveDiagram());
  EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Diagram3"));
  // Saved into folders that do not exist yet.
  const QString target = dir.filePath(QStringLiteral("a/b/shop"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return target; };
  ASSERT_TRUE(w->SaveDiagram());
  const QString full = target + QStringLiteral(".myd");
  EXPECT_TRUE(QFileInfo::exists(full));
  EXPECT_EQ(w->FileName(), full);
  EXPECT_EQ(w->windowTitle(),
            QStringLiteral("Visual Database Designer [%1] [%2]").arg(db->Alias(), full));
  EXPECT_EQ(w->WindowBarButtonCaption(), QStringLiteral("VDBD [shop.myd]"));
  EXPECT_FALSE(w->DiagramChanged());
}

TEST_F(Designer, ADiagramSavedAndOpenedAgainAfterTheDatabaseChanged) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("shop.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  const QPoint orders = Table("orders")->BasePointL();

  // Opened again as it was: the same diagram.
  const QString text = QString::fromUtf8([&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }());
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(file));
  EXPECT_FALSE(w->DiagramChanged());
  EXPECT_EQ(Table("orders")->BasePointL(), orders);
  EXPECT_EQ(RelationTexts().size(), 4);
  EXPECT_EQ(w->tlErrors()->topLevelItemCount(), 0);

  // A table and a column dropped meanwhile.
  ASSERT_EQ(scratch->Exec(QStringLiteral("DROP TABLE order_items")), QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("ALTER TABLE customers DROP COLUMN email")), QString());
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(file));
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 1);
  EXPECT_EQ(w->tlErrors()->topLevelItem(0)->text(0),
            QStringLiteral("Object 'order_items' not found in database '%1'").arg(db->Alias()));
  EXPECT_EQ(Table("order_items"), nullptr);
  EXPECT_EQ(Table("customers")->ColumnLines(), QStringList{QStringLiteral("name: varchar(40)")});
  EXPECT_EQ(RelationTexts(), QStringList({"orders.fk_customer -> customers",
                                          "products.fk_parent -> products"}));
  // The diagram lost an object on the way: closing asks.
  EXPECT_TRUE(w->DiagramChanged());
  Q_UNUSED(text);
}

TEST_F(Designer, ABrokenFileIsRefusedAndTheDiagramStays) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath(QStringLiteral("good.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(good));
  const QString broken = dir.filePath(QStringLiteral("broken.myd"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><VDBDModel><ModelPage Name=\"x\">");
  }
  QStringList errors;
  w->OnError = [&](const QString &text) { errors << text; };
  EXPECT_FALSE(w->LoadDiagram(broken));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("not well-formed"))) << errors[0].toStdString();
  EXPECT_EQ(w->FileName(), good);
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_FALSE(w->DiagramChanged());
  // A file that is not there.
  EXPECT_FALSE(w->LoadDiagram(dir.filePath(QStringLiteral("none.myd"))));
  EXPECT_EQ(errors.size(), 2);
  // A save that cannot be written is reported and changes nothing: here
  // the folder of the target is a file.
  Table("orders")->SetBasePointL(QPoint(900, 900));
  EXPECT_FALSE(w->SaveDiagramTo(good + QStringLiteral("/inside.myd")));
  EXPECT_EQ(errors.size(), 3);
  EXPECT_EQ(w->FileName(), good);
  EXPECT_TRUE(w->DiagramChanged());
}

TEST_F(Designer, TheClosePromptAsksOnlyForAChangedDiagram) {
  QStringList asked;
  QList<int> answers;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return answers.isEmpty() ? 2 : answers.takeFirst();
  };
  w->show();
  EXPECT_TRUE(w->CloseQuery()); // unchanged: no question
  EXPECT_TRUE(asked.isEmpty());
  QTreeWidget *list = w->tlObjects();
  list->topLevelItem(0)->setSelected(true);
  w->AddSelectedObjects();
  answers = {2};
  EXPECT_FALSE(w->CloseQuery()); // Cancel keeps the window
  EXPECT_EQ(asked, QStringList{QStringLiteral("The diagram has been changed. Save changes?")});
  // Yes on an untitled diagram: Save As, whose cancel keeps the window.
  w->OnSaveFileName = [](const QString &, const QString &) { return QString(); };
  answers = {0};
  EXPECT_FALSE(w->CloseQuery());
  answers = {1};
  EXPECT_TRUE(w->CloseQuery()); // No closes
  // Saved, then moved and moved back by undo: nothing to ask.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(w->SaveDiagramTo(dir.filePath(QStringLiteral("d.myd"))));
  Page()->SelectAll();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(w->Main(), &right);
  EXPECT_TRUE(w->DiagramChanged());
  w->dm()->Undo();
  asked.clear();
  EXPECT_TRUE(w->CloseQuery());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(Designer, ThePageAsAPicture) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char *Name, *Format;
  } cases[] = {{"d.png", "png"}, {"d.jpg", "jpeg"}, {"d.bmp", "bmp"}, {"d.picture", "bmp"}};
  for (const auto &c : cases) {
    const QString name = dir.filePath(QString::fromLatin1(c.Name));
    ASSERT_TRUE(w->SaveImageTo(name)) << c.Name;
    QImageReader reader(name);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(c.Format)) << c.Name;
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << c.Name;
    // Boxes and their frames: dark pixels on the white page.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2)
        dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100) << c.Name;
    EXPECT_GT(image.width(), Table("orders")->WidthL()) << c.Name;
  }
}

TEST_F(Designer, ThePageAsAnSvgDrawing) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("d.svg"));
  ASSERT_TRUE(w->SaveImageTo(name));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = file.readAll();
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
  EXPECT_TRUE(svg.contains("<title>Visual Database Diagram</title>"));
  // Vector text: the tables' names are in the drawing.
  for (const char *table : {"customers", "orders", "order_items", "products"})
    EXPECT_TRUE(svg.contains(QByteArray(">") + table + "<")) << table;
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), name});
  ASSERT_TRUE(lint.waitForFinished(60000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  // A drawing that cannot be written (its folder is a file): an error
  // naming SVG, nothing written.
  shownErrors.clear();
  QFile plain(dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_FALSE(w->SaveImageTo(dir.filePath(QStringLiteral("plain/d.svg"))));
  ASSERT_EQ(shownErrors.size(), 1);
  EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("SVG"))) << shownErrors[0].toStdString();
  EXPECT_EQ(QFileInfo(plain.fileName()).size(), 0);
}

TEST_F(Designer, PrintingTheDiagramToPdf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("empty.pdf")));
  EXPECT_EQ(w->PrintTo(printer, false), QStringLiteral("There are no objects to print!"));
  ASSERT_TRUE(ReverseEngineer());
  const QString file = dir.filePath(QStringLiteral("diagram.pdf"));
  printer.setOutputFileName(file);
  w->PrintOptions().TopColText = QStringLiteral("#PAGE");
  EXPECT_EQ(w->PrintTo(printer, false), QString());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  for (const char *table : {"customers", "orders", "order_items", "products"})
    EXPECT_TRUE(printed.contains(QString::fromLatin1(table))) << table;
  EXPECT_TRUE(printed.contains(QStringLiteral("Page 1 of 1")));
}

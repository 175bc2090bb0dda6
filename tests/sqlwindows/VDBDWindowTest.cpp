// The designer window against the sandbox server: reverse engineering
// turns the database's tables into boxes with their columns and keys and
// its foreign keys into relations, off the GUI thread, with progress,
// Cancel and a stop on close; the command of the main window opens it; the
// window's captions, zoom texts and page names.

#include "sqlwindows/REngineerObjsF.h"
#include "sqlwindows/VDBDF.h"
#include "sqlwindows/VDBDRules.h"
#include "sqlwindows/vDBDPrintPreview.h"
#include "tests/sqlwindows/VDBDTestSupport.h"

#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/vDBDModelOptions.h"
#include "designer/engine/vDBDCanvas.h"
#include "designer/model/vDBDModel.h"
#include "designer/persist/vDBDPersist.h"
#include "designer/window/vDBDDesignWindow.h"
#include "designer/window/vDBDPrint.h"
#include "foundation/forms/krDialogs.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerNode.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/SkinController.h"
#include "frames/ObjectListController.h"
#include "platform/ui/TreeList.h"
#include "shell/DBObjectWindow.h"
#include "shell/VantixBaseF.h"
#include "shell/WindowMessages.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/AccessibleToggle.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QDropEvent>
#include <QMenu>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QMap>

#include <atomic>
#include <csignal>
#include <functional>
#include <vector>

#include <sys/resource.h>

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
  } zooms[] = {{"150%", true, 150},    {" 150 ", true, 150}, {" 75 %", true, 75},
               {"150%abc", true, 150}, {"abc", false, 0},    {"", false, 0},
               {"0", false, 0},        {"15 0", false, 0},   {"-20", false, 0}};
  for (const auto &z : zooms) {
    int zoom = -1;
    EXPECT_EQ(ParseZoomText(QString::fromLatin1(z.Text), zoom), z.Ok) << z.Text;
    if (z.Ok) {
      EXPECT_EQ(zoom, z.Zoom) << z.Text;
    }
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

TEST(VDBDRules, PlacementAndDropSteps) {
  const auto snap = [](QPoint p) {
    auto align = [](int v) { return (v + 4) / 10 * 10; }; // a half step rounds down
    return QPoint(align(p.x()), align(p.y()));
  };
  const auto none = [](QPoint p) { return p; };
  const QRect view(0, 0, 800, 600);
  using R = QList<QRect>;
  const struct {
    const char *What;
    QRect View;
    std::function<QPoint(QPoint)> Snap;
    R Boxes;
    QPoint At;
  } cases[] = {
      {"empty page", view, snap, R{}, QPoint(10, 10)},
      {"scrolled, not snapping", QRect(33, 47, 800, 600), none, R{}, QPoint(43, 57)},
      {"a free corner", view, snap, R{QRect(400, 300, 100, 100)}, QPoint(10, 10)},
      // The box in the way at the corner: the spot right of it.
      {"right of a box", view, snap, R{QRect(0, 0, 200, 100)}, QPoint(210, 10)},
      {"right of two", view, snap, R{QRect(0, 0, 200, 100), QRect(210, 0, 100, 80)},
       QPoint(320, 10)},
      // A full row: the next row that clears the boxes.
      {"next row", QRect(0, 0, 300, 600), snap, R{QRect(0, 0, 300, 70)}, QPoint(10, 70)},
      // Nothing free at all: the first point.
      {"crowded", QRect(0, 0, 300, 200), snap, R{QRect(0, 0, 400, 400)}, QPoint(10, 10)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PlacementPoint(c.View, 10, 10, c.Snap, c.Boxes), c.At) << c.What;
  const auto alignX = [](int x) { return (x + 4) / 10 * 10; };
  // At least 10 right of the box, on the grid.
  EXPECT_EQ(NextDropX(100, alignX), 110);
  EXPECT_EQ(NextDropX(103, alignX), 120);
  EXPECT_EQ(NextDropX(107, alignX), 120);
  EXPECT_EQ(NextDropX(103, [](int x) { return x; }), 113);
  EXPECT_EQ(DiagramKindOfImage(28), vdbdView);
  EXPECT_EQ(DiagramKindOfImage(26), vdbdProcedure);
  EXPECT_EQ(DiagramKindOfImage(27), vdbdFunction);
  EXPECT_EQ(DiagramKindOfImage(3), vdbdPage);
  EXPECT_EQ(ObjectTypeOfImage(28), 30);
  EXPECT_EQ(ImageOfDiagramKind(vdbdFunction), 27);
  EXPECT_EQ(ReverseEngineeringKinds({2, 28, 26, 27}, {27, 2, 5}), QList<int>({2, 27}));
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

TEST_F(Designer, ANewWindowShowsOneEmptyPageAtZoom100) {
  EXPECT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->ObjectsCount(), 0);
  EXPECT_EQ(w->Main()->Zoom(), 100);
  EXPECT_EQ(w->cbZoom()->currentText(), QStringLiteral("100%"));
  // The navigator shows an overview, never above half size.
  EXPECT_EQ(w->Navigator()->Zoom(), 20);
  EXPECT_EQ(w->Navigator()->ZoomMax(), 50);
  w->NewPage();
  EXPECT_EQ(w->Navigator()->Zoom(), 20);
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
  // The object list holds the database's tables, then its views, not the
  // program's own table; each entry carries its kind's image.
  QStringList objects;
  QList<int> kinds;
  for (int i = 0; i < w->tlObjects()->Count(); ++i) {
    objects << w->tlObjects()->Items(i)->Text();
    kinds << w->tlObjects()->Items(i)->ImageIndex();
  }
  EXPECT_EQ(objects, QStringList({"customers", "order_items", "orders", "products", "v_orders"}));
  EXPECT_EQ(kinds, QList<int>({2, 2, 2, 2, 28}));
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

  EXPECT_EQ(RelationTexts(),
            QStringList({"order_items.fk_order -> orders (identifying)",
                         "order_items.fk_product -> products", "orders.fk_customer -> customers",
                         "products.fk_parent -> products"}));
  // Laid out: no two boxes overlap, and all fit at zoom 100 or were fitted.
  const QList<TvDBDTable *> tables = w->dm()->Tables(Page());
  for (TvDBDTable *a : tables)
    for (TvDBDTable *b : tables)
      if (a != b) {
        EXPECT_FALSE(a->ObjRectL().Intersects(b->ObjRectL()))
            << a->Name().toStdString() << " " << b->Name().toStdString();
      }
  EXPECT_LE(w->Main()->Zoom(), 100);

  // A second run on a page with objects goes to a new page.
  informed.clear();
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_EQ(w->dm()->PagesCount(), 2);
  EXPECT_EQ(w->dm()->IndexOf(Page()), 1);
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_EQ(w->dm()->Tables(w->dm()->GetPages(0)).size(), 4);
}

// A foreign key into a table of another database marks its column as any
// foreign key does; no relation is drawn for it, not even to the box of a
// table of the same name in the diagram's own database.
TEST_F(Designer, AForeignKeyIntoAnotherDatabaseMarksItsColumnWithoutALine) {
  ScratchDatabase other(server);
  ASSERT_EQ(other.Exec(QStringLiteral("CREATE TABLE customers (id INT PRIMARY KEY) ENGINE=InnoDB")),
            QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE payments (id INT PRIMARY KEY, payer_id INT, "
                                         "CONSTRAINT fk_payer FOREIGN KEY (payer_id) REFERENCES "
                                         "`%1`.customers (id)) ENGINE=InnoDB")
                              .arg(other.Name())),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger(); // payments is new
  w->OnSelectObjects = [](const QList<int> &, QList<int> &selection) {
    selection = {2};
    return true;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  TvDBDTable *payments = Table("payments");
  ASSERT_NE(payments, nullptr);
  EXPECT_EQ(payments->ColumnLines(), QStringList({"payer_id: int(11) (FK)(IE)"}));
  EXPECT_EQ(RelationTexts(),
            QStringList({"order_items.fk_order -> orders (identifying)",
                         "order_items.fk_product -> products", "orders.fk_customer -> customers",
                         "products.fk_parent -> products"}));
}

// After reverse engineering has laid the boxes out, every relation is
// routed between the boxes where they now stand: no line runs through the
// inside of the boxes it joins (it does not leave a box away from the other
// one and come back across it).
TEST_F(Designer, ReverseEngineeredRelationsRunAroundTheBoxesTheyJoin) {
  // A shop of its own beside the fixture's: a customer referring to
  // another, orders keyed by shop and number, their lines keyed by the
  // order's key and a line number.
  for (const char *sql : {
           "CREATE TABLE customer (id INT PRIMARY KEY, name VARCHAR(50) NOT NULL, "
           "referrer_id INT NULL, UNIQUE KEY uq_name (name), CONSTRAINT fk_referrer FOREIGN "
           "KEY (referrer_id) REFERENCES customer (id)) ENGINE=InnoDB",
           "CREATE TABLE shop_order (shop INT NOT NULL, no INT NOT NULL, customer_id INT NOT "
           "NULL, placed DATE, PRIMARY KEY (shop, no), KEY ix_placed (placed), CONSTRAINT "
           "fk_order_customer FOREIGN KEY (customer_id) REFERENCES customer (id)) ENGINE=InnoDB",
           "CREATE TABLE order_line (shop INT NOT NULL, no INT NOT NULL, line INT NOT NULL, "
           "item VARCHAR(30), PRIMARY KEY (shop, no, line), CONSTRAINT fk_line_order FOREIGN "
           "KEY (shop, no) REFERENCES shop_order (shop, no)) ENGINE=InnoDB",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  ASSERT_TRUE(ReverseEngineer());
  const QList<TvDBDRelation *> relations = w->dm()->Relations(Page());
  ASSERT_EQ(relations.size(), 7);
  // An axis-parallel segment against the open inside of a box.
  auto crosses = [](QPoint a, QPoint b, const TRect &r) {
    if (a.x() == b.x())
      return a.x() > r.Left && a.x() < r.Right && std::max(a.y(), b.y()) > r.Top &&
             std::min(a.y(), b.y()) < r.Bottom;
    return a.y() > r.Top && a.y() < r.Bottom && std::max(a.x(), b.x()) > r.Left &&
           std::min(a.x(), b.x()) < r.Right;
  };
  for (TvDBDRelation *r : relations) {
    ASSERT_TRUE(r->ParentTable() && r->ChildTable()) << r->Name().toStdString();
    QString route;
    for (int i = 0; i < r->PointsCount(); ++i)
      route += QStringLiteral(" (%1,%2)").arg(r->GetPointL(i).x()).arg(r->GetPointL(i).y());
    for (TvDBDBaseTable *box : {r->ParentTable(), r->ChildTable()})
      for (int i = 0; i + 1 < r->PointsCount(); ++i)
        EXPECT_FALSE(crosses(r->GetPointL(i), r->GetPointL(i + 1), box->ObjRectL()))
            << r->Name().toStdString() << " crosses " << box->Name().toStdString() << ":"
            << route.toStdString();
  }
}

// Reverse engineering and Arrange lay the boxes out and route every line
// between them where they then stand: no line runs across a box, neither
// across the two it joins nor across a third one between them.
TEST_F(Designer, LaidOutRelationsRunAroundEveryBox) {
  // Suppliers and their stock of products beside the fixture's shop: the
  // product's key from the order lines passes the orders and the stock.
  for (const char *sql : {
           "CREATE TABLE suppliers (id INT PRIMARY KEY, name VARCHAR(40)) ENGINE=InnoDB",
           "CREATE TABLE stock (product_id INT NOT NULL, supplier_id INT NOT NULL, qty INT, "
           "PRIMARY KEY (product_id, supplier_id), CONSTRAINT fk_stock_product FOREIGN KEY "
           "(product_id) REFERENCES products (id), CONSTRAINT fk_stock_supplier FOREIGN KEY "
           "(supplier_id) REFERENCES suppliers (id)) ENGINE=InnoDB",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  w->OnSelectObjects = [](const QList<int> &, QList<int> &selection) {
    selection = {2};
    return true;
  };
  // An axis-parallel segment against the open inside of a box.
  auto crosses = [](QPoint a, QPoint b, const TRect &r) {
    if (a.x() == b.x())
      return a.x() > r.Left && a.x() < r.Right && std::max(a.y(), b.y()) > r.Top &&
             std::min(a.y(), b.y()) < r.Bottom;
    return a.y() > r.Top && a.y() < r.Bottom && std::max(a.x(), b.x()) > r.Left &&
           std::min(a.x(), b.x()) < r.Right;
  };
  auto crossings = [&] {
    QStringList list;
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      for (TvDBDBaseTable *box : w->dm()->Boxes(Page()))
        for (int i = 0; i + 1 < r->PointsCount(); ++i)
          if (crosses(r->GetPointL(i), r->GetPointL(i + 1), box->ObjRectL())) {
            list << r->Name() + QStringLiteral(" across ") + box->Name();
            break;
          }
    return list;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  ASSERT_EQ(w->dm()->Boxes(Page()).size(), 6);
  ASSERT_EQ(w->dm()->Relations(Page()).size(), 6);
  EXPECT_EQ(crossings(), QStringList());
  // Nothing is left selected: a box's popup acts on that box.
  EXPECT_EQ(Page()->SelectionCount(), 0);

  // The boxes stacked in a column, each line bent to follow them; Arrange
  // lays them out again and routes the lines anew.
  Page()->BeginUpdate();
  int y = 20;
  for (TvDBDBaseTable *box : w->dm()->Boxes(Page())) {
    box->SetBasePointL(QPoint(20, y));
    y += box->HeightL() + 30;
  }
  Page()->EndUpdate();
  w->Action(QStringLiteral("aArrange"))->trigger();
  EXPECT_EQ(crossings(), QStringList());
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
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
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
  TTreeList *list = w->tlObjects();
  for (int i = 0; i < list->Count(); ++i)
    list->Items(i)->SetSelected(list->Items(i)->Text() == QLatin1String("orders") ||
                                list->Items(i)->Text() == QLatin1String("customers"));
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

// Fit Model, from the tool bar or the page popup, leaves "Fit model" in the
// zoom combo; picked in the combo, the item gives way to the zoom reached.
TEST_F(Designer, FitModelIsNamedInTheZoomComboWhenTheCommandFitted) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(
      w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders")}, QPoint(0, 0)).size(),
      2);
  Table("orders")->SetBasePointL(QPoint(3000, 2000));
  QComboBox *combo = w->cbZoom();
  const QString fitItem = combo->itemText(combo->count() - 1);
  ASSERT_EQ(fitItem, QStringLiteral("Fit model"));
  w->Action(QStringLiteral("aFitModel"))->trigger();
  const int fitted = w->Main()->Zoom();
  ASSERT_LT(fitted, 100);
  EXPECT_EQ(combo->currentText(), fitItem);
  EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
  // Another zoom shows its percentage again.
  w->Action(QStringLiteral("aZoomIn"))->trigger();
  EXPECT_EQ(combo->currentText(), ZoomText(fitted + 20));
  // The combo's own item, chosen with the arrow key as in its list.
  combo->setFocus();
  combo->setCurrentIndex(combo->count() - 2);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(w->Main()->Zoom(), fitted);
  EXPECT_EQ(combo->currentText(), ZoomText(fitted));
  // A reverse engineering whose diagram needs less than 100 % is fitted and
  // says so.
  ASSERT_TRUE(ReverseEngineer());
  ASSERT_LT(w->Main()->CalcZoomAll(), 100);
  EXPECT_EQ(combo->currentText(), fitItem);
}

// A diagram smaller than the part of the page Main shows: opened from its
// file, the navigator still frames that part (fitted to the boxes alone it
// filled the navigator with them, the frame outside it).
TEST_F(Designer, TheNavigatorFramesTheVisiblePartOfASmallDiagram) {
  w->resize(1280, 900);
  w->show();
  QCoreApplication::processEvents();
  ASSERT_NE(w->PlaceListObject(2, QStringLiteral("customers")), nullptr);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("small.myd"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  ASSERT_TRUE(w->NewDiagram());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  ASSERT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  QCoreApplication::processEvents();
  TvDBDesignWindow *nav = w->Navigator();
  ASSERT_EQ(nav->Page(), w->Main()->Page());
  nav->viewport()->repaint();
  const QRect frame = nav->Scale()->LR2DR(w->Main()->ViewRectL()).ToQRect();
  EXPECT_TRUE(nav->viewport()->rect().adjusted(0, 0, 1, 1).contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  const QImage image = nav->viewport()->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  EXPECT_GT(red, 100);
  // The box is still there to see, inside the frame.
  const QRect box = nav->Scale()->LR2DR(Table("customers")->ObjRectL()).ToQRect();
  EXPECT_TRUE(frame.contains(box));
  EXPECT_GE(box.width(), 5);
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
  // The text not found is red, in a shade that reads in the edit in
  // either skin.
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    QCoreApplication::processEvents();
    w->edIncSearch()->setText(QStringLiteral("nothin"));
    w->edIncSearch()->setText(QStringLiteral("nothing"));
    QCoreApplication::processEvents();
    QLineEdit *edit = w->edIncSearch();
    const QColor ink = edit->palette().color(QPalette::Text);
    EXPECT_GT(ink.red(), 2 * std::max(ink.green(), ink.blue()));
    // The text, short of the caret after it.
    const QRect text = edit->contentsRect().adjusted(4, 3, 0, -3);
    const QRect word(text.topLeft(),
                     QSize(edit->fontMetrics().horizontalAdvance(edit->text()) - 2, text.height()));
    EXPECT_GE(tessaly::test::InkContrast(edit->grab().toImage(), word), 4.5);
    Shoot(w, QStringLiteral("designer-find-not-found"));
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
  QTest::keyClick(w->edIncSearch(), Qt::Key_Escape);
  EXPECT_FALSE(w->IncSearchMode());
  // Ctrl+F again starts with an empty edit.
  w->Action(QStringLiteral("aIncSearch"))->trigger();
  EXPECT_TRUE(w->edIncSearch()->text().isEmpty());
  QTest::keyClick(w->edIncSearch(), Qt::Key_Escape);
  // A box taken off the diagram is not found: "orders" finds nothing and
  // "order" the next box whose name starts so.
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("orders"));
  w->UpdateCommands();
  w->Action(QStringLiteral("aHideObjects"))->trigger();
  ASSERT_FALSE(Table("orders")->Visible());
  w->Action(QStringLiteral("aIncSearch"))->trigger();
  QTest::keyClicks(w->edIncSearch(), QStringLiteral("orders"));
  EXPECT_FALSE(w->SearchFound());
  EXPECT_EQ(Page()->SelectionCount(), 0);
  w->edIncSearch()->setText(QStringLiteral("order"));
  EXPECT_TRUE(w->SearchFound());
  ASSERT_EQ(Page()->SelectionCount(), 1);
  EXPECT_EQ(Page()->GetSelection(0), Table("order_items"));
}

// Select All, by its command and by Ctrl+A on the page, and a rubber band
// leave out a box taken off the diagram: the alignment that follows moves
// the boxes in sight only, and Undo of the removal shows the box where it
// stood.
TEST_F(Designer, SelectingLeavesOutABoxTakenOffTheDiagram) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDTable *orders = Table("orders");
  const QPoint place = orders->BasePointL();
  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  w->UpdateCommands();
  w->Action(QStringLiteral("aHideObjects"))->trigger();
  ASSERT_FALSE(orders->Visible());
  const auto hiddenSelected = [this] {
    int count = 0;
    for (int i = 0; i < Page()->SelectionCount(); ++i)
      count += Page()->GetSelection(i)->Visible() ? 0 : 1;
    return count;
  };
  w->UpdateCommands();
  w->Action(QStringLiteral("aSelectAll"))->trigger();
  EXPECT_GT(Page()->SelectionCount(), 0);
  EXPECT_EQ(hiddenSelected(), 0);
  Page()->UnselectAll();
  QTest::keyClick(w->Main(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_GT(Page()->SelectionCount(), 0);
  EXPECT_EQ(hiddenSelected(), 0);
  w->Action(QStringLiteral("aAlignLeft"))->trigger();
  EXPECT_EQ(orders->BasePointL(), place);
  EXPECT_EQ(Table("products")->BasePointL().x(), Table("customers")->BasePointL().x());
  w->Action(QStringLiteral("aUndo"))->trigger();
  // A rubber band over its place takes the boxes in sight there alone.
  Page()->UnselectAll();
  w->Main()->SetZoom(50);
  QCoreApplication::processEvents();
  QWidget *vp = w->Main()->viewport();
  const QPoint from = w->Main()->Scale()->LP2DP(QPoint(5, 5)),
               to = w->Main()->Scale()->LP2DP(QPoint(700, 150));
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(vp, (from + to) / 2);
  QTest::mouseMove(vp, to);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Table("customers")->Selected());
  EXPECT_EQ(hiddenSelected(), 0);
  w->Action(QStringLiteral("aUndo"))->trigger();
  EXPECT_TRUE(orders->Visible());
  EXPECT_EQ(orders->BasePointL(), place);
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
  TTreeList *list = w->tlObjects();
  for (int i = 0; i < list->Count(); ++i)
    list->Items(i)->SetSelected(list->Items(i)->Text() == QLatin1String("orders"));
  w->AddSelectedObjects();
  EXPECT_TRUE(Table("orders")->Visible());
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_EQ(RelationTexts().size(), 4);
}

TEST_F(Designer, DroppedTablesStandLeftToRightOnTheGridAndAreSelected) {
  const QList<TvDBDTable *> dropped = w->DropObjects(
      {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("products")},
      QPoint(103, 57));
  ASSERT_EQ(dropped.size(), 3);
  for (qsizetype i = 0; i < dropped.size(); ++i) {
    EXPECT_TRUE(dropped[i]->Selected());
    EXPECT_EQ(dropped[i]->BasePointL().x() % 10, 0);
    EXPECT_EQ(dropped[i]->BasePointL().y(), 60);
    if (i > 0) {
      EXPECT_GE(dropped[i]->ObjRectL().Left - dropped[i - 1]->ObjRectL().Right, 10);
    }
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
  // The whole diagram in sight, never above 100 %; a fit names itself.
  EXPECT_EQ(w->Main()->Zoom(), std::min(100, w->Main()->CalcZoomAll()));
  EXPECT_EQ(w->cbZoom()->currentText(),
            w->Main()->Zoom() < 100 ? QStringLiteral("Fit model") : ZoomText(100));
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

// The file dialogs of Save diagram and Open diagram name the program's
// diagram files.
TEST_F(Designer, TheDiagramFileDialogsNameTheProgramsDiagrams) {
  QString saveFilter, openFilter;
  w->OnSaveFileName = [&](const QString &, const QString &filter) {
    saveFilter = filter;
    return QString();
  };
  w->OnOpenFileName = [&](const QString &filter) {
    openFilter = filter;
    return QString();
  };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  EXPECT_EQ(saveFilter, QStringLiteral("Kestrum diagram (*.myd);;All files (*)"));
  EXPECT_EQ(openFilter, QStringLiteral("Kestrum diagrams (*.myd);;All files (*)"));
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
  EXPECT_EQ(RelationTexts(),
            QStringList({"orders.fk_customer -> customers", "products.fk_parent -> products"}));
  // The diagram lost an object on the way: closing asks, and the window
  // list marks it.
  EXPECT_TRUE(w->DiagramChanged());
  EXPECT_TRUE(w->IsModified());
  Q_UNUSED(text);
}

// A view whose table went (the server refuses to tell its columns) is still
// a view of the database: reverse engineering draws it, Refresh keeps its
// box and reads the boxes after it, and a diagram holding it opens, each
// time with the box and without columns.
TEST_F(Designer, AViewWhoseTableWentKeepsItsBoxWithoutColumns) {
  for (const char *sql :
       {"CREATE TABLE gone (id INT PRIMARY KEY)", "CREATE VIEW v_gone AS SELECT id FROM gone",
        "CREATE VIEW v_both AS SELECT o.id, g.id AS g FROM orders o, gone g",
        "CREATE VIEW v_zlast AS SELECT id, placed FROM v_orders"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->SetREngeneerObjs({2, 28});
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("views.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  const QPoint place = w->dm()->ViewByName(Page(), QStringLiteral("v_both"))->BasePointL();
  ASSERT_EQ(scratch->Exec(QStringLiteral("DROP TABLE gone")), QString());
  const auto columns = [this](const char *view) {
    TvDBDView *box = w->dm()->ViewByName(Page(), QString::fromLatin1(view));
    return box ? box->ColumnLines().join(QLatin1Char(',')) : QStringLiteral("no box");
  };
  // The last view changed meanwhile: Refresh reads it after the broken ones.
  ASSERT_EQ(
      scratch->Exec(QStringLiteral("CREATE OR REPLACE VIEW v_zlast AS SELECT id FROM orders")),
      QString());
  w->Action(QStringLiteral("aRefresh"))->trigger();
  EXPECT_EQ(columns("v_gone"), QString());
  EXPECT_EQ(columns("v_both"), QString());
  EXPECT_EQ(columns("v_zlast"), QStringLiteral("id: int(11)"));
  EXPECT_EQ(columns("v_orders"), QStringLiteral("id: int(11),placed: date"));
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();

  ASSERT_TRUE(w->NewDiagram());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  EXPECT_EQ(w->FileName(), file);
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  ASSERT_NE(w->dm()->ViewByName(Page(), QStringLiteral("v_both")), nullptr);
  EXPECT_EQ(w->dm()->ViewByName(Page(), QStringLiteral("v_both"))->BasePointL(), place);
  EXPECT_EQ(columns("v_gone"), QString());
  // Only the table is missing.
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 1);
  EXPECT_EQ(w->tlErrors()->topLevelItem(0)->text(0),
            QStringLiteral("Object 'gone' not found in database '%1'").arg(db->Alias()));

  informed.clear();
  ASSERT_TRUE(ReverseEngineer());
  EXPECT_EQ(informed, QStringList{QStringLiteral("8 object(s) added")});
  EXPECT_EQ(columns("v_gone"), QString());
  EXPECT_EQ(columns("v_zlast"), QStringLiteral("id: int(11)"));
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
}

// A foreign key dropped since the diagram was saved, its tables and columns
// still there: opening the diagram reports the relation that went, once,
// and the diagram counts as changed.
TEST_F(Designer, ARelationWhoseKeyWentSinceSavingIsReportedOnOpening) {
  ASSERT_TRUE(ReverseEngineer());
  // On a second page too: one report for both.
  w->Action(QStringLiteral("aNewPage"))->trigger();
  ASSERT_EQ(w->dm()->PagesCount(), 2);
  TTreeList *list = w->tlObjects();
  for (int i = 0; i < list->Count(); ++i)
    list->Items(i)->SetSelected(list->Items(i)->Text() == QLatin1String("orders") ||
                                list->Items(i)->Text() == QLatin1String("customers"));
  w->AddSelectedObjects();
  ASSERT_EQ(RelationTexts(), QStringList{"orders.fk_customer -> customers"});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("shop.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  ASSERT_EQ(scratch->Exec(QStringLiteral("ALTER TABLE orders DROP FOREIGN KEY fk_customer")),
            QString());
  ASSERT_TRUE(w->NewDiagram());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  EXPECT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 1);
  EXPECT_EQ(w->tlErrors()->topLevelItem(0)->text(0),
            QStringLiteral("Object 'fk_customer' not found in database '%1'").arg(db->Alias()));
  EXPECT_FALSE(w->tlErrors()->isHidden());
  EXPECT_TRUE(RelationTexts().isEmpty());
  EXPECT_TRUE(w->DiagramChanged());
  // The relations that are still keys of the database come back unreported.
  w->dm()->SetCurrentPage(w->dm()->GetPages(0));
  EXPECT_EQ(RelationTexts(),
            QStringList({"order_items.fk_order -> orders (identifying)",
                         "order_items.fk_product -> products", "products.fk_parent -> products"}));
}

// Refresh, on the tool bar: the boxes
// read their tables again (a column added and one dropped elsewhere), a
// table dropped elsewhere leaves the page and the object list, and a box
// that had room for all its columns keeps showing all of them.
TEST_F(Designer, RefreshReadsThePageAgainFromTheDatabase) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDTable *customers = Table("customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_NE(Table("order_items"), nullptr);
  customers->SetResizedRect(TRect(customers->BasePointL().x(), customers->BasePointL().y(),
                                  customers->BasePointL().x() + customers->WidthL() + 4,
                                  customers->BasePointL().y() + customers->HeightL() + 4));
  ASSERT_EQ(scratch->Exec(QStringLiteral("DROP TABLE order_items")), QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "ALTER TABLE customers ADD COLUMN phone VARCHAR(20), ADD COLUMN city VARCHAR(30), "
                "ADD COLUMN zip VARCHAR(10), DROP COLUMN email")),
            QString());
  QAction *refresh = nullptr;
  for (int i = 0; i < w->bmBar1()->ItemLinks()->Count(); ++i)
    if (QAction *a = w->bmBar1()->ItemLinks()->Items(i)->Item()->Action();
        a && a->objectName() == QLatin1String("aRefresh"))
      refresh = a;
  ASSERT_NE(refresh, nullptr);
  ASSERT_TRUE(refresh->isEnabled());
  refresh->trigger();
  EXPECT_EQ(Table("order_items"), nullptr);
  ASSERT_EQ(Table("customers"), customers);
  EXPECT_EQ(customers->ColumnLines(),
            QStringList({QStringLiteral("name: varchar(40)"), QStringLiteral("phone: varchar(20)"),
                         QStringLiteral("city: varchar(30)"), QStringLiteral("zip: varchar(10)")}));
  EXPECT_TRUE(customers->AllRowsShown());
  QStringList listed;
  for (int i = 0; i < w->tlObjects()->Count(); ++i)
    listed << w->tlObjects()->Items(i)->Text();
  EXPECT_FALSE(listed.contains(QStringLiteral("order_items")));
  EXPECT_TRUE(listed.contains(QStringLiteral("customers")));
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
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
  // Eighteen bytes of junk whose first byte is 2 (the older binary form's
  // mark), opened by the command.
  const QString junk = dir.filePath(QStringLiteral("junk.myd"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QByteArray("\x02\x7F\x31\xC4\x9E\x55\xA0\x13\xEB\x6D\x88\x2A\xF1\x47\xB9\x0C\xD3\x66", 18));
  }
  w->OnOpenFileName = [&](const QString &) { return junk; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  ASSERT_EQ(errors.size(), 3);
  EXPECT_TRUE(errors[2].contains(QStringLiteral("not a diagram"))) << errors[2].toStdString();
  EXPECT_EQ(w->FileName(), good);
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
  EXPECT_FALSE(w->DiagramChanged());
  errors.removeLast();
  // A save that cannot be written is reported and changes nothing: here
  // the folder of the target is a file.
  Table("orders")->SetBasePointL(QPoint(900, 900));
  EXPECT_FALSE(w->SaveDiagramTo(good + QStringLiteral("/inside.myd")));
  EXPECT_EQ(errors.size(), 3);
  EXPECT_EQ(w->FileName(), good);
  EXPECT_TRUE(w->DiagramChanged());
}

// A diagram file keeps each window's zoom of a page; one that the window
// does not offer (none at all, below its least, beyond its most) opens at
// the nearest it offers; a zoom of 0 ended the opening with an error
// escaping the command, and the others stood outside the zoom's bounds.
TEST_F(Designer, AZoomInTheFileThatTheWindowDoesNotOfferOpensAtTheNearest) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString saved = dir.filePath(QStringLiteral("zoom.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(saved));
  QFile in(saved);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(in.readAll());
  ASSERT_TRUE(text.contains(QStringLiteral("Name=\"Main\"")));
  const struct {
    int file, main;
  } cases[] = {{0, 10}, {-5, 10}, {5, 10}, {100000, 1000}, {250, 250}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    QString changed = text;
    changed.replace(QRegularExpression(QStringLiteral("Zoom=\"[0-9]+\"")),
                    QStringLiteral("Zoom=\"%1\"").arg(c.file));
    const QString file = dir.filePath(QStringLiteral("zoom%1.myd").arg(c.file));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(changed.toUtf8());
    out.close();
    ASSERT_TRUE(w->NewDiagram());
    w->OnOpenFileName = [&](const QString &) { return file; };
    EXPECT_NO_THROW(w->Action(QStringLiteral("aOpenDiagram"))->trigger());
    EXPECT_EQ(w->FileName(), file);
    EXPECT_EQ(w->Main()->Zoom(), c.main);
    EXPECT_EQ(w->cbZoom()->currentText(), QStringLiteral("%1%").arg(c.main));
    EXPECT_LE(w->Navigator()->Zoom(), 50);
    EXPECT_GE(w->Navigator()->Zoom(), 5);
    EXPECT_NO_THROW(w->Main()->grab());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  }
}

// Control characters XML does not allow (a vertical tab of a pasted text,
// an escape, a name that holds one) are in the diagram file as they are;
// the file opens again with every text as it was saved.
TEST_F(Designer, ADiagramWhoseTextsHoldControlCharactersOpensAgain) {
  const QString table = QStringLiteral("tab\x0Ble"), column = QStringLiteral("c\x01ol");
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE `%1` (`%2` INT PRIMARY KEY) ENGINE=InnoDB")
                              .arg(table, column)),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({table, QStringLiteral("customers")}, QPoint(20, 20)).size(), 2);
  const QString note = QStringLiteral("line one\x0Bline two \x1B[1m\x0C end");
  ASSERT_NE(w->dm()->AddComment(Page(), QPoint(400, 400), note), nullptr);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("control.myd"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveAs"))->trigger();
  ASSERT_EQ(w->FileName(), file);
  w->Action(QStringLiteral("aNewDiagram"))->trigger();
  ASSERT_TRUE(w->dm()->Boxes(Page()).isEmpty());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  EXPECT_EQ(shownErrors, QStringList());
  EXPECT_EQ(w->tlErrors()->topLevelItemCount(), 0);
  EXPECT_EQ(w->FileName(), file);
  EXPECT_FALSE(w->DiagramChanged());
  TvDBDTable *box = w->dm()->TableByName(Page(), table);
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->Metadata().Attributes.isEmpty());
  EXPECT_EQ(box->Metadata().Attributes[0].Name, column);
  const QList<TvDBDComment *> comments = w->dm()->Comments(Page());
  ASSERT_EQ(comments.size(), 1);
  EXPECT_EQ(comments[0]->CommentText(), note);
}

// A diagram of the older binary form has one page and no page names: the
// page is named as a new page is, and its tab shows that name.
TEST_F(Designer, AnOlderBinaryDiagramOpensOnAPageNamedAsANewOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("old.myd"));
  {
    QByteArray data;
    const auto u16 = [&data](quint16 v) { data += char(v & 0xFF), data += char(v >> 8); };
    const auto i32 = [&data, &u16](qint32 v) { u16(quint16(v & 0xFFFF)), u16(quint16(v >> 16)); };
    u16(2);
    i32(0);
    u16(16);
    i32(6);
    data += "orders";
    u16(40);
    u16(60);
    data += QByteArray(18, '\0');
    u16(0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  w->show();
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  ASSERT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
  EXPECT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  ASSERT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page"));
  auto *tabs = w->findChild<QTabBar *>(QStringLiteral("tcPages"));
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("New page"));
  TvDBDTable *orders = Table("orders");
  ASSERT_TRUE(orders);
  EXPECT_EQ(orders->BasePointL(), QPoint(40, 60));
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
  TTreeList *list = w->tlObjects();
  list->Items(0)->SetSelected(true);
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

// The window list and the window bar mark a changed diagram: from the undo
// position against the saved one, and from the changes undo does not record.
TEST_F(Designer, TheModifiedMarkFollowsChangesSavesAndUndo) {
  const bool marked = ShellSettings()->MarkModifiedObjects();
  ShellSettings()->SetMarkModifiedObjects(true);
  int reloads = 0;
  auto previousReload = ShellHooks().ReloadWindowsCaptions;
  ShellHooks().ReloadWindowsCaptions = [&] { ++reloads; };
  w->show();
  w->activateWindow();
  ASSERT_TRUE(WaitUntil([this] { return !w->IsLoading(); }));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("m.myd"));
  auto move = [this](Qt::Key key) {
    Page()->SelectAll();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Main(), &press);
  };
  struct Step {
    const char *what;
    std::function<void()> run;
    bool modified;
  };
  const std::vector<Step> steps = {
      {"a new diagram", [] {}, false},
      {"a table placed",
       [this] {
         w->tlObjects()->Items(0)->SetSelected(true);
         w->AddSelectedObjects();
       },
       true},
      {"undone back to the empty diagram", [this] { w->Undo(); }, false},
      {"redone", [this] { w->Redo(); }, true},
      {"moved", [&] { move(Qt::Key_Right); }, true},
      {"saved", [&] { ASSERT_TRUE(w->SaveDiagramTo(file)); }, false},
      {"moved after the save", [&] { move(Qt::Key_Down); }, true},
      {"undone back to the saved step", [this] { w->Undo(); }, false},
      {"undone past the saved step", [this] { w->Undo(); }, true},
      {"redone to the saved step", [this] { w->Redo(); }, false},
      {"undone, then another step in place of the saved one",
       [&] {
         w->Undo();
         move(Qt::Key_Left);
       },
       true},
      // The saved state is out of undo's reach now.
      {"undone once more", [this] { w->Undo(); }, true},
      {"redone once more", [this] { w->Redo(); }, true},
      {"saved again", [&] { ASSERT_TRUE(w->SaveDiagramTo(file)); }, false},
      // Where the user looks is no change of the diagram.
      {"zoomed and scrolled",
       [this] {
         w->ZoomIn();
         w->Main()->SetOrigin(w->Main()->XOrg() + 300, w->Main()->YOrg() + 200);
         QCoreApplication::processEvents();
       },
       false},
      {"a page added (no undo step)", [this] { w->NewPage(); }, true},
      {"opened from its file", [&] { ASSERT_TRUE(w->LoadDiagram(file)); }, false},
      {"moved after opening", [&] { move(Qt::Key_Right); }, true},
      {"a new diagram", [this] { ASSERT_TRUE(w->NewDiagram()); }, false}, // "No" to saving
  };
  bool was = w->IsModified();
  for (const Step &step : steps) {
    const int before = reloads;
    step.run();
    EXPECT_EQ(w->IsModified(), step.modified) << step.what;
    // The close question agrees with the mark.
    EXPECT_EQ(w->DiagramChanged(), step.modified) << step.what;
    // The captions are made again exactly when the mark changes.
    EXPECT_EQ(reloads > before, was != step.modified) << step.what;
    was = w->IsModified();
  }
  ShellHooks().ReloadWindowsCaptions = previousReload;
  ShellSettings()->SetMarkModifiedObjects(marked);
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
  lint.start(QStringLiteral("xmllint"),
             {QStringLiteral("--noout"), QStringLiteral("--nonet"), name});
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
  qobject_cast<TvDBDModelPage *>(Page())->PrintOptions().TopColText = QStringLiteral("#PAGE");
  EXPECT_EQ(w->PrintTo(printer, false), QString());
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  for (const char *table : {"customers", "orders", "order_items", "products"})
    EXPECT_TRUE(printed.contains(QString::fromLatin1(table))) << table;
  // Every sheet counted in its header.
  const QRegularExpressionMatch first =
      QRegularExpression(QStringLiteral("Page 1 of (\\d+)")).match(printed);
  ASSERT_TRUE(first.hasMatch()) << printed.toStdString();
  const int sheets = first.captured(1).toInt();
  EXPECT_GE(sheets, 1);
  EXPECT_EQ(printed.count(QRegularExpression(QStringLiteral("Page \\d+ of %1").arg(sheets))),
            sheets);
}

// Print and Print all of a diagram with nothing on it say so and leave the
// file printed before as it was; it was replaced by a blank sheet.
TEST_F(Designer, PrintingNothingKeepsTheFilePrintedBefore) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("before.pdf"));
  const QByteArray before = "%PDF-1.4 the diagram printed before";
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write(before), before.size());
  }
  for (const char *action : {"aPrintDiagram", "aPrintAll"}) {
    SCOPED_TRACE(action);
    shownErrors.clear();
    QStringList seen;
    QTimer::singleShot(0, w, [&] {
      auto *choose = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      auto *printers =
          choose ? choose->findChild<QComboBox *>(QStringLiteral("printers")) : nullptr;
      auto *name = choose ? choose->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr;
      if (!printers || !name) {
        seen << QStringLiteral("no print dialog with its printer list");
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
          d->reject();
        return;
      }
      printers->setCurrentIndex(printers->count() - 1);
      name->setText(file);
      choose->accept();
    });
    QAction *print = w->Action(QLatin1String(action));
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u',').toStdString();
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("There are no objects to print!")});
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
  }
}

namespace {

// The lines of a box, key lines first.
QStringList LinesOf(const TvDBDBaseTable *box) {
  return box ? box->KeyLines() + box->ColumnLines() : QStringList{QStringLiteral("<none>")};
}

} // namespace

TEST_F(Designer, ReverseEngineeringThroughTheDialogBringsViewsAndRoutines) {
  for (const char *sql : {
           "CREATE PROCEDURE p_total(IN a INT, OUT b DECIMAL(10,2), INOUT c VARCHAR(20)) "
           "SET b = a",
           "CREATE FUNCTION f_double(x INT UNSIGNED) RETURNS BIGINT DETERMINISTIC RETURN x * 2",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger(); // the names read again
  // The dialog offers every kind in the window's order, tables ticked.
  QList<int> offered, preset;
  w->OnSelectObjects = [&](const QList<int> &supported, QList<int> &selection) {
    offered = supported;
    preset = selection;
    selection = {27, 2, 28, 26};
    return true;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  EXPECT_EQ(offered, QList<int>({2, 28, 26, 27}));
  EXPECT_EQ(preset, QList<int>({2}));
  EXPECT_EQ(w->REngeneerObjs(), QList<int>({27, 2, 28, 26}));
  EXPECT_EQ(informed, QStringList{QStringLiteral("7 object(s) added")});
  EXPECT_EQ(w->dm()->Boxes(Page()).size(), 7);
  EXPECT_EQ(LinesOf(w->dm()->ViewByName(Page(), QStringLiteral("v_orders"))),
            QStringList({"id: int(11)", "placed: date"}));
  TvDBDStoredProc *proc = w->dm()->ProcedureByName(Page(), QStringLiteral("p_total"));
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->GetAttributeType(), vdbdProcedure);
  EXPECT_EQ(LinesOf(proc),
            QStringList({"a: integer (In)", "b: decimal(10,2) (Out)", "c: varchar(20) (InOut)"}));
  TvDBDStoredFunc *func = w->dm()->FunctionByName(Page(), QStringLiteral("f_double"));
  ASSERT_NE(func, nullptr);
  EXPECT_EQ(LinesOf(func), QStringList({"x: integer unsigned (In)", "(Return value): bigint(20)"}));
  EXPECT_EQ(func->Metadata().Attributes.last().ParamType, ptReturn);
  // The object list names every kind.
  QStringList listed;
  for (int i = 0; i < w->tlObjects()->Count(); ++i)
    listed << w->tlObjects()->Items(i)->Text();
  EXPECT_TRUE(listed.contains(QStringLiteral("p_total")));
  EXPECT_TRUE(listed.contains(QStringLiteral("f_double")));
  // No two boxes overlap after the layout.
  const QList<TvDBDBaseTable *> boxes = w->dm()->Boxes(Page());
  for (TvDBDBaseTable *a : boxes)
    for (TvDBDBaseTable *b : boxes)
      if (a != b) {
        EXPECT_FALSE(a->ObjRectL().Intersects(b->ObjRectL()))
            << a->Name().toStdString() << " " << b->Name().toStdString();
      }

  // Saved and opened again: the view and the routines are read from the
  // database again; one that went meanwhile is listed as an error.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("all.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  const QStringList procLines = LinesOf(proc);
  ASSERT_EQ(scratch->Exec(QStringLiteral("DROP FUNCTION f_double")), QString());
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(file));
  EXPECT_EQ(w->dm()->Boxes(Page()).size(), 6);
  EXPECT_EQ(LinesOf(w->dm()->ProcedureByName(Page(), QStringLiteral("p_total"))), procLines);
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 1);
  EXPECT_EQ(w->tlErrors()->topLevelItem(0)->text(0),
            QStringLiteral("Object 'f_double' not found in database '%1'").arg(db->Alias()));
}

// Arrange packs the boxes without relations below the others, each
// under the one before, so on a page that snaps to the grid some of them
// stand between grid lines. A diagram saved so and opened again through
// the window's commands has every box where it was saved, not moved onto
// the grid.
TEST_F(Designer, BoxesOffTheGridComeBackWhereTheyWereSaved) {
  for (const char *sql : {
           "CREATE PROCEDURE p_one(IN a INT) SET @x = a",
           "CREATE PROCEDURE p_two(IN a INT, IN b INT) SET @x = a + b",
           "CREATE FUNCTION f_one(x INT) RETURNS INT DETERMINISTIC RETURN x",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  w->OnSelectObjects = [](const QList<int> &, QList<int> &selection) {
    selection = {2, 28, 26, 27};
    return true;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  TvDBDCustomModelOptions *options = Page()->Options();
  options->SetSnapToGrid(true);
  options->SetGridXSize(10);
  options->SetGridYSize(10);
  w->Action(QStringLiteral("aArrange"))->trigger();
  auto places = [this] {
    QStringList list;
    for (TvDBDBaseTable *box : w->dm()->Boxes(Page()))
      list << QStringLiteral("%1 (%2, %3)")
                  .arg(box->Name())
                  .arg(box->BasePointL().x())
                  .arg(box->BasePointL().y());
    list.sort();
    return list;
  };
  const QStringList saved = places();
  bool offGrid = false;
  for (TvDBDBaseTable *box : w->dm()->Boxes(Page()))
    offGrid = offGrid || box->BasePointL().x() % 10 != 0 || box->BasePointL().y() % 10 != 0;
  ASSERT_EQ(saved.size(), 8);
  ASSERT_TRUE(offGrid) << "the layout left every box on the grid";

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("places.myd"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  ASSERT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  ASSERT_TRUE(w->NewDiagram());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  ASSERT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  EXPECT_EQ(places(), saved);
  EXPECT_FALSE(w->DiagramChanged());
}

// A box read from a diagram file has the size it was saved with; a larger
// font typed into the size box grows it with its lines, as it does a box
// just placed, rather than hiding the lines that no longer fit.
TEST_F(Designer, ALargerFontGrowsABoxReadFromItsFile) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("fonts.myd"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  ASSERT_TRUE(w->NewDiagram());
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  ASSERT_EQ(w->FileName(), QFileInfo(file).absoluteFilePath());
  w->show();
  for (const char *name : {"customers", "order_items"}) {
    TvDBDTable *box = Table(name);
    ASSERT_NE(box, nullptr) << name;
    ASSERT_TRUE(box->AllRowsShown()) << name;
    const int height = box->HeightL();
    Page()->UnselectAll();
    Page()->AddObjToSelection(box);
    w->UpdateStyleControls();
    QLineEdit *size = w->cbFontSize()->lineEdit();
    ASSERT_TRUE(w->cbFontSize()->isEnabled());
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("20"));
    QTest::keyClick(size, Qt::Key_Return);
    box = Table(name);
    EXPECT_EQ(box->FontSize(), 20) << name;
    EXPECT_TRUE(box->AllRowsShown()) << name;
    EXPECT_EQ(box->ShownRowCount(), box->Metadata().Attributes.size()) << name;
    EXPECT_GT(box->HeightL(), height) << name;
  }
}

namespace {

// The element of that tag in a diagram file's text whose attribute has
// that value, from its start tag to its end tag.
QString FileElement(const QString &text, const QString &tag, const QString &attr,
                    const QString &value) {
  const QString key = QStringLiteral(" %1=\"%2\"").arg(attr, value);
  for (qsizetype at = text.indexOf(QLatin1Char('<') + tag + QLatin1Char(' ')); at >= 0;
       at = text.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '), at + 1)) {
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), at);
    const QString element = text.mid(at, end - at);
    if (element.left(element.indexOf(QLatin1Char('>'))).contains(key))
      return element;
  }
  return QString();
}

QList<QPoint> FilePoints(const QString &element) {
  QList<QPoint> points;
  static const QRegularExpression point(
      QStringLiteral("<Point PointLX=\"(-?\\d+)\" PointLY=\"(-?\\d+)\"/>"));
  for (const QRegularExpressionMatch &m : point.globalMatch(element))
    points << QPoint(m.captured(1).toInt(), m.captured(2).toInt());
  return points;
}

// Whether the point lies on the box's outline (a unit either way).
bool OnOutline(const TRect &r, QPoint p) {
  const bool inX = p.x() >= r.Left - 1 && p.x() <= r.Right + 1;
  const bool inY = p.y() >= r.Top - 1 && p.y() <= r.Bottom + 1;
  return inX && inY &&
         (std::abs(p.x() - r.Left) <= 1 || std::abs(p.x() - r.Right) <= 1 ||
          std::abs(p.y() - r.Top) <= 1 || std::abs(p.y() - r.Bottom) <= 1);
}

// A diagram file's text as earlier versions wrote it: relations named and
// run from the referenced table, their column pairs the other way round.
QString InEarlierLayout(QString text) {
  for (const QString &tag : {QStringLiteral("Relation"), QStringLiteral("VirtualRelation")}) {
    for (qsizetype at = text.indexOf(QLatin1Char('<') + tag + QLatin1Char(' ')); at >= 0;
         at = text.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '), at + 1)) {
      const qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), at);
      QString e = text.mid(at, end - at);
      e.replace(QRegularExpression(QStringLiteral("PKTable=\"([^\"]*)\" FKTable=\"([^\"]*)\"")),
                QStringLiteral("PKTable=\"\\2\" FKTable=\"\\1\""));
      e.replace(QRegularExpression(QStringLiteral("BeginSide=\"([^\"]*)\" BeginRatio=\"([^\"]*)\" "
                                                  "EndSide=\"([^\"]*)\" EndRatio=\"([^\"]*)\"")),
                QStringLiteral("BeginSide=\"\\3\" BeginRatio=\"\\4\" EndSide=\"\\1\" "
                               "EndRatio=\"\\2\""));
      e.replace(QRegularExpression(
                    QStringLiteral("ParentAttribute=\"([^\"]*)\" ChildAttribute=\"([^\"]*)\"")),
                QStringLiteral("ParentAttribute=\"\\2\" ChildAttribute=\"\\1\""));
      const qsizetype first = e.indexOf(QStringLiteral("<Point "));
      if (first >= 0) {
        QString points;
        const QList<QPoint> list = FilePoints(e);
        for (qsizetype i = list.size() - 1; i >= 0; --i)
          points += QStringLiteral("<Point PointLX=\"%1\" PointLY=\"%2\"/>")
                        .arg(list[i].x())
                        .arg(list[i].y());
        e = e.left(first) + points;
      }
      text.replace(at, end - at, e);
    }
  }
  return text;
}

} // namespace

// The diagram file names a foreign key's line by the table that holds the
// key (PKTable) and the table it references (FKTable), pairs the key's
// columns with the referenced ones in that order and runs the line's sides
// and points from the key's table; a virtual relation's line runs so too.
// The lines come back where they were, also from a file that earlier
// versions wrote the other way round.
TEST_F(Designer, TheDiagramFileRunsEachLineFromTheTableThatHoldsTheKey) {
  ASSERT_TRUE(ReverseEngineer());
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey =
      [](TManagerDatabase *, QString &name, const QString &, QString &refColumns, QString &,
         QString &, QString &ownColumns) {
        name = QStringLiteral("vr_lines");
        refColumns = QStringLiteral("id");
        ownColumns = QStringLiteral("line");
        return true;
      };
  const auto press = [this](const char *box) {
    const TRect r = Table(box)->ObjRectL();
    w->RelationToolPress(QPoint((r.Left + r.Right) / 2, r.Top + 4), true);
  };
  w->SelectDrawingTool(TfmBaseVDBD::dtVirtualRelation);
  press("products");
  press("order_items");
  TfmBaseVDBD::RelationDialogs() = TfmBaseVDBD::TRelationDialogs();
  ASSERT_EQ(w->dm()->VirtualRelations(Page()).size(), 1);

  // The lines as they run here, from the referenced table.
  const auto routes = [this] {
    QMap<QString, QList<QPoint>> list;
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      for (int i = 0; i < r->PointsCount(); ++i)
        list[r->Name()] << r->GetPointL(i);
    for (TvDBDVirtualRelation *v : w->dm()->VirtualRelations(Page()))
      for (int i = 0; i < v->PointsCount(); ++i)
        list[v->Name()] << v->GetPointL(i);
    return list;
  };
  const QMap<QString, QList<QPoint>> saved = routes();
  ASSERT_EQ(saved.size(), 5);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("lines.myd"));
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(in.readAll());
  in.close();

  const QString customer =
      FileElement(text, QStringLiteral("Relation"), QStringLiteral("Name"), "fk_customer");
  ASSERT_FALSE(customer.isEmpty()) << text.toStdString();
  EXPECT_TRUE(customer.contains(QStringLiteral(" PKTable=\"orders\" FKTable=\"customers\" ")));
  EXPECT_TRUE(customer.contains(
      QStringLiteral("<RelationLink ParentAttribute=\"customer_id\" ChildAttribute=\"id\"/>")));
  const QList<QPoint> customerPoints = FilePoints(customer);
  ASSERT_GE(customerPoints.size(), 2);
  EXPECT_TRUE(OnOutline(Table("orders")->ObjRectL(), customerPoints.first()));
  EXPECT_TRUE(OnOutline(Table("customers")->ObjRectL(), customerPoints.last()));
  const QString order =
      FileElement(text, QStringLiteral("Relation"), QStringLiteral("Name"), "fk_order");
  EXPECT_TRUE(order.contains(QStringLiteral(" PKTable=\"order_items\" FKTable=\"orders\" ")));
  EXPECT_TRUE(order.contains(
      QStringLiteral("<RelationLink ParentAttribute=\"order_id\" ChildAttribute=\"id\"/>")));
  const QString lines = FileElement(text, QStringLiteral("VirtualRelation"),
                                    QStringLiteral("RelName"), QStringLiteral("vr_lines"));
  EXPECT_TRUE(lines.contains(QStringLiteral(" PKTable=\"order_items\" RefTableName=\"products\" "
                                            "RefFieldNames=\"id\" RefDatabaseName=\"\" "
                                            "FieldNames=\"line\" ")));
  const QList<QPoint> linePoints = FilePoints(lines);
  ASSERT_GE(linePoints.size(), 2);
  EXPECT_TRUE(OnOutline(Table("order_items")->ObjRectL(), linePoints.first()));
  EXPECT_TRUE(OnOutline(Table("products")->ObjRectL(), linePoints.last()));

  // Opened again, from this file and from one in the earlier layout.
  const QString earlier = dir.filePath(QStringLiteral("earlier.myd"));
  QFile out(earlier);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(InEarlierLayout(text).toUtf8());
  out.close();
  for (const QString &name : {file, earlier}) {
    ASSERT_TRUE(w->NewDiagram());
    w->OnOpenFileName = [&](const QString &) { return name; };
    w->Action(QStringLiteral("aOpenDiagram"))->trigger();
    ASSERT_EQ(w->FileName(), QFileInfo(name).absoluteFilePath());
    EXPECT_TRUE(w->tlErrors()->topLevelItemCount() == 0) << name.toStdString();
    EXPECT_EQ(routes(), saved) << name.toStdString();
  }
}

TEST_F(Designer, TheObjectTypesDialogNeedsOneTickedKind) {
  std::unique_ptr<TfmReverseEngObjs> made(CreateForm<TfmReverseEngObjs>(nullptr));
  TfmReverseEngObjs &dialog = *made;
  dialog.SetObjects({2, 28, 26, 27}, {2, 26});
  ASSERT_EQ(dialog.Checks().size(), 4);
  QStringList captions;
  for (QCheckBox *check : dialog.Checks())
    captions << check->text();
  EXPECT_EQ(captions, QStringList({"Tables", "Views", "Procedures", "Functions"}));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select objects"));
  EXPECT_EQ(dialog.gbObjectTypes()->title(), QStringLiteral(" Object types "));
  EXPECT_EQ(dialog.Selection(), QList<int>({2, 26}));
  EXPECT_TRUE(dialog.buOK()->isEnabled());
  // Every change rebuilds the selection in the offered order.
  dialog.Checks()[3]->setChecked(true);
  dialog.Checks()[0]->setChecked(false);
  EXPECT_EQ(dialog.Selection(), QList<int>({26, 27}));
  for (QCheckBox *check : dialog.Checks())
    check->setChecked(false);
  EXPECT_TRUE(dialog.Selection().isEmpty());
  EXPECT_FALSE(dialog.buOK()->isEnabled());
  dialog.Checks()[1]->setChecked(true);
  EXPECT_TRUE(dialog.buOK()->isEnabled());
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(&dialog, QStringLiteral("designer-select-objects")));
  EXPECT_EQ(ClippedTexts(&dialog), QStringList());
}

TEST_F(Designer, AServerWithoutViewsAndRoutinesSkipsTheDialog) {
  w->SetSupportedFeatures(std::make_shared<TMySQLSupportedFeatures>(40100));
  EXPECT_EQ(w->GetSupportedObjectList(), QList<int>({2}));
  bool asked = false;
  w->OnSelectObjects = [&](const QList<int> &, QList<int> &) { return asked = true; };
  w->RefreshObjectList();
  EXPECT_EQ(w->tlObjects()->Count(), 4); // no view listed
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(informed, QStringList{QStringLiteral("4 object(s) added")});
  // A cancelled dialog starts nothing.
  w->SetSupportedFeatures(nullptr);
  informed.clear();
  w->OnSelectObjects = [&](const QList<int> &, QList<int> &) { return false; };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  EXPECT_FALSE(w->ReverseEngineering());
  EXPECT_EQ(w->dm()->PagesCount(), 1);
}

namespace {

// An editor of one object: it asks before closing unless it is told that
// its object is being dropped.
class TEditorDouble : public QWidget, public IDBObjectWindow {
public:
  bool IsDropObj() const override { return Drop; }
  void SetIsDropObj(bool value) override { Drop = value; }
  void RefreshObjectsList() override {}
  bool Drop = false, Asked = false;

protected:
  void closeEvent(QCloseEvent *event) override {
    if (!Drop) {
      Asked = true;
      event->ignore();
    }
  }
};

// A designer whose look-up of one object fails (the failure while the
// drops are being marked).
class TFailingDesigner : public TfmVDBD {
public:
  QString Failing;

protected:
  TMetaNamedItem *FindDatabaseObject(int objectType, const QString &name) override {
    if (name == Failing)
      throw EMetaError(QStringLiteral("lookup failed"));
    return TfmVDBD::FindDatabaseObject(objectType, name);
  }
};

QAction *MenuAction(QMenu *menu, const char *name) {
  for (QAction *a : menu->findChildren<QAction *>(QString::fromLatin1(name)))
    return a;
  for (QAction *a : menu->actions())
    if (a->objectName() == QLatin1String(name))
      return a;
  return nullptr;
}

} // namespace

// Select Rectangle to Fit, from the bar and the page popup's Zoom menu: a
// rectangle dragged on the page is zoomed to fill the window, again for
// each further rectangle, with the command's button down and the Select
// tool up; Escape or the Select tool ends it.
TEST_F(Designer, SelectRectangleToFitZoomsToEachDraggedRectangle) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(40, 40)).size(), 1);
  QAction *zoomRect = w->Action(QStringLiteral("aZoomRect"));
  ASSERT_NE(zoomRect, nullptr);
  EXPECT_EQ(zoomRect->text(), QStringLiteral("Select Rectangle to Fit"));
  // On the tool bar after Zoom out.
  TBarItemLinks *links = w->bmBar1()->ItemLinks();
  QStringList toolbar;
  QAction *barZoomRect = nullptr;
  for (int i = 0; i < links->Count(); ++i) {
    toolbar << links->Items(i)->Item()->objectName();
    if (toolbar.last() == QLatin1String("bbZoomRect"))
      barZoomRect = links->Items(i)->Item()->Action();
  }
  EXPECT_EQ(toolbar.value(toolbar.indexOf(QStringLiteral("bbZoomOut")) + 1),
            QStringLiteral("bbZoomRect"))
      << toolbar.join(QLatin1Char(',')).toStdString();
  ASSERT_EQ(barZoomRect, zoomRect);
  QMenu *zoomMenu = w->BuildPopup(nullptr, QPoint())->findChild<QMenu *>(QStringLiteral("pmiZoom"));
  ASSERT_NE(zoomMenu, nullptr);
  QStringList zoomItems;
  for (QAction *a : zoomMenu->actions())
    zoomItems << a->objectName();
  EXPECT_EQ(zoomItems, QStringList({"aZoomIn", "aZoomOut", "aZoomRect", "aFitModel"}));
  QAction *select = w->Action(QStringLiteral("aSelectTool"));

  QWidget *vp = w->Main()->viewport();
  auto drag = [&](QPoint fromL, QPoint toL) {
    const QPoint from = w->Main()->Scale()->LP2DP(fromL), to = w->Main()->Scale()->LP2DP(toL);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
  };
  for (const char *how : {"popup", "bar"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(w->Main()->Zoom(), 100);
    QAction *command =
        QLatin1String(how) == QLatin1String("popup") ? zoomMenu->actions().value(2) : barZoomRect;
    command->trigger();
    EXPECT_EQ(w->Main()->MouseMode(), mmZoomRect);
    EXPECT_TRUE(zoomRect->isChecked());
    EXPECT_FALSE(select->isChecked());
    // A band a quarter of the window's width gives about four times the zoom.
    const int width = w->Main()->viewport()->width() / 4;
    drag(QPoint(40, 40), QPoint(40 + width, 60));
    EXPECT_GE(w->Main()->Zoom(), 350);
    EXPECT_LE(w->Main()->Zoom(), 420);
    EXPECT_EQ(w->Main()->MouseMode(), mmZoomRect);
    EXPECT_TRUE(zoomRect->isChecked());
    EXPECT_FALSE(select->isChecked());
    // The next band zooms again: twice as wide at this zoom halves it.
    const int zoom = w->Main()->Zoom();
    const TRect view = w->Main()->ViewRectL();
    drag(QPoint(view.Left, view.Top), QPoint(view.Left + view.Width() * 2, view.Top + 10));
    EXPECT_LT(w->Main()->Zoom(), zoom);
    if (QLatin1String(how) == QLatin1String("popup")) {
      QTest::keyClick(w->Main(), Qt::Key_Escape);
    } else {
      select->trigger();
    }
    EXPECT_EQ(w->Main()->MouseMode(), mmPoint);
    EXPECT_FALSE(zoomRect->isChecked());
    EXPECT_TRUE(select->isChecked());
    // Zooming has ended: a drag draws a rubber band again.
    const int after = w->Main()->Zoom();
    w->Main()->SetZoom(100);
    drag(QPoint(0, 0), QPoint(400, 300));
    EXPECT_EQ(w->Main()->Zoom(), 100) << after;
    EXPECT_TRUE(Table("customers")->Selected());
  }
  // A drawing tool taken meanwhile ends it too.
  zoomRect->trigger();
  w->Action(QStringLiteral("aCreateComment"))->trigger();
  EXPECT_EQ(w->Main()->MouseMode(), mmCreateComment);
  EXPECT_FALSE(zoomRect->isChecked());
}

// A comment placed with its tool shows its default text whole, each line on
// a line of its own, at the fonts this machine has: at the least size the
// second line was cut where the font is wider than the one the size was
// made for. The box keeps that size at every zoom.
TEST_F(Designer, ANewCommentShowsItsDefaultTextWhole) {
  w->show();
  QCoreApplication::processEvents();
  w->Main()->SetZoom(100);
  w->Action(QStringLiteral("aCreateComment"))->trigger();
  QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint(60, 60)));
  ASSERT_EQ(w->dm()->Comments(Page()).size(), 1);
  TvDBDComment *comment = w->dm()->Comments(Page())[0];
  ASSERT_EQ(comment->CommentText(), TvDBDComment::DefaultText());
  const QFontMetrics metrics(MakeQFont(comment->Font(), ScreenLogicalDpi()));
  const TRect r = comment->RectL();
  const int icon = comment->TitleIcon() ? TvDBDModelIcons::SizeL + 2 : 0;
  for (const QString &line : TvDBDComment::DefaultText().split(QStringLiteral("\r\n")))
    EXPECT_LE(metrics.horizontalAdvance(line) + icon + 8, r.Width()) << line.toStdString();
  EXPECT_LE(2 * metrics.lineSpacing() + comment->VerticalAdjustment() + 2, r.Height());
  EXPECT_GE(r.Width(), TvDBDComment::MinWidthL);
  EXPECT_GE(r.Height(), TvDBDComment::MinHeightL);
  for (int zoom : {100, 80, 60}) {
    w->Main()->SetZoom(zoom);
    QCoreApplication::processEvents();
    EXPECT_EQ(comment->RectL(), r) << zoom;
    Shoot(w->Main(), QStringLiteral("designer-comment-%1").arg(zoom));
  }
}

// The designer's keys, pressed on the page: Delete takes the selection off
// the diagram, Ctrl+Z undoes, Ctrl+Shift+Z (and Ctrl+Y) redoes, Ctrl+A
// selects everything, Ctrl+F starts the search.
TEST_F(Designer, TheKeysOfThePage) {
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders")},
                           QPoint(40, 40))
                .size(),
            2);
  TvDBDTable *customers = Table("customers");
  Page()->UnselectAll();
  Page()->AddObjToSelection(customers);
  w->Main()->setFocus();
  const struct {
    const char *What;
    QKeyCombination Key;
    bool Visible;
  } steps[] = {
      {"Delete", QKeyCombination(Qt::Key_Delete), false},
      {"Ctrl+Z", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), true},
      {"Ctrl+Shift+Z", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), false},
      {"Ctrl+Z again", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), true},
      {"Ctrl+Y", QKeyCombination(Qt::ControlModifier, Qt::Key_Y), false},
      {"Ctrl+Z once more", QKeyCombination(Qt::ControlModifier, Qt::Key_Z), true},
  };
  for (const auto &step : steps) {
    QTest::keyClick(w->Main(), step.Key.key(), step.Key.keyboardModifiers());
    QCoreApplication::processEvents();
    EXPECT_EQ(customers->Visible(), step.Visible) << step.What;
  }
  Page()->UnselectAll();
  QTest::keyClick(w->Main(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(customers->Selected());
  EXPECT_TRUE(Table("orders")->Selected());
  QTest::keyClick(w->Main(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(w->IncSearchMode());
}

// The drawing tools and the Bold, Italic and Underline buttons toggled as
// assistive technology toggles them (the accessible Toggle, no click) do
// what a click does: the tool is taken and the others let go, the style is
// set on the selection and taken off again. The Toggle only flipped the
// button: two tools showed pressed while the page went on selecting, and
// the style stayed as it was.
TEST_F(Designer, TheToolAndStyleButtonsDoTheirCommandOnTheAccessibleToggle) {
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  QCoreApplication::processEvents();
  const auto button = [this](const char *name) {
    return w->findChild<QToolButton *>(QLatin1String(name));
  };
  struct Tool {
    const char *Button;
    TvDBDMouseMode Mode;
  } tools[] = {{"bbCreateRelation", mmCreateRelation},
               {"bbCreateVirtualRelation", mmCreateVirtualRelation},
               {"bbCreateComment", mmCreateComment},
               {"bbSelectTool", mmPoint}};
  for (const Tool &t : tools) {
    SCOPED_TRACE(t.Button);
    QToolButton *b = button(t.Button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(tessaly::test::AccessibleToggle(b));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Main()->MouseMode(), t.Mode);
    QStringList pressed;
    for (const Tool &o : tools)
      if (button(o.Button)->isChecked())
        pressed << QLatin1String(o.Button);
    EXPECT_EQ(pressed.join(u',').toStdString(), t.Button);
  }
  TvDBDTable *orders = Table("orders");
  ASSERT_NE(orders, nullptr);
  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  w->UpdateCommands();
  struct Style {
    const char *Button;
    TFontStyle Flag;
  } styles[] = {{"bbBold", fsBold}, {"bbItalic", fsItalic}, {"bbUnderline", fsUnderline}};
  for (const Style &st : styles) {
    SCOPED_TRACE(st.Button);
    QToolButton *b = button(st.Button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    const bool before = orders->FontStyle().testFlag(st.Flag);
    for (const bool on : {!before, before}) {
      ASSERT_TRUE(tessaly::test::AccessibleToggle(b));
      QCoreApplication::processEvents();
      EXPECT_EQ(orders->FontStyle().testFlag(st.Flag), on);
      EXPECT_EQ(b->isChecked(), on);
    }
  }
}

namespace {

// A tab's text as the tab shows it (an ampersand taken for an accelerator
// is not shown).
QString ShownTab(QTabBar *tabs, int index) {
  QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs);
  QAccessibleInterface *tab = bar ? bar->child(index) : nullptr;
  return tab ? tab->text(QAccessible::Name) : QString();
}

// A popup's entries as the menu shows them.
QStringList ShownEntries(QMenu *menu) {
  QStringList texts;
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(menu);
  for (int i = 0; list && i < list->childCount(); ++i)
    if (const QString text = list->child(i)->text(QAccessible::Name); !text.isEmpty())
      texts << text;
  return texts;
}

} // namespace

// Names holding an ampersand read whole in the box popups and on the page
// tabs (it was taken for the accelerator and left out).
TEST_F(Designer, AnAmpersandInANameIsShownInThePopupsAndOnTheTabs) {
  ASSERT_EQ(
      scratch->Exec(QStringLiteral("CREATE TABLE `R&D` (id INT PRIMARY KEY, o INT, "
                                   "CONSTRAINT `fk&o` FOREIGN KEY (o) REFERENCES orders (id)) "
                                   "ENGINE=InnoDB")),
      QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger(); // the names read again
  ASSERT_EQ(w->DropObjects({QStringLiteral("orders"), QStringLiteral("R&D")}, QPoint(0, 0)).size(),
            2);
  Page()->UnselectAll();
  const QStringList entries = ShownEntries(w->BuildPopup(Table("R&D"), QPoint()));
  for (const char *entry : {"Edit Table \"R&D\"", "Drop Table \"R&D\"", "Remove Table \"R&D\""})
    EXPECT_TRUE(entries.contains(QString::fromLatin1(entry)))
        << entry << " in " << entries.join(u'|').toStdString();
  ASSERT_EQ(w->dm()->Relations(Page()).size(), 1);
  EXPECT_TRUE(ShownEntries(w->BuildPopup(w->dm()->Relations(Page()).first(), QPoint()))
                  .contains(QStringLiteral("Drop Foreign Key \"fk&o\"")));
  Page()->SetName(QStringLiteral("R&D"));
  EXPECT_EQ(ShownTab(w->tcPages(), 0), QStringLiteral("R&D"));
}

TEST_F(Designer, TheTabPopupRenamesAndDeletesPages) {
  w->Action(QStringLiteral("aNewPage"))->trigger();
  w->Action(QStringLiteral("aNewPage"))->trigger();
  ASSERT_EQ(w->tcPages()->count(), 3);
  // Rename: the text given, also a duplicate or an empty one; a cancelled
  // box keeps the name.
  QStringList prompts;
  QString answer = QStringLiteral("Shop & Co");
  bool ok = true;
  w->OnInputText = [&](const QString &caption, const QString &prompt, QString &value) {
    prompts << caption + QStringLiteral("|") + prompt + QStringLiteral("|") + value;
    value = answer;
    return ok;
  };
  QMenu *menu = w->TabPopup(0);
  EXPECT_EQ(w->ClickedPage(), w->dm()->GetPages(0));
  MenuAction(menu, "pmiRenamePage")->trigger();
  EXPECT_EQ(prompts, QStringList{QStringLiteral("Rename Page|Enter new page name|New page")});
  EXPECT_EQ(w->dm()->GetPages(0)->Name(), QStringLiteral("Shop & Co"));
  EXPECT_EQ(ShownTab(w->tcPages(), 0), QStringLiteral("Shop & Co"));
  ok = false;
  answer = QStringLiteral("ignored");
  MenuAction(w->TabPopup(0), "pmiRenamePage")->trigger();
  EXPECT_EQ(w->dm()->GetPages(0)->Name(), QStringLiteral("Shop & Co"));
  // Delete Page on the clicked tab, not the current one.
  TvDBDCustomModelPage *current = Page();
  MenuAction(w->TabPopup(1), "pmiDeletePage")->trigger();
  EXPECT_EQ(w->dm()->PagesCount(), 2);
  EXPECT_EQ(Page(), current);
  EXPECT_EQ(w->tcPages()->tabText(1), QStringLiteral("New page - 2"));
  EXPECT_EQ(w->ClickedPage(), nullptr);
  // Outside the tabs there is no page to delete or rename.
  menu = w->TabPopup(-1);
  EXPECT_FALSE(MenuAction(menu, "pmiDeletePage")->isEnabled());
  EXPECT_FALSE(MenuAction(menu, "pmiRenamePage")->isEnabled());
  // Dragging a tab moves its page.
  w->tcPages()->moveTab(0, 1);
  EXPECT_EQ(w->dm()->GetPages(1)->Name(), QStringLiteral("Shop & Co"));
  EXPECT_EQ(ShownTab(w->tcPages(), 1), QStringLiteral("Shop & Co"));
  // Delete All Pages leaves one new page.
  w->TabPopup(0);
  w->Action(QStringLiteral("aDeleteAll"))->trigger();
  ASSERT_EQ(w->dm()->PagesCount(), 1);
  EXPECT_EQ(Page()->Name(), QStringLiteral("New page - 1"));
  EXPECT_EQ(w->ClickedPage(), nullptr);
  EXPECT_EQ(w->tcPages()->count(), 1);
}

TEST_F(Designer, DroppingATableFromItsPopupClosesItsEditorAndCommitsOnce) {
  ASSERT_TRUE(ReverseEngineer());
  QPointer<TEditorDouble> editor = new TEditorDouble;
  editor->setAttribute(Qt::WA_DeleteOnClose); // as the program's editors go when closed
  QStringList looked;
  ExplorerEntryPoints().FindObjectWindow = [&](const QString &name, int type,
                                               TManagerDatabase *d) -> QWidget * {
    looked << QStringLiteral("%1/%2").arg(name).arg(type);
    return d == db && name == QLatin1String("order_items") ? editor.data() : nullptr;
  };
  int batches = 0, refreshes = 0;
  SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    ++batches;
    batch.ExecuteBatch(sql);
  });
  w->OnRefreshObjects = [&](TManagerDatabase *d, int type) {
    EXPECT_EQ(d, db);
    EXPECT_EQ(type, 1);
    ++refreshes;
  };
  QStringList asked;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return 0;
  };
  QMenu *menu = w->BuildPopup(Table("order_items"), QPoint());
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmTable"));
  QAction *drop = MenuAction(menu, "pmiDropObject");
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->text(), QStringLiteral("Drop Table \"order_items\""));
  EXPECT_EQ(MenuAction(menu, "pmiRemoveObject")->text(),
            QStringLiteral("Remove Table \"order_items\""));
  drop->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetDDLExecutionHook(nullptr);
  ExplorerEntryPoints().FindObjectWindow = nullptr;
  EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure you want to drop selected objects?")});
  EXPECT_EQ(looked, QStringList{QStringLiteral("order_items/1")});
  EXPECT_TRUE(editor.isNull()); // closed without its question, and freed
  EXPECT_EQ(batches, 1);
  EXPECT_EQ(refreshes, 1);
  const QString tables = ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"));
  EXPECT_FALSE(tables.contains(QStringLiteral("order_items"))) << tables.toStdString();
  EXPECT_TRUE(tables.contains(QStringLiteral("orders")));
  EXPECT_EQ(Table("order_items"), nullptr);
  EXPECT_EQ(RelationTexts(),
            QStringList({"orders.fk_customer -> customers", "products.fk_parent -> products"}));
  for (int i = 0; i < w->tlObjects()->Count(); ++i)
    EXPECT_NE(w->tlObjects()->Items(i)->Text(), QStringLiteral("order_items"));
}

// The popup of a box's column, while other boxes are selected too, names
// that column's box in its table entries, and they act on that box alone.
TEST_F(Designer, TheColumnPopupsTableEntriesActOnTheColumnsTableAlone) {
  ASSERT_TRUE(ReverseEngineer());
  w->OnQuestion = [](const QString &) { return 0; };
  const auto columnPopup = [this](const char *table, const char *column) {
    Page()->UnselectAll();
    Table("orders")->SetSelected(true);
    Table(table)->SetSelected(true);
    const QPoint line =
        w->Main()->Scale()->DP2LP(LineOf(w, Table(table), QString::fromLatin1(column)));
    QMenu *menu = w->BuildPopup(Table(table), line);
    EXPECT_EQ(menu->objectName(), QStringLiteral("pmField"));
    return menu;
  };
  QMenu *menu = columnPopup("customers", "name");
  EXPECT_EQ(MenuAction(menu, "pmiDropObject")->text(), QStringLiteral("Drop Table \"customers\""));
  EXPECT_EQ(MenuAction(menu, "pmiRemoveObject")->text(),
            QStringLiteral("Remove Table \"customers\""));
  MenuAction(menu, "pmiRemoveObject")->trigger();
  EXPECT_FALSE(Table("customers")->Visible());
  EXPECT_TRUE(Table("orders")->Visible());

  menu = columnPopup("order_items", "product_id");
  EXPECT_EQ(MenuAction(menu, "pmiDropObject")->text(),
            QStringLiteral("Drop Table \"order_items\""));
  MenuAction(menu, "pmiDropObject")->trigger();
  const QString tables = ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"));
  EXPECT_FALSE(tables.contains(QStringLiteral("order_items"))) << tables.toStdString();
  EXPECT_TRUE(tables.contains(QStringLiteral("orders"))) << tables.toStdString();
  EXPECT_EQ(Table("order_items"), nullptr);
  ASSERT_NE(Table("orders"), nullptr);
  EXPECT_TRUE(Table("orders")->Visible());
}

// Two views to drop, the second gone from the database: the first is
// dropped, the explorer refreshed once, and nothing is reported.
TEST_F(Designer, DroppingTwoViewsOfWhichOneIsGoneDropsTheOtherAndRefreshesOnce) {
  ASSERT_TRUE(ReverseEngineer());
  int batches = 0, refreshes = 0;
  SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    ++batches;
    batch.ExecuteBatch(sql);
  });
  w->OnRefreshObjects = [&](TManagerDatabase *d, int type) {
    EXPECT_EQ(d, db);
    EXPECT_EQ(type, 30);
    ++refreshes;
  };
  bool refresh = false;
  w->DropDatabaseObjects({QStringLiteral("v_orders"), QStringLiteral("v_gone")}, 30, refresh);
  SetDDLExecutionHook(nullptr);
  EXPECT_TRUE(refresh);
  EXPECT_EQ(batches, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(u'|').toStdString();
  const QString views = ClientQuery(
      server, scratch->Name(),
      QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                     "DATABASE() AND TABLE_NAME = 'v_orders'"));
  EXPECT_EQ(views.trimmed(), QStringLiteral("0"));
}

// A drop the server refuses (a table other tables' keys refer to) shows
// the server's text; the table stays on the server and in the diagram, and
// nothing waits for a later commit.
TEST_F(Designer, ADropTheServerRefusesIsShownAndChangesNothing) {
  ASSERT_TRUE(ReverseEngineer());
  w->OnQuestion = [](const QString &) { return 0; };
  MenuAction(w->BuildPopup(Table("customers"), QPoint()), "pmiDropObject")->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(shownErrors.size(), 1);
  EXPECT_TRUE(shownErrors.first().contains(QStringLiteral("foreign key"), Qt::CaseInsensitive))
      << shownErrors.first().toStdString();
  const QString tables = ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"));
  EXPECT_TRUE(tables.contains(QStringLiteral("customers"))) << tables.toStdString();
  EXPECT_NE(Table("customers"), nullptr);
  EXPECT_EQ(RelationTexts().size(), 4);
  int batches = 0;
  SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    ++batches;
    batch.ExecuteBatch(sql);
  });
  db->Commit();
  SetDDLExecutionHook(nullptr);
  EXPECT_EQ(batches, 0);
  EXPECT_TRUE(ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"))
                  .contains(QStringLiteral("customers")));
}

TEST_F(Designer, AFailureWhileMarkingDropsWithdrawsEveryMark) {
  auto *f = new TFailingDesigner;
  f->AfterConstruction();
  f->OnError = [this](const QString &text) { shownErrors << text; };
  f->OnQuestion = [](const QString &) { return 1; };
  f->SetManagerDatabase(db);
  f->Failing = QStringLiteral("customers");
  int batches = 0;
  SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    ++batches;
    batch.ExecuteBatch(sql);
  });
  bool refresh = false;
  f->DropDatabaseObjects({QStringLiteral("order_items"), QStringLiteral("customers")}, 1, refresh);
  EXPECT_EQ(shownErrors, QStringList{QStringLiteral("lookup failed")});
  EXPECT_EQ(batches, 0);
  // Nothing waits for a later commit: an unrelated one drops nothing.
  EXPECT_NE(db->Tables()->FindByName(QStringLiteral("order_items")), nullptr);
  db->Commit();
  EXPECT_EQ(batches, 0);
  SetDDLExecutionHook(nullptr);
  const QString tables = ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"));
  EXPECT_TRUE(tables.contains(QStringLiteral("order_items"))) << tables.toStdString();
  EXPECT_TRUE(tables.contains(QStringLiteral("customers")));
  f->SetCloseWithoutQuestions(true);
  delete f;
}

// Edit Foreign Key on a relation's popup opens the key in the foreign key
// dialog of the child table; a change made there is drawn at once, a
// cancelled dialog changes nothing.
TEST_F(Designer, EditForeignKeyOpensTheKeyOfTheChildTable) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDBaseRelation *relation = w->dm()->RelationByName(Page(), QStringLiteral("fk_customer"));
  ASSERT_NE(relation, nullptr);
  const QStringList before = RelationTexts();
  QStringList opened;
  bool change = false;
  TfmBaseVDBD::RelationDialogs().EditForeignKey = [&](TManagerDatabase *d, const QString &table,
                                                      const QString &keyName) {
    EXPECT_EQ(d, db);
    opened << table + QLatin1Char('.') + keyName;
    if (!change)
      return false;
    // What the dialog applies on the server.
    EXPECT_EQ(scratch->Exec(QStringLiteral(
                  "ALTER TABLE orders DROP FOREIGN KEY fk_customer, ADD CONSTRAINT fk_buyer "
                  "FOREIGN KEY (customer_id) REFERENCES customers (id)")),
              QString());
    return true;
  };
  QMenu *menu = w->BuildPopup(relation, QPoint());
  QStringList entries;
  for (QAction *a : menu->actions())
    if (!a->isSeparator())
      entries << a->objectName();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries.mid(0, 2), QStringList({"pmiEditFK", "pmiDropFK"}));
  QAction *edit = MenuAction(menu, "pmiEditFK");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Edit Foreign Key \"fk_customer\""));
  ASSERT_TRUE(edit->isEnabled());
  edit->trigger();
  EXPECT_EQ(opened, QStringList{QStringLiteral("orders.fk_customer")});
  EXPECT_EQ(RelationTexts(), before);

  change = true;
  MenuAction(w->BuildPopup(relation, QPoint()), "pmiEditFK")->trigger();
  QStringList expected = before;
  expected.replaceInStrings(QStringLiteral("orders.fk_customer"), QStringLiteral("orders.fk_buyer"));
  expected.sort();
  EXPECT_EQ(RelationTexts(), expected);
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
  TfmBaseVDBD::RelationDialogs() = TfmBaseVDBD::TRelationDialogs();
}

TEST_F(Designer, DropForeignKeyAsksAndDropsItInTheDatabase) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDBaseRelation *relation = w->dm()->RelationByName(Page(), QStringLiteral("fk_customer"));
  ASSERT_NE(relation, nullptr);
  QList<int> answers = {1, 0};
  QStringList asked;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return answers.takeFirst();
  };
  QMenu *menu = w->BuildPopup(relation, QPoint());
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmRelation"));
  MenuAction(menu, "pmiDropFK")->trigger(); // No: it stays
  EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure to drop Foreign Key fk_customer?")});
  EXPECT_EQ(RelationTexts().size(), 4);
  MenuAction(w->BuildPopup(relation, QPoint()), "pmiDropFK")->trigger();
  EXPECT_EQ(RelationTexts(),
            QStringList({"order_items.fk_order -> orders (identifying)",
                         "order_items.fk_product -> products", "products.fk_parent -> products"}));
  const QString create =
      ClientQuery(server, scratch->Name(), QStringLiteral("SHOW CREATE TABLE orders"));
  EXPECT_FALSE(create.contains(QStringLiteral("CONSTRAINT `fk_customer`"))) << create.toStdString();
  EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(Designer, TheBoxAndPagePopupsSwitchAndFold) {
  ASSERT_TRUE(ReverseEngineer());
  // The page's switches are written into the page.
  QMenu *menu = w->BuildPopup(nullptr, QPoint(5, 5));
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmPage"));
  auto *options = qobject_cast<TvDBDModelOptions *>(Page()->Options());
  ASSERT_NE(options, nullptr);
  const bool grid = options->DrawGrid();
  QAction *drawGrid = MenuAction(menu, "pmiDrawGrid");
  ASSERT_NE(drawGrid, nullptr);
  EXPECT_EQ(drawGrid->isChecked(), grid);
  drawGrid->trigger();
  EXPECT_EQ(options->DrawGrid(), !grid);
  const int before = Table("orders")->HeightL();
  const bool names = options->DrawFKNames();
  MenuAction(w->BuildPopup(nullptr, QPoint()), "pmiDrawFKNames")->trigger();
  EXPECT_EQ(options->DrawFKNames(), !names);
  // Hide Subitems folds the box to its title and back.
  menu = w->BuildPopup(Table("orders"), QPoint());
  EXPECT_EQ(Page()->SelectionCount(), 1);
  QAction *fold = MenuAction(menu, "pmiHideSubitems");
  ASSERT_NE(fold, nullptr);
  EXPECT_FALSE(fold->isChecked());
  fold->trigger();
  EXPECT_TRUE(Table("orders")->HideSubitems());
  EXPECT_LT(Table("orders")->HeightL(), before);
  fold = MenuAction(w->BuildPopup(Table("orders"), QPoint()), "pmiHideSubitems");
  EXPECT_TRUE(fold->isChecked());
  fold->trigger();
  EXPECT_FALSE(Table("orders")->HideSubitems());
  // Several selected boxes: the drop and removal count them.
  Page()->SelectAll();
  menu = w->BuildPopup(Table("orders"), QPoint());
  EXPECT_EQ(MenuAction(menu, "pmiDropObject")->text(), QStringLiteral("Drop 4 Selected Tables"));
  EXPECT_EQ(MenuAction(menu, "pmiRemoveObject")->text(),
            QStringLiteral("Remove 4 Selected Object"));
  MenuAction(menu, "pmiRemoveObject")->trigger();
  for (TvDBDTable *t : w->dm()->Tables(Page()))
    EXPECT_FALSE(t->Visible()) << t->Name().toStdString();
}

// The page popup's last entry opens the options of the page; the window's
// Options command, which opens the environment options, stays usable with
// or without a page dialog.
TEST_F(Designer, ThePagePopupsPageOptionsOpensTheOptionsOfThePage) {
  auto saved = TfmBaseVDBD::PageOptionsDialog();
  QList<TvDBDCustomModelPage *> shown;
  TfmBaseVDBD::PageOptionsDialog() = [&](TvDBDCustomModel *model, QWidget *) {
    shown << model->CurrentPage();
    return false;
  };
  w->UpdateCommands();
  QMenu *menu = w->BuildPopup(nullptr, QPoint(5, 5));
  ASSERT_EQ(menu->objectName(), QStringLiteral("pmPage"));
  const QList<QAction *> entries = menu->actions();
  ASSERT_FALSE(entries.isEmpty());
  QAction *last = entries.last();
  EXPECT_EQ(last->text(), QStringLiteral("Page Options"));
  EXPECT_TRUE(last->isEnabled());
  last->trigger();
  EXPECT_EQ(shown, QList<TvDBDCustomModelPage *>{Page()});
  // Without a page dialog only the page's command is off.
  TfmBaseVDBD::PageOptionsDialog() = nullptr;
  w->UpdateCommands();
  EXPECT_FALSE(w->BuildPopup(nullptr, QPoint(5, 5))->actions().last()->isEnabled());
  EXPECT_TRUE(w->aShowOptions()->isEnabled());
  EXPECT_EQ(w->aShowOptions()->text(), QStringLiteral("Options"));
  TfmBaseVDBD::PageOptionsDialog() = saved;
}

// The general group holds one options command, the page's: the one every
// tool window has there does not stand beside it as a second "Options".
TEST_F(Designer, TheGeneralGroupsOnlyOptionsCommandIsThePages) {
  auto saved = TfmBaseVDBD::PageOptionsDialog();
  QList<TvDBDCustomModelPage *> shown;
  TfmBaseVDBD::PageOptionsDialog() = [&](TvDBDCustomModel *model, QWidget *) {
    shown << model->CurrentPage();
    return false;
  };
  w->show();
  w->UpdateCommands();
  QCoreApplication::processEvents();
  const auto buttons = [this](const QString &caption) {
    QList<QAbstractButton *> found;
    for (QAbstractButton *b : w->NavBar()->findChildren<QAbstractButton *>())
      if (b->isVisible() && b->text() == caption)
        found << b;
    return found;
  };
  EXPECT_TRUE(buttons(QStringLiteral("Options")).isEmpty());
  const QList<QAbstractButton *> page = buttons(QStringLiteral("Page Options"));
  ASSERT_EQ(page.size(), 1);
  ASSERT_TRUE(page[0]->isEnabled());
  QTest::mouseClick(page[0], Qt::LeftButton);
  EXPECT_EQ(shown, QList<TvDBDCustomModelPage *>{Page()});
  TfmBaseVDBD::PageOptionsDialog() = saved;
}

// The tool bar, too, holds the page's options command and not the one every
// tool window has beside it.
TEST_F(Designer, TheToolBarsOnlyOptionsCommandIsThePages) {
  QStringList captions;
  for (int i = 0; i < w->bmBar1()->ItemLinks()->Count(); ++i)
    if (TBarItem *item = w->bmBar1()->ItemLinks()->Items(i)->Item(); item && item->Action())
      captions << item->Action()->text();
  EXPECT_FALSE(captions.contains(QStringLiteral("Options"))) << captions.join(", ").toStdString();
  EXPECT_EQ(captions.count(QStringLiteral("Page Options")), 1) << captions.join(", ").toStdString();
}

TEST_F(Designer, TheErrorsPanelClearsAndCopies) {
  EXPECT_TRUE(
      w->DropObjects({QStringLiteral("gone_1"), QStringLiteral("gone_2")}, QPoint(0, 0)).isEmpty());
  ASSERT_EQ(w->tlErrors()->topLevelItemCount(), 2);
  QMenu *menu = w->ErrorsPopup();
  EXPECT_FALSE(MenuAction(menu, "pmiCopySelectedMessage")->isEnabled());
  MenuAction(menu, "pmiCopyAllMessages")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Object 'gone_1' not found in database '%1'\nObject 'gone_2' not found "
                           "in database '%1'")
                .arg(db->Alias()));
  w->tlErrors()->setCurrentItem(w->tlErrors()->topLevelItem(1));
  MenuAction(w->ErrorsPopup(), "pmiCopySelectedMessage")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Object 'gone_2' not found in database '%1'").arg(db->Alias()));
  MenuAction(w->ErrorsPopup(), "pmiClearErrors")->trigger();
  EXPECT_EQ(w->tlErrors()->topLevelItemCount(), 0);
}

TEST_F(Designer, ADoubleClickPlacesTheObjectOnTheFirstFreeSpot) {
  w->resize(1280, 900);
  w->show();
  QCoreApplication::processEvents();
  const QRect view = w->Main()->ViewRectL().ToQRect();
  TvDBDBaseTable *customers = w->PlaceListObject(2, QStringLiteral("customers"));
  ASSERT_NE(customers, nullptr);
  // Empty page: one grid step right of and below the visible corner.
  EXPECT_EQ(customers->BasePointL(), Page()->AlignToGridLP(view.topLeft() + QPoint(10, 10)));
  EXPECT_TRUE(customers->Selected());
  // The next one goes to the first free spot of the first row.
  TvDBDBaseTable *orders = w->PlaceListObject(2, QStringLiteral("orders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_FALSE(orders->ObjRectL().Intersects(customers->ObjRectL()));
  EXPECT_EQ(orders->BasePointL().y(), customers->BasePointL().y());
  EXPECT_GT(orders->BasePointL().x(), customers->ObjRectL().Right);
  EXPECT_EQ(Page()->SelectionCount(), 1);
  // A view by its kind.
  TvDBDBaseTable *view1 = w->PlaceListObject(28, QStringLiteral("v_orders"));
  ASSERT_NE(view1, nullptr);
  EXPECT_EQ(view1->GetAttributeType(), vdbdView);
  // Shown already: it stays where it is, selected.
  const QPoint at = customers->BasePointL();
  EXPECT_EQ(w->PlaceListObject(2, QStringLiteral("customers")), customers);
  EXPECT_EQ(customers->BasePointL(), at);
  EXPECT_TRUE(customers->Selected());
  EXPECT_EQ(w->dm()->Boxes(Page()).size(), 3);
}

TEST_F(Designer, ExplorerNodesOfAnotherDatabaseAreRefused) {
  TMyDatabase *other = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(other, server, scratch->Name());
  other->SetAlias(QStringLiteral("other"));
  TTreeList source;
  auto node = [&](TManagerDatabase *d, int image, const char *name) {
    TTreeListNode *n = source.Add();
    n->SetText(QString::fromLatin1(name));
    n->SetImageIndex(image);
    SetNodeObject(n, TExplorerObject::MakeWithInit(d, image, n->Text()));
    return n;
  };
  TTreeListNode *foreign = node(other, 2, "orders");
  TTreeListNode *database = node(db, 0, "shop");
  TTreeListNode *orders = node(db, 2, "orders");
  TTreeListNode *view = node(db, 28, "v_orders");
  EXPECT_FALSE(w->AcceptsExplorerNodes({foreign}));
  EXPECT_FALSE(w->AcceptsExplorerNodes({database}));
  EXPECT_TRUE(w->AcceptsExplorerNodes({foreign, orders}));
  const QList<QPair<int, QString>> placeable = w->PlaceableNodes({foreign, database, orders, view});
  ASSERT_EQ(placeable.size(), 2);
  EXPECT_EQ(placeable[0], qMakePair(2, QStringLiteral("orders")));
  EXPECT_EQ(placeable[1], qMakePair(28, QStringLiteral("v_orders")));
  const QList<TvDBDBaseTable *> dropped = w->DropObjectsOfKinds(placeable, QPoint(100, 60));
  ASSERT_EQ(dropped.size(), 2);
  EXPECT_EQ(dropped[0]->BasePointL(), QPoint(100, 60));
  EXPECT_GE(dropped[1]->ObjRectL().Left - dropped[0]->ObjRectL().Right, 10);
  EXPECT_TRUE(dropped[0]->Selected() && dropped[1]->Selected());
}

TEST_F(Designer, ANewViewFromTheDesignerLandsWhereItWasAsked) {
  QList<int> opened;
  TfmBaseVDBD::NewObjectEditorOpener() = [&](int type, TManagerDatabase *d, QObject *designer,
                                             int id) {
    EXPECT_EQ(d, db);
    EXPECT_EQ(designer, w);
    opened << type << id;
    return true;
  };
  // Asked for on the first page at (203, 148); another page is current
  // when the editor reports.
  TvDBDCustomModelPage *first = Page();
  MenuAction(w->BuildPopup(nullptr, QPoint(203, 148)), "pmiNew30")->trigger();
  ASSERT_EQ(opened, QList<int>({30, 1}));
  ASSERT_EQ(w->NewObjectEditors().size(), 1);
  EXPECT_EQ(w->NewObjectEditors()[0].Point, QPoint(200, 150));
  EXPECT_EQ(w->NewObjectEditors()[0].PageName, QStringLiteral("New page"));
  w->Action(QStringLiteral("aNewPage"))->trigger();
  ASSERT_NE(Page(), first);
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE VIEW v_new AS SELECT id FROM customers")),
            QString());
  // An id nobody asked for, and an empty name, change nothing.
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 7, 0, QStringLiteral("v_new"));
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 1, 0, QString());
  EXPECT_EQ(w->dm()->ViewByName(first, QStringLiteral("v_new")), nullptr);
  EXPECT_EQ(w->NewObjectEditors().size(), 1);
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 1, 0, QStringLiteral("v_new"));
  TvDBDView *created = w->dm()->ViewByName(first, QStringLiteral("v_new"));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->BasePointL(), QPoint(200, 150));
  EXPECT_EQ(w->dm()->ViewByName(Page(), QStringLiteral("v_new")), nullptr);
  EXPECT_TRUE(w->NewObjectEditors().isEmpty());
  TfmBaseVDBD::NewObjectEditorOpener() = nullptr;
}

// Page names need not be unique (a second reverse engineering adds another
// page named after the database): the new view goes to the page it was
// asked on, not to the first page of that name.
TEST_F(Designer, ANewViewAskedOnTheSecondOfTwoPagesOfOneNameLandsThere) {
  QList<int> opened;
  TfmBaseVDBD::NewObjectEditorOpener() = [&](int type, TManagerDatabase *, QObject *, int id) {
    opened << type << id;
    return true;
  };
  TvDBDCustomModelPage *first = Page();
  w->Action(QStringLiteral("aNewPage"))->trigger();
  TvDBDCustomModelPage *second = Page();
  ASSERT_NE(second, first);
  first->SetName(QStringLiteral("Shop"));
  second->SetName(QStringLiteral("Shop"));
  MenuAction(w->BuildPopup(nullptr, QPoint(203, 148)), "pmiNew30")->trigger();
  ASSERT_EQ(opened, QList<int>({30, 1}));
  w->dm()->SetCurrentPage(first);
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE VIEW v_new AS SELECT id FROM customers")),
            QString());
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 1, 0, QStringLiteral("v_new"));
  TvDBDView *created = w->dm()->ViewByName(second, QStringLiteral("v_new"));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->BasePointL(), QPoint(200, 150));
  EXPECT_EQ(w->dm()->ViewByName(first, QStringLiteral("v_new")), nullptr);
  // Its page gone meanwhile: the first page of the recorded name takes it.
  MenuAction(w->BuildPopup(nullptr, QPoint(103, 48)), "pmiNew30")->trigger();
  ASSERT_EQ(opened, QList<int>({30, 1, 30, 2}));
  w->dm()->SetCurrentPage(second);
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE VIEW v_later AS SELECT id FROM customers")),
            QString());
  w->dm()->Remove(first);
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 2, 0, QStringLiteral("v_later"));
  EXPECT_NE(w->dm()->ViewByName(second, QStringLiteral("v_later")), nullptr);
  TfmBaseVDBD::NewObjectEditorOpener() = nullptr;
}

TEST_F(Designer, TextStyleAndColoursOfTheSelection) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDTable *orders = Table("orders"), *customers = Table("customers");
  Page()->UnselectAll();
  w->UpdateStyleControls();
  EXPECT_FALSE(w->cbFontSize()->isEnabled());
  EXPECT_FALSE(w->Action(QStringLiteral("aBold"))->isEnabled());
  Page()->AddObjToSelection(orders);
  Page()->AddObjToSelection(customers);
  w->UpdateStyleControls();
  EXPECT_TRUE(w->cbFontSize()->isEnabled());
  EXPECT_TRUE(w->Action(QStringLiteral("aBold"))->isEnabled());
  EXPECT_EQ(w->cbFontSize()->currentText(), QString::number(orders->FontSize()));
  // A style follows the first selected object: on for all when it lacks
  // it, then off for all.
  customers->SetFontStyle(customers->FontStyle() | fsItalic);
  orders->SetFontStyle(orders->FontStyle() & ~TFontStyles(fsItalic));
  w->Action(QStringLiteral("aItalic"))->trigger();
  EXPECT_TRUE(orders->FontStyle().testFlag(fsItalic));
  EXPECT_TRUE(customers->FontStyle().testFlag(fsItalic));
  EXPECT_TRUE(w->Action(QStringLiteral("aItalic"))->isChecked());
  w->Action(QStringLiteral("aItalic"))->trigger();
  EXPECT_FALSE(orders->FontStyle().testFlag(fsItalic));
  EXPECT_FALSE(customers->FontStyle().testFlag(fsItalic));
  EXPECT_FALSE(w->Action(QStringLiteral("aItalic"))->isChecked());
  // A size is a whole number; other text is ignored.
  EXPECT_FALSE(w->SetSelectionFontSize(QStringLiteral("1a")));
  EXPECT_FALSE(w->SetSelectionFontSize(QString()));
  EXPECT_TRUE(w->SetSelectionFontSize(QStringLiteral("12")));
  EXPECT_EQ(orders->FontSize(), 12);
  EXPECT_EQ(customers->FontSize(), 12);
  EXPECT_EQ(w->cbFontSize()->currentText(), QStringLiteral("12"));
  // One undo step takes the size back on both.
  w->Action(QStringLiteral("aUndo"))->trigger();
  EXPECT_NE(orders->FontSize(), 12);
  EXPECT_NE(customers->FontSize(), 12);
  // Sizes that differ show nothing.
  orders->SetFontSize(9);
  customers->SetFontSize(14);
  w->UpdateStyleControls();
  EXPECT_TRUE(w->cbFontSize()->currentText().isEmpty());
  // Colours through the colour dialog; a cancelled dialog changes nothing.
  w->OnChooseColor = [](const QColor &) { return QColor(255, 0, 0); };
  w->ChooseColor(TfmBaseVDBD::ctBrushColor);
  EXPECT_EQ(orders->BrushColor(), TColor(0x0000FF));
  EXPECT_EQ(customers->BrushColor(), TColor(0x0000FF));
  w->OnChooseColor = [](const QColor &) { return QColor(); };
  w->ChooseColor(TfmBaseVDBD::ctFontColor);
  w->OnChooseColor = [](const QColor &) { return QColor(0, 0, 255); };
  const TColor font = orders->FontColor();
  w->ChooseColor(TfmBaseVDBD::ctPenColor);
  EXPECT_EQ(orders->PenColor(), TColor(0xFF0000));
  EXPECT_EQ(orders->FontColor(), font);
  w->SetSelectionFontName(QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(orders->FontName(), QStringLiteral("DejaVu Serif"));
  w->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-styled")));
}

TEST_F(Designer, ExtractWritesAScriptThatRecreatesTheDiagramsObjects) {
  for (const char *sql : {
           "CREATE PROCEDURE p_count(OUT n INT) SELECT COUNT(*) INTO n FROM orders",
           "CREATE FUNCTION f_twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  EXPECT_FALSE(w->Action(QStringLiteral("aExtract"))->isEnabled()); // an empty diagram
  w->OnSelectObjects = [](const QList<int> &supported, QList<int> &selection) {
    selection = supported;
    return true;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  // Taken off the diagram: not in the script.
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("products"));
  Page()->AddObjToSelection(Table("order_items"));
  ASSERT_EQ(w->HideSelectedObjects(), 2);
  w->dm()->ClearUndoList(0);
  w->UpdateCommands();
  ASSERT_TRUE(w->Action(QStringLiteral("aExtract"))->isEnabled());
  QString script;
  w->OnExtractedScript = [&](const QString &text) { script = text; };
  w->Action(QStringLiteral("aExtract"))->trigger();
  ASSERT_FALSE(script.isEmpty());
  // Run by the client into an empty database, it makes the same objects.
  ScratchDatabase target(server);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("diagram.sql"));
  ASSERT_TRUE(WriteTestFile(file, script.toUtf8()));
  ASSERT_EQ(RunClient(server, ClientTool("mariadb", "mysql"), {target.Name()}, file), QString())
      << script.toStdString();
  const QString objects = ClientQuery(
      server, target.Name(),
      QStringLiteral("SELECT CONCAT(ROUTINE_TYPE, ' ', ROUTINE_NAME) FROM "
                     "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() UNION ALL "
                     "SELECT CONCAT(TABLE_TYPE, ' ', TABLE_NAME) FROM information_schema.TABLES "
                     "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"));
  EXPECT_EQ(objects.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QStringList({"BASE TABLE customers", "BASE TABLE orders", "FUNCTION f_twice",
                         "PROCEDURE p_count", "VIEW v_orders"}))
      << objects.toStdString();
  const QString keys =
      ClientQuery(server, target.Name(), QStringLiteral("SHOW CREATE TABLE orders"));
  EXPECT_TRUE(keys.contains(QStringLiteral("fk_customer"))) << keys.toStdString();
}

TEST_F(Designer, TheRelationToolsDrawKeysBetweenInnoDBTablesOnly) {
  ASSERT_EQ(
      scratch->Exec(QStringLiteral("CREATE TABLE notes (id INT PRIMARY KEY, customers_id INT) "
                                   "ENGINE=MyISAM")),
      QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger(); // notes is new
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->DropObjects(
                 {QStringLiteral("customers"), QStringLiteral("notes"), QStringLiteral("products")},
                 QPoint(20, 20))
                .size(),
            3);
  QStringList dialogs;
  TfmBaseVDBD::RelationDialogs().AddForeignKey =
      [&](TManagerDatabase *d, const QString &table, QString &, const QString &fields,
          const QString &refTable, const QString &refFields) {
        EXPECT_EQ(d, db);
        dialogs << QStringLiteral("%1(%2) -> %3(%4)").arg(table, fields, refTable, refFields);
        return false;
      };
  // On the title: no line is picked.
  auto press = [this](const char *box) {
    const TRect r = w->dm()->BoxByName(Page(), vdbdTable, QString::fromLatin1(box))->ObjRectL();
    w->RelationToolPress(QPoint((r.Left + r.Right) / 2, r.Top + 4), true);
  };
  // A MyISAM child: the message, no dialog; the tool ends.
  w->SelectDrawingTool(TfmBaseVDBD::dtRelation);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtRelation);
  EXPECT_TRUE(w->Action(QStringLiteral("aCreateRelation"))->isChecked());
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::FirstHint());
  press("customers");
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::SecondHint());
  press("notes");
  EXPECT_EQ(shownErrors, QStringList{QStringLiteral("Foreign keys are supported by InnoDB table "
                                                    "type only!")});
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
  EXPECT_TRUE(w->Action(QStringLiteral("aSelectTool"))->isChecked());
  // Between InnoDB tables the foreign-key dialog opens with the parent's key.
  w->SelectDrawingTool(TfmBaseVDBD::dtRelation);
  press("customers");
  press("products");
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("products() -> customers(id)")});
  // A click beside the boxes is refused and keeps the step.
  w->SelectDrawingTool(TfmBaseVDBD::dtRelation);
  informed.clear();
  w->RelationToolPress(QPoint(5000, 5000), true);
  EXPECT_EQ(informed, QStringList{TvDBDRelationTool::RefusedText()});
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtRelation);
  w->SelectDrawingTool(TfmBaseVDBD::dtSelect);
  EXPECT_EQ(w->dm()->Adder(), nullptr);
  // The virtual relation tool takes its names from its dialog.
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey =
      [](TManagerDatabase *, QString &name, const QString &table, QString &refColumns,
         QString &refTable, QString &, QString &ownColumns) {
        EXPECT_EQ(table, QStringLiteral("notes"));
        EXPECT_EQ(refTable, QStringLiteral("customers"));
        name = QStringLiteral("vr_notes");
        refColumns = QStringLiteral("id");
        ownColumns = QStringLiteral("customers_id");
        return true;
      };
  w->SelectDrawingTool(TfmBaseVDBD::dtVirtualRelation);
  press("customers");
  press("notes");
  const QList<TvDBDVirtualRelation *> virtuals = w->dm()->VirtualRelations(Page());
  ASSERT_EQ(virtuals.size(), 1);
  EXPECT_EQ(virtuals[0]->Name(), QStringLiteral("vr_notes"));
  EXPECT_EQ(virtuals[0]->ChildColumns(), QStringList{QStringLiteral("customers_id")});
  TfmBaseVDBD::RelationDialogs() = TfmBaseVDBD::TRelationDialogs();
  // A comment where the page is clicked.
  w->SelectDrawingTool(TfmBaseVDBD::dtComment);
  EXPECT_EQ(w->Main()->MouseMode(), mmCreateComment);
  QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint(600, 400)));
  ASSERT_EQ(w->dm()->Comments(Page()).size(), 1);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
}

// A comment shows the same lines at every zoom: its text is laid out once,
// at the size the box was made for, and drawn at the box's scale, so
// neither its last line nor the end of a line falls outside the box.
TEST_F(Designer, ACommentShowsAllItsTextAtEveryZoom) {
  w->show();
  QCoreApplication::processEvents();
  w->Action(QStringLiteral("aCreateComment"))->trigger();
  ASSERT_EQ(w->Main()->MouseMode(), mmCreateComment);
  QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint(40, 40)));
  const QList<TvDBDComment *> comments = w->dm()->Comments(Page());
  ASSERT_EQ(comments.size(), 1);
  TvDBDComment *comment = comments[0];
  ASSERT_EQ(comment->Text(), TvDBDComment::DefaultText());
  Page()->UnselectAll();
  struct TInk {
    int Lines = 0, Width = 0, Height = 0;
  };
  // The text's pixels right of the icon, inside the dotted border.
  auto inkAt = [&](int zoom) {
    QLineEdit *edit = w->cbZoom()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(zoom) + QLatin1Char('%'));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(w->Main()->Zoom(), zoom);
    w->Main()->SetOrigin(0, 0);
    w->Main()->viewport()->repaint();
    const QImage image = w->Main()->viewport()->grab().toImage();
    if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR"); !shots.isEmpty())
      image.save(QDir(shots).filePath(QStringLiteral("designer-comment-zoom-%1.png").arg(zoom)));
    const TvDBDScalingSystem &scale = *w->Main()->Scale();
    const TRect rL = comment->RectL();
    const TRect box = scale.LR2DR(rL);
    const int left =
        scale.LR2DR(TRect(rL.Left + 3 + TvDBDModelIcons::SizeL + 1, rL.Top, rL.Right, rL.Bottom))
            .Left;
    const QColor back = image.pixelColor(box.Right - 3, box.Bottom - 3);
    TInk ink;
    int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
    bool inLine = false;
    for (int y = box.Top + 2; y < box.Bottom - 1; ++y) {
      bool row = false;
      for (int x = left; x < box.Right - 1; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                std::abs(c.blue() - back.blue()) <
            200)
          continue;
        row = true;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      ink.Lines += row && !inLine;
      inLine = row;
    }
    ink.Width = maxX - minX + 1;
    ink.Height = maxY - minY + 1;
    return ink;
  };
  const TInk full = inkAt(100);
  ASSERT_GE(full.Lines, 2);
  for (int zoom : {80, 60}) {
    const TInk ink = inkAt(zoom);
    EXPECT_EQ(ink.Lines, full.Lines) << zoom;
    EXPECT_NEAR(ink.Height, full.Height * zoom / 100.0, 3) << zoom;
    EXPECT_NEAR(ink.Width, full.Width * zoom / 100.0, 3) << zoom;
  }
}

TEST_F(Designer, ArrangeLaysOutEveryVisibleBoxWithoutOverlaps) {
  ASSERT_TRUE(ReverseEngineer());
  // All boxes piled on one spot; one of them taken off the picture.
  const QList<TvDBDTable *> tables = w->dm()->Tables(Page());
  ASSERT_EQ(tables.size(), 4);
  for (TvDBDTable *t : tables)
    t->SetBasePointL(QPoint(40, 40));
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("products"));
  ASSERT_EQ(w->HideSelectedObjects(), 1);
  w->UpdateCommands();
  // Reached from the page popup as well as the bar.
  QAction *arrange = MenuAction(w->BuildPopup(nullptr, QPoint()), "aArrange");
  ASSERT_NE(arrange, nullptr);
  ASSERT_TRUE(arrange->isEnabled());
  arrange->trigger();
  QList<TvDBDTable *> shown;
  for (TvDBDTable *t : tables)
    if (t->Visible())
      shown << t;
  ASSERT_EQ(shown.size(), 3);
  // The style bar follows the selection the layout made.
  EXPECT_TRUE(w->cbFontSize()->isEnabled());
  EXPECT_TRUE(w->Action(QStringLiteral("aBold"))->isEnabled());
  EXPECT_EQ(w->cbFontSize()->currentText(), QString::number(shown[0]->FontSize()));
  EXPECT_EQ(Table("products")->BasePointL(), QPoint(40, 40));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(shown[i]->Selected()) << shown[i]->Name().toStdString();
    const TRect a = shown[i]->ObjRectL();
    for (qsizetype j = i + 1; j < shown.size(); ++j) {
      const TRect b = shown[j]->ObjRectL();
      const bool apart =
          a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
      EXPECT_TRUE(apart) << shown[i]->Name().toStdString() << " / "
                         << shown[j]->Name().toStdString();
    }
  }
  // One undo step puts the boxes back where they stood (the layout of a
  // whole page could not be undone); Redo lays them out again.
  QList<QPoint> arranged;
  for (TvDBDTable *t : std::as_const(shown))
    arranged << t->BasePointL();
  QAction *undo = w->Action(QStringLiteral("aUndo"));
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  for (TvDBDTable *t : std::as_const(shown))
    EXPECT_EQ(t->BasePointL(), QPoint(40, 40)) << t->Name().toStdString();
  EXPECT_FALSE(Table("products")->Visible());
  w->Action(QStringLiteral("aRedo"))->trigger();
  for (qsizetype i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i]->BasePointL(), arranged[i]) << shown[i]->Name().toStdString();
  w->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-arranged")));
}

TEST_F(Designer, ResetStyleAsksForSeveralObjectsAndIsOnEveryObjectPopup) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDTable *orders = Table("orders"), *customers = Table("customers");
  const TColor brush = orders->BrushColor(), font = customers->FontColor();
  const int size = orders->FontSize();
  orders->SetBrushColor(TColor(0x00FF00));
  orders->SetFontSize(size + 6);
  customers->SetFontColor(TColor(0x0000FF));
  // Each object popup ends with the command.
  QMenu *menu = w->BuildPopup(orders, QPoint());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().last()->objectName(), QStringLiteral("aApplyStyleToObjects"));
  const QList<TvDBDRelation *> relations = w->dm()->Relations(Page());
  ASSERT_FALSE(relations.isEmpty());
  menu = w->BuildPopup(relations.first(), QPoint());
  EXPECT_EQ(menu->actions().last()->objectName(), QStringLiteral("aApplyStyleToObjects"));

  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  Page()->AddObjToSelection(customers);
  QStringList asked;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return 2;
  };
  EXPECT_FALSE(w->ResetSelectionStyle());
  EXPECT_EQ(asked,
            QStringList{QStringLiteral("Style of 2 selected objects will be reset. Continue?")});
  EXPECT_EQ(orders->BrushColor(), TColor(0x00FF00));
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return 0;
  };
  w->UpdateCommands();
  QAction *reset = w->Action(QStringLiteral("aApplyStyleToObjects"));
  ASSERT_TRUE(reset->isEnabled());
  reset->trigger();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(orders->BrushColor(), brush);
  EXPECT_EQ(orders->FontSize(), size);
  EXPECT_EQ(customers->FontColor(), font);
  // One object is reset without a question.
  orders->SetBrushColor(TColor(0x00FF00));
  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  EXPECT_TRUE(w->ResetSelectionStyle());
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(orders->BrushColor(), brush);
  // Nothing selected: nothing to reset, the command is off.
  Page()->UnselectAll();
  w->UpdateCommands();
  EXPECT_FALSE(reset->isEnabled());
  EXPECT_FALSE(w->ResetSelectionStyle());
}

TEST_F(Designer, TheColourPanelGivesItsSwatchesToTheSelection) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDTable *orders = Table("orders"), *customers = Table("customers");
  w->show();
  QCoreApplication::processEvents();
  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  Page()->AddObjToSelection(customers);
  w->UpdateStyleControls();
  auto *brushButton = w->findChild<QToolButton *>(QStringLiteral("bbBrushColor"));
  auto *brushSwatch = w->findChild<QToolButton *>(QStringLiteral("bbBrushColorSwatch"));
  auto *fontSwatch = w->findChild<QToolButton *>(QStringLiteral("bbFontColorSwatch"));
  ASSERT_TRUE(brushButton && brushSwatch && fontSwatch);
  ASSERT_TRUE(brushSwatch->isEnabled());
  // A click on the swatch or on its button gives its colour.
  w->SetSwatchColor(TfmBaseVDBD::ctBrushColor, QColor(0, 128, 0));
  QTest::mouseClick(brushSwatch, Qt::LeftButton);
  EXPECT_EQ(orders->BrushColor(), TColor(0x008000));
  EXPECT_EQ(customers->BrushColor(), TColor(0x008000));
  w->SetSwatchColor(TfmBaseVDBD::ctBrushColor, QColor(0, 0, 128));
  brushButton->click();
  EXPECT_EQ(orders->BrushColor(), TColor(0x800000));
  // One undo step per click.
  w->Action(QStringLiteral("aUndo"))->trigger();
  EXPECT_EQ(orders->BrushColor(), TColor(0x008000));
  EXPECT_EQ(customers->BrushColor(), TColor(0x008000));
  // The dialog's colour becomes the swatch's; a cancelled one keeps both.
  QColor offered;
  w->OnChooseColor = [&](const QColor &initial) {
    offered = initial;
    return QColor(200, 10, 20);
  };
  w->ChooseColor(TfmBaseVDBD::ctFontColor);
  EXPECT_EQ(offered, QColor(Qt::black));
  EXPECT_EQ(w->SwatchColor(TfmBaseVDBD::ctFontColor), QColor(200, 10, 20));
  EXPECT_EQ(orders->FontColor(), TColor(0x140AC8));
  w->OnChooseColor = [](const QColor &) { return QColor(); };
  w->ChooseColor(TfmBaseVDBD::ctFontColor);
  EXPECT_EQ(w->SwatchColor(TfmBaseVDBD::ctFontColor), QColor(200, 10, 20));
  // The swatch shows its colour.
  EXPECT_EQ(fontSwatch->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(200, 10, 20));
  // The dialog opens just below the panel, under its button.
  auto *panel = w->findChild<QWidget *>(QStringLiteral("pnColors"));
  ASSERT_NE(panel, nullptr);
  const QPoint at = w->ColorDialogPosition(TfmBaseVDBD::ctBrushColor);
  EXPECT_EQ(at, panel->mapToGlobal(QPoint(brushButton->x(), panel->height())));
  EXPECT_GT(at.x(), panel->mapToGlobal(QPoint(0, 0)).x());
  // No selection: the panel is off.
  Page()->UnselectAll();
  w->UpdateStyleControls();
  EXPECT_FALSE(brushSwatch->isEnabled());
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-colour-panel")));
}

// A window that reaches the screen's right edge: the colour dialog opened
// from a button's drop-down stays whole on the screen, its OK and Cancel
// within reach.
TEST_F(Designer, TheColourDialogOfAButtonNearTheScreenEdgeOpensWholeOnTheScreen) {
  ASSERT_TRUE(ReverseEngineer());
  const QRect screen = w->screen()->availableGeometry();
  w->resize(screen.width(), std::min(screen.height(), 700));
  w->move(screen.topLeft());
  w->show();
  QCoreApplication::processEvents();
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("orders"));
  w->UpdateStyleControls();
  for (const char *name : {"bbFontColor", "bbPenColor", "bbBrushColor"}) {
    auto *button = w->findChild<QToolButton *>(QString::fromLatin1(name));
    ASSERT_TRUE(button && button->menu() && !button->menu()->actions().isEmpty()) << name;
    QRect shown;
    QTimer::singleShot(0, w, [&shown] {
      if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
        shown = dialog->frameGeometry();
        dialog->reject();
      }
    });
    button->menu()->actions().first()->trigger();
    ASSERT_FALSE(shown.isNull()) << name;
    EXPECT_TRUE(screen.contains(shown))
        << name << ": " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
        << shown.height() << " on " << screen.width() << "x" << screen.height();
  }
}

namespace {

int PdfPages(const QString &file) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {file});
  if (!info.waitForFinished(60000))
    return -1;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                        .match(QString::fromUtf8(info.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST_F(Designer, ThePreviewPagesRowByRowAndPassesOverEmptySheets) {
  // An empty page: no preview, a message.
  bool shown = false;
  w->OnShowPreview = [&](TfPrintPreview &) {
    shown = true;
    return 1;
  };
  w->PrintPreview();
  EXPECT_FALSE(shown);
  EXPECT_EQ(informed, QStringList{QStringLiteral("There are no objects to print!")});
  informed.clear();
  ASSERT_TRUE(ReverseEngineer());
  auto *page = qobject_cast<TvDBDModelPage *>(Page());
  ASSERT_NE(page, nullptr);
  // One sheet's size in logical units, then three boxes on sheets 1, 4 and
  // 6 of three across and two down: two related tables one above the other
  // and a view; the other tables taken off the picture.
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("products"));
  Page()->AddObjToSelection(Table("order_items"));
  ASSERT_EQ(w->HideSelectedObjects(), 2);
  const QList<TvDBDBaseTable *> views =
      w->DropObjectsOfKinds({{28, QStringLiteral("v_orders")}}, QPoint(20, 20));
  ASSERT_EQ(views.size(), 1);
  TvDBDBaseTable *a = Table("customers"), *b = Table("orders"), *c = views.first();
  for (TvDBDBaseTable *t : {a, b, c})
    t->SetBasePointL(QPoint(20, 20));
  QPrinter printer(QPrinter::HighResolution);
  TvDBDPrintJob probe(page);
  ASSERT_TRUE(probe.CalcPrintParams(page->PrintOptions(), printer, true));
  const QSize sheet = probe.PageSizeL();
  ASSERT_GT(sheet.width(), 300);
  b->SetBasePointL(QPoint(20, sheet.height() + 20));
  c->SetBasePointL(QPoint(2 * sheet.width() + 20, sheet.height() + 20));

  struct Case {
    bool Skip;
    int From, Next, Prev;
  } cases[] = {
      {true, 1, 4, 1}, {true, 4, 6, 1}, {true, 6, 6, 4}, {false, 1, 2, 1}, {false, 4, 5, 3}};
  for (const Case &k : cases) {
    page->PrintOptions().SkipEmptyPages = k.Skip;
    w->OnShowPreview = [&](TfPrintPreview &preview) {
      EXPECT_EQ(preview.GetPageCount(), 6);
      EXPECT_EQ(preview.NextPage(k.From), k.Next) << k.Skip << " " << k.From;
      EXPECT_EQ(preview.PrevPage(k.From), k.Prev) << k.Skip << " " << k.From;
      return 1;
    };
    w->PrintPreview();
  }
  page->PrintOptions().SkipEmptyPages = true;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  w->OnShowPreview = [&](TfPrintPreview &preview) {
    // Page 4 is the first column of the second row: the box b.
    preview.ShowPage(4);
    EXPECT_TRUE(preview.PageNotEmpty());
    EXPECT_FALSE(preview.BadPageNumber());
    preview.ShowPage(2);
    EXPECT_FALSE(preview.PageNotEmpty());
    for (int bad : {0, 7}) {
      preview.ShowPage(bad);
      EXPECT_TRUE(preview.BadPageNumber()) << bad;
      EXPECT_FALSE(preview.PageNotEmpty());
    }
    EXPECT_EQ(preview.mf().boundingRect().size(), preview.GetPageSize());
    // The buttons walk the same way; the spin box follows. The preview
    // opens maximized.
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(preview.minimumSize(), QSize(540, 380));
    preview.bNext()->click();
    EXPECT_EQ(preview.CurrentPage(), 4);
    EXPECT_EQ(preview.sPage()->value(), 4);
    EXPECT_TRUE(SaveScreenshots(&preview, QStringLiteral("designer-preview")));
    // Printing: every sheet with content; a range; one sheet.
    auto pdf = [&](const QString &name) {
      auto *p = new QPrinter(QPrinter::HighResolution);
      p->setOutputFormat(QPrinter::PdfFormat);
      p->setOutputFileName(dir.filePath(name));
      return std::unique_ptr<QPrinter>(p);
    };
    auto all = pdf(QStringLiteral("all.pdf"));
    EXPECT_EQ(preview.PrintPages(0, *all), 3);
    page->PrintOptions().PrintAllPages = false;
    page->PrintOptions().PageFrom = 4;
    page->PrintOptions().PageTo = 5;
    return 1;
  };
  w->PrintPreview();
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("all.pdf"))), 3);
  // The range comes from the page's options when the preview is made.
  page->PrintOptions().SkipEmptyPages = false;
  w->OnShowPreview = [&](TfPrintPreview &preview) {
    QPrinter range(QPrinter::HighResolution);
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    EXPECT_EQ(preview.PrintPages(0, range), 2);
    QPrinter one(QPrinter::HighResolution);
    one.setOutputFormat(QPrinter::PdfFormat);
    one.setOutputFileName(dir.filePath(QStringLiteral("one.pdf")));
    EXPECT_EQ(preview.PrintPages(6, one), 1);
    return 1;
  };
  w->PrintPreview();
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("range.pdf"))), 2);
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("one.pdf"))), 1);
}

// The virtual relation's popup edits it in the virtual relation dialog:
// the child's columns against the parent's, under the relation's name; what
// the user confirms becomes the relation's and is kept in the file, a
// cancelled dialog changes nothing.
TEST_F(Designer, TheVirtualRelationPopupEditsTheRelation) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE notes (id INT PRIMARY KEY, customers_id "
                                         "INT, owner_id INT) ENGINE=InnoDB")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers"), QStringLiteral("notes")}, QPoint(20, 20))
                .size(),
            2);
  QPointer<TvDBDVirtualRelation> vr(
      w->dm()->AddVirtualRelation(Page(), QStringLiteral("vr_notes"), Table("customers"),
                                  Table("notes"), {QStringLiteral("customers_id")},
                                  {QStringLiteral("id")}));
  ASSERT_TRUE(vr);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("virtual.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  ASSERT_FALSE(w->GetIsModified());

  QStringList shown;
  bool confirm = false;
  TfmBaseVDBD::RelationDialogs().EditVirtualForeignKey =
      [&](TManagerDatabase *d, QString &name, const QString &table, QString &refColumns,
          QString &refTable, QString &refDatabase, QString &ownColumns) {
        EXPECT_EQ(d, db);
        shown << QStringLiteral("%1: %2(%3) -> %4(%5) in '%6'")
                     .arg(name, table, ownColumns, refTable, refColumns, refDatabase);
        if (!confirm)
          return false;
        name = QStringLiteral("vr_owner");
        ownColumns = QStringLiteral("owner_id");
        refColumns = QStringLiteral("id");
        return true;
      };
  QMenu *popup = w->BuildPopup(vr, QPoint());
  QStringList entries;
  for (QAction *a : popup->actions())
    if (!a->isSeparator())
      entries << a->objectName();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries.mid(0, 2),
            QStringList({"pmiEditVirtualRelation", "pmiDropVirtualRelation"}));
  QAction *edit = MenuAction(popup, "pmiEditVirtualRelation");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("Edit Virtual Relation"));
  ASSERT_TRUE(edit->isEnabled());

  // Cancelled: as it was.
  edit->trigger();
  EXPECT_EQ(shown, QStringList{QStringLiteral("vr_notes: notes(customers_id) -> customers(id) in ''")});
  EXPECT_EQ(vr->Name(), QStringLiteral("vr_notes"));
  EXPECT_FALSE(w->GetIsModified());

  confirm = true;
  MenuAction(w->BuildPopup(vr, QPoint()), "pmiEditVirtualRelation")->trigger();
  ASSERT_TRUE(vr);
  EXPECT_EQ(vr->Name(), QStringLiteral("vr_owner"));
  EXPECT_EQ(vr->ChildColumns(), QStringList{QStringLiteral("owner_id")});
  EXPECT_EQ(vr->ParentColumns(), QStringList{QStringLiteral("id")});
  EXPECT_EQ(vr->ParentBox(), Table("customers"));
  EXPECT_EQ(vr->ChildBox(), Table("notes"));
  EXPECT_TRUE(w->GetIsModified());
  EXPECT_TRUE(w->DiagramChanged());
  TfmBaseVDBD::RelationDialogs() = TfmBaseVDBD::TRelationDialogs();

  // Saved and opened again: the edited relation.
  ASSERT_TRUE(w->SaveDiagramTo(file));
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(file));
  const QList<TvDBDVirtualRelation *> virtuals = w->dm()->VirtualRelations(Page());
  ASSERT_EQ(virtuals.size(), 1);
  EXPECT_EQ(virtuals[0]->Name(), QStringLiteral("vr_owner"));
  EXPECT_EQ(virtuals[0]->ChildColumns(), QStringList{QStringLiteral("owner_id")});
}

// A column given a new name through the column popup's Edit Field is
// renamed in the virtual relations that join it, on its side only; an edit
// that keeps the name changes no relation.
TEST_F(Designer, AColumnRenamedThroughEditFieldIsRenamedInTheVirtualRelationsThatJoinIt) {
  struct Case {
    const char *table, *column, *alter, *children, *parents;
  };
  for (const Case &c : {
           Case{"notes", "owner_id", "CHANGE owner_id `owner key` INT", "owner key", "oid"},
           Case{"owners", "oid", "CHANGE oid `o id` INT NOT NULL", "owner_id", "o id"},
           Case{"notes", "owner_id", "MODIFY owner_id BIGINT", "owner_id", "oid"},
       }) {
    SCOPED_TRACE(c.alter);
    ASSERT_EQ(scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS notes, owners")), QString());
    for (const char *sql : {"CREATE TABLE owners (oid INT PRIMARY KEY) ENGINE=InnoDB",
                            "CREATE TABLE notes (id INT PRIMARY KEY, owner_id INT) ENGINE=InnoDB"})
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
    ASSERT_TRUE(w->NewDiagram());
    w->Action(QStringLiteral("aRefreshObjects"))->trigger();
    ASSERT_EQ(
        w->DropObjects({QStringLiteral("owners"), QStringLiteral("notes")}, QPoint(20, 20)).size(),
        2);
    QPointer<TvDBDVirtualRelation> vr(w->dm()->AddVirtualRelation(
        Page(), QStringLiteral("vr_owner"), Table("owners"), Table("notes"),
        {QStringLiteral("owner_id")}, {QStringLiteral("oid")}));
    ASSERT_TRUE(vr);
    TfmBaseVDBD::ColumnDialog() = [&](TManagerDatabase *, const QString &table,
                                      const QString &column) {
      EXPECT_EQ(table, QString::fromLatin1(c.table));
      EXPECT_EQ(column, QString::fromLatin1(c.column));
      return scratch
          ->Exec(QStringLiteral("ALTER TABLE %1 %2").arg(table, QString::fromUtf8(c.alter)))
          .isEmpty();
    };
    QMenu *menu = w->BuildPopup(Table(c.table), LineOf(w, Table(c.table), c.column));
    ASSERT_EQ(menu->objectName(), QStringLiteral("pmField"));
    MenuAction(menu, "pmiEditField")->trigger();
    TfmBaseVDBD::ColumnDialog() = nullptr;
    ASSERT_TRUE(vr);
    EXPECT_EQ(vr->ChildColumns(), QStringList{QString::fromUtf8(c.children)});
    EXPECT_EQ(vr->ParentColumns(), QStringList{QString::fromUtf8(c.parents)});
    EXPECT_EQ(vr->ParentBox(), Table("owners"));
    EXPECT_EQ(vr->ChildBox(), Table("notes"));
  }
}

TEST_F(Designer, AVirtualRelationIsMaterializedOnlyWhenTheServerTakesTheKey) {
  for (const char *sql : {"CREATE TABLE notes (id INT PRIMARY KEY, customers_id INT) ENGINE=InnoDB",
                          "CREATE TABLE memo (id INT PRIMARY KEY, customers_id INT) ENGINE=MyISAM"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(
      w->DropObjects({QStringLiteral("customers"), QStringLiteral("notes"), QStringLiteral("memo")},
                     QPoint(20, 20))
          .size(),
      3);
  TvDBDTable *customers = Table("customers");
  auto relate = [&](const char *child, const char *name, const char *column) {
    return w->dm()->AddVirtualRelation(Page(), QString::fromLatin1(name), customers, Table(child),
                                       {QString::fromLatin1(column)}, {QStringLiteral("id")});
  };
  auto constraints = [&] {
    QStringList list =
        ClientQuery(server, scratch->Name(),
                    QStringLiteral("SELECT CONCAT(TABLE_NAME, '.', CONSTRAINT_NAME, ' -> ', "
                                   "REFERENCED_TABLE_NAME) FROM "
                                   "information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                   "CONSTRAINT_SCHEMA = DATABASE()"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    list.sort();
    return list;
  };
  const QStringList before = constraints();
  QPointer<TvDBDVirtualRelation> good(relate("notes", "vr_notes", "customers_id"));
  QPointer<TvDBDVirtualRelation> myisam(relate("memo", "vr_memo", "customers_id"));
  QPointer<TvDBDVirtualRelation> refused(relate("notes", "vr_bad", "no_such_column"));
  ASSERT_TRUE(good && myisam && refused);
  // The popup offers the command on a server with foreign keys.
  QAction *materialize = MenuAction(w->BuildPopup(good, QPoint()), "aMeterializeVirtualRelation");
  ASSERT_NE(materialize, nullptr);
  EXPECT_TRUE(materialize->isVisible());
  EXPECT_TRUE(materialize->isEnabled());

  QStringList asked;
  int answer = 1;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return answer;
  };
  // No: nothing happens.
  EXPECT_FALSE(w->MaterializeVirtualRelation(good));
  EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to materialize virtual relation "
                                              "'vr_notes'?")});
  EXPECT_TRUE(good);
  answer = 0;
  // A MyISAM child: the message, the relation stays.
  EXPECT_FALSE(w->MaterializeVirtualRelation(myisam));
  EXPECT_EQ(shownErrors,
            QStringList{QStringLiteral("Foreign keys are supported by InnoDB table type only!")});
  EXPECT_TRUE(myisam);
  // Refused by the server: its text, the relation stays, no key is left
  // pending for a later commit.
  shownErrors.clear();
  EXPECT_FALSE(w->MaterializeVirtualRelation(refused));
  ASSERT_EQ(shownErrors.size(), 1);
  EXPECT_FALSE(shownErrors[0].isEmpty());
  EXPECT_TRUE(refused);
  EXPECT_EQ(constraints(), before);
  TMyTable *notes = db->Tables()->FindByName(QStringLiteral("notes"));
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->ForeignKeys()->FindByName(QStringLiteral("vr_bad")), nullptr);
  // Taken: the key is on the server and the diagram shows it as a real
  // relation in place of the virtual one.
  shownErrors.clear();
  MenuAction(w->BuildPopup(good, QPoint()), "aMeterializeVirtualRelation")->trigger();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(good);
  QStringList expected = before;
  expected << QStringLiteral("notes.vr_notes -> customers");
  expected.sort();
  EXPECT_EQ(constraints(), expected);
  EXPECT_TRUE(RelationTexts().contains(QStringLiteral("notes.vr_notes -> customers")))
      << RelationTexts().join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(w->dm()->VirtualRelations(Page()).size(), 2);
}

TEST_F(Designer, LinesInsideABoxAreSelectedByClicksAndBySelectFields) {
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  QCoreApplication::processEvents();
  TvDBDTable *customers = Table("customers"), *orders = Table("orders");
  QWidget *view = w->Main()->viewport();
  const QPoint name = LineOf(w, customers, QStringLiteral("name"));
  const QPoint email = LineOf(w, customers, QStringLiteral("email"));
  ASSERT_GE(name.y(), 0);
  ASSERT_GE(email.y(), 0);
  // A click selects the box and that line alone; Shift adds or removes.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
  EXPECT_TRUE(customers->Selected());
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("name")});
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, email);
  EXPECT_EQ(customers->SelectedColumns(), QStringList({"name", "email"}));
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, name);
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("email")});
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("name")});
  // A click on the title takes the box as a whole.
  const TRect r = customers->ObjRectL();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint((r.Left + r.Right) / 2, r.Top + 4)));
  EXPECT_TRUE(customers->Selected());
  EXPECT_TRUE(customers->SelectedColumns().isEmpty());
  // Lines live while their box is selected; an unknown name is refused.
  customers->SelectColumn(QStringLiteral("no_such"), true);
  EXPECT_TRUE(customers->SelectedColumns().isEmpty());
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
  Page()->UnselectAll();
  EXPECT_TRUE(customers->SelectedColumns().isEmpty());
  // Select Fields: every line of the last selected box.
  Page()->AddObjToSelection(orders);
  Page()->AddObjToSelection(customers);
  w->UpdateCommands();
  QAction *fields = MenuAction(w->BuildPopup(customers, QPoint()), "aSelectFields");
  ASSERT_NE(fields, nullptr);
  ASSERT_TRUE(fields->isEnabled());
  fields->trigger();
  EXPECT_EQ(customers->SelectedColumns(), QStringList({"id", "name", "email"}));
  EXPECT_TRUE(orders->SelectedColumns().isEmpty());
  // Select All Fields and Ctrl+A: every box and every line.
  Page()->UnselectAll();
  QAction *all = MenuAction(w->BuildPopup(nullptr, QPoint()), "aSelectAllFields");
  ASSERT_NE(all, nullptr);
  all->trigger();
  for (TvDBDTable *t : w->dm()->Tables(Page())) {
    EXPECT_TRUE(t->Selected()) << t->Name().toStdString();
    EXPECT_EQ(t->SelectedColumns().size(), t->Metadata().Attributes.size())
        << t->Name().toStdString();
  }
  // Select All Headers: the boxes without their lines.
  w->Action(QStringLiteral("aSelectHeaders"))->trigger();
  EXPECT_TRUE(customers->Selected());
  EXPECT_TRUE(customers->SelectedColumns().isEmpty());
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, email);
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-selected-lines")));
}

// A change made from a box (a column dropped from its popup, a key dropped
// from its line's popup) shows on every page that shows the table; the
// other pages kept the column, its marks and the key's line.
TEST_F(Designer, AChangeMadeFromOneBoxShowsOnEveryPageOfItsTable) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(ReverseEngineer());
  TvDBDCustomModelPage *first = Page();
  w->Action(QStringLiteral("aNewPage"))->trigger();
  TvDBDCustomModelPage *second = Page();
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders")}, QPoint(20, 20))
                .size(),
            2);
  w->OnQuestion = [](const QString &) { return 0; };
  TvDBDTable *orders = Table("orders");
  Page()->UnselectAll();
  Page()->AddObjToSelection(orders);
  orders->SelectColumn(QStringLiteral("placed"), true);
  const QPoint at = w->Main()->Scale()->DP2LP(LineOf(w, orders, QStringLiteral("placed")));
  MenuAction(w->BuildPopup(orders, at), "pmiDropField")->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(shownErrors.isEmpty()) << shownErrors.join(u'|').toStdString();
  for (TvDBDCustomModelPage *page : {first, second})
    EXPECT_EQ(w->dm()->TableByName(page, QStringLiteral("orders"))->ColumnLines(),
              QStringList{QStringLiteral("customer_id: int(11) (FK)(IE)")})
        << page->Name().toStdString();
  TvDBDRelation *key = nullptr;
  for (TvDBDRelation *r : w->dm()->Relations(second))
    if (r->Name() == QLatin1String("fk_customer"))
      key = r;
  ASSERT_NE(key, nullptr);
  MenuAction(w->BuildPopup(key, QPoint()), "pmiDropFK")->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->dm()->Relations(second).isEmpty());
  w->tcPages()->setCurrentIndex(0);
  ASSERT_EQ(Page(), first);
  EXPECT_EQ(RelationTexts(),
            QStringList({"order_items.fk_order -> orders (identifying)",
                         "order_items.fk_product -> products", "products.fk_parent -> products"}));
  EXPECT_EQ(Table("orders")->ColumnLines(),
            QStringList{QStringLiteral("customer_id: int(11) (IE)")});
}

TEST_F(Designer, SelectedColumnsAreDroppedInTheDatabaseWithTheServerAsTheCheck) {
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE wide (id INT PRIMARY KEY, a INT, b INT, c INT) ENGINE=InnoDB")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({QStringLiteral("wide")}, QPoint(20, 20)).size(), 1);
  TvDBDTable *wide = Table("wide");
  auto columns = [&] {
    return ClientQuery(server, scratch->Name(),
                       QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'wide' ORDER "
                                      "BY ORDINAL_POSITION"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  auto lines = [&] {
    QStringList names;
    for (const TvDBDAttributeMetadata &a : Table("wide")->Metadata().Attributes)
      names << a.Name;
    return names;
  };
  Page()->UnselectAll();
  Page()->AddObjToSelection(wide);
  wide->SelectColumn(QStringLiteral("a"), true);
  wide->SelectColumn(QStringLiteral("b"), true);
  // The column popup: field commands, then the table's.
  const QPoint at = w->Main()->Scale()->DP2LP(LineOf(w, wide, QStringLiteral("a")));
  QMenu *menu = w->BuildPopup(wide, at);
  EXPECT_EQ(menu->objectName(), QStringLiteral("pmField"));
  EXPECT_EQ(MenuAction(menu, "pmiEditField")->text(), QStringLiteral("Edit Field \"a\"..."));
  QAction *drop = MenuAction(menu, "pmiDropField");
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->text(), QStringLiteral("Drop 2 Selected Fields"));
  ASSERT_TRUE(drop->isEnabled());
  ASSERT_NE(MenuAction(menu, "pmiDropObject"), nullptr);
  // No: nothing goes.
  QStringList asked;
  int answer = 1;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return answer;
  };
  drop->trigger();
  EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure you want to drop selected fields?")});
  EXPECT_EQ(columns(), QStringList({"id", "a", "b", "c"}));
  // Yes: both in the database, and the box shows what is left.
  answer = 0;
  MenuAction(w->BuildPopup(wide, at), "pmiDropField")->trigger();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(columns(), QStringList({"id", "c"}));
  EXPECT_EQ(lines(), QStringList({"id", "c"}));
  // The server refuses to drop every column: its text, and not one column
  // went (a drop is one statement, taken or refused as a whole).
  Page()->UnselectAll();
  Page()->AddObjToSelection(Table("wide"));
  Table("wide")->SelectAllColumns();
  EXPECT_FALSE(w->dm()->DoDropSelectedColumns(nullptr));
  w->dm()->DoDropSelectedColumns(Table("wide"));
  ASSERT_EQ(shownErrors.size(), 1);
  EXPECT_FALSE(shownErrors[0].isEmpty());
  EXPECT_EQ(columns(), QStringList({"id", "c"}));
  EXPECT_EQ(lines(), QStringList({"id", "c"}));
  TMyTable *table = db->Tables()->FindByName(QStringLiteral("wide"));
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->Fields()->FindByName(QStringLiteral("id")), nullptr);
  EXPECT_NE(table->Fields()->FindByName(QStringLiteral("c")), nullptr);
}

// A column dropped from its popup goes through the program's commit path,
// as every other change of the designer does: the compile window shows the
// statement, and declining it there leaves the column, without an error.
TEST_F(Designer, ADroppedColumnPassesTheCompileWindowThatMayDeclineIt) {
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE wide (id INT PRIMARY KEY, a INT, b INT) ENGINE=InnoDB")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({QStringLiteral("wide")}, QPoint(20, 20)).size(), 1);
  auto columns = [&] {
    return ClientQuery(server, scratch->Name(),
                       QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'wide' ORDER "
                                      "BY ORDINAL_POSITION"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  w->OnQuestion = [](const QString &) { return 0; };
  QStringList shown;
  bool execute = false;
  SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    shown << sql.simplified();
    if (!execute)
      throw ETransactionRollback();
    batch.ExecuteBatch(sql);
  });
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "executed" : "declined");
    execute = run;
    shown.clear();
    TvDBDTable *wide = Table("wide");
    ASSERT_NE(wide, nullptr);
    Page()->UnselectAll();
    Page()->AddObjToSelection(wide);
    wide->SelectColumn(QStringLiteral("a"), true);
    const QPoint at = w->Main()->Scale()->DP2LP(LineOf(w, wide, QStringLiteral("a")));
    MenuAction(w->BuildPopup(wide, at), "pmiDropField")->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ALTER TABLE `wide` DROP COLUMN `a`")))
        << shown[0].toStdString();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(columns(), run ? QStringList({"id", "b"}) : QStringList({"id", "a", "b"}));
  }
  SetDDLExecutionHook(nullptr);
}

TEST_F(Designer, TheRelationToolTakesTheLinesClickedInBothBoxesAsTheKey) {
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  QCoreApplication::processEvents();
  QStringList dialogs;
  TfmBaseVDBD::RelationDialogs().AddForeignKey =
      [&](TManagerDatabase *, const QString &table, QString &, const QString &fields,
          const QString &refTable, const QString &refFields) {
        dialogs << QStringLiteral("%1(%2) -> %3(%4)").arg(table, fields, refTable, refFields);
        return false;
      };
  QWidget *view = w->Main()->viewport();
  TvDBDTable *customers = Table("customers"), *orders = Table("orders"),
             *products = Table("products");
  ASSERT_TRUE(customers && orders && products);
  auto click = [&](TvDBDTable *box, const char *column,
                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPoint at = LineOf(w, box, QString::fromLatin1(column));
    ASSERT_GE(at.y(), 0) << column;
    QTest::mouseClick(view, Qt::LeftButton, keys, at);
  };
  auto clickTitle = [&](TvDBDTable *box) {
    const TRect r = box->ObjRectL();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint((r.Left + r.Right) / 2, r.Top + 4)));
  };
  QAction *tool = w->Action(QStringLiteral("aCreateRelation"));
  ASSERT_NE(tool, nullptr);

  // A line of each box: the parent's is referenced, the child's refers.
  tool->trigger();
  click(customers, "id");
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("id")});
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::SecondHint());
  // Ctrl+click only repaints: the step and the lines stay.
  click(orders, "placed", Qt::ControlModifier);
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::SecondHint());
  click(orders, "customer_id");
  // Both ends are shown selected with their lines while the dialog is up.
  EXPECT_TRUE(customers->Selected());
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("id")});
  EXPECT_EQ(orders->SelectedColumns(), QStringList{QStringLiteral("customer_id")});
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-relation-lines")));

  // Lines chosen with Shift before the tool stay when the title is
  // clicked: a key of several columns.
  w->SelectDrawingTool(TfmBaseVDBD::dtSelect);
  click(customers, "id");
  click(customers, "email", Qt::ShiftModifier);
  tool->trigger();
  clickTitle(customers);
  click(orders, "placed");

  // The same table twice: a self-reference from its own lines.
  tool->trigger();
  click(products, "id");
  click(products, "title");

  // No line on either side: the parent's key and the child's columns of
  // the same names, here none (the child's own key is no proposal).
  tool->trigger();
  clickTitle(customers);
  clickTitle(products);
  EXPECT_EQ(
      dialogs,
      QStringList({"orders(customer_id) -> customers(id)", "orders(placed) -> customers(id,email)",
                   "products(title) -> products(id)", "products() -> customers(id)"}));
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);

  // The virtual relation tool proposes the same lines to its dialog.
  QString proposed;
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey =
      [&](TManagerDatabase *, QString &, const QString &table, QString &refColumns,
          QString &refTable, QString &, QString &ownColumns) {
        proposed = QStringLiteral("%1(%2) -> %3(%4)").arg(table, ownColumns, refTable, refColumns);
        return false;
      };
  w->Action(QStringLiteral("aCreateVirtualRelation"))->trigger();
  click(products, "id");
  click(orders, "placed");
  EXPECT_EQ(proposed, QStringLiteral("orders(placed) -> products(id)"));
  EXPECT_TRUE(w->dm()->VirtualRelations(Page()).isEmpty());
}

// Both boxes picked on their titles: the dialog proposes the parent's key
// and the child's columns of its names, but not the child's own primary key
// (two tables keyed by "id", a table and itself).
TEST_F(Designer, TheRelationToolPicksNoChildColumnsThatAreTheChildsOwnKey) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE customer_lines (id INT, line INT, "
                                         "PRIMARY KEY (id, line)) ENGINE=InnoDB")),
            QString());
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  QCoreApplication::processEvents();
  QStringList dialogs;
  TfmBaseVDBD::RelationDialogs().AddForeignKey =
      [&](TManagerDatabase *, const QString &table, QString &, const QString &fields,
          const QString &refTable, const QString &refFields) {
        dialogs << QStringLiteral("%1(%2) -> %3(%4)").arg(table, fields, refTable, refFields);
        return false;
      };
  QWidget *view = w->Main()->viewport();
  QAction *tool = w->Action(QStringLiteral("aCreateRelation"));
  ASSERT_NE(tool, nullptr);
  const auto clickTitle = [&](const char *name) {
    const TRect r = Table(name)->ObjRectL();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint((r.Left + r.Right) / 2, r.Top + 4)));
  };
  const struct {
    const char *parent, *child, *proposed;
  } cases[] = {
      {"customers", "products", "products() -> customers(id)"},
      {"products", "products", "products() -> products(id)"},
      {"customers", "customer_lines", "customer_lines(id) -> customers(id)"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(Table(c.parent) && Table(c.child)) << c.child;
    w->SelectDrawingTool(TfmBaseVDBD::dtSelect);
    Page()->UnselectAll();
    dialogs.clear();
    tool->trigger();
    clickTitle(c.parent);
    clickTitle(c.child);
    EXPECT_EQ(dialogs, QStringList{QString::fromLatin1(c.proposed)}) << c.child;
  }
  TfmBaseVDBD::RelationDialogs() = TfmBaseVDBD::TRelationDialogs();
}

TEST_F(Designer, ItsStatementsQuoteNamesAsTheDatabasesOptionSays) {
  for (const char *sql : {
           "CREATE TABLE wide (id INT PRIMARY KEY, a INT, b INT) ENGINE=InnoDB",
           "CREATE TABLE `two words` (id INT PRIMARY KEY, x INT, y INT) ENGINE=InnoDB",
           "CREATE VIEW v_one AS SELECT 1 AS c",
           "CREATE VIEW v_two AS SELECT 2 AS c",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({"wide", "two words", "customers", "orders", "products"}, QPoint(20, 20))
                .size(),
            5);
  auto *recording = dynamic_cast<TRecordingDatabase *>(db);
  ASSERT_NE(recording, nullptr);
  w->OnQuestion = [](const QString &) { return 0; }; // Yes to every drop
  struct Case {
    bool Quotes;
    const char *Column, *SpacedColumn, *Key, *KeyTable, *View;
    QStringList Sent;
  };
  const Case cases[] = {
      {true,
       "a",
       "x",
       "fk_customer",
       "orders",
       "v_one",
       {"ALTER TABLE `wide` DROP COLUMN `a`", "ALTER TABLE `two words` DROP COLUMN `x`",
        "ALTER TABLE `orders` DROP FOREIGN KEY `fk_customer`", "DROP VIEW `v_one`"}},
      // Off: only the names that need quotes get them.
      {false,
       "b",
       "y",
       "fk_parent",
       "products",
       "v_two",
       {"ALTER TABLE wide DROP COLUMN b", "ALTER TABLE `two words` DROP COLUMN y",
        "ALTER TABLE products DROP FOREIGN KEY fk_parent", "DROP VIEW v_two"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Quotes ? "quotes on" : "quotes off");
    db->SetUseQuotes(c.Quotes);
    recording->Statements.clear();
    // Drop Selected Fields: the window's own statement.
    for (const auto &[table, column] :
         {std::pair{"wide", c.Column}, std::pair{"two words", c.SpacedColumn}}) {
      TvDBDTable *box = Table(table);
      ASSERT_NE(box, nullptr) << table;
      Page()->UnselectAll();
      Page()->AddObjToSelection(box);
      box->SelectColumn(QString::fromLatin1(column), true);
      ASSERT_TRUE(w->dm()->DoDropSelectedColumns(box));
    }
    // A foreign key from its popup: the table's commit.
    TvDBDBaseRelation *relation = w->dm()->RelationByName(Page(), QString::fromLatin1(c.Key));
    ASSERT_NE(relation, nullptr) << c.Key;
    MenuAction(w->BuildPopup(relation, QPoint()), "pmiDropFK")->trigger();
    // A view: the database's commit.
    bool refresh = false;
    w->DropDatabaseObjects({QString::fromLatin1(c.View)}, 30, refresh);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
    // The statements that change the schema, one per line, without ends.
    QStringList sent;
    for (const QString &batch : std::as_const(recording->Statements))
      for (QString statement : batch.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        statement = statement.simplified();
        if (statement.startsWith(QLatin1String("ALTER")) ||
            statement.startsWith(QLatin1String("DROP")))
          sent << statement;
      }
    EXPECT_EQ(sent, c.Sent) << recording->Statements.join(QLatin1Char('\n')).toStdString();
    // The server took them.
    const QString create =
        ClientQuery(server, scratch->Name(),
                    QStringLiteral("SHOW CREATE TABLE %1").arg(QString::fromLatin1(c.KeyTable)));
    EXPECT_FALSE(create.contains(QStringLiteral("CONSTRAINT `%1`").arg(QString::fromLatin1(c.Key))))
        << create.toStdString();
  }
  const QString views = ClientQuery(
      server, scratch->Name(),
      QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                     "DATABASE() AND TABLE_NAME IN ('v_one', 'v_two')"));
  EXPECT_EQ(views.trimmed(), QStringLiteral("0"));
}

namespace {

// A compile worker that waits at its read until the test lets it go (or
// it is told to stop), so that a run can be watched and cancelled.
struct TCompileGate {
  std::atomic<bool> Open{false}, Reading{false}, Fail{false};
};

class TGatedCompileThread : public TCompileThread {
public:
  TGatedCompileThread(TManagerDatabase *database, std::shared_ptr<TCompileGate> gate)
      : TCompileThread(database), FGate(std::move(gate)) {}

protected:
  QString ReadScript() override {
    FGate->Reading = true;
    while (!FGate->Open && !Terminated())
      QThread::msleep(5);
    if (FGate->Fail)
      throw EMetaError(QStringLiteral("the script could not be built"));
    return TCompileThread::ReadScript();
  }

private:
  std::shared_ptr<TCompileGate> FGate;
};

class TCompilingDesigner : public TfmVDBD {
public:
  std::shared_ptr<TCompileGate> Gate = std::make_shared<TCompileGate>();
  QStringList Done;

protected:
  TCompileThread *CreateCompileThread(TManagerDatabase *database) override {
    Gate->Reading = false;
    return new TGatedCompileThread(database, Gate);
  }
  void CompileDone(const QString &script) override { Done << script; }
};

} // namespace

TEST_F(Designer, CompileGathersThePendingChangesOnAWorkerWithCancel) {
  auto *d = new TCompilingDesigner;
  d->AfterConstruction();
  d->OnError = [this](const QString &text) { shownErrors << text; };
  d->OnQuestion = [](const QString &) { return 1; };
  d->SetManagerDatabase(db);
  d->show();
  QCoreApplication::processEvents();
  // A drop the database holds back for its next commit.
  TMyTable *products = db->Tables()->FindByName(QStringLiteral("products"));
  ASSERT_NE(products, nullptr);
  db->Tables()->Delete(db->Tables()->IndexOf(products), true);
  QAction *compile = d->Action(QStringLiteral("aCompile"));
  ASSERT_NE(compile, nullptr);
  EXPECT_EQ(compile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
  ASSERT_TRUE(compile->isEnabled());

  // The run: busy with progress and Cancel; the GUI thread goes on.
  compile->trigger();
  EXPECT_TRUE(d->Compiling());
  EXPECT_TRUE(d->sbProgress()->isVisible());
  EXPECT_TRUE(d->btCancel()->isVisible());
  EXPECT_FALSE(d->Action(QStringLiteral("aReverseEngineer"))->isEnabled());
  EXPECT_FALSE(d->StartReverseEngineering(true));
  EXPECT_FALSE(d->StartCompile());
  ASSERT_TRUE(WaitUntil([&] { return d->Gate->Reading.load(); }));
  EXPECT_TRUE(SaveScreenshots(d, QStringLiteral("designer-compiling")));
  d->Gate->Open = true;
  ASSERT_TRUE(WaitUntil([&] { return !d->Compiling(); }));
  ASSERT_EQ(d->Done.size(), 1);
  EXPECT_TRUE(d->Done[0].contains(QStringLiteral("DROP TABLE"))) << d->Done[0].toStdString();
  EXPECT_TRUE(d->Done[0].contains(QStringLiteral("products"))) << d->Done[0].toStdString();
  EXPECT_FALSE(d->btCancel()->isVisible());
  EXPECT_FALSE(d->sbProgress()->isVisible());
  EXPECT_TRUE(compile->isEnabled());
  EXPECT_TRUE(d->Action(QStringLiteral("aReverseEngineer"))->isEnabled());

  // Cancel: the window waits for the worker to let the database go, then
  // throws the script away.
  d->Gate->Open = false;
  compile->trigger();
  ASSERT_TRUE(WaitUntil([&] { return d->Gate->Reading.load(); }));
  QTest::mouseClick(d->btCancel(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !d->Compiling(); }));
  EXPECT_EQ(d->Done.size(), 1);
  EXPECT_EQ(d->StatusText(), QStringLiteral("Interrupted by user!"));
  EXPECT_TRUE(compile->isEnabled());

  // A worker that fails: its error in the errors panel, no result.
  d->Gate->Open = true;
  d->Gate->Fail = true;
  compile->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !d->Compiling(); }));
  EXPECT_EQ(d->Done.size(), 1);
  ASSERT_EQ(d->tlErrors()->topLevelItemCount(), 1);
  EXPECT_TRUE(
      d->tlErrors()->topLevelItem(0)->text(0).contains(QStringLiteral("could not be built")));

  // Closing during a run stops it without a report, an error box or a lock.
  QStringList threadErrors;
  SetThreadErrorHook([&](const QString &text, const QString &) { threadErrors << text; });
  d->Gate->Open = false;
  compile->trigger();
  ASSERT_TRUE(WaitUntil([&] { return d->Gate->Reading.load(); }));
  d->SetCloseWithoutQuestions(true);
  delete d;
  SetThreadErrorHook(nullptr);
  EXPECT_TRUE(threadErrors.isEmpty()) << threadErrors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  // Compiling commits nothing: the drop still waits, and goes back.
  db->Rollback();
  EXPECT_TRUE(ClientQuery(server, scratch->Name(), QStringLiteral("SHOW TABLES"))
                  .contains(QStringLiteral("products")));
}

TEST_F(Designer, NewPagesStartWithTheProgramsDesignerOptionsAndThemeStyles) {
  EnsureTestAppConsts();
  auto settings = std::make_unique<TMyAppSettings>();
  SetAppSettings(settings.get());
  struct TUnset {
    ~TUnset() { SetAppSettings(nullptr); }
  } unset;
  TBaseVDDOptions *program = settings->VisualDD();
  ASSERT_NE(program, nullptr);
  program->SetGridXSize(20);
  program->SetNotation(mnIE);
  program->SetDrawFKNames(true);
  auto *theme = dynamic_cast<TManagerAppearanceTheme *>(settings->Appearance()->GetActiveTheme());
  ASSERT_TRUE(theme && theme->VisualDBDesigner());
  theme->VisualDBDesigner()->Table()->SetBackgroundColor(QStringLiteral("#336699"));
  auto *d = new TfmVDBD;
  d->AfterConstruction();
  d->OnQuestion = [](const QString &) { return 1; };
  d->SetManagerDatabase(db);
  auto optionsOf = [](TvDBDCustomModelPage *page) {
    return qobject_cast<TvDBDModelOptions *>(page ? page->Options() : nullptr);
  };
  // The diagram the database brought, and a page added to it.
  TvDBDCustomModelPage *first = d->dm()->CurrentPage();
  d->Action(QStringLiteral("aNewPage"))->trigger();
  TvDBDCustomModelPage *added = d->dm()->CurrentPage();
  ASSERT_NE(first, added);
  for (TvDBDCustomModelPage *page : {first, added}) {
    TvDBDModelOptions *options = optionsOf(page);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GridXSize(), 20);
    EXPECT_EQ(options->Notation(), mnIE);
    EXPECT_TRUE(options->DrawFKNames());
    EXPECT_EQ(options->Attributes(vdbdTable)->BackgroundColor(), TColor(0x996633)); // $00BBGGRR
  }
  // Changed options reach the next diagram.
  program->SetGridXSize(30);
  d->RefreshOptions();
  d->Action(QStringLiteral("aNewDiagram"))->trigger();
  EXPECT_EQ(optionsOf(d->dm()->CurrentPage())->GridXSize(), 30);
  d->SetCloseWithoutQuestions(true);
  delete d;
}

namespace {

// Writes of this process fail with EFBIG beyond a size while it lives: the
// soft file-size limit lowered and SIGXFSZ ignored (the signal would end
// the process), both put back afterwards. It stops root too, whom file
// permissions would not.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    FSet = getrlimit(RLIMIT_FSIZE, &FOld) == 0;
    if (FSet) {
      rlimit lowered = FOld;
      lowered.rlim_cur = bytes;
      FSet = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
  }
  ~TFileSizeLimit() {
    if (FSet)
      setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit &) = delete;
  TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;
  bool Set() const { return FSet; }

private:
  rlimit FOld{};
  bool FSet = false;
  void (*FOldHandler)(int) = SIG_DFL;
};

QByteArray FileBytes(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Designer, ASaveThatFailsWhileWritingKeepsTheOldFileAndTheWindowAsItWas) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = QFileInfo(dir.filePath(QStringLiteral("shop.myd"))).absoluteFilePath();
  const QString other = QFileInfo(dir.filePath(QStringLiteral("other.myd"))).absoluteFilePath();
  ASSERT_TRUE(w->SaveDiagramTo(file));
  const QByteArray saved = FileBytes(file);
  ASSERT_GT(saved.size(), 1024);
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("another diagram");
  }
  Table("orders")->SetBasePointL(QPoint(900, 900));
  ASSERT_TRUE(w->DiagramChanged());
  const QString caption = w->windowTitle();
  w->OnSaveFileName = [&](const QString &, const QString &) { return other; };
  // Save over the diagram's own file, and Save As over another one.
  const struct {
    const char *What;
    std::function<bool()> Save;
    QString Target;
    QByteArray Old;
  } cases[] = {{"Save", [this] { return w->SaveDiagram(); }, file, saved},
               {"Save As", [this] { return w->SaveDiagramAs(); }, other, "another diagram"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    shownErrors.clear();
    bool done = true;
    {
      TFileSizeLimit limit(512);
      ASSERT_TRUE(limit.Set());
      done = c.Save();
    }
    EXPECT_FALSE(done);
    ASSERT_EQ(shownErrors.size(), 1);
    EXPECT_TRUE(shownErrors[0].startsWith(QStringLiteral("Cannot save the diagram \"%1\"")
                                              .arg(c.Target)))
        << shownErrors[0].toStdString();
    EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("File too large")))
        << shownErrors[0].toStdString();
    EXPECT_EQ(FileBytes(c.Target), c.Old);
    EXPECT_EQ(w->FileName(), file);
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_TRUE(w->DiagramChanged());
    EXPECT_EQ(Table("orders")->BasePointL(), QPoint(900, 900));
    EXPECT_EQ(w->dm()->Tables(Page()).size(), 4);
    // Nothing half-written is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("other.myd"), QStringLiteral("shop.myd")}));
  }
  // Without the limit the same save goes through.
  shownErrors.clear();
  EXPECT_TRUE(w->SaveDiagram());
  EXPECT_TRUE(shownErrors.isEmpty());
  EXPECT_FALSE(w->DiagramChanged());
  EXPECT_NE(FileBytes(file), saved);
  EXPECT_EQ(FileBytes(other), QByteArray("another diagram"));
}

// Print into a file on a disk that takes only part of it, from the window's
// Print and from its preview's, says so, naming the file, and the file
// printed before stays whole, with nothing beside it. The sheets went
// straight into the printer's own file, whose failed writes it does not
// tell: the old file was cut to what fitted and the print ended as if done.
TEST_F(Designer, APrintIntoAFileTheDiskDoesNotTakeSaysSoAndKeepsTheOldFile) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("diagram.pdf"));
  // The print dialog prints into the file; a message is noted and closed.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !name) {
      shownErrors << QStringLiteral("a print dialog without its printer list");
      dialog->reject();
      return;
    }
    printers->setCurrentIndex(printers->count() - 1);
    name->setText(target);
    dialog->accept();
  });
  answer.start(20);
  // The message as it showed, saved once the disk takes files again.
  QPixmap message;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *form = qobject_cast<TMessageForm *>(dialog);
    if (form)
      shownErrors << form->Model().Message;
    QMetaObject::invokeMethod(
        dialog,
        [dialog, form, &message] {
          if (form)
            message = form->grab();
          dialog->done(mrOk);
        },
        Qt::QueuedConnection);
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->OnShowPreview = [](TfPrintPreview &preview) {
    preview.bPrint()->click();
    return 1;
  };
  const struct { const char *Command; } cases[] = {{"aPrintDiagram"}, {"aPrintPreview"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Command);
    QFile::remove(target);
    shownErrors.clear();
    QAction *print = w->Action(QLatin1String(c.Command));
    print->trigger();
    ASSERT_EQ(shownErrors, QStringList());
    const QByteArray before = FileBytes(target);
    ASSERT_GT(before.size(), 4096);
    {
      TFileSizeLimit full(4096);
      ASSERT_TRUE(full.Set());
      print->trigger();
    }
    ASSERT_EQ(shownErrors.size(), 1);
    EXPECT_TRUE(shownErrors[0].startsWith(QStringLiteral("Cannot write the file %1: ").arg(target)))
        << shownErrors[0].toStdString();
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("diagram.pdf")});
    if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
        !shots.isEmpty() && !message.isNull())
      message.save(QDir(shots).filePath(QStringLiteral("designer-print-file-not-written.png")));
    // With room on the disk the same print writes the file whole again.
    shownErrors.clear();
    QFile::remove(target);
    print->trigger();
    EXPECT_EQ(shownErrors, QStringList());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("orders")));
  }
}

namespace {

// A printer that counts the documents begun on it: each puts out at least
// one sheet on paper.
class TBegunCountingPrinter : public QPrinter {
public:
  TBegunCountingPrinter() : QPrinter(QPrinter::HighResolution) {
    setOutputFormat(QPrinter::PdfFormat);
  }
  QPaintEngine *paintEngine() const override {
    ++Begun;
    return QPrinter::paintEngine();
  }
  mutable int Begun = 0;
};

} // namespace

// Printed from the preview, a range none of whose sheets prints (past the
// last sheet) begins no document and says
// there is nothing to print: a paper printer put out a blank sheet, and the
// print ended as if done.
TEST_F(Designer, APrintRangeWithNoSheetToPrintPutsNothingOutAndSaysSo) {
  ASSERT_TRUE(ReverseEngineer());
  auto *page = qobject_cast<TvDBDModelPage *>(Page());
  ASSERT_NE(page, nullptr);
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *form = qobject_cast<TMessageForm *>(dialog))
      shownErrors << form->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  const auto unhook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  const struct {
    int From, To;
    int Begun;
    QString Error;
  } cases[] = {{5, 6, 0, QStringLiteral("There are no objects to print!")},
               // The counting printer has no file: a document begun on it
               // cannot start.
               {1, 1, 1, QStringLiteral("Printing cannot start.")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.From);
    page->PrintOptions().PrintAllPages = false;
    page->PrintOptions().PageFrom = c.From;
    page->PrintOptions().PageTo = c.To;
    shownErrors.clear();
    TBegunCountingPrinter printer;
    int sheets = 0;
    w->OnShowPreview = [&](TfPrintPreview &preview) {
      sheets = preview.GetPageCount();
      preview.OnPrinter = [&printer] { return &printer; };
      preview.bPrint()->click();
      return 1;
    };
    w->Action(QStringLiteral("aPrintPreview"))->trigger();
    ASSERT_GE(sheets, 1);
    ASSERT_LT(sheets, 5);
    EXPECT_EQ(printer.Begun, c.Begun);
    EXPECT_EQ(shownErrors, QStringList{c.Error});
  }
}

TEST_F(Designer, ANewUserReverseEngineersArrangesPreviewsSavesAndReopens) {
  w->show();
  QCoreApplication::processEvents();
  Shoot(w, QStringLiteral("designer-walk-1-new"));
  // The navigator and the object list are in sight in the navigation bar,
  // the list taking the height left; Undo and Redo are not shown there
  // while there is nothing to undo.
  for (const char *name : {"ngNavigator", "ngObjects"}) {
    TNavBarGroup *group = nullptr;
    for (int i = 0; i < w->NavBar()->GroupCount(); ++i)
      if (w->NavBar()->Groups(i)->objectName() == QLatin1String(name))
        group = w->NavBar()->Groups(i);
    ASSERT_NE(group, nullptr) << name;
    ASSERT_NE(group->View(), nullptr) << name;
    const QRect shown = group->View()->visibleRegion().boundingRect();
    EXPECT_GE(shown.height(), 100) << name;
  }
  for (int i = 0; i < w->NavBar()->ItemCount(); ++i) {
    TNavBarItem *item = w->NavBar()->Items(i);
    if (item->objectName() == QLatin1String("nbiUndo") ||
        item->objectName() == QLatin1String("nbiRedo")) {
      EXPECT_FALSE(item->Visible()) << item->objectName().toStdString();
    }
  }
  // Tables and views ticked in the dialog of kinds.
  QList<int> offered;
  w->OnSelectObjects = [&](const QList<int> &supported, QList<int> &selection) {
    offered = supported;
    selection = {2, 28};
    return true;
  };
  w->Action(QStringLiteral("aReverseEngineer"))->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); }));
  EXPECT_EQ(offered, QList<int>({2, 28, 26, 27}));
  // The four tables and the view of the database, not the program's own table.
  EXPECT_EQ(informed, QStringList{QStringLiteral("5 object(s) added")});
  EXPECT_NE(w->dm()->ViewByName(Page(), QStringLiteral("v_orders")), nullptr);
  EXPECT_EQ(Page()->Name(), db->Alias());
  EXPECT_EQ(w->tlErrors()->topLevelItemCount(), 0);
  QCoreApplication::processEvents();
  Shoot(w, QStringLiteral("designer-walk-2-reverse-engineered"));

  w->Action(QStringLiteral("aArrange"))->trigger();
  QCoreApplication::processEvents();
  const QList<TvDBDTable *> tables = w->dm()->Tables(Page());
  ASSERT_EQ(tables.size(), 4);
  // No box on another, none left of or above the page.
  for (qsizetype i = 0; i < tables.size(); ++i) {
    const TRect a = tables[i]->ObjRectL();
    EXPECT_GE(a.Left, 0) << tables[i]->Name().toStdString();
    EXPECT_GE(a.Top, 0) << tables[i]->Name().toStdString();
    for (qsizetype j = i + 1; j < tables.size(); ++j) {
      const TRect b = tables[j]->ObjRectL();
      EXPECT_TRUE(a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top ||
                  b.Bottom <= a.Top)
          << tables[i]->Name().toStdString() << " / " << tables[j]->Name().toStdString();
    }
  }
  EXPECT_EQ(RelationTexts(), QStringList({"order_items.fk_order -> orders (identifying)",
                                          "order_items.fk_product -> products",
                                          "orders.fk_customer -> customers",
                                          "products.fk_parent -> products"}));
  Shoot(w, QStringLiteral("designer-walk-3-arranged"));

  int previewPages = 0;
  w->OnShowPreview = [&](TfPrintPreview &preview) {
    previewPages = preview.GetPageCount();
    preview.resize(900, 700);
    preview.show();
    QCoreApplication::processEvents();
    Shoot(&preview, QStringLiteral("designer-walk-4-preview"));
    return 1;
  };
  w->Action(QStringLiteral("aPrintPreview"))->trigger();
  EXPECT_GE(previewPages, 1);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = QFileInfo(dir.filePath(QStringLiteral("shop.myd"))).absoluteFilePath();
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveDiagram"))->trigger();
  EXPECT_EQ(w->FileName(), file);
  EXPECT_FALSE(w->DiagramChanged());
  EXPECT_EQ(w->windowTitle(),
            QStringLiteral("Visual Database Designer [%1] [%2]").arg(db->Alias(), file));
  QMap<QString, QPoint> places;
  for (TvDBDTable *t : tables)
    places[t->Name()] = t->BasePointL();
  const QStringList relations = RelationTexts();
  // Closed without a question: nothing changed since the save.
  QStringList asked;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return 2;
  };
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(asked.isEmpty());
  delete w;
  w = nullptr;

  // A new window opens the file: the same boxes at the same places.
  w = new TfmVDBD;
  w->AfterConstruction();
  w->resize(1280, 900);
  w->OnQuestion = [](const QString &) { return 1; };
  w->OnError = [this](const QString &text) { shownErrors << text; };
  w->SetManagerDatabase(db);
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->show();
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
  EXPECT_EQ(w->FileName(), file);
  EXPECT_FALSE(w->DiagramChanged());
  QMap<QString, QPoint> reopened;
  for (TvDBDTable *t : w->dm()->Tables(Page()))
    reopened[t->Name()] = t->BasePointL();
  EXPECT_EQ(reopened, places);
  EXPECT_EQ(RelationTexts(), relations);
  Shoot(w, QStringLiteral("designer-walk-5-reopened"));
  EXPECT_EQ(ClippedTexts(w), QStringList());
}

// A table placed by a double-click on the object list is one undo step:
// Undo takes the box away with the relation line that came with it, Redo
// brings both back (the line had an undo step of its own: the first Undo
// only took the line away and left the box, whose key then had no line).
// A table's line to itself (products.parent_id) keeps its loop beside the
// box wherever the box is dragged, alone or with the whole selection, and
// Undo puts it back where it was; a box that grows keeps one too.
TEST_F(Designer, ALineFromABoxToItselfStaysBesideTheBox) {
  ASSERT_TRUE(ReverseEngineer());
  w->Main()->SetZoom(100);
  QCoreApplication::processEvents();
  TvDBDTable *products = Table("products");
  ASSERT_NE(products, nullptr);
  TvDBDRelation *loop = nullptr;
  for (TvDBDRelation *r : w->dm()->Relations(Page()))
    if (r->Name() == QLatin1String("fk_parent"))
      loop = r;
  ASSERT_NE(loop, nullptr);
  const auto route = [&](QPoint shift) {
    QList<QPoint> points;
    for (int i = 0; i < loop->PointsCount(); ++i)
      points << loop->GetPointL(i) - shift;
    return points;
  };
  const QPoint start = products->BasePointL();
  const QList<QPoint> before = route(QPoint());
  ASSERT_GE(before.size(), 4);
  QWidget *vp = w->Main()->viewport();
  const auto drag = [&](QPoint byL) {
    const QPoint fromL = products->BasePointL() + QPoint(20, 5);
    const QPoint from = w->Main()->Scale()->LP2DP(fromL),
                 to = w->Main()->Scale()->LP2DP(fromL + byL);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
  };
  drag(QPoint(-300, 200));
  ASSERT_EQ(products->BasePointL(), start + QPoint(-300, 200));
  EXPECT_EQ(route(QPoint(-300, 200)), before);
  w->Action(QStringLiteral("aSelectAll"))->trigger();
  drag(QPoint(100, 100));
  ASSERT_EQ(products->BasePointL(), start + QPoint(-200, 300));
  EXPECT_EQ(route(QPoint(-200, 300)), before);
  w->Action(QStringLiteral("aUndo"))->trigger();
  w->Action(QStringLiteral("aUndo"))->trigger();
  ASSERT_EQ(products->BasePointL(), start);
  EXPECT_EQ(route(QPoint()), before);

  // Grown by the columns the table gains (Refresh) and by a larger font
  // chosen for it: the loop is laid out again beside the larger
  // box; its bends stayed inside it and the line folded to nothing.
  const auto besideTheBox = [&] {
    const TRect r = products->ObjRectL();
    if (loop->PointsCount() < 4)
      return false;
    for (int i = 1; i + 1 < loop->PointsCount(); ++i)
      if (const QPoint q = loop->GetPointL(i);
          q.x() >= r.Left && q.x() <= r.Right && q.y() >= r.Top && q.y() <= r.Bottom)
        return false;
    return true;
  };
  ASSERT_EQ(scratch->Exec(QStringLiteral("ALTER TABLE products ADD COLUMN a INT, ADD COLUMN b "
                                         "INT, ADD COLUMN c INT, ADD COLUMN d INT")),
            QString());
  const int height = products->ObjRectL().Height();
  w->Action(QStringLiteral("aRefresh"))->trigger();
  ASSERT_GT(products->ObjRectL().Height(), height);
  EXPECT_TRUE(besideTheBox());
  w->show();
  Page()->UnselectAll();
  Page()->AddObjToSelection(products);
  w->UpdateStyleControls();
  const TRect r = products->ObjRectL();
  QLineEdit *size = w->cbFontSize()->lineEdit();
  ASSERT_TRUE(w->cbFontSize()->isEnabled());
  size->selectAll();
  QTest::keyClicks(size, QStringLiteral("20"));
  QTest::keyClick(size, Qt::Key_Return);
  ASSERT_GT(products->ObjRectL().Width(), r.Width());
  EXPECT_TRUE(besideTheBox());
}

TEST_F(Designer, UndoTakesAPlacedTableAwayWithItsRelationLine) {
  w->resize(1280, 900);
  w->show();
  QCoreApplication::processEvents();
  TTreeList *list = w->tlObjects();
  auto place = [&](const char *name) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Text() == QLatin1String(name)) {
        TTreeListNode *item = list->Items(i);
        list->scrollTo(list->Model()->IndexOf(item));
        const QPoint at = list->visualRect(list->Model()->IndexOf(item)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return;
      }
    ADD_FAILURE() << name << " is not in the object list";
  };
  // What shows: each box, and each relation with its line.
  auto shown = [this] {
    QStringList list;
    for (TvDBDBaseTable *box : w->dm()->Boxes(Page()))
      if (box->Visible())
        list << box->Name();
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      if (r->Visible() && r->Line()->Visible())
        list << r->Name();
    list.sort();
    return list;
  };
  place("customers");
  place("orders");
  ASSERT_EQ(shown(), QStringList({"customers", "fk_customer", "orders"}));
  QAction *undo = w->Action(QStringLiteral("aUndo")), *redo = w->Action(QStringLiteral("aRedo"));
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(shown(), QStringList({"customers"}));
  ASSERT_TRUE(redo->isEnabled());
  redo->trigger();
  EXPECT_EQ(shown(), QStringList({"customers", "fk_customer", "orders"}));
  undo->trigger();
  undo->trigger();
  EXPECT_EQ(shown(), QStringList());
  redo->trigger();
  redo->trigger();
  EXPECT_EQ(shown(), QStringList({"customers", "fk_customer", "orders"}));
}

namespace {

// True when every segment of line a lies on a segment of line b.
bool LineLiesOn(const TvDBDConnector &a, const TvDBDConnector &b) {
  const auto within = [](int p, int q, int r, int s) {
    return std::min(p, q) >= std::min(r, s) && std::max(p, q) <= std::max(r, s);
  };
  for (int i = 0; i + 1 < a.PointsCount(); ++i) {
    const QPoint p = a.GetPointL(i), q = a.GetPointL(i + 1);
    bool covered = false;
    for (int j = 0; j + 1 < b.PointsCount() && !covered; ++j) {
      const QPoint r = b.GetPointL(j), s = b.GetPointL(j + 1);
      covered = (p.x() == q.x() && r.x() == s.x() && p.x() == r.x() &&
                 within(p.y(), q.y(), r.y(), s.y())) ||
                (p.y() == q.y() && r.y() == s.y() && p.y() == r.y() &&
                 within(p.x(), q.x(), r.x(), s.x()));
    }
    if (!covered)
      return false;
  }
  return a.PointsCount() >= 2;
}

} // namespace

// A virtual relation drawn between the very lines of a foreign key runs
// beside the key's line, where it can be seen and clicked, and comes back
// there from the diagram's file (it lay under the key's line, hidden).
TEST_F(Designer, AVirtualRelationOnTheLinesOfAKeyIsDrawnBesideIt) {
  ASSERT_TRUE(ReverseEngineer());
  w->show();
  QCoreApplication::processEvents();
  TvDBDTable *customers = Table("customers"), *orders = Table("orders");
  ASSERT_TRUE(customers && orders);
  TvDBDRelation *key = nullptr;
  for (TvDBDRelation *r : w->dm()->Relations(Page()))
    if (r->Name() == QLatin1String("fk_customer"))
      key = r;
  ASSERT_NE(key, nullptr);
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey = [&](TManagerDatabase *, QString &,
                                                            const QString &, QString &, QString &,
                                                            QString &, QString &) { return true; };
  QWidget *view = w->Main()->viewport();
  w->Action(QStringLiteral("aCreateVirtualRelation"))->trigger();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    LineOf(w, customers, QStringLiteral("id")));
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    LineOf(w, orders, QStringLiteral("customer_id")));
  ASSERT_EQ(w->dm()->VirtualRelations(Page()).size(), 1);
  TvDBDVirtualRelation *vr = w->dm()->VirtualRelations(Page()).first();
  EXPECT_EQ(vr->BeginObj(), key->BeginObj());
  EXPECT_EQ(vr->EndObj(), key->EndObj());
  EXPECT_FALSE(LineLiesOn(*vr, *key));
  EXPECT_FALSE(LineLiesOn(*key, *vr));
  // A click on its line picks the virtual relation, not the key.
  const QPoint onLine = w->Main()->Scale()->LP2DP((vr->GetPointL(0) + vr->GetPointL(1)) / 2);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onLine);
  EXPECT_EQ(Page()->FocusedObject(), vr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(SaveScreenshots(w, QStringLiteral("designer-virtual-beside-key")));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("beside.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  // Opened as saved, and after the parent grew by two columns, so that the
  // saved route no longer fits its box and the line is routed anew.
  const struct {
    const char *Case, *Change;
  } cases[] = {{"as saved", nullptr},
               {"after a change", "ALTER TABLE customers ADD COLUMN a INT, ADD COLUMN b INT"}};
  for (const auto &c : cases) {
    if (c.Change) {
      ASSERT_EQ(scratch->Exec(QString::fromLatin1(c.Change)), QString()) << c.Case;
    }
    ASSERT_TRUE(w->LoadDiagram(file)) << c.Case;
    ASSERT_EQ(w->dm()->VirtualRelations(Page()).size(), 1) << c.Case;
    TvDBDVirtualRelation *read = w->dm()->VirtualRelations(Page()).first();
    int keys = 0;
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      if (r->Name() == QLatin1String("fk_customer")) {
        ++keys;
        EXPECT_FALSE(LineLiesOn(*read, *r)) << c.Case;
        EXPECT_FALSE(LineLiesOn(*r, *read)) << c.Case;
      }
    EXPECT_EQ(keys, 1) << c.Case;
  }
}

// Two foreign keys from one table to the same other table are two lines
// apart, each to be seen and clicked (they lay one on the other).
// A relation tool whose parent was picked on one page starts again when
// another page is shown: the ends of a relation stand on one page. The
// virtual relation was made on the page shown, its line running to the
// parent's place on the other page, and it was gone from the reopened file.
TEST_F(Designer, ARelationPickedHalfOnAnotherPageStartsAgainOnTheShownPage) {
  w->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(ReverseEngineer());
  TvDBDCustomModelPage *first = Page();
  TvDBDTable *firstCustomers = Table("customers");
  w->Action(QStringLiteral("aNewPage"))->trigger();
  TvDBDCustomModelPage *second = Page();
  ASSERT_NE(second, first);
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders")}, QPoint(20, 20))
                .size(),
            2);
  int dialogs = 0;
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey =
      [&](TManagerDatabase *, QString &, const QString &, QString &, QString &, QString &,
          QString &) { return ++dialogs > 0; };
  const auto restore =
      qScopeGuard([] { TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey = nullptr; });
  QWidget *view = w->Main()->viewport();
  w->tcPages()->setCurrentIndex(0);
  QCoreApplication::processEvents();
  w->Action(QStringLiteral("aCreateVirtualRelation"))->trigger();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    LineOf(w, firstCustomers, QStringLiteral("id")));
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::SecondHint());
  w->tcPages()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(Page(), second);
  EXPECT_EQ(w->StatusText(), TvDBDRelationTool::FirstHint());
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    LineOf(w, Table("customers"), QStringLiteral("id")));
  EXPECT_EQ(dialogs, 0);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    LineOf(w, Table("orders"), QStringLiteral("customer_id")));
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(w->dm()->VirtualRelations(first).isEmpty());
  ASSERT_EQ(w->dm()->VirtualRelations(second).size(), 1);
  TvDBDVirtualRelation *vr = w->dm()->VirtualRelations(second).first();
  EXPECT_EQ(vr->BeginObj(), Table("customers"));
  EXPECT_EQ(vr->EndObj(), Table("orders"));
}

TEST_F(Designer, TwoKeysBetweenTheSameTablesAreDrawnApart) {
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE transfers (id INT PRIMARY KEY, from_id INT, to_id INT, "
                "CONSTRAINT fk_from FOREIGN KEY (from_id) REFERENCES customers (id), "
                "CONSTRAINT fk_to FOREIGN KEY (to_id) REFERENCES customers (id)) ENGINE=InnoDB")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(
      w->DropObjects({QStringLiteral("customers"), QStringLiteral("transfers")}, QPoint(20, 20))
          .size(),
      2);
  QList<TvDBDRelation *> keys;
  for (TvDBDRelation *r : w->dm()->Relations(Page()))
    keys << r;
  ASSERT_EQ(keys.size(), 2);
  EXPECT_FALSE(LineLiesOn(*keys[0], *keys[1]));
  EXPECT_FALSE(LineLiesOn(*keys[1], *keys[0]));
  // Laid out anew, they stay apart.
  w->Action(QStringLiteral("aArrange"))->trigger();
  EXPECT_FALSE(LineLiesOn(*keys[0], *keys[1]));
  EXPECT_FALSE(LineLiesOn(*keys[1], *keys[0]));
}

// The object list's popup: Add New Objects places the chosen entries side
// by side as one drop, which one Undo takes away and one Redo brings back
// (each box was a step of its own); Find Object in Diagram selects the
// entry's box, or says that the diagram has none.
TEST_F(Designer, ObjectsAddedTogetherFromTheObjectListAreOneUndoStep) {
  w->show();
  QCoreApplication::processEvents();
  TTreeList *list = w->tlObjects();
  auto entry = [&](const char *name) -> TTreeListNode * {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Text() == QLatin1String(name))
        return list->Items(i);
    ADD_FAILURE() << name << " is not in the object list";
    return nullptr;
  };
  auto click = [&](const char *name, Qt::KeyboardModifiers keys) {
    TTreeListNode *item = entry(name);
    ASSERT_NE(item, nullptr);
    list->scrollTo(list->Model()->IndexOf(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                      list->visualRect(list->Model()->IndexOf(item)).center());
  };
  auto popupEntry = [&](const char *name) {
    QMenu *popup = w->ObjectListPopup();
    return popup ? MenuAction(popup, name) : nullptr;
  };
  auto shown = [this] {
    QStringList names;
    for (TvDBDBaseTable *box : w->dm()->Boxes(Page()))
      if (box->Visible())
        names << box->Name();
    for (TvDBDRelation *r : w->dm()->Relations(Page()))
      if (r->Visible() && r->Line()->Visible())
        names << r->Name();
    names.sort();
    return names;
  };
  click("customers", Qt::NoModifier);
  click("orders", Qt::ControlModifier);
  click("order_items", Qt::ControlModifier);
  QAction *add = popupEntry("pmiAddNewObjects");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), QStringLiteral("Add New Objects"));
  ASSERT_TRUE(add->isEnabled());
  add->trigger();
  const QStringList all = {"customers", "fk_customer", "fk_order", "order_items", "orders"};
  ASSERT_EQ(shown(), all);
  for (const char *name : {"customers", "orders", "order_items"})
    EXPECT_TRUE(Table(name)->Selected()) << name;
  QAction *undo = w->Action(QStringLiteral("aUndo")), *redo = w->Action(QStringLiteral("aRedo"));
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(shown(), QStringList());
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_TRUE(redo->isEnabled());
  redo->trigger();
  EXPECT_EQ(shown(), all);
  EXPECT_FALSE(redo->isEnabled());

  // Find Object in Diagram acts on the entry under the mouse.
  Page()->UnselectAll();
  click("orders", Qt::NoModifier);
  QAction *locate = popupEntry("pmiLocateObject");
  ASSERT_NE(locate, nullptr);
  EXPECT_EQ(locate->text(), QStringLiteral("Find Object in Diagram"));
  locate->trigger();
  EXPECT_TRUE(Table("orders")->Selected());
  EXPECT_FALSE(Table("customers")->Selected());
  click("products", Qt::NoModifier);
  popupEntry("pmiLocateObject")->trigger();
  EXPECT_EQ(informed, QStringList{QStringLiteral("Cannot find object 'products' in the diagram")});
}

// Find Object in Diagram selects the entry's own box, not one placed before
// it whose name begins with the entry's; an entry whose box is not placed
// is not found though such a box is.
TEST_F(Designer, FindObjectInDiagramFindsTheEntrysOwnBox) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE TABLE orders_old (id INT PRIMARY KEY)")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_EQ(w->DropObjects({QStringLiteral("orders_old"), QStringLiteral("orders")}, QPoint(20, 20))
                .size(),
            2);
  TTreeList *list = w->tlObjects();
  const auto locate = [&](const char *name) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Text() == QLatin1String(name))
        list->SetFocusedNode(list->Items(i));
    MenuAction(w->ObjectListPopup(), "pmiLocateObject")->trigger();
  };
  Page()->UnselectAll();
  locate("orders");
  EXPECT_TRUE(Table("orders")->Selected());
  EXPECT_FALSE(Table("orders_old")->Selected());
  EXPECT_TRUE(informed.isEmpty());
  // Only the longer name is on the page now.
  w->Action(QStringLiteral("aNewPage"))->trigger();
  ASSERT_EQ(w->DropObjects({QStringLiteral("orders_old")}, QPoint(20, 20)).size(), 1);
  w->dm()->Remove(w->dm()->GetPages(0));
  locate("orders");
  EXPECT_FALSE(Table("orders_old")->Selected());
  EXPECT_EQ(informed, QStringList{QStringLiteral("Cannot find object 'orders' in the diagram")});
}

namespace {

// The object list as "group/name" lines (a group's own line is "group/").
QStringList ListedObjects(TTreeList *list) {
  QStringList lines;
  for (int i = 0; i < list->Count(); ++i) {
    TTreeListNode *top = list->Items(i);
    if (top->Count() == 0)
      lines << top->Text();
    else
      lines << top->Text() + QLatin1Char('/');
    for (int j = 0; j < top->Count(); ++j)
      lines << top->Text() + QLatin1Char('/') + top->Items(j)->Text();
  }
  return lines;
}

QAction *PopupEntry(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions())
    if (a->text() == text)
      return a;
  return nullptr;
}

} // namespace

// The object list's popup offers its sort orders and the tree form besides
// the window's own entries; a new window comes back with the last choice.
TEST_F(Designer, TheObjectListSortsAndGroupsAsItsPopupChoosesAndKeepsTheChoice) {
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE VIEW a_view AS SELECT id FROM customers")),
            QString());
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(ListedObjects(w->tlObjects()),
            QStringList({"customers", "order_items", "orders", "products", "a_view", "v_orders"}));
  QStringList entries;
  for (QAction *a : w->ObjectListPopup()->actions())
    if (!a->isSeparator() && a->isVisible())
      entries << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
  EXPECT_EQ(entries, QStringList({"Find Object in Diagram", "Add New Objects", "Show Tables *",
                                  "Show Views *", "Show Procedures *", "Show Functions *",
                                  "As Tree", "Sort by Name", "Sort by Type, Name *", "Refresh"}));
  QAction *byName = PopupEntry(w->ObjectListPopup(), QStringLiteral("Sort by Name"));
  ASSERT_NE(byName, nullptr);
  byName->trigger();
  EXPECT_EQ(ListedObjects(w->tlObjects()),
            QStringList({"a_view", "customers", "order_items", "orders", "products", "v_orders"}));
  QAction *tree = PopupEntry(w->ObjectListPopup(), QStringLiteral("As Tree"));
  ASSERT_NE(tree, nullptr);
  tree->trigger();
  const QStringList grouped = {
      "Tables/", "Tables/customers", "Tables/order_items", "Tables/orders", "Tables/products",
      "Views/",  "Views/a_view",     "Views/v_orders",     "Procedures",    "Functions"};
  EXPECT_EQ(ListedObjects(w->tlObjects()), grouped);
  // In the tree the sort orders wait for the flat list.
  EXPECT_FALSE(PopupEntry(w->ObjectListPopup(), QStringLiteral("Sort by Name"))->isEnabled());
  w->tlObjects()->FullExpand();
  QCoreApplication::processEvents();
  if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR"); !shots.isEmpty())
    w->grab().save(QDir(shots).filePath(QStringLiteral("designer-object-tree.png")));

  EXPECT_TRUE(w->close());
  w->Free();
  w = new TfmVDBD;
  w->AfterConstruction();
  w->OnQuestion = [](const QString &) { return 1; };
  w->SetManagerDatabase(db);
  EXPECT_EQ(w->ObjectListController()->SortOrder(), soByName);
  EXPECT_TRUE(w->ObjectListController()->ListAsTree());
  EXPECT_EQ(ListedObjects(w->tlObjects()), grouped);
}

// A group node of the object list's tree dragged onto the page places the
// objects under it side by side, all selected.
TEST_F(Designer, AGroupNodeDraggedFromTheObjectTreePlacesItsObjects) {
  w->ObjectListController()->SetListAsTree(true);
  w->show();
  QCoreApplication::processEvents();
  TTreeList *list = w->tlObjects();
  TTreeListNode *tables = list->FindNodeByText(QStringLiteral("Tables"));
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->Count(), 4);
  list->ClearSelectionOfNodes();
  tables->SetSelected(true);
  std::unique_ptr<QMimeData> data(list->MakeDragMimeData());
  const QPoint at(40, 40);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(w->Main()->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(w->Main()->viewport(), &drop);
  QStringList placed;
  for (TvDBDTable *t : w->dm()->Tables(Page())) {
    placed << t->Name();
    EXPECT_TRUE(t->Selected()) << t->Name().toStdString();
  }
  placed.sort();
  EXPECT_EQ(placed, QStringList({"customers", "order_items", "orders", "products"}));
  EXPECT_EQ(w->dm()->Boxes(Page()).size(), 4);
}

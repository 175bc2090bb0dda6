// The designer window's new tables (the Create Table tool, New Table in the
// popups), pictures and print setup of its pages, and diagrams opened from
// their files: each through the window's own commands, against the
// sandbox server.

#include "tests/sqlwindows/VDBDTestSupport.h"

#include "designer/window/vDBDPrint.h"
#include "sqlwindows/VDBDRules.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/vDBDPrintPreview.h"
#include "shell/WindowMessages.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

QStringList ObjectListNames(TfmBaseVDBD *w) {
  QStringList names;
  for (int i = 0; i < w->tlObjects()->Count(); ++i)
    names << w->tlObjects()->Items(i)->Text();
  return names;
}

// The names of a menu's entries (actions by object name, separators "|").
QStringList MenuNames(QMenu *menu) {
  QStringList names;
  for (QAction *a : menu->actions())
    names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
  return names;
}

QAction *MenuAction(QMenu *menu, const QString &name) {
  for (QAction *a : menu->actions())
    if (a->objectName() == name)
      return a;
  return nullptr;
}

// A sample database of a video rental business: 16 tables and 22 foreign
// keys, two of them from one table to the same other table and two that
// make a cycle between the stores and their staff.
const char *const RentalSchema[] = {
    "CREATE TABLE actor (actor_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, first_name "
    "VARCHAR(45) NOT NULL, last_name VARCHAR(45) NOT NULL, last_update TIMESTAMP NOT NULL DEFAULT "
    "CURRENT_TIMESTAMP, KEY idx_actor_last_name (last_name)) ENGINE=InnoDB",
    "CREATE TABLE country (country_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, country "
    "VARCHAR(50) NOT NULL) ENGINE=InnoDB",
    "CREATE TABLE city (city_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, city VARCHAR(50) NOT "
    "NULL, country_id SMALLINT UNSIGNED NOT NULL, CONSTRAINT fk_city_country FOREIGN KEY "
    "(country_id) REFERENCES country (country_id)) ENGINE=InnoDB",
    "CREATE TABLE address (address_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, address "
    "VARCHAR(50) NOT NULL, address2 VARCHAR(50), district VARCHAR(20) NOT NULL, city_id SMALLINT "
    "UNSIGNED NOT NULL, postal_code VARCHAR(10), phone VARCHAR(20) NOT NULL, CONSTRAINT "
    "fk_address_city FOREIGN KEY (city_id) REFERENCES city (city_id)) ENGINE=InnoDB",
    "CREATE TABLE language (language_id TINYINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, name CHAR(20) "
    "NOT NULL) ENGINE=InnoDB",
    "CREATE TABLE category (category_id TINYINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, name "
    "VARCHAR(25) NOT NULL) ENGINE=InnoDB",
    "CREATE TABLE film (film_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, title VARCHAR(128) "
    "NOT NULL, description TEXT, release_year YEAR, language_id TINYINT UNSIGNED NOT NULL, "
    "original_language_id TINYINT UNSIGNED, rental_duration TINYINT UNSIGNED NOT NULL DEFAULT 3, "
    "rental_rate DECIMAL(4,2) NOT NULL DEFAULT 4.99, length SMALLINT UNSIGNED, replacement_cost "
    "DECIMAL(5,2) NOT NULL DEFAULT 19.99, rating ENUM('G','PG','PG-13','R','NC-17') DEFAULT 'G', "
    "CONSTRAINT fk_film_language FOREIGN KEY (language_id) REFERENCES language (language_id), "
    "CONSTRAINT fk_film_language_original FOREIGN KEY (original_language_id) REFERENCES language "
    "(language_id)) ENGINE=InnoDB",
    "CREATE TABLE film_actor (actor_id SMALLINT UNSIGNED NOT NULL, film_id SMALLINT UNSIGNED NOT "
    "NULL, PRIMARY KEY (actor_id, film_id), CONSTRAINT fk_film_actor_actor FOREIGN KEY (actor_id) "
    "REFERENCES actor (actor_id), CONSTRAINT fk_film_actor_film FOREIGN KEY (film_id) REFERENCES "
    "film (film_id)) ENGINE=InnoDB",
    "CREATE TABLE film_category (film_id SMALLINT UNSIGNED NOT NULL, category_id TINYINT UNSIGNED "
    "NOT NULL, PRIMARY KEY (film_id, category_id), CONSTRAINT fk_film_category_film FOREIGN KEY "
    "(film_id) REFERENCES film (film_id), CONSTRAINT fk_film_category_category FOREIGN KEY "
    "(category_id) REFERENCES category (category_id)) ENGINE=InnoDB",
    "CREATE TABLE film_text (film_id SMALLINT NOT NULL PRIMARY KEY, title VARCHAR(255) NOT NULL, "
    "description TEXT) ENGINE=InnoDB",
    "CREATE TABLE staff (staff_id TINYINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, first_name "
    "VARCHAR(45) NOT NULL, last_name VARCHAR(45) NOT NULL, address_id SMALLINT UNSIGNED NOT NULL, "
    "email VARCHAR(50), store_id TINYINT UNSIGNED NOT NULL, active BOOLEAN NOT NULL DEFAULT TRUE, "
    "username VARCHAR(16) NOT NULL, CONSTRAINT fk_staff_address FOREIGN KEY (address_id) "
    "REFERENCES address (address_id)) ENGINE=InnoDB",
    "CREATE TABLE store (store_id TINYINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, manager_staff_id "
    "TINYINT UNSIGNED NOT NULL, address_id SMALLINT UNSIGNED NOT NULL, UNIQUE KEY "
    "idx_unique_manager (manager_staff_id), CONSTRAINT fk_store_staff FOREIGN KEY "
    "(manager_staff_id) REFERENCES staff (staff_id), CONSTRAINT fk_store_address FOREIGN KEY "
    "(address_id) REFERENCES address (address_id)) ENGINE=InnoDB",
    "ALTER TABLE staff ADD CONSTRAINT fk_staff_store FOREIGN KEY (store_id) REFERENCES store "
    "(store_id)",
    "CREATE TABLE customer (customer_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, store_id "
    "TINYINT UNSIGNED NOT NULL, first_name VARCHAR(45) NOT NULL, last_name VARCHAR(45) NOT NULL, "
    "email VARCHAR(50), address_id SMALLINT UNSIGNED NOT NULL, active BOOLEAN NOT NULL DEFAULT "
    "TRUE, create_date DATETIME NOT NULL, CONSTRAINT fk_customer_store FOREIGN KEY (store_id) "
    "REFERENCES store (store_id), CONSTRAINT fk_customer_address FOREIGN KEY (address_id) "
    "REFERENCES address (address_id)) ENGINE=InnoDB",
    "CREATE TABLE inventory (inventory_id MEDIUMINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, film_id "
    "SMALLINT UNSIGNED NOT NULL, store_id TINYINT UNSIGNED NOT NULL, CONSTRAINT "
    "fk_inventory_film FOREIGN KEY (film_id) REFERENCES film (film_id), CONSTRAINT "
    "fk_inventory_store FOREIGN KEY (store_id) REFERENCES store (store_id)) ENGINE=InnoDB",
    "CREATE TABLE rental (rental_id INT AUTO_INCREMENT PRIMARY KEY, rental_date DATETIME NOT "
    "NULL, inventory_id MEDIUMINT UNSIGNED NOT NULL, customer_id SMALLINT UNSIGNED NOT NULL, "
    "return_date DATETIME, staff_id TINYINT UNSIGNED NOT NULL, CONSTRAINT fk_rental_inventory "
    "FOREIGN KEY (inventory_id) REFERENCES inventory (inventory_id), CONSTRAINT "
    "fk_rental_customer FOREIGN KEY (customer_id) REFERENCES customer (customer_id), CONSTRAINT "
    "fk_rental_staff FOREIGN KEY (staff_id) REFERENCES staff (staff_id)) ENGINE=InnoDB",
    "CREATE TABLE payment (payment_id SMALLINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, customer_id "
    "SMALLINT UNSIGNED NOT NULL, staff_id TINYINT UNSIGNED NOT NULL, rental_id INT, amount "
    "DECIMAL(5,2) NOT NULL, payment_date DATETIME NOT NULL, CONSTRAINT fk_payment_customer "
    "FOREIGN KEY (customer_id) REFERENCES customer (customer_id), CONSTRAINT fk_payment_staff "
    "FOREIGN KEY (staff_id) REFERENCES staff (staff_id), CONSTRAINT fk_payment_rental FOREIGN "
    "KEY (rental_id) REFERENCES rental (rental_id)) ENGINE=InnoDB",
};

// Where a relation's line runs: its sides, ratios and bends.
QString RouteText(const TvDBDRelation *r) {
  QStringList points;
  for (int i = 0; i < r->PointsCount(); ++i)
    points << QStringLiteral("%1,%2").arg(r->GetPointL(i).x()).arg(r->GetPointL(i).y());
  return QStringLiteral("%1 %2/%3 %4/%5 %6")
      .arg(r->Name())
      .arg(r->BeginSide())
      .arg(r->BeginRatio(), 0, 'g', 17)
      .arg(r->EndSide())
      .arg(r->EndRatio(), 0, 'g', 17)
      .arg(points.join(QLatin1Char(' ')));
}

QStringList Routes(TvDBDModel *model, TvDBDCustomModelPage *page) {
  QStringList routes;
  for (TvDBDRelation *r : model->Relations(page))
    routes << RouteText(r);
  routes.sort();
  return routes;
}

} // namespace

// The "New object" bar's Create Table tool: the create-table dialog opens
// for the click, the new table's box stands where the page was clicked,
// selected alone, and the object list names it; a cancelled dialog places
// nothing. Either way the Select tool is on again.
TEST_F(Designer, TheCreateTableToolPlacesTheNewTableWhereThePageWasClicked) {
  w->show();
  QCoreApplication::processEvents();
  QStringList proposed;
  bool create = true;
  TfmBaseVDBD::CreateTableDialog() = [&](TManagerDatabase *d, QString &name) {
    EXPECT_EQ(d, db);
    proposed << name;
    if (!create)
      return false;
    name = QStringLiteral("drawn");
    return scratch
        ->Exec(QStringLiteral("CREATE TABLE drawn (id INT PRIMARY KEY, customer_id INT "
                              "NOT NULL, KEY ix_customer (customer_id)) ENGINE=InnoDB"))
        .isEmpty();
  };
  w->UpdateCommands();
  // The bar's tools, in order.
  QWidget *bar = w->findChild<QWidget *>(QStringLiteral("tbNewObject"));
  ASSERT_NE(bar, nullptr);
  QStringList tools;
  for (QToolButton *b : bar->findChildren<QToolButton *>())
    if (b->objectName().startsWith(QLatin1String("bbSelect")) ||
        b->objectName().startsWith(QLatin1String("bbCreate")))
      tools << b->objectName();
  EXPECT_EQ(tools, QStringList({"bbSelectTool", "bbCreateTable", "bbCreateRelation",
                                "bbCreateVirtualRelation", "bbCreateComment", "bbCreateView",
                                "bbCreateProcedure", "bbCreateFunction"}));
  auto *button = bar->findChild<QToolButton *>(QStringLiteral("bbCreateTable"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtTable);
  EXPECT_EQ(w->Main()->MouseMode(), mmCreateTable);
  EXPECT_TRUE(w->Action(QStringLiteral("aCreateTable"))->isChecked());
  ASSERT_TRUE(w->DropObjects({QStringLiteral("customers")}, QPoint(20, 20)).size() == 1);
  QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint(600, 300)));
  ASSERT_TRUE(WaitUntil([&] { return Table("drawn") != nullptr; }, 10000));
  EXPECT_EQ(proposed, QStringList{QString()});
  TvDBDTable *drawn = Table("drawn");
  EXPECT_LT((drawn->BasePointL() - QPoint(600, 300)).manhattanLength(), 30)
      << drawn->BasePointL().x() << "," << drawn->BasePointL().y();
  EXPECT_TRUE(drawn->Selected());
  EXPECT_EQ(Page()->SelectionCount(), 1);
  EXPECT_EQ(drawn->Metadata().Attributes.size(), 2);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
  EXPECT_TRUE(w->Action(QStringLiteral("aSelectTool"))->isChecked());
  EXPECT_TRUE(ObjectListNames(w).contains(QStringLiteral("drawn")));
  // The placing is one step of undo.
  w->Undo();
  EXPECT_FALSE(drawn->Visible());
  w->Redo();
  EXPECT_TRUE(drawn->Visible());

  // Cancelled: nothing is placed and the tool ends.
  create = false;
  w->Action(QStringLiteral("aCreateTable"))->trigger();
  const int objects = Page()->ObjectsCount();
  QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w->Main()->Scale()->LP2DP(QPoint(900, 500)));
  ASSERT_TRUE(WaitUntil([&] { return proposed.size() == 2; }, 10000));
  EXPECT_EQ(Page()->ObjectsCount(), objects);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);

  // Without the dialog the tool is off, with a hint why.
  TfmBaseVDBD::CreateTableDialog() = nullptr;
  w->UpdateCommands();
  EXPECT_FALSE(w->Action(QStringLiteral("aCreateTable"))->isEnabled());
  EXPECT_FALSE(w->Action(QStringLiteral("aCreateTable"))->toolTip().isEmpty());
  w->SelectDrawingTool(TfmBaseVDBD::dtTable);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
}

// The Create View, Create Procedure and Create Function tools open the
// new object's editor once the page is clicked; the object stands at that
// point when the editor reports it made, and the tool ends with the click.
// Without the editors the tools are off, with a hint why.
TEST_F(Designer, TheCreateViewAndRoutineToolsOpenTheEditorForWhereThePageWasClicked) {
  w->show();
  QCoreApplication::processEvents();
  QList<int> opened;
  TfmBaseVDBD::NewObjectEditorOpener() = [&](int type, TManagerDatabase *d, QObject *designer,
                                             int id) {
    EXPECT_EQ(d, db);
    EXPECT_EQ(designer, w);
    opened << type << id;
    return true;
  };
  w->UpdateCommands();
  QWidget *bar = w->findChild<QWidget *>(QStringLiteral("tbNewObject"));
  ASSERT_NE(bar, nullptr);
  const struct {
    const char *Button;
    TfmBaseVDBD::TDrawingTool Tool;
    int Type;
    QPoint At;
  } cases[] = {{"bbCreateView", TfmBaseVDBD::dtView, 30, QPoint(600, 300)},
               {"bbCreateProcedure", TfmBaseVDBD::dtProcedure, 8, QPoint(200, 500)},
               {"bbCreateFunction", TfmBaseVDBD::dtFunction, 9, QPoint(400, 100)}};
  int id = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Button);
    auto *button = bar->findChild<QToolButton *>(QString::fromLatin1(c.Button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w->DrawingTool(), c.Tool);
    EXPECT_TRUE(button->defaultAction()->isChecked());
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(c.At));
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 2 * (id + 1); }, 5000));
    ++id;
    EXPECT_EQ(opened.mid(opened.size() - 2), QList<int>({c.Type, id}));
    ASSERT_EQ(w->NewObjectEditors().size(), id);
    EXPECT_LT((w->NewObjectEditors().last().Point - c.At).manhattanLength(), 30);
    EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
    EXPECT_FALSE(button->defaultAction()->isChecked());
  }
  // The view's editor reports it made: its box stands where the page was
  // clicked.
  ASSERT_EQ(scratch->Exec(QStringLiteral("CREATE VIEW v_drawn AS SELECT id FROM customers")),
            QString());
  SendWindowMessage(w, TfmBaseVDBD::wmDesignerObjectCreated, 1, 0, QStringLiteral("v_drawn"));
  TvDBDView *view = w->dm()->ViewByName(Page(), QStringLiteral("v_drawn"));
  ASSERT_NE(view, nullptr);
  EXPECT_LT((view->BasePointL() - QPoint(600, 300)).manhattanLength(), 30);

  TfmBaseVDBD::NewObjectEditorOpener() = nullptr;
  w->UpdateCommands();
  for (const char *name : {"aCreateView", "aCreateProcedure", "aCreateFunction"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(w->Action(QString::fromLatin1(name))->isEnabled());
    EXPECT_EQ(w->Action(QString::fromLatin1(name))->toolTip(),
              QStringLiteral("The object editors are not available."));
  }
  w->SelectDrawingTool(TfmBaseVDBD::dtView);
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);
}

// With the room the diagram has in the program (about 800 pixels beside the
// explorer and the navigation bar in a 1280 by 1024 main window), the style
// row above the diagram shows its controls whole, the colour buttons with
// their names, and the drawing tools beside the diagram show theirs.
TEST_F(Designer, TheStyleRowAndTheDrawingToolsShowTheirTextsWhole) {
  w->resize(800, 760);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QCoreApplication::processEvents();
  // The window takes that size: nothing in it asks for more.
  EXPECT_EQ(w->width(), 800);
  for (const char *name : {"tbObjectCustomization", "tbNewObject"}) {
    QWidget *bar = w->findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(bar, nullptr) << name;
    if (!bar)
      continue;
    ASSERT_TRUE(bar->isVisible()) << name;
    int buttons = 0;
    for (QToolButton *b : bar->findChildren<QToolButton *>()) {
      if (!b->isVisible())
        continue;
      ++buttons;
      EXPECT_GE(b->width(), b->sizeHint().width())
          << name << " " << b->objectName().toStdString() << " " << b->text().toStdString();
      // Inside the window, not cut off at its edge.
      EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())))
          << b->objectName().toStdString();
    }
    EXPECT_GE(buttons, 5) << name;
    for (QComboBox *c : bar->findChildren<QComboBox *>())
      EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
  }
  // The colour buttons carry their names; Bold, Italic and Underline a letter.
  for (const auto &[button, text] :
       QList<QPair<const char *, const char *>>{{"bbFontColor", "Font"},
                                                {"bbPenColor", "Pen"},
                                                {"bbBrushColor", "Brush"},
                                                {"bbBold", "B"},
                                                {"bbItalic", "I"},
                                                {"bbUnderline", "U"}}) {
    auto *b = w->findChild<QToolButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    EXPECT_EQ(b->text(), QString::fromLatin1(text)) << button;
  }
  EXPECT_EQ(w->Action(QStringLiteral("aBold"))->text(), QStringLiteral("Bold"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("designer-style-row")));
}

// The alignment palette beside the diagram: each of its buttons, clicked,
// moves the selected tables as its command says, the focused one staying.
TEST_F(Designer, TheAlignmentPaletteBesideTheDiagramAlignsAndSpacesTheSelectedTables) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const QStringList names = {"customers", "orders", "products"};
  ASSERT_EQ(w->DropObjects(names, QPoint(0, 0)).size(), 3);
  QWidget *palette = w->findChild<QWidget *>(QStringLiteral("tbAlignmentPalette"));
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(palette->isVisible());
  const QPoint start[] = {{100, 40}, {400, 200}, {700, 90}};
  struct Case {
    const char *Button, *Tip;
    // The expected base points of customers, orders and products, with
    // orders focused.
    std::function<QList<QPoint>(const QList<TvDBDTable *> &)> Expected;
  };
  const Case cases[] = {
      {"bbAlignLeft", "Align Left Edges",
       [](auto) {
         return QList<QPoint>{{400, 40}, {400, 200}, {400, 90}};
       }},
      {"bbAlignTop", "Align Tops",
       [](auto) {
         return QList<QPoint>{{100, 200}, {400, 200}, {700, 200}};
       }},
      {"bbAlignRight", "Align Right Edges",
       [](const QList<TvDBDTable *> &t) {
         const int right = 400 + t[1]->WidthL();
         return QList<QPoint>{
             {right - t[0]->WidthL(), 40}, {400, 200}, {right - t[2]->WidthL(), 90}};
       }},
      {"bbAlignBottom", "Align Bottoms",
       [](const QList<TvDBDTable *> &t) {
         const int bottom = 200 + t[1]->HeightL();
         return QList<QPoint>{
             {100, bottom - t[0]->HeightL()}, {400, 200}, {700, bottom - t[2]->HeightL()}};
       }},
      {"bbSpaceEquallyHorz", "Space Equally Horizontal",
       [](const QList<TvDBDTable *> &t) {
         // Equal gaps between neighbours, the outer two where they were.
         const int gap =
             (700 + t[2]->WidthL() - 100 - t[0]->WidthL() - t[1]->WidthL() - t[2]->WidthL()) / 2;
         return QList<QPoint>{{100, 40}, {100 + t[0]->WidthL() + gap, 200}, {700, 90}};
       }},
  };
  for (const Case &c : cases) {
    QList<TvDBDTable *> tables;
    for (int i = 0; i < 3; ++i) {
      tables << Table(names[i].toLatin1().constData());
      tables[i]->SetBasePointL(start[i]);
    }
    Page()->UnselectAll();
    for (TvDBDTable *t : std::as_const(tables))
      Page()->AddObjToSelection(t);
    Page()->SetFocusedObject(tables[1]);
    auto *button = palette->findChild<QToolButton *>(QString::fromLatin1(c.Button));
    ASSERT_NE(button, nullptr) << c.Button;
    EXPECT_TRUE(button->isVisible()) << c.Button;
    EXPECT_FALSE(button->icon().isNull()) << c.Button;
    EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.Tip));
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<QPoint> expected = c.Expected(tables);
    for (int i = 0; i < 3; ++i)
      EXPECT_LE((tables[i]->BasePointL() - expected[i]).manhattanLength(), 1)
          << c.Button << " " << names[i].toStdString() << " at " << tables[i]->BasePointL().x()
          << "," << tables[i]->BasePointL().y();
  }
  // All eight commands are there.
  EXPECT_EQ(palette->findChildren<QToolButton *>().size(), 8);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("designer-alignment-palette")));
}

// The palette lines up every selected box, whatever it shows: a view, a
// procedure and a function beside a table (they stayed where they were).
TEST_F(Designer, TheAlignmentPaletteAlignsViewsAndRoutinesBesideTables) {
  for (const char *sql : {"CREATE PROCEDURE p_touch(IN a INT) SELECT a",
                          "CREATE FUNCTION f_next(a INT) RETURNS INT DETERMINISTIC RETURN a + 1"})
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  w->Action(QStringLiteral("aRefreshObjects"))->trigger(); // the names read again
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const QList<TvDBDBaseTable *> boxes = w->DropObjectsOfKinds({{2, QStringLiteral("customers")},
                                                               {28, QStringLiteral("v_orders")},
                                                               {26, QStringLiteral("p_touch")},
                                                               {27, QStringLiteral("f_next")}},
                                                              QPoint(0, 0));
  ASSERT_EQ(boxes.size(), 4);
  QWidget *palette = w->findChild<QWidget *>(QStringLiteral("tbAlignmentPalette"));
  ASSERT_NE(palette, nullptr);
  const QPoint start[] = {{300, 200}, {40, 500}, {700, 60}, {1000, 800}};
  const struct {
    const char *Button;
    std::function<QPoint(QPoint)> Expected; // from a box's start, customers focused
  } cases[] = {
      {"bbAlignLeft", [](QPoint p) { return QPoint(300, p.y()); }},
      {"bbAlignTop", [](QPoint p) { return QPoint(p.x(), 200); }},
  };
  for (const auto &c : cases) {
    Page()->UnselectAll();
    for (int i = 0; i < boxes.size(); ++i) {
      boxes[i]->SetBasePointL(start[i]);
      Page()->AddObjToSelection(boxes[i]);
    }
    Page()->SetFocusedObject(boxes[0]);
    QTest::mouseClick(palette->findChild<QToolButton *>(QString::fromLatin1(c.Button)),
                      Qt::LeftButton);
    for (int i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i]->BasePointL(), c.Expected(start[i]))
          << c.Button << " " << boxes[i]->Name().toStdString();
  }
  // One undo step puts them all back.
  w->Action(QStringLiteral("aUndo"))->trigger();
  for (int i = 0; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i]->BasePointL(), start[i]) << boxes[i]->Name().toStdString();
}

// The page popup's Create submenu holds the five drawing tools; the table
// and column popups have New Table, whose table stands where the popup was
// asked for.
TEST_F(Designer, NewTableFromTheTableAndColumnPopupsAndThePagesCreateMenu) {
  w->show();
  QCoreApplication::processEvents();
  int made = 0;
  TfmBaseVDBD::CreateTableDialog() = [&](TManagerDatabase *, QString &name) {
    name = QStringLiteral("made%1").arg(++made);
    return scratch->Exec(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY)").arg(name))
        .isEmpty();
  };
  QMenu *page = w->BuildPopup(nullptr, QPoint(700, 700));
  QMenu *create = nullptr;
  for (QMenu *m : page->findChildren<QMenu *>())
    if (m->objectName() == QLatin1String("pmiCreate"))
      create = m;
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(MenuNames(create).mid(0, 6),
            QStringList({"aSelectTool", "aCreateTable", "aCreateRelation", "aCreateVirtualRelation",
                         "aCreateComment", "|"}));
  // A tool chosen there is the bar's.
  MenuAction(create, QStringLiteral("aCreateTable"))->trigger();
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtTable);
  MenuAction(create, QStringLiteral("aSelectTool"))->trigger();
  EXPECT_EQ(w->DrawingTool(), TfmBaseVDBD::dtSelect);

  ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(20, 20)).size(), 1);
  TvDBDTable *customers = Table("customers");
  const TRect r = customers->ObjRectL();
  // The table popup: on the title.
  QMenu *table = w->BuildPopup(customers, QPoint((r.Left + r.Right) / 2, r.Top + 4));
  EXPECT_EQ(table->objectName(), QStringLiteral("pmTable"));
  QStringList names = MenuNames(table);
  ASSERT_GE(names.size(), 3);
  EXPECT_EQ(names.mid(0, 3), QStringList({"pmiEditObject", "pmiNewObject", "pmiDropObject"}));
  QAction *newTable = MenuAction(table, QStringLiteral("pmiNewObject"));
  EXPECT_EQ(newTable->text(), QStringLiteral("New Table..."));
  EXPECT_TRUE(newTable->isVisible());
  ASSERT_TRUE(newTable->isEnabled());
  newTable->trigger();
  ASSERT_NE(Table("made1"), nullptr);
  EXPECT_LT(
      (Table("made1")->BasePointL() - QPoint((r.Left + r.Right) / 2, r.Top + 4)).manhattanLength(),
      30);
  EXPECT_TRUE(Table("made1")->Selected());
  // The column popup: on a line, its field entries before the table's.
  const QPoint line = w->Main()->Scale()->DP2LP(LineOf(w, customers, QStringLiteral("name")));
  QMenu *column = w->BuildPopup(customers, line);
  EXPECT_EQ(column->objectName(), QStringLiteral("pmField"));
  names = MenuNames(column);
  const qsizetype at = names.indexOf(QStringLiteral("pmiNewObject"));
  ASSERT_GT(at, names.indexOf(QStringLiteral("pmiNewField")));
  EXPECT_EQ(names.mid(0, 3), QStringList({"pmiEditField", "pmiNewField", "pmiDropField"}));
  MenuAction(column, QStringLiteral("pmiNewObject"))->trigger();
  ASSERT_NE(Table("made2"), nullptr);
  EXPECT_TRUE(ObjectListNames(w).contains(QStringLiteral("made2")));
  TfmBaseVDBD::CreateTableDialog() = nullptr;
}

// New Field: the column dialog's new column ends selected, alone.
TEST_F(Designer, ANewFieldEndsSelected) {
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers"), QStringLiteral("orders")}, QPoint(20, 20))
                .size(),
            2);
  TvDBDTable *customers = Table("customers");
  TfmBaseVDBD::ColumnDialog() = [&](TManagerDatabase *, const QString &table,
                                    const QString &column) {
    EXPECT_EQ(table, QStringLiteral("customers"));
    EXPECT_EQ(column, QString());
    return scratch->Exec(QStringLiteral("ALTER TABLE customers ADD COLUMN phone VARCHAR(20)"))
        .isEmpty();
  };
  Table("orders")->SetSelected(true);
  const QPoint line = w->Main()->Scale()->DP2LP(LineOf(w, customers, QStringLiteral("email")));
  QMenu *column = w->BuildPopup(customers, line);
  QAction *add = MenuAction(column, QStringLiteral("pmiNewField"));
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->isEnabled());
  add->trigger();
  TfmBaseVDBD::ColumnDialog() = nullptr;
  customers = Table("customers");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->SelectedColumns(), QStringList{QStringLiteral("phone")});
  EXPECT_TRUE(customers->Selected());
  EXPECT_FALSE(Table("orders")->Selected());
  EXPECT_EQ(Page()->SelectionCount(), 1);
}

// Save as Picture holds the page however the diagram came: reverse
// engineered, or opened from its file.
TEST_F(Designer, ADiagramOpenedFromItsFileGivesThePictureOfItsPage) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto size = [&](const char *name) {
    const QString file = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(w->SaveImageTo(file)) << name;
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.size();
  };
  const QSize drawn = size("drawn.png");
  ASSERT_GT(drawn.width(), Table("orders")->WidthL());
  const QString diagram = dir.filePath(QStringLiteral("d.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(diagram));
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(diagram));
  EXPECT_EQ(size("opened.png"), drawn);
  EXPECT_EQ(size("opened.bmp"), drawn);
  EXPECT_EQ(size("opened.jpg"), drawn);
  // The drawing as well: the page, not a dot.
  ASSERT_TRUE(w->SaveImageTo(dir.filePath(QStringLiteral("opened.svg"))));
  QFile svg(dir.filePath(QStringLiteral("opened.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"")
                                .arg(drawn.width() - 41)
                                .arg(drawn.height() - 41)
                                .toLatin1()))
      << text.left(400).toStdString();
}

// The type chosen in the picture dialog decides: the typed name takes its
// extension ("All Files" writes a bitmap), and a file that is there is
// replaced only when the user agrees.
TEST_F(Designer, ThePictureTypeChosenDecidesTheFileAndItsExtension) {
  ASSERT_TRUE(ReverseEngineer());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString typed;
  int chosen = PictureTypePng;
  QStringList offered;
  w->OnSavePictureName = [&](const QString &proposed, const QStringList &filters, int &type) {
    offered = filters;
    EXPECT_EQ(type, PictureTypePng);
    EXPECT_TRUE(proposed.endsWith(QLatin1String(".png"))) << proposed.toStdString();
    type = chosen;
    return typed;
  };
  QStringList asked;
  int answer = 0;
  w->OnQuestion = [&](const QString &text) {
    asked << text;
    return answer;
  };
  const struct {
    const char *Typed;
    int Type;
    const char *Written, *Format;
  } cases[] = {
      {"a.png", PictureTypeJpeg, "a.jpg", "jpeg"},   {"b.jpg", PictureTypePng, "b.png", "png"},
      {"c", PictureTypeBmp, "c.bmp", "bmp"},         {"d.png", PictureTypeAll, "d.bmp", "bmp"},
      {"e.x.bmp", PictureTypeSvg, "e.x.svg", "svg"},
  };
  QAction *save = w->Action(QStringLiteral("aSaveAsImage"));
  for (const auto &c : cases) {
    typed = dir.filePath(QString::fromLatin1(c.Typed));
    chosen = c.Type;
    save->trigger();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.Written)))) << c.Typed;
    if (QString::fromLatin1(c.Written) != QString::fromLatin1(c.Typed)) {
      EXPECT_FALSE(QFileInfo::exists(typed)) << c.Typed;
    }
    if (c.Type != PictureTypeSvg) {
      QImageReader reader(dir.filePath(QString::fromLatin1(c.Written)));
      reader.setDecideFormatFromContent(true);
      EXPECT_EQ(reader.format(), QByteArray(c.Format)) << c.Typed;
    }
  }
  EXPECT_EQ(offered.size(), 5);
  EXPECT_TRUE(asked.isEmpty());
  // There already: No keeps the file as it was, Yes replaces it.
  const QString target = dir.filePath(QStringLiteral("a.jpg"));
  const qint64 before = QFileInfo(target).size();
  QFile::resize(target, 10);
  typed = dir.filePath(QStringLiteral("a.jpeg"));
  chosen = PictureTypeJpeg;
  answer = 1;
  save->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0],
            QStringLiteral("The file '%1' already exists.\nDo you want replace it?").arg(target));
  EXPECT_EQ(QFileInfo(target).size(), 10);
  answer = 0;
  save->trigger();
  EXPECT_EQ(QFileInfo(target).size(), before);
}

// Print Setup edits the current page's print options (the model's take a
// copy); the preview's setup button edits them too and the sheets follow;
// without the program's dialog both are off with a hint.
TEST_F(Designer, PrintSetupEditsThePagesOptionsAndThePreviewFollowsThem) {
  ASSERT_TRUE(ReverseEngineer());
  auto *page = qobject_cast<TvDBDModelPage *>(Page());
  ASSERT_NE(page, nullptr);
  const TDiagramPrintHooks saved = DiagramPrintHooks();
  QList<QPair<bool, bool>> calls;
  bool accept = true;
  std::function<void(TvDBDPrintOptions &)> edit = [](TvDBDPrintOptions &o) {
    o.TopColText = QStringLiteral("Rentals");
    o.LeftMargin = 25;
  };
  // The file chosen with Choose printer in the dialog, when one is.
  QString chosen;
  DiagramPrintHooks().PrintSetup = [&](TvDBDPrintOptions &o, bool forPrint, bool printerOnly,
                                       QString &file) {
    calls << qMakePair(forPrint, printerOnly);
    if (accept)
      edit(o);
    if (accept && !chosen.isEmpty()) {
      DiagramPrintHooks().Printer()->setOutputFileName(chosen);
      file = chosen;
    }
    return accept;
  };
  w->UpdateCommands();
  QAction *setup = w->Action(QStringLiteral("aPrintSetup"));
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(setup->isEnabled());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(w->SaveDiagramTo(dir.filePath(QStringLiteral("d.myd"))));
  EXPECT_FALSE(w->IsModified());
  setup->trigger();
  EXPECT_EQ(calls, (QList<QPair<bool, bool>>{{false, false}}));
  EXPECT_EQ(page->PrintOptions().TopColText, QStringLiteral("Rentals"));
  EXPECT_EQ(page->PrintOptions().LeftMargin, 25);
  EXPECT_EQ(w->dm()->PrintOptions(), page->PrintOptions());
  // Kept with the diagram: a change the close question and the mark know.
  EXPECT_TRUE(w->DiagramChanged());
  EXPECT_TRUE(w->IsModified());
  // Cancelled: nothing changes.
  accept = false;
  setup->trigger();
  EXPECT_EQ(page->PrintOptions().LeftMargin, 25);

  // The preview's setup: the page printed three times as large, and the
  // preview shows the sheets that takes.
  accept = true;
  edit = [](TvDBDPrintOptions &o) {
    o.PageArrange = false;
    o.PrintZoom = 300;
  };
  int pagesBefore = -1, pagesAfter = -1;
  bool buttonEnabled = false;
  w->OnShowPreview = [&](TfPrintPreview &preview) {
    pagesBefore = preview.GetPageCount();
    buttonEnabled = preview.bPrintSetup()->isEnabled();
    QTest::mouseClick(preview.bPrintSetup(), Qt::LeftButton);
    pagesAfter = preview.GetPageCount();
    tessaly::test::SaveScreenshots(&preview, QStringLiteral("designer-preview-setup"));
    return 1;
  };
  w->Action(QStringLiteral("aPrintPreview"))->trigger();
  EXPECT_TRUE(buttonEnabled);
  EXPECT_GT(pagesAfter, pagesBefore);
  EXPECT_EQ(page->PrintOptions().PrintZoom, 300);

  // Print: the setup with its OK for printing, then the sheets on the
  // program's printer; Print All only the printer, each page with its own
  // options.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  DiagramPrintHooks().Printer = [&] { return &printer; };
  edit = [](TvDBDPrintOptions &) {};
  calls.clear();
  chosen = dir.filePath(QStringLiteral("page.pdf"));
  w->Action(QStringLiteral("aPrintDiagram"))->trigger();
  chosen = dir.filePath(QStringLiteral("all.pdf"));
  w->Action(QStringLiteral("aPrintAll"))->trigger();
  EXPECT_EQ(calls, (QList<QPair<bool, bool>>{{true, false}, {true, true}}));
  // The preview's sheets, each with the header set before.
  const auto run = [](const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString page1 = dir.filePath(QStringLiteral("page.pdf"));
  const QString info = run(QStringLiteral("pdfinfo"), {page1});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pagesAfter))))
      << info.toStdString();
  EXPECT_EQ(run(QStringLiteral("pdftotext"), {page1, QStringLiteral("-")})
                .count(QStringLiteral("Rentals")),
            pagesAfter);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("all.pdf"))));

  DiagramPrintHooks() = TDiagramPrintHooks();
  w->UpdateCommands();
  EXPECT_FALSE(setup->isEnabled());
  EXPECT_FALSE(setup->toolTip().isEmpty());
  DiagramPrintHooks() = saved;
}

// Print in the designer and in its preview goes to the program's printer:
// a PDF file not yet named is asked for in the print dialog on that very
// printer, which keeps it; paper turned there cuts the preview's sheets
// anew before they print.
TEST_F(Designer, PrintAsksForTheFileOnTheProgramsPrinterAndKeepsIt) {
  ASSERT_TRUE(ReverseEngineer());
  const TDiagramPrintHooks saved = DiagramPrintHooks();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageOrientation(QPageLayout::Portrait);
  DiagramPrintHooks().PrintSetup = [](TvDBDPrintOptions &, bool, bool, QString &) { return true; };
  DiagramPrintHooks().Printer = [&] { return &printer; };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The print dialog's answer: the file (none: cancelled) and the paper.
  struct Answer {
    QString File;
    QPageLayout::Orientation Orientation;
  };
  QList<QPrinter *> dialogPrinters;
  const auto answerWith = [&](const Answer &answer) {
    QTimer::singleShot(0, [&, answer] {
      auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      dialogPrinters << dialog->printer();
      if (answer.File.isEmpty()) {
        dialog->reject();
        return;
      }
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      ASSERT_NE(name, nullptr);
      name->setText(answer.File);
      dialog->printer()->setPageOrientation(answer.Orientation);
      dialog->accept();
    });
  };
  const auto pageCount = [](const QString &file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  const auto pageSize = [](const QString &file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
  };

  // Print with no file named: cancelled in the dialog, nothing printed and
  // no error; named there, the sheets are in that file and the printer
  // keeps it, so the next Print asks no more.
  answerWith({QString(), QPageLayout::Portrait});
  w->Action(QStringLiteral("aPrintDiagram"))->trigger();
  EXPECT_EQ(dialogPrinters, QList<QPrinter *>{&printer});
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('|').toStdString();
  const QString first = dir.filePath(QStringLiteral("first.pdf"));
  answerWith({first, QPageLayout::Portrait});
  w->Action(QStringLiteral("aPrintDiagram"))->trigger();
  EXPECT_EQ(dialogPrinters.size(), 2);
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_EQ(printer.outputFileName(), first);
  QFile::remove(first);
  dialogPrinters.clear();
  w->Action(QStringLiteral("aPrintDiagram"))->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogPrinters.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('|').toStdString();

  // The preview's Print: the dialog on the same printer; landscape chosen
  // there turns the preview's sheets and the printed ones. Its menu's
  // Print page prints the sheet shown alone; the zoom sizes the sheet shown.
  qobject_cast<TvDBDModelPage *>(Page())->PrintOptions().PrintZoom = 300;
  const QString turned = dir.filePath(QStringLiteral("turned.pdf"));
  const QString one = dir.filePath(QStringLiteral("one.pdf"));
  QSize before, after;
  int sheets = 0;
  QList<QSize> shown;
  w->OnShowPreview = [&](TfPrintPreview &preview) {
    before = preview.GetPageSize();
    answerWith({turned, QPageLayout::Landscape});
    preview.bPrint()->click();
    after = preview.GetPageSize();
    sheets = preview.GetPageCount();
    preview.bNext()->click();
    answerWith({one, QPageLayout::Landscape});
    preview.aPrintPage()->trigger();
    for (int zoom : {50, 100, 200}) {
      preview.sZoom()->setValue(zoom);
      shown << preview.View()->pixmap().size();
    }
    return 1;
  };
  w->Action(QStringLiteral("aPrintPreview"))->trigger();
  EXPECT_EQ(dialogPrinters, (QList<QPrinter *>{&printer, &printer}));
  EXPECT_EQ(printer.outputFileName(), one);
  EXPECT_LT(before.width(), before.height());
  EXPECT_GT(after.width(), after.height());
  const QSizeF paper = pageSize(turned);
  EXPECT_GT(paper.width(), paper.height()) << paper.width() << " x " << paper.height();
  ASSERT_GT(sheets, 1);
  EXPECT_EQ(pageCount(turned), sheets);
  EXPECT_EQ(pageCount(one), 1);
  EXPECT_EQ(shown, (QList<QSize>{after / 2, after, after * 2}));
  DiagramPrintHooks() = saved;
}

// Print All prints every page with that page's own print options: the
// sheets it is fitted onto and its header (every page took the options of
// the last Print Setup instead).
TEST_F(Designer, PrintAllPrintsEachPageWithItsOwnOptions) {
  ASSERT_TRUE(ReverseEngineer());
  TvDBDCustomModelPage *first = Page();
  w->Action(QStringLiteral("aNewPage"))->trigger();
  TvDBDCustomModelPage *second = Page();
  ASSERT_NE(first, second);
  ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(20, 20)).size(), 1);
  const TDiagramPrintHooks saved = DiagramPrintHooks();
  std::function<void(TvDBDPrintOptions &)> edit;
  // The file chosen with Choose printer in the dialog, when one is.
  QString chosen;
  DiagramPrintHooks().PrintSetup = [&](TvDBDPrintOptions &o, bool, bool printerOnly,
                                       QString &file) {
    if (!printerOnly)
      edit(o);
    if (!chosen.isEmpty()) {
      DiagramPrintHooks().Printer()->setOutputFileName(chosen);
      file = chosen;
    }
    return true;
  };
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  DiagramPrintHooks().Printer = [&] { return &printer; };
  w->UpdateCommands();
  QAction *setup = w->Action(QStringLiteral("aPrintSetup"));
  ASSERT_TRUE(setup->isEnabled());
  // The second page on two sheets with its header, the first on one.
  edit = [](TvDBDPrintOptions &o) {
    o.PageArrange = true;
    o.PagesHorz = 2;
    o.PagesVert = 1;
    o.TopColText = QStringLiteral("Second page");
  };
  setup->trigger();
  w->tcPages()->setCurrentIndex(0);
  ASSERT_EQ(Page(), first);
  edit = [](TvDBDPrintOptions &o) {
    o.PageArrange = true;
    o.PagesHorz = 1;
    o.PagesVert = 1;
    o.TopColText = QStringLiteral("First page");
  };
  setup->trigger();

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString all = dir.filePath(QStringLiteral("all.pdf"));
  chosen = all;
  w->Action(QStringLiteral("aPrintAll"))->trigger();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('|').toStdString();
  const auto run = [](const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString info = run(QStringLiteral("pdfinfo"), {all});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
      << info.toStdString();
  const QString text = run(QStringLiteral("pdftotext"), {all, QStringLiteral("-")});
  EXPECT_EQ(text.count(QStringLiteral("First page")), 1);
  EXPECT_EQ(text.count(QStringLiteral("Second page")), 2);
  DiagramPrintHooks() = saved;
}

// Every relation line of a reopened diagram runs where it ran when the
// diagram was saved: the sample's 22 lines, also the two from one table to
// the same other table and the two of a cycle.
TEST_F(Designer, RelationLinesComeBackWhereTheyWereSaved) {
  for (const char *sql : RentalSchema)
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  ASSERT_TRUE(ReverseEngineer());
  ASSERT_EQ(w->dm()->Relations(Page()).size(), 22 + 4);
  w->Action(QStringLiteral("aArrange"))->trigger();
  const QStringList routes = Routes(w->dm(), Page());
  auto boxes = [this] {
    QStringList l;
    for (TvDBDBaseTable *b : w->dm()->Boxes(Page())) {
      const TRect r = b->ObjRectL();
      l << QStringLiteral("%1 %2,%3,%4,%5")
               .arg(b->Name())
               .arg(r.Left)
               .arg(r.Top)
               .arg(r.Right)
               .arg(r.Bottom);
    }
    l.sort();
    return l;
  };
  const QStringList before = boxes();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("rental.myd"));
  ASSERT_TRUE(w->SaveDiagramTo(file));
  ASSERT_TRUE(w->NewDiagram());
  ASSERT_TRUE(w->LoadDiagram(file));
  const QStringList back = Routes(w->dm(), Page());
  EXPECT_EQ(boxes().join('\n').toStdString(), before.join('\n').toStdString());
  ASSERT_EQ(back.size(), routes.size());
  for (qsizetype i = 0; i < routes.size(); ++i)
    EXPECT_EQ(back[i].toStdString(), routes[i].toStdString());
  EXPECT_FALSE(w->DiagramChanged());
}

// The query builder's page of the options against a scratch database of the
// sandbox: what OK there changes in a builder window that is open (opened
// through the window's own Options command) and in one opened afterwards.

#include "options/MyOptionsF.h"
#include "options/OptionWindows.h"

#include "tests/options/OptionsTestSupport.h"
#include "tests/options/QBBoxProbe.h"
#include "tests/support/TestServer.h"

#include "appcore/MyClassFactory.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "editor/SQLUniMemo.h"
#include "platform/ui/PageControl.h"
#include "sqlwindows/MySQLBuilderF.h"
#include "sqlwindows/QueryBuilderFm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

class QueryBuilderOptions : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    Factory.DataFrame.Register<TMyDataFrame>();
    SetClassFactory(&Factory);
    RegisterOptionWindows();
    dmTimer = new TdmTimer();
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << S(why);
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(S(Scratch->Exec(QStringLiteral("CREATE TABLE customers (id INT PRIMARY KEY, name "
                                             "VARCHAR(40))"))),
              "");
    Db = Register(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
  }
  void TearDown() override {
    for (TfmMySQLBuilder *w : Windows) {
      w->SetCloseWithoutQuestions(true);
      delete w;
    }
    Windows.clear();
    delete dmTimer;
    dmTimer = nullptr;
    UnregisterOptionWindows();
    SetClassFactory(nullptr);
    OptionsTest::TearDown();
    Scratch.reset();
  }

  TfmMySQLBuilder *OpenBuilder() {
    auto *w = new TfmMySQLBuilder;
    Windows << w;
    w->AfterConstruction();
    w->resize(1000, 700);
    w->SetManagerDatabase(Db);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  // The text typed on the edit page, then shown on the builder page.
  static bool Type(TfmMySQLBuilder *w, const QString &Sql) {
    TQueryBuilderFrame *frame = w->QueryBuilderFrame();
    return frame->SwitchToPage(1) && (frame->smmEdit()->SetText(Sql), true) &&
           frame->SwitchToPage(0);
  }
  // The query tree's menu, asked for on the first query, runs its item.
  static void TreeCommand(TfmMySQLBuilder *w, const QString &Caption) {
    auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("QueryTree"));
    ASSERT_NE(tree, nullptr);
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    Q_EMIT tree->customContextMenuRequested(first.center());
    auto *menu = w->findChild<QMenu *>(QStringLiteral("pmTree"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
      if (a->text() == Caption)
        item = a;
    ASSERT_NE(item, nullptr) << S(Caption);
    menu->hide();
    item->trigger();
    QCoreApplication::processEvents();
  }
  static QStringList PageNames(TfmMySQLBuilder *w) {
    QStringList names;
    auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("QueryTree"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
      names << tree->topLevelItem(i)->text(0);
    return names;
  }
  static QStringList Kinds(TfmMySQLBuilder *w) {
    QStringList kinds;
    auto *box = w->findChild<QComboBox *>(QStringLiteral("QueryType"));
    for (int i = 0; box && i < box->count(); ++i)
      kinds << box->itemText(i);
    return kinds;
  }
  // The tabs below the work area of the query shown.
  static QStringList Tabs(TfmMySQLBuilder *w) {
    QStringList tabs;
    for (QTabWidget *pages : w->findChildren<QTabWidget *>())
      if (pages->isVisible() && pages->count() == 5 &&
          pages->widget(3)->objectName() == QLatin1String("tsSorting"))
        for (int i = 0; i < pages->count(); ++i)
          if (pages->isTabVisible(i))
            tabs << pages->tabText(i);
    return tabs;
  }

  TMyClassFactory Factory;
  MySqlServer Sandbox;
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QList<TfmMySQLBuilder *> Windows;
};

} // namespace

TEST_F(QueryBuilderOptions, OkReachesTheOpenBuildersAndTheNextOnes) {
  TfmMySQLBuilder *open = OpenBuilder();
  const QString typed = QStringLiteral("SELECT c.id, COUNT(*) FROM customers c GROUP BY c.id");
  const struct {
    bool UnionAll;
    int KeywordsFormat, FunctionsFormat; // "As is", "Uppercase", "Lowercase", "First upper"
    bool Sorting, SelectOnly;
    const char *Sql;   // the builder's text of the typed one, on one line
    const char *Union; // what a union that a tree command adds, with a table, adds to it
    QStringList Tabs, Kinds;
  } cases[] = {
      {false,
       2,
       3,
       false,
       true,
       "select `c`.`id`, Count(*) as `FIELD_1` from `customers` `c` group by c.id",
       "union select * from `customers`",
       {"Criteria", "Selection", "Grouping criteria"},
       {"Select"}},
      {true,
       1,
       2,
       true,
       false,
       "SELECT `c`.`id`, count(*) AS `FIELD_1` FROM `customers` `c` GROUP BY c.id",
       "UNION ALL SELECT * FROM `customers`",
       {"Criteria", "Selection", "Grouping criteria", "Sorting"},
       {"Select", "Insert", "Update", "Delete"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql);
    ASSERT_TRUE(Type(open, typed));
    QString shown;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = dialog->Pages()->ActivePage()->objectName();
      Child<QCheckBox>(dialog, "cbUnionAllByDef")->setChecked(c.UnionAll);
      Child<QComboBox>(dialog, "cbKeywordsFormat")->setCurrentIndex(c.KeywordsFormat);
      Child<QComboBox>(dialog, "cbFunctionsFormat")->setCurrentIndex(c.FunctionsFormat);
      Child<QCheckBox>(dialog, "chSorting")->setChecked(c.Sorting);
      Child<QCheckBox>(dialog, "cbSelectOnly")->setChecked(c.SelectOnly);
      dialog->done(mrOk);
    });
    ASSERT_TRUE(open->aShowOptions()->isEnabled());
    open->aShowOptions()->trigger();
    EXPECT_EQ(S(shown), "tsQueryBuilder");
    QCoreApplication::processEvents();

    // The builder writes the open query anew; a window opened now starts
    // with the same options.
    TfmMySQLBuilder *next = OpenBuilder();
    ASSERT_TRUE(Type(next, typed));
    for (TfmMySQLBuilder *w : {open, next}) {
      SCOPED_TRACE(w == open ? "open" : "next");
      TQueryBuilderFrame *frame = w->QueryBuilderFrame();
      EXPECT_EQ(S(frame->SQL().simplified()), c.Sql);
      EXPECT_EQ(Tabs(w), c.Tabs);
      EXPECT_EQ(Kinds(w), c.Kinds);
      TreeCommand(w, QStringLiteral("Add union"));
      const QString mark = c.UnionAll ? QStringLiteral(" [union all]") : QStringLiteral(" [union]");
      EXPECT_EQ(PageNames(w), QStringList({"Query 1", "Query 2" + mark}));
      frame->AddTables({QStringLiteral("customers")}, 40, 30);
      EXPECT_EQ(S(frame->SQL().simplified()), std::string(c.Sql) + ' ' + c.Union);
    }
    open->grab().save(QDir(PictureDir())
                          .filePath(QStringLiteral("query-builder-options-%1.png")
                                        .arg(QLatin1String(c.UnionAll ? "union-all" : "union"))));
    open->QueryBuilderFrame()->Action(QStringLiteral("aClearQuery"))->trigger();
  }
}

// The box options and "Show icons on tabs" draw the open builder's boxes
// and tabs anew: the window look ignores the palette's caption colours,
// the classic one draws an edge of the border kind (flat: a shadow line
// around a face line, whatever the kind) and frames its caption buttons
// (raised unless they are flat).
TEST_F(QueryBuilderOptions, TheBoxOptionsDrawTheBoxesAndTabs) {
  TfmMySQLBuilder *open = OpenBuilder();
  TQueryBuilderFrame *frame = open->QueryBuilderFrame();
  ASSERT_TRUE(frame->SwitchToPage(0));
  frame->AddTables({QStringLiteral("customers")}, 40, 30);
  using R = QPalette::ColorRole;
  const struct {
    const char *Name;
    bool Window;
    int BorderKind; // "Bump", "Etched", "Raised", "Sunken"
    bool Flat, FlatButtons, Icons;
    // The left edge of the box below its caption, outside in and the bottom
    // line (classic look only).
    R Outer, Inner, Bottom;
  } cases[] = {
      {"window", true, 2, true, true, true, R::NoRole, R::NoRole, R::NoRole},
      {"raised", false, 2, false, false, false, R::Midlight, R::Light, R::Shadow},
      {"sunken", false, 3, false, true, true, R::Dark, R::Shadow, R::Light},
      {"bump", false, 0, false, false, false, R::Midlight, R::Shadow, R::Shadow},
      {"etched", false, 1, false, true, false, R::Dark, R::Light, R::Light},
      {"flat", false, 0, true, false, true, R::Dark, R::Button, R::Dark},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      Child<QCheckBox>(dialog, "cbXPTablesStyle")->setChecked(c.Window);
      Child<QComboBox>(dialog, "cbObjectBorderKind")->setCurrentIndex(c.BorderKind);
      Child<QCheckBox>(dialog, "chFlatObjects")->setChecked(c.Flat);
      Child<QCheckBox>(dialog, "chFlatObjectButtons")->setChecked(c.FlatButtons);
      Child<QCheckBox>(dialog, "cbShowIcons")->setChecked(c.Icons);
      dialog->done(mrOk);
    });
    open->aShowOptions()->trigger();
    QCoreApplication::processEvents();

    TQBBoxProbe probe;
    ASSERT_TRUE(ProbeFirstBox(frame->ActiveBuilderPage(), probe));
    const QImage &shot = probe.Shot;
    const QRect b = probe.Bounds;
    auto at = [&](int x, int y) { return shot.pixelColor(x, y).name(); };
    auto role = [&](R r) { return probe.System.color(r).name(); };
    const int listY = b.top() + probe.CaptionHeight + 8;
    // The caption band beside the all-fields box.
    const QString band = at(b.left() + 3, b.top() + probe.CaptionHeight / 2);
    const QString captionColour = probe.CaptionColour.name();
    const QRect close = probe.Close;
    if (c.Window) {
      EXPECT_NE(S(band), S(captionColour));
    } else {
      EXPECT_EQ(S(band), S(captionColour));
      EXPECT_EQ(S(at(b.left(), listY)), S(role(c.Outer)));
      EXPECT_EQ(S(at(b.left() + 1, listY)), S(role(c.Inner)));
      EXPECT_EQ(S(at(b.left() + b.width() / 2, b.bottom())), S(role(c.Bottom)));
      // The close button's frame: its top line white when raised, grey
      // when flat; its bottom line grey.
      EXPECT_EQ(S(at(close.center().x(), close.top() - 1)),
                S(QColor(c.FlatButtons ? Qt::gray : Qt::white).name()));
      EXPECT_EQ(S(at(close.center().x(), close.bottom())), S(QColor(Qt::gray).name()));
    }
    auto *tree = open->findChild<QTreeWidget *>(QStringLiteral("QueryTree"));
    auto *tabs = open->findChild<QTabWidget *>(QStringLiteral("QueryPageCtrl"));
    ASSERT_TRUE(tree && tabs);
    EXPECT_EQ(!tree->topLevelItem(0)->icon(0).isNull(), c.Icons);
    EXPECT_EQ(!tabs->tabIcon(0).isNull(), c.Icons);
    open->grab().save(
        QDir(PictureDir())
            .filePath(QStringLiteral("query-builder-box-%1.png").arg(QLatin1String(c.Name))));
  }
}

// "Condition button style" draws the criteria's numbering buttons: its
// first item a one-pixel frame in the button-text colour, the second a
// two-pixel raised bevel, the third a one-pixel raised frame.
TEST_F(QueryBuilderOptions, TheConditionButtonStyleDrawsTheNumberingButtons) {
  TfmMySQLBuilder *open = OpenBuilder();
  TQueryBuilderFrame *frame = open->QueryBuilderFrame();
  ASSERT_TRUE(frame->SwitchToPage(0));
  using R = QPalette::ColorRole;
  const struct {
    const char *Item;
    int Index;
    // The button's left edge, outside in, and its bottom line.
    R Outer, Inner, Bottom;
  } cases[] = {
      {"3D-look", 0, R::ButtonText, R::NoRole, R::ButtonText},
      {"Flat", 1, R::Midlight, R::Light, R::Shadow},
      {"Raised", 2, R::Light, R::NoRole, R::Dark},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Item);
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto *box = Child<QComboBox>(dialog, "cbConditionButton");
      ASSERT_EQ(S(box->itemText(c.Index)), c.Item);
      box->setCurrentIndex(c.Index);
      dialog->done(mrOk);
    });
    open->aShowOptions()->trigger();
    QCoreApplication::processEvents();
    TQBConditionButtonProbe probe;
    ASSERT_TRUE(ProbeConditionButton(frame->ActiveBuilderPage(), probe));
    const QRect b = probe.Button;
    ASSERT_GT(b.width(), 4);
    auto at = [&](int x, int y) { return S(probe.Shot.pixelColor(x, y).name()); };
    auto role = [&](R r) { return S(probe.System.color(r).name()); };
    const int y = b.center().y();
    EXPECT_EQ(at(b.left(), y), role(c.Outer));
    if (c.Inner != R::NoRole)
      EXPECT_EQ(at(b.left() + 1, y), role(c.Inner));
    else
      EXPECT_NE(at(b.left() + 1, y), role(c.Outer));
    EXPECT_EQ(at(b.center().x(), b.bottom()), role(c.Bottom));
    probe.Shot.copy(0, 0, 300, 40)
        .scaled(900, 120)
        .save(QDir(PictureDir())
                  .filePath(QStringLiteral("query-builder-condition-button-%1.png").arg(c.Index)));
  }
}

#pragma once

// The designer window's test fixture: a scratch database of customers,
// products, orders and their items (InnoDB, with foreign keys), a view,
// and a designer window bound to it whose questions and errors the test
// answers and collects.

#include "sqlwindows/VDBDF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QStringList>

#include <memory>

// One fixture type for every test file of the designer window (a suite
// needs one fixture class).
namespace vdbdtest {

using namespace tessaly::test;

// The registered database, keeping every statement sent through it.
class TRecordingDatabase : public TMyDatabase {
public:
  using TMyDatabase::TMyDatabase;
  void ExecQuery(const QString &sql) override {
    Statements << sql;
    TMyDatabase::ExecQuery(sql);
  }
  void ExecBatch(const QString &sql) override {
    Statements << sql;
    TMyDatabase::ExecBatch(sql);
  }
  QStringList Statements;
};

struct Designer : ::testing::Test {
  std::unique_ptr<TMyServer> kind = std::make_unique<TMyServer>();
  TMyClassFactory factory;
  TBaseClassFactory *previous = ClassFactory();
  MySqlServer server;
  std::unique_ptr<ScratchDatabase> scratch;
  TMetaRepository repository{nullptr, CollectionItemClassOf<TRecordingDatabase>()};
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
    return WaitUntil([this] { return !w->ReverseEngineering() && !informed.isEmpty(); });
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

// The middle of a box's line of that column, in Main's device units.
inline QPoint LineOf(TfmBaseVDBD *w, TvDBDBaseTable *box, const QString &column) {
  const TRect r = box->ObjRectL();
  for (int y = r.Top; y < r.Bottom; ++y) {
    const QPoint p((r.Left + r.Right) / 2, y);
    const int index = box->AttributeAt(p);
    if (index >= 0 && box->Metadata().Attributes[index].Name == column)
      return w->Main()->Scale()->LP2DP(p + QPoint(0, box->RowHeightL() / 2));
  }
  return QPoint(-1, -1);
}

} // namespace vdbdtest

using tessaly::test::WaitUntil;
using vdbdtest::Designer;
using vdbdtest::LineOf;
using vdbdtest::TRecordingDatabase;

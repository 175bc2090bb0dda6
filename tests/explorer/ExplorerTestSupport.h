#pragma once

// The explorer as the program has it: the MySQL server kind with settings
// at their defaults, a repository of registrations in a registry file of the
// test's own, and the MySQL explorer window, under the offscreen platform.
// Registrations point at the sandbox MariaDB; the editors and dialogs that
// the explorer starts are recorded.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/NavBar.h"
#include "shell/ShellHooks.h"
#include "explorer/MyInspF.h"

#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

// The server kind of the tests: its window keys lie below a key of the test.
class TExplorerTestServer : public TMyServer {
public:
  QString GetFormsKey() override {
    return QStringLiteral("\\Software\\Vantix\\ExplorerTest\\Forms");
  }
  // Kinds (images) that live in schemas, as on servers with schemas.
  bool IsInNameSpace(TMetaDatabase *DB, int ImgIndex, bool ForShowing) override {
    return SchemaKinds.contains(ImgIndex) || TMyServer::IsInNameSpace(DB, ImgIndex, ForShowing);
  }
  QList<int> SchemaKinds;
};

// Statements through the `mariadb` client program, in a database when one
// is named: the rows tab-separated, or "ERROR ..." when the client failed.
inline QStringList ClientQuery(const tessaly::test::MySqlServer &server, const QString &sql,
                               const QString &db = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  QStringList args{QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                   QString::number(server.Port), QStringLiteral("-u"), server.User,
                   QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql};
  if (!db.isEmpty())
    args << QStringLiteral("-D") << db;
  p.start(QStringLiteral("mariadb"), args);
  if (!p.waitForFinished(30000))
    return {QStringLiteral("ERROR timeout")};
  if (p.exitCode() != 0)
    return {QStringLiteral("ERROR ") + QString::fromUtf8(p.readAllStandardError()).trimmed()};
  const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// The answers a test gives to the message dialogs the explorer shows, in
// order; every dialog shown is recorded with its text.
struct TDialogScript {
  struct TAnswer {
    int Result;
    bool Check = false; // the dialog's check box ticked
  };
  std::deque<TAnswer> Answers;
  QStringList Shown;

  void Install() {
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Shown << (form ? form->Model().Message : dialog->windowTitle());
      TAnswer answer{mrOk};
      if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
      } else if (form && form->Model().CancelIndex >= 0) {
        answer.Result = form->Model().CancelResult();
      }
      if (form && form->CheckBox())
        form->CheckBox()->setChecked(answer.Check);
      const int result = answer.Result;
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  ~TDialogScript() { SetDialogRunHook({}); }
};

// Two scratch databases of the sandbox: a schema of every kind in the first,
// the table its foreign key points into in the second.
struct TSampleSchema {
  explicit TSampleSchema(const tessaly::test::MySqlServer &server) : Main(server), Other(server) {
    Check(Other.Exec(QStringLiteral("CREATE TABLE products (id INT PRIMARY KEY) ENGINE=InnoDB")));
    Check(Main.Exec(
        QStringLiteral(
            "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), "
            "KEY ix_name_city (name, city(10))) ENGINE=InnoDB COMMENT 'who buys';"
            "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, product_id INT, "
            "qty DECIMAL(10,2) NOT NULL DEFAULT 1, KEY ix_customer (customer_id), "
            "CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES customers (id), "
            "CONSTRAINT fk_product FOREIGN KEY (product_id) REFERENCES `%1`.products (id)) "
            "ENGINE=InnoDB;"
            "CREATE VIEW v_orders AS SELECT o.id, c.name FROM orders o JOIN customers c ON "
            "c.id = o.customer_id;"
            "CREATE TABLE gone (id INT);"
            "CREATE VIEW v_broken AS SELECT id FROM gone;"
            "DROP TABLE gone;"
            "CREATE PROCEDURE p_count() SELECT COUNT(*) FROM orders;"
            "CREATE FUNCTION f_double(x INT) RETURNS INT DETERMINISTIC RETURN x * 2;"
            "CREATE TRIGGER tr_orders_bi BEFORE INSERT ON orders FOR EACH ROW SET NEW.qty = "
            "NEW.qty;"
            "CREATE EVENT ev_cleanup ON SCHEDULE EVERY 1 DAY DO DELETE FROM orders WHERE id < 0;")
            .arg(Other.Name())));
  }
  static void Check(const QString &error) { EXPECT_TRUE(error.isEmpty()) << error.toStdString(); }
  tessaly::test::ScratchDatabase Main;
  tessaly::test::ScratchDatabase Other;
};

class ExplorerTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    ShellHooks() = TShellHooks();
    SetShellSettings(nullptr);
    FSettings = std::make_unique<TMyAppSettings>();
    SetAppSettings(FSettings.get());
    FServer = std::make_unique<TExplorerTestServer>();
    FRepository = std::make_unique<TMyRepository>();
    FServer->InitMainRepository(FRepository.get());
    ShellHooks().CurrentDatabase = [this] { return FCurrent.data(); };
    ShellHooks().SetCurrentDatabase = [this](TManagerDatabase *db) { FCurrent = db; };
    ExplorerEntryPoints() = TExplorerEntryPoints();
    ExplorerEntryPoints().OnMissingEntryPoint = [this](const QString &entry, const QString &args) {
      Calls << entry + QStringLiteral(": ") + args;
    };
    ExplorerWindowLinks() = TExplorerWindowLinks();
    Dialogs.Install();
  }

  void TearDown() override {
    if (FExplorer)
      FExplorer->Free();
    FExplorer = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (TManagerDatabase *db : TfmBaseDBExplorer::RegisteredDatabases())
      if (db->Active())
        db->Disconnect();
    ExplorerEntryPoints() = TExplorerEntryPoints();
    ExplorerWindowLinks() = TExplorerWindowLinks();
    FServer->InitMainRepository(nullptr);
    FRepository.reset();
    FServer.reset();
    SetAppSettings(nullptr);
    FSettings.reset();
    ShellHooks() = TShellHooks();
  }

  TMyAppSettings &Settings() { return *FSettings; }
  TMyDBExplorerOptions *Options() { return FSettings->DBExplorer(); }
  TMyRepository &Repository() { return *FRepository; }
  TExplorerTestServer &ServerKind() { return *FServer; }

  // A registration of a database of the sandbox server.
  TMyDatabase *Register(const QString &alias, const QString &name,
                        const tessaly::test::MySqlServer &server) {
    auto *db = qobject_cast<TMyDatabase *>(FRepository->Databases()->Add());
    db->SetAlias(alias);
    db->SetName(name);
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    return db;
  }
  // A registration that never connects (host and port of nobody).
  TMyDatabase *RegisterOffline(const QString &alias, const QString &host,
                               const QString &port = QStringLiteral("3306")) {
    auto *db = qobject_cast<TMyDatabase *>(FRepository->Databases()->Add());
    db->SetAlias(alias);
    db->SetName(alias);
    db->SetHost(host);
    db->SetPort(port);
    return db;
  }

  TfmDBExplorer *Explorer() {
    if (!FExplorer) {
      FExplorer = MakeExplorer();
      FExplorer->resize(320, 560);
    }
    return FExplorer;
  }
  // The explorer class of the test.
  virtual TfmDBExplorer *MakeExplorer() { return CreateForm<TfmDBExplorer>(); }
  TExplorerTree *Tree() { return Explorer()->MainTree(); }

  // The texts of a node's children (the top level for none), with their
  // children in brackets when they are shown.
  static QStringList Texts(TTreeList *tree, TTreeListNode *parent = nullptr) {
    QStringList result;
    TTreeListNode *root = parent ? parent : tree->Root();
    for (int i = 0; i < root->Count(); ++i)
      result << root->Items(i)->Text();
    return result;
  }
  static TTreeListNode *Child(TTreeListNode *parent, const QString &text) {
    for (int i = 0; parent && i < parent->Count(); ++i)
      if (parent->Items(i)->Text() == text)
        return parent->Items(i);
    return nullptr;
  }
  TTreeListNode *Top(const QString &text) { return Child(Tree()->Root(), text); }
  // The "Databases" folder of a host node.
  TTreeListNode *Databases(const QString &host) {
    return TfmServObjDBExplorer::HostFolder(Top(host), ImgDatabasesFolder);
  }
  TTreeListNode *DatabaseNode(TManagerDatabase *db) {
    return Explorer()->GetDBRootNode(Tree(), db);
  }
  // The folder of an object-type code below a database node.
  TTreeListNode *Folder(TManagerDatabase *db, int objectType) {
    return Explorer()->GetObjectRootNode(Tree(), db, objectType, QString());
  }
  static void Process() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QStringList Calls;
  TDialogScript Dialogs;
  TManagerDatabase *CurrentDatabase() const { return FCurrent.data(); }

private:
  std::unique_ptr<TMyAppSettings> FSettings;
  std::unique_ptr<TExplorerTestServer> FServer;
  std::unique_ptr<TMyRepository> FRepository;
  TfmDBExplorer *FExplorer = nullptr;
  QPointer<TManagerDatabase> FCurrent;
  TRegistryFileScope FRegistry;
};

// The explorer over the sample schema of the sandbox, with "shop" registered
// for its first database.
class ExplorerSandboxTest : public ExplorerTest {
protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, WhyNot)) << WhyNot.toStdString();
    Schema = std::make_unique<TSampleSchema>(Server);
    Options()->SetShowHosts(false);
  }
  void TearDown() override {
    SetDDLExecutionHook({});
    ExplorerTest::TearDown();
    Schema.reset();
  }
  TMyDatabase *Shop() {
    if (!FShop)
      FShop = Register(QStringLiteral("shop"), Schema->Main.Name(), Server);
    return FShop;
  }
  // Shows the tree and connects as a double click would.
  void ShowAndConnect(TManagerDatabase *db) {
    Explorer()->show();
    Explorer()->FillObjectsTree();
    ASSERT_TRUE(Explorer()->OpenDatabase(db, false)) << Dialogs.Shown.join('\n').toStdString();
    Process();
  }
  TTreeListNode *Object(TManagerDatabase *db, int objectType, const QString &name) {
    return Child(Folder(db, objectType), name);
  }
  QPoint Center(TTreeListNode *node) {
    Tree()->scrollTo(Tree()->Model()->IndexOf(node));
    return Tree()->visualRect(Tree()->Model()->IndexOf(node)).center();
  }
  void DoubleClick(TTreeListNode *node) {
    Tree()->SetFocusedNode(node);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, Center(node));
    Process();
  }

  tessaly::test::MySqlServer Server;
  QString WhyNot;
  std::unique_ptr<TSampleSchema> Schema;

private:
  TMyDatabase *FShop = nullptr;
};

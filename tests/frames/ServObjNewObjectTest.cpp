// The new-object dialog with server objects against the sandbox: the choice
// between a database and a connected server, the kind kept across switching
// sides, and the creation on the server picked in the dialog.

#include "frames/ServObjNewObjectF.h"

#include "appcore/MyClassFactory.h"
#include "frames/CommonFunx.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/MySelObjectF.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Keeps the order of the list, since the tests check the first and last captions as well as the
// whole content.
QStringList Kinds(TfmNewObject *dialog) {
  QStringList out;
  for (int i = 0; i < dialog->lvNew()->count(); ++i)
    out << dialog->lvNew()->item(i)->text();
  return out;
}

QStringList ComboTexts(TAdvancedImageComboBox *box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i)
    out << box->itemText(i);
  return out;
}

// Sets up the class factory, the selection windows, the host list and a scratch database with one
// table. Every registration made by WithHost uses that one scratch database, so registrations
// differ only in alias and host.
class ServObjNewObjectTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for here before going on.
    if (HasFatalFailure())
      return;
    SetClassFactory(&Factory);
    RegisterSelectionWindows();
    HostList().SetAllDatabases(Repository().Databases());
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE a (x INT)"), "");
  }
  void TearDown() override {
    // The links and the dialog hook outlive a test, and tests store lambdas in them that capture
    // locals by reference. They are cleared here so that none is called after those locals are
    // gone.
    FrameExplorerLinks() = TFrameExplorerLinks();
    SetDialogRunHook({});
    ResetHostList();
    SetClassFactory(nullptr);
    DBDependTest::TearDown();
    // The scratch database is released last, after the base has finished with the registrations
    // that name it.
    Scratch.reset();
  }
  // A registration whose host object is connected. "127.1" reaches the
  // sandbox's 127.0.0.1 under another name, so that it is another host.
  TMyDatabase *WithHost(const QString &alias, const QString &hostName, bool connectDatabase) {
    TMyDatabase *db = Register(alias, Scratch->Name());
    db->SetHost(hostName);
    if (connectDatabase) {
      // EXPECT is used because ASSERT macros need a function returning void; on failure the
      // registration is still returned.
      EXPECT_TRUE(db->Connect());
    }
    TServObjHost *host = db->GetHostObject();
    EXPECT_TRUE(host && host->Connect()) << hostName.toStdString();
    return db;
  }
  // The caller owns the form. Tests look at it right after creation as well as after
  // SetManagerDatabase and SetHost, because some of the choice is made at creation.
  static std::unique_ptr<TfmServObjNewObject> Dialog() {
    return std::unique_ptr<TfmServObjNewObject>(CreateForm<TfmServObjNewObject>());
  }
  TMyClassFactory Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
};

} // namespace

TEST_F(ServObjNewObjectTest, WithoutAConnectedServerOnlyDatabaseObjectsAreOffered) {
  // A database that lends nothing to its server's host.
  TMyDatabase *db = Register(QStringLiteral("nohost"), Scratch->Name());
  // Set before connecting, so that the connected database does not make its server available: the
  // server side stays disabled and Host stays null.
  db->SetUseDBInfoToConnectToHost(false);
  ASSERT_TRUE(db->Connect());
  auto dialog = Dialog();
  dialog->SetManagerDatabase(db);
  dialog->SetHost(nullptr);
  EXPECT_TRUE(dialog->rbDBObject()->isChecked());
  EXPECT_TRUE(dialog->rbDBObject()->isEnabled());
  EXPECT_FALSE(dialog->rbServerObject()->isEnabled());
  EXPECT_FALSE(dialog->cbServer()->isEnabled());
  EXPECT_EQ(dialog->Host(), nullptr);
  EXPECT_EQ(Kinds(dialog.get()).first(), "Table");
  EXPECT_EQ(Kinds(dialog.get()).last(), "Report");
}

TEST_F(ServObjNewObjectTest, WithoutAConnectedDatabaseTheServerSideIsChosenFromTheStart) {
  TMyDatabase *db = WithHost(QStringLiteral("hostonly"), Sandbox.Host, false);
  ASSERT_FALSE(db->Active());
  auto dialog = Dialog();
  // Checked before any setter is called: the state comes from the creation of the dialog, which
  // finds a connected host but no connected database.
  EXPECT_FALSE(dialog->rbDBObject()->isEnabled());
  EXPECT_TRUE(dialog->rbServerObject()->isChecked());
  EXPECT_FALSE(dialog->cbDatabase()->isEnabled());
  EXPECT_TRUE(dialog->cbServer()->isEnabled());
  dialog->SetManagerDatabase(nullptr);
  dialog->SetHost(nullptr);
  // The first connected server is taken; its kinds without reports.
  EXPECT_EQ(dialog->Host(), db->GetHostObject());
  EXPECT_EQ(Kinds(dialog.get()), QStringList{"Federated server"});
  // The server side answers an object type, not an image; 343 is the image that the creation test
  // below receives for the same kind.
  EXPECT_EQ(dialog->GetObjectType(), ImageIndexToObjectType(343));
}

TEST_F(ServObjNewObjectTest, AConnectedDatabaseOffersItsServerWhichConnectsWhenChosen) {
  TMyDatabase *db = Connected(QStringLiteral("lends"), Scratch->Name());
  auto dialog = Dialog();
  dialog->SetManagerDatabase(db);
  dialog->SetHost(nullptr);
  ASSERT_TRUE(dialog->rbServerObject()->isEnabled());
  TServObjHost *host = HostList().FindByDatabase(db);
  ASSERT_NE(host, nullptr);
  // The server is offered while still disconnected; it is the click on the server side that
  // connects it.
  EXPECT_FALSE(host->Active());
  EXPECT_EQ(ComboTexts(dialog->cbServer()), QStringList{GetHostDisplayName(host)});
  dialog->rbServerObject()->click();
  EXPECT_TRUE(host->Active());
  EXPECT_EQ(Kinds(dialog.get()), QStringList{"Federated server"});
}

TEST_F(ServObjNewObjectTest, SwitchingSidesKeepsTheKindChosenOnEachSide) {
  TMyDatabase *db = WithHost(QStringLiteral("both"), Sandbox.Host, true);
  auto dialog = Dialog();
  dialog->SetManagerDatabase(db);
  dialog->SetHost(db->GetHostObject());
  ASSERT_TRUE(dialog->rbServerObject()->isEnabled());
  EXPECT_EQ(ComboTexts(dialog->cbServer()), QStringList{GetHostDisplayName(db->GetHostObject())});
  const int view = Kinds(dialog.get()).indexOf("View");
  // View must not be in row 0, or finding it selected again later would not tell a kept choice
  // from a default one.
  ASSERT_GT(view, 0);
  dialog->lvNew()->setCurrentRow(view);

  dialog->rbServerObject()->click();
  EXPECT_FALSE(dialog->cbDatabase()->isEnabled());
  EXPECT_FALSE(dialog->laDatabase()->isEnabled());
  EXPECT_TRUE(dialog->cbServer()->isEnabled());
  EXPECT_TRUE(dialog->laServer()->isEnabled());
  EXPECT_EQ(Kinds(dialog.get()), QStringList{"Federated server"});
  // The server side has a single kind, so row 0 is selected there whatever row the database side
  // had.
  EXPECT_EQ(dialog->lvNew()->currentRow(), 0);
  // Another database while the server side is shown changes no list.
  dialog->SetManagerDatabase(db);
  EXPECT_EQ(Kinds(dialog.get()), QStringList{"Federated server"});
  dialog->show();
  Process();
  // Asked once the dialog is shown and its events are processed, so that the texts are measured in
  // their final layout.
  EXPECT_EQ(ClippedTexts(dialog.get()), QStringList());
  Shoot(dialog.get(), "new-object-server");

  dialog->rbDBObject()->click();
  EXPECT_TRUE(dialog->cbDatabase()->isEnabled());
  EXPECT_FALSE(dialog->cbServer()->isEnabled());
  EXPECT_EQ(Kinds(dialog.get()).last(), "Report");
  // Compared by caption, because the list was filled anew and the row alone would not show which
  // kind came back.
  EXPECT_EQ(dialog->lvNew()->currentItem()->text(), "View");
  Shoot(dialog.get(), "new-object-database");
}

TEST_F(ServObjNewObjectTest, TheServerPickedInTheDialogGetsTheObject) {
  TMyDatabase *first = WithHost(QStringLiteral("first"), Sandbox.Host, true);
  // Only the host of the second registration is connected, not its database, which is enough for
  // it to be offered as a server.
  TMyDatabase *second = WithHost(QStringLiteral("second"), QStringLiteral("127.1"), false);
  THost *firstHost = first->GetHostObject();
  THost *secondHost = second->GetHostObject();
  ASSERT_NE(firstHost, secondHost);

  // One record serves both links: creation on a server fills host and port and leaves Database
  // null, creation in a database does the reverse. The list therefore shows which link was called,
  // and how often.
  struct TCreated {
    QString Host, Port;
    int Image = -1;
    TManagerDatabase *Database = nullptr;
  };
  QList<TCreated> created;
  FrameExplorerLinks().CreateHostObject = [&](const QString &host, const QString &port,
                                              TDBConnectionType, int image) {
    created << TCreated{host, port, image, nullptr};
  };
  FrameExplorerLinks().CreateObject = [&](TManagerDatabase *db, int image) {
    created << TCreated{QString(), QString(), image, db};
  };
  // The dialog opens on the first host; the second is picked in the combo.
  SetDialogRunHook([&](QDialog *d) {
    auto *dialog = qobject_cast<TfmServObjNewObject *>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Host(), firstHost);
    dialog->rbServerObject()->click();
    const int index = ComboTexts(dialog->cbServer()).indexOf(GetHostDisplayName(secondHost));
    dialog->cbServer()->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand to act as one.
    Q_EMIT dialog->cbServer()->activated(index);
    // Queued, so that the dialog is closed from an event loop after the hook has returned, not
    // from within the hook.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  ShowNewObjectDialog(first, firstHost);
  ASSERT_EQ(created.size(), 1);
  // The host name is the one given to the second registration, although the dialog was opened for
  // the first host.
  EXPECT_EQ(created[0].Host, "127.1");
  EXPECT_EQ(created[0].Port, QString::number(Sandbox.Port));
  EXPECT_EQ(created[0].Image, 343);

  // A database kind goes to the database; Enter on no kind creates nothing
  // on either side.
  SetDialogRunHook([](QDialog *d) {
    auto *dialog = qobject_cast<TfmServObjNewObject *>(d);
    // The database side is shown although a host is passed, so row 0 is Table and the object goes
    // to the first database with image 2.
    dialog->lvNew()->setCurrentRow(0);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  ShowNewObjectDialog(first, firstHost);
  ASSERT_EQ(created.size(), 2);
  EXPECT_EQ(created[1].Database, first);
  EXPECT_EQ(created[1].Image, 2);
  for (bool serverSide : {false, true}) {
    SetDialogRunHook([serverSide](QDialog *d) {
      auto *dialog = qobject_cast<TfmServObjNewObject *>(d);
      if (serverSide)
        dialog->rbServerObject()->click();
      // Clearing the selection does not clear the current item in Qt, so Enter must go by what is
      // selected. The count staying at 2 shows that neither link was called.
      dialog->lvNew()->clearSelection();
      QMetaObject::invokeMethod(
          dialog,
          [dialog] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog->lvNew(), &enter);
          },
          Qt::QueuedConnection);
    });
    ShowNewObjectDialog(first, firstHost);
    EXPECT_EQ(created.size(), 2) << "server side: " << serverSide;
  }
}

TEST_F(ServObjNewObjectTest, ServersAreSortedByCaptionWhenAliasesAreSorted) {
  WithHost(QStringLiteral("z"), QStringLiteral("127.1"), false);
  WithHost(QStringLiteral("a"), Sandbox.Host, false);
  const QString port = QStringLiteral(":%1").arg(Sandbox.Port);
  Settings().DBExplorer()->SetSortByAliases(false);
  // A new dialog is made for each check, so that its server list is filled under the setting just
  // made.
  EXPECT_EQ(ComboTexts(Dialog()->cbServer()), (QStringList{"127.1" + port, Sandbox.Host + port}));
  Settings().DBExplorer()->SetSortByAliases(true);
  EXPECT_EQ(ComboTexts(Dialog()->cbServer()), (QStringList{Sandbox.Host + port, "127.1" + port}));
}

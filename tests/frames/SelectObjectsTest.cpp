// The object choosers against scratch databases of the sandbox: the dual
// list frame of the wizards with its choice across kinds, the "Select
// Object" dialog in both of its uses, and the new-object dialog.

#include "frames/BaseSelectObjectsFm.h"
#include "frames/MyDepTreeF.h"
#include "frames/MySelObjectF.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/ServObjNewObjectF.h"

#include "appcore/MyClassFactory.h"
#include "frames/CommonFunx.h"
#include "frames/DepTreeView.h"
#include "frames/FrameExplorerLinks.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

namespace {

QStringList Captions(TTreeList *list) {
  QStringList out;
  for (int i = 0; i < list->Count(); ++i)
    out << list->Items(i)->Text();
  return out;
}

std::string Join(const QStringList &list) {
  return list.join(',').toStdString();
}

class SelectObjectsTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    SetClassFactory(&Factory);
    RegisterSelectionWindows();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE a (x INT); CREATE TABLE b (x INT); "
                            "CREATE VIEW v1 AS SELECT x FROM a; CREATE VIEW v2 AS SELECT x FROM b"),
              "");
  }
  void TearDown() override {
    FrameExplorerLinks() = TFrameExplorerLinks();
    SetClassFactory(nullptr);
    DBDependTest::TearDown();
    Scratch.reset();
  }
  TMyClassFactory Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
};

} // namespace

TEST_F(SelectObjectsTest, TheChoiceOfEachKindOutlivesSwitchingTheKindShown) {
  TMyDatabase *db = Register(QStringLiteral("sel"), Scratch->Name());
  TBaseSelectObjectsFrame frame;
  EXPECT_EQ(frame.ObjectsType(), 19);
  frame.SetDatabase(db);
  EXPECT_FALSE(db->Active()); // kind 19 never connects
  frame.SetObjectsType(2);
  // Listing connected for it and disconnected again.
  EXPECT_FALSE(db->Active());
  EXPECT_EQ(Join(Captions(frame.dlObjects()->LeftListView())), "a,b");
  ASSERT_TRUE(frame.dlObjects()->MoveToRight("b"));
  frame.SetObjectsType(28);
  EXPECT_EQ(Join(Captions(frame.dlObjects()->LeftListView())), "v1,v2");
  EXPECT_EQ(Join(Captions(frame.dlObjects()->RightListView())), "");
  QStringList chosen;
  frame.GetObjects(2, &chosen, false);
  EXPECT_EQ(Join(chosen), "b");
  frame.SetObjectsType(2);
  EXPECT_EQ(Join(Captions(frame.dlObjects()->RightListView())), "b");
  EXPECT_EQ(frame.GetObjectCount(2), 1);

  // Names that are not offered are left out; the kind shown stays.
  frame.SetObjectsType(28);
  frame.SetObjects(2, {"a", "no_such"});
  EXPECT_EQ(frame.ObjectsType(), 28);
  frame.GetObjects(2, &chosen, false);
  EXPECT_EQ(Join(chosen), "a");
  frame.SetAllObjects(28);
  frame.GetObjects(28, &chosen, false);
  EXPECT_EQ(Join(chosen), "v2,v1");

  // A connected database stays connected; listing databases never connects.
  ASSERT_TRUE(db->Connect());
  frame.RefreshObjects(true);
  EXPECT_TRUE(db->Active());
  db->Disconnect();
  frame.SetObjectsType(1);
  EXPECT_FALSE(db->Active());
  EXPECT_TRUE(
      Captions(frame.dlObjects()->LeftListView()).contains("sel [" + Scratch->Name() + "]"));

  // Another database drops the choice.
  frame.SetDatabase(Register(QStringLiteral("other"), Scratch->Name()));
  EXPECT_EQ(frame.ObjectsList().size(), 0);
}

TEST_F(SelectObjectsTest, TheSelectionDialogPressesItsKindAndAnswersTheObject) {
  TMyDatabase *db = Connected(QStringLiteral("sel"), Scratch->Name());
  std::unique_ptr<TfmBaseSelDBObject> dialog(CreateSelDBObjectDialog(nullptr));
  ASSERT_TRUE(dialog);
  dialog->SetManagerDatabase(db);
  // The table names are not read yet: they are listed once the dialog
  // shows.
  dialog->SetSelObject(QString(), 0);
  EXPECT_EQ(dialog->GetCurrentKindImage(), 2);
  EXPECT_EQ(dialog->lvObj()->count(), 0);
  EXPECT_EQ(dialog->laObjType()->text(), " Tables");
  dialog->show();
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return dialog->lvObj()->count() == 2; }));
  // Shown, a kind's names are read as it is pressed.
  dialog->SetSelObject(QString(), 0);
  EXPECT_EQ(dialog->lvObj()->count(), 2);
  EXPECT_EQ(dialog->laObjType()->text(), " Tables");
  // An image no button carries changes nothing.
  dialog->SetSelObject("v1", 345);
  EXPECT_EQ(dialog->GetCurrentKindImage(), 2);
  dialog->SetSelObject("v2", 28);
  QString name;
  int image = 0;
  dialog->GetSelObject(name, image);
  EXPECT_EQ(name, "v2");
  EXPECT_EQ(image, 28);
  // OK needs a focused object.
  dialog->lvObj()->setCurrentItem(nullptr);
  dialog->done(mrOk);
  EXPECT_EQ(dialog->result(), 0);
  dialog->show();
  Process();
  Shoot(dialog.get(), "select-object");

  // Through the routine, with the dialog answered: the object and its kind.
  SetDialogRunHook([](QDialog *d) {
    auto *sel = qobject_cast<TfmBaseSelDBObject *>(d);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->windowTitle().toStdString(),
              ("Select Object - sel [" + sel->ManagerDatabase()->Name() + "]").toStdString());
    EXPECT_FALSE(sel->FindKindButtonLink(39)->isVisible()); // sub-objects hidden
    QMetaObject::invokeMethod(
        sel, [sel] { sel->done(mrOk); }, Qt::QueuedConnection);
  });
  name = "v1";
  image = 28;
  ASSERT_TRUE(SelectDBObject(db, name, image, true));
  EXPECT_EQ(name, "v1");
  EXPECT_EQ(image, 28);
  EXPECT_FALSE(SelectDBObject(nullptr, name, image, false));

  // Several for a folder.
  SetDialogRunHook([](QDialog *d) {
    auto *sel = qobject_cast<TfmBaseSelDBObject *>(d);
    sel->lvObj()->selectAll();
    QMetaObject::invokeMethod(
        sel, [sel] { sel->done(mrOk); }, Qt::QueuedConnection);
  });
  QList<QPair<int, QString>> chosen;
  ASSERT_TRUE(AddObjectsToFolder(db, chosen));
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[0], qMakePair(2, QStringLiteral("a")));
  EXPECT_EQ(chosen[1], qMakePair(2, QStringLiteral("b")));
}

// "Select Object..." of the Dependency Tree on a connected database whose
// table names are not read yet: the dialog shows first and reads them on a
// session of its own, off the window's thread under the waiting panel over
// it. A server silent for new connections ends in the error box, or the
// user cancels the wait; either way the list stays empty and the window's
// object is kept.
TEST_F(SelectObjectsTest, TheDependencyTreesSelectObjectShowsFirstAndReadsUnderItsPanel) {
  enum TServer { Answers, SilentUntilTimeOut, SilentAndCancelled };
  for (const TServer server : {Answers, SilentUntilTimeOut, SilentAndCancelled}) {
    SCOPED_TRACE(int(server));
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *db = Register(QStringLiteral("sel quiet %1").arg(int(server)), Scratch->Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(server == SilentAndCancelled ? 20 : 1);
    ASSERT_TRUE(db->Connect());
    auto *window = CreateForm<TfmMyDepTree>();
    window->SetManagerDatabase(db);
    ASSERT_TRUE(tessaly::test::WaitUntil([window] { return window->ThreadTerminated(); }));
    window->show();
    Process();
    ASSERT_FALSE(db->Tables()->RefreshedNames());
    if (server != Answers)
      relay.SetRelayed(0);
    Dialogs.Shown.clear();
    tessaly::test::TConnectsSeen connects;
    QString caption;
    int listed = -1;
    bool cancelled = false;
    // Looked at on every turn of whichever event loop runs: the dialog's,
    // or the waiting panel's inside it.
    QTimer look;
    look.setInterval(10);
    TfmBaseSelDBObject *select = nullptr;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!select || !select->isVisible())
        return;
      TWaitingFrame *panel = tessaly::test::ShownWaitingPanel(select);
      const int count = select->lvObj()->count();
      bool done = false;
      if (panel) {
        if (caption.isEmpty())
          caption = panel->Message();
        if (server == SilentAndCancelled && relay.Silent() > 0 && !cancelled) {
          cancelled = true;
          panel->buCancel()->click();
        }
      } else if (server == Answers || caption.isEmpty()) {
        // Listed, or (when the list was read before the dialog showed)
        // listed without a wait.
        done = count == 2;
        if (done && server == Answers)
          for (int i = 0; i < count; ++i)
            if (select->lvObj()->item(i)->text() == QLatin1String("b"))
              select->lvObj()->setCurrentItem(select->lvObj()->item(i));
      } else {
        done = server == SilentAndCancelled || !Dialogs.Shown.isEmpty();
      }
      if (!done)
        return;
      look.stop();
      listed = count;
      select->done(server == Answers ? mrOk : mrCancel);
    });
    Dialogs.Special = [&](QDialog *dialog) {
      auto *objects = qobject_cast<TfmBaseSelDBObject *>(dialog);
      if (!objects)
        return false;
      select = objects;
      look.start();
      return true;
    };
    // Its commands follow the end of the load as the window next updates them.
    ASSERT_TRUE(tessaly::test::WaitUntil([window] {
      Process();
      return window->aSelObj()->isEnabled();
    }));
    window->aSelObj()->trigger();
    Process();
    Dialogs.Special = nullptr;
    if (server == Answers) {
      EXPECT_EQ(listed, 2);
      // A server that answers may hand the names over before the look sees
      // the panel; the silent servers below keep it up until it is seen.
      if (!caption.isEmpty()) {
        EXPECT_TRUE(caption.startsWith(QStringLiteral("Loading Tables"))) << caption.toStdString();
      }
      EXPECT_EQ(window->ObjectName(), "b");
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
    } else {
      EXPECT_EQ(listed, 0);
      EXPECT_TRUE(caption.startsWith(QStringLiteral("Loading Tables"))) << caption.toStdString();
      EXPECT_EQ(cancelled, server == SilentAndCancelled);
      if (server == SilentAndCancelled) {
        EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
      } else {
        ASSERT_EQ(Dialogs.Shown.size(), 1);
        EXPECT_TRUE(Dialogs.Shown[0].contains("handshake")) << Dialogs.Shown[0].toStdString();
      }
      EXPECT_NE(window->ObjectName(), "b");
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    // The database's own session is as it was.
    EXPECT_TRUE(db->Active());
    window->Free();
    Process();
    db->Disconnect();
  }
}

TEST_F(SelectObjectsTest, TheNewObjectDialogListsKindsWithReportsLast) {
  TMyDatabase *db = Connected(QStringLiteral("sel"), Scratch->Name());
  TMyDatabase *other = Connected(QStringLiteral("sel2"), Scratch->Name());
  std::unique_ptr<TfmNewObject> dialog(CreateForm<TfmNewObject>());
  dialog->SetManagerDatabase(db);
  ASSERT_GT(dialog->lvNew()->count(), 2);
  EXPECT_EQ(dialog->lvNew()->item(0)->text(), "Table");
  EXPECT_EQ(dialog->lvNew()->item(dialog->lvNew()->count() - 1)->text(), "Report");
  EXPECT_EQ(dialog->GetObjectType(), 1);
  EXPECT_EQ(GetSelectedComboDatabase(dialog->cbDatabase()), db);
  // Another database keeps the row.
  dialog->lvNew()->setCurrentRow(2);
  dialog->SetManagerDatabase(other);
  EXPECT_EQ(dialog->lvNew()->currentRow(), 2);
  EXPECT_EQ(GetSelectedComboDatabase(dialog->cbDatabase()), other);
  dialog->show();
  Process();
  Shoot(dialog.get(), "new-object");
  // The caption strip over the kinds reads in either skin.
  for (const char *skin : {"Dark", "Light"}) {
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Process();
    const QLabel *strip = dialog->tpSelectType();
    EXPECT_GE(tessaly::test::ContrastRatio(strip->palette().color(strip->backgroundRole()),
                                           strip->palette().color(strip->foregroundRole())),
              4.5)
        << skin;
    Shoot(dialog.get(), "new-object");
  }

  // Through the routine: the explorer creates the kind in the database; Enter
  // with nothing selected creates nothing.
  QList<int> created;
  FrameExplorerLinks().CreateObject = [&](TManagerDatabase *, int image) { created << image; };
  SetDialogRunHook([](QDialog *d) {
    auto *dlg = qobject_cast<TfmNewObject *>(d);
    dlg->lvNew()->setCurrentRow(1);
    QMetaObject::invokeMethod(
        dlg, [dlg] { dlg->done(mrOk); }, Qt::QueuedConnection);
  });
  ShowNewObjectDialog(db);
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(created[0], 28); // views follow tables
  SetDialogRunHook([](QDialog *d) {
    auto *dlg = qobject_cast<TfmNewObject *>(d);
    dlg->lvNew()->clearSelection();
    QMetaObject::invokeMethod(
        dlg,
        [dlg] {
          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QCoreApplication::sendEvent(dlg->lvNew(), &enter);
        },
        Qt::QueuedConnection);
  });
  ShowNewObjectDialog(db);
  EXPECT_EQ(created.size(), 1);
}

TEST_F(SelectObjectsTest, TheServersAccountsAreChosenLikeObjects) {
  const QString user = QStringLiteral("tsel_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox,
                                         QStringLiteral("CREATE USER '%1'@'localhost'").arg(user)),
            "");
  struct TDropUser {
    const tessaly::test::MySqlServer &Server;
    QString User;
    ~TDropUser() {
      tessaly::test::ExecOnSandbox(
          Server, QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
    }
  } dropUser{Sandbox, user};
  const QString full = QStringLiteral("'%1'@'localhost'").arg(user);

  std::unique_ptr<TBaseSelectObjectsFrame> made(Factory.CreateSelectObjectsFrame(nullptr));
  EXPECT_NE(qobject_cast<TMySelectObjectsFrame *>(made.get()), nullptr);
  TMyDatabase *db = Register(QStringLiteral("users"), Scratch->Name());
  TMySelectObjectsFrame frame;
  frame.SetDatabase(db);
  auto *host = qobject_cast<TMyHost *>(db->GetHostObject());
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->Active());
  frame.SetObjectsType(TMySelectObjectsFrame::UsersKind);
  EXPECT_TRUE(host->Active()); // connected to list its accounts
  EXPECT_EQ(frame.ObjectsType(), TMySelectObjectsFrame::UsersKind);
  const QStringList offered = Captions(frame.dlObjects()->LeftListView());
  EXPECT_TRUE(offered.contains(full)) << Join(offered);
  ASSERT_TRUE(frame.dlObjects()->MoveToRight(full));
  // Shown again (after another kind), the chosen account is on the right.
  frame.SetObjectsType(2);
  frame.SetObjectsType(TMySelectObjectsFrame::UsersKind);
  EXPECT_EQ(Join(Captions(frame.dlObjects()->RightListView())), full.toStdString());
  QStringList chosen;
  frame.GetObjects(TMySelectObjectsFrame::UsersKind, &chosen, false);
  EXPECT_EQ(Join(chosen), full.toStdString());
  host->Disconnect();
}

// Dependency Tree asked for with a node that is no object of the graph in
// focus (the database, a folder): the window opens without an object, says
// nothing of one and asks for it by itself; the selection offers the tables,
// and the object chosen becomes the root once the graph has loaded.
TEST_F(SelectObjectsTest, TheDependencyTreeOfANodeThatIsNoObjectAsksForOne) {
  RegisterDepTreeWindow();
  TMyDatabase *db = Connected(QStringLiteral("sel"), Scratch->Name());
  const std::pair<const char *, int> nodes[] = {
      {"sel", 1}, {"sel", 330}, {"sel", 1000}, {"Views", 37}};
  for (const auto &[caption, image] : nodes) {
    SCOPED_TRACE(image);
    Dialogs.Shown.clear();
    int kindShown = -1;
    QString messageAtSelection = QStringLiteral("not asked");
    Dialogs.Special = [&kindShown, &messageAtSelection](QDialog *dialog) {
      auto *select = qobject_cast<TfmBaseSelDBObject *>(dialog);
      if (!select)
        return false;
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *tree = qobject_cast<TfmMyDepTree *>(w))
          messageAtSelection = tree->frmWaiting()->Message();
      QMetaObject::invokeMethod(
          select,
          [select, &kindShown] {
            kindShown = select->GetCurrentKindImage();
            tessaly::test::WaitUntil([select] { return select->lvObj()->count() == 2; });
            for (int i = 0; i < select->lvObj()->count(); ++i)
              if (select->lvObj()->item(i)->text() == QLatin1String("b"))
                select->lvObj()->setCurrentItem(select->lvObj()->item(i));
            select->done(mrOk);
          },
          Qt::QueuedConnection);
      return true;
    };
    ShowDependencyTree(db, QString::fromLatin1(caption), image);
    TfmMyDepTree *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *tree = qobject_cast<TfmMyDepTree *>(w))
        window = tree;
    ASSERT_TRUE(window);
    ASSERT_TRUE(tessaly::test::WaitUntil([window, &kindShown] {
      Process();
      return kindShown != -1 && window->ThreadTerminated();
    }));
    Process();
    Dialogs.Special = nullptr;
    EXPECT_EQ(kindShown, 2);
    EXPECT_FALSE(messageAtSelection.contains("There are no dependencies"))
        << messageAtSelection.toStdString();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('|').toStdString();
    EXPECT_EQ(window->ObjectName(), "b");
    ASSERT_TRUE(window->dtvDep()->Root());
    EXPECT_EQ(window->dtvDep()->Root()->Title(), "b");
    QPointer<TfmMyDepTree> gone(window);
    window->Free();
    ASSERT_TRUE(tessaly::test::WaitUntil([&gone] {
      Process();
      return gone.isNull();
    }));
  }
}

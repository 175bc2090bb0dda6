// The database-bound window bases against the sandbox: binding a database
// (and connecting it after asking), the database menu and combo box, the
// object list, F5 and the save-first question, captions, settings and the
// close question.

#include "frames/BaseDBDependObjectF.h"
#include "frames/BaseDBDependToolF.h"
#include "appcore/MyClassFactory.h"
#include "appcore/CoreFunx.h"
#include "frames/DBDependRules.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/WindowMessages.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

// A window on stored procedures: "applies" by counting, as told.
class TTestObjectWindow : public TfmBaseDBDependObject {
public:
  // The refresh test passes this same number to NeedRefresh, and IsObjectKnown uses it to look
  // procedures up on the server.
  int ObjectType() const override { return 8; }
  // Clears the changed flag only on success. A failed apply leaves it set, and that is how the
  // tests see that the edits were kept.
  bool Compile() override {
    ++Compiles;
    if (CompileSucceeds)
      SetIsObjectChanged(false);
    return CompileSucceeds;
  }
  void Print() override {}
  void ShowSQLHelp() override {}
  // Only counts. It does not touch the changed flag, so when a reload clears the flag, the base
  // class did it.
  void DoRefreshObject() override { ++Refreshes; }
  // An empty name or an unbound window is refused before the server kind is asked, so the lookup
  // gets a real database and name.
  bool IsObjectKnown(const QString &name) override {
    TBaseServer *server = GetServerKind();
    return !name.isEmpty() && ManagerDatabase() &&
           server->GetItemByQDOType(ObjectType(), ManagerDatabase(), name);
  }
  int Compiles = 0;
  int Refreshes = 0;
  bool CompileSucceeds = true;
};

class DBDependWindowTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function. Without this check the scratch
    // database would be created although no server was found.
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // The outcome is compared as text, with an empty string for success, so a failing script
    // prints what went wrong.
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE p_one() SELECT 1;"
                                           "CREATE PROCEDURE p_two() SELECT 2;")),
              QString());
  }
  // The order matters. The window goes first, while its database, settings and window manager
  // still exist; Process carries out its deferred deletion; the base then disconnects the
  // registrations; and the scratch database they used is released last.
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }
  // Keeps the result of EditObject in Opened instead of asserting it, because one test opens an
  // unknown name and expects false.
  TTestObjectWindow *Open(TManagerDatabase *db, const QString &name) {
    Window = CreateForm<TTestObjectWindow>();
    Window->resize(700, 500);
    Opened = Window->EditObject(name, db);
    return Window;
  }
  // Reads the top-level nodes only, in the order the list holds them.
  QStringList ListTexts(TcxTreeListComboBox *list) {
    QStringList texts;
    TTreeListNode *root = list->PopupTreeList()->Root();
    for (int i = 0; i < root->Count(); ++i)
      texts << root->Items(i)->Text();
    return texts;
  }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // A guarded pointer, because closing can delete the window during a test. It is then null, and
  // TearDown skips the Free.
  QPointer<TTestObjectWindow> Window;
  bool Opened = false;
};

} // namespace

TEST(DBDependRulesTest, MenuCaptionShowsTheNameUpTo400Pixels) {
  // Stands in for the text measurement and reports a fixed width whatever the text. This pins the
  // limit exactly: 400 still shows the database name, 401 leaves only the alias.
  auto width = [](int pixels) { return [pixels](const QString &) { return pixels; }; };
  EXPECT_EQ(TDBDependRules::MenuCaption("shop", "shop_db", width(400)), "shop [shop_db]");
  EXPECT_EQ(TDBDependRules::MenuCaption("shop", "shop_db", width(401)), "shop");
}

TEST(DBDependRulesTest, HostCaptionNamesOnlyAnotherPort) {
  EXPECT_EQ(TDBDependRules::HostMenuCaption("db1", "3306", "3306"), "db1");
  // The last argument is the default port. Port 3307 differs from it and is appended, while 3306
  // above is left out.
  EXPECT_EQ(TDBDependRules::HostMenuCaption("db1", "3307", "3306"), "db1:3307");
}

TEST(DBDependRulesTest, ListsNeitherErroneousNorInactiveWhenOnlyConnectedShow) {
  // A fresh database is inactive, so it is listed only while the connected-only flag is off.
  TManagerDatabase db;
  EXPECT_TRUE(TDBDependRules::IsDatabaseListed(&db, false));
  EXPECT_FALSE(TDBDependRules::IsDatabaseListed(&db, true));
  // The error state outweighs the flag: the same database was listed with false a moment ago.
  db.SetErroneous(true);
  EXPECT_FALSE(TDBDependRules::IsDatabaseListed(&db, false));
  EXPECT_FALSE(TDBDependRules::IsDatabaseListed(nullptr, false));
}

TEST(DBDependRulesTest, CaptionsAndQuestions) {
  EXPECT_EQ(TDBDependRules::ObjectCaption("Procedure", true, "p_one", "shop"),
            "Procedure - [p_one] - [shop]");
  EXPECT_EQ(TDBDependRules::ObjectCaption("Procedure", false, "", "shop"),
            "New Procedure - [shop]");
  // With the first flag off the caption is empty even though the object has a name.
  EXPECT_EQ(TDBDependRules::WindowBarCaption(false, true, "p_one", "Procedure"), "");
  EXPECT_EQ(TDBDependRules::WindowBarCaption(true, false, "", "Procedure"), "New Procedure");
  EXPECT_EQ(TDBDependRules::CloseQuestion("Procedure", true, "p_one", "shop"),
            "Procedure [p_one] - [shop] has been changed. Save changes?");
  // For a new object the question names neither the kind nor the database, although both are
  // passed.
  EXPECT_EQ(TDBDependRules::CloseQuestion("Procedure", false, "", "shop"), "Save changes?");
  // A name with a placeholder is not formatted again.
  EXPECT_EQ(TDBDependRules::SaveBeforeSwitchQuestion("Procedure", "p%1"),
            "Procedure 'p%1' has been changed. Do you wish to save it right now?");
}

TEST_F(DBDependWindowTest, OpensAnObjectWithItsListAndCaption) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_two");
  ASSERT_TRUE(Opened);
  EXPECT_TRUE(Window->IsEditMode());
  EXPECT_EQ(Window->windowTitle(), Window->ObjectTypeName() + " - [p_two] - [shop]");
  EXPECT_EQ(ListTexts(Window->tlcObject()), QStringList({"p_one", "p_two"}));
  EXPECT_EQ(ListTexts(Window->tlcBarObject()), QStringList({"p_one", "p_two"}));
  EXPECT_EQ(Window->tlcObject()->Text(), "p_two");
  EXPECT_EQ(Window->WindowBarButtonCaption(), "p_two");
  Window->show();
  Process();
  EXPECT_TRUE(ClippedTexts(Window).isEmpty()) << ClippedTexts(Window).join('\n').toStdString();
  Shoot(Window, "db-object-window");
  // Opening a known object in a connected database must ask nothing; a message here would have
  // taken the default answer unnoticed.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
}

TEST_F(DBDependWindowTest, TheToolbarObjectListOutlivesToolbarRebuilds) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_one");
  Window->show();
  Process();
  // The guarded pointer turns null if a rebuild deletes the list, so the ASSERT after the loop
  // catches that before the list is used.
  QPointer<TcxTreeListComboBox> list = Window->tlcBarObject();
  for (int i = 0; i < 3; ++i) {
    Window->bmBar1()->Rebuild();
    Process();
  }
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisibleTo(Window));
  EXPECT_EQ(list->Text(), "p_one");
}

TEST_F(DBDependWindowTest, AnUnknownObjectClosesTheWindow) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_missing");
  EXPECT_FALSE(Opened);
  EXPECT_TRUE(Window->CloseWithoutQuestions());
  Process();
  // Both outcomes count as closed: the window may have been deleted by the deferred deletions in
  // Process, or just be hidden.
  EXPECT_TRUE(Window.isNull() || !Window->isVisible());
}

TEST_F(DBDependWindowTest, AnInactiveDatabaseIsConnectedOnlyAfterYes) {
  TMyDatabase *first = Connected("first", Scratch->Name());
  TMyDatabase *second = Register("second", Scratch->Name());
  Open(first, "p_one");
  ASSERT_TRUE(Opened);

  Dialogs.Answers = {mrNo};
  // Declining ends in EAbort, not in a return value, and the window must still be bound to the
  // first database afterwards.
  EXPECT_THROW(Window->SetManagerDatabase(second), EAbort);
  EXPECT_EQ(Window->ManagerDatabase(), first);
  EXPECT_FALSE(second->Active());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  // The question gives the database's name, not its alias "second"; both registrations point at
  // the same scratch database.
  EXPECT_EQ(Dialogs.Shown[0], QString("The database '%1' is not active. Do you wish to connect to "
                                      "this database right now?")
                                  .arg(Scratch->Name()));

  int opened = 0;
  // Replaces the connect step with a counting one, which shows that the window connects through
  // this link, once, and only after Yes. TearDown resets the links.
  DBDependLinks().OpenDatabase = [&](TManagerDatabase *db) {
    ++opened;
    return db->Connect();
  };
  Dialogs.Answers = {mrYes};
  Window->SetManagerDatabase(second);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Window->ManagerDatabase(), second);
  // p_one stays open across the switch, since the scratch database behind both aliases contains
  // it. Only the alias in the caption changes.
  EXPECT_EQ(Window->windowTitle(), Window->ObjectTypeName() + " - [p_one] - [second]");
}

TEST_F(DBDependWindowTest, AFailedConnectionIsShownAndRefused) {
  TMyDatabase *first = Connected("first", Scratch->Name());
  TMyDatabase *offline = RegisterOffline("offline");
  Open(first, "p_one");
  // Two dialogs are expected, so two answers: Yes to the connect question, then OK to the error.
  // The refusal again comes as EAbort and leaves the old binding.
  Dialogs.Answers = {mrYes, mrOk};
  EXPECT_THROW(Window->SetManagerDatabase(offline), EAbort);
  EXPECT_EQ(Window->ManagerDatabase(), first);
  EXPECT_EQ(Dialogs.Shown.size(), 2) << Dialogs.Shown.join('\n').toStdString();
}

TEST_F(DBDependWindowTest, TheComboOffersListedDatabasesSortedAndKeepsTheBoundOne) {
  TMyDatabase *zeta = Connected("zeta", Scratch->Name());
  Register("Alpha", Scratch->Name());
  TMyDatabase *broken = Register("broken", Scratch->Name());
  // An erroneous registration is dropped from the list, while the inactive Alpha stays in it and
  // can be chosen.
  broken->SetErroneous(true);
  Open(zeta, "p_one");
  TAdvancedImageComboBox *combo = Window->icbDatabases();
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts << combo->itemText(i);
  const QString name = Scratch->Name();
  EXPECT_EQ(texts, QStringList({"Alpha [" + name + "]", "zeta [" + name + "]"}));
  EXPECT_EQ(combo->currentText(), "zeta [" + name + "]");
  EXPECT_EQ(combo->ItemImageIndex(0), 1); // inactive
  EXPECT_EQ(combo->ItemImageIndex(1), 0);

  // Declining to connect Alpha shows zeta again.
  Dialogs.Answers = {mrNo};
  // Choosing an entry tries to bind its database, which asks because Alpha is inactive. After No,
  // the combo has to return to the bound database by itself, or it would show one the window does
  // not use.
  combo->setCurrentIndex(0);
  EXPECT_EQ(Window->ManagerDatabase(), zeta);
  EXPECT_EQ(combo->currentText(), "zeta [" + name + "]");
}

TEST_F(DBDependWindowTest, TheDatabaseMenuGroupsByHostWhenAsked) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  TMyDatabase *other = RegisterOffline("other");
  // RegisterOffline sets port 1, which would appear in the host caption. With 3306 the caption is
  // just the address.
  other->SetPort("3306");
  Open(db, "p_one");
  Settings().DBExplorer()->SetShowHosts(true);
  // The menu is filled when it is about to show, so sending the signal builds it without a popup.
  // A changed setting is seen only after the next signal.
  Q_EMIT Window->pmDBList()->Menu()->aboutToShow();
  QStringList captions;
  for (QAction *action : Window->pmDBList()->Menu()->actions())
    captions << action->text();
  // The expected caption follows the sandbox's own port: the bare host for 3306, host and port for
  // another one.
  const QString sandboxHost =
      Sandbox.Host +
      (QString::number(Sandbox.Port) == "3306" ? QString() : ":" + QString::number(Sandbox.Port));
  EXPECT_EQ(captions, QStringList({sandboxHost, "127.0.0.1"}));

  Settings().DBExplorer()->SetShowHosts(false);
  Q_EMIT Window->pmDBList()->Menu()->aboutToShow();
  captions.clear();
  for (QAction *action : Window->pmDBList()->Menu()->actions())
    captions << action->text();
  // Here shop comes before other, so the flat menu is not sorted by caption as the combo box is.
  // The name "other" appears twice because RegisterOffline uses the alias as the database name
  // too.
  EXPECT_EQ(captions, QStringList({"shop [" + Scratch->Name() + "]", "other [other]"}));
}

TEST_F(DBDependWindowTest, F5WithChangesAsksFirst) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_one");
  const QString question = QString("%1 'p_one' has been changed. Do you wish to save it right now?")
                               .arg(Window->ObjectTypeName());
  // One row for each way the question can end: the given answer, whether Compile works, then the
  // expected number of applies and reloads and whether the window still counts as changed. No row
  // expects both an apply and a reload.
  struct TCase {
    int Answer;
    bool CompileSucceeds;
    int Compiles, Refreshes;
    bool StillChanged;
  } cases[] = {
      {mrCancel, true, 0, 0, true}, // keeps everything
      {mrNo, true, 0, 1, false},    // reloads, the edits are gone
      {mrYes, true, 1, 0, false},   // applies
      {mrYes, false, 1, 0, true},   // a failed apply keeps the edits
  };
  for (const TCase &c : cases) {
    // Earlier rows leave the flag and counters in different states, so each round sets them again.
    Window->SetIsObjectChanged(true);
    Window->CompileSucceeds = c.CompileSucceeds;
    Window->Compiles = Window->Refreshes = 0;
    Dialogs.Shown.clear();
    Dialogs.Answers = {c.Answer};
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // The event is on the stack and sendEvent handles it before returning, without taking
    // ownership; a posted event would have to be allocated on the heap.
    QApplication::sendEvent(Window, &key);
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList({question})) << c.Answer;
    EXPECT_EQ(Window->Compiles, c.Compiles) << c.Answer;
    EXPECT_EQ(Window->Refreshes, c.Refreshes) << c.Answer;
    // In the No row the flag is cleared although DoRefreshObject only counts, so the base class
    // drops the edits as part of the reload.
    EXPECT_EQ(Window->IsObjectChanged(), c.StillChanged) << c.Answer;
  }
}

TEST_F(DBDependWindowTest, SwitchingObjectsWithAFailedSaveStaysOnTheObject) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_one");
  Window->SetIsObjectChanged(true);
  Window->CompileSucceeds = false;
  Dialogs.Answers = {mrYes};
  // The list holds p_one and p_two in that order, so index 1 is p_two.
  TTreeListNode *two = Window->tlcObject()->PopupTreeList()->Root()->Items(1);
  Window->tlcObject()->SelectNode(two);
  Process();
  EXPECT_EQ(Window->ObjectName(), "p_one");
  EXPECT_TRUE(Window->IsObjectChanged());
  // Selecting has already put p_two into the list. After the failed save both lists must go back
  // to p_one, or they would name an object the window does not show.
  EXPECT_EQ(Window->tlcObject()->Text(), "p_one");
  EXPECT_EQ(Window->tlcBarObject()->Text(), "p_one");

  Window->CompileSucceeds = true;
  Dialogs.Answers = {mrYes};
  // The node is looked up again instead of reusing the earlier pointer, so the test does not rely
  // on the list having kept its nodes.
  Window->tlcObject()->SelectNode(Window->tlcObject()->PopupTreeList()->Root()->Items(1));
  Process();
  EXPECT_EQ(Window->ObjectName(), "p_two");
  EXPECT_EQ(Window->tlcBarObject()->Text(), "p_two");
}

TEST_F(DBDependWindowTest, CloseQuestions) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_one");
  Window->show();
  // Unchanged: nothing asked.
  EXPECT_TRUE(Window->CloseQuery());
  EXPECT_TRUE(Dialogs.Shown.isEmpty());

  Window->SetIsObjectChanged(true);
  Dialogs.Answers = {mrCancel};
  EXPECT_FALSE(Window->CloseQuery());
  EXPECT_EQ(Dialogs.Shown.value(0),
            Window->ObjectTypeName() + " [p_one] - [shop] has been changed. Save changes?");
  // The window is still changed after Cancel, so the question comes again. Yes with a failing
  // Compile must keep the window open, or the edits would be lost; No then lets it close without
  // saving.
  Dialogs.Answers = {mrYes};
  Window->CompileSucceeds = false;
  EXPECT_FALSE(Window->CloseQuery());
  Dialogs.Answers = {mrNo};
  EXPECT_TRUE(Window->CloseQuery());

  // While the explorer drops the object: No keeps it and the object.
  Dialogs.Shown.clear();
  Window->SetIsDropObj(true);
  Dialogs.Answers = {mrNo};
  EXPECT_FALSE(Window->CloseQuery());
  // Refusing the drop also takes the flag back, which is why it is set again before the Yes case.
  // After Yes it stays set.
  EXPECT_FALSE(Window->IsDropObj());
  EXPECT_EQ(Dialogs.Shown.value(0),
            "The object 'p_one' is being modified! Drop the object nevertheless?");
  Window->SetIsDropObj(true);
  Dialogs.Answers = {mrYes};
  EXPECT_TRUE(Window->CloseQuery());
  EXPECT_TRUE(Window->IsDropObj());
}

TEST_F(DBDependWindowTest, ANewObjectAsksOnlyToSave) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Window = CreateForm<TTestObjectWindow>();
  Window->NewObject("p_new", db);
  EXPECT_FALSE(Window->IsEditMode());
  EXPECT_EQ(Window->windowTitle(), "New " + Window->ObjectTypeName() + " - [shop]");
  EXPECT_FALSE(Window->tlcObject()->isEnabled());
  // This close comes before any change and must ask nothing. The check at the end finds a single
  // question, the one caused by the change.
  EXPECT_TRUE(Window->CloseQuery());
  Window->SetIsObjectChanged(true);
  Dialogs.Answers = {mrNo};
  EXPECT_TRUE(Window->CloseQuery());
  EXPECT_EQ(Dialogs.Shown, QStringList({"Save changes?"}));
}

TEST_F(DBDependWindowTest, AnEditedObjectStoresWhetherItWasOpen) {
  TMyDatabase *db = Connected("my shop", Scratch->Name());
  Open(db, "p_one");
  Window->SaveSettings();
  const QString key = GetServerKind()->GetDBFormsKey() + "\\" + Window->GetSettingsSection(0);
  // The alias holds a space and goes through EscapeRegKeyName before it becomes part of the key
  // path.
  EXPECT_EQ(Window->GetSettingsSection(0), EscapeRegKeyName("my shop") + "\\Procedures");
  TRegistry registry;
  // The second argument keeps OpenKey from creating the key, so success shows that SaveSettings
  // wrote it.
  ASSERT_TRUE(registry.OpenKey(key, false)) << key.toStdString();
  EXPECT_TRUE(registry.ValueExists("IsActive"));
}

TEST_F(DBDependWindowTest, ANewObjectStoresNothing) {
  TMyDatabase *db = Connected("fresh", Scratch->Name());
  Window = CreateForm<TTestObjectWindow>();
  Window->NewObject("p_new", db);
  Window->SaveSettings();
  TRegistry registry;
  // The check is on the alias level, above any section for a kind of object, so nothing at all may
  // have been stored for this database.
  EXPECT_FALSE(registry.OpenKey(GetServerKind()->GetDBFormsKey() + "\\fresh", false));
}

TEST_F(DBDependWindowTest, ChangesElsewhereRefreshTheWindowOfThatObject) {
  TMyDatabase *db = Connected("shop", Scratch->Name());
  Open(db, "p_one");
  const int before = Window->Refreshes;
  // Three notices of the same kind: another name is ignored, the window's own notice is ignored so
  // that it does not reload after its own change, and only the one for p_one from elsewhere
  // reloads.
  Window->NeedRefresh("p_two", QString(), QString(), nullptr, -1, 8);
  EXPECT_EQ(Window->Refreshes, before);
  Window->NeedRefresh("p_one", QString(), QString(), Window, -1, 8);
  EXPECT_EQ(Window->Refreshes, before);
  Window->NeedRefresh("p_one", QString(), QString(), nullptr, -1, 8);
  EXPECT_EQ(Window->Refreshes, before + 1);
}

namespace {

class TTestTool : public TfmBaseDBDependTool {
public:
  using TfmBaseDBDependTool::TfmBaseDBDependTool;
  int ObjectType() const override { return 10; }
  bool Compile() override { return true; }
};

// Kind 3 makes the test's tool window.
class TToolFactory : public TMyClassFactory {
public:
  QObject *CreateToolObject(int Kind, QObject *) override {
    return Kind == 3 ? new TTestTool : nullptr;
  }
  // Has to answer for the same kinds as CreateToolObject. TTestTool has no Q_OBJECT, so this is
  // the meta object of its base class, and a match by class means that base class.
  const QMetaObject *ToolFormClass(int Kind) override {
    return Kind == 3 ? &TTestTool::staticMetaObject : nullptr;
  }
};

} // namespace

TEST_F(DBDependWindowTest, ToolWindowsAreReusedUnlessANewOneIsAsked) {
  TToolFactory factory;
  SetClassFactory(&factory);
  TMyDatabase *db = Connected("shop", Scratch->Name());
  // The first call passes no database and gets this one through the CurrentDatabase hook of the
  // fixture.
  FCurrent = db;
  QPointer<QWidget> first = OpenToolWindowEx(3, 0, nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(qobject_cast<TfmBaseChild *>(first)->ManagerDatabase(), db);
  // With 0 as the second argument an open window of the kind is returned; with 1 below, another
  // one is made.
  EXPECT_EQ(OpenToolWindowEx(3, 0, db), first);
  QPointer<QWidget> second = OpenToolWindowEx(3, 1, db);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // The wish for a new window applies to that one call and is not left set on the window it made.
  EXPECT_FALSE(qobject_cast<TfmBaseDBDepend *>(second.data())->ForceNew());
  // A tool window stores its settings without an object.
  auto *tool = qobject_cast<TfmBaseDBDepend *>(first.data());
  tool->SaveSettings();
  TRegistry registry;
  EXPECT_TRUE(registry.OpenKey(tool->GetSettingsKey() + "\\" + tool->GetSettingsSection(0), false));
  // Both windows are freed here, because TearDown knows only the object window and goes on to
  // disconnect the database they are bound to.
  for (QWidget *w : {first.data(), second.data()})
    qobject_cast<TfmBaseChild *>(w)->Free();
  // The factory is a local object, so its pointer must be withdrawn before the test returns.
  SetClassFactory(nullptr);
}

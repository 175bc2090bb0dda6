// A registration unregistered in the explorer while a wizard that offers
// it as a choice stays open: the wizard no longer takes it for a database.

#include "tests/app/ProgramTestSupport.h"

#include "admin/fuTableBackup.h"
#include "admin/fuTableWizard.h"
#include "objecteditors/SetTableEngineF.h"
#include "platform/ui/PageControl.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "shell/AdvancedImageComboBox.h"
#include "platform/ui/TreeList.h"
#include "wizards/compare/CopyDatabaseF.h"
#include "wizards/compare/DBComparerF.h"
#include "wizards/compare/ExtractMetadataF.h"

#include <QAction>
#include <QComboBox>

#include <functional>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// Answers the program's questions by the start of their text; writes down
// every question asked.
struct TAnswers {
  // The start of a question's text and the result to answer with. The first match wins, so a
  // longer start must stand before a shorter one it begins with. The hook reads the list at each
  // question, so it can be filled after construction.
  QList<QPair<QString, int>> Rules;
  QStringList Asked;
  TAnswers() {
    // The hook keeps a pointer to this object, so the object must stay in place until its
    // destructor takes the hook away.
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      const QString text = form ? form->Model().Message : dialog->windowTitle();
      Asked << text;
      // A question without a rule is cancelled, so an unexpected one neither gets a yes nor stops
      // the test.
      int result = mrCancel;
      for (const auto &rule : Rules)
        if (text.startsWith(rule.first)) {
          result = rule.second;
          break;
        }
      // Queued, so that the hook returns first and the dialog is ended from the event loop. The
      // result is captured by value because the local is gone by then.
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  ~TAnswers() { SetDialogRunHook(nullptr); }
};

class UnregisteredChoice : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE big (id INT PRIMARY KEY)"); }

  // The one wizard of the class shown now.
  template <class T> static TfmWizard *Only() {
    // None or several shown gives null, so a test fails at its check instead of working on the
    // wrong window.
    const QList<T *> shown = ShownWindows<T>();
    return shown.size() == 1 ? shown.first() : nullptr;
  }
  // Confirms that the unregistering really took place, since a cancelled question would leave the
  // alias in the list.
  static bool Registered(const QString &alias) {
    auto *databases = GetServerKind()->Repository()->Databases();
    for (int i = 0; i < databases->Count(); ++i)
      if (databases->GetItems(i)->Alias() == alias)
        return true;
    return false;
  }
  static void Focus(TfmBaseDBExplorer *explorer, TTreeListNode *node) {
    explorer->MainTree()->SetFocusedNode(node);
    // Unregister reads the action's enabled state right after this, so the actions are brought up
    // to date for the new node here.
    explorer->UpdateActions();
  }
  // The explorer's Unregister Database on the database's node.
  static void Unregister(TfmBaseDBExplorer *explorer, TManagerDatabase *db) {
    TTreeListNode *node = explorer->GetDBRootNode(explorer->MainTree(), db);
    ASSERT_NE(node, nullptr);
    Focus(explorer, node);
    QAction *unregister = explorer->Action(QStringLiteral("aUnregisterDb"));
    // Triggering a disabled action does nothing, so this would otherwise show only later, as a
    // registration still there.
    ASSERT_TRUE(unregister && unregister->isEnabled());
    unregister->trigger();
    QCoreApplication::processEvents();
  }
};

} // namespace

// A wizard of the main window's commands with a database chosen among the
// registered ones; that database, not connected, is unregistered in the
// explorer while the wizard stays open. The wizard no longer takes it for
// its choice: Next stays on the page, and the window closes soundly.
TEST_F(UnregisteredChoice, ADatabaseUnregisteredWhileAWizardOffersItIsNoLongerAChoice) {
  struct Case {
    const char *Command;
    // The wizard the command shows; the combo that offers the database, on
    // the first page or (compare's target) the second; the wizard's choice.
    std::function<TfmWizard *()> Shown;
    std::function<QComboBox *(TfmWizard *)> Picker;
    // Null where the case does not read the wizard's choice; such a case rests on Next staying on
    // the page.
    std::function<TManagerDatabase *(TfmWizard *)> Chosen;
    // Next is pressed once before the picker is used.
    bool OnSecondPage;
  };
  const Case cases[] = {
      {"aDBCompare", [] { return Only<TfmDBComparer>(); },
       [](TfmWizard *w) { return qobject_cast<TfmDBComparer *>(w)->cbTargetDatabase(); },
       [](TfmWizard *w) { return qobject_cast<TfmDBComparer *>(w)->TargetDatabase(); }, true},
      {"aTransferDB", [] { return Only<TfmCopyDB>(); },
       [](TfmWizard *w) { return qobject_cast<TfmCopyDB *>(w)->cbSourceDB(); },
       [](TfmWizard *w) { return qobject_cast<TfmCopyDB *>(w)->SourceRegistration(); }, false},
      {"aExtractMetaData", [] { return Only<TfmExtractMetadata>(); },
       [](TfmWizard *w) { return qobject_cast<TfmExtractMetadata *>(w)->cbSourceDB(); }, nullptr,
       false},
      {"aAnalyze", [] { return Only<TfmTableWizard>(); },
       [](TfmWizard *w) { return qobject_cast<TfmTableWizard *>(w)->cbDatabases(); }, nullptr,
       false},
      {"aBackup", [] { return Only<TfmTableBackup>(); },
       [](TfmWizard *w) { return qobject_cast<TfmTableBackup *>(w)->cbDatabases(); }, nullptr,
       false},
      {"aChangeTableEngine", [] { return Only<TfmSetTableEngine>(); },
       [](TfmWizard *w) { return qobject_cast<TfmSetTableEngine *>(w)->cbDatabase(); },
       [](TfmWizard *w) -> TManagerDatabase * {
         return qobject_cast<TfmSetTableEngine *>(w)->Database();
       },
       true},
  };
  // A second database, so that the registration to be removed differs from the connected one. One
  // serves all cases, as only its registration goes away each time.
  ScratchDatabase other(Sandbox);
  ASSERT_EQ(other.Exec("CREATE TABLE big (id INT PRIMARY KEY)"), QString());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Command);
    // Made anew for each case, so that the questions written down belong to that case alone.
    TAnswers answers;
    answers.Rules = {{QStringLiteral("Unregister database"), mrYes}};
    StartProgram([&](TfmMain *main) {
      main->show();
      TMyDatabase *src = RegisterConnected(QStringLiteral("src"), Sandbox, *Scratch);
      ASSERT_NE(src, nullptr);
      TMyDatabase *gone = RegisterConnected(QStringLiteral("gone"), Sandbox, other);
      ASSERT_NE(gone, nullptr);
      // Disconnected but still registered, which is the state in which the wizards are to offer
      // it.
      gone->Disconnect();
      TfmBaseDBExplorer *explorer = DBExplorer();
      ASSERT_NE(explorer, nullptr);
      main->TimerTimer();
      ASSERT_TRUE(explorer->OpenDatabase(src, false));
      // The command starts from the connected database, so the other one has to be picked by hand
      // below.
      Focus(explorer, explorer->GetDBRootNode(explorer->MainTree(), src));
      auto *command = main->findChild<QAction *>(QLatin1String(c.Command));
      ASSERT_TRUE(command);
      // The timer's work is run by hand, so that the command's state follows the focused node
      // without a wait.
      main->TimerTimer();
      ASSERT_TRUE(command->isEnabled());
      command->trigger();
      QCoreApplication::processEvents();
      // Turns null when the wizard is destroyed, which is checked both after the unregistering and
      // after the close.
      QPointer<TfmWizard> w = c.Shown();
      ASSERT_TRUE(w);
      if (c.OnSecondPage) {
        w->aNext()->trigger();
        QCoreApplication::processEvents();
      }
      // Taken after the optional Next, so it is the page with the picker that must still be active
      // at the end.
      TTabSheet *page = w->pcWizard()->ActivePage();
      QComboBox *picker = c.Picker(w);
      // The item is looked up as a QObject pointer in the combo's data; an image combo is searched
      // through its own item values instead. When neither finds it, the index stays -1 and the
      // check below fails.
      int at = picker->findData(QVariant::fromValue<QObject *>(gone));
      if (auto *images = qobject_cast<TAdvancedImageComboBox *>(picker))
        for (int i = 0; i < images->count(); ++i)
          if (images->ItemValue(i).value<QObject *>() == gone)
            at = i;
      ASSERT_GE(at, 0);
      picker->setCurrentIndex(at);
      QCoreApplication::processEvents();
      if (c.Chosen) {
        // Without this, a null choice at the end would prove nothing, as the wizard might never
        // have taken the database.
        ASSERT_EQ(c.Chosen(w), gone);
      }

      // A failed ASSERT inside the helper only leaves the helper; this wrapper ends the case as
      // well. The pointer gone is not used after this call, since nothing here keeps the
      // registration alive.
      ASSERT_NO_FATAL_FAILURE(Unregister(explorer, gone));
      ASSERT_FALSE(Registered(QStringLiteral("gone"))) << answers.Asked.join(u'\n').toStdString();

      ASSERT_TRUE(w);
      // These calls make the wizard work out its caption and buttons with the picked registration
      // gone, before Next is tried.
      if (auto *threaded = qobject_cast<TfmThreadedWizard *>(w))
        threaded->FormatCaption();
      w->UpdateButtons();
      w->aNext()->trigger();
      QCoreApplication::processEvents();
      // Holds both when Next is disabled, as its trigger then does nothing, and when it runs but
      // refuses to move on.
      EXPECT_EQ(w->pcWizard()->ActivePage(), page);
      if (c.Chosen) {
        EXPECT_EQ(c.Chosen(w), nullptr);
      }
      w->close();
      QCoreApplication::processEvents();
      // processEvents may leave a deleteLater pending, so deferred deletes are sent by hand before
      // the pointer is checked.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(w.isNull());
    });
  }
}

// An SQL editor's database box lists the registrations it was filled with;
// another one, unregistered in the explorer meanwhile, is no choice there:
// the editor stays on its own database.
TEST_F(UnregisteredChoice, ADatabaseUnregisteredMeanwhileIsNoChoiceInAnEditorsDatabaseBox) {
  ScratchDatabase other(Sandbox);
  TAnswers answers;
  answers.Rules = {{QStringLiteral("Unregister database"), mrYes}};
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *src = RegisterConnected(QStringLiteral("src"), Sandbox, *Scratch);
    ASSERT_NE(src, nullptr);
    TMyDatabase *gone = RegisterConnected(QStringLiteral("gone"), Sandbox, other);
    ASSERT_NE(gone, nullptr);
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    main->TimerTimer();
    ASSERT_TRUE(explorer->OpenDatabase(src, false));
    ASSERT_TRUE(explorer->OpenDatabase(gone, false));
    // Both databases are open here, so the focus goes back to src to make the new editor start on
    // it.
    Focus(explorer, explorer->GetDBRootNode(explorer->MainTree(), src));
    auto *command = main->findChild<QAction *>(QStringLiteral("aNewSQLEditor"));
    ASSERT_TRUE(command);
    main->TimerTimer();
    command->trigger();
    QCoreApplication::processEvents();
    const QList<TfmBaseSQLEditor *> editors = ShownWindows<TfmBaseSQLEditor>();
    ASSERT_EQ(editors.size(), 1);
    QPointer<TfmBaseSQLEditor> editor = editors.first();
    ASSERT_EQ(editor->ManagerDatabase(), src);
    TAdvancedImageComboBox *box = editor->icbDatabases();
    // The list is opened and closed as a user would do it, before its items are searched.
    box->showPopup();
    QCoreApplication::processEvents();
    box->hidePopup();
    int at = -1;
    for (int i = 0; i < box->count(); ++i)
      if (box->ItemValue(i).value<QObject *>() == gone)
        at = i;
    ASSERT_GE(at, 0);

    ASSERT_NO_FATAL_FAILURE(Unregister(explorer, gone));
    ASSERT_FALSE(Registered(QStringLiteral("gone"))) << answers.Asked.join(u'\n').toStdString();
    ASSERT_TRUE(editor);

    // Picks by the index found before the unregistering, so the choice falls on the entry the box
    // held for the removed registration.
    box->setCurrentIndex(at);
    QCoreApplication::processEvents();
    // The editor must neither switch to the removed registration nor lose the database it had.
    EXPECT_EQ(editor->ManagerDatabase(), src);
    editor->close();
    QCoreApplication::processEvents();
  });
}

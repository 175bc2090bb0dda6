// A registration unregistered in the explorer while a wizard that offers
// it as a choice stays open: the wizard no longer takes it for a database.

#include "tests/app/ProgramTestSupport.h"

#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "wizards/compare/DBComparerF.h"

#include <QAction>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// Answers the program's questions by the start of their text; writes down
// every question asked.
struct TAnswers {
  QList<QPair<QString, int>> Rules;
  QStringList Asked;
  TAnswers() {
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      const QString text = form ? form->Model().Message : dialog->windowTitle();
      Asked << text;
      int result = mrCancel;
      for (const auto &rule : Rules)
        if (text.startsWith(rule.first)) {
          result = rule.second;
          break;
        }
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  ~TAnswers() { SetDialogRunHook(nullptr); }
};

class UnregisteredChoice : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE big (id INT PRIMARY KEY)"); }

  static void Focus(TfmBaseDBExplorer *explorer, TTreeListNode *node) {
    explorer->MainTree()->SetFocusedNode(node);
    explorer->UpdateActions();
  }
};

} // namespace

// Compare Databases from the main window's command, its target chosen
// among the registered databases; the target, not connected, is
// unregistered in the explorer while the wizard stays open. The wizard no
// longer takes it for its target: Next waits for another choice, and the
// window closes soundly.
TEST_F(UnregisteredChoice, ATargetUnregisteredWhileTheComparerIsOpenIsNoLongerAChoice) {
  ScratchDatabase other(Sandbox);
  ASSERT_EQ(other.Exec("CREATE TABLE big (id INT PRIMARY KEY)"), QString());
  TAnswers answers;
  answers.Rules = {{QStringLiteral("Unregister database"), mrYes}};
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *src = RegisterConnected(QStringLiteral("src"), Sandbox, *Scratch);
    ASSERT_NE(src, nullptr);
    TMyDatabase *tgt = RegisterConnected(QStringLiteral("tgt"), Sandbox, other);
    ASSERT_NE(tgt, nullptr);
    tgt->Disconnect();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    main->TimerTimer();
    ASSERT_TRUE(explorer->OpenDatabase(src, false));
    Focus(explorer, explorer->GetDBRootNode(explorer->MainTree(), src));
    auto *compare = main->findChild<QAction *>(QStringLiteral("aDBCompare"));
    ASSERT_TRUE(compare);
    main->TimerTimer();
    ASSERT_TRUE(compare->isEnabled());
    compare->trigger();
    QCoreApplication::processEvents();
    const QList<TfmDBComparer *> shown = ShownWindows<TfmDBComparer>();
    ASSERT_EQ(shown.size(), 1);
    QPointer<TfmDBComparer> w = shown.first();
    ASSERT_EQ(w->SourceDatabase(), src);
    w->aNext()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTargetDatabase());
    const int at = w->cbTargetDatabase()->findData(QVariant::fromValue<QObject *>(tgt));
    ASSERT_GE(at, 0);
    w->cbTargetDatabase()->setCurrentIndex(at);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->TargetDatabase(), tgt);

    TTreeListNode *node = explorer->GetDBRootNode(explorer->MainTree(), tgt);
    ASSERT_NE(node, nullptr);
    Focus(explorer, node);
    QAction *unregister = explorer->Action(QStringLiteral("aUnregisterDb"));
    ASSERT_TRUE(unregister && unregister->isEnabled());
    unregister->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(GetServerKind()->Repository()->Databases()->Count(), 1)
        << answers.Asked.join(u'\n').toStdString();

    ASSERT_TRUE(w);
    w->FormatCaption();
    w->UpdateButtons();
    EXPECT_FALSE(w->aNext()->isEnabled());
    w->aNext()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsTargetDatabase());
    EXPECT_EQ(w->TargetDatabase(), nullptr);
    EXPECT_EQ(w->SourceDatabase(), src);
    w->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
  });
}

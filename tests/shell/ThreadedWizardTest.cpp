#include "MainTestSupport.h"

#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "shell/ThreadedWizardF.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include <deque>

namespace {

// What the test lets the wizard's thread do: one step per release.
struct TStepGate {
  QSemaphore Go;
  std::atomic<int> Done{0};
  int Steps = 3;
  int FailingStep = -1;
  // The thread finishes the step it waits for even when told to stop.
  bool Stubborn = false;
  std::atomic<int> Posted{0};
  // The steps the thread has begun (it waits for their release).
  std::atomic<int> Begun{0};
};

constexpr int StepDoneEvent = QEvent::User + 700;

class TTestWizardThread : public TWizardThread {
public:
  TTestWizardThread(TfmThreadedWizard *wizard, QObject *progress, TStepGate *gate)
      : TWizardThread(wizard, progress), FGate(gate) {}

protected:
  void Execute() override {
    for (int i = 0; i < FGate->Steps; ++i) {
      PauseIfNeed();
      if (Terminated())
        return;
      ++FGate->Begun;
      while (!FGate->Go.tryAcquire(1, 5))
        if (Terminated() && !FGate->Stubborn)
          return;
      if (i == FGate->FailingStep)
        Wizard()->SetFinishedWithErrors(true);
      ++FGate->Done;
      QCoreApplication::postEvent(ProgressHWND(), new QEvent(QEvent::Type(StepDoneEvent)));
    }
  }

private:
  TStepGate *FGate;
};

// Counts the thread's progress where it arrives: on the main thread.
class TProgressReceiver : public QObject {
public:
  using QObject::QObject;
  bool event(QEvent *e) override {
    if (e->type() != StepDoneEvent)
      return QObject::event(e);
    ++Received;
    OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
    return true;
  }
  int Received = 0;
  bool OnMainThread = true;
};

class TfmTestThreadedWizard : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmTestThreadedWizard(bool finishOnNext = true)
      : Progress(new TProgressReceiver(this)), FFinishOnNext(finishOnNext) {
    Middle = AddPage(QStringLiteral("Settings"), QStringLiteral("tsSettings"));
  }
  bool FinishOnNextButton() const override { return FFinishOnNext; }
  int IconIndex() const override { return -1; }
  void GetWizardCaption(QString &caption) const override {
    caption = QStringLiteral("Test Wizard");
  }
  TWizardThread *CreateWizardThread() override {
    ++Created;
    return new TTestWizardThread(this, Progress, &Gate);
  }
  bool BeforeStoppingThread() override {
    ++BeforeStopping;
    return StopReaches;
  }

  TStepGate Gate;
  TTabSheet *Middle;
  int Created = 0;
  int BeforeStopping = 0;
  // Whether the stop cuts the statement under way short.
  bool StopReaches = true;
  TProgressReceiver *Progress;

private:
  bool FFinishOnNext;
};

// Answers the questions in order; an answer may first do something while
// its question is open (the run is paused then).
struct TQuestions {
  struct TAnswer {
    int Result;
    std::function<void()> While;
  };
  std::deque<TAnswer> Answers;
  QStringList Asked;
  TQuestions() {
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Asked << (form ? form->Model().Message : dialog->windowTitle());
      TAnswer answer{mrNo, nullptr};
      if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
      }
      if (answer.While)
        answer.While();
      const int result = answer.Result;
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  ~TQuestions() { SetDialogRunHook(nullptr); }
};

const QString sStopQuestion = QStringLiteral("Do you really want to stop processing?");
const QString sAgainQuestion = QStringLiteral("Do you wish to start the process again?");

using tessaly::test::WaitUntil;

class ThreadedWizardTest : public MainWindowEnv {
protected:
  TfmTestThreadedWizard *Make(bool finishOnNext = true) {
    auto *wizard = CreateForm<TfmTestThreadedWizard>(finishOnNext);
    wizard->show();
    wizard->pcWizard()->SetActivePage(wizard->tsFinish());
    return wizard;
  }
  static void Run(TfmTestThreadedWizard *wizard) { wizard->aReady()->trigger(); }
  static bool Ended(TfmTestThreadedWizard *wizard) { return wizard->ThreadTerminatedFlag(); }
};

} // namespace

TEST_F(ThreadedWizardTest, OnlyACleanRunClosesTheWizardWhenAsked) {
  struct TCase {
    const char *Name;
    int FailingStep;
    bool StopByUser;
    bool Closes;
  };
  for (const TCase &c : {TCase{"clean", -1, false, true}, TCase{"with errors", 1, false, false},
                         TCase{"stopped", -1, true, false}}) {
    SCOPED_TRACE(c.Name);
    TQuestions questions;
    QPointer<TfmTestThreadedWizard> wizard = Make();
    wizard->cbCloseWizard()->setChecked(true);
    wizard->Gate.FailingStep = c.FailingStep;
    Run(wizard);
    if (c.StopByUser) {
      questions.Answers.push_back({mrYes, nullptr});
      wizard->aStop()->trigger();
      EXPECT_EQ(wizard->aStop()->text(), QStringLiteral("Stopping..."));
      EXPECT_EQ(wizard->BeforeStopping, 1);
    } else {
      wizard->Gate.Go.release(3);
    }
    ASSERT_TRUE(WaitUntil([&] { return !wizard || Ended(wizard); }));
    ProcessEvents();
    ProcessEvents();
    if (c.Closes) {
      EXPECT_TRUE(wizard.isNull());
      continue;
    }
    ASSERT_FALSE(wizard.isNull());
    EXPECT_EQ(wizard->buCancel()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(wizard->buCancel()->isEnabled());
    EXPECT_EQ(wizard->buNext()->Action(), wizard->aReady());
    EXPECT_EQ(wizard->FinishedWithErrors(), c.FailingStep >= 0);
    EXPECT_EQ(wizard->ThreadStopped(), c.StopByUser);
    wizard->Free();
  }
}

TEST_F(ThreadedWizardTest, NoToTheStopQuestionResumesWhereTheRunPaused) {
  TQuestions questions;
  auto *wizard = Make();
  Run(wizard);
  wizard->Gate.Go.release(1);
  // The stop comes while the second step is under way.
  ASSERT_TRUE(WaitUntil([&] { return wizard->Gate.Begun == 2; }));
  int doneWhilePaused = -1;
  questions.Answers.push_back({mrNo, [&] {
                                 // The step under way ends, then the thread waits.
                                 wizard->Gate.Go.release(1);
                                 WaitUntil([&] { return wizard->Thread()->WaitingAtPause(); });
                                 doneWhilePaused = wizard->Gate.Done;
                               }});
  wizard->aStop()->trigger();
  EXPECT_EQ(questions.Asked, QStringList{sStopQuestion});
  EXPECT_EQ(doneWhilePaused, 2);
  EXPECT_FALSE(wizard->Thread()->InternalPause());
  EXPECT_TRUE(wizard->IsProcessRunning());
  wizard->Gate.Go.release(1);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  EXPECT_EQ(wizard->Gate.Done, 3);
  EXPECT_FALSE(wizard->ThreadStopped());
  EXPECT_EQ(wizard->BeforeStopping, 0);
  ProcessEvents();
  EXPECT_EQ(wizard->Progress->Received, 3);
  EXPECT_TRUE(wizard->Progress->OnMainThread);
  wizard->Free();
}

TEST_F(ThreadedWizardTest, ClosingDuringARunAsksAndYesWaitsForTheThread) {
  TQuestions questions;
  QPointer<TfmTestThreadedWizard> wizard = Make();
  Run(wizard);
  questions.Answers.push_back({mrNo, nullptr});
  EXPECT_FALSE(wizard->close());
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_TRUE(wizard->IsProcessRunning());
  questions.Answers.push_back({mrYes, nullptr});
  QPointer<TWizardThread> thread = wizard->Thread();
  EXPECT_TRUE(wizard->close());
  EXPECT_EQ(questions.Asked, (QStringList{sStopQuestion, sStopQuestion}));
  EXPECT_TRUE(thread.isNull() || thread->isFinished());
  ProcessEvents();
  EXPECT_TRUE(wizard.isNull());
}

TEST_F(ThreadedWizardTest, ASecondCloseWhileStoppingIsRefusedUntilTheThreadEnded) {
  TQuestions questions;
  QPointer<TfmTestThreadedWizard> wizard = Make();
  wizard->Gate.Stubborn = true; // the step under way still ends
  Run(wizard);
  ASSERT_TRUE(WaitUntil([&] { return wizard->Gate.Begun == 1; }));
  questions.Answers.push_back({mrYes, nullptr});
  wizard->aStop()->trigger();
  EXPECT_TRUE(wizard->Thread()->Terminated());
  EXPECT_FALSE(wizard->CanStop());
  EXPECT_FALSE(wizard->close());
  EXPECT_EQ(questions.Asked.size(), 1); // no second question
  wizard->Gate.Go.release(1);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  EXPECT_TRUE(wizard->close());
  ProcessEvents();
  EXPECT_TRUE(wizard.isNull());
}

// Closing during a run stops it as Stop does (the statement under way cut
// short) before the window waits for the thread. A stop that could not cut
// the statement short, by Stop or by closing, leaves the window open with
// Stop pressable again; the run still stops after its statement.
TEST_F(ThreadedWizardTest, ClosingStopsTheRunAsStopDoesAndAStopThatFailedCanBeTriedAgain) {
  enum TWay { ByStop, ByClose };
  for (const TWay way : {ByStop, ByClose}) {
    SCOPED_TRACE(way == ByStop ? "stop" : "close");
    TQuestions questions;
    QPointer<TfmTestThreadedWizard> wizard = Make();
    wizard->Gate.Stubborn = true; // the step under way still ends
    wizard->StopReaches = false;
    Run(wizard);
    // The stop comes while the step is under way, not before it began.
    ASSERT_TRUE(WaitUntil([&] { return wizard->Gate.Begun == 1; }));
    // A window that waited for the thread would wait for ever: the step is
    // let go after a while, so that the test fails rather than hangs.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [wizard] {
      if (wizard)
        wizard->Gate.Go.release(1);
    });
    guard.start(30000);
    questions.Answers.push_back({mrYes, nullptr});
    if (way == ByStop)
      wizard->aStop()->trigger();
    else
      EXPECT_FALSE(wizard->close());
    ASSERT_TRUE(guard.isActive());
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->BeforeStopping, 1);
    EXPECT_TRUE(wizard->ThreadStopped());
    EXPECT_TRUE(wizard->IsProcessRunning());
    EXPECT_TRUE(wizard->CanStop());
    EXPECT_TRUE(wizard->aStop()->isEnabled());
    EXPECT_EQ(wizard->aStop()->text(), QStringLiteral("Stop"));
    // Tried again, the stop reaches the statement: closing now waits for
    // the thread and the window goes.
    wizard->StopReaches = true;
    questions.Answers.push_back({mrYes, nullptr});
    QPointer<TWizardThread> thread = wizard->Thread();
    wizard->Gate.Go.release(1);
    EXPECT_TRUE(wizard->close());
    EXPECT_EQ(wizard->BeforeStopping, 2);
    EXPECT_EQ(questions.Asked, (QStringList{sStopQuestion, sStopQuestion}));
    // The window closes once the run has ended: the thread's end may have
    // come while the question was open, and the window's end frees the
    // thread (waiting for the last moments of its exit).
    EXPECT_TRUE(wizard->ThreadTerminatedFlag());
    ProcessEvents();
    EXPECT_TRUE(wizard.isNull());
    EXPECT_TRUE(thread.isNull());
  }
}

TEST_F(ThreadedWizardTest, WhileRunningOnlyStopIsEnabled) {
  TQuestions questions;
  auto *wizard = Make();
  wizard->pcWizard()->SetActivePage(wizard->Middle);
  wizard->pcWizard()->SetActivePage(wizard->tsFinish());
  Run(wizard);
  wizard->UpdateActions();
  EXPECT_FALSE(wizard->aBack()->isEnabled());
  EXPECT_FALSE(wizard->aNext()->isEnabled());
  EXPECT_FALSE(wizard->aReady()->isEnabled());
  EXPECT_FALSE(wizard->buCancel()->isEnabled());
  EXPECT_FALSE(wizard->bTemplates()->isEnabled());
  EXPECT_TRUE(wizard->aStop()->isEnabled());
  // The run button is the Stop button now.
  EXPECT_EQ(wizard->buNext()->Action(), wizard->aStop());
  EXPECT_EQ(wizard->buNext()->text(), QStringLiteral("Stop"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(wizard, QStringLiteral("ThreadedWizardRunning")));
  wizard->Gate.Go.release(3);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  wizard->UpdateActions();
  EXPECT_TRUE(wizard->aBack()->isEnabled());
  EXPECT_TRUE(wizard->aReady()->isEnabled());
  EXPECT_FALSE(wizard->aStop()->isEnabled());
  EXPECT_TRUE(wizard->buCancel()->isEnabled());
  EXPECT_TRUE(wizard->bTemplates()->isEnabled());
  wizard->Free();
}

TEST_F(ThreadedWizardTest, RunningAgainAsksUnlessThePageChangedAndFreesTheFirstThread) {
  TQuestions questions;
  auto *wizard = Make();
  Run(wizard);
  wizard->Gate.Go.release(3);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  QPointer<TWizardThread> first = wizard->Thread();
  questions.Answers.push_back({mrNo, nullptr});
  Run(wizard);
  EXPECT_EQ(questions.Asked, QStringList{sAgainQuestion});
  EXPECT_EQ(wizard->Created, 1);
  questions.Answers.push_back({mrYes, nullptr});
  Run(wizard);
  EXPECT_EQ(wizard->Created, 2);
  EXPECT_TRUE(first.isNull());
  wizard->Gate.Go.release(3);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  // A page change in between: no question.
  wizard->GoBack();
  wizard->GoNext();
  questions.Asked.clear();
  Run(wizard);
  EXPECT_TRUE(questions.Asked.isEmpty());
  EXPECT_EQ(wizard->Created, 3);
  wizard->Gate.Go.release(3);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  wizard->Free();
}

TEST_F(ThreadedWizardTest, RunOnAMiddlePageOfAFinishButtonWizardShowsTheFinishPageFirst) {
  TQuestions questions;
  auto *wizard = Make(false);
  wizard->pcWizard()->SetActivePage(wizard->Middle);
  Run(wizard);
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsFinish());
  EXPECT_EQ(wizard->Created, 1);
  EXPECT_EQ(wizard->buFinish()->Action(), wizard->aStop());
  wizard->Gate.Go.release(3);
  ASSERT_TRUE(WaitUntil([&] { return Ended(wizard); }));
  EXPECT_EQ(wizard->buFinish()->Action(), wizard->aReady());
  wizard->Free();
}

TEST_F(ThreadedWizardTest, TheThreadAsksForTheLoginOfANotConnectedDatabase) {
  TMyDatabase *db = Register(QStringLiteral("prompted"));
  db->SetLogin(QStringLiteral("stored"));
  db->SetLoginPrompt(true);
  auto *wizard = CreateForm<TfmTestThreadedWizard>();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    int asked = 0;
    MainEntryPoints().DatabaseLoginPrompt = [&](TMetaDatabase *database, QString &login,
                                                QString &password) {
      ++asked;
      EXPECT_NE(database, db); // the thread's own copy is asked for
      EXPECT_EQ(login, QStringLiteral("stored"));
      login = QStringLiteral("entered");
      password = QStringLiteral("secret");
      return ok;
    };
    TTestWizardThread thread(wizard, wizard->Progress, &wizard->Gate);
    thread.SetManagerDatabase(db);
    EXPECT_EQ(asked, 1);
    if (!ok) {
      EXPECT_EQ(thread.ManagerDatabase(), nullptr);
      continue;
    }
    ASSERT_NE(thread.ManagerDatabase(), nullptr);
    EXPECT_NE(thread.ManagerDatabase(), db);
    EXPECT_EQ(thread.ManagerDatabase()->Alias(), QStringLiteral("prompted"));
    EXPECT_EQ(thread.ManagerDatabase()->Login(), QStringLiteral("entered"));
    EXPECT_FALSE(thread.ManagerDatabase()->LoginPrompt());
    EXPECT_EQ(thread.ManagerDatabase()->thread(), &thread);
    // The registration itself is as it was.
    EXPECT_EQ(db->Login(), QStringLiteral("stored"));
    EXPECT_TRUE(db->LoginPrompt());
  }
  wizard->Free();
}

namespace {

// Works on its own copy of the wizard's registration: connects it, makes a
// table of its own session and waits until the test lets it end.
class TSessionThread : public TWizardThread {
public:
  using TWizardThread::TWizardThread;
  QSemaphore Go;
  std::atomic<bool> Ready{false};
  QString Error;
  bool Worked = false;

protected:
  void Execute() override {
    try {
      if (!ManagerDatabase()->Connect())
        throw Exception(QStringLiteral("no connection"));
      ManagerDatabase()->ExecBatch(QStringLiteral(
          "CREATE TEMPORARY TABLE tmp_wizard (x INT); INSERT INTO tmp_wizard VALUES (1)"));
      Worked = true;
    } catch (const Exception &e) {
      Error = e.Message();
    }
    Ready = true;
    Go.acquire();
    ManagerDatabase()->Disconnect();
  }
};

} // namespace

TEST_F(ThreadedWizardTest, TheThreadWorksOnItsOwnSessionOfAConnectedDatabase) {
  tessaly::test::MySqlServer server;
  QString whyNot;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(server, whyNot)) << whyNot.toStdString();
  tessaly::test::ScratchDatabase scratch(server);
  TMyDatabase *db = Register(QStringLiteral("sandbox"), server.Host, QString::number(server.Port));
  db->SetName(scratch.Name());
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  ASSERT_TRUE(db->Connect());
  db->SetLoginPrompt(true); // asked at the next connection
  int asked = 0;
  MainEntryPoints().DatabaseLoginPrompt = [&](TMetaDatabase *, QString &, QString &) {
    ++asked;
    return false;
  };
  auto *wizard = CreateForm<TfmTestThreadedWizard>();
  {
    TSessionThread thread(wizard, wizard->Progress);
    thread.SetManagerDatabase(db); // connected: its login serves the copy
    EXPECT_EQ(asked, 0);
    ASSERT_NE(thread.ManagerDatabase(), nullptr);
    EXPECT_FALSE(thread.ManagerDatabase()->LoginPrompt());
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.Ready.load(); }));
    EXPECT_EQ(thread.Error.toStdString(), "");
    EXPECT_TRUE(thread.Worked);
    // The thread's temporary table is not the main session's.
    EXPECT_ANY_THROW(db->ExecBatch(QStringLiteral("INSERT INTO tmp_wizard VALUES (2)")));
    thread.Go.release();
    thread.WaitFor();
  }
  db->Disconnect();
  wizard->Free();
}

#include "ThreadedWizardTest.moc"

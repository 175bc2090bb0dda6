// The run protocol of the maintenance services: what each step's outcome
// logs and whether the caller gets the error.

#include "appcore/DBACoreServices.h"

#include <gtest/gtest.h>

namespace {

// A service whose steps can be told to fail. Each step notes its name before it throws, so Steps
// lists the steps that were entered and not only those that finished.
class TTestService : public TCoreService {
public:
  bool ReadyAnswer = true;
  bool StopBefore = false;
  bool FailBefore = false;
  bool FailWork = false;
  bool FailAfter = false;
  bool EmptyTexts = false;
  QStringList Steps;

  int GetMessageCount() override { return 1; }
  bool GetReady() override { return ReadyAnswer; }
  // The inherited texts are used unless a case asks for empty ones, which must produce no log line
  // at all.
  QString GetStartMessage() override {
    return EmptyTexts ? QString() : TCoreService::GetStartMessage();
  }
  QString GetEndMessage() override {
    return EmptyTexts ? QString() : TCoreService::GetEndMessage();
  }
  bool CanStop() override { return StopBefore; }
  void DoBeforeExecute() override {
    Steps << "before";
    if (FailBefore)
      throw Exception("cannot lock");
  }
  void DoExecute() override {
    Steps << "work";
    if (FailWork)
      throw Exception("table is crashed");
  }
  void DoAfterExecute() override {
    Steps << "after";
    if (FailAfter)
      throw Exception("cannot unlock");
  }
};

struct TRun {
  QStringList Log; // status:text
  QStringList Errors;
  bool Raised = false;
};

// Runs the service once and collects what it reported. The handlers hold a reference to the local
// result and stay attached to the service, so the service must not be executed again after this
// returns.
TRun RunService(TTestService &service) {
  TRun run;
  service.OnServiceMessage = [&run](TCoreService *, const QString &text, TServiceMessageStatus s) {
    run.Log << QString::number(s) + QLatin1Char(':') + text;
  };
  service.OnError = [&run](TCoreService *, const Exception &e) { run.Errors << e.Message(); };
  try {
    service.Execute();
  } catch (const Exception &e) {
    // Only the error of the work step counts as raised. Any other Exception that got out would be
    // swallowed here and leave Raised false.
    run.Raised = e.Message() == "table is crashed";
  }
  return run;
}

const QString Info = QString::number(smsInfo) + ':';
const QString Error = QString::number(smsError) + ':';

// The cases follow the order of the protocol. Not being ready logs an error and runs no step;
// being stopped ends silently; a failed preparation skips both work and clean-up. Once the work
// has begun the clean-up always runs, and a failure there comes after the end message and still
// makes the run unsuccessful.
TEST(CoreService, RunProtocolTable) {
  struct Case {
    const char *Name;
    std::function<void(TTestService &)> Setup;
    QStringList Log;
    QStringList Steps;
    bool Success;
    bool Raised;
  } cases[] = {
      {"success",
       {},
       {Info + "Operation started!", Info + "End of operation!"},
       {"before", "work", "after"},
       true,
       false},
      {"not ready",
       [](TTestService &s) { s.ReadyAnswer = false; },
       {Error + "Failed: Could not prepare the service!"},
       {},
       false,
       false},
      {"stopped", [](TTestService &s) { s.StopBefore = true; }, {}, {}, false, false},
      {"preparation fails",
       [](TTestService &s) { s.FailBefore = true; },
       {Error + "cannot lock"},
       {"before"},
       false,
       false},
      {"work fails",
       [](TTestService &s) { s.FailWork = true; },
       {Info + "Operation started!", Error + "Failed: table is crashed",
        Info + "End of operation!"},
       {"before", "work", "after"},
       false,
       false},
      {"work fails, raised",
       [](TTestService &s) {
         // When the error is passed on to the caller, the end message is left out, but the
         // clean-up step still runs first.
         s.FailWork = true;
         s.SetRaiseError(true);
       },
       {Info + "Operation started!", Error + "Failed: table is crashed"},
       {"before", "work", "after"},
       false,
       true},
      {"clean-up fails",
       [](TTestService &s) { s.FailAfter = true; },
       {Info + "Operation started!", Info + "End of operation!", Error + "cannot unlock"},
       {"before", "work", "after"},
       false,
       false},
      {"empty texts",
       [](TTestService &s) { s.EmptyTexts = true; },
       {},
       {"before", "work", "after"},
       true,
       false},
  };
  for (const Case &c : cases) {
    // A new service for each case, since flags, recorded steps and the success state would
    // otherwise carry over.
    TTestService service;
    // The plain success case has no setup, and calling an empty std::function would throw.
    if (c.Setup)
      c.Setup(service);
    const TRun run = RunService(service);
    EXPECT_EQ(run.Log, c.Log) << c.Name;
    EXPECT_EQ(service.Steps, c.Steps) << c.Name;
    EXPECT_EQ(service.Success(), c.Success) << c.Name;
    EXPECT_EQ(run.Raised, c.Raised) << c.Name;
  }
}

TEST(CoreService, EveryFailureReachesOnErrorAndTheSecondOutput) {
  TTestService service;
  service.FailWork = true;
  service.FailAfter = true;
  QStringList second;
  service.OnOutputMessage = [&second](TCoreService *, const QString &text, TServiceMessageStatus) {
    second << text;
  };
  const TRun run = RunService(service);
  // The failed work does not hide the failed clean-up: both errors are reported, in the order they
  // occurred.
  EXPECT_EQ(run.Errors, (QStringList{"table is crashed", "cannot unlock"}));
  // Only the number of messages is compared: the second output receives as many as the first.
  EXPECT_EQ(second.size(), run.Log.size());
  EXPECT_FALSE(service.Success());
}

TEST(CoreService, TextsGoThroughTheLocalizer) {
  TTestService service;
  service.ReadyAnswer = false;
  // Returning the identifier in place of the default text shows which texts are looked up. The
  // result "sFailed: sCouldNotPrepare" is two separate look-ups, with the colon and space joined
  // on outside them.
  service.LocalFunc = [](const QString &ident, const QString &) { return ident; };
  const TRun run = RunService(service);
  EXPECT_EQ(run.Log, QStringList{Error + "sFailed: sCouldNotPrepare"});
}

TEST(CoreService, ErrorsOfOtherKindsAreNotCaught) {
  class TStdFailing : public TTestService {
  public:
    // A std::runtime_error is not one of the library's own Exception objects, so the protocol
    // neither logs it nor turns it into a failed run; it leaves Execute as it is.
    void DoExecute() override { throw std::runtime_error("bug"); }
  } service;
  EXPECT_THROW(service.Execute(), std::runtime_error);
}

} // namespace

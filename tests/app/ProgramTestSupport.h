#pragma once

// The program started in a test (ProgramFixture.h) with a scratch database
// of the sandbox server that holds what the test's script makes, and a wait
// on the event loop.

#include "tests/app/ProgramFixture.h"

#include "foundation/forms/krDialogs.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly::test {

// Runs the event loop until done answers true; false after the time-out.
inline bool WaitUntil(const std::function<bool()> &done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms)
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class TProgramWithScratchTest : public programtest::EntryPoints {
protected:
  void SetUpScratch(const char *script) {
    programtest::EntryPoints::SetUp();
    QString why;
    ASSERT_TRUE(FindSandboxServer(Sandbox, why)) << why.toStdString();
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec(script), QString());
  }
  void TearDown() override {
    SetDialogRunHook(nullptr);
    Scratch.reset();
    programtest::EntryPoints::TearDown();
  }

  MySqlServer Sandbox;
  std::unique_ptr<ScratchDatabase> Scratch;
};

} // namespace tessaly::test

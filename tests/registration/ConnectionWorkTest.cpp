// Connection work off the GUI thread: the window keeps running its events,
// takes no input meanwhile, and Cancel gives it back at once.

#include "tests/registration/RegistrationTestSupport.h"

#include "shell/WaitingFm.h"
#include "registration/ConnectionWork.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

class ConnectionWork : public RegistrationTest {};

TEST_F(ConnectionWork, CancelEndsTheWaitWhileTheWorkGoesOnByItself) {
  QDialog window;
  auto *edit = new QLineEdit(&window);
  new QVBoxLayout(&window);
  window.layout()->addWidget(edit);
  window.show();
  auto release = std::make_shared<QSemaphore>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  bool coveredAndDisabled = false;
  QTimer::singleShot(50, &window, [&] {
    auto *panel = window.findChild<TWaitingFrame *>();
    coveredAndDisabled = panel && panel->isVisible() && !edit->isEnabled();
    window.close(); // refused while the work runs
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel->buCancel(), Qt::Key_Escape); // cancels the work, not the window
  });
  std::exception_ptr error;
  const bool ended = RunConnectionWork(
      &window,
      [release, finished] {
        release->acquire();
        *finished = true;
      },
      error);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(*finished);
  EXPECT_TRUE(coveredAndDisabled);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(window.findChild<TWaitingFrame *>(), nullptr);
  release->release();
  while (!*finished)
    QThread::msleep(5);
}

TEST_F(ConnectionWork, AnErrorOfTheWorkComesBack) {
  std::exception_ptr error;
  EXPECT_TRUE(RunConnectionWork(
      nullptr, [] { throw Exception(QStringLiteral("cannot reach the server")); }, error));
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), "cannot reach the server");
  }
}

} // namespace

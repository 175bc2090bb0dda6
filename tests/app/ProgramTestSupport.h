#pragma once

// The program started in a test (ProgramFixture.h) with a scratch database
// of the sandbox server that holds what the test's script makes, and a wait
// on the event loop.

#include "tests/app/ProgramFixture.h"

#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/PageControl.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly::test {

// The windows of a class the program shows now.
template <class T> QList<T *> ShownWindows() {
  QList<T *> found;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
      found << window;
  return found;
}

// The "Print Data" tab of a Data page clicked, and its preview waited for
// until its report is built; false when the tab is missing or never builds.
inline bool ShowPrintDataTab(TBaseDataFrame *frame) {
  QTabBar *tabs = frame->Pages()->TabBar();
  int print = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Print Data"))
      print = i;
  if (print < 0)
    return false;
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(print).center());
  return WaitUntil([frame] {
    return frame->PrnPreview() && frame->PrnPreview()->Report().Built() &&
           !frame->PrnPreview()->Building() && !frame->PrintDataTimer()->isActive();
  });
}

// The main window active and the focus in the widget, as after a click on
// it: a window's keys reach its commands only while the focus is inside it.
inline bool FocusIn(QWidget *main, QWidget *widget) {
  main->activateWindow();
  if (!QTest::qWaitForWindowActive(main))
    return false;
  for (QWidget *w = widget; w; w = w->parentWidget())
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea())
      sub->mdiArea()->setActiveSubWindow(sub);
  const bool in = WaitUntil(
      [widget] {
        widget->setFocus();
        return QApplication::focusWidget() == widget;
      },
      5000);
  if (!in)
    ADD_FAILURE() << "focus in "
                  << (QApplication::focusWidget()
                          ? QApplication::focusWidget()->metaObject()->className()
                          : "no widget")
                  << ", active "
                  << (QApplication::activeWindow()
                          ? QApplication::activeWindow()->metaObject()->className()
                          : "no window");
  return in;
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

#pragma once

// The wizards of database compare and extraction as the program has them:
// the database-bound window environment with the script window registered,
// page steps and runs that wait for the thread, and the windows closed after
// each test.

#include "appcore/MyClassFactory.h"
#include "compare/engine/MyCompareResStrs.h"
#include "platform/ui/PageControl.h"
#include "shell/ThreadedWizardF.h"
#include "shell/VantixBaseF.h"
#include "shell/WizardWithTemplateF.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/MySQLScriptF.h"
#include "tests/frames/DBDependTestSupport.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTest>

class CompareWizardTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    Factory->SQLScriptForm.Register<TfmMySQLScript>();
    // as start-up binds it
    Factory->ComparerConstsClass = &TMyCompareConsts::staticMetaObject;
    SetClassFactory(Factory.get());
  }
  void TearDown() override {
    QList<QPointer<TVantixBaseForm>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TVantixBaseForm *>(w))
        forms << form;
    for (const QPointer<TVantixBaseForm> &form : forms) {
      if (auto *wizard = qobject_cast<TfmThreadedWizard *>(form.data()))
        wizard->WaitThread();
      if (auto *script = qobject_cast<TfmBaseSQLScript *>(form.data()))
        script->SetCloseWithoutQuestions(true);
      if (form)
        form->Free();
    }
    Process();
    SetClassFactory(nullptr);
    Factory.reset();
    DBDependTest::TearDown();
  }
  template <class W> void Next(W *w) {
    ASSERT_TRUE(w->aNext()->isEnabled()) << w->pcWizard()->ActivePage()->objectName().toStdString();
    w->aNext()->trigger();
    Process();
  }
  template <class W> void RunAndWait(W *w) {
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
    Process();
  }
  QList<TfmBaseSQLScript *> ScriptWindows() {
    QList<TfmBaseSQLScript *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *s = qobject_cast<TfmBaseSQLScript *>(w))
        list << s;
    return list;
  }
  // The script windows with their files read in: a window reads its file
  // in a thread of its own, and holds neither the text nor the file's name
  // until the thread is done.
  QList<TfmBaseSQLScript *> LoadedScriptWindows() {
    const QList<TfmBaseSQLScript *> list = ScriptWindows();
    for (TfmBaseSQLScript *s : list)
      EXPECT_TRUE(QTest::qWaitFor([s] { return !s->FileOpening(); }, 30000))
          << s->LoadingFileName().toStdString();
    return list;
  }
  std::unique_ptr<TMyClassFactory> Factory;
};

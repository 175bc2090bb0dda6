// External tools: the add dialog's checks, the list as a working copy of
// the settings, titles cut at 255 characters.

#include "shell/ExternalToolsF.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/TreeList.h"

#include "tests/support/Screenshots.h"

#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs each dialog through the steps in turn (a message box is answered
// with OK and recorded).
struct Dialogs {
  QStringList Messages;
  // A step is used up by one dialog that is not a message box, in the order the dialogs open.
  QList<std::function<void(QDialog *)>> Steps;
  Dialogs() {
    SetDialogRunHook([this](QDialog *Dialog) {
      // The work is queued for the loop that the dialog is about to run. With the dialog as
      // context, the call is dropped if the dialog is destroyed first.
      QTimer::singleShot(0, Dialog, [this, Dialog] {
        if (auto *box = qobject_cast<TMessageForm *>(Dialog)) {
          Messages << box->Model().Message;
          Dialog->done(mrOk);
        } else if (!Steps.isEmpty()) {
          // The step leaves the list before it runs, so a dialog opened from inside it gets the
          // next one.
          Steps.takeFirst()(Dialog);
        } else {
          // Rejecting an unexpected dialog keeps its loop from blocking the test.
          Dialog->reject();
        }
      });
    });
  }
  // The hook holds this object's address and must be gone before the object is.
  ~Dialogs() { SetDialogRunHook(nullptr); }
};

TEST(ExternalTools, TheAddDialogNeedsATitleAndAnExistingProgram) {
  Dialogs dialogs;
  bool okWithoutProgram = true;
  dialogs.Steps << [&](QDialog *Dialog) {
    auto *form = static_cast<TfmAddExtTool *>(Dialog);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New External Tool"));
    // Longer than the limit on purpose: 300 characters go in and 255 come out.
    form->edTitle()->setText(QString(300, u'T'));
    okWithoutProgram = form->buOK()->isEnabled();
    form->edProgram()->setText(QStringLiteral("/no/such/program"));
    // done() checks the program file itself: the missing one raises a message box, which the hook
    // answers inside this call, and the form stays open for the corrections below.
    form->done(mrOk);
    EXPECT_TRUE(form->isVisible()) << "a missing program keeps the dialog";
    form->edProgram()->setText(QStringLiteral("/bin/sh"));
    form->edParams()->setText(QStringLiteral("-c true"));
    form->edShortCut()->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("AddExtTool")));
    form->done(mrOk);
  };
  std::unique_ptr<TExternalToolInfo> info = AddExternalTool();
  EXPECT_FALSE(okWithoutProgram);
  ASSERT_EQ(dialogs.Messages.size(), 1);
  EXPECT_EQ(dialogs.Messages[0], QStringLiteral("File is not found: /no/such/program."));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Title.size(), 255);
  EXPECT_EQ(info->ProgramFile, QStringLiteral("/bin/sh"));
  EXPECT_EQ(info->Params, QStringLiteral("-c true"));
  EXPECT_EQ(info->ShortCut, QKeySequence(QStringLiteral("Ctrl+Alt+T")));
}

TEST(ExternalTools, TheListIsAWorkingCopyOfTheSettings) {
  TExtTools tools;
  TExtTool *shell = tools.Add();
  shell->SetName(QStringLiteral("Shell"));
  shell->SetProgramFile(QStringLiteral("/bin/sh"));
  TfmExternalTools form;
  form.LoadTools(&tools);
  ASSERT_EQ(form.tlItems()->Count(), 1);
  EXPECT_EQ(form.tlItems()->Items(0)->Text(), QStringLiteral("Shell"));
  EXPECT_FALSE(form.aEditTool()->isEnabled()) << "no row focused";
  form.AddRow({QStringLiteral("Lister"), QStringLiteral("/bin/ls"), QStringLiteral("/tmp"),
               QStringLiteral("-l"), QKeySequence()});
  // Row 0 is Shell, so the deletion leaves Lister alone in the list; the settings still hold Shell
  // until SaveTools replaces their contents.
  form.tlItems()->SetFocusedNode(form.tlItems()->Items(0));
  EXPECT_TRUE(form.aDeleteTool()->isEnabled());
  form.DeleteTool();
  EXPECT_EQ(tools.Count(), 1) << "the settings wait for OK";
  form.SaveTools(&tools);
  ASSERT_EQ(tools.Count(), 1);
  EXPECT_EQ(tools.GetItems(0)->Name(), QStringLiteral("Lister"));
  EXPECT_EQ(tools.GetItems(0)->WorkDir(), QStringLiteral("/tmp"));
  EXPECT_EQ(tools.GetItems(0)->Params(), QStringLiteral("-l"));
}

} // namespace

namespace {

TEST(ExternalTools, TheToolDialogOpensInTheTitleAndTabWalksItsRowsDown) {
  // buOK is absent from the first walk because a new tool has no title or program yet, and Tab
  // skips a disabled button. The edited tool has both. The closing edTitle shows that the walk
  // wraps round.
  const struct {
    const char *button;
    QStringList walk; // from the focus at opening, after each Tab
  } cases[] = {
      {"buAdd",
       {"edTitle", "edProgram", "buBrowse", "edWorkDir", "edParams", "edShortCut", "buCancel",
        "buHelp", "edTitle"}},
      {"buEdit",
       {"edTitle", "edProgram", "buBrowse", "edWorkDir", "edParams", "edShortCut", "buOK",
        "buCancel", "buHelp", "edTitle"}},
  };
  TExtTools tools;
  TExtTool *shell = tools.Add();
  shell->SetName(QStringLiteral("Shell"));
  shell->SetProgramFile(QStringLiteral("/bin/sh"));
  TfmExternalTools form;
  form.LoadTools(&tools);
  // The edit button needs a focused row to be enabled.
  form.tlItems()->SetFocusedNode(form.tlItems()->Items(0));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.button);
    Dialogs dialogs;
    QString opened;
    QStringList walk;
    dialogs.Steps << [&](QDialog *Dialog) {
      opened = Dialog->focusWidget() ? Dialog->focusWidget()->objectName() : "<none>";
      // Tab from the title, whatever took the focus
      Dialog->findChild<QWidget *>(c.walk.first())->setFocus();
      // The focus is noted before Tab is pressed, so the first entry is the title itself.
      for (int i = 0; i < c.walk.size(); ++i) {
        QWidget *w = Dialog->focusWidget();
        walk << (w ? w->objectName() : QStringLiteral("<none>"));
        if (w)
          QTest::keyClick(w, Qt::Key_Tab);
      }
      Dialog->reject();
    };
    auto *button = form.findChild<QPushButton *>(QLatin1String(c.button));
    ASSERT_TRUE(button && button->isEnabled());
    // click() returns after the dialog has closed, so opened and walk are filled by then.
    button->click();
    EXPECT_EQ(opened.toStdString(), "edTitle");
    EXPECT_EQ(walk.join(' ').toStdString(), c.walk.join(' ').toStdString());
  }
}

} // namespace

/*
 * Drives three script dialogs as real widgets: the choice of databases to register, the error
 * viewer and the plain SQL viewer. The first is tested directly and again through
 * SelectDatabasesToRegister, where a timer answers the open dialog. The viewers only have texts
 * set and read back. A QApplication must exist before these tests run, because they build widgets.
 */
#include "sqlwindows/BaseAfterExecScriptF.h"
#include "sqlwindows/ShowSQLF.h"

#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

TEST(ScriptDialogs, RegistrationOffersTheNewDatabasesAndKeepsTheChosenOnes) {
  TfmBaseAfterExecScript dialog;
  dialog.AfterConstruction();
  dialog.SetAliases({QStringLiteral("a on h"), QStringLiteral("b on h"), QStringLiteral("c on h")});
  QPushButton *ok = dialog.OkCancel()->buOK();
  // OK follows the right-hand list: disabled while it is empty, enabled by one move, disabled
  // again once that move is undone.
  EXPECT_FALSE(ok->isEnabled());
  ASSERT_TRUE(dialog.dlDatabases()->MoveToRight(QStringLiteral("b on h")));
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.Chosen(), QStringList{QStringLiteral("b on h")});
  ASSERT_TRUE(dialog.dlDatabases()->MoveToLeft(QStringLiteral("b on h")));
  EXPECT_FALSE(ok->isEnabled());
}

TEST(ScriptDialogs, OkRegistersTheChosenAndCancelNone) {
  for (bool accept : {true, false}) {
    QStringList aliases{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    // Queued before the call below, which returns only after the dialog is answered; the zero
    // timer fires once an event loop runs.
    QTimer::singleShot(0, [accept] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfmBaseAfterExecScript *>(w)) {
          d->dlDatabases()->MoveToRight(QStringLiteral("y"));
          (accept ? d->OkCancel()->buOK() : d->OkCancel()->buCancel())->click();
        }
    });
    SelectDatabasesToRegister(aliases);
    // The list is an in-out argument: Cancel empties it instead of leaving x, y and z.
    EXPECT_EQ(aliases, accept ? QStringList{QStringLiteral("y")} : QStringList());
  }
}

} // namespace

namespace {

TEST(ScriptDialogs, TheErrorViewerShowsThePositionInHexadecimal) {
  struct Case {
    qint64 pos;
    const char *shown;
  } cases[] = {{4294967296LL, "4294967296 (0x0000000100000000)"}, {255, "255 (0x000000FF)"}};
  for (const Case &c : cases) {
    TfmScriptErrorSQL dialog;
    dialog.SetText(QStringLiteral("SELECT nope;"));
    dialog.SetErrorPos(c.pos);
    dialog.SetErrorMessage(QStringLiteral("Unknown column 'nope'"));
    EXPECT_EQ(dialog.edSQLPos()->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(dialog.ErrorMessage(), QStringLiteral("Unknown column 'nope'"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error in SQL Statement"));
  }
  TfmShowSQL plain;
  plain.SetInfoMessage(QStringLiteral("  "));
  plain.SetText(QStringLiteral("SELECT 1"));
  EXPECT_EQ(plain.Text(), QStringLiteral("SELECT 1"));
  EXPECT_FALSE(plain.InfoMessage().trimmed().size());
}

} // namespace

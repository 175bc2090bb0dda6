// The SSH login dialog: what it shows and which edit takes the focus.

#include "appcore/forms/SSHLoginPromptF.h"
#include "tests/support/WindowShots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(SSHLoginPrompt, AsksForTheUserFirstWhenItIsNotKnown) {
  for (const QString &user : {QString(), QStringLiteral("ann")}) {
    TfmBaseSSHLoginPrompt dialog("gw.example", user);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "SSH Login");
    EXPECT_EQ(dialog.HostLabel()->text(), "gw.example");
    EXPECT_EQ(dialog.UserName()->text(), user);
    EXPECT_EQ(dialog.Password()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.focusWidget(), user.isEmpty() ? dialog.UserName() : dialog.Password());
    QWidget *next = dialog.UserName()->nextInFocusChain(); // Tab skips the labels
    while (next && !(next->focusPolicy() & Qt::TabFocus))
      next = next->nextInFocusChain();
    EXPECT_EQ(next, dialog.Password());
    EXPECT_TRUE(ClippedTexts(&dialog).isEmpty()) << ClippedTexts(&dialog).join(", ").toStdString();
    Shoot(&dialog, user.isEmpty() ? QStringLiteral("ssh-login") : QStringLiteral("ssh-login-user"));
  }
}

} // namespace

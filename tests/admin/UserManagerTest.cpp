// The user manager and the user dialogs on the sandbox: the privilege
// groups, adding, editing and deleting accounts, the password sent only
// when edited and never shown in the SQL monitor, and the old-password
// update with a password holding a quote and a backslash.

#include "tests/admin/AdminTestSupport.h"

#include "admin/GlobalPrivilegesFrame.h"
#include "admin/GrantManagerF.h"
#include "admin/NewUserF.h"
#include "admin/SetPasswordOldAuthF.h"
#include "admin/UserManagerF.h"
#include "appcore/BaseServer.h"
#include "dataaccess/components/ZTransact.h"
#include "foundation/storage/Charsets.h"
#include "admin/MySQLMonF.h"
#include "appcore/ToolOptions.h"
#include "metadata/MySQLMetaAccounts.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/MainEntryPoints.h"
#include "tests/support/CheckBoxLook.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WindowShots.h"

#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

TEST(UserManagerRules, GroupsShowTheirColumnsAndTheLimitsStayInSystemAndAll) {
  const QList<TUserManagerColumn> columns = UserManagerColumns();
  const QList<TMyPrivilege> server = {myprSelect, myprInsert, myprDrop, myprReload, myprGrant};
  auto shown = [&](int group, bool host) {
    QStringList names;
    for (const TUserManagerColumn &c : columns)
      if (UserColumnVisible(c, group, host, server))
        names << c.Name;
    return names.join(u' ');
  };
  EXPECT_EQ(S(shown(pftAll, true)),
            "SELECT INSERT DROP RELOAD GRANT_OPTION tlListMaxQueries tlListMaxUpdates "
            "tlListMaxConnect");
  EXPECT_EQ(S(shown(pftData, true)), "SELECT INSERT");
  EXPECT_EQ(S(shown(pftObject, true)), "DROP");
  EXPECT_EQ(S(shown(pftSystem, true)),
            "RELOAD GRANT_OPTION tlListMaxQueries tlListMaxUpdates tlListMaxConnect");
  // Without a host only the limits show.
  EXPECT_EQ(S(shown(pftAll, false)), "tlListMaxQueries tlListMaxUpdates tlListMaxConnect");
  for (const TUserManagerColumn &c : columns)
    EXPECT_TRUE(c.Tag != myprProxy && c.Tag != myprUsage) << S(c.Name);
}

TEST(UserManagerRules, TheFocusAfterAReloadStaysWithinTheList) {
  const struct {
    int Remembered, Count, Expected;
  } cases[] = {{3, 3, 2}, {5, 0, -1}, {-1, 4, 0}, {-1, 0, -1}, {1, 4, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(UserManagerFocusIndex(c.Remembered, c.Count), c.Expected)
        << c.Remembered << "/" << c.Count;
}

class UserManagerTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Registration = Connected(QStringLiteral("users"), QStringLiteral("mysql"));
  }
  TfmUserManager *Open() {
    MainEntryPoints().UserManager(Registration);
    Process();
    auto *w = qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
    EXPECT_NE(w, nullptr);
    if (w)
      w->resize(1000, 600);
    return w;
  }
  TTreeListNode *Node(TfmUserManager *w, const QString &name, const QString &host = "%") {
    for (int i = 0; i < w->tlList()->Count(); ++i)
      if (w->tlList()->Items(i)->Texts(0) == name && w->tlList()->Items(i)->Texts(1) == host)
        return w->tlList()->Items(i);
    return nullptr;
  }
  // Rows of the account: other tests add and drop accounts of their own on the
  // same server meanwhile, so the whole list's length says nothing.
  int Rows(TfmUserManager *w, const QString &name) {
    int rows = 0;
    for (int i = 0; i < w->tlList()->Count(); ++i)
      rows += w->tlList()->Items(i)->Texts(0) == name;
    return rows;
  }
  int ColumnOf(TfmUserManager *w, TMyPrivilege p) {
    for (int i = 0; i < w->Columns().size(); ++i)
      if (w->Columns()[i].Tag == p)
        return w->ListColumn(i);
    return -1;
  }
  // Runs the user dialog of the next Add or Edit with the given texts.
  void AnswerUserDialog(const QString &name, const QString &password, bool editPassword,
                        const QString &confirm = QString()) {
    Dialogs.Special = [=, this](QDialog *dialog) {
      auto *user = qobject_cast<TfmNewUser *>(dialog);
      if (!user)
        return false;
      DialogCaption = user->windowTitle();
      DialogHost = user->edHost()->text();
      DialogPasswords = {user->edPassword()->text(), user->edPasswordConfirm()->text()};
      DialogPasswordsMasked = user->edPassword()->echoMode() == QLineEdit::Password &&
                              user->edPasswordConfirm()->echoMode() == QLineEdit::Password;
      QMetaObject::invokeMethod(
          dialog,
          [=, this] {
            if (!DialogShot.isEmpty()) {
              user->resize(user->sizeHint().expandedTo(user->size()));
              Shots(user, DialogShot);
              EXPECT_EQ(ClippedTexts(user), QStringList());
              DialogShot.clear();
            }
            if (!name.isEmpty())
              user->edName()->setText(name);
            if (editPassword) {
              user->edPassword()->setText(password);
              user->edPasswordConfirm()->setText(confirm.isNull() ? password : confirm);
              Q_EMIT user->edPassword()->textEdited(password);
            }
            if (QCheckBox *box = user->PrivilegesFm()->PrivilegeBox(myprProcess))
              box->setChecked(true);
            user->done(mrOk);
            if (user->isVisible())
              user->done(mrCancel); // refused: the test reads why
          },
          Qt::QueuedConnection);
      return true;
    };
  }

  TMyDatabase *Registration = nullptr;
  QString DialogCaption, DialogHost;
  // The password boxes as the dialog opened.
  QStringList DialogPasswords;
  bool DialogPasswordsMasked = false;
  // The picture of the next user dialog, when named.
  QString DialogShot;
};

TEST_F(UserManagerTest, AccountsAreListedWithTheirGlobalPrivilegesAndTheGroupsFilterColumns) {
  const QString user = UserName("um");
  Exec("CREATE USER " + Account(user) + " WITH MAX_QUERIES_PER_HOUR 7");
  Exec("GRANT RELOAD ON *.* TO " + Account(user));
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().left(12), QStringLiteral("User Manager"));
  TTreeListNode *node = Node(w, user);
  ASSERT_NE(node, nullptr) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(node->Checked(ColumnOf(w, myprReload)));
  EXPECT_FALSE(node->Checked(ColumnOf(w, myprSelect)));
  const int limit = w->ListColumn(int(w->Columns().size()) - 3);
  EXPECT_EQ(node->Texts(limit), QStringLiteral("7"));
  w->PrivFilterClick(pftData);
  EXPECT_TRUE(w->tlList()->Columns(ColumnOf(w, myprSelect))->Visible());
  EXPECT_FALSE(w->tlList()->Columns(ColumnOf(w, myprReload))->Visible());
  EXPECT_FALSE(w->tlList()->Columns(limit)->Visible());
  EXPECT_TRUE(w->tlList()->Columns(0)->Visible());
  EXPECT_TRUE(w->tlList()->Columns(1)->Visible());
  // The same button again keeps the group.
  w->PrivFilterClick(pftData);
  EXPECT_EQ(w->CurrentFilter(), int(pftData));
  EXPECT_TRUE(w->FilterAction(pftData)->isChecked());
  w->PrivFilterClick(pftSystem);
  EXPECT_TRUE(w->tlList()->Columns(limit)->Visible());
  // MariaDB lists no dynamic privileges: their columns stay hidden.
  EXPECT_FALSE(w->tlList()->Columns(ColumnOf(w, myprConnectionAdmin))->Visible());
  w->PrivFilterClick(pftAll);
  Shots(w, "user-manager");
}

// The privilege boxes of the accounts' list show in either skin, ticked or
// not, on a plain row and on the focused account's: each box's edge stands
// out from its face and from the row around it.
TEST_F(UserManagerTest, ThePrivilegeBoxesShowInEitherSkin) {
  const QString user = UserName("umbox");
  Exec("CREATE USER " + Account(user));
  Exec("GRANT RELOAD ON *.* TO " + Account(user));
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  TTreeList *list = w->tlList();
  TTreeListNode *node = Node(w, user);
  ASSERT_NE(node, nullptr) << S(Dialogs.Shown.join('\n'));
  TTreeListNode *other =
      node->Index() > 0 ? list->Items(node->Index() - 1) : list->Items(node->Index() + 1);
  ASSERT_NE(other, nullptr);
  const int reload = ColumnOf(w, myprReload), select = ColumnOf(w, myprSelect);
  ASSERT_TRUE(node->Checked(reload));
  ASSERT_FALSE(node->Checked(select));
  for (const char *skin : {"Dark", "Light"}) {
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Process();
    for (TTreeListNode *focused : {node, other}) {
      list->setFocus(Qt::TabFocusReason);
      list->SetFocusedNode(focused);
      for (int column : {reload, select}) {
        list->scrollTo(list->Model()->IndexOf(node, column));
        Process();
        const QImage picture = list->viewport()->grab().toImage();
        SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                         .arg(QLatin1String(skin), column == reload ? "ticked" : "not ticked",
                              focused == node ? "focused" : "not focused")
                         .toStdString());
        const tessaly::test::TCheckBoxLook look =
            tessaly::test::CheckBoxLook(picture, list, list->Model()->IndexOf(node, column));
        EXPECT_GE(look.EdgeOnFace(), 3.0)
            << look.Edge.name().toStdString() << " on " << look.Face.name().toStdString();
        EXPECT_GE(look.EdgeOnRow(), 3.0)
            << look.Edge.name().toStdString() << " on " << look.Row.name().toStdString();
      }
      Shoot(w, QStringLiteral("user-manager-boxes-%1").arg(QLatin1String(skin)));
    }
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

// An account that may not read the server's accounts sees itself only, and
// both account windows say so with the server's answer; logged in as one
// that may, they say nothing of the kind.
TEST_F(UserManagerTest, AnAccountThatMayNotReadTheAccountsIsToldWhyItSeesOnlyItself) {
  const QString user = UserName("noread");
  Exec("CREATE USER " + Account(user) + " IDENTIFIED BY 'pw-noread'");
  TMyDatabase *restricted =
      Register(QStringLiteral("noread"), QStringLiteral("information_schema"));
  restricted->SetLogin(user);
  restricted->SetPassword(QStringLiteral("pw-noread"));
  const struct {
    TMyDatabase *Db;
    bool Refused;
  } logins[] = {{restricted, true}, {Registration, false}};
  for (const auto &login : logins) {
    const std::string label = S(login.Db->Login());
    // The windows log in as the connected registration of the host.
    for (TMyDatabase *db : {restricted, Registration})
      if (db != login.Db && db->Active())
        db->Disconnect();
    ASSERT_TRUE(login.Db->Active() || login.Db->Connect()) << label;
    QString told;
    // The user manager.
    MainEntryPoints().UserManager(login.Db);
    Process();
    auto *um = qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
    ASSERT_NE(um, nullptr) << label;
    um->resize(1000, 600);
    Process();
    EXPECT_EQ(um->laAccountsRefused()->isVisibleTo(um), login.Refused) << label;
    if (login.Refused) {
      EXPECT_TRUE(um->laAccountsRefused()->text().startsWith(
          QStringLiteral("Only the account you are logged in with is listed")))
          << S(um->laAccountsRefused()->text());
      // The server's own words: the user table it refused.
      EXPECT_TRUE(um->laAccountsRefused()->text().contains(QStringLiteral("`mysql`.`user`")))
          << S(um->laAccountsRefused()->text());
      ASSERT_EQ(um->tlList()->Count(), 1) << label;
      EXPECT_EQ(um->tlList()->Items(0)->Texts(0), user);
      told = um->laAccountsRefused()->text();
      Shots(um, "user-manager-refused");
      EXPECT_EQ(ClippedTexts(um), QStringList());
    } else {
      EXPECT_GT(um->tlList()->Count(), 1) << label;
    }
    um->Free();
    Process();
    // The grant manager.
    MainEntryPoints().GrantManager(login.Db);
    Process();
    TfmGrantManager *gm = TfmGrantManager::Instance();
    ASSERT_NE(gm, nullptr) << label;
    gm->resize(1000, 700);
    Process();
    EXPECT_EQ(gm->laAccountsRefused()->isVisibleTo(gm), login.Refused) << label;
    if (login.Refused) {
      EXPECT_EQ(gm->laAccountsRefused()->text(), told);
      ASSERT_EQ(gm->tlUsers()->Count(), 1) << label;
      EXPECT_EQ(gm->tlUsers()->Items(0)->Texts(0), user);
      Shots(gm, "grant-manager-refused");
      EXPECT_EQ(ClippedTexts(gm), QStringList());
    } else {
      EXPECT_GT(gm->tlUsers()->Count(), 1) << label;
    }
    gm->Free();
    Process();
  }
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

TEST_F(UserManagerTest, AddedAccountsGetTheirPasswordAndPrivilegesAndAFailedAddLeavesNoPhantom) {
  // The monitor of the program, logging to a file of the test's own.
  QTemporaryDir dir;
  Settings().Tools()->SQLMonitor()->SetLogSQLEvents(true);
  Settings().Tools()->SQLMonitor()->SetSQLLogFile(dir.filePath("monitor.log"));
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  const QString user = UserName("add");
  const QString password = QStringLiteral("Se'cr\\et-9");
  DialogShot = QStringLiteral("user-dialog-add");
  AnswerUserDialog(user, password, true);
  w->aAdd()->trigger();
  Process();
  EXPECT_EQ(DialogCaption, QStringLiteral("Add User"));
  EXPECT_EQ(DialogHost, QStringLiteral("%"));
  ASSERT_NE(Node(w, user), nullptr) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(w->tlList()->FocusedNode(), Node(w, user));
  EXPECT_TRUE(Grants(Account(user)).join('\n').contains("GRANT PROCESS ON *.*"))
      << S(Grants(Account(user)).join('\n'));
  // The account logs in with the password as typed.
  int code = -1;
  EXPECT_EQ(Client("SELECT CURRENT_USER()", user, password, &code),
            user + QStringLiteral("@%"));
  EXPECT_EQ(code, 0);
  // The monitor and its log saw the statement, never the password.
  Process();
  const QString text = monitor->Text();
  EXPECT_TRUE(text.contains(user)) << S(text);
  QFile log(dir.filePath("monitor.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf16(
      reinterpret_cast<const char16_t *>(log.readAll().constData()), log.size() / 2);
  EXPECT_TRUE(logged.contains(user)) << S(logged);
  for (const QString &seen : {text, logged})
    for (const char *part : {"Se'cr", "Se''cr", "Se\\'cr", "cr\\et", "cr\\\\et"})
      EXPECT_FALSE(seen.contains(QLatin1String(part))) << part << "\n" << S(seen);

  // The same account again: refused in the dialog, nothing added.
  Dialogs.Shown.clear();
  AnswerUserDialog(user, password, true);
  w->aAdd()->trigger();
  Process();
  EXPECT_TRUE(Dialogs.Shown.contains(QStringLiteral("User '%1'@'%' already exists!").arg(user)))
      << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(Rows(w, user), 1);
  // A name the server refuses: its error, and no phantom row.
  Dialogs.Shown.clear();
  Accounts << Account(QString(200, u'x'));
  AnswerUserDialog(QString(200, u'x'), password, true);
  w->aAdd()->trigger();
  Process();
  EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(Rows(w, QString(200, u'x')), 0);
  EXPECT_EQ(Rows(w, user), 1);
}

// An account added or renamed to a name longer than those listed shows
// whole: the User and Host columns take the width of what they hold after
// every load, not only when a privilege group is chosen.
TEST_F(UserManagerTest, AnAccountAddedWithALongerNameShowsWhole) {
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  w->show();
  Process();
  const QString user = UserName(QStringLiteral("a_name_longer_than_any_account_listed"));
  AnswerUserDialog(user, QStringLiteral("x"), true);
  w->aAdd()->trigger();
  Process();
  ASSERT_NE(Node(w, user), nullptr) << S(Dialogs.Shown.join('\n'));
  Shots(w, "user-manager-long-name");
  // What the column needs to show its texts whole is what it has.
  TTreeList *list = w->tlList();
  for (int column : {0, 1}) {
    const int shown = list->columnWidth(column);
    list->resizeColumnToContents(column);
    EXPECT_GE(shown, list->columnWidth(column)) << "column " << column;
  }
}

// Tab walks the user dialog from top to bottom: the account boxes, the two
// boxes above the privileges, every privilege column by column, the limits
// below them and the buttons.
TEST_F(UserManagerTest, TabWalksTheUserDialogFromTopToBottom) {
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  QStringList walked, expected;
  Dialogs.Special = [&](QDialog *dialog) {
    auto *user = qobject_cast<TfmNewUser *>(dialog);
    if (!user)
      return false;
    QMetaObject::invokeMethod(
        dialog,
        [&, user] {
          TGlobalPrivilegesFm *privs = user->PrivilegesFm();
          QList<QWidget *> order = {user->edName(), user->edHost(), user->edPassword(),
                                    user->edPasswordConfirm(), privs->chAllPriv(),
                                    privs->chGrantPriv()};
          for (QCheckBox *box : privs->CheckList())
            order << box;
          order << privs->edMaxQueries();
          for (QWidget *c : order)
            expected << c->objectName();
          // The widgets Tab stops at, in the window's focus chain.
          QWidget *at = user->edName();
          for (qsizetype i = 0; i < order.size() && at; ++i) {
            walked << at->objectName();
            do
              at = at->nextInFocusChain();
            while (at != user->edName() &&
                   !((at->focusPolicy() & Qt::TabFocus) && at->isEnabled() &&
                     at->isVisibleTo(user) && !at->focusProxy()));
          }
          user->done(mrCancel);
        },
        Qt::QueuedConnection);
    return true;
  };
  w->aAdd()->trigger();
  Process();
  ASSERT_GT(expected.size(), 20);
  EXPECT_EQ(walked.join(' ').toStdString(), expected.join(' ').toStdString());
}

TEST_F(UserManagerTest, EditSendsThePasswordOnlyWhenEditedAndAMismatchKeepsTheDialogOpen) {
  const QString user = UserName("edit");
  Exec("CREATE USER " + Account(user) + " IDENTIFIED BY 'first'");
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(Node(w, user), nullptr);
  w->tlList()->SetFocusedNode(Node(w, user));
  // Confirmation differs: refused.
  AnswerUserDialog(QString(), "second", true, "other");
  w->aEdit()->trigger();
  Process();
  EXPECT_TRUE(Dialogs.Shown.contains("Password confirmation doesn't match password!"))
      << S(Dialogs.Shown.join('\n'));
  // Edited without touching the password: the old one still logs in.
  w->tlList()->SetFocusedNode(Node(w, user));
  AnswerUserDialog(QString(), QString(), false);
  w->aEdit()->trigger();
  Process();
  EXPECT_TRUE(DialogCaption.startsWith(QStringLiteral("Edit User '%1'@'%'").arg(user)))
      << S(DialogCaption);
  int code = -1;
  Client("SELECT 1", user, "first", &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Grants(Account(user)).join('\n').contains("GRANT PROCESS ON *.*"));
  // With the password edited the new one does; the monitor and its log
  // see the change, never the password.
  QTemporaryDir dir;
  Settings().Tools()->SQLMonitor()->SetLogSQLEvents(true);
  Settings().Tools()->SQLMonitor()->SetSQLLogFile(dir.filePath("monitor.log"));
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  const QString second = QStringLiteral("Zw'e\\iT-77");
  w->tlList()->SetFocusedNode(Node(w, user));
  AnswerUserDialog(QString(), second, true);
  w->aEdit()->trigger();
  Process();
  Client("SELECT 1", user, second, &code);
  EXPECT_EQ(code, 0);
  Process();
  QFile log(dir.filePath("monitor.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf16(
      reinterpret_cast<const char16_t *>(log.readAll().constData()), log.size() / 2);
  EXPECT_TRUE(logged.contains(user)) << S(logged);
  for (const QString &seen : {monitor->Text(), logged})
    for (const char *part : {"Zw'e", "Zw''e", "Zw\\'e", "iT-77"})
      EXPECT_FALSE(seen.contains(QLatin1String(part))) << part << "\n" << S(seen);
}

// An account manager that may rename accounts but not grant: an edit that
// renames an account and grants it a privilege is done up to the grant,
// which the server refuses. Both account windows then list the account by
// the name the server has given it, after the server's error.
TEST_F(UserManagerTest, AnEditRefusedAfterItsRenameListsTheAccountByItsNewName) {
  const QString manager = UserName("mgr");
  Exec("CREATE USER " + Account(manager) + " IDENTIFIED BY 'pw-mgr'");
  Exec("GRANT CREATE USER ON *.* TO " + Account(manager));
  Exec("GRANT SELECT ON mysql.* TO " + Account(manager));
  TMyDatabase *managing = Register(QStringLiteral("mgr"), QStringLiteral("mysql"));
  managing->SetLogin(manager);
  managing->SetPassword(QStringLiteral("pw-mgr"));
  // The windows log in as the connected registration of the host.
  Registration->Disconnect();
  ASSERT_TRUE(managing->Connect());
  const struct {
    const char *Window;
    std::function<QStringList()> Listed; // name@host of the listed accounts
    std::function<QString()> Focused;
  } cases[] = {
      {"User Manager",
       [] {
         QStringList names;
         auto *w =
             qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
         for (int i = 0; w && i < w->tlList()->Count(); ++i)
           names << w->tlList()->Items(i)->Texts(0) + "@" + w->tlList()->Items(i)->Texts(1);
         return names;
       },
       [] {
         auto *w =
             qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
         TTreeListNode *node = w ? w->tlList()->FocusedNode() : nullptr;
         return node ? node->Texts(0) + "@" + node->Texts(1) : QString();
       }},
      {"Grant Manager",
       [] {
         QStringList names;
         TfmGrantManager *w = TfmGrantManager::Instance();
         for (int i = 0; w && i < w->tlUsers()->Count(); ++i)
           names << w->tlUsers()->Items(i)->Texts(0) + "@" + w->tlUsers()->Items(i)->Texts(1);
         return names;
       },
       [] {
         TfmGrantManager *w = TfmGrantManager::Instance();
         return w ? w->UserNamePart() + "@" + w->UserHostPart() : QString();
       }},
  };
  for (const auto &c : cases) {
    const QString before = UserName("before"), after = UserName("after");
    Exec("CREATE USER " + Account(before));
    if (QLatin1String(c.Window) == QLatin1String("User Manager")) {
      MainEntryPoints().UserManager(managing);
      Process();
      auto *w = qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
      ASSERT_NE(w, nullptr);
      ASSERT_NE(Node(w, before), nullptr) << S(Dialogs.Shown.join('\n'));
      w->tlList()->SetFocusedNode(Node(w, before));
      // The new name, and PROCESS ticked: the grant the server refuses.
      AnswerUserDialog(after, QString(), false);
      w->aEdit()->trigger();
    } else {
      MainEntryPoints().GrantManager(managing);
      Process();
      TfmGrantManager *w = TfmGrantManager::Instance();
      ASSERT_NE(w, nullptr);
      ASSERT_TRUE(w->SelectUser(before, "%")) << S(Dialogs.Shown.join('\n'));
      Process();
      AnswerUserDialog(after, QString(), false);
      w->EditUser();
    }
    Process();
    // The server renamed the account and refused the grant.
    EXPECT_EQ(Client("SELECT COUNT(*) FROM mysql.user WHERE User = '" + after + "'"), "1")
        << c.Window;
    EXPECT_FALSE(Grants(Account(after)).join('\n').contains("PROCESS")) << c.Window;
    ASSERT_EQ(Dialogs.Shown.size(), 1) << c.Window << "\n" << S(Dialogs.Shown.join('\n'));
    EXPECT_TRUE(Dialogs.Shown[0].contains(QStringLiteral("ERROR"))) << c.Window << "\n"
                                                                    << S(Dialogs.Shown[0]);
    Dialogs.Shown.clear();
    // The window lists it so.
    const QStringList listed = c.Listed();
    EXPECT_TRUE(listed.contains(after + "@%")) << c.Window << "\n" << S(listed.join(' '));
    EXPECT_FALSE(listed.contains(before + "@%")) << c.Window << "\n" << S(listed.join(' '));
    EXPECT_EQ(c.Focused(), after + "@%") << c.Window;
  }
}

// The user dialog of a new account opens with empty password boxes; of an
// existing one with both boxes filled, masked, so that the account is seen
// to have a password, which OK leaves as it is.
TEST_F(UserManagerTest, TheEditDialogShowsThePasswordBoxesFilledAndKeepsThePassword) {
  const QString user = UserName("boxes");
  Exec("CREATE USER " + Account(user) + " IDENTIFIED BY 'kept-pw'");
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  const struct {
    QAction *Command;
    bool Filled;
  } cases[] = {{w->aAdd(), false}, {w->aEdit(), true}};
  for (const auto &c : cases) {
    ASSERT_NE(Node(w, user), nullptr);
    w->tlList()->SetFocusedNode(Node(w, user));
    DialogPasswords.clear();
    // Add: Cancel (an empty name is no account); edit: OK with nothing changed.
    if (c.Filled)
      AnswerUserDialog(QString(), QString(), false);
    else
      Dialogs.Special = [this](QDialog *dialog) {
        auto *box = qobject_cast<TfmNewUser *>(dialog);
        if (!box)
          return false;
        DialogPasswords = {box->edPassword()->text(), box->edPasswordConfirm()->text()};
        QMetaObject::invokeMethod(
            dialog, [box] { box->done(mrCancel); }, Qt::QueuedConnection);
        return true;
      };
    c.Command->trigger();
    Process();
    ASSERT_EQ(DialogPasswords.size(), 2) << c.Command->text().toStdString();
    EXPECT_EQ(DialogPasswords[0].size(), c.Filled ? 25 : 0) << c.Command->text().toStdString();
    EXPECT_EQ(DialogPasswords[1], DialogPasswords[0]);
    if (c.Filled) {
      EXPECT_TRUE(DialogPasswordsMasked);
    }
  }
  // The edit sent no password: the old one logs in.
  int code = -1;
  EXPECT_EQ(Client("SELECT CURRENT_USER()", user, QStringLiteral("kept-pw"), &code), user + "@%");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
}

// The server keeps a leading blank of an account's name; an edit that
// changes only the password leaves the name as it is, and the new password
// logs in to that account.
TEST_F(UserManagerTest, AnEditOfThePasswordKeepsALeadingBlankOfTheName) {
  const QString user = QStringLiteral(" ") + UserName("blank");
  Accounts << Account(user);
  Exec("CREATE USER " + Account(user) + " IDENTIFIED BY 'old-pw'");
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(Node(w, user), nullptr);
  w->tlList()->SetFocusedNode(Node(w, user));
  AnswerUserDialog(QString(), QStringLiteral("new-pw"), true);
  w->aEdit()->trigger();
  Process();
  EXPECT_EQ(S(Dialogs.Shown.join('\n')), "");
  EXPECT_EQ(S(Client(QStringLiteral("SELECT CONCAT('[', User, ']') FROM mysql.user WHERE "
                                    "TRIM(User) = '%1'")
                         .arg(user.trimmed()))),
            S("[" + user + "]"));
  int code = -1;
  Client("SELECT 1", user, QStringLiteral("new-pw"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(Node(w, user), nullptr);
}

// Resetting the toolbars gives the account windows back their toolbars as
// built: the filter buttons, the account drop-down and the commands.
TEST_F(UserManagerTest, ResettingTheToolbarsKeepsTheButtonsTheAccountWindowsMade) {
  auto links = [](TfmBaseChild *w) {
    QStringList names;
    const TBarItemLinks *items = w->ToolBar()->ItemLinks();
    for (int i = 0; i < items->Count(); ++i)
      names << items->Items(i)->Item()->Name();
    return names.join(u' ');
  };
  const struct {
    std::function<TfmBaseChild *()> Open;
    const char *Made;
  } cases[] = {
      {[this]() -> TfmBaseChild * { return Open(); }, "bbAllPrivs"},
      {[this]() -> TfmBaseChild * {
         MainEntryPoints().GrantManager(Registration);
         Process();
         return TfmGrantManager::Instance();
       },
       "btvUsers"},
  };
  for (const auto &c : cases) {
    TfmBaseChild *w = c.Open();
    ASSERT_NE(w, nullptr) << c.Made;
    const QString built = links(w);
    ASSERT_TRUE(built.contains(QLatin1String(c.Made))) << S(built);
    w->ResetToolBar();
    Process();
    EXPECT_EQ(S(links(w)), S(built));
  }
}

TEST_F(UserManagerTest, DeletingTheLastAccountFocusesTheNewLast) {
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  // Account names sort last with a high first letter.
  const QString user = QStringLiteral("zz") + UserName("del");
  Accounts << Account(user);
  Exec("CREATE USER " + Account(user));
  w->DoRefresh();
  const int last = w->tlList()->Count() - 1;
  ASSERT_GE(last, 1);
  ASSERT_EQ(w->tlList()->Items(last)->Texts(0), user);
  w->tlList()->SetFocusedNode(w->tlList()->Items(last));
  Dialogs.Answers = {mrYes};
  w->aDelete()->trigger();
  Process();
  EXPECT_TRUE(Dialogs.Shown.value(0).startsWith("Do you really want to delete user"))
      << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(Node(w, user), nullptr);
  // The list is read again after the delete, and the focus keeps the deleted
  // row's place or, past the end, the new last row. Other tests add and drop
  // accounts of their own meanwhile, so the place is all that can be known.
  ASSERT_NE(w->tlList()->FocusedNode(), nullptr);
  EXPECT_EQ(w->tlList()->FocusedNode(), w->tlList()->Items(qMin(last, w->tlList()->Count() - 1)));
  EXPECT_EQ(Client("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user + "'"), "0");
}

TEST_F(UserManagerTest, TheOldPasswordUpdateSetsAPasswordWithAQuoteAndABackslashAsTyped) {
  const QString user = UserName("old");
  Exec("CREATE USER " + Account(user) + " IDENTIFIED BY 'before'");
  Exec("CREATE USER " + Account(user, "localhost") + " IDENTIFIED BY 'before'");
  Exec("CREATE USER " + Account(user, "127.0.0.1") + " IDENTIFIED BY 'before'");
  TMyDatabase *db = Register(QStringLiteral("old"), QStringLiteral("information_schema"));
  db->SetLogin(user);
  db->SetPassword(QStringLiteral("wrong"));
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  TfmSetPasswordOldAuth dialog;
  dialog.SetConnection(db);
  const QString password = QStringLiteral("it's a \\ \"test\"");
  dialog.edPasswordOld()->setText("before");
  dialog.edPasswordNew()->setText(password);
  dialog.edPasswordConfirm()->setText(password + "x");
  EXPECT_FALSE(dialog.AcceptChanges());
  EXPECT_EQ(Dialogs.Shown.value(0), QStringLiteral("Password confirmation doesn't match password!"));
  dialog.edPasswordConfirm()->setText(password);
  dialog.show();
  Shots(&dialog, "set-password-old-auth");
  EXPECT_EQ(ClippedTexts(&dialog), QStringList());
  ASSERT_TRUE(dialog.AcceptChanges()) << S(Dialogs.Shown.join('\n'));
  int code = -1;
  Client("SELECT 1", user, password, &code);
  EXPECT_EQ(code, 0);
  Process();
  EXPECT_TRUE(monitor->Text().contains("SET PASSWORD = PASSWORD('***')")) << S(monitor->Text());
  EXPECT_FALSE(monitor->Text().contains("a \\")) << S(monitor->Text());
  // A wrong old password shows the server's error and keeps the dialog.
  Dialogs.Shown.clear();
  dialog.edPasswordOld()->setText("nope");
  EXPECT_FALSE(dialog.AcceptChanges());
  EXPECT_EQ(Dialogs.Shown.size(), 1);
}

// The case the dialog exists for: the account's password is stored with the
// old hash (the server lets such logins in while its secure_auth is off).
TEST_F(UserManagerTest, TheOldPasswordUpdateReplacesAPasswordStoredWithTheOldHash) {
  Exec("SET GLOBAL secure_auth = 0");
  const auto restore = qScopeGuard([this] { Exec("SET GLOBAL secure_auth = 1"); });
  const QString user = UserName("oldhash");
  for (const char *host : {"%", "localhost", "127.0.0.1"})
    Client("SET old_passwords = 1; CREATE USER " + Account(user, QLatin1String(host)) +
           " IDENTIFIED BY 'before'");
  ASSERT_EQ(Client("SELECT DISTINCT plugin FROM mysql.user WHERE User = '" + user + "'"),
            "mysql_old_password");
  // the server is reached through a relay that keeps the first connect silent
  tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
  relay.SetRelayed(0);
  // a connect that waits on the window's thread ends here instead of hanging
  relay.DropAfter(20000);
  TMyDatabase *db = Register(QStringLiteral("oldhash"), QStringLiteral("information_schema"));
  db->SetHost(QStringLiteral("127.0.0.1"));
  db->SetPort(QString::number(relay.Port()));
  db->SetLogin(user);
  db->SetPassword(QStringLiteral("before"));
  TfmSetPasswordOldAuth dialog;
  dialog.SetConnection(db);
  dialog.edPasswordOld()->setText("before");
  dialog.edPasswordNew()->setText("after");
  dialog.edPasswordConfirm()->setText("after");
  dialog.show();
  auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("buOK"));
  ASSERT_NE(ok, nullptr);
  // OK waits for the silent server under the dialog's waiting panel; its
  // Cancel keeps the dialog as it was, and nothing changed on the server
  {
    // the panel's animation, message and Cancel within the dialog
    QRect panelRect, shownRect;
    tessaly::test::TPanelWatch watch(&dialog, [&] {
      if (TWaitingFrame *panel = tessaly::test::ShownWaitingPanel(&dialog)) {
        panelRect = panel->rect();
        shownRect = QRect();
        for (const char *part : {"RefreshAVI", "gbMessage", "buCancel"})
          if (auto *w = panel->findChild<QWidget *>(QLatin1String(part)))
            shownRect |= w->geometry();
      }
      return relay.Silent() > 0;
    });
    ok->click();
    watch.Stop();
    EXPECT_TRUE(panelRect.contains(shownRect))
        << shownRect.top() << "," << shownRect.bottom() << " in " << panelRect.height();
    EXPECT_FALSE(watch.Guarded);
    EXPECT_TRUE(watch.Cancelled) << "OK did not wait for the server off the window's thread";
    EXPECT_TRUE(watch.Caption.startsWith(QStringLiteral("Connecting to information_schema on %1")
                                             .arg(GetDatabaseHostDisplayName(db))))
        << S(watch.Caption);
    EXPECT_TRUE(watch.Shown.isEmpty()) << S(watch.Shown.join('|'));
  }
  Dialogs.Install();
  Process();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(S(dialog.edPasswordNew()->text()), "after");
  EXPECT_EQ(Client("SELECT DISTINCT plugin FROM mysql.user WHERE User = '" + user + "'"),
            "mysql_old_password");
  // the server answers again: OK sets the new password and closes the dialog
  relay.SetRelayed(-1);
  ok->click();
  Process();
  EXPECT_EQ(dialog.result(), int(mrOk)) << S(Dialogs.Shown.join('\n'));
  EXPECT_FALSE(dialog.isVisible());
  // What the server holds for the logged-in account now.
  int code = -1;
  const QString current = Client("SELECT CURRENT_USER()", user, QStringLiteral("after"), &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(
      Client("SELECT plugin FROM mysql.user WHERE CONCAT(User, '@', Host) = '" + current + "'"),
      "mysql_native_password");
}

// OK sets exactly the text typed: a quote, a double quote, a backslash and
// letters beyond ASCII, whatever the session's sql_mode and the character
// set the registration talks to the server in; the mariadb client then logs
// in with that text (it sends the password's UTF-8 bytes, as the program
// does when it logs in).
TEST_F(UserManagerTest, TheOldPasswordUpdateSetsTheTextTypedInEverySqlModeAndCharacterSet) {
  // The session's sql_mode comes from the server's connect statement, for
  // this test's account only (other sessions on the server keep theirs).
  const QString init = Client("SELECT @@GLOBAL.init_connect");
  const auto restore = qScopeGuard([&] {
    Exec("SET GLOBAL init_connect = '" + EscapeMySqlString(init, false, emBackslashEscapes) + "'");
  });
  struct TCase {
    const char *SqlMode;
    int Encoding;
  };
  const TCase cases[] = {
      {"", 0},
      {"ANSI_QUOTES", 0},
      {"NO_BACKSLASH_ESCAPES", 0},
      {"ANSI_QUOTES,NO_BACKSLASH_ESCAPES", 0},
      {"", int(myctLatin1)},
      {"ANSI_QUOTES,NO_BACKSLASH_ESCAPES", int(myctLatin1)},
  };
  const QString password = QStringLiteral("it's \"\u00e9t\u00e9\" \\ \u0436");
  MainEntryPoints().SQLMonitor();
  TfmMySQLMonitor *monitor = TfmMySQLMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.SqlMode) + " / " + std::to_string(c.Encoding));
    const QString user = UserName("mode");
    for (const char *host : {"%", "localhost", "127.0.0.1"})
      Exec("CREATE USER " + Account(user, QLatin1String(host)) + " IDENTIFIED BY 'before'");
    Exec(QStringLiteral(
             "SET GLOBAL init_connect = 'SET SESSION sql_mode = "
             "IF(SUBSTRING_INDEX(USER(), ''@'', 1) = ''%1'', ''%2'', @@SESSION.sql_mode)'")
             .arg(user, QLatin1String(c.SqlMode)));
    if (*c.SqlMode) {
      EXPECT_TRUE(Client("SELECT @@SESSION.sql_mode", user, QStringLiteral("before"))
                      .contains(QLatin1String(c.SqlMode)));
    }
    TMyDatabase *db = Register(user, QStringLiteral("information_schema"));
    db->SetLogin(user);
    db->SetPassword(QStringLiteral("before"));
    db->SetClientEncoding(c.Encoding);
    Dialogs.Shown.clear();
    TfmSetPasswordOldAuth dialog;
    dialog.SetConnection(db);
    dialog.edPasswordOld()->setText("before");
    dialog.edPasswordNew()->setText(password);
    dialog.edPasswordConfirm()->setText(password);
    dialog.show();
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("buOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    Process();
    EXPECT_EQ(dialog.result(), int(mrOk)) << S(Dialogs.Shown.join('\n'));
    int code = -1;
    Client("SELECT 1", user, password, &code);
    EXPECT_EQ(code, 0);
    Process();
    // the SQL monitor shows the statement with the password hidden
    EXPECT_TRUE(monitor->Text().contains("SET PASSWORD = PASSWORD('***')")) << S(monitor->Text());
    EXPECT_FALSE(monitor->Text().contains(QStringLiteral("\u00e9t\u00e9"))) << S(monitor->Text());
  }
}

} // namespace

namespace {
// A second user manager that records the notices reaching it.
class TNoticeProbe : public TfmUserManager {
public:
  using TfmUserManager::TfmUserManager;
  void NeedRefresh(const QString &name, const QString &a, const QString &b, QWidget *cause,
                   int subObjectType, int objectType) override {
    Notices << QStringLiteral("%1/%2/%3").arg(name).arg(objectType).arg(subObjectType);
    TfmUserManager::NeedRefresh(name, a, b, cause, subObjectType, objectType);
  }
  QStringList Notices;
};
} // namespace

// Closing the window tells the others that the accounts may have changed,
// naming no host.
TEST_F(UserManagerTest, ClosingTheWindowSendsTheUsersNoticeWithoutAHost) {
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  auto *probe = new TNoticeProbe;
  probe->setAttribute(Qt::WA_DeleteOnClose);
  probe->show();
  Process();
  probe->Notices.clear();
  ASSERT_TRUE(w->close());
  // The explorer passes notices on after a short delay.
  EXPECT_TRUE(QTest::qWaitFor([probe] { return probe->Notices.contains(QStringLiteral("/6/5")); },
                              5000))
      << probe->Notices.join(u',').toStdString();
  probe->close();
  Process();
}

// Accounts whose names hold a quote, a backslash, "@", "%", "_", a double
// quote and a backquote, on host patterns: added, edited in place, renamed
// and deleted through the window's commands, each step read back from the
// server's own account table.
TEST_F(UserManagerTest, AwkwardNamesOnHostPatternsAreAddedRenamedLimitedAndDeleted) {
  TfmUserManager *w = Open();
  ASSERT_NE(w, nullptr);
  const QString base = UserName("aw");
  const QString user = base + QStringLiteral("'q@%\\_x\"`");
  const QString renamed = base + QStringLiteral("_r'@%");
  const QString host = QStringLiteral("10.0.%"), renamedHost = QStringLiteral("192.168.1.%");
  Accounts << Account(user, host) << Account(renamed, renamedHost);
  // The accounts of this test as the server holds them: name, host and the
  // two limits the dialog sets.
  auto held = [&] {
    return Client(QStringLiteral("SELECT User, Host, max_questions, max_user_connections "
                                 "FROM mysql.user WHERE LEFT(User, %1) = '%2' ORDER BY User")
                      .arg(base.size())
                      .arg(base));
  };
  // The next Add or Edit: name, host and limits typed, each box left as a
  // user leaves it.
  auto answer = [&](const QString &name, const QString &h, int limit) {
    Dialogs.Special = [=, this](QDialog *dialog) {
      auto *u = qobject_cast<TfmNewUser *>(dialog);
      if (!u)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [=] {
            u->edName()->setText(name);
            u->edHost()->setText(h);
            TGlobalPrivilegesFm *privs = u->PrivilegesFm();
            privs->PrivilegeBox(myprProcess)->setChecked(true);
            privs->edMaxQueries()->setValue(limit);
            Q_EMIT privs->edMaxQueries()->editingFinished();
            privs->edMaxUserConnections()->setValue(limit + 1);
            Q_EMIT privs->edMaxUserConnections()->editingFinished();
            u->done(mrOk);
            if (u->isVisible())
              u->done(mrCancel); // refused: the test reads why
          },
          Qt::QueuedConnection);
      return true;
    };
  };
  const struct {
    const char *Step;
    QString Name, Host;
    int Limit;
  } steps[] = {
      {"add", user, host, 5}, {"edit", user, host, 7}, {"rename", renamed, renamedHost, 9}};
  QString name, hostName;
  for (const auto &step : steps) {
    Dialogs.Shown.clear();
    answer(step.Name, step.Host, step.Limit);
    if (name.isEmpty()) {
      w->aAdd()->trigger();
    } else {
      ASSERT_NE(Node(w, name, hostName), nullptr) << step.Step;
      w->tlList()->SetFocusedNode(Node(w, name, hostName));
      w->aEdit()->trigger();
    }
    Process();
    EXPECT_EQ(S(Dialogs.Shown.join('\n')), "") << step.Step;
    name = step.Name;
    hostName = step.Host;
    EXPECT_EQ(S(held()), S(QStringLiteral("%1\t%2\t%3\t%4")
                               .arg(step.Name, step.Host)
                               .arg(step.Limit)
                               .arg(step.Limit + 1)))
        << step.Step;
    ASSERT_NE(Node(w, step.Name, step.Host), nullptr) << step.Step;
    EXPECT_EQ(w->tlList()->FocusedNode(), Node(w, step.Name, step.Host)) << step.Step;
    EXPECT_TRUE(Grants(Account(step.Name, step.Host)).join('\n').contains("GRANT PROCESS ON *.*"))
        << step.Step;
  }
  Dialogs.Shown.clear();
  Dialogs.Answers = {mrYes};
  w->aDelete()->trigger();
  Process();
  EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
  EXPECT_EQ(held(), QString());
  EXPECT_EQ(Node(w, renamed, renamedHost), nullptr);
}

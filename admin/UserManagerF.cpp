/*
 * Lists the accounts of the selected host and carries out adding, editing and deleting them.
 * LoadList rebuilds the rows from the host's account objects, while ApplyGroup alone decides which
 * privilege and limit columns show. The three actions follow one path: refresh the accounts, ask
 * the user, apply the change, reload the list, then notify the other windows. NeedRefresh is the
 * receiving end of such notices and skips those this window caused. Server errors are caught in
 * these methods and shown as messages, so they do not reach the event loop.
 */
#include "admin/UserManagerF.h"

#include <QCloseEvent>

#include "admin/AdminCommon.h"
#include "admin/NewUserF.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/WinManager.h"
#include "sqllang/SqlTextRoutines.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Call it only inside a catch block: elsewhere std::current_exception returns null and there is
// nothing to show.
void ShowCurrentError() {
  ShowErrorMessage(ExceptionMessage(std::current_exception()));
}

QString UserNotFound() {
  return GetMessageString(QStringLiteral("sUserNotFound"), QStringLiteral("Specified user not found!"));
}

} // namespace

TfmUserManager::TfmUserManager(QWidget *owner)
    : TfmMyHostWithList(owner), FColumns(UserManagerColumns()),
      FFilterGroup(new QActionGroup(this)), FicbFilter(new QComboBox) {
  setObjectName(QStringLiteral("fmUserManager"));
  AssignHelpContext(10110);
  TTreeList *list = tlList();
  // The list fills the window: it holds the users.
  list->setAccessibleName(QStringLiteral("Users"));
  list->BeginUpdate();
  // Tops up whatever the base class made to two columns. User and Host must be columns 0 and 1
  // with the others right after them, as ListColumn adds a fixed 2.
  while (list->ColumnCount() < 2)
    list->CreateColumn();
  list->Columns(0)->SetCaption(QStringLiteral("User"));
  list->Columns(0)->setObjectName(QStringLiteral("tlListUser"));
  list->Columns(1)->SetCaption(QStringLiteral("Host"));
  list->Columns(1)->setObjectName(QStringLiteral("tlListHost"));
  for (const TUserManagerColumn &c : FColumns) {
    TTreeListColumn *column = list->CreateColumn(c.Caption);
    column->setObjectName(c.Name);
    column->setProperty("Tag", c.Tag);
    // Limit columns stay text columns; LoadList makes the same split by tag when it fills the
    // cells.
    if (c.Tag < UserLimitColumnTag)
      column->SetCheckBox(true);
  }
  list->EndUpdate();
  list->SetImages(SharedMenuImages());
  list->setRootIsDecorated(false);
  FlaAccountsRefused = CreateAccountsRefusedLabel(paListOnTop());
  paListOnTop()->layout()->addWidget(FlaAccountsRefused);

  const char *captions[] = {"All privileges", "Data privileges", "Object privileges",
                            "System privileges"};
  const char *names[] = {"bbAllPrivs", "bbDataPrivs", "bbObjectPrivs", "bbSystemPrivs"};
  TBarItemLinks *tools = bmToolBar()->ItemLinks();
  // The loop index serves as the TPrivFilterType value, the position in FFilterActions and the
  // data of the combo entry, so the captions and names must stay in enum order.
  for (int group = 0; group < 4; ++group) {
    QAction *action = new QAction(QLatin1String(captions[group]), this);
    action->setObjectName(QLatin1String(names[group]));
    action->setCheckable(true);
    action->setData(group);
    // A QActionGroup is exclusive by default, so checking one action unchecks the one before it.
    FFilterGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, group] { PrivFilterClick(group); });
    FFilterActions << action;
    TBarButton *button = BarManager()->CreateActionButton(action);
    button->setObjectName(QLatin1String(names[group]));
    tools->Add(button, group == 0);
    FicbFilter->addItem(QLatin1String(captions[group]), group);
  }
  FicbFilter->setObjectName(QStringLiteral("icbFilter"));
  // The group's caption stands for the box.
  FicbFilter->setAccessibleName(QStringLiteral("Filter"));
  // The activated signal comes only from a choice by the user. ApplyGroup can therefore set the
  // combo's index without calling itself again.
  connect(FicbFilter, &QComboBox::activated, this,
          [this](int index) { ApplyGroup(FicbFilter->itemData(index).toInt()); });
  TNavBarGroup *filter = NavBar()->AddGroup(QStringLiteral("Filter"), QStringLiteral("ngFilter"));
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FicbFilter);
  filter->SetControl(box);
  filter->SetClientHeight(box->sizeHint().height());
  aAdd()->setText(QStringLiteral("Add user"));
  aEdit()->setText(QStringLiteral("Edit user"));
  aDelete()->setText(QStringLiteral("Delete user"));
  // Has to come after the actions and combo entries exist, as it checks one and looks up the
  // other.
  ApplyGroup(pftAll);
  bsiColumns()->SetVisible(false);
  // Naming the window loads its stored settings and takes the toolbar as
  // designed, to reset to: the filter buttons must be on it by then.
  SetObjectName(QStringLiteral("User Manager"));
}

QString TfmUserManager::GetSettingsSection(int) const {
  return QStringLiteral("UserManager");
}

void TfmUserManager::FormatCaption() {
  setWindowTitle(UserManagerCaption(IsHostActive() ? SelectedHostCaption() : QString()));
  TfmMyHostWithList::FormatCaption();
}

QAction *TfmUserManager::FilterAction(int group) const {
  // An unknown group gives a null action, which ApplyGroup tests for.
  return FFilterActions.value(group);
}

void TfmUserManager::PrivFilterClick(int group) {
  // One button is always down: a click that raised it pushes it down again.
  ApplyGroup(group);
}

// Brings button, combo box and columns to the same group, whichever of them the change came from.
void TfmUserManager::ApplyGroup(int group) {
  FCurrentFilter = group;
  if (QAction *action = FilterAction(group))
    action->setChecked(true);
  FicbFilter->setCurrentIndex(FicbFilter->findData(group));
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  // Without a host the list is empty, which hides every privilege column; the limit columns still
  // show for All and System.
  const QList<TMyPrivilege> privileges =
      host ? host->Users()->KnownPrivileges() : QList<TMyPrivilege>();
  TTreeList *list = tlList();
  list->BeginUpdate();
  for (int i = 0; i < FColumns.size(); ++i)
    list->Columns(ListColumn(i))
        ->SetVisible(UserColumnVisible(FColumns[i], group, host != nullptr, privileges));
  list->EndUpdate();
  // Fits the shown columns exactly, so widths set by hand are lost here, unlike in
  // WidenColumnsToContents.
  for (int i = 0; i < list->ColumnCount(); ++i)
    if (list->Columns(i)->Visible())
      list->resizeColumnToContents(i);
}

// With keepFocus set, name and host are ignored and the focus stays on the same index, even if
// another account now stands there.
void TfmUserManager::LoadList(bool refresh, bool keepFocus, const QString &name,
                              const QString &host) {
  TMyHost *my = IsHostActive() ? MyHost() : nullptr;
  if (!my) {
    tlList()->Clear();
    ShowRefused(QString());
    return;
  }
  // If this refresh fails, the rows already listed stay and only the note about refused accounts
  // is hidden.
  if (refresh) {
    try {
      my->Users()->Refresh();
    } catch (...) {
      ShowRefused(QString());
      ShowCurrentError();
      return;
    }
  }
  ShowRefused(my->Users()->AccountsRefused());
  TTreeList *list = tlList();
  list->BeginUpdate();
  // Must be read before Clear, which removes the focused node.
  int index = keepFocus && list->FocusedNode() ? list->FocusedNode()->Index() : -1;
  list->Clear();
  TMyUsers *users = my->Users();
  // One node is added per account, in order, even when its grants cannot be read. Thus i is also
  // the index of the row, and can be kept as the row to focus.
  for (int i = 0; i < users->Count(); ++i) {
    TMyUser *user = users->GetItems(i);
    // MySQL treats user names as case-sensitive and host names as not, so the comparison does the
    // same.
    if (!keepFocus && user->Name() == name && user->Host().compare(host, Qt::CaseInsensitive) == 0)
      index = i;
    try {
      // Runs whether or not refresh was asked for: that flag covers only the account list, not the
      // grants of each account.
      user->Refresh();
    } catch (...) {
      // An account whose grants cannot be read shows without marks.
    }
    const TUserManagerRow row = UserManagerRow(user, FColumns);
    TTreeListNode *node = list->Add();
    node->SetImageIndex(10);
    node->SetSelectedIndex(10);
    node->SetTexts(0, row.Name);
    node->SetTexts(1, row.Host);
    // Checked and Limits are packed lists without gaps for each other's columns, so each needs its
    // own counter beside c. The call to value() gives false or an empty text past the end.
    int checked = 0, limit = 0;
    for (int c = 0; c < FColumns.size(); ++c) {
      if (FColumns[c].Tag < UserLimitColumnTag)
        node->SetChecked(ListColumn(c), row.Checked.value(checked++));
      else
        node->SetTexts(ListColumn(c), row.Limits.value(limit++));
    }
  }
  list->EndUpdate();
  // A name or host longer than those the columns were fitted to shows whole.
  WidenColumnsToContents();
  // A named account that was not found leaves -1, which becomes the first row.
  index = UserManagerFocusIndex(index, list->Count());
  if (index >= 0) {
    list->SetFocusedNode(list->Items(index));
    list->SelectNode(list->Items(index), true);
  }
}

void TfmUserManager::WidenColumnsToContents() {
  TTreeList *list = tlList();
  for (int i = 0; i < list->ColumnCount(); ++i) {
    if (!list->Columns(i)->Visible())
      continue;
    // The old width is kept because fitting can also shrink a column. A column of 120 whose
    // contents need 80 goes back to 120; one that needs 150 stays at 150.
    const int width = list->columnWidth(i);
    list->resizeColumnToContents(i);
    if (list->columnWidth(i) < width)
      list->setColumnWidth(i, width); // a width the user gave stays
  }
}

void TfmUserManager::ShowRefused(const QString &refused) {
  ShowAccountsRefused(FlaAccountsRefused, refused);
  // The panel around the label goes with it, so an empty text leaves no gap above the list.
  paListOnTop()->setVisible(!refused.isEmpty());
}

void TfmUserManager::DoRefresh() {
  LoadList(true, true);
}

void TfmUserManager::AfterHostChange() {
  TfmMyHostWithList::AfterHostChange();
  // The columns are worked out again after the load because the new host may know other
  // privileges; the filter returns to All. Without a host the rows are cleared and the columns
  // stay as they were.
  LoadList(true, true);
  if (IsHostActive())
    ApplyGroup(pftAll);
}

void TfmUserManager::NotifyUsersChanged() {
  // Naming this window as the cause keeps NeedRefresh from reloading a list that was just
  // reloaded.
  NotifyHostUsersChanged(SelectedHostCaption(), this);
}

void TfmUserManager::closeEvent(QCloseEvent *event) {
  // The base class goes first because it may refuse to close, and isAccepted tells the result only
  // afterwards.
  TfmMyHostWithList::closeEvent(event);
  // The window is on its way out: it is not named as the cause, since the
  // notice goes out later, when the window may be gone.
  if (event->isAccepted())
    NotifyHostUsersChanged(QString(), nullptr);
}

void TfmUserManager::NeedRefresh(const QString &name, const QString &a, const QString &b,
                                 QWidget *cause, int subObjectType, int objectType) {
  TfmMyHostWithList::NeedRefresh(name, a, b, cause, subObjectType, objectType);
  if (cause == this)
    return;
  // The first form of notice counts only if it names this window's host; objectType 5 reloads
  // whatever the name.
  if ((objectType == 6 && subObjectType == 5 && name == SelectedHostCaption()) || objectType == 5)
    DoRefresh();
}

void TfmUserManager::AddItem() {
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host)
    return;
  TMyUser *user = nullptr;
  try {
    host->Users()->Refresh();
    user = host->Users()->Add();
  } catch (...) {
    ShowCurrentError();
    return;
  }
  bool ok = AddUserDialog(user, host->SupportedFeatures(), host->SSLServer());
  // Copied now, since the refresh below may replace the account objects.
  const QString name = user->Name(), hostName = user->Host();
  if (ok) {
    try {
      user->Apply();
    } catch (...) {
      ShowCurrentError();
      ok = false;
    }
  }
  // Reached after a cancelled dialog as well as a failed Apply. A failure of this second refresh
  // is not shown.
  if (!ok) {
    // What the server holds: no account that was never made.
    try {
      host->Users()->Refresh();
    } catch (...) {
    }
    // Apply can fail after the account was made, for instance when a grant is refused. The account
    // is then found here, and the method goes on as after a successful add.
    if (!host->Users()->FindByName(name, hostName)) {
      // No refresh is asked for, as one was tried just above.
      LoadList(false, true);
      return;
    }
  }
  LoadList(true, false, name, hostName);
  NotifyUsersChanged();
  tlList()->setFocus();
}

void TfmUserManager::EditItem() {
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  TTreeListNode *node = tlList()->FocusedNode();
  if (!host || !node)
    return;
  TMyUser *user = nullptr;
  try {
    host->Users()->Refresh();
    // The row may be older than the server's list, so the account is looked up again by its texts
    // and can be missing.
    user = host->Users()->FindByName(node->Texts(0), node->Texts(1));
    if (user)
      user->Refresh();
  } catch (...) {
    ShowCurrentError();
    return;
  }
  if (!user) {
    ShowErrorMessage(UserNotFound());
    return;
  }
  if (!EditUserDialog(user, host->SupportedFeatures(), host->SSLServer()))
    return;
  // Kept until the list is reloaded, so that the message appears over rows that show what the
  // server holds.
  std::exception_ptr error;
  try {
    user->Apply();
  } catch (...) {
    error = std::current_exception();
  }
  // The account as the server has it now: a refused step leaves the steps
  // before it done, a rename among them.
  const QString name = user->OldName(), hostName = user->OldHost();
  LoadList(true, false, name, hostName);
  if (error)
    ShowErrorMessage(ExceptionMessage(error));
  // Sent after an error too, because some of the steps may have been carried out.
  NotifyUsersChanged();
  tlList()->setFocus();
}

void TfmUserManager::DeleteItem() {
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  TTreeListNode *node = tlList()->FocusedNode();
  if (!host || !node)
    return;
  const QString name = node->Texts(0), hostName = node->Texts(1);
  if (!ConfirmYesNo(GetMessageString(QStringLiteral("sDeleteUserFmt"),
                                     QStringLiteral("Do you really want to delete user %s?"))
                        .replace(QStringLiteral("%s"), QuoteMySqlUserAtHost(name, hostName))))
    return;
  try {
    host->Users()->Refresh();
    // An account that is already gone is passed over without a message; the reload below removes
    // its row.
    if (TMyUser *user = host->Users()->FindByName(name, hostName)) {
      user->Drop();
      user->Apply();
    }
  } catch (...) {
    ShowCurrentError();
  }
  // Runs after a failure too. The focus keeps its index, so the account after the deleted one gets
  // it, or the new last one if the deleted row was last.
  LoadList(true, true);
  NotifyUsersChanged();
  tlList()->setFocus();
}

// Reuses an open user manager, so asking for another database switches that window to its host
// instead of opening a second one.
void ShowUserManager(TManagerDatabase *database) {
  auto *window = qobject_cast<TfmUserManager *>(FindFormOfClass(&TfmUserManager::staticMetaObject));
  if (!window)
    window = CreateForm<TfmUserManager>(nullptr);
  window->SetManagerDatabase(database);
  ShowInFront(window);
}

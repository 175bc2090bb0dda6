#pragma once

// The user manager: the accounts of one host with their global privileges
// and limits, one row per account and one check column per privilege; a
// filter shows all privilege columns or one group of them. Accounts are
// added, edited and deleted through the user dialog, at once on the server.

#include "admin/UserManagerRules.h"
#include "frames/MyHostWithListF.h"

class QActionGroup;
class QComboBox;
class QLabel;

class TfmUserManager : public TfmMyHostWithList {
  Q_OBJECT
public:
  explicit TfmUserManager(QWidget *owner = nullptr);

  int ObjectType() const override { return 15; }
  QString GetSettingsSection(int index) const override;
  void FormatCaption() override;
  void DoRefresh() override;
  void AfterHostChange() override;
  void AddItem() override;
  void EditItem() override;
  void DeleteItem() override;
  bool IsColumnFixed(int column) const override { return column <= 1; }
  bool IsColumnExcluded(int column) const override { return column > 1; }
  void NeedRefresh(const QString &name, const QString &, const QString &, QWidget *cause,
                   int subObjectType, int objectType) override;

  int CurrentFilter() const { return FCurrentFilter; }
  // Shows the columns of a group (0 all, 1 data, 2 object, 3 system).
  void ApplyGroup(int group);
  // A click on a filter button: the button stays down.
  void PrivFilterClick(int group);
  QAction *FilterAction(int group) const;
  QComboBox *icbFilter() const { return FicbFilter; }
  // Says that only the logged-in account is listed, and why; hidden while
  // the server shows the accounts.
  QLabel *laAccountsRefused() const { return FlaAccountsRefused; }
  // The list column of a column of UserManagerColumns().
  int ListColumn(int index) const { return index + 2; }
  const QList<TUserManagerColumn> &Columns() const { return FColumns; }
  // Reloads the list (from the server when asked), focusing the named
  // account or, keeping focus, the same index.
  void LoadList(bool refresh, bool keepFocus, const QString &name = QString(),
                const QString &host = QString());

protected:
  // After the window closes the other windows hear that the accounts may
  // have changed (without naming a host).
  void closeEvent(QCloseEvent *event) override;

private:
  void NotifyUsersChanged();
  void ShowRefused(const QString &refused);
  // Widens each shown column that is too narrow for what it holds.
  void WidenColumnsToContents();

  int FCurrentFilter = pftAll;
  QList<TUserManagerColumn> FColumns;
  QActionGroup *FFilterGroup;
  QList<QAction *> FFilterActions;
  QComboBox *FicbFilter;
  QLabel *FlaAccountsRefused = nullptr;
};

// Opens (or brings forward) the user manager on the database's host.
void ShowUserManager(TManagerDatabase *database);

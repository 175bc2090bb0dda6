#pragma once

// The base of MySQL tool windows that work on a whole host or on one
// registered database (the grant manager, the SHOW-command window): one
// "Host or Database" choice in the navigation bar and in the toolbar, the
// hosts at the top and their connected databases below. The window works on
// private copies of the chosen host or database with connections of their
// own, so that it never disturbs the explorer's.

#include "shell/BaseChildWithNavBarF.h"

#include <functional>
#include <memory>

class TBar;
class TBarTreeCombo;
class TcxTreeListComboBox;
class TMyDatabase;
class TMyHost;
class THost;
class TTreeList;
class TTreeListNode;

class TfmMyHostDatabase : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmMyHostDatabase(QWidget *owner = nullptr);
  ~TfmMyHostDatabase() override;

  TcxTreeListComboBox *tlcConnect() const { return FtlcConnect; }
  TBarTreeCombo *btvConnect() const { return FbtvConnect; }
  QWidget *paClient() const { return FpaClient; }
  TMyHost *ThisHost() const { return FThisHost.get(); }
  TMyDatabase *ThisDatabase() const { return FThisDatabase.get(); }

  // Whether databases that are not connected are offered too.
  virtual bool ListDisconnectedDatabases() const { return false; }
  virtual TMyHost *ManagerHost() const { return FManagerHost; }
  // The working host takes the host's settings and connects; none: no host.
  virtual void SetManagerHost(TMyHost *host);
  // A new host or database was chosen.
  virtual void ConnectionChanged() {}
  // The working database takes the registration's settings and connects.
  void SetManagerDatabase(TManagerDatabase *database) override;
  TBar *ToolBar() const override { return FToolBar; }
  bool CloseWhenDBDisconnect() const override { return false; }

  // Chooses the registered database (by its alias).
  void Execute(TManagerDatabase *database);
  QString GetDatabaseAlias() const;
  QString GetHostCaption() const;
  // The reaction to a choice: source 0 the navigation bar, 1 the toolbar, 2 the program.
  void SelectConnection(const QString &text, int image, int source);
  // Adds the hosts and connected databases not offered yet to both lists.
  void FillConnectionLists();

  // The host login dialog of the server kind; true when the user confirmed.
  static std::function<bool(THost *host)> &HostLoginHook();

private:
  // Connects the window's copy of the host or the database; a cancel is
  // raised as an abort.
  template <class TObject> void ConnectCopy(TObject *copy, const QString &caption);
  // Chooses the host of a caption, after its login dialog.
  void ChooseHostByCaption(const QString &caption);
  void SyncToolbarList();
  void SyncNavBarList();
  // The node to show for the window's choice in a tree; none when nothing fits.
  TTreeListNode *ChoiceNode(TTreeList *tree) const;

  TBar *FToolBar;
  TBarTreeCombo *FbtvConnect;
  TcxTreeListComboBox *FtlcConnect;
  QWidget *FpaClient;
  std::unique_ptr<TMyHost> FThisHost;
  std::unique_ptr<TMyDatabase> FThisDatabase;
  TMyHost *FManagerHost = nullptr;
  bool FChangeDBLocked = false;
};

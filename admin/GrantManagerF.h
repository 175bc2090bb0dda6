#pragma once

// The grant manager: the privileges of the server's accounts on one host,
// for the selected account its global privileges, a grid of privileges per
// registered database (a host chosen) or per table, view and routine (a
// database chosen), and for a table or view the privileges per column.
// Every edit goes to the server at once. One window per process, on a host
// connection of its own (FGrantHost).

#include "admin/GrantManagerRules.h"
#include "frames/MyHostDatabaseF.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QTableView;
class TBarTreeCombo;
class TGlobalPrivilegesFm;
class TMyHost;
class TMyUser;

// The refresh message the window posts to itself: wParam 1 loads the
// privileges of all rows, 2 runs a full refresh.
class TGrantManagerRefreshEvent : public QEvent {
public:
  static constexpr int Message = 0xB203;
  static QEvent::Type EventType() { return QEvent::Type(QEvent::User + Message); }
  explicit TGrantManagerRefreshEvent(int wParam) : QEvent(EventType()), WParam(wParam) {}
  int WParam;
};

// The object grid over TGrantRows: type, name, then one picture column per
// privilege; only the rows that pass the filter.
class TGrantGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TGrantGridModel(TGrantRows *rows, QObject *parent = nullptr);
  enum { TypeColumn = 0, NameColumn = 1, FirstPrivilegeColumn = 2 };
  void Reload();
  int RowIndex(int viewRow) const { return FShown.value(viewRow, -1); }
  int ViewRow(int rowIndex) const { return int(FShown.indexOf(rowIndex)); }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Editable cells take their picture box.
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // The background of the cells whose privilege the row's object cannot
  // take; invalid: the application palette's button colour.
  QColor CanPrivilegeColor;

private:
  TGrantRows *FRows;
  QList<int> FShown;
};

// The column grid: the column name, then the four column privileges.
class TColumnGrantModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TColumnGrantModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
  void SetRows(const QList<TColumnGrantRow> &rows);
  const QList<TColumnGrantRow> &Rows() const { return FRows; }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QList<TColumnGrantRow> FRows;
};

class TfmGrantManager : public TfmMyHostDatabase {
  Q_OBJECT
public:
  explicit TfmGrantManager(QWidget *owner = nullptr);
  ~TfmGrantManager() override;

  // The one window of the process, or none.
  static TfmGrantManager *Instance();

  int ObjectType() const override { return 16; }
  bool ListDisconnectedDatabases() const override { return true; }
  void ConnectionChanged() override;
  void FormatCaption() override;
  QString GetSettingsSection(int index) const override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void NeedRefresh(const QString &name, const QString &, const QString &, QWidget *cause,
                   int subObjectType, int objectType) override;

  TMyHost *GrantHost() const { return FGrantHost.get(); }
  TGrantRows &Rows() { return FRows; }
  TGrantGridModel *GridModel() const { return FGridModel; }
  TColumnGrantModel *ColumnModel() const { return FColumnModel; }
  TGlobalPrivilegesFm *GlobalPrivilegesFm() const { return FGlobalPrivilegesFm; }
  TTreeList *tlUsers() const { return FtlUsers; }
  // The toolbar's drop-down of the accounts, 'name'@'host', beside tlUsers.
  TBarTreeCombo *btvUsers() const { return FbtvUsers; }
  QTableView *dgGrants() const { return FdgGrants; }
  QTableView *gColumnGrants() const { return FgColumnGrants; }
  QComboBox *cbObjectType() const { return FcbObjectType; }
  QWidget *paObjectType() const { return FpaObjectType; }
  QLineEdit *edFilter() const { return FedFilter; }
  QCheckBox *chGrantedOnly() const { return FchGrantedOnly; }
  // Says that only the logged-in account is listed, and why; hidden while
  // the server shows the accounts.
  QLabel *laAccountsRefused() const { return FlaAccountsRefused; }
  QAction *Action(const QString &name) const;
  QString UserNamePart() const { return FUserNamePart; }
  QString UserHostPart() const { return FUserHostPart; }
  TObjectFilter ObjectFilter() const { return FObjectFilter; }
  QString FilterString() const { return FFilterString; }
  // The selected account in FGrantHost's users, or none.
  TMyUser *SelectedUser() const;

  void RefreshAll();
  bool SelectUser(const QString &name, const QString &host);
  // Name filter and kind filter, as the object editors' Grants command sets them.
  void SetObjectFilter(TObjectFilter filter, const QString &name);
  // The focused object-grid cell (row index into Rows(), privilege column
  // index, -1 when none).
  int FocusedRow() const;
  int FocusedColumn() const;
  void FocusCell(int rowIndex, int column);
  // Updates the enabling of the grid commands, as the popup does on opening.
  void UpdateGrantActions();
  // A value chosen in a cell of the focused row.
  void ChooseCellValue(int value);
  // A double click or Space on the focused cell.
  void ToggleFocusedCell();
  void ToggleFocusedColumnCell();
  // The column grid's row focused (-1 none) and its privilege column.
  int FocusedColumnGridRow() const;
  int FocusedColumnGridColumn() const;
  void FocusColumnGridCell(int row, int column);

  // Account commands.
  void AddUser();
  void EditUser();
  void DeleteUser();
  void ExtractUser();
  void ExtractAll();

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildActions();
  void BuildClient();
  void ClearAll();
  // The account is a node of the user list.
  bool HasListedUser(const QString &name, const QString &host) const;
  void RebuildObjectType();
  bool ReloadUserList();
  void ReloadObjectRows();
  void LoadPrivileges(const QString &name, int kind, bool force);
  void ReloadSelectedUser();
  void RefreshColumnGrid();
  void ApplyFilter();
  void NotifyUsersChanged();
  void GlobalPrivilegesChanged();
  void ApplyRow(int row);
  void ChangeOnAllRows(const std::function<bool(TMyUser *)> &change);
  void ColumnChange(int column, bool grant);
  void UpdateColumnActions();
  void FitGlobalPrivileges();
  void SaveColumnWidths();
  QString SettingsPath() const;
  TMySqlSupportedFeaturesPtr Features() const;

  std::unique_ptr<TMyHost> FGrantHost;
  TGrantRows FRows;
  QString FUserNamePart, FUserHostPart;
  TObjectFilter FObjectFilter = ofAll;
  QString FFilterString;
  bool FLockUpdate = false;
  bool FSelectingUser = false;
  TGrantGridModel *FGridModel;
  TColumnGrantModel *FColumnModel;
  TGlobalPrivilegesFm *FGlobalPrivilegesFm = nullptr;
  TTreeList *FtlUsers = nullptr;
  TBarTreeCombo *FbtvUsers = nullptr;
  QTableView *FdgGrants = nullptr;
  QTableView *FgColumnGrants = nullptr;
  QSplitter *FspColumnGrants = nullptr;
  QSplitter *FspGlobalPrivs = nullptr;
  QScrollArea *FsbGlobalPrivs = nullptr;
  QComboBox *FcbObjectType = nullptr;
  QWidget *FpaObjectType = nullptr;
  QWidget *FpaGrants = nullptr;
  QLineEdit *FedFilter = nullptr;
  QCheckBox *FchGrantedOnly = nullptr;
  QLabel *FlaAccountsRefused = nullptr;
  QMenu *FpmObject = nullptr;
  QMenu *FpmColPrivs = nullptr;
  QMenu *FpmUsers = nullptr;
  QList<int> FStoredObjectWidths, FStoredColumnWidths;
  bool FColumnGridSized = false;
  std::function<void()> FUpdateAccountActions;
};

// Opens (or brings forward) the grant manager on the database.
void OpenGrantManager(TManagerDatabase *database);
// The same, filtered to one object: code 1 a table, 8 a procedure, 9 a
// function, anything else all objects.
void ShowGrantManager(TManagerDatabase *database, const QString &objectName, int objectType);

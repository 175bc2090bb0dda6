#pragma once

// The server properties window: the status and system variables of one
// server sorted into topic trees, the process list with kill process and
// kill query, the InnoDB status text, the general query log read from the
// server's log table and the InnoDB metrics. System variables are changed
// with SET. One connection of its own at a time.

#include "admin/ServerPropConst.h"
#include "frames/BaseHostF.h"
#include "metadata/MySqlMetaSession.h"
#include "shell/DialogF.h"

#include <QAbstractTableModel>
#include <QTimer>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TMyHost;
class TNavBarGroup;
class TStatusBar;
class TTreeList;

// The rows of one statement as a table (all columns, or the named ones
// with their captions).
class TRowsTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TRowsTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
  void SetRows(const TMyRows &rows, const QList<QPair<QString, QString>> &columns = {});
  const TMyRows &Rows() const { return FRows; }
  QString Value(int row, const QString &column) const;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  TMyRows FRows;
  QList<int> FColumns;
  QStringList FCaptions;
};

// The set-variable dialog: the new value and the scope.
class TfmSetVaraible : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSetVaraible(QWidget *owner = nullptr);
  QLabel *laVarName() const { return FlaVarName; }
  QLineEdit *edValue() const { return FedValue; }
  // 0 default, 1 global, 2 session.
  int Kind() const;
  void SetKind(int kind);

private:
  QLabel *FlaVarName;
  QLineEdit *FedValue;
  QButtonGroup *FrgKind;
};

class TfmServerProps : public TfmBaseHost {
  Q_OBJECT
public:
  explicit TfmServerProps(QWidget *owner = nullptr);
  ~TfmServerProps() override;

  int ObjectType() const override { return 17; }
  QString GetSettingsSection(int index) const override;
  void FormatCaption() override;
  std::unique_ptr<THost> CreateHostObject() override;
  bool PrepareHost(const QString &hostCaption) override;
  void AfterHostChange() override;
  void DoRefresh() override;
  void RefreshOptions() override;
  // The column widths of the process and log grids and the active page.
  void DoLoadSettings() override;
  void DoSaveSettings() override;

  TMyHost *MyHost() const;
  QTabWidget *Pages() const { return FPages; }
  QWidget *tsVar() const { return FtsVar; }
  QWidget *tsSysVar() const { return FtsSysVar; }
  QWidget *tsProc() const { return FtsProc; }
  QWidget *tsInnoDBStatus() const { return FtsInnoDBStatus; }
  QWidget *tsGeneralLog() const { return FtsGeneralLog; }
  QWidget *tsInnoDBMetrics() const { return FtsInnoDBMetrics; }
  TTreeList *tlStatusTree() const { return FtlStatusTree; }
  TTreeList *tlSystemTree() const { return FtlSystemTree; }
  TRowsTableModel *StatusModel() const { return FStatusModel; }
  TRowsTableModel *SystemModel() const { return FSystemModel; }
  TRowsTableModel *ProcModel() const { return FProcModel; }
  TRowsTableModel *LogModel() const { return FLogModel; }
  QTableView *ProcView() const { return FProcView; }
  QTableView *tlSysVar() const { return FtlSysVar; }
  QTableView *gtvGeneralLog() const { return FgtvGeneralLog; }
  QPlainTextEdit *mmInnoDBStatus() const { return FmmInnoDBStatus; }
  TStatusBar *stServer() const { return FstServer; }
  QTimer *UpTimer() { return &FUpTimer; }
  qint64 Uptime() const { return FUptime; }
  QAction *Action(const QString &name) const;

  // Shows the group's variables on a variables page (the tree's node of
  // that group focused).
  void SelectDivision(bool status, TServerVarDivision division);
  // Loads the active page.
  void LoadPage();
  // Kills the processes (or their queries) of the selected rows, asking
  // each time; a No stops the rest.
  void KillSelected(bool queryOnly);
  // Sets the variable of the focused system row: the dialog's result is
  // given (value, scope) for tests, else the dialog asks.
  bool EditVariable(const QString *value = nullptr, int scope = 0);
  // The system variables row of a name, -1 when absent.
  int SystemRow(const QString &name) const;
  // The enabling of the commands and the navigation groups, as on idle.
  void UpdateActions() { ObjectActionsUpdate(); }
  TNavBarGroup *ngVariables() const { return FngVariables; }
  TNavBarGroup *ngProcessList() const { return FngProcessList; }
  // The rows the Export List command hands to the export wizard (the
  // shown variables, or the processes read again).
  TTreeList *ExportList() const { return FExportList; }

protected:
  void ObjectActionsUpdate() override;

private:
  void BuildPages();
  void BuildActions();
  void FillVariables(bool status);
  void LoadVariables();
  void LoadProcesses();
  void LoadInnoDBStatus();
  void LoadGeneralLog();
  void LoadInnoDBMetrics();
  void UpTimerTick();
  void ProcTimerTick();
  QList<qint64> SelectedProcessIds() const;
  void CopyList();
  void ExportList();
  bool IsVariablesPage() const;
  TRowsTableModel *PageModel() const;
  QString SettingsKey() const;
  // Sets the rows of a grid keeping its column widths.
  void SetGridRows(QTableView *view, TRowsTableModel *model, QList<int> &widths,
                   const TMyRows &rows, const QList<QPair<QString, QString>> &columns);
  // Empties a grid whose rows could not be read, keeping its column widths
  // for the next rows.
  void ClearGridRows(QTableView *view, TRowsTableModel *model, QList<int> &widths);

  QTabWidget *FPages;
  QWidget *FtsVar, *FtsSysVar, *FtsProc, *FtsInnoDBStatus, *FtsGeneralLog, *FtsInnoDBMetrics;
  TTreeList *FtlStatusTree, *FtlSystemTree;
  QTableView *FtlStatVars, *FtlSysVar, *FProcView, *FgtvGeneralLog, *FgInnoDBMetrics;
  TRowsTableModel *FStatusModel, *FSystemModel, *FProcModel, *FLogModel, *FMetricsModel;
  TMyRows FStatusRows, FSystemRows;
  QPlainTextEdit *FmmInnoDBStatus;
  QLabel *FlaLogHint;
  TStatusBar *FstServer;
  QTimer FUpTimer, FProcTimer, FLogTimer;
  qint64 FUptime = 0;
  bool FHostChanging = false;
  int FInnoDBStatusIndex = -1, FMetricsIndex = -1;
  TNavBarGroup *FngVariables = nullptr, *FngProcessList = nullptr;
  // The widths a grid takes when its rows are next shown (stored, or what
  // the user made of them before a reload).
  QList<int> FProcWidths, FLogWidths;
  TTreeList *FExportList = nullptr;
};

// Opens (or brings forward) the server properties of the database's host.
void ShowServerProperties(TManagerDatabase *database);

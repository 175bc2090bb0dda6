#pragma once

// The SHOW commands window: one of sixteen SHOW statements run against the
// chosen host or database, the result in the program's data grid frame.

#include "admin/MySQLShowRules.h"
#include "frames/MyHostDatabaseF.h"

#include <memory>

class QLabel;
class TBaseDataFrame;
class TMyDatabase;
class TMyHost;

class TfmMySQLShow : public TfmMyHostDatabase {
  Q_OBJECT
public:
  explicit TfmMySQLShow(QWidget *owner = nullptr);
  ~TfmMySQLShow() override;

  bool ListDisconnectedDatabases() const override { return true; }
  void ConnectionChanged() override { RunCommand(); }
  int IconIndex() const override { return 332; }

  TSQLShowCommand SQLShowCmd() const { return FSQLShowCmd; }
  // Ignored while the frame executes and for the current command.
  void SetSQLShowCmd(TSQLShowCommand command);
  // Runs the current command again (Refresh).
  void RunCommand();
  TBaseDataFrame *DataFm() const { return FDataFm; }
  TMyDatabase *TempDB() const { return FTempDB.get(); }
  QLabel *laCaption() const { return FlaCaption; }
  QLabel *paError() const { return FpaError; }
  QAction *Action(const QString &name) const;
  // How many times a command ran (Refresh included).
  int Runs() const { return FRuns; }
  void UpdateShowActions();
  // The grid of the result follows the options changed in the options dialog.
  void RefreshOptions() override;

private:
  void AfterExecute(const QString &error);
  // The working database takes the host's connection settings.
  void CopyHostSettings(TMyHost *host);

  TBaseDataFrame *FDataFm = nullptr;
  TSQLShowCommand FSQLShowCmd = sscUnknown;
  std::unique_ptr<TMyDatabase> FTempDB;
  QWidget *FpaDataFm;
  QLabel *FlaCaption;
  QLabel *FpaError;
  int FRuns = 0;
};

// Brings the window forward (creating it) and sets the command unless 0.
void ShowMySQLShowWindow(TSQLShowCommand command, TManagerDatabase *database);

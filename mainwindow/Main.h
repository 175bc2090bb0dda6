#pragma once

#include "shell/BaseMainF.h"

class TMyDatabase;
class TMySQLConsoleRunner;

// The main window the program makes: the base main window with the MySQL
// tools (dump and restore, table services, flush, ping, shutdown, server
// properties, the SHOW commands, user and grant managers, the SQL monitor,
// extraction, copy and compare, the console client).
class TfmMain : public TfmBaseMain {
  Q_OBJECT
public:
  explicit TfmMain(QWidget *owner = nullptr);
  ~TfmMain() override;

  QString GetBarsKey() const override;
  bool CanPrintMetadata() const override;
  bool CanMakeHTMLReport() const override;
  void LoadAppSettings() override;
  void ResetToolBar() override;
  bool CloseQuery() override;

  // The database the MySQL tools work on (the server kind's current one).
  TMyDatabase *MyCurrentDatabase() const;
  // The six Flush items, made once and re-captioned.
  void CreateFlushItems();
  void aPingServerExecute();
  void aShutdownServerExecute();
  void FlushClick(int option);
  void aRunMySQLConsoleExecute();
  TMySQLConsoleRunner *ConsoleRunner() const { return FConsole; }

protected:
  void FormCreate() override;
  void FormClose() override;
  void alMainUpdate() override;
  void LocalizerLanguageChanged() override;
  void ShowAboutBox() override;

private:
  void CreateMyActions();
  void LayoutMyBars();
  bool AnyHostConnected() const;
  // Every connected registration of the database's server closes.
  void CloseDatabasesOf(TMyDatabase *database);
  // Every host of the process-wide host list disconnects.
  void DisconnectHosts();
  void Rebind(const char *action, std::function<void()> handler);

  TMySQLConsoleRunner *FConsole;
};

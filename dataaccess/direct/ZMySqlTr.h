#pragma once

// The MySQL transaction component: one server session of a MySQL
// connection component, with the server services (information, status,
// kill, ping, shutdown) on top of the transaction base.

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"

class TZMySqlDatabase;

class TZMySqlTransact : public TZTransact {
  Q_OBJECT
public:
  explicit TZMySqlTransact(QObject *AOwner = nullptr);
  ~TZMySqlTransact() override;

  TZMySqlDatabase *MySqlDatabase() const;
  bool ReopenQueryOnLost() const;
  void SetReopenQueryOnLost(bool Value);
  void SetOnOpenLost(TDirMySqlTransact::TOnOpenLost Value);
  TDirMySqlTransact *MySqlHandle() const { return static_cast<TDirMySqlTransact *>(Handle()); }
  TDirMySqlQuery *MySqlQueryHandle() const { return static_cast<TDirMySqlQuery *>(QueryHandle()); }

  QString GetHostInfo();
  unsigned GetProtoInfo();
  QString GetClientInfo();
  QString GetServerInfo();
  QString GetServerStat();
  void Kill(unsigned long PID);
  void Ping();
  void Shutdown();

  TZSqlScanner *CreateScanner() override;
  void AddMonitor(TZMonitor *Monitor) override;
  void DeleteMonitor(TZMonitor *Monitor) override;
};

#pragma once

// The MySQL SQL monitor: every statement and connection event of the
// program's MySQL sessions, each classified into a monitor kind so that the
// options can hide kinds; the identity of an event is the server's thread.

#include "frames/BaseSQLMonF.h"

#include <memory>

class TZMonitor;

class TfmMySQLMonitor : public TfmBaseSQLMonitor {
  Q_OBJECT
public:
  explicit TfmMySQLMonitor(QWidget *owner = nullptr);
  ~TfmMySQLMonitor() override;

  // The one window of the process, or none.
  static TfmMySQLMonitor *Instance();
  // The monitor settings anew from the application's options.
  void ReadSettings();

protected:
  void SetEventSql(const QString &sql) override { FSql = sql; }
  bool IsEventFilteredOut() override;
  std::unique_ptr<TDelayedMonitorInfo> CreateDelayedMonitorInfo() override;
  void OnTopChanged(bool onTop) override;
  bool event(QEvent *event) override;

private:
  std::unique_ptr<TZMonitor> FMonitor;
  QString FSql;
};

// Shows the monitor, creating it the first time; later calls bring the same
// window forward.
void ShowSQLMonitor();
// Frees the monitor when it exists.
void FreeSQLMonitor();

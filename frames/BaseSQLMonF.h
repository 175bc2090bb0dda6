#pragma once

// The SQL monitor: every step the program's server sessions report, as a
// growing read-only text and optionally a size-capped log file. Sessions
// report from any thread; events wait in a locked buffer and only the main
// thread writes the text and the log.

#include "shell/BaseChildWithNavBarF.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class TEditFrame;
class TNavBarItem;
class TLogFile;
class TStatusBar;

// One reported event.
struct TDelayedMonitorInfoItem {
  QString Sql; // always ends with ";"
  QString Result;
  bool Started = false;
  QString IdentInfo;
  QDateTime OccursOn;
  int ExecTime = -1;  // ms; negative when unknown
  int FetchTime = -1; // ms; negative when unknown
};

// The buffer of events and the lines they become.
class TDelayedMonitorInfo {
public:
  TDelayedMonitorInfo();
  virtual ~TDelayedMonitorInfo();

  // Adds an event; a ";" ends the statement unless it ends with one.
  TDelayedMonitorInfoItem &Add(const QString &Sql, const QString &Result, bool Started,
                               const QString &IdentInfo, const QDateTime &OccursOn, int ExecTime,
                               int FetchTime);
  int Count() const { return int(FItems.size()); }
  const TDelayedMonitorInfoItem &Item(int Index) const { return FItems.at(Index); }

  // Turns the buffered events into lines and empties the buffer.
  void ProcessMonitorEvents(QStringList &Lines, bool ShowTime);
  // Rebuilds the labels (after a change of the time option or language).
  void UpdateMessageStr(bool ShowTime);
  QString SttmInfoStr() const { return FSttmInfoStr; }
  QString FinishedStr() const { return FFinishedStr; }
  QString DateTimeFormat() const { return FDateTimeWMSecFormat; }
  void SetDateTimeFormat(const QString &Value) { FDateTimeWMSecFormat = Value; }

  // Decides whether an item is shown.
  std::function<void(const TDelayedMonitorInfoItem &Item, bool &Accept)> OnDelayedMonitorEvent;

protected:
  // The word of the statement-identity label.
  virtual QString StatementIdWord() const { return QStringLiteral("Statament ID"); }

private:
  void WriteHeader(QStringList &Lines, const QString &Ident) const;
  QString Labelled(const QString &Label, const QString &Value) const;
  QString Stamp(const QDateTime &Time) const;

  QList<TDelayedMonitorInfoItem> FItems;
  QString FLastIdentInfo;
  bool FLabelsBuilt = false;
  bool FShowTimeInMonitor = false;
  QString FSttmInfoStr, FOperationStr, FResultStr, FStartedStr, FFinishedStr, FDurationStr;
  QString FSecondsStr = QStringLiteral("%.3f sec");
  QString FUnknownStr = QStringLiteral("Unknown");
  QString FDateTimeWMSecFormat;
};

// The time-stamp format: the locale's short date, a blank and its long time
// with milliseconds after the seconds.
QString MonitorDateTimeFormat();

// The MySQL buffer: the identity is the server's thread.
class TMyDelayedMonitorInfo : public TDelayedMonitorInfo {
protected:
  QString StatementIdWord() const override { return QStringLiteral("Thread ID"); }
};

// The monitor's settings as the window uses them.
struct TSQLMonitorSettings {
  bool ShowTime = true;
  bool LogSQLEvents = false;
  QString SQLLogFile;
  bool ClearSQLLog = false;
  int SQLLogLimit = 0; // kilobytes
  bool OnTop = false;
};

class TfmBaseSQLMonitor : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmBaseSQLMonitor(QWidget *Owner = nullptr);
  ~TfmBaseSQLMonitor() override;

  int ObjectType() const override { return 13; }
  TEditFrame *frmEdit() const { return FfrmEdit; }
  TStatusBar *sbEditor() const { return FsbEditor; }
  QAction *aClear() const { return FaClear; }
  QAction *aAlwaysOnTop() const { return FaAlwaysOnTop; }
  TDelayedMonitorInfo *DelayedMonitorInfo() const { return FDelayedMonitorInfo.get(); }

  // The handler of the sessions' reports (any thread). An event that cannot
  // take the lock within 3000 ms is dropped.
  void AddMonitorEvent(const QString &Sql, const QString &Result, int FetchTime, int ExecTime,
                       const QDateTime &OccursOn, bool Started, const QString &IdentInfo);
  // What message 1147 does: writes the buffer out (main thread).
  void FlushDelayedEvents();
  // What message 1148 does: the options changed.
  void ApplySettings(const TSQLMonitorSettings &Settings);
  const TSQLMonitorSettings &Settings() const { return FSettings; }

  bool LogToFileOn() const { return FSettings.LogSQLEvents; }
  QString FileName() const { return FSettings.SQLLogFile; }
  // Bytes; 0 when the log has no limit.
  int MaxSize() const;
  QString Text() const;

  // The lock's wait; tests shorten it.
  int LockTimeout = 3000;
  QRecursiveMutex &Lock() { return FLock; }

protected:
  // For the subclass: what it records of an event before the filter.
  virtual void ShowMonitorEvent(const TDelayedMonitorInfoItem &) {}
  virtual void SetEventSql(const QString &) {}
  // True when the event is not shown.
  virtual bool IsEventFilteredOut() { return false; }
  virtual std::unique_ptr<TDelayedMonitorInfo> CreateDelayedMonitorInfo();
  // Always on Top was switched: the subclass keeps the choice in its option.
  virtual void OnTopChanged(bool) {}
  void FormCreate() override;
  void ObjectActionsUpdate() override;
  void changeEvent(QEvent *event) override;

private:
  void WriteOut();
  void ToggleAlwaysOnTop();
  void ApplyStayOnTop();

  TEditFrame *FfrmEdit = nullptr;
  TStatusBar *FsbEditor = nullptr;
  QAction *FaClear = nullptr;
  QAction *FaAlwaysOnTop = nullptr;
  TNavBarItem *FnbiSave = nullptr;
  TNavBarItem *FnbiFind = nullptr;
  TNavBarItem *FnbiSearchAgain = nullptr;
  QRecursiveMutex FLock;
  std::unique_ptr<TDelayedMonitorInfo> FDelayedMonitorInfo;
  std::unique_ptr<TLogFile> FLogFile;
  TSQLMonitorSettings FSettings;
};

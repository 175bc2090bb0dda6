/*
 * Ties the program's one MySQL monitor window to the sessions' reports and to the application's
 * options. The constructor registers a TZMonitor in the shared list and passes each report to the
 * base, while the overrides supply filtering and keep the on-top option in step. ShowSQLMonitor
 * and FreeSQLMonitor manage the window through one guarded pointer, which the destructor clears
 * too.
 */
#include "admin/MySQLMonF.h"

#include "admin/MySQLMonRules.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "shell/WinManager.h"

#include <QDateTime>
#include <QEvent>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the window is destroyed elsewhere, so callers need only a
// null test.
QPointer<TfmMySQLMonitor> &TheMonitor() {
  static QPointer<TfmMySQLMonitor> window;
  return window;
}

TSQLMonitorOptions *MonitorOptions() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools() ? settings->Tools()->SQLMonitor() : nullptr;
}

// Sent by the options dialog when the monitor's options changed.
constexpr int MonitorSettingsChanged = 0x47C;

} // namespace

TfmMySQLMonitor::TfmMySQLMonitor(QWidget *owner)
    : TfmBaseSQLMonitor(owner), FMonitor(std::make_unique<TZMonitor>()) {
  setObjectName(QStringLiteral("fmMySQLMonitor"));
  FMonitor->SetSttmNum(0);
  // Sessions report from their own threads: the base queues the events.
  FMonitor->OnMonitorEvent = [this](const QString &sql, const QString &result,
                                    const QString &ident, bool started, double, int exec,
                                    int fetch) {
    // The callback delivers exec before fetch, but AddMonitorEvent takes fetch first; both are
    // int, so a mix-up would still compile.
    AddMonitorEvent(sql, result, fetch, exec, QDateTime::currentDateTime(), started, ident);
  };
  // Registered only after the handler is set, so no report finds it empty. The window keeps
  // ownership.
  if (TZMonitorList *list = MonitorList())
    list->AddMonitor(FMonitor.get());
  ReadSettings();
}

TfmMySQLMonitor::~TfmMySQLMonitor() {
  // Must happen here: FMonitor is destroyed after this body, and the list must not keep a pointer
  // to it.
  if (TZMonitorList *list = MonitorList())
    list->DeleteMonitor(FMonitor.get());
  if (TheMonitor() == this)
    TheMonitor() = nullptr;
}

TfmMySQLMonitor *TfmMySQLMonitor::Instance() {
  return TheMonitor();
}

void TfmMySQLMonitor::ReadSettings() {
  // Starts from the current settings, so fields not copied below, or all of them without options,
  // keep their values.
  TSQLMonitorSettings settings = Settings();
  if (TSQLMonitorOptions *options = MonitorOptions()) {
    settings.ShowTime = options->ShowTime();
    settings.LogSQLEvents = options->LogSQLEvents();
    settings.SQLLogFile = options->SQLLogFile();
    settings.ClearSQLLog = options->ClearSQLLog();
    settings.SQLLogLimit = options->SQLLogLimit();
    settings.OnTop = options->OnTop();
  }
  ApplySettings(settings);
}

bool TfmMySQLMonitor::IsEventFilteredOut() {
  TSQLMonitorOptions *options = MonitorOptions();
  const TSQLMonitorOperations shown =
      options ? options->SQLMonitorOperations() : TSQLMonitorOptions::DefaultOperations();
  // Tests the text last stored by SetEventSql, which must therefore be called first for each
  // event.
  return IsMonitorEventHidden(FSql, shown);
}

std::unique_ptr<TDelayedMonitorInfo> TfmMySQLMonitor::CreateDelayedMonitorInfo() {
  return std::make_unique<TMyDelayedMonitorInfo>();
}

void TfmMySQLMonitor::OnTopChanged(bool onTop) {
  // The option follows the button, so that the next reading of the options
  // (after the options dialog, at the next start) keeps the user's choice.
  if (TSQLMonitorOptions *options = MonitorOptions())
    options->SetOnTop(onTop);
}

bool TfmMySQLMonitor::event(QEvent *event) {
  // QEvent::User is 1000 and 0x47C is 1148, so the event type is 2148.
  if (event->type() == QEvent::Type(QEvent::User + MonitorSettingsChanged)) {
    ReadSettings();
    return true;
  }
  return TfmBaseSQLMonitor::event(event);
}

void ShowSQLMonitor() {
  try {
    TfmMySQLMonitor *window = TheMonitor();
    if (!window) {
      window = CreateForm<TfmMySQLMonitor>(nullptr);
      TheMonitor() = window;
    }
    ShowInFront(window);
  } catch (...) {
    // The monitor is a convenience: a failure to show it stops nothing.
  }
}

void FreeSQLMonitor() {
  if (TfmMySQLMonitor *window = TheMonitor()) {
    // Cleared before Free, so Instance() already answers none while the window goes away.
    TheMonitor() = nullptr;
    window->Free();
  }
}

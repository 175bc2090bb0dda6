/*
 * Buffers SQL events, including those reported by other threads, and turns them into labelled text
 * for a read-only editor and, when enabled, a log file. AddMonitorEvent stores an event under
 * FLock. On the window's own thread it writes the buffer out at once; from another thread it
 * queues FlushDelayedEvents, so the widgets are touched only by the thread that owns them. Both
 * paths end in WriteOut, which expects the lock to be held and lets ProcessMonitorEvents format
 * and empty the buffer. FormCreate has to run before events are kept, because it creates the
 * buffer and installs the filter callback.
 */
#include "frames/BaseSQLMonF.h"

#include "editor/SQLUniMemo.h"
#include "foundation/core/LogFile.h"
#include "foundation/core/SecretMask.h"
#include "frames/EditFm.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMdiSubWindow>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// The buffer

TDelayedMonitorInfo::TDelayedMonitorInfo() : FDateTimeWMSecFormat(MonitorDateTimeFormat()) {}

TDelayedMonitorInfo::~TDelayedMonitorInfo() = default;

// Puts milliseconds into the locale's long time format, directly after the seconds. With "HH:mm:ss
// t" the match is at 2 and its six characters end at 8, so a locale with a decimal point gives
// "HH:mm:ss.zzz t". A format without ":mm:ss", such as one that separates with dots, stays as it
// is and shows no milliseconds.
QString MonitorDateTimeFormat() {
  const QLocale locale;
  QString time = locale.timeFormat(QLocale::LongFormat);
  const int seconds = int(time.indexOf(QStringLiteral(":mm:ss")));
  if (seconds >= 0)
    time.insert(seconds + 6, locale.decimalPoint() + QStringLiteral("zzz"));
  return locale.dateFormat(QLocale::ShortFormat) + u' ' + time;
}

// The returned reference points into the buffer, so use it before the next Add or
// ProcessMonitorEvents call.
TDelayedMonitorInfoItem &TDelayedMonitorInfo::Add(const QString &Sql, const QString &Result,
                                                  bool Started, const QString &IdentInfo,
                                                  const QDateTime &OccursOn, int ExecTime,
                                                  int FetchTime) {
  TDelayedMonitorInfoItem item;
  // Ends the statement with a semicolon unless its last character is one already: "select 1"
  // becomes "select 1;".
  item.Sql = Sql.endsWith(u';') ? Sql : Sql + u';';
  item.Result = Result;
  item.Started = Started;
  item.IdentInfo = IdentInfo;
  item.OccursOn = OccursOn;
  item.ExecTime = ExecTime;
  item.FetchTime = FetchTime;
  FItems.append(item);
  return FItems.last();
}

// Builds the six labels and pads them so that the colons added by Labelled line up.
// ProcessMonitorEvents calls it again when ShowTime changes, since the width depends on it.
void TDelayedMonitorInfo::UpdateMessageStr(bool ShowTime) {
  FShowTimeInMonitor = ShowTime;
  FLabelsBuilt = true;
  QString *labels[] = {&FSttmInfoStr, &FOperationStr, &FResultStr,
                       &FStartedStr,  &FFinishedStr,  &FDurationStr};
  const QString words[] = {StatementIdWord(),          QStringLiteral("Operation"),
                           QStringLiteral("Result"),   QStringLiteral("Started"),
                           QStringLiteral("Finished"), QStringLiteral("Duration / Fetch")};
  // The last three labels are printed only with ShowTime, so they count towards the width only
  // then. With it on, "-- Duration / Fetch" makes the width at least 19, and "-- Result" grows
  // from 9 characters to that width. With it off, a longer time label simply keeps its own length.
  int width = 0;
  for (int i = 0; i < 6; ++i) {
    *labels[i] = QStringLiteral("-- ") + words[i];
    if (i < 3 || ShowTime)
      width = std::max(width, int(labels[i]->size()));
  }
  for (QString *label : labels)
    if (label->size() < width)
      *label = label->leftJustified(width);
}

QString TDelayedMonitorInfo::Labelled(const QString &Label, const QString &Value) const {
  return Label + QStringLiteral(" : ") + Value;
}

QString TDelayedMonitorInfo::Stamp(const QDateTime &Time) const {
  return QLocale().toString(Time, FDateTimeWMSecFormat);
}

// Two blank lines set a statement apart from the text before it. An empty identification is shown
// as FUnknownStr.
void TDelayedMonitorInfo::WriteHeader(QStringList &Lines, const QString &Ident) const {
  Lines << QString() << QString() << Labelled(FSttmInfoStr, Ident.isEmpty() ? FUnknownStr : Ident);
}

// Formats the buffered events in order and then empties the buffer, so an event is offered to the
// callback once and a rejected one is gone for good. A start event for A followed by a finish
// event for A gives one header, the SQL and the result. If a finish event for B comes next, it
// gets a header of its own.
void TDelayedMonitorInfo::ProcessMonitorEvents(QStringList &Lines, bool ShowTime) {
  Lines.clear();
  for (const TDelayedMonitorInfoItem &item : std::as_const(FItems)) {
    bool accept = true;
    if (OnDelayedMonitorEvent)
      OnDelayedMonitorEvent(item, accept);
    if (!accept)
      continue;
    if (!FLabelsBuilt || ShowTime != FShowTimeInMonitor)
      UpdateMessageStr(ShowTime);
    if (item.Started) {
      WriteHeader(Lines, item.IdentInfo);
      if (ShowTime)
        Lines << Labelled(FStartedStr, Stamp(item.OccursOn));
      Lines << Labelled(FOperationStr, QString()) << QString() << item.Sql;
    } else {
      // The header is left out when the result directly follows other output of the same
      // statement. FLastIdentInfo survives the call, so this also works when start and finish
      // arrive in different batches.
      if (item.IdentInfo != FLastIdentInfo)
        WriteHeader(Lines, item.IdentInfo);
      if (ShowTime) {
        // A negative execution time means that no duration is known, and the time of the event is
        // shown instead.
        if (item.ExecTime < 0) {
          Lines << Labelled(FFinishedStr, Stamp(item.OccursOn));
        } else {
          // Times come in milliseconds and are printed in seconds: 1500 is passed to the format as
          // 1.5. The fetch part is added only when its time is not negative.
          QString duration =
              QString::asprintf(FSecondsStr.toLatin1().constData(), item.ExecTime / 1000.0);
          if (item.FetchTime >= 0)
            duration +=
                QStringLiteral(" / ") +
                QString::asprintf(FSecondsStr.toLatin1().constData(), item.FetchTime / 1000.0);
          Lines << Labelled(FDurationStr, duration);
        }
      }
      Lines << Labelled(FResultStr, item.Result);
    }
    // Reached only by accepted events, so a filtered one does not suppress the header of the next.
    FLastIdentInfo = item.IdentInfo;
  }
  FItems.clear();
}

// ---------------------------------------------------------------------------
// The window

TfmBaseSQLMonitor::TfmBaseSQLMonitor(QWidget *Owner) : TfmBaseChildWithNavBar(Owner) {
  setWindowTitle(QStringLiteral("SQL Monitor"));
  setObjectName(QStringLiteral("fmSQLMonitor"));
  SetObjectName(QStringLiteral("SQL Monitor"));
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FfrmEdit = CreateFrame<TEditFrame>(WorkArea());
  QAction *save = FfrmEdit->Action(QStringLiteral("sqlSaveToFile"));
  QAction *find = FfrmEdit->Action(QStringLiteral("sqlSearch"));
  QAction *searchAgain = FfrmEdit->Action(QStringLiteral("sqlSearchNext"));
  auto *toolbar = new QToolBar(WorkArea());
  toolbar->setObjectName(QStringLiteral("tbMonitor"));
  FaClear = toolbar->addAction(QStringLiteral("Clear Contents"));
  FaClear->setObjectName(QStringLiteral("aClear"));
  // Null actions are skipped, so a command the edit frame does not offer leaves no button.
  auto addGroup = [toolbar](std::initializer_list<QAction *> actions) {
    toolbar->addSeparator();
    for (QAction *action : actions)
      if (action)
        toolbar->addAction(action);
  };
  if (save)
    toolbar->addAction(save);
  addGroup({find, searchAgain});
  FaAlwaysOnTop = new QAction(QStringLiteral("Always on Top"), this);
  FaAlwaysOnTop->setObjectName(QStringLiteral("aAlwaysOnTop"));
  FaAlwaysOnTop->setCheckable(true);
  addGroup({FaAlwaysOnTop});
  addGroup({aShowOptions(), aDefaultSize()});
  layout->addWidget(toolbar);
  layout->addWidget(FfrmEdit, 1);
  FsbEditor = new TStatusBar(WorkArea());
  FsbEditor->setObjectName(QStringLiteral("sbEditor"));
  FsbEditor->SetPanelCount(7);
  // One width per panel: the array, the loop and SetPanelCount have to change together.
  const int widths[] = {70, 100, 80, 80, 80, 150, 200};
  for (int i = 0; i < 7; ++i)
    FsbEditor->SetPanelWidth(i, widths[i]);
  layout->addWidget(FsbEditor);

  // The navigation bar offers the same commands.
  TNavBarGroup *general = ngDatabase();
  general->ClearLinks();
  // The action may be null; the link is still created and a click on it does nothing.
  // ObjectActionsUpdate hides such links for the editor's commands.
  auto link = [this, general](QAction *action, const QString &caption, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(caption, name);
    item->OnClick = [action](TNavBarItem *) {
      if (action)
        action->trigger();
    };
    general->CreateLink(item);
    return item;
  };
  link(FaClear, QStringLiteral("Clear contents"), QStringLiteral("nbiClear"));
  FnbiSave = link(save, QStringLiteral("Save to file"), QStringLiteral("nbiSave"));
  FnbiFind = link(find, QStringLiteral("Find"), QStringLiteral("nbiFind"));
  FnbiSearchAgain = link(searchAgain, QStringLiteral("Search again"), QStringLiteral("nbiSearchAgain"));
  general->CreateLink(nbiShowOptions());
  general->CreateLink(nbiDefaultSize2());
  link(FaAlwaysOnTop, QStringLiteral("Always on top"), QStringLiteral("nbiAlwaysOnTop"));
  connect(FaClear, &QAction::triggered, this, [this] { FfrmEdit->Clear(); });
  connect(FaAlwaysOnTop, &QAction::triggered, this, [this] { ToggleAlwaysOnTop(); });
}

TfmBaseSQLMonitor::~TfmBaseSQLMonitor() = default;

void TfmBaseSQLMonitor::ObjectActionsUpdate() {
  TfmBaseChildWithNavBar::ObjectActionsUpdate();
  for (const auto &[item, name] : {std::pair{FnbiSave, "sqlSaveToFile"},
                                   {FnbiFind, "sqlSearch"},
                                   {FnbiSearchAgain, "sqlSearchNext"}}) {
    QAction *action = FfrmEdit->Action(QLatin1String(name));
    item->SetVisible(action && action->isEnabled());
  }
}

void TfmBaseSQLMonitor::FormCreate() {
  TfmBaseChildWithNavBar::FormCreate();
  FDelayedMonitorInfo = CreateDelayedMonitorInfo();
  // Runs inside ProcessMonitorEvents, thus while FLock is held. The event is shown to the window
  // first, and the filter then decides whether its text is written.
  FDelayedMonitorInfo->OnDelayedMonitorEvent = [this](const TDelayedMonitorInfoItem &Item,
                                                      bool &Accept) {
    SetEventSql(Item.Sql);
    ShowMonitorEvent(Item);
    Accept = !IsEventFilteredOut();
  };
  FfrmEdit->SetReadOnly(true);
  // A log is read, not folded: no fold band, whatever the editor options.
  FfrmEdit->smmEdit()->SetFoldingAllowed(false);
  FfrmEdit->SetStatus(FsbEditor);
  FfrmEdit->SetCurrCharset(ctUndefined);
  if (FSettings.OnTop)
    FaAlwaysOnTop->trigger();
}

std::unique_ptr<TDelayedMonitorInfo> TfmBaseSQLMonitor::CreateDelayedMonitorInfo() {
  return std::make_unique<TDelayedMonitorInfo>();
}

// The limit is set in units of 1024 bytes: 10 gives 10240. It is 0 when ClearSQLLog is off.
int TfmBaseSQLMonitor::MaxSize() const {
  return FSettings.ClearSQLLog ? FSettings.SQLLogLimit * 1024 : 0;
}

QString TfmBaseSQLMonitor::Text() const {
  return FfrmEdit->GetText();
}

void TfmBaseSQLMonitor::ApplySettings(const TSQLMonitorSettings &Settings) {
  // The old OnTop value is kept here on purpose. If the new one differs from the action's state,
  // the trigger below runs ToggleAlwaysOnTop, which stores it and reports the change through
  // OnTopChanged.
  const bool onTop = FSettings.OnTop;
  FSettings = Settings;
  FSettings.OnTop = onTop;
  if (FLogFile) {
    if (FLogFile->FileName() != FSettings.SQLLogFile) {
      FLogFile.reset(); // opened again with the new name on the next write
    } else {
      FLogFile->SetMaxSize(MaxSize());
    }
  }
  if (Settings.OnTop != FaAlwaysOnTop->isChecked())
    FaAlwaysOnTop->trigger();
}

void TfmBaseSQLMonitor::ToggleAlwaysOnTop() {
  // Triggering a checkable action flips it before the signal arrives, so this is already the new
  // state.
  const bool onTop = FaAlwaysOnTop->isChecked();
  ApplyStayOnTop();
  FSettings.OnTop = onTop;
  OnTopChanged(onTop);
  // The window takes its default bounds again: the work area.
  SetDefaults();
}

void TfmBaseSQLMonitor::ApplyStayOnTop() {
  // In the MDI style the window lives in a sub-window of the main window's
  // work area: the sub-window is what stays above the other child windows.
  QWidget *window = SubWindow();
  if (!window)
    window = isWindow() ? this : nullptr;
  const bool onTop = FaAlwaysOnTop->isChecked();
  // Without a sub-window or a top-level window there is nothing to flag yet; changeEvent tries
  // again when the parent changes. A window that already has the wanted flag is left alone, which
  // spares it a hide and show.
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
    return;
  const bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown)
    window->show(); // a changed window flag hides the window
}

void TfmBaseSQLMonitor::changeEvent(QEvent *event) {
  TfmBaseChildWithNavBar::changeEvent(event);
  // Made with Always on Top on, the window gets its sub-window only after it
  // was created; a window that leaves the work area takes the flag along.
  if (event->type() == QEvent::ParentChange && FaAlwaysOnTop)
    ApplyStayOnTop();
}

void TfmBaseSQLMonitor::AddMonitorEvent(const QString &Sql, const QString &Result, int FetchTime,
                                        int ExecTime, const QDateTime &OccursOn, bool Started,
                                        const QString &IdentInfo) {
  if (!FLock.tryLock(LockTimeout))
    return; // lost without notice
  // Masking happens before the event is buffered, so the editor and the log file both get the
  // masked SQL and result. Note the order of the times: this method takes FetchTime first, Add
  // takes ExecTime first.
  if (FDelayedMonitorInfo)
    FDelayedMonitorInfo->Add(MaskSecrets(Sql), MaskSecrets(Result), Started, IdentInfo, OccursOn,
                             ExecTime, FetchTime);
  if (QThread::currentThread() == thread())
    WriteOut();
  else
    QMetaObject::invokeMethod(this, &TfmBaseSQLMonitor::FlushDelayedEvents, Qt::QueuedConnection);
  FLock.unlock();
}

// Several queued flushes may follow a burst of events. The first one writes them all, and the
// others find an empty buffer and return.
void TfmBaseSQLMonitor::FlushDelayedEvents() {
  if (!FLock.tryLock(LockTimeout))
    return; // the events wait for the next flush
  WriteOut();
  FLock.unlock();
}

// Call it on the window's thread with FLock held. When the filter rejects the whole batch, neither
// the editor nor the log file is touched.
void TfmBaseSQLMonitor::WriteOut() {
  if (!FDelayedMonitorInfo || FDelayedMonitorInfo->Count() == 0)
    return;
  QStringList lines;
  FDelayedMonitorInfo->ProcessMonitorEvents(lines, FSettings.ShowTime);
  if (lines.isEmpty())
    return;
  TSQLUniMemo *memo = FfrmEdit->smmEdit();
  const bool wasReadOnly = memo->isReadOnly();
  memo->setReadOnly(false);
  FfrmEdit->BeginUpdate();
  // The join puts line breaks only between the lines, so text already in the editor needs one more
  // in front, or the first new line would continue its last one.
  QString text = lines.join(QStringLiteral("\n"));
  if (!memo->text().isEmpty())
    text.prepend(u'\n');
  memo->append(text);
  memo->markerDeleteAll(); // a log has no changed lines to mark
  const int end = int(memo->text().size());
  memo->SetSel(end, end);
  memo->SetCaretXY(0, memo->lines() - 1);
  FfrmEdit->EndUpdate();
  memo->setReadOnly(wasReadOnly);
  if (!LogToFileOn() || FSettings.SQLLogFile.isEmpty())
    return;
  try {
    if (!FLogFile) {
      // The log holds what sessions ran: readable by its owner only.
      const QByteArray path = QFile::encodeName(FSettings.SQLLogFile);
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      // The mode given to open counts only for a file it creates; fchmod also sets it on a log
      // that already exists. The descriptor is closed again because TLogFile gets the name, not
      // the handle.
      if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
      }
      FLogFile = std::make_unique<TLogFile>(FSettings.SQLLogFile, MaxSize());
      FLogFile->SetSilentExceptions(true);
    }
    // The file gets the same lines as the editor, so the filter and the ShowTime setting apply to
    // it too.
    for (const QString &line : std::as_const(lines))
      FLogFile->WriteLine(line);
  } catch (...) {
    // A failing log never stops the monitor.
  }
}

/*
 * Turns import progress messages into counters, a log and a small status panel. The frame's
 * event() takes each progress message apart into code, value and text and hands them to
 * TImportProgress::Apply, which updates the model and answers whether the clock should start, stop
 * or be left alone. Show then copies the model to the widgets, appending just the log lines not
 * yet displayed. The model holds no widgets, so the counting rules stay apart from the drawing.
 */
#include "wizards/import/ImportProgressFm.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/DateUtils.h"
#include "shell/WindowMessages.h"
#include "wizards/import/ImportEngine.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// --- TImportProgress ----------------------------------------------------------

namespace {

// An error as the log shows it: the whole message, a server's message of
// several lines on as many lines, without the line break that ends the
// line of the log file.
QString ErrorLogText(QString text) {
  // The pair goes first: replacing lone carriage returns before it would turn one line break into
  // two. "a\r\nb\r\n" ends up as "a\nb".
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  while (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text;
}

} // namespace

// The finish text depends on the error counts at the time of the call. SetState logs it once, so
// errors counted later change the label but not the line already in the log.
QString TImportProgress::StateString() const {
  switch (FState) {
  case itsStart:
    return ImportMessage("sPreparingToImport", "Preparing to import...");
  case istImport:
    return ImportMessage("sImportingData", "Importing data...");
  case istFinish:
    // Any error, of either kind, is reported as such.
    return FErrors + FErrorsAdv > 0
               ? ImportMessage("sImportFinishedWithErr", "Import finished with errors")
               : ImportMessage("sImportFinished", "Import finished successfully!");
  case istCancel:
    return ImportMessage("sInterrupted", "Interrupted by user!");
  }
  // Reached when the state is none of the four, which is possible because Apply casts a raw byte
  // to TImportState.
  return QString();
}

// Error lines are stored without the time; the other lines get it as a prefix. The flag also makes
// Show draw the line in red.
void TImportProgress::AddLogLine(const QString &text, bool error) {
  FLog.push_back(
      {error ? text : FormatDateTime(FLogDateFormat, Now()) + QStringLiteral(" - ") + text, error});
}

void TImportProgress::SetState(TImportState state) {
  FState = state;
  AddLogLine(StateString(), false);
}

// Zeroes the counters along with their committed copies, so that a rollback cannot bring back
// figures of an earlier run. FRowCount is left alone, so a total sent before the start still
// holds. StepIt has to follow the resets, as it computes from them.
void TImportProgress::Start() {
  FInserted = FUpdated = FDeleted = FErrors = FErrorsAdv = FProcessed = FCommitted = 0;
  FCommittedInserted = FCommittedUpdated = FCommittedDeleted = 0;
  FSourceReadPercent = -1;
  StepIt();
  SetState(istImport);
}

void TImportProgress::StepIt() {
  // Without a row total the percentage read from the source stands in, and -1 means neither is
  // known. The multiplication is done in 64 bits because an int would overflow above 21,474,836
  // rows. 50 of 200 rows give 25.
  FPosition = FRowCount > 0 ? int(qint64(FProcessed) * 100 / FRowCount) : FSourceReadPercent;
}

// The result steers the caller's timer: 1 to run it, -1 to stop it, 0 to leave it as it is.
// Unknown codes change nothing and return 0.
int TImportProgress::Apply(int code, qint64 value, const QString &text) {
  switch (code) {
  case 1: {
    const auto state = TImportState(value & 0xFF);
    // Cleared before SetState, so that the line for the new state is the first one in the fresh
    // log.
    if (state == itsStart)
      FLog.clear();
    SetState(state);
    if (state == itsStart || state == istImport)
      Start();
    return state == istFinish || state == istCancel ? -1 : 1;
  }
  case 2:
  case 7:
    // The two kinds are counted apart but reported as one sum. An error without text is counted
    // and adds no log line.
    ++(code == 2 ? FErrors : FErrorsAdv);
    if (!text.isEmpty())
      AddLogLine(ErrorLogText(text), true);
    StepIt();
    return 0;
  case 3: {
    // Two numbers share the value: the action in the upper 32 bits, the row count in the lower 32.
    // An action of 2 with a count of 5 adds 5 to FUpdated.
    const int action = int(value >> 32);
    const int count = int(value & 0xFFFFFFFF);
    if (action == 1)
      FInserted += count;
    else if (action == 2)
      FUpdated += count;
    else if (action == 3)
      FDeleted += count;
    StepIt();
    return 0;
  }
  case 4:
    // Remembers the counters as of this commit; code 9 returns to them.
    FCommitted = FInserted + FUpdated + FDeleted;
    FCommittedInserted = FInserted;
    FCommittedUpdated = FUpdated;
    FCommittedDeleted = FDeleted;
    return 0;
  case 9: {
    // The changes since the last commit are gone: the counters show what
    // the table holds.
    const int rolledBack = FInserted + FUpdated + FDeleted - FCommitted;
    // The difference had to be taken before these lines overwrite the counters. With 10 inserted,
    // 5 updated and 12 committed, 3 records are reported as rolled back. FCommitted stays valid,
    // being the sum of the three restored values.
    FInserted = FCommittedInserted;
    FUpdated = FCommittedUpdated;
    FDeleted = FCommittedDeleted;
    // A stop says so in its own line at the end.
    if (rolledBack > 0 && FState != istCancel)
      AddLogLine(GetMessageStringFmt(QStringLiteral("sImportRolledBackInfo"),
                                     QStringLiteral("The changes were not committed: %d records "
                                                    "rolled back."),
                                     {rolledBack}),
                 true);
    return 0;
  }
  case 5:
    // After a stop this position remains, showing how far the import got; otherwise 100 replaces
    // it, even if the row total was unknown or too high.
    StepIt();
    if (FState != istCancel)
      FPosition = 100;
    else
      // A stop says what it leaves on the server.
      AddLogLine(GetMessageStringFmt(QStringLiteral("sImportStoppedInfo"),
                                     QStringLiteral("Import stopped after %d processed records: "
                                                    "%d committed, the changes not committed "
                                                    "rolled back, the rest not imported."),
                                     {FProcessed, FCommitted}),
                 true);
    return -1;
  case 6:
    FRowCount = int(value);
    return 0;
  case 10:
    FSourceReadPercent = int(std::clamp<qint64>(value, 0, 100));
    StepIt();
    return 0;
  case 8:
    // The position is not recomputed here; it follows with the next code that calls StepIt.
    FProcessed += int(value);
    return 0;
  default:
    return 0;
  }
}

// --- TImportProgressFrame -----------------------------------------------------

TImportProgressFrame::TImportProgressFrame(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImportProgressFrame"));
  auto *layout = new QVBoxLayout(this);
  FlaInfo =
      new QLabel(ImportMessage("sClickRunToImport", "Click \"Run\" to start import process"), this);
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setAlignment(Qt::AlignCenter);
  layout->addWidget(FlaInfo);
  auto *grid = new QGridLayout;
  // The order is shared with FValues: Show fills indexes 0 to 5 from its own array in this same
  // order, and index 6 is the time. A row moved here must be moved there and in places too.
  const char *const captions[7][2] = {{"laProcessed", "Processed:"},
                                      {"laInserted", "Inserted"},
                                      {"laUpdated", "Updated"},
                                      {"laDeleted", "Deleted"},
                                      {"laErrors", "Errors"},
                                      {"laCommited", "Commited"},
                                      {"laTime", "Time"}};
  // Processed spans the width; the others go in two columns.
  const int places[7][2] = {{0, 0}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 0}, {3, 2}};
  for (int i = 0; i < 7; ++i) {
    auto *caption = new QLabel(QString::fromLatin1(captions[i][1]), this);
    caption->setObjectName(QLatin1String(captions[i][0]));
    FValues[i] = new QLabel(QStringLiteral("0"), this);
    FValues[i]->setObjectName(QLatin1String(captions[i][0]) + QStringLiteral("Value"));
    FValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FValues[i]->setFrameShape(QFrame::StyledPanel);
    FValues[i]->setMinimumWidth(80);
    grid->addWidget(caption, places[i][0], places[i][1]);
    // The value sits one column right of its caption. The first one spans three columns, which
    // fills its row up to the right edge.
    grid->addWidget(FValues[i], places[i][0], places[i][1] + 1, 1, i == 0 ? 3 : 1);
  }
  FValues[6]->setText(QStringLiteral("0:00:00"));
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  FprbImport = new QProgressBar(this);
  FprbImport->setObjectName(QStringLiteral("prbImport"));
  FprbImport->setRange(0, 100);
  FprbImport->setValue(0);
  FprbImport->setEnabled(false);
  layout->addWidget(FprbImport);
  FmmLog = new QTextEdit(this);
  FmmLog->setObjectName(QStringLiteral("mmLog"));
  FmmLog->setReadOnly(true);
  FmmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(FmmLog, 1);
  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  // Refreshes the time once a second between messages, since Show runs only when a message arrives
  // or on a reset.
  connect(FTimer, &QTimer::timeout, this, [this] {
    FElapsedMs = FClock.elapsed();
    FValues[6]->setText(TimeText());
  });
}

// Hours are neither padded nor wrapped at 24: 3,725,000 ms gives 1:02:05.
QString TImportProgressFrame::TimeText() const {
  const qint64 s = FElapsedMs / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600)
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The fresh model has an empty log, so Show leaves the text of the info label as it was.
// FShownLines must go back to 0 together with the cleared view, or the first new lines would be
// skipped.
void TImportProgressFrame::Reset() {
  FProgress = TImportProgress();
  FmmLog->clear();
  FShownLines = 0;
  FElapsedMs = 0;
  Show();
}

bool TImportProgressFrame::event(QEvent *e) {
  // This check must come before the static_cast below, which is valid only for the window message
  // type.
  if (!TWindowMessageEvent::Is(e, wmImportProgress))
    return QWidget::event(e);
  const auto *m = static_cast<TWindowMessageEvent *>(e);
  const int timer = FProgress.Apply(int(m->WParam()), m->LParam(), m->Data().toString());
  // The isActive checks make repeated answers harmless: a second start state does not restart the
  // clock, and a closing code after a finish or cancel state does not alter the time already
  // taken.
  if (timer > 0 && !FTimer->isActive()) {
    FClock.start();
    FElapsedMs = 0;
    FTimer->start();
  } else if (timer < 0 && FTimer->isActive()) {
    FTimer->stop();
    // Read once more on stopping, as the value from the last tick may be up to a second old.
    FElapsedMs = FClock.elapsed();
  }
  Show();
  return true;
}

void TImportProgressFrame::Show() {
  const TImportProgress &p = FProgress;
  FlaInfo->setText(p.Log().empty() ? FlaInfo->text() : p.StateString());
  const int values[6] = {p.ProcessedRows(),
                         p.InsertedValue(),
                         p.UpdatedValue(),
                         p.DeletedValue(),
                         p.ErrorsValue() + p.ErrorsValueAdv(),
                         p.CommittedValue()};
  for (int i = 0; i < 6; ++i)
    FValues[i]->setText(QString::number(values[i]));
  FValues[6]->setText(TimeText());
  // The bar is enabled once there is something to measure by, a row total or a read percentage.
  // Position can be -1 until then, hence the lower limit of 0.
  FprbImport->setEnabled(p.RowCount() > 0 || p.SourceReadPercent() >= 0);
  FprbImport->setValue(std::max(0, p.Position()));
  // A log shorter than the number of lines shown has been cleared by a new start. Without going
  // back to 0, the loop below would add nothing until the log outgrew the old count.
  if (FShownLines > p.Log().size()) {
    FmmLog->clear();
    FShownLines = 0;
  }
  for (; FShownLines < p.Log().size(); ++FShownLines) {
    const TImportProgress::TLogLine &line = p.Log()[FShownLines];
    // Escaping comes first, so that markup characters in a message appear literally while the <br>
    // tags added afterwards still work.
    QString html = line.Text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    FmmLog->append(line.Error ? QStringLiteral("<span style=\"color:red\">%1</span>").arg(html)
                              : html);
  }
  // Done after the appends, when the maximum covers the new lines, to keep the latest one in view.
  FmmLog->verticalScrollBar()->setValue(FmmLog->verticalScrollBar()->maximum());
}

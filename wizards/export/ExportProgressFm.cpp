/*
 * Turns the numbered progress codes of an export run into row counts, a status, an elapsed time
 * and log lines, and shows them in a frame. Each code arrives as a window message in the frame's
 * event handler, which passes it to Apply, starts or stops a one-second timer by the answer and
 * then refreshes the labels. The log grows inside the progress object, and the frame remembers how
 * many of its lines are already in the text box, so it appends just the new ones. Whoever empties
 * that log must also set the frame's line count back to zero.
 */
#include "wizards/export/ExportProgressFm.h"

#include "foundation/localization/MessageStrings.h"
#include "shell/WindowMessages.h"
#include "wizards/export/ExportEngine.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

// --- TExportProgress --------------------------------------------------------

void TExportProgress::Reset() {
  // FStatus is left alone here. Code 1 sets it to estBegin right after calling this, and that
  // direct assignment is what ends an earlier estAbort, which setStatus would keep.
  FExportedRows = 0;
  FSkippedRows = 0;
  FSeconds = 0;
  FWithErr = false;
  FLog.clear();
  FStarted = true;
}

// The number in value is read for codes 4 and 12 to 16, and text for code 10 alone. A code without
// a case changes nothing and leaves the timer as it is.
int TExportProgress::Apply(int code, qintptr value, const QString &text) {
  // The thread's counts may still come after its stop: they count, but the
  // run stays stopped.
  const auto setStatus = [this](TOutfeedStatus status) {
    if (FStatus != estAbort)
      FStatus = status;
  };
  switch (code) {
  case 1:
    Reset();
    FStatus = estBegin;
    AddLogLine(ExportMessage("sPreparingToExport", "Preparing to export the data"), false);
    AddLogLine(ExportMessage("sExportingData", "Exporting data..."), false);
    return +1;
  case 3:
    setStatus(estSkipping);
    // One message stands for one skipped row, unlike code 4, whose value is a count of rows.
    ++FSkippedRows;
    return +1;
  case 4:
    setStatus(estExporting);
    // The value is an increment, not a running total: messages with 100 and then 50 leave 150
    // here.
    FExportedRows += int(value);
    return +1;
  case 5:
    // The clock stops during a pause, so the waiting time does not lower the rows per second. Code
    // 6 starts it again.
    setStatus(estPause);
    return -1;
  case 6:
    setStatus(estContinue);
    return +1;
  case 7:
    // Set directly, since a stop overrides whatever status came before. From here setStatus has no
    // effect until the next code 1.
    FStatus = estAbort;
    AddLogLine(ExportMessage("sInterrupted", "Interrupted by user!"), true);
    return -1;
  case 8: {
    // A stopped run stays stopped: what it wrote is the start of the data.
    const bool stopped = FStatus == estAbort;
    // This has to come before the StatusText call below, which picks its "finished" wording, with
    // or without errors, only for estEnd.
    if (!stopped)
      FStatus = estEnd;
    if (stopped)
      AddLogLine(GetMessageStringFmt(
                     QStringLiteral("sExportStoppedInfo"),
                     QStringLiteral("Export stopped: the file holds only the %d records "
                                    "exported before the stop and is not complete."),
                     {FExportedRows}),
                 true);
    else
      AddLogLine(StatusText(), FWithErr);
    // Both conditions are needed: a run without errors that found no rows still gets the two
    // counts, as 0 and 0.
    if (FWithErr && FExportedRows == 0)
      AddLogLine(ExportMessage("sNothingExported", "Nothing was exported."), true);
    else
      AddLogLine(GetMessageStringFmt(QStringLiteral("sExportFinishInfo"),
                                     QStringLiteral("Skipped records: %d\r\nExported records: %d"),
                                     {FSkippedRows, FExportedRows}),
                 false);
    return -1;
  }
  case 10:
    AddLogLine(
        GetMessageStringFmt(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {text}),
        true);
    // An error does not end the run. The flag stays set until the next Reset and decides the
    // closing lines when code 8 comes.
    FWithErr = true;
    return 0;
  // Stops the clock without touching the status or the log.
  case 11:
    return -1;
  case 12:
    // Texts cut to fit the cells: the run went well, the file lacks their
    // ends.
    AddLogLine(GetMessageStringFmt(QStringLiteral("sTextsCutInfo"),
                                   QStringLiteral("%d text(s) longer than 32767 characters, the "
                                                  "most a cell holds, were cut to that length."),
                                   {int(value)}),
               true);
    return 0;
  case 13:
    // The file holds every row; what the reader shows is its own limit.
    AddLogLine(GetMessageStringFmt(QStringLiteral("sSheetRowsShownInfo"),
                                   QStringLiteral("The sheet holds %d rows: spreadsheet programs "
                                                  "show only its first 1048576 rows."),
                                   {int(value)}),
               true);
    return 0;
  case 14:
    // The document's date type has no value for them: their elements are
    // not there, as for a NULL.
    AddLogLine(GetMessageStringFmt(QStringLiteral("sDatesLeftOutInfo"),
                                   QStringLiteral("%d date(s) that no calendar holds (such as "
                                                  "0000-00-00) were left out of the records, as "
                                                  "NULL values are."),
                                   {int(value)}),
               true);
    return 0;
  case 15:
    // The file holds every row; these characters show as "?" in it.
    AddLogLine(GetMessageStringFmt(QStringLiteral("sPdfCharactersMissedInfo"),
                                   QStringLiteral("%d character(s) that the PDF's fonts cannot "
                                                  "show (such as Greek, Chinese or emoji) were "
                                                  "printed as \"?\"; export the data as ODT or "
                                                  "DOCX to keep them."),
                                   {int(value)}),
               true);
    return 0;
  case 16:
    // The table holds every row; a text field holds no more.
    AddLogLine(GetMessageStringFmt(QStringLiteral("sDbfTextsCutInfo"),
                                   QStringLiteral("%d text(s) longer than 254 bytes, the most a "
                                                  "DBF text field holds, were cut to that length."),
                                   {int(value)}),
               true);
    return 0;
  default:
    return 0;
  }
}

QString TExportProgress::StatusText() const {
  switch (FStatus) {
  case estBegin:
    return ExportMessage("sPreparingToExport", "Preparing to export the data");
  case estSkipping:
    return ExportMessage("sYrtDP_Skipping", "Skipping...");
  case estFetching:
    return ExportMessage("sYrtDP_Fetching", "Fetching...");
  case estExporting:
    return ExportMessage("sExportingData", "Exporting data...");
  case estPause:
    return ExportMessage("sYrtDP_Pause", "Pause");
  case estContinue:
    return ExportMessage("sYrtDP_Exporting", "Exporting...");
  case estAbort:
    return ExportMessage("sInterrupted", "Interrupted by user!");
  case estEnd:
    return FWithErr ? ExportMessage("sExportFinishedWithErr", "Export finished with errors")
                    : ExportMessage("sExportFinished", "Export finished successfully!");
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return QString();
}

// Hours are neither padded nor wrapped at 24, while minutes and seconds get two digits: 3725
// seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, shown as "1:02:05".
QString TExportProgress::TimeText() const {
  return QStringLiteral("%1:%2:%3")
      .arg(FSeconds / 3600)
      .arg(FSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(FSeconds % 60, 2, 10, QLatin1Char('0'));
}

// The average over the whole run in whole rows, skipped ones included: 950 exported and 50 skipped
// in 3 seconds give 1000 / 3 = 333. Until the first tick it is 0, which avoids a division by zero.
QString TExportProgress::SpeedText() const {
  const int speed = FSeconds > 0 ? (FExportedRows + FSkippedRows) / FSeconds : 0;
  return GetMessageStringFmt(QStringLiteral("sYrtDP_RowsPerSec"), QStringLiteral("%d rows/sec"),
                             {speed});
}

// --- TExportProgressFrame ---------------------------------------------------

TExportProgressFrame::TExportProgressFrame(QWidget *parent)
    : QWidget(parent), FlaInfo(new QLabel(this)), FlaExportedValue(new QLabel(this)),
      FlaSpeedValue(new QLabel(this)), FlaTimeValue(new QLabel(this)), FreLog(new QTextEdit(this)),
      FtmTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("ExportProgressFrame"));
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setText(ExportMessage("sClickRunToStart", "Click \"Run\" to start export process"));
  FlaExportedValue->setObjectName(QStringLiteral("laExportedValue"));
  FlaSpeedValue->setObjectName(QStringLiteral("laSpeedValue"));
  FlaTimeValue->setObjectName(QStringLiteral("laTimeValue"));
  FreLog->setObjectName(QStringLiteral("reLog"));
  FreLog->setReadOnly(true);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(FlaInfo, 0, 0, 1, 6);
  int col = 0;
  // Each turn takes two columns, caption then value, so the three pairs fill columns 0 to 5. The
  // info label and the log span six columns for that reason.
  for (const auto &[caption, value] :
       {std::pair{ExportMessage("sExported", "Exported"), FlaExportedValue},
        std::pair{ExportMessage("sSpeed", "Speed"), FlaSpeedValue},
        std::pair{ExportMessage("sTime", "Time"), FlaTimeValue}}) {
    auto *label = new QLabel(caption + QLatin1Char(':'), this);
    grid->addWidget(label, 1, col++);
    grid->addWidget(value, 1, col++);
    value->setText(QStringLiteral("0"));
  }
  // The last value's column takes the spare width, which keeps the pairs together at the left.
  grid->setColumnStretch(5, 1);
  grid->addWidget(FreLog, 2, 0, 1, 6);
  grid->setRowStretch(2, 1);
  // One timeout adds one to FSeconds, so the interval must stay at a second for the time and speed
  // to be right.
  FtmTimer->setInterval(1000);
  connect(FtmTimer, &QTimer::timeout, this, &TExportProgressFrame::tmTimerTimer);
}

void TExportProgressFrame::ResetProgress() {
  FProgress.Reset();
  FreLog->clear();
  FShownLines = 0;
  Show();
}

bool TExportProgressFrame::event(QEvent *e) {
  if (!TWindowMessageEvent::Is(e, wmExportProgress))
    return QWidget::event(e);
  auto *m = static_cast<TWindowMessageEvent *>(e);
  const int timer = FProgress.Apply(int(m->WParam()), m->LParam(), m->Data().toString());
  // Apply has just emptied the log and put two new lines in it. With the count of the last run,
  // say 6, the loop in Show would start past those 2 lines and add nothing.
  if (m->WParam() == 1) {
    FreLog->clear();
    FShownLines = 0;
  }
  // Rows keep answering +1, and starting an active QTimer begins its interval anew. Without the
  // isActive check, messages closer together than a second would keep it from ever timing out.
  if (timer > 0 && !FtmTimer->isActive())
    FtmTimer->start();
  else if (timer < 0 && FtmTimer->isActive())
    FtmTimer->stop();
  Show();
  e->accept();
  return true;
}

// Refreshes the labels and the log from FProgress. It is not QWidget::show and does not change the
// frame's visibility.
void TExportProgressFrame::Show() {
  // Until something is logged or exported the label keeps its present text, so the hint to click
  // "Run" is not replaced by a status before a run.
  FlaInfo->setText(FProgress.Log().empty() && FShownLines == 0 && FProgress.ExportedRows() == 0
                       ? FlaInfo->text()
                       : FProgress.StatusText());
  FlaExportedValue->setText(QString::number(FProgress.ExportedRows() + FProgress.SkippedRows()));
  FlaTimeValue->setText(FProgress.TimeText());
  FlaSpeedValue->setText(FProgress.SpeedText());
  const auto &log = FProgress.Log();
  for (; FShownLines < log.size(); ++FShownLines) {
    const auto &line = log[FShownLines];
    // Set for each line, as the red of an error would otherwise carry over to the lines after it.
    FreLog->setTextColor(line.Error ? Qt::red : palette().color(QPalette::Text));
    FreLog->append(line.Text);
  }
  // Done on every refresh, timer ticks included, so that the newest line stays in view.
  FreLog->verticalScrollBar()->setValue(FreLog->verticalScrollBar()->maximum());
}

void TExportProgressFrame::tmTimerTimer() {
  FProgress.Tick();
  Show();
}

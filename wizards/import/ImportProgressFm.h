#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QTextEdit;
class QTimer;

// The window message the import thread reports with (posted, queued).
constexpr int wmImportProgress = 1025;

enum TImportState : int { itsStart, istImport, istFinish, istCancel };

// What the progress frame shows, driven by the thread's codes: 1 state, 2
// an error line, 3 rows done (action and count), 4 a commit, 5 the end, 6
// the total row count, 7 an error of the second kind, 8 rows processed (the
// value is how many, so that the thread can send them in bunches), 9 the
// changes since the last commit rolled back, 10 the part of a source of no
// known row count read so far, in percent (the bar shows it while the
// total is unknown).
class TImportProgress {
public:
  struct TLogLine {
    QString Text;
    bool Error;
  };
  // Applies one code; Text is the error line of codes 2 and 7 (first line
  // only is logged). Answers +1 when the timer starts, -1 when it stops.
  int Apply(int code, qint64 value, const QString &text = QString());
  void SetLogDateFormat(const QString &format) { FLogDateFormat = format; }

  TImportState State() const { return FState; }
  QString StateString() const;
  int ErrorsValue() const { return FErrors; }
  int ErrorsValueAdv() const { return FErrorsAdv; }
  int InsertedValue() const { return FInserted; }
  int UpdatedValue() const { return FUpdated; }
  int DeletedValue() const { return FDeleted; }
  int CommittedValue() const { return FCommitted; }
  int ProcessedRows() const { return FProcessed; }
  int RowCount() const { return FRowCount; }
  int SourceReadPercent() const { return FSourceReadPercent; }
  // The bar: processed of the total, truncated; without a total the part of
  // the source read; -1 when neither is known.
  int Position() const { return FPosition; }
  const std::vector<TLogLine> &Log() const { return FLog; }

private:
  void SetState(TImportState state);
  void Start();
  void StepIt();
  void AddLogLine(const QString &text, bool error);

  TImportState FState = itsStart;
  int FErrors = 0, FErrorsAdv = 0, FInserted = 0, FUpdated = 0, FDeleted = 0, FCommitted = 0;
  int FCommittedInserted = 0, FCommittedUpdated = 0, FCommittedDeleted = 0;
  int FProcessed = 0, FRowCount = 0, FPosition = -1, FSourceReadPercent = -1;
  QString FLogDateFormat = QStringLiteral("hh:mm:ss");
  std::vector<TLogLine> FLog;
};

// The progress frame on the import wizard's last page.
class TImportProgressFrame : public QWidget {
  Q_OBJECT
public:
  explicit TImportProgressFrame(QWidget *parent = nullptr);

  TImportProgress &Progress() { return FProgress; }
  QLabel *laInfo() const { return FlaInfo; }
  QLabel *laInsertedValue() const { return FValues[1]; }
  QLabel *laErrorsValue() const { return FValues[4]; }
  QLabel *laCommitedValue() const { return FValues[5]; }
  QProgressBar *prbImport() const { return FprbImport; }
  QTextEdit *mmLog() const { return FmmLog; }
  // The elapsed time as "h:mm:ss" (a monotonic clock).
  QString TimeText() const;
  void Reset();

protected:
  bool event(QEvent *e) override;

private:
  void Show();

  TImportProgress FProgress;
  QLabel *FlaInfo;
  QLabel *FValues[7];
  QProgressBar *FprbImport;
  QTextEdit *FmmLog;
  QTimer *FTimer;
  QElapsedTimer FClock;
  qint64 FElapsedMs = 0;
  size_t FShownLines = 0;
};

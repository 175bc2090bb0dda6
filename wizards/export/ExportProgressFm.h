#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QTextEdit;
class QTimer;

// The window message the export thread reports its progress with.
constexpr int wmExportProgress = 1025;

enum TOutfeedStatus {
  estBegin,
  estSkipping,
  estFetching,
  estExporting,
  estPause,
  estContinue,
  estAbort,
  estEnd
};

// What the progress frame shows, driven by the thread's progress codes:
// counts, status, elapsed time and the log lines (errors in red).
class TExportProgress {
public:
  struct TLogLine {
    QString Text;
    bool Error;
  };
  // Applies one code; answers +1 when the timer starts, -1 when it stops,
  // 0 otherwise.
  int Apply(int code, qintptr value, const QString &text);
  void Reset();
  void Tick() { ++FSeconds; }

  int ExportedRows() const { return FExportedRows; }
  int SkippedRows() const { return FSkippedRows; }
  bool WithErrors() const { return FWithErr; }
  TOutfeedStatus Status() const { return FStatus; }
  QString StatusText() const;
  QString TimeText() const;
  QString SpeedText() const;
  const std::vector<TLogLine> &Log() const { return FLog; }

private:
  void AddLogLine(const QString &text, bool error) { FLog.push_back({text, error}); }
  bool FWithErr = false;
  int FExportedRows = 0;
  int FSkippedRows = 0;
  TOutfeedStatus FStatus = estBegin;
  int FSeconds = 0;
  bool FStarted = false;
  std::vector<TLogLine> FLog;
};

// The progress frame on the finish page of the export wizard.
class TExportProgressFrame : public QWidget {
  Q_OBJECT
public:
  explicit TExportProgressFrame(QWidget *parent = nullptr);

  const TExportProgress &Progress() const { return FProgress; }
  QLabel *laInfo() const { return FlaInfo; }
  QLabel *laExportedValue() const { return FlaExportedValue; }
  QTextEdit *reLog() const { return FreLog; }
  void ResetProgress();

protected:
  bool event(QEvent *e) override;

private:
  void Show();
  void tmTimerTimer();

  TExportProgress FProgress;
  QLabel *FlaInfo;
  QLabel *FlaExportedValue;
  QLabel *FlaSpeedValue;
  QLabel *FlaTimeValue;
  QTextEdit *FreLog;
  QTimer *FtmTimer;
  size_t FShownLines = 0;
};

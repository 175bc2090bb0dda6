#pragma once

#include "shell/LocFm.h"

#include <QList>
#include <QMutex>
#include <QStringList>

class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;
class TSQLUniMemo;

// The message a worker sends the progress frame (as an event of type
// QEvent::User + 0xB100): the code in the first parameter, a value in the
// second, a text in the data.
constexpr int wmProgressFrame = 0xB100;

// Sends one progress message and waits until the frame has handled it; from
// a worker thread the frame handles it on its own (the GUI) thread.
void SendProgressMessage(QObject *Frame, int Code, qint64 Value = 0,
                         const QString &Text = QString());

// The texts of a run's end for the given number of errors, as the frame's
// status shows them: "Interrupted by user!" or "Interrupted. %d error(s)
// occured during process!", and "Process completed successfully!" or
// "Completed with %d error(s)".
QString InterruptedMessage(int ErrorCount);
QString CompletedMessage(int ErrorCount);

// The progress page of long-running wizards: a status line, a progress bar
// and a log of operations with error lines in red, optionally the
// percentage in the owning window's caption and a copy of the log in a file.
// A worker drives it with messages 1 to 15 (SendProgressMessage).
class TProgressFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TProgressFrame(QWidget *Parent = nullptr);
  ~TProgressFrame() override;

  QString Status() const;
  void SetStatus(const QString &Value);
  double Min() const { return FMin; }
  void SetMin(double Value);
  double Max() const { return FMax; }
  void SetMax(double Value);
  double Progress() const { return FProgress; }
  void SetProgress(double Value);
  // The bar's percentage.
  int Percent() const;
  bool Stopped() const { return FStopped; }
  void SetStopped(bool Value) { FStopped = Value; }
  int ErrorCount() const { return FErrorCount; }
  void SetErrorCount(int Value) { FErrorCount = Value; }
  QString FormCaption() const { return FFormCaption; }
  void SetFormCaption(const QString &Value) { FFormCaption = Value; }
  QString LogFileName() const { return FLogFileName; }
  void SetLogFileName(const QString &Value) { FLogFileName = Value; }
  bool ShowInFormCaption() const { return FShowInFormCaption; }
  void SetShowInFormCaption(bool Value) { FShowInFormCaption = Value; }
  bool NoErrorCaption() const { return FNoErrorCaption; }
  void SetNoErrorCaption(bool Value) { FNoErrorCaption = Value; }

  void Start();
  void Finish();
  void Init(const QString &AInitMsg = QString());

  // The log as shown (cached lines flushed first) and its error lines.
  QString LogText();
  const QList<int> &ErrorLines() const { return FErrorLines; }

  QLabel *laStatus() const { return FlaStatus; }
  QProgressBar *ProgressBar() const { return FProgressBar; }
  TSQLUniMemo *smmLog() const { return FsmmLog; }
  QTimer *tiWriteMessages() const { return FtiWriteMessages; }
  QTimer *tiWriteProgMsgStatus() const { return FtiWriteProgMsgStatus; }

  // Handles one message, as the event does.
  virtual void HandleMessage(int Code, qint64 Value, const QString &Text);

protected:
  bool event(QEvent *Event) override;

private:
  void FitLogToMarks();
  void ShowLogEnd();
  void LogPainted();
  void AddLogLine(const QString &Line);
  void WriteLogFile(const QString &Line);
  void AddErrorLine(const QString &Message);
  void FlushCache();
  void BeginUpdate();
  void EndUpdate();
  void RestoreCaption();
  void ClearLog();
  void ShowPendingStatus();
  void SetPendingStatus(const QString &Text);
  void Completed();
  void UpdateBar();
  QWidget *OwnerWindow() const;

  bool FStopped = true;
  int FErrorCount = 0;
  QString FFormCaption;
  QString FLogFileName;
  bool FShowInFormCaption = false;
  QRecursiveMutex FCS;
  bool FNoErrorCaption = false;
  QStringList FLogCache;
  QString FProgMsgStatus;
  bool FStoreMsgTmrEnabled = false;
  bool FStoreStatusTmrEnabled = false;
  int FUpdateDepth = 0;
  bool FShowLogEndPending = false;
  QList<int> FErrorLines;
  double FMin = 0, FMax = 100, FProgress = 0;

  QLabel *FlaStatus;
  QProgressBar *FProgressBar;
  QTabWidget *FpcDetails;
  TSQLUniMemo *FsmmLog;
  QTimer *FtiWriteMessages;
  QTimer *FtiWriteProgMsgStatus;
};

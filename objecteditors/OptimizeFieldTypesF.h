#pragma once

// The Optimize Field Types wizard: the server's PROCEDURE ANALYSE proposes
// the smallest types for chosen columns of one table, the user keeps the
// proposals to apply, and a worker thread changes those column types on a
// session and a model copy of its own; the table editor then reloads.

#include "shell/WizardF.h"

#include <QPair>
#include <QPointer>
#include <QThread>

#include <atomic>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class TExtraDualList;
class TMyDatabase;

// Progress codes of the wizard threads (the window message's first parameter).
enum : int { wtStart = 1, wtStep = 2, wtText = 3, wtEnd = 7, wtFailed = 9, wtError = 12 };

// The run of a wizard on its own session: reports through Progress (queued
// to the window), ends with wtEnd whatever happened.
class TWizardWorker : public QThread {
  Q_OBJECT
public:
  // The connection settings are copied; the copy lives in the thread.
  explicit TWizardWorker(TMyDatabase *source, QObject *parent = nullptr);
  ~TWizardWorker() override;
  bool FinishedWithErrors() const { return FErrors; }
  void Cancel() { FCancelled = true; }

Q_SIGNALS:
  void Progress(int code, const QString &text);

protected:
  void run() final;
  // The work on the connected copy.
  virtual void Work(TMyDatabase &database) = 0;
  void Report(int code, const QString &text = QString()) { Q_EMIT Progress(code, text); }
  void Fail(const QString &message);
  bool Cancelled() const { return FCancelled; }

private:
  TMyDatabase *FDatabase;
  bool FErrors = false;
  std::atomic<bool> FCancelled{false};
};

class TOptimizeFieldTypesThread : public TWizardWorker {
  Q_OBJECT
public:
  TOptimizeFieldTypesThread(TMyDatabase *source, const QString &table,
                            const QList<QPair<QString, QString>> &analyzeList,
                            QObject *parent = nullptr);

protected:
  void Work(TMyDatabase &database) override;

private:
  QList<QPair<QString, QString>> FAnalyzeList;
  QString FTableName;
};

class TfmOptimizeFieldTypes : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmOptimizeFieldTypes(QWidget *owner = nullptr);
  ~TfmOptimizeFieldTypes() override;

  TTabSheet *tsSelectFields() const { return FtsSelectFields; }
  TTabSheet *tsSelectForOptimize() const { return FtsSelectForOptimize; }
  QListWidget *frmSelectFields() const { return FfrmSelectFields; }
  QSpinBox *seMaxDistinct() const { return FseMaxDistinct; }
  TExtraDualList *dlSelectForOptimize() const { return FdlSelectForOptimize; }
  QLabel *paTableEmpty() const { return FpaTableEmpty; }
  QPlainTextEdit *mmLog() const { return FmmLog; }
  const QList<QPair<QString, QString>> &AnalyzeList() const { return FAnalyzeList; }
  TOptimizeFieldTypesThread *Thread() const { return FThread; }

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database) { FDatabase = database; }
  QString TableName() const { return FTableName; }
  // Lists the table's columns, all checked.
  void SetTableName(const QString &name);
  void SetTableHandle(QWidget *editor) { FTableHandle = editor; }
  QStringList SelectedFields() const;
  QStringList IncludedFields() const;
  // Asks the server; false (after the error box) keeps the page.
  bool Analyze();
  void NextPage();
  bool CanGoNext() const;
  void UpdateButtons() override;
  // Starts the thread.
  void Run();

protected:
  void aReadyExecute() override { Run(); }
  void done(int result) override;

private:
  void ThreadProgress(int code, const QString &text);
  void ThreadFinished();

  TMyDatabase *FDatabase = nullptr;
  QString FTableName;
  QPointer<QWidget> FTableHandle;
  QList<QPair<QString, QString>> FAnalyzeList;
  TTabSheet *FtsSelectFields;
  TTabSheet *FtsSelectForOptimize;
  QListWidget *FfrmSelectFields;
  QSpinBox *FseMaxDistinct;
  TExtraDualList *FdlSelectForOptimize;
  QLabel *FpaTableEmpty;
  QPlainTextEdit *FmmLog;
  QProgressBar *FpbProgress;
  TOptimizeFieldTypesThread *FThread = nullptr;
};

// Shows the wizard (not modal) for the table; the editor window is told to
// reload after a clean run.
TfmOptimizeFieldTypes *ShowOptimizeFieldTypesWizard(const QString &table, TMyDatabase *database,
                                                    QWidget *tableEditor);

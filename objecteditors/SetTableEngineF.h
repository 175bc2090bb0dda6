#pragma once

// The Change Table Engine wizard: the storage engine of several tables of
// one database converted at once, on a worker thread with a session of its
// own; the choice can be stored as a template and loaded again.

#include "objecteditors/OptimizeFieldTypesF.h"

#include "metadata/MySQLMetaObjects.h"

class QComboBox;
class QPushButton;
class TManagerDatabase;

// The tables to convert: a dual list whose both sides show each table's
// current engine beside its name.
class TMySelectObjectsWithEngineFrame : public QWidget {
  Q_OBJECT
public:
  explicit TMySelectObjectsWithEngineFrame(QWidget *parent = nullptr);
  TExtraDualList *dlObjects() const { return FdlObjects; }
  // Lists the database's tables that are neither FEDERATED nor MERGE.
  void SetDatabase(TMyDatabase *database);
  QStringList SelectedTables() const;
  void SelectTables(const QStringList &names);

private:
  TExtraDualList *FdlObjects;
  TMyDatabase *FDatabase = nullptr;
};

class TSetTableEngineThread : public TWizardWorker {
  Q_OBJECT
public:
  TSetTableEngineThread(TMyDatabase *source, const QStringList &tables, TMyTableType engine,
                        QObject *parent = nullptr);

protected:
  void Work(TMyDatabase &database) override;

private:
  QStringList FTables;
  TMyTableType FEngine;
};

class TfmSetTableEngine : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmSetTableEngine(QWidget *owner = nullptr);
  ~TfmSetTableEngine() override;

  TTabSheet *tsDatabase() const { return FtsDatabase; }
  TTabSheet *tsTables() const { return FtsTables; }
  QComboBox *cbDatabase() const { return FcbDatabase; }
  QComboBox *cbTableEngine() const { return FcbTableEngine; }
  TMySelectObjectsWithEngineFrame *SelectFrame() const { return FSelectFrame; }
  QPlainTextEdit *mmLog() const { return FmmLog; }
  TSetTableEngineThread *Thread() const { return FThread; }

  TMyDatabase *Database() const;
  void SetDatabase(TManagerDatabase *database);
  // Refills the engine list (the template's engine, else InnoDB, chosen).
  void FillEngines();
  void FormatCaption() override;
  void NextPage();
  void UpdateButtons() override;
  void Run();
  // The template file: false with the message for a host or database that
  // is not registered; else the sections whose count was damaged (the tables
  // there were loaded) in `damaged`.
  bool LoadTemplate(const QString &fileName, QString *error = nullptr,
                    QStringList *damaged = nullptr);
  void SaveTemplate(const QString &fileName);

protected:
  void aReadyExecute() override { Run(); }
  void done(int result) override;

private:
  void ThreadFinished();
  QString HostText(TMyDatabase *database) const;

  TTabSheet *FtsDatabase;
  TTabSheet *FtsTables;
  QComboBox *FcbDatabase;
  QComboBox *FcbTableEngine;
  TMySelectObjectsWithEngineFrame *FSelectFrame;
  QPlainTextEdit *FmmLog;
  TSetTableEngineThread *FThread = nullptr;
  int FLoadedEngine = -1;
  QStringList FLoadedTables;
};

TfmSetTableEngine *ShowSetTableEngineWizard(TManagerDatabase *database);

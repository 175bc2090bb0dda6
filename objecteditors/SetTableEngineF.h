#pragma once

// The Change Table Engine wizard: the storage engine of several tables of
// one database converted at once, on a worker thread with a session of its
// own; the choice can be stored as a template and loaded again.

#include "objecteditors/OptimizeFieldTypesF.h"

#include "metadata/MySQLMetaObjects.h"
#include "shell/WindowBarForm.h"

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

// A window of its own beside the others, listed in the window bar like the
// other service wizards: its button shows the caption and the command's
// picture and brings the wizard in front.
class TfmSetTableEngine : public TfmWizard, public IWindowBarForm {
  Q_OBJECT
public:
  explicit TfmSetTableEngine(QWidget *owner = nullptr);
  ~TfmSetTableEngine() override;

  // IWindowBarForm.
  TManagerDatabase *GetManagerDatabase() const override;
  void SetManagerDatabase(TManagerDatabase *database) override { SetDatabase(database); }
  // The picture of Services > Change Tables Engine.
  int GetIconIndex() const override { return 538; }
  int GetObjectType() const override { return -1; }
  // The conversion runs on a session of its own; the wizard stays.
  bool GetCloseWhenDBDisconnect() const override { return false; }
  bool IsModified() const override { return false; }
  QString GetWindowBarButtonCaption() const override { return windowTitle(); }
  void StillClose() override;
  bool IsToolForm() const override { return true; }
  void SetDefaults() override {}
  bool IsSameDatabase(TManagerDatabase *database) const override;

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
  // Minimized, the wizard leaves the screen; its window-bar button brings it
  // back.
  void changeEvent(QEvent *event) override;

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

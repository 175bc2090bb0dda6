#pragma once

// The Dump Database wizard: host, databases, their tables and views, the
// output file or folder, the structure and data options, then the runs of
// the dump client with its messages in the log.

#include "admin/MyHostServiceWizardF.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QRadioButton;
class TcxHelpHint;
class TTabSheet;

class TfmDumpDatabaseWizard : public TfmMyHostServiceWizard {
  Q_OBJECT
public:
  explicit TfmDumpDatabaseWizard(QWidget *owner = nullptr);

  TTabSheet *tsDatabases() const { return FtsDatabases; }
  TTabSheet *tsTables() const { return FtsTables; }
  TTabSheet *tsFile() const { return FtsFile; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QCheckBox *cbSelectAllDatabases() const { return FcbSelectAllDatabases; }
  QCheckBox *cbSelectAllTablesViews() const { return FcbSelectAllTablesViews; }
  TcxHelpHint *hhSelectAllDatabases() const { return FhhSelectAllDatabases; }
  TExtraDualList *dlDatabases() const { return FdlDatabases; }
  TDatabaseObjectsChooser *Tables() const { return FTables; }
  TDatabaseObjectsChooser *Views() const { return FViews; }
  QRadioButton *rbDumpToFile() const { return FrbDumpToFile; }
  QRadioButton *rbDumpToFolder() const { return FrbDumpToFolder; }
  QLineEdit *edFilePath() const { return FedFilePath; }
  QLineEdit *edFolderPath() const { return FedFolderPath; }
  QComboBox *cbCharset() const { return FcbCharset; }
  QCheckBox *cbXMLFormat() const { return FcbXMLFormat; }
  QComboBox *rgComponents() const { return FrgComponents; }
  QCheckBox *Option(const QString &name) const;
  QStringList SelectedDatabases() const;

  bool AllowHttpHosts() const override { return false; }
  QStringList ClientNames() const override {
    return {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")};
  }
  QString GetServiceProduct() const override { return QStringLiteral("MySQLDumpService"); }
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 481; }
  bool CanGoNext() const override;
  void UpdateButtons() override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  // Copies the choices into the service (main thread).
  void FillService(TMyDumpDatabaseService &service);

protected:
  TServiceThread *CreateServiceThread() override;
  void HostChanged() override;
  void PageChanged() override;

private:
  void BuildPages();
  QStringList ObjectsOf(const QString &database, bool views);
  // The tables of the databases (all of the host's when the list is empty)
  // with a column whose default calls NEXTVAL or LASTVAL of a sequence.
  QList<QPair<QString, QString>> SequenceDefaultTables(const QStringList &databases);
  // The sequences of the databases (all of the host's when the list is
  // empty).
  QList<QPair<QString, QString>> Sequences(const QStringList &databases);
  // The (schema, table) rows of an information_schema query, narrowed to
  // the databases when some are named; none when the server cannot answer.
  QList<QPair<QString, QString>> SchemaTableRows(QString sql, const QStringList &databases);

  TTabSheet *FtsDatabases = nullptr, *FtsTables = nullptr, *FtsFile = nullptr,
            *FtsOptions = nullptr;
  QCheckBox *FcbSelectAllDatabases = nullptr, *FcbSelectAllTablesViews = nullptr;
  TExtraDualList *FdlDatabases = nullptr;
  TDatabaseObjectsChooser *FTables = nullptr, *FViews = nullptr;
  QRadioButton *FrbDumpToFile = nullptr, *FrbDumpToFolder = nullptr;
  QLineEdit *FedFilePath = nullptr, *FedFolderPath = nullptr;
  QComboBox *FcbCharset = nullptr;
  QCheckBox *FcbXMLFormat = nullptr;
  QComboBox *FrgComponents = nullptr;
  QList<QCheckBox *> FOptions;
  bool FDatabasesFilled = false;
  QStringList FHostDatabases;
  // A template's choices, applied when their pages are next shown.
  QStringList FTemplateDatabases;
  QHash<QString, QStringList> FTemplateTables, FTemplateViews;
  bool FUpdateSelectedDatabases = false, FUpdateSelectedObjects = false;
  TcxHelpHint *FhhSelectAllDatabases = nullptr;
};

class TDumpDatabaseThread : public TMyHostServiceThread {
  Q_OBJECT
public:
  explicit TDumpDatabaseThread(TfmDumpDatabaseWizard *wizard)
      : TMyHostServiceThread(wizard), FDumpWizard(wizard) {}

protected:
  std::unique_ptr<TCoreService> CreateService() override {
    return std::make_unique<TMyDumpDatabaseService>();
  }
  void FillOptions() override;

private:
  TfmDumpDatabaseWizard *FDumpWizard;
};

TfmDumpDatabaseWizard *ShowDumpDatabaseWizard(TManagerDatabase *database);

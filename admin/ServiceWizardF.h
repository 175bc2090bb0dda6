#pragma once

// The layer between the threaded wizard and the service wizards: the
// service's template files, the wizard's own copy of the registered
// database, and the thread that creates, configures, runs and frees one
// service and turns its messages into progress messages.

#include "appcore/DBACoreServices.h"
#include "shell/ThreadedWizardF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TCustomIniFile;
class TServiceThread;
class TfmWizard;

// The progress frame takes the wizard's finish page, in place of its
// "Run" hint.
void PlaceProgressFrame(TfmWizard *wizard, QWidget *frame);

// A threaded wizard whose templates belong to one service: the header with
// the service's product, and the check that a file is such a template.
class TfmServiceWithVantixTemplate : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmServiceWithVantixTemplate(QWidget *owner = nullptr);

  bool IsLoadTemplate() const { return FLoadTemplate; }
  QStringList &TemplateComment() { return FTemplateComment; }
  // The product identification written into the templates.
  virtual QString GetServiceProduct() const = 0;
  // Raises for a missing file or a template of another service.
  virtual void CheckTemplateFile(const QString &fileName);
  void SaveTemplateHeader(TCustomIniFile *ini);

  // Also takes the template's comment lines (none for a template without
  // them), so that saving it again offers them.
  void LoadTemplate(const QString &fileName) override;
  // Asks for the file name and the comment in the save-template dialog.
  bool ExecuteSaveTemplateDialog() override;

protected:
  QStringList FTemplateComment;
  bool FLoadTemplate = false;
};

class TfmServiceWizard : public TfmServiceWithVantixTemplate {
  Q_OBJECT
public:
  explicit TfmServiceWizard(QWidget *owner = nullptr);
  ~TfmServiceWizard() override;

  bool ServiceSuccess() const { return FSuccess; }
  void SetServiceSuccess(bool value) { FSuccess = value; }
  QString ServiceLog() const { return FServiceLog; }
  void SetServiceLog(const QString &value) { FServiceLog = value; }
  QString ServiceTemplate() const { return FServiceTemplate; }

  // The registered database the wizard was opened for (found again by its
  // alias, so a registration removed meanwhile answers nullptr).
  virtual TManagerDatabase *ExploreDB() const;
  virtual void SetExploreDB(TManagerDatabase *database);
  // The wizard's work database: its own copy of a registered database.
  TManagerDatabase *ManagerDatabase() const override { return FWorkDatabase.get(); }
  // Makes the work database a copy of the registered one (nothing for the
  // same server and database) and connects it.
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  virtual bool ThisIsManagerDatabase(TManagerDatabase *database) const;
  bool CloseWhenDBDisconnect() const override { return false; }

protected:
  // Has onPage follow the page control's own handling of a page change.
  void FollowPageChanges(std::function<void()> onPage);
  virtual TServiceThread *CreateServiceThread() = 0;
  TWizardThread *CreateWizardThread() override;
  // The copy without connecting it.
  void AssignWorkDatabase(TManagerDatabase *database);

private:
  bool FSuccess = false;
  QString FServiceLog;
  QString FServiceTemplate;
  QString FExploreDBAlias;
  std::unique_ptr<TManagerDatabase> FWorkDatabase;
};

// One run of a service on the thread's own database copy. Only FillOptions,
// the success flag and the log touch the wizard, on the main thread.
class TServiceThread : public TWizardThread {
  Q_OBJECT
public:
  TServiceThread(TfmServiceWizard *wizard, QObject *progressWindow);
  ~TServiceThread() override;

  TfmServiceWizard *ServiceWizard() const { return FServiceWizard; }
  TCoreService *Service() const { return FService.get(); }
  bool Success() const { return FSuccess; }
  virtual bool SimpleExecute() const { return true; }

protected:
  void Execute() override;
  virtual void DoServiceMessage(const QString &text, TServiceMessageStatus status);
  virtual std::unique_ptr<TCoreService> CreateService() = 0;
  // Copies the wizard's settings into the service; on the main thread.
  virtual void FillOptions() = 0;
  // Run on every way out of the service's run, also when it raised.
  virtual void AfterServiceExecute() {}
  virtual void PrepareService();
  virtual void UpdateWizardLog();
  virtual void ExecuteEx() {}
  void Send(int code, qint64 value = 0, const QString &text = QString());
  bool FFillOptionsSuccess = false;

private:
  TfmServiceWizard *FServiceWizard;
  std::unique_ptr<TCoreService> FService;
  bool FSuccess = false;
};

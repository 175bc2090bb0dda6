#pragma once

#include "foundation/localization/UnknownBase.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TBaseVantixAppConsts;
class TMetaRepository;

// Raised by an operation that a subclass must provide and does not.
class EAbstractError : public Exception {
public:
  using Exception::Exception;
};

// The constants of one tool: a program of the product line or one of its
// services. Owned and freed by the application constants object.
class TToolConsts : public TUnknownBase {
public:
  TToolConsts() = default;
  ~TToolConsts() override;

  // The short name, followed by " for " and the server name when there is one.
  virtual QString GetAppName();
  virtual QString GetShortAppName() = 0;
  // The program's file name without extension.
  virtual QString GetAppFileName() = 0;
  virtual QString GetProductHomeURL() = 0;
  virtual QString GetProductEmail() = 0;
  virtual QString GetOnLineDocURL() = 0;
  virtual QString GetFAQURL() = 0;
  virtual QString GetNewsFeedURL() = 0;
  // The name of the program's key below the maker's key.
  virtual QString GetAppRegKey() = 0;
  virtual QString GetVisualSchemaRegKey() = 0;
  virtual int GetIssueYear() = 0;
  virtual QString GetAppHelpFileName();
  virtual QString GetAppPdfFileName();
  // "\Software\Vantix\" + GetAppRegKey
  virtual QString GetAppKeyPath();

  QString GetProductName() { return GetAppName(); }

  TBaseVantixAppConsts *VantixAppConsts() const { return FVantixAppConsts; }
  void SetVantixAppConsts(TBaseVantixAppConsts *consts) { FVantixAppConsts = consts; }

private:
  TBaseVantixAppConsts *FVantixAppConsts = nullptr;
};

// The template-file constants of a service.
class IToolTemplate {
public:
  virtual ~IToolTemplate() = default;
  virtual QString GetTemplateDialogFilter() = 0;
  virtual QString GetTemplateDialogDefaultExt() = 0;
  virtual QString GetTemplatesRegKey() = 0;
  virtual QString GetTemplatesRegSubKey() = 0;
  virtual bool IsTemplatesRegCommaText() = 0;
  virtual QString GetTemplateCommentSection() = 0;
  virtual QString GetTemplateCommentLineIdent() = 0;
  virtual QString GetTemplateGeneralSection() = 0;
  virtual QString GetTemplateProductIdent() = 0;
  virtual QString GetTemplateProductVersionIdent() = 0;
  virtual QString GetTemplateProductIdentName() = 0;
  virtual QString GetHintForTemplateFile(const QString &fileName) = 0;
};

class TBaseServiceConsts;

// The constants of the manager program, with one constants object per service.
class TBaseManagerConsts : public TToolConsts {
public:
  TBaseManagerConsts();
  ~TBaseManagerConsts() override;

  // Fills the service list; call once after construction (the subclass's
  // RegisterServiceClasses is not reachable from the base constructor).
  void Init();
  virtual void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list);

  QString GetShortAppName() override { return QStringLiteral("Kestrum"); }
  QString GetVisualSchemaRegKey() override;
  virtual QString GetProductDownloadURL() = 0;
  virtual QString GetOnLineSqlRefURL() = 0;

  // The first registered service of that class (or a subclass), else nullptr.
  template <class T> T *GetServiceByClass() const {
    for (const auto &service : FList)
      if (auto *s = dynamic_cast<T *>(service.get()))
        return s;
    return nullptr;
  }
  int ServiceCount() const { return static_cast<int>(FList.size()); }
  TToolConsts *Services(int index) const;

private:
  std::vector<std::unique_ptr<TToolConsts>> FList;
};

// The constants of one service of the manager; its settings live below the
// manager's key in "Services\<name>".
class TBaseServiceConsts : public TToolConsts, public IToolTemplate {
public:
  explicit TBaseServiceConsts(TBaseManagerConsts *managerConsts);

  TBaseManagerConsts *ManagerConsts() const { return FManagerConsts; }

  QString GetAppName() override { return GetShortAppName(); }
  QString GetAppRegKey() override { return GetShortAppName(); }
  QString GetAppFileName() override;
  QString GetAppKeyPath() override;
  QString GetProductHomeURL() override { return QString(); }
  QString GetProductEmail() override { return QString(); }
  QString GetOnLineDocURL() override { return QString(); }
  QString GetFAQURL() override { return QString(); }
  QString GetNewsFeedURL() override { return QString(); }
  QString GetVisualSchemaRegKey() override { return QString(); }
  int GetIssueYear() override { return 0; }

  QString GetTemplateDialogFilter() override;
  QString GetTemplateDialogDefaultExt() override { return QStringLiteral(".mt"); }
  QString GetTemplatesRegKey() override { return QStringLiteral("Templates"); }
  QString GetTemplatesRegSubKey() override { return QString(); }
  bool IsTemplatesRegCommaText() override { return false; }
  QString GetTemplateCommentSection() override { return QStringLiteral("#Comment#"); }
  QString GetTemplateCommentLineIdent() override { return QStringLiteral("Line%d"); }
  QString GetTemplateGeneralSection() override { return QStringLiteral("#General#"); }
  QString GetTemplateProductIdent() override { return QStringLiteral("Product"); }
  QString GetTemplateProductVersionIdent() override { return QStringLiteral("Version"); }

private:
  TBaseManagerConsts *FManagerConsts;
};

// The application constants: the answers that differ between the programs
// built on this framework. One object per process (GetAppConsts).
class TBaseVantixAppConsts {
public:
  TBaseVantixAppConsts();
  virtual ~TBaseVantixAppConsts();

  // Creates the tool constants through CreateManagerConsts and sets their back
  // references; called by CreateAppConsts after construction.
  virtual void Init();

  virtual QString GetDefaultPort() { return QString(); }
  virtual QString GetDefaultService() { return QString(); }
  virtual TMetaRepository *CreateRepository();
  virtual QString GetPreferDBAliasToConnect(TMetaRepository *repository, const QString &hostName,
                                            int hostPort);
  virtual QString GetServerName();
  virtual bool IsSSHTunnelingSupported();
  virtual bool IsHTTPTunnelingSupported();
  virtual QStringList GetHostList() { return QStringList(); }

  TBaseManagerConsts *Manager() const { return FManager.get(); }

  // Sub-keys of the application key; empty without manager constants.
  QString GetMRUKey() const;
  QString GetRepositoryKey() const;
  QString GetSSHKey() const;
  QString GetSupportCenterURL() const;

protected:
  // The manager's constants (abstract in the base).
  virtual std::unique_ptr<TBaseManagerConsts> CreateManagerConsts();

private:
  std::unique_ptr<TBaseManagerConsts> FManager;
};

// The property filter the repository of registered hosts and databases
// stores with: of a component, the properties "Name", "Tag", "Keywords" and
// "Functions" (any case) are not stored; every other property, and every
// property of objects that are not components, is.
bool IsRepositoryPropertyStored(QObject *obj, const QString &propName);

class TRegStoringComponent;
// Installs that filter as the repository component's property hooks for
// loading and saving, with string hooks that leave every text as it is.
void InstallRepositoryPropertyFilter(TRegStoringComponent &repository);

// The process-wide application constants (nullptr before the application
// core creates them).
TBaseVantixAppConsts *GetAppConsts();

// Creates an object of the class (T's constructor, then Init); the first one
// created becomes the process-wide object.
void RegisterAppConsts(TBaseVantixAppConsts *consts);
template <class T> T *CreateAppConsts() {
  auto *consts = new T();
  try {
    consts->Init();
  } catch (...) {
    delete consts;
    throw;
  }
  RegisterAppConsts(consts);
  return consts;
}
// Frees the object, clears the variable and the process-wide reference when
// it was that object.
void FreeAppConsts(TBaseVantixAppConsts *&consts);
template <class T> void FreeAppConsts(T *&consts) {
  TBaseVantixAppConsts *base = consts;
  FreeAppConsts(base);
  consts = nullptr;
}

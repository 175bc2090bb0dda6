#include "foundation/localization/BaseVantixAppConsts.h"

#include "foundation/storage/StoringComponent.h"
#include "platform/rtl/Classes.h"

#include <QMutex>

namespace {
[[noreturn]] void AbstractCall() {
  throw EAbstractError(QStringLiteral("Abstract Error"));
}

QMutex &appConstsMutex() {
  static QMutex mutex;
  return mutex;
}
TBaseVantixAppConsts *appConsts = nullptr;
} // namespace

// --- TToolConsts -----------------------------------------------------------

TToolConsts::~TToolConsts() = default;

QString TToolConsts::GetAppName() {
  QString result = GetShortAppName();
  if (FVantixAppConsts) {
    const QString server = FVantixAppConsts->GetServerName();
    if (!server.isEmpty())
      result += QStringLiteral(" for ") + server;
  }
  return result;
}

QString TToolConsts::GetAppHelpFileName() {
  return GetAppFileName() + QStringLiteral(".chm");
}

QString TToolConsts::GetAppPdfFileName() {
  return GetAppFileName() + QStringLiteral(".pdf");
}

QString TToolConsts::GetAppKeyPath() {
  return QStringLiteral("\\Software\\Vantix\\") + GetAppRegKey();
}

// --- TBaseManagerConsts ----------------------------------------------------

TBaseManagerConsts::TBaseManagerConsts() = default;

TBaseManagerConsts::~TBaseManagerConsts() = default;

void TBaseManagerConsts::Init() {
  FList.clear();
  RegisterServiceClasses(FList);
  for (const auto &service : FList)
    service->SetVantixAppConsts(VantixAppConsts());
}

void TBaseManagerConsts::RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &) {}

QString TBaseManagerConsts::GetVisualSchemaRegKey() {
  return GetAppKeyPath() + QStringLiteral("\\Preferences\\Appearance");
}

TToolConsts *TBaseManagerConsts::Services(int index) const {
  if (index < 0 || index >= ServiceCount())
    return nullptr;
  return FList[static_cast<size_t>(index)].get();
}

// --- TBaseServiceConsts ----------------------------------------------------

TBaseServiceConsts::TBaseServiceConsts(TBaseManagerConsts *managerConsts)
    : FManagerConsts(managerConsts) {}

QString TBaseServiceConsts::GetAppFileName() {
  return FManagerConsts ? FManagerConsts->GetAppFileName() : QString();
}

QString TBaseServiceConsts::GetAppKeyPath() {
  const QString manager = FManagerConsts ? FManagerConsts->GetAppKeyPath() : QString();
  return manager + QStringLiteral("\\Services\\") + GetAppRegKey();
}

QString TBaseServiceConsts::GetTemplateDialogFilter() {
  const QString ext = GetTemplateDialogDefaultExt();
  return GetAppName() + QStringLiteral(" templates (*") + ext + QStringLiteral(")|*") + ext +
         QStringLiteral("|All files (*.*)|*.*");
}

// --- TBaseVantixAppConsts --------------------------------------------------

TBaseVantixAppConsts::TBaseVantixAppConsts() = default;

TBaseVantixAppConsts::~TBaseVantixAppConsts() = default;

void TBaseVantixAppConsts::Init() {
  FManager = CreateManagerConsts();
  if (FManager) {
    FManager->SetVantixAppConsts(this);
    FManager->Init();
  }
}

std::unique_ptr<TBaseManagerConsts> TBaseVantixAppConsts::CreateManagerConsts() {
  AbstractCall();
}

TMetaRepository *TBaseVantixAppConsts::CreateRepository() {
  AbstractCall();
}

QString TBaseVantixAppConsts::GetPreferDBAliasToConnect(TMetaRepository *, const QString &, int) {
  AbstractCall();
}

QString TBaseVantixAppConsts::GetServerName() {
  AbstractCall();
}

bool TBaseVantixAppConsts::IsSSHTunnelingSupported() {
  AbstractCall();
}

bool TBaseVantixAppConsts::IsHTTPTunnelingSupported() {
  AbstractCall();
}

QString TBaseVantixAppConsts::GetMRUKey() const {
  return FManager ? FManager->GetAppKeyPath() + QStringLiteral("\\MRU") : QString();
}

QString TBaseVantixAppConsts::GetRepositoryKey() const {
  return FManager ? FManager->GetAppKeyPath() + QStringLiteral("\\Repository") : QString();
}

QString TBaseVantixAppConsts::GetSSHKey() const {
  return FManager ? FManager->GetAppKeyPath() + QStringLiteral("\\SSH") : QString();
}

QString TBaseVantixAppConsts::GetSupportCenterURL() const {
  return QStringLiteral("https://www.vantix.example/support/");
}

// --- the process-wide object -----------------------------------------------

TBaseVantixAppConsts *GetAppConsts() {
  QMutexLocker locker(&appConstsMutex());
  return appConsts;
}

void RegisterAppConsts(TBaseVantixAppConsts *consts) {
  QMutexLocker locker(&appConstsMutex());
  if (!appConsts)
    appConsts = consts;
}

void FreeAppConsts(TBaseVantixAppConsts *&consts) {
  {
    QMutexLocker locker(&appConstsMutex());
    if (appConsts == consts)
      appConsts = nullptr;
  }
  delete consts;
  consts = nullptr;
}

bool IsRepositoryPropertyStored(QObject *obj, const QString &propName) {
  if (!qobject_cast<TComponent *>(obj))
    return true;
  for (const char *skipped : {"Name", "Tag", "Keywords", "Functions"})
    if (propName.compare(QLatin1String(skipped), Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

void InstallRepositoryPropertyFilter(TRegStoringComponent &repository) {
  auto filter = [](QObject *obj, const QString &name, bool &accept) {
    accept = IsRepositoryPropertyStored(obj, name);
  };
  repository.OnLoadProperty() = filter;
  repository.OnSaveProperty() = filter;
  repository.OnLoadString() = [](QObject *, const QString &, QString &) {};
  repository.OnSaveString() = [](QObject *, const QString &, QString &) {};
}

#include "frames/DBManagerF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "frames/DbManNewHostF.h"
#include "metadata/MySQLMeta.h"

TfmDBManager::TfmDBManager(QWidget *owner) : TfmBaseDBManager(owner) {
  setObjectName(QStringLiteral("fmDBManager"));
}

std::unique_ptr<THost> TfmDBManager::CreateHostObject() {
  return std::make_unique<TMyHost>();
}

bool TfmDBManager::PrepareHost(const QString &hostCaption) {
  const bool result = TfmBaseDBManager::PrepareHost(hostCaption);
  TManagerDatabase *db = ManagerDatabase();
  if (db && db->Active() && GetDatabaseHostDisplayName(db) == hostCaption)
    Host()->SetLoginPrompt(false); // the window's own login serves
  else if (!FindBestDatabaseForHost(Host(), hostCaption) && NewHost())
    NewHost()->SetLoginPrompt(true); // nothing registered knows the login
  return result;
}

bool TfmDBManager::AskNewHost(THost *host) {
  return AskDbManagerNewHost(host);
}

void RegisterDBManagerWindow() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DBManagerForm.Register(
        [](QObject *owner) -> TfmBaseDBManager * {
          // Made as a whole before it shows (a maximized MDI child shows at once).
          return CreateForm<TfmDBManager>(qobject_cast<QWidget *>(owner));
        },
        [](TfmBaseDBManager *form) -> QObject * { return form; }, &TfmDBManager::staticMetaObject,
        &TfmBaseDBManager::staticMetaObject);
}

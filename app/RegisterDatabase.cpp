// Registers a database for trying the program: tessaly-register-database
// ALIAS DATABASE HOST PORT USER reads the password from standard input and
// saves the registration in the settings store the program uses (the file
// of TESSALY_REGISTRY). scripts/run --sandbox uses it for its sandbox server.
// A registration of the same alias (in any letter case) is updated: it
// connects directly to the given database, host and port as the user.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "foundation/core/PasswordCipher.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 5) {
    std::fputs("usage: tessaly-register-database ALIAS DATABASE HOST PORT USER "
               "(the password on standard input)\n",
               stderr);
    return 2;
  }
  const QString password = QTextStream(stdin).readLine();
  // The password is stored under the site's key, as the program reads it.
  try {
    LoadPasswordCipherKeySetting();
  } catch (const Exception &e) {
    std::fprintf(stderr, "cannot store the password: %s\n", qPrintable(e.Message()));
    return 1;
  }
  CreateAppConsts<TMyVantixAppConsts>();
  TMyServer kind;
  // The registration takes the defaults the Register Database wizard gives
  // (asynchronous execution, transactions, limits), from the user's settings.
  TMyAppSettings settings;
  settings.SetRootKey(HKEY_CURRENT_USER);
  settings.SetKeyPath(kind.GetAppKeyPath());
  settings.Load();
  SetAppSettings(&settings);
  std::unique_ptr<TMetaRepository> repository(kind.CreateRepository(nullptr));
  repository->SetRootKey(HKEY_CURRENT_USER);
  repository->SetKeyPath(kind.GetRepositoryKey());
  kind.InitMainRepository(repository.get());
  if (!repository->Load()) {
    std::fprintf(stderr, "cannot read the registrations: %s\n",
                 qPrintable(repository->LastError()));
    kind.InitMainRepository(nullptr);
    SetAppSettings(nullptr);
    return 1;
  }
  // Aliases name one registration each: the program finds a database by
  // its alias.
  auto *db = qobject_cast<TMyDatabase *>(repository->Databases()->FindByAlias(args[0]));
  if (!db) {
    db = qobject_cast<TMyDatabase *>(repository->RegisterDatabase());
    kind.SetDefaultDBProperties(db);
  }
  db->SetDBConnectionType(dbctDirect);
  db->SetAlias(args[0]);
  db->SetName(args[1]);
  db->SetHost(args[2]);
  db->SetPort(args[3]);
  db->SetLogin(args[4]);
  db->SetPassword(password);
  const bool saved = repository->Save();
  if (!saved)
    std::fprintf(stderr, "cannot save the registration: %s\n", qPrintable(repository->LastError()));
  kind.InitMainRepository(nullptr);
  SetAppSettings(nullptr);
  return saved ? 0 : 1;
}

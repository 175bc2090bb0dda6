#include "compare/MyDBCompDatabase.h"

#include <QCryptographicHash>

QString MyNativePasswordHash(const QString &password) {
  const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
  return QLatin1Char('*') +
         QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex())
             .toUpper();
}

TMyDBCompDatabase::TMyDBCompDatabase(TCollection *collection)
    : TMyDatabase(collection), FUsers(std::make_unique<TMyDBCompUsers>(this)) {
  SetPerformanceOptions(PerformanceOptions() | mpoReconnect);
}

TMyDBCompDatabase::~TMyDBCompDatabase() {
  // the accounts point into the host's account objects
  FUsers->Clear();
  if (FHost && FHost->Active()) {
    try {
      FHost->Disconnect();
    } catch (...) {
    }
  }
}

TMyHost *TMyDBCompDatabase::AccountHost() const {
  if (!FHost)
    const_cast<TMyDBCompDatabase *>(this)->FHost =
        const_cast<TMyDBCompDatabase *>(this)->CreateHostObject();
  return qobject_cast<TMyHost *>(FHost.get());
}

QString TMyDBCompDatabase::NewUserPasswordHash() const {
  return FNewUserPassword.isEmpty() ? QString() : MyNativePasswordHash(FNewUserPassword);
}

void TMyDBCompDatabase::AssignProperties(TMetaDatabase *source) {
  TMyDatabase::AssignProperties(source);
  SetPerformanceOptions(PerformanceOptions() | mpoReconnect);
}

void TMyDBCompDatabase::AfterConnect() {
  TMyDatabase::AfterConnect();
  // a new connection may lead to another server: its accounts are read anew
  FUsers->Clear();
  TMyHost *host = AccountHost();
  if (!host->Active()) {
    PrepareHostInfo(host);
    host->Connect();
  }
}

void TMyDBCompDatabase::DoDisconnect() {
  FUsers->Clear();
  TMyDatabase::DoDisconnect();
  if (FHost && FHost->Active())
    FHost->Disconnect();
}

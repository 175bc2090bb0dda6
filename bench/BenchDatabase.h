#pragma once

// A registered-database object pointed at a schema of the benchmark server,
// logging in without asking.

#include "bench/BenchServer.h"
#include "metadata/MySQLMetaDatabase.h"

namespace bench {

inline void PointAt(TMyDatabase *db, const QByteArray &name) {
  db->SetName(QString::fromUtf8(name));
  db->SetAlias(QString::fromUtf8(name));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->SetLoginPrompt(false);
}

} // namespace bench

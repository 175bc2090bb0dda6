// Connection texts "user:password@host:port/database/table": any text is
// taken apart, and the text built from its parts reads back to the same
// parts (a blank port being the default one).

#include "metadata/MySQLMetaDatabase.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QString text = fuzz::TInput(Data, Size).Text();
  QString user, password, table, database, port, host;
  ParseMySqlConnectionUrl(text, user, password, table, database, port, host);
  const QString built = BuildMySqlConnectionUrl(user, password, host, port, database, table);
  QString user2, password2, table2, database2, port2, host2;
  ParseMySqlConnectionUrl(built, user2, password2, table2, database2, port2, host2);
  // A blank port is no port: it reads back as the default one.
  const QString shownPort = port.trimmed().isEmpty() ? QStringLiteral("3306") : port;
  const QStringList parts = {user, password, host, shownPort, database, table};
  const QStringList again = {user2, password2, host2, port2, database2, table2};
  fuzz::Check(parts == again, "a built connection text reads back to its parts",
              text + QStringLiteral("\n") + built + QStringLiteral("\n") + parts.join(u'|') +
                  QStringLiteral("\n") + again.join(u'|'));
  return 0;
}

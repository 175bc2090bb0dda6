// The HTTP tunnel's replies as a hostile web server could send them: the
// reply check, the item reader and the result over the items never read
// past the reply nor trust its counts.

#include "dataaccess/direct/ZLibHttp.h"

#include "fuzz/FuzzSupport.h"

namespace {

class TCannedConnection : public TZMyHttpConnection {
public:
  TCannedConnection() : TZMyHttpConnection(QStringLiteral("http://127.0.0.1:9/")) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QByteArray reply(reinterpret_cast<const char *>(Data), qsizetype(Size));
  int errNo = 0;
  QByteArray body = reply;
  try {
    body = CheckHttpTunnelReply(reply, errNo);
  } catch (const Exception &) {
  }
  ParseHttpReplyItems(body);
  TCannedConnection connection;
  connection.SetReply(body);
  try {
    TZMyHttpResult result(&connection);
    for (unsigned i = 0; i <= result.FieldCount(); ++i)
      result.Field(i);
    for (int guard = 0; result.Fetch(); ++guard) {
      fuzz::Check(uint64_t(guard) < result.RowCount(), "no more rows than the result has");
      const unsigned long *lengths = result.Lengths();
      for (unsigned i = 0; i < result.FieldCount(); ++i)
        fuzz::Check(lengths[i] <= static_cast<unsigned long>(body.size()),
                    "a value lies inside the reply");
    }
  } catch (const Exception &) {
  }
  return 0;
}

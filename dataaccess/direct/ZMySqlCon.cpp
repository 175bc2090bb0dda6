/*
 * Translates between sets of flag items and capability bits, adds missing carriage returns to
 * text, and runs the connection component on top of its direct-layer handle. The constructor
 * creates that handle, and most settings live in it; the tunnel transaction switch is also passed
 * on to sessions that are already open. Assign goes through the ordinary setters, so their side
 * effects apply there too.
 */
#include "dataaccess/direct/ZMySqlCon.h"

#include "dataaccess/direct/ZMySqlTr.h"

namespace {
// The capability bit of each flag item; cfTransactions carries the long-flag
// bit too, and cfSSL has no bit.
constexpr unsigned kFlagBits[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 4096, 8196, 0};
} // namespace

unsigned MySqlClientFlagBits(TZMySqlClientFlag Flags) {
  unsigned bits = 0;
  for (int i = cfLongPassword; i <= cfSSL; ++i)
    if (Flags & (1u << i))
      bits += kFlagBits[i];
  return bits;
}

TZMySqlClientFlag MySqlClientFlagItems(unsigned Bits) {
  TZMySqlClientFlag items = 0;
  // The loop stops before cfTransactions, whose entry 8196 holds two bits: a plain & with it would
  // also match 4 alone. Bits of 4 give cfLongFlag only, 8196 gives both items.
  for (int i = cfLongPassword; i < cfTransactions; ++i)
    if (Bits & kFlagBits[i])
      items |= 1u << i;
  if ((Bits & 8192) && (Bits & 4))
    items |= 1u << cfTransactions;
  return items;
}

QString ConvertLinuxLineBreaks(const QString &Text) {
  QString result;
  result.reserve(Text.size() + Text.size() / 16);
  for (int i = 0; i < Text.size(); ++i) {
    // The test looks at the source text, not at the result, so a CR LF pair stays as it is and two
    // bare line feeds become two pairs.
    if (Text[i] == u'\n' && (i == 0 || Text[i - 1] != u'\r'))
      result += u'\r';
    result += Text[i];
  }
  return result;
}

TZMySqlDatabase::TZMySqlDatabase(QObject *AOwner) : TZDatabase(AOwner) {
  FHandle = std::make_unique<TDirMySqlConnect>();
  FPort = QStringLiteral("3306");
}

TZMySqlDatabase::~TZMySqlDatabase() {
  // An exception leaving a destructor would end the program, so a failing disconnect is swallowed.
  try {
    Disconnect();
  } catch (...) {
  }
}

int TZMySqlDatabase::GetServerVersion() {
  // The sessions know the server; the first connected one answers.
  for (int i = 0; i < TransactionCount(); ++i)
    if (auto *t = qobject_cast<TZMySqlTransact *>(GetTransacts(i)))
      if (t->Connected())
        return t->MySqlHandle()->ServerVersion();
  return FServerVersion;
}

TZMySqlClientFlag TZMySqlDatabase::ClientFlag() const {
  TDirMySqlConnect *h = MySqlHandle();
  return h ? MySqlClientFlagItems(h->ClientFlag()) : 0;
}

void TZMySqlDatabase::SetClientFlag(TZMySqlClientFlag Value) {
  TDirMySqlConnect *h = MySqlHandle();
  if (!h)
    return;
  // An open connection is closed before the flags change, and it is not opened again here.
  if (Connected())
    Disconnect();
  h->SetClientFlag(MySqlClientFlagBits(Value));
}

void TZMySqlDatabase::SetHttpProxyTransactions(bool Value) {
  MySqlHandle()->SetHttpTransactions(Value);
  for (int i = 0; i < TransactionCount(); ++i)
    if (auto *t = qobject_cast<TZMySqlTransact *>(GetTransacts(i)))
      if (t->MySqlHandle()->Handle())
        MySqlSetTunnelTransactions(t->MySqlHandle()->Handle(), Value);
}

void TZMySqlDatabase::Assign(TPersistent *Source) {
  TZDatabase::Assign(Source);
  auto *source = qobject_cast<TZMySqlDatabase *>(Source);
  if (!source)
    return;
  SetHttpProxy(source->HttpProxy());
  SetHttpProxyEnable(source->HttpProxyEnable());
  SetHttpProxyTransactions(source->HttpProxyTransactions());
  SetClientCharset(source->ClientCharset());
  // Closes the target's connection if it is open, even when the flags are equal.
  SetClientFlag(source->ClientFlag());
  SetLinuxLineBreak(source->LinuxLineBreak());
  SetSSLKey(source->SSLKey());
  SetSSLCert(source->SSLCert());
  SetSSLCA(source->SSLCA());
  SetUseSSL(source->UseSSL());
  SetNamedPipe(source->NamedPipe());
  SetReconnect(source->Reconnect());
}

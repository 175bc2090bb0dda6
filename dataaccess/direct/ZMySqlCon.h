/*
 * Declares the flag-item set and a component whose accessors mostly forward to a TDirMySqlConnect,
 * turning the TLS and pipe names from QString to UTF-8 and back on the way. The line-break switch
 * is the one setting held in the component itself. Apart from the client flag pair, the forwarding
 * accessors use the handle without testing it, so it must exist before they are called.
 */
#pragma once

// The MySQL connection component: the connection parameters of a MySQL or
// MariaDB server with TLS, the local socket, client flags, character set
// and the tunnel switches, kept in its direct-layer connection.

#include "dataaccess/components/ZConnect.h"
#include "dataaccess/direct/ZDirMySql.h"

// The order matters: each item's position is its index into the table of capability bits in the
// source file, so a new item needs its table entry at the same place.
enum TZMySqlClientFlagItem {
  cfLongPassword,
  cfFoundRows,
  cfLongFlag,
  cfConnectWithDB,
  cfNoSchema,
  cfCompress,
  cfODBC,
  cfLocalFiles,
  cfIgnoreSpace,
  cfChangeUser,
  cfInteractive,
  cfIgnoreSigpipe,
  cfTransactions,
  cfSSL
};
using TZMySqlClientFlag = unsigned; // bit (1 << TZMySqlClientFlagItem)
// An item's set bit is not its capability bit: cfTransactions is 1 << 12 = 4096 in a set, while
// capability 4096 belongs to cfIgnoreSigpipe.
constexpr TZMySqlClientFlag MySqlClientFlagOf(TZMySqlClientFlagItem Item) {
  return 1u << Item;
}

// The client capability bits of a set of flag items, and back.
unsigned MySqlClientFlagBits(TZMySqlClientFlag Flags);
// cfSSL never comes back from here, because no capability bit stands for it.
TZMySqlClientFlag MySqlClientFlagItems(unsigned Bits);

// Inserts a carriage return before every line feed that has none.
QString ConvertLinuxLineBreaks(const QString &Text);

class TZMySqlDatabase : public TZDatabase {
  Q_OBJECT
public:
  explicit TZMySqlDatabase(QObject *AOwner = nullptr);
  ~TZMySqlDatabase() override;

  void Assign(TPersistent *Source) override;
  uint8_t GetTableNamesFieldIndex() override { return 0; }
  int GetServerVersion() override;

  // The cast is unchecked and relies on the constructor having stored a TDirMySqlConnect.
  TDirMySqlConnect *MySqlHandle() const { return static_cast<TDirMySqlConnect *>(Handle()); }

  TZMySqlClientFlag ClientFlag() const;
  void SetClientFlag(TZMySqlClientFlag Value);
  QString SSLKey() const { return QString::fromUtf8(MySqlHandle()->SSLKey()); }
  void SetSSLKey(const QString &Value) { MySqlHandle()->SetSSLKey(Value.toUtf8()); }
  QString SSLCert() const { return QString::fromUtf8(MySqlHandle()->SSLCert()); }
  void SetSSLCert(const QString &Value) { MySqlHandle()->SetSSLCert(Value.toUtf8()); }
  QString SSLCA() const { return QString::fromUtf8(MySqlHandle()->SSLCA()); }
  void SetSSLCA(const QString &Value) { MySqlHandle()->SetSSLCA(Value.toUtf8()); }
  bool UseSSL() const { return MySqlHandle()->UseSSL(); }
  void SetUseSSL(bool Value) { MySqlHandle()->SetUseSSL(Value); }
  QString NamedPipe() const { return QString::fromUtf8(MySqlHandle()->NamedPipe()); }
  void SetNamedPipe(const QString &Value) { MySqlHandle()->SetNamedPipe(Value.toUtf8()); }
  bool Reconnect() const { return MySqlHandle()->Reconnect(); }
  void SetReconnect(bool Value) { MySqlHandle()->SetReconnect(Value); }
  QString HttpProxy() const { return MySqlHandle()->HttpProxy(); }
  void SetHttpProxy(const QString &Value) { MySqlHandle()->SetHttpProxy(Value); }
  bool HttpProxyEnable() const { return MySqlHandle()->HttpProxyEnable(); }
  void SetHttpProxyEnable(bool Value) { MySqlHandle()->SetHttpProxyEnable(Value); }
  bool HttpProxyTransactions() const { return MySqlHandle()->HttpTransactions(); }
  // Not a plain forwarder like its neighbours: it also updates the sessions that have a live
  // handle.
  void SetHttpProxyTransactions(bool Value);
  TMyCharsetType ClientCharset() const { return MySqlHandle()->ClientCharset(); }
  void SetClientCharset(TMyCharsetType Value) { MySqlHandle()->SetClientCharset(Value); }
  bool LinuxLineBreak() const { return FLinuxLineBreak; }
  void SetLinuxLineBreak(bool Value) { FLinuxLineBreak = Value; }

private:
  bool FLinuxLineBreak = false;
};

#pragma once

// The rules of host and database registrations that the registration and
// login windows share and that need no window: aliases, the lists of recent
// hosts and tunnel URLs, the choices of character sets, the test of a log
// file, the connection text of a federated table, the host-key question of
// an SSH tunnel and the temporary objects a connection test works on.

#include "metadata/BaseMeta.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class ISSHTunnel;
class IHttpTunnel;
class TServObjHost;

// --- Aliases -------------------------------------------------------------------

// The template alias "%s on %s" (message "sDBAliasTempl"): the trimmed
// database name and the caption of host and port without a tunnel mark.
QString MakeTemplateAlias(const QString &host, const QString &port, const QString &dbName);

// The alias itself when no registration in the list has it, else the alias
// followed directly by "(1)", "(2)", ..., the first free one. Aliases are
// compared without regard to case: each registration keeps its own registry
// keys named after the alias, and key names do not tell case apart.
// `except` does not count (the registration being edited).
QString MakeUniqueAliasIn(const QString &alias, const TManagerDatabases *databases,
                          const TManagerDatabase *except = nullptr);

// The default alias of a new registration: the template alias made unique;
// empty for an empty database name.
QString MakeDefaultAlias(const QString &host, const QString &port, const QString &dbName,
                         const TManagerDatabases *databases);

// The alias under which an edited registration is saved: the trimmed entered
// alias when no other registration has it; else without a trailing "(n)" and
// then "%s(%d)" with 1, 2, ... until it is free.
QString MakeSavedAlias(const QString &entered, const TManagerDatabases *databases,
                       const TManagerDatabase *self);

// Keeps an alias that was derived from the connection settings in step with
// them: after a change, an alias box that still shows the template alias of
// the settings before the change gets the template alias of the new ones;
// an alias the user typed stays.
class TAliasFollower {
public:
  void Reset(const QString &host, const QString &port, TDBConnectionType kind,
             const QString &dbName);
  // The alias box's new text; the given settings become the previous ones.
  QString Follow(const QString &aliasBox, const QString &host, const QString &port,
                 TDBConnectionType kind, const QString &dbName);

private:
  QString FOldHost, FOldPort, FOldDBName;
  TDBConnectionType FOldKind = dbctDirect;
};

// --- Lists of recent values ------------------------------------------------------

// The lists below the server kind's MRU key, one string value per entry named
// "A", "B", ... (most recent first), at most MaxConnectMruCount entries.
inline const QString sMruHosts = QStringLiteral("Hosts");
inline const QString sMruSSHHosts = QStringLiteral("SSHHosts");
inline const QString sMruHTTPUrls = QStringLiteral("HTTPUrls");
constexpr int MaxConnectMruCount = 14;

// The registry key of a list (empty without a server kind).
QString ConnectMruKey(const QString &listName);
// The stored entries, most recent first; "localhost" is added at the end when
// asked and missing. The placeholder tunnel URL is never part of a list, and
// a URL is kept without the password of a login in it.
QStringList LoadConnectMru(const QString &listName, bool addLocalhost);
// Puts the trimmed value at the top of the list (nothing for an empty value
// or the placeholder URL).
void SaveConnectMru(const QString &listName, const QString &value);

// The text the URL box starts with when no URL was used yet: the tunnel
// script on a web server whose name the user puts in.
QString HttpTunnelPlaceholderUrl();
bool IsHttpTunnelPlaceholder(const QString &url);
// A warning for a tunnel URL that sends the login unencrypted ("http://");
// empty for any other URL and for the placeholder.
QString HttpTunnelUrlWarning(const QString &url);

// --- Registering a database twice -------------------------------------------------

// Whether two registrations reach the same database the same way: host,
// port, database name and connection kind, and for a tunnel its SSH server
// and port or its script's URL (the same host and port behind two tunnels
// are two servers).
bool SameConnection(TManagerDatabase *a, TManagerDatabase *b);

// --- Character sets ------------------------------------------------------------

// The 19 font character set names "DEFAULT_CHARSET" ... "OEM_CHARSET" in
// value order.
QStringList FontCharsetNames();
QString FontCharsetName(TDatabaseFontCharset value);
// By name, without regard to case; DEFAULT_CHARSET when none matches.
TDatabaseFontCharset FontCharsetByName(const QString &name);
// The name followed by " (" description ")" when it has a description.
QString FontCharsetCaption(TDatabaseFontCharset value);
TDatabaseFontCharset FontCharsetByCaption(const QString &caption);

// The choices of a client character set box: "DEFAULT" (0, the library's
// default), "utf8", then the other client character sets by name.
QList<QPair<QString, int>> ClientCharsetChoices();
// The index of a character set code among the choices (0 for an unknown one).
int ClientCharsetChoiceIndex(int code);

// --- Registration values -----------------------------------------------------------

// A stored registration property by its name (many have no accessor of their
// own); a name the object does not have raises, so that a misspelt one
// cannot pass unnoticed.
QVariant RegValue(const QObject *object, const char *name);
void SetRegValue(QObject *object, const char *name, const QVariant &value);

// The object kinds hidden in the explorer tree: image indexes as decimal
// texts, comma separated.
QStringList HiddenObjectKinds(const QString &treeHiddenObjs);
QString JoinHiddenObjectKinds(const QStringList &kinds);
// Whether two lists name different kinds (order does not count).
bool HiddenObjectsDiffer(const QString &a, const QString &b);

// "AskedNotToRefreshOnConnect" after a save: it stays set only when refreshing
// was on already or the refresh box is now clear.
bool KeepAskedNotToRefresh(bool asked, bool refreshWasOn, bool refreshBox);

// Tests that a log file can be written without changing it: an existing file
// is opened for appending and closed again, nothing written; a missing one is
// created (with the folders it needs) and removed again, folders included.
// False with the system's reason.
bool TestLogFile(const QString &fileName, QString &error);

// --- Connection text of a federated table -------------------------------------

struct TConnectionTextParts {
  QString User, Password, Host, Port, Database, Table;
};
// Splits "mysql://user:password@host:port/database/table".
TConnectionTextParts ParseConnectionText(const QString &text);
// "mysql://user:password@host:port/database/table", without ":password"
// when the password is empty. The server reads the text as it stands, so a
// ":", "@" or "/" in the user name or password would make it read other
// parts: such values are refused (false, with a message naming the
// character); a named federated server holds them instead.
bool MakeConnectionText(const TConnectionTextParts &parts, QString &text, QString &error);

// --- Connection attempts -------------------------------------------------------

// A registration object of the server kind (not registered anywhere) and a
// host object of the server kind.
std::unique_ptr<TManagerDatabase> CreateDatabaseObject();
std::unique_ptr<TServObjHost> CreateHostObject();

// Whether the server kind's database (or host) class can use each tunnel.
struct TTunnelSupport {
  bool SSH = false;
  bool HTTP = false;
};
TTunnelSupport DatabaseTunnelSupport();
TTunnelSupport HostTunnelSupport();

// After a failed SSH connection: the SSH server's key that was refused,
// when that was the reason.
struct THostKeyRefusal {
  enum TKind { hkrNone, hkrUnknown, hkrChanged };
  TKind Kind = hkrNone;
  QString Fingerprint;
};
THostKeyRefusal HostKeyRefusalOf(ISSHTunnel *tunnel, const QString &errorMessage);

// Runs a connection attempt of an SSH tunnel's owner. When the SSH server's
// key is unknown, `trust` is asked with its fingerprint; when it answers yes
// the key is recorded and the attempt runs once more. A changed key is
// refused: the attempt's error passes on.
void RunWithHostKeyCheck(ISSHTunnel *tunnel, const std::function<void()> &attempt,
                         const std::function<bool(const QString &fingerprint)> &trust);

// The tunnel's key pass phrase, asked through the model's hook when the key
// file needs one and none is known yet; false when the user refused. A pass
// phrase that does not open the key raises ESSHException and is not kept.
bool PrepareSSHPassPhrase(ISSHTunnel *tunnel, TDBConnectionType kind, QObject *sender);

// The message of an exception (Message() of ours, what() of any other).
QString ErrorMessageOf(std::exception_ptr error);

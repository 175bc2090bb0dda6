#include "appcore/RegistrationRules.h"

#include "appcore/BaseServer.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/TunnelOptions.h"
#include "foundation/storage/Charsets.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

// --- Aliases -------------------------------------------------------------------

QString MakeTemplateAlias(const QString &host, const QString &port, const QString &dbName) {
  return FormatDatabaseAlias(host, port, dbName);
}

namespace {

bool AliasTaken(const QString &alias, const TManagerDatabases *databases,
                const TManagerDatabase *except) {
  if (!databases)
    return false;
  for (int i = 0; i < databases->GetCount(); ++i) {
    const TManagerDatabase *db = databases->GetItems(i);
    if (db && db != except && db->Alias().compare(alias, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

QString NumberedAlias(const QString &base, const TManagerDatabases *databases,
                      const TManagerDatabase *except) {
  for (int n = 1;; ++n) {
    const QString candidate = base + QStringLiteral("(%1)").arg(n);
    if (!AliasTaken(candidate, databases, except))
      return candidate;
  }
}

} // namespace

QString MakeUniqueAliasIn(const QString &alias, const TManagerDatabases *databases,
                          const TManagerDatabase *except) {
  return AliasTaken(alias, databases, except) ? NumberedAlias(alias, databases, except) : alias;
}

QString MakeDefaultAlias(const QString &host, const QString &port, const QString &dbName,
                         const TManagerDatabases *databases) {
  if (dbName.trimmed().isEmpty())
    return QString();
  return MakeUniqueAliasIn(MakeTemplateAlias(host, port, dbName), databases);
}

QString MakeSavedAlias(const QString &entered, const TManagerDatabases *databases,
                       const TManagerDatabase *self) {
  const QString alias = entered.trimmed();
  if (!AliasTaken(alias, databases, self))
    return alias;
  static const QRegularExpression trailingNumber(QStringLiteral("\\(\\d+\\)$"));
  QString base = alias;
  base.remove(trailingNumber);
  return NumberedAlias(base, databases, self);
}

void TAliasFollower::Reset(const QString &host, const QString &port, TDBConnectionType kind,
                           const QString &dbName) {
  FOldHost = host;
  FOldPort = port;
  FOldKind = kind;
  FOldDBName = dbName;
}

QString TAliasFollower::Follow(const QString &aliasBox, const QString &host, const QString &port,
                               TDBConnectionType kind, const QString &dbName) {
  QString result = aliasBox;
  if (aliasBox == MakeTemplateAlias(FOldHost, FOldPort, FOldDBName))
    result = MakeTemplateAlias(host, port, dbName);
  Reset(host, port, kind, dbName);
  return result;
}

// --- Lists of recent values ------------------------------------------------------

QString ConnectMruKey(const QString &listName) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return QString();
  QString root;
  try {
    root = server->GetMRUKey();
  } catch (const EServerKindNotAvailable &) {
    if (server->VantixAppConsts())
      root = server->VantixAppConsts()->GetMRUKey();
  }
  return root.isEmpty() ? QString() : root + QLatin1Char('\\') + listName;
}

namespace {

// An entry as a list keeps it: a URL without the password of a login in it
// (a registration keeps that enciphered), so that no list holds a password
// in the clear.
QString MruEntry(const QString &value) {
  const QString item = value.trimmed();
  if (!item.contains(QLatin1String("://")))
    return item;
  QUrl url(item, QUrl::TolerantMode);
  if (!url.isValid() || url.password().isEmpty())
    return item;
  url.setPassword(QString());
  return url.toString();
}

} // namespace

QStringList LoadConnectMru(const QString &listName, bool addLocalhost) {
  QStringList result;
  const QString key = ConnectMruKey(listName);
  if (!key.isEmpty()) {
    TStringList list;
    LoadMruList(&list, key);
    for (int i = 0; i < list.Count(); ++i) {
      const QString value = MruEntry(list.Strings(i));
      if (!value.isEmpty() && !IsHttpTunnelPlaceholder(value) && !result.contains(value))
        result.append(value);
    }
  }
  const QString localhost = QStringLiteral("localhost");
  if (addLocalhost && !result.contains(localhost, Qt::CaseInsensitive))
    result.append(localhost);
  return result;
}

void SaveConnectMru(const QString &listName, const QString &value) {
  const QString item = MruEntry(value);
  const QString key = ConnectMruKey(listName);
  if (item.isEmpty() || IsHttpTunnelPlaceholder(item) || key.isEmpty())
    return;
  TStringList list;
  for (const QString &stored : LoadConnectMru(listName, false))
    list.Add(stored);
  SaveMruList(&list, item, key, QString(), MaxConnectMruCount);
}

QString HttpTunnelPlaceholderUrl() {
  return QStringLiteral("http://www.your_web_server.com/vantixproxy.php");
}

bool IsHttpTunnelPlaceholder(const QString &url) {
  return url.trimmed().compare(HttpTunnelPlaceholderUrl(), Qt::CaseInsensitive) == 0;
}

QString HttpTunnelUrlWarning(const QString &url) {
  if (!url.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      IsHttpTunnelPlaceholder(url))
    return QString();
  return GetMessageString(QStringLiteral("sHttpTunnelUnencrypted"),
                          QStringLiteral("Warning: with \"http://\" the user name and password "
                                         "travel unencrypted with every request. Use "
                                         "\"https://\" unless the web server is on this "
                                         "computer."));
}

// --- Character sets ------------------------------------------------------------

namespace {

QMetaEnum FontCharsetEnum() {
  return QMetaEnum::fromType<TDatabaseFontCharset>();
}

// What Windows calls each font character set (none for the default set and
// the OEM one).
const char *const FontCharsetDescriptions[] = {nullptr,
                                               "Western",
                                               "Symbol",
                                               "Macintosh",
                                               "Japanese",
                                               "Korean",
                                               "Korean Johab",
                                               "Simplified Chinese",
                                               "Traditional Chinese",
                                               "Greek",
                                               "Turkish",
                                               "Vietnamese",
                                               "Hebrew",
                                               "Arabic",
                                               "Baltic",
                                               "Cyrillic",
                                               "Thai",
                                               "Central European",
                                               nullptr};

} // namespace

QString FontCharsetName(TDatabaseFontCharset value) {
  const char *key = FontCharsetEnum().valueToKey(value);
  return key ? QString::fromLatin1(key).mid(3) : QString(); // without "dfc"
}

QStringList FontCharsetNames() {
  QStringList names;
  const QMetaEnum e = FontCharsetEnum();
  for (int i = 0; i < e.keyCount(); ++i)
    names.append(FontCharsetName(TDatabaseFontCharset(e.value(i))));
  return names;
}

TDatabaseFontCharset FontCharsetByName(const QString &name) {
  const QMetaEnum e = FontCharsetEnum();
  for (int i = 0; i < e.keyCount(); ++i) {
    const auto value = TDatabaseFontCharset(e.value(i));
    if (FontCharsetName(value).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
      return value;
  }
  return dfcDEFAULT_CHARSET;
}

QString FontCharsetCaption(TDatabaseFontCharset value) {
  const QString name = FontCharsetName(value);
  const int index = int(value);
  if (index >= 0 && index < int(std::size(FontCharsetDescriptions)) &&
      FontCharsetDescriptions[index])
    return name + QStringLiteral(" (") + QString::fromLatin1(FontCharsetDescriptions[index]) +
           QLatin1Char(')');
  return name;
}

TDatabaseFontCharset FontCharsetByCaption(const QString &caption) {
  const QMetaEnum e = FontCharsetEnum();
  for (int i = 0; i < e.keyCount(); ++i) {
    const auto value = TDatabaseFontCharset(e.value(i));
    if (FontCharsetCaption(value).compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
      return value;
  }
  return FontCharsetByName(caption);
}

QList<QPair<QString, int>> ClientCharsetChoices() {
  QList<QPair<QString, int>> others;
  for (int code = 1; code < MyCharsetTypeCount; ++code) {
    const QString name = GetMySqlCharsetName(code);
    // "Windows charset" names no character set of the server
    if (code == myctUtf8 || name.isEmpty() || name.contains(QLatin1Char(' ')))
      continue;
    others.append({name, code});
  }
  std::sort(others.begin(), others.end(), [](const auto &a, const auto &b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });
  QList<QPair<QString, int>> choices{{QStringLiteral("DEFAULT"), myctUnknown},
                                     {GetMySqlCharsetName(myctUtf8), myctUtf8}};
  choices.append(others);
  return choices;
}

int ClientCharsetChoiceIndex(int code) {
  const QList<QPair<QString, int>> choices = ClientCharsetChoices();
  for (int i = 0; i < choices.size(); ++i)
    if (choices.at(i).second == code)
      return i;
  return 0;
}

// --- Registration values -----------------------------------------------------------

namespace {
QMetaProperty RegProperty(const QObject *object, const char *name) {
  const QMetaObject *meta = object->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0)
    throw Exception(QStringLiteral("%1 has no property %2")
                        .arg(QLatin1String(meta->className()), QLatin1String(name)));
  return meta->property(index);
}
} // namespace

QVariant RegValue(const QObject *object, const char *name) {
  return RegProperty(object, name).read(object);
}

void SetRegValue(QObject *object, const char *name, const QVariant &value) {
  if (!RegProperty(object, name).write(object, value))
    throw Exception(QStringLiteral("%1.%2 cannot take %3")
                        .arg(QLatin1String(object->metaObject()->className()), QLatin1String(name),
                             value.toString()));
}

QStringList HiddenObjectKinds(const QString &treeHiddenObjs) {
  QStringList kinds;
  for (const QString &part :
       treeHiddenObjs.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
    if (!kinds.contains(part))
      kinds.append(part);
  return kinds;
}

QString JoinHiddenObjectKinds(const QStringList &kinds) {
  return kinds.join(QLatin1Char(','));
}

bool HiddenObjectsDiffer(const QString &a, const QString &b) {
  QStringList left = HiddenObjectKinds(a), right = HiddenObjectKinds(b);
  left.sort();
  right.sort();
  return left != right;
}

bool KeepAskedNotToRefresh(bool asked, bool refreshWasOn, bool refreshBox) {
  return asked && (refreshWasOn || !refreshBox);
}

bool TestLogFile(const QString &fileName, QString &error) {
  const QFileInfo info(fileName);
  if (info.exists()) {
    if (info.isDir()) {
      error = GetMessageString(QStringLiteral("sLogFileIsFolder"), QStringLiteral("Is a folder"));
      return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      error = file.errorString();
      return false;
    }
    return true;
  }
  // The folders the log writer would create, deepest last.
  QStringList createdFolders;
  for (QString folder = info.absolutePath(); !QFileInfo::exists(folder);) {
    createdFolders.prepend(folder);
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder)
      break;
    folder = parent;
  }
  bool ok = true;
  for (const QString &path : createdFolders)
    if (!QDir().mkdir(path)) {
      error = GetMessageStringFmt(QStringLiteral("sCannotCreateFolder"),
                                  QStringLiteral("Cannot create the folder %s"), {path});
      ok = false;
      break;
    }
  if (ok) {
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      file.close();
      file.remove();
    } else {
      error = file.errorString();
      ok = false;
    }
  }
  for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
    QDir().rmdir(*it);
  return ok;
}

// --- Connection text of a federated table -------------------------------------

TConnectionTextParts ParseConnectionText(const QString &text) {
  TConnectionTextParts p;
  ParseMySqlConnectionUrl(text, p.User, p.Password, p.Table, p.Database, p.Port, p.Host);
  return p;
}

bool MakeConnectionText(const TConnectionTextParts &parts, QString &text, QString &error) {
  const struct {
    const QString &value;
    const char *ident;
    const char *what;
  } checked[] = {{parts.User, "sUserName", "user name"}, {parts.Password, "sPassword", "password"}};
  for (const auto &c : checked)
    for (const QChar ch : {QLatin1Char(':'), QLatin1Char('@'), QLatin1Char('/')})
      if (c.value.contains(ch)) {
        error = GetMessageStringFmt(
            QStringLiteral("sConnectStringBadChar"),
            QStringLiteral("The %s contains \"%s\", which a connection string cannot hold: the "
                           "server would read it as another part of the string. Use a federated "
                           "server (CREATE SERVER) for this login instead."),
            {GetMessageString(QString::fromLatin1(c.ident), QString::fromLatin1(c.what)),
             QString(ch)});
        return false;
      }
  if (parts.Password.isEmpty())
    text = Format(QStringLiteral("mysql://%s@%s:%s/%s/%s"),
                  {parts.User, parts.Host, parts.Port, parts.Database, parts.Table});
  else
    text =
        Format(QStringLiteral("mysql://%s:%s@%s:%s/%s/%s"),
               {parts.User, parts.Password, parts.Host, parts.Port, parts.Database, parts.Table});
  return true;
}

// --- Connection attempts -------------------------------------------------------

std::unique_ptr<TManagerDatabase> CreateDatabaseObject() {
  TBaseServer *server = GetServerKind();
  if (!server)
    throw Exception(QStringLiteral("No server kind: the application core is not started."));
  return std::unique_ptr<TManagerDatabase>(server->CreateManagerDatabase(nullptr));
}

std::unique_ptr<TServObjHost> CreateHostObject() {
  std::unique_ptr<TManagerDatabase> db = CreateDatabaseObject();
  auto *servObj = qobject_cast<TServObjDatabase *>(db.get());
  if (!servObj)
    throw Exception(QStringLiteral("The server kind has no host objects."));
  return servObj->CreateHostObject();
}

namespace {
template <class T> TTunnelSupport TunnelSupportOf(T *object) {
  TTunnelSupport support;
  support.SSH = dynamic_cast<ISSHTunnel *>(object) != nullptr;
  support.HTTP = dynamic_cast<IHttpTunnel *>(object) != nullptr;
  return support;
}
} // namespace

TTunnelSupport DatabaseTunnelSupport() {
  if (!GetServerKind())
    return {};
  return TunnelSupportOf(CreateDatabaseObject().get());
}

TTunnelSupport HostTunnelSupport() {
  if (!GetServerKind())
    return {};
  return TunnelSupportOf(CreateHostObject().get());
}

bool SameConnection(TManagerDatabase *a, TManagerDatabase *b) {
  if (!a || !b || a->Host().compare(b->Host(), Qt::CaseInsensitive) != 0 ||
      a->Port() != b->Port() || a->Name() != b->Name() ||
      a->DBConnectionType() != b->DBConnectionType())
    return false;
  switch (a->DBConnectionType()) {
  case dbctSSH: {
    auto *x = dynamic_cast<ISSHTunnel *>(a);
    auto *y = dynamic_cast<ISSHTunnel *>(b);
    return x && y && x->SSHHost().compare(y->SSHHost(), Qt::CaseInsensitive) == 0 &&
           x->SSHPort() == y->SSHPort();
  }
  case dbctHTTP: {
    auto *x = dynamic_cast<IHttpTunnel *>(a);
    auto *y = dynamic_cast<IHttpTunnel *>(b);
    return x && y && x->HttpProxy().trimmed() == y->HttpProxy().trimmed();
  }
  default:
    return true;
  }
}

THostKeyRefusal HostKeyRefusalOf(ISSHTunnel *tunnel, const QString &errorMessage) {
  THostKeyRefusal refusal;
  if (!tunnel)
    return refusal;
  const QString fingerprint = SshTunnelPendingHostKey(tunnel);
  // A key refused by an older attempt is no reason for this one.
  if (fingerprint.isEmpty() || !errorMessage.contains(fingerprint))
    return refusal;
  refusal.Fingerprint = fingerprint;
  refusal.Kind = SshTunnelPendingHostKeyChanged(tunnel) ? THostKeyRefusal::hkrChanged
                                                        : THostKeyRefusal::hkrUnknown;
  return refusal;
}

void RunWithHostKeyCheck(ISSHTunnel *tunnel, const std::function<void()> &attempt,
                         const std::function<bool(const QString &fingerprint)> &trust) {
  try {
    attempt();
  } catch (const std::exception &) {
    const THostKeyRefusal refusal =
        HostKeyRefusalOf(tunnel, ErrorMessageOf(std::current_exception()));
    if (refusal.Kind != THostKeyRefusal::hkrUnknown || !trust || !trust(refusal.Fingerprint) ||
        !SshAcceptTunnelHostKey(tunnel, refusal.Fingerprint))
      throw;
    attempt();
  }
}

bool PrepareSSHPassPhrase(ISSHTunnel *tunnel, TDBConnectionType kind, QObject *sender) {
  if (!tunnel || kind != dbctSSH || !tunnel->SSHUseKeyFile() ||
      !tunnel->SSHPassPhrase().isEmpty() || SshCheckTunnelKey(tunnel) != 1)
    return true;
  QString passPhrase;
  const TSSHPassphraseHook &hook = SSHPassphraseHook();
  if (!hook || !hook(sender, passPhrase))
    return false;
  // A wrong pass phrase is not kept (ESSHException): the next try asks again.
  SshCheckTunnelPassPhrase(tunnel, passPhrase);
  tunnel->SetSSHPassPhrase(passPhrase);
  return true;
}

QString ErrorMessageOf(std::exception_ptr error) {
  try {
    if (error)
      std::rethrow_exception(error);
  } catch (const Exception &e) {
    return e.Message();
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return QString();
}

/*
 * Moves one target's tunnel settings between three places: an INI section, the SSH and HTTP
 * interfaces of a registered database or host, and another options object. The INI path goes
 * through TIniStorage with this object as its source, and callbacks convert the password on the
 * way. The application constants decide which tunnel kinds count as supported, and that gates the
 * save filter, the exchange with a registration and the summary line.
 */
#include "dataaccess/direct/TunnelOptions.h"

#include "foundation/core/PasswordCipher.h"
#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/storage/IniStorage.h"
#include "foundation/localization/VantixCommonFunx.h"

namespace {

// Must match the Q_PROPERTY name, since the storage callbacks recognise the password by it.
const QString kPassword = QStringLiteral("SSHPassword");

} // namespace

TTunnelOptions::TTunnelOptions(TBaseVantixAppConsts *AVantixAppConsts, QObject *parent)
    : TPersistent(parent), FVantixAppConsts(AVantixAppConsts) {}

TTunnelOptions::~TTunnelOptions() = default;

// Without application constants neither tunnel kind counts as supported.
bool TTunnelOptions::SshSupported() const {
  return FVantixAppConsts && FVantixAppConsts->IsSSHTunnelingSupported();
}

bool TTunnelOptions::HttpSupported() const {
  return FVantixAppConsts && FVantixAppConsts->IsHTTPTunnelingSupported();
}

// Names match regardless of case. With only HTTP supported, for example, TunnelType and HTTPUrl
// pass and SSHPort is refused.
bool TTunnelOptions::IsPropertyStored(const QString &Name) const {
  static const QStringList ssh = {QStringLiteral("SSHHostName"), QStringLiteral("SSHPort"),
                                  QStringLiteral("SSHUserName"), kPassword,
                                  QStringLiteral("SSHKeyFile"),  QStringLiteral("SSHUseKeyFile")};
  if (Name.compare(QLatin1String("TunnelType"), Qt::CaseInsensitive) == 0)
    return true;
  if (SshSupported() && ssh.contains(Name, Qt::CaseInsensitive))
    return true;
  return HttpSupported() && Name.compare(QLatin1String("HTTPUrl"), Qt::CaseInsensitive) == 0;
}

void TTunnelOptions::LoadFromIni(const QString &IniFileName, const QString &Section,
                                 bool CryptPass) {
  // Set before storage.Load(), because the string callback reads it to choose the decoding.
  FCrypt = CryptPass;
  TIniStorage storage;
  storage.SetFileName(IniFileName);
  storage.SetSection(Section);
  storage.SetSource(this);
  storage.OnLoadString = [this](QObject *, const QString &name, QString &value) {
    if (name.compare(kPassword, Qt::CaseInsensitive) != 0)
      return;
    // Each branch reverses the one in SaveToIni, text encoding included (local 8-bit when
    // scrambled, UTF-8 otherwise), so a section must be read with the CryptPass it was written
    // with.
    if (FCrypt)
      value = QString::fromLocal8Bit(UnscrambleFromHex(value));
    else
      value = QString::fromUtf8(DecipherStoredPassword(value.toLatin1()));
  };
  storage.Load();
}

void TTunnelOptions::SaveToIni(const QString &IniFileName, const QString &Section, bool CryptPass) {
  FCrypt = CryptPass;
  TIniStorage storage;
  storage.SetFileName(IniFileName);
  storage.SetSection(Section);
  storage.SetSource(this);
  storage.OnSaveProperty = [this](QObject *obj, const QString &name, bool &accept) {
    // Filters this object's own properties only, and never turns an earlier refusal into an
    // acceptance.
    if (obj == this)
      accept = accept && IsPropertyStored(name);
  };
  storage.OnSaveString = [this](QObject *, const QString &name, QString &value) {
    if (name.compare(kPassword, Qt::CaseInsensitive) != 0)
      return;
    // A template file is no place for a clear password: without scrambling
    // it is kept in the stored-password form.
    value = FCrypt ? ScrambleToHex(value.toLocal8Bit()) : EncipherStoredPassword(value.toUtf8());
  };
  storage.Save();
}

void TTunnelOptions::Load(ISSHTunnel *Ssh, IHttpTunnel *Http) {
  // The kind comes from this registration alone, not from the last one loaded.
  FTunnelType = ttNotUse;
  // When SSH is unsupported or the interface is null, the SSH fields keep their previous values;
  // only the tunnel type has been reset.
  if (SshSupported() && Ssh) {
    FSSHHostName = Ssh->SSHHost();
    FSSHPort = Ssh->SSHPort();
    FSSHUserName = Ssh->SSHLogin();
    FSSHPassword = Ssh->SSHPassword();
    FSSHKeyFile = Ssh->SSHKeyFile();
    FSSHUseKeyFile = Ssh->SSHUseKeyFile();
    if (Ssh->SSHEnabled())
      FTunnelType = ttSSH;
  }
  // Runs after the SSH block, so HTTP wins when a registration has both kinds enabled.
  if (HttpSupported() && Http) {
    FHTTPUrl = Http->HttpProxy();
    if (Http->HttpProxyEnable())
      FTunnelType = ttHTTP;
  }
}

// Settings are written even for a kind that is not selected; only its enabled flag goes false. The
// pass phrase and the listen port are left untouched.
void TTunnelOptions::Save(ISSHTunnel *Ssh, IHttpTunnel *Http) {
  if (SshSupported() && Ssh) {
    Ssh->SetSSHEnabled(FTunnelType == ttSSH);
    Ssh->SetSSHHost(FSSHHostName);
    Ssh->SetSSHPort(FSSHPort);
    Ssh->SetSSHLogin(FSSHUserName);
    Ssh->SetSSHPassword(FSSHPassword);
    Ssh->SetSSHUseKeyFile(FSSHUseKeyFile);
    // The registration loses its key file path when key files are off, while this object keeps its
    // own copy.
    Ssh->SetSSHKeyFile(FSSHUseKeyFile ? FSSHKeyFile : QString());
  }
  if (HttpSupported() && Http) {
    Http->SetHttpProxy(FHTTPUrl);
    Http->SetHttpProxyEnable(FTunnelType == ttHTTP);
  }
}

// Also takes over the source's constants, so the supported kinds follow the source. FCrypt is not
// copied, as each INI load or save sets it anew.
void TTunnelOptions::Assign(TPersistent *Source) {
  if (auto *s = qobject_cast<TTunnelOptions *>(Source)) {
    FTunnelType = s->FTunnelType;
    FSSHHostName = s->FSSHHostName;
    FSSHPort = s->FSSHPort;
    FSSHUserName = s->FSSHUserName;
    FSSHPassword = s->FSSHPassword;
    FSSHKeyFile = s->FSSHKeyFile;
    FSSHUseKeyFile = s->FSSHUseKeyFile;
    FHTTPUrl = s->FHTTPUrl;
    FVantixAppConsts = s->FVantixAppConsts;
    return;
  }
  TPersistent::Assign(Source);
}

// Host db1 with port 22 gives a line break and "SSH Tunnel - db1:22". A selected but unsupported
// kind gives an empty string.
QString TTunnelOptions::SummaryLine() const {
  if (FTunnelType == ttSSH && SshSupported())
    return QStringLiteral("\nSSH Tunnel - %1:%2").arg(FSSHHostName).arg(FSSHPort);
  if (FTunnelType == ttHTTP && HttpSupported())
    return QStringLiteral("\nHTTP Tunnel - %1").arg(FHTTPUrl);
  return QString();
}

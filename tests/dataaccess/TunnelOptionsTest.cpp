/*
 * Moves tunnel settings between TTunnelOptions, a registration held in memory and INI files, and
 * checks what survives each trip. The options hold one tunnel type while a registration has two
 * separate switches, so Save and Load translate between the two forms. A Consts object says which
 * kinds of tunnel are supported, and that decides which settings are loaded, saved or described.
 * Most tests start from the full set of values that fill provides.
 */
#include "dataaccess/direct/TunnelOptions.h"
#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/IniFiles.h"
#include "tests/dataaccess/SshTunnelValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The options hand back the very pointer they were given, so a Consts has to outlive them. The
// tests declare it first, and it is then destroyed last.
class Consts : public TBaseVantixAppConsts {
public:
  Consts(bool ssh, bool http) : FSsh(ssh), FHttp(http) {}
  bool IsSSHTunnelingSupported() override { return FSsh; }
  bool IsHTTPTunnelingSupported() override { return FHttp; }
  QString GetServerName() override { return QStringLiteral("MySQL"); }

private:
  bool FSsh, FHttp;
};

// A registered database as far as its tunnels go.
class Registration : public SshTunnelValues, public IHttpTunnel {
public:
  QString Url;
  // Independent of Enabled, so this object could have both switches on, a state that the single
  // type of the options cannot express.
  bool Http = false;
  QString HttpProxy() override { return Url; }
  void SetHttpProxy(const QString &v) override { Url = v; }
  bool HttpProxyEnable() override { return Http; }
  void SetHttpProxyEnable(bool v) override { Http = v; }
};

// Sets the HTTP address as well although the type is SSH, so a test can change the type alone and
// see that the settings of the other kind are kept.
void fill(TTunnelOptions &o) {
  o.SetTunnelType(TTunnelOptions::ttSSH);
  o.SetSSHHostName(QStringLiteral("gate.example"));
  o.SetSSHPort(2222);
  o.SetSSHUserName(QStringLiteral("ops"));
  // The accented letter takes two bytes in UTF-8, and the equals sign and semicolon have a meaning
  // in INI files, so a slip in encoding or parsing would change the password.
  o.SetSSHPassword(QString::fromUtf8("s3cr\xc3\xa9t=&;"));
  o.SetSSHKeyFile(QStringLiteral("/home/ops/.ssh/id_ed25519"));
  o.SetSSHUseKeyFile(true);
  o.SetHTTPUrl(QStringLiteral("https://web.example/vantixproxy.php"));
}

// Reads the raw bytes, so a test sees what is really on disk and not what the INI class makes of
// it.
QByteArray fileText(const QString &name) {
  QFile f(name);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST(TunnelOptions, StartsEmpty) {
  Consts c(true, true);
  TTunnelOptions o(&c);
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttNotUse);
  EXPECT_EQ(o.SSHPort(), 0);
  EXPECT_TRUE(o.SSHHostName().isEmpty());
  EXPECT_FALSE(o.SSHUseKeyFile());
  EXPECT_EQ(o.VantixAppConsts(), &c);
}

TEST(TunnelOptions, SavesTheKindAsTheTwoSwitches) {
  Consts c(true, true);
  TTunnelOptions o(&c);
  fill(o);
  Registration r;
  // Only the type changes: the SSH values set by fill are still written to the registration, with
  // their switch off.
  o.SetTunnelType(TTunnelOptions::ttHTTP);
  o.Save(&r);
  EXPECT_FALSE(r.Enabled);
  EXPECT_TRUE(r.Http);
  EXPECT_EQ(r.Url, o.HTTPUrl());
  EXPECT_EQ(r.Host, QStringLiteral("gate.example"));
  EXPECT_EQ(r.Port, 2222);
  EXPECT_EQ(r.KeyFile, o.SSHKeyFile());

  o.SetTunnelType(TTunnelOptions::ttNotUse);
  o.SetSSHUseKeyFile(false);
  // The registration still holds the key file path of the first Save, so an empty path afterwards
  // shows that it was cleared and not just skipped.
  o.Save(&r);
  EXPECT_FALSE(r.Enabled);
  EXPECT_FALSE(r.Http);
  EXPECT_TRUE(r.KeyFile.isEmpty()); // no key file without the switch

  o.SetTunnelType(TTunnelOptions::ttSSH);
  o.Save(&r);
  EXPECT_TRUE(r.Enabled);
  EXPECT_FALSE(r.Http);
}

TEST(TunnelOptions, LoadTakesTheKindOfThisRegistrationOnly) {
  Consts c(true, true);
  TTunnelOptions o(&c);
  Registration ssh;
  ssh.Enabled = true;
  ssh.Host = QStringLiteral("h");
  ssh.Port = 22;
  ssh.Login = QStringLiteral("l");
  ssh.Password = QStringLiteral("p");
  o.Load(&ssh);
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttSSH);
  EXPECT_EQ(o.SSHUserName(), QStringLiteral("l"));
  EXPECT_EQ(o.SSHPassword(), QStringLiteral("p"));

  Registration plain;
  // The same options are loaded again after an SSH registration, so the type has to be reset and
  // must not linger from the previous load.
  o.Load(&plain);
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttNotUse);

  Registration http;
  http.Http = true;
  http.Url = QStringLiteral("http://x/t.php");
  o.Load(&http);
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttHTTP);
  EXPECT_EQ(o.HTTPUrl(), QStringLiteral("http://x/t.php"));
}

TEST(TunnelOptions, LeavesUnsupportedTunnelsAlone) {
  // With SSH unsupported, the enabled switch of the registration is ignored on loading.
  Consts c(false, true);
  TTunnelOptions o(&c);
  Registration r;
  r.Enabled = true;
  r.Host = QStringLiteral("h");
  o.Load(&r);
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttNotUse);
  EXPECT_TRUE(o.SSHHostName().isEmpty());
  // A host that differs from the registration's "h" makes it visible if Save writes SSH settings
  // after all.
  o.SetSSHHostName(QStringLiteral("other"));
  o.Save(&r);
  EXPECT_EQ(r.Host, QStringLiteral("h"));
  EXPECT_TRUE(r.Enabled);

  // An object without the interfaces is simply skipped.
  struct Nothing {
    // A virtual destructor makes the type polymorphic, which dynamic_cast requires of the object
    // it examines.
    virtual ~Nothing() = default;
  } none;
  EXPECT_NO_THROW(o.Load(&none));
}

TEST(TunnelOptions, IniRoundTripKeepsThePasswordNeverInClear) {
  QTemporaryDir dir;
  for (bool crypt : {true, false}) {
    const QString file = dir.filePath(crypt ? "crypt.ini" : "plain.ini");
    Consts c(true, true);
    TTunnelOptions o(&c);
    fill(o);
    o.SaveToIni(file, QStringLiteral("Tunnel"), crypt);
    const QByteArray text = fileText(file);
    // The searched part is the plain ASCII start of the password, so the encoding of the accented
    // letter cannot hide a match.
    EXPECT_FALSE(text.contains("s3cr")) << text.constData();
    EXPECT_TRUE(text.contains("gate.example"));

    TMemIniFile ini(file);
    const QString stored =
        ini.ReadString(QStringLiteral("Tunnel"), QStringLiteral("SSHPassword"), QString());
    if (crypt) {
      EXPECT_EQ(QString::fromLocal8Bit(UnscrambleFromHex(stored)), o.SSHPassword());
    }
    EXPECT_FALSE(stored.isEmpty());

    // A fresh object can have these values only from the file. It is read with the same crypt flag
    // that was used for writing.
    TTunnelOptions back(&c);
    back.LoadFromIni(file, QStringLiteral("Tunnel"), crypt);
    EXPECT_EQ(back.SSHPassword(), o.SSHPassword()) << crypt;
    EXPECT_EQ(back.TunnelType(), TTunnelOptions::ttSSH);
    EXPECT_EQ(back.SSHHostName(), o.SSHHostName());
    EXPECT_EQ(back.SSHPort(), 2222);
    EXPECT_EQ(back.SSHUserName(), o.SSHUserName());
    EXPECT_EQ(back.SSHKeyFile(), o.SSHKeyFile());
    EXPECT_TRUE(back.SSHUseKeyFile());
    EXPECT_EQ(back.HTTPUrl(), o.HTTPUrl());
  }
}

TEST(TunnelOptions, ReadsAClearPasswordOfAnOlderTemplate) {
  QTemporaryDir dir;
  const QString file = dir.filePath("old.ini");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[T]\r\nTunnelType=ttSSH\r\nSSHHostName=h\r\nSSHPort=22\r\nSSHPassword=plain pw\r\n");
  // QFile buffers what is written, so the file must be closed before the options read it by name.
  f.close();
  Consts c(true, true);
  TTunnelOptions o(&c);
  o.LoadFromIni(file, QStringLiteral("T"), false);
  EXPECT_EQ(o.SSHPassword(), QStringLiteral("plain pw"));
  EXPECT_EQ(o.TunnelType(), TTunnelOptions::ttSSH);
  EXPECT_EQ(o.SSHPort(), 22);
}

TEST(TunnelOptions, WritesOnlyTheSupportedSettings) {
  QTemporaryDir dir;
  const QString file = dir.filePath("f.ini");
  Consts c(false, true);
  TTunnelOptions o(&c);
  fill(o);
  // The SSH settings are filled in and the type is SSH, yet their keys must be absent, because
  // support decides and not the values.
  o.SaveToIni(file, QStringLiteral("S"), true);
  TMemIniFile ini(file);
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("TunnelType")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("HTTPUrl")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("SSHHostName")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("SSHPassword")));

  Consts none(false, false);
  TTunnelOptions n(&none);
  // The type is stored even when no kind of tunnel is supported; the other settings need their own
  // kind.
  EXPECT_TRUE(n.IsPropertyStored(QStringLiteral("TunnelType")));
  EXPECT_FALSE(n.IsPropertyStored(QStringLiteral("HTTPUrl")));
  EXPECT_FALSE(n.IsPropertyStored(QStringLiteral("SSHPort")));
}

TEST(TunnelOptions, AssignsAllSettings) {
  // Two separate Consts objects make it visible that Assign also takes over the pointer: b ends up
  // with that of a.
  Consts c(true, true), d(true, true);
  TTunnelOptions a(&c), b(&d);
  fill(a);
  b.Assign(&a);
  EXPECT_EQ(b.TunnelType(), a.TunnelType());
  EXPECT_EQ(b.SSHHostName(), a.SSHHostName());
  EXPECT_EQ(b.SSHPort(), a.SSHPort());
  EXPECT_EQ(b.SSHUserName(), a.SSHUserName());
  EXPECT_EQ(b.SSHPassword(), a.SSHPassword());
  EXPECT_EQ(b.SSHKeyFile(), a.SSHKeyFile());
  EXPECT_EQ(b.SSHUseKeyFile(), a.SSHUseKeyFile());
  EXPECT_EQ(b.HTTPUrl(), a.HTTPUrl());
  EXPECT_EQ(b.VantixAppConsts(), &c);
  TPersistent other;
  EXPECT_THROW(b.Assign(&other), EConvertError);
}

TEST(TunnelOptions, DescribesTheTunnelInOneLine) {
  Consts both(true, true), httpOnly(false, true);
  TTunnelOptions o(&both);
  fill(o);
  // The line break at the start belongs to the summary, and without a usable tunnel the whole text
  // is empty, break included.
  EXPECT_EQ(o.SummaryLine(), QStringLiteral("\nSSH Tunnel - gate.example:2222"));
  o.SetTunnelType(TTunnelOptions::ttHTTP);
  EXPECT_EQ(o.SummaryLine(), QStringLiteral("\nHTTP Tunnel - https://web.example/vantixproxy.php"));
  o.SetTunnelType(TTunnelOptions::ttNotUse);
  EXPECT_EQ(o.SummaryLine(), QString());
  TTunnelOptions h(&httpOnly);
  fill(h);
  EXPECT_EQ(h.SummaryLine(), QString()); // SSH is not offered
}

} // namespace

/*
 * Checks how SSH key files are recognised and loaded, using keys that ssh-keygen makes on the spot
 * and stored fixtures in other forms. One test asks only whether a file needs a pass phrase; the
 * others load or convert keys and look at the result or the error text. Loaded keys are compared
 * by their public half in base64, so a key that parses but holds other numbers fails too. The
 * ssh-keygen program must be found on the path, and the protected fixtures must open with kPass.
 */
#include "platform/ssh/SshKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kPass = "tessaly pass";

QString fixture(const char *name) {
  return QStringLiteral(TESSALY_TEST_DATA_DIR "/") + QLatin1String(name);
}

// A key made by ssh-keygen in the folder; returns its file name.
QString keygen(const QTemporaryDir &dir, const QString &name, const QStringList &extra,
               const QByteArray &pass = QByteArray()) {
  const QString file = dir.filePath(name);
  QProcess p;
  // An empty -N argument makes an unprotected key, so the default pass serves the plain cases.
  // Giving -N at all also keeps ssh-keygen from prompting.
  p.start(QStringLiteral("ssh-keygen"),
          QStringList{"-q", "-N", QString::fromLatin1(pass), "-C", name, "-f", file} + extra);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  return file;
}

QByteArray publicBase64(ssh_key key) {
  char *b64 = nullptr;
  // The call overwrites only this function's copy of the handle. The free at the end therefore
  // releases the derived public key, and the caller still owns the private one.
  if (ssh_pki_export_privkey_to_pubkey(key, &key) != SSH_OK)
    return {};
  ssh_pki_export_pubkey_base64(key, &b64);
  QByteArray out(b64 ? b64 : "");
  ssh_string_free_char(b64);
  ssh_key_free(key);
  return out;
}

QByteArray pubFileBase64(const QString &file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  // A .pub line reads "type base64 comment", so field 1 is the key; value(1) gives an empty array
  // when there are fewer fields.
  return f.readAll().trimmed().split(' ').value(1);
}

TEST(SshKeys, TellsKeyFormsAndPassPhrases) {
  QTemporaryDir dir;
  const QString plainOpenSsh = keygen(dir, "ed", {"-t", "ed25519"});
  const QString passOpenSsh = keygen(dir, "edp", {"-t", "ed25519"}, kPass);
  const QString plainPem = keygen(dir, "pem", {"-t", "rsa", "-b", "2048", "-m", "PEM"});
  const QString passPem = keygen(dir, "pemp", {"-t", "rsa", "-b", "2048", "-m", "PEM"}, kPass);
  QFile junk(dir.filePath("junk"));
  junk.open(QIODevice::WriteOnly);
  junk.write("not a key at all\n");
  junk.close();
  // Expected results: 0 opens without a pass phrase, 1 needs one, -1 is no readable key.
  const std::pair<QString, int> cases[] = {
      {plainOpenSsh, 0},
      {passOpenSsh, 1},
      {plainPem, 0},
      {passPem, 1},
      {fixture("rsa-v2.ppk"), 0},
      {fixture("rsa-v2-pass.ppk"), 1},
      {fixture("ed25519-v3.ppk"), 0},
      {fixture("ed25519-v3-pass.ppk"), 1},
      {fixture("rsa-sshcom.key"), 0},
      {fixture("rsa-sshcom-pass.key"), 1},
      {dir.filePath("junk"), -1},
      {dir.filePath("missing"), -1},
      {QString(), -1},
  };
  for (const auto &[file, expected] : cases)
    EXPECT_EQ(SshCheckKeyFile(file), expected) << file.toStdString();
}

TEST(SshKeys, ReadsEveryFormIntoTheSameKey) {
  const std::tuple<const char *, const char *, QByteArray> cases[] = {
      {"rsa-v2.ppk", "rsa.pub", QByteArray()},
      {"rsa-v2-pass.ppk", "rsa.pub", kPass},
      {"rsa-sshcom.key", "rsa.pub", QByteArray()},
      {"rsa-sshcom-pass.key", "rsa.pub", kPass},
      {"ed25519-v3.ppk", "ed25519.pub", QByteArray()},
      {"ed25519-v3-pass.ppk", "ed25519.pub", kPass},
  };
  for (const auto &[file, pub, pass] : cases) {
    QString error;
    ssh_key key = SshLoadPrivateKey(fixture(file), pass, error);
    // Must stop here on failure, because the checks below use the handle.
    ASSERT_NE(key, nullptr) << file << ": " << error.toStdString();
    EXPECT_TRUE(ssh_key_is_private(key)) << file;
    EXPECT_EQ(publicBase64(key), pubFileBase64(fixture(pub))) << file;
    ssh_key_free(key);
  }
}

TEST(SshKeys, RefusesWrongPassPhrasesAndDamagedFiles) {
  QString error;
  EXPECT_EQ(SshLoadPrivateKey(fixture("rsa-v2-pass.ppk"), "wrong", error), nullptr);
  EXPECT_EQ(error, QStringLiteral("wrong pass phrase"));
  // An absent pass phrase gets its own message, distinct from a wrong one.
  EXPECT_EQ(SshLoadPrivateKey(fixture("rsa-v2-pass.ppk"), QByteArray(), error), nullptr);
  EXPECT_EQ(error, QStringLiteral("the key needs its pass phrase"));
  EXPECT_EQ(SshLoadPrivateKey(fixture("ed25519-v3-pass.ppk"), "wrong", error), nullptr);
  EXPECT_EQ(error, QStringLiteral("wrong pass phrase"));
  EXPECT_EQ(SshLoadPrivateKey(fixture("rsa-sshcom-pass.key"), "wrong", error), nullptr);
  EXPECT_FALSE(error.isEmpty());

  QFile f(fixture("rsa-v2.ppk"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  const int mac = text.indexOf("Private-MAC: ");
  ASSERT_GT(mac, 0);
  // "Private-MAC: " is 13 characters long, so this hits the first MAC digit. Choosing between 'a'
  // and 'b' guarantees that the digit really changes.
  text[mac + 13] = text[mac + 13] == 'a' ? 'b' : 'a';
  EXPECT_TRUE(SshConvertPuttyKey(text, QByteArray(), error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("the PuTTY key file is damaged"));

  EXPECT_EQ(SshLoadPrivateKey(fixture("no-such.key"), QByteArray(), error), nullptr);
  EXPECT_FALSE(error.isEmpty());
}

} // namespace

#include "platform/ssh/SshKeys.h"

#include <QFile>
#include <QList>

#include <argon2.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <memory>

namespace {

// ---- SSH wire form -----------------------------------------------------------------

class Reader {
public:
  explicit Reader(const QByteArray &data) : FData(data) {}
  bool ok() const { return FOk; }
  bool atEnd() const { return FPos >= FData.size(); }
  quint32 u32() {
    if (FData.size() - FPos < 4) {
      FOk = false;
      return 0;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(FData.constData() + FPos);
    FPos += 4;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
  }
  QByteArray bytes(qsizetype n) {
    if (n < 0 || FData.size() - FPos < n) {
      FOk = false;
      return {};
    }
    QByteArray out = FData.mid(FPos, n);
    FPos += n;
    return out;
  }
  QByteArray string() { return bytes(static_cast<qsizetype>(u32())); }
  // SSH.COM big numbers: a bit count, then the bytes.
  QByteArray sshComMp() { return bytes((static_cast<qsizetype>(u32()) + 7) / 8); }

private:
  const QByteArray &FData;
  qsizetype FPos = 0;
  bool FOk = true;
};

void putU32(QByteArray &out, quint32 v) {
  out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void putString(QByteArray &out, const QByteArray &s) {
  putU32(out, static_cast<quint32>(s.size()));
  out.append(s);
}

// An unsigned big-endian magnitude as an SSH mpint.
void putMpint(QByteArray &out, QByteArray mag) {
  int i = 0;
  while (i < mag.size() && mag.at(i) == 0)
    ++i;
  mag = mag.mid(i);
  if (!mag.isEmpty() && (static_cast<unsigned char>(mag.at(0)) & 0x80))
    mag.prepend('\0');
  putString(out, mag);
}

// The magnitude of an mpint field (sign byte dropped).
QByteArray magnitude(const QByteArray &mp) {
  int i = 0;
  while (i < mp.size() && mp.at(i) == 0)
    ++i;
  return mp.mid(i);
}

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

BnPtr bn(const QByteArray &mag) {
  return BnPtr(BN_bin2bn(reinterpret_cast<const unsigned char *>(mag.constData()),
                         static_cast<int>(mag.size()), nullptr),
               &BN_clear_free);
}

QByteArray bnBytes(const BIGNUM *v) {
  QByteArray out(BN_num_bytes(v), '\0');
  BN_bn2bin(v, reinterpret_cast<unsigned char *>(out.data()));
  return out;
}

// q^-1 mod p, as the OpenSSH form wants it (files differ in which inverse they keep).
QByteArray inverseQModP(const QByteArray &p, const QByteArray &q) {
  BnPtr bp = bn(p), bq = bn(q);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
  BnPtr r(BN_mod_inverse(nullptr, bq.get(), bp.get(), ctx.get()), &BN_clear_free);
  return r ? bnBytes(r.get()) : QByteArray();
}

struct KeyParts {
  QByteArray Type; // "ssh-rsa", "ssh-ed25519", "ecdsa-sha2-nistp256", ...
  QByteArray PublicBlob;
  QByteArray Private; // the OpenSSH private fields after the key type
  QByteArray Comment;
};

QByteArray openSshText(const KeyParts &k) {
  QByteArray priv;
  const quint32 check = 0x5eed1e55u;
  putU32(priv, check);
  putU32(priv, check);
  putString(priv, k.Type);
  priv.append(k.Private);
  putString(priv, k.Comment);
  for (char pad = 1; priv.size() % 8 != 0; ++pad)
    priv.append(pad);
  QByteArray blob("openssh-key-v1", 15); // with its terminating zero
  putString(blob, "none");
  putString(blob, "none");
  putString(blob, QByteArray());
  putU32(blob, 1);
  putString(blob, k.PublicBlob);
  putString(blob, priv);
  const QByteArray b64 = blob.toBase64();
  QByteArray text("-----BEGIN OPENSSH PRIVATE KEY-----\n");
  for (qsizetype i = 0; i < b64.size(); i += 70)
    text.append(b64.mid(i, 70)).append('\n');
  text.append("-----END OPENSSH PRIVATE KEY-----\n");
  return text;
}

// The OpenSSH private fields of a key given by its public blob and the
// private values in PuTTY's private-blob order.
bool privateFromPutty(const QByteArray &type, const QByteArray &pub, const QByteArray &privBlob,
                      QByteArray &out, QString &error) {
  Reader pr(pub), vr(privBlob);
  pr.string(); // key type again
  if (type == "ssh-rsa") {
    const QByteArray e = pr.string(), n = pr.string();
    const QByteArray d = vr.string(), p = vr.string(), q = vr.string();
    vr.string(); // PuTTY keeps its own inverse; recomputed below
    if (!pr.ok() || !vr.ok())
      return false;
    const QByteArray iqmp = inverseQModP(magnitude(p), magnitude(q));
    if (iqmp.isEmpty())
      return false;
    putMpint(out, magnitude(n));
    putMpint(out, magnitude(e));
    putMpint(out, magnitude(d));
    putMpint(out, iqmp);
    putMpint(out, magnitude(p));
    putMpint(out, magnitude(q));
    return true;
  }
  if (type == "ssh-ed25519") {
    const QByteArray pk = pr.string();
    QByteArray seed = vr.string(); // little-endian integer: trailing zero bytes may be cut
    if (!pr.ok() || !vr.ok() || pk.size() != 32 || seed.size() > 32)
      return false;
    seed.append(QByteArray(32 - seed.size(), '\0'));
    putString(out, pk);
    putString(out, seed + pk);
    return true;
  }
  if (type.startsWith("ecdsa-sha2-")) {
    const QByteArray curve = pr.string(), point = pr.string();
    const QByteArray d = vr.string();
    if (!pr.ok() || !vr.ok())
      return false;
    putString(out, curve);
    putString(out, point);
    putMpint(out, magnitude(d));
    return true;
  }
  error = QStringLiteral("the key type %1 is not supported in this file form")
              .arg(QString::fromLatin1(type));
  return false;
}

QByteArray hmac(const EVP_MD *md, const QByteArray &key, const QByteArray &data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(md, key.constData(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()),
       out, &len);
  return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(len));
}

QByteArray digest(const EVP_MD *md, const QByteArray &data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &len, md, nullptr);
  return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(len));
}

// Decrypts whole blocks without padding.
bool decrypt(const EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &data,
             QByteArray &out, const QByteArray &givenIv = QByteArray()) {
  const int block = EVP_CIPHER_block_size(cipher);
  if (data.isEmpty() || data.size() % block != 0)
    return false;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  const QByteArray iv =
      givenIv.isEmpty() ? QByteArray(EVP_CIPHER_iv_length(cipher), '\0') : givenIv;
  out.resize(data.size() + block);
  int n1 = 0, n2 = 0;
  if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr,
                         reinterpret_cast<const unsigned char *>(key.constData()),
                         reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
    return false;
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n1,
                        reinterpret_cast<const unsigned char *>(data.constData()),
                        static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n1, &n2) != 1)
    return false;
  out.resize(n1 + n2);
  return true;
}

QList<QByteArray> textLines(const QByteArray &content) {
  QList<QByteArray> lines;
  for (QByteArray line : content.split('\n')) {
    if (line.endsWith('\r'))
      line.chop(1);
    lines.append(line);
  }
  return lines;
}

} // namespace

// ---- PuTTY --------------------------------------------------------------------------

QByteArray SshConvertPuttyKey(const QByteArray &content, const QByteArray &passPhrase,
                              QString &error) {
  const QList<QByteArray> lines = textLines(content);
  int version = 0;
  QByteArray type, encryption, comment, mac, kdf, salt;
  quint32 memory = 0, passes = 0, parallelism = 0;
  QByteArray pub, priv;
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray &line = lines.at(i);
    const int colon = line.indexOf(": ");
    if (colon < 0)
      continue;
    const QByteArray key = line.left(colon), value = line.mid(colon + 2);
    if (key == "PuTTY-User-Key-File-2" || key == "PuTTY-User-Key-File-3") {
      version = key.endsWith('2') ? 2 : 3;
      type = value;
    } else if (key == "Encryption") {
      encryption = value;
    } else if (key == "Comment") {
      comment = value;
    } else if (key == "Key-Derivation") {
      kdf = value;
    } else if (key == "Argon2-Memory") {
      memory = value.toUInt();
    } else if (key == "Argon2-Passes") {
      passes = value.toUInt();
    } else if (key == "Argon2-Parallelism") {
      parallelism = value.toUInt();
    } else if (key == "Argon2-Salt") {
      salt = QByteArray::fromHex(value);
    } else if (key == "Private-MAC") {
      mac = QByteArray::fromHex(value);
    } else if (key == "Public-Lines" || key == "Private-Lines") {
      const int count = value.toInt();
      QByteArray b64;
      for (int j = 0; j < count && i + 1 < lines.size(); ++j)
        b64.append(lines.at(++i));
      (key == "Public-Lines" ? pub : priv) = QByteArray::fromBase64(b64);
    }
  }
  if (version == 0 || pub.isEmpty() || priv.isEmpty() || mac.isEmpty()) {
    error = QStringLiteral("the PuTTY key file is incomplete");
    return {};
  }
  QByteArray macKey;
  if (encryption == "aes256-cbc") {
    if (passPhrase.isEmpty()) {
      error = QStringLiteral("the key needs its pass phrase");
      return {};
    }
    QByteArray key, iv;
    if (version == 2) {
      key = (digest(EVP_sha1(), QByteArray(4, '\0') + passPhrase) +
             digest(EVP_sha1(), QByteArray("\0\0\0\1", 4) + passPhrase))
                .left(32);
    } else {
      // Version 3: Argon2 gives the cipher key, its IV and the MAC key.
      argon2_type kind;
      if (kdf == "Argon2id")
        kind = Argon2_id;
      else if (kdf == "Argon2i")
        kind = Argon2_i;
      else if (kdf == "Argon2d")
        kind = Argon2_d;
      else {
        error = QStringLiteral("unknown PuTTY key derivation %1").arg(QString::fromLatin1(kdf));
        return {};
      }
      // Keep a damaged file from asking for absurd amounts of memory or time.
      if (salt.isEmpty() || memory == 0 || memory > (1u << 22) || passes == 0 || passes > 10000 ||
          parallelism == 0 || parallelism > 64) {
        error = QStringLiteral("the PuTTY key file is damaged");
        return {};
      }
      QByteArray derived(80, '\0');
      if (argon2_hash(passes, memory, parallelism, passPhrase.constData(),
                      static_cast<size_t>(passPhrase.size()), salt.constData(),
                      static_cast<size_t>(salt.size()), derived.data(), 80, nullptr, 0, kind,
                      ARGON2_VERSION_13) != ARGON2_OK) {
        error = QStringLiteral("the PuTTY key file is damaged");
        return {};
      }
      key = derived.left(32);
      iv = derived.mid(32, 16);
      macKey = derived.mid(48, 32);
    }
    QByteArray plain;
    if (!decrypt(EVP_aes_256_cbc(), key, priv, plain, iv)) {
      error = QStringLiteral("the PuTTY key file is damaged");
      return {};
    }
    priv = plain;
  } else if (encryption != "none") {
    error = QStringLiteral("unknown PuTTY key encryption %1").arg(QString::fromLatin1(encryption));
    return {};
  }
  QByteArray macData;
  putString(macData, type);
  putString(macData, encryption);
  putString(macData, comment);
  putString(macData, pub);
  putString(macData, priv);
  const QByteArray expected =
      version == 2
          ? hmac(EVP_sha1(),
                 digest(EVP_sha1(), QByteArray("putty-private-key-file-mac-key") +
                                        (encryption == "none" ? QByteArray() : passPhrase)),
                 macData)
          : hmac(EVP_sha256(), macKey, macData);
  if (expected != mac) {
    error = encryption == "none" ? QStringLiteral("the PuTTY key file is damaged")
                                 : QStringLiteral("wrong pass phrase");
    return {};
  }
  KeyParts k;
  k.Type = type;
  k.PublicBlob = pub;
  k.Comment = comment;
  if (!privateFromPutty(type, pub, priv, k.Private, error)) {
    if (error.isEmpty())
      error = QStringLiteral("the PuTTY key file is damaged");
    return {};
  }
  return openSshText(k);
}

// ---- SSH.COM --------------------------------------------------------------------------

QByteArray SshConvertSshComKey(const QByteArray &content, const QByteArray &passPhrase,
                               QString &error) {
  const QList<QByteArray> lines = textLines(content);
  QByteArray b64;
  bool inside = false, header = false;
  for (const QByteArray &raw : lines) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----")) {
      inside = true;
      continue;
    }
    if (line.startsWith("---- END SSH2 ENCRYPTED PRIVATE KEY ----"))
      break;
    if (!inside)
      continue;
    if (header) { // continuation of a header line
      header = line.endsWith('\\');
      continue;
    }
    if (line.contains(':')) {
      header = line.endsWith('\\');
      continue;
    }
    b64.append(line);
  }
  const QByteArray blob = QByteArray::fromBase64(b64);
  Reader r(blob);
  if (r.u32() != 0x3f6ff9ebu) {
    error = QStringLiteral("the SSH.COM key file is damaged");
    return {};
  }
  r.u32(); // total length
  const QByteArray type = r.string();
  const QByteArray cipher = r.string();
  QByteArray data = r.string();
  if (!r.ok()) {
    error = QStringLiteral("the SSH.COM key file is damaged");
    return {};
  }
  if (cipher == "3des-cbc") {
    if (passPhrase.isEmpty()) {
      error = QStringLiteral("the key needs its pass phrase");
      return {};
    }
    const QByteArray h1 = digest(EVP_md5(), passPhrase);
    const QByteArray key = (h1 + digest(EVP_md5(), passPhrase + h1)).left(24);
    QByteArray plain;
    if (!decrypt(EVP_des_ede3_cbc(), key, data, plain)) {
      error = QStringLiteral("the SSH.COM key file is damaged");
      return {};
    }
    data = plain;
  } else if (cipher != "none") {
    error = QStringLiteral("unknown SSH.COM key encryption %1").arg(QString::fromLatin1(cipher));
    return {};
  }
  Reader d(data);
  const quint32 inner = d.u32();
  if (!d.ok() || inner > static_cast<quint32>(data.size() - 4)) {
    error = cipher == "none" ? QStringLiteral("the SSH.COM key file is damaged")
                             : QStringLiteral("wrong pass phrase");
    return {};
  }
  if (!type.startsWith("if-modn{sign{rsa")) {
    error = QStringLiteral("the key type %1 is not supported in this file form")
                .arg(QString::fromLatin1(type));
    return {};
  }
  const QByteArray e = d.sshComMp(), dd = d.sshComMp(), n = d.sshComMp();
  d.sshComMp(); // its own inverse; recomputed
  const QByteArray p = d.sshComMp(), q = d.sshComMp();
  const QByteArray iqmp = d.ok() ? inverseQModP(magnitude(p), magnitude(q)) : QByteArray();
  if (!d.ok() || n.isEmpty() || iqmp.isEmpty()) {
    error = cipher == "none" ? QStringLiteral("the SSH.COM key file is damaged")
                             : QStringLiteral("wrong pass phrase");
    return {};
  }
  KeyParts k;
  k.Type = "ssh-rsa";
  putString(k.PublicBlob, "ssh-rsa");
  putMpint(k.PublicBlob, e);
  putMpint(k.PublicBlob, n);
  putMpint(k.Private, n);
  putMpint(k.Private, e);
  putMpint(k.Private, dd);
  putMpint(k.Private, iqmp);
  putMpint(k.Private, p);
  putMpint(k.Private, q);
  return openSshText(k);
}

// ---- any form -----------------------------------------------------------------------

TSshKeyInfo SshInspectKeyFile(const QByteArray &content) {
  TSshKeyInfo info;
  const QByteArray head = content.left(200);
  if (head.startsWith("PuTTY-User-Key-File-")) {
    info.Format = TSshKeyFormat::Putty;
    for (const QByteArray &line : textLines(content))
      if (line.startsWith("Encryption: "))
        info.Encrypted = line.mid(12).trimmed() != "none";
    return info;
  }
  if (head.contains("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----")) {
    QString error;
    info.Format = TSshKeyFormat::SshCom;
    // Unencrypted files convert without a pass phrase; others need one.
    info.Encrypted = SshConvertSshComKey(content, QByteArray(), error).isEmpty() &&
                     error == QStringLiteral("the key needs its pass phrase");
    if (!info.Encrypted && !error.isEmpty())
      info.Format = TSshKeyFormat::Unknown;
    return info;
  }
  if (head.contains("-----BEGIN OPENSSH PRIVATE KEY-----")) {
    info.Format = TSshKeyFormat::OpenSsh;
    const int b = content.indexOf('\n');
    const int e = content.indexOf("-----END");
    const QByteArray blob = QByteArray::fromBase64(content.mid(b + 1, e - b - 1).simplified());
    if (!blob.startsWith(QByteArray("openssh-key-v1", 15))) {
      info.Format = TSshKeyFormat::Unknown;
      return info;
    }
    const QByteArray rest = blob.mid(15);
    Reader r(rest);
    info.Encrypted = r.string() != "none";
    return info;
  }
  if (head.contains("-----BEGIN ") && head.contains("PRIVATE KEY-----")) {
    info.Format = TSshKeyFormat::Pem;
    info.Encrypted = head.contains("BEGIN ENCRYPTED PRIVATE KEY") || content.contains("ENCRYPTED");
    return info;
  }
  return info;
}

int SshCheckKeyFile(const QString &fileName) {
  QFile f(fileName);
  if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
    return -1;
  const TSshKeyInfo info = SshInspectKeyFile(f.read(1 << 20));
  if (info.Format == TSshKeyFormat::Unknown)
    return -1;
  return info.Encrypted ? 1 : 0;
}

ssh_key SshLoadPrivateKey(const QString &fileName, const QByteArray &passPhrase, QString &error) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot read the key file %1").arg(fileName);
    return nullptr;
  }
  const QByteArray content = f.read(1 << 20);
  const TSshKeyInfo info = SshInspectKeyFile(content);
  QByteArray text;
  switch (info.Format) {
  case TSshKeyFormat::Putty:
    text = SshConvertPuttyKey(content, passPhrase, error);
    break;
  case TSshKeyFormat::SshCom:
    text = SshConvertSshComKey(content, passPhrase, error);
    break;
  case TSshKeyFormat::OpenSsh:
  case TSshKeyFormat::Pem:
    text = content;
    break;
  case TSshKeyFormat::Unknown:
    error = QStringLiteral("The private key is not found or has unknown format");
    return nullptr;
  }
  if (text.isEmpty())
    return nullptr;
  ssh_key key = nullptr;
  const int rc = ssh_pki_import_privkey_base64(
      text.constData(), passPhrase.isEmpty() ? nullptr : passPhrase.constData(), nullptr, nullptr,
      &key);
  if (rc != SSH_OK || !key) {
    error = info.Encrypted ? QStringLiteral("wrong pass phrase or unreadable key")
                           : QStringLiteral("the key cannot be read");
    return nullptr;
  }
  return key;
}

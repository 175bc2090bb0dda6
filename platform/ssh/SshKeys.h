#pragma once

// Private-key files for SSH logins. OpenSSH and PEM files are read by libssh;
// PuTTY (.ppk, versions 2 and 3) and SSH.COM files are converted here into
// the OpenSSH form first, so that every accepted file ends as a libssh key.

#include <QByteArray>
#include <QString>

#include <libssh/libssh.h>

enum class TSshKeyFormat { Unknown, OpenSsh, Pem, Putty, SshCom };

struct TSshKeyInfo {
  TSshKeyFormat Format = TSshKeyFormat::Unknown;
  bool Encrypted = false; // protected by a pass phrase
};

// What kind of file this is, from its text alone (the file is not decrypted).
TSshKeyInfo SshInspectKeyFile(const QByteArray &content);

// 1: a known key form protected by a pass phrase; 0: a known form without
// one; -1: missing or unknown.
int SshCheckKeyFile(const QString &fileName);

// Reads the private key (pass phrase may be empty). On failure returns
// nullptr and a readable reason in `error` (never the pass phrase).
ssh_key SshLoadPrivateKey(const QString &fileName, const QByteArray &passPhrase, QString &error);

// The OpenSSH form of a PuTTY or SSH.COM key text; empty with `error` set
// when the text cannot be converted (wrong pass phrase, unsupported kind).
QByteArray SshConvertPuttyKey(const QByteArray &content, const QByteArray &passPhrase,
                              QString &error);
QByteArray SshConvertSshComKey(const QByteArray &content, const QByteArray &passPhrase,
                               QString &error);

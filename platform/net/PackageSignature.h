#pragma once

#include <QByteArray>

// Detached Ed25519 signatures of downloaded files. The public key is the 32
// raw key bytes, the signature the 64 raw signature bytes; anything of
// another length, or a key the library refuses, fails the check.
bool VerifyEd25519Signature(const QByteArray &data, const QByteArray &signature,
                            const QByteArray &publicKey);

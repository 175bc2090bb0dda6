/*
 * Checks a detached signature through OpenSSL's EVP calls: the raw bytes become a key object, a
 * context is bound to it, and one call verifies the whole message.
 */
#include "platform/net/PackageSignature.h"

#include <openssl/evp.h>

#include <memory>

bool VerifyEd25519Signature(const QByteArray &data, const QByteArray &signature,
                            const QByteArray &publicKey) {
  if (publicKey.size() != 32 || signature.size() != 64)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                  size_t(publicKey.size())),
      &EVP_PKEY_free);
  if (!key)
    return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // The digest argument stays null because Ed25519 hashes the message itself.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  // A mismatch gives 0 and other errors may give a negative value, so the result is compared with
  // 1 instead of being used as a truth value.
  return EVP_DigestVerify(
             context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
             size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
             size_t(data.size())) == 1;
}

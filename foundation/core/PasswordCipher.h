#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

// Checksums of the stored-password text form.
class TBasicCheckSum {
public:
  TBasicCheckSum(const QString &AName, int ACheckSumSize);
  virtual ~TBasicCheckSum();

  const QString &Name() const { return FName; }
  int Size() const { return FCheckSumSize; }
  // The bytes 0 .. Size-1 in lower-case hexadecimal.
  QString AsString() const;
  // Raises ERangeError for an index outside the checksum.
  quint8 GetTheByte(int Index) const;

  virtual void Reset() = 0;
  virtual void Process(const void *Data, int Size) = 0;
  virtual QString ClassName() const { return QStringLiteral("TBasicCheckSum"); }

protected:
  virtual quint8 GetByte(int Index) const = 0;

private:
  int FCheckSumSize;
  QString FName;
};

class TBasicCheckSum16Bit : public TBasicCheckSum {
public:
  explicit TBasicCheckSum16Bit(const QString &AName);

  quint16 Sum() const { return FSum; }
  virtual void SetSum(quint16 Value) { FSum = Value; }
  void Reset() override { SetSum(0); }

protected:
  quint8 GetByte(int Index) const override;

private:
  quint16 FSum = 0;
};

// CRC-16/ARC: reflected polynomial A001, initial value 0, no final xor.
class TCRC16 : public TBasicCheckSum16Bit {
public:
  TCRC16();
  void Process(const void *Data, int Size) override;
  QString ClassName() const override { return QStringLiteral("TCRC16"); }
};

// The key of the stored-password cipher: 32 bytes, a setting so that a site
// can choose its own; the default is the program's built-in key (texts
// stored under another key are not readable with this one).
QByteArray PasswordCipherKey();
// Returns false (and keeps the key) unless the key is exactly 32 bytes.
bool SetPasswordCipherKey(const QByteArray &Key);
QByteArray DefaultPasswordCipherKey();
// Where a site keeps its own key: the file "password.key" beside the
// settings store.
QString PasswordKeyFileName();
// Takes the key of that file: its 32 bytes, or 64 hexadecimal digits (a line
// end after the key is allowed). Without the file the built-in key stays.
// A file that cannot be read or holds no such key raises Exception naming
// it, and the key stays as it was: passwords stored under the site's key
// are not read, nor new ones written, under another.
void LoadPasswordCipherKeySetting();

// The stored form: 4 hex digits of the CRC-16 of the rest, then the
// enciphered 8-byte blocks in lower-case hex. Empty for an empty password.
QString EncipherStoredPassword(const QByteArray &Password);
// The password, or Stored itself when it is not in the stored form.
QByteArray DecipherStoredPassword(const QByteArray &Stored);

enum class TStoredPasswordState {
  spClear,      // not in the stored form: returned as it was
  spDeciphered, // deciphered
  spSuspect     // deciphered to bytes no typed password has: most likely another key
};
QByteArray DecipherStoredPassword(const QByteArray &Stored, TStoredPasswordState &State);

// Text forms for callers holding UTF-16 passwords: enciphered as UTF-8 so
// that every character survives; a stored password that is not valid UTF-8
// (written by older versions in the ANSI code page) is read as ANSI.
QString EncipherStoredPasswordText(const QString &Password);
QString DecipherStoredPasswordText(const QString &Stored);

// The raw block cipher; Data must be a whole number of 8-byte blocks, else
// Exception "Length must be divisible by 8!".
QByteArray EncipherBlocks(const QByteArray &Data, const QByteArray &Key);
QByteArray DecipherBlocks(const QByteArray &Data, const QByteArray &Key);

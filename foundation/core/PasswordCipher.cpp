#include "foundation/core/PasswordCipher.h"

#include "foundation/storage/Charsets.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QMutex>

#include <array>
#include <cctype>

namespace {

// Eight rows of sixteen 4-bit entries, two per byte, high nibble first.
const quint8 kSubstitution[64] = {
    0x24, 0xB6, 0x05, 0x9C, 0x3D, 0x87, 0xEF, 0xA1, 0xE7, 0xF9, 0xA5, 0x14, 0xCB, 0x06, 0x8D, 0x23,
    0xB6, 0x51, 0xC7, 0x40, 0xF9, 0x3E, 0x2A, 0x8D, 0x6E, 0x78, 0x53, 0x01, 0xD4, 0x92, 0xFB, 0xCA,
    0xE0, 0x83, 0x51, 0xA7, 0xC6, 0x4D, 0xFB, 0x29, 0x05, 0x27, 0x3B, 0xC9, 0x8E, 0x46, 0xDA, 0xF1,
    0x69, 0x8D, 0x5E, 0xA7, 0xC3, 0x1F, 0x0B, 0x24, 0xB3, 0xEF, 0x56, 0x74, 0x12, 0xA8, 0x9C, 0xD0};

const char kDefaultKey[] = "Hb7mZc2xVd9kLw4pNf6tRg3sQj8yTe5u";

struct Tables {
  quint8 T[4][256];
  Tables() {
    auto entry = [](int row, int index) {
      const quint8 b = kSubstitution[row * 8 + index / 2];
      return index % 2 == 0 ? quint8(b >> 4) : quint8(b & 0x0F);
    };
    for (int j = 0; j < 4; ++j)
      for (int x = 0; x < 256; ++x)
        T[j][x] = quint8(entry(2 * j, x >> 4) * 16 + entry(2 * j + 1, x & 0x0F));
  }
};

const Tables &SBox() {
  static const Tables tables;
  return tables;
}

QMutex gKeyMutex;
QByteArray gKey(kDefaultKey, 32);

quint32 Le32(const quint8 *p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void Round(quint8 *n1, quint8 *n2, quint32 k) {
  const quint32 s = Le32(n1) + k;
  const Tables &tb = SBox();
  const quint8 t0 = tb.T[0][s & 0xFF], t1 = tb.T[1][(s >> 8) & 0xFF],
               t2 = tb.T[2][(s >> 16) & 0xFF], t3 = tb.T[3][s >> 24];
  n2[0] ^= quint8((t1 << 3) | (t2 >> 5));
  n2[1] ^= quint8((t2 << 3) | (t3 >> 5));
  n2[2] ^= quint8((t3 << 3) | (t0 >> 5));
  n2[3] ^= quint8((t0 << 3) | (t1 >> 5));
  for (int i = 0; i < 4; ++i)
    std::swap(n1[i], n2[i]);
}

QByteArray Crypt(const QByteArray &data, const QByteArray &key, bool encipher) {
  if (data.size() % 8 != 0)
    throw Exception(QStringLiteral("Length must be divisible by 8!"));
  if (key.size() != 32)
    throw EArgumentError(QStringLiteral("The cipher key must be 32 bytes long"));
  quint32 k[8];
  for (int i = 0; i < 8; ++i)
    k[i] = Le32(reinterpret_cast<const quint8 *>(key.constData()) + 4 * i);
  int order[32];
  for (int r = 0; r < 32; ++r) {
    const int i = r % 8;
    if (encipher)
      order[r] = r < 24 ? i : 7 - i;
    else
      order[r] = r < 8 ? i : 7 - i;
  }
  QByteArray out = data;
  auto *p = reinterpret_cast<quint8 *>(out.data());
  for (qsizetype b = 0; b < out.size(); b += 8) {
    quint8 *n1 = p + b, *n2 = p + b + 4;
    for (int r = 0; r < 32; ++r)
      Round(n1, n2, k[order[r]]);
    for (int i = 0; i < 4; ++i)
      std::swap(n1[i], n2[i]);
  }
  return out;
}

QString Crc16Hex(const QByteArray &ascii) {
  TCRC16 crc;
  crc.Process(ascii.constData(), int(ascii.size()));
  return crc.AsString();
}

bool IsHex(const QByteArray &s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

} // namespace

// Checksums

TBasicCheckSum::TBasicCheckSum(const QString &AName, int ACheckSumSize)
    : FCheckSumSize(ACheckSumSize), FName(AName) {}

TBasicCheckSum::~TBasicCheckSum() = default;

quint8 TBasicCheckSum::GetTheByte(int Index) const {
  if (Index < 0 || Index >= FCheckSumSize)
    throw ERangeError(QStringLiteral("Call to %1.GetByte [property Bytes] with index <> [0..%2]")
                          .arg(ClassName())
                          .arg(FCheckSumSize - 1));
  return GetByte(Index);
}

QString TBasicCheckSum::AsString() const {
  QString result;
  for (int i = 0; i < FCheckSumSize; ++i)
    result += QStringLiteral("%1").arg(GetTheByte(i), 2, 16, QLatin1Char('0'));
  return result;
}

TBasicCheckSum16Bit::TBasicCheckSum16Bit(const QString &AName) : TBasicCheckSum(AName, 2) {}

quint8 TBasicCheckSum16Bit::GetByte(int Index) const {
  if (Index == 0)
    return quint8(FSum >> 8);
  if (Index == 1)
    return quint8(FSum & 0xFF);
  return 0;
}

TCRC16::TCRC16() : TBasicCheckSum16Bit(QStringLiteral("16-bit Cyclic Redundancy Code (CRC16)")) {
  Reset();
}

void TCRC16::Process(const void *Data, int Size) {
  static const auto table = [] {
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
      quint16 c = quint16(i);
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
      t[size_t(i)] = c;
    }
    return t;
  }();
  quint16 sum = Sum();
  const auto *p = static_cast<const quint8 *>(Data);
  for (int i = 0; i < Size; ++i)
    sum = quint16(table[(p[i] ^ sum) & 0xFF] ^ (sum >> 8));
  SetSum(sum);
}

// Key setting

QByteArray PasswordCipherKey() {
  QMutexLocker lock(&gKeyMutex);
  return gKey;
}

bool SetPasswordCipherKey(const QByteArray &Key) {
  if (Key.size() != 32)
    return false;
  QMutexLocker lock(&gKeyMutex);
  gKey = Key;
  return true;
}

QByteArray DefaultPasswordCipherKey() {
  return QByteArray(kDefaultKey, 32);
}

QString PasswordKeyFileName() {
  return QFileInfo(RegistryStoreFileName()).dir().filePath(QStringLiteral("password.key"));
}

void LoadPasswordCipherKeySetting() {
  const QString fileName = PasswordKeyFileName();
  QFile file(fileName);
  if (!file.exists())
    return;
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("The password key file \"%1\" cannot be read: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  QByteArray key = file.read(4096);
  if (key.size() != 32) {
    while (key.endsWith('\n') || key.endsWith('\r'))
      key.chop(1);
    if (key.size() == 64) {
      bool hex = true;
      for (char c : key)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
      key = hex ? QByteArray::fromHex(key) : QByteArray();
    }
  }
  if (!SetPasswordCipherKey(key))
    throw Exception(QStringLiteral("The password key file \"%1\" must hold a key of 32 bytes or "
                                   "64 hexadecimal digits")
                        .arg(QDir::toNativeSeparators(fileName)));
}

QByteArray EncipherBlocks(const QByteArray &Data, const QByteArray &Key) {
  return Crypt(Data, Key, true);
}

QByteArray DecipherBlocks(const QByteArray &Data, const QByteArray &Key) {
  return Crypt(Data, Key, false);
}

// The stored form

QString EncipherStoredPassword(const QByteArray &Password) {
  if (Password.isEmpty())
    return QString();
  QByteArray data = Password;
  if (data.endsWith('\x01')) {
    // Padding with 01 would be taken for part of the password (all trailing
    // 01 bytes are removed on reading): pad with 00 instead, a byte no
    // password holds, and always add at least one.
    data.append(8 - data.size() % 8, '\0');
  } else if (data.size() % 8 != 0) {
    data.append(8 - data.size() % 8, '\x01');
  }
  const QByteArray hex = EncipherBlocks(data, PasswordCipherKey()).toHex();
  return Crc16Hex(hex) + QString::fromLatin1(hex);
}

QByteArray DecipherStoredPassword(const QByteArray &Stored, TStoredPasswordState &State) {
  State = TStoredPasswordState::spClear;
  if (Stored.size() <= 4)
    return Stored;
  const QByteArray check = Stored.left(4);
  const QByteArray rest = Stored.mid(4);
  if (Crc16Hex(rest).toLatin1() != check)
    return Stored;
  if (rest.size() % 16 != 0 || !IsHex(rest))
    return Stored;
  QByteArray data = DecipherBlocks(QByteArray::fromHex(rest), PasswordCipherKey());
  if (data.endsWith('\0')) {
    while (data.endsWith('\0'))
      data.chop(1);
  } else {
    while (data.endsWith('\x01'))
      data.chop(1);
  }
  State = TStoredPasswordState::spDeciphered;
  for (char c : data) {
    const quint8 b = quint8(c);
    if ((b < 0x20 && b != 0x01) || b == 0x7F) // a typed password holds no control characters
      State = TStoredPasswordState::spSuspect;
  }
  return data;
}

QByteArray DecipherStoredPassword(const QByteArray &Stored) {
  TStoredPasswordState state;
  return DecipherStoredPassword(Stored, state);
}

QString EncipherStoredPasswordText(const QString &Password) {
  return EncipherStoredPassword(Password.toUtf8());
}

QString DecipherStoredPasswordText(const QString &Stored) {
  TStoredPasswordState state;
  const QByteArray bytes = DecipherStoredPassword(Stored.toLatin1(), state);
  if (state == TStoredPasswordState::spClear)
    return Stored;
  try {
    QString text(bytes.size(), Qt::Uninitialized);
    qint64 used = 0;
    const qint64 n = GetCharsetCodec(ctUtf8).Decode(
        bytes.constData(), bytes.size(), -1, true, reinterpret_cast<char16_t *>(text.data()), used);
    if (used == bytes.size()) {
      text.truncate(n);
      return text;
    }
  } catch (const ECharsetEncodingError &) {
  }
  return AnsiToUnicode(bytes);
}

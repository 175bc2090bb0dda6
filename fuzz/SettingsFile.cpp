// A settings file (registry text, as Save Settings writes it and the
// import reads it) of any bytes: what the import writes into the store is
// written by Save Settings' writer and read again to the same keys and
// values, and written the same again. The walk of the store visits every
// key once (no name opens its own key again).

#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/RegRoutines.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Streams.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>

namespace {

const HKEY kRoots[] = {HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
                       HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA};

// Every key below the open one with its values: type and bytes.
void Dump(TRegistry &reg, const QString &path, QString &out, int depth) {
  fuzz::Check(depth <= 100000, "a key is visited again below itself", path);
  out += QStringLiteral("[%1]\n").arg(path);
  for (const QString &value : reg.ValueNames()) {
    std::uint32_t type = 0;
    QByteArray data;
    fuzz::Check(reg.ReadRaw(value, type, data), "a listed value cannot be read", value);
    out += QStringLiteral("%1=%2:%3\n")
               .arg(value, QString::number(type), QString::fromLatin1(data.toHex()));
  }
  for (const QString &key : reg.KeyNames()) {
    fuzz::Check(!key.isEmpty() && !key.contains(QLatin1Char('\\')),
                "a listed key name does not name one key", path + QLatin1Char('|') + key);
    const QString child = path + QLatin1Char('\\') + key;
    fuzz::Check(reg.OpenKeyReadOnly(QLatin1Char('\\') + child.section(QLatin1Char('\\'), 1)),
                "a listed key cannot be opened", child);
    Dump(reg, child, out, depth + 1);
  }
}

QString DumpAll(TRegistry &reg) {
  QString out;
  for (const HKEY root : kRoots) {
    reg.SetRootKey(root);
    reg.CloseKey();
    const QString name = TRegistrySerializer::RootKeyName(root);
    for (const QString &key : reg.KeyNames()) {
      fuzz::Check(reg.OpenKeyReadOnly(QLatin1Char('\\') + key), "a top key cannot be opened", key);
      Dump(reg, name + QLatin1Char('\\') + key, out, 0);
      reg.CloseKey();
    }
  }
  return out;
}

void DeleteAll(TRegistry &reg) {
  for (const HKEY root : kRoots) {
    reg.SetRootKey(root);
    reg.CloseKey();
    for (const QString &key : reg.KeyNames())
      reg.DeleteKey(QLatin1Char('\\') + key);
  }
}

// What Save Settings writes of every key tree of the store.
QByteArray Export(TRegistry &reg) {
  TMemoryStream stream;
  {
    TRegistrySerializer writer(&stream);
    for (const HKEY root : kRoots) {
      reg.SetRootKey(root);
      reg.CloseKey();
      for (const QString &key : reg.KeyNames())
        writer.ExportKeyToStream(root, key, true);
    }
  }
  QByteArray bytes(int(stream.Size()), '\0');
  stream.Seek(0, soBeginning);
  stream.Read(bytes.data(), bytes.size());
  return bytes;
}

void Import(TRegistry &reg, const QByteArray &bytes) {
  TBytesStream stream(bytes);
  try {
    ImportRegistryText(stream, &reg);
  } catch (const Exception &) {
    // bad number data ends the import; what was written before stays
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static const bool once = [] {
    const QString store = QDir::temp().filePath(
        QStringLiteral("tessaly-fuzz-settings-%1.sqlite").arg(QCoreApplication::applicationPid()));
    qputenv("TESSALY_REGISTRY", store.toLocal8Bit());
    return true;
  }();
  (void)once;
  const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
  TRegistry reg(KEY_ALL_ACCESS);
  // Nothing of a run stays in the store.
  TRegistryTransaction transaction(reg, true);
  DeleteAll(reg);
  Import(reg, input);
  const QString read = DumpAll(reg);
  const QByteArray written = Export(reg);
  DeleteAll(reg);
  Import(reg, written);
  const QString back = DumpAll(reg);
  fuzz::Check(back == read, "a settings file reads back other keys or values",
              read + QStringLiteral("\n---\n") + back);
  fuzz::Check(Export(reg) == written, "a settings file is written differently the second time");
  return 0;
}

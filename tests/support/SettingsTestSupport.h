#pragma once

// Shared by the tests of settings trees: a registry store of the test's own,
// the application constants of this program, registry texts imported as
// fixtures, and a walk over every published property of a tree that changes
// each one or finds the first that differs between two trees.

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the registry stand-in at a fresh file for the life of the object.
class TRegistryFileScope {
public:
  TRegistryFileScope() : FOld(qgetenv("TESSALY_REGISTRY")) {
    qputenv("TESSALY_REGISTRY", FDir.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  }
  ~TRegistryFileScope() {
    CloseRegistryConnections();
    qputenv("TESSALY_REGISTRY", FOld);
  }
  TRegistryFileScope(const TRegistryFileScope &) = delete;
  TRegistryFileScope &operator=(const TRegistryFileScope &) = delete;

private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

// The application constants with this program's key "\Software\Vantix\Tessaly".
class TTessalyTestManagerConsts : public TBaseManagerConsts {
public:
  QString GetAppFileName() override { return QStringLiteral("Tessaly"); }
  QString GetProductHomeURL() override { return {}; }
  QString GetProductEmail() override { return {}; }
  QString GetOnLineDocURL() override { return {}; }
  QString GetFAQURL() override { return {}; }
  QString GetNewsFeedURL() override { return {}; }
  QString GetAppRegKey() override { return QStringLiteral("Tessaly"); }
  int GetIssueYear() override { return 2026; }
  QString GetProductDownloadURL() override { return {}; }
  QString GetOnLineSqlRefURL() override { return {}; }
  void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &) override {}
};

class TTessalyTestAppConsts : public TBaseVantixAppConsts {
public:
  QString GetServerName() override { return QStringLiteral("MySQL"); }
  bool IsSSHTunnelingSupported() override { return true; }
  bool IsHTTPTunnelingSupported() override { return true; }

protected:
  std::unique_ptr<TBaseManagerConsts> CreateManagerConsts() override {
    return std::make_unique<TTessalyTestManagerConsts>();
  }
};

// Creates the process-wide constants unless a test created some already.
inline void EnsureTestAppConsts() {
  if (!GetAppConsts())
    CreateAppConsts<TTessalyTestAppConsts>();
}

inline void ImportRegistryBytes(const QByteArray &Text) {
  TBytesStream stream(Text);
  ImportRegistryText(stream);
}

inline void ImportRegistryFixture(const QString &FileName) {
  QFile f(QStringLiteral(TESSALY_TEST_DATA_DIR "/") + FileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << FileName.toStdString();
  ImportRegistryBytes(f.readAll());
}

namespace SettingsTest {

inline bool IsColorTextProperty(const TPropInfo &P) {
  return P.Kind() == tkUString && P.Name().endsWith(QLatin1String("Color"));
}

// Gives every writable published property of the tree another value:
// Booleans flipped, numbers raised, enumerations to the next member, sets
// complemented, texts extended (colour texts to another colour), string
// lists and collections extended by one line or walked item by item.
inline void MutateEveryProperty(QObject *Obj, int Seed = 1) {
  if (!Obj)
    return;
  for (const TPropInfo &p : GetPropInfos(Obj)) {
    switch (p.Kind()) {
    case tkClass: {
      QObject *child = GetObjectProp(Obj, p);
      if (auto *strings = qobject_cast<TStrings *>(child))
        strings->Add(QStringLiteral("line %1").arg(Seed));
      else
        MutateEveryProperty(child, Seed);
      break;
    }
    case tkEnumeration:
      if (p.IsWritable()) {
        if (p.IsBoolean()) {
          SetOrdProp(Obj, p, GetOrdProp(Obj, p) ? 0 : 1);
        } else {
          const QMetaEnum e = p.EnumType();
          const qint64 v = GetOrdProp(Obj, p);
          int i = 0;
          while (i < e.keyCount() && e.value(i) != v)
            ++i;
          SetOrdProp(Obj, p, e.value((i + 1) % e.keyCount()));
        }
      }
      break;
    case tkSet:
      if (p.IsWritable()) {
        qint64 mask = GetOrdProp(Obj, p);
        for (const TSetMember &m : SetMembers(p))
          mask ^= qint64(1) << m.Ordinal;
        SetOrdProp(Obj, p, mask);
      }
      break;
    case tkInteger:
      if (p.IsWritable())
        SetOrdProp(Obj, p, GetOrdProp(Obj, p) + 3 + Seed);
      break;
    case tkWChar:
      if (p.IsWritable())
        SetOrdProp(Obj, p, GetOrdProp(Obj, p) + 1);
      break;
    case tkFloat:
      if (p.IsWritable())
        SetFloatProp(Obj, p, GetFloatProp(Obj, p) + 0.5);
      break;
    case tkUString:
    case tkLString:
    case tkWString:
      if (p.IsWritable()) {
        if (IsColorTextProperty(p))
          SetStrProp(Obj, p, QStringLiteral("#%1A2B3C").arg(10 + Seed % 89));
        else
          SetStrProp(Obj, p, GetStrProp(Obj, p) + QStringLiteral("~%1").arg(Seed));
      }
      break;
    default:
      break;
    }
  }
  if (auto *coll = qobject_cast<TCollection *>(Obj))
    for (int i = 0; i < coll->Count(); ++i)
      MutateEveryProperty(coll->Items(i), Seed + i + 1);
}

// The path of the first published property whose value differs between the
// two trees ("" when they are equal), read through the getters; collections
// compare item by item.
inline QString FirstDifference(const QObject *A, const QObject *B, const QString &Path = {}) {
  if (!A || !B)
    return A == B ? QString() : Path;
  const auto *ca = qobject_cast<const TCollection *>(A);
  const auto *cb = qobject_cast<const TCollection *>(B);
  if (ca && cb) {
    if (ca->Count() != cb->Count())
      return Path + QStringLiteral(".Count");
    for (int i = 0; i < ca->Count(); ++i) {
      const QString d =
          FirstDifference(ca->Items(i), cb->Items(i), Path + QStringLiteral("[%1]").arg(i));
      if (!d.isEmpty())
        return d;
    }
  }
  for (const TPropInfo &p : GetPropInfos(A)) {
    const QString path = Path + QLatin1Char('.') + p.Name();
    if (p.Kind() == tkClass) {
      const QObject *oa = GetObjectProp(A, p);
      const QObject *ob = GetObjectProp(B, GetPropInfo(B, p.Name()));
      const auto *sa = qobject_cast<const TStrings *>(oa);
      const auto *sb = qobject_cast<const TStrings *>(ob);
      if (sa && sb) {
        if (sa->Text() != sb->Text())
          return path;
        continue;
      }
      const QString d = FirstDifference(oa, ob, path);
      if (!d.isEmpty())
        return d;
      continue;
    }
    if (p.Kind() == tkMethod || p.Kind() == tkUnknown)
      continue;
    if (p.MetaProperty().read(A) != p.MetaProperty().read(B))
      return path;
  }
  return QString();
}

} // namespace SettingsTest

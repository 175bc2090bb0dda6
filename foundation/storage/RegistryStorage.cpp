#include "foundation/storage/RegistryStorage.h"

#include "foundation/storage/MovableCollection.h"

#include <algorithm>

TRegistryStorage::TRegistryStorage() = default;

TRegistryStorage::~TRegistryStorage() = default;

QString TRegistryStorage::CurrentKeyPath() const {
  return FRegistry && FRegistry->HasCurrentKey() ? FRegistry->CurrentPath() : QString();
}

void TRegistryStorage::OpenRegistry(std::uint32_t Access) {
  FRegistry = std::make_unique<TRegistry>(Access, FStoreFileName);
  FRegistry->SetRootKey(FRootKey);
}

void TRegistryStorage::CloseRegistry() {
  FRegistry.reset();
}

namespace {
QString AbsolutePath(const QString &path) {
  return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}
} // namespace

void TRegistryStorage::Load() {
  if (!FSource)
    return;
  OpenRegistry(KEY_READ);
  try {
    // One snapshot: a save of another process is seen whole or not at all.
    TRegistryTransaction snapshot(*FRegistry, false);
    if (FRegistry->OpenKeyReadOnly(AbsolutePath(FKeyPath)))
      ReadObject(FSource);
    snapshot.Commit();
  } catch (...) {
    CloseRegistry();
    throw;
  }
  CloseRegistry();
}

void TRegistryStorage::Save() {
  if (!FSource)
    return;
  SaveObject(FSource, FKeyPath);
}

void TRegistryStorage::SaveObject(QObject *AObject, const QString &AKeyPath) {
  if (!FSource)
    return;
  OpenRegistry(KEY_ALL_ACCESS);
  try {
    // One transaction: the object is saved whole or not at all, with one
    // flush to disk.
    TRegistryTransaction transaction(*FRegistry);
    if (!FRegistry->OpenKey(AbsolutePath(AKeyPath), true))
      throw ERegistryException(QStringLiteral("Failed to create key %1").arg(AKeyPath));
    WriteObject(AObject);
    transaction.Commit();
  } catch (...) {
    CloseRegistry();
    throw;
  }
  CloseRegistry();
}

bool TRegistryStorage::OpenSub(const QString &Name, bool Create) {
  const QString path = QLatin1Char('\\') + FRegistry->CurrentPath() + QLatin1Char('\\') + Name;
  return Create ? FRegistry->OpenKey(path, true) : FRegistry->OpenKeyReadOnly(path);
}

void TRegistryStorage::Reopen(const QString &Path) {
  if (!FRegistry->OpenKey(QLatin1Char('\\') + Path, false))
    throw ERegistryException(QStringLiteral("Failed to open key %1").arg(Path));
}

// ---------------------------------------------------------------------------
// Writing

// Runs Step for each property of a stored kind that the hook accepts; a step
// that fails leaves the key where it was and the loop goes on.
void TRegistryStorage::ForEachStoredProperty(QObject *Obj, const TStoragePropertyEvent &Hook,
                                             const std::function<void(const TPropInfo &)> &Step) {
  for (const TPropInfo &p : GetPropInfos(Obj)) {
    if (!FTypeKinds.Contains(p.Kind()))
      continue;
    bool accept = true;
    if (Hook)
      Hook(Obj, p.Name(), accept);
    if (!accept)
      continue;
    const QString keep = FRegistry->CurrentPath();
    try {
      Step(p);
    } catch (const std::exception &) {
      Reopen(keep);
    }
  }
}

void TRegistryStorage::WriteObject(QObject *Obj) {
  if (!Obj)
    return;
  // one property that cannot be written does not stop the others
  ForEachStoredProperty(Obj, OnSaveProperty,
                        [this, Obj](const TPropInfo &p) { WriteProperty(Obj, p); });
  if (auto *coll = qobject_cast<TCollection *>(Obj))
    WriteCollectionItems(coll);
}

void TRegistryStorage::WriteCollectionItems(TCollection *Coll) {
  const QString keep = FRegistry->CurrentPath();
  for (int i = 0; i < Coll->Count(); ++i) {
    if (!OpenSub(QStringLiteral("Item%1").arg(i), true))
      throw ERegistryException(QStringLiteral("Failed to create key Item%1").arg(i));
    WriteObject(Coll->Items(i));
    Reopen(keep);
  }
}

void TRegistryStorage::WriteProperty(QObject *Obj, const TPropInfo &P) {
  TRegistry &reg = *FRegistry;
  const QString name = P.Name();
  switch (P.Kind()) {
  case tkInteger:
  case tkChar:
  case tkWChar:
    reg.WriteInteger(name, int(GetOrdProp(Obj, P)));
    break;
  case tkEnumeration:
    reg.WriteString(name, GetEnumName(P, GetOrdProp(Obj, P)));
    break;
  case tkFloat:
    reg.WriteFloat(name, GetFloatProp(Obj, P));
    break;
  case tkString:
  case tkLString:
  case tkUString: {
    QString text = GetStrProp(Obj, P);
    if (OnSaveString)
      OnSaveString(Obj, name, text);
    reg.WriteString(name, text);
    break;
  }
  case tkWString: {
    QString text = GetStrProp(Obj, P);
    if (OnSaveWideString)
      OnSaveWideString(Obj, name, text);
    reg.WriteString(name, text); // kept as Unicode text
    break;
  }
  case tkSet: {
    const qint64 mask = GetOrdProp(Obj, P);
    const QString keep = reg.CurrentPath();
    if (!OpenSub(name, true))
      throw ERegistryException(QStringLiteral("Failed to create key %1").arg(name));
    for (const TSetMember &m : SetMembers(P))
      reg.WriteInteger(m.Name, (m.Ordinal <= 31 && (mask & (qint64(1) << m.Ordinal))) ? 1 : 0);
    Reopen(keep);
    break;
  }
  case tkMethod: {
    const TMethod m = GetMethodProp(Obj, P);
    reg.WriteString(name,
                    m.IsAssigned() && HasPublishedMethod(m.Data, m.Code) ? m.Code : QString());
    break;
  }
  case tkVariant:
    reg.WriteString(name, GetVariantProp(Obj, P).toString());
    break;
  case tkClass: {
    QObject *child = GetObjectProp(Obj, P);
    if (auto *strings = qobject_cast<TStrings *>(child)) {
      reg.WriteString(name, strings->CommaText());
      break;
    }
    const QString keep = reg.CurrentPath();
    if (qobject_cast<TCollection *>(child)) {
      // Items that no longer exist must not come back: the key starts empty.
      reg.DeleteKey(QLatin1Char('\\') + keep + QLatin1Char('\\') + name);
    }
    if (!OpenSub(name, true))
      throw ERegistryException(QStringLiteral("Failed to create key %1").arg(name));
    try {
      WriteObject(child);
    } catch (...) {
      Reopen(keep);
      throw;
    }
    Reopen(keep);
    break;
  }
  default:
    break; // 64-bit integers and the other kinds are not stored
  }
}

// ---------------------------------------------------------------------------
// Reading

void TRegistryStorage::ReadObject(QObject *Obj) {
  if (!Obj)
    return;
  auto *coll = qobject_cast<TCollection *>(Obj);
  if (coll)
    coll->BeginUpdate();
  try {
    // a value of another type or a read-only property keeps its value
    ForEachStoredProperty(Obj, OnLoadProperty,
                          [this, Obj](const TPropInfo &p) { ReadProperty(Obj, p); });
    if (coll)
      ReadCollectionItems(coll);
  } catch (...) {
    if (coll)
      coll->EndUpdate();
    throw;
  }
  if (coll)
    coll->EndUpdate();
}

void TRegistryStorage::ReadCollectionItems(TCollection *Coll) {
  Coll->Clear();
  const QString keep = FRegistry->CurrentPath();
  struct TEntry {
    QString Text;
    qint64 Order;
  };
  QList<TEntry> entries;
  const QStringList names = FRegistry->KeyNames();
  for (const QString &n : names) {
    if (!n.startsWith(QLatin1String("Item")))
      continue;
    entries.append({n.mid(4), 0});
  }
  for (int i = 0; i < entries.size(); ++i) {
    bool ok = false;
    const int v = entries[i].Text.toInt(&ok);
    entries[i].Order = ok ? v : 100000 + i;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry &a, const TEntry &b) { return a.Order < b.Order; });
  auto *movable = qobject_cast<TMovableCollection *>(Coll);
  for (const TEntry &e : entries) {
    bool ok = false;
    int n = e.Text.toInt(&ok);
    if (!ok)
      n = -1;
    TCollectionItem *item;
    if (n < 0 || n >= Coll->Count()) {
      item = Coll->Add();
    } else if (movable) {
      item = movable->Insert(n);
    } else {
      item = Coll->Add();
      item->SetIndex(n);
    }
    if (OpenSub(QStringLiteral("Item") + e.Text, false)) {
      try {
        ReadObject(item);
      } catch (...) {
        Reopen(keep);
        throw;
      }
      Reopen(keep);
    }
  }
}

void TRegistryStorage::ReadProperty(QObject *Obj, const TPropInfo &P) {
  TRegistry &reg = *FRegistry;
  const QString name = P.Name();
  switch (P.Kind()) {
  case tkInteger:
  case tkChar:
  case tkWChar:
    if (reg.ValueExists(name) && P.IsWritable())
      SetOrdProp(Obj, P, reg.ReadInteger(name));
    break;
  case tkEnumeration:
    if (reg.ValueExists(name)) {
      const TRegDataType t = reg.GetDataType(name);
      if (t == rdString || t == rdExpandString) {
        qint64 v;
        if (GetEnumValue(P, reg.ReadString(name), v))
          SetOrdProp(Obj, P, v);
      } else if (t == rdInteger) {
        // a Boolean kept as a number
        SetOrdProp(Obj, P, EnumMemberValue(P, reg.ReadInteger(name) == 0 ? 0 : 1));
      }
    }
    break;
  case tkFloat:
    if (reg.ValueExists(name))
      SetFloatProp(Obj, P, reg.ReadFloat(name));
    break;
  case tkString:
  case tkLString:
  case tkUString:
    if (reg.ValueExists(name)) {
      QString text = reg.ReadString(name);
      if (OnLoadString)
        OnLoadString(Obj, name, text);
      SetStrProp(Obj, P, text);
    }
    break;
  case tkWString:
    if (reg.ValueExists(name)) {
      QString text = reg.ReadString(name);
      if (OnLoadWideString)
        OnLoadWideString(Obj, name, text);
      SetStrProp(Obj, P, text);
    }
    break;
  case tkSet: {
    const QString keep = reg.CurrentPath();
    if (OpenSub(name, false)) {
      qint64 mask = 0;
      try {
        for (const TSetMember &m : SetMembers(P))
          if (m.Ordinal <= 31 && reg.ValueExists(m.Name) && reg.GetDataType(m.Name) == rdInteger &&
              reg.ReadInteger(m.Name) != 0)
            mask |= qint64(1) << m.Ordinal;
      } catch (...) {
        Reopen(keep);
        throw;
      }
      Reopen(keep);
      SetOrdProp(Obj, P, mask);
    }
    break;
  }
  case tkMethod:
    if (reg.ValueExists(name)) {
      const QString text = reg.ReadString(name);
      const TMethod current = GetMethodProp(Obj, P);
      if (text.isEmpty())
        SetMethodProp(Obj, P, TMethod());
      else if (current.Data)
        SetMethodProp(Obj, P,
                      HasPublishedMethod(current.Data, text) ? TMethod{current.Data, text}
                                                             : TMethod());
    }
    break;
  case tkVariant:
    if (reg.ValueExists(name))
      SetVariantProp(Obj, P, QVariant(reg.ReadString(name)));
    break;
  case tkClass: {
    QObject *child = GetObjectProp(Obj, P);
    if (!child)
      break;
    if (auto *strings = qobject_cast<TStrings *>(child)) {
      if (reg.ValueExists(name))
        strings->SetCommaText(reg.ReadString(name));
      break;
    }
    const QString keep = reg.CurrentPath();
    if (OpenSub(name, false)) {
      try {
        ReadObject(child);
      } catch (...) {
        Reopen(keep);
        throw;
      }
      Reopen(keep);
    }
    break;
  }
  default:
    break;
  }
}

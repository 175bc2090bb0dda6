#pragma once

#include "foundation/storage/PropRoutines.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Writes the published properties of a source object (with its nested
// objects, string lists and collections) under a registry key and reads them
// back. Each property is the value or subkey of its name; collection items are
// the subkeys "Item0", "Item1", ... read back by listing them.
class TRegistryStorage {
public:
  TRegistryStorage();
  virtual ~TRegistryStorage();

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value) { FRootKey = Value; }
  const QString &KeyPath() const { return FKeyPath; }
  void SetKeyPath(const QString &Value) { FKeyPath = Value; }
  QObject *Source() const { return FSource; }
  void SetSource(QObject *Value) { FSource = Value; }
  TTypeKinds TypeKinds() const { return FTypeKinds; }
  void SetTypeKinds(TTypeKinds Value) { FTypeKinds = Value; }
  // The key the running load or save has open; empty when none runs.
  QString CurrentKeyPath() const;
  // The store file (default: the per-user file).
  void SetStoreFileName(const QString &Value) { FStoreFileName = Value; }

  TStorageStringEvent OnSaveString, OnLoadString;
  TStoragePropertyEvent OnSaveProperty, OnLoadProperty;
  TStorageWideStringEvent OnSaveWideString, OnLoadWideString;

  // A missing key loads nothing and is no error.
  void Load();
  // Creates the key path with its missing parents.
  void Save();
  // Stores AObject (not Source) under AKeyPath of the root.
  void SaveObject(QObject *AObject, const QString &AKeyPath);

private:
  void OpenRegistry(std::uint32_t Access);
  void CloseRegistry();
  void ForEachStoredProperty(QObject *Obj, const TStoragePropertyEvent &Hook,
                             const std::function<void(const TPropInfo &)> &Step);
  void WriteObject(QObject *Obj);
  void ReadObject(QObject *Obj);
  void WriteProperty(QObject *Obj, const TPropInfo &P);
  void ReadProperty(QObject *Obj, const TPropInfo &P);
  void WriteCollectionItems(TCollection *Coll);
  void ReadCollectionItems(TCollection *Coll);
  bool OpenSub(const QString &Name, bool Create);
  void Reopen(const QString &Path);

  std::unique_ptr<TRegistry> FRegistry;
  HKEY FRootKey = HKEY_CURRENT_USER;
  QString FKeyPath;
  QPointer<QObject> FSource;
  TTypeKinds FTypeKinds = DefaultTypeKinds;
  QString FStoreFileName;
};

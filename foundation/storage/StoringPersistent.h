#pragma once

#include "foundation/storage/IniStorage.h"
#include "foundation/storage/RegistryStorage.h"

#include "platform/rtl/Classes.h"

#include <memory>

// A persistent object that loads and saves itself; Load and Save answer with
// a success flag and never raise.
class TStoringPersistent : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
  virtual bool Load() = 0;
  virtual bool Save() = 0;
};

// A persistent object stored in the registry: everything a subclass
// publishes is kept under RootKey\KeyPath.
class TRegStoringPersistent : public TStoringPersistent {
  Q_OBJECT
public:
  explicit TRegStoringPersistent(QObject *parent = nullptr);
  ~TRegStoringPersistent() override;

  // False (and Loaded false) when the load raised; a missing key is no error.
  bool Load() override;
  bool Save() override;
  bool Loaded() const { return FLoaded; }

  HKEY RootKey() const { return FStorage->RootKey(); }
  void SetRootKey(HKEY Value) { FStorage->SetRootKey(Value); }
  QString KeyPath() const { return FStorage->KeyPath(); }
  void SetKeyPath(const QString &Value) { FStorage->SetKeyPath(Value); }
  QString CurrentKeyPath() const { return FStorage->CurrentKeyPath(); }
  TStorageStringEvent &OnLoadString() { return FStorage->OnLoadString; }
  TStorageStringEvent &OnSaveString() { return FStorage->OnSaveString; }
  TStorageWideStringEvent &OnLoadWideString() { return FStorage->OnLoadWideString; }
  TStorageWideStringEvent &OnSaveWideString() { return FStorage->OnSaveWideString; }
  TStoragePropertyEvent &OnLoadProperty() { return FStorage->OnLoadProperty; }
  TStoragePropertyEvent &OnSaveProperty() { return FStorage->OnSaveProperty; }
  TRegistryStorage &Storage() { return *FStorage; }

private:
  bool FLoaded = false;
  std::unique_ptr<TRegistryStorage> FStorage;
};

// A persistent object stored in the registry or in an INI file.
class TUniStoringPersistent : public TPersistent {
  Q_OBJECT
public:
  explicit TUniStoringPersistent(QObject *parent = nullptr);
  ~TUniStoringPersistent() override;

  bool LoadRegistry();
  bool SaveRegistry();
  bool LoadIniFile();
  bool SaveIniFile();
  bool RegLoaded() const { return FRegLoaded; }
  bool IniLoaded() const { return FIniLoaded; }

  HKEY RegRootKey() const { return FRegStorage->RootKey(); }
  void SetRegRootKey(HKEY Value) { FRegStorage->SetRootKey(Value); }
  QString RegKeyPath() const { return FRegStorage->KeyPath(); }
  void SetRegKeyPath(const QString &Value) { FRegStorage->SetKeyPath(Value); }
  QString IniFileName() const { return FIniStorage->FileName(); }
  void SetIniFileName(const QString &Value) { FIniStorage->SetFileName(Value); }
  QString IniSection() const { return FIniStorage->Section(); }
  void SetIniSection(const QString &Value) { FIniStorage->SetSection(Value); }
  TStorageStringEvent &OnRegLoadString() { return FRegStorage->OnLoadString; }
  TStorageStringEvent &OnRegSaveString() { return FRegStorage->OnSaveString; }
  TStoragePropertyEvent &OnRegLoadProperty() { return FRegStorage->OnLoadProperty; }
  TStoragePropertyEvent &OnRegSaveProperty() { return FRegStorage->OnSaveProperty; }
  TStorageStringEvent &OnIniLoadString() { return FIniStorage->OnLoadString; }
  TStorageStringEvent &OnIniSaveString() { return FIniStorage->OnSaveString; }
  TStoragePropertyEvent &OnIniLoadProperty() { return FIniStorage->OnLoadProperty; }
  TStoragePropertyEvent &OnIniSaveProperty() { return FIniStorage->OnSaveProperty; }
  TRegistryStorage &RegStorage() { return *FRegStorage; }
  TIniStorage &IniStorage() { return *FIniStorage; }

protected:
  // Loads the object from its INI storage; subclasses add their own steps.
  virtual void DoLoadIniFile();

private:
  bool FRegLoaded = false;
  bool FIniLoaded = false;
  std::unique_ptr<TRegistryStorage> FRegStorage;
  std::unique_ptr<TIniStorage> FIniStorage;
};

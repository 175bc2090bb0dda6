#pragma once

#include "foundation/storage/RegistryStorage.h"

#include "platform/rtl/Classes.h"

#include <memory>

// A component that loads and saves itself, with the message of the last
// failure in LastError and Loading/Saving flags for its property setters.
class TCustomStoringComponent : public TComponent {
  Q_OBJECT
public:
  explicit TCustomStoringComponent(QObject *AOwner = nullptr);
  ~TCustomStoringComponent() override;

  bool Load();
  bool Save();

  bool AutoSave() const { return FAutoSave; }
  void SetAutoSave(bool Value) { FAutoSave = Value; }
  const QString &LastError() const { return FLastError; }
  bool Loading() const { return FLoading; }
  bool Saving() const { return FSaving; }

protected:
  // The load and save steps; the base clears LastError and succeeds.
  virtual bool DoLoad();
  virtual bool DoSave();
  void SetLastError(const QString &Value) { FLastError = Value; }
  void SetSaving(bool Value) { FSaving = Value; }

private:
  bool FAutoSave = false;
  QString FLastError;
  bool FLoading = false;
  bool FSaving = false;
};

// A storing component kept in the registry under RootKey\KeyPath.
class TRegStoringComponent : public TCustomStoringComponent {
  Q_OBJECT
public:
  explicit TRegStoringComponent(QObject *AOwner = nullptr);
  ~TRegStoringComponent() override;

  // From another storing component: AutoSave, KeyPath and RootKey only.
  void Assign(TPersistent *Source) override;
  // Stores AObject under AKeyPath of the root; errors pass to the caller.
  void SaveObject(QObject *AObject, const QString &AKeyPath);

  HKEY RootKey() const { return FStorage->RootKey(); }
  void SetRootKey(HKEY Value) { FStorage->SetRootKey(Value); }
  QString KeyPath() const { return FStorage->KeyPath(); }
  void SetKeyPath(const QString &Value) { FStorage->SetKeyPath(Value); }
  TStorageStringEvent &OnLoadString() { return FStorage->OnLoadString; }
  TStorageStringEvent &OnSaveString() { return FStorage->OnSaveString; }
  TStoragePropertyEvent &OnLoadProperty() { return FStorage->OnLoadProperty; }
  TStoragePropertyEvent &OnSaveProperty() { return FStorage->OnSaveProperty; }
  TRegistryStorage &Storage() { return *FStorage; }

protected:
  bool DoLoad() override;
  bool DoSave() override;

private:
  std::unique_ptr<TRegistryStorage> FStorage;
};

#include "foundation/storage/StoringComponent.h"

TCustomStoringComponent::TCustomStoringComponent(QObject *AOwner) : TComponent(AOwner) {}

TCustomStoringComponent::~TCustomStoringComponent() = default;

bool TCustomStoringComponent::Load() {
  FLoading = true;
  bool result;
  try {
    result = DoLoad();
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
  return result;
}

bool TCustomStoringComponent::Save() {
  FSaving = true;
  bool result;
  try {
    result = DoSave();
  } catch (...) {
    FSaving = false;
    throw;
  }
  FSaving = false;
  return result;
}

bool TCustomStoringComponent::DoLoad() {
  FLastError.clear();
  return true;
}

bool TCustomStoringComponent::DoSave() {
  FLastError.clear();
  return true;
}

TRegStoringComponent::TRegStoringComponent(QObject *AOwner)
    : TCustomStoringComponent(AOwner), FStorage(std::make_unique<TRegistryStorage>()) {
  FStorage->SetSource(this);
}

TRegStoringComponent::~TRegStoringComponent() = default;

void TRegStoringComponent::Assign(TPersistent *Source) {
  if (!Source)
    return;
  if (auto *src = qobject_cast<TRegStoringComponent *>(Source)) {
    SetAutoSave(src->AutoSave());
    SetKeyPath(src->KeyPath());
    SetRootKey(src->RootKey());
    return;
  }
  TCustomStoringComponent::Assign(Source);
}

bool TRegStoringComponent::DoLoad() {
  TCustomStoringComponent::DoLoad();
  try {
    FStorage->Load();
  } catch (const Exception &e) {
    SetLastError(e.Message());
    return false;
  } catch (const std::exception &e) {
    // other run-time errors of a load are reported the same way
    SetLastError(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

bool TRegStoringComponent::DoSave() {
  TCustomStoringComponent::DoSave();
  try {
    FStorage->Save();
  } catch (const Exception &e) {
    SetLastError(e.Message());
    return false;
  } catch (const std::exception &e) {
    SetLastError(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void TRegStoringComponent::SaveObject(QObject *AObject, const QString &AKeyPath) {
  SetSaving(true);
  try {
    FStorage->SaveObject(AObject, AKeyPath);
  } catch (...) {
    SetSaving(false);
    throw;
  }
  SetSaving(false);
}

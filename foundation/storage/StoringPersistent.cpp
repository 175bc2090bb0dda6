#include "foundation/storage/StoringPersistent.h"

TRegStoringPersistent::TRegStoringPersistent(QObject *parent)
    : TStoringPersistent(parent), FStorage(std::make_unique<TRegistryStorage>()) {
  FStorage->SetSource(this);
}

TRegStoringPersistent::~TRegStoringPersistent() = default;

bool TRegStoringPersistent::Load() {
  FLoaded = true;
  try {
    FStorage->Load();
  } catch (...) {
    FLoaded = false;
  }
  return FLoaded;
}

bool TRegStoringPersistent::Save() {
  try {
    FStorage->Save();
    return true;
  } catch (...) {
    return false;
  }
}

TUniStoringPersistent::TUniStoringPersistent(QObject *parent)
    : TPersistent(parent), FRegStorage(std::make_unique<TRegistryStorage>()),
      FIniStorage(std::make_unique<TIniStorage>()) {
  FRegStorage->SetSource(this);
  FIniStorage->SetSource(this);
}

TUniStoringPersistent::~TUniStoringPersistent() = default;

bool TUniStoringPersistent::LoadRegistry() {
  FRegLoaded = true;
  try {
    FRegStorage->Load();
  } catch (...) {
    FRegLoaded = false;
  }
  return FRegLoaded;
}

bool TUniStoringPersistent::SaveRegistry() {
  try {
    FRegStorage->Save();
    return true;
  } catch (...) {
    return false;
  }
}

void TUniStoringPersistent::DoLoadIniFile() {
  FIniStorage->Load();
}

bool TUniStoringPersistent::LoadIniFile() {
  FIniLoaded = true;
  try {
    DoLoadIniFile();
  } catch (...) {
    FIniLoaded = false;
  }
  return FIniLoaded;
}

bool TUniStoringPersistent::SaveIniFile() {
  try {
    FIniStorage->Save();
    return true;
  } catch (...) {
    return false;
  }
}

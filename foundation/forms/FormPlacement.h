#pragma once

#include "foundation/storage/PropsStorage.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;
class TFormPlacement;
class TStoredValue;
class TStoredValues;

enum TPlacementOption { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
Q_DECLARE_FLAGS(TPlacementOptions, TPlacementOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlacementOptions)

enum TPlacementRegRoot {
  prCurrentUser,
  prLocalMachine,
  prCurrentConfig,
  prClassesRoot,
  prUsers,
  prDynData
};

using TStoredValueEvent = std::function<void(TStoredValue *Sender, QVariant &Value)>;

// The minimum and maximum sizes imposed on a window; 0 means not imposed.
// The tracking sizes become the window's minimum and maximum size; the
// maximized size and position are kept (the window system places maximized
// windows itself).
class TWinMinMaxInfo : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int MaxPosLeft READ MaxPosLeft WRITE SetMaxPosLeft)
  Q_PROPERTY(int MaxPosTop READ MaxPosTop WRITE SetMaxPosTop)
  Q_PROPERTY(int MaxSizeHeight READ MaxSizeHeight WRITE SetMaxSizeHeight)
  Q_PROPERTY(int MaxSizeWidth READ MaxSizeWidth WRITE SetMaxSizeWidth)
  Q_PROPERTY(int MaxTrackHeight READ MaxTrackHeight WRITE SetMaxTrackHeight)
  Q_PROPERTY(int MaxTrackWidth READ MaxTrackWidth WRITE SetMaxTrackWidth)
  Q_PROPERTY(int MinTrackHeight READ MinTrackHeight WRITE SetMinTrackHeight)
  Q_PROPERTY(int MinTrackWidth READ MinTrackWidth WRITE SetMinTrackWidth)
public:
  explicit TWinMinMaxInfo(TFormPlacement *AOwner = nullptr);

  int GetMinMaxInfo(int Index) const { return FMinMaxInfo[Index]; }
  void SetMinMaxInfo(int Index, int Value);
  int MaxPosLeft() const { return FMinMaxInfo[0]; }
  void SetMaxPosLeft(int v) { SetMinMaxInfo(0, v); }
  int MaxPosTop() const { return FMinMaxInfo[1]; }
  void SetMaxPosTop(int v) { SetMinMaxInfo(1, v); }
  int MaxSizeHeight() const { return FMinMaxInfo[2]; }
  void SetMaxSizeHeight(int v) { SetMinMaxInfo(2, v); }
  int MaxSizeWidth() const { return FMinMaxInfo[3]; }
  void SetMaxSizeWidth(int v) { SetMinMaxInfo(3, v); }
  int MaxTrackHeight() const { return FMinMaxInfo[4]; }
  void SetMaxTrackHeight(int v) { SetMinMaxInfo(4, v); }
  int MaxTrackWidth() const { return FMinMaxInfo[5]; }
  void SetMaxTrackWidth(int v) { SetMinMaxInfo(5, v); }
  int MinTrackHeight() const { return FMinMaxInfo[6]; }
  void SetMinTrackHeight(int v) { SetMinMaxInfo(6, v); }
  int MinTrackWidth() const { return FMinMaxInfo[7]; }
  void SetMinTrackWidth(int v) { SetMinMaxInfo(7, v); }
  bool DefaultMinMaxInfo() const;
  void Assign(TPersistent *Source) override;

private:
  TFormPlacement *FOwner;
  int FMinMaxInfo[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Keeps a window's placement (position, size, state, focused control): it
// restores it when the window is shown and saves it when the window closes or
// is destroyed, in a registry key (UseRegistry) or an INI file, section
// IniSection. Created with the window as its owner.
class TFormPlacement : public TComponent {
  Q_OBJECT
public:
  explicit TFormPlacement(QObject *AOwner);
  ~TFormPlacement() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  // The set value; when empty, DefaultRegistryKeyPath (UseRegistry) or
  // DefaultIniFileName.
  QString IniFileName() const;
  void SetIniFileName(const QString &Value) { FIniFileName = Value; }
  // The set value; when empty, DefaultStorageSection of the owner.
  QString IniSection() const;
  void SetIniSection(const QString &Value) { FIniSection = Value; }
  bool UseRegistry() const { return FUseRegistry; }
  void SetUseRegistry(bool Value) { FUseRegistry = Value; }
  TPlacementRegRoot RegistryRoot() const { return FRegistryRoot; }
  void SetRegistryRoot(TPlacementRegRoot Value) { FRegistryRoot = Value; }
  TPlacementOptions Options() const { return FOptions; }
  void SetOptions(TPlacementOptions Value) { FOptions = Value; }
  int Version() const { return FVersion; }
  void SetVersion(int Value) { FVersion = Value; }
  bool PreventResize() const { return FPreventResize; }
  void SetPreventResize(bool Value);
  TWinMinMaxInfo *MinMaxInfo() const { return FWinMinMaxInfo.get(); }
  void SetMinMaxInfo(TWinMinMaxInfo *Value) { FWinMinMaxInfo->Assign(Value); }
  bool Saved() const { return FSaved; }
  bool Restored() const { return FRestored; }
  bool Destroying() const { return FDestroying; }

  // The INI object in use while a save or restore runs; nullptr otherwise.
  TCustomIniFile *IniFileObject() const { return FIniObject.get(); }
  TCustomIniFile *IniFile() const { return FUseRegistry ? nullptr : FIniObject.get(); }
  TRegIniFile *RegIniFile() const {
    return FUseRegistry ? dynamic_cast<TRegIniFile *>(FIniObject.get()) : nullptr;
  }
  // The store file of the registry (default: the per-user file).
  void SetRegistryStoreFileName(const QString &Value) { FRegistryStoreFileName = Value; }

  TNotifyEvent OnSavePlacement;
  TNotifyEvent OnRestorePlacement;
  // Shows an error of a restore on show or a save on close or destroy; the
  // window goes on. Without a handler the error is written to the log.
  static std::function<void(const Exception &)> &ErrorDisplay();

  void SaveFormPlacement();
  void RestoreFormPlacement();
  QString ReadString(const QString &Ident, const QString &Default);
  void WriteString(const QString &Ident, const QString &Value);
  int ReadInteger(const QString &Ident, int Default);
  void WriteInteger(const QString &Ident, int Value);
  // Erases IniSection and the sections below it ("Section.*", "Section\*").
  void EraseSections();

  // Called by TWinMinMaxInfo when its values change.
  void UpdateMinMaxInfo();

protected:
  virtual void DoSavePlacement();
  virtual void DoRestorePlacement();
  virtual QString ReadSectionString(const QString &Section, const QString &Ident,
                                    const QString &Default);
  virtual void WriteSectionString(const QString &Section, const QString &Ident,
                                  const QString &Value);
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  QWidget *Form() const { return FForm; }
  void IniOpen(bool ForWriting);
  void IniClose();
  void SetRestored(bool Value) { FRestored = Value; }
  // The save made when the window is destroyed; the most derived placement
  // calls it from its destructor so that its own steps still run.
  void FormDestroy();

private:
  void FormShow();
  void FormClosed();
  void ApplySizeLimits();
  void ShowError(const Exception &E);

  bool FActive = true;
  QString FIniFileName;
  QString FIniSection;
  std::unique_ptr<TCustomIniFile> FIniObject;
  bool FIniForWriting = false;
  bool FUseRegistry = false;
  TPlacementRegRoot FRegistryRoot = prCurrentUser;
  TPlacementOptions FOptions;
  int FVersion = 0;
  bool FSaved = false;
  bool FRestored = false;
  bool FDestroying = false;
  bool FPreventResize = false;
  std::unique_ptr<TWinMinMaxInfo> FWinMinMaxInfo;
  bool FDefMaximize = false;
  bool FDestroyHandled = false;
  bool FBusy = false; // a save or restore runs
  QPointer<QWidget> FForm;
  QString FRegistryStoreFileName;
};

// A named value kept with the window's placement; with a key string the text
// is kept scrambled (keyed hex).
class TStoredValue : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
  Q_PROPERTY(QString KeyString READ KeyString WRITE SetKeyString)
public:
  explicit TStoredValue(TCollection *Collection = nullptr);

  QString Name() const { return FName; }
  // Raises EStringListError when another value of the collection has the name.
  void SetName(const QString &Value) { SetDisplayName(Value); }
  QVariant Value() const { return FValue; }
  void SetValue(const QVariant &Value) { FValue = Value; }
  QString KeyString() const { return FKeyString; }
  void SetKeyString(const QString &Value) { FKeyString = Value; }
  TStoredValues *StoredValues() const;
  void Clear() { FValue = QVariant(); }
  void Assign(TPersistent *Source) override;
  virtual void Save();
  virtual void Restore();

  TStoredValueEvent OnSave;
  TStoredValueEvent OnRestore;

protected:
  QString GetDisplayName() const override;
  void SetDisplayName(const QString &Value) override;

private:
  QString FName;
  QVariant FValue;
  QString FKeyString;
};

class TStoredValues : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TStoredValues(QObject *AOwner);

  TFormPlacement *Storage() const { return FStorage; }
  void SetStorage(TFormPlacement *Value) { FStorage = Value; }
  int IndexOf(const QString &Name) const;
  TStoredValue *GetValue(const QString &Name) const;
  void SetValue(const QString &Name, TStoredValue *StoredValue);
  QVariant GetStoredValue(const QString &Name) const;
  void SetStoredValue(const QString &Name, const QVariant &Value);
  TStoredValue *Items(int Index) const;
  void SetItem(int Index, TStoredValue *Value);
  TStoredValue *AddValue(const QString &Name, const QVariant &Value = QVariant());
  virtual void SaveValues();
  virtual void RestoreValues();

private:
  TFormPlacement *FStorage = nullptr;
};

// The placement plus chosen properties of the window's components (entries
// "Component.Property") and named stored values.
class TFormStorage : public TFormPlacement {
  Q_OBJECT
public:
  explicit TFormStorage(QObject *AOwner);
  ~TFormStorage() override;

  TStrings *StoredProps() const { return FStoredProps.get(); }
  // Copies the entries with their attached components.
  void SetStoredProps(TStrings *Value);
  // Adds "Component.Property" with the component of that name attached; an
  // entry naming no component of the window is not added (false).
  bool AddStoredProp(const QString &Entry);
  // Attaches every entry to the component it names; removes the others.
  void Loaded() override;
  TStoredValues *StoredValues() const { return FStoredValues.get(); }
  QVariant GetStoredValue(const QString &Name) const;
  void SetStoredValue(const QString &Name, const QVariant &Value);
  void SetNotification();
  void SaveWOPlacement();
  void RestoreWOPlacement();

protected:
  void DoSavePlacement() override;
  void DoRestorePlacement() override;
  virtual void SaveStoredProps();
  virtual void RestoreStoredProps();
  void Notification(QObject *AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TStringList> FStoredProps;
  std::unique_ptr<TStoredValues> FStoredValues;
};

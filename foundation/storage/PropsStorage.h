#pragma once

#include "foundation/storage/PropRoutines.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// The published properties of one object whose kind is in a filter, sorted
// by name.
class TPropInfoList {
public:
  TPropInfoList(QObject *AObject, TTypeKinds Filter);
  ~TPropInfoList();

  int Count() const { return int(FList.size()); }
  // Case-insensitive; nullptr when absent.
  PPropInfo Find(const QString &AName) const;
  // Same property type and name (case-insensitive).
  bool Contains(PPropInfo P) const;
  void Delete(int Index);
  PPropInfo Get(int Index) const { return &FList.at(Index); }
  PPropInfo operator[](int Index) const { return Get(Index); }
  // Removes every entry the other list does not contain.
  void Intersect(const TPropInfoList &List);

private:
  QList<TPropInfo> FList;
};

// Looks up a window or data module of the application by name (case-
// insensitive) for component references written as "Owner.Component". The
// window layer installs it; without it only the storage's own owner is known.
using TFindGlobalComponentFunc = std::function<QObject *(const QString &Name)>;
void SetFindGlobalComponentHook(TFindGlobalComponentFunc Hook);
QObject *FindGlobalComponent(const QString &Name);

// Writes chosen properties of objects as one text each through three
// callbacks (read, write, erase section): the stored entries of a window
// ("Panel1.Height" becomes the item "Panel1_Height" in the window's section).
class TPropsStorage {
public:
  TPropsStorage();
  virtual ~TPropsStorage();

  QObject *AObject() const { return FObject; }
  void SetAObject(QObject *Value) { FObject = Value; }
  const QString &Prefix() const { return FPrefix; }
  void SetPrefix(const QString &Value) { FPrefix = Value; }
  const QString &Section() const { return FSection; }
  void SetSection(const QString &Value) { FSection = Value; }

  TReadStrEvent OnReadString;
  TWriteStrEvent OnWriteString;
  TEraseSectEvent OnEraseSection;

  // Entries read "Component.Property" with the component in the object slot.
  void StoreObjectsProps(QObject *AOwner, TStrings *AStoredList);
  void LoadObjectsProps(QObject *AOwner, TStrings *AStoredList);
  void StoreProperties(TStrings *PropList);
  void LoadProperties(TStrings *PropList);
  void StoreAnyProperty(PPropInfo PropInfo);
  // Never fails: a property that cannot be read back keeps its value.
  void LoadAnyProperty(PPropInfo PropInfo);

protected:
  virtual QString DoReadString(const QString &ASection, const QString &Item,
                               const QString &Default);
  virtual void DoWriteString(const QString &ASection, const QString &Item, const QString &Value);
  virtual void DoEraseSection(const QString &ASection);
  virtual QString ItemNameOf(const QString &APropName) const;
  virtual TPropsStorage *CreateNestedStorage();

private:
  QString PropertyText(PPropInfo P);
  void StoreObjectProperties(QObject *Obj, const QString &APrefix);
  void LoadObjectProperties(QObject *Obj, const QString &APrefix);
  QString StoreClassProperty(PPropInfo P);
  void LoadClassProperty(const QString &S, PPropInfo P);
  bool CheckStoredList(TStrings *AStoredList);
  void RunStoredList(QObject *AOwner, TStrings *AStoredList, bool Store);

  QPointer<QObject> FObject;
  QObject *FOwner = nullptr;
  QString FPrefix;
  QString FSection;
};

// The kinds a property storage handles: all but events and the unknown kind.
inline constexpr TTypeKinds PropsStorageKinds = TTypeKinds::All() - tkMethod - tkUnknown;

// True for objects stored by name reference (components and widgets).
bool IsComponentObject(const QObject *Obj);

#pragma once

#include "foundation/storage/PropRoutines.h"

#include <QPointer>
#include <QString>

#include <memory>

// Writes the published properties of a source object into a section of an
// INI file and reads them back. A nested object held by property P of an
// object kept in section S is kept in section "S\P"; collection items in
// "C\Item0", "C\Item1", ... named by the idents "Item0", "Item1" of section C.
// Floats are written with a point in every locale.
class TIniStorage {
public:
  TIniStorage();
  virtual ~TIniStorage();

  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  const QString &Section() const { return FSection; }
  void SetSection(const QString &Value) { FSection = Value; }
  QObject *Source() const { return FSource; }
  void SetSource(QObject *Value) { FSource = Value; }
  TTypeKinds TypeKinds() const { return FTypeKinds; }
  void SetTypeKinds(TTypeKinds Value) { FTypeKinds = Value; }
  bool SaveEmpty() const { return FSaveEmpty; }
  void SetSaveEmpty(bool Value) { FSaveEmpty = Value; }
  // Property names (case-insensitive) neither written nor read.
  TStrings *LockList() const { return FLockList.get(); }
  bool BoolAsInt() const { return FBoolAsInt; }
  void SetBoolAsInt(bool Value) { FBoolAsInt = Value; }
  // Also reads an enumeration from the decimal value of one of its members,
  // as files written before their enumerations were kept by name hold them;
  // enumerations are written by name all the same. Off by default.
  bool ReadEnumNumbers() const { return FReadEnumNumbers; }
  void SetReadEnumNumbers(bool Value) { FReadEnumNumbers = Value; }

  TStorageStringEvent OnSaveString, OnLoadString;
  TStoragePropertyEvent OnSaveProperty, OnLoadProperty;

  // Reads the file (encoding from its byte-order mark, else ANSI); a file
  // that does not mention the section loads nothing.
  void Load();
  // Rewrites the whole file as UTF-8 with its byte-order mark.
  void Save();

  virtual void ReadFromIniObject(TCustomIniFile *IniObj);
  virtual void WriteToIniObject(TCustomIniFile *IniObj);

private:
  QString CurrentSection() const;
  void WriteObject(TCustomIniFile *Ini, QObject *Obj);
  void ReadObject(TCustomIniFile *Ini, QObject *Obj);
  void WriteProperty(TCustomIniFile *Ini, QObject *Obj, const TPropInfo &P);
  void ReadProperty(TCustomIniFile *Ini, QObject *Obj, const TPropInfo &P);
  void WriteNested(TCustomIniFile *Ini, QObject *Obj, const QString &Name);
  void ReadNested(TCustomIniFile *Ini, QObject *Obj, const QString &Name);
  bool Locked(const QString &Name) const;

  QString FFileName;
  QString FSection;
  QString FSuffix;
  QPointer<QObject> FSource;
  TTypeKinds FTypeKinds = DefaultTypeKinds;
  bool FSaveEmpty = true;
  std::unique_ptr<TStringList> FLockList;
  bool FBoolAsInt = false;
  bool FReadEnumNumbers = false;
};

// The float text of an INI file: general form, 15 significant digits, point.
QString IniFloatToStr(double Value);
// Reads the fixed form, and the locale form of older files; false when neither.
bool IniTryStrToFloat(const QString &S, double &Value);

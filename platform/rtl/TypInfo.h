#pragma once

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <initializer_list>

// Run-time type information of published properties, read from Qt's
// meta-object system: a published property is a Q_PROPERTY (QObject's own
// objectName excluded), an enumeration a Q_ENUM, a set a Q_FLAG whose members
// are the single-bit keys (bit k = the member of ordinal k), an object
// reference a property of a QObject pointer type.

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

class TTypeKinds {
public:
  constexpr TTypeKinds() = default;
  constexpr TTypeKinds(std::initializer_list<TTypeKind> kinds) {
    for (TTypeKind k : kinds)
      FBits |= 1u << k;
  }
  static constexpr TTypeKinds All() {
    TTypeKinds t;
    t.FBits = (1u << (tkProcedure + 1)) - 1;
    return t;
  }
  constexpr bool Contains(TTypeKind k) const { return FBits & (1u << k); }
  constexpr TTypeKinds operator+(TTypeKind k) const {
    TTypeKinds t = *this;
    t.FBits |= 1u << k;
    return t;
  }
  constexpr TTypeKinds operator-(TTypeKind k) const {
    TTypeKinds t = *this;
    t.FBits &= ~(1u << k);
    return t;
  }
  constexpr bool operator==(const TTypeKinds &o) const { return FBits == o.FBits; }

private:
  quint32 FBits = 0;
};

// Scoped: the dataset framework has field types of the same names.
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// A property of this type is a wide string (tkWString); otherwise a QString.
struct WideString : QString {
  using QString::QString;
  WideString() = default;
  WideString(const QString &s) : QString(s) {}
};

// An event: the object that provides the method and the method's name.
struct TMethod {
  QPointer<QObject> Data;
  QString Code;
  bool IsAssigned() const { return Data && !Code.isEmpty(); }
  bool operator==(const TMethod &o) const { return Data == o.Data && Code == o.Code; }
};

Q_DECLARE_METATYPE(WideString)
Q_DECLARE_METATYPE(TMethod)

// One published property of a class.
class TPropInfo {
public:
  TPropInfo() = default;
  explicit TPropInfo(const QMetaProperty &prop);

  bool IsValid() const { return FProp.isValid(); }
  QString Name() const { return QString::fromLatin1(FProp.name()); }
  TTypeKind Kind() const { return FKind; }
  TFloatType FloatType() const;
  QMetaType PropType() const { return FProp.metaType(); }
  bool IsWritable() const { return FProp.isWritable(); }
  bool IsBoolean() const { return FProp.metaType().id() == QMetaType::Bool; }
  // The enumeration of an enumeration property, the element enumeration of a set.
  QMetaEnum EnumType() const { return FProp.enumerator(); }
  const QMetaProperty &MetaProperty() const { return FProp; }
  bool operator==(const TPropInfo &o) const;

private:
  QMetaProperty FProp;
  TTypeKind FKind = tkUnknown;
};

using PPropInfo = const TPropInfo *;

TTypeKind PropertyKind(const QMetaProperty &prop);

// The published properties of an object whose kind is in Filter, in
// declaration order with the ancestors' properties first, or sorted by name
// (case-insensitive).
QList<TPropInfo> GetPropInfos(const QObject *Instance, TTypeKinds Filter = TTypeKinds::All(),
                              bool SortByName = false);
TPropInfo GetPropInfo(const QObject *Instance, const QString &Name);

// Value access. Ordinals: integers, characters (their code), enumerations
// (the member's value; Booleans 0/1) and sets (the bit mask of members).
qint64 GetOrdProp(const QObject *Instance, const TPropInfo &Prop);
void SetOrdProp(QObject *Instance, const TPropInfo &Prop, qint64 Value);
double GetFloatProp(const QObject *Instance, const TPropInfo &Prop);
void SetFloatProp(QObject *Instance, const TPropInfo &Prop, double Value);
qint64 GetInt64Prop(const QObject *Instance, const TPropInfo &Prop);
void SetInt64Prop(QObject *Instance, const TPropInfo &Prop, qint64 Value);
// Every string kind: QString, WideString, QByteArray (as UTF-8).
QString GetStrProp(const QObject *Instance, const TPropInfo &Prop);
void SetStrProp(QObject *Instance, const TPropInfo &Prop, const QString &Value);
QVariant GetVariantProp(const QObject *Instance, const TPropInfo &Prop);
void SetVariantProp(QObject *Instance, const TPropInfo &Prop, const QVariant &Value);
QObject *GetObjectProp(const QObject *Instance, const TPropInfo &Prop);
void SetObjectProp(QObject *Instance, const TPropInfo &Prop, QObject *Value);
TMethod GetMethodProp(const QObject *Instance, const TPropInfo &Prop);
void SetMethodProp(QObject *Instance, const TPropInfo &Prop, const TMethod &Value);
// True when the object's class has an invokable method (slot, signal or
// Q_INVOKABLE) of that name.
bool HasPublishedMethod(const QObject *Instance, const QString &Name);

// Enumerations: names of members and the member of a name (case-insensitive;
// false when there is none). Booleans use "False"/"True".
QString GetEnumName(const TPropInfo &Prop, qint64 Value);
bool GetEnumValue(const TPropInfo &Prop, const QString &Name, qint64 &Value);
// The n-th member (0 = first) of an enumeration property.
qint64 EnumMemberValue(const TPropInfo &Prop, int Index);

// Sets: the members, lowest ordinal first, as (ordinal, name).
struct TSetMember {
  int Ordinal;
  QString Name;
};
QList<TSetMember> SetMembers(const TPropInfo &Prop);

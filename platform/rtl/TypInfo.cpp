/*
 * Reads and writes the properties of a QObject through descriptors, on top of Qt's meta-object
 * system. GetPropInfos builds the descriptors, and PropertyKind settles the kind of each one once,
 * when it is constructed. The typed getters and setters then pick a conversion by that kind, and
 * every setter ends in WriteOrFail. A write that Qt rejects, or a kind that a function checks and
 * cannot handle, raises EConvertError through PropError. The enumeration and set functions at the
 * end work on the descriptor alone and need no object.
 */
#include "platform/rtl/TypInfo.h"

#include <QMetaMethod>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void PropError(const TPropInfo &Prop, const char *what) {
  throw EConvertError(
      QStringLiteral("Cannot %1 property %2").arg(QLatin1String(what), Prop.Name()));
}

// write() returns false when the value cannot be converted to the property's type, so a read-only
// property and an unsuitable value end in the same error.
void WriteOrFail(QObject *Instance, const TPropInfo &Prop, const QVariant &v) {
  if (!Prop.IsWritable() || !Prop.MetaProperty().write(Instance, v))
    PropError(Prop, "write");
}

// Enumerations and sets are stored in their own integer width.
qint64 RawOrdinal(const QVariant &v) {
  // The bytes are read at the width of the stored type and sign-extended: a one-byte 0xFF comes
  // back as -1, which FromRawOrdinal narrows to 0xFF again.
  const int size = v.metaType().sizeOf();
  const void *p = v.constData();
  switch (size) {
  case 1:
    return *static_cast<const qint8 *>(p);
  case 2:
    return *static_cast<const qint16 *>(p);
  case 4:
    return *static_cast<const qint32 *>(p);
  case 8:
    return *static_cast<const qint64 *>(p);
  default:
    return v.toLongLong();
  }
}

// QVariant(type, &v) copies as many bytes as the type has, so the value is first narrowed into a
// variable of exactly that width.
QVariant FromRawOrdinal(QMetaType type, qint64 value) {
  const int size = type.sizeOf();
  switch (size) {
  case 1: {
    const qint8 v = qint8(value);
    return QVariant(type, &v);
  }
  case 2: {
    const qint16 v = qint16(value);
    return QVariant(type, &v);
  }
  case 4: {
    const qint32 v = qint32(value);
    return QVariant(type, &v);
  }
  default:
    return QVariant(type, &value);
  }
}

} // namespace

TTypeKind PropertyKind(const QMetaProperty &prop) {
  const QMetaType t = prop.metaType();
  // WideString and TMethod get their metatype ids at run time, so they cannot be cases of the
  // switch below.
  if (t == QMetaType::fromType<WideString>())
    return tkWString;
  if (t == QMetaType::fromType<TMethod>())
    return tkMethod;
  // isEnumType() holds for flag types too, so a set must be recognised before an enumeration.
  if (prop.isFlagType())
    return tkSet;
  if (prop.isEnumType())
    return tkEnumeration;
  switch (t.id()) {
  // A Boolean shares tkEnumeration with the real enumerations but has no QMetaEnum, which is why
  // the ordinal and name functions ask IsBoolean() first.
  case QMetaType::Bool:
    return tkEnumeration;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return tkInteger;
  case QMetaType::Char:
    return tkChar;
  case QMetaType::QChar:
    return tkWChar;
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    return tkInt64;
  case QMetaType::Float:
  case QMetaType::Double:
    return tkFloat;
  case QMetaType::QString:
    return tkUString;
  case QMetaType::QByteArray:
    return tkLString;
  case QMetaType::QVariant:
    return tkVariant;
  default:
    break;
  }
  // A QObject pointer carries the IsPointer flag as well, so this test has to come before the
  // plain pointer one.
  if (t.flags() & QMetaType::PointerToQObject)
    return tkClass;
  if (t.flags() & QMetaType::IsPointer)
    return tkPointer;
  return tkUnknown;
}

TPropInfo::TPropInfo(const QMetaProperty &prop) : FProp(prop), FKind(PropertyKind(prop)) {}

TFloatType TPropInfo::FloatType() const {
  return FProp.metaType().id() == QMetaType::Float ? TFloatType::ftSingle : TFloatType::ftDouble;
}

// The declaring class plays no part: an int property Width of one class equals an int property
// width of an unrelated class.
bool TPropInfo::operator==(const TPropInfo &o) const {
  return FProp.metaType() == o.FProp.metaType() &&
         QString::fromLatin1(FProp.name())
                 .compare(QString::fromLatin1(o.FProp.name()), Qt::CaseInsensitive) == 0;
}

QList<TPropInfo> GetPropInfos(const QObject *Instance, TTypeKinds Filter, bool SortByName) {
  QList<TPropInfo> out;
  if (!Instance)
    return out;
  // This is the run-time class, so properties of derived classes are found whatever the static
  // type of Instance. Qt numbers inherited properties first, which gives the ancestors-first
  // order.
  const QMetaObject *mo = Instance->metaObject();
  // QObject's objectName is the component name, not a setting.
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    TPropInfo p(mo->property(i));
    if (Filter.Contains(p.Kind()))
      out.append(p);
  }
  // A stable sort keeps names that differ only in case in declaration order.
  if (SortByName)
    std::stable_sort(out.begin(), out.end(), [](const TPropInfo &a, const TPropInfo &b) {
      return a.Name().compare(b.Name(), Qt::CaseInsensitive) < 0;
    });
  return out;
}

// Builds the whole list on each call and takes the first match. A null object or an unknown name
// gives a descriptor whose IsValid() is false, not an exception.
TPropInfo GetPropInfo(const QObject *Instance, const QString &Name) {
  if (!Instance)
    return TPropInfo();
  for (const TPropInfo &p : GetPropInfos(Instance))
    if (p.Name().compare(Name, Qt::CaseInsensitive) == 0)
      return p;
  return TPropInfo();
}

qint64 GetOrdProp(const QObject *Instance, const TPropInfo &Prop) {
  const QVariant v = Prop.MetaProperty().read(Instance);
  switch (Prop.Kind()) {
  case tkEnumeration:
    if (Prop.IsBoolean())
      return v.toBool() ? 1 : 0;
    return RawOrdinal(v);
  case tkSet:
    return RawOrdinal(v);
  // char may be signed, so the code goes through quint8: byte 0xE9 gives 233, not -23.
  case tkChar:
    return quint8(v.value<char>());
  case tkWChar:
    return v.value<QChar>().unicode();
  case tkInteger:
    if (v.metaType().id() == QMetaType::UInt)
      return v.toUInt();
    return v.toLongLong();
  // 64-bit integers have the kind tkInt64 and end here; they are read with GetInt64Prop.
  default:
    PropError(Prop, "read");
  }
}

void SetOrdProp(QObject *Instance, const TPropInfo &Prop, qint64 Value) {
  switch (Prop.Kind()) {
  case tkEnumeration:
    if (Prop.IsBoolean()) {
      WriteOrFail(Instance, Prop, QVariant(Value != 0));
      return;
    }
    // Other enumerations are written like sets, in their own integer width.
    [[fallthrough]];
  case tkSet:
    WriteOrFail(Instance, Prop, FromRawOrdinal(Prop.PropType(), Value));
    return;
  // Only the low eight bits are kept: 321 is written as 65, the character 'A'.
  case tkChar:
    WriteOrFail(Instance, Prop, QVariant::fromValue(char(Value)));
    return;
  case tkWChar:
    WriteOrFail(Instance, Prop, QVariant::fromValue(QChar(char16_t(Value))));
    return;
  case tkInteger: {
    // Converting to the exact property type first lets a failed conversion raise before the object
    // is touched.
    QVariant v(Value);
    if (!v.convert(Prop.PropType()))
      PropError(Prop, "write");
    WriteOrFail(Instance, Prop, v);
    return;
  }
  default:
    PropError(Prop, "write");
  }
}

double GetFloatProp(const QObject *Instance, const TPropInfo &Prop) {
  // The kind is checked before reading, so an integer property raises here instead of being
  // converted.
  if (Prop.Kind() != tkFloat)
    PropError(Prop, "read");
  const QVariant v = Prop.MetaProperty().read(Instance);
  return Prop.FloatType() == TFloatType::ftSingle ? double(v.toFloat()) : v.toDouble();
}

void SetFloatProp(QObject *Instance, const TPropInfo &Prop, double Value) {
  if (Prop.Kind() != tkFloat)
    PropError(Prop, "write");
  // A single property rounds the value: 0.1 is read back through GetFloatProp as about
  // 0.1000000015.
  WriteOrFail(Instance, Prop,
              Prop.FloatType() == TFloatType::ftSingle ? QVariant(float(Value)) : QVariant(Value));
}

// The kind is not checked; QVariant's conversion decides. An int property reads normally, and a
// value that has no integer form gives 0.
qint64 GetInt64Prop(const QObject *Instance, const TPropInfo &Prop) {
  return Prop.MetaProperty().read(Instance).toLongLong();
}

void SetInt64Prop(QObject *Instance, const TPropInfo &Prop, qint64 Value) {
  QVariant v(Value);
  if (!v.convert(Prop.PropType()))
    PropError(Prop, "write");
  WriteOrFail(Instance, Prop, v);
}

QString GetStrProp(const QObject *Instance, const TPropInfo &Prop) {
  const QVariant v = Prop.MetaProperty().read(Instance);
  switch (Prop.Kind()) {
  case tkWString:
    return v.value<WideString>();
  // PropertyKind does not produce tkString; it is handled here like the byte strings.
  case tkLString:
  case tkString:
    return QString::fromUtf8(v.toByteArray());
  case tkUString:
    return v.toString();
  default:
    PropError(Prop, "read");
  }
}

void SetStrProp(QObject *Instance, const TPropInfo &Prop, const QString &Value) {
  switch (Prop.Kind()) {
  case tkWString:
    // The variant must hold a WideString, the property's own type, so the text is wrapped before
    // it is written.
    WriteOrFail(Instance, Prop, QVariant::fromValue(WideString(Value)));
    return;
  case tkLString:
  case tkString:
    WriteOrFail(Instance, Prop, QVariant(Value.toUtf8()));
    return;
  case tkUString:
    WriteOrFail(Instance, Prop, QVariant(Value));
    return;
  default:
    PropError(Prop, "write");
  }
}

QVariant GetVariantProp(const QObject *Instance, const TPropInfo &Prop) {
  return Prop.MetaProperty().read(Instance);
}

void SetVariantProp(QObject *Instance, const TPropInfo &Prop, const QVariant &Value) {
  WriteOrFail(Instance, Prop, Value);
}

QObject *GetObjectProp(const QObject *Instance, const TPropInfo &Prop) {
  if (Prop.Kind() != tkClass)
    PropError(Prop, "read");
  const QVariant v = Prop.MetaProperty().read(Instance);
  QObject *obj = nullptr;
  // The variant holds a pointer to the property's own class, so the pointer is copied out bit by
  // bit. This relies on moc's rule that QObject comes first among the base classes.
  if (v.metaType().flags() & QMetaType::PointerToQObject)
    std::memcpy(&obj, v.constData(), sizeof obj);
  return obj;
}

void SetObjectProp(QObject *Instance, const TPropInfo &Prop, QObject *Value) {
  if (Prop.Kind() != tkClass)
    PropError(Prop, "write");
  // A null Value skips the class check and clears the reference. The check is also skipped when
  // the pointer type has no known meta-object. An object of the target class itself passes as well
  // as one of a descendant.
  const QMetaObject *target = Prop.PropType().metaObject();
  if (Value && target && !Value->metaObject()->inherits(target))
    PropError(Prop, "write");
  WriteOrFail(Instance, Prop, QVariant(Prop.PropType(), &Value));
}

TMethod GetMethodProp(const QObject *Instance, const TPropInfo &Prop) {
  // A property that does not hold a TMethod gives an unassigned one.
  return Prop.MetaProperty().read(Instance).value<TMethod>();
}

void SetMethodProp(QObject *Instance, const TPropInfo &Prop, const TMethod &Value) {
  WriteOrFail(Instance, Prop, QVariant::fromValue(Value));
}

bool HasPublishedMethod(const QObject *Instance, const QString &Name) {
  if (!Instance || Name.isEmpty())
    return false;
  const QMetaObject *mo = Instance->metaObject();
  // Inherited methods count, including QObject's own such as deleteLater. The name is compared
  // without its signature and, unlike property names, with case.
  for (int i = 0; i < mo->methodCount(); ++i)
    if (QString::fromLatin1(mo->method(i).name()) == Name)
      return true;
  return false;
}

QString GetEnumName(const TPropInfo &Prop, qint64 Value) {
  if (Prop.IsBoolean())
    return Value ? QStringLiteral("True") : QStringLiteral("False");
  const QMetaEnum e = Prop.EnumType();
  // A value without a key is shown as its number, for example "7". Where keys share a value, the
  // first declared one is returned.
  const char *key = e.valueToKey(int(Value));
  return key ? QString::fromLatin1(key) : QString::number(Value);
}

bool GetEnumValue(const TPropInfo &Prop, const QString &Name, qint64 &Value) {
  if (Prop.IsBoolean()) {
    if (Name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
      Value = 0;
      return true;
    }
    if (Name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
      Value = 1;
      return true;
    }
    return false;
  }
  const QMetaEnum e = Prop.EnumType();
  // Only key names are matched, not numbers, and Value stays untouched when the result is false.
  for (int i = 0; i < e.keyCount(); ++i)
    if (Name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) {
      Value = e.value(i);
      return true;
    }
  return false;
}

qint64 EnumMemberValue(const TPropInfo &Prop, int Index) {
  if (Prop.IsBoolean())
    return Index ? 1 : 0;
  const QMetaEnum e = Prop.EnumType();
  // Index is a position, not a value: with the keys A = 1 and B = 5, index 1 gives 5. An index out
  // of range gives 0.
  if (Index < 0 || Index >= e.keyCount())
    return 0;
  return e.value(Index);
}

QList<TSetMember> SetMembers(const TPropInfo &Prop) {
  QList<TSetMember> out;
  const QMetaEnum e = Prop.EnumType();
  for (int i = 0; i < e.keyCount(); ++i) {
    // A single-bit value shares no bit with its predecessor. With the keys 1, 2, 3 and 4, the key
    // 3 is skipped because 3 & 2 is not 0, and 4 becomes ordinal 2.
    const quint32 v = quint32(e.value(i));
    if (v == 0 || (v & (v - 1)) != 0)
      continue; // combinations and the empty value are not members
    int bit = 0;
    while (!(v & (1u << bit)))
      ++bit;
    // Of several keys for the same bit the first declared one names the member, so ordinals are
    // unique in the result.
    if (std::none_of(out.begin(), out.end(),
                     [bit](const TSetMember &m) { return m.Ordinal == bit; }))
      out.append({bit, QString::fromLatin1(e.key(i))});
  }
  std::sort(out.begin(), out.end(),
            [](const TSetMember &a, const TSetMember &b) { return a.Ordinal < b.Ordinal; });
  return out;
}

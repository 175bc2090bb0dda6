/*
 * Compares, combines and converts QVariants by Variant rules, and reads or writes properties of
 * gadget values held in them. Custom types enter themselves in a process-wide registry, which
 * VarCompare, VarBinaryOp and VarAsType consult before they apply the built-in rules. Null and
 * Unassigned are sorted out separately, because they order, propagate and convert differently from
 * ordinary values. Operations that make no sense end in VarInvalidOp and failed conversions in
 * VarCastError, both raising EVariantError.
 */
#include "platform/rtl/Variants.h"

#include <QHash>
#include <QMetaProperty>
#include <QReadWriteLock>

#include <cmath>

namespace {

// Maps metatype ids to type objects it does not own; Lock guards each access to Types.
struct Registry {
  QReadWriteLock Lock;
  QHash<int, const TCustomVariantType *> Types;
};

Registry &TheRegistry() {
  // Created on first use, so type objects with static storage can register in whatever order they
  // are initialised, and the registry outlives them.
  static Registry registry;
  return registry;
}

template <typename T> int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

TVarCompareResult FromSign(int s) {
  return s < 0 ? crLessThan : (s > 0 ? crGreaterThan : crEqual);
}

bool IsIntegral(const QVariant &v) {
  return VarIsOrdinal(v);
}

} // namespace

QVariant Null() {
  // This is a valid QVariant of type std::nullptr_t, so VarIsEmpty is false for it.
  return QVariant::fromValue(nullptr);
}

QVariant Unassigned() {
  return QVariant();
}

bool VarIsNull(const QVariant &v) {
  return v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool VarIsEmpty(const QVariant &v) {
  return !v.isValid();
}

bool VarIsClear(const QVariant &v) {
  return VarIsEmpty(v) || VarIsNull(v);
}

bool VarIsStr(const QVariant &v) {
  const int id = v.metaType().id();
  return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool VarIsOrdinal(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::Bool:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Long:
  case QMetaType::ULong:
    return true;
  default:
    return false;
  }
}

bool VarIsFloat(const QVariant &v) {
  const int id = v.metaType().id();
  return id == QMetaType::Double || id == QMetaType::Float;
}

void VarInvalidOp() {
  throw EVariantError(QStringLiteral("Invalid variant operation"));
}

void VarCastError() {
  throw EVariantError(QStringLiteral("Invalid variant type conversion"));
}

TCustomVariantType::TCustomVariantType(QMetaType type) : FType(type) {
  Registry &r = TheRegistry();
  QWriteLocker lock(&r.Lock);
  // A second type object for the same id replaces the first.
  r.Types.insert(type.id(), this);
}

TCustomVariantType::~TCustomVariantType() {
  Registry &r = TheRegistry();
  QWriteLocker lock(&r.Lock);
  // An object that has been replaced must not withdraw its successor's registration.
  if (r.Types.value(FType.id()) == this)
    r.Types.remove(FType.id());
}

// The default for custom types without operators: whatever the operator, it raises.
void TCustomVariantType::BinaryOp(QVariant &, const QVariant &, TVarOp) const {
  VarInvalidOp();
}

const TCustomVariantType *FindCustomVariantType(int typeId) {
  Registry &r = TheRegistry();
  // The lock covers the lookup only, so the type object must stay alive for as long as the caller
  // uses the pointer.
  QReadLocker lock(&r.Lock);
  return r.Types.value(typeId, nullptr);
}

TVarCompareResult VarCompare(const QVariant &left, const QVariant &right) {
  // Null and Unassigned count alike here: they equal each other and are below everything else.
  // Later steps therefore see only real values, custom types included.
  const bool lClear = VarIsClear(left), rClear = VarIsClear(right);
  if (lClear || rClear)
    return lClear && rClear ? crEqual : (lClear ? crLessThan : crGreaterThan);
  // When both sides are of different custom types, the left one decides. The operands keep their
  // places, so the result needs no reversal.
  if (const TCustomVariantType *t = FindCustomVariantType(left.metaType().id())) {
    if (right.metaType() == left.metaType())
      return t->Compare(left, right);
    return t->Compare(left, t->Cast(right));
  }
  if (const TCustomVariantType *t = FindCustomVariantType(right.metaType().id()))
    return t->Compare(t->Cast(left), right);
  const bool lNum = VarIsOrdinal(left) || VarIsFloat(left);
  const bool rNum = VarIsOrdinal(right) || VarIsFloat(right);
  if (lNum && rNum) {
    // Integers are not compared as doubles, which are exact only up to 2^53: 9007199254740993
    // would equal 9007199254740992.
    if (IsIntegral(left) && IsIntegral(right)) {
      if (left.metaType().id() == QMetaType::ULongLong ||
          right.metaType().id() == QMetaType::ULongLong)
        return FromSign(Sign(left.toULongLong(), right.toULongLong()));
      return FromSign(Sign(left.toLongLong(), right.toLongLong()));
    }
    return FromSign(Sign(left.toDouble(), right.toDouble()));
  }
  // Two texts compare character by character even if they look like numbers, so "10" is below "9".
  if (VarIsStr(left) && VarIsStr(right))
    return FromSign(left.toString().compare(right.toString()));
  // Against a number the text is parsed instead: 10 compared with " 9 " gives crGreaterThan.
  // Parsing uses the C locale, so "1,5" raises.
  if (lNum && VarIsStr(right)) {
    bool ok = false;
    const double r = right.toString().trimmed().toDouble(&ok);
    if (!ok)
      VarCastError();
    return FromSign(Sign(left.toDouble(), r));
  }
  if (VarIsStr(left) && rNum) {
    bool ok = false;
    const double l = left.toString().trimmed().toDouble(&ok);
    if (!ok)
      VarCastError();
    return FromSign(Sign(l, right.toDouble()));
  }
  // Other types are left to Qt's ordering; a pair that Qt cannot order raises below.
  const QPartialOrdering order = QVariant::compare(left, right);
  if (order == QPartialOrdering::Less)
    return crLessThan;
  if (order == QPartialOrdering::Greater)
    return crGreaterThan;
  if (order == QPartialOrdering::Equivalent)
    return crEqual;
  VarCastError();
}

QVariant VarBinaryOp(const QVariant &left, const QVariant &right, TVarOp op) {
  // Null is handled before the custom types, so their Cast and BinaryOp do not get a Null operand
  // from here.
  if (VarIsNull(left) || VarIsNull(right))
    return Null();
  if (const TCustomVariantType *t = FindCustomVariantType(left.metaType().id())) {
    // BinaryOp changes its first argument in place, so it works on a copy of left.
    QVariant result = left;
    t->BinaryOp(result, right.metaType() == left.metaType() ? right : t->Cast(right), op);
    return result;
  }
  if (const TCustomVariantType *t = FindCustomVariantType(right.metaType().id())) {
    QVariant result = t->Cast(left);
    t->BinaryOp(result, right, op);
    return result;
  }
  if (op == opAdd && VarIsStr(left) && VarIsStr(right))
    return left.toString() + right.toString();
  // Unassigned counts as zero: Unassigned + 5 gives 5. A text paired with a number is refused,
  // even for opAdd.
  const bool lNum = VarIsOrdinal(left) || VarIsFloat(left) || VarIsEmpty(left);
  const bool rNum = VarIsOrdinal(right) || VarIsFloat(right) || VarIsEmpty(right);
  if (!lNum || !rNum)
    VarInvalidOp();
  if ((VarIsOrdinal(left) || VarIsEmpty(left)) && (VarIsOrdinal(right) || VarIsEmpty(right))) {
    // Operands of every integer width, and Booleans as 0 or 1, are widened to 64 bits, so the
    // integer results are qint64.
    const qint64 a = left.toLongLong(), b = right.toLongLong();
    switch (op) {
    case opAdd:
      return a + b;
    case opSubtract:
      return a - b;
    case opMultiply:
      return a * b;
    // Division of integers gives a double, 7 / 2 = 3.5, while opIntDivide truncates toward zero: 7
    // gives 3 and -7 gives -3. The remainder takes the sign of the left operand.
    case opDivide:
      if (b == 0)
        throw EVariantError(QStringLiteral("Division by zero"));
      return double(a) / double(b);
    case opIntDivide:
      if (b == 0)
        throw EVariantError(QStringLiteral("Division by zero"));
      return a / b;
    case opModulus:
      if (b == 0)
        throw EVariantError(QStringLiteral("Division by zero"));
      return a % b;
    // The mask keeps the count within 0 to 63, as C++ requires for 64 bits; a count of 65 shifts
    // by 1.
    case opShiftLeft:
      return a << (b & 63);
    case opShiftRight:
      return a >> (b & 63);
    case opAnd:
      return a & b;
    case opOr:
      return a | b;
    case opXor:
      return a ^ b;
    }
  }
  // Reached when at least one side is a float. Integer-only operators raise here, even for whole
  // values such as 7.0.
  const double a = left.toDouble(), b = right.toDouble();
  switch (op) {
  case opAdd:
    return a + b;
  case opSubtract:
    return a - b;
  case opMultiply:
    return a * b;
  case opDivide:
    if (b == 0)
      throw EVariantError(QStringLiteral("Division by zero"));
    return a / b;
  default:
    VarInvalidOp();
  }
}

QVariant VarAsType(const QVariant &v, int typeId) {
  // A value that already has the type is returned first, so Null asked for as Null does not reach
  // the test that rejects it below.
  if (v.metaType().id() == typeId)
    return v;
  // The source's custom type takes precedence over the target's. A custom target also receives
  // Null and Unassigned, and its Cast decides what they become.
  if (const TCustomVariantType *t = FindCustomVariantType(v.metaType().id()))
    return t->CastTo(v, QMetaType(typeId));
  if (const TCustomVariantType *t = FindCustomVariantType(typeId))
    return t->Cast(v);
  if (typeId == QMetaType::fromType<std::nullptr_t>().id())
    return Null();
  QVariant r = v;
  // Null and Unassigned are refused here instead of turning into a default such as 0 or an empty
  // text.
  if (VarIsClear(v) || !r.convert(QMetaType(typeId)))
    VarCastError();
  return r;
}

QVariant VarGetProperty(const QVariant &v, const char *name) {
  const QMetaObject *mo = v.metaType().metaObject();
  // Pointers to QObject classes have a meta-object too, but readOnGadget needs the address of a
  // gadget value, so the flag is tested as well.
  if (!mo || (v.metaType().flags() & QMetaType::IsGadget) == 0)
    VarInvalidOp();
  const int index = mo->indexOfProperty(name);
  if (index < 0)
    VarInvalidOp();
  return mo->property(index).readOnGadget(v.constData());
}

void VarSetProperty(QVariant &v, const char *name, const QVariant &value) {
  const QMetaObject *mo = v.metaType().metaObject();
  if (!mo || (v.metaType().flags() & QMetaType::IsGadget) == 0)
    VarInvalidOp();
  const int index = mo->indexOfProperty(name);
  if (index < 0)
    VarInvalidOp();
  const QMetaProperty prop = mo->property(index);
  // Tested before data() is called, so a refused write leaves the shared value undetached.
  if (!prop.isWritable())
    VarInvalidOp();
  // data() detaches, so other copies of the Variant keep their value.
  prop.writeOnGadget(v.data(), value);
}

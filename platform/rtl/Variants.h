#pragma once

// Variant rules on top of QVariant: Null and Unassigned, the comparison that
// orders Null below every other value, binary operators, casts, late-bound
// property access, and custom Variant types. A custom type is a registered
// QMetaType (usually a Q_GADGET value class) plus one TCustomVariantType
// object that tells how it casts, compares and combines with other values.

#include "platform/rtl/SysUtils.h"

#include <QMetaType>
#include <QVariant>

class EVariantError : public Exception {
public:
  using Exception::Exception;
};

enum TVarCompareResult { crLessThan, crEqual, crGreaterThan };

enum TVarOp {
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opIntDivide,
  opModulus,
  opShiftLeft,
  opShiftRight,
  opAnd,
  opOr,
  opXor
};

// Null is a QVariant holding std::nullptr_t; Unassigned (empty) is an
// invalid QVariant.
QVariant Null();
QVariant Unassigned();
bool VarIsNull(const QVariant &v);
bool VarIsEmpty(const QVariant &v);
// Null or Unassigned.
bool VarIsClear(const QVariant &v);
bool VarIsStr(const QVariant &v);
// Integers of every width and Booleans.
bool VarIsOrdinal(const QVariant &v);
bool VarIsFloat(const QVariant &v);

// EVariantError "Invalid variant operation" / "Invalid variant type conversion".
[[noreturn]] void VarInvalidOp();
[[noreturn]] void VarCastError();

class TCustomVariantType {
public:
  // Registers the type for its metatype id; the destructor withdraws it.
  explicit TCustomVariantType(QMetaType type);
  virtual ~TCustomVariantType();
  TCustomVariantType(const TCustomVariantType &) = delete;
  TCustomVariantType &operator=(const TCustomVariantType &) = delete;

  int VarType() const { return FType.id(); }
  QMetaType MetaType() const { return FType; }

  // A value of this type made from a Variant of another type.
  virtual QVariant Cast(const QVariant &source) const = 0;
  // A value of this type turned into the target type.
  virtual QVariant CastTo(const QVariant &source, QMetaType target) const = 0;
  // left := left op right; right is already of this type.
  virtual void BinaryOp(QVariant &left, const QVariant &right, TVarOp op) const;
  // Both are of this type.
  virtual TVarCompareResult Compare(const QVariant &left, const QVariant &right) const = 0;

private:
  QMetaType FType;
};

// The custom type registered for the metatype id, or nullptr.
const TCustomVariantType *FindCustomVariantType(int typeId);

// Null equals Null only and is below every other value. A custom type on
// either side casts the other side to itself first. Numbers compare as
// numbers, texts as texts; anything else raises "Invalid variant type
// conversion".
TVarCompareResult VarCompare(const QVariant &left, const QVariant &right);
// The result of left op right; Null on either side gives Null.
QVariant VarBinaryOp(const QVariant &left, const QVariant &right, TVarOp op);
// The value as the given type; raises "Invalid variant type conversion".
QVariant VarAsType(const QVariant &v, int typeId);

// Late-bound access to a published property of a gadget value held by the
// Variant; an unknown name raises "Invalid variant operation".
QVariant VarGetProperty(const QVariant &v, const char *name);
void VarSetProperty(QVariant &v, const char *name, const QVariant &value);

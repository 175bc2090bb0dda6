/*
 * Exercises property access by name and descriptor on a small class whose Qt properties range over
 * integers, enumerations, sets, floats, strings, objects and methods. The first test reads the
 * list of descriptors and checks order, kinds and float types. The second fetches descriptors by
 * name, passes them with the object to the Get and Set functions, and checks most results through
 * the class's own getters. An object of the wrong class, or a property without a setter, has to
 * raise EConvertError.
 */
#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

// Q_OBJECT in a source file needs the moc include at the end of that file; without it the class's
// meta-object is undefined and the test does not link.
class TKinds : public TPersistent {
  Q_OBJECT
public:
  enum TColor { clRed = 0, clGreen = 1, clBlue = 2 };
  Q_ENUM(TColor)
  enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 8, fsAll = 11 };
  // fsAll is 1 + 2 + 8 = 11, so the flags have four names but only three single bits.
  Q_DECLARE_FLAGS(TStyles, TStyle)
  Q_FLAG(TStyles)

private:
  // The order of these declarations is itself tested: adding or moving a property changes the
  // expected name and kind lists.
  Q_PROPERTY(int I READ I WRITE SetI)
  Q_PROPERTY(TColor Color READ Color WRITE SetColor)
  Q_PROPERTY(TStyles Style READ Style WRITE SetStyle)
  Q_PROPERTY(bool B READ B WRITE SetB)
  Q_PROPERTY(float F READ F WRITE SetF)
  Q_PROPERTY(double D READ D WRITE SetD)
  Q_PROPERTY(QString S READ S WRITE SetS)
  Q_PROPERTY(WideString W READ W WRITE SetW)
  Q_PROPERTY(qint64 L READ L WRITE SetL)
  Q_PROPERTY(TStringList *List READ List WRITE SetList)
  Q_PROPERTY(QChar C READ C)
  Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
  int I() const { return FI; }
  void SetI(int v) { FI = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TStyles Style() const { return FStyle; }
  void SetStyle(TStyles v) { FStyle = v; }
  bool B() const { return FB; }
  void SetB(bool v) { FB = v; }
  float F() const { return FF; }
  void SetF(float v) { FF = v; }
  double D() const { return FD; }
  void SetD(double v) { FD = v; }
  QString S() const { return FS; }
  void SetS(const QString &v) { FS = v; }
  WideString W() const { return FW; }
  void SetW(const WideString &v) { FW = v; }
  qint64 L() const { return FL; }
  void SetL(qint64 v) { FL = v; }
  TStringList *List() const { return FList; }
  void SetList(TStringList *v) { FList = v; }
  // The one property without WRITE and without a field; it supplies the read-only case.
  QChar C() const { return QLatin1Char('c'); }
  TMethod OnClick() const { return FOnClick; }
  void SetOnClick(const TMethod &v) { FOnClick = v; }

public Q_SLOTS:
  // The body can stay empty because only the name is looked up; being a slot puts it into the
  // meta-object.
  void ButtonClick() {}

private:
  int FI = 0;
  TColor FColor = clRed;
  TStyles FStyle;
  bool FB = false;
  float FF = 0;
  double FD = 0;
  QString FS;
  WideString FW;
  qint64 FL = 0;
  TStringList *FList = nullptr;
  TMethod FOnClick;
};

} // namespace

TEST(TypInfo, PropertiesInDeclarationOrderWithTheirKinds) {
  TKinds k;
  const QList<TPropInfo> props = GetPropInfos(&k);
  QStringList names;
  QList<TTypeKind> kinds;
  for (const TPropInfo &p : props) {
    names << p.Name();
    kinds << p.Kind();
  }
  EXPECT_EQ(names, QStringList({"I", "Color", "Style", "B", "F", "D", "S", "W", "L", "List", "C",
                                "OnClick"}));
  // A bool reports as an enumeration, and float and double share tkFloat, so only FloatType tells
  // those two apart.
  EXPECT_EQ(kinds,
            QList<TTypeKind>({tkInteger, tkEnumeration, tkSet, tkEnumeration, tkFloat, tkFloat,
                              tkUString, tkWString, tkInt64, tkClass, tkWChar, tkMethod}));
  EXPECT_EQ(props.at(4).FloatType(), TFloatType::ftSingle);
  EXPECT_EQ(props.at(5).FloatType(), TFloatType::ftDouble);
  EXPECT_FALSE(props.at(10).IsWritable());
  EXPECT_EQ(GetPropInfos(&k, {tkFloat}, true).size(), 2);
  const QList<TPropInfo> sorted = GetPropInfos(&k, TTypeKinds::All(), true);
  // Sorting by name puts B first, where declaration order would give I.
  EXPECT_EQ(sorted.first().Name(), QStringLiteral("B"));
}

TEST(TypInfo, ValuesThroughTheDescriptors) {
  TKinds k;
  // The lower-case name has to find Color: the lookup ignores case, as the one for enumeration
  // names below does.
  const TPropInfo color = GetPropInfo(&k, QStringLiteral("color"));
  qint64 v = -1;
  EXPECT_TRUE(GetEnumValue(color, QStringLiteral("CLBLUE"), v));
  EXPECT_EQ(v, 2);
  // A failed lookup must leave v at 2, since v is written to the property next and clBlue is
  // expected.
  EXPECT_FALSE(GetEnumValue(color, QStringLiteral("clPink"), v));
  SetOrdProp(&k, color, v);
  EXPECT_EQ(k.Color(), TKinds::clBlue);
  EXPECT_EQ(GetEnumName(color, GetOrdProp(&k, color)), QStringLiteral("clBlue"));
  EXPECT_EQ(EnumMemberValue(color, 1), 1);

  const TPropInfo style = GetPropInfo(&k, QStringLiteral("Style"));
  const QList<TSetMember> members = SetMembers(style);
  ASSERT_EQ(members.size(), 3); // fsAll is a combination, not a member
  // The ordinal is the bit number, not the value: fsUnderline is 8 = 1 << 3, which gives 3.
  EXPECT_EQ(members.at(2).Ordinal, 3);
  EXPECT_EQ(members.at(2).Name, QStringLiteral("fsUnderline"));
  // As an ordinal a set is its bit mask: 9 = 1 + 8, fsBold with fsUnderline.
  SetOrdProp(&k, style, 9);
  EXPECT_EQ(k.Style(), TKinds::TStyles(TKinds::fsBold | TKinds::fsUnderline));
  EXPECT_EQ(GetOrdProp(&k, style), 9);

  const TPropInfo b = GetPropInfo(&k, QStringLiteral("B"));
  EXPECT_TRUE(b.IsBoolean());
  EXPECT_TRUE(GetEnumValue(b, QStringLiteral("true"), v));
  SetOrdProp(&k, b, v);
  EXPECT_TRUE(k.B());
  EXPECT_EQ(GetEnumName(b, 0), QStringLiteral("False"));

  SetFloatProp(&k, GetPropInfo(&k, QStringLiteral("F")), 0.1);
  EXPECT_FLOAT_EQ(k.F(), 0.1f);
  SetStrProp(&k, GetPropInfo(&k, QStringLiteral("W")), QStringLiteral("ωide"));
  EXPECT_EQ(QString(k.W()), QStringLiteral("ωide"));
  // The class stores just the pointer and never deletes it, so a list on the stack will do.
  TStringList list;
  SetObjectProp(&k, GetPropInfo(&k, QStringLiteral("List")), &list);
  EXPECT_EQ(GetObjectProp(&k, GetPropInfo(&k, QStringLiteral("List"))), &list);
  TPersistent wrongType;
  EXPECT_THROW(SetObjectProp(&k, GetPropInfo(&k, QStringLiteral("List")), &wrongType),
               EConvertError);
  EXPECT_THROW(SetOrdProp(&k, GetPropInfo(&k, QStringLiteral("C")), 'x'), EConvertError);
  EXPECT_TRUE(HasPublishedMethod(&k, QStringLiteral("ButtonClick")));
  EXPECT_FALSE(HasPublishedMethod(&k, QStringLiteral("Nothing")));
  SetMethodProp(&k, GetPropInfo(&k, QStringLiteral("OnClick")),
                TMethod{&k, QStringLiteral("ButtonClick")});
  EXPECT_TRUE(k.OnClick().IsAssigned());
}

#include "TypInfoTest.moc"

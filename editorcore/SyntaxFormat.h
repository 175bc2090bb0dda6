#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QFlags>
#include <QObject>
#include <QString>

// The analyzer's style records: how the tokens of one kind are drawn. A
// style may set a whole font, only font attributes, only the text colour or
// only the background, and may draw lines on the four sides of its text. The
// editor turns what a QScintilla style cannot draw (wavy, dotted and double
// lines, borders) into indicators.
namespace SyntaxFormatTypes {
Q_NAMESPACE

// What a style changes: the whole font, bold/italic/underline/strike-out,
// the text colour, or the background only.
enum TFormatType { ftCustomFont, ftFontAttr, ftColor, ftBackGround };
Q_ENUM_NS(TFormatType)

enum TBorderLineType { blNone, blSolid, blDash, blDot, blSolid2, blWavyLine, blDouble };
Q_ENUM_NS(TBorderLineType)

// The font attributes a ftFontAttr style sets.
enum TFormatFlag { ffBold = 0x1, ffItalic = 0x2, ffUnderline = 0x4, ffStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFormatFlags, TFormatFlag)
Q_FLAG_NS(TFormatFlags)

} // namespace SyntaxFormatTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(SyntaxFormatTypes::TFormatFlags)

using namespace SyntaxFormatTypes;

class TSyntaxFormat : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayNameText)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(SyntaxFormatTypes::TFormatType FormatType READ FormatType WRITE SetFormatType)
  Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
  Q_PROPERTY(int BgColor READ BgColor WRITE SetBgColor)
  Q_PROPERTY(SyntaxFormatTypes::TFormatFlags FormatFlags READ FormatFlags WRITE SetFormatFlags)
  Q_PROPERTY(
      SyntaxFormatTypes::TBorderLineType BorderTypeLeft READ BorderTypeLeft WRITE SetBorderTypeLeft)
  Q_PROPERTY(
      SyntaxFormatTypes::TBorderLineType BorderTypeTop READ BorderTypeTop WRITE SetBorderTypeTop)
  Q_PROPERTY(SyntaxFormatTypes::TBorderLineType BorderTypeRight READ BorderTypeRight WRITE
                 SetBorderTypeRight)
  Q_PROPERTY(SyntaxFormatTypes::TBorderLineType BorderTypeBottom READ BorderTypeBottom WRITE
                 SetBorderTypeBottom)
  Q_PROPERTY(int BorderColorLeft READ BorderColorLeft WRITE SetBorderColorLeft)
  Q_PROPERTY(int BorderColorTop READ BorderColorTop WRITE SetBorderColorTop)
  Q_PROPERTY(int BorderColorRight READ BorderColorRight WRITE SetBorderColorRight)
  Q_PROPERTY(int BorderColorBottom READ BorderColorBottom WRITE SetBorderColorBottom)
  Q_PROPERTY(bool MultiLineBorder READ MultiLineBorder WRITE SetMultiLineBorder)
public:
  explicit TSyntaxFormat(TCollection *Collection = nullptr);

  // Copies another style (the display name included); any other source is
  // asked to assign itself to this style.
  void Assign(TPersistent *Source) override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TFormatType FormatType() const { return FFormatType; }
  void SetFormatType(TFormatType Value) { FFormatType = Value; }
  // Name, size, style and text colour of the style's font.
  TFont *Font() const { return FFont; }
  void SetFont(TFont *Value) { FFont->Assign(Value); }
  TColor BgColor() const { return FBgColor; }
  void SetBgColor(TColor Value) { FBgColor = Value; }
  TFormatFlags FormatFlags() const { return FFormatFlags; }
  void SetFormatFlags(TFormatFlags Value) { FFormatFlags = Value; }
  TBorderLineType BorderTypeLeft() const { return FBorderType[0]; }
  void SetBorderTypeLeft(TBorderLineType Value) { FBorderType[0] = Value; }
  TBorderLineType BorderTypeTop() const { return FBorderType[1]; }
  void SetBorderTypeTop(TBorderLineType Value) { FBorderType[1] = Value; }
  TBorderLineType BorderTypeRight() const { return FBorderType[2]; }
  void SetBorderTypeRight(TBorderLineType Value) { FBorderType[2] = Value; }
  TBorderLineType BorderTypeBottom() const { return FBorderType[3]; }
  void SetBorderTypeBottom(TBorderLineType Value) { FBorderType[3] = Value; }
  TColor BorderColorLeft() const { return FBorderColor[0]; }
  void SetBorderColorLeft(TColor Value) { FBorderColor[0] = Value; }
  TColor BorderColorTop() const { return FBorderColor[1]; }
  void SetBorderColorTop(TColor Value) { FBorderColor[1] = Value; }
  TColor BorderColorRight() const { return FBorderColor[2]; }
  void SetBorderColorRight(TColor Value) { FBorderColor[2] = Value; }
  TColor BorderColorBottom() const { return FBorderColor[3]; }
  void SetBorderColorBottom(TColor Value) { FBorderColor[3] = Value; }
  // The border is drawn around the whole range of lines, not per line.
  bool MultiLineBorder() const { return FMultiLineBorder; }
  void SetMultiLineBorder(bool Value) { FMultiLineBorder = Value; }

protected:
  QString GetDisplayName() const override { return FDisplayName; }
  void SetDisplayName(const QString &Value) override { FDisplayName = Value; }

private:
  QString FDisplayName;
  bool FEnabled = true;
  TFormatType FFormatType = ftCustomFont;
  TFont *FFont;
  TColor FBgColor = Graphics::clNone;
  TFormatFlags FFormatFlags;
  TBorderLineType FBorderType[4] = {blNone, blNone, blNone, blNone};
  TColor FBorderColor[4] = {Graphics::clNone, Graphics::clNone, Graphics::clNone, Graphics::clNone};
  bool FMultiLineBorder = false;
};

// The analyzer's list of styles, found by display name.
class TStylesCollection : public TCollection {
  Q_OBJECT
public:
  explicit TStylesCollection(QObject *parent = nullptr);
  TSyntaxFormat *Add() { return static_cast<TSyntaxFormat *>(TCollection::Add()); }
  TSyntaxFormat *GetItem(int Index) const { return static_cast<TSyntaxFormat *>(Items(Index)); }
  // The first style of that display name (letter case counts); nullptr when
  // none has it.
  TSyntaxFormat *StyleByName(const QString &Name) const;

protected:
  TStylesCollection(TCollectionItemClass ItemClass, QObject *parent);
};

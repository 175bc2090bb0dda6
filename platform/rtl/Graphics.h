#pragma once

#include "platform/rtl/Classes.h"

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

// Colours and fonts as the settings keep them. A colour is a 32-bit number
// with red in the low byte and blue in the third (0x00BBGGRR); a number with
// the high bit set names a system colour by its index (0x80000000 | index),
// which only the window layer can turn into RGB (SetSysColorResolver); two
// special values mean "no colour" and "the control's default". Stored
// settings hold these numbers, so they stay as they are.
using TColor = qint32;

// The constants are qualified (Graphics::clNone): their short names are
// used by other enumerations of the program.
namespace Graphics {
Q_NAMESPACE

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;

// System colours by index.
inline constexpr TColor SysColor(int Index) {
  return TColor(0x80000000u | quint32(Index));
}
inline constexpr TColor clScrollBar = SysColor(0);
inline constexpr TColor clBackground = SysColor(1);
inline constexpr TColor clActiveCaption = SysColor(2);
inline constexpr TColor clInactiveCaption = SysColor(3);
inline constexpr TColor clMenu = SysColor(4);
inline constexpr TColor clWindow = SysColor(5);
inline constexpr TColor clWindowFrame = SysColor(6);
inline constexpr TColor clMenuText = SysColor(7);
inline constexpr TColor clWindowText = SysColor(8);
inline constexpr TColor clCaptionText = SysColor(9);
inline constexpr TColor clActiveBorder = SysColor(10);
inline constexpr TColor clInactiveBorder = SysColor(11);
inline constexpr TColor clAppWorkSpace = SysColor(12);
inline constexpr TColor clHighlight = SysColor(13);
inline constexpr TColor clHighlightText = SysColor(14);
inline constexpr TColor clBtnFace = SysColor(15);
inline constexpr TColor clBtnShadow = SysColor(16);
inline constexpr TColor clGrayText = SysColor(17);
inline constexpr TColor clBtnText = SysColor(18);
inline constexpr TColor clInactiveCaptionText = SysColor(19);
inline constexpr TColor clBtnHighlight = SysColor(20);
inline constexpr TColor cl3DDkShadow = SysColor(21);
inline constexpr TColor cl3DLight = SysColor(22);
inline constexpr TColor clInfoText = SysColor(23);
inline constexpr TColor clInfoBk = SysColor(24);
inline constexpr TColor clHotLight = SysColor(26);
inline constexpr TColor clGradientActiveCaption = SysColor(27);
inline constexpr TColor clGradientInactiveCaption = SysColor(28);
inline constexpr TColor clMenuHighlight = SysColor(29);
inline constexpr TColor clMenuBar = SysColor(30);
inline constexpr int SysColorCount = 31;

} // namespace Graphics

Q_DECLARE_OPERATORS_FOR_FLAGS(Graphics::TFontStyles)

using Graphics::fpDefault;
using Graphics::fpFixed;
using Graphics::fpVariable;
using Graphics::fsBold;
using Graphics::fsItalic;
using Graphics::fsStrikeOut;
using Graphics::fsUnderline;
using Graphics::TFontPitch;
using Graphics::TFontStyle;
using Graphics::TFontStyles;

inline constexpr TColor RGB(int R, int G, int B) {
  return TColor((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}
inline constexpr int GetRValue(TColor C) {
  return C & 0xFF;
}
inline constexpr int GetGValue(TColor C) {
  return (C >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor C) {
  return (C >> 16) & 0xFF;
}
inline constexpr bool IsSysColor(TColor C) {
  return C < 0;
}

// Answers the RGB value (0x00BBGGRR) of a system colour index. The window
// layer installs one that reads the active palette; without it a fixed
// table of the classic light desktop colours answers.
using TSysColorResolver = std::function<TColor(int Index)>;
void SetSysColorResolver(const TSysColorResolver &Resolver);
TColor GetSysColor(int Index);
// A system colour becomes its RGB value, the other values stay.
TColor ColorToRGB(TColor Color);
// The same with the classic light desktop colours, whatever palette the
// program shows.
TColor DesktopColorToRGB(TColor Color);

// A font as settings describe it: name, size in points (Height is the
// matching negative pixel height at 96 pixels per inch; both are stored, the
// one written last wins), style, colour, character set and pitch.
class TFont : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(Graphics::TFontPitch Pitch READ Pitch WRITE SetPitch)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(Graphics::TFontStyles Style READ Style WRITE SetStyle)
public:
  explicit TFont(QObject *parent = nullptr);

  void Assign(TPersistent *Source) override;

  int Charset() const { return FCharset; }
  void SetCharset(int Value) { FCharset = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value) { FPitch = Value; }
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }

private:
  int FCharset = 1; // the default character set
  TColor FColor = Graphics::clWindowText;
  int FHeight = -11;
  QString FName = QStringLiteral("Tahoma");
  TFontPitch FPitch = fpDefault;
  TFontStyles FStyle;
};

// A rectangle with exclusive right and bottom edges (as the diagram's stored
// coordinates use them).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr QPoint TopLeft() const { return QPoint(Left, Top); }
  constexpr QPoint BottomRight() const { return QPoint(Right, Bottom); }
  // Empty as the platform's IsRectEmpty: no width or no height.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Left and top edges inside, right and bottom outside.
  constexpr bool Contains(QPoint p) const {
    return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom;
  }
  constexpr TRect Offset(int dx, int dy) const {
    return TRect(Left + dx, Top + dy, Right + dx, Bottom + dy);
  }
  constexpr TRect Offset(QPoint d) const { return Offset(d.x(), d.y()); }
  constexpr TRect Inflate(int dx, int dy) const {
    return TRect(Left - dx, Top - dy, Right + dx, Bottom + dy);
  }
  // The intersection; an empty rectangle when they do not meet.
  TRect Intersected(const TRect &o) const;
  // The union of two rectangles; an empty one adds nothing.
  TRect United(const TRect &o) const;
  bool Intersects(const TRect &o) const { return !Intersected(o).IsEmpty(); }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect FromQRect(const QRect &r) {
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  }

  friend constexpr bool operator==(const TRect &a, const TRect &b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
  }
};

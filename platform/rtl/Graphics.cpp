#include "platform/rtl/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

TSysColorResolver &Resolver() {
  static TSysColorResolver resolver;
  return resolver;
}

// The classic light desktop colours, by system colour index.
constexpr TColor kDefaultSysColors[Graphics::SysColorCount] = {
    RGB(0xC8, 0xC8, 0xC8), // scroll bar
    RGB(0x00, 0x00, 0x00), // desktop
    RGB(0x99, 0xB4, 0xD1), // active caption
    RGB(0xBF, 0xCD, 0xDB), // inactive caption
    RGB(0xF0, 0xF0, 0xF0), // menu
    RGB(0xFF, 0xFF, 0xFF), // window
    RGB(0x64, 0x64, 0x64), // window frame
    RGB(0x00, 0x00, 0x00), // menu text
    RGB(0x00, 0x00, 0x00), // window text
    RGB(0x00, 0x00, 0x00), // caption text
    RGB(0xB4, 0xB4, 0xB4), // active border
    RGB(0xF4, 0xF7, 0xFC), // inactive border
    RGB(0xAB, 0xAB, 0xAB), // application work space
    RGB(0x00, 0x78, 0xD7), // highlight
    RGB(0xFF, 0xFF, 0xFF), // highlight text
    RGB(0xF0, 0xF0, 0xF0), // button face
    RGB(0xA0, 0xA0, 0xA0), // button shadow
    RGB(0x6D, 0x6D, 0x6D), // gray text
    RGB(0x00, 0x00, 0x00), // button text
    RGB(0x00, 0x00, 0x00), // inactive caption text
    RGB(0xFF, 0xFF, 0xFF), // button highlight
    RGB(0x69, 0x69, 0x69), // 3D dark shadow
    RGB(0xE3, 0xE3, 0xE3), // 3D light
    RGB(0x00, 0x00, 0x00), // info text
    RGB(0xFF, 0xFF, 0xE1), // info background
    RGB(0x00, 0x00, 0x00), // (unused index)
    RGB(0x00, 0x66, 0xCC), // hot light
    RGB(0xB9, 0xD1, 0xEA), // gradient active caption
    RGB(0xD7, 0xE4, 0xF2), // gradient inactive caption
    RGB(0x33, 0x99, 0xFF), // menu highlight
    RGB(0xF0, 0xF0, 0xF0), // menu bar
};

int MulDivRound(int Number, int Numerator, int Denominator) {
  return int(std::lround(double(Number) * Numerator / Denominator));
}

} // namespace

void SetSysColorResolver(const TSysColorResolver &Resolver_) {
  Resolver() = Resolver_;
}

TColor GetSysColor(int Index) {
  if (Resolver())
    return Resolver()(Index) & 0xFFFFFF;
  if (Index < 0 || Index >= Graphics::SysColorCount)
    return Graphics::clBlack;
  return kDefaultSysColors[Index];
}

TColor ColorToRGB(TColor Color) {
  return IsSysColor(Color) ? GetSysColor(Color & 0xFF) : Color;
}

TColor DesktopColorToRGB(TColor Color) {
  if (!IsSysColor(Color))
    return Color;
  const int index = Color & 0xFF;
  return index < Graphics::SysColorCount ? kDefaultSysColors[index] : Graphics::clBlack;
}

TFont::TFont(QObject *parent) : TPersistent(parent) {}

void TFont::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TFont *>(Source)) {
    FCharset = other->FCharset;
    FColor = other->FColor;
    FHeight = other->FHeight;
    FName = other->FName;
    FPitch = other->FPitch;
    FStyle = other->FStyle;
    return;
  }
  TPersistent::Assign(Source);
}

int TFont::Size() const {
  return -MulDivRound(FHeight, 72, 96);
}

void TFont::SetSize(int Value) {
  FHeight = -MulDivRound(Value, 96, 72);
}

TRect TRect::Intersected(const TRect &o) const {
  TRect r(std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
          std::min(Bottom, o.Bottom));
  return r.IsEmpty() ? TRect() : r;
}

TRect TRect::United(const TRect &o) const {
  // Inverted rectangles (no points at all) add nothing; a line's flat box does.
  const bool noThis = Right < Left || Bottom < Top;
  const bool noOther = o.Right < o.Left || o.Bottom < o.Top;
  if (noOther)
    return *this;
  if (noThis)
    return o;
  return TRect(std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right),
               std::max(Bottom, o.Bottom));
}

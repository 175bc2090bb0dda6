#include "platform/ui/SkinController.h"

#include "platform/ui/ReadableColour.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

TSkinStyle::TSkinStyle(bool dark)
    : TSkinStyle(dark, dark ? TSkinController::DarkPalette() : TSkinController::LightPalette()) {}

TSkinStyle::TSkinStyle(bool dark, const QPalette &palette)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), FDark(dark),
      FPalette(palette) {}

QPalette TSkinStyle::standardPalette() const {
  return FPalette;
}

void TSkinStyle::polish(QPalette &palette) {
  palette = standardPalette();
}

namespace {

// The dark skin's scroll bars and tool tips.
const QColor DarkTrough(0x3E, 0x3E, 0x42);
const QColor DarkHandle(0x68, 0x68, 0x68);
const QColor DarkHandleHot(0x9E, 0x9E, 0x9E);
const QColor DarkTipBackground(0x42, 0x42, 0x45);
const QColor DarkTipBorder(0x00, 0x7A, 0xCC);
constexpr int DarkBarExtent = 14;
constexpr int DarkHandleMargin = 3;
constexpr int DarkHandleMinLength = 20;

// A check or radio box's edge wants 3:1 against what it parts, as any
// control's edge: the box's face (the base colour) and, for the box of a
// selected list or tree entry, the selection around it. The base style's
// grey shades fall short (a light grey on white, a dark one on the dark
// base, nothing against the selection), so the shade goes towards black on
// a light face or white on a dark one, just far enough. A selected entry's
// box is edged in that black or white itself: the focus frame of a list
// that shows the focus over the whole row tints the box and its edge with
// the selection colour, and a shade just at 3:1 would drop below. The box
// with the keyboard's focus starts from the selection colour and keeps its
// blue where that reads.
QColor Mixed(const QColor &from, const QColor &to, double part) {
  auto channel = [part](int a, int b) { return int(std::lround(a + (b - a) * part)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

QColor BoxEdge(const QStyleOption *option, bool darkWindow) {
  constexpr double Least = 3.0;
  const QPalette &p = option->palette;
  const QColor face = p.color(QPalette::Base);
  const bool selected = option->state & QStyle::State_Selected;
  const bool focused = (option->state & QStyle::State_HasFocus) &&
                       (option->state & QStyle::State_KeyboardFocusChange);
  QColor shade =
      darkWindow ? p.color(QPalette::Light).lighter(170) : p.color(QPalette::Window).darker(140);
  if (focused)
    shade = p.color(QPalette::Highlight);
  const QColor towards =
      ColourContrast(Qt::white, face) >= ColourContrast(Qt::black, face) ? Qt::white : Qt::black;
  if (selected)
    return towards;
  constexpr int Steps = 64;
  for (int step = 0; step <= Steps; ++step) {
    const QColor edge = Mixed(shade, towards, double(step) / Steps);
    if (ColourContrast(edge, face) >= Least)
      return edge;
  }
  return towards;
}

} // namespace

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const {
  if (FDark) {
    if (metric == PM_ScrollBarExtent)
      return DarkBarExtent;
    if (metric == PM_ScrollBarSliderMin)
      return DarkHandleMinLength + 2 * DarkHandleMargin;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect TSkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                 SubControl sub, const QWidget *widget) const {
  const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
  if (!FDark || control != CC_ScrollBar || !bar)
    return QProxyStyle::subControlRect(control, option, sub, widget);
  // No arrow buttons: the handle runs over the whole trough.
  const QRect r = bar->rect;
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const int length = horizontal ? r.width() : r.height();
  const qint64 range = qint64(bar->maximum) - bar->minimum;
  int handle = length;
  if (range > 0 && range + bar->pageStep > 0)
    handle = int(qint64(length) * bar->pageStep / (range + bar->pageStep));
  handle = std::clamp(handle, std::min(length, pixelMetric(PM_ScrollBarSliderMin, bar, widget)),
                      std::max(length, 0));
  const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                            length - handle, bar->upsideDown);
  const QRect slider = horizontal ? QRect(r.left() + start, r.top(), handle, r.height())
                                  : QRect(r.left(), r.top() + start, r.width(), handle);
  switch (sub) {
  case SC_ScrollBarSlider:
    return slider;
  case SC_ScrollBarGroove:
    return r;
  case SC_ScrollBarSubLine:
  case SC_ScrollBarAddLine:
    return QRect();
  case SC_ScrollBarSubPage:
    return horizontal ? QRect(r.topLeft(), QPoint(slider.left() - 1, r.bottom()))
                      : QRect(r.topLeft(), QPoint(r.right(), slider.top() - 1));
  case SC_ScrollBarAddPage:
    return horizontal ? QRect(QPoint(slider.right() + 1, r.top()), r.bottomRight())
                      : QRect(QPoint(r.left(), slider.bottom() + 1), r.bottomRight());
  default:
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }
}

void TSkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const {
  const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
  if (!FDark || control != CC_ScrollBar || !bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  painter->fillRect(bar->rect, DarkTrough);
  const QRect handle =
      subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)
          .adjusted(DarkHandleMargin, DarkHandleMargin, -DarkHandleMargin, -DarkHandleMargin);
  const bool hot = (bar->activeSubControls & SC_ScrollBarSlider) &&
                   (bar->state & (State_MouseOver | State_Sunken));
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(hot ? DarkHandleHot : DarkHandle);
  if (handle.isValid())
    painter->drawRoundedRect(handle, 3, 3);
  painter->restore();
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const {
  if (FDark && element == PE_PanelScrollAreaCorner) {
    painter->fillRect(option->rect, DarkTrough);
    return;
  }
  if (FDark && element == PE_PanelTipLabel) {
    painter->save();
    painter->fillRect(option->rect, DarkTipBackground);
    painter->setPen(DarkTipBorder);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
    return;
  const bool enabled = option->state & State_Enabled;
  const bool darkWindow = option->palette.color(QPalette::Window).lightness() < 128;
  // A disabled box keeps the base style's faint outline; on a dark window
  // that is as dark as the box, so it gets a dim light one instead.
  if (!enabled && !darkWindow)
    return;
  const QColor outline =
      enabled ? BoxEdge(option, darkWindow) : option->palette.color(QPalette::Light).lighter(115);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(outline, 1));
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (element == PE_IndicatorRadioButton)
    painter->drawEllipse(box);
  else
    painter->drawRoundedRect(box, 1, 1);
  painter->restore();
}

TSkinController *TSkinController::Instance() {
  static TSkinController instance;
  return &instance;
}

bool TSkinController::IsDarkSkinName(const QString &name) {
  // "Dark" itself and the dark skins ("VisualStudio2013Dark").
  return name.endsWith(QStringLiteral("Dark"), Qt::CaseInsensitive);
}

void TSkinController::SetSkinName(const QString &name) {
  if (FApplied && name == FSkinName)
    return;
  FSkinName = name;
  FDark = IsDarkSkinName(name);
  FApplied = true;
  if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
    const QPalette palette = PaletteOf(name);
    QApplication::setStyle(new TSkinStyle(FDark, palette));
    QApplication::setPalette(palette);
  }
  Q_EMIT SkinChanged();
}

QPalette TSkinController::LightPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(240, 240, 240));
  p.setColor(QPalette::WindowText, QColor(20, 20, 20));
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
  p.setColor(QPalette::Text, QColor(20, 20, 20));
  p.setColor(QPalette::Button, QColor(236, 236, 236));
  p.setColor(QPalette::ButtonText, QColor(20, 20, 20));
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Light, Qt::white);
  p.setColor(QPalette::Midlight, QColor(227, 227, 227));
  p.setColor(QPalette::Mid, QColor(200, 200, 200));
  p.setColor(QPalette::Dark, QColor(160, 160, 160));
  p.setColor(QPalette::Shadow, QColor(105, 105, 105));
  // Dark enough for the white text of selected rows (4.7:1).
  p.setColor(QPalette::Highlight, QColor(40, 120, 180));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0, 90, 180));
  p.setColor(QPalette::LinkVisited, QColor(110, 50, 160));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(150, 150, 150));
  // A box that cannot be edited is drawn in the window's colour, not as an
  // editing area.
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
  return p;
}

QPalette TSkinController::DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(45, 45, 48));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::Base, QColor(30, 30, 30));
  p.setColor(QPalette::AlternateBase, QColor(40, 40, 42));
  p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
  p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  p.setColor(QPalette::Text, QColor(230, 230, 230));
  p.setColor(QPalette::Button, QColor(55, 55, 58));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  p.setColor(QPalette::BrightText, QColor(255, 90, 90));
  p.setColor(QPalette::Light, QColor(80, 80, 84));
  p.setColor(QPalette::Midlight, QColor(66, 66, 70));
  p.setColor(QPalette::Mid, QColor(70, 70, 74));
  p.setColor(QPalette::Dark, QColor(25, 25, 27));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Highlight, QColor(38, 110, 170));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(110, 170, 240));
  p.setColor(QPalette::LinkVisited, QColor(180, 140, 230));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
  return p;
}

QPalette TSkinController::BluePalette() {
  // The light palette with the blue of bars, frames and selections.
  QPalette p = LightPalette();
  p.setColor(QPalette::Window, QColor(214, 227, 243));
  p.setColor(QPalette::WindowText, QColor(21, 32, 56));
  p.setColor(QPalette::AlternateBase, QColor(238, 244, 252));
  p.setColor(QPalette::Text, QColor(21, 32, 56));
  p.setColor(QPalette::Button, QColor(196, 215, 240));
  p.setColor(QPalette::ButtonText, QColor(21, 32, 56));
  p.setColor(QPalette::Light, QColor(246, 250, 255));
  p.setColor(QPalette::Midlight, QColor(222, 234, 248));
  p.setColor(QPalette::Mid, QColor(141, 178, 227));
  p.setColor(QPalette::Dark, QColor(101, 147, 207));
  p.setColor(QPalette::Shadow, QColor(59, 97, 156));
  p.setColor(QPalette::Highlight, QColor(49, 106, 197));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 231));
  p.setColor(QPalette::Link, QColor(0, 70, 170));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(141, 154, 176));
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
  return p;
}

QPalette TSkinController::PaletteOf(const QString &name) {
  if (IsDarkSkinName(name))
    return DarkPalette();
  if (name.compare(QStringLiteral("Blue"), Qt::CaseInsensitive) == 0)
    return BluePalette();
  return LightPalette();
}

#pragma once

#include <QObject>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

// The program's look: one style for every window, with a light, a blue and
// a dark palette. The skin's name is the appearance theme's ("Dark" and the dark
// skins such as "VisualStudio2013Dark" are dark, any other name light).
class TSkinStyle : public QProxyStyle {
  Q_OBJECT
public:
  explicit TSkinStyle(bool dark);
  TSkinStyle(bool dark, const QPalette &palette);
  bool Dark() const { return FDark; }
  QPalette standardPalette() const override;
  void polish(QPalette &palette) override;
  using QProxyStyle::polish;
  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
  // The dark skin's flat scroll bars: a trough without arrow buttons and a
  // rounded handle that lightens under the mouse.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                          QPainter *painter, const QWidget *widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                       const QWidget *widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr) const override;

private:
  bool FDark;
  QPalette FPalette;
};

class TSkinController : public QObject {
  Q_OBJECT
public:
  static TSkinController *Instance();

  QString SkinName() const { return FSkinName; }
  // Applies the skin to the whole application (no-op for the same name).
  void SetSkinName(const QString &name);
  bool IsDark() const { return FDark; }

  static bool IsDarkSkinName(const QString &name);
  static QPalette LightPalette();
  static QPalette DarkPalette();
  // The "Blue" theme's: light blue bars and frames, blue selections.
  static QPalette BluePalette();
  // The palette of a skin or theme name: dark, "Blue", or light.
  static QPalette PaletteOf(const QString &name);

Q_SIGNALS:
  void SkinChanged();

private:
  TSkinController() = default;
  QString FSkinName;
  bool FDark = false;
  bool FApplied = false;
};

#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

// A colour box of the option pages: a click picks another colour through the
// colour dialog. With its value shown it carries a swatch and "#RRGGBB"
// ("Default" without a colour); otherwise it is painted in its colour.
class TColorButton : public QToolButton {
public:
  explicit TColorButton(const QString &name, bool showValue = false, QWidget *parent = nullptr);
  QColor Color() const { return FColor; }
  void SetColor(const QColor &color);
  std::function<void()> OnChange;

private:
  QColor FColor;
  bool FShowValue;
};

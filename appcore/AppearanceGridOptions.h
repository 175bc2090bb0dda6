#pragma once

#include "appcore/AppearanceOptions.h"

#include <QObject>
#include <QString>

// The data grid colours of a theme, as "#RRGGBB" texts. The grids read the
// active theme's set when they are made.
class TAppearanceGridOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString Color READ Color WRITE SetColor)
  Q_PROPERTY(QString HighlightColor READ HighlightColor WRITE SetHighlightColor)
  Q_PROPERTY(QString InactiveColor READ InactiveColor WRITE SetInactiveColor)
  Q_PROPERTY(QString NullValuesFontColor READ NullValuesFontColor WRITE SetNullValuesFontColor)
  Q_PROPERTY(QString StripedColor READ StripedColor WRITE SetStripedColor)
public:
  // The system colours of window, highlight, button face, window text and
  // tool tip, as they are now.
  explicit TAppearanceGridOptions(QObject *parent = nullptr);

  // Cell background.
  QString Color() const { return FColor; }
  void SetColor(const QString &Value) { SetThemeColorText(FColor, Value); }
  // Selected cells while the grid has the focus.
  QString HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(const QString &Value) { SetThemeColorText(FHighlightColor, Value); }
  // Selected cells without the focus.
  QString InactiveColor() const { return FInactiveColor; }
  void SetInactiveColor(const QString &Value) { SetThemeColorText(FInactiveColor, Value); }
  QString NullValuesFontColor() const { return FNullValuesFontColor; }
  void SetNullValuesFontColor(const QString &Value) {
    SetThemeColorText(FNullValuesFontColor, Value);
  }
  // Every second row when striping is on.
  QString StripedColor() const { return FStripedColor; }
  void SetStripedColor(const QString &Value) { SetThemeColorText(FStripedColor, Value); }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  QString FColor;
  QString FHighlightColor;
  QString FInactiveColor;
  QString FNullValuesFontColor;
  QString FStripedColor;
};

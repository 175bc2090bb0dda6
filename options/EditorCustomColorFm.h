#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

// One colour that can be switched on: a check box and a swatch that shows
// the colour as "#RRGGBB" and opens a colour picker.
class TEditorCustomColorFrame : public QWidget {
  Q_OBJECT
public:
  explicit TEditorCustomColorFrame(const QString &caption, QWidget *parent = nullptr);

  QColor CustomColor() const { return FCustomColor; }
  void SetCustomColor(const QColor &color);
  bool UseCustomColor() const;
  void SetUseCustomColor(bool use);
  // The frame and its box follow; the swatch only while the box is ticked.
  void SetFrameEnabled(bool enabled);
  void PickColor();
  std::function<void()> OnChange;

  QCheckBox *chUseCustomColor() const { return FchUseCustomColor; }
  QPushButton *teCustomColor() const { return FteCustomColor; }

  // The text colour that reads on a colour: by its value as 0x00BBGGRR,
  // white, light grey, dark grey or black.
  static QColor GetContrastColor(const QColor &color);

private:
  void RefreshSwatch();

  QColor FCustomColor;
  QCheckBox *FchUseCustomColor;
  QPushButton *FteCustomColor;
};

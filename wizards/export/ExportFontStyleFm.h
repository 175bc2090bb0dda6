#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QToolButton;

// The frame the format pages edit a text style with: font, size, colours,
// bold, italic, strike-out, underlines and the alignments. In palette mode
// the font colour is an index of the spreadsheet palette.
class TExportFontStyleFrame : public QWidget {
  Q_OBJECT
public:
  explicit TExportFontStyleFrame(QWidget *parent = nullptr);

  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor &color);
  QColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(const QColor &color);
  int XLSFontColor() const { return FXLSFontColor; }
  // Switches the frame into palette mode and shows that palette colour.
  void SetXLSFontColor(int index);
  bool XLSFontColorMode() const { return FXLSFontColorMode; }

  void SetAlignOptional(bool optional);
  void HideAlignJustifyButton();
  void HideAlignVertButtons();
  void HideStrikeoutButton();
  void ShowExtraUnderlineButtons();
  // The underline and the alignment buttons each on a row of their own
  // (for narrow places).
  void StackButtonRows();

  QToolButton *buColor() const { return FbuColor; }
  QToolButton *buBold() const { return FbuBold; }
  QToolButton *buItalic() const { return FbuItalic; }
  QToolButton *buStrikeout() const { return FbuStrikeout; }
  QToolButton *buUnderline(int kind) const { return FbuUnderline[kind]; }
  QToolButton *buAlign(int index) const { return FbuAlign[index]; }
  QToolButton *buAlignVert(int index) const { return FbuAlignVert[index]; }
  QCheckBox *chBackground() const { return FchBackground; }
  QToolButton *buBackgroundColor() const { return FbuBackgroundColor; }
  QFontComboBox *cbFont() const { return FcbFont; }
  QComboBox *cbSize() const { return FcbSize; }

  std::function<void()> OnChange;
  // The colour choosers (the palette picker, the colour dialog); tests set them.
  std::function<int(int start)> PickPaletteColor;
  std::function<QColor(const QColor &start, bool &ok)> PickColor;

protected:
  void changeEvent(QEvent *event) override;

private:
  void ControlChange();
  void buColorClick();
  void buBackgroundColorClick();
  void UpdateBackgroundControls();
  void PaintSwatch(QLabel *shape, const QColor &color);

  QColor FFontColor = Qt::black;
  QColor FBackgroundColor = Qt::white;
  bool FXLSFontColorMode = false;
  int FXLSFontColor = 0;
  QLabel *FshColor;
  QLabel *FshBackgroundColor;
  QToolButton *FbuColor;
  QToolButton *FbuBold;
  QToolButton *FbuItalic;
  QToolButton *FbuStrikeout;
  QToolButton *FbuUnderline[4];
  QToolButton *FbuAlign[4];
  QToolButton *FbuAlignVert[3];
  QButtonGroup *FgrAlign;
  QButtonGroup *FgrAlignVert;
  QFontComboBox *FcbFont;
  QComboBox *FcbSize;
  QCheckBox *FchBackground;
  QToolButton *FbuBackgroundColor;
};

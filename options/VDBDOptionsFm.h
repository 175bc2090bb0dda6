#pragma once

// The designer options frame: the defaults of new diagram pages and the
// designer colours of a theme. It edits the two objects it is given
// directly; the options dialog hands it its working copies.

#include "shell/LocFm.h"

class QCheckBox;
class TColorButton;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TAppearanceVDBDElementStyle;
class TAppearanceVDBDOptions;
class TBaseVDDOptions;

class TVDBDOptionsFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TVDBDOptionsFrame(QWidget *parent = nullptr);

  // Binds the frame to the two objects and shows them.
  void SetOptions(TBaseVDDOptions *options, TAppearanceVDBDOptions *themeOptions);

  void ControlChange();
  void StyleChange();
  void lstElementsClick();
  void buApplyToAllClick();

  // The element codes of the list, in its order.
  QList<int> ElementCodes() const;
  TAppearanceVDBDElementStyle *SelectedStyle() const { return FSelectedStyle; }
  QListWidget *lstElements() const { return FlstElements; }
  QComboBox *cbNotation() const { return FcbNotation; }
  QSpinBox *seGridXSize() const { return FseGridX; }
  QSpinBox *seGridYSize() const { return FseGridY; }
  QFontComboBox *cbFontName() const { return FcbFontName; }
  QComboBox *cbFontSize() const { return FcbFontSize; }
  TColorButton *edFontColor() const { return FedFontColor; }
  TColorButton *edBrushColor() const { return FedBrushColor; }
  TColorButton *edPenColor() const { return FedPenColor; }
  QCheckBox *chBold() const { return FchBold; }
  QCheckBox *chItalic() const { return FchItalic; }
  QCheckBox *chUnderline() const { return FchUnderline; }
  QPushButton *buApplyToAll() const { return FbuApplyToAll; }
  QGroupBox *gbStyle() const { return FgbStyle; }

private:
  void PrepareElementList();
  void LoadControls();
  QCheckBox *Check(const char *name, const QString &caption, const char *property);

  TBaseVDDOptions *FOptions = nullptr;
  TAppearanceVDBDOptions *FThemeOptions = nullptr;
  TAppearanceVDBDElementStyle *FSelectedStyle = nullptr;
  bool FIsPropertiesChangeLocked = false;
  // The drawing and grid switches with the option each one edits.
  QList<QPair<QCheckBox *, const char *>> FSwitches;
  QComboBox *FcbNotation;
  QSpinBox *FseGridX;
  QSpinBox *FseGridY;
  QListWidget *FlstElements;
  QFontComboBox *FcbFontName;
  QComboBox *FcbFontSize;
  TColorButton *FedFontColor;
  TColorButton *FedBrushColor;
  TColorButton *FedPenColor;
  QCheckBox *FchBold;
  QCheckBox *FchItalic;
  QCheckBox *FchUnderline;
  QPushButton *FbuApplyToAll;
  QGroupBox *FgbStyle;
  QLabel *FlaFontName;
  QLabel *FlaFontSize;
  QLabel *FlaFontColor;
  QLabel *FlaPenColor;
  QGroupBox *FgbFontStyle;
};

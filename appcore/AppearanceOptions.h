#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QHash>
#include <QObject>
#include <QString>

// The appearance themes of the program: the active theme and the one chosen
// for the next start, and the three built-in themes "Light", "Blue" and
// "Dark". A theme is a set of look-and-feel choices (a kind and a native
// style for the whole program and for each kind of control, an optional
// skin) and the colours that windows use for what they paint themselves.
// Only the theme's name and its colour sets (in the subclasses) are stored;
// everything else is rebuilt from the built-in values at every start. The
// look-and-feel kinds are kept as the values the settings know; the window
// layer maps them onto Qt where Qt has an equivalent.
namespace AppearanceTypes {
enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
enum TdxBarMenuAnimations { maNone, maRandom, maUnfold, maSlide, maFade };
enum TcxEditPopupBorderStyle { epbsDefault, epbsSingle, epbsFrame3D, epbsFlat };
enum TcxTabSlantPosition { spLeft = 0x1, spRight = 0x2 };
using TcxTabSlantPositions = int; // a set of TcxTabSlantPosition
enum TcxTabSlantKind { skCutCorner, skSlant };
enum TAppearanceHotZone { hzXP, hzMedia8, hzMedia9, hzSimple, hzNone };
enum TAppearanceNavStyle { nsXP, nsSimple, nsAdvanced, nsOffice11 };
} // namespace AppearanceTypes

using namespace AppearanceTypes;

// The colour sets of a theme hold colours as "#RRGGBB" (upper case). A
// colour value becomes that text with a system colour resolved to its RGB
// value at that moment.
QString ThemeColorText(TColor Color);
// The text of a colour a theme is built with: a system colour is the
// light desktop's, not the colour of the theme that runs, so that a theme
// set built while Dark runs gives Light and Blue their light colours.
QString BuiltInThemeColorText(TColor Color);
// The colour of such a text; false for any other text.
bool TryThemeColorTextToColor(const QString &Text, TColor &Color);
// The colour of a text that a setter accepted (black for any other).
TColor ThemeColorTextToColor(const QString &Text);
// Stores a colour text that is well formed and keeps the field's value for
// any other text, so that one damaged stored value leaves the built-in one.
void SetThemeColorText(QString &Field, const QString &Value);

class TAppearanceBarOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceBarOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  bool ShowFullMenus() const { return FShowFullMenus; }
  void SetShowFullMenus(bool Value) { FShowFullMenus = Value; }
  bool ShowRecentlyFirst() const { return FShowRecentlyFirst; }
  void SetShowRecentlyFirst(bool Value) { FShowRecentlyFirst = Value; }
  bool SunkenBorder() const { return FSunkenBorder; }
  void SetSunkenBorder(bool Value) { FSunkenBorder = Value; }
  bool UseF10() const { return FUseF10; }
  void SetUseF10(bool Value) { FUseF10 = Value; }
  bool FlatCloseButton() const { return FFlatCloseButton; }
  void SetFlatCloseButton(bool Value) { FFlatCloseButton = Value; }
  TdxBarMenuAnimations MenuAnimations() const { return FMenuAnimations; }
  void SetMenuAnimations(TdxBarMenuAnimations Value) { FMenuAnimations = Value; }
  bool FadedImages() const { return FFadedImages; }
  void SetFadedImages(bool Value) { FFadedImages = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
  bool FShowFullMenus;
  bool FShowRecentlyFirst;
  bool FSunkenBorder;
  bool FUseF10;
  bool FFlatCloseButton;
  TdxBarMenuAnimations FMenuAnimations;
  bool FFadedImages;
};

class TAppearanceTreeListOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceTreeListOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  bool HideFocus() const { return FHideFocus; }
  void SetHideFocus(bool Value) { FHideFocus = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
  bool FHideSelection;
  bool FHideFocus;
};

// The options shared by edit controls and check boxes.
class TAppearanceCtrlOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceCtrlOptions(QObject *parent = nullptr) : TPersistent(parent) {
    TAppearanceCtrlOptions::Init();
  }
  void Assign(TPersistent *Source) override;
  virtual void Init();

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  bool Shadow() const { return FShadow; }
  void SetShadow(bool Value) { FShadow = Value; }
  bool TransparentBorder() const { return FTransparentBorder; }
  void SetTransparentBorder(bool Value) { FTransparentBorder = Value; }
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  bool Autosize() const { return FAutosize; }
  void SetAutosize(bool Value) { FAutosize = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
  bool FShadow;
  bool FTransparentBorder;
  bool FHotTrack;
  TColor FBorderColor;
  bool FAutosize;
};

class TAppearanceEditCtrlOptions : public TAppearanceCtrlOptions {
  Q_OBJECT
public:
  explicit TAppearanceEditCtrlOptions(QObject *parent = nullptr) : TAppearanceCtrlOptions(parent) {
    TAppearanceEditCtrlOptions::Init();
  }
  void Assign(TPersistent *Source) override;
  void Init() override;

  TcxEditPopupBorderStyle PopupBorderStyle() const { return FPopupBorderStyle; }
  void SetPopupBorderStyle(TcxEditPopupBorderStyle Value) { FPopupBorderStyle = Value; }

private:
  TcxEditPopupBorderStyle FPopupBorderStyle;
};

class TAppearanceCheckBoxOptions : public TAppearanceCtrlOptions {
  Q_OBJECT
public:
  explicit TAppearanceCheckBoxOptions(QObject *parent = nullptr) : TAppearanceCtrlOptions(parent) {}
  void Init() override { TAppearanceCtrlOptions::Init(); }
};

class TAppearanceTabCtrlOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceTabCtrlOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  bool Multiline() const { return FMultiline; }
  void SetMultiline(bool Value) { FMultiline = Value; }
  bool Slants() const { return FSlants; }
  void SetSlants(bool Value) { FSlants = Value; }
  TcxTabSlantPositions SlantPositions() const { return FSlantPositions; }
  void SetSlantPositions(TcxTabSlantPositions Value) { FSlantPositions = Value; }
  TcxTabSlantKind SlantKind() const { return FSlantKind; }
  void SetSlantKind(TcxTabSlantKind Value) { FSlantKind = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
  bool FHotTrack;
  bool FMultiline;
  bool FSlants;
  TcxTabSlantPositions FSlantPositions;
  TcxTabSlantKind FSlantKind;
};

class TAppearanceButtonOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceButtonOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
};

class TAppearanceGroupBoxOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceGroupBoxOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  bool Shadow() const { return FShadow; }
  void SetShadow(bool Value) { FShadow = Value; }

private:
  TcxLookAndFeelKind FKind;
  bool FNativeStyle;
  bool FShadow;
};

class TAppearanceSplitterOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceSplitterOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TAppearanceHotZone HotZone() const { return FHotZone; }
  void SetHotZone(TAppearanceHotZone Value) { FHotZone = Value; }
  bool HotZoneDrag() const { return FHotZoneDrag; }
  void SetHotZoneDrag(bool Value) { FHotZoneDrag = Value; }

private:
  TAppearanceHotZone FHotZone;
  bool FHotZoneDrag;
};

class TAppearanceNavBarOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceNavBarOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();
  void Assign(TPersistent *Source) override;

  TAppearanceNavStyle Style() const { return FStyle; }
  void SetStyle(TAppearanceNavStyle Value) { FStyle = Value; }
  bool Border() const { return FBorder; }
  void SetBorder(bool Value) { FBorder = Value; }

private:
  TAppearanceNavStyle FStyle;
  bool FBorder;
};

class TAppearanceWizardInfoPanelOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceWizardInfoPanelOptions(QObject *parent = nullptr) : TPersistent(parent) {
    Init();
  }
  void Init();
  void Assign(TPersistent *Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor GradientColorEnd() const { return FGradientColorEnd; }
  void SetGradientColorEnd(TColor Value) { FGradientColorEnd = Value; }
  TColor GradientColorStart() const { return FGradientColorStart; }
  void SetGradientColorStart(TColor Value) { FGradientColorStart = Value; }

private:
  TColor FColor;
  TColor FGradientColorEnd;
  TColor FGradientColorStart;
};

class TAppearanceDepTreeViewOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceDepTreeViewOptions(QObject *parent = nullptr) : TPersistent(parent) {
    Init();
  }
  void Init();

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor DuplicationColor() const { return FDuplicationColor; }
  void SetDuplicationColor(TColor Value) { FDuplicationColor = Value; }
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
  TColor RecursionColor() const { return FRecursionColor; }
  void SetRecursionColor(TColor Value) { FRecursionColor = Value; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TColor FColor;
  TColor FDuplicationColor;
  TColor FHighlightColor;
  TColor FRecursionColor;
};

class TAppearanceHexEditorOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceHexEditorOptions(QObject *parent = nullptr) : TPersistent(parent) { Init(); }
  void Init();

  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value) { FBackground = Value; }
  TColor PositionBackground() const { return FPositionBackground; }
  void SetPositionBackground(TColor Value) { FPositionBackground = Value; }
  TColor PositionText() const { return FPositionText; }
  void SetPositionText(TColor Value) { FPositionText = Value; }
  TColor ChangedBackground() const { return FChangedBackground; }
  void SetChangedBackground(TColor Value) { FChangedBackground = Value; }
  TColor ChangedText() const { return FChangedText; }
  void SetChangedText(TColor Value) { FChangedText = Value; }
  TColor CursorFrame() const { return FCursorFrame; }
  void SetCursorFrame(TColor Value) { FCursorFrame = Value; }
  TColor Offset() const { return FOffset; }
  void SetOffset(TColor Value) { FOffset = Value; }
  TColor OddColumn() const { return FOddColumn; }
  void SetOddColumn(TColor Value) { FOddColumn = Value; }
  TColor EvenColumn() const { return FEvenColumn; }
  void SetEvenColumn(TColor Value) { FEvenColumn = Value; }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor Value) { FFontColor = Value; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TColor FBackground;
  TColor FPositionBackground;
  TColor FPositionText;
  TColor FChangedBackground;
  TColor FChangedText;
  TColor FCursorFrame;
  TColor FOffset;
  TColor FOddColumn;
  TColor FEvenColumn;
  TColor FFontColor;
};

// The named colours of the skin in force, as the window layer describes its
// skinned palette: colours by name ("ContentColor", "SelectionColor") and
// colour properties of a group ("Common" "WindowText", "Editors"
// "BackgroundDisabledColor"). Writing a colour changes the skin's table, as
// the skin itself would change.
class TSkinColorTable {
public:
  QHash<QString, TColor> Colors;
  QHash<QString, QHash<QString, TColor>> GroupColors;

  bool FindColor(const QString &Name, TColor &Value) const;
  bool FindGroupColor(const QString &Group, const QString &Name, TColor &Value) const;
};

class TAppearanceTheme : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceTheme(const QString &AName = QString(), QObject *parent = nullptr);

  // Whether the bars use the Office 11 scheme: the system's visual styles are
  // there (always so for Qt's styles) and the bars are Office 11 without
  // native painting (the Blue theme).
  bool IsBarOffice11SchemeSelected() const;
  // Takes the colours of the skin in force, for a theme that uses a skin;
  // without a skin table or for a theme without skin nothing changes.
  void AfterApply(TSkinColorTable *Skin);

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TAppearanceBarOptions *BarOptions() const { return FBarOptions; }
  TAppearanceCheckBoxOptions *CheckBoxOptions() const { return FCheckBoxOptions; }
  TAppearanceEditCtrlOptions *EditCtrlOptions() const { return FEditCtrlOptions; }
  TAppearanceTabCtrlOptions *TabCtrlOptions() const { return FTabCtrlOptions; }
  TAppearanceTreeListOptions *TreeListOptions() const { return FTreeListOptions; }
  TAppearanceButtonOptions *ButtonOptions() const { return FButtonOptions; }
  TAppearanceGroupBoxOptions *GroupBoxOptions() const { return FGroupBoxOptions; }
  TAppearanceSplitterOptions *SplitterOptions() const { return FSplitterOptions; }
  TAppearanceNavBarOptions *NavBarOptions() const { return FNavBarOptions; }
  TAppearanceWizardInfoPanelOptions *WizardInfoPanelOptions() const {
    return FWizardInfoPanelOptions;
  }
  TAppearanceDepTreeViewOptions *DepTreeViewOptions() const { return FDepTreeViewOptions; }
  TAppearanceHexEditorOptions *HexEditorOptions() const { return FHexEditorOptions; }
  TcxLookAndFeelKind Kind() const { return FKind; }
  void SetKind(TcxLookAndFeelKind Value) { FKind = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value) { FNativeStyle = Value; }
  QString SkinName() const { return FSkinName; }
  void SetSkinName(const QString &Value) { FSkinName = Value; }
  bool UseSkins() const { return FUseSkins; }
  void SetUseSkins(bool Value) { FUseSkins = Value; }
  TColor ControlColor() const { return FControlColor; }
  void SetControlColor(TColor Value) { FControlColor = Value; }
  TColor WindowColor() const { return FWindowColor; }
  void SetWindowColor(TColor Value) { FWindowColor = Value; }
  TColor WindowDisabledColor() const { return FWindowDisabledColor; }
  void SetWindowDisabledColor(TColor Value) { FWindowDisabledColor = Value; }
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor Value) { FTextColor = Value; }
  TColor TextDisabledColor() const { return FTextDisabledColor; }
  void SetTextDisabledColor(TColor Value) { FTextDisabledColor = Value; }
  TColor TextHighlightColor() const { return FTextHighlightColor; }
  void SetTextHighlightColor(TColor Value) { FTextHighlightColor = Value; }
  TColor SplitterHighlightColor() const { return FSplitterHighlightColor; }
  void SetSplitterHighlightColor(TColor Value) { FSplitterHighlightColor = Value; }
  TColor ObjectTreeCountColor() const { return FObjectTreeCountColor; }
  void SetObjectTreeCountColor(TColor Value) { FObjectTreeCountColor = Value; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  QString FName;
  TAppearanceBarOptions *FBarOptions;
  TAppearanceCheckBoxOptions *FCheckBoxOptions;
  TAppearanceEditCtrlOptions *FEditCtrlOptions;
  TAppearanceTabCtrlOptions *FTabCtrlOptions;
  TAppearanceTreeListOptions *FTreeListOptions;
  TAppearanceButtonOptions *FButtonOptions;
  TAppearanceGroupBoxOptions *FGroupBoxOptions;
  TAppearanceSplitterOptions *FSplitterOptions;
  TAppearanceNavBarOptions *FNavBarOptions;
  TAppearanceWizardInfoPanelOptions *FWizardInfoPanelOptions;
  TAppearanceDepTreeViewOptions *FDepTreeViewOptions;
  TAppearanceHexEditorOptions *FHexEditorOptions;
  TcxLookAndFeelKind FKind = lfFlat;
  bool FNativeStyle = false;
  QString FSkinName;
  bool FUseSkins = false;
  TColor FControlColor = Graphics::clBtnFace;
  TColor FWindowColor = Graphics::clWindow;
  TColor FWindowDisabledColor = Graphics::clBtnFace;
  TColor FTextColor = Graphics::clWindowText;
  TColor FTextDisabledColor = Graphics::clBtnShadow;
  TColor FTextHighlightColor = Graphics::clHighlightText;
  TColor FSplitterHighlightColor = Graphics::clHighlight;
  TColor FObjectTreeCountColor = Graphics::clBlue;
};

// Exactly three themes, built in: Light, Blue and Dark. The themes are made
// on first use through CreateTheme, so that a subclass supplies their class.
class TAppearanceThemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TAppearanceTheme *Blue READ Blue)
  Q_PROPERTY(TAppearanceTheme *Dark READ Dark)
  Q_PROPERTY(TAppearanceTheme *Light READ Light)
public:
  explicit TAppearanceThemes(QObject *parent = nullptr) : TPersistent(parent) {}

  TAppearanceTheme *Blue() const;
  TAppearanceTheme *Dark() const;
  TAppearanceTheme *Light() const;
  int Count() const { return 3; }
  // 0 Light, 1 Blue, 2 Dark; any other index raises EListError.
  TAppearanceTheme *GetItems(int Index) const;
  TAppearanceTheme *Items(int Index) const { return GetItems(Index); }
  // The theme of exactly that name (case-sensitive), else nullptr.
  TAppearanceTheme *FindByName(const QString &ThemeName) const;

protected:
  void AssignTo(TPersistent *Dest) override;
  virtual TAppearanceTheme *CreateTheme();
  // Runs once, after the three themes got their built-in values.
  virtual void ThemesCreated() {}

private:
  void EnsureThemes() const;

  mutable TAppearanceTheme *FLight = nullptr;
  mutable TAppearanceTheme *FBlue = nullptr;
  mutable TAppearanceTheme *FDark = nullptr;
};

class TAppearanceOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowFullMenus READ ShowFullMenus WRITE SetShowFullMenus)
  Q_PROPERTY(bool ShowRecentlyFirst READ ShowRecentlyFirst WRITE SetShowRecentlyFirst)
  Q_PROPERTY(QString Theme READ Theme WRITE SetTheme)
  Q_PROPERTY(QString ThemeAfterRestart READ ThemeAfterRestart WRITE SetThemeAfterRestart)
  Q_PROPERTY(TAppearanceThemes *Themes READ Themes)
public:
  explicit TAppearanceOptions(QObject *parent = nullptr) : TPersistent(parent) {}

  // The root's defaults; the themes are not touched.
  virtual void Init();
  // The theme named Theme, or Light when there is none of that name.
  TAppearanceTheme *GetActiveTheme() const;

  QString Theme() const { return FTheme; }
  void SetTheme(const QString &Value) { FTheme = Value; }
  // The theme chosen in the options dialog; it takes effect at the next start.
  QString ThemeAfterRestart() const { return FThemeAfterRestart; }
  void SetThemeAfterRestart(const QString &Value) { FThemeAfterRestart = Value; }
  TAppearanceThemes *Themes() const;
  // Writing a changed value copies it into the bar options of every theme.
  bool ShowFullMenus() const { return FShowFullMenus; }
  void SetShowFullMenus(bool Value);
  bool ShowRecentlyFirst() const { return FShowRecentlyFirst; }
  void SetShowRecentlyFirst(bool Value);

protected:
  void AssignTo(TPersistent *Dest) override;
  virtual TAppearanceThemes *CreateThemes();

private:
  QString FTheme = QStringLiteral("Light");
  QString FThemeAfterRestart;
  bool FShowFullMenus = true;
  bool FShowRecentlyFirst = false;
  mutable TAppearanceThemes *FThemes = nullptr;
};

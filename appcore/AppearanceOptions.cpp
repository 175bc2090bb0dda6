#include "appcore/AppearanceOptions.h"

#include "editorcore/EditorFontStyles.h"

using namespace Graphics;

QString ThemeColorText(TColor Color) {
  return ColorToEditorColorText(Color);
}

QString BuiltInThemeColorText(TColor Color) {
  return ColorToEditorColorText(DesktopColorToRGB(Color));
}

bool TryThemeColorTextToColor(const QString &Text, TColor &Color) {
  return TryEditorColorTextToColor(Text, Color);
}

TColor ThemeColorTextToColor(const QString &Text) {
  TColor color = clBlack;
  TryEditorColorTextToColor(Text, color);
  return color;
}

void SetThemeColorText(QString &Field, const QString &Value) {
  TColor color;
  if (TryEditorColorTextToColor(Value, color))
    Field = Value.toUpper();
}

// --- option objects of a theme -------------------------------------------------------

void TAppearanceBarOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = true;
  FShowFullMenus = true;
  FShowRecentlyFirst = false;
  FSunkenBorder = false;
  FUseF10 = true;
  FFlatCloseButton = false;
  FMenuAnimations = maNone;
  FFadedImages = true;
}

void TAppearanceBarOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceBarOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
  FShowFullMenus = other->FShowFullMenus;
  FShowRecentlyFirst = other->FShowRecentlyFirst;
  FSunkenBorder = other->FSunkenBorder;
  FUseF10 = other->FUseF10;
  FFlatCloseButton = other->FFlatCloseButton;
  FMenuAnimations = other->FMenuAnimations;
  FFadedImages = other->FFadedImages;
}

void TAppearanceTreeListOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = false;
  FHideSelection = false;
  FHideFocus = true;
}

void TAppearanceTreeListOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceTreeListOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
  FHideSelection = other->FHideSelection;
  FHideFocus = other->FHideFocus;
}

void TAppearanceCtrlOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = false;
  FShadow = false;
  FTransparentBorder = false;
  FHotTrack = true;
  FBorderColor = clWindowFrame;
  FAutosize = true;
}

void TAppearanceCtrlOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceCtrlOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
  FShadow = other->FShadow;
  FTransparentBorder = other->FTransparentBorder;
  FHotTrack = other->FHotTrack;
  FBorderColor = other->FBorderColor;
  FAutosize = other->FAutosize;
}

void TAppearanceEditCtrlOptions::Init() {
  TAppearanceCtrlOptions::Init();
  FPopupBorderStyle = epbsFlat;
}

void TAppearanceEditCtrlOptions::Assign(TPersistent *Source) {
  TAppearanceCtrlOptions::Assign(Source);
  if (auto *other = qobject_cast<TAppearanceEditCtrlOptions *>(Source))
    FPopupBorderStyle = other->FPopupBorderStyle;
}

void TAppearanceTabCtrlOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = false;
  FHotTrack = false;
  FMultiline = false;
  FSlants = false;
  FSlantPositions = spLeft;
  FSlantKind = skSlant;
}

void TAppearanceTabCtrlOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceTabCtrlOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
  FHotTrack = other->FHotTrack;
  FMultiline = other->FMultiline;
  FSlants = other->FSlants;
  FSlantPositions = other->FSlantPositions;
  FSlantKind = other->FSlantKind;
}

void TAppearanceButtonOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = false;
}

void TAppearanceButtonOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceButtonOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
}

void TAppearanceGroupBoxOptions::Init() {
  FKind = lfUltraFlat;
  FNativeStyle = false;
  FShadow = false;
}

void TAppearanceGroupBoxOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceGroupBoxOptions *>(Source);
  if (!other)
    return;
  FKind = other->FKind;
  FNativeStyle = other->FNativeStyle;
  FShadow = other->FShadow;
}

void TAppearanceSplitterOptions::Init() {
  FHotZone = hzXP;
  FHotZoneDrag = true;
}

void TAppearanceSplitterOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceSplitterOptions *>(Source);
  if (!other)
    return;
  FHotZone = other->FHotZone;
  FHotZoneDrag = other->FHotZoneDrag;
}

void TAppearanceNavBarOptions::Init() {
  FStyle = nsOffice11;
  FBorder = false;
}

void TAppearanceNavBarOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceNavBarOptions *>(Source);
  if (!other)
    return;
  FStyle = other->FStyle;
  FBorder = other->FBorder;
}

void TAppearanceWizardInfoPanelOptions::Init() {
  FColor = clWindow;
  FGradientColorEnd = RGB(0xFF, 0xFF, 0xFF);
  FGradientColorStart = RGB(0xC0, 0xC0, 0xC0);
}

void TAppearanceWizardInfoPanelOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TAppearanceWizardInfoPanelOptions *>(Source);
  if (!other)
    return;
  FColor = other->FColor;
  FGradientColorEnd = other->FGradientColorEnd;
  FGradientColorStart = other->FGradientColorStart;
}

void TAppearanceDepTreeViewOptions::Init() {
  FColor = clWindow;
  FDuplicationColor = RGB(0xC0, 0xDC, 0xC0);
  FHighlightColor = RGB(0xA6, 0xCA, 0xF0);
  FRecursionColor = clInfoBk;
}

void TAppearanceDepTreeViewOptions::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceDepTreeViewOptions *>(Dest);
  if (!other)
    return;
  other->FColor = FColor;
  other->FDuplicationColor = FDuplicationColor;
  other->FHighlightColor = FHighlightColor;
  other->FRecursionColor = FRecursionColor;
}

void TAppearanceHexEditorOptions::Init() {
  FBackground = clWindow;
  FPositionBackground = RGB(0x80, 0x00, 0x00);
  FPositionText = RGB(0xFF, 0xFF, 0xFF);
  FChangedBackground = RGB(0xFF, 0xFF, 0xA8);
  FChangedText = RGB(0x80, 0x00, 0x00);
  FCursorFrame = RGB(0x00, 0x00, 0x80);
  FOffset = RGB(0x00, 0x00, 0x00);
  FOddColumn = RGB(0x00, 0x00, 0xFF);
  FEvenColumn = RGB(0x00, 0x00, 0x80);
  FFontColor = clWindowText;
}

void TAppearanceHexEditorOptions::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceHexEditorOptions *>(Dest);
  if (!other)
    return;
  other->FBackground = FBackground;
  other->FPositionBackground = FPositionBackground;
  other->FPositionText = FPositionText;
  other->FChangedBackground = FChangedBackground;
  other->FChangedText = FChangedText;
  other->FCursorFrame = FCursorFrame;
  other->FOffset = FOffset;
  other->FOddColumn = FOddColumn;
  other->FEvenColumn = FEvenColumn;
  other->FFontColor = FFontColor;
}

// --- the skin's named colours ---------------------------------------------------------

bool TSkinColorTable::FindColor(const QString &Name, TColor &Value) const {
  const auto it = Colors.constFind(Name);
  if (it == Colors.cend())
    return false;
  Value = *it;
  return true;
}

bool TSkinColorTable::FindGroupColor(const QString &Group, const QString &Name,
                                     TColor &Value) const {
  const auto group = GroupColors.constFind(Group);
  if (group == GroupColors.cend())
    return false;
  const auto it = group->constFind(Name);
  if (it == group->cend())
    return false;
  Value = *it;
  return true;
}

// --- a theme ----------------------------------------------------------------------------

TAppearanceTheme::TAppearanceTheme(const QString &AName, QObject *parent)
    : TPersistent(parent), FName(AName), FBarOptions(new TAppearanceBarOptions(this)),
      FCheckBoxOptions(new TAppearanceCheckBoxOptions(this)),
      FEditCtrlOptions(new TAppearanceEditCtrlOptions(this)),
      FTabCtrlOptions(new TAppearanceTabCtrlOptions(this)),
      FTreeListOptions(new TAppearanceTreeListOptions(this)),
      FButtonOptions(new TAppearanceButtonOptions(this)),
      FGroupBoxOptions(new TAppearanceGroupBoxOptions(this)),
      FSplitterOptions(new TAppearanceSplitterOptions(this)),
      FNavBarOptions(new TAppearanceNavBarOptions(this)),
      FWizardInfoPanelOptions(new TAppearanceWizardInfoPanelOptions(this)),
      FDepTreeViewOptions(new TAppearanceDepTreeViewOptions(this)),
      FHexEditorOptions(new TAppearanceHexEditorOptions(this)) {}

void TAppearanceTheme::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceTheme *>(Dest);
  if (!other)
    return;
  other->FName = FName;
  other->FKind = FKind;
  other->FNativeStyle = FNativeStyle;
  other->FSkinName = FSkinName;
  other->FUseSkins = FUseSkins;
  other->FControlColor = FControlColor;
  other->FWindowColor = FWindowColor;
  other->FWindowDisabledColor = FWindowDisabledColor;
  other->FTextColor = FTextColor;
  other->FTextDisabledColor = FTextDisabledColor;
  other->FTextHighlightColor = FTextHighlightColor;
  other->FSplitterHighlightColor = FSplitterHighlightColor;
  other->FObjectTreeCountColor = FObjectTreeCountColor;
  other->FBarOptions->Assign(FBarOptions);
  other->FCheckBoxOptions->Assign(FCheckBoxOptions);
  other->FEditCtrlOptions->Assign(FEditCtrlOptions);
  other->FTabCtrlOptions->Assign(FTabCtrlOptions);
  other->FTreeListOptions->Assign(FTreeListOptions);
  other->FButtonOptions->Assign(FButtonOptions);
  other->FGroupBoxOptions->Assign(FGroupBoxOptions);
  other->FSplitterOptions->Assign(FSplitterOptions);
  other->FNavBarOptions->Assign(FNavBarOptions);
  other->FWizardInfoPanelOptions->Assign(FWizardInfoPanelOptions);
  other->FDepTreeViewOptions->Assign(FDepTreeViewOptions);
  other->FHexEditorOptions->Assign(FHexEditorOptions);
}

bool TAppearanceTheme::IsBarOffice11SchemeSelected() const {
  return !FBarOptions->NativeStyle() && FBarOptions->Kind() == lfOffice11;
}

void TAppearanceTheme::AfterApply(TSkinColorTable *Skin) {
  if (!FUseSkins || !Skin)
    return;
  TColor c;
  if (Skin->FindColor(QStringLiteral("ContentColor"), c)) {
    FControlColor = c;
    // Grids drawn with the skin show no alternating rows.
    for (const char *name : {"ContentEvenColor", "ContentOddColor"}) {
      TColor other;
      if (Skin->FindColor(QLatin1String(name), other) && other != c)
        Skin->Colors.insert(QLatin1String(name), c);
    }
    if (Skin->Colors.contains(QStringLiteral("GridLikeControlContentColor")))
      Skin->Colors.insert(QStringLiteral("GridLikeControlContentColor"), c);
  }
  if (Skin->FindColor(QStringLiteral("SelectionColor"), c)) {
    FSplitterHighlightColor = c;
    FObjectTreeCountColor = c;
  }
  // The skins' element offsets (caption and tab paddings) have no counterpart
  // in Qt's styles; only the colours of the groups are read.
  const QString common = QStringLiteral("Common");
  if (Skin->FindGroupColor(common, QStringLiteral("DisabledText"), c))
    FTextDisabledColor = c;
  if (Skin->FindGroupColor(common, QStringLiteral("HighlightText"), c))
    FTextHighlightColor = c;
  if (Skin->FindGroupColor(common, QStringLiteral("WindowText"), c))
    FTextColor = c;
  if (Skin->FindGroupColor(common, QStringLiteral("Window"), c))
    FWindowColor = c;
  if (Skin->FindGroupColor(QStringLiteral("Editors"), QStringLiteral("BackgroundDisabledColor"), c))
    FWindowDisabledColor = c;
}

// --- the theme set -----------------------------------------------------------------------

TAppearanceTheme *TAppearanceThemes::CreateTheme() {
  return new TAppearanceTheme(QString(), const_cast<TAppearanceThemes *>(this));
}

void TAppearanceThemes::EnsureThemes() const {
  if (FLight)
    return;
  auto *self = const_cast<TAppearanceThemes *>(this);
  FLight = self->CreateTheme();
  FBlue = self->CreateTheme();
  FDark = self->CreateTheme();

  struct TBuiltIn {
    TAppearanceTheme *Theme;
    const char *Name;
    TcxLookAndFeelKind Kind;
    bool Native;
    const char *Skin;
  };
  for (const TBuiltIn &b : {TBuiltIn{FLight, "Light", lfUltraFlat, true, ""},
                            TBuiltIn{FBlue, "Blue", lfOffice11, false, ""},
                            TBuiltIn{FDark, "Dark", lfUltraFlat, false, "VisualStudio2013Dark"}}) {
    b.Theme->SetName(QLatin1String(b.Name));
    b.Theme->SetKind(b.Kind);
    b.Theme->SetNativeStyle(b.Native);
    b.Theme->SetSkinName(QLatin1String(b.Skin));
    b.Theme->SetUseSkins(*b.Skin != '\0');
  }

  // Light: the platform's standard look with native painting.
  {
    TAppearanceTheme *t = FLight;
    t->BarOptions()->SetKind(lfStandard);
    t->BarOptions()->SetNativeStyle(true);
    t->BarOptions()->SetFlatCloseButton(false);
    t->TabCtrlOptions()->SetKind(lfStandard);
    t->TabCtrlOptions()->SetNativeStyle(true);
    t->TreeListOptions()->SetKind(lfStandard);
    t->TreeListOptions()->SetNativeStyle(true);
    for (TAppearanceCtrlOptions *o :
         {static_cast<TAppearanceCtrlOptions *>(t->CheckBoxOptions()),
          static_cast<TAppearanceCtrlOptions *>(t->EditCtrlOptions())}) {
      o->SetKind(lfStandard);
      o->SetNativeStyle(true);
      o->SetHotTrack(false);
    }
    t->EditCtrlOptions()->SetPopupBorderStyle(epbsFrame3D);
    t->ButtonOptions()->SetKind(lfStandard);
    t->ButtonOptions()->SetNativeStyle(true);
    t->GroupBoxOptions()->SetKind(lfStandard);
    t->GroupBoxOptions()->SetNativeStyle(true);
    t->SplitterOptions()->SetHotZone(hzXP);
    t->NavBarOptions()->SetStyle(nsXP);
  }
  // Blue: the Office 11 look.
  {
    TAppearanceTheme *t = FBlue;
    t->BarOptions()->SetKind(lfOffice11);
    t->BarOptions()->SetNativeStyle(false);
    t->BarOptions()->SetFlatCloseButton(true);
    t->TabCtrlOptions()->SetKind(lfUltraFlat);
    t->TabCtrlOptions()->SetNativeStyle(true);
    t->TreeListOptions()->SetKind(lfUltraFlat);
    t->TreeListOptions()->SetNativeStyle(true);
    for (TAppearanceCtrlOptions *o :
         {static_cast<TAppearanceCtrlOptions *>(t->CheckBoxOptions()),
          static_cast<TAppearanceCtrlOptions *>(t->EditCtrlOptions())}) {
      o->SetKind(lfUltraFlat);
      o->SetNativeStyle(true);
      o->SetHotTrack(true);
    }
    t->EditCtrlOptions()->SetPopupBorderStyle(epbsFlat);
    t->ButtonOptions()->SetKind(lfUltraFlat);
    t->ButtonOptions()->SetNativeStyle(true);
    t->GroupBoxOptions()->SetKind(lfUltraFlat);
    t->GroupBoxOptions()->SetNativeStyle(true);
    t->SplitterOptions()->SetHotZone(hzMedia9);
    t->NavBarOptions()->SetStyle(nsOffice11);
  }
  // Dark: everything ultra-flat and painted by the skin.
  {
    TAppearanceTheme *t = FDark;
    t->BarOptions()->SetKind(lfUltraFlat);
    t->BarOptions()->SetNativeStyle(false);
    t->BarOptions()->SetFlatCloseButton(true);
    t->TabCtrlOptions()->SetKind(lfUltraFlat);
    t->TabCtrlOptions()->SetNativeStyle(false);
    t->TreeListOptions()->SetKind(lfUltraFlat);
    t->TreeListOptions()->SetNativeStyle(false);
    for (TAppearanceCtrlOptions *o :
         {static_cast<TAppearanceCtrlOptions *>(t->CheckBoxOptions()),
          static_cast<TAppearanceCtrlOptions *>(t->EditCtrlOptions())}) {
      o->SetKind(lfUltraFlat);
      o->SetNativeStyle(false);
      o->SetHotTrack(false);
    }
    t->EditCtrlOptions()->SetPopupBorderStyle(epbsSingle);
    t->ButtonOptions()->SetKind(lfUltraFlat);
    t->ButtonOptions()->SetNativeStyle(false);
    t->GroupBoxOptions()->SetKind(lfUltraFlat);
    t->GroupBoxOptions()->SetNativeStyle(false);
    t->SplitterOptions()->SetHotZone(hzMedia8);
    t->NavBarOptions()->SetStyle(nsSimple);
    t->WizardInfoPanelOptions()->SetColor(RGB(0x25, 0x25, 0x26));
    t->WizardInfoPanelOptions()->SetGradientColorEnd(RGB(0x25, 0x25, 0x26));
    t->WizardInfoPanelOptions()->SetGradientColorStart(RGB(0x00, 0x7A, 0xCC));
    TAppearanceDepTreeViewOptions *dep = t->DepTreeViewOptions();
    dep->SetColor(RGB(0x2D, 0x2D, 0x30));
    dep->SetDuplicationColor(RGB(0x54, 0xAC, 0x88));
    dep->SetHighlightColor(RGB(0x00, 0x7A, 0xCC));
    dep->SetRecursionColor(RGB(0xE4, 0x91, 0x7B));
    TAppearanceHexEditorOptions *hex = t->HexEditorOptions();
    hex->SetBackground(RGB(0x2D, 0x2D, 0x30));
    hex->SetPositionBackground(RGB(0x00, 0x7A, 0xCC));
    hex->SetPositionText(RGB(0xF0, 0xF0, 0xF0));
    hex->SetChangedBackground(RGB(0xFF, 0xFF, 0xA8));
    hex->SetChangedText(RGB(0xFF, 0x00, 0x00));
    hex->SetCursorFrame(RGB(0x00, 0xFF, 0x00));
    hex->SetOffset(RGB(0x00, 0x7A, 0xCC));
    hex->SetOddColumn(RGB(0xF0, 0xF0, 0xF0));
    hex->SetEvenColumn(RGB(0x65, 0x65, 0x65));
    hex->SetFontColor(RGB(0xFF, 0xFF, 0xFF));
  }
  // Common to the three: the other bar, tab, tree and control options keep
  // the values their Init gave (sunken border off, F10 on, no animation,
  // faded images; no hot track on tabs; no multiline; hide focus; no shadow).
  self->ThemesCreated();
}

TAppearanceTheme *TAppearanceThemes::Light() const {
  EnsureThemes();
  return FLight;
}

TAppearanceTheme *TAppearanceThemes::Blue() const {
  EnsureThemes();
  return FBlue;
}

TAppearanceTheme *TAppearanceThemes::Dark() const {
  EnsureThemes();
  return FDark;
}

TAppearanceTheme *TAppearanceThemes::GetItems(int Index) const {
  switch (Index) {
  case 0:
    return Light();
  case 1:
    return Blue();
  case 2:
    return Dark();
  default:
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  }
}

TAppearanceTheme *TAppearanceThemes::FindByName(const QString &ThemeName) const {
  for (TAppearanceTheme *theme : {Light(), Blue(), Dark()})
    if (theme->Name() == ThemeName)
      return theme;
  return nullptr;
}

void TAppearanceThemes::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceThemes *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->Blue()->Assign(Blue());
  other->Dark()->Assign(Dark());
  other->Light()->Assign(Light());
}

// --- the root ------------------------------------------------------------------------------

TAppearanceThemes *TAppearanceOptions::CreateThemes() {
  return new TAppearanceThemes(this);
}

TAppearanceThemes *TAppearanceOptions::Themes() const {
  if (!FThemes)
    FThemes = const_cast<TAppearanceOptions *>(this)->CreateThemes();
  return FThemes;
}

void TAppearanceOptions::Init() {
  SetShowRecentlyFirst(false);
  SetShowFullMenus(true);
  FTheme = QStringLiteral("Light");
  FThemeAfterRestart.clear();
}

void TAppearanceOptions::SetShowFullMenus(bool Value) {
  if (Value == FShowFullMenus)
    return;
  FShowFullMenus = Value;
  for (int i = 0; i < Themes()->Count(); ++i)
    Themes()->Items(i)->BarOptions()->SetShowFullMenus(Value);
}

void TAppearanceOptions::SetShowRecentlyFirst(bool Value) {
  if (Value == FShowRecentlyFirst)
    return;
  FShowRecentlyFirst = Value;
  for (int i = 0; i < Themes()->Count(); ++i)
    Themes()->Items(i)->BarOptions()->SetShowRecentlyFirst(Value);
}

void TAppearanceOptions::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceOptions *>(Dest);
  if (!other)
    return;
  other->SetShowRecentlyFirst(FShowRecentlyFirst);
  other->SetShowFullMenus(FShowFullMenus);
  other->Themes()->Assign(Themes());
  other->FTheme = FTheme;
  other->FThemeAfterRestart = FThemeAfterRestart;
}

TAppearanceTheme *TAppearanceOptions::GetActiveTheme() const {
  if (TAppearanceTheme *theme = Themes()->FindByName(FTheme))
    return theme;
  return Themes()->Light();
}

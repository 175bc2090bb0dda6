#include "options/ThemeApplication.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/GlobalDm.h"
#include "options/ControlStyleCommon.h"
#include "platform/ui/SkinController.h"
#include "shell/BaseF.h"

#include <QApplication>

namespace {

TColor ToColor(const QColor &Color) {
  return RGB(Color.red(), Color.green(), Color.blue());
}

} // namespace

TColor SysColorFromPalette(const QPalette &Palette, int Index) {
  using R = QPalette::ColorRole;
  struct TEntry {
    int Index;
    QPalette::ColorGroup Group;
    R Role;
  };
  static constexpr TEntry table[] = {
      {0, QPalette::Active, R::Button},           // scroll bar
      {1, QPalette::Active, R::Dark},             // desktop
      {2, QPalette::Active, R::Highlight},        // active caption
      {3, QPalette::Active, R::Button},           // inactive caption
      {4, QPalette::Active, R::Window},           // menu
      {5, QPalette::Active, R::Base},             // window
      {6, QPalette::Active, R::Shadow},           // window frame
      {7, QPalette::Active, R::WindowText},       // menu text
      {8, QPalette::Active, R::Text},             // window text
      {9, QPalette::Active, R::HighlightedText},  // caption text
      {10, QPalette::Active, R::Mid},             // active border
      {11, QPalette::Active, R::Midlight},        // inactive border
      {12, QPalette::Active, R::Mid},             // application work space
      {13, QPalette::Active, R::Highlight},       // highlight
      {14, QPalette::Active, R::HighlightedText}, // highlight text
      {15, QPalette::Active, R::Button},          // button face
      {16, QPalette::Active, R::Dark},            // button shadow
      {17, QPalette::Disabled, R::Text},          // gray text
      {18, QPalette::Active, R::ButtonText},      // button text
      {19, QPalette::Disabled, R::WindowText},    // inactive caption text
      {20, QPalette::Active, R::Light},           // button highlight
      {21, QPalette::Active, R::Shadow},          // 3D dark shadow
      {22, QPalette::Active, R::Midlight},        // 3D light
      {23, QPalette::Active, R::ToolTipText},     // info text
      {24, QPalette::Active, R::ToolTipBase},     // info background
      {26, QPalette::Active, R::Link},            // hot light
      {27, QPalette::Active, R::Highlight},       // gradient active caption
      {28, QPalette::Active, R::Button},          // gradient inactive caption
      {29, QPalette::Active, R::Highlight},       // menu highlight
      {30, QPalette::Active, R::Window},          // menu bar
  };
  for (const TEntry &e : table)
    if (e.Index == Index)
      return ToColor(Palette.color(e.Group, e.Role));
  return Graphics::clBlack;
}

TSkinColorTable DarkSkinColors() {
  const QPalette p = TSkinController::DarkPalette();
  TSkinColorTable skin;
  const TColor content = ToColor(p.color(QPalette::Base));
  skin.Colors.insert(QStringLiteral("ContentColor"), content);
  skin.Colors.insert(QStringLiteral("ContentEvenColor"), content);
  skin.Colors.insert(QStringLiteral("ContentOddColor"), ToColor(p.color(QPalette::AlternateBase)));
  skin.Colors.insert(QStringLiteral("SelectionColor"), ToColor(p.color(QPalette::Highlight)));
  auto &common = skin.GroupColors[QStringLiteral("Common")];
  common.insert(QStringLiteral("DisabledText"),
                ToColor(p.color(QPalette::Disabled, QPalette::Text)));
  common.insert(QStringLiteral("HighlightText"), ToColor(p.color(QPalette::HighlightedText)));
  common.insert(QStringLiteral("WindowText"), ToColor(p.color(QPalette::WindowText)));
  common.insert(QStringLiteral("Window"), ToColor(p.color(QPalette::Window)));
  skin.GroupColors[QStringLiteral("Editors")].insert(QStringLiteral("BackgroundDisabledColor"),
                                                     ToColor(p.color(QPalette::Window)));
  return skin;
}

void ApplyThemeToApplication(TAppearanceTheme *Theme) {
  if (!Theme)
    return;
  const QString skin = Theme->UseSkins() ? Theme->SkinName() : Theme->Name();
  TSkinController *controller = TSkinController::Instance();
  controller->SetSkinName(skin);
  const bool dark = controller->IsDark();
  // The dark skin's scroll bars and tool tips are the style's own drawing
  // (TSkinStyle), not a style sheet of the application: under such a sheet
  // Qt hands no font or palette down to the widgets made later, so a grid
  // or page made after the font walk showed the platform's font.
  if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
    // System colours in the settings now follow the program's palette.
    SetSysColorResolver(
        [](int Index) { return SysColorFromPalette(QApplication::palette(), Index); });
  }
  if (Theme->UseSkins() && dark) {
    TSkinColorTable colors = DarkSkinColors();
    Theme->AfterApply(&colors);
  }
}

void ConnectControlStyle(TdmGlobal *Dm) {
  TdmGlobalHooks &hooks = Dm->Hooks();
  hooks.ApplyTheme = [](TAppearanceTheme *theme) {
    ApplyThemeToApplication(theme);
    // The windows already open colour their own parts anew, from the new
    // palette: the windows take it now, not when the change reaches them
    // later, so that what they read of it is the new theme's.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
      for (QWidget *window : QApplication::topLevelWidgets()) {
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &changed);
      }
    for (QWidget *widget : QApplication::allWidgets())
      if (auto *form = qobject_cast<TBaseForm *>(widget))
        form->ApplyActiveScheme(form);
  };
  hooks.UpdateComponents = [](QObject *component, const QMetaObject *filter) {
    TBaseAppSettings *settings = GetAppSettings();
    if (!settings)
      return;
    ApplyThemeToComponents(component, settings->Appearance()->GetActiveTheme(), settings->Editor2(),
                           filter);
  };
  hooks.UpdateComponentsFont = [](QObject *control, int fontCharset) {
    if (TBaseAppSettings *settings = GetAppSettings())
      ApplyFontsToComponents(control, settings->Fonts(), fontCharset, fontCharset);
  };
}

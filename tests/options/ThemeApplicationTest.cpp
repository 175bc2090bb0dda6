#include "options/ThemeApplication.h"

#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "editor/SQLUniMemo.h"
#include "platform/ui/SkinController.h"
#include "shell/BaseF.h"

#include "tests/support/SettingsTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The data module of the program with the control-style layer connected,
// on settings whose active theme is Dark.
class ThemeApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8());
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly"));
    Settings->Appearance()->SetTheme(QStringLiteral("Dark"));
    Settings->Fonts()->SetSysFontName(QStringLiteral("DejaVu Serif"));
    SetAppSettings(Settings.get());
    Kind = std::make_unique<TMyServer>();
    Dm = std::make_unique<TdmGlobal>();
    ConnectControlStyle(Dm.get());
  }
  void TearDown() override {
    Dm.reset();
    Kind.reset();
    SetAppSettings(nullptr);
    ApplyThemeToApplication(Settings->Appearance()->Themes()->Light());
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
  }

  TRegistryFileScope FRegistry;
  QTemporaryDir FRuntime;
  QByteArray FOldRuntime;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TdmGlobal> Dm;
};

TEST_F(ThemeApplicationTest, TheDataModuleAppliesTheActiveThemeAndTheWalks) {
  Dm->ApplyThemeToApp();
  EXPECT_TRUE(TSkinController::Instance()->IsDark());
  // Drawn by the style, not by a style sheet of the application.
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_EQ(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), 14);

  QWidget form;
  auto *editor = new TSQLUniMemo(&form);
  auto *button = new QPushButton(&form);
  Dm->GlobalUpdateComponents(&form, &TSQLUniMemo::staticMetaObject);
  EXPECT_TRUE(editor->property("Skinned").toBool());
  EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
  Dm->GlobalUpdateComponents(&form);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

  auto *label = new QLabel(&form);
  Dm->GlobalUpdateComponentsFont(&form, nullptr);
  EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Serif"));
}

// A window that colours a part of its own from its palette, as windows do
// in ApplyActiveScheme.
class TfmSchemeRecorder : public TBaseForm {
public:
  void ApplyActiveScheme(QObject *component) override {
    TBaseForm::ApplyActiveScheme(component);
    Seen = palette().color(QPalette::Window);
  }
  QColor Seen;
};

// A window made before the theme is put in force, shown or not yet, colours
// its parts from the new theme's palette: a window not shown yet still had
// the palette of the theme before, so its parts stayed in that theme.
TEST_F(ThemeApplicationTest, AWindowMadeBeforeTheThemeColoursItsPartsFromIt) {
  ApplyThemeToApplication(Settings->Appearance()->Themes()->Light());
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "not shown yet");
    TfmSchemeRecorder form;
    if (shown) {
      form.show();
      QCoreApplication::processEvents();
    }
    const struct {
      const char *Theme;
      QPalette Palette;
    } cases[] = {{"Dark", TSkinController::DarkPalette()},
                 {"Blue", TSkinController::BluePalette()},
                 {"Light", TSkinController::LightPalette()}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Theme);
      Settings->Appearance()->SetTheme(QLatin1String(c.Theme));
      Dm->ApplyThemeToApp();
      EXPECT_EQ(form.Seen.name().toStdString(),
                c.Palette.color(QPalette::Window).name().toStdString());
    }
  }
}

} // namespace

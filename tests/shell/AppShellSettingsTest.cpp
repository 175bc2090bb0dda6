/*
 * Checks where the shell gets its settings and its application-specific answers. TAppShellSettings
 * passes reads and writes on to the settings object registered with SetAppSettings and falls back
 * to defaults without one. The Shell functions answer from a living TMyServer unless a hook
 * overrides it.
 */
#include "ShellTestSupport.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/MyServer.h"
#include "foundation/core/AppSettingsClasses.h"
#include "shell/AppShellSettings.h"

TEST_F(ShellTest, TheFrameworkReadsAndWritesTheApplicationSettings) {
  SetShellSettings(std::make_unique<TAppShellSettings>());
  TShellSettings *shell = ShellSettings();
  // Without application settings the defaults apply.
  EXPECT_TRUE(shell->MDIStyle());
  EXPECT_EQ(shell->MDIChildState(), wsMaximized);
  // A local object registered by address, so it has to be unregistered at the end of the test
  // before it is destroyed.
  TBaseAppSettings settings;
  SetAppSettings(&settings);
  settings.Windows()->SetBarType(krbtNav);
  settings.Windows()->SetMDIStyle(false);
  // The language has to be in the list before index 0 can refer to it.
  settings.Localization()->Languages()->Add()->SetName(QStringLiteral("Deutsch"));
  settings.Localization()->SetActiveLanguage(0);
  EXPECT_EQ(shell->BarType(), krbtNav);
  EXPECT_FALSE(shell->MDIStyle());
  EXPECT_EQ(shell->LanguageNames(), QStringList{QStringLiteral("Deutsch")});
  EXPECT_EQ(shell->ActiveLanguage(), 0);
  shell->SetMDIChildState(wsNormal); // a child window's system command
  EXPECT_EQ(settings.Windows()->MDIChildState(), wsNormal);
  shell->SetActiveLanguage(-1);
  EXPECT_EQ(settings.Localization()->ActiveLanguage(), -1);
  SetAppSettings(nullptr);
}

TEST_F(ShellTest, AnswersComeFromTheServerKindUnlessAHookAnswers) {
  const QString defaultKey = QStringLiteral("\\Software\\Vantix\\Tessaly\\Forms\\Tools");
  EXPECT_EQ(ShellToolFormsKey(), defaultKey);
  {
    // Constructing the server is enough to change the answers; the inner block ends its life
    // before the last check.
    TMyServer server;
    EXPECT_EQ(ShellShortAppName(), server.GetAppShortName());
    // What the server kind cannot answer yet counts as no answer.
    QString asked;
    try {
      asked = server.GetToolFormsKey();
    } catch (const Exception &) {
      asked = defaultKey;
    }
    EXPECT_EQ(ShellToolFormsKey(), asked);
    // The hook wins even while a server exists.
    ShellHooks().ToolFormsKey = [] { return QStringLiteral("\\Elsewhere"); };
    EXPECT_EQ(ShellToolFormsKey(), QStringLiteral("\\Elsewhere"));
    // An object type of -1 gives an empty section, and below, with the server gone, image index
    // -1.
    EXPECT_EQ(ShellObjectTypeSection(-1), QString());
  }
  EXPECT_EQ(ShellObjectTypeImageIndex(-1), -1);
}

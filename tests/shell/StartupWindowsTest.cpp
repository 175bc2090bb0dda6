// The windows of the start-up: splash, about box and the first-run
// preferences.

#include "MainTestSupport.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "appcore/MyClassFactory.h"
#include "shell/AppHelp.h"
#include "mainwindow/Main.h"
#include "shell/ManagerAboutF.h"
#include "shell/OkCancelFr.h"
#include "shell/SplashF.h"
#include "shell/StartupF.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Serves as the message hook: it replaces the one text with the identifier sBuild and hands back
// the built-in text for every other.
QString TranslateBuild(const QString &ident, const QString &builtIn, const QString &) {
  return ident == QLatin1String("sBuild") ? QStringLiteral("Bau") : builtIn;
}

// Acts on the first modal window that shows, then leaves it to the action.
void WhenModal(std::function<void(QWidget *)> action) {
  // The zero timer fires once an event loop runs, which is the dialog's own loop when the caller
  // opens it next. The action is captured by copy because WhenModal has returned by then.
  QTimer::singleShot(0, [action] {
    if (QWidget *modal = QApplication::activeModalWidget())
      action(modal);
  });
}

class StartupWindowsTest : public MainWindowEnv {
protected:
  // The splash and the message hook outlive a single test, so both are taken away here, even after
  // a failed ASSERT, before the base class clears up.
  void TearDown() override {
    HideSplash();
    SetMessageStringHook(nullptr);
    MainWindowEnv::TearDown();
  }
};

} // namespace

TEST(VersionTexts, BuildsFromAHundredShowTheirNumberElseTheFileVersion) {
  // Build 153 is at least 100, so the three-part version is returned and the file version text is
  // not used.
  EXPECT_EQ(GetVersionText(6, 1, 2, 153, QStringLiteral("6.1.2.153")), QStringLiteral("6.1.2"));
  // Build 99 is below 100, so the file version text comes back unchanged, with its "beta".
  EXPECT_EQ(GetVersionText(6, 1, 2, 99, QStringLiteral("6.1.2.99 beta")),
            QStringLiteral("6.1.2.99 beta"));
  // The same limit picks the form in brackets: 153 gives "build 153", while 42 below puts the
  // whole file version there.
  EXPECT_EQ(AboutVersionLine(QStringLiteral("Kestrum for MySQL"), 6, 1, 2, 153, QString()),
            QStringLiteral("Kestrum for MySQL 6.1.2 (build 153)"));
  EXPECT_EQ(AboutVersionLine(QStringLiteral("Kestrum for MySQL"), 6, 1, 2, 42,
                             QStringLiteral("6.1.2.42")),
            QStringLiteral("Kestrum for MySQL (6.1.2.42)"));
  SetMessageStringHook(&TranslateBuild);
  EXPECT_EQ(AboutVersionLine(QStringLiteral("P"), 6, 1, 2, 153, QString()),
            QStringLiteral("P 6.1.2 (Bau 153)"));
  // This test has no fixture to remove the hook, so it does so itself.
  SetMessageStringHook(nullptr);
  // The closing phrase is set off by two spaces. Where the text already has it, the gap is widened
  // and the phrase is not doubled; the next case, which lacks it, gets it appended.
  EXPECT_EQ(GetLegalNotice(QStringLiteral("Copyright (c) 2026 Vantix. All rights reserved.")),
            QStringLiteral("Copyright (c) 2026 Vantix.  All rights reserved."));
  EXPECT_EQ(GetLegalNotice(QStringLiteral("(c) Vantix")),
            QStringLiteral("(c) Vantix  All rights reserved."));
}

TEST_F(StartupWindowsTest, OneSplashAdvancesItsGaugeAndGoesWithoutLeavingAnything) {
  // With no splash open, a step and a hide must both do nothing.
  SplashStep(QStringLiteral("nothing shows"));
  HideSplash();
  EXPECT_EQ(SplashForm(), nullptr);
  TMyClassFactory factory;
  factory.SplashForm.Register<TfmSplash>();
  SetClassFactory(&factory);
  Settings->SetLastMonitor(1); // a monitor that is not there
  ShowSplash(20000);
  TfmBaseSplash *splash = SplashForm();
  ASSERT_NE(splash, nullptr);
  ShowSplash(20000);
  EXPECT_EQ(SplashForm(), splash);
  // The colour is checked in two notations: 139 is hex 8b and 194 is hex c2, so the style sheet
  // says #008bc2.
  EXPECT_EQ(splash->GetGaugeColor(), QColor(0, 139, 194));
  EXPECT_TRUE(splash->gaCaption()->styleSheet().contains(QStringLiteral("#008bc2")));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // One pixel of difference is allowed because centres are whole numbers, so an odd and an even
  // width cannot be centred exactly.
  EXPECT_LE(std::abs(splash->geometry().center().x() - screen.center().x()), 1);
  EXPECT_EQ(splash->laVersion()->text(), QStringLiteral("Version:"));
  EXPECT_EQ(splash->laVersionNum()->text(), GetVersionText());
  SetCaptionCount(5);
  SplashStep(QStringLiteral("step"));
  // A step without a text counts too, so the gauge stands at 2 of 5.
  SplashStep();
  EXPECT_EQ(splash->gaCaption()->value(), 2);
  EXPECT_FALSE(splash->bnClose()->isVisible());
  // The shortened interval brings the timeout almost at once, and with it the enabled close
  // button.
  splash->tmSplash()->setInterval(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash->bnClose()->isEnabled(); }, 5000));
  // A QPointer turns null when its object is destroyed; events are processed before the check
  // because the deletion may be queued.
  QPointer<TfmBaseSplash> gone = splash;
  HideSplash();
  ProcessEvents();
  EXPECT_FALSE(gone);
}

TEST_F(StartupWindowsTest, FirstRunCancelStoresNothing) {
  Settings->Localization()->SetActiveLanguage(-1);
  const TEnvBarType barType = Settings->Windows()->BarType();
  WhenModal([](QWidget *dialog) {
    auto *prefs = static_cast<TfmEnvPrefs *>(dialog);
    // Both choices differ from what the settings hold, so a value stored in spite of Cancel would
    // show up in the checks below.
    prefs->rbFloating()->setChecked(true);
    prefs->rbToolBar()->setChecked(true);
    prefs->frmButtons()->buCancel()->click();
  });
  EXPECT_FALSE(ShowFirstRunPreferences());
  EXPECT_TRUE(Settings->Windows()->MDIStyle());
  EXPECT_EQ(Settings->Windows()->BarType(), barType);
  EXPECT_FALSE(Settings->Ver3BeenRun());
}

TEST_F(StartupWindowsTest, FirstRunStoresTheAnswersTheWaysTheSettingsKeepThem) {
  // Each row names a button by its object name, the preview picture it selects and the value
  // stored. The picture numbers do not follow the order of the buttons.
  struct Case {
    const char *Button;
    int Preview;
    TEnvBarType Stored;
  } cases[] = {{"rbToolBar", 1, krbtTool}, {"rbBothBars", 2, krbtBoth}, {"rbNavBar", 0, krbtNav}};
  for (const Case &c : cases) {
    int preview = -1, entries = 0;
    QString title;
    // Capturing by reference works because ShowFirstRunPreferences returns only after the dialog
    // has closed. The values are read before OK is clicked, while the dialog surely exists.
    WhenModal([&](QWidget *dialog) {
      auto *prefs = static_cast<TfmEnvPrefs *>(dialog);
      prefs->findChild<QRadioButton *>(QLatin1String(c.Button))->click();
      preview = prefs->PreviewImageIndex();
      entries = prefs->lbLangs()->count();
      title = prefs->windowTitle();
      prefs->rbFloating()->click();
      prefs->frmButtons()->buOK()->click();
    });
    ASSERT_TRUE(ShowFirstRunPreferences());
    EXPECT_EQ(preview, c.Preview) << c.Button;
    EXPECT_EQ(Settings->Windows()->BarType(), c.Stored) << c.Button;
    EXPECT_FALSE(Settings->Windows()->MDIStyle());
    EXPECT_EQ(entries, 1); // no language files: only the built-in texts
    EXPECT_EQ(Settings->Localization()->ActiveLanguage(), -1);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Welcome to ")));
  }
}

TEST_F(StartupWindowsTest, FirstRunOffersTheLanguagesOfTheSettings) {
  TAppLanguage *language = Settings->Localization()->Languages()->Add();
  language->SetName(QStringLiteral("Deutsch"));
  language->SetFileName(QStringLiteral("/tmp/Deutsch.lng"));
  WhenModal([](QWidget *dialog) {
    auto *prefs = static_cast<TfmEnvPrefs *>(dialog);
    EXPECT_EQ(prefs->lbLangs()->count(), 2);
    EXPECT_EQ(prefs->lbLangs()->item(0)->text(),
              QStringLiteral("Default - no localization (English)"));
    EXPECT_EQ(prefs->HelpContext(), 2100);
    prefs->lbLangs()->setCurrentRow(1);
    prefs->frmButtons()->buOK()->click();
  });
  ASSERT_TRUE(ShowFirstRunPreferences());
  // Row 0 of the list is the built-in default, so row 1 is stored as language index 0, and the
  // default itself as -1.
  EXPECT_EQ(Settings->Localization()->ActiveLanguage(), 0);
}

TEST_F(StartupWindowsTest, F1InTheFirstRunDialogOpensItsHelpTopic) {
  TDialogRecorder dialogs;
  QList<QUrl> opened;
  // The opener only records the address and reports success, so no browser starts.
  HelpAddressOpener() = [&opened](const QUrl &address) {
    opened << address;
    return true;
  };
  auto *prefs = CreateForm<TfmEnvPrefs>();
  prefs->show();
  // The key goes to the list, not to the form, so the help request has to find its way up from a
  // child control.
  QTest::keyClick(prefs->lbLangs(), Qt::Key_F1);
  // The opener refers to the local list, so it is removed before an ASSERT can leave the test.
  HelpAddressOpener() = nullptr;
  EXPECT_TRUE(dialogs.Texts.isEmpty());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].fragment(), QStringLiteral("hs2100"));
  EXPECT_TRUE(QFile::exists(opened[0].toLocalFile()));
  prefs->Free();
}

TEST_F(StartupWindowsTest, TheAboutBoxShowsTheProductAndOnlyOnceAtATime) {
  auto *main = CreateForm<TfmMain>();
  main->tmHideSplash()->stop();
  main->show();
  int aboutBoxes = 0;
  QString title, warning;
  // Starts as the opposite of the expected value, so the test fails if the action below never
  // runs.
  bool homeShown = true;
  WhenModal([&](QWidget *modal) {
    auto *about = qobject_cast<TfmAbout *>(modal);
    ASSERT_NE(about, nullptr);
    title = about->windowTitle();
    // isVisibleTo asks whether the panel itself is hidden, whatever the state of the windows
    // around it.
    homeShown = about->paProHome()->isVisibleTo(about);
    TDialogRecorder dialogs;
    about->laLicenseClick();
    warning = dialogs.Texts.value(0);
    main->MainCommand(QStringLiteral("aAbout"))->trigger(); // ignored while one is open
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TfmAbout *>(w) && w->isVisible())
        ++aboutBoxes;
    // Escape ends the modal loop; without it the outer trigger would not return.
    QTest::keyClick(about, Qt::Key_Escape);
  });
  main->MainCommand(QStringLiteral("aAbout"))->trigger();
  EXPECT_EQ(aboutBoxes, 1);
  EXPECT_EQ(title, QStringLiteral("About Kestrum for MySQL"));
  EXPECT_FALSE(homeShown); // no address is set
  EXPECT_EQ(warning, QStringLiteral("License file %1license.txt does not exist!").arg(GetAppDir()));
  main->Free();
}

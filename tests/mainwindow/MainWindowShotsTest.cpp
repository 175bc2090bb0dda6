// The main window and the windows of the start-up lay out their texts in
// full, in the light and the dark skin (TESSALY_SHOT_DIR keeps pictures).

#include "tests/shell/MainTestSupport.h"
#include "tests/support/WindowShots.h"

#include "appcore/MyClassFactory.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/SkinController.h"
#include "mainwindow/Main.h"
#include "shell/ManagerAboutF.h"
#include "shell/SelectWndF.h"
#include "shell/SplashF.h"
#include "shell/StartupF.h"
#include "shell/WinManager.h"

namespace {

// Puts back the global state that a run changes, even when an ASSERT ends the test in the middle
// of a skin.
class MainWindowShotsTest : public MainWindowEnv {
protected:
  void TearDown() override {
    HideSplash();
    // The factory is a local of the test body and is gone by now, so the pointer to it must be
    // dropped before the base class tears down.
    SetClassFactory(nullptr);
    TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
    MainWindowEnv::TearDown();
  }
  void Check(QWidget *window, const QString &name, const char *skin) {
    window->show();
    ProcessEvents();
    // Compared with an empty list, so a failure prints the very texts that are cut off.
    EXPECT_EQ(ClippedTexts(window), QStringList()) << name.toStdString() << " " << skin;
    Shoot(window, name);
  }
};

} // namespace

TEST_F(MainWindowShotsTest, MainAndStartupWindowsShowTheirTextsUncut) {
  TMyClassFactory factory;
  factory.SplashForm.Register<TfmSplash>();
  SetClassFactory(&factory);
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(QString::fromLatin1(skin));

    auto *main = CreateForm<TfmMain>();
    // Stopped so that it cannot act on the splash window while Check processes events.
    main->tmHideSplash()->stop();
    main->resize(1000, 640);
    Check(main, QStringLiteral("main-empty"), skin);
    // The menu bar spans the window.
    EXPECT_GE(main->MainMenu()->Control()->width(), main->width() - 8);
    QList<TfmTestWindow *> windows;
    // Three windows, one with a long caption, which is the likeliest to be clipped on a button.
    for (const char *caption :
         {"Orders", "Customers - table editor of the shop database", "SQL Editor"}) {
      windows << TfmTestWindow::Make(QString::fromLatin1(caption));
      windows.last()->SetManagerDatabase(shop);
      ProcessEvents();
    }
    // Set before the buttons are reloaded, so that they are laid out with one window marked as
    // modified.
    windows[1]->Modified = true;
    main->WindowsManager()->TileVertical();
    main->WindowsManager()->ReloadButtons();
    Check(main, QStringLiteral("main-with-windows"), skin);

    auto *switcher = CreateForm<TfmSelectWnd>();
    switcher->Prepare(main->WindowsPanelBar(), 0, false);
    Check(switcher, QStringLiteral("window-switcher"), skin);
    // One row for each of the three windows, plus 4 pixels.
    EXPECT_EQ(switcher->height(), TfmSelectWnd::kRowHeight * 3 + 4);
    switcher->Free();

    ShowSplash(20000);
    SetCaptionCount(5);
    SplashStep(QStringLiteral("Loading the settings"));
    ASSERT_NE(SplashForm(), nullptr);
    Check(SplashForm(), QStringLiteral("splash"), skin);
    HideSplash();

    auto *about = CreateForm<TfmManagerAbout>();
    about->SetToolInfo(Server->VantixAppConsts() ? Server->VantixAppConsts()->Manager() : nullptr);
    Check(about, QStringLiteral("about"), skin);
    about->Free();

    auto *prefs = CreateForm<TfmEnvPrefs>();
    Check(prefs, QStringLiteral("first-run"), skin);
    prefs->Free();

    // The child windows go before the main window, and both before the next skin starts with new
    // ones.
    for (TfmTestWindow *w : windows)
      w->Free();
    main->Free();
    ProcessEvents();

    // The style is set before the form is created and put back to true afterwards, since the next
    // skin begins with the MDI layout.
    ShellSettings()->SetMDIStyle(false);
    auto *strip = CreateForm<TfmMain>();
    strip->tmHideSplash()->stop();
    Check(strip, QStringLiteral("main-floating"), skin);
    strip->Free();
    ShellSettings()->SetMDIStyle(true);
    ProcessEvents();
  }
}

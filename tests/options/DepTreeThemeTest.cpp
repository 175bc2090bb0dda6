// The dependency tree window under the themes: the program's data module
// with the control-style layer connected, as at the start, applies the
// active theme to the open window and to one opened later; the ground, the
// root's, a cycle's and a repeat's fills are the theme's, and every title
// reads on its box.

#include "options/ControlStyleUpdaters.h"
#include "options/ThemeApplication.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/GlobalDm.h"
#include "appcore/ToolOptions.h"
#include "frames/DepTreeView.h"
#include "frames/MyDepTreeF.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SkinController.h"
#include "shell/VantixBaseF.h"

#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using tessaly::test::WaitUntil;

// The fixture sets up a scratch database with a call cycle and a doubly used view, plus a live
// data module whose theme walk is hooked into the shell. Each window made by Open is kept in
// Windows, so that TearDown can free them all while the data module still exists.
class DepTreeTheme : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the check here stops the
    // rest from running on a half-built fixture.
    if (HasFatalFailure())
      return;
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8());
    Settings().Tools()->SetShowDepsFromOtherDB(false);
    Settings().Tools()->SetDepTreeViewStyle(dtBoth);
    Dm = std::make_unique<TdmGlobal>();
    ConnectControlStyle(Dm.get());
    // The lambda reaches Dm through this, so TearDown clears the hook before it resets Dm.
    ShellHooks().GlobalUpdateComponents = [this](QObject *c) { Dm->GlobalUpdateComponents(c); };
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // A cycle (r1, r2), and v reached twice from w (through x and itself).
    ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t; "
                            "CREATE VIEW x AS SELECT a FROM v; "
                            "CREATE VIEW w AS SELECT x.a FROM x JOIN v; "
                            "CREATE PROCEDURE r1() CALL r2(); CREATE PROCEDURE r2() CALL r1()"),
              "");
    Db = Connected(QStringLiteral("deps"), Scratch->Name());
  }
  void TearDown() override {
    for (TfmMyDepTree *w : Windows)
      w->Free();
    Process();
    ShellHooks().GlobalUpdateComponents = nullptr;
    // Dm is null when SetUp returned early. Otherwise the light theme is put back, because the
    // theme is applied to the whole application and would carry over into later tests.
    if (Dm)
      ApplyThemeToApplication(Settings().Appearance()->Themes()->Light());
    Dm.reset();
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
    DBDependTest::TearDown();
    Scratch.reset();
  }
  // The theme chosen, applied as the program applies it when it starts.
  void UseTheme(const char *name) {
    Settings().Appearance()->SetTheme(QLatin1String(name));
    Dm->ApplyThemeToApp();
    Process();
  }
  TfmMyDepTree *Open() {
    auto *w = CreateForm<TfmMyDepTree>();
    Windows << w;
    w->resize(700, 420);
    w->SetManagerDatabase(Db);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(WaitUntil([w] { return w->ThreadTerminated(); }));
    w->show();
    Process();
    return w;
  }

  QTemporaryDir FRuntime;
  QByteArray FOldRuntime;
  std::unique_ptr<TdmGlobal> Dm;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QList<TfmMyDepTree *> Windows;
};

// Samples two pixels in from the left and bottom edges, clear of the border and left of the title.
// For a box with left 10, top 10 and height 20, bottom() is 29, so the pixel read is (12, 27). The
// box must lie inside the picture.
QColor Fill(const QImage &picture, const QRect &box) {
  return QColor(picture.pixel(box.left() + 2, box.bottom() - 2));
}

} // namespace

TEST_F(DepTreeTheme, TheTreeTakesTheThemesColoursAndItsTitlesRead) {
  // Starting in Light makes the first pass, Dark, a real change for the window that is already
  // open.
  UseTheme("Light");
  TfmMyDepTree *open = Open();
  const struct {
    const char *Root;
    // Goes to SetObject with the name, and also tells the two roots apart in the checks after the
    // box loop.
    int Image;
  } roots[] = {{"r1", 26}, {"w", 28}};
  for (const char *theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    UseTheme(theme);
    TAppearanceTheme *active = Settings().Appearance()->GetActiveTheme();
    TAppearanceDepTreeViewOptions *colours = active->DepTreeViewOptions();
    for (TfmMyDepTree *w : {open, Open()}) {
      SCOPED_TRACE(w == open ? "open" : "opened now");
      TDepTreeView *view = w->dtvDep();
      for (const auto &r : roots) {
        SCOPED_TRACE(r.Root);
        ASSERT_TRUE(w->SetObject(QString::fromUtf8(r.Root), r.Image));
        Process();
        const QImage picture = view->viewport()->grab().toImage();
        // Boxes are in layout coordinates but the picture shows only the viewport: with a scroll
        // of 120, a box at 300 is drawn at 180.
        const QPoint scrolled(view->horizontalScrollBar()->value(),
                              view->verticalScrollBar()->value());
        // The ground right of the picture.
        const QSize field = view->FieldSize();
        // With a field 400 wide and no scroll, the picture must be wider than 405, and the pixel
        // at x 402 is read. Where the field fills the viewport, there is no ground to sample and
        // the check is skipped.
        if (field.width() - scrolled.x() + 5 < picture.width()) {
          EXPECT_EQ(QColor(picture.pixel(field.width() - scrolled.x() + 2, 2)).name(),
                    ThemeQColor(colours->Color()).name());
        }
        bool recurse = false, duplicate = false;
        for (const TDepBox &box : view->Layout().Boxes()) {
          SCOPED_TRACE(box.Item->Title().toStdString());
          const QRect rect = box.Rect.translated(-scrolled);
          QColor expected = ThemeQColor(colours->Color());
          // The order matters: a box without a predecessor counts as the root whatever its flags,
          // and a cycle's colour wins over a repeat's.
          if (box.Prev < 0)
            expected = ThemeQColor(colours->HighlightColor());
          else if (box.Recurse)
            expected = ThemeQColor(colours->RecursionColor());
          else if (box.Duplicate)
            expected = ThemeQColor(colours->DuplicationColor());
          recurse = recurse || box.Recurse;
          duplicate = duplicate || box.Duplicate;
          EXPECT_EQ(Fill(picture, rect).name(), expected.name());
          // Leaves out the box's picture and border, so that only the title's ink is measured
          // against the fill.
          const QRect text = rect.adjusted(view->Images()->Width() + 6, 4, -2, -2);
          EXPECT_GE(tessaly::test::InkContrast(picture, text), 4.5);
        }
        // Makes sure the cycle and the repeat really turned up, each under its own root only;
        // without this, a tree lacking them would pass the colour checks unnoticed.
        EXPECT_EQ(recurse, r.Image == 26);
        EXPECT_EQ(duplicate, r.Image == 28);
        Shoot(w, QStringLiteral("dependency-theme-%1").arg(QLatin1String(r.Root)));
      }
    }
  }
}

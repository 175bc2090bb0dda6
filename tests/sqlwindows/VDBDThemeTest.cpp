// What the designer draws on its page reads in either theme of the
// program: a comment's text on its fill, a relation's cardinality letter
// and key name on the page, and the hollow end marks of an optional end
// beside the filled ones, measured in the page's picture as the window
// saves it.

#include "tests/sqlwindows/VDBDTestSupport.h"

#include "appcore/CoreFunx.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/MyAppSettings.h"
#include "sqlwindows/VDBDRules.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/SettingsTestSupport.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

TEST_F(Designer, TheTextsAndMarksOnThePageReadInEitherTheme) {
  EnsureTestAppConsts();
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE passports (id INT PRIMARY KEY, holder_id INT NOT NULL, UNIQUE KEY "
                "uq_holder (holder_id), CONSTRAINT fk_holder FOREIGN KEY (holder_id) REFERENCES "
                "customers (id)) ENGINE=InnoDB")),
            QString());
  // A key on a column that may be empty, into a unique column that may be
  // empty: optional at both ends, a hollow dot and a diamond.
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE tags (id INT PRIMARY KEY, code INT NULL, UNIQUE KEY uq_code (code)) "
                "ENGINE=InnoDB")),
            QString());
  ASSERT_EQ(scratch->Exec(QStringLiteral(
                "CREATE TABLE labels (id INT PRIMARY KEY, tag_code INT NULL, CONSTRAINT fk_tag "
                "FOREIGN KEY (tag_code) REFERENCES tags (code)) ENGINE=InnoDB")),
            QString());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char *theme : {"Light", "Dark"}) {
    SCOPED_TRACE(theme);
    auto settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(settings.get());
    struct TUnset {
      ~TUnset() { SetAppSettings(nullptr); }
    } unset;
    settings->Appearance()->SetTheme(QString::fromLatin1(theme));
    w->RefreshOptions();
    w->Action(QStringLiteral("aNewDiagram"))->trigger();
    w->Action(QStringLiteral("aRefreshObjects"))->trigger();
    // The holder and its passport side by side: the line runs across
    // between them, the letter above its end and the name below it.
    ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(100, 60)).size(), 1);
    ASSERT_EQ(w->DropObjects({QStringLiteral("passports")}, QPoint(500, 60)).size(), 1);
    ASSERT_EQ(w->DropObjects({QStringLiteral("tags")}, QPoint(100, 450)).size(), 1);
    ASSERT_EQ(w->DropObjects({QStringLiteral("labels")}, QPoint(500, 450)).size(), 1);
    // The page popup's switch draws the key names.
    QAction *names = nullptr;
    for (QAction *a : w->BuildPopup(nullptr, QPoint(5, 5))->findChildren<QAction *>())
      if (a->objectName() == QLatin1String("pmiDrawFKNames"))
        names = a;
    ASSERT_NE(names, nullptr);
    names->trigger();
    w->SelectDrawingTool(TfmBaseVDBD::dtComment);
    w->Main()->SetZoom(100);
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint(100, 300)));
    ASSERT_EQ(w->dm()->Comments(Page()).size(), 1);
    const TvDBDRelation *holder = nullptr, *tag = nullptr;
    for (const TvDBDRelation *r : w->dm()->Relations(Page()))
      (r->Name() == QLatin1String("fk_holder") ? holder : tag) = r;
    ASSERT_TRUE(holder && tag);
    const TvDBDNotationMarks marks = holder->Marks(), optional = tag->Marks();
    ASSERT_EQ(marks.Letter, QStringLiteral("Z"));
    ASSERT_TRUE(marks.HasDot && !marks.DotHollow && marks.Diamond.isEmpty());
    ASSERT_TRUE(optional.HasDot && optional.DotHollow && optional.Diamond.size() == 4);

    const QString file = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(theme)));
    w->OnSavePictureName = [&](const QString &, const QStringList &, int &type) {
      type = PictureTypePng;
      return file;
    };
    w->Action(QStringLiteral("aSaveAsImage"))->trigger();
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    if (const QString shots = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !shots.isEmpty())
      picture.save(
          QDir(shots).filePath(QStringLiteral("designer-texts-%1.png").arg(QLatin1String(theme))));
    // The picture begins 20 pixels before the page's objects.
    const QPoint origin = QPoint(Page()->AreaRect().Left, Page()->AreaRect().Top) - QPoint(20, 20);
    auto inPicture = [&](const TRect &r) {
      return QRect(QPoint(r.Left, r.Top) - origin, QPoint(r.Right, r.Bottom) - origin);
    };
    const TvDBDComment *comment = w->dm()->Comments(Page())[0];
    // Its text, right of its picture.
    const QRect commentRect =
        inPicture(comment->RectL()).adjusted(TvDBDModelIcons::SizeL + 8, 2, -2, -2);
    const struct {
      const char *What;
      QRect Rect;
    } texts[] = {
        {"comment", commentRect},
        {"cardinality letter", inPicture(marks.LetterRect)},
        {"key name", inPicture(holder->LabelRectL())},
    };
    for (const auto &t : texts)
      EXPECT_GE(tessaly::test::InkContrast(picture, t.Rect), 4.5) << t.What;
    // The hollow marks of an optional end stand apart from the filled dot
    // of a mandatory one.
    auto at = [&](QPoint pointL) { return picture.pixelColor(pointL - origin); };
    const QColor filled = at(marks.DotCentre);
    const QPoint diamond = (optional.Diamond[0] + optional.Diamond[2]) / 2;
    EXPECT_GE(tessaly::test::ContrastRatio(at(optional.DotCentre), filled), 3.0) << "hollow dot";
    EXPECT_GE(tessaly::test::ContrastRatio(at(diamond), filled), 3.0) << "diamond";
  }
}

// The title of a box clicked in the window, in the page's selection style,
// reads in either theme.
TEST_F(Designer, ASelectedBoxsTitleReadsInEitherTheme) {
  EnsureTestAppConsts();
  w->show();
  for (const char *theme : {"Light", "Dark"}) {
    SCOPED_TRACE(theme);
    auto settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(settings.get());
    struct TUnset {
      ~TUnset() { SetAppSettings(nullptr); }
    } unset;
    settings->Appearance()->SetTheme(QString::fromLatin1(theme));
    w->RefreshOptions();
    w->Action(QStringLiteral("aNewDiagram"))->trigger();
    ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(100, 60)).size(), 1);
    w->Main()->SetZoom(100);
    TvDBDTable *box = Table("customers");
    const TRect r = box->ObjRectL();
    QWidget *view = w->Main()->viewport();
    Page()->UnselectAll();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint(r.Right - 10, r.Top + 8)));
    ASSERT_TRUE(box->Selected());
    QCoreApplication::processEvents();
    const QImage shown = view->grab().toImage();
    if (const QString shots = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !shots.isEmpty())
      shown.save(QDir(shots).filePath(
          QStringLiteral("designer-selected-%1.png").arg(QLatin1String(theme))));
    // The title's text, right of its picture.
    const QPoint topLeft = w->Main()->Scale()->LP2DP(QPoint(r.Left, r.Top));
    const QPoint bottomRight =
        w->Main()->Scale()->LP2DP(QPoint(r.Right, r.Top + box->RowHeightL()));
    const QRect title(topLeft + QPoint(TvDBDModelIcons::SizeL + 8, 4), bottomRight - QPoint(6, 2));
    EXPECT_GE(tessaly::test::InkContrast(shown, title), 4.5);
  }
}

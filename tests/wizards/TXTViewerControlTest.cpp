#include "wizards/import/TXTViewerControl.h"

#include "foundation/core/AppSettingsClasses.h"
#include "options/ControlStyleCommon.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

QString TextFile(QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("fixed.txt"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("0001Anna      31\n0002Ben       \t7\n0003Вера      40\n");
  return path;
}

void Click(QWidget *w, QEvent::Type type, int x, int y) {
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(TXTViewerControl, PaintsTheSelectedColumnAndFollowsTheMouse) {
  QTemporaryDir dir;
  TTXTViewerControl control;
  control.resize(360, 140);
  control.LoadFromFile(TextFile(dir));
  TInfeed3TXTViewer &v = control.Viewer();
  ASSERT_EQ(v.Lines().size(), 3);
  v.AddArrow(4);
  v.AddArrow(14);
  v.SetSelection(4, 10);
  control.show();
  QApplication::processEvents();
  const QImage image = control.viewport()->grab().toImage();
  const int y = TTXTViewerControl::RulerHeight + 2;
  const QColor band = control.palette().color(QPalette::Highlight);
  EXPECT_EQ(image.pixelColor(v.PixelOf(4) + v.CharWidth() / 2, y), band);
  EXPECT_EQ(image.pixelColor(v.PixelOf(15) + v.CharWidth() / 2, y),
            control.palette().color(QPalette::Base));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&control, QStringLiteral("txt-viewer")));

  // A double click adds a marker at the nearest boundary; a click left of
  // it then selects the column up to it.
  QWidget *port = control.viewport();
  Click(port, QEvent::MouseButtonDblClick, v.PixelOf(9) + 2, 50);
  ASSERT_EQ(v.Arrows().size(), 3u);
  Click(port, QEvent::MouseButtonPress, v.PixelOf(6), 50);
  Click(port, QEvent::MouseButtonRelease, v.PixelOf(6), 50);
  int pos = 0, size = 0;
  v.GetSelection(pos, size);
  EXPECT_EQ(std::make_pair(pos, size), std::make_pair(4, 5));
}

// The windows give every control the interface font, a proportional one;
// the viewer keeps its fixed-pitch font through that, or a wide letter
// spills over its neighbour and the markers set by eye miss the columns.
TEST(TXTViewerControl, KeepsItsFixedPitchFontUnderTheInterfaceFont) {
  QTemporaryDir dir;
  QWidget form;
  auto *control = new TTXTViewerControl(&form);
  control->resize(360, 140);
  control->LoadFromFile(TextFile(dir));
  TAppFonts fonts;
  fonts.SetSysFontName(QStringLiteral("DejaVu Sans"));
  fonts.SetSysFontSize(9);
  ApplyFontsToComponents(&form, &fonts, 1, 1);
  ASSERT_EQ(form.font().family().toStdString(), "DejaVu Sans");
  EXPECT_NE(control->font().family().toStdString(), "DejaVu Sans");
  const QFontMetrics metrics(control->font());
  const int cell = control->Viewer().CharWidth();
  for (QChar c : QStringLiteral("mWi.0"))
    EXPECT_EQ(metrics.horizontalAdvance(c), cell) << QString(c).toStdString();
}

} // namespace

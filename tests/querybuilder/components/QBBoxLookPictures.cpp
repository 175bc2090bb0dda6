// Pictures of a table box in each look the builder's style gives it (saved
// with TESSALY_SCREENSHOT_DIR set), under the light and the dark skin: the
// window look and the classic one with each border kind, flat edges and
// flat caption buttons or not, selected and not, a caption button hot.

#include "QBComponentsTestSupport.h"

#include "platform/ui/SkinController.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

TEST(QBPictures, TheBoxInEachLook) {
  const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
  if (dir.isEmpty())
    GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
  struct Look {
    const char *Name;
    QBStyleTypes::TQBTableStyle Style;
    TQBBorderKind Border;
    bool Flat, FlatButtons;
  };
  const Look looks[] = {
      {"window", QBStyleTypes::qtsXPStyle, qbkRaised, true, true},
      {"window-not-flat", QBStyleTypes::qtsXPStyle, qbkRaised, false, false},
      {"classic-flat", QBStyleTypes::qtsStandard, qbkRaised, true, true},
      {"classic-raised", QBStyleTypes::qtsStandard, qbkRaised, false, false},
      {"classic-sunken", QBStyleTypes::qtsStandard, qbkSunken, false, true},
      {"classic-bump", QBStyleTypes::qtsStandard, qbkBump, false, false},
      {"classic-etched", QBStyleTypes::qtsStandard, qbkEtched, false, true},
  };
  const QString styleName = QApplication::style()->name();
  const QPalette palette = QApplication::palette();
  for (bool dark : {false, true}) {
    QApplication::setStyle(new TSkinStyle(dark));
    QApplication::setPalette(dark ? TSkinController::DarkPalette()
                                  : TSkinController::LightPalette());
    QImage sheet(540, int(std::size(looks)) * 100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter out(&sheet);
    int row = 0;
    for (const Look &l : looks) {
      TBuilderFixture f;
      f.B->Style()->SetTableStyle(l.Style);
      f.B->Style()->ObjectStyle()->SetBorderKind(l.Border);
      f.B->Style()->ObjectStyle()->SetFlat(l.Flat);
      f.B->Style()->ObjectStyle()->SetFlatButtons(l.FlatButtons);
      TQBTable *a =
          f.Add(QStringLiteral("orders"),
                f.Set({{"id", ftInteger}, {"customer_id", ftInteger}, {"total", ftFloat}}));
      TQBTable *b = f.Add(QStringLiteral("customers"),
                          f.Set({{"id", ftInteger}, {"name", ftString}, {"city", ftString}}));
      TQBTable *c = f.Add(QStringLiteral("items"), f.Set({{"id", ftInteger}}));
      a->SetTopLeft(QPoint(10, 10));
      b->SetTopLeft(QPoint(210, 10));
      c->SetTopLeft(QPoint(410, 10));
      c->SetExpand(false);
      a->SetSelection(true);
      QCoreApplication::processEvents();
      // The pointer over the first box's close button.
      QTest::mouseMove(f.W()->viewport(), a->ButtonRect(2).center());
      QCoreApplication::processEvents();
      const QImage shot = f.W()->viewport()->grab().toImage();
      out.drawImage(QPoint(0, row * 100), shot.copy(0, 0, 540, 95));
      out.setPen(Qt::black);
      out.drawText(QPoint(400, row * 100 + 60), QString::fromLatin1(l.Name));
      ++row;
    }
    out.end();
    // Twice the size, to see each pixel of the edges.
    ASSERT_TRUE(sheet.scaled(sheet.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(QDir(dir).filePath(dark ? QStringLiteral("qb-box-looks-dark.png")
                                                  : QStringLiteral("qb-box-looks-light.png"))));
  }
  QApplication::setStyle(QStyleFactory::create(styleName));
  QApplication::setPalette(palette);
}

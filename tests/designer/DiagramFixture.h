#pragma once

#include "designer/engine/vDBDClasses.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>

// A design window without a widget: it shows one page at one scale and
// counts what the engine asks of it.
class TestDesignView : public TvDBDDesignView {
public:
  TvDBDCustomModelPage *Page() const override { return FPage; }
  void SetPage(TvDBDCustomModelPage *page) override { FPage = page; }
  void DetachModel() override { Detached = true; }
  QString Name() const override { return QStringLiteral("TestView"); }
  TvDBDScalingSystem *Scale() const override { return &FScale; }
  void InvalidateRgn(const QRegion &region) override { Invalidated += region; }
  void WindowInvalidate() override { ++WindowInvalidates; }
  bool ReadOnly() const override { return false; }
  TvDBDFloatObject *MouseOwner() const override { return Owner; }
  void StartMoving() override { ++StartedMoving; }
  void PopupMenu(QObject *menu, QPoint ptD) override {
    PoppedUp = menu;
    PopupAt = ptD;
  }
  void UpdateScrollBars() override { ++ScrollBarUpdates; }
  TRect ViewRectL() const override { return View; }

  TvDBDCustomModelPage *FPage = nullptr;
  mutable TvDBDScalingSystem FScale;
  QRegion Invalidated;
  int WindowInvalidates = 0;
  int StartedMoving = 0;
  int ScrollBarUpdates = 0;
  QObject *PoppedUp = nullptr;
  QPoint PopupAt;
  bool Detached = false;
  TvDBDFloatObject *Owner = nullptr;
  TRect View{0, 0, 800, 600};
};

class DiagramTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The element font is Verdana; the test machines carry DejaVu Sans.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  }

  // A visible top-level box at an absolute logical rectangle.
  template <class T = TvDBDRectObject>
  T *AddBox(const TRect &r, TvDBDComplexFloatObject *parent = nullptr) {
    auto *box = TvDBDFloatObject::Create<T>(page, parent);
    box->BeginUpdate();
    box->SetBasePointL(r.TopLeft());
    box->SetRectLP(TRect(0, 0, r.Width(), r.Height()));
    box->SetVisible(true);
    box->EndUpdate();
    return box;
  }

  TvDBDConnector *Connect(TvDBDFloatObject *from, TvDBDFloatObject *to) {
    auto *c = TvDBDFloatObject::Create<TvDBDConnector>(page, nullptr);
    c->SetVisible(true);
    c->SetBeginObj(from);
    c->SetEndObj(to);
    return c;
  }

  static TPointArray Points(const TvDBDConnector *c) { return c->Line()->PointsLP(); }

  // The page drawn at a zoom through the back buffer, as on screen.
  QImage DrawScreen(int zoom, QSize size = QSize(300, 200)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TvDBDScalingSystem scale;
    scale.SetZoom(zoom);
    page->DrawTo(painter, QRegion(image.rect()), scale, pmNormal);
    return image;
  }

  static bool IsDark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

  TvDBDCustomModel model;
  TvDBDCustomModelPage *page = model.Add();
};

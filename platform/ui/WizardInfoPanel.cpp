/*
 * Paints a wizard header from stored values: each setter keeps its value and schedules a repaint,
 * and paintEvent works out the whole layout again from the current size, fonts and picture. The
 * picture comes first because it sets the right limit of both texts, and the caption's height then
 * sets where the comment begins. The gradient strip is drawn last, from a colour table built on
 * each paint.
 */
#include "platform/ui/WizardInfoPanel.h"

#include "platform/ui/UiStrings.h"

#include <QBitmap>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  // The product is formed in double, so a * b cannot overflow int; c must not be 0.
  return static_cast<int>(std::lround(double(a) * double(b) / double(c)));
}
} // namespace

TWizardInfoPanel::TWizardInfoPanel(QWidget *parent) : QWidget(parent), FCommentsFont(font()) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void TWizardInfoPanel::SetCaption(const QString &caption) {
  FCaption = caption;
  update();
}

void TWizardInfoPanel::SetComments(const QStringList &comments) {
  FComments = comments;
  update();
}

void TWizardInfoPanel::SetPageIndex(int index) {
  FPageIndex = index;
  update();
}

QString TWizardInfoPanel::CurrentComment() const {
  if (FComments.isEmpty())
    return UiText(QStringLiteral("sWizardPageComment"), QStringLiteral("Some comment text"));
  // The empty list has already returned, as clamp needs an upper bound of at least 0. With three
  // comments, index 7 shows the third and -1 the first.
  return FComments.at(std::clamp(FPageIndex, 0, static_cast<int>(FComments.size()) - 1));
}

void TWizardInfoPanel::SetColorStart(const QColor &color) {
  FColorStart = color;
  update();
}

void TWizardInfoPanel::SetColorEnd(const QColor &color) {
  FColorEnd = color;
  update();
}

void TWizardInfoPanel::SetImage(const QPixmap &image) {
  FImage = image;
  update();
}

void TWizardInfoPanel::SetCommentsFont(const QFont &font) {
  FCommentsFont = font;
  updateGeometry();
  update();
}

QSize TWizardInfoPanel::sizeHint() const {
  QFont bold = font();
  bold.setBold(true);
  // Room for one bold caption line, two comment lines and 24 pixels; a picture that needs more
  // decides the height instead.
  const int h = QFontMetrics(bold).height() + 2 * QFontMetrics(FCommentsFont).height() + 24;
  return QSize(400, std::max(h, FImage.isNull() ? 0 : FImage.height() + 12));
}

QVector<QColor> TWizardInfoPanel::GradientColors(const QColor &start, const QColor &end) {
  // 255 colours, so the last of the 255 slices is the end colour itself.
  QVector<QColor> colors(256);
  const auto channel = [](int from, int to, int i) {
    // Entry 255 lies one step past the end colour: from 0 to 255 it comes to 256, which the clamp
    // brings back to 255.
    return std::clamp(from + MulDiv(i, to - from, 254), 0, 255);
  };
  for (int i = 0; i < 256; ++i)
    colors[i] = QColor(channel(start.red(), end.red(), i), channel(start.green(), end.green(), i),
                       channel(start.blue(), end.blue(), i));
  return colors;
}

void TWizardInfoPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect client = rect();
  p.fillRect(client, palette().base());
  const QRect inner = client.adjusted(1, 1, -1, -1);
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(inner.left(), inner.bottom(), inner.right(), inner.bottom());

  int right = client.right() - 8;
  if (!FImage.isNull()) {
    // The mask is set on this copy, so FImage stays as it was given.
    QPixmap picture = FImage;
    // A picture without transparency takes its bottom-left colour as the see-through one.
    if (!picture.hasAlphaChannel()) {
      const QImage image = picture.toImage();
      picture.setMask(QBitmap::fromImage(
          image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    }
    const int left = inner.right() + 1 - picture.width();
    p.drawPixmap(left, (height() - picture.height()) / 2, picture);
    right = left - 8;
  }
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(palette().text().color());
  const QFontMetrics captionMetrics(bold);
  // A wide picture can push the right limit below 20; the width then stays at 0 instead of going
  // negative.
  const QRect captionRect(20, 8, std::max(0, right - 20), captionMetrics.height());
  p.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             captionMetrics.elidedText(FCaption, Qt::ElideRight, captionRect.width()));

  // The comment, word-wrapped and centred in the room below the caption.
  p.setFont(FCommentsFont);
  const int commentTop = 8 + captionMetrics.height();
  QRect commentRect(40, commentTop, std::max(0, right - 40), height() - 7 - commentTop);
  const QRect needed =
      QFontMetrics(FCommentsFont)
          .boundingRect(commentRect, Qt::AlignLeft | Qt::TextWordWrap, CurrentComment());
  // A comment taller than its room is not moved up but starts at the top.
  commentRect.translate(0, std::max(0, (commentRect.height() - needed.height()) / 2));
  p.drawText(commentRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, CurrentComment());

  // The gradient strip: 255 slices of the colour table, 6 pixels above the bottom.
  const QVector<QColor> colors = GradientColors(FColorStart, FColorEnd);
  const int w = client.width();
  const int stripTop = client.bottom() + 1 - 6;
  for (int i = 0; i < 255; ++i) {
    // Neighbouring slices share a rounded edge, so no gap opens between them. At width 400 the
    // first covers 0 to 2 and the second 2 to 3; in a narrow panel some slices are empty and are
    // skipped.
    const int x0 = MulDiv(i, w, 255);
    const int x1 = MulDiv(i + 1, w, 255);
    if (x1 > x0)
      p.fillRect(QRect(x0, stripTop, x1 - x0, 5), colors.at(i));
  }
}

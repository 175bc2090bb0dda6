#include "platform/ui/WizardInfoPanel.h"

#include "platform/ui/UiStrings.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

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
    return UiText(QStringLiteral("sWizardPageComment"), QStringLiteral("[Page comment]"));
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
  const int h = QFontMetrics(bold).height() + 2 * QFontMetrics(FCommentsFont).height() + 24;
  return QSize(400, std::max(h, FImage.isNull() ? 0 : FImage.height() + 12));
}

void TWizardInfoPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const int strip = 4;
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, FColorStart);
  gradient.setColorAt(1, FColorEnd);
  p.fillRect(QRect(0, height() - strip, width(), strip), gradient);
  int right = width() - 8;
  if (!FImage.isNull()) {
    const int y = (height() - strip - FImage.height()) / 2;
    p.drawPixmap(right - FImage.width(), std::max(2, y), FImage);
    right -= FImage.width() + 8;
  }
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(palette().text().color());
  const QFontMetrics captionMetrics(bold);
  const QRect captionRect(12, 8, right - 12, captionMetrics.height());
  p.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter,
             captionMetrics.elidedText(FCaption, Qt::ElideRight, captionRect.width()));
  p.setFont(FCommentsFont);
  const QRect commentRect(24, captionRect.bottom() + 4, right - 24,
                          height() - strip - captionRect.bottom() - 6);
  p.drawText(commentRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, CurrentComment());
}

/*
 * Draws a check box in separate parts so that its caption can wrap. heightForWidth measures the
 * wrapped caption for the layout, and paintEvent draws it with the same wrap flags. Both take the
 * room left of the text from IndicatorRoom, so a change to one side needs the same change on the
 * other.
 */
#include "platform/ui/WrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int kTextFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

TWrapCheckBox::TWrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum, QSizePolicy::CheckBox);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TWrapCheckBox::IndicatorRoom() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int TWrapCheckBox::TextHeight(int width) const {
  const int room = qMax(1, width - IndicatorRoom() - 2);
  // The rectangle is far taller than a caption needs, so only its width shapes the wrapping.
  return fontMetrics().boundingRect(QRect(0, 0, room, 0x10000), kTextFlags, text()).height();
}

QSize TWrapCheckBox::minimumSizeHint() const {
  // As narrow as the longest word of the caption allows.
  int word = 0;
  for (const QString &part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    word = qMax(word, fontMetrics().horizontalAdvance(part));
  const QSize single = QCheckBox::sizeHint();
  // A caption that fits in less than its longest word plus the margins keeps the ordinary one-line
  // width.
  return {qMin(single.width(), IndicatorRoom() + word + 4), single.height()};
}

int TWrapCheckBox::heightForWidth(int width) const {
  const QSize single = QCheckBox::sizeHint();
  if (width >= single.width())
    return single.height();
  // Swaps the one text line in the normal height for the wrapped block: 20 high with a 16 pixel
  // font and 48 of text gives 20 - 16 + 48 = 52.
  return single.height() - fontMetrics().height() + TextHeight(width);
}

void TWrapCheckBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  // The indicator stands level with the first line of the caption.
  const int band = qMin(height(), QCheckBox::sizeHint().height());
  QStyleOptionButton box = option;
  box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  box.rect.moveTop((band - box.rect.height()) / 2);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
  QRect text = rect().adjusted(IndicatorRoom(), (band - fontMetrics().height()) / 2, 0, 0);
  // Top alignment keeps the first line beside the indicator when the widget is taller than its
  // text.
  int flags = (kTextFlags & ~Qt::AlignVCenter) | Qt::AlignTop;
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
    flags = (flags & ~Qt::TextShowMnemonic) | Qt::TextHideMnemonic;
  painter.drawItemText(text, flags, option.palette, isEnabled(), caption, QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = painter.boundingRect(text, flags, caption).adjusted(-1, 0, 1, 0);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// The whole widget counts, so the empty space after a short last line toggles the box too.
bool TWrapCheckBox::hitButton(const QPoint &pos) const {
  return rect().contains(pos);
}

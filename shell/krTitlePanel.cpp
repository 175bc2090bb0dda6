/*
 * Draws a caption strip with a bold title and an optional icon, and lends the same colours to
 * plain labels. The colours come from the application palette through TitleStripPalette and are
 * worked out again on each palette change. Setting a palette raises that very event, so both the
 * panel and the label's event filter hold a flag while they set it.
 */
#include "shell/krTitlePanel.h"

#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

TTitlePanel::TTitlePanel(QWidget *parent)
    : QFrame(parent), FImage(new QLabel(this)), FLabel(new QLabel(this)) {
  setAutoFillBackground(true);
  UpdateColors();
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setMinimumHeight(18);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  resize(440, 18);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FImage->setObjectName(QStringLiteral("FImage"));
  FImage->setAlignment(Qt::AlignCenter);
  FImage->hide();
  FLabel->setObjectName(QStringLiteral("FLabel"));
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(FImage);
  layout->addWidget(FLabel, 1);
  // Measured after the bold font is set, since the label's height depends on it. A label 20 pixels
  // high gives a strip of 22, and 18 is the least.
  setFixedHeight(std::max(18, FLabel->sizeHint().height() + 2));
}

QString TTitlePanel::Title() const {
  const QString text = FLabel->text();
  // Takes off just the one blank SetTitle put there, so a title that itself begins with a blank
  // comes back unchanged.
  return text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text;
}

QString TTitlePanel::LabelText() const {
  return FLabel->text();
}

void TTitlePanel::SetTitle(const QString &title) {
  if (title == Title())
    return;
  FLabel->setText(title.isEmpty() ? QString() : QLatin1Char(' ') + title);
  update();
}

void TTitlePanel::SetIcon(const QPixmap &icon) {
  FIcon = icon;
  FImage->setPixmap(icon);
  update();
}

void TTitlePanel::SetShowIcon(bool value) {
  FShowIcon = value;
  FImage->setVisible(value);
  UpdateImageWidth();
}

void TTitlePanel::UpdateImageWidth() {
  // The icon's cell is a square as wide as the strip is high, which is why resizeEvent calls this
  // again.
  FImage->setFixedWidth(FShowIcon ? height() : 0);
}

void TTitlePanel::SetImages(TImageList *images) {
  FImages = images;
  UpdateIcon();
}

void TTitlePanel::SetImageIndex(int index) {
  FImageIndex = index;
  UpdateIcon();
}

void TTitlePanel::UpdateIcon() {
  // The image list and the index may be set in either order; the icon changes once both fit. An
  // index out of range leaves the previous icon in place.
  if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count())
    SetIcon(FImages->Pixmap(FImageIndex));
}

Qt::Alignment TTitlePanel::Alignment() const {
  return FLabel->alignment();
}

void TTitlePanel::SetAlignment(Qt::Alignment alignment) {
  FLabel->setAlignment(alignment | Qt::AlignVCenter);
}

QPalette TitleStripPalette(const QWidget *widget) {
  const QPalette app = QApplication::palette(widget);
  QColor back = app.color(QPalette::Dark);
  // A Dark colour of lightness 40 is replaced by Mid. If Mid has 120 the text becomes white, and
  // from 150 upwards it becomes black.
  if (back.lightness() < 60)
    back = app.color(QPalette::Mid);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, back);
  p.setColor(QPalette::WindowText, back.lightness() < 150 ? QColor(Qt::white) : QColor(Qt::black));
  return p;
}

namespace {

// Colours a label as a caption strip again whenever its palette changes
// from outside (a new skin).
class TTitleStripColors : public QObject {
public:
  // The label is the parent as well as the watched object, so this helper is destroyed along with
  // it.
  explicit TTitleStripColors(QLabel *label) : QObject(label), FLabel(label) { Apply(); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    // setPalette in Apply sends a PaletteChange to the label before it returns; without the flag
    // the filter would call Apply endlessly.
    if (watched == FLabel && event->type() == QEvent::PaletteChange && !FApplying)
      Apply();
    return false;
  }
  void Apply() {
    FApplying = true;
    FLabel->setPalette(TitleStripPalette(FLabel));
    FApplying = false;
  }

private:
  QLabel *FLabel;
  bool FApplying = false;
};

} // namespace

void UseTitleStripColors(QLabel *label) {
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Window);
  label->setForegroundRole(QPalette::WindowText);
  if (label->findChild<TTitleStripColors *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  label->installEventFilter(new TTitleStripColors(label));
}

void TTitlePanel::UpdateColors() {
  FUpdatingColors = true;
  setPalette(TitleStripPalette(this));
  FUpdatingColors = false;
}

void TTitlePanel::changeEvent(QEvent *event) {
  // The base class handles the event first, then the strip's colours are laid over the new
  // palette.
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !FUpdatingColors)
    UpdateColors();
}

void TTitlePanel::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  if (FShowIcon)
    UpdateImageWidth();
}

/*
 * Runs a preview window that shows one page at a time. The descendant's ShowPage records a page
 * into Fmf, and pbPaint replays that picture stretched to the paint box. The page spin box holds
 * the current page: the arrow actions only set its value, and its change handler renders the page.
 * The zoom spin box decides the size of the paint box, which is then placed inside a canvas that
 * the scroll area scrolls.
 */
#include "reports/BasePrintPreviewF.h"

#include "foundation/forms/FormPlacement.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The lower limit is applied when the zoom edit is left, the upper one at each change of the
// value.
constexpr int ZoomMin = 5;
constexpr int ZoomMax = 1000;

// The page of the preview: white, with the rendered page stretched over it.
class TPreviewPaintBox : public QWidget {
public:
  TPreviewPaintBox(std::function<void(QPainter &)> paint, QWidget *parent)
      : QWidget(parent), FPaint(std::move(paint)) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    FPaint(painter);
  }

private:
  std::function<void(QPainter &)> FPaint;
};

QToolButton *ActionButton(QAction *action, QWidget *parent) {
  auto *button = new QToolButton(parent);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

} // namespace

// With limits 5 and 1000, 0 becomes 5 with a beep, 3 stays 3 without one, and 1500 becomes 1000
// with a beep.
int ClampPreviewZoom(int Value, int Min, int Max, bool &Beep) {
  Beep = false;
  if (Value <= 0) {
    Beep = true;
    return Min;
  }
  if (Value > Max) {
    Beep = true;
    return Max;
  }
  // A value between 1 and the minimum is kept: it is the first digit of a
  // value being typed ("1" of "100"). The edit raises it when it is left.
  return Value;
}

// A box of 600 in a client of 800 sits at 100. A box of 1000 sits at 0, since a negative offset
// would put its left or top part beyond the reach of the scroll bars.
int PreviewPageOffset(int Client, int Box) {
  return Box < Client ? (Client - Box) / 2 : 0;
}

TfmBasePrintPreview::TfmBasePrintPreview(QWidget *owner)
    : TBaseForm(owner), FFormStorage(new TFormStorage(this)) {
  setObjectName(QStringLiteral("fmBasePrintPreview"));
  setWindowTitle(QStringLiteral("Print Preview"));
  setMinimumSize(540, 380);
  setWindowState(Qt::WindowMaximized);
  FFormStorage->setObjectName(QStringLiteral("FormStorage"));
  FFormStorage->SetActive(false); // loaded and saved with the window's settings
  FFormStorage->SetUseRegistry(true);
  FFormStorage->SetVersion(2);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("WinState"));

  FaPrintSetup = new QAction(QStringLiteral("Print options..."), this);
  FaPrintSetup->setObjectName(QStringLiteral("aPrintSetup"));
  FaPrintSetup->setIconText(FaPrintSetup->text()); // the button keeps its "..."

  FaPrevPage = new QAction(QStringLiteral("<"), this);
  FaPrevPage->setObjectName(QStringLiteral("aPrevPage"));
  FaPrevPage->setToolTip(QStringLiteral("Previos page"));
  FaNextPage = new QAction(QStringLiteral(">"), this);
  FaNextPage->setObjectName(QStringLiteral("aNextPage"));
  FaNextPage->setToolTip(QStringLiteral("Next page"));
  FaPrint = new QAction(QStringLiteral("Print all"), this);
  FaPrint->setObjectName(QStringLiteral("aPrint"));
  FaPrint->setToolTip(QStringLiteral("Print all pages"));
  FaPrintPage = new QAction(QStringLiteral("Print page"), this);
  FaPrintPage->setObjectName(QStringLiteral("aPrintPage"));
  FaPrintPage->setToolTip(QStringLiteral("Print only current page"));

  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto *top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnTop"));
  auto *bar = new QHBoxLayout(top);
  bar->setContentsMargins(6, 4, 6, 4);
  FlaZoom = new QLabel(QStringLiteral("Preview zoom"), top);
  FbPrintSetup = ActionButton(FaPrintSetup, top);
  FsZoom = new QSpinBox(top);
  FsZoom->setObjectName(QStringLiteral("sZoom"));
  FsZoom->setToolTip(QStringLiteral("Preview zoom"));
  // Wider than the zoom range, so that a typed value outside it reaches the
  // change handler, which beeps and replaces it.
  FsZoom->setRange(0, 99999);
  FsZoom->setSingleStep(10);
  FsZoom->setValue(50);
  FlaZoom->setBuddy(FsZoom);
  FbPrev = ActionButton(FaPrevPage, top);
  FbPrev->setObjectName(QStringLiteral("bPrev"));
  FbNext = ActionButton(FaNextPage, top);
  FbNext->setObjectName(QStringLiteral("bNext"));
  FsPage = new QSpinBox(top);
  FsPage->setObjectName(QStringLiteral("sPage"));
  FsPage->setToolTip(QStringLiteral("Preview page number"));
  FsPage->setRange(1, 1);
  FbPrint = new QToolButton(top);
  FbPrint->setObjectName(QStringLiteral("bPrint"));
  FbPrint->setDefaultAction(FaPrint);
  FbPrint->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // A click on the button itself prints all; the arrow beside it opens the menu with the current
  // page only.
  FbPrint->setPopupMode(QToolButton::MenuButtonPopup);
  auto *printMenu = new QMenu(FbPrint);
  printMenu->addAction(FaPrintPage);
  FbPrint->setMenu(printMenu);
  bar->addWidget(FlaZoom);
  bar->addWidget(FbPrintSetup);
  bar->addWidget(FsZoom);
  bar->addWidget(FbPrev);
  bar->addWidget(FbNext);
  bar->addWidget(FsPage);
  bar->addWidget(FbPrint);
  bar->addStretch();
  root->addWidget(top);

  FsbPreview = new QScrollArea(this);
  FsbPreview->setObjectName(QStringLiteral("sbPreview"));
  FsbPreview->setBackgroundRole(QPalette::Dark);
  // The scroll area leaves the canvas size alone; UpdatePreviewPagePosition sets it.
  FsbPreview->setWidgetResizable(false);
  auto *canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("pnCanvas"));
  Fpb = new TPreviewPaintBox([this](QPainter &p) { pbPaint(p); }, canvas);
  Fpb->setObjectName(QStringLiteral("pb"));
  FsbPreview->setWidget(canvas);
  // The viewport is watched rather than the window because it also changes size when a scroll bar
  // appears or goes.
  FsbPreview->viewport()->installEventFilter(this);
  root->addWidget(FsbPreview, 1);

  // Connected after the spin boxes have their first values: a handler run from this constructor
  // would reach GetPageSize or ShowPage, which are pure virtual here.
  connect(FaPrevPage, &QAction::triggered, this, &TfmBasePrintPreview::aPrevPageExecute);
  connect(FaNextPage, &QAction::triggered, this, &TfmBasePrintPreview::aNextPageExecute);
  connect(FaPrint, &QAction::triggered, this, &TfmBasePrintPreview::aPrintExecute);
  connect(FaPrintPage, &QAction::triggered, this, &TfmBasePrintPreview::aPrintPageExecute);
  connect(FaPrintSetup, &QAction::triggered, this, &TfmBasePrintPreview::aPrintSetupExecute);
  connect(FsZoom, &QSpinBox::valueChanged, this, [this] {
    if (!FZoomChanging)
      sZoomPropertiesChange();
  });
  // Ends the tolerance for half-typed values: a 3 left in the edit becomes 5, without a beep. The
  // flag keeps the change handler out, so the new zoom has to be applied here.
  connect(FsZoom, &QSpinBox::editingFinished, this, [this] {
    if (FsZoom->value() >= ZoomMin)
      return;
    FZoomChanging = true;
    FsZoom->setValue(ZoomMin);
    FZoomChanging = false;
    ApplyPreviewZoom();
  });
  connect(FsPage, &QSpinBox::valueChanged, this, &TfmBasePrintPreview::sPagePropertiesChange);
}

TfmBasePrintPreview::~TfmBasePrintPreview() = default;

void TfmBasePrintPreview::FormCreate() {
  TBaseForm::FormCreate();
  LoadSettings();
}

void TfmBasePrintPreview::FormDestroy() {
  SaveSettings();
  TBaseForm::FormDestroy();
}

// Called before each load and save, not once in the constructor, where the virtual
// GetStorageSection would not reach a descendant's override. An empty section name means that the
// placement is neither restored nor saved.
void TfmBasePrintPreview::PointStorage() {
  FFormStorage->SetIniFileName(ShellToolFormsKey());
  FFormStorage->SetIniSection(GetStorageSection());
}

void TfmBasePrintPreview::DoLoadSettings() {
  TBaseForm::DoLoadSettings();
  PointStorage();
  if (!GetStorageSection().isEmpty())
    FFormStorage->RestoreFormPlacement();
}

void TfmBasePrintPreview::DoSaveSettings() {
  TBaseForm::DoSaveSettings();
  PointStorage();
  if (!GetStorageSection().isEmpty())
    FFormStorage->SaveFormPlacement();
}

void TfmBasePrintPreview::Beep() {
  ++FBeeps;
  QApplication::beep();
}

void TfmBasePrintPreview::PreparePreview() {
  // A descendant with no pages still gets the valid range 1 to 1.
  const int count = std::max(1, GetPageCount());
  // A narrower range can move the current value, which would render a page before the start page
  // is chosen below.
  FsPage->blockSignals(true);
  FsPage->setRange(1, count);
  FsPage->blockSignals(false);
  // One step forward and one back lets the descendant's own navigation choose the start page,
  // which need not be page 1.
  FsPage->setValue(GetPrevPage(GetNextPage(1)));
  const bool several = count > 1;
  FsPage->setEnabled(several);
  FaPrevPage->setEnabled(several);
  FaNextPage->setEnabled(several);
  ApplyPreviewZoom();
  Fpb->update();
}

// A page of 800 x 1100 at zoom 50 gives a box of 400 x 550. The position must follow each resize,
// as both the canvas size and the centring depend on the box.
void TfmBasePrintPreview::ApplyPreviewZoom() {
  const QSize page = GetPageSize();
  const int zoom = FsZoom->value();
  Fpb->resize(qRound(page.width() * zoom / 100.0), qRound(page.height() * zoom / 100.0));
  UpdatePreviewPagePosition();
}

void TfmBasePrintPreview::UpdatePreviewPagePosition() {
  const QSize client = FsbPreview->viewport()->size();
  QWidget *canvas = FsbPreview->widget();
  // The canvas is at least as large as the viewport, so a small page has room to be centred, and
  // grows with a larger page to make it scroll. In a viewport of 1000 x 700, a page of 400 x 1100
  // gives a canvas of 1000 x 1100 with the page at 300, 0.
  canvas->resize(std::max(client.width(), Fpb->width()), std::max(client.height(), Fpb->height()));
  Fpb->move(PreviewPageOffset(client.width(), Fpb->width()),
            PreviewPageOffset(client.height(), Fpb->height()));
}

bool TfmBasePrintPreview::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FsbPreview->viewport() && event->type() == QEvent::Resize)
    UpdatePreviewPagePosition();
  return TBaseForm::eventFilter(watched, event);
}

void TfmBasePrintPreview::wheelEvent(QWheelEvent *event) {
  // Qt reports 120 for one notch of a common wheel. At 3 lines a notch, one notch up moves the
  // view up by 60 pixels.
  const int notches = event->angleDelta().y() / 120;
  QScrollBar *bar = FsbPreview->verticalScrollBar();
  bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * 20);
  event->accept();
}

void TfmBasePrintPreview::pbPaint(QPainter &Painter) {
  Painter.fillRect(Fpb->rect(), Qt::white);
  const QSize page = GetPageSize();
  // An empty page stays a plain white box; going on would divide by its zero width or height.
  if (page.isEmpty())
    return;
  // The picture is played into an image first: played straight onto the
  // widget, its texts are lost.
  const qreal ratio = Fpb->devicePixelRatioF();
  // The image is sized in device pixels to stay sharp: at ratio 2 a box of 400 x 550 gets an image
  // of 800 x 1100, while drawing goes on in box coordinates.
  QImage image((QSizeF(Fpb->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    // The inner block ends this painter before the image is drawn on the widget.
    QPainter picture(&image);
    // The scale comes from the real box size, not from the zoom value, so the page fills the box
    // exactly after rounding.
    picture.scale(double(Fpb->width()) / page.width(), double(Fpb->height()) / page.height());
    picture.drawPicture(0, 0, Fmf);
  }
  Painter.drawImage(0, 0, image);
}

// Writing the corrected value back fires valueChanged again; FZoomChanging stops that second run.
// A typed 1500 thus beeps once, becomes 1000 and is applied once.
void TfmBasePrintPreview::sZoomPropertiesChange() {
  bool beep = false;
  const int value = ClampPreviewZoom(FsZoom->value(), ZoomMin, ZoomMax, beep);
  if (beep)
    Beep();
  if (value != FsZoom->value()) {
    FZoomChanging = true;
    FsZoom->setValue(value);
    FZoomChanging = false;
  }
  ApplyPreviewZoom();
}

void TfmBasePrintPreview::sPagePropertiesChange() {
  ShowPage(FsPage->value());
  // A new page leaves the box size as it was, so nothing else would ask for a repaint.
  Fpb->update();
}

void TfmBasePrintPreview::aPrevPageExecute() {
  // The spin box's change handler does the rendering; when GetPrevPage gives the current page
  // back, nothing happens.
  FsPage->setValue(GetPrevPage(FsPage->value()));
}

void TfmBasePrintPreview::aNextPageExecute() {
  FsPage->setValue(GetNextPage(FsPage->value()));
}

void TfmBasePrintPreview::aPrintPageExecute() {
  PrintPage(FsPage->value());
}

void TfmBasePrintPreview::aPrintExecute() {
  PrintPage(0);
}

void TfmBasePrintPreview::aPrintSetupExecute() {
  if (!BasePrintOptionsF::EditPrintOptions(GetPrintOptions(), false, false, false))
    return;
  // New options can change the page count and size, so both are read again.
  PreparePreview();
  // Needed even after PreparePreview: setting the page number to the value it already has sends no
  // signal, and the picture would still show the old options.
  ShowPage(FsPage->value());
  Fpb->update();
}

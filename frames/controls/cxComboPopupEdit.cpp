/*
 * Pairs a combo box with a second button that shows another widget of the window in a pop-up
 * frame. ButtonClick chooses between the combo's list and OpenPopupControl, which checks the
 * widget, records its parent, layout slot and geometry, then moves it into FPopup. Hiding the
 * pop-up reaches eventFilter, which runs CloseUp; while FPopupControlMode is set, that hands the
 * widget back through RestorePopupControl. FBorrowed names the widget now lent, and
 * FPrevPopupControlData must stay as saved until it is back.
 */
#include "frames/controls/cxComboPopupEdit.h"

#include "frames/controls/cxButtonEdit.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Three dots: the second button's picture unless a glyph is given.
QIcon EllipsisIcon(const QColor &color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // Dots start at x 1, 5 and 9 and are 2.2 wide, so the last ends at 11.2, inside the 12 pixels.
  for (int x : {1, 5, 9})
    p.drawEllipse(QRectF(x, 8, 2.2, 2.2));
  return QIcon(pixmap);
}

} // namespace

TcxComboPopupEdit::TcxComboPopupEdit(QWidget *parent)
    : QWidget(parent), FCombo(new QComboBox(this)), FPopupButton(new QToolButton(this)),
      FPopup(new QFrame(this, Qt::Popup)) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FCombo->setObjectName(QStringLiteral("Combo"));
  layout->addWidget(FCombo, 1);
  FPopupButton->setObjectName(QStringLiteral("PopupButton"));
  FPopupButton->setFocusPolicy(Qt::NoFocus);
  FPopupButton->setAccessibleName(QStringLiteral("Open"));
  FPopupButton->setIcon(EllipsisIcon(palette().color(QPalette::ButtonText)));
  FPopupButton->setFixedHeight(FCombo->sizeHint().height());
  layout->addWidget(FPopupButton);
  setFocusProxy(FCombo);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(FPopupButton, &QToolButton::clicked, this, [this] { ButtonClick(1); });

  FPopup->setObjectName(QStringLiteral("PopupWindow"));
  FPopup->setFrameShape(QFrame::Box);
  auto *popupLayout = new QVBoxLayout(FPopup);
  popupLayout->setContentsMargins(1, 1, 1, 1);
  // The filter is how the edit learns that the pop-up was hidden, also when the toolkit closes it
  // on a click outside.
  FPopup->installEventFilter(this);
}

TcxComboPopupEdit::~TcxComboPopupEdit() {
  // The borrowed control must not die with the pop-up.
  if (FPopup->isVisible() || FBorrowed)
    RestorePopupControl();
}

void TcxComboPopupEdit::showEvent(QShowEvent *event) {
  PassNameToPart(this, FCombo);
  QWidget::showEvent(event);
}

void TcxComboPopupEdit::SetPopupButtonGlyph(const QIcon &glyph) {
  FProperties.FPopupButtonGlyph = glyph;
  FPopupButton->setIcon(glyph.isNull() ? EllipsisIcon(palette().color(QPalette::ButtonText))
                                       : glyph);
}

// Outside control mode this is true whatever the properties name, so the mode must be set before
// asking.
bool TcxComboPopupEdit::CanDropDown() const {
  return !FPopupControlMode || FProperties.PopupControl() != nullptr;
}

void TcxComboPopupEdit::ButtonClick(int index) {
  FPopupControlMode = index == 1;
  if (!FPopupControlMode) {
    ClosePopup();
    FCombo->showPopup();
    return;
  }
  try {
    OpenPopupControl();
  } catch (const EcxEditError &) {
    // As the toolkit's edit error without a text: nothing opens.
    FPopupControlMode = false;
  }
}

void TcxComboPopupEdit::OpenPopupControl() {
  FPopupControlMode = true;
  if (FPopup->isVisible())
    return;
  if (!CanDropDown()) {
    FPopupControlMode = false;
    return;
  }
  // InitPopup may throw, so it runs before anything is saved or moved.
  InitPopup();
  QWidget *control = FProperties.PopupControl();
  SavePopupControl();
  FBorrowed = control;
  // The slot was saved just above; once the widget leaves the layout its index is lost.
  if (FPrevPopupControlData.Layout)
    FPrevPopupControlData.Layout->removeWidget(control);
  control->setParent(FPopup);
  FPopup->layout()->addWidget(control);
  control->setVisible(true);
  // The 2 covers the one-pixel margin on both sides: a control 80 wide with a minimum of 100 gives
  // a pop-up 102 wide.
  FPopup->resize(std::max(FProperties.PopupWidth, FProperties.PopupMinWidth) + 2,
                 std::max(FProperties.PopupHeight, FProperties.PopupMinHeight) + 2);
  PlacePopupAtAnchor(FPopup, this);
  FPopup->show();
  control->setFocus();
}

// Takes the control's present size as the pop-up size, replacing the width and height set before.
// A control that holds the edit is refused because moving it into its own descendant would make a
// loop of parents.
void TcxComboPopupEdit::InitPopup() {
  FProperties.PopupSizeable = false;
  FProperties.PopupAutoSize = false;
  QWidget *control = FProperties.PopupControl();
  if (control == FPopup || control == this || control->isAncestorOf(this))
    throw EcxEditError(QString());
  FProperties.PopupWidth = control->width();
  FProperties.PopupHeight = control->height();
}

void TcxComboPopupEdit::SavePopupControl() {
  QWidget *control = FProperties.PopupControl();
  TPrevPopupControlData &prev = FPrevPopupControlData;
  prev = TPrevPopupControlData();
  prev.Parent = control->parentWidget();
  prev.WasWindow = control->isWindow();
  prev.Flags = control->windowFlags();
  prev.Bounds = control->geometry();
  // A child of a window not yet shown is not visible, though nobody hid it; isHidden tells the
  // control's own state.
  prev.Visible = prev.WasWindow ? control->isVisible() : !control->isHidden();
  if (prev.Parent && prev.Parent->layout()) {
    QLayout *layout = prev.Parent->layout();
    // The index is -1 when the control is not a direct item of the parent's layout; Layout then
    // stays null and only the geometry is restored.
    prev.LayoutIndex = layout->indexOf(control);
    if (prev.LayoutIndex >= 0) {
      prev.Layout = layout;
      prev.Alignment = layout->itemAt(prev.LayoutIndex)->alignment();
      if (auto *box = qobject_cast<QBoxLayout *>(layout))
        prev.Stretch = box->stretch(prev.LayoutIndex);
    }
  }
}

// Clears FBorrowed first, so a second call does nothing. It is also null when the control was
// destroyed while lent.
void TcxComboPopupEdit::RestorePopupControl() {
  QWidget *control = FBorrowed;
  FBorrowed = nullptr;
  if (!control)
    return;
  const TPrevPopupControlData &prev = FPrevPopupControlData;
  control->hide();
  FPopup->setFocus();
  FPopup->layout()->removeWidget(control);
  // A window shown in the pop-up keeps the missing border.
  if (prev.WasWindow)
    control->setParent(prev.Parent, prev.Flags | Qt::FramelessWindowHint);
  else
    control->setParent(prev.Parent);
  control->setGeometry(prev.Bounds);
  if (prev.Layout) {
    // The layout may have lost items meanwhile: a saved index of 3 with 2 items left puts the
    // control at the end.
    if (auto *box = qobject_cast<QBoxLayout *>(prev.Layout.data()))
      box->insertWidget(std::min(prev.LayoutIndex, box->count()), control, prev.Stretch,
                        prev.Alignment);
    else
      prev.Layout->addWidget(control);
  }
  // Changing the parent hides a widget, so the saved visibility is applied last.
  control->setVisible(prev.Visible);
}

void TcxComboPopupEdit::ClosePopup() {
  if (FPopup->isVisible())
    FPopup->hide();
}

// The handler runs after the mode is cleared, so it may open the pop-up again.
void TcxComboPopupEdit::CloseUp() {
  if (FPopupControlMode)
    RestorePopupControl();
  FPopupControlMode = false;
  if (OnCloseUp)
    OnCloseUp(this);
}

bool TcxComboPopupEdit::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FPopup && event->type() == QEvent::Hide)
    CloseUp();
  return QWidget::eventFilter(watched, event);
}

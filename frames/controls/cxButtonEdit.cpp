#include "frames/controls/cxButtonEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

void PlacePopupAtAnchor(QWidget *popup, const QWidget *anchor) {
  QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
  if (const QScreen *screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    if (pos.y() + popup->height() > area.bottom())
      pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - popup->height());
    pos.setX(
        std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
  }
  popup->move(pos);
}

void PassNameToPart(QWidget *box, QWidget *part) {
  QString name = box->accessibleName();
  if (name.isEmpty() && box->parentWidget())
    for (const QLabel *label :
         box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == box || label->buddy() == part) {
        name = label->text();
        name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        break;
      }
  if (!name.isEmpty())
    part->setAccessibleName(name);
}

TcxCustomButtonEdit::TcxCustomButtonEdit(QWidget *parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FLayout(new QHBoxLayout(this)) {
  FEdit->setObjectName(QStringLiteral("Edit"));
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(2);
  FLayout->addWidget(FEdit, 1);
  setFocusProxy(FEdit);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (FProperties.OnChange)
      FProperties.OnChange(this);
    Q_EMIT TextChanged(text);
  });
}

TcxCustomButtonEdit::~TcxCustomButtonEdit() = default;

void TcxCustomButtonEdit::showEvent(QShowEvent *event) {
  PassNameToPart(this, FEdit);
  QWidget::showEvent(event);
}

QString TcxCustomButtonEdit::Text() const {
  return FEdit->text();
}

void TcxCustomButtonEdit::SetText(const QString &text) {
  FEdit->setText(text);
  FEdit->setCursorPosition(0); // a long text shows from its start
}

bool TcxCustomButtonEdit::ReadOnly() const {
  return FEdit->isReadOnly();
}

void TcxCustomButtonEdit::SetReadOnly(bool value) {
  FEdit->setReadOnly(value);
}

QToolButton *TcxCustomButtonEdit::AddButton(const QIcon &icon, const QString &Name) {
  auto *button = new QToolButton(this);
  const int index = static_cast<int>(FButtons.size());
  button->setObjectName(QStringLiteral("Button%1").arg(index));
  button->setFocusPolicy(Qt::NoFocus);
  if (icon.isNull())
    button->setText(QStringLiteral("..."));
  else
    button->setIcon(icon);
  if (!Name.isEmpty()) {
    button->setToolTip(Name);
    button->setAccessibleName(Name);
  }
  // As tall as the edit, so the pair reads as one control.
  button->setFixedHeight(FEdit->sizeHint().height());
  connect(button, &QToolButton::clicked, this,
          [this, button] { ButtonClick(static_cast<int>(FButtons.indexOf(button))); });
  FLayout->addWidget(button);
  FButtons.append(button);
  return button;
}

void TcxCustomButtonEdit::ClearButtons() {
  qDeleteAll(FButtons);
  FButtons.clear();
}

void TcxCustomButtonEdit::ClickButton(int index) {
  if (QToolButton *button = Buttons(index))
    button->click();
}

void TcxCustomButtonEdit::ButtonClick(int index) {
  CallButtonClickHandler(index);
}

void TcxCustomButtonEdit::CallButtonClickHandler(int index) {
  if (!FProperties.OnButtonClick)
    return;
  auto handler = std::move(FProperties.OnButtonClick);
  FProperties.OnButtonClick = nullptr;
  struct TPutBack {
    TcxButtonEditProperties &Properties;
    std::function<void(QObject *, int)> &Handler;
    ~TPutBack() {
      if (!Properties.OnButtonClick)
        Properties.OnButtonClick = std::move(Handler);
    }
  } putBack{FProperties, handler};
  handler(this, index);
}

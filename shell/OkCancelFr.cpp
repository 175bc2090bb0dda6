#include "shell/OkCancelFr.h"

#include "foundation/forms/krDialogs.h"
#include "shell/ShellHooks.h"
#include "shell/VantixBaseF.h"

#include <QPushButton>

#include <algorithm>

void CloseOwnerDialog(QWidget *button, int modalResult) {
  for (QWidget *w = button ? button->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto *dialog = qobject_cast<QDialog *>(w)) {
      dialog->done(modalResult);
      return;
    }
}

namespace {
// A button of the row. It closes its dialog with its modal result unless the
// dialog answers the click itself: one click, one close (a dialog whose own
// handler saves would otherwise save twice).
class TModalButton : public QPushButton {
public:
  TModalButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}
  void CloseDialog(int modalResult) {
    if (receivers(SIGNAL(clicked(bool))) > 1)
      return;
    CloseOwnerDialog(this, modalResult);
  }
};
} // namespace

void ShowOwnerHelp(QWidget *button) {
  TVantixBaseForm *form = TVantixBaseForm::FormOf(button);
  if (form && form->HelpContext() != 0 && ShellHooks().ShowHelp)
    ShellHooks().ShowHelp(form->HelpContext());
}

TOkCancelFrame::TOkCancelFrame(QWidget *parent)
    : TLocalizedFrame(parent), FbuOK(new TModalButton(QStringLiteral("&OK"), this)),
      FbuCancel(new TModalButton(QStringLiteral("&Cancel"), this)),
      FbuHelp(new QPushButton(QStringLiteral("&Help"), this)) {
  setObjectName(QStringLiteral("frmOkCancel"));
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  FbuOK->setDefault(true);
  // Buttons 75 x 24, 8 apart; wider when a font needs it.
  int width = 75;
  for (QPushButton *b : {FbuOK, FbuCancel, FbuHelp})
    width = std::max(width, b->sizeHint().width());
  const int height = std::max(24, FbuOK->sizeHint().height());
  int left = 0;
  for (QPushButton *b : {FbuOK, FbuCancel, FbuHelp}) {
    b->setGeometry(left, 1, width, height);
    b->setCursor(Qt::PointingHandCursor);
    left += width + 8;
  }
  setFixedSize(left - 8, height + 2);
  connect(FbuOK, &QPushButton::clicked, this,
          [this] { static_cast<TModalButton *>(FbuOK)->CloseDialog(mrOk); });
  connect(FbuCancel, &QPushButton::clicked, this,
          [this] { static_cast<TModalButton *>(FbuCancel)->CloseDialog(mrCancel); });
  connect(FbuHelp, &QPushButton::clicked, this, &TOkCancelFrame::buHelpClick);
}

// OK was made the default button before the row had its dialog, which so
// never learnt it: the dialog then made the first button of its Tab order
// the default, perhaps one on a page not shown, and Enter pressed nothing.
void TOkCancelFrame::showEvent(QShowEvent *event) {
  TLocalizedFrame::showEvent(event);
  if (FbuOK->isDefault()) {
    FbuOK->setDefault(false);
    FbuOK->setDefault(true);
  }
}

void TOkCancelFrame::HideHelp() {
  FbuHelp->hide();
  FbuOK->move(FbuCancel->pos());
  FbuCancel->move(FbuHelp->pos());
}

void TOkCancelFrame::buHelpClick() {
  ShowOwnerHelp(this);
}

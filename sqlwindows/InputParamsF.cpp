/*
 * Lets the user fill in an SQL text's parameters in a modal dialog built round a shared frame. The
 * caller's list goes in by pointer before the dialog runs, and the frame writes the entered values
 * back only on OK.
 */
#include "sqlwindows/InputParamsF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/InputParamsFm.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

TfmInputParams::TfmInputParams(QWidget *Owner)
    : TfmDialog(Owner), FfrmParams(CreateFrame<TInputParamsFrame>()) {
  setObjectName(QStringLiteral("fmInputParams"));
  setWindowTitle(QStringLiteral("Input Parameters "));
  FfrmParams->setObjectName(QStringLiteral("frmParams"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FfrmParams, 1);
  // OK, Cancel and Help centred below.
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  buttons->addStretch();
  layout->addLayout(buttons);
  resize(420, 300);
}

void TfmInputParams::SetParams(TParams *Params) {
  FfrmParams->SetInputVarList(Params);
  FfrmParams->CreateParamsControls();
  // A fixed border, tall enough for the rows up to a screenful, with the
  // buttons right below the last row.
  const int rows = FfrmParams->paControls()->sizeHint().height();
  int height = rows;
  if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
    const QMargins margins = box->contentsMargins();
    height += margins.top() + margins.bottom();
    // Item 1 is the button row because the constructor adds the frame first; another order would
    // measure the wrong item.
    if (box->count() > 1)
      height += box->spacing() + box->itemAt(1)->sizeHint().height();
  }
  // Rows of 100, margins of 9 and 9, spacing of 6 and buttons of 30 give a height of 154; a sum of
  // 700 is cut to 600.
  setFixedSize(std::max(width(), FfrmParams->paControls()->sizeHint().width() + 40),
               std::min(height, 600));
  FfrmParams->setFocus();
}

void TfmInputParams::done(int Result) {
  // Runs before the base class ends the dialog, so the list is filled when RunModalDialog returns.
  if (Result == mrOk)
    FfrmParams->FillParams();
  TfmDialog::done(Result);
}

void TfmInputParams::wheelEvent(QWheelEvent *Event) {
  FfrmParams->HandleMouseWheel(Event->angleDelta().y());
  Event->accept();
}

bool ShowQueryParamsDialog(TParams &Params) {
  if (Params.Count() == 0)
    return true;
  std::unique_ptr<TfmInputParams> form(CreateForm<TfmInputParams>(QApplication::activeWindow()));
  form->SetParams(&Params);
  return RunModalDialog(form.get()) == mrOk;
}

/*
 * Wraps a values frame and an OK/Cancel frame in a modal window, and offers one function that sets
 * the frame up, runs the window and hands back the joined list. The list is filled in Execute, so
 * the quoting, values and image index must be set before that call.
 */
#include "objecteditors/ValuesEditorF.h"

#include "foundation/forms/krDialogs.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

TfmValuesEditor::TfmValuesEditor(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmValuesEditor"));
  setWindowTitle(QStringLiteral("Values Editor"));
  FfmValues = CreateFrame<TValuesFrame>(this);
  FfmValues->setObjectName(QStringLiteral("fmValues"));
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FfmValues, 1);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  resize(360, 320);
}

void TfmValuesEditor::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  FfmValues->SetActiveCntrl();
}

bool TfmValuesEditor::Execute() {
  FfmValues->FillListView();
  return RunModalDialog(this) == mrOk;
}

// The window lives on the stack for the length of the call. The values type must be set before the
// enum values, because SetEnumValues has an effect only once the combo box exists.
void ShowValuesEditor(const QString &values, const QString &enumValues, const QString &labelCaption,
                      QString &result, int imageIndex, bool quoted, TValuesType valuesType,
                      const QString &caption, const QString &columnCaption) {
  TfmValuesEditor editor(QApplication::activeWindow());
  TValuesFrame *frame = editor.fmValues();
  frame->SetLabelCaption(labelCaption);
  frame->SetColumnCaption(columnCaption);
  editor.setWindowTitle(caption);
  frame->SetQuoted(quoted);
  frame->SetValues(values);
  frame->SetValuesType(valuesType);
  frame->SetEnumValues(enumValues);
  frame->SetImageIndex(imageIndex);
  result = editor.Execute() ? frame->Values() : values;
}

/*
 * Builds the modal dialog that edits one text replacement and carries its values in and out.
 * EditImportReplacement fills the widgets from the caller's variables, runs the dialog and writes
 * the widgets back only after it was accepted. While the dialog is open, every change of the
 * search text goes through UpdateOK, which decides whether OK can be pressed.
 */
#include "wizards/import/ImportReplacementF.h"

#include "foundation/forms/krDialogs.h"
#include "wizards/import/ImportEngine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfmImportReplacement::TfmImportReplacement(QWidget *owner)
    : TfmDialog(owner), FedTextToFind(new QLineEdit(this)), FedReplaceWith(new QLineEdit(this)),
      FchIgnoreCase(new QCheckBox(ImportMessage("sIgnoreCase", "Ignore case"), this)),
      FbOK(new QPushButton(ImportMessage("sOK", "&OK"), this)),
      FbCancel(new QPushButton(ImportMessage("sCancel", "&Cancel"), this)) {
  setObjectName(QStringLiteral("fmImportReplacement"));
  FedTextToFind->setObjectName(QStringLiteral("edTextToFind"));
  FedReplaceWith->setObjectName(QStringLiteral("edReplaceWith"));
  FchIgnoreCase->setObjectName(QStringLiteral("chIgnoreCase"));
  FbOK->setObjectName(QStringLiteral("bOK"));
  FbCancel->setObjectName(QStringLiteral("bCancel"));
  auto *form = new QFormLayout;
  form->addRow(ImportMessage("sTextToFind", "Text to find"), FedTextToFind);
  form->addRow(ImportMessage("sReplaceWith", "Replace with"), FedReplaceWith);
  form->addRow(QString(), FchIgnoreCase);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FbOK);
  buttons->addWidget(FbCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  FbOK->setDefault(true);
  connect(FbOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FbCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FedTextToFind, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
  // textChanged fires only on a change, so a dialog opened with an empty search text needs this
  // first call to start with OK disabled.
  UpdateOK();
  resize(360, 150);
}

void TfmImportReplacement::UpdateOK() {
  // A replacement needs something to find.
  FbOK->setEnabled(!FedTextToFind->text().isEmpty());
}

void TfmImportReplacement::showEvent(QShowEvent *event) {
  TfmDialog::showEvent(event);
  FedTextToFind->setFocus();
}

bool EditImportReplacement(QString &TextToFind, QString &ReplaceWith, bool &IgnoreCase,
                           QWidget *owner) {
  // The unique_ptr deletes the dialog on every return path, even when it has an owner; a deleted
  // QObject takes itself off its parent.
  std::unique_ptr<TfmImportReplacement> dialog(CreateForm<TfmImportReplacement>(owner));
  dialog->setWindowTitle(TextToFind.isEmpty()
                             ? ImportMessage("sAddReplacement", "Add Replacement")
                             : ImportMessage("sEditReplacement", "Edit Replacement"));
  dialog->edTextToFind()->setText(TextToFind);
  dialog->edReplaceWith()->setText(ReplaceWith);
  dialog->chIgnoreCase()->setChecked(IgnoreCase);
  if (RunModalDialog(dialog.get()) != QDialog::Accepted)
    return false;
  // The text is taken untrimmed, and UpdateOK tests it untrimmed too, so a single space is a valid
  // text to find.
  TextToFind = dialog->edTextToFind()->text();
  ReplaceWith = dialog->edReplaceWith()->text();
  IgnoreCase = dialog->chIgnoreCase()->isChecked();
  return true;
}

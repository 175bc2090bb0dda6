/*
 * Runs the modal dialog in which a favorite query is named, placed and written. CallFavoriteEditor
 * fills the fields from its reference arguments, shows the dialog and copies the fields back only
 * on OK, so a cancel changes nothing but the name, which is emptied. Callers deal in storage codes
 * while the combo box deals in indexes, and the two are converted on the way in and on the way
 * out.
 */
#include "explorer/FavoriteEditorF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/EditFm.h"
#include "shell/OkCancelFr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmFavoriteEditor::TfmFavoriteEditor(QWidget *owner)
    : TfmDialog(owner), FedName(new QLineEdit), FcbStorage(new QComboBox),
      FEditFrame(CreateFrame<TEditFrame>()), FfrmOkCancel(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmFavoriteEditor"));
  setWindowTitle(QStringLiteral("Favorites Editor"));
  FedName->setObjectName(QStringLiteral("edName"));
  FcbStorage->setObjectName(QStringLiteral("cbStorage"));
  FcbStorage->addItems({QStringLiteral("Registry"), QStringLiteral("Database")});
  FcbStorage->setCurrentIndex(0);
  FEditFrame->setObjectName(QStringLiteral("EditFrame"));
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  auto *nameLabel = new QLabel(QStringLiteral("&Name"));
  nameLabel->setBuddy(FedName);
  auto *storageLabel = new QLabel(QStringLiteral("&Storage"));
  storageLabel->setBuddy(FcbStorage);
  auto *top = new QHBoxLayout;
  top->addWidget(nameLabel);
  top->addWidget(FedName, 1);
  top->addSpacing(8);
  top->addWidget(storageLabel);
  top->addWidget(FcbStorage);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FEditFrame, 1);
  layout->addLayout(buttons);
  // A favorite needs a name.
  // Blanks are no name: a favorite of a blank name is not stored.
  auto checkName = [this] {
    FfrmOkCancel->buOK()->setEnabled(!FedName->text().trimmed().isEmpty());
  };
  connect(FedName, &QLineEdit::textChanged, this, checkName);
  // A new line edit has not emitted textChanged yet, so the check runs once by hand; otherwise OK
  // would start enabled over an empty name.
  checkName();
  setTabOrder(FedName, FcbStorage);
  resize(520, 380);
}

QString TfmFavoriteEditor::FavName() const {
  return FedName->text();
}

void TfmFavoriteEditor::SetFavName(const QString &name) {
  FedName->setText(name);
}

QString TfmFavoriteEditor::SQL() const {
  return FEditFrame->Text();
}

void TfmFavoriteEditor::SetSQL(const QString &sql) {
  FEditFrame->SetText(sql);
}

int TfmFavoriteEditor::Storage() const {
  return FcbStorage->currentIndex();
}

void TfmFavoriteEditor::SetStorage(int storage) {
  // Codes collapse to two choices here: -1 selects index 0, while 0 or 7 both select index 1.
  FcbStorage->setCurrentIndex(storage >= DatabaseStorage ? 1 : 0);
}

void TfmFavoriteEditor::showEvent(QShowEvent *event) {
  TfmDialog::showEvent(event);
  if (FFocusedEditor)
    FEditFrame->setFocus();
  else
    FedName->setFocus();
}

void TfmFavoriteEditor::CallFavoriteEditor(TManagerDatabase *db, QString &name, QString &sql,
                                           int &storage) {
  std::unique_ptr<TfmFavoriteEditor> editor(CreateForm<TfmFavoriteEditor>());
  editor->EditFrame()->SetDatabase(db);
  editor->SetFavName(name);
  editor->SetSQL(sql);
  // NewFavorite is tested before SetStorage sees it; a new favorite starts in the registry with
  // the cursor on the name, an existing one with the cursor in the SQL text.
  if (storage == NewFavorite) {
    editor->SetStorage(RegistryStorage);
    editor->SetFocusedEditor(false);
  } else {
    editor->SetStorage(storage);
    editor->SetFocusedEditor(true);
  }
  if (RunModalDialog(editor.get()) != mrOk) {
    name.clear();
    return;
  }
  name = editor->FavName();
  sql = editor->SQL();
  // Index 1 comes back as code 0 and index 0 as -1, so a database code above 0 is not preserved.
  storage = editor->Storage() == 1 ? DatabaseStorage : RegistryStorage;
}

#include "options/AddLangF.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "shell/OkCancelFr.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QPointer<TfmAddLang> &TheLanguageDialog() {
  static QPointer<TfmAddLang> dialog;
  return dialog;
}

void AddButtonRow(QVBoxLayout *layout, TOkCancelFrame *frame) {
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(frame);
  layout->addLayout(buttons);
}

} // namespace

// --- languages ---------------------------------------------------------------------------

TfmAddLang::TfmAddLang(QWidget *owner)
    : TfmDialog(owner), FedLangName(new QLineEdit(this)), FedLangFile(new QLineEdit(this)),
      FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmAddLang"));
  setWindowTitle(GetMessageString(QStringLiteral("sAddLanguage"), QStringLiteral("Add Language")));
  AssignHelpContext(19);
  FedLangName->setObjectName(QStringLiteral("edLangName"));
  FedLangFile->setObjectName(QStringLiteral("edLangFile"));
  auto *browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("buBrowse"));
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString start = FedLangFile->text().isEmpty() ? FInitialDir : FedLangFile->text();
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), start,
                                     QStringLiteral("Language files (*.lng);;All files (*)"));
    if (file.isEmpty())
      return;
    FedLangFile->setText(file);
    edLangFileExit();
  });
  auto *file = new QHBoxLayout;
  file->addWidget(FedLangFile, 1);
  file->addWidget(browse);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Language Name"), FedLangName);
  form->addRow(QStringLiteral("Language File"), file);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  AddButtonRow(layout, FOkCancel);
  for (QLineEdit *edit : {FedLangName, FedLangFile})
    connect(edit, &QLineEdit::textChanged, this, [this] { edLangNameChange(); });
  FedLangFile->installEventFilter(this);
  if (TBaseAppSettings *settings = GetAppSettings())
    FInitialDir = settings->Localization()->DefaultDir();
  edLangNameChange();
  FedLangName->setFocus();
  resize(460, sizeHint().height());
}

QPushButton *TfmAddLang::buOK() const {
  return FOkCancel->buOK();
}

void TfmAddLang::edLangNameChange() {
  buOK()->setEnabled(!FedLangName->text().trimmed().isEmpty() &&
                     !FedLangFile->text().trimmed().isEmpty());
}

void TfmAddLang::edLangFileExit() {
  const QString file = FedLangFile->text().trimmed();
  if (file.isEmpty() || !FedLangName->text().trimmed().isEmpty() || !QFileInfo::exists(file))
    return;
  try {
    TMemIniFile ini(file);
    FedLangName->setText(ini.ReadString(QStringLiteral("General Settings"),
                                        QStringLiteral("LanguageName"), QString()));
  } catch (const Exception &) {
    // A file that cannot be read leaves the name to the user.
  }
}

bool TfmAddLang::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FedLangFile && event->type() == QEvent::FocusOut)
    edLangFileExit();
  return TfmDialog::eventFilter(watched, event);
}

bool RunLanguageDialog(TfmAddLang *dialog, TAppLanguage *language, const QString &folder) {
  dialog->edLangName()->setText(language->Name());
  dialog->edLangFile()->setText(language->FileName());
  dialog->SetInitialDir(folder);
  if (RunModalDialog(dialog) != mrOk)
    return false;
  language->SetName(dialog->edLangName()->text());
  language->SetFileName(dialog->edLangFile()->text());
  return true;
}

namespace {

bool RunLanguage(TAppLanguage *language, const QString &folder, const QString &caption) {
  std::unique_ptr<TfmAddLang> dialog(CreateForm<TfmAddLang>(nullptr));
  TheLanguageDialog() = dialog.get();
  dialog->setWindowTitle(caption);
  const bool accepted = RunLanguageDialog(dialog.get(), language, folder);
  TheLanguageDialog() = nullptr;
  return accepted;
}

} // namespace

bool AddLanguage(TAppLanguage *language, const QString &folder) {
  if (!language)
    return false;
  language->SetName(QString());
  language->SetFileName(QString());
  return RunLanguage(
      language, folder,
      GetMessageString(QStringLiteral("sAddLanguage"), QStringLiteral("Add Language")));
}

bool EditLanguage(TAppLanguage *language, const QString &folder) {
  if (!language)
    return false;
  return RunLanguage(language, folder,
                     GetMessageStringFmt(QStringLiteral("sEditLanguage"),
                                         QStringLiteral("Edit '%s' Language"), {language->Name()}));
}

// --- shortcuts ---------------------------------------------------------------------------

TfmShortCutEdit::TfmShortCutEdit(QWidget *owner)
    : TfmDialog(owner), FedKey(new QLineEdit(this)), FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmShortCutEdit"));
  setWindowTitle(
      GetMessageString(QStringLiteral("sEditShortcut"), QStringLiteral("Edit Shortcut")));
  AssignHelpContext(11119);
  FedKey->setObjectName(QStringLiteral("edKey"));
  FedKey->setReadOnly(true);
  FedKey->installEventFilter(this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FedKey);
  AddButtonRow(layout, FOkCancel);
  FedKey->setFocus();
  resize(320, sizeHint().height());
}

QPushButton *TfmShortCutEdit::buOK() const {
  return FOkCancel->buOK();
}

TShortCut TfmShortCutEdit::ShortCut() const {
  return TextToShortCut(FedKey->text());
}

bool TfmShortCutEdit::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FedKey && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Escape and Tab keep closing the dialog and moving the focus.
    const int code = key->key();
    if ((code == Qt::Key_Escape || code == Qt::Key_Tab || code == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return TfmDialog::eventFilter(watched, event);
    using namespace VirtualKeys;
    const quint16 virtualKey = QtKeyToVirtualKey(key->key(), key->modifiers());
    // Modifiers, Pause, Caps Lock, Num Lock and Scroll Lock make no shortcut.
    if (IsModifierQtKey(key->key()) || virtualKey == 0 ||
        (virtualKey >= VK_SHIFT && virtualKey <= VK_CAPITAL) || virtualKey == VK_NUMLOCK ||
        virtualKey == VK_SCROLL)
      return true;
    FedKey->setText(ShortCutToText(
        ::ShortCut(virtualKey, key->modifiers() &
                                   (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))));
    return true;
  }
  return TfmDialog::eventFilter(watched, event);
}

bool EditShortCut(TShortCut &shortCut, QWidget *owner) {
  std::unique_ptr<TfmShortCutEdit> dialog(CreateForm<TfmShortCutEdit>(owner));
  dialog->edKey()->setText(ShortCutToText(shortCut));
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  shortCut = dialog->ShortCut();
  return true;
}

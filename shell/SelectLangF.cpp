#include "shell/SelectLangF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmSelectLanguage::TfmSelectLanguage(QWidget *owner)
    : TfmDialog(owner), FlbLangs(new QListWidget), FfrmOkCancel(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmSelectLanguage"));
  setWindowTitle(QStringLiteral("Select Language"));
  FlbLangs->setObjectName(QStringLiteral("lbLangs"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FlbLangs, 1);
  layout->addLayout(buttons);
  connect(FlbLangs, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
  resize(300, 320);
}

void TfmSelectLanguage::SetHelpContext() {
  TfmDialog::SetHelpContext();
  AssignHelpContext(11220);
}

void TfmSelectLanguage::FillLanguages() {
  FlbLangs->clear();
  FlbLangs->addItem(GetMessageString(QStringLiteral("sDefault"), QStringLiteral("Default")) +
                    QStringLiteral(" - ") +
                    GetMessageString(QStringLiteral("sNoLocalApplied"),
                                     QStringLiteral("no localization (English)")));
  FlbLangs->addItems(ShellSettings()->LanguageNames());
  const int active = ShellSettings()->ActiveLanguage();
  const int row = active >= -1 && active + 1 < FlbLangs->count() ? active + 1 : 0;
  FlbLangs->setCurrentRow(row);
}

bool SelectLanguage() {
  auto *dialog = CreateForm<TfmSelectLanguage>();
  dialog->FillLanguages();
  bool result = false;
  if (dialog->exec() == mrOk) {
    const int language = dialog->lbLangs()->currentRow() - 1;
    if (dialog->lbLangs()->currentRow() >= 0 &&
        language < ShellSettings()->LanguageNames().size()) {
      ShellSettings()->SetActiveLanguage(language);
      if (TQCustomLanguageSource *source = ShellLanguageSource();
          source && language < source->LanguageCount())
        source->SetActiveLanguage(language);
      result = true;
    }
  }
  dialog->Free();
  return result;
}

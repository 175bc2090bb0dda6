#include "shell/BaseF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "platform/ui/MdiArea.h"
#include "shell/ActionList.h"
#include "shell/LocalF.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WindowBarForm.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

TBaseForm::TBaseForm(QWidget *owner) : TVantixBaseForm(owner) {
  connect(aLocalize(), &QAction::triggered, this, &TBaseForm::aLocalizeExecute);
}

IWindowBarForm *TBaseForm::WindowBarForm() {
  return dynamic_cast<IWindowBarForm *>(this);
}

void TBaseForm::DoAfterConstruction() {
  TVantixBaseForm::DoAfterConstruction();
  ApplyActiveScheme(this);
  if (RefreshFontOnCreate())
    RefreshFont();
}

void TBaseForm::FormCreate() {
  TVantixBaseForm::FormCreate();
  if (!IsWindowBarForm()) {
    RefreshStyle();
    NotifyDesktopPanel();
  }
  Localizer()->SetSource(ShellLanguageSource());
  LoadShortCuts();
}

void TBaseForm::FormShow() {
  TVantixBaseForm::FormShow();
  // Windows of the window list get their options through the window manager.
  if (!IsWindowBarForm())
    RefreshOptions();
}

void TBaseForm::FormDestroy() {
  TVantixBaseForm::FormDestroy();
  NotifyDesktopPanel();
}

void TBaseForm::SetHelpContext() {
  AssignHelpContext(1000);
}

void TBaseForm::LoadSettings() {
  AddFormProcess(mfpLoadingSettings);
  try {
    DoLoadSettings();
    RefreshOptions();
  } catch (...) {
    AfterLoadSettings();
    RemoveFormProcess(mfpLoadingSettings);
    throw;
  }
  AfterLoadSettings();
  RemoveFormProcess(mfpLoadingSettings);
}

void TBaseForm::SaveSettings() {
  DoSaveSettings();
}

void TBaseForm::AfterLoadSettings() {
  if (IsWindowBarForm()) {
    RefreshStyle();
    NotifyDesktopPanel();
  }
}

void TBaseForm::NotifyDesktopPanel() {
  QWidget *main = ShellMainWindow();
  if (main && MdiSubWindowOf(this))
    PostWindowMessage(main, wmChildWindowsChanged);
}

QString TBaseForm::GetToolbarLayoutKey(bool) const {
  return QString();
}

void TBaseForm::RefreshFont() {
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(this, nullptr);
}

void TBaseForm::ApplyActiveScheme(QObject *component) {
  if (ShellHooks().GlobalUpdateComponents)
    ShellHooks().GlobalUpdateComponents(component);
}

void TBaseForm::LoadShortCuts() {
  for (TActionList *list : findChildren<TActionList *>(QString(), Qt::FindDirectChildrenOnly))
    ApplyGlobalShortcuts(list);
}

void TBaseForm::BaseActionsUpdate() {
  TVantixBaseForm::BaseActionsUpdate();
  aLocalize()->setEnabled(ShellSettings()->ActiveLanguage() >= 0);
}

void TBaseForm::aLocalizeExecute() {
  TfmFormLocalize::ShowFormLocalizer(this);
}

void TBaseForm::ReloadLocalization() {
  TQCustomLanguageSource *source = ShellLanguageSource();
  if (!source || source->LanguageCount() == 0)
    return;
  int active = ShellSettings()->ActiveLanguage();
  if (active >= source->LanguageCount())
    active = -1;
  // Switching re-reads the language file and re-localizes every window: by
  // way of the first language, or of the built-in texts when the first is
  // the chosen one (switching to the language in use changes nothing).
  source->SetActiveLanguage(active == 0 ? -1 : 0);
  source->SetActiveLanguage(active);
}

void TBaseForm::Activated() {
  if (IsWindowBarForm() && ShellHooks().AddWindow)
    ShellHooks().AddWindow(this);
}

bool TBaseForm::event(QEvent *event) {
  if (event->type() == QEvent::WindowActivate && Constructed())
    Activated();
  const bool show = event->type() == QEvent::Show && !event->spontaneous();
  const bool result = TVantixBaseForm::event(event);
  if (show && !FShownOnce && Constructed() && IsWindowBarForm()) {
    FShownOnce = true;
    // A new window comes up in front of the active one: the window system
    // may map it behind and never activate it. Listing it brings it
    // forward, once the show is through.
    QTimer::singleShot(0, this, [this] {
      TWindowsManager *manager = WindowsManager();
      if (isVisible() && ShellHooks().AddWindow && manager && manager->IndexOf(this) < 0)
        ShellHooks().AddWindow(this);
    });
  }
  return result;
}

void TBaseForm::closeEvent(QCloseEvent *event) {
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  TVantixBaseForm::closeEvent(event);
  if (event->isAccepted() && testAttribute(Qt::WA_DeleteOnClose) && IsWindowBarForm() &&
      ShellHooks().RemoveWindow)
    ShellHooks().RemoveWindow(this);
}

void ReportUnreadableLanguageTexts(const QString &FileName, const QStringList &Entries) {
  const QString message = GetMessageStringFmt(
      QStringLiteral("sLangTextsUnreadable"),
      QStringLiteral("Texts of the language file \"%s\" cannot be read; the program's own texts "
                     "are shown in their place."),
      {FileName});
  const QString details = Entries.join(QStringLiteral("\r\n"));
  QTimer::singleShot(0, qApp, [message, details] { ShowWarningMessage(message, details); });
}

/*
 * Specialises the base editor options window with its own preferences object and help topics, and
 * chooses which dialog class to run. Creation prefers a form class registered in the class factory
 * and otherwise builds the one defined here; showing the options executes a fresh dialog.
 */
#include "options/MyEditorOptionsF.h"

#include "appcore/EnvironmentOptions.h"
#include "appcore/MyClassFactory.h"
#include "platform/ui/PageControl.h"

#include <memory>

TfmMyEditorOptions::TfmMyEditorOptions(QWidget *owner) : TfmBaseEditorOptions(owner) {
  setObjectName(QStringLiteral("fmMyEditorOptions"));
}

TBasePreferences *TfmMyEditorOptions::CreateTmpPrefs() {
  return new TMyPreferences;
}

void TfmMyEditorOptions::SetHelpContext() {
  TfmBaseEditorOptions::SetHelpContext();
  AssignHelpContext(11320);
}

void TfmMyEditorOptions::CreatePages() {
  TfmBaseEditorOptions::CreatePages();
  const QList<QPair<const char *, int>> topics = {
      {"tsGeneral", 11321},         {"tsDisplay", 11322},      {"tsColorScheme", 113221},
      {"tsCodeCompletion", 113222}, {"tsFormatter", 11323},    {"tsSQLWords", 113231},
      {"tsKeyMapping", 11324},      {"tsSpellChecking", 11327}};
  // A topic whose page is not found is skipped, so the table may name pages that were not built.
  for (const auto &[name, context] : topics)
    if (TTabSheet *page = Page(QString::fromLatin1(name)))
      page->SetHelpContext(context);
}

std::unique_ptr<TfmBaseEditorOptions> CreateEditorOptionsDialog(QWidget *owner) {
  TMyClassFactory *factory = MyClassFactory();
  if (factory && factory->EditorOptionsForm.Registered())
    return std::unique_ptr<TfmBaseEditorOptions>(factory->CreateEditorOptionsForm(owner));
  return std::make_unique<TfmMyEditorOptions>(owner);
}

bool ShowEditorOptionsDialog() {
  // The temporary pointer lives to the end of this statement, so the dialog is destroyed after
  // Execute has given its result.
  return CreateEditorOptionsDialog(nullptr)->Execute();
}

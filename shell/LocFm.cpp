/*
 * Gives a frame its own localizer and ties it to the shell's language source. The source is set
 * both before and after InitFrame, and AfterLocalize runs last, when the content exists.
 */
#include "shell/LocFm.h"

#include "foundation/localization/QFormLocalizer.h"
#include "shell/ShellHooks.h"
#include "shell/VantixBaseF.h"

TLocalizedFrame::TLocalizedFrame(QWidget *parent)
    : TBaseFrame(parent), FLocalizer(new TQFormLocalizer(this)) {
  FLocalizer->setObjectName(QStringLiteral("Localizer"));
  QStringList names = WindowLocalizerPropNames();
  names.removeAll(QStringLiteral("Properties.Items.Strings"));
  FLocalizer->SetPropNames(names);
  FLocalizer->SetDependencies(LocalizerDependencies());
  // The class name is read when localization runs, not in this constructor, where metaObject()
  // would still give the base class.
  FLocalizer->OnBeforeLocalize = [this](QObject *, QString &section) {
    section = QString::fromLatin1(metaObject()->className());
  };
  FLocalizer->OnLanguageChanged = [this](QObject *) {
    if (Constructed())
      AfterLocalize();
  };
}

void TLocalizedFrame::DoAfterConstruction() {
  // The frame's resource names the global language source: binding to it
  // localizes the frame when a language is active.
  FLocalizer->SetSource(ShellLanguageSource());
  TBaseFrame::DoAfterConstruction();
  InitFrame();
  FLocalizer->SetSource(ShellLanguageSource());
  AfterLocalize();
}

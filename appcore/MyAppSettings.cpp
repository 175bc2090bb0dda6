/*
 * Creates the MySQL parts of the application settings and brings new or older settings up to date
 * on loading. Load lets the base class go first and then applies steps chosen by the version
 * number; version 0 falls under every one of them. The font helpers serve the first step, so a
 * fallback font has to be set before Load to count there.
 */
#include "appcore/MyAppSettings.h"

#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/SysUtils.h"

namespace {

QString &InterfaceFontFallback() {
  static QString name = QStringLiteral("Sans Serif");
  return name;
}

// The first of the program's preferred interface fonts that is installed,
// else the platform's default interface font.
QString PickInterfaceFontName() {
  const QStringList installed = InstalledFontFamilies();
  const QString picked = PickAvailableFontName(installed);
  return installed.contains(picked, Qt::CaseInsensitive) ? picked : InterfaceFontFallback();
}

} // namespace

void SetDefaultInterfaceFontName(const QString &Name) {
  InterfaceFontFallback() = Name;
}

QString DefaultInterfaceFontName() {
  return InterfaceFontFallback();
}

TMyAppSettings *GetMyAppSettings() {
  return qobject_cast<TMyAppSettings *>(GetAppSettings());
}

TMyAppSettings::TMyAppSettings(QObject *parent) : TBaseAppSettings(parent) {
  // Virtual calls made from here reach this class's overrides, which they would not from the base
  // constructor.
  Init();
}

TBasePreferences *TMyAppSettings::CreatePreferences() {
  return new TMyPreferences(this);
}

TBaseTemplates *TMyAppSettings::CreateObjTemplates() {
  return new TMyTemplates(this);
}

bool TMyAppSettings::Load() {
  const bool result = TBaseAppSettings::Load();
  const qint64 version = VersionToNumber(Version());

  if (version < 4000000)
    Fonts()->SetSysFontName(PickInterfaceFontName());

  TMyGridOptions *grid = Grid();
  const TFormatSettings &fs = FormatSettings;
  // The fixed formats go in before the locale's, so with an empty history "yyyy-mm-dd hh:mm:ss"
  // becomes entry 0, which the version 0 step below makes the current format.
  for (const QString &format : {QStringLiteral("yyyy-mm-dd hh:mm:ss"),
                                QStringLiteral("%1 %2").arg(fs.ShortDateFormat, fs.LongTimeFormat)})
    TBaseGridOptions::AddToHistory(grid->DateTimeFormats(), format);
  for (const QString &format : {QStringLiteral("yyyy-mm-dd"), fs.ShortDateFormat})
    TBaseGridOptions::AddToHistory(grid->DateFormats(), format);
  for (const QString &format : {QStringLiteral("hh:mm:ss"), fs.LongTimeFormat, fs.ShortTimeFormat})
    TBaseGridOptions::AddToHistory(grid->TimeFormats(), format);

  if (version == 0) {
    grid->SetDateTimeFormat(grid->DateTimeFormats()->Strings(0));
    grid->SetDateFormat(grid->DateFormats()->Strings(0));
    grid->SetTimeFormat(grid->TimeFormats()->Strings(0));
  }

  if (version < 5000000) {
    TMyNamingRules *rules = Tools()->NamingRules();
    // The conversion has to come first, since the templates below take the rules as they are at
    // that moment.
    rules->ConvertToBracketTags();
    TMyTableSubItemTemplates *sub = ObjTemplates()->MyTables()->MySubItems();
    sub->SetFKNamingTempl(rules->FKNamingTempl());
    sub->SetTriggerNamingTempl(rules->TriggerNamingTempl());
    sub->SetNamingBeforeTrigAbb(rules->NamingBeforeTrigAbb());
    sub->SetNamingAfterTrigAbb(rules->NamingAfterTrigAbb());
    sub->SetNamingInsertTrigAbb(rules->NamingInsertTrigAbb());
    sub->SetNamingUpdateTrigAbb(rules->NamingUpdateTrigAbb());
    sub->SetNamingDeleteTrigAbb(rules->NamingDeleteTrigAbb());
  }

  // For version 0 this replaces the grid's own default of true with the value from the tools
  // options.
  if (version < 5030001)
    grid->SetAsyncQueryExecution(Tools()->AsyncExecQuery());
  return result;
}

/*
 * Turns the choices of the Save Settings wizard into data that a run can follow. One table,
 * indexed by TOption, supplies the texts and the step flag of an option, and the step count and
 * both template loops walk it by number. A template goes through an in-memory INI object in the
 * two directions, with the same section and key names on either side. The step builders return
 * registry paths and start texts without touching the registry, and without looking at which boxes
 * are ticked.
 */
#include "options/rules/OptionsExportRules.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

namespace OptionsExportRules {

namespace {

// Plain char pointers keep the table constant data; the accessors below turn them into QString as
// Latin-1, so the texts must stay within that range.
struct TOptionInfo {
  const char *Caption;
  const char *Control;
  const char *Key;
  bool Step;
};

// A row's position is its TOption value: Infos[oTabs] is index 9, the "Tabs" row. A new option
// needs its row at the same place as its enumerator, and a larger OptionCount. The third column is
// what saved templates contain, so it must keep its exact spelling: under a changed key an older
// template's setting would not be found, and the option would load as ticked.
const TOptionInfo Infos[OptionCount] = {
    {"Database registration info", "chDBRegInfo", "RegInfo", true},
    {"Favorite objects", "chFavoriteObjects", "FavoriteObjects", false},
    {"Environment options", "chEnvOptions", "Environment", true},
    {"Editor options", "chEditorOptions", "Editor", true},
    {"Visual options", "chVisualOptions", "Visual", true},
    {"Form placements", "chForms", "FormPlacmnts", true},
    {"MRU lists", "chMRU", "MRUs", true},
    {"External tools list", "chExtTools", "ExtTools", true},
    {"Keyboard templates", "chKeyTemplates", "KeyTemplates", true},
    {"Tabs", "cbTabs", "Tabs", false},
    {"Object templates", "chObjTemplates", "ObjTemplates", true},
    {"Favorite queries stored in registry", "chFavoriteQueries", "Favorite Queries", true},
};

const QString General = QStringLiteral("General");
const QString Options = QStringLiteral("Options");
const QString Databases = QStringLiteral("Databases");
const QString PasswordsKey = QStringLiteral("IncludePasswords");

} // namespace

QString Caption(TOption option) {
  return QString::fromLatin1(Infos[option].Caption);
}

QString ControlName(TOption option) {
  return QString::fromLatin1(Infos[option].Control);
}

QString TemplateKey(TOption option) {
  return QString::fromLatin1(Infos[option].Key);
}

bool HasStep(TOption option) {
  return Infos[option].Step;
}

// With the default choices this gives 10, as two of the twelve rows have no step. With
// ObjTemplatesShown false it gives 9, because Has() then denies the object templates even though
// their box is ticked.
int StepCount(const TChoices &choices) {
  int count = 0;
  for (int i = 0; i < OptionCount; ++i)
    if (HasStep(TOption(i)) && choices.Has(TOption(i)))
      ++count;
  return count;
}

// Ticking just the favourite objects and the tabs is not enough: neither has a step, so the count
// stays 0.
bool SettingsChosen(const TChoices &choices) {
  return StepCount(choices) > 0;
}

TChoices LoadTemplate(const QString &fileName) {
  // Tested first because a missing key has a default below: a mistyped name must not pass for a
  // template with everything ticked.
  if (!QFile::exists(fileName))
    throw Exception(GetMessageString(QStringLiteral("sCouldNotFindTemplate"),
                                     QStringLiteral("Could not find the template file %s!"))
                        .replace(QLatin1String("%s"), fileName));
  TMemIniFile ini(fileName, TEncoding::UTF8());
  TChoices choices;
  choices.FileName = ini.ReadString(General, QStringLiteral("FileName"), QString());
  for (int i = 0; i < OptionCount; ++i)
    choices.Options[i] = ini.ReadBool(Options, TemplateKey(TOption(i)), true);
  choices.IncludePasswords = ini.ReadBool(Options, PasswordsKey, false);
  // A damaged count raises nothing here. The values found are still taken, and the section's name
  // in DamagedSections lets the caller report it.
  const TCountedValues databases = CountedValues(ini, Databases, QStringLiteral("Count"), Databases,
                                                 QStringLiteral("Database_"), QString());
  choices.Databases = databases.Values;
  if (databases.Damaged)
    choices.DamagedSections << Databases;
  return choices;
}

void SaveTemplate(const QString &fileName, const TChoices &choices) {
  // Starting without the old file keeps stale entries out: after a list of six, a new list of
  // three would otherwise leave Database_3 to Database_5 behind.
  if (QFile::exists(fileName) && !QFile::remove(fileName))
    throw Exception(
        GetMessageString(QStringLiteral("sFileWriteError"), QStringLiteral("File write error!")));
  TMemIniFile ini(fileName, TEncoding::UTF8());
  ini.WriteString(General, QStringLiteral("FileName"), choices.FileName);
  // Stores the raw ticks and not Has(), so the object templates box keeps its tick in the file
  // even while it is hidden.
  for (int i = 0; i < OptionCount; ++i)
    ini.WriteBool(Options, TemplateKey(TOption(i)), choices.Options[i]);
  ini.WriteBool(Options, PasswordsKey, choices.IncludePasswords);
  ini.WriteInteger(Databases, QStringLiteral("Count"), int(choices.Databases.size()));
  for (int i = 0; i < choices.Databases.size(); ++i)
    ini.WriteString(Databases, QStringLiteral("Database_%1").arg(i), choices.Databases.at(i));
  // The writes above stay in memory until this call puts them on disk.
  ini.UpdateFile();
}

QString TemplateFilter() {
  return QStringLiteral("Save Settings Templates (*.omt)|*.omt|All Files (*.*)|*.*");
}

QString DefaultFileName(const QString &documentsFolder, const QString &prefix) {
  return IncludeTrailingPathDelimiter(documentsFolder) + prefix + QStringLiteral("Settings.reg");
}

// With 8 registered, choosing 5 leaves 3 out and gives true, while choosing 4 leaves 4 out and
// gives false. Nothing registered and nothing chosen also gives true.
bool WritesDatabaseList(int selected, int registered) {
  const int unselected = registered - selected;
  return unselected <= 0 || unselected < selected;
}

// Matches the end of the name in any letter case, so "password" and "ProxyPassword" count while
// "PasswordHint" does not.
bool IsPasswordValue(const QString &valueName) {
  return valueName.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

static QList<TExportStep> OptionSteps(const TKeyPaths &keys) {
  const QString prefs = keys.SettingsKey + QStringLiteral("\\Preferences");
  // The braces of a key are path, Recurse and TemplateValues, the last two being optional.
  // SettingsKey itself goes with Recurse false: its subkeys belong to other steps, and exporting
  // them here would write the editor or visual options of a user who had ticked just the
  // environment.
  return {
      {oForms, QStringLiteral("sExportingFormPlacements"),
       QStringLiteral("Saving form placements..."), {{keys.FormsKey()}}},
      {oKeyTemplates, QStringLiteral("sExportingKeyTemplates"),
       QStringLiteral("Saving keyboard templates..."),
       {{keys.SettingsKey + QStringLiteral("\\KeyTemplates"), true, true}}},
      {oMRU, QStringLiteral("sExportingMRULists"), QStringLiteral("Saving MRU lists..."),
       {{keys.MRUKey()}}},
      {oObjTemplates, QStringLiteral("sExportingObjTemplates"),
       QStringLiteral("Saving object templates..."), {{keys.ObjTemplatesKey, true, true}}},
      {oVisual, QStringLiteral("sExportingVisualOptions"),
       QStringLiteral("Saving visual options..."), {{prefs + QStringLiteral("\\Appearance")}}},
      {oEditor, QStringLiteral("sExportingEditorOptions"),
       QStringLiteral("Saving editor options..."),
       {{prefs + QStringLiteral("\\Editor2")}, {prefs + QStringLiteral("\\Formatter")}}},
      {oEnvironment, QStringLiteral("sExportingEnvOptions"),
       QStringLiteral("Saving environment options..."),
       {{prefs + QStringLiteral("\\Environment")},
        {prefs + QStringLiteral("\\GlobalShortCuts")},
        {keys.SettingsKey, false}}},
      {oExtTools, QStringLiteral("sExportingExtToolsList"),
       QStringLiteral("Saving external tools list..."), {{prefs + QStringLiteral("\\ExtTools")}}},
  };
}

// The favourite queries go as every database's, kept by alias, with the
// older key that the program still reads.
QList<TExportStep> SettingsSteps(const TKeyPaths &keys) {
  QList<TExportStep> steps = OptionSteps(keys);
  // The result holds nine steps whatever is ticked, so the caller has to test each Option against
  // the choices. The tenth counted step, oRegInfo, is absent because the databases step comes
  // after these.
  steps.append({oFavoriteQueries,
                QStringLiteral("sExportingFavoriteQueries"),
                QStringLiteral("Saving favorite queries..."),
                {{keys.FavoriteQueriesKey()}, {keys.OldFavoriteQueriesKey()}}});
  return steps;
}

QString RegInfoStartText() {
  return GetMessageString(QStringLiteral("sExportingRegInfo"),
                          QStringLiteral("Saving database registration info and database "
                                         "projects..."));
}

} // namespace OptionsExportRules

#pragma once

// The rules of the Save Settings wizard without its window: the settings a
// user may save, their template file (".omt"), the steps a run takes and
// the registry keys each step writes, and which values of a registration
// stay out of a file made for sharing.

#include <QString>
#include <QStringList>

#include <array>

namespace OptionsExportRules {

// The option boxes of the settings page, in the page's order.
enum TOption {
  oRegInfo,
  oFavoriteObjects,
  oEnvironment,
  oEditor,
  oVisual,
  oForms,
  oMRU,
  oExtTools,
  oKeyTemplates,
  oTabs,
  oObjTemplates,
  oFavoriteQueries,
};
constexpr int OptionCount = 12;

// The box's caption, its control name and its key in the template's Options section.
QString Caption(TOption option);
QString ControlName(TOption option);
QString TemplateKey(TOption option);
// Whether the box has an export step of its own (the favourite objects and
// the tabs belong to the databases step).
bool HasStep(TOption option);

// What the wizard's pages hold.
struct TChoices {
  QString FileName;
  std::array<bool, OptionCount> Options;
  // The registrations' stored passwords go into the file only on request.
  bool IncludePasswords = false;
  // The captions (alias [name]) of the chosen databases, in order.
  QStringList Databases;
  // False when the program has no object templates to save.
  bool ObjTemplatesShown = true;
  // Read only: the template's sections whose count is damaged (no number,
  // below zero or larger than the entries there).
  QStringList DamagedSections;

  TChoices() { Options.fill(true); }
  bool Has(TOption option) const {
    return Options[option] && (option != oObjTemplates || ObjTemplatesShown);
  }
};

// The progress maximum of a run: one per ticked box with a step.
int StepCount(const TChoices &choices);
// Next on the settings page: at least one box with something to save.
bool SettingsChosen(const TChoices &choices);

// The template file: General/FileName, the Booleans of Options (a missing
// key reads as ticked; IncludePasswords as clear) and the chosen databases
// as Databases/Count and Database_0, Database_1, ... (the entries there
// are read; a damaged count is told in DamagedSections). Load raises "Could not
// find the template file %s!" for a missing file; Save removes an older
// file first and raises "File write error!" when it cannot.
TChoices LoadTemplate(const QString &fileName);
void SaveTemplate(const QString &fileName, const TChoices &choices);
QString TemplateFilter();

// The default target: the documents folder, the program's name and "Settings.reg".
QString DefaultFileName(const QString &documentsFolder, const QString &prefix);

// The repository's own list of registrations is written only when the file
// holds most of them (none left out, or fewer left out than chosen).
bool WritesDatabaseList(int selected, int registered);

// A value of a registration's key that holds a password (stored ciphered).
bool IsPasswordValue(const QString &valueName);

// The registry keys of the run, all below HKEY_CURRENT_USER.
struct TKeyPaths {
  QString AppKey;      // the server kind's application key
  QString SettingsKey; // the global settings object's key
  QString ObjTemplatesKey;
  QString FormsKey() const { return AppKey + QStringLiteral("\\Forms"); }
  QString MRUKey() const { return AppKey + QStringLiteral("\\MRU"); }
  QString RepositoryKey() const { return AppKey + QStringLiteral("\\Repository"); }
  QString FavoritesKey() const { return AppKey + QStringLiteral("\\Projects"); }
  QString TabsKey() const { return AppKey + QStringLiteral("\\Forms\\DBExplorer\\Tabs"); }
  // The favourite queries kept in the registry, one key per database alias.
  QString FavoriteQueriesKey() const { return AppKey + QStringLiteral("\\Favorites2"); }
  QString OldFavoriteQueriesKey() const { return AppKey + QStringLiteral("\\Favorites"); }
};

// One key exported by a step: with its subkeys or its own values only; the
// template keys are written by the template formatting.
struct TExportKey {
  QString Path;
  bool Recurse = true;
  bool TemplateValues = false;
};

// The steps before the databases step, in run order.
struct TExportStep {
  TOption Option;
  QString MessageId;
  QString StartText;
  QList<TExportKey> Keys;
};
QList<TExportStep> SettingsSteps(const TKeyPaths &keys);
// The databases step's start text.
QString RegInfoStartText();

} // namespace OptionsExportRules

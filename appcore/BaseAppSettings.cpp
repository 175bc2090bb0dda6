/*
 * Runs the life cycle of the settings tree: default values, loading with its upgrades, copying and
 * saving. Init comes before Load, because it records whether it created the application key
 * itself, and Load needs that to recognise a first run. Load reads the storage under a temporary
 * string hook, then upgrades older colours and editor settings, and applies a waiting theme last.
 * Load and Save turn exceptions into a false result, with the text kept for LastError.
 */
#include "appcore/BaseAppSettings.h"

#include "appcore/BaseServer.h"

#include "editorcore/EditorOptionsPreSchemes.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/registry/Registry.h"

#include <QScopeGuard>

namespace {

// A plain pointer that owns nothing; the settings object's destructor clears it.
TBaseAppSettings *gAppSettings = nullptr;

// The settings layout these classes write is that of version 5.3.0.1: a
// program of a lower version number (this one's own numbering starts anew)
// must not have its own settings upgraded again at every start.
const char *const kSettingsLayoutVersion = "5.3.0.1";

// The program's own Exception carries its message as a QString; for other exceptions what() is
// read as UTF-8.
QString ErrorText(const std::exception &E) {
  if (auto *e = dynamic_cast<const Exception *>(&E))
    return e->Message();
  return QString::fromUtf8(E.what());
}

QString Absolute(const QString &Path) {
  return Path.startsWith(QLatin1Char('\\')) ? Path : QLatin1Char('\\') + Path;
}

} // namespace

TBaseAppSettings *GetAppSettings() {
  return gAppSettings;
}

void SetAppSettings(TBaseAppSettings *Settings) {
  gAppSettings = Settings;
}

// Looks for a six-character sequence at each position. In "a<~0D~>b" the match at index 1 gives
// code 13, so the result is "a", a carriage return and "b". "<~41~>" is copied unchanged, because
// 65 is outside the accepted codes. Near the end of the text mid() returns shorter pieces, so the
// comparison simply fails.
QString DecodeKeyTemplateText(const QString &Text) {
  QString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text.mid(i, 2) == QLatin1String("<~") && Text.mid(i + 4, 2) == QLatin1String("~>")) {
      bool ok = false;
      const int code = Text.mid(i + 2, 2).toInt(&ok, 16);
      // toInt skips surrounding blanks, so without this test "<~ 9~>" would be taken for a tab.
      if (ok && !Text.mid(i + 2, 2).contains(QLatin1Char(' ')) &&
          ((code >= 0 && code <= 31) || code == '"')) {
        out += QChar(code);
        // Five here and one from the loop step over the whole sequence.
        i += 5;
        continue;
      }
    }
    out += Text[i];
  }
  return out;
}

// ---------------------------------------------------------------------------

TBaseAppSettings::TBaseAppSettings(QObject *parent)
    : TRegStoringPersistent(parent), FKeyTemplates(new TKeyTemplates(this)) {
  SetRootKey(HKEY_CURRENT_USER);
}

TBaseAppSettings::~TBaseAppSettings() {
  // Destroying a working copy must leave the process-wide pointer alone, so it is cleared only
  // when it points to this object.
  if (gAppSettings == this)
    gAppSettings = nullptr;
}

// Made on first use and then kept. The virtual Create call must not be reached from this class's
// constructor, where it would still resolve to the base version and fix the wrong group for good.
// ObjTemplates works the same way.
TBasePreferences *TBaseAppSettings::Preferences() const {
  if (!FPreferences)
    FPreferences = const_cast<TBaseAppSettings *>(this)->CreatePreferences();
  return FPreferences;
}

TBaseTemplates *TBaseAppSettings::ObjTemplates() const {
  if (!FObjTemplates)
    FObjTemplates = const_cast<TBaseAppSettings *>(this)->CreateObjTemplates();
  return FObjTemplates;
}

TBasePreferences *TBaseAppSettings::CreatePreferences() {
  return new TBasePreferences(this);
}

TBaseTemplates *TBaseAppSettings::CreateObjTemplates() {
  return new TBaseTemplates(this);
}

QString TBaseAppSettings::AppKeyPath() const {
  return Absolute(KeyPath());
}

// A path with a leading backslash is taken from the root of HKEY_CURRENT_USER, any other from the
// application key.
bool TBaseAppSettings::KeyExists(const QString &Path) const {
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    return reg.KeyExists(
        Path.startsWith(QLatin1Char('\\')) ? Path : AppKeyPath() + QLatin1Char('\\') + Path);
  } catch (const std::exception &) {
    return false; // a store that cannot be read holds no key; Load reports it
  }
}

void TBaseAppSettings::Init() {
  Preferences()->Init();
  ObjTemplates()->Init();
  // The built-in key templates are written below the application key; on a
  // first start that creates the key, which must not hide the first run.
  const QString appKey = EditorSettingsAppKeyPath();
  // With an empty path there is no key to watch, so it counts as existing and the flag below stays
  // unset.
  const bool appKeyExisted = appKey.isEmpty() || KeyExists(appKey);
  FKeyTemplates->Init();
  if (!appKeyExisted && KeyExists(appKey))
    FAppKeyWrittenByInit = true;
  FKeyTemplates->SetTemplateCase(0);
  FLangSelected = false;
  FVer3BeenRun = false;
  FReportDababaseCounter = 0;
  FReportQueryCounter = 0;
  FLastMonitor = -1;
  // Provisional: Load replaces it with what the registry shows.
  FIsFirstRun = true;
}

void TBaseAppSettings::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TBaseAppSettings *>(Source);
  if (!other) {
    TRegStoringPersistent::Assign(Source);
    return;
  }
  // Groups are copied by content, so both trees keep their own objects. LastError and the note
  // that Init wrote the key are not copied.
  Preferences()->Assign(other->Preferences());
  FKeyTemplates->Assign(other->FKeyTemplates);
  ObjTemplates()->Assign(other->ObjTemplates());
  FLangSelected = other->FLangSelected;
  FMetaDir = other->FMetaDir;
  FExportDir = other->FExportDir;
  FScriptDir = other->FScriptDir;
  FImportDir = other->FImportDir;
  FHTMLDir = other->FHTMLDir;
  FBackupDir = other->FBackupDir;
  FReportDir = other->FReportDir;
  FVer3BeenRun = other->FVer3BeenRun;
  FReportDababaseCounter = other->FReportDababaseCounter;
  FReportQueryCounter = other->FReportQueryCounter;
  FVersion = other->FVersion;
  FLastMonitor = other->FLastMonitor;
  FIsFirstRun = other->FIsFirstRun;
}

// Reads up to four runs of digits, each worth a hundred times the next, and skips whatever
// separates them. "5.3" goes 5, 503, 50300, 5030000, so missing groups count as zero.
qint64 TBaseAppSettings::VersionToNumber(const QString &Version) {
  qint64 number = 0;
  qsizetype pos = 0;
  const qsizetype size = Version.size();
  for (int group = 0; group < 4; ++group) {
    number *= 100;
    while (pos < size && !Version[pos].isDigit())
      ++pos;
    const qsizetype start = pos;
    while (pos < size && Version[pos].isDigit())
      ++pos;
    const QString run = Version.mid(start, pos - start);
    if (run.isEmpty())
      continue;
    if (pos >= size && run.size() > 2)
      number *= 1000;
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // A run too long for 64 bits counts as zero.
    number += ok ? value : 0;
  }
  return number;
}

QString TBaseAppSettings::CurrentSettingsVersion() {
  const QString running = GetAppFileVersion();
  const QString layout = QLatin1String(kSettingsLayoutVersion);
  return VersionToNumber(running) >= VersionToNumber(layout) ? running : layout;
}

void TBaseAppSettings::DoLoadString(QObject *Instance, const QString &Name, QString &Value) {
  if (qobject_cast<TKeyTemplate *>(Instance) && Name == QLatin1String("Value"))
    Value = DecodeKeyTemplateText(Value);
}

bool TBaseAppSettings::Load() {
  FLastError.clear();
  try {
    // Must be decided before anything below can write to the registry.
    FIsFirstRun = !KeyExists(AppKeyPath()) || FAppKeyWrittenByInit;
    // The note is used once; a later Load in this process goes by the key alone.
    FAppKeyWrittenByInit = false;
    if (FIsFirstRun) {
      Editor2()->AutoCorrection()->Init();
      FKeyTemplates->Init();
    }
    {
      // The hook is held by reference and its earlier value by copy, so the guard restores it even
      // when the storage throws.
      TStorageStringEvent &hook = OnLoadString();
      const TStorageStringEvent previous = hook;
      const auto restore = qScopeGuard([&hook, previous] { hook = previous; });
      hook = [this, previous](QObject *Instance, const QString &Name, QString &Value) {
        if (previous)
          previous(Instance, Name, Value);
        DoLoadString(Instance, Name, Value);
      };
      MergeCodeCompletionStylesOnLoad(Editor2()->Schemes(), [this] { Storage().Load(); });
    }
    // These steps need the values just read, and a failed read skips them all. The waiting theme
    // comes last, so its choice of editor scheme is made after the editor upgrade.
    UpgradeThemeColors();
    UpgradePreSchemesEditorSettings(Editor2(),
                                    AppKeyPath() + QStringLiteral("\\Preferences\\Editor2"));
    ApplyPendingTheme();
  } catch (const std::exception &e) {
    // what was read so far stays
    FLastError = ErrorText(e);
    return false;
  }
  return true;
}

void TBaseAppSettings::UpgradeThemeColors() {
  const QString env = QStringLiteral("\\Preferences\\Environment");
  // An existing Themes key means the colours are already stored by theme, and older groups must
  // not overwrite them.
  if (KeyExists(AppKeyPath() + env + QStringLiteral("\\Appearance\\Themes")))
    return;
  auto *light = qobject_cast<TManagerAppearanceTheme *>(Appearance()->Themes()->Light());
  // Reports a missing or unreadable group as false instead of throwing, so one bad group does not
  // stop the others or Load itself.
  auto read = [this](QObject *Group, const QString &Key, bool MustExist) {
    const QString path = AppKeyPath() + Key;
    if (MustExist && !KeyExists(path))
      return false;
    try {
      ReadOlderGroupFromRegistry(Group, path);
    } catch (const std::exception &) {
      return false;
    }
    return true;
  };
  // Temporary objects in the older layout receive the registry values; only the light theme takes
  // them over.
  TBaseGridOptionsPreThemes grid;
  if (read(&grid, env + QStringLiteral("\\Grid"), true) && light)
    light->DataGrid()->Assign(&grid);
  TBaseVDDOptionsPreThemes designer;
  if (read(&designer, env + QStringLiteral("\\Tools\\VDD"), true) && light)
    light->VisualDBDesigner()->Assign(&designer);
  TBaseQBOptionsPreThemes builder; // read even without its key: then its defaults
  if (read(&builder, env + QStringLiteral("\\Tools\\QueryBuilder"), false) && light)
    light->QueryBuilder()->Assign(&builder);
}

// With "Dark" waiting and another theme active, the theme becomes "Dark", the waiting name is
// emptied so that it is not applied again, and the editor gets the dark scheme. Any other waiting
// name selects the light scheme.
void TBaseAppSettings::ApplyPendingTheme() {
  TManagerAppearanceOptions *appearance = Appearance();
  const QString pending = appearance->ThemeAfterRestart();
  if (pending.isEmpty() || pending == appearance->Theme())
    return;
  appearance->SetTheme(pending);
  appearance->SetThemeAfterRestart(QString());
  Editor2()->SetScheme(pending == QLatin1String("Dark") ? DarkSchemeName : LightSchemeName);
}

bool TBaseAppSettings::Save() {
  const QString current = CurrentSettingsVersion();
  // The stamp is only ever raised, and before the write, so that it is stored with the rest. It
  // stays raised in memory even if the write fails.
  if (FVersion.isEmpty() || VersionToNumber(FVersion) < VersionToNumber(current))
    FVersion = current;
  FLastError.clear();
  try {
    Storage().Save();
  } catch (const std::exception &e) {
    FLastError = ErrorText(e);
    return false;
  }
  return true;
}

void TBaseAppSettings::LocalizeQuickCodeAttrs() {
  TBaseServer *server = GetServerKind();
  // Without a server kind there is no source of names, so the present ones stay.
  if (!server)
    return;
  for (TEditorScheme *scheme : {Editor2()->Schemes()->Light(), Editor2()->Schemes()->Dark()}) {
    TEditorCodeCompletionStyles *styles = scheme->CodeCompletion();
    for (int i = 0; i < styles->Count(); ++i)
      styles->GetItems(i)->SetName(server->GetObjectNames(styles->GetItems(i)->ImageIndex()));
  }
}

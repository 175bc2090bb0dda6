#include "shell/ShellHooks.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "metadata/BaseMeta.h"

namespace {
const QString kFormsKey = QStringLiteral("\\Software\\Vantix\\Tessaly\\Forms");

// The server kind's answer; what it cannot answer yet (an operation still
// to be built raises) counts as no answer.
template <class T, class Ask> T AskServer(Ask ask, T otherwise) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return otherwise;
  try {
    return ask(server);
  } catch (const Exception &) {
    return otherwise;
  }
}

std::unique_ptr<TShellSettings> &SettingsHolder() {
  static std::unique_ptr<TShellSettings> settings = std::make_unique<TShellSettings>();
  return settings;
}
} // namespace

TShellSettings::~TShellSettings() = default;

std::optional<QKeySequence> TShellSettings::GlobalShortCut(const QString &actionName) const {
  for (const auto &entry : FGlobalShortCuts)
    if (entry.first.compare(actionName, Qt::CaseInsensitive) == 0)
      return entry.second;
  return std::nullopt;
}

void TShellSettings::SetGlobalShortCut(const QString &actionName, const QKeySequence &key) {
  for (auto &entry : FGlobalShortCuts)
    if (entry.first.compare(actionName, Qt::CaseInsensitive) == 0) {
      entry.second = key;
      return;
    }
  FGlobalShortCuts.append({actionName, key});
}

TShellSettings *ShellSettings() {
  return SettingsHolder().get();
}

void SetShellSettings(std::unique_ptr<TShellSettings> settings) {
  SettingsHolder() = settings ? std::move(settings) : std::make_unique<TShellSettings>();
}

TShellHooks &ShellHooks() {
  static TShellHooks hooks;
  return hooks;
}

QString ShellFormsKey() {
  return AskServer([](TBaseServer *s) { return s->GetFormsKey(); }, kFormsKey);
}

QString ShellToolFormsKey() {
  if (ShellHooks().ToolFormsKey)
    return ShellHooks().ToolFormsKey();
  return AskServer([](TBaseServer *s) { return s->GetToolFormsKey(); },
                   kFormsKey + QStringLiteral("\\Tools"));
}

QString ShellCommonBarsKey() {
  if (ShellHooks().CommonBarsKey)
    return ShellHooks().CommonBarsKey();
  return AskServer([](TBaseServer *s) { return s->GetCommonBarsKey(); },
                   kFormsKey + QStringLiteral("\\CommonBars_5"));
}

QString ShellNavBarKey(int objectType) {
  if (ShellHooks().NavBarKey)
    return ShellHooks().NavBarKey(objectType);
  if (objectType < 0)
    return QString();
  return AskServer([objectType](TBaseServer *s) { return s->GetNavBarKey(objectType); }, QString());
}

QString ShellObjectTypeSection(int objectType) {
  if (ShellHooks().ObjectTypeSection)
    return ShellHooks().ObjectTypeSection(objectType);
  if (objectType < 0)
    return QString();
  return AskServer([objectType](TBaseServer *s) { return s->GetObjString(objectType); }, QString());
}

bool ShellShowToolOptions(int objectType) {
  if (ShellHooks().ShowToolOptions)
    return ShellHooks().ShowToolOptions(objectType);
  return AskServer([objectType](TBaseServer *s) { return s->ShowToolOptions(objectType); }, false);
}

int ShellObjectTypeImageIndex(int objectType) {
  if (ShellHooks().ObjectTypeImageIndex)
    return ShellHooks().ObjectTypeImageIndex(objectType);
  return objectType >= 0 ? GetObjectTypeImageIndex(objectType) : -1;
}

void ShellCreateTable(TManagerDatabase *database) {
  if (ShellHooks().CreateTable)
    ShellHooks().CreateTable(database);
  else if (database)
    AskServer(
        [database](TBaseServer *s) {
          s->CreateTable(database);
          return true;
        },
        false);
}

QString ShellShortAppName() {
  if (ShellHooks().ShortAppName)
    return ShellHooks().ShortAppName();
  return AskServer([](TBaseServer *s) { return s->GetAppShortName(); }, QStringLiteral("Kestrum"));
}

TQCustomLanguageSource *ShellLanguageSource() {
  return ShellHooks().LanguageSource ? ShellHooks().LanguageSource() : nullptr;
}

QWidget *ShellMainWindow() {
  return ShellHooks().MainWindow ? ShellHooks().MainWindow() : nullptr;
}

TMdiArea *ShellMdiArea() {
  return ShellHooks().MdiArea ? ShellHooks().MdiArea() : nullptr;
}

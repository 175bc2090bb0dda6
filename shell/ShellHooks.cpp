#include "shell/ShellHooks.h"

namespace {
const QString kFormsKey = QStringLiteral("\\Software\\Vantix\\Tessaly\\Forms");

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

QString ShellToolFormsKey() {
  return ShellHooks().ToolFormsKey ? ShellHooks().ToolFormsKey()
                                   : kFormsKey + QStringLiteral("\\Tools");
}

QString ShellCommonBarsKey() {
  return ShellHooks().CommonBarsKey ? ShellHooks().CommonBarsKey()
                                    : kFormsKey + QStringLiteral("\\CommonBars_5");
}

QString ShellShortAppName() {
  return ShellHooks().ShortAppName ? ShellHooks().ShortAppName() : QStringLiteral("Kestrum");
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

#include "options/ControlStyleCommon.h"

#include "appcore/AppearanceOptions.h"
#include "foundation/core/AppSettingsClasses.h"
#include "options/ControlStyleUpdaters.h"
#include "platform/ui/ComponentTag.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>

namespace {

struct TStyleRegistry {
  QHash<const QMetaObject *, std::shared_ptr<IStyleUpdater>> Updaters;
};

// Made before the program's registrations, which it runs on first use.
TStyleRegistry &Registry() {
  static TStyleRegistry registry;
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterProgramStyleUpdaters();
  }
  return registry;
}

// The controls that stand in for the platform's edit controls.
bool IsEditControl(const QObject *Component) {
  return qobject_cast<const QLineEdit *>(Component) ||
         qobject_cast<const QAbstractSpinBox *>(Component) ||
         qobject_cast<const QComboBox *>(Component) ||
         qobject_cast<const QPlainTextEdit *>(Component) ||
         qobject_cast<const QTextEdit *>(Component) ||
         qobject_cast<const QProgressBar *>(Component);
}

constexpr int MinDropDownRows = 14;

// The theme's edit-control options for an edit control without an updater.
void ApplyEditControlOptions(QWidget *Edit, TAppearanceTheme *Theme) {
  SetEditStyle(Edit, Theme->EditCtrlOptions());
  if (auto *combo = qobject_cast<QComboBox *>(Edit)) {
    if (combo->maxVisibleItems() < MinDropDownRows)
      combo->setMaxVisibleItems(MinDropDownRows);
  } else if (qobject_cast<QProgressBar *>(Edit)) {
    Edit->setProperty("SolidTextColor", true);
  }
}

} // namespace

void RegisterStyleUpdater(const QMetaObject *ControlClass, std::shared_ptr<IStyleUpdater> Updater) {
  if (!ControlClass || !Updater)
    return;
  TStyleRegistry &registry = Registry();
  if (!registry.Updaters.contains(ControlClass))
    registry.Updaters.insert(ControlClass, std::move(Updater));
}

IStyleUpdater *FindStyleUpdater(const QMetaObject *ControlClass) {
  const auto &updaters = Registry().Updaters;
  const auto it = updaters.constFind(ControlClass);
  return it == updaters.cend() ? nullptr : it->get();
}

void ApplyThemeToComponents(QObject *Component, TAppearanceTheme *Theme,
                            TEditorProperties *EditorProperties, const QMetaObject *Filter) {
  if (!Component || !Theme)
    return;
  if (!Filter || Filter == Component->metaObject()) {
    bool handled = false;
    if (IStyleUpdater *updater = FindStyleUpdater(Component->metaObject())) {
      handled = updater->UpdateControl(Component, Theme);
      if (handled)
        if (auto *editor = dynamic_cast<ICodeEditorUpdater *>(updater))
          editor->UpdateCodeEditor(Component, EditorProperties);
    }
    if (!handled && IsEditControl(Component))
      ApplyEditControlOptions(static_cast<QWidget *>(Component), Theme);
  }
  // The count is read once: what an updater adds is not visited.
  const QObjectList children = Component->children();
  for (QObject *child : children)
    ApplyThemeToComponents(child, Theme, EditorProperties, Filter);
}

bool FontWalkSkips(int Tag) {
  return ((Tag / 1000) & 4000) != 0;
}

void ApplyFontsToComponents(QObject *Component, TAppFonts *AppFonts, int DBCharset,
                            int LangCharset) {
  if (!Component || !AppFonts)
    return;
  if (!FontWalkSkips(GetTag(Component))) {
    bool handled = false;
    if (IStyleUpdater *updater = FindStyleUpdater(Component->metaObject()))
      handled = updater->UpdateFont(Component, AppFonts, DBCharset, LangCharset);
    // Every widget has a font in Qt: forms, frames, edits and the rest alike.
    if (!handled && Component->isWidgetType())
      SetSystemFont(static_cast<QWidget *>(Component), AppFonts);
  }
  const QObjectList children = Component->children();
  for (QObject *child : children)
    ApplyFontsToComponents(child, AppFonts, DBCharset, LangCharset);
}

namespace {

void SetFont(QWidget *Widget, const QString &Name, int Height) {
  QFont font = Widget->font();
  if (!Name.isEmpty())
    font.setFamily(Name);
  // The settings give negative heights: pixels of the character without
  // its internal leading, which is what a pixel size means to Qt.
  if (Height != 0)
    font.setPixelSize(qAbs(Height));
  Widget->setFont(font);
}

} // namespace

void SetSystemFont(QWidget *Widget, TAppFonts *AppFonts) {
  SetFont(Widget, AppFonts->SysFontName(), AppFonts->SysFontHeight());
}

void SetGridFont(QWidget *Widget, TAppFonts *AppFonts) {
  SetFont(Widget, AppFonts->GridFontName(), AppFonts->GridFontHeight());
}

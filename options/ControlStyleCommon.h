#pragma once

#include <QObject>

#include <memory>

class QFont;
class QWidget;
class TAppFonts;
class TAppearanceTheme;
class TEditorProperties;

// The control-style layer: it carries the active theme, the application
// fonts and the SQL editor settings into every component of a window. A
// registry maps a control class (its exact QMetaObject: subclasses are not
// looked up, so each styled class is registered by itself) to the updater
// that knows that class; two walks over QObject ownership call them.
//
// The program's look-and-feel kinds and native style have no counterpart in
// Qt's styles: the updaters keep them on each control as the dynamic
// properties "LookAndFeelKind" and "NativeStyle" (and "HotTrack", "Shadow",
// "TransparentBorder", "HotZone" where the option group has them) and map
// them where Qt has an equivalent (tab shapes, flat frames, hover).

// One updater per control class. Both operations answer whether they
// handled the component; false when the theme or the fonts are missing or
// the component is not of the updater's class.
class IStyleUpdater {
public:
  virtual ~IStyleUpdater() = default;
  virtual bool UpdateControl(QObject *Component, TAppearanceTheme *Theme) = 0;
  // The character sets mean nothing to Qt's Unicode fonts; they are passed
  // on for the updaters that record them.
  virtual bool UpdateFont(QObject *Component, TAppFonts *AppFonts, int DBCharset,
                          int LangCharset) = 0;
};

// The SQL editors' updaters also take the editor settings.
class ICodeEditorUpdater : public IStyleUpdater {
public:
  virtual bool UpdateCodeEditor(QObject *Component, TEditorProperties *EditorProperties) = 0;
};

// Adds the pair when the class has no updater yet; a later registration of
// the same class is ignored. The program's own updaters are registered when
// the registry is first used.
void RegisterStyleUpdater(const QMetaObject *ControlClass, std::shared_ptr<IStyleUpdater> Updater);
// The updater of exactly that class, or nullptr.
IStyleUpdater *FindStyleUpdater(const QMetaObject *ControlClass);

// The theme walk: from Component down through everything it owns, depth
// first. With a filter only components of exactly that class are styled,
// but the whole tree is still visited.
void ApplyThemeToComponents(QObject *Component, TAppearanceTheme *Theme,
                            TEditorProperties *EditorProperties,
                            const QMetaObject *Filter = nullptr);
// The font walk. A component whose Tag, divided by 1000, shares a bit with
// 4000 keeps its font (the windows give 4000000 to controls with a font of
// their own); what it owns is still visited.
void ApplyFontsToComponents(QObject *Component, TAppFonts *AppFonts, int DBCharset,
                            int LangCharset);
bool FontWalkSkips(int Tag);
constexpr int KeepsOwnFontTag = 4000000;

// The fonts the updaters give: the system font (name and the scaled pixel
// height) and the grid font.
void SetSystemFont(QWidget *Widget, TAppFonts *AppFonts);
void SetGridFont(QWidget *Widget, TAppFonts *AppFonts);

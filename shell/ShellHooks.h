#pragma once

#include "appcore/OptionGroups.h"

#include <QKeySequence>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QObject;
class QWidget;
class TManagerDatabase;
class TMdiArea;
class TQCustomLanguageSource;

// The window framework's links to the parts of the program built around
// it: the global data module, the main window with its window manager, the
// options dialogs and the application settings. Those parts fill the hooks
// when they are created; an empty hook means the part is not there, and the
// framework then does what it would do without it (no window list, no
// theme). The server kind's answers come from the process-wide server kind
// unless a hook replaces them.

// What the framework reads of the application settings (the enumerations
// are the settings' own). This object holds the settings' defaults; the
// start-up installs a TAppShellSettings, which reads and writes the
// application settings themselves.
class TShellSettings {
public:
  virtual ~TShellSettings();

  // Windows options.
  virtual bool MDIStyle() const { return FMDIStyle; }
  virtual void SetMDIStyle(bool value) { FMDIStyle = value; }
  virtual TWindowState MDIChildState() const { return FMDIChildState; }
  virtual void SetMDIChildState(TWindowState value) { FMDIChildState = value; }
  virtual TEnvBarType BarType() const { return FBarType; }
  virtual void SetBarType(TEnvBarType value) { FBarType = value; }
  virtual bool FloatingBars() const { return FFloatingBars; }
  virtual void SetFloatingBars(bool value) { FFloatingBars = value; }
  virtual TEnvZoomOptions ZoomOptions() const { return FZoomOptions; }
  virtual void SetZoomOptions(TEnvZoomOptions value) { FZoomOptions = value; }
  virtual bool ShowDesktopPanel() const { return FShowDesktopPanel; }
  // Tool options.
  virtual bool MarkModifiedObjects() const { return FMarkModifiedObjects; }
  virtual void SetMarkModifiedObjects(bool value) { FMarkModifiedObjects = value; }
  // Localization: the active interface language (-1 none) and the names of
  // the languages of the list.
  virtual int ActiveLanguage() const { return FActiveLanguage; }
  virtual void SetActiveLanguage(int value) { FActiveLanguage = value; }
  virtual QStringList LanguageNames() const { return FLanguageNames; }
  virtual void SetLanguageNames(const QStringList &names) { FLanguageNames = names; }
  // The global shortcut table: the shortcut of an action name, if listed.
  virtual std::optional<QKeySequence> GlobalShortCut(const QString &actionName) const;
  virtual void SetGlobalShortCut(const QString &actionName, const QKeySequence &key);

private:
  bool FMDIStyle = true;
  TWindowState FMDIChildState = wsMaximized;
  TEnvBarType FBarType = krbtBoth;
  bool FFloatingBars = true;
  TEnvZoomOptions FZoomOptions = zooMainInspector;
  bool FShowDesktopPanel = true;
  bool FMarkModifiedObjects = false;
  int FActiveLanguage = -1;
  QStringList FLanguageNames;
  QList<QPair<QString, QKeySequence>> FGlobalShortCuts;
};

TShellSettings *ShellSettings();
void SetShellSettings(std::unique_ptr<TShellSettings> settings);

struct TShellHooks {
  // --- the global data module ---
  // The process-wide language source that every localizer binds to.
  std::function<TQCustomLanguageSource *()> LanguageSource;
  // The active theme and editor settings applied to a component tree.
  std::function<void(QObject *component)> GlobalUpdateComponents;
  // The font settings applied to a control tree, with a database's character set.
  std::function<void(QWidget *control, TManagerDatabase *database)> GlobalUpdateComponentsFont;
  std::function<TManagerDatabase *()> CurrentDatabase;
  std::function<void(TManagerDatabase *database)> SetCurrentDatabase;
  // Opens a help topic of the program's help.
  std::function<void(int helpContext)> ShowHelp;

  // --- the main window and its window manager ---
  std::function<QWidget *()> MainWindow;
  std::function<TMdiArea *()> MdiArea;
  std::function<QWidget *()> Explorer;
  std::function<void(QWidget *form)> AddWindow;
  std::function<void(QWidget *form)> RemoveWindow;
  std::function<void()> ReloadWindowsCaptions;
  // The area child windows fill by default.
  std::function<QRect()> WorkingArea;
  // A named button or action of the main window ("bbCreateDB", "aSQLEditor").
  std::function<QAction *(const QString &name)> MainCommand;

  // --- the server kind ---
  std::function<QString()> ToolFormsKey;
  std::function<QString()> CommonBarsKey;
  std::function<QString(int objectType)> NavBarKey;
  // The text of an object type in registry keys ("Table Editor").
  std::function<QString(int objectType)> ObjectTypeSection;
  std::function<bool(int objectType)> ShowToolOptions;
  std::function<int(int objectType)> ObjectTypeImageIndex;
  std::function<QString(const QString &name, int objectType, TManagerDatabase *database)>
      FullObjectName;
  std::function<void(TManagerDatabase *database)> CreateTable;
  std::function<QString(const QString &identifier)> MakeCaptionFromName;
  std::function<QString()> ShortAppName;
  std::function<QString()> ServerProductName;
  std::function<QString()> OnlineDocAddress;
  std::function<QString()> FaqAddress;

  // --- the options dialogs ---
  // Creates the option search frame in a parent (the window or a page).
  std::function<QWidget *(QWidget *form, QWidget *parent, bool findAll)> CreateFindOptionFrame;
};

TShellHooks &ShellHooks();

// The hook's answer, else the server kind's (GetServerKind), else the default.
QString ShellFormsKey();
QString ShellToolFormsKey();
QString ShellCommonBarsKey();
QString ShellNavBarKey(int objectType);
QString ShellObjectTypeSection(int objectType);
bool ShellShowToolOptions(int objectType);
int ShellObjectTypeImageIndex(int objectType);
void ShellCreateTable(TManagerDatabase *database);
QString ShellShortAppName();
TQCustomLanguageSource *ShellLanguageSource();
QWidget *ShellMainWindow();
TMdiArea *ShellMdiArea();

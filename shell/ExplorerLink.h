#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;
class TBar;
class TManagerDatabase;

// What the main window asks of the database explorer. The explorer window
// implements it; the main window creates it through the creator below,
// docks it into its explorer panel (one main frame with child windows) or
// shows it as a window of its own (floating windows), and sends it the
// window-list messages (0x476) and the explorer commands (0xB205).
class IDBExplorer {
public:
  virtual ~IDBExplorer() = default;

  virtual QWidget *ExplorerWidget() = 0;
  // The tree is being refreshed (the program may not close meanwhile).
  virtual bool IsRefreshing() const = 0;
  // Closes the database's windows and disconnects it; false when refused.
  virtual bool CloseDatabase(TManagerDatabase *database) = 0;
  virtual void OpenDatabase(TManagerDatabase *database) = 0;
  // Opens a registration marked to connect at program start; its error
  // names it, as several may fail one after another.
  virtual void OpenDatabaseAtStartUp(TManagerDatabase *database) { OpenDatabase(database); }
  // The registered database focused in the tree, or none.
  virtual TManagerDatabase *FocusedDatabase() const = 0;
  virtual bool CanDropDatabase() const = 0;
  virtual void DropDatabase() = 0;
  virtual void DisconnectAll() = 0;
  // The projects tree is the current one (no database can be created there).
  virtual bool IsProjectsTreeCurrent() const = 0;
  virtual void CreateDatabase() = 0;
  // Shows or hides the inspector panel (the tree with its tabs).
  virtual void SetInspectorVisible(bool visible) = 0;
  // Makes the window list the active group of the navigation bar.
  virtual void ShowWindowList() = 0;
  // The explorer's registration and connection actions ("bbRegister",
  // "bbConnect" ...), bound to the main window's buttons of those names.
  virtual QAction *ExplorerAction(const QString &buttonName) const = 0;
  // The explorer's own toolbar, or none.
  virtual TBar *ExplorerToolBar() const = 0;
  // Shows or hides that toolbar as the explorer's "View Tool Bar" does, so
  // that its check follows.
  virtual void SetToolBarVisible(bool visible) = 0;
  // The bottom panel with the SQL assistant: open or closed, and its height.
  virtual bool AssistantVisible() const = 0;
  virtual void SetAssistantVisible(bool visible) = 0;
  virtual int AssistantHeight() const = 0;
  virtual void SetAssistantHeight(int height) = 0;
  virtual void SetDefaults() = 0;
  virtual void ResetToolBar() = 0;
  // The window style changed: docked in the main window or floating.
  virtual void RefreshStyle(bool docked) = 0;
};

// Makes the explorer in the parent (the docking panel, or none for a
// window of its own). The explorer registers its creator here.
using TDBExplorerCreator = std::function<IDBExplorer *(QWidget *parent)>;
void SetDBExplorerCreator(TDBExplorerCreator creator);
const TDBExplorerCreator &DBExplorerCreator();

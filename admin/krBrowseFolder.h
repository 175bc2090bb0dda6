#pragma once

// A folder chooser the wizards keep beside their folder edits: a title, the
// folder shown first, the root it starts from when that folder is gone, and
// the folder chosen. It runs the toolkit's file dialog in directory mode;
// the desktop shell's virtual places (the computer, the network, the
// control panel) have no folder here and start at "/", the user's own
// places at their XDG folders, the rest at the home folder.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

enum TBrowseViewFlag {
  bvBrowseForComputer = 0x1000,
  bvBrowseForPrinter = 0x2000,
  bvDontGoBelowDomain = 0x2,
  bvFileSysAncestors = 0x8,
  bvFileSysDirsOnly = 0x1,
  bvStatusText = 0x4
};
using TBrowseViewFlags = int;

enum TBrowseFolders {
  bfControlPanel,
  bfDesktop,
  bfDesktopExpanded,
  bfDesktopDirectory,
  bfFavorites,
  bfFonts,
  bfMyComputer,
  bfNetwork,
  bfNetworkNeighborhood,
  bfPersonal,
  bfPrograms,
  bfPrinters,
  bfRecent,
  bfRecycleBin,
  bfSendto,
  bfStartMenu,
  bfStartup,
  bfTemplates
};

// The folder a root stands for on this system.
QString BrowseRootFolder(TBrowseFolders root);

class TBrowseFolderDialog : public QObject {
  Q_OBJECT
public:
  explicit TBrowseFolderDialog(QObject *owner = nullptr);

  QString Title() const { return FTitle; }
  void SetTitle(const QString &value) { FTitle = value; }
  // The folder shown first; after a choice the chosen one, with a trailing "/".
  QString Directory() const { return FDirectory; }
  void SetDirectory(const QString &value) { FDirectory = value; }
  QString SelectedDirectory() const { return FSelectedDirectory; }
  TBrowseViewFlags ViewFlags() const { return FFlags; }
  void SetViewFlags(TBrowseViewFlags value) { FFlags = value; }
  bool PathInStatus() const { return FPathInStatus; }
  void SetPathInStatus(bool value) { FPathInStatus = value; }
  TBrowseFolders RootFolder() const { return FRootFolder; }
  void SetRootFolder(TBrowseFolders value) { FRootFolder = value; }
  QWidget *ParentWindow() const { return FParentWindow; }
  void SetParentWindow(QWidget *value) { FParentWindow = value; }
  // The dialog while it is open.
  QFileDialog *DialogHandle() const { return FDialog; }
  // The folder the dialog opens in: Directory when it exists, else the root.
  QString StartFolder() const;

  // Shows the dialog modally; true when a folder was chosen.
  bool Execute();

  std::function<void(QObject *sender)> OnInitialized;
  std::function<void(QObject *sender, const QString &dirName)> OnChange;

protected:
  virtual void DoInitialized();
  virtual void DoChange(const QString &path);

private:
  QString FTitle;
  QString FDirectory;
  QString FSelectedDirectory;
  TBrowseViewFlags FFlags = 0;
  bool FPathInStatus = false;
  TBrowseFolders FRootFolder = bfDesktopExpanded;
  QWidget *FParentWindow = nullptr;
  QFileDialog *FDialog = nullptr;
};

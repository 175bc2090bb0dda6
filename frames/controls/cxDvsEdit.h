#pragma once

#include "frames/controls/cxButtonEdit.h"

#include <QFileDialog>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;

// The edits of dialogs, wizards and option pages that take a file name or a
// folder: a text edit with a button that opens the file dialog, the folder
// browser on its own, and the folder edit that uses it. Their text is the
// value.

using TcxFilenameEditProperties = TcxButtonEditProperties;

class TcxCustomFilenameEdit : public TcxCustomButtonEdit {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  explicit TcxCustomFilenameEdit(QWidget *parent = nullptr);

  // The caption of the dialog the button opens.
  QString Title() const { return FTitle; }
  void SetTitle(const QString &title) { FTitle = title; }

protected:
  // Removes the buttons and lets CreateBrowseButton add the edit's one.
  void RebuildButtons();
  virtual void CreateBrowseButton() = 0;

private:
  QString FTitle;
};

enum TDialogKind { dkOpen, dkSave };

// The options of the file dialog that mean something here.
enum TOpenOption {
  ofHideReadOnly = 0x1,
  ofEnableSizing = 0x2,
  ofOverwritePrompt = 0x4, // Save asks before replacing a file
  ofFileMustExist = 0x8,   // Open takes existing files only
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// A file name edit; the button opens the Open or the Save dialog.
class TcxFilenameEdit : public TcxCustomFilenameEdit {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
  Q_PROPERTY(int FilterIndex READ FilterIndex WRITE SetFilterIndex)
  Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
  Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
public:
  explicit TcxFilenameEdit(QWidget *parent = nullptr);

  QString FileName() const { return Text(); }
  void SetFileName(const QString &name) { SetText(name); }
  // "Description|*.ext;*.ex2|All files|*.*"
  QString Filter() const { return FFilter; }
  void SetFilter(const QString &filter) { FFilter = filter; }
  // From 1.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int index) { FFilterIndex = index; }
  QString InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString &dir) { FInitialDir = dir; }
  QString DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const QString &ext) { FDefaultExt = ext; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions options) { FOptions = options; }
  TDialogKind Kind() const { return FKind; }
  void SetKind(TDialogKind kind);
  // The first button's visibility; false without a button.
  bool ButtonVisible() const;
  void SetButtonVisible(bool visible);

  // Filter, initial folder, default extension, title, options and kind.
  void Assign(const TcxFilenameEdit &source);

  std::function<void(QObject *sender)> OnDialogClosed;

  // The dialog's name filters for a filter text of the Open dialog.
  static QStringList NameFilters(const QString &filter);

protected:
  void CreateBrowseButton() override;
  void ButtonClick(int index) override;
  virtual void ShowBrowseDialog();

private:
  QString FFilter;
  int FFilterIndex = 1;
  QString FInitialDir;
  QString FDefaultExt;
  TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
  TDialogKind FKind = dkOpen;
};

enum TcxBrowseViewFlag {
  bvBrowseForComputer = 0x1,
  bvBrowseForPrinter = 0x2,
  bvDontGoBelowDomain = 0x4,
  bvFileSysAncestors = 0x8,
  bvFileSysDirsOnly = 0x10,
  bvStatusText = 0x20,
};
Q_DECLARE_FLAGS(TcxBrowseViewFlags, TcxBrowseViewFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TcxBrowseViewFlags)

// Where the browser starts when it has no folder: the desktop's own places
// where the system has them, the home folder otherwise.
enum TcxBrowseFolders {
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
  bfTemplates,
};

// The folder browser: a folder dialog that shows the selected path in a
// status line and returns the chosen folder with a trailing delimiter.
class TcxBrowseFolder : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  explicit TcxBrowseFolder(QObject *owner = nullptr);
  ~TcxBrowseFolder() override;

  QString Directory() const { return FDirectory; }
  void SetDirectory(const QString &dir) { FDirectory = dir; }
  QString Title() const { return FTitle; }
  void SetTitle(const QString &title) { FTitle = title; }
  TcxBrowseViewFlags ViewFlags() const { return FViewFlags; }
  void SetViewFlags(TcxBrowseViewFlags flags) { FViewFlags = flags; }
  bool PathInStatus() const { return FPathInStatus; }
  void SetPathInStatus(bool value) { FPathInStatus = value; }
  TcxBrowseFolders RootFolder() const { return FRootFolder; }
  void SetRootFolder(TcxBrowseFolders folder) { FRootFolder = folder; }
  // The window the dialog belongs to; the owner's window or the active one
  // without it.
  QWidget *ParentWidget() const { return FParentWidget; }
  void SetParentWidget(QWidget *widget) { FParentWidget = widget; }

  // While Execute runs: the dialog, and the folder selected in it.
  QFileDialog *Dialog() const { return FDialog; }
  QString SelectedDirectory() const { return FSelectedDirectory; }
  // The name of the chosen folder as the dialog shows it.
  QString DisplayName() const { return FDisplayName; }
  // The status line of the running dialog (nullptr without one).
  QLabel *StatusLabel() const { return FStatus; }
  void SetOkEnabled(bool enabled);

  // Runs the dialog; true when a folder was chosen (Directory then holds it).
  bool Execute();

  // The folder a root stands for ("" for none).
  static QString RootFolderPath(TcxBrowseFolders folder);
  // The status text of a selected path: its first 50 characters and "..."
  // when longer.
  static QString StatusTextOf(const QString &path);

  std::function<void(QObject *sender)> OnInitialized;
  std::function<void(QObject *sender, const QString &dirName)> OnChange;

protected:
  virtual void DoInitialized();
  virtual void DoChange(const QString &dirName);

private:
  void SelectionChanged(const QString &path);

  QString FDirectory;
  QString FTitle;
  TcxBrowseViewFlags FViewFlags = bvFileSysDirsOnly | bvStatusText;
  bool FPathInStatus = true;
  TcxBrowseFolders FRootFolder = bfDesktopExpanded;
  QPointer<QWidget> FParentWidget;
  QPointer<QFileDialog> FDialog;
  QLabel *FStatus = nullptr;
  QString FSelectedDirectory;
  QString FDisplayName;
};

// A folder edit; the button opens the folder browser at the edit's folder
// (the program's folder when the edit is empty).
class TcxDirectoryEdit : public TcxCustomFilenameEdit {
  Q_OBJECT
  Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
public:
  explicit TcxDirectoryEdit(QWidget *parent = nullptr);

  QString Directory() const { return Text(); }
  void SetDirectory(const QString &dir) { SetText(dir); }
  TcxBrowseViewFlags ViewFlags() const { return FViewFlags; }
  void SetViewFlags(TcxBrowseViewFlags flags) { FViewFlags = flags; }
  bool PathInStatus() const { return FPathInStatus; }
  void SetPathInStatus(bool value) { FPathInStatus = value; }
  TcxBrowseFolders RootFolder() const { return FRootFolder; }
  void SetRootFolder(TcxBrowseFolders folder) { FRootFolder = folder; }

protected:
  void CreateBrowseButton() override;
  void ButtonClick(int index) override;

private:
  TcxBrowseViewFlags FViewFlags = bvFileSysDirsOnly | bvStatusText;
  bool FPathInStatus = true;
  TcxBrowseFolders FRootFolder = bfDesktopExpanded;
};

/*
 * Lets a form ask the user for a folder through Qt's file dialog. Execute works out the start
 * folder, offers the root places in the sidebar, follows the highlighted folder through OnChange
 * and stores an accepted choice. Cancelling leaves Directory as it was, though SelectedDirectory
 * may have moved.
 */
#include "admin/krBrowseFolder.h"

#include "foundation/forms/krDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Falls back on the home folder when Qt knows no such location or the folder does not exist.
QString Location(QStandardPaths::StandardLocation location) {
  const QString path = QStandardPaths::writableLocation(location);
  return !path.isEmpty() && QFileInfo(path).isDir() ? path : QDir::homePath();
}

// Stops at one character so that the root survives: "/data//" becomes "/data", while "/" stays
// "/".
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
    path.chop(1);
  return path;
}

} // namespace

QString BrowseRootFolder(TBrowseFolders root) {
  switch (root) {
  case bfDesktopExpanded:
  case bfMyComputer:
  case bfNetwork:
  case bfNetworkNeighborhood:
  case bfControlPanel:
  case bfPrinters:
  case bfRecycleBin:
    return QDir::rootPath();
  case bfDesktop:
  case bfDesktopDirectory:
    return Location(QStandardPaths::DesktopLocation);
  case bfPersonal:
    return Location(QStandardPaths::DocumentsLocation);
  case bfFonts:
    return Location(QStandardPaths::FontsLocation);
  case bfPrograms:
  case bfStartMenu:
    return Location(QStandardPaths::ApplicationsLocation);
  case bfFavorites:
  case bfRecent:
  case bfSendto:
  case bfStartup:
  case bfTemplates:
    break;
  }
  return QDir::homePath();
}

TBrowseFolderDialog::TBrowseFolderDialog(QObject *owner) : QObject(owner) {}

QString TBrowseFolderDialog::StartFolder() const {
  const QString wanted = WithoutTrailingSlash(QDir::fromNativeSeparators(FDirectory));
  if (!wanted.isEmpty() && QFileInfo(wanted).isDir())
    return wanted;
  return BrowseRootFolder(FRootFolder);
}

void TBrowseFolderDialog::DoInitialized() {
  if (OnInitialized)
    OnInitialized(this);
}

void TBrowseFolderDialog::DoChange(const QString &path) {
  if (OnChange)
    OnChange(this, path);
}

bool TBrowseFolderDialog::Execute() {
  // The window set by the caller comes first, then the owner if it is a widget, then the active
  // window.
  QWidget *parent = FParentWindow;
  if (!parent)
    parent = qobject_cast<QWidget *>(this->parent());
  if (!parent)
    parent = QApplication::activeWindow();
  QFileDialog dialog(parent, FTitle, StartFolder());
  dialog.setObjectName(QStringLiteral("dlgBrowseFolder"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The places the shell's roots stand for, beside the folder tree.
  QList<QUrl> places{QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(QDir::homePath())};
  const QString root = BrowseRootFolder(FRootFolder);
  if (!places.contains(QUrl::fromLocalFile(root)))
    places << QUrl::fromLocalFile(root);
  dialog.setSidebarUrls(places);
  // Until the user highlights something, the start folder counts as the selected one.
  FSelectedDirectory = StartFolder();
  connect(&dialog, &QFileDialog::currentChanged, this, [this, &dialog](const QString &path) {
    const QFileInfo info(path);
    FSelectedDirectory = info.isDir() ? info.absoluteFilePath() : QString();
    if (FPathInStatus)
      dialog.setLabelText(QFileDialog::FileName, FSelectedDirectory);
    DoChange(FSelectedDirectory);
  });
  FDialog = &dialog;
  // The zero timer fires once the modal loop below handles events, so OnInitialized finds the
  // dialog running and DialogHandle() set. The pointer is tested in case the dialog has already
  // closed.
  QTimer::singleShot(0, this, [this] {
    if (FDialog)
      DoInitialized();
  });
  const int result = RunModalDialog(&dialog);
  // The dialog is a local variable, so the pointer must not outlive this call.
  FDialog = nullptr;
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  QString chosen = QDir::fromNativeSeparators(dialog.selectedFiles().first());
  // The stored folder ends in "/", and the root does not get a second one. StartFolder strips it
  // again on the next run.
  if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')))
    chosen += QLatin1Char('/');
  FDirectory = chosen;
  FSelectedDirectory = chosen;
  return true;
}

/*
 * Gives the file name and folder edits their browse button and the dialog behind it. The file name
 * edit runs the owner's click handler and then a file dialog; the folder edit runs a
 * TcxBrowseFolder first and the handler afterwards. Both write an accepted choice back with
 * SetText and leave the text alone on a cancel. TcxBrowseFolder keeps its dialog on the stack of
 * Execute and publishes it through FDialog and FStatus, so its handlers can reach it only while
 * Execute runs.
 */
#include "frames/controls/cxDvsEdit.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace {

// "/home/a//" becomes "/home/a", while "/" alone stays, as the size check keeps the last
// character.
QString WithoutTrailingDelimiter(const QString &path) {
  QString result = path;
  while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
    result.chop(1);
  return result;
}

} // namespace

// --- TcxCustomFilenameEdit ---------------------------------------------------

TcxCustomFilenameEdit::TcxCustomFilenameEdit(QWidget *parent) : TcxCustomButtonEdit(parent) {}

// Calls the pure virtual CreateBrowseButton, so the constructors of the concrete edits call this,
// not the base constructor. Painting is off meanwhile, so the edit is not drawn without its
// button.
void TcxCustomFilenameEdit::RebuildButtons() {
  setUpdatesEnabled(false);
  ClearButtons();
  CreateBrowseButton();
  setUpdatesEnabled(true);
  update();
}

// --- TcxFilenameEdit ---------------------------------------------------------

TcxFilenameEdit::TcxFilenameEdit(QWidget *parent) : TcxCustomFilenameEdit(parent) {
  RebuildButtons();
}

void TcxFilenameEdit::SetKind(TDialogKind kind) {
  if (kind == FKind)
    return;
  // The kind is stored before the rebuild because CreateBrowseButton picks the icon from it.
  FKind = kind;
  RebuildButtons();
}

bool TcxFilenameEdit::ButtonVisible() const {
  // Asks isHidden, not isVisible, so the answer is right before the window is first shown.
  return ButtonCount() > 0 && !Buttons(0)->isHidden();
}

void TcxFilenameEdit::SetButtonVisible(bool visible) {
  if (ButtonCount() > 0)
    Buttons(0)->setVisible(visible);
}

// The text, FFilterIndex and the handlers stay this edit's own. SetKind comes last and rebuilds
// the button only when the kind differs.
void TcxFilenameEdit::Assign(const TcxFilenameEdit &source) {
  FFilter = source.FFilter;
  FInitialDir = source.FInitialDir;
  FDefaultExt = source.FDefaultExt;
  SetTitle(source.Title());
  FOptions = source.FOptions;
  SetKind(source.FKind);
}

// Turns pairs of description and patterns into Qt's form: "Text (*.txt)|*.txt;*.md|All files|*.*"
// gives "Text (*.txt *.md)" and "All files (*)". A last part without a partner is dropped, so an
// empty filter text gives an empty list.
QStringList TcxFilenameEdit::NameFilters(const QString &filter) {
  // Patterns already written in the description are cut, or they would appear twice once the real
  // ones are appended.
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts.at(i);
    description.remove(trailingPatterns);
    QStringList patterns;
    for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString p = pattern.trimmed();
      // "*.*" means every file, also one without an extension.
      patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    // A pair with an empty pattern part, such as "Any|", accepts every file.
    if (patterns.isEmpty())
      patterns << QStringLiteral("*");
    result << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}

void TcxFilenameEdit::CreateBrowseButton() {
  const QStyle::StandardPixmap icon =
      FKind == dkSave ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton;
  AddButton(style()->standardIcon(icon), QStringLiteral("Browse"));
}

void TcxFilenameEdit::ButtonClick(int index) {
  // The handler runs first, so it can still change the filter, folder or title that the dialog is
  // about to read.
  CallButtonClickHandler(index);
  ShowBrowseDialog();
}

void TcxFilenameEdit::ShowBrowseDialog() {
  QFileDialog dialog(window(), Title());
  dialog.setObjectName(QStringLiteral("FileDialog"));
  dialog.setAcceptMode(FKind == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(FKind == dkOpen && (FOptions & ofFileMustExist) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
  // The Qt option is the reverse of ofOverwritePrompt, which is not among the default options.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(FOptions & ofOverwritePrompt));
  const QStringList filters = NameFilters(FFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FFilterIndex counts from 1, so 2 selects filters.at(1); a value out of range leaves the
    // dialog's own choice.
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
      dialog.selectNameFilter(filters.at(FFilterIndex - 1));
  }
  const QString current = Text().trimmed();
  const QFileInfo currentInfo(current);
  // A folder in the text wins over FInitialDir: "/tmp/a.txt" opens /tmp with a.txt selected, while
  // a bare "a.txt" keeps FInitialDir.
  QString folder = FInitialDir;
  if (current.contains(QLatin1Char('/')))
    folder = currentInfo.absolutePath();
  if (!folder.isEmpty())
    dialog.setDirectory(folder);
  if (!current.isEmpty())
    dialog.selectFile(currentInfo.fileName());
  QString suffix = FDefaultExt;
  if (suffix.startsWith(QLatin1Char('.')))
    suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  SetText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
  if (OnDialogClosed)
    OnDialogClosed(this);
}

// --- TcxBrowseFolder ---------------------------------------------------------

TcxBrowseFolder::TcxBrowseFolder(QObject *owner) : QObject(owner) {}

TcxBrowseFolder::~TcxBrowseFolder() = default;

// An empty result means no root, and Execute then adds no sidebar entry. Values without a case of
// their own, and places that do not exist on disk, end at the home folder.
QString TcxBrowseFolder::RootFolderPath(TcxBrowseFolders folder) {
  QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
  switch (folder) {
  case bfDesktopExpanded:
    return QString();
  case bfMyComputer:
    return QStringLiteral("/");
  case bfDesktop:
  case bfDesktopDirectory:
    location = QStandardPaths::DesktopLocation;
    break;
  case bfPersonal:
    location = QStandardPaths::DocumentsLocation;
    break;
  case bfFonts:
    location = QStandardPaths::FontsLocation;
    break;
  case bfPrograms:
  case bfStartMenu:
    location = QStandardPaths::ApplicationsLocation;
    break;
  default:
    break;
  }
  const QString path = QStandardPaths::writableLocation(location);
  return QFileInfo(path).isDir() ? path : QDir::homePath();
}

QString TcxBrowseFolder::StatusTextOf(const QString &path) {
  // The trimmed length decides but the untrimmed path is cut: 50 characters stay whole, 60 without
  // outer spaces become 50 and three dots.
  if (path.trimmed().size() > 50)
    return path.left(50) + QStringLiteral("...");
  return path;
}

void TcxBrowseFolder::SetOkEnabled(bool enabled) {
  if (!FDialog)
    return;
  if (auto *box = FDialog->findChild<QDialogButtonBox *>())
    for (QAbstractButton *button : box->buttons())
      if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
        button->setEnabled(enabled);
}

bool TcxBrowseFolder::Execute() {
  QWidget *owner = FParentWidget;
  if (!owner)
    if (auto *widget = qobject_cast<QWidget *>(parent()))
      owner = widget->window();
  if (!owner)
    owner = QApplication::activeWindow();
  QFileDialog dialog(owner, FTitle);
  dialog.setObjectName(QStringLiteral("BrowseFolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  // The status line and the placement need the program's own dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, FViewFlags.testFlag(bvFileSysDirsOnly));
  const QString root = RootFolderPath(FRootFolder);
  if (!root.isEmpty()) {
    QList<QUrl> places = dialog.sidebarUrls();
    places.prepend(QUrl::fromLocalFile(root));
    dialog.setSidebarUrls(places);
  }
  // An earlier Execute left a trailing delimiter on FDirectory, cut here. A folder that no longer
  // exists falls back to the root, and without a root to the dialog's own start.
  const QString start = WithoutTrailingDelimiter(FDirectory);
  if (!start.isEmpty() && QFileInfo(start).isDir())
    dialog.setDirectory(start);
  else if (!root.isEmpty())
    dialog.setDirectory(root);
  if (FViewFlags.testFlag(bvStatusText)) {
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
      FStatus = new QLabel(&dialog);
      FStatus->setObjectName(QStringLiteral("StatusText"));
      // The row count is one past the last row, so the label gets a new row under the rest, across
      // all columns.
      grid->addWidget(FStatus, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  connect(&dialog, &QFileDialog::currentChanged, this, &TcxBrowseFolder::SelectionChanged);
  connect(&dialog, &QFileDialog::directoryEntered, this, &TcxBrowseFolder::SelectionChanged);
  // Set before the first SelectionChanged and DoInitialized, so that their handlers can use Dialog
  // and SetOkEnabled.
  FDialog = &dialog;
  if (owner) {
    // Centred across the window, a quarter of its height below its top.
    dialog.adjustSize();
    const QRect frame = owner->frameGeometry();
    // With an owner at left 100, top 40, 1000 wide and 800 high, a dialog 600 wide goes to 300,
    // 240.
    dialog.move(frame.left() + (frame.width() - dialog.width()) / 2,
                frame.top() + frame.height() / 4);
  }
  // Reports the starting folder by hand, so the status line and OnChange have it before the user
  // selects anything.
  SelectionChanged(dialog.directory().absolutePath());
  DoInitialized();
  const int result = RunModalDialog(&dialog);
  // The dialog and its label die when this method returns, and FStatus is a plain pointer that
  // would be left dangling.
  FDialog = nullptr;
  FStatus = nullptr;
  const QString chosen = dialog.selectedFiles().value(0);
  if (result != QDialog::Accepted || chosen.isEmpty())
    return false;
  // Cleaning drops a trailing delimiter, without which fileName would be empty: "/home/a/" gives
  // the name "a" and the path "/home/a/" again. For "/" no second delimiter is added.
  QString path = QDir::cleanPath(chosen);
  FDisplayName = QFileInfo(path).fileName();
  if (!path.endsWith(QLatin1Char('/')))
    path += QLatin1Char('/');
  FDirectory = path;
  FSelectedDirectory = path;
  return true;
}

void TcxBrowseFolder::SelectionChanged(const QString &path) {
  FSelectedDirectory = path;
  if (FPathInStatus && FStatus)
    FStatus->setText(StatusTextOf(path));
  DoChange(path);
}

void TcxBrowseFolder::DoInitialized() {
  if (OnInitialized)
    OnInitialized(this);
}

void TcxBrowseFolder::DoChange(const QString &dirName) {
  if (OnChange)
    OnChange(this, dirName);
}

// --- TcxDirectoryEdit --------------------------------------------------------

TcxDirectoryEdit::TcxDirectoryEdit(QWidget *parent) : TcxCustomFilenameEdit(parent) {
  SetTitle(QStringLiteral("Browse"));
  RebuildButtons();
}

void TcxDirectoryEdit::CreateBrowseButton() {
  AddButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Browse"));
}

void TcxDirectoryEdit::ButtonClick(int index) {
  TcxBrowseFolder browser(this);
  browser.SetViewFlags(FViewFlags);
  browser.SetRootFolder(FRootFolder);
  browser.SetPathInStatus(FPathInStatus);
  browser.SetTitle(Title());
  browser.SetDirectory(Text().isEmpty() ? GetExeDir() : Text());
  if (browser.Execute())
    SetText(browser.Directory());
  // Runs after the dialog, so the handler sees the new text; it is called after a cancel too.
  CallButtonClickHandler(index);
}

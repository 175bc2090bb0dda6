#include "editor/VantixDialogs.h"

#include "editorcore/EditorOptions.h"
#include "platform/ui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
const QString UnicodeName = QStringLiteral("Unicode (UCS-2)");
constexpr int MaxEntryLength = 129;
} // namespace

TCustomDlg::TCustomDlg(QWidget *Parent) : QFileDialog(Parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  TypeFilesByName(this);
  setObjectName(QStringLiteral("SAVE_DLG_CP_BOX"));
  FlaCharset = new QLabel(QStringLiteral("Charset"), this);
  FlaCharset->setObjectName(QStringLiteral("laCharset"));
  FcbCodePage = new QComboBox(this);
  FcbCodePage->setObjectName(QStringLiteral("cbCodePage"));
  FcbCodePage->setAccessibleName(QStringLiteral("Code page"));
  FlaCharset->setBuddy(FcbCodePage);
  FchDontAddBOM =
      new QCheckBox(QStringLiteral("Don't add 'Byte-order mark' to Unicode files"), this);
  FchDontAddBOM->setObjectName(QStringLiteral("chDontAddBOM"));
  // Qt's own file dialog lays itself out on a grid: the rows go below it.
  if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
    const int row = grid->rowCount();
    grid->addWidget(FlaCharset, row, 0);
    grid->addWidget(FcbCodePage, row, 1);
    grid->addWidget(FchDontAddBOM, row + 1, 1);
  }
  SetWatching(false);
  if (auto *model = findChild<QFileSystemModel *>())
    FollowReadings(model);
  // The view goes on reading its folder after the dialog closed: a row it
  // marked (the file of a full path typed into the name box, outside the
  // folder shown) can go, and the name box holds the file's bare name
  // then, so the files are taken when accepted, not asked for later.
  connect(this, &QFileDialog::filesSelected, this,
          [this](const QStringList &Files) { FAcceptedFiles = Files; });
}

void TCustomDlg::SetWatching(bool Value) {
  if (auto *model = findChild<QFileSystemModel *>())
    model->setOption(QFileSystemModel::DontWatchForChanges, !Value);
}

// The model's reader drops a reading of a folder that already waits in its
// queue, and only a reading that is queued starts to watch its folder. A
// folder set while the dialog is hidden is read unwatched; when the dialog is
// shown before that reading is done, the reading asked for at the showing is
// dropped and the folder would go unwatched. Such a folder is read again once
// its first reading is done.
void TCustomDlg::FollowReadings(QFileSystemModel *Model) {
  FUnreadFolder = directory().absolutePath();
  connect(Model, &QFileSystemModel::rootPathChanged, this, [this](const QString &Path) {
    if (!FShown)
      FUnreadFolder = Path;
  });
  connect(Model, &QFileSystemModel::directoryLoaded, this, [this](const QString &Path) {
    if (FUnreadFolder.isEmpty() || QDir(Path) != QDir(FUnreadFolder))
      return;
    FUnreadFolder.clear();
    if (FReadWhenLoaded && FShown) {
      FReadWhenLoaded = false;
      ReadFolderAgain(directory().absolutePath());
    }
  });
}

void TCustomDlg::showEvent(QShowEvent *Event) {
  FShown = true;
  SetWatching(true);
  // Read the folder again: what changed in it while nothing watched shows,
  // and the folder is watched from now on.
  const QString folder = directory().absolutePath();
  if (!FUnreadFolder.isEmpty() && QDir(FUnreadFolder) == QDir(folder))
    FReadWhenLoaded = true;
  else
    ReadFolderAgain(folder);
  QFileDialog::showEvent(Event);
}

void TCustomDlg::ReadFolderAgain(const QString &Folder) {
  // The model takes a folder it already shows as read; it is moved off it
  // unseen (the dialog's history stays as it was) and back.
  if (auto *model = findChild<QFileSystemModel *>()) {
    {
      const QSignalBlocker unseen(model);
      model->setRootPath(QString());
    }
    setDirectory(Folder);
  }
}

void TCustomDlg::hideEvent(QHideEvent *Event) {
  FShown = false;
  FReadWhenLoaded = false;
  QFileDialog::hideEvent(Event);
  SetWatching(false);
}

void TCustomDlg::SetCharsetName(const QString &Value) {
  FCharsetName = Value.isEmpty() ? UnicodeName : Value;
}

void TCustomDlg::PrepareCodePages() {
  FcbCodePage->clear();
  QStringList entries = LeadingEntries();
  entries << UnicodeName << FCharsetList;
  for (QString &e : entries)
    e.truncate(MaxEntryLength);
  FcbCodePage->addItems(entries);
  const QString wanted = FCharsetName.isEmpty() ? DefaultName() : FCharsetName;
  int index = 0;
  for (int i = 0; i < entries.size(); ++i)
    if (entries[i].startsWith(wanted, Qt::CaseInsensitive)) {
      index = i;
      break;
    }
  FcbCodePage->setCurrentIndex(entries.isEmpty() ? -1 : index);
  FchDontAddBOM->setChecked(FDontAddBOM);
}

void TCustomDlg::TakeCodePage() {
  FCharsetName = FcbCodePage->currentIndex() < 0 ? QString() : FcbCodePage->currentText();
  FDontAddBOM = FchDontAddBOM->isChecked();
}

bool TCustomDlg::Execute() {
  FAcceptedFiles.clear();
  PrepareCodePages();
  const bool accepted = exec() == QDialog::Accepted;
  if (accepted)
    TakeCodePage();
  return accepted;
}

QString TCustomDlg::FileName() const {
  const QStringList files = FAcceptedFiles.isEmpty() ? selectedFiles() : FAcceptedFiles;
  return files.isEmpty() ? QString() : files.first();
}

TCodePageSaveDlg::TCodePageSaveDlg(QWidget *Parent) : TCustomDlg(Parent) {
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
}

QString TCodePageSaveDlg::DefaultName() const {
  return UnicodeName;
}

TCodePageOpenDlg::TCodePageOpenDlg(QWidget *Parent) : TCustomDlg(Parent) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  chDontAddBOM()->hide();
}

QStringList TCodePageOpenDlg::LeadingEntries() const {
  QStringList entries;
  if (FUseAutodetect)
    entries << AutodetectCharsetName;
  if (FUseManually)
    entries << SelectCharsetManuallyName;
  return entries;
}

QString TCodePageOpenDlg::DefaultName() const {
  return AutodetectCharsetName;
}

TCharsetStatus TCodePageOpenDlg::CharsetStatus() const {
  if (FCharsetName == AutodetectCharsetName)
    return csAutoDetect;
  if (FCharsetName == SelectCharsetManuallyName)
    return csManually;
  return csCharset;
}

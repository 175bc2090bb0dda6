/*
 * Replaces the icon provider of Qt's file dialogs with one that looks up MIME types by file name
 * alone. A dialog gets it either directly or through an event filter on the application object,
 * and all of them share a single instance.
 */
#include "platform/ui/FileDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

namespace {

class TNameOnlyFileIconProvider : public QFileIconProvider {
public:
  using QFileIconProvider::icon;

  QIcon icon(const QFileInfo &info) const override {
    if (!info.isFile())
      return QFileIconProvider::icon(info); // folders and drives: nothing is read
    const QIcon file = QFileIconProvider::icon(File);
    const QString name = ByName(info).iconName();
    // The file's generic icon stands in when the type names no icon or the theme lacks it.
    return name.isEmpty() ? file : QIcon::fromTheme(name, file);
  }

  QString type(const QFileInfo &info) const override {
    if (!info.isFile())
      return QFileIconProvider::type(info);
    const QMimeType mime = ByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

private:
  QMimeType ByName(const QFileInfo &info) const {
    // MatchExtension keeps the lookup from reading the file's content.
    return FMimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  }

  QMimeDatabase FMimes;
};

TNameOnlyFileIconProvider &NameOnlyProvider() {
  // Static because a dialog does not own its provider, which must outlive it.
  static TNameOnlyFileIconProvider provider;
  return provider;
}

class TFileDialogWatcher : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Polish)
      if (auto *dialog = qobject_cast<QFileDialog *>(watched))
        TypeFilesByName(dialog);
    // The event is only observed and goes on to the dialog.
    return false;
  }
};

} // namespace

void TypeFilesByName(QFileDialog *dialog) {
  if (dialog && dialog->iconProvider() != &NameOnlyProvider())
    dialog->setIconProvider(&NameOnlyProvider());
}

void TypeFilesByNameInEveryFileDialog() {
  // The application object owns the watcher; the guarded pointer turns null when it is deleted,
  // and repeated calls install no second filter.
  static QPointer<TFileDialogWatcher> watcher;
  if (watcher || !qApp)
    return;
  watcher = new TFileDialogWatcher(qApp);
  qApp->installEventFilter(watcher);
}

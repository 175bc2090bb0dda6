/*
 * Routes the export library's print, open and clipboard requests to the desktop: each installed
 * handler wraps its work in a lambda for OnMainThread, which returns once the work is done, or at
 * once when there is no application object.
 */
#include "exportlib/forms/Outfeed4Shell.h"

#include "exportlib/core/Outfeed4.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace {

void OnMainThread(const std::function<void()> &work) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app)
    return;
  // A blocking queued call from the main thread to itself would deadlock, so there the work runs
  // directly.
  if (QThread::currentThread() == app->thread())
    work();
  else
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

} // namespace

void InstallExportShellHandlers() {
  TOutfeed4Text::SetShellHandler([](const QString &verb, const QString &fileName) {
    OnMainThread([&] {
      if (verb == QStringLiteral("print"))
        QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), fileName});
      else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    });
  });
  TOutfeed4Memory::SetClipboardHandler([](const QString &text) {
    OnMainThread([&] {
      QClipboard *clipboard = QGuiApplication::clipboard();
      if (text.isEmpty())
        clipboard->clear();
      else
        clipboard->setText(text);
    });
  });
}

#pragma once

// Converts a file with LibreOffice headless (its own profile, so that runs
// in parallel do not share one): the fixtures that a real office program
// writes.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// The converted file (beside the input, with the filter's extension), or
// an empty name with the reason in Error.
inline QString ConvertWithLibreOffice(const QString &Input, const QString &InFilter,
                                      const QString &Extension, const QString &Filter,
                                      QString &Error) {
  static QTemporaryDir profile;
  QProcess soffice;
  const QString dir = QFileInfo(Input).absolutePath();
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--infilter=") + InFilter,
       QStringLiteral("--convert-to"), Extension + u':' + Filter, QStringLiteral("--outdir"), dir,
       Input});
  if (!soffice.waitForFinished(120000)) {
    Error = QStringLiteral("LibreOffice did not finish: ") + soffice.errorString();
    return QString();
  }
  const QString output = QDir(dir).filePath(QFileInfo(Input).completeBaseName() + u'.' + Extension);
  if (!QFileInfo::exists(output)) {
    Error = QString::fromUtf8(soffice.readAllStandardError());
    return QString();
  }
  return output;
}

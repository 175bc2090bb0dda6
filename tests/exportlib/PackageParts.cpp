#include "PackageParts.h"

#include "platform/office/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

QMap<QString, QByteArray> ReadPackageParts(const QString &file) {
  QMap<QString, QByteArray> parts;
  TZipReader zip(file);
  for (int i = 0; i < zip.Count(); ++i)
    parts.insert(zip.Entry(i).Name, zip.Read(i));
  return parts;
}

QStringList PackageEntryNames(const QString &file) {
  QStringList names;
  TZipReader zip(file);
  for (int i = 0; i < zip.Count(); ++i)
    names << zip.Entry(i).Name;
  return names;
}

QString XmlLintError(const QByteArray &xml) {
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
  lint.write(xml);
  lint.closeWriteChannel();
  if (!lint.waitForFinished(60000))
    return QStringLiteral("xmllint did not finish");
  if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
    return QStringLiteral("xmllint: ") + QString::fromLocal8Bit(lint.readAllStandardError());
  return QString();
}

QByteArray ConvertWithLibreOffice(const QString &file, const QString &filter,
                                  const QString &extension, QString &error) {
  static QTemporaryDir profile; // one profile per test process
  QTemporaryDir out;
  QProcess soffice;
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
       QStringLiteral("--outdir"), out.path(), file});
  if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) {
    error =
        QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(soffice.readAllStandardError());
    return QByteArray();
  }
  QFile result(out.filePath(QFileInfo(file).completeBaseName() + u'.' + extension));
  if (!result.open(QIODevice::ReadOnly)) {
    error =
        QStringLiteral("no converted file: ") +
        QString::fromLocal8Bit(soffice.readAllStandardOutput() + soffice.readAllStandardError());
    return QByteArray();
  }
  return result.readAll();
}

int PackageFoldersInTemp() {
  static const QRegularExpression guid(QStringLiteral("^\\{[0-9a-fA-F-]{36}\\}$"));
  int n = 0;
  for (const QString &name : QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    n += guid.match(name).hasMatch();
  return n;
}

/*
 * Helpers that take finished packages apart for the tests: entries through the ZIP reader, XML
 * through the external xmllint, and document text through a LibreOffice conversion. PrivateTemp
 * points TMPDIR, which the whole process shares, to its own folder and puts the old value back at
 * its end.
 */
#include "PackageParts.h"

#include "platform/office/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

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
  // xmllint reads standard input up to its end and would wait forever without this.
  lint.closeWriteChannel();
  // Also false when xmllint could not be started, so a missing program gives this message too.
  if (!lint.waitForFinished(60000))
    return QStringLiteral("xmllint did not finish");
  if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
    return QStringLiteral("xmllint: ") + QString::fromLocal8Bit(lint.readAllStandardError());
  return QString();
}

QStringList DocumentTextLines(const QString &file, QString &error) {
  const QByteArray text = ConvertWithLibreOffice(file, QStringLiteral("txt:Text (encoded):UTF8"),
                                                 QStringLiteral("txt"), error);
  QStringList lines = QString::fromUtf8(text)
                          .remove(QChar(0xFEFF))
                          .split(QRegularExpression(QStringLiteral("\r?\n")));
  lines.removeAll(QString());
  return lines;
}

// FHadOld tells an unset TMPDIR from an empty one, which qgetenv alone cannot.
PrivateTemp::PrivateTemp() : FOld(qgetenv("TMPDIR")), FHadOld(qEnvironmentVariableIsSet("TMPDIR")) {
  qputenv("TMPDIR", QFile::encodeName(FDir.path()));
}

PrivateTemp::~PrivateTemp() {
  if (FHadOld)
    qputenv("TMPDIR", FOld);
  else
    qunsetenv("TMPDIR");
}

int PrivateTemp::PackageFolders() const {
  // Braces around 36 characters, hexadecimal digits and hyphens; other folders are not counted.
  static const QRegularExpression guid(QStringLiteral("^\\{[0-9a-fA-F-]{36}\\}$"));
  int n = 0;
  for (const QString &name : QDir(FDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    n += guid.match(name).hasMatch();
  return n;
}

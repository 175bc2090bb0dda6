#pragma once

// Reading back the package formats we write (XLSX, DOCX, ODS, ODT): their
// parts through the ZIP reader, each part checked by xmllint (the whole
// document goes through LibreOfficeReader).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include "LibreOfficeReader.h"

// Every entry of the archive by name, in archive order of names.
QMap<QString, QByteArray> ReadPackageParts(const QString &file);
// Names of the entries in archive order.
QStringList PackageEntryNames(const QString &file);

// Runs xmllint --noout over the bytes; empty when well formed, else its
// complaint.
QString XmlLintError(const QByteArray &xml);

// A text document as LibreOffice reads it: its lines, empty ones left out;
// empty with `error` set when the conversion fails.
QStringList DocumentTextLines(const QString &file, QString &error);

// A private temporary folder that stands in for the system's while it lives
// (TMPDIR), so that a test sees only its own package folders: tests run in
// parallel.
class PrivateTemp {
public:
  PrivateTemp();
  ~PrivateTemp();
  // The package folders (a GUID in braces) in it.
  int PackageFolders() const;

private:
  QTemporaryDir FDir;
  QByteArray FOld;
  bool FHadOld;
};

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// An export of a package format over an in-memory dataset into a
// temporary folder; every XML part of the result is checked by xmllint.
template <class Exporter> class PackageExport : public ::testing::Test {
protected:
  explicit PackageExport(const char *fileName)
      : file(dir.filePath(QString::fromLatin1(fileName))) {}

  void Run() {
    exporter.SetDataSet(&ds);
    exporter.SetFileName(file);
    exporter.Execute();
    parts = ReadPackageParts(file);
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
      if (it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".rels"))) {
        EXPECT_EQ(XmlLintError(it.value()), QString()) << it.key().toStdString();
      }
  }
  QString Part(const QString &name) const { return QString::fromUtf8(parts.value(name)); }

  QTemporaryDir dir;
  QString file;
  MemoryDataSet ds;
  Exporter exporter;
  QMap<QString, QByteArray> parts;
};

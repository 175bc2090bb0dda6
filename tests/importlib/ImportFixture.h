/*
 * Base for tests that import text files into an in-memory table. A test writes its input into a
 * temporary directory, prepares an importer with fixed settings, runs it and reads back files or
 * the text of a raised error.
 */
#pragma once

#include "importlib/Infeed3ASCII.h"
#include "tests/importlib/MemoryDataSet.h"
#include "tests/importlib/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

// A text importer writing into an in-memory table, over files the test
// writes.
class ImportFixture : public ::testing::Test {
protected:
  using F = TInfeedFieldType;

  // The file is closed when f goes out of scope, so the bytes are on disk before the path is
  // returned.
  QString Write(const QString &Name, const QByteArray &Bytes) {
    const QString path = FDir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
  }

  QString ReadFile(const QString &Path) {
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
      return QString();
    return QString::fromUtf8(f.readAll());
  }

  // An importer of a comma-separated file into Table with the map lines.
  void Prepare(TInfeed3ASCII &Importer, TMemoryDataSet &Table, const QString &File,
               const QStringList &Map) {
    // Separators and date formats are all set explicitly, so results do not vary with the
    // machine's locale.
    Importer.SetDataSet(&Table);
    Importer.SetFileName(File);
    Importer.SetComma(',');
    Importer.SetEncoding(TZfdCharsetType::ctUtf8);
    Importer.SetMap(Map);
    Importer.SetAddType(TInfeedAddType::Append);
    Importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
    Importer.Formats().SetThousandSeparator(QLatin1Char(','));
    Importer.Formats().SetDateSeparator(QLatin1Char('-'));
    Importer.Formats().SetShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    Importer.Formats().SetShortTimeFormat(QStringLiteral("hh:nn"));
    Importer.Formats().SetLongTimeFormat(QStringLiteral("hh:nn:ss"));
  }

  // Catches only Exception; others pass through to the test. An empty result means nothing was
  // caught.
  static QString ErrorOf(const std::function<void()> &Action) {
    try {
      Action();
    } catch (const Exception &e) {
      return e.Message();
    }
    return QString();
  }

  // Removed with its files when the fixture is destroyed after each test.
  QTemporaryDir FDir;
};

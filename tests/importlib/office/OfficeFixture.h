#pragma once

#include "importlib/office/Infeed3WideStringGrid.h"
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"
#include "tests/importlib/ImportFixture.h"

#include <QProcess>
#include <QUrl>

#include <utility>
#include <vector>

// Office packages for the readers' tests: written part by part, or made by
// LibreOffice from a flat document the test writes.
class OfficeFixture : public ImportFixture {
public:
  using TParts = std::vector<std::pair<QString, QByteArray>>;

  // The first Count texts of a grid row.
  static QStringList RowOf(const TVantixWideStringGrid &Grid, int Row, int Count) {
    QStringList texts;
    for (int c = 0; c < Count; ++c)
      texts.append(Grid.Cells(c, Row));
    return texts;
  }

protected:
  QString Package(const QString &Name, const TParts &Parts) {
    const QString path = FDir.filePath(Name);
    {
      TFileStream out(path, fmCreate);
      TZipWriter zip(&out);
      for (const auto &[name, bytes] : Parts)
        zip.AddBytes(name, bytes);
      zip.Finish();
    }
    return path;
  }

  // Converts a file the test wrote with LibreOffice headless; the result
  // lies beside it with the filter's extension.
  QString Convert(const QString &Source, const QString &Filter, const QString &Extension) {
    QProcess soffice;
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(FProfile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), Filter,
         QStringLiteral("--outdir"), FDir.path(), Source});
    EXPECT_TRUE(soffice.waitForFinished(180000));
    EXPECT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
    const QString result = FDir.filePath(QFileInfo(Source).completeBaseName() + u'.' + Extension);
    EXPECT_TRUE(QFileInfo::exists(result)) << "LibreOffice made no " << result.toStdString();
    return result;
  }

  QTemporaryDir FProfile;
};

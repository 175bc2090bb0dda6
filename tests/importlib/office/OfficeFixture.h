/*
 * Supplies office packages to the readers' tests and reads back a grid row for comparison. Package
 * zips parts the test gives as bytes, while Convert hands an already written source file to
 * LibreOffice. Both leave their result in FDir and return its path, which a test can then pass to
 * the reader under test. Convert runs with a profile directory owned by the fixture.
 */
#pragma once

#include "importlib/office/Infeed3WideStringGrid.h"
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"
#include "tests/importlib/ImportFixture.h"

#include <QProcess>
#include <QUrl>

#include <utility>
#include <vector>

// A sheet of awkward values: blanks, two paragraphs, an emoji, a date, a
// merged area, and a hidden second sheet.
inline const char *const kAwkwardFods = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Awkward">
<table:table-row>
<table:table-cell office:value-type="string"><text:p>plain</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>a<text:s text:c="2"/>b</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>line1</text:p><text:p>line2</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>smile 😀 Ж</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="12.5"><text:p>12.5</text:p></table:table-cell>
<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2023-03-15"><text:p>2023-03-15</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p><text:s/>lead and trail<text:s/></text:p></table:table-cell>
<table:table-cell/>
</table:table-row>
<table:table-row>
<table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>merged</text:p></table:table-cell>
<table:covered-table-cell/>
</table:table-row>
</table:table>
<table:table table:name="Hidden" table:style-name="ta2">
<table:table-row><table:table-cell office:value-type="string"><text:p>secret</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)";

// Office packages for the readers' tests: written part by part, or made by
// LibreOffice from a flat document the test writes.
class OfficeFixture : public ImportFixture {
public:
  using TParts = std::vector<std::pair<QString, QByteArray>>;

  // The first Count texts of a grid row.
  static QStringList RowOf(const TVantixWideStringGrid &Grid, int Row, int Count) {
    QStringList texts;
    // Cells takes the column first and then the row. A Count of 3 reads columns 0, 1 and 2; a
    // Count of 0 gives an empty list.
    for (int c = 0; c < Count; ++c)
      texts.append(Grid.Cells(c, Row));
    return texts;
  }

protected:
  // The parts go into the zip in the order of the vector, so a test decides which entry comes
  // first.
  QString Package(const QString &Name, const TParts &Parts) {
    const QString path = FDir.filePath(Name);
    {
      // The inner block ends the lives of the zip writer and then of the stream, in that order,
      // before the path is returned, so a reader doesn't open the file while it is still being
      // written.
      TFileStream out(path, fmCreate);
      TZipWriter zip(&out);
      for (const auto &[name, bytes] : Parts)
        zip.AddBytes(name, bytes);
      // A zip's directory stands after its entries, so this has to follow the last AddBytes.
      zip.Finish();
    }
    return path;
  }

  // Converts a file the test wrote with LibreOffice headless; the result
  // lies beside it with the filter's extension.
  QString Convert(const QString &Source, const QString &Filter, const QString &Extension) {
    QProcess soffice;
    // The arguments go as a list without a shell, so paths with blanks need no quoting. The
    // profile must be given as a file URL; a profile of its own keeps the run apart from a
    // LibreOffice the user has open.
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(FProfile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), Filter,
         QStringLiteral("--outdir"), FDir.path(), Source});
    // Waits up to three minutes, and is also false when soffice could not be started. The checks
    // are EXPECT because ASSERT can't be used in a function that returns a value; the path is
    // therefore returned even after a failure.
    EXPECT_TRUE(soffice.waitForFinished(180000));
    EXPECT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
    // Only the last suffix is replaced: "a.b.fods" with the extension "xlsx" gives "a.b.xlsx".
    const QString result = FDir.filePath(QFileInfo(Source).completeBaseName() + u'.' + Extension);
    EXPECT_TRUE(QFileInfo::exists(result)) << "LibreOffice made no " << result.toStdString();
    return result;
  }

  // Lives as long as the fixture object, so conversions within one test share the profile and it
  // is removed afterwards.
  QTemporaryDir FProfile;
};

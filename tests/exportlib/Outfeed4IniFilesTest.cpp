/*
 * Checks that the options of a text exporter survive a save to an INI file or a memory stream and
 * a load into a fresh exporter. Configure fills one exporter, the save and load carry its settings
 * to a second, and ExpectSame compares the two. The other tests write small files by hand and pin
 * down how a save merges with sections already there, what missing, empty or malformed keys do on
 * loading, how an older layout is read and what a failed save leaves behind. Each test that
 * touches the disk works in its own temporary directory.
 */
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/formats/Outfeed4ASCII.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so the caller's
// comparison fails instead of the helper.
QByteArray ReadAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
// goes on. The QFile closes on return, so the bytes are on disk before an exporter opens the same
// name.
void WriteAll(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Uses values that are awkward in key=value lines: texts with their own equals sign, outer blanks,
// quotes, an empty line, non-Latin letters and a tab. A setting added here needs its line in
// ExpectSame too, or its loss would go unnoticed.
void Configure(TOutfeed4ASCII &e) {
  e.SetExportedFields({QStringLiteral("ID=Key"), QStringLiteral("NAME")});
  e.SetHeader({QStringLiteral("a=b"), QStringLiteral("  indented "), QStringLiteral("\"quoted\""),
               QString(), QStringLiteral("Ωμέγα ü")});
  e.SetFooter({QStringLiteral("end")});
  e.SetCaptions({QStringLiteral("NAME=Customer name")});
  e.SetUserFormats({QStringLiteral("Key=000")});
  // Only a stored setting: no test here runs an export, so nothing is written to this path.
  e.SetFileName(QStringLiteral("/tmp/out.csv"));
  e.SetShowFile(true);
  e.SetSkipRecCount(2);
  e.SetExportRecCount(-1);
  e.SetGoToFirstRecord(false);
  e.SetAllowCaptions(false);
  e.Formats()->SetFloatFormat(QStringLiteral("0.000"));
  e.Formats()->SetNULLString(QStringLiteral("NULL"));
  e.Formats()->SetBooleanTrue(QStringLiteral("Y"));
  e.Formats()->SetDecimalSeparator(u',');
  e.Formats()->SetDateSeparator(u'-');
  e.Formats()->SetKeepOriginalFormat(true);
  e.SetExportType(etCSV);
  e.SetCSVComma(u'\t');
  e.SetCSVQuote(u'\'');
  e.SetTXTSpacing(3);
  e.SetCharsetType(ectUTF16);
  e.SetColumnsAlign({QStringLiteral("Key=R")});
  e.SetColumnsWidth({QStringLiteral("Key=5"), QStringLiteral("NAME=20")});
}

void ExpectSame(TOutfeed4ASCII &a, TOutfeed4ASCII &b) {
  EXPECT_EQ(b.ExportedFields(), a.ExportedFields());
  EXPECT_EQ(b.Header(), a.Header());
  EXPECT_EQ(b.Footer(), a.Footer());
  EXPECT_EQ(b.Captions(), a.Captions());
  EXPECT_EQ(b.UserFormats(), a.UserFormats());
  EXPECT_EQ(b.FileName(), a.FileName());
  EXPECT_EQ(b.ShowFile(), a.ShowFile());
  EXPECT_EQ(b.SkipRecCount(), a.SkipRecCount());
  EXPECT_EQ(b.ExportRecCount(), a.ExportRecCount());
  EXPECT_EQ(b.GoToFirstRecord(), a.GoToFirstRecord());
  EXPECT_EQ(b.AllowCaptions(), a.AllowCaptions());
  EXPECT_EQ(b.Formats()->FloatFormat(), a.Formats()->FloatFormat());
  EXPECT_EQ(b.Formats()->NULLString(), a.Formats()->NULLString());
  EXPECT_EQ(b.Formats()->BooleanTrue(), a.Formats()->BooleanTrue());
  EXPECT_EQ(b.Formats()->DecimalSeparator(), a.Formats()->DecimalSeparator());
  EXPECT_EQ(b.Formats()->DateSeparator(), a.Formats()->DateSeparator());
  EXPECT_EQ(b.Formats()->KeepOriginalFormat(), a.Formats()->KeepOriginalFormat());
  EXPECT_EQ(b.ExportType(), a.ExportType());
  EXPECT_EQ(b.CSVComma(), a.CSVComma());
  EXPECT_EQ(b.CSVQuote(), a.CSVQuote());
  EXPECT_EQ(b.TXTSpacing(), a.TXTSpacing());
  EXPECT_EQ(b.CharsetType(), a.CharsetType());
  EXPECT_EQ(b.ColumnsAlign(), a.ColumnsAlign());
  EXPECT_EQ(b.ColumnsWidth(), a.ColumnsWidth());
  // Configure does not set this one; the line checks that a load leaves it as it was in the saved
  // exporter.
  EXPECT_EQ(b.AutoCalcColWidth(), a.AutoCalcColWidth());
}

TEST(ExportOptionFiles, RoundTripEverySettingThroughAFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("options.exp"));
  TOutfeed4ASCII saved;
  Configure(saved);
  saved.SavePropertiesToFile(name);
  // A second, untouched exporter is loaded, so the values Configure changed can only have come
  // from the file.
  TOutfeed4ASCII loaded;
  loaded.LoadPropertiesFromFile(name);
  ExpectSame(saved, loaded);

  const QByteArray bytes = ReadAll(name);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QString text = QString::fromUtf8(bytes);
  EXPECT_TRUE(text.contains(QStringLiteral("[IniVersion]\r\nNumber=400\r\n")));
  // The key ends at the first equals sign: field0 holds the whole text ID=Key, and a reader that
  // split at the last one would break the entry.
  EXPECT_TRUE(text.contains(QStringLiteral("field0=ID=Key\r\nfield1=NAME\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("line0=NAME=Customer name\r\n")));
  // The tab set as the comma is character 9 and is stored as # with its decimal code.
  EXPECT_TRUE(text.contains(QStringLiteral("Comma=#9\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("AutocalcStrType=0\r\n")));
  // The empty fourth header line keeps its number, so the fifth one is line4 and not line3.
  EXPECT_TRUE(text.contains(QStringLiteral("line4=Ωμέγα ü\r\n")));
}

TEST(ExportOptionFiles, KeepOtherSectionsAndLeaveNoStaleKeys) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("options.exp"));
  WriteAll(name, "[Wizard]\r\nPage=3\r\n");
  TOutfeed4ASCII e;
  e.SetHeader({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  e.SavePropertiesToFile(name);
  // The second header is shorter than the first: line1 and line2 of the earlier save must
  // disappear, or a later load would bring them back.
  e.SetHeader({QStringLiteral("only")});
  e.SavePropertiesToFile(name);
  TQIniFile ini(name);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Wizard"), QStringLiteral("Page"), QString()),
            QStringLiteral("3"));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("HEADER")), QStringList({QStringLiteral("line0")}));
}

TEST(ExportOptionFiles, MissingKeysKeepSettingsAndEmptyFormatsRestoreDefaults) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("options.exp"));
  // Three cases in one file: a number that does not parse (x), format keys present but empty, and
  // a float format key that is absent.
  WriteAll(name, "[GENERAL]\r\nSkipRecCount=x\r\n[FORMATS]\r\nInteger=\r\nBooleanTrue=\r\n");
  TOutfeed4ASCII e;
  e.SetSkipRecCount(7);
  e.Formats()->SetIntegerFormat(QStringLiteral("0"));
  e.Formats()->SetFloatFormat(QStringLiteral("0.0"));
  e.Formats()->SetBooleanTrue(QStringLiteral("Y"));
  e.SetHeader({QStringLiteral("kept")});
  e.LoadPropertiesFromFile(name);
  // The unreadable x leaves the 7 set before the load.
  EXPECT_EQ(e.SkipRecCount(), 7);
  // An empty value replaces the "0" set above with the default mask, while the absent float key
  // below leaves "0.0" alone.
  EXPECT_EQ(e.Formats()->IntegerFormat(), QStringLiteral("#,###,##0"));
  EXPECT_EQ(e.Formats()->BooleanTrue(), QStringLiteral("true"));
  EXPECT_EQ(e.Formats()->FloatFormat(), QStringLiteral("0.0"));
  EXPECT_TRUE(e.Header().isEmpty()); // the list sections are read as they are (here: none)

  TOutfeed4ASCII missing;
  missing.SetSkipRecCount(5);
  // Loading from a file that does not exist must neither throw nor reset the settings.
  missing.LoadPropertiesFromFile(dir.filePath(QStringLiteral("nofile.exp")));
  EXPECT_EQ(missing.SkipRecCount(), 5);
}

TEST(ExportOptionFiles, StreamFormHasNoEmptyLinesAndRoundTrips) {
  TOutfeed4ASCII saved;
  Configure(saved);
  TMemoryStream stream;
  saved.SavePropertiesToStream(&stream);
  const QString text = QString::fromUtf8(stream.Bytes());
  // The empty header entry must not show up as a blank line either, yet ExpectSame below still
  // wants it back.
  EXPECT_FALSE(text.contains(QStringLiteral("\r\n\r\n")));
  // Unlike the file form, the stream form carries no UTF-8 mark.
  EXPECT_FALSE(stream.Bytes().startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(text.contains(QStringLiteral("Ωμέγα")));
  stream.SetPosition(0);
  TOutfeed4ASCII loaded;
  loaded.LoadPropertiesFromStream(&stream);
  ExpectSame(saved, loaded);
}

TEST(ExportOptionFiles, ReadOlderFiles) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("old.exp"));
  // ANSI text without a mark, lists in their older forms
  WriteAll(name, "[CAPTIONS]\r\nNAME=Caf\xE9\r\n[ALIGN]\r\nID=Right\r\n[ASCII]\r\nQuote=#0\r\n");
  // The byte E9 followed by a line break is not valid UTF-8, so the text has to be read as ANSI to
  // give é. The keys here are the field names themselves instead of line0, line1, and each pair
  // must still come back as one NAME=value entry.
  TOutfeed4ASCII e;
  e.LoadPropertiesFromFile(name);
  EXPECT_EQ(e.Captions(), QStringList({QStringLiteral("NAME=Café")}));
  EXPECT_EQ(e.ColumnsAlign(), QStringList({QStringLiteral("ID=Right")}));
  // #0 is the code form of the null character, which reads back as no quote at all.
  EXPECT_TRUE(e.CSVQuote().isNull());
  TQIniFile ini(name);
  ini.ReadVersionSection();
  // The file has no IniVersion section, which gives version 0.
  EXPECT_EQ(ini.Version(), 0);
  // A longer text gives its first character, C of Café; the absent key below gives the default
  // passed in.
  EXPECT_EQ(ini.TryReadChar(QStringLiteral("CAPTIONS"), QStringLiteral("NAME"), u'x'), u'C');
  EXPECT_EQ(ini.TryReadChar(QStringLiteral("CAPTIONS"), QStringLiteral("NONE"), u'x'), u'x');
}

// An exporter whose saving fails after its options went into the file object.
class FailingSave : public TOutfeed4ASCII {
public:
  // The base call comes first so that the options are already in the file object when the
  // exception leaves; throwing earlier would not show whether pending values reach the disk.
  void SaveProperties(TQIniFile *iniFile) override {
    TOutfeed4ASCII::SaveProperties(iniFile);
    throw Exception(QStringLiteral("no room"));
  }
};

TEST(ExportOptionFiles, WriteErrorsReachTheCaller) {
  QTemporaryDir dir;
  // A plain file takes the name that the path below uses as a directory, so the options file
  // cannot be created there.
  WriteAll(dir.filePath(QStringLiteral("file")), "x");
  TOutfeed4ASCII e;
  EXPECT_ANY_THROW(e.SavePropertiesToFile(dir.filePath(QStringLiteral("file/x.exp"))));
}

TEST(ExportOptionFiles, OnlyAnExplicitUpdateWritesTheFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("options.exp"));
  WriteAll(name, "[Wizard]\r\nPage=3\r\n");
  FailingSave failing;
  EXPECT_THROW(failing.SavePropertiesToFile(name), Exception);
  {
    // The block destroys the object before the file is read again: its pending Page=4 must be
    // dropped, not written by the destructor.
    TQIniFile ini(name);
    ini.WriteString(QStringLiteral("Wizard"), QStringLiteral("Page"), QStringLiteral("4"));
  }
  EXPECT_EQ(ReadAll(name), QByteArray("[Wizard]\r\nPage=3\r\n")); // a failed save leaves it alone
}

} // namespace

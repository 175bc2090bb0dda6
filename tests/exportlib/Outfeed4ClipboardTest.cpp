/*
 * Checks the text that an export to the clipboard produces, in the separated and in the fixed
 * layout. The fixture catches the text through OnClipboardText, so most tests leave the real
 * clipboard alone; the last one removes that callback and goes through the installed handlers to
 * the application's clipboard.
 */
#include "exportlib/formats/Outfeed4Clipboard.h"
#include "exportlib/forms/Outfeed4Shell.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

class ClipboardExport : public ::testing::Test {
protected:
  void SetUp() override {
    ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
    ds.AddField(QStringLiteral("B"), TOutfeedFieldType::ftString, 5);
    ds.AddField(QStringLiteral("C"), TOutfeedFieldType::ftString, 5);
    exporter.SetDataSet(&ds);
    exporter.SetSeparator(u';');
    exporter.OnClipboardText = [this](const QString &text) { calls << text; };
  }
  QString Run() {
    calls.clear();
    exporter.Execute();
    // A run makes two calls: an empty text that clears the clipboard, then the export. value(1)
    // gives an empty string when the second call is missing, so the comparison fails without an
    // index out of range.
    return calls.value(1);
  }
  MemoryDataSet ds;
  TOutfeed4Clipboard exporter;
  QStringList calls;
};

TEST_F(ClipboardExport, SeparatesValuesWithoutATrailingSeparator) {
  ds.AppendRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  EXPECT_EQ(Run(), QStringLiteral("A;B;C\r\na;b;c\r\n"));
  EXPECT_EQ(calls.first(), QString()); // emptied first
}

TEST_F(ClipboardExport, QuotesValuesThatWouldSplitTheLine) {
  ds.AppendRow({QStringLiteral("x;y"), QStringLiteral("say \"hi\""), QStringLiteral("l1\r\nl2")});
  EXPECT_EQ(Run(), QStringLiteral("A;B;C\r\n\"x;y\";\"say \"\"hi\"\"\";\"l1\r\nl2\"\r\n"));
}

TEST_F(ClipboardExport, WritesHeaderAndFooterWithAnEmptyLine) {
  ds.AppendRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  exporter.SetHeader({QStringLiteral("h1"), QStringLiteral("h2")});
  // A footer of one empty line still counts: the row is followed by the separating empty line and
  // then by the footer's own.
  exporter.SetFooter({QString()});
  exporter.SetAllowCaptions(false);
  EXPECT_EQ(Run(), QStringLiteral("h1\r\nh2\r\n\r\na;b;c\r\n\r\n\r\n"));
}

TEST_F(ClipboardExport, FixedLayoutRightAlignsAndCutsToTheWidth) {
  ds.AppendRow({QStringLiteral("ab"), QStringLiteral("xyz1"), QStringLiteral("")});
  exporter.SetExportType(etFixed);
  EXPECT_TRUE(exporter.AutoCalcColWidth());
  const QString text = Run();
  // widths: the longest text of each column, at least the field's display width
  EXPECT_EQ(text, QStringLiteral("         A         B         C\r\n"
                                 "        ab      xyz1          \r\n"));
  TOutfeedColumn column(nullptr);
  // Calls the layout of one value directly: width 3 cuts "xyz1" to "xyz", and width 5 puts three
  // blanks before "ab".
  column.SetWidth(3);
  EXPECT_EQ(exporter.GetColData(QStringLiteral("xyz1"), &column), QStringLiteral("xyz"));
  column.SetWidth(5);
  EXPECT_EQ(exporter.GetColData(QStringLiteral("ab"), &column), QStringLiteral("   ab"));
}

TEST_F(ClipboardExport, ReachesTheApplicationClipboard) {
  InstallExportShellHandlers();
  // The fixture's callback is taken away so that the text goes to the installed handler.
  exporter.OnClipboardText = nullptr;
  ds.AppendRow({QStringLiteral("Ωμέγα"), QStringLiteral("b"), QStringLiteral("c")});
  exporter.Execute();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A;B;C\r\nΩμέγα;b;c\r\n"));
  // The handlers are set on the classes, not on this exporter, so they are removed here or they
  // would stay in place for later tests.
  TOutfeed4Memory::SetClipboardHandler(nullptr);
  TOutfeed4Text::SetShellHandler(nullptr);
}

} // namespace

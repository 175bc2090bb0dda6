/*
 * Checks that a report template survives being saved as XML and loaded again, in memory and
 * through a file, and that a failed load changes nothing. The round trips compare the bytes of
 * SaveToXml, so a property lost or altered on the way shows up without a check of its own. One
 * sample report serves these tests; the last test covers the automatic names by which objects are
 * found again after loading.
 */
#include "ReportTestSupport.h"

#include "platform/report/Report.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void BuildSample(TReport &report) {
  report.SetReportName(QStringLiteral("Sample"));
  report.AddVariableCategory(QStringLiteral("Vars"));
  // Quotes, angle brackets and the ampersand must be escaped in XML, and the line break in the
  // memo below must survive too.
  report.SetVariable(QStringLiteral("vCaption"), QStringLiteral("a \"quoted\" <caption> & more"));
  report.SetScriptText(QStringLiteral("Connected:=True"));
  TReportPage *page = report.AddPage();
  page->SetPaperSize(1);
  page->SetMargins(5, 5, 5, 5);
  auto *header = AddBand(page, bkPageHeader, 0, 30);
  auto *memo = AddMemo(header, QStringLiteral("two\nlines [vCaption]"), 10, 0, 200, 20);
  memo->SetFrameTyp(TReportView::ftBottom);
  memo->SetFrameWidth(2);
  // Font() is copied, changed and set back; changing the copy alone would leave the memo as it
  // was.
  QFont font = memo->Font();
  font.setBold(true);
  memo->SetFont(font);
  memo->SetHAlign(Qt::AlignRight);
  memo->SetTagStr(QStringLiteral("2First"));
  auto *data = AddBand(page, bkMasterData, 40, 20);
  data->SetRowCount(1);
  data->SetStretched(true);
  auto *rich = new TReportRichView(data);
  // This view is constructed directly, so its name and bounds are set by hand here.
  rich->CreateUniqueName();
  rich->SetBounds(0, 0, 300, 20);
  rich->SetRichText(QStringLiteral("<b>bold</b> text"));
}

} // namespace

TEST(ReportTemplate, SaveLoadSaveGivesTheSameBytesWithoutDefaults) {
  TReport report;
  BuildSample(report);
  const QByteArray first = report.SaveToXml();
  TReport again;
  again.LoadFromXml(first);
  EXPECT_EQ(again.SaveToXml(), first);
  // Defaults are not written: a bare memo has its name and place only.
  EXPECT_FALSE(first.contains("WordWrap"));
  EXPECT_FALSE(first.contains("AllowExpressions"));
  EXPECT_FALSE(first.contains("Font.Name"));
  // Bold is the one font property changed, so the style is written while the font name stays out.
  EXPECT_TRUE(first.contains("Font.Style=\"1\""));
  EXPECT_TRUE(first.contains("<Band Kind=\"PageHeader\""));
  EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(again.Variable(QStringLiteral("vCaption")).toString(),
            QStringLiteral("a \"quoted\" <caption> & more"));
  // BuildSample never sets this directly: it follows from the script text Connected:=True.
  EXPECT_TRUE(again.ConnectOnStart());
  auto *page = qobject_cast<TReportPage *>(again.Pages().value(0));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->PaperSize(), 1);
  // 8.5 inches at 25.4 mm each give 215.9 mm.
  EXPECT_NEAR(page->PaperWidth(), 215.9, 0.1);
  auto *memo = qobject_cast<TReportMemoView *>(again.FindObject(QStringLiteral("Memo1")));
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->Text(), QStringLiteral("two\nlines [vCaption]"));
  EXPECT_TRUE(memo->Font().bold());
  EXPECT_EQ(memo->HAlign(), Qt::AlignRight);
}

TEST(ReportTemplate, AForeignOrBrokenFileLeavesTheReportAsItWas) {
  TReport report;
  BuildSample(report);
  const QByteArray before = report.SaveToXml();
  // These fail at different depths: some are no XML at all or are cut off halfway, others are well
  // formed but have a wrong root, a misplaced element, an unknown attribute or an unknown band
  // kind.
  const QByteArray cases[] = {
      QByteArray("<html><body>not a report</body></html>"),
      before.left(before.size() / 2),
      QByteArray("<?xml version=\"1.0\"?><TessalyReport><Page><Script/></Page></TessalyReport>"),
      QByteArray("<?xml version=\"1.0\"?><TessalyReport><Page Colour=\"red\"/></TessalyReport>"),
      QByteArray("<?xml version=\"1.0\"?><TessalyReport><Page><Band "
                 "Kind=\"Chart\"/></Page></TessalyReport>"),
      QByteArray("PK\x03\x04 binary"),
      QByteArray()};
  for (const QByteArray &bad : cases) {
    try {
      report.LoadFromXml(bad);
      ADD_FAILURE() << "loaded " << bad.left(40).toStdString();
    } catch (const EReportError &e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
    // Compared after each input, since one report takes them all in turn. The halved template
    // begins with valid content, so a load that applied objects while still reading would show
    // here.
    EXPECT_EQ(report.SaveToXml(), before);
  }
}

TEST(ReportTemplate, FilesAreReadAndWrittenWithClearErrors) {
  QTemporaryDir dir;
  TReport report;
  BuildSample(report);
  const QString file = dir.filePath(QStringLiteral("t.fr3"));
  report.SaveToFile(file);
  TReport loaded;
  loaded.LoadFromFile(file);
  EXPECT_EQ(loaded.FileName(), file);
  EXPECT_EQ(loaded.SaveToXml(), report.SaveToXml());
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.fr3"))), EReportError);
  EXPECT_THROW(report.SaveToFile(QStringLiteral("/nonexistent-folder/t.fr3")), EReportError);
}

TEST(ReportTemplate, NewObjectsGetUniqueNames) {
  TReport report;
  TReportPage *page = report.AddPage();
  auto *band = AddBand(page, bkMasterData, 0, 20);
  auto *a = AddMemo(band, QString(), 0, 0, 10, 10);
  auto *b = AddMemo(band, QString(), 0, 0, 10, 10);
  // Numbers run separately for each kind of object: this band becomes MasterData2 although two
  // memos were added since the first band, and the memos count from 1.
  auto *other = AddBand(page, bkMasterData, 30, 20);
  EXPECT_EQ(page->Name(), QStringLiteral("Page1"));
  EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
  EXPECT_EQ(other->Name(), QStringLiteral("MasterData2"));
  EXPECT_EQ(a->Name(), QStringLiteral("Memo1"));
  EXPECT_EQ(b->Name(), QStringLiteral("Memo2"));
}

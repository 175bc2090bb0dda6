/*
 * Drives the report band builder without a database server or dialogs and checks the bands, data
 * components and memos it makes. A builder subclass hands out an in-memory query whose fields and
 * rows are looked up by SQL text, and it answers the query editor, the condition editor and the
 * confirm question from plain fields. A test fills the table of results, adds bands, sets the next
 * text or answer and then calls the edit; that order matters, because the fields are read at the
 * moment the builder asks. Some tests go on to prepare the report and search the exported PDF for
 * the printed values.
 */
#include "reports/ReportBandBuilder.h"

#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/MemoryDataSet.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives gtest a type it prints as readable text when a comparison fails.
std::string S(const QString &s) {
  return s.toStdString();
}

// Keeps the connected flag and opens nothing, so a report can be prepared without a server.
class TListDatabase : public TReportCustomDatabase {
public:
  using TReportCustomDatabase::TReportCustomDatabase;
  QString TypeName() const override { return QStringLiteral("ListDatabase"); }
  bool Connected() const override { return FConnected; }
  void SetConnected(bool Value) override { FConnected = Value; }
  QString DatabaseName() const override { return QStringLiteral("shop"); }
  // The new name is dropped, so DatabaseName() stays "shop" whatever is set.
  void SetDatabaseName(const QString &) override {}
  bool FConnected = false;
};

// A query over rows in memory: the fields and rows its SQL text names in
// the builder's table of results.
class TListQuery : public TReportCustomQuery {
public:
  using TReportCustomQuery::TReportCustomQuery;
  QString TypeName() const override { return QStringLiteral("ListQuery"); }
  QString SQL() const override { return FSQL; }
  void SetSQL(const QString &Value) override { FSQL = Value; }
  // The query keeps ownership. The pointer is null before the first Fill(), and the next Fill()
  // destroys the data set it points to, so it must not be held across one.
  TDataSet *QueryDataSet() override { return FData.get(); }
  // Builds a new data set instead of emptying the old one, so no column of the previous SQL text
  // remains. The columns go in first; a row then supplies its values in the order of the fields.
  void Fill(const QStringList &fields, const QList<QStringList> &rows) {
    FData = std::make_unique<tessaly::test::MemoryDataSet>();
    for (const QString &f : fields)
      FData->AddColumn(f, ftString, 40);
    for (const QStringList &r : rows) {
      QVector<QVariant> values;
      for (const QString &v : r)
        values << v;
      FData->AddRow(values);
    }
    FFields = fields;
  }
  QString FSQL;
  QStringList FFields;
  std::unique_ptr<tessaly::test::MemoryDataSet> FData;
};

// A row holds one string per field, in the order of Fields. With Rows empty a query still has its
// columns, which is enough for the tests that look at layout alone.
struct TResult {
  QStringList Fields;
  QList<QStringList> Rows;
};

// Overrides the points where the builder makes components and opens editors. The inputs are set
// before a call; Questions, Messages and Offered collect what the builder asked, said or offered,
// in order, until a test clears them.
class TTestBuilder : public TReportBandBuilder {
public:
  // Both handlers capture this, so they work only while the builder stays at the same address.
  explicit TTestBuilder(TReport *report) : TReportBandBuilder(report) {
    OnConfirm = [this](const QString &text) {
      Questions << text;
      return Answer;
    };
    OnMessage = [this](const QString &text) { Messages << text; };
  }
  // Keyed by the exact SQL text, line breaks included.
  QHash<QString, TResult> Results;
  QString NextText;
  // Shared by the query editor and the condition editor: false plays Cancel in either.
  bool Accept = true;
  // The reply to a confirm question. It stays in force until changed, so a test that said No sets
  // it back to true before the step that should go through.
  bool Answer = true;
  QStringList Questions, Messages;
  // Numbers the query names from 1 and does not go down, so a later query gets a new name even
  // when an earlier one is gone.
  int Queries = 0;

protected:
  TReportCustomDatabase *CreateDatabaseComponent(TReportDataPage *page) override {
    auto *db = new TListDatabase(page);
    // The fixed name is part of the connect line that the tests expect in the report's script.
    db->SetName(QStringLiteral("BRNRDatabase_1"));
    return db;
  }
  TReportCustomQuery *CreateQueryComponent(TReportDataPage *page) override {
    auto *q = new TListQuery(page);
    q->SetName(QStringLiteral("BRNRQuery_%1").arg(++Queries));
    return q;
  }
  // On Cancel the caller's text is left as it was; only an accepted edit overwrites it.
  bool EditQueryText(QString &text) override {
    if (!Accept)
      return false;
    text = NextText;
    return true;
  }
  // The cast relies on CreateQueryComponent() making nothing but TListQuery. A text that is
  // missing from Results gives an empty TResult and so a query without fields, not an error.
  void UpdateQueryFields(TReportDataComponent *query) override {
    auto *q = static_cast<TListQuery *>(query);
    const TResult r = Results.value(q->SQL());
    q->Fill(r.Fields, r.Rows);
  }
  QStringList QueryFieldNames(TReportDataComponent *query) override {
    return static_cast<TListQuery *>(query)->FFields;
  }
  // Notes the offer before looking at Accept, so a cancelled edit is recorded too. An entry reads
  // query:fields:condition, for example "BRNRQuery_1:kind,name:" while the group has no condition
  // yet.
  bool EditGroupCondition(const QString &queryName, const QStringList &fields,
                          QString &condition) override {
    Offered << queryName + ":" + fields.join(",") + ":" + condition;
    if (!Accept)
      return false;
    condition = NextCondition;
    return true;
  }

public:
  QString NextCondition;
  QStringList Offered;
};

QString Captions(const QList<TReportBandBuilder::TReportBandNode> &nodes) {
  QStringList out;
  for (const auto &n : nodes)
    out << n.Caption;
  return out.join(QLatin1Char(','));
}

// Keeps the order of the builder's list, so the expected strings fix the order of the codes as
// well as their presence.
QString AvailableCodes(const TReportBandBuilder &b) {
  QStringList out;
  for (const auto &a : b.Available())
    if (a.Available)
      out << QString::number(a.Code);
  return out.join(QLatin1Char(','));
}

// A null band gives an empty list, the same result as a band without memos.
QStringList MemoTags(TReportBand *band) {
  QStringList out;
  if (band)
    for (TReportComponent *c : band->Objects())
      if (auto *m = qobject_cast<TReportMemoView *>(c))
        out << m->TagStr();
  return out;
}

QStringList MemoTexts(TReportBand *band) {
  QStringList out;
  if (band)
    for (TReportComponent *c : band->Objects())
      if (auto *m = qobject_cast<TReportMemoView *>(c))
        out << m->Text();
  return out;
}

} // namespace

TEST(ReportBandBuilder, AddAllOnAFreshListAddsTheFiveBandsAvailableFromTheStart) {
  TReport report;
  TTestBuilder b(&report);
  // Bands that hang on another band are in the list from the start, only not marked available:
  // eleven entries, five of them free to add.
  ASSERT_EQ(b.Available().size(), 11);
  EXPECT_EQ(S(AvailableCodes(b)), "0,1,2,3,5");
  // The list of codes is empty here, so the flag alone selects what moves.
  b.MoveBandsToReport({}, true);
  // in order-code order, blanks shown as "_"
  EXPECT_EQ(S(Captions(b.ReportBands())),
            "Report_title,Page_header,Master_data,Page_footer,Report_summary");
  TReportPage *page = b.CurPage();
  ASSERT_NE(page, nullptr);
  QStringList kinds;
  // Tag carries the band code, so the check does not depend on generated band names.
  for (TReportBand *band : page->Bands())
    kinds << QString::number(band->Tag());
  // The order on the page is not the point here. Sorting as text is enough because these codes are
  // single digits.
  kinds.sort();
  EXPECT_EQ(S(kinds.join(',')), "0,1,2,3,5");
  ASSERT_NE(report.DataPage(), nullptr);
  // the bands that Master data opened were not added by the same click
  EXPECT_EQ(S(AvailableCodes(b)), "4,6,8,13");
  EXPECT_TRUE(b.Modified());
}

TEST(ReportBandBuilder, BandsBecomeAddableAfterTheBandsTheyHangOn) {
  TReport report;
  TTestBuilder b(&report);
  // Each step adds a band and states the whole available list after it. Master data (5) leaves the
  // list and opens 4, 6, 8 and 13; the group header takes 13 away and opens 14; detail data takes
  // 8 and opens 11; subdetail data takes 11 and opens nothing.
  struct Step {
    int add;
    const char *available;
  };
  const QList<Step> steps = {
      {bkMasterData, "0,1,2,3,4,6,8,13"},
      {bkGroupHeader, "0,1,2,3,4,6,8,14"},
      {bkDetailData, "0,1,2,3,4,6,11,14"},
      {bkSubdetailData, "0,1,2,3,4,6,14"},
  };
  // a band that is not available yet does not move
  b.MoveBandsToReport({bkGroupFooter}, false);
  EXPECT_TRUE(b.ReportBands().isEmpty());
  // The steps share one builder and build on each other, so their order cannot be changed.
  for (const Step &s : steps) {
    const int select = b.MoveBandsToReport({s.add}, false);
    // The returned value must not point at the band just moved, since that band has left the
    // available list.
    EXPECT_NE(select, s.add);
    EXPECT_EQ(S(AvailableCodes(b)), s.available) << s.add;
    EXPECT_NE(b.FindBand(s.add), nullptr) << s.add;
  }
  // Added last, yet listed first: the report list follows a fixed band order, not the order of
  // adding. The group header likewise stands before the master data that was there before it.
  b.MoveBandsToReport({bkReportTitle}, false);
  EXPECT_EQ(S(Captions(b.ReportBands())),
            "Report_title,Group_header,Master_data,Detail_data,Subdetail_data");
  // The same call was refused at the start of the test and succeeds now because the group header
  // is in the report.
  b.MoveBandsToReport({bkGroupFooter}, false);
  EXPECT_TRUE(b.HasReportBand(bkGroupFooter));
}

TEST(ReportBandBuilder, RemovingMasterDataTakesItsDependantsAndTheDataPage) {
  TReport report;
  TTestBuilder b(&report);
  // One field and no rows will do: the query only has to exist on the master band, which is what
  // makes the builder ask before removing it.
  b.Results.insert("SELECT 1", {{"a"}, {}});
  b.NextText = "SELECT 1";
  // Master data has to come first, since detail data and the header become available through it.
  // The casts give the list a plain int type.
  for (int code : {int(bkMasterData), int(bkDetailData), int(bkHeader), int(bkPageFooter)})
    b.MoveBandsToReport({code}, false);
  ASSERT_TRUE(b.EditBand(bkMasterData));
  ASSERT_NE(report.DataPage(), nullptr);
  EXPECT_EQ(report.DataPage()->Components().size(), 2); // database and query

  // the user is asked, and No keeps everything
  b.Answer = false;
  EXPECT_FALSE(b.MoveBandsToAvailable({bkMasterData}, false));
  ASSERT_EQ(b.Questions.size(), 1);
  EXPECT_TRUE(b.Questions[0].startsWith("The band you selected to remove has dependent bands."));
  EXPECT_EQ(b.ReportBands().size(), 4);

  b.Answer = true;
  // One code is passed and three bands go: master data, detail data and the header. The page
  // footer hangs on none of them and stays.
  EXPECT_TRUE(b.MoveBandsToAvailable({bkMasterData}, false));
  EXPECT_EQ(S(Captions(b.ReportBands())), "Page_footer");
  // The data page goes too, with the database and the query on it, once no data band is left.
  EXPECT_EQ(report.DataPage(), nullptr);
  EXPECT_EQ(b.FindBand(bkMasterData), nullptr);
  EXPECT_EQ(b.FindBand(bkDetailData), nullptr);
  EXPECT_EQ(b.FindBand(bkHeader), nullptr);
  EXPECT_EQ(b.CurPage()->Bands().size(), 1);
  EXPECT_EQ(S(AvailableCodes(b)), "0,1,2,5");
  // back in band-code order with their blanks
  QStringList available;
  for (const auto &a : b.Available())
    available << a.Caption;
  // Ten of the eleven captions: the page footer is missing because it is still in the report.
  EXPECT_EQ(S(available.join(',')), "Report title,Report summary,Page header,Master header,"
                                    "Master data,Master footer,Detail data,Subdetail data,"
                                    "Group header,Group footer");
  // without a query on the master band nothing is asked
  b.Questions.clear();
  // Master data comes back without its former query, so this second removal has dependants but no
  // query to lose.
  b.MoveBandsToReport({bkMasterData}, false);
  b.MoveBandsToReport({bkDetailData}, false);
  EXPECT_TRUE(b.MoveBandsToAvailable({}, true));
  EXPECT_TRUE(b.Questions.isEmpty());
  EXPECT_TRUE(b.ReportBands().isEmpty());
}

TEST(ReportBandBuilder, EditBandLaysOutOneMemoAndOneCaptionPerField) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT a, b, c FROM t", {{"a", "b", "c"}, {}});
  b.Results.insert("SELECT x, y FROM u", {{"x", "y"}, {}});
  b.MoveBandsToReport({bkMasterData}, false);
  b.MoveBandsToReport({bkHeader}, false);
  // A band that is not in the report cannot be edited, while master data can be as soon as it is
  // added, even before it has a query.
  EXPECT_FALSE(b.CanEditBand(bkDetailData));
  ASSERT_TRUE(b.CanEditBand(bkMasterData));

  // Cancel in the query builder: no memos, the components made so far stay
  b.Accept = false;
  EXPECT_FALSE(b.EditBand(bkMasterData));
  EXPECT_TRUE(MemoTags(b.FindBand(bkMasterData)).isEmpty());
  ASSERT_NE(b.FindDatabaseComponent(), nullptr);
  // The tag is -1, which is none of the band codes; those start at 0.
  EXPECT_EQ(b.FindDatabaseComponent()->Tag(), -1);
  EXPECT_EQ(S(report.ScriptText()), " BRNRDatabase_1.Connected:=True;");
  EXPECT_TRUE(report.ConnectOnStart());

  b.Accept = true;
  b.NextText = "SELECT a, b, c FROM t";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  EXPECT_TRUE(b.HasQuery(bkMasterData));
  TReportBand *master = b.FindBand(bkMasterData);
  // After one cancelled and one accepted edit the band still uses the first query made, since a
  // newer one would carry a higher number.
  EXPECT_EQ(S(master->DataSetName()), "BRNRQuery_1");
  // A tag is the band's code followed by the memo's place among the fields: 5 is master data, 4 is
  // the header.
  EXPECT_EQ(S(MemoTags(master).join(',')), "5First,5Middle,5Last");
  EXPECT_EQ(S(MemoTexts(master).join(',')),
            "[BRNRQuery_1.\"a\"],[BRNRQuery_1.\"b\"],[BRNRQuery_1.\"c\"]");
  EXPECT_EQ(S(MemoTags(b.FindBand(bkHeader)).join(',')), "4First,4Middle,4Last");
  EXPECT_EQ(S(MemoTexts(b.FindBand(bkHeader)).join(',')), "a,b,c");
  // side by side over the printable width: (210 - 10 - 10) mm
  QList<double> lefts;
  for (TReportComponent *c : master->Objects())
    lefts << c->Left();
  // 190 * 3.77953 is 718.11, rounded to 718; a third of that is 239.33, cut to 239. The memos
  // therefore start at 10, 249 and 488. All are whole numbers, so comparing doubles exactly is
  // fine.
  const double width = std::trunc(std::round(190 * 3.77953) / 3);
  EXPECT_EQ(lefts, (QList<double>{10, 10 + width, 10 + 2 * width}));
  EXPECT_EQ(master->Objects()[0]->Width(), width);
  EXPECT_EQ(report.DataPage()->Components().size(), 2);

  // another text replaces the memos and captions
  b.NextText = "SELECT x, y FROM u";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  EXPECT_EQ(S(MemoTexts(master).join(',')), "[BRNRQuery_1.\"x\"],[BRNRQuery_1.\"y\"]");
  // Two fields leave no Middle, only First and Last.
  EXPECT_EQ(S(MemoTags(master).join(',')), "5First,5Last");
  EXPECT_EQ(S(MemoTexts(b.FindBand(bkHeader)).join(',')), "x,y");
  // the same text again: still one set
  ASSERT_TRUE(b.EditBand(bkMasterData));
  EXPECT_EQ(MemoTexts(master).size(), 2);
  EXPECT_EQ(report.DataPage()->Components().size(), 2);
  // Four edits have run by now and the connect line is still there once, so it is not appended per
  // edit.
  EXPECT_EQ(S(report.ScriptText()), " BRNRDatabase_1.Connected:=True;");

  // a header added afterwards gets the captions at once
  b.MoveBandsToAvailable({bkHeader}, false);
  b.MoveBandsToReport({bkHeader}, false);
  EXPECT_EQ(S(MemoTexts(b.FindBand(bkHeader)).join(',')), "x,y");
}

TEST(ReportBandBuilder, AQueryWithoutFieldsLaysOutNothingAndSaysSo) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("DO 1", {{}, {}});
  b.MoveBandsToReport({bkMasterData}, false);
  b.NextText = "DO 1";
  // The edit still counts as done and returns true; the missing fields are reported through a
  // message instead.
  ASSERT_TRUE(b.EditBand(bkMasterData));
  EXPECT_TRUE(MemoTags(b.FindBand(bkMasterData)).isEmpty());
  ASSERT_EQ(b.Messages.size(), 1);
  EXPECT_TRUE(b.Messages[0].contains("no fields")) << S(b.Messages[0]);
}

TEST(ReportBandBuilder, ClearingTheMasterQueryClearsTheQueriesThatHangOnIt) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT m", {{"m"}, {}});
  b.Results.insert("SELECT d", {{"d"}, {}});
  b.MoveBandsToReport({bkMasterData}, false);
  // Detail data gets a query of its own below, so clearing the master has something dependent to
  // take along.
  b.MoveBandsToReport({bkDetailData}, false);
  b.NextText = "SELECT m";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  b.NextText = "SELECT d";
  ASSERT_TRUE(b.EditBand(bkDetailData));
  ASSERT_NE(b.FindQuery(bkDetailData), nullptr);
  EXPECT_EQ(b.FindQuery(bkDetailData)->Left(), 2 * 28);

  b.NextText = "";
  b.Answer = false;
  // With No the edit reports false and the detail query survives, so the question comes before
  // anything is cleared.
  EXPECT_FALSE(b.EditBand(bkMasterData));
  EXPECT_TRUE(b.HasQuery(bkDetailData));
  b.Answer = true;
  ASSERT_TRUE(b.EditBand(bkMasterData));
  // With Yes both queries and the detail memos go. The bands themselves stay in the report, with
  // master data marked as cleared.
  EXPECT_EQ(b.FindQuery(bkMasterData), nullptr);
  EXPECT_EQ(b.FindQuery(bkDetailData), nullptr);
  EXPECT_TRUE(MemoTags(b.FindBand(bkDetailData)).isEmpty());
  EXPECT_EQ(b.ReportBands()[b.IndexOfReportBand(bkMasterData)].State,
            TReportBandBuilder::qsCleared);
  // Detail data is still in the report, but it cannot be edited while the master band above it has
  // no query.
  EXPECT_FALSE(b.CanEditBand(bkDetailData));
}

TEST(ReportBandBuilder, FieldNamesWithQuotesAndBracketsPrintTheirValues) {
  TReport report;
  TTestBuilder b(&report);
  // Holds a double quote and both brackets, the very characters that delimit a field reference in
  // a memo.
  const QString odd = QStringLiteral("say \"hi\"] [x]");
  b.Results.insert("SELECT odd", {{odd, "plain"}, {{"alpha value", "p1"}, {"second value", "p2"}}});
  b.MoveBandsToReport({bkMasterData}, false);
  b.MoveBandsToReport({bkHeader}, false);
  b.NextText = "SELECT odd";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  // Inside the quoted name each quote is doubled, so "hi" becomes ""hi"", while the brackets stay
  // as they are. The PDF check below shows that the reference still finds its field.
  EXPECT_EQ(S(MemoTexts(b.FindBand(bkMasterData))[0]), "[BRNRQuery_1.\"say \"\"hi\"\"] [x]\"]");
  ASSERT_TRUE(report.PrepareReport()) << S(report.Error());
  QTemporaryDir dir;
  const QString file = dir.filePath("odd.pdf");
  report.ExportToPdf(file);
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains("alpha value")) << S(text);
  EXPECT_TRUE(text.contains("second value")) << S(text);
  EXPECT_TRUE(text.contains("p2")) << S(text);
  // the caption prints the name as it stands
  EXPECT_TRUE(text.contains("say \"hi\"] [x]")) << S(text);
}

TEST(ReportBandBuilder, StylesChangeTheMemosOfTheLowestDataBandAndItsHeader) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT 3", {{"a", "b", "c"}, {}});
  b.MoveBandsToReport({bkMasterData}, false);
  b.MoveBandsToReport({bkHeader}, false);
  b.MoveBandsToReport({bkReportTitle}, false);
  b.NextText = "SELECT 3";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  // A memo outside the data band and its header, there to show that styles leave such memos alone.
  auto *title = b.AddBandMemo("Title", 0, b.FindBand(bkReportTitle), -1);
  EXPECT_EQ(title->Width(), 96);
  // in the order of the page's objects: the data band's three, then the header's
  QList<TReportMemoView *> memos;
  for (TReportMemoView *m : b.CurPage()->findChildren<TReportMemoView *>())
    if (m != title)
      memos << m;
  ASSERT_EQ(memos.size(), 6);
  EXPECT_EQ(S(memos[0]->TagStr()), "5First");
  EXPECT_EQ(S(memos[3]->TagStr()), "4First");

  // Both helpers read the memos afresh at each call. A memo without a fill has an invalid colour,
  // shown as "none".
  auto fills = [&] {
    QStringList out;
    for (TReportMemoView *m : memos)
      out << (m->Color().isValid() ? m->Color().name() : QStringLiteral("none"));
    return out.join(',');
  };
  auto frames = [&] {
    QStringList out;
    for (TReportMemoView *m : memos)
      out << QString::number(m->FrameTyp());
    return out.join(',');
  };
  b.ApplyReportStyle(rsVerticalStrip);
  // The alternation runs on through all six memos and does not restart at the header: the data
  // band gets fill, none, fill and the header none, fill, none.
  EXPECT_EQ(S(fills()), "#c0c0c0,none,#c0c0c0,none,#c0c0c0,none");
  b.ApplyReportStyle(rsVertical);
  EXPECT_EQ(S(fills()), "none,none,none,none,none,none");
  // Here the count does restart per band: the last memo of each band has 3, which is 2 with bit 1
  // added. Going back to all "none" above shows that a style first removes what the previous one
  // set.
  EXPECT_EQ(S(frames()), "2,2,3,2,2,3");
  b.ApplyReportStyle(rsHorizontal);
  EXPECT_EQ(S(frames()), "4,4,4,4,4,4");
  b.ApplyReportStyle(rsGrid);
  EXPECT_EQ(S(frames()), "15,15,15,15,15,15");
  b.ApplyReportStyle(rsHorizontalStrip);
  EXPECT_EQ(S(frames()), "0,0,0,0,0,0");
  // Index 4 is the second memo of the header, so the header gets the condition as well as the data
  // band.
  EXPECT_EQ(S(memos[4]->HighlightCondition()), "<Line#> MOD 2 = 0");
  EXPECT_EQ(S(memos[4]->HighlightColor().name()), "#c0c0c0");
  b.ApplyReportStyle(rsSimple);
  EXPECT_FALSE(memos[4]->HighlightColor().isValid());
  // the title is not a column
  EXPECT_EQ(title->FrameTyp(), 0);
  EXPECT_EQ(b.Style(), rsSimple);
}

TEST(ReportBandBuilder, PageOptionsShowFiveEighteenthsAndApplyTheInverse) {
  TReport report;
  TTestBuilder b(&report);
  // With true the options are the defaults; with false, further down, they are read back from the
  // page.
  TReportPageOptions o = b.InitPageOptions(true);
  EXPECT_EQ(S(ReportPaperSizes()[o.PaperIndex].Caption), "A4 210 x 297 mm");
  EXPECT_EQ(ReportPaperSizes().size(), 26);
  // A margin of 10 mm is shown as 10 * 5 / 18 = 2.778.
  EXPECT_EQ(S(o.LeftMargin), "2.778");
  EXPECT_EQ(S(o.BottomMargin), "2.778");
  EXPECT_EQ(S(o.ColumnGap), "0");
  EXPECT_EQ(S(o.ColumnCount), "0");
  EXPECT_EQ(S(o.PaperWidth), "");
  EXPECT_TRUE(o.Stretch);
  EXPECT_FALSE(o.TwoPass);

  b.MoveBandsToReport({bkMasterData}, false);
  struct Case {
    const char *left, *top, *gap;
    double expectLeft, expectTop, expectGap;
  };
  // Applying multiplies by 18 / 5 and rounds to whole millimetres: 2.778 gives 10.0008 and so 10,
  // 5 gives 18, 1 gives 3.6 and so 4. In the last row the top margin is a good number and still
  // becomes 0, because one bad margin resets both; the gap is handled apart and is applied.
  const QList<Case> cases = {{"2.778", "5", "1", 10, 18, 4},
                             {"0", "27.78", "0", 0, 100, 0},
                             {"x", "5", "1", 0, 0, 4}}; // a field that is no number: margins 0
  for (const Case &c : cases) {
    o.LeftMargin = c.left;
    o.TopMargin = c.top;
    o.ColumnGap = c.gap;
    ASSERT_TRUE(b.ApplyPageOptions(o));
    EXPECT_EQ(b.CurPage()->LeftMargin(), c.expectLeft) << c.left;
    EXPECT_EQ(b.CurPage()->TopMargin(), c.expectTop) << c.top;
    EXPECT_EQ(b.CurPage()->ColumnGap(), c.expectGap) << c.gap;
  }
  // shown again from the page
  o.LeftMargin = "5";
  ASSERT_TRUE(b.ApplyPageOptions(o));
  const TReportPageOptions shown = b.InitPageOptions(false);
  EXPECT_EQ(S(shown.LeftMargin), "5");
  // Left over from the last case, where TopMargin was "5"; with a valid left margin it is now
  // applied as 18 mm and shown as 5 again.
  EXPECT_EQ(S(shown.TopMargin), "5");
  // The gap does not come back as the "1" that was entered, because the page keeps the rounded 4
  // mm: 4 * 5 / 18 = 1.111.
  EXPECT_EQ(S(shown.ColumnGap), "1.111"); // 4 mm

  // paper: Letter landscape, custom sizes, a custom size that is no number
  o.PaperIndex = ReportPaperIndex(1);
  o.Landscape = true;
  ASSERT_TRUE(b.ApplyPageOptions(o));
  EXPECT_EQ(b.CurPage()->PaperSize(), 1);
  EXPECT_TRUE(b.CurPage()->Landscape());
  EXPECT_GT(b.CurPage()->PaperWidth(), b.CurPage()->PaperHeight());
  o.Landscape = false;
  o.PaperIndex = ReportPaperIndex(256);
  o.PaperWidth = "100";
  o.PaperHeight = "150";
  ASSERT_TRUE(b.ApplyPageOptions(o));
  EXPECT_EQ(b.CurPage()->PaperSize(), 256);
  // Paper sizes are taken as entered, without the 18 / 5 factor used for margins.
  EXPECT_EQ(b.CurPage()->PaperWidth(), 100);
  EXPECT_EQ(b.CurPage()->PaperHeight(), 150);
  EXPECT_EQ(S(b.InitPageOptions(false).PaperWidth), "100");
  o.PaperWidth = "wide";
  ASSERT_TRUE(b.ApplyPageOptions(o));
  // A bad paper width falls back to paper size 9 and the call still succeeds, unlike the bad
  // column count below, which throws.
  EXPECT_EQ(b.CurPage()->PaperSize(), 9);

  // a column count that is no number stops before anything changes
  o.ColumnCount = "two";
  o.TopMargin = "10";
  EXPECT_THROW(b.ApplyPageOptions(o), EConvertError);
  // A top margin of "10" would have become 36; the old 18 shows that the column count is parsed
  // before the page is touched.
  EXPECT_EQ(b.CurPage()->TopMargin(), 18);
}

TEST(ReportBandBuilder, PageNumberingAddsTheFooterLineOnlyWithTwoPasses) {
  TReport report;
  TTestBuilder b(&report);
  TReportPageOptions o = b.InitPageOptions(true);
  b.MoveBandsToReport({bkMasterData}, false);
  o.PageNumbering = true;
  o.TwoPass = false;
  ASSERT_TRUE(b.ApplyPageOptions(o));
  // The line names the total number of pages, which is known only after a first pass, so a
  // single-pass report gets no footer.
  EXPECT_FALSE(b.HasReportBand(bkPageFooter));
  o.TwoPass = true;
  ASSERT_TRUE(b.ApplyPageOptions(o));
  EXPECT_TRUE(report.TwoPass());
  ASSERT_TRUE(b.HasReportBand(bkPageFooter));
  EXPECT_EQ(S(MemoTexts(b.FindBand(bkPageFooter)).join(',')), "page [page#] from [totalpages]");
  // once
  ASSERT_TRUE(b.ApplyPageOptions(o));
  // Applying the same options again must not add a second line to the footer that is already
  // there.
  EXPECT_EQ(MemoTexts(b.FindBand(bkPageFooter)).size(), 1);
  ASSERT_TRUE(report.PrepareReport()) << S(report.Error());
  QTemporaryDir dir;
  report.ExportToPdf(dir.filePath("n.pdf"));
  EXPECT_TRUE(PdfText(dir.filePath("n.pdf")).contains("page 1 from 1"));
}

TEST(ReportBandBuilder, AColumnCountLaysTheDataMemosOutAgainInColumns) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT 2", {{"a", "b"}, {}});
  TReportPageOptions o = b.InitPageOptions(true);
  b.MoveBandsToReport({bkMasterData}, false);
  b.NextText = "SELECT 2";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  o.ColumnCount = "2";
  o.ColumnGap = "0";
  ASSERT_TRUE(b.ApplyPageOptions(o));
  // Fetched after the options are applied, so that the list holds the memos of the new layout.
  const QList<TReportComponent *> memos = b.FindBand(bkMasterData)->Objects();
  ASSERT_EQ(memos.size(), 2);
  // the two fields share the first column of 95 mm (the band starts at
  // the margin)
  EXPECT_DOUBLE_EQ(memos[0]->Left(), 0);
  // Two columns without a gap halve the 190 mm to 95, and two fields halve that to 47.5. These
  // widths are not cut to whole units as in the plain layout, hence the comparison with a
  // tolerance.
  EXPECT_DOUBLE_EQ(memos[0]->Width(), 47.5 * 3.77953);
  EXPECT_DOUBLE_EQ(memos[1]->Left(), 47.5 * 3.77953);
  EXPECT_DOUBLE_EQ(memos[1]->Width(), 47.5 * 3.77953);
  EXPECT_EQ(b.CurPage()->Columns(), 2);
}

TEST(ReportBandBuilder, ABuiltReportPrintsItsRowsInOrder) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT name, price FROM goods",
                   {{"name", "price"}, {{"tea", "3.50"}, {"mocha", "4.20"}, {"cocoa", "2.10"}}});
  b.InitPageOptions(true);
  b.MoveBandsToReport({}, true);
  // The header cannot come with the five bands of the call before, as it becomes available only
  // once master data is in the report.
  b.MoveBandsToReport({bkHeader}, false);
  b.NextText = "SELECT name, price FROM goods";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  b.ApplyReportStyle(rsGrid);
  ASSERT_TRUE(report.PrepareReport()) << S(report.Error());
  QTemporaryDir dir;
  report.ExportToPdf(dir.filePath("r.pdf"));
  const QString text = PdfText(dir.filePath("r.pdf"));
  for (const char *part : {"name", "price", "tea", "3.50", "mocha", "cocoa", "2.10"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << S(text);
  // indexOf() gives -1 for missing text, which would pass as "earlier"; the loop above has already
  // checked that these words are there.
  EXPECT_LT(text.indexOf("tea"), text.indexOf("mocha"));
  EXPECT_LT(text.indexOf("mocha"), text.indexOf("cocoa"));
}

TEST(ReportBandBuilder, AGroupHeaderTakesAConditionOverTheMasterFieldsAndOrdersTheMaster) {
  TReport report;
  TTestBuilder b(&report);
  b.Results.insert("SELECT kind, name FROM goods\nORDER BY name",
                   {{"kind", "name"}, {{"tea", "green"}, {"tea", "black"}, {"cocoa", "dark"}}});
  b.MoveBandsToReport({bkMasterData}, false);
  b.MoveBandsToReport({bkGroupHeader}, false);
  // The condition is chosen from the master's fields, so the group header cannot be edited until
  // the master band has a query.
  EXPECT_FALSE(b.CanEditBand(bkGroupHeader));
  b.NextText = "SELECT kind, name FROM goods\nORDER BY name";
  ASSERT_TRUE(b.EditBand(bkMasterData));
  ASSERT_TRUE(b.CanEditBand(bkGroupHeader));
  TReportDataComponent *master = b.FindQuery(bkMasterData);
  TReportBand *group = b.FindBand(bkGroupHeader);

  // The steps run in order on one builder: Kept and Sql are the state after the step, and Messages
  // is the running total. The first step puts `kind` in front of the existing ORDER BY, and
  // repeating it changes nothing. The four bad conditions each add one message and leave the
  // previous condition in place. Removing the condition does not take the ordering out of the SQL.
  struct Step {
    const char *Name;
    QString Condition;
    bool Changed;
    QString Kept;
    QString Sql;
    int Messages;
  } steps[] = {
      {"a field of the master", "[BRNRQuery_1.\"kind\"]", true, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 0},
      {"the same field again", "[BRNRQuery_1.\"kind\"]", false, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 0},
      {"an unknown field", "[BRNRQuery_1.\"colour\"]", false, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 1},
      {"an unknown query", "[Nowhere.\"kind\"]", false, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 2},
      {"no reference at all", "kind", false, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 3},
      {"an open bracket", "[BRNRQuery_1.\"kind\"] [x", false, "[BRNRQuery_1.\"kind\"]",
       "SELECT kind, name FROM goods\nORDER BY `kind`, name", 4},
      {"removed", "", true, "", "SELECT kind, name FROM goods\nORDER BY `kind`, name", 4},
  };
  for (const Step &st : steps) {
    b.NextCondition = st.Condition;
    EXPECT_EQ(b.EditBand(bkGroupHeader), st.Changed) << st.Name;
    EXPECT_EQ(S(group->Condition()), S(st.Kept)) << st.Name;
    EXPECT_EQ(S(master->SQL()), S(st.Sql)) << st.Name;
    EXPECT_EQ(b.Messages.size(), st.Messages) << st.Name;
    // The band shows its condition in a single memo, which goes when the condition goes.
    EXPECT_EQ(MemoTexts(group), st.Kept.isEmpty() ? QStringList() : QStringList({st.Kept}))
        << st.Name;
  }
  EXPECT_EQ(S(b.Messages.value(0)), "Erroneous group condition!");
  EXPECT_EQ(S(b.Offered.value(0)), "BRNRQuery_1:kind,name:");
  EXPECT_EQ(b.ReportBands()[b.IndexOfReportBand(bkGroupHeader)].State,
            TReportBandBuilder::qsCleared);
  // cancelled: nothing changes
  b.NextCondition = "[BRNRQuery_1.\"name\"]";
  b.Accept = false;
  EXPECT_FALSE(b.EditBand(bkGroupHeader));
  EXPECT_EQ(S(group->Condition()), "");
}

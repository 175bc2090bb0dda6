// The print page: the grid report cut into pages, its preview's commands by
// the page count, the zoom box, printing to a file (read back by pdftotext),
// Esc during a build and during a print, and the kept page settings.

#include "tests/dataview/DataViewTestSupport.h"

#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/MyAppSettings.h"
#include "tests/support/Screenshots.h"
#include "tests/support/FileSizeLimit.h"
#include "appcore/ToolOptions.h"
#include "dataview/DataPrintReport.h"
#include "dataview/DataPrnPrvw.h"
#include "dataview/GridSummaryF.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QComboBox>
#include <QScopeGuard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QFile>

#include <optional>
#include <malloc.h>
#include <QToolBar>
#include <QToolButton>

using namespace dataview_test;

namespace {

QString PdfText(const QString &pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!text.waitForFinished(30000))
    return QString();
  return QString::fromUtf8(text.readAllStandardOutput());
}

// The preview prints into the PDF file from now on.
void PrintInto(TfmDataPrnPrvw *preview, const QString &pdf) {
  preview->PreparePrinter = [pdf](QPrinter &printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  };
}

// Print pressed, into the PDF file: the text it holds.
QString PrintedText(TfmDataPrnPrvw *preview, const QString &pdf) {
  PrintInto(preview, pdf);
  preview->Action(QStringLiteral("aPrint"))->trigger();
  return PdfText(pdf);
}

int PdfPages(const QString &pdf) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished(30000);
  for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
    if (line.startsWith(QStringLiteral("Pages:")))
      return line.mid(6).trimmed().toInt();
  return -1;
}

// A report of a few columns and the given number of rows.
void BuildRows(TDataPrintReport &report, int rows, QList<TDataPrintColumn> columns = {}) {
  if (columns.isEmpty())
    columns = {{QStringLiteral("id"), 60, Qt::AlignRight}, {QStringLiteral("name"), 200}};
  report.Build(
      columns, rows,
      [](int row, int column) {
        return column == 0 ? QString::number(row + 1) : QStringLiteral("name %1").arg(row + 1);
      },
      nullptr);
}

// Rows that fill exactly the given number of pages less a few.
int RowsForPages(const TDataPrintReport &report, int pages) {
  return report.RowsPerPage(true) + (pages - 1) * report.RowsPerPage(false) - 3;
}

void SaveShot(QWidget *w, const char *name) {
  tessaly::test::SaveScreenshots(w, QLatin1String(name));
}

void PressKey(QWidget *w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(DataPrintReport, PageNumbersInEachFormat) {
  struct Case {
    int number, format;
    const char *text;
  } cases[] = {{1, 0, "1"},  {12, 0, "12"}, {1, 1, "a"},    {27, 1, "aa"},       {3, 2, "C"},
               {4, 3, "iv"}, {9, 3, "ix"},  {14, 4, "XIV"}, {1994, 4, "MCMXCIV"}};
  for (const Case &c : cases)
    EXPECT_EQ(S(FormatPageNumber(c.number, c.format)), c.text) << c.number << " " << c.format;
}

TEST(DataPrintReport, RowsRunDownThePagesAndWideColumnsContinueBeside) {
  TDataPrintReport report;
  BuildRows(report, 0);
  EXPECT_EQ(report.PageCount(), 1) << "an empty grid still prints its header";
  BuildRows(report, report.RowsPerPage(true));
  EXPECT_EQ(report.PageCount(), 1);
  BuildRows(report, report.RowsPerPage(true) + 1);
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_EQ(report.PageRowCount(), 2);

  // Three columns of 400 pixels (300 points) on an A4 page with 12 mm
  // margins (about 527 points): one column a page across.
  QList<TDataPrintColumn> wide;
  for (const char *name : {"a", "b", "c"})
    wide << TDataPrintColumn{QLatin1String(name), 400, Qt::AlignLeft};
  BuildRows(report, 10, wide);
  EXPECT_EQ(report.PageColumnCount(), 3);
  EXPECT_EQ(report.PageCount(), 3);
  TDataPrintSettings s = report.Settings();
  s.ShrinkToPageWidth = true;
  report.SetSettings(s);
  EXPECT_EQ(report.PageColumnCount(), 1) << "shrunk to the page width";
  EXPECT_EQ(report.PageCount(), 1);

  // A title takes room on the first page only.
  s.ShrinkToPageWidth = false;
  report.SetSettings(s);
  const int plain = report.RowsPerPage(true);
  s.Title = QStringLiteral("Cities");
  report.SetSettings(s);
  EXPECT_LT(report.RowsPerPage(true), plain);
  EXPECT_EQ(report.RowsPerPage(false), plain);
}

TEST(DataPrintPreview, TheCommandsFollowThePageCount) {
  TfmDataPrnPrvw preview;
  QToolBar bar;
  preview.CreateBarControls(&bar);
  preview.resize(800, 600);
  auto enabled = [&](const char *name) { return preview.Action(QLatin1String(name))->isEnabled(); };

  BuildRows(preview.Report(), 5);
  preview.InitContent();
  ASSERT_EQ(preview.Report().PageCount(), 1);
  EXPECT_FALSE(enabled("aTwoPage"));
  EXPECT_FALSE(enabled("aFourPage"));
  for (const char *name : {"aGotoFirstPage", "aGotoPrevPage", "aGotoNextPage", "aGotoLastPage"})
    EXPECT_FALSE(enabled(name)) << name;
  EXPECT_FALSE(preview.ActivePageEdit()->isEnabled());
  EXPECT_EQ(preview.ActivePageEdit()->value(), -1);
  EXPECT_TRUE(enabled("aPrint"));

  BuildRows(preview.Report(), RowsForPages(preview.Report(), 3));
  preview.InitContent();
  ASSERT_EQ(preview.Report().PageCount(), 3);
  EXPECT_TRUE(enabled("aTwoPage"));
  EXPECT_FALSE(enabled("aFourPage"));
  EXPECT_FALSE(enabled("aGotoPrevPage"));
  EXPECT_TRUE(enabled("aGotoNextPage"));
  preview.Action(QStringLiteral("aGotoLastPage"))->trigger();
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(preview.ActivePageEdit()->value(), 3);
  EXPECT_FALSE(enabled("aGotoNextPage"));
  EXPECT_TRUE(enabled("aGotoFirstPage"));
  preview.ActivePageEdit()->setValue(2);
  EXPECT_EQ(preview.CurrentPage(), 1);

  // What has no counterpart here stays hidden.
  for (const char *name :
       {"aReportDesigner", "aFileLoad", "aFileSave", "aPageBackground", "aFormatAutoText", "aHelp"})
    EXPECT_FALSE(preview.Action(QLatin1String(name))->isVisible()) << name;
}

// A bar narrower than its items keeps every one in reach through its
// overflow menu: the zoom box and the page edit as boxes of their own there,
// a button with a drop-down as a sub-menu. At its full width the bar shows
// them all itself, as before.
TEST(DataPrintPreview, ANarrowBarKeepsTheZoomBoxAndThePageEditInReach) {
  QWidget host;
  host.resize(1200, 600);
  auto *bar = new QToolBar(&host);
  TfmDataPrnPrvw preview(&host);
  preview.setGeometry(0, 60, 1200, 540);
  preview.CreateBarControls(bar);
  BuildRows(preview.Report(), RowsForPages(preview.Report(), 3));
  preview.InitContent();
  ASSERT_EQ(preview.Report().PageCount(), 3);
  host.show();
  auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_TRUE(extension);
  auto layOut = [bar](int width) {
    bar->resize(width, bar->sizeHint().height());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };

  layOut(bar->sizeHint().width());
  EXPECT_FALSE(extension->isVisible());
  EXPECT_EQ(preview.ZoomCombo()->parentWidget(), bar);
  EXPECT_TRUE(preview.ZoomCombo()->isVisible());
  EXPECT_TRUE(preview.ActivePageEdit()->isVisible());
  EXPECT_EQ(preview.ZoomCombo()->width(), 80);
  EXPECT_EQ(preview.ActivePageEdit()->width(), 60);
  for (const char *name : {"bbPageSetup", "bbPercent100"}) {
    auto *b = bar->findChild<QToolButton *>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    EXPECT_TRUE(b->isVisible()) << name;
    EXPECT_EQ(b->popupMode(), QToolButton::MenuButtonPopup) << name;
  }

  layOut(160);
  ASSERT_TRUE(extension->isVisible());
  EXPECT_FALSE(preview.ZoomCombo()->isVisible());
  EXPECT_FALSE(preview.ActivePageEdit()->isVisible());
  QMenu *overflow = extension->menu();
  ASSERT_TRUE(overflow);
  // Used as a user does: the menu opened by a click on the bar's extension.
  QStringList subMenus;
  bool reached = false;
  QTimer::singleShot(0, &host, [&] {
    const auto close = qScopeGuard([&] { overflow->close(); });
    QComboBox *zoom = nullptr;
    QSpinBox *page = nullptr;
    for (QComboBox *box : overflow->findChildren<QComboBox *>())
      if (box->isVisible())
        zoom = box;
    for (QSpinBox *edit : overflow->findChildren<QSpinBox *>())
      if (edit->isVisible())
        page = edit;
    for (QAction *a : overflow->actions())
      if (a->menu())
        for (QAction *sub : a->menu()->actions())
          if (!sub->isSeparator())
            subMenus << a->text() + QStringLiteral(" > ") + sub->text();
    if (!zoom || !page)
      return;
    reached = true;
    tessaly::test::SaveScreenshots(&host, QStringLiteral("data-print-narrow-bar"));
    tessaly::test::SaveScreenshots(overflow, QStringLiteral("data-print-narrow-bar-overflow"));
    EXPECT_EQ(S(zoom->currentText()), "100%");
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), QStringLiteral("50"));
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(preview.ZoomFactor(), 50);
    EXPECT_EQ(S(zoom->currentText()), "50%");
    EXPECT_EQ(page->value(), 1);
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(preview.CurrentPage(), 1);
    // The page edit of the menu follows the commands.
    preview.Action(QStringLiteral("aGotoLastPage"))->trigger();
    EXPECT_EQ(page->value(), 3);
  });
  QTest::mouseClick(extension, Qt::LeftButton);
  EXPECT_TRUE(reached) << "no zoom box or page edit in the overflow menu";
  EXPECT_EQ(preview.ZoomFactor(), 50);
  EXPECT_EQ(S(preview.ZoomCombo()->currentText()), "50%");
  EXPECT_EQ(preview.ActivePageEdit()->value(), 3);
  EXPECT_TRUE(subMenus.contains(QStringLiteral("Page Setup > Page Setup"))) << S(subMenus.join(", "));
  EXPECT_TRUE(subMenus.contains(QStringLiteral("Page Setup > Page Numbering ...")));
  EXPECT_TRUE(subMenus.contains(QStringLiteral("Zoom 100% > Setup Zoom...")));

  // Wide again, the boxes are the bar's; taken off, they go back to the
  // preview.
  layOut(bar->sizeHint().width());
  EXPECT_TRUE(preview.ZoomCombo()->isVisible());
  EXPECT_EQ(S(preview.ZoomCombo()->currentText()), "50%");
  preview.FreeBarItems();
  ASSERT_TRUE(preview.ZoomCombo());
  EXPECT_EQ(preview.ZoomCombo()->parentWidget(), &preview);
  EXPECT_TRUE(bar->actions().isEmpty());
  preview.CreateBarControls(bar);
  EXPECT_EQ(preview.ZoomCombo()->parentWidget(), bar);
}

TEST(DataPrintPreview, TheZoomBoxTakesTypedFactorsAndModes) {
  TfmDataPrnPrvw preview;
  QToolBar bar;
  preview.CreateBarControls(&bar);
  preview.resize(900, 700);
  preview.show();
  BuildRows(preview.Report(), 300);
  preview.InitContent();
  QLineEdit *edit = preview.ZoomCombo()->lineEdit();
  struct Case {
    const char *typed, *shown;
    int factor;
  } cases[] = {{"150", "150%", 150},
               {"75%", "75%", 75},
               {"900", "500%", 500},
               {"abc", "500%", 500},
               {"1", "10%", 10}};
  for (const Case &c : cases) {
    edit->setText(QLatin1String(c.typed));
    PressKey(edit, Qt::Key_Return);
    EXPECT_EQ(S(preview.ZoomCombo()->currentText()), c.shown) << c.typed;
    EXPECT_EQ(preview.ZoomFactor(), c.factor) << c.typed;
  }
  // The modes: whole pages two by one fit two pages beside each other.
  preview.Action(QStringLiteral("aTwoPage"))->trigger();
  EXPECT_EQ(preview.ZoomMode(), TfmDataPrnPrvw::zmWholePages);
  EXPECT_EQ(preview.ZoomColumns(), 2);
  const QRect first = preview.PageView()->PageRect(0), second = preview.PageView()->PageRect(1);
  EXPECT_EQ(first.top(), second.top());
  EXPECT_LT(first.right(), second.left());
  EXPECT_TRUE(preview.ZoomCombo()->currentText().endsWith(QLatin1Char('%')));
  edit->setText(QStringLiteral("Page Width"));
  PressKey(edit, Qt::Key_Return);
  EXPECT_EQ(preview.ZoomMode(), TfmDataPrnPrvw::zmPageWidth);
  SaveShot(&preview, "data-print-preview-pagewidth");
}

TEST(DataPrintPreview, APageSetupIsKeptOnlyWhenItChangedThePages) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto reset = qScopeGuard([] { SetAppSettings(nullptr); });
  TBaseReportOptions *options = GetAppSettings()->Reports();
  options->PrintDataPrinterPage()->Values()->Clear();
  options->SetSavedPrintDataOpts(TBaseReportOptions::AllPrintDataOpts());
  TfmDataPrnPrvw preview;
  BuildRows(preview.Report(), 10);
  preview.InitContent();

  preview.ExecPageSetup = [](QPageLayout &) { return true; };
  preview.PageSetupClick();
  EXPECT_EQ(options->PrintDataPrinterPage()->Values()->Count(), 0) << "nothing changed";

  preview.ExecPageSetup = [](QPageLayout &layout) {
    layout.setPageSize(QPageSize(QPageSize::Letter));
    layout.setOrientation(QPageLayout::Landscape);
    return true;
  };
  preview.PageSetupClick();
  EXPECT_EQ(options->PrintDataPrinterPage()->Values()->Values(QStringLiteral("PaperSize")),
            QString::number(int(QPageSize::Letter)));
  preview.ExecTitleDialog = [](QString &title) {
    title = QStringLiteral("Monthly cities");
    return true;
  };
  preview.TitleClick();
  preview.ExecPageNumberingDialog = [](int &format) {
    format = 4;
    return true;
  };
  preview.PageNumberingClick();

  // The next preview starts with them; a kind not kept is not read.
  TfmDataPrnPrvw next;
  EXPECT_EQ(next.Report().Settings().Layout.pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(next.Report().Settings().Layout.orientation(), QPageLayout::Landscape);
  EXPECT_EQ(S(next.Report().Settings().Title), "Monthly cities");
  EXPECT_EQ(next.Report().Settings().PageNumberFormat, 4);
  options->SetSavedPrintDataOpts(TBaseReportOptions::AllPrintDataOpts() & ~pdoReportTitle);
  TfmDataPrnPrvw without;
  EXPECT_EQ(S(without.Report().Settings().Title), "");

  // A paper of the user's own size (the page setup's Custom) comes back at
  // that size; the next preview had a page of no size, its rows one a page.
  const QPageSize own(QSizeF(100, 150), QPageSize::Millimeter);
  ASSERT_EQ(own.id(), QPageSize::Custom);
  preview.ExecPageSetup = [&](QPageLayout &layout) {
    layout.setOrientation(QPageLayout::Portrait);
    layout.setPageSize(own);
    return true;
  };
  preview.PageSetupClick();
  TfmDataPrnPrvw custom;
  const QPageLayout kept = custom.Report().Settings().Layout;
  ASSERT_TRUE(kept.isValid());
  EXPECT_TRUE(kept.pageSize().isEquivalentTo(own))
      << kept.pageSize().size(QPageSize::Millimeter).width() << " x "
      << kept.pageSize().size(QPageSize::Millimeter).height();
  BuildRows(custom.Report(), 10);
  EXPECT_EQ(custom.Report().PageCount(), preview.Report().PageCount());
}

namespace {

class GridPrintTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40), "
                        "country VARCHAR(20))"));
    Exec(QStringLiteral("INSERT INTO city SELECT seq, CONCAT('city ', seq), "
                        "IF(seq % 2, 'Norway', 'Chile') FROM seq_1_to_5000"));
    Connect();
  }
  // The whole city table (it streams) switched to the print page, whose
  // report is then built; the preview's progress bar in Progress.
  TMyDataFrame *AllCitiesOnThePrintPage(QProgressBar *&Progress) {
    Db->setProperty("SelectAll", true);
    TMyDataFrame *f = NewFrame(1);
    f->SetTableName(QStringLiteral("city"));
    f->resize(1000, 700);
    f->show();
    f->Execute();
    // Its total is known once the last row came.
    EXPECT_TRUE(WaitUntil([f] { return !f->FetchingInSteps(); }));
    EXPECT_EQ(f->RecordCount(), 5000);
    f->Pages()->SetActivePageIndex(2);
    Progress = f->PrnPreview() ? f->PrnPreview()->findChild<QProgressBar *>() : nullptr;
    return f;
  }
  // A table frame on the print page, its report built.
  TMyDataFrame *PrintPage(const QString &table) {
    TMyDataFrame *f = NewFrame(1);
    f->SetTableName(table);
    f->resize(1000, 700);
    f->show();
    f->Execute();
    EXPECT_TRUE(f->Active());
    f->Pages()->SetActivePageIndex(2);
    EXPECT_TRUE(WaitUntil([f] {
      return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
             !f->PrintDataTimer()->isActive();
    }));
    return f;
  }
};

} // namespace

TEST_F(GridPrintTest, ThePrintPageShowsTheGridAndPrintsItsHeaderAndRows) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  ASSERT_TRUE(f->PrnPreview());
  TDataPrintReport &report = f->PrnPreview()->Report();
  EXPECT_EQ(report.RowCount(), 1000) << "the rows the grid shows";
  ASSERT_GE(report.Columns().size(), 3);
  EXPECT_EQ(S(report.Columns()[0].Caption), "id");
  EXPECT_GT(report.PageCount(), 10);
  // The print bar in place of the Data and Limit bars.
  EXPECT_TRUE(f->PrintBar()->isVisible());
  EXPECT_FALSE(f->DataBar()->isVisible());
  EXPECT_FALSE(f->LimitBar()->isVisible());
  SaveShot(f, "data-print-page");

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  int jobs = 0;
  f->PrnPreview()->PreparePrinter = [&](QPrinter &printer) {
    ++jobs;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  };
  // A print asked for while the first prints does nothing.
  f->PrnPreview()->OnPrintPage = [&](int page) {
    if (page == 1)
      f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  };
  f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  EXPECT_EQ(jobs, 1);
  EXPECT_FALSE(f->PrnPreview()->Printing());
  EXPECT_EQ(PdfPages(pdf), report.PageCount());
  const QString text = PdfText(pdf);
  for (const char *expected :
       {"id", "name", "country", "city 1 ", "Norway", "Chile", "city 1000", "Page 1 of"})
    EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;

  // Back on the grid page the Data bar returns.
  f->Pages()->SetActivePageIndex(0);
  EXPECT_FALSE(f->PrintBar()->isVisible());
  EXPECT_TRUE(f->DataBar()->isVisible());
}

// A statement run again while the print page shows (the SQL editor's F9
// leaves the page as it was) gives the preview and the print its rows; the
// print page kept the pages of the result before, and printed them.
TEST_F(GridPrintTest, DataOpenedOnThePrintPageIsWhatItPrints) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  ASSERT_EQ(f->PrnPreview()->Report().RowCount(), 1000);
  f->SetSQL(QStringLiteral("SELECT id, country FROM city WHERE id > 4990"));
  f->Execute();
  ASSERT_TRUE(f->Active());
  ASSERT_EQ(f->Pages()->ActivePageIndex(), 2);
  ASSERT_TRUE(WaitUntil([f] {
    return !f->PrintDataTimer()->isActive() && !f->PrnPreview()->Building() &&
           f->PrnPreview()->Report().RowCount() == 10;
  })) << f->PrnPreview()->Report().RowCount();
  const TDataPrintReport &report = f->PrnPreview()->Report();
  ASSERT_EQ(report.Columns().size(), 2);
  EXPECT_EQ(S(report.Columns()[1].Caption), "country");
  EXPECT_EQ(S(report.LineTexts(0).value(1)), "Norway");
  EXPECT_EQ(report.PageCount(), 1);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("again.pdf"));
  const QString text = PrintedText(f->PrnPreview(), pdf);
  EXPECT_EQ(text.count(QLatin1String("Norway")), 5) << S(text);
  EXPECT_FALSE(text.contains(QLatin1String("city"))) << S(text);
}

// The printer chosen in the print dialog is the one the next print uses,
// with or without the dialog, also from the print page of another grid.
TEST_F(GridPrintTest, ThePrinterChosenInThePrintDialogStays) {
  // Other prints of this program may have left a file on the printer.
  ReportPrinter()->setOutputFileName(QString());
  ReportPrinter()->setOutputFormat(QPrinter::NativeFormat);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
  QStringList offered;
  const auto dialog = [&](QPrinter &printer) {
    offered << printer.outputFileName();
    if (offered.size() > 1)
      return false;
    // The user picks printing into a file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  f->PrnPreview()->ExecPrintDialog = dialog;
  f->PrnPreview()->Action(QStringLiteral("aPrintDialog"))->trigger();
  ASSERT_EQ(PdfPages(pdf), f->PrnPreview()->Report().PageCount());
  ASSERT_TRUE(QFile::remove(pdf));
  f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  EXPECT_EQ(PdfPages(pdf), f->PrnPreview()->Report().PageCount());
  TMyDataFrame *other = PrintPage(QStringLiteral("city"));
  other->PrnPreview()->ExecPrintDialog = dialog;
  other->PrnPreview()->Action(QStringLiteral("aPrintDialog"))->trigger();
  EXPECT_EQ(offered, QStringList({QString(), pdf}));
}

// A print into a file that a report made before (the program's printer
// keeps its file) leaves that file alone: Print Data names its own file,
// in the same folder, and proposes it in the print dialog. It wrote the
// grid over the report's PDF, without a word when printed without the
// dialog. A file Print Data printed into itself stays its file.
TEST_F(GridPrintTest, APrintAfterAReportsPrintKeepsTheReportsFile) {
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::NativeFormat);
  });
  QTemporaryDir dir;
  const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
  const QString reportPdf = dir.filePath(QStringLiteral("Monthly orders.pdf"));
  const QString dataPdf = dir.filePath(QStringLiteral("Data.pdf"));
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  const struct {
    const char *Command;
    bool Dialog;
  } cases[] = {{"aPrint", false}, {"aPrintDialog", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Command);
    QFile::remove(reportPdf);
    QFile::remove(dataPdf);
    // A report printed into its PDF from its preview.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(earlier);
    TReport report;
    TReportPage *page = report.AddPage();
    auto *band = new TReportBand(bkMasterData, page);
    band->CreateUniqueName();
    band->SetBounds(0, 0, 700, 40);
    auto *memo = new TReportMemoView(band);
    memo->CreateUniqueName();
    memo->SetBounds(0, 0, 400, 36);
    memo->SetText(QStringLiteral("Row [Line#]"));
    report.SetReportName(QStringLiteral("Monthly orders"));
    ASSERT_TRUE(report.PrepareReport());
    TReportPreview preview;
    preview.SetReport(&report);
    QTimer::singleShot(0, [] {
      auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->accept();
    });
    preview.aPrint()->trigger();
    ASSERT_EQ(PdfPages(reportPdf), 1);
    QFile written(reportPdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();

    QString offered;
    f->PrnPreview()->ExecPrintDialog = [&](QPrinter &p) {
      offered = p.outputFileName();
      return true;
    };
    f->PrnPreview()->Action(QLatin1String(c.Command))->trigger();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == bytes) << "the report's PDF was written over";
    written.close();
    EXPECT_EQ(PdfPages(dataPdf), f->PrnPreview()->Report().PageCount());
    EXPECT_EQ(offered.toStdString(), c.Dialog ? dataPdf.toStdString() : "");

    // Its own file stays the one it prints into.
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    f->PrnPreview()->ExecPrintDialog = [&](QPrinter &p) {
      p.setOutputFileName(chosen);
      return true;
    };
    f->PrnPreview()->Action(QStringLiteral("aPrintDialog"))->trigger();
    ASSERT_TRUE(QFile::remove(chosen));
    f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
    EXPECT_EQ(PdfPages(chosen), f->PrnPreview()->Report().PageCount());
  }
}

// A print that cannot start says why, and the preview is ready for the
// next one, into a file then: it had gone back to "Ready" as though the
// pages had been printed, and after a try without a printer the program's
// printer stayed busy, so that no later print could start.
TEST_F(GridPrintTest, APrintThatCannotStartSaysWhy) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  QPrinter *printer = ReportPrinter();
  const QString name = printer->printerName();
  const auto restore = qScopeGuard([&] {
    printer->setOutputFileName(QString());
    printer->setPrinterName(name);
  });
  QTemporaryDir dir;
  const QString unwritable = dir.filePath(QStringLiteral("no such folder/grid.pdf"));
  struct Case {
    const char *command;
    QString file;
    QString said;
  } cases[] = {
      // A printer name the system does not know leaves the printer without
      // one, as on a machine without printers.
      {"aPrint", QString(), QStringLiteral("There is no printer to print on")},
      {"aPrint", unwritable, QStringLiteral("Cannot write the file ") + unwritable},
      {"aPrintDialog", unwritable, QStringLiteral("Cannot write the file ") + unwritable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command + (" " + S(c.file)));
    f->PrnPreview()->PreparePrinter = [&](QPrinter &p) {
      p.setPrinterName(QStringLiteral("tessaly-no-such-printer"));
      if (!c.file.isEmpty())
        p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(c.file);
    };
    f->PrnPreview()->ExecPrintDialog = [](QPrinter &) { return true; };
    TDialogLog dialogs;
    f->PrnPreview()->Action(QLatin1String(c.command))->trigger();
    EXPECT_EQ(dialogs.Shown, QStringList{c.said});
    EXPECT_FALSE(f->PrnPreview()->Printing());
    EXPECT_EQ(S(f->PrnPreview()->StatusText()->text()), "Ready");
    EXPECT_TRUE(f->PrnPreview()->Action(QStringLiteral("aPrint"))->isEnabled());
  }
  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  f->PrnPreview()->PreparePrinter = [&](QPrinter &p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
  };
  TDialogLog dialogs;
  f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  EXPECT_EQ(dialogs.Shown, QStringList());
  EXPECT_EQ(PdfPages(pdf), f->PrnPreview()->Report().PageCount());
}

// The print dialog offers the report's pages and the page shown: pages
// asked for beyond the last are not there to ask for, where they printed a
// blank sheet, and "Current Page" prints the page shown.
TEST_F(GridPrintTest, ThePrintDialogOffersTheReportsPages) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  const int count = f->PrnPreview()->Report().PageCount();
  ASSERT_GT(count, 3);
  f->PrnPreview()->Action(QStringLiteral("aGotoNextPage"))->trigger();
  f->PrnPreview()->Action(QStringLiteral("aGotoNextPage"))->trigger();
  ASSERT_EQ(f->PrnPreview()->CurrentPage(), 2);
  QTemporaryDir dir;
  struct Case {
    const char *range;
    int from, to;
    QList<int> printed;
  } cases[] = {{"printRange", count + 10, count + 20, {count}},
               {"printRange", 2, 3, {2, 3}},
               {"printCurrentPage", 0, 0, {3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.range) + " " + std::to_string(c.from));
    const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(c.range).arg(c.from));
    // The print dialog, answered once it shows, as a user fills it in.
    QStringList seen;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      auto *dialog = qobject_cast<QPrintDialog *>(modal);
      if (!dialog) {
        if (modal)
          seen << QString::fromLatin1(modal->metaObject()->className());
        return;
      }
      answer.stop();
      auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      auto *range = dialog->findChild<QRadioButton *>(QLatin1String(c.range));
      if (!printers || !name || !range) {
        seen << QStringLiteral("a print dialog without its printer list or range");
        dialog->reject();
        return;
      }
      printers->setCurrentIndex(printers->count() - 1);
      name->setText(pdf);
      range->click();
      if (c.from > 0) {
        dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(c.to);
        dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(c.from);
      }
      dialog->accept();
    });
    answer.start();
    f->PrnPreview()->Action(QStringLiteral("aPrintDialog"))->trigger();
    EXPECT_EQ(seen, QStringList());
    QList<int> pages;
    const QRegularExpression number(QStringLiteral("Page (\\d+) of %1").arg(count));
    for (auto m = number.globalMatch(PdfText(pdf)); m.hasNext();)
      pages << m.next().captured(1).toInt();
    EXPECT_EQ(pages, c.printed);
  }
  ReportPrinter()->setOutputFileName(QString());
  ReportPrinter()->setOutputFormat(QPrinter::NativeFormat);
}

TEST_F(GridPrintTest, EscStopsAPrintAtTheNextPage) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("stopped.pdf"));
  PrintInto(f->PrnPreview(), pdf);
  QList<int> pages;
  f->PrnPreview()->OnPrintPage = [&](int page) {
    pages << page;
    if (page == 2)
      QCoreApplication::postEvent(f->PrnPreview()->PageView(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  };
  f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  EXPECT_EQ(pages, (QList<int>{0, 1, 2}));
  EXPECT_FALSE(f->PrnPreview()->Printing());
  EXPECT_TRUE(f->PrnPreview()->Action(QStringLiteral("aPrint"))->isEnabled());
}

TEST_F(GridPrintTest, EscStopsALongBuildAndThePreviewShowsWhatWasBuilt) {
  QProgressBar *progress = nullptr;
  TMyDataFrame *f = AllCitiesOnThePrintPage(progress);
  // Esc once the build has begun.
  ASSERT_TRUE(progress);
  bool sent = false;
  QObject::connect(progress, &QProgressBar::valueChanged, f, [&](int value) {
    if (value > 0 && !sent) {
      sent = true;
      QCoreApplication::postEvent(f,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      // A key typed after Esc does not take the stop back.
      QCoreApplication::postEvent(f, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    }
  });
  ASSERT_TRUE(
      WaitUntil([f] { return f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building(); }));
  EXPECT_TRUE(sent);
  EXPECT_TRUE(f->PrnPreview()->Report().Aborted());
  EXPECT_GT(f->PrnPreview()->Report().RowCount(), 0);
  EXPECT_LT(f->PrnPreview()->Report().RowCount(), 5000);
  EXPECT_GT(f->PrnPreview()->Report().PageCount(), 0);

  // Shown again, the page is built whole.
  f->Pages()->SetActivePageIndex(0);
  f->Pages()->SetActivePageIndex(2);
  ASSERT_TRUE(
      WaitUntil([f] { return !f->PrintDataTimer()->isActive() && !f->PrnPreview()->Building(); }));
  EXPECT_EQ(f->PrnPreview()->Report().RowCount(), 5000);
  EXPECT_FALSE(f->PrnPreview()->Report().Aborted());
}

// A window closed while its print page builds a long report (Ctrl+F4 on
// the SQL editor) or prints it goes, and the program stays: the build wrote
// on into the report of the preview that was gone, and the print read on
// from it, and the program died of the broken memory. Freed memory is
// overwritten here, so that a use of it fails at once.
TEST_F(GridPrintTest, AFrameClosedWhileItsReportIsBuiltOrPrintedGoesAlone) {
  mallopt(M_PERTURB, 0x5a);
  const auto unperturb = qScopeGuard([] { mallopt(M_PERTURB, 0); });
  // As a window's close deletes it: once the events go on.
  const auto closeSoon = [this](TMyDataFrame *f) {
    QTimer::singleShot(0, [this, frame = QPointer<TMyDataFrame>(f)] { Free(frame.data()); });
  };
  {
    SCOPED_TRACE("building");
    QProgressBar *progress = nullptr;
    TMyDataFrame *f = AllCitiesOnThePrintPage(progress);
    QPointer<TMyDataFrame> frame(f);
    ASSERT_TRUE(progress);
    bool closing = false;
    QObject::connect(progress, &QProgressBar::valueChanged, f, [&](int value) {
      if (value > 0 && !closing) {
        closing = true;
        closeSoon(f);
      }
    });
    ASSERT_TRUE(WaitUntil([&] { return !frame; }));
    EXPECT_TRUE(closing);
  }
  {
    SCOPED_TRACE("printing");
    TMyDataFrame *f = PrintPage(QStringLiteral("city"));
    QPointer<TMyDataFrame> frame(f);
    ASSERT_GT(f->PrnPreview()->Report().PageCount(), 3);
    QTemporaryDir dir;
    PrintInto(f->PrnPreview(), dir.filePath(QStringLiteral("grid.pdf")));
    f->PrnPreview()->OnPrintPage = [&](int page) {
      if (page == 1)
        closeSoon(f);
    };
    f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
    EXPECT_FALSE(frame);
    // The stopped print left no file, nor a part of one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
  // The program goes on: another frame prints.
  TMyDataFrame *next = PrintPage(QStringLiteral("city"));
  EXPECT_EQ(next->PrnPreview()->Report().RowCount(), 5000);
}

// A detail level prints under its master rows: each master row that has
// details is followed by the level's header line and its rows, indented.
// Rows read all at once are picked by the keys; rows read per master row
// print under the focused master row.
TEST_F(GridPrintTest, DetailLevelsPrintUnderTheirMasterRows) {
  Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, sname VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO street VALUES (1, 1, 'Main'), (2, 1, 'Side'), (3, 2, 'High')"));
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows);
    Db->setProperty("LoadAllRowsMode", allRows);
    TMyDataFrame *f = NewFrame(10);
    f->SetSQL(QStringLiteral("SELECT id, name FROM city WHERE id <= 3 ORDER BY id"));
    f->resize(1000, 700);
    f->show();
    f->Execute();
    ASSERT_TRUE(WaitUntil([f] { return f->IsResultSet(); }));
    TDataGridTableView *root = f->RootView();
    root->LoadAllRecords();
    TDataGridTableView *detail = f->AddDetailLevel(
        root->Level(), QStringLiteral("street"), true, QStringLiteral("id"),
        QStringLiteral("city_id"),
        QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY id"),
        QStringLiteral("SELECT * FROM street ORDER BY id"), QStringLiteral("street"));
    ASSERT_NE(detail, nullptr);
    root->SetFocusedRecordIndex(0);
    ASSERT_TRUE(WaitUntil([detail] { return detail->model()->rowCount() == 2; }));
    f->Pages()->SetActivePageIndex(2);
    ASSERT_TRUE(WaitUntil([f] {
      return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
             !f->PrintDataTimer()->isActive();
    }));
    const TDataPrintReport &report = f->PrnPreview()->Report();
    EXPECT_EQ(report.MasterRowCount(), 3);
    QStringList lines;
    for (int i = 0; i < report.RowCount(); ++i)
      lines << (report.LineDetail(i) < 0 ? QString()
                : report.LineIsHeader(i) ? "> "
                                         : "  ") +
                   report.LineTexts(i).join(QLatin1Char('|'));
    QStringList expected = {"1|city 1", "> id|city_id|sname", "  1|1|Main", "  2|1|Side",
                            "2|city 2"};
    if (allRows)
      expected << "> id|city_id|sname"
               << "  3|2|High";
    expected << "3|city 3";
    EXPECT_EQ(lines, expected);
    if (allRows) {
      QTemporaryDir dir;
      const QString pdf = dir.filePath(QStringLiteral("details.pdf"));
      const QString text = PrintedText(f->PrnPreview(), pdf);
      for (const char *word : {"city 1", "sname", "Main", "Side", "High", "city 3"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << "\n" << S(text);
      SaveShot(f, "data-print-details");
    }
    Free(f);
  }
}

// A detail level's rows print as its grid shows them: NULL as the grid's
// Null text and a BLOB as "(BLOB)". They printed the bare values: nothing
// for a NULL, and the bytes of a BLOB as characters.
TEST_F(GridPrintTest, DetailRowsPrintAsTheirGridShowsThem) {
  Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, sname VARCHAR(20), "
                      "pic BLOB)"));
  Exec(QStringLiteral(
      "INSERT INTO street VALUES (1, 1, NULL, x'00414243FF'), (2, 1, 'Side', NULL)"));
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows);
    Db->setProperty("LoadAllRowsMode", allRows);
    TMyDataFrame *f = NewFrame(10);
    f->SetSQL(QStringLiteral("SELECT id, name FROM city WHERE id <= 2 ORDER BY id"));
    f->resize(1000, 700);
    f->show();
    f->Execute();
    ASSERT_TRUE(WaitUntil([f] { return f->IsResultSet(); }));
    TDataGridTableView *root = f->RootView();
    root->LoadAllRecords();
    TDataGridTableView *detail = f->AddDetailLevel(
        root->Level(), QStringLiteral("street"), true, QStringLiteral("id"),
        QStringLiteral("city_id"),
        QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY id"),
        QStringLiteral("SELECT * FROM street ORDER BY id"), QStringLiteral("street"));
    ASSERT_NE(detail, nullptr);
    root->SetFocusedRecordIndex(0);
    ASSERT_TRUE(WaitUntil([detail] { return detail->model()->rowCount() == 2; }));
    QStringList shown;
    for (int r = 0; r < 2; ++r) {
      QStringList cells;
      for (int c = 0; c < detail->model()->columnCount(); ++c)
        cells << detail->CellText(detail->model()->index(r, c));
      shown << "  " + cells.join(QLatin1Char('|'));
    }
    ASSERT_EQ(shown, QStringList({"  1|1|Null|(BLOB)", "  2|1|Side|Null"}));
    f->Pages()->SetActivePageIndex(2);
    ASSERT_TRUE(WaitUntil([f] {
      return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
             !f->PrintDataTimer()->isActive();
    }));
    const TDataPrintReport &report = f->PrnPreview()->Report();
    QStringList printed;
    for (int i = 0; i < report.RowCount(); ++i)
      if (report.LineDetail(i) >= 0 && !report.LineIsHeader(i))
        printed << "  " + report.LineTexts(i).join(QLatin1Char('|'));
    EXPECT_EQ(printed, shown);
    Free(f);
  }
}

// A card view prints the fields its cards show, as columns: focused, its
// records; under the master rows, as a detail level's part. It printed only
// the first field of each record when focused, and nothing under the
// master rows.
TEST_F(GridPrintTest, ACardViewPrintsTheFieldsItsCardsShow) {
  Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, sname VARCHAR(20), "
                      "zip VARCHAR(8))"));
  Exec(QStringLiteral("INSERT INTO street VALUES (1, 1, 'Main', '0150'), (2, 1, 'Side', NULL)"));
  Db->setProperty("LoadAllRowsMode", true);
  TMyDataFrame *f = NewFrame(10);
  f->SetSQL(QStringLiteral("SELECT id, name FROM city WHERE id <= 2 ORDER BY id"));
  f->resize(1000, 700);
  f->show();
  f->Execute();
  ASSERT_TRUE(WaitUntil([f] { return f->IsResultSet(); }));
  TDataGridTableView *root = f->RootView();
  root->LoadAllRecords();
  TDataGridTableView *cards = f->AddDetailLevel(
      root->Level(), QStringLiteral("street"), false, QStringLiteral("id"),
      QStringLiteral("city_id"),
      QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY id"),
      QStringLiteral("SELECT * FROM street ORDER BY id"), QStringLiteral("street"));
  ASSERT_NE(cards, nullptr);
  ASSERT_TRUE(cards->IsCardView());
  root->SetFocusedRecordIndex(0);
  ASSERT_TRUE(WaitUntil([cards] { return cards->model()->rowCount() == 2; }));
  // The user hides a field of the cards.
  cards->SetItemVisible(cards->ItemOfField(QStringLiteral("city_id")), false);
  auto printed = [f](const char *shot) {
    f->Pages()->SetActivePageIndex(2);
    EXPECT_TRUE(WaitUntil([f] {
      return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
             !f->PrintDataTimer()->isActive();
    }));
    const TDataPrintReport &report = f->PrnPreview()->Report();
    QStringList lines;
    QStringList captions;
    for (const TDataPrintColumn &c : report.Columns())
      captions << c.Caption;
    lines << "# " + captions.join(QLatin1Char('|'));
    for (int i = 0; i < report.RowCount(); ++i)
      lines << (report.LineDetail(i) < 0 ? QString()
                : report.LineIsHeader(i) ? "> "
                                         : "  ") +
                   report.LineTexts(i).join(QLatin1Char('|'));
    SaveShot(f, shot);
    f->Pages()->SetActivePageIndex(0);
    return lines;
  };
  f->dgData()->SetFocusedView(cards);
  EXPECT_EQ(printed("data-print-cards"),
            QStringList({"# id|sname|zip", "1|Main|0150", "2|Side|Null"}));
  f->dgData()->SetFocusedView(root);
  EXPECT_EQ(printed("data-print-card-details"),
            QStringList({"# id|name", "1|city 1", "> id|sname|zip", "  1|Main|0150",
                         "  2|Side|Null", "2|city 2"}));
  Free(f);
}

// The footer's summaries chosen in the Column Summary dialog print under
// the rows, in the columns they stand under; they were left out.
TEST_F(GridPrintTest, TheFootersSummariesPrintUnderTheRows) {
  Db->setProperty("LoadAllRowsMode", true);
  TMyDataFrame *f = NewFrame(1);
  f->SetSQL(QStringLiteral("SELECT id, name, country FROM city WHERE id <= 4 ORDER BY id"));
  f->resize(1000, 700);
  f->show();
  f->Execute();
  ASSERT_TRUE(WaitUntil([f] { return f->IsResultSet(); }));
  TDialogLog dialogs;
  dialogs.Answers.push_back({mrOk, QString(), [](QDialog *d) {
                               auto *dialog = qobject_cast<TfmGridSummary *>(d);
                               ASSERT_NE(dialog, nullptr);
                               dialog->tlColumn()->setCurrentRow(0);
                               dialog->Buttons(spFooter)[skSum]->click();
                             }});
  f->ShowColumnSummary();
  ASSERT_TRUE(f->RootView()->FooterVisible());
  ASSERT_EQ(S(f->RootView()->FooterText(0)), "10");
  f->Pages()->SetActivePageIndex(2);
  ASSERT_TRUE(WaitUntil([f] {
    return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
           !f->PrintDataTimer()->isActive();
  }));
  const TDataPrintReport &report = f->PrnPreview()->Report();
  ASSERT_EQ(report.RowCount(), 5);
  EXPECT_EQ(report.MasterRowCount(), 4);
  EXPECT_EQ(report.LineTexts(4), QStringList({"10", "", ""}));
  EXPECT_TRUE(report.LineIsHeader(4));
  SaveShot(f, "data-print-footer");
  Free(f);
}

// A grid grouped by a column prints as it shows: each group row as its
// text ("country : Chile") over the columns, the records under it; no line
// of a group row stands as a record of NULLs.
TEST_F(GridPrintTest, AGroupedGridPrintsItsGroupRowsAsTheyShow) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto unset = qScopeGuard([] { SetAppSettings(nullptr); });
  TMyDataFrame *f = NewFrame(1);
  f->SetSQL(QStringLiteral("SELECT id, name, country FROM city WHERE id <= 4 ORDER BY id"));
  f->resize(1000, 700);
  f->show();
  f->Execute();
  ASSERT_TRUE(WaitUntil([f] { return f->IsResultSet(); }));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  // The country header dropped on the group-by box.
  QWidget *box = v->GroupByBoxWidget();
  ASSERT_NE(box, nullptr);
  QHeaderView *header = v->horizontalHeader();
  const int item = v->ItemOfField(QStringLiteral("country"));
  const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
  const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  ASSERT_EQ(v->GroupItems(), QList<int>({item}));
  f->Pages()->SetActivePageIndex(2);
  ASSERT_TRUE(WaitUntil([f] {
    return f->PrnPreview() && f->PrnPreview()->Report().Built() && !f->PrnPreview()->Building() &&
           !f->PrintDataTimer()->isActive();
  }));
  const TDataPrintReport &report = f->PrnPreview()->Report();
  QStringList lines;
  for (int i = 0; i < report.RowCount(); ++i)
    lines << report.LineTexts(i).join(QLatin1Char('|'));
  EXPECT_EQ(S(lines.join(QLatin1Char('\n'))), "country : Chile\n"
                                              "2|city 2|Chile\n"
                                              "4|city 4|Chile\n"
                                              "country : Norway\n"
                                              "1|city 1|Norway\n"
                                              "3|city 3|Norway");
  EXPECT_EQ(report.MasterRowCount(), 4);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("groups.pdf"));
  const QString text = PrintedText(f->PrnPreview(), pdf);
  for (const char *word : {"country : Chile", "country : Norway", "city 4", "city 3"})
    EXPECT_TRUE(text.contains(QLatin1String(word))) << word << "\n" << S(text);
  EXPECT_FALSE(text.contains(QLatin1String("Null"))) << S(text);
  SaveShot(f, "data-print-groups");
  Free(f);
}

// A print into a file that does not end (a full disk, here a file size
// limit; a stop with Esc) keeps the file it would have replaced, with
// nothing of its own beside it, and a full disk is told. The printer's own
// file said nothing of a failed write: the old file was cut to what fitted,
// the preview went back to "Ready" as though the pages had printed, and
// the program's printer wrote every later file empty.
TEST_F(GridPrintTest, APrintIntoAFileThatDoesNotEndKeepsTheOldFile) {
  TMyDataFrame *f = PrintPage(QStringLiteral("city"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
  PrintInto(f->PrnPreview(), pdf);
  const struct {
    const char *Name;
    rlim_t Limit; // 0: none
    bool Stop;
    QStringList Said;
  } cases[] = {
      {"full disk", 4096, false, {QStringLiteral("Cannot write the file ") + pdf}},
      {"stopped", 0, true, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    {
      QFile old(pdf);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old\n");
    }
    f->PrnPreview()->OnPrintPage = [&](int page) {
      if (c.Stop && page == 1)
        QCoreApplication::postEvent(
            f->PrnPreview()->PageView(),
            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    TDialogLog dialogs;
    {
      std::optional<TFileSizeLimit> limit;
      if (c.Limit)
        limit.emplace(c.Limit);
      f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
    }
    EXPECT_EQ(dialogs.Shown, c.Said);
    EXPECT_EQ(S(f->PrnPreview()->StatusText()->text()), "Ready");
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
    EXPECT_EQ(ReportPrinter()->outputFileName(), pdf);
  }
  // The same print, whole, replaces the file.
  f->PrnPreview()->OnPrintPage = nullptr;
  TDialogLog dialogs;
  f->PrnPreview()->Action(QStringLiteral("aPrint"))->trigger();
  EXPECT_EQ(dialogs.Shown, QStringList());
  EXPECT_EQ(PdfPages(pdf), f->PrnPreview()->Report().PageCount());
  Free(f);
}

#include "ReportTestSupport.h"

#include "platform/report/ReportExport.h"
#include "platform/ui/report/ReportPreview.h"
#include "tests/support/WindowShots.h"
#include "tests/support/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

void BuildPages(TReport &report, int rows) {
  TReportPage *page = report.AddPage();
  auto *data = AddBand(page, bkMasterData, 0, 40);
  data->SetRowCount(rows);
  auto *memo = AddMemo(data, QStringLiteral("Row [Line#] of the preview"), 0, 0, 400, 36);
  memo->SetFrameTyp(15);
  AddMemo(AddBand(page, bkPageFooter, 100, 20), QStringLiteral("page [Page#]"), 0, 0, 200, 20);
}

} // namespace

TEST(ReportPreview, ShowsPagesZoomsAndNavigates) {
  TReport report;
  BuildPages(report, 60);
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_EQ(report.PreparedPageCount(), 3);
  TReportPreview preview;
  preview.resize(900, 700);
  preview.SetReport(&report);
  preview.show();
  QApplication::processEvents();
  EXPECT_EQ(preview.PageCount(), 3);
  EXPECT_EQ(preview.PageNo(), 1);
  EXPECT_FALSE(preview.aPrior()->isEnabled());
  preview.aNext()->trigger();
  EXPECT_EQ(preview.PageNo(), 2);
  preview.aLast()->trigger();
  EXPECT_EQ(preview.PageNo(), 3);
  EXPECT_FALSE(preview.aNext()->isEnabled());

  // Ctrl+wheel zooms and keeps the page at the top.
  const int width = preview.PageRect(0).width();
  QWidget *viewport = preview.findChild<QScrollArea *>()->viewport();
  QWheelEvent up(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_EQ(preview.Zoom(), 110);
  EXPECT_NEAR(preview.PageRect(0).width(), width * 1.1, 1);
  EXPECT_EQ(preview.PageNo(), 3);
  preview.SetZoom(5);
  EXPECT_EQ(preview.Zoom(), 10);
  preview.SetZoom(60);
  preview.aFirst()->trigger();
  Shoot(&preview, QStringLiteral("ReportPreview"));
}

TEST(ReportPreview, ButtonOptionsAndClose) {
  TReport report;
  BuildPages(report, 2);
  ASSERT_TRUE(report.PrepareReport());
  report.PreviewOptions().Buttons = pbPrint | pbNoClose;
  TReportPreview preview;
  preview.SetReport(&report);
  EXPECT_TRUE(preview.aPrint()->isVisible());
  EXPECT_FALSE(preview.aExport()->isVisible());
  EXPECT_FALSE(preview.aClose()->isVisible());
  EXPECT_FALSE(preview.aNext()->isVisible());
  report.PreviewOptions().Buttons = pbExport | pbNavigator | pbZoom;
  preview.SetReport(&report);
  EXPECT_TRUE(preview.aClose()->isVisible());
  EXPECT_TRUE(preview.aExport()->isVisible());
  int closed = 0;
  preview.OnClose = [&] { ++closed; };
  preview.aClose()->trigger();
  EXPECT_EQ(closed, 1);
}

TEST(ReportPreview, ExportReportsAFailureAndWritesPdf) {
  TReport report;
  BuildPages(report, 2);
  ASSERT_TRUE(report.PrepareReport());
  TReportPreview preview;
  preview.SetReport(&report);
  QString error;
  EXPECT_FALSE(preview.ExportTo(rePdf, QStringLiteral("/nonexistent-folder/x.pdf"), error));
  EXPECT_FALSE(error.isEmpty());
  QTemporaryDir dir;
  ASSERT_TRUE(preview.ExportTo(rePdf, dir.filePath(QStringLiteral("x.pdf")), error));
  EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("x.pdf"))), 1);
}

// The print dialogs of every preview work on the one printer of the
// program: what was chosen in one is there in the next, in another preview.
TEST(ReportPreview, PrintDialogsOfAllPreviewsShareTheProgramsPrinter) {
  TReport report;
  BuildPages(report, 2);
  ASSERT_TRUE(report.PrepareReport());
  QList<QPrinter *> printers;
  QList<int> copies;
  // Each dialog is looked at and cancelled; the first one's printer gets
  // three copies, as a user would set them.
  const auto answer = [&] {
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      printers << dialog->printer();
      copies << dialog->printer()->copyCount();
      if (printers.size() == 1)
        dialog->printer()->setCopyCount(3);
      dialog->reject();
    });
  };
  for (int i = 0; i < 2; ++i) {
    TReportPreview preview;
    preview.SetReport(&report);
    answer();
    preview.aPrint()->trigger();
  }
  ASSERT_EQ(printers.size(), 2);
  EXPECT_EQ(printers[0], ReportPrinter());
  EXPECT_EQ(printers[1], ReportPrinter());
  EXPECT_EQ(copies, QList<int>({1, 3}));
  ReportPrinter()->setCopyCount(1);
}

// Export from the preview's tool bar: a name typed without an extension
// takes the chosen format's; a name typed with the extension of one of the
// formats is written in that format, whatever format is chosen in the list;
// any other extension is kept, and the chosen format written.
TEST(ReportPreview, ExportWritesTheFormatTheNameSaysOrTheChosenOne) {
  TReport report;
  TReportPage *page = report.AddPage();
  auto *data = AddBand(page, bkMasterData, 0, 40);
  data->SetRowCount(2);
  AddMemo(data, QStringLiteral("Row [Line#] of the preview"), 0, 0, 400, 36);
  // a second text on each row, so that CSV and plain text differ
  AddMemo(data, QStringLiteral("next"), 420, 0, 100, 36);
  ASSERT_TRUE(report.PrepareReport());
  const QByteArray csv = "Row 1 of the preview;next\n";
  const QByteArray text = "Row 1 of the preview next\n";
  const struct {
    const char *Filter;
    const char *Typed;
    const char *Written;
    QByteArray Starts;
  } cases[] = {
      {"CSV file (*.csv)", "rows", "rows.csv", csv},
      {"PDF file (*.pdf)", "pages", "pages.pdf", "%PDF"},
      {"Text file (*.txt)", "lines.csv", "lines.csv", csv},
      {"PDF file (*.pdf)", "report.csv", "report.csv", csv},
      {"CSV file (*.csv)", "lines.TXT", "lines.TXT", text},
      {"Text file (*.txt)", "page.Html", "page.Html", "<!DOCTYPE html>"},
      {"CSV file (*.csv)", "rows.data", "rows.data", csv},
      {"HTML file (*.html)", "notes.txt.pdf", "notes.txt.pdf", "%PDF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Filter << ", " << c.Typed);
    QTemporaryDir dir;
    TReportPreview preview;
    preview.SetReport(&report);
    preview.show();
    QString filters;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(dir.path());
      // the format is chosen in the list with the keyboard, the name typed
      auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(types, nullptr);
      const int at = types->findText(QLatin1String(c.Filter));
      ASSERT_GE(at, 0) << c.Filter;
      for (int i = types->currentIndex(); i < at; ++i)
        QTest::keyClick(types, Qt::Key_Down);
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->clear();
      QTest::keyClicks(name, QLatin1String(c.Typed));
      QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(preview.ToolBar()->widgetForAction(preview.aExport()), Qt::LeftButton);
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(',')).toStdString(),
              c.Written);
    QFile file(dir.filePath(QLatin1String(c.Written)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().left(c.Starts.size()).toStdString(), c.Starts.toStdString());
  }
}

// Zoomed out, the last pages cannot scroll up to the view's top: the page
// buttons still go to the page asked for, the page number says so, and
// the buttons past the end are disabled there.
TEST(ReportPreview, ThePageButtonsReachTheLastPagesWhenSeveralPagesFitTheView) {
  TReport report;
  BuildPages(report, 160);
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_GE(report.PreparedPageCount(), 7);
  const int last = report.PreparedPageCount();
  TReportPreview preview;
  preview.resize(900, 700);
  preview.SetReport(&report);
  preview.show();
  QApplication::processEvents();
  preview.SetZoom(20);
  QApplication::processEvents();
  // more than two pages fit the view
  const int view = preview.findChild<QScrollArea *>()->viewport()->height();
  ASSERT_GT(view, 2 * preview.PageRect(0).height());
  auto *number = preview.findChild<QSpinBox *>(QStringLiteral("sPage"));
  ASSERT_NE(number, nullptr);
  struct {
    QAction *Button;
    int Page;
  } steps[] = {{preview.aLast(), last},      {preview.aPrior(), last - 1},
               {preview.aPrior(), last - 2}, {preview.aNext(), last - 1},
               {preview.aNext(), last},      {preview.aFirst(), 1},
               {preview.aNext(), 2},         {preview.aLast(), last}};
  for (const auto &step : steps) {
    ASSERT_TRUE(step.Button->isEnabled())
        << step.Button->text().toStdString() << " to " << step.Page;
    step.Button->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview.PageNo(), step.Page) << step.Button->text().toStdString();
    EXPECT_EQ(number->value(), step.Page) << step.Button->text().toStdString();
    EXPECT_EQ(preview.aNext()->isEnabled(), step.Page < last) << step.Page;
    EXPECT_EQ(preview.aLast()->isEnabled(), step.Page < last) << step.Page;
    EXPECT_EQ(preview.aPrior()->isEnabled(), step.Page > 1) << step.Page;
  }
  // the user's own scrolling makes the page at the top the current one
  preview.findChild<QScrollArea *>()->verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  EXPECT_EQ(preview.PageNo(), 1);
  EXPECT_EQ(number->value(), 1);
}

// A print on the program's printer without a printer to print on, and
// without a file, says so and leaves the printer free for a print into a
// file: the try had left it busy for the rest of the session.
TEST(ReportPreview, APrintWithoutAPrinterLeavesThePrinterFree) {
  TReport report;
  BuildPages(report, 2);
  ASSERT_TRUE(report.PrepareReport());
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] { printer->setOutputFileName(QString()); });
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString());
  QString error;
  try {
    report.Print(*printer);
  } catch (const EReportError &e) {
    error = e.Message();
  }
  EXPECT_EQ(error.toStdString(), "There is no printer to print on");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.pdf"));
  printer->setOutputFileName(file);
  report.Print(*printer);
  EXPECT_EQ(PdfPageCount(file), 1);
}

// The preview's Print names the job by the name its window gives it, else
// by the report's own name, else by the name of the file it was loaded
// from; a report without any is a "Report".
TEST(ReportPreview, PrintNamesTheJobByTheWindowTheReportOrItsFile) {
  QTemporaryDir dir;
  const struct {
    const char *Given, *ReportName, *File;
    const char *Job;
  } cases[] = {
      {"Stock list", "Items", "items.fr3", "Stock list"},
      {"", "Items", "items.fr3", "Items"},
      {"", "", "monthly orders.fr3", "monthly orders"},
      {"", "", "", "Report"},
  };
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setDocName(QString());
  });
  printer->setOutputFileName(dir.filePath(QStringLiteral("earlier.pdf")));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Job);
    TReport report;
    BuildPages(report, 2);
    report.SetReportName(QLatin1String(c.ReportName));
    if (*c.File) {
      report.SaveToFile(dir.filePath(QLatin1String(c.File)));
      report.LoadFromFile(dir.filePath(QLatin1String(c.File)));
    }
    ASSERT_TRUE(report.PrepareReport());
    TReportPreview preview;
    preview.SetReport(&report);
    preview.SetDocumentName(QLatin1String(c.Given));
    QString job, file;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      job = dialog->printer()->docName();
      file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->text();
      dialog->reject();
    });
    preview.aPrint()->trigger();
    EXPECT_EQ(job.toStdString(), c.Job);
    EXPECT_EQ(file, dir.filePath(QLatin1String(c.Job) + QStringLiteral(".pdf")));
  }
}

// An export onto a disk that cannot take it whole (here a file size limit)
// says so and keeps the file it would have replaced, in every format, with
// nothing of its own beside it. The PDF, the pictures and the OpenDocument
// text were written by writers whose own files end unchecked: the old file
// was cut to what fitted and the export said nothing.
TEST(ReportPreview, AnExportTheDiskCannotTakeKeepsTheOldFile) {
  TReport report;
  // Enough rows for a page text larger than a file's buffer: such a write
  // goes to the disk at once, and a part of it that fits counts as done.
  BuildPages(report, 100);
  ASSERT_TRUE(report.PrepareReport());
  for (const TReportExportFilter &format : ReportExportFilters()) {
    SCOPED_TRACE(format.Caption.toStdString());
    QTemporaryDir dir;
    const QString name = QStringLiteral("kept.") + format.Extension;
    const QString file = dir.filePath(name);
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old\n");
    }
    TReportPreview preview;
    preview.SetReport(&report);
    preview.show();
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // The file is there: the dialog asks before it is replaced.
      dialog->setOption(QFileDialog::DontConfirmOverwrite);
      dialog->setDirectory(dir.path());
      auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(name);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QString said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        said = box->text();
        box->accept();
      }
    });
    answer.start(20);
    {
      TFileSizeLimit full(256);
      QTest::mouseClick(preview.ToolBar()->widgetForAction(preview.aExport()), Qt::LeftButton);
    }
    answer.stop();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Cannot write the file ") + file))
        << said.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
  }
}

// Print into a file on a disk that takes only part of it says so, naming
// the file, and keeps the file printed before, with nothing of its own
// beside it; with room again the same print replaces it.
TEST(ReportPreview, APrintIntoAFileTheDiskCannotTakeKeepsTheOldFile) {
  TReport report;
  BuildPages(report, 100);
  ASSERT_TRUE(report.PrepareReport());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kept.pdf"));
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] { printer->setOutputFileName(QString()); });
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  TReportPreview preview;
  preview.SetReport(&report);
  preview.show();
  // The print dialog prints into the file; a message is noted and closed.
  QStringList said;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
      auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      if (!printers || !name) {
        said << QStringLiteral("a print dialog without its printer list");
        dialog->reject();
        return;
      }
      printers->setCurrentIndex(printers->count() - 1);
      name->setText(file);
      dialog->accept();
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      said << box->text();
      box->accept();
    }
  });
  answer.start(20);
  preview.aPrint()->trigger();
  ASSERT_EQ(said, QStringList());
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray before = kept.readAll();
  kept.close();
  ASSERT_EQ(PdfPageCount(file), report.PreparedPageCount());
  ASSERT_GT(before.size(), 4096);
  {
    TFileSizeLimit full(4096);
    preview.aPrint()->trigger();
  }
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Cannot write the file ") + file))
      << said[0].toStdString();
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before);
  kept.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("kept.pdf")});
  said.clear();
  QFile::remove(file);
  preview.aPrint()->trigger();
  answer.stop();
  EXPECT_EQ(said, QStringList());
  EXPECT_EQ(PdfPageCount(file), report.PreparedPageCount());
}

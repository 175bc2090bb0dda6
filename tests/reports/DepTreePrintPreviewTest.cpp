// The dependency tree's print preview: the picture cut into pages of the
// printer's size, header and footer macros, empty pages passed over on
// request, and a picture that fits printed as one page (read back from the
// PDF by poppler).

#include "reports/DepTreePrintPreviewF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/DepTreeView.h"
#include "platform/ui/report/ReportPreview.h"
#include "shell/VantixBaseF.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BasePrintOptionsF;

namespace {

QString Tool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << program.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A4 at the printer's resolution, printed into a PDF file.
struct PdfPrinter {
  QTemporaryDir Dir;
  QString File = Dir.filePath(QStringLiteral("tree.pdf"));
  PdfPrinter() {
    QPrinter *printer = ProgramPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(File);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
  }
  ~PdfPrinter() { ProgramPrinter()->setOutputFileName(QString()); }
};

// The user opens the preview's print setup, presses "Choose printer",
// picks printing into a file, types File and confirms both dialogs.
void ChooseFileInPrintSetup(TfmBasePrintPreview *preview, const QString &File) {
  bool chosen = false;
  QStringList seen;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *choose = qobject_cast<QPrintDialog *>(modal)) {
      auto *printers = choose->findChild<QComboBox *>(QStringLiteral("printers"));
      auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename"));
      if (!printers || !name) {
        seen << QStringLiteral("a print dialog without its printer list");
        choose->reject();
        return;
      }
      printers->setCurrentIndex(printers->count() - 1);
      name->setText(File);
      choose->accept();
    } else if (auto *setup = qobject_cast<TfmBasePrintOptions *>(modal)) {
      if (chosen) {
        setup->buOK()->click();
        return;
      }
      chosen = true;
      // Pressed once this answer has returned: the print dialog it opens
      // runs its own loop, in which the timer answers again.
      QPushButton *button = setup->findChild<QPushButton *>(QStringLiteral("buChoose"));
      QMetaObject::invokeMethod(
          button, [button] { button->click(); }, Qt::QueuedConnection);
    } else if (auto *other = qobject_cast<QDialog *>(modal)) {
      seen << QString::fromLatin1(other->metaObject()->className());
      other->reject();
    }
  });
  answer.start();
  preview->aPrintSetup()->trigger();
  answer.stop();
  EXPECT_TRUE(chosen) << "no print setup with Choose printer";
  EXPECT_EQ(seen, QStringList());
}

// A tree of a view on a table, shown from the view.
void ViewOnATable(TImgObjDepTreeView &view) {
  view.AddDependency(QStringLiteral("v"), 28, QStringLiteral("t"), 2);
  ASSERT_TRUE(view.SetCurrentObject(QStringLiteral("v"), 28));
}

// The messages shown go to Shown, each answered with OK.
void CollectMessages(QStringList &Shown) {
  SetDialogRunHook([&Shown](QDialog *dialog) {
    if (auto *form = qobject_cast<TMessageForm *>(dialog))
      Shown << form->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
}

// Whether a box of the layout lies on page n of the preview.
bool PageHasBox(TfmBaseDepTreePrintPreview *preview, const TDepTreeView &view, int page) {
  const QRect part = preview->PrintablePart();
  const int column = (page - 1) % preview->PagesAcross();
  const int row = (page - 1) / preview->PagesAcross();
  const QRect area(column * part.width(), row * part.height(), part.width(), part.height());
  for (const TDepBox &box : view.Layout().Boxes())
    if (box.Rect.intersects(area))
      return true;
  return false;
}

} // namespace

TEST(DepTreePrint, MacrosAreReplacedInAnyLetterCase) {
  EXPECT_EQ(ReplacePrintMacros(QStringLiteral("#page of #PCOUNT"), 2, 6), "2 of 6");
  EXPECT_EQ(ReplacePrintMacros(QStringLiteral("Page #Page/#pcount"), 10, 12), "Page 10/12");
  EXPECT_FALSE(ReplacePrintMacros(QStringLiteral("#DATE #TIME"), 1, 1).contains('#'));
}

// A tall column of what the root uses on the left and one very wide object
// using it on the right: two pages across, two down, the lower right one
// without a box.
TEST(DepTreePrint, APictureLargerThanAPageIsCutIntoPagesAndEmptyOnesSkipped) {
  PdfPrinter printer;
  TImgObjDepTreeView view;
  for (int i = 0; i < 40; ++i)
    view.AddDependency(QStringLiteral("root"), 28, QStringLiteral("t%1").arg(i, 2, 10, QChar('0')),
                       2);
  view.AddDependency(QString(100, QChar('w')), 28, QStringLiteral("root"), 28);
  ASSERT_TRUE(view.SetCurrentObject(QStringLiteral("root"), 28));
  TPrintOptions options;
  options.SkipEmptyPages = false;
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
  preview->SetView(&view);
  preview->SetPrintOptions(&options);
  preview->PreparePreview();
  ASSERT_EQ(preview->PagesAcross(), 2);
  ASSERT_EQ(preview->PagesDown(), 2);
  EXPECT_EQ(preview->GetPageCount(), 4);
  for (int page = 1; page <= 4; ++page)
    EXPECT_EQ(preview->RenderPage(page), PageHasBox(preview, view, page)) << page;
  ASSERT_FALSE(PageHasBox(preview, view, 4));
  ASSERT_TRUE(PageHasBox(preview, view, 3));
  EXPECT_EQ(preview->GetNextPage(3), 4);
  options.SkipEmptyPages = true;
  EXPECT_EQ(preview->GetNextPage(3), 3) << "only an empty page follows";
  EXPECT_EQ(preview->GetPrevPage(4), 3);

  // Printing every page with empty ones skipped into the file chosen in the
  // print setup: the file holds the three printed pages, in order.
  ChooseFileInPrintSetup(preview, printer.File);
  preview->aPrint()->trigger();
  EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {printer.File})
                  .contains(QRegularExpression("Pages:\\s+3\\n")));
  const QString text = Tool(QStringLiteral("pdftotext"), {printer.File, QStringLiteral("-")});
  const qsizetype first = text.indexOf(QStringLiteral("Page 1 of 4"));
  const qsizetype second = text.indexOf(QStringLiteral("Page 2 of 4"));
  const qsizetype third = text.indexOf(QStringLiteral("Page 3 of 4"));
  EXPECT_TRUE(first >= 0 && second > first && third > second) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Page 4 of 4"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("t00"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("t39"))) << text.toStdString();
  preview->Free();
}

TEST(DepTreePrint, APictureThatFitsPrintsAsOnePage) {
  PdfPrinter printer;
  TImgObjDepTreeView view;
  ViewOnATable(view);
  TPrintOptions options;
  options.TopColText = QStringLiteral("Dependencies of v");
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
  preview->SetView(&view);
  preview->SetPrintOptions(&options);
  preview->PreparePreview();
  EXPECT_EQ(preview->GetPageCount(), 1);
  ChooseFileInPrintSetup(preview, printer.File);
  preview->aPrint()->trigger();
  EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {printer.File})
                  .contains(QRegularExpression("Pages:\\s+1\\n")));
  const QString text = Tool(QStringLiteral("pdftotext"), {printer.File, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Dependencies of v")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
  preview->Free();
}

// Print all without a printer to print on says so, once, and stops; it
// printed nothing and said nothing.
TEST(DepTreePrint, PrintingWithoutAPrinterIsAClearError) {
  TImgObjDepTreeView view;
  ViewOnATable(view);
  TPrintOptions options;
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
  preview->SetView(&view);
  preview->SetPrintOptions(&options);
  preview->PreparePreview();
  QStringList shown;
  CollectMessages(shown);
  QPrinter *printer = ProgramPrinter();
  const QString name = printer->printerName();
  const auto restore = qScopeGuard([&] {
    SetDialogRunHook({});
    printer->setOutputFileName(QString());
    printer->setPrinterName(name);
    preview->Free();
  });
  // A printer name the system does not know leaves the printer without one,
  // as on a machine without printers.
  printer->setOutputFileName(QString());
  printer->setPrinterName(QStringLiteral("tessaly-no-such-printer"));
  preview->PrintPage(0);
  EXPECT_EQ(shown, QStringList{QStringLiteral("There is no printer to print on")});
}

// Margins wider or higher than the sheet (the print setup takes up to
// 1000 mm) leave nothing to print on: the preview and Print say so, and
// nothing prints. The tree was cut into slivers a pixel wide, hundreds of
// pages of them, and Print all printed them.
TEST(DepTreePrint, MarginsWiderOrHigherThanTheSheetAreToldAndNothingPrints) {
  PdfPrinter printer;
  TImgObjDepTreeView view;
  ViewOnATable(view);
  QStringList shown;
  CollectMessages(shown);
  const auto unhook = qScopeGuard([] { SetDialogRunHook({}); });
  const QString told = QStringLiteral("The margins leave no printable area on the sheet.");
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    shown.clear();
    TPrintOptions options;
    (wide ? options.LeftMargin : options.TopMargin) = 200;
    (wide ? options.RightMargin : options.BottomMargin) = 150;
    auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
    preview->SetView(&view);
    preview->SetPrintOptions(&options);
    preview->PreparePreview();
    EXPECT_EQ(preview->GetPageCount(), 0);
    preview->aPrint()->trigger();
    EXPECT_EQ(shown, QStringList({told, told}));
    EXPECT_FALSE(QFileInfo::exists(printer.File));
    preview->Free();
  }
}

// The program's printer stays free after a print without a printer to
// print on: a report printed next into the file chosen in its print dialog
// is written. The try had left the printer busy, so that the dialog could
// not set the file, and the report said that the printer cannot print.
TEST(DepTreePrint, AfterAPrintWithoutAPrinterAReportPrintsIntoTheFileChosen) {
  TImgObjDepTreeView view;
  ViewOnATable(view);
  TPrintOptions options;
  auto *tree = CreateForm<TfmBaseDepTreePrintPreview>();
  tree->SetView(&view);
  tree->SetPrintOptions(&options);
  tree->PreparePreview();
  QStringList shown;
  CollectMessages(shown);
  QPrinter *printer = ProgramPrinter();
  const QString name = printer->printerName();
  const auto restore = qScopeGuard([&] {
    SetDialogRunHook({});
    printer->setOutputFileName(QString());
    printer->setPrinterName(name);
    tree->Free();
  });
  printer->setOutputFileName(QString());
  printer->setPrinterName(QStringLiteral("tessaly-no-such-printer"));
  tree->aPrint()->trigger();
  ASSERT_EQ(shown, QStringList{QStringLiteral("There is no printer to print on")});

  TReport report;
  AddMemo(AddBand(report.AddPage(), bkReportTitle, 0, 40), QStringLiteral("Title of the report"), 0,
          0, 400, 36);
  ASSERT_TRUE(report.PrepareReport());
  TReportPreview preview;
  preview.SetReport(&report);
  preview.show();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.pdf"));
  // The user types the file into the print dialog and presses Print; a
  // message shown after it is read and closed.
  QStringList said;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      said << box->text();
      box->reject();
    } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
      auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      auto *buttons = dialog->findChild<QDialogButtonBox *>();
      if (!edit || !buttons || !edit->isEnabled()) {
        ADD_FAILURE() << "the print dialog offers no file to print into";
        dialog->reject();
        return;
      }
      edit->selectAll();
      QTest::keyClicks(edit, file);
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
  });
  answer.start();
  preview.aPrint()->trigger();
  answer.stop();
  EXPECT_EQ(said, QStringList());
  EXPECT_EQ(PdfPageCount(file), 1);
}

// A report printed into a file, then Print all in the tree's preview: the
// report's PDF stays the report's. The tree went into the printer's file
// as it stood, with no dialog, and wrote over the report. Without a file of
// its own the tree takes one named after it, beside the report; with the
// file chosen in its print setup it goes there, as chosen.
TEST(DepTreePrint, PrintAllKeepsTheFileOfAReportPrintedBefore) {
  struct Case {
    const char *name;
    bool chooseInSetup;
    const char *treeFile;
  } cases[] = {{"nothing chosen", false, "Dependency Tree.pdf"},
               {"chosen in the print setup", true, "tree.pdf"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString treeFile = dir.filePath(QLatin1String(c.treeFile));
    const QString reportFile = dir.filePath(QStringLiteral("report.pdf"));
    TImgObjDepTreeView view;
    view.AddDependency(QStringLiteral("v_orders"), 28, QStringLiteral("orders"), 2);
    ASSERT_TRUE(view.SetCurrentObject(QStringLiteral("v_orders"), 28));
    TPrintOptions options;
    auto *tree = CreateForm<TfmBaseDepTreePrintPreview>();
    const auto restore = qScopeGuard([&] {
      ProgramPrinter()->setOutputFileName(QString());
      tree->Free();
    });
    tree->SetView(&view);
    tree->SetPrintOptions(&options);
    tree->PreparePreview();
    if (c.chooseInSetup)
      ChooseFileInPrintSetup(tree, treeFile);

    TReport report;
    AddMemo(AddBand(report.AddPage(), bkReportTitle, 0, 40), QStringLiteral("Title of the report"),
            0, 0, 400, 36);
    ASSERT_TRUE(report.PrepareReport());
    TReportPreview preview;
    preview.SetReport(&report);
    preview.show();
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!printers || !name) {
          ADD_FAILURE() << "the print dialog offers no file to print into";
          dialog->reject();
          return;
        }
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(reportFile);
        dialog->accept();
      }
    });
    answer.start();
    preview.aPrint()->trigger();
    answer.stop();
    ASSERT_TRUE(PdfText(reportFile).contains(QStringLiteral("Title of the report")));

    tree->aPrint()->trigger();
    const QString report_ = PdfText(reportFile);
    EXPECT_TRUE(report_.contains(QStringLiteral("Title of the report"))) << report_.toStdString();
    EXPECT_FALSE(report_.contains(QStringLiteral("v_orders"))) << report_.toStdString();
    EXPECT_TRUE(PdfText(treeFile).contains(QStringLiteral("v_orders")));
    QStringList files{QLatin1String(c.treeFile), QStringLiteral("report.pdf")};
    files.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
  }
}

// A header and a footer of several lines print every line, one below the
// other, each at the alignment of its text: the header's right-aligned
// lines end at one edge above the page's frame, the footer's left-aligned
// ones start at one below it. The room of one line was kept, and the
// lines beyond it were cut off.
TEST(DepTreePrint, EveryLineOfAHeaderAndAFooterPrintsBesideTheFrame) {
  PdfPrinter printer;
  TImgObjDepTreeView view;
  view.AddDependency(QStringLiteral("v_orders"), 28, QStringLiteral("orders"), 2);
  ASSERT_TRUE(view.SetCurrentObject(QStringLiteral("v_orders"), 28));
  TPrintOptions options;
  options.ShowBounds = true;
  options.TopColText = QStringLiteral("HeaderOne\nHeaderTwoLonger\nHeaderThree\nHeaderFour");
  options.TopColAlign = DT_RIGHT | DT_BOTTOM;
  options.BotColText = QStringLiteral("FooterOneLonger\r\nFooterTwo\nFooterThree\nFooterPage#PAGE");
  options.BotColAlign = DT_BOTTOM;
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
  const auto free = qScopeGuard([preview] { preview->Free(); });
  preview->SetView(&view);
  preview->SetPrintOptions(&options);
  preview->PreparePreview();
  preview->resize(700, 900);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(preview, "dependency-tree-preview-lines"));
  ChooseFileInPrintSetup(preview, printer.File);
  preview->aPrint()->trigger();
  const QString printed = Tool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-bbox"), printer.File, QStringLiteral("-")});
  // Each word where it printed, in points from the page's top left corner.
  QHash<QString, QRectF> words;
  const QRegularExpression word(
      QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
                     "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
  for (auto m = word.globalMatch(printed); m.hasNext();) {
    const auto found = m.next();
    words.insert(found.captured(5),
                 QRectF(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                        QPointF(found.captured(3).toDouble(), found.captured(4).toDouble())));
  }
  const QStringList header{"HeaderOne", "HeaderTwoLonger", "HeaderThree", "HeaderFour"};
  const QStringList footer{"FooterOneLonger", "FooterTwo", "FooterThree", "FooterPage1"};
  for (const QString &name : header + footer + QStringList{"v_orders"})
    ASSERT_TRUE(words.contains(name)) << name.toStdString() << "\n" << printed.toStdString();
  // The page's frame as it printed: the rows of the page (at 72 dpi, the
  // unit of the words' places) that are dark across most of its width.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("page"));
  Tool(QStringLiteral("pdftoppm"),
       {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
        QStringLiteral("-singlefile"), printer.File, picture});
  const QImage page(picture + QStringLiteral(".pgm"));
  ASSERT_FALSE(page.isNull());
  if (const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR"); !shots.isEmpty())
    page.save(QDir(shots).filePath(QStringLiteral("dependency-tree-printed-lines.png")));
  QList<int> frameRows;
  for (int y = 0; y < page.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < page.width(); ++x)
      dark += qGray(page.pixel(x, y)) < 128;
    if (dark > page.width() / 2)
      frameRows << y;
  }
  ASSERT_GE(frameRows.size(), 2);
  // How far below the top of its line a word's ink starts: the same for
  // every line printed whole (each begins with a capital letter), more for
  // one cut off at its top.
  auto inkOffset = [&page](const QRectF &box) {
    for (int y = std::max(0, int(box.top())); y <= std::min(page.height() - 1, int(box.bottom()));
         ++y)
      for (int x = std::max(0, int(box.left())); x <= std::min(page.width() - 1, int(box.right()));
           ++x)
        if (qGray(page.pixel(x, y)) < 128)
          return y - box.top();
    return box.height();
  };
  // the header's last line, next to the frame, is never the one cut off
  const double reference = inkOffset(words[header.last()]);
  for (qsizetype i = 0; i < header.size(); ++i) {
    SCOPED_TRACE(header[i].toStdString());
    const QRectF line = words[header[i]];
    EXPECT_NEAR(inkOffset(line), reference, 1.0);
    EXPECT_LE(line.bottom(), frameRows.first() + 0.5);
    EXPECT_NEAR(line.right(), words[header[0]].right(), 1.0);
    if (i > 0) {
      EXPECT_LT(words[header[i - 1]].bottom(), line.top() + 1);
    }
  }
  for (qsizetype i = 0; i < footer.size(); ++i) {
    SCOPED_TRACE(footer[i].toStdString());
    const QRectF line = words[footer[i]];
    EXPECT_NEAR(inkOffset(line), reference, 1.0);
    EXPECT_GE(line.top(), frameRows.last() - 0.5);
    EXPECT_LE(line.bottom(), page.height());
    EXPECT_NEAR(line.left(), words[footer[0]].left(), 1.0);
    if (i > 0) {
      EXPECT_LT(words[footer[i - 1]].bottom(), line.top() + 1);
    }
  }
  EXPECT_GT(words["v_orders"].top(), frameRows.first());
  EXPECT_LT(words["v_orders"].bottom(), frameRows.last());
}

// Print into a file on a disk that takes only part of it says so, and the
// file printed before stays whole. The printer's own writing says nothing
// of a write that failed: the tree's file was cut, in place of the old one,
// and the print ended as if it were done.
TEST(DepTreePrint, APrintIntoAFileTheDiskDoesNotTakeSaysSoAndKeepsTheOldFile) {
  PdfPrinter printer;
  TImgObjDepTreeView view;
  for (int i = 0; i < 40; ++i)
    view.AddDependency(QStringLiteral("root"), 28, QStringLiteral("t%1").arg(i, 2, 10, QChar('0')),
                       2);
  ASSERT_TRUE(view.SetCurrentObject(QStringLiteral("root"), 28));
  TPrintOptions options;
  auto *preview = CreateForm<TfmBaseDepTreePrintPreview>();
  QStringList shown;
  CollectMessages(shown);
  const auto restore = qScopeGuard([preview] {
    SetDialogRunHook({});
    preview->Free();
  });
  preview->SetView(&view);
  preview->SetPrintOptions(&options);
  preview->PreparePreview();
  ChooseFileInPrintSetup(preview, printer.File);
  preview->aPrint()->trigger();
  ASSERT_EQ(shown, QStringList());
  QFile file(printer.File);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  ASSERT_GT(before.size(), 4096);
  {
    TFileSizeLimit full(4096);
    preview->aPrint()->trigger();
  }
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Cannot write the file %1").arg(printer.File)))
      << shown[0].toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  EXPECT_EQ(QDir(QFileInfo(printer.File).path()).entryList(QDir::Files),
            QStringList{QFileInfo(printer.File).fileName()});
  // The next print, on a disk with room, writes the file whole again.
  preview->aPrint()->trigger();
  EXPECT_EQ(shown.size(), 1);
  EXPECT_TRUE(PdfText(printer.File).contains(QStringLiteral("t39")));
  // A file the user may not write is not replaced either.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray kept = file.readAll();
  file.close();
  ASSERT_TRUE(QFile::setPermissions(printer.File, QFile::ReadOwner | QFile::ReadGroup));
  {
    TFilePermissionsHold permissions;
    preview->aPrint()->trigger();
  }
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1],
            QStringLiteral("Cannot write the file %1: Permission denied").arg(printer.File));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kept);
  file.close();
  EXPECT_EQ(QFileInfo(printer.File).permissions() & QFile::WriteOwner, QFile::Permissions());
  EXPECT_EQ(QDir(QFileInfo(printer.File).path()).entryList(QDir::Files),
            QStringList{QFileInfo(printer.File).fileName()});
}

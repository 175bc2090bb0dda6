/*
 * Checks how SQL text gets from an editor to paper. The text goes from a TSQLUniMemo through
 * TdmFRCommon into a report, which is prepared and then exported or printed. The result is read
 * from the report's prepared objects or, for PDF files, with pdftotext, pdfinfo and pdftoppm.
 * PrintSQLText blocks in a modal window, so its tests start a timer before the call and answer the
 * window from inside its event loop. The memos built here share one lexer, and the tests that
 * print into a file share one printer, whose settings each of them puts back.
 */
#include "reports/FRCommon.h"

#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/SQLUniSyn.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"

#include <QApplication>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Loads the lexer once, on first use. The object is not deleted, so it outlives each memo that was
// given its address.
TSQLUniSyn &Analyzer() {
  static TSQLUniSyn *analyzer = [] {
    auto *a = new TSQLUniSyn;
    a->LoadFromResourceName(QStringLiteral("LEXER"));
    return a;
  }();
  return *analyzer;
}

// A memo ready for printing once the constructor returns. Threaded analysis is switched off first,
// and highlighting is updated last because it needs the lexer, the server type and the text in
// place.
struct Editor {
  TSQLUniMemo memo;
  explicit Editor(const QString &text) {
    memo.resize(640, 360);
    memo.SetThreadedAnalysis(false);
    memo.SetSyntObj(&Analyzer());
    memo.SetServerType(sqlMySQL);
    memo.SetText(text);
    memo.UpdateHighlighting();
  }
};

// Returns what the program wrote to standard output. A failed start, a run over 60 seconds or a
// non-zero exit code marks the test as failed but still returns, so callers may get an empty or
// partial string. ASSERT_TRUE would not compile here, since it needs a function returning void.
QString Tool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << program.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 1 and 0 means the whole document. Giving the same number to -f and -l limits
// the output to that page, and the final "-" sends the text to standard output instead of a file.
QString PdfText(const QString &file, int page = 0) {
  QStringList args;
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
         << QString::number(page);
  return Tool(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"));
}

QString Statements(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines
        << QStringLiteral("SELECT id, name FROM orders WHERE id = %1 AND note = 'line %1';").arg(i);
  return lines.join(QLatin1Char('\n'));
}

QString TextOf(TReport *report, int page, const QString &name) {
  for (const TPreparedObject &o : report->PreparedPages()[page].Objects)
    if (o.Name == name)
      return o.Text;
  return QStringLiteral("<none>");
}

} // namespace

TEST(SQLTextPrint, TheBuiltInReportsAreCanonicalTemplates) {
  for (const char *name : {"SQLEditorA4", "SQLEditorLetter", "SQLMemoA4", "SQLMemoLetter"}) {
    QFile file(QStringLiteral(":/reports/%1.fr3").arg(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    TReport report;
    report.LoadFromXml(bytes);
    // Loading and saving must give back the same bytes, so a template edited by hand has to be in
    // the exact form SaveToXml writes.
    EXPECT_EQ(report.SaveToXml().toStdString(), bytes.toStdString()) << name;
  }
}

TEST(SQLTextPrint, PagesAreNumberedAndTheTextReadsBackUnchanged) {
  Editor editor(Statements(150));
  TdmFRCommon module;
  module.SetSQLContentCaption(QStringLiteral("Content of SQL editor"));
  module.SetLines(&editor.memo);
  TReport *report = module.EditorReport(0);
  ASSERT_EQ(report, module.frxEditorA4());
  // A second page number on the page shows the same number as the footer.
  auto *header = report->FindObject(QStringLiteral("PageHeader1"));
  ASSERT_TRUE(header);
  // Has to be added before PrepareReport, which lays out the pages from the objects present at
  // that time.
  auto *second = new TReportMemoView(header);
  second->SetName(QStringLiteral("SecondNumber"));
  second->SetBounds(600, 2, 100, 18);
  second->SetText(QStringLiteral("[PAGE_NUMBER]"));
  ASSERT_TRUE(report->PrepareReport()) << report->Error().toStdString();
  const int pages = report->PreparedPageCount();
  ASSERT_GE(pages, 3);
  // One load serves all the pages: the rich text is not filled again for each of them.
  EXPECT_EQ(module.RichLoads(), 1);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("sql.pdf"));
  report->ExportToPdf(pdf);
  // p counts from 1 for the PDF and the printed number, so the prepared page is p - 1. The newline
  // after the number keeps "Page 1" from matching "Page 10".
  for (int p = 1; p <= pages; ++p) {
    EXPECT_TRUE(PdfText(pdf, p).contains(QStringLiteral("Page %1\n").arg(p))) << p;
    EXPECT_EQ(TextOf(report, p - 1, QStringLiteral("SecondNumber")), QString::number(p));
  }
  const QString text = PdfText(pdf);
  // Starting at -1 lets the first line sit at offset 0. Each line must be found after the one
  // before it, which proves the order. A missing line gives -1, which is never greater than last,
  // so it fails too.
  int last = -1;
  for (const QString &line : Statements(150).split(QLatin1Char('\n'))) {
    const int at = text.indexOf(line);
    ASSERT_GT(at, last) << line.toStdString();
    last = at;
  }
  EXPECT_TRUE(text.contains(QStringLiteral("Content of SQL editor")));
  // Without a database the header shows "Database:" with an empty value;
  // the date is written with the long month name.
  EXPECT_EQ(TextOf(report, 0, QStringLiteral("Memo5")), QString());
  EXPECT_TRUE(TextOf(report, 0, QStringLiteral("Memo3"))
                  .contains(QRegularExpression(QStringLiteral("^\\d\\d [A-Z][a-z]+ \\d{4}$"))));
  // A new run fills the rich view once more, from the editor as it is now.
  editor.memo.SetText(QStringLiteral("SELECT 1;"));
  module.SetLines(nullptr);
  module.SetLines(&editor.memo);
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(module.RichLoads(), 2);
  // The single page replaces the three or more of the first run; they are not kept in front of it.
  EXPECT_EQ(report->PreparedPageCount(), 1);
}

TEST(SQLTextPrint, LetterPaperAndACaptionWithAQuote) {
  Editor editor(QStringLiteral("SELECT 'it''s' FROM dual;"));
  TdmFRCommon module;
  // An apostrophe would end a single-quoted literal early if it were put into one as it is, so the
  // caption must arrive character for character.
  module.SetSQLContentCaption(QStringLiteral("Bob's query"));
  module.SetLines(&editor.memo);
  TReport *report = module.EditorReport(1);
  ASSERT_EQ(report, module.frxEditorLetter());
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(TextOf(report, 0, QStringLiteral("Memo7")), QStringLiteral("Bob's query"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
  report->ExportToPdf(pdf);
  // Letter paper is 8.5 by 11 inches, and at 72 points to the inch that is 612 by 792.
  EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("612 x 792 pts")));
  EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("SELECT 'it''s' FROM dual;")));
}

TEST(SQLTextPrint, HighlightedTextKeepsTheEditorStyles) {
  Editor editor(QStringLiteral("SELECT a < b -- note"));
  const QString html = HighlightedRichText(&editor.memo);
  // Reading the HTML back shows that "<" was escaped: left raw, it could be taken for the start of
  // a tag and text would be lost.
  QTextDocument document;
  document.setHtml(html);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("SELECT a < b -- note"));
  EXPECT_TRUE(html.contains(QStringLiteral(">SELECT</span>")));
  // The keyword and the comment are drawn differently.
  const QRegularExpression span(QStringLiteral("<span style=\"([^\"]*)\">([^<]*)</span>"));
  QString keyword, comment;
  // The first capture is the style and the second the text. The keyword must fill its span
  // exactly, while the comment's span only has to contain "note", as it may hold the dashes as
  // well.
  for (const QRegularExpressionMatch &m : span.globalMatch(html)) {
    if (m.captured(2) == QLatin1String("SELECT"))
      keyword = m.captured(1);
    if (m.captured(2).contains(QLatin1String("note")))
      comment = m.captured(1);
  }
  EXPECT_FALSE(keyword.isEmpty());
  EXPECT_NE(keyword, comment);
}

TEST(SQLTextPrint, PlainReportsGetTheEditorLines) {
  // Square brackets mark an expression in a report memo, as in "[PAGE_NUMBER]", but in the
  // editor's text they must come out as typed.
  Editor editor(QStringLiteral("SELECT [x] FROM t;"));
  TdmFRCommon module;
  module.SetLines(&editor.memo);
  ASSERT_TRUE(module.frxMemoA4()->PrepareReport());
  EXPECT_EQ(TextOf(module.frxMemoA4(), 0, QStringLiteral("Memo1")),
            QStringLiteral("SELECT [x] FROM t;"));
}

TEST(SQLTextPrint, ABlankTextIsNotPreviewed) {
  int previews = 0;
  // Must be called before PrintSQLText, which does not return while the preview is open. The
  // queued shot then runs inside the preview's event loop, counts it and closes it.
  auto closePreview = [&] {
    QTimer::singleShot(0, [&] {
      if (QWidget *w = QApplication::activeModalWidget()) {
        ++previews;
        auto *preview = w->findChild<TReportPreview *>();
        EXPECT_TRUE(preview && preview->PageCount() == 1);
        w->close();
      }
    });
  };
  QString error;
  Editor blank(QStringLiteral("  \n\t "));
  closePreview();
  // Nothing to print counts as success, not as an error.
  EXPECT_TRUE(PrintSQLText(&blank.memo, QString(), nullptr, true, error, 0));
  // No modal loop ran for the blank text, so the queued shot is still pending. It has to run here,
  // or it would fire during the next preview and close it as well.
  QApplication::processEvents();
  EXPECT_EQ(previews, 0);
  Editor text(QStringLiteral("SELECT 1;"));
  closePreview();
  EXPECT_TRUE(PrintSQLText(&text.memo, QString(), nullptr, true, error, 0)) << error.toStdString();
  EXPECT_EQ(previews, 1);
}

// Printed into a file, an editor's text is proposed a file named after its
// caption, in the folder of the file printed last: the print dialog offered
// the last print's own file (the grid's, after Print Data), and the text was
// written over it.
TEST(SQLTextPrint, APrintIntoAFileProposesAFileNamedAfterTheCaption) {
  QPrinter *printer = ReportPrinter();
  // The printer outlives the test, so its file name and format are put back even when an assertion
  // leaves early.
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::NativeFormat);
  });
  QTemporaryDir dir;
  const QString last = dir.filePath(QStringLiteral("Data.pdf"));
  const QByteArray lastPages("the grid's pages");
  const struct {
    QString Caption;
    QString File;
  } cases[] = {{QString(), QStringLiteral("Content of SQL editor.pdf")},
               {QStringLiteral("Content of SQL log"), QStringLiteral("Content of SQL log.pdf")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    {
      // The inner scope closes the file, so its bytes are on disk before anything prints. It is
      // written anew for each case.
      QFile file(last);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(lastPages);
    }
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(last);
    Editor editor(QStringLiteral("SELECT 'printed' FROM orders;"));
    QString offered;
    QTimer answer;
    // Fires again and again until the print dialog is the active modal window. It stops before
    // accepting, so the dialog is answered once, and the offered name is read before accept can
    // change anything.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
        answer.stop();
        offered = dialog->printer()->outputFileName();
        dialog->accept();
      }
    });
    answer.start(0);
    QString error;
    EXPECT_TRUE(PrintSQLText(&editor.memo, c.Caption, nullptr, false, error, 0))
        << error.toStdString();
    answer.stop();
    EXPECT_EQ(offered, dir.filePath(c.File));
    QFile kept(last);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), lastPages) << "the last print's file was written over";
    EXPECT_TRUE(PdfText(dir.filePath(c.File)).contains(QStringLiteral("printed")));
  }
}

// A text longer than the editor shows prints highlighted on every page,
// not only where the lines shown in the editor fall. The editor colours
// only the lines around those it shows, and the pages before them printed
// in plain black.
TEST(SQLTextPrint, EveryPageOfALongTextPrintsHighlighted) {
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::NativeFormat);
  });
  QTemporaryDir dir;
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(dir.filePath(QStringLiteral("last.pdf")));
  // Not built with Editor, which turns threaded analysis off: here the memo must keep it, as is
  // checked after the print. The small height leaves most of the 150 lines out of view.
  TSQLUniMemo memo;
  memo.resize(640, 200);
  memo.SetSyntObj(&Analyzer());
  memo.SetServerType(sqlMySQL);
  memo.show();
  memo.SetText(Statements(150));
  // the end of the text in view, as after typing it
  memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  memo.UpdateHighlighting();
  QApplication::processEvents();
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
      answer.stop();
      dialog->accept();
    }
  });
  answer.start(0);
  QString error;
  ASSERT_TRUE(PrintSQLText(&memo, QString(), nullptr, false, error, 0)) << error.toStdString();
  answer.stop();
  // the editor goes on colouring as before
  EXPECT_FALSE(memo.ColourInFull());
  EXPECT_TRUE(memo.SyntClient()->Threaded());
  const QString pdf = dir.filePath(QStringLiteral("Content of SQL editor.pdf"));
  ASSERT_TRUE(QFile::exists(pdf));
  // Takes what follows the label, drops the blanks and keeps the first line: "Pages:   4", a
  // newline and further fields become "4", then 4.
  const int pages = int(Tool(QStringLiteral("pdfinfo"), {pdf})
                            .section(QStringLiteral("Pages:"), 1)
                            .trimmed()
                            .section(QLatin1Char('\n'), 0, 0)
                            .toInt());
  ASSERT_GE(pages, 3);
  // The strings' colour on each page: the pixels where red stands out.
  const QString picture = dir.filePath(QStringLiteral("page"));
  Tool(QStringLiteral("pdftoppm"),
       {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf, picture});
  for (int p = 1; p <= pages; ++p) {
    // pdftoppm pads the page number to the width of the last one, so this name fits a document of
    // fewer than ten pages.
    const QImage page(QStringLiteral("%1-%2.png").arg(picture).arg(p));
    ASSERT_FALSE(page.isNull()) << p;
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        // The comparison adds 1 or 0. A pixel of 200, 40, 40 counts, while black, white and grey
        // do not, because their three parts are equal.
        coloured += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
      }
    EXPECT_GT(coloured, 50) << "page " << p << " of " << pages;
  }
}

TEST(SQLTextPrint, TheEditorFramesPrintAndPreviewCommandsReachTheReports) {
  auto *frame = CreateFrame<TBaseEditFrame>();
  frame->resize(600, 300);
  frame->show();
  frame->SetText(QStringLiteral("SELECT 1;"));
  QList<bool> calls;
  // The hook is a shared variable returned by reference. The replacement refers to locals of this
  // test, so the saved one has to be back before they go.
  auto saved = EditFramePrintHook();
  EditFramePrintHook() = [&](TBaseEditFrame *sender, bool preview) {
    EXPECT_EQ(sender, frame);
    calls << preview;
  };
  frame->Action(QStringLiteral("sqlExternalPreview"))->trigger();
  frame->Action(QStringLiteral("sqlExternalPrint"))->trigger();
  EditFramePrintHook() = saved;
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(calls, (QList<bool>{true, false}));
  delete frame;
}

TEST(SQLTextPrint, AMissingPrinterIsAClearError) {
  Editor editor(QStringLiteral("SELECT 1;"));
  TdmFRCommon module;
  module.SetLines(&editor.memo);
  ASSERT_TRUE(module.frxEditorA4()->PrepareReport());
  QPrinter printer;
  printer.setPrinterName(QStringLiteral("tessaly-no-such-printer"));
  try {
    module.frxEditorA4()->Print(printer);
    // Reached only when Print returns without throwing.
    ADD_FAILURE() << "printed on a missing printer";
  } catch (const EReportError &e) {
    EXPECT_FALSE(e.Message().isEmpty());
  }
  // The failed print leaves the prepared page in place, so the report can still be shown or
  // printed elsewhere.
  EXPECT_EQ(module.frxEditorA4()->PreparedPageCount(), 1);
}

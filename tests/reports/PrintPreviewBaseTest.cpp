/*
 * Tests the print preview window and the print options dialog. The preview tests use a small
 * descendant that draws a page number into the shared picture and records which pages were shown
 * and printed, so that zoom, navigation and printing can be checked without a printer. The dialog
 * tests fill the dialog from an options record, change its controls and read the record back.
 * Forms made with CreateForm are released with Free at the end of each test.
 */
#include "reports/BasePrintOptionsF.h"
#include "reports/BasePrintPreviewF.h"
#include "tests/support/WindowShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace BasePrintOptionsF;

namespace {

// A picture of Pages pages of 800 x 1000 pixels, each showing its number.
class TTestPreview : public TfmBasePrintPreview {
public:
  explicit TTestPreview(int pages) : FPages(pages) {}
  int GetPageCount() override { return FPages; }
  QSize GetPageSize() override { return {800, 1000}; }
  // Both neighbours are clamped: after page 3 of 3 comes 3 again, and before page 1 comes 1.
  int GetNextPage(int Page) override { return std::min(Page + 1, FPages); }
  int GetPrevPage(int Page) override { return std::max(Page - 1, 1); }
  void ShowPage(int Page) override {
    Shown << Page;
    // The painter records into the picture that the page box displays. It ends when it leaves
    // scope, which completes the recording before anything plays it back.
    QPainter p(&mf());
    QFont font = p.font();
    font.setPixelSize(60);
    p.setFont(font);
    p.drawText(QRect(0, 0, 800, 1000), Qt::AlignCenter, QStringLiteral("page %1").arg(Page));
  }
  void PrintPage(int Page) override { Printed << Page; }
  TPrintOptions *GetPrintOptions() override { return &FOptions; }
  QList<int> Shown, Printed;

private:
  int FPages;
  TPrintOptions FOptions;
};

// Opens a preview at a known size with its current page drawn. The window state is reset before
// resizing so that the size takes effect, and the pending events are handled last so that callers
// can read the final geometry. The caller must call Free.
TTestPreview *OpenPreview(int pages) {
  auto *preview = CreateForm<TTestPreview>(pages);
  preview->setWindowState(Qt::WindowNoState);
  preview->resize(1200, 700);
  preview->show();
  preview->PreparePreview();
  preview->ShowPage(preview->sPage()->value());
  QApplication::processEvents();
  return preview;
}

} // namespace

TEST(PrintPreviewBase, ZoomOutsideItsRangeBeepsAndIsReplaced) {
  TTestPreview *preview = OpenPreview(3);
  struct Case {
    // The value set, the zoom that remains and the beeps it costs. 0 is raised to 5 and 1500
    // lowered to 1000 with one beep each, while the limit 1000 itself is accepted silently.
    int typed, zoom, beeps;
  } cases[] = {{0, 5, 1}, {1500, 1000, 1}, {50, 50, 0}, {1000, 1000, 0}};
  for (const Case &c : cases) {
    // The beep counter runs on through the cases, so only its growth is compared.
    const int before = preview->Beeps();
    preview->sZoom()->setValue(c.typed);
    EXPECT_EQ(preview->sZoom()->value(), c.zoom) << c.typed;
    EXPECT_EQ(preview->Beeps() - before, c.beeps) << c.typed;
  }
  preview->Free();
}

// Typed as a user types: each key changes the value, so "100" passes
// through 1 and 10 on its way.
TEST(PrintPreviewBase, AZoomTypedKeyByKeyIsTheOneTyped) {
  TTestPreview *preview = OpenPreview(3);
  // Keys go to the line edit inside the spin box, as they would from a keyboard.
  QLineEdit *edit = preview->sZoom()->findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  struct Case {
    const char *typed;
    // The width is 800 * zoom / 100, so 25 gives 200. "1500" ends at 1000 and 8000 pixels with one
    // beep, but a lone "2" becomes 5 without one, since it could still have been the start of a
    // longer number.
    int zoom, width, beeps;
  } cases[] = {{"100", 100, 800, 0}, {"25", 25, 200, 0}, {"150", 150, 1200, 0},
               {"1500", 1000, 8000, 1}, {"2", 5, 40, 0}};
  for (const Case &c : cases) {
    const int before = preview->Beeps();
    preview->sZoom()->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(c.typed));
    // leaving the edit
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(preview->sZoom()->value(), c.zoom) << c.typed;
    EXPECT_EQ(preview->pb()->width(), c.width) << c.typed;
    EXPECT_EQ(preview->Beeps() - before, c.beeps) << c.typed;
  }
  preview->Free();
}

TEST(PrintPreviewBase, ZoomSizesThePageAndCentresItInAWiderWindow) {
  TTestPreview *preview = OpenPreview(3);
  preview->sZoom()->setValue(50);
  EXPECT_EQ(preview->pb()->size(), QSize(400, 500));
  const int client = preview->sbPreview()->viewport()->width();
  // Centring needs a window wider than the 400-pixel page; otherwise the next check would mean
  // nothing.
  ASSERT_GT(client, 400);
  EXPECT_EQ(preview->pb()->x(), (client - 400) / 2);
  // Wider than the window: at the left edge, scrolled.
  preview->sZoom()->setValue(200);
  EXPECT_EQ(preview->pb()->width(), 1600);
  EXPECT_EQ(preview->pb()->x(), 0);
  // The same rule on plain numbers: (1000 - 400) / 2 = 300.
  EXPECT_EQ(PreviewPageOffset(1000, 400), 300);
  preview->sZoom()->setValue(50);
  Shoot(preview, QStringLiteral("PrintPreviewBase"));
  preview->Free();
}

TEST(PrintPreviewBase, OnePageDisablesTheNavigation) {
  TTestPreview *one = OpenPreview(1);
  EXPECT_FALSE(one->sPage()->isEnabled());
  EXPECT_FALSE(one->aPrevPage()->isEnabled());
  EXPECT_FALSE(one->aNextPage()->isEnabled());
  one->Free();
  TTestPreview *three = OpenPreview(3);
  EXPECT_TRUE(three->sPage()->isEnabled());
  EXPECT_TRUE(three->aNextPage()->isEnabled());
  three->aNextPageExecute();
  three->aNextPageExecute();
  EXPECT_EQ(three->sPage()->value(), 3);
  EXPECT_EQ(three->Shown.last(), 3);
  three->aPrevPageExecute();
  EXPECT_EQ(three->sPage()->value(), 2);
  three->aPrintPageExecute();
  three->aPrintExecute();
  // Printing the page passes the current number, 2, while printing the whole document passes 0.
  EXPECT_EQ(three->Printed, (QList<int>{2, 0}));
  three->Free();
}

TEST(PrintOptions, AlignmentFlagsMapBothWays) {
  struct Case {
    int flags, index;
    Qt::Alignment qt;
  } cases[] = {{9, 1, Qt::AlignHCenter | Qt::AlignBottom},
               {26, 2, Qt::AlignRight | Qt::AlignBottom},
               {24, 0, Qt::AlignLeft | Qt::AlignBottom},
               {3, 2, Qt::AlignRight | Qt::AlignTop}};
  for (const Case &c : cases) {
    EXPECT_EQ(AlignIndexOfFlags(c.flags), c.index) << c.flags;
    EXPECT_EQ(QtAlignmentOfFlags(c.flags), c.qt) << c.flags;
  }
  // The way back always adds 24, so a round trip need not return the same flags: 9 gives index 1,
  // which gives 25.
  EXPECT_EQ(FlagsOfAlignIndex(0), 24);
  EXPECT_EQ(FlagsOfAlignIndex(1), 25);
  EXPECT_EQ(FlagsOfAlignIndex(2), 26);
}

TEST(PrintOptions, TheDialogReadsAndWritesTheOptions) {
  TPrintOptions options;
  options.TopColAlign = 26;
  options.PageArrange = true;
  options.PagesHorz = 3;
  options.TopColText = QStringLiteral("Header #PAGE");
  auto *dialog = CreateForm<TfmBasePrintOptions>();
  dialog->Setup(false, true, false);
  dialog->FillFrom(options);
  EXPECT_TRUE(dialog->HeaderAlign(2)->isChecked());
  EXPECT_TRUE(dialog->FooterAlign(1)->isChecked()); // the default 9
  EXPECT_TRUE(dialog->raArrange()->isChecked());
  // Arranging on pages and zooming exclude each other, so only the page counts can be edited here.
  EXPECT_FALSE(dialog->edZoom()->isEnabled());
  EXPECT_TRUE(dialog->edPagesHorz()->isEnabled());
  EXPECT_FALSE(dialog->edPageFrom()->isEnabled());
  EXPECT_EQ(dialog->mmPageHeader()->toPlainText(), QStringLiteral("Header #PAGE"));
  // The memo shows the chosen alignment; its text stays.
  dialog->HeaderAlign(1)->setChecked(true);
  EXPECT_EQ(dialog->mmPageHeader()->document()->firstBlock().blockFormat().alignment(),
            Qt::AlignHCenter);
  EXPECT_EQ(dialog->mmPageHeader()->toPlainText(), QStringLiteral("Header #PAGE"));
  dialog->raPages()->setChecked(true);
  EXPECT_TRUE(dialog->edPageFrom()->isEnabled());
  dialog->edPageTo()->setValue(7);
  dialog->WriteTo(options);
  EXPECT_EQ(options.TopColAlign, 25);
  // The footer was not touched, yet its default 9 comes back as 25 because it is rebuilt from the
  // button index.
  EXPECT_EQ(options.BotColAlign, 25);
  EXPECT_FALSE(options.PrintAllPages);
  EXPECT_EQ(options.PageTo, 7);
  EXPECT_EQ(dialog->buOK()->text(), QStringLiteral("OK"));
  dialog->show();
  QApplication::processEvents();
  EXPECT_TRUE(ClippedTexts(dialog).isEmpty())
      << ClippedTexts(dialog).join(QLatin1Char(',')).toStdString();
  Shoot(dialog, QStringLiteral("PrintSetup"));
  dialog->Free();
}

TEST(PrintOptions, OptionsOnlyShowsThePrinterAlone) {
  auto *dialog = CreateForm<TfmBasePrintOptions>();
  dialog->Setup(true, true, true);
  dialog->show();
  QApplication::processEvents();
  EXPECT_EQ(dialog->pcMain()->count(), 1);
  EXPECT_EQ(dialog->pcMain()->tabText(0), QStringLiteral("Printer"));
  // A widget counts as visible only once its window is shown, so these checks mean something only
  // after show().
  EXPECT_FALSE(dialog->gbLayout()->isVisible());
  EXPECT_FALSE(dialog->gbOptions()->isVisible());
  EXPECT_FALSE(dialog->chSelOnly()->isVisible());
  EXPECT_EQ(dialog->buOK()->text(), QStringLiteral("Print..."));
  // Only the start is compared, as the printer's name depends on the machine.
  EXPECT_TRUE(dialog->laPrinterName()->text().startsWith(QStringLiteral("Name: ")));
  Shoot(dialog, QStringLiteral("PrintSetupOptionsOnly"));
  dialog->Free();
}

TEST(PrintOptions, EditPrintOptionsWritesBackOnlyOnOk) {
  TPrintOptions options;
  // Must be called before EditPrintOptions, which does not return until its dialog closes; the
  // queued lambda then runs in that dialog's event loop. It copies ok because answer has returned
  // by then.
  auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto *dialog = qobject_cast<TfmBasePrintOptions *>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      // The zoom is changed in both cases, so the rejected run proves that an edit is dropped and
      // the options keep 100.
      dialog->edZoom()->setValue(250);
      ok ? dialog->buOK()->click() : dialog->reject();
    });
  };
  answer(false);
  EXPECT_FALSE(EditPrintOptions(&options, false, true, false));
  EXPECT_EQ(options.PrintZoom, 100);
  answer(true);
  EXPECT_TRUE(EditPrintOptions(&options, false, true, false));
  EXPECT_EQ(options.PrintZoom, 250);
}

TEST(PrintPreviewBase, ThePageShowsTheTextTheDescendantDrew) {
  TTestPreview *preview = OpenPreview(2);
  // Counts the pixels darker than mid-grey in what the page box really paints, which on a light
  // page are those of the text.
  auto dark = [&] {
    const QImage image = preview->pb()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += qGray(image.pixel(x, y)) < 128;
    return count;
  };
  EXPECT_GT(dark(), 100);
  // With an empty picture no dark pixel may remain, which shows that the earlier count came from
  // the drawn text and not from a frame or background.
  preview->mf() = QPicture();
  preview->pb()->update();
  EXPECT_EQ(dark(), 0);
  preview->Free();
}

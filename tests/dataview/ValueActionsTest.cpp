// The data frame's commands against the server: the data menu and the
// enabling of its actions, the deletion question and the grid keys, the
// value actions over selected records, BLOB files and BLOB values on the
// clipboard, and the question before a table without a key is edited.

#include "tests/support/Screenshots.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WindowShots.h"

#include "dataview/MyBlobFm.h"
#include "dataview/RichEditorF.h"

#include "appcore/EnvironmentOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/ToolOptions.h"
#include "editor/SQLUniMemo.h"
#include "frames/MemoEditFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace dataview_test;

namespace {

class ValueActionsTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetAppSettings(&Settings);
    Exec(QStringLiteral(
        "CREATE TABLE v (id INT PRIMARY KEY, s VARCHAR(40) CHARACTER SET utf8mb4, b BLOB, "
        "t TEXT CHARACTER SET utf8mb4, tm TIME, d DATE, n INT NOT NULL, u BIGINT, g CHAR(38))"));
    Exec(QStringLiteral("INSERT INTO v VALUES (1, 'ab', 'x', 'one', '01:02:03', '2020-01-01', 1, "
                        "NULL, NULL), (2, 'cd', 'y', 'two', NULL, NULL, 2, NULL, NULL), "
                        "(3, 'ef', NULL, NULL, NULL, NULL, 3, NULL, NULL)"));
    Connect();
  }
  void TearDown() override {
    FrameTest::TearDown();
    SetAppSettings(nullptr);
  }
  // With bars, the frame has its Blob View page.
  TMyDataFrame *TableFrame(const QString &table = QStringLiteral("v"),
                           TBarManager *bars = nullptr) {
    TMyDataFrame *f = NewFrame(1);
    f->resize(900, 400);
    if (bars)
      f->SetBarManager(bars);
    f->SetTableName(table);
    f->Execute();
    return f;
  }
  // Focuses the field in the record and selects the records.
  static void Focus(TMyDataFrame *f, const char *field, int record, QList<int> selected = {}) {
    TDataGridTableView *v = f->RootView();
    v->SetFocusedRecordIndex(record);
    v->SetFocusedItem(v->ItemOfField(QString::fromLatin1(field)));
    if (selected.isEmpty())
      selected << record;
    v->selectionModel()->clearSelection();
    for (int r : selected)
      v->selectionModel()->select(v->model()->index(r, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->UpdateActions();
  }
  static bool Enabled(TMyDataFrame *f, const char *action) {
    return f->FrameAction(QString::fromLatin1(action))->isEnabled();
  }

  TMyAppSettings Settings;
};

} // namespace

TEST_F(ValueActionsTest, TheDataMenuFollowsTheViewsAndTheSelection) {
  TMyDataFrame *empty = NewFrame(1);
  EXPECT_FALSE(empty->PrepareDataMenu());

  TMyDataFrame *f = TableFrame();
  ASSERT_TRUE(f->PrepareDataMenu());
  f->DataMenu()->adjustSize();
  Shoot(f->DataMenu(), QStringLiteral("data-menu"));
  QMenu *columns = f->VisibleColumnsMenu();
  ASSERT_EQ(columns->actions().size(), 9);
  EXPECT_EQ(S(columns->actions()[1]->text()), "s");
  // Hiding all but one column disables the last one's entry.
  for (int i = 1; i < 9; ++i)
    columns->actions()[i]->setChecked(false);
  EXPECT_FALSE(f->RootView()->IsItemVisible(1));
  f->PrepareDataMenu();
  EXPECT_FALSE(f->VisibleColumnsMenu()->actions()[0]->isEnabled());
  EXPECT_TRUE(f->VisibleColumnsMenu()->actions()[1]->isEnabled());
  f->VisibleColumnsMenu()->actions()[1]->setChecked(true);

  // Quick filters only with exactly one selected record.
  Focus(f, "s", 0, {0, 1});
  EXPECT_FALSE(Enabled(f, "aQFilterEquals"));
  Focus(f, "s", 0);
  EXPECT_TRUE(Enabled(f, "aQFilterEquals"));
  EXPECT_TRUE(Enabled(f, "aSetToNull"));
  EXPECT_TRUE(Enabled(f, "aSetToEmptyString"));
  EXPECT_FALSE(Enabled(f, "aSetToNow"));
  EXPECT_FALSE(Enabled(f, "aEditBlob"));
  // NOT NULL: no Set to NULL; a BLOB: no quick filter.
  Focus(f, "n", 0);
  EXPECT_FALSE(Enabled(f, "aSetToNull"));
  Focus(f, "b", 0);
  EXPECT_TRUE(Enabled(f, "aEditBlob"));
  EXPECT_FALSE(f->QuickFilterMenu()->isEnabled());
  // A TIME interval has Now but no zero; a DATE both.
  Focus(f, "tm", 0);
  EXPECT_TRUE(Enabled(f, "aSetToNow"));
  EXPECT_FALSE(Enabled(f, "aSetToZero"));
  EXPECT_FALSE(Enabled(f, "aSetToUnixTime"));
  Focus(f, "d", 0);
  EXPECT_TRUE(Enabled(f, "aSetToZero"));
  Focus(f, "u", 0);
  EXPECT_TRUE(Enabled(f, "aSetToUnixTime"));
  // A single level has neither a next nor a previous tab.
  EXPECT_FALSE(Enabled(f, "aNextTab"));
  EXPECT_FALSE(Enabled(f, "aPrevTab"));
}

TEST_F(ValueActionsTest, DeleteAsksAboutAllSelectedRecordsAndNoKeepsThem) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  Focus(f, "s", 0, {0, 1});
  TDialogLog dialogs;
  dialogs.Answer(mrNo);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_TRUE(f->GridKeyDown(v, &del));
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(
      QStringLiteral("Do you really want to delete all selected records (2)?")))
      << S(dialogs.Shown[0]);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM v")), QStringList({"3"}));
  // Yes with the box ticked deletes both and asks no more.
  dialogs.Click(QStringLiteral("&Yes"), [](QDialog *d) {
    for (QCheckBox *box : d->findChildren<QCheckBox *>())
      box->setChecked(true);
  });
  EXPECT_TRUE(f->GridKeyDown(v, &del));
  EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM v")), QStringList({"3"}));
  EXPECT_FALSE(Settings.Confirmations()->DeletingRecords());
  // Ctrl+Enter outside an edit is the grid's.
  QKeyEvent post(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(f->GridKeyDown(v, &post));
}

TEST_F(ValueActionsTest, ValueActionsPostEachSelectedRecord) {
  TMyDataFrame *f = TableFrame();
  Focus(f, "s", 0, {0, 1});
  f->aSetToNullExecute();
  EXPECT_EQ(Rows(QStringLiteral("SELECT IFNULL(s, 'NULL') FROM v ORDER BY id")),
            QStringList({"NULL", "NULL", "ef"}));
  // Empty, not NULL, for a BLOB and a TEXT.
  Focus(f, "b", 0, {0, 2});
  f->aSetToEmptyStringExecute();
  Focus(f, "t", 2);
  f->aSetToEmptyStringExecute();
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, b IS NULL, LENGTH(b), t IS NULL, LENGTH(t) FROM v "
                                "WHERE id IN (1, 3) ORDER BY id")),
            QStringList({"1\t0\t0\t0\t3", "3\t0\t0\t0\t0"}));
  // Now on a TIME is the time of day only.
  Focus(f, "tm", 1);
  f->aSetToNowExecute();
  const QStringList time =
      Rows(QStringLiteral("SELECT TIME_TO_SEC(tm) BETWEEN 0 AND 86399, "
                          "ABS(TIME_TO_SEC(TIMEDIFF(tm, CURTIME()))) < 120 OR "
                          "ABS(TIME_TO_SEC(TIMEDIFF(tm, CURTIME()))) > 86280 FROM v WHERE id = 2"));
  EXPECT_EQ(time, QStringList({"1\t1"}));
  // The zero date, and on a text column its text.
  Focus(f, "d", 0);
  f->aSetToZeroExecute();
  Focus(f, "g", 0);
  f->aSetToZeroExecute();
  EXPECT_EQ(Rows(QStringLiteral("SELECT d, g FROM v WHERE id = 1")),
            QStringList({"0000-00-00\t0000-00-00"}));
}

TEST_F(ValueActionsTest, ANewGuidPostsTheInsertedRecord) {
  TMyDataFrame *f = TableFrame();
  f->qData()->Append();
  f->qData()->FieldByName(QStringLiteral("id"))->SetAsInteger(9);
  f->qData()->FieldByName(QStringLiteral("n"))->SetAsInteger(9);
  TDataGridTableView *v = f->RootView();
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("g")));
  f->aSetToGUIDExecute();
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  const QStringList rows = Rows(QStringLiteral("SELECT g FROM v WHERE id = 9"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].size(), 38);
  EXPECT_TRUE(rows[0].startsWith(QLatin1Char('{')) && rows[0].endsWith(QLatin1Char('}')));
  EXPECT_EQ(rows[0], rows[0].toUpper());
}

TEST_F(ValueActionsTest, UnixTimeWithTheBoxTickedAsksTheServer) {
  TMyDataFrame *f = TableFrame();
  Focus(f, "u", 0);
  f->SelectUnixTimeHook = [](QDateTime &, bool &now) {
    now = true;
    return true;
  };
  TStatementLog log;
  f->aSetToUnixTimeExecute();
  EXPECT_EQ(log.Matching(QStringLiteral("UNIX_TIMESTAMP")),
            QStringList({"SELECT UNIX_TIMESTAMP()"}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT ABS(u - UNIX_TIMESTAMP()) < 120 FROM v WHERE id = 1")),
            QStringList({"1"}));
  f->SelectUnixTimeHook = [](QDateTime &value, bool &now) {
    now = false;
    value = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    return true;
  };
  f->aSetToUnixTimeExecute();
  EXPECT_EQ(Rows(QStringLiteral("SELECT u = UNIX_TIMESTAMP('2001-02-03 04:05:06') FROM v WHERE "
                                "id = 1")),
            QStringList({"1"}));
  // Cancel changes nothing.
  f->SelectUnixTimeHook = [](QDateTime &, bool &) { return false; };
  log.Clear();
  f->aSetToUnixTimeExecute();
  EXPECT_TRUE(log.Matching(QStringLiteral("UNIX_TIMESTAMP")).isEmpty());
}

TEST_F(ValueActionsTest, BlobValuesGoToFilesAndTheClipboardByteForByte) {
  const QByteArray bytes("a\0b\xff\xfe\r\n", 7);
  Exec(QStringLiteral("UPDATE v SET b = 0x610062FFFE0D0A WHERE id = 1"));
  TMyDataFrame *f = TableFrame();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("value.blo"));
  f->AskBlobFileName = [&](bool) { return file; };
  Focus(f, "b", 0);
  f->aSaveBlobExecute();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), bytes);
  saved.close();
  // A wide "ab" is four bytes of UTF-16.
  Focus(f, "s", 0);
  f->aSaveBlobExecute();
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("a\0b\0", 4));
  saved.close();
  // Loading writes the file's bytes.
  QFile load(dir.filePath(QStringLiteral("in.blo")));
  ASSERT_TRUE(load.open(QIODevice::WriteOnly));
  load.write(QByteArray("\x00\x01\x02", 3));
  load.close();
  f->AskBlobFileName = [&](bool) { return load.fileName(); };
  Focus(f, "b", 1);
  f->aLoadBlobExecute();
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(b) FROM v WHERE id = 2")), QStringList({"000102"}));

  // Copy Cell of a BLOB carries its bytes; Paste Cell into another record.
  Focus(f, "b", 0);
  f->aCopyExecute();
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime && mime->hasFormat(TBaseDataFrame::BlobDataMimeType()));
  EXPECT_EQ(mime->data(TBaseDataFrame::BlobDataMimeType()), bytes);
  Focus(f, "b", 2);
  f->aPasteExecute();
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(b) FROM v WHERE id = 3")),
            QStringList({"610062FFFE0D0A"}));
}

// Save BLOB to File on a full disk (here a file size limit) says the file
// could not be written, and why; it said nothing and left a cut file.
TEST_F(ValueActionsTest, SaveBlobToFileSaysWhenTheFileCannotBeWrittenWhole) {
  Exec(QStringLiteral("UPDATE v SET b = REPEAT('x', 100) WHERE id = 1"));
  TMyDataFrame *f = TableFrame();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("value.blo"));
  f->AskBlobFileName = [&](bool) { return file; };
  Focus(f, "b", 0);
  QString error;
  try {
    TFileSizeLimit limit(10);
    f->FrameAction(QStringLiteral("aSaveBlob"))->trigger();
  } catch (const Exception &e) {
    error = e.Message();
  }
  EXPECT_EQ(S(error), S(QStringLiteral("Cannot write file \"%1\". File too large").arg(file)));
  f->FrameAction(QStringLiteral("aSaveBlob"))->trigger();
  EXPECT_EQ(QFileInfo(file).size(), 100);
}

TEST_F(ValueActionsTest, AKeylessTableAsksBeforeEditing) {
  Exec(QStringLiteral("CREATE TABLE nokey (a INT, b VARCHAR(10))"));
  Exec(QStringLiteral("INSERT INTO nokey VALUES (1, 'x'), (2, 'y')"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = TableFrame(QStringLiteral("nokey"));
  TDialogLog dialogs;
  dialogs.Answer(mrNo);
  f->qData()->First();
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("changed"));
  EXPECT_ANY_THROW(f->qData()->Post());
  f->qData()->Cancel();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Table 'nokey' doesn't have PRIMARY KEY")))
      << S(dialogs.Shown[0]);
  EXPECT_EQ(Rows(QStringLiteral("SELECT b FROM nokey WHERE a = 1")), QStringList({"x"}));
  // Yes with the box ticked allows it for good.
  dialogs.Click(QStringLiteral("&Yes"), [](QDialog *d) {
    for (QCheckBox *box : d->findChildren<QCheckBox *>())
      box->setChecked(true);
  });
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("changed"));
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT b FROM nokey WHERE a = 1")), QStringList({"changed"}));
  auto *tools = dynamic_cast<TMyToolOptions *>(Settings.Tools());
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->MyTableEditor()->AllowEditTablesWithNoKey());
  EXPECT_EQ(dialogs.Shown.size(), 2);
}

TEST_F(ValueActionsTest, TheBlobViewPageShowsTheServersBytesAndWritesTheEditBack) {
  Exec(QStringLiteral("CREATE TABLE nb (id INT PRIMARY KEY, n INT)"));
  QWidget form;
  TBarManager manager(&form);
  TMyDataFrame *f = TableFrame(QStringLiteral("nb"), &manager);
  TTabSheet *blobPage = f->Pages()->Pages(3);
  EXPECT_FALSE(blobPage->TabVisible());

  Exec(QString::fromUtf8("UPDATE v SET t = 'h\xC3\xA9' WHERE id = 1"));
  f->SetTableName(QStringLiteral("v"));
  f->Execute();
  EXPECT_TRUE(blobPage->TabVisible());
  Focus(f, "t", 0);
  f->EditBlob(QStringLiteral("t"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(S(blob->FieldName()), "t");
  EXPECT_TRUE(blob->IsUnicodeField());
  // The connection's UTF-8 bytes, not UTF-16.
  EXPECT_EQ(blob->Stream(), QByteArray("h\xC3\xA9"));
  blob->SetActivePage(TBlobFrame::pgText);
  TSQLUniMemo *memo = blob->frmBlobMemo()->Memo();
  memo->selectAll();
  memo->replaceSelectedText(QString::fromUtf8("\xC3\xBC"
                                              "ber"));
  EXPECT_TRUE(blob->Modified());
  // Leaving the page saves the edit into the field; the post writes it.
  f->Pages()->SetActivePageIndex(0);
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(t) FROM v WHERE id = 1")), QStringList({"C3BC626572"}));
}

// Print on the Blob View's Text, Rich Text and HTML pages into a file on a
// disk that takes only part of it says so, naming the file, and keeps the
// file printed before, with nothing beside it. The pages went straight into
// the printer's own file, which says nothing of a failed write: the old
// file was cut to what fitted and the print ended as if done.
TEST_F(ValueActionsTest, APrintFromTheBlobViewIntoAFileTheDiskDoesNotTakeKeepsTheOldFile) {
  QByteArray rtf = "{\\rtf1 ";
  for (int i = 1; i <= 300; ++i)
    rtf += "Line " + QByteArray::number(i) + " of the value\\par ";
  rtf += "}";
  Exec(QStringLiteral("UPDATE v SET t = X'%1' WHERE id = 1").arg(QString::fromLatin1(rtf.toHex())));
  QWidget form;
  TBarManager manager(&form);
  TMyDataFrame *f = TableFrame(QStringLiteral("v"), &manager);
  Focus(f, "t", 0);
  f->EditBlob(QStringLiteral("t"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
  ASSERT_NE(blob, nullptr);
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("value.pdf"));
  // The print dialog prints into the file.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !name) {
      dialog->reject();
      return;
    }
    printers->setCurrentIndex(printers->count() - 1);
    name->setText(target);
    dialog->accept();
  });
  answer.start(20);
  const auto bytes = [&] {
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const struct {
    const char *Name;
    int Page;
  } cases[] = {{"Text", TBlobFrame::pgText},
               {"Rich Text", TBlobFrame::pgRich},
               {"HTML", TBlobFrame::pgHtml}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    blob->SetActivePage(c.Page);
    blob->ActionListUpdate();
    ASSERT_TRUE(blob->aPrint()->isEnabled());
    QFile::remove(target);
    TDialogLog dialogs;
    blob->aPrint()->trigger();
    ASSERT_EQ(dialogs.Shown, QStringList());
    const QByteArray before = bytes();
    ASSERT_GT(before.size(), 4096);
    {
      TFileSizeLimit full(4096);
      blob->aPrint()->trigger();
    }
    EXPECT_EQ(dialogs.Shown.size(), 1);
    const QString said = dialogs.Shown.value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Cannot write the file %1: ").arg(target)))
        << said.toStdString();
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("value.pdf")});
  }
}

// A text column's value is text: the Blob View offers no Image page for it,
// and a BLOB column's value gets it back.
TEST_F(ValueActionsTest, TheImagePageIsOfferedForABlobColumnOnly) {
  TMyDataFrame *f = TableFrame();
  Focus(f, "b", 0);
  f->EditBlob(QStringLiteral("b"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
  ASSERT_NE(blob, nullptr);
  TTabSheet *image = blob->pcBlob()->Pages(TBlobFrame::pgImage);
  EXPECT_TRUE(image->TabVisible());
  blob->SetActivePage(TBlobFrame::pgImage);
  f->Pages()->SetActivePageIndex(0);
  Focus(f, "t", 0);
  f->EditBlob(QStringLiteral("t"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  EXPECT_EQ(S(blob->FieldName()), "t");
  EXPECT_FALSE(image->TabVisible());
  // The page it was on is not shown for the text: the value shows on another.
  EXPECT_NE(blob->ActivePage(), int(TBlobFrame::pgImage));
  f->Pages()->SetActivePageIndex(0);
  Focus(f, "b", 1);
  f->EditBlob(QStringLiteral("b"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  EXPECT_TRUE(image->TabVisible());
}

// The Blob View page brings its bars, in the row below the Data and Limit
// bars: the column and the commands, the character set on the text page,
// the formatting on the rich-text page. Its Load button loads a file into
// the value, which the post writes.
TEST_F(ValueActionsTest, TheBlobViewPageHasItsBarsBelowTheDataBar) {
  TMyDataFrame *f = TableFrame();
  f->show();
  Focus(f, "b", 0);
  f->FrameAction(QStringLiteral("aEditBlob"))->trigger();
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(f->BlobBar() && f->BlobTextBar() && f->BlobRichBar());
  QToolBar *bar = f->BlobBar()->ToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // Below the row of the Data bar, within the frame.
  EXPECT_TRUE(f->isAncestorOf(bar));
  EXPECT_GE(bar->mapTo(f, QPoint()).y(),
            f->DataBar()->mapTo(f, QPoint()).y() + f->DataBar()->height());
  EXPECT_LT(bar->mapTo(f, QPoint()).y(), f->Pages()->mapTo(f, QPoint()).y());
  QStringList texts;
  for (QAction *a : bar->actions())
    if (!a->isSeparator() && !a->text().isEmpty())
      texts << a->text();
  EXPECT_EQ(S(texts.join(',')), "Load...,Save As...,Cut,Copy,Paste,Undo,Print...");
  auto *column = bar->findChild<QComboBox *>();
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(S(column->currentText()), "b");
  EXPECT_FALSE(f->BlobTextBar()->ToolBar()->isVisible());
  blob->SetActivePage(TBlobFrame::pgText);
  EXPECT_TRUE(f->BlobTextBar()->ToolBar()->isVisible());
  EXPECT_FALSE(f->BlobRichBar()->ToolBar()->isVisible());
  blob->SetActivePage(TBlobFrame::pgRich);
  EXPECT_TRUE(f->BlobRichBar()->ToolBar()->isVisible());
  // A value of plain text has no font of its own: the bar shows the
  // editor's, not a size of 0 and no name.
  auto *size = f->BlobRichBar()->ToolBar()->findChild<QLineEdit *>(
      QStringLiteral("seBlobViewFontSizeControl"));
  auto *font =
      f->BlobRichBar()->ToolBar()->findChild<QComboBox *>(QStringLiteral("cbBlobViewFontControl"));
  ASSERT_TRUE(size && font);
  const QFont shown = blob->frmRichEditor()->TextFont();
  EXPECT_GT(size->text().toDouble(), 0) << S(size->text());
  EXPECT_EQ(size->text().toDouble(), QFontInfo(shown).pointSizeF());
  EXPECT_FALSE(font->currentText().isEmpty());
  EXPECT_EQ(S(font->currentText()), S(shown.families().value(0, shown.family())));
  tessaly::test::SaveScreenshots(f, QStringLiteral("blob-view-page-rich-bars"));
  blob->SetActivePage(TBlobFrame::pgHex);
  tessaly::test::SaveScreenshots(f, QStringLiteral("blob-view-page-hex-bars"));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("value.bin"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromHex("00ff7f0a"));
  }
  blob->AskFileName = [&](bool save, const QString &, const QString &) {
    return save ? QString() : file;
  };
  QAction *load = nullptr;
  for (QAction *a : bar->actions())
    if (a->text() == QStringLiteral("Load..."))
      load = a;
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(load->isEnabled());
  load->trigger();
  // Back on the grid the Blob View bars go; the post writes the file's bytes.
  f->Pages()->SetActivePageIndex(0);
  EXPECT_FALSE(bar->isVisible());
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(b) FROM v WHERE id = 1")), QStringList({"00FF7F0A"}));
  // A second visit finds the same bars, not new ones.
  f->EditBlob(QStringLiteral("b"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  EXPECT_EQ(f->BlobBar()->ToolBar(), bar);
  EXPECT_TRUE(bar->isVisible());
}

// The navigators' Filter button opens the filter builder of its view in
// every state of the rows (it was disabled, the grid having no builder).
TEST_F(ValueActionsTest, TheNavigatorsFilterButtonOpensTheFilterBuilder) {
  TMyDataFrame *f = TableFrame();
  f->show();
  for (TDataGridNavigator *nav : {f->Navigator(), f->RootView()->Navigator()}) {
    QToolButton *filter = nav->Button(nbFilter);
    EXPECT_EQ(S(filter->toolTip()), "Filter data");
    EXPECT_TRUE(filter->isEnabled());
    f->qData()->Edit();
    EXPECT_TRUE(filter->isEnabled());
    f->qData()->Cancel();
    EXPECT_TRUE(nav->Button(nbRefresh)->isEnabled());
    TDialogLog dialogs;
    dialogs.Answer(mrCancel);
    nav->Click(nbFilter);
    ASSERT_EQ(dialogs.Buttons.size(), 1);
    EXPECT_TRUE(dialogs.Buttons[0].contains(QStringLiteral("Add &Condition")))
        << S(dialogs.Buttons[0].join("|"));
    EXPECT_FALSE(f->RootView()->Filter().Filtering());
  }
}

TEST_F(ValueActionsTest, TheNavigatorsDeleteAsksFirst) {
  TMyDataFrame *f = TableFrame();
  TDataGridNavigator *nav = f->Navigator();
  EXPECT_EQ(S(nav->Hint(nbDelete)), "Delete record (Ctrl+Del)");
  EXPECT_EQ(S(nav->Hint(nbAppend)), "Append Record");
  Focus(f, "s", 2);
  TDialogLog dialogs;
  dialogs.Answer(mrNo);
  nav->Click(nbDelete);
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Delete record?")));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM v")), QStringList({"3"}));
  dialogs.Answer(mrYes);
  nav->Click(nbDelete);
  EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM v ORDER BY id")), QStringList({"1", "2"}));
}

// A BLOB whose text holds a NUL shows on the Text page as it is stored, as
// any other value does: no line marked as edited, nothing to undo, and the
// frame unmodified, so that leaving it writes nothing.
TEST_F(ValueActionsTest, ABlobWithANulShowsOnTheTextPageAsLoaded) {
  Exec(QStringLiteral("UPDATE v SET b = 0x61620063640A65 WHERE id = 1"));
  TMyDataFrame *f = TableFrame();
  f->show();
  Focus(f, "b", 0);
  f->FrameAction(QStringLiteral("aEditBlob"))->trigger();
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
  ASSERT_NE(blob, nullptr);
  QTabBar *tabs = blob->pcBlob()->TabBar();
  int text = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Text"))
      text = i;
  ASSERT_GE(text, 0);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(text).center());
  ASSERT_EQ(blob->ActivePage(), int(TBlobFrame::pgText));
  TSQLUniMemo *memo = blob->frmBlobMemo()->Memo();
  EXPECT_EQ(blob->frmBlobMemo()->Text(), QString::fromLatin1("ab\0cd\ne", 7));
  for (int line = 0; line < memo->lines(); ++line)
    EXPECT_EQ(memo->markersAtLine(line), 0u) << "line " << line;
  EXPECT_FALSE(memo->isUndoAvailable());
  EXPECT_FALSE(memo->Modified());
  QAction *undo = nullptr;
  for (QAction *a : f->BlobBar()->ToolBar()->actions())
    if (a->text() == QLatin1String("Undo"))
      undo = a;
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  f->Pages()->SetActivePageIndex(0);
  EXPECT_EQ(f->qData()->State(), dsBrowse);
}

// Load and Save As of the Blob View page keep a file's bytes: every byte
// value and a value of some megabytes into a BLOB column, and a UTF-8 text
// with an emoji into a TEXT column on the hexadecimal and the text page.
TEST_F(ValueActionsTest, TheBlobViewLoadsAndSavesFilesByteForByte) {
  Exec(QStringLiteral("ALTER TABLE v MODIFY b LONGBLOB"));
  QWidget form;
  TBarManager manager(&form);
  TMyDataFrame *f = TableFrame(QStringLiteral("v"), &manager);
  QTemporaryDir dir;
  auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  auto read = [](const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
  };
  QByteArray every;
  for (int i = 0; i < 256; ++i)
    every.append(char(i));
  QByteArray large;
  for (int i = 0; i < 3 * 1024 * 1024 / 256; ++i)
    large.append(every);
  const QByteArray text = QByteArray("h\xC3\xA9 \xF0\x9F\x98\x80 end");
  const QString wide = QString::fromUtf8(text);
  const QByteArray utf16 =
      QByteArray("\xFF\xFE") +
      QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
  // A file whose Save As is disabled (nothing to save) is not written: "?";
  // a null one is not looked at (the page writes its own form).
  struct Case {
    const char *column;
    int page;
    QByteArray file, stored, saved;
  } cases[] = {
      {"b", TBlobFrame::pgHex, every, every, every},
      {"b", TBlobFrame::pgHex, large, large, large},
      {"b", TBlobFrame::pgHex, QByteArray(""), QByteArray(""), QByteArray("?")},
      // A file loaded on a page that shows it as text keeps its bytes.
      {"b", TBlobFrame::pgText, every, every, QByteArray()},
      {"b", TBlobFrame::pgRich, every, every, QByteArray()},
      {"b", TBlobFrame::pgXml, every, every, QByteArray()},
      {"t", TBlobFrame::pgHex, text, text, text},
      {"t", TBlobFrame::pgText, text, text, utf16},
      {"t", TBlobFrame::pgText, utf16, text, utf16},
      {"t", TBlobFrame::pgText, QByteArray("\xEF\xBB\xBF") + text, text, utf16},
      // No UTF-8: a file in the system code page.
      {"t", TBlobFrame::pgHex, QByteArray("h\xE9"), QByteArray("h\xC3\xA9"),
       QByteArray("h\xC3\xA9")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.page) + " " +
                 c.file.left(8).toHex().toStdString());
    Focus(f, c.column, 0);
    f->EditBlob(QString::fromLatin1(c.column));
    ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
    TBlobFrame *blob = f->BlobView();
    blob->SetActivePage(c.page);
    const QString in = write(QString::fromUtf8("in 'x' \xC3\xA9.dat"), c.file);
    QString out = dir.filePath(QString::fromUtf8("out \"q\" \xC3\xA9.dat"));
    blob->AskFileName = [&](bool save, const QString &, const QString &) {
      return save ? out : in;
    };
    blob->ActionListUpdate();
    QFile::remove(out);
    blob->aOpenFile()->trigger();
    f->Pages()->SetActivePageIndex(0);
    f->qData()->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT('=', HEX(%1)) FROM v WHERE id = 1")
                       .arg(QLatin1String(c.column))),
              QStringList({QLatin1Char('=') + QString::fromLatin1(c.stored.toHex().toUpper())}));
    f->Pages()->SetActivePageIndex(3);
    blob->SetActivePage(c.page);
    blob->ActionListUpdate();
    blob->aSaveFile()->trigger();
    if (!c.saved.isNull()) {
      EXPECT_EQ(read(out), c.saved);
    }
    f->Pages()->SetActivePageIndex(0);
  }
  // A file that cannot be read or written says so and changes nothing.
  Exec(QStringLiteral("UPDATE v SET b = 0x00FF WHERE id = 1"));
  f->Execute();
  Focus(f, "b", 0);
  f->EditBlob(QStringLiteral("b"));
  ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
  TBlobFrame *blob = f->BlobView();
  blob->SetActivePage(TBlobFrame::pgHex);
  const QString missing = dir.filePath(QStringLiteral("none/x.dat"));
  blob->AskFileName = [&](bool, const QString &, const QString &) { return missing; };
  blob->ActionListUpdate();
  EXPECT_THROW(blob->aOpenFile()->trigger(), EFOpenError);
  EXPECT_THROW(blob->aSaveFile()->trigger(), EFCreateError);
  EXPECT_FALSE(blob->Modified());
  EXPECT_EQ(blob->Stream(), QByteArray("\0\xFF", 2));
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(b) FROM v WHERE id = 1")), QStringList({"00FF"}));
}

// The clipboard text of records: the value encoding, the buffer, the
// lenient reader, and Copy All, Copy Selected and Paste Records against the
// server (the clipboard under the offscreen platform).

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"
#include "tests/support/ButtonRow.h"
#include "tests/support/MenuPath.h"

#include "dataview/AssociateColumnsF.h"
#include "dataview/ClipExportBuff.h"
#include "appcore/MyAppSettings.h"
#include "shell/AppShellSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"

#include <QApplication>
#include <QAccessible>
#include <QClipboard>
#include <QTest>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryFile>

using namespace dataview_test;

TEST(ClipText, ValuesAreQuotedAndNulsEscaped) {
  struct Case {
    QString value;
    bool null;
    const char *text;
  } cases[] = {
      {QStringLiteral("a\"b"), false, "\"a\"\"b\""},
      {QString(), true, ""},
      {QStringLiteral(""), false, "\"\""},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false, "\"a#$00b\""},
      {QStringLiteral("x#$00y"), false, "\"x#$23$00y\""},
      // Read back as an escaped "#", it is written as one: it came back "x#y".
      {QStringLiteral("x#$23y"), false, "\"x#$23$23y\""},
      {QStringLiteral("two\r\nlines\tand tab"), false, "\"two\r\nlines\tand tab\""},
  };
  for (const Case &c : cases) {
    TClipExportBuff b;
    ClipText::AddValue(b, c.value, c.null);
    EXPECT_EQ(S(b.AsString()), c.text);
    if (c.null)
      continue;
    // Every value reads back as it was.
    ClipText::TReader reader(b.AsString());
    QString back;
    bool ended = false;
    EXPECT_EQ(reader.ReadField(back, ended), ClipText::TReader::rValue);
    EXPECT_EQ(back, c.value);
    EXPECT_TRUE(ended);
  }
}

TEST(ClipText, TheBufferGrowsInSteps) {
  TClipExportBuff b;
  b.AddSeparator();
  EXPECT_EQ(b.Capacity(), 2560);
  b.AddString(QString(3000, QLatin1Char('x')));
  EXPECT_EQ(b.Capacity(), 2560 + 10240);
  b.AddString(QString(20000, QLatin1Char('y')));
  EXPECT_EQ(b.Capacity(), 2560 + 10240 + 20000);
  b.AddString(QStringLiteral("abcdef"), 2, 4);
  b.AddString(QStringLiteral("abc"), 2, 2);
  EXPECT_EQ(b.GetLength(), 1 + 3000 + 20000 + 2);
  EXPECT_TRUE(b.AsString().endsWith(QStringLiteral("ycd")));
  b.Clear();
  EXPECT_EQ(b.GetLength(), 0);
  b.SetStr(QStringLiteral("set"));
  b.AddLineEnd();
  EXPECT_EQ(S(b.GetStr()), "set\r\n");
}

TEST(ClipText, TheReaderTakesUnquotedFieldsAndRefusesBrokenQuotes) {
  ClipText::TReader reader(QStringLiteral("a\t\"b\"\"\"\t\tc\r\n\"x\"y\t\"open"));
  QString v;
  bool ended = false;
  EXPECT_EQ(reader.ReadField(v, ended), ClipText::TReader::rValue);
  EXPECT_EQ(S(v), "a");
  EXPECT_EQ(reader.ReadField(v, ended), ClipText::TReader::rValue);
  EXPECT_EQ(S(v), "b\"");
  EXPECT_EQ(reader.ReadField(v, ended), ClipText::TReader::rNull);
  EXPECT_FALSE(ended);
  EXPECT_EQ(reader.ReadField(v, ended), ClipText::TReader::rValue);
  EXPECT_TRUE(ended);
  // A closing quote must end the field.
  EXPECT_EQ(reader.ReadField(v, ended), ClipText::TReader::rError);
  reader.SkipLine();
  EXPECT_TRUE(reader.AtEnd());
  ClipText::TReader open(QStringLiteral("\"open"));
  EXPECT_EQ(open.ReadField(v, ended), ClipText::TReader::rError);
  QStringList names;
  ClipText::TReader header(QStringLiteral("\"id\"\t\t\"n\""));
  EXPECT_FALSE(header.ReadHeader(names));
}

TEST(AssociateColumns, LinksByPlaceAndRefusesNone) {
  TfmAssociateColumns dialog;
  dialog.LoadLists({"a", "b", "x"}, {"a", "c"});
  ASSERT_EQ(dialog.tlLinks()->count(), 1);
  EXPECT_EQ(S(dialog.tlLinks()->item(0)->text()), "a = a");
  EXPECT_EQ(dialog.Associations(), QList<int>({0, -1, -1}));
  dialog.show();
  EXPECT_TRUE(ClippedTexts(&dialog).isEmpty());
  EXPECT_EQ(tessaly::test::ButtonRowPlace(&dialog, dialog.findChild<TOkCancelFrame *>()),
            "at the right, in order, below the rest");
  Shoot(&dialog, QStringLiteral("associate-columns"));
  dialog.buAddAllClick();
  EXPECT_EQ(dialog.tlLinks()->count(), 1);
  dialog.buRemoveAllClick();
  TDialogLog dialogs;
  dialog.buOKClick();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("No associations")));
  EXPECT_EQ(dialog.result(), 0);
}

// Each link listed is the one that pastes: removing a link ends the link of
// its own clipboard column, also where two clipboard columns share a name or
// a name holds " = ", and a clipboard column linked anew keeps one link.
// Removing the second "id" link ended the first one's instead, and a link
// of "a = b" was taken off the list but went on pasting.
TEST(AssociateColumns, TheLinksListedAreTheOnesThatPaste) {
  TfmAssociateColumns dialog;
  dialog.LoadLists({"id", "a = b", "id"}, {"id", "x", "y"});
  auto button = [&](const char *name) {
    return dialog.findChild<QPushButton *>(QLatin1String(name));
  };
  auto links = [&] {
    QStringList texts;
    for (int i = 0; i < dialog.tlLinks()->count(); ++i)
      texts << dialog.tlLinks()->item(i)->text();
    return texts;
  };
  auto link = [&](int clip, int grid) {
    dialog.tlClipFields()->setCurrentRow(clip);
    dialog.tlDSFields()->setCurrentRow(grid);
    button("buAdd")->click();
  };
  auto remove = [&](const QString &text) {
    const QList<QListWidgetItem *> found = dialog.tlLinks()->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << S(text);
    dialog.tlLinks()->setCurrentItem(found[0]);
    button("buRemove")->click();
  };
  link(1, 1);
  link(2, 2);
  EXPECT_EQ(links(), QStringList({"id = id", "a = b = x", "id = y"}));
  EXPECT_EQ(dialog.Associations(), QList<int>({0, 1, 2}));
  remove(QStringLiteral("id = y"));
  EXPECT_EQ(dialog.Associations(), QList<int>({0, 1, -1}));
  remove(QStringLiteral("a = b = x"));
  EXPECT_EQ(dialog.Associations(), QList<int>({0, -1, -1}));
  link(0, 2);
  EXPECT_EQ(links(), QStringList({"id = y"}));
  EXPECT_EQ(dialog.Associations(), QList<int>({2, -1, -1}));
}

namespace {

class ClipboardTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), note VARCHAR(40)) "
                        "ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO t VALUES (1, 'a\"b', NULL), (2, '', 'x')"));
    Connect();
  }
  TMyDataFrame *TableFrame() {
    TMyDataFrame *f = NewFrame(1);
    f->SetTableName(QStringLiteral("t"));
    f->Execute();
    return f;
  }
  // The table window's frame, shown and active, that shows its errors as
  // the program does.
  TMyDataFrame *ShownTableFrame() {
    TMyDataFrame *f = TableFrame();
    f->SetShowExceptions(true);
    f->resize(640, 300);
    f->show();
    QApplication::setActiveWindow(f);
    return f;
  }
};

} // namespace

TEST_F(ClipboardTest, CopyAllAndSelectedWriteTheHeaderAndTheValues) {
  TMyDataFrame *f = TableFrame();
  f->aCopyAllExecute();
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()),
            "\"id\"\t\"name\"\t\"note\"\r\n\"1\"\t\"a\"\"b\"\t\r\n\"2\"\t\"\"\t\"x\"");
  f->RootView()->selectRow(1);
  f->aCopySelectedExecute();
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()),
            "\"id\"\t\"name\"\t\"note\"\r\n\"2\"\t\"\"\t\"x\"");
}

TEST_F(ClipboardTest, PastedRecordsArePostedButTheLastStaysInserting) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  QGuiApplication::clipboard()->setText(
      QStringLiteral("\"id\"\t\"name\"\t\"note\"\r\n\"3\"\t\"c\"\t\r\n4\td\t\"y\"\r\n5\te\tz"));
  TDialogLog dialogs;
  dialogs.Answer(mrOk);
  f->PasteRecords();
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, IFNULL(note, 'NULL') FROM t ORDER BY id")),
            QStringList({"1\ta\"b\tNULL", "2\t\tx", "3\tc\tNULL", "4\td\ty"}));
  EXPECT_EQ(f->qData()->State(), dsInsert);
  f->qData()->Cancel();

  // A line with fewer fields fails; eleven failures show ten and "...".
  QString text = QStringLiteral("id\tname\tnote");
  for (int i = 0; i < 11; ++i)
    text += QStringLiteral("\r\n%1\tonly").arg(100 + i);
  text += QStringLiteral("\r\n200\tok\tfine\r\n");
  QGuiApplication::clipboard()->setText(text);
  dialogs.Shown.clear();
  dialogs.Answer(mrOk);
  f->PasteRecords();
  ASSERT_GE(dialogs.Shown.size(), 2);
  const QString report = dialogs.Shown.last();
  EXPECT_TRUE(report.contains(QStringLiteral("There were errors (11) on pasting records.")))
      << S(report);
  EXPECT_EQ(report.count(QStringLiteral("Error in data")), 10);
  EXPECT_TRUE(report.endsWith(QStringLiteral("...")));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t WHERE id >= 100")), QStringList({"1"}));
}

// Cells copied from a spreadsheet or another program here end their lines
// with a line feed alone: each line is a record, through the grid's popup,
// with the surplus cells skipped, an empty cell left NULL and a doubled
// quote read as one.
TEST_F(ClipboardTest, LinesEndedByALineFeedPasteAsRecordsThroughThePopup) {
  TMyDataFrame *f = ShownTableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    QString text;
    QStringList pasted; // the rows from id 3 on
    TDataSetState state;
  } cases[] = {
      {QStringLiteral("id\tname\tnote\n3\tc\t\n4\t\"d\"\"e\"\tlong\n5\tf\tg\tsurplus\tmore\n"),
       {"3\tc\tNULL", "4\td\"e\tlong", "5\tf\tg"},
       dsBrowse},
      // No line end after the last line: it stays inserting, as with CR LF.
      {QStringLiteral("id\tname\n6\tx\n7\ty"), {"6\tx\tNULL"}, dsInsert},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(S(c.text));
    Exec(QStringLiteral("DELETE FROM t WHERE id >= 3"));
    f->ReopenQuery();
    v = f->RootView();
    QGuiApplication::clipboard()->setText(c.text);
    TDialogLog dialogs;
    dialogs.Answer(mrOk);
    const QRect cell = v->visualRect(v->model()->index(0, 1));
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), cell.center(),
                                               {QStringLiteral("Paste Records")}, &why))
        << S(why);
    // The association dialog only: no error box.
    EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT id, name, IFNULL(note, 'NULL') FROM t WHERE id >= 3 ORDER BY id")),
              c.pasted);
    EXPECT_EQ(f->qData()->State(), c.state);
    if (f->qData()->State() == dsInsert)
      f->qData()->Cancel();
  }
}

// A row in edit is posted before the records are pasted. A post the server
// refuses is said once, pastes nothing and keeps the row as typed; one it
// takes is followed by every record.
TEST_F(ClipboardTest, ARowInEditIsPostedBeforeRecordsArePasted) {
  TMyDataFrame *f = ShownTableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    const char *typed; // the first row's new id
    QStringList rows;
    int dialogs; // the refusal, or the association dialog
    TDataSetState state;
  } cases[] = {
      {"2", {"1 [a\"b]", "2 []"}, 1, dsEdit},
      {"7", {"2 []", "7 [a\"b]", "30 [p]", "31 [q]"}, 1, dsBrowse},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    f->qData()->First();
    f->qData()->Edit();
    f->qData()->FieldByName(QStringLiteral("id"))->SetAsString(QString::fromLatin1(c.typed));
    QGuiApplication::clipboard()->setText(QStringLiteral("id\tname\n30\tp\n31\tq\n"));
    TDialogLog dialogs;
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    const QRect cell = v->visualRect(v->model()->index(1, 1));
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), cell.center(),
                                               {QStringLiteral("Paste Records")}, &why))
        << S(why);
    EXPECT_EQ(dialogs.Shown.size(), c.dialogs) << S(dialogs.Shown.join(QLatin1Char('\n')));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT(id, ' [', name, ']') FROM t ORDER BY id")),
              c.rows);
    EXPECT_EQ(f->qData()->State(), c.state);
    if (c.state == dsEdit) {
      EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("id"))->AsString()), c.typed);
      f->qData()->Cancel();
    }
  }
}

// Rows of a table with a generated column, copied with the grid's popup,
// paste back through it: the server computes the column, which is offered
// to no clipboard column.
TEST_F(ClipboardTest, RowsCopiedWithAGeneratedColumnPasteBack) {
  Exec(QStringLiteral("CREATE TABLE g (id INT PRIMARY KEY, a INT, twice INT AS (a * 2) VIRTUAL)"));
  Exec(QStringLiteral("INSERT INTO g (id, a) VALUES (1, 5)"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("g"));
  f->Execute();
  f->SetShowExceptions(true);
  f->resize(640, 300);
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  const QPoint cell = v->visualRect(v->model()->index(0, 1)).center();
  QString why;
  ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), cell,
                                             {QStringLiteral("Copy All Records")}, &why))
      << S(why);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()),
            "\"id\"\t\"a\"\t\"twice\"\r\n\"1\"\t\"5\"\t\"10\"");
  // The copied row with another key, and a line end after it: posted.
  QGuiApplication::clipboard()->setText(QGuiApplication::clipboard()->text().replace(
                                            QStringLiteral("\"1\""), QStringLiteral("\"2\"")) +
                                        QStringLiteral("\r\n"));
  TDialogLog dialogs;
  QStringList offered;
  QStringList listNames;
  dialogs.Click(QStringLiteral("&OK"), [&](QDialog *d) {
    if (auto *a = qobject_cast<TfmAssociateColumns *>(d))
      for (int i = 0; i < a->tlLinks()->count(); ++i)
        offered << a->tlLinks()->item(i)->text();
    // Each list is read by its caption.
    for (QListWidget *list : d->findChildren<QListWidget *>())
      if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list))
        listNames << accessible->text(QAccessible::Name);
  });
  ASSERT_TRUE(
      tessaly::test::RunPopupCommand(v->viewport(), cell, {QStringLiteral("Paste Records")}, &why))
      << S(why);
  EXPECT_EQ(offered, QStringList({"id = id", "a = a"}));
  listNames.sort();
  EXPECT_EQ(listNames, QStringList({"Clipboard Columns", "Grid Columns",
                                    "Links between Clipboard and Grid Columns"}));
  EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
  EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM g ORDER BY id")),
            QStringList({"1\t5\t10", "2\t5\t10"}));
}

TEST_F(ClipboardTest, PastingKeepsTheColumnWidthsAndTheNavigatorFollowsOnce) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  const int name = v->ItemOfField(QStringLiteral("name"));
  ASSERT_GE(name, 0);
  v->setColumnWidth(name, 333);
  QGuiApplication::clipboard()->setText(QStringLiteral(
      "id\tname\tnote\r\n3\ta longer name here\tn\r\n4\td\ty\r\n5\te\tz"));
  TDialogLog dialogs;
  dialogs.Answer(mrOk);
  f->PasteRecords();
  // The view was locked for the paste, not rebuilt: the width the user gave stays.
  EXPECT_EQ(v->columnWidth(name), 333);
  // Two rows posted, the last one inserting, all in the grid.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList({"4"}));
  EXPECT_EQ(v->RecordCount(), 5);
  // The navigator shows the state the paste ended in.
  TDataGridNavigator *n = f->Navigator();
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->Button(nbPost)->isEnabled());
  EXPECT_TRUE(n->Button(nbCancel)->isEnabled());
  EXPECT_FALSE(n->Button(nbEdit)->isEnabled());
  f->qData()->Cancel();
  EXPECT_FALSE(n->Button(nbPost)->isEnabled());
  EXPECT_TRUE(n->Button(nbEdit)->isEnabled());
  EXPECT_EQ(v->RecordCount(), 4);
}

TEST_F(ClipboardTest, ADateCopiedAsTextReadsAsTheGridShowsDatesAndPastesBack) {
  const TFormatSettings saved = FormatSettings;
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  ChangeFormatSettings()->DateSeparator = QLatin1Char('/');
  Exec(QStringLiteral("CREATE TABLE dd (id INT PRIMARY KEY, d DATE, dt DATETIME)"));
  Exec(QStringLiteral("INSERT INTO dd VALUES (1, '2022-06-15', '2022-06-15 13:14:07')"));
  TMyDataFrame *f = NewFrame(1);
  f->SetShowExceptions(true);
  f->SetTableName(QStringLiteral("dd"));
  f->Execute();
  f->aCopyAllExecute();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("\"15/06/2022\""))) << S(copied);
  Exec(QStringLiteral("DELETE FROM dd"));
  f->ReopenQuery();
  TDialogLog dialogs;
  dialogs.Answer(mrOk);
  f->PasteRecords();
  if (f->qData()->State() == dsInsert)
    f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT(d, '|', dt) FROM dd")),
            QStringList({"2022-06-15|2022-06-15 13:14:07"}));
  *ChangeFormatSettings() = saved;
}

// The zero date has no text in a date format, least of all in one with the
// month's name: it is copied as the server writes it, and pastes back.
TEST_F(ClipboardTest, AZeroDateCopiedAsTextPastesBack) {
  const TFormatSettings saved = FormatSettings;
  const auto restore = qScopeGuard([&] { *ChangeFormatSettings() = saved; });
  Exec(QStringLiteral("CREATE TABLE zd (id INT PRIMARY KEY, d DATE)"));
  struct Case {
    const char *format;
    const char *copied; // of 2022-06-15
  } cases[] = {{"d mmm yyyy", "15 Jun 2022"}, {"dd/mm/yyyy", "15/06/2022"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    ChangeFormatSettings()->ShortDateFormat = QLatin1String(c.format);
    ChangeFormatSettings()->DateSeparator = QLatin1Char('/');
    Exec(QStringLiteral("DELETE FROM zd"));
    Exec(QStringLiteral("INSERT INTO zd VALUES (1, '0000-00-00'), (2, '2022-06-15'), (3, NULL)"));
    TMyDataFrame *f = NewFrame(1);
    f->SetShowExceptions(true);
    f->SetTableName(QStringLiteral("zd"));
    f->Execute();
    f->aCopyAllExecute();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(S(copied), std::string("\"id\"\t\"d\"\r\n\"1\"\t\"0000-00-00\"\r\n\"2\"\t\"") +
                             c.copied + "\"\r\n\"3\"\t");
    Exec(QStringLiteral("DELETE FROM zd"));
    f->ReopenQuery();
    TDialogLog dialogs;
    dialogs.Answer(mrOk);
    f->PasteRecords();
    if (f->qData()->State() == dsInsert)
      f->qData()->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT(id, '|', IFNULL(d, 'NULL')) FROM zd ORDER BY id")),
              QStringList({"1|0000-00-00", "2|2022-06-15", "3|NULL"}));
    EXPECT_FALSE(dialogs.Shown.join(QLatin1Char(' ')).contains(QStringLiteral("error")))
        << S(dialogs.Shown.join(QLatin1Char(' ')));
  }
}

TEST_F(ClipboardTest, CopyAllStopsAtTenMegabytesAndStillCopies) {
  Exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, v TEXT)"));
  Exec(QStringLiteral("INSERT INTO big SELECT seq, REPEAT('x', 1000) FROM seq_1_to_11000"));
  Db->setProperty("SelectAll", true);
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("big"));
  f->SetShowExceptions(true);
  f->Execute();
  TDialogLog dialogs;
  f->aCopyAllExecute();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(
      dialogs.Shown[0].contains(QStringLiteral("Maximum amount of copying data is 10 MB.")));
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_GT(text.size(), ClipText::MaxCopyLength);
  EXPECT_LT(text.size(), ClipText::MaxCopyLength + 2000);
}

// Many pasted rows go to the server in blocks: the table then equals what
// LOAD DATA makes of the same rows, every column kind exact, and a row the
// server refuses in the middle is reported while the rows around it stay.
TEST_F(ClipboardTest, ManyPastedRowsEqualLoadDataAndARefusedRowIsReported) {
  const QString columns = QStringLiteral(
      "(id INT PRIMARY KEY, name VARCHAR(30), amount DECIMAL(30,10), big BIGINT UNSIGNED, "
      "day DATE, at DATETIME(3), span TIME, f DOUBLE, flags SET('a','b','c'), note TEXT, "
      "CHECK (name <> 'refused')) ENGINE=InnoDB CHARACTER SET utf8mb4");
  Exec(QStringLiteral("CREATE TABLE k ") + columns);
  Exec(QStringLiteral("CREATE TABLE k2 ") + columns);
  constexpr int Count = 3000, Refused = 2222;
  QString text = QStringLiteral("id\tname\tamount\tbig\tday\tat\tspan\tf\tflags\tnote");
  QByteArray loaded;
  for (int i = 1; i <= Count; ++i) {
    const QString name =
        i == Refused ? QStringLiteral("refused") : QStringLiteral("row \"%1\" \u00e9\u4e2d").arg(i);
    const QStringList values{
        QString::number(i),
        name,
        QStringLiteral("%1.%2").arg(i * 7919LL * 1000003LL).arg(i % 10, 10, 10, QChar(u'0')),
        QStringLiteral("1844674407370955%1").arg(i % 1000, 4, 10, QChar(u'0')),
        QStringLiteral("2024-02-%1").arg(1 + i % 28, 2, 10, QChar(u'0')),
        QStringLiteral("2024-03-01 12:34:%1.%2")
            .arg(i % 60, 2, 10, QChar(u'0'))
            .arg(i % 1000, 3, 10, QChar(u'0')),
        QStringLiteral("-%1:05:06").arg(100 + i % 700),
        QString::number(i / 3.0, 'g', 17),
        i % 3 ? QStringLiteral("a,c") : QString(),
        i % 5 ? QStringLiteral("note %1").arg(i) : QString()};
    text += QStringLiteral("\r\n");
    QStringList quoted;
    for (const QString &v : values)
      quoted << (v.isEmpty()
                     ? QString()
                     : QLatin1Char('"') +
                           QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                           QLatin1Char('"'));
    text += quoted.join(u'\t');
    if (i == Refused)
      continue;
    QStringList raw;
    for (const QString &v : values)
      raw << (v.isEmpty() ? QStringLiteral("\\N") : v);
    loaded += raw.join(u'\t').toUtf8() + '\n';
  }
  text += QStringLiteral("\r\n");
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(loaded);
  file.flush();
  ASSERT_EQ(
      S(LoadDataLocal(Server, Scratch->Name(), QStringLiteral("k2"), file.fileName(),
                      QStringLiteral("FIELDS TERMINATED BY '\\t' LINES TERMINATED BY '\\n'"))),
      "");

  TMyDataFrame *f = NewFrame(1);
  f->SetShowExceptions(true);
  f->SetTableName(QStringLiteral("k"));
  f->Execute();
  QGuiApplication::clipboard()->setText(text);
  TDialogLog dialogs;
  dialogs.Answer(mrOk);
  TStatementLog log;
  f->PasteRecords();
  ASSERT_FALSE(dialogs.Shown.isEmpty());
  const QString report = dialogs.Shown.last();
  EXPECT_TRUE(report.contains(QStringLiteral("There were errors (1) on pasting records.")))
      << S(report);
  EXPECT_TRUE(report.contains(QStringLiteral("CONSTRAINT"))) << S(report);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM k")), QStringList({"2999"}));
  const QStringList a = Rows(QStringLiteral("CHECKSUM TABLE k")),
                    b = Rows(QStringLiteral("CHECKSUM TABLE k2"));
  ASSERT_EQ(a.size(), 1);
  ASSERT_EQ(b.size(), 1);
  EXPECT_EQ(a[0].section(u'\t', 1), b[0].section(u'\t', 1));
  // The grid holds the written rows, as read back, and not the refused one.
  EXPECT_EQ(f->qData()->RecordCount(), Count - 1);
  EXPECT_FALSE(f->qData()->Locate(QStringLiteral("id"), Refused, 0));
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 2999, 0));
  EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("amount"))->AsString()),
            S(Rows(QStringLiteral("SELECT amount FROM k WHERE id = 2999")).value(0)));
  // Blocks, not a statement per row.
  EXPECT_LT(log.Matching(QStringLiteral("INSERT INTO")).size(), 40);
}

// Select All and Copy Selected of many rows: every row on the clipboard,
// and the grid is read again once at the end, not once per copied row
// (which made the copy take time in the square of the rows).
TEST_F(ClipboardTest, CopySelectedOfManyRowsReadsTheGridOnce) {
  Exec(QStringLiteral("INSERT INTO t SELECT seq, CONCAT('n', seq), NULL FROM seq_3_to_2000"));
  Db->setProperty("LimitRecords", 5000);
  TMyDataFrame *f = TableFrame();
  f->resize(800, 400);
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
  const int rows = v->model()->rowCount();
  ASSERT_GE(rows, 1000);
  ASSERT_EQ(v->SelectedRecordIndexes().size(), rows);
  int resets = 0;
  QObject counting;
  QObject::connect(v->model(), &QAbstractItemModel::modelReset, &counting, [&] { ++resets; });
  f->UpdateActions();
  QAction *copy = f->FrameAction(QStringLiteral("aCopySelected"));
  ASSERT_TRUE(copy->isEnabled());
  copy->trigger();
  const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), rows + 1);
  EXPECT_EQ(S(lines[1]), "\"1\"\t\"a\"\"b\"\t");
  EXPECT_EQ(S(lines.last()), S(QStringLiteral("\"%1\"\t\"n%1\"\t").arg(rows)));
  EXPECT_LE(resets, 1);
}

// The rows selected for Copy Selected Records stay selected after it (the
// grid read again at the end left only the focused row selected), so that
// the next command on them, a delete say, takes them all.
TEST_F(ClipboardTest, RowsSelectedForCopySelectedStaySelected) {
  Exec(QStringLiteral("INSERT INTO t SELECT seq, CONCAT('n', seq), NULL FROM seq_3_to_20"));
  TMyDataFrame *f = TableFrame();
  f->resize(800, 400);
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
  const QList<int> selected = v->SelectedRecordIndexes();
  ASSERT_EQ(selected.size(), 20);
  f->UpdateActions();
  f->FrameAction(QStringLiteral("aCopySelected"))->trigger();
  ASSERT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 20);
  EXPECT_EQ(v->SelectedRecordIndexes(), selected);
}

// In a grid sorted in memory the records selected are copied as the grid
// shows them, top to bottom, whatever order they were selected in.
TEST_F(ClipboardTest, CopySelectedWritesTheRowsInTheGridsOrder) {
  Exec(QStringLiteral("INSERT INTO t VALUES (3, 'c', NULL), (4, 'B', NULL)"));
  Db->setProperty("SQLSort", false);
  TMyDataFrame *f = NewFrame();
  f->resize(800, 400);
  f->SetSQL(QStringLiteral("SELECT id, note FROM t"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_FALSE(f->IsSQLSort());
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  // Sorted by id, descending, with two clicks on its header: 4, 3, 2, 1.
  QHeaderView *header = v->horizontalHeader();
  const int section = header->visualIndex(v->ItemOfField(QStringLiteral("id")));
  const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  v = f->RootView();
  ASSERT_EQ(v->CellText(v->model()->index(0, 0)), QStringLiteral("4"));
  // The third row clicked, then the first with Ctrl, then the second.
  const auto click = [&](int row, Qt::KeyboardModifiers keys) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, keys,
                      v->visualRect(v->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
  };
  click(2, {});
  click(0, Qt::ControlModifier);
  click(1, Qt::ControlModifier);
  ASSERT_EQ(v->selectionModel()->selectedRows().size(), 3);
  f->UpdateActions();
  QAction *copy = f->FrameAction(QStringLiteral("aCopySelected"));
  ASSERT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()),
            "\"id\"\t\"note\"\r\n\"4\"\t\r\n\"3\"\t\r\n\"2\"\t\"x\"");
}

// Records pasted into a table without a key, whose values the server fills
// in in part (a default left to it), hold NULL there until the data is read
// again: such a record cannot be told from a row that held those values
// before, and its edit is refused rather than made to that row.
TEST_F(ClipboardTest, ARecordPastedIntoATableWithoutAKeyIsNotEditedInAnotherRow) {
  Exec(QStringLiteral(
      "CREATE TABLE nokey (a INT, t VARCHAR(10), ts TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP)"));
  Exec(QStringLiteral("INSERT INTO nokey (a, t, ts) VALUES (2, 'y', NULL)"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = NewFrame(1);
  f->resize(640, 300);
  f->SetShowExceptions(true);
  f->SetTableName(QStringLiteral("nokey"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  QGuiApplication::clipboard()->setText(QStringLiteral("a\tt\n1\tx\n2\ty\n"));
  TDialogLog dialogs;
  dialogs.Answer(mrOk);
  QString why;
  ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), QPoint(20, 20),
                                             {QStringLiteral("Paste Records")}, &why))
      << S(why);
  ASSERT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
  const auto server = [this] {
    return Rows(QStringLiteral("SELECT CONCAT(a, t, IF(ts IS NULL, '', '+')) FROM nokey ORDER BY "
                               "a, t, ts IS NULL"));
  };
  ASSERT_EQ(server(), QStringList({"1x+", "2y+", "2y"}));
  // The pasted 2 y, the last row, typed and posted; the warning about the
  // table is answered Yes.
  const int row = v->model()->rowCount() - 1;
  ASSERT_EQ(S(v->CellText(v->model()->index(row, v->ItemOfField(QStringLiteral("a"))))), "2");
  dialogs.Shown.clear();
  dialogs.Click(QStringLiteral("&Yes"));
  QApplication::setActiveWindow(f);
  v->setFocus();
  v->SetFocusedRecordIndex(row);
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("t")));
  QTest::keyClicks(v, QStringLiteral("z"));
  ASSERT_TRUE(WaitUntil(
      [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 5000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(f);
  EXPECT_EQ(server(), QStringList({"1x+", "2y+", "2y"}));
  EXPECT_TRUE(dialogs.Shown.join(QLatin1Char('\n'))
                  .contains(QLatin1String("Dataset has no key to make updates.")))
      << S(dialogs.Shown.join(QLatin1Char('\n')));
  v->CancelRecord();
}

// Records pasted into a table whose server fills in values of its own (an
// identity, a default expression, a trigger) show them at once, as the
// server stored them: those that take their identity from the server,
// written one by one, and those that bring their key, written together.
TEST_F(ClipboardTest, PastedRecordsShowTheValuesTheServerFilledIn) {
  Exec(QStringLiteral("CREATE TABLE ai (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(10), "
                      "dx INT DEFAULT (6 * 7), tr VARCHAR(10))"));
  Exec(QStringLiteral("CREATE TRIGGER ai_bi BEFORE INSERT ON ai FOR EACH ROW SET NEW.tr = "
                      "CONCAT('t', NEW.name)"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = NewFrame(1);
  f->resize(640, 300);
  f->SetShowExceptions(true);
  f->SetTableName(QStringLiteral("ai"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    QString text;
    QStringList shown; // every row of the grid: id, name, dx, tr
  } cases[] = {
      {QStringLiteral("name\nx\ny\n"), {"1|x|42|tx", "2|y|42|ty"}},
      {QStringLiteral("id\tname\n10\tp\n11\tq\n"),
       {"1|x|42|tx", "2|y|42|ty", "10|p|42|tp", "11|q|42|tq"}},
  };
  const auto shown = [v] {
    QStringList rows;
    for (int r = 0; r < v->model()->rowCount(); ++r) {
      QStringList cells;
      for (const char *name : {"id", "name", "dx", "tr"})
        cells << v->CellText(v->model()->index(r, v->ItemOfField(QLatin1String(name))));
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(S(c.text));
    QGuiApplication::clipboard()->setText(c.text);
    TDialogLog dialogs;
    dialogs.Answer(mrOk);
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), QPoint(20, 20),
                                               {QStringLiteral("Paste Records")}, &why))
        << S(why);
    EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
    const QString expected = c.shown.join(QLatin1Char(' '));
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT CONCAT_WS('|', id, name, dx, tr) FROM ai ORDER BY id"))
                    .join(QLatin1Char(' '))),
              S(expected));
    EXPECT_EQ(S(shown().join(QLatin1Char(' '))), S(expected));
  }
  // A pasted row is edited where it is, and shows the server's values again.
  Shoot(f, QStringLiteral("paste-records-server-values"));
  QApplication::setActiveWindow(f);
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("name")));
  QTest::keyClicks(v, QStringLiteral("z"));
  ASSERT_TRUE(WaitUntil(
      [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 5000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_EQ(S(shown().value(0)), "1|z|42|tx");
  EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT_WS('|', id, name, dx, tr) FROM ai WHERE id = 1")),
            QStringList({"1|z|42|tx"}));
}

// The keys of Paste Records and Paste Cell (Shift+Ctrl+V, Shift+Ins) do
// nothing on a result that is read-only, as their menu entries are disabled
// there; Paste Records went through the column dialog and then failed on
// every record ("Cannot modify a read-only dataset"), and Paste Cell said so
// in an error box. On an editable result the keys still work.
TEST_F(ClipboardTest, ThePasteKeysLeaveAReadOnlyResultAlone) {
  Exec(QStringLiteral("CREATE TABLE u (id INT PRIMARY KEY, t_id INT)"));
  Exec(QStringLiteral("INSERT INTO u VALUES (1, 1), (2, 2)"));
  TMyAppSettings settings;
  SetAppSettings(&settings);
  SetShellSettings(std::make_unique<TAppShellSettings>());
  const auto unset = qScopeGuard([] {
    SetShellSettings(nullptr);
    SetAppSettings(nullptr);
  });
  struct Case {
    const char *sql;
    bool readOnly;
  } cases[] = {
      {"SELECT t.id, t.name, u.id AS u_id FROM t JOIN u ON u.t_id = t.id", true},
      {"SELECT * FROM t", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    TMyDataFrame *f = NewFrame();
    f->SetShowExceptions(true);
    f->resize(640, 300);
    f->SetSQL(QLatin1String(c.sql));
    f->Execute();
    f->LoadShortCuts();
    f->show();
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("name")));
    WaitUntil([] { return false; }, 50);
    QGuiApplication::clipboard()->setText(QStringLiteral("id\tname\n7\tseven\n"));
    TDialogLog dialogs;
    dialogs.Answer(mrCancel);
    QTest::keyClick(v, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
    WaitUntil([] { return false; }, 50);
    if (c.readOnly) {
      EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    } else {
      ASSERT_EQ(dialogs.Shown.size(), 1);
      EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Clipboard Columns")))
          << S(dialogs.Shown[0]);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QApplication::setActiveWindow(f);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Insert, Qt::ShiftModifier);
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(dialogs.Shown.size(), c.readOnly ? 0 : 1) << S(dialogs.Shown.join('\n'));
    EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("name"))->AsString()),
              c.readOnly ? "a\"b" : "pasted");
    if (f->qData()->State() != dsBrowse)
      f->qData()->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList({"2"}));
    Free(f);
  }
}

// Rows copied from a spreadsheet: no header, lines ended by a line feed, a
// cell holding a line break or quotes in quotes, an empty cell. With the
// header check box cleared and each column linked to its own, every line is
// a record whose values land in their columns.
TEST_F(ClipboardTest, RowsFromASpreadsheetPasteIntoTheColumnsLinked) {
  TMyDataFrame *f = ShownTableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  QGuiApplication::clipboard()->setText(
      QStringLiteral("5\t\"two\nlines\"\t\"say \"\"hi\"\"\"\n6\t\t\u00e9t\u00e9 \u4e2d\n"));
  TDialogLog dialogs;
  dialogs.Click(QStringLiteral("&OK"), [](QDialog *dialog) {
    auto *associate = qobject_cast<TfmAssociateColumns *>(dialog);
    ASSERT_NE(associate, nullptr);
    associate->chFirstRowIsHeader()->setChecked(false);
    for (int column = 0; column < 3; ++column) {
      associate->tlClipFields()->setCurrentRow(column);
      associate->tlDSFields()->setCurrentRow(column);
      associate->buAddClick();
    }
  });
  const QRect cell = v->visualRect(v->model()->index(0, 1));
  QString why;
  ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(), cell.center(),
                                             {QStringLiteral("Paste Records")}, &why))
      << S(why);
  EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, REPLACE(IFNULL(name, 'NULL'), '\\n', '|'), "
                                "CHAR_LENGTH(note) FROM t WHERE id >= 5 ORDER BY id")),
            QStringList({"5\ttwo|lines\t8", "6\tNULL\t5"}));
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 5, 0));
  EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("note"))->AsString()), "say \"hi\"");
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 6, 0));
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("note"))->AsString(),
            QStringLiteral("\u00e9t\u00e9 \u4e2d"));
}

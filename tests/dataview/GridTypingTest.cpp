// Values typed into the grid's own cell editors, key by key, reach the
// server exactly: every column kind, NULLs, and the rows the grid adds.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/AccessiblePress.h"
#include "tests/support/MenuPath.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/WindowShots.h"

#include "dataview/MyBlobFm.h"
#include "dataview/cxSqlDateEdit.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/ToolOptions.h"
#include "dataaccess/direct/SSHFwd.h"
#include "editor/SQLUniMemo.h"
#include "frames/MemoEditFm.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridModels.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>

using namespace dataview_test;

namespace {

// The widget keys go to. A closing message box or pop-up hands the focus back
// a few events later under the offscreen platform, and later still on a busy
// machine: wait for it. There is no window manager to make the window the
// user was in active again when a message box closes before that window
// took the activation back: it is made active here, as a click into it
// would, and its own focus widget gets the keys. Without one the test fails
// here, not in QTest.
QWidget *Focused() {
  WaitUntil(
      [] {
        if (QApplication::focusWidget())
          return true;
        if (QApplication::activeModalWidget())
          return false;
        QWidget *window = QApplication::activeWindow();
        if (!window || !window->focusWidget())
          for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QDialog *>(w) && w->focusWidget()) {
              window = w;
              break;
            }
        if (window && window->focusWidget()) {
          QApplication::setActiveWindow(window);
          window->focusWidget()->setFocus();
        }
        return QApplication::focusWidget() != nullptr;
      },
      10000);
  if (QWidget *focused = QApplication::focusWidget())
    return focused;
  ADD_FAILURE() << "no widget has the keyboard focus";
  static QWidget *const nowhere = new QWidget;
  return nowhere;
}

} // namespace

namespace {

class GridTypingTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    FSavedFormats = FormatSettings;
    // A day-first date with blanks: the editor's own format, not the server's.
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    ChangeFormatSettings()->DateSeparator = QLatin1Char('/');
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
    ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
    ChangeFormatSettings()->TimeAMString.clear();
    ChangeFormatSettings()->TimePMString.clear();
    SetAppSettings(&Settings);
    Exec(QStringLiteral(
        "CREATE TABLE kinds (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, i INT, "
        "bu BIGINT UNSIGNED, dc DECIMAL(30,10), ds DECIMAL(12,4), d DATE, dt DATETIME, tm TIME, "
        "e ENUM('red','green','blue'), st SET('a','b','c'), bl BLOB, tx TEXT, js JSON, bt BIT(8), "
        "n INT NULL, nn VARCHAR(10) NOT NULL DEFAULT 'dflt') CHARACTER SET utf8mb4"));
    Exec(QStringLiteral(
        "INSERT INTO kinds VALUES (1, 7, 5, 0.8571, 0.8571, '2020-01-02', '2020-01-02 03:04:05', "
        "'01:02:03', 'red', 'b', 'bytes', 'text', '{\"k\": 1}', b'00001111', 3, 'x'), "
        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "'y')"));
    Connect();
  }
  void TearDown() override {
    FrameTest::TearDown();
    SetAppSettings(nullptr);
    *ChangeFormatSettings() = FSavedFormats;
  }
  TMyDataFrame *TableFrame() {
    TMyDataFrame *f = NewFrame(1);
    f->resize(1280, 500);
    f->SetTableName(QStringLiteral("kinds"));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    return f;
  }
  // A table window's frame on the table, shown and active, that shows its
  // errors as the program does.
  TMyDataFrame *ShownFrameOf(const QString &table) {
    TMyDataFrame *f = NewFrame(1);
    f->resize(800, 400);
    f->SetShowExceptions(true);
    f->SetTableName(table);
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    return f;
  }
  // Opens the cell's editor as a user does (F2) and returns it.
  static QWidget *OpenEditor(TDataGridTableView *v, int record, const QString &field) {
    const QModelIndex index = v->model()->index(record, v->ItemOfField(field));
    v->setFocus();
    v->setCurrentIndex(index);
    // On a busy machine the view may still be finishing an earlier edit.
    WaitUntil(
        [&] {
          if (!v->indexWidget(index))
            v->edit(index);
          QCoreApplication::processEvents();
          return v->indexWidget(index) != nullptr;
        },
        5000);
    return v->indexWidget(index);
  }
  // The texts of a column, row by row.
  static QString Column(TDataGridTableView *v, const QString &field) {
    QStringList texts;
    for (int r = 0; r < v->model()->rowCount(); ++r)
      texts << v->CellText(v->model()->index(r, v->ItemOfField(field)));
    return texts.join(QLatin1Char(' '));
  }
  // Types into the focused cell as a user does: the first key opens the
  // cell's editor, the rest go to it.
  static void TypeIntoCell(TDataGridTableView *v, const QString &field, const QString &text) {
    v->setFocus();
    v->SetFocusedItem(v->ItemOfField(field));
    QTest::keyClicks(v, text.left(1));
    // The first key opens the cell's editor; on a busy machine it may take the focus only
    // after a few events.
    WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return v->indexWidget(v->currentIndex()) != nullptr && QApplication::focusWidget();
        },
        5000);
    QWidget *editor = QApplication::focusWidget();
    if (!editor)
      editor = v->indexWidget(v->currentIndex());
    ASSERT_NE(editor, nullptr) << "no editor opened by typing into " << field.toStdString();
    QTest::keyClicks(editor, text.mid(1));
  }
  QString Server(const QString &expr, int id) {
    return Rows(QStringLiteral("SELECT IFNULL(%1, 'NULL') FROM kinds WHERE id = %2")
                    .arg(expr)
                    .arg(id))
        .value(0);
  }

  // Values the grid could order or filter otherwise than the server: unsigned
  // 64-bit values above 2^63, long exact decimals, negative times, zero dates
  // and NULLs.
  void CreateSortsTable() {
    Exec(QStringLiteral(
        "CREATE TABLE sorts (id INT PRIMARY KEY, u BIGINT UNSIGNED, b BIT(64), d DECIMAL(40,12), "
        "dt DATE, t TIME, dtm DATETIME, ti TINYINT, e ENUM('red','green','blue'), "
        "st SET('c','a','b')); SET SESSION sql_mode = ''; "
        "INSERT INTO sorts VALUES "
        "(1, 18446744073709551615, 0xFFFFFFFFFFFFFFFF, 1234567890123456789012345678.123456789012, "
        "'2024-01-02', '-12:00:00', '2024-01-02 10:00:00', -3, 'red', 'c'), "
        "(2, 1, 1, -1234567890123456789012345678.123456789012, '0000-00-00', '10:00:00', "
        "'0000-00-00 00:00:00', 4, 'green', 'a,b'), "
        "(3, 9223372036854775808, 0x8000000000000000, 1234567890123456789012345678.123456789011, "
        "'1999-12-31', '838:59:59', '1999-12-31 23:59:59', 0, 'blue', 'b'), "
        "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(5, 9223372036854775807, 7, 0.000000000001, '2024-01-01', '-00:00:01', "
        "'2024-01-01 00:00:00', 127, 'blue', 'a'), "
        "(6, 0, 0, 99999999999999999999999999.999999999999, '2024-00-00', '00:00:00', "
        "'2024-02-00 00:00:00', -128, 'red', 'c,a'), "
        "(7, 100, 10, -0.000000000001, '1000-01-01', '-838:59:59', '1000-01-01 00:00:00', 1, "
        "'green', '')"));
  }
  // The query's rows through the grid with sorting and filtering left to it
  // (the SQL Sort and SQL Filter options off).
  TDataGridTableView *SortsInTheGrid() {
    Db->setProperty("SQLSort", false);
    Db->setProperty("SQLFilter", false);
    TMyDataFrame *f = NewFrame(1);
    f->resize(1280, 500);
    f->SetSQL(QStringLiteral("SELECT * FROM sorts"));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    return f->RootView();
  }

  // The ways the database can be reached: the same server each time.
  enum TRoute { rtDirect, rtHttp, rtSsh };
  static const char *RouteName(TRoute route) {
    return route == rtHttp ? "HTTP tunnel" : route == rtSsh ? "SSH tunnel" : "direct";
  }
  // Connects the database again, directly, through the sandbox PHP server's
  // tunnel script or through a forward of the sandbox sshd (an SSH engine of
  // the test's own whose known hosts trust it).
  void ConnectThrough(TRoute route, const QString &url, const tessaly::test::SshServer &ssh) {
    if (Db->Active())
      Db->Disconnect();
    if (route == rtSsh && !FSshKnownHosts) {
      FSshKnownHosts = std::make_unique<QTemporaryDir>();
      const QString key = QStringLiteral("Software\\TessalyTest\\GridSSH-") +
                          QUuid::createUuid().toString(QUuid::Id128);
      TRegistry reg;
      reg.SetRootKey(HKEY_CURRENT_USER);
      reg.OpenKey(key, true);
      const QString knownHosts = FSshKnownHosts->filePath(QStringLiteral("known_hosts"));
      reg.WriteString(QStringLiteral("KnownHostsFile"), knownHosts);
      QFile pub(ssh.HostKeyFile);
      ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
      const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
      QFile kh(knownHosts);
      ASSERT_TRUE(kh.open(QIODevice::WriteOnly));
      kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " +
               parts.value(0) + " " + parts.value(1) + "\n");
      SSHInitEngine(HKEY_CURRENT_USER, key);
    }
    Db->SetHttpProxyEnable(route == rtHttp);
    Db->SetHttpProxy(route == rtHttp ? url : QString());
    Db->SetSSHEnabled(route == rtSsh);
    if (route == rtSsh) {
      Db->SetSSHHost(ssh.Host);
      Db->SetSSHPort(ssh.Port);
      Db->SetSSHLogin(ssh.User);
      Db->SetSSHPassword(ssh.Password);
    }
    Connect();
    Db->Tables()->Refresh();
  }

  TMyAppSettings Settings;
  TFormatSettings FSavedFormats;
  std::unique_ptr<QTemporaryDir> FSshKnownHosts;
};

} // namespace

TEST_F(GridTypingTest, EveryKindTypedIntoItsEditorReachesTheServerExactly) {
  struct Case {
    const char *field;
    QString typed;    // keys typed into the editor, Return (Tab for a memo) after them
    const char *read; // how the server's value is read
    QString stored;
  } cases[] = {
      {"i", QStringLiteral("-42"), "i", QStringLiteral("-42")},
      {"bu", QStringLiteral("18446744073709551614"), "bu", QStringLiteral("18446744073709551614")},
      {"dc", QStringLiteral("12345678901234567890.1234567891"), "dc",
       QStringLiteral("12345678901234567890.1234567891")},
      {"ds", QStringLiteral("12345678.1234"), "ds", QStringLiteral("12345678.1234")},
      {"d", QStringLiteral("15062022"), "d", QStringLiteral("2022-06-15")},
      {"dt", QStringLiteral("15062022131407"), "dt", QStringLiteral("2022-06-15 13:14:07")},
      {"tm", QStringLiteral("123456"), "tm", QStringLiteral("12:34:56")},
      {"e", QStringLiteral("green"), "e", QStringLiteral("green")},
      // The members to tick, each with Space on its row of the list.
      {"st", QStringLiteral("a,c"), "st", QStringLiteral("a,c")},
      {"tx", QStringLiteral("typed text"), "tx", QStringLiteral("typed text")},
      {"js", QStringLiteral("{\"q\": [1, 2]}"), "js", QStringLiteral("{\"q\": [1, 2]}")},
      {"bt", QStringLiteral("165"), "bt + 0", QStringLiteral("165")},
      {"n", QStringLiteral("9"), "n", QStringLiteral("9")},
  };
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (int record : {0, 1}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.field) + " in record " + std::to_string(record));
      const QString field = QString::fromLatin1(c.field);
      const QString read = QString::fromLatin1(c.read);
      QWidget *editor = OpenEditor(v, record, field);
      if (!editor) {
        ADD_FAILURE() << "no editor; field type "
                      << v->ItemField(v->ItemOfField(field))->DataType();
        continue;
      }
      if (auto *list = qobject_cast<TDataGridCheckList *>(editor)) {
        // A box per member, ticked as the value holds them; Space ticks.
        ASSERT_EQ(list->Boxes().size(), 3);
        const QStringList wanted = c.typed.split(QLatin1Char(','));
        for (QCheckBox *box : list->Boxes()) {
          EXPECT_EQ(QApplication::focusWidget(), box);
          if (box->isChecked() != wanted.contains(box->text()))
            QTest::keyClick(Focused(), Qt::Key_Space);
          QTest::keyClick(Focused(), Qt::Key_Down);
        }
      } else {
        QTest::keyClicks(Focused(), c.typed);
      }
      const bool memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
      QTest::keyClick(Focused(), memo ? Qt::Key_Tab : Qt::Key_Return);
      QCoreApplication::processEvents();
      PostWithCtrlEnter(v);
      EXPECT_EQ(S(Server(read, record + 1)), S(c.stored)) << S(c.typed);
      // The grid shows what the server has, the BIT too, after each post.
      const QString bits = Server(QStringLiteral("bt + 0"), record + 1);
      EXPECT_EQ(S(v->CellText(v->model()->index(record, v->ItemOfField(QStringLiteral("bt"))))),
                S(bits == QLatin1String("NULL") ? Settings.Grid()->NullText() : bits));
      EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    }
  }
}

// A TIME typed into its cell with the separators reaches the server as the
// user typed it: hours of three places, a sign, a fraction.
TEST_F(GridTypingTest, ATimeTypedWithItsSeparatorsReachesTheServerAsTyped) {
  Exec(QStringLiteral("ALTER TABLE kinds ADD t3 TIME(3), ADD t6 TIME(6)"));
  Exec(QStringLiteral("UPDATE kinds SET t3 = '01:02:03.456', t6 = '00:00:00' WHERE id = 1"));
  struct Case {
    const char *field;
    QString typed;
    const char *stored;
  } cases[] = {
      {"tm", QStringLiteral("838:59:59"), "838:59:59"},
      {"tm", QStringLiteral("-01:02:03"), "-01:02:03"},
      {"tm", QStringLiteral("12:34:56"), "12:34:56"},
      {"tm", QStringLiteral("100:5:7"), "100:05:07"},
      {"t3", QStringLiteral("12:34:56.789"), "12:34:56.789"},
      {"t3", QStringLiteral("-101:00:00.5"), "-101:00:00.500"},
      // The type's ends hold fractions too.
      {"t6", QStringLiteral("-838:59:59.000001"), "-838:59:59.000001"},
      {"t6", QStringLiteral("838:59:59.999999"), "838:59:59.999999"},
      {"t3", QStringLiteral("-838:59:59.999"), "-838:59:59.999"},
  };
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(S(c.typed));
    v->setCurrentIndex(v->model()->index(0, v->ItemOfField(QString::fromLatin1(c.field))));
    TypeIntoCell(v, QString::fromLatin1(c.field), c.typed);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(QString::fromLatin1(c.field), 1)), c.stored);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
  }
}

// An editor opened on a NULL and left as it showed it writes nothing: the
// NULL stays, though the time editor shows the zero time while it edits.
// A zero typed in it is a value like any other.
TEST_F(GridTypingTest, ANullLeftAsItShowedInItsEditorStaysNull) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  struct Case {
    const char *field;
    QString typed;
    const char *stored;
  } cases[] = {
      {"tm", QString(), "NULL"},
      {"d", QString(), "NULL"},
      {"dt", QString(), "NULL"},
      {"tm", QStringLiteral("00000000"), "00:00:00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " typed '" + S(c.typed) + "'");
    Exec(QStringLiteral("UPDATE kinds SET tm = NULL, d = NULL, dt = NULL WHERE id = 2"));
    f->ReopenQuery();
    v = f->RootView();
    QWidget *editor = OpenEditor(v, 1, QString::fromLatin1(c.field));
    ASSERT_NE(editor, nullptr);
    TDialogLog dialogs;
    if (!c.typed.isEmpty())
      QTest::keyClicks(Focused(), c.typed);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    EXPECT_EQ(S(Server(QString::fromLatin1(c.field), 2)), c.stored);
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
  }
}

// An ENUM list opened and closed again as it showed writes nothing, though
// the list has an empty member: a NULL stays NULL and the row stays out of
// its edit. The empty member picked is a value like any other.
TEST_F(GridTypingTest, AnEnumListLeftAsItShowedWritesNothing) {
  Exec(QStringLiteral("ALTER TABLE kinds MODIFY e ENUM('red','','green') NULL"));
  struct Case {
    int record;
    int downs; // Down keys in the closed list before Return
    const char *stored;
    bool edited;
  } cases[] = {
      {1, 0, "NULL", false}, // NULL, left as it showed
      {0, 0, "red", false},  // a member, left as it showed
      {1, 2, "", true},      // NULL, the empty member picked
      {0, 1, "", true},      // red, the next member (the empty one) picked
  };
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  for (const Case &c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.record) + ", " + std::to_string(c.downs) + " Down");
    Exec(QStringLiteral("UPDATE kinds SET e = IF(id = 1, 'red', NULL)"));
    f->ReopenQuery();
    TDataGridTableView *v = f->RootView();
    auto *combo = qobject_cast<QComboBox *>(OpenEditor(v, c.record, QStringLiteral("e")));
    ASSERT_NE(combo, nullptr);
    TDialogLog dialogs;
    for (int i = 0; i < c.downs; ++i)
      QTest::keyClick(Focused(), Qt::Key_Down);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->qData()->State() != dsBrowse, c.edited);
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(QStringLiteral("e"), c.record + 1)), c.stored);
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
  }
}

// A stored zero date shows as the empty editor, a stored date that is no
// calendar date does not read as one: opened and left with Return as they
// showed, they write nothing (no NULL over the zero date, no cell held
// open), and the row stays out of its edit.
TEST_F(GridTypingTest, AZeroOrInvalidDateLeftAsItShowedWritesNothing) {
  struct Case {
    const char *field;
    const char *stored;
  } cases[] = {
      {"d", "0000-00-00"},           {"dt", "0000-00-00 00:00:00"}, {"d", "2021-02-30"},
      {"dt", "2021-02-30 10:11:12"}, {"d", "2024-00-00"},           {"d", "2020-01-02"},
  };
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.stored);
    const QString field = QString::fromLatin1(c.field);
    Exec(QStringLiteral("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; "
                        "UPDATE kinds SET %1 = '%2' WHERE id = 1; SET SESSION sql_mode = DEFAULT")
             .arg(field, QLatin1String(c.stored)));
    f->ReopenQuery();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(OpenEditor(v, 0, field), nullptr);
    TDialogLog dialogs;
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->indexWidget(v->model()->index(0, v->ItemOfField(field))), nullptr)
        << "the editor stays open";
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(field, 1)), c.stored);
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
    if (v->indexWidget(v->currentIndex()))
      QTest::keyClick(Focused(), Qt::Key_Escape);
  }
}

// A stored date that is no calendar date is drawn in red, in a shade that
// reads on the grid of either theme.
TEST_F(GridTypingTest, AnInvalidDateIsARedThatReadsInEitherTheme) {
  Exec(QStringLiteral("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; "
                      "UPDATE kinds SET d = '2021-02-30' WHERE id = 1; SET SESSION sql_mode = "
                      "DEFAULT"));
  auto reset = qScopeGuard([this] {
    Settings.Appearance()->SetTheme(QStringLiteral("Light"));
    TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
  });
  for (const char *theme : {"Dark", "Light"}) {
    SCOPED_TRACE(theme);
    // The grid takes the theme's colours when it is made.
    Settings.Appearance()->SetTheme(QLatin1String(theme));
    TSkinController::Instance()->SetSkinName(QLatin1String(theme));
    TMyDataFrame *f = TableFrame();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    // The focus on the other row, so that the cell shows unselected.
    v->setCurrentIndex(v->model()->index(1, v->ItemOfField(QStringLiteral("id"))));
    QCoreApplication::processEvents();
    const QModelIndex cell = v->model()->index(0, v->ItemOfField(QStringLiteral("d")));
    const QImage picture = v->viewport()->grab().toImage();
    const QRect r = v->visualRect(cell).adjusted(1, 1, -1, -1);
    EXPECT_GE(tessaly::test::InkContrast(picture, r), 4.5);
    Shoot(f, "grid-invalid-date");
  }
}

// The zero date cannot be typed: typed into a date editor, it empties the
// cell, which the post writes as NULL.
// In a TEXT cell Return breaks the line while the option to take Return
// characters is on, and Ctrl+Enter posts the row with every line typed;
// with the option off Return ends the edit as in a one-line cell.
TEST_F(GridTypingTest, ReturnInATextCellFollowsItsOptionAndCtrlEnterPostsTheText) {
  struct Case {
    bool wantReturns;
    int record;
    Qt::KeyboardModifiers lastReturn;
    const char *whileOpen;
    const char *stored;
  } cases[] = {
      {true, 0, Qt::ControlModifier, "text", "one|two"},
      {true, 1, Qt::ControlModifier, "NULL", "one|two"},
      {false, 0, Qt::NoModifier, "text", "one"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.wantReturns ? "with" : "without") + " Return characters, record " +
                 std::to_string(c.record));
    Exec(QStringLiteral("UPDATE kinds SET tx = IF(id = 1, 'text', NULL)"));
    Settings.Grid()->SetGridColMemoWantReturns(c.wantReturns);
    TMyDataFrame *f = TableFrame();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QWidget *editor = OpenEditor(v, c.record, QStringLiteral("tx"));
    ASSERT_NE(qobject_cast<QPlainTextEdit *>(editor), nullptr);
    QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(), QStringLiteral("one"));
    if (c.wantReturns) {
      QTest::keyClick(Focused(), Qt::Key_Return);
      QTest::keyClicks(Focused(), QStringLiteral("two"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Server(QStringLiteral("REPLACE(tx, CHAR(10), '|')"), c.record + 1)), c.whileOpen);
    EXPECT_NE(v->indexWidget(v->currentIndex()), nullptr) << "the editor closed before its key";
    QTest::keyClick(Focused(), Qt::Key_Return, c.lastReturn);
    QCoreApplication::processEvents();
    if (c.lastReturn == Qt::NoModifier) {
      // Return ended the cell's edit; the row stays in edit until posted.
      EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
      EXPECT_EQ(f->qData()->State(), dsEdit);
      EXPECT_EQ(S(Server(QStringLiteral("REPLACE(tx, CHAR(10), '|')"), c.record + 1)), c.whileOpen);
      PostWithCtrlEnter(v);
    }
    EXPECT_EQ(S(Server(QStringLiteral("REPLACE(tx, CHAR(10), '|')"), c.record + 1)), c.stored);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    Free(f);
  }
}

TEST_F(GridTypingTest, AZeroDateTypedEmptiesTheCell) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  struct Case {
    const char *field;
    QString typed;
  } cases[] = {
      {"d", QStringLiteral("00000000")},
      {"dt", QStringLiteral("00000000000000")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    QWidget *editor = OpenEditor(v, 0, QString::fromLatin1(c.field));
    ASSERT_NE(editor, nullptr);
    TDialogLog dialogs;
    QTest::keyClicks(Focused(), c.typed);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    EXPECT_EQ(S(Server(QString::fromLatin1(c.field), 1)), "NULL");
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
  }
}

TEST_F(GridTypingTest, AnUnreadableOrOutOfRangeValueKeepsTheEditorOpenWithAMessage) {
  // Or the cell is left by a click of the mouse: into another cell, or out
  // of the grid into another pane (the find box).
  enum TClick { ckNone, ckOtherRow, ckOtherColumn, ckOtherPane };
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  struct Case {
    const char *field;
    QString typed;
    const char *message; // part of the message shown
    const char *read;
    const char *kept;
    Qt::Key key;       // the key that leaves the cell
    const char *shown; // the editor's text kept
    TClick click = ckNone; // instead of the key
  } cases[] = {
      // 9999 hours: beyond the type, never clipped to 838.
      {"tm", QStringLiteral("9999"), "outside the range of TIME", "tm", "-100:00:00",
       Qt::Key_Return, "9999:00:00"},
      // The 45th of the 13th month reads as no date.
      {"dt", QStringLiteral("45132022"), "Invalid", "dt", "2020-01-02 03:04:05", Qt::Key_Return,
       "45/13/2022 03:04:05"},
      // Texts a number editor takes while they are typed but that read as no
      // number (or as none of the column's type), left with Return or Tab.
      {"i", QStringLiteral("-"), "not a valid value", "i", "7", Qt::Key_Return, "-"},
      {"i", QStringLiteral("+"), "not a valid value", "i", "7", Qt::Key_Tab, "+"},
      {"ds", QStringLiteral("e"), "not a valid", "ds", "0.8571", Qt::Key_Tab, "e"},
      {"ds", QStringLiteral("1e"), "not a valid", "ds", "0.8571", Qt::Key_Return, "1e"},
      // Up and Down move to another row from a number cell.
      {"i", QStringLiteral("-"), "not a valid value", "i", "7", Qt::Key_Down, "-"},
      {"ds", QStringLiteral("e"), "not a valid", "ds", "0.8571", Qt::Key_Down, "e"},
      {"dc", QStringLiteral("1e"), "not a valid", "dc", "0.8571000000", Qt::Key_Tab, "1e"},
      // A click into a cell of another row, or of another column of the row.
      {"i", QStringLiteral("-"), "not a valid value", "i", "7", Qt::Key_unknown, "-", ckOtherRow},
      {"ds", QStringLiteral("e"), "not a valid", "ds", "0.8571", Qt::Key_unknown, "e",
       ckOtherColumn},
      {"dc", QStringLiteral("1e"), "not a valid", "dc", "0.8571000000", Qt::Key_unknown, "1e",
       ckOtherRow},
      {"dt", QStringLiteral("45132022"), "Invalid", "dt", "2020-01-02 03:04:05", Qt::Key_unknown,
       "45/13/2022 03:04:05", ckOtherRow},
      {"tm", QStringLiteral("9999"), "outside the range of TIME", "tm", "-100:00:00",
       Qt::Key_unknown, "9999:00:00", ckOtherColumn},
      {"i", QStringLiteral("-"), "not a valid value", "i", "7", Qt::Key_unknown, "-", ckOtherPane},
      {"dc", QStringLiteral("1e"), "not a valid", "dc", "0.8571000000", Qt::Key_unknown, "1e",
       ckOtherPane},
      {"dt", QStringLiteral("45132022"), "Invalid", "dt", "2020-01-02 03:04:05", Qt::Key_unknown,
       "45/13/2022 03:04:05", ckOtherPane},
      {"tm", QStringLiteral("9999"), "outside the range of TIME", "tm", "-100:00:00",
       Qt::Key_unknown, "9999:00:00", ckOtherPane},
  };
  // A value beyond a day: the hours take their four places.
  Exec(QStringLiteral("UPDATE kinds SET tm = '-100:00:00' WHERE id = 1"));
  f->ReopenQuery();
  v = f->RootView();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    TDialogLog dialogs;
    QWidget *editor = OpenEditor(v, 0, QString::fromLatin1(c.field));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, c.typed);
    if (c.click == ckOtherPane) {
      QLineEdit *find = f->findChild<QLineEdit *>(QStringLiteral("FindEdit"));
      ASSERT_NE(find, nullptr);
      ASSERT_TRUE(find->isVisible());
      QTest::mouseClick(find, Qt::LeftButton, {}, find->rect().center());
    } else if (c.click != ckNone) {
      const int column = v->ItemOfField(QString::fromLatin1(c.field));
      const QModelIndex other = c.click == ckOtherRow
                                    ? v->model()->index(1, column)
                                    : v->model()->index(0, v->ItemOfField(QStringLiteral("id")));
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(other).center());
    } else {
      QTest::keyClick(editor, c.key);
    }
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
    EXPECT_TRUE(dialogs.Shown.join(QLatin1Char('\n')).contains(QLatin1String(c.message)))
        << S(dialogs.Shown.join(QLatin1Char('\n')));
    EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
    // The message closed, the window takes the focus back.
    ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }, 5000));
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(editor->isAncestorOf(Focused()) || Focused() == editor);
    // The cell stays open with the text typed, for the user to mend.
    ASSERT_EQ(v->indexWidget(v->currentIndex()), editor);
    EXPECT_EQ(v->currentIndex().column(), v->ItemOfField(QString::fromLatin1(c.field)));
    EXPECT_EQ(v->FocusedRecordIndex(), 0);
    auto *spin = qobject_cast<TDataGridSpinEdit *>(editor);
    auto *line = spin ? spin->TextEdit() : qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(S(line->text()), c.shown);
    EXPECT_EQ(S(Server(QString::fromLatin1(c.read), 1)), c.kept);
    QApplication::setActiveWindow(f);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Server(QString::fromLatin1(c.read), 1)), c.kept);
  }
}

// A locale whose short date parts day, month and year with blanks (the C
// locale's): the editor's own form, typed in full, and the ISO form, typed or
// pasted, post exactly; a text that reads as neither is named with the
// forms that are read, and the cell stays open.
TEST_F(GridTypingTest, TypedDatesInTheEditorsFormOrInIsoFormPostExactly) {
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("d MMM yyyy");
  ChangeFormatSettings()->DateSeparator = QLatin1Char(' ');
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    const char *field;
    QString typed;
    bool paste; // through the clipboard and Ctrl+V
    QString stored;
  } cases[] = {
      {"dt", QStringLiteral("15 06 2022 13:14:08"), false, QStringLiteral("2022-06-15 13:14:08")},
      {"dt", QStringLiteral("2021-12-31 23:59:58"), false, QStringLiteral("2021-12-31 23:59:58")},
      {"dt", QStringLiteral("2020-02-29 01:02:03"), true, QStringLiteral("2020-02-29 01:02:03")},
      {"d", QStringLiteral("16 06 2022"), false, QStringLiteral("2022-06-16")},
      {"d", QStringLiteral("2023-01-05"), false, QStringLiteral("2023-01-05")},
      {"d", QStringLiteral("2024-07-08"), true, QStringLiteral("2024-07-08")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(S(c.typed) + (c.paste ? " pasted" : " typed"));
    const QString field = QString::fromLatin1(c.field);
    QWidget *editor = OpenEditor(v, 0, field);
    ASSERT_NE(editor, nullptr);
    if (c.paste) {
      QApplication::clipboard()->setText(c.typed);
      QTest::keyClick(Focused(), Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(Focused(), c.typed);
    }
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    EXPECT_EQ(S(Server(field, 1)), S(c.stored));
  }
  TDialogLog dialogs;
  QWidget *editor = OpenEditor(v, 0, QStringLiteral("dt"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("45 13 2022 10:00:00"));
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
  EXPECT_TRUE(dialogs.Shown.join(QLatin1Char('\n'))
                  .contains(QLatin1String("dd mm yyyy hh:mm:ss or yyyy-mm-dd hh:mm:ss")))
      << S(dialogs.Shown.join(QLatin1Char('\n')));
  EXPECT_EQ(v->indexWidget(v->currentIndex()), editor);
  EXPECT_EQ(S(Server(QStringLiteral("dt"), 1)), "2020-02-29 01:02:03");
  QApplication::setActiveWindow(f);
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(S(Server(QStringLiteral("dt"), 1)), "2020-02-29 01:02:03");
}

// The time of a DATETIME typed into its calendar's time editor, key by key,
// goes with the day to the server: each key lands on the place after the
// last, as in the cell itself.
TEST_F(GridTypingTest, ATimeTypedIntoTheCalendarGoesWithTheDayToTheServer) {
  TDataGridTableView *v = TableFrame()->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    QString keys; // typed from the start of the time editor, over the last case's time
    const char *shown;
    const char *stored;
  } cases[] = {
      {QStringLiteral("131415"), "13:14:15", "2020-01-02 13:14:15"},
      {QStringLiteral("23:59:58"), "23:59:58", "2020-01-02 23:59:58"},
      {QStringLiteral("7"), "07:59:58", "2020-01-02 07:59:58"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(S(c.keys));
    auto *edit = qobject_cast<TcxSqlDateEdit *>(OpenEditor(v, 0, QStringLiteral("dt")));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TcxPopupSqlCalendar *calendar = edit->PopupCalendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return calendar->isVisible(); }, 5000));
    TcxSqlTimeEdit *time = calendar->TimeEdit();
    ASSERT_TRUE(time->isVisible());
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(4, time->height() / 2));
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Home);
    QTest::keyClicks(time, c.keys);
    EXPECT_EQ(S(time->text()), c.shown);
    QPushButton *ok = nullptr;
    for (QPushButton *b : calendar->findChildren<QPushButton *>())
      if (b->text() == QLatin1String("OK"))
        ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !calendar->isVisible(); }, 5000));
    // The keys go to the cell's editor again once its calendar has closed.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(QStringLiteral("dt"), 1)), c.stored);
  }
}

TEST_F(GridTypingTest, UpAndDownInANumberEditorMoveBetweenRows) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(OpenEditor(v, 0, QStringLiteral("i")), nullptr);
  QTest::keyClick(Focused(), Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(v->FocusedRecordIndex(), 1);
  EXPECT_EQ(v->indexWidget(v->model()->index(0, v->ItemOfField(QStringLiteral("i")))), nullptr);
  // A number left as it was is not written, in any form.
  EXPECT_EQ(S(Server(QStringLiteral("i"), 1)), "7");
  EXPECT_EQ(S(Server(QStringLiteral("i"), 2)), "NULL");
  ASSERT_NE(OpenEditor(v, 1, QStringLiteral("ds")), nullptr);
  QTest::keyClick(Focused(), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_EQ(v->FocusedRecordIndex(), 0);
  EXPECT_EQ(S(Server(QStringLiteral("ds"), 2)), "NULL");
}

TEST_F(GridTypingTest, SetToNullFollowsTheFocusedRecordsValue) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  // An edit of the second row leaves the dataset on it.
  QWidget *editor = OpenEditor(v, 1, QStringLiteral("nn"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Focused(), QStringLiteral("z"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QAction *null = f->FrameAction(QStringLiteral("aSetToNull"));
  struct Case {
    int record;
    const char *field;
    bool enabled;
  } cases[] = {{0, "i", true},  {0, "n", true},  {0, "bt", true},  {0, "st", true},
               {1, "i", false}, {1, "n", false}, {0, "nn", false}, {0, "id", false}};
  for (const Case &c : cases) {
    v->SetFocusedRecordIndex(c.record);
    v->SetFocusedItem(v->ItemOfField(QString::fromLatin1(c.field)));
    f->UpdateActions();
    EXPECT_EQ(null->isEnabled(), c.enabled) << c.field << " in record " << c.record;
  }
  v->SetFocusedRecordIndex(0);
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("n")));
  f->UpdateActions();
  null->trigger();
  EXPECT_EQ(S(Server(QStringLiteral("n"), 1)), "NULL");
  EXPECT_EQ(S(Server(QStringLiteral("i"), 1)), "7");
}

// A value the Set to commands put into a cell that the server refuses shows
// its message once and leaves the row as the server has it.
TEST_F(GridTypingTest, ARefusedSetToShowsTheServersMessageOnce) {
  Exec(QStringLiteral("ALTER TABLE kinds ADD CONSTRAINT n_set CHECK (n IS NOT NULL OR i IS NULL), "
                      "ADD CONSTRAINT tx_set CHECK (tx <> '')"));
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  struct Case {
    const char *action, *field, *constraint, *left;
  } cases[] = {
      {"aSetToNull", "n", "n_set", "3"},
      {"aSetToEmptyString", "tx", "tx_set", "text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action);
    TDialogLog dialogs;
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    v->SetFocusedItem(v->ItemOfField(QLatin1String(c.field)));
    f->UpdateActions();
    QAction *action = f->FrameAction(QLatin1String(c.action));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    WaitUntil([&] { return dialogs.Shown.size() >= 2; }, 1000);
    QApplication::setActiveWindow(f);
    ASSERT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
    EXPECT_TRUE(dialogs.Shown[0].contains(QLatin1String(c.constraint))) << S(dialogs.Shown[0]);
    EXPECT_EQ(S(Server(QLatin1String(c.field), 1)), c.left);
    EXPECT_EQ(v->DataSet()->State(), dsBrowse);
    EXPECT_EQ(S(v->CellText(v->model()->index(0, v->ItemOfField(QLatin1String(c.field))))), c.left);
  }
}

TEST_F(GridTypingTest, AHeaderClickSortsByItsColumn) {
  Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (3, 1, 'c'), (4, 9, 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  QHeaderView *header = v->horizontalHeader();
  const int item = v->ItemOfField(QStringLiteral("i"));
  auto column = [&] {
    QStringList texts;
    for (int r = 0; r < v->model()->rowCount(); ++r)
      texts << v->CellText(v->model()->index(r, item));
    return texts.join(QLatin1Char(' '));
  };
  const QPoint at(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                  header->height() / 2);
  EXPECT_TRUE(header->sectionsClickable());
  EXPECT_EQ(header->logicalIndexAt(at), item);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(header->sortIndicatorSection(), item);
  EXPECT_EQ(S(column()), "Null 1 7 9");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(S(column()), "9 7 1 Null");
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A header click with a row in edit that the server refuses keeps the
// order the rows are in, and the header's sign with it: the error is
// shown and the row stays in edit to be mended. (The header turned its
// sign to the clicked column while the rows kept the old order.)
TEST_F(GridTypingTest, AHeaderClickThatCannotPostTheRowKeepsTheOrderAndItsSign) {
  Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (3, 1, 'c'), (4, 9, 'd')"));
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  QHeaderView *header = v->horizontalHeader();
  const auto at = [&](const char *field) {
    const int item = v->ItemOfField(QLatin1String(field));
    return QPoint(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                  header->height() / 2);
  };
  const auto ids = [&] {
    QStringList texts;
    const int item = v->ItemOfField(QStringLiteral("id"));
    for (int r = 0; r < v->model()->rowCount(); ++r)
      texts << v->CellText(v->model()->index(r, item));
    return texts.join(QLatin1Char(' '));
  };
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at("i"));
  ASSERT_EQ(S(ids()), "2 3 1 4");
  // The first row shown takes the key of another.
  TDataSet *ds = v->DataSet();
  v->SetFocusedRecordIndex(0);
  ds->Edit();
  ds->FieldByName(QStringLiteral("id"))->SetAsInteger(4);
  TDialogLog dialogs;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at("nn"));
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Duplicate entry"))) << S(dialogs.Shown[0]);
  EXPECT_EQ(header->sortIndicatorSection(), v->ItemOfField(QStringLiteral("i")));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  ASSERT_EQ(v->Sorting().size(), 1);
  EXPECT_EQ(v->Sorting()[0].Column, v->ItemOfField(QStringLiteral("i")));
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(S(ids()), "4 3 1 4");
  EXPECT_EQ(S(Server(QStringLiteral("id"), 2)), "2");
}

// A table page sorts on the server: the click reads the page again on a
// thread of its own while this one waits and goes on laying out and
// painting. Until that read ends the view takes nothing from the dataset:
// rows fetched here beside that thread were lost or doubled, or the grid
// crashed.
TEST_F(GridTypingTest, APageReadOnAnotherThreadIsLeftToItUntilTheReadEnds) {
  Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (3, 1, 'c'), (4, 9, 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  auto *q = qobject_cast<TZDataset *>(v->DataSet());
  ASSERT_NE(q, nullptr);
  QThread *gui = QThread::currentThread();
  std::atomic<int> slowReads{0}, readsHereMeanwhile{0};
  q->OnProgress = [&](QObject *, TZProgressStage stage, TZProgressProc proc, int, int, bool &) {
    if (proc != ppFetching || stage != psStarting)
      return;
    if (QThread::currentThread() == gui) {
      if (f->Executing())
        ++readsHereMeanwhile;
    } else if (q->Active()) {
      // The other thread reads each row slowly, the dataset open and not
      // at its end: time for the view to come in between.
      ++slowReads;
      QThread::msleep(100);
    }
  };
  // Meanwhile the view lays out again, as on a resize or a scroll, and with
  // that asks for more rows.
  QTimer layout;
  layout.setInterval(5);
  QObject::connect(&layout, &QTimer::timeout, v, [&] {
    if (f->Executing())
      v->doItemsLayout();
  });
  layout.start();
  QHeaderView *header = v->horizontalHeader();
  const int item = v->ItemOfField(QStringLiteral("i"));
  const QPoint at(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  layout.stop();
  q->OnProgress = nullptr;
  EXPECT_GT(slowReads.load(), 0) << "the page was not read on another thread";
  EXPECT_EQ(readsHereMeanwhile.load(), 0);
  EXPECT_EQ(S(Column(v, QStringLiteral("i"))), "Null 1 7 9");
  EXPECT_EQ(S(Column(v, QStringLiteral("id"))), "2 3 1 4");
  EXPECT_EQ(q->RecordCount(), 4);
}

TEST_F(GridTypingTest, TheFindBoxFindsAndMarksTheRowWhileTyping) {
  Exec(QStringLiteral("INSERT INTO kinds (id, nn) VALUES (3, 'Alpha'), (4, 'Beta'), (5, 'Alps')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  v->SetFocusedRecordIndex(0);
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("nn")));
  auto *find = f->findChild<QLineEdit *>(QStringLiteral("FindEdit"));
  ASSERT_NE(find, nullptr);
  QTest::keyClicks(find, QStringLiteral("al"));
  EXPECT_EQ(v->FocusedRecordIndex(), 2);
  EXPECT_TRUE(v->selectionModel()->isRowSelected(v->currentIndex().row(), QModelIndex()) ||
              v->selectionModel()->isSelected(v->currentIndex()));
  QTest::keyClicks(find, QStringLiteral("ps"));
  EXPECT_EQ(v->FocusedRecordIndex(), 4);
  // Nothing matches: the focus stays where it was.
  QTest::keyClicks(find, QStringLiteral("zz"));
  EXPECT_EQ(v->FocusedRecordIndex(), 4);
}

TEST_F(GridTypingTest, ASetCellOpensOnABoxPerMemberTickedAsTheValueHoldsThem) {
  Exec(QStringLiteral("UPDATE kinds SET st = 'a,c' WHERE id = 1"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  auto *list = qobject_cast<TDataGridCheckList *>(OpenEditor(v, 0, QStringLiteral("st")));
  ASSERT_NE(list, nullptr);
  QStringList ticked;
  for (QCheckBox *box : list->Boxes())
    ticked << box->text() + (box->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
  EXPECT_EQ(ticked, QStringList({"a+", "b-", "c+"}));
  // Every member in sight below the cell.
  EXPECT_GE(list->height(), list->sizeHint().height());
  Shoot(f, QStringLiteral("grid-set-editor"));
  QTest::keyClick(Focused(), Qt::Key_Escape);
  EXPECT_EQ(S(Server(QStringLiteral("st"), 1)), "a,c");
}

// The SET list closes with Return wherever its focus was, by Down or by a
// click on a member: the keys after it go to the grid, so Up moves to the
// row above and Ctrl+Enter posts the members ticked.
TEST_F(GridTypingTest, AfterTheSetListClosesTheKeysGoToTheGrid) {
  struct Case {
    const char *how;
    int member; // the member ticked (0 to 2)
    bool click;
    const char *stored;
  } cases[] = {
      {"the first member, Space", 0, false, "a"},
      {"the third member, Down and Space", 2, false, "c"},
      {"the second member, a click", 1, true, "b"},
  };
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    Exec(QStringLiteral("UPDATE kinds SET st = NULL WHERE id = 2"));
    f->ReopenQuery();
    v = f->RootView();
    auto *list = qobject_cast<TDataGridCheckList *>(OpenEditor(v, 1, QStringLiteral("st")));
    ASSERT_NE(list, nullptr);
    if (c.click) {
      QCheckBox *box = list->Boxes().value(c.member);
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    } else {
      for (int i = 0; i < c.member; ++i)
        QTest::keyClick(Focused(), Qt::Key_Down);
      QTest::keyClick(Focused(), Qt::Key_Space);
    }
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->indexWidget(v->model()->index(1, v->ItemOfField(QStringLiteral("st")))), nullptr)
        << "the list stays open";
    EXPECT_EQ(QApplication::focusWidget(), v);
    // The keys a user types next, as they come: to the widget with the focus.
    QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Server(QStringLiteral("st"), 2)), c.stored);
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_EQ(v->FocusedRecordIndex(), 0);
  }
}

TEST_F(GridTypingTest, EachWayOfAddingARowPostsOneInsertWithTheServersDefaults) {
  struct Case {
    const char *entry;
    std::function<void(TMyDataFrame *, TDataGridTableView *)> add;
    int at; // the new row's place, -1 after the last
    bool newItemRow = false;
  } cases[] = {
      {"Insert key",
       [](TMyDataFrame *, TDataGridTableView *v) { QTest::keyClick(v, Qt::Key_Insert); }, 1},
      {"menu",
       [](TMyDataFrame *f, TDataGridTableView *) {
         f->UpdateActions();
         QAction *insert = f->FrameAction(QStringLiteral("aInsertRecord"));
         ASSERT_TRUE(insert->isEnabled());
         insert->trigger();
       },
       1},
      {"navigator +",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QTest::mouseClick(f->Navigator()->Button(nbInsert), Qt::LeftButton);
       },
       1},
      {"navigator append",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QTest::mouseClick(f->Navigator()->Button(nbAppend), Qt::LeftButton);
       },
       -1},
      {"new-item row",
       [](TMyDataFrame *f, TDataGridTableView *v) {
         QWidget *row = v->NewItemRowWidget();
         ASSERT_NE(row, nullptr);
         EXPECT_GT(row->y(), v->horizontalHeader()->geometry().bottom());
         Shoot(f, QStringLiteral("grid-new-item-row"));
         QTest::mouseClick(row, Qt::LeftButton);
       },
       0, true},
      {"Up from the first row onto the new-item row",
       [](TMyDataFrame *, TDataGridTableView *v) {
         v->SetFocusedRecordIndex(0);
         QTest::keyClick(v, Qt::Key_Up);
       },
       0, true},
  };
  int value = 40;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    ++value;
    Settings.Grid()->SetRootNewItemRow(c.newItemRow);
    TMyDataFrame *f = TableFrame();
    Settings.Grid()->SetRootNewItemRow(false);
    if (!c.newItemRow) {
      EXPECT_EQ(f->RootView()->NewItemRowWidget(), nullptr);
    }
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    v->setFocus();
    v->SetFocusedRecordIndex(1);
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("nn")));
    const QString before = Column(v, QStringLiteral("id"));
    c.add(f, v);
    QCoreApplication::processEvents();
    // An empty row at the focused record (or after the last), with the focus.
    ASSERT_TRUE(v->IsInsertRowFocused());
    EXPECT_EQ(QApplication::focusWidget(), v);
    const int rows = Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0).toInt();
    EXPECT_EQ(v->model()->rowCount(), rows + 1);
    QStringList ids = before.split(QLatin1Char(' '));
    ids.insert(c.at < 0 ? ids.size() : c.at, Settings.Grid()->NullText());
    EXPECT_EQ(S(Column(v, QStringLiteral("id"))), S(ids.join(QLatin1Char(' '))));
    TypeIntoCell(v, QStringLiteral("i"), QString::number(value));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    // Nothing is sent while the row is typed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0).toInt(), rows);
    TypeIntoCell(v, QStringLiteral("ds"), QStringLiteral("%1.0625").arg(value));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // One INSERT: the typed values, the server's defaults for the rest.
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT CONCAT_WS('|', ds, nn, IFNULL(d, 'NULL')) FROM kinds "
                                    "WHERE i = %1")
                         .arg(value))
                    .join(QLatin1Char(';'))),
              S(QStringLiteral("%1.0625|dflt|NULL").arg(value)));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0).toInt(), rows + 1);
    EXPECT_FALSE(v->IsInsertRowFocused());
    EXPECT_EQ(v->model()->rowCount(), rows + 1);
    EXPECT_EQ(S(v->CellText(
                  v->model()->index(v->currentIndex().row(), v->ItemOfField(QStringLiteral("i"))))),
              S(QString::number(value)));
    Shoot(f, QStringLiteral("grid-row-added"));
  }
}

// A new row takes the default of a BIT column as the server would: the
// server writes it as b'101', which is no number for the cell.
TEST_F(GridTypingTest, ARowAddedInTheGridTakesTheDefaultsOfBitColumns) {
  Exec(QStringLiteral("CREATE TABLE bits (id INT PRIMARY KEY, b3 BIT(3) DEFAULT b'101', "
                      "b1 BIT(1) DEFAULT b'1', b8 BIT(8) DEFAULT 200, b0 BIT(5) DEFAULT 0, "
                      "b64 BIT(64) DEFAULT 0xFFFFFFFFFFFFFFFF)"));
  Exec(QStringLiteral("INSERT INTO bits (id) VALUES (1)"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(1280, 500);
  f->SetTableName(QStringLiteral("bits"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  f->SetShowExceptions(true);
  TDialogLog dialogs;
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  QTest::keyClick(v, Qt::Key_Insert);
  ASSERT_TRUE(v->IsInsertRowFocused());
  TypeIntoCell(v, QStringLiteral("id"), QStringLiteral("2"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
  const QString bits =
      QStringLiteral("CONCAT_WS('|', IFNULL(b3 + 0, 'NULL'), IFNULL(b1 + 0, 'NULL'), "
                     "IFNULL(b8 + 0, 'NULL'), IFNULL(b0 + 0, 'NULL'), "
                     "IFNULL(b64 + 0, 'NULL'))");
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT %1 FROM bits WHERE id = 2").arg(bits)).join(';')),
            "5|1|200|0|18446744073709551615");
  // As the server's own default for the row it was given only the key of.
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT %1 FROM bits WHERE id = 1").arg(bits)).join(';')),
            S(Rows(QStringLiteral("SELECT %1 FROM bits WHERE id = 2").arg(bits)).join(';')));
  const int row = v->currentIndex().row();
  EXPECT_EQ(S(v->CellText(v->model()->index(row, v->ItemOfField(QStringLiteral("b3"))))), "5");
}

// A new row takes the default of a byte string column as the server has it,
// bytes that are no text in the connection's character set included.
TEST_F(GridTypingTest, ARowAddedInTheGridTakesTheBytesOfABinaryDefault) {
  Exec(QStringLiteral("CREATE TABLE bytes (id INT PRIMARY KEY, vb VARBINARY(10) DEFAULT x'41FF00', "
                      "bn BINARY(4) DEFAULT x'80C3', ab VARBINARY(10) DEFAULT 'ab?')"));
  Exec(QStringLiteral("INSERT INTO bytes (id) VALUES (1)"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(1280, 500);
  f->SetTableName(QStringLiteral("bytes"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  f->SetShowExceptions(true);
  TDialogLog dialogs;
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  QTest::keyClick(v, Qt::Key_Insert);
  ASSERT_TRUE(v->IsInsertRowFocused());
  TypeIntoCell(v, QStringLiteral("id"), QStringLiteral("2"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
  const QString hex =
      QStringLiteral("CONCAT_WS('|', IFNULL(HEX(vb), 'NULL'), IFNULL(HEX(bn), 'NULL'), "
                     "IFNULL(HEX(ab), 'NULL'))");
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT %1 FROM bytes WHERE id = 2").arg(hex)).join(';')),
            "41FF00|80C30000|61623F");
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT %1 FROM bytes WHERE id = 1").arg(hex)).join(';')),
            S(Rows(QStringLiteral("SELECT %1 FROM bytes WHERE id = 2").arg(hex)).join(';')));
}

TEST_F(GridTypingTest, EscapeDropsARowBeingAddedAndSendsNothing) {
  struct Case {
    const char *what;
    QString typed;    // into the i cell, empty for none
    bool leaveEditor; // Tab after typing (the value goes into the record)
    int escapes;
  } cases[] = {
      {"nothing typed", QString(), false, 1},
      // The editor closes, and with nothing in the record the row goes too.
      {"a value typed, editor open", QStringLiteral("5"), false, 1},
      // Tab opened the next cell: its editor closes first, then the row goes.
      {"a value typed into the record", QStringLiteral("6"), true, 2},
  };
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  TStatementLog log;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    QTest::keyClick(v, Qt::Key_Insert);
    ASSERT_TRUE(v->IsInsertRowFocused());
    if (!c.typed.isEmpty()) {
      TypeIntoCell(v, QStringLiteral("i"), c.typed);
      if (c.leaveEditor)
        QTest::keyClick(Focused(), Qt::Key_Tab);
    }
    for (int i = 0; i < c.escapes; ++i) {
      QTest::keyClick(v->indexWidget(v->currentIndex()) ? Focused() : v, Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(v->DataSet()->State(), dsBrowse);
    EXPECT_EQ(v->model()->rowCount(), 2);
    EXPECT_EQ(S(Column(v, QStringLiteral("id"))), "1 2");
    EXPECT_EQ(v->FocusedRecordIndex(), 0);
  }
  EXPECT_TRUE(log.Matching(QStringLiteral("INSERT")).isEmpty()) << S(log.Sql().join('\n'));
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0)), "2");
}

TEST_F(GridTypingTest, LeavingARowBeingAddedPostsItAndTheFocusGoesWhereTheUserWent) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  QTest::keyClick(v, Qt::Key_Insert);
  TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("77"));
  QTest::keyClick(Focused(), Qt::Key_Tab);
  // A click on the row of id 2 (the third row now).
  const QModelIndex target = v->model()->index(2, v->ItemOfField(QStringLiteral("nn")));
  ASSERT_EQ(S(v->CellText(v->model()->index(2, v->ItemOfField(QStringLiteral("id"))))), "2");
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(target).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds WHERE i = 77")).value(0)), "1");
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  EXPECT_EQ(S(v->CellText(
                v->model()->index(v->currentIndex().row(), v->ItemOfField(QStringLiteral("id"))))),
            "2");
  // Moving off a new row left empty drops it.
  QTest::keyClick(v, Qt::Key_Insert);
  ASSERT_TRUE(v->IsInsertRowFocused());
  QTest::keyClick(v, Qt::Key_Down);
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0)), "3");
  EXPECT_EQ(v->model()->rowCount(), 3);
}

TEST_F(GridTypingTest, ARefusedInsertShowsTheServersMessageAndKeepsTheTypedRow) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  TDialogLog dialogs;
  v->setFocus();
  v->SetFocusedRecordIndex(1);
  QTest::keyClick(v, Qt::Key_Insert);
  // The key of the first row again.
  TypeIntoCell(v, QStringLiteral("id"), QStringLiteral("1"));
  QTest::keyClick(Focused(), Qt::Key_Tab);
  TypeIntoCell(v, QStringLiteral("nn"), QStringLiteral("kept"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
  EXPECT_TRUE(dialogs.Shown.join(QLatin1Char('\n')).contains(QLatin1String("Duplicate entry")))
      << S(dialogs.Shown.join(QLatin1Char('\n')));
  QApplication::setActiveWindow(f);
  // The row stays as typed, with the focus, for the user to mend.
  EXPECT_EQ(v->DataSet()->State(), dsInsert);
  EXPECT_TRUE(v->IsInsertRowFocused());
  const int row = v->currentIndex().row();
  EXPECT_EQ(S(v->CellText(v->model()->index(row, v->ItemOfField(QStringLiteral("id"))))), "1");
  EXPECT_EQ(S(v->CellText(v->model()->index(row, v->ItemOfField(QStringLiteral("nn"))))), "kept");
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0)), "2");
  // Mended and posted.
  QWidget *editor = OpenEditor(v, row, QStringLiteral("id"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Focused(), QStringLiteral("60"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT nn FROM kinds WHERE id = 60")).value(0)), "kept");
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
}

// A value typed that the row holds already in another form (0.85710 over
// 0.8571) changes no row on the server: the row is posted as it is, without
// an error. A row gone from the server is still refused.
TEST_F(GridTypingTest, AValueTheRowHoldsAlreadyPostsWithoutAnError) {
  Exec(QStringLiteral("CREATE TABLE twins (a INT, ds DECIMAL(12,4))"));
  Exec(QStringLiteral("INSERT INTO twins VALUES (1, 0.8571)"));
  struct Case {
    const char *table;
    const char *typed;
    bool goneFirst;
    bool refused;
  } cases[] = {
      {"kinds", "0.85710", false, false},
      {"kinds", "1.5", true, true},
      {"twins", "0.857100", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.typed);
    TMyDataFrame *f = NewFrame(1);
    f->resize(1280, 500);
    f->SetTableName(QString::fromLatin1(c.table));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    f->SetShowExceptions(true);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    if (c.goneFirst)
      Exec(QStringLiteral("DELETE FROM kinds WHERE id = 1"));
    TDialogLog dialogs;
    // A table without a key asks before its row is changed.
    dialogs.Answer(mrYes);
    QWidget *editor = OpenEditor(v, 0, QStringLiteral("ds"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(), QString::fromLatin1(c.typed));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    QStringList errors;
    for (const QString &shown : dialogs.Shown)
      if (shown.contains(QLatin1String("Error while posting updates")))
        errors << shown;
    EXPECT_EQ(errors.size(), c.refused ? 1 : 0) << S(dialogs.Shown.join(QLatin1Char('|')));
    EXPECT_EQ(v->DataSet()->State(), c.refused ? dsEdit : dsBrowse);
    if (c.refused) {
      v->setFocus();
      QTest::keyClick(v, Qt::Key_Escape);
    }
    Free(f);
  }
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT ds FROM twins")).join(",")), "0.8571");
}

TEST_F(GridTypingTest, ARefusedEditShowsTheServersMessageAndKeepsTheTypedValue) {
  Exec(QStringLiteral("ALTER TABLE kinds ADD CONSTRAINT small_i CHECK (i < 100)"));
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  TDialogLog dialogs;
  v->setFocus();
  v->SetFocusedRecordIndex(1);
  auto refused = [&] {
    dialogs.Shown.clear();
    TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("500"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    PostWithCtrlEnter(v);
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
    QApplication::setActiveWindow(f);
    QCoreApplication::processEvents();
    // Shown once: by the dataset's error handler, not again by the grid.
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].contains(QLatin1String("small_i"))) << S(dialogs.Shown[0]);
    // The record stays as typed, for the user to mend or to drop.
    EXPECT_EQ(v->DataSet()->State(), dsEdit);
    EXPECT_EQ(S(Column(v, QStringLiteral("i"))), "7 500");
  };
  refused();
  EXPECT_EQ(S(Server(QStringLiteral("i"), 2)), "NULL");
  // Mended and posted.
  QWidget *editor = OpenEditor(v, 1, QStringLiteral("i"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focused(), QStringLiteral("50"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  PostWithCtrlEnter(v);
  EXPECT_EQ(S(Server(QStringLiteral("i"), 2)), "50");
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  // Refused again and dropped with Escape: the row reads as on the server.
  refused();
  v->setFocus();
  QTest::keyClick(v, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  EXPECT_EQ(S(Column(v, QStringLiteral("i"))), "7 50");
}

// Two columns that only change together (a check over both): typed one
// cell after the other, the row stays in edit, marked by a pencil before its
// number, and reaches the server in one UPDATE when the user posts it or
// leaves its row, in every way a user does.
TEST_F(GridTypingTest, ARowStaysInEditAcrossItsCellsAndIsPostedOnceWhenLeftOrPosted) {
  Exec(QStringLiteral("CREATE TABLE spans (id INT PRIMARY KEY, lo INT, hi INT, "
                      "CONSTRAINT lo_below_hi CHECK (lo < hi))"));
  // The sort is left to the grid: a header click orders the rows read.
  Db->setProperty("SQLSort", false);
  struct Case {
    const char *how;
    std::function<void(TMyDataFrame *, TDataGridTableView *)> leave; // after hi was typed
  } cases[] = {
      {"Ctrl+Enter in the cell's editor",
       [](TMyDataFrame *, TDataGridTableView *) {
         QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
       }},
      {"Ctrl+Enter in the grid",
       [](TMyDataFrame *, TDataGridTableView *v) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         PostWithCtrlEnter(v);
       }},
      {"Down to the next row",
       [](TMyDataFrame *, TDataGridTableView *v) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         QCoreApplication::processEvents();
         QTest::keyClick(Focused(), Qt::Key_Down);
       }},
      {"a click on the next row",
       [](TMyDataFrame *, TDataGridTableView *v) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         QCoreApplication::processEvents();
         const QModelIndex next = v->model()->index(1, v->ItemOfField(QStringLiteral("id")));
         QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(next).center());
       }},
      {"the navigator's Post",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         QCoreApplication::processEvents();
         QTest::mouseClick(f->Navigator()->Button(nbPost), Qt::LeftButton);
       }},
      {"a click on a column's caption (sorting by it)",
       [](TMyDataFrame *, TDataGridTableView *v) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         QCoreApplication::processEvents();
         QHeaderView *header = v->horizontalHeader();
         const int section = v->ItemOfField(QStringLiteral("lo"));
         QTest::mouseClick(
             header->viewport(), Qt::LeftButton, {},
             QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2));
       }},
      {"the navigator's Next",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QTest::keyClick(Focused(), Qt::Key_Return);
         QCoreApplication::processEvents();
         QTest::mouseClick(f->Navigator()->Button(nbNext), Qt::LeftButton);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    Exec(QStringLiteral("DELETE FROM spans; INSERT INTO spans VALUES (1, 1, 2), (2, 5, 6)"));
    TMyDataFrame *f = ShownFrameOf(QStringLiteral("spans"));
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    TDialogLog dialogs;
    TStatementLog statements;
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    // 10 alone breaks the check (10 < 2): the row keeps it in its edit.
    TypeIntoCell(v, QStringLiteral("lo"), QStringLiteral("10"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->DataSet()->State(), dsEdit);
    EXPECT_EQ(S(v->model()->headerData(0, Qt::Vertical).toString()), "\u270E 1");
    EXPECT_EQ(S(v->model()->headerData(1, Qt::Vertical).toString()), "2");
    EXPECT_TRUE(f->Navigator()->Button(nbPost)->isEnabled());
    EXPECT_TRUE(f->Navigator()->Button(nbCancel)->isEnabled());
    // Refresh waits until the row is posted or its edit cancelled.
    EXPECT_FALSE(f->Navigator()->Button(nbRefresh)->isEnabled());
    EXPECT_EQ(S(Column(v, QStringLiteral("lo"))), "10 5");
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT lo, hi FROM spans WHERE id = 1")).join('|')), "1\t2");
    TypeIntoCell(v, QStringLiteral("hi"), QStringLiteral("20"));
    c.leave(f, v);
    ASSERT_TRUE(WaitUntil([&] { return v->DataSet()->State() == dsBrowse; }, 5000));
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    // Through the mariadb client: the row as typed, the next one as it was.
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT id, lo, hi FROM spans ORDER BY id")).join('|')),
              "1\t10\t20|2\t5\t6");
    QStringList updates;
    for (const QString &sql : statements.Matching(QStringLiteral("spans")))
      if (sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))
        updates << sql;
    EXPECT_EQ(updates.size(), 1) << S(updates.join('\n'));
    EXPECT_EQ(S(v->model()->headerData(0, Qt::Vertical).toString()), "1");
    EXPECT_FALSE(f->Navigator()->Button(nbPost)->isEnabled());
    EXPECT_FALSE(f->Navigator()->Button(nbCancel)->isEnabled());
    EXPECT_TRUE(f->Navigator()->Button(nbRefresh)->isEnabled());
    Free(f);
  }
}

namespace {

// The navigator's button that a screen reader reads by the name.
QAbstractButton *NavigatorButtonNamed(TDataGridNavigator *navigator, const char *name) {
  for (int i = 0; i < nbButtonCount; ++i) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(navigator->Button(i));
    if (accessible && accessible->text(QAccessible::Name) == QLatin1String(name))
      return navigator->Button(i);
  }
  return nullptr;
}

} // namespace

// Each navigator button is read by its command, with its hint, whether the
// hints show as tool tips or not.
TEST_F(GridTypingTest, TheNavigatorsButtonsAreReadByTheirCommandsWithTheirHints) {
  const struct {
    const char *name;
    const char *hint;
  } buttons[nbButtonCount] = {
      {"First", "First record"},
      {"Prior Page", "Prior page"},
      {"Prior", "Prior record"},
      {"Next", "Next record"},
      {"Next Page", "Next page"},
      {"Last", "Last record"},
      {"Insert", "Insert record"},
      {"Append", "Append Record"},
      {"Delete", "Delete record (Ctrl+Del)"},
      {"Edit", "Edit record (F2)"},
      {"Post", "Post edit (Ctrl+Enter)"},
      {"Cancel", "Cancel edit"},
      {"Refresh", "Refresh data"},
      {"Save Bookmark", "Save Bookmark"},
      {"Go to Bookmark", "Go to Bookmark"},
      {"Filter", "Filter data"},
  };
  TMyDataFrame *f = TableFrame();
  for (bool hints : {true, false}) {
    f->Navigator()->SetShowHints(hints);
    for (int i = 0; i < nbButtonCount; ++i) {
      SCOPED_TRACE(buttons[i].name);
      QAccessibleInterface *accessible =
          QAccessible::queryAccessibleInterface(f->Navigator()->Button(i));
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(S(accessible->text(QAccessible::Name)), buttons[i].name);
      EXPECT_TRUE(
          accessible->text(QAccessible::Description).startsWith(QString::fromUtf8(buttons[i].hint)))
          << S(accessible->text(QAccessible::Description));
    }
  }
  // The button read as Post posts the row typed into.
  TDataGridTableView *v = f->RootView();
  v->SetFocusedRecordIndex(0);
  TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("42"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(v->DataSet()->State(), dsEdit);
  QAbstractButton *post = NavigatorButtonNamed(f->Navigator(), "Post");
  ASSERT_NE(post, nullptr);
  EXPECT_TRUE(tessaly::test::AccessiblePress(post));
  QCoreApplication::processEvents();
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  EXPECT_EQ(S(Server(QStringLiteral("i"), 1)), "42");
}

// A value typed into a cell's editor is an edit of its row at once: the
// navigator's Post and Cancel are enabled while the editor is still open,
// and Post (or Ctrl+Enter) writes the value as typed. An editor opened and
// left as it was puts nothing into edit.
TEST_F(GridTypingTest, AValueTypedIntoACellCanBePostedWhileItsEditorIsOpen) {
  struct Case {
    const char *field;
    QString typed;
    bool navigator; // the navigator's Post, else Ctrl+Enter in the editor
    const char *stored;
    bool opened = false; // typed into the editor opened first (F2), else into the cell
  } cases[] = {
      {"i", QStringLiteral("42"), true, "42"},
      {"nn", QStringLiteral("typed"), true, "typed"},
      {"d", QStringLiteral("03042021"), true, "2021-04-03", true},
      {"tx", QStringLiteral("memo"), true, "memo"},
      {"i", QStringLiteral("43"), false, "43"},
      {"dt", QStringLiteral("05062022"), false, "2022-06-05 03:04:05", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + (c.navigator ? "Post" : "Ctrl+Enter"));
    TMyDataFrame *f = TableFrame();
    f->SetShowExceptions(true);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QToolButton *post = f->Navigator()->Button(nbPost);
    QToolButton *cancel = f->Navigator()->Button(nbCancel);
    const QString field = QString::fromLatin1(c.field);
    // Opened and left as it showed: nothing to post.
    ASSERT_NE(OpenEditor(v, 1, field), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(post->isEnabled());
    QTest::keyClick(Focused(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    v->SetFocusedRecordIndex(0);
    if (c.opened) {
      ASSERT_NE(OpenEditor(v, 0, field), nullptr);
      QTest::keyClicks(Focused(), c.typed);
    } else {
      TypeIntoCell(v, field, c.typed);
    }
    QCoreApplication::processEvents();
    ASSERT_NE(v->indexWidget(v->currentIndex()), nullptr) << "the editor closed";
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(f->Navigator()->Button(nbEdit)->isEnabled());
    if (c.field == std::string("i") && c.navigator)
      Shoot(f, QStringLiteral("grid-post-while-typing"));
    TDialogLog dialogs;
    if (c.navigator)
      QTest::mouseClick(post, Qt::LeftButton);
    else
      QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the editor stays open";
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    EXPECT_EQ(S(Server(field, 1)), c.stored) << S(dialogs.Shown.join(QLatin1Char('\n')));
    QCoreApplication::processEvents();
    EXPECT_FALSE(post->isEnabled());
    Free(f);
  }
}

// Esc in a row in edit (no cell editor open) and the navigator's Cancel
// (clicked, or pressed as a screen reader does) take the row's edit back:
// its old values show again and nothing reaches the server.
TEST_F(GridTypingTest, EscapeOrTheNavigatorsCancelTakesBackTheRowsEdit) {
  struct Case {
    const char *how;
    std::function<void(TMyDataFrame *, TDataGridTableView *)> cancel;
  } cases[] = {
      {"Escape",
       [](TMyDataFrame *, TDataGridTableView *v) {
         v->setFocus();
         QTest::keyClick(v, Qt::Key_Escape);
       }},
      {"the navigator's Cancel",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QTest::mouseClick(f->Navigator()->Button(nbCancel), Qt::LeftButton);
       }},
      {"the navigator's button a screen reader reads as Cancel",
       [](TMyDataFrame *f, TDataGridTableView *) {
         QAbstractButton *button = NavigatorButtonNamed(f->Navigator(), "Cancel");
         ASSERT_NE(button, nullptr) << "no navigator button is read as Cancel";
         EXPECT_TRUE(tessaly::test::AccessiblePress(button));
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    TMyDataFrame *f = TableFrame();
    f->SetShowExceptions(true);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    TStatementLog statements;
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("41"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    TypeIntoCell(v, QStringLiteral("nn"), QStringLiteral("typed"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(v->DataSet()->State(), dsEdit);
    EXPECT_EQ(S(Column(v, QStringLiteral("i")) + " " + Column(v, QStringLiteral("nn"))),
              S(QStringLiteral("41 %1 typed y").arg(Settings.Grid()->NullText())));
    c.cancel(f, v);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->DataSet()->State(), dsBrowse);
    EXPECT_EQ(S(Column(v, QStringLiteral("i")) + " " + Column(v, QStringLiteral("nn"))),
              S(QStringLiteral("7 %1 x y").arg(Settings.Grid()->NullText())));
    EXPECT_EQ(S(v->model()->headerData(0, Qt::Vertical).toString()), "1");
    EXPECT_EQ(S(Server(QStringLiteral("CONCAT_WS(' ', i, nn)"), 1)), "7 x");
    EXPECT_EQ(statements.Matching(QStringLiteral("UPDATE")).size(), 0)
        << S(statements.Matching(QStringLiteral("UPDATE")).join('\n'));
    Free(f);
  }
}

// A delete the server refuses is shown once, and the rows deleted before it
// are gone from the grid as from the server; Ctrl+Del and the navigator alike.
TEST_F(GridTypingTest, ARefusedDeleteShowsTheServersMessageOnce) {
  Exec(QStringLiteral("INSERT INTO kinds (id, nn) VALUES (3, 'c'), (4, 'd')"));
  Exec(QStringLiteral("CREATE TABLE uses (id INT PRIMARY KEY, k INT, "
                      "FOREIGN KEY (k) REFERENCES kinds (id)) ENGINE=InnoDB"));
  Exec(QStringLiteral("INSERT INTO uses VALUES (1, 1), (2, 3)"));
  struct Case {
    const char *entry;
    std::function<void(TMyDataFrame *, TDataGridTableView *)> remove;
    int first, last; // the rows selected
    const char *left;
  } cases[] = {
      {"Ctrl+Del on two rows",
       [](TMyDataFrame *, TDataGridTableView *v) {
         QTest::keyClick(v, Qt::Key_Delete, Qt::ControlModifier);
       },
       0, 1, "1 3 4"},
      {"the navigator's delete on one row",
       [](TMyDataFrame *f, TDataGridTableView *) { f->Navigator()->Button(nbDelete)->click(); }, 1,
       1, "1 3 4"},
  };
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    TDialogLog dialogs;
    dialogs.Click(QStringLiteral("&Yes"));
    v->setFocus();
    v->SetFocusedRecordIndex(c.first);
    v->selectionModel()->select(
        QItemSelection(v->model()->index(c.first, 0), v->model()->index(c.last, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(v->SelectedRecordIndexes().size(), c.last - c.first + 1);
    c.remove(f, v);
    WaitUntil([&] { return dialogs.Shown.size() >= 2; });
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(f);
    ASSERT_GE(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].contains(QLatin1String("elete"))) << S(dialogs.Shown[0]);
    // The question, then the server's message once.
    ASSERT_EQ(dialogs.Shown.size(), 2) << S(dialogs.Shown.join(QLatin1Char('\n')));
    EXPECT_TRUE(dialogs.Shown[1].contains(QLatin1String("foreign key constraint fails")))
        << S(dialogs.Shown[1]);
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id SEPARATOR ' ') "
                                    "FROM kinds"))
                    .value(0)),
              c.left);
    EXPECT_EQ(S(Column(v, QStringLiteral("id"))), c.left);
    EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  }
}

// A unique key takes any number of NULLs: a row with a NULL in it is one of
// many with that key. Its edit and its delete change that row alone; the
// rows that share the NULL stay as they were.
TEST_F(GridTypingTest, ARowWithANullInItsUniqueKeyIsTheOnlyRowChanged) {
  Exec(QStringLiteral("CREATE TABLE nullkeys (u INT UNIQUE, v VARCHAR(10))"));
  Exec(QStringLiteral("INSERT INTO nullkeys VALUES (NULL, 'a'), (NULL, 'b'), (3, 'c')"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("nullkeys"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  const auto server = [this] {
    return S(Rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IFNULL(u, 'NULL'), '=', v) "
                                 "ORDER BY v SEPARATOR ' ') FROM nullkeys"))
                 .value(0));
  };
  // The second row's value, typed and posted with Ctrl+Enter.
  v->SetFocusedRecordIndex(1);
  TypeIntoCell(v, QStringLiteral("v"), QStringLiteral("b2"));
  PostWithCtrlEnter(v);
  EXPECT_EQ(server(), "NULL=a NULL=b2 3=c");
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  // The first row deleted with Ctrl+Del.
  TDialogLog dialogs;
  dialogs.Click(QStringLiteral("&Yes"));
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  v->selectionModel()->select(v->model()->index(0, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::keyClick(v, Qt::Key_Delete, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(f);
  ASSERT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('\n')));
  EXPECT_EQ(server(), "NULL=b2 3=c");
  EXPECT_EQ(S(Column(v, QStringLiteral("v"))), "b2 c");
}

// A column of a query's result that the server computes (an expression)
// takes no typed value: no table column could keep it, and the grid showed
// the value typed as if it were posted. The table's columns beside it are
// edited as before.
// Rows of a table without a key that differ only where the column's
// collation sees no difference ('A' and 'a') are two rows to the user: the
// one typed into and the one deleted are the rows changed, the other stays.
TEST_F(GridTypingTest, AKeylessRowEqualToAnotherByCollationIsTheOnlyRowChanged) {
  Exec(QStringLiteral("CREATE TABLE cased (t VARCHAR(10), n INT)"));
  Exec(QStringLiteral("INSERT INTO cased VALUES ('A', 1), ('a', 1)"));
  Db->Tables()->Refresh();
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("cased"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(S(Column(v, QStringLiteral("t"))), "A a");
  const auto server = [this] {
    return S(Rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(t, '=', n) ORDER BY BINARY t "
                                 "SEPARATOR ' ') FROM cased"))
                 .value(0));
  };
  TDialogLog dialogs;
  // A table without a key asks before each change.
  dialogs.Answer(mrYes);
  v->SetFocusedRecordIndex(1);
  TypeIntoCell(v, QStringLiteral("n"), QStringLiteral("2"));
  PostWithCtrlEnter(v);
  EXPECT_EQ(server(), "A=1 a=2");
  EXPECT_EQ(v->DataSet()->State(), dsBrowse);
  // The delete's question and the table's.
  dialogs.Answer(mrYes);
  dialogs.Answer(mrYes);
  v->setFocus();
  v->SetFocusedRecordIndex(1);
  v->selectionModel()->select(v->model()->index(1, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::keyClick(v, Qt::Key_Delete, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QApplication::setActiveWindow(f);
  EXPECT_EQ(server(), "A=1");
  EXPECT_EQ(S(Column(v, QStringLiteral("t"))), "A");
}

TEST_F(GridTypingTest, AnExpressionColumnOfAQueryTakesNoTypedValue) {
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 400);
  f->SetShowExceptions(true);
  f->SetSQL(QStringLiteral(
      "SELECT id, i, i * 2 AS twice, CONCAT(nn, '!') AS shout FROM kinds ORDER BY id"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (const char *field : {"twice", "shout"}) {
    SCOPED_TRACE(field);
    const QString before = Column(v, QLatin1String(field));
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    v->SetFocusedItem(v->ItemOfField(QLatin1String(field)));
    QTest::keyClicks(v, QStringLiteral("99"));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "an editor opened";
    PostWithCtrlEnter(v);
    EXPECT_EQ(v->DataSet()->State(), dsBrowse);
    EXPECT_EQ(S(Column(v, QLatin1String(field))), S(before));
  }
  TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("8"));
  PostWithCtrlEnter(v);
  EXPECT_EQ(S(Server(QStringLiteral("i"), 1)), "8");
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds WHERE i = 8")).value(0)), "1");
}

TEST_F(GridTypingTest, ABlobTypedOnTheBlobViewPageIsPostedWithItsRow) {
  QWidget form;
  TBarManager manager(&form);
  TMyDataFrame *f = NewFrame(1);
  f->SetBarManager(&manager);
  f->resize(1280, 500);
  f->SetTableName(QStringLiteral("kinds"));
  f->Execute();
  f->show();
  TDataGridTableView *v = f->RootView();
  struct Case {
    const char *how;
    int record;
    std::function<void()> post;
    const char *stored;
  } cases[] = {
      // A post while the page is open (closing the window posts so) takes
      // every change typed, not only the first.
      {"posted on the page", 0, [&] { f->qData()->Post(); }, "bytesXYZ"},
      // Back on the grid, moving to another row posts the row.
      {"the row left in the grid", 1,
       [&] {
         f->Pages()->SetActivePageIndex(0);
         v->setFocus();
         QTest::keyClick(v, Qt::Key_Up);
       },
       "XYZ"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    f->Pages()->SetActivePageIndex(0);
    v->setFocus();
    v->SetFocusedRecordIndex(c.record);
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("bl")));
    f->UpdateActions();
    QAction *edit = f->FrameAction(QStringLiteral("aEditBlob"));
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
    auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
    ASSERT_NE(blob, nullptr);
    blob->SetActivePage(TBlobFrame::pgText);
    TSQLUniMemo *memo = blob->frmBlobMemo()->Memo();
    memo->setFocus();
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(memo, QStringLiteral("XYZ"));
    c.post();
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Server(QStringLiteral("bl"), c.record + 1)), c.stored);
    EXPECT_EQ(f->qData()->State(), dsBrowse);
  }
}

// A line typed on the Blob View's text page breaks as the value's own lines
// do: CR LF in a text of CR LF lines, LF in one of LF lines.
TEST_F(GridTypingTest, ALineTypedOnTheBlobTextPageBreaksAsTheValuesOwnLines) {
  Exec(QStringLiteral("UPDATE kinds SET tx = 'a\\r\\nb' WHERE id = 1"));
  Exec(QStringLiteral("UPDATE kinds SET tx = 'c\\nd' WHERE id = 2"));
  QWidget form;
  TBarManager manager(&form);
  TMyDataFrame *f = NewFrame(1);
  f->SetBarManager(&manager);
  f->resize(1280, 500);
  f->SetTableName(QStringLiteral("kinds"));
  f->Execute();
  f->show();
  TDataGridTableView *v = f->RootView();
  struct Case {
    int record;
    const char *stored; // hexadecimal
  } cases[] = {{0, "610D0A620D0A6F6B"}, {1, "630A640A6F6B"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.record);
    f->Pages()->SetActivePageIndex(0);
    v->setFocus();
    v->SetFocusedRecordIndex(c.record);
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("tx")));
    f->UpdateActions();
    QAction *edit = f->FrameAction(QStringLiteral("aEditBlob"));
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    ASSERT_TRUE(WaitUntil([&] { return f->Pages()->ActivePageIndex() == 3; }, 5000));
    auto *blob = qobject_cast<TMyBlobFrame *>(f->BlobView());
    ASSERT_NE(blob, nullptr);
    blob->SetActivePage(TBlobFrame::pgText);
    TSQLUniMemo *memo = blob->frmBlobMemo()->Memo();
    memo->setFocus();
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("ok"));
    f->qData()->Post();
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Server(QStringLiteral("HEX(tx)"), c.record + 1)), c.stored);
  }
}

TEST_F(GridTypingTest, WithAutoSearchTypingFindsTheRowAndEnterOpensTheEditor) {
  Exec(QStringLiteral("INSERT INTO kinds (id, nn) VALUES (3, 'Alpha'), (4, 'Beta'), (5, 'Alps')"));
  struct Case {
    bool autoSearch;
    int focused;     // record focused after typing "alps"
    bool editorOpen; // after typing
  } cases[] = {{true, 4, false}, {false, 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.autoSearch ? "AutoSearch on" : "AutoSearch off");
    Settings.Grid()->SetAutoSearch(c.autoSearch);
    TMyDataFrame *f = TableFrame();
    Settings.Grid()->SetAutoSearch(false);
    TDataGridTableView *v = f->RootView();
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("nn")));
    QTest::keyClicks(v, QStringLiteral("alps"));
    EXPECT_EQ(v->FocusedRecordIndex(), c.focused);
    EXPECT_EQ(v->indexWidget(v->currentIndex()) != nullptr, c.editorOpen);
    if (c.autoSearch) {
      QTest::keyClick(v, Qt::Key_Return);
      EXPECT_NE(v->indexWidget(v->currentIndex()), nullptr);
    }
    QTest::keyClick(Focused(), Qt::Key_Escape);
    // Nothing typed reached the server.
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT GROUP_CONCAT(nn ORDER BY id) FROM kinds")).value(0)),
              "x,y,Alpha,Beta,Alps");
  }
}

TEST_F(GridTypingTest, TheSpinButtonsSitWhereTheOptionsSayAndStep) {
  struct Case {
    TcxSpinEditButtonsPosition position;
    bool fast;
    QStringList leftOfText; // the buttons left of the text, the rest on its right
  } cases[] = {
      {sbpHorzLeftRight, true, {"SpinFastDown", "SpinDown"}},
      {sbpHorzRight, false, {}},
      {sbpVert, true, {}},
  };
  int expected = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.position));
    Settings.Grid()->SetGridColSpinButtonPos(c.position);
    Settings.Grid()->SetGridColSpinFastButtons(c.fast);
    TMyDataFrame *f = TableFrame();
    TDataGridTableView *v = f->RootView();
    auto *spin = qobject_cast<TDataGridSpinEdit *>(OpenEditor(v, 0, QStringLiteral("i")));
    ASSERT_NE(spin, nullptr);
    const QList<QToolButton *> buttons = spin->Buttons();
    ASSERT_EQ(buttons.size(), c.fast ? 4 : 2);
    const QRect text = spin->TextEdit()->geometry();
    for (QToolButton *b : buttons) {
      EXPECT_TRUE(b->isVisible()) << S(b->objectName());
      if (c.leftOfText.contains(b->objectName()))
        EXPECT_LE(b->geometry().right(), text.left()) << S(b->objectName());
      else
        EXPECT_GE(b->geometry().left(), text.right()) << S(b->objectName());
    }
    if (c.position == sbpVert) {
      // Stacked: up above down.
      auto *up = spin->findChild<QToolButton *>(QStringLiteral("SpinUp"));
      auto *down = spin->findChild<QToolButton *>(QStringLiteral("SpinDown"));
      EXPECT_LT(up->geometry().top(), down->geometry().top());
      EXPECT_EQ(up->geometry().left(), down->geometry().left());
    }
    Shoot(spin->window(), QStringLiteral("grid-spin-buttons-%1").arg(int(c.position)));
    QTest::mouseClick(spin->findChild<QToolButton *>(QStringLiteral("SpinUp")), Qt::LeftButton);
    expected += int(Settings.Grid()->GridColSpinInc());
    if (c.fast) {
      QTest::mouseClick(spin->findChild<QToolButton *>(QStringLiteral("SpinFastUp")),
                        Qt::LeftButton);
      expected += int(Settings.Grid()->GridColSpinLargeInc());
    }
    QTest::keyClick(spin->TextEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(QStringLiteral("i"), 1)), S(QString::number(expected)));
  }
  Settings.Grid()->SetGridColSpinButtonPos(sbpVert);
  Settings.Grid()->SetGridColSpinFastButtons(false);
}

TEST_F(GridTypingTest, EditButtonsShowInTheCellsTheOptionNamesAndOpenTheirEditor) {
  struct Case {
    TcxGridShowEditButtons option;
    bool inFocused, inOther;
  } cases[] = {
      {gsebNever, false, false}, {gsebForFocusedRecord, true, false}, {gsebAlways, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.option));
    Settings.Grid()->SetShowEditButtons(c.option);
    TMyDataFrame *f = TableFrame();
    TDataGridTableView *v = f->RootView();
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    auto cell = [&](int record, const char *field) {
      return v->model()->index(record, v->ItemOfField(QString::fromLatin1(field)));
    };
    for (const char *field : {"e", "st", "bl", "d"}) {
      EXPECT_EQ(!v->EditButtonRect(cell(0, field)).isEmpty(), c.inFocused) << field;
      EXPECT_EQ(!v->EditButtonRect(cell(1, field)).isEmpty(), c.inOther) << field;
    }
    // Plain text and numbers have no button.
    EXPECT_TRUE(v->EditButtonRect(cell(0, "i")).isEmpty());
    EXPECT_TRUE(v->EditButtonRect(cell(0, "nn")).isEmpty());
    if (c.option != gsebAlways)
      continue;
    Shoot(f, QStringLiteral("grid-edit-buttons"));
    // A click on the ENUM cell's button opens its list.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->EditButtonRect(cell(1, "e")).center());
    auto *combo = qobject_cast<QComboBox *>(v->indexWidget(cell(1, "e")));
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    combo->setCurrentIndex(combo->findText(QStringLiteral("blue")));
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(Server(QStringLiteral("e"), 2)), "blue");
  }
  Settings.Grid()->SetShowEditButtons(gsebNever);
}

TEST_F(GridTypingTest, AHeaderDroppedOnTheGroupByBoxGroupsByItsColumn) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, 'blue', 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  QWidget *box = v->GroupByBoxWidget();
  ASSERT_NE(box, nullptr);
  QHeaderView *header = v->horizontalHeader();
  EXPECT_LT(box->geometry().bottom(), header->geometry().top());
  const int item = v->ItemOfField(QStringLiteral("e"));
  const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
  const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(v->GroupItems(), QList<int>({item}));
  // Grouped by the ENUM: NULL, red and blue; the column stays in its place
  // and nothing was sorted by the click.
  EXPECT_EQ(v->GroupModel()->GroupRowCount(), 3);
  EXPECT_EQ(header->visualIndex(item), item);
  Shoot(f, QStringLiteral("grid-group-by-box"));
  // A click on the grouped column in the box ungroups it.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(12, box->height() / 2));
  EXPECT_TRUE(v->GroupItems().isEmpty());
  EXPECT_EQ(v->GroupModel()->GroupRowCount(), 0);
  // Off in the options: no box.
  Settings.Grid()->SetRootGroupByBox(false);
  EXPECT_EQ(TableFrame()->RootView()->GroupByBoxWidget(), nullptr);
  Settings.Grid()->SetRootGroupByBox(true);
}

// A row added under grouping starts in the group it was added in: it takes
// that group's values and the INSERT carries them; left empty it goes.
TEST_F(GridTypingTest, ARowAddedUnderGroupingStartsInItsGroup) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, 'blue', 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  const int item = v->ItemOfField(QStringLiteral("e"));
  v->SetGroupItems({item});
  TDataGridGroupModel *groups = v->GroupModel();
  v->ExpandAll(true);
  ASSERT_GT(groups->GroupRowCount(), 1);
  // The group of a row, by its group row's place above it.
  const auto groupOf = [&](int row) {
    for (int r = row; r >= 0; --r)
      if (groups->RowKind(r) == TDataGridGroupModel::rkGroup)
        return S(groups->data(groups->index(r, 0)).toString());
    return std::string();
  };
  int red = -1;
  for (int r = 0; r < groups->rowCount() && red < 0; ++r)
    if (groups->RowKind(r) == TDataGridGroupModel::rkData &&
        v->CellText(groups->index(r, v->ItemOfField(QStringLiteral("id")))) == "3")
      red = r;
  ASSERT_GE(red, 0);
  const std::string redGroup = groupOf(red);
  v->setFocus();
  v->setCurrentIndex(groups->index(red, v->ItemOfField(QStringLiteral("nn"))));
  // Left without typing: nothing is sent and the row goes.
  QTest::keyClick(v, Qt::Key_Insert);
  QCoreApplication::processEvents();
  ASSERT_TRUE(v->IsInsertRowFocused());
  EXPECT_EQ(groupOf(v->currentIndex().row()), redGroup);
  QTest::keyClick(v, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(v->IsInsertRowFocused());
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM kinds")).value(0).toInt(), 4);
  // Typed and posted: the row keeps the group's value on the server.
  v->setCurrentIndex(groups->index(red, v->ItemOfField(QStringLiteral("nn"))));
  QTest::keyClick(v, Qt::Key_Insert);
  QCoreApplication::processEvents();
  ASSERT_TRUE(v->IsInsertRowFocused());
  EXPECT_EQ(groupOf(v->currentIndex().row()), redGroup);
  TypeIntoCell(v, QStringLiteral("i"), QStringLiteral("77"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  if (v->IsInsertRowFocused())
    v->PostRecord();
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(e, 'NULL'), nn) FROM kinds "
                                  "WHERE i = 77"))
                  .join(QLatin1Char(';'))),
            "red|dflt");
}

TEST_F(GridTypingTest, ColumnsFitTheirValuesOnFirstOpenAlsoWhenRowsAreReadOnDemand) {
  Exec(QStringLiteral("UPDATE kinds SET ds = 12345678.1234, dc = 12345678901234567890.1234567891 "
                      "WHERE id = 1"));
  Exec(QStringLiteral("INSERT INTO kinds (id, nn) SELECT seq + 10, 'z' FROM seq_1_to_2000"));
  Db->setProperty("LoadAllRowsMode", false);
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  EXPECT_TRUE(v->GridMode());
  EXPECT_LT(v->RecordCount(), 2002);
  const QFontMetrics metrics(v->font());
  for (const char *field : {"ds", "dc", "d", "dt", "tm", "js", "bu"}) {
    const int item = v->ItemOfField(QString::fromLatin1(field));
    const QString text = v->CellText(v->model()->index(0, item));
    EXPECT_GE(v->columnWidth(item), metrics.horizontalAdvance(text)) << field << " " << S(text);
  }
  Shoot(f, QStringLiteral("grid-first-open-widths"));
}

// A BIT(64) column holds an unsigned number of 64 bits: a value with its top
// bit set shows, copies and edits as that number, not as a negative one.
// (The cells may group the digits: only the number is compared.)
static QString Digits(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[^0-9 -]")));
  return text;
}

TEST_F(GridTypingTest, AValueOfSixtyFourBitsShowsCopiesAndEditsAsItsUnsignedNumber) {
  Exec(QStringLiteral("CREATE TABLE bits (id INT PRIMARY KEY, b BIT(64))"));
  Exec(QStringLiteral("INSERT INTO bits VALUES (1, 0x8000000000000001), (2, 0xFFFFFFFFFFFFFFFF), "
                      "(3, 5)"));
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("bits"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(S(Digits(Column(v, QStringLiteral("b")))),
            "9223372036854775809 18446744073709551615 5");
  // Ctrl+C on the cell.
  v->setFocus();
  v->setCurrentIndex(v->model()->index(1, v->ItemOfField(QStringLiteral("b"))));
  QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "18446744073709551615");
  // The editor opens on the number and writes the typed one.
  auto *editor = qobject_cast<TDataGridSpinEdit *>(OpenEditor(v, 0, QStringLiteral("b")));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(S(editor->TextEdit()->text()), "9223372036854775809");
  TDialogLog dialogs;
  editor->selectAll();
  QTest::keyClicks(Focused(), QStringLiteral("9223372036854775810"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  PostWithCtrlEnter(v);
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT GROUP_CONCAT(CAST(b AS UNSIGNED) ORDER BY id) FROM bits"))
                  .join(QString())),
            "9223372036854775810,18446744073709551615,5");
  EXPECT_EQ(S(Digits(Column(v, QStringLiteral("b")))),
            "9223372036854775810 18446744073709551615 5");
}

TEST_F(GridTypingTest, SixtyFourBitValuesShowWithoutDigitGrouping) {
  Exec(QStringLiteral("CREATE TABLE bitgroups (id INT PRIMARY KEY, b BIT(64))"));
  Exec(QStringLiteral("INSERT INTO bitgroups VALUES (1, 0x8000000000000001), (2, 1234567), "
                      "(3, 0xFFFFFFFFFFFFFFFF)"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 400);
  f->SetShowExceptions(true);
  f->SetTableName(QStringLiteral("bitgroups"));
  f->Execute();
  f->show();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(S(Column(v, QStringLiteral("b"))), "9223372036854775809 1234567 18446744073709551615");
}

// A FLOAT or DOUBLE too small for the grid's number format shows its value,
// never a zero; typed into the cell it reaches the server as typed, and a
// row posted for another column keeps it exactly.
TEST_F(GridTypingTest, AVerySmallFloatShowsItsValueAndItsRowPostsItExactly) {
  Exec(QStringLiteral("CREATE TABLE tiny (id INT PRIMARY KEY, f FLOAT, d DOUBLE, c VARCHAR(10))"));
  Exec(QStringLiteral("INSERT INTO tiny VALUES (1, 1e-10, 1e-10, 'a'), (2, 1.5e-7, 1.5e-7, 'b'), "
                      "(3, -2.3e-12, -2.3e-12, 'c'), (4, 0, 0, 'd'), (5, 0.5, 234.25, 'e'), "
                      "(6, 1.5e-6, 0.0000004, 'f')"));
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("tiny"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  // Values the format can show keep it (its six decimals).
  EXPECT_EQ(S(Column(v, QStringLiteral("f"))), "1E-10 1.5E-7 -2.3E-12 0 0.5 0.000002");
  EXPECT_EQ(S(Column(v, QStringLiteral("d"))), "1E-10 1.5E-7 -2.3E-12 0 234.25 4E-7");
  const QString stored = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', id, f, d, c) "
                                        "ORDER BY id SEPARATOR ', ') FROM tiny");
  const QString before = Rows(stored).join(QString());
  TDialogLog dialogs;
  for (int record = 0; record < 6; ++record) {
    SCOPED_TRACE(record);
    v->setCurrentIndex(v->model()->index(record, v->ItemOfField(QStringLiteral("c"))));
    TypeIntoCell(v, QStringLiteral("c"), QStringLiteral("z"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // Each row was posted as the next was focused; the last one is posted here.
  PostWithCtrlEnter(v);
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
  EXPECT_EQ(S(Rows(stored).join(QString())),
            S(QString(before).replace(QRegularExpression(QStringLiteral(" [a-f](,|$)")),
                                      QStringLiteral(" z\\1"))));
  // Typed in the editor's exponent form.
  v->setCurrentIndex(v->model()->index(0, v->ItemOfField(QStringLiteral("d"))));
  TypeIntoCell(v, QStringLiteral("d"), QStringLiteral("2.5e-9"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  PostWithCtrlEnter(v);
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT d = 2.5e-9 FROM tiny WHERE id = 1")).join(QString())),
            "1");
  EXPECT_EQ(S(v->CellText(v->model()->index(0, v->ItemOfField(QStringLiteral("d"))))), "2.5E-9");
}

// With the sort left to the grid (the SQL Sort option off), a header click
// orders the rows as ORDER BY on the server does: unsigned 64-bit values
// above 2^63, long exact decimals, negative times, zero dates and NULLs.
TEST_F(GridTypingTest, AHeaderClickSortingInTheGridOrdersAsTheServerDoes) {
  CreateSortsTable();
  TDataGridTableView *v = SortsInTheGrid();
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(v->ServerSorting());
  QHeaderView *header = v->horizontalHeader();
  for (const char *name : {"u", "b", "d", "dt", "t", "dtm", "ti", "e", "st"}) {
    const QString field = QLatin1String(name);
    const int item = v->ItemOfField(field);
    ASSERT_GE(item, 0) << name;
    v->scrollTo(v->model()->index(0, item));
    QCoreApplication::processEvents();
    const QPoint at(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
    ASSERT_EQ(header->logicalIndexAt(at), item) << name;
    for (const char *order : {"", " DESC"}) {
      // A first click sorts ascending, a second one descending.
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
      ASSERT_EQ(header->sortIndicatorSection(), item) << name;
      const QString server = Rows(QStringLiteral("SELECT id FROM sorts ORDER BY %1%2, id")
                                      .arg(field, QLatin1String(order)))
                                 .join(QLatin1Char(' '));
      EXPECT_EQ(S(Column(v, QStringLiteral("id"))), S(server)) << name << order;
    }
  }
}

// With filtering left to the grid, the popup's quick filters keep the rows
// that the same condition keeps on the server.
TEST_F(GridTypingTest, AQuickFilterInTheGridKeepsTheRowsTheServersWhereKeeps) {
  CreateSortsTable();
  TDataGridTableView *v = SortsInTheGrid();
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(v->HasServerFilterHook());
  struct Case {
    const char *field;
    int id; // the row whose value the filter takes
    const char *item, *op;
  } cases[] = {
      {"u", 7, "> Value", ">"},
      {"u", 3, "< Value", "<"},
      {"u", 5, ">= Value", ">="},
      {"b", 7, "> Value", ">"},
      {"b", 3, "<= Value", "<="},
      {"d", 6, "< Value", "<"},
      {"d", 7, "> Value", ">"},
      {"d", 1, "= Value", "="},
      {"t", 5, "< Value", "<"},
      {"dt", 3, "> Value", ">"},
      {"ti", 1, "<> Value", "<>"},
      // A WHERE compares an ENUM's texts, where ORDER BY takes its list's order.
      {"e", 2, "< Value", "<"},
  };
  for (const Case &c : cases) {
    const QString field = QLatin1String(c.field);
    const QString what = QStringLiteral("%1 %2 (row %3)").arg(field, QLatin1String(c.op)).arg(c.id);
    const int item = v->ItemOfField(field);
    const int row =
        Column(v, QStringLiteral("id")).split(QLatin1Char(' ')).indexOf(QString::number(c.id));
    ASSERT_GE(row, 0) << S(what);
    const QModelIndex cell = v->model()->index(row, item);
    v->scrollTo(cell);
    v->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    const QPoint at = v->visualRect(cell).center();
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        v->viewport(), at, {QStringLiteral("Quick Filter"), QLatin1String(c.item)}, &why))
        << S(what) << ": " << S(why);
    QCoreApplication::processEvents();
    const QString server = Rows(QStringLiteral("SELECT s.id FROM sorts s JOIN sorts r ON r.id = %1 "
                                               "WHERE s.%2 %3 r.%2 ORDER BY s.id")
                                    .arg(c.id)
                                    .arg(field, QLatin1String(c.op)))
                               .join(QLatin1Char(' '));
    EXPECT_EQ(S(Column(v, QStringLiteral("id"))), S(server)) << S(what);
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(),
                                               v->visualRect(v->model()->index(0, 0)).center(),
                                               {QStringLiteral("Disable Filter")}, &why))
        << S(why);
    QCoreApplication::processEvents();
    ASSERT_EQ(v->model()->rowCount(), 7);
  }
}

// With sorting and filtering left to the grid, texts order and compare as
// the server's collation does: a case-insensitive one ignores case and
// accents and pads with blanks; a binary one takes the characters' codes.
TEST_F(GridTypingTest, TextsSortAndFilterInTheGridAsTheirCollationDoes) {
  Exec(QStringLiteral(
      "CREATE TABLE words (id INT PRIMARY KEY, ci VARCHAR(20) COLLATE utf8mb4_general_ci, "
      "bin VARCHAR(20) COLLATE utf8mb4_bin, memo TEXT COLLATE utf8mb4_general_ci) "
      "CHARACTER SET utf8mb4"));
  const QStringList words = {
      QStringLiteral("apple"),  QStringLiteral("Banana"), QStringLiteral("_x"),
      QStringLiteral("éclair"), QStringLiteral("Eclair"), QStringLiteral("ezra"),
      QStringLiteral("Zed"),    QStringLiteral("zebra"),  QStringLiteral("a b"),
      QStringLiteral("ab"),     QStringLiteral("Äpfel"),  QStringLiteral("ß"),
      QStringLiteral("st"),     QStringLiteral("1"),      QStringLiteral("[q"),
      QStringLiteral("APPLE "), QStringLiteral("é"),      QStringLiteral("f")};
  QStringList values;
  for (int i = 0; i < words.size(); ++i)
    values << QStringLiteral("(%1, '%2', '%2', '%2')").arg(i + 1).arg(words[i]);
  Exec(QStringLiteral("INSERT INTO words VALUES ") + values.join(QLatin1Char(',')));
  Db->setProperty("SQLSort", false);
  Db->setProperty("SQLFilter", false);
  TMyDataFrame *f = NewFrame(1);
  f->resize(1000, 700);
  f->SetSQL(QStringLiteral("SELECT * FROM words"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(v->ServerSorting());
  ASSERT_FALSE(v->HasServerFilterHook());
  QHeaderView *header = v->horizontalHeader();
  for (const char *name : {"ci", "bin", "memo"}) {
    const QString field = QLatin1String(name);
    const int item = v->ItemOfField(field);
    ASSERT_GE(item, 0) << name;
    const QPoint at(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
    for (const char *order : {"", " DESC"}) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
      ASSERT_EQ(header->sortIndicatorSection(), item) << name;
      const QString server = Rows(QStringLiteral("SELECT id FROM words ORDER BY %1%2, id")
                                      .arg(field, QLatin1String(order)))
                                 .join(QLatin1Char(' '));
      EXPECT_EQ(S(Column(v, QStringLiteral("id"))), S(server)) << name << order;
    }
  }
  // The popup's quick filter on the value of row 2 ("Banana").
  for (const char *name : {"ci", "bin"}) {
    const QString field = QLatin1String(name);
    for (const char *item : {"> Value", "<= Value"}) {
      const int row =
          Column(v, QStringLiteral("id")).split(QLatin1Char(' ')).indexOf(QStringLiteral("2"));
      ASSERT_GE(row, 0);
      const QModelIndex cell = v->model()->index(row, v->ItemOfField(field));
      v->setCurrentIndex(cell);
      QString why;
      ASSERT_TRUE(tessaly::test::RunPopupCommand(
          v->viewport(), v->visualRect(cell).center(),
          {QStringLiteral("Quick Filter"), QLatin1String(item)}, &why))
          << name << " " << item << ": " << S(why);
      QCoreApplication::processEvents();
      const QString op = QString::fromLatin1(item).section(QLatin1Char(' '), 0, 0);
      const QString server = Rows(QStringLiteral("SELECT id FROM words WHERE %1 %2 'Banana' "
                                                 "ORDER BY id")
                                      .arg(field, op))
                                 .join(QLatin1Char(' '));
      QStringList shown = Column(v, QStringLiteral("id")).split(QLatin1Char(' '));
      std::sort(shown.begin(), shown.end(),
                [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
      EXPECT_EQ(S(shown.join(QLatin1Char(' '))), S(server)) << name << " " << item;
      ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(),
                                                 v->visualRect(v->model()->index(0, 0)).center(),
                                                 {QStringLiteral("Disable Filter")}, &why))
          << S(why);
      QCoreApplication::processEvents();
      ASSERT_EQ(v->model()->rowCount(), int(words.size()));
    }
  }
}

// Grouped by a text column of a case-insensitive collation, a group holds
// the rows GROUP BY on the server takes as one, whether the server sorts or
// the grid does.
TEST_F(GridTypingTest, AGroupHoldsTheRowsTheServersGroupByTakesAsOne) {
  Exec(
      QStringLiteral("CREATE TABLE fruit (id INT PRIMARY KEY, w VARCHAR(20)) CHARACTER SET utf8mb4 "
                     "COLLATE utf8mb4_general_ci"));
  Exec(QStringLiteral("INSERT INTO fruit VALUES (1, 'apple'), (2, 'Apple'), (3, 'Banana'), "
                      "(4, 'apple'), (5, 'APPLE '), (6, 'banana'), (7, 'Äpple')"));
  const QString server = Rows(QStringLiteral("SELECT COUNT(*) FROM fruit GROUP BY w ORDER BY w"))
                             .join(QLatin1Char(' '));
  ASSERT_EQ(S(server), "5 2");
  for (bool inGrid : {false, true}) {
    SCOPED_TRACE(inGrid ? "sorted by the grid" : "sorted by the server");
    Db->setProperty("SQLSort", !inGrid);
    Db->setProperty("SQLFilter", !inGrid);
    TMyDataFrame *f = NewFrame(1);
    f->resize(800, 500);
    f->SetTableName(QStringLiteral("fruit"));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QWidget *box = v->GroupByBoxWidget();
    ASSERT_NE(box, nullptr);
    QHeaderView *header = v->horizontalHeader();
    const int item = v->ItemOfField(QStringLiteral("w"));
    const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                      header->height() / 2);
    const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(v->GroupItems(), QList<int>({item}));
    // A reopen after a server-side sort regroups the rows it brings.
    ASSERT_TRUE(WaitUntil([&] { return v->GroupModel()->GroupRowCount() > 0; }, 5000));
    v->ExpandAll(true);
    TDataGridGroupModel *groups = v->GroupModel();
    QStringList counts;
    int rows = -1;
    for (int r = 0; r < groups->rowCount(); ++r) {
      if (groups->RowKind(r) == TDataGridGroupModel::rkGroup) {
        if (rows >= 0)
          counts << QString::number(rows);
        rows = 0;
      } else if (groups->RowKind(r) == TDataGridGroupModel::rkData) {
        ++rows;
      }
    }
    counts << QString::number(rows);
    EXPECT_EQ(S(counts.join(QLatin1Char(' '))), S(server));
    Free(f);
  }
}

// Byte strings and texts of binary collations read through the HTTP tunnel
// as through a direct session: the grid shows them alike, Ctrl+C copies the
// same texts, and a typed change of another column of a table without keys
// (whose row the server finds by every value) posts with every other byte
// left as it was. Through the tunnel VARBINARY and BINARY were texts there:
// the row was not found again ("Error while posting updates"), and a TEXT of
// utf8mb4_bin showed its UTF-8 bytes one by one.
TEST_F(GridTypingTest, ByteStringsThroughTheHttpTunnelAreTheBytesADirectSessionReads) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  auto *tools = dynamic_cast<TMyToolOptions *>(Settings.Tools());
  ASSERT_NE(tools, nullptr);
  tools->MyTableEditor()->SetAllowEditTablesWithNoKey(true);
  QByteArray all(256, '\0');
  for (int i = 0; i < 256; ++i)
    all[i] = char(i);
  const QString columns = QStringLiteral("note, HEX(vb), HEX(bn), HEX(bl), HEX(vbin), HEX(l1), "
                                         "HEX(tb)");
  const QString before = QStringLiteral("a %1 00FF8081 %1 4772C3BCC39F6520F09F988020C3A4 E4F6FCDF "
                                        "42696E20C3BC20F09F9880")
                             .arg(QString::fromLatin1(all.toHex().toUpper()));
  const QString fields[] = {"note", "vb", "bn", "bl", "vbin", "l1", "tb"};
  QMap<QString, QStringList> shown;
  for (const bool tunnel : {false, true}) {
    SCOPED_TRACE(tunnel ? "HTTP tunnel" : "direct");
    Exec(QStringLiteral(
             "DROP TABLE IF EXISTS bytes; CREATE TABLE bytes (note VARCHAR(20), vb VARBINARY(300), "
             "bn BINARY(4), bl BLOB, vbin VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin, "
             "l1 VARCHAR(40) CHARACTER SET latin1, tb TEXT CHARACTER SET utf8mb4 COLLATE "
             "utf8mb4_bin); "
             "INSERT INTO bytes VALUES ('a', UNHEX('%1'), 0x00FF8081, UNHEX('%1'), "
             "_utf8mb4 0x4772C3BCC39F6520F09F988020C3A4, _latin1 0xE4F6FCDF, "
             "_utf8mb4 0x42696E20C3BC20F09F9880)")
             .arg(QString::fromLatin1(all.toHex())));
    ASSERT_EQ(
        S(Rows(QStringLiteral("SELECT CONCAT_WS(' ', %1) FROM bytes").arg(columns)).join('|')),
        S(before));
    if (Db->Active())
      Db->Disconnect();
    Db->SetHttpProxyEnable(tunnel);
    Db->SetHttpProxy(tunnel ? url : QString());
    Connect();
    Db->Tables()->Refresh();
    TMyDataFrame *f = NewFrame(1);
    f->resize(1280, 500);
    f->SetTableName(QStringLiteral("bytes"));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QStringList &texts = shown[tunnel ? "tunnel" : "direct"];
    for (const QString &field : fields) {
      v->setFocus();
      v->setCurrentIndex(v->model()->index(0, v->ItemOfField(field)));
      QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
      texts << field + ": " + v->CellText(v->currentIndex()) + " / " +
                   QGuiApplication::clipboard()->text();
    }
    TDialogLog dialogs;
    TypeIntoCell(v, QStringLiteral("note"), QStringLiteral("typed"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    PostWithCtrlEnter(v);
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    EXPECT_EQ(
        S(Rows(QStringLiteral("SELECT CONCAT_WS(' ', %1) FROM bytes").arg(columns)).join('|')),
        S(QStringLiteral("typed") + before.mid(1)));
    Free(f);
  }
  EXPECT_EQ(S(shown.value("tunnel").join('\n')), S(shown.value("direct").join('\n')));
  EXPECT_TRUE(shown.value("direct").contains(QString::fromUtf8("tb: Bin ü 😀 / Bin ü 😀")))
      << S(shown.value("direct").join('\n'));
}

// BIT columns and expressions over them show in a table's grid and in a
// query's the numbers a direct session shows, through the HTTP tunnel (whose
// script gets them from PHP as decimal text) and through an SSH forward; a
// number typed into a BIT cell reaches the server.
TEST_F(GridTypingTest, BitValuesShowAndPostThroughEitherTunnelAsThroughADirectSession) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TESSALY_REQUIRE_SSHD(ssh);
  const auto freeSessions = qScopeGuard([] { SshFreeSessions(); });
  const QString null = Settings.Grid()->NullText();
  QMap<TRoute, QStringList> shown;
  for (const TRoute route : {rtDirect, rtHttp, rtSsh}) {
    SCOPED_TRACE(RouteName(route));
    Exec(QStringLiteral(
        "DROP TABLE IF EXISTS bits; CREATE TABLE bits (id INT PRIMARY KEY, b1 BIT(1), "
        "b8 BIT(8), b64 BIT(64)); INSERT INTO bits VALUES (1, 0, 0, 0), (2, 1, 1, 1), "
        "(3, 1, 5, 9223372036854775808), (4, 1, 255, 18446744073709551615), "
        "(5, NULL, NULL, NULL)"));
    ConnectThrough(route, url, ssh);
    TDialogLog dialogs;
    TMyDataFrame *f = ShownFrameOf(QStringLiteral("bits"));
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QStringList &texts = shown[route];
    for (const char *field : {"b1", "b8", "b64"})
      texts << QLatin1String(field) + QLatin1String(": ") + Column(v, QLatin1String(field));
    TMyDataFrame *q = NewFrame(1);
    q->resize(800, 400);
    q->SetSQL(QStringLiteral("SELECT id, COALESCE(b8) AS c8, IFNULL(b1, b1) AS i1, "
                             "(SELECT MAX(b8) FROM bits i WHERE i.id = o.id) AS m8, "
                             "CASE WHEN id > 0 THEN b8 END AS k8 FROM bits o ORDER BY id"));
    q->Execute();
    q->show();
    TDataGridTableView *qv = q->RootView();
    ASSERT_NE(qv, nullptr);
    for (const char *field : {"c8", "i1", "m8", "k8"})
      texts << QLatin1String(field) + QLatin1String(": ") + Column(qv, QLatin1String(field));
    Free(q);

    QApplication::setActiveWindow(f);
    for (const auto &[field, typed] : {std::pair{"b8", "200"}, {"b64", "18446744073709551614"}}) {
      ASSERT_NE(OpenEditor(v, 1, QLatin1String(field)), nullptr) << field;
      QTest::keyClicks(Focused(), QLatin1String(typed));
      QTest::keyClick(Focused(), Qt::Key_Return);
      QCoreApplication::processEvents();
      PostWithCtrlEnter(v);
    }
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT CONCAT_WS(' ', b1 + 0, b8 + 0, CAST(b64 AS UNSIGNED)) "
                                    "FROM bits WHERE id = 2"))
                    .join('|')),
              "1 200 18446744073709551614");
    texts << QStringLiteral("after the post: ") + Column(v, QStringLiteral("b8")) +
                 QLatin1Char(' ') + Column(v, QStringLiteral("b64"));
    Free(f);
  }
  EXPECT_EQ(S(shown.value(rtDirect).join('\n')),
            S(QStringLiteral("b1: 0 1 1 1 #\nb8: 0 1 5 255 #\n"
                             "b64: 0 1 9223372036854775808 18446744073709551615 #\n"
                             "c8: 0 1 5 255 #\ni1: 0 1 1 1 #\nm8: 0 1 5 255 #\nk8: 0 1 5 255 #\n"
                             "after the post: 0 200 5 255 # 0 18446744073709551614 "
                             "9223372036854775808 18446744073709551615 #")
                  .replace(QLatin1Char('#'), null)));
  EXPECT_EQ(S(shown.value(rtHttp).join('\n')), S(shown.value(rtDirect).join('\n')));
  EXPECT_EQ(S(shown.value(rtSsh).join('\n')), S(shown.value(rtDirect).join('\n')));
}

// Every kind of value shows in a table's grid and in a query's through the
// HTTP tunnel and through an SSH forward as it shows through a direct
// session, and a value typed into its cell reaches the server alike.
TEST_F(GridTypingTest, EveryKindShowsAndPostsThroughEitherTunnelAsThroughADirectSession) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TESSALY_REQUIRE_SSHD(ssh);
  const auto freeSessions = qScopeGuard([] { SshFreeSessions(); });
  const QString null = Settings.Grid()->NullText();
  const QStringList fields = {"d",  "dt", "t",  "t6", "dt6", "ts", "y",  "fl",
                              "f2", "db", "de", "bu", "bi",  "ch", "vc", "bn",
                              "bl", "l1", "u8", "js", "g",   "e",  "st", "tx"};
  const QString snapshot = QStringLiteral(
      "SELECT CONCAT_WS('|', id, IFNULL(d, 'N'), IFNULL(dt, 'N'), IFNULL(t, 'N'), "
      "IFNULL(t6, 'N'), IFNULL(dt6, 'N'), IFNULL(ts, 'N'), IFNULL(y, 'N'), "
      "IFNULL(CAST(fl AS CHAR), 'N'), IFNULL(CAST(f2 AS CHAR), 'N'), "
      "IFNULL(CAST(db AS CHAR), 'N'), IFNULL(de, 'N'), IFNULL(bu, 'N'), IFNULL(bi, 'N'), "
      "IFNULL(HEX(ch), 'N'), IFNULL(HEX(vc), 'N'), IFNULL(HEX(bn), 'N'), IFNULL(HEX(bl), 'N'), "
      "IFNULL(HEX(l1), 'N'), IFNULL(HEX(u8), 'N'), IFNULL(js, 'N'), IFNULL(ST_AsText(g), 'N'), "
      "IFNULL(HEX(e), 'N'), IFNULL(st, 'N'), IFNULL(MD5(tx), 'N')) FROM kk ORDER BY id");
  const struct {
    const char *field;
    const char *typed;
  } typed[] = {{"t6", "-100:00:00.000001"},
               {"dt6", "06052024070809"},
               {"fl", "-1.5"},
               {"f2", "12.25"},
               {"db", "1e308"},
               {"de", "-12345678901234567890123456789012345.123456789012345678901234567891"},
               {"bu", "18446744073709551614"},
               {"vc", "ab  "},
               {"y", "1901"}};
  QMap<TRoute, QStringList> shown;
  for (const TRoute route : {rtDirect, rtHttp, rtSsh}) {
    SCOPED_TRACE(RouteName(route));
    Exec(QStringLiteral(
        "DROP TABLE IF EXISTS kk; CREATE TABLE kk (id INT PRIMARY KEY, d DATE, dt DATETIME, "
        "t TIME, t6 TIME(6), dt6 DATETIME(6), ts TIMESTAMP(3) NULL, y YEAR, fl FLOAT, "
        "f2 FLOAT(7,2), db DOUBLE, de DECIMAL(65,30), bu BIGINT UNSIGNED, bi BIGINT, ch CHAR(10), "
        "vc VARCHAR(20), bn BINARY(4), bl BLOB, l1 VARCHAR(10) CHARACTER SET latin1, "
        "u8 VARCHAR(10), js JSON, g GEOMETRY, e ENUM('', 'a', 'b'), st SET('x', 'y'), "
        "tx MEDIUMTEXT) CHARACTER SET utf8mb4; SET SESSION sql_mode = ''; INSERT INTO kk VALUES "
        "(1, '0000-00-00', '0000-00-00 00:00:00', '-838:59:59', '-838:59:59.999999', "
        "'2024-05-06 07:08:09.123456', '0000-00-00 00:00:00.000', 2155, 1.1, 3.5, 1e308, "
        "-12345678901234567890123456789012345.123456789012345678901234567891, "
        "18446744073709551615, -9223372036854775808, 'ab  ', 'ab  ', 0x00410000, "
        "0x0027225C0D0A00, _latin1 0xE4F6FC, _utf8mb4 0x78F09F988079, '{\"a\": [1, \"x\"]}', "
        "ST_GeomFromText('POINT(1 2)'), '', 'x,y', REPEAT('line \\r\\n', 200000)), "
        "(2, '2024-02-29', '1000-01-01 00:00:00', '838:59:59', '00:00:00.000001', "
        "'9999-12-31 23:59:59.999999', '2038-01-19 03:14:07.999', 1901, -3.4e38, -0.01, "
        "-1e-308, 0.000000000000000000000000000001, 0, 9223372036854775807, '', ' ', "
        "0x00000000, '', '', '', '[]', NULL, 'b', '', ''), "
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    ConnectThrough(route, url, ssh);
    TDialogLog dialogs;
    TMyDataFrame *f = ShownFrameOf(QStringLiteral("kk"));
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QStringList &texts = shown[route];
    auto cells = [&](TDataGridTableView *view, const QString &what) {
      for (const QString &field : fields) {
        QString column = Column(view, field);
        if (column.size() > 300)
          column =
              QStringLiteral("%1 characters beginning %2").arg(column.size()).arg(column.left(40));
        texts << what + field + QLatin1String(": ") + column;
      }
    };
    cells(v, QStringLiteral("table "));
    TMyDataFrame *q = NewFrame(1);
    q->resize(1280, 400);
    q->SetSQL(QStringLiteral("SELECT * FROM kk ORDER BY id"));
    q->Execute();
    q->show();
    ASSERT_NE(q->RootView(), nullptr);
    cells(q->RootView(), QStringLiteral("query "));
    Free(q);
    // Expressions: what the result alone says of their kind.
    TMyDataFrame *x = NewFrame(1);
    x->resize(1280, 400);
    x->SetSQL(QStringLiteral(
        "SELECT id, CAST(de AS DECIMAL(20,3)) AS x1, fl AS x2, fl * 2 AS x3, "
        "CAST(dt6 AS DATETIME(3)) AS x4, CAST(t6 AS TIME(2)) AS x5, db AS x6, "
        "de / 7 AS x7, SEC_TO_TIME(1.25) AS x8, CAST(ts AS DATETIME(1)) AS x9, "
        "CONCAT(ch, '|') AS x10, y + 0 AS x11, COALESCE(y) AS x12, COALESCE(d) AS x13, "
        "COALESCE(f2) AS x14, ROUND(f2 * 3, 3) AS x15, ROUND(fl, 2) AS x16, fl + 1 AS x17 "
        "FROM kk ORDER BY id"));
    x->Execute();
    x->show();
    ASSERT_NE(x->RootView(), nullptr);
    for (int i = 1; i <= 17; ++i) {
      const QString field = QStringLiteral("x%1").arg(i);
      texts << QStringLiteral("expression ") + field + QLatin1String(": ") +
                   Column(x->RootView(), field);
    }
    Free(x);
    QApplication::setActiveWindow(f);
    for (const auto &c : typed) {
      SCOPED_TRACE(c.field);
      ASSERT_NE(OpenEditor(v, 2, QLatin1String(c.field)), nullptr);
      QTest::keyClicks(Focused(), QString::fromUtf8(c.typed));
      QTest::keyClick(Focused(), Qt::Key_Return);
      QCoreApplication::processEvents();
      PostWithCtrlEnter(v);
    }
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    texts << Rows(snapshot);
    cells(v, QStringLiteral("after the posts "));
    Free(f);
  }
  EXPECT_EQ(S(shown.value(rtHttp).join('\n')), S(shown.value(rtDirect).join('\n')));
  EXPECT_EQ(S(shown.value(rtSsh).join('\n')), S(shown.value(rtDirect).join('\n')));
  // What the direct session shows and wrote is what the server holds.
  const QStringList direct = shown.value(rtDirect);
  for (const QString &line :
       {QStringLiteral("expression x4: 06/05/2024 07:08:09.123 31/12/9999 23:59:59.999 #"),
        QStringLiteral("expression x5: -838:59:59.99 00:00:00.00 #"),
        QStringLiteral("expression x1: -99,999,999,999,999,999.999 0.000 #"),
        QStringLiteral("expression x14: 3.50 -0.01 #"),
        QStringLiteral("expression x15: 10.500 -0.030 #"),
        QStringLiteral("3|N|N|N|-100:00:00.000001|2024-05-06 07:08:09.000000|N|1901|-1.5|12.25|"
                       "1e308|-12345678901234567890123456789012345.123456789012345678901234567891|"
                       "18446744073709551614|N|N|61622020|N|N|N|N|N|N|N|N|N"),
        QStringLiteral("table t6: -838:59:59.999999 00:00:00.000001 #")})
    EXPECT_TRUE(direct.contains(QString(line).replace(QLatin1Char('#'), null)))
        << S(line) << "\n"
        << S(direct.join('\n'));
}

// With "Next cell on pressing Enter" Enter goes on to the next cell, with or
// without the cell's editor open and in a new row too; past the last cell it
// goes into the next row, which posts the row left. The row's values wait
// in its edit until then.
TEST_F(GridTypingTest, WithNextCellOnEnterEnterGoesOnToTheNextCellAndPastTheLastToTheNextRow) {
  Exec(QStringLiteral("CREATE TABLE trio (id INT PRIMARY KEY, a INT, b INT)"));
  Exec(QStringLiteral("INSERT INTO trio VALUES (1, 1, 1), (2, 2, 2)"));
  Settings.Grid()->SetGoToNextCellOnEnter(true);
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("trio"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  TDialogLog dialogs;
  TStatementLog statements;
  const int a = v->ItemOfField(QStringLiteral("a")), b = v->ItemOfField(QStringLiteral("b"));
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  v->SetFocusedItem(0);
  // No editor open: the focus goes on, nothing is edited.
  QTest::keyClick(v, Qt::Key_Return);
  EXPECT_EQ(v->FocusedItem(), a);
  EXPECT_EQ(v->FocusedRecordIndex(), 0);
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  // Typed into a and Enter: on to b (its editor opens), the row in edit.
  TypeIntoCell(v, QStringLiteral("a"), QStringLiteral("5"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(v->FocusedItem(), b);
  EXPECT_EQ(f->qData()->State(), dsEdit);
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT a FROM trio WHERE id = 1")).join(',')), "1");
  QTest::keyClicks(Focused(), QStringLiteral("6"));
  // Past the last cell: the next row, and the row left is posted.
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(WaitUntil([&] { return f->qData()->State() == dsBrowse; }, 3000));
  EXPECT_EQ(v->FocusedRecordIndex(), 1);
  EXPECT_EQ(
      S(Rows(QStringLiteral("SELECT CONCAT_WS(' ', id, a, b) FROM trio WHERE id = 1")).join(',')),
      "1 5 6");
  if (QWidget *editor = v->indexWidget(v->currentIndex()))
    QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();

  // A new row: Enter goes from cell to cell there as well, without posting
  // the row until it is left.
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  v->SetFocusedItem(0);
  QTest::keyClick(v, Qt::Key_Insert);
  ASSERT_EQ(f->qData()->State(), dsInsert);
  QTest::keyClick(v, Qt::Key_Return);
  EXPECT_EQ(v->FocusedItem(), a);
  EXPECT_EQ(f->qData()->State(), dsInsert);
  v->SetFocusedItem(0);
  TypeIntoCell(v, QStringLiteral("id"), QStringLiteral("3"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(v->FocusedItem(), a);
  EXPECT_EQ(f->qData()->State(), dsInsert);
  QTest::keyClicks(Focused(), QStringLiteral("7"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->qData()->State(), dsInsert);
  EXPECT_EQ(statements.Matching(QStringLiteral("INSERT")).size(), 0);
  QTest::keyClicks(Focused(), QStringLiteral("8"));
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(WaitUntil([&] { return f->qData()->State() == dsBrowse; }, 3000));
  EXPECT_EQ(
      S(Rows(QStringLiteral("SELECT CONCAT_WS(' ', id, a, b) FROM trio WHERE id = 3")).join(',')),
      "3 7 8");
  EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
  if (QWidget *editor = v->indexWidget(v->currentIndex()))
    QTest::keyClick(editor, Qt::Key_Escape);
  Free(f);
}

// Every cell editor opened with F2 and left with Return as it showed writes
// nothing: the row stays out of its edit and no UPDATE goes to the server,
// whatever the value (negative and long times, fractions, the largest
// unsigned BIGINT, a NULL).
TEST_F(GridTypingTest, AnEditorLeftAsItShowedPutsNoRowIntoEdit) {
  Exec(QStringLiteral("ALTER TABLE kinds ADD t3 TIME(3) NULL, ADD dt6 DATETIME(6) NULL"));
  struct Case {
    const char *field;
    const char *stored; // nullptr: NULL
  } cases[] = {
      {"tm", "01:02:03"},
      {"tm", "-01:00:00"},
      {"tm", "-10:00:00"},
      {"tm", "838:59:59"},
      {"tm", "-838:59:59"},
      {"tm", nullptr},
      {"t3", "-10:00:00.125"},
      {"t3", "00:00:00.001"},
      {"d", "2020-02-29"},
      {"dt", "2021-03-04 05:06:07"},
      {"dt6", "2021-03-04 05:06:07.123456"},
      {"i", "-7"},
      {"bu", "18446744073709551615"},
      {"dc", "12345678901234567890.0123456789"},
      {"e", "green"},
      {"n", nullptr},
  };
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + (c.stored ? c.stored : "NULL"));
    const QString field = QString::fromLatin1(c.field);
    Exec(QStringLiteral("UPDATE kinds SET %1 = %2 WHERE id = 1")
             .arg(field, c.stored ? QStringLiteral("'%1'").arg(QLatin1String(c.stored))
                                  : QStringLiteral("NULL")));
    f->ReopenQuery();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(OpenEditor(v, 0, field), nullptr);
    TDialogLog dialogs;
    TStatementLog statements;
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->indexWidget(v->model()->index(0, v->ItemOfField(field))), nullptr)
        << "the editor stays open";
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    PostWithCtrlEnter(v);
    EXPECT_TRUE(statements.Matching(QStringLiteral("UPDATE")).isEmpty())
        << S(statements.Matching(QStringLiteral("UPDATE")).join(QLatin1Char('\n')));
    EXPECT_EQ(S(Server(field, 1)), c.stored ? c.stored : "NULL");
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char(' ')));
    if (v->indexWidget(v->currentIndex()))
      QTest::keyClick(Focused(), Qt::Key_Escape);
  }
  // Spun by the wheel, with no key typed, a time is a change like any other.
  Exec(QStringLiteral("UPDATE kinds SET tm = '01:02:03' WHERE id = 1"));
  f->ReopenQuery();
  TDataGridTableView *v = f->RootView();
  auto *time = qobject_cast<QLineEdit *>(OpenEditor(v, 0, QStringLiteral("tm")));
  ASSERT_NE(time, nullptr);
  time->setCursorPosition(int(time->text().size()));
  const QPoint at = time->rect().center();
  QWheelEvent wheel(at, time->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(time, &wheel);
  QTest::keyClick(Focused(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->qData()->State(), dsEdit);
  PostWithCtrlEnter(v);
  EXPECT_EQ(S(Server(QStringLiteral("tm"), 1)), "01:02:04");
}

// Every number cell's editor shows the widest value of its column whole,
// its spin buttons beside the text rather than over it.
TEST_F(GridTypingTest, NumberEditorsShowTheWidestValueOfTheirColumnWhole) {
  Exec(QStringLiteral("CREATE TABLE w (id INT PRIMARY KEY, i INT, s SMALLINT, bi BIGINT, "
                      "bu BIGINT UNSIGNED, dc DECIMAL(30,10), fl DOUBLE)"));
  Exec(QStringLiteral("INSERT INTO w VALUES (1, -2147483648, -32768, -9223372036854775808, "
                      "18446744073709551615, -12345678901234567890.0123456789, "
                      "-1.23456789012345e308)"));
  TMyDataFrame *f = ShownFrameOf(QStringLiteral("w"));
  // Room in the view for every editor beside its cell.
  f->resize(1400, 400);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (const char *name : {"i", "s", "bi", "bu", "dc", "fl"}) {
    SCOPED_TRACE(name);
    QWidget *editor = OpenEditor(v, 0, QLatin1String(name));
    ASSERT_NE(editor, nullptr);
    auto *spin = qobject_cast<TDataGridSpinEdit *>(editor);
    QLineEdit *edit = spin ? spin->TextEdit() : qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->text().size(), 6);
    // With the caret at the start and then at the end, the text does not
    // scroll in between.
    edit->setCursorPosition(0);
    edit->repaint();
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    edit->setCursorPosition(int(edit->text().size()));
    edit->repaint();
    const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    EXPECT_GE(end - start, edit->fontMetrics().horizontalAdvance(edit->text()) - 1)
        << S(edit->text()) << " in " << editor->width();
    QTest::keyClick(Focused(), Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(f->qData()->State(), dsBrowse);
}

// The Data bar's navigator steps from the row the user clicked and the
// grid's focused row goes with it.
TEST_F(GridTypingTest, TheDataBarsNavigatorStepsFromTheClickedRowAndTheGridFollows) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, 'blue', 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->model()->rowCount(), 4);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  auto clickRow = [&](int row) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(row, 1)).center());
    QCoreApplication::processEvents();
  };
  auto press = [&](int button) {
    EXPECT_TRUE(nav->Button(button)->isEnabled()) << button;
    QTest::mouseClick(nav->Button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  auto id = [&] { return S(v->CellText(v->model()->index(v->currentIndex().row(), 0))); };
  clickRow(2);
  EXPECT_EQ(id(), "3");
  press(nbNext);
  EXPECT_EQ(id(), "4");
  press(nbPrior);
  press(nbPrior);
  EXPECT_EQ(id(), "2");
  press(nbSaveBookmark);
  press(nbFirst);
  EXPECT_EQ(id(), "1");
  EXPECT_FALSE(nav->Button(nbPrior)->isEnabled()) << "on the first row";
  press(nbGotoBookmark);
  EXPECT_EQ(id(), "2");
  press(nbLast);
  EXPECT_EQ(id(), "4");
  EXPECT_FALSE(nav->Button(nbNext)->isEnabled()) << "past the last row";
  // A row clicked is where the next step starts.
  clickRow(1);
  press(nbPrior);
  EXPECT_EQ(id(), "1");
}

// A click on a row, then a Shift+click on another, selects the rows between
// the two and no others, and Ctrl+Del deletes those rows alone.
TEST_F(GridTypingTest, AShiftClickSelectsFromTheClickedRow) {
  Exec(QStringLiteral("INSERT INTO kinds (id, nn) VALUES (3, 'c'), (4, 'd'), (5, 'e')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  v->setFocus();
  const auto at = [v](int row) { return v->visualRect(v->model()->index(row, 1)).center(); };
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(v->FocusedRecordIndex(), 2);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3));
  QCoreApplication::processEvents();
  QList<int> rows = v->SelectedRecordIndexes();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (QList<int>{2, 3}));
  // Ctrl+Del asks about those two and deletes them alone.
  TDialogLog dialogs;
  dialogs.Click(QStringLiteral("&Yes"));
  QTest::keyClick(v, Qt::Key_Delete, Qt::ControlModifier);
  WaitUntil([&] { return !dialogs.Shown.isEmpty(); });
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QLatin1String("(2)"))) << S(dialogs.Shown[0]);
  EXPECT_EQ(S(Rows(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id SEPARATOR ' ') FROM kinds"))
                  .value(0)),
            "1 2 5");
  EXPECT_EQ(S(Column(v, QStringLiteral("id"))), "1 2 5");
  Free(f);
}

// The Data bar's navigator offers no step beyond the first and the last
// record: on the last row reached by Next, by a click, after a filter and
// after the last row was deleted, Next and Last are off; on the first row
// First and Prior; both in a grid that holds every row and in one that
// reads rows as it shows them.
TEST_F(GridTypingTest, TheNavigatorOffersNoStepBeyondTheFirstOrLastRow) {
  Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (3, 7, 'c'), (4, 8, 'd')"));
  Exec(QStringLiteral("UPDATE kinds SET i = 8 WHERE id = 2"));
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "all rows" : "visible rows");
    Db->setProperty("LoadAllRowsMode", allRows);
    TMyDataFrame *f = TableFrame();
    ASSERT_EQ(f->IsLoadAllRowsMode(), allRows);
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
    ASSERT_NE(nav, nullptr);
    auto id = [&] { return S(v->CellText(v->model()->index(v->currentIndex().row(), 0))); };
    // The id of the focused row and which of First, Prior, Next and Last
    // can be pressed.
    auto state = [&] {
      QCoreApplication::processEvents();
      std::string s = id() + " ";
      for (int b : {nbFirst, nbPrior, nbNext, nbLast})
        s += nav->Button(b)->isEnabled() ? '1' : '0';
      return s;
    };
    auto press = [&](int button) {
      QTest::mouseClick(nav->Button(button), Qt::LeftButton);
      QCoreApplication::processEvents();
    };
    auto clickRow = [&](int row) {
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                        v->visualRect(v->model()->index(row, 1)).center());
      QCoreApplication::processEvents();
    };
    clickRow(0);
    EXPECT_EQ(state(), "1 0011");
    press(nbNext);
    EXPECT_EQ(state(), "2 1111");
    press(nbNext);
    press(nbNext);
    EXPECT_EQ(state(), "4 1100") << "Next onto the last row";
    press(nbPrior);
    EXPECT_EQ(state(), "3 1111");
    clickRow(3);
    EXPECT_EQ(state(), "4 1100") << "a click on the last row";
    clickRow(0);
    EXPECT_EQ(state(), "1 0011") << "a click on the first row";
    // Only the rows with i = 8 (ids 2 and 4).
    clickRow(1);
    ASSERT_EQ(id(), "2");
    v->SetFocusedItem(v->ItemOfField(QStringLiteral("i")));
    f->FrameAction(QStringLiteral("aQFilterEquals"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(v->FilteredRecordCount(), 2);
    press(nbFirst);
    EXPECT_EQ(state(), "2 0011") << "the first row of the filter";
    press(nbNext);
    EXPECT_EQ(state(), "4 1100") << "the last row of the filter";
    f->FrameAction(QStringLiteral("aDisableFilter"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(v->FilteredRecordCount(), 4);
    // The last row deleted: its prior row is the last one now.
    clickRow(3);
    ASSERT_EQ(id(), "4");
    {
      TDialogLog dialogs;
      dialogs.Answer(mrYes);
      press(nbDelete);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM kinds ORDER BY id")),
              QStringList({"1", "2", "3"}));
    EXPECT_EQ(state(), "3 1100") << "after the last row was deleted";
    Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (4, 8, 'd')"));
    Free(f);
  }
}

// A grid that filters and sorts the rows it holds: the navigator steps
// through the rows as the grid shows them, and its Next and Last are off
// on the last of them, First and Prior on the first.
TEST_F(GridTypingTest, TheNavigatorStepsThroughTheRowsAsTheGridFiltersAndSortsThem) {
  Exec(QStringLiteral("INSERT INTO kinds (id, i, nn) VALUES (3, 7, 'c'), (4, 8, 'd')"));
  Exec(QStringLiteral("UPDATE kinds SET i = 8 WHERE id = 2"));
  Db->setProperty("SQLFilter", false);
  TMyDataFrame *f = NewFrame();
  f->resize(1280, 500);
  f->SetSQL(QStringLiteral("SELECT id, i, nn FROM kinds"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_FALSE(f->IsSQLFilter());
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(v->GridMode());
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  auto id = [&] { return S(v->CellText(v->model()->index(v->currentIndex().row(), 0))); };
  // The focused row's id, the dataset's record's id, and which of First,
  // Prior, Next and Last can be pressed.
  auto state = [&] {
    QCoreApplication::processEvents();
    std::string s = id() + " " + S(f->qData()->FieldByName(QStringLiteral("id"))->AsString()) + " ";
    for (int b : {nbFirst, nbPrior, nbNext, nbLast})
      s += nav->Button(b)->isEnabled() ? '1' : '0';
    return s;
  };
  auto press = [&](int button) {
    QTest::mouseClick(nav->Button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  auto clickRow = [&](int row) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(row, 2)).center());
    QCoreApplication::processEvents();
  };
  // Only the rows with i = 8 (ids 2 and 4).
  clickRow(1);
  ASSERT_EQ(id(), "2");
  v->SetFocusedItem(v->ItemOfField(QStringLiteral("i")));
  f->FrameAction(QStringLiteral("aQFilterEquals"))->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(v->FilteredRecordCount(), 2);
  clickRow(0);
  EXPECT_EQ(state(), "2 2 0011");
  press(nbNext);
  EXPECT_EQ(state(), "4 4 1100") << "Next passes over the rows the filter hides";
  Shoot(f, QStringLiteral("navigator-last-filtered-row"));
  press(nbFirst);
  EXPECT_EQ(state(), "2 2 0011");
  press(nbLast);
  EXPECT_EQ(state(), "4 4 1100");
  f->FrameAction(QStringLiteral("aDisableFilter"))->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(v->FilteredRecordCount(), 4);
  // Sorted by i with a click on its header: ids 1, 3, 2, 4.
  QHeaderView *header = v->horizontalHeader();
  const int section = header->visualIndex(v->ItemOfField(QStringLiteral("i")));
  QTest::mouseClick(
      header->viewport(), Qt::LeftButton, {},
      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
             header->height() / 2));
  QCoreApplication::processEvents();
  ASSERT_EQ(S(Column(v, QStringLiteral("id"))), "1 3 2 4");
  clickRow(0);
  EXPECT_EQ(state(), "1 1 0011");
  press(nbNext);
  EXPECT_EQ(state(), "3 3 1111");
  press(nbNext);
  EXPECT_EQ(state(), "2 2 1111") << "Next goes on in the grid's order";
  press(nbNext);
  EXPECT_EQ(state(), "4 4 1100");
  press(nbPrior);
  EXPECT_EQ(state(), "2 2 1111");
  press(nbFirst);
  EXPECT_EQ(state(), "1 1 0011");
  Free(f);
}

// A group row's caption runs across the row over the cells beside the
// first one: no grid line or cell of the row cuts it, whether the row is
// selected or not.
TEST_F(GridTypingTest, AGroupRowsCaptionRunsAcrossTheRowUncut) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, 'blue', 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  QWidget *box = v->GroupByBoxWidget();
  ASSERT_NE(box, nullptr);
  QHeaderView *header = v->horizontalHeader();
  const int item = v->ItemOfField(QStringLiteral("e"));
  const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
  const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  ASSERT_EQ(v->GroupItems(), QList<int>({item}));
  // A narrow first column: each caption spans several columns.
  header->resizeSection(header->logicalIndex(0), 24);
  QCoreApplication::processEvents();
  TDataGridGroupModel *groups = v->GroupModel();
  // The colours along a line near the top of each group row, from the
  // first column to the end of the last one: one colour, the row's fill.
  const int right = header->sectionViewportPosition(header->logicalIndex(header->count() - 1)) +
                    header->sectionSize(header->logicalIndex(header->count() - 1)) - 2;
  auto colours = [&](int row) {
    const QImage image = v->viewport()->grab().toImage();
    const QRect rect = v->visualRect(v->model()->index(row, header->logicalIndex(0)));
    QSet<QRgb> seen;
    for (int x = rect.left(); x < right && x < image.width(); ++x)
      seen.insert(image.pixel(x, rect.top() + 1));
    return seen.size();
  };
  for (int row = 0; row < groups->rowCount(); ++row) {
    if (groups->RowKind(row) == TDataGridGroupModel::rkGroup) {
      EXPECT_EQ(colours(row), 1) << "group row " << row;
    }
  }
  // Clicked: the whole row selected.
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                    v->visualRect(v->model()->index(0, header->logicalIndex(3))).center());
  QCoreApplication::processEvents();
  ASSERT_EQ(groups->RowKind(v->currentIndex().row()), TDataGridGroupModel::rkGroup);
  EXPECT_EQ(colours(v->currentIndex().row()), 1) << "the selected group row";
  Shoot(f, QStringLiteral("grid-group-row-selected"));
}

// A group of NULLs reads in its group row as its records' cells show a
// NULL: the NULL text of the grid options.
TEST_F(GridTypingTest, AGroupOfNullsShowsTheNullTextOfTheOptions) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, NULL, 'd')"));
  for (const char *nullText : {"Null", "(nothing)"}) {
    SCOPED_TRACE(nullText);
    Settings.Grid()->SetNullText(QString::fromUtf8(nullText));
    TMyDataFrame *f = TableFrame();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    QWidget *box = v->GroupByBoxWidget();
    ASSERT_NE(box, nullptr);
    QHeaderView *header = v->horizontalHeader();
    const int item = v->ItemOfField(QStringLiteral("e"));
    const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                      header->height() / 2);
    const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(v->GroupItems(), QList<int>({item}));
    // The group rows as they are drawn and read, and the cells of e in the
    // records of the NULL group.
    TDataGridGroupModel *groups = v->GroupModel();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(v);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    ASSERT_NE(cells, nullptr);
    QStringList captions, read, nullCells;
    for (int row = 0; row < groups->rowCount(); ++row) {
      if (groups->RowKind(row) == TDataGridGroupModel::rkGroup) {
        captions << groups->index(row, 0).data().toString();
        QAccessibleInterface *cell = cells->cellAt(row, 0);
        read << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)"));
      } else if (groups->index(row, item).data(Qt::EditRole).isNull()) {
        nullCells << v->CellText(groups->index(row, item));
      }
    }
    const std::string null = "e : " + std::string(nullText);
    EXPECT_EQ(S(captions.join(QLatin1Char('|'))), null + "|e : red");
    EXPECT_EQ(S(read.join(QLatin1Char('|'))), S(captions.join(QLatin1Char('|'))));
    EXPECT_EQ(S(nullCells.join(QLatin1Char('|'))), std::string(nullText) + "|" + nullText);
    Shoot(f, QStringLiteral("grid-group-of-nulls"));
    Free(f);
  }
}

// Rows grouped with every group collapsed: the navigator still steps
// through the records in the grid's order, a focused group row standing
// before its group's first record, and a record reached in a collapsed
// group opens its group.
TEST_F(GridTypingTest, TheNavigatorStepsThroughCollapsedGroups) {
  Exec(QStringLiteral("INSERT INTO kinds (id, e, nn) VALUES (3, 'red', 'c'), (4, 'blue', 'd')"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  // Grouped by the ENUM with its header dropped on the group-by box: the
  // groups NULL (id 2), red (1, 3) and blue (4).
  QWidget *box = v->GroupByBoxWidget();
  ASSERT_NE(box, nullptr);
  QHeaderView *header = v->horizontalHeader();
  const int item = v->ItemOfField(QStringLiteral("e"));
  const QPoint from(header->sectionViewportPosition(item) + header->sectionSize(item) / 2,
                    header->height() / 2);
  const QPoint to = header->viewport()->mapFromGlobal(box->mapToGlobal(box->rect().center()));
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(header->viewport(), from - QPoint(0, header->height()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  ASSERT_EQ(v->GroupItems(), QList<int>({item}));
  TDataGridGroupModel *groups = v->GroupModel();
  // The dataset's record, the focused row's text (a group row's caption or
  // a record's id) and which of First, Prior, Next and Last can be pressed.
  auto state = [&] {
    QCoreApplication::processEvents();
    const QModelIndex current = v->currentIndex();
    std::string s = S(f->qData()->FieldByName(QStringLiteral("id"))->AsString()) + " ";
    if (!current.isValid())
      s += "-";
    else if (groups->RowKind(current.row()) == TDataGridGroupModel::rkGroup)
      s += S(groups->data(groups->index(current.row(), 0)).toString());
    else
      s += S(v->CellText(v->model()->index(current.row(), 0)));
    s += " ";
    for (int b : {nbFirst, nbPrior, nbNext, nbLast})
      s += nav->Button(b)->isEnabled() ? '1' : '0';
    return s;
  };
  auto collapseAll = [&] {
    f->FrameAction(QStringLiteral("aCollapseAll"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(groups->rowCount(), 3);
  };
  auto clickGroup = [&](const QString &caption) {
    for (int row = 0; row < groups->rowCount(); ++row)
      if (groups->data(groups->index(row, 0)).toString() == caption) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          v->visualRect(v->model()->index(row, 2)).center());
        QCoreApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no group " << S(caption);
  };
  auto press = [&](int button) {
    QTest::mouseClick(nav->Button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  collapseAll();
  EXPECT_EQ(state(), "2 - 0011") << "on the dataset's record, the first one";
  Shoot(f, QStringLiteral("navigator-collapsed-groups"));
  press(nbNext);
  EXPECT_EQ(state(), "1 1 1111") << "Next opens the red group";
  collapseAll();
  clickGroup(QStringLiteral("e : blue"));
  EXPECT_EQ(state(), "1 e : blue 1111");
  press(nbPrior);
  EXPECT_EQ(state(), "3 3 1111") << "the last record before the blue group";
  collapseAll();
  clickGroup(QStringLiteral("e : red"));
  EXPECT_EQ(state(), "3 e : red 1111");
  press(nbNext);
  EXPECT_EQ(state(), "1 1 1111") << "the red group's first record";
  collapseAll();
  clickGroup(QStringLiteral("e : blue"));
  press(nbLast);
  EXPECT_EQ(state(), "4 4 1100");
  collapseAll();
  clickGroup(QStringLiteral("e : Null"));
  EXPECT_EQ(state(), "4 e : Null 0011") << "nothing before the first group";
  press(nbNext);
  EXPECT_EQ(state(), "2 2 0011");
}

// A row added to a table without a key, whose values the server fills in
// in part (a default left to it, a computed column, an identity), is read
// back as the server stored it, so that a later edit finds it; when another
// row held the values written already, the new row cannot be told from it:
// an edit is refused rather than made to that other row.
TEST_F(GridTypingTest, ARowAddedToATableWithoutAKeyIsEditedOnlyWhereItCanBeFound) {
  struct Case {
    const char *name;
    const char *columns;  // beside a and t
    const char *before;   // the row there before (a, t)
    const char *computed; // a column the server fills in, as the new row shows it
    bool edited;          // the edit of the new row reaches it
    const char *after;    // a|t of every row, the older first
  } cases[] = {
      {"a computed column", "g INT AS (a * 2) VIRTUAL", "1, 'old'", "g", true, "1|old 7|new"},
      {"a default left to the server", "ts TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP", "1, 'old'",
       nullptr, true, "1|old 7|new"},
      {"an identity of a key that is not unique", "id INT AUTO_INCREMENT, KEY (id)", "1, 'old'",
       "id", true, "1|old 7|new"},
      // The row there before holds what the new row was given.
      {"a twin", "ts TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP", "7, NULL", nullptr, false,
       "7|- 7|-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Exec(QStringLiteral("DROP TABLE IF EXISTS nokey"));
    Exec(QStringLiteral("CREATE TABLE nokey (a INT, t VARCHAR(10), %1)")
             .arg(QLatin1String(c.columns)));
    Exec(QStringLiteral("INSERT INTO nokey (a, t) VALUES (%1)").arg(QLatin1String(c.before)));
    // The row there before holds no server value: NULL where it may.
    if (QLatin1String(c.columns).startsWith(QLatin1String("ts")))
      Exec(QStringLiteral("UPDATE nokey SET ts = NULL"));
    Db->Tables()->Refresh();
    TMyDataFrame *f = ShownFrameOf(QStringLiteral("nokey"));
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    TDialogLog dialogs;
    v->setFocus();
    v->SetFocusedRecordIndex(0);
    QTest::keyClick(v, Qt::Key_Insert);
    ASSERT_TRUE(v->IsInsertRowFocused());
    TypeIntoCell(v, QStringLiteral("a"), QStringLiteral("7"));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    PostWithCtrlEnter(v);
    ASSERT_EQ(v->DataSet()->State(), dsBrowse);
    ASSERT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
    const int row = v->FocusedRecordIndex();
    const std::string server =
        S(Rows(QStringLiteral("SELECT CONCAT_WS('|', a, IFNULL(t, '-')) FROM nokey")).join(' '));
    ASSERT_EQ(server, S(QStringLiteral("%1 7|-").arg(QLatin1String(c.edited ? "1|old" : "7|-"))));
    if (c.computed) {
      const QString stored =
          Rows(QStringLiteral("SELECT %1 FROM nokey WHERE a = 7").arg(QLatin1String(c.computed)))
              .value(0);
      EXPECT_EQ(S(v->CellText(v->model()->index(row, v->ItemOfField(QLatin1String(c.computed))))),
                S(stored));
    }
    // The new row's t, typed and posted; the warning about the table is
    // answered Yes.
    dialogs.Click(QStringLiteral("&Yes"));
    v->SetFocusedRecordIndex(row);
    TypeIntoCell(v, QStringLiteral("t"), QStringLiteral("new"));
    PostWithCtrlEnter(v);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(f);
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', a, IFNULL(t, '-')) "
                                    "ORDER BY t = 'new', t SEPARATOR ' ') FROM nokey"))
                    .value(0)),
              c.after);
    if (!c.edited) {
      EXPECT_TRUE(dialogs.Shown.join(QLatin1Char('\n'))
                      .contains(QLatin1String("Dataset has no key to make updates.")))
          << S(dialogs.Shown.join(QLatin1Char('\n')));
      v->CancelRecord();
    }
    Free(f);
  }
}

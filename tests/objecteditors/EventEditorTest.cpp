// The event editor against a scratch database whose server runs no event
// scheduler (one-time events stay): new events, schedules, renames and the
// refusal of a passed one-time schedule, read back by the mariadb client.

#include "objecteditors/EventViewF.h"

#include "objecteditors/EventRules.h"
#include "objecteditors/StoredObjF.h"
#include "objecteditors/serverobjects/MyDuplicateWizardF.h"

#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/PageControl.h"
#include "metadata/MySQLMetaObjects.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/TabWalk.h"
#include "tests/support/WindowShots.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

class EventEditorTest : public ObjEditorTest {
protected:
  QString EventRow(const QString &name) {
    return Client(
        QStringLiteral("SELECT EVENT_TYPE, INTERVAL_VALUE, INTERVAL_FIELD, ON_COMPLETION, "
                       "STATUS, EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
                       "EVENT_SCHEMA = DATABASE() AND EVENT_NAME = '%1'")
            .arg(name));
  }
};

} // namespace

TEST_F(EventEditorTest, ANewEventRunsOnceNowAndGoes) {
  TfmEventView *w = Track(NewEventEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edName()->text(), "new_event1");
  EXPECT_TRUE(w->rbAt()->isChecked());
  EXPECT_EQ(w->cpeAtTimestamp()->Text(), "CURRENT_TIMESTAMP");
  EXPECT_TRUE(w->cbEnabled()->isChecked());
  EXPECT_TRUE(w->cbNotPreserve()->isChecked());
  EXPECT_EQ(w->BodyFrame()->Text(), "BEGIN\r\n\r\nEND");
  EXPECT_FALSE(w->cbStarts()->isEnabled());
  w->BodyFrame()->SetText("BEGIN\r\n  DO 1;\r\nEND");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(EventRow("new_event1"),
            QString("ONE TIME\tNULL\tNULL\tNOT PRESERVE\tENABLED\tBEGIN\\n  DO 1;\\nEND"));
  w->show();
  Process();
  EXPECT_TRUE(ClippedTexts(w).isEmpty()) << ClippedTexts(w).join('\n').toStdString();
  Shoot(w, "event-editor");
}

TEST_F(EventEditorTest, EveryWithAClearedStartHasNoStarts) {
  TfmEventView *w = Track(NewEventEditor(Db));
  w->edName()->setText("ev");
  w->rbEvery()->click();
  EXPECT_FALSE(w->cpeAtTimestamp()->isEnabled());
  EXPECT_TRUE(w->cbStarts()->isEnabled());
  EXPECT_FALSE(w->cpeStart()->isEnabled());
  w->cbStarts()->setChecked(true);
  EXPECT_TRUE(w->cpeStart()->isEnabled());
  w->cpeStart()->SetText("'2030-01-01 00:00:00'");
  w->cbStarts()->setChecked(false);
  w->edEveryIntervalQuantity()->setText("2");
  w->cbEveryInterval()->setCurrentIndex(w->cbEveryInterval()->findText("DAY"));
  TMyEvent *draft = qobject_cast<TMyEvent *>(w->CreateNewObject());
  ASSERT_TRUE(w->ApplyFieldsToObject(draft));
  EXPECT_TRUE(draft->Script().contains("  ON SCHEDULE EVERY 2 DAY\n"))
      << draft->Script().toStdString();
  EXPECT_FALSE(draft->Script().contains("STARTS"));
  draft->Rollback();
  delete draft;
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_TRUE(EventRow("ev").startsWith("RECURRING\t2\tDAY\tNOT PRESERVE\tENABLED"))
      << EventRow("ev").toStdString();

  // A new name goes by RENAME TO.
  w->edName()->setText("ev2");
  w->cbEnabled()->setChecked(false);
  auto *stored = Db->Events()->FindByName("ev");
  ASSERT_TRUE(w->ApplyFieldsToObject(stored));
  EXPECT_TRUE(stored->Script().contains("\n  RENAME TO `ev2`\n  DISABLE"))
      << stored->Script().toStdString();
  stored->Rollback();
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(EventRow("ev"), "");
  EXPECT_TRUE(EventRow("ev2").contains("DISABLED"));
  EXPECT_EQ(w->ObjectName(), "ev2");
}

TEST_F(EventEditorTest, APassedOneTimeScheduleIsRefusedUnlessKept) {
  TfmEventView *w = Track(NewEventEditor(Db));
  w->edName()->setText("old");
  w->cpeAtTimestamp()->SetText("'2001-01-01 00:00:00'");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(w->Compile());
  EXPECT_EQ(Dialogs.Shown,
            QStringList({"Event execution time is in the past and ON COMPLETION NOT PRESERVE is "
                         "set."}));
  EXPECT_EQ(EventRow("old"), "");
  EXPECT_FALSE(w->IsEditMode());
  // Kept on completion, the event goes to the server.
  w->cbNotPreserve()->setChecked(false);
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_TRUE(EventRow("old").startsWith("ONE TIME\tNULL\tNULL\tPRESERVE"));
  // A loaded moment shows in the quoted form the calendar reads.
  EXPECT_EQ(w->cpeAtTimestamp()->Text(), "'2001-01-01 00:00:00'");
}

TEST_F(EventEditorTest, APassedMomentIsJudgedByTheServersClock) {
  // The session's time zone puts the server's clock ten hours away from this
  // computer's: two hours ahead here is passed there, and two hours ago here
  // is still to come there.
  const int local = int(QDateTime::currentDateTime().offsetFromUtc() / 60);
  auto zone = [](int minutes) {
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? '-' : '+')
        .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
  };
  const struct {
    int ServerAhead; // minutes
    int AtFromNow;   // minutes, by this computer's clock
    bool Refused;
  } cases[] = {{600, 120, true}, {-600, -120, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ServerAhead);
    Db->ExecQuery(QStringLiteral("SET time_zone = '%1'").arg(zone(local + c.ServerAhead)));
    const QString name = QStringLiteral("ev%1").arg(c.Refused ? "passed" : "coming");
    TfmEventView *w = Track(NewEventEditor(Db));
    w->edName()->setText(name);
    w->cpeAtTimestamp()->SetText(
        FormatEventTime(QDateTime::currentDateTime().addSecs(c.AtFromNow * 60)));
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrOk};
    EXPECT_EQ(w->Compile(), !c.Refused) << Shown().toStdString();
    EXPECT_EQ(Dialogs.Shown.size(), c.Refused ? 1 : 0);
    // The server keeps the one it thinks is still to come.
    EXPECT_EQ(EventRow(name).isEmpty(), c.Refused) << EventRow(name).toStdString();
  }
  Db->ExecQuery(QStringLiteral("SET time_zone = SYSTEM"));
}

TEST_F(EventEditorTest, TheCalendarStartsAtTheBoxMoment) {
  TfmEventView *w = Track(NewEventEditor(Db));
  w->cpeAtTimestamp()->SetText("'2031-05-06 07:08:09'");
  w->PrepareCalendar(0);
  ASSERT_TRUE(w->EventCalendar());
  EXPECT_EQ(w->EventCalendar()->Moment(), QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
  w->cpeAtTimestamp()->SetText("tomorrow");
  w->PrepareCalendar(0);
  EXPECT_EQ(w->EventCalendar()->Moment().date(), QDate::currentDate());
  w->EventCalendar()->SetMoment(QDateTime(QDate(2032, 1, 2), QTime(3, 4, 5)));
  w->EventCalendar()->OnConfirm(w->EventCalendar()->Moment());
  EXPECT_EQ(w->cpeAtTimestamp()->Text(), "'2032-01-02 03:04:05'");
  // The drop-down shows it.
  w->show();
  w->cpeStart()->setEnabled(true);
  w->cpeStart()->ButtonClick(1);
  Process();
  EXPECT_TRUE(w->paCalendar()->isVisible());
  Shoot(w->cpeStart()->PopupWindow(), "event-calendar");
  w->cpeStart()->ClosePopup();
}

// An event that the server keeps disabled on the slave shows so in the
// Enabled box (partly checked, with the words beside it) and keeps that
// status through a change of its comment; clicks on the box make it enabled,
// disabled and, once more, disabled on the slave again.
TEST_F(EventEditorTest, AnEventDisabledOnTheSlaveKeepsThatStatusUnlessTheBoxIsClicked) {
  const struct {
    int Clicks;
    const char *Status; // as the server shows it
    const char *Clause; // in SHOW CREATE EVENT
  } cases[] = {{0, "SLAVESIDE_DISABLED", " DISABLE ON SLAVE "},
               {1, "ENABLED", " ENABLE "},
               {2, "DISABLED", " DISABLE "},
               {3, "SLAVESIDE_DISABLED", " DISABLE ON SLAVE "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Clicks);
    ASSERT_EQ(Scratch->Exec("DROP EVENT IF EXISTS on_slave;"
                            "CREATE EVENT on_slave ON SCHEDULE EVERY 1 DAY STARTS "
                            "'2030-01-01 10:00:00' DISABLE ON SLAVE DO SELECT 1"),
              "");
    Db->Events()->Refresh();
    TfmEventView *w = Track(ShowEventEditor("on_slave", Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->resize(900, 600);
    w->show();
    Process();
    EXPECT_EQ(w->cbEnabled()->checkState(), Qt::PartiallyChecked);
    auto *state = w->findChild<QLabel *>("laEnabledState");
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->text(), "(disabled on slave)");
    if (c.Clicks == 0)
      Shoot(w, "event-disabled-on-slave");
    for (int i = 0; i < c.Clicks; ++i)
      QTest::mouseClick(w->cbEnabled(), Qt::LeftButton);
    EXPECT_EQ(state->isVisible(), std::string_view(c.Clause) == " DISABLE ON SLAVE ");
    w->mmDesc()->setPlainText(QStringLiteral("comment %1").arg(c.Clicks));
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    Process();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(
        Client("SELECT CONCAT_WS(' / ', STATUS, EVENT_COMMENT) FROM information_schema.EVENTS "
               "WHERE EVENT_SCHEMA = DATABASE() AND EVENT_NAME = 'on_slave'"),
        QStringLiteral("%1 / comment %2").arg(c.Status).arg(c.Clicks));
    const QString create = Client("SHOW CREATE EVENT on_slave").section('\t', 3, 3);
    EXPECT_TRUE(create.contains(c.Clause)) << create.toStdString();
    w->Free();
    Process();
  }
}

// Tab walks the editor as it reads: the name, the definer, the schedule row
// by row (each time box right after the box that turns it on), the options
// and last the definition, which keeps Tab for itself.
TEST_F(EventEditorTest, TabWalksTheEditorFromTopToBottom) {
  TfmEventView *w = Track(NewEventEditor(Db));
  ASSERT_TRUE(w);
  w->resize(800, 600);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const struct {
    bool Every;
    const char *Walk;
  } cases[] = {
      {false, "edName cbDefiner rbAt cpeAtTimestamp edAtIntervalQuantity cbAtInterval cbEnabled "
              "cbNotPreserve smmEdit"},
      // Every: Tab comes into the schedule at the checked button, not at
      // At where the focus was last, and then takes its rows in turn
      {true, "edName cbDefiner rbEvery edEveryIntervalQuantity cbEveryInterval cbStarts cpeStart "
             "cbEnds cpeEnd cbEnabled cbNotPreserve smmEdit"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Walk);
    if (c.Every) {
      w->rbEvery()->click();
      w->cbStarts()->setChecked(true);
      w->cbEnds()->setChecked(true);
    }
    const QList<QWidget *> walk = tessaly::test::TabChain(w->edName());
    EXPECT_EQ(tessaly::test::TabNames(walk).join(' ').toStdString(), c.Walk);
    QWidget *page = w->edName()->parentWidget();
    EXPECT_EQ(tessaly::test::TabUnreached(page, walk).join(", ").toStdString(), "");
  }
}

// A screen reader names each box of the schedule by the text in front of
// its row, not the quantity boxes both by the group's title.
TEST_F(EventEditorTest, TheScheduleBoxesAreNamedByTheirRows) {
  TfmEventView *w = Track(NewEventEditor(Db));
  ASSERT_TRUE(w);
  w->show();
  const struct {
    const char *Box;
    const char *Name;
  } cases[] = {{"cpeAtTimestamp", "At"},
               {"edAtIntervalQuantity", "Interval"},
               {"edEveryIntervalQuantity", "Every"},
               {"cpeStart", "Starts"},
               {"cpeEnd", "Ends"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Box);
    auto *box = w->findChild<QWidget *>(QLatin1String(c.Box));
    ASSERT_NE(box, nullptr);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), c.Name);
  }
}

// An event made in a session of another time zone: its copy (Duplicate
// Object) has its moments, and so has the event after only its body was
// changed in the editor. The server gives each CREATE or ALTER EVENT the
// session's zone and reads the clock times written in it.
TEST_F(EventEditorTest, AnEventOfAnotherTimeZoneKeepsItsMomentsInACopyAndThroughAnEdit) {
  ASSERT_EQ(Scratch->Exec("SET time_zone = '+05:00';"
                          "CREATE EVENT every_day ON SCHEDULE EVERY 1 DAY STARTS "
                          "'2030-01-01 10:00:00' ENDS '2031-01-01 10:00:00' DISABLE DO SELECT 1;"
                          "CREATE EVENT once ON SCHEDULE AT '2030-06-01 08:00:00' ON COMPLETION "
                          "PRESERVE DO SELECT 2"),
            "");
  auto moments = [&](const QString &database, const QString &name) {
    return ClientOn(Sandbox, database,
                    "SELECT CONCAT_WS(' / ', CONVERT_TZ(STARTS, TIME_ZONE, '+00:00'), "
                    "CONVERT_TZ(ENDS, TIME_ZONE, '+00:00'), CONVERT_TZ(EXECUTE_AT, TIME_ZONE, "
                    "'+00:00'), EVENT_DEFINITION) FROM information_schema.EVENTS WHERE "
                    "EVENT_SCHEMA = DATABASE() AND EVENT_NAME = '" +
                        name + "'");
  };
  ASSERT_EQ(moments(Scratch->Name(), "every_day"),
            "2030-01-01 05:00:00 / 2031-01-01 05:00:00 / SELECT 1");
  ASSERT_EQ(moments(Scratch->Name(), "once"), "2030-06-01 03:00:00 / SELECT 2");
  Db->Events()->Refresh();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  HostList().SetAllDatabases(Repository().Databases());
  for (const QString name : {"every_day", "once"}) {
    SCOPED_TRACE(name.toStdString());
    TfmMyDuplicateWizard w;
    w.Prepare(Db, 85, other, name);
    for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
      w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    w.cbCloseWizard()->setChecked(false);
    w.aReady()->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !w.Running(); }, 60000));
    Process();
    EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    EXPECT_EQ(moments(scratch2->Name(), name), moments(Scratch->Name(), name));
  }
  for (const QString name : {"every_day", "once"}) {
    SCOPED_TRACE(name.toStdString());
    TfmEventView *w = Track(ShowEventEditor(name, Db));
    ASSERT_TRUE(w);
    w->BodyFrame()->SetText("SELECT 3");
    ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  }
  EXPECT_EQ(moments(Scratch->Name(), "every_day"),
            "2030-01-01 05:00:00 / 2031-01-01 05:00:00 / SELECT 3");
  EXPECT_EQ(moments(Scratch->Name(), "once"), "2030-06-01 03:00:00 / SELECT 3");
  // the session's own zone is back after the edit
  EXPECT_EQ(Db->ReadRows("SELECT @@SESSION.time_zone").Rows.value(0).value(0), "SYSTEM");

  HostList().Clear();
  HostList().SetAllDatabases(nullptr);
  other->Disconnect();
}

// An event whose schedule has passed stays enabled through a change of its
// body alone: the server disables such an event when an ALTER gives it its
// schedule again, so the unchanged schedule is not sent.
TEST_F(EventEditorTest, AChangedBodyLeavesAPassedScheduleAndTheEventEnabled) {
  const struct {
    const char *Schedule;
  } cases[] = {{"AT '2026-01-01 00:00:00'"},
               {"EVERY 1 DAY STARTS '2025-01-01 00:00:00' ENDS '2026-01-01 00:00:00'"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Schedule);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP EVENT IF EXISTS passed; CREATE EVENT passed ON "
                                           "SCHEDULE %1 ON COMPLETION PRESERVE DO SELECT 1; "
                                           "ALTER EVENT passed ENABLE")
                                .arg(QLatin1String(c.Schedule))),
              "");
    const QString row = QStringLiteral(
        "SELECT CONCAT_WS(' / ', STATUS, IFNULL(EXECUTE_AT, '-'), IFNULL(STARTS, '-'), "
        "IFNULL(ENDS, '-'), EVENT_DEFINITION) FROM information_schema.EVENTS WHERE "
        "EVENT_SCHEMA = DATABASE() AND EVENT_NAME = 'passed'");
    const QString before = Client(row);
    ASSERT_TRUE(before.startsWith("ENABLED / ")) << before.toStdString();
    Db->Events()->Refresh();
    TfmEventView *w = Track(ShowEventEditor("passed", Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->show();
    Process();
    ASSERT_TRUE(w->cbEnabled()->isChecked());
    w->BodyFrame()->SetText("SELECT 2");
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    Process();
    EXPECT_EQ(Shown(), "");
    QString after = before;
    after.replace(QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2"));
    EXPECT_EQ(Client(row).toStdString(), after.toStdString());
    w->Free();
    Process();
  }
}

// The server keeps an event's ENDS through an ALTER whose schedule has none:
// an end cleared in the editor goes away, with or without a new name, and the
// rest of the event stays as it was.
TEST_F(EventEditorTest, AClearedEndLeavesTheEventWithoutAnEnd) {
  const struct {
    const char *NewName; // empty: the name stays
  } cases[] = {{""}, {"with_end2"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.NewName);
    ASSERT_EQ(Scratch->Exec("DROP EVENT IF EXISTS with_end; DROP EVENT IF EXISTS with_end2;"
                            "CREATE EVENT with_end ON SCHEDULE EVERY 2 HOUR STARTS "
                            "'2031-01-01 00:00:00' ENDS '2032-06-30 12:00:00' ON COMPLETION "
                            "PRESERVE DISABLE COMMENT 'it''s kept' DO SELECT 1"),
              "");
    Db->Events()->Refresh();
    TfmEventView *w = Track(ShowEventEditor("with_end", Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->resize(900, 600);
    w->show();
    Process();
    ASSERT_TRUE(w->cbEnds()->isChecked());
    QTest::mouseClick(w->cbEnds(), Qt::LeftButton);
    EXPECT_FALSE(w->cpeEnd()->isEnabled());
    const QString name = *c.NewName ? QString(c.NewName) : QStringLiteral("with_end");
    w->edName()->setText(name);
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    Process();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(
        Client(QStringLiteral("SELECT CONCAT_WS(' / ', INTERVAL_VALUE, INTERVAL_FIELD, STARTS, "
                              "IFNULL(ENDS, 'no end'), ON_COMPLETION, STATUS, EVENT_COMMENT, "
                              "EVENT_DEFINITION) FROM information_schema.EVENTS WHERE "
                              "EVENT_SCHEMA = DATABASE() AND EVENT_NAME = '%1'")
                   .arg(name)),
        QString("2 / HOUR / 2031-01-01 00:00:00 / no end / PRESERVE / DISABLED / it's kept / "
                "SELECT 1"));
    EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.EVENTS WHERE "
                     "EVENT_SCHEMA = DATABASE() AND EVENT_NAME LIKE 'with\\_end%'"),
              QString("1"));
    EXPECT_EQ(w->ObjectName(), name);
    w->Free();
    Process();
  }
}

// The body of an event is kept as it was written through an edit of its
// comment: its comment lines, a doubled backslash and a line break in a
// string. The server's EVENT_DEFINITION prints such a body with a single
// backslash and "\n" in the string; the editor showed that, and the ALTER of
// the comment stored it, a backslash fewer at each edit.
TEST_F(EventEditorTest, AChangedCommentKeepsTheBodyAsItWasWritten) {
  const QString body = "BEGIN\n  -- counts the runs\n  SET @s = 'a \\\\ b\nc';\nEND";
  // the mariadb client's batch form of that body
  const QString stored = "BEGIN\\n  -- counts the runs\\n  SET @s = 'a \\\\\\\\ b\\nc';\\nEND";
  const struct { bool MadeInTheEditor; } cases[] = {{false}, {true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.MadeInTheEditor);
    ASSERT_EQ(Scratch->Exec("DROP EVENT IF EXISTS counted"), "");
    TfmEventView *w = nullptr;
    if (c.MadeInTheEditor) {
      w = Track(NewEventEditor(Db));
      ASSERT_TRUE(w);
      w->edName()->setText("counted");
      w->cbNotPreserve()->setChecked(false);
      w->BodyFrame()->SetText(body);
    } else {
      ASSERT_EQ(Scratch->Exec("CREATE EVENT counted ON SCHEDULE EVERY 1 DAY STARTS "
                              "'2031-01-01 00:00:00' DISABLE DO " +
                              body),
                "");
      Db->Events()->Refresh();
      w = Track(ShowEventEditor("counted", Db));
      ASSERT_TRUE(w) << Shown().toStdString();
    }
    w->resize(900, 600);
    w->show();
    Process();
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    if (c.MadeInTheEditor) {
      compile->trigger();
      Process();
      ASSERT_EQ(Shown(), "");
    }
    EXPECT_EQ(w->BodyFrame()->Text().toStdString(), body.toStdString());
    w->mmDesc()->setPlainText("runs daily");
    compile->trigger();
    Process();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Client("SELECT CONCAT_WS(' / ', comment, body) FROM mysql.event WHERE "
                     "db = DATABASE() AND name = 'counted'")
                  .toStdString(),
              ("runs daily / " + stored).toStdString());
    EXPECT_EQ(w->BodyFrame()->Text().toStdString(), body.toStdString());
    w->Free();
    Process();
  }
}

// A one-time event made in a session of another time zone has its moment in
// that zone: whether it has passed is judged by the server's clock in the
// event's zone. An event due in an hour, made ten hours behind this session,
// read as ten hours ago, and a change of its body was refused as passed; a
// moment half an hour ago in the event's zone is refused however far ahead
// the session's clock is.
TEST_F(EventEditorTest, AMomentOfAnEventOfAnotherTimeZoneIsJudgedInThatZone) {
  const struct {
    const char *Zone;
    int AtFromNow; // minutes by the event zone's clock; 0: the moment stays
    bool Refused;
  } cases[] = {{"-10:00", 0, false}, {"+10:00", 0, false}, {"-10:00", -30, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Zone) + " " + std::to_string(c.AtFromNow));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP EVENT IF EXISTS later; SET time_zone = '%1'; "
                                           "CREATE EVENT later ON SCHEDULE AT CURRENT_TIMESTAMP + "
                                           "INTERVAL 1 HOUR DO SELECT 1")
                                .arg(c.Zone)),
              "");
    Db->Events()->Refresh();
    TfmEventView *w = Track(ShowEventEditor("later", Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    ASSERT_TRUE(w->rbAt()->isChecked());
    ASSERT_TRUE(w->cbNotPreserve()->isChecked());
    if (c.AtFromNow != 0)
      w->cpeAtTimestamp()->SetText(
          "'" +
          Client(QStringLiteral("SELECT CONVERT_TZ(NOW(), @@SESSION.time_zone, '%1') + "
                                "INTERVAL %2 MINUTE")
                     .arg(c.Zone)
                     .arg(c.AtFromNow)) +
          "'");
    w->BodyFrame()->SetText("SELECT 2");
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrOk};
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    Process();
    EXPECT_EQ(Shown().toStdString(),
              c.Refused ? "Event execution time is in the past and ON COMPLETION NOT PRESERVE "
                          "is set."
                        : "");
    EXPECT_EQ(Client("SELECT CONCAT_WS(' / ', TIME_ZONE, EVENT_DEFINITION) FROM "
                     "information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() AND "
                     "EVENT_NAME = 'later'")
                  .toStdString(),
              QStringLiteral("%1 / SELECT %2").arg(c.Zone).arg(c.Refused ? 1 : 2).toStdString());
    w->Free();
    Process();
  }
}

// Compile of a body the server refuses puts the caret where its message
// points in the body, below the schedule and options that head the
// statement, for a new event, a changed one and a renamed one; the event on
// the server stays as it was.
TEST_F(EventEditorTest, ARefusedBodyPutsTheCaretOnTheLineTheServerNamed) {
  ASSERT_EQ(Scratch->Exec("CREATE EVENT e ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' "
                          "ON COMPLETION PRESERVE DISABLE COMMENT 'two\\nlines' DO SET @a = 1"),
            "");
  const struct {
    const char *Name; // nullptr: a new event
    const char *NewName;
    const char *Body;
    int Line, Column; // where the server's quoted text starts, from 0
  } cases[] = {
      {nullptr, "e_new", "BEGIN\r\n  SET @a = 1;\r\n  SET @b = ;\r\nEND", 2, 11},
      {"e", nullptr, "BEGIN\r\n  SET @b = ;\r\nEND;", 1, 11},
      {"e", "e `é`", "\r\nBEGIN\r\n\r\n  SET @b = ;\r\nEND", 3, 11},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Body);
    TfmEventView *w = Track(c.Name ? ShowEventEditor(c.Name, Db) : NewEventEditor(Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->show();
    if (c.NewName)
      w->edName()->setText(c.NewName);
    w->BodyFrame()->SetText(c.Body);
    TSQLUniMemo *memo = w->BodyFrame()->smmEdit();
    memo->SetCaretXY(0, 0);
    w->UpdateActions();
    QToolButton *compile = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aCompile());
    ASSERT_NE(compile, nullptr);
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrOk};
    QTest::mouseClick(compile, Qt::LeftButton);
    Process();
    ASSERT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Dialogs.Shown.at(0).contains("syntax")) << Shown().toStdString();
    EXPECT_EQ(memo->ErrorLine(), c.Line);
    EXPECT_EQ(memo->SelLine(), c.Line);
    EXPECT_EQ(memo->SelCol(), c.Column);
    EXPECT_EQ(w->BodyFrame()->Text(), c.Body);
    Shoot(w, "event-error-line");
    w->Free();
    Process();
  }
  EXPECT_EQ(Client("SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE "
                   "EVENT_SCHEMA = DATABASE()"),
            "e\tSET @a = 1");
}

// A one-time event that is not preserved may run at once, and the server's
// scheduler drops it before its compile reads it back (these tests' server
// runs no scheduler: the drop stands in for it). The window says that the
// event ran and closes; it said the event was not found, "deleted or
// renamed from outside".
TEST_F(EventEditorTest, AnEventTheSchedulerRanAndDroppedAtOnceIsSaidToHaveRun) {
  ASSERT_EQ(Scratch->Exec("CREATE EVENT `later é` ON SCHEDULE AT '2030-01-01 00:00:00' ON "
                          "COMPLETION PRESERVE DO SET @a = 1"),
            "");
  const struct {
    const char *Name; // nullptr: a new event
    const char *Ran;
  } cases[] = {{nullptr, "now é"}, {"later é", "later é"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Ran);
    QPointer<TfmEventView> w = Track(c.Name ? ShowEventEditor(c.Name, Db) : NewEventEditor(Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->show();
    if (c.Name) {
      w->cpeAtTimestamp()->SetText("CURRENT_TIMESTAMP");
      w->cbNotPreserve()->setChecked(true);
    } else {
      w->edName()->setText(c.Ran);
    }
    SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
      batch.ExecuteBatch(sql);
      EXPECT_EQ(Scratch->Exec(QStringLiteral("DROP EVENT `%1`").arg(c.Ran)), "");
    });
    Dialogs.Shown.clear();
    w->aCompile()->trigger();
    SetDDLExecutionHook({});
    Process();
    EXPECT_EQ(Shown().toStdString(),
              QStringLiteral("Scheduled Event '%1' has already run, and the server dropped it: "
                             "it is not preserved on completion.")
                  .arg(c.Ran)
                  .toStdString());
    EXPECT_TRUE(WaitUntil([&] { return w.isNull() || !w->isVisible(); }));
  }
}

// On a session under ANSI_QUOTES the server writes an event's head with its
// names in double quotes and its body as it was written. An event made under
// another mode with a text in double quotes and one made under ANSI_QUOTES
// with names in them show their bodies whole and take a new name, body and
// description by Compile, read through either metadata path; each stays
// under the mode it was made under.
TEST_F(EventEditorTest, EventsWithDoubleQuotesCompileOnASessionUnderAnsiQuotes) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE t (a INT, b VARCHAR(20));"
                    "CREATE EVENT e_text ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01' DISABLE "
                    "DO INSERT INTO t VALUES (1, \"ev \"\"q\"\"\");"
                    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');"
                    "CREATE EVENT \"e \"\"a\"\"\" ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01' "
                    "DISABLE DO INSERT INTO \"t\" VALUES (2, 'x \"y\"')"),
      "");
  const struct {
    const char *Name;
    bool Ansi;
    const char *Body, *NewBody;
  } cases[] = {
      {"e_text", false, "INSERT INTO t VALUES (1, \"ev \"\"q\"\"\")",
       "INSERT INTO t VALUES (10, \"ev \"\"q\"\"\")"},
      {"e \"a\"", true, "INSERT INTO \"t\" VALUES (2, 'x \"y\"')",
       "INSERT INTO \"t\" VALUES (20, 'x \"y\"')"},
  };
  for (bool useIS : {false, true}) {
    Db->SetUseIStoRefreshMetadata(useIS);
    Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    Db->Events()->RefreshNames();
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (useIS ? " (information schema)" : " (SHOW)"));
      // the first pass renames the event and puts the new body in, the
      // second puts the old name and body back
      const QString renamed = QString(c.Name) + QStringLiteral(" \"r\"");
      const QString name = useIS ? renamed : QString(c.Name);
      const QString newName = useIS ? QString(c.Name) : renamed;
      const char *shown = useIS ? c.NewBody : c.Body;
      const char *next = useIS ? c.Body : c.NewBody;
      TfmEventView *w = Track(ShowEventEditor(name, Db));
      ASSERT_TRUE(w) << Shown().toStdString();
      EXPECT_EQ(w->BodyFrame()->Text().toStdString(), shown);
      EXPECT_EQ(w->cbDefiner()->currentText(), Client("SELECT CURRENT_USER()"));
      w->edName()->setText(newName);
      w->BodyFrame()->SetText(next);
      const QString comment = QStringLiteral("n \"c\" it's %1").arg(useIS ? 2 : 1);
      w->mmDesc()->setPlainText(comment);
      w->aCompile()->trigger();
      Process();
      EXPECT_EQ(Shown(), "");
      EXPECT_EQ(Client(QStringLiteral("SELECT EVENT_DEFINITION, EVENT_COMMENT, "
                                      "FIND_IN_SET('ANSI_QUOTES', SQL_MODE) > 0, STATUS FROM "
                                      "information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() "
                                      "AND EVENT_NAME = '%1'")
                           .arg(newName))
                    .toStdString(),
                (QString(next) + '\t' + comment + '\t' + (c.Ansi ? "1" : "0") + "\tDISABLED")
                    .toStdString());
      w->Free();
      Process();
    }
  }
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
                   "DATABASE()"),
            "2");
}

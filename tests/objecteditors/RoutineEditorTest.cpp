// The procedure and function editors and their parameter dialogs against a
// scratch database: what they create and change is read back by the mariadb
// client, runs show their messages, and a refused change keeps both the
// editor's text and the old routine.

#include "objecteditors/CreateFromTableF.h"
#include "objecteditors/EditFuncParamF.h"
#include "objecteditors/EventViewF.h"
#include "objecteditors/EditProcParamF.h"
#include "objecteditors/EditReturnParamF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/RoutineRules.h"
#include "objecteditors/ValuesEditorF.h"
#include "objecteditors/ValuesFm.h"
#include "objecteditors/VViewF.h"

#include "editor/SQLUniMemo.h"
#include "frames/DDLFrame.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "frames/EditFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"
#include "shell/WindowMessages.h"
#include "sqlwindows/InputFuncParamsF.h"
#include "sqlwindows/MySQLEditorF.h"
#include "tests/support/WaitUntil.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MenuPath.h"
#include "tests/support/StatementWaitWatch.h"
#include "tests/support/WindowShots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <deque>

namespace {

TMyParameter Param(TMyParamType direction, const QString &name, TMyFieldType type, int size = -1) {
  TMyParameter p;
  p.ParamType = direction;
  p.Name = name;
  p.DataType = type;
  p.DataSize = size;
  return p;
}

// Records the messages a visual designer window would receive.
class TDesignerWindow : public QObject {
public:
  QList<QPair<qintptr, QString>> Created;

protected:
  bool event(QEvent *event) override {
    if (!TWindowMessageEvent::Is(event, TfmDBDependObj::wmDesignerObjectCreated))
      return QObject::event(event);
    auto *message = static_cast<TWindowMessageEvent *>(event);
    Created.append({message->WParam(), message->Data().toString()});
    event->accept();
    return true;
  }
};

class RoutineEditorTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    if (HasFatalFailure())
      return;
    SavedPrompt = TfmProcedureView::RoutineParamsPrompt();
    SavedFuncPrompt = TfmFunctionView::RoutineParamsPrompt();
  }
  void TearDown() override {
    TfmProcedureView::RoutineParamsPrompt() = SavedPrompt;
    TfmFunctionView::RoutineParamsPrompt() = SavedFuncPrompt;
    ObjEditorTest::TearDown();
  }
  // The value prompt types the given values by parameter name and counts
  // the times it was asked.
  void TypeValues(const QMap<QString, QVariant> &values) {
    auto prompt = [this, values](const TMyParameters &, TParams &params, TMyDatabase *,
                                 const QString &) {
      ++Prompts;
      for (int i = 0; i < params.Count(); ++i) {
        LastOffered[params.Items(i)->Name()] = params.Items(i)->Value();
        if (values.contains(params.Items(i)->Name()))
          params.Items(i)->SetValue(values.value(params.Items(i)->Name()));
      }
      return true;
    };
    TfmProcedureView::RoutineParamsPrompt() = prompt;
    TfmFunctionView::RoutineParamsPrompt() = prompt;
  }
  QString Message(TfmStoredObj *w) const { return w->mmMessage()->toPlainText(); }
  QString Parameters(const QString &routine) {
    return Client(QStringLiteral("SELECT PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER FROM "
                                 "information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = DATABASE() "
                                 "AND SPECIFIC_NAME = '%1' AND ORDINAL_POSITION > 0 ORDER BY "
                                 "ORDINAL_POSITION")
                      .arg(routine));
  }
  // A new procedure editor filled by its Create from table chooser with the
  // given table and operation.
  TfmProcedureView *FromTableByChooser(const QString &table, int operation) {
    TfmProcedureView *w = Track(NewProcedureEditor(Db));
    if (!w)
      return nullptr;
    Dialogs.Special = [&](QDialog *d) {
      auto *chooser = qobject_cast<TfmCreateFromTable *>(d);
      if (!chooser)
        return false;
      chooser->SetTable(Db->Tables()->FindByName(table));
      chooser->Operations()->button(operation)->click();
      QMetaObject::invokeMethod(
          chooser, [chooser] { chooser->done(mrOk); }, Qt::QueuedConnection);
      return true;
    };
    w->aCreateFromTable()->trigger();
    Process();
    Dialogs.Special = {};
    return w;
  }
  QString Routine(const QString &name, const QString &columns) {
    return Client(QStringLiteral("SELECT %1 FROM information_schema.ROUTINES WHERE "
                                 "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '%2'")
                      .arg(columns, name));
  }

  TRoutineParamsPrompt SavedPrompt, SavedFuncPrompt;
  int Prompts = 0;
  QMap<QString, QVariant> LastOffered;
};

} // namespace

TEST_F(RoutineEditorTest, AProcedureWithEveryDirectionIsCreatedAndRuns) {
  TfmProcedureView *w = Track(NewProcedureEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edName()->text(), "new_proc1");
  EXPECT_EQ(w->DefinitionFm()->Text(), "BEGIN\r\n\r\nEND");
  EXPECT_TRUE(w->rbNotDeterministic()->isChecked());
  EXPECT_TRUE(w->aCreateFromTable()->isVisible());
  w->edName()->setText("p1");
  TMyParameters params;
  params.Add()->Assign(Param(myptIn, "a", myftInteger));
  params.Add()->Assign(Param(myptOut, "b", myftVarChar, 10));
  params.Add()->Assign(Param(myptInOut, "c", myftInteger));
  w->SetListParams(params);
  w->DefinitionFm()->SetText("BEGIN\r\n  SET b = CONCAT('x', a);\r\n  SET c = c + a;\r\nEND;\r\n");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Parameters("p1"), "IN\ta\tint(11)\nOUT\tb\tvarchar(10)\nINOUT\tc\tint(11)");
  EXPECT_TRUE(w->IsEditMode());
  EXPECT_FALSE(w->aCreateFromTable()->isVisible());

  TypeValues({{"a", 2}, {"c", 10}});
  w->ExecuteRoutine();
  EXPECT_EQ(Prompts, 1);
  ASSERT_TRUE(w->MessagePanelShown());
  EXPECT_FALSE(w->ErrorImage()->isVisibleTo(w));
  EXPECT_TRUE(Message(w).startsWith("Executed OK (")) << Message(w).toStdString();
  EXPECT_TRUE(Message(w).endsWith(")\n  @b = 'x2'\n  @c = 12")) << Message(w).toStdString();
  // A second run offers what was typed before.
  TypeValues({});
  w->ExecuteRoutine();
  EXPECT_EQ(LastOffered.value("a").toInt(), 2);
  EXPECT_EQ(LastOffered.value("c").toInt(), 10);
  EXPECT_TRUE(Message(w).endsWith("@c = 12")) << Message(w).toStdString();
  w->show();
  Process();
  Shoot(w, "procedure-editor");
}

TEST_F(RoutineEditorTest, RunsAskThroughTheRoutineDialogAndItsHistory) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_hist(IN a INT, INOUT c INT) SET c = c + a"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_hist", Db));
  ASSERT_TRUE(w);
  CreateMyParamHistory();
  QStringList offered;
  // The dialog as the user fills it: what it offers is noted, then a and c
  // are typed (on the first run only) and OK is pressed.
  SetDialogRunHook([&](QDialog *dialog) {
    auto *form = qobject_cast<TfmInputProcParams *>(dialog);
    ASSERT_TRUE(form) << dialog->metaObject()->className();
    EXPECT_EQ(form->windowTitle(), "Enter parameter values");
    ASSERT_EQ(form->EditControls().size(), 2);
    QStringList texts;
    for (QWidget *editor : form->EditControls())
      texts << TfmInputProcParams::EditorText(editor);
    offered << texts.join(',');
    if (offered.size() == 1) {
      static_cast<TIntSpinEdit *>(form->EditControls()[0])->SetValue(3);
      static_cast<TIntSpinEdit *>(form->EditControls()[1])->SetValue(4);
      for (QCheckBox *null : form->NullControls())
        null->setChecked(false);
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  w->ExecuteRoutine();
  EXPECT_TRUE(Message(w).endsWith(")\n  @c = 7")) << Message(w).toStdString();
  w->ExecuteRoutine();
  Dialogs.Install();
  ASSERT_EQ(offered.size(), 2);
  EXPECT_EQ(offered[1], "3,4"); // the last values typed, not the read-back ones
  // one set recorded for the routine of this server and database
  const TParamHistoryTable table = MyParamHistory()->Table(
      ParamHistoryDBFullName(Db), "p_hist",
      *qobject_cast<TMyProcedure *>(w->FindObjectByName("p_hist"))->Params(), mpotProc);
  EXPECT_EQ(table.Rows.size(), 1);
  FreeMyParamHistory();
}

// The values of a run typed into the dialog as the user types them, in a
// procedure whose OUT parameter stands before those asked for: each typed
// row loses its Null tick, and the run gets the values.
TEST_F(RoutineEditorTest, ValuesTypedAfterAnOutParameterReachTheRun) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_typed(OUT b VARCHAR(20), IN a INT, INOUT c INT) "
                          "BEGIN SET b = CONCAT('a=', a); SET c = c * 2; END"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_typed", Db));
  ASSERT_TRUE(w);
  QStringList nulls;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *form = qobject_cast<TfmInputProcParams *>(dialog);
    ASSERT_TRUE(form) << dialog->metaObject()->className();
    ASSERT_EQ(form->EditControls().size(), 2);
    const char *typed[] = {"5", "7"};
    for (int row = 0; row < 2; ++row) {
      QWidget *editor = form->EditControls()[row];
      editor->setFocus();
      QTest::keyClicks(editor, typed[row]);
    }
    for (QCheckBox *null : form->NullControls())
      nulls << (null->isChecked() ? "null" : "value");
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  w->aExecute()->trigger();
  Dialogs.Install();
  EXPECT_EQ(nulls, QStringList({"value", "value"}));
  EXPECT_TRUE(Message(w).endsWith(")\n  @b = 'a=5'\n  @c = 14")) << Message(w).toStdString();
}

// A BIT or DATE typed into the run's dialog reaches the procedure as a CALL
// with the same texts gives it: a negative number as its bits, every bit of
// a BIT(64), a date before 1752.
TEST_F(RoutineEditorTest, BitsAndDatesTypedForARunReachItAsACallGivesThem) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_bits(IN n BIT(64), IN m BIT(64), IN d DATE, "
                          "OUT r VARCHAR(80)) SET r = CONCAT_WS('|', n + 0, m + 0, d)"),
            "");
  const QString called =
      Client(QStringLiteral("CALL p_bits(-2, 18446744073709551615, '1000-01-01', @r); SELECT @r"))
          .trimmed();
  ASSERT_EQ(called.count(u'|'), 2) << called.toStdString();
  TfmProcedureView *w = Track(ShowProcedureEditor("p_bits", Db));
  ASSERT_TRUE(w);
  SetDialogRunHook([&](QDialog *dialog) {
    auto *form = qobject_cast<TfmInputProcParams *>(dialog);
    ASSERT_TRUE(form) << dialog->metaObject()->className();
    ASSERT_EQ(form->EditControls().size(), 3);
    const char *typed[] = {"-2", "18446744073709551615", "1000-01-01"};
    for (int row = 0; row < 3; ++row) {
      QWidget *editor = form->EditControls()[row];
      auto *line = qobject_cast<QLineEdit *>(editor);
      if (!line)
        line = editor->findChild<QLineEdit *>();
      ASSERT_NE(line, nullptr);
      line->setFocus();
      QTest::keyClicks(line, typed[row]);
      QTest::keyClick(line, Qt::Key_Tab);
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  w->aExecute()->trigger();
  Dialogs.Install();
  EXPECT_TRUE(Message(w).endsWith(QStringLiteral(")\n  @r = '%1'").arg(called)))
      << Message(w).toStdString() << " / " << called.toStdString();
}

// A BOOLEAN parameter is a TINYINT(1) on the server: its row takes the
// numbers of a signed TINYINT and no words, which the server would refuse
// ("true" left the run failing), and the number reaches the procedure. The
// BIGINT and DECIMAL(30,10) rows beside it keep every digit typed.
TEST_F(RoutineEditorTest, ABooleanRowTakesTheNumbersOfATinyIntAndTheRunGetsThem) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t_flags (id INT AUTO_INCREMENT PRIMARY KEY, b BOOLEAN, "
                          "n BIGINT, d DECIMAL(30,10))"),
            "");
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_flags(IN b BOOLEAN, IN n BIGINT, "
                          "IN d DECIMAL(30,10)) INSERT INTO t_flags (b, n, d) VALUES (b, n, d)"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_flags", Db));
  ASSERT_TRUE(w);
  const struct {
    const char *b, *n, *d;
    const char *stored; // the row the run left
  } cases[] = {
      {"1", "9007199254740993", "12345678901234567890.1234567890",
       "1\t9007199254740993\t12345678901234567890.1234567890"},
      {"0", "-9223372036854775808", "-0.0000000001", "0\t-9223372036854775808\t-0.0000000001"},
      {"-128", "1", "1", "-128\t1\t1.0000000000"},
      {"200", "2", "2", "20\t2\t2.0000000000"},    // the third digit is refused
      {"true", "3", "3", "NULL\t3\t3.0000000000"}, // no letters: the row stays Null
      {"false0", "4", "4", "0\t4\t4.0000000000"},  // only the digit is taken
  };
  int runs = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.b);
    SetDialogRunHook([&](QDialog *dialog) {
      auto *form = qobject_cast<TfmInputProcParams *>(dialog);
      ASSERT_TRUE(form) << dialog->metaObject()->className();
      ASSERT_EQ(form->EditControls().size(), 3);
      EXPECT_TRUE(qobject_cast<TIntSpinEdit *>(form->EditControls()[0]))
          << form->EditControls()[0]->metaObject()->className();
      const char *typed[] = {c.b, c.n, c.d};
      for (int row = 0; row < 3; ++row) {
        QWidget *editor = form->EditControls()[row];
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
          line = editor->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        form->NullControls()[row]->setChecked(true); // as a fresh row
        line->setFocus();
        QTest::keyClicks(line, QLatin1String(typed[row]));
      }
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    });
    // Execute is offered again once the last run's data page is done.
    ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aExecute()->isEnabled(); }));
    w->aExecute()->trigger();
    ASSERT_TRUE(tessaly::test::WaitUntil([w] { return !w->IsDataBusy(); }));
    ++runs;
    EXPECT_FALSE(Message(w).contains(QStringLiteral("Incorrect"))) << Message(w).toStdString();
    EXPECT_EQ(Client(QStringLiteral("SELECT b, n, d FROM t_flags WHERE id = %1").arg(runs))
                  .trimmed()
                  .toStdString(),
              c.stored);
  }
  Dialogs.Install();
}

// A routine whose parameter and result have a collation of their own keeps
// them when only its body changes: made again without COLLATE, they took
// their character set's default, and 'a' came out equal to 'A'.
TEST_F(RoutineEditorTest, ABodyChangeKeepsTheCollationsOfParametersAndResult) {
  ASSERT_EQ(Scratch->Exec("CREATE FUNCTION f_col(s VARCHAR(10) CHARSET latin1 COLLATE latin1_bin) "
                          "RETURNS VARCHAR(20) CHARSET latin1 COLLATE latin1_bin DETERMINISTIC "
                          "RETURN CONCAT(s, '|')"),
            "");
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_col(IN s VARCHAR(10) COLLATE utf8mb4_bin, OUT b "
                          "INT) SET b = (s = 'A')"),
            "");
  struct TCase {
    TfmStoredObj *Window;
    QString Routine, Body, Same;
  } cases[] = {
      {Track(ShowFunctionEditor("f_col", Db)), "f_col", "RETURN CONCAT(s, '/')",
       "SELECT f_col('a') = 'A/'"},
      {Track(ShowProcedureEditor("p_col", Db)), "p_col", "SET b = (s = 'A') + 0",
       "CALL p_col('a', @b); SELECT @b"},
  };
  for (const TCase &c : cases) {
    ASSERT_TRUE(c.Window) << c.Routine.toStdString();
    c.Window->DefinitionFm()->SetText(c.Body);
    c.Window->DefinitionFm()->SetModified(true);
    QAction *compile = c.Window->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    EXPECT_EQ(Shown(), "") << c.Routine.toStdString();
    EXPECT_TRUE(Client("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE "
                       "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '" +
                       c.Routine + "'")
                    .contains(c.Body.left(10)));
    EXPECT_EQ(Client("SELECT GROUP_CONCAT(COLLATION_NAME ORDER BY ORDINAL_POSITION) FROM "
                     "information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = DATABASE() AND "
                     "SPECIFIC_NAME = '" +
                     c.Routine + "' AND DATA_TYPE = 'varchar'"),
              c.Routine == "f_col" ? "latin1_bin,latin1_bin" : "utf8mb4_bin")
        << c.Routine.toStdString();
    EXPECT_EQ(Client(c.Same), "0") << c.Routine.toStdString();
  }
}

TEST_F(RoutineEditorTest, OnlyOutParametersAskNothing) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE `my proc``x`(OUT o INT, OUT t VARCHAR(5)) BEGIN "
                          "SET o = 5; SET t = NULL; END"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("my proc`x", Db));
  ASSERT_TRUE(w) << Shown().toStdString();
  TypeValues({});
  w->ExecuteRoutine();
  EXPECT_EQ(Prompts, 0);
  EXPECT_EQ(w->OutProcParams(), QStringList({"o", "t"}));
  EXPECT_TRUE(Message(w).endsWith(")\n  @o = 5\n  @t = NULL")) << Message(w).toStdString();
}

// Through the HTTP tunnel each statement runs in a session of its own, so
// the user variables of a procedure's OUT and INOUT parameters never meet
// the CALL: a procedure with OUT parameters runs and says their values
// cannot be read there, one with INOUT parameters is not run at all. The
// OUT values showed as NULL, and the INOUT ones reached the CALL as NULL.
TEST_F(RoutineEditorTest, OutAndInOutParametersThroughTheHttpTunnelSayWhyTheyCannotWork) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ASSERT_EQ(Scratch->Exec("CREATE TABLE ran (what VARCHAR(10)); "
                          "CREATE PROCEDURE p_out(OUT o INT) BEGIN INSERT INTO ran VALUES "
                          "('out'); SET o = 5; END; "
                          "CREATE PROCEDURE p_inout(INOUT c INT) BEGIN INSERT INTO ran VALUES "
                          "('inout'); SET c = c + 1; END"),
            "");
  Db->Disconnect();
  Db->SetHttpProxyEnable(true);
  Db->SetHttpProxy(url);
  ASSERT_TRUE(Db->Connect());
  TypeValues({{QStringLiteral("c"), 41}});
  const struct {
    const char *Procedure;
    const char *Starts; // the message
    const char *Says;   // in the message
    const char *Ran;    // the rows of ran after the run
  } cases[] = {
      {"p_out", "Executed OK (",
       "The values of the OUT parameters cannot be read through the HTTP tunnel", "out"},
      {"p_inout", "A procedure with INOUT parameters cannot be run through the HTTP tunnel",
       "Run it through a direct or SSH connection.", "out"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Procedure);
    TfmProcedureView *w = Track(ShowProcedureEditor(QLatin1String(c.Procedure), Db));
    ASSERT_TRUE(w) << Shown().toStdString();
    w->aExecute()->trigger();
    ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aExecute()->isEnabled(); }));
    EXPECT_TRUE(Message(w).startsWith(QLatin1String(c.Starts))) << Message(w).toStdString();
    EXPECT_TRUE(Message(w).contains(QLatin1String(c.Says))) << Message(w).toStdString();
    EXPECT_FALSE(Message(w).contains(QLatin1String("= NULL"))) << Message(w).toStdString();
    EXPECT_EQ(Client("SELECT what FROM ran"), QString::fromLatin1(c.Ran));
    w->show();
    Process();
    Shoot(w, QStringLiteral("procedure-through-http-tunnel-") + QLatin1String(c.Procedure));
  }
}

TEST_F(RoutineEditorTest, AResultSetShowsTheDataPage) {
  Client("CREATE PROCEDURE rows_of(IN n INT) SELECT seq FROM seq_1_to_10 WHERE seq <= n");
  TfmProcedureView *w = Track(ShowProcedureEditor("rows_of", Db));
  ASSERT_TRUE(w);
  TypeValues({{"n", 3}});
  w->ExecuteRoutine();
  EXPECT_FALSE(w->IsDataBusy());
  EXPECT_TRUE(w->DataFm() && w->DataFm()->Active());
  EXPECT_TRUE(w->tsData()->TabVisible()) << Message(w).toStdString();
  EXPECT_TRUE(w->IsDataPageActive());
  ASSERT_TRUE(w->DataFm());
  EXPECT_TRUE(Message(w).startsWith("Executed OK")) << Message(w).toStdString();
  // A failing run: its message, shown as an error.
  Client("DROP TABLE IF EXISTS nothing_here");
  Client("CREATE OR REPLACE PROCEDURE rows_of(IN n INT) SELECT * FROM nothing_here");
  w->ExecuteRoutine();
  EXPECT_TRUE(w->ErrorImage()->isVisibleTo(w));
  EXPECT_TRUE(Message(w).contains("nothing_here")) << Message(w).toStdString();
}

TEST_F(RoutineEditorTest, ChangesAlterReplaceOrRecordNothing) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE r(IN a INT) COMMENT 'c' BEGIN\n  SELECT a;\nEND"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("r", Db));
  ASSERT_TRUE(w);
  auto *proc = Db->Procedures()->FindByName("r");
  ASSERT_TRUE(proc);
  // Line breaks alone record nothing.
  w->DefinitionFm()->SetText("BEGIN\r\n  SELECT a;\r\nEND");
  ASSERT_TRUE(w->ApplyFieldsToObject(proc));
  EXPECT_FALSE(proc->Modified()) << proc->Script().toStdString();
  proc->Rollback();
  // SQL SECURITY alone is an ALTER.
  w->rbInvoker()->setChecked(true);
  ASSERT_TRUE(w->ApplyFieldsToObject(proc));
  EXPECT_TRUE(proc->Script().startsWith("ALTER PROCEDURE `r` SQL SECURITY INVOKER"))
      << proc->Script().toStdString();
  proc->Rollback();
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Routine("r", "SECURITY_TYPE"), "INVOKER");
  // A new body replaces the routine in one statement.
  w->DefinitionFm()->SetText("BEGIN\r\n  SELECT a + 1;\r\nEND");
  ASSERT_TRUE(w->ApplyFieldsToObject(proc));
  EXPECT_TRUE(proc->Script().contains("CREATE OR REPLACE")) << proc->Script().toStdString();
  proc->Rollback();
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Routine("r", "ROUTINE_DEFINITION"), QString("BEGIN\\n  SELECT a + 1;\\nEND"));
  EXPECT_EQ(Routine("r", "ROUTINE_COMMENT"), "c");
}

TEST_F(RoutineEditorTest, ARefusedBodyKeepsTheTextAndTheOldRoutine) {
  Client("CREATE PROCEDURE r() SELECT 1");
  TfmProcedureView *w = Track(ShowProcedureEditor("r", Db));
  ASSERT_TRUE(w);
  w->DefinitionFm()->SetText("BEGIN\r\n  SELEC 1;\r\nEND");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(w->Compile());
  EXPECT_TRUE(Shown().contains("syntax")) << Shown().toStdString();
  EXPECT_EQ(w->DefinitionFm()->Text(), "BEGIN\r\n  SELEC 1;\r\nEND");
  EXPECT_TRUE(w->IsObjectChanged());
  EXPECT_EQ(Routine("r", "ROUTINE_DEFINITION"), "SELECT 1");
}

// The server counts the lines of its error from the CREATE statement, whose
// head (name, parameters, comment, characteristics) stands above the body:
// Compile on the tool bar puts the caret and the error mark on the line of
// the body that the server named, also below blank lines the statement
// leaves out; also when a new name makes it DROP and CREATE.
TEST_F(RoutineEditorTest, ARefusedBodyPutsTheCaretOnTheLineTheServerNamed) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p(IN a INT) COMMENT 'c' SELECT a;"
                          "CREATE FUNCTION f(a INT) RETURNS INT RETURN a"),
            "");
  const struct {
    const char *name;
    bool function;
    const char *body;
    int line, column; // where the server's quoted text starts, from 0
    const char *newName;
  } cases[] = {
      {"p", false, "BEGIN\r\n  SELECT a;\r\n  SELEC a;\r\nEND", 2, 8, nullptr},
      {"p", false, "\r\n\r\nBEGIN\r\n  SELECT a;\r\n\r\n  SELECT a FROM;\r\nEND", 5, 15, nullptr},
      {"p", false, "BEGIN\r\n  SELECT a;\r\n  SELECT a FROM;\r\nEND", 2, 15, "p2"},
      {"f", true, "BEGIN\r\n  DECLARE b INT;\r\n  SET b = a +;\r\n  RETURN b;\r\nEND", 2, 13,
       nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    TfmStoredObj *w = c.function
                          ? static_cast<TfmStoredObj *>(Track(ShowFunctionEditor(c.name, Db)))
                          : Track(ShowProcedureEditor(c.name, Db));
    ASSERT_TRUE(w);
    w->show();
    if (c.newName)
      w->edName()->setText(c.newName);
    w->DefinitionFm()->SetText(c.body);
    TSQLUniMemo *memo = w->DefinitionFm()->smmEdit();
    memo->SetCaretXY(0, 0);
    w->UpdateActions();
    QToolButton *compile = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aCompile());
    ASSERT_NE(compile, nullptr);
    ASSERT_TRUE(compile->isEnabled());
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrOk};
    QTest::mouseClick(compile, Qt::LeftButton);
    Process();
    ASSERT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Dialogs.Shown.at(0).contains("syntax")) << Shown().toStdString();
    EXPECT_EQ(memo->ErrorLine(), c.line) << Shown().toStdString();
    EXPECT_TRUE(memo->ShowErrors());
    EXPECT_EQ(memo->SelLine(), c.line);
    EXPECT_EQ(memo->SelCol(), c.column);
    EXPECT_EQ(w->DefinitionFm()->Text(), c.body);
    Shoot(w, c.function ? "function-error-line" : "procedure-error-line");
    w->edName()->setText(c.name);
  }
  EXPECT_EQ(Routine("p", "ROUTINE_DEFINITION"), "SELECT a");
}

TEST_F(RoutineEditorTest, AnAccountWithoutRightsSeesTheAccessMessage) {
  // The account lives on the tests' own server.
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(own.Server());
  ASSERT_EQ(scratch.Exec("CREATE PROCEDURE secret() SELECT 1"), "");
  const QString user = "objed_lim";
  ClientOn(own.Server(), scratch.Name(),
           QStringLiteral("DROP USER IF EXISTS '%1'@'%'; CREATE USER '%1'@'%' IDENTIFIED BY "
                          "'pw1'; GRANT SELECT, EXECUTE ON `%2`.* TO '%1'@'%'")
               .arg(user, scratch.Name()));
  tessaly::test::MySqlServer limitedServer = own.Server();
  limitedServer.User = user;
  limitedServer.Password = "pw1";
  TMyDatabase *limited = ConnectedOn(limitedServer, "lim", scratch.Name());
  Dialogs.Answers = {mrOk};
  EXPECT_EQ(ShowProcedureEditor("secret", limited), nullptr);
  EXPECT_TRUE(Shown().contains("Access denied to view and change metadata for procedure 'secret'"))
      << Shown().toStdString();
  limited->Disconnect();
  ClientOn(own.Server(), scratch.Name(), QStringLiteral("DROP USER '%1'@'%'").arg(user));
}

TEST_F(RoutineEditorTest, AFunctionRunsWithSelect) {
  TfmFunctionView *w = Track(NewFunctionEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edName()->text(), "new_func1");
  EXPECT_EQ(w->DefinitionFm()->Text(), "BEGIN\r\n\r\n  RETURN ;\r\nEND");
  EXPECT_TRUE(w->tlParameters()->isColumnHidden(0));
  w->edName()->setText("f1");
  TMyParameters params;
  params.Add()->Assign(Param(myptIn, "x", myftBigInt));
  w->SetListParams(params);
  w->RetParam().DataType = myftVarChar;
  w->RetParam().DataSize = 20;
  w->DefinitionFm()->SetText("BEGIN\r\n  RETURN IF(x > 0, CONCAT('n', x), NULL);\r\nEND");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Routine("f1", "DTD_IDENTIFIER"), "varchar(20)");
  TypeValues({{"x", 4}});
  w->ExecuteRoutine();
  EXPECT_TRUE(Message(w).startsWith("Executed OK (")) << Message(w).toStdString();
  EXPECT_TRUE(Message(w).endsWith(")\nReturn Value: n4")) << Message(w).toStdString();
  TypeValues({{"x", 0}});
  w->ExecuteRoutine();
  EXPECT_TRUE(Message(w).endsWith("Return Value: NULL")) << Message(w).toStdString();
}

// A function that takes a while runs off the window's thread: the editor
// keeps painting under a waiting panel, does not close meanwhile, and the
// panel's Cancel stops the function on the server, which says so in the
// message panel. The editor froze until the server answered, with no way
// to stop the function.
TEST_F(RoutineEditorTest, AFunctionThatTakesAWhileCanBeStopped) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE FUNCTION f_slow() RETURNS INT READS SQL DATA "
                                         "RETURN (SELECT COUNT(*) FROM (SELECT 1 UNION SELECT 2) "
                                         "AS two WHERE SLEEP(60) = 0)")),
            QString());
  TfmFunctionView *w = Track(ShowFunctionEditor("f_slow", Db));
  ASSERT_TRUE(w);
  w->show();
  QPointer<TfmFunctionView> alive(w);
  TStatementWaitWatch watch(w, QStringLiteral("FunctionEditor-run-wait"));
  w->aExecute()->trigger();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(watch.PanelSeen);
  EXPECT_EQ(watch.Caption.toStdString(), "Running the function on the server...");
  EXPECT_TRUE(watch.StayedOpen);
  EXPECT_TRUE(Message(w).contains(QStringLiteral("interrupted"))) << Message(w).toStdString();
  EXPECT_TRUE(w->aExecute()->isEnabled());
}

TEST_F(RoutineEditorTest, AFunctionsDecimalResultKeepsItsScale) {
  TfmFunctionView *w = Track(NewFunctionEditor(Db));
  ASSERT_TRUE(w);
  w->edName()->setText("f_scale");
  w->RetParam().SetTypeFromText(QStringLiteral("decimal(10,2)"));
  w->DefinitionFm()->SetText("BEGIN\r\n  RETURN 12.5;\r\nEND");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Routine("f_scale", "DTD_IDENTIFIER"), "decimal(10,2)");
  w->ExecuteRoutine();
  EXPECT_TRUE(Message(w).endsWith(")\nReturn Value: 12.50")) << Message(w).toStdString();
}

// A description typed and not yet saved is asked about before Refresh or a
// switch to another function of the object list puts another text in its
// place, as a changed body is.
TEST_F(RoutineEditorTest, AnUnsavedDescriptionIsAskedAboutBeforeARefreshOrASwitch) {
  ASSERT_EQ(Scratch->Exec("CREATE FUNCTION `f é` () RETURNS INT DETERMINISTIC RETURN 1; "
                          "CREATE FUNCTION f2 () RETURNS INT DETERMINISTIC RETURN 2"),
            "");
  const QString question = "Function 'f é' has been changed. Do you wish to save it right now?";
  enum TCommand { Refresh, Switch };
  const struct {
    TCommand Command;
    int Answer;
    const char *Shown;   // the function the window is on after it
    const char *Memo;    // its description box
    const char *Comment; // the comment of `f é` on the server
  } cases[] = {
      {Refresh, mrCancel, "f é", "typed 'it'", ""},
      {Refresh, mrNo, "f é", "", ""},
      {Refresh, mrYes, "f é", "typed 'it'", "typed 'it'"},
      {Switch, mrCancel, "f é", "typed 'it'", ""},
      {Switch, mrYes, "f2", "", "typed 'it'"},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Scratch->Exec("ALTER FUNCTION `f é` COMMENT ''"), "");
    TfmFunctionView *w = Track(CreateForm<TfmFunctionView>());
    ASSERT_TRUE(w->EditObject("f é", Db)) << Shown().toStdString();
    w->mmDesc()->setPlainText("typed 'it'");
    ASSERT_FALSE(w->IsDescriptionSaved());
    Dialogs.Shown.clear();
    Dialogs.Answers = {c.Answer};
    if (c.Command == Refresh) {
      w->aRefreshObject()->trigger();
    } else {
      TTreeListNode *root = w->tlcObject()->PopupTreeList()->Root();
      for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Texts(0) == "f2")
          w->tlcObject()->SelectNode(root->Items(i));
    }
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList({question})) << c.Command << " " << c.Answer;
    EXPECT_EQ(w->ObjectName(), c.Shown) << c.Command << " " << c.Answer;
    EXPECT_EQ(w->mmDesc()->toPlainText(), c.Memo) << c.Command << " " << c.Answer;
    EXPECT_EQ(Routine("f é", "ROUTINE_COMMENT"), c.Comment) << c.Command << " " << c.Answer;
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
  }
}

TEST_F(RoutineEditorTest, ANewFunctionWithABodyReadsData) {
  TfmFunctionView *w = Track(NewFunctionWithBody(Db, "SELECT 1\r\nFROM dual"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->DefinitionFm()->Text(), "BEGIN\r\n  SELECT 1\r\n  FROM dual;\r\nEND");
  EXPECT_EQ(w->cbDataAccess()->currentText(), "READS SQL DATA");
}

TEST_F(RoutineEditorTest, ProceduresFromATable) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE items (id INT UNSIGNED PRIMARY KEY, name VARCHAR(20), "
                          "kind ENUM('a','b'), price DECIMAL(8,2), qty INT);"
                          "CREATE TABLE loose (v INT, `v w` INT)"),
            "");
  Db->Tables()->RefreshNames();
  TMyTable *items = Db->Tables()->FindByName("items");
  ASSERT_TRUE(items);
  TfmProcedureView *w = Track(NewProcedureFromTable(items, coUpdate));
  ASSERT_TRUE(w);
  TMyParameters params;
  w->ListParams(params);
  ASSERT_EQ(params.Count(), 5);
  EXPECT_EQ(params.GetItems(0)->Name, "param_id");
  EXPECT_TRUE(params.GetItems(0)->Flags & mypfUnsigned);
  EXPECT_EQ(params.GetItems(2)->DataEnum, "('a','b')");
  EXPECT_EQ(params.GetItems(3)->TypeDefinition(), "DECIMAL(8,2)");
  EXPECT_TRUE(w->DefinitionFm()->Text().startsWith("BEGIN\r\n  UPDATE "))
      << w->DefinitionFm()->Text().toStdString();
  EXPECT_TRUE(w->DefinitionFm()->Text().contains("= param_name"))
      << w->DefinitionFm()->Text().toStdString();
  EXPECT_FALSE(w->DefinitionFm()->Text().contains(":param_"));
  w->edName()->setText("upd_items");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = "
                   "DATABASE() AND SPECIFIC_NAME = 'upd_items'"),
            "5");

  // Without a primary key the row to delete is told by all its columns,
  // a column whose name holds a blank as well.
  TMyTable *loose = Db->Tables()->FindByName("loose");
  TfmProcedureView *d = Track(NewProcedureFromTable(loose, coDelete));
  d->ListParams(params);
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.GetItems(0)->Name, "param_v");
  EXPECT_EQ(params.GetItems(1)->Name, "param_v w");
  d->edName()->setText("del_loose");
  ASSERT_TRUE(d->Compile()) << Shown().toStdString() << d->DefinitionFm()->Text().toStdString();
  ASSERT_EQ(Scratch->Exec("INSERT INTO loose VALUES (1, 1), (2, 1), (2, 2), (3, NULL); "
                          "CALL del_loose(2, 2); CALL del_loose(3, NULL)"),
            "");
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(v, '.', IFNULL(`v w`, '-') ORDER BY v) FROM loose"),
            "1.1,2.1");
  TfmProcedureView *s = Track(NewProcedureFromTable(items, coSelect));
  s->ListParams(params);
  EXPECT_EQ(params.Count(), 0);
}

TEST_F(RoutineEditorTest, TheTableChooserNeedsATable) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t1 (id INT)"), "");
  Db->Tables()->RefreshNames();
  std::unique_ptr<TfmCreateFromTable> dialog(CreateForm<TfmCreateFromTable>());
  dialog->SetDatabase(Db);
  ASSERT_EQ(dialog->tlTables()->Count(), 1);
  dialog->SetTable(nullptr);
  Dialogs.Answers = {mrOk};
  dialog->done(mrOk);
  EXPECT_EQ(Dialogs.Shown, QStringList({"Please, select the table"}));
  EXPECT_EQ(dialog->result(), 0);
  dialog->SetTable(Db->Tables()->FindByName("t1"));
  dialog->Operations()->button(coUpdate)->setChecked(true);
  EXPECT_EQ(dialog->Table(), Db->Tables()->FindByName("t1"));
  EXPECT_EQ(dialog->Oper(), 5);
}

TEST_F(RoutineEditorTest, ParameterDialogs) {
  std::unique_ptr<TfmEditProcParam> dialog(CreateForm<TfmEditProcParam>());
  TMyParameter param = Param(myptIn, "", myftVarChar, 20);
  param.Flags = mypfBinary;
  param.Charset = Db->DBCharacterSet();
  dialog->SetEditMode(false);
  dialog->SetDatabase(Db);
  dialog->SetParam(&param);
  EXPECT_EQ(dialog->windowTitle(), "Add new parameter");
  // A blank name cannot be confirmed.
  dialog->edName()->setText("  ");
  EXPECT_FALSE(dialog->OkCancelFrame()->buOK()->isEnabled());
  dialog->edName()->setText("v");
  EXPECT_TRUE(dialog->OkCancelFrame()->buOK()->isEnabled());
  // The database's own character set: the box is ticked and stores nothing.
  EXPECT_TRUE(dialog->cbUseDBCharset()->isChecked());
  EXPECT_FALSE(dialog->chUnsigned()->isEnabled());
  dialog->cbParamType()->setCurrentIndex(dialog->cbParamType()->findText("INOUT"));
  dialog->SaveParam();
  EXPECT_EQ(param.Charset, "");
  EXPECT_EQ(param.Name, "v");
  EXPECT_EQ(param.ParamType, myptInOut);
  EXPECT_TRUE(param.Flags & mypfBinary);
  // INT after VARCHAR: no character set, Unsigned and Zerofill possible.
  dialog->cbDataType()->setCurrentIndex(dialog->cbDataType()->findText("INTEGER"));
  EXPECT_FALSE(dialog->cbUseDBCharset()->isEnabled());
  EXPECT_FALSE(dialog->cbCharSet()->isEnabled());
  EXPECT_TRUE(dialog->chUnsigned()->isEnabled());
  EXPECT_TRUE(dialog->chZerofill()->isEnabled());
  dialog->cbUseDBCharset()->setChecked(false);
  dialog->chUnsigned()->setChecked(true);
  dialog->SaveParam();
  EXPECT_EQ(param.Charset, "");
  EXPECT_EQ(param.Flags, TMyParamFlags(mypfUnsigned));
  // Value lists are SQL literals.
  dialog->cbDataType()->setCurrentIndex(dialog->cbDataType()->findText("ENUM"));
  EXPECT_TRUE(dialog->edValues()->isEnabled());
  dialog->edValues()->setText("a,'b'");
  dialog->SaveParam();
  EXPECT_EQ(param.DataEnum, "('a','b')");
  // The value-list button edits the items one per row, written back as literals.
  dialog->edValues()->setText("a,'x,y'");
  QStringList rows;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *editor = qobject_cast<TfmValuesEditor *>(d))
      rows = editor->fmValues()->Rows();
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
  });
  dialog->buValues()->click();
  Dialogs.Install();
  EXPECT_EQ(rows, QStringList({"a", "x,y"}));
  EXPECT_EQ(dialog->edValues()->text(), "'a','x,y'");
  dialog->SetEditMode(true);
  EXPECT_EQ(dialog->windowTitle(), "Edit parameter 'v'");
  dialog->show();
  Process();
  EXPECT_TRUE(ClippedTexts(dialog.get()).isEmpty())
      << ClippedTexts(dialog.get()).join('\n').toStdString();
  Shoot(dialog.get(), "procedure-parameter");

  // A type the server lacks is not offered.
  std::unique_ptr<TfmEditReturnParam> ret(CreateForm<TfmEditReturnParam>());
  ret->SetDatabase(Db);
  EXPECT_EQ(ret->cbDataType()->itemText(0), "TINYINT");
  EXPECT_EQ(ret->windowTitle(), "Edit parameter RETURNS ");
}

// Parameters added and edited through the dialog as a user does, the size
// and precision boxes left as they come: what is compiled reads on the server.
TEST_F(RoutineEditorTest, ParametersFromTheDialogCompile) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_dlg(IN s VARCHAR(20)) SELECT s"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_dlg", Db));
  ASSERT_TRUE(w);
  w->show();
  Process();
  struct TTyped {
    QString Name, Direction, Type;
    int Size = -1; // -1: the box as it comes
    int Precision = -1;
  };
  // What the user types in the dialog, in turn; the server's reading of the
  // parameter list follows.
  std::deque<TTyped> typed;
  Dialogs.Special = [&](QDialog *d) {
    auto *dialog = qobject_cast<TfmEditProcParam *>(d);
    if (!dialog || typed.empty())
      return false;
    const TTyped t = typed.front();
    typed.pop_front();
    if (!t.Name.isEmpty())
      dialog->edName()->setText(t.Name);
    if (!t.Direction.isEmpty())
      dialog->cbParamType()->setCurrentIndex(dialog->cbParamType()->findText(t.Direction));
    if (!t.Type.isEmpty())
      dialog->cbDataType()->setCurrentIndex(dialog->cbDataType()->findText(t.Type));
    if (t.Size >= 0)
      dialog->seDatasize()->setValue(t.Size);
    if (t.Precision >= 0)
      dialog->seDataPrec()->setValue(t.Precision);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OkCancelFrame()->buOK()->click(); }, Qt::QueuedConnection);
    return true;
  };
  // The existing VARCHAR(20) confirmed unchanged by a double click.
  typed.push_back({});
  TTreeList *list = w->tlParameters();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0)->Texts(2), "VARCHAR(20)");
  const QRect row = list->visualRect(list->Model()->IndexOf(list->Items(0)));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  Process();
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(list->Items(0)->Texts(2), "VARCHAR(20)");
  // New ones through Add Parameter, with the boxes as they come and typed.
  auto *buAdd = w->findChild<QToolButton *>(QStringLiteral("buAdd"));
  ASSERT_TRUE(buAdd);
  for (const TTyped &t : {TTyped{"n", "OUT", "INTEGER", -1, -1},
                          TTyped{"d", "IN", "DATE", -1, -1},
                          TTyped{"m", "INOUT", "DECIMAL", 8, 2},
                          TTyped{"v", "IN", "VARCHAR", 30, -1}}) {
    typed.push_back(t);
    buAdd->click();
    Process();
    EXPECT_TRUE(typed.empty()) << t.Name.toStdString();
  }
  ASSERT_EQ(list->Count(), 5);
  w->DefinitionFm()->SetText("BEGIN\r\n  SET n = 1;\r\nEND");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Parameters("p_dlg"), "IN\ts\tvarchar(20)\nOUT\tn\tint(11)\nIN\td\tdate\n"
                                 "INOUT\tm\tdecimal(8,2)\nIN\tv\tvarchar(30)");
}

// A parameter or result of a type the dialog does not offer (INET6, UUID,
// ROW) opens with no type chosen, and OK waits for one: confirmed as it came,
// the dialog showed TINYINT and the compile made the parameter a TINYINT
// unasked. Cancel keeps it, and a type chosen is compiled.
TEST_F(RoutineEditorTest, AParameterOfATypeTheDialogDoesNotOfferWaitsForOne) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_ip(IN a INET6, IN r ROW(x INT), IN b INT) SELECT b;"
                          "CREATE FUNCTION f_ip(u UUID) RETURNS UUID RETURN u"),
            "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_ip", Db));
  ASSERT_TRUE(w);
  w->show();
  Process();
  // What the dialog showed, and the type typed into it (none: Cancel).
  QStringList seen;
  QString choose;
  Dialogs.Special = [&](QDialog *d) {
    auto *dialog = qobject_cast<TfmEditReturnParam *>(d);
    if (!dialog)
      return false;
    seen << dialog->cbDataType()->currentText() + "|" +
                (dialog->OkCancelFrame()->buOK()->isEnabled() ? "ok" : "no ok");
    if (seen.size() == 1)
      Shoot(dialog, dialog->objectName() + "-type-not-offered");
    if (choose.isEmpty()) {
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
      return true;
    }
    dialog->cbDataType()->setCurrentIndex(dialog->cbDataType()->findText(choose));
    dialog->seDatasize()->setValue(39);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OkCancelFrame()->buOK()->click(); }, Qt::QueuedConnection);
    return true;
  };
  TTreeList *list = w->tlParameters();
  ASSERT_EQ(list->Count(), 3);
  const auto editRow = [list](int i) {
    const QRect row = list->visualRect(list->Model()->IndexOf(list->Items(i)));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    Process();
  };
  for (int i : {0, 1, 2})
    editRow(i);
  EXPECT_EQ(seen.join(' ').toStdString(), "|no ok |no ok INTEGER|ok");
  // nothing changed: a new body is still refused for the unread parameters
  w->DefinitionFm()->SetText("SELECT b + 1");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(w->Compile());
  EXPECT_TRUE(Shown().contains("could not be read whole")) << Shown().toStdString();
  EXPECT_EQ(Parameters("p_ip"), "IN\ta\tinet6\nIN\tr\tROW\nIN\tb\tint(11)");
  choose = "VARCHAR";
  editRow(0);
  editRow(1);
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Parameters("p_ip"), "IN\ta\tvarchar(39)\nIN\tr\tvarchar(39)\nIN\tb\tint(11)");

  // the result through the button of the Returns box
  TfmFunctionView *f = Track(ShowFunctionEditor("f_ip", Db));
  ASSERT_TRUE(f);
  f->show();
  Process();
  seen.clear();
  choose.clear();
  auto *returns = f->beReturns()->findChild<QToolButton *>();
  ASSERT_TRUE(returns);
  returns->click();
  Process();
  Dialogs.Special = {};
  EXPECT_EQ(seen.join(' ').toStdString(), "|no ok");
  EXPECT_FALSE(f->IsObjectChanged());
}

// The Values List of the parameter dialog shows each item as it is and
// writes back what is typed there, backslashes included.
TEST_F(RoutineEditorTest, TheValuesListOfAParameterKeepsABackslash) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_bs(IN a ENUM('x','c\\\\d','q''r')) SELECT a"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_bs", Db));
  ASSERT_TRUE(w);
  w->show();
  Process();
  QStringList rows;
  Dialogs.Special = [&](QDialog *d) {
    if (auto *editor = qobject_cast<TfmValuesEditor *>(d)) {
      rows = editor->fmValues()->Rows();
      auto *value = qobject_cast<QLineEdit *>(editor->fmValues()->ValueCtrl());
      if (!value)
        return false;
      QTest::keyClicks(value, "e\\f");
      editor->fmValues()->aAdd()->trigger();
      QMetaObject::invokeMethod(
          d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
      return true;
    }
    if (auto *dialog = qobject_cast<TfmEditProcParam *>(d)) {
      QMetaObject::invokeMethod(
          dialog,
          [dialog] {
            dialog->buValues()->click();
            dialog->OkCancelFrame()->buOK()->click();
          },
          Qt::QueuedConnection);
      return true;
    }
    return false;
  };
  TTreeList *list = w->tlParameters();
  ASSERT_EQ(list->Count(), 1);
  const QRect row = list->visualRect(list->Model()->IndexOf(list->Items(0)));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  Process();
  Dialogs.Special = {};
  EXPECT_EQ(rows, QStringList({"x", "c\\d", "q'r"}));
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT REPLACE(DTD_IDENTIFIER, '\\\\', '/') FROM information_schema.PARAMETERS "
                   "WHERE SPECIFIC_SCHEMA = DATABASE() AND SPECIFIC_NAME = 'p_bs'"),
            "enum('x','c//d','q''r','e//f')");
}

// A size the user leaves empty, or empties, declares none: a new parameter's
// box starts empty, and the list and the server read the type without "(0)".
TEST_F(RoutineEditorTest, ASizeLeftEmptyInTheParameterDialogDeclaresNone) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p_size() SELECT 1"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("p_size", Db));
  ASSERT_TRUE(w);
  w->show();
  Process();
  struct TCase {
    QString Name, Type;
    QString Size, Precision; // typed into the boxes; "-" leaves the box as it comes
    QString Listed, Server;
  };
  const QList<TCase> cases = {
      {"a", "", "-", "-", "IN a TINYINT", "tinyint(4)"},
      {"b", "CHAR", "-", "-", "IN b CHAR", "char(1)"},
      {"c", "CHAR", "", "-", "IN c CHAR", "char(1)"},
      {"d", "CHAR", "3", "-", "IN d CHAR(3)", "char(3)"},
      {"e", "DECIMAL", "-", "-", "IN e DECIMAL", "decimal(10,0)"},
      {"f", "DECIMAL", "7", "-", "IN f DECIMAL(7)", "decimal(7,0)"},
      {"g", "DECIMAL", "7", "2", "IN g DECIMAL(7,2)", "decimal(7,2)"},
  };
  std::deque<TCase> pending(cases.begin(), cases.end());
  QStringList opened;
  Dialogs.Special = [&](QDialog *d) {
    auto *dialog = qobject_cast<TfmEditProcParam *>(d);
    if (!dialog || pending.empty())
      return false;
    const TCase t = pending.front();
    pending.pop_front();
    opened << dialog->seDatasize()->text() + "|" + dialog->seDataPrec()->text();
    if (opened.size() == 1)
      Shoot(dialog, "new-procedure-parameter");
    QTest::keyClicks(dialog->edName(), t.Name);
    if (!t.Type.isEmpty())
      dialog->cbDataType()->setCurrentIndex(dialog->cbDataType()->findText(t.Type));
    for (auto [box, text] :
         {std::pair{dialog->seDatasize(), t.Size}, std::pair{dialog->seDataPrec(), t.Precision}}) {
      if (text == "-")
        continue;
      // A figure typed first and then cleared, as a user empties the box.
      box->setFocus();
      box->selectAll();
      QTest::keyClicks(box, "9");
      box->selectAll();
      QTest::keyClick(box, Qt::Key_Backspace);
      QTest::keyClicks(box, text);
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->OkCancelFrame()->buOK()->click(); }, Qt::QueuedConnection);
    return true;
  };
  auto *buAdd = w->findChild<QToolButton *>(QStringLiteral("buAdd"));
  ASSERT_TRUE(buAdd);
  TTreeList *list = w->tlParameters();
  QStringList listed, server;
  for (const TCase &t : cases) {
    buAdd->click();
    Process();
    ASSERT_EQ(list->Count(), listed.size() + 1) << t.Name.toStdString();
    const TTreeListNode *node = list->Items(listed.size());
    listed << node->Texts(0) + " " + node->Texts(1) + " " + node->Texts(2);
    server << "IN\t" + t.Name + "\t" + t.Server;
  }
  EXPECT_EQ(opened.join(' ').toStdString(), QStringList(cases.size(), "|").join(' ').toStdString());
  QStringList expected;
  for (const TCase &t : cases)
    expected << t.Listed;
  EXPECT_EQ(listed.join('\n').toStdString(), expected.join('\n').toStdString());
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Parameters("p_size").toStdString(), server.join('\n').toStdString());
}

TEST_F(RoutineEditorTest, ARunShowsTheTransactionGroupOfItsSession) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE log_t (n INT) ENGINE=InnoDB"), "");
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE add_log() INSERT INTO log_t VALUES (1)"), "");
  Db->setProperty("UseTransactions", true);
  TfmProcedureView *w = Track(ShowProcedureEditor("add_log", Db));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->nbgTransaction()->Visible());
  // Commit and rollback belong to an existing routine's run, not to a
  // data page's group.
  EXPECT_TRUE(w->aCommitData()->isVisible());
  w->ExecuteRoutine();
  ASSERT_TRUE(w->MessagePanelShown());
  EXPECT_TRUE(Message(w).startsWith("Executed OK")) << Message(w).toStdString();
  EXPECT_TRUE(w->nbgTransaction()->Visible());
  ASSERT_EQ(w->nbgTransaction()->LinkCount(), 2);
  EXPECT_TRUE(w->nbgTransaction()->Links(0)->Item()->Visible());
  // A procedure's session commits every statement itself: the other
  // session sees the row at once and there is nothing to end.
  EXPECT_EQ(Client("SELECT COUNT(*) FROM log_t"), "1");
  w->UpdateActions();
  EXPECT_FALSE(w->aCommitData()->isEnabled());
  EXPECT_FALSE(w->aRollbackData()->isEnabled());
  w->resize(800, 560);
  w->show();
  Process();
  Shoot(w, "procedure-transaction-group");
  w->ShowMessagePanel(false, QString(), false);
  EXPECT_FALSE(w->nbgTransaction()->Visible());
  // Their place is the group: the toolbar has no data page buttons, and a
  // new routine offers neither.
  EXPECT_FALSE(w->bm()->ItemByName("bbCommitData"));
  TfmProcedureView *fresh = Track(NewProcedureEditor(Db));
  EXPECT_FALSE(fresh->aCommitData()->isVisible());
}

TEST_F(RoutineEditorTest, TheDesignerHearsOnceOfTheRoutineItAskedFor) {
  TDesignerWindow designer;
  TfmProcedureView *w = Track(NewProcedureEditor(Db, &designer, 7));
  ASSERT_TRUE(w);
  w->edName()->setText("p_designed");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(designer.Created, (QList<QPair<qintptr, QString>>{{7, "p_designed"}}));
  EXPECT_EQ(w->DesignerWindow(), nullptr);
  w->DefinitionFm()->SetText("BEGIN\r\n  SELECT 1;\r\nEND");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(designer.Created.size(), 1);
  w->Free();
  Process();
  // A refused new object tells nothing.
  TfmFunctionView *f = Track(NewFunctionEditor(Db, &designer, 8));
  f->DefinitionFm()->SetText("BEGIN\r\n  RETURN nothing_such_column;\r\nEND oops");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(f->Compile());
  EXPECT_EQ(designer.Created.size(), 1);
  EXPECT_EQ(f->DesignerWindow(), &designer);
}

TEST_F(RoutineEditorTest, TheDescriptionGoesToAFileAndTheDDLToAnSQLEditor) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE noted() COMMENT 'keeps notes' SELECT 1"), "");
  Factory.SQLEditorForm.Register<TfmMySQLEditor>();
  TfmProcedureView *w = Track(ShowProcedureEditor("noted", Db));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->aSaveDescriptionToFile()->isVisible());
  QTemporaryDir dir;
  QString proposed;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    ASSERT_TRUE(files);
    proposed = files->selectedFiles().value(0);
    files->selectFile(dir.filePath("notes"));
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
  });
  w->aSaveDescriptionToFile()->trigger();
  Dialogs.Install();
  EXPECT_EQ(QFileInfo(proposed).fileName(), "noted_Description.txt");
  QFile notes(dir.filePath("notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
  EXPECT_EQ(notes.readAll(), "keeps notes");

  w->aOpenDDLinSQLEditor()->trigger();
  TfmMySQLEditor *editor = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<TfmMySQLEditor *>(top))
      editor = found;
  ASSERT_TRUE(editor);
  Track(editor);
  EXPECT_EQ(editor->ManagerDatabase(), Db);
  EXPECT_EQ(editor->smmEdit()->Text(), w->DDLFm()->Text());
  EXPECT_TRUE(w->DDLFm()->Text().contains("noted")) << w->DDLFm()->Text().toStdString();
}

// Save Description to File onto a disk that cannot take the text whole (here
// a file size limit) says so and keeps the old file, for a short text held
// in the file's buffer and for one longer than the buffer, which goes to the
// disk in one write that answers the shorter count: that one was taken as
// written and the old file replaced by the cut one.
TEST_F(RoutineEditorTest, TheDescriptionSavedOntoAFullDiskKeepsTheOldFile) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE noted() COMMENT 'keeps notes' SELECT 1"), "");
  TfmProcedureView *w = Track(ShowProcedureEditor("noted", Db));
  ASSERT_TRUE(w);
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  QStringList shown;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      // the user has said to replace the file already
      files->setOption(QFileDialog::DontConfirmOverwrite);
      files->selectFile(file);
    } else if (auto *box = qobject_cast<TMessageForm *>(dialog))
      shown << box->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
  });
  const struct {
    const char *Name;
    QString Text;
  } cases[] = {
      {"buffered", QStringLiteral("a line of notes, long enough\n").repeated(300)},
      {"longer than the buffer", QStringLiteral("a line of notes, long enough\n").repeated(2000)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old");
    }
    w->mmDesc()->setPlainText(c.Text);
    shown.clear();
    {
      TFileSizeLimit full(4096);
      w->aSaveDescriptionToFile()->trigger();
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("Cannot write the file '" + file + "'."))
        << shown.first().toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    // Without the limit the same save replaces it.
    shown.clear();
    w->aSaveDescriptionToFile()->trigger();
    EXPECT_EQ(shown, QStringList());
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_EQ(whole.readAll(), c.Text.toUtf8());
  }
  Dialogs.Install();
}

// The DDL page shows its text from the first line, though the text came while
// the page was hidden and had not been laid out.
TEST_F(RoutineEditorTest, TheDDLPageOfANewRoutineShowsItsFirstLineAfterTheCompile) {
  TfmProcedureView *w = Track(NewProcedureEditor(Db));
  ASSERT_TRUE(w);
  w->resize(1000, 860);
  w->show();
  Process();
  // longer than the page, so the view cannot end up at the top by itself
  QString body = QStringLiteral("BEGIN\r\n");
  for (int i = 0; i < 80; ++i)
    body += QStringLiteral("SELECT %1;\r\n").arg(i);
  w->DefinitionFm()->SetText(body + QStringLiteral("END"));
  // a page never shown has only the size the layout gave it hidden, and
  // with a larger text no line fits in it
  TSQLUniMemo *memo = w->DDLFm()->Memo();
  ASSERT_FALSE(memo->isVisible());
  memo->SendScintilla(QsciScintillaBase::SCI_SETZOOM, 12);
  Dialogs.Answers = {mrOk};
  w->UpdateActions();
  QToolButton *compile = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aCompile());
  ASSERT_NE(compile, nullptr);
  QTest::mouseClick(compile, Qt::LeftButton);
  Process();
  ASSERT_TRUE(w->IsEditMode()) << Shown().toStdString();
  w->cxPages()->SetActivePage(w->tsDDL());
  Process();
  EXPECT_TRUE(w->DDLFm()->Text().startsWith("CREATE DEFINER")) << w->DDLFm()->Text().toStdString();
  EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
  Shoot(w, "procedure-ddl-page");
}

// The body editors of the procedure, function, view and event editors have
// their status bar under them, as the trigger editor has: it says
// "Modified" once the text was edited, not before.
TEST_F(RoutineEditorTest, TheBodyEditorsStatusBarShowsModifiedOnlyAfterAnEdit) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE PROCEDURE p() SELECT 1; "
                          "CREATE FUNCTION f() RETURNS INT RETURN 1; "
                          "CREATE VIEW v AS SELECT a FROM t; "
                          "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO SET @a = 1"),
            "");
  TfmViewView *view = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(view->EditObject("v", Db)) << Shown().toStdString();
  TfmProcedureView *procedure = Track(ShowProcedureEditor("p", Db));
  TfmFunctionView *function = Track(ShowFunctionEditor("f", Db));
  TfmEventView *event = Track(ShowEventEditor("e", Db));
  ASSERT_TRUE(procedure && function && event) << Shown().toStdString();
  const struct {
    QWidget *Window;
    TEditFrame *Editor;
    TStatusBar *Status;
  } cases[] = {{procedure, procedure->DefinitionFm(), procedure->stEditor()},
               {function, function->DefinitionFm(), function->stEditor()},
               {view, view->EditFm(), view->stEditor()},
               {event, event->BodyFrame(), event->stEditor()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Window->metaObject()->className());
    c.Window->show();
    Process();
    ASSERT_TRUE(c.Status);
    EXPECT_TRUE(c.Status->isVisibleTo(c.Window));
    EXPECT_EQ(c.Status->PanelText(2), "");
    c.Editor->smmEdit()->setFocus();
    QTest::keyClicks(c.Editor->smmEdit(), "x");
    Process();
    EXPECT_EQ(c.Status->PanelText(2), "Modified");
  }
  Shoot(procedure, "procedure-status-bar");
}

// On a session under ANSI_QUOTES, a routine made under another mode with
// texts in double quotes and one made under ANSI_QUOTES with names in them
// show their bodies whole and take a new body and then a new description by
// Compile, read through either metadata path; each stays under the mode it
// was made under and computes what its body says.
TEST_F(RoutineEditorTest, RoutinesWithDoubleQuotesCompileOnASessionUnderAnsiQuotes) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (7);"
                    "CREATE PROCEDURE p_text(IN x INT) BEGIN SELECT \"s \"\"q\"\" it's\", x; END;"
                    "CREATE FUNCTION f_text(s VARCHAR(10)) RETURNS VARCHAR(40) DETERMINISTIC "
                    "RETURN CONCAT(\"pre \"\"x\"\"\", s);"
                    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');"
                    "CREATE PROCEDURE \"p \"\"a\"\"\"(IN \"x y\" INT) "
                    "BEGIN SELECT \"a\", \"x y\", 'it''s \"q\"' FROM \"t\"; END;"
                    "CREATE FUNCTION \"f a\"(\"s b\" VARCHAR(10)) RETURNS VARCHAR(40) "
                    "DETERMINISTIC RETURN CONCAT('<', \"s b\", '>')"),
      "");
  const struct {
    const char *Name;
    bool Function, Ansi;
    const char *Body, *Result, *NewBody, *NewResult, *Run;
  } cases[] = {
      {"p_text", false, false, "BEGIN SELECT \"s \"\"q\"\" it's\", x; END", "s \"q\" it's\t3",
       "BEGIN SELECT \"s \"\"q\"\" it's\", x + 1; END", "s \"q\" it's\t4", "CALL p_text(3)"},
      {"p \"a\"", false, true, "BEGIN SELECT \"a\", \"x y\", 'it''s \"q\"' FROM \"t\"; END",
       "7\t3\tit's \"q\"", "BEGIN SELECT \"a\", \"x y\" + 1, 'it''s \"q\"' FROM \"t\"; END",
       "7\t4\tit's \"q\"", "CALL `p \"a\"`(3)"},
      {"f_text", true, false, "RETURN CONCAT(\"pre \"\"x\"\"\", s)", "pre \"x\"z",
       "RETURN CONCAT(\"pre \"\"x\"\"\", s, \"!\")", "pre \"x\"z!", "SELECT f_text('z')"},
      {"f a", true, true, "RETURN CONCAT('<', \"s b\", '>')", "<y>",
       "RETURN CONCAT('<<', \"s b\", '>')", "<<y>", "SELECT `f a`('y')"},
  };
  for (bool useIS : {false, true}) {
    Db->SetUseIStoRefreshMetadata(useIS);
    Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    Db->Procedures()->RefreshNames();
    Db->Functions()->RefreshNames();
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (useIS ? " (information schema)" : " (SHOW)"));
      // the first pass puts the new body in, the second the old one back
      const char *shown = useIS ? c.NewBody : c.Body;
      const char *next = useIS ? c.Body : c.NewBody;
      TfmStoredObj *w = c.Function
                            ? static_cast<TfmStoredObj *>(Track(ShowFunctionEditor(c.Name, Db)))
                            : Track(ShowProcedureEditor(c.Name, Db));
      ASSERT_TRUE(w) << Shown().toStdString();
      EXPECT_EQ(w->DefinitionFm()->Text().toStdString(), shown);
      w->DefinitionFm()->SetText(next);
      w->aCompile()->trigger();
      EXPECT_EQ(Shown(), "");
      const QString comment = QStringLiteral("n \"c\" it's %1").arg(useIS ? 2 : 1);
      w->mmDesc()->setPlainText(comment);
      w->aCompile()->trigger();
      EXPECT_EQ(Shown(), "");
      EXPECT_EQ(Routine(c.Name, "ROUTINE_DEFINITION").toStdString(), next);
      EXPECT_EQ(Routine(c.Name, "ROUTINE_COMMENT"), comment);
      EXPECT_EQ(Routine(c.Name, "FIND_IN_SET('ANSI_QUOTES', SQL_MODE) > 0"), c.Ansi ? "1" : "0");
      EXPECT_EQ(Client(c.Run).toStdString(), useIS ? c.Result : c.NewResult);
      w->SetCloseWithoutQuestions(true);
      w->Free();
      Process();
    }
  }
}

// A procedure made from a table through the editor's Create from table
// declares a parameter of every column type, the ones this program does not
// know among them, and leaves the generated columns to the server: the
// procedures are created and their CALLs run.
TEST_F(RoutineEditorTest, ProceduresFromATableOfEveryColumnKindRun) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE `it``s \"t\"` (id INT PRIMARY KEY, y INT, "
                    "gen INT AS (y * 2) VIRTUAL, st INT AS (y + 1) STORED, ip INET6, u UUID)"),
      "");
  Db->Tables()->RefreshNames();
  struct {
    int Operation;
    const char *Call;
    const char *Rows;
  } const cases[] = {
      {coInsert, "CALL p_ins(1, 20, '::1', '123e4567-e89b-12d3-a456-426655440000')",
       "1\t20\t40\t21\t::1\t123e4567-e89b-12d3-a456-426655440000"},
      {coUpdate, "CALL p_upd(1, 3, '::2', NULL)", "1\t3\t6\t4\t::2\tNULL"},
      {coDelete, "CALL p_del(1)", ""},
  };
  const char *names[] = {"p_ins", "p_upd", "p_del"};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(names[n]);
    TfmProcedureView *w = FromTableByChooser(QStringLiteral("it`s \"t\""), c.Operation);
    ASSERT_TRUE(w);
    w->edName()->setText(QString::fromLatin1(names[n++]));
    ASSERT_TRUE(w->Compile()) << Shown().toStdString() << w->DefinitionFm()->Text().toStdString();
    ASSERT_EQ(Scratch->Exec(QString::fromLatin1(c.Call)), "");
    EXPECT_EQ(Client("SELECT * FROM `it``s \"t\"`"), QString::fromLatin1(c.Rows));
  }
  EXPECT_EQ(Parameters("p_ins"), "IN\tparam_id\tint(11)\nIN\tparam_y\tint(11)\n"
                                 "IN\tparam_ip\tinet6\nIN\tparam_u\tuuid");

  // The current row of a system-versioned table is told by its key alone:
  // the end of the row the server adds to the key takes no value.
  ASSERT_EQ(Scratch->Exec(
                "CREATE TABLE sv (id INT PRIMARY KEY, a INT, rs TIMESTAMP(6) GENERATED ALWAYS AS "
                "ROW START INVISIBLE, re TIMESTAMP(6) GENERATED ALWAYS AS ROW END "
                "INVISIBLE, PERIOD FOR SYSTEM_TIME (rs, re)) WITH SYSTEM VERSIONING; "
                "INSERT INTO sv VALUES (1, 2), (2, 2)"),
            "");
  Db->Tables()->RefreshNames();
  TMyTable *versioned = Db->Tables()->FindByName(QStringLiteral("sv"));
  ASSERT_TRUE(versioned);
  for (int operation : {coUpdate, coDelete}) {
    TfmProcedureView *w = Track(NewProcedureFromTable(versioned, operation));
    ASSERT_TRUE(w);
    w->edName()->setText(operation == coUpdate ? QStringLiteral("sv_upd")
                                               : QStringLiteral("sv_del"));
    ASSERT_TRUE(w->Compile()) << Shown().toStdString() << w->DefinitionFm()->Text().toStdString();
  }
  ASSERT_EQ(Scratch->Exec("CALL sv_upd(1, 5); CALL sv_del(2)"), "");
  EXPECT_EQ(Client("SELECT * FROM sv"), "1\t5");
}

// Columns whose names leave no room for the parameter's prefix within the
// server's 64 characters get parameters cut to them, told apart from each
// other and from a name that fits, the same in every procedure of the table:
// the procedures are created, their CALLs run, and read back each lists its
// parameters apart.
TEST_F(RoutineEditorTest, ProceduresFromATableWithLongColumnNamesRun) {
  const QString start = QString(50, QLatin1Char('c')) + QStringLiteral(" col x");
  const QString fits = start + QStringLiteral("yz"), first = start + QStringLiteral("yz_first"),
                second = start + QStringLiteral("yz_later"), other(64, QLatin1Char('d'));
  ASSERT_EQ(first.size(), 64);
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE lt (id INT PRIMARY KEY, `%1` INT, `%2` "
                                         "INT, `%3` INT, `%4` INT)")
                              .arg(first, fits, second, other)),
            "");
  Db->Tables()->RefreshNames();
  struct {
    int Operation;
    const char *Name, *Call, *Rows;
  } const cases[] = {
      {coInsert, "lt_ins", "CALL lt_ins(1, 2, 3, 4, 5)", "1\t2\t3\t4\t5"},
      {coUpdate, "lt_upd", "CALL lt_upd(1, 6, 7, 8, 9)", "1\t6\t7\t8\t9"},
      {coDelete, "lt_del", "CALL lt_del(1)", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TfmProcedureView *w = FromTableByChooser(QStringLiteral("lt"), c.Operation);
    ASSERT_TRUE(w);
    w->edName()->setText(QString::fromLatin1(c.Name));
    ASSERT_TRUE(w->Compile()) << Shown().toStdString() << w->DefinitionFm()->Text().toStdString();
    ASSERT_EQ(Scratch->Exec(QString::fromLatin1(c.Call)), "");
    EXPECT_EQ(Client("SELECT * FROM lt"), QString::fromLatin1(c.Rows));
  }
  // The name that fits keeps it; the two cut to it end in _2 and _3.
  const QString names = QStringLiteral("IN\tparam_id\tint(11)\nIN\tparam_%1_2\tint(11)\n"
                                       "IN\tparam_%2\tint(11)\nIN\tparam_%1_3\tint(11)\n"
                                       "IN\tparam_%3\tint(11)")
                            .arg(start, fits, other.left(58));
  EXPECT_EQ(Parameters("lt_ins").toStdString(), names.toStdString());
  EXPECT_EQ(Parameters("lt_upd").toStdString(), names.toStdString());
  // Read back by either metadata path, a procedure takes a new description
  // with its parameters as they were.
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "information schema" : "SHOW");
    Db->SetUseIStoRefreshMetadata(useIS);
    Db->Procedures()->RefreshNames();
    TfmProcedureView *w = Track(ShowProcedureEditor(QStringLiteral("lt_upd"), Db));
    ASSERT_TRUE(w);
    TMyParameters listed;
    w->ListParams(listed);
    QStringList shown;
    for (int i = 0; i < listed.Count(); ++i)
      shown << QStringLiteral("IN\t%1\tint(11)").arg(listed.GetItems(i)->Name);
    EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), names.toStdString());
    w->mmDesc()->setPlainText(useIS ? QStringLiteral("read again") : QStringLiteral("read"));
    w->aCompile()->trigger();
    EXPECT_EQ(Shown().toStdString(), "");
    EXPECT_EQ(Parameters("lt_upd").toStdString(), names.toStdString());
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
  }
}

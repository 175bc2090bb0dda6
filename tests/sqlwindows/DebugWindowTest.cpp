// The routine debugger window on the sandbox MariaDB: opening from an editor,
// its pages, keys and captions, the watch questions, a routine that does
// not parse, closing during a run, and the splitter settings.

#include "sqlwindows/DebugF.h"

#include "dataaccess/direct/ZMySqlTr.h"

#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "frames/EditFm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/TreeList.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "sqlwindows/InputFuncParamsF.h"

#include "tests/sqlwindows/DebugTestSupport.h"
#include "tests/support/ParamEditorText.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StatementWaitWatch.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QHelpEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

class DebugWindow : public DebugTest {
protected:
  void SetUp() override {
    DebugTest::SetUp();
    if (HasFatalFailure())
      return;
    ShellHooks() = TShellHooks();
    Manager = std::make_unique<TWindowsManager>();
    SetWindowsManager(Manager.get());
    ShellHooks().AddWindow = [this](QWidget *w) { Manager->AddWindow(w); };
    ShellHooks().RemoveWindow = [this](QWidget *w) { Manager->RemoveWindow(w); };
    // Message boxes take the next answer (Yes when none is left); the
    // parameter dialog is confirmed as it stands.
    SetDialogRunHook([this](QDialog *dialog) {
      int result = mrOk;
      if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
        Shown << box->Model().Message;
        result = Answers.isEmpty() ? mrYes : Answers.takeFirst();
      } else if (auto *params = qobject_cast<TfmInputProcParams *>(dialog)) {
        Shown << QStringLiteral("params");
        if (Params)
          Params(params);
      } else {
        Shown << dialog->windowTitle();
        if (Input)
          Input(dialog);
      }
      QTimer::singleShot(0, dialog, [dialog, result] { dialog->done(result); });
    });
  }
  void TearDown() override {
    for (QPointer<TfmDebug> &w : Windows)
      delete w.data();
    Process();
    SetDialogRunHook(nullptr);
    SetWindowsManager(nullptr);
    Manager.reset();
    ShellHooks() = TShellHooks();
    DebugTest::TearDown();
  }
  static void Process() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A key pressed in the window's editor, as the user presses it there.
  static void PressInMemo(TfmDebug *w, Qt::Key key) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), key);
    Process();
  }
  // A text typed into an editor of the parameter dialog, left with Tab.
  static void TypeInto(QWidget *editor, const QString &text) {
    QLineEdit *line = tessaly::test::FocusedParamText(editor);
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Tab);
  }
  TfmDebug *Open(TMyDatabase *db, TMetaObject *object) {
    TfmDebug *w = ShowRoutineDebugger(db, object, QStringLiteral("fmProcView"));
    Windows << w;
    Process();
    return w;
  }

  std::unique_ptr<TWindowsManager> Manager;
  QList<QPointer<TfmDebug>> Windows;
  QStringList Shown;
  QList<int> Answers;
  std::function<void(QDialog *)> Input;
  std::function<void(TfmInputProcParams *)> Params;

  struct TTypedParam {
    const char *name, *type, *typed;
    const char *shown = nullptr; // what the list shows of it; the name when none
  };
  // The procedure of these IN parameters opened in the debugger: the values
  // typed into the parameter dialog at the first Step Over reach it as a
  // CALL with the same texts (quoted, or as number literals) gives them, and
  // none is left Null.
  void ExpectTypedAsCalled(const QString &proc, std::initializer_list<TTypedParam> params,
                           bool quoted, const QString &shot) {
    QStringList declared, names, shown, literals, typed;
    for (const TTypedParam &p : params) {
      declared << QStringLiteral("IN %1 %2").arg(QLatin1String(p.name), QLatin1String(p.type));
      names << QLatin1String(p.name);
      shown << QLatin1String(p.shown ? p.shown : p.name);
      typed << QString::fromUtf8(p.typed);
      literals << (quoted ? u'\'' + typed.last() + u'\'' : typed.last());
    }
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE %1(%2)\n"
                                           "BEGIN\n  DECLARE x INT DEFAULT 0;\n"
                                           "  SELECT CONCAT_WS('|', %3);\nEND")
                                .arg(proc, declared.join(QStringLiteral(", ")),
                                     shown.join(QStringLiteral(", ")))),
              QString());
    const QStringList called =
        Client(QStringLiteral("CALL %1(%2)").arg(proc, literals.join(QStringLiteral(", "))))
            .value(0)
            .split(u'|');
    ASSERT_EQ(called.size(), typed.size()) << called.join(u'|').toStdString();
    DB->Procedures()->RefreshNames();
    TfmDebug *w = Open(DB, Proc(proc));
    ASSERT_NE(w, nullptr);
    QStringList nulls;
    Params = [&](TfmInputProcParams *dialog) {
      ASSERT_EQ(dialog->EditControls().size(), typed.size());
      dialog->show();
      for (qsizetype i = 0; i < typed.size(); ++i) {
        // leaving the editor keeps what was typed
        TypeInto(dialog->EditControls()[i], typed[i]);
        if (dialog->NullControls()[i]->isChecked())
          nulls << typed[i];
      }
      if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !dir.isEmpty())
        dialog->grab().save(dir + u'/' + shot);
    };
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F8);
    Process();
    ASSERT_TRUE(Shown.contains(QStringLiteral("params"))) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(nulls.isEmpty()) << nulls.join(u',').toStdString();
    for (qsizetype i = 0; i < names.size(); ++i) {
      TTreeListNode *row = w->tlVariables()->FindNodeByText(names[i]);
      EXPECT_EQ(row ? row->Texts(1).toStdString() : std::string("none"), called[i].toStdString())
          << names[i].toStdString();
      // the first step (the DECLARE) leaves the parameters as given
      EXPECT_FALSE(row && row->Data().toBool()) << names[i].toStdString() << " shown changed";
    }
  }

  struct TCalledCase {
    const char *declare; // the declarations of v and the like
    const char *body;    // statements that set r
  };
  // Each case as a procedure run to its end in the debugger: its r equals
  // what a CALL of it gives, and the list shows v as the text shown holds.
  void ExpectEachAsCalled(const QString &prefix, std::initializer_list<TCalledCase> cases) {
    int n = 0;
    for (const TCalledCase &c : cases) {
      const QString name = prefix + QString::number(++n);
      ASSERT_EQ(Scratch
                    ->Exec(QStringLiteral("CREATE PROCEDURE %1(OUT r TEXT, OUT shown TEXT)\n"
                                          "BEGIN\n  %2;\n  %3;\n  SET shown = v;\nEND")
                               .arg(name, QLatin1String(c.declare), QLatin1String(c.body)))
                    .toStdString(),
                "");
      const QStringList called = Client(QStringLiteral("CALL %1(@r, @s); SELECT @r, @s").arg(name));
      // the rows the procedure sends come first
      ASSERT_FALSE(called.isEmpty()) << c.declare;
      const QStringList out = called.last().split(u'\t');
      DB->Procedures()->RefreshNames();
      TfmDebug *w = Open(DB, Proc(name));
      ASSERT_NE(w, nullptr);
      QApplication::setActiveWindow(w);
      w->Memo()->setFocus();
      Process();
      QTest::keyClick(w->Memo(), Qt::Key_F9);
      Process();
      EXPECT_EQ(w->MySession()->RunState(), rsStop) << c.declare;
      for (const char *variable : {"r", "shown", "v"}) {
        TTreeListNode *row = w->tlVariables()->FindNodeByText(QLatin1String(variable));
        EXPECT_EQ(row ? row->Texts(1).toStdString() : std::string("none"),
                  out.value(variable[0] == 'r' ? 0 : 1).toStdString())
            << c.declare << "; " << c.body << ": " << variable << " "
            << Shown.join(u'\n').toStdString();
      }
      Shown.clear();
    }
  }
  // Each case as a procedure run in the debugger (F9) fails with the error
  // a CALL of it fails with: its number, SQLSTATE and text.
  void ExpectEachToFailAsCalled(const QString &prefix, std::initializer_list<TCalledCase> cases) {
    int n = 0;
    for (const TCalledCase &c : cases) {
      const QString name = prefix + QString::number(++n);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE %1()\nBEGIN\n  %2;\n  %3;\nEND")
                                  .arg(name, QLatin1String(c.declare), QLatin1String(c.body))),
                QString())
          << c.declare;
      // "error: ERROR 1062 (23000) at line 1: Duplicate entry ..."
      const QString called = Client(QStringLiteral("CALL %1()").arg(name)).join(u'\n');
      ASSERT_TRUE(called.startsWith(QStringLiteral("error: "))) << c.declare;
      const QString expected = called.mid(called.lastIndexOf(QStringLiteral("ERROR ")))
                                   .replace(QStringLiteral(" at line 1: "), QStringLiteral(": "));
      DB->Procedures()->RefreshNames();
      TfmDebug *w = Open(DB, Proc(name));
      ASSERT_NE(w, nullptr);
      QApplication::setActiveWindow(w);
      w->Memo()->setFocus();
      Process();
      QTest::keyClick(w->Memo(), Qt::Key_F9);
      Process();
      EXPECT_EQ(w->MySession()->RunState(), rsError) << c.declare;
      QString shown;
      for (int i = 0; i < w->tlMessages()->Count(); ++i)
        if (w->tlMessages()->Items(i)->Texts(1) == QStringLiteral("Error"))
          shown = w->tlMessages()->Items(i)->Texts(2);
      EXPECT_EQ(shown.toStdString(), expected.toStdString()) << c.declare << "; " << c.body;
      delete w;
    }
  }
  // A procedure of these declarations stepped in the debugger up to its
  // CONCAT_WS of the watches: each watch shows what the CALL's CONCAT_WS
  // gave for it (or for the expression of the same place in called, where
  // the watch is no expression CONCAT_WS takes).
  void ExpectWatchesAsCalled(const QString &name, const QString &declarations,
                             const QStringList &watches, const QStringList &called = {}) {
    ASSERT_TRUE(called.isEmpty() || called.size() == watches.size());
    ASSERT_EQ(
        Scratch->Exec(QStringLiteral("CREATE PROCEDURE %1(OUT r TEXT)\n"
                                     "BEGIN\n%2"
                                     "  SET r = CONCAT_WS('|', %3);\n"
                                     "  SET r = r;\n"
                                     "END")
                          .arg(name, declarations,
                               (called.isEmpty() ? watches : called).join(QStringLiteral(", ")))),
        QString());
    const QStringList expected =
        Client(QStringLiteral("CALL %1(@r); SELECT @r").arg(name)).value(0).split(u'|');
    ASSERT_EQ(expected.size(), watches.size());
    DB->Procedures()->RefreshNames();
    TfmDebug *w = Open(DB, Proc(name));
    ASSERT_NE(w, nullptr);
    auto press = [](QWidget *on, Qt::Key key) {
      QApplication::setActiveWindow(on->window());
      on->setFocus();
      Process();
      QTest::keyClick(on, key);
    };
    qsizetype next = 0;
    Input = [&](QDialog *dialog) {
      if (auto *edit = dialog->findChild<QLineEdit *>())
        edit->setText(watches.value(next++));
    };
    w->pcPages()->SetActivePage(w->tsWatch());
    for (qsizetype i = 0; i < watches.size(); ++i)
      press(w->tlWatch(), Qt::Key_Insert);
    Input = nullptr;
    ASSERT_EQ(w->tlWatch()->Count(), watches.size());
    TMyDebugSession *s = w->MySession();
    auto atTheWatches = [s] {
      return s->LastExecutedSt() &&
             s->StatementText(s->LastExecutedSt()).startsWith(u"SET r = CONCAT_WS");
    };
    for (int i = 0; i < 20 && !atTheWatches(); ++i)
      press(w->Memo(), Qt::Key_F8);
    ASSERT_TRUE(atTheWatches());
    for (int i = 0; i < watches.size(); ++i)
      EXPECT_EQ(w->tlWatch()->Items(i)->Texts(1).toStdString(), expected[i].toStdString())
          << watches[i].toStdString();
  }
};

TEST_F(DebugWindow, OpensOncePerRoutineAndDatabaseWithItsCaptionAndPages) {
  TMyProcedure *walk = Proc(QStringLiteral("walk"));
  TfmDebug *w = Open(DB, walk);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Procedure Debug - [walk] - [debugged]"));
  EXPECT_EQ(w->ObjectName(), QStringLiteral("Function Debug - walk"));
  EXPECT_EQ(w->ObjectType(), 47);
  EXPECT_EQ(w->Memo()->Text(), w->MySession()->FuncText());
  EXPECT_TRUE(w->aStepOver()->isEnabled());
  EXPECT_FALSE(w->aPause()->isEnabled());
  EXPECT_EQ(Open(DB, walk), w);

  // the same routine of another registration is debugged in a window of its own
  TMyDatabase *other = Register(QStringLiteral("other"));
  TfmDebug *second = Open(other, Proc(QStringLiteral("walk"), other));
  EXPECT_NE(second, w);
  EXPECT_EQ(second->windowTitle(), QStringLiteral("Procedure Debug - [walk] - [other]"));

  QStringList pages;
  for (int i = 0; i < w->pcPages()->PageCount(); ++i)
    if (w->pcPages()->Pages(i)->TabVisible())
      pages << w->pcPages()->Pages(i)->Caption();
  EXPECT_EQ(pages, QStringList({"&Parameters and Variables", "&Watch", "Last &Statement",
                                "&Breakpoints", "&Messages"}));
  EXPECT_FALSE(w->tlVariables()->Columns(2)->Visible());
  EXPECT_TRUE(w->tlVariables()->Columns(3)->Visible());
  const struct {
    QAction *action;
    QKeySequence key;
  } keys[] = {{w->aStepOver(), QKeySequence(Qt::Key_F8)},
              {w->aRun(), QKeySequence(Qt::Key_F9)},
              {w->aRunToCursor(), QKeySequence(Qt::Key_F4)},
              {w->aReset(), QKeySequence(Qt::CTRL | Qt::Key_F2)},
              {w->aPause(), QKeySequence(Qt::CTRL | Qt::Key_P)},
              {w->aToggleBreakpoint(), QKeySequence(Qt::CTRL | Qt::Key_F8)},
              {w->aAddWatchFromEdit(), QKeySequence(Qt::CTRL | Qt::Key_F7)}};
  for (const auto &k : keys)
    EXPECT_EQ(k.action->shortcut(), k.key) << k.action->text().toStdString();
  QStringList toolbar;
  for (int i = 0; i < w->bmBar1()->ItemLinks()->Count(); ++i)
    if (QAction *a = w->bmBar1()->ItemLinks()->Items(i)->Item()->Action(); a && a->isVisible())
      toolbar << a->text();
  EXPECT_FALSE(toolbar.contains(QStringLiteral("Commit Retaining")))
      << toolbar.join(",").toStdString();
  EXPECT_TRUE(toolbar.contains(QStringLiteral("Run to Cursor")));

  // a step through the window: the dialog, the variables, the last statement
  w->aStepOver()->trigger();
  EXPECT_EQ(Shown, QStringList(QStringLiteral("params")));
  EXPECT_FALSE(w->smmLastStatement()->Text().isEmpty());
  EXPECT_GT(w->tlVariables()->Count(), 0);
  EXPECT_EQ(w->Memo()->CurrentDebugLine(),
            w->MySession()->LineOfPos(w->MySession()->CurSt()->src_pos()));
  EXPECT_TRUE(w->aCommit()->isEnabled());
  w->resize(900, 650);
  Process();
  EXPECT_EQ(ClippedTexts(w), QStringList());
  Shoot(w, QStringLiteral("routine-debugger"));
}

// A registration through the HTTP tunnel gets no debugger, and is told why:
// the debugger keeps the routine's variables in its session, and the tunnel
// runs each statement in a new one. The window opened, and every step lost
// what the steps before had set (a DECLARE ... DEFAULT 1 showed Null).
TEST_F(DebugWindow, ThroughTheHttpTunnelTheDebuggerSaysWhyItCannotStepARoutine) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TMyDatabase *tunnelled = Register(QStringLiteral("tunnelled"));
  tunnelled->Disconnect();
  tunnelled->SetHttpProxyEnable(true);
  tunnelled->SetHttpProxy(url);
  ASSERT_TRUE(tunnelled->Connect());
  TMyProcedure *walk = Proc(QStringLiteral("walk"), tunnelled);
  ASSERT_NE(walk, nullptr);
  QStringList clipped;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
      Shown << box->Model().Message;
      box->show();
      Process();
      clipped << ClippedTexts(box);
      Shoot(box, QStringLiteral("debugger-through-http-tunnel"));
    }
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  EXPECT_EQ(Open(tunnelled, walk), nullptr);
  EXPECT_EQ(clipped, QStringList());
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown.first().startsWith(
      QStringLiteral("The routine debugger cannot run through the HTTP tunnel")))
      << Shown.first().toStdString();
  EXPECT_EQ(WindowsManager()->Count(), 0);
  // The same routine of the direct registration is debugged.
  EXPECT_NE(Open(DB, Proc(QStringLiteral("walk"))), nullptr);
}

// The routine's text is shown from its first column while it is stepped,
// and at the end the session is gone and the run commands are off.
TEST_F(DebugWindow, TheTextStaysAtItsFirstColumnAndTheEndTurnsTheRunCommandsOff) {
  // in the main window's area beside the routine's editor, as the program
  // opens it: made hidden, shown after its first reset
  TMdiArea area;
  area.resize(1000, 700);
  area.show();
  ShellHooks().MdiArea = [&area] { return &area; };
  QWidget *editor = new QWidget;
  area.AddChild(editor)->show();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  Process();
  const auto offset = [w] { return w->Memo()->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET); };
  EXPECT_EQ(offset(), 0);
  TMyDebugSession *s = w->MySession();
  w->aStepOver()->trigger();
  Process();
  ASSERT_NE(s->LastExecutedSt(), nullptr);
  EXPECT_EQ(offset(), 0);
  Shoot(&area, QStringLiteral("routine-debugger-first-step"));
  w->aRun()->trigger();
  Process();
  EXPECT_EQ(s->RunState(), rsStop);
  EXPECT_EQ(offset(), 0);
  for (QAction *a : {w->aStepOver(), w->aTraceInto(), w->aRun(), w->aRunToCursor()})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(s->Transact()->Connected());
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx t JOIN "
                                  "information_schema.processlist p ON p.id = "
                                  "t.trx_mysql_thread_id WHERE p.db = '%1'")
                       .arg(Scratch->Name())),
            QStringList("0"));
  // Reset starts a new run on a new session
  w->aReset()->trigger();
  EXPECT_TRUE(w->aStepOver()->isEnabled());
  EXPECT_TRUE(s->Transact()->Connected());
  delete w;
  ShellHooks().MdiArea = nullptr;
}

TEST_F(DebugWindow, TheKeysStepRunToTheCaretToggleBreakpointsAndReset) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Memo()->isReadOnly());
  w->resize(900, 650);
  // A key goes to the editor of the active window (a dialog in between
  // takes the activation away).
  auto press = [w](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), key, modifiers);
  };
  TMyDebugSession *s = w->MySession();
  press(Qt::Key_F8);
  ASSERT_NE(s->LastExecutedSt(), nullptr);
  EXPECT_EQ(Shown, QStringList(QStringLiteral("params")));
  const QString text = s->FuncText();
  const int fetch = s->LineOfPos(int(text.indexOf(QStringLiteral("FETCH cur"))));
  w->Memo()->SetCaretXY(0, fetch);
  press(Qt::Key_F8, Qt::ControlModifier);
  ASSERT_EQ(w->tlBreakpoints()->Count(), 1);
  EXPECT_EQ(w->tlBreakpoints()->Items(0)->Texts(0), QString::number(fetch + 1));
  EXPECT_EQ(w->tlBreakpoints()->Items(0)->Texts(1), QStringLiteral("FETCH cur INTO v_id, v_price"));
  press(Qt::Key_F9);
  ASSERT_NE(s->CurSt(), nullptr);
  EXPECT_EQ(s->LineOfPos(s->CurSt()->src_pos()), fetch);
  EXPECT_EQ(w->Memo()->CurrentDebugLine(), fetch);
  w->pcPages()->SetActivePage(w->tsBreakpoints());
  Process();
  Shoot(w, QStringLiteral("routine-debugger-breakpoints"));
  w->Memo()->SetCaretXY(0, fetch);
  press(Qt::Key_F8, Qt::ControlModifier); // off again
  EXPECT_EQ(w->tlBreakpoints()->Count(), 0);
  const int close = s->LineOfPos(int(text.indexOf(QStringLiteral("CLOSE cur"))));
  w->Memo()->SetCaretXY(0, close);
  press(Qt::Key_F4);
  ASSERT_NE(s->CurSt(), nullptr);
  EXPECT_EQ(s->LineOfPos(s->CurSt()->src_pos()), close);
  press(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(s->LastExecutedSt(), nullptr);
  EXPECT_EQ(s->RunState(), rsReady);
}

// With the program's shortcut table the debugger's commands take the
// table's keys: F5 toggles a breakpoint (once), the window's own Ctrl+F8 no
// longer does.
// The editor's popup on a line with a breakpoint offers Breakpoint
// Properties disabled, with a hint that says why: a breakpoint here has no
// condition, pass count or action, and the command opened nothing.
TEST_F(DebugWindow, BreakpointPropertiesIsDisabledWithItsReason) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  w->resize(900, 650);
  TSQLUniMemo *memo = w->Memo();
  const int line = int(memo->Text().left(memo->Text().indexOf(u"SET a = 0")).count(u'\n'));
  QApplication::setActiveWindow(w);
  memo->setFocus();
  memo->setCursorPosition(line, 0);
  QTest::keyClick(memo, Qt::Key_F8, Qt::ControlModifier);
  ASSERT_EQ(memo->GetBreakpoint(line) ? memo->GetBreakpoint(line)->Style() : bpsUnknown,
            bpsEnabled);
  QAction *properties = w->frEdit()->Action(QStringLiteral("sqlBreakpointProperties"));
  ASSERT_NE(properties, nullptr);
  const QPoint at = memo->viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, memo->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(memo->viewport(), &event);
  EXPECT_TRUE(properties->isVisible());
  EXPECT_FALSE(properties->isEnabled());
  EXPECT_TRUE(properties->toolTip().contains(QStringLiteral("not offered")))
      << properties->toolTip().toStdString();
  w->frEdit()->PopupMenu()->hide();
}

TEST_F(DebugWindow, TheShortcutTableGivesToggleBreakpointF5) {
  // Made as the program makes them: after the server kind, which decides
  // the table's debugger entries.
  TMyAppSettings settings;
  SetAppSettings(&settings);
  SetShellSettings(std::make_unique<TAppShellSettings>());
  struct Reset {
    TMyAppSettings *Fixture;
    ~Reset() {
      SetShellSettings(nullptr);
      SetAppSettings(Fixture);
    }
  } reset{Settings.get()};
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->aToggleBreakpoint()->shortcut().toString().toStdString(), "F5");
  EXPECT_EQ(w->aStepOver()->shortcut().toString().toStdString(), "F8");
  auto press = [w](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), key, modifiers);
    Process();
  };
  TMyDebugSession *s = w->MySession();
  const int fetch = s->LineOfPos(int(s->FuncText().indexOf(QStringLiteral("FETCH cur"))));
  w->Memo()->SetCaretXY(0, fetch);
  press(Qt::Key_F5);
  ASSERT_EQ(w->tlBreakpoints()->Count(), 1);
  EXPECT_EQ(w->tlBreakpoints()->Items(0)->Texts(0), QString::number(fetch + 1));
  press(Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(w->tlBreakpoints()->Count(), 1);
  press(Qt::Key_F5);
  EXPECT_EQ(w->tlBreakpoints()->Count(), 0);
}

TEST_F(DebugWindow, TraceIntoShowsTheCalledProcedureWithItsMarksAndComesBack) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE caller()\n"
                                         "BEGIN\n"
                                         "  DECLARE n INT DEFAULT 0;\n"
                                         "  DECLARE k INT DEFAULT 1;\n"
                                         "  CALL walk(n, 10, k);\n"
                                         "  SET n = n + 1;\n"
                                         "END")),
            QString());
  TfmDebug *w = Open(DB, Proc(QStringLiteral("caller")));
  ASSERT_NE(w, nullptr);
  w->resize(900, 650);
  EXPECT_EQ(w->aTraceInto()->shortcut(), QKeySequence(Qt::Key_F7));
  EXPECT_TRUE(w->aTraceInto()->isEnabled());
  TMyDebugSession *s = w->MySession();
  const QString callerText = w->Memo()->Text();
  for (int i = 0;
       i < 5 && s->CurSt() && !s->StatementText(s->CurSt()).startsWith(QStringLiteral("CALL")); ++i)
    w->aStepOver()->trigger();
  ASSERT_NE(s->CurSt(), nullptr);
  const int callLine = s->LineOfPos(s->CurSt()->src_pos());
  EXPECT_FALSE(w->lbCallStack()->isVisible());

  // F7 on the call: the editor shows walk at its first statement, the
  // way to it above, its parameters below; its marks toggle in the editor
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F7);
  ASSERT_EQ(s->CallDepth(), 1);
  EXPECT_EQ(w->Memo()->Text(), s->FuncText());
  EXPECT_TRUE(w->Memo()->Text().contains(QStringLiteral("read_loop")));
  EXPECT_TRUE(w->lbCallStack()->isVisible());
  EXPECT_EQ(w->lbCallStack()->text(), QStringLiteral("Call stack: caller > walk"));
  EXPECT_EQ(w->Memo()->CurrentDebugLine(), s->LineOfPos(s->CurSt()->src_pos()));
  EXPECT_GE(w->tlVariables()->Count(), 3);
  const int fetch = s->LineOfPos(int(s->FuncText().indexOf(QStringLiteral("FETCH cur"))));
  w->Memo()->SetCaretXY(0, fetch);
  w->aToggleBreakpoint()->trigger();
  ASSERT_EQ(w->tlBreakpoints()->Count(), 1);
  EXPECT_EQ(w->tlBreakpoints()->Items(0)->Texts(1), QStringLiteral("FETCH cur INTO v_id, v_price"));
  // Run stops there in the callee
  w->aRun()->trigger();
  ASSERT_EQ(s->CallDepth(), 1);
  EXPECT_EQ(w->Memo()->CurrentDebugLine(), fetch);
  Process();
  EXPECT_EQ(ClippedTexts(w), QStringList());
  Shoot(w, QStringLiteral("routine-debugger-trace-into"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("routine-debugger-trace-into")));

  // switched off, Run goes on to the caller's end with walk's output back
  w->Memo()->SetCaretXY(0, fetch);
  w->aToggleBreakpoint()->trigger();
  w->aRun()->trigger();
  EXPECT_EQ(s->CallDepth(), 0);
  EXPECT_EQ(s->RunState(), rsStop);
  EXPECT_EQ(w->Memo()->Text(), callerText);
  EXPECT_FALSE(w->lbCallStack()->isVisible());
  EXPECT_EQ(w->tlBreakpoints()->Count(), 0);
  const TDebugVariable *n = nullptr;
  for (const TDebugVariable &v : s->Variables())
    if (v.Name == QStringLiteral("n"))
      n = &v;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Value, QStringLiteral("4"));
  // the caller's own marks are back in the editor
  w->Memo()->SetCaretXY(0, callLine);
  w->aToggleBreakpoint()->trigger();
  EXPECT_EQ(w->tlBreakpoints()->Count(), 1);
}

// A called procedure shorter than its caller: the caller's breakpoints
// below the callee's last line stay set while the callee is shown, and the
// run stops at them again when it comes back, in every pass of the loop.
TEST_F(DebugWindow, TracingIntoAShorterProcedureKeepsTheCallersBreakpointsInItsLoop) {
  for (const char *sql : {"CREATE PROCEDURE addone(INOUT t INT) SET t = t + 1",
                          "CREATE PROCEDURE looper(OUT r TEXT)\n"
                          "BEGIN\n"
                          "  DECLARE i INT DEFAULT 0;\n"
                          "  DECLARE t INT DEFAULT 0;\n"
                          "  SET r = '';\n"
                          "  WHILE i < 3 DO\n"
                          "    SET i = i + 1;\n"
                          "    CALL addone(t);\n"
                          "    SET r = CONCAT(r, t);\n"
                          "  END WHILE;\n"
                          "END"})
    ASSERT_EQ(Scratch->Exec(QLatin1String(sql)), QString()) << sql;
  const QStringList called = Client(QStringLiteral("CALL looper(@r); SELECT @r"));
  ASSERT_EQ(called, QStringList(QStringLiteral("123")));
  TfmDebug *w = Open(DB, Proc(QStringLiteral("looper")));
  ASSERT_NE(w, nullptr);
  w->resize(900, 650);
  TMyDebugSession *s = w->MySession();
  auto press = [w](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), key, modifiers);
    Process();
  };
  const QString text = s->FuncText();
  const int call = s->LineOfPos(int(text.indexOf(QStringLiteral("CALL addone"))));
  const int concat = s->LineOfPos(int(text.indexOf(QStringLiteral("SET r = CONCAT"))));
  for (int line : {call, concat}) {
    w->Memo()->SetCaretXY(0, line);
    press(Qt::Key_F8, Qt::ControlModifier);
  }
  ASSERT_EQ(w->tlBreakpoints()->Count(), 2);
  auto lineOfCurrent = [s] { return s->CurSt() ? s->LineOfPos(s->CurSt()->src_pos()) : -1; };
  auto markOf = [w](int line) {
    TBreakpoint *b = w->Memo()->GetBreakpoint(line);
    return b ? b->Style() : bpsUnknown;
  };
  for (int pass = 1; pass <= 3; ++pass) {
    press(Qt::Key_F9);
    ASSERT_EQ(lineOfCurrent(), call) << pass;
    press(Qt::Key_F7);
    ASSERT_EQ(s->CallDepth(), 1) << pass;
    press(Qt::Key_F9);
    EXPECT_EQ(s->CallDepth(), 0) << pass;
    ASSERT_EQ(lineOfCurrent(), concat) << pass;
    EXPECT_EQ(w->Memo()->Text(), text);
    EXPECT_EQ(markOf(call), bpsEnabled) << pass;
    EXPECT_EQ(markOf(concat), bpsEnabled) << pass;
    EXPECT_EQ(w->tlBreakpoints()->Count(), 2) << pass;
  }
  press(Qt::Key_F9);
  EXPECT_EQ(s->RunState(), rsStop);
  TTreeListNode *r = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  EXPECT_EQ(r ? r->Texts(1) : QStringLiteral("none"), called.value(0));
  EXPECT_EQ(markOf(call), bpsEnabled);
  EXPECT_EQ(markOf(concat), bpsEnabled);
}

TEST_F(DebugWindow, TheListAndTheHintShowAFetchedValueAsItIs) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO items VALUES (4, 'it''s\\nodd\\\\', 1)")),
            QString());
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE PROCEDURE peek()\n"
                                   "BEGIN\n"
                                   "  DECLARE v_name VARCHAR(50);\n"
                                   "  DECLARE c CURSOR FOR SELECT name FROM items WHERE id = 4;\n"
                                   "  OPEN c;\n"
                                   "  FETCH c INTO v_name;\n"
                                   "END")),
      QString());
  TfmDebug *w = Open(DB, Proc(QStringLiteral("peek")));
  ASSERT_NE(w, nullptr);
  w->aRun()->trigger();
  EXPECT_EQ(w->MySession()->RunState(), rsStop);
  TTreeListNode *row = w->tlVariables()->FindNodeByText(QStringLiteral("v_name"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Texts(1), QStringLiteral("it's\nodd\\"));
  EXPECT_EQ(w->tlVariables()->FindNodeByText(QStringLiteral("c"))->Texts(1),
            QStringLiteral("< Cursor >"));
  // the hint over the name in the editor
  w->show();
  Process();
  TSQLUniMemo *memo = w->Memo();
  const int pos = int(memo->Text().indexOf(QStringLiteral("v_name VARCHAR"))) + 2;
  const int byte = memo->PosToByte(pos);
  const QPoint at(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, byte)),
                  int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, byte)) + 3);
  EXPECT_EQ(w->HintAt(at), QStringLiteral("'it''s\nodd\\'"));
  EXPECT_EQ(w->HintAt(QPoint(at.x(), at.y() + 200)), QString());
  // at the end the session is gone: nothing to commit, nothing to step, said once
  EXPECT_FALSE(w->aCommit()->isEnabled());
  EXPECT_FALSE(w->aStepOver()->isEnabled());
  EXPECT_FALSE(w->aRun()->isEnabled());
  EXPECT_FALSE(w->aRunToCursor()->isEnabled());
  const int messages = w->tlMessages()->Count();
  w->aStepOver()->trigger();
  Process();
  EXPECT_EQ(w->tlMessages()->Count(), messages);
}

// Watches typed into the watch list (Insert) compute as the routine would:
// over a DECIMAL(10,2) variable they keep the scales the server gives the
// same expressions over the column the value came from.
TEST_F(DebugWindow, WatchesOverADecimalVariableComputeWithItsDeclaredScale) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  w->resize(900, 650);
  auto press = [](QWidget *on, Qt::Key key) {
    QApplication::setActiveWindow(on->window());
    on->setFocus();
    Process();
    QTest::keyClick(on, key);
  };
  const QStringList watches{"v_price", "v_price * 2", "v_price / 3", "v_price + b"};
  qsizetype next = 0;
  Input = [&](QDialog *dialog) {
    if (auto *edit = dialog->findChild<QLineEdit *>())
      edit->setText(watches.value(next++));
  };
  w->pcPages()->SetActivePage(w->tsWatch());
  for (qsizetype i = 0; i < watches.size(); ++i)
    press(w->tlWatch(), Qt::Key_Insert);
  ASSERT_EQ(w->tlWatch()->Count(), watches.size());
  TMyDebugSession *s = w->MySession();
  // The parameter dialog is confirmed as it stands: b is NULL, so the last
  // watch is too. Step to the statement after the first FETCH.
  for (int i = 0; i < 30 && !(s->LastExecutedSt() &&
                              s->StatementText(s->LastExecutedSt()).startsWith(u"FETCH"));
       ++i)
    press(w->Memo(), Qt::Key_F8);
  ASSERT_TRUE(s->LastExecutedSt() && s->StatementText(s->LastExecutedSt()).startsWith(u"FETCH"));
  const QStringList expected =
      Client(QStringLiteral("SELECT price, price * 2, price / 3 FROM items WHERE id = 1"))
          .value(0)
          .split(u'\t');
  ASSERT_EQ(expected, QStringList({"5.00", "10.00", "1.666667"}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(w->tlWatch()->Items(i)->Texts(1).toStdString(), expected[i].toStdString())
        << watches[i].toStdString();
  EXPECT_EQ(w->tlWatch()->Items(3)->Texts(1), QStringLiteral("Null"));
}

// After each step the value columns of the variables and watch lists take
// their longest value, up to half the window; a value wider than that shows
// whole in the list's hint, and a width the user dragged stays.
TEST_F(DebugWindow, TheValueColumnsFitTheirLongestValueAndKeepADraggedWidth) {
  const QString wide = QStringLiteral("12345678901234567891.5123456789");
  const QString longest(400, u'x');
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE wide()\n"
                                         "BEGIN\n"
                                         "  DECLARE d DECIMAL(30,10) DEFAULT %1;\n"
                                         "  DECLARE t VARCHAR(400) DEFAULT REPEAT('x', 400);\n"
                                         "  SET d = d + 0;\n"
                                         "  SET t = t;\n"
                                         "END")
                              .arg(wide)),
            QString());
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("wide")));
  ASSERT_NE(w, nullptr);
  w->resize(1000, 650);
  w->show();
  Process();
  Input = [](QDialog *dialog) {
    if (auto *edit = dialog->findChild<QLineEdit *>())
      edit->setText(QStringLiteral("d"));
  };
  w->pcPages()->SetActivePage(w->tsWatch());
  QApplication::setActiveWindow(w);
  w->tlWatch()->setFocus();
  QTest::keyClick(w->tlWatch(), Qt::Key_Insert);
  ASSERT_EQ(w->tlWatch()->Count(), 1);
  w->pcPages()->SetActivePage(w->tsVariables());
  TTreeList *vars = w->tlVariables();
  auto value = [vars](const char *name) {
    TTreeListNode *row = vars->FindNodeByText(QLatin1String(name));
    return row ? row->Texts(1) : QString();
  };
  auto step = [&] {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    QTest::keyClick(w->Memo(), Qt::Key_F8);
    Process();
  };
  // the room a cell needs for its whole text
  auto needed = [](TTreeList *list, TTreeListNode *row) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    return list->itemDelegate()->sizeHint(option, list->Model()->IndexOf(row, 1)).width();
  };
  // d has its value, t not yet: the column shows d whole
  for (int i = 0; i < 10 && value("d") != wide; ++i)
    step();
  ASSERT_EQ(value("d"), wide);
  ASSERT_NE(value("t"), longest);
  ASSERT_GT(needed(vars, vars->FindNodeByText(QStringLiteral("d"))),
            vars->fontMetrics().horizontalAdvance(wide));
  EXPECT_GE(vars->columnWidth(1), needed(vars, vars->FindNodeByText(QStringLiteral("d"))));
  for (int i = 0; i < 10 && value("t") != longest; ++i)
    step();
  ASSERT_EQ(value("t"), longest);
  ASSERT_EQ(w->tlWatch()->Items(0)->Texts(1), wide);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, QStringLiteral("routine-debugger-wide-values")));
  // the longest value is wider than half the window: the column stops there
  EXPECT_EQ(vars->columnWidth(1), w->width() / 2);
  EXPECT_GE(w->tlWatch()->columnWidth(1), needed(w->tlWatch(), w->tlWatch()->Items(0)));
  // the hint over the cut value shows it whole
  TTreeListNode *t = vars->FindNodeByText(QStringLiteral("t"));
  const QPoint at = vars->visualRect(vars->Model()->IndexOf(t, 1)).center();
  QHelpEvent help(QEvent::ToolTip, at, vars->viewport()->mapToGlobal(at));
  QApplication::sendEvent(vars->viewport(), &help);
  EXPECT_TRUE(QToolTip::text() == longest) << QToolTip::text().size();
  QToolTip::hideText();
  // the user drags the value column narrower; the next step keeps that width
  QHeaderView *header = vars->header();
  const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
  const int y = header->height() / 2;
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(edge - 200, y),
                   QPointF(header->viewport()->mapToGlobal(QPoint(edge - 200, y))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &move);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 200, y));
  const int dragged = vars->columnWidth(1);
  ASSERT_LT(dragged, w->width() / 2);
  step();
  EXPECT_EQ(vars->columnWidth(1), dragged);
}

TEST_F(DebugWindow, DeletingOneWatchAsksAndDeletingAllDoesNot) {
  TfmDebug *w = Open(DB, Func(QStringLiteral("price_of")));
  ASSERT_NE(w, nullptr);
  Input = [](QDialog *dialog) {
    if (auto *edit = dialog->findChild<QLineEdit *>())
      edit->setText(edit->text().isEmpty() ? QStringLiteral("i * 2") : edit->text());
  };
  w->aAddWatch()->trigger();
  w->AddWatch(QStringLiteral("n"));
  ASSERT_EQ(w->tlWatch()->Count(), 2);
  EXPECT_EQ(w->tlWatch()->Items(0)->Texts(0), QStringLiteral("i * 2"));
  Shown.clear();
  Answers << mrNo;
  w->tlWatch()->SetFocusedNode(w->tlWatch()->Items(0));
  w->aDeleteWatch()->trigger();
  EXPECT_EQ(w->tlWatch()->Count(), 2);
  w->aDeleteWatch()->trigger();
  EXPECT_EQ(w->tlWatch()->Count(), 1);
  EXPECT_EQ(Shown, QStringList({"Are you sure you wish to delete selected watch?",
                                "Are you sure you wish to delete selected watch?"}));
  Shown.clear();
  w->AddWatch(QStringLiteral("n + 1"));
  w->aDeleteAllWatches()->trigger();
  EXPECT_EQ(w->tlWatch()->Count(), 0);
  EXPECT_EQ(Shown, QStringList({"Add Watch"}));
}

TEST_F(DebugWindow, ARoutineThatDoesNotParseSelectsItsErrorAndResetRepeatsIt) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("bump")));
  ASSERT_NE(w, nullptr);
  const QString broken = QStringLiteral("CREATE PROCEDURE bump()\nBEGIN\n  SELECT 1;\nEND IF");
  w->MySession()->SetFuncText(broken);
  w->frEdit()->SetText(broken);
  Shown.clear();
  EXPECT_FALSE(w->Reset());
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_FALSE(w->aStepOver()->isEnabled());
  EXPECT_FALSE(w->aRun()->isEnabled());
  EXPECT_FALSE(w->aRunToCursor()->isEnabled());
  const auto *parse = w->MySession()->ParseCtx();
  EXPECT_EQ(w->Memo()->SelStart(), parse->errpos());
  EXPECT_EQ(w->Memo()->SelLength(), parse->errlen());
  w->aReset()->trigger();
  EXPECT_EQ(Shown.size(), 2);
  EXPECT_EQ(Shown[1], Shown[0]);
}

// A FOR loop of numbers runs as a CALL runs it: its bounds taken once, the
// counter its own variable, REVERSE, ITERATE and LEAVE of its label, an
// empty range, one loop inside another.
// The values asked for are those the stepped text reads, also when the
// routine was dropped or made anew with other parameters after the
// debugger opened: the dialog asked for the parameters the database lists
// now, none for a dropped routine, and the run went on with b and c Null.
TEST_F(DebugWindow, TheValuesAskedForAreThoseOfTheSteppedTextAfterTheRoutineChanged) {
  for (const char *change :
       {"DROP PROCEDURE walk", "DROP PROCEDURE walk; CREATE PROCEDURE walk(IN x INT) SELECT x"}) {
    TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
    ASSERT_NE(w, nullptr);
    for (const QString &sql : QString::fromLatin1(change).split(QStringLiteral("; ")))
      ASSERT_EQ(Scratch->Exec(sql), QString()) << change;
    DB->Procedures()->RefreshNames();
    QStringList asked;
    Params = [&](TfmInputProcParams *dialog) {
      dialog->show();
      const QStringList typed{QStringLiteral("7.5"), QStringLiteral("3")};
      for (qsizetype i = 0; i < dialog->EditControls().size(); ++i) {
        asked << dialog->EditControls()[i]->objectName();
        TypeInto(dialog->EditControls()[i], typed.value(i));
      }
    };
    PressInMemo(w, Qt::Key_F8);
    EXPECT_EQ(asked.size(), 2) << change;
    for (const auto &[name, value] : {std::pair{"b", "7.50"}, {"c", "3"}}) {
      TTreeListNode *row = w->tlVariables()->FindNodeByText(QLatin1String(name));
      EXPECT_EQ(row ? row->Texts(1).toStdString() : std::string("none"), value)
          << change << ": " << name;
    }
    delete w;
    Params = nullptr;
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP PROCEDURE IF EXISTS walk")), QString());
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(DebugFixtureSql[3])), QString());
    DB->Procedures()->RefreshNames();
  }
}

TEST_F(DebugWindow, AForLoopOfNumbersRunsAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("counted"),
      {{"DECLARE v INT DEFAULT 0", "SET r = ''; FOR i IN 1..3 DO SET r = CONCAT(r, i); END FOR"},
       {"DECLARE v INT DEFAULT 5",
        "SET r = ''; l: FOR i IN REVERSE 1..v DO IF i = 4 THEN ITERATE l; END IF; "
        "IF i = 2 THEN LEAVE l; END IF; SET r = CONCAT(r, i); END FOR l"},
       {"DECLARE v INT DEFAULT 2", "SET r = ''; FOR v IN v .. v+2 DO SET r = CONCAT(r, v); END "
                                   "FOR; SET r = CONCAT(r, ':', v)"},
       {"DECLARE v INT DEFAULT 0", "SET r = 'none'; FOR i IN 3..1 DO SET r = 'ran'; END FOR"},
       {"DECLARE v INT DEFAULT 0", "SET r = ''; FOR i IN 1..2 DO FOR j IN i..2 DO SET v = v + 1; "
                                   "SET r = CONCAT(r, i, j, '-'); END FOR; END FOR"},
       {"DECLARE v INT DEFAULT 3",
        "SET r = ''; FOR i IN 1..v DO SET v = 1; SET r = CONCAT(r, i); END FOR"}});
}

// Stepping through a FOR loop shows its counter among the variables, with
// the value of the turn the loop is in.
TEST_F(DebugWindow, SteppingThroughAForLoopShowsItsCounter) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE counts(OUT r TEXT)\nBEGIN\n  SET r = "
                                         "'';\n  FOR i IN 1..3 DO\n    SET r = CONCAT(r, i);\n  "
                                         "END FOR;\nEND")),
            QString());
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("counts")));
  ASSERT_NE(w, nullptr);
  TMyDebugSession *s = w->MySession();
  const int body = int(s->FuncText().indexOf(QStringLiteral("SET r = CONCAT")));
  QStringList seen;
  for (int step = 0; step < 30 && (step == 0 || s->CurSt()); ++step) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F8);
    Process();
    if (s->CurSt() && s->CurSt()->src_pos() == body) {
      TTreeListNode *row = w->tlVariables()->FindNodeByText(QStringLiteral("i"));
      seen << (row ? row->Texts(1) : QStringLiteral("none"));
      if (seen.size() == 2) {
        w->resize(900, 650);
        w->show();
        Process();
        Shoot(w, QStringLiteral("routine-debugger-for-numbers"));
      }
    }
  }
  EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
  TTreeListNode *r = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  EXPECT_EQ(r ? r->Texts(1) : QStringLiteral("none"), QStringLiteral("123"));
  delete w;
}

// A FOR loop over a cursor's rows, or a query's, runs as a CALL runs it:
// each field the body names holds the row's column of its name, ITERATE and
// LEAVE act on the loop, and the cursor is closed after it (a second loop
// over the same cursor opens it again).
TEST_F(DebugWindow, AForLoopOverRowsRunsAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("rowed"),
      {{"DECLARE v INT DEFAULT 0",
        "SET r = ''; FOR rec IN (SELECT id, name AS `Name` FROM items ORDER BY id) DO "
        "SET r = CONCAT(r, rec.id, rec.name, ','); SET v = v + 1; END FOR"},
       {"DECLARE v INT DEFAULT 0; "
        "DECLARE c CURSOR FOR SELECT id, id * 2 AS twice FROM items ORDER BY id DESC",
        "SET r = ''; l: FOR rec IN c DO SET v = v + 1; IF v = 1 THEN ITERATE l; END IF; "
        "IF v = 3 THEN LEAVE l; END IF; SET r = CONCAT(r, rec.twice); END FOR l; "
        "SET r = CONCAT(r, ':', v)"},
       {"DECLARE v INT DEFAULT 0",
        "SET r = 'none'; FOR rec IN (SELECT id FROM items WHERE id < 0) DO SET r = 'ran'; "
        "END FOR"},
       {"DECLARE v INT DEFAULT 0; DECLARE c CURSOR FOR SELECT id FROM items",
        "FOR a IN c DO SET v = v + 1; END FOR; FOR b IN c DO SET v = v + 1; END FOR; SET r = v"}});
}

// A cursor with parameters runs as a CALL runs it: OPEN and FOR give the
// parameters the values of the arguments in the parameters' types, the
// query reads the parameters where a variable of the routine has the same
// name, and a cursor opened again reads with its new arguments. The
// debugger refused such a routine ("Cursors with parameters cannot be
// stepped in the debugger").
TEST_F(DebugWindow, ACursorWithParametersRunsAsACallDoes) {
  if (!Scratch
           ->Exec(QStringLiteral("CREATE PROCEDURE has_params() BEGIN DECLARE c CURSOR (p INT) "
                                 "FOR SELECT p; END"))
           .isEmpty())
    GTEST_SKIP() << "the server has no cursors with parameters";
  ExpectEachAsCalled(
      QStringLiteral("cparams"),
      {{"DECLARE v INT DEFAULT 0; DECLARE c CURSOR (p INT) FOR SELECT id FROM items WHERE id > p "
        "ORDER BY id",
        "SET r = ''; FOR rec IN c(1) DO SET r = CONCAT(r, rec.id); SET v = v + 1; END FOR"},
       {"DECLARE v INT DEFAULT 0; DECLARE p INT DEFAULT 100; DECLARE done INT DEFAULT 0; "
        "DECLARE i INT; DECLARE c CURSOR (p INT, n VARCHAR(3)) FOR SELECT id FROM items "
        "WHERE id >= p AND name LIKE CONCAT(n, '%') ORDER BY id; "
        "DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1",
        "SET r = ''; OPEN c(v + 1, 'pl'); l: LOOP FETCH c INTO i; IF done THEN "
        "LEAVE l; END IF; SET r = CONCAT(r, i, ','); END LOOP; CLOSE c; SET done = 0; "
        "OPEN c(p - 99, 'd'); FETCH c INTO i; CLOSE c; SET r = CONCAT(r, i, ':', p); SET v = p"},
       {"DECLARE v INT DEFAULT 0; DECLARE c CURSOR (lo DECIMAL(4,1)) FOR SELECT COUNT(*) AS n, "
        "lo * 2 AS twice FROM items WHERE price >= lo",
        "SET r = ''; FOR rec IN c('5.44') DO SET r = CONCAT(rec.n, '/', rec.twice); END FOR"}});
  // an argument its parameter's type cannot hold fails as in the CALL
  ExpectEachToFailAsCalled(
      QStringLiteral("cparamfail"),
      {{"DECLARE c CURSOR (n VARCHAR(3)) FOR SELECT n", "OPEN c('plain and more')"}});
}

TEST_F(DebugWindow, ClosingDuringARunEndsTheLoopAndRollsBack) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  QPointer<TfmDebug> alive(w);
  int steps = 0;
  w->MySession()->OnProcessEvents = [&] {
    if (++steps == 12)
      w->close();
    QCoreApplication::processEvents();
  };
  w->aRun()->trigger();
  EXPECT_EQ(steps, 12);
  Process();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM out_log")), QStringList("0"));
}

// A statement that waits long for the server runs off the window's thread:
// the window keeps painting under a waiting panel, does not close, and the
// panel's Cancel stops the statement on the server and the run after it.
// A DO SLEEP stopped ends without an error, and the routine may go on from
// the next statement; a query stopped fails the step and rolls the run back.
// The window froze until the server answered, with no way to stop it.
TEST_F(DebugWindow, CancelStopsAStatementThatWaitsForTheServer) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE PROCEDURE slow(OUT x INT)\n"
                                   "BEGIN\n  INSERT INTO out_log (id, kind) VALUES (9, 'a');\n"
                                   "  DO SLEEP(60);\n"
                                   "  SELECT COUNT(*) INTO x FROM items WHERE SLEEP(60) = 0;\n"
                                   "  SET x = x + 10;\nEND")),
      QString());
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("slow")));
  ASSERT_NE(w, nullptr);
  QPointer<TfmDebug> alive(w);
  TStatementWaitWatch watch(w, QStringLiteral("debugger-statement-wait"));
  auto press = [&](Qt::Key key) {
    watch.Reset();
    PressInMemo(w, key);
  };
  TMyDebugSession *s = w->MySession();
  // Run: the INSERT, then the DO SLEEP, stopped; the run ends after it
  press(Qt::Key_F9);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(watch.PanelSeen);
  EXPECT_EQ(watch.Caption.toStdString(), "Running the statement of line 4 on the server...");
  EXPECT_TRUE(watch.StayedOpen);
  EXPECT_EQ(s->RunState(), rsReady);
  ASSERT_TRUE(s->LastExecutedSt());
  EXPECT_TRUE(s->StatementText(s->LastExecutedSt()).startsWith(u"DO SLEEP(60)"));
  ASSERT_TRUE(s->CurSt());
  EXPECT_TRUE(s->StatementText(s->CurSt()).startsWith(u"SELECT COUNT(*)"));
  EXPECT_TRUE(w->aStepOver()->isEnabled());
  EXPECT_TRUE(w->aReset()->isEnabled());
  // Step Over: the query, stopped, fails the step; the INSERT is undone
  press(Qt::Key_F8);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(watch.PanelSeen);
  EXPECT_EQ(s->RunState(), rsError);
  QStringList messages;
  for (int i = 0; i < w->tlMessages()->Count(); ++i)
    messages << w->tlMessages()->Items(i)->Texts(2);
  EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("interrupted")))
      << messages.join(u'\n').toStdString();
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM out_log")), QStringList("0"));
}

// Ctrl+F4 closes the debugger as it closes every window, after a run too.
TEST_F(DebugWindow, CtrlF4ClosesTheDebugger) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
  ASSERT_NE(w, nullptr);
  QPointer<TfmDebug> alive(w);
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F4, Qt::ControlModifier);
  Process();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(DebugWindow, TheSplitterStateIsKeptPerDatabase) {
  TfmDebug *w = Open(DB, Proc(QStringLiteral("bump")));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->SplitterKey(1).endsWith(QStringLiteral("\\debugged\\DebugFunction\\PagesHeight")))
      << w->SplitterKey(1).toStdString();
  EXPECT_TRUE(w->SplitterKey(2).endsWith(QStringLiteral("\\DebugFunction\\MessagesHeight")));
  w->spPages()->CloseSplitter();
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(w->SplitterKey(1)));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("Visible")));
    EXPECT_GT(reg.ReadInteger(QStringLiteral("Height")), 0);
  }
  w->close();
  Process();
  TfmDebug *again = Open(DB, Proc(QStringLiteral("bump")));
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->spPages()->IsOpened());
}

} // namespace

// A SET of several variables assigns them one after the other inside a
// routine, each seeing the ones before, where a SET outside a routine reads
// every value first: stepped with Run (F9) the routine ends with what a
// CALL gives.
TEST_F(DebugWindow, ASetOfSeveralVariablesAssignsThemInTurnAsACallDoes) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE PROCEDURE in_turn(OUT r VARCHAR(100))\n"
                "BEGIN\n"
                "  DECLARE a INT DEFAULT 4;\n"
                "  DECLARE b INT DEFAULT 3;\n"
                "  SET a = a + 1, b = a + b;\n"
                "  SET r = CONCAT(a, ',', b);\n"
                "  SET @u = 10, a = @u, @u = 20, b = @u + a;\n"
                "  SET @`v w` = a, @x = @`v w` + 1, @@session.sql_mode = @@session.sql_mode;\n"
                "  SET r = CONCAT(r, ';', a, ',', b, ',', @u, ',', @x);\n"
                "END")),
            QString());
  const QStringList called = Client(QStringLiteral("CALL in_turn(@r); SELECT @r"));
  ASSERT_EQ(called, QStringList(QStringLiteral("5,8;10,30,20,11")));
  TfmDebug *w = Open(DB, Proc(QStringLiteral("in_turn")));
  ASSERT_NE(w, nullptr);
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  TTreeListNode *row = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Texts(1), called.value(0));
}

TEST_F(DebugWindow, EachVariableHoldsAndShowsWhatItsDeclaredTypeHoldsAsACallDoes) {
  // A value goes into a variable converted to the variable's type, with the
  // server's errors for what the type cannot hold (the variable is NULL
  // then); a handler counts them.
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE PROCEDURE typed(OUT r TEXT, OUT shown TEXT)\n"
                "BEGIN\n"
                "  DECLARE b BIT(8) DEFAULT b'101';\n"
                "  DECLARE f FLOAT DEFAULT 0.1;\n"
                "  DECLARE d DECIMAL(5,2) DEFAULT 1.005;\n"
                "  DECLARE q DOUBLE;\n"
                "  DECLARE dt DATETIME(6) DEFAULT '2020-01-02 03:04:05.1234567';\n"
                "  DECLARE s VARCHAR(4) CHARACTER SET latin1 DEFAULT 'é';\n"
                "  DECLARE l INT;\n"
                "  DECLARE u INT UNSIGNED DEFAULT 4294967295;\n"
                "  DECLARE n INT;\n"
                "  DECLARE errs VARCHAR(100) DEFAULT 'e';\n"
                "  DECLARE CONTINUE HANDLER FOR 1264 SET errs = CONCAT(errs, ' range');\n"
                "  DECLARE CONTINUE HANDLER FOR 1366 SET errs = CONCAT(errs, ' charset');\n"
                "  DECLARE CONTINUE HANDLER FOR 1406 SET errs = CONCAT(errs, ' length');\n"
                "  SET l = LENGTH(s);\n"
                "  SET u = u + 1;\n"
                "  SET s = 'ж';\n"
                "  SET s = 'abcdef';\n"
                "  SET q = d / 3;\n"
                "  SET r = CONCAT_WS(',', errs, b + 0, f * 3, f, d, q, dt + 0, l, s, u,\n"
                "                    IFNULL(n + 1, 'null'));\n"
                "  SELECT 2.675, 'xy' INTO d, s;\n"
                "  SET r = CONCAT_WS(',', r, d, HEX(s));\n"
                "  SET shown = CONCAT_WS('|', b + 0, f, d, q, dt, s, l, IFNULL(u, 'Null'));\n"
                "END")),
            QString());
  const QStringList called = Client(QStringLiteral("CALL typed(@r, @s); SELECT @r, @s"));
  ASSERT_EQ(called, QStringList(QStringLiteral(
                        "e range charset length,5,0.30000000447034836,0.1,1.01,0.336666666,"
                        "20200102030405.123456,1,null,2.68,7879\t"
                        "5|0.1|2.68|0.336666666|2020-01-02 03:04:05.123456|xy|1|Null")));
  TfmDebug *w = Open(DB, Proc(QStringLiteral("typed")));
  ASSERT_NE(w, nullptr);
  // Step to the last statement, so that the list shows every variable.
  TMyDebugSession *s = w->MySession();
  for (int i = 0; i < 40 && !(s->LastExecutedSt() &&
                              s->StatementText(s->LastExecutedSt()).startsWith(u"SET shown"));
       ++i) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F8);
  }
  ASSERT_TRUE(s->LastExecutedSt() && s->StatementText(s->LastExecutedSt()).startsWith(u"SET shown"))
      << Shown.join(u'\n').toStdString() << " state " << s->RunState() << " at "
      << (s->LastExecutedSt() ? s->StatementText(s->LastExecutedSt()).toStdString() : "");
  const QStringList out = called.value(0).split(u'\t');
  const QStringList names{"r", "shown"};
  for (int i = 0; i < names.size(); ++i) {
    TTreeListNode *row = w->tlVariables()->FindNodeByText(names[i]);
    ASSERT_NE(row, nullptr) << names[i].toStdString();
    EXPECT_EQ(row->Texts(1).toStdString(), out.value(i).toStdString()) << names[i].toStdString();
  }
  const QStringList shownNames{"b", "f", "d", "q", "dt", "s", "l", "u"};
  const QStringList shown = out.value(1).split(u'|');
  for (int i = 0; i < shownNames.size(); ++i) {
    TTreeListNode *row = w->tlVariables()->FindNodeByText(shownNames[i]);
    ASSERT_NE(row, nullptr) << shownNames[i].toStdString();
    EXPECT_EQ(row->Texts(1).toStdString(), shown.value(i).toStdString())
        << shownNames[i].toStdString();
  }
}

TEST_F(DebugWindow, ARoutineRunsInTheSqlModeItWasCreatedIn) {
  // Made without strict mode and with || joining texts: a value too long or
  // out of range is cut, where the debugger's own session would refuse it.
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("SET SESSION sql_mode = 'PIPES_AS_CONCAT';\n"
                                   "CREATE PROCEDURE loose(OUT r TEXT)\n"
                                   "BEGIN\n"
                                   "  DECLARE s VARCHAR(3);\n"
                                   "  DECLARE u TINYINT UNSIGNED;\n"
                                   "  DECLARE d DATE;\n"
                                   "  SET s = 'abcdef';\n"
                                   "  SET u = 300;\n"
                                   "  SET d = '2020-02-30';\n"
                                   "  SET r = CONCAT_WS(',', s, u, d, 1 / 0 IS NULL, s || u);\n"
                                   "END")),
      QString());
  const QStringList called = Client(QStringLiteral("CALL loose(@r); SELECT @r"));
  ASSERT_EQ(called, QStringList(QStringLiteral("abc,255,0000-00-00,1,abc255")));
  TfmDebug *w = Open(DB, Proc(QStringLiteral("loose")));
  ASSERT_NE(w, nullptr);
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  TTreeListNode *row = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Texts(1).toStdString(), called.value(0).toStdString())
      << Shown.join(u'\n').toStdString();
}

// A value set into NEW takes its column's type at once, so that the
// trigger's next statement reads what the row will hold.
TEST_F(DebugWindow, ATriggerValueSetHoldsWhatItsColumnHolds) {
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("CREATE TRIGGER items_bi BEFORE INSERT ON items FOR EACH ROW BEGIN\n"
                               "  SET NEW.price = NEW.price * 1.1;\n"
                               "  SET NEW.name = NEW.price * 1000;\n"
                               "END")),
            QString());
  const QStringList inserted =
      Client(QStringLiteral("INSERT INTO items (id, price) VALUES (9, 5.55); "
                            "SELECT price, name FROM items WHERE id = 9"));
  ASSERT_EQ(inserted, QStringList(QStringLiteral("6.11\t6110.00")));
  DB->TriggerList()->RefreshNames();
  TMyTriggerItem *item = DB->TriggerList()->FindByName(QStringLiteral("items_bi"));
  ASSERT_NE(item, nullptr);
  TfmDebug *w = Open(DB, item->GetTrigger());
  ASSERT_NE(w, nullptr);
  // NEW.price and NEW.name are asked for; 5.55 is typed into the price's box
  int boxes = 0;
  Params = [&boxes](TfmInputProcParams *dialog) {
    for (qsizetype i = 0; i < dialog->EditControls().size(); ++i)
      if (auto *box = qobject_cast<TNumberSpinEdit *>(dialog->EditControls()[i])) {
        box->SetValue(QStringLiteral("5.55"));
        dialog->NullControls().value(i)->setChecked(false);
        ++boxes;
      }
  };
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  ASSERT_EQ(boxes, 1);
  const QStringList columns = inserted.value(0).split(u'\t');
  for (int i = 0; i < 2; ++i) {
    const QString name = i == 0 ? QStringLiteral("NEW.price") : QStringLiteral("NEW.name");
    TTreeListNode *row = w->tlVariables()->FindNodeByText(name);
    ASSERT_NE(row, nullptr) << name.toStdString();
    EXPECT_EQ(row->Texts(1).toStdString(), columns.value(i).toStdString()) << name.toStdString();
  }
}

// A watch names a trigger's NEW and OLD values as the trigger writes them,
// with its column quoted or not, and computes what the row will hold.
TEST_F(DebugWindow, AWatchOfATriggerValueTakesItsColumnQuotedOrNot) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral(
          "CREATE TABLE notes (id INT PRIMARY KEY, `desc` VARCHAR(20), price DECIMAL(10,2))")),
      QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TRIGGER notes_bi BEFORE INSERT ON notes FOR EACH ROW\n"
                "SET NEW.`desc` = CONCAT(NEW.`desc`, '!'), NEW.price = NEW.price * 2")),
            QString());
  struct TWatch {
    const char *watch, *column; // the watch and what the client computes of the row
  } const watches[] = {
      {"CONCAT(NEW.`desc`, '?')", "CONCAT(`desc`, '?')"},
      {"`NEW`.`desc`", "`desc`"},
      {"`new`.price + 1", "price + 1"},
      {"new.PRICE + 1", "price + 1"},
      {"new . price + 1", "price + 1"},
      {"CONCAT(NEW .`desc`, '?')", "CONCAT(`desc`, '?')"},
  };
  QStringList columns;
  for (const TWatch &c : watches)
    columns << QLatin1String(c.column);
  const QStringList inserted =
      Client(QStringLiteral("START TRANSACTION; INSERT INTO notes VALUES (1, 'ab', 1.25); "
                            "SELECT %1 FROM notes; ROLLBACK")
                 .arg(columns.join(QStringLiteral(", "))));
  ASSERT_EQ(inserted.size(), 1) << inserted.join(u'\n').toStdString();
  const QStringList expected = inserted.value(0).split(u'\t');
  DB->TriggerList()->RefreshNames();
  TMyTriggerItem *item = DB->TriggerList()->FindByName(QStringLiteral("notes_bi"));
  ASSERT_NE(item, nullptr);
  TfmDebug *w = Open(DB, item->GetTrigger());
  ASSERT_NE(w, nullptr);
  qsizetype next = 0;
  Input = [&](QDialog *dialog) {
    if (auto *edit = dialog->findChild<QLineEdit *>())
      edit->setText(QLatin1String(watches[next++].watch));
  };
  for (qsizetype i = 0; i < qsizetype(std::size(watches)); ++i)
    w->aAddWatch()->trigger();
  ASSERT_EQ(w->tlWatch()->Count(), qsizetype(std::size(watches)));
  Params = [](TfmInputProcParams *dialog) {
    dialog->show();
    for (qsizetype i = 0; i < dialog->EditControls().size(); ++i) {
      QWidget *editor = dialog->EditControls()[i];
      TypeInto(editor, qobject_cast<TNumberSpinEdit *>(editor) ? QStringLiteral("1.25")
                                                               : QStringLiteral("ab"));
    }
  };
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  for (qsizetype i = 0; i < qsizetype(std::size(watches)); ++i) {
    EXPECT_EQ(w->tlWatch()->Items(int(i))->Texts(1).toStdString(), expected.value(i).toStdString())
        << watches[i].watch;
  }
  // the hint over the quoted column in the editor shows the value too
  w->show();
  Process();
  TSQLUniMemo *memo = w->Memo();
  const int pos = int(memo->Text().indexOf(QStringLiteral("NEW.`desc` ="))) + 6;
  const int byte = memo->PosToByte(pos);
  const QPoint at(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, byte)),
                  int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, byte)) + 3);
  EXPECT_EQ(w->HintAt(at).toStdString(), (u'\'' + expected.value(1) + u'\'').toStdString());
  if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !dir.isEmpty()) {
    w->pcPages()->SetActivePage(w->tsWatch());
    w->grab().save(dir + QStringLiteral("/debugger-trigger-watches.png"));
  }
}

// What the user types into the parameter dialog for a DECIMAL, DOUBLE or
// FLOAT parameter is what the routine gets, as a CALL with those numbers
// gives it: every digit of a DECIMAL(65,30), eight decimals of a
// DECIMAL(12,8), a DOUBLE's 1e-10.
TEST_F(DebugWindow, ANumberTypedForAParameterReachesTheRoutineWithEveryDigit) {
  ExpectTypedAsCalled(
      QStringLiteral("typed"),
      {{"d65", "DECIMAL(65,30)", "12345678901234567890.123456789012345678901234567890"},
       {"d8", "DECIMAL(12,8)", "-1234.12345678"},
       {"tiny", "DOUBLE", "1e-10"},
       {"db", "DOUBLE", "0.1234567890123"},
       {"fl", "FLOAT", "2.5"},
       {"whole", "DECIMAL(30,0)", "-123456789012345678901234567890"}},
      false, QStringLiteral("debugger-number-parameters.png"));
}

// A value shows in bold after a step only when that step changed what the
// variable holds, not when the server writes the typed text otherwise
// ("1E-10" is 1e-10, "1.5" of a DECIMAL(10,2) is 1.50).
TEST_F(DebugWindow, AStepMarksChangedOnlyTheValuesItChanged) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE marks(IN a INT, IN e DOUBLE, "
                                         "IN tiny DOUBLE, IN m DECIMAL(10,2), INOUT f FLOAT)\n"
                                         "BEGIN\n  SET a = a + 1;\n  SET e = e * 1;\n"
                                         "  SET f = f + 1;\n"
                                         "  SELECT CONCAT_WS('|', a, e, tiny, m, f);\nEND")),
            QString());
  const QStringList typed{QStringLiteral("5"), QStringLiteral("1E-10"),
                          QStringLiteral("0.0000000001"), QStringLiteral("1.5"),
                          QStringLiteral("0.1")};
  const QStringList called =
      Client(QStringLiteral("SET @f = 0.1; CALL marks(5, 1E-10, 0.0000000001, 1.5, @f)"))
          .value(0)
          .split(u'|');
  ASSERT_EQ(called.size(), typed.size()) << called.join(u'|').toStdString();
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("marks")));
  ASSERT_NE(w, nullptr);
  Params = [&](TfmInputProcParams *dialog) {
    ASSERT_EQ(dialog->EditControls().size(), typed.size());
    dialog->show();
    for (qsizetype i = 0; i < typed.size(); ++i) {
      auto *line = dialog->EditControls()[i]->findChild<QLineEdit *>();
      ASSERT_NE(line, nullptr);
      line->setFocus();
      line->selectAll();
      QTest::keyClicks(line, typed[i]);
      QTest::keyClick(line, Qt::Key_Tab);
    }
  };
  const char *const names[] = {"a", "e", "tiny", "m", "f"};
  auto marked = [&] {
    QStringList list;
    for (const char *name : names)
      if (TTreeListNode *row = w->tlVariables()->FindNodeByText(QLatin1String(name));
          row && row->Data().toBool())
        list << QLatin1String(name);
    return list.join(u',').toStdString();
  };
  for (const char *expected : {"a", "", "f", ""}) {
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F8);
    Process();
    EXPECT_EQ(marked(), expected) << w->MySession()->LastStatement().toStdString();
  }
  ASSERT_TRUE(Shown.contains(QStringLiteral("params"))) << Shown.join(u'\n').toStdString();
  for (int i = 0; i < typed.size(); ++i) {
    TTreeListNode *row = w->tlVariables()->FindNodeByText(QLatin1String(names[i]));
    EXPECT_EQ(row ? row->Texts(1).toStdString() : std::string("none"), called[i].toStdString())
        << names[i];
  }
}

// A BIT parameter takes every number of 64 bits, as a CALL does: all 64
// bits set, the highest alone, a negative number as its bits.
TEST_F(DebugWindow, ABitParameterTakesEveryNumberOfSixtyFourBits) {
  ExpectTypedAsCalled(QStringLiteral("bits"),
                      {{"ones", "BIT(64)", "18446744073709551615", "ones + 0"},
                       {"high", "BIT(64)", "9223372036854775808", "high + 0"},
                       {"neg", "BIT(64)", "-2", "neg + 0"},
                       {"low", "BIT(64)", "9223372036854775807", "low + 0"},
                       {"byte", "BIT(8)", "255", "byte + 0"}},
                      false, QStringLiteral("debugger-bit-parameters.png"));
}

// A DATE parameter takes every date of the server's DATE, from the year
// 1000 on; the routine gets what a CALL with the same texts gives it.
TEST_F(DebugWindow, ADateTypedForAParameterReachesTheRoutineFromTheYearOneThousand) {
  ExpectTypedAsCalled(QStringLiteral("dated"),
                      {{"first", "DATE", "1000-01-01"},
                       {"older", "DATE", "1752-09-13"},
                       {"leap", "DATE", "2024-02-29"},
                       {"last", "DATE", "9999-12-31"}},
                      true, QStringLiteral("debugger-date-parameters.png"));
}

// A TIME parameter takes what the server's TIME holds: more than a day,
// a negative time, the fraction of a TIME(3); the routine gets what a CALL
// with those times gives it.
TEST_F(DebugWindow, ATimeTypedForAParameterReachesTheRoutineBeyondADay) {
  ExpectTypedAsCalled(QStringLiteral("timed"),
                      {{"hours", "TIME", "100:00:00"},
                       {"neg", "TIME", "-838:59:59"},
                       {"frac", "TIME(3)", "12:34:56.789"},
                       {"day", "TIME", "23:59:58"}},
                      true, QStringLiteral("debugger-time-parameters.png"));
}

// A DATETIME or TIMESTAMP parameter keeps the fraction digits of its type:
// the routine gets what a CALL with the same texts gives it.
TEST_F(DebugWindow, ADateTimeTypedForAParameterReachesTheRoutineWithItsFraction) {
  ExpectTypedAsCalled(QStringLiteral("stamped"),
                      {{"micro", "DATETIME(6)", "2024-02-29 13:14:15.123456"},
                       {"ts", "TIMESTAMP(6)", "2030-12-31 23:59:59.654321"},
                       {"milli", "DATETIME(3)", "2001-02-03 04:05:06.789"},
                       {"whole", "DATETIME", "1000-01-01 00:00:01"}},
                      true, QStringLiteral("debugger-datetime-parameters.png"));
}

TEST_F(DebugWindow, AFloatOfFixedDecimalsShowsAndComputesWithThemAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("fixed"),
      {{"DECLARE v FLOAT(7,2) DEFAULT 1.235", "SET r = CONCAT_WS(',', v, v * 3, v * 1000000)"},
       {"DECLARE v DOUBLE(10,3) DEFAULT 0.1", "SET r = CONCAT_WS(',', v, v * 3, v + 1e-4)"},
       {"DECLARE v REAL(8,1) UNSIGNED DEFAULT 2.25", "SET r = v / 4"},
       {"DECLARE v FLOAT(6,4); DECLARE w FLOAT(10,1) DEFAULT 0.15",
        "SET v = w * 3; IF v * 100 = 30 THEN SET r = 'tenths'; ELSE SET r = v * 100; END IF"}});
}

TEST_F(DebugWindow, AnEnumOrSetVariableIsItsIndexAsANumberAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("listed"),
      {{"DECLARE v ENUM('a','b','c') DEFAULT 'b'",
        "SET r = CONCAT_WS(',', v, v + 0, v = 2, v = 'b', v IN (2, 3))"},
       {"DECLARE v SET('x','y','z') DEFAULT 'x,z'",
        "SET r = CONCAT_WS(',', v, v + 0, v & 4, FIND_IN_SET('z', v))"},
       {"DECLARE v ENUM('lo','hi') DEFAULT 'hi'",
        "IF v > 1 THEN SET r = 'high'; ELSE SET r = 'low'; END IF"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'a'",
        "SET r = ''; WHILE v < 3 AND LENGTH(r) < 4 DO SET r = CONCAT(r, v), v = v + 1; END WHILE"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'c'",
        "DELETE FROM out_log; INSERT INTO out_log (id, kind) VALUES (v + 0, v); "
        "SELECT CONCAT(id, kind) INTO r FROM out_log WHERE id = v * 1; "
        "SET @e = v - 1; SET r = CONCAT(r, @e)"}});
}

// A NEW value of a column of its own character set and collation converts
// and compares as the column does.
TEST_F(DebugWindow, ATriggerValueOfAColumnOfItsOwnCharacterSetHoldsWhatTheColumnHolds) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE words (id INT PRIMARY KEY,\n"
                "  w VARCHAR(10) CHARACTER SET latin1 COLLATE latin1_general_cs, n INT);\n"
                "CREATE TRIGGER words_bi BEFORE INSERT ON words FOR EACH ROW BEGIN\n"
                "  SET NEW.w = CONCAT(NEW.w, 'é');\n"
                "  SET NEW.n = LENGTH(NEW.w) * 10 + (NEW.w = 'ABé');\n"
                "END")),
            QString());
  const QStringList inserted = Client(QStringLiteral(
      "INSERT INTO words (id, w) VALUES (1, 'ab'); SELECT w, n FROM words WHERE id = 1"));
  ASSERT_EQ(inserted, QStringList(QStringLiteral("abé\t30")));
  DB->Tables()->RefreshNames();
  DB->TriggerList()->RefreshNames();
  TMyTriggerItem *item = DB->TriggerList()->FindByName(QStringLiteral("words_bi"));
  ASSERT_NE(item, nullptr);
  TfmDebug *w = Open(DB, item->GetTrigger());
  ASSERT_NE(w, nullptr);
  // 'ab' is typed into the box of NEW.w
  int boxes = 0;
  Params = [&boxes](TfmInputProcParams *dialog) {
    for (qsizetype i = 0; i < dialog->EditControls().size(); ++i)
      if (auto *box = qobject_cast<QLineEdit *>(dialog->EditControls()[i])) {
        box->setText(QStringLiteral("ab"));
        dialog->NullControls().value(i)->setChecked(false);
        ++boxes;
      }
  };
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  ASSERT_EQ(w->MySession()->RunState(), rsStop) << Shown.join(u'\n').toStdString();
  ASSERT_EQ(boxes, 1);
  const QStringList columns = inserted.value(0).split(u'\t');
  for (int i = 0; i < 2; ++i) {
    const QString name = i == 0 ? QStringLiteral("NEW.w") : QStringLiteral("NEW.n");
    TTreeListNode *row = w->tlVariables()->FindNodeByText(name);
    ASSERT_NE(row, nullptr) << name.toStdString();
    EXPECT_EQ(row->Texts(1).toStdString(), columns.value(i).toStdString()) << name.toStdString();
    // the type of the column, as the table has it
    const QStringList type = Client(
        QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                       "DATABASE() AND TABLE_NAME = 'words' AND COLUMN_NAME = '%1'")
            .arg(name.mid(4)));
    EXPECT_EQ(row->Texts(3).toLower().toStdString(), type.value(0).toLower().toStdString())
        << name.toStdString();
  }
}

TEST_F(DebugWindow, AZerofillVariableIsTheTextOfItsZerosAsACallDoes) {
  ExpectEachAsCalled(QStringLiteral("zeros"),
                     {{"DECLARE v MEDIUMINT UNSIGNED ZEROFILL DEFAULT 5",
                       "SET r = CONCAT_WS(',', v, LENGTH(v), v + 1)"},
                      {"DECLARE v INT(4) ZEROFILL DEFAULT 42", "SET r = CONCAT('[', v, ']')"},
                      {"DECLARE v INT(3) ZEROFILL DEFAULT 7",
                       "IF LEFT(v, 1) = '0' THEN SET r = v; ELSE SET r = 'no zeros'; END IF"}});
}

TEST_F(DebugWindow, ACursorsQueryReadsItsVariablesAsTheirTypesAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("cursed"),
      {{"DECLARE v ENUM('a','b','c') DEFAULT 'c'; "
        "DECLARE c CURSOR FOR SELECT CONCAT_WS(',', v, v + 0, v = 3, v * 2)",
        "OPEN c; FETCH c INTO r; CLOSE c"},
       {"DECLARE v SET('x','y','z') DEFAULT 'x,z'; "
        "DECLARE c CURSOR FOR SELECT CONCAT_WS(',', v, v + 0, v & 4) FROM DUAL WHERE v > 4",
        "SET r = 'none'; OPEN c; FETCH c INTO r; CLOSE c"},
       {"DECLARE v INT(4) ZEROFILL DEFAULT 42; "
        "DECLARE c CURSOR FOR SELECT CONCAT('[', v, ']', LENGTH(v))",
        "OPEN c; FETCH c INTO r; CLOSE c"},
       {"DECLARE v ENUM('lo','hi') DEFAULT 'hi'; DECLARE done INT DEFAULT 0; "
        "DECLARE k INT; "
        "DECLARE c CURSOR FOR SELECT id FROM out_log WHERE id >= v ORDER BY id; "
        "DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1",
        "DELETE FROM out_log; INSERT INTO out_log (id, kind) VALUES (1, 'a'), (2, 'b'), (3, 'c'); "
        "SET r = ''; OPEN c; l: LOOP FETCH c INTO k; IF done THEN LEAVE l; END IF; "
        "SET r = CONCAT(r, k); END LOOP; CLOSE c"}});
}

// A condition of a cursor or a CASE, which the debugger meets without the
// server, reaches the handler that takes it as in a CALL: its GET
// DIAGNOSTICS reads its text and number.
TEST_F(DebugWindow, AHandlerReadsTheConditionOfACursorOrACaseAsACallDoes) {
  const char *declare = "DECLARE v INT DEFAULT 0; DECLARE k INT; "
                        "DECLARE c CURSOR FOR SELECT seq FROM seq_1_to_3; "
                        "DECLARE none CURSOR FOR SELECT seq FROM seq_1_to_3 WHERE seq > 5; "
                        "DECLARE CONTINUE HANDLER FOR SQLEXCEPTION "
                        "GET DIAGNOSTICS CONDITION 1 r = MESSAGE_TEXT, v = MYSQL_ERRNO; "
                        "DECLARE CONTINUE HANDLER FOR NOT FOUND "
                        "GET DIAGNOSTICS CONDITION 1 r = MESSAGE_TEXT, v = MYSQL_ERRNO";
  ExpectEachAsCalled(QStringLiteral("diagnosed"),
                     {{declare, "OPEN c; OPEN c"},
                      {declare, "CLOSE c"},
                      {declare, "FETCH c INTO k"},
                      {declare, "OPEN c; FETCH c INTO k, v"},
                      {declare, "CASE k WHEN 1 THEN SET r = 'one'; END CASE"},
                      {declare, "OPEN none; FETCH none INTO k"}});
}

// CLOSE and FETCH of a cursor that is not open fail as in a CALL.
TEST_F(DebugWindow, ACursorThatIsNotOpenFailsAsACallDoes) {
  ExpectEachToFailAsCalled(
      QStringLiteral("unopened"),
      {{"DECLARE c CURSOR FOR SELECT 1", "CLOSE c"},
       {"DECLARE k INT; DECLARE c CURSOR FOR SELECT 1", "FETCH c INTO k"},
       {"DECLARE k INT; DECLARE c CURSOR FOR SELECT 1", "OPEN c; CLOSE c; FETCH c INTO k"}});
}

// The list shows each variable as the routine's SELECT v shows it.
TEST_F(DebugWindow, TheListShowsAVariableAsTheRoutinesSelectShowsIt) {
  ExpectEachAsCalled(
      QStringLiteral("shown"),
      {{"DECLARE v DOUBLE(10,3) DEFAULT 0.1", "SET r = v"},
       {"DECLARE v FLOAT(6,4); DECLARE w FLOAT(10,1) DEFAULT 0.15", "SET v = w * 3, r = v"},
       {"DECLARE v INT(4) ZEROFILL DEFAULT 42", "SET r = v"},
       {"DECLARE v MEDIUMINT UNSIGNED ZEROFILL DEFAULT 5", "SET r = v + 1"},
       {"DECLARE v DECIMAL(6,2) ZEROFILL DEFAULT 3.5", "SET r = v"},
       {"DECLARE v FLOAT(7,2) DEFAULT 1.235", "SET r = v"}});
}

// A FLOAT becomes a text of its own digits, as in the routine, and FLOAT
// and DOUBLE values are listed as the routine's SELECT shows them.
TEST_F(DebugWindow, AFloatOrDoubleVariableIsTheTextTheRoutineMakesOfIt) {
  ExpectEachAsCalled(
      QStringLiteral("floating"),
      {{"DECLARE v FLOAT DEFAULT 0.1", "SET v = v * 3, r = v"},
       {"DECLARE v FLOAT DEFAULT 0.7",
        "DELETE FROM out_log; INSERT INTO out_log (id, kind) VALUES (1, v); "
        "SELECT kind INTO r FROM out_log"},
       {"DECLARE v FLOAT DEFAULT 1.5e-7", "SET r = CONCAT_WS(',', v, v * 2, v = 1.5e-7)"},
       {"DECLARE v DOUBLE DEFAULT 1e300", "SET v = v * 10, r = v"},
       {"DECLARE v DOUBLE DEFAULT 1e-10", "SET r = v"},
       {"DECLARE v DOUBLE DEFAULT 123456789012345678", "SET r = v"}});
}

// A BIT variable is its bytes where a text is wanted and its number where
// a number is, as in the routine.
TEST_F(DebugWindow, ABitVariableIsItsBytesAsATextAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("bits"),
      {{"DECLARE v INT DEFAULT 0; DECLARE b BIT(8) DEFAULT b'101'",
        "SET r = CONCAT_WS(',', HEX(CONCAT(b)), LENGTH(b), b + 0, HEX(b), BIN(b), b = 5)"},
       {"DECLARE v INT DEFAULT 0; DECLARE b BIT(16) DEFAULT 300",
        "SET r = CONCAT_WS(',', LENGTH(b), HEX(CONCAT('[', b, ']'))); SET v = b"},
       {"DECLARE v INT DEFAULT 0; DECLARE b BIT(8) DEFAULT 65",
        "DELETE FROM out_log; INSERT INTO out_log (id, kind) VALUES (b, b); "
        "SELECT CONCAT(id, kind) INTO r FROM out_log"},
       {"DECLARE v INT DEFAULT 0; DECLARE b BIT(8) DEFAULT 66; DECLARE t TEXT",
        "SET t = b; SET r = HEX(t)"}});
}

// Watches over ENUM, SET, ZEROFILL and fixed-decimal variables give what
// the same expressions give in the routine.
TEST_F(DebugWindow, AWatchComputesWithItsVariablesAsTheirTypesAsTheRoutineDoes) {
  const QStringList watches{"e + 0",     "e = 2", "s & 4",         "CONCAT('[', z, ']')",
                            "LENGTH(z)", "d",     "CONCAT(d * 3)", "f * 1000000"};
  ExpectWatchesAsCalled(QStringLiteral("watched"),
                        QStringLiteral("  DECLARE e ENUM('a','b','c') DEFAULT 'b';\n"
                                       "  DECLARE s SET('x','y','z') DEFAULT 'x,z';\n"
                                       "  DECLARE z INT(4) ZEROFILL DEFAULT 42;\n"
                                       "  DECLARE d DOUBLE(10,3) DEFAULT 0.1;\n"
                                       "  DECLARE f FLOAT(7,2) DEFAULT 1.235;\n"),
                        watches);
}

// A watch shows its value as the routine's SELECT of the same expression
// shows it.
TEST_F(DebugWindow, AWatchShowsItsValueAsTheRoutinesSelectShowsIt) {
  const QStringList watches{"fl", "fl * 2", "db", "dt", "d", "dt + INTERVAL 1 DAY", "b", "n"};
  ExpectWatchesAsCalled(QStringLiteral("shown_watch"),
                        QStringLiteral("  DECLARE fl FLOAT DEFAULT 0.3;\n"
                                       "  DECLARE db DOUBLE DEFAULT 1e-10;\n"
                                       "  DECLARE dt DATETIME DEFAULT '2024-01-02 03:04:05';\n"
                                       "  DECLARE d DATE DEFAULT '2024-02-29';\n"
                                       "  DECLARE b BOOLEAN DEFAULT TRUE;\n"
                                       "  DECLARE n DECIMAL(6,2) DEFAULT 1.5;\n"),
                        watches);
}

// An expression over a BIT column (a subquery, COALESCE, CASE) is labelled
// BIT by the server but comes as the text of its number, which the watch
// shows as it stands; a BIT variable itself comes as its bytes.
TEST_F(DebugWindow, AWatchOverABitColumnsExpressionShowsItsNumberAsTheRoutineDoes) {
  for (const char *sql :
       {"CREATE TABLE bits (b BIT(1), c BIT(8), d BIT(16))", "INSERT INTO bits VALUES (1, 5, 300)"})
    ASSERT_EQ(Scratch->Exec(QLatin1String(sql)), QString()) << sql;
  const QStringList watches{"(SELECT b FROM bits LIMIT 1)", "(SELECT c FROM bits LIMIT 1)",
                            "(SELECT d FROM bits LIMIT 1)", "COALESCE((SELECT c FROM bits))",
                            "(SELECT MAX(d) FROM bits)",    "v + 0",
                            "(SELECT c FROM bits) + 1"};
  ExpectWatchesAsCalled(QStringLiteral("bit_watch"),
                        QStringLiteral("  DECLARE v BIT(8) DEFAULT 66;\n"), watches);
}

// The rows of a UNION, INTERSECT or EXCEPT of BIT values come as bits, as
// the BIT column itself: the watch shows their number, as the result grid
// does, where a subquery of the same in brackets comes as the text of it.
TEST_F(DebugWindow, AWatchOverASetOperationOfBitValuesShowsItsNumber) {
  for (const char *sql :
       {"CREATE TABLE bits (b BIT(1), c BIT(8), d BIT(16))", "INSERT INTO bits VALUES (1, 5, 300)"})
    ASSERT_EQ(Scratch->Exec(QLatin1String(sql)), QString()) << sql;
  const QStringList watches{"(SELECT c FROM bits) UNION SELECT c FROM bits",
                            "(SELECT d FROM bits) UNION ALL SELECT d FROM bits",
                            "(SELECT b FROM bits) INTERSECT SELECT b FROM bits",
                            "(SELECT d FROM bits) EXCEPT SELECT c FROM bits",
                            "v UNION SELECT v",
                            "(SELECT c FROM bits) UNION ALL SELECT v",
                            "(SELECT c FROM bits UNION SELECT c FROM bits)"};
  // the number of the first row, as the grid shows it
  QStringList called;
  for (const QString &watch : watches)
    called << QStringLiteral("(WITH t(x) AS (SELECT %1) SELECT x + 0 FROM t LIMIT 1)").arg(watch);
  ExpectWatchesAsCalled(QStringLiteral("bit_set_watch"),
                        QStringLiteral("  DECLARE v BIT(8) DEFAULT 66;\n"), watches, called);
}

TEST_F(DebugWindow, HandlersBlocksLoopsAndCallsRunAsACallDoes) {
  for (const char *routine :
       {"CREATE FUNCTION dbl(x INT) RETURNS INT RETURN x * 2",
        "CREATE FUNCTION txt(x TEXT) RETURNS TEXT RETURN CONCAT('<', x, '>')",
        "CREATE PROCEDURE sub(IN i INT, INOUT t TEXT, OUT o INT) "
        "BEGIN SET t = CONCAT(t, '/', i), o = i * 10; END",
        "CREATE PROCEDURE shown_as(IN x TEXT, OUT o TEXT) SET o = CONCAT('<', x, '>')",
        "CREATE PROCEDURE three(OUT x INT) SET x = 3",
        "CREATE PROCEDURE rows_of(IN i INT) SELECT i, i * 2"})
    ASSERT_EQ(Scratch->Exec(QLatin1String(routine)), QString()) << routine;
  ExpectEachAsCalled(
      QStringLiteral("real"),
      {{"DECLARE v INT DEFAULT 0; DECLARE msg TEXT; "
        "DECLARE CONTINUE HANDLER FOR SQLSTATE '45000' BEGIN "
        "GET DIAGNOSTICS CONDITION 1 msg = MESSAGE_TEXT; SET v = v + 1; END",
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'first'; "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'second'; SET r = CONCAT(v, msg)"},
       {"DECLARE v INT DEFAULT 1",
        "SET r = ''; blk: BEGIN DECLARE v INT DEFAULT 2; "
        "DECLARE EXIT HANDLER FOR SQLEXCEPTION SET r = CONCAT(r, 'h', v); "
        "SET r = CONCAT(r, v); SELECT 1 FROM no_such_table; SET r = 'unreached'; END; "
        "SET r = CONCAT(r, v)"},
       {"DECLARE v INT DEFAULT 0",
        "SET r = ''; l: LOOP SET v = v + 1; IF v % 2 = 0 THEN ITERATE l; END IF; "
        "IF v > 7 THEN LEAVE l; END IF; SET r = CONCAT(r, v); END LOOP; "
        "REPEAT SET v = v - 3; UNTIL v < 0 END REPEAT; SET r = CONCAT(r, ':', v)"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'b'; DECLARE z INT(4) ZEROFILL DEFAULT 42",
        "SET r = CONCAT_WS(',', dbl(v), dbl(z), txt(z), txt(v))"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'b'; DECLARE t TEXT DEFAULT 'x'; DECLARE o INT",
        "CALL sub(v, t, o); SET r = CONCAT_WS(',', t, o)"},
       {"DECLARE v INT(4) ZEROFILL DEFAULT 42; DECLARE f FLOAT(7,2) DEFAULT 1.235; "
        "DECLARE a TEXT; DECLARE b TEXT",
        "CALL shown_as(v, a); CALL shown_as(f, b); SET r = CONCAT(a, b)"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'a'", "CALL three(v); SET r = CONCAT(v, v + 0)"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'c'",
        "CALL rows_of(v); CALL rows_of(v); SET r = CONCAT(ROW_COUNT(), v)"}});
}

// A procedure that calls itself is refused a run past max_sp_recursion_depth
// as a CALL of it is, the runs stepped in the debugger counted: with the
// server's error, which the routine's handler takes, when the call runs
// whole (Run) and when it is stepped into level by level (Trace Into). The
// server counted from the call the debugger sent, so a procedure that a
// CALL refuses ran one level deeper, and Trace Into went on past the limit.
TEST_F(DebugWindow, AProcedureThatCallsItselfStopsAtTheDepthACallStopsAt) {
  ExpectEachToFailAsCalled(
      QStringLiteral("recfail"),
      {{"DECLARE v INT DEFAULT 0",
        "SET @rn = IFNULL(@rn, 0) + 1; IF @rn < 2 THEN CALL recfail1(); END IF"}});
  const char *declare = "DECLARE v TEXT DEFAULT ''; DECLARE r2 TEXT; DECLARE s2 TEXT; "
                        "DECLARE CONTINUE HANDLER FOR 1456 SET v = 'refused'";
  ExpectEachAsCalled(
      QStringLiteral("recok"),
      {{declare, "SET @rn = IFNULL(@rn, 0) + 1; IF @rn < 3 THEN CALL "
                 "recok1(r2, s2); END IF; SET r = CONCAT(v, '/', IFNULL(r2, '-'))"}});
  // stepped into, level by level
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE PROCEDURE deeper(OUT r TEXT)\n"
                "BEGIN\n  DECLARE v TEXT DEFAULT '';\n  DECLARE r2 TEXT;\n"
                "  DECLARE CONTINUE HANDLER FOR 1456 SET v = 'refused';\n"
                "  SET max_sp_recursion_depth = 2;\n  SET @rn = IFNULL(@rn, 0) + 1;\n"
                "  IF @rn < 6 THEN CALL deeper(r2); END IF;\n"
                "  SET r = CONCAT(@rn, v, '/', IFNULL(r2, '-'));\nEND")),
            QString());
  const QString called = Client(QStringLiteral("CALL deeper(@r); SELECT @r")).value(0);
  ASSERT_EQ(called, QStringLiteral("3/3/3refused/-"));
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("deeper")));
  ASSERT_NE(w, nullptr);
  int depth = 0;
  for (int i = 0;
       i < 200 && w->MySession()->RunState() != rsStop && w->MySession()->RunState() != rsError;
       ++i) {
    PressInMemo(w, Qt::Key_F7);
    depth = qMax(depth, w->MySession()->CallDepth());
  }
  EXPECT_EQ(w->MySession()->RunState(), rsStop);
  EXPECT_EQ(depth, 2);
  TTreeListNode *r = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  EXPECT_EQ(r ? r->Texts(1).toStdString() : std::string("none"), called.toStdString());
}

// A simple CASE holds its operand as a value of its kind: an ENUM or SET
// variable by itself is its text there, where elsewhere a number compares
// with its index.
TEST_F(DebugWindow, ASimpleCaseComparesAnEnumOrSetVariableAsItsTextAsACallDoes) {
  ExpectEachAsCalled(
      QStringLiteral("cased"),
      {{"DECLARE v ENUM('a','b','c') DEFAULT 'b'",
        "CASE v WHEN 2 THEN SET r = 'two'; WHEN 'b' THEN SET r = 'bee'; ELSE SET r = 'else'; "
        "END CASE"},
       {"DECLARE v SET('x','y','z') DEFAULT 'x,z'",
        "CASE v WHEN 5 THEN SET r = 'five'; WHEN 'x,z' THEN SET r = 'xz'; END CASE"},
       {"DECLARE v ENUM('a','b','c') DEFAULT 'c'",
        "CASE v + 0 WHEN 3 THEN SET r = 'three'; ELSE SET r = 'else'; END CASE"},
       {"DECLARE v INT(4) ZEROFILL DEFAULT 42",
        "CASE v WHEN '0042' THEN SET r = 'zeros'; WHEN 42 THEN SET r = 'number'; END CASE"}});
}

// A simple CASE evaluates its operand once and compares that value, of the
// operand's own type, with each WHEN in turn: an operand with side effects
// or RAND() takes the branch a CALL takes, and its side effects happen once.
TEST_F(DebugWindow, ASimpleCaseEvaluatesItsOperandOnceAsACallDoes) {
  for (const char *routine :
       {"CREATE FUNCTION nextn() RETURNS INT NOT DETERMINISTIC RETURN (@n := @n + 1)",
        "CREATE FUNCTION logged() RETURNS INT MODIFIES SQL DATA BEGIN "
        "INSERT INTO out_log (id, kind) VALUES (7, 'case'); "
        "RETURN (SELECT COUNT(*) FROM out_log); END"})
    ASSERT_EQ(Scratch->Exec(QLatin1String(routine)), QString()) << routine;
  ExpectEachAsCalled(
      QStringLiteral("once"),
      {{"DECLARE v INT DEFAULT 1",
        "SET @n = 0; CASE nextn() WHEN 2 THEN SET r = 'two'; WHEN 1 THEN SET r = 'one'; "
        "ELSE SET r = 'else'; END CASE; SET r = CONCAT(r, @n)"},
       {"DECLARE v INT DEFAULT 1",
        "DELETE FROM out_log; CASE logged() WHEN 3 THEN SET r = 'three'; "
        "WHEN 2 THEN SET r = 'two'; WHEN 1 THEN SET r = 'one'; END CASE; "
        "SET r = CONCAT(r, (SELECT COUNT(*) FROM out_log))"},
       {"DECLARE v INT DEFAULT 1",
        "SET SESSION rand_seed1 = 123456789, rand_seed2 = 987654321; "
        "CASE FLOOR(RAND() * 3) WHEN 2 THEN SET r = 'c'; WHEN 0 THEN SET r = 'a'; "
        "WHEN 1 THEN SET r = 'b'; ELSE SET r = 'none'; END CASE; "
        "SET r = CONCAT(r, FLOOR(RAND() * 1000))"},
       // the value keeps the operand's type: a date compares as a date
       {"DECLARE v DATE DEFAULT '2020-01-05'",
        "CASE v + INTERVAL 1 DAY WHEN '2020-1-6' THEN SET r = 'date'; ELSE SET r = 'text'; "
        "END CASE"},
       {"DECLARE v DECIMAL(6,2) DEFAULT 2.50",
        "CASE v * 2 WHEN '5' THEN SET r = 'five'; ELSE SET r = 'other'; END CASE"},
       {"DECLARE v VARCHAR(10) DEFAULT 'Abc'",
        "CASE CONCAT(v, '') WHEN 'ABC' THEN SET r = 'folded'; ELSE SET r = 'exact'; END CASE"},
       {"DECLARE v INT DEFAULT 0",
        "CASE NULLIF(v, 0) WHEN NULL THEN SET r = 'null'; ELSE SET r = 'else'; END CASE"}});
}

TEST_F(DebugWindow, TracedIntoACalledProcedureTakesItsArgumentsAsACallDoes) {
  ASSERT_EQ(Scratch
                ->Exec(QStringLiteral(
                    "CREATE PROCEDURE sub2(IN i INT, IN s TEXT, INOUT t TEXT, OUT o INT) "
                    "BEGIN SET t = CONCAT(t, '/', i, '/', s), o = i * 10; END"))
                .toStdString(),
            "");
  ASSERT_EQ(Scratch
                ->Exec(QStringLiteral("CREATE PROCEDURE traced(OUT r TEXT)\n"
                                      "BEGIN\n"
                                      "  DECLARE v ENUM('a','b','c') DEFAULT 'b';\n"
                                      "  DECLARE z INT(4) ZEROFILL DEFAULT 42;\n"
                                      "  DECLARE t TEXT DEFAULT 'x';\n"
                                      "  DECLARE o INT;\n"
                                      "  CALL sub2(v, z, t, o);\n"
                                      "  SET r = CONCAT_WS(',', t, o);\n"
                                      "END"))
                .toStdString(),
            "");
  const QStringList called = Client(QStringLiteral("CALL traced(@r); SELECT @r"));
  ASSERT_FALSE(called.isEmpty());
  DB->Procedures()->RefreshNames();
  TfmDebug *w = Open(DB, Proc(QStringLiteral("traced")));
  ASSERT_NE(w, nullptr);
  TMyDebugSession *s = w->MySession();
  for (int i = 0;
       i < 8 && s->CurSt() && !s->StatementText(s->CurSt()).startsWith(QStringLiteral("CALL")); ++i)
    w->aStepOver()->trigger();
  ASSERT_NE(s->CurSt(), nullptr);
  QApplication::setActiveWindow(w);
  w->Memo()->setFocus();
  Process();
  QTest::keyClick(w->Memo(), Qt::Key_F7);
  EXPECT_EQ(s->CallDepth(), 1);
  QTest::keyClick(w->Memo(), Qt::Key_F9);
  Process();
  EXPECT_EQ(s->RunState(), rsStop);
  TTreeListNode *row = w->tlVariables()->FindNodeByText(QStringLiteral("r"));
  EXPECT_EQ(row ? row->Texts(1).toStdString() : std::string("none"), called.last().toStdString())
      << Shown.join(u'\n').toStdString();
}

TEST_F(DebugWindow, ASignalsTextsOfVariablesAreTheirTextsAsInACall) {
  ExpectEachAsCalled(QStringLiteral("signalled"),
                     {{"DECLARE v INT(4) ZEROFILL DEFAULT 42; DECLARE f FLOAT(7,2) DEFAULT 1.235; "
                       "DECLARE CONTINUE HANDLER FOR SQLSTATE '45000' "
                       "GET DIAGNOSTICS CONDITION 1 r = MESSAGE_TEXT",
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v; SET @m = r; "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = f; SET r = CONCAT(@m, ',', r)"},
                      {"DECLARE v ENUM('a','b','c') DEFAULT 'b'; "
                       "DECLARE CONTINUE HANDLER FOR SQLSTATE '45000' "
                       "GET DIAGNOSTICS CONDITION 1 r = MESSAGE_TEXT",
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v"}});
}

// A server error about a trigger's NEW value or a function's result names
// them as the statement that fires the trigger, or the SELECT of the
// function, has the server name them: the column of the trigger's table and
// the function's call, not the session's own names of the debugger.
TEST_F(DebugWindow, AnErrorNamesATriggerValueOrAFunctionResultAsTheServerDoes) {
  struct TCase {
    const char *create;
    const char *run; // what fires it from outside
    bool trigger;
    const char *name;
  };
  const TCase cases[] = {
      {"CREATE TRIGGER p_bi BEFORE INSERT ON p FOR EACH ROW SET NEW.price = 'abc'",
       "INSERT INTO p (price) VALUES (1)", true, "p_bi"},
      {"CREATE TRIGGER q_bi BEFORE INSERT ON q FOR EACH ROW BEGIN\n"
       "  SET NEW.price = 1;\n  SET NEW.price = NEW.price * 1000;\nEND",
       "INSERT INTO q (price) VALUES (1)", true, "q_bi"},
      {"CREATE TRIGGER r_bi BEFORE INSERT ON r FOR EACH ROW SET NEW.Name = REPEAT('x', 10)",
       "INSERT INTO r (price) VALUES (1)", true, "r_bi"},
      {"CREATE FUNCTION small() RETURNS TINYINT RETURN 1000", "SELECT small()", false, "small"},
      {"CREATE FUNCTION num() RETURNS INT BEGIN RETURN 'abc'; END", "SELECT num()", false, "num"},
      {"CREATE FUNCTION short_text() RETURNS VARCHAR(2) RETURN 'abcdef'", "SELECT short_text()",
       false, "short_text"},
      {"CREATE FUNCTION day_of() RETURNS DATE RETURN 'x'", "SELECT day_of()", false, "day_of"},
  };
  for (const char *table : {"p", "q", "r"})
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE %1 (price DECIMAL(5,2), Name VARCHAR(3))")
                                .arg(QLatin1String(table))),
              QString());
  for (const TCase &c : cases)
    ASSERT_EQ(Scratch->Exec(QLatin1String(c.create)), QString()) << c.create;
  DB->TriggerList()->RefreshNames();
  DB->Functions()->RefreshNames();
  for (const TCase &c : cases) {
    // "ERROR 1264 (22003) at line 1: Out of range value ..."
    const QStringList called = Client(QLatin1String(c.run));
    ASSERT_TRUE(called.value(0).startsWith(QStringLiteral("error: "))) << c.run;
    const QString error = called.join(u'\n').section(u'\n', -1);
    const QString expected =
        error.mid(error.indexOf(QStringLiteral(": "), error.indexOf(QStringLiteral("ERROR "))) + 2);
    TMetaObject *object = nullptr;
    if (c.trigger) {
      TMyTriggerItem *item = DB->TriggerList()->FindByName(QLatin1String(c.name));
      object = item ? item->GetTrigger() : nullptr;
    } else {
      object = Func(QLatin1String(c.name));
    }
    ASSERT_NE(object, nullptr) << c.name;
    TfmDebug *w = Open(DB, object);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F9);
    Process();
    EXPECT_EQ(w->MySession()->RunState(), rsError) << c.create;
    QString shown;
    for (int i = 0; i < w->tlMessages()->Count(); ++i)
      if (w->tlMessages()->Items(i)->Texts(1) == QStringLiteral("Error"))
        shown = w->tlMessages()->Items(i)->Texts(2);
    const qsizetype colon = shown.indexOf(QStringLiteral(": "));
    EXPECT_EQ(shown.mid(colon + 2).toStdString(), expected.toStdString()) << c.create;
    delete w;
  }
}

// A handler of a function that returns ends the function with its value,
// be it a CONTINUE or an EXIT handler, as the function's SELECT has it.
TEST_F(DebugWindow, AFunctionsHandlerThatReturnsEndsTheFunctionAsItsSelectDoes) {
  const char *functions[] = {
      "CREATE FUNCTION h1() RETURNS INT MODIFIES SQL DATA BEGIN\n"
      "  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION RETURN -1;\n"
      "  INSERT INTO items VALUES (1, 'again', 0);\n"
      "  RETURN 1;\n"
      "END",
      "CREATE FUNCTION h2() RETURNS INT MODIFIES SQL DATA BEGIN\n"
      "  DECLARE n INT DEFAULT 0;\n"
      "  outer_block: BEGIN\n"
      "    DECLARE EXIT HANDLER FOR 1062 BEGIN SET n = n + 10; RETURN n; END;\n"
      "    SET n = 1;\n"
      "    INSERT INTO items VALUES (1, 'again', 0);\n"
      "    SET n = 2;\n"
      "  END outer_block;\n"
      "  RETURN n * 100;\n"
      "END",
      "CREATE FUNCTION h3() RETURNS TEXT MODIFIES SQL DATA BEGIN\n"
      "  DECLARE t TEXT DEFAULT '';\n"
      "  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN\n"
      "    SET t = CONCAT(t, 'h');\n"
      "    IF LENGTH(t) > 2 THEN RETURN CONCAT(t, ':early'); END IF;\n"
      "  END;\n"
      "  INSERT INTO items VALUES (1, 'again', 0);\n"
      "  SET t = CONCAT(t, 'a');\n"
      "  INSERT INTO items VALUES (1, 'again', 0);\n"
      "  SET t = CONCAT(t, 'b');\n"
      "  RETURN CONCAT(t, ':late');\n"
      "END",
      "CREATE FUNCTION h4() RETURNS DECIMAL(12,2) READS SQL DATA BEGIN\n"
      "  DECLARE total DECIMAL(12,2) DEFAULT 0;\n"
      "  DECLARE p DECIMAL(10,2);\n"
      "  DECLARE c CURSOR FOR SELECT price FROM items WHERE price IS NOT NULL ORDER BY id;\n"
      "  DECLARE CONTINUE HANDLER FOR NOT FOUND RETURN total;\n"
      "  OPEN c;\n"
      "  LOOP FETCH c INTO p; SET total = total + p; END LOOP;\n"
      "END",
      "CREATE FUNCTION h5() RETURNS INT MODIFIES SQL DATA BEGIN\n"
      "  DECLARE n INT DEFAULT 0;\n"
      "  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN\n"
      "    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION RETURN n + 7;\n"
      "    INSERT INTO items VALUES (1, 'again', 0);\n"
      "    SET n = n + 1;\n"
      "  END;\n"
      "  INSERT INTO items VALUES (1, 'again', 0);\n"
      "  RETURN n + 100;\n"
      "END",
  };
  for (const char *sql : functions)
    ASSERT_EQ(Scratch->Exec(QLatin1String(sql)), QString()) << sql;
  DB->Functions()->RefreshNames();
  for (const char *name : {"h1", "h2", "h3", "h4", "h5"}) {
    const QStringList selected = Client(QStringLiteral("SELECT %1()").arg(QLatin1String(name)));
    ASSERT_EQ(selected.size(), 1) << name << selected.join(u'\n').toStdString();
    TfmDebug *w = Open(DB, Func(QLatin1String(name)));
    ASSERT_NE(w, nullptr) << name;
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F9);
    Process();
    EXPECT_EQ(w->MySession()->RunState(), rsStop) << name;
    TTreeListNode *result = w->tlVariables()->FindNodeByText(QStringLiteral("Result"));
    EXPECT_EQ(result ? result->Texts(1).toStdString() : std::string("none"),
              selected.value(0).toStdString())
        << name;
    delete w;
  }
}

// A statement that runs with warnings (or notes) activates the handler
// that takes them, once, after the statement, as in a CALL: SQLWARNING or
// the warning's own number or SQLSTATE, never SQLEXCEPTION; of several
// warnings the last that has a handler chooses it.
TEST_F(DebugWindow, AStatementsWarningsActivateTheirHandlerAsACallDoes) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE nums (n TINYINT, s VARCHAR(3))")),
            QString());
  ExpectEachAsCalled(
      QStringLiteral("warned"),
      {{"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLWARNING SET v = v + 1",
        "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1000, 'abcdef'); "
        "INSERT INTO nums VALUES (1, 'a'); SET @x = 1; SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR 1265 SET v = v + 10; "
        "DECLARE CONTINUE HANDLER FOR 1264 SET v = v + 1",
        "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1, 'abcdef'), (1000, 'a'); "
        "INSERT INTO nums VALUES (1000, 'a'), (1, 'abcdef'); SET r = v"},
       {"DECLARE v INT DEFAULT 0",
        "SET SESSION sql_mode = ''; SET r = 'a'; "
        "BEGIN DECLARE EXIT HANDLER FOR SQLWARNING SET v = 5; "
        "INSERT INTO nums VALUES (1000, 'a'); SET r = 'b'; END; SET r = CONCAT(r, v)"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLEXCEPTION SET v = v + 1",
        "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1000, 'a'); SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLSTATE '22003' SET v = v + 1; "
        "DECLARE CONTINUE HANDLER FOR 1051 SET v = v + 100",
        "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1000, 'a'); "
        "DROP TABLE IF EXISTS no_such_table; SET r = v"},
       {"DECLARE v TEXT DEFAULT ''; DECLARE CONTINUE HANDLER FOR SQLWARNING "
        "GET DIAGNOSTICS CONDITION 1 v = MESSAGE_TEXT",
        "SET SESSION sql_mode = ''; UPDATE nums SET s = 'abcdef'; SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLWARNING SET v = v + 1",
        "SET SESSION sql_mode = ''; IF 'abc' = 0 THEN SET r = 'equal'; END IF; "
        "SET r = CONCAT(IFNULL(r, 'skipped'), v)"}});
}

// RESIGNAL in a handler passes the condition that activated it on, as it
// stands or with new texts, number or SQLSTATE: to the handler of an outer
// block, or to the caller as the error a CALL reports; a warning passed on
// lets the handler go on.
TEST_F(DebugWindow, AResignalInAHandlerPassesTheConditionOnAsACallDoes) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE nums (n TINYINT)")), QString());
  const char *const duplicate = "INSERT INTO items VALUES (1, 'again', 0)";
  const std::initializer_list<TCalledCase> failing = {
      {"DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL", duplicate},
      {"DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL SET MESSAGE_TEXT = 'changed'", duplicate},
      {"DECLARE EXIT HANDLER FOR 1062 RESIGNAL SQLSTATE '45001' SET MESSAGE_TEXT = 'new state'",
       duplicate},
      {"DECLARE EXIT HANDLER FOR SQLSTATE '23000' RESIGNAL SQLSTATE '45001'", duplicate},
      {"DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL SET MYSQL_ERRNO = 5555", duplicate},
      {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLEXCEPTION "
       "BEGIN SET v = 1; RESIGNAL; SET v = 2; END",
       duplicate},
      {"DECLARE m ENUM('x', 'y') DEFAULT 'y'; "
       "DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL SET MESSAGE_TEXT = m",
       duplicate},
      {"DECLARE x INT; DECLARE c CURSOR FOR SELECT id FROM items WHERE id < 0; "
       "DECLARE CONTINUE HANDLER FOR NOT FOUND RESIGNAL",
       "OPEN c; FETCH c INTO x"},
      {"DECLARE CONTINUE HANDLER FOR SQLWARNING "
       "RESIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'made an error'",
       "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1000)"},
      {"DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL SET MESSAGE_TEXT = 'outer'",
       "BEGIN DECLARE EXIT HANDLER FOR 1062 RESIGNAL SQLSTATE '45001'; INSERT INTO items VALUES "
       "(1, 'again', 0); END"},
  };
  ExpectEachToFailAsCalled(QStringLiteral("resignal"), failing);
  // Taken by an outer handler: the routine goes on as the CALL does.
  ExpectEachAsCalled(
      QStringLiteral("resignal_taken"),
      {{"DECLARE v INT DEFAULT 0",
        "outer_block: BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION SET v = v + 100; "
        "BEGIN DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN SET v = v + 1; RESIGNAL; "
        "SET v = v + 10; END; INSERT INTO items VALUES (1, 'again', 0); SET v = v + 1000; END; "
        "SET v = v + 10000; END outer_block; SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLSTATE '45001' SET v = v + 100",
        "BEGIN DECLARE CONTINUE HANDLER FOR 1062 BEGIN SET v = v + 1; RESIGNAL SQLSTATE '45001'; "
        "SET v = v + 10; END; INSERT INTO items VALUES (1, 'again', 0); SET v = v + 1000; END; "
        "SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLWARNING BEGIN SET v = v + 1; "
        "RESIGNAL; SET v = v + 10; END",
        "SET SESSION sql_mode = ''; INSERT INTO nums VALUES (1000); SET r = v"},
       {"DECLARE v INT DEFAULT 0; DECLARE CONTINUE HANDLER FOR SQLWARNING SET v = v + 100",
        "SET SESSION sql_mode = ''; BEGIN DECLARE CONTINUE HANDLER FOR SQLWARNING BEGIN "
        "SET v = v + 1; RESIGNAL; SET v = v + 10; END; INSERT INTO nums VALUES (1000); END; "
        "SET r = v"}});
}

// A SELECT ... INTO whose value does not fit its variable fails as in the
// routine, with the server's row number (counted over the rows the
// statement read).
TEST_F(DebugWindow, ASelectIntoAVariableItsValueDoesNotFitFailsAsACallDoes) {
  ExpectEachToFailAsCalled(
      QStringLiteral("into_row"),
      {{"DECLARE x TINYINT", "SELECT 1000 INTO x"},
       {"DECLARE x INT", "SELECT 'abc' INTO x"},
       {"DECLARE x INT; DECLARE y TINYINT", "SELECT 1, 1000 INTO x, y"},
       {"DECLARE x TINYINT", "SELECT price * 10 INTO x FROM items WHERE price > 10 AND id > 0"},
       {"DECLARE x TINYINT", "SELECT SUM(price) * 10 INTO x FROM items"},
       {"DECLARE x VARCHAR(2)", "SELECT name INTO x FROM items WHERE id = 1"},
       {"DECLARE e ENUM('a', 'b')", "SELECT 'c' INTO e"},
       {"DECLARE x TINYINT", "SELECT id INTO x FROM items WHERE id = 2; "
                             "SELECT price * 10 FROM items WHERE id = x INTO x"}});
}

// The toolbar's layout is kept when the window closes: the debugger opened
// again still has its stepping commands on the toolbar.
TEST_F(DebugWindow, TheToolbarKeepsItsCommandsWhenTheDebuggerOpensAgain) {
  auto toolbarActions = [](TfmDebug *w) {
    QStringList names;
    for (int i = 0; i < w->bmBar1()->ItemLinks()->Count(); ++i)
      if (TBarItem *item = w->bmBar1()->ItemLinks()->Items(i)->Item(); item && item->Action())
        names << item->Action()->objectName();
    return names;
  };
  const QStringList commands{"aPause",       "aStepOver",         "aTraceInto", "aRun",
                             "aRunToCursor", "aToggleBreakpoint", "aReset"};
  for (int opening = 1; opening <= 2; ++opening) {
    TfmDebug *w = Open(DB, Proc(QStringLiteral("walk")));
    ASSERT_NE(w, nullptr);
    QPointer<TfmDebug> alive(w);
    const QStringList shown = toolbarActions(w);
    for (const QString &command : commands)
      EXPECT_TRUE(shown.contains(command)) << "opening " << opening << ": " << command.toStdString()
                                           << " not in " << shown.join(u' ').toStdString();
    QApplication::setActiveWindow(w);
    w->Memo()->setFocus();
    Process();
    QTest::keyClick(w->Memo(), Qt::Key_F4, Qt::ControlModifier);
    Process();
    ASSERT_TRUE(alive.isNull());
  }
}

// Keys bound on the Key Mapping page of Editor Options, pressed in the SQL
// editor of the running program.

#include "tests/app/ProgramTestSupport.h"

#include "editor/SQLUniMemo.h"
#include "explorer/BaseDBExplorerF.h"
#include "frames/EditFm.h"
#include "mainwindow/Main.h"
#include "options/KeyMappingFm.h"
#include "options/MyEditorOptionsF.h"
#include "shell/ActionList.h"
#include "shell/OkCancelFr.h"
#include "shell/WinManager.h"
#include "sqlwindows/BaseSQLEditorF.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace tessaly::test;

namespace {

class EditorKeys : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY)"); }

  // Options > Editor Options: on the Key Mapping page the command gets the
  // key as a new combination, then OK.
  static void Bind(TfmMain *main, const QString &description, Qt::Key key,
                   Qt::KeyboardModifiers modifiers) {
    bool bound = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *options = qobject_cast<TfmMyEditorOptions *>(QApplication::activeModalWidget());
      if (!options || !options->isVisible())
        return;
      poll.stop();
      TKeyMappingFrame *page = options->KeyMapping();
      QTreeWidget *tree = page->tlCommands();
      for (int c = 0; c < tree->topLevelItemCount(); ++c)
        for (int i = 0; i < tree->topLevelItem(c)->childCount(); ++i)
          if (tree->topLevelItem(c)->child(i)->text(0) == description)
            tree->setCurrentItem(tree->topLevelItem(c)->child(i));
      QTest::keyClick(page->edKey(), key, modifiers);
      const int keys = page->tlKeys()->topLevelItemCount();
      page->buNew()->click();
      bound = page->tlKeys()->topLevelItemCount() == keys + 1;
      options->OkCancel()->buOK()->click();
    });
    poll.start();
    QAction *command = main->alMain()->ActionByName(QStringLiteral("aEditorOpt"));
    ASSERT_NE(command, nullptr);
    main->UpdateActions();
    command->trigger();
    poll.stop();
    EXPECT_TRUE(bound) << description.toStdString();
  }
};

} // namespace

// A key bound to an editor command that a command of the window also has
// runs the editor's command while the editor has the focus, and the
// window's elsewhere, as every key two commands around the focus hold
// does; a key of the editor's own runs the editor command. The first did
// nothing at all: two commands of one window on one key ran neither.
TEST_F(EditorKeys, AKeyTheWindowAlsoHasRunsTheEditorsCommandInTheEditorAndTheWindowsElsewhere) {
  const QString upper = QStringLiteral("Upper case to current selection or current char");
  const struct {
    Qt::Key Key;
    bool InTheEditor;
    const char *Text, *NewWindow;
  } cases[] = {{Qt::Key_T, true, "SELECT 1", ""},
               {Qt::Key_T, false, "select 1", "TfmToDo"},
               {Qt::Key_W, true, "SELECT 1", ""}};
  const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
  QStringList got, expected;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("keys"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    QAction *open = main->alMain()->ActionByName(QStringLiteral("aSQLEditor"));
    ASSERT_NE(open, nullptr);
    main->UpdateActions();
    open->trigger();
    QCoreApplication::processEvents();
    auto *sql = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(sql, nullptr);
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    Bind(main, upper, Qt::Key_T, shiftCtrl);
    Bind(main, upper, Qt::Key_W, shiftCtrl);
    for (const auto &c : cases) {
      TSQLUniMemo *memo = sql->findChild<TEditFrame *>()->smmEdit();
      memo->SetText(QStringLiteral("select 1"));
      memo->selectAll();
      QWidget *focus = c.InTheEditor ? static_cast<QWidget *>(memo) : explorer->MainTree();
      ASSERT_TRUE(FocusIn(main, focus));
      QStringList before;
      for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
        before << QLatin1String(w->metaObject()->className());
      QTest::keyClick(QApplication::focusWidget(), c.Key, shiftCtrl);
      QCoreApplication::processEvents();
      QStringList opened;
      for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
        if (!before.removeOne(QLatin1String(w->metaObject()->className())))
          opened << QLatin1String(w->metaObject()->className());
      const QString at = QKeySequence(c.Key | shiftCtrl).toString() +
                         (c.InTheEditor ? QStringLiteral(" in the editor: ")
                                        : QStringLiteral(" in the explorer: "));
      got << at + memo->text() + QStringLiteral(" | ") + opened.join(' ');
      expected << at + QLatin1String(c.Text) + QStringLiteral(" | ") + QLatin1String(c.NewWindow);
      for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
        if (w != sql) {
          w->SetCloseWithoutQuestions(true);
          w->close();
        }
      QCoreApplication::processEvents();
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
}

// Script files of the explorer's local script folder that are open in an SQL
// editor of the running program, renamed or dropped from the explorer's
// popup menu.

#include "tests/app/ProgramTestSupport.h"
#include "editor/SQLUniMemo.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerScripts.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/BaseSQLScriptF.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class ExplorerScriptFiles : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT)"); }
};

TTreeListNode *Child(TTreeListNode *parent, const QString &text) {
  for (int i = 0; parent && i < parent->Count(); ++i)
    if (parent->Items(i)->Text() == text)
      return parent->Items(i);
  return nullptr;
}

QByteArray Contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// The input dialog answers with the text, the questions with Yes.
void Answer(const QString &text) {
  SetDialogRunHook([text](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      if (auto *edit = qobject_cast<QLineEdit *>(input->Edit()))
        edit->setText(text);
    const int result = qobject_cast<TMessageForm *>(dialog) ? mrYes : mrOk;
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
}

} // namespace

// A script renamed from the explorer while an SQL editor's tab holds it:
// the tab's next Save writes the new name; dropped, the tab keeps its text
// and no longer saves into the dropped file. The tab kept the old name, so
// Save wrote a second file under it and the renamed one lacked the edits.
TEST_F(ExplorerScriptFiles, AnOpenScriptRenamedOrDroppedInTheExplorerIsFollowedByItsEditorTab) {
  QTemporaryDir dir;
  const QString scripts = dir.path() + QStringLiteral("/scripts/");
  ASSERT_TRUE(QDir().mkpath(scripts));
  {
    QFile out(scripts + QStringLiteral("orders.sql"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("select 1;");
  }
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("scripts"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    SetDBStringSetting(db, "ScriptDir", scripts);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    auto folder = [&] { return explorer->GetObjectRootNode(tree, db, skLocalScripts, QString()); };
    ASSERT_NE(folder(), nullptr);
    ASSERT_NE(Child(folder(), QStringLiteral("orders.sql")), nullptr);

    QAction *open = main->alMain()->ActionByName(QStringLiteral("aSQLEditor"));
    ASSERT_NE(open, nullptr);
    main->UpdateActions();
    open->trigger();
    QCoreApplication::processEvents();
    auto *editor = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadQueryFromFile(scripts + QStringLiteral("orders.sql")));

    TBarPopupMenu *menu = explorer->PopupMenu(QStringLiteral("pmScripts"));
    auto popupOn = [&](const QString &script, const char *item, const QString &answer) {
      TTreeListNode *node = Child(folder(), script);
      ASSERT_NE(node, nullptr) << script.toStdString();
      tree->ClearSelectionOfNodes();
      tree->SetFocusedNode(node);
      explorer->UpdateActions();
      explorer->pmScriptsPopup(menu);
      Answer(answer);
      explorer->bmDBExplorer()->ItemByName(QLatin1String(item))->Click();
      QCoreApplication::processEvents();
      SetDialogRunHook(nullptr);
    };
    popupOn(QStringLiteral("orders.sql"), "bbRenameScript", QStringLiteral("customers"));
    ASSERT_TRUE(QFile::exists(scripts + QStringLiteral("customers.sql")));
    editor->smmEdit()->SetText(QStringLiteral("select 2;"));
    editor->Action(QStringLiteral("aSaveFile"))->trigger();
    EXPECT_EQ(Contents(scripts + QStringLiteral("customers.sql")).toStdString(), "select 2;");
    EXPECT_FALSE(QFile::exists(scripts + QStringLiteral("orders.sql")));
    EXPECT_EQ(editor->FileNames().value(0).toStdString(),
              (scripts + QStringLiteral("customers.sql")).toStdString());

    popupOn(QStringLiteral("customers.sql"), "bbDropScript", QString());
    EXPECT_FALSE(QFile::exists(scripts + QStringLiteral("customers.sql")));
    EXPECT_EQ(editor->smmEdit()->text().toStdString(), "select 2;");
    EXPECT_EQ(editor->FileNames().value(0).toStdString(), "");
  });
}

// A script dropped from the explorer while script windows hold it: the
// window without changes closes; the one with changes stays open with its
// text and lets the file go. Asked "Save changes?" and answered Yes, it
// wrote the file that was deleted right after, so the changes were lost.
TEST_F(ExplorerScriptFiles, AScriptWindowWithChangesKeepsItsTextWhenItsFileIsDropped) {
  QTemporaryDir dir;
  const QString scripts = dir.path() + QStringLiteral("/scripts/");
  ASSERT_TRUE(QDir().mkpath(scripts));
  for (const char *name : {"kept.sql", "plain.sql"}) {
    QFile out(scripts + QLatin1String(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("select 1;");
  }
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("scripts"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    SetDBStringSetting(db, "ScriptDir", scripts);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    auto folder = [&] { return explorer->GetObjectRootNode(tree, db, skLocalScripts, QString()); };
    ASSERT_NE(folder(), nullptr);

    QPointer<TfmBaseSQLScript> changed = OpenSQLScript(scripts + QStringLiteral("kept.sql"),
                                                       ctUndefined, false, db, false, true, false);
    QPointer<TfmBaseSQLScript> untouched = OpenSQLScript(
        scripts + QStringLiteral("plain.sql"), ctUndefined, false, db, false, true, false);
    ASSERT_TRUE(changed && untouched);
    QCoreApplication::processEvents();
    changed->smmEdit()->SetText(QStringLiteral("select 2;"));
    ASSERT_TRUE(changed->Modified());
    // a question of the windows (a "Save changes?") is answered Yes
    for (TfmBaseSQLScript *w : {changed.data(), untouched.data()})
      w->OnAsk = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::Yes; };

    TBarPopupMenu *menu = explorer->PopupMenu(QStringLiteral("pmScripts"));
    for (const QString &script : {QStringLiteral("kept.sql"), QStringLiteral("plain.sql")}) {
      TTreeListNode *node = Child(folder(), script);
      ASSERT_NE(node, nullptr) << script.toStdString();
      tree->ClearSelectionOfNodes();
      tree->SetFocusedNode(node);
      explorer->UpdateActions();
      explorer->pmScriptsPopup(menu);
      // the drop's question answered Yes
      Answer(QString());
      explorer->bmDBExplorer()->ItemByName(QLatin1String("bbDropScript"))->Click();
      QCoreApplication::processEvents();
      SetDialogRunHook(nullptr);
      EXPECT_FALSE(QFile::exists(scripts + script)) << script.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(untouched.isNull() || !untouched->isVisible());
    ASSERT_FALSE(changed.isNull());
    EXPECT_TRUE(changed->isVisible());
    EXPECT_EQ(changed->smmEdit()->text().toStdString(), "select 2;");
    EXPECT_TRUE(changed->Modified());
    EXPECT_EQ(changed->InternalFileName().toStdString(), "");
    EXPECT_EQ(changed->FileName().toStdString(), "");
    // the program's end asks about the changes: they are not wanted
    changed->OnAsk = [](const QString &, QMessageBox::StandardButtons) { return QMessageBox::No; };
    changed->close();
    QCoreApplication::processEvents();
  });
}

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

// A scripts folder holding the named files, each "select 1;".
QString WriteScripts(const QTemporaryDir &dir, std::initializer_list<const char *> names) {
  const QString scripts = dir.path() + QStringLiteral("/scripts/");
  if (!QDir().mkpath(scripts))
    return QString();
  for (const char *name : names) {
    QFile out(scripts + QLatin1String(name));
    if (!out.open(QIODevice::WriteOnly) || out.write("select 1;") != 9)
      return QString();
  }
  return scripts;
}

// The explorer showing the database whose script folder is the given one,
// and the user's popup items on its scripts.
struct TScriptsInExplorer {
  TMyDatabase *Db = nullptr;
  TfmBaseDBExplorer *Explorer = nullptr;
  TExplorerTree *Tree = nullptr;

  TTreeListNode *Folder() const {
    return Explorer->GetObjectRootNode(Tree, Db, skLocalScripts, QString());
  }
  // The item of the scripts popup on the script, its dialogs answered
  // with the text (an input) or Yes (a question); false without the script.
  bool PopupOn(const QString &script, const char *item, const QString &answer) const {
    TTreeListNode *node = Child(Folder(), script);
    if (!node)
      return false;
    Tree->ClearSelectionOfNodes();
    Tree->SetFocusedNode(node);
    Explorer->UpdateActions();
    Explorer->pmScriptsPopup(Explorer->PopupMenu(QStringLiteral("pmScripts")));
    Answer(answer);
    Explorer->bmDBExplorer()->ItemByName(QLatin1String(item))->Click();
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    return true;
  }
};

class ExplorerScriptFiles : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT)"); }

  // The scratch database registered with the scripts folder, open in the
  // program's explorer.
  void OpenScripts(TfmMain *main, const QString &scripts, TScriptsInExplorer &x) {
    main->show();
    x.Db = RegisterConnected(QStringLiteral("scripts"), Sandbox, *Scratch);
    ASSERT_NE(x.Db, nullptr);
    SetDBStringSetting(x.Db, "ScriptDir", scripts);
    main->TimerTimer();
    x.Explorer = DBExplorer();
    ASSERT_NE(x.Explorer, nullptr);
    x.Explorer->OpenDatabase(x.Db, true);
    QCoreApplication::processEvents();
    x.Tree = x.Explorer->MainTree();
    ASSERT_NE(x.Folder(), nullptr);
  }
};

} // namespace

// A script renamed from the explorer while an SQL editor's tab holds it:
// the tab's next Save writes the new name; dropped, the tab keeps its text
// and no longer saves into the dropped file. The tab kept the old name, so
// Save wrote a second file under it and the renamed one lacked the edits.
TEST_F(ExplorerScriptFiles, AnOpenScriptRenamedOrDroppedInTheExplorerIsFollowedByItsEditorTab) {
  QTemporaryDir dir;
  const QString scripts = WriteScripts(dir, {"orders.sql"});
  ASSERT_FALSE(scripts.isEmpty());
  StartProgram([&](TfmMain *main) {
    TScriptsInExplorer x;
    ASSERT_NO_FATAL_FAILURE(OpenScripts(main, scripts, x));
    ASSERT_NE(Child(x.Folder(), QStringLiteral("orders.sql")), nullptr);

    QAction *open = main->alMain()->ActionByName(QStringLiteral("aSQLEditor"));
    ASSERT_NE(open, nullptr);
    main->UpdateActions();
    open->trigger();
    QCoreApplication::processEvents();
    auto *editor = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadQueryFromFile(scripts + QStringLiteral("orders.sql")));

    ASSERT_TRUE(
        x.PopupOn(QStringLiteral("orders.sql"), "bbRenameScript", QStringLiteral("customers")));
    ASSERT_TRUE(QFile::exists(scripts + QStringLiteral("customers.sql")));
    editor->smmEdit()->SetText(QStringLiteral("select 2;"));
    editor->Action(QStringLiteral("aSaveFile"))->trigger();
    EXPECT_EQ(Contents(scripts + QStringLiteral("customers.sql")).toStdString(), "select 2;");
    EXPECT_FALSE(QFile::exists(scripts + QStringLiteral("orders.sql")));
    EXPECT_EQ(editor->FileNames().value(0).toStdString(),
              (scripts + QStringLiteral("customers.sql")).toStdString());

    ASSERT_TRUE(x.PopupOn(QStringLiteral("customers.sql"), "bbDropScript", QString()));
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
  const QString scripts = WriteScripts(dir, {"kept.sql", "plain.sql"});
  ASSERT_FALSE(scripts.isEmpty());
  StartProgram([&](TfmMain *main) {
    TScriptsInExplorer x;
    ASSERT_NO_FATAL_FAILURE(OpenScripts(main, scripts, x));
    TMyDatabase *db = x.Db;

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

    for (const QString &script : {QStringLiteral("kept.sql"), QStringLiteral("plain.sql")}) {
      ASSERT_TRUE(x.PopupOn(script, "bbDropScript", QString())) << script.toStdString();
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

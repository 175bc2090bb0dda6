// Script folders on disk: reading directories into nodes (hidden entries
// skipped), re-reading with the expanded folders and the focus kept, and the
// file operations behind the script actions, in temporary directories.

#include "appcore/MyServer.h"
#include "platform/ui/TreeList.h"
#include "explorer/ExplorerNode.h"
#include "explorer/ExplorerScripts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

void Touch(const QString &path, const QByteArray &text = "select 1;") {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << S(path);
  file.write(text);
}

QByteArray Read(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ScriptFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Base = Dir.path() + "/";
    Touch(Base + "b.sql");
    Touch(Base + "a.txt");
    Touch(Base + ".hidden.sql");
    Touch(Base + ".git/config");
    Touch(Base + "sub/c.sql");
    Touch(Base + "sub/deep/d.sql");
    Root = Tree.Add();
    Root->SetText("Local Scripts");
    SetNodeImage(Root, siLocalFolder);
    SetNodeObject(Root, TExplorerObject::MakeWithInit(nullptr, siLocalFolder, Base));
  }

  // "caption:image" of the children, with the children of folders in brackets.
  static QString Shape(TTreeListNode *node) {
    QStringList parts;
    for (int i = 0; i < node->Count(); ++i) {
      TTreeListNode *child = node->Items(i);
      QString part = QStringLiteral("%1:%2").arg(child->Text()).arg(child->ImageIndex());
      if (child->Count())
        part += "[" + Shape(child) + "]";
      parts << part;
    }
    return parts.join(' ');
  }
  TTreeListNode *Find(const QString &path) {
    for (TTreeListNode *n = Root; n; n = n->GetNext())
      if (TScriptFolders::NodePath(n) == path)
        return n;
    return nullptr;
  }

  TMyServer Kind; // the explorer objects are the server kind's
  QTemporaryDir Dir;
  QString Base;
  TTreeList Tree;
  TTreeListNode *Root = nullptr;
};

TEST_F(ScriptFoldersTest, DirectoriesComeFirstAndHiddenEntriesNeverShow) {
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  EXPECT_EQ(S(Shape(Root)).find(".hidden"), std::string::npos);
  EXPECT_EQ(S(Shape(Root)).find(".git"), std::string::npos);
  ASSERT_EQ(Root->Count(), 3);
  EXPECT_EQ(S(Shape(Root->Items(0))), "deep:374[d.sql:375] c.sql:375");
  EXPECT_EQ(S(TScriptFolders::NodePath(Root->Items(0))), S(Base + "sub/"));
  EXPECT_EQ(S(TScriptFolders::NodeFileName(Root->Items(0))), "sub");
  EXPECT_EQ(S(TScriptFolders::NodePath(Find(Base + "sub/deep/d.sql"))), S(Base + "sub/deep/d.sql"));
}

TEST_F(ScriptFoldersTest, ReadOnlySharedScriptsShowTheirOwnImage) {
  QFile::setPermissions(Base + "b.sql", QFileDevice::ReadOwner);
  TScriptFolders::FillScriptFolder(Base, Root, skSharedScripts);
  ASSERT_NE(Find(Base + "b.sql"), nullptr);
  EXPECT_EQ(Find(Base + "b.sql")->ImageIndex(), siSharedReadOnly);
  EXPECT_EQ(Find(Base + "a.txt")->ImageIndex(), siSharedScript);
  EXPECT_EQ(Find(Base + "sub/")->ImageIndex(), siSharedFolder);
}

TEST_F(ScriptFoldersTest, ReReadingKeepsExpandedFoldersAndTheFocusedScript) {
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  Find(Base + "sub/")->SetExpanded(true);
  Find(Base + "sub/deep/")->SetExpanded(true);
  Tree.SetFocusedNode(Find(Base + "sub/deep/d.sql"));
  Touch(Base + "sub/deep/e.sql");
  TScriptFolders::RefreshScriptFolder(Root, skLocalScripts, QString(), &Tree);
  ASSERT_NE(Find(Base + "sub/deep/e.sql"), nullptr);
  EXPECT_TRUE(Find(Base + "sub/")->Expanded());
  EXPECT_TRUE(Find(Base + "sub/deep/")->Expanded());
  EXPECT_EQ(Tree.FocusedNode(), Find(Base + "sub/deep/d.sql"));

  QFile::remove(Base + "sub/deep/d.sql");
  TScriptFolders::RefreshScriptFolder(Root, skLocalScripts, QString(), &Tree);
  EXPECT_EQ(Tree.FocusedNode(), Root);
}

TEST_F(ScriptFoldersTest, NewScriptNamesGetTheirExtension) {
  struct Case {
    const char *Answer, *File;
  } cases[] = {{"report", "report.sql"},
               {" report. ", "report"},
               {"report .", "report"},
               {"notes.txt", "notes.txt"},
               {"a.b.sql", "a.b.sql"}};
  for (const Case &c : cases)
    EXPECT_EQ(S(TScriptFolders::ScriptFileName(c.Answer)), c.File) << c.Answer;
  for (const char *wrong : {"", "   ", ".", " . "}) {
    try {
      TScriptFolders::ScriptFileName(wrong);
      ADD_FAILURE() << "accepted '" << wrong << "'";
    } catch (const EScriptError &e) {
      EXPECT_TRUE(e.Message().startsWith("Wrong script name: ")) << S(e.Message());
    }
  }
}

TEST_F(ScriptFoldersTest, CreatingAScriptRefusesAnExistingFile) {
  EXPECT_EQ(S(TScriptFolders::ProposeScriptName(Base)), "Script");
  EXPECT_EQ(S(TScriptFolders::CreateScriptFile(Base + "new/", "Script")),
            S(Base + "new/Script.sql"));
  EXPECT_EQ(S(TScriptFolders::ProposeScriptName(Base + "new")), "Script1");
  Touch(Base + "new/Script1.sql", "kept");
  try {
    TScriptFolders::CreateScriptFile(Base + "new", "Script1");
    ADD_FAILURE() << "replaced an existing script";
  } catch (const EScriptError &e) {
    EXPECT_EQ(S(e.Message()), "Script with the same name already exists!");
  }
  EXPECT_EQ(Read(Base + "new/Script1.sql"), "kept");
  EXPECT_EQ(S(TScriptFolders::ProposeFolderName(Base)), "ScriptFolder");
  QDir().mkpath(Base + "ScriptFolder");
  EXPECT_EQ(S(TScriptFolders::ProposeFolderName(Base)), "ScriptFolder1");
}

TEST_F(ScriptFoldersTest, RenamingOntoAnExistingScriptChangesNothing) {
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  Touch(Base + "c.sql", "other");
  TTreeListNode *b = Find(Base + "b.sql");
  EXPECT_THROW(TScriptFolders::RenameScript(b, "c"), EScriptError);
  EXPECT_EQ(Read(Base + "c.sql"), "other");
  EXPECT_EQ(Read(Base + "b.sql"), "select 1;");
  EXPECT_EQ(S(b->Text()), "b.sql");

  TScriptFolders::RenameScript(b, "renamed");
  EXPECT_EQ(S(b->Text()), "renamed.sql");
  EXPECT_EQ(S(TScriptFolders::NodePath(b)), S(Base + "renamed.sql"));
  EXPECT_EQ(Read(Base + "renamed.sql"), "select 1;");
}

TEST_F(ScriptFoldersTest, MovingAScriptUsesItsFileNameAndRefusesAnExistingTarget) {
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  TTreeListNode *b = Find(Base + "b.sql");
  b->SetText("b.sql (modified)");
  TTreeListNode *sub = Find(Base + "sub/");
  TScriptFolders::MoveScriptFile(sub, b);
  EXPECT_EQ(Read(Base + "sub/b.sql"), "select 1;");
  EXPECT_FALSE(QFile::exists(Base + "b.sql"));

  Touch(Base + "c.sql", "top");
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  EXPECT_THROW(TScriptFolders::MoveScriptFile(sub, Find(Base + "c.sql")), EScriptError);
  EXPECT_EQ(Read(Base + "c.sql"), "top");
  EXPECT_EQ(Read(Base + "sub/c.sql"), "select 1;");
}

TEST_F(ScriptFoldersTest, ScriptFoldersAreMadeRenamedAndRefusedWhenTaken) {
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  TTreeListNode *made = TScriptFolders::NewScriptFolder(Find(Base + "b.sql"), "Reports");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(QFileInfo(Base + "Reports").isDir());
  EXPECT_EQ(made->Parent(), Root);
  EXPECT_EQ(made->Index(), 0); // folders sort before scripts
  try {
    TScriptFolders::NewScriptFolder(Root, "sub");
    ADD_FAILURE() << "made an existing directory";
  } catch (const EScriptError &e) {
    EXPECT_EQ(S(e.Message()), "Directory with the same name already exists!");
  }
  EXPECT_THROW(TScriptFolders::RenameScriptFolder(made, "sub"), EScriptError);
  EXPECT_TRUE(QFileInfo(Base + "sub/c.sql").exists());
  TScriptFolders::RenameScriptFolder(made, "Monthly");
  EXPECT_TRUE(QFileInfo(Base + "Monthly").isDir());
  EXPECT_EQ(S(TScriptFolders::NodePath(made)), S(Base + "Monthly/"));
}

TEST_F(ScriptFoldersTest, DeletingStopsAtTheFirstWindowThatRefuses) {
  Touch(Base + "ro.sql");
  QFile::setPermissions(Base + "ro.sql", QFileDevice::ReadOwner);
  TScriptFolders::FillScriptFolder(Base, Root, skLocalScripts);
  QList<TTreeListNode *> scripts{Find(Base + "ro.sql"), Find(Base + "b.sql"), Find(Base + "a.txt")};
  QStringList removed;
  const int deleted = TScriptFolders::DeleteScripts(
      scripts, [&](const QString &path) { return !path.endsWith("a.txt"); },
      [&](TTreeListNode *node) {
        removed << node->Text();
        node->Delete();
      });
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(removed, (QStringList{"ro.sql", "b.sql"}));
  EXPECT_FALSE(QFile::exists(Base + "ro.sql"));
  EXPECT_TRUE(QFile::exists(Base + "a.txt"));
  TScriptFolders::DeleteScriptDirectory(Base + "sub/");
  EXPECT_FALSE(QFileInfo(Base + "sub").exists());
}

TEST_F(ScriptFoldersTest, MissingOrEmptyRootDirectoryLoadsNothing) {
  EXPECT_FALSE(TScriptFolders::LoadScriptRoot(Root, QString(), skSharedScripts));
  EXPECT_FALSE(TScriptFolders::LoadScriptRoot(Root, Base + "none/", skSharedScripts));
  EXPECT_EQ(Root->Count(), 0);
  EXPECT_TRUE(TScriptFolders::LoadScriptRoot(Root, Base + "sub/", skSharedScripts));
  EXPECT_EQ(S(Shape(Root)), "deep:376[d.sql:377] c.sql:377");
  EXPECT_EQ(TScriptFolders::FindScriptFolderOfPath(Root, Base + "sub/deep/x/y.sql"),
            Find(Base + "sub/deep/"));
  EXPECT_EQ(TScriptFolders::FindScriptNode(Root, Base + "sub/deep/d.sql", false),
            Find(Base + "sub/deep/d.sql"));
}

} // namespace

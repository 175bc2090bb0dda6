// The database-aware SQL edit frame on the sandbox MariaDB: completion
// after aliases, table and database names and in the general list,
// accepting entries, dropped explorer nodes and the large-file question.

#include "frames/EditFm.h"

#include "frames/BaseInsertF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "editor/KeyTempltsF.h"
#include "editor/SQLActns.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SQLUniSyn.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "foundation/core/AppSettingsClasses.h"
#include "appcore/EnvironmentOptions.h"
#include "sqllang/SQLFormat.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/SkinController.h"
#include "shell/ImagesDm.h"

#include "tests/frames/FramesTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QTimer>
#include <QContextMenuEvent>
#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString AppKey = QStringLiteral("\\Software\\Vantix\\Tessaly");

TSQLUniSyn &Lexer() {
  static TSQLUniSyn *analyzer = [] {
    auto *a = new TSQLUniSyn;
    a->LoadFromResourceName(QStringLiteral("LEXER"));
    return a;
  }();
  return *analyzer;
}

// The frame's completion as it was last filled.
class TestedFrame : public TEditFrame {
public:
  QStringList Items, Display, Params;

protected:
  void GetCompletionList(QStringList &items, QStringList &display) override {
    TEditFrame::GetCompletionList(items, display);
    Items = items;
    Display = display;
  }
  QStringList GetParamList() override {
    Params = TEditFrame::GetParamList();
    return Params;
  }
};

// A scratch database with tables, a view and a function, a second
// registered database on the same server, both connected; the frame in a
// shown window on the first.
class EditFrame : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath(AppKey);
    SetAppSettings(Settings.get());
    TEditorCodeCompletionStyles *styles = Settings->Editor2()->GetActiveScheme()->CodeCompletion();
    styles->Clear();
    for (int image : {2, 4, 27, 28, 200, 202})
      styles->Add()->SetImageIndex(image);
    Settings->Editor2()->General()->SetResolveAliases(true);
    Kind = std::make_unique<TMyServer>();
    Repository.reset(Kind->CreateRepository(nullptr));
    Repository->SetRootKey(HKEY_CURRENT_USER);
    Repository->SetKeyPath(Kind->GetRepositoryKey());
    Kind->InitMainRepository(Repository.get());
    Repository->KeyWords()->Add(QStringLiteral("SELECT"));
    Repository->Functions()->Add(QStringLiteral("ABS"));
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << whyNot.toStdString();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Other = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    for (const char *sql :
         {"CREATE TABLE users (id INT, name VARCHAR(20))", "CREATE TABLE orders (oid INT, uid INT)",
          "CREATE VIEW v_users AS SELECT id FROM users",
          "CREATE FUNCTION f_one() RETURNS INT RETURN 1",
          "CREATE TABLE odd (`a``b` INT, `my col` INT, `имя` INT, `select` INT)"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString());
    ASSERT_EQ(Other->Exec(QStringLiteral("CREATE TABLE elsewhere (x INT)")), QString());
    DB = Register(QStringLiteral("main"), Scratch->Name());
    OtherDB = Register(QStringLiteral("other"), Other->Name());
    Kind->Links().CurrentDatabase = [this] { return DB; };
    Frame = CreateFrame<TestedFrame>();
    auto *layout = new QVBoxLayout(&Window);
    layout->addWidget(Frame);
    Window.resize(640, 360);
    Window.show();
    Frame->smmEdit()->SetSyntObj(&Lexer());
    Frame->smmEdit()->SetThreadedAnalysis(false);
    Frame->SetDatabase(DB);
  }
  void TearDown() override {
    delete Frame;
    for (TMyDatabase *db : {DB, OtherDB})
      if (db && db->Active())
        db->Disconnect();
    SetMainRepository(nullptr);
    Repository.reset();
    Kind.reset();
    SetAppSettings(nullptr);
  }
  TMyDatabase *Register(const QString &alias, const QString &name) {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(name);
    db->SetHost(Server.Host);
    db->SetPort(QString::number(Server.Port));
    db->SetLogin(Server.User);
    db->SetPassword(Server.Password);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // Types the text at the end and opens the list (command 1009).
  void TypeAndComplete(const QString &before, const QString &typed) {
    Frame->SetText(before);
    Frame->smmEdit()->SetCaretPos(int(before.size()));
    Frame->smmEdit()->setFocus();
    QTest::keyClicks(Frame->smmEdit(), typed);
    Frame->smmEdit()->UpdateHighlighting();
    Frame->Items.clear();
    Frame->ShowCompletion();
  }

  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch, Other;
  TMyDatabase *DB = nullptr, *OtherDB = nullptr;
  QWidget Window;
  TestedFrame *Frame = nullptr;
};

TEST_F(EditFrame, FullStopListsMembersOfAliasTableAndDatabase) {
  TypeAndComplete(QStringLiteral("SELECT * FROM users u WHERE u"), QStringLiteral("."));
  EXPECT_EQ(Frame->Items, (QStringList{"*", "id", "name"}));
  EXPECT_EQ(Frame->Display.value(0), QStringLiteral("<ALL>"));
  EXPECT_TRUE(Frame->CompletionActive());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&Window, QStringLiteral("EditFrameAliasColumns")));
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Down);
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  // The entry goes in as the server kind writes it.
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT * FROM users u WHERE u.") +
                                  Kind->GetAutoCompleteInsertItem(nullptr, "id", 4));

  const std::pair<const char *, QStringList> cases[] = {
      {"SELECT * FROM users u WHERE nobody", {}},
      {"SELECT orders", {"*", "oid", "uid"}},
      {"SELECT v_users", {"*", "id"}},
  };
  for (const auto &[text, items] : cases) {
    TypeAndComplete(QLatin1String(text), QStringLiteral("."));
    EXPECT_EQ(Frame->Items, items) << text;
  }
  TypeAndComplete(QStringLiteral("SELECT * FROM ") + Other->Name(), QStringLiteral("."));
  EXPECT_EQ(Frame->Items, (QStringList{"elsewhere"}));
  // The editor's own database by its name, plain or quoted.
  for (const QString &own :
       {Scratch->Name(), QLatin1Char('`') + Scratch->Name() + QLatin1Char('`')}) {
    TypeAndComplete(QStringLiteral("SELECT * FROM ") + own, QStringLiteral("."));
    QStringList items = Frame->Items;
    items.sort();
    EXPECT_EQ(items, (QStringList{"odd", "orders", "users", "v_users"})) << own.toStdString();
  }
}

TEST_F(EditFrame, GeneralListOrderedByNameOrByKind) {
  Settings->Editor2()->CodeCompletion()->SetGroupByType(false);
  TypeAndComplete(QStringLiteral("SELECT "), QString());
  const QStringList byName = Frame->Items;
  for (const char *name : {"users", "orders", "v_users", "f_one", "SELECT", "ABS"})
    EXPECT_TRUE(byName.contains(QLatin1String(name))) << name;
  QStringList sorted = byName;
  std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(byName, sorted);

  Settings->Editor2()->CodeCompletion()->SetGroupByType(true);
  TypeAndComplete(QStringLiteral("SELECT "), QString());
  // Each kind's entries stand together, in name order.
  const QStringList byKind = Frame->Items;
  EXPECT_NE(byKind, byName);
  EXPECT_EQ(byKind.indexOf("users"), byKind.indexOf("orders") + 1);
  EXPECT_EQ(byKind.indexOf("ABS") >= 0, true);
  const int tables = int(byKind.indexOf("orders"));
  EXPECT_FALSE(byKind.mid(tables, 2).contains("f_one"));
}

// Ctrl+Space in the select list: the columns of the statement's tables and
// its aliases are offered beside the objects, keywords and functions, each
// name once.
TEST_F(EditFrame, TheGeneralListOffersTheStatementsColumnsAndAliases) {
  Repository->KeyWords()->Add(QStringLiteral("TIME"));
  Repository->Functions()->Add(QStringLiteral("TIME"));
  const QString text = QStringLiteral("select na from users u join orders o on o.uid = u.id");
  Frame->SetText(text);
  Frame->smmEdit()->setFocus();
  Frame->smmEdit()->SetCaretPos(int(text.indexOf(QStringLiteral(" from"))));
  Frame->smmEdit()->UpdateHighlighting();
  Frame->Items.clear();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Frame->CompletionActive());
  for (const char *name : {"name", "id", "oid", "uid", "u", "o", "users", "orders", "SELECT"})
    EXPECT_EQ(Frame->Items.count(QLatin1String(name)), 1) << name;
  EXPECT_EQ(Frame->Items.count(QStringLiteral("TIME")), 1);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&Window, QStringLiteral("EditFrameGeneralColumns")));
  // a column chosen goes in for the typed part
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  EXPECT_EQ(Frame->GetText(), text.left(7) + Kind->GetAutoCompleteInsertItem(nullptr, "name", 4) +
                                  text.mid(9));
}

// The Quick Code keys of the key mapping each list the names of one kind of
// the frame's database, and only those.
TEST_F(EditFrame, QuickCodeKeysListTheNamesOfTheirKind) {
  for (const char *sql : {"CREATE PROCEDURE p_one() SELECT 1",
                          "CREATE TRIGGER t_one BEFORE INSERT ON users FOR EACH ROW SET NEW.id = 1",
                          "CREATE EVENT e_one ON SCHEDULE EVERY 1 DAY DO SELECT 1"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString());
  TEditorCodeCompletionStyles *styles = Settings->Editor2()->GetActiveScheme()->CodeCompletion();
  for (int image : {3, 26, 60, 137, 4})
    styles->Add()->SetImageIndex(image);
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    Kind->KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  Frame->smmEdit()->SetKeyMapping(&keys);
  const auto unbind = qScopeGuard([this] { Frame->smmEdit()->SetKeyMapping(nullptr); });
  const struct {
    Qt::Key Key;
    QStringList Expected;
  } cases[] = {
      {Qt::Key_T, {"odd", "orders", "users"}},
      {Qt::Key_V, {"v_users"}},
      {Qt::Key_N, {"f_one"}},
      {Qt::Key_P, {"p_one"}},
      {Qt::Key_G, {"t_one"}},
      {Qt::Key_E, {"e_one"}},
      {Qt::Key_S, {"SELECT"}},
      {Qt::Key_U, {"ABS"}},
      {Qt::Key_D, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QKeySequence(c.Key).toString().toStdString());
    Frame->SetText(QStringLiteral("SELECT * FROM "));
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(14);
    Frame->Items.clear();
    QTest::keyClick(Frame->smmEdit(), c.Key, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Frame->Items.join('|').toStdString(), c.Expected.join('|').toStdString());
    EXPECT_EQ(Frame->CompletionActive(), !c.Expected.isEmpty());
    if (c.Key == Qt::Key_T) {
      EXPECT_TRUE(
          tessaly::test::SaveScreenshots(&Window, QStringLiteral("EditFrameQuickCodeTables")));
    }
    Frame->CloseCompletion();
    EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT * FROM "));
  }
  // Fields (Ctrl+Alt+C) are the columns of the statement's tables, each once.
  Frame->SetText(QStringLiteral("SELECT  FROM users u JOIN orders o ON o.uid = u.id"));
  Frame->smmEdit()->setFocus();
  Frame->smmEdit()->SetCaretPos(7);
  Frame->smmEdit()->UpdateHighlighting();
  Frame->Items.clear();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Frame->Items.join('|').toStdString(), "id|name|oid|uid");
  EXPECT_TRUE(Frame->CompletionActive());
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT ") +
                                  Kind->GetAutoCompleteInsertItem(nullptr, "id", 4) +
                                  QStringLiteral(" FROM users u JOIN orders o ON o.uid = u.id"));
  // A kind switched off in the completion options is offered by its key no
  // more.
  styles->FindByImageIndex(28)->SetEnabled(false);
  Frame->smmEdit()->SetCaretPos(14);
  Frame->Items.clear();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(Frame->CompletionActive()) << Frame->Items.join('|').toStdString();
  Frame->CloseCompletion();
}

// A quoted name typed up to a blank and beyond before the list opens is
// completed as a whole: the list opens on it and the chosen name replaces it.
TEST_F(EditFrame, AQuotedNameWithABlankTypedBeforeTheListIsCompletedWhole) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `my table` (a INT)")), QString());
  DB->Tables()->RefreshNames();
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    Kind->KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  Frame->smmEdit()->SetKeyMapping(&keys);
  const auto unbind = qScopeGuard([this] { Frame->smmEdit()->SetKeyMapping(nullptr); });
  const struct {
    const char *Typed;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char *Expected;
  } cases[] = {
      {"SELECT * FROM `my t", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier,
       "SELECT * FROM `my table`"},
      {"SELECT * FROM `my t", Qt::Key_Space, Qt::ControlModifier, "SELECT * FROM `my table`"},
      {"SELECT * FROM odd o WHERE o.`my c", Qt::Key_Space, Qt::ControlModifier,
       "SELECT * FROM odd o WHERE o.`my col`"},
      {"SELECT * FROM `us", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier,
       "SELECT * FROM `users`"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    Frame->SetText(QString::fromUtf8(c.Typed));
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(int(Frame->GetText().size()));
    Frame->smmEdit()->UpdateHighlighting();
    QTest::keyClick(Frame->smmEdit(), c.Key, c.Modifiers);
    ASSERT_TRUE(Frame->CompletionActive());
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    EXPECT_EQ(Frame->GetText().toStdString(), c.Expected);
  }
}

// A full stop after a table named with its database lists the columns of
// that database's table, whichever database the editor works on.
// The list asked for with part of a name typed after a full stop is the
// list of the full stop's members, and the chosen member completes the name.
TEST_F(EditFrame, ANamePartTypedAfterAFullStopIsCompletedFromTheMembers) {
  const QString join = QStringLiteral("SELECT * FROM users u JOIN orders o ON ");
  const struct {
    QString Before, Typed;
    QStringList Items;
    QString Completed;
  } cases[] = {
      {join + "o",
       ".u",
       {"*", "oid", "uid"},
       join + "o." + Kind->GetAutoCompleteInsertItem(nullptr, "uid", 4)},
      {join + "`o`", ".`u", {"*", "oid", "uid"}, join + "`o`.`uid`"},
      {"SELECT * FROM " + Other->Name(),
       ".el",
       {"elsewhere"},
       "SELECT * FROM " + Other->Name() + "." +
           Kind->GetAutoCompleteInsertItem(nullptr, "elsewhere", 2)},
  };
  for (const auto &c : cases) {
    TypeAndComplete(c.Before, c.Typed);
    EXPECT_EQ(Frame->Items, c.Items) << c.Typed.toStdString();
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    EXPECT_EQ(Frame->GetText(), c.Completed) << Frame->GetText().toStdString();
  }
}

// An alias of a table named with another database lists that database's
// table's columns, not those of a table of the same name here.
TEST_F(EditFrame, AnAliasOfAnotherDatabasesTableListsThatTablesColumns) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE elsewhere (local_col INT)")), QString());
  const QString other = Other->Name(), own = Scratch->Name();
  const std::pair<QString, QStringList> cases[] = {
      {"SELECT * FROM " + other + ".elsewhere e WHERE e", {"*", "x"}},
      {"SELECT * FROM `" + other + "`.`elsewhere` AS e WHERE e", {"*", "x"}},
      {"SELECT * FROM users u JOIN " + other + ".elsewhere e ON e", {"*", "x"}},
      {"SELECT * FROM elsewhere e WHERE e", {"*", "local_col"}},
      {"SELECT * FROM " + own + ".elsewhere e WHERE e", {"*", "local_col"}},
  };
  for (const auto &[before, items] : cases) {
    TypeAndComplete(before, QStringLiteral("."));
    EXPECT_EQ(Frame->Items, items) << before.toStdString();
  }
}

// A quote doubled inside a quoted name is part of the name: `old``users`
// is no table users.
TEST_F(EditFrame, AFullStopAfterANameWithADoubledQuoteListsThatTablesColumns) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `old``users` (`was``id` INT)")), QString());
  for (const char *text : {"SELECT `old``users`", "SELECT * FROM t WHERE `old``users`"}) {
    TypeAndComplete(QLatin1String(text), QStringLiteral("."));
    EXPECT_EQ(Frame->Items, (QStringList{"*", "was`id"})) << text;
  }
}

TEST_F(EditFrame, AFullStopAfterDatabaseAndTableListsThatDatabasesColumns) {
  ASSERT_EQ(Other->Exec(QStringLiteral("CREATE TABLE users (zzz INT)")), QString());
  OtherDB->Tables()->RefreshNames();
  const struct {
    QString Typed;
    QStringList Expected;
  } cases[] = {
      {Scratch->Name() + ".users", {"*", "id", "name"}},
      {"`" + Scratch->Name() + "`.`users`", {"*", "id", "name"}},
      {Other->Name() + ".users", {"*", "zzz"}},
      {Other->Name() + ".elsewhere", {"*", "x"}},
      {Other->Name() + ".orders", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    TypeAndComplete(QStringLiteral("SELECT ") + c.Typed, QStringLiteral("."));
    EXPECT_EQ(Frame->Items.join('|').toStdString(), c.Expected.join('|').toStdString());
    Frame->CloseCompletion();
  }
}

// The lists are those of the editor's database, also while another one is
// the program's current database (selected in the explorer meanwhile).
TEST_F(EditFrame, TheListsAreThoseOfTheEditorsDatabase) {
  Kind->Links().CurrentDatabase = [this] { return OtherDB; };
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    Kind->KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  Frame->smmEdit()->SetKeyMapping(&keys);
  const auto unbind = qScopeGuard([this] { Frame->smmEdit()->SetKeyMapping(nullptr); });
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } cases[] = {{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
               {Qt::Key_Space, Qt::ControlModifier}};
  for (const auto &c : cases) {
    SCOPED_TRACE(QKeySequence(c.Key | c.Modifiers).toString().toStdString());
    Frame->SetText(QStringLiteral("SELECT * FROM "));
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(14);
    Frame->Items.clear();
    QTest::keyClick(Frame->smmEdit(), c.Key, c.Modifiers);
    EXPECT_TRUE(Frame->Items.contains(QStringLiteral("users")));
    EXPECT_FALSE(Frame->Items.contains(QStringLiteral("elsewhere")));
    Frame->CloseCompletion();
  }
}

// Ctrl+Space leaves out the kinds switched off in the completion options
// (Disable element) and offers the others.
TEST_F(EditFrame, CtrlSpaceLeavesOutTheKindsSwitchedOff) {
  TEditorCodeCompletionStyles *styles = Settings->Editor2()->GetActiveScheme()->CodeCompletion();
  const struct {
    int Off;
    QStringList Gone, Kept;
  } cases[] = {
      {200, {"SELECT"}, {"ABS", "users", "v_users"}},
      {2, {"users", "orders", "odd"}, {"v_users", "SELECT", "f_one"}},
      {-1, {}, {"users", "SELECT", "ABS", "v_users"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Off);
    for (int i = 0; i < styles->Count(); ++i)
      styles->GetItems(i)->SetEnabled(styles->GetItems(i)->ImageIndex() != c.Off);
    Frame->SetText(QStringLiteral("SELECT "));
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(7);
    Frame->Items.clear();
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(Frame->CompletionActive());
    for (const QString &name : c.Gone)
      EXPECT_FALSE(Frame->Items.contains(name)) << name.toStdString();
    for (const QString &name : c.Kept)
      EXPECT_TRUE(Frame->Items.contains(name)) << name.toStdString();
    Frame->CloseCompletion();
  }
}

// Where the server keeps the case of table names, a statement that reads
// "Item" and "item" offers the columns of both.
TEST_F(EditFrame, TheColumnsOfTablesWhoseNamesDifferInCaseAreBothOffered) {
  if (DB->LowerCaseTableNames())
    GTEST_SKIP() << "the server folds the letter case of table names";
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `Item` (big INT); "
                                         "CREATE TABLE `item` (small INT)")),
            QString());
  DB->Tables()->RefreshNames();
  const QString text = QStringLiteral("select  from `Item` join `item`");
  Frame->SetText(text);
  Frame->smmEdit()->setFocus();
  Frame->smmEdit()->SetCaretPos(7);
  Frame->smmEdit()->UpdateHighlighting();
  Frame->Items.clear();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Frame->CompletionActive());
  for (const char *name : {"big", "small"})
    EXPECT_EQ(Frame->Items.count(QLatin1String(name)), 1) << name;
}

// A read-only text opens no list: neither Ctrl+Space, nor a Quick Code key,
// nor Ctrl+J for the templates; back to editable, Ctrl+Space offers the
// general list again.
TEST_F(EditFrame, AReadOnlyTextOpensNoListByAnyKey) {
  TKeyTemplate *t = Settings->KeyTemplates()->Add();
  t->SetName(QStringLiteral("sel"));
  t->SetValue(QStringLiteral("SELECT 1"));
  t->SetActive(true);
  TKeyMapping keys;
  keys.OnGetExtraCommands = [this](QObject *Sender, TsqlCommands *Commands) {
    Kind->KeyMappingGetExtraCommands(Sender, Commands);
  };
  keys.Reload();
  Frame->smmEdit()->SetKeyMapping(&keys);
  const auto unbind = qScopeGuard([this] { Frame->smmEdit()->SetKeyMapping(nullptr); });
  const QString text = QStringLiteral("SELECT * FROM us");
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } cases[] = {{Qt::Key_Space, Qt::ControlModifier},
               {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
               {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier},
               {Qt::Key_J, Qt::ControlModifier}};
  Frame->SetText(text);
  Frame->SetReadOnly(true);
  Frame->smmEdit()->setFocus();
  for (const auto &c : cases) {
    SCOPED_TRACE(QKeySequence(c.Key | c.Modifiers).toString().toStdString());
    Frame->smmEdit()->SetCaretPos(int(text.size()));
    QTest::keyClick(Frame->smmEdit(), c.Key, c.Modifiers);
    EXPECT_FALSE(Frame->CompletionActive());
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    EXPECT_EQ(Frame->GetText(), text);
  }
  Frame->SetReadOnly(false);
  Frame->smmEdit()->SetCaretPos(int(text.size()));
  Frame->Items.clear();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(Frame->CompletionActive());
  EXPECT_TRUE(Frame->Items.contains(QStringLiteral("users")) &&
              Frame->Items.contains(QStringLiteral("SELECT")))
      << Frame->Items.join('|').toStdString();
  Frame->CloseCompletion();
}

// The context menu, by a right click or from the keyboard, closes an open
// list, which would stay under it.
TEST_F(EditFrame, TheContextMenuClosesAnOpenList) {
  const QString text = QStringLiteral("SELECT * FROM us");
  Frame->SetText(text);
  Frame->smmEdit()->setFocus();
  QMenu *menu = Frame->PopupMenu();
  ASSERT_NE(menu, nullptr);
  TSQLUniMemo *memo = Frame->smmEdit();
  for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
    SCOPED_TRACE(int(reason));
    memo->SetCaretPos(int(text.size()));
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(Frame->CompletionActive());
    const QPoint at(memo->viewport()->width() / 2, 4);
    QContextMenuEvent request(reason, at, memo->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(memo->viewport(), &request);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(Frame->CompletionActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame->CompletionList(), nullptr);
    menu->hide();
    EXPECT_EQ(Frame->GetText(), text);
  }
}

// Ctrl+Space inside a backquoted name offers names only: the keyword OR and
// the function ORD are left out there, and the name chosen goes in quoted.
TEST_F(EditFrame, InsideAQuotedNameOnlyNamesAreOffered) {
  Repository->KeyWords()->Add(QStringLiteral("OR"));
  Repository->Functions()->Add(QStringLiteral("ORD"));
  const struct {
    const char *Text;
    bool Words; // the keyword and the function are offered
    const char *Chosen;
  } cases[] = {
      {"SELECT * FROM `or", false, "SELECT * FROM `orders`"},
      {"SELECT * FROM users WHERE `or", false, "SELECT * FROM users WHERE `orders`"},
      {"SELECT * FROM users WHERE id = 1 or", true, "SELECT * FROM users WHERE id = 1 OR"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    const QString text = QLatin1String(c.Text);
    Frame->SetText(text);
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(int(text.size()));
    Frame->Items.clear();
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(Frame->CompletionActive());
    EXPECT_TRUE(Frame->Items.contains(QStringLiteral("orders")));
    EXPECT_EQ(Frame->Items.contains(QStringLiteral("OR")), c.Words);
    EXPECT_EQ(Frame->Items.contains(QStringLiteral("ORD")), c.Words);
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    EXPECT_EQ(Frame->GetText(), QLatin1String(c.Chosen));
  }
}

// Ctrl+J after a typed name lists the templates that name begins; Return
// puts the chosen one in the word's place. A word that begins none keeps
// its place and the whole list is offered at the caret.
// With keyboard templates on, a blank after a template's name expands it in
// the SQL text, but not in a comment or in quotes.
TEST_F(EditFrame, KeyboardTemplatesExpandOutsideCommentsAndQuotesOnly) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  templates->Clear();
  TKeyTemplate *t = templates->Add();
  t->SetName(QStringLiteral("sf"));
  t->SetValue(QStringLiteral("SELECT * FROM "));
  t->SetActive(true);
  Settings->Editor2()->CodeCompletion()->SetCodeCompletion(false);
  Settings->Editor2()->CodeCompletion()->SetUseKeyboardTemplate(true);
  Frame->SetEditorProperties(Settings->Editor2());
  const struct {
    const char *Typed, *Expected;
  } cases[] = {
      {"x; sf ", "x; SELECT * FROM "},
      {"select 'sf ", "select 'sf "},
      {"select 1; -- sf ", "select 1; -- sf "},
      {"select `sf ", "select `sf "},
  };
  for (const auto &c : cases) {
    Frame->SetText(QString());
    Frame->smmEdit()->setFocus();
    for (const QChar ch : QString::fromUtf8(c.Typed)) {
      QTest::keyClicks(Frame->smmEdit(), QString(ch));
      QApplication::processEvents();
    }
    EXPECT_EQ(Frame->GetText(), QString::fromUtf8(c.Expected)) << c.Typed;
  }
}

// A template written in the Keyboard Templates window expands by Ctrl+J
// with its reserved words in the case chosen there and its names, values
// and comments as typed, so that the statement still finds its table; it
// ends where it was typed, and its lines break as the text's do.
TEST_F(EditFrame, TheTemplateCaseChangesTheReservedWordsOnly) {
  const struct {
    int Case;
    const char *Expected;
  } cases[] = {
      {0, "x;\nselect * from users\n  where name = 'Ann' -- by name\nLIMIT 1;"},
      {1, "x;\nSELECT * FROM users\n  WHERE name = 'Ann' -- by name\nLIMIT 1;"},
      {2, "x;\nselect * from users\n  where name = 'Ann' -- by name\nlimit 1;"},
      {3, "x;\nSelect * From users\n  Where name = 'Ann' -- by name\nLimit 1;"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    Settings->KeyTemplates()->Clear();
    TfmKeyTemplate window;
    window.LoadTemplates(Settings->KeyTemplates());
    window.OnInputQuery = [](const QString &, const QString &, QString &Value) {
      Value = QStringLiteral("sfn");
      return true;
    };
    window.AddTemplate();
    window.smmExpansion()->SetText(
        QStringLiteral("select * from users\n  where name = 'Ann' -- by name\nLIMIT <caret>;"));
    window.rgCases()->button(c.Case)->click();
    window.SaveTemplates(Settings->KeyTemplates());

    Frame->SetText(QStringLiteral("x;\n"));
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(3);
    QTest::keyClicks(Frame->smmEdit(), QStringLiteral("sfn"));
    QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
    QTest::keyClicks(Frame->smmEdit(), QStringLiteral("1"));
    EXPECT_EQ(Frame->GetText().toStdString(), c.Expected);
    EXPECT_EQ(Scratch->Exec(Frame->GetText().mid(3)).toStdString(), "");
  }
}

TEST_F(EditFrame, TheTemplateListOpensOnTheTemplatesOfTheTypedName) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  templates->Clear();
  for (const auto &[name, value] : {std::pair{"ins", "INSERT INTO t VALUES (1)"},
                                    std::pair{"sel", "SELECT 1"},
                                    std::pair{"selw", "SELECT 2 WHERE 1"}}) {
    TKeyTemplate *t = templates->Add();
    t->SetName(QLatin1String(name));
    t->SetValue(QLatin1String(value));
    t->SetActive(true);
  }
  const auto choose = [this](const QString &typed, int downs) {
    Frame->SetText(QString());
    Frame->smmEdit()->setFocus();
    QTest::keyClicks(Frame->smmEdit(), typed);
    QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(Frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
        << typed.toStdString();
    for (int i = 0; i < downs; ++i)
      QTest::keyClick(Frame->smmEdit(), Qt::Key_Down);
    QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    return Frame->GetText();
  };
  EXPECT_EQ(choose(QStringLiteral("sel"), 0), QStringLiteral("SELECT 1"));
  EXPECT_EQ(choose(QStringLiteral("SEL"), 1), QStringLiteral("SELECT 2 WHERE 1"));
  EXPECT_EQ(choose(QStringLiteral("x "), 0), QStringLiteral("x INSERT INTO t VALUES (1)"));
  EXPECT_EQ(choose(QStringLiteral("zz"), 0), QStringLiteral("zzINSERT INTO t VALUES (1)"));

  // A name that leads to one template expands at once, the caret where the
  // template puts it.
  TKeyTemplate *where = templates->Add();
  where->SetName(QStringLiteral("WH"));
  where->SetValue(QStringLiteral("WHERE <caret> = 1"));
  where->SetActive(true);
  for (const char *typed : {"select * from t wh", "select * from t w"}) {
    Frame->SetText(QString());
    Frame->smmEdit()->setFocus();
    QTest::keyClicks(Frame->smmEdit(), QLatin1String(typed));
    QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(Frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) << typed;
    QTest::keyClicks(Frame->smmEdit(), QStringLiteral("id"));
    EXPECT_EQ(Frame->GetText(), QStringLiteral("select * from t WHERE id = 1")) << typed;
  }
}

// A template named by signs, or by a word and signs ("++", "SO="), as some
// of the built-in ones are, is put in place of its typed name by Ctrl+J and
// by the blank after it; its name is no word, and the typed name stayed
// with the list of every template after it.
TEST_F(EditFrame, ATemplateNamedBySignsReplacesItsTypedName) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  templates->Clear();
  for (const auto &[name, value] : {std::pair{"++", "i = i + 1"}, std::pair{"SO=", "SET OPTION"},
                                    std::pair{"(*", "/* */"}, std::pair{"sel", "SELECT 1"}}) {
    TKeyTemplate *t = templates->Add();
    t->SetName(QLatin1String(name));
    t->SetValue(QLatin1String(value));
    t->SetOldStyle(false);
    t->SetActive(true);
  }
  Settings->Editor2()->CodeCompletion()->SetCodeCompletion(false);
  const struct {
    const char *Typed;
    bool ByBlank;
    const char *Expected;
  } cases[] = {
      {"x ++", false, "x i = i + 1"}, {"so=", false, "SET OPTION"},
      {"f((*", false, "f(/* */"},     {"x.sel", false, "x.SELECT 1"},
      {"y ++ ", true, "y i = i + 1"}, {"select 1; SO= ", true, "select 1; SET OPTION"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    Settings->Editor2()->CodeCompletion()->SetUseKeyboardTemplate(c.ByBlank);
    Frame->SetEditorProperties(Settings->Editor2());
    Frame->SetText(QString());
    Frame->smmEdit()->setFocus();
    for (const QChar ch : QString::fromUtf8(c.Typed)) {
      QTest::keyClicks(Frame->smmEdit(), QString(ch));
      QApplication::processEvents();
    }
    if (!c.ByBlank)
      QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(Frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    EXPECT_EQ(Frame->GetText(), QString::fromUtf8(c.Expected));
    Frame->CloseCompletion();
  }
  // The list of every template left with Escape: a blank after a name
  // expands it again.
  Frame->SetText(QString());
  Frame->smmEdit()->setFocus();
  QTest::keyClicks(Frame->smmEdit(), QStringLiteral("zz"));
  QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(Frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Escape);
  EXPECT_FALSE(Frame->smmEdit()->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
  for (const QChar ch : QStringLiteral(" sel ")) {
    QTest::keyClicks(Frame->smmEdit(), QString(ch));
    QApplication::processEvents();
  }
  EXPECT_EQ(Frame->GetText(), QStringLiteral("zz SELECT 1"));
}

// Format SQL lays the whole text, or only the selection, out with the
// formatter options of the settings: by its key and from Quick Code.
// Ctrl+J pressed before the automatic completion list has come up after the
// typing: the template list stays, and a template put in at once stays
// without a completion list over it.
TEST_F(EditFrame, CtrlJRightAfterTypingIsNotOvertakenByTheCompletionList) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  templates->Clear();
  for (const auto &[name, value] : {std::pair{"sel", "SELECT 1"}, std::pair{"selw", "SELECT 2"},
                                    std::pair{"ins", "INSERT INTO "}}) {
    TKeyTemplate *t = templates->Add();
    t->SetName(QLatin1String(name));
    t->SetValue(QLatin1String(value));
    t->SetActive(true);
  }
  Settings->Editor2()->CodeCompletion()->SetCodeCompletion(true);
  Settings->Editor2()->CodeCompletion()->SetDelay(1);
  Frame->SetEditorProperties(Settings->Editor2());
  const struct {
    const char *Typed;
    bool List;
    const char *Expected;
  } cases[] = {{"sel", true, "SELECT 1"}, {"in", false, "INSERT INTO "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    Frame->SetText(QString());
    Frame->smmEdit()->setFocus();
    QTest::keyClicks(Frame->smmEdit(), QLatin1String(c.Typed));
    QTest::keyClick(Frame->smmEdit(), Qt::Key_J, Qt::ControlModifier);
    Frame->Items.clear();
    QTest::qWait(100); // the automatic completion's delay is 1 ms
    EXPECT_EQ(Frame->Items, QStringList());
    EXPECT_EQ(Frame->CompletionActive(), c.List);
    if (c.List)
      QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
    EXPECT_EQ(Frame->GetText(), QLatin1String(c.Expected));
    Frame->CloseCompletion();
  }
}

TEST_F(EditFrame, FormatSqlFormatsTheTextOrTheSelectionWithTheOptions) {
  Settings->Formatter()->SetCaseReservedWord(cwUpper);
  const auto formatted = [this](const QString &text, int column = 0) {
    TSQLFormat formatter;
    Settings->Formatter()->AssignToFormatter(&formatter);
    formatter.SetText(text);
    return formatter.GetFormattedText(column);
  };
  const QString text = QStringLiteral("select id, name from users where id = 1 order by name");
  Frame->SetText(text);
  Frame->smmEdit()->setFocus();
  QTest::keyClick(Frame->smmEdit(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Frame->GetText(), formatted(text));
  EXPECT_NE(Frame->GetText(), text);
  EXPECT_TRUE(Frame->GetText().startsWith(QStringLiteral("SELECT")));

  // the selection only, from the Quick Code menu
  const QString first = QStringLiteral("select 1;\n");
  const QString second = QStringLiteral("select a from users where a = 2");
  Frame->SetText(first + second);
  Frame->smmEdit()->SetSel(int(first.size()), int(first.size() + second.size()));
  QAction *format = Frame->Action(QStringLiteral("sqlFormatSQL"));
  ASSERT_NE(format, nullptr);
  QApplication::setActiveWindow(&Window);
  Frame->smmEdit()->setFocus();
  QCoreApplication::processEvents();
  TsqlBaseAction::UpdateActions();
  EXPECT_TRUE(format->isEnabled());
  bool inQuickCode = false;
  for (QAction *a : Frame->PopupMenu()->actions())
    if (a->menu())
      inQuickCode = inQuickCode || a->menu()->actions().contains(format);
  EXPECT_TRUE(inQuickCode);
  format->trigger();
  EXPECT_EQ(Frame->GetText(), first + formatted(second));
}

// Format SQL wraps the lists it keeps on one line at the editor's right
// margin, tabs of the text counted as wide as the editor's tab stops say.
TEST_F(EditFrame, FormatSqlWrapsAtTheRightMarginWithTheEditorsTabWidth) {
  Settings->Formatter()->SetOptionInLine(TInLineOptions(ilSelect) | ilWhere);
  // As the editor options give it to the editor.
  Frame->smmEdit()->SetRightEdge(30);
  const auto formatSql = [this](const QString &text) {
    Frame->SetText(text);
    Frame->smmEdit()->setFocus();
    QTest::keyClick(Frame->smmEdit(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    return Frame->GetText();
  };
  const QString out = formatSql(QStringLiteral(
      "select customer_id, first_name, last_name, email, address_id, active from customer"));
  EXPECT_EQ(out.toStdString(), "select customer_id,\n"
                               "  first_name, last_name,\n"
                               "  email, address_id, active\n"
                               "from customer");
  const struct {
    const char *TabStops;
    bool Wrapped;
  } cases[] = {{"8", true}, {"2", false}, {"x", false}}; // not a number: 4
  Frame->smmEdit()->SetRightEdge(19);
  for (const auto &c : cases) {
    Settings->Editor2()->General()->SetTabStops(QLatin1String(c.TabStops));
    EXPECT_EQ(formatSql(QStringLiteral("select /*\t*/ a, b from t")),
              c.Wrapped ? QStringLiteral("select /*\t*/ a,\n  b\nfrom t")
                        : QStringLiteral("select /*\t*/ a, b\nfrom t"))
        << c.TabStops;
  }
  // A selection after a tab: the lines after its first stand under it on
  // screen, in tabs when the editor writes tabs.
  Settings->Editor2()->General()->SetTabStops(QStringLiteral("4"));
  Frame->smmEdit()->SetRightEdge(80);
  const struct {
    TTabMode Mode;
    const char *Expected;
  } modes[] = {{tmSpaces, "\tx = select a, b\n        from t"},
               {tmTabChar, "\tx = select a, b\n\t\tfrom t"},
               {tmSmartTab, "\tx = select a, b\n        from t"}};
  for (const auto &m : modes) {
    Settings->Editor2()->General()->SetTabMode(m.Mode);
    const QString head = QStringLiteral("\tx = ");
    Frame->SetText(head + QStringLiteral("select a, b from t"));
    Frame->smmEdit()->SetSel(int(head.size()), int(Frame->GetText().size()));
    Frame->smmEdit()->setFocus();
    QTest::keyClick(Frame->smmEdit(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Frame->GetText().toStdString(), m.Expected) << int(m.Mode);
  }
}

TEST_F(EditFrame, AcceptingFunctionsAndQuotedNames) {
  TypeAndComplete(QStringLiteral("SELECT "), QStringLiteral("f_o"));
  ASSERT_TRUE(Frame->CompletionActive());
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  const QString call =
      QStringLiteral("SELECT ") + Kind->GetAutoCompleteInsertItem(nullptr, "f_one", 27) + "()";
  EXPECT_EQ(Frame->GetText(), call);
  EXPECT_EQ(Frame->smmEdit()->CaretPos(), int(call.size()) - 1);

  TypeAndComplete(QStringLiteral("SELECT `users`."), QStringLiteral("`"));
  ASSERT_EQ(Frame->Items.value(1), QStringLiteral("id"));
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Down);
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT `users`.`id`"));
  EXPECT_EQ(Frame->AcceptItem(QStringLiteral("*"), 4), QStringLiteral("*"));
}

// A column with a quote, a blank, non-Latin letters or a keyword's name goes
// in as one quoted name, also where the user has already opened the quote.
TEST_F(EditFrame, AcceptedOddNamesReadBackAsOneName) {
  const std::pair<const char *, const char *> cases[] = {
      {"a`b", "`a``b`"}, {"my col", "`my col`"}, {"select", "`select`"}, {"имя", "`имя`"}};
  for (const char *typed : {".", ".`"}) {
    for (const auto &[name, quoted] : cases) {
      TypeAndComplete(QStringLiteral("SELECT * FROM odd o WHERE o"), QLatin1String(typed));
      const qsizetype row = Frame->Items.indexOf(QString::fromUtf8(name));
      ASSERT_GT(row, 0) << name << Frame->Items.join('|').toStdString();
      for (qsizetype k = 0; k < row; ++k)
        QTest::keyClick(Frame->smmEdit(), Qt::Key_Down);
      QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
      EXPECT_EQ(Frame->GetText(),
                QStringLiteral("SELECT * FROM odd o WHERE o.") + QString::fromUtf8(quoted))
          << typed << " " << name;
    }
  }
}

TEST_F(EditFrame, DroppedNodesInsertTheirTexts) {
  Frame->SetText(QStringLiteral("SELECT  FROM t"));
  auto column = TExplorerObject::MakeWithInit(DB, 4, QStringLiteral("id"), QStringLiteral("users"));
  Frame->DropExplorerNode(column.get(), 7, QStringLiteral("tlAssistant"), {"id", "name"});
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT  FROM t")); // after the drag only
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT id,name FROM t"));

  auto report = TExplorerObject::MakeWithInit(DB, 31, QStringLiteral("Monthly"));
  auto favorite = TExplorerObject::MakeWithInit(DB, 187, QStringLiteral("fav"));
  favorite->SetFavBody(QStringLiteral("SELECT 42"));
  const std::pair<TExplorerObject *, const char *> cases[] = {{report.get(), "Monthly"},
                                                              {favorite.get(), "SELECT 42"}};
  for (const auto &[object, text] : cases) {
    Frame->SetText(QString());
    EXPECT_EQ(Frame->InsertExplorerObject(object, QStringLiteral("tlExplorer"), {}),
              QLatin1String(text));
    EXPECT_EQ(Frame->GetText(), QLatin1String(text));
  }
  Frame->SetReadOnly(true);
  EXPECT_FALSE(Frame->AcceptsNode(2, QStringLiteral("users"), -1, QString()));
  Frame->SetReadOnly(false);
  EXPECT_TRUE(Frame->AcceptsNode(2, QStringLiteral("users"), -1, QString()));
  EXPECT_FALSE(Frame->AcceptsNode(29, QStringLiteral("users"), -1, QString()));
}

TEST_F(EditFrame, LargeFilesAskToDisableCodeFeatures) {
  QTemporaryDir dir;
  QStringList asked;
  TDialogAnswer answer([&](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      asked << box->Model().Message;
    dialog->done(mrYes);
  });
  for (qint64 size : {LargeScriptFileSize, LargeScriptFileSize + 1}) {
    const QString name = dir.filePath(QString::number(size));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    file.close();
    Frame->CheckFileBeforeLoad(name);
  }
  EXPECT_EQ(answer.Runs, 1);
  EXPECT_EQ(asked, QStringList{QStringLiteral("File size is too large for comfortable script "
                                              "editing. Disable all code features?")});
  EXPECT_TRUE(Frame->DisableLexer());
  EXPECT_EQ(Frame->smmEdit()->SyntObj(), nullptr);
}

} // namespace

// The insert dialog of a dropped table: the statement kinds of the
// explorer's set, the alias and prefix edits by object kind, the preview
// following the focused kind and the alias.
class TestedInsert : public TfmBaseInsert {
public:
  int Set = 0;
  int SqlSetOf(TExplorerObject *) override { return Set; }
};

TEST_F(EditFrame, TheInsertDialogPreviewsTheKindsAllowed) {
  auto table = TExplorerObject::MakeWithInit(DB, 2, QStringLiteral("users"));
  auto procedure = TExplorerObject::MakeWithInit(DB, 26, QStringLiteral("p"));
  auto column = TExplorerObject::MakeWithInit(DB, 4, QStringLiteral("id"), QStringLiteral("users"));
  TestedInsert dialog;
  dialog.Set = 1 << gtDefault | 1 << gtSelect | 1 << gtUpdate;
  dialog.SetExplorerObject(table.get());
  dialog.SetManagerDatabase(DB);
  QStringList kinds;
  for (int i = 0; i < dialog.tlStatement()->topLevelItemCount(); ++i)
    kinds << dialog.tlStatement()->topLevelItem(i)->text(0);
  EXPECT_EQ(kinds, (QStringList{"Name", "SELECT", "UPDATE"}));
  EXPECT_EQ(dialog.EditFrame()->GetText(), QStringLiteral("`users`"))
      << dialog.EditFrame()->GetText().toStdString();
  dialog.tlStatement()->setCurrentItem(dialog.tlStatement()->topLevelItem(1));
  dialog.edAlias()->setText(QStringLiteral("u"));
  EXPECT_TRUE(dialog.EditFrame()->GetText().contains(QStringLiteral("`u`.`id`")))
      << dialog.EditFrame()->GetText().toStdString();
  struct Case {
    TExplorerObject *Object;
    bool Alias, Prefix;
  };
  for (const Case &c : {Case{table.get(), true, true}, Case{procedure.get(), false, true},
                        Case{column.get(), false, false}}) {
    dialog.SetExplorerObject(c.Object);
    EXPECT_EQ(dialog.edAlias()->isEnabled(), c.Alias) << c.Object->ObjType();
    EXPECT_EQ(dialog.edPrefix()->isEnabled(), c.Prefix) << c.Object->ObjType();
  }
  dialog.Set = 0;
  dialog.SetExplorerObject(table.get());
  EXPECT_TRUE(dialog.StatementListIsEmpty());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&dialog, QStringLiteral("InsertDialog")));
}

// Without an explorer the set is the default text alone: a dropped table
// inserts its name at once, asking nothing.
TEST_F(EditFrame, ADroppedTableWithOnlyItsNameInsertsItAtOnce) {
  TDialogAnswer answer([](QDialog *) {});
  auto table = TExplorerObject::MakeWithInit(DB, 2, QStringLiteral("users"));
  Frame->SetText(QString());
  EXPECT_EQ(Frame->InsertExplorerObject(table.get(), QStringLiteral("tlExplorer"), {}),
            QStringLiteral("`users`"));
  EXPECT_EQ(answer.Runs, 0);
}

// The list opens by itself after a full stop typed after a table's name,
// whatever the keys before it: a deletion disarms the automatic completion
// and the typing that follows arms it again.
TEST_F(EditFrame, AFullStopTypedAfterATableOpensItsColumnsByItself) {
  Settings->Editor2()->CodeCompletion()->SetCodeCompletion(true);
  Settings->Editor2()->CodeCompletion()->SetDelay(1);
  Frame->SetEditorProperties(Settings->Editor2());
  const std::pair<const char *, std::function<void()>> cases[] = {
      {"typed", [] {}},
      {"all deleted first",
       [this] {
         QTest::keyClick(Frame->smmEdit(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(Frame->smmEdit(), Qt::Key_Delete);
       }},
      {"a character rubbed out first",
       [this] {
         Frame->smmEdit()->SetCaretPos(int(Frame->GetText().size()));
         QTest::keyClick(Frame->smmEdit(), Qt::Key_Backspace);
         QTest::keyClick(Frame->smmEdit(), Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(Frame->smmEdit(), Qt::Key_Delete);
       }},
  };
  for (const auto &[name, before] : cases) {
    SCOPED_TRACE(name);
    Frame->SetText(QStringLiteral("old text"));
    Frame->smmEdit()->setFocus();
    before();
    if (Frame->GetText() == QStringLiteral("old text"))
      Frame->SetText(QString());
    QTest::keyClicks(Frame->smmEdit(), QStringLiteral("SELECT * FROM users WHERE users."));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Frame->CompletionActive(); }, 3000));
    EXPECT_EQ(Frame->Items, (QStringList{"*", "id", "name"}));
    Frame->CloseCompletion();
  }
}

// A dialog the window opens while the list the typing asked for is still to
// come (a click on a bar button, such as Compile, takes no focus): the list
// does not come up over the dialog.
TEST_F(EditFrame, AListAskedForByTypingStaysAwayFromADialogOpenedMeanwhile) {
  Settings->Editor2()->CodeCompletion()->SetDelay(300);
  Frame->SetEditorProperties(Settings->Editor2());
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  Frame->SetText(QString());
  Frame->smmEdit()->setFocus();
  QTest::keyClicks(Frame->smmEdit(), QStringLiteral("SELECT * FROM users WHERE users."));
  bool listOverDialog = true;
  QDialog dialog(&Window);
  QTimer::singleShot(0, &dialog, [&] {
    QTest::qWait(800);
    listOverDialog = Frame->CompletionActive();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_FALSE(listOverDialog);
  // Back in the editor, the typing asks for it again.
  Frame->smmEdit()->setFocus();
  QTest::keyClicks(Frame->smmEdit(), QStringLiteral("n"));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Frame->CompletionActive(); }, 3000));
  Frame->CloseCompletion();
}

// Every entry of the list shows the picture of its kind in front of its
// name, a name with a question mark in it whole.
TEST_F(EditFrame, TheListShowsThePictureOfEachEntrysKind) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `why?not` (a INT)")), QString());
  DB->Tables()->RefreshNames();
  Frame->SetText(QStringLiteral("SELECT * FROM "));
  Frame->smmEdit()->setFocus();
  Frame->smmEdit()->SetCaretPos(14);
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Space, Qt::ControlModifier);
  QListWidget *list = Frame->CompletionList();
  ASSERT_NE(list, nullptr);
  const struct {
    const char *Name;
    int Image;
  } cases[] = {{"users", 2},  {"why?not", 2},  {"v_users", 28},
               {"f_one", 27}, {"SELECT", 200}, {"ABS", 202}};
  TImageList *images = dmImages()->ImageList();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QList<QListWidgetItem *> found = list->findItems(QLatin1String(c.Name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QIcon icon = found[0]->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(images->ImageSize()).toImage().convertToFormat(QImage::Format_ARGB32),
              images->Pixmap(c.Image).toImage().convertToFormat(QImage::Format_ARGB32));
  }
  for (const char *scheme : {"Light", "Dark"}) {
    Settings->Editor2()->SetScheme(QLatin1String(scheme));
    Frame->SetEditorProperties(Settings->Editor2());
    EXPECT_TRUE(tessaly::test::SaveScreenshots(
        list->window(), QStringLiteral("EditFrameListPictures-") + QLatin1String(scheme)));
  }
  Settings->Editor2()->SetScheme(QStringLiteral("Light"));
  Frame->SetEditorProperties(Settings->Editor2());
  // The name chosen goes in whole.
  list->setCurrentItem(list->findItems(QStringLiteral("why?not"), Qt::MatchExactly).value(0));
  QTest::keyClick(Frame->smmEdit(), Qt::Key_Return);
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT * FROM `why?not`"));
}

// In an SQL editor, whose frame binds the editor's commands to their keys
// once it has its settings (Esc collects a marker), Esc closes the open list
// and leaves the caret where it is.
TEST_F(EditFrame, EscClosesTheOpenList) {
  Frame->SetEditorProperties(Settings->Editor2());
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  TSQLUniMemo *memo = Frame->smmEdit();
  Frame->SetText(QStringLiteral("SELECT * FROM "));
  memo->setFocus();
  memo->SetCaretPos(14);
  QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(Frame->CompletionActive());
  ASSERT_EQ(QApplication::focusWidget(), memo);
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_FALSE(Frame->CompletionActive());
  EXPECT_EQ(memo->CaretPos(), 14);
  EXPECT_EQ(Frame->GetText(), QStringLiteral("SELECT * FROM "));
}

// The list opened by Ctrl+Space in the skin and the scheme of that name,
// after the user moved down to its third entry; a font whose strokes are
// wider than the smoothing at their edges.
class EditFrameList : public EditFrame {
protected:
  void SetUp() override {
    EditFrame::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(
        Scratch->Exec(QStringLiteral("CREATE TABLE customer_orders_archived_last_year (a INT)")),
        QString());
    DB->Tables()->RefreshNames();
    // Room for every entry.
    Settings->Editor2()->CodeCompletion()->SetWidth(420);
    Settings->Editor2()->CodeCompletion()->SetHeight(260);
    QFont font = Frame->smmEdit()->font();
    font.setPointSize(16);
    Frame->smmEdit()->setFont(font);
  }
  void TearDown() override {
    TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
    Settings->Editor2()->SetScheme(QStringLiteral("Light"));
    EditFrame::TearDown();
  }
  QListWidget *OpenIn(const QString &skin) {
    TSkinController::Instance()->SetSkinName(skin);
    Settings->Editor2()->SetScheme(skin);
    Frame->SetEditorProperties(Settings->Editor2());
    TSQLUniMemo *memo = Frame->smmEdit();
    Frame->SetText(QStringLiteral("SELECT * FROM "));
    memo->setFocus();
    memo->SetCaretPos(14);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    QListWidget *list = Frame->CompletionList();
    if (!list)
      return nullptr;
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(
        tessaly::test::SaveScreenshots(list, QStringLiteral("EditFrameListColours-") + skin));
    return list;
  }
  // The entry's text part of the list's picture.
  static QRect TextOf(QListWidget *list, int row) {
    return list->visualItemRect(list->item(row))
        .translated(list->viewport()->geometry().topLeft())
        .adjusted(list->iconSize().width() + 6, 0, 0, 0);
  }
  static QImage Picture(QListWidget *list) {
    return list->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// The list is drawn in its scheme's pop-up colour, in each skin, also when
// it opens again at once.
TEST_F(EditFrameList, TheListIsDrawnInTheSchemesPopupColour) {
  // The commonest colour of an area of the picture.
  const auto ground = [](const QImage &image, const QRect &area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > counts.value(most))
        most = it.key();
    return QColor(most);
  };
  const struct {
    const char *Skin;
    QColor Popup;
  } cases[] = {{"Dark", QColor(0x25, 0x25, 0x26)}, {"Light", QColor(Qt::white)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Skin);
    QListWidget *list = OpenIn(QLatin1String(c.Skin));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 2);
    EXPECT_EQ(ground(Picture(list), TextOf(list, 0)).name(), c.Popup.name());
    Frame->CloseCompletion();
  }
}

// The text of the entry the user moves to reads on the selection (4.5:1)
// in each skin.
TEST_F(EditFrameList, TheSelectedEntryReadsOnTheSelection) {
  for (const char *skin : {"Light", "Dark"}) {
    SCOPED_TRACE(skin);
    QListWidget *list = OpenIn(QLatin1String(skin));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->currentRow(), 2);
    EXPECT_GE(tessaly::test::InkContrast(Picture(list), TextOf(list, 2)), 4.5)
        << list->currentItem()->text().toStdString();
    Frame->CloseCompletion();
  }
}

// The template list (Ctrl+J) draws the entry the user moves to as readably.
TEST_F(EditFrameList, TheTemplateListsSelectedEntryReads) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  templates->Clear();
  for (const char *name : {"insert_row", "select_all", "select_where"}) {
    TKeyTemplate *t = templates->Add();
    t->SetName(QLatin1String(name));
    t->SetValue(QStringLiteral("SELECT 1"));
    t->SetActive(true);
  }
  TSQLUniMemo *memo = Frame->smmEdit();
  for (const char *skin : {"Light", "Dark"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Frame->SetText(QStringLiteral("x "));
    memo->setFocus();
    memo->SetCaretPos(2);
    QTest::keyClick(memo, Qt::Key_J, Qt::ControlModifier);
    QListWidget *list = Frame->CompletionList();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(memo, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(tessaly::test::SaveScreenshots(list, QStringLiteral("EditFrameTemplateList-") +
                                                         QLatin1String(skin)));
    EXPECT_GE(tessaly::test::InkContrast(Picture(list), TextOf(list, 1)), 4.5);
    Frame->CloseCompletion();
  }
}

// Ctrl+Space opens the list in the size of the completion options, under
// the caret's line, or over it when the line is near the bottom of the
// screen.
TEST_F(EditFrameList, TheListOpensInTheSizeOfTheOptions) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP TABLE customer_orders_archived_last_year")),
            QString());
  DB->Tables()->RefreshNames();
  TSQLUniMemo *memo = Frame->smmEdit();
  const QRect screen = Window.screen()->availableGeometry();
  const struct {
    int Width, Height;
    bool AtTheBottom;
  } cases[] = {{200, 100, false}, {420, 260, false}, {300, 150, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " " << c.AtTheBottom);
    // At the bottom the caret's line is less than the list's height above
    // the screen's edge.
    Window.move(screen.left(), c.AtTheBottom ? screen.bottom() - c.Height / 2 : screen.top());
    QApplication::processEvents();
    Settings->Editor2()->CodeCompletion()->SetWidth(c.Width);
    Settings->Editor2()->CodeCompletion()->SetHeight(c.Height);
    QListWidget *list = OpenIn(QStringLiteral("Light"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), QSize(c.Width, c.Height));
    const long at = memo->PosToByte(memo->CaretPos());
    const QPoint caret = memo->viewport()->mapToGlobal(
        QPoint(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)),
               int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at))));
    const int lineHeight = int(memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    if (c.AtTheBottom)
      EXPECT_EQ(list->geometry().bottom() + 1, caret.y());
    else
      EXPECT_EQ(list->geometry().top(), caret.y() + lineHeight);
    EXPECT_TRUE(screen.contains(list->geometry()));
    Frame->CloseCompletion();
  }
}

// A name longer than the list's width widens it: no name is cut.
TEST_F(EditFrameList, ANameLongerThanTheListsWidthWidensIt) {
  Settings->Editor2()->CodeCompletion()->SetWidth(120);
  QListWidget *list = OpenIn(QStringLiteral("Light"));
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->width(), 120);
  for (int row = 0; row < list->count(); ++row) {
    SCOPED_TRACE(list->item(row)->text().toStdString());
    EXPECT_LE(list->visualItemRect(list->item(row)).right(), list->viewport()->width());
  }
}

// The user sizes the list by its corner; the size goes to the completion
// options, and the next list opens in it.
TEST_F(EditFrameList, TheSizeTheUserGivesTheListIsTheNextListsSize) {
  Settings->Editor2()->CodeCompletion()->SetWidth(500);
  Settings->Editor2()->CodeCompletion()->SetHeight(150);
  QListWidget *list = OpenIn(QStringLiteral("Light"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), QSize(500, 150));
  auto *grip = list->findChild<QWidget *>(QStringLiteral("CompletionListGrip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->isVisible());
  // In the list's bottom right corner.
  const QRect corner(grip->mapTo(list, QPoint(0, 0)), grip->size());
  EXPECT_TRUE(list->rect().contains(corner));
  EXPECT_GT(corner.left(), list->width() - 2 * grip->width());
  EXPECT_GT(corner.top(), list->height() - 2 * grip->height());
  // A square as wide as the scroll bar, which keeps the height above it.
  const QScrollBar *bar = list->verticalScrollBar();
  EXPECT_EQ(grip->height(), bar->width());
  EXPECT_EQ(grip->width(), bar->width());
  EXPECT_EQ(bar->mapTo(list, QPoint(0, bar->height())).y(), corner.top());
  const QPoint inside(grip->width() / 2, grip->height() / 2);
  QTest::mousePress(grip, Qt::LeftButton, {}, inside);
  QTest::mouseMove(grip, inside + QPoint(60, 40));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, inside);
  EXPECT_EQ(list->size(), QSize(560, 190));
  // The corner follows the list's new edge.
  EXPECT_GT(grip->mapTo(list, QPoint(0, 0)).y(), list->height() - 2 * grip->height());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(list, QStringLiteral("EditFrameListSized")));
  Frame->CloseCompletion();
  EXPECT_EQ(Settings->Editor2()->CodeCompletion()->Width(), 560);
  EXPECT_EQ(Settings->Editor2()->CodeCompletion()->Height(), 190);
  list = OpenIn(QStringLiteral("Light"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), QSize(560, 190));
  Frame->CloseCompletion();
}

// With "Show information hints" the entry the user is on shows its hint
// beside the list (a table's comment, as it stands); an entry without one
// shows none, and with the option off no entry does.
TEST_F(EditFrameList, TheSelectedEntryShowsItsInformationHintBesideTheList) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE noted (a INT) COMMENT 'Orders <b>of</b> customers, kept a year'")),
            QString());
  DB->Tables()->RefreshNames();
  TSQLUniMemo *memo = Frame->smmEdit();
  const auto hint = [this] {
    auto *label = Frame->findChild<QLabel *>(QStringLiteral("CompletionInfo"));
    return label && label->isVisible() ? label : nullptr;
  };
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show);
    Settings->Editor2()->CodeCompletion()->SetShowHint(show);
    for (const char *skin : {"Light", "Dark"}) {
      SCOPED_TRACE(skin);
      TSkinController::Instance()->SetSkinName(QLatin1String(skin));
      Frame->SetText(QStringLiteral("SELECT * FROM note"));
      memo->setFocus();
      memo->SetCaretPos(18);
      QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
      QListWidget *list = Frame->CompletionList();
      ASSERT_NE(list, nullptr);
      ASSERT_NE(list->currentItem(), nullptr);
      ASSERT_EQ(list->currentItem()->text(), QStringLiteral("noted"));
      if (!show) {
        EXPECT_EQ(hint(), nullptr);
        Frame->CloseCompletion();
        continue;
      }
      QLabel *label = hint();
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QStringLiteral("Orders <b>of</b> customers, kept a year"));
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_FALSE(label->geometry().intersects(list->geometry()));
      EXPECT_TRUE(label->geometry().left() == list->geometry().right() + 1 ||
                  label->geometry().right() + 1 == list->geometry().left());
      QApplication::processEvents();
      EXPECT_TRUE(tessaly::test::SaveScreenshots(label, QStringLiteral("EditFrameListHint-") +
                                                            QLatin1String(skin)));
      // The next entry, the table odd, has no comment.
      QTest::keyClick(memo, Qt::Key_Down);
      ASSERT_EQ(list->currentItem()->text(), QStringLiteral("odd"));
      EXPECT_EQ(hint(), nullptr);
      QTest::keyClick(memo, Qt::Key_Up);
      EXPECT_NE(hint(), nullptr);
      QTest::keyClick(memo, Qt::Key_Escape);
      EXPECT_FALSE(Frame->CompletionActive());
      EXPECT_EQ(hint(), nullptr);
    }
  }
}

// A function's description ends with a line break; the hint shows its
// lines and no empty one under them.
TEST_F(EditFrameList, AFunctionsHintEndsAtItsLastLine) {
  Settings->Editor2()->CodeCompletion()->SetShowHint(true);
  TSQLUniMemo *memo = Frame->smmEdit();
  Frame->SetText(QStringLiteral("SELECT ABS"));
  memo->setFocus();
  memo->SetCaretPos(10);
  QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
  QListWidget *list = Frame->CompletionList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->currentItem(), nullptr);
  ASSERT_TRUE(list->currentItem()->text().startsWith(QStringLiteral("ABS")));
  auto *label = Frame->findChild<QLabel *>(QStringLiteral("CompletionInfo"));
  ASSERT_TRUE(label && label->isVisible());
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("Syntax:\nABS(X)")))
      << label->text().toStdString();
  EXPECT_FALSE(label->text().endsWith(u'\n')) << label->text().toStdString();
  // As high as its lines, with its margin and frame.
  const int lines = int(label->text().trimmed().count(u'\n')) + 1;
  const int chrome = 2 * (label->margin() + label->frameWidth());
  EXPECT_LE(label->height(), chrome + lines * label->fontMetrics().lineSpacing() + 2);
  QApplication::processEvents();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(label, QStringLiteral("EditFrameListFunctionHint")));
  QTest::keyClick(memo, Qt::Key_Escape);
}

// A misprint in a quoted name, a string or a comment is no misprint: the
// name is the object's own and the texts are the user's; neither is marked
// nor changed by Correct All Possible Misprints.
TEST_F(EditFrame, CorrectAllMisprintsChangesOnlyTheSqlText) {
  TEditorProperties *settings = Settings->Editor2();
  settings->AutoCorrection()->Clear();
  TSubstitution *from = settings->AutoCorrection()->Substitutions()->Add();
  from->SetName(QStringLiteral("from"));
  from->Misprints()->Add()->SetName(QStringLiteral("form"));
  settings->AutoCorrection()->SetMode(scmdHighlight);
  Frame->SetEditorProperties(settings);
  const QString text = QStringLiteral(
      "select `form`, `a``form`, \"form\", 'form' form t -- form\n/* form */ form `x`");
  Frame->SetText(text);
  Frame->smmEdit()->UpdateHighlighting();
  QApplication::setActiveWindow(&Window);
  Frame->smmEdit()->setFocus();
  Frame->smmEdit()->SetCaretPos(int(text.indexOf(QStringLiteral("' form")) + 3));
  Frame->CheckMisprints();
  const int bare = int(text.indexOf(QStringLiteral("' form")) + 2);
  const int last = int(text.lastIndexOf(QStringLiteral(" form")) + 1);
  EXPECT_EQ(Frame->MisprintMarks(), (QList<QPair<int, int>>{{bare, 4}, {last, 4}}));
  QMenu *menu = Frame->PopupMenu();
  Q_EMIT menu->aboutToShow();
  QAction *correctAll = Frame->Action(QStringLiteral("sqlCorrectAll"));
  ASSERT_TRUE(correctAll->isVisible());
  Q_EMIT menu->aboutToHide();
  correctAll->trigger();
  EXPECT_EQ(Frame->GetText(),
            QStringLiteral("select `form`, `a``form`, \"form\", 'form' from t -- form\n/* form */ "
                           "from `x`"))
      << Frame->GetText().toStdString();
}

// The parameter hint (its command, Ctrl+Shift+Space) of the call the caret
// is in: a parenthesis inside a string is no call, and a routine named with
// its database is that database's. The routines are the editor's
// database's, whichever database the explorer has chosen meanwhile.
TEST_F(EditFrame, TheParameterHintIsThatOfTheCallAtTheCaret) {
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("CREATE FUNCTION f_two(a INT, b VARCHAR(10)) RETURNS INT RETURN a")),
            QString());
  ASSERT_EQ(Other->Exec(QStringLiteral("CREATE FUNCTION g_far(z DATE) RETURNS INT RETURN 1")),
            QString());
  Kind->SetCurrentDatabase(OtherDB);
  Settings->Editor2()->CodeCompletion()->SetDelay(1);
  Frame->SetEditorProperties(Settings->Editor2());
  const QString two = QStringLiteral("a : INTEGER, b : VARCHAR");
  const std::pair<QString, QString> cases[] = {
      {"SELECT CONCAT('abs(', ", "STR1:VARCHAR, STR2:VARCHAR, ..."},
      {"SELECT CONCAT(`x(`, /* abs( */ ", "STR1:VARCHAR, STR2:VARCHAR, ..."},
      {"SELECT f_two(", two},
      {"SELECT " + Scratch->Name() + ".f_two(1, ", two},
      {"SELECT `" + Scratch->Name() + "`.`f_two`(", two},
      {"SELECT " + Other->Name() + ".g_far(", "z : DATE"},
      {"SELECT " + Other->Name() + ".f_two(", ""},
      {"SELECT nowhere.f_two(", ""},
  };
  QApplication::setActiveWindow(&Window);
  for (const auto &[text, hint] : cases) {
    Frame->SetText(text);
    Frame->smmEdit()->setFocus();
    Frame->smmEdit()->SetCaretPos(int(text.size()));
    Frame->smmEdit()->UpdateHighlighting();
    Frame->Params = {QStringLiteral("none yet")};
    Frame->smmEdit()->ExecCommand(1010);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Frame->Params.value(0) != "none yet"; }, 5000));
    EXPECT_EQ(Frame->Params.join(u'|'), hint) << text.toStdString();
  }
}

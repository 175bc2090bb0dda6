// The Load Data and Save Data wizards as a user works them on the sandbox:
// the pages, the run on the wizard's own session, the rows and files the
// mariadb client then reads, templates that move, the recent files and a
// stop that ends the statement on the server.

#include "tests/admin/AdminTestSupport.h"

#include "admin/services/DataWizardRules.h"
#include "admin/LoadDataWizardF.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/SaveDataWizardF.h"
#include "admin/SaveTemplateDlgF.h"
#include "admin/ServiceProgressFm.h"
#include "dataview/FieldsAddFm.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using tessaly::test::ScratchDatabase;

// The fixture gives a test a scratch database with table t (three rows) and an empty copy u,
// reached in two ways: the wizards work through Db, while Client reads the result independently of
// them. Files the server writes are collected in Written and deleted at the end.
class DataWizardTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before Sandbox is used.
    if (HasFatalFailure())
      return;
    FileDir = qEnvironmentVariable("TESSALY_TEST_MYSQL_FILEDIR");
    ASSERT_FALSE(FileDir.isEmpty()) << "TESSALY_TEST_MYSQL_FILEDIR is not set";
    // The scratch database must exist before Register, which takes its name. The rows are picked
    // for their edge cases: th'ree holds a quote, and row 2 has a NULL date.
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql :
         {"CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), born DATE, code INT) "
          "ENGINE=InnoDB",
          "INSERT INTO t VALUES (1, 'one', '2001-01-01', 10), (2, 'two', NULL, 20), "
          "(3, 'th''ree', '2003-03-03', 30)",
          "CREATE TABLE u LIKE t"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = Register(QStringLiteral("dwz"), Scratch->Name());
    ASSERT_TRUE(Db->Connect());
  }
  // The base class is torn down first, while the scratch database still exists. The files come
  // next, and the database object goes last, because ServerFile needs its name for as long as a
  // test runs.
  void TearDown() override {
    AdminTest::TearDown();
    for (const QString &file : Written)
      QFile::remove(file);
    Scratch.reset();
  }
  // Returns a path in the directory that both the server and this process can reach. The scratch
  // database's name goes in front, so "load.txt" becomes "<scratch>_load.txt". A leftover is
  // removed at once, because INTO OUTFILE refuses to write over an existing file.
  QString ServerFile(const QString &name) {
    const QString path = QDir(FileDir).filePath(Scratch->Name() + QLatin1Char('_') + name);
    QFile::remove(path);
    Written << path;
    return path;
  }
  // Moves one page on, failing with the current page's name if Next is disabled. An ASSERT in a
  // helper leaves the helper and not the test, which is why the tests check ActivePage again where
  // the page matters.
  template <class W> void Next(W *w) {
    ASSERT_TRUE(w->aNext()->isEnabled()) << w->pcWizard()->ActivePage()->objectName().toStdString();
    w->aNext()->trigger();
    Process();
  }
  // Starts the run and keeps the event loop going for up to 60 seconds until it has ended. It does
  // not judge the outcome, and triggering a disabled action does nothing, so callers must check
  // ServiceSuccess themselves.
  template <class W> void RunAndWait(W *w) {
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
    Process();
  }
  QString Db2() const { return Scratch->Name(); }
  // Saves a template as the user does on the last page: Save Template, the
  // name typed in "Save Template Options" and Save.
  void SaveTemplateAsUser(TfmWizardWithTemplate *w, const QString &file) {
    // The hook claims the save dialog by returning true and leaves other dialogs to the usual
    // handling by returning false. File name and click are queued, so they run from the event loop
    // after the hook has returned; with the dialog as context they are dropped if it is destroyed
    // first.
    Dialogs.Special = [file](QDialog *dialog) {
      auto *save = qobject_cast<TfmSaveTemplateDlg *>(dialog);
      if (!save)
        return false;
      QMetaObject::invokeMethod(
          dialog,
          [save, file] {
            save->feFilename()->SetFileName(file);
            save->buSave()->click();
          },
          Qt::QueuedConnection);
      return true;
    };
    Dialogs.Install();
    // The action states are brought up to date by hand, as the next check reads one without
    // letting events run in between.
    w->UpdateActions();
    EXPECT_TRUE(w->aSaveTemplate()->isEnabled());
    w->aSaveTemplate()->trigger();
    Process();
    // The hook holds this file name, so it is cleared before a later save dialog could be answered
    // with it.
    Dialogs.Special = {};
  }

  QString FileDir;
  // Paths handed out by ServerFile; TearDown removes them whether or not the test got as far as
  // writing them.
  QStringList Written;
  // Held by pointer so that SetUp can create it after the base class is ready and TearDown can end
  // it at a chosen point.
  std::unique_ptr<ScratchDatabase> Scratch;
  // Comes from Register and is not deleted here. It stays null until SetUp has created the tables.
  TMyDatabase *Db = nullptr;
};

// Walks through the load wizard page by page with a file whose column order and separator differ
// from the defaults, then compares table u with what the file and one SET expression should give.
// A second run without the file covers the failing path.
TEST_F(DataWizardTest, LoadWizardFillsTheChosenColumnsAndSetsTheOthers) {
  const QString file = ServerFile("load.txt");
  // Writes lines such as "one,1". The comma is not the default separator, so the load succeeds
  // only if the text typed on the options page reaches the statement.
  Client(QStringLiteral("SELECT name, id INTO OUTFILE '%1' FIELDS TERMINATED BY ',' FROM `%2`.t")
             .arg(file, Db2()));
  TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
  Process();
  EXPECT_EQ(w->windowTitle(), "Load Data Wizard. Table name - [u]");
  // This server knows every choice.
  EXPECT_TRUE(w->rbFileOnClient()->isEnabled() && w->rbConcurrent()->isEnabled());
  EXPECT_TRUE(w->cbCharset()->isEnabled());
  EXPECT_EQ(w->cbCharset()->currentText(), "Default");
  // Without a file name the first page cannot be left.
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->edFileName()->setText(file);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-1-file"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsParams());
  w->rbDupReplace()->setChecked(true);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-2-params"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFields());
  // The columns page demands at least one chosen column before it lets the user go on.
  EXPECT_FALSE(w->aNext()->isEnabled());
  // The file holds name, then id.
  ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("name"));
  // The order of the moves is the order in which the file's fields are assigned. With id moved
  // first, 'one' would go to the integer key.
  ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("id"));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-3-columns"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  // Each text box of the file's format is named by its caption (what a
  // screen reader says and what finds it).
  for (const auto &[box, caption] : {std::pair{w->edFieldsTermBy(), "Fields terminated by"},
                                     std::pair{w->edFieldsEnclBy(), "Fields enclosed by"},
                                     std::pair{w->edFieldsEscBy(), "Fields escaped by"},
                                     std::pair{w->edLinesTermBy(), "Lines terminated by"}}) {
    QAccessibleInterface *named = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text(QAccessible::Name), QString::fromLatin1(caption));
  }
  // Has to match the separator the file was written with above.
  w->edFieldsTermBy()->setText(",");
  // The columns not loaded, in table order, each with its SET expression.
  QTreeWidget *set = w->tlSetExpression();
  // Table u has id, name, born and code; name and id come from the file, which leaves born and
  // code.
  ASSERT_EQ(set->topLevelItemCount(), 2);
  EXPECT_EQ(set->topLevelItem(0)->text(1), "born");
  EXPECT_EQ(set->topLevelItem(1)->text(1), "code");
  // Column 0 holds the check mark that switches a row on, column 1 the column name and column 3
  // the expression. The row for born stays unchecked, so that column gets no value and reads back
  // as NULL, shown as "-".
  set->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // The expression gives values that differ from those in t: the row with id 2 has code 20 there
  // and must get 2 * 100 = 200 here. That proves the SET clause filled the column.
  set->topLevelItem(1)->setText(3, "id * 100");
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-4-options"));
  // The second tab is opened for the screenshot alone; the first is put back before moving on.
  w->pcOptions()->setCurrentIndex(1);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-5-set"));
  w->pcOptions()->setCurrentIndex(0);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-6-ready"));
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-7-done"));
  EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_FALSE(w->FinishedWithErrors());
  EXPECT_EQ(Client(QStringLiteral("SELECT id, name, IFNULL(born, '-'), code FROM `%1`.u ORDER "
                                  "BY id")
                       .arg(Db2())),
            "1\tone\t-\t100\n2\ttwo\t-\t200\n3\tth'ree\t-\t300");
  // The whole first run must pass without a message or a question.
  EXPECT_EQ(Dialogs.Shown, QStringList());

  // Run again (the wizard asks first) with the file gone: the run fails and says so.
  QFile::remove(file);
  // The answer is queued before the run starts, because the question comes up while the action is
  // still being triggered.
  Dialogs.Answers.push_back(mrYes);
  RunAndWait(w);
  EXPECT_FALSE(w->ServiceSuccess());
  EXPECT_TRUE(w->FinishedWithErrors());
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("Failed: "))
      << w->ProgressFrame()->LogText().toStdString();
}

// A column whose name holds "=" gets its SET expression, and an expression
// with comparisons of its own is sent whole.
TEST_F(DataWizardTest, ASetExpressionGoesToItsColumnWhateverTheNameAndExpressionHold) {
  // The table has both `a=b` and a, so a mix-up would show: cutting "a=b=IF(...)" at its first "="
  // would name column a and leave "b=IF(...)" as the expression.
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE eq (id INT, `a=b` VARCHAR(10), a INT)")),
            QString());
  const QString file = ServerFile("eq.txt");
  // The file has one field per line, the ids 1, 2 and 3, so the two other columns are left for the
  // SET page.
  Client(QStringLiteral("SELECT id INTO OUTFILE '%1' FROM `%2`.t").arg(file, Db2()));
  TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("eq"));
  Process();
  w->edFileName()->setText(file);
  Next(w);
  Next(w);
  ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("id"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  QTreeWidget *set = w->tlSetExpression();
  ASSERT_EQ(set->topLevelItemCount(), 2);
  ASSERT_EQ(set->topLevelItem(0)->text(1), "a=b");
  set->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // The variable @x is never set, so @x = '' yields NULL, which IF treats as not true, and the
  // inner IF decides: id 2 gives 'two', ids 1 and 3 give 'other'. The expression holds two "="
  // signs, commas and quotes, which must reach the server unchanged.
  set->topLevelItem(0)->setText(3, "IF(@x = '', NULL, IF(id = 2, 'two', 'other'))");
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
  // Column a was left unchecked and must still be NULL; a value there would mean the expression
  // went to the wrong column.
  EXPECT_EQ(
      Client(QStringLiteral("SELECT id, `a=b`, IFNULL(a, '-') FROM `%1`.eq ORDER BY id").arg(Db2()))
          .toStdString(),
      "1\tother\t-\n2\ttwo\t-\n3\tother\t-");
}

// Through the HTTP tunnel the tunnel script runs the statement on the web
// server, which never has a file of this machine: "On client" is not offered
// there and says why, also when a template asks for it, and a file of the
// server host loads as on a direct connection.
TEST_F(DataWizardTest, ThroughTheHttpTunnelOnlyAFileOfTheServerHostIsOffered) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  const QString file = ServerFile("tunnel.txt");
  Client(QStringLiteral("SELECT id, name INTO OUTFILE '%1' FROM `%2`.t").arg(file, Db2()));
  QTemporaryDir dir;
  const QString onClient = dir.filePath("client.mt");
  {
    // The template is written by hand with the data file stored under the template's own path as
    // key, and with OnServer false, so it asks for a client file. Both connections below load this
    // same template.
    TMemIniFile ini(onClient);
    ini.WriteString("FileOptions", onClient, file);
    ini.WriteBool("FileOptions", "OnServer", false);
    ini.UpdateFile();
  }
  TMyDatabase *viaHttp = Register(QStringLiteral("dwz http"), Scratch->Name());
  viaHttp->SetHttpProxyEnable(true);
  viaHttp->SetHttpProxy(url);
  // One connection and what the wizard must offer for it. The direct case serves as the control
  // and stops after the template; the tunnel case goes on to a full run.
  struct TCase {
    const char *Name;
    TMyDatabase *Database;
    bool ClientOffered;
  };
  for (const TCase &c : {TCase{"direct", Db, true}, TCase{"HTTP tunnel", viaHttp, false}}) {
    SCOPED_TRACE(c.Name);
    TfmLoadData *w = ShowLoadDataWindow(c.Database, QStringLiteral("u"));
    Process();
    auto *hint = w->findChild<QLabel *>(QStringLiteral("laClientFileHint"));
    EXPECT_EQ(w->rbFileOnClient()->isEnabled(), c.ClientOffered);
    // A missing label counts as not shown, which is fine for the direct connection. Through the
    // tunnel the same expression fails if the label is missing or hidden.
    EXPECT_EQ(hint && hint->isVisible(), !c.ClientOffered);
    ASSERT_TRUE(w->LoadTemplateFile(onClient));
    EXPECT_EQ(w->edFileName()->text(), file);
    // The template asks for the client in both cases; where that is not offered, the choice must
    // not stay on it.
    EXPECT_EQ(w->rbFileOnClient()->isChecked(), c.ClientOffered);
    if (c.ClientOffered) {
      // The direct window is freed before the next one is opened, so the two never stand side by
      // side.
      w->Free();
      Process();
      continue;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "A file of this computer cannot be loaded through the HTTP tunnel: "
                            "the tunnel script runs the statement on the web server. Choose a "
                            "file that lies on the server host.");
    EXPECT_TRUE(w->rbFileOnServer()->isChecked());
    EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-http-tunnel"));
    Next(w);
    Next(w);
    ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("id"));
    ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("name"));
    Process();
    // The options page is left as it is: the file was written without a FIELDS clause, so its tabs
    // and line feeds match the defaults.
    Next(w);
    Next(w);
    RunAndWait(w);
    EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
    EXPECT_EQ(Client(QStringLiteral("SELECT id, name FROM `%1`.u ORDER BY id").arg(Db2())),
              "1\tone\n2\ttwo\n3\tth'ree");
  }
}

// Saves the settings of one window, moves and renames the template, and reads it into a fresh
// window. It then tries the older way of keeping the file name and a template that belongs to
// another wizard.
TEST_F(DataWizardTest, LoadTemplatesKeepTheDataFileWhenTheyMove) {
  QTemporaryDir dir;
  const QString saved = dir.filePath("load.mt");
  {
    TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
    Process();
    // The path need not exist, as this test never starts a run. The settings that follow are
    // chosen to differ from a new window's, so that they must come from the template.
    w->edFileName()->setText("/data/in.txt");
    w->rbFileOnClient()->setChecked(true);
    w->rbConcurrent()->setChecked(true);
    w->rbDupIgnore()->setChecked(true);
    // A lone quote followed by a semicolon, two characters that careless quoting or comment
    // handling in an ini file could lose.
    w->edFieldsTermBy()->setText("';");
    w->edIgnoreLines()->setValue(2);
    Next(w);
    Next(w);
    // The columns are moved in the reverse of table order, so the check at the end also shows that
    // the template keeps their order.
    w->frmFields()->dlFieldsList()->MoveToRight("code");
    w->frmFields()->dlFieldsList()->MoveToRight("id");
    w->SaveTemplate(saved);
    w->Free();
    Process();
  }
  // Directory and file name both change, so a data file looked up by the template's present path
  // would not be found.
  const QString moved = dir.filePath("elsewhere/renamed.mt");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
  ASSERT_TRUE(QFile::rename(saved, moved));
  TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
  Process();
  ASSERT_TRUE(w->LoadTemplateFile(moved));
  EXPECT_EQ(w->edFileName()->text(), "/data/in.txt");
  EXPECT_TRUE(w->rbFileOnClient()->isChecked());
  EXPECT_TRUE(w->rbConcurrent()->isChecked());
  EXPECT_TRUE(w->rbDupIgnore()->isChecked());
  EXPECT_EQ(w->edFieldsTermBy()->text(), "';");
  EXPECT_EQ(w->edIgnoreLines()->value(), 2);
  // The columns are compared after walking to their page, the way a user would reach them.
  Next(w);
  Next(w);
  EXPECT_EQ(w->ChosenColumns(), (QStringList{"code", "id"}));

  // A template of an older version keeps the file under its own path.
  const QString old = dir.filePath("old.mt");
  {
    TMemIniFile ini(old);
    // The key is the template's full path and the value is the data file.
    ini.WriteString("FileOptions", old, "/data/old.txt");
    ini.WriteBool("FileOptions", "OnServer", true);
    ini.UpdateFile();
  }
  ASSERT_TRUE(w->LoadTemplateFile(old));
  EXPECT_EQ(w->edFileName()->text(), "/data/old.txt");
  EXPECT_TRUE(w->rbFileOnServer()->isChecked());
  // Another wizard's template is refused.
  const QString other = dir.filePath("save.mt");
  {
    TMemIniFile ini(other);
    // The Product entry says which wizard a template belongs to; this one names the save wizard
    // and is given to the load wizard.
    ini.WriteString("#General#", "Product", "MySQLSaveDataService");
    ini.UpdateFile();
  }
  EXPECT_FALSE(w->LoadTemplateFile(other));
  // The list has gathered messages since the start of the test, so a size of one also shows that
  // the two loads above were silent.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(Dialogs.Shown[0], QStringLiteral("Template file %1 is invalid!").arg(other));
}

// The format texts and the file name come back from a template as they were
// typed, also with blanks at their ends or in quotes.
TEST_F(DataWizardTest, TemplatesGiveBackTheFormatAsTyped) {
  QTemporaryDir dir;
  // Matched to the text boxes by position: the save wizard uses all five, the load wizard the
  // first four. An ini reader that trims blanks or strips outer quotes would change them; "'\\t'"
  // is the four characters quote, backslash, t, quote.
  const QStringList values = {" ", "\",\"", "'\\t'", "  ;  ", "'>'"};
  const QString file = QStringLiteral("'in put'");
  // What differs between the two wizards, so that one loop can test both. File and ToFinish cast
  // the base pointer back to the type that Open created, so the functions of one entry belong
  // together.
  struct TWizard {
    const char *Name;
    std::function<TfmWizardWithTemplate *(const QString &file)> Open;
    std::function<QString(TfmWizardWithTemplate *)> File;
    // Walks from the first page to the last: four steps and one column to choose in the load
    // wizard, three steps in the save wizard.
    std::function<void(TfmWizardWithTemplate *)> ToFinish;
    // Object names of the text boxes. There must be no more of them than there are entries in
    // values.
    QList<const char *> Edits;
  };
  const QList<TWizard> wizards = {
      {"load",
       [&](const QString &name) {
         TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
         Process();
         w->edFileName()->setText(name);
         return w;
       },
       [](TfmWizardWithTemplate *w) { return static_cast<TfmLoadData *>(w)->edFileName()->text(); },
       [this](TfmWizardWithTemplate *w) {
         Next(w);
         Next(w);
         static_cast<TfmLoadData *>(w)->frmFields()->dlFieldsList()->MoveToRight("id");
         Next(w);
         Next(w);
       },
       {"edFieldsTermBy", "edFieldsEnclBy", "edFieldsEscBy", "edLinesTermBy"}},
      {"save",
       [&](const QString &name) {
         TfmSaveDataWizard *w = CreateSaveDataWizard(Db, QStringLiteral("t"), true);
         Process();
         w->cbFileName()->setEditText(name);
         return w;
       },
       [](TfmWizardWithTemplate *w) {
         return static_cast<TfmSaveDataWizard *>(w)->cbFileName()->currentText();
       },
       [this](TfmWizardWithTemplate *w) {
         for (int i = 0; i < 3; ++i)
           Next(w);
       },
       {"edFieldsTerm", "edFieldsEnc", "edFieldsEsc", "edLinesTerm", "edLinesStartingBy"}},
  };
  for (const TWizard &wizard : wizards) {
    SCOPED_TRACE(wizard.Name);
    const QString saved = dir.filePath(QString::fromLatin1(wizard.Name) + ".mt");
    // Takes the window as a parameter because w is pointed at a second window halfway through the
    // loop.
    auto edit = [&](TfmWizardWithTemplate *w, int i) {
      return w->findChild<QLineEdit *>(QLatin1String(wizard.Edits[i]));
    };
    TfmWizardWithTemplate *w = wizard.Open(file);
    for (int i = 0; i < wizard.Edits.size(); ++i) {
      ASSERT_NE(edit(w, i), nullptr) << wizard.Edits[i];
      edit(w, i)->setText(values[i]);
    }
    wizard.ToFinish(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    // Without the main window shown, saving the template ends the wizard.
    QPointer<TfmWizardWithTemplate> first = w;
    // The guarded pointer becomes null if saving has already deleted the wizard, so it is freed at
    // most once, and the old window is not touched after this point.
    SaveTemplateAsUser(w, saved);
    ASSERT_TRUE(QFileInfo::exists(saved));
    if (first)
      first->Free();
    Process();
    // The second window starts with "other" in the file name and in each text box, so a value that
    // the template failed to set cannot pass by being left over.
    w = wizard.Open(QStringLiteral("other"));
    for (int i = 0; i < wizard.Edits.size(); ++i)
      edit(w, i)->setText(QStringLiteral("other"));
    // The returned list holds the messages shown while loading; an intact template gives none.
    EXPECT_EQ(LoadTemplateAsUser(w, saved), QStringList());
    EXPECT_EQ(wizard.File(w), file);
    for (int i = 0; i < wizard.Edits.size(); ++i)
      EXPECT_EQ(edit(w, i)->text(), values[i]) << wizard.Edits[i];
    w->Free();
    Process();
  }
}

// A data file whose name holds quotes, backslashes, blanks or letters of
// any script is written where it was named and read from there, on the
// server and from this machine.
TEST_F(DataWizardTest, DataFilesAreFoundWhateverTheirNamesHold) {
  QTemporaryDir dir;
  // Loads a file into u and returns the number of rows as text. It empties u afterwards, since a
  // second load of the same ids would otherwise meet duplicate keys. The checks are EXPECTs
  // because an ASSERT cannot be used in a function that returns a value.
  auto load = [&](const QString &file, bool onClient) {
    TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
    Process();
    w->edFileName()->setText(file);
    (onClient ? w->rbFileOnClient() : w->rbFileOnServer())->setChecked(true);
    Next(w);
    Next(w);
    // The file was saved from t with its four columns, so they are chosen here in table order.
    for (const char *column : {"id", "name", "born", "code"})
      EXPECT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight(column));
    Next(w);
    Next(w);
    RunAndWait(w);
    EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
    w->Free();
    Process();
    const QString rows = Client(QStringLiteral("SELECT COUNT(*) FROM `%1`.u").arg(Db2()));
    Client(QStringLiteral("DELETE FROM `%1`.u").arg(Db2()));
    return rows;
  };
  // The first name has both kinds of quotes, the second a single backslash, the third two blanks
  // in a row and letters beyond ASCII. Inside an SQL string a quote or a backslash must be
  // escaped, or the server would see another name.
  for (const QString &name : {QStringLiteral("it's \"q\".txt"), QStringLiteral("back\\slash.txt"),
                              QStringLiteral("two  blanks \u00fc\u6570.txt")}) {
    SCOPED_TRACE(name.toStdString());
    const QString file = ServerFile(name);
    TfmSaveDataWizard *w = CreateSaveDataWizard(Db, QStringLiteral("t"), true);
    Process();
    w->cbFileName()->setEditText(file);
    // Nothing is chosen on the columns page: unlike the load wizard, the save wizard lets the user
    // go on without a choice.
    for (int i = 0; i < 3; ++i)
      Next(w);
    RunAndWait(w);
    EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
    w->Free();
    Process();
    // Looks for the file under the exact name from this process, so a name altered on its way to
    // the server is noticed before the load is tried.
    ASSERT_TRUE(QFileInfo(file).isFile());
    // It heads the recent files as it was typed.
    TStringList recent;
    LoadMruList(&recent, TfmSaveDataWizard::RecentFilesKey());
    ASSERT_GT(recent.Count(), 0);
    EXPECT_EQ(recent.Strings(0), file);
    EXPECT_EQ(load(file, false), "3");
    const QString local = dir.filePath(name);
    // The client load reads a copy in another directory, so it cannot succeed by way of the
    // server's file.
    ASSERT_TRUE(QFile::copy(file, local));
    EXPECT_EQ(load(local, true), "3");
  }
}

// A UTF-8 file read as "Unicode (UTF-8)" arrives whole, a character beyond
// the first 65536 included, and values the server had to change on the way
// are told in the log with the server's own words.
TEST_F(DataWizardTest, AUtf8FileArrivesWholeAndTheServersWarningsAreTold) {
  // The character set must be utf8mb4, as the emoji needs four bytes. The length of 30 matters for
  // the second half, where a longer text has to be cut.
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE w (id INT, s VARCHAR(30)) CHARACTER SET utf8mb4 ENGINE=InnoDB")),
            QString());
  const QString file = ServerFile("utf8.txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In UTF-8 the emoji becomes F0 9F 98 80 and the u with diaeresis C3 BC. The HEX query below
    // looks for these bytes, so the client's own character set cannot hide a wrong conversion.
    f.write(QStringLiteral("1\tsmile \U0001F600 \u00fc\n2\tplain\n").toUtf8());
  }
  TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("w"));
  Process();
  w->edFileName()->setText(file);
  Next(w);
  Next(w);
  for (const char *column : {"id", "s"})
    ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight(column));
  Next(w);
  const int utf8 = w->cbCharset()->findText(QStringLiteral("Unicode (UTF-8)"));
  // findText returns -1 for a missing entry, and setting that index would merely clear the choice,
  // so the test stops here instead.
  ASSERT_GE(utf8, 0);
  w->cbCharset()->setCurrentIndex(utf8);
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
  // The bytes as the table holds them: "smile \U0001F600 \u00fc" and "plain" in UTF-8.
  EXPECT_EQ(Client(QStringLiteral("SELECT id, HEX(s) FROM `%1`.w ORDER BY id").arg(Db2())),
            "1\t736D696C6520F09F988020C3BC\n2\t706C61696E");
  // Intact data must not produce warnings; this is the counterpart to the second load, where they
  // are expected.
  EXPECT_FALSE(w->ProgressFrame()->LogText().contains("Warning"))
      << w->ProgressFrame()->LogText().toStdString();
  w->Free();
  Process();

  // With Ignore the server loads rows it had to change and counts warnings.
  const QString changed = ServerFile("changed.txt");
  {
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two values that do not fit: x is no integer, and the text in the second line has 35
    // characters for a column of 30.
    f.write("x\tfine\n4\tfar too long for a column of thirty\n");
  }
  w = ShowLoadDataWindow(Db, QStringLiteral("w"));
  Process();
  w->edFileName()->setText(changed);
  Next(w);
  // With Ignore, conversion errors that strict mode would treat as fatal become warnings, so the
  // run succeeds although both rows were altered.
  w->rbDupIgnore()->setChecked(true);
  Next(w);
  for (const char *column : {"id", "s"})
    ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight(column));
  Next(w);
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "load-data-warnings"));
  const QString log = w->ProgressFrame()->LogText();
  // The first warning is looked for in two pieces, since the text between "for column" and "at row
  // 1" names the column in a form the test leaves open.
  for (const char *warning : {"Warning 1366: Incorrect integer value: 'x' for column", "at row 1",
                              "Warning 1265: Data truncated for column 's' at row 2"})
    EXPECT_TRUE(log.contains(QLatin1String(warning))) << warning << "\n" << log.toStdString();
  // Two rows from the first file and two altered ones: none was dropped.
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM `%1`.w").arg(Db2())), "4");
  w->Free();
  Process();
}

// Covers the save wizard from a full list of recent files to the written file, whose content is
// read back through the server, and then checks that the list took in the new name without
// growing.
TEST_F(DataWizardTest, SaveWizardWritesTheChosenColumnsAndRemembersTheFile) {
  const QString key = TfmSaveDataWizard::RecentFilesKey();
  {
    // A full list of older files.
    TStringList recent;
    // Each call puts its name at the head, so the last one, numbered MaxRecentDataFiles - 1, is
    // the name the wizard proposes below. With the list full, a further name has to push one out.
    for (int i = 0; i < MaxRecentDataFiles; ++i)
      SaveMruList(&recent, QStringLiteral("/old/%1.txt").arg(i), key, QString(),
                  MaxRecentDataFiles);
  }
  const QString file = ServerFile("save.txt");
  TfmSaveDataWizard *w = CreateSaveDataWizard(Db, QStringLiteral("t"), true);
  Process();
  EXPECT_EQ(w->windowTitle(), "Save Data Wizard - [dwz]");
  EXPECT_EQ(w->cbFileName()->count(), MaxRecentDataFiles);
  EXPECT_EQ(w->cbFileName()->currentText(), QStringLiteral("/old/%1.txt").arg(MaxRecentDataFiles - 1));
  // A name made of blanks counts as no name.
  w->cbFileName()->setEditText(QStringLiteral("  "));
  Process();
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->cbFileName()->setEditText(file);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "save-data-1-file"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFields());
  // Moved in the reverse of table order, which the written lines must follow: name first, then id.
  ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("name"));
  ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight("id"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "save-data-2-columns"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  // The box shows the escape sequence as two characters, a backslash and a t, not a real tab.
  EXPECT_EQ(w->edFieldsTerm()->text(), "\\t");
  EXPECT_EQ(w->edLinesTerm()->text(), "\\n");
  w->edFieldsTerm()->setText("|");
  // A lone quote as line prefix would end the SQL string early if it were put into the statement
  // unescaped. The first line of the file becomes 'one|1.
  w->edLinesStartingBy()->setText("'");
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "save-data-3-options"));
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "save-data-4-done"));
  EXPECT_TRUE(w->ServiceSuccess()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("Succeeded 3 rows affected."));
  EXPECT_EQ(Client(QStringLiteral("SELECT LOAD_FILE('%1')").arg(file)),
            "'one|1\n'two|2\n'th'ree|3");
  w->Free();
  Process();
  // The file heads the list, which keeps its length.
  TStringList recent;
  LoadMruList(&recent, key);
  // The count is unchanged, so an older entry has made room for the new one.
  ASSERT_EQ(recent.Count(), MaxRecentDataFiles);
  EXPECT_EQ(recent.Strings(0), file);
}

// Starts a statement that would not end by itself in any useful time, presses Stop, and asks the
// server through a separate session whether the statement is really gone.
TEST_F(DataWizardTest, StopEndsTheRunningStatementOnTheServer) {
  const QString file = ServerFile("long.txt");
  // The marker is the opening of the call; the query adds the second argument and the closing
  // bracket. The other stop tests use other numbers, so a search finds the statement of its own
  // test.
  const QString marker = QStringLiteral("BENCHMARK(999999999999");
  // With false as the last argument the text is taken as a query, not as a table name.
  TfmSaveDataWizard *w = CreateSaveDataWizard(
      Db, QStringLiteral("SELECT %1, MD5('x')) AS b FROM DUAL").arg(marker), false);
  Process();
  // A query has no columns page.
  EXPECT_FALSE(w->tsFields()->TabVisible());
  w->cbFileName()->setEditText(file);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  Next(w);
  // Counts the sessions that run the marked statement. The search text holds the marker too, so
  // its own session is left out by ID. QString::arg replaces %1 and leaves the doubled percent
  // signs alone; LIKE reads two in a row like one.
  const QString running =
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                     "CONNECTION_ID() AND INFO LIKE '%%%1%%'")
          .arg(marker);
  w->aReady()->trigger();
  // Stop must not be pressed before the server shows the statement, or there would be nothing to
  // kill and the test would prove little.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Client(running) == "1"; }, 30000));
  // Answers the "Stop?" question, which comes up while the action is being triggered.
  Dialogs.Answers.push_back(mrYes);
  w->aStop()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 30000));
  Process();
  // The end of the run in the window is not enough: a client could give up waiting while the
  // server goes on computing.
  EXPECT_EQ(Client(running), "0");
  EXPECT_FALSE(w->ServiceSuccess());
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("Failed: "))
      << w->ProgressFrame()->LogText().toStdString();
}

// The wizard's own session, which sends the KILL of a Stop, is connected
// then: a server that has gone silent for new connections is waited for
// under the waiting panel while the wizard runs its events. After the wait
// failed or was cancelled nothing was sent: the statement runs on, and the
// run stops once it has ended.
TEST_F(DataWizardTest, TheKillSessionOfAStopIsWaitedForOffTheWindowsThread) {
  // Two ways for the wait to fail: the short connect timeout runs out, or the user cancels long
  // before a timeout of 20.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    // The wizard's connections go through this relay to the sandbox, so the server can appear to
    // fall silent for new connections while those already open keep working.
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *quiet = Register(QStringLiteral("dwz quiet %1").arg(cancel), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    // Process id and case number make the text unique, for example MD5(43211) for process 4321 in
    // the cancelled case. Test processes on the same server therefore neither count nor kill each
    // other's statements.
    const QString marker = QStringLiteral("BENCHMARK(999999999998, MD5(%1%2))")
                               .arg(QCoreApplication::applicationPid())
                               .arg(cancel);
    TfmSaveDataWizard *w =
        CreateSaveDataWizard(quiet, QStringLiteral("SELECT %1 AS b FROM DUAL").arg(marker), false);
    Process();
    w->cbFileName()->setEditText(ServerFile(QStringLiteral("stopped%1.txt").arg(cancel)));
    Next(w);
    Next(w);
    const QString running =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                       "CONNECTION_ID() AND INFO LIKE '%%%1%%'")
            .arg(marker);
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Client(running) == "1"; }, 30000));
    // The case depends on this: with the second session already open, the KILL would need no new
    // connection and nothing would be waited for.
    ASSERT_FALSE(w->ManagerDatabase()->Active());
    // Set after the statement has started, since the run needs a working connection of its own
    // first.
    relay.SetRelayed(0);
    // Created before Stop is pressed, so that it sees the connection attempt which Stop sets off.
    tessaly::test::TConnectsSeen connects;
    {
      // The condition tells the watch when to cancel: once the relay holds a silent connection,
      // and in the cancelled case alone. Otherwise it stays false and the timeout ends the wait.
      tessaly::test::TPanelWatch watch(w->window(), [&] { return cancel && relay.Silent() > 0; });
      watch.Answers << mrYes; // "Stop?"
      // Does not return until the wait for the connection is over, so the results can be read
      // right after it.
      w->aStop()->trigger();
      watch.Stop();
      // Shows that a connection was really attempted and left unanswered; without it the checks
      // below could pass with no wait at all.
      EXPECT_GT(relay.Silent(), 0);
      EXPECT_FALSE(watch.Guarded);
      EXPECT_TRUE(
          watch.Caption.startsWith(QStringLiteral("Connecting to %1 on %2")
                                       .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet))))
          << watch.Caption.toStdString();
      EXPECT_EQ(watch.Cancelled, cancel);
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
    }
    // The watch answered the dialogs in the block above; from here on the fixture handles them
    // again.
    Dialogs.Install();
    // Nothing was sent: the statement runs on.
    EXPECT_EQ(Client(running), "1");
    EXPECT_TRUE(w->IsProcessRunning());
    // A cancelled attempt is still under way, as its timeout is long. Dropping the silent
    // connection ends it, and the loop waits for that before it goes on to free the window and the
    // relay.
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    // The run stops once its statement has ended.
    Client(QStringLiteral("SELECT CONCAT('KILL QUERY ', ID) FROM information_schema.PROCESSLIST "
                          "WHERE ID <> CONNECTION_ID() AND INFO LIKE '%%%1%%' INTO @kill; "
                          "EXECUTE IMMEDIATE @kill")
               .arg(marker));
    // KILL QUERY ends the statement but not its connection, so the run gets an error back and
    // finishes as failed.
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 30000));
    Process();
    EXPECT_EQ(Client(running), "0");
    EXPECT_FALSE(w->ServiceSuccess());
    w->Free();
    Process();
  }
}

// Kills the statements of a marker that still run after a while, so that a
// window that waited for them fails its test instead of hanging it.
struct TStatementGuard {
  // The timer fires from whatever event loop is running in this thread, also one inside a window
  // that is waiting. The client function and the marker are copied into the handler, but the
  // handler also uses this object, so the guard must stay where it was created.
  TStatementGuard(std::function<void(const QString &)> client, const QString &marker) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this, client, marker] {
      Fired = true;
      // Builds a text such as KILL QUERY 57 from the process list and runs it. SELECT ... INTO
      // accepts a single row, so the marker must fit one statement and no more.
      client(QStringLiteral("SELECT CONCAT('KILL QUERY ', ID) FROM "
                            "information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                            "AND INFO LIKE '%%%1%%' INTO @kill; EXECUTE IMMEDIATE @kill")
                 .arg(marker));
    });
    FTimer.start(60000);
  }
  // Tests check that this is still false: true means the guard ended the statement and the wizard
  // did not.
  bool Fired = false;

private:
  // As a member the timer dies with the guard, so a test that finishes in time never triggers the
  // kill.
  QTimer FTimer;
};

// Closing the window during a run, with Yes to "Stop?", ends the statement
// on the server as Stop does, and the window goes once the run has ended.
TEST_F(DataWizardTest, ClosingDuringARunEndsTheStatementOnTheServer) {
  const QString marker = QStringLiteral("BENCHMARK(999999999997");
  TfmSaveDataWizard *w = CreateSaveDataWizard(
      Db, QStringLiteral("SELECT %1, MD5('c')) AS b FROM DUAL").arg(marker), false);
  // Becomes null when the window is deleted, which the end of the test relies on; w itself must
  // not be used after the close.
  QPointer<TfmSaveDataWizard> alive(w);
  Process();
  w->cbFileName()->setEditText(ServerFile(QStringLiteral("closed.txt")));
  Next(w);
  Next(w);
  const QString running =
      QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                     "CONNECTION_ID() AND INFO LIKE '%%%1%%'")
          .arg(marker);
  w->aReady()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Client(running) == "1"; }, 30000));
  // Started once the statement runs and before close(), which blocks until the run has ended. If
  // the wizard sent no KILL, the guard would release it after 60 seconds.
  TStatementGuard guard([this](const QString &sql) { Client(sql); }, marker);
  Dialogs.Answers.push_back(mrYes);
  // The count is read right after this call without another wait, so close() must not return
  // before the statement has ended.
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(guard.Fired);
  EXPECT_EQ(Client(running), "0");
  // Gives the window's pending deletion a chance to run before the pointer is checked.
  Process();
  EXPECT_TRUE(alive.isNull());
}

// A Stop, or a close, whose KILL waited for a silent server and was
// cancelled sent nothing: the statement runs on, the window stays, and Stop
// can be pressed again; once the server answers it ends the statement.
TEST_F(DataWizardTest, AStopWhoseKillWaitWasCancelledCanBePressedAgain) {
  enum TWay { ByStop, ByClose };
  // Both ways lead to the same KILL and must leave the same state after a cancel; they differ in
  // what starts it and in close() returning false.
  for (const TWay way : {ByStop, ByClose}) {
    SCOPED_TRACE(way == ByStop ? "stop" : "close");
    tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    TMyDatabase *quiet = Register(QStringLiteral("dwz again %1").arg(int(way)), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(relay.Port()));
    // Long enough that the cancel ends the wait and not the timeout.
    quiet->SetConnectTimeout(20);
    const QString marker = QStringLiteral("BENCHMARK(999999999996, MD5(%1%2))")
                               .arg(QCoreApplication::applicationPid())
                               .arg(int(way));
    TfmSaveDataWizard *w =
        CreateSaveDataWizard(quiet, QStringLiteral("SELECT %1 AS b FROM DUAL").arg(marker), false);
    const QPointer<TfmSaveDataWizard> alive(w);
    Process();
    w->cbFileName()->setEditText(ServerFile(QStringLiteral("again%1.txt").arg(int(way))));
    Next(w);
    Next(w);
    const QString running =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                       "CONNECTION_ID() AND INFO LIKE '%%%1%%'")
            .arg(marker);
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Client(running) == "1"; }, 30000));
    ASSERT_FALSE(w->ManagerDatabase()->Active());
    relay.SetRelayed(0);
    // Covers both attempts of this round. It is checked after the first as well, because a kill by
    // the guard would make the statement's end look like the wizard's work.
    TStatementGuard guard([this](const QString &sql) { Client(sql); }, marker);
    tessaly::test::TConnectsSeen connects;
    {
      // Cancels as soon as the relay holds an unanswered connection, so the wait has really begun.
      tessaly::test::TPanelWatch watch(w->window(), [&] { return relay.Silent() > 0; });
      watch.Answers << mrYes; // "Stop?"
      if (way == ByStop)
        w->aStop()->trigger();
      else
        EXPECT_FALSE(w->close());
      watch.Stop();
      EXPECT_TRUE(watch.Cancelled);
      EXPECT_FALSE(watch.Guarded);
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
    }
    Dialogs.Install();
    EXPECT_FALSE(guard.Fired);
    Process();
    // A close that was given up must not delete the window; the lines below would otherwise use a
    // dangling pointer.
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Client(running), "1");
    EXPECT_TRUE(w->IsProcessRunning());
    // Enabled and with its usual caption, so the first attempt has left no half-finished stop
    // behind.
    EXPECT_TRUE(w->aStop()->isEnabled());
    EXPECT_EQ(w->aStop()->text(), QStringLiteral("Stop"));
    // The abandoned attempt is ended and waited for first, so that it cannot mix with the new
    // connection of the second Stop.
    relay.Drop();
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    // The server answers again: the second Stop ends the statement.
    relay.SetRelayed(-1);
    Dialogs.Answers.push_back(mrYes);
    // The same action as before, but now the connection comes through and the KILL reaches the
    // server.
    w->aStop()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 30000));
    Process();
    EXPECT_FALSE(guard.Fired);
    EXPECT_EQ(Client(running), "0");
    EXPECT_FALSE(w->ServiceSuccess());
    w->Free();
    Process();
  }
}

// A template whose fields count disagrees with the fields there, opened with
// Load Template of either data wizard: the fields there are chosen and the
// Fields section is named once; a template the wizard saved opens without
// a word.
TEST_F(DataWizardTest, ADamagedFieldsCountIsToldAndTheFieldsThereAreChosen) {
  QTemporaryDir dir;
  // Both tables have these columns. Their order is not the table's, so a wrong order would be
  // noticed as well as a missing name.
  const QStringList both{"code", "id"};
  // The wizard shown, its way to the columns page and its template.
  auto check = [&](const char *name, auto open, auto toFields) {
    SCOPED_TRACE(name);
    const QString saved = dir.filePath(QString::fromLatin1(name) + ".mt");
    {
      auto *w = open();
      toFields(w);
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFields());
      for (const QString &field : both)
        ASSERT_TRUE(w->frmFields()->dlFieldsList()->MoveToRight(field));
      w->SaveTemplate(saved);
      w->Free();
      Process();
    }
    // One intact template is saved once; each case then works on a copy in which nothing but the
    // count differs.
    for (const tessaly::test::TCountCase &c : tessaly::test::TwoItemCountCases()) {
      SCOPED_TRACE(c.Count);
      const QString file = tessaly::test::CopyWithCount(saved, "Fields", "FieldsCount", c.Count);
      ASSERT_FALSE(file.isEmpty());
      auto *w = open();
      // The expected messages depend on the case: the Fields section is named where the count is
      // damaged.
      EXPECT_EQ(LoadTemplateAsUser(w, file),
                tessaly::test::DamagedTemplateMessages(file, c.Damaged, {"Fields"}));
      toFields(w);
      // Loaded says how many of the two fields must arrive, counted from the first: with 1 the
      // list is just "code".
      EXPECT_EQ(w->ChosenColumns(), both.mid(0, c.Loaded));
      w->Free();
      Process();
    }
  };
  check(
      "load",
      [&] {
        TfmLoadData *w = ShowLoadDataWindow(Db, QStringLiteral("u"));
        Process();
        w->edFileName()->setText("/data/in.txt");
        return w;
      },
      [&](TfmLoadData *w) {
        Next(w);
        Next(w);
      });
  check(
      "save",
      [&] {
        TfmSaveDataWizard *w = CreateSaveDataWizard(Db, QStringLiteral("t"), true);
        Process();
        w->cbFileName()->setEditText("/data/out.txt");
        // The columns page comes second in the save wizard, so one step is enough; the load wizard
        // has the parameters page in between.
        return w;
      },
      [&](TfmSaveDataWizard *w) { Next(w); });
}

// Plain functions on an ini object in memory, with no fixture, so this needs neither a server nor
// a window.
TEST(DataWizardRules, TemplatesAndSetExpressionRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.mt");
  TMemIniFile ini(path);
  // With nothing stored, the value passed in comes back.
  EXPECT_EQ(ReadTemplateDataFile(ini, path, "kept"), "kept");
  ini.WriteString("FileOptions", path, "/by/old/key");
  EXPECT_EQ(ReadTemplateDataFile(ini, path, "kept"), "/by/old/key");
  WriteTemplateDataFile(ini, "/by/fixed/key");
  // The path differs from the key written above, so the value can only come from the fixed key; a
  // moved template thus still finds its data file.
  EXPECT_EQ(ReadTemplateDataFile(ini, dir.filePath("moved.mt"), "kept"), "/by/fixed/key");
  WriteTemplateFields(ini, {"b", "a"});
  EXPECT_EQ(ReadTemplateFields(ini).Values, (QStringList{"b", "a"}));
  EXPECT_FALSE(ReadTemplateFields(ini).Damaged);
  // Gives the columns that are not loaded, in table order. Names are compared without regard to
  // case: "b" takes out "B" and "d" takes out "d", leaving a and c.
  EXPECT_EQ(SetExpressionColumns({"a", "B", "c", "d"}, {"b", "d"}), (QStringList{"a", "c"}));
  EXPECT_EQ(LoadDataFileFilter(true), "XML files (*.xml);;All files (*)");
  EXPECT_EQ(LoadDataFileFilter(false), "Text files (*.txt);;All files (*)");
}

// The count keys of the service templates are bounded by the items the file
// holds: a damaged count reads the items there at once, and is told.
TEST(DataWizardRules, TemplateCountsReadOnlyTheItemsThere) {
  QTemporaryDir dir;
  // The first case has a gap: 2000000000 is announced, but Field0 and Field2 exist, so a and c are
  // read and the count is told as damaged. A count below the items, an empty item and a missing
  // count are no damage. Tables come in index order, not file order, and a negative or non-numeric
  // count gives no items.
  const struct {
    const char *Text;
    TCountedValues (*Read)(TCustomIniFile &);
    QStringList Items;
    bool Damaged;
  } cases[] = {
      {"[Fields]\r\nFieldsCount=2000000000\r\nField0=a\r\nField2=c\r\n",
       ReadTemplateFields,
       {"a", "c"},
       true},
      {"[Fields]\r\nFieldsCount=1\r\nField0=a\r\nField1=b\r\n", ReadTemplateFields, {"a"}, false},
      {"[Fields]\r\nFieldsCount=2\r\nField0=a\r\nField1=\r\n", ReadTemplateFields, {"a"}, false},
      {"[General]\r\nCount=2000000000\r\n[Tables]\r\nTable_1=t1\r\nTable_0=t0\r\n",
       ReadTemplateTables,
       {"t0", "t1"},
       true},
      {"[General]\r\nCount=-3\r\n[Tables]\r\nTable_0=t0\r\n", ReadTemplateTables, {}, true},
      {"[General]\r\nCount=one\r\n[Tables]\r\nTable_0=t0\r\n", ReadTemplateTables, {}, true},
      {"[Tables]\r\nTable_0=t0\r\n", ReadTemplateTables, {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    const QString path = dir.filePath("count.mt");
    QFile f(path);
    // The cases share one path, so the previous text has to be cut off before the next is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.Text);
    // Closing writes the buffer out; the ini object reads the file when it is created just below.
    f.close();
    TMemIniFile ini(path);
    const TCountedValues read = c.Read(ini);
    EXPECT_EQ(read.Values, c.Items);
    EXPECT_EQ(read.Damaged, c.Damaged);
  }
}

} // namespace

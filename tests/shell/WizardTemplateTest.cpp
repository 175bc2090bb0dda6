/*
 * Drives a non-modal wizard through saving, loading and reopening templates, and through its life
 * as a window bar entry. The test wizard keeps its whole setting in one text box, so a template is
 * right when that text comes back. Dialogs are answered by a run hook, which must be installed
 * before an action opens one, or the dialog would wait for a user. The fixture supplies a
 * temporary folder and reads the stored recent list directly, so that the wizard's own list can be
 * compared with it. A wizard with an empty key keeps no recent list.
 */
#include "MainTestSupport.h"

#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "shell/NonModalWizardF.h"
#include "shell/WinManager.h"
#include "shell/WindowBarForm.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A wizard whose one setting is a text box, kept in "[Test] Value=".
class TfmTemplateWizard : public TfmNonModalWizard {
  Q_OBJECT
public:
  // The base constructor runs before FKey is set, and virtual calls made there do not reach this
  // class, so the key counts only once this constructor's body has begun.
  explicit TfmTemplateWizard(const QString &key) : FKey(key), Value(new QLineEdit) {
    TTabSheet *page = AddPage(QStringLiteral("Settings"));
    (new QVBoxLayout(page))->addWidget(Value);
  }
  void GetTemplateListKey(QString &key) const override { key = FKey; }
  // The check comes before the text box is touched, so a refused file leaves the setting as it
  // was. A missing entry and an empty "Value=" are refused alike, because both read as an empty
  // string.
  void LoadTemplate(const QString &fileName) override {
    TMemIniFile ini(fileName);
    const QString value =
        ini.ReadString(QStringLiteral("Test"), QStringLiteral("Value"), QString());
    if (value.isEmpty())
      throw Exception(QStringLiteral("Not a template of this wizard."));
    Value->setText(value);
  }
  // The base goes first, so what it does to the file is finished before the ini object reads it.
  // The value then stays in memory until UpdateFile writes it out.
  void SaveTemplate(const QString &fileName) override {
    TfmNonModalWizard::SaveTemplate(fileName);
    TMemIniFile ini(fileName);
    ini.WriteString(QStringLiteral("Test"), QStringLiteral("Value"), Value->text());
    ini.UpdateFile();
  }
  void StartProcess() override { ++Started; }
  void StopProcess() override {}
  // This wizard never has a running process, so it lets itself be closed without conditions.
  bool CanCloseWizard() override { return true; }
  bool IsProcessRunning() const override { return false; }
  int IconIndex() const override { return -1; }
  void GetWizardCaption(QString &caption) const override { caption = QStringLiteral("Templates"); }

  QString FKey;
  QLineEdit *Value;
  int Started = 0;
};

// The file dialogs choose the file the test names.
struct TChooseFile {
  // Read when a dialog runs and not when the hook is installed, so a test can name a new file
  // before each action.
  QString File;
  // The texts of the message forms in the order they appeared; an empty list means that no error
  // was reported.
  QStringList Errors;
  TChooseFile() {
    // The hook keeps a pointer to this object, so the destructor must take it out again and the
    // object must not be copied or moved while it is installed.
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
        files->selectFile(File);
        // Queued, so the dialog is accepted by an event loop after the hook has returned. The
        // qualified call goes past QFileDialog's own accept, and with it the checks for a missing
        // file and the question about overwriting.
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->QDialog::accept(); }, Qt::QueuedConnection);
        return;
      }
      // Message texts are noted, but a dialog of another kind is closed with mrOk as well, so that
      // none is left waiting.
      if (auto *form = qobject_cast<TMessageForm *>(dialog))
        Errors << form->Model().Message;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    });
  }
  ~TChooseFile() { SetDialogRunHook(nullptr); }
};

class WizardTemplateTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was never created.
    ASSERT_TRUE(Dir.isValid());
  }
  QString File(int i) const { return Dir.filePath(QStringLiteral("t%1.mt").arg(i)); }
  // An empty value writes a bare "Value=", which LoadTemplate refuses. A failed ASSERT leaves this
  // helper but not the calling test.
  void WriteTemplate(const QString &file, const QString &value) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Test]\nValue=" + value.toUtf8() + "\n");
  }
  // Reads the recent list from where it is stored, newest first, and not from the wizard's own
  // copy.
  QStringList Stored(const QString &key) {
    TStringList list;
    LoadMruList(&list, key);
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
      result << list.Get(i);
    return result;
  }
  QTemporaryDir Dir;
};

} // namespace

TEST_F(WizardTemplateTest, SavedAndLoadedTemplatesKeepAtMostFourteenRecentFiles) {
  const QString key = TestKey(QStringLiteral("Templates"));
  QWidget main;
  main.show();
  // With a main window shown, saving leaves the wizard open, which the sixteen saves in a row
  // depend on. The next test covers the other case.
  ShellHooks().MainWindow = [&main] { return &main; };
  auto *wizard = CreateForm<TfmTemplateWizard>(key);
  TChooseFile chooser;
  for (int i = 0; i < 16; ++i) {
    wizard->Value->setText(QStringLiteral("v%1").arg(i));
    chooser.File = File(i);
    wizard->aSaveTemplate()->trigger();
  }
  QStringList expected;
  // The saves run from t0 to t15 and the list holds fourteen, so t15 down to t2 remain and the two
  // oldest, t0 and t1, have dropped out.
  for (int i = 15; i >= 2; --i)
    expected << File(i);
  EXPECT_EQ(Stored(key), expected);
  EXPECT_EQ(wizard->TemplateList(), expected);
  // Loading one of the list moves it to the top.
  chooser.File = File(5);
  wizard->aLoadTemplate()->trigger();
  EXPECT_EQ(wizard->Value->text(), QStringLiteral("v5"));
  // Taken out first and then put in front: the file moves up without appearing twice, and the
  // length stays fourteen.
  expected.removeAll(File(5));
  expected.prepend(File(5));
  EXPECT_EQ(Stored(key), expected);
  EXPECT_TRUE(chooser.Errors.isEmpty()) << chooser.Errors.join(QLatin1Char('\n')).toStdString();
  wizard->Free();
}

TEST_F(WizardTemplateTest, WithoutAShownMainWindowSavingATemplateEndsTheWizard) {
  const QString key = TestKey(QStringLiteral("Templates"));
  // A QPointer turns null when the wizard is destroyed, which is how the last check sees that it
  // freed itself.
  QPointer<TfmTemplateWizard> wizard = CreateForm<TfmTemplateWizard>(key);
  wizard->show();
  int result = -1;
  QObject::connect(wizard, &QDialog::finished, [&](int r) { result = r; });
  TChooseFile chooser;
  chooser.File = File(1);
  wizard->aSaveTemplate()->trigger();
  EXPECT_EQ(Stored(key), QStringList{File(1)});
  // The wizard's deletion is deferred, so the events have to run before the pointer is checked.
  ProcessEvents();
  EXPECT_EQ(result, mrOk);
  EXPECT_TRUE(wizard.isNull()); // a closed wizard frees itself
}

TEST_F(WizardTemplateTest, ReopenOffersOnlyTemplatesThatStillExist) {
  const QString key = TestKey(QStringLiteral("Templates"));
  WriteTemplate(File(1), QStringLiteral("one"));
  WriteTemplate(File(2), QStringLiteral("two"));
  WriteTemplate(File(3), QStringLiteral("three"));
  TStringList list;
  for (int i : {3, 2, 1})
    list.Add(File(i));
  // Stored before the wizard is created, so that its reopen action is already visible when it
  // appears.
  SaveMruList(&list, QString(), key, QString(), MaxTemplateListCount);
  auto *wizard = CreateForm<TfmTemplateWizard>(key);
  EXPECT_TRUE(wizard->aReopenTemplate()->isVisible());
  QFile::remove(File(2));
  // The menu does not watch the folder; it has to be rebuilt to notice that t2 is gone.
  wizard->RebuildTemplateMenu();
  QStringList offered;
  for (QAction *item : wizard->pmTemplateList()->actions())
    offered << item->text();
  EXPECT_EQ(offered, (QStringList{File(3), File(1)}));
  // A recent file loads without changing the order.
  wizard->pmTemplateList()->actions().at(1)->trigger();
  // The menu now holds t3 and t1, so index 1 is t1, whose value is "one".
  EXPECT_EQ(wizard->Value->text(), QStringLiteral("one"));
  // The stored list still contains t2: a vanished file is left out of the menu but not struck from
  // the list.
  EXPECT_EQ(Stored(key), (QStringList{File(3), File(2), File(1)}));
  wizard->Free();
}

TEST_F(WizardTemplateTest, SaveTemplateOpensInTheFolderOfTheLastTemplateOrWhereItWas) {
  auto *wizard = CreateForm<TfmTemplateWizard>(QString());
  const QString inner = Dir.filePath(QStringLiteral("a/b"));
  ASSERT_TRUE(QDir().mkpath(inner));
  wizard->dlgSaveTemplate()->setDirectory(inner);
  QStringList openedIn;
  QString save; // the file to save, or none: the dialog is cancelled
  // This test has its own hook, as it must note the folder each dialog opens in and be able to
  // cancel, which TChooseFile does not do.
  SetDialogRunHook([&](QDialog *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files) {
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      return;
    }
    openedIn << files->directory().absolutePath();
    if (!save.isEmpty())
      files->selectFile(save);
    QMetaObject::invokeMethod(
        dialog,
        [dialog, accept = !save.isEmpty()] {
          accept ? dialog->QDialog::accept() : dialog->QDialog::reject();
        },
        Qt::QueuedConnection);
  });
  const QString saved = Dir.filePath(QStringLiteral("a/t.mt"));
  // Cancel, cancel, save, cancel. The third dialog still opens in a/b, since the save into a
  // happens after its folder was noted; the fourth is the first to open in a.
  for (const QString &file : {QString(), QString(), saved, QString()}) {
    save = file;
    wizard->aSaveTemplate()->trigger();
  }
  // The hook refers to local variables of this test, so it must be gone before they are.
  SetDialogRunHook(nullptr);
  EXPECT_TRUE(QFile::exists(saved));
  // Cancelled, it stays where it was; after a save it starts beside that file.
  EXPECT_EQ(openedIn, (QStringList{inner, inner, inner, Dir.filePath(QStringLiteral("a"))}));
  wizard->Free();
}

TEST_F(WizardTemplateTest, AWizardWithoutAKeyHidesReopenAndStoresNothing) {
  auto *wizard = CreateForm<TfmTemplateWizard>(QString());
  EXPECT_FALSE(wizard->aReopenTemplate()->isVisible());
  TChooseFile chooser;
  chooser.File = File(1);
  wizard->Value->setText(QStringLiteral("kept"));
  // No main window is set up in this test either, yet the wizard stays open after the save, unlike
  // the one with a key.
  wizard->aSaveTemplate()->trigger();
  EXPECT_TRUE(QFile::exists(File(1)));
  EXPECT_TRUE(wizard->TemplateList().isEmpty());
  wizard->UpdateActions();
  EXPECT_FALSE(wizard->aReopenTemplate()->isEnabled());
  EXPECT_EQ(wizard->result(), 0); // it stays open
  wizard->Free();
}

TEST_F(WizardTemplateTest, AnUnreadableOrForeignTemplateIsReportedAndChangesNothing) {
  const QString key = TestKey(QStringLiteral("Templates"));
  auto *wizard = CreateForm<TfmTemplateWizard>(key);
  wizard->Value->setText(QStringLiteral("as before"));
  TChooseFile chooser;
  WriteTemplate(File(1), QString()); // no value: not this wizard's
  // Three ways to fail: a path that does not exist, a folder in place of a file, and a readable
  // file without a value. Each must give exactly one message and leave the text box alone.
  for (const QString &file : {Dir.filePath(QStringLiteral("missing.mt")), Dir.path(), File(1)}) {
    SCOPED_TRACE(file.toStdString());
    chooser.Errors.clear();
    EXPECT_FALSE(wizard->LoadTemplateFile(file));
    // Fatal, because the check after the loop takes the first message. The list is cleared in each
    // pass, so that message belongs to the file without a value.
    ASSERT_EQ(chooser.Errors.size(), 1);
    EXPECT_EQ(wizard->Value->text(), QStringLiteral("as before"));
  }
  EXPECT_TRUE(chooser.Errors.at(0).contains(QStringLiteral("Not a template")));
  chooser.File = File(1);
  wizard->aLoadTemplate()->trigger();
  EXPECT_TRUE(Stored(key).isEmpty()); // a failed load joins no list
  wizard->Free();
}

TEST_F(WizardTemplateTest, ANonModalWizardIsAWindowBarToolWindow) {
  auto *wizard = CreateForm<TfmTemplateWizard>(QString());
  TMyDatabase *db = Register(QStringLiteral("mine"));
  IWindowBarForm *bar = wizard->WindowBarForm();
  // The lines below go through this pointer, so the test has to stop here if it is null.
  ASSERT_NE(bar, nullptr);
  bar->SetManagerDatabase(db);
  EXPECT_TRUE(bar->IsSameDatabase(db));
  EXPECT_TRUE(bar->IsToolForm());
  EXPECT_TRUE(bar->GetCloseWhenDBDisconnect());
  EXPECT_EQ(bar->GetObjectType(), -1);
  EXPECT_FALSE(bar->IsModified());
  // The window bar button and the window title both show the text that GetWizardCaption supplies.
  EXPECT_EQ(bar->GetWindowBarButtonCaption(), QStringLiteral("Templates"));
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Templates"));
  EXPECT_FALSE(wizard->isModal());
  EXPECT_TRUE(wizard->testAttribute(Qt::WA_DeleteOnClose));
  wizard->Free();
}

TEST_F(WizardTemplateTest, AMinimizedWizardLeavesTheScreenAndItsWindowBarEntryBringsItBack) {
  TWindowsManager manager;
  SetWindowsManager(&manager);
  // The hooks connect the wizard to this local manager, so that showing the wizard lists it and
  // closing it takes it off.
  ShellHooks().AddWindow = [&](QWidget *w) { manager.AddWindow(w); };
  ShellHooks().RemoveWindow = [&](QWidget *w) { manager.RemoveWindow(w); };
  QPointer<TfmTemplateWizard> wizard = CreateForm<TfmTemplateWizard>(QString());
  wizard->show();
  ProcessEvents();
  EXPECT_EQ(manager.IndexOf(wizard), 0);
  // Minimizing hides the wizard altogether, so its entry with the manager is the way back:
  // activating it must both show the window and clear the minimized state.
  wizard->setWindowState(Qt::WindowMinimized);
  ProcessEvents();
  EXPECT_FALSE(wizard->isVisible());
  manager.SetActiveWindow(wizard);
  ProcessEvents();
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_FALSE(wizard->windowState() & Qt::WindowMinimized);
  // Closing frees it and takes it off the list.
  wizard->buCancel()->click();
  ProcessEvents();
  EXPECT_TRUE(wizard.isNull());
  EXPECT_EQ(manager.Count(), 0);
  // The manager is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  SetWindowsManager(nullptr);
}

TEST_F(WizardTemplateTest, TheDefaultPlacementIsCentredOrFromTheEdgeOfASmallArea) {
  const QSize size(590, 399);
  // Centred on both axes: (1000 - 590) / 2 = 205, and (800 - 399) / 2 = 200.5, cut to 200.
  EXPECT_EQ(NonModalWizardPlacement(QRect(0, 0, 1000, 800), size), QRect(QPoint(205, 200), size));
  EXPECT_EQ(NonModalWizardPlacement(QRect(10, 20, 500, 300), size), QRect(QPoint(10, 20), size));
  // The axes are handled separately. The width fits, giving 10 + (700 - 590) / 2 = 65, but a
  // height of 300 is less than 399, so the window starts at the top edge, 20.
  EXPECT_EQ(NonModalWizardPlacement(QRect(10, 20, 700, 300), size), QRect(QPoint(65, 20), size));
}

#include "WizardTemplateTest.moc"

// Saved over an old template, the new one holds only what the wizard wrote;
// when the write fails, the old template is there as it was.
TEST_F(WizardTemplateTest, AFailedSaveOverAnOldTemplateKeepsTheOldOne) {
  auto *wizard = CreateForm<TfmTemplateWizard>(QString());
  TChooseFile chooser;
  chooser.File = File(1);
  QFile old(File(1));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The extra [Gone] section tells the outcomes apart: it must survive the failed save and be
  // missing after the successful one.
  old.write("[Test]\nValue=old\n[Gone]\nKey=1\n");
  old.close();
  // Compared again after both saves, so a helper file left in the folder would be noticed.
  const QStringList before = QDir(Dir.path()).entryList(QDir::Files);

  // Writes stop at eight bytes: the new template cannot be written.
  wizard->Value->setText(QStringLiteral("a value longer than the limit"));
  {
    // The limit holds only inside this block. It has to be lifted before the second save, which
    // writes the same file in full.
    TFileSizeLimit limit(8);
    wizard->aSaveTemplate()->trigger();
  }
  EXPECT_EQ(chooser.Errors.size(), 1);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("[Test]\nValue=old\n[Gone]\nKey=1\n"));
  old.close();
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), before);

  chooser.Errors.clear();
  // The chooser still names t1, so this repeats the failed save over the same old template.
  wizard->aSaveTemplate()->trigger();
  EXPECT_TRUE(chooser.Errors.isEmpty()) << chooser.Errors.join(QLatin1Char('\n')).toStdString();
  TMemIniFile saved(File(1));
  EXPECT_EQ(saved.ReadString(QStringLiteral("Test"), QStringLiteral("Value"), QString()),
            QStringLiteral("a value longer than the limit"));
  EXPECT_FALSE(saved.SectionExists(QStringLiteral("Gone")));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), before);
  wizard->Free();
}

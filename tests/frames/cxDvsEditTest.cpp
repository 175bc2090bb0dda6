/*
 * Drives the file name edit, the directory edit and the folder browser through real file dialogs.
 * The common path is to install a TDialogAnswer, then click the edit's button or execute the
 * browser; the answer's callback inspects and closes the dialog while that call is still running,
 * and the checks on text, events and folders follow. The answer therefore has to exist before the
 * click. Results needed later are copied out of the callback through captured references. The last
 * test changes the shared skin and sets it back.
 */
#include "frames/controls/cxDvsEdit.h"

#include "frames/CommonFunx.h"
#include "tests/frames/FramesTestSupport.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// Uses EXPECT_NE because the ASSERT macros return without a value and so do not compile in a
// function that returns a pointer.
QFileDialog *FileDialog(QDialog *dialog) {
  auto *file = qobject_cast<QFileDialog *>(dialog);
  EXPECT_NE(file, nullptr);
  return file;
}

} // namespace

TEST(FileNameEdit, OpensInTheInitialFolderOrTheFolderOfItsText) {
  QTemporaryDir initial;
  QTemporaryDir other;
  TcxFilenameEdit edit;
  edit.SetInitialDir(initial.path());
  // A bare name opens the dialog in the initial folder, while a text with a path overrides that
  // folder and is split: "/dump.sql" below the other directory gives that directory and the name
  // "dump.sql".
  const struct {
    QString text;
    QString folder;
    QString name;
  } cases[] = {
      {S("report.sql"), initial.path(), S("report.sql")},
      {other.path() + S("/dump.sql"), other.path(), S("dump.sql")},
  };
  for (const auto &c : cases) {
    edit.SetText(c.text);
    QString folder;
    QString name;
    TDialogAnswer answer([&](QDialog *d) {
      QFileDialog *dialog = FileDialog(d);
      folder = dialog->directory().absolutePath();
      // Qt's own dialog names its line edit "fileNameEdit"; a native dialog has no such child, so
      // this lookup depends on the Qt widget dialog being used.
      name = dialog->findChild<QLineEdit *>(S("fileNameEdit"))->text();
    });
    edit.ClickButton(0);
    EXPECT_EQ(answer.Runs, 1);
    // Both sides go through QDir::absolutePath, so a difference in notation alone does not fail
    // the check.
    EXPECT_EQ(folder, QDir(c.folder).absolutePath()) << c.text.toStdString();
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(edit.Text(), c.text); // cancelled
  }
}

TEST(FileNameEdit, ConfirmedFileBecomesTheTextCancelChangesNothing) {
  QTemporaryDir dir;
  TcxFilenameEdit edit;
  edit.SetKind(dkSave);
  edit.SetFilter(S("CSV files (*.csv)|*.csv|All files|*.*"));
  // The index counts from 1, so 2 picks the second pair, "All files|*.*".
  edit.SetFilterIndex(2);
  edit.SetDefaultExt(S(".csv"));
  edit.SetTitle(S("Export to"));
  int closed = 0;
  // Counts only confirmed dialogs: it is still 0 after the rejected one and 1 after the accepted
  // one.
  edit.OnDialogClosed = [&closed](QObject *) { ++closed; };
  {
    // Each answer has its own block so that it is destroyed before the next one is installed.
    TDialogAnswer answer([](QDialog *d) { d->reject(); });
    edit.ClickButton(0);
  }
  EXPECT_EQ(edit.Text(), QString());
  EXPECT_EQ(closed, 0);
  {
    TDialogAnswer answer([&dir](QDialog *d) {
      QFileDialog *dialog = FileDialog(d);
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(dialog->windowTitle(), S("Export to"));
      // The first caption already carries its mask and is kept as it is; the second has none and
      // gets one, with "*.*" turned into Qt's "*".
      EXPECT_EQ(dialog->nameFilters(), QStringList({S("CSV files (*.csv)"), S("All files (*)")}));
      EXPECT_EQ(dialog->selectedNameFilter(), S("All files (*)"));
      EXPECT_EQ(dialog->defaultSuffix(), S("csv"));
      dialog->setDirectory(dir.path());
      dialog->selectFile(dir.path() + S("/orders.csv"));
      // QFileDialog declares its accept() protected, so the call goes through the public QDialog
      // one and still reaches the override by virtual dispatch.
      static_cast<QDialog *>(dialog)->accept();
    });
    edit.ClickButton(0);
  }
  EXPECT_EQ(edit.FileName(), dir.path() + S("/orders.csv"));
  EXPECT_EQ(closed, 1);
}

TEST(FileNameEdit, ButtonHandlerRunsFirstAndCannotRunItself) {
  TcxFilenameEdit edit;
  QStringList order;
  // The edit takes the handler off before calling it, so a handler that clicks the button again
  // would not call itself without end. The later check that it is set again guards the second half
  // of this rule.
  edit.Properties().OnButtonClick = [&](QObject *sender, int index) {
    EXPECT_EQ(sender, &edit);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(edit.Properties().OnButtonClick); // detached while it runs
    order << S("handler");
  };
  TDialogAnswer answer([&order](QDialog *d) {
    order << S("dialog");
    d->reject();
  });
  edit.ClickButton(0);
  EXPECT_EQ(order, QStringList({S("handler"), S("dialog")}));
  EXPECT_TRUE(edit.Properties().OnButtonClick); // put back
}

TEST(FileNameEdit, FiltersKindsAndAssign) {
  // Bars separate captions and masks in pairs. Semicolons between masks become spaces, so
  // "*.sql;*.ddl" gives "(*.sql *.ddl)"; a pair with an empty mask accepts everything, and an
  // empty filter gives no entries at all.
  const struct {
    const char *filter;
    QStringList names;
  } filters[] = {
      {"SQL scripts|*.sql;*.ddl", {S("SQL scripts (*.sql *.ddl)")}},
      {"Text (*.txt)|*.txt|All (*.*)|*.*", {S("Text (*.txt)"), S("All (*)")}},
      {"Odd|", {S("Odd (*)")}},
      {"", {}},
  };
  for (const auto &f : filters)
    EXPECT_EQ(TcxFilenameEdit::NameFilters(S(f.filter)), f.names) << f.filter;

  TcxFilenameEdit edit;
  ASSERT_EQ(edit.ButtonCount(), 1);
  // Kept from before the kind changes, since changing the kind replaces the icon on the single
  // button. Cache keys tell the two icons apart without comparing pixels.
  const QIcon openIcon = edit.Buttons(0)->icon();
  edit.SetKind(dkSave);
  ASSERT_EQ(edit.ButtonCount(), 1);
  EXPECT_NE(edit.Buttons(0)->icon().cacheKey(), openIcon.cacheKey());
  EXPECT_TRUE(edit.ButtonVisible());
  edit.SetButtonVisible(false);
  EXPECT_FALSE(edit.ButtonVisible());

  edit.SetFilter(S("A|*.a"));
  edit.SetInitialDir(S("/srv"));
  edit.SetDefaultExt(S("a"));
  edit.SetTitle(S("Pick"));
  edit.SetOptions(ofOverwritePrompt);
  TcxFilenameEdit copy;
  copy.Assign(edit);
  EXPECT_EQ(copy.Filter(), S("A|*.a"));
  EXPECT_EQ(copy.InitialDir(), S("/srv"));
  EXPECT_EQ(copy.DefaultExt(), S("a"));
  EXPECT_EQ(copy.Title(), S("Pick"));
  EXPECT_EQ(copy.Options(), TOpenOptions(ofOverwritePrompt));
  EXPECT_EQ(copy.Kind(), dkSave);
}

TEST(DirectoryEdit, StartsAtTheProgramsFolderAndReturnsTheChoiceWithADelimiter) {
  QTemporaryDir dir;
  const QString chosen = dir.path() + S("/data");
  // The folder has to exist, because a dialog in directory mode does not accept a missing one.
  ASSERT_TRUE(QDir().mkpath(chosen));
  TcxDirectoryEdit edit;
  EXPECT_EQ(edit.Title(), S("Browse"));
  QString started;
  QString textInHandler;
  // Records the text the handler sees. Unlike in the file name edit, the dialog comes first here,
  // so the handler already finds the chosen folder.
  edit.Properties().OnButtonClick = [&](QObject *, int) { textInHandler = edit.Text(); };
  {
    TDialogAnswer answer([&](QDialog *d) {
      QFileDialog *dialog = FileDialog(d);
      started = dialog->directory().absolutePath() + QLatin1Char('/');
      EXPECT_EQ(dialog->windowTitle(), S("Browse"));
      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
      dialog->setDirectory(chosen);
      static_cast<QDialog *>(dialog)->accept();
    });
    edit.ClickButton(0);
  }
  EXPECT_EQ(started, QDir(GetExeDir()).absolutePath() + QLatin1Char('/'));
  EXPECT_EQ(edit.Directory(), chosen + QLatin1Char('/'));
  EXPECT_EQ(textInHandler, chosen + QLatin1Char('/')); // the handler runs after the dialog
  {
    // The edit now holds the chosen folder, so the second dialog starts there instead of in the
    // program's folder, and rejecting it leaves the text alone.
    TDialogAnswer answer([&](QDialog *d) {
      started = FileDialog(d)->directory().absolutePath();
      d->reject();
    });
    edit.ClickButton(0);
  }
  EXPECT_EQ(started, chosen);
  EXPECT_EQ(edit.Directory(), chosen + QLatin1Char('/'));
}

TEST(BrowseFolder, StatusLineShowsTheSelectedPathCutAtFifty) {
  // The limit is 50 characters before the dots: 50 pass unchanged, 51 are cut to 50 and become 53
  // with "...".
  EXPECT_EQ(TcxBrowseFolder::StatusTextOf(QString(50, QLatin1Char('a'))), QString(50, 'a'));
  EXPECT_EQ(TcxBrowseFolder::StatusTextOf(QString(51, QLatin1Char('a'))),
            QString(50, QLatin1Char('a')) + S("..."));

  QTemporaryDir dir;
  // The 60 character folder name alone exceeds the limit, so the path is cut however short the
  // temporary directory's path is.
  const QString deep = dir.path() + S("/") + QString(60, QLatin1Char('x'));
  ASSERT_TRUE(QDir().mkpath(deep));
  TcxBrowseFolder browser;
  browser.SetDirectory(dir.path() + S("/"));
  QStringList changes;
  int initialized = 0;
  // The dialog can be reached from this event on, and is null again once Execute has returned.
  browser.OnInitialized = [&](QObject *) {
    ++initialized;
    EXPECT_NE(browser.Dialog(), nullptr);
  };
  browser.OnChange = [&changes](QObject *, const QString &path) { changes << path; };
  QString status;
  TDialogAnswer answer([&](QDialog *d) {
    QFileDialog *dialog = FileDialog(d);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    // As when the user opens the folder.
    dialog->setDirectory(deep);
    // Sent by hand because Qt emits it when the user navigates, and the browser's status line is
    // expected to follow it.
    Q_EMIT dialog->directoryEntered(deep);
    status = browser.StatusLabel()->text();
    Shoot(dialog, S("browse-folder"));
    static_cast<QDialog *>(dialog)->accept();
  });
  EXPECT_TRUE(browser.Execute());
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(status, deep.left(50) + S("..."));
  // The start folder is reported as a change too, without the delimiter it was set with. Only the
  // first and last entries are checked, so reports in between do not matter.
  EXPECT_EQ(changes.first(), QDir(dir.path()).absolutePath());
  EXPECT_EQ(changes.last(), deep);
  EXPECT_EQ(browser.Directory(), deep + S("/"));
  EXPECT_EQ(browser.SelectedDirectory(), deep + S("/"));
  EXPECT_EQ(browser.DisplayName(), QString(60, QLatin1Char('x')));
  EXPECT_EQ(browser.Dialog(), nullptr);
}

TEST(BrowseFolder, RootsStartWhereTheSystemKeepsThem) {
  EXPECT_EQ(TcxBrowseFolder::RootFolderPath(bfDesktopExpanded), QString());
  EXPECT_EQ(TcxBrowseFolder::RootFolderPath(bfMyComputer), S("/"));
  // Where these folders lie depends on the system, so the test only asks for an existing
  // directory.
  for (TcxBrowseFolders root : {bfDesktop, bfPersonal, bfPrinters, bfRecycleBin})
    EXPECT_TRUE(QFileInfo(TcxBrowseFolder::RootFolderPath(root)).isDir()) << root;
}

TEST(FileAndFolderEdits, LookRightInLightAndDark) {
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    QWidget panel;
    auto *form = new QFormLayout(&panel);
    // Created without a parent: addRow hands the edits to the panel, which deletes them at the end
    // of each round.
    auto *file = new TcxFilenameEdit;
    file->SetText(S("/home/user/exports/orders.csv"));
    auto *save = new TcxFilenameEdit;
    save->SetKind(dkSave);
    auto *folder = new TcxDirectoryEdit;
    folder->SetText(S("/var/backups/"));
    form->addRow(S("Import from:"), file);
    form->addRow(S("Save as:"), save);
    form->addRow(S("Folder:"), folder);
    panel.resize(420, panel.sizeHint().height());
    panel.show();
    EXPECT_TRUE(ClippedTexts(&panel).isEmpty()) << ClippedTexts(&panel).join(S(", ")).toStdString();
    // The casts give the braced list one element type; the loop cannot deduce one from pointers to
    // different classes.
    for (auto *edit :
         {static_cast<TcxCustomButtonEdit *>(file), static_cast<TcxCustomButtonEdit *>(save),
          static_cast<TcxCustomButtonEdit *>(folder)}) {
      EXPECT_EQ(edit->Buttons(0)->height(), edit->Edit()->height());
      EXPECT_FALSE(edit->Buttons(0)->icon().isNull());
    }
    Shoot(&panel, S("file-folder-edits"));
  }
  // The controller is shared by the whole process, so later tests would otherwise run with the
  // dark skin.
  TSkinController::Instance()->SetSkinName(S("Light"));
}

// A report on a query of the sandbox, made as a user makes it: the report
// designer's menus add a database and a query, the data page's property
// table gives the connection and the query's database, a master band walks
// the query and a text prints a column; the preview shows the rows, and so
// does the report saved, opened again and previewed.

#include "reports/BaseEditReportF.h"
#include "reports/BaseReportDesignerToolF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/MyCreateReportF.h"
#include "reports/MyViewReportF.h"
#include "reports/ReportWindows.h"
#include "reports/UserReportWindows.h"
#include "reports/frx_ZMyComponents.h"
#include "reports/MyEditReportF.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include "explorer/BaseDBExplorerF.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/ui/PageControl.h"
#include "shell/MainEntryPoints.h"
#include "shell/OkCancelFr.h"

#include "appcore/MyClassFactory.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportDesigner.h"
#include "platform/ui/report/ReportPreview.h"
#include "shell/CloseBtnF.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Gives std::string, which gtest compares and prints as readable text.
std::string S(const QString &s) {
  return s.toStdString();
}

// Searches depth first for an exact text, so a mnemonic sign in the menu would have to be given
// too. Gives null if no entry matches.
QAction *MenuAction(QMenu *menu, const QString &text) {
  // Menus that are filled only as they open need this signal first; without it their entries might
  // not exist yet.
  QMetaObject::invokeMethod(menu, &QMenu::aboutToShow);
  for (QAction *a : menu->actions()) {
    if (a->text() == text)
      return a;
    if (a->menu())
      if (QAction *inner = MenuAction(a->menu(), text))
        return inner;
  }
  return nullptr;
}

// Types a value into a row of a property table, or picks it in the row's
// list, as a user does.
bool EditProperty(QTableWidget *table, const QString &name, const QString &value) {
  // Works on the first row with the given name. Returns false when there is no such row or when
  // its list does not offer the value, so callers wrap it in an expectation.
  for (int row = 0; row < table->rowCount(); ++row) {
    if (!table->item(row, 0) || table->item(row, 0)->text() != name)
      continue;
    if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1))) {
      const int at = box->findText(value);
      // findText gives -1 for an unknown value, and setting that index would clear the choice
      // instead of failing.
      if (at < 0)
        return false;
      box->setCurrentIndex(at);
      return true;
    }
    // Setting the item's text makes the table emit itemChanged, as finishing an edit by hand does,
    // so the designer takes the value over.
    table->item(row, 1)->setText(value);
    return true;
  }
  return false;
}

QString PropertyShown(QTableWidget *table, const QString &name) {
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 0) && table->item(row, 0)->text() == name) {
      if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1)))
        return box->currentText();
      return table->item(row, 1)->text();
    }
  // A missing row gives text such as "<no row Database>", which cannot be mistaken for a row whose
  // value is empty. The last check of the first test depends on that difference.
  return QStringLiteral("<no row %1>").arg(name);
}

// Each test gets its own scratch database with a film table, a registered connection to it and a
// temporary directory for files. The file dialogs are replaced by the two path fields, and a
// viewer that opens is read and closed by Viewed.
class ReportOnQueryTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(Dir.isValid());
    Settings().SetReportDir(Dir.path());
    Factory = std::make_unique<TMyClassFactory>();
    Factory->ReportToolForm.Register<TdmMyReportTool>();
    SetClassFactory(Factory.get());
    RegisterReportWindows();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // Exec gives the error text, so an empty string means success. Of the four rates only 0.99 is
    // below 1, which the filter in the second test uses to drop one known row. The accented title
    // shows whether text survives from the server to the PDF.
    ASSERT_EQ(S(Scratch->Exec(
                  "CREATE TABLE film (film_id SMALLINT UNSIGNED PRIMARY KEY, title VARCHAR(128), "
                  "rental_rate DECIMAL(4,2)) CHARACTER SET utf8mb4; INSERT INTO film VALUES "
                  "(1, 'ACADEMY DINOSAUR', 0.99), (2, 'ACE GOLDFINGER \u00e9t\u00e9', 4.99), "
                  "(3, 'ADAPTATION HOLES', 2.99), (4, 'AFFAIR PREJUDICE', 2.99)")),
              "");
    // the registration the report's login finds the password in
    Db = Connected(QStringLiteral("films"), Scratch->Name());
    // The dialogs are global, so the earlier ones are kept here and put back in TearDown.
    SavedDialogs = ReportToolDialogs();
    // The path is read when the dialog is asked for, not now, so a test can set OpenFile or
    // SaveFile just before it triggers the command.
    ReportToolDialogs().Open = [this](QWidget *, const QString &) { return OpenFile; };
    ReportToolDialogs().Save = [this](QWidget *, const QString &, const QString &) {
      return SaveFile;
    };
    // Only the viewer is handled here. Tests that open the wizard or the modal designer wrap this
    // function and pass the other dialogs on to it.
    Dialogs.Special = [this](QDialog *dialog) {
      if (auto *viewer = qobject_cast<TfmBaseReportViewer *>(dialog)) {
        // Runs from the viewer's own event loop, since reading and closing it before it is shown
        // would be too early.
        QTimer::singleShot(0, viewer, [this, viewer] { Viewed(viewer); });
        return true;
      }
      return false;
    };
  }
  void TearDown() override {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *tool = qobject_cast<TdmBaseReportTool *>(w)) {
        // A report changed by the test would otherwise bring up a question about saving.
        tool->SetCloseWithoutQuestions(true);
        tool->close();
      }
    Process();
    // Closed windows may be waiting for deleteLater, which ordinary event processing outside a
    // running loop does not carry out. They have to be gone before the factory and the scratch
    // database are released below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReportToolDialogs() = SavedDialogs;
    SetClassFactory(nullptr);
    Factory.reset();
    Scratch.reset();
    DBDependTest::TearDown();
  }

  // What the viewer shows: the text of its pages, through a PDF of them.
  void Viewed(TfmBaseReportViewer *viewer) {
    ++Previews;
    // Emptied first, so a preview without pages leaves no text and cannot pass with the rows of
    // the one before.
    PreviewText.clear();
    if (viewer->frxPreview() && viewer->frxPreview()->PageCount() > 0) {
      // The counter goes into the name, so the first preview writes preview1.pdf and the second
      // preview2.pdf.
      const QString pdf = Dir.filePath(QStringLiteral("preview%1.pdf").arg(Previews));
      viewer->frxReport()->ExportToPdf(pdf);
      PreviewText = PdfText(pdf);
    }
    if (Previews == 1) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(viewer, "report-on-query-preview"));
    }
    // The command that opened the preview is waiting for this dialog, so it has to be closed for
    // the test to go on.
    viewer->frmClose()->buOK()->click();
  }

  static TdmBaseReportTool *Tool() {
    // Gives the first tool window found, or null. The tests here open one at a time, so the order
    // of the widgets does not matter.
    for (QWidget *w : QApplication::allWidgets())
      if (auto *tool = qobject_cast<TdmBaseReportTool *>(w))
        return tool;
    return nullptr;
  }

  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  QTemporaryDir Dir;
  TReportToolDialogs SavedDialogs;
  QString OpenFile, SaveFile;
  int Previews = 0;
  QString PreviewText;
  TMyDatabase *Db = nullptr;
};

} // namespace

TEST_F(ReportOnQueryTest, ADesignedReportOnAQueryPreviewsItsRowsAgainAfterSaveAndOpen) {
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  tool->resize(1000, 640);
  TReportDesigner *designer = tool->frxDesigner();
  // There are two property tables: this one belongs to the component chosen on the data page, and
  // tbProperties to the object selected on the report page.
  auto *data = designer->findChild<QTableWidget *>(QStringLiteral("tbDataProperties"));
  auto *props = designer->findChild<QTableWidget *>(QStringLiteral("tbProperties"));
  auto *components = designer->findChild<QListWidget *>(QStringLiteral("lbComponents"));
  auto *sql = designer->findChild<QPlainTextEdit *>(QStringLiteral("mmSQL"));
  ASSERT_TRUE(data && props && components && sql);

  // the database: its connection settings typed into the data page
  QAction *addDatabase = MenuAction(designer->EditMenu(), QStringLiteral("ZMyDatabase"));
  ASSERT_NE(addDatabase, nullptr);
  addDatabase->trigger();
  ASSERT_EQ(components->count(), 1);
  EXPECT_EQ(S(components->currentItem()->text()), "ZMyDatabase1 (ZMyDatabase)");
  EXPECT_EQ(S(PropertyShown(data, "Connected")), "false");
  EXPECT_TRUE(EditProperty(data, "Host", Sandbox.Host));
  EXPECT_TRUE(EditProperty(data, "Port", QString::number(Sandbox.Port)));
  EXPECT_TRUE(EditProperty(data, "Login", Sandbox.User));
  EXPECT_TRUE(EditProperty(data, "DatabaseName", Scratch->Name()));
  // The values were typed into the table. Reading them from the component itself shows that they
  // arrived there and are not only displayed.
  auto *database = qobject_cast<TfrxZMyDatabase *>(designer->CurrentDataComponent());
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(S(database->Host()), S(Sandbox.Host));
  EXPECT_EQ(S(database->Port()), S(QString::number(Sandbox.Port)));
  EXPECT_EQ(S(database->DatabaseName()), S(Scratch->Name()));
  // Typing the settings must not open the connection; that is left to the preview.
  EXPECT_FALSE(database->Connected());

  // the query: bound to the report's first database as it is dropped
  MenuAction(designer->EditMenu(), QStringLiteral("ZMyQuery"))->trigger();
  ASSERT_EQ(components->count(), 2);
  auto *query = qobject_cast<TfrxZMyQuery *>(designer->CurrentDataComponent());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->Database(), database);
  EXPECT_EQ(S(PropertyShown(data, "Database")), "ZMyDatabase1");
  ASSERT_TRUE(sql->isEnabled());
  sql->setPlainText(QStringLiteral("SELECT title, rental_rate FROM film ORDER BY film_id"));
  EXPECT_EQ(S(query->SQL()), "SELECT title, rental_rate FROM film ORDER BY film_id");
  // the database list of the query offers none as well
  EXPECT_TRUE(EditProperty(data, "Database", QString()));
  EXPECT_EQ(query->Database(), nullptr);
  EXPECT_TRUE(EditProperty(data, "Database", QStringLiteral("ZMyDatabase1")));
  EXPECT_EQ(query->Database(), database);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(tool, "report-on-query-data-page"));

  // a master band on the query with a text of each column
  auto *pages = designer->findChild<QTabWidget *>(QStringLiteral("pcPages"));
  // Index 0 is the report page and index 1 the data page. The band and texts are added with the
  // report page in front.
  pages->setCurrentIndex(0);
  MenuAction(designer->EditMenu(), QStringLiteral("Add master data"))->trigger();
  auto *band = qobject_cast<TReportBand *>(designer->Selected());
  ASSERT_NE(band, nullptr);
  // The band refers to its data by the query's name, so the list has to offer ZMyQuery1, made on
  // the other page.
  EXPECT_TRUE(EditProperty(props, "DataSet", QStringLiteral("ZMyQuery1")));
  EXPECT_EQ(S(band->DataSetName()), "ZMyQuery1");
  MenuAction(designer->EditMenu(), QStringLiteral("Add text"))->trigger();
  EXPECT_TRUE(EditProperty(props, "Text", QStringLiteral("[ZMyQuery1.\"title\"]")));
  EXPECT_TRUE(EditProperty(props, "Width", QStringLiteral("300")));
  // The text just added is now the selected object, so the band is selected again for the second
  // text to go into it as well.
  designer->Select(band);
  MenuAction(designer->EditMenu(), QStringLiteral("Add text"))->trigger();
  EXPECT_TRUE(EditProperty(props, "Text", QStringLiteral("[ZMyQuery1.\"rental_rate\"]")));
  // Lies past the first text's width of 300, which keeps the two columns apart in the PDF.
  EXPECT_TRUE(EditProperty(props, "Left", QStringLiteral("320")));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(tool, "report-on-query-page"));

  const auto expectRows = [this](const char *when) {
    for (const char *part : {"ACADEMY DINOSAUR", "ACE GOLDFINGER \u00e9t\u00e9", "4.99",
                             "ADAPTATION HOLES", "AFFAIR PREJUDICE", "2.99"})
      EXPECT_TRUE(PreviewText.contains(QString::fromUtf8(part)))
          << when << ": " << part << "\n"
          << S(PreviewText) << S(Dialogs.Shown.join("|"));
    // indexOf gives -1 for a missing title, which would pass as smaller. The contains checks above
    // catch that case, so these two lines test only the order by film_id.
    EXPECT_LT(PreviewText.indexOf("ACADEMY"), PreviewText.indexOf("ADAPTATION")) << when;
    EXPECT_LT(PreviewText.indexOf("ADAPTATION"), PreviewText.indexOf("AFFAIR")) << when;
  };
  designer->aPreview()->trigger();
  // The trigger returns after the viewer has closed, so the count and PreviewText are already set
  // here.
  ASSERT_EQ(Previews, 1) << S(Dialogs.Shown.join("|"));
  expectRows("designed");
  // No message and no login question may have come up on the way.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));

  // saved without the password, opened again in a new report, the same rows
  SaveFile = Dir.filePath(QStringLiteral("films.fr3"));
  designer->aSave()->trigger();
  QFile file(SaveFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  EXPECT_TRUE(saved.contains("ZMyQuery1")) << saved.constData();
  EXPECT_TRUE(saved.contains(Scratch->Name().toUtf8()));
  EXPECT_FALSE(saved.contains("Password"));
  // Every byte array contains an empty one, so with an empty password the check would fail for no
  // reason.
  if (!Sandbox.Password.isEmpty()) {
    EXPECT_FALSE(saved.contains(Sandbox.Password.toUtf8()));
  }
  designer->aNew()->trigger();
  // The list must be empty here, so that the two components counted after opening can only come
  // from the file.
  EXPECT_EQ(components->count(), 0);
  OpenFile = SaveFile;
  designer->aOpen()->trigger();
  ASSERT_EQ(components->count(), 2);
  components->setCurrentRow(1);
  // The file has to bring back the link between query and database, not just the two components.
  EXPECT_EQ(S(PropertyShown(data, "Database")), "ZMyDatabase1");
  PreviewText.clear();
  designer->aPreview()->trigger();
  ASSERT_EQ(Previews, 2);
  expectRows("opened");

  // deleting the database on the data page leaves the query without one
  components->setCurrentRow(0);
  // Delete acts on what is in front, so the data page is shown before the database in row 0 is
  // deleted.
  pages->setCurrentIndex(1);
  ASSERT_TRUE(designer->aDelete()->isEnabled());
  designer->aDelete()->trigger();
  ASSERT_EQ(components->count(), 1);
  components->setCurrentRow(0);
  // The property row is still there with an empty value; a lost row would give the "<no row" text
  // instead.
  EXPECT_EQ(S(PropertyShown(data, "Database")), "");
}

namespace {

// Reads what the report prints by exporting it to the given path. Callers use a separate file for
// each stage, so the PDFs do not overwrite one another.
QString ReportText(TReport *report, const QString &pdf) {
  report->ExportToPdf(pdf);
  return PdfText(pdf);
}

} // namespace

// The explorer's New Report: the Create Report wizard puts a master band on
// a query of the database and stores the report; its window previews the
// rows; Edit Report's designer changes the query on its Data page; the
// window previews the new rows, Save Report stores them, and the report
// opened again shows them.
TEST_F(ReportOnQueryTest, TheExplorersNewReportEditsItsQueryInTheDesignerAndKeepsIt) {
  // The wizard stores its report in the database, so the table for reports has to exist before it
  // opens.
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  TMyDatabase *db = Db;
  db->setProperty("ReportDir", Dir.filePath("reports"));
  // The members copy the global entry points when the object is made, and the destructor puts them
  // back, also after a failed assertion. It therefore has to be declared before
  // RegisterUserReportWindows changes them.
  struct Entries {
    TExplorerEntryPoints Explorer = ExplorerEntryPoints();
    TMainEntryPoints Main = MainEntryPoints();
    ~Entries() {
      ExplorerEntryPoints() = Explorer;
      MainEntryPoints() = Main;
    }
  } entries;
  RegisterUserReportWindows();
  ASSERT_TRUE(bool(ExplorerEntryPoints().ShowCreateReportDialog));
  auto previousQuery = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previousQuery};
  // Takes the place of the query builder that the wizard opens for the master band.
  CreateReportQueryHook() = [](TManagerDatabase *, QString &text, QWidget *) {
    text = QStringLiteral("SELECT title, rental_rate FROM film ORDER BY film_id");
    return true;
  };
  QString designed;
  // The fixture's handler is kept, and dialogs that are neither the wizard nor the designer go on
  // to it.
  const auto special = Dialogs.Special;
  Dialogs.Special = [&](QDialog *dialog) {
    if (auto *wizard = qobject_cast<TfmMyCreateReport *>(dialog)) {
      // Queued, so the steps run once the wizard's event loop has started and not while it is
      // still being opened.
      QMetaObject::invokeMethod(
          wizard,
          [wizard] {
            wizard->SetReportName(QStringLiteral("films"));
            wizard->aNext()->trigger();
            wizard->aMoveAllToReportExecute();
            // The tree keeps each band's kind in column 0 under UserRole + 1. The master band has
            // to be the current item before Edit, which then asks the hook for its query.
            for (QTreeWidgetItemIterator it(wizard->tlReports()); *it; ++it)
              if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
                wizard->tlReports()->setCurrentItem(*it);
            wizard->aEditExecute();
            wizard->aNext()->trigger();
            wizard->aNext()->trigger();
            // Makes the wizard open the finished report, whose window is looked up below.
            wizard->chOpenReport()->setChecked(true);
            wizard->aReady()->trigger();
          },
          Qt::QueuedConnection);
      return true;
    }
    if (auto *editor = qobject_cast<TfmBaseEditReport *>(dialog)) {
      // The editor is captured by value, because the dialog parameter's scope has ended by the
      // time the timer fires.
      QTimer::singleShot(0, editor, [&, editor] {
        TReportDesigner *designer = editor->frxDesigner();
        designer->findChild<QTabWidget *>(QStringLiteral("pcPages"))->setCurrentIndex(1);
        auto *components = designer->findChild<QListWidget *>(QStringLiteral("lbComponents"));
        auto *data = designer->findChild<QTableWidget *>(QStringLiteral("tbDataProperties"));
        // Items read like "ZMyDatabase1 (ZMyDatabase)", so the type in brackets finds the query
        // whatever name the wizard gave it.
        for (int i = 0; i < components->count(); ++i)
          if (components->item(i)->text().contains(QLatin1String("(ZMyQuery)")))
            components->setCurrentRow(i);
        designed = PropertyShown(data, QStringLiteral("Database"));
        // The filter leaves out ACADEMY DINOSAUR at 0.99 and keeps the titles at 4.99 and 2.99, so
        // one missing title proves that the new query ran.
        designer->findChild<QPlainTextEdit *>(QStringLiteral("mmSQL"))
            ->setPlainText(QStringLiteral(
                "SELECT title, rental_rate FROM film WHERE rental_rate > 1 ORDER BY film_id"));
        EXPECT_TRUE(tessaly::test::SaveScreenshots(editor, "report-on-query-edit-report"));
        editor->OkCancelFrame()->buOK()->click();
      });
      return true;
    }
    return special && special(dialog);
  };
  ExplorerEntryPoints().ShowCreateReportDialog(db, 1);
  Process();
  auto *window = qobject_cast<TfmMyViewReport *>(
      FindReportWindow(QStringLiteral("films"), TMetaReport::DatabaseReportKind, db));
  ASSERT_NE(window, nullptr) << S(Dialogs.Shown.join("|"));
  const QString first = ReportText(window->frxReport(), Dir.filePath(QStringLiteral("first.pdf")));
  for (const char *row : {"ACADEMY DINOSAUR", "ACE GOLDFINGER", "ADAPTATION HOLES"})
    EXPECT_TRUE(first.contains(QLatin1String(row))) << row << "\n" << S(first);

  window->aEditReport()->trigger();
  Process();
  // Also shows that the designer was opened at all, since designed stays empty otherwise.
  EXPECT_TRUE(designed.startsWith(QLatin1String("BRNRDatabase_"))) << S(designed);
  const QString edited = ReportText(window->frxReport(), Dir.filePath(QStringLiteral("edit.pdf")));
  EXPECT_FALSE(edited.contains(QLatin1String("ACADEMY DINOSAUR"))) << S(edited);
  EXPECT_TRUE(edited.contains(QStringLiteral("ACE GOLDFINGER \u00e9t\u00e9"))) << S(edited);
  ASSERT_TRUE(window->Compile());
  // Read with a separate client, so the check does not rest on what the window holds in memory.
  // HEX keeps line breaks and quotes in the source from being altered by the client's output.
  const QString stored = QString::fromUtf8(QByteArray::fromHex(
      tessaly::test::ClientQuery(
          Sandbox, Scratch->Name(),
          QStringLiteral("SELECT HEX(source) FROM brnreports WHERE repname = 'films'"))
          .trimmed()
          .toLatin1()));
  // The report is stored as XML, where the query's > is written as &gt;.
  EXPECT_TRUE(stored.contains(QLatin1String("rental_rate &gt; 1"))) << S(stored.left(3000));
  // The window has to be gone before the report is opened again, or the lookup below could find
  // this one with its edited report still in memory.
  window->SetCloseWithoutQuestions(true);
  window->Free();
  Process();

  ExplorerEntryPoints().ShowStoredReport(QStringLiteral("films"), TMetaReport::DatabaseReportKind,
                                         db);
  Process();
  window = qobject_cast<TfmMyViewReport *>(
      FindReportWindow(QStringLiteral("films"), TMetaReport::DatabaseReportKind, db));
  ASSERT_NE(window, nullptr);
  const QString again = ReportText(window->frxReport(), Dir.filePath(QStringLiteral("again.pdf")));
  // This report was read from the database, so the dropped row shows that the edited query was
  // stored and not only used.
  EXPECT_FALSE(again.contains(QLatin1String("ACADEMY DINOSAUR"))) << S(again);
  EXPECT_TRUE(again.contains(QLatin1String("AFFAIR PREJUDICE"))) << S(again);
  window->SetCloseWithoutQuestions(true);
  window->Free();
  Process();
}

// A row taller than a whole page, in a report the explorer's New Report
// made with every band: its long text starts on the first page, under the
// header, and goes on over the next pages; no page is left without it.
TEST_F(ReportOnQueryTest, ARowTallerThanAPageStartsOnTheFirstPage) {
  ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
  // The body is "w1 w2 ... w800": 3092 characters in the words and 799 spaces, 3891 in all.
  // GROUP_CONCAT cuts its result at the session's limit, so the limit is raised in the same batch
  // that inserts the row.
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE memo (id INT PRIMARY KEY, body TEXT) CHARACTER SET "
                            "utf8mb4; SET SESSION group_concat_max_len = 100000; INSERT INTO memo "
                            "SELECT 1, GROUP_CONCAT(CONCAT('w', seq) "
                            "ORDER BY seq SEPARATOR ' ') FROM seq_1_to_800")),
            "");
  TMyDatabase *db = Db;
  db->setProperty("ReportDir", Dir.filePath("reports"));
  struct Entries {
    TExplorerEntryPoints Explorer = ExplorerEntryPoints();
    TMainEntryPoints Main = MainEntryPoints();
    ~Entries() {
      ExplorerEntryPoints() = Explorer;
      MainEntryPoints() = Main;
    }
  } entries;
  RegisterUserReportWindows();
  auto previousQuery = CreateReportQueryHook();
  struct Restore {
    std::function<bool(TManagerDatabase *, QString &, QWidget *)> Hook;
    ~Restore() { CreateReportQueryHook() = Hook; }
  } restore{previousQuery};
  CreateReportQueryHook() = [](TManagerDatabase *, QString &text, QWidget *) {
    text = QStringLiteral("SELECT id, body FROM memo");
    return true;
  };
  const auto special = Dialogs.Special;
  Dialogs.Special = [&](QDialog *dialog) {
    if (auto *wizard = qobject_cast<TfmMyCreateReport *>(dialog)) {
      QMetaObject::invokeMethod(
          wizard,
          [wizard] {
            // The same steps as in the test before, with the header band added after the query is
            // set.
            wizard->SetReportName(QStringLiteral("memo"));
            wizard->aNext()->trigger();
            wizard->aMoveAllToReportExecute();
            for (QTreeWidgetItemIterator it(wizard->tlReports()); *it; ++it)
              if ((*it)->data(0, Qt::UserRole + 1).toInt() == bkMasterData)
                wizard->tlReports()->setCurrentItem(*it);
            wizard->aEditExecute();
            // the header added once the master band has its query takes its captions
            for (int i = 0; i < wizard->tlBands()->topLevelItemCount(); ++i)
              if (wizard->tlBands()->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() == bkHeader)
                wizard->tlBands()->setCurrentItem(wizard->tlBands()->topLevelItem(i));
            if (wizard->tlBands()->currentItem())
              wizard->aMoveToReportExecute();
            wizard->aNext()->trigger();
            wizard->aNext()->trigger();
            wizard->chOpenReport()->setChecked(true);
            wizard->aReady()->trigger();
          },
          Qt::QueuedConnection);
      return true;
    }
    return special && special(dialog);
  };
  ExplorerEntryPoints().ShowCreateReportDialog(db, 1);
  Process();
  auto *window = qobject_cast<TfmMyViewReport *>(
      FindReportWindow(QStringLiteral("memo"), TMetaReport::DatabaseReportKind, db));
  ASSERT_NE(window, nullptr) << S(Dialogs.Shown.join("|"));
  TReport *report = window->frxReport();
  const int pages = window->frxPreview()->PageCount();
  // The window's preview and the report must agree on the page count before the pages are read one
  // by one.
  ASSERT_EQ(pages, report->PreparedPageCount());
  // With a single page the row would not be taller than a page and the checks below would prove
  // nothing.
  ASSERT_GT(pages, 1);
  const QString pdf = Dir.filePath(QStringLiteral("memo.pdf"));
  report->ExportToPdf(pdf);
  const QString all = PdfText(pdf);
  // every page holds part of the text, the first one its start
  for (int page = 1; page <= pages; ++page)
    EXPECT_TRUE(PdfText(pdf, page).contains(QRegularExpression(QStringLiteral("\\bw\\d+\\b"))))
        << page;
  // The word boundaries keep w1 from matching inside w10 or w100, so this finds the real start of
  // the text.
  EXPECT_TRUE(PdfText(pdf, 1).contains(QRegularExpression(QStringLiteral("\\bw1\\b"))))
      << S(PdfText(pdf, 1));
  const QStringList words =
      all.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  // Samples w1, w98, w195 and so on up to w777. A count of exactly 1 rules out both words lost at
  // a page break and words printed twice; w800 below covers the end.
  for (int i = 1; i <= 800; i += 97)
    EXPECT_EQ(words.count(QStringLiteral("w%1").arg(i)), 1) << i;
  EXPECT_EQ(words.count(QStringLiteral("w800")), 1);
  window->frxPreview()->SetPageNo(1);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(window, "report-row-taller-than-a-page"));
  window->SetCloseWithoutQuestions(true);
  window->Free();
  Process();
}

// The report designer's Edit Query learns the fields of the new text
// without its rows: the report's own session is sent none of them.
TEST_F(ReportOnQueryTest, EditQueryInTheDesignerLearnsTheFieldsWithoutTheRows) {
  // With 5000 rows a full read stands out clearly in the session's counter of sent rows.
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE big (id INT PRIMARY KEY, note VARCHAR(20)); INSERT INTO "
                            "big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_5000")),
            "");
  // a report as the Create Report wizard makes it: the master query of Tag 5
  std::unique_ptr<TfmMyCreateReport> wizard(CreateForm<TfmMyCreateReport>());
  TReport report;
  report.AddPage();
  TReportDataPage *data = report.DataPage(true);
  TReportCustomDatabase *database = wizard->CreateDatabaseComponent(Db, data);
  ASSERT_NE(database, nullptr);
  database->SetTag(-1);
  TReportCustomQuery *query = wizard->CreateQueryComponent(data);
  ASSERT_NE(query, nullptr);
  query->SetTag(5);
  query->SetSQL(QStringLiteral("SELECT id FROM big"));
  auto *session = qobject_cast<TfrxZMyDatabase *>(database);
  ASSERT_NE(session, nullptr);
  // SHOW SESSION STATUS counts for one connection only, so the question has to go through the
  // report's own database and transaction. Its own answers may add to the counter too.
  auto rowsSent = [&]() -> qlonglong {
    TZMySqlQuery status;
    status.SetDatabase(session->Database());
    status.SetTransaction(session->Transaction());
    status.SetSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Rows_sent'"));
    status.Open();
    return status.FieldByName(QStringLiteral("Value"))->AsString().toLongLong();
  };
  // Connected beforehand, so that the first reading is taken on the session that Edit Query then
  // uses.
  session->SetConnected(true);
  ASSERT_TRUE(session->Connected());
  const qlonglong before = rowsSent();
  struct Restore {
    // This fixture's TearDown does not clear the hook, so the test does it itself.
    ~Restore() { EditReportQueryHook() = {}; }
  } restore;
  EditReportQueryHook() = [](TManagerDatabase *, QString &text, QWidget *) {
    // Reverses the order of the result and ends in a semicolon; the text must come back unchanged
    // even though the designer has to learn its fields from it.
    text = QStringLiteral("SELECT note, id FROM big ORDER BY note DESC;");
    return true;
  };
  const auto special = Dialogs.Special;
  Dialogs.Special = [&](QDialog *dialog) {
    if (auto *editor = qobject_cast<TfmBaseEditReport *>(dialog)) {
      QTimer::singleShot(0, editor, [editor] {
        editor->aQueryEdit()->trigger();
        editor->OkCancelFrame()->buOK()->click();
      });
      return true;
    }
    return special && special(dialog);
  };
  EXPECT_TRUE(EditReportModal(Db, &report)) << S(Dialogs.Shown.join("|"));
  Dialogs.Special = special;
  EXPECT_EQ(S(query->SQL()), "SELECT note, id FROM big ORDER BY note DESC;");
  QStringList fields;
  TFieldDefs *defs = query->QueryDataSet()->FieldDefs();
  for (int i = 0; i < defs->Count(); ++i)
    fields << defs->Items(i)->Name();
  // The old query had only id, so both names in the new order show that the fields were read
  // again.
  EXPECT_EQ(fields, QStringList({"note", "id"}));
  // the counter's own answers, no row of the query's
  EXPECT_LT(rowsSent() - before, 10);
}

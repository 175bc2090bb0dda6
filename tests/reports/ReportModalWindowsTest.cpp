// The modal report designer and viewer as their callers use them: the
// designer's OK, Cancel and the question about changes, its refused
// commands and Edit Query; the viewer on a prepared and an unprepared
// report, and the preview options it puts back.

#include "reports/BaseReportViewerF.h"
#include "reports/BaseReportDesignerToolF.h"
#include "reports/MyEditReportF.h"
#include "reports/ReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportDesigner.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/MdiArea.h"
#include "shell/CloseBtnF.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>

namespace {

// A data component with an SQL text, as the report wizard's master query
// is one.
class TTextQuery : public TReportDataComponent {
public:
  using TReportDataComponent::TReportDataComponent;
  // SetUp registers this same string together with a factory that builds the class, so the two
  // spellings have to agree.
  QString TypeName() const override { return QStringLiteral("TextQuery"); }
  TReportProperties Properties() override {
    TReportProperties list = TReportDataComponent::Properties();
    // The getter and setter capture this and work on FSQL directly, so the list must not outlive
    // the component. SQL() and SetSQL() use the same field, so a change made by either way is seen
    // by the other.
    list << TReportProperty{QStringLiteral("SQL"), [this] { return FSQL; },
                            [this](const QString &v) { FSQL = v; }, QString()};
    return list;
  }
  bool HasSQL() const override { return true; }
  QString SQL() const override { return FSQL; }
  void SetSQL(const QString &Value) override { FSQL = Value; }

private:
  QString FSQL;
};

// Builds a report that needs no data: one page, a title band 40 high and the memo "Caption" 20
// high inside it. The tests rely on it preparing to exactly one page and on finding "Caption" by
// name. The caller owns the returned report.
std::unique_ptr<TReport> SmallReport() {
  auto report = std::make_unique<TReport>();
  TReportPage *page = report->AddPage();
  auto *band = new TReportBand(bkReportTitle, page);
  band->SetName(QStringLiteral("Title"));
  band->SetHeight(40);
  auto *memo = new TReportMemoView(band);
  memo->SetName(QStringLiteral("Caption"));
  memo->SetBounds(0, 0, 300, 20);
  memo->SetText(QStringLiteral("Orders of the week"));
  return report;
}

// EditReportModal and ShowReportModal return only once their dialog has closed, so a test sets
// OnEditor or OnViewer before the call. The callback does the user's part and has to end by
// closing the dialog, or the test would wait forever.
class ReportModalWindowsTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be asked
    // for here before going on.
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    // The factory is handed over as a raw pointer while the fixture keeps ownership. TearDown
    // therefore clears the registration before it destroys the object.
    SetClassFactory(Factory.get());
    RegisterReportWindows();
    RegisterReportDataComponent(QStringLiteral("TextQuery"),
                                [](QObject *parent) { return new TTextQuery(parent); });
    Dialogs.Special = [this](QDialog *dialog) {
      if (auto *editor = qobject_cast<TfmBaseEditReport *>(dialog)) {
        // The zero timer delays the callback until an event loop runs, which is the dialog's own,
        // so its buttons are clicked while it is open. With the editor as context, the call is
        // dropped if the dialog is destroyed first.
        QTimer::singleShot(0, editor, [this, editor] { OnEditor(editor); });
        return true;
      }
      if (auto *viewer = qobject_cast<TfmBaseReportViewer *>(dialog)) {
        QTimer::singleShot(0, viewer, [this, viewer] { OnViewer(viewer); });
        return true;
      }
      return false;
    };
  }
  void TearDown() override {
    // Events still queued by the closed windows run here, while the factory is still registered.
    Process();
    // The hook is global and the tests give it lambdas that refer to their locals. Clearing it
    // here keeps a later test from calling one whose locals are gone, also when the test stopped
    // early.
    EditReportQueryHook() = {};
    SetClassFactory(nullptr);
    Factory.reset();
    DBDependTest::TearDown();
  }

  // Changes the report in the designer as a user does.
  static void ChangeReport(TfmBaseEditReport *editor) {
    // The assertions in this helper end only the helper, not the test that called it.
    TReportDesigner *designer = editor->frxDesigner();
    ASSERT_NE(designer, nullptr);
    // SetProperty below is given Selected(), so the memo has to be selected first.
    designer->Select(designer->Report()->FindObject(QStringLiteral("Caption")));
    ASSERT_TRUE(designer->SetProperty(designer->Selected(), QStringLiteral("Text"),
                                      QStringLiteral("Changed caption")));
    // A second change of another kind, an added object. The cases that put the report back compare
    // the whole XML, so a memo left behind would show there even if the caption were right again.
    designer->AddView(QStringLiteral("Memo"));
  }

  std::unique_ptr<TMyClassFactory> Factory;
  // Both callbacks start empty, and calling an empty std::function throws, so a test sets the one
  // for each kind of window it opens.
  std::function<void(TfmBaseEditReport *)> OnEditor;
  std::function<void(TfmBaseReportViewer *)> OnViewer;
};

TEST_F(ReportModalWindowsTest, DesignerConfirmsOrPutsTheReportBack) {
  // Result is what EditReportModal returns and Kept whether the change is in the report
  // afterwards. They differ for OK on an unchanged report, which returns true with nothing to
  // keep.
  struct {
    const char *Name;
    bool Change;
    const char *Button;      // "ok" or "cancel"
    std::deque<int> Answers; // to "The report has been modified..."
    bool Result;
    bool Kept; // the report holds the change afterwards
    int Questions;
  } cases[] = {
      {"OK on a changed report", true, "ok", {}, true, true, 0},
      {"OK on an unchanged report", false, "ok", {}, true, false, 0},
      {"Cancel on an unchanged report", false, "cancel", {}, false, false, 0},
      {"Cancel on a changed report, No", true, "cancel", {mrNo}, false, false, 1},
      {"Cancel on a changed report, Yes", true, "cancel", {mrYes}, true, true, 1},
      {"Cancel, Cancel, then OK", true, "cancel", {mrCancel}, true, true, 1},
  };
  for (const auto &c : cases) {
    auto report = SmallReport();
    const QByteArray before = report->SaveToXml();
    // The list of shown questions grows over the whole test, so it is emptied for each case to
    // make the count below that case's own.
    Dialogs.Shown.clear();
    Dialogs.Answers = c.Answers;
    bool stayedOpen = false;
    OnEditor = [&](TfmBaseEditReport *editor) {
      if (c.Change)
        ChangeReport(editor);
      QPushButton *button = QString::fromLatin1(c.Button) == "ok"
                                ? editor->OkCancelFrame()->buOK()
                                : editor->OkCancelFrame()->buCancel();
      button->click();
      Process();
      // Still visible after the click means that the question was answered with Cancel. The second
      // click, on OK, then ends the dialog and gives that case its true result.
      if (editor->isVisible()) {
        // The question's Cancel went back to the designer.
        stayedOpen = true;
        editor->OkCancelFrame()->buOK()->click();
      }
    };
    EXPECT_EQ(EditReportModal(nullptr, report.get()), c.Result) << c.Name;
    EXPECT_EQ(Dialogs.Shown.size(), c.Questions) << c.Name;
    if (c.Questions) {
      // value(0) gives an empty string for an empty list, so a missing question fails the
      // comparison instead of stopping the program.
      EXPECT_EQ(Dialogs.Shown.value(0).toStdString(),
                "The report has been modified. Do you wish to save changes?")
          << c.Name;
    }
    // Only the last case has mrCancel as its answer. c.Answers is still whole here because
    // Dialogs.Answers was given a copy of it.
    EXPECT_EQ(stayedOpen, c.Answers.size() == 1 && c.Answers.front() == mrCancel) << c.Name;
    // Looked up after the dialog has closed, so the check does not depend on whether putting the
    // report back replaced its objects.
    auto *caption = qobject_cast<TReportMemoView *>(report->FindObject(QStringLiteral("Caption")));
    ASSERT_NE(caption, nullptr) << c.Name;
    if (c.Kept)
      EXPECT_EQ(caption->Text().toStdString(), "Changed caption") << c.Name;
    else
      EXPECT_EQ(report->SaveToXml(), before) << c.Name;
  }
}

TEST_F(ReportModalWindowsTest, DesignerRefusesFileCommandsAndNamesItsReport) {
  auto report = SmallReport();
  report->SetScriptText(QString());
  TMyDatabase *db = Register(QStringLiteral("shop reports"), QStringLiteral("shop"));
  // The expectations sit in a callback. Without this flag the test would pass with none of them
  // run if the designer never opened.
  bool checked = false;
  OnEditor = [&](TfmBaseEditReport *editor) {
    checked = true;
    TReportDesigner *designer = editor->frxDesigner();
    EXPECT_FALSE(designer->FileMenu()->menuAction()->isVisible());
    // Compared as a whole and not bit by bit, so a restriction too many fails as well as one
    // missing.
    EXPECT_EQ(designer->Restrictions(),
              drDontCreateReport | drDontLoadReport | drDontSaveReport | drDontPreviewReport);
    // The refused commands do nothing.
    designer->NewReport();
    // An accepted New would have replaced the report, and the caption would no longer be found.
    EXPECT_NE(designer->Report()->FindObject(QStringLiteral("Caption")), nullptr);
    EXPECT_FALSE(designer->SaveReport(true));
    // Edit Query sits in the Edit menu at its place.
    const QList<QAction *> edit = designer->EditMenu()->actions();
    // Guards at(12), which must not be called with an index past the end of the list.
    ASSERT_GT(edit.size(), 12);
    EXPECT_EQ(edit.at(12), editor->FRMenuQueryEdit());
    EXPECT_EQ(edit.at(12)->text().toStdString(), "Edit Query");
    EXPECT_EQ(editor->windowTitle().toStdString(), "Report Editor - [shop reports]");
    // In a dialog Enter presses the default button, and OK must not be that one while the user
    // types in the designer.
    EXPECT_FALSE(editor->OkCancelFrame()->buOK()->isDefault());
    EXPECT_TRUE(ClippedTexts(editor).isEmpty()) << ClippedTexts(editor).join(", ").toStdString();
    Shoot(editor, QStringLiteral("ReportDesignerModal"));
    editor->OkCancelFrame()->buCancel()->click();
  };
  EXPECT_FALSE(EditReportModal(db, report.get()));
  EXPECT_TRUE(checked);
  EXPECT_FALSE(EditReportModal(db, nullptr));
}

TEST_F(ReportModalWindowsTest, EditQueryActsOnlyOnTheWizardsMasterQuery) {
  // Edit Query needs all of a data page, a component with Tag 5 and a database. Each refused case
  // takes away one of the three, so a failure names the condition that was ignored.
  struct {
    const char *Name;
    bool DataPage;
    int Tag;
    bool Database;
    bool Asked;
  } cases[] = {
      {"no data page", false, 5, true, false},
      {"a component of another tag", true, 4, true, false},
      {"the master query", true, 5, true, true},
      {"the master query without a database", true, 5, false, false},
  };
  TMyDatabase *db = Register(QStringLiteral("shop"), QStringLiteral("shop"));
  for (const auto &c : cases) {
    auto report = SmallReport();
    TTextQuery *query = nullptr;
    if (c.DataPage) {
      // DataPage(true) is called only for the cases that want a data page, which leaves the first
      // case's report without one.
      query = new TTextQuery(report->DataPage(true));
      query->SetName(QStringLiteral("Query1"));
      query->SetTag(c.Tag);
      query->SetSQL(QStringLiteral("SELECT id\nFROM orders"));
    }
    // Stays empty unless the hook runs. The query's text is never empty, so emptiness alone tells
    // whether the builder was offered it.
    QString offered;
    // Stands in for the query builder: it receives the current SQL by reference, overwrites it and
    // returns true to accept. The database it gets must be the one passed to EditReportModal.
    EditReportQueryHook() = [&](TManagerDatabase *database, QString &text, QWidget *) {
      EXPECT_EQ(database, db);
      offered = text;
      text = QStringLiteral("SELECT id, total FROM orders");
      return true;
    };
    OnEditor = [&](TfmBaseEditReport *editor) {
      editor->aQueryEdit()->trigger();
      editor->OkCancelFrame()->buOK()->click();
    };
    EditReportModal(c.Database ? db : nullptr, report.get());
    EXPECT_EQ(!offered.isEmpty(), c.Asked) << c.Name;
    if (c.Asked) {
      EXPECT_EQ(offered.toStdString(), "SELECT id\nFROM orders");
      EXPECT_EQ(query->SQL().toStdString(), "SELECT id, total FROM orders");
    } else if (query) {
      EXPECT_EQ(query->SQL().toStdString(), "SELECT id\nFROM orders") << c.Name;
    }
  }
}

// After Edit Query the designer shows the query as the builder left it, in
// the properties and on the data page, so text typed there goes on from the
// new query, not the old one.
TEST_F(ReportModalWindowsTest, TheDesignerShowsAndEditsTheQueryAsEditQueryLeftIt) {
  TMyDatabase *db = Register(QStringLiteral("shop"), QStringLiteral("shop"));
  auto report = SmallReport();
  auto *query = new TTextQuery(report->DataPage(true));
  query->SetName(QStringLiteral("Query1"));
  query->SetTag(5);
  query->SetSQL(QStringLiteral("SELECT id\nFROM orders"));
  // The new text keeps a line break, so the comparisons below also show that the editor and the
  // property table do not flatten it.
  EditReportQueryHook() = [](TManagerDatabase *, QString &text, QWidget *) {
    text = QStringLiteral("SELECT id, total\nFROM orders");
    return true;
  };
  // Filled inside the callback, because the designer's widgets are gone once EditReportModal
  // returns.
  std::string shown, listed;
  OnEditor = [&](TfmBaseEditReport *editor) {
    TReportDesigner *designer = editor->frxDesigner();
    auto *pages = designer->findChild<QTabWidget *>(QStringLiteral("pcPages"));
    auto *components = designer->findChild<QListWidget *>(QStringLiteral("lbComponents"));
    auto *sql = designer->findChild<QPlainTextEdit *>(QStringLiteral("mmSQL"));
    auto *props = designer->findChild<QTableWidget *>(QStringLiteral("tbProperties"));
    // An ASSERT here would only leave the callback and the dialog would stay open, so the failure
    // is recorded and OK is clicked to let the modal call return.
    if (!pages || !components || !sql || !props) {
      ADD_FAILURE() << "the designer's data page is not there";
      editor->OkCancelFrame()->buOK()->click();
      return;
    }
    // The query chosen in the object tree shows its properties, its SQL too.
    designer->Select(query);
    pages->setCurrentIndex(1);
    components->setCurrentRow(0);
    editor->aQueryEdit()->trigger();
    shown = sql->toPlainText().toStdString();
    // A QTableWidget cell without an item gives null, so both cells are checked before they are
    // read.
    for (int row = 0; row < props->rowCount(); ++row)
      if (props->item(row, 0) && props->item(row, 0)->text() == QLatin1String("SQL") &&
          props->item(row, 1))
        listed = props->item(row, 1)->text().toStdString();
    // The user goes on typing at the end of the text.
    QTextCursor end = sql->textCursor();
    // textCursor() returns a copy. Moving it has no effect on the editor until it is set back in
    // the next step.
    end.movePosition(QTextCursor::End);
    sql->setTextCursor(end);
    sql->insertPlainText(QStringLiteral("\nWHERE total > 0"));
    editor->OkCancelFrame()->buOK()->click();
  };
  ASSERT_TRUE(EditReportModal(db, report.get()));
  EXPECT_EQ(shown, "SELECT id, total\nFROM orders");
  EXPECT_EQ(listed, "SELECT id, total\nFROM orders");
  // The typed line follows the builder's text. An editor still holding the old text would give
  // "SELECT id" at the start instead of "SELECT id, total".
  EXPECT_EQ(query->SQL().toStdString(), "SELECT id, total\nFROM orders\nWHERE total > 0");
}

TEST_F(ReportModalWindowsTest, ViewerShowsPreparedReportsAsTheyAreAndPutsOptionsBack) {
  for (bool prepared : {true, false}) {
    auto report = SmallReport();
    int runs = 0;
    // Counts how often the report is built, which is how the test tells showing a prepared report
    // from running it again.
    report->OnBeginDoc = [&] { ++runs; };
    if (prepared) {
      ASSERT_TRUE(report->PrepareReport());
    }
    // Load is switched on beforehand so that both steps can be seen: the viewer takes the flag
    // away, and it has to be back afterwards.
    report->PreviewOptions().Buttons |= pbLoad;
    report->PreviewOptions().Zoom = 75;
    // A copy, not a reference, since the viewer changes the report's own options while it is open.
    const TReportPreviewOptions before = report->PreviewOptions();
    const int runsBefore = runs;
    int shownPages = 0;
    OnViewer = [&](TfmBaseReportViewer *viewer) {
      const TReportPreviewOptions &now = viewer->frxReport()->PreviewOptions();
      EXPECT_FALSE(now.Buttons & pbLoad);
      EXPECT_TRUE(now.Buttons & pbNoClose);
      EXPECT_FALSE(now.Modal);
      EXPECT_FALSE(now.AllowEdit);
      shownPages = viewer->frxPreview()->PageCount();
      EXPECT_EQ(viewer->frmClose()->buOK()->text().toStdString(), "&Close");
      EXPECT_EQ(viewer->windowTitle().toStdString(), "Report Viewer");
      if (!prepared)
        Shoot(viewer, QStringLiteral("ReportViewerModal"));
      viewer->frmClose()->buOK()->click();
    };
    ShowReportModal(report.get(), prepared);
    // A prepared report has run once before the viewer opens and must stay at 1. An unprepared one
    // goes from 0 to 1.
    EXPECT_EQ(runs - runsBefore, prepared ? 0 : 1);
    EXPECT_EQ(shownPages, 1);
    const TReportPreviewOptions &after = report->PreviewOptions();
    EXPECT_EQ(after.Buttons, before.Buttons);
    EXPECT_EQ(after.Modal, before.Modal);
    EXPECT_EQ(after.AllowEdit, before.AllowEdit);
    EXPECT_EQ(after.Maximized, before.Maximized);
    EXPECT_EQ(after.Zoom, 75);
  }
  // Nothing without a report.
  bool opened = false;
  OnViewer = [&](TfmBaseReportViewer *viewer) {
    opened = true;
    // If the viewer did open, rejecting it lets the call return, so the test fails instead of
    // hanging.
    viewer->reject();
  };
  ShowReportModal(nullptr, false);
  EXPECT_FALSE(opened);
}

// In the MDI style child windows live in sub-windows of the work area; the
// modal ones are dialogs of their own and leave no empty sub-window over the
// windows below them while they run.
TEST_F(ReportModalWindowsTest, InTheMdiStyleTheModalWindowsLeaveNoSubWindowInTheWorkArea) {
  TMdiArea area;
  area.resize(1000, 700);
  area.show();
  const bool mdi = ShellSettings()->MDIStyle();
  ShellSettings()->SetMDIStyle(true);
  ShellHooks().MdiArea = [&area] { return &area; };
  // The guard also runs when an assertion leaves the test early. It is declared after the area and
  // so is destroyed before it, which clears the hook while the area still exists.
  const auto restore = qScopeGuard([&] {
    ShellHooks().MdiArea = nullptr;
    ShellSettings()->SetMDIStyle(mdi);
  });
  auto report = SmallReport();
  QStringList shownSubWindows;
  auto check = [&](QWidget *window) {
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(MdiSubWindowOf(window), nullptr);
    EXPECT_TRUE(window->isVisible());
    // Only visible sub-windows count while a dialog runs. The check at the end is stricter and
    // wants none left at all once pending events are processed.
    for (QMdiSubWindow *sub : area.subWindowList())
      if (sub->isVisible())
        shownSubWindows << sub->windowTitle();
  };
  bool viewed = false, edited = false;
  OnViewer = [&](TfmBaseReportViewer *viewer) {
    viewed = true;
    check(viewer);
    EXPECT_EQ(viewer->frxPreview()->PageCount(), 1);
    viewer->frmClose()->buOK()->click();
  };
  OnEditor = [&](TfmBaseEditReport *editor) {
    edited = true;
    check(editor);
    editor->OkCancelFrame()->buOK()->click();
  };
  ShowReportModal(report.get(), false);
  EXPECT_TRUE(EditReportModal(nullptr, report.get()));
  EXPECT_TRUE(viewed);
  EXPECT_TRUE(edited);
  EXPECT_TRUE(shownSubWindows.isEmpty()) << shownSubWindows.join(", ").toStdString();
  Process();
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

// A report previewed from the Report Designer, a window of the work area
// among others: the preview is a dialog of its own, and once it is closed
// the work area shows the designer again, not the first window made.
TEST_F(ReportModalWindowsTest, ThePreviewOfTheReportDesignerLeavesTheDesignerInFront) {
  TMdiArea area;
  area.resize(1000, 700);
  area.show();
  const bool mdi = ShellSettings()->MDIStyle();
  ShellSettings()->SetMDIStyle(true);
  ShellHooks().MdiArea = [&area] { return &area; };
  const auto restore = qScopeGuard([&] {
    ShellHooks().MdiArea = nullptr;
    ShellSettings()->SetMDIStyle(mdi);
  });
  Factory->ReportToolForm.Register<TdmMyReportTool>();
  // An ordinary window opened before the designer. It is the one that would wrongly come to the
  // front if the area fell back to its first window.
  auto *first = new QWidget;
  first->setWindowTitle(QStringLiteral("Diagram"));
  area.addSubWindow(first)->show();
  area.setActiveSubWindow(MdiSubWindowOf(first));
  ShowReportDesignerTool();
  Process();
  TdmBaseReportTool *tool = nullptr;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *found = qobject_cast<TdmBaseReportTool *>(w))
      tool = found;
  ASSERT_NE(tool, nullptr);
  QMdiSubWindow *designer = MdiSubWindowOf(tool);
  ASSERT_NE(designer, nullptr);
  ASSERT_EQ(area.activeSubWindow(), designer);
  // Guards run in reverse order of declaration, so the tool is closed while the MDI style and the
  // area hook are still in force. The flag keeps it from asking about the unsaved report.
  const auto closeTool = qScopeGuard([tool] {
    tool->SetCloseWithoutQuestions(true);
    tool->close();
  });

  // File > Preview, as the designer's menu runs it.
  QAction *preview = nullptr;
  // Walks the menus instead of triggering aPreview directly, so the test fails if the action is
  // not in one of them.
  for (QAction *menu : tool->frxDesigner()->MainMenu()->actions())
    if (menu->menu())
      for (QAction *item : menu->menu()->actions())
        if (item == tool->frxDesigner()->aPreview())
          preview = item;
  ASSERT_NE(preview, nullptr);
  QMdiSubWindow *activeWhileShown = nullptr;
  bool viewed = false;
  OnViewer = [&](TfmBaseReportViewer *viewer) {
    viewed = true;
    // Noted while the preview is open, because the active window after closing would not show a
    // change in between.
    activeWhileShown = area.activeSubWindow();
    viewer->frmClose()->buOK()->click();
  };
  preview->trigger();
  Process();
  EXPECT_TRUE(viewed);
  EXPECT_EQ(activeWhileShown, designer);
  EXPECT_EQ(area.activeSubWindow(), designer);
  // The two are "Diagram" and the designer; a preview placed in the work area would make a third.
  EXPECT_EQ(area.subWindowList().size(), 2);
}

} // namespace

// The Print Metadata window on the sandbox server: picking objects, the
// option boxes over a selection, a database change, and printing the
// picked objects while the window refuses to close.

#include "reports/MyPrintServObjMetadataF.h"

#include "appcore/MyClassFactory.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/BarManager.h"
#include "reports/PrintMetadataRules.h"
#include "shell/AdvancedImageComboBox.h"
#include "reports/ReportWindows.h"
#include "platform/ui/report/ReportProgress.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgressWindow.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace BaseFRModule;

namespace {

// Assertion messages go to standard streams, which have no output for QString, and a comparison of
// two std::string values prints both as readable text when it fails.
std::string S(const QString &s) {
  return s.toStdString();
}

// Takes the first column of the top-level rows in display order, so comparing the result with a
// list checks the order and the absence of extra rows as well as the names.
QStringList Names(QTreeWidget *list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}

// Replaces the selection instead of adding to it, and passes through an empty selection on the
// way. A name that is not in the list is skipped without a failure, and rows are matched by name
// alone, whatever their type.
void Select(QTreeWidget *list, const QStringList &names) {
  list->clearSelection();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (names.contains(list->topLevelItem(i)->text(0)))
      list->topLevelItem(i)->setSelected(true);
}

// All four options together. Several types below have this as their default although they allow
// fewer.
constexpr TPrintOptions Four = PrintOptionBit(poFields) | PrintOptionBit(poIndices) |
                               PrintOptionBit(poDescription) | PrintOptionBit(poDDL);

// Gives each test a new scratch database with two tables, a view and a procedure, connected under
// the alias "shop". The window is not made in SetUp, so a test can add objects or register more
// databases first and then call Open.
class PrintMetadataWindowTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would go on with a sandbox that was never set up.
    if (HasFatalFailure())
      return;
    // The factory is handed over as a raw pointer and stays owned here, so it has to live until
    // TearDown has set the global one back to null.
    Factory = std::make_unique<TMyClassFactory>();
    SetClassFactory(Factory.get());
    HostList().SetAllDatabases(Repository().Databases());
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // Exec returns the error text, empty on success. The doubled backslashes reach the server as
    // \r\n escapes, so the comment of goods really holds a line break, which the description
    // column has to fold.
    ASSERT_EQ(S(Scratch->Exec(
                  "CREATE TABLE goods (id INT PRIMARY KEY, name VARCHAR(40)) COMMENT 'what\\r\\nwe "
                  "sell'; CREATE TABLE staff (id INT); CREATE VIEW cheap AS SELECT id FROM goods; "
                  "CREATE PROCEDURE restock(IN n INT) SELECT n")),
              "");
    Db = Connected(QStringLiteral("shop"), Scratch->Name());
  }
  // The window goes first because it still refers to Db and to the host list. Pending events are
  // then run while both exist, and the host list is emptied before the factory is taken away. The
  // scratch database is released before the base class ends the sandbox it was made from.
  void TearDown() override {
    Window.reset();
    Process();
    ResetHostList();
    SetClassFactory(nullptr);
    Scratch.reset();
    DBDependTest::TearDown();
  }
  TfmMyPrintServObjMetadata *Open() {
    // The new window is created before reset deletes the old one, so a second call has two windows
    // alive for a moment. A test that needs the old one gone first resets Window itself.
    Window.reset(CreateForm<TfmMyPrintServObjMetadata>());
    Window->SetManagerDatabase(Db);
    // The fixture keeps ownership, so the returned pointer is good until the next Open, a reset of
    // Window or TearDown.
    return Window.get();
  }

  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // Borrowed, never deleted by the fixture, and not to be used once TearDown has reset the host
  // list.
  TMyDatabase *Db = nullptr;
  std::unique_ptr<TfmMyPrintServObjMetadata> Window;
};

} // namespace

// A plain TEST without the fixture: the rules are checked on values alone and need neither a
// server nor a window.
TEST(PrintMetadataRules, CaptionsOptionsAndCheckStates) {
  // Words after the first lose their capital, so "Log File Groups" becomes "Log file groups",
  // while a single word such as "UDFs" comes out as it went in.
  struct {
    const char *Text;
    const char *Caption;
  } captions[] = {{"Federated Servers", "Federated servers"},
                  {"UDFs", "UDFs"},
                  {"Log File Groups", "Log file groups"},
                  {"Tables", "Tables"}};
  for (const auto &c : captions)
    EXPECT_EQ(S(TPrintMetadataRules::NavBarCaption(c.Text)), c.Caption) << c.Text;
  // With false as the second argument the caption is left as it is.
  EXPECT_EQ(S(TPrintMetadataRules::NavBarCaption("Federated Servers", false)), "Federated Servers");

  // Allowed and default options are separate answers, and the default may be the wider one: type
  // 60 allows only poDDL but starts with all four. A default bit is therefore no proof that an
  // object may print that part.
  struct {
    int Type;
    TPrintOptions Allowed, Default;
  } types[] = {
      {2, Four, Four},
      {26, PrintOptionBit(poFields) | PrintOptionBit(poDescription) | PrintOptionBit(poDDL), Four},
      {28, PrintOptionBit(poDescription) | PrintOptionBit(poDDL), Four},
      {137, PrintOptionBit(poDescription) | PrintOptionBit(poDDL), Four},
      {343, PrintOptionBit(poDDL), PrintOptionBit(poDDL)},
      {60, PrintOptionBit(poDDL), Four},
  };
  for (const auto &t : types) {
    EXPECT_EQ(TPrintMetadataRules::MyAllowedPrintOptions(t.Type), t.Allowed) << t.Type;
    EXPECT_EQ(TPrintMetadataRules::MyDefaultPrintOptions(t.Type), t.Default) << t.Type;
  }
  // The first number is how many of the selected objects have the option, the second how many are
  // selected: 0 of 2 is off, 1 of 2 is grayed, 2 of 2 is on.
  EXPECT_EQ(TPrintMetadataRules::CheckStateFromCount(0, 2), Qt::Unchecked);
  EXPECT_EQ(TPrintMetadataRules::CheckStateFromCount(1, 2), Qt::PartiallyChecked);
  EXPECT_EQ(TPrintMetadataRules::CheckStateFromCount(2, 2), Qt::Checked);
  // The pair \r\n gives one space, not two.
  EXPECT_EQ(S(TPrintMetadataRules::DescriptionText("a\r\nb")), "a b");

  // picking, the shown types and the hand-over order
  TPrintMetadataRules rules;
  // Picked in reverse name order, so the sorted list checked below cannot come out right by
  // keeping the order of picking.
  rules.Pick("zeta", 2, "");
  rules.Pick("fed", 343, "");
  rules.Pick("Alpha", 28, "");
  EXPECT_TRUE(rules.IsPicked("zeta", 2));
  // A pick is known by name and type together, so the same name under another type does not count
  // as picked.
  EXPECT_FALSE(rules.IsPicked("zeta", 28));
  // Types 2 and 28 count as database objects and 343 as a server object, which splits the three
  // picks into two and one.
  EXPECT_EQ(rules.PickedOfShownType(TPrintMetadataRules::AllDatabaseObjects).size(), 2);
  EXPECT_EQ(rules.PickedOfShownType(TPrintMetadataRules::AllServerObjects).size(), 1);
  QStringList order;
  for (TPrintObject *p : rules.SortedByName())
    order << p->ObjectName;
  EXPECT_EQ(order, QStringList({"Alpha", "fed", "zeta"}));
  // Removes "zeta" and "Alpha" and keeps the server object, which then stands at index 0.
  rules.DropDatabaseObjects();
  ASSERT_EQ(rules.Count(), 1);
  EXPECT_EQ(S(rules.Objects(0)->ObjectName), "fed");
}

TEST_F(PrintMetadataWindowTest, APickedTableIsListedOnlyForPrintingAfterViewsWereShown) {
  TfmMyPrintServObjMetadata *w = Open();
  // The remaining checks mean nothing if the window did not take the database, so the message
  // shows which host it chose and how many it had to choose from.
  ASSERT_EQ(w->ManagerDatabase(), Db) << S(w->SelectedHostCaption()) << " of "
                                      << w->cbServers()->count();
  ASSERT_EQ(w->ShownObjectType(), 2);
  ASSERT_EQ(Names(w->tlAllObjects()), QStringList({"goods", "staff"}));
  EXPECT_EQ(S(w->lbAvailable()->text()), "Available Tables");
  EXPECT_EQ(S(w->lbForPrinting()->text()), "Tables for Printing");
  EXPECT_FALSE(w->aPrint()->isEnabled());
  Select(w->tlAllObjects(), {"goods"});
  // False moves the selected rows only. True moves the whole list and needs no selection, as other
  // tests here use it.
  w->AddToPrint(false);
  EXPECT_TRUE(w->aPrint()->isEnabled());
  // Picking enables Print but not Cancel, which is offered only while a report is being made.
  EXPECT_FALSE(w->aCancel()->isEnabled());
  // Changing the shown type does not drop picks. The right-hand list is filtered by the shown
  // type, so it is empty under 28 although goods is still picked and comes back under type 2.
  w->ShowObjects(28, false);
  EXPECT_EQ(Names(w->tlAllObjects()), QStringList({"cheap"}));
  EXPECT_TRUE(Names(w->tlPrintObjects()).isEmpty());
  w->ShowObjects(2, false);
  EXPECT_EQ(Names(w->tlAllObjects()), QStringList({"staff"}));
  EXPECT_EQ(Names(w->tlPrintObjects()), QStringList({"goods"}));
  // Type 0 shows the kinds together, so a picked table must be missing from the available list
  // here too, and the label speaks of objects instead of tables.
  w->ShowObjects(0, false);
  EXPECT_EQ(S(w->lbForPrinting()->text()), "Objects for Printing");
  EXPECT_FALSE(Names(w->tlAllObjects()).contains("goods"));
  EXPECT_TRUE(Names(w->tlAllObjects()).contains("restock"));
  EXPECT_TRUE(w->windowTitle().startsWith("Print Metadata - [" + Sandbox.Host))
      << S(w->windowTitle());
  ASSERT_NE(w->ObjectTypeAction(28), nullptr);
  EXPECT_TRUE(w->ObjectTypeAction(28)->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "print-metadata"));
  // removing returns the object whatever is shown
  Select(w->tlPrintObjects(), {"goods"});
  w->RemoveFromPrint(false);
  EXPECT_EQ(w->Rules().Count(), 0);
  EXPECT_TRUE(Names(w->tlAllObjects()).contains("goods"));
  // With nothing left to select, the option panel is hidden. isVisibleTo asks whether the panel
  // would show together with the window, whereas isVisible is also false when the window itself is
  // not shown and would prove nothing.
  EXPECT_FALSE(w->pnPrintOptions()->isVisibleTo(w));
}

TEST_F(PrintMetadataWindowTest, TheDescriptionColumnShowsEachObjectsComment) {
  // With the comment of goods these cover three kinds of line break: \r\n, a lone \n and a lone
  // \r. Each has to become one space. DISABLE keeps the event from ever firing on the server.
  ASSERT_EQ(S(Scratch->Exec("CREATE PROCEDURE noted() COMMENT 'counts\\r\\nstock' SELECT 1; "
                            "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY DISABLE COMMENT "
                            "'sweeps\\nthe\\rlogs' DO SELECT 1")),
            "");
  TfmMyPrintServObjMetadata *w = Open();
  ASSERT_EQ(w->ShownObjectType(), 2);
  // Joins the rows as name=description, so an empty description stays visible in the result, as in
  // "staff=".
  auto descriptions = [](QTreeWidget *list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
    return out.join("|");
  };
  EXPECT_EQ(S(descriptions(w->tlAllObjects())), "goods=what we sell|staff=");
  Select(w->tlAllObjects(), {"goods"});
  w->AddToPrint(false);
  EXPECT_EQ(S(descriptions(w->tlPrintObjects())), "goods=what we sell");
  // Type 26 lists the procedure added by this test beside the fixture's restock, which has no
  // comment and must show an empty cell.
  w->ShowObjects(26, false);
  EXPECT_EQ(S(descriptions(w->tlAllObjects())), "noted=counts stock|restock=");
  w->ShowObjects(137, false);
  EXPECT_EQ(S(descriptions(w->tlAllObjects())), "nightly=sweeps the logs");
}

TEST_F(PrintMetadataWindowTest, OptionBoxesFollowTheSelectionAndChangeOnlyWhatAnObjectMayPrint) {
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods", "restock"});
  w->AddToPrint(false);
  ASSERT_EQ(Names(w->tlPrintObjects()).size(), 2);
  // The checks below read the options through these pointers after each click, so nothing is
  // picked or removed once they are taken.
  TPrintObject *table = w->Rules().Objects(0);
  TPrintObject *procedure = w->Rules().Objects(1);
  Select(w->tlPrintObjects(), {"goods", "restock"});
  EXPECT_TRUE(w->pnPrintOptions()->isVisibleTo(w));
  QCheckBox *indices = w->OptionBox(poIndices);
  // Checked means 2 of 2: the procedure starts with poIndices as well, because the default of type
  // 26 is all four options although indices are not among its allowed ones.
  EXPECT_EQ(indices->checkState(), Qt::Checked);
  EXPECT_TRUE(indices->isEnabled());
  // Turning the option off clears it in both objects. Turning it on again sets it only where the
  // type allows it, so the table gets it back and the procedure does not.
  indices->click();
  EXPECT_FALSE(HasPrintOption(table->PrintOptions, poIndices));
  EXPECT_FALSE(HasPrintOption(procedure->PrintOptions, poIndices));
  indices->click();
  EXPECT_TRUE(HasPrintOption(table->PrintOptions, poIndices));
  EXPECT_FALSE(HasPrintOption(procedure->PrintOptions, poIndices));
  // the procedure alone: no indices to choose
  Select(w->tlPrintObjects(), {"restock"});
  // The box is disabled when none of the selected objects may print the part, and enabled again as
  // soon as one of them may.
  EXPECT_FALSE(indices->isEnabled());
  w->OptionBox(poDDL)->click();
  EXPECT_FALSE(HasPrintOption(procedure->PrintOptions, poDDL));
  // straight from the procedure alone to both
  w->tlPrintObjects()->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(indices->isEnabled());
  EXPECT_EQ(w->OptionBox(poDDL)->checkState(), Qt::PartiallyChecked);
  // The table has indices back and the procedure has not, so the count is 1 of 2, which gives the
  // grayed state.
  EXPECT_EQ(indices->checkState(), Qt::PartiallyChecked);
}

// A box changed by an assistive tool's toggle (what a screen reader does)
// sets the objects' options as a click does, from a grayed box as well.
TEST_F(PrintMetadataWindowTest, AnOptionBoxToggledByAnAssistiveToolChangesTheObjects) {
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods", "restock"});
  w->AddToPrint(false);
  ASSERT_EQ(Names(w->tlPrintObjects()).size(), 2);
  TPrintObject *table = w->Rules().Objects(0);
  TPrintObject *procedure = w->Rules().Objects(1);
  QCheckBox *ddl = w->OptionBox(poDDL);
  // ASSERT_TRUE leaves only this lambda when it fails. The test then goes on, and the checks after
  // the call fail because the box did not change.
  const auto toggle = [&] {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(ddl);
    ASSERT_TRUE(a && a->actionInterface());
    ASSERT_TRUE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  // Gives the option as two digits, the table first: "1 0" means on for the table and off for the
  // procedure.
  const auto ddlOf = [&] {
    return QStringLiteral("%1 %2")
        .arg(HasPrintOption(table->PrintOptions, poDDL))
        .arg(HasPrintOption(procedure->PrintOptions, poDDL));
  };
  Select(w->tlPrintObjects(), {"goods", "restock"});
  ASSERT_EQ(ddl->checkState(), Qt::Checked);
  toggle();
  EXPECT_EQ(ddl->checkState(), Qt::Unchecked);
  EXPECT_EQ(S(ddlOf()), "0 0");
  toggle();
  EXPECT_EQ(S(ddlOf()), "1 1");
  // grayed: the procedure alone off, then both selected
  Select(w->tlPrintObjects(), {"restock"});
  // Only restock is selected, so the table keeps its option. The two now differ, which is what
  // makes the box gray once both are selected.
  toggle();
  EXPECT_EQ(S(ddlOf()), "1 0");
  Select(w->tlPrintObjects(), {"goods", "restock"});
  ASSERT_EQ(ddl->checkState(), Qt::PartiallyChecked);
  // Qt counts a partially checked box as checked, so a toggle from gray turns the option off for
  // both objects, not on.
  toggle();
  EXPECT_EQ(ddl->checkState(), Qt::Unchecked);
  EXPECT_EQ(S(ddlOf()), "0 0");
  // a click still acts once
  ddl->click();
  // Starts from "0 0". A click that was handled twice would switch the option on and off again and
  // leave "0 0".
  EXPECT_EQ(S(ddlOf()), "1 1");
}

TEST_F(PrintMetadataWindowTest, AnotherDatabaseDropsThePickedDatabaseObjects) {
  tessaly::test::ScratchDatabase other(Sandbox);
  ASSERT_EQ(S(other.Exec("CREATE TABLE other_table (a INT)")), "");
  TMyDatabase *second = Connected(QStringLiteral("second"), other.Name());
  TfmMyPrintServObjMetadata *w = Open();
  EXPECT_EQ(w->cbDatabases()->count(), 3) << "(none), shop, second";
  Select(w->tlAllObjects(), {"goods"});
  w->AddToPrint(false);
  // Picks belong to the database they were made in, so the change must empty them as well as
  // refill the available list.
  w->SetManagerDatabase(second);
  EXPECT_EQ(w->Rules().Count(), 0);
  EXPECT_EQ(Names(w->tlAllObjects()), QStringList({"other_table"}));
  EXPECT_EQ(S(w->cbDatabases()->currentText()), "second");
  // "(none)": the database types go
  w->cbDatabases()->setCurrentIndex(0);
  EXPECT_EQ(w->ManagerDatabase(), nullptr);
  EXPECT_FALSE(w->ObjectTypeAction(2)->isEnabled());
  EXPECT_FALSE(w->ObjectTypeAction(2)->isVisible());
  EXPECT_FALSE(w->aShowAllDatabase()->isEnabled());
}

TEST_F(PrintMetadataWindowTest, PrintingThePickedObjectsRefusesToCloseUntilItEnds) {
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods", "cheap", "restock"});
  w->AddToPrint(false);
  QTemporaryDir dir;
  // With a file set, Print writes there directly and no print dialog opens.
  w->SetPrintToFile(dir.filePath("metadata.pdf"));
  // Both start at the failing value, so the test also fails if the queued call below never runs
  // during the print.
  bool closed = true, cancelOffered = false;
  // Queued before Print is triggered, the call can only run when the window handles events while
  // making the report. That is the moment when Cancel must be offered and close must be refused.
  QMetaObject::invokeMethod(
      w,
      [&] {
        cancelOffered = w->aCancel()->isEnabled();
        closed = w->close();
      },
      Qt::QueuedConnection);
  w->aPrint()->trigger();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(cancelOffered);
  EXPECT_FALSE(w->ShowReportInProgress());
  EXPECT_TRUE(w->aPrint()->isEnabled());
  // Reading the text back checks order as well as content. By name cheap would come before goods,
  // so finding goods first shows that the kind decides before the name.
  const QString text = PdfText(dir.filePath("metadata.pdf"));
  for (const char *part : {"goods", "cheap", "restock"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << S(text);
  // tables first, then the other kinds
  EXPECT_LT(text.indexOf("goods"), text.indexOf("cheap"));
  EXPECT_FALSE(text.contains("staff"));
}

TEST_F(PrintMetadataWindowTest, CancelDuringAPreviewStopsItAndShowsNothing) {
  RegisterReportWindows();
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods", "staff", "cheap"});
  w->AddToPrint(false);
  int viewers = 0;
  // The hook returns true for the dialog it deals with itself and false to leave others to the
  // usual handling. The viewer is closed by a queued call, which runs from the event loop and not
  // inside the hook.
  Dialogs.Special = [&](QDialog *dialog) {
    if (dialog->objectName() != QLatin1String("fmBaseReportViewer"))
      return false;
    ++viewers;
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    return true;
  };
  // The run without Cancel comes first and shows that a viewer does open for these objects.
  // Without it, no viewer in the cancelled run would prove little.
  for (bool cancel : {false, true}) {
    viewers = 0;
    bool pressed = false;
    // posted from inside the window's own first look at its messages, so
    // that it arrives while the report is being laid out
    if (cancel)
      QMetaObject::invokeMethod(
          w,
          [&] {
            QMetaObject::invokeMethod(
                w,
                [&] {
                  // Records that the press came while a report was under way. A press before the
                  // start or after the end would leave this false and fail the check below.
                  pressed = w->ShowReportInProgress() && w->aCancel()->isEnabled();
                  w->aCancel()->trigger();
                },
                Qt::QueuedConnection);
          },
          Qt::QueuedConnection);
    w->aPreview()->trigger();
    // Delivers whatever is still queued while pressed, which the queued calls hold by reference,
    // is still in scope.
    Process();
    EXPECT_EQ(pressed, cancel);
    EXPECT_EQ(viewers, cancel ? 0 : 1) << (cancel ? "cancelled" : "whole");
    EXPECT_FALSE(w->ShowReportInProgress());
    EXPECT_TRUE(w->aPreview()->isEnabled());
  }
  // The hook refers to the local viewers, so it is removed before the test ends.
  Dialogs.Special = {};
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
}

// The progress window of the objects being laid out: its Cancel stops a
// preview and a print alike, and neither shows nor writes anything.
TEST_F(PrintMetadataWindowTest, TheProgressWindowsCancelStopsAPreviewAndAPrint) {
  RegisterReportWindows();
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods", "staff", "cheap"});
  w->AddToPrint(false);
  QTemporaryDir dir;
  w->SetPrintToFile(dir.filePath("metadata.pdf"));
  int viewers = 0;
  Dialogs.Special = [&](QDialog *dialog) {
    if (dialog->objectName() != QLatin1String("fmBaseReportViewer"))
      return false;
    ++viewers;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    return true;
  };
  // the window shows at once here, however fast the objects are laid out
  const int delay = TReportProgress::ShowDelay();
  TReportProgress::ShowDelay() = 0;
  for (QAction *command : {w->aPreview(), w->aPrint()}) {
    viewers = 0;
    int cancelled = 0;
    // at every turn of the event loop, the first one the progress window serves included
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // cancelled counts the timer ticks that find the progress window visible, and only the first
      // of them clicks. The expected total of 1 therefore says two things: the window did appear,
      // and it was gone by the next tick.
      if (TReportProgressWindow *progress = TReportProgress::Current();
          progress && progress->isVisible() && !cancelled++)
        progress->buCancel()->click();
    });
    poll.start();
    command->trigger();
    // Stopped before the remaining events are run, so no later tick can add to the count.
    poll.stop();
    Process();
    EXPECT_EQ(cancelled, 1) << S(command->text());
    EXPECT_EQ(viewers, 0) << S(command->text());
    EXPECT_FALSE(QFile::exists(dir.filePath("metadata.pdf"))) << S(command->text());
    EXPECT_FALSE(w->ShowReportInProgress());
    EXPECT_TRUE(command->isEnabled());
  }
  TReportProgress::ShowDelay() = delay;
  Dialogs.Special = {};
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
}

TEST_F(PrintMetadataWindowTest, ThePrintedReportGivesTheCommentOfEachObjectKind) {
  ASSERT_EQ(S(Scratch->Exec("CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY DISABLE COMMENT "
                            "'sweeps the floor' DO SELECT 1; CREATE FUNCTION twice(n INT) RETURNS "
                            "INT DETERMINISTIC COMMENT 'doubles a number' RETURN n * 2")),
            "");
  TfmMyPrintServObjMetadata *w = Open();
  // Each type is shown in turn and taken whole. Picks from the first round stay when the second
  // type is shown.
  for (int type : {137, 27}) {
    w->ShowObjects(type, false);
    w->AddToPrint(true);
  }
  // The list follows the type shown last, 27, so nightly is picked but not listed until type 0
  // shows the kinds together.
  ASSERT_EQ(Names(w->tlPrintObjects()), QStringList({"twice"}));
  w->ShowObjects(0, false);
  ASSERT_EQ(Names(w->tlPrintObjects()), QStringList({"nightly", "twice"}));
  QTemporaryDir dir;
  w->SetPrintToFile(dir.filePath("metadata.pdf"));
  w->aPrint()->trigger();
  // Turns line breaks and runs of spaces from the page layout into single spaces, so a phrase can
  // be found even where it was printed in several pieces.
  const QString text = PdfText(dir.filePath("metadata.pdf")).simplified();
  for (const char *part :
       {"Event: nightly Description: sweeps the floor", "Description: doubles a number"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << S(text);
  EXPECT_FALSE(text.contains("(None)")) << S(text);
}

// Objects dropped on the server after they were picked are told and left
// out; the other objects of their kinds print. A dropped table failed the
// table kind: none of the picked tables printed, nor the view beside a
// dropped one.
TEST_F(PrintMetadataWindowTest, ObjectsDroppedSincePickingAreLeftOutAndTheRestPrints) {
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE gone_t (x INT); CREATE VIEW gone_v AS SELECT 1 AS one; "
                            "CREATE PROCEDURE gone_p() SELECT 1")),
            "");
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  w->AddToPrint(true);
  // Dropped after the window has listed and picked them, so the picks now name objects that the
  // server no longer has.
  ASSERT_EQ(S(Scratch->Exec("DROP TABLE gone_t; DROP VIEW gone_v; DROP PROCEDURE gone_p")), "");
  QTemporaryDir dir;
  w->SetPrintToFile(dir.filePath("metadata.pdf"));
  w->aPrint()->trigger();
  const QString text = PdfText(dir.filePath("metadata.pdf")).simplified();
  for (const char *part : {"Table: goods", "Table: staff", "View: cheap", "Procedure: restock"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << S(text);
  for (const char *part : {"gone_t", "gone_v", "gone_p"})
    EXPECT_FALSE(text.contains(part)) << part;
  // One message for each dropped object, in the order table, view, procedure. Entry 0 must name
  // gone_t, entry 1 gone_v and entry 2 gone_p.
  ASSERT_EQ(Dialogs.Shown.size(), 3) << S(Dialogs.Shown.join("|"));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Dialogs.Shown[i].contains(QStringList({"gone_t", "gone_v", "gone_p"})[i]) &&
                Dialogs.Shown[i].contains("left out of the report"))
        << S(Dialogs.Shown[i]);
}

// Printed into a file, the picked objects' report is proposed a file named
// after it, in the folder of the file printed last: the print dialog
// offered the last print's own file (the grid's, after Print Data), and the
// report was written over it.
TEST_F(PrintMetadataWindowTest, APrintIntoAFileProposesAFileOfItsOwnBesideTheLastOne) {
  // This printer is shared with other reports, so the guard resets its file and format even when
  // an ASSERT leaves the test early.
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::NativeFormat);
  });
  QTemporaryDir dir;
  const QString last = dir.filePath(QStringLiteral("Data.pdf"));
  // Not a real PDF. Any known bytes will do, because the test only checks that they are still the
  // same after the print.
  const QByteArray lastPages("the grid's pages");
  {
    // The enclosing block closes the file, so the bytes are on disk before the print begins.
    QFile file(last);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lastPages);
  }
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(last);
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  Select(w->tlAllObjects(), {"goods"});
  w->AddToPrint(false);
  QStringList offered;
  Dialogs.Special = [&](QDialog *dialog) {
    auto *print = qobject_cast<QPrintDialog *>(dialog);
    if (!print)
      return false;
    // Read before the dialog is accepted, so this is the name proposed to the user and not one set
    // afterwards.
    offered << print->printer()->outputFileName();
    QMetaObject::invokeMethod(
        dialog,
        [dialog] {
          tessaly::test::SaveScreenshots(dialog, QStringLiteral("report-print-dialog"));
          dialog->accept();
        },
        Qt::QueuedConnection);
    return true;
  };
  // No file was set on the window here, so this print goes through the print dialog.
  w->aPrint()->trigger();
  Dialogs.Special = {};
  // Comparing the whole list also checks that the dialog opened exactly once.
  EXPECT_EQ(offered, QStringList({dir.filePath(QStringLiteral("Report.pdf"))}));
  QFile kept(last);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), lastPages) << "the last print's file was written over";
  EXPECT_TRUE(
      PdfText(dir.filePath(QStringLiteral("Report.pdf"))).contains(QStringLiteral("goods")));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
}

// Show Server Objects with a database whose host is not connected asks to
// connect it. After Yes a server that takes the host's connection and never
// answers is waited for off the window's thread, under the waiting panel
// with Cancel: the window runs its events, the error shows at the connect
// timeout as before, Cancel ends the wait at once, and either way no host is
// taken. The real server's host is connected and taken.
TEST_F(PrintMetadataWindowTest, ShowServerObjectsWaitsForTheHostOffTheWindowsThread) {
  struct TCase {
    bool Cancel, Real;
    std::unique_ptr<tessaly::test::TRelayThenSilentServer> Relay;
    TMyDatabase *Db = nullptr;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 3; ++i) {
    // Case 0 is the silent server, case 1 the cancelled wait and case 2 the real server, which
    // needs no relay.
    TCase c{i == 1, i == 2, nullptr};
    if (!c.Real) {
      c.Relay = std::make_unique<tessaly::test::TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port);
      // The database connects through it; the host's connection then waits.
      c.Db = Register(QStringLiteral("relayed %1").arg(i), Scratch->Name());
      c.Db->SetHost(QStringLiteral("127.0.0.1"));
      c.Db->SetPort(QString::number(c.Relay->Port()));
      // A cancelled attempt would wait long; the user does not.
      c.Db->SetConnectTimeout(c.Cancel ? 20 : 1);
      EXPECT_TRUE(c.Db->Connect());
      // Set only after the database has connected through the relay. Connections made from now on
      // are accepted and left without an answer, and the next one is the host's.
      c.Relay->SetRelayed(0);
    } else {
      c.Db = Db;
    }
    // The relay is held by a unique_ptr, so a case can only be moved into the list, not copied.
    cases.push_back(std::move(c));
  }
  TfmMyPrintServObjMetadata *w = Open();
  w->show();
  Process();
  const QString question = QStringLiteral("is not active. Do you wish to connect");
  for (TCase &c : cases) {
    SCOPED_TRACE(c.Real ? "real" : c.Cancel ? "cancelled" : "silent");
    w->SetManagerDatabase(c.Db);
    ASSERT_EQ(w->ManagerDatabase(), c.Db);
    // The starting point of each case: the database is taken while its host is not connected,
    // which is what makes the command ask.
    ASSERT_EQ(w->Host(), nullptr);
    const QString caption = GetDatabaseHostDisplayName(c.Db);
    tessaly::test::TConnectsSeen connects;
    // The condition tells the watch when to press Cancel: only in the cancelled case, and only
    // once the relay holds an unanswered connection, so the press cannot come before the wait has
    // begun.
    tessaly::test::TPanelWatch watch(w->window(),
                                     [&] { return c.Cancel && c.Relay && c.Relay->Silent() > 0; });
    watch.Answers = {mrYes};
    w->aShowAllServer()->trigger();
    Process();
    watch.Stop();
    // The watch answered the questions itself while it ran, so the fixture's own dialog handling
    // is put back after it stops.
    Dialogs.Install();
    ASSERT_EQ(watch.Answered.size(), 1);
    EXPECT_TRUE(watch.Answered.at(0).contains(question)) << S(watch.Answered.at(0));
    if (c.Real) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << S(watch.Shown.join('\n'));
      ASSERT_NE(w->Host(), nullptr);
      EXPECT_TRUE(w->Host()->Active());
      // The real case has no relay, and the checks below use it.
      continue;
    }
    // Shows that the attempt reached the relay and was left waiting there, and did not fail
    // earlier for some other reason.
    EXPECT_GT(c.Relay->Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to ") + caption,
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->Host(), nullptr);
    if (c.Cancel) {
      // Cancel ends the window's wait but not the attempt behind it, which could go on for the
      // long timeout. Dropping the connection lets it fail, and the test waits for that before the
      // relay and the counter go away.
      c.Relay->Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

// A database chosen in the window's list that is not connected is offered
// for connecting. After Yes a server that takes the connection and never
// answers is waited for off the window's thread, under the waiting panel
// with Cancel: the window runs its events, the error shows at the connect
// timeout as before, Cancel ends the wait at once, and either way the
// database chosen before stays. A database of the real server is connected
// and taken.
TEST_F(PrintMetadataWindowTest, ADatabaseChosenInTheListIsWaitedForOffTheWindowsThread) {
  struct TCase {
    bool Cancel, Real;
    std::unique_ptr<tessaly::test::TRelayThenSilentServer> Relay;
    TMyDatabase *Db = nullptr;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 3; ++i) {
    // The same three cases as in the test above: silent, cancelled and real. Here the database
    // itself is left unconnected in all of them.
    TCase c{i == 1, i == 2, nullptr};
    c.Db = Register(QStringLiteral("listed %1").arg(i), Scratch->Name());
    if (!c.Real) {
      c.Relay = std::make_unique<tessaly::test::TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port);
      // Nothing is relayed from the start, because here it is the database's own first connection
      // that has to be left waiting.
      c.Relay->SetRelayed(0);
      c.Db->SetHost(QStringLiteral("127.0.0.1"));
      c.Db->SetPort(QString::number(c.Relay->Port()));
      // A cancelled attempt would wait long; the user does not.
      c.Db->SetConnectTimeout(c.Cancel ? 20 : 1);
    }
    cases.push_back(std::move(c));
  }
  TfmMyPrintServObjMetadata *w = Open();
  w->show();
  Process();
  ASSERT_EQ(w->ManagerDatabase(), Db);
  const QString question = QStringLiteral("is not active. Do you wish to connect");
  for (TCase &c : cases) {
    SCOPED_TRACE(c.Real ? "real" : c.Cancel ? "cancelled" : "silent");
    // the list holds the databases of the host chosen first
    const int host = IndexOfImageComboItem(w->cbServers(), GetDatabaseHostDisplayName(c.Db));
    ASSERT_GE(host, 0);
    w->bcbHosts()->SetItemIndex(host);
    // The change handler is called explicitly, so the window reacts to the new host and fills the
    // database list before the alias is looked up.
    w->bcbHosts()->OnChange(w->bcbHosts());
    Process();
    const int index = w->cbDatabases()->findText(c.Db->Alias());
    // findText gives -1 for a missing alias, and 0 is "(none)", so a real database has to stand
    // above both.
    ASSERT_GT(index, 0);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(),
                                     [&] { return c.Cancel && c.Relay && c.Relay->Silent() > 0; });
    watch.Answers = {mrYes};
    w->cbDatabases()->setCurrentIndex(index);
    Process();
    watch.Stop();
    Dialogs.Install();
    ASSERT_EQ(watch.Answered.size(), 1);
    EXPECT_TRUE(watch.Answered.at(0).contains(question)) << S(watch.Answered.at(0));
    if (c.Real) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << S(watch.Shown.join('\n'));
      EXPECT_EQ(w->ManagerDatabase(), c.Db);
      EXPECT_TRUE(c.Db->Active());
      EXPECT_EQ(S(w->cbDatabases()->currentText()), S(c.Db->Alias()));
      continue;
    }
    EXPECT_GT(c.Relay->Silent(), 0);
    watch.ExpectTheWait(c.Cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(Scratch->Name(), GetDatabaseHostDisplayName(c.Db)),
                        QStringLiteral("handshake"));
    // After the timeout or Cancel the list goes back to "(none)" at index 0 and does not stay on
    // the row that was just chosen.
    EXPECT_EQ(w->ManagerDatabase(), nullptr);
    EXPECT_EQ(w->cbDatabases()->currentIndex(), 0);
    if (c.Cancel) {
      c.Relay->Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

namespace {

// The database closed after its objects were picked: Print and Preview each
// say so once, whatever the number of kinds picked, and build nothing.
TEST_F(PrintMetadataWindowTest, ADatabaseClosedSincePickingIsReportedOnceAndNothingIsBuilt) {
  TfmMyPrintServObjMetadata *w = Open();
  w->ShowObjects(0, false);
  w->AddToPrint(true);
  // The two tables, the view and the procedure: four objects of three kinds. A message given per
  // kind would show up three times below.
  ASSERT_EQ(Names(w->tlPrintObjects()).size(), 4);
  Db->Disconnect();
  Process();
  QTemporaryDir dir;
  const QString pdf = dir.filePath("metadata.pdf");
  w->SetPrintToFile(pdf);
  for (QAction *command : {w->aPrint(), w->aPreview()}) {
    SCOPED_TRACE(S(command->text()));
    // Cleared for each command, so Print and Preview must each give their own single message.
    Dialogs.Shown.clear();
    // A closed database does not disable the commands. The objects are still picked, and the
    // message comes only when the command runs.
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    Process();
    EXPECT_EQ(
        Dialogs.Shown,
        QStringList(
            {QStringLiteral("Database '%1' is not assigned or not opened.").arg(Scratch->Name())}))
        << S(Dialogs.Shown.join("|"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(w->ShowReportInProgress());
    EXPECT_TRUE(command->isEnabled());
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "print-metadata-closed-database"));
}

} // namespace

// Objects whose definitions hold a password, picked from their kind in the
// window and printed with their definitions: a federated server's options
// and a table's connection string print every part but the password, which
// stands as asterisks.
TEST_F(PrintMetadataWindowTest, APrintedDefinitionHoldsNoPassword) {
  // servers belong to the whole host
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  // Built from the scratch database's name, so the server gets a name of its own on the shared
  // host.
  const QString server = Scratch->Name() + QStringLiteral("_link");
  const QString secret = QStringLiteral("s3cr3t-%1").arg(Scratch->Name());
  // The second placeholder stands in both statements, so one search for the password covers the
  // server's options and the table's connection string.
  ASSERT_EQ(S(Scratch->Exec(QStringLiteral("CREATE SERVER `%1` FOREIGN DATA WRAPPER mysql OPTIONS "
                                           "(HOST 'remote.example', DATABASE 'far', USER 'linker', "
                                           "PASSWORD '%2', PORT 3307); CREATE TABLE linked (id "
                                           "INT) CONNECTION='mysql://linker:%2@remote.example:"
                                           "3307/far/t'")
                                .arg(server, secret))),
            "");
  // Dropping the scratch database would not remove the server, so this does it, also when an
  // ASSERT ends the test early. It is declared after the lock and so destroyed before it, which
  // means the server is dropped while the lock is still held.
  struct Drop {
    tessaly::test::ScratchDatabase *Scratch;
    QString Name;
    ~Drop() { Scratch->Exec(QStringLiteral("DROP SERVER IF EXISTS `%1`").arg(Name)); }
  } drop{Scratch.get(), server};
  // The expected text includes the parts next to the password, so the check fails if more than the
  // password is replaced.
  const struct {
    int Type;
    QString Name;
    const char *Masked;
  } cases[] = {{343, server, "PASSWORD '********'"},
               {2, QStringLiteral("linked"), "linker:********@remote.example:3307/far/t"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Type);
    // Destroys the previous window before Open creates the next one. Open alone would build the
    // new window while the old one still exists.
    Window.reset();
    TfmMyPrintServObjMetadata *w = Open();
    // the server's kinds once the server's objects were asked for
    Dialogs.Answers = {mrYes};
    (c.Type == 343 ? w->aShowAllServer() : w->aShowAllDatabase())->trigger();
    Process();
    QAction *kind = w->ObjectTypeAction(c.Type);
    ASSERT_NE(kind, nullptr);
    ASSERT_TRUE(kind->isEnabled()) << S(Dialogs.Shown.join("|"));
    kind->trigger();
    Process();
    ASSERT_EQ(w->ShownObjectType(), c.Type);
    Select(w->tlAllObjects(), {c.Name});
    w->AddToPrint(false);
    ASSERT_EQ(Names(w->tlPrintObjects()), QStringList({c.Name})) << S(Dialogs.Shown.join("|"));
    // A new folder for each case, so the text read below cannot come from the file of the case
    // before.
    QTemporaryDir dir;
    w->SetPrintToFile(dir.filePath("printed.pdf"));
    w->aPrint()->trigger();
    const QString text = PdfText(dir.filePath("printed.pdf")).simplified();
    // Finding the host name shows that the definition was printed at all. Without that, the
    // missing password would prove nothing.
    EXPECT_TRUE(text.contains("remote.example")) << S(text);
    EXPECT_TRUE(text.contains(c.Masked)) << S(text);
    EXPECT_FALSE(text.contains(secret)) << S(text);
  }
}

// The create-from-table dialogs through small subclasses: at least one
// column stays checked, the selection commands, the view's field list and
// trigger pages, the procedure kinds and OK, and the show routines with the
// MySQL class factory.

#include "frames/BaseCreateProcFromTableF.h"
#include "frames/BaseCreateViewFromTableF.h"

#include "appcore/MyClassFactory.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include "tests/support/Screenshots.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include "foundation/forms/FormPlacement.h"

#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A view dialog over named columns that records its generated texts.
class TestedView : public TfmBaseViewFromTable {
public:
  QStringList Generated;
  // Every AddField call gets the same second argument, the index of the last column: 2 for the
  // three names used below.
  void AddColumns(const QStringList &Names) {
    for (const QString &name : Names) {
      auto *field = new TMetaField;
      field->SetName(name);
      // The vector takes ownership before AddField sees the raw pointer, so the field outlives the
      // call.
      FFields.emplace_back(field);
      AddField(field, int(Names.size()) - 1);
    }
    FLoaded = true;
  }
  using TfmBaseViewFromTable::SetFieldsChecked;

protected:
  void GenerateBeforeDeleteText() override { Generated << QStringLiteral("delete"); }
  void GenerateBeforeInsertText() override { Generated << QStringLiteral("insert"); }
  void GenerateBeforeUpdateText() override { Generated << QStringLiteral("update"); }
  void GenerateViewText() override { Generated << QStringLiteral("view:") + GetFieldList(); }

private:
  // Owns the fields. As a member of the derived class it is destroyed before the base class
  // destructor runs.
  std::vector<std::unique_ptr<TMetaField>> FFields;
};

class TestedProcs : public TfmBaseProcFromTable {
protected:
  // The generators do nothing, so tests on this class depend only on check boxes, pages, splitters
  // and text they set themselves.
  void GenerateDeleteText() override {}
  void GenerateInsertText() override {}
  void GenerateSelectText() override {}
  void GenerateUpdateText() override {}
};

// Creating its procedure fails at a place of the update text.
class FailingProcs : public TestedProcs {
protected:
  bool CreateDerivedObject(TMetaNamedItem *) override {
    throw EDerivedTextError(QStringLiteral("Unknown column 'x'"), 2, 7);
  }
  QString GetDerivedKindName() override { return QStringLiteral("procedure"); }
};

TEST(CreateFromTable, AtLeastTheFocusedColumnStaysChecked) {
  auto *dialog = CreateForm<TestedView>();
  dialog->AddColumns({"a", "b", "c"});
  QTreeWidget *list = dialog->tlFields();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"a", "b", "c"}));
  // The commands below spare the current item, so b must be focused before Unselect All for it to
  // be the one left checked.
  list->setCurrentItem(list->topLevelItem(1));
  dialog->aUnselectAll()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), QStringList{"b"});
  // the last checked one cannot be unchecked
  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), QStringList{"b"});
  // Only b is checked here. Inverting checks a and c and would uncheck b, but the focused column
  // is kept, so all three end up checked.
  dialog->aInvertSelection()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"a", "b", "c"}))
      << "inverting keeps the focused column";
  // This leaves a and b checked. Inverting then drops a, adds c and keeps the focused b, which
  // gives b and c.
  list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  dialog->aInvertSelection()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"b", "c"}));
  dialog->aSelectAll()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list).size(), 3);
  delete dialog;
}

TEST(CreateFromTable, TheViewFieldListAndTheTriggerPages) {
  auto *dialog = CreateForm<TestedView>();
  dialog->AddColumns({"a", "b", "c"});
  QTreeWidget *list = dialog->tlFields();
  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  // Checked columns are joined by a comma and CRLF, each indented by four spaces, with no comma
  // after the last.
  EXPECT_EQ(dialog->GetFieldList(), QStringLiteral("    a,\r\n    c"));
  EXPECT_EQ(dialog->Generated.last(), QStringLiteral("view:    a,\r\n    c"));
  EXPECT_FALSE(dialog->tsInsert()->TabVisible());
  dialog->Generated.clear();
  dialog->chBeforeUpdate()->setChecked(true);
  EXPECT_TRUE(dialog->tsUpdate()->TabVisible());
  // Ticking a trigger kind generates that kind's text alone; the view text is not made again.
  EXPECT_EQ(dialog->Generated, QStringList{"update"});
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled()) << "no view name yet";
  dialog->Generated.clear();
  // A changed column set affects each text in use: the view comes first, then the update trigger.
  // Insert and delete are not ticked, so they are not generated.
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dialog->Generated, (QStringList{"view:    a,\r\n    b,\r\n    c", "update"}));
  dialog->Pages()->SetActivePage(dialog->tsUpdate());
  EXPECT_EQ(dialog->CurrentType(), vtUpdate);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(dialog, QStringLiteral("ViewFromTable")));
  delete dialog;
}

TEST(CreateFromTable, OkNeedsAProcedureKind) {
  auto *dialog = CreateForm<TestedProcs>();
  for (TProcType kind : {ptSelect, ptInsert, ptUpdate, ptDelete})
    dialog->chKind(kind)->setChecked(false);
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  EXPECT_FALSE(dialog->tsKind(ptInsert)->TabVisible());
  dialog->chKind(ptInsert)->setChecked(true);
  EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
  EXPECT_TRUE(dialog->tsKind(ptInsert)->TabVisible());
  delete dialog;
}

TEST(CreateFromTable, TheSqlPanesKeepTheirShareOfThePage) {
  // The dialog is shown at a fixed size and the events are run, so that the page and its panes
  // have real heights before a test measures them.
  auto open = [] {
    auto *dialog = CreateForm<TestedProcs>();
    dialog->resize(720, 520);
    dialog->show();
    dialog->SelectPage(dialog->tsKind(ptSelect));
    QCoreApplication::processEvents();
    return dialog;
  };
  TestedProcs *first = open();
  // Shares another session stored; text that is no number keeps the design.
  first->FormStorage()->SetStoredValue(QStringLiteral("SelectSplRatio"), 0.25);
  first->FormStorage()->SetStoredValue(QStringLiteral("InsertSplRatio"), QStringLiteral("abc"));
  // The stored values must be set before this call, and the second dialog opened after it, as the
  // shares travel between dialogs only through the settings.
  first->Free(); // stores the settings as the program's dialogs do
  TestedProcs *second = open();
  EXPECT_DOUBLE_EQ(second->SplitRatio(ptSelect), 0.25);
  // A share of 0.25 means a quarter of the page height; two pixels are allowed for rounding and
  // the handle.
  EXPECT_NEAR(second->frmKind(ptSelect)->height(), second->tsKind(ptSelect)->height() / 4, 2);
  // Zero stands for no usable stored share, which is what the text "abc" comes to.
  EXPECT_EQ(second->SplitRatio(ptInsert), 0);
  // A moved splitter keeps its new share for the next time.
  QSplitter *split = second->spKind(ptSelect);
  // The first pane gets 100 pixels and the second the rest without the handle. QSplitter emits
  // splitterMoved only for moves by the user, not for setSizes, so the signal is sent by hand.
  split->setSizes({100, split->height() - 100 - split->handleWidth()});
  Q_EMIT split->splitterMoved(100, 1);
  const double moved = second->SplitRatio(ptSelect);
  EXPECT_GT(moved, 0.5);
  second->Free();
  TestedProcs *third = open();
  EXPECT_DOUBLE_EQ(third->SplitRatio(ptSelect), moved);
  third->Free();
}

TEST(CreateFromTable, AnErrorAtALineOfTheTextMarksIt) {
  struct Case {
    // A function per case, so that each throws its own exception type. The position depends on
    // that type as well as on the message.
    std::function<void()> Raise;
    bool Positioned;
    int Line, Col;
  } cases[] = {
      {[] { throw EDerivedTextError(QStringLiteral("bad"), 3, 5); }, true, 3, 5},
      {[] { throw EDatabaseError(QStringLiteral("You have an error near 'x' at line 2")); }, true,
       2, 1},
      {[] { throw EDatabaseError(QStringLiteral("Table 't' already exists")); }, false, 0, 0},
      {[] { throw Exception(QStringLiteral("at line 4")); }, false, 0, 0},
  };
  for (const Case &c : cases) {
    // Both start at zero, so a case without a position also shows that nothing was written to
    // them.
    int line = 0, col = 0;
    try {
      c.Raise();
    } catch (const Exception &e) {
      EXPECT_EQ(DerivedTextErrorPos(e, line, col), c.Positioned) << e.Message().toStdString();
    }
    EXPECT_EQ(line, c.Line);
    EXPECT_EQ(col, c.Col);
  }
}

TEST(CreateFromTable, AFailedCreationShowsAndMarksThePlaceInItsText) {
  auto *dialog = CreateForm<FailingProcs>();
  dialog->show();
  dialog->SelectPage(dialog->tsKind(ptUpdate));
  dialog->frmKind(ptUpdate)->SetText(QStringLiteral("UPDATE t\nSET x = 1\nWHERE a = 1"));
  QList<TMessageFormModel> shown;
  // The hook records each message and closes the box from a timer, so no user is needed. With the
  // box as the timer's context, nothing fires once the box is gone.
  SetDialogRunHook([&shown](QDialog *box) {
    if (auto *form = qobject_cast<TMessageForm *>(box))
      shown << form->Model();
    QTimer::singleShot(0, box, [box] { box->done(mrOk); });
  });
  dialog->OkCancel()->buOK()->click();
  // The hook refers to the local list, so it must be removed before the test returns.
  SetDialogRunHook(nullptr);
  EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].Message, QStringLiteral("Error occured in procedure"));
  EXPECT_EQ(shown[0].Details, QStringLiteral("Unknown column 'x'\r\n\r\nLine: 2\r\nCol: 7"));
  TSQLUniMemo *memo = dialog->frmKind(ptUpdate)->smmEdit();
  EXPECT_EQ(memo->ErrorLine(), 1);
  EXPECT_EQ(memo->CaretPos(), memo->PosOfLine(1) + 6);
  dialog->Free();
}

TEST(CreateFromTable, TheMySqlFactoryGivesNoDialog) {
  TMyClassFactory factory;
  // The factory lives on the stack and is registered by pointer, so it has to be unregistered
  // before the test ends.
  SetClassFactory(&factory);
  EXPECT_FALSE(ShowViewFromTableDialog(nullptr, QStringLiteral("t")));
  EXPECT_FALSE(ShowProcsFromTableDialog(nullptr, QStringLiteral("t")));
  SetClassFactory(nullptr);
}

} // namespace

// The designer and the query builder in the running program, with the
// object editors' dialogs they open: a table drawn in the designer and its
// foreign key reach the server as drawn, Create View opens the view editor,
// and the designer's print setup is the program's dialog.

#include "tests/app/ProgramFixture.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "editor/Qsci.h"
#include "explorer/ExplorerNode.h"
#include "frames/controls/krDualList.h"
#include "foundation/forms/krDialogs.h"
#include "shell/OkCancelFr.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/CreateTableF.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/VViewF.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportPreview.h"
#include "reports/BasePrintOptionsF.h"
#include "sqlwindows/BaseVDBDF.h"
#include "sqlwindows/CompileF.h"
#include "sqlwindows/vDBDPrintPreview.h"
#include "sqlwindows/MySQLBuilderF.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/sqlwindows/VDBDTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/ButtonRow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

QStringList FolderNames(TTreeListNode *folder) {
  QStringList names;
  for (int i = 0; i < folder->Count(); ++i)
    names << folder->Items(i)->Text();
  return names;
}

// A cell of the new-table grid typed into as the user types.
void TypeIntoGrid(TCreateTableGrid *grid, int row, int column, const QString &text) {
  grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(row), column));
  QTest::keyClick(grid, text.at(0).toLatin1());
  if (QWidget *editor = grid->indexWidget(grid->currentIndex()))
    QTest::keyClicks(editor, text.mid(1));
  grid->CloseEditor();
}

// The designer opened by its command on a database registered and connected
// under that alias; null when it did not open.
TfmBaseVDBD *OpenDesigner(TfmMain *main, const QString &alias, tessaly::test::MySqlServer &sandbox,
                          tessaly::test::ScratchDatabase &scratch) {
  TMyDatabase *db = RegisterConnected(alias, sandbox, scratch);
  if (!db)
    return nullptr;
  MainEntryPoints().OpenToolWindow(6, db, true);
  QCoreApplication::processEvents();
  QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
  return sub ? qobject_cast<TfmBaseVDBD *>(sub->widget()) : nullptr;
}

// Answers a window's print dialogs as they come: the print setup (its Port
// line noted; OK, or Choose printer once when Choose is set), a print dialog
// of the program's printer (the file it offers noted; Type typed when set),
// the window's print preview (Print pressed once, then closed) and any other
// dialog (its class noted; closed).
class TPrintDialogsAnswer {
public:
  // PreviewPrint gives the Print button of the window's preview when the
  // modal widget is that preview, else null.
  TPrintDialogsAnswer(QPrinter *printer, std::function<QToolButton *(QWidget *)> previewPrint)
      : FPrinter(printer), FPreviewPrint(std::move(previewPrint)) {
    FTimer.setInterval(20);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
    FTimer.start();
  }
  QString Type;
  QStringList Ports, Offered, Seen;
  bool Choose = false;
  void Stop() { FTimer.stop(); }

private:
  void Answer() {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
      auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      if (!printers || !name || dialog->printer() != FPrinter) {
        Seen << QStringLiteral("a print dialog without its printer list");
        dialog->reject();
        return;
      }
      if (printers->currentIndex() != printers->count() - 1)
        printers->setCurrentIndex(printers->count() - 1);
      Offered << QFileInfo(name->text()).fileName();
      if (!Type.isEmpty())
        name->setText(Type);
      dialog->accept();
    } else if (auto *setup = qobject_cast<BasePrintOptionsF::TfmBasePrintOptions *>(modal)) {
      if (!Choose) {
        Ports << setup->findChild<QLabel *>(QStringLiteral("laPort"))->text();
        setup->buOK()->click();
        return;
      }
      Choose = false;
      QPushButton *button = setup->findChild<QPushButton *>(QStringLiteral("buChoose"));
      QMetaObject::invokeMethod(
          button, [button] { button->click(); }, Qt::QueuedConnection);
    } else if (QToolButton *print = modal ? FPreviewPrint(modal) : nullptr) {
      if (FPrinted) {
        static_cast<QDialog *>(modal)->reject();
        return;
      }
      FPrinted = true;
      QMetaObject::invokeMethod(
          print, [print] { print->click(); }, Qt::QueuedConnection);
    } else if (auto *other = qobject_cast<QDialog *>(modal)) {
      Seen << QString::fromLatin1(other->metaObject()->className());
      other->reject();
    }
  }
  QPrinter *FPrinter;
  std::function<QToolButton *(QWidget *)> FPreviewPrint;
  bool FPrinted = false;
  QTimer FTimer;
};

// A report printed into a file of the user's through the report preview's
// Print (the dialogs answered by Answer, which types the file).
void PrintReportInto(TPrintDialogsAnswer &answer, const QString &file) {
  TReport report;
  AddMemo(AddBand(report.AddPage(), bkReportTitle, 0, 40), QStringLiteral("Title of the report"), 0,
          0, 400, 36);
  ASSERT_TRUE(report.PrepareReport());
  TReportPreview preview;
  preview.SetReport(&report);
  preview.show();
  answer.Type = file;
  preview.aPrint()->trigger();
  preview.close();
  ASSERT_TRUE(PdfText(file).contains(QStringLiteral("Title of the report")));
}

} // namespace

// A table drawn in the designer: the Create Table tool opens the program's
// create-table dialog where the page is clicked, the relation tool draws its
// foreign key to a table of the diagram in the foreign-key dialog, and the
// server has the table exactly as drawn.
TEST_F(EntryPoints, ATableDrawnInTheDesignerIsCreatedOnTheServerAsDrawn) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40)) "
                         "ENGINE=InnoDB"),
            QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("drawn"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    MainEntryPoints().OpenToolWindow(6, db, true);
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto *w = qobject_cast<TfmBaseVDBD *>(sub->widget());
    ASSERT_NE(w, nullptr);
    sub->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(40, 40)).size(), 1);
    QStringList dialogs;
    SetDialogRunHook([&](QDialog *dialog) {
      dialogs << QString::fromLatin1(dialog->metaObject()->className());
      QTimer::singleShot(0, dialog, [dialog] {
        if (auto *create = qobject_cast<TfmCreateTableM *>(dialog)) {
          TCreateTableFm *f = create->CreateTableFm();
          f->frmTableProp()->edTable()->setText(QStringLiteral("rentals"));
          TCreateTableGrid *grid = f->tlField();
          TypeIntoGrid(grid, grid->Count() - 1, TCreateTableGrid::colName, QStringLiteral("id"));
          TypeIntoGrid(grid, grid->Count() - 1, TCreateTableGrid::colName,
                       QStringLiteral("customer_id"));
          TypeIntoGrid(grid, grid->Count() - 1, TCreateTableGrid::colName, QStringLiteral("note"));
          grid->Items(2)->SetTexts(TCreateTableGrid::colType, QStringLiteral("VARCHAR"));
          grid->Items(2)->SetTexts(TCreateTableGrid::colSize, QStringLiteral("60"));
          f->ToggleKeyMark(grid->Items(0));
          create->frmOkCancel()->buOK()->click();
        } else if (auto *key = qobject_cast<TfmAddForeignKey *>(dialog)) {
          key->frmOkCancel()->buOK()->click();
        } else if (qobject_cast<TfmCompile *>(dialog)) {
          // The statement as the compile window shows it, run.
          dialog->done(mrOk);
        } else {
          dialog->done(mrCancel);
        }
      });
    });
    w->Action(QStringLiteral("aCreateTable"))->trigger();
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint(500, 60)));
    QElapsedTimer wait;
    wait.start();
    TvDBDCustomModelPage *page = w->dm()->CurrentPage();
    while (!w->dm()->TableByName(page, QStringLiteral("rentals")) && wait.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    TvDBDTable *rentals = w->dm()->TableByName(page, QStringLiteral("rentals"));
    ASSERT_NE(rentals, nullptr) << dialogs.join(',').toStdString();
    EXPECT_TRUE(rentals->Selected());
    // The key from the customer's id to the rental's customer_id.
    TvDBDTable *customers = w->dm()->TableByName(page, QStringLiteral("customers"));
    w->Action(QStringLiteral("aCreateRelation"))->trigger();
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      LineOf(w, customers, QStringLiteral("id")));
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      LineOf(w, rentals, QStringLiteral("customer_id")));
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    EXPECT_EQ(dialogs,
              QStringList({"TfmCreateTableM", "TfmCompile", "TfmAddForeignKey", "TfmCompile"}));
    const QString ddl = tessaly::test::ClientQuery(sandbox, scratch.Name(),
                                                   QStringLiteral("SHOW CREATE TABLE rentals"));
    for (const char *part :
         {"`id` int(11) NOT NULL", "`customer_id` int(11)", "`note` varchar(60)",
          "PRIMARY KEY (`id`)", "FOREIGN KEY (`customer_id`) REFERENCES `customers` (`id`)"})
      EXPECT_TRUE(ddl.contains(QString::fromLatin1(part))) << part << "\n" << ddl.toStdString();
    // The diagram draws the key as a relation between the two boxes.
    bool related = false;
    for (TvDBDRelation *r : w->dm()->Relations(page))
      related = related || (r->ParentTable() == customers && r->ChildTable() &&
                            r->ChildTable()->Name() == QStringLiteral("rentals"));
    EXPECT_TRUE(related);
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QStringLiteral("designer-drawn-table.png")));
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// The relation tools pick lines whose names hold a comma, a quote or a
// blank; the foreign key dialog and the virtual relation dialog get those
// very columns, and the key or relation made has them (a name with a comma
// came to the dialogs as two names, neither a column).
TEST_F(EntryPoints, TheDesignersRelationDialogsTakeColumnsWhoseNamesHoldCommas) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE p (id INT PRIMARY KEY, `k,1` INT UNIQUE) ENGINE=InnoDB;"
                         "CREATE TABLE c (id INT PRIMARY KEY, `r,1` INT, `s\"2 x` INT) "
                         "ENGINE=InnoDB"),
            QString());
  // what each relation dialog shows on its right, then OK
  QStringList shown;
  SetDialogRunHook([&shown](QDialog *dialog) {
    auto *key = qobject_cast<TfmAddForeignKey *>(dialog);
    const auto right = [](TExtraDualList *list) {
      QStringList names;
      for (int i = 0; i < list->RightListView()->Count(); ++i)
        names << list->RightListView()->Items(i)->Texts(0);
      return names.join(QStringLiteral(" | "));
    };
    if (key)
      shown << QStringLiteral("%1: [%2] -> %3 [%4]")
                   .arg(QLatin1String(key->metaObject()->className()), right(key->dlFields()),
                        key->cbForeignTable()->currentText(), right(key->dlForeignFields()));
    else if (!qobject_cast<TfmCompile *>(dialog))
      shown << QString::fromLatin1(dialog->metaObject()->className());
    QTimer::singleShot(0, dialog, [dialog, key] {
      if (key)
        key->frmOkCancel()->buOK()->click();
      else if (qobject_cast<TfmCompile *>(dialog))
        dialog->done(mrOk);
      else
        dialog->done(mrCancel);
    });
  });
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TfmBaseVDBD *w = OpenDesigner(main, QStringLiteral("commas"), sandbox, scratch);
    ASSERT_NE(w, nullptr);
    main->MdiArea()->activeSubWindow()->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->DropObjects({QStringLiteral("p"), QStringLiteral("c")}, QPoint(40, 40)).size(), 2);
    QCoreApplication::processEvents();
    TvDBDCustomModelPage *page = w->dm()->CurrentPage();
    TvDBDTable *parent = w->dm()->TableByName(page, QStringLiteral("p"));
    TvDBDTable *child = w->dm()->TableByName(page, QStringLiteral("c"));
    ASSERT_TRUE(parent && child);
    const auto click = [&](TvDBDTable *box, const char *column) {
      const QPoint at = LineOf(w, box, QString::fromUtf8(column));
      ASSERT_GE(at.y(), 0) << column;
      QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    // a virtual relation, then two pairs of columns through its Edit
    w->Action(QStringLiteral("aCreateVirtualRelation"))->trigger();
    click(parent, "k,1");
    click(child, "r,1");
    QCoreApplication::processEvents();
    const QList<TvDBDVirtualRelation *> virtuals = w->dm()->VirtualRelations(page);
    ASSERT_EQ(virtuals.size(), 1) << shown.join('\n').toStdString();
    EXPECT_EQ(virtuals[0]->ChildColumns(), QStringList{QStringLiteral("r,1")});
    EXPECT_EQ(virtuals[0]->ParentColumns(), QStringList{QStringLiteral("k,1")});
    virtuals[0]->Link(virtuals[0]->Name(), parent, child, {"r,1", "s\"2 x"}, {"k,1", "id"});
    QMenu *popup = w->BuildPopup(virtuals[0], QPoint());
    ASSERT_NE(popup, nullptr);
    QAction *edit = popup->findChild<QAction *>(QStringLiteral("pmiEditVirtualRelation"));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(virtuals[0]->ChildColumns(), QStringList({"r,1", "s\"2 x"}));
    EXPECT_EQ(virtuals[0]->ParentColumns(), QStringList({"k,1", "id"}));
    // a foreign key on the server
    w->Action(QStringLiteral("aCreateRelation"))->trigger();
    click(parent, "k,1");
    click(child, "s\"2 x");
    QCoreApplication::processEvents();
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
  SetDialogRunHook(nullptr);
  EXPECT_EQ(shown, QStringList({"TfmAddVirtualForeignKey: [r,1] -> p [k,1]",
                                "TfmAddVirtualForeignKey: [r,1 | s\"2 x] -> p [k,1 | id]",
                                "TfmAddForeignKey: [s\"2 x] -> p [k,1]"}))
      << shown.join('\n').toStdString();
  const QString ddl =
      tessaly::test::ClientQuery(sandbox, scratch.Name(), QStringLiteral("SHOW CREATE TABLE c"));
  EXPECT_TRUE(ddl.contains("FOREIGN KEY (`s\"2 x`) REFERENCES `p` (`k,1`)")) << ddl.toStdString();
}

// A table renamed in the editor that the designer's Edit Table opened keeps
// its box, its place and the line of the foreign key that refers to it,
// under the new name; the editor tells only the name the table has now.
TEST_F(EntryPoints, ATableRenamedInTheEditorTheDesignerOpenedKeepsItsBoxUnderTheNewName) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  for (const char *sql :
       {"CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB",
        "CREATE TABLE child (id INT PRIMARY KEY, p_id INT, CONSTRAINT fk_p FOREIGN KEY (p_id) "
        "REFERENCES parent (id)) ENGINE=InnoDB",
        "CREATE TABLE other (id INT PRIMARY KEY) ENGINE=InnoDB"})
    ASSERT_EQ(scratch.Exec(QString::fromLatin1(sql)), QString()) << sql;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TfmBaseVDBD *w = OpenDesigner(main, QStringLiteral("renamed"), sandbox, scratch);
    ASSERT_NE(w, nullptr);
    w->SetCloseWithoutQuestions(true);
    ASSERT_EQ(w->DropObjects({QStringLiteral("parent"), QStringLiteral("child"),
                              QStringLiteral("other")},
                             QPoint(40, 40))
                  .size(),
              3);
    TvDBDCustomModelPage *page = w->dm()->CurrentPage();
    SetDialogRunHook([](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [dialog] {
        dialog->done(qobject_cast<TfmCompile *>(dialog) ? mrOk : mrCancel);
      });
    });
    const auto editorOf = [&](const char *table) -> TfmTableView * {
      QMenu *menu = w->BuildPopup(w->dm()->TableByName(page, QString::fromUtf8(table)), QPoint());
      QAction *edit = menu ? menu->findChild<QAction *>(QStringLiteral("pmiEditObject")) : nullptr;
      if (!edit)
        return nullptr;
      edit->trigger();
      QCoreApplication::processEvents();
      QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
      return sub ? qobject_cast<TfmTableView *>(sub->widget()) : nullptr;
    };
    const auto renameIn = [&](TfmTableView *editor, const char *newName) {
      editor->TablePropFrame()->edTable()->setText(QString::fromUtf8(newName));
      editor->aCompile()->trigger();
      // The explorer tells the windows a moment later.
      QElapsedTimer wait;
      wait.start();
      while (!w->dm()->TableByName(page, QString::fromUtf8(newName)) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    TfmTableView *editor = editorOf("parent");
    ASSERT_NE(editor, nullptr);
    const QPoint place = w->dm()->TableByName(page, QStringLiteral("parent"))->BasePointL();
    renameIn(editor, "parent ren`ü");
    EXPECT_EQ(tessaly::test::ClientQuery(sandbox, scratch.Name(),
                                         QStringLiteral("SHOW TABLES LIKE 'parent%'"))
                  .trimmed(),
              QStringLiteral("parent ren`ü"));
    TvDBDTable *renamed = w->dm()->TableByName(page, QStringLiteral("parent ren`ü"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(w->dm()->TableByName(page, QStringLiteral("parent")), nullptr);
    EXPECT_EQ(renamed->BasePointL(), place);
    EXPECT_EQ(w->dm()->Tables(page).size(), 3);
    bool related = false;
    for (TvDBDRelation *r : w->dm()->Relations(page))
      related = related || (r->ParentTable() == renamed && r->ChildTable() &&
                            r->ChildTable()->Name() == QStringLiteral("child"));
    EXPECT_TRUE(related);

    // An editor turned to another table of the database before its rename
    // renames no box of the table it was opened for: that table still exists.
    TfmTableView *second = editorOf("other");
    ASSERT_NE(second, nullptr);
    second->SetObjectName(QStringLiteral("child"));
    second->TablePropFrame()->edTable()->setText(QStringLiteral("kid"));
    second->aCompile()->trigger();
    const auto listed = [w](const QString &name) {
      for (int i = 0; i < w->tlObjects()->Count(); ++i)
        if (w->tlObjects()->Items(i)->Text() == name)
          return true;
      return false;
    };
    QElapsedTimer wait;
    wait.start();
    while (!listed(QStringLiteral("kid")) && wait.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(listed(QStringLiteral("kid")));
    EXPECT_NE(w->dm()->TableByName(page, QStringLiteral("other")), nullptr);
    EXPECT_EQ(w->dm()->Tables(page).size(), 3);
    SetDialogRunHook(nullptr);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// The create-table dialog the designer's Create Table tool opens, and the
// column dialog its Insert Field opens, have their OK, Cancel and Help at
// the right of their bottom row, in that order, however wide they are made.
TEST_F(EntryPoints, TheNewTableDialogsButtonsStandAtTheRightOfItsBottomRow) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TfmBaseVDBD *w = OpenDesigner(main, QStringLiteral("buttons"), sandbox, scratch);
    ASSERT_NE(w, nullptr);
    QStringList seen;
    const auto look = [&seen](QDialog *dialog, TOkCancelFrame *row) {
      for (int width : {640, 900}) {
        dialog->resize(width, dialog->height());
        QCoreApplication::processEvents();
        seen << QStringLiteral("%1 %2: %3")
                    .arg(QString::fromLatin1(dialog->metaObject()->className()))
                    .arg(width)
                    .arg(tessaly::test::ButtonRowPlace(dialog, row));
        if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
          dialog->grab().save(QDir(dir).filePath(
              QStringLiteral("%1-%2.png").arg(dialog->metaObject()->className()).arg(width)));
      }
    };
    SetDialogRunHook([&](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [&, dialog] {
        if (auto *column = qobject_cast<TfmAddColumn *>(dialog)) {
          look(column, column->frmOkCancel());
          column->frmOkCancel()->buCancel()->click();
        } else if (auto *create = qobject_cast<TfmCreateTableM *>(dialog)) {
          look(create, create->frmOkCancel());
          // Insert Field on the Fields page opens the column dialog
          create->CreateTableFm()->pcTableInfo()->SetActivePageIndex(1);
          QCoreApplication::processEvents();
          QTest::keyClick(create->CreateTableFm()->tlField(), Qt::Key_Insert, Qt::ControlModifier);
          create->frmOkCancel()->buCancel()->click();
        } else {
          // "Save changes?" of the column dialog's Cancel: No
          dialog->done(qobject_cast<TMessageForm *>(dialog) ? mrNo : mrCancel);
        }
      });
    });
    w->Action(QStringLiteral("aCreateTable"))->trigger();
    QTest::mouseClick(w->Main()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->Main()->Scale()->LP2DP(QPoint(300, 60)));
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    const QString place = QStringLiteral(": at the right, in order, below the rest");
    EXPECT_EQ(seen.join('\n').toStdString(),
              QStringList({"TfmCreateTableM 640" + place, "TfmCreateTableM 900" + place,
                           "TfmAddColumn 640" + place, "TfmAddColumn 900" + place})
                  .join('\n')
                  .toStdString());
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// The query builder's Create View opens the view editor of the window's
// database with the next free default name and the builder's query; saved
// there, the view is on the server and in the explorer.
TEST_F(EntryPoints, CreateViewInTheQueryBuilderOpensTheViewEditor) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE items (id INT PRIMARY KEY, title VARCHAR(40))"), QString());
  ASSERT_EQ(scratch.Exec("CREATE VIEW new_view1 AS SELECT 1 AS one"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("views"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // The explorer shows the database's views.
    TfmBaseDBExplorer *explorer = nullptr;
    for (QWidget *widget : QApplication::allWidgets())
      if (auto *e = qobject_cast<TfmBaseDBExplorer *>(widget))
        explorer = e;
    ASSERT_NE(explorer, nullptr);
    explorer->AddRegisteredDatabase(db);
    QCoreApplication::processEvents();
    explorer->RefreshDatabaseNode(db, true, true, false, true);
    QCoreApplication::processEvents();
    TTreeListNode *views = explorer->GetObjectRootNode(explorer->MainTree(), db, 30, QString());
    ASSERT_NE(views, nullptr);
    views->SetExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(FolderNames(views), QStringList{QStringLiteral("new_view1")});
    MainEntryPoints().OpenToolWindow(2, db, true);
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto *w = qobject_cast<TfmMySQLBuilder *>(sub->widget());
    ASSERT_NE(w, nullptr);
    w->QueryBuilderFrame()->AddTables({QStringLiteral("items")}, 40, 30);
    const QString query = w->QueryBuilderFrame()->SQL().trimmed();
    QAction *view = w->Action(QStringLiteral("aCreateView"));
    ASSERT_TRUE(view->isEnabled());
    view->trigger();
    QCoreApplication::processEvents();
    TfmViewView *editor = nullptr;
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      if (auto *e = qobject_cast<TfmViewView *>(s->widget()))
        editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edView()->text(), QStringLiteral("new_view2"));
    QStringList texts;
    for (QsciScintilla *text : editor->findChildren<QsciScintilla *>())
      texts << text->text().trimmed();
    EXPECT_TRUE(texts.contains(query)) << texts.join(QStringLiteral(" | ")).toStdString();
    // Saved: the compile window shows the statement, and OK runs it.
    QString compiled;
    SetDialogRunHook([&](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [&, dialog] {
        if (auto *compile = qobject_cast<TfmCompile *>(dialog)) {
          if (auto *sql = compile->findChild<QsciScintilla *>())
            compiled = sql->text();
          dialog->done(mrOk);
        } else {
          dialog->done(mrCancel);
        }
      });
    });
    editor->aCompile()->trigger();
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    EXPECT_TRUE(compiled.contains(QStringLiteral("VIEW `new_view2` AS SELECT")))
        << compiled.toStdString();
    const QString created = tessaly::test::ClientQuery(
        sandbox, scratch.Name(),
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                       "DATABASE() ORDER BY 1"));
    EXPECT_EQ(created.trimmed(), QStringLiteral("new_view1\nnew_view2"));
    EXPECT_EQ(FolderNames(views), QStringList({"new_view1", "new_view2"}));
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      if (auto *child = qobject_cast<TfmBaseDBDependTool *>(s->widget()))
        child->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// The designer's Print Setup is the program's print setup dialog: the
// header typed there is the current page's and the model's.
TEST_F(EntryPoints, TheDesignersPrintSetupIsTheProgramsDialog) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->show();
    TfmBaseVDBD *w = OpenDesigner(main, QStringLiteral("prn"), sandbox, scratch);
    ASSERT_NE(w, nullptr);
    QAction *setup = w->Action(QStringLiteral("aPrintSetup"));
    ASSERT_TRUE(setup->isEnabled());
    QString seen;
    QTimer::singleShot(0, [&] {
      auto *dialog =
          qobject_cast<BasePrintOptionsF::TfmBasePrintOptions *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      seen = dialog->mmPageFooter()->toPlainText();
      dialog->mmPageHeader()->setPlainText(QStringLiteral("Diagram of #DATE"));
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("designer-print-setup.png")));
      dialog->buOK()->click();
    });
    setup->trigger();
    EXPECT_EQ(seen, QStringLiteral("Page #PAGE of #PCOUNT"));
    auto *page = qobject_cast<TvDBDModelPage *>(w->dm()->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PrintOptions().TopColText, QStringLiteral("Diagram of #DATE"));
    EXPECT_EQ(w->dm()->PrintOptions().TopColText, QStringLiteral("Diagram of #DATE"));
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// Print in the designer prints on the program's printer: with no file
// named for it yet, the print dialog on that printer names one after the
// setup; a file chosen with "Choose printer" in the setup is the one
// printed to, and the setup shows it.
TEST_F(EntryPoints, TheDesignersPrintGoesToThePrinterChosenForIt) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40))"),
            QString());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPrinter *program = BasePrintOptionsF::ProgramPrinter();
  program->setOutputFormat(QPrinter::PdfFormat);
  program->setOutputFileName(QString());
  StartProgram([&](TfmMain *main) {
    main->show();
    TfmBaseVDBD *w = OpenDesigner(main, QStringLiteral("prn"), sandbox, scratch);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(40, 40)).size(), 1);
    // The dialogs as they come: the setup (its printer labels noted; Choose
    // printer pressed first when chooseFirst is set) and the print dialog
    // (writing to the file asked for).
    QStringList seen;
    QString target;
    bool chooseFirst = false;
    bool answering = false;
    std::function<void()> answer = [&] {
      if (!answering)
        return;
      QWidget *modal = QApplication::activeModalWidget();
      if (auto *choose = qobject_cast<QPrintDialog *>(modal)) {
        auto *printers = choose->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = choose->findChild<QLineEdit *>(QStringLiteral("filename"));
        seen << QStringLiteral("print dialog");
        if (!printers || !name || choose->printer() != program) {
          choose->reject();
          return;
        }
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(target);
        choose->accept();
      } else if (auto *setup = qobject_cast<BasePrintOptionsF::TfmBasePrintOptions *>(modal);
                 setup && !setup->findChild<QPrintDialog *>()) {
        seen << setup->laPrinterName()->text() + QLatin1Char('|') +
                    setup->findChild<QLabel *>(QStringLiteral("laPort"))->text();
        QTimer::singleShot(0, answer);
        if (chooseFirst) {
          chooseFirst = false;
          setup->findChild<QPushButton *>(QStringLiteral("buChoose"))->click();
        } else {
          setup->buOK()->click();
        }
        return;
      } else if (modal && !qobject_cast<BasePrintOptionsF::TfmBasePrintOptions *>(modal)) {
        seen << QString::fromLatin1(modal->metaObject()->className());
        if (auto *d = qobject_cast<QDialog *>(modal))
          d->reject();
      }
      QTimer::singleShot(20, answer);
    };
    const auto print = [&] {
      answering = true;
      QTimer::singleShot(0, answer);
      w->Action(QStringLiteral("aPrintDiagram"))->trigger();
      answering = false;
    };
    const auto pdfText = [](const QString &file) {
      QProcess p;
      p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
      EXPECT_TRUE(p.waitForFinished(60000));
      return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString pdf = QStringLiteral("Name: Print to File (PDF)|Port: ");
    // Nothing chosen yet: the print dialog after the setup.
    target = dir.filePath(QStringLiteral("first.pdf"));
    print();
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(),
              (pdf + QStringLiteral("\nprint dialog")).toStdString());
    EXPECT_TRUE(pdfText(target).contains(QStringLiteral("customers")));
    // Another file chosen in the setup: printed to without asking again.
    seen.clear();
    const QString first = target;
    target = dir.filePath(QStringLiteral("chosen.pdf"));
    chooseFirst = true;
    print();
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(),
              QStringList({pdf + first, QStringLiteral("print dialog"), pdf + target})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_TRUE(pdfText(target).contains(QStringLiteral("customers")));
    program->setOutputFileName(QString());
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// A report printed into a file, then Print in the designer: the setup's
// Port line shows the diagram's own file and the diagram goes there; the
// report's PDF stays the report's. The setup showed the report's file, and
// Print wrote the diagram over it. Without a file of its own yet the
// diagram is offered one named after it beside the report, in the print
// dialog; the file chosen in its print setup, or the one its last print
// went into, is printed into without asking.
TEST_F(EntryPoints, TheDesignersPrintKeepsTheFileOfAReportPrintedBefore) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40))"),
            QString());
  QPrinter *program = BasePrintOptionsF::ProgramPrinter();
  struct Case {
    const char *name;
    const char *savedAs;       // the diagram's file, or untitled
    const char *chosenInSetup; // Choose printer in Print Setup before
    const char *printedBefore; // a Print of the diagram before the report's
    bool preview;              // Print in the preview, rather than the window's Print
    const char *printedInto;
    bool asked; // a print dialog (the setup's shows the printer only)
  } cases[] = {
      {"nothing chosen, untitled", nullptr, nullptr, nullptr, false, "Visual Database Diagram.pdf",
       true},
      {"nothing chosen, saved", "rentals.myd", nullptr, nullptr, false, "rentals.pdf", true},
      {"chosen in the print setup", nullptr, "chosen.pdf", nullptr, false, "chosen.pdf", false},
      {"printed before", nullptr, nullptr, "last.pdf", false, "last.pdf", false},
      {"the preview, nothing chosen", nullptr, nullptr, nullptr, true,
       "Visual Database Diagram.pdf", true},
      {"the preview, printed before", nullptr, nullptr, "last.pdf", true, "last.pdf", true},
  };
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("dzfile"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      QTemporaryDir dir;
      program->setOutputFormat(QPrinter::PdfFormat);
      program->setOutputFileName(QString());
      MainEntryPoints().OpenToolWindow(6, db, true);
      QCoreApplication::processEvents();
      QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      auto *w = qobject_cast<TfmBaseVDBD *>(sub->widget());
      ASSERT_NE(w, nullptr);
      ASSERT_EQ(w->DropObjects({QStringLiteral("customers")}, QPoint(40, 40)).size(), 1);
      if (c.savedAs) {
        ASSERT_TRUE(w->SaveDiagramTo(dir.filePath(QLatin1String(c.savedAs))));
      }
      TPrintDialogsAnswer answer(program, [](QWidget *modal) {
        auto *preview = qobject_cast<TfPrintPreview *>(modal);
        return preview ? preview->bPrint() : nullptr;
      });
      if (c.chosenInSetup) {
        answer.Type = dir.filePath(QLatin1String(c.chosenInSetup));
        answer.Choose = true;
        w->Action(QStringLiteral("aPrintSetup"))->trigger();
      }
      if (c.printedBefore) {
        answer.Type = dir.filePath(QLatin1String(c.printedBefore));
        w->Action(QStringLiteral("aPrintDiagram"))->trigger();
        ASSERT_TRUE(PdfText(answer.Type).contains(QStringLiteral("customers")));
        QFile::remove(answer.Type);
      }
      const QString reportFile = dir.filePath(QStringLiteral("report.pdf"));
      PrintReportInto(answer, reportFile);
      if (HasFatalFailure())
        return;
      // Print in the designer, the file as the dialogs offer it.
      answer.Ports.clear();
      answer.Offered.clear();
      answer.Type.clear();
      w->Action(QLatin1String(c.preview ? "aPrintPreview" : "aPrintDiagram"))->trigger();
      answer.Stop();
      const QString into = dir.filePath(QLatin1String(c.printedInto));
      EXPECT_EQ(answer.Seen.join(u'|').toStdString(), "");
      EXPECT_EQ(answer.Ports.join(u'|').toStdString(),
                c.preview ? "" : ("Port: " + into).toStdString());
      EXPECT_EQ(answer.Offered.join(u'|').toStdString(), c.asked ? c.printedInto : "");
      const QString kept = PdfText(reportFile);
      EXPECT_TRUE(kept.contains(QStringLiteral("Title of the report"))) << kept.toStdString();
      EXPECT_FALSE(kept.contains(QStringLiteral("customers"))) << kept.toStdString();
      EXPECT_TRUE(PdfText(into).contains(QStringLiteral("customers")));
      w->SetCloseWithoutQuestions(true);
      sub->close();
      QCoreApplication::processEvents();
    }
    program->setOutputFileName(QString());
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// The query builder's Print setup is the program's print setup dialog, as
// the builder offers it (no print layout, no selected objects only), with
// the dialog's defaults: the header's alignment and the pages to print
// confirmed there are the window's, and open the dialog again as they were
// left; the preview's Print options opens the same dialog.
TEST_F(EntryPoints, TheQueryBuildersPrintSetupIsTheProgramsDialog) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40))"),
            QString());
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("qbprn"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    MainEntryPoints().OpenToolWindow(2, db, true);
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto *w = qobject_cast<TfmMySQLBuilder *>(sub->widget());
    ASSERT_NE(w, nullptr);
    w->QueryBuilderFrame()->AddTables({QStringLiteral("customers")}, 40, 30);
    QStringList seen;
    // Notes what the dialog shows, then, when asked, fills it in.
    auto answer = [&](bool fill) {
      QTimer::singleShot(0, [&, fill] {
        auto *dialog = qobject_cast<BasePrintOptionsF::TfmBasePrintOptions *>(
            QApplication::activeModalWidget());
        if (!dialog) {
          seen << QStringLiteral("no print setup");
          if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
          return;
        }
        seen << QStringLiteral(
                    "layout %1, selected only %2, header %3, right %4, pages %5-%6, footer %7, "
                    "borders %8")
                    .arg(dialog->gbLayout()->isVisibleTo(dialog))
                    .arg(dialog->chSelOnly()->isVisibleTo(dialog))
                    .arg(dialog->mmPageHeader()->toPlainText())
                    .arg(dialog->HeaderAlign(2)->isChecked())
                    .arg(dialog->raPages()->isChecked() ? dialog->edPageFrom()->value() : 0)
                    .arg(dialog->raPages()->isChecked() ? dialog->edPageTo()->value() : 0)
                    .arg(dialog->mmPageFooter()->toPlainText())
                    .arg(dialog->findChild<QCheckBox *>(QStringLiteral("chShowBounds"))
                             ->isChecked());
        if (fill) {
          dialog->mmPageHeader()->setPlainText(QStringLiteral("Top #PAGE"));
          dialog->HeaderAlign(2)->click();
          dialog->raPages()->click();
          dialog->edPageFrom()->setValue(2);
          dialog->edPageTo()->setValue(3);
          if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
            dialog->grab().save(
                QDir(dir).filePath(QStringLiteral("query-builder-print-setup.png")));
        }
        dialog->buOK()->click();
      });
    };
    QAction *setup = w->Action(QStringLiteral("aPrintSetup"));
    ASSERT_TRUE(setup->isEnabled());
    answer(true);
    setup->trigger();
    EXPECT_EQ(w->PrintOptions()->TopColText, QStringLiteral("Top #PAGE"));
    EXPECT_EQ(w->PrintOptions()->TopColAlign, int(Qt::AlignRight));
    EXPECT_FALSE(w->PrintOptions()->PrintAllPages);
    EXPECT_EQ(w->PrintOptions()->PageFrom, 2);
    EXPECT_EQ(w->PrintOptions()->PageTo, 3);
    answer(false);
    setup->trigger();
    // From the preview's own button.
    QTimer::singleShot(0, [&] {
      QWidget *preview = QApplication::activeModalWidget();
      if (!preview || preview->objectName() != QLatin1String("fmQBPrintPreview")) {
        seen << QStringLiteral("no preview");
        return;
      }
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        preview->grab().save(QDir(dir).filePath(QStringLiteral("query-builder-print-preview.png")));
      answer(false);
      if (auto *button = preview->findChild<QToolButton *>(QStringLiteral("bPrintSetup")))
        button->click();
      static_cast<QDialog *>(preview)->reject();
    });
    w->Action(QStringLiteral("aPrintPreview"))->trigger();
    // A new window prints with page borders and the page number below.
    const QString filled = QStringLiteral("layout 0, selected only 0, header Top #PAGE, right 1, "
                                          "pages 2-3, footer Page #PAGE of #PCOUNT, borders 1");
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(),
              QStringList({QStringLiteral("layout 0, selected only 0, header , right 0, pages 0-0, "
                                          "footer Page #PAGE of #PCOUNT, borders 1"),
                           filled, filled})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    w->SetCloseWithoutQuestions(true);
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

// A report printed into a file, then Print in the query builder's preview:
// the print dialog offers the diagram's own file, and the report's PDF
// stays the report's. The dialog offered the report's file, and pressing
// Print wrote the diagram over it. With nothing chosen for the diagram yet
// it offers a file named after it beside the report; with the file chosen
// in the builder's print setup it offers that one.
TEST_F(EntryPoints, TheQueryBuildersPrintKeepsTheFileOfAReportPrintedBefore) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40))"),
            QString());
  QPrinter *program = BasePrintOptionsF::ProgramPrinter();
  struct Case {
    const char *name;
    const char *chosenInSetup;
    const char *offered;
  } cases[] = {{"nothing chosen", nullptr, "Query Builder.pdf"},
               {"chosen in the print setup", "diagram.pdf", "diagram.pdf"}};
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("qbfile"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      QTemporaryDir dir;
      MainEntryPoints().OpenToolWindow(2, db, true);
      QCoreApplication::processEvents();
      QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      auto *w = qobject_cast<TfmMySQLBuilder *>(sub->widget());
      ASSERT_NE(w, nullptr);
      w->QueryBuilderFrame()->AddTables({QStringLiteral("customers")}, 40, 30);
      TPrintDialogsAnswer answer(program, [](QWidget *modal) {
        return modal->objectName() == QLatin1String("fmQBPrintPreview")
                   ? modal->findChild<QToolButton *>(QStringLiteral("bPrint"))
                   : nullptr;
      });
      if (c.chosenInSetup) {
        answer.Type = dir.filePath(QLatin1String(c.chosenInSetup));
        answer.Choose = true;
        w->Action(QStringLiteral("aPrintSetup"))->trigger();
      }
      const QString reportFile = dir.filePath(QStringLiteral("report.pdf"));
      PrintReportInto(answer, reportFile);
      if (HasFatalFailure())
        return;
      // Print in the builder's preview, the file as the dialog offers it.
      answer.Offered.clear();
      answer.Type.clear();
      w->Action(QStringLiteral("aPrintPreview"))->trigger();
      answer.Stop();
      EXPECT_EQ(answer.Seen, QStringList());
      EXPECT_EQ(answer.Offered, QStringList{QLatin1String(c.offered)});
      const QString kept = PdfText(reportFile);
      EXPECT_TRUE(kept.contains(QStringLiteral("Title of the report"))) << kept.toStdString();
      EXPECT_FALSE(kept.contains(QStringLiteral("customers"))) << kept.toStdString();
      EXPECT_TRUE(
          PdfText(dir.filePath(QLatin1String(c.offered))).contains(QStringLiteral("customers")));
      w->SetCloseWithoutQuestions(true);
      sub->close();
      QCoreApplication::processEvents();
    }
    program->setOutputFileName(QString());
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      s->close();
    QCoreApplication::processEvents();
  });
}

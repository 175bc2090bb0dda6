/*
 * Wraps a query builder frame and an object list in a modal dialog that edits a SQL text given by
 * reference. FormCreate has to run before Execute, as it creates the frame and the list controller
 * that Execute fills. Closing goes through done, which may turn a cancel into an OK or keep the
 * dialog open; Execute writes the text back only when the final result is mrOk. The list's sort
 * order and tree shape pass through the form's stored values, read once the controller exists and
 * written back on saving.
 */
#include "sqlwindows/BaseModalSQLBuilderF.h"

#include "sqlwindows/BaseSQLBuilderF.h"
#include "sqlwindows/QueryBuilderFm.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

#include "frames/ObjectListController.h"
#include "dataview/BaseDataFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include <QVBoxLayout>

TfmBaseModalSQLBuilder::TfmBaseModalSQLBuilder(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmModalSQLBuilder"));
  setWindowTitle(QStringLiteral("Visual Query Builder"));
  resize(760, 562);
}

QString TfmBaseModalSQLBuilder::GetSettingsSection(int) const {
  return QStringLiteral("ModalSQLBuilder");
}

void TfmBaseModalSQLBuilder::FormCreate() {
  // The object list's order and shape, kept with the dialog's placement.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("GridMode"), QString());
  // The order is stored as an int; RestoreListSettings checks it before turning it back into the
  // enum.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("SortOrder"), int(GetDefaultSortOrder()));
  FormStorage()->StoredValues()->AddValue(QStringLiteral("ListAsTree"), false);
  TfmDialog::FormCreate();
  // A pure virtual supplies the frame, so it is called here and not in the constructor, where a
  // descendant's override could not be reached yet.
  FQueryBuilderFrame = CreateQueryBuilderFrame();
  FQueryBuilderFrame->Init();
  // The caller takes a SELECT statement back.
  FQueryBuilderFrame->SetOnlySelect(true);
  // A double click adds the chosen objects as a drop placed automatically.
  FtlObjects = CreateBuilderObjectList(
      [this] { FQueryBuilderFrame->QueryBuilderDragDrop(FtlObjects, -1, -1); });
  FBarManager = new TBarManager(this);
  FpmView = new TBarPopupMenu(FBarManager);
  FpmView->setObjectName(QStringLiteral("pmView"));
  FObjectListController = new TObjectListController(FtlObjects, FpmView, this);
  // The default is set first, so it stays in force when RestoreListSettings rejects the stored
  // order.
  FObjectListController->SetSortOrder(GetDefaultSortOrder());
  RestoreListSettings();
  auto *split = new QSplitter(Qt::Horizontal);
  split->setObjectName(QStringLiteral("spObjectPanelSplitter"));
  split->addWidget(FQueryBuilderFrame);
  split->addWidget(FtlObjects);
  split->setStretchFactor(0, 1);
  // 578 and 182 add up to the initial width of 760; with the stretch factor above, extra width
  // goes to the builder and not to the list.
  split->setSizes({578, 182});

  auto *bottom = new QHBoxLayout;
  FButtonsLayout = bottom;
  for (const auto &[name, hint, action] : {std::tuple{"bClearQuery", "Clear query", "aClearQuery"},
                                           std::tuple{"bRunQuery", "Execute query", "aRunQuery"},
                                           std::tuple{"bLoadQuery", "Load query", "aLoadQuery"},
                                           std::tuple{"bSaveQuery", "Save query", "aSaveQuery"}}) {
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(24, 24);
    // This action gives the button its icon and enabled state only. What a click runs is decided
    // in ButtonClick: bLoadQuery follows aLoadQuery here but triggers aLoadSQL there.
    QAction *frameAction = FQueryBuilderFrame->Action(QLatin1String(action));
    // The frame's commands carry no pictures: the style's stand for them.
    const QStyle::StandardPixmap picture =
        QLatin1String(name) == QLatin1String("bClearQuery")  ? QStyle::SP_DialogResetButton
        : QLatin1String(name) == QLatin1String("bRunQuery")  ? QStyle::SP_MediaPlay
        : QLatin1String(name) == QLatin1String("bLoadQuery") ? QStyle::SP_DialogOpenButton
                                                             : QStyle::SP_DialogSaveButton;
    b->setIcon(frameAction->icon().isNull() ? style()->standardIcon(picture) : frameAction->icon());
    b->setToolTip(QLatin1String(hint));
    b->setProperty("frameAction", QLatin1String(action));
    connect(frameAction, &QAction::changed, this, [this] { UpdateButtons(); });
    // The lambda needs a variable of its own, as C++17 does not let it capture a structured
    // binding.
    const QString buttonName = QLatin1String(name);
    connect(b, &QToolButton::clicked, this, [this, buttonName] { ButtonClick(buttonName); });
    bottom->addWidget(b);
  }
  UpdateButtons();
  bottom->addStretch(1);
  auto *buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
  // Enter in the SQL text is a line break, not OK.
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
  bottom->addWidget(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);
}

bool TfmBaseModalSQLBuilder::Execute(TManagerDatabase *Database, QString &SQL) {
  FManagerDatabase = Database;
  FSQL = SQL;
  FQueryBuilderFrame->SetManagerDatabase(Database);
  FQueryBuilderFrame->SetText(SQL);
  // Read back at once, before the user can edit. If "select 1" comes back as "SELECT 1", closing
  // with either text asks nothing, while "SELECT 2" brings up the question.
  FShownSQL = FQueryBuilderFrame->Text();
  QList<int> kinds;
  GetObjectKinds(kinds);
  // The kinds are listed anew for each run, so those of an earlier Execute do not pile up.
  // FManagerDatabase is already set, so GetObjectKinds can depend on the database.
  FObjectListController->ClearObjectTypes();
  for (int kind : kinds)
    FObjectListController->AddObjectType(kind);
  FObjectListController->SetDatabase(Database);
  UpdateButtons();
  if (RunModalDialog(this) != mrOk)
    return false;
  // Also reached when the user cancelled but answered Yes to saving. In other cases the caller's
  // SQL stays untouched.
  SQL = FQueryBuilderFrame->Text();
  return true;
}

void TfmBaseModalSQLBuilder::done(int result) {
  // The builder writes the given text in its own form: that is no change.
  const QString text = FQueryBuilderFrame->Text();
  // OK skips the question. Yes continues as mrOk, No keeps the cancelling result, and both still
  // have to pass the two checks below.
  if (result != mrOk && text != FSQL && text != FShownSQL) {
    const int answer = MessageDlgEx(
        GetMessageString(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?")),
        mtConfirmation,
        MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel), 0);
    if (answer == mrYes)
      result = mrOk;
    else if (answer != mrNo)
      return; // Cancel: the dialog stays
  }
  if (!EndExecution())
    return;
  // The result page's transaction ends as the user says, not by itself.
  if (!FQueryBuilderFrame->CheckTransaction(true))
    return;
  // Dropped only after the last check that can keep the dialog open, so a dialog that stays still
  // has its callback.
  FQueryBuilderFrame->OnExecuted = nullptr;
  TfmDialog::done(result);
}

void TfmBaseModalSQLBuilder::ButtonClick(const QString &Button) {
  TQueryBuilderFrame *frame = FQueryBuilderFrame;
  // The page as it was before any switch below; a name that matches no branch does nothing.
  const TQueryBuilderFrame::TBuilderActivePage page = frame->ActivePage();
  if (Button == QLatin1String("bClearQuery")) {
    if (page == TQueryBuilderFrame::bapResult)
      frame->SetActivePage(TQueryBuilderFrame::bapEdit);
    frame->Action(QStringLiteral("aClearQuery"))->trigger();
  } else if (Button == QLatin1String("bRunQuery")) {
    frame->RunQuery();
  } else if (Button == QLatin1String("bLoadQuery")) {
    // A file is read into the text: the edit page shows it.
    if (page != TQueryBuilderFrame::bapEdit)
      frame->SetActivePage(TQueryBuilderFrame::bapEdit);
    // The page is asked for again, not taken from the variable above: if the switch did not
    // happen, no file is loaded.
    if (frame->ActivePage() == TQueryBuilderFrame::bapEdit)
      frame->Action(QStringLiteral("aLoadSQL"))->trigger();
  } else if (Button == QLatin1String("bSaveQuery")) {
    if (page == TQueryBuilderFrame::bapResult)
      frame->SetActivePage(TQueryBuilderFrame::bapEdit);
    frame->Action(QStringLiteral("aSaveSQL"))->trigger();
  }
}

void TfmBaseModalSQLBuilder::RestoreListSettings() {
  // A value that cannot be read leaves the controller's.
  bool ok = false;
  const QVariant stored = FormStorage()->GetStoredValue(QStringLiteral("SortOrder"));
  // Three cases: no stored value gives the default, text such as "abc" fails toInt and is ignored,
  // and a number outside the range is ignored too. The check relies on soByTypeName and
  // soBySchemaName being the lowest and highest orders accepted.
  const int order = stored.isValid() ? stored.toInt(&ok) : int(GetDefaultSortOrder());
  if ((ok || !stored.isValid()) && order >= soByTypeName && order <= soBySchemaName)
    FObjectListController->SetSortOrder(TObjectSortOrder(order));
  const QVariant tree = FormStorage()->GetStoredValue(QStringLiteral("ListAsTree"));
  if (tree.isValid())
    FObjectListController->SetListAsTree(tree.toBool());
}

void TfmBaseModalSQLBuilder::DoSaveSettings() {
  // Without a controller, before FormCreate has made it, the stored values stay as they are.
  // Otherwise they are updated before the base class does its own saving.
  if (FObjectListController) {
    FormStorage()->SetStoredValue(QStringLiteral("SortOrder"),
                                  int(FObjectListController->SortOrder()));
    FormStorage()->SetStoredValue(QStringLiteral("ListAsTree"),
                                  FObjectListController->ListAsTree());
  }
  TfmDialog::DoSaveSettings();
}

void TfmBaseModalSQLBuilder::UpdateButtons() {
  for (const char *name : {"bClearQuery", "bRunQuery", "bLoadQuery", "bSaveQuery"})
    if (auto *b = findChild<QToolButton *>(QLatin1String(name))) {
      // The button is found by its object name, its action by the property set in FormCreate. A
      // button not found is passed over; one whose action is missing is disabled.
      QAction *a = FQueryBuilderFrame->Action(b->property("frameAction").toString());
      b->setEnabled(a && a->isEnabled());
    }
}

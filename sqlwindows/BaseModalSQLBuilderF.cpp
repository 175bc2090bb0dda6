#include "sqlwindows/BaseModalSQLBuilderF.h"

#include "sqlwindows/BaseSQLBuilderF.h"
#include "sqlwindows/QueryBuilderFm.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "frames/ObjectListController.h"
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
  TfmDialog::FormCreate();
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
  FObjectListController->SetSortOrder(soBySchemaName);
  auto *split = new QSplitter(Qt::Horizontal);
  split->setObjectName(QStringLiteral("spObjectPanelSplitter"));
  split->addWidget(FQueryBuilderFrame);
  split->addWidget(FtlObjects);
  split->setStretchFactor(0, 1);
  split->setSizes({578, 182});

  auto *bottom = new QHBoxLayout;
  for (const auto &[name, hint, action] :
       {std::tuple{"bClearQuery", "Clear query", "aClearQuery"},
        std::tuple{"bRunQuery", "Execute query", "aRunQuery"}}) {
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setDefaultAction(FQueryBuilderFrame->Action(QLatin1String(action)));
    bottom->addWidget(b);
  }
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
  QList<int> kinds;
  GetObjectKinds(kinds);
  FObjectListController->ClearObjectTypes();
  for (int kind : kinds)
    FObjectListController->AddObjectType(kind);
  FObjectListController->SetDatabase(Database);
  if (RunModalDialog(this) != mrOk)
    return false;
  SQL = FQueryBuilderFrame->Text();
  return true;
}

void TfmBaseModalSQLBuilder::done(int result) {
  if (result != mrOk && FQueryBuilderFrame->Text() != FSQL) {
    const int answer = MessageDlgEx(
        GetMessageString(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?")),
        mtConfirmation,
        MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel), 0);
    if (answer == mrYes)
      result = mrOk;
    else if (answer != mrNo)
      return; // Cancel: the dialog stays
  }
  // The result page's transaction ends as the user says, not by itself.
  if (!FQueryBuilderFrame->CheckTransaction(true))
    return;
  TfmDialog::done(result);
}

#include "sqlwindows/QueryBuilderFm.h"

#include "sqlwindows/SQLBuilderRules.h"

#include "dataview/BaseDataFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int PageBuilder = 0, PageEdit = 1, PageResult = 2;

} // namespace

TQueryBuilderFrame::TQueryBuilderFrame(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QueryBuilderFrame"));
  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("Pages"));
  FtsBuilder = new QWidget;
  FtsBuilder->setObjectName(QStringLiteral("tsBuilder"));
  FtsEdit = new QWidget;
  FtsEdit->setObjectName(QStringLiteral("tsEdit"));
  FtsResult = new QWidget;
  FtsResult->setObjectName(QStringLiteral("tsResult"));
  for (QWidget *page : {FtsBuilder, FtsEdit, FtsResult}) {
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
  }
  FPages->addTab(FtsBuilder, QStringLiteral("Builder"));
  FPages->addTab(FtsEdit, QStringLiteral("Edit"));
  FPages->addTab(FtsResult, QStringLiteral("Result"));
  FPages->setTabVisible(PageResult, false);
  FPages->tabBar()->installEventFilter(this);
  FfrmEdit = new TEditFrame(FtsEdit);
  FfrmEdit->setObjectName(QStringLiteral("frmEdit"));
  FtsEdit->layout()->addWidget(FfrmEdit);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPages);
  BuildActions();
}

TQueryBuilderFrame::~TQueryBuilderFrame() {
  if (FDataFm)
    FreeDataFrame(FDataFm);
}

TSQLUniMemo *TQueryBuilderFrame::smmEdit() const {
  return FfrmEdit->smmEdit();
}

QAction *TQueryBuilderFrame::Action(const QString &Name) const {
  for (QAction *a : actions())
    if (a->objectName() == Name)
      return a;
  return nullptr;
}

void TQueryBuilderFrame::BuildActions() {
  auto add = [this](const char *name, const char *caption, const QKeySequence &key,
                    std::function<void()> run) {
    auto *a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, std::move(run));
    addAction(a);
    return a;
  };
  add("aRunQuery", "Execute Query", QKeySequence(Qt::Key_F9), [this] { RunQuery(); });
  add("aClearQuery", "Clear Query", QKeySequence(Qt::CTRL | Qt::Key_Delete),
      [this] { ClearQuery(); });
}

void TQueryBuilderFrame::SetManagerDatabase(TManagerDatabase *Value) {
  if (Value == FManagerDatabase)
    return;
  FManagerDatabase = Value;
  FfrmEdit->SetDatabase(Value);
  if (FDataFm)
    FreeDataFrame(FDataFm);
  FPages->setTabVisible(PageResult, false);
  ClearQuery();
}

void TQueryBuilderFrame::ShowError(const QString &Message) {
  if (OnShowError)
    OnShowError(Message);
}

// --- running ---------------------------------------------------------------------------

bool TQueryBuilderFrame::RunQuery() {
  if (FIsExecuting || !FManagerDatabase)
    return false;
  FSqlFromBuilderPage = FPages->currentIndex() == PageBuilder ||
                        (FPages->currentIndex() == PageResult && FSqlFromBuilderPage);
  if (FPages->currentIndex() == PageBuilder)
    LeaveBuilder();
  const QString sql = TrimStatementSeparators(
      FSqlFromBuilderPage ? BuilderSQL() : smmEdit()->Text(), StatementSeparator());
  if (sql.trimmed().isEmpty())
    return false;
  EnsureDataFrame(FDataFm, this, FtsResult, FManagerDatabase);
  if (!FDataFm)
    return false;
  FRunningSql = sql;
  FDataFm->SetSQL(sql);
  FDataFm->SetTableName(QString());
  if (!FDataFm->CheckParams())
    return false;
  FIsExecuting = true;
  const bool async = FDataFm->IsAsyncExec();
  QString error;
  auto finished = [this](bool cancelled, const QString &message, const QString &) {
    ExecutionFinished(cancelled, message);
  };
  try {
    if (ReturnsRows(sql))
      FDataFm->ExecuteExt(nullptr, finished, nullptr, this);
    else
      FDataFm->ExecQueryExt(finished, nullptr, this);
  } catch (const Exception &e) {
    error = e.Message().isEmpty() ? QStringLiteral(" ") : e.Message();
  }
  if (!async || !error.isEmpty())
    ExecutionFinished(false, error);
  return true;
}

void TQueryBuilderFrame::ExecutionFinished(bool Cancelled, const QString &Error) {
  FIsExecuting = false;
  if (!Error.isEmpty() || Cancelled) {
    if (OnExecuted)
      OnExecuted(Error.trimmed().isEmpty() ? QStringLiteral("Cancelled") : Error, true);
    return;
  }
  const bool rows = ReturnsRows(FRunningSql) && FDataFm->Active();
  qint64 count = 0;
  if (rows) {
    if (TDataSet *q = FDataFm->Query()) {
      q->Last();
      count = q->RecordCount();
      q->First();
    }
    FPages->setTabVisible(PageResult, true);
    FPages->setCurrentIndex(PageResult);
  } else {
    count = FDataFm->RowsAffected();
  }
  if (OnExecuted)
    OnExecuted(SQLBuilderResultMessage(rows, count, FDataFm->OpenTimeAsStr()), false);
}

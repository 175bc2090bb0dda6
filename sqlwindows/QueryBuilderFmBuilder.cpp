#include "sqlwindows/QueryBuilderFm.h"

#include "sqlwindows/SQLBuilderRules.h"

// The frame's side that talks to the builder and its parser. The headers of
// the query builder core and of the metadata model both declare type-kind
// words of the same spelling, so the two sides live in two files.
#include "editor/SQLUniMemo.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int PageBuilder = 0, PageEdit = 1, PageResult = 2;

} // namespace

void TQueryBuilderFrame::Init() {
  if (FQueryBuilder)
    return;
  FQueryBuilder = new TCustomQueryBuilder(FtsBuilder);
  FtsBuilder->layout()->addWidget(FQueryBuilder);
  FQueryBuilder->SetParser(CreateParser());
  FQueryBuilder->OnGetTableFields = [this](const QString &name, TDataSet *&ds, TParams *&) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FLastTableData = GetTableData(name);
    QApplication::restoreOverrideCursor();
    ds = FLastTableData.get();
  };
  FQueryBuilder->Parser()->OnError = [this](QObject *, const QString &msg, const QString &,
                                            int line, int pos) {
    if (FLastParseError.isEmpty()) {
      FLastParseError = msg;
      FLastErrorLine = line;
      FLastErrorPos = pos;
    }
  };
  FQueryBuilder->OnBuilderError = [this](const QString &msg) {
    if (!FHideQBErrors)
      ShowError(msg);
  };
  FQueryBuilder->OnChange = [this] {
    UpdateActions();
    if (OnChange)
      OnChange();
  };
  // Objects dragged from the owner's object list.
  FQueryBuilder->OnDragOver = [](QObject *source, QPoint, bool &accept) {
    accept = source && source->property("qbObjectList").toBool();
  };
  FQueryBuilder->OnDragDrop = [this](QObject *source, QPoint p, bool &) {
    if (!source || !source->property("qbObjectList").toBool())
      return;
    AddTables(source->property("qbSelectedNames").toStringList(), p.x(), p.y());
  };
}

// --- the text and the builder ---------------------------------------------------------

QString TQueryBuilderFrame::Text() const {
  const int page = FPages->currentIndex();
  if (page == PageBuilder || (page == PageResult && FSqlFromBuilderPage))
    return FQueryBuilder ? FQueryBuilder->SQL() : QString();
  return smmEdit()->Text();
}

QString TQueryBuilderFrame::SQL() const {
  if (FPages->currentIndex() == PageBuilder)
    return FQueryBuilder ? FQueryBuilder->SQL() : QString();
  return TrimStatementSeparators(smmEdit()->Text(), StatementSeparator());
}

void TQueryBuilderFrame::SetText(const QString &Value) {
  smmEdit()->SetText(Value);
  if (EnterBuilder()) {
    FPages->setCurrentIndex(PageBuilder);
  } else {
    FQueryBuilder->Clear();
    smmEdit()->SetText(Value);
    smmEdit()->SetModified(true);
    FPages->setCurrentIndex(PageEdit);
  }
  UpdateActions();
}

TQueryBuilderFrame::TBuilderActivePage TQueryBuilderFrame::ActivePage() const {
  switch (FPages->currentIndex()) {
  case PageEdit:
    return bapEdit;
  case PageBuilder:
    return bapBuilder;
  default:
    return bapResult;
  }
}

void TQueryBuilderFrame::SetActivePage(TBuilderActivePage Page) {
  SwitchToPage(Page == bapEdit ? PageEdit : Page == bapBuilder ? PageBuilder : PageResult);
}

bool TQueryBuilderFrame::IsSelectQuery() const {
  return FQueryBuilder && FQueryBuilder->Parser() &&
         FQueryBuilder->Parser()->TypeQuery() == tqSelect;
}

void TQueryBuilderFrame::LeaveBuilder() {
  smmEdit()->SetText(FQueryBuilder->SQL());
  smmEdit()->SetModified(false);
}

bool TQueryBuilderFrame::EnterBuilder() {
  const QString text = TrimStatementSeparators(smmEdit()->Text(), StatementSeparator());
  FLastParseError.clear();
  QString error;
  if (text.trimmed().isEmpty()) {
    FQueryBuilder->Clear();
    return true;
  }
  try {
    FQueryBuilder->SetSQL(text);
  } catch (const Exception &e) {
    error = e.Message();
  }
  if (error.isEmpty() && FQueryBuilder->Parser()->Success() && FLastParseError.isEmpty())
    return true;
  if (error.isEmpty())
    error =
        FLastParseError.isEmpty() ? FQueryBuilder->Parser()->LastError().Message : FLastParseError;
  if (FLastErrorLine > 0)
    smmEdit()->setCursorPosition(FLastErrorLine - 1, qMax(0, FLastErrorPos - 1));
  ShowError(GetMessageString(QStringLiteral("sQBCantVisualize"),
                             QStringLiteral("Query Builder can't visualize the query.")) +
            QLatin1Char('\n') +
            GetMessageStringFmt(QStringLiteral("sQBParseErrorFmt"),
                                QStringLiteral("Parser error: %s"), {error}));
  return false;
}

bool TQueryBuilderFrame::SwitchToPage(int Index) {
  const int current = FPages->currentIndex();
  if (Index == current)
    return true;
  if (current == PageBuilder)
    LeaveBuilder();
  if (Index == PageBuilder && !EnterBuilder()) {
    FPages->setCurrentIndex(PageEdit);
    smmEdit()->setFocus();
    return false;
  }
  FPages->setCurrentIndex(Index);
  return true;
}

bool TQueryBuilderFrame::eventFilter(QObject *watched, QEvent *event) {
  // A click on a tab goes through the text exchange.
  if (watched == FPages->tabBar() && event->type() == QEvent::MouseButtonPress) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int index = FPages->tabBar()->tabAt(mouse->position().toPoint());
    if (index >= 0 && index != FPages->currentIndex()) {
      SwitchToPage(index);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- objects and clearing -------------------------------------------------------------

void TQueryBuilderFrame::AddTables(const QStringList &Names, int X, int Y) {
  if (Names.isEmpty() || !FQueryBuilder)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FQueryBuilder->BeginUpdate();
  try {
    for (const QString &name : Names) {
      std::unique_ptr<TDataSet> columns = GetTableData(name);
      if (!columns) {
        ShowError(Format(QStringLiteral("The fields of the table %s could not be read."), {name}));
        continue;
      }
      TQBTable *box =
          X < 0 || Y < 0
              ? FQueryBuilder->Tables()->AddTable(name, QString(), columns.get())
              : FQueryBuilder->Tables()->AddTableAt(name, QString(), columns.get(), QPoint(X, Y));
      if (box && X >= 0 && Y >= 0)
        X = box->Left() + box->Width() + 10;
    }
  } catch (...) {
    FQueryBuilder->EndUpdate();
    QApplication::restoreOverrideCursor();
    throw;
  }
  FQueryBuilder->EndUpdate();
  QApplication::restoreOverrideCursor();
  smmEdit()->SetText(FQueryBuilder->SQL());
  smmEdit()->SetModified(false);
  UpdateActions();
}

void TQueryBuilderFrame::ClearQuery() {
  if (FQueryBuilder)
    FQueryBuilder->Clear();
  smmEdit()->SetText(QString());
  smmEdit()->SetModified(false);
  UpdateActions();
}

QString TQueryBuilderFrame::BuilderSQL() const {
  return FQueryBuilder ? FQueryBuilder->SQL() : QString();
}

bool TQueryBuilderFrame::HasBuilderTables() const {
  return FQueryBuilder && FQueryBuilder->Tables()->Count() > 0;
}

void TQueryBuilderFrame::DetachBuilder() {
  if (!FQueryBuilder)
    return;
  FQueryBuilder->OnChange = nullptr;
  FQueryBuilder->OnBuilderError = nullptr;
  FQueryBuilder->OnGetTableFields = nullptr;
}

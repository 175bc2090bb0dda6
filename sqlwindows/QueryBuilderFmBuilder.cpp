#include "sqlwindows/QueryBuilderFm.h"

#include "sqlwindows/SQLBuilderProcParamF.h"
#include "sqlwindows/SQLBuilderRules.h"

// The frame's side that talks to the builder and its parser. The headers of
// the query builder core and of the metadata model both declare type-kind
// words of the same spelling, so the two sides live in two files.
#include "editor/SQLUniMemo.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBWindow.h"
#include "querybuilder/components/QBFloatPanel.h"
#include "querybuilder/components/QBProc.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QLayout>
#include <QTabWidget>

namespace {

constexpr int PageBuilder = 0, PageEdit = 1, PageResult = 2;

} // namespace

namespace {

// The full builder of the frame: every page's parser comes from the frame
// (its dialect).
class TFrameQueryBuilder : public TFullQueryBuilder {
public:
  TFrameQueryBuilder(QWidget *Parent, std::function<std::unique_ptr<TQBSelectParser>()> Make)
      : TFullQueryBuilder(Parent), FMake(std::move(Make)) {}

protected:
  std::unique_ptr<TQBSelectParser> CreateParser(TQBQueryPage *AParent) override {
    std::unique_ptr<TQBSelectParser> parser = FMake();
    parser->SetParent(AParent);
    return parser;
  }

private:
  std::function<std::unique_ptr<TQBSelectParser>()> FMake;
};

} // namespace

void TQueryBuilderFrame::AssignBuilderPalette(TPersistent *Colors) {
  if (FFullBuilder && Colors)
    FFullBuilder->Palette()->Assign(Colors);
}

void TQueryBuilderFrame::AssignBuilderOptions(int General, TPersistent *Style, int Tabs,
                                              int KeywordsFormat, int FunctionsFormat,
                                              bool UnionAllByDefault, bool UseIcons) {
  if (!FFullBuilder)
    return;
  // The option sets keep the builder's bits: one per member, in its order.
  FFullBuilder->SetOptions(General);
  if (Style)
    FFullBuilder->Style()->Assign(Style);
  FFullBuilder->SetVisibleTabs(Tabs);
  // Each page's parser takes the changed format from the builder's own.
  FFullBuilder->ScriptFormat()->SetKeywordsFormat(::TQBFormatMode(KeywordsFormat));
  FFullBuilder->ScriptFormat()->SetFunctionsFormat(::TQBFormatMode(FunctionsFormat));
  FFullBuilder->SetUnionAllByDefault(UnionAllByDefault);
  FFullBuilder->SetUseIcons(UseIcons);
}

TCustomQueryBuilder *TQueryBuilderFrame::QueryBuilder() const {
  return FFullBuilder ? FFullBuilder->MainQueryBuilder() : nullptr;
}

TCustomQueryBuilder *TQueryBuilderFrame::ActiveBuilderPage() const {
  if (!FFullBuilder)
    return nullptr;
  TCustomQueryBuilder *page = FFullBuilder->ActiveQueryBuilder();
  return page ? page : FFullBuilder->MainQueryBuilder();
}

void TQueryBuilderFrame::Init() {
  if (FFullBuilder)
    return;
  FFullBuilder = new TFrameQueryBuilder(FtsBuilder, [this] { return CreateParser(); });
  FtsBuilder->layout()->addWidget(FFullBuilder);
  // The value of a procedure's input parameter: the parameter dialog.
  // The value of a procedure's input parameter: the parameter dialog, opened
  // once the click that asked for it has ended.
  FFullBuilder->OnEnterProcParameter = [this](TQBTable *proc, TQBListItem *item) {
    QMetaObject::invokeMethod(
        this, [this, proc, item] { EnterProcParameter(proc, item); }, Qt::QueuedConnection);
    return false;
  };
  FFullBuilder->CreateWnd();
  RefreshOptions();
  FFullBuilder->OnGetTableFields = [this](const QString &name, TDataSet *&ds, TParams *&) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every box keeps the columns it was made from until the builder is
    // emptied; a derived table's columns come from its query's text.
    FTableData.push_back(GetTableData(name));
    QApplication::restoreOverrideCursor();
    ds = FTableData.back().get();
  };
  FFullBuilder->OnParserError = [this](QObject *, const QString &msg, const QString &, int line,
                                       int pos) {
    if (FLastParseError.isEmpty()) {
      FLastParseError = msg;
      FLastErrorLine = line;
      FLastErrorPos = pos;
    }
  };
  FFullBuilder->OnBuilderError = [this](const QString &msg) {
    if (!FHideQBErrors)
      ShowError(msg);
  };
  FFullBuilder->OnChange = [this] {
    UpdateActions();
    if (OnChange)
      OnChange();
  };
  // Objects dragged from the owner's object list.
  FFullBuilder->OnDragOver = [this](QObject *source, QPoint, bool &accept) {
    accept = QueryBuilderDragOver(source);
  };
  FFullBuilder->OnDragDrop = [this](QObject *source, QPoint p, bool &) {
    QueryBuilderDragDrop(source, p.x(), p.y());
  };
}

// --- the text and the builder ---------------------------------------------------------

QString TQueryBuilderFrame::Text() const {
  const int page = FPages->currentIndex();
  if (page == PageBuilder || (page == PageResult && FSqlFromBuilderPage))
    return FFullBuilder ? FFullBuilder->SQL() : QString();
  return smmEdit()->Text();
}

QString TQueryBuilderFrame::SQL() const {
  if (FPages->currentIndex() == PageBuilder)
    return FFullBuilder ? FFullBuilder->SQL() : QString();
  return TrimStatementSeparators(smmEdit()->Text(), StatementSeparator());
}

void TQueryBuilderFrame::SetText(const QString &Value) {
  smmEdit()->SetText(Value);
  // The text went to the builder already: the page change exchanges nothing.
  FSettingPage = true;
  if (EnterBuilder()) {
    // The builder holds the text: nothing is changed until the user edits.
    MarkEditorUnmodified();
    FPages->setCurrentIndex(PageBuilder);
  } else {
    FFullBuilder->Clear();
    smmEdit()->SetText(Value);
    smmEdit()->SetModified(true);
    FPages->setCurrentIndex(PageEdit);
    if (FLastErrorLine > 0)
      smmEdit()->ShowCaretAt(FLastErrorLine - 1, qMax(0, FLastErrorPos - 1));
  }
  FSettingPage = false;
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
  return FFullBuilder && FFullBuilder->MainParser() && FFullBuilder->TypeQuery() == tqSelect;
}

void TQueryBuilderFrame::LeaveBuilder() {
  smmEdit()->SetText(FFullBuilder->SQL());
  MarkEditorUnmodified();
}

bool TQueryBuilderFrame::EnterBuilder() {
  const QString text = TrimStatementSeparators(smmEdit()->Text(), StatementSeparator());
  FLastParseError.clear();
  QString error;
  // Why an earlier text was refused is no news once the builder shows
  // another one.
  const auto shown = [this] {
    if (std::exchange(FParseErrorShown, false))
      ClearMessage(false);
    return true;
  };
  if (text.trimmed().isEmpty()) {
    FFullBuilder->Clear();
    FTableData.clear();
    return shown();
  }
  // The editor still shows the builder's own query: the diagram stays as
  // the user left it.
  if (!smmEdit()->Modified() &&
      text == TrimStatementSeparators(FFullBuilder->SQL(), StatementSeparator()))
    return shown();
  FTableData.clear();
  try {
    FFullBuilder->SetSQL(text);
  } catch (const Exception &e) {
    error = e.Message();
  }
  if (error.isEmpty() && FFullBuilder->Success() && FLastParseError.isEmpty())
    return shown();
  if (error.isEmpty() && FLastParseError.isEmpty())
    for (int i = 0; i < FFullBuilder->QueryBuilderCount() && error.isEmpty(); ++i)
      if (TQBSelectParser *p = FFullBuilder->QueryBuilder(i)->Parser(); p && !p->Success())
        error = p->LastError().Message;
  if (error.isEmpty())
    error = FLastParseError;
  if (FLastErrorLine > 0)
    smmEdit()->ShowCaretAt(FLastErrorLine - 1, qMax(0, FLastErrorPos - 1));
  ShowError(GetMessageString(QStringLiteral("sQBCantVisualize"),
                             QStringLiteral("Query Builder can't visualize the query.")) +
            QLatin1Char('\n') +
            GetMessageStringFmt(QStringLiteral("sQBParseErrorFmt"),
                                QStringLiteral("Parser error: %s"), {error}));
  FParseErrorShown = true;
  return false;
}

bool TQueryBuilderFrame::SwitchToPage(int Index) {
  if (Index != FPages->currentIndex())
    FPages->setCurrentIndex(Index);
  return FPages->currentIndex() == Index;
}

void TQueryBuilderFrame::PagesChanged(int Index) {
  const int from = FCurrentPage;
  FCurrentPage = Index;
  if (!FSettingPage && from != Index && FFullBuilder) {
    if (from == PageBuilder) {
      LeaveBuilder();
    } else if (Index == PageBuilder && !EnterBuilder()) {
      // Refused: the page that was left stays (the edit page when that
      // one is gone), with the text that could not be shown.
      const int back = from >= 0 && FPages->isTabVisible(from) ? from : PageEdit;
      FSettingPage = true;
      FPages->setCurrentIndex(back);
      FSettingPage = false;
      FCurrentPage = FPages->currentIndex();
      if (FCurrentPage == PageEdit)
        smmEdit()->setFocus();
    }
  }
  UpdateActions();
}

// --- objects and clearing -------------------------------------------------------------

void TQueryBuilderFrame::AddTables(const QStringList &Names, int X, int Y) {
  QList<TDragObjectItem> items;
  for (const QString &name : Names)
    items << TDragObjectItem{QString(), name, name, -1};
  AddTables(items, X, Y);
}

void TQueryBuilderFrame::AddTables(const QList<TDragObjectItem> &Items, int X, int Y) {
  if (Items.isEmpty() || !FFullBuilder)
    return;
  TQBTableList *tables = FFullBuilder->Tables();
  if (!tables)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FFullBuilder->BeginUpdate();
  try {
    for (const TDragObjectItem &item : Items) {
      const QString name = item.FullName;
      std::unique_ptr<TDataSet> columns = GetTableData(name);
      if (!columns) {
        ShowError(Format(QStringLiteral("The fields of the table %s could not be read."), {name}));
        continue;
      }
      TQBTable *box = X < 0 || Y < 0
                          ? tables->AddTable(name, QString(), columns.get())
                          : tables->AddTableAt(name, QString(), columns.get(), QPoint(X, Y));
      if (box && X >= 0 && Y >= 0)
        X = box->Left() + box->Width() + 10;
    }
  } catch (...) {
    FFullBuilder->EndUpdate();
    QApplication::restoreOverrideCursor();
    throw;
  }
  FFullBuilder->EndUpdate();
  QApplication::restoreOverrideCursor();
  smmEdit()->SetText(FFullBuilder->SQL());
  MarkEditorUnmodified();
  UpdateActions();
}

QWidget *TQueryBuilderFrame::BuilderWorkArea() const {
  if (!FFullBuilder)
    return nullptr;
  if (TCustomQueryBuilder *page = FFullBuilder->ActiveQueryBuilder())
    return page;
  return FFullBuilder;
}

void TQueryBuilderFrame::ClearQuery() {
  if (FFullBuilder)
    FFullBuilder->Clear();
  FTableData.clear();
  smmEdit()->SetText(QString());
  MarkEditorUnmodified();
  UpdateActions();
}

QString TQueryBuilderFrame::BuilderSQL() const {
  return FFullBuilder ? FFullBuilder->SQL() : QString();
}

bool TQueryBuilderFrame::HasBuilderTables() const {
  if (!FFullBuilder)
    return false;
  for (int i = 0; i < FFullBuilder->QueryBuilderCount(); ++i)
    if (FFullBuilder->QueryBuilder(i)->Tables()->Count() > 0)
      return true;
  return false;
}

bool TQueryBuilderFrame::BuilderChangesWithUnfinishedConditions() const {
  if (!FFullBuilder)
    return false;
  TCustomQueryBuilder *main = FFullBuilder->MainQueryBuilder();
  TQBSelectParser *parser = main ? main->Parser() : nullptr;
  if (!parser || (parser->TypeQuery() != tqUpdate && parser->TypeQuery() != tqDelete))
    return false;
  // The conditions of every page count: a sub-query's rows decide which rows
  // the statement reaches as well.
  for (int i = 0; i < FFullBuilder->QueryBuilderCount(); ++i)
    if (TQBSelectParser *p = FFullBuilder->QueryBuilder(i)->Parser();
        p && (p->WhereItems()->HasUnfinished() || p->HavingItems()->HasUnfinished()))
      return true;
  return false;
}

void TQueryBuilderFrame::DetachBuilder() {
  if (!FFullBuilder)
    return;
  FFullBuilder->OnChange = nullptr;
  FFullBuilder->OnBuilderError = nullptr;
  FFullBuilder->OnGetTableFields = nullptr;
  FFullBuilder->OnParserError = nullptr;
}

void TQueryBuilderFrame::SetOnlySelect(bool Value) {
  if (FFullBuilder)
    FFullBuilder->SetOnlySelect(Value);
}

QStringList TQueryBuilderFrame::QueryKinds() const {
  return FFullBuilder ? FFullBuilder->AllowedModes() : QStringList();
}

// --- contents per database, diagram files ---------------------------------------------

void TQueryBuilderFrame::SetEmptyQuery(bool Value) {
  FEmptyQuery = Value;
  if (Value) {
    if (FFullBuilder)
      FFullBuilder->Clear();
    FTableData.clear();
    smmEdit()->SetText(QString());
  }
}

void TQueryBuilderFrame::SaveQueryToRegistry() {
  if (!FManagerDatabase || !OnGetContentsKey || !FFullBuilder)
    return;
  const QString key = OnGetContentsKey(FManagerDatabase);
  if (key.isEmpty())
    return;
  const bool hide = FHideQBErrors;
  FHideQBErrors = true;
  try {
    // The text of the edit page is what the user sees: it is stored when
    // the builder can read it, else the builder's own query stays.
    if (FPages->currentIndex() == PageEdit && smmEdit()->Modified()) {
      const QString text = TrimStatementSeparators(smmEdit()->Text(), StatementSeparator());
      FLastParseError.clear();
      FFullBuilder->SetSQL(text);
    }
    FFullBuilder->SaveToRegistry(HKEY_CURRENT_USER, key, true);
  } catch (...) {
    // Storing the contents never stops a database change or a close.
  }
  FHideQBErrors = hide;
}

bool TQueryBuilderFrame::LoadQueryFromRegistry() {
  if (!FManagerDatabase || !OnGetContentsKey || !FFullBuilder)
    return false;
  const QString key = OnGetContentsKey(FManagerDatabase);
  if (key.isEmpty())
    return false;
  const bool hide = FHideQBErrors;
  FHideQBErrors = true;
  FTableData.clear();
  FLastParseError.clear();
  const bool loaded = FFullBuilder->LoadFromRegistry(HKEY_CURRENT_USER, key, true);
  FHideQBErrors = hide;
  if (loaded) {
    smmEdit()->SetText(FFullBuilder->SQL());
  } else {
    FFullBuilder->Clear();
    FEmptyQuery = true;
  }
  MarkEditorUnmodified();
  FFullBuilder->update();
  UpdateActions();
  return loaded;
}

bool TQueryBuilderFrame::LoadDiagram(const QString &FileName) {
  if (!FFullBuilder)
    return false;
  ClearMessage(false);
  FTableData.clear();
  FLastParseError.clear();
  const bool loaded = FFullBuilder->LoadFromIni(FileName, true);
  if (FPages->currentIndex() != PageBuilder) {
    smmEdit()->SetText(FFullBuilder->SQL());
    MarkEditorUnmodified();
  }
  if (loaded)
    FDiagramFileName = FileName;
  else
    ShowError(Format(QStringLiteral("The diagram %s could not be read."), {FileName}));
  UpdateActions();
  if (OnChangeFilename)
    OnChangeFilename();
  return loaded;
}

bool TQueryBuilderFrame::SaveDiagram(const QString &FileName) {
  if (!FFullBuilder)
    return false;
  const bool saved = FFullBuilder->SaveToIni(FileName, true);
  if (saved)
    FDiagramFileName = FileName;
  else
    ShowError(Format(QStringLiteral("The diagram %s could not be saved."), {FileName}));
  if (OnChangeFilename)
    OnChangeFilename();
  return saved;
}

// --- views over the query ---------------------------------------------------------------

QStringList TQueryBuilderFrame::ViewColumnNames() const {
  if (!FFullBuilder || !FFullBuilder->MainParser())
    return {};
  if (FPages->currentIndex() != PageBuilder && smmEdit()->Modified())
    return {};
  for (int i = 0; i < FFullBuilder->QueryBuilderCount(); ++i)
    if (FFullBuilder->QueryBuilder(i)->IsUnion())
      return {};
  // The output columns in their order: the alias, else the name.
  TQBTableDefs *defs = FFullBuilder->MainParser()->TableDefs();
  QList<QPair<QString, QString>> fields;
  for (int i = 0; i < defs->FieldCount(); ++i)
    if (TQBFieldDef *field = defs->GetFieldDefs(i))
      fields << qMakePair(field->Name(), field->StoredAlias());
  return ::ViewColumnNames(fields);
}

bool TQueryBuilderFrame::HasViewSource(bool AllowProcedures) const {
  if (!FFullBuilder)
    return false;
  bool tables = false;
  for (int i = 0; i < FFullBuilder->QueryBuilderCount(); ++i) {
    TCustomQueryBuilder *page = FFullBuilder->QueryBuilder(i);
    if (page->Tables()->Count() == 0)
      continue;
    tables = true;
    if (!AllowProcedures && page->Parser() && page->Parser()->TableDefs()->IsProcUsed())
      return false;
  }
  return tables;
}

void TQueryBuilderFrame::EnterProcParameter(TQBTable *Proc, TQBListItem *Item) {
  // The box may have gone since the request: only a box still on a page,
  // with the item still in it, is edited.
  TQBWorkArea *area = nullptr;
  for (int i = 0; FFullBuilder && i < FFullBuilder->QueryBuilderCount() && !area; ++i) {
    TCustomQueryBuilder *page = FFullBuilder->QueryBuilder(i);
    if (page && page->WorkArea() && page->WorkArea()->Tables().contains(Proc) &&
        Proc->Fields().contains(Item))
      area = page->WorkArea();
  }
  if (!area)
    return;
  if (!EditProcParameter(Item, this))
    return;
  // The work area applies the value without asking the builder again.
  auto handler = std::move(FFullBuilder->OnEnterProcParameter);
  FFullBuilder->OnEnterProcParameter = nullptr;
  struct TRestore {
    TFullQueryBuilder *Builder;
    std::function<bool(TQBTable *, TQBListItem *)> &Handler;
    ~TRestore() { Builder->OnEnterProcParameter = std::move(Handler); }
  } restore{FFullBuilder, handler};
  area->DoEnterParameter(dynamic_cast<TQBStoredProc *>(Proc), Item);
  UpdateActions();
}

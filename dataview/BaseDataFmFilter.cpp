// The data frame's filters, sorting, grouping and summaries: quick filters
// and the find box, the grid's filter as a condition of the statement when
// the server filters, the sorted columns of each data set and the server's
// order, and the footers.

#include "dataview/BaseDataFm.h"

#include "dataview/CustomFilterF.h"
#include "dataview/FilterBuilderF.h"
#include "dataview/GridFilterDropDown.h"
#include "dataview/GridSummaryF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GridOptions.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "sqllang/SqlTextRoutines.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

namespace {

// The table-editor option that leaves tables uncounted.
bool TableEditorDoesNotCount() {
  // Without application settings the answer is false, so the rows are counted.
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools()->TableEditor()->DoNotRecCount();
}

// The value's own type goes before the field's: text gives a string literal even for a ftBlob or
// ftDateTime field. QuickFilter relies on this when it turns a byte array into text. Field types
// not listed here are left to svtAuto.
TSqlValueType SqlValueType(TFieldType type, const QVariant &value) {
  if (value.typeId() == QMetaType::QString)
    return svtString;
  switch (type) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftShortint:
  case ftByte:
  case ftLongWord:
    return svtInteger;
  case ftFloat:
  case ftCurrency:
  case ftExtended:
  case ftSingle:
    return svtFloat;
  case ftBCD:
  case ftFMTBcd:
    return svtDecimal;
  case ftBoolean:
    return svtBoolean;
  case ftDate:
    return svtDate;
  case ftTime:
    return svtTime;
  case ftDateTime:
  case ftTimeStamp:
    return svtDateTime;
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
    return svtBinary;
  default:
    return svtAuto;
  }
}

// The data read its rows again through another filter: its columns are the
// same, and keep the widths they had (the user's, or a stored layout's).
void RebuildKeepingWidths(TDataGridTableView *View) {
  // The widths are kept by field name rather than by index, so they still find their columns if
  // the rebuilt items stand in another order. An item without a field, or with a width of 0, is
  // left out and keeps what the rebuild gives it.
  QHash<QString, int> widths;
  for (int i = 0; i < View->ItemCount(); ++i)
    if (TField *f = View->ItemField(i); f && View->columnWidth(i) > 0)
      widths.insert(f->FieldName(), View->columnWidth(i));
  View->RebuildItems();
  if (View->IsCardView())
    return;
  for (int i = 0; i < View->ItemCount(); ++i)
    if (TField *f = View->ItemField(i); f && widths.contains(f->FieldName()))
      View->setColumnWidth(i, widths.value(f->FieldName()));
}

// An item without a field adds an empty name instead of being skipped, so a name's place in the
// list equals its item index. SaveRootFilter and RestoreRootFilter hand this list to the filter to
// tie conditions to items.
QStringList ItemNames(TDataGridTableView *View) {
  QStringList names;
  for (int i = 0; i < View->ItemCount(); ++i)
    names << (View->ItemField(i) ? View->ItemField(i)->FieldName() : QString());
  return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Abilities by grid mode

void TBaseDataFrame::ApplyGridModeOptions(TDataGridTableView *View) {
  if (!View)
    return;
  const bool top = View->Level() && View->Level()->IsTopLevel();
  const bool loadAll = IsLoadAllRowsMode();
  View->SetAllowSorting(!View->IsCardView());
  // This must be set before ShowFilterButtonState, which reads AllowFiltering to decide whether
  // the navigator's filter button is available.
  View->SetAllowFiltering(!View->IsCardView() || View == RootView() || loadAll);
  ShowFilterButtonState(View->Navigator(), View);
  // The hook's presence marks who filters. With it the condition goes to the data set through
  // ServerFilterHook; without it the grid filters the rows it holds. HandOverFilter,
  // GetFilteredRecordCount and GetFocusedViewFilterText ask for the hook, so it has to follow each
  // change of mode.
  if ((View->GridMode() || (top && IsSQLFilter())) && ServerCanFilter(View))
    View->SetServerFilterHook([this](TDataGridTableView *v) { ServerFilterHook(v); });
  else
    View->SetServerFilterHook(nullptr);
  // A level below the top sorts on the server in grid mode alone; the SQL sort option concerns the
  // top level, as SortingChanged treats it too.
  View->SetServerSorting(View->GridMode() || (top && IsSQLSort()));
  UpdateFooters(View);
}

bool TBaseDataFrame::ServerCanFilter(TDataGridTableView *View) const {
  return View && View->DataSet();
}

void TBaseDataFrame::UpdateFooters(TDataGridTableView *View) {
  if (!View || View->IsCardView())
    return;
  // Summaries need the whole set of rows, so both kinds of footer stay hidden outside Load All
  // Rows even when the view has summaries defined.
  const bool loadAll = IsLoadAllRowsMode();
  View->SetFooterVisible(loadAll && View->HasSummaries(spFooter));
  View->SetGroupFootersVisible(loadAll && View->HasSummaries(spGroupFooter));
}

// ---------------------------------------------------------------------------
// Filter text for the server

QString TBaseDataFrame::FilterLiteral(const QVariant &Value, TFieldType FieldType) const {
  return FieldValueToSqlLiteral(Value, SqlValueType(FieldType, Value), {FilterEscapeMode(), -1});
}

QString TBaseDataFrame::FormatFilterTextValue(TDataGridTableView *View,
                                              const TDataGridFilterCondition &Condition) const {
  const int item = View ? View->ItemOfField(Condition.FieldName) : -1;
  TField *field = View ? View->ItemField(item) : nullptr;
  const TFieldType type = GridRules::GridFieldType(field);
  const bool server = IsSQLFilter() || (View && View->GridMode());
  // The rules build the text and call back for the parts that depend on this frame: FilterLiteral
  // for quoted values and DateTimeToSQLText for dates. The server flag chooses between text for
  // the statement and text for the grid's own filter.
  QString text = GridRules::FilterValueText(
      Condition, type, server,
      [this](const QVariant &v, TFieldType t) { return FilterLiteral(v, t); },
      [this](const QDateTime &v) { return DateTimeToSQLText(v); });
  // The pattern's escapes are read the same under every sql_mode.
  if (Condition.Operator == foLike || Condition.Operator == foNotLike)
    text += QStringLiteral(" ESCAPE ") + FilterLiteral(QStringLiteral("\\"), ftString);
  return text;
}

QString TBaseDataFrame::QuoteFilterFieldNames(TDataGridTableView *View, const QString &Text) const {
  // The column names are gathered first so that the rules can tell field names from the rest of
  // the condition; each name found is then quoted by FilterIdentifier. Without a view the list is
  // empty.
  QStringList names;
  if (View)
    for (int i = 0; i < View->ItemCount(); ++i)
      if (TField *f = View->ItemField(i))
        names << f->FieldName();
  return GridRules::QuoteFilterFieldNames(
      Text, names, [this](const QString &name) { return FilterIdentifier(name); });
}

QString TBaseDataFrame::FilterIdentifier(const QString &Name) const {
  return QuoteMySqlIdentifier(Name);
}

void TBaseDataFrame::ServerFilterHook(TDataGridTableView *View) {
  TDataSet *ds = View ? View->DataSet() : nullptr;
  // In Load All Rows without the SQL filter the grid does the filtering itself, so nothing is
  // sent, unless this view is in grid mode. Calls made while the views are being destroyed are
  // ignored as well.
  if (FDestroyingGridViews || !ds || (IsLoadAllRowsMode() && !IsSQLFilter() && !View->GridMode()))
    return;
  const QString text = View->FilterText();
  // On a later page, say with FRecordFrom at 1000, the filtered result may have far fewer rows
  // than that, so the same offset would show the wrong rows or none. The page is therefore read
  // again from the start instead of going through ApplySQLFilter.
  if (View == RootView() && IsSQLFilter() && FShowLimit && FRecordFrom > 0) {
    // The filtered rows start again at the first page; the filter comes
    // back with the page's view.
    SaveRootFilter();
    // A filter taken off leaves the data query too, or the first page would
    // still be read through it.
    if (!View->Filter().Active() || text.trimmed().isEmpty()) {
      try {
        ds->SetFiltered(false);
        ds->SetFilterText(QString());
      } catch (...) {
        ShowException(std::current_exception());
      }
    }
    // The first page counts the rows anew, with the filter as it is now.
    FRecordsTotal = -1;
    try {
      sbFirstClick();
    } catch (...) {
      ShowException(std::current_exception());
    }
    return;
  }
  ApplySQLFilter(View, text);
}

// WasOnServer tells whether the view had the filter hook before the mode changed. If that is still
// so, the filter stays where it is. Otherwise it moves: to the server through ServerFilterHook, or
// back to the grid by clearing the data set's filter.
void TBaseDataFrame::HandOverFilter(TDataGridTableView *View, bool WasOnServer) {
  TDataSet *ds = View ? View->DataSet() : nullptr;
  if (!ds || WasOnServer == View->HasServerFilterHook())
    return;
  if (View->HasServerFilterHook()) {
    // A filter that is turned off or empty leaves nothing to send, and the rows already read stay
    // as they are.
    if (View->Filter().Filtering())
      ServerFilterHook(View);
    return;
  }
  // The rows the condition left out are read again; the grid filters them.
  if (!ds->Filtered() && ds->Filter().isEmpty())
    return;
  try {
    TWaitCursor cursor;
    ds->SetFiltered(false);
    ds->SetFilterText(QString());
  } catch (...) {
    ShowException(std::current_exception());
  }
  RebuildKeepingWidths(View);
  RecountFetchedAfterFilter(View);
  UpdateFilteredText();
}

// Three outcomes are possible: the data set's filter is taken off, a changed one is applied, or
// nothing is read again because text and state are the same. The totals and the status text are
// refreshed in the last case too; a refused filter returns early instead.
void TBaseDataFrame::ApplySQLFilter(TDataGridTableView *View, const QString &Text) {
  TDataSet *ds = View ? View->DataSet() : nullptr;
  if (!ds)
    return;
  // The data set stores the quoted text, so the comparison below has to use the quoted form as
  // well; the raw text would look changed each time and read the rows again.
  const QString text = QuoteFilterFieldNames(View, Text);
  const bool on = View->Filter().Active() && !text.trimmed().isEmpty();
  if (ds->Filtered() && !on) {
    try {
      ds->SetFiltered(false);
      ds->SetFilterText(text);
    } catch (...) {
    }
    // The saved filter is forgotten when the condition itself is gone. One that is merely turned
    // off still has text and stays saved, so RestoreRootFilter can bring it back with the next
    // read.
    if (text.trimmed().isEmpty() && View == RootView())
      FFilterParams.clear();
    RebuildKeepingWidths(View);
    RecountFetchedAfterFilter(View);
  } else if (text != ds->Filter() || on != ds->Filtered()) {
    try {
      TWaitCursor cursor;
      ds->SetFilterText(text);
      ds->SetFiltered(on);
    } catch (...) {
      // The error is kept here so that it can be shown last, once the unfiltered rows are back,
      // whatever the recovery below runs into.
      const std::exception_ptr error = std::current_exception();
      // The grid shows no filter that is not applied; the rows come back.
      View->SetFilterActiveSilently(false);
      try {
        ds->SetFiltered(false);
        ds->SetFilterText(QString());
        // The refused filter may have left the data set closed; it is opened again so that the
        // grid has rows to show.
        if (!ds->Active())
          ds->Open();
      } catch (...) {
      }
      RebuildKeepingWidths(View);
      UpdateFilteredText();
      ShowException(error);
      // Leaving here skips the count below, which is meant for a filter that was applied.
      return;
    }
    RebuildKeepingWidths(View);
    RecountFetchedAfterFilter(View);
  }
  // A table page filtered by the server counts the rows the filter leaves:
  // the pages and the record status follow them.
  if (View == RootView() && IsSQLFilter() && FShowLimit && !FTableName.isEmpty() &&
      ds->Active()) {
    // A synchronous frame counts at once. An asynchronous one sets the total to -1, meaning
    // unknown, so that the old number is not taken for the filtered one; if the table editor's
    // option forbids counting, it stays at -1.
    if (!IsAsyncExec()) {
      UpdateRecordsTotal(ds);
    } else {
      // The count runs beside the rows and sets the total when it ends.
      FRecordsTotal = -1;
      if (!TableEditorDoesNotCount())
        CountRecords();
    }
    UpdateRecordsStatus();
    UpdateLimitActions();
  }
  UpdateFilteredText();
}

void TBaseDataFrame::RecountFetchedAfterFilter(TDataGridTableView *View) {
  // The data read its rows again through the filter (or without it): the
  // rows fetched are those it holds now, however many the last read had.
  if (View != RootView() || View->DataSet() != Query())
    return;
  // The frame's number and the one stored with the data set's info are set together, so that the
  // two agree when either is read later.
  FRecordsFetched = View->RecordCount();
  if (TDataSetInfo *info = FDataSetInfoMap.Get(Query()))
    info->RecordsFetched = FRecordsFetched;
  UpdateRecordsStatus();
}

QString TBaseDataFrame::GetFocusedViewFilterText() const {
  TDataGridTableView *view = FocusedView();
  // The result is empty when the server already applies the filter or when nothing is filtered.
  // What remains is a filter the grid applies by itself, returned with its field names quoted for
  // use in SQL.
  if (IsSQLFilter() || !view || view->HasServerFilterHook() || !view->Filter().Filtering())
    return QString();
  return QuoteFilterFieldNames(view, view->FilterText());
}

int TBaseDataFrame::GetFilteredRecordCount(TDataGridTableView *View) const {
  // Rows the grid filters itself it holds all of, in grid mode too.
  if (!View || View->HasServerFilterHook())
    return -1;
  return View->FilteredRecordCount();
}

void TBaseDataFrame::UpdateFilteredText() {
  TDataGridTableView *view = FocusedView();
  if (!view || !view->Filter().Filtering()) {
    SetStatusText(3, QString());
    return;
  }
  // A grid that filters by itself and leaves 37 rows shows "Records filtered: 37"; a count of -1
  // shows "Filtered" without a number.
  const int count = GetFilteredRecordCount(view);
  SetStatusText(3, count < 0
                       ? GetMessageString(QStringLiteral("sFiltered"), QStringLiteral("Filtered"))
                       : Format(GetMessageString(QStringLiteral("sRecordsFiltered"),
                                                 QStringLiteral("Records filtered: %d")),
                                {count}));
}

void TBaseDataFrame::SaveRootFilter() {
  TDataGridTableView *root = RootView();
  if (!root || root->IsCardView())
    return;
  // An empty filter is saved as an empty array, which RestoreRootFilter takes as nothing to
  // restore. The item names are stored along, so the conditions can be matched to columns by name
  // later.
  FFilterParams = root->Filter().IsEmpty() ? QByteArray() : root->Filter().Save(ItemNames(root));
  // The statement and the table name together mark what the filter belongs to. RestoreRootFilter
  // builds the same string and drops out if it differs, so a filter is not put on the result of
  // another query.
  FFilterParamsSQL = SQL() + QLatin1Char('\n') + FTableName;
}

void TBaseDataFrame::RestoreRootFilter() {
  TDataGridTableView *root = RootView();
  if (FFilterParams.isEmpty() || !root || root->IsCardView() ||
      FFilterParamsSQL != SQL() + QLatin1Char('\n') + FTableName)
    return;
  TDataGridFilter filter;
  // This finds the columns that were lost. It starts with the field of each loaded condition, and
  // those that survive ResolveLinks are taken out one by one. With conditions on a, b and b, and
  // column b dropped, the list goes from a, b, b to b, b, and without duplicates the message names
  // b once.
  QStringList gone;
  try {
    filter.Load(FFilterParams);
    for (const TDataGridFilterCondition &c : filter.Conditions())
      gone << c.FieldName;
    filter.ResolveLinks(ItemNames(root));
  } catch (...) {
    // Parameters that cannot be loaded are dropped, or the same error would come up again at each
    // read of this statement.
    FFilterParams.clear();
    ShowException(std::current_exception());
    return;
  }
  for (const TDataGridFilterCondition &c : filter.Conditions())
    gone.removeOne(c.FieldName);
  gone.removeDuplicates();
  // A column renamed or dropped meanwhile takes its conditions along: what
  // is left of the filter would let other rows through, so it comes back
  // turned off, and the user is told.
  if (!gone.isEmpty() && filter.Active())
    TellFilterTurnedOff(gone.join(QStringLiteral(", ")));
  // FRestoreFilterOff is set by OpenTurningOffRefusedFilter while it reads the rows again;
  // restoring the filter as active then would bring back the condition the server has just
  // refused.
  if (FRestoreFilterOff || !gone.isEmpty())
    filter.SetActive(false);
  root->SetFilter(filter);
}

void TBaseDataFrame::TellFilterTurnedOff(const QString &Why) {
  const QString message = DataFrameTexts::FilterTurnedOff() + QStringLiteral("\n\n") + Why;
  // Told once the data are shown, after the command that read them.
  QTimer::singleShot(0, this, [message] { ShowErrorBox(message); });
}

// Runs Open and, if the database refuses it while the data set has a filter in effect, tries once
// more without that filter. OpenAgain, when given, replaces Open for the second try. An error in
// the second try goes to the caller.
void TBaseDataFrame::OpenTurningOffRefusedFilter(TDataSet *DataSet,
                                                 const std::function<void()> &Open,
                                                 const std::function<void()> &OpenAgain) {
  std::exception_ptr refused;
  try {
    Open();
    return;
  } catch (...) {
    refused = std::current_exception();
    // Other errors are passed on untouched: without a filter in effect, or with an error that is
    // not the database's, leaving the filter out would not help.
    if (!DataSet || !DataSet->Filtered() || DataSet->Filter().trimmed().isEmpty() ||
        !IsDBException(refused))
      throw;
  }
  // The filter stays in the grid, turned off, for the user to mend or turn
  // on again; the rows come without it.
  try {
    DataSet->Close();
  } catch (...) {
  }
  DataSet->SetFiltered(false);
  DataSet->SetFilterText(QString());
  // Views on several levels may show this data set, so the levels are searched by data set, and
  // each such view shows its filter as turned off.
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View(); view && view->DataSet() == DataSet)
      view->SetFilterActiveSilently(false);
  FRestoreFilterOff = true;
  {
    // The guard resets the flag even if the second open throws; left set, it would turn off
    // filters restored by later, unrelated reads.
    const auto restored = qScopeGuard([this] { FRestoreFilterOff = false; });
    (OpenAgain ? OpenAgain : Open)();
  }
  // A table page counts the rows without the filter.
  if (DataSet == Query() && DataSet->Active() && FShowLimit && !FTableName.isEmpty() &&
      !IsAsyncExec()) {
    UpdateRecordsTotal(DataSet);
    UpdateRecordsStatus();
    UpdateLimitActions();
  }
  UpdateFilteredText();
  // The original error is given as the reason, since the second open succeeded and the user would
  // otherwise not learn why the filter is off.
  TellFilterTurnedOff(ExceptionMessage(refused));
}

// ---------------------------------------------------------------------------
// Quick filters and the find box

bool TBaseDataFrame::CanQuickFilter() const {
  TDataGridTableView *view = GetFocusedTableView();
  // A find box that does not exist yet does not stand in the way; one that exists must be enabled.
  return Active() && IsResultSet() && FocusedField() && view && view->FocusedRecordIndex() >= 0 &&
         (!FFindEdit || FFindEdit->isEnabled());
}

// Code 0 clears the filter, 7 turns the value into a LIKE pattern, and the other codes get their
// operator from QuickFilterOperator. HasValue makes Value count even when it is null; otherwise
// the focused record's value is used. The new condition replaces the view's whole filter, unlike
// SetColumnFilter, which keeps the other columns' conditions.
void TBaseDataFrame::QuickFilter(int Code, int Column, const QVariant &Value, bool HasValue) {
  TDataGridTableView *view = GetFocusedTableView();
  TField *field = view ? view->ItemField(Column) : nullptr;
  if (!field || !view->AllowFiltering())
    return;
  if (Code == 0) {
    view->ClearFilter();
    UpdateFilteredText();
    return;
  }
  QVariant value = HasValue ? Value : view->FocusedValue(Column);
  QString display;
  if (!value.isValid() || value.isNull()) {
    // Null and invalid values are brought to one form, an invalid QVariant shown as NULL, the same
    // form the column drop-down uses for blanks.
    value = QVariant();
    display = QStringLiteral("NULL");
  } else {
    const QString sqlText = GridRules::SqlDateTimeVariantText(value);
    display = !sqlText.isEmpty() ? sqlText : HasValue ? value.toString() : field->TextOf(value);
    if (Code == 7) {
      // For LIKE both the value and its shown text become the pattern. It is built from the given
      // value, or from the cell's displayed text when the value came from the focused record.
      display = MakeLikePattern(HasValue ? value.toString() : display);
      value = display;
    }
  }
  // Latin-1 maps each byte to the character of the same number, so bytes 41 and E9 (hex) become
  // two characters and none is lost. As a string the value then gets a string literal from
  // SqlValueType.
  if ((IsSQLFilter() || view->GridMode()) && value.typeId() == QMetaType::QByteArray)
    value = QString::fromLatin1(value.toByteArray());
  TDataGridFilter filter;
  filter.Add({field->FieldName(), GridRules::QuickFilterOperator(Code), value, display});
  filter.SetActive(true);
  view->SetFilter(filter);
  UpdateFilteredText();
}

void TBaseDataFrame::aDisableFilterExecute() {
  if (TDataGridTableView *view = FocusedView())
    view->ClearFilter();
  UpdateFilteredText();
}

// ---------------------------------------------------------------------------
// Filters of the column headers

void TBaseDataFrame::ColumnFilterButtonClick(TDataGridTableView *View, int Item) {
  if (!View || !View->ItemFilterable(Item))
    return;
  // What the open cell editor holds goes into its record first, as a click
  // elsewhere in the grid takes it.
  View->EndCellEdit();
  auto *dropDown = new TGridFilterDropDown(View, Item);
  // The drop-down can outlive the view, for instance when the data are closed while it is open.
  // The guarded pointer lets the callback notice that, and the field is looked up again at the
  // time of the choice.
  QPointer<TDataGridTableView> view(View);
  dropDown->OnChoose = [this, view, Item](TGridFilterDropDown::TChoice Choice,
                                          const QVariant &Value, const QString &Text) {
    if (!view)
      return;
    TField *field = view->ItemField(Item);
    if (!field)
      return;
    try {
      // The choice of all rows leaves this list empty, and SetColumnFilter then removes the
      // column's conditions while keeping those of other columns.
      QList<TDataGridFilterCondition> conditions;
      switch (Choice) {
      case TGridFilterDropDown::fcBlanks:
        conditions << TDataGridFilterCondition{field->FieldName(), foEqual, QVariant(),
                                               QStringLiteral("NULL")};
        break;
      case TGridFilterDropDown::fcNonBlanks:
        conditions << TDataGridFilterCondition{field->FieldName(), foNotEqual, QVariant(),
                                               QStringLiteral("NULL")};
        break;
      case TGridFilterDropDown::fcValue: {
        // Shown as a quick filter shows its value.
        const QString sqlText = GridRules::SqlDateTimeVariantText(Value);
        conditions << TDataGridFilterCondition{field->FieldName(), foEqual, Value,
                                               sqlText.isEmpty() ? Text : sqlText};
        break;
      }
      case TGridFilterDropDown::fcCustom:
        // The dialog sets the filter itself, so the callback returns without reaching
        // SetColumnFilter below.
        ShowCustomFilter(view, Item);
        return;
      case TGridFilterDropDown::fcAll:
        break;
      }
      SetColumnFilter(view, Item, conditions);
    } catch (...) {
      ShowException(std::current_exception());
    }
  };
  const QRect anchor = View->FilterDropDownRect(Item);
  // The list is as wide as its column up to 480: a column of 120 gives 120, one of 900 gives 480.
  dropDown->Popup(anchor.topLeft(), qMin(anchor.width(), 480));
}

bool TBaseDataFrame::ShowCustomFilter(TDataGridTableView *View, int Item) {
  TField *field = View ? View->ItemField(Item) : nullptr;
  if (!field || !View->ItemFilterable(Item))
    return false;
  // Two conditions of the column are all the dialog shows.
  if (View->Filter().HasGroups() || View->Filter().FieldConditions(field->FieldName()).size() > 2)
    return ShowFilterBuilder(View);
  TfmCustomFilter dialog(QApplication::activeWindow());
  // The server's dates and times are typed in the column's own editors.
  const TDataGridEditorKind kind = View->ItemProperties(Item).Kind;
  // The factory stays empty for other kinds of columns, and the dialog then has no editor of the
  // column's own to use.
  TfmCustomFilter::TEditorFactory editor;
  if (kind == ekSqlDate || kind == ekSqlTimeInterval)
    editor = [this, View, Item](QWidget *parent) { return CreateItemEditor(View, parent, Item); };
  dialog.Init(View, Item, editor,
              [this, field](const QString &Text, QVariant &Value, QString &Error) {
                return ReadFilterValue(field, Text, Value, Error);
              });
  // Cancelling returns false and leaves the filter as it was; true means that new conditions were
  // handed to SetColumnFilter.
  if (RunModalDialog(&dialog) != mrOk)
    return false;
  SetColumnFilter(View, Item, dialog.Conditions());
  return true;
}

void TBaseDataFrame::ShowFilterButtonState(TDataGridNavigator *Navigator,
                                           TDataGridTableView *View) {
  // A card view below the top filters its cards only when all rows are
  // loaded.
  const QString reason =
      View && !View->AllowFiltering()
          ? QStringLiteral("Not available: this card view is filtered only with Load All Rows "
                           "(Grid Mode in the grid's popup menu)")
          : QString();
  // The reason is set again just when it differs from the one shown. An empty reason makes the
  // button available.
  if (Navigator && Navigator->ButtonUnavailable(nbFilter) != reason)
    Navigator->SetButtonUnavailable(nbFilter, reason);
}

bool TBaseDataFrame::ShowFilterBuilder(TDataGridTableView *View) {
  if (!View || !View->AllowFiltering())
    return false;
  View->EndCellEdit();
  TfmFilterBuilder dialog(QApplication::activeWindow());
  QPointer<TDataGridTableView> view(View);
  dialog.Init(
      View,
      [this, view](QWidget *parent, int item) {
        // The server's dates and times are typed in the column's own editors.
        const TDataGridEditorKind kind = view->ItemProperties(item).Kind;
        if (kind == ekSqlDate || kind == ekSqlTimeInterval)
          return CreateItemEditor(view, parent, item);
        return TDataGridCustomEditor();
      },
      [this, view](int item, const QString &Text, QVariant &Value, QString &Error) {
        return ReadFilterValue(view->ItemField(item), Text, Value, Error);
      });
  // The view may have been destroyed while the modal dialog was running, so the guarded pointer is
  // tested before the tree is used.
  if (RunModalDialog(&dialog) != mrOk || !view)
    return false;
  SetViewFilterTree(view, dialog.Tree());
  return true;
}

void TBaseDataFrame::SetViewFilterTree(TDataGridTableView *View, const TDataGridFilterNode &Tree) {
  if (!View || !View->AllowFiltering())
    return;
  const bool asText = IsSQLFilter() || View->GridMode();
  // A std::function lets the lambda call itself for nested groups. Each node gets the same
  // treatment as in SetColumnFilter: the link index is dropped, nulls take one form, and bytes
  // become text where the server will read the condition.
  std::function<void(TDataGridFilterNode &)> prepare = [&](TDataGridFilterNode &node) {
    for (TDataGridFilterNode &item : node.Items)
      prepare(item);
    TDataGridFilterCondition &c = node.Condition;
    c.LinkIndex = -1;
    if (!c.Value.isValid() || c.Value.isNull())
      c.Value = QVariant();
    else if (asText && c.Value.typeId() == QMetaType::QByteArray)
      c.Value = QString::fromLatin1(c.Value.toByteArray());
  };
  TDataGridFilterNode tree = Tree;
  prepare(tree);
  TDataGridFilter filter;
  filter.SetTree(tree);
  // A filter the builder left without conditions is no filter; any other
  // is on.
  if (filter.IsEmpty())
    filter = TDataGridFilter();
  else
    filter.SetActive(true);
  View->SetFilter(filter);
  UpdateFilteredText();
}

// Turns typed text into a value of the column, first as one of the server's own dates or times,
// then through the find box's rules with the grid's display formats. On false, Error holds what
// the rules reported. Text that reads as null is refused here, while ApplyFindPanel passes such a
// value on to QuickFilter.
bool TBaseDataFrame::ReadFilterValue(TField *Field, const QString &Text, QVariant &Value,
                                     QString &Error) const {
  // As the find box reads it.
  if (GridRules::SqlDateTimeFindValue(Field, Text, Value))
    return true;
  TBaseGridOptions *grid = DataFrameGridOptions();
  const GridRules::TFindValue found = GridRules::FindPanelValue(
      Text, GridRules::GridFieldType(Field), grid ? grid->DateFormat() : QString(),
      grid ? grid->TimeFormat() : QString(), grid ? grid->DateTimeFormat() : QString());
  if (!found.Ok || found.Value.isNull()) {
    Error = found.Error;
    return false;
  }
  Value = GridRules::GridCellValue(Field, found.Value);
  return true;
}

void TBaseDataFrame::SetColumnFilter(TDataGridTableView *View, int Item,
                                     QList<TDataGridFilterCondition> Conditions) {
  TField *field = View ? View->ItemField(Item) : nullptr;
  if (!field || !View->AllowFiltering())
    return;
  for (TDataGridFilterCondition &c : Conditions) {
    c.FieldName = field->FieldName();
    c.LinkIndex = -1;
    // An OR joins conditions of this column only.
    c.JoinOr = c.JoinOr && &c != &Conditions.first();
    if (!c.Value.isValid() || c.Value.isNull())
      c.Value = QVariant();
    else if ((IsSQLFilter() || View->GridMode()) && c.Value.typeId() == QMetaType::QByteArray)
      c.Value = QString::fromLatin1(c.Value.toByteArray());
  }
  // The work is done on a copy of the view's filter, so conditions on other columns survive. An
  // empty list removes this column's conditions.
  TDataGridFilter filter = View->Filter();
  filter.SetFieldConditions(field->FieldName(), Conditions);
  // A filter whose last condition went is no filter; any other is on.
  if (filter.IsEmpty())
    filter = TDataGridFilter();
  else
    filter.SetActive(true);
  View->SetFilter(filter);
  UpdateFilteredText();
}

void TBaseDataFrame::ApplyFindPanel() {
  TDataGridTableView *view = GetFocusedTableView();
  // A filter that left no rows leaves no focused cell: the column whose
  // caption is drawn as focused is still the one the box finds in.
  int column = FocusedColumn();
  if (column < 0 && view)
    column = view->HeaderFocusedItem();
  TField *field = view ? view->ItemField(column) : nullptr;
  if (!FFindEdit || FFindEdit->text().isEmpty() || !field)
    return;
  // The server's own date and time texts are tried first and filtered by equality, before the
  // general rules can read them in the grid's display formats.
  if (QVariant value; GridRules::SqlDateTimeFindValue(field, FFindEdit->text(), value)) {
    QuickFilter(1, column, value, true);
    return;
  }
  TBaseGridOptions *grid = DataFrameGridOptions();
  const GridRules::TFindValue found = GridRules::FindPanelValue(
      FFindEdit->text(), GridRules::GridFieldType(field), grid ? grid->DateFormat() : QString(),
      grid ? grid->TimeFormat() : QString(), grid ? grid->DateTimeFormat() : QString());
  // The find box's Enter handler catches this and shows the message; another caller has to catch
  // it as well.
  if (!found.Ok)
    throw EConvertError(found.Error);
  // The operator is turned back into QuickFilter's codes: LIKE gives 7, not equal gives 2, and
  // anything else is taken as equality, 1.
  const int code = found.Operator == foLike ? 7 : (found.Operator == foNotEqual ? 2 : 1);
  QuickFilter(code, column, GridRules::GridCellValue(field, found.Value), true);
}

void TBaseDataFrame::UpdateFindHint() {
  // The box is created and connected on the first call; later calls just refresh the hint, so the
  // handlers are not connected twice. Its Qt parent, the data bar or else the frame, owns it.
  if (!FFindEdit) {
    FFindEdit = new QLineEdit(FDataBar ? static_cast<QWidget *>(FDataBar) : this);
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] {
      try {
        ApplyFindPanel();
      } catch (...) {
        ShowException(std::current_exception());
      }
    });
    // While typing, the first row from the focused one on whose cell in
    // the focused column holds the text is focused and marked; Enter then
    // filters by it.
    connect(FFindEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
      TDataGridTableView *view = GetFocusedTableView();
      const int item = view ? view->FocusedItem() : -1;
      if (text.isEmpty() || item < 0)
        return;
      QAbstractItemModel *model = view->model();
      const int rows = model->rowCount();
      // Without a current row the index is -1, and the search starts at row 0.
      const int start = std::max(0, view->currentIndex().row());
      for (int k = 0; k < rows; ++k) {
        // The remainder wraps the search around the end: with 10 rows and row 8 focused, the order
        // is 8, 9, 0 and on to 7. Starting at the focused row keeps the focus in place while that
        // row still matches the longer text.
        const QModelIndex index = model->index((start + k) % rows, item);
        if (view->CellText(index).contains(text, Qt::CaseInsensitive)) {
          view->setCurrentIndex(index);
          view->scrollTo(index);
          return;
        }
      }
    });
  }
  TDataGridTableView *view = GetFocusedTableView();
  const int item = view ? view->FocusedItem() : -1;
  FFindEdit->setToolTip(
      Format(GetMessageString(QStringLiteral("sFindIn"), QStringLiteral("Find in '%s'")),
             {item >= 0 ? view->ItemCaption(item) : QString()}));
}

// ---------------------------------------------------------------------------
// Sorting and grouping

bool TBaseDataFrame::IsDBException(std::exception_ptr E) const {
  // An exception_ptr does not reveal its type, so it is thrown again and caught here; classes
  // derived from EDatabaseError count too. E must not be null, as rethrowing a null pointer is
  // undefined.
  try {
    std::rethrow_exception(E);
  } catch (const EDatabaseError &) {
    return true;
  } catch (...) {
    return false;
  }
}

void TBaseDataFrame::aClearSortingExecute() {
  if (TDataGridTableView *view = FocusedView())
    view->ClearSorting(true);
}

void TBaseDataFrame::SortingChanged(TDataGridTableView *View) {
  if (FDestroyingGridViews || FSortingChanging || !View)
    return;
  TDataSet *ds = View->DataSet();
  TDataSetInfo *info = FDataSetInfoMap.Get(ds);
  const bool top = View->Level() && View->Level()->IsTopLevel();
  if (top && View->IsCardView())
    return;
  // The steps below can change the sorting of the view themselves; the flag makes a nested call
  // return at once, and the scope guard clears it on each way out.
  FSortingChanging = true;
  const auto end = qScopeGuard([&] { FSortingChanging = false; });
  if (top)
    AdjustGridModeSorting(View);
  if (info) {
    // The data set's list of sorted fields is rebuilt from the view, in the same order.
    // RestoreSorting reads it to put the sorting back after the items were rebuilt.
    info->SortedFields().Clear();
    for (const TDataGridSortColumn &s : View->Sorting())
      if (TField *f = View->ItemField(s.Column))
        AddSortedField(ds, f, s.Descending);
  }
  // A database error means the order was refused, so it is removed from both the view and the
  // stored list, or it would return with RestoreSorting. Other errors leave the sorting alone. In
  // both cases the error is thrown again for the caller below to show.
  const auto rejected = [&](std::exception_ptr error) {
    if (IsDBException(error)) {
      View->ClearSorting(false);
      if (info)
        info->SortedFields().Clear();
    }
    std::rethrow_exception(error);
  };
  try {
    if (top) {
      if (View->GridMode() || IsSQLSort()) {
        // A new order moves rows between pages, so from a later page the first one is read
        // instead, as ServerFilterHook does for a new filter.
        if (IsSQLSort() && FShowLimit && FRecordFrom > 0) {
          sbFirstClick();
        } else {
          TWaitCursor cursor;
          ApplyServerSorting(View);
        }
      }
    } else if (View->GridMode() && CanSortColumns() && ds) {
      // A detail level's data set may not have been read yet; it is opened before the server's
      // order is applied to it.
      if (!ds->Active())
        OpenLevelDataSet(ds);
      ApplyLevelServerSorting(View);
    }
  } catch (...) {
    try {
      rejected(std::current_exception());
    } catch (...) {
      ShowException(std::current_exception());
    }
  }
}

void TBaseDataFrame::RestoreSorting(TDataGridTableView *View) {
  TDataSetInfo *info = View ? FDataSetInfoMap.Get(View->DataSet()) : nullptr;
  if (!info || info->SortedFields().Count() == 0)
    return;
  QList<TDataGridSortColumn> sorting;
  for (int i = 0; i < info->SortedFields().Count(); ++i) {
    const TSortedFieldItem *item = info->SortedFields().Items(i);
    int column = -1;
    // The stored index is trusted when the name there still matches. This matters for a result
    // with two columns of the same name: with id, name, id sorted by the last, index 2 is kept,
    // where a search by name could find index 0. If the columns moved, the name decides, and a
    // field that is gone is left out.
    if (item->FieldIndex() >= 0 && item->FieldIndex() < View->ItemCount() &&
        View->ItemField(item->FieldIndex()) &&
        View->ItemField(item->FieldIndex())->FieldName() == item->FieldName())
      column = item->FieldIndex();
    if (column < 0)
      column = View->ItemOfField(item->FieldName());
    if (column >= 0)
      sorting << TDataGridSortColumn{column, item->Desc()};
  }
  // With the flag set, a SortingChanged call caused by SetSorting returns at once, so putting the
  // sorting back neither rewrites the stored list nor reads the rows again.
  FSortingChanging = true;
  View->SetSorting(sorting, false);
  FSortingChanging = false;
}

void TBaseDataFrame::GroupingChanged(TDataGridTableView *View) {
  if (FDestroyingGridViews || FGroupingChanged || !View || View->IsCardView())
    return;
  FGroupingChanged = true;
  const auto end = qScopeGuard([&] { FGroupingChanged = false; });
  const QList<int> groups = View->GroupItems();
  if (View->GridMode() || IsSQLSort()) {
    // The server delivers the rows in group order.
    QList<TDataGridSortColumn> sorting;
    // Group columns come first, keeping their old direction or ascending if they had none, and the
    // other sorted columns follow in their old order. With 0 ascending and 2 descending, grouping
    // by 2 gives 2 descending, then 0 ascending.
    const QList<TDataGridSortColumn> old = View->Sorting();
    for (int item : groups) {
      TDataGridSortColumn s{item, false};
      for (const TDataGridSortColumn &o : old)
        if (o.Column == item)
          s.Descending = o.Descending;
      sorting << s;
    }
    for (const TDataGridSortColumn &o : old)
      if (!groups.contains(o.Column))
        sorting << o;
    View->SetSorting(sorting, true);
  }
  FNeedGroupingOnDataFetched = !groups.isEmpty();
}

// ---------------------------------------------------------------------------
// Summaries

bool TBaseDataFrame::ShowGridSummary(TDataGridTableView *View) {
  // The leading :: picks the free function; without it the method would call itself.
  return ::ShowGridSummary(View);
}

void TBaseDataFrame::ShowColumnSummary() {
  TDataGridTableView *view = GetFocusedTableView();
  if (!view || view->IsCardView())
    return;
  auto openDialog = [&] {
    ShowGridSummary(view);
    UpdateFooters(view);
  };
  if (IsLoadAllRowsMode()) {
    openDialog();
    return;
  }
  QString text = GetMessageString(
      QStringLiteral("sAskSwitchToLoadAllRowsMode"),
      QStringLiteral("Grid summary works in grid mode Load All Rows only. Do you want to change "
                     "grid mode?"));
  // A total below 0 is unknown and might be large, so the user is warned then as well as when the
  // count reaches the limit set in the options.
  if (FRecordsTotal < 0 || FRecordsTotal >= DataStaticOptions()->SwitchToGridModeRecs())
    text += QStringLiteral("\r\n") +
            GetMessageString(QStringLiteral("sMayTakeMuchTime"),
                             QStringLiteral("Note that it may take much time."));
  if (MessageDlgEx(text, mtConfirmation, MsgDlgButton(mbYes) | MsgDlgButton(mbCancel), 0) != mrYes)
    return;
  // The flag is set before the mode changes because the rows may arrive later, and it asks for the
  // dialog once they do. If the mode has changed and nothing is executing any more, it is cleared
  // below and the dialog opens here, so that it does not open twice.
  FNeedSummaryOnDataFetched = true;
  SetGridMode(gmLoadAllRows);
  if (IsLoadAllRowsMode() && !Executing()) {
    FNeedSummaryOnDataFetched = false;
    openDialog();
  }
}

// The data frame's grid items: which editor each column gets, display
// formats and widths, the grid options applied to the views, cell painting
// and the fitting of column widths.

#include "dataview/BaseDataFm.h"

#include "dataview/GridItemRules.h"

#include "appcore/AppearanceGridOptions.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/GridOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>

#include <climits>

namespace {

// The fallback is one static object, so the reference stays valid and callers need no null check.
// The options are asked for again on each call, so a caller sees the frame's real options as soon
// as there are any.
TBaseGridOptions &GridOptionsOrDefaults() {
  if (TBaseGridOptions *o = DataFrameGridOptions())
    return *o;
  static TBaseGridOptions defaults;
  return defaults;
}

} // namespace

// ---------------------------------------------------------------------------
// Formats

int TBaseDataFrame::StrFldsWidth() const {
  // A value set on the database wins over the grid options, so frames on different databases can
  // use different widths. A property that is set but does not convert to a number reads as 0 and
  // does not fall back to the options.
  if (FDatabase) {
    const QVariant v = FDatabase->property("StrFldsWidth");
    if (v.isValid())
      return v.toInt();
  }
  return GridOptionsOrDefaults().StrFldsWidth();
}

// The map is keyed by the field object and never holds an empty format: an empty text removes the
// entry instead.
void TBaseDataFrame::SetFieldFormatText(const TField *Field, const QString &Format) {
  if (Format.isEmpty())
    FFieldFormats.remove(Field);
  else
    FFieldFormats.insert(Field, Format);
}

// Format and width are independent. A rule with HasFormat and an empty Format clears what was
// stored for the field, while a rule without HasFormat leaves the stored format alone.
void TBaseDataFrame::SetFieldDisplayFormat(TField *Field) {
  if (!Field)
    return;
  const GridItemRules::TFieldDisplay d =
      GridItemRules::BaseFieldDisplay(Field, GridOptionsOrDefaults(), StrFldsWidth());
  if (d.HasFormat)
    SetFieldFormatText(Field, d.Format);
  if (d.HasWidth)
    Field->SetDisplayWidth(d.Width);
}

void TBaseDataFrame::RefreshFieldFormats() {
  for (int i = 0; i < DatasetCount(); ++i)
    if (TDataSet *ds = GetDatasets(i))
      for (int f = 0; f < ds->Fields()->Count(); ++f)
        SetFieldDisplayFormat(ds->Fields()->Fields(f));
}

// ---------------------------------------------------------------------------
// Editors

TDataGridEditorKind TBaseDataFrame::GetEditPropertiesClass(TField *Field) {
  // ViewNeedsRebuild compares the items with this answer and CreateViewItems assigns it. Both must
  // go through here, or a view would count as outdated right after it was built.
  return GridItemRules::BaseEditorKind(Field, GridOptionsOrDefaults().ShowTextFields());
}

// Properties.Kind must be set before the call, as it decides which settings are filled in.
// Settings that do not belong to the kind keep the values they came with.
void TBaseDataFrame::SetupEditProperties(TDataGridItemProperties &Properties, TField *Field) {
  const TBaseGridOptions &o = GridOptionsOrDefaults();
  switch (Properties.Kind) {
  case ekText:
  case ekComboBox:
  case ekCurrency:
    Properties.AutoSelect = o.GridColAutoSelect();
    Properties.HideSelection = o.GridColHideSelection();
    // Two characters more than the digits leave room for a sign and a decimal separator: a
    // precision of 18 gives a limit of 20. Without a known precision the limit is left as it came.
    if (auto *bcd = dynamic_cast<TFMTBCDField *>(Field); bcd && bcd->Precision() > 0)
      Properties.MaxLength = bcd->Precision() + 2;
    break;
  case ekSpin:
    Properties.AutoSelect = o.GridColAutoSelect();
    Properties.HideSelection = o.GridColHideSelection();
    Properties.UseCtrlIncrement = o.UseCtrlInc();
    Properties.Increment = o.GridColSpinInc();
    Properties.LargeIncrement = o.GridColSpinLargeInc();
    Properties.SpinButtonPosition = int(o.GridColSpinButtonPos());
    Properties.SpinFastButtons = o.GridColSpinFastButtons();
    // Only these three types step through fractional values. An item without a field is treated as
    // holding whole numbers.
    Properties.FloatValues = Field && (Field->DataType() == ftFloat || Field->DataType() == ftBCD ||
                                       Field->DataType() == ftFMTBcd);
    break;
  case ekDate:
    Properties.DateTimeKind = Field && Field->DataType() == ftDateTime;
    break;
  case ekMemo:
    Properties.WantReturns = o.GridColMemoWantReturns();
    Properties.WantTabs = o.GridColMemoWantTabs();
    Properties.WordWrap = o.GridColMemoWordWrap();
    break;
  case ekTime:
    Properties.UseCtrlIncrement = o.UseCtrlInc();
    break;
  case ekBlob:
    // The flag is also read when painting: CustomDrawCell shows (MEMO) for a cell with it and
    // (BLOB) for one without.
    Properties.BlobMemo = Field && GridItemRules::IsMemoType(Field->DataType());
    if (Properties.BlobMemo) {
      Properties.WantReturns = o.GridColMemoWantReturns();
      Properties.WantTabs = o.GridColMemoWantTabs();
      Properties.WordWrap = o.GridColMemoWordWrap();
    }
    break;
  default:
    break;
  }
}

// The properties are taken from the item, changed and put back, so the editor kind chosen earlier
// survives and only its settings follow the current options.
void TBaseDataFrame::SetupViewItem(TDataGridTableView *View, int Item) {
  TDataGridItemProperties p = View->ItemProperties(Item);
  SetupEditProperties(p, View->ItemField(Item));
  View->SetItemProperties(Item, p);
}

// Tells whether the items no longer match the dataset's fields: another number of them, an item
// without a name, an editor kind that the rules would now choose differently, or a caption used
// twice. Without a dataset there is nothing to match, so the answer is no.
bool TBaseDataFrame::ViewNeedsRebuild(TDataGridTableView *View, TDataSet *DataSet) {
  if (!DataSet)
    return false;
  if (View->ItemCount() != DataSet->Fields()->Count())
    return true;
  QStringList captions;
  for (int i = 0; i < View->ItemCount(); ++i) {
    TField *field = View->ItemField(i);
    // CreateViewItems gives each item a name when it rebuilds, so an empty one marks an item that
    // has not been through it yet.
    if (View->ItemName(i).isEmpty() ||
        View->ItemProperties(i).Kind != GetEditPropertiesClass(field))
      return true;
    const QString caption = View->ItemCaption(i);
    if (captions.contains(caption))
      return true;
    captions << caption;
  }
  return false;
}

// Runs from the view's OnItemsRebuilt as well. Formats and editor settings are renewed every time,
// but kinds, names and hidden columns only on a rebuild, so an item that still fits keeps them.
void TBaseDataFrame::CreateViewItems(TDataGridTableView *View) {
  TDataSet *ds = View->DataSet();
  if (!ds)
    return;
  // Decided before the loop, because the loop changes the very names and kinds that
  // ViewNeedsRebuild looks at.
  const bool rebuild = FIsExecuteMethod || ViewNeedsRebuild(View, ds);
  for (int i = 0; i < View->ItemCount(); ++i) {
    TField *field = View->ItemField(i);
    SetFieldDisplayFormat(field);
    if (rebuild) {
      // Starting from fresh properties drops the settings of the kind the item had before.
      TDataGridItemProperties p;
      p.Kind = GetEditPropertiesClass(field);
      View->SetItemProperties(i, p);
      // The name is built from the field's index and not from the item's place: field 3 of a view
      // named Main becomes Main_Column3, or Main_Row3 in a card view. The item's number is used
      // only when it has no field.
      View->SetItemName(
          i, View->Name() +
                 (View->IsCardView() ? QStringLiteral("_Row") : QStringLiteral("_Column")) +
                 QString::number(field ? field->Index() : i));
      // Columns are only ever hidden here, never shown again, and a card view keeps the rows of
      // its invisible fields.
      if (!View->IsCardView() && field && !field->Visible())
        View->SetItemVisible(i, false);
    }
    // This has to follow the choice of the kind, since SetupEditProperties switches on it.
    SetupViewItem(View, i);
  }
  ViewOptionsApplied(View);
}

// ApplyViewOptions routes the view's OnCreateEditor here. The base answer is an empty editor for
// every item.
TDataGridCustomEditor TBaseDataFrame::CreateItemEditor(TDataGridTableView *, QWidget *, int) {
  return {};
}

// The base answer is false and leaves the number untouched.
bool TBaseDataFrame::SummaryValueNumber(TDataGridTableView *, int, const QVariant &, double &) {
  return false;
}

// As with SummaryValueNumber, false is returned and the text stays as it was passed in.
bool TBaseDataFrame::SummaryValueText(TDataGridTableView *, int, TDataGridSummaryKind,
                                      const QVariant &, QString &) {
  return false;
}

// ---------------------------------------------------------------------------
// View options

void TBaseDataFrame::SetOnFieldText(TFieldTextHook Hook) {
  // The hook is stored first because ApplyFieldTextHook looks at it to decide whether a view gets
  // a hook at all. Passing an empty hook therefore takes it off every view.
  FOnFieldText = std::move(Hook);
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View())
      ApplyFieldTextHook(view);
}

void TBaseDataFrame::ApplyFieldTextHook(TDataGridTableView *View) {
  // A view without the hook gives its values' own texts, with no work per
  // cell on the owner's behalf.
  if (!FOnFieldText) {
    View->ItemTextHook = nullptr;
    return;
  }
  // The frame's hook is looked up at each call and not captured, so the lambda follows a later
  // change. An item without a field keeps its text.
  View->ItemTextHook = [this, View](int item, QString &text) {
    if (FOnFieldText)
      if (const TField *field = View->ItemField(item))
        FOnFieldText(field, text);
  };
}

// May be called again for the same view, as RefreshOptions does: handlers are assigned, which
// replaces the earlier ones, and the selection signal is connected as unique so that it does not
// fire twice.
void TBaseDataFrame::ApplyViewOptions(TDataGridTableView *View) {
  const TBaseGridOptions &o = GridOptionsOrDefaults();
  // A view that belongs to no level yet is treated as a top-level one and gets the root options.
  const bool top = !View->Level() || View->Level()->IsTopLevel();
  // Starting from the view's current options keeps those that are not set below.
  TDataGridViewOptions v = View->ViewOptions();
  v.Indicator = top ? o.RootIndicator() : o.DetailIndicator();
  v.NewItemRow = top ? o.RootNewItemRow() : o.DetailNewItemRow();
  v.GroupByBox = top ? o.RootGroupByBox() : o.DetailGroupByBox();
  v.Navigator = top ? o.RootNavigator() : o.DetailNavigator();
  View->Navigator()->SetShowHints(o.ShowNavigatorHints());
  v.GroupByBoxText = GetMessageString(QStringLiteral("sTV_GroupPrompt"),
                                      QStringLiteral("Drag a column header here to group by that "
                                                     "column"));
  v.NewItemRowText = GetMessageString(QStringLiteral("sNewItemRowInfoText"),
                                      QStringLiteral("Click here to add a new row"));
  v.ColumnAutoWidth = o.ColumnAutoWidth();
  v.GridLines = TDataGridLines(o.GridLines());
  v.FocusCellOnCycle = o.FocusCellOnCycle();
  v.TabMovesToNextCell = true;
  // A width of zero or less counts as not set and gives cards of 280.
  v.CardWidth = o.CardWidth() > 0 ? o.CardWidth() : 280;
  v.CardLayout = o.CardLayoutDirection() == AppOptionTypes::ldVertical
                     ? TDataGridViewOptions::clVertical
                     : TDataGridViewOptions::clHorizontal;
  v.ImmediateEditor = o.ImmediateEditor();
  v.AutoSearch = o.AutoSearch();
  v.EditButtons = int(o.ShowEditButtons());
  v.AlwaysShowEditor = o.AlwaysShowEditor();
  v.CellHints = o.GridCellHints();
  v.FocusFirstCellOnNewRecord = o.FocusFirstCellOnNewRecord();
  v.GoToNextCellOnEnter = o.GoToNextCellOnEnter();
  v.MultiSelect = o.RowMultiSelect();
  // The two options are opposites: with InvertSelect on, single cells are not selected.
  v.CellSelect = !o.InvertSelect();
  v.CellAutoHeight = o.CellAutoHeight();
  v.CellTextMaxLineCount = o.CellTextMaxLineCount();
  View->SetViewOptions(v);

  // The order matters: CustomDrawCell first sets the formatted text, then the field hook may
  // change it. The other way round, formatting would overwrite the hook's text. Null cells and
  // card captions do not reach the hook.
  View->OnCustomDrawCell = [this](TDataGridCellDraw &d) {
    CustomDrawCell(d);
    if (FOnFieldText && !d.IsNull && !d.CardCaption && d.View)
      if (const TField *field = d.View->ItemField(d.Item))
        FOnFieldText(field, d.Text);
  };
  ApplyFieldTextHook(View);
  View->SummaryHooks.Number = [this, View](int item, const QVariant &value, double &number) {
    return SummaryValueNumber(View, item, value, number);
  };
  View->SummaryHooks.Text = [this, View](int item, TDataGridSummaryKind kind,
                                         const QVariant &summary, QString &text) {
    return SummaryValueText(View, item, kind, summary, text);
  };
  View->OnCreateEditor = [this, View](QWidget *parent, int item) {
    return CreateItemEditor(View, parent, item);
  };
  View->OnEditButtonClick = [this](TDataGridTableView *v, int item) {
    GridEditButtonClick(v, item);
  };
  View->OnFocusedItemChanged = [this](TDataGridTableView *v) { FocusedItemChanged(v); };
  // New items come without the frame's names and editor settings, so each rebuild by the view goes
  // back through CreateViewItems.
  View->OnItemsRebuilt = [this](TDataGridTableView *v) { CreateViewItems(v); };
  // Selection and focus decide what the actions may do.
  connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TBaseDataFrame::ScheduleUpdateActions, Qt::UniqueConnection);
  View->OnKeyDown = [this](TDataGridTableView *v, QKeyEvent *e) { return GridKeyDown(v, e); };
  // Queued: the message box must not run inside the editor's commit.
  View->OnEditError = [this](TDataGridTableView *, const QString &message) {
    QMetaObject::invokeMethod(
        this,
        [this, message] {
          // The setting is read when the queued call runs, not when the edit failed. The frame is
          // the call's context, so Qt drops the message if the frame is gone by then.
          if (ShowExceptions())
            ShowMessageText(message);
        },
        Qt::QueuedConnection);
  };
  View->OnDataCellDblClick = [this](TDataGridTableView *v) { GridDblClick(v); };
  View->OnContextMenu = [this](TDataGridTableView *, const QPoint &pos) { pmDataPopup(pos); };
}

void TBaseDataFrame::ApplyNavigatorOptions() {
  // It shows with the Data bar (not over the print preview); the views'
  // own navigators follow their options (ApplyViewOptions).
  FNavigator->SetShowHints(GridOptionsOrDefaults().ShowNavigatorHints());
}

// Hooks a navigator to whichever view ViewOf returns at the time of each event, so a change of
// view needs no new setup. In OnButtonClick, true means the press has been dealt with here, and
// false leaves it to the navigator.
void TBaseDataFrame::SetupNavigator(TDataGridNavigator *Navigator,
                                    std::function<TDataGridTableView *()> ViewOf) {
  for (int i = 0; i < nbButtonCount; ++i)
    Navigator->SetHint(i, NavigatorHint(i));
  Navigator->SetShowHints(GridOptionsOrDefaults().ShowNavigatorHints());
  Navigator->OnButtonClick = [this, Navigator, ViewOf](int button) {
    TDataGridTableView *view = ViewOf();
    TDataSource *source = Navigator->DataSource();
    // The special handling only applies while the view and the navigator work on the same dataset.
    // Otherwise a command could act on the rows of another one.
    if (!view || !source || view->DataSet() != source->DataSet())
      return false;
    // The filter comes before the code that ends open edits, so opening the builder does not
    // itself commit what an editor holds.
    if (button == nbFilter) {
      try {
        ShowFilterBuilder(view);
      } catch (...) {
        ShowException(std::current_exception());
      }
      return true;
    }
    // What a Form View editor or the open cell editor still holds is taken
    // by every command, as the record's own value (Cancel drops it).
    if (button == nbCancel) {
      CancelFormEdit();
    } else {
      // When the form's edit cannot be ended, the press stops here as handled, so the command does
      // not run on a record whose input was not taken.
      if (!EndFormEdit())
        return true;
      view->EndCellEdit();
    }
    // A view that holds every row steps through them as it shows them:
    // through its filter, in its order and groups.
    if (button <= nbLast && !view->GridMode()) {
      const int page = Navigator->PageSize();
      // Indexed by the button's number, so the order must match the navigator's buttons from 0 to
      // nbLast. With a page of 10, button 1 moves by -10 and button 4 by 10, while the two extreme
      // values reach for the first and last row.
      const int distance[] = {INT_MIN, -page, -1, 1, page, INT_MAX};
      try {
        // The record in edit goes first, as a step of the dataset posts it.
        if (TDataSet *ds = view->DataSet(); ds->State() == dsEdit || ds->State() == dsInsert)
          ds->CheckBrowseMode();
        // A failed post throws before this step, so the focus stays on the record that was
        // refused.
        view->MoveFocusedRecordBy(distance[button]);
      } catch (const EAbort &) {
        // Refused with its reason shown (the dataset's error handler).
      } catch (...) {
        ShowException(std::current_exception());
      }
      // Reached after a refusal too, so the buttons show the place where the focus really ended
      // up.
      Navigator->UpdateButtons();
      return true;
    }
    // A new record starts in the view, at its focused row (in a detail
    // level with the master row's keys).
    if (button == nbInsert || button == nbAppend) {
      try {
        // One call serves both buttons, and the argument tells an append from an insert.
        view->InsertRecord(button == nbAppend);
      } catch (...) {
        ShowException(std::current_exception());
      }
      return true;
    }
    // What the open cell editor holds is posted with the record, or dropped
    // with it.
    if (button == nbPost) {
      view->PostRecord();
      return true;
    }
    if (button == nbCancel) {
      view->CancelRecord();
      return true;
    }
    // The rows read again through a filter that names a column gone come
    // without it, as with Reopen Data.
    if (button == nbRefresh && view->DataSet() == Query()) {
      TDataSet *q = Query();
      try {
        // The first function is the normal refresh. The second opens the query and sets the
        // formats again, because they are stored per field object and must be there for the fields
        // the open dataset has.
        OpenTurningOffRefusedFilter(
            q, [q] { q->Refresh(); },
            [this, q] {
              q->Open();
              for (int f = 0; f < q->Fields()->Count(); ++f)
                SetFieldDisplayFormat(q->Fields()->Fields(f));
            });
        QueryReadAgain();
      } catch (const EAbort &) {
        // Refused with its reason shown (a row in edit that was not posted).
      } catch (...) {
        ShowException(std::current_exception());
      }
      Navigator->UpdateButtons();
      return true;
    }
    // The frame asks before deleting.
    if (button != nbDelete)
      return false;
    try {
      DeleteSelectedRecords(view);
    } catch (...) {
      ShowException(std::current_exception());
    }
    return true;
  };
  // Tells the navigator whether the focused row is the first or last as the view shows it, which
  // its filter and order can make different from the dataset's own place. False means the view has
  // no answer, as in grid mode.
  Navigator->OnRecordPlace = [this, Navigator, ViewOf](bool &first, bool &last) {
    // The navigator can still ask while the frame is being destroyed, when ViewOf must not be
    // called.
    if (FDestroying)
      return false;
    TDataGridTableView *view = ViewOf();
    TDataSource *source = Navigator->DataSource();
    if (!view || view->GridMode() || !source || view->DataSet() != source->DataSet())
      return false;
    view->FocusedRecordPlace(first, last);
    return true;
  };
  // A value typed into a cell's editor is an edit of its record already:
  // Post and Cancel take it.
  Navigator->OnEditPending = [this, Navigator, ViewOf] {
    if (FDestroying)
      return false;
    TDataGridTableView *view = ViewOf();
    TDataSource *source = Navigator->DataSource();
    return view && source && view->DataSet() == source->DataSet() && view->EditorHoldsChange();
  };
  // A step through the records moves the dataset; the view's focused row
  // goes with it.
  Navigator->OnButtonDone = [this, Navigator, ViewOf](int button) {
    TDataGridTableView *view = ViewOf();
    TDataSource *source = Navigator->DataSource();
    if (!view || !source || view->DataSet() != source->DataSet() || !source->DataSet())
      return;
    if (button == nbRefresh && source->DataSet() == Query()) {
      QueryReadAgain();
      return;
    }
    // Only the step buttons and the jump to a bookmark change the current record in a way the view
    // has to follow here.
    if (button > nbLast && button != nbGotoBookmark)
      return;
    // Record numbers start at 1 and row indexes at 0, so record 1 focuses row 0. A number of 0 or
    // less names no record, and the focus stays where it is.
    if (source->DataSet()->RecNo() > 0)
      view->SetFocusedRecordIndex(source->DataSet()->RecNo() - 1);
  };
  Navigator->OnError = [this](std::exception_ptr e) { ShowException(e); };
}

void TBaseDataFrame::UpdateNavigatorSource() {
  // The frame's own source serves the frame's query; a detail level or a
  // further result set is worked on through its view's source.
  TDataGridTableView *view = GetFocusedTableView();
  TDataSource *source = FDS;
  if (view && view->DataSet() && view->DataSet() != FDS->DataSet())
    source = SourceOfDataSet(view->DataSet());
  // The source is only set when it differs, which spares the navigator a needless change of
  // source.
  if (FNavigator->DataSource() != source)
    FNavigator->SetDataSource(source);
  // A read-only view offers no changes.
  const bool writable = !IsReadOnlyDataSet(source->DataSet());
  // Runs on every call, as the same navigator may move between a writable and a read-only dataset.
  for (const int button : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
    FNavigator->SetButtonVisible(button, writable);
  // Reading the rows of a statement with further result sets again would
  // run the whole statement again (a procedure's changes too).
  const bool refresh = FRecordSetList.isEmpty();
  FNavigator->SetButtonVisible(nbRefresh, refresh);
  // The views' own navigators offer the same refresh, so the rule has to hold for them as well.
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *v = level->View())
      v->Navigator()->SetButtonVisible(nbRefresh, refresh);
}

// The find hint belongs to the focused view, so a change in another view leaves it alone. The
// actions are updated in both cases.
void TBaseDataFrame::FocusedItemChanged(TDataGridTableView *View) {
  if (View == FocusedView())
    UpdateFindHint();
  ScheduleUpdateActions();
}

// Reads the application palette first and then lays the active theme over it, so every color has a
// value even without a theme. Text and TextHighlight come from the palette alone.
void TBaseDataFrame::ReadGridColors() {
  const QPalette pal = QApplication::palette();
  FGridColors.Highlight = pal.color(QPalette::Active, QPalette::Highlight);
  FGridColors.Inactive = pal.color(QPalette::Inactive, QPalette::Highlight).lighter(115);
  FGridColors.NullValuesFont = pal.color(QPalette::Disabled, QPalette::Text);
  FGridColors.Color = pal.color(QPalette::Base);
  FGridColors.Striped = pal.color(QPalette::AlternateBase);
  FGridColors.Text = pal.color(QPalette::Text);
  FGridColors.TextHighlight = pal.color(QPalette::Active, QPalette::HighlightedText);
  TBaseAppSettings *settings = GetAppSettings();
  TManagerAppearanceOptions *appearance = settings ? settings->Appearance() : nullptr;
  auto *theme =
      appearance ? dynamic_cast<TManagerAppearanceTheme *>(appearance->GetActiveTheme()) : nullptr;
  // Without a theme that has grid options, the palette colors stand.
  if (!theme || !theme->DataGrid())
    return;
  const TAppearanceGridOptions *g = theme->DataGrid();
  // Each call hands over the palette color just read as the second argument, so the palette block
  // has to run first.
  FGridColors.Highlight = GridItemRules::ThemeColor(g->HighlightColor(), FGridColors.Highlight);
  FGridColors.Inactive = GridItemRules::ThemeColor(g->InactiveColor(), FGridColors.Inactive);
  FGridColors.NullValuesFont =
      GridItemRules::ThemeColor(g->NullValuesFontColor(), FGridColors.NullValuesFont);
  FGridColors.Striped = GridItemRules::ThemeColor(g->StripedColor(), FGridColors.Striped);
  FGridColors.Color = GridItemRules::ThemeColor(g->Color(), FGridColors.Color);
}

// Brings open views in line with changed options without rebuilding their items. The colors are
// read first, since the repaint at the end of each round uses them.
void TBaseDataFrame::RefreshOptions() {
  ReadGridColors();
  ApplyNavigatorOptions();
  FdgData->BeginUpdate();
  // The guard ends the update on every way out, an exception included. Without it the grid would
  // stay locked.
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  const bool tabsOnTop = GridOptionsOrDefaults().DetailTabsOnTop();
  for (TDataGridLevel *level : FdgData->AllLevels()) {
    TDataGridTableView *view = level->View();
    if (!view)
      continue;
    ApplyViewOptions(view);
    if (TDataSet *ds = view->DataSet()) {
      for (int f = 0; f < ds->Fields()->Count(); ++f)
        SetFieldDisplayFormat(ds->Fields()->Fields(f));
      // Item settings are renewed only for an open dataset. SetupViewItem keeps the editor kinds,
      // so a changed kind waits for CreateViewItems.
      if (ds->Active())
        for (int i = 0; i < view->ItemCount(); ++i)
          SetupViewItem(view, i);
    }
    // Only the side of the tabs is changed. A level without children or with its tabs turned off
    // is left as it is.
    if (level->ChildCount() > 0 && level->DetailTabs() != dtabNone)
      level->SetDetailTabs(tabsOnTop ? dtabTop : dtabLeft);
    view->viewport()->update();
  }
  RefreshFormViewOptions();
}

// ---------------------------------------------------------------------------
// Painting

void TBaseDataFrame::CustomDrawCell(TDataGridCellDraw &Draw) {
  TDataGridTableView *view = Draw.View;
  TDataSet *ds = view ? view->DataSet() : nullptr;
  // While a record is being inserted, selected cells are painted like the others.
  const bool inserting = ds && ds->State() == dsInsert;
  // Colors are settled for every cell before any text is chosen, because the null and BLOB cases
  // below return early. Card views take only the text color and keep their own background.
  if (Draw.Selected && view && !view->IsCardView() && !inserting) {
    Draw.Background = Draw.ViewFocused ? FGridColors.Highlight : FGridColors.Inactive;
    Draw.TextColor = Draw.ViewFocused ? FGridColors.TextHighlight : FGridColors.Text;
  } else {
    Draw.TextColor = Draw.IsNull ? FGridColors.NullValuesFont : FGridColors.Text;
    // Record numbers with a remainder of 1 are striped, so record 0 is plain, record 1 striped and
    // record 2 plain again.
    if (view && !view->IsCardView())
      Draw.Background = GridOptionsOrDefaults().StripyGrid() && Draw.Record % 2 == 1
                            ? FGridColors.Striped
                            : FGridColors.Color;
  }
  // A null cell shows the null text and skips the formats, which need a value. The caption of a
  // card row keeps its own text even when the value is null.
  if (Draw.IsNull) {
    if (!Draw.CardCaption)
      Draw.Text = GridOptionsOrDefaults().NullText();
    return;
  }
  TField *field = view ? view->ItemField(Draw.Item) : nullptr;
  if (const TDataGridItemProperties &p = view->ItemProperties(Draw.Item); p.Kind == ekBlob) {
    // The value itself is shown on the Blob View page.
    Draw.Text = p.BlobMemo ? QStringLiteral("(MEMO)") : QStringLiteral("(BLOB)");
    return;
  }
  const QString format = FieldDisplayFormat(field);
  // Without a format the cell keeps the text it came with.
  if (!field || format.isEmpty())
    return;
  if (dynamic_cast<TNumericField *>(field)) {
    // The last argument is true when the options give no float format of their own.
    Draw.Text = GridItemRules::FormatNumber(field, format, Draw.Value,
                                            GridOptionsOrDefaults().FloatFormat().isEmpty());
  } else if (dynamic_cast<TDateTimeField *>(field) && Draw.Value.canConvert<QDateTime>()) {
    // Read once at the first formatted date and kept for all later cells, which saves reading the
    // system settings for each cell painted.
    static const TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
    const QDateTime dt = Draw.Value.toDateTime();
    // A value that does not give a valid date keeps its text.
    if (dt.isValid())
      Draw.Text = OutfeedFormatDateTime(format, QDateTimeToDateTime(dt), fs);
  }
}

// ---------------------------------------------------------------------------
// Column widths

void TBaseDataFrame::BestFitView(TDataGridTableView *View) {
  // Cards have no columns to fit. The null check lets callers pass a level's view without looking
  // at it first.
  if (!View || View->IsCardView())
    return;
  // Widths are measured in bold, which usually needs more room than the view's normal font, so a
  // bold caption fits too.
  QFont bold = View->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int scrollBar = View->verticalScrollBar()->sizeHint().width();
  const int zero = metrics.horizontalAdvance(QStringLiteral("0000"));
  const int nullWidth = metrics.horizontalAdvance(GridOptionsOrDefaults().NullText());
  // A grid not laid out yet (its page still hidden) gets the window's width.
  const int gridWidth =
      FdgData->isVisible() ? FdgData->width() : qMax(FdgData->width(), window()->width());
  // The two functions bound each column's width: the first gives the upper limit, the second the
  // lower one.
  View->BestFit(
      200,
      [&](int item) {
        // BLOB columns are told apart because their cells show only a short placeholder and not
        // the value.
        return GridItemRules::BestFitMaxWidth(View->ItemProperties(item).Kind == ekBlob, gridWidth,
                                              scrollBar, zero);
      },
      [&](int item) {
        // The field's name is measured and not its caption; the caption serves only items without
        // a field. The null text goes in as well, so that it counts in the lower limit.
        TField *field = View->ItemField(item);
        return GridItemRules::BestFitMinWidth(
            metrics.horizontalAdvance(field ? field->FieldName() : View->ItemCaption(item)),
            nullWidth);
      });
}

void TBaseDataFrame::aBestFitExecute() {
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  BestFitView(GetFocusedTableView());
}

void TBaseDataFrame::BestFitViews() {
  // One update around all levels, with BestFitView skipping those that have no view or show cards.
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  for (int i = 0; i < FdgData->LevelCount(); ++i)
    if (TDataGridLevel *level = FdgData->Levels(i))
      BestFitView(level->View());
}

void TBaseDataFrame::GridViewsRebuilt() {
  // With stored layouts on, the views that had none are fitted all the
  // same: a fresh view never shows its values cut.
  const bool all = !GridOptionsOrDefaults().SaveGridView();
  // A failure while fitting is dropped on purpose, as widths are only a matter of looks. The guard
  // still ends the update, and the action updates after the block run in any case.
  try {
    FdgData->BeginUpdate();
    const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
    for (int i = 0; i < FdgData->LevelCount(); ++i)
      if (TDataGridTableView *view = FdgData->Levels(i)->View();
          view && (all || !FRestoredViews.contains(view->Name())))
        BestFitView(view);
  } catch (...) {
    // The views keep their widths.
  }
  UpdateLimitActions();
  UpdateActions();
}

// The data frame's stored grid layouts: per owner window kind (and per
// query of a query window) the layout of every view, its kind and the
// detail levels the user added, kept in the registry and rebuilt when the
// same data is shown again.

#include "dataview/BaseDataFm.h"

#include "dataview/GridLayoutRules.h"

#include "appcore/BaseServer.h"
#include "appcore/GridOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "shell/BaseChildF.h"

#include <QFont>
#include <QHeaderView>
#include <QScopeGuard>

using namespace GridLayoutRules;

namespace {

// Indexed by the summary place, 0 to 2, which both storing and restoring cast to
// TDataGridSummaryPlace, so the order must match that enum. The strings are registry value names:
// renaming one loses the summaries already stored under it.
const char *SummaryValues[3] = {"FooterSummary", "GroupFooterSummary", "GroupSummary"};

// Without an options object, saving counts as switched off.
bool SaveGridViewOn() {
  TBaseGridOptions *o = DataFrameGridOptions();
  return o && o->SaveGridView();
}

} // namespace

// A view without a name of its own gets one built from its parent level's view and its kind. The
// frame's object name goes in front, so a frame Data with a view V gives "Data.V", and frames with
// different names do not overwrite each other's entries under a shared key.
QString TBaseDataFrame::ViewEntryName(TDataGridTableView *View) const {
  const QString view = View->Name().isEmpty()
                           ? GetViewName(View->Level() && View->Level()->ParentLevel()
                                             ? View->Level()->ParentLevel()->View()
                                             : nullptr,
                                         !View->IsCardView())
                           : View->Name();
  return objectName().isEmpty() ? view : objectName() + QLatin1Char('.') + view;
}

// An empty result means that no layout can be kept here: there is no server kind, the owner is no
// TfmBaseChild, or the server has no name for the owner's type.
QString TBaseDataFrame::CurrentLayoutSubKey() {
  TBaseServer *server = GetServerKind();
  if (!server || !qobject_cast<TfmBaseChild *>(Owner()))
    return QString();
  const int type = GetOwnerObjectType();
  const QString name = server->GetObjString(type);
  if (name.isEmpty())
    return QString();
  // Data without a table is told apart by the object name of its window.
  const QString object =
      TableName().isEmpty() ? qobject_cast<TfmBaseChild *>(Owner())->ObjectName() : TableName();
  return LayoutSubKey(name, type, SQL(), FDatabase ? FDatabase->Alias() : QString(), object);
}

// An empty key tells the callers to read and store nothing. Otherwise the parts are joined as
// forms key, sub key and "cxGrid".
QString TBaseDataFrame::GridLayoutKey(bool ForSaving) {
  TBaseServer *server = GetServerKind();
  if (!server || !qobject_cast<TfmBaseChild *>(Owner()))
    return QString();
  // Storing goes to the query that produced the layout, even when the text
  // was edited since.
  const QString subKey = ForSaving ? FSavingSubKey : CurrentLayoutSubKey();
  const QString forms = server->GetToolFormsKey();
  // A sub key ending in a backslash has an empty last part, so it names no particular object and
  // is refused.
  if (subKey.isEmpty() || forms.isEmpty() || subKey.endsWith(QLatin1Char('\\')))
    return QString();
  return forms + QLatin1Char('\\') + subKey + QStringLiteral("\\cxGrid");
}

// Works in two passes: entries of views that are no longer in the grid are removed first, then
// each present view writes its own entry.
void TBaseDataFrame::StoreGridLayouts() {
  const QString key = GridLayoutKey(true);
  if (key.isEmpty())
    return;
  QStringList viewNames;
  const QList<TDataGridLevel *> levels = FdgData->AllLevels();
  for (TDataGridLevel *level : levels)
    if (TDataGridTableView *view = level->View())
      viewNames << view->Name();
  {
    // The inner scope ends this registry object before StoreViewLayout opens and deletes keys
    // below the same path with its own.
    TRegistry reg;
    if (reg.OpenKey(key, true))
      for (const QString &entry : reg.KeyNames())
        if (!IsCurrentViewEntry(entry, objectName(), viewNames))
          reg.DeleteKey(entry);
  }
  for (TDataGridLevel *level : levels)
    if (TDataGridTableView *view = level->View())
      StoreViewLayout(view, key);
  const int type = GetOwnerObjectType();
  // The branch is dropped as a whole once it holds more than MaxCustomQueries keys; a count equal
  // to the limit is still kept. The server needs no null check here, since GridLayoutKey returns
  // an empty key without one.
  if (type == 10 || type == 12) {
    TBaseServer *server = GetServerKind();
    const QString custom = server->GetToolFormsKey() + QLatin1Char('\\') +
                           server->GetObjString(type) + QStringLiteral("\\CustomQueries");
    TRegistry reg;
    if (reg.OpenKey(custom, false) && reg.KeyNames().size() > MaxCustomQueries) {
      // The entry names above are deleted relative to the open key, while this path is a full one,
      // so the key is closed first.
      reg.CloseKey();
      reg.DeleteKey(custom);
    }
  }
}

void TBaseDataFrame::StoreViewLayout(TDataGridTableView *View, const QString &Key) {
  if (Key.isEmpty() || !View)
    return;
  const QString name = ViewEntryName(View);
  const QString entry = Key + QLatin1Char('\\') + GetViewStorageName(name);
  TRegistry reg;
  // The old entry goes first, so that values this save does not write, such as the detail fields,
  // cannot linger from an earlier one.
  if (reg.KeyExists(entry))
    reg.DeleteKey(entry);
  // A failure costs this view its layout but does not stop the caller's loop over the others.
  if (!reg.OpenKey(entry, true)) {
    ShowMessageText(GetMessageStringFmt(QStringLiteral("sCantSaveDataLevelProps"),
                                        QStringLiteral("Can't save level properties to regisrty "
                                                       "key %s."),
                                        {TVarRec(entry)}));
    return;
  }
  // The view's own layout: its columns by field, sorting, grouping, filter.
  TViewLayout layout;
  // Position in this list is the item index. Items without a field hold an empty name, which keeps
  // the later positions right.
  QStringList itemFields;
  for (int i = 0; i < View->ItemCount(); ++i)
    itemFields << (View->ItemField(i) ? View->ItemField(i)->FieldName() : QString());
  // Columns are written in display order, so the list itself records the order: items A, B, C
  // shown as 2, 0, 1 are stored as C, A, B.
  for (int item : View->ItemOrder())
    layout.Columns << TViewLayout::TColumn{itemFields.value(item), View->columnWidth(item),
                                           View->IsItemVisible(item)};
  for (const TDataGridSortColumn &s : View->Sorting())
    layout.Sorting.append({itemFields.value(s.Column), s.Descending});
  for (int item : View->GroupItems())
    layout.Grouping << itemFields.value(item);
  layout.Filter = View->Filter().Save(itemFields);
  layout.Font = View->font().toString();
  reg.WriteBinaryData(QStringLiteral("Layout"), SaveViewLayout(layout));
  reg.WriteBool(QStringLiteral("Active"), true);
  TDataGridLevel *level = View->Level();
  // RestoreDetailLevels needs these six values to build the level again and passes over an entry
  // that lacks one of them.
  if (level && !level->IsTopLevel())
    if (TLevelInfo *info = FLevels.GetLevelInfo(level)) {
      reg.WriteString(QStringLiteral("MasterFields"), View->MasterKeyFieldNames());
      reg.WriteString(QStringLiteral("DetailFields"), View->DetailKeyFieldNames());
      reg.WriteString(QStringLiteral("LevelSql"), EncodeLevelSql(info->Sql()));
      reg.WriteString(QStringLiteral("LevelPrmzSql"), EncodeLevelSql(info->SqlPar()));
      reg.WriteString(QStringLiteral("TableName"), info->TableName());
      reg.WriteString(QStringLiteral("LevelCapt"), level->Caption());
    }
  if (!View->IsCardView())
    for (int place = 0; place < 3; ++place) {
      QList<TSummaryEntry> entries;
      for (int item = 0; item < View->ItemCount(); ++item) {
        const TDataGridSummary s = View->Summary(item, TDataGridSummaryPlace(place));
        // A summary is found again by its field name, so one on an item without a field is not
        // written.
        if (s.Kind != skNone && !itemFields.value(item).isEmpty())
          entries << TSummaryEntry{itemFields[item], int(s.Kind), s.Format};
      }
      reg.WriteString(QLatin1String(SummaryValues[place]), WriteSummaryList(entries));
    }
  reg.CloseKey();
  // Of an entry and its twin, the one stored last stays active. StoredRootViewIsCard and
  // RestoreDetailLevels read this flag to choose between them.
  const QString twin = Key + QLatin1Char('\\') + GetViewStorageName(TwinName(name));
  if (reg.KeyExists(twin) && reg.OpenKey(twin, false))
    reg.WriteBool(QStringLiteral("Active"), false);
}

// Looks at the card entry alone: a missing key or a missing Active value means a table view. The
// name is put together by the same prefix rule as in ViewEntryName.
bool TBaseDataFrame::StoredRootViewIsCard() {
  if (!SaveGridViewOn())
    return false;
  const QString key = GridLayoutKey(false);
  if (key.isEmpty())
    return false;
  const QString card = objectName().isEmpty()
                           ? GridRules::TopViewName(0, false)
                           : objectName() + QLatin1Char('.') + GridRules::TopViewName(0, false);
  TRegistry reg(KEY_READ);
  return reg.OpenKeyReadOnly(key + QLatin1Char('\\') + GetViewStorageName(card)) &&
         reg.ValueExists(QStringLiteral("Active")) && reg.ReadBool(QStringLiteral("Active"));
}

void TBaseDataFrame::RestoreGridLayouts() {
  const QString key = GridLayoutKey(false);
  if (key.isEmpty())
    return;
  // The detail levels have to exist before the loop below, which then finds their views among the
  // grid's levels and restores them too.
  RestoreDetailLevels(key);
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View())
      RestoreViewLayout(view, key);
}

void TBaseDataFrame::RestoreDetailLevels(const QString &Key) {
  QStringList entries;
  {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(Key))
      return;
    entries = reg.KeyNames();
  }
  // An entry without the Active value counts as inactive; the existence test keeps ReadBool from
  // being reached for it.
  auto isActive = [&](const QString &name) {
    TRegistry reg(KEY_READ);
    return reg.OpenKeyReadOnly(Key + QLatin1Char('\\') + name) &&
           reg.ValueExists(QStringLiteral("Active")) && reg.ReadBool(QStringLiteral("Active"));
  };
  for (const QString &entry : OrderDetailLevelNames(entries, objectName(), isActive)) {
    const QString bare = StripFrameName(entry, objectName());
    // The parent is the name up to the last underscore, compared without the kind letter: for
    // "V1_2T" it is "V1", which matches a view named "V1T" or "V1C". The parent must already be in
    // the grid, so the order of the entries matters.
    const QString parentName = bare.left(bare.lastIndexOf(QLatin1Char('_')));
    TDataGridTableView *parent = nullptr;
    for (TDataGridLevel *level : FdgData->AllLevels())
      if (TDataGridTableView *v = level->View(); v && v->Name().chopped(1) == parentName)
        parent = v;
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(Key + QLatin1Char('\\') + entry))
      continue;
    QStringList values;
    bool complete = true;
    // The order here fixes the indexes used below: 0 and 1 are the key fields, 2 and 3 the two SQL
    // texts, 4 the caption, 5 the table.
    for (const char *name :
         {"MasterFields", "DetailFields", "LevelSql", "LevelPrmzSql", "LevelCapt", "TableName"}) {
      complete = complete && reg.ValueExists(QLatin1String(name));
      values << (complete ? reg.ReadString(QLatin1String(name)) : QString());
    }
    if (!complete || !parent || values[0].isEmpty() || values[1].isEmpty())
      continue;
    // Caught per entry, so one level that cannot be built does not keep the remaining ones from
    // being tried.
    try {
      // Under its stored name, which its layout is kept by.
      AddDetailLevel(parent->Level(), values[4], !bare.endsWith(QLatin1Char('C')), values[0],
                     values[1], DecodeLevelSql(values[3]), DecodeLevelSql(values[2]), values[5],
                     bare);
    } catch (...) {
      ShowException(std::current_exception());
    }
  }
}

void TBaseDataFrame::RestoreViewLayout(TDataGridTableView *View, const QString &Key) {
  TDataSet *ds = View ? View->DataSet() : nullptr;
  if (!ds)
    return;
  TRegistry reg(KEY_READ);
  if (Key.isEmpty() ||
      !reg.OpenKeyReadOnly(Key + QLatin1Char('\\') + GetViewStorageName(ViewEntryName(View))))
    return;
  TViewLayout layout;
  bool loaded = false;
  // A layout that cannot be read is treated like a missing one, and the view stays as it is.
  try {
    loaded = reg.ValueExists(QStringLiteral("Layout")) &&
             LoadViewLayout(reg.ReadBinaryData(QStringLiteral("Layout")), layout);
  } catch (...) {
    loaded = false;
  }
  if (!loaded)
    return;
  FRestoredViews << View->Name();
  QStringList itemFields;
  for (int i = 0; i < View->ItemCount(); ++i)
    itemFields << (View->ItemField(i) ? View->ItemField(i)->FieldName() : QString());
  // Columns by field: a column added or dropped elsewhere keeps the others'
  // widths, and new columns take their place at the end.
  QList<int> order;
  for (const TViewLayout::TColumn &c : layout.Columns) {
    const int item = int(itemFields.indexOf(c.FieldName));
    // Fields that are gone are skipped, and a repeated one counts once. With items A, C, D and
    // stored columns C, B, A the order becomes 1, 0, and the loop below adds 2 for D.
    if (item < 0 || order.contains(item))
      continue;
    order << item;
    if (!View->IsCardView() && c.Width > 0)
      View->setColumnWidth(item, c.Width);
    View->SetItemVisible(item, c.Visible);
  }
  for (int item = 0; item < View->ItemCount(); ++item)
    if (!order.contains(item))
      order << item;
  View->SetItemOrder(order);
  // Widths kept in another font grow or shrink with the texts.
  if (QFont kept; !View->IsCardView() && !layout.Font.isEmpty() && kept.fromString(layout.Font))
    View->FollowFont(kept);
  // Summaries are restored only for an unchanged set of columns: two stored columns against three
  // items do not fit.
  const bool fits = !ViewNeedsRebuild(View, ds) && layout.Columns.size() == View->ItemCount() &&
                    std::all_of(layout.Columns.begin(), layout.Columns.end(),
                                [&](const auto &c) { return itemFields.contains(c.FieldName); });
  QList<int> grouping;
  for (const QString &f : layout.Grouping)
    if (const int item = int(itemFields.indexOf(f)); item >= 0)
      grouping << item;
  // Grouping takes precedence: when a stored group field is still there, the stored sorting is not
  // applied.
  if (!grouping.isEmpty() && !View->IsCardView()) {
    View->SetGroupItems(grouping);
  } else if (DataStaticOptions()->DontRestoreSorting() || !View->AllowSorting()) {
    View->ClearSorting(false);
  } else {
    QList<TDataGridSortColumn> sorting;
    for (const auto &[field, descending] : layout.Sorting)
      if (const int item = int(itemFields.indexOf(field)); item >= 0)
        sorting << TDataGridSortColumn{item, descending};
    if (!sorting.isEmpty() && !IsSQLSort())
      View->SetSorting(sorting, false);
  }
  if (!layout.Filter.isEmpty()) {
    try {
      TDataGridFilter filter;
      filter.Load(layout.Filter);
      // The filter was saved with field names, so its links are matched to the present item
      // indexes before it is set.
      filter.ResolveLinks(itemFields);
      View->SetFilter(filter);
    } catch (...) {
      // A filter that no longer reads is dropped; the view shows every row.
    }
  }
  if (fits && !View->IsCardView())
    for (int place = 0; place < 3; ++place)
      for (const TSummaryEntry &e :
           ReadSummaryList(reg.ReadString(QLatin1String(SummaryValues[place])))) {
        const int item = int(itemFields.indexOf(e.FieldName));
        if (item >= 0)
          View->SetSummary(item, TDataGridSummaryPlace(place),
                           TDataGridSummary{TDataGridSummaryKind(e.Kind), e.Format});
      }
  UpdateFooters(View);
  ApplyViewOptions(View);
}

void TBaseDataFrame::ApplyStoredGridLayouts() {
  FRestoredViews.clear();
  if (SaveGridViewOn() && FNeedLoadGrid)
    RestoreGridLayouts();
  // The flag is used up even when saving is off, so a later call restores nothing until it is set
  // again.
  FNeedLoadGrid = false;
}

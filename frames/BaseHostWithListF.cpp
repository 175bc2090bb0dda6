#include "frames/BaseHostWithListF.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/PropRoutines.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include <cstdlib>

TfmBaseHostWithList::TfmBaseHostWithList(QWidget *owner) : TfmBaseHost(owner) {
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FpaListOnTop = new QWidget(WorkArea());
  FpaListOnTop->setObjectName(QStringLiteral("paListOnTop"));
  new QVBoxLayout(FpaListOnTop);
  FpaListOnTop->layout()->setContentsMargins(0, 0, 0, 0);
  FpaListOnTop->hide();
  layout->addWidget(FpaListOnTop);
  FpaList = new QWidget(WorkArea());
  FpaList->setObjectName(QStringLiteral("paList"));
  auto *listLayout = new QVBoxLayout(FpaList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  FtlList = new TTreeList(FpaList);
  FtlList->setObjectName(QStringLiteral("tlList"));
  FtlList->setRootIsDecorated(false);
  // Stored widths are the columns' own, not stretched to the list.
  FtlList->header()->setStretchLastSection(false);
  listLayout->addWidget(FtlList);
  layout->addWidget(FpaList, 1);
  FtlList->OnNodeDblClick = [this](TTreeListNode *node) {
    if (node && FaEdit->isEnabled())
      FaEdit->trigger();
  };
  // The current row keeps its highlight when the list has no focus.
  QPalette palette = FtlList->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  FtlList->setPalette(palette);

  auto add = [this](const char *name, const char *caption, const char *hint,
                    void (TfmBaseHostWithList::*handler)()) {
    QAction *action = ObjectActions()->AddAction(QLatin1String(name), QLatin1String(caption),
                                                 QKeySequence(), QLatin1String(hint));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  FaAdd = add("aAdd", "Add", "Add", &TfmBaseHostWithList::AddItem);
  FaEdit = add("aEdit", "Edit", "Edit", &TfmBaseHostWithList::EditItem);
  FaDelete = add("aDelete", "Delete", "Delete", &TfmBaseHostWithList::DeleteItem);
  FaExportList =
      add("aExportList", "Export List...", "Export List", &TfmBaseHostWithList::aExportListExecute);
  TBarManager *manager = BarManager();
  for (QAction *action : {FaAdd, FaEdit, FaDelete, FaExportList}) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
    bmToolBar()->ItemLinks()->Add(button, action == FaAdd || action == FaExportList);
    TNavBarItem *item =
        NavBar()->CreateItem(action->text(), QStringLiteral("nbi") + action->objectName().mid(1));
    item->SetAction(action);
    ngGeneral()->CreateLink(item);
    FNavItems << item;
  }
  FbsiColumns = manager->CreateSubItem(QStringLiteral("bsiColumns"), QStringLiteral("Columns"));
  bmToolBar()->ItemLinks()->Add(FbsiColumns, true);
  connect(FbsiColumns->Menu(), &QMenu::aboutToShow, this, &TfmBaseHostWithList::bsiColumnsPopup);
}

TfmBaseHostWithList::~TfmBaseHostWithList() = default;

TfmBaseHostWithList::TExportListHook &TfmBaseHostWithList::ExportListHook() {
  static TExportListHook hook;
  return hook;
}

void TfmBaseHostWithList::FormCreate() {
  FColWidths = QList<int>(FtlList->ColumnCount(), 0);
  TfmBaseHost::FormCreate();
  BuildColumnsMenu();
}

void TfmBaseHostWithList::FormDestroy() {
  TfmBaseHost::FormDestroy();
  ClearColumnsMenu();
  FColWidths.clear();
}

QString TfmBaseHostWithList::GetExportListCaption() const {
  return GetMessageString(QStringLiteral("sExportList"), QStringLiteral("Export List"));
}

bool TfmBaseHostWithList::CanAdd() const {
  return IsHostActive();
}

bool TfmBaseHostWithList::CanEdit() const {
  return IsHostActive() && FtlList->FocusedNode();
}

bool TfmBaseHostWithList::CanDelete() const {
  return IsHostActive() && FtlList->FocusedNode();
}

bool TfmBaseHostWithList::CanExportList() const {
  return FtlList->Count() > 0;
}

bool TfmBaseHostWithList::IsRefreshEnabled() const {
  return IsHostActive();
}

void TfmBaseHostWithList::AfterHostChange() {
  TfmBaseHost::AfterHostChange();
  if (!IsHostActive())
    FtlList->Clear();
}

void TfmBaseHostWithList::ObjectActionsUpdate() {
  TfmBaseHost::ObjectActionsUpdate();
  FaAdd->setEnabled(CanAdd());
  FaEdit->setEnabled(CanEdit());
  FaDelete->setEnabled(CanDelete());
  FaExportList->setVisible(bool(ExportListHook()));
  FaExportList->setEnabled(CanExportList());
  UpdateNavBarGroupLinks(ngGeneral(), false);
}

void TfmBaseHostWithList::aExportListExecute() {
  if (ExportListHook())
    ExportListHook()(FtlList, ManagerDatabase(), GetExportListCaption(), QStringLiteral("list"));
}

// --- the Columns menu -------------------------------------------------------------------------

void TfmBaseHostWithList::ClearColumnsMenu() {
  TBarItemLinks *links = FbsiColumns->ItemLinks();
  QList<TBarItem *> items;
  for (int i = 0; i < links->Count(); ++i)
    items << links->Items(i)->Item();
  links->Clear();
  for (TBarItem *item : items)
    BarManager()->DeleteItem(item);
}

void TfmBaseHostWithList::BuildColumnsMenu() {
  ClearColumnsMenu();
  TBarItemLinks *links = FbsiColumns->ItemLinks();
  for (int i = 0; i < FtlList->ColumnCount(); ++i) {
    if (IsColumnFixed(i) || IsColumnExcluded(i))
      continue;
    TTreeListColumn *column = FtlList->Columns(i);
    TBarButton *button =
        BarManager()->CreateButton(QStringLiteral("bbColumn%1").arg(i), column->Caption());
    button->SetButtonStyle(TBarButton::bsChecked);
    button->SetAllowAllUp(true);
    button->setProperty("Tag", i + 1);
    button->SetDown(column->Visible());
    button->OnClick = [this](TBarItem *item) { ColumnMenuItemClick(item); };
    links->Add(button);
  }
  FbsiColumns->RebuildMenu();
}

void TfmBaseHostWithList::ColumnMenuItemClick(TBarItem *item) {
  auto *button = qobject_cast<TBarButton *>(item);
  if (FLockingColumnItemClicks || !button)
    return;
  const int tag = button->property("Tag").toInt();
  if (tag < 1 || tag > FtlList->ColumnCount())
    return;
  TTreeListColumn *column = FtlList->Columns(tag - 1);
  // A hidden column reports no width: its own is kept for storing.
  if (!button->Down() && column->Visible() && tag - 1 < FColWidths.size())
    FColWidths[tag - 1] = -column->Width();
  column->SetVisible(button->Down());
}

void TfmBaseHostWithList::bsiColumnsPopup() {
  FLockingColumnItemClicks = true;
  TBarItemLinks *links = FbsiColumns->ItemLinks();
  for (int i = 0; i < links->Count(); ++i) {
    auto *button = qobject_cast<TBarButton *>(links->Items(i)->Item());
    const int column = button ? button->property("Tag").toInt() - 1 : -1;
    if (column < 0 || column >= FtlList->ColumnCount())
      continue;
    const bool hidden = IsColumnDisabled(column) || IsColumnExcluded(column);
    button->SetVisible(!hidden);
    if (!hidden)
      button->SetDown(FtlList->Columns(column)->Visible());
  }
  FLockingColumnItemClicks = false;
}

void TfmBaseHostWithList::ResetToolBar() {
  TfmBaseHost::ResetToolBar();
  BuildColumnsMenu();
}

// --- column storage -----------------------------------------------------------------------------

QString TfmBaseHostWithList::ColumnsKey() const {
  TFormStorage *storage = FormStorage();
  if (!storage)
    return QString();
  return storage->IniFileName() + QLatin1Char('\\') + storage->IniSection() +
         QStringLiteral("\\ListView");
}

void TfmBaseHostWithList::SaveColumns() {
  const QString key = ColumnsKey();
  if (key.isEmpty())
    return;
  if (FColWidths.size() < FtlList->ColumnCount())
    FColWidths.resize(FtlList->ColumnCount());
  for (int i = 0; i < FtlList->ColumnCount(); ++i) {
    if (IsColumnDisabled(i) || IsColumnExcluded(i))
      continue;
    TTreeListColumn *column = FtlList->Columns(i);
    if (column->Visible())
      FColWidths[i] = column->Width();
    else
      FColWidths[i] = -qMax(1, std::abs(FColWidths.at(i)));
  }
  WriteRegIntArray(FColWidths, HKEY_CURRENT_USER, QChar(), QStringLiteral("ColWidths"), key);
}

void TfmBaseHostWithList::LoadColumns() {
  const QString key = ColumnsKey();
  FColWidths = QList<int>(FtlList->ColumnCount(), 0);
  if (!key.isEmpty())
    ReadRegIntArray(FColWidths, HKEY_CURRENT_USER, QChar(), QStringLiteral("ColWidths"), key);
  FtlList->BeginUpdate();
  for (int i = 0; i < FtlList->ColumnCount() && i < FColWidths.size(); ++i) {
    if (IsColumnExcluded(i))
      continue;
    TTreeListColumn *column = FtlList->Columns(i);
    const int stored = FColWidths.at(i);
    // Small stored widths keep the designed one; the sign still says hidden.
    if (std::abs(stored) > 20)
      column->SetWidth(std::abs(stored));
    if (!IsColumnFixed(i))
      column->SetVisible(stored >= 0);
  }
  FtlList->EndUpdate();
  BuildColumnsMenu();
}

void TfmBaseHostWithList::DoSaveSettings() {
  SaveColumns();
  TfmBaseHost::DoSaveSettings();
}

void TfmBaseHostWithList::DoLoadSettings() {
  TfmBaseHost::DoLoadSettings();
  LoadColumns();
}

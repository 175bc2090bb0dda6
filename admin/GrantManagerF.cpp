/*
 * Shows the accounts of a host with their privileges and writes each edit to the server at once.
 * ConnectionChanged opens a connection of the window's own (FGrantHost), RefreshAll lists accounts
 * and objects, and LoadPrivileges fills the cells for the selected account. An edit changes FRows
 * first, then ApplyGrants sends it and the grids are read from the rows again. The selection is
 * kept as a name and host, since a refresh of the account list makes new account objects.
 * FLockUpdate and FSelectingUser silence the handlers while code changes the controls.
 */
#include "admin/GrantManagerF.h"

#include "admin/AdminCommon.h"
#include "admin/GlobalPrivilegesFrame.h"
#include "admin/NewUserF.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/PropRoutines.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/ConnectionWait.h"
#include "shell/WinManager.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqlwindows/BaseSQLScriptF.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Holds the one open window. The QPointer turns null by itself when the window is destroyed, so
// Instance never hands out a dangling pointer.
QPointer<TfmGrantManager> &TheGrantManager() {
  static QPointer<TfmGrantManager> window;
  return window;
}

// Restores a flag on every way out.
class TFlag {
public:
  // Remembers the earlier value, so a lock taken inside another one does not lift the outer lock
  // when it ends. SetObjectFilter and RefreshAll lock the same flag.
  explicit TFlag(bool &flag) : FFlag(flag), FSaved(flag) { flag = true; }
  ~TFlag() { FFlag = FSaved; }

private:
  bool &FFlag;
  bool FSaved;
};

// Host parts compare without case, as the server does: it keeps a host
// typed "Db.Example" as "db.example".
bool SameAccountHost(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QLatin1String(text));
}

// For use inside a catch block only: outside one there is no current exception to take the message
// from.
void ShowCurrentError() {
  ShowErrorMessage(ExceptionMessage(std::current_exception()));
}

QLabel *TitleLabel(const QString &text, const char *name, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setContentsMargins(4, 4, 4, 2);
  return label;
}

// The picture box of an editable privilege cell: the four cell states as
// pictures (their captions as hints and in the drop-down); choosing one
// runs the grant manager's edit of that value once the box has closed.
class TGrantCellDelegate : public QStyledItemDelegate {
public:
  TGrantCellDelegate(TfmGrantManager *window, QObject *parent)
      : QStyledItemDelegate(parent), FWindow(window) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                        const QModelIndex &index) const override {
    // A view index counts the type and name columns and only the shown rows. The rows object
    // counts privileges from 0 and all rows, so both numbers are translated before it is asked.
    const int column = index.column() - TGrantGridModel::FirstPrivilegeColumn;
    const int row = FWindow->GridModel()->RowIndex(index.row());
    if (column < 0 || row < 0 || !FWindow->Rows().IsEditable(row, column))
      return nullptr;
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("icbGrantCell"));
    // The item's index has to equal its state: the hint is set by state as the index, and
    // setEditorData and setModelData use the index as the state. A state left out or moved would
    // show and store the wrong one.
    for (int state = gcsRevoked; state <= gcsColumnGrants; ++state) {
      box->addItem(GrantStateIcon(state), GrantStateCaption(state), state);
      box->setItemData(state, GrantStateCaption(state), Qt::ToolTipRole);
    }
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
    // A choice ends the edit at once.
    connect(box, &QComboBox::activated, box, [this, box] {
      // createEditor is const but the signals are not, hence the cast. commitData makes the view
      // call setModelData while the box still exists; closeEditor takes the box away after that.
      auto *self = const_cast<TGrantCellDelegate *>(this);
      Q_EMIT self->commitData(box);
      Q_EMIT self->closeEditor(box);
    });
    return box;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
    const int value = static_cast<QComboBox *>(editor)->currentIndex();
    // Choosing the state the cell already has sends nothing to the server.
    if (value < 0 || value == index.data(Qt::UserRole).toInt())
      return;
    const int row = FWindow->GridModel()->RowIndex(index.row());
    const int column = index.column() - TGrantGridModel::FirstPrivilegeColumn;
    // The grid is made anew by the edit: after the editor is gone.
    QPointer<TfmGrantManager> window = FWindow;
    // Row and column are taken now, as numbers of the rows object, because the view's index does
    // not outlive a reload. When the call runs, the cell is focused first, since ChooseCellValue
    // works on the focused cell. The pointer is checked as the window may have closed meanwhile.
    QMetaObject::invokeMethod(
        FWindow,
        [window, row, column, value] {
          if (!window)
            return;
          window->FocusCell(row, column);
          window->ChooseCellValue(value);
        },
        Qt::QueuedConnection);
  }
  // A privilege column can be as narrow as 32 pixels, less than the box needs, so the box may
  // reach over the next cells.
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &) const override {
    QRect rect = option.rect;
    rect.setWidth(std::max(rect.width(), editor->minimumSizeHint().width()));
    editor->setGeometry(rect);
  }

private:
  TfmGrantManager *FWindow;
};

} // namespace

// ---------------------------------------------------------------------------
// The grid models

TGrantGridModel::TGrantGridModel(TGrantRows *rows, QObject *parent)
    : QAbstractTableModel(parent), FRows(rows) {}

// FShown maps each view row to its number in the rows object; with rows 0 to 4 and a filter that
// passes 1 and 3, view row 1 stands for row 3. The reset also drops the view's current cell, so
// callers that want to keep the focus read it before and set it again after.
void TGrantGridModel::Reload() {
  beginResetModel();
  FShown = FRows->ShownRows();
  endResetModel();
}

int TGrantGridModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(FShown.size());
}

// The privilege columns come from the rows object, so a change of its target has to be followed by
// Reload, or the view keeps the old number of columns.
int TGrantGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : FirstPrivilegeColumn + int(FRows->Columns().size());
}

QVariant TGrantGridModel::data(const QModelIndex &index, int role) const {
  const int r = RowIndex(index.row());
  if (r < 0)
    return {};
  const TGrantRow &row = FRows->Row(r);
  const int c = index.column() - FirstPrivilegeColumn;
  if (index.column() == TypeColumn) {
    if (role == Qt::DecorationRole)
      return SharedMenuImages() ? QVariant(SharedMenuImages()->Icon(row.Kind)) : QVariant();
    return {};
  }
  if (index.column() == NameColumn) {
    // A grant option that no cell shows is marked beside the name.
    if (role == Qt::DecorationRole && row.GrantOptionInNoCell())
      return GrantOptionIcon();
    if (role == Qt::ToolTipRole && row.GrantOptionInNoCell())
      return row.Name + u'\n' + GrantOptionCaption();
    if (role == Qt::AccessibleDescriptionRole && row.GrantOptionInNoCell())
      return GrantOptionCaption();
    return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(row.Name) : QVariant();
  }
  switch (role) {
  case Qt::DecorationRole:
    return GrantStateIcon(row.Cells.value(c));
  case Qt::UserRole:
    // The bare state, which the delegate reads to preset its box and to tell whether the choice
    // changed anything.
    return row.Cells.value(c);
  case Qt::BackgroundRole:
    // What cannot be granted on this object looks disabled.
    // (the skin's button colour unless one is set, so it follows a change of skin).
    if (FRows->IsEditable(r, c))
      return {};
    return CanPrivilegeColor.isValid() ? CanPrivilegeColor
                                       : QApplication::palette().color(QPalette::Button);
  // The hint, and what a screen reader says: the state the picture shows.
  case Qt::ToolTipRole:
  case Qt::AccessibleTextRole:
    return GrantStateCaption(row.Cells.value(c));
  default:
    return {};
  }
}

// Only cells whose privilege applies to the object can be edited. The same test greys the others
// in data, so look and behaviour agree.
Qt::ItemFlags TGrantGridModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const int r = RowIndex(index.row());
  const int c = index.column() - FirstPrivilegeColumn;
  if (r >= 0 && c >= 0 && FRows->IsEditable(r, c))
    flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TGrantGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  if (section == TypeColumn)
    return QString();
  // ReloadObjectRows splits the caption at this line break to find the widest word, so the two
  // have to use the same character.
  if (section == NameColumn)
    return QStringLiteral("Name");
  // Two-word captions on two lines keep the columns narrow.
  return FRows->Columns().value(section - FirstPrivilegeColumn).Caption.replace(u' ', u'\n');
}

// Replaces all rows at once. The reset loses the current cell of the column grid, which
// ColumnChange puts back.
void TColumnGrantModel::SetRows(const QList<TColumnGrantRow> &rows) {
  beginResetModel();
  FRows = rows;
  endResetModel();
}

int TColumnGrantModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(FRows.size());
}

int TColumnGrantModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : 1 + int(ColumnGrantColumns().size());
}

QVariant TColumnGrantModel::data(const QModelIndex &index, int role) const {
  const TColumnGrantRow &row = FRows.at(index.row());
  if (index.column() == 0)
    return role == Qt::DisplayRole ? QVariant(row.Name) : QVariant();
  // Column 0 holds the name, so the privilege in view column 1 is cell 0.
  const int value = row.Cells.value(index.column() - 1);
  if (role == Qt::DecorationRole)
    return GrantStateIcon(value);
  if (role == Qt::UserRole)
    return value;
  if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
    return GrantStateCaption(value);
  return {};
}

QVariant TColumnGrantModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return section == 0 ? QStringLiteral("Column Name")
                      : ColumnGrantColumns().value(section - 1).Caption;
}

// ---------------------------------------------------------------------------
// The window

TfmGrantManager::TfmGrantManager(QWidget *owner)
    : TfmMyHostDatabase(owner), FGrantHost(std::make_unique<TMyHost>()),
      FGridModel(new TGrantGridModel(&FRows, this)), FColumnModel(new TColumnGrantModel(this)) {
  setObjectName(QStringLiteral("fmGrantManager"));
  AssignHelpContext(10130);
  // The client area comes first: BuildActions attaches its menus to the grids made here.
  BuildClient();
  BuildActions();
  // Naming the window loads its stored settings, which size the grids, and
  // takes the toolbar as designed, to reset to: both must be made by then.
  SetObjectName(QStringLiteral("Grant Manager"));
  TheGrantManager() = this;
  // Starts from the empty, disabled state, with the account actions brought in line by the update
  // function that BuildActions has just set.
  ClearAll();
  // The inherited constructor may have chosen the current database already,
  // before this window could follow: follow now, or a later Execute with
  // that same database would change nothing and leave the window empty.
  if (ManagerDatabase() || ManagerHost())
    ConnectionChanged();
}

TfmGrantManager::~TfmGrantManager() {
  if (TheGrantManager() == this)
    TheGrantManager() = nullptr;
  // The frame holds a bare pointer to an account owned by FGrantHost. FGrantHost is a member and
  // goes before the child widgets do, so the frame lets go of the account here.
  if (FGlobalPrivilegesFm)
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
  // The views go with the window's widgets, after the rows they show.
  FdgGrants->setModel(nullptr);
  FgColumnGrants->setModel(nullptr);
  if (FGrantHost && FGrantHost->Active()) {
    // No exception may leave a destructor, and with the window closing a failed disconnect is not
    // worth a message.
    try {
      FGrantHost->Disconnect();
    } catch (...) {
    }
  }
}

TfmGrantManager *TfmGrantManager::Instance() {
  return TheGrantManager();
}

QAction *TfmGrantManager::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

void TfmGrantManager::BuildClient() {
  auto *layout = new QVBoxLayout(paClient());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FlaAccountsRefused = CreateAccountsRefusedLabel(paClient());
  layout->addWidget(FlaAccountsRefused);
  // The global privileges above the object grids; the user moves the border.
  auto *split = new QSplitter(Qt::Vertical, paClient());
  split->setObjectName(QStringLiteral("spGlobalPrivs"));
  FspGlobalPrivs = split;
  // Watches the splitter for resizing, upon which eventFilter fits the height of the global
  // privileges.
  split->installEventFilter(this);
  // A short window scrolls the global privileges; squeezed, their check
  // boxes were drawn over each other.
  auto *globalScroll = new QScrollArea(split);
  FsbGlobalPrivs = globalScroll;
  globalScroll->setObjectName(QStringLiteral("sbGlobalPrivs"));
  globalScroll->setWidgetResizable(true);
  globalScroll->setFrameShape(QFrame::NoFrame);
  auto *global = new QWidget;
  auto *globalLayout = new QVBoxLayout(global);
  globalLayout->setContentsMargins(0, 0, 0, 0);
  globalLayout->addWidget(TitleLabel(QStringLiteral("Global privileges"), "tpGlobalPrivsTitle", global));
  FGlobalPrivilegesFm = CreateFrame<TGlobalPrivilegesFm>(global);
  // The frame reports each change by the user here, and GlobalPrivilegesChanged saves, applies and
  // reads again.
  FGlobalPrivilegesFm->OnUserInfoChange = [this] { GlobalPrivilegesChanged(); };
  globalLayout->addWidget(FGlobalPrivilegesFm);
  globalLayout->addStretch(1);
  globalScroll->setWidget(global);
  layout->addWidget(split, 1);

  FpaGrants = new QWidget(split);
  FpaGrants->setObjectName(QStringLiteral("tpGrants"));
  auto *grants = new QVBoxLayout(FpaGrants);
  grants->setContentsMargins(0, 0, 0, 0);
  grants->addWidget(TitleLabel(QStringLiteral("Database-specific privileges"), "laGrants", FpaGrants));
  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  FpaObjectType = new QWidget(FpaGrants);
  FpaObjectType->setObjectName(QStringLiteral("paObjectType"));
  auto *typeLayout = new QHBoxLayout(FpaObjectType);
  typeLayout->setContentsMargins(0, 0, 8, 0);
  FcbObjectType = new QComboBox(FpaObjectType);
  FcbObjectType->setObjectName(QStringLiteral("cbObjectType"));
  FcbObjectType->setAccessibleName(QStringLiteral("Object type"));
  FcbObjectType->setMinimumWidth(130);
  typeLayout->addWidget(FcbObjectType);
  bar->addWidget(FpaObjectType);
  auto *filterLabel = new QLabel(QStringLiteral("&Filter"), FpaGrants);
  filterLabel->setObjectName(QStringLiteral("laFilter"));
  FedFilter = new QLineEdit(FpaGrants);
  FedFilter->setObjectName(QStringLiteral("edFilter"));
  filterLabel->setBuddy(FedFilter);
  FchGrantedOnly = new QCheckBox(QStringLiteral("&Granted only"), FpaGrants);
  FchGrantedOnly->setObjectName(QStringLiteral("chGrantedOnly"));
  bar->addWidget(filterLabel);
  bar->addWidget(FedFilter, 1);
  bar->addWidget(FchGrantedOnly);
  grants->addLayout(bar);

  FspColumnGrants = new QSplitter(Qt::Vertical, FpaGrants);
  FspColumnGrants->setObjectName(QStringLiteral("spColumnGrants"));
  FdgGrants = new QTableView(FspColumnGrants);
  FdgGrants->setObjectName(QStringLiteral("dgGrants"));
  // The title above the pane names the grid.
  FdgGrants->setAccessibleName(QStringLiteral("Database-specific privileges"));
  FdgGrants->setModel(FGridModel);
  FdgGrants->setSelectionMode(QAbstractItemView::SingleSelection);
  // Editable cells open their picture box on F2 or a click on the focused
  // cell; a double click grants or revokes.
  FdgGrants->setEditTriggers(QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
  FdgGrants->setItemDelegate(new TGrantCellDelegate(this, FdgGrants));
  FdgGrants->verticalHeader()->hide();
  FdgGrants->verticalHeader()->setDefaultSectionSize(22);
  FdgGrants->horizontalHeader()->setMinimumSectionSize(24);
  FdgGrants->setContextMenuPolicy(Qt::CustomContextMenu);
  FdgGrants->installEventFilter(this);
  FgColumnGrants = new QTableView(FspColumnGrants);
  FgColumnGrants->setObjectName(QStringLiteral("gColumnGrants"));
  // The grid fills its part of the pane with no label: its name says what
  // it grants.
  FgColumnGrants->setAccessibleName(QStringLiteral("Column grants"));
  FgColumnGrants->setModel(FColumnModel);
  FgColumnGrants->setSelectionMode(QAbstractItemView::SingleSelection);
  FgColumnGrants->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FgColumnGrants->verticalHeader()->hide();
  FgColumnGrants->verticalHeader()->setDefaultSectionSize(22);
  FgColumnGrants->setContextMenuPolicy(Qt::CustomContextMenu);
  FgColumnGrants->installEventFilter(this);
  FgColumnGrants->hide();
  FspColumnGrants->setStretchFactor(0, 3);
  FspColumnGrants->setStretchFactor(1, 1);
  grants->addWidget(FspColumnGrants, 1);
  // A taller window gives its extra height to the object grids, while the global privileges keep
  // theirs.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);

  // Under the lock the text is set by code, which stores the filter string and applies it itself.
  connect(FedFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (FLockUpdate)
      return;
    FFilterString = text;
    ApplyFilter();
  });
  connect(FchGrantedOnly, &QCheckBox::toggled, this, [this] {
    if (!FLockUpdate)
      ApplyFilter();
  });
  connect(FcbObjectType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FLockUpdate || index < 0)
      return;
    // The index is used as the filter value, so the items in RebuildObjectType have to stand in
    // the order of TObjectFilter. Clearing the box gives index -1, which is turned away above.
    FObjectFilter = TObjectFilter(index);
    ReloadObjectRows();
    LoadPrivileges(QString(), -1, false);
  });
  connect(FdgGrants, &QTableView::doubleClicked, this, [this] { ToggleFocusedCell(); });
  connect(FgColumnGrants, &QTableView::doubleClicked, this, [this] { ToggleFocusedColumnCell(); });
  // Connected after setModel, which gives the view a new selection model. A model reset drops the
  // current cell without this signal, so ApplyFilter, ApplyRow and LoadPrivileges call
  // RefreshColumnGrid themselves.
  connect(FdgGrants->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { RefreshColumnGrid(); });
}

// Makes the actions and then everything that shows them: toolbar, navigation bar, legend and popup
// menus. The action's name is the key: menus and the enabling methods look it up, and the buttons
// and links take their own names from it.
void TfmGrantManager::BuildActions() {
  TActionList *actions = ObjectActions();
  auto add = [&](const char *name, const char *caption, auto handler) {
    QAction *a = actions->AddAction(QLatin1String(name), QLatin1String(caption));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QAction *aAdd = add("aAdd", "Add User...", [this] { AddUser(); });
  QAction *aEdit = add("aEdit", "Edit User...", [this] { EditUser(); });
  QAction *aDelete = add("aDelete", "Delete User", [this] { DeleteUser(); });
  QAction *aRefresh = add("aRefresh", "Refresh", [this] { RefreshAll(); });
  QAction *aExtractUser = add("aExtractUser", "Extract User's Grants", [this] { ExtractUser(); });
  QAction *aExtractAll = add("aExtractAll", "Extract All Users' Grants", [this] { ExtractAll(); });

  // Changes the focused row's cells in memory and applies the row only if that reports a change.
  // Column -1 stands for every privilege of the row. The row is read once, so the change and the
  // apply concern the same one.
  auto rowChange = [this](int column, bool withGO, bool grant) {
    const int row = FocusedRow();
    if (FRows.ChangeRowPrivilege(SelectedUser(), row, column, withGO, grant))
      ApplyRow(row);
  };
  add("aGrant", "Grant", [=, this] { rowChange(FocusedColumn(), false, true); });
  add("aRevoke", "Revoke", [=, this] { rowChange(FocusedColumn(), false, false); });
  add("aGrantGO", "Grant GRANT OPTION", [this] {
    const int row = FocusedRow();
    if (FRows.GrantGrantOption(SelectedUser(), row, FocusedColumn()))
      ApplyRow(row);
  });
  add("aRevokeGO", "Revoke GRANT OPTION", [this] {
    const int row = FocusedRow();
    if (FRows.RevokeGrantOption(SelectedUser(), row))
      ApplyRow(row);
  });
  add("aGrantAll", "Grant All", [=] { rowChange(-1, false, true); });
  add("aGrantAllWithGO", "Grant All with GRANT OPTION", [=] { rowChange(-1, true, true); });
  add("aRevokeAll", "Revoke All", [=] { rowChange(-1, true, false); });
  // The "on all" commands pass their change as a function. ChangeOnAllRows runs it for the
  // selected account and then sends all rows together.
  add("aGrantOnAll", "Grant on All", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeOnAll(u, FocusedColumn(), true, false); });
  });
  add("aGrantOnAllWithGO", "Grant on All with GRANT OPTION", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeOnAll(u, FocusedColumn(), true, true); });
  });
  add("aRevokeOnAll", "Revoke on All", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeOnAll(u, FocusedColumn(), false, false); });
  });
  add("aGrantAllOnAll", "Grant All on All", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeAllOnAll(u, true, false); });
  });
  add("aGrantAllonAllWithGO", "Grant All on All with GRANT OPTION", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeAllOnAll(u, true, true); });
  });
  add("aRevokeAllonAll", "Revoke All on All", [this] {
    ChangeOnAllRows([this](TMyUser *u) { return FRows.ChangeAllOnAll(u, false, true); });
  });
  add("aColGrant", "Grant", [this] { ColumnChange(FocusedColumnGridColumn(), true); });
  add("aColRevoke", "Revoke", [this] { ColumnChange(FocusedColumnGridColumn(), false); });
  add("aColGrantAll", "Grant All", [this] { ColumnChange(-1, true); });
  add("aColRevokeAll", "Revoke All", [this] { ColumnChange(-1, false); });

  // The toolbar.
  TBarManager *manager = BarManager();
  TBarItemLinks *tools = ToolBar()->ItemLinks();
  // Made by the manager, which then knows it by name: a stored or reset
  // layout finds it there.
  FbtvUsers = manager->CreateTreeCombo(QStringLiteral("btvUsers"));
  FbtvUsers->SetCaption(QStringLiteral("User"));
  FbtvUsers->SetHint(QStringLiteral("User"));
  FbtvUsers->SetWidth(200);
  FbtvUsers->Tree()->SetImages(SharedMenuImages());
  // The drop-down shows the quoted account as one text, so name and host are taken from the user
  // list instead. That works by position, because ReloadUserList fills both lists in one loop, in
  // the same order.
  FbtvUsers->OnChange = [this](TBarControlItem *) {
    if (FSelectingUser)
      return;
    TTreeListNode *chosen = FbtvUsers->Tree()->FocusedNode();
    const int index = chosen ? chosen->Index() : -1;
    if (index >= 0 && index < FtlUsers->Count())
      SelectUser(FtlUsers->Items(index)->Texts(0), FtlUsers->Items(index)->Texts(1));
    else
      SelectUser(QString(), QString());
  };
  tools->Add(FbtvUsers, true);
  // Only the first button begins a new group on the toolbar; the flag goes off after it.
  bool group = true;
  for (QAction *a : {aRefresh, aEdit, aAdd, aDelete, aExtractUser, aExtractAll, aDefaultSize()}) {
    TBarButton *b = manager->CreateActionButton(a);
    // The leading "a" of the action's name is replaced: "aRefresh" gives the button "bbRefresh"
    // and, further down, the link "nbiRefresh".
    b->setObjectName(QStringLiteral("bb") + a->objectName().mid(1));
    tools->Add(b, group);
    group = false;
  }
  ToolBar()->SetVisible(true);

  // The navigation bar.
  TNavBarGroup *general = NavBar()->AddGroup(QStringLiteral("General"), QStringLiteral("ngGeneral"));
  const QList<QPair<QAction *, const char *>> links = {
      {aRefresh, "Refresh"},
      {aAdd, "Add new user"},
      {aEdit, "Edit selected user"},
      {aDelete, "Delete selected user"},
      {aExtractUser, "Extract user's grants"},
      {aExtractAll, "Extract all users' grants"},
      {aDefaultSize(), "Restore default size"}};
  for (const auto &[action, caption] : links) {
    TNavBarItem *item = NavBar()->CreateItem(QLatin1String(caption),
                                             QStringLiteral("nbi") + action->objectName().mid(1));
    item->SetAction(action);
    general->CreateLink(item);
  }
  TNavBarGroup *users = NavBar()->AddGroup(QStringLiteral("Privileges for"), QStringLiteral("ngUsers"));
  auto *usersBox = new QWidget;
  auto *usersLayout = new QVBoxLayout(usersBox);
  usersLayout->setContentsMargins(2, 2, 2, 2);
  FtlUsers = new TTreeList(usersBox);
  FtlUsers->setObjectName(QStringLiteral("tlUsers"));
  FtlUsers->CreateColumn(QStringLiteral("User"));
  FtlUsers->CreateColumn(QStringLiteral("Host"));
  FtlUsers->SetImages(SharedMenuImages());
  FtlUsers->setMinimumHeight(100);
  FtlUsers->setRootIsDecorated(false);
  FtlUsers->Columns(0)->SetWidth(120);
  FtlUsers->Columns(1)->SetWidth(70);
  FtlUsers->installEventFilter(this);
  FtlUsers->setContextMenuPolicy(Qt::CustomContextMenu);
  usersLayout->addWidget(FtlUsers);
  users->SetControl(usersBox);
  users->SetClientHeight(220);
  // SelectUser moves the focus in this list itself. Without the check its own move would call it
  // again.
  FtlUsers->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *node) {
    if (FSelectingUser)
      return;
    if (node)
      SelectUser(node->Texts(0), node->Texts(1));
    else
      SelectUser(QString(), QString());
  };
  FtlUsers->OnNodeDblClick = [this](TTreeListNode *) { EditUser(); };
  TNavBarGroup *legend = NavBar()->AddGroup(QStringLiteral("Legend"), QStringLiteral("ngLegend"));
  auto *legendBox = new QWidget;
  auto *legendLayout = new QVBoxLayout(legendBox);
  legendLayout->setContentsMargins(6, 4, 4, 4);
  // The same pictures and captions as in the cells, from the same functions, so the legend cannot
  // drift from the grid.
  for (int state = 0; state <= 3; ++state) {
    auto *line = new QHBoxLayout;
    auto *picture = new QLabel(legendBox);
    picture->setPixmap(GrantStateIcon(state).pixmap(16, 16));
    auto *caption = new QLabel(GrantStateCaption(state), legendBox);
    caption->setObjectName(QStringLiteral("laLegend%1").arg(state));
    line->addWidget(picture);
    line->addWidget(caption, 1);
    legendLayout->addLayout(line);
  }
  {
    auto *line = new QHBoxLayout;
    auto *picture = new QLabel(legendBox);
    picture->setPixmap(GrantOptionIcon().pixmap(16, 16));
    auto *caption = new QLabel(GrantOptionCaption(), legendBox);
    caption->setObjectName(QStringLiteral("laLegendGrantOption"));
    caption->setToolTip(QStringLiteral("Beside a name: the grant option, with no privilege of "
                                       "the object itself"));
    line->addWidget(picture);
    line->addWidget(caption, 1);
    legendLayout->addLayout(line);
  }
  legend->SetControl(legendBox);
  legend->SetClientHeight(legendBox->sizeHint().height());

  // The popup menus.
  FpmObject = new QMenu(this);
  FpmObject->setObjectName(QStringLiteral("pmObject"));
  for (const char *name :
       {"aGrant", "aRevoke", "-", "aGrantGO", "aRevokeGO", "-", "aGrantAll", "aGrantAllWithGO",
        "aRevokeAll", "-", "aGrantOnAll", "aGrantOnAllWithGO", "aRevokeOnAll", "-",
        "aGrantAllOnAll", "aGrantAllonAllWithGO", "aRevokeAllonAll"})
    if (QLatin1String(name) == QLatin1String("-"))
      FpmObject->addSeparator();
    else
      FpmObject->addAction(Action(QLatin1String(name)));
  // Enabled just before the menu opens, from the cell focused at that moment, so moving about the
  // grid costs nothing.
  connect(FpmObject, &QMenu::aboutToShow, this, [this] { UpdateGrantActions(); });
  connect(FdgGrants, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    // A scrolling view gives the position relative to its viewport, not to the whole widget with
    // its header, and it has to be mapped from there.
    FpmObject->popup(FdgGrants->viewport()->mapToGlobal(pos));
  });
  FpmColPrivs = new QMenu(this);
  FpmColPrivs->setObjectName(QStringLiteral("pmColPrivs"));
  for (const char *name : {"aColGrant", "aColRevoke", "aColGrantAll", "aColRevokeAll"})
    FpmColPrivs->addAction(Action(QLatin1String(name)));
  connect(FpmColPrivs, &QMenu::aboutToShow, this, [this] { UpdateColumnActions(); });
  connect(FgColumnGrants, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    FpmColPrivs->popup(FgColumnGrants->viewport()->mapToGlobal(pos));
  });
  FpmUsers = new QMenu(this);
  FpmUsers->setObjectName(QStringLiteral("pmUsers"));
  for (QAction *a : {aAdd, aEdit, aDelete})
    FpmUsers->addAction(a);
  connect(FtlUsers, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    FpmUsers->popup(FtlUsers->mapToGlobal(pos));
  });
  // Enabling of the account commands.
  auto update = [=, this] {
    // A chosen database or host is enough here, even if the connection failed. The commands
    // therefore check for an active connection or a selected account before they work.
    const bool refresh = ManagerDatabase() || ManagerHost();
    for (QAction *a : {aRefresh, aExtractUser, aExtractAll, aAdd})
      a->setEnabled(refresh);
    // The anonymous account has an empty name and is edited and deleted too.
    aEdit->setEnabled(refresh && SelectedUser());
    aDelete->setEnabled(aEdit->isEnabled());
    UpdateNavBarGroupLinks(NavBar()->Groups(1), false);
  };
  // The actions are locals of this method, so the function captures their pointers and is kept for
  // ClearAll, RefreshAll and SelectUser. Until this line it is empty, which is why they test it
  // first.
  FUpdateAccountActions = update;
}

// The chosen database answers for its server when there is one; for a whole host the window's own
// connection does.
TMySqlSupportedFeaturesPtr TfmGrantManager::Features() const {
  if (auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase()))
    return db->SupportedFeatures();
  return FGrantHost->SupportedFeatures();
}

void TfmGrantManager::FormatCaption() {
  setWindowTitle(QStringLiteral("Grant Manager"));
  TfmMyHostDatabase::FormatCaption();
}

QString TfmGrantManager::GetSettingsSection(int) const {
  return QStringLiteral("GrantManager");
}

QString TfmGrantManager::SettingsPath() const {
  TBaseServer *server = GetServerKind();
  return (server ? server->GetToolFormsKey() : QString()) + QStringLiteral("\\GrantManager");
}

void TfmGrantManager::DoLoadSettings() {
  TfmMyHostDatabase::DoLoadSettings();
  // A width of 0 means that none is stored, and the lists are filled with it before reading.
  FStoredObjectWidths.clear();
  FStoredColumnWidths.clear();
  for (int i = 0; i < 40; ++i)
    FStoredObjectWidths << 0;
  for (int i = 0; i < 5; ++i)
    FStoredColumnWidths << 0;
  ReadRegIntArray(FStoredObjectWidths, HKEY_CURRENT_USER, u';', QStringLiteral("PrivColsWidth"),
                  SettingsPath());
  ReadRegIntArray(FStoredColumnWidths, HKEY_CURRENT_USER, u';',
                  QStringLiteral("FieldPrivColsWidth"), SettingsPath());
  // The column grid always has the same columns, so its widths can be set at once. Those of the
  // object grid wait in FStoredObjectWidths until ReloadObjectRows has made its columns.
  for (int i = 0; i < FStoredColumnWidths.size() && i < FColumnModel->columnCount(); ++i)
    if (FStoredColumnWidths[i] > 0)
      FgColumnGrants->setColumnWidth(i, FStoredColumnWidths[i]);
  // With a stored name width the default of RefreshColumnGrid is not needed, and it leaves the
  // column alone.
  FColumnGridSized = FStoredColumnWidths.value(0) > 0;
}

void TfmGrantManager::DoSaveSettings() {
  TfmMyHostDatabase::DoSaveSettings();
  SaveColumnWidths();
}

// The type and name columns are saved along with the privilege columns, so position i in the
// stored list is view column i, as ReloadObjectRows reads it back.
void TfmGrantManager::SaveColumnWidths() {
  QList<int> objects, columns;
  for (int i = 0; i < FGridModel->columnCount(); ++i)
    objects << FdgGrants->columnWidth(i);
  for (int i = 0; i < FColumnModel->columnCount(); ++i)
    columns << FgColumnGrants->columnWidth(i);
  WriteRegIntArray(objects, HKEY_CURRENT_USER, u';', QStringLiteral("PrivColsWidth"),
                   SettingsPath());
  WriteRegIntArray(columns, HKEY_CURRENT_USER, u';', QStringLiteral("FieldPrivColsWidth"),
                   SettingsPath());
}

// Gives the window's own host object the settings of the new choice and connects it, so the
// connection used elsewhere is not touched. The old connection is closed before its settings are
// replaced. A chosen host goes before a chosen database.
void TfmGrantManager::ConnectionChanged() {
  try {
    if (FGrantHost->Active())
      FGrantHost->Disconnect();
    TMyHost *host = ManagerHost();
    auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
    if (host)
      FGrantHost->AssignProperties(host);
    else if (db)
      db->PrepareHostInfo(FGrantHost.get());
    if (host || db) {
      FGrantHost->SetLoginPrompt(false);
      // Off the window's thread, under the waiting panel with Cancel; a
      // cancelled connect leaves the lists empty, as a failed one does.
      ConnectWithWaitingPanel(this, FGrantHost.get(),
                              GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                  QStringLiteral("Connecting to %s..."),
                                                  {GetHostDisplayName(FGrantHost.get())}));
    }
  } catch (...) {
    ShowCurrentError();
  }
  // Runs after a failure as well: RefreshAll finds the connection inactive and empties the window,
  // so nothing of the former host stays on screen.
  RefreshAll();
}

// Empties lists, grids and frame and disables them. RebuildObjectType enables them again on the
// next successful refresh.
void TfmGrantManager::ClearAll() {
  ShowAccountsRefused(FlaAccountsRefused, QString());
  FtlUsers->Clear();
  FbtvUsers->Tree()->Clear();
  FbtvUsers->SetText(QString());
  FRows.Clear();
  FGridModel->Reload();
  FColumnModel->SetRows({});
  FgColumnGrants->hide();
  FGlobalPrivilegesFm->SetUserInfo(nullptr);
  SetControlsEnabled(FpaGrants, false);
  FGlobalPrivilegesFm->setEnabled(false);
  if (FUpdateAccountActions)
    FUpdateAccountActions();
}

// Rebuilds the whole window in a fixed order: the object type first, as its filter decides which
// rows are listed, then the accounts, the rows, the selection, and last the privileges, which need
// both a selected account and rows to fill. The lock keeps the type box from reloading the rows
// and SelectUser from posting a second load.
void TfmGrantManager::RefreshAll() {
  TFlag lock(FLockUpdate);
  if ((!ManagerDatabase() && !ManagerHost()) || !FGrantHost->Active()) {
    ClearAll();
    return;
  }
  RebuildObjectType();
  if (!ReloadUserList()) {
    ClearAll();
    return;
  }
  ReloadObjectRows();
  // Tries to keep the account selected before. If it is gone, the empty name and host choose the
  // first account in the list.
  if (!SelectUser(FUserNamePart, FUserHostPart))
    SelectUser(QString(), QString());
  try {
    LoadPrivileges(QString(), -1, true);
  } catch (...) {
    ShowCurrentError();
  }
  if (FGridModel->rowCount() > 0) {
    // Looks for the first privilege that can be edited in the top row: if columns 0 and 1 are
    // greyed and 2 is not, the focus goes to 2. If none can be edited, it goes to 0.
    int column = 0;
    while (column < FRows.Columns().size() && !FRows.IsEditable(FGridModel->RowIndex(0), column))
      ++column;
    FocusCell(FGridModel->RowIndex(0), column < FRows.Columns().size() ? column : 0);
    // The names stay in sight.
    FdgGrants->scrollTo(FGridModel->index(0, TGrantGridModel::NameColumn));
  }
  RefreshColumnGrid();
  if (FUpdateAccountActions)
    FUpdateAccountActions();
}

void TfmGrantManager::RebuildObjectType() {
  // Undoes the disabling by ClearAll, which an earlier failed connection may have left.
  SetControlsEnabled(FpaGrants, true);
  FGlobalPrivilegesFm->setEnabled(true);
  const bool shown = ManagerDatabase() && Features()->IsRoutinePrivilegeSupported();
  FpaObjectType->setVisible(shown);
  // Without the choice on screen a filter left from another server could hide rows with no way to
  // bring them back, so all kinds are listed.
  if (!shown) {
    FObjectFilter = ofAll;
    return;
  }
  FcbObjectType->clear();
  // The order follows TObjectFilter, since the handler turns the index straight into a filter. The
  // number is the picture and the item's data; -1 means no picture.
  const QList<QPair<QString, int>> items = {{Msg("sAllObjects", "All objects"), -1},
                                            {Msg("sTables", "Tables"), grkTable},
                                            {Msg("sProcedures", "Procedures"), grkProcedure},
                                            {Msg("sFunctions", "Functions"), grkFunction},
                                            {Msg("sView", "View"), grkView}};
  for (const auto &[caption, kind] : items)
    FcbObjectType->addItem(kind >= 0 && SharedMenuImages() ? SharedMenuImages()->Icon(kind) : QIcon(),
                           caption, kind);
  if (FObjectFilter >= FcbObjectType->count())
    FObjectFilter = ofAll;
  // Clearing and setting the box both send its change signal. RefreshAll holds FLockUpdate during
  // this call, so the handler does not load the rows in the middle of a rebuild.
  FcbObjectType->setCurrentIndex(FObjectFilter);
}

// Reads the accounts again and fills both user lists in the same order. It neither restores the
// selection nor loads privileges; callers follow it with SelectUser. False means that the reading
// failed and the error has been shown.
bool TfmGrantManager::ReloadUserList() {
  TWaitCursor wait;
  // Clearing and filling move the focus in both lists, which would otherwise change the selected
  // account on the way.
  TFlag selecting(FSelectingUser);
  TTreeList *combo = FbtvUsers->Tree();
  FtlUsers->BeginUpdate();
  combo->BeginUpdate();
  FtlUsers->Clear();
  combo->Clear();
  FbtvUsers->SetText(QString());
  bool ok = true;
  try {
    TMyUsers *users = FGrantHost->Users();
    users->Refresh();
    ShowAccountsRefused(FlaAccountsRefused, users->AccountsRefused());
    for (int i = 0; i < users->Count(); ++i) {
      TMyUser *user = users->GetItems(i);
      TTreeListNode *node = FtlUsers->Add();
      node->SetTexts(0, user->Name());
      node->SetTexts(1, user->Host());
      node->SetImageIndex(10);
      node->SetSelectedIndex(10);
      TTreeListNode *item = combo->Add();
      // Name and host in one quoted text, so accounts of the same name on different hosts can be
      // told apart.
      item->SetText(QuoteMySqlUserAtHost(user->Name(), user->Host()));
      item->SetImageIndex(10);
      item->SetSelectedIndex(10);
    }
  } catch (...) {
    ShowCurrentError();
    ok = false;
  }
  combo->EndUpdate();
  FtlUsers->EndUpdate();
  return ok;
}

// Lists the objects that privileges can be given on: tables, routines and views of a database, or,
// for a host alone, its registered databases. The cells get their states only from LoadPrivileges,
// so callers load afterwards.
void TfmGrantManager::ReloadObjectRows() {
  const bool host = ManagerHost() && !ManagerDatabase();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  FRows.SetTarget(host, db ? db->Name() : QString(), Features());
  if (db) {
    // The rows' features are used here, so SetTarget has to come before. They leave out routines
    // and views on servers that do not know them.
    const IMySqlSupportedFeatures &f = FRows.Features();
    struct TKind {
      TMetaItemsCollection *Items;
      int Kind;
      bool Listed;
    };
    const TKind kinds[] = {
        {db->Tables(), grkTable, FObjectFilter == ofAll || FObjectFilter == ofTable},
        {db->Procedures(), grkProcedure,
         f.IsRoutinePrivilegeSupported() &&
             (FObjectFilter == ofAll || FObjectFilter == ofProcedure)},
        {db->Functions(), grkFunction,
         f.IsRoutinePrivilegeSupported() && (FObjectFilter == ofAll || FObjectFilter == ofFunction)},
        {db->Views(), grkView,
         f.IsViewSupported() && (FObjectFilter == ofAll || FObjectFilter == ofView)}};
    for (const TKind &kind : kinds) {
      if (!kind.Listed || !kind.Items)
        continue;
      // Each kind is read on its own, so an error with the procedures still leaves the tables and
      // views listed.
      try {
        TStringList names;
        kind.Items->GetNames(&names, true);
        for (int i = 0; i < names.Count(); ++i)
          FRows.AddRow(names.Strings(i), kind.Kind);
      } catch (...) {
        ShowCurrentError();
      }
    }
  } else if (host) {
    const QString caption = GetHostCaption();
    // A registered database belongs to this host when its host's display name equals the caption.
    // The databases come in the order of their registration, hence the sort afterwards.
    for (TManagerDatabase *registered : TfmBaseDBDepend::RegisteredDatabases())
      if (GetDatabaseHostDisplayName(registered) == caption)
        FRows.AddRow(registered->Name(), grkDatabase);
    FRows.Sort();
  }
  FGridModel->Reload();
  FdgGrants->setColumnWidth(TGrantGridModel::TypeColumn, 26);
  FdgGrants->setColumnWidth(TGrantGridModel::NameColumn, 140);
  // Each column is as wide as the longest word of its caption plus 14 pixels, but at least 32: a
  // word of 40 pixels gives 54, one of 10 gives 32. Stored widths are set afterwards and so win
  // over these.
  for (int c = TGrantGridModel::FirstPrivilegeColumn; c < FGridModel->columnCount(); ++c) {
    int width = 32;
    for (const QString &word :
         FGridModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
      width = qMax(width, FdgGrants->horizontalHeader()->fontMetrics().horizontalAdvance(word) + 14);
    FdgGrants->setColumnWidth(c, width);
  }
  for (int i = 0; i < FStoredObjectWidths.size() && i < FGridModel->columnCount(); ++i)
    if (FStoredObjectWidths[i] > 0)
      FdgGrants->setColumnWidth(i, FStoredObjectWidths[i]);
}

// Looks the account up by name at each call and keeps no pointer, since a refresh of the list
// replaces the account objects. Only name and host both empty mean that nothing is selected: the
// anonymous account has an empty name but a host.
TMyUser *TfmGrantManager::SelectedUser() const {
  if (!FGrantHost->Active() || (FUserNamePart.isEmpty() && FUserHostPart.isEmpty()))
    return nullptr;
  return FGrantHost->Users()->FindByName(FUserNamePart, FUserHostPart);
}

// Moves both user lists to the account and remembers its name and host. With both arguments empty
// it takes the first account. Returns whether the account was found; if not, the names asked for
// are kept all the same, so that a later load reports the account as not found.
bool TfmGrantManager::SelectUser(const QString &name, const QString &host) {
  bool matched = false;
  {
    TFlag selecting(FSelectingUser);
    for (int i = 0; i < FtlUsers->Count() && !matched; ++i) {
      TTreeListNode *node = FtlUsers->Items(i);
      if ((name.isEmpty() && host.isEmpty()) ||
          (node->Texts(0) == name && SameAccountHost(node->Texts(1), host))) {
        FtlUsers->SetFocusedNode(node);
        if (TTreeListNode *item = FbtvUsers->Tree()->Items(i)) {
          FbtvUsers->Tree()->SetFocusedNode(item);
          FbtvUsers->SetText(item->Text());
        }
        // Taken from the list and not from the arguments, since the host may differ in case and
        // the list has it as the server keeps it.
        FUserNamePart = node->Texts(0);
        FUserHostPart = node->Texts(1);
        matched = true;
      }
    }
    if (!matched) {
      FUserNamePart = name;
      FUserHostPart = host;
    }
  }
  // The load is posted, not called, so it runs after the list's own handler has returned.
  // RefreshAll holds the lock because it loads the privileges itself.
  if (!FLockUpdate)
    QCoreApplication::postEvent(this, new TGrantManagerRefreshEvent(1));
  if (FUpdateAccountActions)
    FUpdateAccountActions();
  return matched;
}

// Takes the window's posted refresh events: parameter 2 refreshes everything, any other value only
// the selected account's privileges. Errors are shown here, because an exception must not pass
// through Qt's event loop.
bool TfmGrantManager::event(QEvent *event) {
  if (event->type() == TGrantManagerRefreshEvent::EventType()) {
    try {
      if (static_cast<TGrantManagerRefreshEvent *>(event)->WParam == 2)
        RefreshAll();
      else
        LoadPrivileges(QString(), -1, true);
    } catch (...) {
      ShowCurrentError();
    }
    return true;
  }
  return TfmMyHostDatabase::event(event);
}

// Loads the selected account into the frame and the object rows and then restores the focus. An
// empty name means all objects, and the account is then read from the server again even without
// force. Throws when the selected account no longer exists, so callers have to be ready to show
// the error.
void TfmGrantManager::LoadPrivileges(const QString &name, int kind, bool force) {
  if (!FGrantHost->Active() || (FUserNamePart.isEmpty() && FUserHostPart.isEmpty())) {
    // No account: the frame must not keep one the user list no longer holds.
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    return;
  }
  TWaitCursor wait;
  TMyUser *user = SelectedUser();
  if (!user) {
    // The frame and the grid show no other account's privileges instead.
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    FRows.LoadPrivileges(nullptr);
    FGridModel->Reload();
    RefreshColumnGrid();
    throw Exception(Msg("sUserNotFound", "Specified user not found!"));
  }
  if (force || name.isEmpty())
    user->Refresh();
  // Set before the account, since SetUserInfo reads the features to decide about the limit for
  // users' connections.
  FGlobalPrivilegesFm->SetSupportedFeatures(Features());
  FGlobalPrivilegesFm->SetUserInfo(user);
  // Read before Reload, which drops the current cell. The row is a number of the rows object, so
  // it still fits when the filter shifts the rows in the view.
  const int focusedRow = FocusedRow(), focusedColumn = FocusedColumn();
  FRows.LoadPrivileges(user, name, kind);
  // The filter follows the load, because "Granted only" depends on the states just read.
  FRows.SetFilter(FchGrantedOnly->isChecked(), FFilterString);
  FGridModel->Reload();
  // If the filter now hides that row, FocusCell finds no view row for it and does nothing.
  if (focusedRow >= 0)
    FocusCell(focusedRow, focusedColumn);
  RefreshColumnGrid();
}

// Filters the rows already loaded; the account's grants are not read again. The column grid is
// refreshed, as the focused object may have gone from view.
void TfmGrantManager::ApplyFilter() {
  const int focusedRow = FocusedRow(), focusedColumn = FocusedColumn();
  FRows.SetFilter(FchGrantedOnly->isChecked(), FFilterString);
  FGridModel->Reload();
  if (focusedRow >= 0)
    FocusCell(focusedRow, focusedColumn);
  RefreshColumnGrid();
}

// Shows one kind of object, narrowed by a name, for a caller outside the window. The filter string
// is set directly, because the text box's handler does nothing under the lock. Rows are listed
// again only when the kind changes; the name filter is applied in either case.
void TfmGrantManager::SetObjectFilter(TObjectFilter filter, const QString &name) {
  FFilterString = name;
  {
    TFlag lock(FLockUpdate);
    FedFilter->setText(name);
  }
  if (FObjectFilter != filter) {
    FObjectFilter = filter;
    if (FpaObjectType->isVisible() || ManagerDatabase()) {
      TFlag lock(FLockUpdate);
      if (filter < FcbObjectType->count())
        FcbObjectType->setCurrentIndex(filter);
    }
    ReloadObjectRows();
    try {
      LoadPrivileges(QString(), -1, false);
    } catch (...) {
      ShowCurrentError();
    }
  }
  ApplyFilter();
}

// Shows the column privileges of the focused table or view. For a host, another kind of object, no
// account or no focused row the list stays empty and the grid is hidden.
void TfmGrantManager::RefreshColumnGrid() {
  QList<TColumnGrantRow> rows;
  const int row = FocusedRow();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  TMyUser *user = SelectedUser();
  if (db && user && row >= 0 &&
      (FRows.Row(row).Kind == grkTable || FRows.Row(row).Kind == grkView)) {
    try {
      // The columns as the server lists them, for tables and views alike.
      const QString name = FRows.Row(row).Name;
      // Database and object name are quoted as one qualified name, so names with blanks or
      // backquotes give a valid statement.
      const TMyRows columns = db->ReadRows(QStringLiteral("SHOW COLUMNS FROM ") +
                                           QuoteMySqlQualifiedName({db->Name(), name}));
      QStringList list;
      // The first field of each SHOW COLUMNS row is the column's name.
      for (const QStringList &column : columns.Rows)
        list << column.value(0);
      rows = LoadColumnGrants(user, db->Name(), name, list);
    } catch (...) {
      // An object gone meanwhile has no columns to show; its row tells the rest.
      rows.clear();
    }
  }
  FColumnModel->SetRows(rows);
  FgColumnGrants->setVisible(!rows.isEmpty());
  // The name column's width: the stored one, else a default, once; what
  // the user makes of it afterwards stays.
  if (!rows.isEmpty() && !FColumnGridSized) {
    const int stored = FStoredColumnWidths.value(0);
    FgColumnGrants->setColumnWidth(0, stored > 0 ? stored : 180);
    FColumnGridSized = true;
  }
}

// The number in the rows object, not the line in the view, so the result can go straight to FRows
// even with a filter on. -1 means that no cell is focused.
int TfmGrantManager::FocusedRow() const {
  const QModelIndex current = FdgGrants->currentIndex();
  return current.isValid() ? FGridModel->RowIndex(current.row()) : -1;
}

// Counts from the first privilege column. The type and name columns give a negative number, which
// stands for no single privilege.
int TfmGrantManager::FocusedColumn() const {
  const QModelIndex current = FdgGrants->currentIndex();
  return current.isValid() ? current.column() - TGrantGridModel::FirstPrivilegeColumn : -1;
}

// The reverse of FocusedRow and FocusedColumn. A row hidden by the filter leaves the focus as it
// is, and a negative column becomes the first privilege.
void TfmGrantManager::FocusCell(int rowIndex, int column) {
  const int viewRow = FGridModel->ViewRow(rowIndex);
  if (viewRow < 0)
    return;
  FdgGrants->setCurrentIndex(
      FGridModel->index(viewRow, TGrantGridModel::FirstPrivilegeColumn + qMax(column, 0)));
}

int TfmGrantManager::FocusedColumnGridRow() const {
  const QModelIndex current = FgColumnGrants->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// The name column gives -1 as well as no focus at all; the first privilege column gives 0.
int TfmGrantManager::FocusedColumnGridColumn() const {
  const QModelIndex current = FgColumnGrants->currentIndex();
  return current.isValid() ? current.column() - 1 : -1;
}

void TfmGrantManager::FocusColumnGridCell(int row, int column) {
  FgColumnGrants->setCurrentIndex(FColumnModel->index(row, column + 1));
}

// The rows object decides what can be done at the focused cell; without a selected account every
// command is off. The three commands for all privileges on all objects share one flag.
void TfmGrantManager::UpdateGrantActions() {
  const TGrantRows::TEnabled e = FRows.Enabled(FocusedRow(), FocusedColumn());
  const bool user = SelectedUser() != nullptr;
  const QList<QPair<const char *, bool>> states = {
      {"aGrant", e.Grant},           {"aRevoke", e.Revoke},
      {"aGrantGO", e.GrantGO},       {"aRevokeGO", e.RevokeGO},
      {"aGrantAll", e.GrantAll},     {"aGrantAllWithGO", e.GrantAllWithGO},
      {"aRevokeAll", e.RevokeAll},   {"aGrantOnAll", e.GrantOnAll},
      {"aGrantOnAllWithGO", e.GrantOnAllWithGO}, {"aRevokeOnAll", e.RevokeOnAll},
      {"aGrantAllOnAll", e.AllOnAll}, {"aGrantAllonAllWithGO", e.AllOnAll},
      {"aRevokeAllonAll", e.AllOnAll}};
  for (const auto &[name, on] : states)
    Action(QLatin1String(name))->setEnabled(user && on);
}

// A cell of 0 can be granted and one of 1 revoked; other states allow neither. The "All" commands
// look at the whole row: with cells 0, 1, 0 and the focus on the second, Grant is off while
// Revoke, Grant All and Revoke All are on.
void TfmGrantManager::UpdateColumnActions() {
  const int row = FocusedColumnGridRow(), column = FocusedColumnGridColumn();
  bool grant = false, revoke = false, grantAll = false, revokeAll = false;
  if (row >= 0) {
    const QList<int> &cells = FColumnModel->Rows().at(row).Cells;
    if (column >= 0 && column < cells.size()) {
      grant = cells[column] == 0;
      revoke = cells[column] == 1;
    }
    grantAll = cells.contains(0);
    revokeAll = cells.contains(1);
  }
  Action(QStringLiteral("aColGrant"))->setEnabled(grant);
  Action(QStringLiteral("aColRevoke"))->setEnabled(revoke);
  Action(QStringLiteral("aColGrantAll"))->setEnabled(grantAll);
  Action(QStringLiteral("aColRevokeAll"))->setEnabled(revokeAll);
}

// Sends the changes already made in one row and shows the result. The focused column is read
// first, since the reload loses it. After an error the grid is still reloaded and other windows
// are still told, and the message comes last.
void TfmGrantManager::ApplyRow(int row) {
  TWaitCursor wait;
  const int column = FocusedColumn();
  try {
    ApplyGrants(FRows, SelectedUser(), row);
  } catch (...) {
    FGridModel->Reload();
    FocusCell(row, column);
    // The statements before the refused one stand on the server.
    NotifyUsersChanged();
    ShowCurrentError();
    return;
  }
  FGridModel->Reload();
  FocusCell(row, column);
  RefreshColumnGrid();
  NotifyUsersChanged();
}

// The function changes the rows in memory; false means that there is nothing to send. Row -1 makes
// ApplyGrants send every row. After success all privileges are read again, as the change may touch
// many rows at once.
void TfmGrantManager::ChangeOnAllRows(const std::function<bool(TMyUser *)> &change) {
  TMyUser *user = SelectedUser();
  if (!user || !change(user))
    return;
  try {
    ApplyGrants(FRows, user, -1);
  } catch (...) {
    FGridModel->Reload();
    NotifyUsersChanged();
    ShowCurrentError();
    return;
  }
  NotifyUsersChanged();
  try {
    LoadPrivileges(QString(), -1, true);
  } catch (...) {
    ShowCurrentError();
  }
}

// Reached from the cell's picture box once it has closed. The delegate focuses the cell first,
// because row and column are taken from the focus here.
void TfmGrantManager::ChooseCellValue(int value) {
  const int row = FocusedRow();
  if (FRows.ChooseCellValue(SelectedUser(), row, FocusedColumn(), value))
    ApplyRow(row);
}

void TfmGrantManager::ToggleFocusedCell() {
  const int row = FocusedRow(), column = FocusedColumn();
  // Has to come before the cell is read below: without a focused cell the row or the column is
  // negative and there is nothing to index.
  if (!FRows.IsEditable(row, column))
    return;
  // Only a fully revoked cell is granted. Any other state, such as one with the grant option, is
  // revoked by the toggle.
  const bool grant = FRows.Row(row).Cells[column] == gcsRevoked;
  if (FRows.ChangeRowPrivilege(SelectedUser(), row, column, false, grant))
    ApplyRow(row);
}

void TfmGrantManager::ToggleFocusedColumnCell() {
  const int row = FocusedColumnGridRow(), column = FocusedColumnGridColumn();
  if (row < 0 || column < 0)
    return;
  ColumnChange(column, FColumnModel->Rows().at(row).Cells.value(column) == 0);
}

// Grants or revokes one privilege on the focused table column; -1 means all of them. The error is
// kept, not shown at once, so that after a refusal too the grids are refreshed and the other
// windows told before the message appears.
void TfmGrantManager::ColumnChange(int column, bool grant) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  const int objectRow = FocusedRow(), row = FocusedColumnGridRow();
  TMyUser *user = SelectedUser();
  if (!db || objectRow < 0 || row < 0 || !user)
    return;
  const int focusedColumn = FocusedColumnGridColumn();
  if (!ChangeColumnPrivilege(user, db->Name(), FRows.Row(objectRow).Name,
                             FColumnModel->Rows().at(row).Name, column, grant))
    return;
  TWaitCursor wait;
  std::exception_ptr error;
  try {
    // The object's row is read again too: its cells tell whether any of its
    // columns holds the privilege.
    ApplyGrants(FRows, user, objectRow);
  } catch (...) {
    error = std::current_exception();
  }
  // The order matters: the focus goes back to the object first, because RefreshColumnGrid lists
  // the columns of the focused row, and only then does the refilled column grid get its own cell
  // back.
  const int objectColumn = FocusedColumn();
  FGridModel->Reload();
  FocusCell(objectRow, objectColumn);
  RefreshColumnGrid();
  FocusColumnGridCell(row, qMax(focusedColumn, 0));
  NotifyUsersChanged();
  if (error)
    ShowErrorMessage(ExceptionMessage(error));
}

// Runs at each change in the frame: the controls go into the account and the account to the
// server. Then the account is read again, whether or not that succeeded, so that after a refusal
// the boxes return to what the server holds. The frame reports no change during this load, so the
// method is not entered again.
void TfmGrantManager::GlobalPrivilegesChanged() {
  TWaitCursor wait;
  FGlobalPrivilegesFm->SaveToUserInfo();
  TMyUser *user = FGlobalPrivilegesFm->UserInfo();
  try {
    if (user)
      user->Apply();
  } catch (...) {
    ShowCurrentError();
  }
  // The user manager lists these privileges and limits: it reads them again.
  if (user)
    NotifyUsersChanged();
  try {
    FGlobalPrivilegesFm->LoadFromUserInfo(true);
  } catch (...) {
    ShowCurrentError();
  }
}

void TfmGrantManager::NotifyUsersChanged() {
  // The window names itself as the cause, and NeedRefresh passes over notices with that cause.
  // Otherwise each edit here would reload the whole window.
  NotifyHostUsersChanged(GetHostDisplayName(FGrantHost.get()), this);
}

// Follows changes made in other windows. The account notice counts only when its name is this
// window's host, so work on another server causes no refresh here.
void TfmGrantManager::NeedRefresh(const QString &name, const QString &a, const QString &b,
                                  QWidget *cause, int subObjectType, int objectType) {
  TfmMyHostDatabase::NeedRefresh(name, a, b, cause, subObjectType, objectType);
  if (cause == this)
    return;
  if ((objectType == 6 && subObjectType == 5 && name == GetHostDisplayName(FGrantHost.get())) ||
      objectType == 5)
    RefreshAll();
}

void TfmGrantManager::AddUser() {
  if (!FGrantHost->Active())
    return;
  TMyUser *user = nullptr;
  try {
    // The list is read first, so that the new account is added to an up-to-date one. The same
    // holds for EditUser, which then looks the account up again.
    FGrantHost->Users()->Refresh();
    user = FGrantHost->Users()->Add();
  } catch (...) {
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    ShowCurrentError();
    return;
  }
  if (!AddUserDialog(user, Features(), FGrantHost->SSLServer())) {
    try {
      // The dialog was cancelled. Reading the list again leaves the accounts as the server has
      // them, and the frame and grid then need the new object of the selected one.
      FGrantHost->Users()->Refresh();
    } catch (...) {
    }
    ReloadSelectedUser();
    return;
  }
  // Copied now, because ReloadUserList replaces the account objects and the pointer must not be
  // used after it.
  const QString name = user->Name(), host = user->Host();
  const QString oldName = FUserNamePart, oldHost = FUserHostPart;
  try {
    user->Apply();
  } catch (...) {
    ShowCurrentError();
  }
  ReloadUserList();
  // An account the server refused is not in the list: the one selected
  // before stays, and the server's error is the only message.
  if (HasListedUser(name, host))
    SelectUser(name, host);
  else if (HasListedUser(oldName, oldHost))
    SelectUser(oldName, oldHost);
  else
    SelectUser(QString(), QString());
  NotifyUsersChanged();
}

// Asked before SelectUser, which would keep a missing name and lead to a second message. The name
// is compared with case, the host without.
bool TfmGrantManager::HasListedUser(const QString &name, const QString &host) const {
  for (int i = 0; i < FtlUsers->Count(); ++i)
    if (FtlUsers->Items(i)->Texts(0) == name && SameAccountHost(FtlUsers->Items(i)->Texts(1), host))
      return true;
  return false;
}

void TfmGrantManager::EditUser() {
  if (!FGrantHost->Active() || (FUserNamePart.isEmpty() && FUserHostPart.isEmpty()))
    return;
  TMyUser *user = nullptr;
  try {
    FGrantHost->Users()->Refresh();
    user = SelectedUser();
  } catch (...) {
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    ShowCurrentError();
    return;
  }
  if (!user) {
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    ShowErrorMessage(Msg("sUserNotFound", "Specified user not found!"));
    return;
  }
  // Reads the account's own data and grants, so the dialog starts from the server's present state.
  user->Refresh();
  if (!EditUserDialog(user, Features(), FGrantHost->SSLServer())) {
    ReloadSelectedUser();
    return;
  }
  std::exception_ptr error;
  try {
    user->Apply();
  } catch (...) {
    error = std::current_exception();
  }
  // The account as the server has it now: a refused step leaves the steps
  // before it done, a rename among them.
  const QString name = user->OldName(), host = user->OldHost();
  // The user list is filled anew only when what it shows may have changed: after a rename, or
  // after an error, when it is not certain which steps went through. The names are stored first,
  // so SelectUser below finds the account under its present name.
  if (error || name != FUserNamePart || host != FUserHostPart) {
    FUserNamePart = name;
    FUserHostPart = host;
    ReloadUserList();
  }
  // Also needed without a rename: it posts the load that brings the edited privileges into the
  // frame and the grid.
  SelectUser(FUserNamePart, FUserHostPart);
  NotifyUsersChanged();
  if (error)
    ShowErrorMessage(ExceptionMessage(error));
}

void TfmGrantManager::DeleteUser() {
  if (!FGrantHost->Active() || (FUserNamePart.isEmpty() && FUserHostPart.isEmpty()))
    return;
  const QString account = QuoteMySqlUserAtHost(FUserNamePart, FUserHostPart);
  if (!ConfirmYesNo(Msg("sDeleteUserFmt", "Do you really want to delete user %s?")
                        .replace(QStringLiteral("%s"), account)))
    return;
  // The position is remembered, so that after the deletion the next account takes the place of the
  // deleted one. Deleting number 2 of 5 selects the new number 2; deleting the last, number 4,
  // leaves four accounts and selects number 3. If the server refuses, the same position still
  // holds the same account.
  int index = -1;
  try {
    TMyUsers *users = FGrantHost->Users();
    for (int i = 0; i < users->Count(); ++i)
      if (users->GetItems(i) == SelectedUser())
        index = i;
    if (TMyUser *user = SelectedUser()) {
      user->Drop();
      user->Apply();
    }
  } catch (...) {
    ShowCurrentError();
  }
  ReloadUserList();
  if (index >= FtlUsers->Count())
    index = FtlUsers->Count() - 1;
  // Either the list is empty or the account was not found before the deletion. The empty names
  // then select the first account, if there is one.
  if (index < 0) {
    FUserNamePart.clear();
    FUserHostPart.clear();
    SelectUser(QString(), QString());
  } else {
    SelectUser(FtlUsers->Items(index)->Texts(0), FtlUsers->Items(index)->Texts(1));
  }
  NotifyUsersChanged();
}

void TfmGrantManager::ReloadSelectedUser() {
  // The user list was read anew: its accounts are new objects, and the
  // frame and the grid take the selected one's.
  if (!SelectedUser()) {
    FGlobalPrivilegesFm->SetUserInfo(nullptr);
    return;
  }
  try {
    LoadPrivileges(QString(), -1, true);
  } catch (...) {
    ShowCurrentError();
  }
}

void TfmGrantManager::ExtractUser() {
  TMyUser *user = SelectedUser();
  if (!user)
    return;
  try {
    // Read again first, so the script holds the grants as they are on the server now and not as
    // they were when the window loaded them.
    user->Refresh();
    OpenSQLScriptWithText(ExtractUserGrants(user), true, false, nullptr);
  } catch (...) {
    ShowCurrentError();
  }
}

void TfmGrantManager::ExtractAll() {
  if (!FGrantHost->Active())
    return;
  try {
    TMyUsers *users = FGrantHost->Users();
    users->Refresh();
    // Refreshing the list is not enough for the script: each account is refreshed as well before
    // the script is made from them.
    for (int i = 0; i < users->Count(); ++i)
      users->GetItems(i)->Refresh();
    OpenSQLScriptWithText(ExtractAllUsersGrants(users), true, false, nullptr);
  } catch (...) {
    ShowCurrentError();
  }
  // The names were made anew: the selection follows by name.
  try {
    LoadPrivileges(QString(), -1, true);
  } catch (...) {
  }
}

// Only ever enlarges the upper part, so a height the user has dragged larger stays. With 300
// pixels needed and 150 as the least for the grids, a total of 500 gives the upper part its 300; a
// total of 400 gives it 250, and it scrolls.
void TfmGrantManager::FitGlobalPrivileges() {
  // The global privileges get the height they need as long as the grids keep
  // theirs; only a window too short for both scrolls them.
  const QList<int> sizes = FspGlobalPrivs->sizes();
  if (sizes.size() != 2)
    return;
  const int total = sizes[0] + sizes[1];
  const int need =
      FsbGlobalPrivs->widget()->minimumSizeHint().height() + 2 * FsbGlobalPrivs->frameWidth();
  const int first = qMin(need, qMax(0, total - FpaGrants->minimumSizeHint().height()));
  if (sizes[0] < first)
    FspGlobalPrivs->setSizes({first, total - first});
}

bool TfmGrantManager::eventFilter(QObject *watched, QEvent *event) {
  // Queued, so that the splitter has finished its own layout and its sizes are the new ones when
  // they are read.
  if (watched == FspGlobalPrivs && event->type() == QEvent::Resize)
    QMetaObject::invokeMethod(this, [this] { FitGlobalPrivileges(); }, Qt::QueuedConnection);
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Only Shift, Ctrl and Alt count as modifiers. Enter on the number pad carries a modifier of
    // its own and still opens the account.
    const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier)) == Qt::NoModifier;
    if (watched == FtlUsers && plain) {
      switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        EditUser();
        return true;
      case Qt::Key_Insert:
        AddUser();
        return true;
      case Qt::Key_Delete:
        DeleteUser();
        return true;
      default:
        break;
      }
    }
    // Taken before the grid sees the key, so Space toggles the cell and does not change the
    // selection; returning true ends the handling.
    if (watched == FdgGrants && key->key() == Qt::Key_Space) {
      ToggleFocusedCell();
      return true;
    }
    if (watched == FgColumnGrants && key->key() == Qt::Key_Space) {
      ToggleFocusedColumnCell();
      return true;
    }
  }
  return TfmMyHostDatabase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

namespace {

// Opens the window at first use and afterwards returns the same one, so there is one grant manager
// at a time and a second call moves it to the new database.
TfmGrantManager *EnsureGrantManager() {
  TfmGrantManager *window = TfmGrantManager::Instance();
  if (!window)
    window = CreateForm<TfmGrantManager>(nullptr);
  return window;
}

void BringForward(QWidget *window) {
  ShowInFront(window);
}

} // namespace

void OpenGrantManager(TManagerDatabase *database) {
  TfmGrantManager *window = EnsureGrantManager();
  window->Execute(database);
  BringForward(window);
}

// Opens the window at one object. The database is chosen first, because SetObjectFilter lists the
// objects of the database the window then has. An object type without a kind of its own here shows
// all kinds, narrowed by the name alone.
void ShowGrantManager(TManagerDatabase *database, const QString &objectName, int objectType) {
  TfmGrantManager *window = EnsureGrantManager();
  window->Execute(database);
  const TObjectFilter filter = objectType == 1   ? ofTable
                               : objectType == 8 ? ofProcedure
                               : objectType == 9 ? ofFunction
                                                 : ofAll;
  window->SetObjectFilter(filter, objectName);
  BringForward(window);
}

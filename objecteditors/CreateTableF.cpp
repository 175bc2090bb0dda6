/*
 * Lets the user design a new table on several pages, shows its statement and creates it, in a
 * window of its own or in a modal dialog. The grid's cells are the working state: in-place
 * editing, key marks and the column dialog change them, and BuildTable turns them into a fresh
 * table object whenever one is needed. The last grid row is an entry row without a field object;
 * editing it makes it a column and adds the next entry row. An open cell editor has to be closed
 * before the cells are read. Window and dialog share one frame and its CheckFields and Compile.
 */
#include "objecteditors/CreateTableF.h"

#include <QFontMetrics>
#include <algorithm>

#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "appcore/ObjectTemplates.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/storage/PropRoutines.h"
#include "frames/CommonFunx.h"
#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/PartitionsFm.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TableViewF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/OkCancelFr.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The Not Null cells hold exactly these two texts. The check box editor and WriteRowIntoField
// compare with sTrue, so any other text, an empty one included, counts as false.
const QString sTrue = QStringLiteral("True");
const QString sFalse = QStringLiteral("False");

// Index of the key image in the menu images.
constexpr int KeyImage = 164;

// These two kinds do not use the column grid: BuildTable gets their fields from the properties
// frame, so the Fields and Partitions tabs are hidden and CheckFields asks for no columns.
bool IsFederatedOrMergeType(TMyTableType type) {
  return type == TMyTableType::myttFederated || type == TMyTableType::myttMerge;
}

// A column type that shows a size (or a size and a scale) in the grid.
bool TakesSize(TMyFieldType type, const IMySqlSupportedFeatures &features) {
  // Float types are added here because their Size cell must stay editable next to Precision.
  return FieldTypeHasSize(type, features) || IsFloatFieldType(type);
}

// Blank, non-numeric or overflowing text gives 0, so cells can be read without a check: " 11 "
// gives 11, "abc" gives 0.
int ReadInt(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

// The field object a column row owns.
struct TRowField : TTreeNodeObject {
  // Made together with the row object, so RowField gives a field for every row that counts as a
  // column row.
  std::unique_ptr<TMyField> Field = std::make_unique<TMyField>();
};

// The in-place editors of the grid's columns.
class TCreateTableDelegate : public TTreeListDelegate {
public:
  // The grid is kept to ask it for its type keywords each time a type editor opens.
  explicit TCreateTableDelegate(TCreateTableGrid *grid) : TTreeListDelegate(grid), FGrid(grid) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    switch (index.column()) {
    case TCreateTableGrid::colType: {
      auto *box = new QComboBox(parent);
      // Read at opening time, so the list matches the database that was set last.
      box->addItems(FGrid->TypeKeywords());
      return box;
    }
    case TCreateTableGrid::colSize:
    case TCreateTableGrid::colPrec: {
      auto *spin = new QSpinBox(parent);
      // A QSpinBox ends at 99 by default and would cut a size such as 255.
      spin->setRange(0, std::numeric_limits<int>::max());
      return spin;
    }
    case TCreateTableGrid::colNotNull: {
      auto *box = new QCheckBox(parent);
      // Without its own background the cell's True or False text would show through around the
      // box.
      box->setAutoFillBackground(true);
      return box;
    }
    default:
      return TTreeListDelegate::createEditor(parent, option, index);
    }
  }
  // Fills the editor from the cell's text. The type is matched without regard to case; an empty or
  // unknown type makes findText return -1, which max turns into 0, the first keyword. The spin box
  // gets 0 for text that is no number.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor))
      box->setCurrentIndex(std::max(0, box->findText(text, Qt::MatchFixedString)));
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
      spin->setValue(ReadInt(text));
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
      check->setChecked(text == sTrue);
    else
      TTreeListDelegate::setEditorData(editor, index);
  }
  // Writes back the same text forms that the rest of the frame parses: a keyword, a decimal
  // number, or True and False.
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override {
    if (auto *box = qobject_cast<QComboBox *>(editor))
      model->setData(index, box->currentText());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
      model->setData(index, QString::number(spin->value()));
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
      model->setData(index, check->isChecked() ? sTrue : sFalse);
    else
      TTreeListDelegate::setModelData(editor, model, index);
  }

private:
  TCreateTableGrid *FGrid;
};

} // namespace

// --- rules ---------------------------------------------------------------------------------

bool CreateTableRules::ToggleKeyMark(QList<int> &marks, int row) {
  // Each entry of marks is the row's zero-based place in the primary key, or -1 for a row outside
  // it. The places run from 0 without gaps, and both branches keep it so. True is returned only
  // when the row has just joined the key; a row out of range changes nothing.
  if (row < 0 || row >= marks.size())
    return false;
  const int place = marks[row];
  if (place >= 0) {
    // Taking a row out closes the gap behind it: with {0, 2, 1}, toggling row 0 gives {-1, 1, 0}.
    marks[row] = -1;
    for (int &mark : marks)
      if (mark > place)
        --mark;
    return false;
  }
  // The row joins at the end of the key. Its own mark is still -1 while counting, so {0, -1, 1}
  // with row 1 counts two marks and becomes {0, 2, 1}.
  marks[row] = int(std::count_if(marks.begin(), marks.end(), [](int m) { return m >= 0; }));
  return true;
}

int CreateTableRules::ProposedFieldNumber(int rowCount, const QStringList &otherNames) {
  // Starts from the row count and goes past the highest number behind "field" in the other names.
  // With 3 rows and a "field7" the result is 8; "fieldx" reads as 0, proposes 1 and so leaves 3.
  // The prefix is compared with case.
  int number = rowCount;
  for (const QString &name : otherNames)
    if (name.startsWith(QLatin1String("field")))
      number = std::max(number, ReadInt(name.mid(5)) + 1);
  return number;
}

// --- the grid ------------------------------------------------------------------------------

TCreateTableGrid::TCreateTableGrid(QWidget *parent) : TTreeList(parent) {
  setItemDelegate(new TCreateTableDelegate(this));
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::AnyKeyPressed);
}

// Asks OnEditing before an editor opens. The conditions repeat those under which the view would
// open one, because the hook has side effects: on the entry row it creates a column, which must
// not happen for a trigger that opens nothing.
bool TCreateTableGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
  // ShowEditor asked the hook already.
  const bool opens = trigger != AllEditTriggers && (editTriggers() & trigger) &&
                     state() != EditingState && index.isValid() &&
                     (Model()->flags(index) & Qt::ItemIsEditable);
  if (opens && OnEditing) {
    bool allow = true;
    OnEditing(Model()->NodeOf(index), index.column(), allow);
    if (!allow)
      return false;
  }
  return TTreeList::edit(index, trigger, event);
}

// Moves right, then to the next row. With wrap (Tab) a new row starts at the key column and the
// grid's last cell leads back to the first. Without wrap (Enter) a new row starts at column 1,
// past the key marks, and the last cell stays current.
void TCreateTableGrid::FocusNextCell(bool wrap) {
  const QModelIndex current = currentIndex();
  TTreeListNode *node = FocusedNode();
  if (!node)
    return;
  int column = current.isValid() ? current.column() : 0;
  int row = node->Index();
  const int last = Model()->ColumnCount() - 1;
  if (column < last) {
    ++column;
  } else if (row + 1 < Count()) {
    ++row;
    column = wrap ? 0 : 1;
  } else if (wrap) {
    row = 0;
    column = 0;
  } else {
    return;
  }
  setCurrentIndex(Model()->IndexOf(Items(row), column));
}

// Commits the open editor's value into its cell and closes it without moving on. Code that reads
// cells, or moves and deletes rows, calls this first; otherwise the text being typed would be
// missing.
void TCreateTableGrid::CloseEditor() {
  if (state() != EditingState)
    return;
  if (QWidget *editor = indexWidget(currentIndex())) {
    commitData(editor);
    TTreeList::closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TCreateTableGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
  // The base class gets NoHint so that it does not move the cell itself; the hint is then handled
  // here. Qt's delegate sends SubmitModelCache for Enter and EditNextItem for Tab, and any other
  // hint, such as the one for Shift+Tab, just closes the editor.
  TTreeList::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (hint == QAbstractItemDelegate::SubmitModelCache)
    FocusNextCell(false);
  else if (hint == QAbstractItemDelegate::EditNextItem)
    FocusNextCell(true);
}

bool TCreateTableGrid::focusNextPrevChild(bool next) {
  // Tab moves between the cells (round to the first row); Shift+Tab leaves
  // the grid.
  if (next && state() != EditingState && Count() > 0) {
    // Reporting the key as handled keeps the focus inside the grid, even with a single row, where
    // the last cell wraps to the first.
    FocusNextCell(true);
    return true;
  }
  return TTreeList::focusNextPrevChild(next);
}

// --- the frame -----------------------------------------------------------------------------

TCreateTableFm::TCreateTableFm(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("CreateTableFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FpcTableInfo = new TPageControl(this);
  FpcTableInfo->setObjectName(QStringLiteral("pcTableInfo"));
  layout->addWidget(FpcTableInfo);
  const auto title = [](const QString &text, const QString &name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
  };

  FtsTable = FpcTableInfo->AddPage(QStringLiteral("Table"), QStringLiteral("tsTable"));
  FtsTable->SetHelpContext(5480);
  auto *table = new QVBoxLayout(FtsTable);
  table->addWidget(
      title(QStringLiteral("Table Properties "), QStringLiteral("laProperties"), FtsTable));
  FfrmTableProp = CreateFrame<TfrmTableProp>(FtsTable);
  FfrmTableProp->setObjectName(QStringLiteral("frmTableProp"));
  table->addWidget(FfrmTableProp);
  FlaDesc = new QLabel(QStringLiteral("&Description"), FtsTable);
  FlaDesc->setObjectName(QStringLiteral("laDesc"));
  FmmDesc = new QPlainTextEdit(FtsTable);
  FmmDesc->setObjectName(QStringLiteral("mmDesc"));
  FlaDesc->setBuddy(FmmDesc);
  table->addWidget(FlaDesc);
  table->addWidget(FmmDesc, 1);

  FtsFields = FpcTableInfo->AddPage(QStringLiteral("Fields"), QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(5423);
  auto *fields = new QVBoxLayout(FtsFields);
  fields->addWidget(title(QStringLiteral("Table Fields"), QStringLiteral("laColumns"), FtsFields));
  FtlField = new TCreateTableGrid(FtsFields);
  FtlField->setObjectName(QStringLiteral("tlField"));
  FtlField->setRootIsDecorated(false);
  FtlField->setSortingEnabled(false);
  FtlField->setSelectionBehavior(QAbstractItemView::SelectRows);
  FtlField->setAllColumnsShowFocus(true);
  FtlField->SetImages(SharedMenuImages());
  // In-place editing is on from the start; TablePropChanged switches it off for merge tables.
  FtlField->SetEditing(true);
  // Grid lines both ways; a style sheet on the items also takes over the
  // selection's colours.
  FtlField->setStyleSheet(
      QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); }"
                     "QTreeView::item:selected { background: palette(highlight); color: "
                     "palette(highlighted-text); }"));
  for (const char *caption : {"Primary Key", "Column Name", "Data Type", "Size", "Precision",
                              "Not Null", "Default Value"})
    FtlField->CreateColumn(QLatin1String(caption));
  // Key marks are set with a click or the Space key in eventFilter, never through an editor.
  FtlField->Columns(TCreateTableGrid::colPrimary)->SetEditable(false);
  // The user sizes the columns from the start; the last one takes what is
  // left, so that the grid is filled before any widths were stored.
  FtlField->header()->setSectionResizeMode(QHeaderView::Interactive);
  FtlField->header()->setStretchLastSection(true);
  {
    const QFontMetrics metrics(FtlField->header()->font());
    // The least width for each column in the order of the captions above. A longer caption wins:
    // one 60 pixels wide needs 60 + 24 = 84 and so overrides a least width of 70. The min with 6
    // keeps the lookup inside the array.
    const int least[] = {70, 160, 120, 60, 70, 70, 120};
    for (int i = 0; i < FtlField->ColumnCount(); ++i)
      FtlField->Columns(i)->SetWidth(
          std::max(least[std::min(i, 6)],
                   metrics.horizontalAdvance(FtlField->Columns(i)->Caption()) + 24));
  }
  fields->addWidget(FtlField, 1);

  FtsPartitions =
      FpcTableInfo->AddPage(QStringLiteral("Partitions"), QStringLiteral("tsPartitions"));
  auto *parts = new QVBoxLayout(FtsPartitions);
  parts->setContentsMargins(0, 0, 0, 0);
  FfrmPartitions = CreateFrame<TPartitionsFrame>(FtsPartitions);
  FfrmPartitions->setObjectName(QStringLiteral("frmPartitions"));
  parts->addWidget(FfrmPartitions);

  FtsDDL = FpcTableInfo->AddPage(QStringLiteral("DDL"), QStringLiteral("tsDDL"));
  auto *ddl = new QVBoxLayout(FtsDDL);
  ddl->addWidget(title(QStringLiteral("Table Definition"), QStringLiteral("laTableDef"), FtsDDL));
  FfrmTableDDL = CreateFrame<TDDLFrame>(FtsDDL);
  FfrmTableDDL->setObjectName(QStringLiteral("frmTableDDL"));
  ddl->addWidget(FfrmTableDDL, 1);

  TActionList *actions = FrameActions();
  // An index outside the image list, such as the -1 of Copy from Table, gives an empty icon.
  const auto icon = [](int index) {
    return index >= 0 && index < SharedMenuImages()->Count() ? SharedMenuImages()->Icon(index)
                                                             : QIcon();
  };
  const auto add = [&](const char *name, const char *caption, int image, QKeySequence key) {
    QAction *action = actions->AddAction(QLatin1String(name), QLatin1String(caption));
    action->setIcon(icon(image));
    action->setShortcut(key);
    // The shortcuts work only while the focus is in this frame or a child of it. For that the
    // action must also be added to the frame, which the next call does.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
  };
  FaInsertField =
      add("aInsertField", "Insert Field...", 148, QKeySequence(Qt::CTRL | Qt::Key_Insert));
  FaEditField = add("aEditField", "Edit Field...", 149, QKeySequence(Qt::CTRL | Qt::Key_Return));
  FaDeleteField = add("aDeleteField", "Delete Field", 150, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  FaMoveUp = add("aMoveUp", "Move Up", 54, QKeySequence());
  FaMoveDown = add("aMoveDown", "Move Down", 55, QKeySequence());
  // Kept for the menus that list it; copying columns from a table is not offered.
  FaCopyFromTable = add("aCopyFromTable", "Copy from Table...", -1, QKeySequence());
  FaCopyFromTable->setVisible(false);
  connect(FaInsertField, &QAction::triggered, this, &TCreateTableFm::InsertField);
  connect(FaEditField, &QAction::triggered, this, &TCreateTableFm::EditField);
  connect(FaDeleteField, &QAction::triggered, this, &TCreateTableFm::DeleteField);
  connect(FaMoveUp, &QAction::triggered, this, &TCreateTableFm::MoveUp);
  connect(FaMoveDown, &QAction::triggered, this, &TCreateTableFm::MoveDown);

  FtlField->OnEditing = [this](TTreeListNode *node, int column, bool &allow) {
    tlFieldEditing(node, column, allow);
  };
  FtlField->OnEdited = [this](TTreeListNode *node, int column, const QString &text, bool &accept) {
    tlFieldEdited(node, column, text, accept);
  };
  FtlField->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) { UpdateActions(); };
  // A double click on a column row opens the column dialog for it, and on the entry row or beside
  // the rows' columns it inserts a new one. The key column is left out, because clicks there
  // change the mark.
  FtlField->OnNodeDblClick = [this](TTreeListNode *node) {
    const TTreeListHitTest hit = FtlField->HitTest(FtlField->LastMousePos());
    if (!node || hit.Column == TCreateTableGrid::colPrimary)
      return;
    if (FaEditField->isEnabled())
      EditField();
    else
      InsertField();
  };
  FtlField->OnCustomDrawCell = [](QPainter *painter, const QStyleOptionViewItem &option,
                                  TTreeListNode *node, int column, bool &done) {
    if (column != TCreateTableGrid::colPrimary || !node ||
        node->Texts(TCreateTableGrid::colPrimary).isEmpty())
      return;
    // The cell stores the zero-based place, the user sees it counted from one: "0" is drawn as 1.
    // Cells without a mark return above with done unset and get the normal drawing.
    const int place = ReadInt(node->Texts(TCreateTableGrid::colPrimary));
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
      painter->fillRect(option.rect, option.palette.highlight());
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QRect rect = option.rect.adjusted(2, 0, -2, 0);
    const QSize size = SharedMenuImages()->ImageSize();
    if (KeyImage < SharedMenuImages()->Count()) {
      SharedMenuImages()->Icon(KeyImage).paint(
          painter,
          QRect(rect.left(), rect.center().y() - size.height() / 2, size.width(), size.height()));
      rect.setLeft(rect.left() + size.width() + 2);
    }
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, QString::number(place + 1));
    done = true;
  };
  // Key presses arrive at the grid itself, mouse presses at its viewport, so eventFilter has to
  // watch both objects.
  FtlField->installEventFilter(this);
  FtlField->viewport()->installEventFilter(this);

  FfrmTableProp->OnTablePropChange = [this](QObject *, bool) { TablePropChanged(); };
  FfrmPartitions->OnActionsChange = [this](QObject *) {
    if (OnActionsChange)
      OnActionsChange(this);
  };
  FpcTableInfo->OnChange = [this] { pcTableInfoChange(); };

  // From here on the grid ends with an entry row, which ColumnRowCount and the code that moves or
  // inserts rows rely on.
  AddEntryRow();
  // The SQL editor's shortcuts are off until the DDL page is shown; pcTableInfoChange switches
  // them.
  FfrmTableDDL->EditFrame()->EnableShortCuts(false);
  UpdateActions();
}

TCreateTableFm::~TCreateTableFm() {
  // The manager owns the menu; only the links to this frame's actions go.
  if (FPopupMenu && FBarManager)
    FPopupMenu->ItemLinks()->Clear();
}

const IMySqlSupportedFeatures &TCreateTableFm::Features() const {
  // Stands in while there is no database or it has no feature set, so callers get a valid
  // reference and need no null check. Being static, it outlives the call.
  static const TMySQLSupportedFeatures none(0);
  if (FDatabase && FDatabase->SupportedFeatures())
    return *FDatabase->SupportedFeatures();
  return none;
}

// Hands the database to the child frames and rebuilds the type keywords from what its server
// supports. A null database leaves the old keywords in place. The rows already in the grid are not
// touched.
void TCreateTableFm::SetDatabase(TMyDatabase *database) {
  if (database == FDatabase)
    return;
  FDatabase = database;
  FfrmTableProp->SetDatabase(database);
  FfrmPartitions->SetDatabase(database);
  if (database) {
    QStringList keywords;
    for (int t = myftTinyInt; t < myftUnknown; ++t)
      if (IsFieldTypeSupported(TMyFieldType(t), Features()))
        keywords << TMyField::GetFieldTypeAsString(TMyFieldType(t));
    FtlField->SetTypeKeywords(keywords);
  }
  // Runs last, as the visibility of the Partitions tab depends on the new database's features.
  TablePropChanged();
}

void TCreateTableFm::SetBarManager(TBarManager *manager) {
  if (manager == FBarManager)
    return;
  FBarManager = manager;
  // The partitions frame shares the manager. It is told even when the manager is null, in which
  // case no menu is built here.
  FfrmPartitions->SetBarManager(manager);
  if (!manager)
    return;
  FPopupMenu = manager->CreatePopupMenu(QStringLiteral("pmFields"));
  // The category is looked up first, so one of that name which the manager already has is used
  // again.
  int category = manager->IndexOfCategory(QStringLiteral("Fields"));
  if (category < 0)
    category = manager->AddCategory(QStringLiteral("Fields"));
  for (auto [action, group] :
       {std::pair{FaInsertField, false}, std::pair{FaEditField, false},
        std::pair{FaDeleteField, false}, std::pair{FaMoveUp, true}, std::pair{FaMoveDown, false}})
    FPopupMenu->ItemLinks()->Add(manager->CreateActionButton(action, category), group);
  // Enabling is worked out again just before the menu appears, for the row that is focused then.
  connect(FPopupMenu->Menu(), &QMenu::aboutToShow, this, &TCreateTableFm::UpdateActions);
  FtlField->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtlField, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { FPopupMenu->Popup(FtlField->viewport()->mapToGlobal(pos)); });
}

bool TCreateTableFm::IsCompileEnable() const {
  // A name of blanks counts as none, and the entry row does not count as a column.
  return !TableName().trimmed().isEmpty() && ColumnRowCount() > 0;
}

int TCreateTableFm::ColCount() const {
  return FtlField->ColumnCount();
}

QString TCreateTableFm::TableName() const {
  return FfrmTableProp->TableName();
}

bool TCreateTableFm::IsTemporaryTable() const {
  return FfrmTableProp->chTemporary()->isChecked();
}

int TCreateTableFm::ColumnRowCount() const {
  // The entry row is taken off; max covers a grid with no rows at all.
  return std::max(0, FtlField->Count() - 1);
}

bool TCreateTableFm::IsColumnRow(TTreeListNode *node) const {
  // The object is what tells a column from the entry row: CompleteEntryRow and FillRowFromField
  // attach it, AddEntryRow does not.
  return node && node->Object();
}

int TCreateTableFm::KeyMark(TTreeListNode *node) const {
  const QString text = node ? node->Texts(TCreateTableGrid::colPrimary) : QString();
  // An empty cell means outside the key. It must be tested before ReadInt, which would give 0, the
  // first place in the key.
  return text.isEmpty() ? -1 : ReadInt(text);
}

TMyField *TCreateTableFm::RowField(TTreeListNode *node) const {
  // The cast is unchecked, so a TRowField must stay the only kind of object put on this grid's
  // nodes.
  auto *row = node ? static_cast<TRowField *>(node->Object()) : nullptr;
  return row ? row->Field.get() : nullptr;
}

void TCreateTableFm::NewTable(const QString &name) {
  FfrmTableProp->NewTable(name);
}

TTreeListNode *TCreateTableFm::AddEntryRow() {
  // The node gets no object, which is what makes it the entry row. Not Null starts as False, so
  // CompleteEntryRow finds it filled.
  TTreeListNode *node = FtlField->Add();
  node->SetTexts(TCreateTableGrid::colNotNull, sFalse);
  return node;
}

// Fits the tabs to the table type and the server: merge and federated tables show neither Fields
// nor Partitions, and Partitions also needs a database whose server supports them. The owner is
// told, since its buttons may depend on the result.
void TCreateTableFm::TablePropChanged() {
  const TMyTableType type = FfrmTableProp->TableType();
  FtsFields->SetTabVisible(!IsFederatedOrMergeType(type));
  FtsPartitions->SetTabVisible(!IsFederatedOrMergeType(type) && FDatabase &&
                               Features().IsTablePartitionsSupported());
  FtlField->SetEditing(type != TMyTableType::myttMerge);
  if (OnActionsChange)
    OnActionsChange(this);
}

// --- in-place editing ----------------------------------------------------------------------

void TCreateTableFm::tlFieldEditing(TTreeListNode *node, int column, bool &allow) {
  if (!node)
    return;
  // A column row only needs a check that the type uses the cell: Size needs a type with a size,
  // Precision a float type. For the other columns allow stays as it came in.
  if (IsColumnRow(node) || !FaInsertField->isEnabled()) {
    const TMyFieldType type =
        TMyField::GetFieldTypeByString(node->Texts(TCreateTableGrid::colType));
    if (column == TCreateTableGrid::colSize)
      allow = TakesSize(type, Features());
    else if (column == TCreateTableGrid::colPrec)
      allow = IsFloatFieldType(type);
    return;
  }
  // The row is completed before the next entry row is added, because the proposed name counts the
  // rows: in an empty grid Count() is 1 here and gives "field1", while the other order would give
  // "field2".
  CompleteEntryRow(node, column);
  AddEntryRow();
  UpdateActions();
}

// Turns the entry row into a column row by filling its empty cells with defaults and giving it a
// field object. The cell about to be edited is left as it is, so its editor does not open on a
// default.
void TCreateTableFm::CompleteEntryRow(TTreeListNode *node, int editedColumn) {
  const auto fill = [&](int column, const QString &text) {
    if (column != editedColumn && node->Texts(column).isEmpty())
      node->SetTexts(column, text);
  };
  QStringList others;
  for (int i = 0; i < FtlField->Count(); ++i)
    if (FtlField->Items(i) != node)
      others << FtlField->Items(i)->Texts(TCreateTableGrid::colName);
  // The row itself is missing from the names but is part of the count. With "id" and "field5"
  // above it the count is 3, and "field5" raises the number to 6.
  const int number = CreateTableRules::ProposedFieldNumber(FtlField->Count(), others);
  fill(TCreateTableGrid::colName, QStringLiteral("field%1").arg(number));
  fill(TCreateTableGrid::colType, QStringLiteral("INTEGER"));
  fill(TCreateTableGrid::colSize, QStringLiteral("11"));
  fill(TCreateTableGrid::colPrec, QStringLiteral("0"));
  fill(TCreateTableGrid::colNotNull, sFalse);
  // From this point IsColumnRow holds for the node.
  node->SetObject(std::make_unique<TRowField>());
}

// Called before the new text reaches the cell, so the cell still gives the old type to compare
// with. Every edit is accepted; a real change of type also resets size and precision to the new
// type's defaults, or to 0 where it has none.
void TCreateTableFm::tlFieldEdited(TTreeListNode *node, int column, const QString &text,
                                   bool &accept) {
  accept = true;
  // Leaving the type's drop-down without choosing another type keeps the
  // size and precision the user gave.
  if (!node || column != TCreateTableGrid::colType ||
      text.compare(node->Texts(TCreateTableGrid::colType), Qt::CaseInsensitive) == 0)
    return;
  const TMyFieldType type = TMyField::GetFieldTypeByString(text);
  node->SetTexts(
      TCreateTableGrid::colSize,
      QString::number(TakesSize(type, Features()) ? GetDefaultFieldSize(type, Features()) : 0));
  node->SetTexts(TCreateTableGrid::colPrec,
                 QString::number(IsFloatFieldType(type) ? GetDefaultFieldScale(type) : 0));
}

// --- key marks -----------------------------------------------------------------------------

QList<int> TCreateTableFm::KeyMarks() const {
  // One entry for each grid row, the entry row included with -1, so that a node's Index() can be
  // used directly as the position in the list.
  QList<int> marks;
  for (int i = 0; i < FtlField->Count(); ++i)
    marks << KeyMark(FtlField->Items(i));
  return marks;
}

void TCreateTableFm::SetKeyMarks(const QList<int> &marks) {
  for (int i = 0; i < FtlField->Count() && i < marks.size(); ++i)
    FtlField->Items(i)->SetTexts(TCreateTableGrid::colPrimary,
                                 marks[i] < 0 ? QString() : QString::number(marks[i]));
}

void TCreateTableFm::ToggleKeyMark(TTreeListNode *node) {
  if (!IsColumnRow(node))
    return;
  // Closed before the cells change, since a pending Not Null edit committed later would overwrite
  // the value set below.
  FtlField->CloseEditor();
  QList<int> marks = KeyMarks();
  const bool marked = CreateTableRules::ToggleKeyMark(marks, node->Index());
  SetKeyMarks(marks);
  // Primary key columns cannot be null, so joining the key sets Not Null. Leaving the key does not
  // clear it again.
  if (marked)
    node->SetTexts(TCreateTableGrid::colNotNull, sTrue);
  // Taking a row out can renumber the marks of other rows, so the whole viewport is painted again.
  FtlField->viewport()->update();
}

bool TCreateTableFm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FtlField && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
        !FtlField->IsEditing()) {
      ToggleKeyMark(FtlField->FocusedNode());
      // Space is consumed even on the entry row, where no mark is set; passed on, it could start
      // an editor, as the grid opens one on any key.
      return true;
    }
  }
  if (watched == FtlField->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const TTreeListHitTest hit = FtlField->HitTest(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && hit.Column == TCreateTableGrid::colPrimary &&
        IsColumnRow(hit.Node)) {
      // The press is consumed, so the view will not move the focus itself; it is done here before
      // the mark changes.
      FtlField->SetFocusedNode(hit.Node);
      ToggleKeyMark(hit.Node);
      return true;
    }
  }
  return TLocalizedFrame::eventFilter(watched, event);
}

// --- rows and columns ----------------------------------------------------------------------

void TCreateTableFm::WriteRowIntoField(TTreeListNode *node) {
  TMyField *field = RowField(node);
  if (!field)
    return;
  // Brings the cells into the row's own field object. What has no cell, such as settings made in
  // the column dialog, stays in the field as it was.
  field->SetName(node->Texts(TCreateTableGrid::colName).trimmed());
  field->SetFieldType(TMyField::GetFieldTypeByString(node->Texts(TCreateTableGrid::colType)));
  // The Size cell decides whether the size is written: a column from the
  // dialog without "Use size" shows 0, and a size typed there afterwards
  // must not be dropped.
  const int size = ReadInt(node->Texts(TCreateTableGrid::colSize));
  field->SetSize(size);
  field->SetUseDimension(size > 0);
  field->SetPrecision(ReadInt(node->Texts(TCreateTableGrid::colPrec)));
  // Only the two flags that the grid shows are cleared and set anew; the others survive.
  TMyFieldFlags flags = field->Flags() & ~(myffNotNull | myffPriKey);
  if (node->Texts(TCreateTableGrid::colNotNull) == sTrue)
    flags |= myffNotNull;
  if (KeyMark(node) >= 0)
    flags |= myffPriKey;
  field->SetFlags(flags);
  field->SetDefaultValue(node->Texts(TCreateTableGrid::colDefault));
}

void TCreateTableFm::FillRowFromField(TTreeListNode *node, const TMyField *field) {
  if (!node->Object())
    node->SetObject(std::make_unique<TRowField>());
  // The row keeps its own field, because the field passed in belongs to a table that the callers
  // free on return. The const_cast is there because Assign takes a pointer to non-const.
  RowField(node)->Assign(const_cast<TMyField *>(field));
  node->SetTexts(TCreateTableGrid::colName, field->Name());
  node->SetTexts(TCreateTableGrid::colType, field->TypeAsString());
  // Negative values are shown as 0, the lower limit of the spin box.
  node->SetTexts(TCreateTableGrid::colSize, QString::number(std::max(0, field->Size())));
  node->SetTexts(TCreateTableGrid::colPrec, QString::number(std::max(0, field->Precision())));
  node->SetTexts(TCreateTableGrid::colNotNull, field->Flags() & myffNotNull ? sTrue : sFalse);
  node->SetTexts(TCreateTableGrid::colDefault, field->DefaultValue());
  const bool key = field->Flags() & myffPriKey;
  // Toggled only when field and mark disagree, so a column that stays in the key keeps its place
  // there. The rule is called directly, not the frame's ToggleKeyMark, which would also force Not
  // Null on.
  if (key != (KeyMark(node) >= 0)) {
    QList<int> marks = KeyMarks();
    CreateTableRules::ToggleKeyMark(marks, node->Index());
    SetKeyMarks(marks);
  }
}

// Makes a new table object from all pages. Add puts it among the database's tables, and the result
// passes to the caller: the column dialog and the DDL page free it after use, Compile commits it.
// Close the cell editor first. Null means no database, or federated fields that could not be read.
TMyTable *TCreateTableFm::BuildTable() {
  if (!FDatabase)
    return nullptr;
  // Freed again when anything below fails.
  std::unique_ptr<TMyTable> table(FDatabase->Tables()->Add());
  FfrmTableProp->SaveTableInfo(table.get());
  // Done after SaveTableInfo, which brings in the name as typed.
  if (FDatabase->LowerCaseTableNames())
    table->SetName(table->Name().toLower());
  table->SetComment(FmmDesc->toPlainText());
  const TMyTableType type = FfrmTableProp->TableType();
  if (type == TMyTableType::myttFederated) {
    // The columns of the linked table; one that cannot be read creates nothing.
    return FfrmTableProp->SetFederatedFields(table.get()) ? table.release() : nullptr;
  }
  if (type == TMyTableType::myttMerge) {
    FfrmTableProp->SetMergeFields(table.get());
    return table.release();
  }
  QList<QPair<int, QString>> keyColumns;
  for (int i = 0; i < FtlField->Count(); ++i) {
    TTreeListNode *node = FtlField->Items(i);
    if (!IsColumnRow(node))
      continue;
    // The field object can be older than the cells, so it is refreshed before it is copied into
    // the table.
    WriteRowIntoField(node);
    qobject_cast<TMyField *>(table->Fields()->Add())->Assign(RowField(node));
    if (KeyMark(node) >= 0)
      keyColumns << qMakePair(KeyMark(node), RowField(node)->Name());
  }
  if (!keyColumns.isEmpty()) {
    // Pairs sort by their first part, the place in the key, so the index follows the order of
    // marking and not that of the rows: id marked 1 and code marked 0 give (code, id).
    std::sort(keyColumns.begin(), keyColumns.end());
    QList<TMyIndexPart> parts;
    for (const auto &column : keyColumns)
      parts << TMyIndexPart{column.second, 0, 0};
    auto *primary = qobject_cast<TMyIndex *>(table->Indices()->Add());
    primary->SetName(QStringLiteral("PRIMARY"));
    primary->SetIndexType(mitUnique);
    primary->SetParts(parts);
  }
  FfrmPartitions->SaveToTable(table.get());
  return table.release();
}

// Shows the column dialog on a temporary table built from the grid, then copies the resulting
// column into a new row. The table is freed on return, so a cancel leaves the rows as they were.
void TCreateTableFm::InsertField() {
  FtlField->CloseEditor();
  std::unique_ptr<TMyTable> table(BuildTable());
  if (!table)
    return;
  TTreeListNode *focused = FtlField->FocusedNode();
  // Without a focused row the entry row's index is used, which is the place behind the last
  // column.
  const int position = focused ? focused->Index() : FtlField->Count() - 1;
  QString name;
  const int index = ShowColumnDesignDialog(table.get(), name, FDatabase, position);
  if (index < 0)
    return;
  TMyField *column = table->Fields()->GetItems(index);
  if (!column)
    return;
  TTreeListNode *node = FtlField->Add();
  // Add has put the node behind the entry row, so it is moved in front of its target. With two
  // columns the count is now 4 and Count() - 2 is 2, the entry row; an index beyond that is cut to
  // it, and the new column still lands above the entry row.
  node->MoveTo(FtlField->Items(std::min(index, FtlField->Count() - 2)), tlamInsert);
  FillRowFromField(node, column);
  FtlField->SetFocusedNode(node);
  FtlField->ClearSelectionOfNodes();
  FtlField->SelectNode(node, true);
  UpdateActions();
}

void TCreateTableFm::EditField() {
  TTreeListNode *node = FtlField->FocusedNode();
  if (!IsColumnRow(node))
    return;
  FtlField->CloseEditor();
  std::unique_ptr<TMyTable> table(BuildTable());
  if (!table)
    return;
  QString name = node->Texts(TCreateTableGrid::colName).trimmed();
  // A column that cannot be found under its name, as with a blank name cell, is not opened.
  if (!table->Fields()->FindByName(name))
    return;
  if (ShowColumnDesignDialog(table.get(), name, FDatabase, 0) < 0)
    return;
  // The dialog got the name by reference, so this search uses whatever name it left there, and a
  // renamed column is still found.
  TMyField *column = table->Fields()->FindByName(name);
  if (!column)
    return;
  column->SetName(name);
  FillRowFromField(node, column);
  UpdateActions();
}

void TCreateTableFm::DeleteField() {
  TTreeListNode *node = FtlField->FocusedNode();
  if (!IsColumnRow(node))
    return;
  FtlField->CloseEditor();
  const int position = node->Index();
  // The mark is removed while the row still exists, so that the places behind it close up:
  // deleting the row marked 0 turns marks 1 and 2 into 0 and 1.
  if (KeyMark(node) >= 0)
    ToggleKeyMark(node);
  node->Delete();
  // The row that moved up into the gap gets the focus. After deleting the last column it is the
  // column before; when none is left, max gives 0, the entry row.
  TTreeListNode *next = position < ColumnRowCount()
                            ? FtlField->Items(position)
                            : FtlField->Items(std::max(0, ColumnRowCount() - 1));
  FtlField->SetFocusedNode(next);
  FtlField->ClearSelectionOfNodes();
  FtlField->SelectNode(next, true);
  UpdateActions();
}

void TCreateTableFm::MoveUp() {
  TTreeListNode *node = FtlField->FocusedNode();
  if (!IsColumnRow(node) || node->Index() == 0)
    return;
  FtlField->CloseEditor();
  // The key mark is text in the row's own cell, so it travels with the row and the key order does
  // not change.
  node->MoveTo(FtlField->Items(node->Index() - 1), tlamInsert);
  FtlField->SetFocusedNode(node);
  UpdateActions();
}

void TCreateTableFm::MoveDown() {
  TTreeListNode *node = FtlField->FocusedNode();
  // The limit is the last column row, not the last grid row, so a column cannot pass below the
  // entry row: with three columns, index 2 stays where it is.
  if (!IsColumnRow(node) || node->Index() + 1 >= ColumnRowCount())
    return;
  FtlField->CloseEditor();
  // Moving down is done by putting the next row in front of this one.
  FtlField->Items(node->Index() + 1)->MoveTo(node, tlamInsert);
  FtlField->SetFocusedNode(node);
  UpdateActions();
}

// Enables the actions for the focused row; the entry row allows neither editing, deleting nor
// moving. Insert Field is not touched here. The owner is then told, so it can update its own
// buttons.
void TCreateTableFm::UpdateActions() {
  TTreeListNode *node = FtlField->FocusedNode();
  const bool column = IsColumnRow(node);
  FaEditField->setEnabled(column);
  FaDeleteField->setEnabled(column);
  FaMoveUp->setEnabled(column && node->Index() > 0);
  FaMoveDown->setEnabled(column && node->Index() + 1 < ColumnRowCount());
  if (OnActionsChange)
    OnActionsChange(this);
}

void TCreateTableFm::pcTableInfoChange() {
  TTabSheet *page = FpcTableInfo->ActivePage();
  // The window that holds the frame: inside the main window's window area,
  // window() is the main window.
  if (TVantixBaseForm *form = TVantixBaseForm::FormOf(parentWidget()); form && page)
    form->AssignHelpContext(page->HelpContext());
  if (page == FtsFields) {
    FtlField->setFocus();
  } else if (page == FtsDDL) {
    FfrmTableDDL->SetDatabase(FDatabase);
    // The text stays empty while name or columns are missing, or when no table could be built.
    QString script;
    if (IsCompileEnable()) {
      FtlField->CloseEditor();
      // This table exists only to produce the script and is freed at the end of the block, so
      // looking at the page creates nothing on the server.
      if (std::unique_ptr<TMyTable> table{BuildTable()}) {
        try {
          script = table->Script();
        } catch (...) {
          // A failure while making the script is shown as the page's text, not raised, so
          // switching pages goes on.
          script = ExceptionMessage(std::current_exception());
        }
      }
    }
    FfrmTableDDL->SetText(script);
    FfrmTableDDL->EditFrame()->setFocus();
  } else if (page == FtsTable && FfrmTableProp->edTable()->isVisible()) {
    FfrmTableProp->edTable()->setFocus();
  }
  // Also switches the shortcuts off again when the DDL page is left.
  FfrmTableDDL->EditFrame()->EnableShortCuts(page == FtsDDL);
  if (OnPageChange)
    OnPageChange(this);
}

// --- compile -------------------------------------------------------------------------------

bool TCreateTableFm::CheckFields() {
  // Merge and federated tables pass without columns, since their fields do not come from the grid.
  if (IsFederatedOrMergeType(FfrmTableProp->TableType()) || ColumnRowCount() > 0)
    return true;
  ShowErrorMessage(QStringLiteral("Table fields are not specified."));
  return false;
}

bool TCreateTableFm::Compile() {
  if (!FDatabase)
    return false;
  FtlField->CloseEditor();
  // Declared outside the try so that the handler can reach it. It is still null when BuildTable
  // throws, and in that case BuildTable has freed its table already.
  TMyTable *table = nullptr;
  try {
    table = BuildTable();
    if (!table)
      return false;
    // After a successful commit the table is not freed here; it stays with the database's tables.
    table->Commit();
    return true;
  } catch (...) {
    // The table object goes; the pages keep what was entered.
    HandleObjectException(std::current_exception(), table, true);
    return false;
  }
}

void TCreateTableFm::LoadColumnWidth(const QList<int> &widths) {
  // Remembers at which visual place each column stands now; SaveColumnWidth reads the widths back
  // by these places.
  FColumnPlaces.clear();
  for (int i = 0; i < FtlField->ColumnCount(); ++i)
    FColumnPlaces << FtlField->header()->visualIndex(i);
  FtlField->header()->setSectionResizeMode(QHeaderView::Interactive);
  // Extra or missing entries are ignored, and a width of 0 or less keeps the column's present one.
  for (int i = 0; i < widths.size() && i < FtlField->ColumnCount(); ++i)
    if (widths[i] > 0)
      FtlField->Columns(FtlField->header()->logicalIndex(FColumnPlaces.value(i, i)))
          ->SetWidth(widths[i]);
}

void TCreateTableFm::SaveColumnWidth(QList<int> &widths) const {
  widths.clear();
  // Stores the width of the column that stands now where column i stood on loading, so after
  // columns were dragged the widths belong to places. If nothing was loaded, place i is used for
  // column i.
  for (int i = 0; i < FtlField->ColumnCount(); ++i)
    widths
        << FtlField->Columns(FtlField->header()->logicalIndex(FColumnPlaces.value(i, i)))->Width();
}

// --- the new-table window ------------------------------------------------------------------

TfmCreateTbl::TfmCreateTbl(QWidget *owner) : TfmBaseDBDependTool(owner) {
  setObjectName(QStringLiteral("fmCreateTbl"));
  setWindowTitle(QStringLiteral("New Table"));
  // Clicking the bar does not take the focus, so the grid keeps its focused row and cell.
  NavBar()->setFocusPolicy(Qt::NoFocus);
  FCreateTableFm = CreateFrame<TCreateTableFm>(WorkArea());
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FCreateTableFm);
  // The page is chosen before the callbacks are set: they run UpdateGroups, which uses the three
  // groups created further down.
  FCreateTableFm->pcTableInfo()->SetActivePageIndex(0);
  FCreateTableFm->SetBarManager(BarManager());
  FCreateTableFm->OnActionsChange = [this](QObject *) { UpdateGroups(); };
  FCreateTableFm->OnPageChange = [this](QObject *) { UpdateGroups(); };

  const auto group = [this](const QString &caption, const QString &name,
                            const QList<std::pair<QAction *, const char *>> &items) {
    TNavBarGroup *g = NavBar()->AddGroup(caption, name);
    for (auto [action, itemName] : items) {
      TNavBarItem *item = NavBar()->CreateItem(action->text(), QLatin1String(itemName));
      // The bar item shares the QAction with the menu and the shortcut, so enabling it in one
      // place holds for all of them.
      item->SetAction(action);
      g->CreateLink(item);
    }
    return g;
  };
  TCreateTableFm *f = FCreateTableFm;
  FngFields = group(QStringLiteral("Fields"), QStringLiteral("ngFields"),
                    {{f->aInsertField(), "nbiAddField"},
                     {f->aEditField(), "nbiEditField"},
                     {f->aDeleteField(), "nbiDeleteField"}});
  TPartitionsFrame *p = f->frmPartitions();
  FngParts = group(QStringLiteral("Partitions"), QStringLiteral("ngParts"),
                   {{p->aNewItem(), "nbiNewPart"},
                    {p->aDropItem(), "nbiDropPart"},
                    {p->aEditItem(), "nbiEditPart"}});
  FngSubParts = group(QStringLiteral("Subpartitions"), QStringLiteral("ngSubParts"),
                      {{p->aAddSub(), "nbiAddSubPart"},
                       {p->aEditSub(), "nbiEditSubPart"},
                       {p->aDropSub(), "nbiDropSubPart"}});
  // The window's Compile runs the checked path.
  disconnect(aCompile(), &QAction::triggered, nullptr, nullptr);
  // Earlier receivers of the signal have just been removed, so one click cannot also run a handler
  // connected by the base class.
  connect(aCompile(), &QAction::triggered, this, &TfmCreateTbl::CompileTable);
  UpdateGroups();
}

void TfmCreateTbl::NewTable(const QString &name, bool showEditor) {
  // Kept until CreateTable has succeeded, which then decides whether to open the table editor.
  FShowEditor = showEditor;
  FCreateTableFm->NewTable(name);
}

QString TfmCreateTbl::ObjectName() const {
  return QStringLiteral("New Table");
}

QString TfmCreateTbl::WindowBarButtonCaption() const {
  return QStringLiteral("New Table");
}

QString TfmCreateTbl::GetSettingsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetToolFormsKey() : TfmBaseDBDependTool::GetSettingsKey();
}

QString TfmCreateTbl::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\CreateTable") : QString();
}

bool TfmCreateTbl::GetIsObjectChanged() const {
  // There is something to save once a name and a column exist and the last compile has not
  // succeeded.
  return FCreateTableFm->IsCompileEnable() && !FIsCompiled;
}

void TfmCreateTbl::SetManagerDatabase(TManagerDatabase *database) {
  // The same database is skipped only if the frame has one as well; otherwise it still has to be
  // passed on.
  if (database == ManagerDatabase() && FCreateTableFm->Database())
    return;
  TfmBaseDBDependTool::SetManagerDatabase(database);
  // Read back after the base call, so the frame follows what the window really holds. The cast
  // gives null for another kind of database.
  FCreateTableFm->SetDatabase(qobject_cast<TMyDatabase *>(ManagerDatabase()));
  FormatCaption();
}

void TfmCreateTbl::FormatCaption() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  setWindowTitle(db ? QStringLiteral("New Table - [%1]").arg(db->Alias())
                    : QStringLiteral("New Table"));
  TfmBaseDBDependTool::FormatCaption();
}

void TfmCreateTbl::ShowSQLHelp() {
  ShowSqlReferenceTopic(0);
}

void TfmCreateTbl::UpdateGroups() {
  TTabSheet *page = FCreateTableFm->pcTableInfo()->ActivePage();
  FngFields->SetVisible(page == FCreateTableFm->tsFields());
  FngParts->SetVisible(page == FCreateTableFm->tsPartitions());
  FngSubParts->SetVisible(page == FCreateTableFm->tsPartitions());
  // Links are refreshed only in the groups that belong to the active page; the hidden ones get
  // theirs when their page is shown.
  for (TNavBarGroup *group : {FngFields, FngParts, FngSubParts})
    if (group->Visible())
      UpdateNavBarGroupLinks(group, false);
  ModifiedStateChanged();
}

bool TfmCreateTbl::Compile() {
  // Reset first, so a failed run after a good one counts as not compiled and CloseQuery asks
  // again.
  FIsCompiled = false;
  try {
    FIsCompiled = FCreateTableFm->Compile();
  } catch (...) {
    // The frame handles failures of building and committing itself; this catches what still
    // escapes it, such as an error while the open cell is being closed.
    ShowErrorBox(ExceptionMessage(std::current_exception()));
    FIsCompiled = false;
  }
  return FIsCompiled;
}

bool TfmCreateTbl::CreateTable() {
  // The column check comes first, so a table without columns gives its message and nothing is sent
  // to the server.
  if (!FCreateTableFm->CheckFields() || !Compile())
    return false;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  QString name = FCreateTableFm->TableName();
  // The same folding as in BuildTable, so the name passed on is the one the table was created
  // with.
  if (db && db->LowerCaseTableNames())
    name = name.toLower();
  // A temporary table is neither added to the explorer nor opened in the editor.
  if (!FCreateTableFm->IsTemporaryTable()) {
    // The link is a hook that may not be set, so it is tested before the call.
    if (TfmDBDependObj::ExplorerLinks().AddObject)
      TfmDBDependObj::ExplorerLinks().AddObject(name, 1, db);
    if (FShowEditor)
      ShowTableEditor(name, db);
  }
  return true;
}

void TfmCreateTbl::CompileTable() {
  if (!CreateTable())
    return;
  // Set before close, because CloseQuery reads it and then lets the window go without asking.
  SetCloseWithoutQuestions(true);
  close();
}

bool TfmCreateTbl::CloseQuery() {
  // The base class can refuse first. After that the window closes without a question if the table
  // was created or no column was entered; a name alone does not count as work to keep.
  if (!TfmBaseDBDependTool::CloseQuery())
    return false;
  if (CloseWithoutQuestions() || FIsCompiled || FCreateTableFm->ColumnRowCount() == 0)
    return true;
  switch (ConfirmYesNoCancel(QStringLiteral("Do you wish to create the new table?"))) {
  case mrCancel:
    return false;
  case mrYes:
    // Yes closes the window only if the table could be created; after an error it stays open with
    // everything entered.
    return CreateTable();
  default:
    return true;
  }
}

QString TfmCreateTbl::ColumnWidthsKey() const {
  return GetSettingsKey() + QLatin1Char('\\') + GetSettingsSection(0) +
         QStringLiteral("\\ListView");
}

void TfmCreateTbl::DoLoadSettings() {
  TfmBaseDBDependTool::DoLoadSettings();
  if (IsModal())
    return;
  // One zero for each grid column, so an entry that is not filled keeps the default width.
  QList<int> widths(FCreateTableFm->ColCount(), 0);
  try {
    ReadRegIntArray(widths, HKEY_CURRENT_USER, QLatin1Char(','), QStringLiteral("ColWidths"),
                    ColumnWidthsKey());
  } catch (...) {
    return; // a broken value keeps the default widths
  }
  // A list without any positive width leaves the columns as the frame set them up.
  if (std::any_of(widths.begin(), widths.end(), [](int w) { return w > 0; }))
    FCreateTableFm->LoadColumnWidth(widths);
}

void TfmCreateTbl::DoSaveSettings() {
  TfmBaseDBDependTool::DoSaveSettings();
  // Modal use neither loads nor stores widths, so it cannot overwrite those of the normal window.
  if (IsModal())
    return;
  QList<int> widths;
  FCreateTableFm->SaveColumnWidth(widths);
  WriteRegIntArray(widths, HKEY_CURRENT_USER, QLatin1Char(','), QStringLiteral("ColWidths"),
                   ColumnWidthsKey());
}

// --- the modal dialog ----------------------------------------------------------------------

TfmCreateTableM::TfmCreateTableM(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmCreateTableM"));
  setWindowTitle(QStringLiteral("New Table"));
  FCreateTableFm = CreateFrame<TCreateTableFm>(this);
  // Made after the frame, so that it outlives the frame's menu links.
  FBm = new TBarManager(this);
  FBm->setObjectName(QStringLiteral("bm"));
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 8);
  layout->addWidget(FCreateTableFm, 1);
  // the button row stands at the right, as in every dialog
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  FCreateTableFm->SetBarManager(FBm);
  FCreateTableFm->pcTableInfo()->SetActivePageIndex(0);
  // Enter and Escape belong to the grid's editors, not to the buttons.
  for (QPushButton *button : {FfrmOkCancel->buOK(), FfrmOkCancel->buCancel()}) {
    // Push buttons in a QDialog are auto-default, so Enter in the grid could otherwise press one
    // of them.
    button->setDefault(false);
    button->setAutoDefault(false);
  }
  resize(640, 520);
}

void TfmCreateTableM::SetDatabase(TMyDatabase *database) {
  // Kept here as well, since ApplyOk needs it for the name's case and for the explorer.
  FDatabase = database;
  FCreateTableFm->SetDatabase(database);
  setWindowTitle(database ? QStringLiteral("New Table - [%1]").arg(database->Alias())
                          : QStringLiteral("New Table"));
}

// Returns whether the dialog may close. It stays open without columns, after a failed compile, and
// also after a temporary table was created successfully.
bool TfmCreateTableM::ApplyOk() {
  if (!FCreateTableFm->CheckFields())
    return false;
  if (!FCreateTableFm->Compile())
    return false;
  // A temporary table lives on this session only: the dialog stays for the next one.
  if (FCreateTableFm->IsTemporaryTable())
    return false;
  QString name = FCreateTableFm->TableName();
  if (FDatabase && FDatabase->LowerCaseTableNames())
    name = name.toLower();
  if (TfmDBDependObj::ExplorerLinks().AddObject)
    TfmDBDependObj::ExplorerLinks().AddObject(name, 1, FDatabase);
  return true;
}

void TfmCreateTableM::done(int result) {
  // Only OK goes through ApplyOk; a cancel closes at once and creates nothing.
  if (result == mrOk && !ApplyOk())
    return;
  TfmDialog::done(result);
}

// --- entry points --------------------------------------------------------------------------

QString NewTableName(TMyDatabase *database) {
  const TMyAppSettings *settings = GetMyAppSettings();
  QString nameTemplate;
  // Each step can be missing, so each is tested; an empty template name also leads to the built-in
  // one.
  if (settings && settings->ObjTemplates() && settings->ObjTemplates()->Tables())
    nameTemplate = settings->ObjTemplates()->Tables()->Name();
  if (nameTemplate.isEmpty())
    nameTemplate = QStringLiteral("new_table[num_for_dup]");
  // a table may not take a view's name either
  return database
             ? GenerateUniqueObjectNameInAll({database->Tables(), database->Views()}, nameTemplate)
             : nameTemplate;
}

TfmCreateTbl *NewTableEditor(TManagerDatabase *database, bool showEditor) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  // A QPointer turns null when the window is deleted, so the value returned does not dangle. Each
  // call makes a new window and only points the variable at it; windows opened before stay open.
  static QPointer<TfmCreateTbl> window;
  window = CreateForm<TfmCreateTbl>();
  try {
    window->SetManagerDatabase(db);
  } catch (...) {
    // The window has not been shown yet, so it is freed here before the error is reported.
    window->Free();
    HandleObjectException(std::current_exception());
    return nullptr;
  }
  window->NewTable(NewTableName(db), showEditor);
  window->show();
  return window;
}

// The name goes both ways: a given one is offered in the dialog, an empty one is replaced by a
// generated one. After OK it holds the created table's name, after a cancel it is unchanged.
bool ShowCreateTableDialog(TManagerDatabase *database, QString &tableName) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return false;
  std::unique_ptr<TfmCreateTableM> dialog(
      CreateForm<TfmCreateTableM>(QApplication::activeWindow()));
  dialog->SetDatabase(db);
  dialog->CreateTableFm()->NewTable(tableName.isEmpty() ? NewTableName(db) : tableName);
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  tableName = dialog->CreateTableFm()->TableName();
  // Folded as in BuildTable, so the caller can look the table up under this name.
  if (db->LowerCaseTableNames())
    tableName = tableName.toLower();
  return true;
}

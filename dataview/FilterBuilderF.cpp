/*
 * Edits a filter as a tree: Init turns the view's filter into rows of an item model, and done
 * turns the rows back into a filter tree on OK. A row's state lives in its item's data roles; the
 * editors below the tree serve one row at a time, FShown. CurrentChanged first stores the editors
 * into the old row through CommitRow, then loads the new row through ShowRow. While FShowing is
 * set CommitRow does nothing, so filling the editors cannot write half-loaded values back.
 * Unreadable input stays in its row as an error, and BuildNode refuses it on OK.
 */
#include "dataview/FilterBuilderF.h"

#include "dataview/GridRules.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/ControlPackStrings.h"
#include "platform/db/DB.h"
#include "shell/OkCancelFr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// What a row of the tree holds.
enum {
  // RoleGroup tells the two kinds of row apart. A group uses RoleOr; a condition uses the roles
  // after it, where RoleError is the reason its text could not be read, empty when there is none.
  RoleGroup = Qt::UserRole + 1,
  RoleOr,
  RoleItem,
  RoleOperator,
  RoleValue,
  RoleText,
  RoleError,
};

QString Text(const char *Resource) {
  return ControlPackText(QString::fromLatin1(Resource));
}

// The order here is the order of the operator box. The last two codes are the dialog's own and
// exist only inside it; BuildNode translates them back into grid operators.
const struct {
  const char *resource;
  int code;
} OperatorEntries[] = {
    {"Filter.sCF_Equal", foEqual},
    {"Filter.sCF_NotEqual", foNotEqual},
    {"Filter.sCF_Less", foLess},
    {"Filter.sCF_LessEqual", foLessEqual},
    {"Filter.sCF_Greater", foGreater},
    {"Filter.sCF_GreaterEqual", foGreaterEqual},
    {"Filter.sCF_Like", foLike},
    {"Filter.sCF_NotLike", foNotLike},
    {"Filter.sCF_Blanks", TfmFilterBuilder::coBlank},
    {"Filter.sCF_NonBlanks", TfmFilterBuilder::coNonBlank},
};

QString OperatorText(int Code) {
  for (const auto &e : OperatorEntries)
    if (e.code == Code)
      return Text(e.resource);
  return QString();
}

QString GroupText(bool Or) {
  return (Or ? Text("Filter.sFB_Or") : Text("Filter.sFB_And")).toUpper();
}

bool IsNullOperator(int Code) {
  return Code == TfmFilterBuilder::coBlank || Code == TfmFilterBuilder::coNonBlank;
}

} // namespace

TfmFilterBuilder::TfmFilterBuilder(QWidget *owner)
    : TfmDialog(owner), FModel(new QStandardItemModel(this)), FtvFilter(new QTreeView(this)),
      FbuAddCondition(new QPushButton(Text("FilterDialog.sFB_AddCondition"), this)),
      FbuAddGroup(new QPushButton(Text("FilterDialog.sFB_AddGroup"), this)),
      FbuRemoveRow(new QPushButton(Text("FilterDialog.sFB_RemoveRow"), this)),
      FbuClearAll(new QPushButton(Text("FilterDialog.sFB_ClearAll"), this)),
      FEditors(new QStackedWidget(this)), FcbGroup(new QComboBox(this)),
      FcbColumn(new QComboBox(this)), FcbOperator(new QComboBox(this)),
      FConditionGrid(new QGridLayout), FlaHints(new QLabel(this)),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmFilterBuilder"));
  setWindowTitle(Text("FilterDialog.sFB_Capt"));
  FtvFilter->setObjectName(QStringLiteral("tvFilter"));
  FtvFilter->setModel(FModel);
  FtvFilter->setHeaderHidden(true);
  FtvFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtvFilter->setSelectionMode(QAbstractItemView::SingleSelection);
  FtvFilter->setAccessibleName(Text("FilterDialog.sFB_Filter"));
  FbuAddCondition->setObjectName(QStringLiteral("buAddCondition"));
  FbuAddGroup->setObjectName(QStringLiteral("buAddGroup"));
  FbuRemoveRow->setObjectName(QStringLiteral("buRemoveRow"));
  FbuClearAll->setObjectName(QStringLiteral("buClearAll"));
  FcbGroup->setObjectName(QStringLiteral("cbGroupOperator"));
  // AND must stay at index 0 and OR at index 1: ShowRow selects by index, while CommitRow reads
  // the bool kept as data.
  FcbGroup->addItem(GroupText(false), false);
  FcbGroup->addItem(GroupText(true), true);
  FcbColumn->setObjectName(QStringLiteral("cbColumn"));
  FcbOperator->setObjectName(QStringLiteral("cbOperator"));
  FlaHints->setObjectName(QStringLiteral("laHints"));
  FlaHints->setText(Text("FilterDialog.sCF_Use") + QStringLiteral(" _ ") +
                    Text("FilterDialog.sCF_Info1") + QLatin1Char('\n') +
                    Text("FilterDialog.sCF_Use") + QStringLiteral(" % ") +
                    Text("FilterDialog.sCF_Info2"));

  // The group's page: its AND or OR.
  auto *groupPage = new QWidget(FEditors);
  auto *groupLayout = new QHBoxLayout(groupPage);
  groupLayout->setContentsMargins(0, 0, 0, 0);
  groupLayout->addWidget(FcbGroup);
  auto *appliesTo = new QLabel(Text("FilterDialog.sFB_AppliesTo"), groupPage);
  appliesTo->setBuddy(FcbGroup);
  groupLayout->addWidget(appliesTo, 1);
  // The condition's page: column, operator and value in a row.
  auto *conditionPage = new QWidget(FEditors);
  auto *conditionLayout = new QVBoxLayout(conditionPage);
  conditionLayout->setContentsMargins(0, 0, 0, 0);
  FConditionGrid->setHorizontalSpacing(8);
  FConditionGrid->addWidget(FcbColumn, 0, 0);
  FConditionGrid->addWidget(FcbOperator, 0, 1);
  // Column 2 is left empty here; MakeValueEditor puts the current value editor into it.
  FConditionGrid->setColumnStretch(2, 1);
  conditionLayout->addLayout(FConditionGrid);
  conditionLayout->addWidget(FlaHints);
  // The order of adding fixes the page numbers ShowRow uses: 0 for a group, 1 for a condition.
  FEditors->addWidget(groupPage);
  FEditors->addWidget(conditionPage);

  auto *buttons = new QVBoxLayout;
  buttons->addWidget(FbuAddCondition);
  buttons->addWidget(FbuAddGroup);
  buttons->addWidget(FbuRemoveRow);
  buttons->addSpacing(8);
  buttons->addWidget(FbuClearAll);
  buttons->addStretch(1);
  auto *top = new QHBoxLayout;
  top->addWidget(FtvFilter, 1);
  top->addLayout(buttons);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(FEditors);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  FfrmOkCancel->HideHelp();
  resize(620, 420);

  // Connected only after setModel, because the view gets a new selection model with its model.
  connect(FtvFilter->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { CurrentChanged(); });
  connect(FbuAddCondition, &QPushButton::clicked, this, [this] {
    CommitRow();
    TDataGridFilterCondition c;
    c.Operator = foEqual;
    // A QVariant holding an empty QString is not null, so AddConditionItem keeps the equality
    // instead of taking the row for a NULL test.
    c.Value = QString();
    const int focused = FView ? FView->FocusedItem() : -1;
    // The new condition starts on the grid's focused column if that can be filtered by, otherwise
    // on the first column of the box.
    const int item =
        FView && FView->ItemFilterable(focused) ? focused : FcbColumn->itemData(0).toInt();
    c.FieldName = FView && FView->ItemField(item) ? FView->ItemField(item)->FieldName() : QString();
    Select(AddConditionItem(TargetGroup(), c));
    // An empty value is no number or date: the row says so until typed.
    CommitRow();
    if (FEditor.Widget)
      FEditor.Widget->setFocus();
  });
  connect(FbuAddGroup, &QPushButton::clicked, this, [this] {
    CommitRow();
    QStandardItem *group = AddGroupItem(TargetGroup(), false);
    FtvFilter->expand(group->parent()->index());
    Select(group);
  });
  connect(FbuRemoveRow, &QPushButton::clicked, this, [this] {
    QStandardItem *item = CurrentItem();
    if (!item || item == Root())
      return;
    QStandardItem *parent = item->parent();
    // Forgotten before the row is destroyed: removing it can move the current index, and
    // CurrentChanged would then commit the editors into a deleted item.
    FShown = nullptr;
    parent->removeRow(item->row());
    Select(parent);
  });
  connect(FbuClearAll, &QPushButton::clicked, this, [this] {
    FShown = nullptr;
    Root()->removeRows(0, Root()->rowCount());
    Select(Root());
  });
  connect(FcbGroup, &QComboBox::currentIndexChanged, this, [this] { CommitRow(); });
  connect(FcbColumn, &QComboBox::currentIndexChanged, this, [this] {
    if (FShowing)
      return;
    // Another column: its operators and its own editor, the value anew.
    const int item = FcbColumn->currentData().toInt();
    // Remembered because FillOperators empties the box. If the new column lacks the operator, as
    // when going from a text column with LIKE to a number, the first entry is chosen.
    const int code = FcbOperator->currentData().toInt();
    // Clearing and refilling the operator box sends change signals. They are held off so that the
    // row is written once, by the CommitRow below, with column, operator and editor in agreement.
    FShowing = true;
    FillOperators(item);
    const int index = FcbOperator->findData(code);
    FcbOperator->setCurrentIndex(index >= 0 ? index : 0);
    MakeValueEditor(item);
    FShowing = false;
    CommitRow();
  });
  connect(FcbOperator, &QComboBox::currentIndexChanged, this, [this] {
    // A NULL test takes no value, so its editor is disabled but stays in place.
    if (FEditor.Widget)
      FEditor.Widget->setEnabled(!IsNullOperator(FcbOperator->currentData().toInt()));
    CommitRow();
  });
}

// The root group is the model's single top-level row; before Init there is none and this is
// nullptr.
QStandardItem *TfmFilterBuilder::Root() const {
  return FModel->item(0);
}

QStandardItem *TfmFilterBuilder::CurrentItem() const {
  return FModel->itemFromIndex(FtvFilter->currentIndex());
}

// Without a parent the group becomes a top-level row, which Init uses for the root.
QStandardItem *TfmFilterBuilder::AddGroupItem(QStandardItem *Parent, bool Or) {
  auto *item = new QStandardItem;
  item->setData(true, RoleGroup);
  item->setData(Or, RoleOr);
  QFont bold = font();
  bold.setBold(true);
  item->setFont(bold);
  UpdateRowText(item);
  if (Parent)
    Parent->appendRow(item);
  else
    FModel->appendRow(item);
  return item;
}

QStandardItem *TfmFilterBuilder::AddConditionItem(QStandardItem *Parent,
                                                  const TDataGridFilterCondition &Condition) {
  auto *item = new QStandardItem;
  item->setData(false, RoleGroup);
  const int viewItem = FView ? FView->ItemOfField(Condition.FieldName) : -1;
  item->setData(viewItem, RoleItem);
  int code = Condition.Operator;
  // A null value means a NULL test, whatever the stored operator: foEqual or foLike gives coBlank
  // (100), anything else coNonBlank (101). The value and text roles then stay unset.
  if (Condition.Value.isNull())
    code = Condition.Operator == foEqual || Condition.Operator == foLike ? coBlank : coNonBlank;
  item->setData(code, RoleOperator);
  if (!Condition.Value.isNull()) {
    item->setData(Condition.Value, RoleValue);
    item->setData(Condition.DisplayText, RoleText);
  }
  UpdateRowText(item);
  Parent->appendRow(item);
  FtvFilter->expand(Parent->index());
  return item;
}

// Walks the filter depth first, so the rows keep the order of the nodes. A group is added even if
// all of its conditions are left out.
void TfmFilterBuilder::AddNode(QStandardItem *Parent, const TDataGridFilterNode &Node) {
  if (!Node.IsGroup) {
    // A condition on a column the view cannot filter by stays out of reach.
    if (FView && FView->ItemFilterable(FView->ItemOfField(Node.Condition.FieldName)))
      AddConditionItem(Parent, Node.Condition);
    return;
  }
  QStandardItem *group = AddGroupItem(Parent, Node.Or);
  for (const TDataGridFilterNode &item : Node.Items)
    AddNode(group, item);
  FtvFilter->expand(group->index());
}

QStandardItem *TfmFilterBuilder::TargetGroup() const {
  QStandardItem *item = CurrentItem();
  if (!item)
    return Root();
  // Conditions never have children, so a new row beside one goes into the group that holds it.
  return item->data(RoleGroup).toBool() ? item : item->parent();
}

void TfmFilterBuilder::Select(QStandardItem *Item) {
  if (!Item)
    return;
  FtvFilter->setCurrentIndex(Item->index());
  // The view signals only when the index really changes. After Clear All with the root already
  // current it stays silent, yet FShown was reset and the editors and buttons must be renewed. If
  // the signal did come, this second call finds the row already shown and returns.
  CurrentChanged();
}

void TfmFilterBuilder::Init(TDataGridTableView *View, const TEditorFactory &Editor,
                            const TValueReader &Reader) {
  FView = View;
  FEditorFactory = Editor;
  FReader = Reader;
  // The first item added to an empty box becomes current and signals; the flag keeps that from
  // rebuilding the editors during loading.
  FShowing = true;
  FcbColumn->clear();
  if (View)
    for (int item : View->ItemOrder())
      if (View->ItemFilterable(item))
        FcbColumn->addItem(View->ItemCaption(item), item);
  FShowing = false;
  FModel->clear();
  const TDataGridFilterNode tree =
      View ? View->Filter().Tree() : TDataGridFilterNode{true, false, {}, {}};
  QStandardItem *root = AddGroupItem(nullptr, tree.Or);
  for (const TDataGridFilterNode &item : tree.Items)
    AddNode(root, item);
  FtvFilter->expandAll();
  Select(root);
  FtvFilter->setFocus();
}

void TfmFilterBuilder::CurrentChanged() {
  QStandardItem *item = CurrentItem();
  if (item == FShown)
    return;
  // Must come before ShowRow, which points FShown at the new row and overwrites the editors with
  // its contents.
  CommitRow();
  ShowRow(item);
  UpdateButtons();
}

// Offers LIKE and NOT LIKE, and the hints on their wildcards, for text columns only. The box is
// emptied on the way, so the caller has to select an operator again and hold FShowing meanwhile.
void TfmFilterBuilder::FillOperators(int ViewItem) {
  TField *field = FView ? FView->ItemField(ViewItem) : nullptr;
  const bool like = GridRules::IsTextFilterType(GridRules::GridFieldType(field));
  FcbOperator->clear();
  for (const auto &e : OperatorEntries)
    if (like || (e.code != foLike && e.code != foNotLike))
      FcbOperator->addItem(Text(e.resource), e.code);
  FlaHints->setVisible(like);
}

// Replaces the value editor with one fitting the column. The operator must already be selected,
// because it decides at the end whether the editor is enabled.
void TfmFilterBuilder::MakeValueEditor(int ViewItem) {
  if (FEditor.Widget) {
    FConditionGrid->removeWidget(FEditor.Widget);
    FEditor.Widget->deleteLater();
  }
  FEditor = TDataGridCustomEditor();
  // A null FValueBox tells ShowRow and CommitRow that the editor came from the factory and is used
  // through its SetValue, Validate and Value functions.
  FValueBox = nullptr;
  FValues.clear();
  if (FEditorFactory)
    FEditor = FEditorFactory(this, ViewItem);
  if (!FEditor.Widget) {
    auto *box = new QComboBox(this);
    box->setEditable(true);
    // Typed text must not become an entry: entry i of the box has to stay the text of FValues[i],
    // as CommitRow takes the value by index.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    FValues = FView ? FView->ItemValues(ViewItem) : QList<TDataGridItemValue>();
    for (const TDataGridItemValue &v : FValues)
      box->addItem(v.Text);
    // Filling the box can select its first entry; this undoes it, so that a new condition starts
    // empty.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    // Only the box commits on each change. No such connection is made for a factory editor, whose
    // value is picked up by the next CommitRow, such as on leaving the row or pressing OK.
    connect(box, &QComboBox::editTextChanged, this, [this] {
      if (!FShowing)
        CommitRow();
    });
    FValueBox = box;
    FEditor.Widget = box;
  } else if (FEditor.SetValue) {
    FEditor.SetValue(QVariant());
  }
  FEditor.Widget->setObjectName(QStringLiteral("edValue"));
  FEditor.Widget->setMinimumWidth(200);
  FConditionGrid->addWidget(FEditor.Widget, 0, 2);
  // Made after the dialog was shown: in sight at once, not after the
  // next events.
  FEditor.Widget->show();
  setTabOrder(FcbOperator, FEditor.Widget);
  FEditor.Widget->setEnabled(!IsNullOperator(FcbOperator->currentData().toInt()));
}

// Loads the editors in order of dependence: the column decides the operators, column and operator
// decide the value editor, and only then can the value go in.
void TfmFilterBuilder::ShowRow(QStandardItem *Item) {
  FShown = Item;
  FShowing = true;
  if (!Item) {
    FEditors->setEnabled(false);
  } else if (Item->data(RoleGroup).toBool()) {
    FEditors->setEnabled(true);
    FEditors->setCurrentIndex(0);
    FcbGroup->setCurrentIndex(Item->data(RoleOr).toBool() ? 1 : 0);
  } else {
    FEditors->setEnabled(true);
    FEditors->setCurrentIndex(1);
    const int viewItem = Item->data(RoleItem).toInt();
    // findData gives -1 for a column not in the box; qMax turns that into the first entry.
    FcbColumn->setCurrentIndex(qMax(0, FcbColumn->findData(viewItem)));
    FillOperators(viewItem);
    const int op = FcbOperator->findData(Item->data(RoleOperator).toInt());
    FcbOperator->setCurrentIndex(qMax(0, op));
    MakeValueEditor(viewItem);
    const QVariant value = Item->data(RoleValue);
    const QString text = Item->data(RoleText).toString();
    if (FValueBox) {
      // The list entry is found by comparing values, not texts. A LIKE pattern is always put in as
      // text, even if it equals a loaded value. Input that could not be read has no value, so its
      // text reappears as it was typed.
      int found = -1;
      const int code = FcbOperator->currentData().toInt();
      if (value.isValid() && code != foLike && code != foNotLike)
        for (int i = 0; i < FValues.size() && found < 0; ++i)
          if (TDataGridFilter::CompareValues(FValues[i].Value, value) == 0)
            found = i;
      if (found >= 0)
        FValueBox->setCurrentIndex(found);
      else
        FValueBox->setEditText(text);
    } else if (FEditor.SetValue && value.isValid()) {
      FEditor.SetValue(value);
    }
  }
  FShowing = false;
}

// Writes the editors into the shown row. A condition ends up with a value, with an error and no
// value, or, for a NULL test, with neither, which also clears what an earlier operator left
// behind.
void TfmFilterBuilder::CommitRow() {
  QStandardItem *item = FShown;
  if (!item || FShowing)
    return;
  if (item->data(RoleGroup).toBool()) {
    item->setData(FcbGroup->currentData().toBool(), RoleOr);
    UpdateRowText(item);
    return;
  }
  const int viewItem = FcbColumn->currentData().toInt();
  const int code = FcbOperator->currentData().toInt();
  TField *field = FView ? FView->ItemField(viewItem) : nullptr;
  item->setData(viewItem, RoleItem);
  item->setData(code, RoleOperator);
  QVariant value;
  QString text, error;
  if (!IsNullOperator(code)) {
    const bool like = code == foLike || code == foNotLike;
    if (FValueBox) {
      text = FValueBox->currentText();
      // A value chosen from the list is the column's own; a pattern or a
      // typed text is read by the column's kind.
      const int index = FValueBox->currentIndex();
      // Typing over a chosen entry can leave the box's index where it was, so the text is compared
      // as well. With entry 2 chosen and then edited, FValues[2] no longer counts and the text is
      // read afresh. Without a reader, or when it gives no reason, the general message is used.
      if (!like && index >= 0 && index < FValues.size() && FValues[index].Text == text)
        value = FValues[index].Value;
      else if (like || GridRules::IsTextFilterType(GridRules::GridFieldType(field)))
        value = text;
      else if ((!FReader || !FReader(viewItem, text, value, error) || value.isNull()) &&
               error.isEmpty())
        error = Text("FilterDialog.sCF_Invalid");
    } else {
      if (FEditor.Validate && !FEditor.Validate(error)) {
        value = QVariant();
      } else {
        value = FEditor.Value ? FEditor.Value() : QVariant();
        if (!value.isValid() || value.isNull())
          error = Text("FilterDialog.sCF_Invalid");
      }
      if (error.isEmpty()) {
        // Dates and times are shown in their SQL form where there is one; other values use the
        // field's own formatting, or plain conversion without a field.
        const QString sqlText = GridRules::SqlDateTimeVariantText(value);
        text = !sqlText.isEmpty() ? sqlText : (field ? field->TextOf(value) : value.toString());
      }
    }
    // The value is dropped but the text and the error stay, so the row still shows the input and
    // BuildNode can stop at it.
    if (!error.isEmpty())
      value = QVariant();
  }
  item->setData(value, RoleValue);
  item->setData(text, RoleText);
  item->setData(error, RoleError);
  UpdateRowText(item);
}

// Derives the visible text from the roles, so it has to run after they change. A condition reads
// as caption, operator and value, with a placeholder word for an empty value; its tooltip is the
// error, if it has one.
void TfmFilterBuilder::UpdateRowText(QStandardItem *Item) {
  if (Item->data(RoleGroup).toBool()) {
    const QString words = GroupText(Item->data(RoleOr).toBool());
    Item->setText(words);
    Item->setToolTip(words + QLatin1Char(' ') + Text("FilterDialog.sFB_AppliesTo"));
    return;
  }
  const int viewItem = Item->data(RoleItem).toInt();
  const int code = Item->data(RoleOperator).toInt();
  QString text =
      (FView ? FView->ItemCaption(viewItem) : QString()) + QLatin1Char(' ') + OperatorText(code);
  if (!IsNullOperator(code)) {
    const QString value = Item->data(RoleText).toString();
    text += QLatin1Char(' ') + (value.isEmpty() ? Text("FilterDialog.sFB_Empty") : value);
  }
  Item->setText(text);
  Item->setToolTip(Item->data(RoleError).toString());
}

// The root cannot be removed, and without filterable columns nothing can be added.
void TfmFilterBuilder::UpdateButtons() {
  QStandardItem *item = CurrentItem();
  const bool columns = FcbColumn->count() > 0;
  FbuAddCondition->setEnabled(columns);
  FbuAddGroup->setEnabled(columns);
  FbuRemoveRow->setEnabled(item && item != Root());
  FbuClearAll->setEnabled(Root() && Root()->rowCount() > 0);
}

// Turns a row and all below it into filter nodes. The first unreadable condition in tree order
// ends the whole walk with false, leaving Node half built, so the caller must discard it.
bool TfmFilterBuilder::BuildNode(QStandardItem *Item, TDataGridFilterNode &Node) {
  Node = TDataGridFilterNode();
  if (Item->data(RoleGroup).toBool()) {
    Node.IsGroup = true;
    Node.Or = Item->data(RoleOr).toBool();
    for (int row = 0; row < Item->rowCount(); ++row) {
      TDataGridFilterNode child;
      if (!BuildNode(Item->child(row), child))
        return false;
      Node.Items.push_back(std::move(child));
    }
    return true;
  }
  const QString error = Item->data(RoleError).toString();
  if (!error.isEmpty()) {
    // The dialog stays open on the row it cannot read.
    Select(Item);
    MessageDlgEx(error, mtError, mbOKButton, 0);
    if (FEditor.Widget)
      FEditor.Widget->setFocus();
    return false;
  }
  const int viewItem = Item->data(RoleItem).toInt();
  TField *field = FView ? FView->ItemField(viewItem) : nullptr;
  const int code = Item->data(RoleOperator).toInt();
  TDataGridFilterCondition &c = Node.Condition;
  c.FieldName = field ? field->FieldName() : QString();
  if (IsNullOperator(code)) {
    // The reverse of AddConditionItem: coBlank becomes foEqual and coNonBlank foNotEqual, with the
    // value left unset to mean NULL.
    c.Operator = code == coBlank ? foEqual : foNotEqual;
    c.DisplayText = QStringLiteral("NULL");
  } else {
    c.Operator = TDataGridFilterOperator(code);
    c.Value = Item->data(RoleValue);
    c.DisplayText = Item->data(RoleText).toString();
    // A missing value would read as a NULL test, so an empty string takes its place.
    if (!c.Value.isValid())
      c.Value = QString();
  }
  return true;
}

void TfmFilterBuilder::done(int Result) {
  if (Result == mrOk) {
    // Picks up what the shown editor still holds, since a factory editor may not have been
    // committed yet.
    CommitRow();
    TDataGridFilterNode tree;
    // Returning without the inherited done keeps the dialog open, and FTree keeps its former
    // contents until every row could be read.
    if (!BuildNode(Root(), tree))
      return;
    FTree = tree;
  }
  TfmDialog::done(Result);
}

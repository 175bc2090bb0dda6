/*
 * Lets the user define or change how a table is partitioned, with the rows of one tree as its
 * working surface. In design mode the tree and the option controls are the only store, and
 * SaveToTable copies them into the table object at the end. In edit mode the tree is just a view:
 * a command changes the model, CommitObject sends it, and LoadFromPartitions rebuilds the rows.
 * FEditMode selects the path in DoAdd, DoEdit and DoDrop. FRefreshingControls stops the combo
 * handlers from wiping rows during a load, and FSubPartsCount holds the number of sub-partitions
 * that every partition shares.
 */
#include "objecteditors/PartitionsFm.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/AddPartF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Indexed by the numeric value of TMyPartitionType, from mptNoPartition up to mptKey, so the order
// here must follow the enum. The main combo is filled in the same order, which makes its index the
// enum value too.
const char *const PartitionTypeTexts[] = {"No partition", "Range",       "List",
                                          "Hash",         "Linear Hash", "Key"};

// Images of partition and sub-partition rows.
constexpr int PartitionImage = 345;
constexpr int SubPartitionImage = 346;

} // namespace

// The value is used directly as an index, so it has to lie between mptNoPartition and mptKey.
QString PartitionTypeText(TMyPartitionType type) {
  return QString::fromLatin1(PartitionTypeTexts[int(type)]);
}

// An exact, case-sensitive search. The sub-partition combo depends on it, because its list leaves
// out some kinds and its index therefore does not equal the enum value.
TMyPartitionType PartitionTypeOfText(const QString &text) {
  for (int i = 0; i <= int(mptKey); ++i)
    if (text == QLatin1String(PartitionTypeTexts[i]))
      return TMyPartitionType(i);
  return mptNoPartition;
}

// Positions count from zero: partition "part3" with position 1 gives "spart31".
QString DesignSubPartitionName(const QString &partition, int position) {
  return QStringLiteral("s%1%2").arg(partition).arg(position);
}

// Builds the option controls first, then the tree columns and actions, and connects the combos
// last.
TPartitionsFrame::TPartitionsFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("PartitionsFrame"));
  FgbPatrOptions = new QGroupBox(QStringLiteral(" Partitions options "), this);
  FgbPatrOptions->setObjectName(QStringLiteral("gbPatrOptions"));
  auto *options = new QFormLayout(FgbPatrOptions);
  FcbPartitionType = new QComboBox(FgbPatrOptions);
  FcbPartitionType->setObjectName(QStringLiteral("cbPartitionType"));
  for (int i = 0; i <= int(mptKey); ++i)
    FcbPartitionType->addItem(PartitionTypeText(TMyPartitionType(i)));
  options->addRow(QStringLiteral("Partition type"), FcbPartitionType);
  FedExpression = new QLineEdit(FgbPatrOptions);
  FedExpression->setObjectName(QStringLiteral("edExpression"));
  FlaExpression = new QLabel(QStringLiteral("Partition expression"), FgbPatrOptions);
  FlaExpression->setBuddy(FedExpression);
  options->addRow(FlaExpression, FedExpression);
  FpaSubpartitioning = new QWidget(FgbPatrOptions);
  FpaSubpartitioning->setObjectName(QStringLiteral("paSubpartitioning"));
  auto *sub = new QFormLayout(FpaSubpartitioning);
  sub->setContentsMargins(0, 0, 0, 0);
  FcbSubpartitionType = new QComboBox(FpaSubpartitioning);
  FcbSubpartitionType->setObjectName(QStringLiteral("cbSubpartitionType"));
  // Only hash and key kinds can divide a partition further. "Hash" is at index 1 here but at 3 in
  // the full list, so this combo is read and set by text.
  for (TMyPartitionType type : {mptNoPartition, mptHash, mptLinearHash, mptKey})
    FcbSubpartitionType->addItem(PartitionTypeText(type));
  sub->addRow(QStringLiteral("Subpartition type"), FcbSubpartitionType);
  FedSubPartExpression = new QLineEdit(FpaSubpartitioning);
  FedSubPartExpression->setObjectName(QStringLiteral("edSubPartExpression"));
  FlaSubPartExpression = new QLabel(QStringLiteral("Subpartition expression"), FpaSubpartitioning);
  FlaSubPartExpression->setBuddy(FedSubPartExpression);
  sub->addRow(FlaSubPartExpression, FedSubPartExpression);
  options->addRow(FpaSubpartitioning);
  // the label column of the sub-partition panel lines up with the others
  const QList<QLabel *> labels = FgbPatrOptions->findChildren<QLabel *>();
  // The search also descends into the sub-partition panel, so both forms must be filled before it
  // runs. The widest label then sets the minimum width for all of them.
  int labelWidth = 0;
  for (QLabel *label : labels)
    labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel *label : labels)
    label->setMinimumWidth(labelWidth);
  // Relies on the base frame having a QVBoxLayout; index 0 puts the options above everything it
  // already holds.
  qobject_cast<QVBoxLayout *>(layout())->insertWidget(0, FgbPatrOptions);

  TTreeList *tree = tlItems();
  tree->SetMultiSelect(false);
  tree->setRootIsDecorated(true);
  FtlcPartName = tree->CreateColumn(QStringLiteral("Partition name"));
  FtlcValue = tree->CreateColumn(QStringLiteral("Partition value"));
  FtlcComment = tree->CreateColumn(QStringLiteral("Comment"));
  // Collapsing is refused, so sub-partition rows stay in view under their partition.
  tree->OnCollapsing = [](TTreeListNode *, bool &allow) { allow = false; };
  // The edit and drop commands depend on the level of the focused row, so each change of focus has
  // to evaluate them again.
  tree->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) {
    UpdateActions();
    if (OnChange)
      OnChange(this);
  };

  aNewItem()->setText(QStringLiteral("&New partition"));
  aEditItem()->setText(QStringLiteral("&Edit partition"));
  aDropItem()->setText(QStringLiteral("&Drop partition"));
  aExportList()->setVisible(false);
  TActionList *actions = FrameActions();
  FaCoalescePart =
      actions->AddAction(QStringLiteral("aCoalescePart"), QStringLiteral("Coalesce partitions"));
  FaAddSub = actions->AddAction(QStringLiteral("aAddSub"), QStringLiteral("Add subpartition"));
  FaEditSub = actions->AddAction(QStringLiteral("aEditSub"), QStringLiteral("Edit subpartition"));
  FaDropSub = actions->AddAction(QStringLiteral("aDropSub"), QStringLiteral("Drop subpartition"));
  connect(FaCoalescePart, &QAction::triggered, this, &TPartitionsFrame::Coalesce);
  connect(FaAddSub, &QAction::triggered, this, &TPartitionsFrame::AddSub);
  connect(FaEditSub, &QAction::triggered, this, &TPartitionsFrame::EditSub);
  connect(FaDropSub, &QAction::triggered, this, &TPartitionsFrame::DropSub);

  // Connected only after both combos are filled, so that filling them does not call the handlers
  // before the tree columns and actions exist.
  connect(FcbPartitionType, &QComboBox::currentIndexChanged, this,
          &TPartitionsFrame::cbPartitionTypeChange);
  connect(FcbSubpartitionType, &QComboBox::currentIndexChanged, this,
          &TPartitionsFrame::cbSubpartitionTypeChange);
  // Brings the controls into the state for the initial "No partition", since no change signal has
  // reached the handler yet.
  cbPartitionTypeChange();
}

// Qt reports index -1 for a combo without a selection; that counts as mptNoPartition.
TMyPartitionType TPartitionsFrame::PartitionType() const {
  return TMyPartitionType(std::max(0, FcbPartitionType->currentIndex()));
}

TMyPartitionType TPartitionsFrame::SubPartitionType() const {
  return PartitionTypeOfText(FcbSubpartitionType->currentText());
}

// Range and list are the kinds that have partition values and may have sub-partitions. A change by
// the user discards all rows and the sub-partition kind, while a load keeps them.
void TPartitionsFrame::cbPartitionTypeChange() {
  const TMyPartitionType type = PartitionType();
  const bool sub = IsRangeOrListPartitionType(type);
  FpaSubpartitioning->setEnabled(sub);
  FlaExpression->setEnabled(type != mptNoPartition);
  FedExpression->setEnabled(type != mptNoPartition);
  if (!FRefreshingControls) {
    tlItems()->Clear();
    FSubPartsCount = 0;
    // The signal is blocked because the sub-partition handler is called directly at the end,
    // whether or not the index changed; without the blocker it could run twice.
    const QSignalBlocker blocker(FcbSubpartitionType);
    FcbSubpartitionType->setCurrentIndex(0);
  }
  FtlcValue->SetVisible(sub);
  cbSubpartitionTypeChange();
}

// Going back to no sub-partitions removes the child rows of every partition and zeroes the count
// together, so the two stay in agreement.
void TPartitionsFrame::cbSubpartitionTypeChange() {
  const bool none = SubPartitionType() == mptNoPartition;
  if (none && !FRefreshingControls) {
    for (int i = 0; i < tlItems()->Count(); ++i)
      tlItems()->Items(i)->DeleteChildren();
    FSubPartsCount = 0;
  }
  FlaSubPartExpression->setEnabled(!none);
  FedSubPartExpression->setEnabled(!none);
  UpdateActions();
}

// Works out every enabled state afresh from the controls, the focus and the model, so it can be
// called after any change. It must follow changes to FSubPartsCount, which it reads.
void TPartitionsFrame::UpdateActions() {
  const bool sub = SubPartitionType() != mptNoPartition;
  TTreeListNode *focused = tlItems()->FocusedNode();
  FaAddSub->setEnabled(sub && tlItems()->Count() > 0);
  // The focused row must itself be a sub-partition; level 0 is a partition.
  const bool onSub = sub && focused && focused->Level() > 0 && FSubPartsCount > 0;
  FaEditSub->setEnabled(onSub);
  FaDropSub->setEnabled(onSub);
  // Coalescing has to leave at least one partition, so a table with a single one does not offer
  // it.
  FaCoalescePart->setEnabled(FEditMode && FPartitions && FPartitions->Count() > 1);
  UpdateItemActions();
  if (OnActionsChange)
    OnActionsChange(this);
}

// Without a partitioning kind there is nothing a partition could belong to.
bool TPartitionsFrame::IsAddEnabled() const {
  return PartitionType() != mptNoPartition && TfrmSubitemList::IsAddEnabled();
}

// Holds for partition rows only; sub-partition rows have their own edit and drop actions.
bool TPartitionsFrame::IsEditEnabled() const {
  TTreeListNode *node = tlItems()->FocusedNode();
  return node && node->Level() == 0;
}

bool TPartitionsFrame::IsDropEnabled() const {
  return IsEditEnabled();
}

// Adds the sub-partition commands after the entries of the base list. Coalesce is not among them.
void TPartitionsFrame::FillPopupMenu(TBarPopupMenu *popup, int category) {
  TfrmSubitemList::FillPopupMenu(popup, category);
  TBarManager *manager = popup->BarManager();
  popup->ItemLinks()->Add(manager->CreateActionButton(FaAddSub, category), true);
  popup->ItemLinks()->Add(manager->CreateActionButton(FaEditSub, category), false);
  popup->ItemLinks()->Add(manager->CreateActionButton(FaDropSub, category), false);
}

// --- edit mode -----------------------------------------------------------------

void TPartitionsFrame::EditPartitions(TMyTable *table) {
  // A null table leaves FPartitions null as well; the load then only empties the tree.
  FTable = table;
  FPartitions = table ? table->Partitions() : nullptr;
  FEditMode = true;
  LoadFromPartitions();
  // Disabling the group box is enough to lock every control inside it: in Qt a child stays
  // disabled under a disabled parent, even when cbPartitionTypeChange enables it later.
  FgbPatrOptions->setEnabled(false);
  tlItems()->SetEditing(false);
  // The sub-partition commands change only tree rows, which edit mode never writes back to the
  // model.
  FaAddSub->setVisible(false);
  FaEditSub->setVisible(false);
  FaDropSub->setVisible(false);
  UpdateActions();
}

// Rebuilds the controls and the whole tree from the model. It runs when edit mode starts and again
// after every commit, so focus and node pointers from before the call are lost.
void TPartitionsFrame::LoadFromPartitions() {
  // Must be set before the combos are touched: their change signals call the handlers, which would
  // otherwise clear the rows and reset the sub-partition kind and count.
  FRefreshingControls = true;
  tlItems()->Clear();
  if (FPartitions) {
    FcbPartitionType->setCurrentIndex(int(FPartitions->PartitionType()));
    FedExpression->setText(FPartitions->PartitionExpression());
    FcbSubpartitionType->setCurrentText(PartitionTypeText(FPartitions->SubPartitionType()));
    FedSubPartExpression->setText(FPartitions->SubPartitionExpression());
    FSubPartsCount = FPartitions->SubPartitionsCount();
    tlItems()->BeginUpdate();
    for (int i = 0; i < FPartitions->Count(); ++i) {
      TMyPartition *partition = FPartitions->GetItems(i);
      TTreeListNode *node = tlItems()->Add();
      // The row carries its partition object, stored as QObject so that PartitionOfNode can cast
      // it back. Design-mode rows carry none.
      node->SetData(QVariant::fromValue(static_cast<QObject *>(partition)));
      node->SetTexts(0, partition->Name());
      node->SetTexts(1, partition->Value());
      node->SetTexts(2, partition->Comment());
      node->SetImageIndex(PartitionImage);
      for (const QString &sub : partition->SubPartitionNames()) {
        TTreeListNode *child = node->AddChild();
        child->SetText(sub);
        child->SetImageIndex(SubPartitionImage);
      }
      node->SetExpanded(true);
    }
    tlItems()->EndUpdate();
  }
  // the enabling follows the loaded kinds; the rows stay
  cbPartitionTypeChange();
  // Cleared only after the handler call above, which would otherwise empty the tree just filled.
  FRefreshingControls = false;
  FitColumns();
}

void TPartitionsFrame::FitColumns() {
  // sub-partition names stand one level in, and a kind's default width cut
  // them off; the comment column takes the rest
  TTreeList *tree = tlItems();
  // Stops before the last column: with three columns, 0 and 1 are fitted and the comment is left
  // alone.
  for (int column = 0; column + 1 < tree->ColumnCount(); ++column)
    tree->resizeColumnToContents(column);
}

// A sub-partition row is first exchanged for its parent, so either level leads to the partition.
// One step up is enough because the tree has two levels. The result is null for no node or for a
// row without a partition object.
TMyPartition *TPartitionsFrame::PartitionOfNode(TTreeListNode *node) const {
  if (node && node->Parent() && node->Parent() != tlItems()->Root())
    node = node->Parent();
  return node ? qobject_cast<TMyPartition *>(node->Data().value<QObject *>()) : nullptr;
}

TTreeListNode *TPartitionsFrame::FocusedPartitionNode() const {
  TTreeListNode *node = tlItems()->FocusedNode();
  return node && node->Level() == 0 ? node : nullptr;
}

// The common end of every edit-mode change. Unless the handler itself throws, a failed commit
// still goes on to the refresh, to OnCommitted and to the reload, so the rows follow the refreshed
// model rather than the rejected input.
void TPartitionsFrame::CommitObject(TMetaObject *object) {
  try {
    object->Commit();
  } catch (...) {
    HandleObjectException(std::current_exception(), object, false);
  }
  if (FTable) {
    try {
      FTable->Refresh();
    } catch (const std::exception &) {
      // the model marks the table broken
    }
  }
  if (OnCommitted)
    OnCommitted();
  LoadFromPartitions();
}

// The question opens with one less than the present count: for 4 partitions it offers 3. When the
// user cancels or the model refuses the number, nothing is committed.
void TPartitionsFrame::Coalesce() {
  if (!FEditMode || !FPartitions || !FTable)
    return;
  int count = FPartitions->Count() - 1;
  if (!InputQueryInt(
          GetMessageString(QStringLiteral("sCoalesceParts"), QStringLiteral("Coalesce partitions")),
          GetMessageString(QStringLiteral("sCoalescePartsOn"),
                           QStringLiteral("Coalesce partitions on")),
          count))
    return;
  // The change concerns the whole scheme, so the table is committed and not a single partition.
  if (FPartitions->Coalesce(count))
    CommitObject(FTable);
}

// --- dialogs -------------------------------------------------------------------

TfmAddPart *TPartitionsFrame::CreatePartDialog(TMyPartitionType type) {
  // Range and list partitions each have a form of their own for entering the value; the remaining
  // kinds share the plain one.
  if (type == mptRange)
    return CreateForm<TfmRangeAddPart>(window());
  if (type == mptList)
    return CreateForm<TfmListAddPart>(window());
  return CreateForm<TfmAddPart>(window());
}

// The three texts go in and out. They are shown only when editing and are overwritten only after
// OK, so a cancelled dialog leaves the caller's values as they were.
bool TPartitionsFrame::RunDesignDialog(TMyPartitionType type, bool edit, QString &name,
                                       QString &value, QString &comment) {
  TfmAddPart *dialog = CreatePartDialog(type);
  if (edit) {
    dialog->edPartitionName()->setText(name);
    dialog->SetValue(value);
    dialog->meComment()->setPlainText(comment);
    // a row of a new table keeps its value editable
    dialog->PrepareForEdit(false);
  }
  // Called after the fields are filled, so that the OK button is judged on their contents.
  dialog->UpdateOk();
  const bool ok = RunModalDialog(dialog) == mrOk;
  if (ok) {
    name = dialog->edPartitionName()->text().trimmed();
    value = dialog->GetValue();
    comment = dialog->meComment()->toPlainText();
  }
  // Everything needed has been read from the dialog by now; it must not be used after this.
  dialog->Free();
  return ok;
}

bool TPartitionsFrame::NewPartitionDesign(TMyPartitionType type, QString &name, QString &value,
                                          QString &comment) {
  return RunDesignDialog(type, false, name, value, comment);
}

bool TPartitionsFrame::EditPartitionDesign(TMyPartitionType type, QString &name, QString &value,
                                           QString &comment) {
  return RunDesignDialog(type, true, name, value, comment);
}

// The partition joins the collection only after OK, so cancelling leaves the model untouched.
bool TPartitionsFrame::NewPartitionEdit(TMyPartitions *partitions, TMyPartitionType type) {
  TfmAddPart *dialog = CreatePartDialog(type);
  dialog->SetPartitions(partitions);
  dialog->edPartitionName()->setText(
      GenerateUniqueObjectName(partitions, QStringLiteral("part[num_for_dup]")));
  dialog->UpdateOk();
  const bool ok = RunModalDialog(dialog) == mrOk;
  if (ok) {
    TMyPartition *partition = partitions->Add();
    partition->SetName(dialog->edPartitionName()->text().trimmed());
    partition->SetValue(dialog->GetValue());
    partition->SetComment(dialog->meComment()->toPlainText());
    // The new partition gets as many sub-partitions as the scheme prescribes. The name has to be
    // set first because theirs derive from it: "part5" with a count of 2 gives "spart50" and
    // "spart51".
    for (int i = 0; i < partitions->SubPartitionsCount(); ++i)
      partition->SetSubPartitions(i, DesignSubPartitionName(partition->Name(), i));
  }
  dialog->Free();
  // The partition just added is the last one in the collection. The dialog is already released
  // when the commit may show a message.
  if (ok)
    CommitObject(partitions->Last());
  return ok;
}

// Returns true once the user confirms, even if the commit then fails, since CommitObject deals
// with the failure itself.
bool TPartitionsFrame::EditPartitionEdit(TMyPartition *partition, TMyPartitionType type) {
  TfmAddPart *dialog = CreatePartDialog(type);
  dialog->edPartitionName()->setText(partition->Name());
  dialog->SetValue(partition->Value());
  dialog->meComment()->setPlainText(partition->Comment());
  // Marks a partition of an existing table, in contrast to the rows of a new table, for which
  // RunDesignDialog passes false.
  dialog->PrepareForEdit(true);
  dialog->UpdateOk();
  const bool ok = RunModalDialog(dialog) == mrOk;
  if (ok) {
    partition->SetName(dialog->edPartitionName()->text().trimmed());
    partition->SetValue(dialog->GetValue());
    partition->SetComment(dialog->meComment()->toPlainText());
  }
  dialog->Free();
  if (ok)
    CommitObject(partition);
  return ok;
}

// --- commands ------------------------------------------------------------------

bool TPartitionsFrame::DoAdd() {
  // No row is added here in edit mode; the reload after the commit brings it in.
  if (FEditMode)
    return FPartitions && NewPartitionEdit(FPartitions, PartitionType());
  QString name, value, comment;
  if (!NewPartitionDesign(PartitionType(), name, value, comment))
    return false;
  TTreeListNode *node = tlItems()->Add();
  node->SetTexts(0, name);
  node->SetTexts(1, value);
  node->SetTexts(2, comment);
  node->SetImageIndex(PartitionImage);
  // Gives the new partition the same number of sub-partitions as the rows already there. With a
  // count of 2, "p1" receives "sp10" and "sp11".
  for (int i = 0; i < FSubPartsCount; ++i) {
    TTreeListNode *child = node->AddChild();
    child->SetText(DesignSubPartitionName(name, i));
    child->SetImageIndex(SubPartitionImage);
  }
  node->SetExpanded(true);
  FitColumns();
  UpdateActions();
  return true;
}

// In edit mode the change goes to the model and the rows are rebuilt; in design mode the texts of
// the row are the data and are replaced in place.
bool TPartitionsFrame::DoEdit() {
  if (FEditMode) {
    TMyPartition *partition = PartitionOfNode(tlItems()->FocusedNode());
    return partition && EditPartitionEdit(partition, PartitionType());
  }
  TTreeListNode *node = FocusedPartitionNode();
  if (!node)
    return false;
  QString name = node->Texts(0), value = node->Texts(1), comment = node->Texts(2);
  if (!EditPartitionDesign(PartitionType(), name, value, comment))
    return false;
  // Only the partition row changes; its sub-partitions keep the names they have.
  node->SetTexts(0, name);
  node->SetTexts(1, value);
  node->SetTexts(2, comment);
  FitColumns();
  return true;
}

// In design mode the row is removed without a question, as no stored data is involved.
bool TPartitionsFrame::DoDrop() {
  if (!FEditMode) {
    TTreeListNode *node = FocusedPartitionNode();
    if (!node)
      return false;
    node->Delete();
    // With no partition left there is nothing the count could describe, so the next one added
    // starts without sub-partitions.
    if (tlItems()->Count() == 0)
      FSubPartsCount = 0;
    UpdateActions();
    return true;
  }
  TMyPartition *partition = PartitionOfNode(tlItems()->FocusedNode());
  if (!partition || !FPartitions || !FTable)
    return false;
  if (MessageDlgEx(GetMessageStringFmt(QStringLiteral("sDropPart"),
                                       QStringLiteral("Are you sure to drop partition '%s'? It "
                                                      "will cause deleting of linked data!"),
                                       {partition->Name()}),
                   mtConfirmation, mbYesNo, 0) != mrYes)
    return false;
  // The removed partition can no longer be committed by itself, so the drop is sent through the
  // table.
  FPartitions->Delete(partition->Index(), true);
  CommitObject(FTable);
  return true;
}

// Every partition gets one more, because MySQL requires the same number of sub-partitions in each.
void TPartitionsFrame::AddSub() {
  for (int i = 0; i < tlItems()->Count(); ++i) {
    TTreeListNode *node = tlItems()->Items(i);
    TTreeListNode *child = node->AddChild();
    // The count already includes the new child, so one less is its zero-based position: the third
    // child of "p0" becomes "sp02".
    child->SetText(DesignSubPartitionName(node->Texts(0), node->Count() - 1));
    child->SetImageIndex(SubPartitionImage);
    node->SetExpanded(true);
  }
  // Raised once for the whole pass, as it counts sub-partitions per partition and not in total.
  ++FSubPartsCount;
  FitColumns();
  UpdateActions();
}

// Removes the last sub-partition of every partition, whichever row has the focus, so that all keep
// the same number.
void TPartitionsFrame::DropSub() {
  for (int i = 0; i < tlItems()->Count(); ++i)
    if (TTreeListNode *last = tlItems()->Items(i)->GetLastChild())
      last->Delete();
  FSubPartsCount = std::max(0, FSubPartsCount - 1);
  UpdateActions();
}

// Changes the text of the row only; the new name reaches the table object when SaveToTable runs.
void TPartitionsFrame::EditSub() {
  TTreeListNode *node = tlItems()->FocusedNode();
  if (!node || node->Level() == 0)
    return;
  QString name = node->Text();
  if (InputQueryStr(
          GetMessageString(QStringLiteral("sEditSubPart"), QStringLiteral("Edit subpartition")),
          GetMessageString(QStringLiteral("sEnterSubPartName"),
                           QStringLiteral("Enter new subpartition name")),
          name))
    node->SetText(name);
}

// Can be called repeatedly: the partitions in the table object are replaced by the rows, not added
// to.
void TPartitionsFrame::SaveToTable(TMyTable *table) {
  TMyPartitions *partitions = table->Partitions();
  partitions->SetPartitionType(PartitionType());
  partitions->SetPartitionExpression(FedExpression->text());
  partitions->SetSubPartitionType(SubPartitionType());
  partitions->SetSubPartitionExpression(FedSubPartExpression->text());
  partitions->SetSubPartitionsCount(FSubPartsCount);
  // Deleting from the end keeps the indexes of the remaining partitions unchanged.
  while (partitions->Count() > 0)
    partitions->Delete(partitions->Count() - 1, false);
  for (int i = 0; i < tlItems()->Count(); ++i) {
    TTreeListNode *node = tlItems()->Items(i);
    TMyPartition *partition = partitions->Add();
    partition->SetName(node->Texts(0));
    partition->SetValue(node->Texts(1));
    partition->SetComment(node->Texts(2));
    // Names are stored by position, so the order of the child rows is the order in the table.
    for (int j = 0; j < node->Count(); ++j)
      partition->SetSubPartitions(j, node->Items(j)->Text());
  }
}

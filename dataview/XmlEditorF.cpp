/*
 * Shows XML as an editable tree of names, attributes and values. OpenXmlExecute has FDecoder parse
 * the bytes, and Rebuild makes one tree item per node, each item holding the node's address. Edits
 * in the tree reach the nodes through ItemChanged; adding, removing, cutting and pasting change
 * the nodes first and call Rebuild afterwards. Saving writes from the nodes, or writes the
 * original bytes if the tree could not be read whole. FFilling is set while code fills items, so
 * that ItemChanged does not take this for an edit.
 */
#include "dataview/XmlEditorF.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QDropEvent>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The structure tree: a dragged node marks the node under the mouse with a
// line under its text, the frame's drop target; a drop moves nothing.
class TXmlStructureTree : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;
  QTreeWidgetItem *DropTarget() const { return FTarget; }
  // A repeated target is ignored, so repaint and callback happen on a change alone. Null takes the
  // mark away and is reported too.
  void MarkDropTarget(QTreeWidgetItem *item) {
    if (item == FTarget)
      return;
    FTarget = item;
    viewport()->update();
    if (OnDropTarget)
      OnDropTarget(item);
  }
  std::function<void(QTreeWidgetItem *item)> OnDropTarget;

protected:
  void dragEnterEvent(QDragEnterEvent *e) override {
    // Takes drags that began in this tree and refuses those from elsewhere.
    if (e->source() == this)
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent *e) override {
    MarkDropTarget(itemAt(e->position().toPoint()));
    e->acceptProposedAction();
  }
  void dragLeaveEvent(QDragLeaveEvent *) override { MarkDropTarget(nullptr); }
  void dropEvent(QDropEvent *e) override {
    MarkDropTarget(nullptr);
    e->ignore(); // an ignored drop keeps the dragged row where it is
  }
  void paintEvent(QPaintEvent *e) override {
    QTreeWidget::paintEvent(e);
    if (!FTarget)
      return;
    const QRect r = visualItemRect(FTarget);
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::PlaceholderText), 2));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }

private:
  QTreeWidgetItem *FTarget = nullptr;
};

TXmlEditorFm::TXmlEditorFm(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("TXmlEditorFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // FTree must be of this class: MarkDropTarget casts it back without a check.
  auto *tree = new TXmlStructureTree(this);
  // FCurrentNode follows the mark and turns null when the mark goes, as after a drop.
  tree->OnDropTarget = [this](QTreeWidgetItem *item) { FCurrentNode = NodeOf(item); };
  FTree = tree;
  FTree->setObjectName(QStringLiteral("tlXmlStructure"));
  FTree->setColumnCount(4);
  FTree->setHeaderLabels({tr("Name"), tr("Unique"), tr("Attributes"), tr("Value")});
  FTree->header()->setSectionResizeMode(QHeaderView::Interactive);
  FTree->setColumnWidth(colParamName, 160);
  FTree->setColumnWidth(colId, 60);
  FTree->setColumnWidth(colAttributes, 200);
  FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  FTree->setDragEnabled(true);
  FTree->setDragDropMode(QAbstractItemView::DragDrop);
  layout->addWidget(FTree, 1);
  FErrors = new QPlainTextEdit(this);
  FErrors->setObjectName(QStringLiteral("edErrors"));
  FErrors->setReadOnly(true);
  FErrors->setMaximumHeight(80);
  FErrors->hide();
  layout->addWidget(FErrors);
  FStatusBar = new TStatusBar(this);
  // Panel 1 shows the modified state and panel 2 the read-only state; panel 0 has no width.
  FStatusBar->SetPanelCount(3);
  FStatusBar->SetPanelWidth(0, 0);
  FStatusBar->SetPanelWidth(1, 80);
  layout->addWidget(FStatusBar);

  auto action = [this](const QString &name, const QString &caption) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    // The shortcuts work while the focus is in this frame or a child of it, which needs the
    // actions added to the frame.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  FaAddNode = action(QStringLiteral("aAddNode"), tr("Add Node"));
  FaRemoveNode = action(QStringLiteral("aRemoveNode"), tr("Remove Node"));
  FaCopyNode = action(QStringLiteral("aCopyNode"), tr("Copy Node"));
  FaCutNode = action(QStringLiteral("aCutNode"), tr("Cut Node"));
  FaPasteNode = action(QStringLiteral("aPasteNode"), tr("Paste Node"));
  FaCopySource = action(QStringLiteral("aCopySource"), tr("Copy Node Source to Clipboard"));
  FaAddNode->setShortcut(QKeySequence(Qt::Key_Insert));
  FaRemoveNode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  connect(FaAddNode, &QAction::triggered, this, &TXmlEditorFm::aAddNodeExecute);
  connect(FaRemoveNode, &QAction::triggered, this, &TXmlEditorFm::aRemoveNodeExecute);
  connect(FaCopyNode, &QAction::triggered, this, &TXmlEditorFm::aCopyNodeExecute);
  connect(FaCutNode, &QAction::triggered, this, &TXmlEditorFm::aCutNodeExecute);
  connect(FaPasteNode, &QAction::triggered, this, &TXmlEditorFm::aPasteNodeExecute);
  connect(FaCopySource, &QAction::triggered, this, &TXmlEditorFm::aCopySourceExecute);
  FPopupMenu = new QMenu(this);
  FPopupMenu->addActions({FaAddNode, FaRemoveNode, FaCopySource});
  FPopupMenu->addSeparator();
  FPopupMenu->addActions({FaCutNode, FaCopyNode, FaPasteNode});
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    UpdateNodeActions();
    FPopupMenu->popup(FTree->viewport()->mapToGlobal(p));
  });
  connect(FTree, &QTreeWidget::itemChanged, this, &TXmlEditorFm::ItemChanged);
  connect(FTree, &QTreeWidget::currentItemChanged, this, &TXmlEditorFm::CurrentChanged);
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int column) {
    if (column == colAttributes)
      EditAttributes();
  });

  // The three dialogs are function members that can be exchanged. Their callers allow for empty
  // ones: without Confirm a node is removed unasked, without ShowError a failed paste stays
  // silent, and without ExecAttributes nothing is edited.
  Confirm = [this](const QString &q) {
    return QMessageBox::question(this, QString(), q) == QMessageBox::Yes;
  };
  ShowError = [this](const QString &m) { QMessageBox::warning(this, QString(), m); };
  ExecAttributes = [this](QList<QPair<QString, QString>> &a) { return ExecAttributePopup(a); };
  // Comes last, since it uses the tree, the error box, the status bar and the actions.
  Clear();
}

// The address is valid as long as the node lives, so items must not outlast a change of the node
// structure: hence the Rebuild after it.
TXmlNode *TXmlEditorFm::NodeOf(QTreeWidgetItem *item) const {
  return item ? reinterpret_cast<TXmlNode *>(item->data(0, Qt::UserRole).value<quintptr>())
              : nullptr;
}

// Walks the tree and compares addresses without reading the node.
QTreeWidgetItem *TXmlEditorFm::ItemOf(const TXmlNode *node) const {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (NodeOf(*it) == node)
      return *it;
  return nullptr;
}

void TXmlEditorFm::FocusNode(const TXmlNode *node) {
  if (QTreeWidgetItem *item = ItemOf(node))
    FTree->setCurrentItem(item);
}

// Adds the node and, by recursion, its children in their order. Setting texts and flags raises
// itemChanged, so the caller must have set FFilling.
void TXmlEditorFm::AddItems(QTreeWidgetItem *parent, TXmlNode *node) {
  auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
  item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(node)));
  item->setText(colParamName, node->Name);
  item->setText(colAttributes, node->Attributes);
  item->setText(colValue, node->Value);
  if (parent) {
    item->setCheckState(colId, node->Unique ? Qt::Checked : Qt::Unchecked);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!Locked()) {
      flags |= Qt::ItemIsEditable;
      // A node without a name gets no working checkbox; ItemChanged likewise clears Unique when a
      // name is emptied.
      if (!node->Name.isEmpty())
        flags |= Qt::ItemIsUserCheckable;
    }
    item->setFlags(flags);
  } else {
    // The root item can be neither edited nor selected nor ticked.
    item->setFlags(Qt::ItemIsEnabled);
  }
  for (int i = 0; i < node->ChildCount(); ++i)
    AddItems(item, node->Child(i));
}

void TXmlEditorFm::Rebuild() {
  // The items are all replaced, so the focus is remembered by node and not by item. After a
  // removal the callers have already cleared the current item, and the address of the removed node
  // is not looked up.
  const TXmlNode *focused = NodeOf(FTree->currentItem());
  FFilling = true;
  // Must precede clear(), which destroys the item the mark points to.
  MarkDropTarget(nullptr);
  FTree->clear();
  AddItems(nullptr, &FDecoder.Root());
  FTree->expandAll();
  FFilling = false;
  if (focused)
    FocusNode(focused);
  UpdateNodeActions();
}

void TXmlEditorFm::OpenXmlExecute(const QByteArray &bytes, bool utf16,
                                  TRootNodeRequirement requirement) {
  FDecoder.LoadFromStream(bytes, utf16, requirement);
  FDecoder.ParseXml();
  QString errors = FDecoder.XmlError();
  if (!FDecoder.ReadWhole())
    errors += QStringLiteral("%1%2").arg(
        errors.isEmpty() ? QString() : QStringLiteral("\n"),
        GetMessageString(QStringLiteral("sXmlTreeNotWhole"),
                         QStringLiteral("The tree cannot hold this value exactly: it is shown "
                                        "read-only and the value is kept as it is.")));
  FErrors->setPlainText(errors);
  FErrors->setVisible(!errors.isEmpty());
  // The current item belongs to the previous parse; without one Rebuild has no focus to restore.
  FTree->setCurrentItem(nullptr);
  // Both this call and Rebuild ask Locked(), so they come after the parse. The modified flag is
  // left as it was.
  ShowReadOnly();
  Rebuild();
}

QByteArray TXmlEditorFm::SaveXmlExecute(bool utf16) const {
  // Only a tree read whole stands for the value.
  return FDecoder.ReadWhole() ? FDecoder.SaveToStream(utf16) : FDecoder.OriginalBytes(utf16);
}

void TXmlEditorFm::SaveXmlToFile(const QString &fileName, bool utf16) const {
  if (FDecoder.ReadWhole()) {
    FDecoder.SaveToFile(fileName, utf16);
    return;
  }
  QFile file(fileName);
  const QByteArray bytes = FDecoder.OriginalBytes(utf16);
  // Failing to open, a short write and a failed flush all end in the same exception, with the
  // file's own error text.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !FlushWholeFile(file))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

void TXmlEditorFm::Clear() {
  FDecoder.SetSource(QString());
  FDecoder.ParseXml();
  FErrors->hide();
  ShowReadOnly();
  FTree->setCurrentItem(nullptr);
  Rebuild();
  SetModified(false);
}

void TXmlEditorFm::SetModified(bool value) {
  FModified = value;
  FStatusBar->SetPanelText(
      1, value ? GetMessageString(QStringLiteral("sModified"), QStringLiteral("Modified"))
               : QString());
  // Runs on each call with true, even if the flag was set already.
  if (value && OnChange)
    OnChange();
}

void TXmlEditorFm::SetReadOnly(bool value) {
  FReadOnly = value;
  ShowReadOnly();
  // Item flags are set when the items are made, so a change of the read-only state needs new
  // items.
  Rebuild();
}

void TXmlEditorFm::ShowReadOnly() {
  FStatusBar->SetPanelText(
      2, Locked() ? GetMessageString(QStringLiteral("sReadOnly"), QStringLiteral("Read Only"))
                  : QString());
}

void TXmlEditorFm::EndEdit() {
  if (QTreeWidgetItem *item = FTree->currentItem()) {
    // Closing the persistent editor commits what was typed.
    FTree->setCurrentItem(nullptr);
    FTree->setCurrentItem(item);
  }
}

void TXmlEditorFm::MarkDropTarget(const TXmlNode *node) {
  static_cast<TXmlStructureTree *>(FTree)->MarkDropTarget(node ? ItemOf(node) : nullptr);
}

void TXmlEditorFm::ItemChanged(QTreeWidgetItem *item, int column) {
  if (FFilling)
    return;
  TXmlNode *node = NodeOf(item);
  if (!node || node == &FDecoder.Root())
    return;
  switch (column) {
  case colParamName:
    node->Name = item->text(colParamName);
    if (node->Name.isEmpty() && node->Unique) {
      node->Unique = false;
      // The flag keeps the checkbox change from coming back as an edit of its own.
      FFilling = true;
      item->setCheckState(colId, Qt::Unchecked);
      FFilling = false;
    }
    break;
  case colValue:
    node->Value = item->text(colValue);
    break;
  case colAttributes:
    node->Attributes = item->text(colAttributes);
    break;
  case colId:
    node->Unique = item->checkState(colId) == Qt::Checked;
    // Kind goes with the checkbox: ticked makes a declaration, unticked a start tag.
    node->Kind = node->Unique ? xnkDeclaration : xnkStartTag;
    break;
  default:
    return;
  }
  SetModified(true);
}

void TXmlEditorFm::CurrentChanged() {
  UpdateNodeActions();
}

void TXmlEditorFm::UpdateNodeActions() {
  const TXmlNode *node = NodeOf(FTree->currentItem());
  // The root can take children and give its source, but not be copied, cut or removed. With no
  // current node all six actions are off; when locked, the two copy actions remain.
  const bool below = node && node != &FDecoder.Root();
  FaCopyNode->setEnabled(below);
  FaCutNode->setEnabled(!Locked() && below);
  FaRemoveNode->setEnabled(!Locked() && below);
  FaPasteNode->setEnabled(!Locked() && node);
  FaAddNode->setEnabled(!Locked() && node);
  FaCopySource->setEnabled(node);
}

void TXmlEditorFm::aAddNodeExecute() {
  TXmlNode *parent = NodeOf(FTree->currentItem());
  if (!parent || Locked())
    return;
  TXmlNode *node = parent->AddChild(0);
  node->Kind = xnkStartTag;
  // The new node has no item until Rebuild makes one, so focusing it and opening the name editor
  // have to wait for that.
  Rebuild();
  FocusNode(node);
  FTree->editItem(FTree->currentItem(), colParamName);
  SetModified(true);
}

void TXmlEditorFm::aRemoveNodeExecute() {
  TXmlNode *node = NodeOf(FTree->currentItem());
  if (!node || node == &FDecoder.Root() || Locked())
    return;
  if (Confirm && !Confirm(GetMessageString(QStringLiteral("sDeleteSelectedNode"),
                                           QStringLiteral("Delete selected node?"))))
    return;
  TXmlNode *parent = node->Parent();
  // Leaves the item while its node still exists. Rebuild then finds no current item, and the
  // parent gets the focus instead.
  FTree->setCurrentItem(nullptr);
  parent->RemoveChild(node);
  Rebuild();
  FocusNode(parent);
  SetModified(true);
}

void TXmlEditorFm::aCopyNodeExecute() {
  const TXmlNode *node = NodeOf(FTree->currentItem());
  if (node && node != &FDecoder.Root())
    FCopyBuffer = TXmlDecoder::CopyBufferOf(*node);
}

void TXmlEditorFm::aCutNodeExecute() {
  TXmlNode *node = NodeOf(FTree->currentItem());
  if (!node || node == &FDecoder.Root() || Locked())
    return;
  // Commits a name or value still being typed, so the copy contains it. Unlike removal, cutting
  // asks no question; the node stays in FCopyBuffer.
  EndEdit();
  aCopyNodeExecute();
  TXmlNode *parent = node->Parent();
  FTree->setCurrentItem(nullptr);
  parent->RemoveChild(node);
  Rebuild();
  FocusNode(parent);
  SetModified(true);
}

void TXmlEditorFm::aPasteNodeExecute() {
  TXmlNode *target = NodeOf(FTree->currentItem());
  if (!target || Locked())
    return;
  try {
    TXmlDecoder::PasteCopyBuffer(*target, FCopyBuffer);
  } catch (const Exception &e) {
    // After a refused paste neither the tree is rebuilt nor the modified flag set.
    if (ShowError)
      ShowError(e.Message());
    return;
  }
  Rebuild();
  FocusNode(target);
  SetModified(true);
}

void TXmlEditorFm::aCopySourceExecute() {
  // For the root the whole document is written as UTF-8 and decoded for the clipboard; another
  // node gives its own XML.
  if (const TXmlNode *node = NodeOf(FTree->currentItem()))
    QApplication::clipboard()->setText(node == &FDecoder.Root()
                                           ? QString::fromUtf8(FDecoder.SaveToStream(false))
                                           : TXmlDecoder::NodeToXml(*node));
}

void TXmlEditorFm::EditAttributes() {
  QTreeWidgetItem *item = FTree->currentItem();
  TXmlNode *node = NodeOf(item);
  if (!node || node == &FDecoder.Root() || Locked())
    return;
  QList<QPair<QString, QString>> attributes = TXmlDecoder::SplitAttributes(node->Attributes);
  if (!ExecAttributes || !ExecAttributes(attributes))
    return;
  node->Attributes = TXmlDecoder::JoinAttributes(attributes);
  // The node already has the new text, so ItemChanged is held off and SetModified called once
  // here. OK counts as an edit even if no attribute changed.
  FFilling = true;
  item->setText(colAttributes, node->Attributes);
  FFilling = false;
  SetModified(true);
}

bool TXmlEditorFm::ExecAttributePopup(QList<QPair<QString, QString>> &attributes) {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Item attributes"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *table = new QTableWidget(int(attributes.size()), 2, &dialog);
  table->setObjectName(QStringLiteral("tlAttributes"));
  table->setHorizontalHeaderLabels({tr("Attribute"), tr("Value")});
  table->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < attributes.size(); ++r) {
    table->setItem(r, 0, new QTableWidgetItem(attributes[r].first));
    table->setItem(r, 1, new QTableWidgetItem(attributes[r].second));
  }
  layout->addWidget(table);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton *add = buttons->addButton(tr("Add"), QDialogButtonBox::ActionRole);
  QPushButton *remove = buttons->addButton(tr("Remove"), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(add, &QPushButton::clicked, &dialog, [table] {
    table->insertRow(table->rowCount());
    table->setCurrentCell(table->rowCount() - 1, 0);
    table->editItem(table->item(table->rowCount() - 1, 0));
  });
  connect(remove, &QPushButton::clicked, &dialog, [table] {
    if (table->currentRow() >= 0)
      table->removeRow(table->currentRow());
  });
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // OK is handled here and not tied to accept() directly, so the dialog stays open while a row
  // lacks a name.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, table] {
    // Every row needs a name: the first one without is focused instead.
    for (int r = 0; r < table->rowCount(); ++r)
      if (!table->item(r, 0) || table->item(r, 0)->text().trimmed().isEmpty()) {
        table->setCurrentCell(r, 0);
        return;
      }
    dialog.accept();
  });
  dialog.resize(420, 260);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reached after OK alone, so a cancel leaves the caller's list as it was. An empty table empties
  // it.
  attributes.clear();
  // The accepted handler let no row through without a name, so item(r, 0) exists here. A value
  // cell nobody filled has no item and gives an empty string. Names are trimmed, values are not.
  for (int r = 0; r < table->rowCount(); ++r)
    attributes.append({table->item(r, 0)->text().trimmed(),
                       table->item(r, 1) ? table->item(r, 1)->text() : QString()});
  return true;
}

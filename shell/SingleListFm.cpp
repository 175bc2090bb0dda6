#include "shell/SingleListFm.h"

#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TSingleListFrame::TSingleListFrame(QWidget *parent)
    : TLocalizedFrame(parent), FtlItems(new TTreeList), FlaInfo(new QLabel), FbuUp(new QPushButton),
      FbuDown(new QPushButton) {
  setObjectName(QStringLiteral("SingleListFrame"));
  FtlItems->setObjectName(QStringLiteral("tlItems"));
  FtlItems->setRootIsDecorated(false);
  FtlItems->CreateColumn(QStringLiteral("Tools"))->setObjectName(QStringLiteral("tlItemsNames"));
  FtlItems->SetDragMode(tdmAutomatic);
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setText(
      QStringLiteral("Drag-N-Drop to reorder items\nor use Ctrl+Shift+Up/Ctrl+Shift+Down"));
  FlaInfo->setWordWrap(true);
  FaMoveItemUp = FrameActions()->AddAction(QStringLiteral("aMoveItemUp"), QStringLiteral("Up"),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
                                           QStringLiteral("Move Item Up"));
  FaMoveItemDown = FrameActions()->AddAction(
      QStringLiteral("aMoveItemDown"), QStringLiteral("Down"),
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), QStringLiteral("Move Item Down"));
  connect(FaMoveItemUp, &QAction::triggered, this, &TSingleListFrame::aMoveItemUpExecute);
  connect(FaMoveItemDown, &QAction::triggered, this, &TSingleListFrame::aMoveItemDownExecute);
  FbuUp->setObjectName(QStringLiteral("buUp"));
  FbuDown->setObjectName(QStringLiteral("buDown"));
  FbuUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  FbuDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  FbuUp->setToolTip(FaMoveItemUp->statusTip());
  FbuDown->setToolTip(FaMoveItemDown->statusTip());
  // The buttons show arrows only: a screen reader reads these names.
  FbuUp->setAccessibleName(FaMoveItemUp->statusTip());
  FbuDown->setAccessibleName(FaMoveItemDown->statusTip());
  connect(FbuUp, &QPushButton::clicked, FaMoveItemUp, &QAction::trigger);
  connect(FbuDown, &QPushButton::clicked, FaMoveItemDown, &QAction::trigger);

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FtlItems, 0, 0, 3, 1);
  layout->addWidget(FbuUp, 0, 1);
  layout->addWidget(FbuDown, 1, 1);
  layout->setRowStretch(2, 1);
  layout->addWidget(FlaInfo, 3, 0, 1, 2);

  FtlItems->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) { UpdateActions(); };
  FtlItems->OnDragOver = [this](TTreeList *source, TTreeListNode *over, const QPoint &,
                                bool &accept) {
    accept = AcceptDrop(source, FtlItems, FtlItems->DragNodes().value(0), over);
  };
  FtlItems->OnDragDrop = [this](TTreeList *, TTreeListNode *over, const QPoint &) {
    DropNode(FtlItems->DragNodes().value(0), over);
    UpdateActions();
  };
  UpdateActions();
}

void TSingleListFrame::UpdateActions() {
  TTreeListNode *node = FtlItems->FocusedNode();
  const int index = node ? node->Index() : -1;
  const int count = node ? (node->Parent() ? node->Parent()->Count() : FtlItems->Count()) : 0;
  FaMoveItemUp->setEnabled(node && index > 0);
  FaMoveItemDown->setEnabled(node && index < count - 1);
  FbuUp->setEnabled(FaMoveItemUp->isEnabled());
  FbuDown->setEnabled(FaMoveItemDown->isEnabled());
}

void TSingleListFrame::aMoveItemUpExecute() {
  TTreeListNode *node = FtlItems->FocusedNode();
  if (TTreeListNode *previous = node ? node->GetPrevSibling() : nullptr) {
    node->MoveTo(previous, tlamInsert);
    FtlItems->SetFocusedNode(node);
  }
  UpdateActions();
}

void TSingleListFrame::aMoveItemDownExecute() {
  TTreeListNode *node = FtlItems->FocusedNode();
  TTreeListNode *next = node ? node->GetNextSibling() : nullptr;
  if (!next)
    return;
  // Before the sibling after next, or at the end when the next one is the last.
  if (TTreeListNode *afterNext = next->GetNextSibling())
    node->MoveTo(afterNext, tlamInsert);
  else
    node->MoveTo(next, tlamAdd);
  FtlItems->SetFocusedNode(node);
  UpdateActions();
}

bool TSingleListFrame::AcceptDrop(TTreeList *source, TTreeList *target, TTreeListNode *dragged,
                                  TTreeListNode *over) {
  return source == target && dragged && over && over != dragged;
}

void TSingleListFrame::DropNode(TTreeListNode *dragged, TTreeListNode *over) {
  if (!dragged || !over || over == dragged)
    return;
  if (over->Index() >= dragged->Index()) {
    // After it (at the end when it is the last).
    if (TTreeListNode *after = over->GetNextSibling())
      dragged->MoveTo(after, tlamInsert);
    else
      dragged->MoveTo(over, tlamAdd);
  } else {
    dragged->MoveTo(over, tlamInsert);
  }
}

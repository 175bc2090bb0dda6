/*
 * Wraps a hex edit grid in a frame with a status bar, a context menu and actions for loading,
 * saving, undo, delete and read-only. The grid's data object holds the contents and the modified,
 * insert and read-only states; the frame asks it each time and keeps no copies. Edits and state
 * changes in the grid come back through its callbacks, which refresh the status bar and the
 * actions, and an edit is then passed on to the frame's own OnChange.
 */
#include "dataview/HexEditorF.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/HexEditGrid.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QVBoxLayout>

namespace {
const QString AllFilesFilter() {
  return QStringLiteral("All files (*.*)");
}
} // namespace

THexEditorFm::THexEditorFm(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("THexEditorFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FHexEditor = new THexEditGrid(this);
  FHexEditor->setObjectName(QStringLiteral("HexEditor"));
  FHexEditor->Data().SetAllowInsertMode(true);
  layout->addWidget(FHexEditor, 1);
  FStatusBar = new TStatusBar(this);
  FStatusBar->SetPanelCount(3);
  FStatusBar->SetPanelWidth(0, 80);
  FStatusBar->SetPanelWidth(1, 100);
  layout->addWidget(FStatusBar);

  auto action = [this](const QString &name, const QString &caption, const QKeySequence &key) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(key);
    // The shortcuts work only while the focus is in this frame or its children, so Ctrl+S and the
    // like stay free for the rest of the window.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // An action takes part in shortcut handling only once it is added to a widget; being its child
    // is not enough.
    addAction(a);
    return a;
  };
  FaLoadFromFile = action(QStringLiteral("aLoadFromFile"), tr("&Load From File..."),
                          QKeySequence(Qt::CTRL | Qt::Key_O));
  FaSaveToFile = action(QStringLiteral("aSaveToFile"), tr("&Save To File..."),
                        QKeySequence(Qt::CTRL | Qt::Key_S));
  FaReadOnly = action(QStringLiteral("aReadOnly"), tr("&Read Only"), QKeySequence());
  FaReadOnly->setCheckable(true);
  FaUndo = action(QStringLiteral("aUndo"), tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  FaDelete =
      action(QStringLiteral("aDelete"), tr("Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  connect(FaLoadFromFile, &QAction::triggered, this, [this] { aLoadFromFileExecute(); });
  connect(FaSaveToFile, &QAction::triggered, this, [this] { aSaveToFileExecute(); });
  connect(FaReadOnly, &QAction::triggered, this, [this] { aReadOnlyExecute(); });
  connect(FaUndo, &QAction::triggered, this, [this] {
    // Asked again when the action runs, because its enabled state is only as fresh as the last
    // ActionListUpdate.
    if (FHexEditor->Data().CanUndo())
      FHexEditor->Data().Undo();
  });
  connect(FaDelete, &QAction::triggered, this, [this] { FHexEditor->Data().DeleteSelection(); });

  FPopupMenu = new QMenu(this);
  FPopupMenu->addAction(FaDelete);
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FaUndo);
  FHexEditor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FHexEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    // Brings the menu's entries up to date with the current selection and undo state before they
    // are shown.
    ActionListUpdate();
    FPopupMenu->popup(FHexEditor->mapToGlobal(p));
  });

  // The frame refreshes itself first, so a listener to OnChange finds the status and actions up to
  // date.
  FHexEditor->OnChange = [this] {
    ActionListUpdate();
    if (OnChange)
      OnChange();
  };
  FHexEditor->OnStateChanged = [this] { ActionListUpdate(); };
  // The file dialogs sit behind function members, so another source of names can be assigned in
  // their place. An empty name means that the user cancelled.
  AskOpenFileName = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), AllFilesFilter());
  };
  AskSaveFileName = [this] {
    return QFileDialog::getSaveFileName(this, QString(), QString(), AllFilesFilter());
  };
  // Sets the first state, and must come after the status bar and all actions are created, since it
  // uses them.
  ActionListUpdate();
}

bool THexEditorFm::ViewOnly() const {
  return FHexEditor->Data().ReadOnlyView();
}

void THexEditorFm::SetViewOnly(bool value) {
  FHexEditor->Data().SetReadOnlyView(value);
  // Keeps the check mark right when the mode is set from code. setChecked does not send triggered,
  // so this does not run aReadOnlyExecute again.
  FaReadOnly->setChecked(value);
  ActionListUpdate();
}

bool THexEditorFm::InsertMode() const {
  return FHexEditor->Data().InsertMode();
}
bool THexEditorFm::Modified() const {
  return FHexEditor->Data().Modified();
}

void THexEditorFm::SetModified(bool value) {
  FHexEditor->Data().SetModified(value);
  // The status bar is enough here, as no action's enabled state depends on the modified flag.
  UpdateStatus();
}

bool THexEditorFm::HasData() const {
  return FHexEditor->Data().DataSize() > 0;
}

void THexEditorFm::LoadFromFile(const QString &fileName) {
  FHexEditor->Data().LoadFromFile(fileName);
  // The grid is reset only after the data holds the new contents, and the status is written last
  // because it reads size and position from that data.
  FHexEditor->DataReset();
  UpdateStatus();
}

void THexEditorFm::SaveToFile(const QString &fileName) {
  FHexEditor->Data().SaveToFile(fileName);
}

void THexEditorFm::LoadFromBytes(const QByteArray &bytes) {
  FHexEditor->Data().SetData(bytes);
  FHexEditor->DataReset();
  ActionListUpdate();
}

QByteArray THexEditorFm::Bytes() const {
  return FHexEditor->Data().Data();
}

void THexEditorFm::Clear() {
  if (HasData()) {
    FHexEditor->Data().SetData(QByteArray());
    FHexEditor->DataReset();
  }
  // Runs for an empty editor too, and after the data is replaced, so the frame ends unmodified in
  // both cases.
  SetModified(false);
}

void THexEditorFm::aLoadFromFileExecute() {
  const QString name = AskOpenFileName ? AskOpenFileName() : QString();
  if (!name.isEmpty()) {
    LoadFromFile(name);
    // Contents loaded through the action count as a user's change, so they are marked and
    // reported; a direct call of LoadFromFile does neither itself.
    FHexEditor->Data().SetModified(true);
    if (OnChange)
      OnChange();
  }
}

void THexEditorFm::aSaveToFileExecute() {
  const QString name = AskSaveFileName ? AskSaveFileName() : QString();
  if (!name.isEmpty())
    SaveToFile(name);
}

void THexEditorFm::aReadOnlyExecute() {
  // Toggles from the state of the data, not from the check mark, which the action has already
  // flipped by the time triggered arrives.
  SetViewOnly(!ViewOnly());
}

void THexEditorFm::UpdateStatus() {
  const THexEditData &d = FHexEditor->Data();
  if (d.DataSize() > 0)
    FStatusBar->SetPanelText(0,
                             QStringLiteral(" %1: %2").arg(d.CurrentRow()).arg(d.CurrentColumn()));
  else
    FStatusBar->SetPanelText(0, QString());
  FStatusBar->SetPanelText(
      1, d.Modified() ? GetMessageString(QStringLiteral("sModified"), QStringLiteral("Modified"))
                      : QString());
  QString mode;
  // The first condition that holds names the mode: an empty editor reads "(No Data)" even when it
  // is read-only, and read-only hides insert or overwrite.
  if (d.DataSize() == 0)
    mode = GetMessageString(QStringLiteral("sNoData"), QStringLiteral("(No Data)"));
  else if (d.ReadOnlyView())
    mode = GetMessageString(QStringLiteral("sReadOnly"), QStringLiteral("Read Only"));
  else if (d.InsertMode())
    mode = GetMessageString(QStringLiteral("sInsertMode2"), QStringLiteral("Insert"));
  else
    mode = GetMessageString(QStringLiteral("sOverWriteMode2"), QStringLiteral("Overwrite"));
  FStatusBar->SetPanelText(2, mode);
}

// Read-only mode blocks loading, undo and delete, which change the contents, but not saving, which
// needs only that there is data. The read-only action is left alone, so the mode can be switched
// off again.
void THexEditorFm::ActionListUpdate() {
  UpdateStatus();
  const THexEditData &d = FHexEditor->Data();
  FaSaveToFile->setEnabled(d.DataSize() > 0);
  FaUndo->setEnabled(!d.ReadOnlyView() && d.CanUndo());
  FaDelete->setEnabled(!d.ReadOnlyView() && d.SelCount() > 0);
  FaLoadFromFile->setEnabled(!d.ReadOnlyView());
}

void THexEditorFm::focusInEvent(QFocusEvent *event) {
  TLocalizedFrame::focusInEvent(event);
  UpdateStatus();
}

#pragma once
// The hexadecimal view of a value: the hex grid with its status bar
// (position, modified, mode) and its load, save, read-only, undo and delete
// actions. The host loads and takes the bytes through HexEditor().
#include "shell/LocFm.h"

#include <functional>

class QAction;
class QMenu;
class THexEditGrid;
class TStatusBar;

class THexEditorFm : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit THexEditorFm(QWidget *parent = nullptr);

  THexEditGrid *HexEditor() const { return FHexEditor; }
  TStatusBar *StatusBar() const { return FStatusBar; }
  QAction *aLoadFromFile() const { return FaLoadFromFile; }
  QAction *aSaveToFile() const { return FaSaveToFile; }
  QAction *aReadOnly() const { return FaReadOnly; }
  QAction *aUndo() const { return FaUndo; }
  QAction *aDelete() const { return FaDelete; }

  bool ViewOnly() const;
  void SetViewOnly(bool value);
  bool InsertMode() const;
  bool Modified() const;
  void SetModified(bool value);
  bool HasData() const;

  void LoadFromFile(const QString &fileName);
  void SaveToFile(const QString &fileName);
  void LoadFromBytes(const QByteArray &bytes);
  QByteArray Bytes() const;
  void Clear();
  void UpdateStatus();
  void ActionListUpdate();

  std::function<void()> OnChange;
  // File dialogs; replaceable by tests. An empty name cancels.
  std::function<QString()> AskOpenFileName;
  std::function<QString()> AskSaveFileName;

protected:
  void focusInEvent(QFocusEvent *event) override;

private:
  void aLoadFromFileExecute();
  void aSaveToFileExecute();
  void aReadOnlyExecute();

  THexEditGrid *FHexEditor;
  TStatusBar *FStatusBar;
  QMenu *FPopupMenu;
  QAction *FaLoadFromFile, *FaSaveToFile, *FaReadOnly, *FaUndo, *FaDelete;
};

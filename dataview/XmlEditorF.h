#pragma once
// The XML view of a value: the node tree of TXmlDecoder in an editable tree
// (Name, Unique, Attributes, Value), the attribute popup, node actions with
// the frame's own node clipboard, and the check error under the tree.
#include "dataview/core/XmlDecoder.h"
#include "shell/LocFm.h"

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TStatusBar;

class TXmlEditorFm : public TLocalizedFrame {
  Q_OBJECT
public:
  enum { colParamName = 0, colId = 1, colAttributes = 2, colValue = 3 };

  explicit TXmlEditorFm(QWidget *parent = nullptr);

  TXmlDecoder &Decoder() { return FDecoder; }
  QTreeWidget *tlXmlStructure() const { return FTree; }
  QPlainTextEdit *edErrors() const { return FErrors; }
  TStatusBar *StatusBar() const { return FStatusBar; }
  QAction *aAddNode() const { return FaAddNode; }
  QAction *aRemoveNode() const { return FaRemoveNode; }
  QAction *aCopyNode() const { return FaCopyNode; }
  QAction *aCutNode() const { return FaCutNode; }
  QAction *aPasteNode() const { return FaPasteNode; }
  QAction *aCopySource() const { return FaCopySource; }
  const QString &CopyBuffer() const { return FCopyBuffer; }

  // A value the tree cannot hold exactly is shown read-only, and saving
  // gives it back unchanged.
  void OpenXmlExecute(const QByteArray &bytes, bool utf16, TRootNodeRequirement requirement);
  QByteArray SaveXmlExecute(bool utf16) const;
  void SaveXmlToFile(const QString &fileName, bool utf16) const;
  void Clear();
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // Read-only, or a value the tree does not hold whole.
  bool Locked() const { return FReadOnly || !FDecoder.ReadWhole(); }
  // Ends an open cell edit of the tree.
  void EndEdit();

  // The node of a tree row and the row of a node.
  TXmlNode *NodeOf(QTreeWidgetItem *item) const;
  QTreeWidgetItem *ItemOf(const TXmlNode *node) const;
  void FocusNode(const TXmlNode *node);
  // The node a dragged node is over (marked in the tree), or null.
  TXmlNode *CurrentNode() const { return FCurrentNode; }
  void MarkDropTarget(const TXmlNode *node);

  void aAddNodeExecute();
  void aRemoveNodeExecute();
  void aCopyNodeExecute();
  void aCutNodeExecute();
  void aPasteNodeExecute();
  void aCopySourceExecute();
  void UpdateNodeActions();
  // The attribute popup on the focused node.
  void EditAttributes();

  std::function<void()> OnChange;
  // "Delete selected node?"; replaceable by tests.
  std::function<bool(const QString &question)> Confirm;
  // Errors of an action (a malformed node clipboard); replaceable by tests.
  std::function<void(const QString &message)> ShowError;
  // The attribute popup; replaceable by tests. False cancels.
  std::function<bool(QList<QPair<QString, QString>> &attributes)> ExecAttributes;

private:
  void Rebuild();
  void ShowReadOnly();
  void AddItems(QTreeWidgetItem *parent, TXmlNode *node);
  void ItemChanged(QTreeWidgetItem *item, int column);
  void CurrentChanged();
  bool ExecAttributePopup(QList<QPair<QString, QString>> &attributes);

  TXmlDecoder FDecoder;
  QTreeWidget *FTree;
  QPlainTextEdit *FErrors;
  TStatusBar *FStatusBar;
  QMenu *FPopupMenu;
  QAction *FaAddNode, *FaRemoveNode, *FaCopyNode, *FaCutNode, *FaPasteNode, *FaCopySource;
  QString FCopyBuffer;
  TXmlNode *FCurrentNode = nullptr;
  bool FModified = false;
  bool FReadOnly = false;
  bool FFilling = false;
};

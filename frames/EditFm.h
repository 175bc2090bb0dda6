#pragma once

// The SQL editor frame of every window that edits SQL against a registered
// database: completion from the metadata through the server kind, accepted
// items quoted and with their parentheses, explorer nodes dropped into the
// text, hyperlinks and favorites through the explorer's hooks of the data
// module, and the question before a very large file is loaded with all code
// features on.

#include "editor/BaseEditFrame.h"

#include <QList>
#include <QPointer>

class IExplorerTreeNode;
class QMenu;
class TEditorAutoCorrection;
class TExplorerObject;
class TSubstitution;

// The dictionary edits of the misprint commands (letter case as the
// settings compare words): whether a word is listed as a misprint of any
// substitution; taking it out of all of them (the number taken out); the
// substitution of that name, added when there is none.
bool IsListedMisprint(const TEditorAutoCorrection *Correction, const QString &Word);
int RemoveMisprint(TEditorAutoCorrection *Correction, const QString &Word);
TSubstitution *SubstitutionOf(TEditorAutoCorrection *Correction, const QString &Name);

// A file larger than this many bytes is offered to be opened without code
// features.
constexpr qint64 LargeScriptFileSize = 52428800;

// The image tag of completion entries of a static list: the object's image,
// 0 for the keyword image.
int StaticCompletionImage(int Image);

class TEditFrame : public TBaseEditFrame {
  Q_OBJECT
public:
  explicit TEditFrame(QWidget *Parent = nullptr);
  ~TEditFrame() override;

  // The editor reads strings as the database's sessions do from then on:
  // where their sql_mode has NO_BACKSLASH_ESCAPES, a backslash is a
  // character of its own (a window whose database connects later tells the
  // editor again).
  void SetDatabase(TManagerDatabase *Value) override;
  TEditorProperties *EditorProperties() const override;

  // Highlighting and all code features off.
  bool DisableLexer() const { return FDisableLexer; }
  void SetDisableLexer(bool Value);

  // Static completion entries with the image each shows (0: keyword).
  void AddStaticCompleteItem(const QString &Text, int Image);

  // The insertion of a dropped explorer node (what message 1048 does once
  // the drag has ended): a report gives its name, a favorite its SQL, a
  // file node loads its file as the whole text; several selected columns
  // of the tree list "tlAssistant" go in joined with ",". The text goes in
  // at the caret. Answers the text inserted.
  QString InsertExplorerObject(const TExplorerObject *Object, const QString &SourceName,
                               const QStringList &SelectedTexts);
  // The drop of a node: the caret moves to the position, the insertion
  // follows as a queued call after the drag.
  void DropExplorerNode(const TExplorerObject *Object, int Position, const QString &SourceName,
                        const QStringList &SelectedTexts);
  // Whether a node of that image, name and parent may be dropped here.
  bool AcceptsNode(int ImageIndex, const QString &Name, int ParentImage,
                   const QString &ParentName) const;

  // Before a file is loaded: asks about a file too large for code features.
  void CheckFileBeforeLoad(const QString &FileName) override;

  // The text accepting a completion entry puts in (tests call it with an
  // entry of the list).
  QString AcceptItem(const QString &Item, int Image);

  // Command 1022: the word under the caret becomes a substitution (and is
  // no misprint any more, when the user agrees).
  void AddWordToDictionary();
  // Command 1023: replaces the word under the caret by a text asked for and
  // records the word as a misprint of that text.
  void CorrectWordWith();

  // Fired with the frame when a pop-up opens or closes.
  TNotifyEvent OnEditorPopup;
  TNotifyEvent OnEditorCloseUp;
  // The new favorite's node and whether only the selection was stored.
  std::function<void(IExplorerTreeNode *Node, bool SelectionOnly)> OnSaveAsFavorite;
  // The name a new favorite is offered under; none: the favorite name template.
  std::function<QString()> OnFavoriteName;
  std::function<void(QObject *Sender, const QString &ObjectName, int LinkIndex)> OnDebuggerLink;

protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override;
  int CompletionImageIndex(int Index) const override;
  QString CompletionInfo(int Index) const override;
  QPixmap CompletionPicture(int ImageIndex) const override;
  void AddStaticCompletionItems(QStringList &Items, QStringList &Display) override;
  QString CompletionInsertText(const QString &Item, int Index) override;
  QStringList GetParamList() override;
  bool IsShortCutAction(QAction *) const override { return true; }
  bool ShowFindDialog() override;
  bool ShowReplaceDialog(QObject *Sender, const QString &Text, bool InSelection) override;
  bool IsCommandAllowed(int CommandID) override;
  bool OtherExtraCommand(int Command, void *Data) override;
  void DisableHighlitingIfNeed() override;
  void SaveAsFavorite() override;
  void PrepareComment(TEditComment &Comment) override;
  void BuildEditorMenu() override;
  void EditorMenuPopup() override;
  void AddMisprintToDictionary() override { AddWordToDictionary(); }
  void CorrectMisprintWith() override { CorrectWordWith(); }
  // The sub-menu captions follow the interface language.
  void AfterLocalize() override;
  // Nodes dragged from a tree list over the text are taken by AcceptsNode's
  // rules and dropped through DropExplorerNode; other drags (text from an
  // editor, files) go on to the editor control.
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // Completion rules of the member context (after a full stop); false when
  // none applied.
  // Qualifier: the name before Token's own full stop ("db" of "db.tbl."),
  // empty when there is none.
  bool MemberCompletion(const QString &Token, const QString &Qualifier, TStrings *List,
                        TStrings *Display);
  void GeneralCompletion(TStrings *List, TStrings *Display);
  // The identifier that ends at the position (quotes kept), and where it
  // starts.
  QString IdentifierBefore(int Pos, int *Start = nullptr) const;
  int ImageOfDisplay(const QString &Display) const;
  bool FindTextAtCursor() const;
  // Asks before a word listed as a misprint leaves the dictionary; false
  // when the user said No.
  bool ConfirmMisprintRemoval(const QString &Word);
  // Bookmarks, breakpoints and the execution point drawn with the menu
  // images.
  void SetGutterImages();
  void RefreshMenuCaptions();

  QMenu *FDebugSubMenu = nullptr;
  QAction *FBandSeparator = nullptr;

  bool FDisableLexer = false;
  QList<int> FStaticImages;
  QStringList FStaticItems;
  QStringList FLastDisplay;
};

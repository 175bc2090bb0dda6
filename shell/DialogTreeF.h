#pragma once

#include "shell/DialogF.h"

#include <QPointer>

class QLabel;
class TOkCancelFrame;
class TPageControl;
class TTabSheet;
class TTreeList;
class TTreeListNode;

// What the option search found: the page, the control (possibly inside a
// frame), a page of a nested page control and an item of the control.
struct TFoundOption {
  QString ControlName;
  int PageIndex = -1;
  QString FrameName;
  int NestedPageIndex = -1;
  QString NestedPageName;
  int GroupIndex = -1;
};

// A dialog with many pages: a tree of categories at the left, one page at a
// time at the right, the tree built from the pages' tags (ascending; the
// last digit shapes it: 1 children follow, 2 back up one level, k = 3..9
// back up k - 1 levels, 0 a sibling follows), and the option search as an
// extra page.
class TfmDialogTree : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmDialogTree(QWidget *owner = nullptr);
  ~TfmDialogTree() override;

  TTreeList *Categories() const { return FtlCategories; }
  TPageControl *Pages() const { return FpcPages; }
  TTabSheet *tsFindOption() const { return FtsFindOption; }
  TOkCancelFrame *OkCancel() const { return FfrmOkCancel; }
  QLabel *CaptionLabel() const { return FlaCaption; }
  // Adds a page for the tree (call before the dialog is created).
  TTabSheet *AddPage(const QString &caption, int tag, int imageIndex = -1,
                     const QString &name = QString());

  virtual void BuildCategoryTree();
  virtual int FindOptionImageIndex() const { return 489; }
  virtual int GetNodePageIndex(TTreeListNode *node) const;
  virtual QString GetPageCaption(int index) const;
  virtual bool Execute();
  bool Execute(int pageIndex);
  bool ExecuteEx(const TFoundOption &option);
  virtual bool ShowOptionsEx(const TFoundOption &option, const QString &name) = 0;
  virtual bool EnableFindOption() const { return false; }

  void FindCustomControl(const TFoundOption &option);
  void SelectPage(TTabSheet *page);
  // Focuses the node of a page (the top node for an unknown page).
  void SelectPageNode(int pageIndex);
  void tlCategoriesFocusedNodeChanged();
  QWidget *FindOptionFrame() const { return FFindOptionFrame; }

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void LocalizerLanguageChanged() override;
  void pcPagesPageChanging(TTabSheet *newPage, bool &allow);

private:
  void OrderTabStops();
  void FitTreeToItems();
  TTreeList *FtlCategories;
  TPageControl *FpcPages;
  TTabSheet *FtsFindOption;
  TOkCancelFrame *FfrmOkCancel;
  QLabel *FimCaption;
  QLabel *FlaCaption;
  QPointer<QWidget> FFindOptionFrame;
  int FTreeWidth = -1; // the tree's width before it is fitted to its items
};

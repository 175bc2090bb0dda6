#pragma once

// The data files of a tablespace and the undo files of a log-file group:
// a list of file names with their initial sizes. For a new object the rows
// are the user's draft and go into its CREATE; for an existing one each
// file added or dropped is committed at once.

#include "objecteditors/SubitemListFm.h"

class TMyBaseClusterFile;
class TMyBaseClusterFiles;
class TMyHostItem;
class TTreeListColumn;

class TBaseClusterFilesFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TBaseClusterFilesFrame(QWidget *parent = nullptr);

  TTreeListColumn *tlcDataFile() const { return FtlcDataFile; }
  TTreeListColumn *tlcInitialSize() const { return FtlcInitialSize; }
  bool EditMode() const { return FEditMode; }
  virtual void SetEditMode(bool value);

  void LoadFromObject(TMyBaseClusterFiles *files);
  // The files become the rows, in order.
  void SaveToObject(TMyBaseClusterFiles *files);
  // The row's size: -1 for DEFAULT.
  qint64 RowSize(int row) const;
  void AddRow(const QString &name, qint64 size);

  virtual int GetFileDialogHelpContext() const = 0;

  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  int GetAddImageIndex() const override { return 721; }
  int GetEditImageIndex() const override { return 722; }
  int GetDropImageIndex() const override { return 723; }
  TTreeListColumn *GetNameCol() const override { return FtlcDataFile; }
  // Export List: the data export wizard over the rows, named after the
  // owning tablespace or log-file group.
  void ExportMetadata() override;
  void UpdateItemActions() override;

  // A row of a new object's draft was added, edited or dropped (the
  // frame's OnChange also follows the focus).
  std::function<void(QObject *sender)> OnFilesChanged;

  // The text of a size cell: "DEFAULT" for -1.
  static QString SizeText(qint64 size);

protected:
  TMyHostItem *OwnerItem() const;
  // Commits the owning object; the list shows the server's files afterwards.
  void CommitOwner();

private:
  TMyBaseClusterFiles *FFiles = nullptr;
  bool FEditMode = false;
  TTreeListColumn *FtlcDataFile;
  TTreeListColumn *FtlcInitialSize;
};

// Undo files: never edited or dropped once the group exists.
class TLFGUndoFilesFrame : public TBaseClusterFilesFrame {
  Q_OBJECT
public:
  using TBaseClusterFilesFrame::TBaseClusterFilesFrame;
  int GetFileDialogHelpContext() const override { return 54112; }
  bool IsEditEnabled() const override;
  bool IsDropEnabled() const override;
};

// Data files: an existing tablespace drops one while another is left.
class TTableSpaceDataFilesFrame : public TBaseClusterFilesFrame {
  Q_OBJECT
public:
  using TBaseClusterFilesFrame::TBaseClusterFilesFrame;
  int GetFileDialogHelpContext() const override { return 54212; }
  bool IsEditEnabled() const override;
  bool IsDropEnabled() const override;
};

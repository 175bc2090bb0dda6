#pragma once

// The Partitions page: how a table is partitioned. In design mode (a new
// table) the kind, expressions, partitions and sub-partitions are edited
// here and written into the table object by SaveToTable. In edit mode (an
// existing table) the scheme is read-only and each partition added,
// edited, dropped or coalesced is committed at once.

#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/SubitemListFm.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TfmAddPart;
class TTreeListNode;

// The texts of the partitioning kinds in list order ("No partition" ...).
QString PartitionTypeText(TMyPartitionType type);
// The kind of a text of the list; mptNoPartition when it is none of them.
TMyPartitionType PartitionTypeOfText(const QString &text);
// The name of a design-mode sub-partition: "s", the partition and the
// position ("sp01").
QString DesignSubPartitionName(const QString &partition, int position);

class TPartitionsFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TPartitionsFrame(QWidget *parent = nullptr);

  QGroupBox *gbPatrOptions() const { return FgbPatrOptions; }
  QComboBox *cbPartitionType() const { return FcbPartitionType; }
  QLineEdit *edExpression() const { return FedExpression; }
  QWidget *paSubpartitioning() const { return FpaSubpartitioning; }
  QComboBox *cbSubpartitionType() const { return FcbSubpartitionType; }
  QLineEdit *edSubPartExpression() const { return FedSubPartExpression; }
  QAction *aCoalescePart() const { return FaCoalescePart; }
  QAction *aAddSub() const { return FaAddSub; }
  QAction *aEditSub() const { return FaEditSub; }
  QAction *aDropSub() const { return FaDropSub; }
  TTreeListColumn *tlcPartName() const { return FtlcPartName; }
  TTreeListColumn *tlcValue() const { return FtlcValue; }

  TMyPartitionType PartitionType() const;
  TMyPartitionType SubPartitionType() const;
  int SubPartsCount() const { return FSubPartsCount; }
  bool EditMode() const { return FEditMode; }
  TMyPartitions *Partitions() const { return FPartitions; }

  // Edit mode on an existing table for the rest of the page's life.
  void EditPartitions(TMyTable *table);
  // Design mode: writes the page into the new table's partitions.
  void SaveToTable(TMyTable *table);

  void cbPartitionTypeChange();
  void cbSubpartitionTypeChange();
  void UpdateActions();
  void AddSub();
  void EditSub();
  void DropSub();
  void Coalesce();

  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  void FillPopupMenu(TBarPopupMenu *popup, int category) override;
  bool IsAddEnabled() const override;
  bool IsEditEnabled() const override;
  bool IsDropEnabled() const override;
  int GetAddImageIndex() const override { return 417; }
  int GetEditImageIndex() const override { return 418; }
  int GetDropImageIndex() const override { return 419; }
  TTreeListColumn *GetNameCol() const override { return FtlcPartName; }
  int GetSubitemType() const override { return 159; }

  std::function<void(QObject *sender)> OnActionsChange;
  // The table editor's refresh, run after every commit of edit mode.
  std::function<void()> OnCommitted;

  // The dialog entries by kind: design mode (texts in and out), edit mode
  // (the collection a new partition goes into, or the edited partition).
  bool NewPartitionDesign(TMyPartitionType type, QString &name, QString &value, QString &comment);
  bool EditPartitionDesign(TMyPartitionType type, QString &name, QString &value, QString &comment);
  bool NewPartitionEdit(TMyPartitions *partitions, TMyPartitionType type);
  bool EditPartitionEdit(TMyPartition *partition, TMyPartitionType type);

private:
  void LoadFromPartitions();
  // The name and value columns as wide as their longest text.
  void FitColumns();
  // Commits the new or edited partition, or the table; the tree then shows
  // the server's state.
  void CommitObject(TMetaObject *object);
  TTreeListNode *FocusedPartitionNode() const;
  TMyPartition *PartitionOfNode(TTreeListNode *node) const;
  TfmAddPart *CreatePartDialog(TMyPartitionType type);
  bool RunDesignDialog(TMyPartitionType type, bool edit, QString &name, QString &value,
                       QString &comment);

  QGroupBox *FgbPatrOptions;
  QComboBox *FcbPartitionType;
  QLabel *FlaExpression;
  QLineEdit *FedExpression;
  QWidget *FpaSubpartitioning;
  QComboBox *FcbSubpartitionType;
  QLabel *FlaSubPartExpression;
  QLineEdit *FedSubPartExpression;
  QAction *FaCoalescePart;
  QAction *FaAddSub;
  QAction *FaEditSub;
  QAction *FaDropSub;
  TTreeListColumn *FtlcPartName;
  TTreeListColumn *FtlcValue;
  TTreeListColumn *FtlcComment;

  int FSubPartsCount = 0;
  QPointer<TMyPartitions> FPartitions;
  QPointer<TMyTable> FTable;
  bool FRefreshingControls = false;
  bool FEditMode = false;
};

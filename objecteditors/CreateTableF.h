#pragma once

// A new table: the create-table frame (properties, a grid of columns edited
// in place or through the column dialog, partitions, the DDL preview) that
// builds one CREATE TABLE, hosted by the new-table window and by the modal
// new-table dialog of the designer.

#include "frames/BaseDBDependToolF.h"
#include "shell/DialogF.h"
#include "shell/LocFm.h"

#include "platform/ui/TreeList.h"

class QLabel;
class QPlainTextEdit;
class TBarManager;
class TBarPopupMenu;
class TDDLFrame;
class TManagerDatabase;
class TMyDatabase;
class TMyField;
class TMyTable;
class TNavBarGroup;
class TOkCancelFrame;
class TPageControl;
class TPartitionsFrame;
class TTabSheet;
class TfrmTableProp;

// The key marks of the grid's rows: the row's place in the primary key, -1
// for an unmarked row.
namespace CreateTableRules {
// Marks an unmarked row as the next key column; unmarks a marked one and
// moves every later key column one place down. True when it became marked.
bool ToggleKeyMark(QList<int> &marks, int row);
// The number of the name "field<N>" the entry row proposes: the larger of
// the grid's row count and, for each other name "field<text>", the text read
// as a number (0 when it is none) plus one.
int ProposedFieldNumber(int rowCount, const QStringList &otherNames);
} // namespace CreateTableRules

// The grid: a tree list whose in-place edits go through OnEditing whatever
// started them, with a drop-down of types, spin boxes for sizes and a check
// box for Not Null, and Enter and Tab moving to the next cell.
class TCreateTableGrid : public TTreeList {
  Q_OBJECT
public:
  enum TColumn { colPrimary, colName, colType, colSize, colPrec, colNotNull, colDefault };
  explicit TCreateTableGrid(QWidget *parent = nullptr);

  void SetTypeKeywords(const QStringList &keywords) { FTypeKeywords = keywords; }
  QStringList TypeKeywords() const { return FTypeKeywords; }
  // The cell after the focused one for Enter (nothing after the last row)
  // and for Tab (round to the first row after the last).
  void FocusNextCell(bool wrap);
  // Ends an in-place edit, keeping what was typed.
  void CloseEditor();
  bool IsEditing() const { return state() == EditingState; }

protected:
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool focusNextPrevChild(bool next) override;

private:
  QStringList FTypeKeywords;
};

class TCreateTableFm : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TCreateTableFm(QWidget *parent = nullptr);
  ~TCreateTableFm() override;

  TPageControl *pcTableInfo() const { return FpcTableInfo; }
  TTabSheet *tsTable() const { return FtsTable; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsPartitions() const { return FtsPartitions; }
  TTabSheet *tsDDL() const { return FtsDDL; }
  TfrmTableProp *frmTableProp() const { return FfrmTableProp; }
  QPlainTextEdit *mmDesc() const { return FmmDesc; }
  TCreateTableGrid *tlField() const { return FtlField; }
  TPartitionsFrame *frmPartitions() const { return FfrmPartitions; }
  TDDLFrame *frmTableDDL() const { return FfrmTableDDL; }
  QAction *aInsertField() const { return FaInsertField; }
  QAction *aEditField() const { return FaEditField; }
  QAction *aDeleteField() const { return FaDeleteField; }
  QAction *aMoveUp() const { return FaMoveUp; }
  QAction *aMoveDown() const { return FaMoveDown; }

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  TBarManager *BarManager() const { return FBarManager; }
  void SetBarManager(TBarManager *manager);
  // A name and at least one column row.
  bool IsCompileEnable() const;
  int ColCount() const;
  QString TableName() const;
  bool IsTemporaryTable() const;
  // The rows standing for columns (all but the entry row).
  int ColumnRowCount() const;
  bool IsColumnRow(TTreeListNode *node) const;
  // The row's place in the primary key, -1 when it is not marked.
  int KeyMark(TTreeListNode *node) const;
  TMyField *RowField(TTreeListNode *node) const;

  void NewTable(const QString &name);
  // Creates the table on the server; false when it could not be built or
  // the server refused it (the error was shown, nothing typed is lost).
  bool Compile();
  bool CheckFields();
  void LoadColumnWidth(const QList<int> &widths);
  void SaveColumnWidth(QList<int> &widths) const;
  // A new table object in the database's tables from the pages, or none
  // when it cannot be built; the caller frees it unless it is committed.
  TMyTable *BuildTable();

  // --- commands
  void InsertField();
  void EditField();
  void DeleteField();
  void MoveUp();
  void MoveDown();
  void ToggleKeyMark(TTreeListNode *node);
  void UpdateActions();
  void pcTableInfoChange();

  std::function<void(QObject *sender)> OnActionsChange;
  std::function<void(QObject *sender)> OnPageChange;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TTreeListNode *AddEntryRow();
  void tlFieldEditing(TTreeListNode *node, int column, bool &allow);
  void tlFieldEdited(TTreeListNode *node, int column, const QString &text, bool &accept);
  void CompleteEntryRow(TTreeListNode *node, int editedColumn);
  void FillRowFromField(TTreeListNode *node, const TMyField *field);
  void WriteRowIntoField(TTreeListNode *node);
  void SetKeyMarks(const QList<int> &marks);
  QList<int> KeyMarks() const;
  void TablePropChanged();
  const class IMySqlSupportedFeatures &Features() const;

  TMyDatabase *FDatabase = nullptr;
  TBarManager *FBarManager = nullptr;
  TBarPopupMenu *FPopupMenu = nullptr;
  TPageControl *FpcTableInfo;
  TTabSheet *FtsTable, *FtsFields, *FtsPartitions, *FtsDDL;
  TfrmTableProp *FfrmTableProp;
  QLabel *FlaDesc;
  QPlainTextEdit *FmmDesc;
  TCreateTableGrid *FtlField;
  TPartitionsFrame *FfrmPartitions;
  TDDLFrame *FfrmTableDDL;
  QAction *FaInsertField, *FaEditField, *FaDeleteField, *FaMoveUp, *FaMoveDown, *FaCopyFromTable;
  QList<int> FColumnPlaces;
};

// The non-modal new-table window.
class TfmCreateTbl : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmCreateTbl(QWidget *owner = nullptr);

  TCreateTableFm *CreateTableFm() const { return FCreateTableFm; }
  TNavBarGroup *ngFields() const { return FngFields; }
  TNavBarGroup *ngParts() const { return FngParts; }
  TNavBarGroup *ngSubParts() const { return FngSubParts; }
  bool IsCompiled() const { return FIsCompiled; }

  void NewTable(const QString &name, bool showEditor);
  int ObjectType() const override { return 21; }
  QString ObjectName() const override;
  QString WindowBarButtonCaption() const override;
  QString GetLocalizationName() const override { return QStringLiteral("fmCreateTbl"); }
  QString GetSettingsKey() const override;
  QString GetSettingsSection(int) const override { return QStringLiteral("CreateTable"); }
  QString GetBarsKey() const override;
  bool GetIsObjectChanged() const override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void ShowSQLHelp() override;
  bool Compile() override;
  bool CloseQuery() override;
  void FormatCaption() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  // Checks and creates the table, adds it to the explorer and opens the
  // table editor when asked; false when nothing was created.
  bool CreateTable();
  // The Compile action: creates the table and closes the window.
  void CompileTable();

private:
  void UpdateGroups();
  QString ColumnWidthsKey() const;

  TCreateTableFm *FCreateTableFm;
  TNavBarGroup *FngFields, *FngParts, *FngSubParts;
  bool FShowEditor = false;
  bool FIsCompiled = false;
};

// The modal new-table dialog of the designer.
class TfmCreateTableM : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmCreateTableM(QWidget *owner = nullptr);

  TCreateTableFm *CreateTableFm() const { return FCreateTableFm; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  void SetHelpContext() override { AssignHelpContext(5480); }
  // The OK path; false keeps the dialog open.
  bool ApplyOk();

protected:
  void done(int result) override;

private:
  TCreateTableFm *FCreateTableFm;
  TOkCancelFrame *FfrmOkCancel;
  TBarManager *FBm;
  TMyDatabase *FDatabase = nullptr;
};

// The unique new name of the table template among the database's tables.
QString NewTableName(TMyDatabase *database);
// Opens the new-table window (the table editor follows the creation when
// showEditor); none without a MySQL database.
TfmCreateTbl *NewTableEditor(TManagerDatabase *database, bool showEditor);
// The modal dialog; true on OK with the created table's name in tableName
// (which, when given, is also the proposed name).
bool ShowCreateTableDialog(TManagerDatabase *database, QString &tableName);

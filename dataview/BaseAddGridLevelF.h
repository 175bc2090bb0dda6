#pragma once

// The wizard that adds a detail level to a data frame's grid: the master
// level, rows from a table or a query, the links between master and detail
// columns, the query's form bound to the master row, and the level's
// caption and kind. Server-independent: a server's subclass lists tables,
// foreign keys and a query's columns, and tests the bound query.

#include "dataview/GridRules.h"
#include "shell/WizardF.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TAdvancedImageComboBox;
class TDataGrid;
class TEditFrame;
class TManagerDatabase;
class TTabSheet;

class TfmBaseAddGridLevel : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmBaseAddGridLevel(QWidget *owner = nullptr);

  TManagerDatabase *Database() const { return FDatabase; }
  virtual void SetDatabase(TManagerDatabase *Value);
  void SetLevels(TLevelInfoColl *Value) { FLevels = Value; }
  // Lists the grid's levels with the current one chosen.
  void FillLevelTree(TDataGrid *Grid, TDataGridLevel *Current);
  TDataGridLevel *MasterLevel() const;
  // The definition of the level the user built.
  void GetProps(TDataGridLevel *&Master, QString &Caption, bool &TableView, QString &DetailFields,
                QString &MasterFields, QString &SqlPar, QString &Sql, QString &TableName) const;

  // --- parts
  TTabSheet *tsTable() const { return FtsTable; }
  TTabSheet *tsQuery() const { return FtsQuery; }
  TTabSheet *tsBindFields() const { return FtsBindFields; }
  TTabSheet *tsParQuery() const { return FtsParQuery; }
  QTreeWidget *tlLevels() const { return FtlLevels; }
  QRadioButton *rbSourceTable() const { return FrbSourceTable; }
  QRadioButton *rbSourceQuery() const { return FrbSourceQuery; }
  TAdvancedImageComboBox *cbDetailTable3() const { return FcbDetailTable3; }
  QCheckBox *chByForeignKeys() const { return FchByForeignKeys; }
  TEditFrame *frmEdit() const { return FfrmEdit; }
  TEditFrame *frmEdit2() const { return FfrmEdit2; }
  QPushButton *buQueryBuilder() const { return FbuQueryBuilder; }
  // The text of the query page.
  QString QueryText() const;
  void SetQueryText(const QString &Text);
  QListWidget *tlMasterFields() const { return FtlMasterFields; }
  QListWidget *tlDetailFields() const { return FtlDetailFields; }
  QListWidget *tlLinks() const { return FtlLinks; }
  QPushButton *buAdd() const { return FbuAdd; }
  QPushButton *buRemove() const { return FbuRemove; }
  QPushButton *buFromFK() const { return FbuFromFK; }
  QMenu *pmForeignKeys() const { return FpmForeignKeys; }
  QLineEdit *edLevelCapt() const { return FedLevelCapt; }
  QRadioButton *rbTableView() const { return FrbTableView; }
  QRadioButton *rbCardView() const { return FrbCardView; }

  // --- links: "master = detail"
  void AddLink(const QString &Master, const QString &Detail);
  QList<QPair<QString, QString>> Links() const;
  void buAddClick();
  void buRemoveClick();

  // --- what the server's subclass supplies
  virtual QString GetParamPrefix() const { return QString(); }
  virtual void SelectForeignKey(const QString &Name) = 0;
  virtual void FillTables() = 0;
  virtual void FillQueryFields(const QString &SQL) = 0;
  virtual void FillForeignKeys(const QString &MasterTable, const QString &DetailTable) = 0;
  virtual void TestParamQuery(const QString &SQL) = 0;
  // A name as the server's identifier.
  virtual QString QuoteName(const QString &Name) const { return Name; }
  // Whether the database has a table of that name.
  virtual bool HasTable(const QString &Name) const = 0;
  virtual QString ParamName(const QString &MasterColumn) const {
    return GetParamPrefix() + MasterColumn;
  }

  void RefreshTables();
  QString GetDetailTableName() const;
  void SetDetailTableName(const QString &Value);
  void FillMasterFields();
  void BuildTableQueries(const QString &Table, QString &Query, QString &ParQuery) const;
  // The WHERE part the bound query gets proposed.
  QString WhereProposal() const;
  void AddForeignKeyItem(const QString &Name);
  void FillForeignKeyMenu();

protected:
  void FormCreate() override;
  void UpdateButtons() override;
  void aReadyExecute() override;
  void pcWizardPageChanging(TTabSheet *NewPage, bool &Allow);
  void rgSourcePropertiesChange();
  QString MasterTableName() const;

private:
  TManagerDatabase *FDatabase = nullptr;
  TLevelInfoColl *FLevels = nullptr;
  TTabSheet *FtsTable;
  TTabSheet *FtsQuery;
  TTabSheet *FtsBindFields;
  TTabSheet *FtsParQuery;
  QTreeWidget *FtlLevels;
  QRadioButton *FrbSourceTable;
  QRadioButton *FrbSourceQuery;
  TAdvancedImageComboBox *FcbDetailTable3;
  QCheckBox *FchByForeignKeys;
  TEditFrame *FfrmEdit;
  TEditFrame *FfrmEdit2;
  QPushButton *FbuQueryBuilder;
  QListWidget *FtlMasterFields;
  QListWidget *FtlDetailFields;
  QListWidget *FtlLinks;
  QPushButton *FbuAdd;
  QPushButton *FbuRemove;
  QPushButton *FbuFromFK;
  QMenu *FpmForeignKeys;
  QLineEdit *FedLevelCapt;
  QRadioButton *FrbTableView;
  QRadioButton *FrbCardView;
};

// Runs the wizard the factory makes; true on Finish, with the level's
// definition. The wizard is freed in every case.
bool ExecuteAddGridLevel(TfmBaseAddGridLevel *Wizard, TManagerDatabase *Database, TDataGrid *Grid,
                         TDataGridLevel *&MasterLevel, TLevelInfoColl *Levels, QString &Caption,
                         bool &TableView, QString &DetailFields, QString &MasterFields,
                         QString &SqlPar, QString &Sql, QString &TableName);

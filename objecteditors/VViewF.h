#pragma once

// The editor of a view: its name, algorithm, definer, SQL security and
// SELECT text on the edit page, its columns (read-only) on the fields page
// and its rows on the data page.

#include "objecteditors/DBDependObjF.h"

class TStatusBar;
class QAction;
class QComboBox;
class QLineEdit;
class TDefinerComboBox;
class TEditFrame;
class TFieldsFrame;
class TNavBarItem;
class TTabSheet;

class TfmViewView : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmViewView(QWidget *owner = nullptr);

  QLineEdit *edView() const { return FedView; }
  QComboBox *cbAlgType() const { return FcbAlgType; }
  QWidget *paDefiner() const { return FpaDefiner; }
  TDefinerComboBox *cbDefiner() const { return FcbDefiner; }
  QComboBox *cbSQLSecurity() const { return FcbSQLSecurity; }
  TEditFrame *EditFm() const { return FEditFm; }
  TStatusBar *stEditor() const { return FstEditor; }
  TTabSheet *tsFields() const { return FtsFields; }
  TFieldsFrame *FieldsFm() const { return FFieldsFm; }
  QAction *aQueryBuilder() const { return FaQueryBuilder; }

  int ObjectType() const override { return 30; }
  QString GetLocalizationName() const override { return QStringLiteral("fmViewView"); }
  QString GetBarsKey() const override;
  void ShowSQLHelp() override;
  QString FirstControlName() const override { return QStringLiteral("edView"); }
  bool HasDataPage() const override { return true; }
  bool HasDDLPage() const override { return IsEditMode(); }
  bool IsExtraAction(QAction *action) const override { return action == FaQueryBuilder; }
  TMetaObject *FindObjectByName(const QString &displayName) override;
  TMetaObject *CreateNewObject() override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  void RefreshData(const QString &sql, bool raiseOnError) override;
  void OnDataExecuted(bool cancelled, const QString &error) override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetIsEditMode(bool value) override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  // A new view; a SELECT text replaces the default one.
  void NewView(const QString &viewName, const QString &sql, TManagerDatabase *database);

protected:
  void FormCreate() override;

private:
  // On the fields page the Object group holds the column list's commands.
  void FillObjectNavBarGroup();
  // The data page of a view that cannot be updated is read-only.
  void FollowUpdatable();
  // The query of the SELECT text in the modal query builder; what stands
  // before its first SELECT stays.
  void aQueryBuilderExecute();

  QLineEdit *FedView;
  QComboBox *FcbAlgType;
  QWidget *FpaDefiner;
  TDefinerComboBox *FcbDefiner;
  QComboBox *FcbSQLSecurity;
  TEditFrame *FEditFm;
  TStatusBar *FstEditor;
  TTabSheet *FtsFields;
  TFieldsFrame *FFieldsFm = nullptr;
  TNavBarItem *FnbiCopyList = nullptr;
  TNavBarItem *FnbiExportList = nullptr;
  QAction *FaQueryBuilder;
};

bool ShowViewEditor(const QString &name, TManagerDatabase *database);
// A new view, with the SELECT text of the query builder or the designer (or
// the default text without one).
TfmViewView *NewViewEditor(TManagerDatabase *database, const QString &sql = QString());

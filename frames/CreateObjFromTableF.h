#pragma once

// The base of the dialogs that derive objects (a view, procedures) from
// the columns of one table: the columns with check boxes, at least one of
// them always checked, the texts regenerated whenever the choice changes,
// the object created on OK and the explorer refreshed afterwards. The texts
// themselves come from a server kind's subclasses; the MySQL class factory
// makes none, so the show routines answer false there.

#include "platform/rtl/SysUtils.h"
#include "shell/DialogTreeF.h"

#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditFrame;
class TManagerDatabase;
class TMetaItemsCollection;
class TMetaNamedItem;
class TMetaObject;
class TTabSheet;

// An error at a place of a generated text (line and column from 1).
class EDerivedTextError : public Exception {
public:
  EDerivedTextError(const QString &Message, int Line, int Col)
      : Exception(Message), FLine(Line), FCol(Col) {}
  int Line() const { return FLine; }
  int Col() const { return FCol; }

private:
  int FLine, FCol;
};

// The place an error names in the generated text: its own, or the line of
// a server's "... at line N" (column 1); false when it names none.
bool DerivedTextErrorPos(const Exception &Error, int &Line, int &Col);

// The modes of SetFieldsChecked.
enum TFieldsCheckMode { fcmSelectAll, fcmUnselectAll, fcmInvert };

class TfmObjFromTable : public TfmDialogTree {
  Q_OBJECT
public:
  explicit TfmObjFromTable(QWidget *Owner = nullptr);

  TManagerDatabase *Database() const { return FDatabase; }
  virtual void SetDatabase(TManagerDatabase *Value);
  QString TableName() const { return FTableName; }
  virtual void SetTableName(const QString &Value);
  TMetaObject *Table() const { return FTable; }
  void SetTable(TMetaObject *Value) { FTable = Value; }
  bool Loaded() const { return FLoaded; }

  TTabSheet *tsOptions() const { return FtsOptions; }
  QWidget *paOptions() const { return FpaOptions; }
  QCheckBox *chGrants() const { return FchGrants; }
  QPushButton *buObjTemplates() const { return FbuObjTemplates; }
  QAction *aSelectAll() const { return FaSelectAll; }
  QAction *aUnselectAll() const { return FaUnselectAll; }
  QAction *aInvertSelection() const { return FaInvertSelection; }
  QMenu *FieldsMenu() const { return FFieldsMenu; }

  // The dialogs take no part in the option search.
  bool ShowOptionsEx(const TFoundOption &, const QString &) override { return false; }

  // A column list: check box, "Name" and "Type", one root node per column;
  // the last checked column cannot be unchecked.
  QTreeWidget *NewFieldList(QWidget *Parent, const QString &Name);
  // Over every node of the list: 0 checks all, 1 leaves only the focused
  // node checked, 2 inverts all but keeps the focused node checked.
  static void CheckFields(QTreeWidget *List, TFieldsCheckMode Mode);
  // A name edit that turns what is typed into upper case.
  static void MakeUpperCase(QLineEdit *Edit);
  // The names of the checked nodes in list order.
  static QStringList CheckedNames(const QTreeWidget *List);

protected:
  virtual QMenu *CreateFieldsPopupMenu();
  // Runs after every OK attempt, successful or not.
  virtual void AfterCreateDerived() {}
  virtual bool CreateDerivedObject(TMetaNamedItem *) { return false; }
  virtual TMetaItemsCollection *GetDerivedCollection() { return nullptr; }
  // The table's columns when it is a generic table; none otherwise.
  virtual TMetaItemsCollection *GetFieldCollection();
  virtual QString GetDerivedKindName() { return QString(); }
  virtual TEditFrame *GetCurrentEditFrame() = 0;
  virtual TTabSheet *GetCurrentPage() = 0;
  virtual TMetaNamedItem *NewDerivedObject();
  QTreeWidgetItem *AddFieldNode(QTreeWidget *List, TMetaNamedItem *Field, bool Checked,
                                int StateIndex);
  virtual void SetFieldsChecked(TFieldsCheckMode Mode) = 0;
  virtual void LoadFields();
  virtual void AddField(TMetaNamedItem *Field, int LastIndex) = 0;
  virtual void GenerateTexts() = 0;
  // A column list's check changed (the list given).
  virtual void FieldsChanged(QTreeWidget *List) {}
  virtual QString GetFieldName(TMetaNamedItem *Field);
  virtual QString GetFieldType(TMetaNamedItem *Field);

  void FormCreate() override;
  void FormShow() override;
  void done(int Result) override;

  bool FLoaded = false;

private:
  bool CreateOnOk();

  TManagerDatabase *FDatabase = nullptr;
  QString FTableName;
  QPointer<TMetaObject> FTable;
  TTabSheet *FtsOptions;
  QWidget *FpaOptions;
  QCheckBox *FchGrants;
  QPushButton *FbuObjTemplates;
  QAction *FaSelectAll;
  QAction *FaUnselectAll;
  QAction *FaInvertSelection;
  QMenu *FFieldsMenu = nullptr;
};

// Runs the object templates dialog, true when it was accepted; set by the
// options library. Without it the dialogs show no templates button.
std::function<bool()> &ObjectTemplatesDialog();

// The dialogs through the class factory; false when it makes none (MySQL)
// or the dialog was cancelled.
bool ShowViewFromTableDialog(TManagerDatabase *Database, const QString &TableName);
bool ShowProcsFromTableDialog(TManagerDatabase *Database, const QString &TableName);

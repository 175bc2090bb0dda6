#pragma once

// The editor window of one trigger of a table: its name and table, its
// timing and event, its definer and its body. A new trigger's name follows
// the table, timing and event until the user types one.

#include "objecteditors/DBDependSubObjF.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TEditFrame;
class TStatusBar;

class TfmTriggerView : public TfmDBDependSubObj {
  Q_OBJECT
public:
  explicit TfmTriggerView(QWidget *owner = nullptr);

  QLabel *laDefiner() const { return FlaDefiner; }
  QComboBox *cbDefiner() const { return FcbDefiner; }
  // The items: 0 Before, 1 After.
  QButtonGroup *rgType() const { return FrgType; }
  // The items: 0 Insert, 1 Update, 2 Delete.
  QButtonGroup *rgOnEvent() const { return FrgOnEvent; }
  TEditFrame *DefinitionFm() const { return FDefinitionFm; }
  TStatusBar *stEditor() const { return FstEditor; }

  int ObjectType() const override { return 39; }
  QString GetLocalizationName() const override { return QStringLiteral("fmTriggerView"); }
  QString GetBarsKey() const override;
  void ShowSQLHelp() override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  TMetaObject *FindObjectByName(const QString &displayName) override;
  TMetaObject *CreateNewObject() override;
  bool Compile() override;
  void MarkApplyError(const QString &message, const QString &statement) override;

  // The definer list: CURRENT_USER and the server's accounts.
  void cbDefinerPropertiesInitPopup();

protected:
  void FormCreate() override;
  void GenerateName() override;

private:
  void TimingOrEventChanged();
  // After a failed apply of an existing trigger: creates it again from its
  // text before the apply, but only when it is gone from the server.
  void RestoreTrigger();

  QLabel *FlaDefiner;
  QComboBox *FcbDefiner;
  QGroupBox *FgbType;
  QButtonGroup *FrgType;
  QGroupBox *FgbOnEvent;
  QButtonGroup *FrgOnEvent;
  QLabel *FlaDefinition;
  TEditFrame *FDefinitionFm;
  // The body text the last apply sent.
  QString FApplyBodyText;
  TStatusBar *FstEditor;
  // The trigger's CREATE text and name just before the fields were applied.
  QString FBackDef;
  QString FBackName;
};

// Opens the editor of the table's trigger, or brings its open one to the
// front; none without a database or when the database has no such trigger.
TfmTriggerView *ShowTriggerEditor(const QString &tableName, const QString &triggerName,
                                  TManagerDatabase *database);
// The same by the trigger's display name ("name on table").
TfmTriggerView *ShowTriggerEditorByDisplayName(const QString &displayName,
                                               TManagerDatabase *database);
// A new trigger of the table, named from the trigger name template.
TfmTriggerView *NewTriggerEditor(const QString &tableName, TManagerDatabase *database);

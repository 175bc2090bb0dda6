/*
 * Carries one trigger between the editor's widgets and a TMyTrigger, and finds or opens the window
 * for it. The button ids of the two radio groups encode timing and event, so loading, applying and
 * naming all depend on the order of their items. ApplyFieldsToObject first keeps the trigger's old
 * text and name in FBackDef and FBackName, and the body as typed in FApplyBodyText. When Compile
 * fails, RestoreTrigger reads the first two to bring back a trigger that is gone from the server,
 * while MarkApplyError uses the third.
 */
#include "objecteditors/TriggerF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyServer.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/TablePartRoutines.h"
#include "objecteditors/RoutineDebugAction.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/StatusBar.h"
#include "shell/WinManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int TriggerImage = 60;

// Each button's id is its position in items, and the callers' id comparisons rely on that. items
// must hold at least one text, because button 0 starts out checked. The box is parent to the
// group, the layout and the buttons, and so deletes them.
QButtonGroup *RadioGroup(QGroupBox *box, const QStringList &items) {
  auto *group = new QButtonGroup(box);
  auto *layout = new QHBoxLayout(box);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], box);
    group->addButton(button, i);
    layout->addWidget(button);
  }
  group->button(0)->setChecked(true);
  return group;
}

// Checks a button without the group's idToggled signal. Otherwise loading a trigger would run
// TimingOrEventChanged, which marks the object as changed and asks for a new name. The group still
// unchecks its other button, and an id it does not have changes nothing.
void Check(QButtonGroup *group, int id) {
  const QSignalBlocker blocker(group);
  if (QAbstractButton *button = group->button(id))
    button->setChecked(true);
}

} // namespace

TfmTriggerView::TfmTriggerView(QWidget *owner) : TfmDBDependSubObj(owner) {
  setObjectName(QStringLiteral("fmTriggerView"));
  setWindowTitle(QStringLiteral("Trigger"));
  AssignHelpContext(5473);
  // The rows are appended to the form layout that paProps already has, so they follow whatever
  // rows are in it.
  auto *form = qobject_cast<QFormLayout *>(paProps()->layout());
  auto *definer = new TPopupComboBox(paProps());
  definer->setObjectName(QStringLiteral("cbDefiner"));
  definer->setEditable(true);
  // The accounts are fetched when the list is about to drop down; at this point the window has no
  // database to ask.
  definer->OnInitPopup = [this] { cbDefinerPropertiesInitPopup(); };
  FcbDefiner = definer;
  FlaDefiner = new QLabel(QStringLiteral("Definer"), paProps());
  FlaDefiner->setObjectName(QStringLiteral("laDefiner"));
  FlaDefiner->setBuddy(FcbDefiner);
  form->addRow(FlaDefiner, FcbDefiner);

  auto *radios = new QHBoxLayout;
  FgbType = new QGroupBox(QStringLiteral(" Type "), paProps());
  FgbType->setObjectName(QStringLiteral("rgType"));
  FrgType = RadioGroup(FgbType, {QStringLiteral("Before"), QStringLiteral("After")});
  FgbOnEvent = new QGroupBox(QStringLiteral(" On event "), paProps());
  FgbOnEvent->setObjectName(QStringLiteral("rgOnEvent"));
  FrgOnEvent = RadioGroup(
      FgbOnEvent, {QStringLiteral("Insert"), QStringLiteral("Update"), QStringLiteral("Delete")});
  radios->addWidget(FgbType, 2);
  radios->addWidget(FgbOnEvent, 3);
  form->addRow(radios);

  auto *paDefinition = new QWidget(paEdit());
  paDefinition->setObjectName(QStringLiteral("paDefinition"));
  auto *definition = new QVBoxLayout(paDefinition);
  definition->setContentsMargins(0, 0, 0, 0);
  FlaDefinition = new QLabel(QStringLiteral("  &Definition"), paDefinition);
  FlaDefinition->setObjectName(QStringLiteral("laDefinition"));
  FDefinitionFm = CreateFrame<TEditFrame>(paDefinition);
  FDefinitionFm->setObjectName(QStringLiteral("DefinitionFm"));
  FlaDefinition->setBuddy(FDefinitionFm);
  FstEditor = new TStatusBar(paDefinition);
  FstEditor->setObjectName(QStringLiteral("stEditor"));
  definition->addWidget(FlaDefinition);
  definition->addWidget(FDefinitionFm, 1);
  definition->addWidget(FstEditor);
  paEdit()->layout()->addWidget(paDefinition);
  qobject_cast<QBoxLayout *>(paEdit()->layout())->setStretchFactor(paDefinition, 1);

  // Switching a radio button toggles two ids, the one going off and the one coming on. Testing
  // checked leaves one call per switch. RadioGroup checked its first button before this connection
  // existed, so building the window reports no change.
  connect(FrgType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked)
      TimingOrEventChanged();
  });
  connect(FrgOnEvent, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked)
      TimingOrEventChanged();
  });
  connect(FcbDefiner, &QComboBox::currentTextChanged, this, [this] { ObjectPropertyChanged(); });
  AddRoutineDebugAction(this);
}

void TfmTriggerView::FormCreate() {
  TfmDBDependSubObj::FormCreate();
  FDefinitionFm->OnChange = [this](QObject *) { ObjectPropertyChanged(); };
  FDefinitionFm->SetStatus(FstEditor);
}

QString TfmTriggerView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\Triggers") : QString();
}

// The topic is looked up by its page and not by a fixed index, so the topic list may be reordered.
// Without a matching page nothing opens.
void TfmTriggerView::ShowSQLHelp() {
  for (int i = 0; i < SqlReferenceTopicCount(); ++i)
    if (GetSqlReferencePage(i) == QLatin1String("sql-syntax.html#create-trigger")) {
      ShowSqlReferenceTopic(i);
      return;
    }
}

void TfmTriggerView::SetManagerDatabase(TManagerDatabase *database) {
  TfmDBDependSubObj::SetManagerDatabase(database);
  FDefinitionFm->SetDatabase(database);
  // Label and combo box are separate widgets, so both have to be switched. Hiding them does not
  // clear the text: ApplyFieldsToObject passes the definer on whether or not it is visible.
  const bool definer = TablePartFeatures(Database()).IsTriggerDefinerSupported();
  FcbDefiner->setVisible(definer);
  FlaDefiner->setVisible(definer);
}

void TfmTriggerView::TimingOrEventChanged() {
  ObjectPropertyChanged();
  GenerateNewName();
}

// The event goes in as its button id and the timing as a flag that is true for After: an After
// Update trigger passes 1 and true. Without a database the name is formed with no trigger list.
void TfmTriggerView::GenerateName() {
  TMyDatabase *db = Database();
  QString name;
  FormatTriggerName(cbTableName()->currentText(), FrgOnEvent->checkedId(),
                    FrgType->checkedId() == 1, name, db ? db->TriggerList() : nullptr);
  edName()->setText(name);
}

void TfmTriggerView::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmDBDependSubObj::NewObject(objectNameTemplate, database);
  GenerateNewName();
  FDefinitionFm->SetText(QStringLiteral("BEGIN\r\n\r\nEND"));
  FDefinitionFm->SetModified(false); // the template is no edit of the user's
  FcbDefiner->setCurrentText(QStringLiteral("CURRENT_USER"));
  // This has to stay last: the name, body and definer set above can report a change, and a new
  // window should not start out as edited.
  SetIsObjectChanged(false);
}

// The base class fills its own fields first. An object that is no TMyTrigger leaves the trigger's
// fields as they were.
void TfmTriggerView::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependSubObj::LoadObjectToFields(object);
  auto *trigger = qobject_cast<TMyTrigger *>(object);
  if (!trigger)
    return;
  Check(FrgType, trigger->TrigType() == TMyTriggerType::myttAfter ? 1 : 0);
  // Must mirror the mapping in ApplyFieldsToObject: 0 is Insert, 1 is Update, and whatever else
  // arrives shows as Delete.
  Check(FrgOnEvent, trigger->Event() == myteInsert ? 0 : trigger->Event() == myteUpdate ? 1 : 2);
  // an unchanged body keeps the editor's caret and undo history
  if (FDefinitionFm->Text() != trigger->Body())
    FDefinitionFm->SetText(trigger->Body());
  // Without the blocker, setting the loaded definer would count as an edit through
  // currentTextChanged.
  const QSignalBlocker blocker(FcbDefiner);
  FcbDefiner->setCurrentText(trigger->Definer());
}

bool TfmTriggerView::ApplyFieldsToObject(TMetaObject *object) {
  auto *trigger = qobject_cast<TMyTrigger *>(object);
  if (!trigger)
    return false;
  // Both are read before the base class and the setters below alter the object, as afterwards they
  // would describe the new trigger. For a new trigger they stay empty, which RestoreTrigger takes
  // as nothing to restore.
  FBackDef = trigger->IsNew() ? QString() : trigger->DefinitionInRunOrder();
  FBackName = trigger->IsNew() ? QString() : trigger->Name();
  if (!TfmDBDependSubObj::ApplyFieldsToObject(object))
    return false;
  // checkedId is -1 when no button is checked, so the comparison with 0 makes that case Before.
  trigger->SetTrigType(FrgType->checkedId() > 0 ? TMyTriggerType::myttAfter
                                                : TMyTriggerType::myttBefore);
  const int event = FrgOnEvent->checkedId();
  trigger->SetEvent(event == 0 ? myteInsert : event == 1 ? myteUpdate : myteDelete);
  // Line ends and semicolons at the end are cut from the object's body, so "END;\r\n" becomes
  // "END". FApplyBodyText keeps the uncut text, which is what the editor shows and what
  // MarkApplyError needs to match.
  QString body = FDefinitionFm->Text();
  FApplyBodyText = body;
  while (!body.isEmpty() && (body.endsWith(QLatin1Char('\r')) || body.endsWith(QLatin1Char('\n')) ||
                             body.endsWith(QLatin1Char(';'))))
    body.chop(1);
  trigger->SetBody(body);
  trigger->SetDefiner(FcbDefiner->currentText());
  return true;
}

// Tries readings of the display name from the plainest on. For "a on b on t" it looks for "a",
// then for "a on b" on table "t", and last for the whole text. A name such as "t.trg" is cut after
// its first dot only in that last step.
TMetaObject *TfmTriggerView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  if (!db)
    return nullptr;
  TMyTriggerList *list = db->TriggerList();
  // Names are read again from the server only on a miss, so a trigger already in the list costs no
  // query and one created elsewhere is still found.
  auto find = [list](const QString &name) -> TMyTrigger * {
    if (TMyTrigger *trigger = list->Find(name))
      return trigger;
    list->RefreshNames();
    return list->Find(name);
  };
  const QLatin1String separator(" on ");
  const int on = displayName.indexOf(separator);
  if (TMyTrigger *trigger = find(on >= 0 ? displayName.left(on) : displayName))
    return trigger;
  // the trigger's own name may hold " on ": each later " on ", the last
  // first, is tried for a trigger of that name on that table
  if (TMyTriggerItem *item = nullptr; on >= 0) {
    // at is above on, which is 0 or more, so at - 1 cannot turn negative; Qt would count a
    // negative start from the end of the text.
    for (qsizetype at = displayName.lastIndexOf(separator); at > on && !item;
         at = displayName.lastIndexOf(separator, at - 1))
      item = list->FindByName(displayName.left(at), displayName.mid(at + separator.size()));
    if (TMyTrigger *trigger = item ? item->GetTrigger() : nullptr)
      return trigger;
  }
  const int dot = displayName.indexOf(QLatin1Char('.'));
  return find(dot >= 0 ? displayName.mid(dot + 1) : displayName);
}

// The new trigger is added to the collection of the table chosen in the window. The result is null
// without a database or when that table is not found.
TMetaObject *TfmTriggerView::CreateNewObject() {
  TMyDatabase *db = Database();
  TMyTable *table = db ? db->Tables()->FindByName(TableName()) : nullptr;
  return table ? qobject_cast<TMetaObject *>(table->Triggers()->Add()) : nullptr;
}

bool TfmTriggerView::Compile() {
  if (edName()->text().trimmed().isEmpty()) {
    ShowWarningMessage(GetMessageString(QStringLiteral("sTriggerNameNotDefined"),
                                        QStringLiteral("Trigger name is not specified.")));
    return false;
  }
  // Cleared on each run, so that a failure before ApplyFieldsToObject cannot make RestoreTrigger
  // use the text of an earlier apply.
  FBackDef.clear();
  FBackName.clear();
  const bool result = TfmDBDependSubObj::Compile();
  if (!result)
    RestoreTrigger();
  if (FDefinitionFm->isVisible())
    FDefinitionFm->setFocus();
  return result;
}

void TfmTriggerView::MarkApplyError(const QString &message, const QString &statement) {
  MarkBodyError(FDefinitionFm, FApplyBodyText, message, statement);
}

void TfmTriggerView::RestoreTrigger() {
  TMyDatabase *db = Database();
  // a new trigger had nothing on the server to restore
  if (!db || FBackDef.trimmed().isEmpty() || FBackName.isEmpty())
    return;
  // The names are refreshed first, because the list may still show a trigger the failed apply has
  // dropped. If the old name is there, nothing is executed. An exception ends in a message here,
  // and Compile still returns false.
  try {
    db->TriggerList()->RefreshNames();
    if (db->TriggerList()->FindByName(FBackName))
      return;
    db->ExecQuery(FBackDef);
    db->TriggerList()->RefreshNames();
  } catch (...) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sCannotRestoreTrigger"),
                                         QStringLiteral("Can't restore trigger %s: %s."),
                                         {FBackName, ExceptionMessage(std::current_exception())}));
  }
}

void TfmTriggerView::cbDefinerPropertiesInitPopup() {
  TWaitCursor wait(true);
  // Clearing the combo box also empties its edit line, so the text is kept and put back at the
  // end, even when it matches no account. The blocker keeps this from counting as an edit.
  const QString current = FcbDefiner->currentText();
  const QSignalBlocker blocker(FcbDefiner);
  FcbDefiner->clear();
  TStringList users;
  try {
    FillMySQLUserList(&users, Database(), true);
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
  for (int i = 0; i < users.Count(); ++i)
    FcbDefiner->addItem(users.Strings(i));
  // Also reached when fetching the accounts failed, so the list still offers one entry.
  if (FcbDefiner->count() == 0)
    FcbDefiner->addItem(QStringLiteral("CURRENT_USER"));
  FcbDefiner->setCurrentText(current);
}

// --- show routines -------------------------------------------------------------

TfmTriggerView *ShowTriggerEditor(const QString &tableName, const QString &triggerName,
                                  TManagerDatabase *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  db->TriggerList()->RefreshNamesIfNeed();
  if (!db->TriggerList()->Find(triggerName)) {
    db->TriggerList()->RefreshNames();
    if (!db->TriggerList()->Find(triggerName))
      return nullptr;
  }
  // Open windows are searched by display name, so it is built from the full name, for example
  // "orders.trg1". The 39 passed below is the value ObjectType returns.
  const QString displayName =
      GetObjectDisplayNameByFullName(db, tableName + QLatin1Char('.') + triggerName, TriggerImage);
  if (auto *open =
          qobject_cast<TfmTriggerView *>(FindObjectWindow(displayName, 39, database, false))) {
    ShowInFront(open);
    return open;
  }
  auto *editor = CreateForm<TfmTriggerView>();
  if (!editor->EditSubObject(tableName, triggerName, database))
    return nullptr;
  EnforceEditorsLimit();
  return editor;
}

TfmTriggerView *ShowTriggerEditorByDisplayName(const QString &displayName,
                                               TManagerDatabase *database) {
  QString name, args, parentName, nameSpace, parentNameSpace;
  int parentImage = -1;
  // The parent of a trigger is its table, so parentName is the table name; the other parts are not
  // needed.
  GetServerKind()->GetDisplayNameParts(database, TriggerImage, displayName, name, args, parentName,
                                       nameSpace, parentNameSpace, parentImage);
  return ShowTriggerEditor(parentName, name, database);
}

TfmTriggerView *NewTriggerEditor(const QString &tableName, TManagerDatabase *database) {
  if (!qobject_cast<TMyDatabase *>(database))
    return nullptr;
  auto *editor = CreateForm<TfmTriggerView>();
  editor->NewSubObject(tableName, QString(), database);
  editor->GenerateNewName();
  // Follows the generated name, so that naming the trigger does not leave the new window marked as
  // changed.
  editor->SetIsObjectChanged(false);
  EnforceEditorsLimit();
  return editor;
}

#include "objecteditors/DBDependSubObjF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmDBDependSubObj::TfmDBDependSubObj(QWidget *owner) : TfmDBDependObj(owner) {
  FpaEdit = new QWidget(tsEdit());
  FpaEdit->setObjectName(QStringLiteral("paEdit"));
  auto *editLayout = new QVBoxLayout(tsEdit());
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLayout->addWidget(FpaEdit);
  auto *paEditLayout = new QVBoxLayout(FpaEdit);
  FpaProps = new QWidget(FpaEdit);
  FpaProps->setObjectName(QStringLiteral("paProps"));
  paEditLayout->addWidget(FpaProps);
  auto *form = new QFormLayout(FpaProps);
  FedName = new QLineEdit(FpaProps);
  FedName->setObjectName(QStringLiteral("edName"));
  FlaName = new QLabel(QStringLiteral("&Name"), FpaProps);
  FlaName->setObjectName(QStringLiteral("laName"));
  FlaName->setBuddy(FedName);
  FcbTableName = new QComboBox(FpaProps);
  FcbTableName->setObjectName(QStringLiteral("cbTableName"));
  FlaTableName = new QLabel(QStringLiteral("&Table"), FpaProps);
  FlaTableName->setObjectName(QStringLiteral("laTableName"));
  FlaTableName->setBuddy(FcbTableName);
  form->addRow(FlaName, FedName);
  form->addRow(FlaTableName, FcbTableName);
  connect(FedName, &QLineEdit::textChanged, this, &TfmDBDependSubObj::edNamePropertiesChange);
  connect(FcbTableName, &QComboBox::currentTextChanged, this, [this] {
    ObjectPropertyChanged();
    GenerateNewName();
  });
}

bool TfmDBDependSubObj::EditSubObject(const QString &tableName, const QString &objectName,
                                      TManagerDatabase *database) {
  const QString displayName = GetObjectDisplayNameByFullName(
      database, tableName + QLatin1Char('.') + objectName, GetObjectTypeImageIndex(ObjectType()));
  return EditObject(displayName, database);
}

void TfmDBDependSubObj::NewSubObject(const QString &tableName, const QString &objectName,
                                     TManagerDatabase *database) {
  NewObject(objectName, database);
  {
    const QSignalBlocker blocker(FedName);
    FedName->setText(objectName);
    FedName->setCursorPosition(0);
  }
  FNameChangedByUser = false;
  FcbTableName->setCurrentText(tableName);
  SetIsObjectChanged(false);
}

QString TfmDBDependSubObj::TableName() const {
  if (!IsEditMode())
    return FcbTableName->currentText();
  QString name, args, parentName, nameSpace, parentNameSpace;
  int parentImage = -1;
  GetServerKind()->GetDisplayNameParts(ManagerDatabase(), GetObjectTypeImageIndex(ObjectType()),
                                       ObjectName(), name, args, parentName, nameSpace,
                                       parentNameSpace, parentImage);
  return parentName;
}

QString TfmDBDependSubObj::ObjectNameFromDisplayName(const QString &displayName) const {
  return GetServerKind()->GetObjNameFromDisplayName(
      ManagerDatabase(), GetObjectTypeImageIndex(ObjectType()), displayName, false);
}

void TfmDBDependSubObj::SetManagerDatabase(TManagerDatabase *database) {
  TfmDBDependObj::SetManagerDatabase(database);
  const QString current = FcbTableName->currentText();
  const QSignalBlocker blocker(FcbTableName);
  FcbTableName->clear();
  if (TMyDatabase *db = Database()) {
    db->Tables()->RefreshNamesIfNeed();
    for (int i = 0; i < db->Tables()->Count(); ++i)
      FcbTableName->addItem(db->Tables()->GetItems(i)->Name());
  }
  FcbTableName->setCurrentText(current);
}

void TfmDBDependSubObj::SetIsEditMode(bool value) {
  TfmDBDependObj::SetIsEditMode(value);
  FlaTableName->setEnabled(!value);
  FcbTableName->setEnabled(!value);
}

void TfmDBDependSubObj::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObj::LoadObjectToFields(object);
  auto *item = qobject_cast<TMySubItem *>(object);
  if (!item)
    return;
  const QSignalBlocker nameBlocker(FedName);
  const QSignalBlocker tableBlocker(FcbTableName);
  FedName->setText(item->Name());
  FedName->setCursorPosition(0);
  FcbTableName->setCurrentText(TableName());
}

bool TfmDBDependSubObj::ApplyFieldsToObject(TMetaObject *object) {
  auto *item = qobject_cast<TMySubItem *>(object);
  if (!item)
    return false;
  item->SetName(FedName->text());
  return true;
}

void TfmDBDependSubObj::edNamePropertiesChange() {
  ObjectPropertyChanged();
  if (!FGeneratingName)
    FNameChangedByUser = true;
}

void TfmDBDependSubObj::GenerateNewName() {
  if (IsEditMode() || FNameChangedByUser)
    return;
  FGeneratingName = true;
  try {
    GenerateName();
  } catch (...) {
    FGeneratingName = false;
    throw;
  }
  FGeneratingName = false;
}

void TfmDBDependSubObj::AfterCommit() {
  TfmDBDependObj::AfterCommit();
  if (auto *list = qobject_cast<TMyList *>(
          GetServerKind()->GetItemsByQDOType(ObjectType(), ManagerDatabase())))
    list->Refresh();
}

void TfmDBDependSubObj::AfterApply() {
  MarkEditorsSaved();
  const TExplorerLinks &links = ExplorerLinks();
  if (links.CascadeRefreshSubObject)
    links.CascadeRefreshSubObject(TableName(), ObjectNameFromDisplayName(ObjectName()),
                                  ObjectType(), this, ManagerDatabase());
  if (links.RefreshSubObjects)
    links.RefreshSubObjects(TableName(), ManagerDatabase());
}

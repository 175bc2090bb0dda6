#pragma once

// The column chooser that dialogs and wizards embed: the columns of one
// table on the left ("Available Fields"), the chosen ones on the right
// ("Included Fields"). Each item keeps the column's position in the table
// as its data, so that callers can find the column again by place.

#include "metadata/MySQLMetaObjects.h"
#include "shell/LocFm.h"

#include <QPointer>

class TExtraDualList;
class TTreeListNode;

class TfrmFieldsAdd : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrmFieldsAdd(QWidget *parent = nullptr);

  TExtraDualList *dlFieldsList() const { return FdlFieldsList; }
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  // Stores the database; nothing is reloaded.
  void SetManagerDatabase(TManagerDatabase *database) { FManagerDatabase = database; }
  QString TableName() const { return FTableName; }
  // Another name forgets the listed columns and reloads them.
  void SetTableName(const QString &name);
  TMyFields *Fields() const { return FFields; }
  void SetFields(TMyFields *fields);
  void SetIncludedCaption(const QString &caption);
  // The column's position in the table of a list item's data (-1 without).
  static int FieldPosition(const TTreeListNode *node);

private:
  void LoadColumns();

  TExtraDualList *FdlFieldsList;
  QPointer<TManagerDatabase> FManagerDatabase;
  QString FTableName;
  QPointer<TMyFields> FFields;
};

#pragma once

// What the duplication wizards decide without a window: the suggested names
// of copies and of a copied table's indexes, foreign keys and triggers, the
// script that creates a copy of a MySQL object, and the run of that script
// on a worker thread with connections of its own.

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class TMetaObject;
class TMyDatabase;
class TMyHost;
class TMyTable;

namespace TDuplicateRules {
// "_new" for a name with lower-case letters, else "_NEW".
QString NameSuffix(const QString &sourceName);
// The most characters the server takes in the name of a table, view,
// routine, trigger, event or server object.
constexpr int MaxNameLength = 64;
// The name and suffix made free by unique (which numbers a taken name),
// with the name shortened from its end as far as the result needs to fit
// MaxNameLength.
QString FittedUniqueName(const QString &name, const QString &suffix,
                         const std::function<QString(const QString &)> &unique);
// The new name of a part of a copied table: "PRIMARY" and every name when
// not renaming stay; a name holding the table's name exactly once (any
// case) has it replaced by the new table's; any other name goes into the
// new table's name in place of its first occurrence of the old one, or
// after it with "_new" when it has none ("orders_copy_idx1",
// "idx_date_copy" for orders -> orders_copy).
QString SubObjectName(const QString &orgName, const QString &sourceTable, const QString &newTable,
                      bool rename);
// The marker of the row data a copy to another server gets from the
// extractor.
inline QString InsertMarker() {
  return QStringLiteral("-- INSERT STATEMENTS");
}
} // namespace TDuplicateRules

// A part of the copied table as the details list shows it: image 5 index,
// 7 foreign key, 60 trigger.
struct TDuplicateSubObject {
  int Image = 5;
  QString OrgName;
  QString NewName;
  bool Checked = true;
};

struct TTableDuplicateOptions {
  QString NewName;
  TMyDatabase *Source = nullptr;
  TMyDatabase *Target = nullptr;
  bool CopyData = true;
  bool CopyAutoInc = true;
  QList<TDuplicateSubObject> SubObjects;
};

// The parts of a table (indexes, foreign keys, triggers), checked and named
// for the new table.
QList<TDuplicateSubObject> TableDuplicateSubObjects(TMyTable *table, const QString &newName,
                                                    bool rename);
// CREATE TABLE of the table alone under the new name (an auto-increment
// column without its attribute), the rows (INSERT ... SELECT on one server,
// the marker for another), the checked parts, and last the MODIFY COLUMN
// that gives the auto-increment column its attribute back.
QString BuildTableDuplicateScript(TMyTable *table, const TTableDuplicateOptions &options);
// The CREATE text of any other object (a view, routine, event, trigger,
// UDF or host-level object) under the new name.
QString BuildObjectDuplicateScript(TMetaObject *object, const QString &newName);

// Runs a duplication script on connections of its own: on a copy of the
// target database, or on a copy of the target host for host-level objects.
// A script with the marker gets the source table's rows from the extractor
// through a temporary file only the user can read, deleted in every case.
class TDuplicateRunner : public QThread {
  Q_OBJECT
public:
  TDuplicateRunner(const QString &script, TMyDatabase *target, TMyHost *targetHost,
                   QObject *parent = nullptr);
  ~TDuplicateRunner() override;

  // The rows of the source table for the marker: copied as the new table
  // (without the auto-increment column when it is not copied).
  void SetDataSource(TMyDatabase *source, const QString &table, const QString &newName,
                     const QStringList &fields);
  void Cancel() { FCancelled = true; }
  bool Failed() const { return !FError.isEmpty(); }
  QString Error() const { return FError; }
  // The temporary file of the last run (gone after it).
  QString TempFileName() const { return FTempFileName; }

Q_SIGNALS:
  void Progress(const QString &text);

protected:
  void run() override;

private:
  QString DataScript(TMyDatabase &source);

  QString FScript;
  TMyDatabase *FTarget = nullptr;
  TMyHost *FTargetHost = nullptr;
  TMyDatabase *FSource = nullptr;
  QString FTable, FNewName;
  QStringList FFields;
  QString FError, FTempFileName;
  std::atomic<bool> FCancelled{false};
};

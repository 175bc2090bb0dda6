#pragma once

// The "Printing options" dialog of MySQL objects: the boxes the object's
// kind offers, "Foreign keys" besides, and the report of a database object
// or of a server object of a host.

#include "reports/BasePrintParamsF.h"

#include <functional>

class QCheckBox;
class TMyDatabase;
class TMyHost;

class TfmMyPrintParams : public TfmBasePrintParams {
  Q_OBJECT
public:
  explicit TfmMyPrintParams(QObject *owner = nullptr);

  QCheckBox *cbForeignKeys() const { return FcbForeignKeys; }
  TMyHost *Host() const { return FHost; }
  void SetHost(TMyHost *value) { FHost = value; }
  TMyDatabase *Database() const;
  void SetDatabase(TMyDatabase *value);

  void CollectPrintOptions() override;
  void ObjectTypeChanged(int objectType) override;
  void buOkClick() override;
  void buDesignClick() override;
  void buPrintClick() override;

private:
  void Report(int mode);

  QCheckBox *FcbForeignKeys;
  TMyHost *FHost = nullptr;
};

// Where the dialog's reports go: mode 0 design, 1 preview, 2 print; the
// module's procedures by default (tests may answer it).
using TPrintParamsReporter = std::function<void(const QString &name, int objectType,
                                                BaseFRModule::TPrintOptions options, int mode,
                                                TMyDatabase *database, TMyHost *host)>;
TPrintParamsReporter &PrintParamsReporter();

// The dialog for a server object of a host, a table, or another database
// object; shown modally.
void ShowPrintServerObjectParams(const QString &ObjectName, int ObjectType, TMyHost *Host);
void ShowPrintTableParams(const QString &ObjectName, TMyDatabase *Database);
void ShowPrintObjectParams(const QString &ObjectName, int ObjectType, TMyDatabase *Database);

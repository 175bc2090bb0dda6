/*
 * Runs an export that is addressed by a database name and keeps its settings in an options file.
 * Execute may put a date and time into the name for the length of one run, and a local guard
 * records the name used and puts the old one back. SaveProperties and LoadProperties mirror each
 * other key by key in one section, after the base class has handled its own settings.
 */
#include "exportlib/formats/ADO_Outfeed4Database.h"

#include "exportlib/core/Outfeed4IniFiles.h"

namespace {
const QString kSection = QStringLiteral("DataBase");
}

TOutfeed4Database::TOutfeed4Database(QObject *AOwner) : TOutfeed4(AOwner) {}

void TOutfeed4Database::Execute() {
  WaitForShowResult(5000);
  if (FAppendDateTimeToDatabaseName) {
    FOldDatabaseName = FDatabaseName;
    FDatabaseName = AddDateTimeToFileName(FDatabaseName);
  }
  // Runs on return and on an exception alike. The used name is recorded before the old one comes
  // back; without the restore, the next run would stamp a name already stamped. The guard outlives
  // StartShowResult, which therefore still sees the stamped name.
  struct Restore {
    TOutfeed4Database *self;
    ~Restore() {
      self->FExportedDatabaseName = self->FDatabaseName;
      if (self->FAppendDateTimeToDatabaseName)
        self->FDatabaseName = self->FOldDatabaseName;
    }
  } restore{this};
  ExportToStream(nullptr); // the writer of a database has no stream
  // Reached only if the export raised nothing.
  StartShowResult();
}

void TOutfeed4Database::SaveProperties(TQIniFile *ini) {
  TOutfeed4::SaveProperties(ini);
  ini->WriteString(kSection, QStringLiteral("DatabaseName"), FDatabaseName);
  ini->WriteString(kSection, QStringLiteral("TableName"), FTableName);
  ini->WriteBool(kSection, QStringLiteral("AutoCreateDatabase"), FAutoCreateDatabase);
  ini->WriteBool(kSection, QStringLiteral("AutoCreateTable"), FAutoCreateTable);
  ini->WriteBool(kSection, QStringLiteral("ShowFile"), FShowFile);
  ini->WriteBool(kSection, QStringLiteral("PrintFile"), FPrintFile);
  ini->WriteBool(kSection, QStringLiteral("AppendDateTimeToDatabaseName"),
                 FAppendDateTimeToDatabaseName);
}

void TOutfeed4Database::LoadProperties(TQIniFile *ini) {
  TOutfeed4::LoadProperties(ini);
  // Each read passes the current value as its default, so a missing entry leaves that setting as
  // it was.
  FDatabaseName = ini->ReadString(kSection, QStringLiteral("DatabaseName"), FDatabaseName);
  FTableName = ini->ReadString(kSection, QStringLiteral("TableName"), FTableName);
  FAutoCreateDatabase =
      ini->ReadBool(kSection, QStringLiteral("AutoCreateDatabase"), FAutoCreateDatabase);
  FAutoCreateTable = ini->ReadBool(kSection, QStringLiteral("AutoCreateTable"), FAutoCreateTable);
  FShowFile = ini->ReadBool(kSection, QStringLiteral("ShowFile"), FShowFile);
  FPrintFile = ini->ReadBool(kSection, QStringLiteral("PrintFile"), FPrintFile);
  FAppendDateTimeToDatabaseName = ini->ReadBool(
      kSection, QStringLiteral("AppendDateTimeToDatabaseName"), FAppendDateTimeToDatabaseName);
}

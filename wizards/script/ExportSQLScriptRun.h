#pragma once

// One run of the Export as SQL Script wizard without a screen: the rows of
// a table, a query or a prepared in-memory copy of a grid written as INSERT
// statements for the chosen dialect into the script file, after an optional
// CREATE TABLE, with BLOB values inline or in a BLOB file. A table or query
// is read as one result streamed over the run's own connection, so that the
// server is asked once whatever the size. Progress goes out as the codes of
// the progress frame.

#include "foundation/storage/Charsets.h"
#include "sqllang/ExtractMetaData.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TMyDatabase;

struct TSQLScriptExportJob {
  QString FileName;
  TDataScriptType ScriptType = dstMy;
  bool MultiInsert = false;
  // The CREATE TABLE text (empty: none).
  QString TableScript;
  // The source table's name as the database names it (empty for a query).
  QString FullTableName;
  // The table the statements name.
  QString ScriptTableName;
  // The statement whose rows are written (without a prepared dataset).
  QString DataSQL;
  QStringList Fields;
  TCharsetType OutputCharset = ctUtf8;
  // Records the caller knows of (for the progress steps).
  int RecordCount = 0;
  int BlockSize = 500;
  bool CommitBlock = false;
  bool ReplaceNonPrint = false;
  bool QuoteIdentifiers = true;
  bool WindowsDateTime = false;
  bool ExtractBlob = true;
  bool BlobIntoFile = false;
  bool Compress = false;
  // "None", "Fastest", "Default", "Best".
  int CompressLevel = 0;
  QString BlobFileName;
  // The server version the definitions are written for (0: the database's own).
  int ByVersion = 0;
  // The rows hold TIMESTAMP values: read in UTC, and the script writes them
  // in UTC, whatever the time zone of the session that runs it.
  bool RowsInUtc = false;
};

struct TSQLScriptRunHooks {
  // A progress message: 1 start (steps), 2 one step, 3 status, 6
  // interrupted, 7 completed, 9 failed, 11 new maximum, 12 error line.
  std::function<void(int Code, qint64 Value, const QString &Text)> Send;
  // True once the run is to stop.
  std::function<bool()> Stopped;
};

// The run's result code: 7 completed, 6 interrupted, 9 failed (after the
// error line "Failed: %s"). The file written so far stays.
int RunSQLScriptExport(const TSQLScriptExportJob &Job, TMyDatabase *Database, TDataSet *Prepared,
                       const TSQLScriptRunHooks &Hooks);

/*
 * Runs one export from the opening of its source to the result code. It sets up a TMyMetaData
 * extractor, and ExtractDataSet then writes the rows into the file stream; the text before them
 * comes from the extractor's start callback, the text after them from the lines that follow the
 * call, so all parts reach one stream in order. Progress and messages leave through the Send hook,
 * and the outcome is both sent and returned. A database that is read stays locked meanwhile, and
 * the normal end and the catch block each unlock it.
 */
#include "wizards/script/ExportSQLScriptRun.h"

#include "wizards/script/ExportSQLScriptRules.h"

#include "compare/MySqlExtractMetaData.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "sqllang/SqlTextRoutines.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

// Index 0 means no compression, and so does any index outside 1 to 3.
TCompressionLevel CompressionOf(int index) {
  switch (index) {
  case 1:
    return clFastest;
  case 2:
    return clDefault;
  case 3:
    return clMax;
  default:
    return clNone;
  }
}

} // namespace

int RunSQLScriptExport(const TSQLScriptExportJob &Job, TMyDatabase *Database, TDataSet *Prepared,
                       const TSQLScriptRunHooks &Hooks) {
  const auto send = [&](int code, qint64 value = 0, const QString &text = QString()) {
    if (Hooks.Send)
      Hooks.Send(code, value, text);
  };
  bool locked = false;
  try {
    int count = Job.RecordCount;
    // The prepared set may hold more rows than the caller knew of; the larger number sets the
    // length of the bar.
    if (Prepared)
      count = qMax(count, Prepared->RecordCount());
    const TScriptProgress progress = ScriptProgressSteps(count);
    // Without a prepared set the bar starts at 0, and code 11 sends the maximum once the
    // connection stands.
    send(1, Prepared ? progress.Maximum : 0);
    send(3, 0, Msg("sPreparing", "Preparing..."));

    const QString folder = QFileInfo(Job.FileName).path();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
      throw Exception(GetMessageStringFmt(QStringLiteral("sCannotCreateDir"),
                                          QStringLiteral("Cannot create the folder %s."),
                                          {QDir::toNativeSeparators(folder)}));
    TFileStream file(Job.FileName, fmCreate);

    TMyMetaData md;
    md.SetScriptType(Job.ScriptType);
    std::unique_ptr<TZMySqlQuery> query;
    TDataSet *source = Prepared;
    if (!Prepared) {
      if (!Database)
        throw Exception(Msg("sDatabaseNotSpecified", "Database to extract is not specified"));
      Database->LockDatabase();
      locked = true;
      if (!Database->Active() && !Database->Connect())
        throw Exception(GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                            QStringLiteral("Cannot connect to the database %s."),
                                            {Database->Alias()}));
      // one result, streamed over the dataset's own session: every row is
      // read once, in the order the server gives them
      query = std::make_unique<TZMySqlQuery>();
      query->SetDatabase(Database->Connection());
      query->SetTransaction(Database->Transaction());
      query->SetExtraOptions(MyOpt(moDontCacheRecords));
      query->SetSql(Job.DataSQL);
      // opened by the extractor, which then reads it from its first row on
      source = query.get();
      send(11, progress.Maximum);
    }
    if (Database)
      md.SetManagerDatabase(Database);
    // TIMESTAMP values are read in UTC and the script says so: in the
    // session's zone, a script run under another one (another server, or
    // the same one elsewhere) stored them hours off
    const bool inUtc = Job.RowsInUtc && query && Database && Job.ScriptType == dstMy;
    // Puts the session's time zone back at most once: Restore takes the pointer away before it
    // runs the statement, so the destructor does nothing after the explicit call below. On an
    // exception the destructor runs as the try block is left, thus before the catch block unlocks
    // the database. Its own errors are swallowed, because an exception out of a destructor would
    // end the program.
    struct SessionZone {
      TMyDatabase *Db = nullptr;
      QString Saved;
      void Restore() {
        TMyDatabase *db = std::exchange(Db, nullptr);
        if (!db)
          return;
        try {
          db->ExecQuery(QStringLiteral("SET SESSION time_zone = ") +
                        EscapeMySqlString(Saved, true, db->EscapeMode()));
        } catch (...) {
        }
      }
      ~SessionZone() { Restore(); }
    } zone;
    if (inUtc) {
      // The old zone is read before it is changed, and Db is set last: when the change itself
      // fails, nothing is restored.
      zone.Saved =
          Database->ReadRows(QStringLiteral("SELECT @@SESSION.time_zone")).Rows.value(0).value(0);
      Database->ExecQuery(QStringLiteral("SET SESSION time_zone = '+00:00'"));
      zone.Db = Database;
    }

    const QString tableScript =
        ScriptTableDefinitionText(Job.TableScript, Job.ScriptType, md.GetCommitStatement());
    // the definition is read from the model in the session's notation
    const bool mySql = Job.ScriptType == dstMy;
    // Without a database there is no session whose notation the definition could follow, so
    // backslash escapes are taken.
    QString scriptStart =
        mySql ? MyScriptStart(tableScript, Database ? Database->EscapeMode() : emBackslashEscapes)
              : tableScript;
    // The values are in UTC, so the script switches the session that runs it as well and keeps the
    // old zone in a variable; the line written after the rows reads it back.
    if (inUtc)
      scriptStart +=
          QStringLiteral("/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00' */;") +
          QStringLiteral("\r\n\r\n");
    const int step = progress.Step;
    md.OnExtractDataStart = [&](TAbstractMetaData *sender, const QString &) {
      sender->WriteBufToStream(scriptStart, &file);
      send(3, 0,
           GetMessageStringFmt(QStringLiteral("sExtractingDataFor"),
                               QStringLiteral("Extracting data for %s..."),
                               {Job.ScriptTableName}));
    };
    md.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &abort, int recNo) {
      // The extractor reports the stop through Aborted(), which decides between codes 6 and 7 at
      // the end.
      if (Hooks.Stopped && Hooks.Stopped())
        abort = true;
      if (step > 0 && recNo % step == 0)
        send(2, -1);
    };
    md.OnExtractDataFinish = [&](TAbstractMetaData *sender, const QString &) {
      // a stopped run is not complete: its own message follows
      if (!sender->Aborted())
        send(3, 0, Msg("sCompleted", "Completed"));
      // The last step of the bar, the one that ScriptProgressSteps adds to its quotient.
      send(2, -1);
    };
    md.SetInsertComments(true);
    md.SetUseMultiInsert(Job.MultiInsert && MultiInsertSupported(Job.ScriptType));
    md.SetWindowsDatetime(Job.WindowsDateTime);
    md.SetRecordBlockSize(qMax(1, Job.BlockSize));
    md.SetCommitBlock(Job.CommitBlock);
    md.SetReplaceNonPrintToSpace(Job.ReplaceNonPrint);
    md.SetQuoteIdentifiers(Job.QuoteIdentifiers);
    md.SetExtractBLOBData(Job.ExtractBlob);
    // With ExtractBlob off, a BlobIntoFile left on from the form has no effect.
    md.SetBlobIntoFile(Job.ExtractBlob && Job.BlobIntoFile);
    md.SetCompressBlobFile(Job.Compress);
    md.SetCompressionLevel(CompressionOf(Job.CompressLevel));
    md.ByVersion = Job.ByVersion;
    md.GenerateUse = false;
    md.GenerateCreate = false;
    md.GenerateDropDatabase = false;
    md.GenerateDropObjects = false;
    md.GenerateSetNames = false;
    if (Job.ExtractBlob && Job.BlobIntoFile)
      md.SetBlobFileName(Job.BlobFileName);
    md.SetOutputCharset(Job.OutputCharset);
    // no source table: the rows are the dataset's, never read again in pages
    md.ExtractDataSet(&file, source, QString(), Job.Fields, QString(), Job.ScriptTableName);
    md.SetBlobFileName(QString());
    if (inUtc)
      md.WriteBufToStream(QStringLiteral("/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\r\n"), &file);
    if (mySql)
      md.WriteBufToStream(MyScriptEnd(), &file);
    if (locked) {
      // The order counts: the streamed result is released before the zone is put back, and the
      // lock goes last because Restore still uses the database. Clearing the flag keeps the catch
      // block from unlocking a second time.
      query.reset();
      zone.Restore();
      Database->UnlockDatabase();
      locked = false;
    }
    if (md.Aborted()) {
      send(6, 0, Msg("sInterrupted", "Interrupted by user!"));
      return 6;
    }
    send(7);
    return 7;
  } catch (const std::exception &e) {
    // The flag is set only after LockDatabase, behind the check for a null Database, so the
    // pointer is valid here.
    if (locked)
      Database->UnlockDatabase();
    const auto *ex = dynamic_cast<const Exception *>(&e);
    send(12, 0,
         GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                             {ex ? ex->Message() : QString::fromUtf8(e.what())}));
    send(9);
    return 9;
  }
}

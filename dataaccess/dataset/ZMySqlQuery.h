#pragma once

// The dataset over a MySQL session. Rows come either whole on the shared
// connection (store mode) or streamed over a private second connection with
// every setting of the shared one (use mode), so that the shared connection
// stays free while rows arrive; closing an unfinished stream stops the
// server's query. The columns' origins come from the result's metadata,
// defaults, NOT NULL, generated columns and keys from the server's lists;
// identifiers go in backquotes and values as MySQL literals; date and time
// columns keep the server's text (or the SQL date-time record with
// moGridDateTime) so that every value the server allows goes back unchanged.

#include "dataaccess/dataset/ZMySqlDateTimeField.h"
#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/direct/ZDirMySql.h"

#include <functional>
#include <memory>

enum TZMySqlOption {
  moStoreResult,
  moUseGen, // kept for stored settings; it has no effect
  moDateTimeAsString,
  moGridDateTime,
  moDontCacheRecords
};
using TZMySqlOptions = unsigned; // bit (1 << TZMySqlOption)
constexpr TZMySqlOptions MyOpt(TZMySqlOption o) {
  return 1u << o;
}

// A value labelled BIT comes from the server as its bits (a BIT column or
// variable, and the rows of a UNION, INTERSECT or EXCEPT of BIT values,
// flagged binary or not) or, for an expression over a BIT column (a
// subquery, COALESCE, CASE, MAX), flagged binary as the text of its number.
// Flags are the column's, Sql the statement that sent it.
bool MySqlBitsComeAsText(int Flags, const QString &Sql);

// Every setting of a MySQL connection (address, socket, login, database,
// character set, client flags, TLS, timeouts, reconnection, local files and
// the HTTP tunnel) copied from one direct connection to another.
void CopyMySqlConnectSettings(const TDirMySqlConnect &Source, TDirMySqlConnect &Dest);

// The record buffer of the MySQL dataset. Its date and time columns hold the
// server's text (or, for the SQL date-time fields, a Variant of it), so they
// are ordered by their value: times with their sign and beyond 24 hours.
class TMySqlBuffer : public TSqlBuffer {
public:
  using TSqlBuffer::TSqlBuffer;

protected:
  int CompareFieldData(const TFieldDesc *FieldDesc, const uint8_t *Value1,
                       const uint8_t *Value2) const override;
};

class TZCustomMySqlDataset : public TZDataset {
  Q_OBJECT
public:
  explicit TZCustomMySqlDataset(QObject *AOwner = nullptr);
  ~TZCustomMySqlDataset() override;

  // The query is always a MySQL one (made so, and replaced only by one).
  TDirMySqlQuery *MySqlQuery() const { return static_cast<TDirMySqlQuery *>(FQuery.get()); }

  bool AlternativeView() const { return FAlternativeView; }
  void SetAlternativeView(bool Value) { FAlternativeView = Value; }
  TZMySqlOptions ExtraOptions() const { return FExtraOptions; }
  void SetExtraOptions(TZMySqlOptions Value) { FExtraOptions = Value; }
  bool HasExtraOption(TZMySqlOption o) const { return FExtraOptions & MyOpt(o); }
  // -1 when the direct query is no MySQL one, else its error code.
  int ErrorCode() const;

  // The column's server type as a date kind (ftDate, ftTime, ftDateTime)
  // or the field's data type; ftUnknown without a column.
  TFieldType GetOriginalFieldType(const TField *Field);
  TFieldType GetOriginalFieldType(const TFieldDesc *FieldDesc) const;

  // Use mode: a stream not read to its end stops where it is. The server
  // stops the statement, what is left of the stream is drained and the
  // private connection closed; the records read stay, no more come.
  // Nothing for a stored result or a stream read to its end.
  void EndStream();
  // The private connection of use mode and its transaction.
  TDirMySqlConnect *UseConnect() const { return FUseConnect.get(); }
  TDirMySqlTransact *UseTransact() const { return FUseTransact.get(); }
  bool Cloned() const { return FCloned; }
  // Told the client-library handle of the use mode's private session once
  // it is open, before the statement goes to it, on the thread that opens
  // (a runner cancels the statement there, not on the shared session).
  std::function<void(void *handle)> OnUseSessionOpened;

  QVariant FieldValueToStored(const TField *Field, const QVariant &Value) const override;
  // Texts of a case-insensitive collation as the server's default ones
  // compare them (a binary one compares the codes, as the grid does).
  bool CompareFieldValues(const TField *Field, const QVariant &A, const QVariant &B,
                          int &Result) const override;
  // ENUM values by their place in the type's list, SET values by their
  // members' bits, as ORDER BY orders them (a WHERE compares their texts).
  bool CompareForOrder(const TField *Field, const QVariant &A, const QVariant &B,
                       int &Result) const override;
  // With moDontCacheRecords: the direct query's count of rows.
  int RecordCount() override;
  // Dates and times kept as the server's text too.
  int FieldValueRoute(const TField *Field) override;
  bool ReadFieldValue(const TField *Field, int Route, TFieldValueView &Value) override;

protected:
  void FetchNextRecord() override;
  // In store mode the rows of an opening go from the client library into
  // records without a copy in the direct query first.
  void FetchWaitingRows() override;
  void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) override;
  void AddTableIndices(const TZTableInfo *Table, TSqlFields *SqlFields,
                       TSqlIndices *SqlIndices) override;
  void AdjustResultColumn(int Column, TFieldDesc *FieldDesc, TFieldType &DataType,
                          int &Size) override;
  // A BIT column of the refreshed row arrives as bits (an expression over
  // one as the text of its number), as on the first fetch; numbers, decimals and date texts are
  // stored from the row's bytes, as on the first fetch, when nobody asks what changed.
  void RefreshFieldFromQuery(const TFieldDesc *FieldDesc, PRecordData Record, bool *Changed,
                             int Column, TDirQuery *Query) override;
  bool GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                        QString &OrgFieldName) override;
  QString ProcessIdent(const QString &Value) override;
  bool IsQuotedIdentSupported() override;
  QString FieldValueToSql(const QString &Value, const TFieldDesc *FieldDesc) override;
  void FillExcludedParamNames(QStringList &List) override;
  void PrepareQueryConnection() override;
  void AdjustFieldDefType(const TFieldDesc *FieldDesc, TFieldType &DataType, int &Size) override;
  std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType) override;
  void InternalOpen() override;
  void InternalClose() override;
  void OpenQuery() override;
  // With moDontCacheRecords the dataset moves forward over its one record.
  TGetResult GetRecord(TRecordBuffer &Buffer, TGetMode GetMode, bool DoCheck) override;
  // GetRecord with moDontCacheRecords.
  TGetResult GetUncachedRecord(TRecordBuffer &Buffer, TGetMode GetMode);
  // Without a cache, First on the first row (as after opening) stays there.
  void InternalFirst() override;
  bool KeepsFetchedRows() override { return !HasExtraOption(moDontCacheRecords); }

  // A default that the server computes (CURRENT_TIMESTAMP, a zero date) is
  // left to the server instead of being put into new records.
  bool IsDefaultApplicable(const TFieldDesc *FieldDesc) override;
  int ServerVersion() const override;

  std::unique_ptr<TDirMySqlConnect> FUseConnect;
  std::unique_ptr<TDirMySqlTransact> FUseTransact;
  bool FCloned = false;
  // Takes the huge pages of the rows the query has passed into the block
  // of records they are copied to, in place of fresh pages.
  class TRecordPages final : public ZMappedBlocks::TPageTaker {
  public:
    explicit TRecordPages(TZCustomMySqlDataset *Dataset) : FDataset(Dataset) {}
    bool TakeHugePage(char *Page) override;
    bool HasHugePageRoom() override;
    bool HasHugePageRoomLater() override;

  private:
    TZCustomMySqlDataset *FDataset;
  };
  TRecordPages FRecordPages{this};

private:
  void KillRunningQuery();
  void SetupFields();
  QString BooleanText(const TFieldDesc *FieldDesc, bool Value) const;
  // How each column is stored, decided once per result.
  // Asked for every row fetched: the test is here, the work in MakeColumnRoutes.
  void PrepareColumnRoutes() {
    if (!FRoutesReady) [[unlikely]]
      MakeColumnRoutes();
  }
  void MakeColumnRoutes();
  // The direct query's current row into Record.
  void StoreRow(PRecordData Record);

  bool FAlternativeView = false;
  TZMySqlOptions FExtraOptions = MyOpt(moStoreResult);
  // Without a cache: the only record holds a row not handed out yet.
  bool FRowPending = false;
  // Without a cache: the rows handed out since the opening, and a First on
  // the first of them that hands it out again.
  int FRowsHandedOut = 0;
  bool FFirstAgain = false;
  QByteArray FScratchText; // a value converted to UTF-8 while it is stored
  // Without a cache: the row being read becomes the active record.
  bool FReplacingActive = false;
  // How each column of the record buffer is stored from the result's rows.
  // crValue: any value from the server's text (crNumber, crInteger,
  // crDecimal and crDateText: one of those kinds, stored without asking the
  // kind again; crInteger: an INTEGER column, of the numbers the most
  // common).
  enum TColumnRoute : uint8_t {
    crSkip,
    crValue,
    crNumber,
    crInteger,
    crDecimal,
    crDateText,
    crText,
    crBits,
    crBitsText, // an expression labelled BIT: the text of its number
    crBytes,
    crLinuxText
  };
  struct TColumnStore {
    PFieldDesc Desc;
    int Column; // in the result
    TColumnRoute Route;
  };
  std::vector<TColumnStore> FColumnRoutes; // the columns that are stored
  bool FRoutesReady = false;
  bool FRoutesInOrder = false; // every column of the result, in its order
  void StoreColumn(const TColumnStore &c, QByteArrayView bytes, PRecordData Record,
                   TSqlBuffer *buffer);
  void StoreColumnText(const TColumnStore &c, PRecordData Record);
};

class TZMySqlQuery : public TZCustomMySqlDataset {
  Q_OBJECT
public:
  explicit TZMySqlQuery(QObject *AOwner = nullptr);
  ~TZMySqlQuery() override;

  // The next result set of a statement that gave several, as a dataset of
  // its own that the caller opens and frees; nullptr when there is none.
  // A later statement of the batch that failed raises its error here.
  TZMySqlQuery *NextResult();

protected:
  QString FormWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) override;
  QString FormRowWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) override;
};

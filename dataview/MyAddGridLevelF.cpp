/*
 * Fills the add-level wizard from a MySQL database's metadata and from trial runs of the user's
 * query. Table and foreign-key lists come from the objects behind MyDatabase(), which are
 * refreshed on demand, while the columns of a query come from opening the text that LimitZeroQuery
 * builds. Choosing a foreign key turns its column pairs into master-detail links. Both kinds of
 * trial run use the database's own connection and transaction, and their errors pass to the
 * caller.
 */
#include "dataview/MyAddGridLevelF.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMeta.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ImagesDm.h"
#include "shell/MissingWindows.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uTokenizer.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

// Scans the tokens once to find where a limit belongs, then builds the text. Token positions count
// from 1, string indexes from 0. "SELECT a FROM t;" has lastEnd 15 and becomes "SELECT a FROM t
// LIMIT 0;", while "SELECT a FROM t FOR UPDATE" becomes "SELECT a FROM t LIMIT 0 FOR UPDATE".
QString LimitZeroQuery(const QString &SQL, bool &Changed) {
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(SQL);
  QString text = SQL;
  bool limited = false;
  int insertAt = -1;
  QString previous;
  int previousPos = -1;
  // Where the statement's last word ends, before a closing semicolon or
  // comment, which a limit after them would not be part of.
  int lastEnd = -1;
  while (!tk.Token().IsEnd()) {
    const TToken &t = tk.Token();
    if (QStringView(SQL).mid(t.Pos - 1, t.Length) != QLatin1String(";"))
      lastEnd = t.Pos - 1 + t.Length;
    if (t.IsWord()) {
      const QString word = t.UpperText();
      if (word == QLatin1String("UNION")) {
        // lastEnd already covers the UNION word here, so it lies beyond the shortened text; the
        // size check below then rejects it and the limit is simply appended.
        text = SQL.left(t.Pos - 1).trimmed();
        break;
      }
      if (word == QLatin1String("LIMIT"))
        limited = true;
      if (!limited && insertAt < 0) {
        if (word == QLatin1String("OFFSET") || word == QLatin1String("PROCEDURE"))
          insertAt = t.Pos - 1;
        else if (word == QLatin1String("UPDATE") && previous == QLatin1String("FOR"))
          insertAt = previousPos;
        else if (word == QLatin1String("IN") && previous == QLatin1String("LOCK"))
          insertAt = previousPos;
      }
      // Two-word clauses are recognised at their second word, so the first word's start is kept as
      // the place to insert. Any token that is no word clears it, so the two must follow each
      // other directly.
      previous = word;
      previousPos = t.Pos - 1;
    } else {
      previous.clear();
    }
    tk.NextToken();
  }
  QString result = text;
  if (!limited) {
    if (insertAt >= 0 && insertAt <= text.size())
      result = text.left(insertAt) + QStringLiteral("LIMIT 0 ") + text.mid(insertAt);
    else if (lastEnd >= 0 && lastEnd <= text.size())
      result = text.left(lastEnd) + QStringLiteral(" LIMIT 0") + text.mid(lastEnd);
    else
      result = text + QStringLiteral(" LIMIT 0");
  }
  Changed = result != SQL;
  return result;
}

TfmMyAddGridLevel::TfmMyAddGridLevel(QWidget *owner)
    : TfmBaseAddGridLevel(owner), FSqlTest(new TZMySqlQuery(this)) {
  setObjectName(QStringLiteral("fmMyAddGridLevel"));
  FSqlTest->setObjectName(QStringLiteral("SqlTest"));
  FSqlTest->SetOptions(ZOpt(doHourGlass) | ZOpt(doAutoFillDefs) | ZOpt(doUseRowId));
  FSqlTest->SetLinkOptions(loAlwaysResync);
  FSqlTest->SetExtraOptions(MyOpt(moStoreResult));
  FSqlTest->SetRequestLive(false);
}

TfmMyAddGridLevel::~TfmMyAddGridLevel() {
  // Closed while the form still exists; the query, a child of the form, is deleted only later by
  // the base destructor.
  FSqlTest->Close();
}

void TfmMyAddGridLevel::FormCreate() {
  TfmBaseAddGridLevel::FormCreate();
  rbSourceTable()->setChecked(true);
  rbTableView()->setChecked(true);
  buQueryBuilder()->setVisible(true);
  // Decided once per form: a hook bound after this point does not enable the button of a form
  // already created.
  if (QueryBuilderHook()) {
    buQueryBuilder()->setEnabled(true);
  } else {
    buQueryBuilder()->setEnabled(false);
    buQueryBuilder()->setToolTip(MissingWindowHint(QStringLiteral("ExecuteModalSQLBuilder")));
  }
  connect(buQueryBuilder(), &QPushButton::clicked, this, [this] { buQueryBuilderClick(); });
}

// One hook shared by all forms, handed out by reference so that start-up code can assign it; empty
// until then.
TfmMyAddGridLevel::TQueryBuilderHook &TfmMyAddGridLevel::QueryBuilderHook() {
  static TQueryBuilderHook hook;
  return hook;
}

void TfmMyAddGridLevel::buQueryBuilderClick() {
  if (!QueryBuilderHook())
    return;
  // The builder edits a copy, so a cancelled dialog leaves the form's query text as it was.
  QString sql = QueryText();
  if (QueryBuilderHook()(Database(), sql, this))
    SetQueryText(sql);
}

TMyDatabase *TfmMyAddGridLevel::MyDatabase() const {
  // Null without a database or with one of another kind; callers test for it.
  return dynamic_cast<TMyDatabase *>(Database());
}

QString TfmMyAddGridLevel::QuoteName(const QString &Name) const {
  // Only names that need quotes get them.
  return QuoteMySqlIdentifierIfNeeded(Name, false);
}

QString TfmMyAddGridLevel::ParamName(const QString &MasterColumn) const {
  // A master column whose name is no plain word (a blank, a minus, a
  // keyword in it) is a parameter in backquotes, which the dataset reads
  // back to the column's name.
  return GetParamPrefix() + QuoteName(MasterColumn);
}

bool TfmMyAddGridLevel::HasTable(const QString &Name) const {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return false;
  if (!db->Tables()->Refreshed())
    db->Tables()->Refresh();
  return db->Tables()->FindByName(Name) != nullptr;
}

QStringList TfmMyAddGridLevel::KeysToMaster(const QString &DetailTable,
                                            const QString &MasterTable) const {
  QStringList keys;
  TMyDatabase *db = MyDatabase();
  TMyTable *table = db ? db->Tables()->FindByName(DetailTable) : nullptr;
  if (!table)
    return keys;
  if (!table->Refreshed())
    table->Refresh();
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
    TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
    // A key that names no database refers to this one. Names are compared without regard to case,
    // so a reference to "Orders" matches a master "orders".
    const QString refDb = key->RefDatabaseName();
    if ((refDb.isEmpty() || refDb.compare(db->Name(), Qt::CaseInsensitive) == 0) &&
        key->RefTableName().compare(MasterTable, Qt::CaseInsensitive) == 0)
      keys << key->Name();
  }
  return keys;
}

void TfmMyAddGridLevel::FillTables() {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return;
  const QString master = MasterTableName();
  if (MasterLevel() && chByForeignKeys()->isEnabled() && chByForeignKeys()->isChecked()) {
    // The first listing by foreign keys reloads the tables even if they were loaded before; later
    // ones reuse them. The flag is set after the refresh, so a refresh that throws is tried again.
    if (!FTablesRefreshed) {
      TWaitCursor cursor;
      db->Tables()->Refresh();
      FTablesRefreshed = true;
    }
    for (int i = 0; i < db->Tables()->Count(); ++i) {
      const QString name = db->Tables()->GetItems(i)->Name();
      // Checking a table loads its details if they are not loaded yet, so the first pass can be
      // slow.
      if (!KeysToMaster(name, master).isEmpty() &&
          IndexOfImageComboItem(cbDetailTable3(), name) < 0)
        AddImageComboItem(cbDetailTable3(), name, 2, name);
    }
    return;
  }
  if (!db->Tables()->Refreshed())
    db->Tables()->Refresh();
  for (int i = 0; i < db->Tables()->Count(); ++i) {
    const QString name = db->Tables()->GetItems(i)->Name();
    AddImageComboItem(cbDetailTable3(), name, 2, name);
  }
}

void TfmMyAddGridLevel::FillForeignKeys(const QString &MasterTable, const QString &DetailTable) {
  const QStringList keys = KeysToMaster(DetailTable, MasterTable);
  for (const QString &key : keys)
    AddForeignKeyItem(key);
  // SelectForeignKey looks the key up in the table GetDetailTableName() returns, not in
  // DetailTable, so the form must already show that table.
  if (!keys.isEmpty())
    SelectForeignKey(keys.first());
}

void TfmMyAddGridLevel::SelectForeignKey(const QString &Name) {
  TMyDatabase *db = MyDatabase();
  TMyTable *table = db ? db->Tables()->FindByName(GetDetailTableName()) : nullptr;
  if (!table)
    return;
  // Cleared only once the table is found: an unknown table keeps the old links, an unknown key
  // name leaves none.
  tlLinks()->clear();
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
    TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
    if (key->Name() != Name)
      continue;
    const QStringList detail = key->FieldNames();
    const QStringList master = key->RefFieldNames();
    // Columns pair by position: detail (a, b) referring to master (x, y) gives the links x-a and
    // y-b. The shorter list sets the end.
    for (int k = 0; k < detail.size() && k < master.size(); ++k)
      AddLink(master[k], detail[k]);
  }
}

void TfmMyAddGridLevel::FillQueryFields(const QString &SQL) {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return;
  bool changed = false;
  const QString limited = LimitZeroQuery(SQL, changed);
  TZMySqlQuery q;
  q.SetDatabase(db->Connection());
  q.SetTransaction(db->Transaction());
  q.SetRequestLive(false);
  q.SetSql(limited);
  // A failure is reported: the unlimited text would read every row (and
  // take the locks of FOR UPDATE) just to learn the columns.
  q.Open();
  const auto close = qScopeGuard([&] { q.Close(); });
  // Reached only after a successful open, so a query that fails keeps the columns listed before.
  tlDetailFields()->clear();
  for (int i = 0; i < q.FieldCount(); ++i) {
    auto *item = new QListWidgetItem(q.Fields()->Fields(i)->FieldName(), tlDetailFields());
    if (dmImages())
      item->setIcon(dmImages()->ImageList()->Icon(4));
  }
  if (tlDetailFields()->count() > 0)
    tlDetailFields()->setCurrentRow(0);
}

// Runs the text exactly as given, without a zero limit.
void TfmMyAddGridLevel::TestParamQuery(const QString &SQL) {
  TMyDatabase *db = MyDatabase();
  // Also closes what a previous test left behind when its Open threw before the final Close.
  FSqlTest->Close();
  if (!db)
    return;
  FSqlTest->SetDatabase(db->Connection());
  FSqlTest->SetTransaction(db->Transaction());
  FSqlTest->SetSql(SQL);
  FSqlTest->Open();
  FSqlTest->Close();
}

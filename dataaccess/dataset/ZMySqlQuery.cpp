#include "dataaccess/dataset/ZMySqlQuery.h"

#include "dataaccess/direct/SqlTokens.h"
#include "dataaccess/direct/ZLibMySql.h"

namespace {

bool IsBinaryColumn(TFieldType t) {
  return t == ftBlob || t == ftBytes || t == ftVarBytes || t == ftGraphic;
}

} // namespace

TZMySqlQuery::TZMySqlQuery(QObject *AOwner) : TZDataset(AOwner) {
  FQuery = std::make_unique<TDirMySqlQuery>();
  FDatabaseType = dtMySql;
  SetParamCheck(true);
}

TZMySqlQuery::~TZMySqlQuery() {
  Close();
}

void TZMySqlQuery::FetchNextRecord() {
  TDirQuery *q = FQuery.get();
  if (q->Eof() || !q->Active())
    return;
  TZRow *row = AppendRow();
  const int count = std::min<int>(row->Values.size(), q->FieldCount());
  for (int i = 0; i < count; ++i) {
    if (q->FieldIsNull(i))
      continue;
    const TFieldType t = FColumns[i].FieldType;
    row->Values[i] = IsBinaryColumn(t) ? QVariant(q->FieldBytes(i)) : QVariant(q->Field(i));
  }
  q->Next();
}

bool TZMySqlQuery::GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                                    QString &OrgFieldName) {
  Database.clear();
  OrgTableName.clear();
  OrgFieldName.clear();
  TDirMySqlQuery *q = MySqlQuery();
  if (!q->Handle() || FieldNum < 0 || FieldNum >= q->FieldCount())
    return false;
  MySqlFieldSeek(q->Handle(), static_cast<unsigned>(FieldNum));
  const PMYSQL_FIELD f = MySqlFetchField(q->Handle());
  if (!f || !f->org_table || f->org_table_length == 0)
    return false;
  Database = q->ToUnicode(QByteArray(f->db, static_cast<int>(f->db_length)));
  OrgTableName = q->ToUnicode(QByteArray(f->org_table, static_cast<int>(f->org_table_length)));
  OrgFieldName = q->ToUnicode(QByteArray(f->org_name, static_cast<int>(f->org_name_length)));
  return !OrgFieldName.isEmpty();
}

QString TZMySqlQuery::ProcessIdent(const QString &Value) {
  return QuoteSqlIdent(Value, dtMySql);
}

// Column defaults, NULL rules, auto-increment and generated columns, and the
// keys of every table of the result, from the server's own lists.
void TZMySqlQuery::DefineTableDefs() {
  if (!Transaction())
    return;
  TDirQuery *q = Transaction()->QueryHandle();
  for (const QString &table : FTables) {
    const QString quoted = QuotedTableName(table);
    const QString name = table.mid(table.indexOf(u'\n') + 1);
    q->Close();
    q->SetSql(QStringLiteral("SHOW FULL COLUMNS FROM ") + quoted);
    q->Open();
    if (q->Active()) {
      const int cField = q->FieldIndex(QStringLiteral("Field"));
      const int cType = q->FieldIndex(QStringLiteral("Type"));
      const int cNull = q->FieldIndex(QStringLiteral("Null"));
      const int cDefault = q->FieldIndex(QStringLiteral("Default"));
      const int cExtra = q->FieldIndex(QStringLiteral("Extra"));
      while (!q->Eof()) {
        const QString field = q->Field(cField);
        for (TZColumnDesc &d : FColumns) {
          if (!SameText(d.Table, name) || d.Field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
          d.TypeName = q->Field(cType);
          d.IsNull = q->Field(cNull).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
          const QString extra = q->Field(cExtra).toLower();
          d.AutoInc = extra.contains(QLatin1String("auto_increment"));
          if (extra.contains(QLatin1String("generated")) &&
              !extra.contains(QLatin1String("default_generated")))
            d.ReadOnly = true;
          if (q->FieldIsNull(cDefault)) {
            d.Default = NoDefaultMarker();
          } else {
            d.Default = q->Field(cDefault);
            d.ServerDefault =
                d.Default.contains(u'(') ||
                d.Default.startsWith(QLatin1String("current_timestamp"), Qt::CaseInsensitive) ||
                extra.contains(QLatin1String("default_generated"));
            if (!d.ServerDefault && d.Default.size() >= 2 && d.Default.startsWith(u'\'') &&
                d.Default.endsWith(u'\'')) {
              QString inner = d.Default.mid(1, d.Default.size() - 2);
              d.Default = MySqlUnescapeText(inner.replace(QLatin1String("''"), QLatin1String("'")));
            }
          }
        }
        q->Next();
      }
    }
    q->Close();
    q->SetSql(QStringLiteral("SHOW KEYS FROM ") + quoted);
    q->Open();
    if (q->Active()) {
      const int cNonUnique = q->FieldIndex(QStringLiteral("Non_unique"));
      const int cKey = q->FieldIndex(QStringLiteral("Key_name"));
      const int cColumn = q->FieldIndex(QStringLiteral("Column_name"));
      while (!q->Eof()) {
        const QString key = q->Field(cKey);
        TZKeyDesc *desc = nullptr;
        for (TZKeyDesc &k : FKeys)
          if (SameText(k.Table, name) && k.Name == key)
            desc = &k;
        if (!desc) {
          FKeys.push_back(TZKeyDesc());
          desc = &FKeys.back();
          desc->Table = name;
          desc->Name = key;
          desc->KeyType = key == u"PRIMARY"              ? ktPrimary
                          : q->Field(cNonUnique) == u"0" ? ktUnique
                                                         : ktIndex;
        }
        desc->Fields << q->Field(cColumn);
        q->Next();
      }
    }
    q->Close();
  }
}

/*
 * Turns a statement template for an insert, update or delete into finished SQL and runs it on the
 * dataset's transaction. Apply does this in two steps: PrepareStatement replaces the parameters
 * with literals and stores the result, and ExecSql sends that stored text. Values come first from
 * the dataset's changed row and then, with parameter checking on, from the parameter list, which
 * is rebuilt whenever a template is set. Only one prepared statement exists at a time, because
 * preparing one kind clears the other two.
 */
#include "dataaccess/dataset/ZSqlUpdate.h"

#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/components/SqlTokens.h"

#include "platform/rtl/Variants.h"

TZSqlUpdate::TZSqlUpdate(QObject *AOwner) : TComponent(AOwner) {}

TZSqlUpdate::~TZSqlUpdate() {
  // The dataset would otherwise keep a pointer to a destroyed object. It is left alone if it has
  // since been given another update object.
  if (FDataset && FDataset->UpdateObject() == this)
    FDataset->SetUpdateObject(nullptr);
}

QString TZSqlUpdate::GetSql(TUpdateKind UpdateKind) const {
  switch (UpdateKind) {
  case ukModify:
    return FModifySql;
  case ukInsert:
    return FInsertSql;
  default:
    return FDeleteSql;
  }
}

void TZSqlUpdate::SetSql(TUpdateKind UpdateKind, const QString &Value) {
  switch (UpdateKind) {
  case ukModify:
    FModifySql = Value;
    break;
  case ukInsert:
    FInsertSql = Value;
    break;
  default:
    FDeleteSql = Value;
  }
  // With parameter checking on this empties the list first, so values assigned to parameters are
  // lost; set all templates before filling them.
  RebuildParams();
}

QString TZSqlUpdate::PreparedSql(TUpdateKind UpdateKind) const {
  switch (UpdateKind) {
  case ukModify:
    return FModifyQuery;
  case ukInsert:
    return FInsertQuery;
  default:
    return FDeleteQuery;
  }
}

void TZSqlUpdate::SetParamCheck(bool Value) {
  if (Value == FParamCheck)
    return;
  FParamCheck = Value;
  // A list that already has entries is kept, values included.
  if (FParamCheck && FParams.Count() == 0)
    RebuildParams();
}

void TZSqlUpdate::RebuildParams() {
  if (!FParamCheck)
    return;
  FParams.Clear();
  for (const QString *text : {&FDeleteSql, &FInsertSql, &FModifySql}) {
    QString buffer = *text, token;
    bool colon = false;
    while (!buffer.isEmpty()) {
      const int kind = ExtractSqlTokenSkipEol(buffer, token, dtMySql);
      if (kind == tkNone)
        break;
      if (colon && (kind == tkWord || kind == tkQuoted || kind == tkNumber)) {
        QString name = token;
        if (kind == tkQuoted)
          DeleteSqlQuotes(name);
        // A name used several times, or in several templates, gets one entry.
        if (!FParams.FindParam(name))
          FParams.Add(name);
        colon = false;
        continue;
      }
      // A second colon in a row clears the flag, so in a::int the word int is not taken for a
      // parameter.
      colon = token == u":" && !colon;
    }
  }
}

void TZSqlUpdate::PrepareStatement(TUpdateKind UpdateKind) {
  QString buffer = GetSql(UpdateKind), token, result;
  bool inWhere = false;
  int equalsAt = -1;
  auto startsWithBlank = [](const QString &s) {
    return !s.isEmpty() && (s[0] == u' ' || s[0] == u'\t' || s[0] == u'\r' || s[0] == u'\n');
  };
  while (!buffer.isEmpty()) {
    // The blanks between two tokens shrink to a single space.
    if (startsWithBlank(buffer))
      result += u' ';
    const int kind = ExtractSqlTokenSkipEol(buffer, token, dtMySql);
    if (kind == tkNone)
      break;
    const QString upper = token.toUpper();
    if (upper == u"WHERE")
      inWhere = true;
    else if (upper == u"ORDER" || upper == u"HAVING" || upper == u"GROUP" || token == u";")
      inWhere = false;
    if (token != u":" || buffer.startsWith(u':')) {
      if (token == u":" && buffer.startsWith(u':')) {
        result += QStringLiteral("::");
        buffer.remove(0, 1);
        equalsAt = -1;
        continue;
      }
      // Remembers where the equals sign starts in the result. Any other token resets it, so it is
      // set only when the sign directly precedes a parameter.
      if (token == u"=")
        equalsAt = result.size();
      else
        equalsAt = -1;
      result += token;
      continue;
    }
    // A parameter: the name follows the colon.
    QString name;
    const int nameKind = ExtractSqlToken(buffer, name, dtMySql);
    if (nameKind == tkNone)
      break;
    if (nameKind == tkQuoted)
      DeleteSqlQuotes(name);
    // Checked only here, so a template without parameters can be prepared with no dataset.
    if (!FDataset)
      DatabaseError(QStringLiteral("Dataset component not defined"));
    QString fieldName = name;
    bool old = false;
    // The prefix is cut off to find the field: OLD_ID reads the old value of ID. Without a prefix
    // the new value is used.
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
      fieldName = name.mid(4);
      old = true;
    } else if (name.startsWith(QLatin1String("NEW_"), Qt::CaseInsensitive)) {
      fieldName = name.mid(4);
    }
    QString literal;
    bool have = false;
    if (TField *f = FDataset->FindField(fieldName)) {
      QVariant value;
      if (!FDataset->GetChangeValue(f, old, value))
        value = QVariant();
      literal = FDataset->ValueToSql(value);
      have = true;
    } else if (FParamCheck) {
      if (TParam *p = FParams.FindParam(name)) {
        literal = FDataset->ValueToSql(p->Value());
        have = true;
      }
    }
    if (!have) {
      equalsAt = -1;
      continue;
    }
    // A comparison with NULL by = is never true in SQL, so in a WHERE part it is rewritten. For
    // WHERE a = :OLD_A the sign sits at 8; cutting there and trimming leaves WHERE a, and the
    // result is WHERE a IS NULL. In a SET list the = stays, as it is an assignment there.
    if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 && inWhere &&
        equalsAt >= 0) {
      result.truncate(equalsAt);
      while (result.endsWith(u' '))
        result.chop(1);
      result += QStringLiteral(" IS ") + literal;
    } else {
      result += literal;
    }
    equalsAt = -1;
  }
  FDeleteQuery.clear();
  FInsertQuery.clear();
  FModifyQuery.clear();
  switch (UpdateKind) {
  case ukModify:
    FModifyQuery = result.trimmed();
    break;
  case ukInsert:
    FInsertQuery = result.trimmed();
    break;
  default:
    FDeleteQuery = result.trimmed();
  }
}

// Does not prepare anything itself: it runs the literals as they were at the last
// PrepareStatement, and raises an error if that was for another kind.
void TZSqlUpdate::ExecSql(TUpdateKind UpdateKind) {
  if (!FDataset)
    DatabaseError(QStringLiteral("Dataset component not defined"));
  if (!FDataset->Transaction())
    DatabaseError(QStringLiteral("Transaction component not defined"));
  const QString sql = PreparedSql(UpdateKind);
  if (sql.trimmed().isEmpty())
    DatabaseError(QStringLiteral("UpdateSql query is empty"));
  FDataset->Transaction()->BatchExecSql(sql);
}

void TZSqlUpdate::Apply(TUpdateKind UpdateKind) {
  PrepareStatement(UpdateKind);
  ExecSql(UpdateKind);
}

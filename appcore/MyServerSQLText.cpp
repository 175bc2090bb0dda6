// Identifier quoting and the statement texts generated for an object.

#include "appcore/MyServer.h"
#include "sqllang/SqlTextRoutines.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Entries each on a line of their own (indented by two blanks unless told
// otherwise), joined by the separator.
QString JoinLines(const QStringList &entries, const QString &separator, bool indent = true) {
  QStringList lines;
  for (const QString &entry : entries)
    lines.append(CRLF + (indent ? QStringLiteral("  ") : QString()) + entry);
  return lines.join(separator);
}

// A value a routine parameter of that type takes in a generated call.
QString DefaultValueOf(TMyFieldType type) {
  if (IsNumericFieldType(type) || type == myftDecimal || type == myftBit || type == myftYear ||
      type == myftBoolean)
    return QStringLiteral("0");
  if (IsCharacterFieldType(type) || IsBlobOrTextFieldType(type) || IsEnumOrSetFieldType(type) ||
      type == myftBinary || type == myftVarBinary || type == myftJson)
    return QStringLiteral("''");
  return QStringLiteral("NULL");
}

} // namespace

QString TMyServer::FormatIdentifier(const QString &Identifier, TMetaDatabase *Database) {
  if (Identifier.isEmpty())
    return Identifier;
  auto *db = qobject_cast<TMyDatabase *>(Database);
  if (!db)
    return QuoteMySqlIdentifierIfNeeded(Identifier, false);
  bool quote = db->UseQuotes() || !IsPlainMySqlIdentifier(Identifier);
  if (!quote && db->Repository())
    quote = db->Repository()->KeyWords()->IndexOf(Identifier.toUpper()) >= 0;
  return quote ? QuoteMySqlIdentifier(Identifier) : Identifier;
}

QString TBaseServer::FormatUserIdentifier(const QString &Identifier, TMetaDatabase *Database) {
  const QString start = GetStartQuote();
  const QString end = GetEndQuote();
  if (start.size() == 1 && Identifier.size() >= 2 && Identifier.startsWith(start) &&
      Identifier.endsWith(end)) {
    // Already quoted by the user: kept when the quoting is whole (inner
    // quotes doubled), so that it reads back as one name.
    const QString name = DequoteName(Identifier, start[0]);
    QString requoted = name;
    requoted.replace(start, start + start);
    if (start + requoted + end == Identifier)
      return Identifier;
  }
  return FormatIdentifier(Identifier, Database);
}

QString TMyServer::GetObjectSQLText(const TExplorerObject *EO, TMetaDatabase *DB,
                                    TSqlGenerateType SqlType) {
  return GetObjectSQLTextEx(EO, DB, SqlType, QString(), QString());
}

QString TMyServer::GetObjectSQLTextEx(const TExplorerObject *EO, TMetaDatabase *DB,
                                      TSqlGenerateType SqlType, const QString &Alias,
                                      const QString &VarPrefix) {
  if (!EO)
    return QString();
  if (IsHostObject(EO->ObjType()))
    return SqlType == gtDefault ? EO->Name() : QString();
  if (EO->ObjType() == 1000 && SqlType == gtDefault) {
    const QString name =
        !EO->Name().isEmpty() ? EO->Name() : (EO->Database() ? EO->Database()->Name() : QString());
    return FormatIdentifier(name, DB);
  }
  TMetaNamedItem *obj = EO->GetObject();
  TManagerDatabase *ownDB = EO->Database();
  if (!obj || !ownDB || !DB)
    return QString();
  const QString alias = Alias.isEmpty() ? QString() : FormatIdentifier(Alias, DB);
  QString objName = FormatIdentifier(obj->Name(), DB);
  if (SqlType == gtDefault)
    return objName;

  const int kind = EO->ObjType();
  if (kind == 2 || kind == 28) {
    auto *table = qobject_cast<TMyTable *>(obj);
    auto *view = qobject_cast<TMyView *>(obj);
    TMyFields *fields = table ? table->Fields() : view ? view->Fields() : nullptr;
    if (!fields)
      return QString();
    qobject_cast<TMetaObject *>(obj)->RefreshIfNeed();
    if (ownDB != DB)
      objName = FormatIdentifier(ownDB->Name(), DB) + QLatin1Char('.') + objName;
    const QString prefix = !alias.isEmpty() && (SqlType == gtSelect || SqlType == gtUpdate)
                               ? alias + QLatin1Char('.')
                               : QString();
    QStringList columns, insertColumns, params, keyEntries, generatedKeyEntries, setEntries,
        rowEntries, nameAndType;
    for (int i = 0; i < fields->Count(); ++i) {
      const TMyField *field = fields->GetItems(i);
      const QString quoted = FormatIdentifier(field->Name(), DB);
      columns.append(prefix + quoted);
      // A parameter named after a column that is not a plain identifier (a
      // blank, a reserved word) is quoted, so that it stays one parameter.
      const QString param =
          QLatin1Char(':') + QuoteMySqlIdentifierIfNeeded(VarPrefix + field->Name(), false);
      const QString entry = prefix + quoted + QStringLiteral(" = ") + param;
      // The server computes a generated column and refuses a value for it.
      const bool generated = field->GeneratedType() != mgftUnknown;
      if (!generated) {
        insertColumns.append(quoted);
        params.append(param);
      }
      if (field->Flags() & myffPriKey) {
        (generated ? generatedKeyEntries : keyEntries).append(entry);
      } else if (!generated) {
        setEntries.append(entry);
        // NULL is equal to no value: "<=>" tells a row that holds one
        rowEntries.append(prefix + quoted + QStringLiteral(" <=> ") + param);
      }
      nameAndType.append(quoted + QLatin1Char(' ') + field->TypeAsString().toUpper() +
                         field->GetDimension());
    }
    // A row of a table without a primary key is told by all its columns,
    // and a table of key columns alone sets those: the statements run.
    // The end of a system-versioned row, which the server adds to the key,
    // is no part of what tells the current row.
    if (keyEntries.isEmpty())
      keyEntries = generatedKeyEntries;
    if (keyEntries.isEmpty())
      keyEntries = rowEntries;
    else if (setEntries.isEmpty())
      setEntries = keyEntries;
    switch (SqlType) {
    case gtSelect:
      return QStringLiteral("SELECT %1\r\nFROM %2;")
          .arg(JoinLines(columns, QStringLiteral(",")),
               CRLF + QStringLiteral("  ") + objName +
                   (alias.isEmpty() ? QString() : QLatin1Char(' ') + alias));
    case gtInsert:
      return QStringLiteral("INSERT INTO %1\r\n(%2) \r\nVALUE (%3);")
          .arg(objName, JoinLines(insertColumns, QStringLiteral(",")),
               JoinLines(params, QStringLiteral(",")));
    case gtUpdate:
      return QStringLiteral("UPDATE %1 \r\nSET %2 \r\nWHERE %3;")
          .arg(objName + (alias.isEmpty() ? QString() : QLatin1Char(' ') + alias),
               JoinLines(setEntries, QStringLiteral(",")),
               JoinLines(keyEntries, QStringLiteral(" AND ")));
    case gtDelete:
      return QStringLiteral("DELETE FROM %1 \r\nWHERE %2;")
          .arg(objName, JoinLines(keyEntries, QStringLiteral(" AND ")));
    case gtFields:
      return JoinLines(columns, QStringLiteral(","), false).trimmed();
    case gtNameAndType:
      return JoinLines(nameAndType, QStringLiteral(","), false).trimmed();
    default:
      return QString();
    }
  }
  if (kind == 26 || kind == 27) {
    auto *routine = qobject_cast<TMyStoredObject *>(obj);
    if (!routine)
      return QString();
    routine->RefreshIfNeed();
    QString setLines;
    QStringList args, paramNames;
    for (int i = 0; i < routine->Params()->Count(); ++i) {
      const TMyParameter *p = routine->Params()->GetItems(i);
      // A user variable named after a parameter: quoted when the name is not
      // a plain identifier, so that it stays one variable.
      const QString var = QuoteMySqlIdentifierIfNeeded(VarPrefix + p->Name, false);
      setLines += QStringLiteral("set @%1 = %2;\r\n").arg(var, DefaultValueOf(p->DataType));
      args.append(QStringLiteral(" @") + var);
      paramNames.append(VarPrefix + p->Name);
    }
    if (SqlType == gtParams)
      return JoinLines(paramNames, QStringLiteral(","), false).trimmed();
    if (SqlType == gtExecute)
      return setLines +
             (kind == 26 ? QStringLiteral("CALL %1(%2);") : QStringLiteral("SELECT %1(%2);"))
                 .arg(objName, args.join(QLatin1Char(',')));
  }
  return QString();
}

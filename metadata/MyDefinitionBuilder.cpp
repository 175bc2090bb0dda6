/*
 * Turns the metadata of a table, column, index or foreign key into the SQL that would create it.
 * GetDefinition picks the path by the object's kind; the static builders take what they need as
 * arguments, and GetTableDefinition joins their results into one CREATE TABLE. The features
 * argument tells what the target server can take, and many clauses are left out when it lacks
 * them. Object names are quoted by QuoteFor, and texts are escaped in the mode of the connection,
 * so both depend on the owning database. Clauses are appended in the order the server's grammar
 * expects, so moving one can make the statement invalid.
 */
#include "metadata/MyDefinitionBuilder.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"

namespace {

// Puts a blank before a piece and gives nothing for an empty one, so an absent clause leaves no
// double blank in the column text.
QString Blank(const QString &piece) {
  return piece.isEmpty() ? QString() : QLatin1Char(' ') + piece;
}

// Names are always quoted, unless the database's UseQuotes is off and the
// name is a plain identifier.
QString QuoteFor(const QString &name, const TMetaObject *object) {
  const TMyDatabase *db = nullptr;
  if (object)
    db = qobject_cast<TMyDatabase *>(object->OwnerDatabase());
  // Without a TMyDatabase as owner there is no setting to read, so the name is quoted, a form that
  // also holds for reserved words.
  return QuoteMySqlIdentifierIfNeeded(name, db ? db->UseQuotes() : true);
}

TMySqlEscapeMode EscapeModeOf(const TMetaObject *object) {
  const TMyDatabase *db = object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
  // EscapeMode is read only from an active database. Otherwise backslash escapes are assumed,
  // which is how a MySQL server reads strings unless its sql_mode has NO_BACKSLASH_ESCAPES.
  return db && db->Active() ? db->EscapeMode() : emBackslashEscapes;
}

// A default the server reads as a function rather than a text.
bool IsDefaultFunction(const QString &value) {
  const QString v = value.trimmed().toUpper();
  static const char *const functions[] = {"CURRENT_TIMESTAMP", "NOW",          "LOCALTIME",
                                          "LOCALTIMESTAMP",    "CURRENT_DATE", "CURRENT_TIME",
                                          "UTC_TIMESTAMP",     "SYSDATE"};
  // A name counts alone or with an argument list: "current_timestamp(3)" is upper-cased, begins
  // with "CURRENT_TIMESTAMP(" and ends with ")", so it is a function, while "nowhere" passes
  // neither test.
  for (const char *f : functions) {
    const QLatin1String name(f);
    if (v == name)
      return true;
    if (v.startsWith(name + QLatin1Char('(')) && v.endsWith(QLatin1Char(')')))
      return true;
  }
  return false;
}

// Decides whether a default may stand without quotes: "1e3" and "-5" may, while an empty text,
// "12abc" and " 5" with its blank may not.
bool IsNumberText(const QString &value) {
  bool ok = false;
  value.toDouble(&ok);
  return ok && !value.trimmed().isEmpty() && !value.contains(QLatin1Char(' '));
}

// The DEFAULT clause of a column, empty when it has none.
QString DefaultClause(const TMyField &field, TMySqlEscapeMode mode) {
  const QString value = field.DefaultValue();
  // An empty value means no default at all; an empty string as default arrives as two quote
  // characters and is handled below. A generated column cannot have a default, so its value is
  // dropped.
  if (value.isEmpty() || field.GeneratedType() != mgftUnknown)
    return QString();
  if (value == TMyField::DefaultNullMarker())
    return QStringLiteral("DEFAULT NULL");
  if (value == QLatin1String("''"))
    return QStringLiteral("DEFAULT ''");
  const TMyFieldType type = field.FieldType();
  // Only a date or time column takes NOW() and its kind bare: on a text
  // column "now()" is the text the user stored.
  const bool temporal =
      type == myftDate || type == myftDateTime || type == myftTimestamp || type == myftTime;
  if (temporal && IsDefaultFunction(value))
    return QStringLiteral("DEFAULT ") + value;
  // MySQL wants an expression default in parentheses. The test stands before those that would
  // write the value as a number or quote it as text.
  if (field.DefaultIsExpression())
    return QStringLiteral("DEFAULT (") + value + QLatin1Char(')');
  if (type == myftBit &&
      (value.startsWith(QLatin1String("b'")) || value.startsWith(QLatin1String("B'"))))
    return QStringLiteral("DEFAULT ") + value;
  // A number is bare only on a numeric, year or boolean column: the value 0 gives DEFAULT 0 on an
  // integer and DEFAULT '0' on a varchar. What no test has claimed is quoted and escaped as text.
  if ((IsNumericFieldType(type) || type == myftYear || type == myftBoolean) && IsNumberText(value))
    return QStringLiteral("DEFAULT ") + value;
  return QStringLiteral("DEFAULT ") + EscapeMySqlString(value, true, mode);
}

QString IndexColumns(const TMyIndex &index, const TMetaObject *context) {
  QStringList columns;
  // a key holding the application-time period WITHOUT OVERLAPS names the
  // period, never its columns, which the server lists among its parts
  const TMyTable *table = index.WithoutOverlaps().isEmpty() ? nullptr : index.Table();
  if (table && table->AppPeriodName().isEmpty())
    table = nullptr;
  // With table null this matches nothing, and the parts are written one by one as they are.
  const auto periodColumn = [table](const QString &name) {
    return table && (name.compare(table->AppPeriodStartColumn(), Qt::CaseInsensitive) == 0 ||
                     name.compare(table->AppPeriodEndColumn(), Qt::CaseInsensitive) == 0);
  };
  for (const TMyIndexPart &p : index.Parts()) {
    if (periodColumn(p.FieldName))
      continue;
    // A part on the first 10 characters in descending order comes out as name(10) DESC; a SubPart
    // of 0 means the whole column.
    QString c = QuoteFor(p.FieldName, context);
    if (p.SubPart > 0)
      c += QStringLiteral("(%1)").arg(p.SubPart);
    if (p.Descending)
      c += QStringLiteral(" DESC");
    columns << c;
  }
  // The period must be the last part of the key, so it is added after the loop. With a period p
  // over valid_from and valid_to, the parts id, valid_from, valid_to become id, p WITHOUT
  // OVERLAPS, with the names quoted as usual.
  if (table)
    columns << QuoteFor(index.WithoutOverlaps(), context) + QStringLiteral(" WITHOUT OVERLAPS");
  return columns.join(QStringLiteral(", "));
}

// The charset of a collation: the text before its first "_".
QString CharsetOfCollation(const QString &collation) {
  // utf8mb4_general_ci gives utf8mb4; a name without an underscore, such as binary, is its own
  // charset.
  const int us = collation.indexOf(QLatin1Char('_'));
  return us < 0 ? collation : collation.left(us);
}

} // namespace

// Without a database the options keep their initial values. SkipUniqueAlreadyThere is not set
// here, so a caller that writes a wholly new column must turn it off itself, as GetTableDefinition
// and GetDefinition do.
TMyFieldDefOptions TMyFieldDefOptions::ForDatabase(const TMyDatabase *database) {
  TMyFieldDefOptions o;
  if (!database)
    return o;
  o.ExcludePrimaryKey = database->DefGlags() & TMyDatabase::myfdExcludePriKeyInFieldDef;
  o.ExcludeAutoIncrement = database->DefGlags() & TMyDatabase::myfdExcludeAutoIncInFieldDef;
  o.ExcludeUnique = database->ForDBComparer();
  o.EscapeMode = database->Active() ? database->EscapeMode() : emBackslashEscapes;
  return o;
}

// --- columns ---------------------------------------------------------------

QString TMyDefinitionBuilder::GetFieldTypeText(const TMyField &field,
                                               const IMySqlSupportedFeatures &features) {
  const TMyFieldType type = field.FieldType();
  if (type == myftUnknown) {
    // a type this model does not know is written as the server wrote it
    return field.TypeAsIs().trimmed();
  }
  QString text = TMyField::GetFieldTypeAsString(type);
  // The value list of an ENUM or SET goes in with no escaping here, so PureValues must already be
  // quoted SQL.
  if (IsEnumOrSetFieldType(type)) {
    text += QLatin1Char('(') + field.PureValues() + QLatin1Char(')');
  } else if (IsFloatFieldType(type)) {
    // Size 10 with precision 2 gives (10,2); a negative precision means none was given and leaves
    // (10). Size 0 writes no brackets, and the server picks its default.
    if (field.Size() > 0)
      text += field.Precision() >= 0
                  ? QStringLiteral("(%1,%2)").arg(field.Size()).arg(field.Precision())
                  : QStringLiteral("(%1)").arg(field.Size());
  } else if (FieldTypeHasSize(type, features) && field.UseDimension() && field.Size() > 0) {
    // With UseDimension off, a type that can do without a length keeps its bare name, while CHAR,
    // VARCHAR, BINARY and VARBINARY fall through to the next branch, where even size 0 is written,
    // as (0).
    text += QStringLiteral("(%1)").arg(field.Size());
  } else if ((type == myftChar || type == myftVarChar || type == myftBinary ||
              type == myftVarBinary) &&
             field.Size() >= 0) {
    // these never go without a length
    text += QStringLiteral("(%1)").arg(field.Size());
  }
  return text;
}

// Writes one column from its name to its CHECK, for a CREATE TABLE or after ADD COLUMN. One of
// three middle parts is chosen: a row period, a generated expression, or a plain column with NULL,
// default and ON UPDATE.
QString TMyDefinitionBuilder::GetAlterFieldScript(const TMyField &field,
                                                  const IMySqlSupportedFeatures &features,
                                                  const TMyFieldDefOptions &options) {
  const TMyFieldType type = field.FieldType();
  const TMyFieldFlags flags = field.Flags();
  // With SkipUniqueAlreadyThere on, a key flag found in both OldFlags and Flags counts as present
  // on the server and is not written. With it off, old is 0 and the flags speak for themselves, as
  // a new column needs.
  const TMyFieldFlags old = options.SkipUniqueAlreadyThere ? field.OldFlags() : 0;
  QString text =
      QuoteFor(field.NameForDef(), &field) + QLatin1Char(' ') + GetFieldTypeText(field, features);
  // For an unknown type the text is the server's own wording, so no attributes are appended to it.
  if (type != myftUnknown) {
    if ((flags & myffUnsigned) && CanFieldTypeBeUnsigned(type, &features))
      text += QStringLiteral(" UNSIGNED");
    if ((flags & myffZeroFill) && IsNumericFieldType(type))
      text += QStringLiteral(" ZEROFILL");
  }
  // only the string and BLOB types take it; a column changed to another
  // type leaves it behind
  if (field.Compressed() && features.ServerType() == TMyServerType::mystMariaDB &&
      (IsBlobOrTextFieldType(type) || type == myftVarChar || type == myftVarBinary))
    text += QStringLiteral(" COMPRESSED");
  // Charset and collation are written together, so that the column does not depend on the defaults
  // of the table it lands in.
  const bool character = IsCharacterFieldType(type) || type == myftSet;
  if (character && !field.Collation().isEmpty() && features.IsFieldCollationSupported())
    text += QStringLiteral(" CHARACTER SET %1 COLLATE %2")
                .arg(QuoteMySqlIdentifierIfNeeded(CharsetOfCollation(field.Collation()), false),
                     QuoteMySqlIdentifierIfNeeded(field.Collation(), false));
  if (character && (flags & myffBinary))
    text += QStringLiteral(" BINARY");
  // A generated column on a server without that feature reaches the last branch and is written as
  // a plain column; DefaultClause gives it no default.
  const bool generated = field.GeneratedType() != mgftUnknown;
  if (field.RowPeriod() != mrpNone) {
    // the server fills it with each row version's start or end
    text += field.RowPeriod() == mrpRowStart ? QStringLiteral(" GENERATED ALWAYS AS ROW START")
                                             : QStringLiteral(" GENERATED ALWAYS AS ROW END");
    if (field.Invisible())
      text += QStringLiteral(" INVISIBLE");
  } else if (generated && features.IsGeneratedFieldSupported()) {
    // Both markers are replaced in one pass, so an expression that itself contains "%2", such as
    // the modulo in "id %2", is not touched. Two chained arg calls would put the kind into it.
    text += QStringLiteral(" GENERATED ALWAYS AS (%1) %2")
                .arg(field.GeneratedExpression(),
                     TMyField::GetGeneratedFieldTypeAsString(field.GeneratedType()));
    // MariaDB takes no NULL / NOT NULL on a generated column
    if ((flags & myffNotNull) && features.ServerType() == TMyServerType::mystMySQL)
      text += QStringLiteral(" NOT NULL");
    if (field.Invisible())
      text += QStringLiteral(" INVISIBLE");
  } else {
    // NULL is spelled out because a TIMESTAMP column without it becomes NOT NULL on servers where
    // explicit_defaults_for_timestamp is off.
    text += (flags & myffNotNull) ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    // a definition without it would show the column to SELECT *
    if (field.Invisible())
      text += QStringLiteral(" INVISIBLE");
    text += Blank(DefaultClause(field, options.EscapeMode));
    if (field.OnUpdateCurrentTimestamp() &&
        (type == myftTimestamp ||
         (type == myftDateTime && features.IsDatetimeCurrentTimestampSupported()))) {
      text += QStringLiteral(" ON UPDATE CURRENT_TIMESTAMP");
      // The fraction has to match the column's own: a DATETIME(3) takes ON UPDATE
      // CURRENT_TIMESTAMP(3), and MySQL refuses the clause without the (3).
      if (field.UseDimension() && field.Size() > 0 && features.IsMicrosecondsSupported())
        text += QStringLiteral("(%1)").arg(field.Size());
    }
  }
  if ((flags & myffAutoIncrement) && !options.ExcludeAutoIncrement)
    text += QStringLiteral(" AUTO_INCREMENT");
  // a key the column already has is not created a second time
  if ((flags & myffUnique) && !(old & myffUnique) && !options.ExcludeUnique &&
      !(flags & myffPriKey))
    text += QStringLiteral(" UNIQUE");
  // A primary key is unique already, so the test above leaves UNIQUE out for it; a second index on
  // the same column would only cost space and time.
  if ((flags & myffPriKey) && !(old & myffPriKey) && !options.ExcludePrimaryKey)
    text += QStringLiteral(" PRIMARY KEY");
  // a definition without it would keep the column's old values in the history
  if (field.WithoutVersioning())
    text += QStringLiteral(" WITHOUT SYSTEM VERSIONING");
  if (!field.Comment().isEmpty() && features.IsFieldCommentSupported())
    text +=
        QStringLiteral(" COMMENT ") + EscapeMySqlString(field.Comment(), true, options.EscapeMode);
  // a definition without it would drop the column's check on the server
  if (!field.CheckExpression().isEmpty())
    text += QStringLiteral(" CHECK (") + field.CheckExpressionForDef() + QLatin1Char(')');
  return text;
}

// --- indexes ---------------------------------------------------------------

QString TMyDefinitionBuilder::GetCreateIndexDefinition(const TMyIndex &index,
                                                       const IMySqlSupportedFeatures &features,
                                                       bool insideTable, TMySqlEscapeMode mode) {
  // Gives a clause for CREATE TABLE or a whole statement: a plain index k on column a reads KEY k
  // (a) in the first form and ALTER TABLE t ADD INDEX k (a); in the second. Primary is tested
  // first, whatever the kind, and its head carries no name.
  const TMyIndexType kind = index.IndexType();
  // an index without a name is named by the server
  const QString name =
      index.NameForDef().isEmpty() ? QString() : QuoteFor(index.NameForDef(), &index);
  QString head;
  if (insideTable) {
    if (index.Primary())
      head = QStringLiteral("PRIMARY KEY");
    else if (kind != mitNone)
      head = QStringLiteral("%1 KEY %2").arg(TMyIndex::GetIndexTypeAsString(kind), name);
    else
      head = QStringLiteral("KEY %1").arg(name);
  } else {
    TMyTable *table = index.Table();
    const QString t = QuoteFor(table ? table->Name() : index.TableName(), &index);
    if (index.Primary())
      head = QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY").arg(t);
    else if (kind != mitNone)
      head = QStringLiteral("ALTER TABLE %1 ADD %2 INDEX %3")
                 .arg(t, TMyIndex::GetIndexTypeAsString(kind), name);
    else
      head = QStringLiteral("ALTER TABLE %1 ADD INDEX %2").arg(t, name);
  }
  // An index without a name leaves a trailing blank in the head, which would double the one before
  // the column list.
  head = head.trimmed();
  QStringList pieces{head};
  // The server's grammar has no USING choice for FULLTEXT and SPATIAL indexes, so it is written
  // for the plain and unique kinds only.
  if (index.IndexUsing() != miuDefault && (kind == mitNone || kind == mitUnique))
    pieces << QStringLiteral("USING %1").arg(TMyIndex::GetIndexUsingAsString(index.IndexUsing()));
  QString text = pieces.join(QLatin1Char(' '));
  text += QStringLiteral(" (") + IndexColumns(index, &index) + QLatin1Char(')');
  if (features.IsIndexKeyBlockSizeSupported() && index.KeyBlockSize() > 0)
    text += QStringLiteral(" KEY_BLOCK_SIZE=%1").arg(index.KeyBlockSize());
  if (features.IsIndexParserSupported() && kind == mitFullText && !index.ParserName().isEmpty())
    text += QStringLiteral(" WITH PARSER %1").arg(QuoteFor(index.ParserName(), &index));
  if (features.IsIndexCommentSupported() && !index.Comment().isEmpty())
    text += QStringLiteral(" COMMENT %1").arg(EscapeMySqlString(index.Comment(), true, mode));
  // a definition without it would have the optimizer use the index again
  if (index.Ignored() && features.ServerType() == TMyServerType::mystMariaDB)
    text += QStringLiteral(" IGNORED");
  // Only the standalone statement ends itself; inside a table the caller joins the clauses with
  // commas.
  if (!insideTable)
    text += QLatin1Char(';');
  return text;
}

// --- foreign keys ----------------------------------------------------------

QString TMyDefinitionBuilder::GetForeignKeyClause(const TMyForeignKey &key,
                                                  const IMySqlSupportedFeatures &features) {
  // A key whose action words this model cannot read would be re-created
  // with a guessed action: refuse instead.
  if (key.HasUnknownAction())
    throw EMetaError(
        QStringLiteral("The foreign key %1 has an action this program does not know (%2, %3); it "
                       "is not written.")
            .arg(QuoteMySqlIdentifier(key.Name()), key.DeleteActionText(), key.UpdateActionText()));
  auto quoteList = [&](const QStringList &names) {
    QStringList out;
    for (const QString &n : names)
      out << QuoteFor(n, &key);
    return out.join(QStringLiteral(", "));
  };
  QString text;
  if (features.IsForeignNamesSupported() && !key.NameForDef().isEmpty())
    text = QStringLiteral("CONSTRAINT %1 ").arg(QuoteFor(key.NameForDef(), &key));
  QString ref = QuoteFor(key.RefTableName(), &key);
  // An unqualified reference resolves to the database in which the table is created; a key with a
  // database name stays tied to that database wherever the script runs.
  if (!key.RefDatabaseName().isEmpty())
    ref = QuoteFor(key.RefDatabaseName(), &key) + QLatin1Char('.') + ref;
  // The columns of the two lists pair up by position, so neither may be sorted or filtered.
  text += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
              .arg(quoteList(key.FieldNames()), ref, quoteList(key.RefFieldNames()));
  if (features.IsForeignOnDeleteSupported())
    text +=
        QStringLiteral(" ON DELETE ") + TMyForeignKey::GetForeignActionAsString(key.DeleteAction());
  if (features.IsForeignOnUpdateSupported())
    text +=
        QStringLiteral(" ON UPDATE ") + TMyForeignKey::GetForeignActionAsString(key.UpdateAction());
  return text;
}

// --- tables ----------------------------------------------------------------

QString TMyDefinitionBuilder::GetTableOptionsText(const TMyTable &table,
                                                  const IMySqlSupportedFeatures &features,
                                                  int trimCommentsLength, TMySqlEscapeMode mode) {
  const TMyTableOptions &o = table.Options();
  // Each option is a piece of its own, joined by blanks at the end. One left at its unset value
  // adds nothing, so the result can be empty, which GetTableDefinition tests for.
  QStringList out;
  // no engine chosen: the server's default engine
  const QString engine = table.EngineName();
  if (!engine.isEmpty())
    out << QStringLiteral("ENGINE=") + QuoteMySqlIdentifierIfNeeded(engine, false);
  // Counting starts at 1 anyway, so only a higher value is worth writing.
  if (o.AutoIncrement > 1)
    out << QStringLiteral("AUTO_INCREMENT=%1").arg(o.AutoIncrement);
  if (o.AvgRowLength > 0 && features.IsAvgRowLengthSupported())
    out << QStringLiteral("AVG_ROW_LENGTH=%1").arg(o.AvgRowLength);
  if (o.CheckSum)
    out << QStringLiteral("CHECKSUM=1");
  if (features.IsCollationSupported() && (!o.Collation.isEmpty() || !o.Charset.isEmpty())) {
    // An explicit charset wins over the derived one. With only a collation, latin1_swedish_ci
    // gives DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci.
    const QString charset = o.Charset.isEmpty() ? CharsetOfCollation(o.Collation) : o.Charset;
    QString cs = QStringLiteral("DEFAULT CHARSET=") + QuoteMySqlIdentifierIfNeeded(charset, false);
    if (!o.Collation.isEmpty())
      cs += QStringLiteral(" COLLATE=") + QuoteMySqlIdentifierIfNeeded(o.Collation, false);
    out << cs;
  }
  QString comment = table.Comment();
  // The cut is made before the escaping, so it cannot split an escape sequence. A limit of 0 or
  // less keeps the comment whole.
  if (trimCommentsLength > 0)
    comment = comment.left(trimCommentsLength);
  if (!comment.isEmpty())
    out << QStringLiteral("COMMENT=") + EscapeMySqlString(comment, true, mode);
  if (!o.ConnectStr.isEmpty())
    out << QStringLiteral("CONNECTION=") + EscapeMySqlString(o.ConnectStr, true, mode);
  if (!o.DataDirectory.isEmpty())
    out << QStringLiteral("DATA DIRECTORY=") + EscapeMySqlString(o.DataDirectory, true, mode);
  if (!o.IndexDirectory.isEmpty())
    out << QStringLiteral("INDEX DIRECTORY=") + EscapeMySqlString(o.IndexDirectory, true, mode);
  if (o.DelayKeyWrite && features.IsDelayKeyWriteSupported())
    out << QStringLiteral("DELAY_KEY_WRITE=1");
  if (o.InsertMethodGiven)
    out << QStringLiteral("INSERT_METHOD=") +
               TMyTableOptions::GetInsertMethodAsString(o.InsertMethod);
  if (o.KeyBlockSize > 0 && features.IsKeyBlockSizeSupported())
    out << QStringLiteral("KEY_BLOCK_SIZE=%1").arg(o.KeyBlockSize);
  if (o.MaxRows > 0)
    out << QStringLiteral("MAX_ROWS=%1").arg(o.MaxRows);
  if (o.MinRows > 0)
    out << QStringLiteral("MIN_ROWS=%1").arg(o.MinRows);
  // This option has three states: negative is unset and writes nothing, 0 writes PACK_KEYS=0, and
  // a higher value writes PACK_KEYS=1.
  if (o.PackKeys >= 0)
    out << QStringLiteral("PACK_KEYS=%1").arg(o.PackKeys ? 1 : 0);
  // The server must know ROW_FORMAT at all and this format in particular; a format that fails
  // either test is left out, and the server's default applies.
  const TMyRowFormat rowFormat = o.GetRowFormat();
  if (rowFormat != myrfDefault && features.IsRowFormatSupported() &&
      IsRowFormatAvailable(rowFormat, features))
    out << QStringLiteral("ROW_FORMAT=") + TMyStorageEngine::GetRowFormatAsString(rowFormat);
  if (!o.Union.trimmed().isEmpty()) {
    // Names may come with or without backquotes: each is trimmed, stripped and quoted again, so
    // none is quoted twice. Empty pieces, as from a trailing comma, are skipped.
    QStringList tables;
    for (const QString &t : o.Union.split(QLatin1Char(','), Qt::SkipEmptyParts))
      tables << QuoteFor(DequoteName(t.trimmed(), QLatin1Char('`')), &table);
    out << QStringLiteral("UNION=(%1)").arg(tables.join(QLatin1Char(',')));
  }
  // These go last and as they stand, with no quoting or escaping here.
  out << o.OtherOptions;
  return out.join(QLatin1Char(' '));
}

// Columns, periods and checks are written whenever the table has them, while DefinitionType
// selects indexes, foreign keys and triggers. The bracketed clauses are collected first and joined
// once, so an absent one leaves no stray comma.
QString TMyDefinitionBuilder::GetTableDefinition(const TMyTable &table,
                                                 const IMySqlSupportedFeatures &features) {
  const TMyDatabase *db = table.MyDatabase();
  const TMySqlEscapeMode mode = EscapeModeOf(&table);
  const TMyTableDefTypes parts = table.DefinitionType();
  const bool withIndices = parts & mtdtIndices;
  TMyFieldDefOptions fieldOptions = TMyFieldDefOptions::ForDatabase(db);
  // Nothing exists yet in a table being created, so a key flag counts even when OldFlags has it
  // too.
  fieldOptions.SkipUniqueAlreadyThere = false;
  fieldOptions.EscapeMode = mode;
  // This must be known before the first column is written: an inline PRIMARY KEY beside a PRIMARY
  // KEY clause would define two, which the server refuses.
  bool hasPrimaryIndex = false;
  for (int i = 0; i < table.Indices()->Count(); ++i)
    hasPrimaryIndex |= table.Indices()->GetItems(i)->Primary();

  QStringList clauses;
  for (int i = 0; i < table.Fields()->Count(); ++i) {
    const TMyField *f = table.Fields()->GetItems(i);
    // A fresh copy for each column, since the exclusions set below hold for that column alone.
    TMyFieldDefOptions o = fieldOptions;
    // keys written as index clauses are not written inline as well
    if (withIndices && hasPrimaryIndex)
      o.ExcludePrimaryKey = true;
    // A column email with the unique flag and a one-part unique index on it would get two indexes,
    // so the inline word is dropped and the named clause stays. An index over several columns does
    // not make one of them unique and drops nothing. Without index clauses, the inline words are
    // what carries the keys.
    if (withIndices) {
      for (int k = 0; k < table.Indices()->Count(); ++k) {
        const TMyIndex *index = table.Indices()->GetItems(k);
        if (index->Unique() && index->Parts().size() == 1 &&
            index->Parts().first().FieldName.compare(f->Name(), Qt::CaseInsensitive) == 0)
          o.ExcludeUnique = true;
      }
    }
    clauses << GetAlterFieldScript(*f, features, o);
  }
  // before the keys that hold it WITHOUT OVERLAPS
  if (!table.AppPeriodName().isEmpty())
    clauses << QStringLiteral("PERIOD FOR %1 (%2, %3)")
                   .arg(QuoteFor(table.AppPeriodName(), &table),
                        QuoteFor(table.AppPeriodStartColumn(), &table),
                        QuoteFor(table.AppPeriodEndColumn(), &table));
  if (withIndices)
    for (int i = 0; i < table.Indices()->Count(); ++i)
      clauses << GetCreateIndexDefinition(*table.Indices()->GetItems(i), features, true, mode);
  // A key with an unreadable action throws out of this loop, so the caller gets no table text at
  // all rather than one that lacks the key.
  if ((parts & mtdtForeignKeys) && features.IsForeignKeysSupported())
    for (int i = 0; i < table.ForeignKeys()->Count(); ++i)
      clauses << GetForeignKeyClause(*table.ForeignKeys()->GetItems(i), features);
  if (!table.PeriodStartColumn().isEmpty() && !table.PeriodEndColumn().isEmpty())
    clauses << QStringLiteral("PERIOD FOR SYSTEM_TIME (%1, %2)")
                   .arg(QuoteFor(table.PeriodStartColumn(), &table),
                        QuoteFor(table.PeriodEndColumn(), &table));
  // Clause is taken whole, so it has to be complete SQL, the word CHECK included.
  for (const TMyCheckConstraint &check : table.CheckConstraints())
    clauses << check.Clause;

  QString text =
      QStringLiteral("CREATE %1TABLE %2 (\n  ")
          .arg(table.Temporary() && features.IsTempTablesSupported() ? QStringLiteral("TEMPORARY ")
                                                                     : QString(),
               QuoteFor(table.NameForDef(), &table));
  text += clauses.join(QStringLiteral(",\n  "));
  text += QStringLiteral("\n)");
  const QString options =
      GetTableOptionsText(table, features, db ? db->TrimCommentsLength() : 0, mode);
  if (!options.isEmpty())
    text += QLatin1Char(' ') + options;
  if (table.SystemVersioned())
    text += QStringLiteral(" WITH SYSTEM VERSIONING");
  // PARTITION BY has to follow the table options and the versioning words. The partition model is
  // asked first; only when it gives nothing for a system-versioned table is the
  // SystemTimePartitioning text used.
  QString partitions = GetPartitionsDefinition(table, mode);
  if (partitions.isEmpty() && table.SystemVersioned())
    partitions = table.SystemTimePartitioning();
  if (!partitions.isEmpty())
    text += QLatin1Char('\n') + partitions;
  text += QLatin1Char(';');
  // each trigger between DELIMITER lines, under the sql_mode it was made under
  if (parts & mtdtTriggers)
    for (int i = 0; i < table.Triggers()->Count(); ++i) {
      // A trigger is a statement of its own, so it starts on a new line after the semicolon that
      // ends the CREATE TABLE; one without text is skipped and leaves no stray semicolon.
      const QString trigger = table.Triggers()->GetItems(i)->GetDelimitedDefinition().trimmed();
      if (!trigger.isEmpty())
        text += QLatin1Char('\n') + EnsureTrailingSemicolon(trigger);
    }
  return text;
}

// The text takes one of three forms: the method alone when no partitions are listed, the method
// with a count, or the method with the full list. An unpartitioned table gives an empty text.
QString TMyDefinitionBuilder::GetPartitionsDefinition(const TMyTable &table,
                                                      TMySqlEscapeMode mode) {
  const TMyPartitions *partitions = table.Partitions();
  if (!partitions || partitions->PartitionType() == mptNoPartition)
    return QString();
  QString text = QStringLiteral("PARTITION BY %1(%2)")
                     .arg(partitions->PartitionMethod(), partitions->PartitionExpression());
  if (partitions->SubPartitionType() != mptNoPartition)
    text += QStringLiteral("\nSUBPARTITION BY %1(%2)")
                .arg(partitions->SubPartitionMethod(), partitions->SubPartitionExpression());
  if (partitions->Count() == 0)
    return text; // the server makes its one partition
  // Partitions and sub-partitions the server numbered itself (p0, p1, ...;
  // p0sp0, p0sp1, ...) are written as their count, as the server writes
  // them, so that a copy is made as the source was.
  const bool ranged =
      partitions->PartitionType() == mptRange || partitions->PartitionType() == mptList;
  // RANGE and LIST partitions carry values that a count cannot express, so numbered starts false
  // for them and the list is written.
  bool numbered = !ranged, subNumbered = partitions->SubPartitionType() != mptNoPartition;
  // Item 0 exists, because an empty list has returned above. Its number of sub-partitions is the
  // one each partition must match.
  const qsizetype subCount = partitions->GetItems(0)->SubPartitionNames().size();
  for (int i = 0; i < partitions->Count(); ++i) {
    const TMyPartition *p = partitions->GetItems(i);
    // One partition off the pattern, or with a comment or sub-partitions, keeps the full list.
    // Hash partitions p0, p1, p2 give PARTITIONS 3, while p0, p2 fail at i = 1, where p1 is
    // expected.
    numbered = numbered && p->Name() == QStringLiteral("p%1").arg(i) && p->Comment().isEmpty() &&
               p->SubPartitionNames().isEmpty();
    subNumbered = subNumbered && subCount > 0 && p->SubPartitionNames().size() == subCount;
    // The pattern builds on the partition's own name, which need not be numbered: a partition
    // named old must have oldsp0 and oldsp1. When all partitions pass with two each, SUBPARTITIONS
    // 2 is written.
    for (qsizetype j = 0; subNumbered && j < subCount; ++j)
      subNumbered = p->SubPartitionNames().at(j) == p->Name() + QStringLiteral("sp%1").arg(j);
  }
  // Returning before the SUBPARTITIONS line loses no count: numbered requires that no partition
  // lists sub-partitions, so subCount is 0 here.
  if (numbered)
    return text + QStringLiteral("\nPARTITIONS %1").arg(partitions->Count());
  // The same flag goes to GetPartitionClause below, so that the count and the clauses agree on how
  // the sub-partitions are given.
  if (subNumbered)
    text += QStringLiteral("\nSUBPARTITIONS %1").arg(subCount);
  QStringList parts;
  for (int i = 0; i < partitions->Count(); ++i)
    parts << QStringLiteral("  ") + partitions->GetItems(i)->GetPartitionClause(mode, !subNumbered);
  return text + QStringLiteral("(\n") + parts.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

// --- by kind ---------------------------------------------------------------

bool TMyDefinitionBuilder::GetDefinition(const IMySqlSupportedFeatures &features,
                                         QString &text) const {
  if (auto *table = qobject_cast<TMyTable *>(FObject)) {
    text = GetTableDefinition(*table, features);
    return true;
  }
  if (auto *field = qobject_cast<TMyField *>(FObject)) {
    TMyTable *table = field->Table();
    // The column is new to the table it is added to, so its old flags do not count. Its keys are
    // written inline unless the database's settings exclude them.
    TMyFieldDefOptions o = TMyFieldDefOptions::ForDatabase(field->MyDatabase());
    o.SkipUniqueAlreadyThere = false;
    text = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
               .arg(QuoteFor(table ? table->Name() : QString(), field),
                    GetAlterFieldScript(*field, features, o));
    return true;
  }
  if (auto *index = qobject_cast<TMyIndex *>(FObject)) {
    // The false asks for the standalone form, which brings its own semicolon; the column and
    // foreign key branches add theirs here.
    text = GetCreateIndexDefinition(*index, features, false, EscapeModeOf(index));
    return true;
  }
  if (auto *key = qobject_cast<TMyForeignKey *>(FObject)) {
    TMyTable *table = key->Table();
    // GetForeignKeyClause can throw EMetaError; text then keeps its earlier value.
    text = QStringLiteral("ALTER TABLE %1 ADD %2;")
               .arg(QuoteFor(table ? table->Name() : QString(), key),
                    GetForeignKeyClause(*key, features));
    return true;
  }
  // For other kinds text gets the object's own Definition, yet the result is false, which tells
  // the caller that it was not built here for the given features. Without an object text stays
  // untouched.
  if (FObject)
    text = FObject->Definition();
  return false;
}

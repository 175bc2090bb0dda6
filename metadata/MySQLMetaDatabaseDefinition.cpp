#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"

#include <QRegularExpression>

// The schema's own definition: SHOW CREATE DATABASE, and its default
// character set and collation.

void TMyDatabase::RefreshDefinition() {
  if (!Active())
    throw EMetaError(DatabaseNotOpenedText(Name()));
  const TMySqlEscapeMode mode = EscapeMode();
  const TMyRows create = ReadRows(MyDatabaseDefinitionSql(Name(), false, mode));
  const QString text = create.Rows.value(0).value(1);
  QString charset, collation;
  if (UseIS()) {
    const TMyRows rows = ReadRows(MyDatabaseDefinitionSql(Name(), true, mode));
    charset = rows.Rows.value(0).value(0);
    collation = rows.Rows.value(0).value(1);
  } else {
    // "CREATE DATABASE `x` /*!40100 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin */"
    static const QRegularExpression cs(QStringLiteral("DEFAULT\\s+CHARACTER\\s+SET\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression co(QStringLiteral("\\sCOLLATE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // the name is quoted and may hold these words itself: look after it
    const QString head = QStringLiteral("DATABASE ") + QuoteMySqlIdentifier(Name());
    const int at = text.indexOf(head);
    const QString options = at < 0 ? text : text.mid(at + head.size());
    charset = cs.match(options).captured(1);
    collation = co.match(options).captured(1);
    // a schema with its character set's default collation names none
    if (!charset.isEmpty() && collation.isEmpty())
      collation = Collations().GetDefaultCollation(charset);
  }
  FDBCreateText = text;
  FDBCharacterSet = charset;
  FDBCollation = collation;
  FDBDefinitionLoaded = true;
}

void TMyDatabase::Refresh() {
  if (WorkOffline())
    return;
  FDBDefinitionLoaded = false;
  if (FTriggerList)
    FTriggerList->ResetRefreshed();
  TServObjDatabase::Refresh();
}

void TMyDatabase::ForgetObjects() {
  if (Active())
    return;
  FDBDefinitionLoaded = false;
  if (FTriggerList) {
    FTriggerList->Clear();
    FTriggerList->ResetRefreshed();
  }
  TServObjDatabase::ForgetObjects();
}

void TMyDatabase::MarkObjectsUnread() {
  if (!Modified())
    FDBDefinitionLoaded = false;
  if (FTriggerList)
    FTriggerList->ResetRefreshed();
  TServObjDatabase::MarkObjectsUnread();
}

void TMyDatabase::EnsureDefinition() const {
  // after a commit or a rollback the server's text counts again
  if (FDBReloadAfterChange && !Modified()) {
    FDBReloadAfterChange = false;
    FDBDefinitionLoaded = false;
  }
  if (FDBDefinitionLoaded || IsNew() || !Active())
    return;
  const_cast<TMyDatabase *>(this)->RefreshDefinition();
}

QString TMyDatabase::DBCharacterSet() const {
  EnsureDefinition();
  return FDBCharacterSet;
}

QString TMyDatabase::DBCollation() const {
  EnsureDefinition();
  return FDBCollation;
}

void TMyDatabase::SetDBCharacterSet(const QString &value) {
  EnsureDefinition(); // a later first reading must not replace the new value
  ChangeProperty(FDBCharacterSet, value, macModify);
}

void TMyDatabase::SetDBCollation(const QString &value) {
  EnsureDefinition();
  ChangeProperty(FDBCollation, value, macModify);
}

QString TMyDatabase::DoGetDefinition() const {
  EnsureDefinition();
  return FDBCreateText;
}

void TMyDatabase::SaveState() {
  TServObjDatabase::SaveState();
  FSavedDBCharacterSet = FDBCharacterSet;
  FSavedDBCollation = FDBCollation;
  // once the changes are committed or rolled back, the server's text is
  // read again on the next use (pending values are not read over)
  FDBReloadAfterChange = true;
}

void TMyDatabase::RestoreState() {
  TServObjDatabase::RestoreState();
  FDBCharacterSet = FSavedDBCharacterSet;
  FDBCollation = FSavedDBCollation;
  FSchemaName.clear(); // a pending rename of the schema
}

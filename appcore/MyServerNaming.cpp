// Names of privileges and FLUSH options, the account list, names proposed
// for new foreign keys and triggers, and look-ups over a database's tables.

#include "appcore/MyServer.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTemplates.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/VantixCommonFunx.h"

namespace {

// Turns codes into display names, proposes names for new table parts, and looks things up by name
// in a database's tables. A proposed name starts as a template from the settings, has its tags
// filled in one after another, and then gets the first free number; without settings the template
// is empty, and so is the name. The look-ups work only on a TMyDatabase and answer "nothing" for
// another kind. They bring the table names up to date before searching, so a search must not be
// moved ahead of that refresh.
const QString NumForDup = QStringLiteral("[num_for_dup]");

// Works on its own copy of the text and replaces each occurrence of the tag, whatever its letter
// case. A template without the tag comes back unchanged.
QString ReplaceTag(QString text, const QString &tag, const QString &value) {
  return text.replace(tag, value, Qt::CaseInsensitive);
}

// A table sub-item template of the settings (empty without settings).
QString SubItemTemplate(QString (TMyTableSubItemTemplates::*value)() const) {
  // A missing server, missing settings or sub-items of another type all end in a null templates
  // pointer, so callers get an empty string instead of an error.
  TBaseServer *server = GetServerKind();
  TBaseAppSettings *settings = server ? server->AppSettings() : nullptr;
  auto *templates =
      settings
          ? qobject_cast<TMyTableSubItemTemplates *>(settings->ObjTemplates()->Tables()->SubItems())
          : nullptr;
  return templates ? (templates->*value)() : QString();
}

// The first name from the template with "[num_for_dup]" numbered 1, 2, ...
// that `taken` says is free; the template itself when it has no number.
template <class Taken> QString NumberName(const QString &templ, Taken taken) {
  // Without the tag each round would try the same text, and the loop below could not end if that
  // text were taken. The template is therefore returned without asking `taken`.
  if (!templ.contains(NumForDup, Qt::CaseInsensitive))
    return templ;
  // With "fk_[num_for_dup]" and fk_1 and fk_2 taken, n reaches 3 and the result is fk_3. The loop
  // has no upper limit, so `taken` must say "free" at some point.
  for (int n = 1;; ++n) {
    const QString name = ReplaceTag(templ, NumForDup, QString::number(n));
    if (!taken(name))
      return name;
  }
}

} // namespace

QString GetMySQLPrivilegeName(int Privilege) {
  // The position in the table is the privilege's number, and the null entries hold the places of
  // numbers without a name. Removing one would shift the names after it: "Select" must stay at 2
  // and "Create role" at 33.
  static const char *const names[] = {nullptr,
                                      nullptr,
                                      "Select",
                                      "Insert",
                                      "Update",
                                      "Delete",
                                      "Create",
                                      "Drop",
                                      "Reload",
                                      "Shutdown",
                                      "Process",
                                      "File",
                                      "Grant",
                                      "References",
                                      "Index",
                                      "Alter",
                                      "Show databases",
                                      "Super",
                                      "Create temp. tables",
                                      "Lock",
                                      "Execute",
                                      "Repl. slave",
                                      "Repl. client",
                                      "Create view",
                                      "Show view",
                                      "Create routine",
                                      "Alter routine",
                                      "Create user",
                                      "Event",
                                      "Trigger",
                                      "Create tablespace",
                                      nullptr,
                                      nullptr,
                                      "Create role",
                                      "Drop role"};
  // Keeping the low seven bits gives 0 to 127, so the index is never negative: 130 becomes 2,
  // "Select". Values of 35 and up, and the null places, fall through to the unknown text.
  const int index = Privilege & 0x7F;
  if (index < int(std::size(names)) && names[index])
    return QLatin1String(names[index]);
  return QStringLiteral("<-Unknown->");
}

QString GetFlushOptionName(int Option) {
  // Uses the same seven-bit mask as the privilege names, but an option without a case gives an
  // empty string rather than a placeholder.
  switch (Option & 0x7F) {
  case myfoHosts:
    return GetMessageString(QStringLiteral("sFlushHosts"), QStringLiteral("Hosts"));
  case myfoLogs:
    return GetMessageString(QStringLiteral("sFlushLogs"), QStringLiteral("Logs"));
  case myfoPrivileges:
    return GetMessageString(QStringLiteral("sFlushPrivileges"), QStringLiteral("Privileges"));
  case myfoTables:
    return GetMessageString(QStringLiteral("sFlushTables"), QStringLiteral("Tables"));
  case myfoTablesWRL:
    return GetMessageString(QStringLiteral("sFlushTablesWRL"),
                            QStringLiteral("Tables With Read Lock"));
  case myfoStatus:
    return GetMessageString(QStringLiteral("sFlushStatus"), QStringLiteral("Status"));
  default:
    return QString();
  }
}

// Replaces the content of Strings with accounts as User@Host. With a database that is not a
// TMyDatabase the list is still cleared and holds at most CURRENT_USER.
void FillMySQLUserList(TStrings *Strings, TMetaDatabase *DB, bool AddCurrentUser) {
  if (!Strings)
    return;
  Strings->BeginUpdate();
  // The destructor pairs EndUpdate with the BeginUpdate above on each way out, including the early
  // return and an exception from ReadRows.
  struct TEnd {
    TStrings *S;
    ~TEnd() { S->EndUpdate(); }
  } end{Strings};
  Strings->Clear();
  if (AddCurrentUser)
    Strings->Add(QStringLiteral("CURRENT_USER"));
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return;
  const QString sql =
      Format(QStringLiteral("SELECT %s FROM %s %s;"),
             {QStringLiteral("User, Host"), QStringLiteral("mysql.user"),
              Format(QStringLiteral("ORDER BY %s"), {QStringLiteral("User, Host")})});
  const TMyRows rows = db->ReadRows(sql);
  // The two-argument arg() fills both places in one pass, so a host of "%" is kept as text: app
  // and % give app@%.
  for (const QStringList &row : rows.Rows)
    Strings->Add(QStringLiteral("%1@%2").arg(row.value(0), row.value(1)));
}

// With the template "FK_[OwnerName]_[ref_table_name]_[num_for_dup]", orders referring to users
// gives FK_orders_users_1, or _2 if that exists. Without a ForeignKeys collection each name counts
// as free, so the number is 1.
void FormatForeignKeyName(const QString &OwnerTableName, const QString &RefTableName,
                          TMetaNamedItemCollection *ForeignKeys, QString &Name) {
  QString templ = ReplaceTag(SubItemTemplate(&TMyTableSubItemTemplates::FKNamingTempl),
                             QStringLiteral("[ref_table_name]"), RefTableName);
  templ = ReplaceTag(templ, QStringLiteral("[OwnerName]"), OwnerTableName);
  Name = NumberName(
      templ, [&](const QString &name) { return ForeignKeys && ForeignKeys->IndexOf(name) >= 0; });
}

void FormatTriggerName(const QString &TableName, int Events, bool After, QString &Name,
                       TMyList *Triggers) {
  QString templ = ReplaceTag(SubItemTemplate(&TMyTableSubItemTemplates::TriggerNamingTempl),
                             QStringLiteral("[OwnerName]"), TableName);
  // The trigger's time and event are inserted as the abbreviations from the settings, not as fixed
  // words.
  templ = ReplaceTag(templ, QStringLiteral("[trig_type]"),
                     SubItemTemplate(After ? &TMyTableSubItemTemplates::NamingAfterTrigAbb
                                           : &TMyTableSubItemTemplates::NamingBeforeTrigAbb));
  // The order of this array gives Events its meaning: 0 is insert, 1 update, 2 delete. Another
  // value leaves the event part of the name empty.
  QString (TMyTableSubItemTemplates::*const events[])()
      const = {&TMyTableSubItemTemplates::NamingInsertTrigAbb,
               &TMyTableSubItemTemplates::NamingUpdateTrigAbb,
               &TMyTableSubItemTemplates::NamingDeleteTrigAbb};
  templ = ReplaceTag(templ, QStringLiteral("[trig_events]"),
                     Events >= 0 && Events <= 2 ? SubItemTemplate(events[Events]) : QString());
  NumberNameForDup(templ, TableName, Triggers, Name);
}

// A name is taken only if List finds it together with TableName. A null List makes each name free,
// so the first number is used.
void NumberNameForDup(const QString &Template, const QString &TableName, TMyList *List,
                      QString &Name) {
  Name = NumberName(Template, [&](const QString &name) {
    return List && List->FindByName(name, TableName) != nullptr;
  });
}

// Stops at the first space, dot, slash or backslash and names only that one: "a.b/c" is reported
// for the dot. Message may be null and is left alone when the name passes; an empty name passes
// too.
bool CheckNameChars(const QString &Name, QString *Message) {
  for (QChar c : Name)
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('/') ||
        c == QLatin1Char('\\')) {
      if (Message)
        *Message = GetMessageStringFmt(
            QStringLiteral("sInadmissibleCharInNameFmt"),
            QStringLiteral("Inadmissible char \"%s\" in the name \"%s\"."), {QString(c), Name});
      return false;
    }
  return true;
}

// False also covers a database of another kind and a table that was not found, so it does not
// prove that the table has no such column.
bool TableHasAutoIncrement(TMetaDatabase *DB, const QString &TableName) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return false;
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(TableName);
  if (!table)
    return false;
  // An empty field collection is taken as a table whose columns have not been read yet. Without
  // this refresh the loop would find nothing and answer false.
  if (table->Fields()->Count() == 0)
    table->Refresh();
  for (int i = 0; i < table->Fields()->Count(); ++i)
    if (table->Fields()->GetItems(i)->Flags() & myffAutoIncrement)
      return true;
  return false;
}

// Adds the tables found to List without clearing it, in the order of the names. Names without a
// table are skipped silently, so the result can be shorter than the request.
void FindTablesByNames(TMetaDatabase *DB, const QString &CommaText, QList<TMyTable *> &List) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return;
  TStringList names;
  names.SetCommaText(UnquoteCommaListItems(CommaText));
  db->Tables()->RefreshNamesIfNeed();
  for (int i = 0; i < names.Count(); ++i) {
    QString name = names[i];
    // Only a name that still begins with a backtick is dequoted; the others are looked up as they
    // stand.
    if (name.startsWith(QLatin1Char('`')))
      name = DequoteIfQuoted(name, QLatin1Char('`'));
    if (TMyTable *table = db->Tables()->FindByName(name))
      List.append(table);
  }
}

/*
 * Supplies the MySQL side of the report wizard: the table that stores reports, the database and
 * query components placed in a new report, and the field list of a query. The base wizard's steps
 * reach this code through overridden methods, and CreateMyReport starts the whole run. Components
 * are made by type name, so the constructor first registers the MySQL ones with the report engine.
 * Connection settings are copied from the TMyDatabase into the component, mostly by property name.
 * UpdateQueryFields has to run before GetQueryFieldDefs, which reads the definitions without
 * opening the query.
 */
#include "reports/MyCreateReportF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/MyClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/db/DB.h"
#include "reports/frx_ZMyComponents.h"
#include "sqlwindows/MySQLBuilderF.h"

#include <QCloseEvent>
#include <QRegularExpression>

namespace {

// Sets a published property of a report component by its name; a
// component without it keeps its own.
void SetComponentProperty(TReportComponent *component, const QString &name, const QString &value) {
  // A property without a setter is skipped like an unknown name, so a misspelt name here goes
  // unnoticed.
  for (const TReportProperty &p : component->Properties())
    if (p.Name == name && p.Set) {
      p.Set(value);
      return;
    }
}

QString BoolText(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Whether the table's default and every character set its columns name in
// its CREATE text are UTF-8 ones (utf8, utf8mb3, utf8mb4).
bool HoldsUtf8(const QString &create) {
  // The text is put in capitals so that the comparisons ignore case. A default of utf8mb4 passes
  // the first test, as its name begins with UTF8.
  const QString text = create.toUpper();
  if (!text.contains(QLatin1String("DEFAULT CHARSET=UTF8")))
    return false;
  static const QRegularExpression named(
      QStringLiteral("(?:CHARACTER SET|CHARSET)\\s*=?\\s*(\\w+)"));
  // For a column with "CHARACTER SET latin1" under a UTF-8 default the pattern captures LATIN1 and
  // the answer is false. The table's default is matched as well, and passes.
  for (auto it = named.globalMatch(text); it.hasNext();)
    if (!it.next().captured(1).startsWith(QLatin1String("UTF8")))
      return false;
  return true;
}

} // namespace

std::function<bool(TManagerDatabase *database, QString &text, QWidget *owner)> &
CreateReportQueryHook() {
  // The function object lives as long as the program and is returned by reference, so assigning to
  // the result changes what later EditQueryText calls open.
  static std::function<bool(TManagerDatabase *, QString &, QWidget *)> hook =
      [](TManagerDatabase *database, QString &text, QWidget *owner) {
        return ExecuteModalSQLBuilder(database, text, owner);
      };
  return hook;
}

QString MyReportDatabaseComponentType() {
  return QStringLiteral("ZMyDatabase");
}

QString MyReportQueryComponentType() {
  return QStringLiteral("ZMyQuery");
}

TfmMyCreateReport::TfmMyCreateReport(QObject *owner) : TfmBaseCreateReport(owner) {
  setObjectName(QStringLiteral("fmMyCreateReport"));
  // the designer and the templates know the MySQL components from here on
  new TfrxZMyComponents(this);
}

// Null when the wizard has no database or one of another server kind; callers have to test it.
TMyDatabase *TfmMyCreateReport::MyDatabase() const {
  return qobject_cast<TMyDatabase *>(Database());
}

void TfmMyCreateReport::CreateReportTable() {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return;
  db->ExecBatch(MyCreateReportTableSql());
  TfmBaseCreateReport::CreateReportTable();
  // Reached only when both steps above returned without an exception.
  FRepositoryWasCreated = true;
}

// False tells that there is no usable report table. A table in an old character set still gives
// true, after its conversion.
bool TfmMyCreateReport::CheckReportTable() {
  TMyDatabase *db = MyDatabase();
  if (!db || !db->MyReports() || !db->MyReports()->IsReportTableAvailable())
    return false;
  // An older table without the UTF8 character set is converted: its
  // default, and its columns too, which a table given only the new default
  // kept in the old one.
  const TMyRows rows = db->ReadRows(QStringLiteral("SHOW CREATE TABLE brnreports"));
  // The statement is in the second column of the result, after the table's name. With no row the
  // text stays empty and no conversion is tried.
  const QString create = rows.Rows.isEmpty() ? QString() : rows.Rows.first().value(1);
  if (!create.isEmpty() && !HoldsUtf8(create)) {
    // The flag is raised for a conversion too, although the table existed before.
    db->ExecBatch(MyConvertReportTableSql());
    FRepositoryWasCreated = true;
  }
  return true;
}

TReportCustomDatabase *TfmMyCreateReport::CreateDatabaseComponent(TManagerDatabase *database,
                                                                  TReportDataPage *owner) {
  auto *my = qobject_cast<TMyDatabase *>(database);
  TReportDataComponent *made = CreateReportDataComponent(MyReportDatabaseComponentType(), owner);
  auto *component = qobject_cast<TReportCustomDatabase *>(made);
  // The cast fails both when nothing was made and when the component is of another class. Deleting
  // covers both, since deleting null does nothing.
  if (!component) {
    delete made;
    throw Exception(QStringLiteral("The MySQL database component of the report engine is not "
                                   "available."));
  }
  TBaseServer *server = GetServerKind();
  component->SetName(server ? server->GetReportNewDatabaseComponentName()
                            : QStringLiteral("BRNRDatabase_1"));
  // For a database that is not a MySQL one the component is still returned, with its name but
  // without connection settings.
  if (my) {
    SetComponentProperty(component, QStringLiteral("Host"), my->Host());
    SetComponentProperty(component, QStringLiteral("Port"), my->Port());
    SetComponentProperty(component, QStringLiteral("Login"), my->Login());
    // An encoding of 0 or below stands for none chosen and is sent as utf8mb4.
    SetComponentProperty(component, QStringLiteral("ClientCharset"),
                         QString::number(my->ClientEncoding() <= 0 ? int(myctUtf8mb4)
                                                                   : my->ClientEncoding()));
    SetComponentProperty(component, QStringLiteral("HttpProxy"), my->HttpProxy());
    // The proxy and SSH details are copied whatever the connection type is; these flags decide
    // which of them apply, and at most one is "True".
    SetComponentProperty(component, QStringLiteral("HttpProxyEnable"),
                         BoolText(my->DBConnectionType() == dbctHTTP));
    SetComponentProperty(component, QStringLiteral("SSHHost"), my->SSHHost());
    SetComponentProperty(component, QStringLiteral("SSHPort"), QString::number(my->SSHPort()));
    SetComponentProperty(component, QStringLiteral("SSHLogin"), my->SSHLogin());
    SetComponentProperty(component, QStringLiteral("SSHKeyFile"), my->SSHKeyFile());
    SetComponentProperty(component, QStringLiteral("SSHUseKeyFile"), BoolText(my->SSHUseKeyFile()));
    SetComponentProperty(component, QStringLiteral("SSHEnabled"),
                         BoolText(my->DBConnectionType() == dbctSSH));
    component->SetDatabaseName(my->Name());
    // the secrets stay in memory: templates never hold them
    if (auto *zmy = qobject_cast<TfrxZMyDatabase *>(component)) {
      zmy->SetPassword(my->Password());
      zmy->SetSSHPassword(my->SSHPassword());
      zmy->SetSSHPassPhrase(my->SSHPassPhrase());
    }
  }
  component->SetLoginPrompt(false);
  return component;
}

TReportCustomQuery *TfmMyCreateReport::CreateQueryComponent(TReportDataPage *owner) {
  TReportDataComponent *made = CreateReportDataComponent(MyReportQueryComponentType(), owner);
  auto *query = qobject_cast<TReportCustomQuery *>(made);
  if (!query) {
    delete made;
    throw Exception(QStringLiteral("The MySQL query component of the report engine is not "
                                   "available."));
  }
  TBaseServer *server = GetServerKind();
  query->SetName(server ? server->GetReportNewQueryComponentName() : QStringLiteral("BRNRQuery_1"));
  // The query is tied to its database by name, taken from the first component on the page tagged
  // -1. Without such a component the property keeps its initial value.
  for (TReportDataComponent *c : owner->Components())
    if (c->Tag() == -1) {
      SetComponentProperty(query, QStringLiteral("Database"), c->Name());
      break;
    }
  return query;
}

bool TfmMyCreateReport::EditQueryText(TManagerDatabase *database, QString &text) {
  if (!database)
    return false;
  // The text is passed by reference, so the hook edits the caller's query; the result is whatever
  // the hook reports.
  return CreateReportQueryHook()(database, text, this);
}

void TfmMyCreateReport::UpdateQueryFields(TReportDataComponent *query) {
  // the field list of the query's result, without its rows
  if (auto *my = qobject_cast<TfrxZMyQuery *>(query)) {
    my->ReadFieldDefs();
    return;
  }
  auto *custom = qobject_cast<TReportCustomQuery *>(query);
  if (!custom)
    return;
  // Other query components need their data prepared first, and a failure there goes to the caller
  // as an exception.
  QString error;
  if (!custom->PrepareData(error))
    throw Exception(error);
  if (TDataSet *data = custom->QueryDataSet()) {
    // Closing first makes Open run the query anew, so that the definitions match its present text.
    // The data set is left closed afterwards.
    data->Close();
    data->Open();
    data->Close();
  }
}

// Gives an empty list for a component that is no query or has no data set.
QStringList TfmMyCreateReport::GetQueryFieldDefs(TReportDataComponent *query) {
  QStringList names;
  auto *custom = qobject_cast<TReportCustomQuery *>(query);
  TDataSet *data = custom ? custom->QueryDataSet() : nullptr;
  if (!data)
    return names;
  TFieldDefs *defs = data->FieldDefs();
  for (int i = 0; i < defs->Count(); ++i)
    names << defs->Items(i)->Name();
  return names;
}

void TfmMyCreateReport::closeEvent(QCloseEvent *event) {
  TfmBaseCreateReport::closeEvent(event);
}

bool CreateMyReport(TManagerDatabase *database, bool openAfter) {
  auto *wizard = CreateForm<TfmMyCreateReport>();
  TBaseAppSettings *settings = GetAppSettings();
  QString name = settings ? settings->ReportName() : QString();
  // The configured name is made unique among the database's reports. Without that list it is used
  // as it stands, and without settings it is empty.
  if (database && database->Reports())
    name = GenerateUniqueObjectName(database->Reports(), name);
  return RunCreateReportWizard(wizard, database, name, openAfter);
}

/*
 * Feeds report templates with MySQL metadata, for single objects and for composite reports. The
 * constructor builds one TKind per object kind, with its report, data set and callbacks;
 * AddKindObject queues names in it. While a report runs, the data set's row selection calls
 * SelectKindObject, which sets the shared FFields, FParams and FObjectsForPrint that the sections
 * and GetKindValue then read. Tables, code 2, have no TKind and use the base class's lists. The
 * database or host must be set before objects are looked up.
 */
#include "reports/MyFRModule.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"

#include <QApplication>
#include <QGuiApplication>

using namespace BaseFRModule;

namespace {

// The order matters: HostKind takes kFedServer and everything after it as belonging to the host,
// so a new database kind must go before kFedServer.
enum TKindId { kView, kProcedure, kFunction, kUDF, kTrigger, kEvent, kFedServer, kLogFileGroup,
               kTablespace };

// A comment of blanks alone counts as none. Any other comment is returned untrimmed.
QString NoneText(const QString &comment) {
  return comment.trimmed().isEmpty()
             ? GetMessageString(QStringLiteral("sNone"), QStringLiteral("(None)"))
             : comment;
}

QString YesText() {
  return GetMessageString(QStringLiteral("sYes"), QStringLiteral("Yes"));
}

} // namespace

// What one kind needs to be reported, plus the entries queued for it. FKinds owns these objects
// through unique_ptr, and the report and data set callbacks hold their addresses, so a TKind must
// not be copied or moved to another address once the constructor has wired it.
struct TdmMyFastRep::TKind {
  TKindId Id;
  // KindOf accepts any of these codes; the first one is used for loading the template and for
  // reading report variables.
  QList<int> Codes;
  QString ReportName, DataSetName, BaseName, DDLName;
  bool DDLAnyCase = false;
  QStringList NameVars;
  QString DescriptionVar; // empty: none
  TPrintEntries Entries;
  // The description text of the selected row, rewritten by SelectKindObject and read by
  // KindReportValue.
  QString Description;
  TReport *Report = nullptr;
  TCountedDataSet *DataSet = nullptr;
  bool HostKind() const { return Id >= kFedServer; }
};

TdmMyFastRep::TdmMyFastRep(QObject *owner) : TdmServObjFastRep(owner) {
  setObjectName(QStringLiteral("dmMyFastRep"));
  FfrxdParams = NewDataSet(QStringLiteral("frxdParams"));
  // FParams is null until a routine with the fields option is selected, so the band then has no
  // rows.
  FfrxdParams->Count = [this] { return FParams ? FParams->Count() : 0; };
  FfrxdForeignKeys = NewDataSet(QStringLiteral("frxdForeignKeys"));
  FfrxdForeignKeys->Count = [this] { return int(FForeignKeys.size()); };
  // The section needs both the print option and at least one parameter. Otherwise a routine
  // without parameters would print an empty parameter block.
  NewSection(QStringLiteral("frxuParams"), [this] {
    return HasPrintOption(FObjectsForPrint, poFields) && FParams && FParams->Count() > 0;
  });
  NewSection(QStringLiteral("frxuForeignKeys"), [this] {
    return HasPrintOption(FObjectsForPrint, poForeignKeys) && !FForeignKeys.isEmpty();
  });
  // Each row describes one kind: its codes, base name, DDL view name, whether that view name
  // matches in any case, the variables that give the object name, and the description variable.
  // The row order is also the order of kinds in a composite report.
  const struct {
    TKindId Id;
    QList<int> Codes;
    const char *Name, *DDL;
    bool AnyCase;
    QStringList NameVars;
    const char *Description;
  } kinds[] = {
      {kView, {28}, "View", "VIEW_DDL", false, {"OBJECT_NAME", "VIEW_NAME"}, "VIEW_DESCRIPTION"},
      {kProcedure, {26}, "Procedure", "PROCEDURE_DDL", false, {"OBJECT_NAME", "PROCEDURE_NAME"},
       "PROCEDURE_DESCRIPTION"},
      {kFunction, {27}, "Function", "FUNCTION_DDL", false, {"OBJECT_NAME", "FUNCTION_NAME"},
       "FUNCTION_DESCRIPTION"},
      {kUDF, {3}, "UDF", "UDF_DDL", false, {"UDF_NAME", "OBJECT_NAME"}, "UDF_DESCRIPTION"},
      {kTrigger, {60}, "Trigger", "OBJECT_DDL", true, {"OBJECT_NAME", "TRIGGER_NAME"},
       "TRIGGER_DESCRIPTION"},
      {kEvent, {137}, "Event", "OBJECT_DDL", false, {"OBJECT_NAME", "EVENT_NAME"},
       "OBJECT_DESCRIPTION"},
      {kFedServer, {343, 344}, "FederateServer", "OBJECT_DDL", false, {"OBJECT_NAME"}, ""},
      {kLogFileGroup, {363, 364}, "LogFileGroup", "OBJECT_DDL", false, {"OBJECT_NAME"}, ""},
      {kTablespace, {65, 79}, "Tablespace", "OBJECT_DDL", false, {"OBJECT_NAME"}, ""},
  };
  for (const auto &k : kinds) {
    // Allocated on the heap so that p, captured by the lambdas below, stays valid after the
    // unique_ptr moves into FKinds and when that vector grows.
    auto kind = std::make_unique<TKind>();
    TKind *p = kind.get();
    p->Id = k.Id;
    p->Codes = k.Codes;
    const QString name = QString::fromLatin1(k.Name);
    // The defaults derive from the name: "View" gives the report "frxViewRep", the data set
    // "frxdViews" and the template base "Views". The host kinds below use a plural report name
    // instead, such as "frxTablespacesRep".
    p->ReportName = QStringLiteral("frx") + name + QStringLiteral("Rep");
    p->DataSetName = QStringLiteral("frxd") + name + QLatin1Char('s');
    p->BaseName = name + QLatin1Char('s');
    if (k.Id == kFedServer) {
      p->ReportName = QStringLiteral("frxFederateServersRep");
      p->DataSetName = QStringLiteral("frxdFederateServers");
    } else if (k.Id == kLogFileGroup) {
      p->ReportName = QStringLiteral("frxLogFileGroupsRep");
    } else if (k.Id == kTablespace) {
      p->ReportName = QStringLiteral("frxTablespacesRep");
    }
    p->DDLName = QString::fromLatin1(k.DDL);
    p->DDLAnyCase = k.AnyCase;
    p->NameVars = k.NameVars;
    p->DescriptionVar = QString::fromLatin1(k.Description);
    p->DataSet = NewDataSet(p->DataSetName);
    p->DataSet->Count = [p] { return int(p->Entries.size()); };
    p->DataSet->OnSelect = [this, p](int index) { SelectKindObject(*p, index); };
    // Captured by value, since the value callback outlives this loop pass. KindReportValue turns
    // the code back into the kind.
    const int code = p->Codes.first();
    p->Report = NewKindReport(
        p->ReportName, [this, code](const QString &var) { return KindReportValue(code, var); },
        [this, p](TReportComponent *sender) {
          // Acts just on the rich view that carries the kind's DDL name and ignores other
          // components. For triggers the name is upper-cased first, so "Object_DDL" matches
          // "OBJECT_DDL"; for the rest it must match exactly.
          auto *rich = qobject_cast<TReportRichView *>(sender);
          if (rich && (p->DDLAnyCase ? rich->Name().toUpper() == p->DDLName
                                     : rich->Name() == p->DDLName))
            FillKindDDL(*p, rich);
        });
    FKinds.push_back(std::move(kind));
  }
}

// Defined here because destroying FKinds needs the complete TKind, which the header merely
// declares.
TdmMyFastRep::~TdmMyFastRep() = default;

TMyDatabase *TdmMyFastRep::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

void TdmMyFastRep::SetDatabase(TMyDatabase *database) {
  SetManagerDatabase(database);
}

// Any code of a kind finds it: 343 and 344 both lead to the federated servers. Tables and unknown
// codes give null, so callers handle code 2 beforehand or test the result.
TdmMyFastRep::TKind *TdmMyFastRep::KindOf(int objectType) const {
  for (const auto &kind : FKinds)
    if (kind->Codes.contains(objectType))
      return kind.get();
  return nullptr;
}

TPrintEntries TdmMyFastRep::KindEntries(int objectType) const {
  if (objectType == 2)
    return Tables();
  TKind *kind = KindOf(objectType);
  return kind ? kind->Entries : TPrintEntries();
}

TReport *TdmMyFastRep::KindReport(int objectType) const {
  if (objectType == 2)
    return frxTableRep();
  TKind *kind = KindOf(objectType);
  return kind ? kind->Report : nullptr;
}

TCountedDataSet *TdmMyFastRep::KindDataSet(int objectType) const {
  if (objectType == 2)
    return frxdTables();
  TKind *kind = KindOf(objectType);
  return kind ? kind->DataSet : nullptr;
}

// Tables are refused here along with unknown codes. On failure report is set to null and fileName
// is left as it was.
bool TdmMyFastRep::GetKindTemplate(int ObjectType, TReport *&report, QString &fileName) {
  TKind *kind = ObjectType == 2 ? nullptr : KindOf(ObjectType);
  if (!kind) {
    report = nullptr;
    ShowError(GetMessageString(QStringLiteral("sUndefinedType"),
                               QStringLiteral("Undefined object type!")));
    return false;
  }
  report = kind->Report;
  fileName = TemplateFile(kind->BaseName);
  return true;
}

void TdmMyFastRep::AddKindObject(const QString &name, int objectType, TPrintOptions options) {
  TKind *kind = KindOf(objectType);
  if (!kind)
    return;
  QString entry = name;
  // A trigger may arrive under a longer tree name. Its entry keeps the display name part, because
  // FindKindObject later compares the entry with the trigger's own Name.
  if (kind->Id == kTrigger)
    if (TBaseServer *server = GetServerKind()) {
      QString args, parent, nameSpace, parentNameSpace;
      int parentImage = -1;
      server->GetDisplayNameParts(ManagerDatabase(), objectType, name, entry, args, parent,
                                  nameSpace, parentNameSpace, parentImage);
      // If the server gives no display name, the given name is kept so the entry is not blank.
      if (entry.isEmpty())
        entry = name;
    }
  kind->Entries.append({entry, options});
}

// Host kinds are skipped: a queued tablespace alone does not make this true, a queued view does.
bool TdmMyFastRep::HasDatabaseKindObjects() const {
  for (const auto &kind : FKinds)
    if (!kind->HostKind() && !kind->Entries.isEmpty())
      return true;
  return false;
}

// Kinds without entries are passed over. For the others the template is loaded before the report
// is prepared and appended, and the first failure or cancel ends the run with false, leaving the
// later kinds out.
bool TdmMyFastRep::AppendKindReports(TReport *composite, QList<int> &) {
  for (const auto &kind : FKinds) {
    if (kind->Entries.isEmpty())
      continue;
    // A cancel between two kinds stops the run.
    if (IsCancelled())
      return false;
    LoadReportTemplate(kind->Codes.first());
    if (!PrepareAndAppend(kind->Report, composite))
      return false;
  }
  return true;
}

TReport *TdmMyFastRep::GetKindReport(int ObjectType) {
  if (TReport *report = TdmBaseFastRep::GetKindReport(ObjectType))
    return report;
  // The first code of each kind in the constructor's table, so KindOf cannot return null for a
  // code that passes this test. A kind added there needs its first code here too, or its report is
  // refused with the message below.
  static const QList<int> reported = {3, 26, 27, 28, 60, 65, 137, 343, 363};
  if (reported.contains(ObjectType))
    return KindOf(ObjectType)->Report;
  ShowError(GetMessageString(QStringLiteral("sNotAllowedObjectType"),
                             QStringLiteral("Not allowed object type!")));
  return nullptr;
}

// The report pointer identifies the kind, since the caller passes no type code. A report that
// belongs to no kind here goes to the base class.
int TdmMyFastRep::LeaveOutGoneObject(TReport *report, QString &name) {
  for (const auto &kind : FKinds)
    if (kind->Report == report)
      return LeaveOutGoneEntry(kind->Codes.first(), kind->Entries, kind->DataSet, name);
  return TdmServObjFastRep::LeaveOutGoneObject(report, name);
}

// Names are read anew, because a cached list would still hold an object dropped in the meantime. A
// table without a database and an unknown code both count as not gone.
bool TdmMyFastRep::ObjectGone(int objectType, const QString &name) {
  if (objectType == 2) {
    TMyDatabase *db = Database();
    if (!db)
      return false;
    db->Tables()->RefreshNames();
    return !db->Tables()->FindByName(name);
  }
  TKind *kind = KindOf(objectType);
  return kind && !FindKindObject(*kind, name, true);
}

// Finds the live metadata object behind an entry. Database kinds need a database and host kinds a
// MySQL host; without it the result is null, as it is for a name not found. The metadata
// collections keep the object, so callers must not delete it.
TMetaObject *TdmMyFastRep::FindKindObject(TKind &kind, const QString &name, bool fresh) {
  TMyDatabase *db = Database();
  auto *host = qobject_cast<TMyHost *>(Host());
  // Generic because each collection has its own class. The names are brought up to date before the
  // lookup: unconditionally when fresh is set, otherwise if the collection finds it needed.
  auto inCollection = [&](auto *collection) -> TMetaObject * {
    if (!collection)
      return nullptr;
    if (fresh)
      collection->RefreshNames();
    else
      collection->RefreshNamesIfNeed();
    return collection->FindByName(name);
  };
  switch (kind.Id) {
  case kView:
    return db ? inCollection(db->Views()) : nullptr;
  case kProcedure:
    return db ? inCollection(db->Procedures()) : nullptr;
  case kFunction:
    return db ? inCollection(db->Functions()) : nullptr;
  case kUDF:
    return db ? inCollection(db->UDFs()) : nullptr;
  case kEvent:
    return db ? inCollection(db->Events()) : nullptr;
  // Triggers hang on their tables, so the table names come first, then the triggers of all tables,
  // then a search table by table. The comparison is case-sensitive and the first match wins.
  case kTrigger: {
    if (!db)
      return nullptr;
    TMyTables *tables = db->Tables();
    if (fresh)
      tables->RefreshNames();
    else
      tables->RefreshNamesIfNeed();
    tables->RefreshTriggers();
    for (int t = 0; t < tables->Count(); ++t) {
      TMyTriggers *triggers = tables->GetItems(t)->Triggers();
      for (int i = 0; i < triggers->Count(); ++i)
        if (triggers->GetItems(i)->Name() == name)
          return triggers->GetItems(i);
    }
    return nullptr;
  }
  case kFedServer:
    return host ? inCollection(host->Servers()) : nullptr;
  case kLogFileGroup:
    return host ? inCollection(host->LogFileGroups()) : nullptr;
  case kTablespace:
    return host ? inCollection(host->TableSpaces()) : nullptr;
  }
  return nullptr;
}

// Runs when the kind's data set selects a row and prepares the state its bands read. Details the
// options don't ask for are not loaded.
void TdmMyFastRep::SelectKindObject(TKind &kind, int index) {
  const TPrintEntry &entry = kind.Entries.at(index);
  FObjectsForPrint = entry.Options;
  // Cleared for each row, so that a row whose object is missing or whose options leave out fields
  // does not show the fields or parameters of the row before.
  FParams = nullptr;
  FFields = nullptr;
  kind.Description.clear();
  switch (kind.Id) {
  case kView:
    if (HasPrintOption(FObjectsForPrint, poFields))
      if (auto *view = qobject_cast<TMyView *>(FindKindObject(kind, entry.Name))) {
        view->Refresh();
        FFields = view->Fields();
      }
    break;
  case kProcedure:
  case kFunction:
    // Either option needs the routine loaded, so one lookup and one refresh serve both. With
    // neither set, the metadata is not touched here.
    if (HasPrintOption(FObjectsForPrint, poDescription) ||
        HasPrintOption(FObjectsForPrint, poFields))
      if (auto *routine = qobject_cast<TMyStoredObject *>(FindKindObject(kind, entry.Name))) {
        routine->Refresh();
        if (HasPrintOption(FObjectsForPrint, poDescription))
          kind.Description = NoneText(routine->Comment());
        // Points into the routine's own parameter list without copying it, so it is valid just as
        // long as that list is.
        if (HasPrintOption(FObjectsForPrint, poFields))
          FParams = routine->Params();
      }
    break;
  case kUDF:
  case kEvent:
    if (HasPrintOption(FObjectsForPrint, poDescription)) {
      // an object never loaded yet has no comment to give
      TMetaObject *object = FindKindObject(kind, entry.Name);
      if (object)
        object->RefreshIfNeed();
      // An object that cannot be found gets the same "(None)" text as one without a comment.
      kind.Description = NoneText(object ? object->Comment() : QString());
    }
    break;
  // Triggers and host kinds have nothing to load per row; their DDL is fetched by FillKindDDL when
  // its view is reached.
  default:
    break;
  }
}

// Loads the DDL of the data set's current row into the view. The object is refreshed first so that
// the printed definition is the current one. With no row or no object the view gets an empty text,
// so it doesn't keep the DDL of an earlier row.
void TdmMyFastRep::FillKindDDL(TKind &kind, TReportRichView *view) {
  const int index = kind.DataSet->Index();
  TMetaObject *object =
      index < kind.Entries.size() ? FindKindObject(kind, kind.Entries.at(index).Name) : nullptr;
  if (object)
    object->Refresh();
  auto *server = qobject_cast<TMyFederatedServer *>(object);
  auto *table = qobject_cast<TMyTable *>(object);
  // Federated servers and tables have a definition text of their own for reports, so they are
  // tested before the general Definition.
  LoadRichDDL(view, server   ? server->ReportDefinition()
                    : table  ? table->ReportDefinition()
                    : object ? object->Definition()
                             : QString());
}

// Gives an empty name when the index is past the end, for example index 0 with no tables queued.
QString TdmMyFastRep::CurrentTableName() const {
  const int index = frxdTables()->Index();
  return index < Tables().size() ? Tables().at(index).Name : QString();
}

// The returned collection belongs to the table. Null means there is no database or no such table.
TMetaItemsCollection *TdmMyFastRep::FindTableFields(const QString &tableName) {
  TMyDatabase *db = Database();
  if (!db)
    return nullptr;
  db->Tables()->RefreshNamesIfNeed();
  auto *table = qobject_cast<TMyTable *>(db->Tables()->FindByName(tableName));
  if (!table)
    return nullptr;
  table->RefreshIfNeed();
  return table->Fields();
}

void TdmMyFastRep::PrintTableDDL(TReportRichView *view) {
  TMyDatabase *db = Database();
  auto *table = db ? qobject_cast<TMyTable *>(db->Tables()->FindByName(CurrentTableName()))
                   : nullptr;
  if (table)
    table->Refresh();
  LoadRichDDL(view, table ? table->ReportDefinition() : QString());
}

// Refreshes the table unconditionally, so the comment is read anew. A missing database or table
// gives the "(None)" text.
QString TdmMyFastRep::GetTableDescription() {
  TMyDatabase *db = Database();
  if (!db)
    return NoneText(QString());
  db->Tables()->RefreshNamesIfNeed();
  auto *table = qobject_cast<TMyTable *>(db->Tables()->FindByName(CurrentTableName()));
  if (table)
    table->Refresh();
  return NoneText(table ? table->Comment() : QString());
}

// Adds one line per index to FIndices and does not clear it. A non-unique index leaves the Unique
// column empty.
void TdmMyFastRep::FillIndices(const QString &tableName) {
  TMyDatabase *db = Database();
  auto *table = db ? qobject_cast<TMyTable *>(db->Tables()->FindByName(tableName)) : nullptr;
  if (!table)
    return;
  table->RefreshIfNeed();
  for (int i = 0; i < table->Indices()->Count(); ++i) {
    auto *index = qobject_cast<TMyIndex *>(table->Indices()->GetItems(i));
    TPrIndex line;
    line.IndexName = index->Name();
    line.Unique = index->Unique() ? YesText() : QString();
    line.OnField = index->GetPartsCommaText();
    FIndices.append(line);
  }
}

void TdmMyFastRep::FillTableExtras(TPrintOptions options) {
  // Returning here leaves older rows in FForeignKeys, but the foreign key section also tests
  // poForeignKeys and so stays hidden.
  if (!HasPrintOption(options, poForeignKeys))
    return;
  // Cleared before the table is looked up, so a table not found yields no rows instead of the
  // previous table's keys.
  FForeignKeys.clear();
  TMyDatabase *db = Database();
  auto *table =
      db ? qobject_cast<TMyTable *>(db->Tables()->FindByName(CurrentTableName())) : nullptr;
  if (!table)
    return;
  table->RefreshIfNeed();
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
    auto *key = qobject_cast<TMyForeignKey *>(table->ForeignKeys()->GetItems(i));
    TPrConstraint line;
    line.ConName = key->Name();
    line.OnField = key->GetFieldsCommaText();
    line.FKTable = key->RefTableName();
    line.FKField = key->GetRefFieldsCommaText();
    line.UpdateRule = key->UpdateActionText();
    line.DeleteRule = key->DeleteActionText();
    FForeignKeys.append(line);
  }
}

// Resolves a template variable from the most specific source to the most general: the entry's
// name, the description, the host names, then the common values. A kind's own variables therefore
// win over common ones of the same name.
QVariant TdmMyFastRep::KindReportValue(int objectType, const QString &varName) {
  if (objectType == 2)
    return TableValue(varName);
  TKind *kind = KindOf(objectType);
  if (!kind)
    return CommonValue(varName);
  if (kind->NameVars.contains(varName)) {
    const int index = kind->DataSet->Index();
    return index < kind->Entries.size() ? kind->Entries.at(index).Name : QString();
  }
  // Kinds with no description variable skip this test and go on to the common values.
  if (!kind->DescriptionVar.isEmpty() && varName == kind->DescriptionVar)
    return kind->Description;
  // Server and user names are answered from the host for host kinds; for the other kinds these
  // variables go to CommonValue.
  if (kind->HostKind()) {
    if (varName == QLatin1String("SERVER_NAME"))
      return Host() ? GetHostDisplayName(Host()) : QString();
    if (varName == QLatin1String("USER_NAME"))
      return Host() ? Host()->UserName() : QString();
  }
  return CommonValue(varName);
}

// Answers the variables of the detail bands. Foreign key names are matched as written, the others
// after upper-casing, so "pk" works but "fkey_name" does not. A variable that no source knows
// gives an empty string.
QVariant TdmMyFastRep::GetKindValue(int fieldNum, const QString &varName) {
  if (varName.startsWith(QLatin1String("FKEY_"))) {
    // The row comes from the foreign key data set, not from fieldNum, which counts fields.
    const int i = FfrxdForeignKeys->Index();
    if (i >= FForeignKeys.size())
      return QString();
    const TPrConstraint &line = FForeignKeys.at(i);
    if (varName == QLatin1String("FKEY_NAME"))
      return line.ConName;
    if (varName == QLatin1String("FKEY_ON_FIELD"))
      return line.OnField;
    if (varName == QLatin1String("FKEY_REF_TABLE"))
      return line.FKTable;
    if (varName == QLatin1String("FKEY_REF_FIELD"))
      return line.FKField;
    if (varName == QLatin1String("FKEY_ON_UPD"))
      return line.UpdateRule;
    if (varName == QLatin1String("FKEY_ON_DEL"))
      return line.DeleteRule;
    return QString();
  }
  const QString name = varName.toUpper();
  // The cast fails for a null FFields or another field class. In that case, or when fieldNum is
  // past the end or the name is no field variable, the search goes on to the parameters.
  if (auto *fields = qobject_cast<TMyFields *>(FFields); fields && fieldNum < fields->Count()) {
    TMyField *field = fields->GetItems(fieldNum);
    // A flag that is not set gives one space, not an empty string.
    auto flag = [&](int bit) { return (field->Flags() & bit) ? YesText() : QStringLiteral(" "); };
    // The type text as the server wrote it is preferred; the composed one is used when that is
    // empty.
    if (name == QLatin1String("FIELD_TYPE"))
      return field->TypeAsIs().isEmpty() ? field->TypeAsString() : field->TypeAsIs();
    if (name == QLatin1String("FIELD_DESCR"))
      return field->Comment();
    if (name == QLatin1String("NOT_NULL"))
      return flag(myffNotNull);
    if (name == QLatin1String("UNIQUE"))
      return flag(myffUnique);
    if (name == QLatin1String("AI"))
      return flag(myffAutoIncrement);
    if (name == QLatin1String("PK"))
      return flag(myffPriKey);
    if (name == QLatin1String("BINARY"))
      return flag(myffBinary);
    // The marker stands for a NULL default and is internal, so the report shows an empty cell in
    // its place.
    if (name == QLatin1String("FIELD_DEFAULT"))
      return field->DefaultValue() == TMyField::DefaultNullMarker() ? QString()
                                                                    : field->DefaultValue();
  }
  if (FParams) {
    // Parameters are indexed by their own data set. With two parameters, index 2 is past the end
    // and the value stays empty.
    const int i = FfrxdParams->Index();
    if (i < FParams->Count()) {
      TMyParameter *param = FParams->GetItems(i);
      if (name == QLatin1String("PARAM_NAME"))
        return param->Name;
      if (name == QLatin1String("PARAM_TYPE"))
        return param->TypeDefinition();
      if (name == QLatin1String("PARAM_SCOPE"))
        switch (param->ParamType) {
        case myptIn:
          return QStringLiteral("IN");
        case myptOut:
          return QStringLiteral("OUT");
        case myptInOut:
          return QStringLiteral("INOUT");
        }
    }
  }
  // Lets a template test whether parameters were requested; it says nothing about whether there
  // are any.
  if (name == QLatin1String("PRINT_PARAMETERS"))
    return HasPrintOption(FObjectsForPrint, poFields);
  return QString();
}

namespace {

// The hourglass while a single-object report is built.
struct TWaitCursor {
  // Qt keeps override cursors on a stack, so each set needs one restore. Tying the pair to an
  // object's lifetime restores the cursor on early return and on exceptions too.
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Builds a module for one object and runs it in one mode. The module is a local object, so its
// reports and data sets end with this call. The cursor object is declared first and so destroyed
// last, which keeps the hourglass until the module is gone.
void RunObjectReport(const QString &name, int type, TPrintOptions options, TMyDatabase *db,
                     TMyHost *host, int mode, const QString &pdfFile, QObject *owner) {
  TWaitCursor wait;
  TdmMyFastRep module(owner);
  // The host takes precedence: db is not looked at when one is given. This must come before
  // AddObject, which passes the module's database along when it resolves a trigger's name.
  if (host)
    module.SetHost(host);
  else
    module.SetDatabase(db);
  // Set before printing starts. Preview and design pass an empty name here.
  module.SetPrintToFile(pdfFile);
  module.LoadReportTemplate(type);
  module.AddObject(name, type, options);
  switch (mode) {
  case 0:
    module.DesignKindReport(type);
    break;
  case 1:
    module.ShowKindReport(type);
    break;
  case 2:
    module.PrintKindReport(type);
    break;
  default:
    break;
  }
}

} // namespace

void PrintObjectReport(const QString &ObjectName, int ObjectType, TPrintOptions PrintOptions,
                       TMyDatabase *Database, const QString &pdfFile) {
  RunObjectReport(ObjectName, ObjectType, PrintOptions, Database, nullptr, 2, pdfFile, nullptr);
}

void PreviewObjectReport(const QString &ObjectName, int ObjectType, TPrintOptions PrintOptions,
                         TMyDatabase *Database) {
  RunObjectReport(ObjectName, ObjectType, PrintOptions, Database, nullptr, 1, QString(), nullptr);
}

void DesignObjectReport(const QString &ObjectName, int ObjectType, TPrintOptions PrintOptions,
                        TMyDatabase *Database) {
  RunObjectReport(ObjectName, ObjectType, PrintOptions, Database, nullptr, 0, QString(), nullptr);
}

void HostObjectReport(const QString &ObjectName, int ObjectType, TPrintOptions PrintOptions,
                      int Mode, TMyHost *Host, const QString &pdfFile) {
  // Refused before a module is built, so a bad mode loads no template and shows no hourglass.
  if (Mode < 0 || Mode > 2)
    return;
  RunObjectReport(ObjectName, ObjectType, PrintOptions, nullptr, Host, Mode, pdfFile, nullptr);
}

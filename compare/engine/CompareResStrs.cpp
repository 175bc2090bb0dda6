/*
 * Looks up the English texts and icons of object kinds and properties in two static tables,
 * scanning by code. The public GetObjInfoParameters and GetPropInfoParameters reset the outputs,
 * call the virtual Do methods and then read an empty idName as the sign that no table knew the
 * code. A derived class can therefore answer some codes itself and pass the others to the base
 * version. ClassInstance creates the objects through Qt's meta-object system and keeps them in a
 * map guarded by a mutex.
 */
#include "compare/engine/CompareResStrs.h"

#include "foundation/core/ObjectKindImages.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace {

// One row of ObjTexts. The strings are read with fromLatin1, so they must stay within Latin-1. An
// empty InternalName means "same as Name": EnsureObjectInfo puts the default name in its place.
struct TObjText {
  TdbcObjectType Code;
  const char *Key;
  const char *Name;
  int Icon;
  const char *InternalName;
};

// The scan stops at the first matching Code, so a second row for the same code would never be
// reached. otFieldList and otViewFieldList share key, name and icon 43; only the internal name
// separates them, "Fields" by fallback for the first and "ViewFields" for the second.
const TObjText ObjTexts[] = {
    {otUnknown, "sUnknown", "Unknown", -1, ""},
    {otDatabase, "sDatabase", "Database", -1, ""},
    {otTableList, "sTables", "Tables", 36, ""},
    {otFieldList, "sFieldList", "Fields", 43, ""},
    {otIndexList, "sIndices", "Indices", 44, ""},
    {otTriggerList, "sTriggerList", "Triggers", 74, ""},
    {otForeignKeyList, "sForeignKeyList", "Foreign keys", 45, ""},
    {otViewList, "sViewList", "Views", 37, ""},
    {otProcedureList, "sProcedureList", "Procedures", 38, ""},
    {otFunctionList, "sFunctionList", "Functions", 39, ""},
    {otUDFList, "sUDFList", "UDFs", 40, ""},
    {otTableSpaceList, "sTablespaceList", "Tablespaces", 79, ""},
    {otUserList, "sUserList", "Users", 83, ""},
    {otSynonymList, "sSynonymList", "Synonyms", 111, ""},
    {otRuleList, "sRuleList", "Rules", 72, ""},
    {otSequenceList, "sSequenceList", "Sequences", 73, ""},
    {otTypeList, "sTypeList", "Types", 68, ""},
    {otAggregateList, "sAggregateList", "Aggregates", 69, ""},
    {otOperatorList, "sOperatorList", "Operators", 71, ""},
    {otDomainList, "sDomainList", "Domains", 78, ""},
    {otSchemaList, "sSchemaList", "Schemas", 77, ""},
    {otRoleList, "sRoleList", "Roles", 84, ""},
    {otConstraintList, "sConstraintList", "Constraints", 19, ""},
    {otUDTList, "sUDTList", "UDTs", 78, ""},
    {otDefaultList, "sDefaultList", "Defaults", 86, ""},
    {otCheckList, "sCheckList", "Checks", 76, ""},
    {otEventList, "sEventList", "Events", 138, ""},
    {otViewFieldList, "sFieldList", "Fields", 43, "ViewFields"},
};

struct TPropText {
  TdbcPropertyIndex Code;
  const char *Key;
  const char *Name;
};

// The rows for piDeleteAcion and piDeleteAction carry the same key and name, so a text does not
// lead back to one single row.
const TPropText BasePropTexts[] = {
    {piComment, "sDescription", "Description"},
    {piType, "sType", "Type"},
    {piSize, "sFieldSize", "Size"},
    {piPrecision, "sPrecision", "Precision"},
    {piAutoincrement, "sAutoincrement", "Autoincrement"},
    {piUnique, "sUnique", "Unique"},
    {piDefault, "sDefault", "Default"},
    {piValues, "sValues", "Values"},
    {piPrimary, "sPrimary", "Primary"},
    {piFields, "sFields", "Fields"},
    {piLength, "sLength", "Length"},
    {piOrder, "sOrder", "Order"},
    {piNotNull, "sNotNull", "Not Null"},
    {piDeleteAcion, "sDeleteAction", "Delete Action"},
    {piUpdateAction, "sUpdateAction", "Update Action"},
    {piReturns, "sReturns", "Returns"},
    {piLibName, "sLibraryName", "Library Name"},
    {piAggregate, "sAggregate", "Aggregate"},
    {piDefinition, "sDefinition", "Definition"},
    {piReturnType, "sReturntype", "Return Type"},
    {piBody, "sBody", "Body"},
    {piEvent, "sEvent", "Event"},
    {piOwner, "sOwner", "Owner"},
    {piTablespace, "sTablespaceCmp", "Tablespace"},
    {piIndex, "sIndex", "Index"},
    {piForeignTable, "sForeignTable", "Foreign Table"},
    {piRefFields, "sRefFields", "Reference Fields"},
    {piDeleteAction, "sDeleteAction", "Delete Action"},
    {piFunction, "sFunction", "Function"},
    {piIncrement, "sIncrement", "Increment"},
    {piMinValue, "sMinValue", "Min Value"},
    {piMaxValue, "sMaxValue", "Max Value"},
    {piTemporary, "sTemporary", "Temporary"},
    {piSynonym, "sSynonym", "Synonym"},
    {piStorage, "sStorage", "Storage"},
    {piFinalType, "sFinalType", "Final Type"},
    {piCondition, "sCondition", "Condition"},
    {piAction, "sAction", "Action"},
    {piArguments, "sArguments", "Arguments"},
    {piEnabled, "sEnabled", "Enabled"},
    {piSchema, "sSchema", "Schema"},
    {piDomain, "sDomain", "Domain"},
    {piCheck, "sCheck", "Check"},
    {piCharset, "sCharset", "Charset"},
    {piScale, "sScale", "Scale"},
    {piCollation, "sCollation", "Collation"},
    {piActive, "sActive", "Active"},
    {piInputParams, "sInputParams", "Input Params"},
    {piOutputParams, "sOutputParams", "Output Params"},
    {piValue, "sValue", "Value"},
    {piFillFactor, "sFillFactor", "Fill Factor"},
    {piClustered, "sClustered", "Clustered"},
    {piName, "sName", "Name"},
    {piDefaultValue, "sDefaultValue", "Default Value"},
    {piEventType, "sEventType", "Event Type"},
    {piKind, "sKind", "Kind"},
    {piForeignTableFields, "sForeignTableFields", "Foreign Table Fields"},
    {piTableFields, "sTableFields", "Table Fields"},
    {piDataType, "sDataType", "Data Type"},
};

} // namespace

TBaseCompareConsts::~TBaseCompareConsts() = default;

// The map keeps ownership, so callers must not delete the result. A null class gives a null
// result, which SetCompareInfoProviders stores as "no texts".
const TBaseCompareConsts *TBaseCompareConsts::ClassInstance(const QMetaObject *constsClass) {
  static QMutex lock;
  static QHash<const QMetaObject *, std::shared_ptr<TBaseCompareConsts>> instances;
  if (!constsClass)
    return nullptr;
  // Held during creation too, so two threads asking for the same class cannot build two instances.
  // The mutex is not recursive: a constructor of a texts class must not call back into
  // ClassInstance.
  QMutexLocker guard(&lock);
  // Indexing inserts a null entry for a new class. If creation throws below, the entry stays null
  // and the next call tries again.
  auto &slot = instances[constsClass];
  if (!slot) {
    // newInstance needs a public constructor marked Q_INVOKABLE, which is not inherited, so each
    // derived class has to declare its own. Without one the result is null and the error below is
    // raised.
    auto *made = qobject_cast<TBaseCompareConsts *>(constsClass->newInstance());
    if (!made)
      throw EDbComparerError(QStringLiteral("%1 is not a compare-texts class")
                                 .arg(QString::fromLatin1(constsClass->className())));
    slot.reset(made);
  }
  return slot.get();
}

void TBaseCompareConsts::GetObjInfoParameters(TdbcObjectType objType, QString &idName,
                                              QString &name, QString &internalName, int &icon,
                                              int &itemIcon) const {
  // Values left in the caller's variables must go first, or an old idName would pass the check
  // below for an unknown code.
  idName.clear();
  name.clear();
  internalName.clear();
  icon = -1;
  DoGetObjInfoParameters(objType, idName, name, internalName, icon);
  // Only idName decides whether the code was found; a row with a name but an empty key would be
  // rejected as well.
  if (idName.isEmpty())
    throw EDbComparerError(QStringLiteral("AObjType is not initialized"));
  // Computed after the virtual call, so a derived class supplies just the folder icon, for example
  // 36 for otTableList, and the item icon follows from it.
  itemIcon = FolderIconToItemIcon(icon);
}

void TBaseCompareConsts::GetPropInfoParameters(TdbcPropertyIndex propType, QString &idName,
                                               QString &name) const {
  idName.clear();
  name.clear();
  DoGetPropInfoParameters(propType, idName, name);
  if (idName.isEmpty())
    throw EDbComparerError(QStringLiteral("APropType is not initialized"));
}

// Leaves all outputs untouched when no row matches, so idName keeps the empty string set by
// GetObjInfoParameters and the error is raised there.
void TBaseCompareConsts::DoGetObjInfoParameters(TdbcObjectType objType, QString &idName,
                                                QString &name, QString &internalName,
                                                int &icon) const {
  for (const TObjText &t : ObjTexts)
    if (t.Code == objType) {
      idName = QString::fromLatin1(t.Key);
      name = QString::fromLatin1(t.Name);
      internalName = QString::fromLatin1(t.InternalName);
      icon = t.Icon;
      return;
    }
}

// Works like the object lookup, without icon or internal name: piSize yields "sFieldSize" and
// "Size", and a code without a row changes nothing.
void TBaseCompareConsts::DoGetPropInfoParameters(TdbcPropertyIndex propType, QString &idName,
                                                 QString &name) const {
  for (const TPropText &t : BasePropTexts)
    if (t.Code == propType) {
      idName = QString::fromLatin1(t.Key);
      name = QString::fromLatin1(t.Name);
      return;
    }
}

/*
 * Turns the columns of a run into the SQL and parameter types of an Access table, then ends the
 * run with an exception. BeginExport lets the base class begin, has TableLayout build the texts
 * from the columns and the table name, and throws. TableLayout brackets names through
 * AccessBracketName, while ConnectionString depends only on the file version, the password and the
 * path it is given. Of the settings declared by this class, the file version is the one saved and
 * loaded here.
 */
#include "exportlib/formats/ADO_Outfeed4Access.h"

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/core/Outfeed4StrIDs.h"

namespace {
constexpr int kAccessCreateError = 34903;
}

QString AccessBracketName(const QString &name) {
  QString bare = name;
  // The pair is taken off only if the first "]" is the last character: "[a]" gives "[a]" again,
  // while "[a]b]" is kept whole and becomes "[[a]]b]]]". An empty name gives "[]".
  if (bare.startsWith(u'[') && bare.indexOf(u']') == bare.size() - 1)
    bare = bare.mid(1, bare.size() - 2);
  bare.replace(u']', QStringLiteral("]]"));
  return u'[' + bare + u']';
}

TADO_Outfeed4Access::TADO_Outfeed4Access(QObject *AOwner) : TOutfeed4Database(AOwner) {
  // Starting values only: LoadProperties of the base class passes them as fallbacks and may
  // replace them.
  SetTableName(QStringLiteral("ExportResult"));
  SetAutoCreateDatabase(true);
  SetAutoCreateTable(true);
  // values reach the database as the fields' own texts
  Formats()->SetKeepOriginalFormat(true);
}

QString TADO_Outfeed4Access::ConnectionString(const QString &fileName) const {
  QString text;
  switch (FFileVersion) {
  case afvAccess2003:
    text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;");
    break;
  case afvAccess2007:
    text = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;");
    break;
  case afvAccess2013:
    text = QStringLiteral("Provider=Microsoft.ACE.OLEDB.15.0;");
    break;
  }
  // The quotes keep a semicolon in the path from ending the value.
  text += QStringLiteral("Data Source=\"") + fileName + u'"';
  if (!FPassword.isEmpty())
    text += QStringLiteral(";Jet OLEDB:Database Password=") + FPassword;
  return text;
}

TAccessTableLayout TADO_Outfeed4Access::TableLayout() {
  using F = TOutfeedFieldType;
  // Definitions, Names, Params and ParamTypes grow by one entry per column, in the same order; the
  // insert statement pairs names with parameters by that position.
  TAccessTableLayout layout;
  const TOutfeedSourceRef src = SourceRef();
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    const QString caption = GetColCaption(i);
    // The number is the zero-based column index, so a first column without a caption becomes
    // FIELD0, matching its parameter :PARAM0.
    const QString name =
        caption.isEmpty() ? QStringLiteral("FIELD%1").arg(i) : AccessBracketName(caption);
    QString type;
    // Stays in force for short strings, whose branch sets only the SQL type.
    F param = F::ftWideString;
    switch (column->ColType()) {
    case ectInteger:
      type = QStringLiteral("integer");
      param = F::ftInteger;
      break;
    case ectBigint:
      type = QStringLiteral("integer");
      param =
          FLargeIntAsText && column->FieldType() == F::ftLargeint ? F::ftLargeint : F::ftInteger;
      break;
    case ectFloat:
      type = QStringLiteral("double");
      param = F::ftFloat;
      break;
    case ectCurrency:
      type = QStringLiteral("currency");
      param = F::ftCurrency;
      break;
    case ectDate:
    case ectTime:
    case ectDateTime:
      // The column type and the parameter type switch on the same flag, so that a text column gets
      // a text parameter.
      type = FDateTimeAsNvarchar ? QStringLiteral("nvarchar(20)") : QStringLiteral("datetime");
      param = FDateTimeAsNvarchar ? F::ftWideString : F::ftDateTime;
      break;
    case ectString:
      // An Access text column holds at most 255 characters: length 255 gives nvarchar(255), 256
      // gives memo.
      if (column->IsMemo() || column->Length() > 255) {
        type = QStringLiteral("memo");
        param = F::ftMemo;
      } else {
        type = QStringLiteral("nvarchar(%1)").arg(column->Length());
      }
      break;
    case ectBoolean:
      type = QStringLiteral("logical");
      param = F::ftBoolean;
      break;
    case ectNumeric: {
      const IOutfeedField *field =
          src.Kind == esDataSet && src.DataSet ? src.DataSet->FindField(caption) : nullptr;
      // Precision 10 and size 2 give decimal(10,2). A precision of 0, or a dataset field of type
      // ftFMTBcd, takes the fixed decimal(18,10) instead. The parameter is a string in both cases.
      type =
          column->NumPrecision() != 0 && !(field && field->DataType() == F::ftFMTBcd)
              ? QStringLiteral("decimal(%1,%2)").arg(column->NumPrecision()).arg(column->NumSize())
              : QStringLiteral("decimal(18,10)");
      param = F::ftString;
      break;
    }
    default:
      type = column->IsBlob() ? QStringLiteral("longbinary") : QStringLiteral("memo");
      param = column->IsBlob() ? F::ftBlob : F::ftMemo;
    }
    layout.Definitions << name + u' ' + type;
    layout.Names << name;
    layout.Params << QStringLiteral(":PARAM%1").arg(i);
    layout.ParamTypes.push_back(param);
  }
  const QString table = AccessBracketName(TableName());
  // One string column "Name" of length 20 in table ExportResult gives "create table [ExportResult]
  // ([Name] nvarchar(20))" and "insert into [ExportResult]([Name]) values(:PARAM0)".
  layout.CreateSQL = QStringLiteral("create table ") + table + QStringLiteral(" (") +
                     layout.Definitions.join(u',') + u')';
  layout.InsertSQL = QStringLiteral("insert into ") + table + u'(' + layout.Names.join(u',') +
                     QStringLiteral(") values(") + layout.Params.join(u',') + u')';
  return layout;
}

void TADO_Outfeed4Access::BeginExport() {
  TOutfeed4Database::BeginExport();
  // An exception raised while the layout is made reaches the caller in place of the one below.
  TableLayout();
  // No provider here writes this format: the run ends before any row.
  throw EAccessCreateDataBase(LoadExportString(kAccessCreateError));
}

void TADO_Outfeed4Access::PrintTable() const {
  throw EOutfeedError(LoadExportString(sYrtM_ExportAccessOleError));
}

void TADO_Outfeed4Access::ShowResult() {
  // Every run stops in BeginExport: there is never a database to show.
}

void TADO_Outfeed4Access::SaveProperties(TQIniFile *ini) {
  TOutfeed4Database::SaveProperties(ini);
  ini->WriteInteger(QStringLiteral("ACCESS"), QStringLiteral("Version"), FFileVersion);
}

void TADO_Outfeed4Access::LoadProperties(TQIniFile *ini) {
  TOutfeed4Database::LoadProperties(ini);
  const int version =
      ini->ReadInteger(QStringLiteral("ACCESS"), QStringLiteral("Version"), FFileVersion);
  // A stored number outside the enumeration is ignored and the current version stays, so the cast
  // yields a declared member and ConnectionString finds a provider for it.
  if (version >= afvAccess2003 && version <= afvAccess2013)
    FFileVersion = TAccessFileVersion(version);
}

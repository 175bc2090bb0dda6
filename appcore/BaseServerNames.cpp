// Object kind names, action captions, display names and their parts, and the
// lookups of metadata objects by kind and name.

#include "appcore/BaseServer.h"
#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"

namespace {

struct TKindName {
  std::initializer_list<int> Images;
  const char *Ident;
  const char *Text;
};

QString NameOf(int image, std::initializer_list<TKindName> rows) {
  for (const TKindName &row : rows)
    for (int i : row.Images)
      if (i == image)
        return GetMessageString(QLatin1String(row.Ident), QLatin1String(row.Text));
  return QString();
}

// Splits "namespace.name" as the database does, or at the first "." without
// a database.
void SplitNameSpace(TBaseServer &server, TMetaDatabase *DB, const QString &text, QString &name,
                    QString &nameSpace) {
  if (!DB) {
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
      name = text;
    } else {
      nameSpace = text.left(dot);
      name = text.mid(dot + 1);
    }
  } else if (server.IsSchema(DB)) {
    TMetaDatabase::GetNameParts(text, name, QStringLiteral("."), nameSpace);
  } else {
    name = text;
  }
}

} // namespace

// --- kind names ------------------------------------------------------------

QString TBaseServer::GetObjectName(int ImageIndex) {
  return NameOf(ImageIndex, {{{0, 1, 330, 1000}, "sDatabase", "Database"},
                             {{2, 36}, "sTable", "Table"},
                             {{4, 43, 203}, "sField", "Field"},
                             {{5, 44}, "sIndex", "Index"},
                             {{7, 45}, "sForeignKey", "Foreign Key"},
                             {{11, 25, 215, 121, 329}, "sHost", "Host"},
                             {{16}, "sSQLScript", "SQL Script"},
                             {{29}, "sFavoriteObject", "Favorite Object"},
                             {{30, 31, 32, 41}, "sReport", "Report"},
                             {{187}, "sFavoriteQuery", "Favorite Query"},
                             {{377}, "sSharedScript", "Shared Script"},
                             {{398, 399}, "sProject", "Project"}});
}

QString TBaseServer::GetObjectNames(int ImageIndex) {
  return NameOf(ImageIndex, {{{0, 1, 226, 330}, "sDatabases", "Databases"},
                             {{2, 36}, "sTables", "Tables"},
                             {{4, 43, 203}, "sFields", "Fields"},
                             {{5, 44}, "sIndices", "Indices"},
                             {{7, 45}, "sForeignKeys", "Foreign Keys"},
                             {{8, 19}, "sUnknown", "Unknown"},
                             {{29}, "sFavoriteObjects", "Favorite Objects"},
                             {{30, 31, 32, 41}, "sReports", "Reports"},
                             {{186, 187}, "sFavoriteQueries", "Favorite Queries"},
                             {{200}, "sSQLKeyWords", "SQL keywords"},
                             {{202}, "sSQLFunctions", "SQL functions"},
                             {{374, 375}, "sLocalScripts", "Local Scripts"},
                             {{376, 377, 393}, "sSharedScripts", "Shared Scripts"}});
}

QString TMyServer::GetObjectName(int ImageIndex) {
  const QString base = TServObjServer::GetObjectName(ImageIndex);
  if (!base.isEmpty())
    return base;
  return NameOf(ImageIndex, {{{3, 40}, "sUDF", "UDF"},
                             {{26, 38}, "sProcedure", "Procedure"},
                             {{27, 39}, "sFunction", "Function"},
                             {{28, 37}, "sView", "View"},
                             {{60, 74}, "sTrigger", "Trigger"},
                             {{65, 79}, "sTableSpace", "Tablespace"},
                             {{137, 138}, "sScheduledEvent", "Scheduled Event"},
                             {{343, 344}, "sFederatedServer", "Federated server"},
                             {{345}, "sPartition", "Partition"},
                             {{363, 364}, "sLogFileGroup", "Log file group"}});
}

QString TMyServer::GetObjectNames(int ImageIndex) {
  const QString base = TServObjServer::GetObjectNames(ImageIndex);
  if (!base.isEmpty())
    return base;
  return NameOf(ImageIndex, {{{3, 40}, "sUDFs", "UDFs"},
                             {{26, 38}, "sProcedures", "Procedures"},
                             {{27, 39}, "sFunctions", "Functions"},
                             {{28, 37}, "sViews", "Views"},
                             {{60, 74}, "sTriggers", "Triggers"},
                             {{65, 79}, "sTableSpaces", "Tablespaces"},
                             {{137, 138}, "sScheduledEvents", "Scheduled Events"},
                             {{343, 344}, "sFederatedServers", "Federated servers"},
                             {{345}, "sPartitions", "Partitions"},
                             {{363, 364}, "sLogFileGroups", "Log file groups"}});
}

QString GetObjectTypeName(int QDOType) {
  TBaseServer *server = GetServerKind();
  return server ? server->GetObjectName(GetObjectTypeImageIndex(QDOType)) : QString();
}

QString GetObjectTypeNames(int QDOType) {
  TBaseServer *server = GetServerKind();
  return server ? server->GetObjectNames(GetObjectTypeImageIndex(QDOType)) : QString();
}

// --- action captions -------------------------------------------------------

QString TBaseServer::GetActionCaption(int Kind, int ImgIndex, const QString &ObjName) {
  const QString kindName =
      ImgIndex < 0 ? GetMessageString(QStringLiteral("sObject"), QStringLiteral("Object"))
                   : GetObjectName(ImgIndex);
  const QString objText =
      ObjName.isEmpty() ? kindName : kindName + QStringLiteral(" '") + ObjName + QLatin1Char('\'');
  auto fmt = [](const char *ident, const char *text, const QString &arg) {
    return GetMessageStringFmt(QLatin1String(ident), QLatin1String(text), {arg});
  };
  switch (Kind) {
  case 0:
    return fmt("sNewObjectFmt", "New %s...", kindName);
  case 1:
    return ImgIndex == 32 ? fmt("sOpenObjectFmt", "Open %s...", objText)
                          : fmt("sEditObjectFmt", "Edit %s...", objText);
  case 2:
    return fmt("sDropObjectFmt", "Drop %s", objText);
  case 3:
    return fmt("sRenameObjectFmt", "Rename %s...", objText);
  case 4:
    return fmt("sObjectPropsFmt", "%s Properties...", objText);
  case 5:
    return fmt("sRemoveObjectFmt", "Remove %s...", objText);
  case 6:
    return ImgIndex == 2 ? fmt("sGrantsForTable", "Grants for Table '%s'", ObjName)
                         : QLatin1Char('\'') + ObjName + QLatin1Char('\'');
  case 7:
    return fmt("sDuplObjectFmt", "Duplicate %s...", objText);
  default:
    return QString();
  }
}

QString GetObjectActionCaption(int Kind, int ImgIndex, const QString &ObjName) {
  TBaseServer *server = GetServerKind();
  return server ? server->GetActionCaption(Kind, ImgIndex, ObjName) : QString();
}

// --- display names ---------------------------------------------------------

QString TBaseServer::GetSchemaNameStyleName(int ImgIndex, int, const QString &Name,
                                            const QString &Args, const QString &ParentName,
                                            const QString &NameSpace,
                                            const QString &ParentNameSpace,
                                            const QString &TableDelimiter) {
  const bool sub = IsSubObject(ImgIndex);
  QString prefix;
  if (!NameSpace.isEmpty())
    prefix = NameSpace + QLatin1Char('.');
  else if (sub && !ParentNameSpace.isEmpty())
    prefix = ParentNameSpace + QLatin1Char('.');
  if (sub)
    return Name + TableDelimiter + prefix + ParentName + Args;
  return prefix + Name + Args;
}

QString TBaseServer::GetObjDisplayName(int ImgIndex, int ParentImgIndex, const QString &Name,
                                       const QString &Args, const QString &ParentName,
                                       const QString &NameSpace, const QString &ParentNameSpace) {
  return GetSchemaNameStyleName(ImgIndex, ParentImgIndex, Name, Args, ParentName, NameSpace,
                                ParentNameSpace, TableDelimiter());
}

QString TBaseServer::GetInfoDisplayName(const IObjectIdentifyingInfo *AInfo) {
  if (!AInfo)
    return QString();
  const int image = GetObjectTypeImageIndex(AInfo->ObjectType() & 0xFF);
  const int parentImage = AInfo->ContainerName().isEmpty() ? -1 : 2;
  return GetObjDisplayName(image, parentImage, AInfo->ObjectName(), AInfo->ObjectArguments(),
                           AInfo->ContainerName(), AInfo->ObjectNameSpace(),
                           AInfo->ObjectNameSpace());
}

void TBaseServer::SplitDisplayName(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName,
                                   QString &Name, QString &Args, QString &ParentName,
                                   QString &NameSpace, QString &ParentNameSpace,
                                   int &ParentImgIndex) {
  Name.clear();
  Args.clear();
  ParentName.clear();
  NameSpace.clear();
  ParentNameSpace.clear();
  ParentImgIndex = -1;
  if (DisplayName.isEmpty())
    return;
  if (IsSubObject(ImgIndex)) {
    ParentImgIndex = 2;
    QString separator = GetMessageString(QStringLiteral("sTableDlm"), QStringLiteral(" on "));
    int pos = separator.isEmpty() ? -1 : DisplayName.lastIndexOf(separator);
    if (pos < 0) {
      separator = QStringLiteral(" on ");
      pos = DisplayName.indexOf(separator);
    }
    if (pos < 0) {
      Name = DisplayName;
      return;
    }
    SplitNameSpace(*this, DB, DisplayName.left(pos), Name, NameSpace);
    ParentName = DisplayName.mid(pos + separator.size());
    if (IsObjNameHasArgs(ImgIndex))
      SplitNameArgs(ParentName, Args);
    if (IsInNameSpace(DB, ParentImgIndex, false)) {
      const QString parent = ParentName;
      ParentName.clear();
      SplitNameSpace(*this, DB, parent, ParentName, ParentNameSpace);
    }
    return;
  }
  QString text = DisplayName;
  if (IsObjNameHasArgs(ImgIndex))
    SplitNameArgs(text, Args);
  if (IsInNameSpace(DB, ImgIndex, false))
    SplitNameSpace(*this, DB, text, Name, NameSpace);
  else
    Name = text;
}

void TBaseServer::SplitFullSubObjName(TMetaDatabase *DB, int ImgIndex,
                                      const QString &FullSubObjName, QString &Name, QString &Args,
                                      QString &ParentName, QString &NameSpace,
                                      QString &ParentNameSpace, int &ParentImgIndex) {
  if (!IsSubObject(ImgIndex)) {
    SplitDisplayName(DB, ImgIndex, FullSubObjName, Name, Args, ParentName, NameSpace,
                     ParentNameSpace, ParentImgIndex);
    return;
  }
  Name.clear();
  Args.clear();
  ParentName.clear();
  NameSpace.clear();
  ParentNameSpace.clear();
  ParentImgIndex = 2;
  QString text = FullSubObjName;
  if (IsSchema(DB)) {
    QString rest;
    TMetaDatabase::GetNameParts(text, rest, QStringLiteral("."), ParentNameSpace);
    text = rest;
  }
  const int dot = text.indexOf(QLatin1Char('.'));
  if (dot >= 1) {
    ParentName = text.left(dot);
    Name = text.mid(dot + 1);
  } else {
    Name = text;
  }
}

void TBaseServer::GetDisplayNameParts(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName,
                                      QString &Name, QString &Args, QString &ParentName,
                                      QString &NameSpace, QString &ParentNameSpace,
                                      int &ParentImgIndex) {
  SplitDisplayName(DB, ImgIndex, DisplayName, Name, Args, ParentName, NameSpace, ParentNameSpace,
                   ParentImgIndex);
  if (NameSpace.isEmpty())
    NameSpace = ParentNameSpace;
}

void TBaseServer::GetFullSubObjNameParts(TMetaDatabase *DB, int ImgIndex,
                                         const QString &FullSubObjName, QString &Name,
                                         QString &Args, QString &ParentName, QString &NameSpace,
                                         QString &ParentNameSpace, int &ParentImgIndex) {
  SplitFullSubObjName(DB, ImgIndex, FullSubObjName, Name, Args, ParentName, NameSpace,
                      ParentNameSpace, ParentImgIndex);
  if (NameSpace.isEmpty())
    NameSpace = ParentNameSpace;
}

QString TBaseServer::GetObjectDisplayName(TMetaNamedItem *Obj) {
  const std::unique_ptr<TExplorerObject> eo = TExplorerObject::MakeByObj(Obj);
  return eo->GetDisplayName();
}

QString TBaseServer::GetObjNameFromDisplayName(TMetaDatabase *DB, int ImgIndex,
                                               const QString &DisplayName, bool WithArgs) {
  QString name, args, parent, ns, parentNs;
  int parentImage = -1;
  GetDisplayNameParts(DB, ImgIndex, DisplayName, name, args, parent, ns, parentNs, parentImage);
  return WithArgs && !IsSubObject(ImgIndex) ? name + args : name;
}

QString TBaseServer::GetNameSpaceFromDisplayName(TMetaDatabase *DB, int ImgIndex,
                                                 const QString &DisplayName) {
  QString name, args, parent, ns, parentNs;
  int parentImage = -1;
  GetDisplayNameParts(DB, ImgIndex, DisplayName, name, args, parent, ns, parentNs, parentImage);
  return ns;
}

QString GetObjectDisplayNameByFullName(TMetaDatabase *DB, const QString &FullName, int Kind) {
  const std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeByFullSubObjName(DB, Kind, FullName);
  return eo->GetDisplayName();
}

QString GetFullObjectNameByDisplayName(TMetaDatabase *DB, const QString &DisplayName, int Kind) {
  const std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeByDisplayName(DB, Kind, DisplayName);
  return eo->GetFullName();
}

void SplitNameArgs(QString &Name, QString &Args) {
  const int blank = Name.indexOf(QLatin1Char(' '));
  const int paren = Name.indexOf(QLatin1Char('('));
  int cut = blank;
  if (cut < 0 || (paren >= 0 && paren < cut))
    cut = paren;
  if (cut < 0) {
    Args.clear();
    return;
  }
  Args = Name.mid(cut);
  Name.truncate(cut);
}

// --- quotes and statement texts ------------------------------------------

namespace {

// The position of the quote that closes the part opened at `open`, skipping
// doubled quotes; -1 when the part is not closed.
int ClosingQuote(const QString &text, int open, QChar quote) {
  for (int i = open + 1; i < text.size(); ++i) {
    if (text[i] != quote)
      continue;
    if (i + 1 < text.size() && text[i + 1] == quote) {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

// The quoted part at `open` unquoted into `part`; `next` is the position
// after it. False when it is not closed or is followed by anything but ".".
bool TakeQuotedPart(const QString &text, int open, QChar quote, QString &part, int &next) {
  const int close = ClosingQuote(text, open, quote);
  if (close < 0 || (close + 1 < text.size() && text[close + 1] != QLatin1Char('.')))
    return false;
  part = text.mid(open + 1, close - open - 1);
  part.replace(QString(2, quote), QString(quote));
  next = close + 1;
  return true;
}

} // namespace

QString DeleteNameQuotes(const QString &Name) {
  TBaseServer *server = GetServerKind();
  const QString startQuote = server ? server->GetStartQuote() : QStringLiteral("`");
  if (Name.isEmpty() || startQuote.size() != 1)
    return Name;
  const QChar quote = startQuote[0];
  QString first;
  int dot;
  if (Name[0] == quote) {
    if (!TakeQuotedPart(Name, 0, quote, first, dot))
      return Name;
  } else {
    dot = Name.indexOf(QLatin1Char('.'));
    first = dot < 0 ? Name : Name.left(dot);
  }
  if (dot < 0 || dot >= Name.size())
    return first;
  if (dot == Name.size() - 1)
    return first + QLatin1Char('.');
  QString second = Name.mid(dot + 1);
  if (second[0] == quote) {
    int end;
    if (!TakeQuotedPart(Name, dot + 1, quote, second, end))
      return Name;
    second += Name.mid(end);
  }
  return first + QLatin1Char('.') + second;
}

QString TBaseServer::FormatSQL(const QString &SQL) {
  QString text = SQL;
  int end = text.size();
  while (end > 0 && text[end - 1].isSpace())
    --end;
  text.truncate(end);
  const QString separator = GetStatementSeparator();
  if (text.isEmpty() || separator.isEmpty())
    return text;
  if (text.right(separator.size()).compare(separator, Qt::CaseInsensitive) == 0)
    return text;
  const QChar first = separator[0];
  const bool letter = (first >= QLatin1Char('a') && first <= QLatin1Char('z')) ||
                      (first >= QLatin1Char('A') && first <= QLatin1Char('Z'));
  return text + (letter ? QStringLiteral("\r\n") : QString()) + separator;
}

int TBaseServer::GetFirstNonCommentLine(const QStringList &Lines, int FromLine) {
  const int last = int(Lines.size()) - 1;
  int line = FromLine;
  while (line < last) {
    const int start = line;
    while (line < last && Lines[line].trimmed().isEmpty())
      ++line;
    while (line < last && Lines[line].trimmed().startsWith(QLatin1String("--")))
      ++line;
    if (line < last && Lines[line].trimmed().startsWith(QLatin1String("/*"))) {
      while (line < last && !Lines[line].contains(QLatin1String("*/")))
        ++line;
      if (line < last)
        ++line;
    }
    if (line == start)
      break;
  }
  return line;
}

// --- lookups by kind and name -------------------------------------------

TMetaNamedItem *TBaseServer::GetItemByQDOType(int QDOType, TMetaDatabase *DB,
                                              const QString &ObjName, const QString &ParentName,
                                              const QString &NameSpace,
                                              const QString &ParentNameSpace) {
  if (!DB)
    return nullptr;
  const std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeWithInit(DB, GetObjectTypeImageIndex(QDOType), ObjName, ParentName,
                                    NameSpace, ParentNameSpace, QString(), -1);
  return FindObject(eo.get(), DB);
}

TMetaNamedItem *TBaseServer::GetItemByQDOType(int QDOType, TMetaDatabase *DB,
                                              const QString &DisplName) {
  if (!DB)
    return nullptr;
  const std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeByDisplayName(DB, GetObjectTypeImageIndex(QDOType), DisplName);
  return FindObject(eo.get(), DB);
}

const QMetaObject *TBaseServer::ClassByQDOType(TMetaDatabase *DB, int QDOType) {
  TRefreshableMetaCollection *coll = GetItemsByQDOType(QDOType, DB);
  if (!coll || !coll->ItemClass())
    return nullptr;
  // The item class is a factory: a detached item tells its class.
  std::unique_ptr<TCollectionItem> probe(coll->ItemClass()(nullptr));
  return probe ? probe->metaObject() : nullptr;
}

void TBaseServer::GetObjectsOfType(TMetaDatabase *DB, const QList<int> &ObjTypes,
                                   QList<TMetaNamedItem *> &Objects) {
  Objects.clear();
  for (int image : ObjTypes) {
    TRefreshableMetaCollection *coll = GetItemsByQDOType(ImageIndexToObjectType(image), DB);
    if (!coll)
      continue;
    if (!coll->RefreshedNames())
      coll->RefreshNames();
    const bool skipSystem = qobject_cast<TMetaItemsCollection *>(coll) != nullptr;
    for (int i = 0; i < coll->Count(); ++i) {
      TMetaNamedItem *item = coll->GetItems(i);
      auto *obj = qobject_cast<TMetaObject *>(item);
      if (skipSystem && obj && obj->System())
        continue;
      Objects.append(item);
    }
  }
}

TMetaNamedItem *TBaseServer::FindWithDefSchema(TMetaDatabase *DB, TMetaNamedItemCollection *Coll,
                                               const QString &FullObjName) {
  if (!Coll)
    return nullptr;
  if (!IsSchema(DB) || !Coll->NameSpaceSupported())
    return Coll->FindByName(FullObjName);
  QString name, ns;
  TMetaDatabase::GetNameParts(FullObjName, name, QStringLiteral("."), ns);
  if (!ns.isEmpty())
    return Coll->FindByName(name, ns);
  TStringList schemas;
  GetSearchSchemas(&schemas, DB);
  for (int i = 0; i < schemas.Count(); ++i)
    if (TMetaNamedItem *item = Coll->FindByName(name, schemas[i]))
      return item;
  return nullptr;
}

TRefreshableMetaCollection *TBaseServer::FindFields(TMetaDatabase *DB, const QString &TblName) {
  if (!DB)
    return nullptr;
  const QString fullName = GetFullObjectNameByDisplayName(DB, TblName, 2);
  for (int code : {1, 30}) {
    auto *coll = GetItemsByQDOType(code, DB);
    if (!coll)
      continue;
    coll->RefreshNamesIfNeed();
    auto *obj = qobject_cast<TMetaObject *>(FindWithDefSchema(DB, coll, fullName));
    if (!obj)
      continue;
    obj->RefreshIfNeed();
    if (auto *view = qobject_cast<TMyView *>(obj))
      return view->Fields();
    return GetTableSubItemsByDOT(obj, 4);
  }
  return nullptr;
}

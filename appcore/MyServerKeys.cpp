// The MySQL answers of key paths and folders, and the desktop restore and
// clean-up of the windows remembered per database and per host.

#include "appcore/MyServer.h"

#include "appcore/CoreFunx.h"
#include "appcore/DesktopOpenRoutines.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>

namespace {

// Pairs an object type number with the key word its windows are stored under. Section points at a
// string literal, so an entry owns nothing and the tables can be constexpr.
struct TEditorSection {
  int ObjType;
  const char *Section;
};

// The editor sections, in the order the desktop restore opens them.
constexpr TEditorSection EditorSections[] = {{1, "Tables"},    {2, "UDFs"},   {8, "Procedures"},
                                             {9, "Functions"}, {30, "Views"}, {39, "Triggers"},
                                             {85, "Events"}};

// Scans the table and answers an empty string for a type that is not in it: 8 gives "Procedures",
// while 43 gives an empty string because it stands only in the host table below. Callers must test
// for empty before building a path.
QString EditorSection(int ObjType) {
  for (const TEditorSection &s : EditorSections)
    if (s.ObjType == ObjType)
      return QLatin1String(s.Section);
  return QString();
}

// The host-object kinds of the host windows and their key words, in the
// order the host desktop restore opens them.
constexpr TEditorSection HostSections[] = {
    {160, "Servers"}, {169, "LogFileGroups"}, {43, "TableSpaces"}};

// PackHostFormKeys relies on the empty answer to skip kinds whose windows are not remembered. For
// 160 the word here is "Servers", while GetObjString answers "FederatedServers", so the two
// strings cannot be swapped in a path.
QString HostSection(int ObjType) {
  for (const TEditorSection &s : HostSections)
    if (s.ObjType == ObjType)
      return QLatin1String(s.Section);
  return QString();
}

// A stored value as text (integers and Booleans as numbers).
QString ReadValueText(TRegistry &reg, const QString &name) {
  // The type is asked first so that the matching reader is used. A number 1 and a text "1" both
  // come out as "1"; a type not listed here comes out as an empty text.
  switch (reg.GetDataType(name)) {
  case rdInteger:
    return QString::number(reg.ReadInteger(name));
  case rdString:
  case rdExpandString:
    return reg.ReadString(name);
  default:
    return QString();
  }
}

// "IsActive" of the open key; a text is true for "1" or "True".
bool ReadIsActive(TRegistry &reg) {
  if (!reg.ValueExists(QStringLiteral("IsActive")))
    return false;
  const QString text = ReadValueText(reg, QStringLiteral("IsActive")).trimmed();
  // A stored number 1 and the texts " 1 " and "true" count as active; 2, "yes" or an empty text do
  // not.
  return text == QLatin1String("1") ||
         text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Handlers of other events may run inside this call, so the restore loops copy what they need and
// close the registry key before they get here.
void ProcessMessages() {
  if (DesktopOpenRoutines().ProcessMessages)
    DesktopOpenRoutines().ProcessMessages();
  else
    QCoreApplication::processEvents();
}

// Runs one window's opening; its failure must not stop the others.
template <class F> void OpenQuietly(F &&open) {
  // The catch takes an exception of whatever type and drops it, so a caller cannot tell a window
  // that opened from one that failed.
  try {
    open();
  } catch (...) {
  }
}

// The comparison is exact and case-sensitive: "orders" does not match an item "Orders". The
// collection must not be null; PackFormKeys checks that before it calls.
bool HasItemNamed(TRefreshableMetaCollection *coll, const QString &name) {
  for (int i = 0; i < coll->Count(); ++i)
    if (coll->GetItems(i)->Name() == name)
      return true;
  return false;
}

} // namespace

// The one shared set of hooks, built at the first call. It is returned by reference so that other
// code can fill it in; the restore methods test each hook before they call it, and an unset one
// means that its windows stay closed.
TDesktopOpenRoutines &DesktopOpenRoutines() {
  static TDesktopOpenRoutines routines;
  return routines;
}

QString TMyServer::GetDefReportFolder(const QString &DBAlias) {
  // The slash is added only when it is missing, so the folders "C:/Docs" and "C:/Docs/" lead to
  // the same result. Only the alias is cleaned of characters a file name cannot hold, since the
  // other parts are meant to contain slashes.
  QString personal = GetPersonalFolder();
  if (!personal.endsWith(QLatin1Char('/')))
    personal += QLatin1Char('/');
  return personal + QStringLiteral("Tessaly 3/Reports/") + ReplaceInvalidFileNameChars(DBAlias) +
         QLatin1Char('/');
}

QString TMyServer::GetWelcomStr(bool Capt) {
  if (Capt)
    return GetMessageStringFmt(QStringLiteral("sWelcomCapt"), QStringLiteral("Welcome to %s"),
                               {GetProductName()});
  return GetMessageStringFmt(
      QStringLiteral("sWelcomToProg"),
      QStringLiteral("Welcome to %s - an excellent tool to administer your database!"),
      {GetProductName()});
}

QString TMyServer::GetCommonBarsKey() {
  return GetFormsKey() + QStringLiteral("\\CommonBars_5");
}

QString TMyServer::GetQueryPath2(TMetaDatabase *DB, const QString &SubKey,
                                 bool CommonQueryRepository) {
  // Without a database there is no place for queries of its own, so a null DB ends at the shared
  // path too. SubKey plays no part in that case.
  if (CommonQueryRepository || !DB)
    return GetToolFormsKey() + QStringLiteral("\\SameQueries");
  return TServObjServer::GetQueryPath2(DB, SubKey, CommonQueryRepository);
}

QString TMyServer::GetObjString(int ObjType) {
  if (ObjType == 160)
    return QStringLiteral("FederatedServers");
  if (ObjType == 169)
    return QStringLiteral("LogFileGroups");
  return TServObjServer::GetObjString(ObjType);
}

QString TMyServer::GetFormKeySectionByObjType(TMetaDatabase *DB, int ObjType) {
  const QString section = EditorSection(ObjType);
  if (!DB || section.isEmpty())
    return QString();
  // The alias is escaped so that it counts as one key name. Alias Shop with type 8 gives
  // Shop\Procedures, the same layout that RestoreDesktop and PackFormKeys use below the database
  // forms key.
  return EscapeRegKeyName(DB->Alias()) + QLatin1Char('\\') + section;
}

void TMyServer::RestoreDesktop(TMetaDatabase *DB) {
  if (!DB)
    return;
  TDesktopOpenRoutines &routines = DesktopOpenRoutines();
  const QString dbKey = GetDBFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(DB->Alias());
  TRegistry reg;

  // The tool windows: their own key says whether they were open.
  const struct {
    int Kind;
    const char *Key;
  } tools[] = {{3, "\\SQLEditor"}, {2, "\\DBTools\\SQLBuilder"}, {6, "\\DBTools\\VisualDD"}};
  for (const auto &tool : tools) {
    if (!reg.OpenKeyReadOnly(dbKey + QLatin1String(tool.Key)))
      continue;
    // The state is copied and the key closed before the window opens, so no key stays open while
    // the window's own code runs.
    const bool active = ReadIsActive(reg);
    reg.CloseKey();
    if (active && routines.OpenToolWindow) {
      OpenQuietly([&] { routines.OpenToolWindow(tool.Kind, DB); });
      ProcessMessages();
    }
  }

  // Reports: one subkey each, named after the report and two characters.
  if (reg.OpenKeyReadOnly(dbKey + QStringLiteral("\\Reports"))) {
    // The full path is kept because the loop closes the key; each report is then opened from the
    // root and not relative to whatever key is open at the time.
    const QString reportsKey = QLatin1Char('\\') + reg.CurrentPath();
    const QStringList names = reg.KeyNames();
    for (const QString &name : names) {
      if (!reg.OpenKeyReadOnly(reportsKey + QLatin1Char('\\') + name))
        continue;
      // A report needs both values: without ReportType there is nothing to tell the hook which
      // kind to open, so such a key is passed over.
      const bool open = ReadIsActive(reg) && reg.ValueExists(QStringLiteral("ReportType"));
      const QString type = open ? ReadValueText(reg, QStringLiteral("ReportType")) : QString();
      reg.CloseKey();
      if (open && routines.OpenReport)
        OpenQuietly([&] {
          // The two extra characters are cut before unescaping, so they cannot be taken for part
          // of an escape: "Sales_1" becomes "Sales". The number is converted inside the guarded
          // call, so an exception from a bad type text skips just this report.
          routines.OpenReport(UnescapeRegKeyName(name.left(name.size() - 2)), StrToInt(type), DB);
        });
      ProcessMessages();
    }
  }

  // Object editors: one subkey per object, named by its escaped name.
  for (const TEditorSection &section : EditorSections) {
    const QString key = dbKey + QLatin1Char('\\') + QLatin1String(section.Section);
    if (!reg.OpenKeyReadOnly(key))
      continue;
    // The names are copied first, because the loop uses the same registry object to open the
    // subkeys.
    const QStringList names = reg.KeyNames();
    // value() gives an empty function when no editor is registered for the type; the test on show
    // below then skips the opening.
    const auto show = routines.ShowObjectEditor.value(section.ObjType);
    for (const QString &name : names) {
      if (!reg.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
        continue;
      const bool active = ReadIsActive(reg);
      reg.CloseKey();
      if (active && show)
        OpenQuietly([&] { show(UnescapeRegKeyName(name), DB); });
      ProcessMessages();
    }
  }
}

// Drops the remembered windows of objects that no longer exist, from the bottom up: first the
// object keys, then a section left empty, then the database key. An inactive database is left
// alone.
void TMyServer::PackFormKeys(TMetaDatabase *DB) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db || !db->Active())
    return;
  const QString dbKey = GetDBFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(db->Alias());
  const struct {
    TRefreshableMetaCollection *Coll;
    const char *Word;
  } sections[] = {{db->Tables(), "Tables"},         {db->UDFs(), "UDFs"},
                  {db->Procedures(), "Procedures"}, {db->Functions(), "Functions"},
                  {db->Views(), "Views"},           {db->Events(), "Events"}};
  TRegistry reg;
  for (const auto &section : sections) {
    // A collection whose names are not loaded must be skipped. Compared with an empty list, no key
    // would find its object and the whole section would be deleted.
    if (!section.Coll || !section.Coll->GetRefreshedNames())
      continue;
    const QString key = dbKey + QLatin1Char('\\') + QLatin1String(section.Word);
    if (!reg.OpenKey(key, false))
      continue;
    // The loop walks a copy of the names, so deleting subkeys does not disturb it. The names are
    // stored escaped and must be unescaped before they are compared with object names.
    const QStringList names = reg.KeyNames();
    for (const QString &name : names)
      if (!HasItemNamed(section.Coll, UnescapeRegKeyName(name)))
        reg.DeleteKey(name);
    // Emptiness has to be read while the key is open, and the key is closed before it is itself
    // deleted.
    const bool empty = !reg.HasSubKeys();
    reg.CloseKey();
    if (empty)
      reg.DeleteKey(key);
  }
  // Subkeys that the loop does not handle, such as Reports or SQLEditor, also count here and keep
  // the database key alive.
  if (reg.OpenKey(dbKey, false)) {
    const bool empty = !reg.HasSubKeys();
    reg.CloseKey();
    if (empty)
      reg.DeleteKey(dbKey);
  }
}

// Opens again the host object windows that were marked active, in the order of HostSections. It
// follows the object part of RestoreDesktop, with one hook for all kinds that is told the object
// type, and without handling events between windows.
void TMyServer::RestoreHostDesktop(THost *Host) {
  if (!Host)
    return;
  TDesktopOpenRoutines &routines = DesktopOpenRoutines();
  const QString hostKey =
      GetHostFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(GetHostDisplayName(Host));
  TRegistry reg;
  for (const TEditorSection &section : HostSections) {
    const QString key = hostKey + QLatin1Char('\\') + QLatin1String(section.Section);
    if (!reg.OpenKeyReadOnly(key))
      continue;
    const QStringList names = reg.KeyNames();
    reg.CloseKey();
    for (const QString &name : names) {
      if (!reg.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
        continue;
      const bool active = ReadIsActive(reg);
      reg.CloseKey();
      if (active && routines.OpenHostObject)
        OpenQuietly(
            [&] { routines.OpenHostObject(Host, section.ObjType, UnescapeRegKeyName(name)); });
    }
  }
}

void TMyServer::PackHostFormKeys(THost *Host) {
  if (!Host || !Host->Active())
    return;
  const QString hostKey =
      GetHostFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(GetHostDisplayName(Host));
  TRegistry reg;
  // The host lists its kinds as image numbers, so each is turned into an object type before its
  // key word is looked up. Sections of kinds the host does not list are not touched.
  for (int image : GetServerObjectTypes(Host)) {
    const int objType = ImageIndexToObjectType(image);
    const QString word = HostSection(objType);
    if (word.isEmpty())
      continue;
    const QString key = hostKey + QLatin1Char('\\') + word;
    if (!reg.OpenKey(key, false))
      continue;
    TRefreshableMetaCollection *coll = GetHostItemsByQDOType(objType, Host);
    const QStringList names = reg.KeyNames();
    // When the host has no collection for the kind, no remembered object can exist and all its
    // subkeys go. Otherwise a subkey stays only if its unescaped name is found.
    for (const QString &name : names)
      if (!coll || !FindHostItemByName(coll, UnescapeRegKeyName(name)))
        reg.DeleteKey(name);
    const bool empty = !reg.HasSubKeys();
    reg.CloseKey();
    if (empty)
      reg.DeleteKey(key);
  }
  // Done last, because the loop above may just have removed the final section. A section that was
  // left in place keeps the host key.
  if (reg.OpenKey(hostKey, false)) {
    const bool empty = !reg.HasSubKeys();
    reg.CloseKey();
    if (empty)
      reg.DeleteKey(hostKey);
  }
}

// The layouts of both builders in INI files and registry keys: the SQL
// text, the places of the boxes and the points of the links.

#include "querybuilder/components/QBFullQueryBuilder.h"
#include "platform/rtl/SaveFiles.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "querybuilder/core/QBStorage.h"
#include "querybuilder/core/VantixIniFiles.h"

#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// Both builders keep their query in INI files under this section and key, so a changed spelling
// would hide the query of every layout already saved. In the registry SQLKey is the value name,
// and the section name is not used.
const QString DiagramSection = QStringLiteral("Diagram properties");
const QString SQLKey = QStringLiteral("SQL");

// Runs End when the scope is left. The loaders call BeginUpdate and then hold one of these, so the
// early returns of false and the exceptions reach EndUpdate too. End must hold a function, because
// the destructor calls it unconditionally.
struct TUpdating {
  std::function<void()> End;
  ~TUpdating() { End(); }
};

// The caption of a box: "alias (table)" when they differ.
QString BoxCaption(TQBTable *Box) {
  // A blank stored alias counts as the table name, so table Orders without an alias gives "Orders"
  // and with alias o gives "o (Orders)". The full builder uses this text as a registry key name
  // for both saving and loading, so a change of format loses the stored places.
  const QString alias = Box->StoredAlias().trimmed().isEmpty() ? Box->TableName() : Box->Alias();
  return alias != Box->TableName() ? alias + QStringLiteral(" (") + Box->TableName() + QLatin1Char(')')
                                   : Box->TableName();
}

// The section is emptied first, so it holds only the four values written here. PlaceBox hands the
// stored height, taken from FullHeight, back to SetHeight.
void WriteBox(TCustomIniFile &Ini, const QString &Section, TQBTable *Box) {
  Ini.EraseSection(Section);
  Ini.WriteInteger(Section, QStringLiteral("Left"), Box->Left());
  Ini.WriteInteger(Section, QStringLiteral("Top"), Box->Top());
  Ini.WriteInteger(Section, QStringLiteral("Height"), Box->FullHeight());
  Ini.WriteInteger(Section, QStringLiteral("Width"), Box->Width());
}

// Erasing matters because ReadLink takes whatever entries it finds. If a link saved with 6 points
// is saved again with 4, PointX4, PointX5 and their Y values would otherwise remain and come back
// as points.
void WriteLink(TCustomIniFile &Ini, const QString &Section, TQBLink *Link) {
  Ini.EraseSection(Section);
  for (int i = 0; i < Link->CountPoints(); ++i) {
    Ini.WriteInteger(Section, QStringLiteral("PointX") + QString::number(i),
                     Link->Points()[i].x());
    Ini.WriteInteger(Section, QStringLiteral("PointY") + QString::number(i),
                     Link->Points()[i].y());
  }
}

// A negative argument means that no value was stored, and that property of the box stays as it is.
// With Left 40 and Top -1 the box moves only sideways; with both given it moves once, through
// SetTopLeft.
void PlaceBox(TQBTable *Box, int Left, int Top, int Height, int Width) {
  if (Left >= 0 && Top >= 0)
    Box->SetTopLeft(QPoint(Left, Top));
  else if (Left >= 0)
    Box->SetLeft(Left);
  else if (Top >= 0)
    Box->SetTop(Top);
  if (Height >= 0)
    Box->SetHeight(Height);
  if (Width >= 0)
    Box->SetWidth(Width);
}

// Another box of the page shows the same table.
bool SharesTable(const QList<TQBTable *> &Boxes, const TQBTable *Box) {
  // Box itself is skipped by pointer, not by name. Names differing only in case count as one
  // table, so ORDERS and orders share.
  for (const TQBTable *other : Boxes)
    if (other != Box && other->TableName().compare(Box->TableName(), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The default of -1 is what PlaceBox ignores, so a box whose section is missing keeps its present
// place and size.
void ReadBox(TCustomIniFile &Ini, const QString &Section, TQBTable *Box) {
  PlaceBox(Box, Ini.ReadInteger(Section, QStringLiteral("Left"), -1),
           Ini.ReadInteger(Section, QStringLiteral("Top"), -1),
           Ini.ReadInteger(Section, QStringLiteral("Height"), -1),
           Ini.ReadInteger(Section, QStringLiteral("Width"), -1));
}

// A link keeps its points unless the file gives at least its four fixed
// ones (the anchors at the rows and their stubs).
constexpr int MinStoredPoints = 4;

// Both the INI and the registry reader end here. A link with nothing stored arrives with an empty
// list and takes the second branch, as does one with 3 readable points.
void ApplyPoints(TQBLink *Link, const QList<QPoint> &Points) {
  if (Points.size() >= MinStoredPoints)
    Link->SetPoints(Points);
  else
    Link->SetBoundaryRect();
}

// Goes by the entries present in the section rather than by a stored count. Names starting with
// PointY go to one list and all others to the other; LayoutPoints then makes the points out of the
// two.
void ReadLink(TCustomIniFile &Ini, const QString &Section, TQBLink *Link) {
  TStringList names;
  Ini.ReadSection(Section, &names);
  QList<TLayoutPointName> xs, ys;
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names.Get(i);
    const QString raw = Ini.ReadString(Section, name, QString()).trimmed();
    bool ok = false;
    // A text that is not a number is not dropped here: it goes on with ok false, so LayoutPoints
    // can tell it from a real 0.
    const int value = raw.toInt(&ok);
    (name.startsWith(QLatin1String("PointY"), Qt::CaseInsensitive) ? ys : xs)
        << TLayoutPointName{name, value, ok};
  }
  ApplyPoints(Link, LayoutPoints(xs, ys));
}

// Gives every path one form, so "Software\App" becomes "\Software\App" and a path that already
// starts with a backslash is unchanged. The subkey names are built by appending to the result.
QString Absolute(const QString &Path) {
  return Path.startsWith(QLatin1Char('\\')) ? Path : QLatin1Char('\\') + Path;
}

// Removes what an earlier save stored under the key: the query and the
// boxes' and links' subkeys. Other values of the key (the window that holds
// the builder keeps its own settings there) stay.
void ClearRegLayout(TRegistry &Reg, const QString &Key) {
  // The subkeys go as a whole, since boxes and links that have left the diagram since the last
  // save would otherwise keep their keys.
  for (const char *sub : {"\\Tables", "\\Links"})
    if (Reg.KeyExists(Key + QLatin1String(sub)))
      Reg.DeleteKey(Key + QLatin1String(sub));
  // Opened without creating: on a first save there is nothing to clear, and this step adds no key.
  if (Reg.OpenKey(Key, false)) {
    if (Reg.ValueExists(SQLKey))
      Reg.DeleteValue(SQLKey);
    Reg.CloseKey();
  }
}

// Throws instead of returning a result, so a key that cannot be opened ends the whole save: the
// caller's catch returns false and Commit is not reached.
void WriteRegBox(TRegistry &Reg, const QString &Key, TQBTable *Box) {
  if (!Reg.OpenKey(Key, true))
    throw ERegistryException(QStringLiteral("Cannot open the key ") + Key);
  Reg.WriteInteger(QStringLiteral("Left"), Box->Left());
  Reg.WriteInteger(QStringLiteral("Top"), Box->Top());
  Reg.WriteInteger(QStringLiteral("Height"), Box->FullHeight());
  Reg.WriteInteger(QStringLiteral("Width"), Box->Width());
  Reg.CloseKey();
}

// Each point gets a subkey of its own, Point0, Point1 and so on, holding PointX and PointY. A link
// without points leaves no key at all.
void WriteRegLink(TRegistry &Reg, const QString &Key, TQBLink *Link) {
  for (int i = 0; i < Link->CountPoints(); ++i) {
    if (!Reg.OpenKey(Key + QStringLiteral("\\Point") + QString::number(i), true))
      throw ERegistryException(QStringLiteral("Cannot open the key ") + Key);
    Reg.WriteInteger(QStringLiteral("PointX"), Link->Points()[i].x());
    Reg.WriteInteger(QStringLiteral("PointY"), Link->Points()[i].y());
    Reg.CloseKey();
  }
}

void ReadRegBox(TRegistry &Reg, const QString &Key, TQBTable *Box) {
  // A box that was not in the saved layout has no key and stays where it is.
  if (!Reg.KeyExists(Key) || !Reg.OpenKey(Key, false))
    return;
  // The order of the values must match the names below and the arguments of PlaceBox: left, top,
  // height, width.
  int v[4] = {-1, -1, -1, -1};
  const char *names[4] = {"Left", "Top", "Height", "Width"};
  // Each value has its own try, so a key with only Left and Top still places the box and leaves
  // its size alone.
  for (int i = 0; i < 4; ++i) {
    try {
      v[i] = Reg.ReadInteger(QLatin1String(names[i]));
    } catch (const Exception &) {
      v[i] = -1; // missing or not a number: the others still apply
    }
  }
  Reg.CloseKey();
  PlaceBox(Box, v[0], v[1], v[2], v[3]);
}

void ReadRegLink(TRegistry &Reg, const QString &Key, TQBLink *Link) {
  if (!Reg.KeyExists(Key) || !Reg.OpenKey(Key, false))
    return;
  QStringList names = Reg.KeyNames();
  // Only the list of names is needed from the link's key. It is closed before the loop opens the
  // point keys by their full paths.
  Reg.CloseKey();
  // By number: point 10 comes after point 9.
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    // Sorting as text would put Point10 before Point2 and tangle the line of the link.
    return LayoutPointNumber(a, QStringLiteral("Point")) < LayoutPointNumber(b, QStringLiteral("Point"));
  });
  QList<QPoint> points;
  for (const QString &name : names) {
    // A negative number marks a name that is not of the form of a point, and such a subkey is
    // passed over.
    if (LayoutPointNumber(name, QStringLiteral("Point")) < 0)
      continue;
    if (!Reg.OpenKey(Key + QLatin1Char('\\') + name, false))
      continue;
    try {
      const int x = Reg.ReadInteger(QStringLiteral("PointX"));
      const int y = Reg.ReadInteger(QStringLiteral("PointY"));
      points << QPoint(x, y);
    } catch (const Exception &) {
      // A point counts only when both values are read.
    }
    // Stands after the try block, so the key is closed both when the point was read and when a
    // value was missing.
    Reg.CloseKey();
  }
  ApplyPoints(Link, points);
}

} // namespace

// --- the single-query builder ------------------------------------------------------------

bool TCustomQueryBuilder::SaveToIni(const QString &FileName, bool IncludeSQL) {
  // Any exception, from building the SQL text to updating the file, becomes a result of false.
  try {
    TVantixIniFile ini(FileName);
    // Erased even when IncludeSQL is false, so the file does not keep a query from an earlier save
    // next to the new places.
    ini.EraseSection(DiagramSection);
    if (IncludeSQL)
      ini.WriteString(DiagramSection, SQLKey, EncodeLayoutSQL(SQL()));
    // Sections are named by alias alone here, while the full builder puts the page name in front.
    // Its LoadFromIni tells the two forms apart by that prefix.
    for (TQBTable *box : FWorkArea->Tables())
      WriteBox(ini, box->Alias(), box);
    for (TQBLink *link : FWorkArea->Links())
      WriteLink(ini, link->LinkID(), link);
    ini.UpdateFile();
    return true;
  } catch (...) {
    return false;
  }
}

// The query comes first and the places second, because boxes and links are looked up by the names
// they have after SetSQL. Without IncludeSQL the places are applied to whatever the work area
// already shows.
bool TCustomQueryBuilder::LoadFromIni(const QString &FileName, bool IncludeSQL) {
  BeginUpdate();
  TUpdating bracket{[this] { EndUpdate(); }};
  try {
    // Checked before anything changes, so a missing file returns false with the current query
    // intact.
    if (!QFileInfo(FileName).isFile())
      return false;
    TVantixIniFile ini(FileName);
    if (IncludeSQL) {
      SetSQL(DecodeLayoutSQL(ini.ReadString(DiagramSection, SQLKey, QString())));
      // A query that does not parse ends the load before any place is applied, though SetSQL has
      // already run. Without a parser there is no result to ask for.
      if (FParser && !FParser->Success())
        return false;
    }
    for (TQBTable *box : FWorkArea->Tables())
      ReadBox(ini, box->Alias(), box);
    for (TQBLink *link : FWorkArea->Links())
      ReadLink(ini, link->LinkID(), link);
    FWorkArea->Repaint();
    return true;
  } catch (...) {
    return false;
  }
}

bool TCustomQueryBuilder::SaveToRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL) {
  try {
    TRegistry reg;
    reg.SetRootKey(ARootKey);
    const QString key = Absolute(AKeyPath);
    // Everything from the clearing on belongs to this transaction. Commit is the last step, so an
    // early return or an exception leaves it uncommitted. It is declared after reg and therefore
    // destroyed before it.
    TRegistryTransaction transaction(reg);
    ClearRegLayout(reg, key);
    if (AIncludeSQL) {
      if (!reg.OpenKey(key, true))
        return false;
      const QString text = SQL();
      // An empty query is stored as no value at all. ClearRegLayout has removed the old one, and
      // the loader checks that the value exists before reading it.
      if (!text.isEmpty())
        reg.WriteBinaryData(SQLKey, LayoutSQLToBinary(text));
      reg.CloseKey();
    }
    for (TQBTable *box : FWorkArea->Tables())
      WriteRegBox(reg, key + QStringLiteral("\\Tables\\") + box->Alias(), box);
    for (TQBLink *link : FWorkArea->Links())
      WriteRegLink(reg, key + QStringLiteral("\\Links\\") + link->LinkID(), link);
    transaction.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

bool TCustomQueryBuilder::LoadFromRegistry(HKEY ARootKey, const QString &AKeyPath,
                                           bool AIncludeSQL) {
  BeginUpdate();
  TUpdating bracket{[this] { EndUpdate(); }};
  try {
    // Loading asks for read access only, so it needs no right to write to the key.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(ARootKey);
    const QString key = Absolute(AKeyPath);
    if (!reg.KeyExists(key) || !reg.OpenKey(key, false))
      return false;
    // When no query is stored, the current one stays and only the places are read.
    if (AIncludeSQL && reg.ValueExists(SQLKey)) {
      const QString text = LayoutSQLFromBinary(reg.ReadBinaryData(SQLKey));
      // The text is already copied out, so the key is not held open while SetSQL runs.
      reg.CloseKey();
      SetSQL(text);
      if (FParser && !FParser->Success())
        return false;
    }
    reg.CloseKey();
    for (TQBTable *box : FWorkArea->Tables())
      ReadRegBox(reg, key + QStringLiteral("\\Tables\\") + box->Alias(), box);
    for (TQBLink *link : FWorkArea->Links())
      ReadRegLink(reg, key + QStringLiteral("\\Links\\") + link->LinkID(), link);
    FWorkArea->Repaint();
    return true;
  } catch (...) {
    return false;
  }
}

void TCustomQueryBuilder::Loaded() {
  // The registry wins when both are set, and with neither nothing is loaded. The result is
  // dropped, so a layout that is not there yet raises no error.
  if (FStorage->UsesRegistry())
    LoadFromRegistry(FStorage->RegistryRoot(), FStorage->RegistryPath(), FStorage->IncludeSQL());
  else if (FStorage->UsesIniFile())
    LoadFromIni(FStorage->IniFileName(), FStorage->IncludeSQL());
}

// --- the full builder --------------------------------------------------------------------

bool TFullQueryBuilder::SaveToIni(const QString &FileName, bool IncludeSQL) {
  try {
    TVantixIniFile ini(FileName);
    ini.EraseSection(DiagramSection);
    if (IncludeSQL)
      ini.WriteString(DiagramSection, SQLKey, EncodeLayoutSQL(SQL()));
    // A box's section is named by its page and table. Two boxes of one
    // table on a page share that section (the later one's place), so each
    // of them also gets a section by its alias, which a reader of the
    // table-named form passes over.
    for (TCustomQueryBuilder *page : FPages) {
      const QList<TQBTable *> boxes = page->WorkArea()->Tables();
      for (TQBTable *box : boxes) {
        // With the page "Query 1" and two boxes of Orders aliased a and b, this writes "Query 1:
        // Orders" twice, b's place remaining, and also "Query 1: a" and "Query 1: b".
        const QString prefix = page->Name() + QStringLiteral(": ");
        WriteBox(ini, prefix + box->TableName(), box);
        if (SharesTable(boxes, box) && box->Alias() != box->TableName())
          WriteBox(ini, prefix + box->Alias(), box);
      }
    }
    // LinkID gets the same page prefix as the boxes, which keeps equal IDs on different pages
    // apart.
    for (TCustomQueryBuilder *page : FPages)
      for (TQBLink *link : page->WorkArea()->Links())
        WriteLink(ini, page->Name() + QStringLiteral(": ") + link->LinkID(), link);
    ini.UpdateFile();
    return true;
  } catch (...) {
    return false;
  }
}

bool TFullQueryBuilder::LoadFromIni(const QString &FileName, bool IncludeSQL) {
  CreateWnd();
  BeginUpdate();
  TUpdating bracket{[this] { EndUpdate(); }};
  try {
    if (!QFileInfo(FileName).isFile())
      return false;
    TVantixIniFile ini(FileName);
    TStringList sections;
    // The section names are read before SetSQL, only to find out which naming form the file uses.
    ini.ReadSections(&sections);
    // A file of a single-query builder names its sections without pages.
    const bool paged = sections.Text().contains(QLatin1String("Query 1: "));
    if (IncludeSQL) {
      SetSQL(DecodeLayoutSQL(ini.ReadString(DiagramSection, SQLKey, QString())));
      if (!Success())
        return false;
    }
    for (TCustomQueryBuilder *page : FPages) {
      // In a file without page names the prefix is empty, so the sections are looked up by the
      // bare table name, alias or link ID.
      const QString prefix = paged ? page->Name() + QStringLiteral(": ") : QString();
      const QList<TQBTable *> boxes = page->WorkArea()->Tables();
      for (TQBTable *box : boxes) {
        // By table name; a box that shares its table with another is
        // looked for by its alias first. Files of earlier versions named
        // every section by the alias.
        QString section = prefix + box->TableName();
        const QString byAlias = prefix + box->Alias();
        // A box alone on its table uses the table-named section if there is one. A box sharing its
        // table prefers its alias section and falls back to the shared one when that is missing.
        if ((SharesTable(boxes, box) || !ini.SectionExists(section)) && ini.SectionExists(byAlias))
          section = byAlias;
        ReadBox(ini, section, box);
      }
      for (TQBLink *link : page->WorkArea()->Links())
        ReadLink(ini, prefix + link->LinkID(), link);
      page->WorkArea()->Repaint();
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TFullQueryBuilder::SaveToRegistry(HKEY ARootKey, const QString &AKeyPath, bool AIncludeSQL) {
  CreateWnd();
  try {
    TRegistry reg;
    reg.SetRootKey(ARootKey);
    const QString key = Absolute(AKeyPath);
    TRegistryTransaction transaction(reg);
    ClearRegLayout(reg, key);
    if (AIncludeSQL) {
      if (!reg.OpenKey(key, true))
        return false;
      const QString text = SQL();
      if (!text.isEmpty())
        reg.WriteBinaryData(SQLKey, LayoutSQLToBinary(text));
      reg.CloseKey();
    }
    // The keys are box captions without a page name, such as "o (Orders)". LoadFromRegistry must
    // build the same text to find them.
    for (TCustomQueryBuilder *page : FPages)
      for (TQBTable *box : page->WorkArea()->Tables())
        WriteRegBox(reg, key + QStringLiteral("\\Tables\\") + BoxCaption(box), box);
    for (TCustomQueryBuilder *page : FPages)
      for (TQBLink *link : page->WorkArea()->Links())
        WriteRegLink(reg, key + QStringLiteral("\\Links\\") + link->LinkID(), link);
    transaction.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

bool TFullQueryBuilder::LoadFromRegistry(HKEY ARootKey, const QString &AKeyPath,
                                         bool AIncludeSQL) {
  CreateWnd();
  BeginUpdate();
  TUpdating bracket{[this] { EndUpdate(); }};
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(ARootKey);
    const QString key = Absolute(AKeyPath);
    if (!reg.KeyExists(key) || !reg.OpenKey(key, false))
      return false;
    if (AIncludeSQL && reg.ValueExists(SQLKey)) {
      const QString text = LayoutSQLFromBinary(reg.ReadBinaryData(SQLKey));
      reg.CloseKey();
      SetSQL(text);
      if (!Success())
        return false;
    }
    reg.CloseKey();
    // The pages are walked only after SetSQL, so the places go to the boxes and links of the query
    // just loaded.
    for (TCustomQueryBuilder *page : FPages) {
      for (TQBTable *box : page->WorkArea()->Tables())
        ReadRegBox(reg, key + QStringLiteral("\\Tables\\") + BoxCaption(box), box);
      for (TQBLink *link : page->WorkArea()->Links())
        ReadRegLink(reg, key + QStringLiteral("\\Links\\") + link->LinkID(), link);
      page->WorkArea()->Repaint();
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TFullQueryBuilder::SaveSQL(const QString &FileName) {
  try {
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    const QByteArray data = LayoutSQLToBinary(SQL());
    // A short write counts as failure and skips the flush; true needs both the full byte count and
    // a successful flush.
    return f.write(data) == data.size() && FlushWholeFile(f);
  } catch (...) {
    return false;
  }
}

bool TFullQueryBuilder::LoadSQL(const QString &FileName) {
  try {
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
      return false;
    // The stored form has two bytes to a character, so an odd last byte is cut off: 7 bytes become
    // 6, which give 3 characters.
    const QByteArray data = f.readAll();
    // n bytes give n div 2 characters.
    SetSQL(LayoutSQLFromBinary(data.left(data.size() & ~qsizetype(1))));
    // True means that the file was read. Unlike LoadFromIni, this does not ask Success(), so a
    // caller who needs a parsed query must check that itself.
    return true;
  } catch (...) {
    return false;
  }
}

// Uses the full builder's own loaders, which call CreateWnd first and place the boxes of every
// page.
void TFullQueryBuilder::Loaded() {
  if (FStorage->UsesRegistry())
    LoadFromRegistry(FStorage->RegistryRoot(), FStorage->RegistryPath(), FStorage->IncludeSQL());
  else if (FStorage->UsesIniFile())
    LoadFromIni(FStorage->IniFileName(), FStorage->IncludeSQL());
}

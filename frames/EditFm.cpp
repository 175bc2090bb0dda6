#include "frames/EditFm.h"

#include "frames/BaseInsertF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/GlobalDm.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLActns.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/FindTextF.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/ImagesDm.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace {

// The image tags ("\i2\", "\t\", "\S3\") a display text of the server kind
// begins with.
const QRegularExpression &ImageTags() {
  static const QRegularExpression re(QStringLiteral("^(?:\\\\[A-Za-z][^\\\\]*\\\\)+"));
  return re;
}

QString WithoutImageTags(const QString &Display) {
  const QRegularExpressionMatch m = ImageTags().match(Display);
  return m.hasMatch() ? Display.mid(m.capturedLength()) : Display;
}

bool IsIdentifierQuote(QChar c) {
  return c == u'`' || c == u'"' || c == u'[' || c == u']';
}

// Both lists sorted together by one of them; entries of the other beyond
// the key list's length keep their place at the end.
void SortPair(TStringList &Items, TStringList &Display, bool ByDisplay) {
  TStringList names, lines;
  for (int i = 0; i < Items.Count(); ++i)
    names.Add(Items.Get(i));
  for (int i = 0; i < Display.Count(); ++i)
    lines.Add(Display.Get(i));
  Items.Clear();
  Display.Clear();
  PrependCompletionItems(names, lines, &Items, &Display, ByDisplay);
}

// The database an alias's table is named with in the statement at the caret
// ("FROM db.tbl a" gives db for a), empty when it is named alone.
QString AliasTableQualifier(ISqlSyntaxAnalysis *Memo, TBaseServer *Kind, const QString &Alias,
                            const QString &Table) {
  if (!Memo)
    return QString();
  int pos = Memo->CaretPos();
  if (const int prior = Memo->PriorTokenAt(pos); prior >= 0)
    pos = Memo->TokenStartPos(prior);
  const int statement = Memo->MaxRangeIndexAtPosByRule(pos, QStringLiteral("Statement Start"));
  if (statement < 0)
    return QString();
  const TSqlSyntaxRange &range = Memo->Range(statement);
  const int last = range.EndToken >= 0 ? range.EndToken : Memo->TokenCount() - 1;
  const auto isIdentifier = [Memo](int t) {
    return Memo->TokenTypeName(t) == QLatin1String("Identifier");
  };
  for (int t = std::max(range.StartToken, 0); t <= last && t < Memo->TokenCount(); ++t) {
    if (Memo->TokenTypeName(t) != QLatin1String("Alias") ||
        Kind->DeleteQuotes(Memo->TokenText(t)).compare(Alias, Qt::CaseInsensitive) != 0)
      continue;
    int table = t - 1;
    if (table >= 0 && Memo->TokenTypeName(table) == QLatin1String("Keyword"))
      --table; // AS
    if (table >= 2 && isIdentifier(table) && Kind->DeleteQuotes(Memo->TokenText(table)) == Table &&
        Memo->TokenText(table - 1) == u'.' && isIdentifier(table - 2))
      return Kind->DeleteQuotes(Memo->TokenText(table - 2));
  }
  return QString();
}

} // namespace

int StaticCompletionImage(int Image) {
  return Image == 0 ? 200 : Image;
}

TEditFrame::TEditFrame(QWidget *Parent) : TBaseEditFrame(Parent) {
  if (TEditorProperties *settings = EditorProperties())
    FDisableLexer = settings->Display()->DisableLexer();
  // A Ctrl+click on an object name: the debugger's objects go to the
  // debugger, anything else is shown in the explorer.
  smmEdit()->OnLink = [this](QObject *Sender, const QString &Name, int Index) {
    TManagerDatabase *db = Database();
    if (!db)
      return;
    if (DebugMode() && OnDebuggerLink) {
      OnDebuggerLink(Sender, Name, Index);
      return;
    }
    if (dmGlobal() && dmGlobal()->Hooks().ShowObjectByName)
      dmGlobal()->Hooks().ShowObjectByName(db, Name);
  };
  // Format SQL lays the text out with the formatter options of the settings,
  // lines broken at the editor's right margin, tabs as wide as the editor's
  // tab stops say and indents written with tabs when the editor's are.
  smmEdit()->OnReadFormatterParams = [this](QObject *Formatter) {
    auto *formatter = qobject_cast<TSQLFormat *>(Formatter);
    if (!formatter)
      return;
    if (TBaseAppSettings *settings = GetAppSettings())
      settings->Formatter()->AssignToFormatter(formatter);
    formatter->SetRightBorder(smmEdit()->RightEdge());
    bool number = false;
    const TEditorProperties *editor = EditorProperties();
    const int tab = editor ? editor->General()->TabStops().trimmed().toInt(&number) : 0;
    formatter->SetTabSpaces(number && tab > 0 ? tab : 4);
    formatter->SetUseTabs(editor && editor->General()->TabMode() == tmTabChar);
  };
  smmEdit()->OnBookmarkHint = [](int Bookmark) {
    return GetMessageString(QStringLiteral("sBookmark"), QStringLiteral("Bookmark")) +
           QLatin1Char(' ') + QString::number(Bookmark);
  };
  SetGutterImages();
  smmEdit()->viewport()->installEventFilter(this);
}

void TEditFrame::SetGutterImages() {
  TImageList *images = dmImages()->MenuImages();
  const int size = 16; // the leading band's width
  auto picture = [&](int Index) {
    const QIcon icon = images ? images->Icon(Index) : QIcon();
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(size, size), devicePixelRatioF());
  };
  TSQLUniMemo *memo = smmEdit();
  for (int n = 0; n < 10; ++n)
    memo->SetGutterImage(n, picture(375 + n));
  memo->SetGutterImage(TSQLUniMemo::gmBreakpoint + int(bpsUnknown), picture(234));
  memo->SetGutterImage(TSQLUniMemo::gmBreakpoint + int(bpsAvailable), picture(234));
  memo->SetGutterImage(TSQLUniMemo::gmBreakpoint + int(bpsEnabled), picture(221));
  memo->SetGutterImage(TSQLUniMemo::gmBreakpoint + int(bpsDisabled), picture(498));
  memo->SetGutterImage(TSQLUniMemo::gmExecutionPoint, picture(233));
  memo->SetGutterImage(TSQLUniMemo::gmGutterBag, picture(65));
  // Every selection gets its bag.
  memo->OnSetGutterBag = [](int) { return true; };
}

void TEditFrame::AfterLocalize() {
  TBaseEditFrame::AfterLocalize();
  RefreshMenuCaptions();
}

void TEditFrame::RefreshMenuCaptions() {
  QMenu *menu = PopupMenu();
  if (!menu)
    return;
  const std::pair<const char *, std::pair<const char *, const char *>> captions[] = {
      {"MarkersSubMenu", {"sMarkers", "Markers"}},
      {"ToggleBookmarkSubMenu", {"sToggleBookmarks", "Toggle Bookmarks"}},
      {"GotoBookmarkSubMenu", {"sGotoBookmarks", "Go to Bookmarks"}},
      {"DebugSubMenu", {"sDebug", "Debug"}},
      {"QuickCodeSubMenu", {"sQuickCode", "Quick Code"}}};
  for (const auto &[object, text] : captions)
    if (auto *sub = menu->findChild<QMenu *>(QLatin1String(object)))
      sub->setTitle(GetMessageString(QLatin1String(text.first), QString::fromLatin1(text.second)));
}

TEditFrame::~TEditFrame() = default;

TEditorProperties *TEditFrame::EditorProperties() const {
  if (TEditorProperties *own = TBaseEditFrame::EditorProperties())
    return own;
  return GetAppSettings() ? GetAppSettings()->Editor2() : nullptr;
}

void TEditFrame::SetDatabase(TManagerDatabase *Value) {
  if (Value == Database())
    return;
  TBaseEditFrame::SetDatabase(Value);
  const auto *db = qobject_cast<TMyDatabase *>(Value);
  smmEdit()->SetNoBackslashEscapes(db && db->EscapeMode() == emNoBackslashEscapes);
  if (!Value)
    return;
  TBaseServer *kind = GetServerKind();
  if (!kind)
    return;
  kind->SetCurrentDatabase(Value);
  smmEdit()->SetServerType(kind->GetEditorServerType(Value));
  smmEdit()->update();
  TEditorProperties *settings = EditorProperties();
  if (Value->Active() && settings && settings->CodeCompletion()->RefreshCodeCompletionNames()) {
    TWaitCursor wait(true);
    Value->RefreshCodeComplitionLists();
  }
}

void TEditFrame::SetDisableLexer(bool Value) {
  if (FDisableLexer == Value)
    return;
  FDisableLexer = Value;
  DisableHighlitingIfNeed();
}

void TEditFrame::DisableHighlitingIfNeed() {
  if (FDisableLexer) {
    smmEdit()->SetSyntObj(nullptr);
  } else if (!smmEdit()->SyntObj() && dmGlobal() && dmGlobal()->SQLPars()) {
    smmEdit()->SetSyntObj(dmGlobal()->SQLPars());
    smmEdit()->UpdateHighlighting();
  }
}

void TEditFrame::AddStaticCompleteItem(const QString &Text, int Image) {
  FStaticItems << Text;
  FStaticImages << Image;
}

// ---------------------------------------------------------------------------
// Completion

QString TEditFrame::IdentifierBefore(int Pos, int *Start) const {
  const QString text = smmEdit()->text();
  int i = std::min(Pos, int(text.size()));
  const int end = i;
  if (i > 0 && (text[i - 1] == u'`' || text[i - 1] == u'"')) {
    const QChar quote = text[i - 1];
    int j = i - 2;
    // A doubled quote stands for one inside the name (`a``b`).
    while (j >= 0 && (text[j] != quote || (j > 0 && text[j - 1] == quote)))
      j -= text[j] == quote ? 2 : 1;
    if (j >= 0)
      i = j;
  } else {
    while (i > 0 && IsEditWordChar(text[i - 1]))
      --i;
    if (i > 0 && IsIdentifierQuote(text[i - 1]))
      --i; // an identifier whose quote is still open
  }
  if (Start)
    *Start = i;
  return text.mid(i, end - i);
}

int TEditFrame::ImageOfDisplay(const QString &Display) const {
  static const QRegularExpression re(QStringLiteral("^\\\\i(\\d+)\\\\"));
  const QRegularExpressionMatch m = re.match(Display);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void TEditFrame::GetCompletionList(QStringList &Items, QStringList &Display) {
  FLastDisplay.clear();
  TBaseServer *kind = GetServerKind();
  if (!kind || FDisableLexer)
    return;
  if (!FAutoCompFlag) {
    FAutoCompFlag = true; // the one request it suppresses
    return;
  }
  const int caret = smmEdit()->CaretPos();
  const QString text = smmEdit()->text();
  if (caret > 0 && (smmEdit()->IsComment(caret - 1) || smmEdit()->IsString(caret - 1)))
    return;
  TEditorProperties *settings = EditorProperties();
  TEditorCodeCompletion *options = settings ? settings->CodeCompletion() : nullptr;
  TManagerDatabase *db = Database();
  if (db)
    kind->SetCurrentDatabase(db);
  // The names are the editor's database's, whichever the explorer has
  // selected meanwhile.
  kind->SetCompletionDatabase(db);
  const auto own = qScopeGuard([kind] { kind->SetCompletionDatabase(nullptr); });
  TStringList list, display;

  const QChar before = caret > 0 ? text[caret - 1] : QChar();
  // The name being completed follows a full stop (alias.col, db.tbl, or the
  // same with the name's quote open): the members of what the full stop
  // follows, also when part of the name is typed already.
  const int nameStart = CompletionStartAt(caret);
  const int dot =
      nameStart > 0 && text[nameStart - 1] == u'.' ? nameStart - 1
      : nameStart > 1 && IsIdentifierQuote(text[nameStart - 1]) && text[nameStart - 2] == u'.'
          ? nameStart - 2
          : -1;
  bool namesOnly = false;
  if (ForcedAutoComplete() != -1) {
    const int forced = ForcedAutoComplete();
    SetForcedAutoComplete(-1);
    if (db) {
      if (TRefreshableMetaCollection *coll =
              kind->GetItemsByQDOType(ImageIndexToObjectType(forced), db, false)) {
        if (!coll->RefreshedNames()) {
          TWaitCursor wait(true); // restored also when the refresh fails
          coll->RefreshNamesIfNeed();
        }
      }
    }
    kind->AddItemsToAutoComplete(forced, &list, &display, true);
    // Fields are no objects of the database: they are the columns of the
    // tables the statement at the caret names.
    if (forced == 203 && list.Count() == 0)
      kind->AddCurTableFieldsToAutoComplete(this, &list, &display);
    if (forced == 203 && options && options->SortColumns())
      SortPair(list, display, false);
  } else if (dot >= 0) {
    if (!db)
      return;
    int tokenStart = 0;
    const QString token = IdentifierBefore(dot, &tokenStart);
    if (token.isEmpty())
      return;
    const QString qualifier = tokenStart > 0 && text[tokenStart - 1] == u'.'
                                  ? IdentifierBefore(tokenStart - 1)
                                  : QString();
    if (!MemberCompletion(token, qualifier, &list, &display))
      return;
  } else {
    if (caret > 0 && !IsEditWordChar(before) && before != u'\t' && before != u'\n' &&
        before != u' ')
      return;
    GeneralCompletion(&list, &display);
    // Inside a quoted name only names are offered: a keyword or a function
    // chosen there would go in as a quoted name.
    namesOnly = nameStart > 0 && kind->IsStartQuote(text.mid(nameStart - 1, 1));
  }
  // A kind whose style the completion options switched off is not offered.
  TEditorProperties *editor = EditorProperties();
  TEditorScheme *scheme = editor ? editor->GetActiveScheme() : nullptr;
  TEditorCodeCompletionStyles *styles = scheme ? scheme->CodeCompletion() : nullptr;
  const QStringList names = list.ToStringList();
  const QStringList lines = display.ToStringList();
  QStringList shown;
  Items.clear();
  Display.clear();
  for (int i = 0; i < names.size(); ++i) {
    const bool hasLine = i < lines.size();
    const int image = hasLine ? ImageOfDisplay(lines[i]) : -1;
    if (namesOnly && (image == 200 || image == 202))
      continue;
    const TEditorCodeCompletionStyle *style = styles ? styles->FindByImageIndex(image) : nullptr;
    if (style && !style->Enabled())
      continue;
    Items << names[i];
    if (hasLine)
      shown << lines[i];
    Display << (hasLine ? WithoutImageTags(lines[i]) : names[i]);
  }
  FLastDisplay = shown;
}

bool TEditFrame::MemberCompletion(const QString &Token, const QString &Qualifier, TStrings *List,
                                  TStrings *Display) {
  TBaseServer *kind = GetServerKind();
  TManagerDatabase *db = Database();
  TEditorProperties *settings = EditorProperties();
  const bool sortColumns = settings && settings->CodeCompletion()->SortColumns();
  const bool resolveAliases = settings && settings->General()->ResolveAliases();
  const QString name = kind->DeleteQuotes(kind->PrepareIdentifier(Token, db));
  TStringList items, lines;
  // a. Items the server kind knows for the name (members of a record...).
  if (kind->GetSQLObjectItems(this, 0, name, &items, &lines)) {
    if (sortColumns)
      SortPair(items, lines, false);
    List->Assign(&items);
    Display->Assign(&lines);
    return items.Count() > 0;
  }
  // Columns found: in name order when so set, after "*" (<ALL>).
  const auto columnsFound = [&] {
    if (sortColumns)
      SortPair(items, lines, false);
    items.Insert(0, QStringLiteral("*"));
    lines.Insert(0, kind->CompletionImageTag(4) + QStringLiteral("<ALL>"));
    List->Assign(&items);
    Display->Assign(&lines);
    return true;
  };
  TManagerDatabases *registered = db->Repository() ? db->Repository()->Databases() : nullptr;
  // A table named with another database of the same server ("db.tbl."): the
  // columns of that database's table when it is registered and connected,
  // never those of a table of the same name here.
  const auto otherColumns = [&](const QString &owner, const QString &table) {
    TManagerDatabase *other =
        registered ? registered->FindDatabase(owner, db->Host(), db->Port(), db->DBConnectionType())
                   : nullptr;
    if (!other || !other->Active())
      return false;
    kind->SetCurrentDatabase(other);
    kind->AddObjectsToAutoComplete(table, 2, &items, &lines, true);
    kind->SetCurrentDatabase(db);
    return items.Count() > 0 && columnsFound();
  };
  const QString owner =
      Qualifier.isEmpty() ? QString() : kind->DeleteQuotes(kind->PrepareIdentifier(Qualifier, db));
  if (!owner.isEmpty() && owner.compare(db->Name(), Qt::CaseInsensitive) != 0)
    return otherColumns(owner, name);
  // d. An alias of the statement.
  QString table;
  bool columns = false;
  if (resolveAliases) {
    if (kind->GetAliasColumns(SyntaxAnalysis(), name, &items, &lines)) {
      columns = true;
    } else if (SyntaxAnalysis()) {
      TStringList aliases, tables;
      kind->GetAliasesWithTables(SyntaxAnalysis(), &aliases, &tables);
      for (int i = 0; i < aliases.Count() && i < tables.Count(); ++i)
        if (aliases.Get(i).compare(name, Qt::CaseInsensitive) == 0) {
          table = tables.Get(i);
          break;
        }
      // the alias of a table named with another database ("FROM db.tbl a")
      const QString tableOwner =
          table.isEmpty() ? QString() : AliasTableQualifier(SyntaxAnalysis(), kind, name, table);
      if (!tableOwner.isEmpty() && tableOwner.compare(db->Name(), Qt::CaseInsensitive) != 0)
        return otherColumns(tableOwner, table);
    }
  }
  // e, g. A table or view by its name, or the table of the alias.
  if (!columns) {
    kind->AddObjectsToAutoComplete(table.isEmpty() ? name : table, 2, &items, &lines, true);
    columns = items.Count() > 0;
  }
  if (columns)
    return columnsFound();
  // i. A database of the same server, the editor's own or another registered
  // one: its tables and views, when it is connected.
  TManagerDatabase *other =
      db->Name().compare(name, Qt::CaseInsensitive) == 0 ? db
      : registered ? registered->FindDatabase(name, db->Host(), db->Port(), db->DBConnectionType())
                   : nullptr;
  if (other && other->Active()) {
    const QString tableTag = kind->CompletionImageTag(2);
    const QString viewTag = kind->CompletionImageTag(28);
    for (const auto &[code, tag] : {std::pair{1, tableTag}, std::pair{30, viewTag}}) {
      TRefreshableMetaCollection *coll = kind->GetItemsByQDOType(code, other, false);
      if (!coll)
        continue;
      coll->RefreshNamesIfNeed();
      for (int i = 0; i < coll->Count(); ++i) {
        List->Add(coll->GetItems(i)->Name());
        Display->Add(tag + coll->GetItems(i)->Name());
      }
    }
    return List->Count() > 0;
  }
  return false;
}

void TEditFrame::GeneralCompletion(TStrings *List, TStrings *Display) {
  TBaseServer *kind = GetServerKind();
  TManagerDatabase *db = Database();
  TEditorProperties *settings = EditorProperties();
  TStringList items, lines;
  if (db) {
    const int count = kind->GetObjectTypeCount(db);
    for (int i = 0; i < count; ++i) {
      const int image = kind->GetObjectTypes(db, i);
      // Names never loaded are read once, so a fresh session lists them too.
      if (db->Active())
        if (TRefreshableMetaCollection *coll =
                kind->GetItemsByQDOType(ImageIndexToObjectType(image), db, false))
          if (!coll->RefreshedNames())
            coll->RefreshNamesIfNeed();
      kind->AddItemsToAutoComplete(image, &items, &lines, i == 0);
    }
    if (kind->IsDatabase(db))
      kind->AddItemsToAutoComplete(0, &items, &lines, false);
  }
  TStringList variables;
  if (kind->GetVariable(SyntaxAnalysis(), &variables, true) >= 0 && variables.Count() > 0 &&
      settings && settings->General()->SeekVariables() &&
      !kind->ShowFirstInAutoComplete(aciVariable))
    kind->AddVariableToAutoComplete(&variables, &items, &lines);
  // The aliases of the statement at the caret, as it stands now.
  TStringList aliases;
  SetTableAliases(kind->GetAliases(SyntaxAnalysis(), &aliases, nullptr) >= 0
                      ? aliases.ToStringList()
                      : QStringList());
  if (!TableAliases().isEmpty() && settings && settings->General()->ResolveAliases() &&
      !kind->ShowFirstInAutoComplete(aciAlias))
    kind->AddAliasesToAutoComplete(TableAliases(), &items, &lines);
  if (!kind->ShowFirstInAutoComplete(aciTableFields))
    kind->AddCurTableFieldsToAutoComplete(this, &items, &lines);
  kind->AddItemsToAutoComplete(200, &items, &lines, false);
  kind->AddItemsToAutoComplete(202, &items, &lines, false);
  for (int i = 0; i < FStaticItems.size(); ++i) {
    items.Add(FStaticItems[i]);
    lines.Add(kind->CompletionImageTag(StaticCompletionImage(FStaticImages[i])) + FStaticItems[i]);
  }
  SortPair(items, lines, settings && settings->CodeCompletion()->GroupByType());
  // A word of two kinds (TIME the type and TIME() the function) is listed once.
  QSet<QString> listed;
  for (int i = 0; i < items.Count();) {
    if (listed.contains(items.Get(i))) {
      items.Delete(i);
      if (i < lines.Count())
        lines.Delete(i);
      continue;
    }
    listed.insert(items.Get(i));
    ++i;
  }
  List->Assign(&items);
  Display->Assign(&lines);
  kind->AddShownFirstItemsToAutoComplete(this, List, Display);
}

int TEditFrame::CompletionImageIndex(int Index) const {
  // The server kind's image tag ("\i2\") at the front of the shown line.
  static const QRegularExpression image(QStringLiteral("^\\\\i(\\d+)\\\\"));
  const QRegularExpressionMatch m = image.match(FLastDisplay.value(Index));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString TEditFrame::CompletionInfo(int Index) const {
  // The server kind's hint of the shown line: a table's or a routine's
  // comment, a keyword's or a function's description.
  TBaseServer *kind = GetServerKind();
  if (!kind || Index < 0 || Index >= FLastDisplay.size())
    return QString();
  return kind->GetAutoCompleteInfoString(Database(), FLastDisplay[Index]);
}

QPixmap TEditFrame::CompletionPicture(int ImageIndex) const {
  // The object kinds' pictures, as the explorer shows them.
  TImageList *images = dmImages()->ImageList();
  const QIcon icon = images ? images->Icon(ImageIndex) : QIcon();
  return icon.isNull() ? QPixmap() : icon.pixmap(images->ImageSize(), devicePixelRatioF());
}

void TEditFrame::AddStaticCompletionItems(QStringList &, QStringList &) {
  // The static entries are sorted in with the general list.
}

QString TEditFrame::CompletionInsertText(const QString &Item, int Index) {
  const int image =
      Index >= 0 && Index < FLastDisplay.size() ? ImageOfDisplay(FLastDisplay[Index]) : -1;
  return AcceptItem(Item, image);
}

QString TEditFrame::AcceptItem(const QString &Item, int Image) {
  if (Item.isEmpty() || Item == u'*' || Image == 128)
    return Item;
  TBaseServer *kind = GetServerKind();
  if (kind)
    kind->SetCompletionDatabase(Database());
  QString text = kind ? kind->GetAutoCompleteInsertItem(this, Item, Image) : Item;
  if (kind)
    kind->SetCompletionDatabase(nullptr);
  // Inside an identifier whose quote is open the name goes in bare and the
  // quote is closed.
  const QString before = smmEdit()->text().left(smmEdit()->CaretPos());
  const int start = CompletionStartAt(int(before.size()));
  if (kind && start > 0 && kind->IsStartQuote(before.mid(start - 1, 1))) {
    // The quote inside the name is doubled, as in any quoted name, so that
    // the closing one ends it.
    const QString open = before.mid(start - 1, 1);
    const QString close = kind->GetCorrespondingQuote(open);
    text = kind->DeleteQuotes(text);
    text.replace(close, close + close);
    text += close;
  }
  if (Image == 27 || Image == 202) {
    text += QStringLiteral("()");
    FIsACMoveCursor = true;
  }
  return text;
}

QStringList TEditFrame::GetParamList() {
  TBaseServer *kind = GetServerKind();
  if (!kind || !smmEdit()->hasFocus())
    return {};
  // The name of the routine whose parenthesis the caret follows.
  const QString text = smmEdit()->text();
  int i = smmEdit()->CaretPos();
  int depth = 0;
  while (--i >= 0) {
    // a parenthesis in a string, a quoted name or a comment is text
    if ((text[i] == u')' || text[i] == u'(') && InCommentOrQuotesAt(i))
      continue;
    if (text[i] == u')')
      ++depth;
    else if (text[i] == u'(' && depth-- == 0)
      break;
  }
  if (i < 0)
    return {};
  int start = 0;
  const QString name = IdentifierBefore(i, &start);
  if (name.isEmpty())
    return {};
  // The routines are the editor's database's, whichever the explorer has
  // selected meanwhile; a name after a database's (db.routine) is that
  // database's, when it is this one or another registered and connected
  // one of the same server.
  TManagerDatabase *db = Database();
  TManagerDatabase *owner = db;
  if (start > 0 && text[start - 1] == u'.') {
    const QString qualifier = IdentifierBefore(start - 1);
    if (!db || qualifier.isEmpty())
      return {};
    const QString ownerName = kind->DeleteQuotes(kind->PrepareIdentifier(qualifier, db));
    if (ownerName.compare(db->Name(), Qt::CaseInsensitive) != 0) {
      TManagerDatabases *registered = db->Repository() ? db->Repository()->Databases() : nullptr;
      owner = registered ? registered->FindDatabase(ownerName, db->Host(), db->Port(),
                                                    db->DBConnectionType())
                         : nullptr;
      if (!owner || !owner->Active())
        return {};
    }
  }
  if (owner)
    kind->SetCurrentDatabase(owner);
  TStringList params;
  const bool found = kind->GetParameters(&params, name);
  if (owner != db && db)
    kind->SetCurrentDatabase(db);
  return found ? params.ToStringList() : QStringList();
}

bool TEditFrame::IsCommandAllowed(int CommandID) {
  TBaseServer *kind = GetServerKind();
  return !kind || kind->IsEnableKeyCommand(CommandID);
}

// The server kind's own commands: the Quick Code lists and the table in the
// SQL assistant, while enabled.
bool TEditFrame::OtherExtraCommand(int Command, void *Data) {
  TBaseServer *kind = GetServerKind();
  if (!kind)
    return false;
  // A key runs its command as it stands: a list whose kind the completion
  // options switched off is not offered.
  if (!smmEdit()->IsCommandEnabled(Command, Data))
    return true;
  kind->ExecExtraCommands(this, Command, QVariant());
  return true;
}

void TEditFrame::PrepareComment(TEditComment &Comment) {
  TEditorProperties *settings = EditorProperties();
  if (settings && settings->General()->CommentIndex() == 1) {
    Comment.StartStr = QStringLiteral("-- ");
    Comment.FinishStr.clear();
    Comment.CommentType = ectHalf;
  }
}

// ---------------------------------------------------------------------------
// Find and replace

bool TEditFrame::FindTextAtCursor() const {
  TEditorProperties *settings = EditorProperties();
  return settings && (settings->General()->AdditionalOptions() & kreoFindTextAtCursor);
}

bool TEditFrame::ShowFindDialog() {
  return ::ShowFindDialog(this, FindTextAtCursor(), [] {
    if (dmGlobal() && dmGlobal()->Hooks().ShowMetadataSearch)
      dmGlobal()->Hooks().ShowMetadataSearch();
  });
}

bool TEditFrame::ShowReplaceDialog(QObject *, const QString &Text, bool InSelection) {
  return ::ShowReplaceDialog(this, Text, InSelection, FindTextAtCursor());
}

// ---------------------------------------------------------------------------
// Favorites, drops and files

void TEditFrame::SaveAsFavorite() {
  TManagerDatabase *db = Database();
  TdmGlobal *dm = dmGlobal();
  if (!db || !dm || !dm->Hooks().CreateFavorite)
    return;
  const QString selection = smmEdit()->selectedText();
  const bool selectionOnly = !selection.isEmpty();
  const QString text = selectionOnly ? selection : GetText();
  if (text.trimmed().isEmpty())
    return;
  IExplorerTreeNode *node =
      dm->Hooks().CreateFavorite(db, text, OnFavoriteName ? OnFavoriteName() : QString());
  if (OnSaveAsFavorite)
    OnSaveAsFavorite(node, selectionOnly);
}

bool TEditFrame::AcceptsNode(int ImageIndex, const QString &Name, int ParentImage,
                             const QString &ParentName) const {
  if (ReadOnly())
    return false;
  TBaseServer *kind = GetServerKind();
  if (!kind)
    return false;
  if (!(kind->IsDBObject(ImageIndex) || kind->IsSubObject(ImageIndex) ||
        kind->IsHostObject(ImageIndex) || ImageIndex == 0))
    return false;
  if (ImageIndex == 29 || ImageIndex == 119 || ImageIndex == 123 || ImageIndex == 124 ||
      ImageIndex == 126 || ImageIndex == 127)
    return false;
  if (kind->IsManagerSysObject(ImageIndex) && kind->IsManagerSysObject(Name))
    return false;
  if (kind->IsSubObject(ImageIndex) && kind->IsManagerSysObject(ParentImage) &&
      kind->IsManagerSysObject(ParentName))
    return false;
  return true;
}

namespace {

const TExplorerObject *ObjectOfNode(const TTreeListNode *Node) {
  const auto *adapter = Node ? dynamic_cast<const IExplorerTreeNode *>(Node->Object()) : nullptr;
  return adapter ? adapter->Data() : nullptr;
}

} // namespace

bool TEditFrame::eventFilter(QObject *Watched, QEvent *Event) {
  const QEvent::Type type = Event->type();
  if (Watched == smmEdit()->viewport() &&
      (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
    auto *drop = static_cast<QDropEvent *>(Event);
    TTreeList *source = TTreeList::DragSourceOf(drop);
    const QList<TTreeListNode *> nodes = source ? source->DraggedNodes() : QList<TTreeListNode *>();
    if (!nodes.isEmpty()) {
      // A node of a tree list: its kind, its name (the node's text when it
      // carries no object) and its parent's decide.
      const TTreeListNode *node = nodes.first();
      const TExplorerObject *object = ObjectOfNode(node);
      const TTreeListNode *parent = node->Parent();
      const TExplorerObject *parentObject = ObjectOfNode(parent);
      const QString name = object && !object->Name().isEmpty() ? object->Name() : node->Text();
      const QString parentName = parentObject ? parentObject->GetDisplayName()
                                 : parent     ? parent->Text()
                                              : QString();
      if (!object ||
          !AcceptsNode(node->ImageIndex(), name, parent ? parent->ImageIndex() : -1, parentName)) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (type == QEvent::Drop) {
        int row = 0;
        int column = 0;
        const QPoint at = drop->position().toPoint();
        smmEdit()->CursorToPos(at.x(), at.y(), row, column);
        QStringList selected;
        for (const TTreeListNode *each : source->SelectedNodes())
          selected << each->Text();
        DropExplorerNode(object, smmEdit()->PosOfLine(row) + column, source->objectName(),
                         selected);
      }
      return true;
    }
  }
  return TBaseEditFrame::eventFilter(Watched, Event);
}

void TEditFrame::DropExplorerNode(const TExplorerObject *Object, int Position,
                                  const QString &SourceName, const QStringList &SelectedTexts) {
  if (ReadOnly() || !Object)
    return;
  smmEdit()->SetCaretPos(Position);
  // The text is built once the drag has ended.
  std::shared_ptr<TExplorerObject> copy = TExplorerObject::MakeClone(Object);
  QMetaObject::invokeMethod(
      this,
      [this, copy, SourceName, SelectedTexts] {
        InsertExplorerObject(copy.get(), SourceName, SelectedTexts);
      },
      Qt::QueuedConnection);
}

QString TEditFrame::InsertExplorerObject(const TExplorerObject *Object, const QString &SourceName,
                                         const QStringList &SelectedTexts) {
  if (!Object || ReadOnly())
    return QString();
  const int caret = smmEdit()->CaretPos();
  QString text;
  switch (Object->ObjType()) {
  case 31:
  case 32:
    text = Object->Name();
    break;
  case 187:
  case 224:
    text = Object->FavBody();
    break;
  case 375:
  case 377: {
    QFile file(Object->FileName());
    if (!file.open(QIODevice::ReadOnly)) {
      ShowErrorMessage(QStringLiteral("Cannot open file \"%1\": %2")
                           .arg(Object->FileName(), file.errorString()));
      return QString();
    }
    SetText(QString::fromUtf8(file.readAll()));
    smmEdit()->SetCaretPos(std::min(caret, int(GetText().size())));
    smmEdit()->setFocus();
    return GetText();
  }
  default:
    if (SourceName == QLatin1String("tlAssistant") && SelectedTexts.size() >= 2 &&
        Object->ObjType() == 4)
      text = SelectedTexts.join(u',');
    else
      InsertObjectText(const_cast<TExplorerObject *>(Object), Database(), text);
    break;
  }
  smmEdit()->SetCaretPos(caret);
  smmEdit()->InsertText(text);
  smmEdit()->SetCaretPos(caret + int(text.size()));
  smmEdit()->setFocus();
  return text;
}

void TEditFrame::CheckFileBeforeLoad(const QString &FileName) {
  if (FDisableLexer)
    return;
  if (QFileInfo(FileName).size() <= LargeScriptFileSize)
    return;
  if (MessageDlgEx(QStringLiteral("File size is too large for comfortable script editing. "
                                  "Disable all code features?"),
                   mtConfirmation, mbYesNo, 0) == mrYes)
    SetDisableLexer(true);
}

// ---------------------------------------------------------------------------
// Misprint dictionary

namespace {

bool SameWord(const TEditorAutoCorrection *Correction, const QString &A, const QString &B) {
  return A.compare(B, Correction->IgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

bool IsListedMisprint(const TEditorAutoCorrection *Correction, const QString &Word) {
  for (int i = 0; i < Correction->Count(); ++i) {
    const TMisprints *misprints = Correction->GetSubstitution(i)->Misprints();
    for (int j = 0; j < misprints->Count(); ++j)
      if (SameWord(Correction, misprints->GetItems(j)->Name(), Word))
        return true;
  }
  return false;
}

int RemoveMisprint(TEditorAutoCorrection *Correction, const QString &Word) {
  int removed = 0;
  for (int i = 0; i < Correction->Count(); ++i) {
    TMisprints *misprints = Correction->GetSubstitution(i)->Misprints();
    for (int j = misprints->Count() - 1; j >= 0; --j)
      if (SameWord(Correction, misprints->GetItems(j)->Name(), Word)) {
        misprints->Delete(j);
        ++removed;
      }
  }
  return removed;
}

TSubstitution *SubstitutionOf(TEditorAutoCorrection *Correction, const QString &Name) {
  for (int i = 0; i < Correction->Count(); ++i)
    if (SameWord(Correction, Correction->GetSubstitution(i)->Name(), Name))
      return Correction->GetSubstitution(i);
  TSubstitution *added = Correction->Substitutions()->Add();
  added->SetName(Name);
  return added;
}

bool TEditFrame::ConfirmMisprintRemoval(const QString &Word) {
  TEditorProperties *settings = EditorProperties();
  TBaseAppSettings *app = GetAppSettings();
  if (!settings || !IsListedMisprint(settings->AutoCorrection(), Word))
    return true;
  bool noQuestions = false;
  int answer = mrYes;
  if (!app || app->Confirmations()->RemoveMisprint())
    answer = MessageDlgCheck(
        Format(GetMessageString(QStringLiteral("sRemoveMisprint"),
                                QStringLiteral("Substitution '%s' was found in the dictionary as "
                                               "misprint.")),
               {Word}) +
            QStringLiteral("\n") +
            GetMessageString(QStringLiteral("sRemoveMisprint2"),
                             QStringLiteral("Do you wish to delete it from misprints?")),
        mtConfirmation, mbYesNo, QString(),
        GetMessageString(QStringLiteral("sDeleteWoQuestions"),
                         QStringLiteral("Delete without confirmation")),
        noQuestions);
  if (app)
    app->Confirmations()->SetRemoveMisprint(!noQuestions);
  if (answer == mrNo)
    return false;
  RemoveMisprint(settings->AutoCorrection(), Word);
  return true;
}

void TEditFrame::AddWordToDictionary() {
  TEditorProperties *settings = EditorProperties();
  const QString word = CurrentWord();
  if (!settings || word.isEmpty() || !ConfirmMisprintRemoval(word))
    return;
  SubstitutionOf(settings->AutoCorrection(), word);
  ReloadSettings();
}

void TEditFrame::CorrectWordWith() {
  TEditorProperties *settings = EditorProperties();
  const QString word = CurrentWord();
  if (!settings || word.isEmpty() || ReadOnly())
    return;
  const QString caption =
      GetMessageString(QStringLiteral("sAddSubstitution"), QStringLiteral("Add Substitution"));
  const QString prompt = GetMessageString(QStringLiteral("sSubstString"), QStringLiteral("Name"));
  QString text;
  const bool answered =
      OnInputQuery ? OnInputQuery(caption, prompt, text) : InputQueryStr(caption, prompt, text);
  text = text.trimmed();
  if (!answered || text.isEmpty())
    return;
  // the word under the caret gives way to the text
  const int caret = smmEdit()->CaretPos();
  const int line = smmEdit()->LineOfPos(caret);
  const int lineStart = smmEdit()->PosOfLine(line);
  const QString lineText = smmEdit()->LineText(line);
  int from = std::clamp(caret - lineStart, 0, int(lineText.size())), to = from;
  while (from > 0 && IsEditWordChar(lineText[from - 1]))
    --from;
  while (to < lineText.size() && IsEditWordChar(lineText[to]))
    ++to;
  smmEdit()->SetSel(lineStart + from, lineStart + to);
  smmEdit()->InsertText(text);
  TBaseAppSettings *app = GetAppSettings();
  if (!app || app->Confirmations()->AddToDictionary()) {
    bool noQuestions = false;
    const int answer = MessageDlgCheck(
        GetMessageString(QStringLiteral("sAddToDictionary"),
                         QStringLiteral("Do you wish to add this correction to the dictionary?")),
        mtConfirmation, mbYesNo, QString(),
        GetMessageString(QStringLiteral("sAddWoQuestions"),
                         QStringLiteral("Add without confirmation")),
        noQuestions);
    if (app)
      app->Confirmations()->SetAddToDictionary(!noQuestions);
    if (answer == mrNo)
      return;
  }
  if (!ConfirmMisprintRemoval(text))
    return;
  TSubstitution *substitution = SubstitutionOf(settings->AutoCorrection(), text);
  substitution->Misprints()->Add()->SetName(word);
  ReloadSettings();
}

// ---------------------------------------------------------------------------
// Context menu

void TEditFrame::BuildEditorMenu() {
  TBaseEditFrame::BuildEditorMenu();
  QMenu *menu = PopupMenu();
  if (!menu || FDebugSubMenu)
    return;
  menu->setObjectName(QStringLiteral("EditorMenu"));
  const QList<QAction *> items = menu->actions();
  auto before = [&items](QAction *Action) {
    const qsizetype i = items.indexOf(Action);
    return i >= 0 && i + 1 < items.size() ? items[i + 1] : nullptr;
  };
  // The misprint group first, then the base's entries.
  QAction *first = items.value(0);
  for (const char *name : {"sqlSkip", "sqlSkipAll", "sqlCorrectAll"})
    menu->insertAction(first, Action(QLatin1String(name)));
  menu->insertSeparator(first);
  for (const char *name : {"sqlAddToDictionary", "sqlCorrectWith"})
    menu->insertAction(first, Action(QLatin1String(name)));
  menu->insertSeparator(first);
  // The debugger's entries after Go to Line Number.
  FDebugSubMenu =
      new QMenu(GetMessageString(QStringLiteral("sDebug"), QStringLiteral("Debug")), menu);
  FDebugSubMenu->setObjectName(QStringLiteral("DebugSubMenu"));
  FDebugSubMenu->setToolTipsVisible(true);
  for (const char *name :
       {"sqlBreakpointToggle", "sqlBreakpointStyleToggle", "sqlBreakpointProperties"})
    FDebugSubMenu->addAction(Action(QLatin1String(name)));
  Action(QStringLiteral("sqlBreakpointStyleToggle"))->setCheckable(true);
  if (QAction *gotoLine = Action(QStringLiteral("sqlGotoLine"))) {
    QAction *next = before(gotoLine);
    menu->insertSeparator(next);
    menu->insertMenu(next, FDebugSubMenu);
  }
  // Save as favorite after Save, then Preview and Print as a group.
  if (QAction *save = Action(QStringLiteral("sqlSaveToFile"))) {
    QAction *next = before(save);
    menu->insertAction(next, Action(QStringLiteral("sqlSaveAsFavorite")));
    if (CanFormatAndPrint()) {
      menu->insertSeparator(next);
      menu->insertAction(next, Action(QStringLiteral("sqlExternalPreview")));
      menu->insertAction(next, Action(QStringLiteral("sqlExternalPrint")));
    }
  }
  menu->addSeparator();
  menu->addAction(Action(QStringLiteral("sqlExternalProperties")));
  RefreshMenuCaptions();
}

void TEditFrame::EditorMenuPopup() {
  TBaseEditFrame::EditorMenuPopup();
  TEditorProperties *settings = EditorProperties();
  // A click on the breakpoint band (debug mode) is about breakpoints only.
  const bool onBand = DebugMode() && smmEdit()->ContextMenuOnLeadingBand();
  const bool checking =
      settings && settings->AutoCorrection()->Mode() != scmdNone && !ReadOnly() && !onBand;
  const QString word = CurrentWord();
  const int caret = smmEdit()->CaretPos();
  bool onMisprint = false;
  const QList<QPair<int, int>> marks = MisprintMarks();
  for (const auto &[pos, length] : marks)
    onMisprint = onMisprint || (caret >= pos && caret <= pos + length);
  bool known = false;
  if (settings)
    for (int i = 0; i < settings->AutoCorrection()->Count() && !known; ++i)
      known = SameWord(settings->AutoCorrection(),
                       settings->AutoCorrection()->GetSubstitution(i)->Name(), word);
  Action(QStringLiteral("sqlSkip"))->setVisible(checking && onMisprint);
  for (const char *name : {"sqlSkipAll", "sqlCorrectAll"})
    Action(QLatin1String(name))->setVisible(checking && !marks.isEmpty());
  for (const char *name : {"sqlAddToDictionary", "sqlCorrectWith"}) {
    QAction *a = Action(QLatin1String(name));
    a->setVisible(checking && !word.isEmpty() && !known);
    a->setEnabled(a->isVisible());
  }
  // The debugger's entries in debug mode; the breakpoint's own ones only
  // on a line with a breakpoint that is not merely possible.
  const bool debug = DebugMode();
  const TBreakpoint *breakpoint = smmEdit()->GetBreakpoint(smmEdit()->SelLine());
  const bool own = debug && breakpoint && breakpoint->Style() != bpsAvailable;
  Action(QStringLiteral("sqlBreakpointToggle"))->setVisible(debug);
  QAction *enabled = Action(QStringLiteral("sqlBreakpointStyleToggle"));
  enabled->setVisible(own);
  enabled->setChecked(own && breakpoint->Style() == bpsEnabled);
  // Breakpoints carry no condition, pass count or action of their own here:
  // one stops a run when it is enabled. The command says so instead of
  // opening nothing.
  QAction *properties = Action(QStringLiteral("sqlBreakpointProperties"));
  properties->setVisible(own);
  properties->setEnabled(false);
  const QString notOffered =
      QStringLiteral("Breakpoint Properties: conditions, pass counts and actions of breakpoints "
                     "are not offered by this version; an enabled breakpoint stops the run");
  properties->setToolTip(notOffered);
  properties->setStatusTip(notOffered);
  // A click on the breakpoint band puts the breakpoint entries at the top of
  // the menu; anywhere else they live in the Debug sub-menu.
  const QStringList debugNames = {QStringLiteral("sqlBreakpointToggle"),
                                  QStringLiteral("sqlBreakpointStyleToggle"),
                                  QStringLiteral("sqlBreakpointProperties")};
  QMenu *menu = PopupMenu();
  for (const QString &name : debugNames) {
    menu->removeAction(Action(name));
    FDebugSubMenu->removeAction(Action(name));
  }
  if (onBand) {
    QAction *first = menu->actions().value(0);
    for (const QString &name : debugNames)
      menu->insertAction(first, Action(name));
    if (!FBandSeparator) {
      FBandSeparator = new QAction(menu);
      FBandSeparator->setSeparator(true);
    }
    menu->insertAction(first, FBandSeparator);
  } else {
    for (const QString &name : debugNames)
      FDebugSubMenu->addAction(Action(name));
    if (FBandSeparator)
      menu->removeAction(FBandSeparator);
  }
  FDebugSubMenu->menuAction()->setVisible(debug && !onBand && !FDebugSubMenu->isEmpty());
  if (OnEditorPopup)
    OnEditorPopup(this);
}

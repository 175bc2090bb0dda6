// Completion lists, editor links and the other editor hooks that do not
// depend on the server family.

#include "appcore/BaseServer.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/SyntAnalyzer.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/localization/MessageStrings.h"

#include <QScopeGuard>

// Builds the entries of the code completion lists, shapes the text that a chosen entry inserts,
// and decides which words in the editor count as links to objects. An entry consists of a name in
// one list and a display line in a second, parallel list; the display line opens with a tag made
// from an image index and the active editor scheme. Object names come from the completion
// database, keywords and functions from the repository, whose word lists can be extended from a
// lexer rule. The links gathered for a collection leave its item count behind, kept for one
// database at a time.
QString GetCodeCompletionImageTag(int ImageIndex) {
  TBaseServer *server = GetServerKind();
  return server ? server->CompletionImageTag(ImageIndex) : QString();
}

TEditorProperties *TBaseServer::EditorSettings() {
  TBaseAppSettings *settings = AppSettings();
  return settings ? settings->Editor2() : nullptr;
}

// Settings, editor options and scheme may each be absent. Null therefore means that there is no
// completion styling, and CompletionImageTag answers it with an empty tag.
TEditorCodeCompletionStyles *TBaseServer::ActiveCompletionStyles() {
  TEditorProperties *editor = EditorSettings();
  TEditorScheme *scheme = editor ? editor->GetActiveScheme() : nullptr;
  return scheme ? scheme->CodeCompletion() : nullptr;
}

TEditorCodeCompletionStyle *TBaseServer::FindCompletionStyle(int ImageIndex) {
  TEditorCodeCompletionStyles *styles = ActiveCompletionStyles();
  return styles ? styles->FindByImageIndex(ImageIndex) : nullptr;
}

// General is asked first, and CodeCompletion only if General has no property of that name, so a
// false in General is final. A name that neither of them knows gives an invalid QVariant, which
// reads as false.
bool TBaseServer::CompletionOption(const char *name) {
  TEditorProperties *editor = EditorSettings();
  if (!editor)
    return false;
  const QVariant general = editor->General()->property(name);
  return general.isValid() ? general.toBool() : editor->CodeCompletion()->property(name).toBool();
}

QString TBaseServer::CompletionImageTag(int ImageIndex) {
  if (!ActiveCompletionStyles())
    return QString();
  QString tag = QStringLiteral("\\i%1\\\\t\\").arg(ImageIndex);
  if (TEditorCodeCompletionStyle *style = FindCompletionStyle(ImageIndex))
    tag += QStringLiteral("\\S%1\\").arg(style->Index() + 1);
  return tag;
}

// Takes the entries from one of two sources. If the image index maps to an object kind of the
// insight list, the names come from the database and the method ends there, even when no
// collection is found. Otherwise only the word lists for 200 and 202 can supply entries. With
// ClearLists false, new entries go behind those already present.
void TBaseServer::AddItemsToAutoComplete(int ObjectType, TStrings *List, TStrings *Display,
                                         bool ClearLists) {
  if (!List)
    return;
  if (ClearLists) {
    List->Clear();
    if (Display)
      Display->Clear();
  }
  const QString tag = CompletionImageTag(ObjectType);
  TManagerDatabase *db = CompletionDatabase();
  const int code = ImageIndexToObjectType(ObjectType);
  // The range of code is tested before the cast, because a negative code would turn into a huge
  // size_t index.
  if (db && IsDBObject(ObjectType) && code >= 0 && code < 256 &&
      GetInsightListDBObjects(false).test(size_t(code))) {
    TRefreshableMetaCollection *coll = GetItemsByQDOType(code, db, false);
    if (!coll)
      return;
    QStringList names;
    if (IsSchema(db)) {
      // The list offers bare names, so on a database with schemas only objects in one of the
      // search schemas are taken; others would need their schema in front.
      TStringList schemas;
      GetSearchSchemas(&schemas, db);
      for (int i = 0; i < coll->Count(); ++i) {
        TMetaNamedItem *item = coll->GetItems(i);
        for (int s = 0; s < schemas.Count(); ++s)
          if (item->NameSpace() == schemas[s])
            names.append(item->Name());
      }
    } else {
      for (int i = 0; i < coll->Count(); ++i)
        names.append(coll->GetItems(i)->Name());
    }
    names.sort(Qt::CaseInsensitive);
    QString previous;
    for (int i = 0; i < names.size(); ++i) {
      if (i > 0 && names[i] == previous)
        continue;
      previous = names[i];
      List->Add(names[i]);
      if (Display)
        Display->Add(tag + names[i]);
    }
    return;
  }
  TStringList *words = nullptr;
  if (Repository() && ObjectType == 200)
    words = Repository()->KeyWords();
  else if (Repository() && ObjectType == 202)
    words = Repository()->Functions();
  // Reached with null when there is no repository or the image index is neither 200 nor 202. The
  // lists then stay as the optional clearing left them.
  if (!words)
    return;
  for (int i = 0; i < words->Count(); ++i) {
    List->Add(words->Get(i));
    if (Display)
      Display->Add(tag + words->Get(i));
  }
}

void TBaseServer::AddDatabaseItemsToAutoComplete(ISqlEditFrame *, const QString &, TStrings *,
                                                 TStrings *, bool &) {}

// As long as this answers false for all three item kinds, AddShownFirstItemsToAutoComplete returns
// before it touches the frame or the lists.
bool TBaseServer::ShowFirstInAutoComplete(TAutoCompleteItem) {
  return false;
}

void TBaseServer::AddCurTableFieldsToAutoComplete(ISqlEditFrame *, TStrings *, TStrings *) {}

// Every group is inserted at the very top, so the group handled last ends up first: aliases, then
// variables, then the fields of the current table. The scratch lists names and lines serve all
// groups in turn; prepend empties them, which keeps one group from being inserted again with the
// next.
void TBaseServer::AddShownFirstItemsToAutoComplete(ISqlEditFrame *Frame, TStrings *List,
                                                   TStrings *Display) {
  if (!ShowFirstInAutoComplete(aciVariable) && !ShowFirstInAutoComplete(aciAlias) &&
      !ShowFirstInAutoComplete(aciTableFields))
    return;
  if (!Frame || !List)
    return;
  TStringList names, lines;
  auto prepend = [&] {
    PrependCompletionItems(names, lines, List, Display, CompletionOption("GroupByType"));
  };
  if (ShowFirstInAutoComplete(aciTableFields)) {
    AddCurTableFieldsToAutoComplete(Frame, &names, &lines);
    prepend();
  }
  TStringList variables;
  GetVariable(Frame->SyntaxAnalysis(), &variables, true);
  if (variables.Count() > 0 && CompletionOption("SeekVariables") &&
      ShowFirstInAutoComplete(aciVariable)) {
    AddVariableToAutoComplete(&variables, &names, &lines);
    prepend();
  }
  const QStringList aliases = Frame->TableAliases();
  if (!aliases.isEmpty() && CompletionOption("ResolveAliases") &&
      ShowFirstInAutoComplete(aciAlias)) {
    AddAliasesToAutoComplete(aliases, &names, &lines);
    prepend();
  }
}

// List must not be null, Display may be. Names and Lines belong together by position and are
// handed back empty. With GroupByType the display lines are the sort key, and as these start with
// the image tag, entries with the same image come to stand together; otherwise the names alone
// decide.
void PrependCompletionItems(TStringList &Names, TStringList &Lines, TStrings *List,
                            TStrings *Display, bool GroupByType) {
  // Sort the pair by the key list; entries of the other beyond its length
  // keep their order at the end.
  TStringList &keys = GroupByType ? Lines : Names;
  TStringList &other = GroupByType ? Names : Lines;
  QList<int> order;
  for (int i = 0; i < keys.Count(); ++i)
    order.append(i);
  // Sorting positions instead of strings lets both lists follow one order. The keys b, A, c give
  // the positions 1, 0, 2, and the other list is rebuilt from its entries 1, 0 and 2. Keys that
  // differ only in case keep their given order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return keys.Get(a).compare(keys.Get(b), Qt::CaseInsensitive) < 0;
  });
  QStringList sortedKeys, sortedOther;
  for (int i : order) {
    sortedKeys.append(keys.Get(i));
    if (i < other.Count())
      sortedOther.append(other.Get(i));
  }
  for (int i = keys.Count(); i < other.Count(); ++i)
    sortedOther.append(other.Get(i));
  keys.SetStrings(sortedKeys);
  other.SetStrings(sortedOther);
  // Pads the shorter list with empty strings, so that the loop below can read both at each index
  // and both targets grow by the same number of rows.
  while (Names.Count() < Lines.Count())
    Names.Add(QString());
  while (Lines.Count() < Names.Count())
    Lines.Add(QString());
  for (int i = 0; i < Names.Count(); ++i) {
    // Inserting at i instead of 0 preserves the sorted order, while the older entries move down
    // behind the group.
    List->Insert(i, Names.Get(i));
    if (Display)
      Display->Insert(i, Lines.Get(i));
  }
  Names.Clear();
  Lines.Clear();
}

void TBaseServer::AddVariableToAutoComplete(TStrings *Variable, TStrings *List, TStrings *Display) {
  if (!Variable || !List)
    return;
  for (int i = 0; i < Variable->Count(); ++i) {
    List->Add(Variable->Get(i));
    if (Display) {
      // The object slot of a variable holds its image index in the form of a tag; image 128 stands
      // in when the slot is empty.
      const QObject *tag = Variable->GetObject(i);
      Display->Add(CompletionImageTag(tag ? ObjectTagToInt(tag) : 128) + Variable->Get(i));
    }
  }
}

void TBaseServer::AddAliasesToAutoComplete(const QStringList &Aliases, TStrings *List,
                                           TStrings *Display) {
  if (!List)
    return;
  const QString tag = CompletionImageTag(313);
  for (const QString &alias : Aliases) {
    List->Add(alias);
    if (Display)
      Display->Add(tag + alias);
  }
}

bool TBaseServer::IsCorrectLink(ISqlEditFrame *, const QString &) {
  return true;
}

bool TBaseServer::AdjustStatementEnd(QObject *, const TSqlSyntaxRange *) {
  return true;
}

bool TBaseServer::IsInAliasRange(ISqlSyntaxAnalysis *ASyntObj, int) {
  return ASyntObj != nullptr;
}

// Only a token of type 2 gives false. A missing analysis object and a position without a token
// both count as checked.
bool TBaseServer::AlreadyChecked(ISqlSyntaxAnalysis *ASyntObj, int APos) {
  if (!ASyntObj)
    return true;
  const int token = ASyntObj->OldTokenAtPos(APos);
  return token < 0 || ASyntObj->OldTokenType(token) != 2;
}

QString TBaseServer::GetAutoCompleteInsertItem(QObject *, const QString &Item, int ImgIndex) {
  QString text = Item;
  if (TEditorCodeCompletionStyle *style = FindCompletionStyle(ImgIndex)) {
    if (style->CharCase() == ccUpperCase)
      text = text.toUpper();
    else if (style->CharCase() == ccLowerCase)
      text = text.toLower();
  }
  // Keywords and functions, images 200 and 202, are inserted as plain words. FormatIdentifier
  // comes after the change of case, so it judges the text in the case that will be inserted.
  if (ImgIndex != 200 && ImgIndex != 202)
    text = FormatIdentifier(text, CompletionDatabase());
  return text;
}

// --- links -------------------------------------------------------------------

void TBaseServer::FillLinksOfCollection(TStrings *Links, TMetaNamedItemCollection *Coll,
                                        TMetaDatabase *DB) {
  if (!Links || !Coll)
    return;
  Links->BeginUpdate();
  // Ends the update on every way out, an exception in the loop included.
  auto end = qScopeGuard([Links] { Links->EndUpdate(); });
  QStringList schemas;
  if (Coll->NameSpaceSupported()) {
    TStringList list;
    GetSearchSchemas(&list, DB);
    schemas = list.ToStringList();
  }
  for (int i = 0; i < Coll->Count(); ++i) {
    TMetaNamedItem *item = Coll->GetItems(i);
    if (!item || !IsObjVisible(item) || item->Name().trimmed().isEmpty())
      continue;
    // An object t in a search schema yields two links, its full name and plain t. An object in
    // another schema is linked by its full name only, since the bare name would not lead to it.
    Links->Add(item->FullName(false, false));
    if (!schemas.isEmpty() && schemas.contains(item->NameSpace()))
      Links->Add(item->Name());
  }
  RememberLinksCollection(Coll, DB);
}

// Keeps one count per collection class. A change of database empties the list first, or counts of
// the former database would pass for those of the new one. The count covers the whole collection,
// with the items that FillLinksOfCollection leaves out.
void TBaseServer::RememberLinksCollection(TMetaNamedItemCollection *Coll, TMetaDatabase *DB) {
  if (FFillLinksDB != DB) {
    FFillLinksCollInfo->Clear();
    FFillLinksDB = DB;
  }
  const QString className = QLatin1String(Coll->metaObject()->className());
  const int index = FFillLinksCollInfo->IndexOf(className);
  if (index < 0)
    FFillLinksCollInfo->AddObject(className, IntToObjectTag(Coll->Count()));
  else
    FFillLinksCollInfo->PutObject(index, IntToObjectTag(Coll->Count()));
}

// Returns -1 if nothing was remembered for the class, which differs from the 0 of an empty
// collection.
int TBaseServer::LinksCollectionCount(const QString &className) const {
  const int index = FFillLinksCollInfo->IndexOf(className);
  return index < 0 ? -1 : ObjectTagToInt(FFillLinksCollInfo->GetObject(index));
}

// With an active database the word is searched in the collections of the allowed object kinds, and
// the first hit ends the search. Without an active database, or without a hit, IsServObjectLink
// has the last word.
bool TBaseServer::IsObjectLink(TMetaDatabase *DB, const QString &Value) {
  if (!DB || !DB->Active())
    return IsServObjectLink(DB, Value);
  const TDatabaseObjectTypes allowed = GetLinkAllowedObjects();
  const int count = GetObjectTypeCount(DB);
  const bool schema = IsSchema(DB);
  QString name = Value, nameSpace;
  QStringList schemas;
  if (schema) {
    // Cuts at the first dot: s.t gives name space s and name t, and s.t.c gives s and t.c.
    const int dot = Value.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
      nameSpace = Value.left(dot);
      name = Value.mid(dot + 1);
    }
    TStringList list;
    GetSearchSchemas(&list, DB);
    schemas = list.ToStringList();
  }
  for (int i = 0; i < count; ++i) {
    const int kind = GetObjectTypes(DB, i);
    if (kind == 19)
      continue;
    const int code = ImageIndexToObjectType(kind);
    // An empty set of allowed kinds means no restriction. With a non-empty set, a code outside 0
    // to 255 is skipped before it can be used as an index.
    if (allowed.any() && (code < 0 || code > 255 || !allowed.test(size_t(code))))
      continue;
    TRefreshableMetaCollection *coll = GetItemsByQDOType(code, DB, false);
    if (!coll)
      continue;
    // Marked as a collection that is only looked into while the search runs.
    auto *metaColl = qobject_cast<TMetaCollection *>(coll);
    const bool mark = metaColl && !metaColl->IsFictiveCollection();
    if (mark)
      metaColl->SetFictiveCollection(true);
    // The guard lives for one pass of the loop, so the mark is gone before the next kind is
    // searched and also on the early return after a hit. A collection that was fictive beforehand
    // is not marked here and keeps its state.
    auto unmark = qScopeGuard([&] {
      if (mark)
        metaColl->SetFictiveCollection(false);
    });
    bool found = false;
    // A collection without name spaces is searched for the whole value, dot included. Otherwise a
    // given name space is used alone, and a bare name is tried in the search schemas in their
    // order.
    if (!schema || !coll->NameSpaceSupported())
      found = coll->FindByName(Value, -1) != nullptr;
    else if (!nameSpace.isEmpty())
      found = coll->FindByName(name, nameSpace, -1) != nullptr;
    else
      for (const QString &s : schemas)
        if ((found = coll->FindByName(Value, s, -1) != nullptr))
          break;
    if (found)
      return true;
  }
  return IsServObjectLink(DB, Value);
}

// --- editor commands and word lists -------------------------------------

void CopyLexerTagList(TSyntAnalyzer *Analyzer, TMetaRepository *Repository, const QString &RuleName,
                      bool ToFunctions) {
  if (!Analyzer || !Repository)
    return;
  const TBlockRule *rule = Analyzer->BlockRuleByName(RuleName);
  // Only the first condition of the rule is read below, and front() needs a list that is not
  // empty.
  if (!rule || rule->BlockType != btTagDetect || rule->ConditionList.empty())
    return;
  TStringList words;
  for (const QString &word : rule->ConditionList.front().TagList)
    if (!word.startsWith(QLatin1Char('#'))) // the lists' reference notes
      words.Add(word);
  MergeStringList(&words, ToFunctions ? Repository->Functions() : Repository->KeyWords());
}

void MergeStringList(const TStrings *Source, TStringList *Target) {
  if (!Source || !Target)
    return;
  // Sorting is switched on for the merge and the caller's setting returns at the end. Strings
  // already in Target keep their object; a new string brings along the object from Source.
  const bool sorted = Target->Sorted();
  Target->BeginUpdate();
  auto restore = qScopeGuard([&] {
    Target->SetSorted(sorted);
    Target->EndUpdate();
  });
  Target->SetSorted(true);
  for (int i = 0; i < Source->Count(); ++i)
    if (Target->IndexOf(Source->Get(i)) < 0)
      Target->AddObject(Source->Get(i), Source->GetObject(i));
}

void TBaseServer::AddObjectsToAutoComplete(const QString &, int, TStrings *, TStrings *, bool) {
  RaiseAbstract("AddObjectsToAutoComplete");
}

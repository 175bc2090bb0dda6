// The query model: collections, items and their bookkeeping (aliases,
// absolute indexes, joins bound to tables, cascades when a table goes).

#include "querybuilder/core/QBParser.h"

#include "querybuilder/core/QBUtils.h"

#include "foundation/localization/MetaFrameworkServices.h"

#include <QLocale>

#include <functional>

namespace {

// Without a parser or a scanner the mark falls back to the double quote, so names can still be
// compared and parted in a collection that belongs to no query yet.
QChar IdentOpen(const TQBSelectParser *Parser) {
  return Parser && Parser->Scanner() ? Parser->Scanner()->IdentQuote() : QLatin1Char('"');
}

// The closing mark is derived from the opening one, since the two may be different characters.
// Code that strips or adds quotes has to ask for both.
QChar IdentClose(const TQBSelectParser *Parser) {
  return Parser && Parser->Scanner() ? Parser->Scanner()->GetQuotePair(IdentOpen(Parser))
                                     : QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------------------
// EQBParserError

EQBParserError::EQBParserError(int Code, const QString &Token, int LineNo, int LinePos)
    : Exception(MessageFor(Code, Token, LineNo, LinePos)), FCode(Code), FLineNo(LineNo),
      FLinePos(LinePos), FToken(Token) {}

// Runs while the base class is being constructed, before FCode, FLineNo, FLinePos and FToken are
// set, so it works from its arguments alone. A code without a case of its own, 7 for example, ends
// in the default branch and shows its number.
QString EQBParserError::MessageFor(int Code, const QString &Token, int LineNo, int LinePos) {
  switch (Code) {
  case 1:
    // The values follow the placeholders of the text: position first, then line, the reverse of
    // the parameter order. The other messages that give a place do the same.
    return TranslateFmt(QStringLiteral("SQBInvalidToken"),
                        QStringLiteral("Invalid token '%s' at position %d of line %d."),
                        {Token, LinePos, LineNo});
  case 2:
    return TranslateResString(QStringLiteral("SQBUnexpectedEnd"),
                              QStringLiteral("Unexpected end of statement."));
  case 3:
    return TranslateResString(QStringLiteral("SQBUnterminatedString"),
                              QStringLiteral("Unterminated string."));
  case 4:
    return TranslateFmt(QStringLiteral("SQBFieldNotFound"), QStringLiteral("Field '%s' not found."),
                        {Token});
  case 5:
    return TranslateResString(QStringLiteral("SQBInadmissibleJoin"),
                              QStringLiteral("Inadmissible JOIN expression."));
  case 6:
    return TranslateResString(QStringLiteral("SQBGeneralError"),
                              QStringLiteral("General parsing error"));
  case 8:
    return TranslateFmt(
        QStringLiteral("SQBOnlySelect"),
        QStringLiteral("Invalid token '%s' at position %d of line %d. Only select mode enabled.\r\n"
                       "To create a non-SELECT query, turn off the 'Only select' mode. For this "
                       "purpose use the 'Only select mode' option available on the 'Query "
                       "Builder' page of the Environment Options dialog (Tools | Environment "
                       "Options)."),
        {Token, LinePos, LineNo});
  case 9:
    return TranslateFmt(QStringLiteral("SQBIllegalOrderBy"),
                        QStringLiteral("Illegal token '%s' in ORDER BY clause"), {Token});
  case 10:
    return TranslateFmt(QStringLiteral("SQBIllegalGroupBy"),
                        QStringLiteral("Illegal token '%s' in GROUP BY clause"), {Token});
  case 11:
    return TranslateFmt(
        QStringLiteral("SQBOrderInAndAfterBrackets"),
        QStringLiteral("ORDER BY or LIMIT after the brackets of a query that has its own ORDER "
                       "BY or LIMIT is not supported: '%s' at position %d of line %d."),
        {Token, LinePos, LineNo});
  case 12:
    return TranslateFmt(QStringLiteral("SQBUnionInBrackets"),
                        QStringLiteral("A UNION inside brackets is not supported: '%s' at "
                                       "position %d of line %d."),
                        {Token, LinePos, LineNo});
  case 13:
    return TranslateFmt(QStringLiteral("SQBOuterJoinOfBracket"),
                        QStringLiteral("Joins in brackets are supported only after INNER JOIN and "
                                       "only with inner and left joins in them: '%s' at position "
                                       "%d of line %d."),
                        {Token, LinePos, LineNo});
  case 14:
    return TranslateFmt(QStringLiteral("SQBOrInJoin"),
                        QStringLiteral("OR in the condition of a join is not supported: '%s' "
                                       "at position %d of line %d."),
                        {Token, LinePos, LineNo});
  case 15:
    return TranslateFmt(QStringLiteral("SQBSecondStatement"),
                        QStringLiteral("Only one statement can be shown: '%s' at position %d of "
                                       "line %d starts another."),
                        {Token, LinePos, LineNo});
  case 16:
    return TranslateFmt(QStringLiteral("SQBRunComment"),
                        QStringLiteral("A comment whose text the server runs is not supported: "
                                       "'%s' at position %d of line %d."),
                        {Token, LinePos, LineNo});
  default:
    return TranslateFmt(QStringLiteral("SQBUnknownError"), QStringLiteral("Unknown error (#%d)."),
                        {Code});
  }
}

// ---------------------------------------------------------------------------
// TQBCollectionItem, TQBCollection

TQBCollectionItem::TQBCollectionItem(TCollection *Collection) : TCollectionItem(Collection) {}

// Gives null for an item without a collection, and for one that sits in a collection of another
// type. The callers below take null as "no rules known" and fall back.
TQBCollection *TQBCollectionItem::QBCollection() const {
  return dynamic_cast<TQBCollection *>(Collection());
}

// The item's own parser wins over that of its collection. A new item can therefore find its query
// through the collection before SetParser() has been called on it, which the constructors of the
// derived classes rely on.
TQBSelectParser *TQBCollectionItem::Parser() const {
  if (FParser)
    return FParser;
  if (TQBCollection *c = QBCollection())
    return c->Parser();
  return nullptr;
}

// Goes by the collection and not by Parser(), so an item standing alone gets its name back
// unchanged even when it has a parser of its own. QuoteName() below asks Parser() instead.
QString TQBCollectionItem::ProcessName(const QString &S) const {
  if (TQBCollection *c = QBCollection())
    return c->ProcessName(S);
  return S;
}

// Without a collection the names must be equal to the letter: neither the case rule nor the
// matching of quoted and bare spellings applies.
bool TQBCollectionItem::SameIdentifier(const QString &A, const QString &B) const {
  if (TQBCollection *c = QBCollection())
    return c->SameIdentifier(A, B);
  return A == B;
}

bool TQBCollectionItem::SameTableName(const QString &A, const QString &B) const {
  if (TQBCollection *c = QBCollection())
    return c->SameTableName(A, B);
  return A == B;
}

QString TQBCollectionItem::ProcessKeyword(const QString &S) const {
  TQBSelectParser *p = Parser();
  return p ? p->ProcessKeyword(S) : S;
}

QString TQBCollectionItem::ProcessFunction(const QString &S) const {
  TQBSelectParser *p = Parser();
  return p ? p->ProcessFunction(S) : S;
}

QString TQBCollectionItem::QuoteName(const QString &S) const {
  TQBSelectParser *p = Parser();
  return p && p->Scanner() ? p->Scanner()->QuoteName(S) : S;
}

// Copies the parser pointer too, so a copy belongs to the source's query until SetParser() gives
// it another one. Derived classes call this first and then copy their own fields. The base
// Assign() is reached only for a source of some other type.
void TQBCollectionItem::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBCollectionItem *>(Source)) {
    FParser = src->FParser;
    return;
  }
  TCollectionItem::Assign(Source);
}

TQBCollection::TQBCollection(TCollectionItemClass ItemClass, TQBSelectParser *AParser)
    : TCollection(std::move(ItemClass)), FParser(AParser) {}

// When the parser stays the same the items are not visited, so an item that was given a different
// one keeps it. The cast is unchecked: the item class of each such collection must derive from
// TQBCollectionItem.
void TQBCollection::SetParser(TQBSelectParser *Value) {
  if (FParser == Value)
    return;
  FParser = Value;
  for (TCollectionItem *item : *this)
    static_cast<TQBCollectionItem *>(item)->SetParser(Value);
}

// Columns and tables have separate case rules, because a server may treat the two differently.
// With no parser to ask, both comparisons are exact.
bool TQBCollection::SameIdentifier(const QString &A, const QString &B) const {
  return SameName(A, B, !FParser || FParser->CaseSensitiveIdentifiers());
}

bool TQBCollection::SameTableName(const QString &A, const QString &B) const {
  return SameName(A, B, !FParser || FParser->CaseSensitiveTableNames());
}

// Works in two steps: first the whole text by the case rule, then, if either side carries a quote,
// the texts without their quotes. The second step minds case whatever Exact says: "Id" in quotes
// equals a bare Id, but not a bare id.
bool TQBCollection::SameName(const QString &A, const QString &B, bool Exact) const {
  if (Exact ? A == B : A.compare(B, Qt::CaseInsensitive) == 0)
    return true;
  // A quoted and a bare spelling of one name are the same identifier.
  const QChar q = IdentOpen(FParser);
  // The double quote counts as a mark under every scanner, next to the scanner's own one.
  auto quoted = [q](const QString &s) { return s.contains(QLatin1Char('"')) || s.contains(q); };
  if (!quoted(A) && !quoted(B))
    return false;
  // Takes the marks out wherever they stand and not just at the ends, so a qualified name quoted
  // part by part equals its bare spelling: "a"."b" becomes a.b.
  auto strip = [this, q](QString s) {
    s.remove(QLatin1Char('"'));
    if (q != QLatin1Char('"')) {
      s.remove(q);
      s.remove(IdentClose(FParser));
    }
    return s;
  };
  return strip(A) == strip(B);
}

QString TQBCollection::ProcessName(const QString &S) const {
  return FParser && FParser->Scanner() ? FParser->Scanner()->ProcessName(S) : S;
}

QString TQBCollection::ProcessKeyword(const QString &S) const {
  return FParser ? FParser->ProcessKeyword(S) : S;
}

QString TQBCollection::ProcessFunction(const QString &S) const {
  return FParser ? FParser->ProcessFunction(S) : S;
}

QString TQBCollection::QuoteName(const QString &S) const {
  return FParser && FParser->Scanner() ? FParser->Scanner()->QuoteName(S) : S;
}

// The parser is taken over before the base class copies the items, so that items created on the
// way already find the new parser through their collection.
void TQBCollection::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBCollection *>(Source))
    FParser = src->FParser;
  TCollection::Assign(Source);
}

// ---------------------------------------------------------------------------
// TQBFunctionDef, TQBFunctionDefs

TQBFunctionDef::TQBFunctionDef(TCollection *Collection) : TQBCollectionItem(Collection) {
  // The arguments are definitions of the same class, which is how nested calls such as SUM(ABS(x))
  // are held. The recursion ends because a new list is empty. The list's constructor takes no
  // parser, hence the separate SetParser() call.
  FArguments = std::make_unique<TQBFunctionDefs>(this, CollectionItemClassOf<TQBFunctionDef>());
  FArguments->SetParser(Parser());
}

TQBFunctionDef::~TQBFunctionDef() = default;

void TQBFunctionDef::SetName(const QString &Value) {
  FName = Value;
}

void TQBFunctionDef::SetKind(TQBFunctionKind Value) {
  FKind = Value;
}

// The argument list object itself stays, only its items go, so pointers to the list remain valid.
void TQBFunctionDef::Clear() {
  FName.clear();
  FKind = fkUnknown;
  FArguments->Clear();
}

// Assigning the argument list copies the nested calls as well, level by level, because each
// argument comes through this method again.
void TQBFunctionDef::Assign(TPersistent *Source) {
  TQBCollectionItem::Assign(Source);
  if (auto *src = dynamic_cast<TQBFunctionDef *>(Source)) {
    FArguments->Assign(src->FArguments.get());
    FKind = src->FKind;
    FName = src->FName;
    FOraclePlus = src->FOraclePlus;
  }
}

// Has to reach the arguments too; otherwise they would go on quoting and comparing by the rules of
// the former parser.
void TQBFunctionDef::SetParser(TQBSelectParser *Value) {
  TQBCollectionItem::SetParser(Value);
  FArguments->SetParser(Value);
}

TQBFunctionDefs::TQBFunctionDefs(QObject *AParent, TCollectionItemClass ItemClass)
    : TQBCollection(std::move(ItemClass)), FParent(AParent) {}

// The pointer to the sub-query's parser is copied as it is, so source and copy then refer to the
// same sub-query and not to two equal ones.
void TQBFunctionDefs::Assign(TPersistent *Source) {
  TQBCollection::Assign(Source);
  if (auto *src = dynamic_cast<TQBFunctionDefs *>(Source)) {
    FName = src->FName;
    FIsQuery = src->FIsQuery;
    FDataParser = src->FDataParser;
  }
}

// ---------------------------------------------------------------------------
// TQBFieldDef, TQBFieldDefs

TQBFieldDef::TQBFieldDef(TCollection *Collection) : TQBFunctionDef(Collection) {
  // The base constructor has already put the field into its list, so FieldCount() includes it and
  // count minus one is the next free index. With two fields in one table and one in another, the
  // new field makes four and gets index 3.
  TQBTableDef *table = OwnerTable();
  if (table && table->Owner())
    FAbsIndex = table->Owner()->FieldCount() - 1;
  else
    FAbsIndex = Index() < 0 ? 0 : Index();
  // These two lists serve a field that is a CASE: groups of conditions on one side, the resulting
  // values on the other. They exist in every field, so callers need not check for null.
  FConditions = std::make_unique<TQBCriterias>(Parser());
  FValues = std::make_unique<TQBFunctionDefs>(this, CollectionItemClassOf<TQBFunctionDef>());
  FValues->SetParser(Parser());
}

// ---------------------------------------------------------------------------
// Positions of the select list

namespace {

// The columns a SELECT lists, in their order; empty when a "*" among them
// makes the positions the server counts unknown here.
QList<TQBFieldDef *> ListedFields(TQBTableDefs *Tables) {
  QList<TQBFieldDef *> fields;
  for (int t = 0; t < Tables->Count(); ++t)
    for (int f = 0; f < Tables->Items(t)->FieldDefs()->Count(); ++f) {
      TQBFieldDef *field = Tables->Items(t)->FieldDefs()->Items(f);
      // Leaves out what takes up an index but no column: input parameters, fields without a name
      // and fields whose index lies outside the valid range. A column's position is therefore not
      // simply its AbsIndex() plus one.
      if (field->Scope() == ptInput || field->Scope() == ptInputOutput || field->AbsIndex() < 0 ||
          field->AbsIndex() >= Tables->FieldCount() ||
          (!field->IsCase() && field->Name().trimmed().isEmpty()))
        continue;
      // One star makes the whole result empty, not just the part after it. Callers then find no
      // position for a field and leave numeric entries as they are.
      if (field->Name().trimmed() == QLatin1String("*"))
        return {};
      fields << field;
    }
  // The fields were collected table by table, while the order of the columns runs across tables,
  // so they are sorted by index. The stable sort keeps the collected order should two indexes be
  // equal.
  std::stable_sort(fields.begin(), fields.end(),
                   [](TQBFieldDef *a, TQBFieldDef *b) { return a->AbsIndex() < b->AbsIndex(); });
  return fields;
}

// A sorting or grouping by position ("ORDER BY 2") follows the column it
// names: Map gives its new position, 0 when the column is gone.
void MovePositions(TQBSelectParser *P, const std::function<int(int)> &Map) {
  for (TStringList *entries :
       std::initializer_list<TStringList *>{P->OrderByItems(), P->GroupByItems()}) {
    if (!entries)
      continue;
    // Counts down because an entry may be deleted on the way. Each entry is read once and mapped
    // from its old number, so a number just written is not mapped again.
    for (int i = entries->Count() - 1; i >= 0; --i) {
      const QString entry = entries->Get(i).trimmed();
      bool ok = false;
      const int old = entry.toInt(&ok);
      // An entry that is not a plain positive number is a name or an expression and does not
      // depend on positions.
      if (!ok || old < 1)
        continue;
      const int now = Map(old);
      if (now == old)
        continue;
      if (now < 1)
        entries->Delete(i);
      else
        entries->Put(i, QString::number(now));
    }
  }
}

// The parser of a SELECT whose positions a change of the field's place
// moves, or none.
TQBSelectParser *PositionsParser(const TQBFieldDef *Field) {
  // The field's table must belong to the parser's own table list. While the model is being
  // cleared, or for a statement other than SELECT, there are no positions worth keeping in step
  // and the callers skip that work.
  TQBSelectParser *p = Field->Parser();
  TQBTableDef *table = Field->OwnerTable();
  if (!p || p->IsClearing() || p->TypeQuery() != tqSelect || !table || !table->Owner() ||
      table->Owner() != p->TableDefs())
    return nullptr;
  return p;
}

} // namespace

// Removes the traces of the column from the query in three steps: numeric sort and group entries,
// the indexes of the other fields, then sort entries by alias. All of this runs while the field is
// still in its list, since its old place has to be looked up there.
TQBFieldDef::~TQBFieldDef() {
  TQBTableDef *table = OwnerTable();
  if (TQBSelectParser *p = PositionsParser(this)) {
    // For example, deleting the second of three columns turns ORDER BY 1, 2, 3 into 1, 2: the
    // entry 2 maps to 0 and goes, the entry 3 becomes 2. If the field is not listed, indexOf()
    // gives -1, the position is 0 and nothing moves.
    const int position = int(ListedFields(p->TableDefs()).indexOf(this)) + 1;
    if (position > 0)
      MovePositions(p, [position](int n) { return n == position ? 0 : n > position ? n - 1 : n; });
  }
  // Closes the gap in the indexes, which run over all tables of the query. This has to come after
  // the positions were worked out, because the order of the listed columns rests on these indexes.
  if (table && table->Owner()) {
    TQBTableDefs *tables = table->Owner();
    for (int t = 0; t < tables->Count(); ++t) {
      TQBFieldDefs *fields = tables->Items(t)->FieldDefs();
      for (int f = 0; f < fields->Count(); ++f) {
        TQBFieldDef *other = fields->Items(f);
        if (other != this && other->FAbsIndex > FAbsIndex)
          --other->FAbsIndex;
      }
    }
  } else if (auto *own = dynamic_cast<TQBFunctionDefs *>(Collection())) {
    // A field outside a table's list has only its own list to keep in step. That list may hold
    // plain function definitions, which have no index, so each item is checked by the cast.
    for (int f = 0; f < own->Count(); ++f) {
      auto *other = dynamic_cast<TQBFieldDef *>(own->Items(f));
      if (other && other != this && other->FAbsIndex > FAbsIndex)
        --other->FAbsIndex;
    }
  }
  TQBSelectParser *p = Parser();
  // An empty alias skips this step. FindFieldsWOPrefix() clears the alias before it deletes a
  // field for just this purpose.
  if (p && p->OrderByItems() && !FAlias.isEmpty()) {
    TQBOrderByItems *order = p->OrderByItems();
    const int i = order->IndexOf(FAlias);
    if (i >= 0)
      order->Delete(i);
    // The output name as a typed statement may sort by it: quoted (`n`),
    // in another case.
    const QChar open = IdentOpen(p), close = IdentClose(p);
    // Quoting the bare name again and comparing it with the entry lets through only an entry that
    // is one quoted name. For the alias total, an entry `Total` goes, while an expression such as
    // total + 1 stays.
    for (int e = order->Count() - 1; e >= 0; --e) {
      const QString entry = order->Get(e).trimmed();
      const QString bare = Dequote(entry, open, close);
      if (QuoteWith(bare, open, close) == entry && bare.compare(FAlias, Qt::CaseInsensitive) == 0)
        order->Delete(e);
    }
  }
}

// A CASE has no column name, so its alias stands in for it. Code that needs the stored text of
// such a field has to use RealName(), as RenameQualifier() does.
QString TQBFieldDef::Name() const {
  return FIsCase ? FAlias : FName;
}

// A computed column needs an alias to be addressed by. One that differs from the name is kept; if
// it is empty or merely repeats the name, a generated one takes its place: a column price with
// alias price, turned into a function, becomes FIELD_1, or FIELD_2 if the first is taken.
void TQBFieldDef::SetKind(TQBFunctionKind Value) {
  TQBFunctionDef::SetKind(Value);
  const QString name = Name();
  if (FAlias != name && !FAlias.isEmpty() && !name.isEmpty())
    return;
  if (Value != fkUnknown && Value != fkIdentifier)
    FAlias = GenerateAlias(QStringLiteral("FIELD_"), true);
}

// The base class has emptied the name by now, so the alias of a plain field becomes empty too. For
// a CASE, Name() returns the alias itself, which therefore survives.
void TQBFieldDef::Clear() {
  TQBFunctionDef::Clear();
  FAlias = Name();
}

// The absolute index is not copied, since it describes a place in one particular query. A caller
// that wants the copy in the same place sets it separately, as FindFieldsWOPrefix() does.
void TQBFieldDef::Assign(TPersistent *Source) {
  TQBFunctionDef::Assign(Source);
  if (auto *src = dynamic_cast<TQBFieldDef *>(Source)) {
    FAlias = src->FAlias;
    FScope = src->FScope;
    FDataType = src->FDataType;
    FValue = src->FValue;
    FData = src->FData;
    FConditions->Assign(src->FConditions.get());
    FValues->Assign(src->FValues.get());
    FIsCase = src->FIsCase;
  }
}

void TQBFieldDef::SetParser(TQBSelectParser *Value) {
  TQBFunctionDef::SetParser(Value);
  FConditions->SetParser(Value);
  FValues->SetParser(Value);
}

// Null for arguments of a function and for the values of a CASE: the parent of their list is a
// field or function and not a table. Such items take no part in the numbering across tables.
TQBTableDef *TQBFieldDef::OwnerTable() const {
  auto *list = dynamic_cast<TQBFunctionDefs *>(Collection());
  return list ? dynamic_cast<TQBTableDef *>(list->Parent()) : nullptr;
}

QString TQBFieldDef::TableAlias() const {
  TQBTableDef *table = OwnerTable();
  return table ? table->Alias() : QString();
}

// Moves the column within the whole query. The fields between the old and the new place shift by
// one towards the gap, so the indexes stay free of gaps and duplicates. A value out of range is
// ignored.
void TQBFieldDef::SetAbsIndex(int Value) {
  TQBTableDef *table = OwnerTable();
  if (!table || !table->Owner()) {
    // Without a query around it, the field has just its place in its own list to change.
    SetIndex(Value);
    return;
  }
  TQBTableDefs *tables = table->Owner();
  if (Value < 0 || Value >= tables->FieldCount() || Value == FAbsIndex)
    return;
  TQBSelectParser *p = PositionsParser(this);
  // The order has to be recorded before any index changes; it is what gives the old numbers in
  // ORDER BY and GROUP BY their meaning.
  const QList<TQBFieldDef *> before = p ? ListedFields(tables) : QList<TQBFieldDef *>();
  const int old = FAbsIndex;
  for (int t = 0; t < tables->Count(); ++t) {
    TQBFieldDefs *fields = tables->Items(t)->FieldDefs();
    for (int f = 0; f < fields->Count(); ++f) {
      TQBFieldDef *other = fields->Items(f);
      if (other == this)
        continue;
      // Moving index 1 to 3 brings the fields at 2 and 3 down to 1 and 2. Moving 3 to 1 takes
      // those at 1 and 2 up to 2 and 3.
      if (old < Value && other->FAbsIndex > old && other->FAbsIndex <= Value)
        --other->FAbsIndex;
      else if (Value < old && other->FAbsIndex >= Value && other->FAbsIndex < old)
        ++other->FAbsIndex;
    }
  }
  FAbsIndex = Value;
  if (!before.isEmpty()) {
    const QList<TQBFieldDef *> after = ListedFields(tables);
    // Looks up which field the old number named and where that field stands now. With columns a,
    // b, c and a moved to the end, ORDER BY 2 becomes ORDER BY 1 and still sorts by b. A number
    // beyond the list is left alone.
    MovePositions(
        p, [&](int n) { return n <= before.size() ? int(after.indexOf(before[n - 1])) + 1 : n; });
  }
}

// The field passes itself as the one to exclude, so its present alias does not count as taken.
// With neither table nor parser there is nothing to compare with, and a forced alias simply gets
// the suffix 1.
QString TQBFieldDef::GenerateAlias(const QString &AName, bool Force) {
  TQBTableDef *table = OwnerTable();
  if (table && table->Owner())
    return table->Owner()->MakeUniqueFieldAlias(AName, Force, this);
  if (TQBSelectParser *p = Parser())
    return p->TableDefs()->MakeUniqueFieldAlias(AName, Force);
  return Force ? AName + QLatin1Char('1') : AName;
}

QString TQBFieldDef::ProcessAlias(const QString &S) const {
  TQBSelectParser *p = Parser();
  // An alias is one name: its dots part nothing ("AS `a.b`").
  return p && p->Scanner() ? p->Scanner()->AliasName(S) : S;
}

TQBFieldDefs::TQBFieldDefs(QObject *AParent, TCollectionItemClass ItemClass)
    : TQBFunctionDefs(AParent, std::move(ItemClass)) {}

// With duplicate aliases the first field in the list is found. UpdateFieldAliases() builds on that
// to decide which field may keep its alias.
TQBFieldDef *TQBFieldDefs::FindByAlias(const QString &Alias) const {
  for (int i = 0; i < Count(); ++i)
    if (SameIdentifier(Items(i)->Alias(), Alias))
      return Items(i);
  return nullptr;
}

TQBFieldDef *TQBFieldDefs::FindByName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameIdentifier(Items(i)->Name(), Name))
      return Items(i);
  return nullptr;
}

// ---------------------------------------------------------------------------
// TQBTableDef

TQBTableDef::TQBTableDef(TCollection *Collection) : TQBCollectionItem(Collection) {
  // The list gets this table as its parent, which is what OwnerTable() of a field later goes by.
  FFieldDefs = std::make_unique<TQBFieldDefs>(this, CollectionItemClassOf<TQBFieldDef>());
  FFieldDefs->SetParser(Parser());
  FExtraInfo = std::make_unique<TStringList>();
}

TQBTableDefs *TQBTableDef::Owner() const {
  return dynamic_cast<TQBTableDefs *>(Collection());
}

// Takes along whatever in the query refers to the table: columns of other tables whose text names
// it, sort and group entries and conditions. References are recognised by the alias, or by the
// name when there is no alias.
TQBTableDef::~TQBTableDef() {
  TQBSelectParser *p = Parser();
  TQBTableDefs *owner = Owner();
  // While the whole model is emptied there is nothing to keep in step.
  const bool clearing = !owner || (p && p->IsClearing());
  if (owner && !clearing)
    owner->UpdateJoins();
  if (p && !clearing && p->Scanner()) {
    const QString ref = p->Scanner()->ProcessName(FAlias.isEmpty() ? FName : FAlias);
    if (!ref.isEmpty()) {
      const bool cs = p->CaseSensitiveTableNames();
      const QChar open = IdentOpen(p), close = IdentClose(p);
      // The reference as a qualifier token of a text: not inside a string
      // literal or a quoted name, and not the end of a longer name; as the
      // builder writes it (`c`.id) or as a typed statement may (c.id).
      const QString bare = Dequote(ref, open, close);
      auto refers = [&](const QString &text) {
        for (const QString &spelling : {ref, bare})
          if (TextRefersToQualifier(text, spelling, cs, open, close, p->Scanner()->StringQuote()))
            return true;
        return false;
      };
      for (int t = owner->Count() - 1; t >= 0; --t) {
        TQBTableDef *other = owner->Items(t);
        if (other == this)
          continue;
        // Counts down because deleting a field shortens the list. Each deletion also runs the
        // field's own destructor, which renumbers the remaining columns and positions.
        for (int f = other->FieldDefs()->Count() - 1; f >= 0; --f)
          if (refers(other->FieldDefs()->Items(f)->Script()))
            delete other->FieldDefs()->Items(f);
      }
      // Sorting and grouping by the table's columns go with it: the server
      // knows them no more.
      for (TStringList *entries :
           std::initializer_list<TStringList *>{p->OrderByItems(), p->GroupByItems()})
        for (int i = entries->Count() - 1; i >= 0; --i)
          if (refers(entries->Get(i)))
            entries->Delete(i);
      auto dropConditions = [&](TQBCriterions *list) {
        if (!list)
          return;
        for (int i = list->Count() - 1; i >= 0; --i) {
          TQBCriterion *c = list->Items(i);
          // Where the right side is a sub-query only the left side is examined, so a mention of
          // the table inside that sub-query does not remove the condition.
          const QString text = c->RightSide()->IsQuery() ? c->LeftSide()->Script() : c->Script();
          if (refers(text))
            delete c;
        }
      };
      if (p->Operators())
        dropConditions(p->WhereItems());
      dropConditions(p->HavingItems());
    }
  }
  FFieldDefs.reset();
}

// Carries the new alias into the joins and into the ORDER BY entries. It does not touch
// conditions, expressions or sub-queries; RenameQualifier() of the parser is the rename that
// reaches those.
void TQBTableDef::SetAlias(const QString &Value) {
  if (Value == FAlias)
    return;
  const QString old = FAlias;
  TQBSelectParser *p = Parser();
  if (TQBTableDefs *owner = Owner())
    owner->UpdateTableAlias(this, old, Value);
  if (p) {
    TQBOrderByItems *order = p->OrderByItems();
    const QChar open = IdentOpen(p), close = IdentClose(p);
    order->BeginUpdate();
    for (int i = 0; i < order->Count(); ++i) {
      const QString entry = order->Get(i);
      // An entry without a qualifier names no table and needs no change.
      if (ExtractFieldPart(entry, open, close).trimmed().isEmpty())
        continue;
      const QString qualifier = ExtractTablePart(entry, open, close);
      if (qualifier.isEmpty())
        continue;
      // If another table carries the same alias, the entry may well mean that one, so it is left
      // as it is.
      bool otherHasIt = false;
      if (TQBTableDefs *owner = Owner())
        for (int t = 0; t < owner->Count(); ++t)
          if (owner->Items(t) != this && SameTableName(owner->Items(t)->Alias(), qualifier))
            otherHasIt = true;
      if (otherHasIt || !SameTableName(qualifier, old))
        continue;
      // Replaces just the qualifier and keeps the rest of the entry: with the alias changed from c
      // to k, c.id becomes k.id, with k written the way the scanner writes an alias.
      const int at = int(entry.indexOf(
          qualifier, 0, p->CaseSensitiveTableNames() ? Qt::CaseSensitive : Qt::CaseInsensitive));
      if (at >= 0) {
        QString changed = entry;
        // Without an alias the table's columns are qualified by its name.
        changed.replace(at, qualifier.size(), ProcessAlias(Value.isEmpty() ? FName : Value));
        order->Put(i, changed);
      }
    }
    order->EndUpdate();
  }
  // Set last, because the steps above still need the old alias to recognise the entries that
  // belong to this table.
  FAlias = Value;
}

// Rewrites the qualifier in every text of the query that may hold one: conditions, select list,
// CASE items, grouping and sorting, down into sub-queries of the select list and the conditions.
// Does nothing when a name is empty or both are equal. The ends of the joins are not changed here;
// UpdateTableAlias() handles them.
void TQBSelectParser::RenameQualifier(const QString &Old, const QString &New) {
  if (!FScanner || Old.isEmpty() || New.isEmpty() || Old == New)
    return;
  const QChar open = IdentOpen(this), close = IdentClose(this);
  const bool cs = CaseSensitiveTableNames();
  const QString bare = Dequote(Old, open, close);
  // Quotes are taken off first, so a new name that arrives already quoted is not quoted twice.
  const QString to = FScanner->AliasName(Dequote(New, open, close));
  // The old name as typed (c.id) and as the builder quotes it (`c`.`id`).
  QStringList spellings = {bare};
  // For a name that quoting leaves unchanged, one spelling is enough.
  const QString quoted = QuoteWith(bare, open, close);
  if (quoted != bare)
    spellings << quoted;
  const QChar literal = FScanner->StringQuote();
  // Applies the spellings one after the other, so a text that mixes both forms is changed in all
  // its places.
  const auto renamed = [&](QString text) {
    for (const QString &from : spellings)
      text = ReplaceQualifier(text, from, to, cs, open, close, literal);
    return text;
  };
  // A sub-query names the outer table so too (correlated), unless a table
  // of its own carries that name as the server compares it ("v i" inside
  // "items I" is another one where it keeps the case of table names).
  const auto inner = [&](TQBSelectParser *sub) {
    // The check for the parser itself keeps a sub-query that points back to its own query from
    // recursing without end.
    if (!sub || sub == this)
      return;
    for (int t = 0; t < sub->TableDefs()->Count(); ++t) {
      TQBTableDef *d = sub->TableDefs()->Items(t);
      const QString name = Dequote(d->Alias().isEmpty() ? d->Name() : d->Alias(), open, close);
      if (name.compare(bare, cs ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        return;
    }
    // The names go on as they came in and not in the quoted form, since the inner parser works out
    // the spellings with its own scanner. Deeper levels are reached by the same recursion.
    sub->RenameQualifier(Old, New);
  };
  // The sub-queries of the select list are handled here, because the later loop over the fields
  // passes over each field that is a query.
  for (int t = 0; t < FTableDefs->Count(); ++t)
    for (int f = 0; f < FTableDefs->Items(t)->FieldDefs()->Count(); ++f)
      if (TQBFieldDef *field = FTableDefs->Items(t)->FieldDefs()->Items(f); field->IsQuery())
        inner(field->DataParser());
  // A std::function and not a plain lambda variable, because it calls itself for the arguments: in
  // SUM(ABS(c.x)) the qualifier sits two levels down.
  std::function<void(TQBFunctionDef *)> operand = [&](TQBFunctionDef *d) {
    if (d && d->IsQuery())
      inner(d->DataParser());
    if (!d || d->IsQuery())
      return;
    // Only these kinds hold a reference to a column in their name. For a string or a number the
    // name is the literal, and for a call it is the function, so none of them may be rewritten.
    if (d->Kind() == fkIdentifier || d->Kind() == fkExpression || d->Kind() == fkUnknown)
      d->SetName(renamed(d->Name()));
    if (!d->Arguments()->IsQuery())
      for (int i = 0; i < d->Arguments()->Count(); ++i)
        operand(d->Arguments()->Items(i));
  };
  // Walks both sides of each condition and then its nested group. A null list ends the recursion.
  std::function<void(TQBCriterions *)> conditions = [&](TQBCriterions *list) {
    for (int i = 0; list && i < list->Count(); ++i) {
      TQBCriterion *c = list->Items(i);
      operand(c->LeftSide());
      if (c->RightSide()->IsQuery())
        inner(c->RightSide()->DataParser());
      else
        for (int r = 0; r < c->RightSide()->Count(); ++r)
          operand(c->RightSide()->Items(r));
      conditions(c->SubItems());
    }
  };
  conditions(FWhereItems.get());
  conditions(FHavingItems.get());
  // The select list's expressions and CASE items name the table in their
  // own text (x.a + 1, CASE WHEN x.b > 5 ...); its columns are its own.
  for (int t = 0; t < FTableDefs->Count(); ++t)
    for (int f = 0; f < FTableDefs->Items(t)->FieldDefs()->Count(); ++f) {
      TQBFieldDef *field = FTableDefs->Items(t)->FieldDefs()->Items(f);
      if (field->IsQuery())
        continue;
      if (!field->IsCase()) {
        operand(field);
        continue;
      }
      // Uses the stored text, because Name() of a CASE gives the alias, which is not a reference
      // to a table.
      field->SetRealName(renamed(field->RealName()));
      for (int g = 0; g < field->Conditions()->Count(); ++g)
        conditions(field->Conditions()->Items(g));
      for (int v = 0; v < field->Values()->Count(); ++v)
        operand(field->Values()->Items(v));
    }
  for (TQBStringList *entries :
       std::initializer_list<TQBStringList *>{FGroupByItems.get(), FOrderByItems.get()})
    for (int i = 0; i < entries->Count(); ++i) {
      const QString entry = renamed(entries->Get(i));
      // Unchanged entries are not written back, so the list reports no change where there was
      // none.
      if (entry != entries->Get(i))
        entries->Put(i, entry);
    }
}

// The alias follows the name as long as it is empty or equal to it: users with alias users,
// renamed to people, gets the alias people, while an alias u stays. The name is stored first,
// because SetAlias() may read it.
void TQBTableDef::SetName(const QString &Value) {
  if (Value == FName)
    return;
  const QString old = FName;
  FName = Value;
  if (FAlias.isEmpty() || FAlias == old)
    SetAlias(Value);
}

bool TQBTableDef::IsEmptyName() const {
  return FName.trimmed().isEmpty() && FAlias.trimmed().isEmpty();
}

QString TQBTableDef::ProcessAlias(const QString &S) const {
  TQBSelectParser *p = Parser();
  // An alias is one name: its dots part nothing ("AS `a.b`").
  return p && p->Scanner() ? p->Scanner()->AliasName(S) : S;
}

// Without a data set the list of names stays empty, and then no field is moved.
void TQBTableDef::FindFieldsWOPrefix(TDataSet *ADataSet) {
  QStringList names;
  if (ADataSet)
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
      names << ADataSet->Fields()->Fields(i)->FieldName();
  FindFieldsWOPrefix(names);
}

// Columns typed without a qualifier are collected in a table without a name. This takes from it
// those that occur among the given column names and puts them into this table, keeping their place
// in the select list.
void TQBTableDef::FindFieldsWOPrefix(const QStringList &ColumnNames) {
  TQBTableDefs *owner = Owner();
  if (!owner)
    return;
  TQBTableDef *holder = nullptr;
  for (int t = 0; t < owner->Count(); ++t)
    if (owner->Items(t)->Name().isEmpty()) {
      holder = owner->Items(t);
      break;
    }
  if (!holder || holder == this)
    return;
  for (int f = holder->FieldDefs()->Count() - 1; f >= 0; --f) {
    TQBFieldDef *field = holder->FieldDefs()->Items(f);
    // Only plain column references can be assigned to a table by name; functions, literals and
    // expressions stay where they are.
    if (field->Kind() != fkUnknown && field->Kind() != fkIdentifier)
      continue;
    bool found = false;
    for (const QString &c : ColumnNames)
      if (c.compare(field->Name(), Qt::CaseInsensitive) == 0)
        found = true;
    if (!found)
      continue;
    // Looks for the first field with a higher index, so that the list of the table stays in the
    // order of the select list. Without such a field the new one goes to the end.
    int before = FFieldDefs->Count();
    for (int i = 0; i < FFieldDefs->Count(); ++i)
      if (FFieldDefs->Items(i)->AbsIndex() > field->AbsIndex()) {
        before = i;
        break;
      }
    TQBFieldDef *moved = FFieldDefs->Insert(before);
    moved->Assign(field);
    moved->SetRawAbsIndex(field->AbsIndex());
    // Parks the old field one past the last valid index. Its destructor then finds no field with a
    // higher index and no position of its own, so nothing is renumbered. With three fields, the
    // inserted copy makes four, the copy takes index 1 and the old one gets 4; what remains is 0,
    // 1, 2.
    field->SetRawAbsIndex(owner->FieldCount());
    // The column only moves to its table: its sort entry stays.
    field->SetAlias(QString());
    delete field;
  }
}

// Writes the alias and name directly and not through the setters, so no joins or sort entries are
// changed by copying. The sub-query's parser is shared with the source, not duplicated.
void TQBTableDef::Assign(TPersistent *Source) {
  TQBCollectionItem::Assign(Source);
  if (auto *src = dynamic_cast<TQBTableDef *>(Source)) {
    FAlias = src->FAlias;
    FFieldDefs->Assign(src->FFieldDefs.get());
    FName = src->FName;
    FTableDefType = src->FTableDefType;
    FExtraInfo->Assign(src->FExtraInfo.get());
    FDataParser = src->FDataParser;
  }
}

void TQBTableDef::SetParser(TQBSelectParser *Value) {
  TQBCollectionItem::SetParser(Value);
  FFieldDefs->SetParser(Value);
}

// ---------------------------------------------------------------------------
// TQBTableDefs

TQBTableDefs::TQBTableDefs(TQBSelectParser *AParser, TCollectionItemClass ItemClass)
    : TQBCollection(std::move(ItemClass), AParser) {}

// Tries the full alias in all tables first. Only if that fails and the parser allows it is the
// part after the first dot compared, so that users finds sales.users. An exact match in a later
// table thus wins over a loose one in an earlier table.
TQBTableDef *TQBTableDefs::FindByAlias(const QString &Alias) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTableName(Items(i)->Alias(), Alias))
      return Items(i);
  if (!FParser || !FParser->MatchUnqualifiedAliases())
    return nullptr;
  auto afterDot = [](const QString &s) {
    const int dot = int(s.indexOf(QLatin1Char('.')));
    return dot < 0 ? s : s.mid(dot + 1);
  };
  TQBTableDef *candidate = nullptr;
  for (int i = 0; i < Count() && !candidate; ++i)
    if (SameTableName(afterDot(Alias), afterDot(Items(i)->Alias())))
      candidate = Items(i);
  // Two names that both have a qualifier must not match by their last part alone: a search for
  // hr.orders finds sales.orders as a candidate, compares hr.orders with orders and gives it up.
  if (candidate && Alias.contains(QLatin1Char('.')) &&
      candidate->Alias().contains(QLatin1Char('.'))) {
    const bool cs = FParser->CaseSensitiveTableNames();
    if (Alias.compare(afterDot(candidate->Alias()), cs ? Qt::CaseSensitive : Qt::CaseInsensitive))
      return nullptr;
  }
  return candidate;
}

TQBTableDef *TQBTableDefs::FindByName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTableName(Items(i)->Name(), Name))
      return Items(i);
  return nullptr;
}

// Counts every field, input parameters and nameless ones included. It is the upper bound for
// absolute indexes, not the number of columns in the SELECT.
int TQBTableDefs::FieldCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    n += Items(i)->FieldDefs()->Count();
  return n;
}

bool TQBTableDefs::IsProcUsed() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->TableDefType() == qttStoredProc)
      return true;
  return false;
}

// The index is unique across the query and says nothing about the table, so all tables are
// searched. Null when no field has it.
TQBFieldDef *TQBTableDefs::GetFieldDefs(int AbsIndex) const {
  for (int i = 0; i < Count(); ++i) {
    TQBFieldDefs *fields = Items(i)->FieldDefs();
    for (int f = 0; f < fields->Count(); ++f)
      if (fields->Items(f)->AbsIndex() == AbsIndex)
        return fields->Items(f);
  }
  return nullptr;
}

// Checks the aliases of all tables, because the result of a query has one set of column names. If
// id and id1 are taken, id gives id2. Force asks for a number even when the base is free, so
// FIELD_ becomes FIELD_1.
QString TQBTableDefs::MakeUniqueFieldAlias(const QString &Base, bool Force,
                                           const TQBFieldDef *Exclude) const {
  const QString base = FParser && FParser->IsLowerCaseAliases() ? QLocale().toLower(Base) : Base;
  auto used = [this, Exclude](const QString &alias) {
    for (int i = 0; i < Count(); ++i) {
      TQBFieldDefs *fields = Items(i)->FieldDefs();
      for (int f = 0; f < fields->Count(); ++f)
        if (fields->Items(f) != Exclude && SameIdentifier(fields->Items(f)->Alias(), alias))
          return true;
    }
    return false;
  };
  QString candidate = base;
  int counter = 0;
  // Force is reset in the first round; from then on only a taken name keeps the loop going.
  while (Force || used(candidate)) {
    Force = false;
    ++counter;
    candidate = base + QString::number(counter);
  }
  return candidate;
}

// A join whose left or right name matches no table, neither by alias nor by name, is dropped. The
// loop counts down because it deletes.
void TQBTableDefs::UpdateJoins() {
  if (!FParser)
    return;
  TQBJoinDefs *joins = FParser->JoinDefs();
  if (!joins)
    return;
  auto known = [this](const QString &t) { return FindByAlias(t) || FindByName(t); };
  for (int i = joins->Count() - 1; i >= 0; --i) {
    TQBJoinDef *j = joins->Items(i);
    if (!known(j->TableLeft()) || !known(j->TableRight()))
      joins->Delete(i);
  }
}

// Looks up each field's name among the aliases of its table. The first field with that alias keeps
// it, another one gets a numbered alias: two fields id, both with alias id, end up as id and id1.
void TQBTableDefs::UpdateFieldAliases() {
  for (int t = 0; t < Count(); ++t) {
    TQBFieldDefs *fields = Items(t)->FieldDefs();
    for (int f = 0; f < fields->Count(); ++f) {
      TQBFieldDef *field = fields->Items(f);
      TQBFieldDef *first = fields->FindByAlias(field->Name());
      if (first && first != field)
        field->SetAlias(field->Kind() == fkIdentifier
                            ? MakeUniqueFieldAlias(field->Name(), true)
                            : MakeUniqueFieldAlias(QStringLiteral("FIELD_"), true));
    }
  }
}

// Goes by the bound table pointers and not by the old alias, so a join is followed only after
// BindJoin() has resolved it. Both ends are tested separately, since a table may be joined to
// itself.
void TQBTableDefs::UpdateTableAlias(TQBTableDef *Table, const QString &, const QString &NewAlias) {
  if (!FParser || !FParser->JoinDefs())
    return;
  TQBJoinDefs *joins = FParser->JoinDefs();
  for (int i = 0; i < joins->Count(); ++i) {
    TQBJoinDef *j = joins->Items(i);
    if (j->oTableLeft() == Table)
      j->SetTableLeft(NewAlias);
    if (j->oTableRight() == Table)
      j->SetTableRight(NewAlias);
  }
}

// The aliases are checked once after a batch of changes, when the tables are complete.
void TQBTableDefs::EndUpdate() {
  TQBCollection::EndUpdate();
  UpdateFieldAliases();
}

// ---------------------------------------------------------------------------
// TQBJoinDef, TQBJoinDefs

TQBJoinDef::TQBJoinDef(TCollection *Collection) : TQBCollectionItem(Collection) {}

// The preferred table is held by name as well. It has to be compared before the old name is
// overwritten, otherwise it would go on naming a table under its former alias.
void TQBJoinDef::SetTableLeft(const QString &Value) {
  if (FPreferredTable == FTableLeft)
    FPreferredTable = Value;
  FTableLeft = Value;
}

void TQBJoinDef::SetTableRight(const QString &Value) {
  if (FPreferredTable == FTableRight)
    FPreferredTable = Value;
  FTableRight = Value;
}

// Turns the names of the join into pointers to tables, by alias first and then by name. An empty
// name is skipped; one that fits no table throws EQBJoinError, and the ends bound up to then stay
// bound.
void TQBJoinDef::BindJoin() {
  TQBSelectParser *p = Parser();
  if (!p)
    return;
  TQBTableDefs *tables = p->TableDefs();
  auto bind = [tables](const QString &name) {
    TQBTableDef *t = tables->FindByAlias(name);
    if (!t)
      t = tables->FindByName(name);
    if (!t)
      throw EQBJoinError(TranslateResString(QStringLiteral("SQBCannotBindJoin"),
                                            QStringLiteral("Cannot bind JOIN expression")));
    return t;
  };
  if (!FTableLeft.isEmpty())
    FoTableLeft = bind(FTableLeft);
  if (!FTableRight.isEmpty())
    FoTableRight = bind(FTableRight);
  if (!FPreferredTable.isEmpty()) {
    // Unlike the two ends, the preferred table is looked up by alias only.
    FoPreferredTable = tables->FindByAlias(FPreferredTable);
    if (!FoPreferredTable)
      throw EQBJoinError(TranslateResString(QStringLiteral("SQBCannotBindJoin"),
                                            QStringLiteral("Cannot bind JOIN expression")));
  }
}

// The pointers to the bound tables are not copied, since the copy may belong to another query.
// Call BindJoin() on the copy before using them.
void TQBJoinDef::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBJoinDef *>(Source)) {
    TQBCollectionItem::Assign(Source);
    FKind = src->FKind;
    FFieldLeftName = src->FFieldLeftName;
    FFieldRightName = src->FFieldRightName;
    FTableLeft = src->FTableLeft;
    FTableRight = src->FTableRight;
    FOperator = src->FOperator;
    FIsLastCond = src->FIsLastCond;
    FLinkIsConst = src->FLinkIsConst;
    FSelfIsConst = src->FSelfIsConst;
    FNeedRotate = src->FNeedRotate;
    FLeftIsExpr = src->FLeftIsExpr;
    FRightIsExpr = src->FRightIsExpr;
    return;
  }
  TQBCollectionItem::Assign(Source);
}

TQBJoinDefs::TQBJoinDefs(TQBSelectParser *AParser, TCollectionItemClass ItemClass)
    : TQBCollection(std::move(ItemClass), AParser) {}

// A new join counts as the last condition of its group until the caller says otherwise.
TQBJoinDef *TQBJoinDefs::Add() {
  TQBJoinDef *j = AddTyped<TQBJoinDef>();
  j->SetIsLastCond(true);
  return j;
}

// The first join that cannot be bound throws, and those after it are not reached.
void TQBJoinDefs::BindJoins() {
  for (int i = 0; i < Count(); ++i)
    Items(i)->BindJoin();
}

// Mind the order of the arguments: both fields stand between the tables, and as all four are
// strings the compiler will not notice a swap. The direction counts too: a.x = b.y is not found
// when it is stored as b.y = a.x.
TQBJoinDef *TQBJoinDefs::Find(const QString &TableLeft, const QString &FieldLeftName,
                              const QString &FieldRightName, const QString &TableRight) const {
  for (int i = 0; i < Count(); ++i) {
    TQBJoinDef *j = Items(i);
    if (SameTableName(j->TableLeft(), TableLeft) &&
        SameIdentifier(j->FieldLeftName(), FieldLeftName) &&
        SameIdentifier(j->FieldRightName(), FieldRightName) &&
        SameTableName(j->TableRight(), TableRight))
      return j;
  }
  return nullptr;
}

// Sees only joins that are bound, and compares the alias to the letter, without the rules of
// SameTableName(). Returns -1 when there is none.
int TQBJoinDefs::FindByTable(const QString &Alias) const {
  for (int i = 0; i < Count(); ++i) {
    TQBJoinDef *j = Items(i);
    if ((j->oTableLeft() && j->oTableLeft()->Alias() == Alias) ||
        (j->oTableRight() && j->oTableRight()->Alias() == Alias))
      return i;
  }
  return -1;
}

// Searches anew after each deletion, since the indexes move. Each round removes one join, so the
// loop ends.
void TQBJoinDefs::DeleteByTable(const QString &Alias) {
  for (int i = FindByTable(Alias); i >= 0; i = FindByTable(Alias))
    Delete(i);
}

// Removes the joins with a constant that hang on the tables of the given join, provided no other
// true join still holds those tables. With a.id = b.id as the argument, a.kind = 1 goes, unless
// a.id = c.id is there as well. The given join itself is left to the caller.
void TQBJoinDefs::DeleteCorrespondedJoinsWithConst(TQBJoinDef *Join) {
  if (!FParser || !FParser->AllowConstJoins() || !Join || Join->SelfIsConst())
    return;
  auto related = [Join](TQBJoinDef *j) {
    return j->TableLeft() == Join->TableLeft() || j->TableRight() == Join->TableRight();
  };
  for (int i = Count() - 1; i >= 0; --i) {
    TQBJoinDef *j = Items(i);
    if (j != Join && !j->SelfIsConst() && !j->LinkIsConst() && related(j))
      return;
  }
  // After the check above, each related join left besides the given one has a constant in it, so
  // the test for constants need not be repeated.
  for (int i = Count() - 1; i >= 0; --i) {
    TQBJoinDef *j = Items(i);
    if (j != Join && related(j))
      Delete(i);
  }
}

// ---------------------------------------------------------------------------
// TQBCriterion, TQBCriterions, TQBCriterias

TQBCriterion::TQBCriterion(TCollection *Collection) : TQBCollectionItem(Collection) {
  FSubItems =
      std::make_unique<TQBCriterions>(this, CollectionItemClassOf<TQBCriterion>(), Parser());
  FRightSide = std::make_unique<TQBFunctionDefs>(this, CollectionItemClassOf<TQBFunctionDef>());
  FRightSide->SetParser(Parser());
  // The left side is a single operand outside any collection. It cannot find the parser through
  // one, so it must be told here and again in SetParser().
  FLeftSide = std::make_unique<TQBFunctionDef>(nullptr);
  FLeftSide->SetParser(Parser());
}

TQBCriterion::~TQBCriterion() = default;

TQBSelectParser *TQBCriterion::Parser() const {
  return TQBCollectionItem::Parser();
}

// Processes the qualifier and the column separately and joins them with a dot, so that each part
// is quoted for itself and not the whole as one name. A text in which neither part is found comes
// back unchanged.
QString TQBCriterion::ProcessName(const QString &S) const {
  TQBSelectParser *p = Parser();
  const QChar open = IdentOpen(p), close = IdentClose(p);
  const QString qualifier = ExtractTablePart(S, open, close);
  const QString last = ExtractFieldPart(S, open, close);
  auto process = [this](const QString &s) { return TQBCollectionItem::ProcessName(s); };
  if (!qualifier.isEmpty() && !last.isEmpty())
    return process(qualifier) + QLatin1Char('.') + process(last);
  if (!qualifier.isEmpty())
    return process(qualifier);
  if (!last.isEmpty())
    return process(last);
  return S;
}

void TQBCriterion::SetParser(TQBSelectParser *Value) {
  TQBCollectionItem::SetParser(Value);
  FLeftSide->SetParser(Value);
  FRightSide->SetParser(Value);
  FSubItems->SetParser(Value);
  // Another parser may come with other operators. A condition whose operator is not among them
  // takes the first one in the list; with no operators to choose from it keeps what it has.
  if (Value && Value->Operators() && Value->Operators()->Count() > 0 &&
      !Value->Operators()->FindByCaption(FOperator))
    FOperator = Value->Operators()->Items(0)->Caption();
}

// Nested conditions are copied along, because the list of sub-items assigns each of its items
// through this method.
void TQBCriterion::Assign(TPersistent *Source) {
  TQBCollectionItem::Assign(Source);
  if (auto *src = dynamic_cast<TQBCriterion *>(Source)) {
    FLeftSide->Assign(src->FLeftSide.get());
    FOperator = src->FOperator;
    FRightSide->Assign(src->FRightSide.get());
    FSubItems->Assign(src->FSubItems.get());
    FObjCode = src->FObjCode;
  }
}

TQBCriterions::TQBCriterions(QObject *AParent, TCollectionItemClass ItemClass,
                             TQBSelectParser *AParser)
    : TQBCollection(std::move(ItemClass), AParser), FParent(AParent) {}

// The filter says how the conditions of the group are combined, so it has to go with them.
void TQBCriterions::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBCriterions *>(Source))
    FFilter = src->FFilter;
  TQBCollection::Assign(Source);
}

TQBCriterias::TQBCriterias(TQBSelectParser *AParser) : FParser(AParser) {}

TQBCriterias::~TQBCriterias() {
  Clear();
}

// The group belongs to this object and is deleted by Delete(), Clear() or the destructor. The
// caller gets a pointer to fill it, not to own it.
TQBCriterions *TQBCriterias::Add() {
  auto *group = new TQBCriterions(nullptr, CollectionItemClassOf<TQBCriterion>(), FParser);
  FItems.append(group);
  return group;
}

// The index must be valid, since takeAt() does not check it in a release build.
void TQBCriterias::Delete(int Index) {
  delete FItems.takeAt(Index);
}

void TQBCriterias::Clear() {
  // qDeleteAll() deletes the groups but leaves their pointers in the list, so the list has to be
  // emptied right after it.
  qDeleteAll(FItems);
  FItems.clear();
}

void TQBCriterias::SetParser(TQBSelectParser *Value) {
  FParser = Value;
  for (TQBCriterions *g : FItems)
    g->SetParser(Value);
}

// The existing groups are replaced, not added to. The parser is set at the end for all of them, so
// the copied groups and this object agree on it.
void TQBCriterias::Assign(TPersistent *Source) {
  auto *src = dynamic_cast<TQBCriterias *>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  Clear();
  for (TQBCriterions *g : src->FItems)
    Add()->Assign(g);
  SetParser(src->FParser);
}

// ---------------------------------------------------------------------------
// String lists

QString TQBStringList::ProcessAlias(const QString &S) const {
  // The alias is quoted only when the scanner is set to process aliases; otherwise it stays as
  // typed.
  if (FParser && FParser->Scanner() && FParser->Scanner()->ProcessAliases())
    return FParser->Scanner()->QuoteName(S);
  return S;
}

// The directions are kept in a second list parallel to the strings. Every method that adds,
// removes or replaces entries has to change both at the same index, or a direction would slip to a
// neighbouring entry.
int TQBOrderByItems::AddOrdered(const QString &S, TQBOrderKind Kind) {
  const int i = TStringList::Add(S);
  FOrders.insert(i, Kind);
  return i;
}

// An entry inserted without a direction sorts ascending, the default of SQL.
void TQBOrderByItems::Insert(int Index, const QString &S) {
  TStringList::Insert(Index, S);
  FOrders.insert(Index, okAsc);
}

void TQBOrderByItems::Delete(int Index) {
  TStringList::Delete(Index);
  if (Index >= 0 && Index < FOrders.size())
    FOrders.removeAt(Index);
}

void TQBOrderByItems::Clear() {
  TStringList::Clear();
  FOrders.clear();
}

// An index without a stored direction reads as ascending, and SetOrders() ignores it, so neither
// method reaches outside the list.
TQBOrderKind TQBOrderByItems::GetOrders(int Index) const {
  return Index >= 0 && Index < FOrders.size() ? FOrders.at(Index) : okAsc;
}

void TQBOrderByItems::SetOrders(int Index, TQBOrderKind Kind) {
  if (Index >= 0 && Index < FOrders.size())
    FOrders[Index] = Kind;
}

void TQBOrderByItems::Assign(TPersistent *Source) {
  TStringList::Assign(Source);
  // Only a list of the same type has directions to give; any other source brings just its strings.
  if (auto *src = dynamic_cast<TQBOrderByItems *>(Source))
    FOrders = src->FOrders;
}

// The two flags describe the content as a whole, so they have to go with it; otherwise an emptied
// list would still count as a query or as default values.
void TQBValuesItems::Clear() {
  TQBStringList::Clear();
  FIsQuery = false;
  FDefaultValues = false;
}

// ---------------------------------------------------------------------------
// Operators, text format

TQBOperator::TQBOperator(TCollection *Collection) : TCollectionItem(Collection) {}

void TQBOperator::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBOperator *>(Source)) {
    FCount = src->FCount;
    FPrefix = src->FPrefix;
    FRelate = src->FRelate;
    FCaption = src->FCaption;
    FName = src->FName;
    FPostfix = src->FPostfix;
    FCommaList = src->FCommaList;
    FSynonyms = src->FSynonyms;
    return;
  }
  TCollectionItem::Assign(Source);
}

TQBOperators::TQBOperators() : TCollection(CollectionItemClassOf<TQBOperator>()) {}

// The name also serves as the caption. Both lookups below therefore find a new operator by the
// same text until its caption is changed.
TQBOperator *TQBOperators::Add(const QString &Name, int Count, const QString &Prefix,
                               const QString &Postfix, const QString &Relate, bool CommaList) {
  TQBOperator *op = Add();
  op->SetName(Name);
  op->SetCaption(Name);
  op->SetCount(Count);
  op->SetPrefix(Prefix);
  op->SetPostfix(Postfix);
  op->SetRelate(Relate);
  op->SetCommaList(CommaList);
  return op;
}

TQBOperator *TQBOperators::FindByCaption(const QString &Caption) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Caption().compare(Caption, Qt::CaseInsensitive) == 0)
      return Items(i);
  return nullptr;
}

TQBOperator *TQBOperators::FindByName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return Items(i);
  return nullptr;
}

// Finds the operator whose name or synonym begins with the given text. A full match returns at
// once with Partial false. Partial is written only when something is found, so the caller has to
// initialise it.
TQBOperator *TQBOperators::FindNearest(const QString &Caption, bool &Partial) const {
  TQBOperator *candidate = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TQBOperator *op = Items(i);
    if (op->Name().startsWith(Caption, Qt::CaseInsensitive)) {
      candidate = op;
      Partial = op->Name().compare(Caption, Qt::CaseInsensitive) != 0;
      if (!Partial)
        return op;
    } else {
      for (const QString &syn : op->Synonyms())
        if (syn.startsWith(Caption, Qt::CaseInsensitive)) {
          candidate = op;
          Partial = syn.compare(Caption, Qt::CaseInsensitive) != 0;
          if (!Partial)
            return op;
        }
    }
  }
  // Without a full match, the first operator whose name fits takes precedence over synonyms and
  // later names. With IS NULL before IS NOT NULL in the list, the text "is" leaves the first loop
  // with IS NOT NULL, and this loop changes it to IS NULL.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name().startsWith(Caption, Qt::CaseInsensitive)) {
      candidate = Items(i);
      Partial = candidate->Caption().compare(Caption, Qt::CaseInsensitive) != 0;
      break;
    }
  return candidate;
}

// Clearing and refilling is bracketed as one update, so listeners are not told of each operator.
void TQBOperators::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBOperators *>(Source)) {
    BeginUpdate();
    Clear();
    for (int i = 0; i < src->Count(); ++i)
      Add()->Assign(src->Items(i));
    EndUpdate();
    return;
  }
  TCollection::Assign(Source);
}

TQBScriptFormat::TQBScriptFormat() {
  Init();
}

// Sets the fields directly, so returning to the defaults does not call the change handler.
void TQBScriptFormat::Init() {
  FKeywordsFormat = qfmAsIs;
  FFunctionsFormat = qfmAsIs;
  FAlwaysBracketConditions = false;
}

// The handler is optional; calling an empty std::function would throw.
void TQBScriptFormat::Changed() {
  if (OnChangeScriptFormat)
    OnChangeScriptFormat();
}

// Reports only a real change. A handler that sets the same value again therefore does not start
// another round; the other setters work alike.
void TQBScriptFormat::SetKeywordsFormat(TQBFormatMode V) {
  if (V != FKeywordsFormat) {
    FKeywordsFormat = V;
    Changed();
  }
}

void TQBScriptFormat::SetFunctionsFormat(TQBFormatMode V) {
  if (V != FFunctionsFormat) {
    FFunctionsFormat = V;
    Changed();
  }
}

void TQBScriptFormat::SetAlwaysBracketConditions(bool V) {
  if (V != FAlwaysBracketConditions) {
    FAlwaysBracketConditions = V;
    Changed();
  }
}

// Copies without calling the handler. A caller that needs the new format shown at once has to see
// to that itself.
void TQBScriptFormat::Assign(TPersistent *Source) {
  if (auto *src = dynamic_cast<TQBScriptFormat *>(Source)) {
    FKeywordsFormat = src->FKeywordsFormat;
    FFunctionsFormat = src->FFunctionsFormat;
    FAlwaysBracketConditions = src->FAlwaysBracketConditions;
    return;
  }
  TPersistent::Assign(Source);
}

QString FilterCaption(TQBCriterionFilter Filter) {
  switch (Filter) {
  case cfAll:
    return TranslateResString(QStringLiteral("SQBFilterAll"), QStringLiteral("All"));
  case cfAny:
    return TranslateResString(QStringLiteral("SQBFilterAny"), QStringLiteral("Any"));
  case cfNone:
    return TranslateResString(QStringLiteral("SQBFilterNone"), QStringLiteral("None"));
  case cfNotAll:
    return TranslateResString(QStringLiteral("SQBFilterNotAll"), QStringLiteral("Not all"));
  case cfNot:
    return TranslateResString(QStringLiteral("SQBFilterNot"), QStringLiteral("Not"));
  }
  // Reached only for a value outside the enumeration. The switch has no default branch, so a
  // compiler can warn when a new filter lacks its caption.
  return QString();
}

// A token may carry several kinds at once, and the order of the tests decides: one that is both
// function and identifier counts as a function.
TQBFunctionKind KindOfToken(TTokenKinds Kinds) {
  if (Kinds.Has(tkFunction))
    return fkFunction;
  if (Kinds.Has(tkInteger))
    return fkInteger;
  if (Kinds.Has(tkFloat))
    return fkFloat;
  if (Kinds.Has(tkIdent))
    return fkIdentifier;
  if (Kinds.Has(tkString))
    return fkString;
  // Booleans and other literals have no kind of their own and become expressions, the kind whose
  // text is taken as written.
  if (Kinds.Has(tkBoolean) || Kinds.Has(tkLiteral))
    return fkExpression;
  return fkUnknown;
}

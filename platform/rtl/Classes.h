#pragma once

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>
#include <optional>

// Events without arguments other than the sender.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// ---------------------------------------------------------------------------
// TPersistent: an object whose published properties (Q_PROPERTY) can be
// stored and copied. The meta-object system is its run-time type information.

class TPersistent : public QObject {
  Q_OBJECT
public:
  explicit TPersistent(QObject *parent = nullptr);
  ~TPersistent() override;

  // Copies Source into this object; the base asks Source to AssignTo this and
  // raises EConvertError "Cannot assign a X to a Y" when neither knows how.
  virtual void Assign(TPersistent *Source);

  // The RTL's class name: the meta-object's class name.
  QString ClassName() const;

protected:
  virtual void AssignTo(TPersistent *Dest);
  [[noreturn]] void AssignError(TPersistent *Source);
};

// ---------------------------------------------------------------------------
// Text files: the encodings a string list reads and writes.

// A text encoding by the name of the RTL's TEncoding; ANSI is the system's
// 8-bit code page, which on this system is UTF-8 with Latin-1 as the fallback
// for texts that are not valid UTF-8.
class TEncoding {
public:
  enum TKind { ekANSI, ekUTF8, ekUnicode, ekBigEndianUnicode };

  constexpr explicit TEncoding(TKind kind) : FKind(kind) {}
  static TEncoding ANSI() { return TEncoding(ekANSI); }
  static TEncoding Default() { return TEncoding(ekANSI); }
  static TEncoding UTF8() { return TEncoding(ekUTF8); }
  static TEncoding Unicode() { return TEncoding(ekUnicode); }
  static TEncoding BigEndianUnicode() { return TEncoding(ekBigEndianUnicode); }

  TKind Kind() const { return FKind; }
  QByteArray GetPreamble() const;
  QByteArray GetBytes(const QString &s) const;
  QString GetString(const QByteArray &bytes) const;

  // Finds the encoding of a byte-order mark at the start of the data; returns
  // the length of the mark (0 and ANSI when there is none).
  static int GetBufferEncoding(const QByteArray &data, TEncoding &encoding);
  bool operator==(const TEncoding &other) const { return FKind == other.FKind; }

private:
  TKind FKind;
};

// Decodes a whole text file, encoding by its byte-order mark, else ANSI.
QString DecodeTextWithBOM(const QByteArray &data, TEncoding *detected = nullptr);

// ---------------------------------------------------------------------------
// TStrings / TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of texts, each with an object slot, and the name=value view of it.
// TStrings holds the behaviour; subclasses hold the lines.
class TStrings : public TPersistent {
  Q_OBJECT
public:
  explicit TStrings(QObject *parent = nullptr);
  ~TStrings() override;

  virtual int Count() const = 0;
  virtual QString Get(int Index) const = 0;
  virtual void Put(int Index, const QString &S);
  virtual QObject *GetObject(int Index) const;
  virtual void PutObject(int Index, QObject *AObject);
  virtual void Insert(int Index, const QString &S) = 0;
  virtual void InsertObject(int Index, const QString &S, QObject *AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const QString &S);
  virtual int AddObject(const QString &S, QObject *AObject);
  void AddStrings(const TStrings *Strings);
  void AddStrings(const QStringList &Strings);
  void Append(const QString &S) { Add(S); }
  virtual void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);

  QString operator[](int Index) const { return Get(Index); }
  QString Strings(int Index) const { return Get(Index); }
  QObject *Objects(int Index) const { return GetObject(Index); }

  virtual int IndexOf(const QString &S) const;
  virtual int IndexOfName(const QString &Name) const;
  int IndexOfObject(const QObject *AObject) const;

  // name=value lines
  QString Names(int Index) const;
  QString Values(const QString &Name) const;
  // An empty value deletes the line; otherwise the line is changed or added.
  void SetValues(const QString &Name, const QString &Value);
  QString ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const QString &Value);
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }

  // Lines each ended by CR LF; reading splits at CR, LF or CR LF.
  virtual QString Text() const;
  virtual void SetText(const QString &Value);
  QString CommaText() const;
  void SetCommaText(const QString &Value);
  QString DelimitedText() const;
  void SetDelimitedText(const QString &Value);
  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar c) { FDelimiter = c; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar c) { FQuoteChar = c; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }
  QString LineBreak() const { return FLineBreak; }
  void SetLineBreak(const QString &v) { FLineBreak = v; }

  QStringList ToStringList() const;
  void SetStrings(const QStringList &lines);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  void Assign(TPersistent *Source) override;
  bool Equals(const TStrings *Strings) const;

  // Reads a text file: the encoding comes from its byte-order mark, else the
  // given encoding (ANSI when none is given).
  void LoadFromFile(const QString &FileName);
  void LoadFromFile(const QString &FileName, TEncoding Encoding);
  // Writes with the given encoding (ANSI, that is UTF-8, when none is given);
  // the byte-order mark is written when WriteBOM is set and the encoding has one.
  void SaveToFile(const QString &FileName) const;
  void SaveToFile(const QString &FileName, TEncoding Encoding) const;
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool v) { FWriteBOM = v; }
  std::optional<TEncoding> Encoding() const { return FEncoding; }

  // Compares two texts the way IndexOf and sorting do (case-insensitive here).
  virtual int CompareStrings(const QString &S1, const QString &S2) const;

protected:
  virtual void SetUpdateState(bool Updating);
  [[noreturn]] void Error(const QString &Msg, int Data) const;
  QString ExtractName(const QString &S) const;

private:
  QChar FDelimiter = QLatin1Char(',');
  QChar FQuoteChar = QLatin1Char('"');
  QChar FNameValueSeparator = QLatin1Char('=');
  QString FLineBreak = QStringLiteral("\r\n");
  bool FStrictDelimiter = false;
  bool FWriteBOM = true;
  int FUpdateCount = 0;
  std::optional<TEncoding> FEncoding;
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList *List, int Index1, int Index2)>;

class TStringList : public TStrings {
  Q_OBJECT
public:
  explicit TStringList(QObject *parent = nullptr);
  TStringList(const QStringList &lines, QObject *parent = nullptr);
  ~TStringList() override;

  int Count() const override { return int(FList.size()); }
  QString Get(int Index) const override;
  void Put(int Index, const QString &S) override;
  QObject *GetObject(int Index) const override;
  void PutObject(int Index, QObject *AObject) override;
  int Add(const QString &S) override;
  int AddObject(const QString &S, QObject *AObject) override;
  void Insert(int Index, const QString &S) override;
  void InsertObject(int Index, const QString &S, QObject *AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  int IndexOf(const QString &S) const override;

  // Binary search of a sorted list; Index is where S is or would go.
  virtual bool Find(const QString &S, int &Index) const;
  virtual void Sort();
  void CustomSort(const TStringListSortCompare &Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // Objects in the slots are deleted with their lines (and the list).
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  int CompareStrings(const QString &S1, const QString &S2) const override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  void InsertItem(int Index, const QString &S, QObject *AObject);

private:
  struct TStringItem {
    QString FString;
    QObject *FObject = nullptr;
  };
  QList<TStringItem> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

// ---------------------------------------------------------------------------
// TComponent: a persistent object with an owner and a name. The owner is the
// QObject parent (so owned components die with it), Name is the objectName.

enum TComponentStateFlag {
  csLoading = 1,
  csReading = 2,
  csWriting = 4,
  csDestroying = 8,
  csDesigning = 16
};
enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
  Q_OBJECT
public:
  explicit TComponent(QObject *AOwner = nullptr);
  ~TComponent() override;

  QObject *Owner() const { return parent(); }
  QString Name() const { return objectName(); }
  virtual void SetName(const QString &NewName);
  qintptr Tag() const { return FTag; }
  void SetTag(qintptr v) { FTag = v; }

  // The components this one owns (its direct children that are components).
  int ComponentCount() const;
  TComponent *Components(int Index) const;
  // A direct child (component or any other object, a widget for instance)
  // named so, compared case-insensitively; nullptr when none.
  QObject *FindComponent(const QString &AName) const;

  int ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState & csLoading; }
  bool IsDestroying() const { return FComponentState & csDestroying; }
  // Sets csLoading; Loaded clears it and lets the component finish set-up.
  void BeginLoading() { FComponentState |= csLoading; }
  virtual void Loaded();

  // Asks to be told (Notification with opRemove) when AComponent is freed.
  void FreeNotification(QObject *AComponent);
  void RemoveFreeNotification(QObject *AComponent);

protected:
  virtual void Notification(QObject *AComponent, TOperation Operation);
  void SetDestroying() { FComponentState |= csDestroying; }

private:
  qintptr FTag = 0;
  int FComponentState = 0;
  QList<QMetaObject::Connection> FFreeNotifies;
  QList<QObject *> FFreeNotifyTargets;
};

// Searches AName among the children of Owner (direct ones first, then deeper),
// case-insensitively: the components of a window.
QObject *FindOwnedComponent(const QObject *Owner, const QString &AName);

// ---------------------------------------------------------------------------
// TCollection

class TCollection;
class TCollectionItem;

// Creates a new item of a collection's item class; the item adds itself.
using TCollectionItemClass = std::function<TCollectionItem *(TCollection *Collection)>;

template <class T> TCollectionItemClass CollectionItemClassOf() {
  return [](TCollection *c) -> TCollectionItem * { return new T(c); };
}

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  Q_OBJECT
public:
  // Adds the item to the collection (when given).
  explicit TCollectionItem(TCollection *Collection = nullptr);
  // Removes the item from its collection.
  ~TCollectionItem() override;

  TCollection *Collection() const { return FCollection; }
  virtual void SetCollection(TCollection *Value);
  int ID() const { return FID; }
  int Index() const;
  // Moves the item to the given position in its collection.
  virtual void SetIndex(int Value);
  QString DisplayName() const { return GetDisplayName(); }
  void SetDisplayNameText(const QString &Value) { SetDisplayName(Value); }

protected:
  virtual QString GetDisplayName() const;
  virtual void SetDisplayName(const QString &Value);
  // Tells the collection that this item (or, with AllItems, all) changed.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection *FCollection = nullptr;
  int FID = 0;
};

// An ordered list of items of one item class, owning its items.
class TCollection : public TPersistent {
  Q_OBJECT
public:
  explicit TCollection(TCollectionItemClass ItemClass, QObject *parent = nullptr);
  ~TCollection() override;

  TCollectionItem *Add();
  virtual TCollectionItem *Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const { return int(FItems.size()); }
  TCollectionItem *Items(int Index) const;
  TCollectionItem *operator[](int Index) const { return Items(Index); }
  TCollectionItem *FindItemID(int ID) const;
  const TCollectionItemClass &ItemClass() const { return FItemClass; }

  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  void Assign(TPersistent *Source) override;
  // The object that owns the collection (nullptr for a plain collection).
  virtual QObject *GetOwner() const { return nullptr; }

  // Called for every change once no update bracket is open; Item is nullptr
  // when the whole collection changed. Hook for views bound to it.
  std::function<void(TCollectionItem *Item)> OnUpdate;

  // Range-for over the items.
  QList<TCollectionItem *>::const_iterator begin() const { return FItems.cbegin(); }
  QList<TCollectionItem *>::const_iterator end() const { return FItems.cend(); }

protected:
  virtual void Update(TCollectionItem *Item);
  virtual void Notify(TCollectionItem *Item, TCollectionNotification Action);
  void Changed();
  // Moves an item within the list (no notification of its own).
  void MoveItem(int CurIndex, int NewIndex);

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem *Item);
  void RemoveItem(TCollectionItem *Item);

  TCollectionItemClass FItemClass;
  QList<TCollectionItem *> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};

// Walks a collection: MoveNext before the first item.
class TCollectionEnumerator {
public:
  explicit TCollectionEnumerator(TCollection *Collection);
  virtual ~TCollectionEnumerator();
  TCollectionItem *GetCurrent() const;
  TCollectionItem *Current() const { return GetCurrent(); }
  bool MoveNext();

protected:
  int FIndex = -1;
  TCollection *FCollection;
};

// A collection that knows its owner object (a component, a window).
class TOwnedCollection : public TCollection {
  Q_OBJECT
public:
  TOwnedCollection(QObject *AOwner, TCollectionItemClass ItemClass);
  QObject *GetOwner() const override { return FOwner; }

private:
  QPointer<QObject> FOwner;
};

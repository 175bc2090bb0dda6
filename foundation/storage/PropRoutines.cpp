/*
 * Provides word splitting, wildcard matching, a keyed hex text form, loading of objects and
 * integer arrays from the registry, and INI helpers that accept a null object.
 * LoadObjectFromRegistryKey opens one TRegistry, and LoadFromOpenKey and LoadPropertyFromKey then
 * call each other to descend into child objects and collection items. They share that registry's
 * current key, so each descent must reopen the parent key before the next property or item is
 * read. MatchWildcard relies on FindWildcardText for the segments between asterisks.
 */
#include "foundation/storage/PropRoutines.h"

#include "platform/rtl/Classes.h"

// ---------------------------------------------------------------------------
// Words

int CountWords(const QString &S, const QString &Delims) {
  // A word is counted at its first character, so repeated, leading and trailing delimiters add
  // nothing: ",a,,b" split at "," has 2 words.
  int count = 0;
  bool inWord = false;
  for (QChar c : S) {
    if (Delims.contains(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

// Returns a 1-based position, or 0 when there is no such word, also for N of 0 or below. For N = 2
// in "a, b" with comma and space as delimiters, the first word ends at index 1, the delimiters are
// skipped to index 3 and the result is 4.
int FindWordStart(int N, const QString &S, const QString &Delims) {
  int count = 0;
  int i = 0;
  const int len = S.size();
  while (i < len && count != N) {
    while (i < len && Delims.contains(S.at(i)))
      ++i;
    if (i < len)
      ++count;
    if (count != N)
      while (i < len && !Delims.contains(S.at(i)))
        ++i;
    else
      return i + 1;
  }
  return 0;
}

QString GetNthWord(int N, const QString &S, const QString &Delims) {
  int i = FindWordStart(N, S, Delims);
  if (i == 0)
    return QString();
  // From the 1-based position to a string index.
  --i;
  QString out;
  while (i < S.size() && !Delims.contains(S.at(i)))
    out += S.at(i++);
  return out;
}

// ---------------------------------------------------------------------------
// Wildcards

int FindWildcardText(const QString &Pattern, const QString &Text) {
  // The result is 1-based, 0 for no match; "?" stands for any one character, so "b?d" is found in
  // "abcd" at 2. An asterisk has no special meaning here, as MatchWildcard has already split the
  // mask at them.
  if (!Pattern.contains(QLatin1Char('?')))
    return int(Text.indexOf(Pattern)) + 1;
  const int n = Pattern.size();
  for (int start = 0; start + n <= Text.size(); ++start) {
    bool ok = true;
    for (int j = 0; j < n && ok; ++j)
      ok = Pattern.at(j) == QLatin1Char('?') || Pattern.at(j) == Text.at(start + j);
    if (ok)
      return start + 1;
  }
  return 0;
}

namespace {

bool SegmentMatchesAt(const QString &seg, const QString &text, int pos) {
  // The caller may pass a negative position when the segment is longer than the text; this test
  // must precede the indexing.
  if (pos < 0 || pos + seg.size() > text.size())
    return false;
  for (int j = 0; j < seg.size(); ++j)
    if (seg.at(j) != QLatin1Char('?') && seg.at(j) != text.at(pos + j))
      return false;
  return true;
}

} // namespace

bool MatchWildcard(const QString &Text, const QString &Mask, bool IgnoreCase) {
  QString text = IgnoreCase ? Text.toUpper() : Text;
  QString mask = IgnoreCase ? Mask.toUpper() : Mask;
  if (text == mask)
    return true;
  // One pass is not enough for longer runs: "***" becomes "**" and only then "*".
  while (mask.contains(QLatin1String("**")))
    mask.replace(QLatin1String("**"), QLatin1String("*"));
  if (mask == QLatin1String("*"))
    return true;
  if (text.isEmpty() || mask.isEmpty())
    return false;
  // t is the first text character not yet matched, m the position in the mask. Characters before
  // the first asterisk are compared one by one; from there on m always stands on an asterisk.
  int t = 0, m = 0;
  while (m < mask.size()) {
    const QChar c = mask.at(m);
    if (c == QLatin1Char('*')) {
      const int next = mask.indexOf(QLatin1Char('*'), m + 1);
      const QString seg = mask.mid(m + 1, next < 0 ? -1 : next - m - 1);
      // Comparing with t keeps the tail from reusing characters already matched: for mask "ab*ba"
      // and text "aba" the tail fits at 1, but t is 2, so there is no match.
      if (next < 0) // the last segment must end the text
        return seg.isEmpty() || (SegmentMatchesAt(seg, text, int(text.size() - seg.size())) &&
                                 text.size() - seg.size() >= t);
      if (!seg.isEmpty()) {
        // Taking the leftmost hit leaves the most text for later segments. For "a*b*c" and
        // "axbyc", t is 1, "b" is found at 2 in "xbyc", and t becomes 1 + 2 - 1 + 1 = 3.
        const int found = FindWildcardText(seg, text.mid(t));
        if (found == 0)
          return false;
        t += found - 1 + int(seg.size());
      }
      m = next;
      continue;
    }
    if (t >= text.size())
      return false;
    if (c != QLatin1Char('?') && c != text.at(t))
      return false;
    ++t;
    ++m;
  }
  // Reached only by masks without an asterisk, which must use up the whole text.
  return t == text.size();
}

// ---------------------------------------------------------------------------
// Keyed hex

QString EncodeKeyedHex(const QString &Key, const QString &Text) {
  QString out;
  out.reserve(Text.size() * 2);
  for (int i = 0; i < Text.size(); ++i) {
    // Only the low byte of each UTF-16 unit is kept, so characters above U+00FF do not come back
    // from DecodeKeyedHex. Each byte becomes two digits: "B" (42 hex) with key "A" (41 hex) gives
    // "03".
    quint8 b = quint8(Text.at(i).unicode() & 0xFF);
    if (!Key.isEmpty())
      b ^= quint8(Key.at(i % Key.size()).unicode() & 0xFF);
    out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
  }
  return out;
}

QString DecodeKeyedHex(const QString &Key, const QString &Hex) {
  QString out;
  for (int i = 0; i + 1 < Hex.size(); i += 2) {
    bool ok = false;
    quint8 b = quint8(Hex.mid(i, 2).toUInt(&ok, 16));
    // toUInt also accepts a sign or blanks around a digit, as in "+5", so both characters are
    // checked themselves. A bad pair counts as byte 32 and still takes its place, which keeps
    // later bytes in step with the key; an odd last digit is ignored.
    if (!ok || !Hex.at(i).isLetterOrNumber() || !Hex.at(i + 1).isLetterOrNumber())
      b = 32;
    const int pos = i / 2;
    if (!Key.isEmpty())
      b ^= quint8(Key.at(pos % Key.size()).unicode() & 0xFF);
    out += QChar(char16_t(b));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Loading an object from a registry key

namespace {

void LoadFromOpenKey(TRegistry &reg, QObject *obj);

void LoadPropertyFromKey(TRegistry &reg, QObject *obj, const TPropInfo &p) {
  const QString name = p.Name();
  switch (p.Kind()) {
  case tkInteger:
  case tkChar:
  case tkWChar:
    if (reg.ValueExists(name))
      SetOrdProp(obj, p, reg.ReadInteger(name));
    break;
  case tkEnumeration:
    if (reg.ValueExists(name)) {
      qint64 v;
      if (GetEnumValue(p, reg.ReadString(name), v))
        SetOrdProp(obj, p, v);
    }
    break;
  case tkFloat:
    if (reg.ValueExists(name))
      SetFloatProp(obj, p, reg.ReadFloat(name));
    break;
  case tkString:
  case tkLString:
  case tkWString:
  case tkUString:
    if (reg.ValueExists(name))
      SetStrProp(obj, p, reg.ReadString(name));
    break;
  case tkSet: {
    // The leading backslash makes the path start at the root key instead of the key now open.
    const QString prev = QLatin1Char('\\') + reg.CurrentPath();
    if (reg.OpenKeyReadOnly(prev + QLatin1Char('\\') + name)) {
      // Each member is a value of its own in a subkey named after the property: non-zero values
      // for ordinals 0 and 2 give 1 + 4 = 5. A missing subkey leaves the set unchanged, while one
      // without such values empties it.
      qint64 mask = 0;
      for (const TSetMember &m : SetMembers(p))
        if (m.Ordinal <= 31 && reg.ValueExists(m.Name) && reg.ReadInteger(m.Name) != 0)
          mask |= qint64(1) << m.Ordinal;
      reg.OpenKeyReadOnly(prev);
      SetOrdProp(obj, p, mask);
    }
    break;
  }
  case tkClass: {
    QObject *child = GetObjectProp(obj, p);
    if (!child)
      break;
    if (auto *strings = qobject_cast<TStrings *>(child)) {
      // Unlike in TIniStorage, a missing value leaves the list as it is.
      if (reg.ValueExists(name))
        strings->SetCommaText(reg.ReadString(name));
      break;
    }
    const QString prev = QLatin1Char('\\') + reg.CurrentPath();
    if (reg.OpenKeyReadOnly(prev + QLatin1Char('\\') + name)) {
      try {
        LoadFromOpenKey(reg, child);
      } catch (...) {
        // The callers up the recursion expect the key they had open, even after an exception.
        reg.OpenKeyReadOnly(prev);
        throw;
      }
      reg.OpenKeyReadOnly(prev);
    }
    break;
  }
  case tkMethod:
    if (reg.ValueExists(name)) {
      const QString text = reg.ReadString(name);
      TMethod m = GetMethodProp(obj, p);
      if (text.isEmpty()) {
        SetMethodProp(obj, p, TMethod());
      } else if (m.Data) {
        QObject *provider = m.Data;
        SetMethodProp(obj, p,
                      HasPublishedMethod(provider, text) ? TMethod{provider, text} : TMethod());
      }
    }
    break;
  case tkVariant:
    if (reg.ValueExists(name))
      SetVariantProp(obj, p, QVariant(reg.ReadString(name)));
    break;
  default:
    break;
  }
}

void LoadFromOpenKey(TRegistry &reg, QObject *obj) {
  for (const TPropInfo &p : GetPropInfos(obj))
    LoadPropertyFromKey(reg, obj, p);
  if (auto *coll = qobject_cast<TCollection *>(obj)) {
    const QString prev = QLatin1Char('\\') + reg.CurrentPath();
    coll->BeginUpdate();
    try {
      coll->Clear();
      for (const QString &sub : reg.KeyNames()) {
        if (!sub.startsWith(QLatin1String("Item")))
          continue;
        bool ok = false;
        int n = sub.mid(4).toInt(&ok);
        if (!ok)
          n = -1;
        TCollectionItem *item = coll->Add();
        // Puts items in numeric order whatever order the keys come in. For Item0, Item1, Item10,
        // Item2, Item10 is first left at index 2; Item2 is added at 3 and moved to 2, pushing
        // Item10 behind it. A name without a valid number stays at the end.
        if (n >= 0 && n < coll->Count() - 1)
          item->SetIndex(n);
        // The item exists even if its key cannot be opened; it then keeps the values it was
        // created with.
        if (reg.OpenKeyReadOnly(prev + QLatin1Char('\\') + sub))
          LoadFromOpenKey(reg, item);
        reg.OpenKeyReadOnly(prev);
      }
    } catch (...) {
      coll->EndUpdate();
      reg.OpenKeyReadOnly(prev);
      throw;
    }
    coll->EndUpdate();
  }
}

} // namespace

bool LoadObjectFromRegistryKey(QObject *AObject, HKEY RootKey, const QString &KeyPath) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(RootKey);
  QString path = KeyPath;
  if (!path.startsWith(QLatin1Char('\\')))
    path.prepend(QLatin1Char('\\'));
  if (!reg.OpenKeyReadOnly(path))
    return false;
  // With a null AObject the call only tells whether the key can be opened.
  if (AObject)
    LoadFromOpenKey(reg, AObject);
  return true;
}

// ---------------------------------------------------------------------------
// Integer arrays

void ReadRegIntArray(QList<int> &A, HKEY RootKey, QChar Separator, const QString &ValueName,
                     const QString &KeyPath) {
  if (Separator.isNull())
    Separator = FormatSettings.ListSeparator;
  TRegistry reg(KEY_READ);
  reg.SetRootKey(RootKey);
  if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + KeyPath) || !reg.ValueExists(ValueName))
    return;
  QString text = reg.ReadString(ValueName);
  int place = 0;
  // The caller sets the size of A, which never grows. With three elements and "4;x;7" split at
  // ";", the first two become 4 and 7: "x" takes no slot, and the third element keeps its value.
  while (!text.isEmpty() && place < A.size()) {
    const int sep = text.indexOf(Separator);
    const QString part = sep < 0 ? text : text.left(sep);
    text = sep < 0 ? QString() : text.mid(sep + 1);
    int v;
    if (TryStrToInt(part, v))
      A[place++] = v;
  }
}

void WriteRegIntArray(const QList<int> &A, HKEY RootKey, QChar Separator, const QString &ValueName,
                      const QString &KeyPath) {
  // A null Separator takes the current list separator, so ReadRegIntArray must run with the same
  // setting or be given the character explicitly.
  if (Separator.isNull())
    Separator = FormatSettings.ListSeparator;
  QStringList parts;
  for (int v : A)
    parts << IntToStr(v);
  TRegistry reg;
  reg.SetRootKey(RootKey);
  if (!reg.OpenKey(QLatin1Char('\\') + KeyPath, true))
    throw ERegistryException(QStringLiteral("Failed to create key %1").arg(KeyPath));
  reg.WriteString(ValueName, parts.join(Separator));
}

// ---------------------------------------------------------------------------
// INI objects

int IniObjReadInteger(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                      int Default) {
  return IniObj ? IniObj->ReadInteger(Section, Ident, Default) : Default;
}

void IniObjWriteInteger(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                        int Value) {
  if (IniObj)
    IniObj->WriteInteger(Section, Ident, Value);
}

QString IniObjReadString(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                         const QString &Default) {
  return IniObj ? IniObj->ReadString(Section, Ident, Default) : Default;
}

void IniObjWriteString(TCustomIniFile *IniObj, const QString &Section, const QString &Ident,
                       const QString &Value) {
  if (!IniObj)
    return;
  QString v = Value;
  // INI text readers strip one pair of enclosing quotes, so a second pair is added to protect the
  // value's own. Registry-backed objects get the value unchanged.
  if (!dynamic_cast<TRegIniFile *>(IniObj) && v.size() >= 1 &&
      ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
       (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
    v = QLatin1Char('"') + v + QLatin1Char('"');
  IniObj->WriteString(Section, Ident, v);
}

void IniObjEraseSection(TCustomIniFile *IniObj, const QString &Section) {
  if (IniObj)
    IniObj->EraseSection(Section);
}

void IniObjReadSections(TCustomIniFile *IniObj, TStrings *Strings) {
  // A null IniObj leaves Strings untouched, including what it held before.
  if (IniObj)
    IniObj->ReadSections(Strings);
}

/*
 * Translates between packed shortcut codes, their display texts and Qt's key codes. One set of
 * hash tables, built on the first lookup and constant afterwards, serves the name and Qt
 * conversions, while packing and unpacking a code is bit work alone. A Qt key becomes a code by
 * going through QtKeyToVirtualKey and then ShortCut; ShortCutToText and TextToShortCut carry a
 * code to text and back.
 */
#include "editorcore/ShortCuts.h"

#include <QHash>
#include <QStringList>

using namespace VirtualKeys;

namespace {

// A QtKey of 0 marks a key that the Qt tables leave out: add() then stores only its names. The
// four arithmetic keys of the keypad are found by the keypad modifier in QtKeyToVirtualKey
// instead.
struct TNamedKey {
  quint16 Key;
  const char *Name;
  int QtKey;
};

// Keys with a name of their own; letters, digits and F-keys are built below.
constexpr TNamedKey NamedKeys[] = {
    {VK_BACK, "BkSp", Qt::Key_Backspace},
    {VK_TAB, "Tab", Qt::Key_Tab},
    {VK_RETURN, "Enter", Qt::Key_Return},
    {VK_ESCAPE, "Esc", Qt::Key_Escape},
    {VK_SPACE, "Space", Qt::Key_Space},
    {VK_PRIOR, "PgUp", Qt::Key_PageUp},
    {VK_NEXT, "PgDn", Qt::Key_PageDown},
    {VK_END, "End", Qt::Key_End},
    {VK_HOME, "Home", Qt::Key_Home},
    {VK_LEFT, "Left", Qt::Key_Left},
    {VK_UP, "Up", Qt::Key_Up},
    {VK_RIGHT, "Right", Qt::Key_Right},
    {VK_DOWN, "Down", Qt::Key_Down},
    {VK_INSERT, "Ins", Qt::Key_Insert},
    {VK_DELETE, "Del", Qt::Key_Delete},
    {VK_PAUSE, "Pause", Qt::Key_Pause},
    {VK_APPS, "Menu", Qt::Key_Menu},
    {VK_MULTIPLY, "Num *", 0},
    {VK_ADD, "Num +", 0},
    {VK_SUBTRACT, "Num -", 0},
    {VK_DECIMAL, "Num Del", 0},
    {VK_DIVIDE, "Num /", 0},
    {VK_OEM_1, ";", Qt::Key_Semicolon},
    {VK_OEM_PLUS, "=", Qt::Key_Equal},
    {VK_OEM_COMMA, ",", Qt::Key_Comma},
    {VK_OEM_MINUS, "-", Qt::Key_Minus},
    {VK_OEM_PERIOD, ".", Qt::Key_Period},
    {VK_OEM_2, "/", Qt::Key_Slash},
    {VK_OEM_3, "`", Qt::Key_QuoteLeft},
    {VK_OEM_4, "[", Qt::Key_BracketLeft},
    {VK_OEM_5, "\\", Qt::Key_Backslash},
    {VK_OEM_6, "]", Qt::Key_BracketRight},
    {VK_OEM_7, "'", Qt::Key_Apostrophe},
};

// The shifted symbols of the US layout and the key they are on.
constexpr std::pair<int, quint16> ShiftedSymbols[] = {
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// KeyOfQt may map several Qt keys to one virtual key, while QtOfKey holds a single answer:
// Key_Question and Key_Slash both give VK_OEM_2, and VK_OEM_2 gives Key_Slash.
struct TKeyTables {
  QHash<quint16, QString> NameOfKey;
  QHash<QString, quint16> KeyOfName; // upper-case names
  QHash<int, quint16> KeyOfQt;
  QHash<quint16, int> QtOfKey;

  TKeyTables() {
    auto add = [this](quint16 key, const QString &name, int qtKey) {
      NameOfKey.insert(key, name);
      KeyOfName.insert(name.toUpper(), key);
      if (qtKey) {
        KeyOfQt.insert(qtKey, key);
        QtOfKey.insert(key, qtKey);
      }
    };
    for (const TNamedKey &k : NamedKeys)
      add(k.Key, QString::fromLatin1(k.Name), k.QtKey);
    for (quint16 c = '0'; c <= '9'; ++c)
      add(c, QString(QChar(c)), Qt::Key_0 + (c - '0'));
    for (quint16 c = 'A'; c <= 'Z'; ++c)
      add(c, QString(QChar(c)), Qt::Key_A + (c - 'A'));
    // For i = 4 this adds VK_F1 + 4 = 0x74 as "F5".
    for (quint16 i = 0; i <= VK_F24 - VK_F1; ++i)
      add(VK_F1 + i, QStringLiteral("F%1").arg(i + 1), Qt::Key_F1 + i);
    // Only the direction from Qt is filled here; QtOfKey must keep the unshifted key.
    for (const auto &[qtKey, key] : ShiftedSymbols)
      KeyOfQt.insert(qtKey, key);
    // The keypad's Enter and the Backtab that Qt reports for Shift+Tab lead to the ordinary keys.
    KeyOfQt.insert(Qt::Key_Enter, VK_RETURN);
    KeyOfQt.insert(Qt::Key_Backtab, VK_TAB);
    // Second names are accepted when reading only: "Return" is understood, but the key is still
    // written as "Enter".
    KeyOfName.insert(QStringLiteral("RETURN"), VK_RETURN);
    KeyOfName.insert(QStringLiteral("ESCAPE"), VK_ESCAPE);
    KeyOfName.insert(QStringLiteral("BACKSPACE"), VK_BACK);
    KeyOfName.insert(QStringLiteral("INSERT"), VK_INSERT);
    KeyOfName.insert(QStringLiteral("DELETE"), VK_DELETE);
  }
};

const TKeyTables &Tables() {
  static const TKeyTables tables;
  return tables;
}

} // namespace

// Shift+Ctrl with 'F' gives 0x46 | 0x2000 | 0x4000 = 0x6046. Modifiers other than these three are
// dropped.
TShortCut ShortCut(quint16 Key, Qt::KeyboardModifiers Modifiers) {
  TShortCut result = Key & 0xFF;
  if (Modifiers & Qt::ShiftModifier)
    result |= scShift;
  if (Modifiers & Qt::ControlModifier)
    result |= scCtrl;
  if (Modifiers & Qt::AltModifier)
    result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut ShortCut, quint16 &Key, Qt::KeyboardModifiers &Modifiers) {
  Key = ShortCut & 0xFF;
  Modifiers = Qt::NoModifier;
  if (ShortCut & scShift)
    Modifiers |= Qt::ShiftModifier;
  if (ShortCut & scCtrl)
    Modifiers |= Qt::ControlModifier;
  if (ShortCut & scAlt)
    Modifiers |= Qt::AltModifier;
}

QString VirtualKeyName(quint16 Key) {
  return Tables().NameOfKey.value(Key);
}

QString ShortCutToText(TShortCut ShortCut) {
  const quint16 key = ShortCut & 0xFF;
  QString name = VirtualKeyName(key);
  if (name.isEmpty())
    return QString();
  QString result;
  if (ShortCut & scShift)
    result += QStringLiteral("Shift+");
  if (ShortCut & scCtrl)
    result += QStringLiteral("Ctrl+");
  if (ShortCut & scAlt)
    result += QStringLiteral("Alt+");
  return result + name;
}

// Strips modifier prefixes in any order and looks the rest up by name without regard to case. The
// flags count only if a key is found, so an unknown key gives 0.
TShortCut TextToShortCut(const QString &Text) {
  QString rest = Text.trimmed();
  TShortCut shift = 0;
  static const std::pair<const char *, TShortCut> prefixes[] = {
      {"SHIFT+", scShift}, {"CTRL+", scCtrl}, {"ALT+", scAlt}};
  // Another round follows as long as one took something off: "Ctrl+Shift+F" loses "Ctrl+" in the
  // first round, after SHIFT+ was already tried, and "Shift+" in the second.
  for (bool found = true; found;) {
    found = false;
    for (const auto &[prefix, flag] : prefixes) {
      const QLatin1String p(prefix);
      // "Ctrl++" names the plus key; a prefix needs a key after it.
      if (rest.size() > p.size() && rest.startsWith(p, Qt::CaseInsensitive)) {
        shift |= flag;
        rest = rest.mid(p.size());
        found = true;
      }
    }
  }
  const auto it = Tables().KeyOfName.constFind(rest.toUpper());
  return it == Tables().KeyOfName.constEnd() ? 0 : TShortCut(shift | *it);
}

// The keypad has to be asked first, because Qt reports the same Key_Asterisk for the keypad's star
// and for Shift+8; without the early return the table would turn both into '8'.
quint16 QtKeyToVirtualKey(int QtKey, Qt::KeyboardModifiers Modifiers) {
  if (Modifiers & Qt::KeypadModifier) {
    switch (QtKey) {
    case Qt::Key_Asterisk:
      return VK_MULTIPLY;
    case Qt::Key_Plus:
      return VK_ADD;
    case Qt::Key_Minus:
      return VK_SUBTRACT;
    case Qt::Key_Slash:
      return VK_DIVIDE;
    default:
      break;
    }
  }
  // Qt's letter keys have upper-case codes, so 'a' (0x61) is moved to 'A' (0x41) before the
  // lookup.
  if (QtKey >= 'a' && QtKey <= 'z')
    QtKey -= 'a' - 'A';
  return Tables().KeyOfQt.value(QtKey, 0);
}

int VirtualKeyToQtKey(quint16 Key) {
  return Tables().QtOfKey.value(Key, 0);
}

bool IsModifierQtKey(int QtKey) {
  switch (QtKey) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
  case Qt::Key_Hyper_L:
  case Qt::Key_Hyper_R:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
    return true;
  default:
    return false;
  }
}

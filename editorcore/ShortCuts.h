#pragma once

#include <QString>
#include <Qt>

// Keyboard shortcuts as the key schemes store them: a virtual-key code of the
// classic desktop keyboard (VK_HOME, 'A', VK_OEM_2 for "/") with modifier
// flags. Stored schemes and imported registry texts hold these numbers, so
// they stay the program's key values on every platform; one table turns Qt's
// key events into them.

using TShortCut = quint16;

// Modifier flags of a shortcut code (the key is in the low byte).
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// The virtual-key codes the program names.
namespace VirtualKeys {
inline constexpr quint16 VK_BACK = 0x08;
inline constexpr quint16 VK_TAB = 0x09;
inline constexpr quint16 VK_RETURN = 0x0D;
inline constexpr quint16 VK_SHIFT = 0x10;
inline constexpr quint16 VK_CONTROL = 0x11;
inline constexpr quint16 VK_MENU = 0x12;
inline constexpr quint16 VK_PAUSE = 0x13;
inline constexpr quint16 VK_CAPITAL = 0x14;
inline constexpr quint16 VK_ESCAPE = 0x1B;
inline constexpr quint16 VK_SPACE = 0x20;
inline constexpr quint16 VK_PRIOR = 0x21;
inline constexpr quint16 VK_NEXT = 0x22;
inline constexpr quint16 VK_END = 0x23;
inline constexpr quint16 VK_HOME = 0x24;
inline constexpr quint16 VK_LEFT = 0x25;
inline constexpr quint16 VK_UP = 0x26;
inline constexpr quint16 VK_RIGHT = 0x27;
inline constexpr quint16 VK_DOWN = 0x28;
inline constexpr quint16 VK_INSERT = 0x2D;
inline constexpr quint16 VK_DELETE = 0x2E;
inline constexpr quint16 VK_LWIN = 0x5B;
inline constexpr quint16 VK_APPS = 0x5D;
inline constexpr quint16 VK_NUMPAD0 = 0x60;
inline constexpr quint16 VK_MULTIPLY = 0x6A;
inline constexpr quint16 VK_ADD = 0x6B;
inline constexpr quint16 VK_SUBTRACT = 0x6D;
inline constexpr quint16 VK_DECIMAL = 0x6E;
inline constexpr quint16 VK_DIVIDE = 0x6F;
inline constexpr quint16 VK_F1 = 0x70;
inline constexpr quint16 VK_F24 = 0x87;
inline constexpr quint16 VK_NUMLOCK = 0x90;
inline constexpr quint16 VK_SCROLL = 0x91;
inline constexpr quint16 VK_OEM_1 = 0xBA;      // ; :
inline constexpr quint16 VK_OEM_PLUS = 0xBB;   // = +
inline constexpr quint16 VK_OEM_COMMA = 0xBC;  // , <
inline constexpr quint16 VK_OEM_MINUS = 0xBD;  // - _
inline constexpr quint16 VK_OEM_PERIOD = 0xBE; // . >
inline constexpr quint16 VK_OEM_2 = 0xBF;      // / ?
inline constexpr quint16 VK_OEM_3 = 0xC0;      // ` ~
inline constexpr quint16 VK_OEM_4 = 0xDB;      // [ {
inline constexpr quint16 VK_OEM_5 = 0xDC;      // \ |
inline constexpr quint16 VK_OEM_6 = 0xDD;      // ] }
inline constexpr quint16 VK_OEM_7 = 0xDE;      // ' "
} // namespace VirtualKeys

// A shortcut code from a virtual key and Qt modifiers (Shift, Control, Alt).
TShortCut ShortCut(quint16 Key, Qt::KeyboardModifiers Modifiers);
// The virtual key and the modifiers of a shortcut code.
void ShortCutToKey(TShortCut ShortCut, quint16 &Key, Qt::KeyboardModifiers &Modifiers);

// The display text of a shortcut code: modifiers in the order "Shift+",
// "Ctrl+", "Alt+", then the key's name ("Home", "PgUp", "BkSp", "A", "/").
// Empty for code 0.
QString ShortCutToText(TShortCut ShortCut);
// The reverse: "Shift+Ctrl+F", "Alt+BkSp"; 0 for a text it does not read.
TShortCut TextToShortCut(const QString &Text);
// The name of a virtual key alone ("PgDn", "F5", "Q"); empty when unknown.
QString VirtualKeyName(quint16 Key);

// The virtual key of a Qt key code (as QKeyEvent::key() reports it), 0 when
// the key has none. Shifted symbols of the US layout are taken back to their
// key ("?" is the "/" key), so Shift+Ctrl+0 arrives as '0' with Shift.
quint16 QtKeyToVirtualKey(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
// The Qt key of a virtual key (for building QKeySequence), 0 when none.
int VirtualKeyToQtKey(quint16 Key);
// True for the modifier keys themselves (Shift, Ctrl, Alt, AltGr, Meta).
bool IsModifierQtKey(int QtKey);

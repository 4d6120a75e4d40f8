#pragma once
// The platform's modifier bits and the key vocabulary that markers and controls test against.
// Widget-free: Qt Core only, so model code and markers may include it.
#include <QtGlobal>

namespace appkit {

// Modifier flags as the platform's events carry them. On Linux Ctrl plays Command, and Alt (or the
// Meta/Super key, which some desktops reserve) plays Option.
inline constexpr quint64 kShiftKeyMask = 0x20000;
inline constexpr quint64 kOptionKeyMask = 0x80000;     // the platform's alternate-key flag, bit 19
inline constexpr quint64 kCommandKeyMask = 0x100000;   // bit 20
inline constexpr quint64 kDeviceIndependentModifierFlagsMask = 0xffff0000ULL;

// Characters of the keys that type none: the platform's function-key range.
namespace FunctionKey {
inline constexpr char16_t UpArrow = 0xF700;
inline constexpr char16_t DownArrow = 0xF701;
inline constexpr char16_t LeftArrow = 0xF702;
inline constexpr char16_t RightArrow = 0xF703;
inline constexpr char16_t F1 = 0xF704;          // F1 … F35 follow in order
inline constexpr char16_t Insert = 0xF727;
inline constexpr char16_t Delete = 0xF728;      // forward delete
inline constexpr char16_t Home = 0xF729;
inline constexpr char16_t End = 0xF72B;
inline constexpr char16_t PageUp = 0xF72C;
inline constexpr char16_t PageDown = 0xF72D;
inline constexpr char16_t Help = 0xF746;
}  // namespace FunctionKey

// Characters of the editing keys as the platform reports them.
namespace KeyCharacter {
inline constexpr char16_t Enter = 3;
inline constexpr char16_t Backspace = 8;        // what some keyboards send; the delete key sends 127
inline constexpr char16_t Tab = 9;
inline constexpr char16_t Return = 13;
inline constexpr char16_t BackTab = 25;
inline constexpr char16_t Escape = 27;
inline constexpr char16_t Space = 32;
inline constexpr char16_t Delete = 127;         // the key above Return (Backspace on a PC keyboard)
inline constexpr char16_t None = 0xFFFF;        // an event without characters
}  // namespace KeyCharacter

// Hardware-independent key codes of the platform's keyboard for the keys the system tests by code.
namespace KeyCode {
inline constexpr quint16 Return = 36;
inline constexpr quint16 Tab = 48;
inline constexpr quint16 Space = 49;
inline constexpr quint16 Delete = 51;
inline constexpr quint16 Escape = 53;
inline constexpr quint16 Home = 115;
inline constexpr quint16 PageUp = 116;
inline constexpr quint16 ForwardDelete = 117;
inline constexpr quint16 End = 119;
inline constexpr quint16 PageDown = 121;
inline constexpr quint16 LeftArrow = 123;
inline constexpr quint16 RightArrow = 124;
inline constexpr quint16 DownArrow = 125;
inline constexpr quint16 UpArrow = 126;
inline constexpr quint16 Unknown = 0xFFFF;
}  // namespace KeyCode

}  // namespace appkit

/*
 * Translates one Qt event at a time into an InputEvent, with positions flipped to y up and Ctrl
 * reported as Command. adapt is the way in: it handles leave, wheel and gesture events itself and
 * hands mouse and key events to adaptMouse and adaptKey. These paths share the last pointer
 * position and modifier flags, so events that carry neither can still report them. The result
 * therefore depends on events arriving in order, and on setViewGeometry having been called before
 * the first position is converted.
 */
#include "appkit/QtEventAdaptor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace appkit {

namespace {

using Type = InputEvent::Type;

// Qt keys that type no text, with the platform's character for each.
constexpr std::pair<int, char16_t> kKeyCharacters[] = {
    {Qt::Key_Up, FunctionKey::UpArrow},          {Qt::Key_Down, FunctionKey::DownArrow},
    {Qt::Key_Left, FunctionKey::LeftArrow},      {Qt::Key_Right, FunctionKey::RightArrow},
    {Qt::Key_Delete, FunctionKey::Delete},       {Qt::Key_Insert, FunctionKey::Insert},
    {Qt::Key_Home, FunctionKey::Home},           {Qt::Key_End, FunctionKey::End},
    {Qt::Key_PageUp, FunctionKey::PageUp},       {Qt::Key_PageDown, FunctionKey::PageDown},
    {Qt::Key_Help, FunctionKey::Help},           {Qt::Key_Backspace, KeyCharacter::Delete},
    {Qt::Key_Escape, KeyCharacter::Escape},      {Qt::Key_Return, KeyCharacter::Return},
    {Qt::Key_Enter, KeyCharacter::Enter},        {Qt::Key_Tab, KeyCharacter::Tab},
    {Qt::Key_Backtab, KeyCharacter::BackTab},    {Qt::Key_Space, KeyCharacter::Space},
};

// The platform's key codes (its keyboard positions) of the keys the system tests by code, and of
// the letters and digits.
constexpr std::pair<int, quint16> kKeyCodes[] = {
    {Qt::Key_Return, KeyCode::Return}, {Qt::Key_Enter, 76}, {Qt::Key_Tab, KeyCode::Tab},
    {Qt::Key_Backtab, KeyCode::Tab}, {Qt::Key_Space, KeyCode::Space}, {Qt::Key_Backspace, KeyCode::Delete},
    {Qt::Key_Escape, KeyCode::Escape}, {Qt::Key_Home, KeyCode::Home}, {Qt::Key_PageUp, KeyCode::PageUp},
    {Qt::Key_Delete, KeyCode::ForwardDelete}, {Qt::Key_End, KeyCode::End}, {Qt::Key_PageDown, KeyCode::PageDown},
    {Qt::Key_Left, KeyCode::LeftArrow}, {Qt::Key_Right, KeyCode::RightArrow}, {Qt::Key_Down, KeyCode::DownArrow},
    {Qt::Key_Up, KeyCode::UpArrow},
    {Qt::Key_A, 0}, {Qt::Key_S, 1}, {Qt::Key_D, 2}, {Qt::Key_F, 3}, {Qt::Key_H, 4}, {Qt::Key_G, 5},
    {Qt::Key_Z, 6}, {Qt::Key_X, 7}, {Qt::Key_C, 8}, {Qt::Key_V, 9}, {Qt::Key_B, 11}, {Qt::Key_Q, 12},
    {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17}, {Qt::Key_1, 18},
    {Qt::Key_2, 19}, {Qt::Key_3, 20}, {Qt::Key_4, 21}, {Qt::Key_6, 22}, {Qt::Key_5, 23}, {Qt::Key_Equal, 24},
    {Qt::Key_9, 25}, {Qt::Key_7, 26}, {Qt::Key_Minus, 27}, {Qt::Key_8, 28}, {Qt::Key_0, 29},
    {Qt::Key_BracketRight, 30}, {Qt::Key_O, 31}, {Qt::Key_U, 32}, {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34},
    {Qt::Key_P, 35}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_Apostrophe, 39}, {Qt::Key_K, 40},
    {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Comma, 43}, {Qt::Key_Slash, 44},
    {Qt::Key_N, 45}, {Qt::Key_M, 46}, {Qt::Key_Period, 47}, {Qt::Key_QuoteLeft, 50},
};

// Gives the flag a modifier key stands for, or 0 for other keys, which is how adaptKey tells the
// two apart. The pairing has to agree with modifierFlags, because adaptKey sets or clears this bit
// in the flags built there.
quint64 modifierKeyMask(int key)
{
    switch (key) {
    case Qt::Key_Shift: return kShiftKeyMask;
    case Qt::Key_Control: return kCommandKeyMask;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return kOptionKeyMask;
    default: return 0;
    }
}

int buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: break;
    }
    int number = 3;
    // Each further Qt button is the next higher bit, so counting shifts from the middle button's 4
    // gives 8 as button 3 and 16 as button 4. The test for 0 ends the loop when no single bit
    // matches.
    for (unsigned bit = Qt::MiddleButton << 1; bit != 0 && bit != unsigned(button); bit <<= 1)
        ++number;
    return number;
}

Type downType(int button)
{
    return button == 0 ? Type::LeftMouseDown : button == 1 ? Type::RightMouseDown : Type::OtherMouseDown;
}

Type upType(int button)
{
    return button == 0 ? Type::LeftMouseUp : button == 1 ? Type::RightMouseUp : Type::OtherMouseUp;
}

InputEvent::Phase phaseOf(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::ScrollBegin: return InputEvent::Phase::Began;
    case Qt::ScrollUpdate:
    // Momentum scrolling is reported as a plain change, so a receiver cannot tell it from
    // scrolling by hand through the phase.
    case Qt::ScrollMomentum: return InputEvent::Phase::Changed;
    case Qt::ScrollEnd: return InputEvent::Phase::Ended;
    default: return InputEvent::Phase::None;
    }
}

bool isTypedText(const QString& text)
{
    if (text.isEmpty())
        return false;
    // One control character rejects the whole text. Ctrl+C, for example, can arrive as the
    // character 0x03, which must not pass as typed text.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

}  // namespace

void QtEventAdaptor::setViewGeometry(double viewHeight, QPointF originInWindow, double windowHeight)
{
    m_viewHeight = viewHeight;
    m_originInWindow = originInWindow;
    m_windowHeight = windowHeight;
}

foundation::Point QtEventAdaptor::windowPoint(QPointF viewPoint) const
{
    const QPointF inWindow = viewPoint + m_originInWindow;
    // With the view's corner at (20, 50) in a window 400 high, the view point (10, 30) lies at
    // (30, 80) from the top and becomes (30, 320).
    return {inWindow.x(), m_windowHeight - inWindow.y()};
}

quint64 QtEventAdaptor::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= kCommandKeyMask;
    // Alt and Meta fold into one flag, so the result does not show which was held. Other Qt
    // modifiers, such as the keypad one, are dropped.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        flags |= kOptionKeyMask;
    return flags;
}

quint16 QtEventAdaptor::keyCodeForKey(int qtKey)
{
    for (const auto& [key, code] : kKeyCodes)
        if (key == qtKey)
            return code;
    return KeyCode::Unknown;
}

// The first rule that fits wins: the fixed table, function keys, letters, the text Qt typed, then
// the key's own code. The table has to come before the text, because Return and Backspace carry
// control characters that isTypedText turns away.
QString QtEventAdaptor::charactersIgnoringModifiers(const QKeyEvent& event)
{
    const int key = event.key();
    for (const auto& [qtKey, character] : kKeyCharacters)
        if (qtKey == key)
            return QString(QChar(character));
    // Both ranges run without gaps, so the offset carries over: F5 becomes FunctionKey::F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QString(QChar(char16_t(FunctionKey::F1 + (key - Qt::Key_F1))));
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    // Built from the key and Shift alone, so Caps Lock has no effect here, and Ctrl+Z gives a
    // letter although its text is a control character.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar letter(char16_t(u'a' + (key - Qt::Key_A)));
        return QString(shift ? letter.toUpper() : letter);
    }
    // Keys that type text without Ctrl: keep what Qt typed, unless a modifier turned it into a
    // control character.
    if (isTypedText(event.text()))
        return event.text();
    // Qt's key values for printable ASCII equal the character codes, so Ctrl+1 without usable text
    // still gives "1" from 0x31. Keys beyond that range yield an empty string.
    if (key > 0x20 && key < 0x7f)
        return QString(QChar(char16_t(key)));
    return {};
}

std::optional<InputEvent> QtEventAdaptor::adapt(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
        return adaptMouse(event);
    case QEvent::Leave: {
        InputEvent result;
        result.type = Type::MouseExited;
        // A leave event carries no position or modifiers, so the remembered ones stand in. The
        // position is kept in view coordinates and converted now, which applies the geometry as it
        // is at this moment.
        result.locationInWindow = windowPoint(m_lastViewPosition);
        result.modifierFlags = m_modifierFlags;
        return result;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return adaptKey(static_cast<const QKeyEvent&>(event));
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        InputEvent result;
        result.type = Type::ScrollWheel;
        // Qt counts milliseconds and InputEvent gets seconds.
        result.timestamp = double(wheel.timestamp()) / 1000.0;
        result.locationInWindow = windowPoint(wheel.position());
        // The flags are remembered as well as reported, for later events that carry none and for
        // currentModifierFlags.
        result.modifierFlags = m_modifierFlags = modifierFlags(wheel.modifiers());
        // One notch of a wheel is 120 eighths of a degree: one line.
        result.deltaX = wheel.angleDelta().x() / 120.0;
        result.deltaY = wheel.angleDelta().y() / 120.0;
        // Only some devices supply pixel deltas. Without them the scrolling deltas fall back to
        // lines, so their unit depends on this flag: a half notch of 60 gives 0.5 line.
        result.hasPreciseScrollingDeltas = !wheel.pixelDelta().isNull();
        result.scrollingDeltaX = result.hasPreciseScrollingDeltas ? wheel.pixelDelta().x() : result.deltaX;
        result.scrollingDeltaY = result.hasPreciseScrollingDeltas ? wheel.pixelDelta().y() : result.deltaY;
        result.isDirectionInvertedFromDevice = wheel.inverted();
        result.phase = phaseOf(wheel.phase());
        return result;
    }
    case QEvent::NativeGesture: {
        const auto& gesture = static_cast<const QNativeGestureEvent&>(event);
        InputEvent result;
        result.timestamp = double(gesture.timestamp()) / 1000.0;
        result.locationInWindow = windowPoint(gesture.position());
        result.modifierFlags = m_modifierFlags = modifierFlags(gesture.modifiers());
        switch (gesture.gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            // The start and end of a gesture produce no event, but the modifier flags above have
            // already been updated by then.
            return std::nullopt;
        case Qt::ZoomNativeGesture:
            result.type = Type::Magnify;
            result.magnification = gesture.value();
            break;
        case Qt::RotateNativeGesture:
            // Qt turns clockwise for positive values; the platform counter-clockwise.
            result.type = Type::Rotate;
            result.rotation = -gesture.value();
            break;
        case Qt::SwipeNativeGesture:
            result.type = Type::Swipe;
            // The swipe's angle in degrees becomes a step of length 1, negated on both axes: 0
            // gives a deltaX of -1 and 180 gives 1.
            result.deltaX = -std::cos(gesture.value() * M_PI / 180.0);
            result.deltaY = -std::sin(gesture.value() * M_PI / 180.0);
            break;
        default:
            return std::nullopt;
        }
        return result;
    }
    default:
        return std::nullopt;
    }
}

// Works out which click of a series this press is, and stores the press for the next comparison.
// Call it once per press, since each call moves the series on. A first press gives 1, Qt's double
// click 2, and a plain press soon after and close by gives 3.
int QtEventAdaptor::countClick(const QEvent& event, int button, QPointF globalPosition, qint64 timestamp)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool sameButton = button == m_lastPressButton;
    int count = 1;
    if (event.type() == QEvent::MouseButtonDblClick) {
        // Qt may report a later press of a quick series as another double click, so a running
        // count goes on, from 3 to 4, and is not reset to 2. A change of button starts again at 2.
        count = sameButton ? std::max(2, m_clickCount + 1) : 2;
    } else if (sameButton && m_clickCount >= 2) {
        // Qt reports only the second click of a series; the third and later are counted here.
        const QPointF moved = globalPosition - m_lastPressPosition;
        // Time and distance are measured from the previous press, not the first of the series, so
        // a long series may last longer than one interval in total. The distance is checked on
        // each axis separately.
        const bool soon = timestamp - m_lastPressTimestamp <= hints->mouseDoubleClickInterval();
        const bool near = std::abs(moved.x()) <= hints->mouseDoubleClickDistance()
                          && std::abs(moved.y()) <= hints->mouseDoubleClickDistance();
        if (soon && near)
            count = m_clickCount + 1;
    }
    // Stored after the comparisons above, which need the previous press. A press that fails them
    // still becomes the start of a new series.
    m_lastPressButton = button;
    m_lastPressTimestamp = timestamp;
    m_lastPressPosition = globalPosition;
    m_clickCount = count;
    return count;
}

std::optional<InputEvent> QtEventAdaptor::adaptMouse(const QEvent& event)
{
    // This cast relies on adapt passing only mouse and enter events, both of which are
    // single-point events in Qt.
    const auto& pointer = static_cast<const QSinglePointEvent&>(event);
    InputEvent result;
    result.timestamp = double(pointer.timestamp()) / 1000.0;
    result.locationInWindow = windowPoint(pointer.position());
    result.modifierFlags = m_modifierFlags = modifierFlags(pointer.modifiers());
    const QPointF global = pointer.globalPosition();
    // An enter event reports no delta, since the pointer may have travelled far outside the view.
    // Its position is still stored below, so the next move is measured from the point of entry.
    if (m_hasLastPosition && event.type() != QEvent::Enter) {
        // Mouse deltas stay in Qt's orientation: the platform reports them y down too.
        result.deltaX = global.x() - m_lastGlobalPosition.x();
        result.deltaY = global.y() - m_lastGlobalPosition.y();
    }
    m_lastGlobalPosition = global;
    // Leave and key events report this position, as they bring none of their own.
    m_lastViewPosition = pointer.position();
    m_hasLastPosition = true;

    switch (event.type()) {
    case QEvent::Enter:
        result.type = Type::MouseEntered;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const int button = buttonNumber(pointer.button());
        result.type = downType(button);
        result.buttonNumber = button;
        // A press is not a movement. The stored position has already advanced, so the distance
        // dropped here does not turn up in the next move either.
        result.deltaX = result.deltaY = 0;
        result.clickCount = countClick(event, button, global, qint64(pointer.timestamp()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        const int button = buttonNumber(pointer.button());
        result.type = upType(button);
        result.buttonNumber = button;
        // A release repeats the count of its press, so both halves of a double click say 2. If
        // another button was pressed in between, the count no longer belongs to this button and 1
        // is used.
        result.clickCount = button == m_lastPressButton ? m_clickCount : 1;
        break;
    }
    case QEvent::MouseMove: {
        // A move has no button of its own, so the held ones decide. With several held, left wins
        // over right and right over the rest, which all report number 2.
        const Qt::MouseButtons buttons = pointer.buttons();
        if (buttons & Qt::LeftButton) {
            result.type = Type::LeftMouseDragged;
        } else if (buttons & Qt::RightButton) {
            result.type = Type::RightMouseDragged;
            result.buttonNumber = 1;
        } else if (buttons != Qt::NoButton) {
            result.type = Type::OtherMouseDragged;
            result.buttonNumber = 2;
        } else {
            result.type = Type::MouseMoved;
        }
        break;
    }
    default:
        return std::nullopt;
    }
    return result;
}

std::optional<InputEvent> QtEventAdaptor::adaptKey(const QKeyEvent& event)
{
    InputEvent result;
    result.timestamp = double(event.timestamp()) / 1000.0;
    result.locationInWindow = windowPoint(m_lastViewPosition);
    // Modifier keys leave through the branch below and produce no key-down or key-up event.
    const quint64 modifierMask = modifierKeyMask(event.key());
    if (modifierMask != 0) {
        // A modifier key alone: the flags as they are after the change, whichever state Qt reports.
        quint64 flags = modifierFlags(event.modifiers());
        // Qt's modifiers may or may not already include the key being pressed or released. Forcing
        // its bit on or off gives the same flags either way: Shift going down always ends with the
        // Shift bit set.
        if (event.type() == QEvent::KeyPress)
            flags |= modifierMask;
        else
            flags &= ~modifierMask;
        result.type = Type::FlagsChanged;
        result.modifierFlags = m_modifierFlags = flags;
        result.keyCode = keyCodeForKey(event.key());
        return result;
    }
    result.type = event.type() == QEvent::KeyPress ? Type::KeyDown : Type::KeyUp;
    result.modifierFlags = m_modifierFlags = modifierFlags(event.modifiers());
    result.keyCode = keyCodeForKey(event.key());
    result.isARepeat = event.isAutoRepeat();
    result.charactersIgnoringModifiers = charactersIgnoringModifiers(event);
    // Typed text is preferred because it reflects Caps Lock and the keyboard layout: with Caps
    // Lock on, the A key gives "A" here and "a" above. With Ctrl held, or when the text is empty
    // or has control characters, both fields are the same, so Ctrl+Z reads "z" in each.
    result.characters = isTypedText(event.text()) && !(event.modifiers() & Qt::ControlModifier)
                            ? event.text()
                            : result.charactersIgnoringModifiers;
    return result;
}

}  // namespace appkit

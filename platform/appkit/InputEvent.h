#pragma once
// The input-event value that views, markers and controls handle: what the platform's events carry,
// in its units (window location y up, mouse deltas y down, modifier bits of EventModifiers.h, key
// characters in the function-key range). Made from Qt's events by QtEventAdaptor, or directly in
// tests. Widget-free: Qt Core only, so markers and model code take it without linking widgets.
#include "appkit/EventModifiers.h"
#include "foundation/Geometry.h"

#include <QString>

namespace appkit {

struct InputEvent {
    enum class Type {
        None,
        LeftMouseDown, LeftMouseUp, LeftMouseDragged,
        RightMouseDown, RightMouseUp, RightMouseDragged,
        OtherMouseDown, OtherMouseUp, OtherMouseDragged,
        MouseMoved, MouseEntered, MouseExited,
        KeyDown, KeyUp, FlagsChanged,
        ScrollWheel, Magnify, Rotate, Swipe,
    };
    // Where a scroll or gesture stands in its sequence.
    enum class Phase { None, Began, Changed, Ended, Cancelled };

    Type type = Type::None;
    double timestamp = 0;                  // seconds
    foundation::Point locationInWindow;    // window coordinates, origin bottom-left, y up
    double deltaX = 0;                     // mouse movement since the previous mouse event,
    double deltaY = 0;                     // y growing downwards as the platform reports it
    quint64 modifierFlags = 0;
    int clickCount = 0;                    // 1 single, 2 double … for mouse downs and ups
    int buttonNumber = 0;                  // 0 left, 1 right, 2 middle, more for other buttons

    QString characters;                    // key events: the text typed, function keys as U+F7xx
    QString charactersIgnoringModifiers;   // the same with no modifier but Shift applied
    quint16 keyCode = KeyCode::Unknown;
    bool isARepeat = false;

    double scrollingDeltaX = 0;            // wheel: points when precise, else lines; positive
    double scrollingDeltaY = 0;            // deltaY scrolls the content down (wheel turned away)
    bool hasPreciseScrollingDeltas = false;
    bool isDirectionInvertedFromDevice = false;
    Phase phase = Phase::None;

    double magnification = 0;              // pinch: change of scale, 0.1 is 10 % larger
    double rotation = 0;                   // degrees, counter-clockwise positive

    bool isMouseDown() const;
    bool isMouseUp() const;
    bool isMouseDragged() const;
    bool isKey() const { return type == Type::KeyDown || type == Type::KeyUp; }
    bool hasModifier(quint64 mask) const { return (modifierFlags & mask) != 0; }
    // The first character ignoring modifiers; KeyCharacter::None when there is none.
    char16_t firstCharacter() const;

    // Events for code and tests that have no Qt event at hand.
    static InputEvent mouse(Type type, foundation::Point locationInWindow, quint64 modifierFlags = 0,
                            int clickCount = 1);
    // A key event whose characters and characters ignoring modifiers are both `characters`.
    static InputEvent key(Type type, const QString& characters, quint16 keyCode = KeyCode::Unknown,
                          quint64 modifierFlags = 0, bool isARepeat = false);
    static InputEvent flagsChanged(quint64 modifierFlags);
};

}  // namespace appkit

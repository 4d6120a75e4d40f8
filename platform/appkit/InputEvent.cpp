/*
 * Answers questions about an input event's type and builds events from plain values. The builders
 * start from a default event and fill in only what their kind of event carries, so timestamp,
 * deltas and phase keep their defaults until the caller sets them.
 */
#include "appkit/InputEvent.h"

namespace appkit {

bool InputEvent::isMouseDown() const
{
    return type == Type::LeftMouseDown || type == Type::RightMouseDown || type == Type::OtherMouseDown;
}

bool InputEvent::isMouseUp() const
{
    return type == Type::LeftMouseUp || type == Type::RightMouseUp || type == Type::OtherMouseUp;
}

bool InputEvent::isMouseDragged() const
{
    return type == Type::LeftMouseDragged || type == Type::RightMouseDragged || type == Type::OtherMouseDragged;
}

// Returns a single UTF-16 unit, so a character outside the basic plane yields only its high
// surrogate.
char16_t InputEvent::firstCharacter() const
{
    return charactersIgnoringModifiers.isEmpty() ? KeyCharacter::None : charactersIgnoringModifiers.at(0).unicode();
}

InputEvent InputEvent::mouse(Type type, foundation::Point locationInWindow, quint64 modifierFlags, int clickCount)
{
    InputEvent event;
    event.type = type;
    event.locationInWindow = locationInWindow;
    event.modifierFlags = modifierFlags;
    event.clickCount = clickCount;
    // Left-button and movement types keep the default 0. An OtherMouse event is given 2, the
    // middle button; for a further button the caller sets buttonNumber afterwards.
    if (type == Type::RightMouseDown || type == Type::RightMouseUp || type == Type::RightMouseDragged)
        event.buttonNumber = 1;
    else if (type == Type::OtherMouseDown || type == Type::OtherMouseUp || type == Type::OtherMouseDragged)
        event.buttonNumber = 2;
    return event;
}

InputEvent InputEvent::key(Type type, const QString& characters, quint16 keyCode, quint64 modifierFlags, bool isARepeat)
{
    InputEvent event;
    event.type = type;
    event.characters = characters;
    // Filled as well because firstCharacter reads this field and not characters.
    event.charactersIgnoringModifiers = characters;
    event.keyCode = keyCode;
    event.modifierFlags = modifierFlags;
    event.isARepeat = isARepeat;
    return event;
}

InputEvent InputEvent::flagsChanged(quint64 modifierFlags)
{
    InputEvent event;
    event.type = Type::FlagsChanged;
    event.modifierFlags = modifierFlags;
    return event;
}

}  // namespace appkit

/*
 * Feeds hand-made Qt events to QtEventAdaptor and checks the InputEvent that comes out, or that
 * nothing does. Key events are covered by a table; mouse, wheel and gesture events each have their
 * own tests. The adaptor keeps state between calls, such as the last mouse position and the click
 * series, so the order of events and their timestamps matter within a test. View geometry is set
 * before any event with a location is adapted, because flipping y needs the height.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <memory>

#include "appkit/QtEventAdaptor.h"

using namespace appkit;
using Type = InputEvent::Type;

namespace {

struct KeyCase {
    // Becomes the suffix of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Not always Qt's text. Arrows and F1 come without text and get characters from 0xF700 up,
    // Backspace turns from \b into 127, and forward delete from \x7f into 0xF728. An event with no
    // characters at all reports 0xFFFF.
    char16_t expectedFirstCharacter;
    // Follows the key and not the text: z and Z both give 6. A gives 0, so 0 is a real key and no
    // sign of a missing one.
    quint16 expectedKeyCode;
    // Qt's Control counts as Command, while Alt and Meta both count as Option.
    quint64 expectedFlags;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, KeyDownCarriesThePlatformCharactersCodeAndFlags)
{
    const KeyCase& c = GetParam();
    QtEventAdaptor adaptor;
    QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers, c.text);
    const auto event = adaptor.adapt(press);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->type, Type::KeyDown);
    EXPECT_EQ(event->firstCharacter(), c.expectedFirstCharacter);
    EXPECT_EQ(event->keyCode, c.expectedKeyCode);
    EXPECT_EQ(event->modifierFlags, c.expectedFlags);
    EXPECT_FALSE(event->isARepeat);

    // The same adaptor sees press and release, as it would in a running window.
    QKeyEvent release(QEvent::KeyRelease, c.qtKey, c.modifiers, c.text);
    EXPECT_EQ(adaptor.adapt(release)->type, Type::KeyUp);
}

// Each row goes through both a press and a release. In AllThree, Control is held but the text is a
// printable underscore, so it is kept, unlike the control character in CommandZ.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, {}, 0xF700, KeyCode::UpArrow, 0},
        KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, {}, 0xF701, KeyCode::DownArrow, 0},
        KeyCase{"Left", Qt::Key_Left, Qt::ShiftModifier, {}, 0xF702, KeyCode::LeftArrow, kShiftKeyMask},
        KeyCase{"Right", Qt::Key_Right, Qt::AltModifier, {}, 0xF703, KeyCode::RightArrow, kOptionKeyMask},
        KeyCase{"ForwardDelete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), 0xF728, KeyCode::ForwardDelete, 0},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), 127, KeyCode::Delete, 0},
        KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), 27, KeyCode::Escape, 0},
        KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 32, KeyCode::Space, 0},
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 13, KeyCode::Return, 0},
        KeyCase{"LetterZ", Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), u'z', 6, 0},
        KeyCase{"ShiftZ", Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"), u'Z', 6, kShiftKeyMask},
        // Ctrl types a control character; the platform's Command still reads the letter.
        KeyCase{"CommandZ", Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), u'z', 6, kCommandKeyMask},
        KeyCase{"MetaIsOption", Qt::Key_A, Qt::MetaModifier, QStringLiteral("a"), u'a', 0, kOptionKeyMask},
        KeyCase{"AllThree", Qt::Key_Minus, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, QStringLiteral("_"),
                u'_', 27, kShiftKeyMask | kOptionKeyMask | kCommandKeyMask},
        KeyCase{"F1", Qt::Key_F1, Qt::NoModifier, {}, 0xF704, KeyCode::Unknown, 0},
        KeyCase{"NoCharacters", Qt::Key_unknown, Qt::NoModifier, {}, 0xFFFF, KeyCode::Unknown, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(QtEventAdaptor, AutoRepeatIsARepeat)
{
    QtEventAdaptor adaptor;
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    EXPECT_TRUE(adaptor.adapt(repeat)->isARepeat);
}

TEST(QtEventAdaptor, ModifierKeysAloneAreFlagChangesWithTheStateAfterTheChange)
{
    QtEventAdaptor adaptor;
    // X11 reports the state before the change; the flags must already include Shift.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // Qt reports no modifiers here, so Shift has to be added from the key itself.
    auto event = adaptor.adapt(shiftDown);
    EXPECT_EQ(event->type, Type::FlagsChanged);
    EXPECT_EQ(event->modifierFlags, kShiftKeyMask);

    // The Shift already held comes from the modifiers, Option from the key being pressed.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier);
    EXPECT_EQ(adaptor.adapt(altDown)->modifierFlags, kShiftKeyMask | kOptionKeyMask);

    // On release it goes the other way: Shift is still reported as held and must be taken out,
    // which leaves Option.
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(adaptor.adapt(shiftUp)->modifierFlags, kOptionKeyMask);

    QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(adaptor.adapt(controlDown)->modifierFlags, kCommandKeyMask);
}

// The buttons argument is the state after the event, so a press includes its own button and a
// release does not. The global position is far from the local one, so using the wrong one shows up
// in the location. Timestamps are set by hand, which lets a test place clicks in time without
// waiting.
std::unique_ptr<QMouseEvent> mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                   Qt::KeyboardModifiers modifiers, quint64 timestamp)
{
    auto event = std::make_unique<QMouseEvent>(type, pos, pos + QPointF(1000, 500), button, buttons, modifiers);
    event->setTimestamp(timestamp);
    return event;
}

TEST(QtEventAdaptor, MouseLocationsAreFlippedOnceIntoTheWindowAndDeltasStayYDown)
{
    QtEventAdaptor adaptor;
    // The window is 300 high. The press at (5, 20) in the view lands at x = 5 + 10 = 15 and y =
    // 300 − (20 + 30) = 250.
    adaptor.setViewGeometry(200, QPointF(10, 30), 300);   // a 200-high view 30 below the window's top

    auto down = adaptor.adapt(*mouse(QEvent::MouseButtonPress, {5, 20}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 100));
    EXPECT_EQ(down->type, Type::LeftMouseDown);
    EXPECT_EQ(down->locationInWindow, foundation::Point(15, 250));
    EXPECT_EQ(down->clickCount, 1);
    EXPECT_EQ(down->buttonNumber, 0);

    // A move names no button of its own; the held left button makes it a drag. The deltas are
    // taken from the press before it: 8 − 5 = 3 and 26 − 20 = 6.
    auto drag = adaptor.adapt(*mouse(QEvent::MouseMove, {8, 26}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier, 120));
    EXPECT_EQ(drag->type, Type::LeftMouseDragged);
    EXPECT_EQ(drag->deltaX, 3);
    EXPECT_EQ(drag->deltaY, 6);   // moved down on screen
    EXPECT_EQ(drag->modifierFlags, kShiftKeyMask);

    auto up = adaptor.adapt(*mouse(QEvent::MouseButtonRelease, {8, 26}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 140));
    EXPECT_EQ(up->type, Type::LeftMouseUp);
    EXPECT_EQ(up->clickCount, 1);

    // With no button held, the same Qt event type is a plain move.
    auto moved = adaptor.adapt(*mouse(QEvent::MouseMove, {9, 26}, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 160));
    EXPECT_EQ(moved->type, Type::MouseMoved);

    auto right = adaptor.adapt(*mouse(QEvent::MouseButtonPress, {9, 26}, Qt::RightButton, Qt::RightButton, Qt::NoModifier, 2000));
    EXPECT_EQ(right->type, Type::RightMouseDown);
    EXPECT_EQ(right->buttonNumber, 1);
}

TEST(QtEventAdaptor, ClickCountsFollowQtsDoubleClickAndCountOnWithinTheInterval)
{
    QtEventAdaptor adaptor;
    adaptor.setViewHeight(100);
    const QPointF p(10, 10);
    EXPECT_EQ(adaptor.adapt(*mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, {}, 1000))->clickCount, 1);
    adaptor.adapt(*mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, {}, {}, 1010));
    // Qt sends this in place of a second press, so it has to count as one.
    EXPECT_EQ(adaptor.adapt(*mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, {}, 1100))->clickCount, 2);
    // A release repeats the count of its press and does not advance it.
    EXPECT_EQ(adaptor.adapt(*mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, {}, {}, 1110))->clickCount, 2);
    // The third click arrives as an ordinary press again, so the adaptor must continue from 2 by
    // itself, 100 after the double click.
    EXPECT_EQ(adaptor.adapt(*mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, {}, 1200))->clickCount, 3);
    // Long after: a new series.
    EXPECT_EQ(adaptor.adapt(*mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, {}, 9000))->clickCount, 1);
}

TEST(QtEventAdaptor, WheelGivesLinesOrPointsWithDirection)
{
    QtEventAdaptor adaptor;
    adaptor.setViewHeight(100);
    // Without a pixel delta the angle is used: 120, one wheel notch, becomes one line. Only the
    // view height was set, so y is 100 − 10 = 90.
    QWheelEvent notch(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    auto event = adaptor.adapt(notch);
    EXPECT_EQ(event->type, Type::ScrollWheel);
    EXPECT_EQ(event->scrollingDeltaY, 1.0);
    EXPECT_FALSE(event->hasPreciseScrollingDeltas);
    EXPECT_EQ(event->locationInWindow, foundation::Point(10, 90));

    // With both deltas present the pixels win: −4 and 7, not −8 and 14.
    QWheelEvent touchpad(QPointF(10, 10), QPointF(10, 10), QPoint(-4, 7), QPoint(-8, 14), Qt::NoButton, Qt::NoModifier,
                         Qt::ScrollUpdate, true);
    event = adaptor.adapt(touchpad);
    EXPECT_TRUE(event->hasPreciseScrollingDeltas);
    EXPECT_EQ(event->scrollingDeltaX, -4);
    EXPECT_EQ(event->scrollingDeltaY, 7);
    EXPECT_TRUE(event->isDirectionInvertedFromDevice);
    EXPECT_EQ(event->phase, InputEvent::Phase::Changed);
}

TEST(QtEventAdaptor, PinchAndRotationGestures)
{
    QtEventAdaptor adaptor;
    adaptor.setViewHeight(100);
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, device, 2, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), -0.3, QPointF());
    auto event = adaptor.adapt(pinch);
    EXPECT_EQ(event->type, Type::Magnify);
    EXPECT_DOUBLE_EQ(event->magnification, -0.3);

    // Rotation changes sign on the way through, while the pinch value above is passed on as it is.
    QNativeGestureEvent rotate(Qt::RotateNativeGesture, device, 2, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), 15, QPointF());
    event = adaptor.adapt(rotate);
    EXPECT_EQ(event->type, Type::Rotate);
    EXPECT_DOUBLE_EQ(event->rotation, -15);

    // The start of a gesture carries no amount and gives no event, so callers must check the
    // result before using it.
    QNativeGestureEvent begin(Qt::BeginNativeGesture, device, 2, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), 0, QPointF());
    EXPECT_FALSE(adaptor.adapt(begin).has_value());
}

TEST(QtEventAdaptor, EventsWithoutInputGiveNothing)
{
    QtEventAdaptor adaptor;
    QEvent paint(QEvent::Paint);
    EXPECT_FALSE(adaptor.adapt(paint).has_value());
}

TEST(InputEvent, MadeDirectlyForMarkersAndTests)
{
    const InputEvent escape = InputEvent::key(Type::KeyDown, QString(QChar(KeyCharacter::Escape)), KeyCode::Escape);
    EXPECT_EQ(escape.firstCharacter(), 27);
    EXPECT_TRUE(escape.isKey());
    // The button number follows from the event type, since none is passed in.
    const InputEvent down = InputEvent::mouse(Type::RightMouseDown, {3, 4}, kCommandKeyMask, 2);
    EXPECT_TRUE(down.isMouseDown());
    EXPECT_EQ(down.buttonNumber, 1);
    EXPECT_TRUE(down.hasModifier(kCommandKeyMask));
    EXPECT_FALSE(down.hasModifier(kOptionKeyMask));
}

}  // namespace

// What the preview canvas does with input: presses, drags and releases with the live-update bracket
// around a tracking drag, keys that deselect in the middle of a drag, right presses that select,
// the context-menu cascade, modifier-key changes, pinches and rotations. Headless, with synthetic Qt
// events through the canvas's own event handling and a real rectangle marker.
#include "CAButtonGroup.h"
#include "CanvasTestSupport.h"
#include "SelectionMarkerPin.h"
#include "SelectionMarkerRect.h"
#include "ViewsTestSupport.h"
#include "appkit/CursorStack.h"
#include "appkit/widgets/MenuBuilder.h"
#include "foundation/MenuTarget.h"
#include "gfx/Context.h"

#include <QApplication>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using namespace viewstest;

namespace {

// A menu of one item with that title.
foundation::Menu menuTitled(const QString& title)
{
    foundation::MenuItem item;
    item.title = title;
    foundation::Menu menu;
    menu.items = {item};
    return menu;
}

struct AnyTarget : foundation::MenuTarget {
    bool validateMenuItem(foundation::MenuItem&) override { return true; }
    void performMenuAction(const foundation::MenuItem&) override {}
};
AnyTarget anyTarget;

// A context-menu answer: the menu titled so, or none when there is no title.
std::optional<CanvasContextMenu> menuAnswer(const std::optional<QString>& title)
{
    if (!title)
        return {};
    return CanvasContextMenu{menuTitled(*title), &anyTarget};
}

// An object with the canvas's rectangle marker over its frame, writing what it hears into a log
// shared with the delegate.
struct TrackedObject : SelectionObject {
    QStringList* log = nullptr;
    Rect frame{1000, 1000, 1000, 1000};  // view (275, 300, 250, 250) at the fit
    std::unique_ptr<SelectionMarker> marker;
    int changes = 0;
    std::optional<QString> menu;       // the object's own context menu, by its item's title
    std::optional<QString> pinMenu;

    SelectionMarkerRect* rect() const { return static_cast<SelectionMarkerRect*>(marker.get()); }
    SelectionMarker* selectionMarker() const override { return marker.get(); }
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override
    {
        if (!marker) {
            marker = view.cropMarkerForView(SelectionMarkerKind::Rect);
            rect()->setSelectionObject(this);
        }
        return marker.get();
    }
    void selectionMarkerChanged(SelectionMarker*) override { ++changes; }
    Rect selectionFrame() override { return frame; }
    bool containsPoint(const Point&) const override { return false; }
    void selectionWillStartLiveUpdate() override { *log << QStringLiteral("start"); }
    void selectionDidEndLiveUpdate() override { *log << QStringLiteral("end"); }
    void selectionWillUnselect() override { *log << QStringLiteral("unselect"); }
    std::optional<CanvasContextMenu> imageViewMenuForEvent(IFCanvasView&, const InputEvent&) override
    {
        return menuAnswer(menu);
    }
    std::optional<CanvasContextMenu> imageViewPinMenuForEvent(IFCanvasView&, const InputEvent&) override
    {
        return menuAnswer(pinMenu);
    }
};

// A delegate that finds `under` wherever the pointer is and logs every call it gets, also the items
// it added to the canvas menu when they are chosen.
struct RoutingDelegate : CanvasDelegate, foundation::MenuTarget {
    QStringList* log = nullptr;
    SelectionObject* under = nullptr;
    bool deletes = true;
    int draws = 0;
    std::optional<QString> menuForSelected;
    std::optional<QString> menuForEvent;
    std::optional<QString> canvasMenuAddition;

    bool imageViewDrawRect(CGImageView&, const Rect&, gfx::Context&) override
    {
        ++draws;
        return true;
    }
    std::optional<SelectionObject*> imageViewObjectAtPoint(CGImageView&, const Point&, const InputEvent&) override
    {
        *log << QStringLiteral("objectAtPoint");
        return under;
    }
    std::optional<bool> imageViewDoubleClickEvent(CGImageView&, const InputEvent&, SelectionObject*) override
    {
        *log << QStringLiteral("doubleClick");
        return true;
    }
    std::optional<bool> imageViewClickEvent(CGImageView&, const InputEvent&, SelectionObject*) override
    {
        *log << QStringLiteral("click");
        return true;
    }
    bool imageViewKeyDownEvent(CGImageView&, const InputEvent& event, SelectionObject* object) override
    {
        *log << QStringLiteral("key %1%2").arg(event.charactersIgnoringModifiers, object ? QString() : QStringLiteral(" nothing"));
        return true;
    }
    std::optional<bool> imageViewShouldDeleteObject(CGImageView&, SelectionObject*, const InputEvent&) override
    {
        return deletes;
    }
    std::optional<CanvasContextMenu> imageViewMenuForSelectedObject(CGImageView&, SelectionObject*) override
    {
        return menuAnswer(menuForSelected);
    }
    std::optional<CanvasContextMenu> imageViewMenuForEvent(CGImageView&, const InputEvent&) override
    {
        return menuAnswer(menuForEvent);
    }
    bool imageViewUpdateCanvasMenu(CGImageView&, foundation::Menu& menu) override
    {
        if (!canvasMenuAddition)
            return false;
        foundation::MenuItem item = menuTitled(*canvasMenuAddition).items.front();
        item.action = QStringLiteral("extendedOptionsAction:");
        menu.items.push_back(item);
        return true;
    }
    bool validateMenuItem(foundation::MenuItem& item) override
    {
        item.state = foundation::MenuItem::State::On;
        return true;
    }
    void performMenuAction(const foundation::MenuItem& item) override { *log << QStringLiteral("perform ") + item.action; }
};

// A left-button event as the window delivers it (a double click arrives as its own type).
void sendMouse(QWidget& widget, QEvent::Type type, QPoint point)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A log as one line, so that a failure reads as text.
std::string line(const QStringList& log)
{
    return log.join(QStringLiteral(" | ")).toStdString();
}

void sendGesture(QWidget& widget, Qt::NativeGestureType type, double value)
{
    QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(500, 400), QPointF(500, 400),
                                widget.mapToGlobal(QPointF(500, 400)), value, QPointF());
    QApplication::sendEvent(&widget, &gesture);
}

class CAImageCanvasInputTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        object.log = &log;
        delegate.log = &log;
        delegate.under = &object;
        appkit::CursorStack::shared().reset();
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        CanvasTest::TearDown();
        appkit::CursorStack::shared().reset();
    }
    // A 4000 × 3000 document at its fit (zoom 0.25, image origin (25, 50)) with the routing delegate.
    TestCanvas& makeDocumentCanvas()
    {
        TestCanvas& c = makeCanvas(1050, 850);
        c.setDelegate(&delegate);
        c.setContentSize(Size(4000, 3000));
        return c;
    }
    // The point of a view point for QTest.
    QPoint at(Point viewPoint) const { return qtPoint(viewPoint); }

    QStringList log;
    TrackedObject object;
    RoutingDelegate delegate;
};

// Inside the object's rectangle, away from its handles: a press there moves it.
const Point kInside(340, 360);

TEST_F(CAImageCanvasInputTest, TheLiveUpdateBracketIsBalancedWhateverEndsTheDrag)
{
    // SwapMarker: the object replaces its marker, as a collage cell does on a double click.
    enum Step { Press, Drag, Release, Escape, Delete, ToolPress, ToolRelease, SwapMarker };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool deleteAnswer;
        bool armed;  // the model left the marker drawing out a new selection before the steps
        QStringList expected;
        bool stillSelected;
    } cases[] = {
        {"a drag", {Press, Drag, Release}, true, false, {"objectAtPoint", "start", "end"}, true},
        {"a click on the marker", {Press, Release}, true, false, {"objectAtPoint", "start", "end", "click"}, true},
        {"Escape in the middle of a drag", {Press, Drag, Escape, Drag, Release}, true, false,
         {"objectAtPoint", "start", "end", "unselect", "key \x1b nothing"}, false},
        {"Delete in the middle of a drag", {Press, Drag, Delete, Drag, Release}, true, false,
         {"objectAtPoint", "start", "end", "unselect", "key \x7f nothing"}, false},
        {"a refused Delete in the middle of a drag", {Press, Drag, Delete, Drag, Release}, false, false,
         {"objectAtPoint", "start", "key \x7f", "end"}, true},
        {"the marker swapped during the press", {Press, SwapMarker, Drag, Release}, true, false,
         {"objectAtPoint", "start", "end"}, true},
        // The release reaches the armed marker, but no bracket was opened, so none is closed.
        {"a press on a tool button", {ToolPress, ToolRelease}, true, true, {}, true},
    };
    for (const Case& k : cases) {
        TestCanvas& c = makeDocumentCanvas();
        auto group = CAButtonGroup::make();
        QImage icon(21, 21, QImage::Format_ARGB32);
        icon.fill(Qt::white);
        group->addButtonWithImage(icon);
        c.setButtonGroup(group);
        Point tool(-1, -1);
        for (double y = 849; y > 700 && tool.x < 0; y -= 1)
            if (dynamic_cast<CAButton*>(c.layerAt(Point(12, y))))
                tool = Point(12, y);
        ASSERT_GE(tool.x, 0);

        delegate.deletes = k.deleteAnswer;
        if (k.armed) {
            c.setSelectionObject(&object);
            object.marker->setTrackingMode(SelectionMarker::trackingModeSelecting);
        }
        log.clear();
        const size_t cursors = appkit::CursorStack::shared().depth();
        Point pointer = kInside;
        for (Step step : k.steps) {
            switch (step) {
            case Press: QTest::mousePress(&c, Qt::LeftButton, {}, at(pointer)); break;
            case Drag:
                pointer = Point(pointer.x + 20, pointer.y - 10);
                QTest::mouseMove(&c, at(pointer));
                break;
            case Release: QTest::mouseRelease(&c, Qt::LeftButton, {}, at(pointer)); break;
            case Escape: QTest::keyClick(&c, Qt::Key_Escape); break;
            case Delete: QTest::keyClick(&c, Qt::Key_Backspace); break;
            case ToolPress: QTest::mousePress(&c, Qt::LeftButton, {}, at(tool)); break;
            case ToolRelease: QTest::mouseRelease(&c, Qt::LeftButton, {}, at(tool)); break;
            case SwapMarker:
                object.marker = c.cropMarkerForView(SelectionMarkerKind::Rect);
                object.rect()->setSelectionObject(&object);
                c.setSelectionMarker(object.marker.get());
                break;
            }
        }
        EXPECT_EQ(line(log), line(k.expected)) << k.what;
        // The cursor a drag pushed is back, also when the drag got no release.
        EXPECT_EQ(appkit::CursorStack::shared().depth(), cursors) << k.what;
        EXPECT_EQ(c.selectionObject() == &object, k.stillSelected) << k.what;
        EXPECT_EQ(object.marker->trackingMode(), SelectionMarker::trackingModeNone) << k.what;
        c.setSelectionObject(nullptr);
        object.marker.reset();
    }
}

TEST_F(CAImageCanvasInputTest, ASecondPressGoesToTheMarkerThenToTheDelegateAsADoubleClick)
{
    TestCanvas& c = makeDocumentCanvas();
    sendMouse(c, QEvent::MouseButtonPress, at(kInside));
    sendMouse(c, QEvent::MouseButtonRelease, at(kInside));
    sendMouse(c, QEvent::MouseButtonDblClick, at(kInside));
    // The first press selects and tracks; the second finds the marker keeping nothing (the press is
    // inside, not on a handle) so the delegate is asked again, then the double click follows.
    EXPECT_EQ(line(log), line({"objectAtPoint", "start", "end", "click", "objectAtPoint", "start", "doubleClick"}));
    sendMouse(c, QEvent::MouseButtonRelease, at(kInside));
    EXPECT_EQ(line(log.mid(7)), line({"end", "click"}));

    // A release one point from the press is no click.
    log.clear();
    QTest::mousePress(&c, Qt::LeftButton, {}, at(kInside));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at(Point(kInside.x + 1, kInside.y)));
    EXPECT_FALSE(log.contains(QStringLiteral("click")));
}

TEST_F(CAImageCanvasInputTest, ARightPressSelectsWhatIsUnderThePointerButAMissKeepsTheSelection)
{
    TestCanvas& c = makeDocumentCanvas();
    object.menu = QStringLiteral("Object menu");
    QTest::mousePress(&c, Qt::RightButton, {}, at(Point(800, 700)));
    EXPECT_EQ(c.selectionObject(), &object);
    EXPECT_TRUE(object.marker->selectionHasFocus());
    // The menu shown is the object's.
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->actions().size(), 1);
    EXPECT_TRUE(shown->actions().front()->text().contains(QStringLiteral("Object menu")));
    shown->close();
    QTest::mouseRelease(&c, Qt::RightButton, {}, at(Point(800, 700)));
    // No bracket: a right press does not drag the marker.
    EXPECT_FALSE(log.contains(QStringLiteral("start")));

    // Nothing under the pointer: the selection and its menu stay.
    delegate.under = nullptr;
    log.clear();
    QTest::mousePress(&c, Qt::RightButton, {}, at(Point(900, 100)));
    EXPECT_EQ(log, QStringList({"objectAtPoint"}));
    EXPECT_EQ(c.selectionObject(), &object);
    shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->actions().front()->text().contains(QStringLiteral("Object menu")));
    shown->close();
    QTest::mouseRelease(&c, Qt::RightButton, {}, at(Point(900, 100)));

    // A right press the marker keeps (it is drawing out a selection) does not ask the delegate.
    object.marker->setTrackingMode(SelectionMarker::trackingModeSelecting);
    log.clear();
    QTest::mousePress(&c, Qt::RightButton, {}, at(Point(900, 100)));
    EXPECT_TRUE(log.isEmpty());
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    object.marker->setTrackingMode(SelectionMarker::trackingModeNone);
}

TEST_F(CAImageCanvasInputTest, TheContextMenuCascade)
{
    TestCanvas& c = makeDocumentCanvas();
    // A second object shown as a pin at its centre, view (400, 425) on the first object's frame.
    TrackedObject pinned;
    pinned.log = &log;
    pinned.selectionMarkerWithView(c);
    pinned.marker->setSelectedRect(pinned.frame);
    c.addSelectionPin(pinned.rect());
    object.frame = Rect(2400, 400, 800, 800);
    c.setSelectionObject(&object);

    struct Case {
        const char* what;
        std::optional<QString> pinMenu, objectMenu, forSelected, forEvent;
        Point where;
        int button;
        QString expected;  // the first item's title; "-" no menu at all
    } cases[] = {
        {"the pin's menu first", "pin", "object", "selected", "event", Point(400, 425), 1, "pin"},
        {"a pin without a menu: the object's", std::nullopt, "object", "selected", "event", Point(400, 425), 1, "object"},
        {"off the pin: the object's", "pin", "object", "selected", "event", Point(900, 700), 1, "object"},
        {"the delegate's for the selection", "pin", std::nullopt, "selected", "event", Point(900, 700), 1, "selected"},
        {"the delegate's for the event", "pin", std::nullopt, std::nullopt, "event", Point(900, 700), 2, "event"},
        {"the canvas menu last", "pin", std::nullopt, std::nullopt, std::nullopt, Point(900, 700), 1, "Background"},
        {"the primary button: always the canvas menu", "pin", "object", "selected", "event", Point(400, 425), 0,
         "Background"},
    };
    for (const Case& k : cases) {
        pinned.pinMenu = k.pinMenu;
        object.menu = k.objectMenu;
        delegate.menuForSelected = k.forSelected;
        delegate.menuForEvent = k.forEvent;
        InputEvent event = InputEvent::mouse(k.button ? InputEvent::Type::RightMouseDown : InputEvent::Type::LeftMouseDown,
                                             Point(k.where.x, k.where.y), k.button ? 0 : appkit::kCommandKeyMask);
        event.buttonNumber = k.button;
        const CanvasContextMenu menu = c.menuForEvent(event);
        ASSERT_TRUE(menu.menu.has_value()) << k.what;
        EXPECT_EQ(menu.menu->items.front().title, k.expected) << k.what;
    }
    // The selected object's answer is used as it comes back: an empty answer is no menu at all.
    struct NoMenuObject : TrackedObject {
        std::optional<CanvasContextMenu> imageViewMenuForEvent(IFCanvasView&, const InputEvent&) override
        {
            return CanvasContextMenu{};
        }
    } silent;
    silent.log = &log;
    c.setSelectionObject(&silent);
    InputEvent right = InputEvent::mouse(InputEvent::Type::RightMouseDown, Point(900, 700));
    right.buttonNumber = 1;
    EXPECT_FALSE(c.menuForEvent(right).menu.has_value());
    c.setSelectionObject(nullptr);
    c.removeSelectionPins();

    // The canvas menu made afresh: the view's own items, then the delegate's, once however often.
    delegate.canvasMenuAddition = QStringLiteral("Extended Options");
    c.updateCanvasMenu();
    c.updateCanvasMenu();
    const CanvasContextMenu own = c.menuForEvent(InputEvent::mouse(InputEvent::Type::LeftMouseDown, Point(900, 700)));
    ASSERT_TRUE(own.menu.has_value());
    ASSERT_EQ(own.menu->items.size(), 2u);
    EXPECT_EQ(own.menu->items[0].title, QStringLiteral("Background"));
    EXPECT_EQ(own.menu->items[1].title, QStringLiteral("Extended Options"));
    // Its items are the delegate's to validate and perform; the view's own stay the view's.
    std::unique_ptr<QMenu> shown(appkit::MenuBuilder::makeMenu(*own.menu, nullptr, *own.target));
    Q_EMIT shown->aboutToShow();
    const QList<QAction*> actions = shown->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[1]->isChecked());
    log.clear();
    actions[1]->trigger();
    EXPECT_EQ(log, QStringList({"perform extendedOptionsAction:"}));
    const QList<QAction*> shades = actions[0]->menu()->actions();
    ASSERT_EQ(shades.size(), 5);
    shades[4]->trigger();
    EXPECT_EQ(c.backgroundShade(), 4);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(CAImageCanvasInputTest, PinchesZoomBetweenTheFitAndFullSizeUnlessAMarkerTakesThem)
{
    TestCanvas& c = makeDocumentCanvas();  // fit 0.25, minimum 0.125
    struct Case {
        double zoom;
        double magnification;
        double expected;
    } cases[] = {
        {0.5, -0.3, 0.2},    // out from above the fit: may land below it
        {0.25, -0.1, 0.25},  // at the fit: no further out
        {0.2, -0.05, 0.2},   // below the fit: no further out
        {0.3, -0.2, 0.3},    // below the minimum: refused
        {0.9, 0.3, 1.0},     // in: capped at 100 %
        {1.0, 0.1, 1.0},     // at 100 %: no further in
        {0.2, 0.1, 0.3},
    };
    for (const auto& k : cases) {
        c.setZoomScale(k.zoom);
        ASSERT_DOUBLE_EQ(c.zoomScale(), k.zoom);
        sendGesture(c, Qt::ZoomNativeGesture, k.magnification);
        EXPECT_NEAR(c.zoomScale(), k.expected, 1e-12) << k.zoom << " " << k.magnification;
    }
    // With a marker the pinch is the marker's: the zoom stays.
    c.setZoomScale(0.5);
    c.setSelectionObject(&object);
    sendGesture(c, Qt::ZoomNativeGesture, -0.3);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.5);
}

TEST_F(CAImageCanvasInputTest, RotationsTurnTheMarkerAndTheObjectReadsItBack)
{
    TestCanvas& c = makeDocumentCanvas();
    // Without a marker nothing happens.
    sendGesture(c, Qt::RotateNativeGesture, 10);
    EXPECT_DOUBLE_EQ(c.zoomScale(), 0.25);
    EXPECT_EQ(object.changes, 0);

    c.setSelectionObject(&object);
    object.rect()->setSelectedRect(object.frame);
    // Qt turns clockwise for positive values, and the marker turns three times the gesture.
    sendGesture(c, Qt::RotateNativeGesture, 10);
    EXPECT_DOUBLE_EQ(object.rect()->angle(), 30);
    EXPECT_EQ(object.changes, 1);
    // A marker that is not continuous is turned but not read back.
    object.marker->setContinuous(false);
    sendGesture(c, Qt::RotateNativeGesture, -5);
    EXPECT_DOUBLE_EQ(object.rect()->angle(), 15);
    EXPECT_EQ(object.changes, 1);
}

TEST_F(CAImageCanvasInputTest, ModifierChangesReachTheMarkerAndRedrawTheDocument)
{
    TestCanvas& c = makeDocumentCanvas();
    c.imageLayer().displayIfNeeded();
    const int draws = delegate.draws;
    // Without a marker the document is not drawn again.
    QTest::keyPress(&c, Qt::Key_Shift);
    QTest::keyRelease(&c, Qt::Key_Shift);
    c.imageLayer().displayIfNeeded();
    EXPECT_EQ(delegate.draws, draws);

    c.setSelectionObject(&object);
    c.imageLayer().displayIfNeeded();
    QTest::keyPress(&c, Qt::Key_Shift);
    EXPECT_TRUE(object.rect()->integralAngle());
    c.imageLayer().displayIfNeeded();
    EXPECT_EQ(delegate.draws, draws + 1);
    QTest::keyRelease(&c, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(object.rect()->integralAngle());
    // A modifier alone is no key for the delegate.
    EXPECT_TRUE(log.filter(QStringLiteral("key")).isEmpty());
}

TEST_F(CAImageCanvasInputTest, HoldingTheSpaceBarPansOnceAndItsRepeatsReachNobody)
{
    TestCanvas& c = makeDocumentCanvas();
    c.setSelectionObject(&object);
    c.setZoomScale(0.5);
    const size_t cursors = appkit::CursorStack::shared().depth();
    QTest::keyPress(&c, Qt::Key_Space);
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::simulateEvent(&c, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
    EXPECT_TRUE(c.isMoving());
    EXPECT_EQ(appkit::CursorStack::shared().depth(), cursors + 1);
    // Only the first key-down went on, to the delegate (the marker does not use the space bar).
    EXPECT_EQ(log, QStringList({"key  "}));
    QTest::keyRelease(&c, Qt::Key_Space);
    EXPECT_FALSE(c.isMoving());
    EXPECT_EQ(appkit::CursorStack::shared().depth(), cursors);
}

}  // namespace

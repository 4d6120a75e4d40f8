#pragma once
// View animations: frames of widgets and fades of windows run together over one duration with a
// timing curve. A blocking animation returns from startAnimation when it has finished (the event
// loop turns meanwhile, without user input); a non-blocking one returns at once and calls its
// didEnd at the end. A fade-in shows the window first; a fade-out hides it at the end.
//
// Tests switch on instant mode: end values and didEnd at once, so nothing waits on real time.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QEventLoop;
class QVariantAnimation;

namespace appkit {

class ViewAnimation : public QObject {
    Q_OBJECT
public:
    enum class Curve { Linear, EaseIn, EaseOut, EaseInOut };
    enum class Effect { None, FadeIn, FadeOut };
    struct Entry {
        QPointer<QWidget> target;
        // Qt geometry; a missing start frame is the target's frame when the animation starts.
        std::optional<QRect> startFrame;
        std::optional<QRect> endFrame;
        Effect effect = Effect::None;
    };

    explicit ViewAnimation(std::vector<Entry> entries, QObject* parent = nullptr);
    ~ViewAnimation() override;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    Curve curve() const { return m_curve; }
    void setCurve(Curve curve) { m_curve = curve; }
    bool isBlocking() const { return m_blocking; }
    void setBlocking(bool blocking) { m_blocking = blocking; }
    // Called once when the animation has run to its end (not when it is stopped).
    void setDidEnd(std::function<void()> didEnd) { m_didEnd = std::move(didEnd); }
    const std::vector<Entry>& entries() const { return m_entries; }

    void startAnimation();
    // Leaves every target where it is now; didEnd is not called.
    void stopAnimation();
    bool isAnimating() const { return m_animating; }

    static void setInstantAnimations(bool instant);
    static bool instantAnimations();
    // The duration of the animation started last in the process (what a control chose).
    static double lastStartedDuration();

private:
    void applyProgress(double t);
    void finish();

    std::vector<Entry> m_entries;
    std::vector<QRect> m_startFrames;
    double m_duration = 0.5;
    Curve m_curve = Curve::EaseInOut;
    bool m_blocking = true;
    bool m_animating = false;
    std::function<void()> m_didEnd;
    QVariantAnimation* m_animation = nullptr;
    QEventLoop* m_loop = nullptr;
};

}  // namespace appkit

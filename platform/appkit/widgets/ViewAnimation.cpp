/*
 * Moves widgets and fades windows by feeding one progress value from 0 to 1 to a list of entries.
 * startAnimation records the start frames, then either jumps to the end or lets a
 * QVariantAnimation drive applyProgress; both ways close with finish, which hides faded-out
 * windows and calls didEnd. stopAnimation skips that ending.
 */
#include "appkit/widgets/ViewAnimation.h"

#include <QEventLoop>
#include <QVariantAnimation>

#include <atomic>
#include <cmath>

namespace appkit {

namespace {

std::atomic<bool> g_instant{false};
std::atomic<double> g_lastDuration{0};

// At half the time, EaseIn has covered 0.25 of the way, EaseOut 0.75, and Linear and EaseInOut
// 0.5.
QEasingCurve easingFor(ViewAnimation::Curve curve)
{
    switch (curve) {
    case ViewAnimation::Curve::Linear:
        return QEasingCurve::Linear;
    case ViewAnimation::Curve::EaseIn:
        return QEasingCurve::InQuad;
    case ViewAnimation::Curve::EaseOut:
        return QEasingCurve::OutQuad;
    case ViewAnimation::Curve::EaseInOut:
        break;
    }
    return QEasingCurve::InOutQuad;
}

// Rounds to the nearest pixel: from 10 to 21 at 0.5 gives 15.5, so 16.
int mix(int from, int to, double t)
{
    return int(std::lround(from + (to - from) * t));
}

}  // namespace

ViewAnimation::ViewAnimation(std::vector<Entry> entries, QObject* parent)
    : QObject(parent), m_entries(std::move(entries))
{
}

ViewAnimation::~ViewAnimation()
{
    if (m_animation)
        m_animation->stop();
}

void ViewAnimation::setInstantAnimations(bool instant)
{
    g_instant.store(instant);
}

bool ViewAnimation::instantAnimations()
{
    return g_instant.load();
}

double ViewAnimation::lastStartedDuration()
{
    return g_lastDuration.load();
}

void ViewAnimation::startAnimation()
{
    if (m_animating)
        return;
    // Stored before the instant-mode check, so tests can read the chosen duration although no time
    // passes.
    g_lastDuration.store(m_duration);
    m_startFrames.clear();
    for (const Entry& entry : m_entries) {
        QWidget* target = entry.target.data();
        // A vanished target still gets an empty rectangle, because applyProgress uses the same
        // index for m_startFrames and m_entries.
        m_startFrames.push_back(entry.startFrame.value_or(target ? target->geometry() : QRect()));
        if (target && entry.effect == Effect::FadeIn) {
            // Opacity drops to 0 before show, or the window would flash up fully opaque.
            target->setWindowOpacity(0);
            target->show();
        }
    }
    m_animating = true;
    if (instantAnimations() || m_duration <= 0) {
        applyProgress(1);
        finish();
        return;
    }
    applyProgress(0);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(std::lround(m_duration * 1000)));
    m_animation->setEasingCurve(easingFor(m_curve));
    // The value already has the easing curve applied, so applyProgress can interpolate linearly.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { applyProgress(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        applyProgress(1);
        // The animation is still emitting its signal here, so it is deleted later rather than at
        // once.
        m_animation->deleteLater();
        m_animation = nullptr;
        // quit only marks the loop to end; finish still runs first, so didEnd is called before a
        // blocking startAnimation returns.
        if (m_loop)
            m_loop->quit();
        finish();
    });
    m_animation->start();
    if (m_blocking) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }
}

void ViewAnimation::stopAnimation()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_animation) {
        // Disconnecting before the stop keeps any late signal from reaching applyProgress or
        // finish.
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    if (m_loop)
        m_loop->quit();
}

void ViewAnimation::applyProgress(double t)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        QWidget* target = m_entries[i].target.data();
        if (!target)
            continue;
        if (m_entries[i].endFrame) {
            const QRect& from = m_startFrames[i];
            const QRect& to = *m_entries[i].endFrame;
            target->setGeometry(mix(from.x(), to.x(), t), mix(from.y(), to.y(), t), mix(from.width(), to.width(), t),
                                mix(from.height(), to.height(), t));
        }
        if (m_entries[i].effect == Effect::FadeIn)
            target->setWindowOpacity(t);
        else if (m_entries[i].effect == Effect::FadeOut)
            target->setWindowOpacity(1 - t);
    }
}

void ViewAnimation::finish()
{
    // Cleared before didEnd runs, so the callback may start the animation again.
    m_animating = false;
    for (const Entry& entry : m_entries) {
        if (entry.target && entry.effect == Effect::FadeOut)
            entry.target->hide();
    }
    if (m_didEnd) {
        // The copy keeps the running function alive if the callback replaces m_didEnd.
        const std::function<void()> didEnd = m_didEnd;
        didEnd();
    }
}

}  // namespace appkit

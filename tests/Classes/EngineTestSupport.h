/*
 * Replaces what surrounds an engine under test: its children, the image record, preferences, time,
 * and the receivers of log lines and notifications. The factory is the way in: it hands out fakes
 * that answer from plain public fields, which a test sets beforehand or reads afterwards. Counters
 * and lists among those fields show how often, or with which values, a call arrived. The scoped
 * helpers install themselves in shared services when constructed and withdraw when destroyed, so
 * they have to be alive for as long as the code that relies on them runs.
 */
#pragma once
// Stand-in children for the framing engine's tests: each keeps the dictionary it was given, so
// the tests see exactly what the engine hands its children and writes back.
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "IFEngineChildFactory.h"
#include "IFExportImageRecord.h"
#include "IFPreferencesSource.h"
#include "foundation/Log.h"
#include "foundation/ManualClock.h"
#include "foundation/NotificationCenter.h"

namespace enginetest {

// A band of fixed insets (none by default) that records what the engine tells it.
struct FakeBorder : IFEngineBorder {
    // Not empty at the start, so an untouched border can be told from one that was given an empty
    // dictionary.
    QVariantMap stored{{QStringLiteral("FakeBorder"), QStringLiteral("default")}};
    bool draws = true;
    bool transparent = false;
    bool outside = false;
    double left = 0, right = 0, bottom = 0, top = 0;
    foundation::Rect frame;
    // Counts every setFrameRect() call, including one that passes the same rectangle again.
    int layouts = 0;
    bool liveUpdate = false;
    int effectsDirtied = 0;
    QVariantMap attributes() const override { return stored; }
    void setAttributes(const QVariantMap& a) override { stored = a; }
    void setFrameRect(const foundation::Rect& r) override
    {
        frame = r;
        ++layouts;
    }
    const foundation::Rect& frameRect() const override { return frame; }
    // A border that does not draw takes no room, so the whole frame is returned. Otherwise the
    // insets are cut off, with y measured from the bottom: a 100 x 80 frame at 0,0 with left and
    // right 10, bottom 15 and top 5 gives 80 x 60 at 10,15. The insets have to fit in the frame,
    // as the size is not limited at zero.
    foundation::Rect internalFrameRect() override
    {
        if (!draws)
            return frame;
        return {frame.origin.x + left, frame.origin.y + bottom, frame.size.width - left - right,
                frame.size.height - bottom - top};
    }
    foundation::Rect internalBoundingFrameRect() override { return internalFrameRect(); }
    bool drawBorder() const override { return draws; }
    bool isBorderTransparent() const override { return transparent; }
    // An opaque border counts as outside whatever the flag says, so the flag matters only once
    // transparent is set. A new FakeBorder therefore reports true.
    bool isBorderOutside() const override { return outside || !transparent; }
    // Taken from the left inset alone, which matters when a test sets uneven insets.
    double borderEffectiveThickness() const override { return draws ? left : 0; }
    double borderEffectiveBottom() override { return draws ? bottom : 0; }
    double borderTotalWidth() const override { return draws ? left + right : 0; }
    double borderTotalHeight() override { return draws ? bottom + top : 0; }
    void setInLiveUpdate(bool on) override { liveUpdate = on; }
    // Counts only the calls that mark the image dirty; a call with false leaves no trace.
    void setEffectsImageDirty(bool dirty) override { effectsDirtied += dirty ? 1 : 0; }
};

// Draws its text unless its property list says "DrawText" NO.
struct FakeTextObject : IFEngineTextObject {
    QVariantMap stored;
    int originUpdates = 0;
    QVariantMap attributes() const override { return stored; }
    void setAttributes(const QVariantMap& a) override { stored = a; }
    bool drawText() const override { return stored.value(QStringLiteral("DrawText"), true).toBool(); }
    void updateOrigin() override { ++originUpdates; }
};

struct FakeWatermark : IFEngineWatermark {
    QVariantMap stored;
    // Filled by makeLegacyWatermark() and empty after makeWatermark(), so it shows which way the
    // watermark was made.
    std::optional<IFLegacyWatermarkSettings> legacy;
    QVariantMap attributes() const override { return stored; }
    void setAttributes(const QVariantMap& a) override { stored = a; }
    void updateLayerOrigin() override {}
    void updateTextBoxOrigin() override {}
};

// Enabled by its dictionary's "Enabled".
struct FakeEffect : IFEnginePhotoEffect {
    QVariantMap stored;
    bool enabled = false;
    QVariantMap attributes() const override { return stored; }
    // The flag is taken from the dictionary at this moment, and a missing key turns the effect
    // off. A later setEnabled() changes the flag alone, so attributes() still returns the
    // dictionary as it was given.
    void setAttributes(const QVariantMap& a) override
    {
        stored = a;
        enabled = a.value(QStringLiteral("Enabled")).toBool();
    }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
};

struct FakeLayerStack : IFEngineLayerStack {
    QVariantMap stored{{QStringLiteral("LayerStack"), QVariantList()}};
    int removals = 0;
    // One entry for each setLayerAttributes() call, in call order.
    std::vector<bool> keepFlags;
    bool visible = false;
    QVariantMap layerAttributes() const override { return stored; }
    void setLayerAttributes(const QVariantMap& a, bool keepLayers) override
    {
        stored = a;
        keepFlags.push_back(keepLayers);
    }
    // Puts the dictionary back to its initial form. The number reported by layerCount() is a
    // separate field and stays as the test set it.
    void removeAllLayers() override
    {
        ++removals;
        stored = {{QStringLiteral("LayerStack"), QVariantList()}};
    }
    bool isVisible() const override { return visible; }
    int layerCount() const override { return layers; }
    void setColorSpace(const gfx::ColorSpace&) override {}
    foundation::Size contentSize() const override { return size; }
    void setUseSoftwareRenderer(bool on) override { softwareRenderer = on; }
    // Nothing is rendered: the scale asked for is noted, and the test's own composite comes back
    // whatever the scale.
    gfx::Image CGImageCopyWithScale(float scale) override
    {
        renderedScales.push_back(scale);
        return composite;
    }
    void clearCaches() override { ++cacheClears; }
    int layers = 0;
    foundation::Size size;
    gfx::Image composite;
    bool softwareRenderer = false;
    std::vector<float> renderedScales;
    int cacheClears = 0;
};

// The caller owns each new child and the factory keeps no pointer to it, so a test has to reach
// the fakes through the engine.
class FakeChildFactory : public IFEngineChildFactory {
public:
    std::unique_ptr<IFEngineBorder> makeBorder(VorudOdaziv&) const override { return std::make_unique<FakeBorder>(); }
    std::unique_ptr<IFEngineTextObject> makeTextObject(const QVariantMap& propertyList, VorudOdaziv&) const override
    {
        auto text = std::make_unique<FakeTextObject>();
        text->setAttributes(propertyList);
        return text;
    }
    std::unique_ptr<IFEngineWatermark> makeWatermark(VorudOdaziv&, const QVariantMap& attributes) const override
    {
        auto watermark = std::make_unique<FakeWatermark>();
        watermark->setAttributes(attributes);
        return watermark;
    }
    std::unique_ptr<IFEngineWatermark> makeLegacyWatermark(VorudOdaziv&,
                                                           const IFLegacyWatermarkSettings& settings) const override
    {
        auto watermark = std::make_unique<FakeWatermark>();
        watermark->legacy = settings;
        return watermark;
    }
    // The kind is ignored; an effect starts disabled with an empty dictionary.
    std::unique_ptr<IFEnginePhotoEffect> makeEffect(VorudOdaziv&, IFEnginePhotoEffect::Kind) const override
    {
        return std::make_unique<FakeEffect>();
    }
    std::unique_ptr<IFEngineLayerStack> makeLayerStack(VorudOdaziv&) const override
    {
        return std::make_unique<FakeLayerStack>();
    }
};

struct FakeRecord : IFExportImageRecord {
    qint64 program = 0;
    explicit FakeRecord(qint64 p) : program(p) {}
    qint64 hostProgram() const override { return program; }
    QString versionName() const override { return QStringLiteral("Version"); }
    QVariantMap imageProperties() const override { return {}; }
};

// A missing key reads as false or 0, so keyExists() is the only way to tell it from a stored false
// or 0.
struct FakePreferences : IFPreferencesSource {
    QVariantMap values;
    bool keyExists(const QString& key) const override { return values.contains(key); }
    bool boolForKey(const QString& key) const override { return values.value(key).toBool(); }
    qint64 integerForKey(const QString& key) const override { return values.value(key).toLongLong(); }
};

// Installs a clock and timer service that move only when told to, for engines made while alive.
class ScopedManualTime {
public:
    // One object serves as both clock and timer service, so the time and the timers cannot drift
    // apart.
    ScopedManualTime()
    {
        foundation::Clock::setShared(&clock);
        foundation::TimerService::setShared(&clock);
    }
    ~ScopedManualTime()
    {
        // Runs before the clock member is destroyed, so the shared services are not left pointing
        // at a dead object.
        foundation::Clock::setShared(nullptr);
        foundation::TimerService::setShared(nullptr);
    }
    foundation::ManualClock clock;
};

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        // Old lines are dropped here and not in the destructor, so they can still be read after
        // the capture has ended.
        lines().clear();
        foundation::setLogSink([](const QString& line) { lines().append(line); });
    }
    ~LogCapture() { foundation::setLogSink(nullptr); }
    // One list shared by all captures, so a second one made while the first is alive would empty
    // it.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
    // Lines compare without the line end the message texts carry.
    static QStringList trimmed()
    {
        QStringList out;
        for (const QString& line : lines())
            out.append(line.trimmed());
        return out;
    }
    // Compares with whole trimmed lines, whereas matches() also accepts a pattern found within a
    // line.
    static bool contains(const QString& text) { return trimmed().contains(text); }
    static bool matches(const QString& pattern) { return !trimmed().filter(QRegularExpression(pattern)).isEmpty(); }
};

// Records the names of the notifications posted with one object, in order.
class NotificationLog {
public:
    explicit NotificationLog(const void* object)
    {
        // The empty name leaves the object as the only filter. The callback holds this log's
        // address, so the log must stay where it was made.
        m_token = foundation::NotificationCenter::defaultCenter().addObserver(
            QString(), object, [this](const foundation::Notification& n) { names.append(n.name); });
    }
    // Without this the centre would go on calling into a destroyed log.
    ~NotificationLog() { foundation::NotificationCenter::defaultCenter().removeObserver(m_token); }
    QStringList names;

private:
    quint64 m_token = 0;
};

}  // namespace enginetest

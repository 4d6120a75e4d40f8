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
#include "foundation/NotificationCenter.h"

namespace enginetest {

struct FakeBorder : IFEngineBorder {
    QVariantMap stored{{QStringLiteral("FakeBorder"), QStringLiteral("default")}};
    QVariantMap attributes() const override { return stored; }
    void setAttributes(const QVariantMap& a) override { stored = a; }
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
    std::vector<bool> keepFlags;
    bool visible = false;
    QVariantMap layerAttributes() const override { return stored; }
    void setLayerAttributes(const QVariantMap& a, bool keepLayers) override
    {
        stored = a;
        keepFlags.push_back(keepLayers);
    }
    void removeAllLayers() override
    {
        ++removals;
        stored = {{QStringLiteral("LayerStack"), QVariantList()}};
    }
    bool isVisible() const override { return visible; }
    void setColorSpace(const gfx::ColorSpace&) override {}
};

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

struct FakePreferences : IFPreferencesSource {
    QVariantMap values;
    bool keyExists(const QString& key) const override { return values.contains(key); }
    bool boolForKey(const QString& key) const override { return values.value(key).toBool(); }
    qint64 integerForKey(const QString& key) const override { return values.value(key).toLongLong(); }
};

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        foundation::setLogSink([](const QString& line) { lines().append(line); });
    }
    ~LogCapture() { foundation::setLogSink(nullptr); }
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
    static bool contains(const QString& text) { return trimmed().contains(text); }
    static bool matches(const QString& pattern) { return !trimmed().filter(QRegularExpression(pattern)).isEmpty(); }
};

// Records the names of the notifications posted with one object, in order.
class NotificationLog {
public:
    explicit NotificationLog(const void* object)
    {
        m_token = foundation::NotificationCenter::defaultCenter().addObserver(
            QString(), object, [this](const foundation::Notification& n) { names.append(n.name); });
    }
    ~NotificationLog() { foundation::NotificationCenter::defaultCenter().removeObserver(m_token); }
    QStringList names;

private:
    quint64 m_token = 0;
};

}  // namespace enginetest

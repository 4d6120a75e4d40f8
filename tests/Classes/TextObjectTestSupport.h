#pragma once
// Stand-ins around a text object: an engine that counts redraw requests, a metadata source whose
// every answer is optional, a marker that records what it is told, and a private preference domain.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "IFTextObject.h"
#include "IFUserDefaults.h"
#include "foundation/Log.h"

namespace texttest {

struct FakeEngine : IFTextObjectEngine {
    int redraws = 0;
    qint64 dpi = 72;
    IFTextObjectImageTextDelegate* delegate = nullptr;
    std::optional<foundation::Rect> bounds;
    foundation::Rect frame, image, inside, innermostBorder;
    foundation::Size content;
    std::vector<bool> liveUpdates;
    void setNeedsDisplay() override { ++redraws; }
    foundation::Rect frameRect() const override { return frame; }
    foundation::Rect imageFrame() const override { return image; }
    foundation::Rect borderFrame() const override { return inside; }
    foundation::Rect borderFrameForBorder(quint64) const override { return innermostBorder; }
    foundation::Size contentSize() const override { return content; }
    void setInLiveUpdate(bool on) override { liveUpdates.push_back(on); }
    qint64 outputDPI() const override { return dpi; }
    IFTextObjectImageTextDelegate* imageTextDelegate() const override { return delegate; }
    std::optional<foundation::Rect> boundsRectForBorderAtIndex(quint64) const override { return bounds; }
};

// Answers only what it was given; records what it was asked.
struct FakeDelegate : IFTextObjectImageTextDelegate {
    std::optional<std::map<qint64, std::optional<text::AttributedString>>> taggedTexts;
    bool acceptsTaggedTexts = false;
    std::optional<QString> date;
    std::optional<QString> exifSummary;
    bool answersFormats = false;
    std::optional<std::map<QString, QString>> fields;
    QStringList asked;

    std::optional<std::optional<text::AttributedString>> attributedStringWithTag(qint64 tag) override
    {
        if (!taggedTexts)
            return std::nullopt;
        const auto found = taggedTexts->find(tag);
        return found == taggedTexts->end() ? std::optional<text::AttributedString>() : found->second;
    }
    bool setAttributedStringWithTag(const text::AttributedString& string, qint64 tag) override
    {
        if (!acceptsTaggedTexts)
            return false;
        if (!taggedTexts)
            taggedTexts.emplace();
        (*taggedTexts)[tag] = string;
        return true;
    }
    std::optional<QString> textStringFromEXIFField(const QString& field) override
    {
        asked << QStringLiteral("date:") + field;
        return date;
    }
    std::optional<QString> textStringFromEXIFWithFormat(const QString& format) override
    {
        if (!answersFormats)
            return std::nullopt;
        asked << QStringLiteral("format:") + format;
        return QStringLiteral("formatted ") + format;
    }
    std::optional<QString> textStringFromEXIF() override { return exifSummary; }
    std::optional<QString> textStringFromIPTCField(const QString& field) override
    {
        if (!fields)
            return std::nullopt;
        asked << QStringLiteral("field:") + field;
        const auto found = fields->find(field);
        return found == fields->end() ? QString() : found->second;
    }
};

struct MarkerLog {
    int trackingMode = 0;
    std::optional<bool> canSelect;
    std::optional<bool> drawSelectionFrame;
    std::vector<foundation::Rect> selectedRects;
    std::vector<foundation::Rect> outerBounds;
    double angle = 0;
    std::optional<bool> canResize, canMove, canRotate;
    std::optional<int> anchorHandle, anchorPosition;
    std::optional<gfx::Color> strokeColor;
    std::optional<foundation::Size> contentSize;
    std::vector<double> verticalGuides;
    int calls = 0;
};

struct FakeMarker : IFTextObjectMarker {
    explicit FakeMarker(MarkerLog& log) : log(log) {}
    MarkerLog& log;
    int trackingMode() const override { return log.trackingMode; }
    void setTrackingMode(int mode) override { ++log.calls, log.trackingMode = mode; }
    void setCanSelect(bool on) override { ++log.calls, log.canSelect = on; }
    void setSelectedRect(const foundation::Rect& r) override { ++log.calls, log.selectedRects.push_back(r); }
    foundation::Rect selectedRect() const override
    {
        return log.selectedRects.empty() ? foundation::Rect{} : log.selectedRects.back();
    }
    void setDrawSelectionFrame(bool on) override { ++log.calls, log.drawSelectionFrame = on; }
    void setOuterBoundsRect(const foundation::Rect& r) override { ++log.calls, log.outerBounds.push_back(r); }
    void setAngle(double degrees) override { ++log.calls, log.angle = degrees; }
    double angle() const override { return log.angle; }
    void setCanResize(bool on) override { log.canResize = on; }
    void setCanMove(bool on) override { log.canMove = on; }
    void setCanRotate(bool on) override { log.canRotate = on; }
    void setStrokeColor(const gfx::Color& color) override { log.strokeColor = color; }
    void setContentSize(const foundation::Size& size) override { log.contentSize = size; }
    void setAnchorHandle(int handle) override { log.anchorHandle = handle; }
    void setAnchorPosition(int handle) override { log.anchorPosition = handle; }
    void setSelectionGuides(const IFSelectionGuides& guides) override
    {
        log.verticalGuides.clear();
        for (const auto& guide : guides.verticalGuides())
            log.verticalGuides.push_back(guide->positionX());
    }
};

// Counts the refits the placement code would do.
class RefitCountingTextObject : public IFTextObject {
public:
    using IFTextObject::IFTextObject;
    int refits = 0;
    void updateFrameToFitText() override { ++refits; }
};

// A preference domain of its own for the duration of a test, and the log lines written meanwhile.
class PreferencesAndLog {
public:
    PreferencesAndLog();
    ~PreferencesAndLog();
    static QStringList& lines();
    static IFUserDefaults& defaults() { return IFUserDefaults::standardUserDefaults(); }
};

class MemoryPreferencesService : public IFPreferencesService {
public:
    QVariantMap persistentDomainForName(const QString&) override { return {}; }
    void setPersistentDomain(const QVariantMap&, const QString&) override {}
    bool synchronize() override { return true; }
};

inline QStringList& PreferencesAndLog::lines()
{
    static QStringList captured;
    return captured;
}

inline PreferencesAndLog::PreferencesAndLog()
{
    lines().clear();
    foundation::setLogSink([](const QString& line) { PreferencesAndLog::lines() << line.trimmed(); });
    defaults().setPreferencesService(std::make_unique<MemoryPreferencesService>());
    defaults().setPersistentDomainForName(QStringLiteral("org.orvelle.textobject-test"));
}

inline PreferencesAndLog::~PreferencesAndLog()
{
    defaults().setPersistentDomainForName({});
    defaults().setPreferencesService(nullptr);
    foundation::setLogSink(nullptr);
}

}  // namespace texttest

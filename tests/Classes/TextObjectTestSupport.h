#pragma once
// Stand-ins around a text object: an engine that counts redraw requests, a metadata source whose
// every answer is optional, a marker and a canvas that record what they are given, and a private
// preference domain.
#include <QString>
#include <QStringList>
#include <cmath>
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
    // The photo's visible origin and pixel size, for unit points of the photo (none: zero points).
    foundation::Rect photo;
    bool preview = false;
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
    bool isInPreviewMode() const override { return preview; }
    foundation::Point pointInPhotoForUnitPoint(const foundation::Point& u) override
    {
        if (photo.isEmpty())
            return {};
        return {std::round(photo.origin.x + photo.size.width * u.x), std::round(photo.origin.y + photo.size.height * u.y)};
    }
    foundation::Point unitPointInPhotoForPoint(const foundation::Point& p) override
    {
        if (photo.isEmpty())
            return {};
        return {(p.x - photo.origin.x) / photo.size.width, (p.y - photo.origin.y) / photo.size.height};
    }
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

// The rectangle marker a text object is given, recording the geometry it is handed; the rest of
// what the object sets is read from the marker itself.
struct FakeMarker : SelectionMarkerRect {
    FakeMarker() : SelectionMarkerRect(nullptr) {}
    std::vector<foundation::Rect> selectedRects;
    std::vector<foundation::Rect> outerBounds;
    int angleWrites = 0;

    // How often the object handed the marker geometry.
    int geometryWrites() const { return int(selectedRects.size() + outerBounds.size()) + angleWrites; }
    void setSelectedRect(const foundation::Rect& r) override
    {
        selectedRects.push_back(r);
        SelectionMarkerRect::setSelectedRect(r);
    }
    void setOuterBoundsRect(const foundation::Rect& r) override
    {
        outerBounds.push_back(r);
        SelectionMarkerRect::setOuterBoundsRect(r);
    }
    void setAngle(double degrees) override
    {
        ++angleWrites;
        SelectionMarkerRect::setAngle(degrees);
    }
    std::vector<double> verticalGuides() const
    {
        std::vector<double> positions;
        if (const auto& guides = selectionGuides())
            for (const auto& guide : guides->verticalGuides())
                positions.push_back(guide->positionX());
        return positions;
    }
};

// A canvas that makes fake rectangle markers, keeping the last one made.
struct FakeCanvas : IFCanvasView {
    int made = 0;
    FakeMarker* marker = nullptr;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        if (kind != SelectionMarkerKind::Rect)
            return nullptr;
        ++made;
        auto fresh = std::make_unique<FakeMarker>();
        marker = fresh.get();
        return fresh;
    }
    double contentScale() const override { return 1.0; }
};

// Gives the object a fake marker and answers it.
inline FakeMarker& giveMarker(IFTextObject& object)
{
    auto marker = std::make_unique<FakeMarker>();
    FakeMarker& given = *marker;
    object.setSelectionMarker(std::move(marker));
    return given;
}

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

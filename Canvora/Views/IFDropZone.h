#pragma once
// One labelled drop zone of the drop-zone overlay: its frame (set by the overlay's layout), its
// rounded outline (made when first drawn after a frame change), its highlight while the pointer is
// over it, and the user info handed to the canvas delegate with a file dropped on it.
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QPainterPath>
#include <QString>
#include <QVariant>

#include <optional>

namespace gfx {
class Context;
}

class IFDropZone {
public:
    IFDropZone(const QString& label, foundation::Size preferedSize, const gfx::Color& zoneColor, const QVariant& userInfo);

    const QString& label() const { return m_label; }
    const QVariant& userInfo() const { return m_userInfo; }
    foundation::Size preferedSize() const { return m_preferedSize; }
    const gfx::Color& zoneColor() const { return m_zoneColor; }
    const foundation::Rect& zoneFrame() const { return m_zoneFrame; }
    // Discards the cached outline.
    void setZoneFrame(const foundation::Rect& frame);
    bool highlightZone() const { return m_highlightZone; }

    // Draws the zone into a y-up context (the drawing does not use the zone colour).
    void drawWithFrame(gfx::Context& context);
    // Inside the cached outline (none before the first draw after a frame change: a miss); sets
    // the highlight to the answer.
    bool hitTestForPoint(foundation::Point point);

private:
    QString m_label;
    foundation::Size m_preferedSize;
    gfx::Color m_zoneColor;
    foundation::Rect m_zoneFrame;
    std::optional<QPainterPath> m_zonePath;
    bool m_highlightZone = false;
    QVariant m_userInfo;
};

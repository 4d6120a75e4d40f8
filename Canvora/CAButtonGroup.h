#pragma once
// A column of image buttons on a translucent panel: the buttons hang from the group's top edge,
// 25 points wide, one point apart, each 31 points high for an icon of odd pixel width and 30 for
// an even one; the panel behind them is rounded only at its lower right corner. The segment index
// of a button is its place in the list. The editor tools hand a group to the canvas button strip.
// Widget-free.
#include "CAButton.h"
#include "CAButtonSegments.h"
#include "appkit/Layer.h"

#include <memory>
#include <vector>

class CAButtonGroup : public appkit::Layer, public CAButtonSegments {
public:
    enum Orientation : unsigned { Vertical = 1 };

    CAButtonGroup();
    static std::shared_ptr<CAButtonGroup> make() { return std::make_shared<CAButtonGroup>(); }

    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;
    // The bounds, then the buttons placed again.
    void setBounds(const foundation::Rect& bounds);

    // Appends a button showing the image, named "Button<n>" (1 for the first).
    void addButtonWithImage(const QImage& image);
    // The first image of the file; nothing happens for an empty path, an unreadable file or one
    // without an image.
    void addButtonWithImagePath(const QString& path);
    // Takes the button out; the others close up, keeping to the column.
    void removeButtonAtSegment(size_t segment);
    // The per-segment operations come from CAButtonSegments.
    using appkit::Layer::setAction;
    using CAButtonSegments::setAction;
    unsigned buttonOrientation() const { return m_buttonOrientation; }

    appkit::Layer& backgroundLayer() { return *m_backgroundLayer; }
    // The panel behind n buttons in bounds b: hanging from the top edge, 31 points per button.
    static foundation::Rect panelRect(const foundation::Rect& bounds, size_t buttonCount);
    // Places every button: left edge on the group's, the first top 1 point above the group's top
    // edge, each next top 1 point above the previous button's bottom.
    void layoutButtons();

protected:
    void drawInContext(gfx::Context& context) override;

private:
    std::shared_ptr<appkit::Layer> m_backgroundLayer;
    unsigned m_buttonOrientation = Vertical;
};

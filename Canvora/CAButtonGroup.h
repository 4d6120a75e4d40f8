#pragma once
// A column of image buttons on a translucent panel: the buttons hang from the group's top edge,
// 25 points wide, one point apart, each 31 points high for an icon of odd pixel width and 30 for
// an even one; the panel behind them is rounded only at its lower right corner. The segment index
// of a button is its place in the list. The editor tools hand a group to the canvas button strip.
// Widget-free.
#include "CAButton.h"
#include "appkit/Layer.h"

#include <memory>
#include <vector>

class CAButtonGroup : public appkit::Layer {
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
    // Null when the index is not below the count; the other segment operations ignore such an
    // index (reads answer 0 or false).
    CAButton* buttonAtSegment(size_t segment) const;
    size_t count() const { return m_caButtons.size(); }
    void setHighlightState(unsigned state, size_t segment);
    unsigned highlightStateForSegment(size_t segment) const;
    void setSelected(bool selected, size_t segment);
    bool isEnabledForSegment(size_t segment) const;
    void setEnabled(bool enabled, size_t segment);
    void setButtonType(unsigned type, size_t segment);
    void setButtonAlignment(unsigned alignment, size_t segment);
    void setAction(CAButton::Action action, QObject* target, size_t segment);
    // Fades the button out or in over 1 s; a hidden button keeps its place and still takes clicks.
    void setButtonHidden(bool hidden, size_t segment);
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
    std::vector<std::shared_ptr<CAButton>> m_caButtons;
    unsigned m_buttonOrientation = Vertical;
};

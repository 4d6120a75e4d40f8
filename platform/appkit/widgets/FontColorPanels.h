#pragma once
// The shared Font and Color panels behind an interface. Both are continuous: every change the user
// makes reaches the handler at once (the colour with its alpha when alpha is shown). Showing a panel
// again replaces its handler, so the panel follows whichever control opened it last.
#include <QColor>
#include <QFont>

#include <functional>

namespace appkit {

class FontColorPanels {
public:
    using FontChanged = std::function<void(const QFont& font)>;
    using ColorChanged = std::function<void(const QColor& color)>;

    virtual ~FontColorPanels();

    virtual void showFontPanel(const QFont& font, FontChanged changed) = 0;
    virtual void closeFontPanel() = 0;
    virtual bool isFontPanelVisible() const = 0;
    virtual void showColorPanel(const QColor& color, bool showsAlpha, ColorChanged changed) = 0;
    virtual void closeColorPanel() = 0;
    virtual bool isColorPanelVisible() const = 0;

    static FontColorPanels& system();
    static FontColorPanels& shared();
    // nullptr restores system(). The panels must outlive their installation.
    static void setShared(FontColorPanels* panels);
};

}  // namespace appkit

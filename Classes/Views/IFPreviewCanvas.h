#pragma once
// The editors' preview canvas. Over the layer-hosting canvas it takes the shared Font and Color
// panels' changes, which reach whatever has the keyboard focus, and passes them on to the
// font-change delegate (the text inspector), since the canvas has no text of its own. The
// inspector sets the font of the selected text, makes itself the delegate and shows the panels
// through the canvas; it clears the delegate when it hides the Font panel.
#include "CAImageCanvas.h"
#include "IFFontChangeDelegate.h"
#include "text/Font.h"

#include <QColor>

#include <functional>
#include <optional>

class IFPreviewCanvas : public CAImageCanvas {
    Q_OBJECT
public:
    // The font manager's part of a Font panel change: the user's change applied to a font.
    using FontConversion = std::function<std::optional<text::Font>(const std::optional<text::Font>&)>;
    // Reads the Color panel's colour.
    using PanelColor = std::function<QColor()>;

    explicit IFPreviewCanvas(QWidget* parent = nullptr);
    ~IFPreviewCanvas() override;

    // Not owned; none at creation.
    IFFontChangeDelegate* fontChangeDelegate() const { return m_fontChangeDelegate; }
    void setFontChangeDelegate(IFFontChangeDelegate* delegate) { m_fontChangeDelegate = delegate; }
    // The font the Font panel's changes are applied to (a copy; none at creation).
    const std::optional<text::Font>& currentFont() const { return m_currentFont; }
    void setCurrentFont(const std::optional<text::Font>& font) { m_currentFont = font; }

    // Converts the current font and hands the result to the delegate. The current font itself is
    // not replaced, so two changes in a row (bold, then a larger size) both start from it; whoever
    // wants the next change to build on the last sets the current font again.
    void changeFont(const FontConversion& convertFont);
    // With a delegate set: reads the panel's colour and hands it on. Without one the colour is not
    // even read.
    void changeColor(const PanelColor& panelColor);
    // The canvas has no text editor in place of its own.
    bool isEditingText() const { return false; }

    // Shows the shared Font panel with the current font; each change made in it comes to
    // changeFont as what the user changed since the panel's previous font, until the panel is shown
    // for another control.
    void orderFrontFontPanel();
    // The shared Color panel, continuous, with its changes coming to changeColor.
    void orderFrontColorPanel(const QColor& color);

private:
    IFFontChangeDelegate* m_fontChangeDelegate = nullptr;
    std::optional<text::Font> m_currentFont;
};

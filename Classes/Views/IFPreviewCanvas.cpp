/*
 * Turns choices made in the shared Font and Color panels into calls on the font-change delegate.
 * Showing a panel installs a callback that leads to changeFont() or changeColor(), which pass the
 * result on. The canvas only holds the font to convert and the delegate pointer.
 */
#include "IFPreviewCanvas.h"

#include "IFFontPanelChange.h"
#include "appkit/widgets/FontColorPanels.h"

#include <QPointer>

#include <memory>

IFPreviewCanvas::IFPreviewCanvas(QWidget* parent) : CAImageCanvas(parent) {}

IFPreviewCanvas::~IFPreviewCanvas() = default;

void IFPreviewCanvas::changeFont(const FontConversion& convertFont)
{
    const std::optional<text::Font> converted = convertFont(m_currentFont);
    if (m_fontChangeDelegate)
        m_fontChangeDelegate->fontAttributesChanged(converted);
}

void IFPreviewCanvas::changeColor(const PanelColor& panelColor)
{
    if (!m_fontChangeDelegate)
        return;
    m_fontChangeDelegate->colorAttributeChanged(panelColor());
}

void IFPreviewCanvas::orderFrontFontPanel()
{
    QFont shown;
    if (m_currentFont && !m_currentFont->isNull()) {
        const text::FontFace& face = m_currentFont->face();
        shown = QFont(face.familyName);
        shown.setPointSizeF(m_currentFont->pointSize());
        shown.setBold(face.isBold());
        shown.setItalic(face.isItalic());
    }
    // Shared state, because the callback runs once per change and must remember the font of the
    // last run. From regular 12 to bold 12 and then bold 14, the second change holds only the
    // size.
    auto previous = std::make_shared<QFont>(shown);
    // The panel is shared and may call back after the canvas is gone; the guarded pointer then
    // turns the call into nothing.
    QPointer<IFPreviewCanvas> self(this);
    appkit::FontColorPanels::shared().showFontPanel(shown, [self, previous](const QFont& font) {
        const IFFontPanelChange change(*previous, font);
        *previous = font;
        if (self)
            self->changeFont([change](const std::optional<text::Font>& f) { return change.convertFont(f); });
    });
}

void IFPreviewCanvas::orderFrontColorPanel(const QColor& color)
{
    QPointer<IFPreviewCanvas> self(this);
    appkit::FontColorPanels::shared().showColorPanel(color, false, [self](const QColor& chosen) {
        if (self)
            self->changeColor([chosen] { return chosen; });
    });
}

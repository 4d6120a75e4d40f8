#pragma once
// A layer that shows one line of text from its top-left corner, in white by default, cut off at
// its bounds. Widget-free.
#include "appkit/Layer.h"
#include "gfx/Color.h"
#include "text/Font.h"

#include <QString>

class CATextLayer : public appkit::Layer {
public:
    CATextLayer();
    static std::shared_ptr<CATextLayer> make() { return std::make_shared<CATextLayer>(); }

    const QString& string() const { return m_string; }
    // An empty string shows nothing.
    void setString(const QString& string);
    const text::Font& font() const { return m_font; }
    void setFont(const text::Font& font);
    void setForegroundColor(const gfx::Color& color);

protected:
    void drawInContext(gfx::Context& context) override;

private:
    QString m_string;
    text::Font m_font;
    gfx::Color m_foregroundColor = gfx::Color::rgb(1, 1, 1);
};

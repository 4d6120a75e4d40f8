#pragma once
// Colour spaces for drawing: the device and generic spaces, the well-known RGB spaces and any
// ICC profile, each backed by a Little CMS profile that the space owns.
#include <QByteArray>
#include <QString>
#include <memory>

namespace gfx {

class ColorSpace {
public:
    enum class Model { Unknown, Gray, RGB, CMYK, Lab };

    // A null space (no profile).
    ColorSpace() = default;

    static ColorSpace deviceRGB();
    static ColorSpace genericRGB();
    static ColorSpace sRGB();
    static ColorSpace adobeRGB1998();
    static ColorSpace displayP3();
    static ColorSpace deviceGray();
    static ColorSpace genericGray();
    // The main display's space; there is no display profile to ask for, so this is sRGB.
    static ColorSpace display();
    // A space from ICC profile data; null when the data is not a usable profile.
    static ColorSpace withICCProfile(const QByteArray& data);

    bool isNull() const { return !m_d; }
    Model model() const;
    // Colour components without alpha (0 for a null space).
    int numberOfComponents() const;
    // The profile's description.
    QString name() const;
    QByteArray iccProfile() const;
    // The Little CMS profile (cmsHPROFILE), owned by the space; null for a null space.
    void* lcmsProfile() const;

    // Spaces whose pixel values mean the same colours, so converting between them changes
    // nothing: device RGB, sRGB and the display space; device and generic grey.
    bool isEquivalentTo(const ColorSpace& other) const;

    friend bool operator==(const ColorSpace& a, const ColorSpace& b);
    friend bool operator!=(const ColorSpace& a, const ColorSpace& b) { return !(a == b); }

    struct Data;

private:
    explicit ColorSpace(std::shared_ptr<const Data> d) : m_d(std::move(d)) {}
    std::shared_ptr<const Data> m_d;
};

}  // namespace gfx

#pragma once
// An output size preset: the finished image's size in a unit, its resolution, file format, quality,
// metadata flag and sizing mode. The framing engine holds one as its output size and asks it for
// the pixel size at its resolution. Its dictionary is the form stored in frame presets and preset
// lists; the colour profile and the presets' display texts other than `details` belong to the
// preset store.
#include <QString>
#include <QVariantMap>
#include <memory>

#include "IFAttributeTable.h"
#include "foundation/Geometry.h"

// The keys of a preset's dictionary (see attributeTable()).
inline constexpr char kDimensionID[] = "DimensionID";
inline constexpr char kDimensionWidth[] = "DimensionWidth";
inline constexpr char kDimensionHeight[] = "DimensionHeight";
inline constexpr char kDimensionImageFormat[] = "DimensionImageFormat";
inline constexpr char kDimensionIncludeMetadata[] = "DimensionIncludeMetadata";
inline constexpr char kDimensionUnits[] = "DimensionUnits";
inline constexpr char kDimensionDPI[] = "DimensionDPI";
inline constexpr char kDimensionEditable[] = "DimensionEditable";
inline constexpr char kDimensionFitWithin[] = "DimensionFitWithin";
inline constexpr char kDimensionUseOriginalSize[] = "DimensionUseOriginalSize";
inline constexpr char kDimensionOutputQuality[] = "DimensionOutputQuality";
inline constexpr char kDimensionSharpenLuminance[] = "DimensionSharpenLuminance";
inline constexpr char kDimensionSharpness[] = "DimensionSharpness";
inline constexpr char kDimensionLabel[] = "DimensionLabel";
inline constexpr char kDimensionColorSpaceName[] = "DimensionColorSpaceName";

class Dimension {
public:
    // IFUnitType
    enum Units : quint64 { Pixels = 0, Points = 1, Inches = 2, Centimetres = 3, Millimetres = 4 };
    static constexpr double kMaximumSide = 14400;

    // A new pixel preset of that size with a fresh identifier.
    Dimension(double width, double height);
    Dimension(double width, double height, quint64 units);
    // A preset from its own dictionary; a dictionary without an identifier gives a fresh one.
    static std::shared_ptr<Dimension> makeWithDictionary(const QVariantMap& dictionary);

    QVariantMap dictionary() const;
    static const std::vector<IFAttributeKey<Dimension>>& attributeTable();

    const QString& dimensionID() const { return m_dimensionID; }
    void assignNewDimensionID();

    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double width) { m_width = width; }
    void setHeight(double height) { m_height = height; }
    quint64 units() const { return m_units; }
    void setUnits(quint64 units) { m_units = units; }
    qint64 dpi() const { return m_dpi; }
    void setDpi(qint64 dpi) { m_dpi = dpi > 0 ? dpi : 72; }
    quint64 imageFormat() const { return m_imageFormat; }
    void setImageFormat(quint64 format) { m_imageFormat = format; }
    bool includeMetadata() const { return m_includeMetadata; }
    void setIncludeMetadata(bool v) { m_includeMetadata = v; }
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool v) { m_isEditable = v; }
    bool fitWithinDimensions() const { return m_fitWithinDimensions; }
    void setFitWithinDimensions(bool v) { m_fitWithinDimensions = v; }
    bool useOriginalSize() const { return m_useOriginalSize; }
    void setUseOriginalSize(bool v) { m_useOriginalSize = v; }
    double outputQuality() const { return m_outputQuality; }
    void setOutputQuality(double q) { m_outputQuality = q; }
    bool sharpenLuminance() const { return m_sharpenLuminance; }
    void setSharpenLuminance(bool v) { m_sharpenLuminance = v; }
    double sharpness() const { return m_sharpness; }
    void setSharpness(double v) { m_sharpness = v; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    const QString& colorSpaceName() const { return m_colorSpaceName; }
    void setColorSpaceName(const QString& name) { m_colorSpaceName = name; }

    // Pixel size at a resolution: zero for an original-size preset; millimetres and centimetres
    // converted and rounded to whole pixels, inches multiplied; each side capped at 14400.
    foundation::Size dimensionWithDPI(qint64 dpi) const;
    // Long side over short side; 1 when a side is zero.
    double aspectRatio() const;
    // The one-line description the output settings show (never the label).
    QString details() const;

    // Same content: format, size, units, fit-within, original size, quality and (present, equal)
    // colour-space names; identifiers, labels and resolution are not compared.
    bool isEqualToDimension(const Dimension& other) const;

private:
    QString m_dimensionID;
    double m_width = 0;
    double m_height = 0;
    quint64 m_units = Pixels;
    qint64 m_dpi = 72;
    quint64 m_imageFormat = 0;
    bool m_includeMetadata = true;
    bool m_isEditable = false;
    bool m_fitWithinDimensions = false;
    bool m_useOriginalSize = false;
    double m_outputQuality = 0.9;
    bool m_sharpenLuminance = false;
    double m_sharpness = 0.4;
    QString m_label;
    QString m_colorSpaceName;
};

#pragma once
// An output size preset: the finished image's size in a unit, its resolution, file format and JPEG
// quality, metadata flag, output sharpening, colour profile and sizing mode. The framing engine
// holds one as its output size and asks it for the pixel size at its resolution; the preset store
// (IFDimensionManager) keeps the user's list and builds the size menus; frame presets name a
// preset by its identifier. Its dictionary is the form of each entry of "DimensionPresets.plist".
//
// Presets are shared (std::shared_ptr) and edited in place by the size sheet's bindings, so every
// holder sees the edits: each observable key is a property with a `<key>Changed` signal.
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "CSProfile.h"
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
inline constexpr char kDimensionSharpenUnsharpMask[] = "DimensionSharpenUnsharpMask";
inline constexpr char kDimensionUnsharpMaskRadius[] = "DimensionUnsharpMaskRadius";
inline constexpr char kDimensionUnsharpMaskIntensity[] = "DimensionUnsharpMaskIntensity";
inline constexpr char kDimensionLabel[] = "DimensionLabel";
inline constexpr char kDimensionColorSpaceName[] = "DimensionColorSpaceName";
inline constexpr char kDimensionColorSpacePath[] = "DimensionColorSpacePath";

class Dimension : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY dimensionChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY dimensionChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(qint64 dpi READ dpi WRITE setDpi NOTIFY dpiChanged)
    Q_PROPERTY(quint64 imageFormat READ imageFormat WRITE setImageFormat NOTIFY imageFormatChanged)
    Q_PROPERTY(bool includeMetadata READ includeMetadata WRITE setIncludeMetadata NOTIFY includeMetadataChanged)
    Q_PROPERTY(qint64 sizeTo READ sizeTo WRITE setSizeTo NOTIFY sizeToChanged)
    Q_PROPERTY(bool isSizeEditable READ isSizeEditable NOTIFY sizeToChanged)
    Q_PROPERTY(double outputQuality READ outputQuality WRITE setOutputQuality)
    Q_PROPERTY(bool sharpenLuminance READ sharpenLuminance WRITE setSharpenLuminance NOTIFY sharpenLuminanceChanged)
    Q_PROPERTY(double sharpness READ sharpness WRITE setSharpness NOTIFY sharpnessChanged)
    Q_PROPERTY(bool sharpenUnsharpMask READ sharpenUnsharpMask WRITE setSharpenUnsharpMask NOTIFY sharpenUnsharpMaskChanged)
    Q_PROPERTY(double unsharpMaskRadius READ unsharpMaskRadius WRITE setUnsharpMaskRadius NOTIFY unsharpMaskRadiusChanged)
    Q_PROPERTY(double unsharpMaskIntensity READ unsharpMaskIntensity WRITE setUnsharpMaskIntensity NOTIFY unsharpMaskIntensityChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription)

public:
    // IFUnitType
    enum Units : quint64 { Pixels = 0, Points = 1, Inches = 2, Centimetres = 3, Millimetres = 4 };
    // Output file type codes.
    enum ImageFormat : quint64 { FormatJPEG = 0, FormatPNG = 1, FormatTIFF = 3, FormatOriginal = 10 };
    // Sizing modes (`sizeTo`).
    enum SizeTo : qint64 { SizeOriginal = 0, SizeExact = 1, SizeFitWithin = 2, SizeRatio = 3 };
    static constexpr double kMaximumSide = 14400;
    static constexpr qint64 kDefaultDPI = 72;

    // 1000 by 1000 pixels.
    Dimension();
    Dimension(double width, double height);
    // 0 by 0 pixels with a label.
    explicit Dimension(const QString& label);
    // A new preset of that size and unit with a fresh identifier and the defaults.
    Dimension(double width, double height, quint64 units);
    // A preset from its dictionary; a dictionary without an identifier gives a fresh one.
    static std::shared_ptr<Dimension> makeWithDictionary(const QVariantMap& dictionary);
    // An equal preset (same identifier) with every field copied and a profile of its own.
    std::shared_ptr<Dimension> copy() const;

    QVariantMap dictionary() const;
    static const std::vector<IFAttributeKey<Dimension>>& attributeTable();

    // Empty (with a log line) only for a preset whose identifier was taken away.
    QString dimensionID() const;
    bool hasDimensionID() const { return !m_dimensionID.isEmpty(); }
    void setDimensionID(const QString& dimensionID) { m_dimensionID = dimensionID; }
    // Replaces the identifier with a new one, drawn from a process-wide counter that any thread
    // may draw from.
    void assignNewDimensionID();

    foundation::Size dimension() const { return {m_width, m_height}; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double width);
    void setHeight(double height);
    quint64 units() const { return m_units; }
    void setUnits(quint64 units) { m_units = units; }
    qint64 dpi() const { return m_dpi; }
    // A resolution of 0 (or less) is 72.
    void setDpi(qint64 dpi);
    quint64 imageFormat() const { return m_imageFormat; }
    void setImageFormat(quint64 format);
    bool includeMetadata() const { return m_includeMetadata; }
    void setIncludeMetadata(bool include);
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    // Setting the display text sets the label.
    void setDescription(const QString& description) { setLabel(description); }
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool editable) { m_isEditable = editable; }
    bool fitWithinDimensions() const { return m_fitWithinDimensions; }
    void setFitWithinDimensions(bool fit);
    bool useOriginalSize() const { return m_useOriginalSize; }
    void setUseOriginalSize(bool original);
    qint64 sizeTo() const;
    // 0 original size, 1 exact, 2 fit within, 3 ratio at full resolution; other values change nothing.
    void setSizeTo(qint64 sizeTo);
    bool isSizeEditable() const { return !m_useOriginalSize || m_fitWithinDimensions; }
    double outputQuality() const { return m_outputQuality; }
    // Clamped to 0…1 and rounded to a multiple of 0.05.
    void setOutputQuality(double quality);
    bool sharpenLuminance() const { return m_sharpenLuminance; }
    void setSharpenLuminance(bool sharpen);
    double sharpness() const { return m_sharpness; }
    // Clamped to 0…2 and rounded to a multiple of 0.05.
    void setSharpness(double sharpness);
    bool sharpenUnsharpMask() const { return m_sharpenUnsharpMask; }
    void setSharpenUnsharpMask(bool sharpen);
    double unsharpMaskRadius() const { return m_unsharpMaskRadius; }
    // Rounded to a multiple of 0.1.
    void setUnsharpMaskRadius(double radius);
    double unsharpMaskIntensity() const { return m_unsharpMaskIntensity; }
    // Rounded to a multiple of 0.1.
    void setUnsharpMaskIntensity(double intensity);

    QString colorSpaceName() const;
    void setColorSpaceName(const QString& name);
    // The output profile; a preset without one takes the original pseudo-profile now.
    std::shared_ptr<CSProfile> colorSpaceProfile();
    // The profile as it is (null when none has been set or made).
    std::shared_ptr<CSProfile> csProfile() const;
    // Takes the profile and its colour-space name.
    void setColorSpaceProfile(std::shared_ptr<CSProfile> profile);
    // True when the output keeps the source's colour space: no name, the original pseudo-profile, or
    // a profile that yields no colour space (logged).
    bool useOriginalColorSpace() const;
    // The profile's colour space; null without a profile.
    gfx::ColorSpace CGColorSpace() const;

    // Pixel size at a resolution (72 when it is 0 or less): zero for an original-size preset; every
    // unit other than pixels converted and rounded to whole pixels; each side capped at 14400
    // (a side that is not a number too).
    foundation::Size dimensionWithDPI(double dpi) const;
    // Long side over short side; 1 when both sides are zero.
    double aspectRatio() const;
    QString imageFormatString() const;
    // The menu title: the label, or a text made from the size and sizing mode.
    QString description() const;
    // The output settings' one-line summary (never the label).
    QString details() const;

    // Same identifier.
    bool isEqual(const Dimension& other) const { return dimensionID() == other.dimensionID(); }
    // Same content: format, size, units, sizing flags, quality and (present, equal) colour-space
    // names; identifiers, labels, resolution, metadata and sharpening are not compared.
    bool isEqualToDimension(const Dimension& other) const;
    // -1, 0 or 1 for menus and lists: format "same as the input" first, then by unit, exact sizes
    // before fit-within, original size first, larger sizes, then higher quality.
    int dimensionCompare(const Dimension& other) const;

    // round(a / b) × b == a, rounding halves away from zero.
    static bool isNumberDivisibleBy(double a, double b);
    // Reduces the ratio f:v by 2, 3, 5, 7, 9 and 11; 8:5 reads 16:10.
    static bool reduceFactor(double& f, double& v);

Q_SIGNALS:
    void dimensionChanged();
    void aspectRatioChanged();
    void dpiChanged();
    void imageFormatChanged();
    void includeMetadataChanged();
    void sizeToChanged();
    void sharpenLuminanceChanged();
    void sharpnessChanged();
    void sharpenUnsharpMaskChanged();
    void unsharpMaskRadiusChanged();
    void unsharpMaskIntensityChanged();

private:
    enum class TextForm { Description, Details };
    QString sizeText(TextForm form) const;
    QString ratioText(TextForm form) const;
    void chooseProfileFromDictionary(const QVariant* name, const QVariantMap& dictionary);

    QString m_dimensionID;
    double m_width = 0;
    double m_height = 0;
    quint64 m_units = Pixels;
    qint64 m_dpi = kDefaultDPI;
    quint64 m_imageFormat = FormatJPEG;
    bool m_includeMetadata = true;
    QString m_label;
    bool m_isEditable = false;
    bool m_fitWithinDimensions = false;
    bool m_useOriginalSize = false;
    double m_outputQuality = 0.9;
    bool m_sharpenLuminance = false;
    double m_sharpness = 0.4;
    bool m_sharpenUnsharpMask = false;
    double m_unsharpMaskRadius = 2.5;
    double m_unsharpMaskIntensity = 0.5;
    // The export worker reads the profile while presets may be made on another thread.
    mutable QMutex m_profileLock;
    QString m_colorSpaceName;
    std::shared_ptr<CSProfile> m_csProfile;
};

// Menu items carry the preset as their represented object.
Q_DECLARE_METATYPE(std::shared_ptr<Dimension>)

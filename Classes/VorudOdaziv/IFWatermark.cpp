/*
 * Sends drawing, hit tests, visibility and placement to an image layer or a text object, picking
 * the part by the type at the moment of the call. Both parts may be absent, so they are tested
 * before use. Repaint and layout requests from the parts travel back through this object to the
 * engine, if there is one. Saving and loading go through one table of keys whose first row is the
 * type, because the rows of the two parts depend on it.
 */
#include "IFWatermark.h"

#include "VorudOdaziv.h"
#include "gfx/Context.h"

#include <cmath>
#include <limits>

using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;

IFWatermark::IFWatermark() = default;

IFWatermark::IFWatermark(VorudOdaziv* engine, quint64 type) : m_watermarkType(type), m_vorudOdaziv(engine)
{
    // The layer starts with the engine's content size of this moment, or an empty size without an
    // engine.
    m_watermarkLayer = std::make_unique<IFLayerWatermark>(engine ? engine->contentSize() : foundation::Size());
    // The layer is given a plain pointer to this object, which the destructor takes back before
    // the layer itself goes.
    m_watermarkLayer->setDelegate(this);
    m_watermarkTextBox = std::make_unique<IFTextObject>(engine, IFTextObject::IFTextTypeCustom);
    m_watermarkTextBox->setSizeTextToFitFrame(true);
    m_watermarkTextBox->setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
    m_watermarkTextBox->setPlaceholderString(QString::fromUtf8(kPlaceholder));
    m_watermarkTextBox->setTextBoxAnchor(1);
    m_watermarkTextBox->setTextBoxAnchorPosition(3);
    m_watermarkTextBox->setUnitOrigin(Point(1, 0));
    m_watermarkTextBox->setParent(engine);
}

// The other constructor runs first so that both parts exist when setAttributes() hands them their
// dictionaries. The type is read here and again by the first row of the table, with the same
// result.
IFWatermark::IFWatermark(VorudOdaziv* engine, const QVariantMap& attributes)
    : IFWatermark(engine, quint64(propertyvalues::readInteger(attributes, QString::fromLatin1(kWatermarkType)).value_or(0)))
{
    setAttributes(attributes);
}

IFWatermark::~IFWatermark()
{
    // The image part must not report to a watermark that is going.
    if (m_watermarkLayer)
        m_watermarkLayer->setDelegate(nullptr);
}

void IFWatermark::setParent(VorudOdaziv* engine)
{
    // The image part needs no call of its own: it reaches the engine through the delegate methods
    // below, which read this pointer each time.
    m_vorudOdaziv = engine;
    if (m_watermarkTextBox)
        m_watermarkTextBox->setParent(engine);
}

// Neither part is changed or cleared; the next draw or hit test simply picks the other one. The
// signal goes out even when the type stays the same, unlike in setAttributes().
void IFWatermark::setWatermarkType(quint64 type)
{
    m_watermarkType = type;
    Q_EMIT watermarkTypeChanged();
    setNeedsDisplay();
}

void IFWatermark::setPresetName(const QString& name)
{
    m_presetName = name;
    Q_EMIT presetNameChanged();
}

void IFWatermark::setCGImageWithContentsOfFile(const QString& path)
{
    if (m_watermarkLayer)
        m_watermarkLayer->setCGImageWithContentsOfFile(path);
}

// The watermark keeps ownership of the part, and the answer changes with the type, so a pointer
// obtained earlier may name the part that is no longer drawn.
SelectionObject* IFWatermark::selectionObject() const
{
    if (isTextWatermark())
        return m_watermarkTextBox.get();
    return m_watermarkLayer.get();
}

bool IFWatermark::containsPoint(const Point& point) const
{
    const SelectionObject* object = selectionObject();
    return object && object->containsPoint(point);
}

double IFWatermark::distanceFromPoint(const Point& point) const
{
    if (isTextWatermark())
        return m_watermarkTextBox ? m_watermarkTextBox->distanceFromPoint(point) : std::numeric_limits<double>::max();
    if (!m_watermarkLayer)
        return std::numeric_limits<double>::max();
    // Measured to the centre, not to the edge: a point 3 to the right of the centre and 4 above it
    // is 5 away, however large the image is.
    const Point centre = m_watermarkLayer->selectionFrame().center();
    return std::hypot(point.x - centre.x, point.y - centre.y);
}

// The flag is kept by each part and not by the watermark. Hiding a text watermark and then
// changing its type therefore shows or hides the image as that part was last set.
void IFWatermark::setVisible(bool visible)
{
    if (isTextWatermark()) {
        if (m_watermarkTextBox)
            m_watermarkTextBox->setDrawText(visible);
    } else if (m_watermarkLayer) {
        m_watermarkLayer->setVisible(visible);
    }
}

bool IFWatermark::isVisible() const
{
    if (isTextWatermark())
        return m_watermarkTextBox && m_watermarkTextBox->drawText();
    return m_watermarkLayer && m_watermarkLayer->isVisible();
}

// The engine calls this at the end of its band layout, when the rectangles that anchors refer to
// are up to date.
void IFWatermark::updateLayerOrigin()
{
    if (isTextWatermark()) {
        if (m_watermarkTextBox)
            m_watermarkTextBox->updateOrigin();
    } else if (m_watermarkLayer) {
        m_watermarkLayer->updateLayerOrigin();
    }
}

// Unlike updateLayerOrigin() this does not look at the type, so the text part follows changes of
// zoom and shift even while the image part is the one drawn.
void IFWatermark::updateTextBoxOrigin()
{
    if (m_watermarkTextBox)
        m_watermarkTextBox->updateOrigin();
}

void IFWatermark::drawWatermarkInContext(gfx::Context& context)
{
    if (!isTextWatermark()) {
        if (m_watermarkLayer)
            m_watermarkLayer->drawLayerInContext(context);
        return;
    }
    if (!m_watermarkTextBox)
        return;
    // At 144 dpi the text matrix becomes a scale of 2, at 72 it stays the identity. Without an
    // engine the text is drawn at 72 dpi and not as a preview.
    const double dpi = m_vorudOdaziv ? double(m_vorudOdaziv->outputDPI()) : 72.0;
    const bool preview = m_vorudOdaziv && m_vorudOdaziv->isInPreviewMode();
    // The text part scales its own type by dpi / 72 and expects the text matrix to match.
    context.saveGState();
    context.setTextMatrix(dpi == 72 ? AffineTransform() : AffineTransform::makeScale(dpi / 72.0, dpi / 72.0));
    m_watermarkTextBox->drawInContext(context, dpi, preview);
    context.restoreGState();
}

const std::vector<IFAttributeKey<IFWatermark>>& IFWatermark::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    using W = IFWatermark;
    using Written = std::optional<QVariant>;
    // The type first: it decides which part's dictionary is read.
    static const std::vector<IFAttributeKey<W>> table = {
        {kWatermarkType, Kind::Integer, [](const W& w) -> Written { return integer(qint64(w.m_watermarkType)); }, 0,
         [](W& w, const QVariant* v, const QVariantMap&) { w.m_watermarkType = quint64(v->toLongLong()); },
         IFAttributeAbsent::Fixed, qint64(ImageWatermark)},
        {kWatermarkPresetName, Kind::String,
         [](const W& w) -> Written {
             // An empty name is left out of the dictionary, and reading a dictionary without the
             // key sets the name to empty again, so the two directions agree.
             if (w.m_presetName.isEmpty())
                 return std::nullopt;
             return QVariant(w.m_presetName);
         },
         1, [](W& w, const QVariant* v, const QVariantMap&) { w.m_presetName = v->toString(); }, IFAttributeAbsent::Fixed,
         QString()},
        {kWatermarkTextAttributes, Kind::Dictionary,
         [](const W& w) -> Written {
             if (!w.isTextWatermark() || !w.m_watermarkTextBox)
                 return std::nullopt;
             return QVariant(w.m_watermarkTextBox->attributes());
         },
         2,
         [](W& w, const QVariant* v, const QVariantMap&) {
             // Relies on the type row having been read at step 0: the test sees the type of the
             // new dictionary, not the one the watermark had before.
             if (w.isTextWatermark() && w.m_watermarkTextBox)
                 w.m_watermarkTextBox->setAttributes(v->toMap());
         },
         IFAttributeAbsent::Unchanged},
        // Absent: an older dictionary keeps the image layer's keys at its own top level.
        {kWatermarkImageAttributes, Kind::Dictionary,
         [](const W& w) -> Written {
             if (w.isTextWatermark() || !w.m_watermarkLayer)
                 return std::nullopt;
             return QVariant(w.m_watermarkLayer->layerAttributes());
         },
         2,
         [](W& w, const QVariant* v, const QVariantMap& d) {
             if (!w.isTextWatermark() && w.m_watermarkLayer)
                 w.m_watermarkLayer->setLayerAttributes(v ? v->toMap() : d);
         },
         IFAttributeAbsent::Reader},
    };
    return table;
}

QVariantMap IFWatermark::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFWatermark::setAttributes(const QVariantMap& attributes)
{
    // The table writes the two members directly and sends nothing, so the old values are kept for
    // comparison and each signal is sent once, after the whole dictionary is in place, and only
    // for a real change.
    const quint64 type = m_watermarkType;
    const QString name = m_presetName;
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    if (type != m_watermarkType)
        Q_EMIT watermarkTypeChanged();
    if (name != m_presetName)
        Q_EMIT presetNameChanged();
    setNeedsDisplay();
}

std::unique_ptr<IFWatermark> IFWatermark::makeWithLegacySettings(VorudOdaziv& engine, const IFLegacyWatermarkSettings& settings)
{
    auto watermark = std::make_unique<IFWatermark>(&engine, quint64(ImageWatermark));
    IFLayerWatermark& layer = *watermark->m_watermarkLayer;
    layer.setCGImageWithContentsOfFile(settings.filename);
    // Held to the range of a 32-bit integer before narrowing: a stored 5000000000 becomes
    // 2147483647 instead of wrapping round. A setting that is absent leaves what the layer was
    // constructed with, here and in the tests below.
    if (settings.blendMode)
        layer.setBlendMode(int(std::clamp<qint64>(*settings.blendMode, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max())));
    if (settings.opacity)
        layer.setOpacity(*settings.opacity);
    if (settings.imageFitScale)
        layer.setImageFitScale(float(*settings.imageFitScale));
    if (settings.anchorBoundsIndex)
        layer.setAnchorBoundsIndex(quint64(*settings.anchorBoundsIndex));
    if (settings.anchorPosition)
        layer.setAnchorPosition(quint64(*settings.anchorPosition));
    return watermark;
}

void IFWatermark::setNeedsDisplay()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setNeedsDisplay();
}

void IFWatermark::setNeedsLayout()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setNeedsLayout();
}

// A change inside the image part asks for a repaint but not for a layout, since the bands do not
// depend on it.
bool IFWatermark::layerDidChange(IFLayer&)
{
    setNeedsDisplay();
    return true;
}

std::optional<Rect> IFWatermark::watermarkBoundsForBorderAtIndex(quint64 index)
{
    if (!m_vorudOdaziv)
        return Rect();
    return m_vorudOdaziv->watermarkBoundsForBorderAtIndex(index);
}

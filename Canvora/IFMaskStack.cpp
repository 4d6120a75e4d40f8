/*
 * Builds one grey image from a list of masks and holds it until something changes. Requests go
 * down: outputImageWithScale asks the enabled masks for their images in list order. News comes up:
 * a mask reports to the stack, which drops its composite and then tells its own delegate, the
 * layer. A change to the list, the size or the base grey therefore has to drop the composite, or
 * the old image would be returned.
 */
#include "IFMaskStack.h"

#include "IFMaskClassRegistry.h"
#include "PropertyValues.h"
#include "foundation/Log.h"

#include <cmath>

using foundation::Rect;
using foundation::Size;

namespace {

const IFMaskClassRegistry::Registration registration("IFMaskStack", [] { return std::make_unique<IFMaskStack>(); });

constexpr int kReservedMasks = 5;

}  // namespace

IFMaskStack::IFMaskStack()
{
    // Room for the usual short list, not a limit; the vector grows past it when needed.
    m_maskList.reserve(kReservedMasks);
}

IFMaskStack::~IFMaskStack() = default;

QVariantMap IFMaskStack::maskAttributes() const
{
    QVariantMap attributes = IFMask::maskAttributes();
    QVariantList masks;
    // List order is compositing order, so the masks must be saved in the order they are held.
    for (const std::unique_ptr<IFMask>& mask : m_maskList)
        masks.append(mask->maskAttributes());
    attributes.insert(QString::fromLatin1(kLayerMaskStack), masks);
    return attributes;
}

void IFMaskStack::setMaskAttributes(const QVariantMap& attributes)
{
    // The list is emptied before the stack's own keys are applied, so that the stack's stored
    // invert flag is taken as it is rather than toggling masks about to be replaced (each saved
    // mask carries its own flag).
    m_maskList.clear();
    IFMask::setMaskAttributes(attributes);
    const QVariantList masks =
        propertyvalues::readList(attributes, QString::fromLatin1(kLayerMaskStack)).value_or(QVariantList());
    for (const QVariant& entry : masks) {
        // An entry that is not a map becomes an empty one and so is handled like a dictionary
        // without a class name.
        const QVariantMap dictionary = entry.typeId() == QMetaType::QVariantMap ? entry.toMap() : QVariantMap();
        const QString className =
            propertyvalues::readString(dictionary, QString::fromLatin1(kLayerMaskClassKey)).value_or(QString());
        std::unique_ptr<IFMask> mask = IFMaskClassRegistry::makeMask(className);
        if (!mask) {
            foundation::logMessage("mask attributes are invalid, IFMask was not created.\n");
            continue;
        }
        // The stack hears the mask's own announcements while it reads its keys.
        mask->setDelegate(this);
        mask->setMaskAttributes(dictionary);
        // addMask also supplies the stack's content size, which the mask needs for its output.
        addMask(std::move(mask));
    }
    maskChanged();
}

void IFMaskStack::setInvertMask(bool invert)
{
    // Without this test, setting the same value twice would flip the masks while the stack's own
    // flag stayed put.
    if (invert == invertMask())
        return;
    setInvertMaskFlag(invert);
    // The flags are flipped rather than set, so masks that differ go on differing: on, off becomes
    // off, on, and inverting the stack again brings back the first state.
    for (const std::unique_ptr<IFMask>& mask : m_maskList)
        mask->setInvertMask(!mask->invertMask());
    maskChanged();
}

void IFMaskStack::setContentSize(const Size& size)
{
    m_maskBounds = Rect(0, 0, size.width, size.height);
    for (const std::unique_ptr<IFMask>& mask : m_maskList)
        mask->setContentSize(size);
    dropComposite();
    IFMask::setContentSize(size);
}

void IFMaskStack::setMaskArray(std::vector<std::unique_ptr<IFMask>> masks)
{
    // Unlike addMask, this sets neither delegate nor content size; the caller sees to both.
    m_maskList = std::move(masks);
    dropComposite();
}

void IFMaskStack::removeAllMasks()
{
    m_maskList.clear();
    dropComposite();
}

void IFMaskStack::addMask(std::unique_ptr<IFMask> mask)
{
    if (!mask)
        return;
    mask->setDelegate(this);
    mask->setContentSize(contentSize());
    m_maskList.push_back(std::move(mask));
    dropComposite();
}

ci::Image IFMaskStack::outputImageWithScale(double scale)
{
    // One composite is held, for one exact scale: asking for 0.5, then 0.25, then 0.5 builds
    // three. An edit made directly through maskArray drops nothing, so it must be followed by
    // maskChanged or another call that does.
    if (!m_maskImage.isNull() && outputScale() == scale)
        return m_maskImage;
    if (m_maskBounds.isEmpty())
        foundation::logMessage("%@.outputImage: warning, mask bounds is empty.\n", {maskClassName()});
    dropComposite();
    setOutputScale(scale);

    // The scaled size is not rounded: 801 by 600 at scale 0.5 gives 400.5 by 300.
    const Rect extent = scale == 1.0 ? m_maskBounds
                                     : Rect(0, 0, contentSize().width * scale, contentSize().height * scale);
    // An empty or unusable extent (a zero size, a scale that is not a positive number) gives an
    // empty composite rather than a rectangle of infinities.
    if (!(std::isfinite(extent.size.width) && std::isfinite(extent.size.height) && extent.size.width > 0 &&
          extent.size.height > 0)) {
        m_maskImage = ci::Image::emptyImage();
        return m_maskImage;
    }

    // The faint base belongs to painting in alone. The grey below is then 1 when painting out;
    // when painting in it is 0, or 0.35 while the first mask is being placed.
    if (paintOut())
        m_liveUpdateAlpha = 0;
    const double grey = paintIn() ? m_liveUpdateAlpha : 1.0 - m_liveUpdateAlpha;
    ci::Image composite = ci::Image::imageWithColor(ci::Color(grey, grey, grey, 1));
    for (const std::unique_ptr<IFMask>& mask : m_maskList) {
        if (!mask->isEnabled())
            continue;
        const ci::Image image = mask->outputImageWithScale(scale);
        // A mask with nothing to show, such as a paint mask not yet painted, leaves what lies
        // beneath it unchanged.
        if (!image.isNull())
            composite = image.imageByCompositingOverImage(composite);
    }
    // The uniform base has no edges of its own, so this crop is what gives the composite its
    // extent.
    m_maskImage = composite.imageByCroppingToRect(extent);
    return m_maskImage;
}

void IFMaskStack::maskChanged()
{
    // Dropped before the announcement, so that a listener asking for the output at once gets a new
    // composite.
    dropComposite();
    IFMask::maskChanged();
}

void IFMaskStack::layerPictureChanged()
{
    // Masks may hold copies made from the old picture, so they are told as well. Nothing is
    // announced here.
    for (const std::unique_ptr<IFMask>& mask : m_maskList)
        mask->layerPictureChanged();
    dropComposite();
}

void IFMaskStack::prepareForLiveUpdates()
{
    // Once a mask has been added this does nothing, hence the need to call it first.
    if (m_maskList.empty())
        setLiveUpdateAlpha(kLiveUpdateAlpha);
}

void IFMaskStack::setLiveUpdateAlpha(double alpha)
{
    if (alpha == m_liveUpdateAlpha)
        return;
    m_liveUpdateAlpha = alpha;
    // The base grey is part of the composite.
    dropComposite();
}

// The layer is told of the stack, not of the single mask, so it deals with one mask only. The
// composite goes first, as in maskChanged.
bool IFMaskStack::maskDidChange(IFMask&)
{
    dropComposite();
    if (IFMaskDelegate* layer = delegate())
        layer->maskDidChange(*this);
    return true;
}

bool IFMaskStack::maskWillStartLiveUpdate(IFMask&)
{
    // The first drag ends the faint preview: the base returns to its full grey as the mask itself
    // begins to show.
    setLiveUpdateAlpha(0);
    if (IFMaskDelegate* layer = delegate())
        layer->maskWillStartLiveUpdate(*this);
    return true;
}

bool IFMaskStack::maskDidEndLiveUpdate(IFMask&)
{
    setLiveUpdateAlpha(0);
    if (IFMaskDelegate* layer = delegate())
        layer->maskDidEndLiveUpdate(*this);
    return true;
}

std::optional<ci::Image> IFMaskStack::imageForMask() const
{
    if (IFMaskDelegate* layer = delegate())
        return layer->imageForMask();
    // IFPictureMask turns this into a null image and then gives no output.
    return std::nullopt;
}

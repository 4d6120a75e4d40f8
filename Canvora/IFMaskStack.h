#pragma once
// The masks of one masked layer, in order, and their composite: a uniform grey base (white when
// painting out, black when painting in) with the output of each enabled mask laid over it by
// source-over compositing, first to last. The composite is kept for the last scale until
// something changes. A stack is itself a mask (its delegate is the layer) and the delegate of its
// masks, whose questions about the layer it passes on.
//
// The composite is an immutable lazy image built on the layer's thread; its pixels are made only
// when a render reads them, so a worker rendering an older composite never meets the stack's own
// state.
#include "IFMask.h"

#include <memory>
#include <vector>

class IFMaskStack : public IFMask, public IFMaskDelegate {
    Q_OBJECT

public:
    // The array of mask dictionaries, in list order (the same key names the stack's own entry in
    // the layer's dictionary).
    static constexpr const char* kLayerMaskStack = "LayerMaskStack";
    // The base grey while the first mask of an empty stack is being placed in paint-in mode.
    static constexpr double kLiveUpdateAlpha = 0.35;

    IFMaskStack();
    ~IFMaskStack() override;

    QVariantMap maskAttributes() const override;
    // The base keys, then the masks of the classes on the list, in order; a dictionary of no mask
    // class is logged and skipped. Announces one change at the end.
    void setMaskAttributes(const QVariantMap& attributes) override;

    // Inverting the stack toggles every mask's own flag.
    void setInvertMask(bool invert) override;
    // Stores the size, makes it the extent of the composite at scale 1 and gives it to every mask.
    void setContentSize(const foundation::Size& size) override;
    foundation::Rect maskBounds() const { return m_maskBounds; }

    // The list itself, edited in place by the layer list.
    std::vector<std::unique_ptr<IFMask>>& maskArray() { return m_maskList; }
    const std::vector<std::unique_ptr<IFMask>>& maskArray() const { return m_maskList; }
    // Replaces the list as a whole; announces nothing.
    void setMaskArray(std::vector<std::unique_ptr<IFMask>> masks);
    int maskCount() const { return int(m_maskList.size()); }
    // Empties the list; announces nothing.
    void removeAllMasks();
    // Makes the stack the mask's delegate, gives it the stack's content size and appends it;
    // the caller announces.
    void addMask(std::unique_ptr<IFMask> mask);

    // The composite at a scale: the extent is the mask bounds at 1, else (0, 0, content × scale).
    ci::Image outputImageWithScale(double scale) override;
    void maskChanged() override;
    // Passes the news to every mask and drops the composite.
    void layerPictureChanged() override;
    // Before the first mask of an empty stack is added: paint in then shows the layer faintly
    // until a mask's marker is first dragged.
    void prepareForLiveUpdates();
    double liveUpdateAlpha() const { return m_liveUpdateAlpha; }

    // --- as the delegate of its masks ----------------------------------------------------------
    bool maskDidChange(IFMask& mask) override;
    bool maskWillStartLiveUpdate(IFMask& mask) override;
    bool maskDidEndLiveUpdate(IFMask& mask) override;
    std::optional<foundation::Point> translationForMask() const override { return layerTranslation(); }
    std::optional<foundation::Rect> frameForMask() const override { return layerFrame(); }
    std::optional<foundation::Rect> visibleFrameForMask() const override { return layerVisibleFrame(); }
    std::optional<ci::Image> imageForMask() const override;

private:
    void dropComposite() { m_maskImage = ci::Image(); }
    void setLiveUpdateAlpha(double alpha);

    std::vector<std::unique_ptr<IFMask>> m_maskList;
    foundation::Rect m_maskBounds;
    ci::Image m_maskImage;
    double m_liveUpdateAlpha = 0;
};

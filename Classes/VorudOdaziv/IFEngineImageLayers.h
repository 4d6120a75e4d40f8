#pragma once
// The engine's hidden stack of image layers: a layer stack of size zero with crop style 0, shown
// in place of the photo once it is made visible and holds layers. The engine is its delegate: a
// change of the stack or of a layer in it asks the engine to draw again.
#include "IFEngineLayerStack.h"
#include "IFLayerDelegate.h"
#include "IFLayerStack.h"

class VorudOdaziv;

class IFEngineImageLayers : public IFEngineLayerStack, public IFLayerDelegate {
public:
    explicit IFEngineImageLayers(VorudOdaziv* engine);
    ~IFEngineImageLayers() override;

    // The stack itself, for the layer editor.
    IFLayerStack& layerStack() { return m_stack; }
    const IFLayerStack& layerStack() const { return m_stack; }

    QVariantMap layerAttributes() const override { return m_stack.layerAttributes(); }
    void setLayerAttributes(const QVariantMap& attributes, bool keepLayers) override;
    void removeAllLayers() override { m_stack.removeAllLayers(); }
    bool isVisible() const override { return m_stack.isVisible(); }
    int layerCount() const override { return m_stack.layerCount(); }
    void setColorSpace(const gfx::ColorSpace& space) override { m_stack.setColorSpace(space); }
    foundation::Size contentSize() const override { return m_stack.contentSize(); }
    void setUseSoftwareRenderer(bool on) override { m_stack.setUseSoftwareRenderer(on); }
    gfx::Image CGImageCopyWithScale(float scale) override { return m_stack.CGImageCopyWithScale(scale); }
    void clearCaches() override { m_stack.clearCaches(); }

    bool layerDidChange(IFLayer& layer) override;

private:
    VorudOdaziv* m_engine;
    IFLayerStack m_stack;
};

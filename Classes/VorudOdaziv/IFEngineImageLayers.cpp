#include "IFEngineImageLayers.h"

#include "VorudOdaziv.h"

IFEngineImageLayers::IFEngineImageLayers(VorudOdaziv* engine) : m_engine(engine), m_stack(foundation::Size())
{
    m_stack.setVisible(false);
    m_stack.setDelegate(this);
}

IFEngineImageLayers::~IFEngineImageLayers()
{
    // Layers going with the stack must not reach an engine that is going too.
    m_stack.setDelegate(nullptr);
    m_engine = nullptr;
}

void IFEngineImageLayers::setLayerAttributes(const QVariantMap& attributes, bool keepLayers)
{
    m_stack.setLayerAttributes(attributes, keepLayers);
}

bool IFEngineImageLayers::layerDidChange(IFLayer&)
{
    if (m_engine)
        m_engine->layerDidChange(this);
    return true;
}

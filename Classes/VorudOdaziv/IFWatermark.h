#pragma once
// One watermark of a framed photo: an image watermark, drawn by a watermark layer of its own, or a
// text watermark, drawn by a text object of its own. A watermark made for an engine holds both
// parts whatever its type; only the part of the current type is drawn, placed for selection and
// saved, so changing the type loses neither. The watermark is the image part's delegate and
// supplies its anchor bounds from the engine.
//
// A watermark made with no engine (the default constructor: a text watermark) has no parts: it
// draws nothing, hits nothing and saves only its type and preset name.
#include "IFEngineWatermark.h"
#include "IFLayerWatermark.h"
#include "IFLayerWatermarkDelegate.h"
#include "IFObject.h"
#include "IFTextObject.h"

#include <QObject>
#include <QString>

#include <memory>

class VorudOdaziv;

class IFWatermark : public QObject, public IFEngineWatermark, public IFObject, public IFLayerWatermarkDelegate {
    Q_OBJECT
    Q_PROPERTY(quint64 watermarkType READ watermarkType WRITE setWatermarkType NOTIFY watermarkTypeChanged)
    Q_PROPERTY(QString presetName READ presetName WRITE setPresetName NOTIFY presetNameChanged)

public:
    // Keys of the watermark dictionary (also the form of a watermark preset).
    static constexpr const char* kWatermarkType = "WatermarkType";
    static constexpr const char* kWatermarkPresetName = "WatermarkPresetName";
    static constexpr const char* kWatermarkTextAttributes = "WatermarkTextAttributes";
    static constexpr const char* kWatermarkImageAttributes = "WatermarkImageAttributes";

    enum WatermarkType : quint64 { ImageWatermark = 0, TextWatermark = 1 };
    // What the text part shows in previews while it holds no text.
    static constexpr const char* kPlaceholder = "\u00a9 Copyright Notice";

    // A text watermark without engine or parts.
    IFWatermark();
    // A watermark of the type with both parts, for the engine (which may be none).
    IFWatermark(VorudOdaziv* engine, quint64 type);
    // A watermark of the dictionary's type (image when absent) that reads the dictionary.
    IFWatermark(VorudOdaziv* engine, const QVariantMap& attributes);
    ~IFWatermark() override;

    VorudOdaziv* vorudOdaziv() const { return m_vorudOdaziv; }
    // Also the text part's engine.
    void setParent(VorudOdaziv* engine);

    quint64 watermarkType() const { return m_watermarkType; }
    bool isTextWatermark() const { return m_watermarkType != ImageWatermark; }
    // Any non-zero type counts as text.
    void setWatermarkType(quint64 type);
    QString presetName() const { return m_presetName; }
    void setPresetName(const QString& name);

    IFLayerWatermark* watermarkLayer() const { return m_watermarkLayer.get(); }
    IFTextObject* watermarkTextBox() const { return m_watermarkTextBox.get(); }
    // Loads an image file into the image part.
    void setCGImageWithContentsOfFile(const QString& path);

    // The part of the current type; none without parts.
    SelectionObject* selectionObject() const;
    bool containsPoint(const foundation::Point& point) const;
    // Text: the text part's distance; image: the distance to the centre of the image part's frame.
    // The largest double without parts.
    double distanceFromPoint(const foundation::Point& point) const;
    void setVisible(bool visible);
    bool isVisible() const override;

    // --- for the engine ------------------------------------------------------------------------
    void updateLayerOrigin() override;
    void updateTextBoxOrigin() override;
    void drawWatermarkInContext(gfx::Context& context) override;
    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFWatermark>>& attributeTable();

    // An image watermark made from the older single-watermark settings.
    static std::unique_ptr<IFWatermark> makeWithLegacySettings(VorudOdaziv& engine, const IFLegacyWatermarkSettings& settings);

    // --- IFObject and the image part's delegate ----------------------------------------------------
    void setNeedsDisplay() override;
    void setNeedsLayout() override;
    bool layerDidChange(IFLayer& layer) override;
    // The engine's bounds for the index; the empty rectangle at the origin without an engine.
    std::optional<foundation::Rect> watermarkBoundsForBorderAtIndex(quint64 index) override;

Q_SIGNALS:
    void watermarkTypeChanged();
    void presetNameChanged();

private:
    quint64 m_watermarkType = TextWatermark;
    QString m_presetName;
    std::unique_ptr<IFLayerWatermark> m_watermarkLayer;
    std::unique_ptr<IFTextObject> m_watermarkTextBox;
    VorudOdaziv* m_vorudOdaziv = nullptr;
};

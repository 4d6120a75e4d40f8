#pragma once
// A named colour effect on a layer's contents, as button icons use them: a colour matrix, an
// inversion or colour controls (saturation, brightness, contrast). Parameters go by the platform's
// input names ("inputRVector" … "inputBiasVector" as QVector4D, "inputSaturation",
// "inputBrightness", "inputContrast" as numbers), so animations reach them as
// "filters.<name>.<parameter>". Widget-free.
#include <QImage>
#include <QString>
#include <QVariantMap>

namespace appkit {

struct IconEffect {
    enum class Kind { ColorMatrix, ColorInvert, ColorControls };

    QString name;
    Kind kind = Kind::ColorMatrix;
    QVariantMap parameters;

    static IconEffect colorMatrix(const QString& name, const QVariantMap& parameters);
    static IconEffect colorInvert(const QString& name);
    static IconEffect colorControls(const QString& name, double saturation, double brightness, double contrast = 1);

    // The image with the effect applied (premultiplied ARGB).
    QImage apply(const QImage& image) const;
};

}  // namespace appkit

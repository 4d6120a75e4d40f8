/*
 * Recolours an image pixel by pixel. The factories only record a kind and a parameter map; apply
 * looks the parameters up by name, lets the kind choose the formula and rounds the result back to
 * bytes. A missing parameter falls back to a neutral value, so an effect with an empty map leaves
 * colours as they are unless it inverts. The source image is not changed, since the work is done
 * on a converted copy.
 */
#include "appkit/IconEffect.h"

#include <QVector4D>

#include <algorithm>

namespace appkit {

namespace {

QVector4D vector(const QVariantMap& parameters, const char* name, QVector4D fallback)
{
    const QVariant value = parameters.value(QString::fromLatin1(name));
    return value.canConvert<QVector4D>() && value.isValid() ? value.value<QVector4D>() : fallback;
}

double number(const QVariantMap& parameters, const char* name, double fallback)
{
    const QVariant value = parameters.value(QString::fromLatin1(name));
    return value.isValid() ? value.toDouble() : fallback;
}

}  // namespace

IconEffect IconEffect::colorMatrix(const QString& name, const QVariantMap& parameters)
{
    return {name, Kind::ColorMatrix, parameters};
}

IconEffect IconEffect::colorInvert(const QString& name)
{
    return {name, Kind::ColorInvert, {}};
}

IconEffect IconEffect::colorControls(const QString& name, double saturation, double brightness, double contrast)
{
    return {name, Kind::ColorControls,
            {{QStringLiteral("inputSaturation"), saturation},
             {QStringLiteral("inputBrightness"), brightness},
             {QStringLiteral("inputContrast"), contrast}}};
}

QImage IconEffect::apply(const QImage& image) const
{
    if (image.isNull())
        return image;
    // Straight alpha is needed here: in premultiplied form the colour channels are already scaled
    // by alpha, and inverting or biasing them would give wrong colours at translucent pixels. The
    // 32-bit format also makes the cast of each row to QRgb valid.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QVector4D r = vector(parameters, "inputRVector", {1, 0, 0, 0});
    const QVector4D g = vector(parameters, "inputGVector", {0, 1, 0, 0});
    const QVector4D b = vector(parameters, "inputBVector", {0, 0, 1, 0});
    const QVector4D a = vector(parameters, "inputAVector", {0, 0, 0, 1});
    const QVector4D bias = vector(parameters, "inputBiasVector", {0, 0, 0, 0});
    const double saturation = number(parameters, "inputSaturation", 1);
    const double brightness = number(parameters, "inputBrightness", 0);
    const double contrast = number(parameters, "inputContrast", 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            QVector4D c(qRed(row[x]) / 255.f, qGreen(row[x]) / 255.f, qBlue(row[x]) / 255.f, qAlpha(row[x]) / 255.f);
            switch (kind) {
            case Kind::ColorMatrix:
                // Each vector holds the weights for one output channel, and the four products all
                // read the old colour before it is replaced. With an R vector of (0, 1, 0, 0), the
                // new red is the old green.
                c = QVector4D(QVector4D::dotProduct(r, c), QVector4D::dotProduct(g, c), QVector4D::dotProduct(b, c),
                              QVector4D::dotProduct(a, c)) + bias;
                break;
            case Kind::ColorInvert:
                c = QVector4D(1 - c.x(), 1 - c.y(), 1 - c.z(), c.w());
                break;
            case Kind::ColorControls: {
                const float grey = 0.2125f * c.x() + 0.7154f * c.y() + 0.0721f * c.z();
                for (int i = 0; i < 3; ++i) {
                    // Saturation scales the distance from grey, brightness shifts, and contrast
                    // then scales the distance from 0.5, so the order matters. Pure red at
                    // saturation 0 becomes its grey, 0.2125, in all three channels, stored as 54.
                    float v = grey + (c[i] - grey) * float(saturation) + float(brightness);
                    c[i] = (v - 0.5f) * float(contrast) + 0.5f;
                }
                break;
            }
            }
            // Effects can leave the range 0 to 1, so values are clamped before scaling; adding 0.5
            // makes the cut to int round to nearest. 1.2 gives 255 and 0.5 gives 128.
            auto byte = [](float v) { return int(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
            row[x] = qRgba(byte(c.x()), byte(c.y()), byte(c.z()), byte(c.w()));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace appkit

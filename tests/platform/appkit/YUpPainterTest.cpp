/*
 * Draws through YUpPainter onto a Qt image and reads pixels back in Qt's rows, which count down
 * from the top. A y-up position therefore appears at the height minus y. The conversion functions
 * are checked on their own, without painting.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "appkit/YUpPainter.h"

using namespace appkit;
using foundation::Rect;

namespace {

// A new QImage holds undefined pixels; the white fill makes untouched ones recognisable.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(YUpPainter, RectanglesAreMeasuredFromTheBottomLeft)
{
    QImage image = canvas(40, 30);
    {
        // The inner block ends painting before the image is read. yUp is declared second, so it
        // goes before the painter it uses.
        QPainter painter(&image);
        YUpPainter yUp(painter, image.height());
        // y 0 to 5 on a canvas 30 high covers rows 25 to 29.
        yUp.fillRect(Rect(0, 0, 10, 5), Qt::red);
    }
    EXPECT_EQ(image.pixelColor(2, 29), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 24), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 0), QColor(Qt::white));
}

TEST(YUpPainter, ImagesAndTextAreDrawnUpright)
{
    QImage source(2, 2, QImage::Format_ARGB32_Premultiplied);
    source.setPixelColor(0, 0, Qt::red);    // top row red
    source.setPixelColor(1, 0, Qt::red);
    source.setPixelColor(0, 1, Qt::blue);   // bottom row blue
    source.setPixelColor(1, 1, Qt::blue);
    QImage image = canvas(40, 40);
    {
        QPainter painter(&image);
        YUpPainter yUp(painter, image.height());
        // Fills rows 20 to 39, so the red half must end up in rows 20 to 29.
        yUp.drawImage(Rect(0, 0, 20, 20), source);
        yUp.drawText({22, 20}, QStringLiteral("T"), QFont(QStringLiteral("DejaVu Sans"), 14), Qt::black);
    }
    EXPECT_EQ(image.pixelColor(5, 22), QColor(Qt::red));    // the image's top half is higher up
    EXPECT_EQ(image.pixelColor(5, 37), QColor(Qt::blue));
    // The glyph stands on its baseline (Qt row 20) instead of hanging below it, its bar on top.
    int top = -1, bottom = -1;
    // Finds the first and last rows with dark pixels in the text's columns.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 22; x < 40; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    EXPECT_LE(bottom, 20);
    EXPECT_LT(top, 12);
    int topRowInk = 0, bottomRowInk = 0;
    for (int x = 22; x < 40; ++x) {
        // Looks one row below the first dark one, which antialiasing may leave only partly inked.
        topRowInk += qGray(image.pixel(x, top + 1)) < 128;
        bottomRowInk += qGray(image.pixel(x, bottom)) < 128;
    }
    EXPECT_GT(topRowInk, bottomRowInk);   // the T's bar is at the top
}

TEST(YUpPainter, RectangleConversionsAndThePlatformsIntegralRule)
{
    EXPECT_EQ(YUpPainter::qtRect(Rect(10, 20, 30, 40), 100), QRectF(10, 40, 30, 40));
    // A negative width extends left from x 10, so the result starts at −20 with a positive width.
    EXPECT_EQ(YUpPainter::qtRect(Rect(10, 20, -30, 40), 100), QRectF(-20, 40, 30, 40));
    EXPECT_EQ(YUpPainter::rectFromQt(QRectF(10, 40, 30, 40), 100), Rect(10, 20, 30, 40));
    struct Case {
        Rect rect;
        QRect expected;
    };
    // In the first case y 0.5 to 10.5 grows to 0 to 11, and the Qt top is 100 − 11 = 89. In the
    // last, y grows to 99 to 101, which puts the top at −1.
    const Case cases[] = {
        {Rect(0.5, 0.5, 10, 10), QRect(0, 89, 11, 11)},   // origin floored, far edge ceiled
        {Rect(1, 1, 0, 5), QRect(1, 99, 0, 0)},           // empty: zero size
        {Rect(2, 3, 4, 5), QRect(2, 92, 4, 5)},
        {Rect(-0.2, 99.5, 1, 1), QRect(-1, -1, 2, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YUpPainter::integralQtRect(c.rect, 100), c.expected);
}

}  // namespace

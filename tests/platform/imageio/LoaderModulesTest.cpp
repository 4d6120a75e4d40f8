#include "QtPrinters.h"
#include "imageio/ImageSource.h"
#include "imageio/VipsRuntime.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imageio;

// The library starts without its loader modules; a format only a module reads must still open, the
// modules being loaded when the built-in readers all decline the file.
TEST(LoaderModules, FormatsReadOnlyByAModuleOpenOnDemand)
{
    ASSERT_TRUE(VipsRuntime::ensureStarted());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("phone.heic"));
    // A 32×16 picture, red on the left half and blue on the right, as a phone camera's HEIF file.
    QProcess convert;
    convert.start(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:#ff0000"),
                                              QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:#0000ff"),
                                              QStringLiteral("+append"), path});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();

    auto source = ImageSource::createWithFile(path);
    ASSERT_TRUE(source);
    EXPECT_TRUE(VipsRuntime::modulesLoaded());
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 16);
    // The format is lossy: the colours come back near, not exact.
    const QImage pixels = image.qimage().convertToFormat(QImage::Format_RGBA8888);
    const QColor left = pixels.pixelColor(2, 8), right = pixels.pixelColor(29, 8);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);

    // Data no reader knows still fails cleanly once the modules are in.
    EXPECT_FALSE(ImageSource::createWithData(QByteArray(64, 'x')));
}

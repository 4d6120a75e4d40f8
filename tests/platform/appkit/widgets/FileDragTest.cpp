/*
 * Checks the calls that must return false without starting a drag: no source widget, no files, or
 * a promise that renders nothing.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include "LogCapture.h"
#include "appkit/widgets/FileDrag.h"

using namespace appkit;

TEST(FileDrag, NoDragStartsWithoutSourceFilesOrRenderedPromises)
{
    QWidget source;
    // The widget is missing here, the files in the next call.
    EXPECT_FALSE(FileDrag::dragFiles(nullptr, {QStringLiteral("/tmp/x.jpg")}, QPixmap()));
    EXPECT_FALSE(FileDrag::dragFiles(&source, {}, QPixmap()));
    testsupport::LogCapture log;
    int renders = 0;
    EXPECT_FALSE(FileDrag::dragPromisedFiles(&source, [&](const QString&) {
        ++renders;
        return QStringList();
    }, QPixmap()));
    EXPECT_EQ(renders, 1);   // rendered before any drag would start
}

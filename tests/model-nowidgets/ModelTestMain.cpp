// The model's tests run in a QGuiApplication: the model needs Qt Core and Gui, never a widget.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::usePrivateUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

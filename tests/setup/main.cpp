#include <QApplication>
#include <gtest/gtest.h>

// The window tests need a QApplication; it must exist before any test creates a store.
int main(int argc, char **argv)
{
    // Test discovery runs the program without the test environment: windows need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

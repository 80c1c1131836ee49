#include <QApplication>
#include <gtest/gtest.h>

// The dialog and runner tests need real widgets; the offscreen platform keeps them headless.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

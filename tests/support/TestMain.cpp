#include <gtest/gtest.h>

#include <QApplication>

// Every test executable runs inside a QApplication on the offscreen platform, so window tests and
// logic tests share one main.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

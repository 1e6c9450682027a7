#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of the tests whose code is answered through the event loop, but
// shows no window.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

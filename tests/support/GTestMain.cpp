// Entry of the GoogleTest executables: a private settings and data folder, then the
// Qt application object (a GUI one where the tests need widgets).
#include "TestEnvironment.h"

#ifdef QV_TEST_GUI
#include <QApplication>
#endif
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv)
{
    TestEnvironment::install();
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
#ifdef QV_TEST_GUI
    app = std::make_unique<QApplication>(argc, argv);
#else
    app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    return RUN_ALL_TESTS();
}

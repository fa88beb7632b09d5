// The main of every test program: a private environment, then an offscreen
// QApplication (window tests need one; the others do not mind it), then the tests.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TestSupport::PrepareEnvironment();
    testing::InitGoogleMock(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

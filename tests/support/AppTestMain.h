#pragma once
// A Qt Test main whose application object is the application's own, so that App(), the
// menu bar and the main window behave as in the running program.
#include "app/App.h"

#include <QtTest>

#define VELANTORIS_APP_TEST_MAIN(TestClass)                  \
    int main(int argc, char **argv)                          \
    {                                                        \
        Velantoris::App app(argc, argv);                     \
        TestClass tc;                                        \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&tc, argc, argv);                \
    }

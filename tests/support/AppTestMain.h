#pragma once
// A Qt Test main whose application object is the application's own, so that App(), the
// menu bar and the main window behave as in the running program. It ends as the
// application's own main does, once everything it made is gone, without the libraries'
// exit-time clean-up: a question to the print server or the speech engine's making may
// still be under way on a thread of its own.
#include "app/App.h"
#include "platform/system/ProcessEnd.h"

#include <QtTest>

#define VELANTORIS_APP_TEST_MAIN(TestClass)                  \
    int main(int argc, char **argv)                          \
    {                                                        \
        return ProcessEnd::endProcess([&] {                  \
            Velantoris::App app(argc, argv);                 \
            TestClass tc;                                    \
            QTEST_SET_MAIN_SOURCE_PATH                       \
            return QTest::qExec(&tc, argc, argv);            \
        }());                                                \
    }

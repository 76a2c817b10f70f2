# The splash window and the backdrop routine.
velantoris_add_test(SplashScreenTest SOURCES SplashScreenTest.cpp)
# The splash window on an X display of the test's own, with Openbox and without a window
# manager.
velantoris_add_test(SplashStackingTest SOURCES SplashStackingTest.cpp)

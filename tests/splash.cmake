# The splash window and the backdrop routine.
velantoris_add_test(SplashScreenTest SOURCES SplashScreenTest.cpp)

# The text-size dialog and the main window's volume box, in the running application.
velantoris_add_test(WTextSizeTest SOURCES WTextSizeTest.cpp)

velantoris_add_test(MainMenuBarTest SOURCES MainMenuBarTest.cpp)
velantoris_add_test(AppTest SOURCES AppTest.cpp)

velantoris_add_test(MainMenuBarTest SOURCES MainMenuBarTest.cpp)
velantoris_add_test(AppTest SOURCES AppTest.cpp)
velantoris_add_test(MWTest SOURCES MWTest.cpp SOUND)
velantoris_add_test(ReadingTest SOURCES ReadingTest.cpp SOUND)

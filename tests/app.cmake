velantoris_add_test(MainMenuBarTest SOURCES MainMenuBarTest.cpp)
velantoris_add_test(AppTest SOURCES AppTest.cpp)
velantoris_add_test(MWTest SOURCES MWTest.cpp SOUND)
velantoris_add_test(ReadingTest SOURCES ReadingTest.cpp SOUND)
velantoris_add_test(NoSoundServerTest SOURCES NoSoundServerTest.cpp
  ENV "PULSE_SERVER=unix:/nonexistent/velantoris-no-server;XDG_RUNTIME_DIR=/nonexistent")
velantoris_add_test(NoVoiceTest SOURCES NoVoiceTest.cpp)
velantoris_add_test(OpenSequenceTest SOURCES OpenSequenceTest.cpp)
velantoris_add_test(OpenSequenceStepsTest SOURCES OpenSequenceStepsTest.cpp)

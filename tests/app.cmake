velantoris_add_test(MainMenuBarTest SOURCES MainMenuBarTest.cpp)
velantoris_add_test(AppTest SOURCES AppTest.cpp)
velantoris_add_test(MWTest SOURCES MWTest.cpp SOUND)
velantoris_add_test(ReadingTest SOURCES ReadingTest.cpp SOUND)
velantoris_add_test(NoSoundServerTest SOURCES NoSoundServerTest.cpp
  ENV "PULSE_SERVER=unix:/nonexistent/velantoris-no-server;XDG_RUNTIME_DIR=/nonexistent")
velantoris_add_test(NoVoiceTest SOURCES NoVoiceTest.cpp)
velantoris_add_test(OpenSequenceTest SOURCES OpenSequenceTest.cpp)
velantoris_add_test(OpenSequenceStepsTest SOURCES OpenSequenceStepsTest.cpp)
velantoris_add_test(SilentServerTest SOURCES SilentServerTest.cpp NETWORK)
# The application executable does not bring in, before its first window, the libraries it
# loads at their first use.
add_test(NAME StartUpLibraries COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/StartUpLibraries.sh $<TARGET_FILE:velantoris>)
set_tests_properties(StartUpLibraries PROPERTIES TIMEOUT 60)
# The application executable started under a file-size limit, with a sound server of its own.
velantoris_add_test(FileSizeLimitStartTest SOURCES FileSizeLimitStartTest.cpp)
target_compile_definitions(FileSizeLimitStartTest PRIVATE VELANTORIS_EXECUTABLE="$<TARGET_FILE:velantoris>")
add_dependencies(FileSizeLimitStartTest velantoris)

# Quitting while other threads work: the print server's query, the update's signature check.
velantoris_add_test(QuitWindowsTest SOURCES QuitWindowsTest.cpp NETWORK)
add_dependencies(QuitWindowsTest velantoris_sparkle)
# The framework's own signature check, timed beside the child's.
target_link_libraries(QuitWindowsTest PRIVATE velantoris_sparkle_internal)

# Tests of the software update: the driver, its texts, the updater's log, the version
# numbers, the description dialog and the transfers.
velantoris_add_test(DownloadCURLTest SOURCES DownloadCURLTest.cpp NETWORK)

# A stand-in update framework in a bundle folder of the tests' own.
set(FAKE_UPDATE_BUNDLE ${CMAKE_BINARY_DIR}/testbundle)
add_library(FakeUpdateFramework MODULE support/FakeUpdateFramework.cpp)
target_link_libraries(FakeUpdateFramework PRIVATE Qt6::Core)
target_include_directories(FakeUpdateFramework PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(FakeUpdateFramework PROPERTIES
  OUTPUT_NAME Sparkle PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY ${FAKE_UPDATE_BUNDLE}/Sparkle.framework)

function(velantoris_add_update_test name)
  velantoris_add_test(${name} ${ARGN})
  add_dependencies(${name} FakeUpdateFramework)
  target_compile_definitions(${name} PRIVATE FAKE_UPDATE_BUNDLE="${FAKE_UPDATE_BUNDLE}")
endfunction()
velantoris_add_update_test(TSUUpdaterTest SOURCES TSUUpdaterTest.cpp)
velantoris_add_update_test(UpdateDriverTest SOURCES UpdateDriverTest.cpp ENV "CHECK_AT_START=true")
# The same program, with the check at start off.
add_test(NAME UpdateDriverTestNoCheckAtStart
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run-in-fresh-home.sh $<TARGET_FILE:UpdateDriverTest>)
set(_home "${CMAKE_BINARY_DIR}/testhome/UpdateDriverTestNoCheckAtStart")
set_tests_properties(UpdateDriverTestNoCheckAtStart PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;VELANTORIS_TEST_HOME=${_home};CHECK_AT_START=false"
  TIMEOUT 300)
velantoris_add_test(UpdateMissingFrameworkTest SOURCES UpdateMissingFrameworkTest.cpp)
add_test(NAME UpdateMissingFrameworkTestGerman
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run-in-fresh-home.sh $<TARGET_FILE:UpdateMissingFrameworkTest>)
set(_home "${CMAKE_BINARY_DIR}/testhome/UpdateMissingFrameworkTestGerman")
set_tests_properties(UpdateMissingFrameworkTestGerman PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;VELANTORIS_TEST_HOME=${_home};FIXED_LANGAGE=2"
  TIMEOUT 300)
velantoris_add_test(UpdateTextsTest SOURCES UpdateTextsTest.cpp)
velantoris_add_test(UpdateGlobalsTest SOURCES UpdateGlobalsTest.cpp)
velantoris_add_test(UpdateDlgTest SOURCES UpdateDlgTest.cpp NETWORK)
velantoris_add_update_test(UpdateNoUpdaterTest SOURCES UpdateNoUpdaterTest.cpp ENV "FAKE_UPDATER_FAILS=1")

# The real framework against a feed of the test's own, in three runs of one program.
function(velantoris_add_update_run name program env)
  add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run-in-fresh-home.sh $<TARGET_FILE:${program}>)
  set(_home "${CMAKE_BINARY_DIR}/testhome/${name}")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;XDG_CACHE_HOME=${_home}/cache;VELANTORIS_TEST_HOME=${_home};${env}"
    TIMEOUT 300)
endfunction()
velantoris_add_test(UpdateEndToEndTest SOURCES UpdateEndToEndTest.cpp NETWORK ENV "CHECK_AT_START=true;FEED=newer")
add_dependencies(UpdateEndToEndTest velantoris_sparkle)
velantoris_add_update_run(UpdateEndToEndTestSameVersion UpdateEndToEndTest "CHECK_AT_START=true;FEED=same")
velantoris_add_update_run(UpdateEndToEndTestNoCheckAtStart UpdateEndToEndTest "CHECK_AT_START=false;FEED=same")

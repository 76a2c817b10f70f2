# The text-size dialog and the main window's volume box, in the running application.
velantoris_add_test(WTextSizeTest SOURCES WTextSizeTest.cpp)
# The bound messages are checked in English, whatever the machine's language.
velantoris_add_test(VolumeBoxTest SOURCES VolumeBoxTest.cpp SOUND
  ENV "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8")
# The same volume box in a locale whose decimal mark is neither "." nor "," (Arabic): the
# numbers it shows must still be numbers it accepts, so that its arrows set the volume.
add_test(NAME VolumeBoxArabicLocaleTest
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run-in-fresh-home.sh $<TARGET_FILE:VolumeBoxTest>)
set(_home "${CMAKE_BINARY_DIR}/testhome/VolumeBoxArabicLocaleTest")
set_tests_properties(VolumeBoxArabicLocaleTest PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;VELANTORIS_TEST_HOME=${_home};LANG=ar_EG.UTF-8;LC_ALL=ar_EG.UTF-8"
  TIMEOUT 300 RUN_SERIAL TRUE LABELS sound)

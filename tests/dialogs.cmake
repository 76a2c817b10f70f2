# The preferences dialog (auditions voices on the sound server, so it runs alone), the
# About box with the network addresses and the help command, the recent-files window, and
# every text in its place after a switch of language in the preferences dialog.
velantoris_add_test(PrefsDlgTest SOURCES PrefsDlgTest.cpp SOUND ENV "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8")
velantoris_add_test(AboutDlgTest SOURCES AboutDlgTest.cpp NETWORK)
# The network interfaces the About box shows, checked against Qt's network module.
velantoris_add_test(NetworkInterfacesTest SOURCES NetworkInterfacesTest.cpp NETWORK)
velantoris_add_test(WRecentsTest SOURCES WRecentsTest.cpp)
velantoris_add_test(LanguageSwitchTest SOURCES LanguageSwitchTest.cpp ENV "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8")
# Every fixed-size text of the main window and the dialogs fits its control, in the three
# languages and with a larger desktop font; no sound server, so choosing a voice says nothing.
velantoris_add_test(TextsFitTest SOURCES TextsFitTest.cpp
  ENV "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;PULSE_SERVER=unix:/nonexistent/velantoris-no-server;XDG_RUNTIME_DIR=/nonexistent")
# The voice list's rows at the screen scale factors 1.5 and 2, where its 20-pixel rows are
# device-independent pixels.
foreach(_scale 1.5 2)
  set(_name "TextsFitTestVoiceListScale${_scale}")
  add_test(NAME ${_name}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run-in-fresh-home.sh $<TARGET_FILE:TextsFitTest> voiceNamesFitTheirRows)
  set(_home "${CMAKE_BINARY_DIR}/testhome/${_name}")
  set_tests_properties(${_name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;VELANTORIS_TEST_HOME=${_home};QT_SCALE_FACTOR=${_scale};LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;PULSE_SERVER=unix:/nonexistent/velantoris-no-server;XDG_RUNTIME_DIR=/nonexistent"
    TIMEOUT 300)
endforeach()

# The text-size dialog and the main window's volume box, in the running application.
velantoris_add_test(WTextSizeTest SOURCES WTextSizeTest.cpp)
# The bound messages are checked in English, whatever the machine's language.
velantoris_add_test(VolumeBoxTest SOURCES VolumeBoxTest.cpp SOUND
  ENV "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8")

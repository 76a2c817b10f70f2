# Tests of the numeric entry controls and of the platform pieces they stand on.
velantoris_add_test(NumberFormatTest SOURCES NumberFormatTest.cpp)
velantoris_add_test(SoundVolumeTest SOURCES SoundVolumeTest.cpp SOUND NETWORK)
velantoris_add_test(UpDownArrowsTest SOURCES UpDownArrowsTest.cpp)
velantoris_add_test(TFontTest SOURCES TFontTest.cpp)
velantoris_add_test(NorvekGlobalsTest SOURCES NorvekGlobalsTest.cpp)
velantoris_add_test(FamilyVersionTest SOURCES FamilyVersionTest.cpp)
velantoris_add_test(STTextTest SOURCES STTextTest.cpp)
# Texts fitted to fixed-size controls, on screen or shown later.
velantoris_add_test(TextStyleTest SOURCES TextStyleTest.cpp)
velantoris_add_test(CEditNumTest SOURCES CEditNumTest.cpp)
velantoris_add_test(CombiEditNumStdTest SOURCES CombiEditNumStdTest.cpp)
# The numeric boxes of the main window and the text-size dialog under a dark theme.
velantoris_add_test(DarkPaletteTest SOURCES DarkPaletteTest.cpp)

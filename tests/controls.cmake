# Tests of the numeric entry controls and of the platform pieces they stand on.
velantoris_add_test(NumberFormatTest SOURCES NumberFormatTest.cpp)
velantoris_add_test(SoundVolumeTest SOURCES SoundVolumeTest.cpp SOUND)
velantoris_add_test(UpDownArrowsTest SOURCES UpDownArrowsTest.cpp)
velantoris_add_test(TFontTest SOURCES TFontTest.cpp)
velantoris_add_test(NorvekGlobalsTest SOURCES NorvekGlobalsTest.cpp)
velantoris_add_test(FamilyVersionTest SOURCES FamilyVersionTest.cpp)
velantoris_add_test(STTextTest SOURCES STTextTest.cpp)
velantoris_add_test(CEditNumTest SOURCES CEditNumTest.cpp)

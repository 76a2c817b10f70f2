# Tests of the interface language, its texts and the utility module.
velantoris_add_test(Utilites_100Test SOURCES Utilites_100Test.cpp)

# The automatic language depends on the process's system locale: the test runs this probe
# under several LANG values.
add_executable(AutoLangProbe AutoLangProbe.cpp)
target_link_libraries(AutoLangProbe PRIVATE velantoris_core)
velantoris_add_test(AutoLangModuleTest SOURCES AutoLangModuleTest.cpp)
add_dependencies(AutoLangModuleTest AutoLangProbe)
velantoris_add_test(DivivBasicTest SOURCES DivivBasicTest.cpp)
velantoris_add_test(TextTableTest SOURCES TextTableTest.cpp)

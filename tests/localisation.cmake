# Tests of the interface language, its texts and the utility module.
velantoris_add_test(Utilites_100Test SOURCES Utilites_100Test.cpp)

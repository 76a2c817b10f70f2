add_test(NAME RunWithoutDisplay COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/RunWithoutDisplay.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(RunWithoutDisplay PROPERTIES TIMEOUT 60)

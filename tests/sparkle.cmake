# The update framework: its rules (linked to its code directly) and the library itself,
# loaded at run time as the application loads it.
foreach(_test SparkleVersionTest SparkleAppcastTest SparkleLandingTest)
  velantoris_add_test(${_test} SOURCES ${_test}.cpp)
  target_link_libraries(${_test} PRIVATE velantoris_sparkle_internal)
endforeach()
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto) # the test signs its own updates
velantoris_add_test(SparkleUpdaterTest SOURCES SparkleUpdaterTest.cpp NETWORK)
target_link_libraries(SparkleUpdaterTest PRIVATE OpenSSL::Crypto)
add_dependencies(SparkleUpdaterTest velantoris_sparkle)
# The signature check of an update, against the crypto library's own verification.
velantoris_add_test(SparkleSignatureTest SOURCES SparkleSignatureTest.cpp)
target_link_libraries(SparkleSignatureTest PRIVATE velantoris_sparkle_internal OpenSSL::Crypto)

# Page setup and printing into PDF files, and through the test print server's PDF queue.
velantoris_add_test(PrintingTest SOURCES PrintingTest.cpp)
velantoris_add_test(PrintServerTest SOURCES PrintServerTest.cpp)
velantoris_add_test(NoPrintServerTest SOURCES NoPrintServerTest.cpp
  ENV "CUPS_SERVER=/nonexistent/velantoris-no-print-server")
# A print server of the test's own that stops in the middle of the session.
velantoris_add_test(PrintServerStopsTest SOURCES PrintServerStopsTest.cpp)
target_compile_definitions(PrintServerStopsTest PRIVATE
  PRINT_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/print-server.sh")

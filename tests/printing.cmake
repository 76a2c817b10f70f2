# Page setup and printing into PDF files, and through the test print server's PDF queue.
velantoris_add_test(PrintingTest SOURCES PrintingTest.cpp)
velantoris_add_test(PrintServerTest SOURCES PrintServerTest.cpp)
velantoris_add_test(NoPrintServerTest SOURCES NoPrintServerTest.cpp
  ENV "CUPS_SERVER=/nonexistent/velantoris-no-print-server")
# A print server of the test's own that stops in the middle of the session.
velantoris_add_test(PrintServerStopsTest SOURCES PrintServerStopsTest.cpp)
target_compile_definitions(PrintServerStopsTest PRIVATE
  PRINT_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/print-server.sh")
# The contract with Qt's print plug-in: what it imports from the print library, and where
# its calls are bound. A back-end of the test's own is bound elsewhere on purpose.
add_library(misbound_cups_client SHARED support/MisboundCupsClient.cpp)
target_link_libraries(misbound_cups_client PRIVATE cups)
# Bound as it is loaded, as Qt's plug-ins are.
target_link_options(misbound_cups_client PRIVATE "LINKER:-z,now")
velantoris_add_test(PrintPluginContractTest SOURCES PrintPluginContractTest.cpp
  ENV "CUPS_SERVER=/nonexistent/velantoris-no-print-server")
target_compile_definitions(PrintPluginContractTest PRIVATE MISBOUND_CLIENT="$<TARGET_FILE:misbound_cups_client>")
add_dependencies(PrintPluginContractTest misbound_cups_client)
# Jobs on queues that refuse them or ask for a password, their titles, and what a quit leaves,
# on a print server of the test's own.
velantoris_add_test(PrintJobsTest SOURCES PrintJobsTest.cpp)
target_compile_definitions(PrintJobsTest PRIVATE PRINT_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/print-server.sh")
# A quit while the print server answers the page setup's question late.
velantoris_add_test(PrinterQueryQuitTest NETWORK SOURCES PrinterQueryQuitTest.cpp)

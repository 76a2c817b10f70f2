# Page setup and printing into PDF files, and through the test print server's PDF queue.
velantoris_add_test(PrintingTest SOURCES PrintingTest.cpp)
velantoris_add_test(PrintServerTest SOURCES PrintServerTest.cpp)
velantoris_add_test(NoPrintServerTest SOURCES NoPrintServerTest.cpp
  ENV "CUPS_SERVER=/nonexistent/velantoris-no-print-server")

# Page setup and printing into PDF files, and through the test print server's PDF queue.
velantoris_add_test(PrintingTest SOURCES PrintingTest.cpp)

# The document's Open, Save, Save As and the question on closing; the recent-files submenu.
velantoris_add_test(DocumentsTest SOURCES DocumentsTest.cpp)
velantoris_add_test(RecentFilesTest SOURCES RecentFilesTest.cpp)

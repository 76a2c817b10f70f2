# The document's Open, Save, Save As and the question on closing; the recent-files submenu.
velantoris_add_test(DocumentsTest SOURCES DocumentsTest.cpp)
velantoris_add_test(RecentFilesTest SOURCES RecentFilesTest.cpp)

# Writes killed at random moments: a probe that forks the writer and kills it.
add_executable(WriteLoopProbe WriteLoopProbe.cpp)
target_link_libraries(WriteLoopProbe PRIVATE velantoris_core)
velantoris_add_test(FolderItemTest SOURCES FolderItemTest.cpp)
add_dependencies(FolderItemTest WriteLoopProbe)

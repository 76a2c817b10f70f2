# The document's Open, Save, Save As and the question on closing; the recent-files submenu.
velantoris_add_test(DocumentsTest SOURCES DocumentsTest.cpp)
# The line breaks kept through edits, Undo and Redo; the saves that fail.
velantoris_add_test(DocumentLineBreaksTest SOURCES DocumentLineBreaksTest.cpp)
velantoris_add_test(SaveFailuresTest SOURCES SaveFailuresTest.cpp)
velantoris_add_test(RecentFilesTest SOURCES RecentFilesTest.cpp)

# Writes killed at random moments: a probe that forks the writer and kills it; and one save
# in a process of its own, run as another user or stopped at its first write.
add_executable(WriteLoopProbe WriteLoopProbe.cpp)
target_link_libraries(WriteLoopProbe PRIVATE velantoris_core)
add_executable(SaveProbe SaveProbe.cpp)
target_link_libraries(SaveProbe PRIVATE velantoris_core)
target_include_directories(SaveProbe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
velantoris_add_test(FolderItemTest SOURCES FolderItemTest.cpp)
add_dependencies(FolderItemTest WriteLoopProbe SaveProbe)

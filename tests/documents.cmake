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

# Saves on a desktop shared with others: room for this user only, other users' files, their
# links and attributes, and file systems without locks (a library that makes flock fail,
# put before the C library's in the save's process).
add_library(NoLockShim MODULE NoLockShim.cpp)
set_target_properties(NoLockShim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
velantoris_add_test(WholeFileWriterTest SOURCES WholeFileWriterTest.cpp)
add_dependencies(WholeFileWriterTest SaveProbe NoLockShim)

# Saves over the file itself stopped in the middle: a library put before the C library's in
# the save's process kills it, or fails its write as a full disk, at a given byte.
add_library(SaveFaultShim MODULE SaveFaultShim.cpp)
set_target_properties(SaveFaultShim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
target_link_libraries(SaveFaultShim PRIVATE ${CMAKE_DL_LIBS})
velantoris_add_test(InPlaceSaveTest SOURCES InPlaceSaveTest.cpp)
add_dependencies(InPlaceSaveTest SaveProbe SaveFaultShim)
# A save lands on what the document's name stood for when it was read: links put in its
# place after, or (the same library) as the save opens it.
velantoris_add_test(SaveTargetTest SOURCES SaveTargetTest.cpp)
add_dependencies(SaveTargetTest SaveProbe SaveFaultShim)
# Saves over the file itself on a disk short of room: the free space as it was, and the copy
# named where the old text could not be put back.
velantoris_add_test(SaveRoomTest SOURCES SaveRoomTest.cpp)
add_dependencies(SaveRoomTest SaveProbe SaveFaultShim)
# Which copies a save removes: unfinished ones of its file, whole ones of its file under any
# of its names, never another file's.
velantoris_add_test(SaveCopiesTest SOURCES SaveCopiesTest.cpp)
add_dependencies(SaveCopiesTest SaveProbe SaveFaultShim)
# A save that fails part-way and cannot put the old text back names the copy that holds it;
# one refused for room names the copies that killed saves left.
velantoris_add_test(TornSaveTest SOURCES TornSaveTest.cpp ENV "LD_PRELOAD=$<TARGET_FILE:SaveFaultShim>")
add_dependencies(TornSaveTest SaveFaultShim SaveProbe)

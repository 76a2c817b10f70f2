# Quitting however it is asked: while the application starts, while it waits for a server.
# A close or a quit asked while Page Setup, Print or a Read waits for a server that never
# answers (on an X display of the test's own), or as the main window shows at start-up.
velantoris_add_test(QuitWhileWaitingTest SOURCES QuitWhileWaitingTest.cpp NETWORK)
target_link_libraries(QuitWhileWaitingTest PRIVATE xcb)
# What a wait for a server holds back and what it lets through; a quit abandons it.
velantoris_add_test(NestedWaitTest SOURCES NestedWaitTest.cpp)
# The wait for the sound server's connection, abandoned.
velantoris_add_test(PulseClientTest SOURCES PulseClientTest.cpp NETWORK)
# A window close from another X client as the main window maps, greeting or not, on an X
# display of the test's own (its own sound server).
velantoris_add_test(CloseAtMapTest SOURCES CloseAtMapTest.cpp)
target_link_libraries(CloseAtMapTest PRIVATE xcb)
velantoris_add_test(DetachedWorkTest SOURCES DetachedWorkTest.cpp)

# The display's server going away under the running application: it ends as a quit does.
velantoris_add_test(LostDisplayTest SOURCES LostDisplayTest.cpp NETWORK)
add_dependencies(LostDisplayTest velantoris_sparkle)
# The framework's own signature check, timed beside the child's.
target_link_libraries(LostDisplayTest PRIVATE velantoris_sparkle_internal)

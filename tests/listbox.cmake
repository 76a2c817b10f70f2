# The list box of the voice list and the recent files: rows added in one go.
velantoris_add_test(ListBoxTest SOURCES ListBoxTest.cpp)

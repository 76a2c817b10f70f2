# The text area with a long paragraph: the event loop's stops while idle and reading (its
# own sound server).
velantoris_add_test(LongParagraphTest SOURCES LongParagraphTest.cpp)

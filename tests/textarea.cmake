# The document's text area: what it shows after edits, and the event loop's stops with a
# long paragraph open while idle and reading (its own sound server).
velantoris_add_test(TextAreaTest SOURCES TextAreaTest.cpp)
velantoris_add_test(LongParagraphTest SOURCES LongParagraphTest.cpp)
# A paragraph too tall for Qt's text layout, shown, opened and saved back.
velantoris_add_test(TallParagraphTest SOURCES TallParagraphTest.cpp)
# Typing in the main window's text area: every key answered at once.
velantoris_add_test(TypingTest SOURCES TypingTest.cpp)

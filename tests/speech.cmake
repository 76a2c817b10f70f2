# The speech synthesizer, with real audio: records the sound server, so it runs alone.
velantoris_add_test(NSSpeechSynthesizerMBSTest SOURCES NSSpeechSynthesizerMBSTest.cpp SOUND)
# The scripted reading, heard on the sound server: runs alone.
velantoris_add_test(SpeechTest SOURCES SpeechTest.cpp SOUND)

# The speech synthesizer, with real audio: records the sound server, so it runs alone.
velantoris_add_test(NSSpeechSynthesizerMBSTest SOURCES NSSpeechSynthesizerMBSTest.cpp SOUND)

# The speech synthesizer, with real audio: records the sound server, so it runs alone.
velantoris_add_test(NSSpeechSynthesizerMBSTest SOURCES NSSpeechSynthesizerMBSTest.cpp SOUND NETWORK)
# Start and quit, again and again: no run may hang at exit. Its sound server is its own.
velantoris_add_test(StartQuitTest SOURCES StartQuitTest.cpp)
# A close or a quit asked while the application starts, greeting or not (its own sound server).
velantoris_add_test(CloseDuringStartUpTest SOURCES CloseDuringStartUpTest.cpp NETWORK)
# Speech while a sound server stops and starts again (its own server).
velantoris_add_test(SoundServerRestartTest SOURCES SoundServerRestartTest.cpp)
# The connections to the sound server made once the window is painted (its own server).
velantoris_add_test(SoundAheadTest SOURCES SoundAheadTest.cpp)
velantoris_add_test(SpeechAudioStreamTest SOURCES SpeechAudioStreamTest.cpp)
# The scripted reading, heard on the sound server: runs alone.
velantoris_add_test(SpeechTest SOURCES SpeechTest.cpp SOUND)
# The output sleeps while the application idles, on a server that suspends idle outputs;
# the first click and Read after it are heard (its own server).
velantoris_add_test(IdleOutputTest SOURCES IdleOutputTest.cpp)
# The click's stream corked again soon after quick clicks and a failed write (its own server).
velantoris_add_test(ClickStreamTest SOURCES ClickStreamTest.cpp)

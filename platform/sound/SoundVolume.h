#pragma once
// The system output volume: the volume of the sound server's default sink.

// Sets every channel of the default sink to the share `volume` of full volume (0.0 silent,
// 0.6 sixty per cent, 1.0 full); values outside 0..1 are held to the nearest end. Returns
// at once: the volume is set on a thread of its own, within about a second, the latest
// value asked for winning over those still waiting. Without a sound server, or with one
// that does not answer, nothing changes and one line goes to the log (category
// "velantoris.sound"). A volume asked for just before the process ends is still set, given
// a fifth of a second at most.
void SetSoundVolumeMBS(double volume);

// Sets the volume asked for last, when it is still on its way, given a fifth of a second at
// most, and ends the thread that sets it, waiting for it half a second at most (a volume
// asked for later starts it again). Done as the application object ends; this is for an
// end of the process without it.
void FinishSettingSoundVolume();

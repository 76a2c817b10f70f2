#pragma once
// The system output volume: the volume of the sound server's default sink.

// Sets every channel of the default sink to the share `volume` of full volume (0.0 silent,
// 0.6 sixty per cent, 1.0 full); values outside 0..1 are held to the nearest end. Returns
// when the server has taken it, or after about a second at most: without a sound server,
// or with one that does not answer, nothing changes and one line goes to the log
// (category "velantoris.sound").
void SetSoundVolumeMBS(double volume);

#pragma once
// The sound and pictures of the bundle's Resources folder, each loaded once and kept.
#include <QPixmap>

class Sound;

Sound *click();                   // "click.wav"; loading is tried once per process
const QPixmap *ADog();            // "A Dog.jpg"
const QPixmap *IconeVelantoris128x128(); // "IconeVelantoris128x128.jpg"
const QPixmap *Lire206x120();     // "Lire-206x120.png"
const QPixmap *Stop128x128();     // "Stop128x128.png"

// Starts decoding the pictures the start-up shows first (the window icon, the splash
// window's backdrop) on a thread of its own, while the GUI thread makes the windows; their
// accessors then take the decoded picture, waiting for the thread only if it is not done.
// Call it once, after the application object is made.
void PrepareStartUpPictures();

#pragma once
// The hidden copies a save makes of a file: ".NAME" followed by a mark that tells what the
// copy is for and six letters, a name that nothing but this application makes, so that the
// copies a killed save left can be told apart and removed. A name too long to take the mark
// is shortened to fit its folder's limit on names. A live copy is locked (flock) for as long
// as it is open, so that another instance removing leftovers leaves it alone.
#include <QByteArray>

#include <sys/types.h>

namespace MarkedCopy {

// A new file in folder for a copy of the file at path, open for writing and locked; its
// path in *copy. -1 with errno set when the folder refuses it.
int create(const QByteArray &folder, const QByteArray &path, const QByteArray &mark, mode_t mode,
           QByteArray *copy);

// Removes from folder the copies of the file at path with that mark that no live save
// holds: regular files of exactly that name's form, not locked. Nothing else is touched.
void removeLeftovers(const QByteArray &folder, const QByteArray &path, const QByteArray &mark);

} // namespace MarkedCopy

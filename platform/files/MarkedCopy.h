#pragma once
// The hidden copies a save makes of a file: ".NAME" followed by a mark that tells what the
// copy is for and six letters, a name that nothing but this application makes, so that the
// copies a killed save left can be told apart and removed. A name too long to take the mark
// is shortened to fit its folder's limit on names. A live copy is locked (flock) for as long
// as it is open, so that another instance removing leftovers leaves it alone.
#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace MarkedCopy {

// The mark of a copy that is not whole yet: the new content of a file being replaced, or the
// old content being copied aside. It holds nothing a user needs once its save is gone.
inline const QByteArray UnfinishedMark(".velantoris-save.");

// A new file in folder for a copy of the file at path, open for reading and writing and
// locked; its path in *copy. -1 with errno set when the folder refuses it.
int create(const QByteArray &folder, const QByteArray &path, const QByteArray &mark, mode_t mode,
           QByteArray *copy);

// Gives the copy at *copy, in folder, the name of a copy of the file at path with another
// mark, never taking the place of a file already there; its new path in *copy. The lock of an
// open copy goes with it. False with errno set.
bool rename(QByteArray *copy, const QByteArray &folder, const QByteArray &path, const QByteArray &mark);

// Removes from folder the copies of the file at path with that mark that no live save
// holds: regular files of exactly that name's form, not locked. Nothing else is touched.
void removeLeftovers(const QByteArray &folder, const QByteArray &path, const QByteArray &mark);

// The same for the copies with that mark whatever file name they were made under: for a
// mark that itself tells which file the copy is of.
void removeLeftovers(const QByteArray &folder, const QByteArray &mark);

// The copies in folder with that mark, whatever file name they were made under, live or not.
QList<QByteArray> find(const QByteArray &folder, const QByteArray &mark);

// Opens the copy at path for reading and locks it, so that it is this save's from now on: -1
// when it is not a regular file, cannot be opened, or a live save holds it.
int openUnheld(const QByteArray &path);

} // namespace MarkedCopy

#pragma once
// The update driver's settings: whether to look for a newer version at start, and the two
// lines the preferences file keeps for it.
#include <QtGlobal>

class QTextStream;

namespace SparkleModule {

extern bool CheckAtStart;
extern bool AfficheSiUpToDate;

// Writes "CheckAtStart" and then "true" or "false".
void WriteCheckStartPrefs(QTextStream *out);
// Reads two lines: the first is ignored, the second sets CheckAtStart when it is "true".
void ReadCheckStartPrefs(QTextStream *in);

// The same two lines for a given value, as the preferences file's owner writes and reads them.
void WriteCheckStartLines(QTextStream &out, bool checkAtStart);
bool ReadCheckStartLines(QTextStream &in);

} // namespace SparkleModule

#include "update/SparkleModule.h"

#include "platform/Exceptions.h"

#include <QTextStream>

namespace SparkleModule {

bool CheckAtStart = false;
bool AfficheSiUpToDate = false;

void WriteCheckStartLines(QTextStream &out, bool checkAtStart)
{
    out << "CheckAtStart\n" << (checkAtStart ? "true" : "false") << '\n';
}

bool ReadCheckStartLines(QTextStream &in)
{
    in.readLine();
    return in.readLine() == QLatin1String("true");
}

void WriteCheckStartPrefs(QTextStream *out)
{
    WriteCheckStartLines(*notNil(out, "no output stream"), CheckAtStart);
}

void ReadCheckStartPrefs(QTextStream *in)
{
    CheckAtStart = ReadCheckStartLines(*notNil(in, "no input stream"));
}

} // namespace SparkleModule

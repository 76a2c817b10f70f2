#include "update/SparkleModule.h"

#include "platform/Exceptions.h"

#include <QTextStream>

namespace SparkleModule {

bool CheckAtStart = false;
bool AfficheSiUpToDate = false;

void WriteCheckStartPrefs(QTextStream *out)
{
    QTextStream &s = *notNil(out, "no output stream");
    s << "CheckAtStart\n" << (CheckAtStart ? "true" : "false") << '\n';
}

void ReadCheckStartPrefs(QTextStream *in)
{
    QTextStream &s = *notNil(in, "no input stream");
    s.readLine();
    CheckAtStart = s.readLine() == QLatin1String("true");
}

} // namespace SparkleModule

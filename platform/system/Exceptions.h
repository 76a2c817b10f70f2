#pragma once
// The failures the application's code raises, as the framework's exceptions would be:
// a missing object, an index outside a list, and an input/output failure with its code.
#include <stdexcept>
#include <QString>

class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const QString &what = QStringLiteral("nil object"))
        : std::runtime_error(what.toStdString()) {}
};

class OutOfBoundsException : public std::out_of_range {
public:
    explicit OutOfBoundsException(const QString &what = QStringLiteral("out of bounds"))
        : std::out_of_range(what.toStdString()) {}
};

class IOException : public std::runtime_error {
public:
    explicit IOException(int code, const QString &what = QStringLiteral("input/output error"))
        : std::runtime_error(what.toStdString()), m_code(code) {}
    int errorCode() const { return m_code; }

private:
    int m_code;
};

// Raises NilObjectException when the pointer is null; returns it otherwise, so that
// "find it, then use it" reads as one expression at the call site.
template <typename T>
T *notNil(T *p, const char *what = "nil object")
{
    if (!p)
        throw NilObjectException(QString::fromLatin1(what));
    return p;
}

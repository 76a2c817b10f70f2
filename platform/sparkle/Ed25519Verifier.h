#pragma once
// Checks a downloaded update against the maker's Ed25519 public key: the signature covers
// the file's bytes, whole.
//
// The file is read and hashed a block at a time, and the check may be stopped between two
// blocks: an update of a gigabyte takes seconds to check, and nobody should wait for the
// rest of it once the user cancelled or quit.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace SparkleFramework {

enum class SignatureCheck {
    Valid,
    Invalid,          // the signature does not match the file and the key
    MalformedSignature, // missing, not base64, or not 64 bytes
    MalformedKey,     // not 32 bytes
    Unreadable,       // the file cannot be read
    Stopped           // stopped before its end: no verdict
};

// The bytes read and hashed between two questions whether to stop: about a millisecond's
// work.
constexpr qint64 SignatureCheckBlockBytes = qint64(1) << 20;

// stop, when given, is asked before each block of the file; once it answers true the check
// reads no more and ends Stopped.
SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64,
                                   const std::function<bool()> &stop = {});

} // namespace SparkleFramework

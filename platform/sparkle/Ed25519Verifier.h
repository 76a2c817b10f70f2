#pragma once
// Checks a downloaded update against the maker's Ed25519 public key: the signature covers
// the file's bytes, whole.
//
// The crypto library verifies pure Ed25519 in one call over the whole message (its hash
// runs over the signature's first half, the key and then the message, and cannot be fed in
// parts), so the file is mapped rather than read into memory, and the check cannot be
// stopped before its end: one that nobody waits for any more (a Cancel, a quit) is left to
// finish, its verdict dropped. The file may be removed meanwhile, never cut short: the
// mapping keeps the bytes of a removed file, but a mapping past a file's end faults.
#include <QByteArray>
#include <QString>

namespace SparkleFramework {

enum class SignatureCheck {
    Valid,
    Invalid,          // the signature does not match the file and the key
    MalformedSignature, // missing, not base64, or not 64 bytes
    MalformedKey,     // not 32 bytes, or an encoding of a point that RFC 8032 refuses and the
                      // crypto library takes (a y not below p, or x = 0 given a sign)
    Unreadable        // the file cannot be read
};

SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64);

} // namespace SparkleFramework

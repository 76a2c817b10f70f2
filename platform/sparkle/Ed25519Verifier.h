#pragma once
// Checks a downloaded update against the maker's Ed25519 public key: the signature covers
// the file's bytes, whole.
#include <QByteArray>
#include <QString>

namespace SparkleFramework {

enum class SignatureCheck {
    Valid,
    Invalid,          // the signature does not match the file and the key
    MalformedSignature, // missing, not base64, or not 64 bytes
    MalformedKey,     // not 32 bytes
    Unreadable        // the file cannot be read
};

SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64);

} // namespace SparkleFramework

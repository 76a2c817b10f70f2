#include "Ed25519Verifier.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>

namespace SparkleFramework {

namespace {

struct PKeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64)
{
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (signatureBase64.trimmed().isEmpty() || !signature || signature.decoded.size() != 64)
        return SignatureCheck::MalformedSignature;
    if (publicKey.size() != 32)
        return SignatureCheck::MalformedKey;

    std::unique_ptr<EVP_PKEY, PKeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        size_t(publicKey.size())));
    if (!key)
        return SignatureCheck::MalformedKey;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    // Ed25519 signs the message whole: map the file rather than read it into memory.
    const qint64 size = file.size();
    const uchar *data = nullptr;
    static const uchar empty = 0;
    if (size > 0) {
        data = file.map(0, size);
        if (!data)
            return SignatureCheck::Unreadable;
    } else {
        data = &empty;
    }

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::Invalid;
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
        size_t(signature.decoded.size()), data, size_t(size));
    return verdict == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace SparkleFramework

#include "Ed25519Verifier.h"

#include "platform/system/RuntimeLibrary.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>

namespace SparkleFramework {

namespace {

// The crypto library is loaded with the first check, not with the framework: the framework
// is loaded at every start, a check happens only when an update comes. Only its header is
// used here.
struct Crypto {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
};

// Null when the library or one of its functions is missing.
const Crypto *crypto()
{
    static const Crypto *const loaded = []() -> const Crypto * {
        void *library = RuntimeLibrary::open("libcrypto.so.3");
        if (!library)
            return nullptr;
        static Crypto c;
        using RuntimeLibrary::find;
        if (!find(library, c.newRawPublicKey, "EVP_PKEY_new_raw_public_key")
            || !find(library, c.freeKey, "EVP_PKEY_free") || !find(library, c.newContext, "EVP_MD_CTX_new")
            || !find(library, c.freeContext, "EVP_MD_CTX_free")
            || !find(library, c.verifyInit, "EVP_DigestVerifyInit") || !find(library, c.verify, "EVP_DigestVerify"))
            return nullptr;
        return &c;
    }();
    return loaded;
}

struct KeyFree {
    void operator()(EVP_PKEY *key) const { crypto()->freeKey(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { crypto()->freeContext(context); }
};

// RFC 8032 (5.1.3) refuses two encodings of a point that the library takes as another
// encoding of the same point: a y not below p = 2^255 - 19 (the library reduces it), and
// x = 0 given the sign bit (y = 1 or y = p - 1; the library drops the sign).
bool canonicalKey(const QByteArray &key)
{
    QByteArray y = key;
    y[31] = char(y[31] & 0x7f);
    const bool xHasSign = (key[31] & 0x80) != 0;
    const QByteArray tail(30, char(0xff));
    const bool nearP = y.mid(1, 30) == tail && uchar(y[31]) == 0x7f;
    if (nearP && uchar(y[0]) >= 0xed)
        return false; // y >= p
    if (xHasSign && ((nearP && uchar(y[0]) == 0xec) || y == QByteArray(1, '\1') + QByteArray(31, '\0')))
        return false; // y = p - 1 or y = 1: x = 0, which has no sign
    return true;
}

} // namespace

SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64)
{
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (signatureBase64.trimmed().isEmpty() || !signature || signature.decoded.size() != 64)
        return SignatureCheck::MalformedSignature;
    if (publicKey.size() != 32 || !canonicalKey(publicKey))
        return SignatureCheck::MalformedKey;

    // Without the library nothing can be shown to be signed: nothing lands.
    const Crypto *c = crypto();
    if (!c)
        return SignatureCheck::Invalid;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(c->newRawPublicKey(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        size_t(publicKey.size())));
    if (!key)
        return SignatureCheck::MalformedKey;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    // An empty file cannot be mapped: its message is empty.
    const qint64 size = file.size();
    static const uchar nothing = 0;
    const uchar *message = &nothing;
    if (size > 0 && !(message = file.map(0, size)))
        return SignatureCheck::Unreadable;

    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(c->newContext());
    if (!context || c->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::Invalid;
    const int verdict = c->verify(context.get(),
                                  reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
                                  size_t(signature.decoded.size()), message, size_t(size));
    return verdict == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace SparkleFramework

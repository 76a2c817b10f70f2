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
        if (!RuntimeLibrary::find(library, c.newRawPublicKey, "EVP_PKEY_new_raw_public_key")
            || !RuntimeLibrary::find(library, c.freeKey, "EVP_PKEY_free")
            || !RuntimeLibrary::find(library, c.newContext, "EVP_MD_CTX_new")
            || !RuntimeLibrary::find(library, c.freeContext, "EVP_MD_CTX_free")
            || !RuntimeLibrary::find(library, c.verifyInit, "EVP_DigestVerifyInit")
            || !RuntimeLibrary::find(library, c.verify, "EVP_DigestVerify"))
            return nullptr;
        return &c;
    }();
    return loaded;
}

struct PKeyFree {
    void operator()(EVP_PKEY *key) const { crypto()->freeKey(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *context) const { crypto()->freeContext(context); }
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

    // Without the library nothing can be shown to be signed: nothing lands.
    const Crypto *c = crypto();
    if (!c)
        return SignatureCheck::Invalid;
    std::unique_ptr<EVP_PKEY, PKeyFree> key(c->newRawPublicKey(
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

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(c->newContext());
    if (!context || c->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::Invalid;
    const int verdict = c->verify(
        context.get(), reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
        size_t(signature.decoded.size()), data, size_t(size));
    return verdict == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace SparkleFramework

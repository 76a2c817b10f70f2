#include "Ed25519Verifier.h"

#include "platform/system/RuntimeLibrary.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>

namespace SparkleFramework {

namespace {

// The crypto library is loaded with the first check, not with the framework: the framework
// is loaded at every start, a check happens only when an update comes. Only its header is
// used here.
//
// Its Ed25519 verification takes the message in one call: the signature's hash runs over
// the signature's first half, the key and then the whole message, and cannot be fed in
// parts, so such a call over a gigabyte could not be stopped before its end. The check
// therefore follows RFC 8032 (5.1.7) itself: the hash with the library's SHA-512, a block
// at a time, and the arithmetic on the curve with the library's big numbers.
struct Crypto {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha512) sha512 = nullptr;
    decltype(&EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) digestFinal = nullptr;
    decltype(&BN_CTX_new) newBnContext = nullptr;
    decltype(&BN_CTX_free) freeBnContext = nullptr;
    decltype(&BN_new) newBn = nullptr;
    decltype(&BN_free) freeBn = nullptr;
    decltype(&BN_hex2bn) fromHex = nullptr;
    decltype(&BN_lebin2bn) fromLittleEndian = nullptr;
    decltype(&BN_bn2lebinpad) toLittleEndian = nullptr;
    decltype(&BN_copy) copy = nullptr;
    decltype(&BN_set_word) setWord = nullptr;
    decltype(&BN_clear_bit) clearBit = nullptr;
    decltype(&BN_is_bit_set) isBitSet = nullptr;
    decltype(&BN_is_zero) isZero = nullptr;
    decltype(&BN_is_odd) isOdd = nullptr;
    decltype(&BN_cmp) compare = nullptr;
    decltype(&BN_sub) subtract = nullptr;
    decltype(&BN_nnmod) reduce = nullptr;
    decltype(&BN_mod_add) modAdd = nullptr;
    decltype(&BN_mod_sub) modSub = nullptr;
    decltype(&BN_mod_mul) modMul = nullptr;
    decltype(&BN_mod_inverse) modInverse = nullptr;
    decltype(&BN_mod_sqrt) modSqrt = nullptr;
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
        if (!find(library, c.newContext, "EVP_MD_CTX_new") || !find(library, c.freeContext, "EVP_MD_CTX_free")
            || !find(library, c.sha512, "EVP_sha512") || !find(library, c.digestInit, "EVP_DigestInit_ex")
            || !find(library, c.digestUpdate, "EVP_DigestUpdate")
            || !find(library, c.digestFinal, "EVP_DigestFinal_ex")
            || !find(library, c.newBnContext, "BN_CTX_new") || !find(library, c.freeBnContext, "BN_CTX_free")
            || !find(library, c.newBn, "BN_new") || !find(library, c.freeBn, "BN_free")
            || !find(library, c.fromHex, "BN_hex2bn") || !find(library, c.fromLittleEndian, "BN_lebin2bn")
            || !find(library, c.toLittleEndian, "BN_bn2lebinpad") || !find(library, c.copy, "BN_copy")
            || !find(library, c.setWord, "BN_set_word") || !find(library, c.clearBit, "BN_clear_bit")
            || !find(library, c.isBitSet, "BN_is_bit_set") || !find(library, c.isZero, "BN_is_zero")
            || !find(library, c.isOdd, "BN_is_odd") || !find(library, c.compare, "BN_cmp")
            || !find(library, c.subtract, "BN_sub") || !find(library, c.reduce, "BN_nnmod")
            || !find(library, c.modAdd, "BN_mod_add") || !find(library, c.modSub, "BN_mod_sub")
            || !find(library, c.modMul, "BN_mod_mul") || !find(library, c.modInverse, "BN_mod_inverse")
            || !find(library, c.modSqrt, "BN_mod_sqrt"))
            return nullptr;
        return &c;
    }();
    return loaded;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX *context) const { crypto()->freeContext(context); }
};

// A big number of the library's; false-y when it could not be made.
class Number
{
public:
    Number() : m_n(crypto()->newBn()) {}
    ~Number() { crypto()->freeBn(m_n); }
    Number(const Number &) = delete;
    Number &operator=(const Number &) = delete;
    BIGNUM *get() const { return m_n; }
    explicit operator bool() const { return m_n != nullptr; }

private:
    BIGNUM *m_n;
};

using Bytes32 = std::array<unsigned char, 32>;

// The curve's arithmetic modulo p = 2^255 - 19, on points in extended coordinates
// (X : Y : Z : T), x = X/Z, y = Y/Z, x*y = T/Z (RFC 8032, 5.1.4). Every step that fails (the
// library out of memory) makes ok false; the check then finds the signature invalid.
class Curve
{
public:
    struct Point {
        Number x, y, z, t;
    };

    Curve() : m_context(crypto()->newBnContext())
    {
        const Crypto *c = crypto();
        BIGNUM *p = m_p.get(), *l = m_l.get(), *d = m_d.get();
        ok = m_context && m_p && m_l && m_d && m_d2 && m_bx && m_by
            && c->fromHex(&p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed")
            && c->fromHex(&l, "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed")
            && c->fromHex(&d, "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3")
            && c->modAdd(m_d2.get(), m_d.get(), m_d.get(), m_p.get(), m_context);
        BIGNUM *bx = m_bx.get(), *by = m_by.get();
        ok = ok && c->fromHex(&bx, "216936d3cd6e53fec0a4e231fdd6dc5c692cc7609525a7b2c9562d608f25d51a")
            && c->fromHex(&by, "6666666666666666666666666666666666666666666666666666666666666658");
    }
    ~Curve() { crypto()->freeBnContext(m_context); }
    Curve(const Curve &) = delete;
    Curve &operator=(const Curve &) = delete;

    bool ok = false;

    const BIGNUM *order() const { return m_l.get(); }
    BN_CTX *context() const { return m_context; }

    // The point of affine coordinates (x, y).
    void fromAffine(Point &point, const BIGNUM *x, const BIGNUM *y)
    {
        const Crypto *c = crypto();
        ok = ok && point.x && point.y && point.z && point.t && c->copy(point.x.get(), x)
            && c->copy(point.y.get(), y) && c->setWord(point.z.get(), 1) && mul(point.t.get(), x, y);
    }

    void base(Point &point) { fromAffine(point, m_bx.get(), m_by.get()); }

    void identity(Point &point)
    {
        const Crypto *c = crypto();
        ok = ok && point.x && point.y && point.z && point.t && c->setWord(point.x.get(), 0)
            && c->setWord(point.y.get(), 1) && c->setWord(point.z.get(), 1) && c->setWord(point.t.get(), 0);
    }

    // The point an encoding stands for: y in little-endian, the top bit x's parity (RFC
    // 8032, 5.1.3). False for an encoding of no point, and for a y that is not below p.
    bool decode(Point &point, const Bytes32 &encoded)
    {
        const Crypto *c = crypto();
        Number y, u, v, x;
        if (!ok || !y || !u || !v || !x)
            return ok = false;
        const bool xOdd = (encoded[31] & 0x80) != 0;
        if (!c->fromLittleEndian(encoded.data(), int(encoded.size()), y.get()) || !c->clearBit(y.get(), 255))
            return ok = false;
        if (c->compare(y.get(), m_p.get()) >= 0)
            return false;
        // x^2 = (y^2 - 1) / (d y^2 + 1); the denominator is never zero, d being no square.
        Number one, inverse;
        if (!one || !inverse || !c->setWord(one.get(), 1) || !mul(u.get(), y.get(), y.get())
            || !mul(v.get(), u.get(), m_d.get()) || !c->modAdd(v.get(), v.get(), one.get(), m_p.get(), m_context)
            || !c->modSub(u.get(), u.get(), one.get(), m_p.get(), m_context)
            || !c->modInverse(inverse.get(), v.get(), m_p.get(), m_context) || !mul(u.get(), u.get(), inverse.get()))
            return ok = false;
        if (c->isZero(u.get())) {
            if (xOdd)
                return false;
            if (!c->setWord(x.get(), 0))
                return ok = false;
        } else if (!c->modSqrt(x.get(), u.get(), m_p.get(), m_context)) {
            return false; // no square root: no point
        }
        if (bool(c->isOdd(x.get())) != xOdd && !c->subtract(x.get(), m_p.get(), x.get()))
            return ok = false;
        fromAffine(point, x.get(), y.get());
        return ok;
    }

    Bytes32 encode(const Point &point)
    {
        const Crypto *c = crypto();
        Bytes32 encoded{};
        Number inverse, x, y;
        if (!ok || !inverse || !x || !y || !c->modInverse(inverse.get(), point.z.get(), m_p.get(), m_context)
            || !mul(x.get(), point.x.get(), inverse.get()) || !mul(y.get(), point.y.get(), inverse.get())
            || c->toLittleEndian(y.get(), encoded.data(), int(encoded.size())) != int(encoded.size())) {
            ok = false;
            return encoded;
        }
        if (c->isOdd(x.get()))
            encoded[31] |= 0x80;
        return encoded;
    }

    void negate(Point &point)
    {
        const Crypto *c = crypto();
        ok = ok && c->subtract(point.x.get(), m_p.get(), point.x.get())
            && c->subtract(point.t.get(), m_p.get(), point.t.get()) && c->reduce(point.x.get(), point.x.get(), m_p.get(), m_context)
            && c->reduce(point.t.get(), point.t.get(), m_p.get(), m_context);
    }

    // sum += other: the twisted Edwards addition with a = -1, which holds for doubling too
    // (RFC 8032, 5.1.4).
    void add(Point &sum, const Point &other)
    {
        const Crypto *c = crypto();
        BIGNUM *p = m_p.get();
        Number a, b, cc, d, e, f, g, h, t;
        ok = ok && a && b && cc && d && e && f && g && h && t
            && c->modSub(a.get(), sum.y.get(), sum.x.get(), p, m_context)
            && c->modSub(t.get(), other.y.get(), other.x.get(), p, m_context) && mul(a.get(), a.get(), t.get())
            && c->modAdd(b.get(), sum.y.get(), sum.x.get(), p, m_context)
            && c->modAdd(t.get(), other.y.get(), other.x.get(), p, m_context) && mul(b.get(), b.get(), t.get())
            && mul(cc.get(), sum.t.get(), m_d2.get()) && mul(cc.get(), cc.get(), other.t.get())
            && mul(d.get(), sum.z.get(), other.z.get()) && c->modAdd(d.get(), d.get(), d.get(), p, m_context)
            && c->modSub(e.get(), b.get(), a.get(), p, m_context) && c->modSub(f.get(), d.get(), cc.get(), p, m_context)
            && c->modAdd(g.get(), d.get(), cc.get(), p, m_context) && c->modAdd(h.get(), b.get(), a.get(), p, m_context)
            && mul(sum.x.get(), e.get(), f.get()) && mul(sum.y.get(), g.get(), h.get())
            && mul(sum.t.get(), e.get(), h.get()) && mul(sum.z.get(), f.get(), g.get());
    }

    // [s]first + [t]second, the scalars below the group's order.
    void doubleMultiply(Point &result, const BIGNUM *s, const Point &first, const BIGNUM *t, const Point &second)
    {
        const Crypto *c = crypto();
        identity(result);
        for (int bit = 252; bit >= 0 && ok; --bit) {
            add(result, result);
            if (c->isBitSet(s, bit))
                add(result, first);
            if (c->isBitSet(t, bit))
                add(result, second);
        }
    }

private:
    bool mul(BIGNUM *r, const BIGNUM *a, const BIGNUM *b)
    {
        return crypto()->modMul(r, a, b, m_p.get(), m_context) == 1;
    }

    BN_CTX *m_context;
    Number m_p, m_l, m_d, m_d2, m_bx, m_by;
};

} // namespace

SignatureCheck verifyFileSignature(const QString &path, const QByteArray &publicKey,
                                   const QString &signatureBase64, const std::function<bool()> &stop)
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
    const auto *sig = reinterpret_cast<const unsigned char *>(signature.decoded.constData());
    const auto *key = reinterpret_cast<const unsigned char *>(publicKey.constData());
    Bytes32 r, keyBytes;
    std::copy(sig, sig + 32, r.begin());
    std::copy(key, key + 32, keyBytes.begin());

    // The key and the signature's second half, S, which must be below the group's order.
    Curve curve;
    Curve::Point a, b, check;
    Number s, k;
    if (!s || !k || !c->fromLittleEndian(sig + 32, 32, s.get()) || !curve.ok)
        return SignatureCheck::Invalid;
    if (c->compare(s.get(), curve.order()) >= 0 || !curve.decode(a, keyBytes))
        return SignatureCheck::Invalid;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    // k = SHA-512(R || A || message), the message a block at a time.
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> hash(c->newContext());
    if (!hash || c->digestInit(hash.get(), c->sha512(), nullptr) != 1
        || c->digestUpdate(hash.get(), r.data(), r.size()) != 1
        || c->digestUpdate(hash.get(), keyBytes.data(), keyBytes.size()) != 1)
        return SignatureCheck::Invalid;
    QByteArray block(SignatureCheckBlockBytes, Qt::Uninitialized);
    for (;;) {
        if (stop && stop())
            return SignatureCheck::Stopped;
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return SignatureCheck::Unreadable;
        if (read == 0)
            break;
        if (c->digestUpdate(hash.get(), block.constData(), size_t(read)) != 1)
            return SignatureCheck::Invalid;
    }
    unsigned char digest[64];
    unsigned int digestSize = 0;
    if (c->digestFinal(hash.get(), digest, &digestSize) != 1 || digestSize != sizeof digest
        || !c->fromLittleEndian(digest, int(digestSize), k.get())
        || !c->reduce(k.get(), k.get(), curve.order(), curve.context()))
        return SignatureCheck::Invalid;

    // Valid when [S]B - [k]A is the point R: encoded, it gives R's bytes again.
    curve.base(b);
    curve.negate(a);
    curve.doubleMultiply(check, s.get(), b, k.get(), a);
    const Bytes32 encoded = curve.encode(check);
    return curve.ok && encoded == r ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace SparkleFramework

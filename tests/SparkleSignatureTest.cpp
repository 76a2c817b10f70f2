// The signature check of a downloaded update, on the crypto library's own verification over
// the file mapped whole: it agrees with RFC 8032's examples and with the library's verdict on
// signed and altered updates, refuses S at and above the group's order, and keys that are no
// point or name one in a form RFC 8032 refuses.
#include "platform/sparkle/Ed25519Verifier.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>

using namespace SparkleFramework;

Q_DECLARE_METATYPE(SparkleFramework::SignatureCheck)

namespace {

// The group's order L, little-endian: added to S, it gives a second S that the equation
// alone would accept.
const QByteArray GroupOrder = QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
// The neutral point (x = 0, y = 1), encoded.
const QByteArray Neutral = QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000000");
const QByteArray Zero(32, '\0');

struct NumberFree {
    void operator()(BIGNUM *n) const { BN_free(n); }
};
using Number = std::unique_ptr<BIGNUM, NumberFree>;

// Whether an encoded key names a point: x^2 = (y^2 - 1) / (d y^2 + 1) modulo p has a root,
// that is (y^2 - 1)(d y^2 + 1) is 0 or a square, by Euler's criterion.
bool isOnTheCurve(const QByteArray &key)
{
    QByteArray y = key;
    y[31] = char(y[31] & 0x7f);
    BIGNUM *p = nullptr, *d = nullptr;
    BN_hex2bn(&p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
    BN_hex2bn(&d, "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
    const Number pn(p), dn(d), yn(BN_lebin2bn(reinterpret_cast<const unsigned char *>(y.constData()), 32, nullptr));
    const Number y2(BN_new()), u(BN_new()), v(BN_new()), e(BN_new()), r(BN_new());
    BN_CTX *context = BN_CTX_new();
    BN_mod_sqr(y2.get(), yn.get(), p, context);
    BN_sub(u.get(), y2.get(), BN_value_one());
    BN_mod_mul(v.get(), y2.get(), d, p, context);
    BN_add(v.get(), v.get(), BN_value_one());
    BN_mod_mul(u.get(), u.get(), v.get(), p, context);
    BN_sub(e.get(), p, BN_value_one());
    BN_rshift1(e.get(), e.get());
    BN_mod_exp(r.get(), u.get(), e.get(), p, context);
    BN_CTX_free(context);
    return BN_is_zero(r.get()) || BN_is_one(r.get());
}

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key newKey()
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    return Key(key);
}

QByteArray publicKeyOf(EVP_PKEY *key)
{
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &length);
    return QByteArray(reinterpret_cast<const char *>(raw), int(length));
}

QByteArray sign(EVP_PKEY *key, const QByteArray &message)
{
    unsigned char signature[64];
    size_t length = sizeof signature;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(message.constData()),
                   size_t(message.size()));
    EVP_MD_CTX_free(context);
    return QByteArray(reinterpret_cast<const char *>(signature), int(length));
}

// The crypto library's verdict, in one call over the whole message.
bool libraryVerifies(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &message)
{
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                        size_t(publicKey.size())));
    if (!key)
        return false;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool valid = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
            == 1;
    EVP_MD_CTX_free(context);
    return valid;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray flippedBit(QByteArray bytes)
{
    const int bit = int(QRandomGenerator::global()->bounded(int(bytes.size()) * 8));
    bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
    return bytes;
}

} // namespace

class SparkleSignatureTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const QByteArray m_message = randomBytes(100);

    QString fileOf(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("update.part"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    SignatureCheck check(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &message)
    {
        return verifyFileSignature(fileOf(message), publicKey, QString::fromLatin1(signature.toBase64()));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rfc8032Examples_data()
    {
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("empty message")
            << QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a") << QByteArray()
            << QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::newRow("one byte")
            << QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c") << QByteArray::fromHex("72")
            << QByteArray::fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::newRow("two bytes")
            << QByteArray::fromHex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025") << QByteArray::fromHex("af82")
            << QByteArray::fromHex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }
    void rfc8032Examples()
    {
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        QCOMPARE(check(publicKey, signature, message), SignatureCheck::Valid);
        QCOMPARE(check(publicKey, flippedBit(signature), message), SignatureCheck::Invalid);
    }

    // Keys and updates of the run's own, mapped whole whatever their size (an empty one
    // cannot be mapped, and a page's end is where a mapping ends): the check says what the
    // library says of each, signed as it is and altered by one bit.
    void agreesWithTheLibrary()
    {
        const qsizetype sizes[] = {0, 3, 4095, 4096, 4097, 3 * 1024 * 1024 + 17};
        int checked = 0;
        for (qsizetype size : sizes) {
            for (int round = 0; round < 2; ++round) {
                const Key key = newKey();
                QVERIFY(key);
                const QByteArray publicKey = publicKeyOf(key.get());
                const QByteArray message = randomBytes(size);
                const QByteArray signature = sign(key.get(), message);
                QCOMPARE(check(publicKey, signature, message), SignatureCheck::Valid);
                QList<std::tuple<QByteArray, QByteArray, QByteArray>> altered = {
                    {flippedBit(publicKey), signature, message},
                    {publicKey, flippedBit(signature.left(32)) + signature.mid(32), message},
                    {publicKey, signature.left(32) + flippedBit(signature.mid(32)), message},
                };
                if (size > 0)
                    altered.append({publicKey, signature, flippedBit(message)});
                for (const auto &[k, s, m] : altered) {
                    const SignatureCheck verdict = check(k, s, m);
                    QCOMPARE(verdict == SignatureCheck::Valid, libraryVerifies(k, s, m));
                    QCOMPARE(verdict, SignatureCheck::Invalid);
                    ++checked;
                }
            }
        }
        qInfo("%d altered signatures refused, as the library refuses them", checked);
    }

    // Signatures that hold the equation [S]B = R + [k]A but are not the signer's, and keys
    // that are no point or name one in a form RFC 8032 refuses. Where the equation holds for
    // a signature or a key set right (S reduced below the order, the key in its canonical
    // form), the row says so: the verdict then rests on the row's fault alone.
    void refusesWhatIsNotASignature_data()
    {
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("keySetRight");
        QTest::addColumn<QByteArray>("signatureSetRight");
        QTest::addColumn<SignatureCheck>("verdict");

        const Key key = newKey();
        QVERIFY(key);
        const QByteArray signature = sign(key.get(), m_message);
        // S < L < 2^253, so S + L still fits in 32 bytes.
        QByteArray sPlusL = signature;
        int carry = 0;
        for (int i = 0; i < 32; ++i) {
            const int sum = quint8(sPlusL[32 + i]) + quint8(GroupOrder[i]) + carry;
            sPlusL[32 + i] = char(sum & 0xff);
            carry = sum >> 8;
        }
        QTest::newRow("S plus the group's order")
            << publicKeyOf(key.get()) << sPlusL << publicKeyOf(key.get()) << signature << SignatureCheck::Invalid;
        // Under the neutral point as key, R the neutral point and S = 0 hold the equation
        // for any message: so does S = L, which the library must refuse on S alone.
        QTest::newRow("S at the group's order")
            << Neutral << Neutral + GroupOrder << Neutral << Neutral + Zero << SignatureCheck::Invalid;
        // y = 2: x^2 = (y^2 - 1) / (d y^2 + 1) has no root modulo p (checked below).
        QTest::newRow("a key that is no point of the curve")
            << QByteArray::fromHex("0200000000000000000000000000000000000000000000000000000000000000")
            << Neutral + Zero << QByteArray() << QByteArray() << SignatureCheck::Invalid;
        // p + 1, which the library reduces to y = 1, the neutral point.
        QTest::newRow("a key whose y is not below p")
            << QByteArray::fromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")
            << Neutral + Zero << Neutral << Neutral + Zero << SignatureCheck::MalformedKey;
        // The neutral point again (x = 0), its sign bit set.
        QTest::newRow("a key whose x is 0 given a sign")
            << QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000000000080")
            << Neutral + Zero << Neutral << Neutral + Zero << SignatureCheck::MalformedKey;
    }
    void refusesWhatIsNotASignature()
    {
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, keySetRight);
        QFETCH(QByteArray, signatureSetRight);
        QFETCH(SignatureCheck, verdict);
        if (keySetRight.isEmpty())
            QVERIFY2(!isOnTheCurve(publicKey), "the row's key is a point of the curve");
        else
            QVERIFY2(libraryVerifies(keySetRight, signatureSetRight, m_message),
                     "the equation does not hold for the row's signature or key set right");
        QCOMPARE(check(publicKey, signature, m_message), verdict);
    }
};

QTEST_MAIN(SparkleSignatureTest)
#include "SparkleSignatureTest.moc"

// The signature check of a downloaded update, which hashes the file a block at a time so that
// it can stop between two blocks: it agrees with RFC 8032's examples and with the crypto
// library's own verification, signature by signature, and once told to stop it reads no
// further block.
#include "platform/sparkle/Ed25519Verifier.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <openssl/evp.h>

using namespace SparkleFramework;

namespace {

// The group's order, little-endian: added to S, it gives a second S that the equation
// alone would accept.
const QByteArray GroupOrder = QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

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

    // Keys and updates of the run's own, their sizes on both sides of a block's end: the
    // check says what the library says of each, signed as it is and altered by one bit.
    void agreesWithTheLibrary()
    {
        const qsizetype sizes[] = {3, 4096, SignatureCheckBlockBytes - 1, SignatureCheckBlockBytes,
                                   2 * SignatureCheckBlockBytes + 17};
        int checked = 0;
        for (qsizetype size : sizes) {
            for (int round = 0; round < 4; ++round) {
                const Key key = newKey();
                QVERIFY(key);
                const QByteArray publicKey = publicKeyOf(key.get());
                const QByteArray message = randomBytes(size);
                const QByteArray signature = sign(key.get(), message);
                QCOMPARE(check(publicKey, signature, message), SignatureCheck::Valid);
                const QList<std::tuple<QByteArray, QByteArray, QByteArray>> altered = {
                    {flippedBit(publicKey), signature, message},
                    {publicKey, flippedBit(signature.left(32)) + signature.mid(32), message},
                    {publicKey, signature.left(32) + flippedBit(signature.mid(32)), message},
                    {publicKey, signature, flippedBit(message)},
                };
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

    // Signatures that hold the equation but are not the signer's, and keys that are no point.
    void refusesWhatIsNotASignature_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("S plus the group's order") << 0;
        QTest::newRow("a key that is no point of the curve") << 1;
        QTest::newRow("a key whose y is not below p") << 2;
    }
    void refusesWhatIsNotASignature()
    {
        QFETCH(int, fault);
        const Key key = newKey();
        QVERIFY(key);
        QByteArray publicKey = publicKeyOf(key.get());
        const QByteArray message = randomBytes(100);
        QByteArray signature = sign(key.get(), message);
        switch (fault) {
        case 0: {
            // S < 2^253, so S + L still fits in 32 bytes.
            int carry = 0;
            for (int i = 0; i < 32; ++i) {
                const int sum = quint8(signature[32 + i]) + quint8(GroupOrder[i]) + carry;
                signature[32 + i] = char(sum & 0xff);
                carry = sum >> 8;
            }
            break;
        }
        case 1:
            // y = 2: (y^2 - 1) / (d y^2 + 1) has no square root modulo p.
            publicKey = QByteArray::fromHex("0200000000000000000000000000000000000000000000000000000000000000");
            break;
        case 2:
            // p + 1, which stands for y = 1 when reduced: the encoding is not canonical.
            publicKey = QByteArray::fromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
            break;
        }
        QCOMPARE(check(publicKey, signature, message), SignatureCheck::Invalid);
    }

    // The check asks whether to stop before each block and, told to, reads no further.
    void stopsAtTheNextBlock()
    {
        const Key key = newKey();
        QVERIFY(key);
        const QByteArray message = randomBytes(5 * SignatureCheckBlockBytes + 1);
        const QString path = fileOf(message);
        const QString signature = QString::fromLatin1(sign(key.get(), message).toBase64());
        int asked = 0;
        const auto stopAtThird = [&asked] { return ++asked == 3; };
        QCOMPARE(verifyFileSignature(path, publicKeyOf(key.get()), signature, stopAtThird), SignatureCheck::Stopped);
        QCOMPARE(asked, 3);
        asked = 0;
        QCOMPARE(verifyFileSignature(path, publicKeyOf(key.get()), signature, [&asked] {
                     ++asked;
                     return false;
                 }),
                 SignatureCheck::Valid);
        QVERIFY2(asked >= 6, qPrintable(QString::number(asked)));
    }
};

QTEST_MAIN(SparkleSignatureTest)
#include "SparkleSignatureTest.moc"

/*
 * Builds a throwaway certificate authority that is also the server's own certificate. The
 * constructor generates the key and certificate with OpenSSL, signs the certificate with its own
 * key, and hands both to Qt as PEM text. isValid tells whether all of that worked; if any step
 * failed, both Qt members stay null. serverConfiguration equips the listening side, while
 * trustForThisProcess edits the process-wide default, so it affects only SSL sockets set up after
 * it runs.
 */
#pragma once
// A TLS identity of the test's own for 127.0.0.1: an EC key and a self-signed certificate
// naming that address, made for the run, so that a test can serve https and trust it.
//
//     SelfSignedCertificate identity;
//     AppcastServer server(identity);           // serves https://127.0.0.1:PORT
//     identity.trustForThisProcess();           // every https client of the process trusts it
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

class SelfSignedCertificate
{
public:
    SelfSignedCertificate()
    {
        // If either allocation fails, nothing is built and the frees below accept null.
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *cert = X509_new();
        if (key && cert) {
            // Version field 2 means X.509 v3, which the extensions added below need.
            X509_set_version(cert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
            // Valid from an hour back to a day ahead, so small clock differences between client
            // and server do not reject it.
            X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
            X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
            X509_set_pubkey(cert, key);
            X509_NAME *name = X509_get_subject_name(cert);
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
            // Issuer equal to subject, with CA:TRUE, lets the certificate be added as a CA that
            // verifies itself.
            X509_set_issuer_name(cert, name);
            addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
            addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
            // If signing fails, both members stay null and isValid returns false.
            if (X509_sign(cert, key, EVP_sha256()) > 0) {
                m_certificate = QSslCertificate(pem(cert), QSsl::Pem);
                m_key = QSslKey(pem(key), QSsl::Ec, QSsl::Pem);
            }
        }
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull(); }
    QSslCertificate certificate() const { return m_certificate; }
    QSslKey key() const { return m_key; }

    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(m_key);
        // Clients are not asked for certificates of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

    void trustForThisProcess() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

private:
    static void addExtension(X509 *cert, int nid, const char *value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The issuer and the subject are both cert, so extensions are resolved against the
        // certificate itself.
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }

    template<typename Write>
    static QByteArray pemOf(Write write)
    {
        BIO *bio = BIO_new(BIO_s_mem());
        write(bio);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The memory buffer is not null-terminated and belongs to bio, so it is copied by length
        // before the free.
        QByteArray bytes(data, int(size));
        BIO_free(bio);
        return bytes;
    }
    static QByteArray pem(X509 *cert)
    {
        return pemOf([cert](BIO *bio) { PEM_write_bio_X509(bio, cert); });
    }
    static QByteArray pem(EVP_PKEY *key)
    {
        // Written with no cipher, so QSslKey reads it without a passphrase.
        return pemOf([key](BIO *bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    }

    QSslCertificate m_certificate;
    QSslKey m_key;
};

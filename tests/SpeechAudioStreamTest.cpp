// The hand-over of speech samples between synthesis and the audio output: bytes the output
// did not take stay for the next write, in order, across the end of the ring; a full buffer
// holds the writer until room is made, and an abort releases it.
#include "platform/speech/SpeechAudioStream.h"

#include <QtTest>
#include <thread>

class SpeechAudioStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesNotTakenAreOfferedAgain_data()
    {
        QTest::addColumn<int>("before");  // bytes written and consumed first, to move the ring
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("taken");
        QTest::newRow("half taken") << 0 << 600 << 300;
        QTest::newRow("nothing taken") << 0 << 600 << 0;
        QTest::newRow("all taken") << 0 << 600 << 600;
        QTest::newRow("across the end of the ring") << 900 << 600 << 250;
    }
    void bytesNotTakenAreOfferedAgain()
    {
        QFETCH(int, before);
        QFETCH(int, offered);
        QFETCH(int, taken);
        SpeechAudioStream stream(1024);
        QByteArray filler(before, 'x');
        QVERIFY(stream.write(filler.constData(), filler.size()));
        stream.consume(before);

        QByteArray data(offered, Qt::Uninitialized);
        for (int i = 0; i < offered; ++i)
            data[i] = char(i % 251);
        QVERIFY(stream.write(data.constData(), data.size()));
        stream.finishWriting();

        QByteArray out(offered, Qt::Uninitialized);
        QCOMPARE(stream.peek(out.data(), offered), qsizetype(offered));
        QCOMPARE(out, data);
        stream.consume(taken);
        QCOMPARE(stream.isDrained(), taken == offered);

        const qsizetype left = stream.peek(out.data(), offered);
        QCOMPARE(left, qsizetype(offered - taken));
        QCOMPARE(out.left(left), data.mid(taken));
        stream.consume(left);
        QVERIFY(stream.isDrained());
    }

    void fullBufferHoldsTheWriterUntilRoomOrAbort_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("room made") << false;
        QTest::newRow("aborted") << true;
    }
    void fullBufferHoldsTheWriterUntilRoomOrAbort()
    {
        QFETCH(bool, abort);
        SpeechAudioStream stream(100);
        const QByteArray data(250, 'a');
        std::atomic<int> result{-1};
        std::thread writer([&] { result = stream.write(data.constData(), data.size()) ? 1 : 0; });
        char out[100];
        if (abort) {
            QTRY_COMPARE(stream.peek(out, 100), qsizetype(100));
            stream.abort();
        } else {
            qsizetype read = 0;
            QTRY_VERIFY([&] {
                const qsizetype n = stream.peek(out, 100);
                stream.consume(n);
                read += n;
                return read == data.size();
            }());
        }
        writer.join();
        QCOMPARE(result.load(), abort ? 0 : 1);
        QCOMPARE(stream.isAborted(), abort);
    }
};

QTEST_GUILESS_MAIN(SpeechAudioStreamTest)
#include "SpeechAudioStreamTest.moc"

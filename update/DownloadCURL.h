#pragma once
// One download into an open file: every received block goes into the file, and the
// progress goes to the setup download window's bar and result line (whichever window
// started the transfer).
#include "platform/network/CURLSMBS.h"

class QFile;

class DownloadCURL : public CURLSMBS {
public:
    // The open file that receives the data; the caller opens and closes it.
    QFile *BinaryDownLoad = nullptr;
    // The download total of the last progress report, in bytes; 0 before any report and
    // when that report knew no total.
    double Size = 0;
    qint32 Percent = 0;

protected:
    qint64 Event_Write(const QByteArray &data) override;
    bool Event_Progress(double dltotal, double dlnow, double ultotal, double ulnow) override;
};

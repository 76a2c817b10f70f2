/*
 * Serves the transfer's callbacks: each received block is written into BinaryDownLoad, and each
 * progress report redraws the download window's bar and percentage line and keeps the reported
 * total in Size.
 */
#include "update/DownloadCURL.h"

#include "platform/system/Exceptions.h"
#include "platform/system/NumberFormat.h"
#include "update/WLoadUpdate.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

qint64 DownloadCURL::Event_Write(const QByteArray &data)
{
    return notNil(BinaryDownLoad, "no download stream")->write(data);
}

bool DownloadCURL::Event_Progress(double dltotal, double dlnow, double, double)
{
    Velantoris::WLoadUpdate *w = notNil(::WLoadUpdate(), "WLoadUpdate");
    qint32 percent = 0;
    if (dltotal == 0) {
        Size = 0;
    } else {
        // With 250000 of 1000000 bytes received, 0.25 × 100 gives 25, shown as "25 %"; with no
        // total known, the line reads "0 %".
        percent = NumberFormat::ToInt32(dlnow / dltotal * 100);
        QProgressBar *bar = notNil(w->PBProgress());
        bar->setValue(percent);
        // The event loop waits for the transfer: the bar and the line redraw themselves.
        bar->repaint();
        Size = dltotal;
        notNil(w->PBCancel())->hide();
    }
    QLabel *result = notNil(w->Result());
    result->setText(QString::number(percent) + QStringLiteral(" %"));
    result->repaint();
    return false;
}

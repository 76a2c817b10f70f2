// The local network addresses shown by the About box, and the date and time as text.
#include "app/App.h"

#include "localisation/AboutDlg.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/Label.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>

namespace Velantoris {

namespace {
// An address the About box can usefully show: not the loopback interface (on Linux it
// comes first, and every machine has 127.0.0.1), not an interface that is down, and an
// IPv4 address other than "0.0.0.0".
bool usable(const NetworkInterfaces::Interface &i)
{
    return i.up && !i.loopback && !i.ipAddress.isEmpty() && i.ipAddress != QLatin1String("0.0.0.0");
}
} // namespace

void App::GetNetworkInterface()
{
    const auto placeholders = [this] {
        IPAdress = QStringLiteral("???.???.???.???");
        MACAdress = QStringLiteral("XX:XX:XX:XX:XX:XX");
        SubnetMask = QStringLiteral("XXX.XXX.XXX.0");
    };
    try {
        const QList<NetworkInterfaces::Interface> list = NetworkInterfaces::interfaces();
        const NetworkInterfaces::Interface *found = nullptr;
        for (const NetworkInterfaces::Interface &i : list) {
            IPAdress = i.ipAddress;
            if (usable(i)) {
                found = &i;
                break;
            }
            IPAdress = QStringLiteral("?.?.?.?");
        }
        if (found) {
            MACAdress = found->hardwareAddress;
            SubnetMask = found->netmask;
        } else {
            placeholders();
        }
    } catch (const std::exception &) {
        placeholders();
    }

    Velantoris::AboutDlg *box = notNil(::AboutDlg());
    notNil(box->STURL())->setVisible(true);
    notNil(box->STUpdate())->setVisible(true);
    if (!NetworkInterfaces::isConnected()) {
        placeholders();
        box->STURL()->setVisible(false);
        box->STUpdate()->setVisible(false);
    }
    box->hide();
}

QString App::GetDateTimeStr(const QString &kind)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString upper = kind.toUpper();
    QLocale::FormatType dateFormat;
    if (upper == QLatin1String("LONG"))
        dateFormat = QLocale::LongFormat;
    else if (upper == QLatin1String("SHORT"))
        dateFormat = QLocale::ShortFormat;
    else
        return QString();
    return locale.toString(now.date(), dateFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

} // namespace Velantoris

#include "app/BundleResources.h"

#include "platform/Bundle.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace {
Sound *clickCache = nullptr;
bool clickTried = false;

// The pictures are released with the application, before the GUI that made them goes.
struct Pictures {
    std::unique_ptr<QPixmap> aDog, icon, lire, stop;
};
Pictures &pictures()
{
    static Pictures p;
    static const bool registered = [] {
        qAddPostRoutine([] { pictures() = Pictures(); });
        return true;
    }();
    Q_UNUSED(registered);
    return p;
}

// A picture whose loading gave nothing is looked for again at the next call.
const QPixmap *picture(std::unique_ptr<QPixmap> &cache, const QString &fileName)
{
    if (cache)
        return cache.get();
    const std::optional<FolderItem> folder = Bundle::ResourcesFolder();
    if (!folder)
        return nullptr;
    // The format named by the file's suffix: guessing it would load and ask every image
    // plug-in installed.
    QPixmap pixmap(folder->child(fileName).path(), QFileInfo(fileName).suffix().toLatin1().constData());
    if (!pixmap.isNull())
        cache = std::make_unique<QPixmap>(std::move(pixmap));
    return cache.get();
}
} // namespace

Sound *click()
{
    if (!clickTried) {
        clickTried = true;
        if (const std::optional<FolderItem> folder = Bundle::ResourcesFolder())
            clickCache = Sound::open(folder->child(QStringLiteral("click.wav")).path(),
                                     QCoreApplication::instance());
    }
    return clickCache;
}

const QPixmap *ADog()
{
    return picture(pictures().aDog, QStringLiteral("A Dog.jpg"));
}

const QPixmap *IconeVelantoris128x128()
{
    return picture(pictures().icon, QStringLiteral("IconeVelantoris128x128.jpg"));
}

const QPixmap *Lire206x120()
{
    return picture(pictures().lire, QStringLiteral("Lire-206x120.png"));
}

const QPixmap *Stop128x128()
{
    return picture(pictures().stop, QStringLiteral("Stop128x128.png"));
}

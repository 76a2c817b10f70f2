#include "app/BundleResources.h"

#include "platform/files/Bundle.h"
#include "platform/sound/Sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <future>
#include <memory>

namespace {
Sound *clickCache = nullptr;
bool clickTried = false;

// The pictures are released with the application, before the GUI that made them goes.
struct Pictures {
    std::unique_ptr<QPixmap> aDog, icon, lire, stop;
    // Decoding started ahead by PrepareStartUpPictures; taken once.
    std::future<QImage> aDogAhead, iconAhead;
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

// The format named by the file's suffix: guessing it would load and ask every image
// plug-in installed.
QByteArray formatOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLatin1();
}

// A picture whose loading gave nothing is looked for again at the next call.
const QPixmap *picture(std::unique_ptr<QPixmap> &cache, const QString &fileName,
                       std::future<QImage> *ahead = nullptr)
{
    if (cache)
        return cache.get();
    if (ahead && ahead->valid()) {
        QImage image = ahead->get();
        if (!image.isNull()) {
            cache = std::make_unique<QPixmap>(QPixmap::fromImage(std::move(image)));
            return cache.get();
        }
    }
    const std::optional<FolderItem> folder = Bundle::ResourcesFolder();
    if (!folder)
        return nullptr;
    QPixmap pixmap(folder->child(fileName).path(), formatOf(fileName).constData());
    if (!pixmap.isNull())
        cache = std::make_unique<QPixmap>(std::move(pixmap));
    return cache.get();
}

// Decodes on a thread of its own; an image is safe to make off the GUI thread, a pixmap
// is not.
std::future<QImage> decodeAhead(const QString &fileName)
{
    const std::optional<FolderItem> folder = Bundle::ResourcesFolder();
    if (!folder)
        return {};
    return std::async(std::launch::async, [path = folder->child(fileName).path(), format = formatOf(fileName)] {
        return QImage(path, format.constData());
    });
}

const QString ADogFile = QStringLiteral("A Dog.jpg");
const QString IconFile = QStringLiteral("IconeVelantoris128x128.jpg");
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
    return picture(pictures().aDog, ADogFile, &pictures().aDogAhead);
}

const QPixmap *IconeVelantoris128x128()
{
    return picture(pictures().icon, IconFile, &pictures().iconAhead);
}

const QPixmap *Lire206x120()
{
    return picture(pictures().lire, QStringLiteral("Lire-206x120.png"));
}

const QPixmap *Stop128x128()
{
    return picture(pictures().stop, QStringLiteral("Stop128x128.png"));
}

void PrepareStartUpPictures()
{
    Pictures &p = pictures();
    if (!p.aDog && !p.aDogAhead.valid())
        p.aDogAhead = decodeAhead(ADogFile);
    if (!p.icon && !p.iconAhead.valid())
        p.iconAhead = decodeAhead(IconFile);
}

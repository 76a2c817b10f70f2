#include "platform/Sound.h"

#include <QFileInfo>
#include <QUrl>

Sound *Sound::open(const QString &path, QObject *parent)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    return new Sound(path, parent);
}

Sound::Sound(const QString &path, QObject *parent)
    : QObject(parent)
{
    m_effect.setSource(QUrl::fromLocalFile(path));
}

void Sound::SetVolume(int volume)
{
    m_volume = qBound(0, volume, 100);
    m_effect.setVolume(m_volume / 100.0);
}

void Sound::Play()
{
    ++m_plays;
    // With no sound server the effect never leaves its playing state; stopping first keeps
    // a later play from being swallowed when a server comes back.
    m_effect.stop();
    m_effect.play();
}

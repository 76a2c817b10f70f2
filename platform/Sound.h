#pragma once
// A short sound of the bundle, played on the default output device.
#include <QObject>
#include <QSoundEffect>

class Sound : public QObject {
    Q_OBJECT
public:
    // Null when the file is missing or unreadable.
    static Sound *open(const QString &path, QObject *parent = nullptr);

    // 0 to 100; stays on the object for later players.
    int Volume() const { return m_volume; }
    void SetVolume(int volume);
    void Play();
    qint64 playCount() const { return m_plays; }

private:
    explicit Sound(const QString &path, QObject *parent);
    QSoundEffect m_effect;
    int m_volume = 100;
    qint64 m_plays = 0;
};

#pragma once
// What the application reads of the update framework's appcast and of one of its items.
#include "platform/sparkle/UpdaterPlugin.h"

class SUAppcastItemMBS {
public:
    explicit SUAppcastItemMBS(const UpdaterPlugin::AppcastItem &item) : m_item(item) {}

    QString title() const { return m_item.title; }
    QString displayVersionString() const { return m_item.displayVersionString; }
    // The enclosure's signature, whatever its algorithm.
    QString DSASignature() const { return m_item.signature; }

private:
    UpdaterPlugin::AppcastItem m_item;
};

class SUAppcastMBS {
public:
    explicit SUAppcastMBS(const UpdaterPlugin::Appcast &appcast) : m_appcast(appcast) {}

    qsizetype itemCount() const { return m_appcast.items.size(); }

private:
    UpdaterPlugin::Appcast m_appcast;
};

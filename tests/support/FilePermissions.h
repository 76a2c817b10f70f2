#pragma once
// Root passes over file permissions, and the tests run as root. For as long as this object
// lives, the calling thread works without the two capabilities that let it
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that a folder without write permission or a
// file without read permission refuses it as it refuses an ordinary user. For an ordinary
// user, who has neither, nothing changes.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FilePermissionsApply()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    FilePermissionsApply(const FilePermissionsApply &) = delete;
    FilePermissionsApply &operator=(const FilePermissionsApply &) = delete;

    // Whether permissions now hold: a path that may not be written really refuses.
    static bool hold(const QString &folderWithoutWrite)
    {
        QFile probe(QDir(folderWithoutWrite).filePath(QStringLiteral(".probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        return true;
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

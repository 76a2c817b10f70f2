#pragma once
// Gives the application a document read from a file of the given name, as File > Open would,
// in a folder of its own: the print queue shows a job under the document's name, so a test
// finds the job's output by it.
//
//     NamedDocument document(QStringLiteral("velantoris-1234.txt"), text);
//     QVERIFY(document.isOpen());
#include "app/App.h"
#include "platform/files/FolderItem.h"

#include <QFile>
#include <QTemporaryDir>

class NamedDocument {
public:
    NamedDocument(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        m_open = m_dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
        file.close();
        m_open = m_open && App()->ReadFile(FolderItem(file.fileName())) == FolderItem::NoError;
    }

    bool isOpen() const { return m_open; }

private:
    QTemporaryDir m_dir;
    bool m_open = false;
};

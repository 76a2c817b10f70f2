/*
 * Keeps at most one translator for Qt's own texts on the application. It is found again by its
 * object name and replaced when the interface language changes.
 */
#include "localisation/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {

namespace {
// The installed translator is a child of the application, known by this name.
const char TranslatorName[] = "QtOwnTexts";
} // namespace

void Apply(qint32 langage)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || langage < 0 || langage > 2)
        return;
    const QString file = langage == 1 ? QStringLiteral("qtbase_fr") : langage == 2 ? QStringLiteral("qtbase_de") : QString();

    auto *current = app->findChild<QTranslator *>(QLatin1String(TranslatorName), Qt::FindDirectChildrenOnly);
    // Asking for the same language again keeps the translator already installed. A loaded
    // translator's file path ends with the base name plus ".qm", so language 1 with qtbase_fr.qm
    // already loaded returns here.
    if (current && !file.isEmpty() && current->filePath().endsWith(file + QLatin1String(".qm")))
        return;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    if (file.isEmpty())
        return;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(TranslatorName));
    // A failed load leaves no translator of this name installed, so Qt's texts stay English.
    if (translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace QtTranslations

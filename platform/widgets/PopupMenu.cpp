/*
 * A combo box raising Change only for the user's choices: its methods set m_fromCode while they
 * run, so the index changes they cause stay silent.
 */
#include "platform/widgets/PopupMenu.h"

#include <QScopedValueRollback>

PopupMenu::PopupMenu(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_fromCode)
            Q_EMIT Change();
    });
}

void PopupMenu::AddRow(const QString &text)
{
    QScopedValueRollback guard(m_fromCode, true);
    addItem(text);
}

void PopupMenu::AddRows(const QStringList &texts)
{
    QScopedValueRollback guard(m_fromCode, true);
    addItems(texts);
}

void PopupMenu::DeleteAllRows()
{
    QScopedValueRollback guard(m_fromCode, true);
    clear();
}

void PopupMenu::SetListIndex(qint32 row)
{
    QScopedValueRollback guard(m_fromCode, true);
    // A row out of range clears the choice, to index -1.
    setCurrentIndex(row >= 0 && row < count() ? row : -1);
}

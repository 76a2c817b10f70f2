#pragma once
// An entry of the recent-files submenu: a file's key with its two commands, the separator,
// or the command that erases the list. The commands act by their caption.
#include <QAction>

class SubMenu : public QAction {
    Q_OBJECT
public:
    // The caption is shown exactly: an "&" in a file name is no shortcut mark.
    SubMenu(const QString &caption, QObject *parent);

    qint32 Tag = 0;

    // The user chose this item; true when it was one of the three commands.
    bool Event_Action();

private:
    QString m_caption;
};

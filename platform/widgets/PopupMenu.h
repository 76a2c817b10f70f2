#pragma once
// A popup menu over QComboBox. Change is raised only when the user picks another row;
// rows added, removed or selected from code raise nothing, so a handler never runs for
// the program's own refills. Selecting a row outside the list selects none.
#include <QComboBox>

class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    qint32 ListCount() const { return count(); }
    void AddRow(const QString &text);
    void AddRows(const QStringList &texts);
    void DeleteAllRows();
    QString List(qint32 row) const { return itemText(row); }

    qint32 ListIndex() const { return currentIndex(); }
    void SetListIndex(qint32 row);

Q_SIGNALS:
    void Change();

private:
    // True while the program itself changes the rows or the selection.
    bool m_fromCode = false;
};

#pragma once
// A list box with columns and cell tags over QTreeWidget: only the first columns are shown,
// the others hold data; every cell can carry a tag. Selecting rows from code raises no
// Change; only the user's choice does. A row outside the list raises OutOfBoundsException.
#include <QTreeWidget>
#include <QVariant>

class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    ListBox(int columnCount, int visibleColumns, QWidget *parent = nullptr);

    qint32 ListCount() const;
    void AddRow(const QString &text);
    // Rows appended in one go, each with the texts of its first columns and its first
    // cell's tag: the same as AddRow, SetCell and SetCellTag row by row, without telling a
    // list on screen about every cell.
    struct NewRow {
        QStringList cells;
        QVariant tag;
    };
    void AddRows(const QList<NewRow> &rows);
    qint32 LastIndex() const; // the row last added
    void RemoveRow(qint32 row);
    void DeleteAllRows();

    QString Cell(qint32 row, qint32 column) const;
    void SetCell(qint32 row, qint32 column, const QString &text);
    QVariant CellTag(qint32 row, qint32 column) const;
    void SetCellTag(qint32 row, qint32 column, const QVariant &tag);

    qint32 ListIndex() const; // the selected row, -1 when none
    void SetSelected(qint32 row, bool selected);
    void SetScrollPosition(qint32 firstVisibleRow);
    qint32 ScrollPosition() const; // the first row shown; only the tests read it

    // Sorts the rows ascending on the text of the given column.
    void Sort(qint32 column = 0);

    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);

Q_SIGNALS:
    void Change();

private:
    QTreeWidgetItem *item(qint32 row) const;
    int m_columns;
    int m_rowHeight = 20;
    qint32 m_lastIndex = -1;
};

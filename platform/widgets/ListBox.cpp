#include "platform/widgets/ListBox.h"

#include "controls/TextStyle.h"
#include "platform/system/Exceptions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// Draws each row's text no taller than the list's fixed row height: with a large desktop
// font the rows keep their height, so a text in that font would spill over its neighbours
// and be cut to a few letters. The font is fitted as the other fixed-size texts are, and
// the last one is kept, since every row of a paint asks for the same.
class FittedRowsDelegate : public QStyledItemDelegate {
public:
    explicit FittedRowsDelegate(ListBox *list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int room = m_list->RowHeight();
        if (option->font != m_wanted || room != m_room) {
            m_wanted = option->font;
            m_room = room;
            m_fitted = QFontMetrics(m_wanted).height() <= room
                ? m_wanted
                : TextStyle::Shrunk(m_wanted, QFontInfo(m_wanted).pointSize(), room,
                                    [](const QFont &f) { return QFontMetrics(f).height(); });
        }
        option->font = m_fitted;
        option->fontMetrics = QFontMetrics(m_fitted);
    }

private:
    ListBox *m_list;
    mutable QFont m_wanted;
    mutable QFont m_fitted;
    mutable int m_room = -1;
};

} // namespace

ListBox::ListBox(int columnCount, int visibleColumns, QWidget *parent)
    : QTreeWidget(parent), m_columns(columnCount)
{
    setColumnCount(columnCount);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = visibleColumns; c < columnCount; ++c)
        setColumnHidden(c, true);
    header()->setStretchLastSection(true);
    // The header is never shown and its last column stretches to the list's width: the
    // smallest width a column may take is fixed now, in the font the list starts with, so
    // that a later change of font does not measure a font the list may never draw.
    header()->setMinimumSectionSize(header()->minimumSectionSize());
    setItemDelegate(new FittedRowsDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ListBox::Change);
}

QTreeWidgetItem *ListBox::item(qint32 row) const
{
    if (row < 0 || row >= topLevelItemCount())
        throw OutOfBoundsException(QStringLiteral("list row %1 of %2").arg(row).arg(topLevelItemCount()));
    return topLevelItem(row);
}

qint32 ListBox::ListCount() const
{
    return topLevelItemCount();
}

void ListBox::AddRow(const QString &text)
{
    AddRows({NewRow{{text}, {}}});
}

void ListBox::AddRows(const QList<NewRow> &rows)
{
    if (rows.isEmpty())
        return;
    for (const NewRow &row : rows) {
        if (row.cells.size() > m_columns)
            throw OutOfBoundsException(QStringLiteral("list column %1").arg(row.cells.size() - 1));
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const NewRow &row : rows) {
        auto *item = new QTreeWidgetItem(row.cells);
        item->setSizeHint(0, QSize(0, m_rowHeight));
        if (row.tag.isValid())
            item->setData(0, Qt::UserRole, row.tag);
        items.append(item);
    }
    const QSignalBlocker blocker(this);
    addTopLevelItems(items);
    m_lastIndex = topLevelItemCount() - 1;
}

qint32 ListBox::LastIndex() const
{
    return m_lastIndex;
}

void ListBox::RemoveRow(qint32 row)
{
    QTreeWidgetItem *it = item(row);
    const QSignalBlocker blocker(this);
    delete it;
}

void ListBox::DeleteAllRows()
{
    const QSignalBlocker blocker(this);
    clear();
    m_lastIndex = -1;
}

QString ListBox::Cell(qint32 row, qint32 column) const
{
    if (column < 0 || column >= m_columns)
        throw OutOfBoundsException(QStringLiteral("list column %1").arg(column));
    return item(row)->text(column);
}

void ListBox::SetCell(qint32 row, qint32 column, const QString &text)
{
    if (column < 0 || column >= m_columns)
        throw OutOfBoundsException(QStringLiteral("list column %1").arg(column));
    item(row)->setText(column, text);
}

QVariant ListBox::CellTag(qint32 row, qint32 column) const
{
    if (column < 0 || column >= m_columns)
        throw OutOfBoundsException(QStringLiteral("list column %1").arg(column));
    return item(row)->data(column, Qt::UserRole);
}

void ListBox::SetCellTag(qint32 row, qint32 column, const QVariant &tag)
{
    if (column < 0 || column >= m_columns)
        throw OutOfBoundsException(QStringLiteral("list column %1").arg(column));
    item(row)->setData(column, Qt::UserRole, tag);
}

qint32 ListBox::ListIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    return indexOfTopLevelItem(selected.first());
}

void ListBox::SetSelected(qint32 row, bool selected)
{
    QTreeWidgetItem *it = item(row);
    const QSignalBlocker blocker(this);
    it->setSelected(selected);
    if (selected)
        setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void ListBox::SetScrollPosition(qint32 firstVisibleRow)
{
    verticalScrollBar()->setValue(firstVisibleRow);
    if (firstVisibleRow >= 0 && firstVisibleRow < topLevelItemCount())
        scrollToItem(topLevelItem(firstVisibleRow), QAbstractItemView::PositionAtTop);
}

qint32 ListBox::ScrollPosition() const
{
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ListBox::Sort(qint32 column)
{
    const QSignalBlocker blocker(this);
    sortItems(column, Qt::AscendingOrder);
}

void ListBox::SetRowHeight(int height)
{
    m_rowHeight = height;
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setSizeHint(0, QSize(0, height));
}

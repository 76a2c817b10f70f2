#pragma once
// A pair of up/down arrows: two small arrow buttons stacked in one widget, the upper one
// raising Up and the lower one Down. Holding a button down repeats its event, as users
// expect of a spin control. The buttons share the widget's height, so any size works.
#include <QWidget>

class QAbstractButton;
class QToolButton;

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);

    // The two buttons, for the tests to click.
    QAbstractButton *upButton() const;
    QAbstractButton *downButton() const;

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

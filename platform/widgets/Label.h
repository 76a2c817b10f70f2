#pragma once
// A label that reports the mouse entering, leaving and pressing it, for the labels that act
// as links.
#include <QLabel>

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString &text = QString(), QWidget *parent = nullptr);

Q_SIGNALS:
    void MouseEnter();
    void MouseExit();
    void MouseDown(int x, int y);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

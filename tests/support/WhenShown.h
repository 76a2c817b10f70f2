#pragma once
// Runs a task once, as the first widget of a class is shown: on its Show event, when its
// window exists and the window system has not shown it yet. Install it before that widget
// is made (from a Q_COREAPP_STARTUP_FUNCTION, for the application's own start).
//
//     whenShown<Velantoris::MW>([](Velantoris::MW *mw) { ... });
#include <QCoreApplication>
#include <QEvent>
#include <functional>

template <typename Widget>
void whenShown(std::function<void(Widget *)> task)
{
    class Watch : public QObject {
    public:
        explicit Watch(std::function<void(Widget *)> task)
            : m_task(std::move(task))
        {
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<Widget *>(watched);
            if (!widget || event->type() != QEvent::Show)
                return false;
            qApp->removeEventFilter(this);
            m_task(widget);
            deleteLater();
            return false;
        }

    private:
        std::function<void(Widget *)> m_task;
    };
    qApp->installEventFilter(new Watch(std::move(task)));
}
